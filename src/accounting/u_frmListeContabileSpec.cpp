/*
 * Serves six accounting reports from one modal screen, with the current report code choosing which
 * one runs. The constructor gives each query its SQL text and gives both report projects the same
 * datasets. formShow then proposes a period, and okAction hands the chosen dates and the matching
 * codes() entry to produce(). The journal and the sales realisation read their dates from
 * data_list_curent inside their own SQL, so the period has to be in that row before they open.
 */
#include "accounting/u_frmListeContabileSpec.h"

#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>

KVO_REGISTER_SCREEN(TfrmListeContabileSpec, frmListeContabileSpec, kvo::screens::Mode::Modal);

namespace {

// The period row is joined without a condition, so the sums are right only while data_list_curent
// holds one row. Both end dates count, as between is inclusive. An empty debit or credit counts as
// 0, and amounts are multiplied by the rate: 100 at curs 5 gives 500. As curs is also a grouping
// column, lines of one document at two rates stay two rows.
const QString kContaSpec = QStringLiteral(
    "select conts, conta, data_doc, tip_doc, nr_doc, explicatie, curs, sum(coalesce(val_db,0)*curs) as val_db,"
    " sum(coalesce(val_cr,0)*curs) as val_cr from conta_spec ,data_list_curent"
    " where (data_doc between data_list_curent.data_incep and data_list_curent.data_sf)"
    " group by conts, conta, data_doc, tip_doc, nr_doc, explicatie, curs order by data_doc,conts,conta");
const QString kBalPartener =
    QStringLiteral("select * from view_balanta_partener_conta_spec order by  conts,conta,sortare");
const QString kBalSpec = QStringLiteral("select * from view_contab_balanta_spec order by conts,conta");
// Currency leads the order here, so the accounts of one currency form one block, while kBalSpec
// goes straight by account. Neither text names a period.
const QString kBalSpecMoneda =
    QStringLiteral("select * from view_contab_balanta_moneda_spec order by moneda, conts,conta");
const QString kFisaContSpec = QStringLiteral("select * from view_conta_spec_fisa_cont order by  conts,conta,sortare");

// One row per issuing agent over the customer invoices of the period that are
// not cancelled: invoiced, collected and remaining value in lei, the
// late-payment penalties of the remainders (12 % a year on a 365-day year, at
// the central bank's latest rate of the invoice currency) and the remainders of
// the agent's invoices of the previous period of the same length, which ends
// the day before this one starts.
const QString kRealizPstc = QStringLiteral(
    "with per as (select data_incep, data_sf, data_sf - data_incep as interval,"
    "  data_incep - 1 - (data_sf - data_incep) as data_incep_perant, data_incep - 1 as data_sf_perant"
    "  from data_list_curent limit 1),"
    " fact as (select doc.emitent, doc.data_doc, doc.tip_doc, doc.nr_doc, doc.moneda, doc.val_mon,"
    "  view_doc_com_rest.curs, view_doc_com_rest.val_mon as val_mon_rest, view_doc_com_rest.rest_mon_com,"
    "  view_doc_com_rest.nr_zile_scadenta_intirz, o_curs_la_data(doc.moneda, current_date) as curs_bnr"
    "  from doc join per on doc.data_doc between per.data_incep and per.data_sf"
    "  left join view_doc_com_rest on view_doc_com_rest.data_doc = doc.data_doc"
    "   and view_doc_com_rest.tip_doc = doc.tip_doc and view_doc_com_rest.nr_doc = doc.nr_doc"
    "  where doc.tip_doc = 'FactCI' and doc.data_anulare is null),"
    " ant as (select view_doc_com_rest.emitent,"
    "  cast(sum(view_doc_com_rest.rest_mon_com * view_doc_com_rest.curs) as numeric(18,2)) as val_restinc_factperant_lei"
    "  from view_doc_com_rest join per on view_doc_com_rest.data_doc between per.data_incep_perant and per.data_sf_perant"
    "  join doc on doc.data_doc = view_doc_com_rest.data_doc and doc.tip_doc = view_doc_com_rest.tip_doc"
    "   and doc.nr_doc = view_doc_com_rest.nr_doc and doc.data_anulare is null"
    "  where view_doc_com_rest.tip_doc = 'FactCI' group by view_doc_com_rest.emitent)"
    " select fact.emitent, count(*) as nr_facturi_emise,"
    "  cast(sum(fact.val_mon * fact.curs) as numeric(18,2)) as val_facturi_per_lei,"
    "  cast(sum((fact.val_mon_rest - fact.rest_mon_com) * fact.curs) as numeric(18,2)) as val_incasari_per_lei,"
    "  cast(sum(fact.rest_mon_com * fact.curs) as numeric(18,2)) as val_restinc_per_lei,"
    "  sum(cast((fact.rest_mon_com * greatest(fact.nr_zile_scadenta_intirz, 0) * 12 /36500)"
    "   * fact.curs_bnr as float8)) as val_penalitati_lei,"
    "  per.data_incep, per.data_sf, per.interval, per.data_incep_perant, per.data_sf_perant,"
    "  ant.val_restinc_factperant_lei"
    " from fact cross join per left join ant on ant.emitent is not distinct from fact.emitent"
    " group by fact.emitent, per.data_incep, per.data_sf, per.interval, per.data_incep_perant, per.data_sf_perant,"
    "  ant.val_restinc_factperant_lei"
    " order by fact.emitent");

}  // namespace

TfrmListeContabileSpec::TfrmListeContabileSpec(QWidget* parent) : LedgerReportScreen(parent) {
    setObjectName(QStringLiteral("frmListeContabileSpec"));
    setWindowTitle(QStringLiteral("Conturi speciale"));
    Label1->setText(QStringLiteral("DataIncep"));
    Label2->setText(QStringLiteral("DataSf"));
    // The queries take over the connection dsdata_list has at this moment, so they read
    // data_list_curent through the same session. A query added to the class belongs in this list
    // too.
    for (kvo::db::Query* q : {&dsconta_spec, &dsview_balanta_partener_conta_spec, &dsview_contab_balanta_spec,
                              &dsview_contab_balanta_spec_moneda, &dsview_conta_spec_fisa_cont, &dsrealiz_pstc})
        q->setConnection(dsdata_list.connection());
    dsconta_spec.setSql(kContaSpec);
    dsview_balanta_partener_conta_spec.setSql(kBalPartener);
    dsview_contab_balanta_spec.setSql(kBalSpec);
    dsview_contab_balanta_spec_moneda.setSql(kBalSpecMoneda);
    dsview_conta_spec_fisa_cont.setSql(kFisaContSpec);
    dsrealiz_pstc.setSql(kRealizPstc);
    Rv_conta_spec.setProjectFile(QStringLiteral("rpt_kvo\\Rv_conta_spec.rav"));
    Rv_realiz_pstc.setProjectFile(QStringLiteral("rpt_kvo\\Rv_realiz_pstc.rav"));
    // Both projects get the same eight names, whichever report they print. The names are plain
    // strings, so a misspelt one still compiles. The projects are declared after the queries in
    // the class and are therefore destroyed before the queries whose addresses they receive here.
    for (kvo::report::ReportProject* p : {&Rv_conta_spec, &Rv_realiz_pstc}) {
        p->setDataConnection(QStringLiteral("RDSCEu"), &dseu);
        p->setDataConnection(QStringLiteral("RDSCData_list"), &dsdata_list);
        p->setDataConnection(QStringLiteral("RDSCconta_spec"), &dsconta_spec);
        p->setDataConnection(QStringLiteral("RDSCview_balanta_partener_conta_spec"), &dsview_balanta_partener_conta_spec);
        p->setDataConnection(QStringLiteral("RDSCview_contab_balanta_spec"), &dsview_contab_balanta_spec);
        p->setDataConnection(QStringLiteral("RDSCview_contab_balanta_spec_moneda"), &dsview_contab_balanta_spec_moneda);
        p->setDataConnection(QStringLiteral("RDSCview_conta_spec_fisa_cont"), &dsview_conta_spec_fisa_cont);
        p->setDataConnection(QStringLiteral("RDSCrealiz_pstc"), &dsrealiz_pstc);
    }
}

TfrmListeContabileSpec::~TfrmListeContabileSpec() = default;

// Entries point at members of this form, so a list must not outlive it. The flag is true for the
// four texts that only select from a view and false for the two that read the period themselves. A
// new report needs its entry here as well as its connection, text and data connection in the
// constructor.
QList<kvo::accounting::LedgerReportScreen::Code> TfrmListeContabileSpec::codes() {
    return {
        {QStringLiteral("ListRegJnSpec"), &dsconta_spec, kContaSpec, false, &Rv_conta_spec, QStringLiteral("Report2")},
        {QStringLiteral("ListBalantaParteneri"), &dsview_balanta_partener_conta_spec, kBalPartener, true, &Rv_conta_spec,
         QStringLiteral("Balanta_conta_spec")},
        {QStringLiteral("ListBalSpec"), &dsview_contab_balanta_spec, kBalSpec, true, &Rv_conta_spec,
         QStringLiteral("Report1")},
        {QStringLiteral("ListBalSpecMoneda"), &dsview_contab_balanta_spec_moneda, kBalSpecMoneda, true, &Rv_conta_spec,
         QStringLiteral("Report3")},
        {QStringLiteral("ListFisaContSpec"), &dsview_conta_spec_fisa_cont, kFisaContSpec, true, &Rv_conta_spec,
         QStringLiteral("Fisa_cont")},
        {QStringLiteral("RealizPSTC"), &dsrealiz_pstc, kRealizPstc, false, &Rv_realiz_pstc, QStringLiteral("RealizPSTC")},
    };
}

// The end date goes into both data_sf and data_sf_f; other fields keep their PeriodRow defaults.
// The dates are neither checked nor put in order.
kvo::PeriodRow TfrmListeContabileSpec::periodOf(const QDate& d1, const QDate& d2) {
    kvo::PeriodRow row;
    row.data_incep = d1;
    row.data_sf = d2;
    row.data_sf_f = d2;
    return row;
}

// For 1 to 31 March 2023 the interval is 30, so the previous period ends on 28 February and starts
// 30 days earlier, on 29 January. A remainder of 1000 that is 30 days late costs 1000 * 30 * 12 /
// 36500 = 9.86 in the invoice currency, and days not yet due count as 0. Agents with invoices only
// in the previous period get no row, as that part is left-joined to the current one.
QString TfrmListeContabileSpec::realizSql() { return kRealizPstc; }

void TfrmListeContabileSpec::formShow() {
    const QDate co = dataCo();
    // One month less a day: 1 March gives 1 to 31 March, and 15 January gives 15 January to 14
    // February. An invalid start leaves both dates invalid.
    setPeriod(co, co.isValid() ? co.addMonths(1).addDays(-1) : QDate());
    chcont->setVisible(kvo::currentReportCode() == QLatin1String("ListFisaContSpec"));
}

void TfrmListeContabileSpec::okAction() {
    const QList<Code> all = codes();
    // The destructor closes the datasets on every way out of okAction, an exception included. It
    // holds a reference to the list, which is declared before it and so is destroyed after it.
    struct Close {
        TfrmListeContabileSpec* s;
        const QList<Code>& all;
        ~Close() { s->closeAll(all); }
    } close{this, all};
    // the account selection of an earlier run never restricts this one
    dsview_conta_spec_fisa_cont.setFiltered(false);
    dsview_conta_spec_fisa_cont.setFilter(QString());

    const QString code = kvo::currentReportCode();
    // Points into the list above, or is null for an unknown code. In that case produce() receives
    // an entry that carries the code alone.
    const Code* c = findCode(all, code);
    Code none;
    none.code = code;
    // Stays empty unless the account sheet is asked for with the box ticked.
    std::function<void()> output;
    if (c && code == QLatin1String("ListFisaContSpec") && chcont->isVisible() && chcont->isChecked()) {
        output = [this] {
            // The selector gets the account sheet's dataset to work on and calls back with the
            // page to print, so the report runs from the callback.
            kvo::showAccountSelector(QStringLiteral("frmConta_spec_select"),
                                     kvo::accounting::selectorCaller(this, {&dsview_conta_spec_fisa_cont}, [this](const QString& page) {
                                         Rv_conta_spec.executeReport(page);
                                     }));
        };
    }
    produce(periodOf(startDate(), endDate()), c ? *c : none, output);
}
