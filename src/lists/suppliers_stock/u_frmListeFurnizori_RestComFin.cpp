/*
 * Builds the table of payables reports and the screen that runs them. payableCodes() gives each
 * report code a ListCode row with the SQL texts for print, lei conversion and workbook, and the
 * constructor hands these rows to the ListReportScreen base together with the rules that show or
 * hide controls per code. At a run, beforeRun() reloads the signature rows and runWhere() adds the
 * chosen accounts to the WHERE of three codes. The letters, the supplier list and the contact list
 * carry a hook with their own run path. Queries write into named datasets shared through the
 * screen, so the run paths close or refill a dataset before its next use.
 */
#include "lists/suppliers_stock/u_frmListeFurnizori_RestComFin.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmAlegeTipizat.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_yearLetter.h"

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
const QString kProject = QStringLiteral("ListeFurnizori_RestComFin.rav");
const QString VR = QStringLiteral("view_doc_com_rest");
const QString DS_VR = QStringLiteral("dsview_doc_com_rest");
const QString DS_PS = QStringLiteral("dsview_doc_com_rest_ps");

// coalesce makes a missing guarantee count as zero: a remainder of 100 with val_mon_gar 10 gives
// rest_mon_com_fara_gar 90, and with a null val_mon_gar it gives 100 instead of null.
const QString kBaseSel = QStringLiteral(
    "select view_doc_com_rest.*,coalesce(rest_mon_com,0)-coalesce(val_mon_gar,0) as rest_mon_com_fara_gar from "
    "view_doc_com_rest ");
const QString kAvansSel = QStringLiteral(
    "select view_doc_com_rest_cu_avans.*,coalesce(rest_mon_com,0)-coalesce(val_mon_gar,0) as rest_mon_com_fara_gar "
    "from view_doc_com_rest_cu_avans ");
// The case expression yields true or null, never false, so a row whose urm_plata is false or null
// fails the WHERE. A remainder of either sign passes, so overpaid documents stay in the list. The
// text has no trailing space, so what follows it must begin with one, as kPartnerOrder does.
const QString kOpen1 = QStringLiteral("where case when urm_plata then true end and rest_mon_com <> 0");
const QString kOpen2 = QStringLiteral("where case when urm_plata then true end  and rest_mon_com <> 0");
const QString kPartnerOrder = QStringLiteral(" order by moneda, partener, data_doc, tip_doc, nr_doc");
const QString kWhFaraGar = QStringLiteral(
    "where case when urm_plata then true end and abs(coalesce(rest_mon_com,0)-coalesce(rest_mon_com_gar,0)) >0.1");

// The lei variants of the guarantee split: the amounts at the document's rate
// before the view's own columns of the same names.
QString leiSelect(const QString& faraGar) {
    // The star at the end brings the view's unconverted amounts in again, so names such as val_mon
    // occur twice in the result. Keep the converted columns ahead of the star, and don't refer to
    // these names from an enclosing select, where they would be ambiguous.
    return QStringLiteral(
               "select (val_mon*curs) as val_mon,(val_mon_gar*curs) as val_mon_gar,(val_mon_fara_gar*curs) as "
               "val_mon_fara_gar,(rest_mon_com*curs) as rest_mon_com,(rest_mon_com_gar*curs) as rest_mon_com_gar,") +
           faraGar + QStringLiteral(" as rest_mon_com_fara_gar,view_doc_com_rest.* from view_doc_com_rest ");
}
const QString kLei1 = leiSelect(QStringLiteral("coalesce(rest_mon_com,0)-coalesce(val_mon_gar,0)"));
const QString kLei2 = leiSelect(QStringLiteral("(coalesce(rest_mon_com,0)-coalesce(val_mon_gar,0))*curs"));
// Takes off the guarantee still open, where kLei2 takes off the whole guarantee. With remainder
// 1000, val_mon_gar 100, rest_mon_com_gar 40 and curs 5, kLei2 gives (1000-100)*5 = 4500 and this
// one (1000-40)*5 = 4800.
const QString kLei3 = leiSelect(QStringLiteral("(coalesce(rest_mon_com,0)-coalesce(rest_mon_com_gar,0))*curs"));

// The account codes: the remainder without the guarantee on the document's
// accounts, the guarantee on the guarantee's accounts (its own due date in
// the guarantee form, the document's in the document form).
QString accountUnion(bool guaranteeForm) {
    // The tail of the guarantee half. UNION ALL matches columns by position, so a column added,
    // removed or moved here needs the same change in the document half below. rest_reevaluat is
    // null for rows in 'Lei' and is otherwise rounded to two decimals.
    const QString common2 = QStringLiteral(
        "cast(case when moneda<>'Lei' then coalesce(rest_mon_com_gar,0)*curs_sf_luna else null end as numeric(18,2)) "
        "as rest_reevaluat,coalesce(rest_mon_com - coalesce(rest_mon_com_gar,0),0) as rest_mon_com_fara_gar,data_sf_f,"
        "data_sf,urm_incasare,urm_plata from view_doc_com_rest where case when urm_plata then true end  and "
        "coalesce(rest_mon_com_gar,0) <> 0");
    // A document with remainder 1000 and open guarantee 100 gives two rows: 900 on conts_doc and
    // 100 on conts_gar. The guarantee's accounts are renamed to conts_doc and conta_doc, so an
    // outer condition or sort on those names covers both kinds of row. The derived table must keep
    // its alias and its closing space, because the WHERE is added after it.
    return QStringLiteral(
               "select * from (select conts_doc,conta_doc,moneda,curs_reevaluare,curs_sf_luna,partener,nr_doc,tip_doc,"
               "data_doc,(val_mon - coalesce(val_mon_gar,0)) as val_mon,rest_mon_com - coalesce(rest_mon_com_gar,0) as "
               "rest_mon_com,nr_zile_scadenta_intirz,data_scadenta,cast(case when moneda<>'Lei' then (rest_mon_com - "
               "coalesce(rest_mon_com_gar,0))*curs_sf_luna else null end as numeric(18,2)) as rest_reevaluat,"
               "coalesce(rest_mon_com - coalesce(rest_mon_com_gar,0),0) as rest_mon_com_fara_gar,data_sf_f,data_sf,"
               "urm_incasare,urm_plata from view_doc_com_rest where case when urm_plata then true end  and rest_mon_com "
               "<> 0 UNION ALL select conts_gar as conts_doc,conta_gar as conta_doc,moneda,curs_reevaluare,curs_sf_luna,"
               "partener,nr_doc,tip_doc,data_doc,coalesce(val_mon_gar,0) as val_mon,coalesce(rest_mon_com_gar,0) as "
               "rest_mon_com,") +
           (guaranteeForm ? QStringLiteral("nr_zile_scadenta_gar_intirz as nr_zile_scadenta_intirz,data_scadenta_gar as "
                                           "data_scadenta,")
                          : QStringLiteral("nr_zile_scadenta_intirz,data_scadenta,")) +
           common2 + QStringLiteral(") as a ");
}
// Over accountUnion() this tests the split amount and not the document's: if the whole remainder
// of 100 is guarantee, the document half yields 0 and is dropped here, and just the guarantee row
// of 100 stays. Workbook queries that read a view directly use the same text, where it tests the
// full remainder.
const QString kUnionWhere = QStringLiteral("where (case when urm_plata then true end  and rest_mon_com <> 0) ");
const QString kUnionOrder =
    QStringLiteral("  order by moneda,  conts_doc, conta_doc,partener, data_doc, tip_doc, nr_doc");
const QString kContCWhere = QStringLiteral("where case when urm_plata then true end  and rest_mon_com <> 0 ");
const QString kContCOrder = QStringLiteral(" order by moneda, conts_doc, conta_doc, partener, data_doc, tip_doc, nr_doc");

// The account lists: the accounts of the supplier invoices (and of their
// guarantees).
const QString kSqlConts = QStringLiteral(
    "select conts from (select distinct conts_doc as conts from doc where tip_doc='FactFI' or tip_doc='FactFE') a "
    "union all select conts from (select distinct conts_gar as conts from doc where (tip_doc='FactFI' or "
    "tip_doc='FactFE') and conts_gar is not null) b");
// Fills the second account list. refillAccountLists() reads column 0 alone, so the account must
// stay the first column, here and in kSqlConts.
const QString kSqlConta = QStringLiteral(
    "select distinct conta_doc as conta from doc where tip_doc='FactFI' or tip_doc='FactFE' order by conta_doc");

// The supplier lists.
const QString kSqlPartener = QStringLiteral(
    "select * from partener where partener in (select distinct partener from doc where tip_doc in ('AVZ_F', 'FactFI', "
    "'FactFE')) order by partener ;");
// The left join keeps a supplier that has no contact, with null contact columns; a supplier with
// three contacts takes three rows. The order by is part of this text because contactsRun() runs it
// as it stands.
const QString kSqlPartenerContact = QStringLiteral(
    "select partener.partener, partener.telefon, partener.adresa, partener.email_adr, "
    "partener_contact.persoana_contact, partener_contact.telefon as telefon_contact, partener_contact.functie, "
    "partener_contact.email_adr as email_adr_contact from partener left join partener_contact on "
    "partener.partener=partener_contact.partener where partener.da_nu_furnizor and (not partener.discontinued) "
    "order by partener.partener, partener_contact.persoana_contact");
// The parameter denumire_raport is bound in beforeRun() at each run; the text itself is set once,
// in the constructor.
const QString kSqlSemnaturi = QStringLiteral("select * from raport_semnatura where den_raport = :denumire_raport");

// The letters print one letter per supplier: their rows come by supplier
// first (by currency first, a supplier with two currencies would get two
// letters, each with part of its balance).
const QString kOrdLetters = QStringLiteral(" order by partener, moneda, data_doc, tip_doc, nr_doc");

// Decides only whether the lei box is visible. Each code listed here also has reportLei and
// leiParam set in payableCodes(), so keep the two places in step when adding a code.
const QStringList kLeiCodes{"FZFNeplFurnGarD", "FZFNeplContFurnC", "FZFNepl30FurnC",
                            "FZFNepl30FurnCS", "FZFNepl30FurnD",   "FZFNepl30DataEmD"};
// Used twice: to show the account lists and to let runWhere() add the filter. A code listed here
// needs queries that expose conts_doc and conta_doc and a WHERE that can be continued with " and
// (".
const QStringList kAccountCodes{"FZFNeplContFurnD", "FZFNeplContFurnC", "FZFNepl30Orizontal"};

// The parameters stand in the order the table is written in, with the dataset and view last
// because most rows can leave them at their defaults.
ReportQuery q(const QString& select, const QString& where, const QString& order, const QString& ds = DS_VR,
              const QString& view = QString()) {
    // ReportQuery is filled by position and takes the view first, so this order differs from the
    // parameters. All five members in play are strings or built from strings, so a swap would
    // compile without complaint.
    return ReportQuery{view, select, where, order, ds};
}

// The page name defaults to the code. It is passed only where the two differ, as for
// FZFNepl30Orizontal, which prints the page FZNepl30Orizontal.
ListCode row(const QString& code, ReportQuery report, const QString& page = QString()) {
    ListCode r;
    r.codes = {code};
    r.partnerKind = QStringLiteral("da_nu_furnizor");
    r.report = std::move(report);
    r.project = kProject;
    r.page = page.isEmpty() ? code : page;
    return r;
}

// ---------------------------------------------------------------- special paths

// The letters print the page of the printed-form variant that the operator
// chooses; their pages read the letter's dataset as "RvCon_scrisoare".
void printVariant(ListReportScreen& s, const ListCode& r, const QString& tipizat, const QString& defaultPage,
                  kvo::db::Query& ds, bool lei = false) {
    const std::optional<QString> page = alegeTipizat(tipizat, false, defaultPage);
    if (!page) return;  // the chooser closed without OK: nothing printed
    // The data connection is set before the print, since the letter pages read their rows through
    // that name; the dataset must still be open at this point, which letterRun() ensures.
    s.project(kProject).setDataConnection(QStringLiteral("RvCon_scrisoare"), &ds);
    s.printPage(kProject, *page, lei, r);  // a run converted to lei says so ("-Conversie Lei-")
}

// "FZExtrConfirmSold", "FZExtrConfirmSoldC": the report through the variant
// choice; the workbook of the same query.
void letterRun(ListReportScreen& s, const ListCode& r, const QString& tipizat) {
    const kvo::PeriodDates dates = s.datesFor(r);
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    // The workbook path skips the variant choice, because a workbook has no page. The query runs
    // inside the callback, whose result tells exportExcel whether the builder succeeded.
    if (s.chbxls->isChecked()) {
        s.exportExcel(ds, [&] { return s.callBuilder(r, r.report, dates); });
        return;
    }
    // Closes the dataset on every way out of the print path: builder failure, chooser closed
    // without a choice, or letter printed. It is declared before the builder call so that a failed
    // build is covered as well.
    struct Close {
        kvo::db::Query& ds;
        ~Close() { ds.close(); }
    } close{ds};
    if (!s.callBuilder(r, r.report, dates)) return;
    printVariant(s, r, tipizat, r.page, ds);
}

// "FZExtrConfirmSoldC_R": the letter with the year's movements, shared with
// the customers' (core/screens/u_yearLetter.h).
const kvo::lists::YearLetter kYearLetter{QStringLiteral("urm_plata"), kProject, QStringLiteral("Extr_CSC_F_R"),
                                         QStringLiteral("FZExtrConfSoldC_Rulaje"), QStringLiteral("ExtrConfSoldC_Rulaje")};

// "FurnKvo": the supplier contacts, no builder and no period.
void contactsRun(ListReportScreen& s, const ListCode& r) {
    // The SQL is replaced on a closed dataset and opened later by the callback, for print and
    // workbook alike. Only the select text is used, so a where or order put in this code's row
    // would have no effect.
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    ds.close();
    ds.setSql(r.report.select);
    s.printOrExport(ds, [&] { ds.open(); }, [&] { s.printPage(kProject, r.page, false, r); });
}

// "FurnF": the report through the builder; the workbook of the suppliers
// that have documents, whatever an earlier run left in the dataset.
void suppliersRun(ListReportScreen& s, const ListCode& r, const QString& code) {
    // Print and workbook can list different partners. The print takes those flagged
    // da_nu_furnizor; the workbook takes those with a document of type AVZ_F, FactFI or FactFE. A
    // flagged supplier without such a document is therefore printed but not exported.
    if (!s.chbxls->isChecked()) {
        s.commonRun(r, code);
        return;
    }
    // The constructor gives dsPartener this same SQL, but a printed run uses that dataset with the
    // row's own query, so the text is set again before each export.
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    s.exportExcel(ds, [&] {
        ds.close();
        ds.setSql(kSqlPartener);
        ds.open();
        return true;
    });
}

// Builds the rows by value, one block per code. A block sets only what differs from the defaults
// given by row(), and the texts shared by several codes are the constants above, so a change to
// one of those reaches every code that names it.
QList<ListCode> payableCodes() {
    QList<ListCode> t;
    // ---- guarantee split
    {
        ListCode r = row("FZFNeplFurnGarD", q(kBaseSel, kOpen1, kPartnerOrder));
        r.reportLei = q(kLei1, kOpen1, kPartnerOrder);
        r.excel = q(kBaseSel, kOpen1, kPartnerOrder);
        r.leiParam = true;
        t << r;
    }
    {
        // A null rest_mon_com_gar fails the comparison, so documents without a guarantee drop out
        // without a separate null test.
        ListCode r = row("FZFNeplGarD", q(kBaseSel, "where case when urm_plata then true end and abs(rest_mon_com_gar)> 0.1",
                                          kPartnerOrder));
        r.reportLei = q(kLei2, "where case when urm_plata then true end and rest_mon_com_gar <> 0", kPartnerOrder);
        r.leiParam = true;
        r.excelVariant = false;
        t << r;
    }
    // The three codes share their queries and differ in sort order; the two GrFact codes put
    // gr_doc ahead of the partner. The strings are wrapped in QString so that the pairs have one
    // type, which the braced list in a range-for requires.
    for (const auto& [code, order] :
         {std::pair{QString("FZFNeplFurnFaraGarD"), kPartnerOrder},
          std::pair{QString("FZFNeplGrFactD"), QString(" order by moneda,gr_doc, partener, data_doc, tip_doc, nr_doc")},
          std::pair{QString("FZFNeplGrFactC"), QString(" order by moneda,gr_doc, partener, data_doc, tip_doc, nr_doc")}}) {
        ListCode r = row(code, q(kBaseSel, kWhFaraGar, order));
        r.reportLei = q(kLei3, kOpen1, order);
        r.leiParam = true;
        r.excelVariant = false;
        t << r;
    }
    // ---- posting accounts (the account filter is added at the run)
    {
        ListCode r = row("FZFNeplContFurnD", q(accountUnion(true), kUnionWhere, kUnionOrder));
        t << r;
    }
    {
        ListCode r = row("FZFNeplContFurnC", q(accountUnion(false), kUnionWhere, kUnionOrder));
        // The lei variant and both workbook queries read the view and not the union, so the
        // guarantee stays inside its document's row. The account filter then compares with the
        // document's accounts alone, while in the report it can also match a guarantee's account.
        r.reportLei = q("select (val_mon*curs_reevaluare) as val_mon,(rest_mon_com*curs_reevaluare) as rest_mon_com,"
                        "coalesce(rest_mon_com,0)-coalesce(val_mon_gar,0) as rest_mon_com_fara_gar, view_doc_com_rest.* "
                        "from view_doc_com_rest ",
                        kContCWhere, kContCOrder);
        r.excel = q("select conts_doc,conta_doc,moneda,curs,partener,nr_doc,data_doc,val_mon,rest_mon_com,curs_reevaluare,"
                    "data_sf,data_sf_f  from view_doc_com_rest ",
                    kContCWhere, kContCOrder);
        r.excelLei = q("select conts_doc,conta_doc,moneda,curs,partener,nr_doc,data_doc,(val_mon*curs_reevaluare) as "
                       "val_mon,(rest_mon_com*curs_reevaluare) as rest_mon_com,curs_reevaluare,data_scadenta,data_sf,"
                       "data_sf_f from view_doc_com_rest ",
                       kContCWhere, kContCOrder);
        r.leiParam = true;
        t << r;
    }
    t << row("FZFNepl30Orizontal",
             q("select * from view_doc_com_rest_ps_orizontal ", "where case when urm_plata then true end  ",
               " order by conts_doc,conta_doc,partener", "dsview_doc_com_rest_ps_oriz"),
             "FZNepl30Orizontal");
    // ---- one row per open document
    {
        ListCode r = row("FZFNeplFurnD", q(kBaseSel, kOpen2, kPartnerOrder));
        // The workbook sorts by currency and accounts before the partner, whereas the report sorts
        // by currency and partner, so the same documents come in a different sequence.
        r.excel = q("select conts_doc,conta_doc,moneda,curs,partener,nr_doc,tip_doc,data_doc,val_mon,rest_mon_com  ,"
                    "coalesce(rest_mon_com,0)-coalesce(val_mon_gar,0) as rest_mon_com_fara_gar,data_sf_f,data_sf from "
                    "view_doc_com_rest ",
                    kUnionWhere, kUnionOrder);
        t << r;
    }
    {
        ListCode r = row("FZFNeplFurnDAvans", q(kAvansSel, kOpen2, kPartnerOrder));
        r.excel = q("select conts_doc,conta_doc,moneda,curs,partener,nr_doc,tip_doc,data_doc,val_mon,rest_mon_com  ,"
                    "coalesce(rest_mon_com,0)-coalesce(val_mon_gar,0) as rest_mon_com_fara_gar,com_int,data_sf_f,data_sf "
                    "from view_doc_com_rest_cu_avans ",
                    kUnionWhere, " order by moneda,  partener, data_doc, tip_doc, nr_doc");
        // Set on the rows whose own SQL reads view_doc_com_rest_cu_avans, and on no other row
        // here.
        r.balFromEdit2 = true;
        t << r;
    }
    {
        ListCode r = row("FZFNeplFurnCAvans", q(kAvansSel, kOpen2, kPartnerOrder));
        // The workbook adds up documents: two of 100 and 50 with the same currency, accounts and
        // supplier become one row of 150. data_sf and data_sf_f are in the group by because they
        // are selected without an aggregate.
        r.excel = q("select conts_doc,conta_doc,moneda,partener,sum(val_mon) as val_mon,sum(rest_mon_com) as rest_mon_com"
                    "  ,data_sf_f,data_sf from view_doc_com_rest_cu_avans ",
                    kUnionWhere,
                    " group by moneda,conts_doc,conta_doc, partener, data_sf, data_sf_f order by moneda,  partener");
        r.balFromEdit2 = true;
        t << r;
    }
    {
        ListCode r = row("FZFNeplFurnComD",
                         q(kBaseSel, kOpen2, " order by moneda, partener, com_int, data_doc, tip_doc, nr_doc"));
        r.excelVariant = false;
        t << r;
    }
    {
        // The remainder is rounded to two decimals before the test, and the limit itself is
        // excluded: 0.504 becomes 0.50 and is left out, 0.506 becomes 0.51 and is listed, and so
        // is -0.51.
        ListCode r = row("FZFNeplNrZileScD",
                         q("select view_doc_com_rest.* from view_doc_com_rest ",
                           " where (case when urm_plata then true end)  and (abs(cast(rest_mon_com as numeric(18,2))) > "
                           "0.5) ",
                           " order by moneda,nr_zile_scadenta_intirz desc, partener, data_doc, tip_doc, nr_doc"),
                         "FZNeplNrZileScD");
        // the workbook leaves out the settled documents as the report does
        r.excel = q("select * from view_doc_com_rest ",
                    "where (case when urm_plata then true end  and abs(cast(rest_mon_com as numeric(18,2))) > 0.5) ",
                    " order by moneda,nr_zile_scadenta_intirz desc,partener, data_doc, tip_doc, nr_doc");
        t << r;
    }
    {
        ListCode r = row("FZFNeplValFurnC", q("select * from view_doc_com_rest ", kOpen2, kPartnerOrder));
        // The workbook has one sum per currency and supplier and fills another dataset, DS_PS,
        // than the report, which reads single documents through DS_VR.
        r.excel = q("select moneda,partener,sum(rest_mon_com) as rest_mon_com from view_doc_com_rest_ps ", kOpen2,
                    " group by moneda,partener order by moneda, partener", DS_PS);
        t << r;
    }
    {
        // The year is sorted ahead of the month, so December of one year comes before January of
        // the next; sorting by luna alone would mix the same month of different years.
        const QString sel = QStringLiteral(
            "select view_doc_com_rest.*,extract(YEAR from view_doc_com_rest.data_doc)as an, extract(MONTH from "
            "view_doc_com_rest.data_doc) as luna,coalesce(rest_mon_com,0)-coalesce(val_mon_gar,0) as "
            "rest_mon_com_fara_gar from view_doc_com_rest ");
        ListCode r = row("FZFNeplLunD", q(sel, kOpen2, " order by moneda,an,luna,partener,data_doc", "dsview_doc_com_rest_l"));
        r.excel = q(sel, kOpen2, " order by moneda,an,luna", "dsview_doc_com_rest_l");
        t << r;
    }
    // ---- due-period bands
    {
        ListCode r = row("FZFNepl30DataEmD", q("select * from view_doc_com_rest_ps ", kOpen2,
                                               " order by moneda, per_scad , data_doc, tip_doc, nr_doc, partener", DS_PS));
        r.reportLei = q("select moneda,curs,partener,nr_doc,data_doc,rest_mon_com*curs as rest_mon_com,per_scad,"
                        "data_scadenta,nr_zile_scadenta_intirz,data_sf,data_sf_f from view_doc_com_rest_ps ",
                        kOpen2, " order by moneda, per_scad , data_doc, tip_doc, nr_doc, partener", DS_PS);
        r.excel = q("select moneda,curs,nr_doc,data_doc,partener,rest_mon_com,data_scadenta,nr_zile_scadenta_intirz,"
                    "data_sf,data_sf_f from view_doc_com_rest_ps ",
                    kOpen2, " order by moneda, per_scad, data_doc, tip_doc, nr_doc, partener", DS_PS);
        r.leiParam = true;
        t << r;
    }
    // per_scad comes right after the currency, which keeps the rows of one band together, and the
    // partner follows inside the band.
    const QString ord30 = QStringLiteral(" order by moneda, per_scad , partener, data_doc, tip_doc, nr_doc");
    const QString excel30 = QStringLiteral(
        "select moneda,curs,partener,nr_doc,data_doc,rest_mon_com,nr_zile_scadenta_intirz,data_sf,data_sf_f from "
        "view_doc_com_rest_ps ");
    {
        ListCode r = row("FZFNepl30FurnD",
                         q("select view_doc_com_rest_ps.*,cast(case when moneda<>'Lei' then coalesce(rest_mon_com,0)*"
                           "curs_sf_luna else null end as numeric(18,2)) as rest_reevaluat from view_doc_com_rest_ps ",
                           kOpen2, ord30, DS_PS));
        r.reportLei = q("select moneda,curs,partener,nr_doc,data_doc,rest_mon_com*curs_reevaluare as rest_mon_com,per_scad,"
                        "data_scadenta,nr_zile_scadenta_intirz,data_sf,data_sf_f from view_doc_com_rest_ps ",
                        kOpen2, ord30, DS_PS);
        r.excel = q(excel30, kOpen2, ord30, DS_PS);
        r.leiParam = true;
        t << r;
    }
    {
        ListCode r = row("FZFNepl30FurnC",
                         q("select view_doc_com_rest_ps.* ,cast(case when moneda<>'Lei' then coalesce(rest_mon_com,0)*"
                           "curs_sf_luna else null end as numeric(18,2)) as rest_reevaluat from view_doc_com_rest_ps ",
                           kOpen2, ord30, DS_PS));
        // The lei rate depends on the code: curs_sf_luna here, curs_reevaluare in FZFNepl30FurnD,
        // curs in FZFNepl30DataEmD and FZFNepl30FurnCS. A remainder of 100 with curs 5 and
        // curs_sf_luna 5.1 shows as 510 here and 500 in the last two.
        r.reportLei = q("select  moneda,per_scad,partener,data_doc,tip_doc,nr_doc,nr_zile_scadenta_intirz,data_scadenta,"
                        "data_sf,data_sf_f,rest_mon_com*curs_sf_luna as rest_mon_com from view_doc_com_rest_ps ",
                        kOpen2, ord30, DS_PS);
        r.excel = q(excel30, kOpen2, ord30, DS_PS);
        r.leiParam = true;
        t << r;
    }
    {
        // The group by travels in the order argument because it has to come after the WHERE and
        // before the order by.
        const QString g = QStringLiteral(
            " group by partener, moneda, per_scad, data_sf, data_sf_f order by partener, moneda, per_scad");
        ListCode r = row("FZFNepl30FurnCS",
                         q("select moneda,partener,per_scad,sum(rest_mon_com) as rest_mon_com,data_sf,data_sf_f from "
                           "view_doc_com_rest_ps ",
                           kOpen2, g, DS_PS));
        // Each remainder is converted before the sum, since documents can have different rates:
        // 100 at 5 and 100 at 4 give 900, which no single rate applied to the sum of 200 could be
        // relied on to give.
        r.reportLei = q("select moneda,partener,per_scad,sum(rest_mon_com*curs) as rest_mon_com,data_sf,data_sf_f from "
                        "view_doc_com_rest_ps ",
                        kOpen2, g, DS_PS);
        r.excel = r.report;
        r.leiParam = true;
        t << r;
    }
    t << row("FurnRestPlMScadFD2R4", q("select * from view_doc_com_rest_ps ", kOpen1, ord30, DS_PS),
             "FurnRestPlMScadFDR4");
    // The WHERE tests urm_plata alone, so rows of this view are not filtered by their remainder.
    t << row("FZFNeplScadente", q("select * from view_doc_com_rest_scadente_prompt ",
                                  "where case when urm_plata then true end  ", " order by moneda,partener",
                                  "dsview_doc_com_rest_scadente_prompt"));
    // ---- confirmation letters
    {
        ListCode r = row("FZExtrConfirmSold", q(kAvansSel, kOpen2, kOrdLetters), "FExtrConfirmSold");
        r.balFromEdit2 = true;
        // The hook receives the row as its parameter r, which is not the local r of this block. It
        // must not capture that local by reference, because the hook runs long after the block has
        // ended.
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
            letterRun(s, r, QStringLiteral("Extr_CS_F"));
        };
        t << r;
    }
    {
        // Zero remainders are removed before the grouping, not after: a supplier with 100 and -100
        // in one currency still yields a row, with the sum 0.
        ListCode r = row(
            "FZExtrConfirmSoldC",
            q("select view_doc_com_rest_cu_avans.partener,view_doc_com_rest_cu_avans.moneda,data_sf,sum(rest_mon_com) as "
              "rest_mon_com,sum(rest_mon_com_fara_previz) as rest_mon_com_fara_previz from view_doc_com_rest_cu_avans  ",
              "where (case when urm_plata then true end)  and (rest_mon_com <> 0) ",
              " group by view_doc_com_rest_cu_avans.partener,view_doc_com_rest_cu_avans.moneda,data_sf order by "
              "view_doc_com_rest_cu_avans.partener,view_doc_com_rest_cu_avans.moneda",
              DS_VR, QStringLiteral("view_doc_com_rest_cu_avans")));
        r.balFromEdit2 = true;
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
            letterRun(s, r, QStringLiteral("Extr_CSC_F"));
        };
        t << r;
    }
    {
        ListCode r = row("FZExtrConfirmSoldC_R", kvo::lists::yearLetterQuery(kYearLetter, false), "FZExtrConfSoldC_Rulaje");
        // The second argument of yearLetterQuery() is the only difference between the plain and
        // the lei query; both come from the same kYearLetter, so they share its settings.
        r.reportLei = kvo::lists::yearLetterQuery(kYearLetter, true);
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) { kvo::lists::yearLetterRun(s, r, kYearLetter); };
        t << r;
    }
    // ---- supplier lists
    {
        ListCode r = row("FurnF", q("select * from partener", "where da_nu_furnizor", "order by partener", "dsPartener"));
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString& code) { suppliersRun(s, r, code); };
        t << r;
    }
    {
        // This row has no where, no order and no builder, because contactsRun() uses its complete
        // select directly.
        ListCode r = row("FurnKvo", q(kSqlPartenerContact, QString(), QString(), "dspartener_contact"));
        r.builder = Builder::None;
        r.rptFiltrat = false;
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) { contactsRun(s, r); };
        t << r;
    }
    return t;
}

}  // namespace

// Builds text to go after an existing WHERE, hence the leading "and". For conts 401 and 404 with
// no conta, the result is " and  (conts_doc='401' or conts_doc='404' )". The brackets are needed
// because "and" binds tighter than "or": without them the second account would bypass the
// open-document test.
QString TfrmListeFurnizori_RestComFin::accountFilter(const QStringList& conts, const QStringList& conta) {
    QString text;
    if (!conts.isEmpty()) {
        text = QStringLiteral(" and ");
        for (int i = 0; i < conts.size(); ++i)
            text += (i == 0 ? QStringLiteral(" (conts_doc=") : QStringLiteral(" or conts_doc=")) +
                    kvo::db::quoteLiteral(conts[i]);
        text += QStringLiteral(" )");
    }
    // The second group is joined with "and", so when both lists have selections a row must match
    // one account from each. The two prefixes differ only in spacing.
    if (!conta.isEmpty()) {
        text += text.isEmpty() ? QStringLiteral(" and ( ") : QStringLiteral(" and (");
        for (int i = 0; i < conta.size(); ++i)
            text += (i == 0 ? QStringLiteral(" conta_doc=") : QStringLiteral(" or conta_doc=")) +
                    kvo::db::quoteLiteral(conta[i]);
        text += QStringLiteral(" )");
    }
    return text;
}

// Reads the item texts as they are shown, so the lists must hold bare account values with no added
// description.
QString TfrmListeFurnizori_RestComFin::selectedAccountFilter() const {
    auto selected = [](const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) out << list->item(i)->text();
        return out;
    };
    return accountFilter(selected(lstconts), selected(lstconta));
}

kvo::PeriodDates TfrmListeFurnizori_RestComFin::yearToMonthDates(const QDate& chosen, const QDate& today) {
    return kvo::lists::yearLetterDates(chosen, today);
}

// Clearing the lists also drops the selection, so accounts chosen earlier have to be picked again
// after a refill.
void TfrmListeFurnizori_RestComFin::refillAccountLists() {
    for (const auto& [list, sql] : {std::pair{lstconts, kSqlConts}, std::pair{lstconta, kSqlConta}}) {
        list->clear();
        const kvo::db::Result r = dmKvo->conKvo.select(sql);
        for (int i = 0; i < r.rowCount(); ++i) list->addItem(r.value(i, 0).toString());
    }
}

TfrmListeFurnizori_RestComFin::TfrmListeFurnizori_RestComFin(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Facturi neplatite"));
    Label2->setText(QStringLiteral("Data Sfarsit DocumentComercial"));
    Label3->setText(QStringLiteral("Data Sfarsit Document Financiar"));
    chbLei->setText(QStringLiteral("Conversie Lei"));
    const QString hint = QStringLiteral("Pt selectare multipla tineti apasat tasta CTRL");
    // The labels and lists must exist before any show rule runs, because the last rule uses all
    // four pointers without a null test.
    lblConts = new QLabel(QStringLiteral("Filtru Conts"), this);
    lstconts = new QListWidget(this);
    lblConta = new QLabel(QStringLiteral("Filtru Conta"), this);
    lstconta = new QListWidget(this);
    for (QListWidget* l : {lstconts, lstconta}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setToolTip(hint);
        l->setMaximumHeight(120);
    }
    // Inserts the four widgets at positions 1 to 4, each label above its list. With a layout that
    // is not a box layout the cast gives null and they remain children of the form without a place
    // in it.
    if (auto* v = qobject_cast<QBoxLayout*>(layout())) {
        int at = 1;  // under the dates
        for (QWidget* w : {static_cast<QWidget*>(lblConts), static_cast<QWidget*>(lstconts),
                           static_cast<QWidget*>(lblConta), static_cast<QWidget*>(lstconta)})
            v->insertWidget(at++, w);
    }
    kvo::db::Query& semnaturi = dataset(QStringLiteral("dsraport_semnaturi"));
    semnaturi.setSql(kSqlSemnaturi);
    dataset(QStringLiteral("dsPartener")).setSql(kSqlPartener);

    setCodes(payableCodes());
    setShowRules({
        {{}, [](ListReportScreen& s, const QString&) {
             s.chc->hide();
             s.chloc->hide();
             s.ChCont->hide();
             s.chgrp->show();
             s.chp->show();
         }},
        // an empty edit: both dates take the last day of the accounting month
        {{}, [](ListReportScreen& s, const QString&) {
             // One empty edit is enough to overwrite both: with 31 March in the first, nothing in
             // the second and a month ending 30 April, both become 30 April. Two filled edits are
             // left as they are.
             if (!s.cxDateEdit1->isEmpty() && !s.cxDateEdit2->isEmpty()) return;
             kvo::IReportContext* ctx = kvo::reportContext();
             // Without a report context the date is invalid and the next test leaves the edits
             // untouched.
             const QDate end = ctx ? ctx->period().dataEnd : QDate();
             if (!end.isValid()) return;
             s.cxDateEdit1->setDate(end);
             s.cxDateEdit2->setDate(end);
         }},
        {{}, [](ListReportScreen& s, const QString& code) { s.chbLei->setVisible(kLeiCodes.contains(code)); }},
        {{}, [](ListReportScreen& s, const QString& code) {
             // The cast holds because these rules are installed by this form's own constructor, so
             // the screen passed in is this type.
             auto& f = static_cast<TfrmListeFurnizori_RestComFin&>(s);
             const bool accounts = kAccountCodes.contains(code);
             for (QWidget* w : {static_cast<QWidget*>(f.lblConts), static_cast<QWidget*>(f.lstconts),
                                static_cast<QWidget*>(f.lblConta), static_cast<QWidget*>(f.lstconta)})
                 w->setVisible(accounts);
             // Runs the two account queries only for the codes that show the lists.
             if (accounts) f.refillAccountLists();
         }},
    });
}

// The account filter goes after the WHERE of the three account codes only,
// taken from the lists' selection at each run.
QString TfrmListeFurnizori_RestComFin::runWhere(const ListCode& row, const ReportQuery& q, const QString& code) const {
    Q_UNUSED(row);
    if (!kAccountCodes.contains(code)) return q.where;
    // The filter is added to the WHERE text and not to the select, so over the union it applies to
    // the finished rows, guarantee rows included. With nothing selected it is empty and the WHERE
    // stays as written.
    return q.where + selectedAccountFilter();
}

void TfrmListeFurnizori_RestComFin::beforeRun(const QString& code) {
    Q_UNUSED(code);
    // the signature rows of the catalogue row's class
    kvo::db::Query& semnaturi = dataset(QStringLiteral("dsraport_semnaturi"));
    // Close, bind, open, in this order: the rows of the previous report are dropped and the query
    // runs again with the new name. Without a report context the name bound is an empty string.
    semnaturi.close();
    kvo::IReportContext* ctx = kvo::reportContext();
    semnaturi.setParam(QStringLiteral("denumire_raport"), ctx ? ctx->reportClass() : QString());
    semnaturi.open();
}

KVO_REGISTER_SCREEN(TfrmListeFurnizori_RestComFin, frmListeFurnizori_RestComFin, kvo::screens::Mode::Modal);
