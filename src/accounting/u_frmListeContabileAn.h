#pragma once
// TfrmListeContabileAn: the general ledger ("ListCM", page "Carte_Mare") from
// the start of the chosen year to the end of the last closed month. With
// "Selectie cont" the synthetic-account selector filters the ledger and
// prints it; a plain run prints every account (a selector's filter of an
// earlier run is switched off).
#include "accounting/u_ledgerReportScreen.h"

class TfrmListeContabileAn : public kvo::accounting::LedgerReportScreen {
    Q_OBJECT
public:
    explicit TfrmListeContabileAn(QWidget* parent = nullptr);
    ~TfrmListeContabileAn() override;

    kvo::db::Query dsview_contab_carte_mare;
    kvo::report::ReportProject Rv_Carte_Mare;

    // The period of the ledger: the first day of the chosen year to the day
    // before the open month, or, when that lies after the chosen year, the
    // last moment of that year minus one day (30 December as a date).
    static kvo::PeriodRow periodOf(const QDate& chosen, const QDate& dataCo);
    static QString sql();

    void formShow() override;

protected:
    void okAction() override;
};

TfrmListeContabileAn* frmListeContabileAn();
