#pragma once
// TfrmList_Jurnale_Vanzari: the sales VAT journal in eleven variants (by
// date, invoice number, work point, warehouse, tourism, consignment,
// customer, VAT on collection, the group journal). No tick lists: the run
// checks the company's VAT-on-collection status and the period's invoices,
// writes the period itself (period guard) and opens its journal. The view
// and the page follow the start date (before 2007 the old journal).
#include "core/screens/u_listReportScreen.h"

class QListWidget;
class QRadioButton;

class TfrmList_Jurnale_Vanzari : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmList_Jurnale_Vanzari(QWidget* parent = nullptr);

    QRadioButton* rbA4 = nullptr;  // " Setare imprimanta ": "Imprimanta A4" (default)
    QRadioButton* rbA3 = nullptr;  // "Imprimanta A3"
    QLabel* lblPunctLucru = nullptr;
    QListWidget* lstPunct_lucru = nullptr;

    // The checks of VAT on collection, in their order (empty: none stops).
    static QString collectionCheck(const QString& code, const QDate& start, const QDate& end, bool companyApplies,
                                   bool everApplied);
    // The journal query and page of a code (empty page: nothing to print).
    struct Journal {
        QString dataset, sql, page;
    };
    static Journal journalFor(const QString& code, const QDate& start, bool excel, bool a4, const QString& filter);

protected:
    void runUnlisted(const QString& code) override;
};

TfrmList_Jurnale_Vanzari* frmList_Jurnale_Vanzari();
