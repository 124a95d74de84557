#pragma once
// Stock movements of a period (modeless; stays open after OK): balances,
// stock cards, movement ledgers and journals, consumption by order and
// destination, transfers, stock without movement, markup on receipts and the
// traceability of production lots. The WHERE comes from five lists
// (warehouse, document type, work point, order, stock account); the article
// tick lists from CreateSqlArticol.
#include "core/screens/u_listReportScreen.h"
#include "lists/suppliers_stock/u_stockLists.h"

#include <memory>

class TfrmListStoc_Miscari : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListStoc_Miscari(QWidget* parent = nullptr);
    ~TfrmListStoc_Miscari() override;

    std::unique_ptr<kvo::lists::SelectionList> lstmagazie, lstTip_doc, lstPunct_lucru, lstcom_int, lstcont;

    // Which lists a code filters by (and shows): warehouse, document type,
    // work point, order, stock account.
    struct Lists {
        bool magazie = true, tip_doc = true, punct_lucru = true, com_int = true, cont = false;
    };
    static Lists listsFor(const QString& code);
    // The list filter of the running code from the lists it shows.
    QString listFilter(const QString& code) const;
    // The visibility of a code (also when the chooser sends another code
    // while the screen is showing).
    void applyCodeRules(const QString& code);

protected:
    void runUnlisted(const QString& code) override;
    QString runWhere(const kvo::lists::ListCode& row, const kvo::lists::ReportQuery& q,
                     const QString& code) const override;
};

TfrmListStoc_Miscari* frmListStoc_Miscari();
