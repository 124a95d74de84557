#pragma once
// TfrmListeContabileSpec: the special (off-balance) accounts and the sales
// realisation per agent. Codes: "ListRegJnSpec" (the journal), the partner
// balance "ListBalantaParteneri", the balances "ListBalSpec" and
// "ListBalSpecMoneda", the account sheet "ListFisaContSpec" (with "Selectie
// cont" through the special-account selector) and "RealizPSTC": invoices,
// collections, remainders and late-payment penalties per issuing agent, with
// the remainders of the agent's invoices of the previous period.
#include "accounting/u_ledgerReportScreen.h"

class TfrmListeContabileSpec : public kvo::accounting::LedgerReportScreen {
    Q_OBJECT
public:
    explicit TfrmListeContabileSpec(QWidget* parent = nullptr);
    ~TfrmListeContabileSpec() override;

    kvo::db::Query dsconta_spec;
    kvo::db::Query dsview_balanta_partener_conta_spec;
    kvo::db::Query dsview_contab_balanta_spec;
    kvo::db::Query dsview_contab_balanta_spec_moneda;
    kvo::db::Query dsview_conta_spec_fisa_cont;
    kvo::db::Query dsrealiz_pstc;
    kvo::report::ReportProject Rv_conta_spec;
    kvo::report::ReportProject Rv_realiz_pstc;

    // The codes in their order, each with its dataset's text, Excel path and page.
    QList<Code> codes();
    // data_incep, data_sf and data_sf_f of the two dates.
    static kvo::PeriodRow periodOf(const QDate& d1, const QDate& d2);
    // The sales realisation per agent.
    static QString realizSql();

    void formShow() override;

protected:
    void okAction() override;
};

TfrmListeContabileSpec* frmListeContabileSpec();
