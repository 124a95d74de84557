#pragma once
// Current stock at a date (modeless; closes after every OK): stock by
// warehouse, supplier, account and article at purchase or sale prices, the
// price offer from stock and the stock by age. The condition comes from the
// warehouse and work-point lists; each code puts its own prefix before it.
#include "core/screens/u_listReportScreen.h"
#include "lists/suppliers_stock/u_stockLists.h"

#include <memory>

class TfrmListStoc_StocCrt : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListStoc_StocCrt(QWidget* parent = nullptr);
    ~TfrmListStoc_StocCrt() override;

    std::unique_ptr<kvo::lists::SelectionList> lstmagazie, lstpunct_lucru;

    // The ageing codes: no lists, "Export Excel" shown.
    static bool isAgeing(const QString& code);
    // The condition of the running code (" true" for the ageing codes).
    QString condition(const QString& code) const;
    void applyCodeRules(const QString& code);

protected:
    void runUnlisted(const QString& code) override;
    QString runWhere(const kvo::lists::ListCode& row, const kvo::lists::ReportQuery& q,
                     const QString& code) const override;
};

TfrmListStoc_StocCrt* frmListStoc_StocCrt();
