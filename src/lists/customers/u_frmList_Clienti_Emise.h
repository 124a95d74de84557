#pragma once
// TfrmList_Clienti_Emise: the documents issued to customers in a period:
// invoices by currency, group, county, account or partner, invoices with
// their collections, subcontracting documents, delivery notes, the markup of
// the period, the sales ledger by income account, the delivery notes at
// stock cost and philatelic price, and the interest notification rendered by
// the report service. One ListCode row per code (38 codes).
//
// The run of a code: with "Export Excel" ticked and an Excel block for the
// code, the save dialog; accepted, the Excel query through its builder and
// the workbook end the run; cancelled, the run goes on to the page. The page:
// the builder with the report query, then the page (CLFEmSubc: the account
// dialog first when "Selectie cont contabil" is ticked).
#include "core/screens/u_listReportScreen.h"

class QCheckBox;

class TfrmList_Clienti_Emise : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmList_Clienti_Emise(QWidget* parent = nullptr);

    QCheckBox* chmag = nullptr;  // "Selectie magazie" (CLAvExpMagCost)

    // The delivery notes at stock cost and philatelic price, with the
    // warehouse restriction (empty or " and magazie_dest in (...) ").
    static QString avizePretCostSql(const QString& warehouses);
    // The invoices with a line per collection and one for the open rest.
    static QString incasariSelect();
};

TfrmList_Clienti_Emise* frmList_Clienti_Emise();
