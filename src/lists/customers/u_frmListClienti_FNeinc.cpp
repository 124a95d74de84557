/*
 * Turns a receivables report code into a printed list, a letter or a workbook. Most of it is a
 * table: receivableCodes() makes one ListCode per report from shared SQL pieces, with variants for
 * lei and Excel where they differ, and the constructor hands it to the base screen. Rows with a
 * hook run their own sequence: check or ask, fill the dataset, print, close. The opening rules sit
 * beside the table and use lists of codes to show or hide options, so a new code may need an entry
 * in those lists as well.
 */
#include "lists/customers/u_frmListClienti_FNeinc.h"
#include "lists/customers/u_customerLists.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmAlegeTipizat.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_reportParameterScreen.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_yearLetter.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString W = kCommonWhere + QStringLiteral(" and ");
// W, just above, ends in " and ", so a condition has to follow it; a query without one uses
// kCommonWhere by itself.
const QString T05 = kT05;
// Each view goes with the dataset it fills. ps() and vr() rely on these pairs, and a row that
// needs a different dataset calls q() directly.
const QString PS = QStringLiteral("view_doc_com_rest_ps");
const QString DS_PS = QStringLiteral("dsview_doc_com_rest_ps");
const QString VR = QStringLiteral("view_doc_com_rest");
const QString DS_VR = QStringLiteral("dsview_doc_com_rest");

const QString kSel30CliD = QStringLiteral(
    "select moneda,curs,conts_doc,conta_doc,per_scad,partener,nr_doc,data_doc,val_mon,rest_mon_com,"
    "nr_zile_scadenta_intirz,data_scadenta,data_sf,data_sf_f from view_doc_com_rest_ps");
// Returns the amounts under the same names as the plain select, so the same page can print them: a
// remainder of 200 at curs_sf_luna 4.97 comes out as 994. A null remainder counts as 0, but a null
// rate still gives null.
const QString kSel30CliDLei = QStringLiteral(
    "select moneda,curs,curs_sf_luna,conts_doc,conta_doc,per_scad,partener,nr_doc,data_doc,"
    "val_mon*curs_sf_luna as val_mon,coalesce(rest_mon_com,0)*curs_sf_luna as rest_mon_com,"
    "nr_zile_scadenta_intirz,data_scadenta,data_sf,data_sf_f from view_doc_com_rest_ps");
const QString kOrd30CliD = QStringLiteral("order by moneda,per_scad,nr_zile_scadenta_intirz,partener,rest_mon_com desc");
// Grouping and sorting travel together in the order argument, which comes after the where text.
// data_sf and data_sf_f are grouped because the queries also select them.
const QString kGrp30CliC = QStringLiteral(
    "group by moneda,per_scad,partener,data_sf,data_sf_f order by moneda,per_scad,partener");
const QString kSelDataEm = QStringLiteral(
    "select moneda,curs_sf_luna,conts_doc,conta_doc,per_scad,nr_doc,data_doc,partener,val_mon,rest_mon_com,"
    "nr_zile_scadenta_intirz,data_sf,data_sf_f,data_scadenta from view_doc_com_rest_ps");
// Invoice value and remainder are both shown net of the guarantee, with a missing guarantee taken
// as 0.
const QString kSelFaraGar30 = QStringLiteral(
    "select moneda,per_scad,partener,nr_doc,data_doc,val_mon-coalesce(val_mon_gar,0) as val_mon,"
    "rest_mon_com-coalesce(rest_mon_com_gar,0) as rest_mon_com,nr_zile_scadenta_intirz,data_sf,data_sf_f,"
    "data_scadenta from view_doc_com_rest_ps");
const QString kWhFaraGar30 = QStringLiteral("abs(cast(rest_mon_com-coalesce(rest_mon_com_gar,0) as numeric(18,2))) >0.5");
// partener_grup is the new name from partener_conversie, or the partner's own name when there is
// no conversion: if A was converted to B, the documents of both group under B. The left join keeps
// unconverted partners. partener_vechi has to be unique, as a second match would repeat the
// document.
const QString kSelLun = QStringLiteral(
    "select view_doc_com_rest.*,extract(YEAR from view_doc_com_rest.data_doc)as an,extract(MONTH from "
    "view_doc_com_rest.data_doc)as luna,  coalesce(partener_nou,partener) as partener_grup from view_doc_com_rest "
    "left join partener_conversie on partener=partener_vechi");
const QString kSelAll = QStringLiteral("select * from view_doc_com_rest");
const QString kSelGar = QStringLiteral(
    "select *,coalesce(rest_mon_com,0)-coalesce(rest_mon_com_gar,0) as rest_mon_com_fara_gar from view_doc_com_rest");
// Compares the difference without rounding it first, unlike kWhFaraGar30: 0.504 passes here, while
// there it becomes 0.50 and fails.
const QString kWhFaraGar = QStringLiteral("abs(coalesce(rest_mon_com,0)-coalesce(rest_mon_com_gar,0)) >0.5");
// Splits every document into two rows: the remainder without the guarantee on the document's
// accounts, and the guarantee on its own. A remainder of 1000 with a guarantee of 100 gives 900
// and 100, so the total stays 1000, but val_mon appears in both rows. A union matches columns by
// position and takes the names of the first select, so both lists must keep the same order. The
// outer alias repeats the view's name so that conditions written for the view still apply.
const QString kUnionCont = QStringLiteral(
    "select * from (select moneda,conts_doc,conta_doc,nr_doc,data_doc,partener,val_mon,rest_mon_com - "
    "coalesce(rest_mon_com_gar,0) as rest_mon_com,  nr_zile_scadenta_intirz,data_sf,data_sf_f,data_scadenta,"
    "urm_incasare from view_doc_com_rest union all select moneda,conts_gar,conta_gar,nr_doc,data_doc,partener,"
    "val_mon,coalesce(rest_mon_com_gar,0) as rest_mon_com,  nr_zile_scadenta_gar_intirz,data_sf,data_sf_f,"
    "data_scadenta_gar ,urm_incasare from view_doc_com_rest ) as view_doc_com_rest");
const QString kOrdCont = QStringLiteral("order by moneda,conts_doc,conta_doc,partener,data_doc,nr_doc");
// A run in lei: every amount the page sums brought to lei at the month-end
// rate (a column named twice is read as the first).
const QString kSelFactLei = QStringLiteral(
    "select (val_mon*curs_sf_luna) as val_mon, (val_mon_gar*curs_sf_luna) as val_mon_gar, (rest_mon_com*curs_sf_luna) "
    "as rest_mon_com, view_doc_com_rest.* from view_doc_com_rest");
const QString kSelCliD = QStringLiteral(
    "select moneda,nr_doc,data_doc,partener,val_mon,rest_mon_com,nr_zile_scadenta_intirz,data_sf,data_sf_f,"
    "data_scadenta,com_int from view_doc_com_rest");

// The letters: the detail of the open documents with advances.
const QString kSelExtr = QStringLiteral(
    "select partener,moneda,tip_doc,nr_doc,data_doc,val_mon,rest_mon_com,rest_mon_com_fara_previz,"
    "coalesce(rest_mon_com_gar,0) as rest_mon_com_gar,coalesce(rest_mon_com,0)-coalesce(rest_mon_com_gar,0) as "
    "rest_mon_com_fara_gar,nr_zile_scadenta_intirz,com_int,data_sf,data_sf_f,data_scadenta from "
    "view_doc_com_rest_cu_avans");
// The case gives true or null, and null fails the where, so rows without urm_incasare drop out. Of
// the rest, a document stays if its remainder exceeds 0.5 either way, or if the remainder without
// forecasts is not 0.00. With 0.30 in both columns it stays through the second test.
const QString kWhExtr = QStringLiteral(
    "where case when urm_incasare then true end and (abs(cast(rest_mon_com as numeric(18,2)))>0.5 or "
    "abs(cast(rest_mon_com_fara_previz as numeric(18,2)))<>0)");
// Both joined tables have a partener column, so it is written with its table name. The join also
// brings in da_nu_persoana_juridica, which this letter's condition uses.
const QString kSelExtrC = QStringLiteral(
    "select view_doc_com_rest_cu_avans.partener,view_doc_com_rest_cu_avans.moneda,data_sf, sum(rest_mon_com) as "
    "rest_mon_com,sum(rest_mon_com_fara_previz) as rest_mon_com_fara_previz from view_doc_com_rest_cu_avans join "
    "partener on view_doc_com_rest_cu_avans.partener=partener.partener");
const QString kSelExtrCExcel = QStringLiteral(
    "select moneda,nr_doc,data_doc,partener,val_mon,rest_mon_com,rest_mon_com_fara_previz,nr_zile_scadenta_intirz,"
    "data_sf,data_sf_f,data_scadenta,coalesce(rest_mon_com_gar,0) as rest_mon_com_gar,coalesce(rest_mon_com,0)-"
    "coalesce(rest_mon_com_gar,0) as rest_mon_com_fara_gar from view_doc_com_rest_cu_avans");
// Spreads the revalued remainder over three columns by age, data_sf_f minus data_doc. Both ends of
// between are included: 49 days goes to the first column, 50 and 90 to the second, 91 to the
// third, and the other two columns get 0. The filter looks at the revalued remainder rounded to
// two decimals, so 0.05 is left out and 0.06 kept. A missing account is printed as a dash.
const QString kSqlCreanteBanci = QStringLiteral(
    "select partener.cod_eu_la_partener, v.partener, partener.cod_cci, v.nr_doc, v.data_doc, v.data_scadenta, "
    "v.nr_zile_scadenta_intirz, cast(v.val_mon*v.curs_reevaluare as numeric(18,2)) as val_fact_reev, "
    "cast(v.rest_mon_com*v.curs_reevaluare as numeric(18,2)) as rest_fact_reev, v.moneda, "
    "cast(v.val_mon as numeric(18,2)) as val_fact, cast(v.rest_mon_com as numeric(18,2)) as rest_fact, "
    "(v.data_sf_f - v.data_doc) as nr_zile_de_la_data_doc, "
    "cast(case when v.data_sf_f - v.data_doc < 50 then v.rest_mon_com*v.curs_reevaluare else 0 end as numeric(18,2)) "
    "as rest_fact_reev_sub50, "
    "cast(case when v.data_sf_f - v.data_doc between 50 and 90 then v.rest_mon_com*v.curs_reevaluare else 0 end as "
    "numeric(18,2)) as rest_fact_reev_50_90, "
    "cast(case when v.data_sf_f - v.data_doc > 90 then v.rest_mon_com*v.curs_reevaluare else 0 end as numeric(18,2)) "
    "as rest_fact_reev_peste90, v.data_sf, v.data_sf_f, cast(coalesce(v.conts_doc,'-') as varchar(7)) as conts_doc "
    "from view_doc_com_rest v join partener on partener.partener = v.partener "
    "where v.tip_doc='FactCI' and v.val_mon>0 and abs(cast(v.rest_mon_com*v.curs_reevaluare as numeric(18,2)))>0.05 "
    "order by conts_doc, partener.cod_eu_la_partener, v.partener, v.data_doc, v.nr_doc");
// The producer queries: invoices whose collected amount differs by more than
// 0.1 from the value of their articles that have a producer.
const QString kProdBase = QStringLiteral(
    "with fp as (select v.data_doc,v.tip_doc,v.nr_doc, round(sum(p.pret*p.cant*(1+p.proc_tva/100)),2) as "
    "val_art_producatori from view_doc_com_rest v join doc_poz p on p.data_doc=v.data_doc and p.tip_doc=v.tip_doc "
    "and p.nr_doc=v.nr_doc join articol a on a.articol=p.articol where a.producator is not null group by "
    "v.data_doc,v.tip_doc,v.nr_doc), u as ("
    "select v.moneda,v.eu_punct_lucru,v.comisionar,v.gr_partener,v.conts_doc,:pproducator::varchar as producator,v.data_doc,"
    "v.tip_doc,v.nr_doc,v.partener,v.data_scadenta,v.nr_zile_scadenta_intirz,v.val_mon,v.rest_mon_com,"
    "v.val_mon-v.rest_mon_com as incasari,fp.val_art_producatori-(v.val_mon-v.rest_mon_com) as "
    "rest_val_art_producatori,fp.val_art_producatori,0 as scv,null::varchar as articol,0::numeric as pret,"
    "0::numeric as cant,0::numeric as val_poz,null::numeric as proc_tva,data_list_curent.data_sf,data_list_curent.data_sf_f "
    "from view_doc_com_rest v join fp using (data_doc,tip_doc,nr_doc) join data_list_curent on true "
    "where v.tip_doc='FactCI' and v.rest_mon_com>0 and abs(v.val_mon-v.rest_mon_com -fp.val_art_producatori)>0.1 "
    "and exists (select 1 from doc_poz p join articol a on a.articol=p.articol where p.data_doc=v.data_doc and "
    "p.tip_doc=v.tip_doc and p.nr_doc=v.nr_doc and a.producator=:pproducator) "
    "union all "
    "select v.moneda,v.eu_punct_lucru,v.comisionar,v.gr_partener,v.conts_doc,a.producator,v.data_doc,v.tip_doc,v.nr_doc,"
    "v.partener,v.data_scadenta,v.nr_zile_scadenta_intirz,0,0,0,0,0,p.scv,p.articol,p.pret,p.cant,"
    "round(p.pret*p.cant*(1+p.proc_tva/100),5),p.proc_tva,data_list_curent.data_sf,data_list_curent.data_sf_f "
    "from view_doc_com_rest v join fp using (data_doc,tip_doc,nr_doc) join doc_poz p on p.data_doc=v.data_doc and "
    "p.tip_doc=v.tip_doc and p.nr_doc=v.nr_doc join articol a on a.articol=p.articol join data_list_curent on true "
    "where v.tip_doc='FactCI' and v.rest_mon_com>0 and abs(v.val_mon-v.rest_mon_com -fp.val_art_producatori)>0.1 "
    "and a.producator=:pproducator1) ");
// kProdBase yields two kinds of row: one per invoice with the amounts and scv 0, and one per
// article of the chosen producer with scv, price and quantity but zero amounts. Sorting by scv
// last puts the invoice row ahead of articles with a positive scv.
const QString kProdD = kProdBase + QStringLiteral(
    "select * from u order by eu_punct_lucru,comisionar,partener,data_doc,nr_doc,scv");
// The zeros in kProdBase make these sums right. An invoice of 1000 with three articles of 100
// gives val_mon 1000 + 0 + 0 + 0 = 1000 and val_poz 0 + 100 + 100 + 100 = 300. If the article rows
// repeated the invoice amounts, the invoice would be counted four times.
const QString kProdC = kProdBase + QStringLiteral(
    "select moneda,eu_punct_lucru,comisionar,gr_partener,data_scadenta,producator,data_doc,tip_doc,nr_doc,partener,"
    "conts_doc,data_sf,data_sf_f,sum(val_mon) as val_mon,sum(rest_mon_com) as rest_mon_com,sum(incasari) as "
    "incasari,sum(val_art_producatori) as val_art_producatori,sum(rest_val_art_producatori) as "
    "rest_val_art_producatori,sum(val_poz) as val_poz from u group by moneda,eu_punct_lucru,comisionar,gr_partener,"
    "data_scadenta,producator,data_doc,tip_doc,nr_doc,partener,conts_doc,data_sf,data_sf_f order by conts_doc,"
    "eu_punct_lucru,comisionar,producator,data_doc,tip_doc,nr_doc");

// All five arguments are strings, so two swapped ones still compile; keep to view, select, where,
// order, dataset.
ReportQuery q(const QString& view, const QString& select, const QString& where, const QString& order,
            const QString& ds) {
    return ReportQuery{view, select, where, order, ds};
}
// The tail is a bare condition without "where" or "and". When it is empty, kCommonWhere is used
// alone, as W would leave a dangling "and".
ReportQuery vr(const QString& select, const QString& whereTail, const QString& order) {
    return q(VR, select, whereTail.isEmpty() ? kCommonWhere : W + whereTail, order, DS_VR);
}
// Follows the same rule for the tail as vr(), on the view and dataset of the due-period lists.
ReportQuery ps(const QString& select, const QString& whereTail, const QString& order) {
    return q(PS, select, whereTail.isEmpty() ? kCommonWhere : W + whereTail, order, DS_PS);
}

// Sets the four parts a printed code needs. Everything else, such as the builder, the hook and the
// lei or Excel variants, keeps its ListCode default until the caller changes it.
ListCode row(QStringList codes, ReportQuery report, QString project, QString page) {
    ListCode r;
    r.codes = std::move(codes);
    r.report = std::move(report);
    r.project = std::move(project);
    r.page = std::move(page);
    return r;
}

// Report branch of the account and guarantee codes: the account dialog when
// ChCont is ticked, the page, then the dataset's filter off.
void accountRun(ListReportScreen& s, const ListCode& r, const QString& code) {
    // The workbook takes the common path, so the account dialog below belongs to the printed page.
    if (s.chbxls->isChecked()) {
        s.commonRun(r, code);
        return;
    }
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    // Also removes the filter that the account choice may have set, which would otherwise stay on
    // the dataset.
    CloseOnExit close{ds};
    if (!s.callBuilder(r, r.report, s.datesFor(r))) return;
    // Has to come between the build and the print: the dialog works on the open dataset, and the
    // page prints what is left in it.
    if (s.ChCont->isChecked()) narrowToChosenAccount(ds);  // the chosen account only
    s.printPage(r.project, r.page, false, r);
}

// The four letters: one date for both edits, then the variant of the family.
bool lettersDateCheck(ListReportScreen& s) {
    // Compared as ISO text. Two invalid dates both give an empty text and therefore count as
    // equal.
    if (s.cxDateEdit1->date().toString(Qt::ISODate) == s.cxDateEdit2->date().toString(Qt::ISODate)) return true;
    kvo::screens::showMessage(
        QStringLiteral("Data Sfarsit Document trebuie sa fie egala cu Data Sfarsit Document Financiar "));
    return false;
}

// The letter pages read the letter's dataset as "RvCon_scrisoare", whichever
// dataset the code fills.
void printVariant(ListReportScreen& s, const QString& family, const QString& defaultPage, const ListCode& r,
                  kvo::db::Query& ds, bool rptFiltrat) {
    // The variant is asked for when the dataset is already open; the caller's guard closes it if
    // the operator backs out.
    const std::optional<QString> page = alegeTipizat(family, false, defaultPage);
    if (!page) return;  // chooser closed without OK: nothing printed
    // Works on a copy, because the row belongs to the code table and has to keep its own
    // rptFiltrat.
    ListCode plain = r;
    plain.rptFiltrat = rptFiltrat;
    s.project(QStringLiteral("Rv_FNeincCliD.rav")).setDataConnection(QStringLiteral("RvCon_scrisoare"), &ds);
    s.printPage(QStringLiteral("Rv_FNeincCliD.rav"), *page, false, plain);
}

void letterRun(ListReportScreen& s, const ListCode& r, const QString& family, const QString& defaultPage,
               const ReportQuery& excel) {
    // Checked before any dataset is touched, so differing dates stop both the letter and the
    // workbook with nothing opened.
    if (!lettersDateCheck(s)) return;
    // Taken once, ahead of the branch, so the workbook and the letter are built for the same
    // dates.
    const kvo::PeriodDates dates = s.datesFor(r);
    if (s.chbxls->isChecked()) {
        // The partner kind is changed on a copy and for the workbook alone; the printed letter
        // below still uses the row as the table defines it.
        ListCode er = r;
        if (r.codes.contains(QStringLiteral("CLExtrConfirmSold"))) er.partnerKind = QStringLiteral("da_nu_client");
        s.exportExcel(s.dataset(excel.dataset), [&] { return s.callBuilder(er, excel, dates); });
        return;
    }
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    // Covers three ways out: a refused build, a variant chooser closed without OK, and a finished
    // print.
    CloseOnExit close{ds};
    if (!s.callBuilder(r, r.report, dates)) return;
    printVariant(s, family, defaultPage, r, ds, false);
}

QList<ListCode> receivableCodes() {
    // Every block below builds its rows in a scope of its own, so short names can be reused. Code
    // names must match the lists used by the opening rules further down, since these compare plain
    // text.
    QList<ListCode> t;
    // ---- due-period bands
    {
        ListCode r = row({"CLFNeinc30CliD"}, ps(kSel30CliD, T05, kOrd30CliD), "Rv_FNeinc30CliD.rav", "FNeinc30CliD");
        // Condition and order are the same as in the plain query; the select alone changes, so a
        // lei run lists the same documents in the same sequence.
        r.reportLei = ps(kSel30CliDLei, T05, kOrd30CliD);
        r.leiParam = true;
        t << r;
    }
    {
        // rest_mon_com_reevaluat is filled for foreign currencies and null for Lei: 100 at 4.97
        // gives 497, while a Lei row has nothing to convert. The rate is applied per document,
        // before summing.
        ListCode r = row({"CLFNeinc30CliC"},
                         ps("select moneda,per_scad,partener,sum(rest_mon_com) as rest_mon_com,case when moneda <>'Lei' "
                            "then sum(rest_mon_com*curs_sf_luna) else null end as rest_mon_com_reevaluat,data_sf,data_sf_f "
                            "from view_doc_com_rest_ps", T05, kGrp30CliC),
                         "Rv_FNeinc30CliC.rav", "FNeinc30CliC");
        r.reportLei = ps("select moneda,per_scad,partener,sum(rest_mon_com*curs_sf_luna) as rest_mon_com,data_sf,data_sf_f "
                         "from view_doc_com_rest_ps", T05, kGrp30CliC);
        // The workbook leaves out the revalued column that the page query adds.
        r.excel = ps("select moneda,per_scad,partener,sum(rest_mon_com) as rest_mon_com,data_sf,data_sf_f from "
                     "view_doc_com_rest_ps", T05, kGrp30CliC);
        r.leiParam = true;
        t << r;
    }
    {
        // Groups like the row above but sorts by partner first, so all currencies and periods of
        // one partner stand together.
        const QString g = "group by partener,moneda,per_scad,data_sf,data_sf_f order by partener,moneda,per_scad";
        ListCode r = row({"CLFNeinc30CliCS"},
                         ps("select moneda,per_scad,partener,sum(rest_mon_com) as rest_mon_com,data_sf,data_sf_f from "
                            "view_doc_com_rest_ps", T05, g),
                         "Rv_FNeinc30CliC.rav", "FNeinc30CliCS");
        r.reportLei = ps("select moneda,per_scad,partener,sum(rest_mon_com*curs_sf_luna) as rest_mon_com,data_sf,data_sf_f "
                         "from view_doc_com_rest_ps", T05, g);
        r.excel = r.report;
        r.leiParam = true;
        t << r;
    }
    {
        const QString o = "order by moneda,per_scad,data_doc,nr_doc";
        ListCode r = row({"CLFNeinc30DataEmD"}, ps(kSelDataEm, T05, o), "Rv_FNeinc30DataEmD.rav", "FNeinc30DataEmD");
        r.reportLei = ps("select moneda,curs,curs_sf_luna,conts_doc,conta_doc,per_scad,nr_doc,data_doc,partener,"
                         "val_mon*curs_sf_luna as val_mon,rest_mon_com*curs_sf_luna as rest_mon_com,"
                         "nr_zile_scadenta_intirz,data_sf,data_sf_f,data_scadenta from view_doc_com_rest_ps", T05, o);
        // The workbook shows amounts in the document's currency with both rates beside them. The
        // next line uses the same query for a lei run, where curs_sf_luna is there for converting.
        r.excel = ps("select moneda,curs,curs_sf_luna,conts_doc,conta_doc,per_scad,nr_doc,data_doc,partener,val_mon,"
                     "rest_mon_com,nr_zile_scadenta_intirz,data_sf,data_sf_f,data_scadenta from view_doc_com_rest_ps", T05, o);
        r.excelLei = r.excel;
        r.leiParam = true;
        t << r;
    }
    t << row({"CLFNeinc30Orizontal"},
             q("view_doc_com_rest_ps_orizontal", "select * from view_doc_com_rest_ps_orizontal", kCommonWhere,
               "order by conts_doc,conta_doc,partener", "dsview_doc_com_rest_ps_oriz"),
             "Rv_FNeinc30CliC.rav", "FNeinc30Orizontal");
    {
        // The page sorts by accounts that the select does not return. SQL allows this while the
        // query has no grouping or distinct; adding either would require the accounts in the
        // select.
        ListCode r = row({"CLFNeincFaraGar30C"}, ps(kSelFaraGar30, kWhFaraGar30, "order by conts_doc,conta_doc,per_scad,partener"),
                         "Rv_FNeinc30CliC.rav", "FNeincFaraGar30C");
        r.excel = ps(kSelFaraGar30, kWhFaraGar30, "order by moneda,per_scad,partener");
        t << r;
    }
    {
        ListCode r = row({"CLFNeincFaraGar30D"},
                         ps(kSelFaraGar30, kWhFaraGar30, "order by conts_doc,conta_doc,per_scad,partener,data_doc,nr_doc"),
                         "Rv_FNeinc30CliD.rav", "FNeincFaraGar30D");
        r.excel = ps(kSelFaraGar30, kWhFaraGar30, "order by moneda,per_scad,partener,data_doc,nr_doc");
        t << r;
    }
    // Two rows from one pattern. The literals are wrapped in QString so that all tuples deduce the
    // same type, which the braced list requires.
    for (const auto& [code, file, page, excelWhere] :
         {std::tuple{QString("CLGarNeinc30CliC"), QString("Rv_FNeinc30CliC.rav"), QString("GarNeinc30CliC"), kCommonWhere},
          std::tuple{QString("CLGarNeinc30CliD"), QString("Rv_FNeinc30CliD.rav"), QString("GarNeinc30CliD"),
                     W + "abs(rest_inc_gar)>1"}}) {
        const QString v = "view_rest_gar_termen_scadent_ps", d = "dsview_rest_gar_termen_scadent_ps";
        ListCode r = row({code}, q(v, "select * from " + v, W + "abs(rest_inc_gar)>1",
                                   "order by conts_gar,conta_gar,per_scad,partener", d),
                         file, page);
        // The page condition is fixed at more than 1 either way; the workbook's comes from the
        // tuple, and the summary code passes kCommonWhere, so its workbook has no such threshold.
        r.excel = q(v, "select * from " + v, excelWhere, "order by moneda,per_scad,partener", d);
        t << r;
    }
    {
        // After rounding, a remainder of 0.10 is left out and 0.11 is listed.
        ListCode r = row({"CLFNeincCliPLD"},
                         vr("select moneda,nr_doc,data_doc,partener,partener_punct_lucru,eu_punct_lucru,val_mon,rest_mon_com,"
                            "nr_zile_scadenta_intirz,data_sf,data_sf_f,data_scadenta from view_doc_com_rest",
                            "abs(cast(rest_mon_com as numeric(18,2))) >0.1",
                            "order by moneda,partener,partener_punct_lucru,data_doc,nr_doc"),
                         "Rv_FNeincCliD.rav", "FNeincCliPLD");
        // The workbook reads the due-period view instead, so it has per_scad where the page has
        // the partner's place of work.
        r.excel = ps("select moneda,per_scad,partener,nr_doc,data_doc,val_mon,rest_mon_com,nr_zile_scadenta_intirz,data_sf,"
                     "data_sf_f,data_scadenta from view_doc_com_rest_ps",
                     "abs(cast(rest_mon_com as numeric(18,2))) >0.1", "order by moneda,per_scad,partener,rest_mon_com desc");
        t << r;
    }
    // ---- document lists
    {
        // abs keeps negative remainders: -25.00 is listed, and what drops out is anything that
        // rounds to 0.00.
        ListCode r = row({"CLFNeincCliD"}, vr(kSelCliD, "abs(cast(rest_mon_com as numeric(18,2))) >0",
                                              "order by moneda,partener,data_doc,nr_doc"),
                         "Rv_FNeincCliD.rav", "FNeincCliD");
        r.excel = vr(kSelCliD, "abs(cast(rest_mon_com as numeric(18,2))) >0", "order by moneda,partener,data_doc");
        t << r;
    }
    {
        const QString dsLei = "dsview_doc_com_rest_lei";
        ListCode r = row({"CLFNeincGrCliCliD"}, vr(kSelAll, "rest_mon_com <>0", "order by moneda,gr_partener,partener,data_doc"),
                         "Rv_FNeincGrCliCliD.rav", "FNeincGrCliCliD");
        r.excel = vr("select gr_partener,partener,moneda,nr_doc,data_doc,val_mon,rest_mon_com,nr_zile_scadenta_intirz,data_sf,"
                     "data_sf_f,data_scadenta from view_doc_com_rest", T05,
                     "order by moneda,gr_partener,partener,data_doc,nr_doc");
        // Unlike the variants that replace the amounts, this one keeps rest_mon_com in its
        // currency and adds rest_lei_com: 200 at 4.97 appears as 200 and 994. The extra column
        // goes with a dataset, a project and a page of its own. Partner comes before currency in
        // the sort.
        r.reportLei = q(VR, "select *,(curs_sf_luna*rest_mon_com) as rest_lei_com,data_sf,data_sf_f from view_doc_com_rest",
                        W + T05, "order by gr_partener,partener,moneda,data_doc", dsLei);
        r.excelLei = q(VR, "select gr_partener,partener,moneda,nr_doc,data_doc,val_mon,rest_mon_com,nr_zile_scadenta_intirz,"
                           "data_scadenta,data_sf,data_sf_f,(curs_sf_luna*rest_mon_com) as rest_lei_com from view_doc_com_rest",
                       W + T05, "order by gr_partener,partener,moneda,data_doc,nr_doc", dsLei);
        r.projectLei = "Rv_FNeincGrCliCli_DC_lei.rav";
        r.pageLei = "Rv_FNeincGrCliCli_D_Lei";
        r.leiParam = true;
        t << r;
    }
    {
        const QString dsLei = "dsview_doc_com_rest_lei";
        // curs is selected, so it has to be grouped as well; a partner with documents at two rates
        // therefore gets one row per rate.
        const QString gl = "group by gr_partener,partener,moneda,curs,data_sf,data_sf_f order by gr_partener,partener,moneda";
        ListCode r = row({"CLFNeincGrCliCliC"},
                         vr("select moneda,gr_partener,partener,sum(val_mon) as val_mon,sum(rest_mon_com) as rest_mon_com,"
                            "data_sf,data_sf_f from view_doc_com_rest", T05,
                            "group by moneda,gr_partener,partener,data_sf,data_sf_f order by moneda,gr_partener,partener"),
                         "Rv_FNeincGrCliCliC.rav", "FNeincGrCliCliC");
        // the lei column summed per document (a product outside the sum is
        // refused outside GROUP BY)
        const QString selLei = "select curs,moneda,gr_partener,partener,sum(val_mon) as val_mon,sum(rest_mon_com) as "
                               "rest_mon_com,(sum(rest_mon_com*curs_sf_luna)) as rest_lei_com,data_sf,data_sf_f from "
                               "view_doc_com_rest";
        r.reportLei = q(VR, selLei, W + T05, gl, dsLei);
        r.excelLei = r.reportLei;
        r.projectLei = "Rv_FNeincGrCliCli_DC_lei.rav";
        r.pageLei = "Rv_FNeincGrCliCli_C_Lei";
        r.leiParam = true;
        t << r;
    }
    {
        // Descending days put the longest overdue documents first within a currency.
        ListCode r = row({"CLFNeincNrZileScD"}, vr(kSelAll, T05, "order by moneda,nr_zile_scadenta_intirz desc,partener,data_doc,nr_doc"),
                         "Rv_FNeincNrZileScD.rav", "FNeincNrZileScD");
        r.excel = vr(kSelAll, T05, "order by moneda,nr_zile_scadenta_intirz desc,partener,data_doc");
        // Converted amounts stand before view_doc_com_rest.*, which repeats their names; as with
        // kSelFactLei, the first of two equal names counts, so they must stay in front.
        r.reportLei = vr("select (val_mon*curs_sf_luna) as val_mon, (rest_mon_com*curs_sf_luna) as rest_mon_com, "
                         "view_doc_com_rest.* from view_doc_com_rest", T05,
                         "order by moneda,nr_zile_scadenta_intirz desc,partener,data_doc,nr_doc");
        r.excelLei = vr("select (val_mon*curs) as val_mon, (rest_mon_com*curs) as rest_mon_com, view_doc_com_rest.* from "
                        "view_doc_com_rest", T05, "order by moneda,nr_zile_scadenta_intirz desc,partener,data_doc,nr_doc");
        r.leiParam = true;
        t << r;
    }
    // Shared by the detailed code and by the workbook of the summary code, so both list documents
    // by area in the same sequence.
    const QString jlOrder = "order by moneda,zona,judet,localit,partener,data_doc,nr_doc";
    t << row({"CLFNeincJudLocCliD"}, vr(kSelAll, T05, jlOrder), "Rv_FNeincJudLocCliD.rav", "FNeincJudLocCliD");
    {
        ListCode r = row({"CLFNeincJudLocCliC"},
                         vr("select data_sf,data_sf_f,moneda,zona,judet,localit,partener,sum(val_mon) as val_mon,"
                            "sum(rest_mon_com) as rest_mon_com from view_doc_com_rest", T05,
                            "group by moneda,zona,judet,localit,partener,data_sf,data_sf_f order by moneda,zona,judet,"
                            "localit,partener"),
                         "Rv_FNeincJudLocCliC.rav", "FNeincJudLocCliC");
        // The page sums per partner, while its workbook holds the single documents behind those
        // sums.
        r.excel = vr(kSelAll, T05, jlOrder);
        t << r;
    }
    for (const auto& [code, page, order] :
         {std::tuple{QString("CLFNeincLunD"), QString("FNeincLunD"),
                     QString("order by conts_doc,conta_doc,moneda,an,luna,partener,data_doc,nr_doc")},
          std::tuple{QString("CLFNeincGrup"), QString("FNeincGrup"),
                     QString("order by moneda,an,luna,partener_grup,data_doc,nr_doc")}}) {
        // The first code sorts by account and then by month, the second by the converted partner
        // name within the month. an, luna and partener_grup are aliases from kSelLun, so these
        // orders work with that select alone.
        ListCode r = row({code}, q(VR, kSelLun, W + T05, order, "dsview_doc_com_rest_l"), "Rv_FNeincLunD.rav", page);
        r.excel = q(VR, kSelLun, W + T05, "order by moneda,an,luna,partener_grup,partener,data_doc,nr_doc",
                    "dsview_doc_com_rest_l");
        t << r;
    }
    t << row({"CLFNeincGestD"}, vr(kSelAll, T05, "order by moneda,magazie_sursa,partener,data_scadenta,nr_doc"),
             "Rv_FNeincGestD.rav", "FNeincGestD");
    t << row({"CLFNeincLocD"}, vr(kSelAll, T05, "order by moneda,loc,partener,data_scadenta,nr_doc"), "Rv_FNeincGestD.rav",
             "FNeincLocD");
    t << row({"CLFNeincCliDestComD"}, vr(kSelAll, T05, "order by moneda,partener,loc,com_int,nr_doc"),
             "Rv_FNeincCliDestComD.rav", "FNeincCliDestComD");
    t << row({"CLFNeincDestComD"}, vr(kSelGar, T05, "order by moneda,loc,com_int,partener,data_doc,nr_doc"),
             "Rv_FNeincDestComD.rav", "FNeincDestComD");
    t << row({"CLFNeincComCliD"}, vr(kSelAll, T05, "order by moneda,partener,com_int,nr_doc"), "Rv_FNeincComCliD.rav",
             "FNeincComCliD");
    t << row({"CLFNeincDestGrClComD"}, vr(kSelAll, T05, "order by moneda,loc,gr_partener,com_int,partener,data_doc,nr_doc"),
             "Rv_FNeincDestGrCliComD.rav", "FNeincDestGrCliComD");
    for (const auto& [code, page, where] :
         {std::tuple{QString("CLFNeincGrFactCliD"), QString("FNeincGrFactCliD"), T05},
          std::tuple{QString("CLFNeincGrFactCliDScadente"), QString("FNeincGrFactCliDScadente"),
                     T05 + " and nr_zile_scadenta_intirz >=0"}}) {
        const QString o = "order by moneda,gr_doc,partener,data_doc,nr_doc";
        // The second code adds nr_zile_scadenta_intirz >=0 to the condition, so a document at
        // exactly 0 days is listed as due, while one at -1 is not.
        ListCode r = row({code}, vr(kSelAll, where, o), "Rv_FNeincGrFactCliD.rav", page);
        r.reportLei = vr(kSelFactLei, where, o);
        r.excelLei = r.reportLei;
        r.leiParam = true;
        t << r;
    }
    // With an empty tail the common condition stands alone, so the totals have no threshold on the
    // remainder. The order argument carries just the grouping.
    t << row({"CLFNeincGrFactC"},
             vr("select moneda,gr_doc,sum(coalesce(rest_mon_com,0)) as rest_mon_com,sum(coalesce(rest_mon_com_gar,0)) as "
                "rest_mon_com_gar,data_sf,data_sf_f from view_doc_com_rest", QString(),
                "group by moneda,gr_doc,data_sf,data_sf_f"),
             "Rv_FNeincGrFactC.rav", "FNeincGrFactC");
    t << row({"CLFNeincGrFactCliC"},
             vr("select moneda,gr_doc,partener,sum(coalesce(rest_mon_com,0)) as rest_mon_com,sum(coalesce(val_mon,0)) as "
                "val_mon,data_sf,data_sf_f from view_doc_com_rest", T05,
                "group by moneda,gr_doc,partener,data_sf,data_sf_f order by moneda,gr_doc,partener"),
             "Rv_FNeincGrFactCliC.rav", "FNeincGrFactCliC");
    // Invoices collected beyond their value. As val_mon - rest_mon_com is the collected amount, a
    // value of 100 with a remainder of -20 means 120 collected. Documents of negative value are
    // excluded by the first test.
    t << row({"CLFNeincSupraincasD"}, vr(kSelAll, "val_mon > 0 and rest_mon_com < 0", "order by moneda,partener,data_scadenta,nr_doc"),
             "Rv_FNeincSupraincasD.rav", "FNeincSupraincasD");
    // ---- advances, due dates, current values
    {
        const QString v = "view_doc_com_rest_cu_avans", d = "dsview_doc_com_rest_avans";
        ListCode r = row({"CLFNeincCliDAvans"},
                         q(v, "select moneda,tip_doc,nr_doc,data_doc,partener,val_mon,rest_mon_com,nr_zile_scadenta_intirz,"
                              "data_sf,data_sf_f,data_scadenta,com_int from view_doc_com_rest_cu_avans",
                           W + T05, "order by moneda,partener,data_doc,nr_doc", d),
                         "Rv_FNeincCliD.rav", "FNeincCliDAvans");
        r.excel = r.report;
        // The line above made a copy, so shortening its order leaves the page's final sort by
        // nr_doc untouched.
        r.excel->order = "order by moneda,partener,data_doc";
        r.balFromEdit2 = true;
        t << r;
        ListCode c = row({"CLFNeincGrCliCliCAvans"},
                         q(v, "select moneda,gr_partener,partener,sum(val_mon) as val_mon,sum(rest_mon_com) as rest_mon_com,"
                              "data_sf,data_sf_f from view_doc_com_rest_cu_avans",
                           W + T05, "group by moneda,gr_partener,partener,data_sf,data_sf_f order by moneda,partener", d),
                         "Rv_FNeincGrCliCliC.rav", "FNeincGrCliCliCAvans");
        c.balFromEdit2 = true;
        t << c;
    }
    t << row({"CLFNeincScadente"},
             q("view_doc_com_rest_scadente_prompt", "select * from view_doc_com_rest_scadente_prompt", kCommonWhere,
               "order by moneda,partener", "dsview_doc_com_rest_scadente"),
             "Rv_FNeincCliD.rav", "FNeincScadente");
    // Sorted by the total itself, so the largest balance comes first in each currency. An opening
    // rule hides the date edits for this code and sets them to today.
    t << row({"CLFNeincValCliC"},
             q("view_doc_com_rest_curent_cu_previz", "select moneda,partener,sum(val_mon) as tot_val_mon,sum(rest_mon_com) as "
                                                     "tot_rest_mon_com from view_doc_com_rest_curent_cu_previz",
               W + T05, "group by moneda,partener order by moneda,sum(rest_mon_com) desc", "dsSum_view_doc_com_rest"),
             "Rv_FNeincValCliC.rav", "FNeincValCliC");
    // ---- accounts and guarantees
    {
        // Because of kUnionCont a document can take two rows, on different accounts. The condition
        // removes the empty half: without a guarantee, the guarantee row is 0.00 and disappears.
        ListCode r = row({"CLFNeincCliDCont"}, vr(kUnionCont, "abs(cast(rest_mon_com as numeric(18,2))) >0", kOrdCont),
                         "Rv_FNeincCliD.rav", "FNeincCliDCont");
        r.hook = accountRun;
        t << r;
        ListCode c = row({"CLFNeincCliCCont"}, vr(kUnionCont, "abs(rest_mon_com :: numeric(18,2)) >0", kOrdCont),
                         "Rv_FNeincCliD.rav", "FNeincCliCCont");
        // The workbook reads the view directly, so a document is one row with its whole remainder,
        // not split between document and guarantee accounts.
        c.excel = vr("select moneda,conts_doc,conta_doc,nr_doc,data_doc,partener,val_mon,rest_mon_com,nr_zile_scadenta_intirz,"
                     "data_sf,data_sf_f,data_scadenta from view_doc_com_rest",
                     "abs(cast(rest_mon_com as numeric(18,2)))>0", kOrdCont);
        c.hook = accountRun;
        t << c;
    }
    {
        const QString o = "order by moneda,gr_doc,partener,data_doc,nr_doc";
        // kSelGar gives the remainder, the guarantee and their difference. This code and the next
        // share select and order; the next one keeps just the documents whose difference exceeds
        // 0.5 either way.
        ListCode g = row({"CLFNeincGar"}, vr(kSelGar, T05, o), "Rv_FNeincDestComD.rav", "FNeincGar");
        g.hook = accountRun;
        t << g;
        ListCode f = row({"CLFNeincFaraGar"}, vr(kSelGar, kWhFaraGar, o), "Rv_FNeincDestComD.rav", "FNeincFaraGar");
        f.hook = accountRun;
        t << f;
        ListCode l = row({"CLFNeincFaraGarLunD"},
                         q(VR, kSelGar, W + kWhFaraGar, "order by moneda,gr_doc,an_doc,luna_doc,partener,data_doc,nr_doc",
                           "dsview_doc_com_rest_farag_l"),
                         "Rv_FNeincDestComD.rav", "FNeincFaraGarLunD");
        // the view names the month columns an_doc, luna_doc
        l.excel = q(VR, kSelGar, W + kWhFaraGar, "order by moneda,an_doc,luna_doc,gr_doc,partener,data_doc,nr_doc",
                    "dsview_doc_com_rest_l");
        l.hook = accountRun;
        t << l;
        // Adds a second condition to T05: the document must have a guarantee value at all, with
        // null treated as 0.
        ListCode n = row({"CLGarNeinc"}, vr(kSelGar, T05 + " and coalesce(val_mon_gar,0)<>0", "order by moneda,partener,data_doc,nr_doc"),
                         "Rv_FNeincDestComD.rav", "GarNeinc");
        n.excel = vr(kSelGar, T05 + " and coalesce(val_mon_gar,0)<>0", o);
        n.hook = accountRun;
        t << n;
        ListCode s = row({"CLGarNeincTermenSc"},
                         q("view_rest_gar_termen_scadent", "select * from view_rest_gar_termen_scadent",
                           W + "abs(cast(rest_inc_gar as numeric(18,2))) >0.5",
                           "order by conts_gar,conta_gar,an_sc_gar,luna_sc_gar,partener,data_doc,nr_doc",
                           "dsview_rest_gar_termen_scadent"),
                         "Rv_FNeincDestComD.rav", "GarNeincTermenSc");
        s.hook = accountRun;
        t << s;
        ListCode d = row({"CLFNeincGarDestComD"}, vr(kSelAll, "abs(cast(rest_mon_com_gar as numeric(18,2))) <>0",
                                                     "order by moneda,loc,com_int,data_doc,nr_doc"),
                         "Rv_FNeincGarDestComD.rav", "FNeincGarDestComD");
        // The workbook uses a higher threshold than the page: a guarantee remainder of 0.30 is
        // printed but not exported.
        d.excel = vr(kSelAll, "abs(cast(rest_mon_com_gar as numeric(18,2))) >0.5", "order by moneda,loc,com_int,data_doc,nr_doc");
        t << d;
    }
    // ---- commission agents
    for (const auto& [code, file, page, order, excelOrder] :
         {std::tuple{QString("CLFNeincCsDataFactD"), QString("Rv_FNeincCsDataFactD.rav"), QString("FNeincCsDataFactD"),
                     QString("order by moneda,comisionar,partener,data_doc,nr_doc"), QString()},
          std::tuple{QString("CLFNeincCsCliD"), QString("Rv_FNeincCsCliD.rav"), QString("FNeincCsCliD"),
                     QString("order by moneda,comisionar,partener,data_doc,nr_doc"), QString()},
          std::tuple{QString("CLFNeincCdCsCliD"), QString("Rv_FNeincCsCliD.rav"), QString("FNeincCdCsCliD"),
                     QString("order by moneda,comisionar_default,partener,data_doc,nr_doc"),
                     QString("order by moneda,comisionar,partener,data_doc,nr_doc")},
          std::tuple{QString("CLFNeincCsCliC"), QString("Rv_FNeincCsCliC.rav"), QString("FNeincCsCliC"),
                     QString("order by moneda,comisionar,partener,data_doc,nr_doc"), QString()},
          std::tuple{QString("CLFNeincCsGrFactCliC"), QString("Rv_FNeincCsGrFactCliC.rav"), QString("FNeincCsGrFactCliC"),
                     QString("order by moneda,comisionar,gr_doc,partener"), QString()}}) {
        ListCode r = row({code}, vr(kSelAll, T05, order), file, page);
        // Agent codes need both settings: the builder made for agents and the matching kind for
        // the selection list.
        r.builder = Builder::CreateSqlComisionar;
        r.partnerKind = "da_nu_comisionar";
        // Of the five codes just one passes an Excel order: its page sorts by comisionar_default,
        // its workbook by comisionar. The others pass an empty text and get no Excel query here.
        if (!excelOrder.isEmpty()) r.excel = vr(kSelAll, T05, excelOrder);
        t << r;
    }
    // ---- producers: the picker, then a fixed query at the dates of the edits
    for (const auto& [code, sql, ds, page] :
         {std::tuple{QString("CLFNeincCliDProd"), kProdD, QString("dsdoc_com_rest_prod"), QString("FNeincCliDProd")},
          std::tuple{QString("CLFNeincCliCProd"), kProdC, QString("dsdoc_com_rest_prod_sum"), QString("FNeincCliCProd")}}) {
        // The select argument already holds the complete statement, so the view, condition and
        // order stay empty and no builder runs.
        ListCode r = row({code}, q(QString(), sql, QString(), QString(), ds), "Rv_FNeincCliD.rav", page);
        r.builder = Builder::None;
        r.rptFiltrat = false;
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
            QString producer;
            // Without a registered picker there is no producer to ask for, and the run ends
            // without a message.
            if (!kvo::screens::isRegistered(QStringLiteral("frmSelect_Producator"))) return;
            auto* picker = kvo::screens::instance<QDialog>(QStringLiteral("frmSelect_Producator"));
            if (!picker || picker->exec() != QDialog::Accepted) return;  // cancelled: the run ends silently
            // the picker's current row (its list dsproducator_select), or what it hands back as "producator"
            if (auto* list = picker->findChild<kvo::db::Query*>(QStringLiteral("dsproducator_select"));
                list && list->isActive() && !list->isEmpty())
                producer = list->field(QStringLiteral("producator")).asString();
            // Reached when the picker has no such list, when the list is closed or has no rows, or
            // when its current row has no producer.
            if (producer.isEmpty()) producer = picker->property("producator").toString();
            kvo::db::Query& d = s.dataset(r.report.dataset);
            d.close();
            d.setSql(r.report.select);
            // One value goes into two parameters: the first names the producer on the invoice
            // rows, the second selects the article rows. They must be equal, or the summary would
            // put an invoice and its articles into different groups.
            d.setParam(QStringLiteral("pproducator"), producer);
            d.setParam(QStringLiteral("pproducator1"), producer);
            kvo::PeriodRow period;
            period.data_sf = s.cxDateEdit1->date();
            period.data_sf_f = s.cxDateEdit2->date();
            const QDate today = QDate::currentDate();
            // The four remaining dates are written as today, so this run does not depend on what
            // an earlier report left in them.
            period.data_incep = period.data_incep_f = period.data_incep_bal = period.data_sf_bal = today;
            if (s.chbxls->isChecked()) {
                s.exportExcel(d, [&] {
                    // Opened inside the callback, so that the rows belong to the period filled in
                    // above. Returning true reports the dataset as ready for the export.
                    s.writePeriodAndRead(period, [&] { d.open(); });
                    return true;
                });
                return;
            }
            // Closes the dataset and brings back the three options hidden for producer codes by
            // the opening rule. As a destructor it also does so when the open or the print throws,
            // which is why it is declared before both.
            struct Close {
                ListReportScreen& s;
                kvo::db::Query& d;
                ~Close() {
                    d.close();
                    s.ChCont->show();
                    s.chgrp->show();
                    s.chp->show();
                }
            } close{s, d};
            s.writePeriodAndRead(period, [&] { d.open(); });
            kvo::report::ReportProject& rv = s.project(r.project);
            // The project gets the producer as a parameter of its own, set before the page is
            // printed.
            rv.setParam(QStringLiteral("producator"), producer);
            s.printPage(r.project, r.page, false, r);
        };
        t << r;
    }
    // ---- letters
    {
        const QString v = "view_doc_com_rest_cu_avans";
        // The sort uses intirz, which is not in the group list but is derived from
        // nr_zile_scadenta_intirz, which is. Every other plain column of the select has to appear
        // in this group text, so a column added in notificareSelect() must be added here too.
        ListCode n = row({"CLNotificareSold"},
                         q(v, TfrmListClienti_FNeinc::notificareSelect(false),
                           "where case when view_doc_com_rest_cu_avans.urm_incasare then true end and rest_mon_com <> 0",
                           "group by partener,moneda,nr_doc,view_doc_com_rest_cu_avans.tip_doc,data_doc,val_mon,rest_mon_com,"
                           "rest_mon_com_fara_previz,rest_mon_com_gar,nr_zile_scadenta_intirz,data_sf,data_sf_f,data_scadenta "
                           "order by partener,moneda,intirz,data_doc,nr_doc",
                           "ViewDocComRest"),
                         "Rv_FNeincCliD.rav", "CLNotificareSold");
        n.balFromEdit2 = true;
        n.rptFiltrat = false;
        n.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
            ReportQuery excel = r.report;
            // The workbook's select has no intirz column, so the sort may not name it either.
            excel.select = TfrmListClienti_FNeinc::notificareSelect(true);
            // The replacement looks for the exact order text of the row above. If that text
            // changes and this one does not, nothing is replaced and the workbook query still asks
            // for intirz.
            excel.order.replace(QStringLiteral("order by partener,moneda,intirz,data_doc,nr_doc"),
                                QStringLiteral("order by partener,moneda,data_doc,nr_doc"));
            letterRun(s, r, QStringLiteral("ExtrasCLD"), QStringLiteral("CLNotificareSold"), excel);
        };
        t << n;
        // Two codes share this row. letterRun() looks at the row's list of codes, not at the code
        // that was run, so both get the customer partner kind for the workbook.
        ListCode e = row({"CLExtrConfirmSold", "ExtrConfirmSold"},
                         q(v, kSelExtr, kWhExtr, "order by partener,moneda,data_doc,nr_doc", DS_VR), "Rv_FNeincCliD.rav",
                         "ExtrConfirmSold");
        e.balFromEdit2 = true;
        e.rptFiltrat = false;
        e.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
            // The workbook is given the letter's own query, as both show single documents.
            letterRun(s, r, QStringLiteral("ExtrasCLD"), QStringLiteral("ExtrConfirmSold"), r.report);
        };
        t << e;
        ListCode c = row({"CLExtrConfirmSoldC"},
                         q(v, kSelExtrC, "where case when urm_incasare then true end and partener.da_nu_persoana_juridica",
                           "group by view_doc_com_rest_cu_avans.partener,view_doc_com_rest_cu_avans.moneda,data_sf order by "
                           "view_doc_com_rest_cu_avans.partener,view_doc_com_rest_cu_avans.moneda,data_sf",
                           DS_VR),
                         "Rv_FNeincCliD.rav", "ExtrConfirmSoldC");
        c.balFromEdit2 = true;
        c.rptFiltrat = false;
        c.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
            // The letter prints one total per partner and currency, while the workbook gets the
            // documents one by one, hence a separate select and condition.
            letterRun(s, r, QStringLiteral("ExtrasCLC"), QStringLiteral("ExtrConfirmSoldC"),
                      q("view_doc_com_rest_cu_avans", kSelExtrCExcel, kWhExtr, "order by partener,moneda,data_doc,nr_doc",
                        DS_VR));
        };
        t << c;
        // the year's movements: one letter per customer, in lei on "Conversie Lei"
        static const YearLetter year{QStringLiteral("urm_incasare"), QStringLiteral("Rv_FNeincCliD.rav"),
                                     QStringLiteral("ExtrasCLC_R"), QStringLiteral("ExtrConfSoldC_Rulaje"),
                                     QStringLiteral("ExtrConfSoldC_Rulaje")};
        ListCode b = row({"CLExtrConfirmSoldC_R"}, yearLetterQuery(year, false), year.project, year.page);
        b.reportLei = yearLetterQuery(year, true);
        // The lambda uses year without capturing it, which works because year is static. It must
        // stay static, since the hook runs long after this function has returned.
        b.hook = [](ListReportScreen& s, const ListCode& r, const QString&) { yearLetterRun(s, r, year); };
        t << b;
    }
    // ---- receivables for banks
    {
        ListCode r = row({"CLCreanteBanci"}, q({}, kSqlCreanteBanci, {}, {}, "dscreante_banci"), "Rv_CreanteBanci.rav",
                         "CLCreanteBanci");
        // The SQL is complete, including its own where and order, so the builder and its partner
        // restriction are not used.
        r.builder = Builder::None;
        r.rptFiltrat = false;
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
            kvo::PeriodRow period;  // only the two dates; the others stay
            period.data_sf = s.cxDateEdit1->date();
            period.data_sf_f = s.cxDateEdit1->date();
            kvo::db::Query& ds = s.dataset(r.report.dataset);
            ds.close();
            ds.setSql(r.report.select);
            // The SQL is already set at this point, so both branches differ only in what happens
            // to the rows once they are read.
            if (s.chbxls->isChecked()) {
                s.exportExcel(ds, [&] {
                    s.writePeriodAndRead(period, [&] { ds.open(); });
                    return true;
                });
                return;
            }
            // Created after the export branch has returned, so it covers the printed page.
            CloseOnExit close{ds};
            s.writePeriodAndRead(period, [&] { ds.open(); });
            s.printPage(r.project, r.page, false, r);
        };
        t << r;
    }
    return t;
}

// The codes that offer "Conversie Lei" (CLFNeinc30Orizontal offers it and has no lei variant).
const QStringList kLeiCodes{"CLFNeincGrCliCliD", "CLFNeincGrCliCliC", "CLFNeincGrFactCliD", "CLFNeincNrZileScD",
                            "CLFNeinc30CliD",    "CLFNeinc30CliC",    "CLFNeinc30Orizontal", "CLFNeinc30DataEmD",
                            "CLFNeinc30CliCS"};
// These codes offer ChCont. accountRun() is what reads the tick here, so a code added to this list
// also needs that hook in its row.
const QStringList kContCodes{"CLFNeincGar", "CLGarNeinc", "CLFNeincFaraGar", "CLFNeincCliDCont", "CLFNeincCliCCont"};
// Must name the same codes as the producer rows, whose hook shows the hidden options again when it
// ends.
const QStringList kProdCodes{"CLFNeincCliDProd", "CLFNeincCliCProd"};
// Has to match the five rows built with the commission agent builder: the rule for this list shows
// chc, which the first rule hides.
const QStringList kCsCodes{"CLFNeincCsCliD", "CLFNeincCsCliC", "CLFNeincCsGrFactCliC", "CLFNeincCsDataFactD",
                           "CLFNeincCdCsCliD"};

}  // namespace

// Builds the select of the balance notice in pieces, with or without the intirz text. Amounts are
// cast to numeric(10,2), which holds up to 99999999.99; a larger value makes the query fail
// instead of being cut.
QString TfrmListClienti_FNeinc::notificareSelect(bool excel) {
    QString s = QStringLiteral(
        "select partener,moneda,view_doc_com_rest_cu_avans.tip_doc,nr_doc,data_doc,cast(val_mon as numeric(10,2)) as "
        "val_mon,cast(rest_mon_com as numeric(10,2)) as rest_mon_com,cast(rest_mon_com_fara_previz as numeric(10,2)) as "
        "rest_mon_com_fara_previz,cast(coalesce(rest_mon_com_gar,0) as numeric(10,2)) as rest_mon_com_gar,"
        "cast(coalesce(rest_mon_com,0)-coalesce(rest_mon_com_gar,0) as numeric(10,2)) as rest_mon_com_fara_gar,"
        "nr_zile_scadenta_intirz,");
    // The piece before this one ends with a comma and so does this one, so leaving it out still
    // gives a valid column list. At 12 days the text is "scadenta depasita", at 0 "scadenta
    // nedepasita"; the longer has 19 characters and fits varchar(20).
    if (!excel)
        s += QStringLiteral(
            "cast(case when nr_zile_scadenta_intirz>0 then 'scadenta depasita' else 'scadenta nedepasita' end as "
            "varchar(20)) as intirz,");
    // The two _restant columns take the remainder when the document is past due or its type is a
    // collection or payment, and 0 otherwise. 100 at 12 days counts as 100; an invoice of 100 at 0
    // days counts as 0. The flags come from tip_doc, so an inner join drops documents whose type
    // is not in that table.
    s += QStringLiteral(
        "data_sf,data_sf_f,data_scadenta,"
        "cast(sum(case when nr_zile_scadenta_intirz > 0 or tip_doc.incasare_b or tip_doc.incasare_c or tip_doc.plata_b "
        "or tip_doc.plata_c then rest_mon_com else 0 end) as numeric(10,2)) as rest_mon_com_restant,"
        "cast(sum(case when nr_zile_scadenta_intirz > 0 or tip_doc.incasare_b or tip_doc.incasare_c or tip_doc.plata_b "
        "or tip_doc.plata_c then rest_mon_com_fara_previz else 0 end) as numeric(10,2)) as "
        "rest_mon_com_fara_previz_restant "
        "from view_doc_com_rest_cu_avans inner join tip_doc on view_doc_com_rest_cu_avans.tip_doc = tip_doc.tip_doc");
    return s;
}

// Either text expects both pproducator and pproducator1 to be set to the same producer before it
// is opened.
QString TfrmListClienti_FNeinc::producerSelect(bool detailed) { return detailed ? kProdD : kProdC; }

kvo::PeriodDates TfrmListClienti_FNeinc::rulajeDates(const QDate& chosen, const QDate& today) {
    return yearLetterDates(chosen, today);
}

TfrmListClienti_FNeinc::TfrmListClienti_FNeinc(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Facturi neincasate"));
    // The rules below go from general to specific and count on running in this order: the first
    // resets the options, the later ones take back what a code does not offer.
    setCodes(receivableCodes());
    setShowRules({
        {{}, [](ListReportScreen& s, const QString&) {
             // Brings the options back to a common start, so that what was hidden for one code
             // does not stay hidden for the next.
             s.chc->hide();
             s.ChCont->show();
             s.chgrp->show();
             s.chp->show();
             s.chbLei->show();
         }},
        // an empty edit takes the last day of the accounting month
        {{}, [](ListReportScreen& s, const QString&) {
             // Both empty edits get the same day, which is also what the letters require before
             // they run.
             if (!s.cxDateEdit1->isEmpty() && !s.cxDateEdit2->isEmpty()) return;
             kvo::IReportContext* ctx = kvo::reportContext();
             const QDate end = ctx ? ctx->period().dataEnd : QDate();
             if (!end.isValid()) return;
             if (s.cxDateEdit1->isEmpty()) s.cxDateEdit1->setDate(end);
             if (s.cxDateEdit2->isEmpty()) s.cxDateEdit2->setDate(end);
         }},
        {{"CLCreanteBanci"}, [](ListReportScreen& s, const QString&) {
             const QDate today = QDate::currentDate();
             // The last day of the previous month: on 15 March 2024 it goes to 1 March and one day
             // back, to 29 February; in January it gives 31 December of the year before. Unlike
             // the rule above, it replaces dates already entered.
             const QDate last = QDate(today.year(), today.month(), 1).addDays(-1);
             s.cxDateEdit1->setDate(last);
             s.cxDateEdit2->setDate(last);
         }},
        {{}, [](ListReportScreen& s, const QString& code) { s.chbLei->setVisible(kLeiCodes.contains(code)); }},
        {{}, [](ListReportScreen& s, const QString& code) { s.ChCont->setVisible(kContCodes.contains(code)); }},
        {{}, [](ListReportScreen& s, const QString& code) {
             // Runs for every code, not just this one, so the edits and labels become visible
             // again when another code is opened.
             const bool hide = code == QLatin1String("CLFNeincValCliC");
             // The casts give the list a single element type, as edits and labels are different
             // classes.
             for (QWidget* w : {static_cast<QWidget*>(s.cxDateEdit1), static_cast<QWidget*>(s.cxDateEdit2),
                                static_cast<QWidget*>(s.Label2), static_cast<QWidget*>(s.Label3)})
                 w->setVisible(!hide);
             if (hide) {
                 // The hidden edits still feed the run, so they are set to today and do not keep
                 // the month end from the rule above.
                 s.cxDateEdit1->setDate(QDate::currentDate());
                 s.cxDateEdit2->setDate(QDate::currentDate());
             }
         }},
        {kProdCodes, [](ListReportScreen& s, const QString&) {
             // A fixed query takes no partner list, grouping, account choice or lei variant, so
             // none of these is offered.
             s.ChCont->hide();
             s.chgrp->hide();
             s.chp->hide();
             s.chbLei->hide();
         }},
        {kCsCodes, [](ListReportScreen& s, const QString&) {
             s.ChCont->hide();
             s.chgrp->hide();
             s.chp->hide();
             s.chbLei->hide();
             // The agent option takes the place of the partner options hidden above.
             s.chc->show();
         }},
    });
}

KVO_REGISTER_SCREEN(TfrmListClienti_FNeinc, frmListClienti_FNeinc, kvo::screens::Mode::Modal);
