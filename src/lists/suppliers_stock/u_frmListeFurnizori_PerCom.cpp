/*
 * Lists the purchases of a commercial document period and prints them or exports them to a
 * workbook. A table built once gives each code its query, order, page and hook. For a run,
 * beforeRun sets the rate caption, checks the period and registers it, and the hook then goes to
 * the common run or to a journal function that settles view, order and page itself. The selected
 * work points reach the SQL through the %F% mark, replaced in runWhere, or directly in the payment
 * journal. The member "stopped" links the two stages: beforeRun must set it before a hook reads
 * it.
 */
#include "lists/suppliers_stock/u_frmListeFurnizori_PerCom.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"
#include "lists/suppliers_stock/u_supplierListRules.h"

#include "platform/db/query.h"
#include "platform/db/quoting.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("ListeFurnizori_PerCom.rav");
// A WHERE with this mark is not valid SQL until runWhere puts the condition in its place. The
// table is built once while the selection changes between runs, so the filter cannot be written
// into the rows.
const QString kF = QStringLiteral("%F%");  // the work-point filter's place in a WHERE
const QString DS_POZ = QStringLiteral("dsview_doc_poz");
const QString DS_POZ_TVA = QStringLiteral("dsview_doc_poz_tva");
const QString DS_J = QStringLiteral("dsview_jurnal_cump");
const QString DS_J2007 = QStringLiteral("dsview_jurnal_cump2007");
const QString DS_PLATI = QStringLiteral("dsview_jurnal_cump_plati");
const QString DS_4428 = QStringLiteral("ds4428");
const QString DS_HOLDING = QStringLiteral("dsview_jurnal_cump_holding");

const QString kSelPoz = QStringLiteral("select * from view_doc_poz");
// The CASE has no ELSE, so a row without urm_plata gives null, which a WHERE treats as not true.
// The effect is the same as a plain "urm_plata", the form some other rows use.
const QString kWhPoz = QStringLiteral("where case when urm_plata then true end ");
// The supplier invoices of the period with their currency (their amounts are
// in it: the pages total per currency), the cancelled ones left out.
const QString kSelDoc = QStringLiteral(
    "select data_doc,doc.tip_doc,doc.nr_doc,partener,conts_doc,conta_doc,moneda,val_mon,val_mon_marfa,val_mon_tva , "
    "data_list_curent.data_incep,data_list_curent.data_sf from doc join tip_doc on doc.tip_doc = tip_doc.tip_doc join data_list_curent on "
    "data_doc between data_list_curent.data_incep and data_list_curent.data_sf ");
// The workbook's version of the select above, without the two period columns. The join to
// data_list_curent stays because it limits data_doc to the period.
const QString kSelDocExcel = QStringLiteral(
    "select data_doc,doc.tip_doc,doc.nr_doc,partener,conts_doc,conta_doc,moneda,val_mon,val_mon_marfa,val_mon_tva from "
    "doc join tip_doc on doc.tip_doc = tip_doc.tip_doc join data_list_curent on data_doc between data_list_curent.data_incep and "
    "data_list_curent.data_sf ");
// Holds aggregates without their GROUP BY, which the FurnFactPerC row supplies in its order text.
// A plain column added here must be added there too, or the statement fails.
const QString kSelDocSumExcel = QStringLiteral(
    "select partener,conts_doc,conta_doc,moneda, sum(val_mon) as val_mon,sum(val_mon_marfa) as val_mon_marfa,"
    "sum(val_mon_tva) as val_mon_tva ,data_list_curent.data_incep,data_list_curent.data_sf from doc join tip_doc on doc.tip_doc = "
    "tip_doc.tip_doc join data_list_curent on data_doc between data_list_curent.data_incep and data_list_curent.data_sf  ");
const QString kWhDoc = QStringLiteral(" where case when urm_plata then true end  and doc.data_anulare is null ");
// The bare tip_doc refers to the selected column, though both joined tables have one of that name.
// An ORDER BY looks at the output columns first.
const QString kOrdDoc = QStringLiteral("order by conts_doc,conta_doc,partener,data_doc,tip_doc,nr_doc");

// The journal's workbook columns (over the 2007 view whatever the start).
const QString kJournalExcel = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, partener, cod_cci, val_doc, val_baza_mare, val_tva_mare, val_baza_mica, "
    "val_tva_mica, val_baza_mai_mica, val_tva_mai_mica, val_neimp_tara_import, neimpozabile, val_baza_intracomunitara, "
    "val_baza_intracomunitara_servicii, (coalesce(val_baza_intracomunitara, 0) + "
    "coalesce(val_baza_intracomunitara_servicii, 0)) as val_baza_intracom_total, (coalesce(val_tva_intracomunitara, 0) "
    "+ coalesce(val_tva_intracomunitara_servicii, 0)) as val_tva_intracom_total, val_tva_intracomunitara, "
    "val_tva_intracomunitara_servicii, val_neimp_intracomunitara, val_baza_regim_special, val_tva_regim_special, "
    "val_baza_art_150, val_tva_art_150, val_baza_taxa_inversa, val_tva_taxa_inversa, loc, tip_jurnal_c, gr_proc_tva, "
    "tip_achizitie, data_incep_list, data_sf_list, eu_punct_lucru, partener_punct_lucru from view_jurnal_cump2007 ");
const QString kSel2007 = QStringLiteral("select * from view_jurnal_cump2007");
const QString kSelOld = QStringLiteral("select * from view_jurnal_cump");
// The currency comes from a scalar subquery on date, type and number of the document. It gives
// null when no document matches, and the whole query fails if more than one does, so those three
// columns must identify a single row of doc.
const QString kSelPlati = QStringLiteral(
    "select * ,(coalesce(val_baza_intracomunitara, 0) + coalesce(val_baza_intracomunitara_servicii, 0)) as "
    "val_baza_intracom_total, (coalesce(val_tva_intracomunitara, 0) +  coalesce(val_tva_intracomunitara_servicii,0)) as "
    "val_tva_intracom_total, "
    // the currency of what was paid (the document's)
    "(select d.moneda from doc d where d.data_doc = view_jurnal_cump_plati.data_doc and d.tip_doc = "
    "view_jurnal_cump_plati.tip_doc and d.nr_doc = view_jurnal_cump_plati.nr_doc) as moneda_plata "
    "from view_jurnal_cump_plati");
// Selects the same columns as the payment journal's text above; the two runs differ in WHERE and
// order. A column changed in one and not in the other would make their rows differ on the shared
// dataset.
const QString kSelCentralizator = QStringLiteral(
    "select *,(coalesce(val_baza_intracomunitara, 0) + coalesce(val_baza_intracomunitara_servicii, 0)) as "
    "val_baza_intracom_total, (coalesce(val_tva_intracomunitara, 0) +  coalesce(val_tva_intracomunitara_servicii,0)) as "
    "val_tva_intracom_total, "
    // the currency of what was paid (the document's)
    "(select d.moneda from doc d where d.data_doc = view_jurnal_cump_plati.data_doc and d.tip_doc = "
    "view_jurnal_cump_plati.tip_doc and d.nr_doc = view_jurnal_cump_plati.nr_doc) as moneda_plata "
    "from view_jurnal_cump_plati");
// With no GROUP BY this returns one row even when nothing matches, its sums then being null. Rows
// with a null tip_jurnal_c fall to the ELSE and are left out.
const QString kSql4428 = QStringLiteral(
    "select sum(sold_initial_4428) as sold_initial_4428, sum(rulaj_db_4428) as rulaj_db_4428, sum(rulaj_cr_4428) as "
    "rulaj_cr_4428, sum(sold_final_4428) as sold_final_4428 from view_jurnal_cump_plati where case when "
    "tip_jurnal_c='Deductibile' then true else false end");
// The three named parameters are bound by prepareHolding, so a parameter renamed here must be
// renamed there as well.
const QString kSqlHolding = QStringLiteral(
    "select * from o_holding_view_jurnal_cump2007(:gl_schema, :data_incep, :data_sf) order by eu_punct_lucru, "
    "tip_jurnal_c, gr_proc_tva, tip_achizitie, data_doc, nr_doc");
// Kept without an ORDER BY because refillWorkPoints appends one on request. A row whose
// discontinued flag is null is left out too, since "not null" is null.
const QString kSqlWorkPoints = QStringLiteral("select eu_punct_lucru from eu_punct_lucru where not discontinued");
// Takes the latest rate already valid on :d. With rates valid from 1 January and 1 July, a start
// of 30 June gets the January rate and a start of 1 July the July one.
const QString kSqlRate = QStringLiteral(
    "select proc_tva from cota_tva where categorie_tva = 'mare' and data_valabilitate <= :d order by "
    "data_valabilitate desc limit 1");

const QDate k2007(2007, 1, 1);
// The pages change on 1 May 2008, not at the start of that year: a start of 30 April 2008 still
// gets a 2007 page.
const QDate k2008(2008, 5, 1);
const QDate k2013(2013, 1, 1);

// Codes that show the work-point list and the "Export Excel" box. A new code whose WHERE holds %F%
// belongs here, or the user has no list to choose work points from.
const QStringList kListCodes{"FurnJurnalCump4R1",    "FurnJurnalCump4R", "FurnJurnalCumpConsignatie",
                             "FurnJurnalCumpTVALaPlata", "FurnJurnalCump4R1Loc", "FurnSahContFC10R7",
                             "FurnJurnCump_Holding", "CentralizatorJurnalCump"};
// Codes that show "Export Excel" without the work-point list. The same set decides where "Selectie
// conturi" is visible.
const QStringList kExcelCodes{"AIC-LIC", "FurnFactPerD", "FurnFactPerC", "FurnTopCumpC"};

// Takes the view last so that rows can omit it, while ReportQuery has it first. All the parameters
// are strings, so a swapped pair compiles without a word.
ReportQuery q(const QString& select, const QString& where, const QString& order, const QString& ds,
              const QString& view = QString()) {
    return ReportQuery{view, select, where, order, ds};
}

// Common settings of a row: supplier partners, dates of the commercial document, and a page named
// after the code unless another is given. The workbook variant starts switched off; withExcel or a
// journal function turns it on.
ListCode row(const QString& code, ReportQuery report, const QString& page = QString()) {
    ListCode r;
    r.codes = {code};
    r.partnerKind = QStringLiteral("da_nu_furnizor");
    r.report = std::move(report);
    r.family = DateFamily::DocPeriod;
    r.project = kProject;
    r.page = page.isEmpty() ? code : page;
    r.excelVariant = false;
    return r;
}

// The cast is unchecked, so these hooks may be attached only to rows of this screen. On another
// ListReportScreen it would be undefined behaviour.
TfrmListeFurnizori_PerCom& self(ListReportScreen& s) { return static_cast<TfrmListeFurnizori_PerCom&>(s); }

// Every row runs only when the prologue let the run go on.
ListCode guarded(ListCode r, std::function<void(ListReportScreen&, const ListCode&, const QString&)> run = {}) {
    // The hook keeps its own copy of "run", since it is called long after guarded has returned. An
    // empty function means the common run. The test of "stopped" comes first, so a refused period
    // reaches no query, page or workbook.
    r.hook = [run](ListReportScreen& s, const ListCode& r, const QString& code) {
        if (self(s).stopped) return;
        if (run) run(s, r, code);
        else s.commonRun(r, code);
    };
    return r;
}

// ---------------------------------------------------------------- journals

// The period journals: view, query and page by the start date.
void periodJournal(ListReportScreen& s, const ListCode& r, const QString& code) {
    // Only the start date decides, even when the period crosses a limit: 15 December 2006 to 31
    // January 2007 is read wholly from the old view and printed on the old page.
    const QDate start = s.cxDateEdit1->date();
    const bool nw = start >= k2007;
    const bool y2008 = start >= k2008;
    // Works on a copy because the row in the table is shared by later runs, which may have another
    // start date. The report, workbook query and page set below last for this run only.
    ListCode run = r;
    if (code == QLatin1String("FurnJurnalCump4R1") || code == QLatin1String("FurnJurnalCumpConsignatie")) {
        if (nw) {
            run.report = q(kSel2007, "where " + kF,
                           " order by  eu_punct_lucru,tip_jurnal_c,tip_achizitie desc,data_doc,nr_doc ", DS_J2007);
            run.excel = q(kJournalExcel, "where " + kF,
                          " order by  eu_punct_lucru,tip_jurnal_c, tip_achizitie , data_doc,nr_doc", DS_J2007);
            // The consignment journal has one page for all starts from 2007 on. The work-point
            // journal changes page again from May 2008.
            run.page = code == QLatin1String("FurnJurnalCumpConsignatie")
                           ? QStringLiteral("FurnJurnCumpConsignatie")
                           : (y2008 ? QStringLiteral("FurnJurnCump2008PL") : QStringLiteral("FurnJurnCump2007PL"));
        } else {
            run.report = q(kSelOld, "where " + kF,
                           " order by  eu_punct_lucru,tip_jurnal_c, tip_jurnal_nevoi,data_doc,nr_doc", DS_J);
            run.excel = q(kJournalExcel, "where " + kF,
                          "order by  eu_punct_lucru,tip_jurnal_c, tip_jurnal_nevoi,data_doc,nr_doc", DS_J2007);
            run.page = QStringLiteral("FurnJurnalCump4R1");
        }
    } else if (code == QLatin1String("FurnJurnalCump4R")) {
        if (nw) {
            // From 2007 this journal leaves out the rows flagged da_nu_tva_la_incasare. A row with
            // a null flag is left out as well, because "not null" is not true.
            run.report = q(kSel2007, "where not da_nu_tva_la_incasare and " + kF,
                           " order by tip_jurnal_c,tip_achizitie,gr_proc_tva,data_doc ,nr_doc ", DS_J2007);
            run.excel = q(kJournalExcel, "where  " + kF, " order by  tip_jurnal_c, tip_achizitie, data_doc,nr_doc",
                          DS_J2007);
            run.page = y2008 ? QStringLiteral("FurnJurnCump2008") : QStringLiteral("FurnJurnCump2007");
        } else {
            run.report = q(kSelOld, "where " + kF, " order by  tip_jurnal_c, tip_jurnal_nevoi,data_doc,nr_doc", DS_J);
            run.excel = q(kJournalExcel, "where " + kF, "order by  tip_jurnal_c, tip_jurnal_nevoi,data_doc,nr_doc", DS_J);
            run.page = QStringLiteral("FurnJurnalCump4R1");
        }
    } else {  // FurnJurnalCump4R1Loc
        // By cost place, "loc" leads the order so that the rows of one place stay together. The
        // workbook uses the same full select as the report, not the chosen journal columns.
        if (nw) {
            run.report = q(kSel2007, "where " + kF, " order by  loc,tip_jurnal_c, tip_achizitie,data_doc,nr_doc", DS_J2007);
            run.excel = q(kSel2007, "where " + kF, "order by  loc,tip_jurnal_c, tip_achizitie,data_doc,nr_doc", DS_J2007);
            run.page = y2008 ? QStringLiteral("FurnJurnCump2008Loc") : QStringLiteral("FurnJurnCump2007Loc");
        } else {
            run.report = q(kSelOld, "where " + kF, " order by loc,tip_jurnal_c, tip_jurnal_nevoi,data_doc,nr_doc", DS_J);
            run.excel = q(kSelOld, "where " + kF, "order by loc,tip_jurnal_c, tip_jurnal_nevoi,data_doc,nr_doc", DS_J);
            run.page = QStringLiteral("FurnJurnalCump4R1Loc");
        }
    }
    // The row was built with the workbook variant off. Without this line the "excel" query set
    // above would not be marked as available for the run.
    run.excelVariant = true;
    s.commonRun(run, code);
}

// The VAT-on-payment journal and its summary: the 4428 totals read at the
// period of the journal (the day before the period for the opening).
void paymentJournal(ListReportScreen& s, const ListCode& r, const QString& code) {
    const QDate start = s.cxDateEdit1->date();
    const QDate today = QDate::currentDate();
    // The fourth date is the day before the start, for the opening balance: a journal starting on
    // 1 March 2013 gets 28 February 2013.
    const kvo::PeriodDates dates{start, s.cxDateEdit2->date(), today, start.addDays(-1), today, today};
    kvo::db::Query& ds4428 = s.dataset(DS_4428);
    // Closed and given its text again at each run, so isActive further down tells whether this run
    // has read the totals and not an earlier one.
    ds4428.close();
    ds4428.setSql(kSql4428);
    kvo::db::Query& ds = s.dataset(DS_PLATI);
    const bool summary = code == QLatin1String("CentralizatorJurnalCump");
    // Only the payment journal takes this branch. The summary goes on to its page even with
    // "Export Excel" ticked. The 4428 totals are not read here, because the workbook is made from
    // the journal's rows alone.
    if (s.chbxls->isChecked() && !summary) {
        const ReportQuery x = q(kSelPlati, "where " + self(s).selectedWorkPointFilter(),
                                " order by  tip_jurnal_c, da_nu_tva_la_incasare, data_doc, nr_doc,nr_doc_fin desc",
                                DS_PLATI);
        s.exportExcel(ds, [&] { return s.callBuilder(r, x, dates); });
        return;
    }
    // Closes both datasets on every way out from here on, including the early return when the
    // builder does not succeed. It is declared before the builder call so that no later return can
    // leave one open.
    struct Close {
        kvo::db::Query& a;
        kvo::db::Query& b;
        ~Close() {
            a.close();
            b.close();
        }
    } close{ds, ds4428};
    ReportQuery rq = summary ? q(kSelCentralizator, QString(), " order by tip_jurnal_c,data_doc,nr_doc,nr_doc_fin desc ",
                                 DS_PLATI)
                             : q(kSelPlati, QString(),
                                 " order by tip_jurnal_c,coalesce(gr_proc_tva,0),tip_deductibilitate,data_doc,nr_doc,"
                                 "nr_doc_fin desc ",
                                 DS_PLATI);
    // The filter is joined in directly, with no %F% mark. With nothing selected it is " true", so
    // "where da_nu_tva_la_incasare and  true" is still valid SQL. The summary omits the flag and
    // so covers the other documents of the view too.
    rq.where = (summary ? QStringLiteral("where ") : QStringLiteral("where da_nu_tva_la_incasare and ")) +
               self(s).selectedWorkPointFilter();
    // the 4428 totals are read in the transaction that reads the journal's
    // rows, so both show the same state of the documents
    if (kvo::PeriodRun* run = s.periodRun()) run->alsoRead(ds4428);
    if (!s.callBuilder(r, rq, dates)) return;
    // Fallback for when the totals were not read along with the journal, for instance with no
    // period run to attach them to. They are then read after writing the same dates, so the page
    // has them in either case.
    if (!ds4428.isActive()) s.writePeriodAndRead(kvo::PeriodRow(dates), [&] { ds4428.open(); });
    s.printPage(kProject, summary ? QStringLiteral("CentralizatorJurnalCump") : QStringLiteral("FurnJurnalCumpPlati1"),
                false, r);
}

// The group journal on the management database: no builder, no tick list.
void holdingJournal(ListReportScreen& s, const ListCode& r) {
    const QDate start = s.cxDateEdit1->date();
    kvo::db::Query& ds = s.dataset(DS_HOLDING);
    // The bounds are widened to month limits inside prepareHolding, while the page below is chosen
    // from the start date as typed. Both fall in the same month, and the page limit is the first
    // of a month, so they agree.
    TfrmListeFurnizori_PerCom::prepareHolding(ds, kSqlHolding, start, s.cxDateEdit2->date());
    // the group's rows come from the management database; the heading reads
    // the run's period in a transaction of its own
    s.printOrExport(ds, [&] {
        s.writePeriodAndRead({}, {});
        ds.open();
    }, [&] {
        s.printPage(kProject, start >= k2008 ? QStringLiteral("FurnJurnCump2008_Holding")
                                             : QStringLiteral("FurnJurnCump2007_Holding"),
                    false, r);
    });
}

// The codes with a workbook: report and Excel queries of their own.
ListCode withExcel(ListCode r, ReportQuery excel) {
    // Sets the query and its flag together, as a workbook query without the flag would stay
    // switched off from row().
    r.excel = std::move(excel);
    r.excelVariant = true;
    return r;
}

// Builds the whole table once, for the constructor. Each row goes through guarded, and a new one
// must too, or it would run even after beforeRun has refused the period.
QList<ListCode> purchaseCodes() {
    QList<ListCode> t;
    t << guarded(row("FurnIntrCPD10R1", q(kSelPoz, kWhPoz, " order by conts,conta,articol,data_doc,tip_doc,nr_doc", DS_POZ)));
    t << guarded(row("FurnFactPlati", q("select * from view_fact_plati", "where  true  ",
                                        " order by moneda_com,partener,data_doc,tip_doc,nr_doc,data_doc_fin,tip_doc_fin,nr_doc_fin", "dsfactplati")));
    t << guarded(row("FurnIntrFPD10R2",
                     q(kSelPoz, kWhPoz, " order by partener,conts_doc,conta_doc,articol,data_doc,tip_doc,nr_doc", DS_POZ)));
    t << guarded(row("FurnIntrCD10R3", q(kSelPoz, kWhPoz, " order by conts_doc,conta_doc,partener,data_doc,tip_doc,nr_doc", DS_POZ)));
    // Same query and order as the row above; only the page differs, since the page takes the name
    // of the code.
    t << guarded(row("FurnIntrCC10R4", q(kSelPoz, kWhPoz, "order by conts_doc,conta_doc,partener,data_doc,tip_doc,nr_doc", DS_POZ)));
    // Limited to debit-side text "conts" starting with 6, so 601 and 628 are kept and 371 is not.
    // The order starts with the internal order, which brings its entries together.
    for (const QString& code : {QStringLiteral("FurnIntrComD"), QStringLiteral("FurnIntrComC")})
        t << guarded(row(code, q(kSelPoz, "where conts ilike '6%' and case when urm_plata then true end ",
                                 "order by com_int_doc,partener,data_doc,tip_doc,nr_doc,articol", DS_POZ)));
    t << guarded(row("FurnIntrZile", q("select * from view_zentrola", QString(), " order by data_doc", "dsview_zentrola")));
    t << guarded(row("FurnIntrDet", q("select * from view_zentrola_det", QString(), " order by data_doc,nr_doc",
                                      "dsview_zentrola_det")));
    t << guarded(row("FurnSahD10R5",
                     q(kSelPoz, kWhPoz, "order by conts_doc,conta_doc,conts,conta,partener,data_doc,tip_doc,nr_doc,articol", DS_POZ),
                     "VFurnSahD10R5"));
    t << guarded(row("FurnSahGD10R5",
                     q(kSelPoz, kWhPoz,
                       "order by magazie_sursa,conts_doc,conta_doc,conts,conta,partener,data_doc,tip_doc,nr_doc,articol",
                       DS_POZ),
                     "VFurnSahGD10R5"));
    {
        // with "Export Excel" the workbook of its report query
        const ReportQuery sah = q("select * from view_doc_poz_tva", "where case when urm_plata then true end  and " + kF,
                                  "order by eu_punct_lucru,conts_doc,conta_doc,conts,conta,partener,data_doc,tip_doc,nr_doc",
                                  DS_POZ_TVA);
        // The same query serves the page and the workbook, so both hold the same rows in the same
        // order. Its WHERE has %F%, hence the code's place in kListCodes.
        t << guarded(withExcel(row("FurnSahContFC10R7", sah, "VFurnSahContFC10R7"), sah));
    }
    t << guarded(row("FurnSahContC10R8",
                     q("select * from view_doc_poz_tva", "where urm_plata",
                       "order by conts_doc,conta_doc,conts,conta,partener,data_doc,tip_doc,nr_doc", DS_POZ_TVA),
                     "VFurnSahContC10R8"));
    {
        const ReportQuery aic = q("select * from view_AIC_LIC", "where true  ",
                                  "order by tipTranzactie,codFiscal,partener,data_doc,tip_doc,nr_doc", "dsAICLIC");
        t << guarded(withExcel(row("AIC-LIC", aic, "LAICLIC"), aic));
    }
    {
        // The GROUP BY sits in the order text because it has to follow the complete WHERE. The
        // period columns are grouped as well since they are selected without an aggregate. The
        // view is named separately, in the last argument.
        const ReportQuery top = q(" select view_doc_poz.partener, sum(view_doc_poz.val_poz_lei) as val_sum "
                                  ",data_incep_list,data_sf_list from view_doc_poz ",
                                  " where view_doc_poz.urm_plata ",
                                  " group by partener ,data_incep_list,data_sf_list order by sum(view_doc_poz.val_poz_lei) desc",
                                  "dsTop_cumparari", QStringLiteral("view_doc_poz"));
        t << guarded(withExcel(row("FurnTopCumpC", top), top));
    }
    t << guarded(withExcel(row("FurnFactPerD", q(kSelDoc, kWhDoc, kOrdDoc, "dsdoc")), q(kSelDocExcel, kWhDoc, kOrdDoc, "dsdoc")));
    // The page gets the individual invoices, the workbook one row per supplier, account and
    // currency. Keeping moneda in the grouping stops amounts of different currencies from being
    // added: 100 in one and 50 in another stay two rows.
    t << guarded(withExcel(row("FurnFactPerC", q(kSelDoc, kWhDoc, kOrdDoc, "dsdoc")),
                           q(kSelDocSumExcel, kWhDoc,
                             " group by partener,conts_doc,conta_doc,moneda,data_list_curent.data_incep,data_list_curent.data_sf "
                             "order by conts_doc,conta_doc,partener,moneda ",
                             "dsdoc")));
    // ---- the purchase VAT journals
    for (const QString& code : {QStringLiteral("FurnJurnalCump4R1"), QStringLiteral("FurnJurnalCumpConsignatie"),
                               QStringLiteral("FurnJurnalCump4R"), QStringLiteral("FurnJurnalCump4R1Loc")})
        t << guarded(row(code, q(kSel2007, "where " + kF, QString(), DS_J2007)), periodJournal);
    for (const QString& code : {QStringLiteral("FurnJurnalCumpTVALaPlata"), QStringLiteral("CentralizatorJurnalCump")})
        t << guarded(row(code, q(kSelPlati, "where " + kF, QString(), DS_PLATI)), paymentJournal);
    {
        ListCode r = row("FurnJurnCump_Holding", q(kSqlHolding, QString(), QString(), DS_HOLDING));
        // The rows come from a database function with its own bounds, so no builder prepares them
        // and the tick lists do not apply.
        r.builder = Builder::None;
        r.rptFiltrat = false;
        t << guarded(r, [](ListReportScreen& s, const ListCode& r, const QString&) { holdingJournal(s, r); });
    }
    return t;
}

}  // namespace

// Names are joined with "or" inside brackets, so that the "and" conditions around them apply to
// the whole group. Without the brackets, "x and a or b" would let through rows of b that fail x.
QString TfrmListeFurnizori_PerCom::workPointFilter(const QStringList& names) {
    QString f = QStringLiteral(" ( ");
    for (int i = 0; i < names.size(); ++i)
        f += (i == 0 ? QStringLiteral(" eu_punct_lucru=") : QStringLiteral(" or eu_punct_lucru=")) +
             kvo::db::quoteLiteral(names[i]);
    f += QStringLiteral(" )");
    // No names leave only the two brackets, which is not valid SQL. Returning " true" keeps the
    // text usable after both "where " and "and ", and means that no selection stands for all work
    // points.
    if (f.trimmed() == QLatin1String("(  )")) return QStringLiteral(" true");
    return f;
}

QString TfrmListeFurnizori_PerCom::selectedWorkPointFilter(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) names << list->item(i)->text();
    return workPointFilter(names);
}

// Both widgets belong to the parent, which deletes them. The label comes back through the
// reference, and the caller places the two in its layout.
QListWidget* TfrmListeFurnizori_PerCom::newWorkPointList(QWidget* parent, QLabel*& label) {
    label = new QLabel(QStringLiteral("Filtru Punct Lucru"), parent);
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setToolTip(QStringLiteral("Pt selectare multipla tineti apasat tasta CTRL"));
    list->setMaximumHeight(120);
    return list;
}

void TfrmListeFurnizori_PerCom::refillWorkPoints(QListWidget* list, bool ordered) {
    // Clearing also drops the selection, so after a refill the filter is " true" until the user
    // selects again.
    list->clear();
    const kvo::db::Result r =
        dmKvo->conKvo.select(ordered ? kSqlWorkPoints + QStringLiteral(" order by eu_punct_lucru") : kSqlWorkPoints);
    for (int i = 0; i < r.rowCount(); ++i) list->addItem(r.value(i, 0).toString());
}

QString TfrmListeFurnizori_PerCom::tvaMareCaption(const QDate& start) {
    const kvo::db::Result r = dmKvo->conKvo.select(kSqlRate, {{QStringLiteral("d"), start}});
    // before the first rate of the table: the rate of 2000
    const double rate = r.rowCount() > 0 ? r.value(0, 0).toDouble() : 19.0;
    // Up to six significant digits, with no trailing zeros: 19.0 gives "Cota de 19%" and 9.5 gives
    // "Cota de 9.5%".
    return QStringLiteral("Cota de ") + QString::number(rate, 'g', 6) + QStringLiteral("%");
}

// Codes other than the two payment journals pass at once. The start is tested first, so a period
// that breaks both rules gets the message about 2013.
QString TfrmListeFurnizori_PerCom::paymentJournalCheck(const QString& code, const QDate& start, const QDate& end) {
    const bool plata = code == QLatin1String("FurnJurnalCumpTVALaPlata");
    const bool centralizator = code == QLatin1String("CentralizatorJurnalCump");
    if (!plata && !centralizator) return QString();
    if (start < k2013)
        return plata ? QStringLiteral("Jurnalul de Cumparari cu TVA la Plata se aplica dupa data de 1.1.2013")
                     : QStringLiteral("Centralizatorul Jurnalului de Cumparari se aplica dupa data de 1.1.2013");
    // The end must be the start plus one month less one day: 1 February 2013 needs 28 February
    // 2013, and an end of 27 February or 1 March is refused.
    if (end != start.addMonths(1).addDays(-1)) return code + QStringLiteral("se aplica numai pe o luna intreaga!");
    return QString();
}

QDateTime TfrmListeFurnizori_PerCom::holdingStart(const QDate& start) {
    // Any day of a month gives the same bound: 15 March 2024 becomes 1 March 2024 at 00:00.
    return QDate(start.year(), start.month(), 1).startOfDay();
}

QDateTime TfrmListeFurnizori_PerCom::holdingEnd(const QDate& end) {
    return QDate(end.year(), end.month(), 1).addMonths(1).startOfDay().addMSecs(-1).addDays(-1);
}

void TfrmListeFurnizori_PerCom::prepareHolding(kvo::db::Query& ds, const QString& sql, const QDate& start,
                                               const QDate& end) {
    // Closed before the new text and parameters are set, so rows of the previous period cannot be
    // taken for this run's. The caller opens it.
    ds.close();
    ds.setSql(sql);
    ds.setParam(QStringLiteral("gl_schema"), kvo::databaseName);
    ds.setParam(QStringLiteral("data_incep"), holdingStart(start));
    ds.setParam(QStringLiteral("data_sf"), holdingEnd(end));
}

TfrmListeFurnizori_PerCom::TfrmListeFurnizori_PerCom(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Cumparari in perioada"));
    Label2->setText(QStringLiteral("Data Inceput DocumentComercial"));
    Label3->setText(QStringLiteral("Data Sfarsit DocumentComercial"));
    chc->setText(QStringLiteral("Selectie conturi"));
    lstPunct_lucru = newWorkPointList(this, lblPunctLucru);
    // The label goes in above its list, just after the first item of the layout. If the layout is
    // not a box layout, the widgets still exist as children but are given no place in it.
    if (auto* v = qobject_cast<QBoxLayout*>(layout())) {
        v->insertWidget(1, lblPunctLucru);
        v->insertWidget(2, lstPunct_lucru);
    }
    // The group journal reads through the management connection. It is set once here, before any
    // run can open the dataset.
    dataset(DS_HOLDING).setConnection(&dmKvo->conKvo_mgm);
    dataset(DS_4428).setSql(kSql4428);
    // Keeps only the postings whose three error columns are all null; a row with a value in one of
    // them is left out.
    dataset(QStringLiteral("dsview_contab_furn"))
        .setSql(QStringLiteral("select * from view_contab_furn where eroare1 is null and eroare2 is null and eroare3 is "
                               "null order by conts_doc, conta_doc, conts_coresp, conta_coresp, partener, data_doc, "
                               "tip_doc, nr_doc"));
    setCodes(purchaseCodes());
    setShowRules({
        {{}, [](ListReportScreen& s, const QString& code) {
             // the open accounting month at every showing
             if (kvo::workingPeriodStart.isValid()) {
                 // Replaces whatever dates the user left from the last showing. If no working
                 // period is set, the edits keep their dates.
                 const auto [start, end] = kvo::lists::workingMonth(kvo::workingPeriodStart.date());
                 s.cxDateEdit1->setDate(start);
                 s.cxDateEdit2->setDate(end);
             }
             for (QWidget* w : {static_cast<QWidget*>(s.chloc), static_cast<QWidget*>(s.ChCont),
                                static_cast<QWidget*>(s.chbLei)})
                 w->hide();
             // "Selectie conturi" is offered with the four lists that have a
             // workbook; no run reads it
             s.chc->setVisible(kExcelCodes.contains(code));
             s.chgrp->show();
             s.chp->show();
             auto& f = self(s);
             const bool list = kListCodes.contains(code);
             f.lblPunctLucru->setVisible(list);
             f.lstPunct_lucru->setVisible(list);
             // Read again at each showing, so changes to the work points appear, and an earlier
             // selection does not carry over to another code.
             if (list) refillWorkPoints(f.lstPunct_lucru, false);
             s.chbxls->setVisible(list || kExcelCodes.contains(code));
         }},
    });
}

QString TfrmListeFurnizori_PerCom::runWhere(const ListCode& row, const ReportQuery& q, const QString& code) const {
    Q_UNUSED(row);
    Q_UNUSED(code);
    // Rows without the mark keep their WHERE untouched, so a work-point selection has no effect on
    // them. The replacement is made on a copy because the query is const and shared with later
    // runs.
    if (!q.where.contains(kF)) return q.where;
    QString w = q.where;
    return w.replace(kF, selectedWorkPointFilter());
}

void TfrmListeFurnizori_PerCom::beforeRun(const QString& code) {
    const QDate start = cxDateEdit1->date();
    const QDate end = cxDateEdit2->date();
    project(kProject).setParam(QStringLiteral("tvamare"), tvaMareCaption(start));
    // Reset before the check; otherwise one refused period would block all later runs of the
    // screen.
    stopped = false;
    const QString refusal = paymentJournalCheck(code, start, end);
    if (!refusal.isEmpty()) {
        // Returning here also skips registering the period, so a refused run adds no dates to the
        // period run. The guarded hook then sees the flag and does nothing.
        stopped = true;
        kvo::screens::showMessage(refusal);
        return;
    }
    // the period of every read of this run (a builder writes its own dates)
    kvo::PeriodRow period;
    period.data_incep = start;
    period.data_sf = end;
    // Uses the dates as typed. With no period run at hand nothing is registered here, and the run
    // goes on.
    if (kvo::PeriodRun* run = periodRun()) run->alsoWrite(period);
}

KVO_REGISTER_SCREEN(TfrmListeFurnizori_PerCom, frmListeFurnizori_PerCom, kvo::screens::Mode::Modal);
