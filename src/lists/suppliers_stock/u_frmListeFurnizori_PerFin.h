#pragma once
// TfrmListeFurnizori_PerFin: the payments made to suppliers in a period of
// financial documents, in seven orders (by accounts and days, by account and
// supplier, by supplier, by order, by payment document, totals per account
// and supplier, totals per supplier largest first). Prints only. One
// ListCode row per code; see core/screens/u_listReportScreen.h for the run.
#include "core/screens/u_listReportScreen.h"

class TfrmListeFurnizori_PerFin : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListeFurnizori_PerFin(QWidget* parent = nullptr);

};

TfrmListeFurnizori_PerFin* frmListeFurnizori_PerFin();
