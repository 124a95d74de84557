/*
 * Produces the customer balance lists: advances, balances by posting account and balances by
 * partner, each as a page or a workbook, and for most of them in lei too. balanceCodes() describes
 * every list as a ListCode holding its query variants, while a side table keyed by the same code
 * holds what the generic row has no place for. balanceRun() is the hook shared by all rows: it
 * works out the base WHERE, puts it in place of the {W} marker, picks the lei or plain query, then
 * exports or prints. The show rules in the constructor decide which controls a code displays, so a
 * new code has to be entered both in the table and in the code lists.
 */
#include "lists/customers/u_frmList_Clienti_Balante.h"
#include "lists/customers/u_customerLists.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_selectionDialogs.h"
#include "masterdata/u_frmAccountSelectors.h"

#include "platform/db/query.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("Rv_Balante_Clienti.rav");
// Dataset names. Rows that share one also share the query object behind it, so their SQL has to be
// set anew for each run.
const QString DS_BAL = QStringLiteral("dsview_partener_bal");
const QString DS_CONT = QStringLiteral("dsview_partener_bal_cont");
const QString DS_AV = QStringLiteral("dsview_balanta_avans");
// The view names serve twice: as the view field of a ReportQuery and as the column prefix in
// leiAmounts().
const QString VB = QStringLiteral("view_partener_bal");
const QString VC = QStringLiteral("view_partener_bal_cont");

// Where a row's WHERE holds the base WHERE of the run (class, code and the
// account selection).
const QString W = QStringLiteral("{W}");

// The CASE has no ELSE, so it gives null when urm_incasare is false or null, and WHERE drops such
// rows. kWherePartner below spells out the false but keeps the same rows.
const QString kWhereUrm = QStringLiteral("where case when urm_incasare then true end");
// A null closing balance counts as 0. The threshold hides rounding remains on both sides of zero:
// 0.0005 is dropped, while -0.50 is kept because of abs().
const QString kWhereAvans = QStringLiteral("where clientfurnizor='Clienti' and abs(coalesce(sold_final,0)) >0.001 ");
const QString kWherePartner = QStringLiteral("where case when urm_incasare then true else false end ");

// advances
const QString kSelAv = QStringLiteral("select * from view_balanta_avans");
// The leading blank separates it from the text before; some rows below cut it off with mid(1).
const QString kOrdAvD = QStringLiteral(" order by moneda,conts_avans,conta_avans,partener,data_doc,tip_doc,nr_doc");
// For the queries grouped by partner, which have no document columns left to sort on.
const QString kOrdAvC = QStringLiteral(" order by moneda,conts_avans,conta_avans,partener");
// accounts
const QString kSelCont = QStringLiteral("select * from view_partener_bal_cont");
const QString kOrdCont = QStringLiteral(" order by conts_doc, conta_doc, partener, data_sortare , nr_sortare");
const QString kOrdContGrup = QStringLiteral(" order by conts_doc, conta_doc, partener_grup, data_sortare , nr_sortare");
// Stops before GROUP BY on purpose: the WHERE of the run has to come first, so its row supplies
// the grouping at the front of the order text.
const QString kExcelCCont = QStringLiteral(
    "select conts_doc,conta_doc,moneda,partener,sum(sold_initial) as sold_initial, sum(val_mon) as val_mon,"
    "sum(incasare) as incasare,sum(sold_final) as sold_final, sum(sold_final_reevaluat) as sold_final_reevaluat "
    "from view_partener_bal_cont ");
// A complete statement with its own WHERE, grouping and order. Its row leaves those fields empty,
// so neither the base WHERE nor an account selection reaches it.
const QString kExcelSocCont = QStringLiteral(
    "select conts_doc, conta_doc, moneda, sum(sold_initial) as sold_initial, sum(val_mon) as val_mon, sum(incasare) "
    "as incasare, sum(sold_final) as sold_final, sum(sold_final_reevaluat) as sold_final_reevaluat from "
    "view_partener_bal_cont where case when urm_incasare then true end  group by conts_doc,conta_doc,moneda order by "
    "conts_doc,conta_doc");
// partener is prefixed because both joined tables have a column of that name. The outer join keeps
// documents whose partner has no match, with cod_cci null.
const QString kSelDCont = QStringLiteral(
    "select conts_doc,conta_doc, moneda, view_partener_bal_cont.partener, data_doc, tip_doc, nr_doc, sold_initial, "
    "val_mon, incasare, nr_doc_com, data_doc_com,sold_final,sold_final_reevaluat, data_incep_bal,data_sf_bal, "
    "partener.cod_cci from view_partener_bal_cont left outer join partener on view_partener_bal_cont.partener = "
    "partener.partener ");
const QString kSelDContPL = QStringLiteral(
    "select conts_doc,conta_doc, moneda, partener ,partenerPL, data_doc, tip_doc, nr_doc, sold_initial, val_mon, "
    "incasare, nr_doc_com, data_doc_com,sold_final,sold_final_reevaluat,data_incep_bal,data_sf_bal from "
    "view_partener_bal_cont");
// Starts with "and", so it can only follow a WHERE. A row stays if one of the four amounts is not
// zero, nulls counting as 0: an opening balance of 100 without any movement is kept, a row of
// zeros and nulls is not.
const QString kNonZero = QStringLiteral(
    " and (coalesce(sold_initial,0)<>0 or coalesce(incasare,0)<>0 or coalesce(plata,0)<>0 or coalesce(val_mon,0)<>0) ");
// per partner
const QString kSelBal = QStringLiteral("select * from view_partener_bal");
// Complete, like the plain variant after it. The converted sums carry the plain column names, so
// both workbooks have the same columns. With coalesce, a partner whose amounts are all null shows
// 0 here, where the plain sums would give null.
const QString kExcelCCliLei = QStringLiteral(
    "select moneda,partener,sum(coalesce(sold_initial_lei,0)) as sold_initial,sum(coalesce(val_mon_lei,0)) as val_mon, "
    "sum(coalesce(incasare_lei,0)) as incasare,sum(coalesce(sold_final_lei,0)) as sold_final from view_partener_bal  "
    "where case when urm_incasare then true else false end  group by moneda,partener order by moneda, partener ");
const QString kExcelCCli = QStringLiteral(
    "select moneda,partener, sum(sold_initial) as sold_initial,sum(val_mon) as val_mon,sum(incasare) as incasare,"
    "sum(sold_final) as sold_final from view_partener_bal where case when urm_incasare then true else false end group "
    "by moneda,partener order by moneda,partener");
const QString kOrdBalD = QStringLiteral(" order by moneda, partener, data_sortare, nr_sortare, data_doc, tip_doc, nr_doc");
const QString kSelIncas = QStringLiteral("select * from view_partener_bal_incas ");
// in lei: every amount, what was invoiced up to the opening too
const QString kSelIncasLei = QStringLiteral(
    "select view_partener_bal_incas.sold_initial_lei as sold_initial,moneda ,partener ,view_partener_bal_incas."
    "sold_final_lei as sold_final,view_partener_bal_incas.val_mon_lei as val_mon,view_partener_bal_incas.incasare_lei as "
    "incasare, view_partener_bal_incas.val_fin_initial_lei as val_fin_initial from view_partener_bal_incas ");

// The account tick lists: the accounts offered, the restriction.
const QString kDocAccounts = QStringLiteral(
    "create temp table temp_cont_listare as select distinct conts_doc as conts ,conta_doc as conta,moneda,cast(false "
    "as  bool) as da_nu_listare from view_partener_bal_cont where case when %1 then true end and conts_doc is not null "
    "order by conts_doc,conta_doc");
// Fills the same work table, with the same column names, as the document variant, so one dialog
// and one check for ticks serve both. Every account starts unticked.
const QString kAdvanceAccounts = QStringLiteral(
    "create temp table temp_cont_listare as select distinct conts_avans as conts ,conta_avans as conta,moneda,"
    "cast(false as  bool) as da_nu_listare from view_balanta_avans where  clientfurnizor='%1' and  conts_avans is not "
    "null order by conts_avans,conta_avans");
// Compares the two columns as a pair, so ticking account (A, 1) does not let in (B, 1). The work
// table is read when the list query runs, hence it must still exist then and belong to the same
// database session.
const QString kDocRestriction =
    QStringLiteral("((conts_doc,conta_doc) in (select conts,conta from temp_cont_listare where da_nu_listare)) ");
const QString kAdvanceRestriction =
    QStringLiteral("((conts_avans,conta_avans) in (select conts,conta from temp_cont_listare where da_nu_listare)) ");

// The two shapes of block (and the page-only one).
enum class Shape { BuildThenBranch, ReportFirst, ReportOnly };

// What balanceRun() needs to know about a code beyond its ListCode. The rows fill it by position,
// so the order of the fields matters.
struct BalanceCode {
    Shape shape = Shape::BuildThenBranch;
    TfrmList_Clienti_Balante::Accounts accounts = TfrmList_Clienti_Balante::Accounts::None;
    bool sold = false;  // start := the first day of the end date's month
};

// Created at the first call, filled by row() and read by balanceRun(). Building the table again
// replaces each entry under its code and adds no duplicates.
QHash<QString, BalanceCode>& shapes() {
    static QHash<QString, BalanceCode> h;
    return h;
}

// Names the five positional fields. The advance rows leave the view empty, the others give the
// view they select from.
ReportQuery q(const QString& view, const QString& select, const QString& where, const QString& order,
              const QString& ds) {
    return ReportQuery{view, select, where, order, ds};
}

// Works on its own copy and replaces each marker: "{W} and x" becomes "where ... and x". A text
// without the marker comes back unchanged, which is how the per partner rows stay clear of the
// base WHERE and of the account selection.
QString resolve(QString where, const QString& base) { return where.replace(W, base); }
ReportQuery resolve(ReportQuery query, const QString& base) {
    query.where = resolve(query.where, base);
    return query;
}

// Declared ahead because row() stores it as the hook of every ListCode.
void balanceRun(ListReportScreen& s, const ListCode& r, const QString& code);

// The code is used as the page name too, so renaming one means renaming the page. An empty lei
// means the list has no converted form; an empty excel makes the export fall back to the report
// query. Registering the shape here keeps the two tables in step.
ListCode row(const QString& code, ReportQuery report, std::optional<ReportQuery> lei, std::optional<ReportQuery> excel,
             BalanceCode shape) {
    ListCode c = customerRow(code, Builder::CreateSql, std::move(report), DateFamily::Balance, kProject, code, balanceRun);
    c.reportLei = std::move(lei);
    c.excel = std::move(excel);
    c.leiParam = true;
    shapes().insert(code, shape);
    return c;
}

// Builds the whole table and fills shapes() on the way, so it has to run before the first
// balanceRun(). Query texts hold {W} where the base WHERE of the run belongs.
QList<ListCode> balanceCodes() {
    using S = TfrmList_Clienti_Balante;
    using A = S::AdvanceSelect;
    // Short names for the combinations used below. The btb group exports a query of its own
    // without calling the builder; the rf group lets the builder open the report query and exports
    // those rows.
    const BalanceCode btb{Shape::BuildThenBranch, S::Accounts::None, false};
    const BalanceCode btbDoc{Shape::BuildThenBranch, S::Accounts::Document, false};
    const BalanceCode btbAdv{Shape::BuildThenBranch, S::Accounts::Advance, false};
    // The flag makes the run start on the first day of the end date's month; the codes using it
    // must match kSoldCodes, which hides the start date.
    const BalanceCode soldAdv{Shape::BuildThenBranch, S::Accounts::Advance, true};
    const BalanceCode rf{Shape::ReportFirst, S::Accounts::None, false};
    const BalanceCode rfDoc{Shape::ReportFirst, S::Accounts::Document, false};
    QList<ListCode> t;
    // ---- advances
    t << row("CLSoldAvansD", q({}, kSelAv, W, kOrdAvD, DS_AV), q({}, S::advanceSelect(A::LeiDetail1), W, kOrdAvD, DS_AV),
             q({}, "select * from view_balanta_avans ", W, kOrdAvD, DS_AV), soldAdv);
    // the lei variant orders as the plain one (the grouped query has no work point)
    t << row("CLSoldAvansC", q({}, S::advanceSelect(A::PartnerTotals), W, kOrdAvC, DS_AV),
             q({}, S::advanceSelect(A::PartnerTotalsLei), W, kOrdAvC, DS_AV),
             q({}, S::advanceSelect(A::PartnerTotalsNoMoves), W, kOrdAvC, DS_AV), soldAdv);
    // The page lists single documents while the workbook holds partner totals, so only the
    // workbook takes the shorter order: data_doc does not exist in the grouped query.
    t << row("CLBalAvansC", q({}, "select * from view_balanta_avans ", W, kOrdAvD, DS_AV),
             q({}, S::advanceSelect(A::LeiDetail2), W, kOrdAvD.mid(1), DS_AV),
             q({}, S::advanceSelect(A::PartnerTotals), W, kOrdAvC, DS_AV), btbAdv);
    t << row("CLBalAvansD", q({}, "select * from view_balanta_avans ", W, kOrdAvD, DS_AV),
             q({}, S::advanceSelect(A::LeiDetail2), W, kOrdAvD.mid(1), DS_AV),
             q({}, "select * from view_balanta_avans ", W, kOrdAvD.mid(1) + " ", DS_AV), btbAdv);
    // Without a lei query this code prints plain amounts even if conversion is ticked.
    t << row("CLBalAvansCont", q({}, kSelAv, W, kOrdAvD, DS_AV), std::nullopt,
             q({}, S::advanceSelect(A::AccountTotals),
               W + " and clientfurnizor='Clienti' and abs(coalesce(sold_final,0)) >0.001",
               " order by moneda,conts_avans,conta_avans", DS_AV),
             btb);
    // ---- posting accounts
    const QString contLei = S::leiAmounts(VC, QStringLiteral(", * from view_partener_bal_cont"));
    // In the workbook query GROUP BY travels in the order field, since it has to come after the
    // WHERE that replaces {W}.
    t << row("CLBalCCont31R7", q(VC, kSelCont, W, kOrdCont, DS_CONT), q(VC, contLei, W, kOrdCont, DS_CONT),
             q(VC, kExcelCCont, W,
               " group by conts_doc,conta_doc,moneda,partener order by conts_doc, conta_doc, partener", DS_CONT),
             btbDoc);
    // Both codes share their query texts. They differ in the page, which follows the code, and in
    // that only the first takes up an account selection.
    for (const QString& code : {QStringLiteral("CLBalCContGrup"), QStringLiteral("CLBalDContGrup")})
        t << row(code, q(VC, kSelCont, W, kOrdContGrup, DS_CONT), q(VC, contLei, W, kOrdContGrup, DS_CONT),
                 q(VC, "select * from view_partener_bal_cont ", W,
                   " order by conts_doc, conta_doc, partener_grup,partener, data_sortare , nr_sortare", DS_CONT),
                 code == QLatin1String("CLBalCContGrup") ? btbDoc : btb);
    // The WHERE is written out instead of {W}, so the base WHERE of the run does not touch this
    // list.
    t << row("CLBalSocCont31R5",
             q(VC, "select *   from view_partener_bal_cont", "where case when urm_incasare then true end ",
               " order by conts_doc,conta_doc ", DS_CONT),
             std::nullopt, q(VC, kExcelSocCont, {}, {}, DS_CONT), btb);
    // The lei variant selects * from two joined tables and so has two partener columns; its order
    // names the view's one, where a bare name would be ambiguous. The plain variant lists a single
    // partener and can use the common order.
    t << row("CLBalDCont31R6", q(VC, kSelDCont, W, kOrdCont, DS_CONT),
             q(VC,
               S::leiAmounts(VC, ", partener.cod_cci, * from view_partener_bal_cont left outer join partener on "
                                 "view_partener_bal_cont.partener = partener.partener"),
               W, " order by conts_doc, conta_doc, view_partener_bal_cont.partener, data_sortare , nr_sortare", DS_CONT),
             std::nullopt, rfDoc);
    // Only the marker is replaced in W + kNonZero, so the extra condition ends up right behind the
    // base WHERE.
    t << row("CLBalDContPL",
             q(VC, kSelDContPL, W + kNonZero,
               " order by conts_doc, conta_doc, partener,partenerPL, data_sortare , nr_sortare", DS_CONT),
             q(VC, S::leiAmounts(VC, ", partenerPL, * from view_partener_bal_cont"), W, kOrdCont, DS_CONT),
             std::nullopt, rf);
    // ---- per partner (their own WHERE, no account selection)
    const QString balLei = S::leiAmounts(VB, QStringLiteral(", * from view_partener_bal"));
    {
        ListCode c = row("CLBalCCli31R3", q(VB, kSelBal, kWherePartner, " order by moneda, partener, data_sortare , nr_sortare", DS_BAL),
                         q(VB, balLei, kWherePartner, kOrdBalD, DS_BAL), q(VB, kExcelCCli, {}, {}, DS_BAL), btb);
        // balanceRun() prefers this query for a converted workbook. Rows that leave it empty
        // export their excel query, converted or not.
        c.excelLei = q(VB, kExcelCCliLei, {}, {}, DS_BAL);
        t << c;
    }
    // Neither export branch of balanceRun() matches ReportOnly, so this code prints its page even
    // with the Excel box ticked.
    t << row("CLBalSocCli31R4", q(VB, kSelBal, kWherePartner, " order by moneda, partener, data_sortare , nr_sortare", DS_BAL),
             q(VB, balLei, kWherePartner, " order by moneda, partener, data_sortare , nr_sortare", DS_BAL), std::nullopt,
             BalanceCode{Shape::ReportOnly, S::Accounts::None, false});
    t << row("CLBalD31R2", q(VB, kSelBal, kWherePartner, kOrdBalD, DS_BAL), q(VB, balLei, kWherePartner, kOrdBalD, DS_BAL),
             std::nullopt, rf);
    const QString ordGr = " order by moneda, gr_doc,partener, data_sortare, nr_sortare, data_doc, tip_doc, nr_doc";
    // The two codes differ in nothing but the page.
    for (const QString& code : {QStringLiteral("CLBalGrFactD"), QStringLiteral("CLBalGrFactC")})
        t << row(code, q(VB, kSelBal, kWherePartner, ordGr, DS_BAL), q(VB, balLei, kWherePartner, ordGr, DS_BAL),
                 std::nullopt, rf);
    const QString ordNou = " order by moneda, partener_nou, data_sortare, nr_sortare, data_doc, tip_doc, nr_doc";
    t << row("CLBalDGrup", q(VB, kSelBal, kWherePartner, ordNou, DS_BAL), q(VB, balLei, kWherePartner, ordNou, DS_BAL),
             std::nullopt, rf);
    const QString vi = QStringLiteral("view_partener_bal_incas");
    // Reads another view but fills the same dataset as the partner balances. Its lei query takes
    // ready converted columns instead of multiplying by curs as leiAmounts() does.
    t << row("CLBalCIncas", q(vi, kSelIncas, kWherePartner, " order by moneda, partener", DS_BAL),
             q(vi, kSelIncasLei, kWherePartner, " order by moneda, partener", DS_BAL), std::nullopt, rf);
    return t;
}

// These lists only steer which controls are shown. What a run really does with a tick follows from
// the code's ListCode and BalanceCode, so a change usually has to be made in both places.
const QStringList kExcelCodes{"CLBalCCli31R3", "CLBalCCont31R7", "CLBalD31R2",       "CLBalDCont31R6",
                              "CLBalAvansC",   "CLBalAvansCont", "CLBalAvansD",      "CLSoldAvansC",
                              "CLSoldAvansD",  "CLBalCContGrup", "CLBalSocCont31R5", "CLBalCIncas"};
const QStringList kAccountCodes{"CLBalCCont31R7", "CLBalAvansC",  "CLBalAvansCont", "CLBalAvansD",
                                "CLSoldAvansC",   "CLSoldAvansD", "CLBalDCont31R6"};
const QStringList kLeiCodes{"CLBalCCli31R3", "CLBalCCont31R7", "CLBalD31R2",   "CLBalDCont31R6",
                            "CLBalAvansC",   "CLBalAvansD",    "CLSoldAvansC", "CLSoldAvansD"};
const QStringList kSoldCodes{"CLSoldAvansC", "CLSoldAvansD"};

// The run of one code (every row of the table).
void balanceRun(ListReportScreen& screen, const ListCode& r, const QString& code) {
    // The cast holds because this hook is only put into rows that TfrmList_Clienti_Balante passes
    // to setCodes().
    auto& s = static_cast<TfrmList_Clienti_Balante&>(screen);
    // A code missing from the table would get the defaults: BuildThenBranch, no accounts, no
    // forced start.
    const BalanceCode shape = shapes().value(code);
    if (shape.sold) {
        const QDate end = s.cxDateEdit2->date();
        // For an end date of 15 March the start becomes 1 March. The start box is hidden for these
        // codes, and it has to be set before datesFor() works out the period below.
        s.cxDateEdit1->setDate(QDate(end.year(), end.month(), 1));
    }
    const kvo::IReportContext* ctx = kvo::reportContext();
    // Without a report context the class is empty and baseWhere() decides by the code alone.
    QString base = TfrmList_Clienti_Balante::baseWhere(ctx ? ctx->reportClass() : QString(), code);
    // The selection is appended to the base WHERE before {W} is replaced, so it reaches the report
    // and the export alike wherever their texts hold the marker. A cancelled dialog adds an empty
    // text.
    if (s.chc->isChecked() && shape.accounts != TfrmList_Clienti_Balante::Accounts::None)
        base += TfrmList_Clienti_Balante::selectAccounts(shape.accounts, QStringLiteral("Clienti"),
                                                          QStringLiteral("urm_incasare"));
    // Needs both the tick and a converted query. The same flag later picks the export query and
    // the page's lei marker, so the amounts and the marker agree.
    const bool lei = s.chbLei->isChecked() && r.reportLei.has_value();
    const ReportQuery report = resolve(lei ? *r.reportLei : r.report, base);
    const kvo::PeriodDates dates = s.datesFor(r);
    kvo::db::Query& ds = s.dataset(report.dataset);

    if (shape.shape == Shape::BuildThenBranch && s.chbxls->isChecked()) {
        // the export query as it stands (no tick lists), at the period of the run
        const ReportQuery e = resolve(lei && r.excelLei ? *r.excelLei : r.excel.value_or(r.report), base);
        kvo::db::Query& eds = s.dataset(e.dataset);
        // The blanks between the parts matter, as some order texts come without a leading one;
        // empty parts merely leave extra blanks.
        exportAtPeriod(s, eds, e.select + QStringLiteral(" ") + e.where + QStringLiteral(" ") + e.order, kvo::PeriodRow(dates));
        return;
    }
    // Set up before the builder runs, so the dataset is closed on a cancel, after an export and
    // after printing alike.
    CloseOnExit close{ds};
    if (!s.callBuilder(r, report, dates)) return;  // a cancelled tick list: no page, no workbook
    if (shape.shape == Shape::ReportFirst && s.chbxls->isChecked()) {
        // The callback opens nothing and just reports success: the dataset already holds the rows
        // chosen through the builder, so the workbook matches what the page would show.
        s.exportExcel(ds, [] { return true; });  // what the builder opened
        return;
    }
    // the lei marker only on a run whose amounts were converted
    s.printPage(r.project, r.page, lei, r);
}

}  // namespace

// The class gives a first choice, the code lists then override it, and kWhereUrm fills in when
// neither applied, so the result is not empty. Class "Avansuri" with code CLBalCCont31R7, for
// instance, still ends up with kWhereUrm.
QString TfrmList_Clienti_Balante::baseWhere(const QString& reportClass, const QString& code) {
    static const QStringList documentCodes{"CLBalCCont31R7", "CLBalCContGrup", "CLBalDCont31R6"};
    static const QStringList advanceCodes{"CLSoldAvansD", "CLSoldAvansC", "CLBalAvansC", "CLBalAvansD",
                                          "CLBalAvansCont"};
    // a customer balance lists customers whatever the class of its row
    QString w;
    if (reportClass == QLatin1String("Balanta clienti")) w = kWhereUrm;
    else if (reportClass == QLatin1String("Avansuri")) w = kWhereAvans;
    if (documentCodes.contains(code)) w = kWhereUrm;
    if (advanceCodes.contains(code)) w = kWhereAvans;
    if (w.isEmpty()) w = kWhereUrm;
    return w;
}

// Each text ends where a WHERE can follow. The converted variants rename their amounts to the
// plain column names, so one page can show either form.
QString TfrmList_Clienti_Balante::advanceSelect(AdvanceSelect kind) {
    // Grouping sits in a subquery so that the WHERE added later tests the totals, not single
    // documents. clientfurnizor has to stay among the grouped columns because kWhereAvans filters
    // on it.
    const QString totals = QStringLiteral(" from view_balanta_avans group by clientfurnizor,partener,conts_avans,"
                                          "conta_avans,moneda,data_incep,data_sf) as a ");
    switch (kind) {
    // The closing balance is multiplied by curs here, while LeiDetail2 takes sold_final_lei from
    // the view. In both, WHERE sees the view's own sold_final and not the alias, so the 0.001
    // threshold applies to the unconverted amount.
    case AdvanceSelect::LeiDetail1:
        return QStringLiteral(
            "select data_doc,tip_doc,nr_doc,partener,conts_avans,conta_avans,moneda,curs,sold_initial*curs as "
            "sold_initial,avans_perioada_lei as avans_perioada,repartizare_avans_perioada_lei as "
            "repartizare_avans_perioada,sold_final*curs as sold_final,sold_final_reevaluat,data_doc_com,tip_doc_com,"
            "nr_doc_com,data_incep,data_sf,eu_punct_lucru from view_balanta_avans ");
    case AdvanceSelect::LeiDetail2:
        return QStringLiteral(
            "select data_doc,tip_doc,nr_doc,partener,conts_avans,conta_avans,moneda,curs,sold_initial*curs as "
            "sold_initial,avans_perioada_lei as avans_perioada,repartizare_avans_perioada_lei as "
            "repartizare_avans_perioada,sold_final_lei as sold_final,data_doc_com,tip_doc_com,nr_doc_com,data_incep,"
            "data_sf,sold_final_reevaluat,eu_punct_lucru from view_balanta_avans ");
    case AdvanceSelect::PartnerTotals:
        return QStringLiteral(
                   "select * from (select clientfurnizor,partener,conts_avans,conta_avans,moneda,data_incep,data_sf,"
                   "sum(sold_initial) as sold_initial,sum(avans_perioada) as avans_perioada,"
                   "sum(repartizare_avans_perioada) as repartizare_avans_perioada,sum(sold_final) as sold_final,"
                   "sum(sold_final_reevaluat) as sold_final_reevaluat") +
               totals;
    // Here the outer WHERE sees the converted total: 0.0003 at a curs of 5 gives 0.0015 and is
    // kept, while the plain totals would drop it.
    case AdvanceSelect::PartnerTotalsLei:
        return QStringLiteral(
                   "select * from (select clientfurnizor,partener,conts_avans,conta_avans,moneda,data_incep,data_sf,"
                   "sum(sold_initial*curs) as sold_initial,sum(avans_perioada_lei) as avans_perioada,"
                   "sum(repartizare_avans_perioada_lei) as repartizare_avans_perioada,sum(sold_final*curs) as "
                   "sold_final,sum(sold_final_reevaluat) as sold_final_reevaluat") +
               totals;
    // Leaves out the two sums of the period's movements and keeps the balances.
    case AdvanceSelect::PartnerTotalsNoMoves:
        return QStringLiteral(
                   "select * from (select clientfurnizor,partener,conts_avans,conta_avans,moneda,data_incep,data_sf,"
                   "sum(sold_initial) as sold_initial,sum(sold_final) as sold_final,sum(sold_final_reevaluat) as "
                   "sold_final_reevaluat") +
               totals;
    // Partners are no longer kept apart, so their balances offset each other: +100 and -100 on one
    // account add up to 0, and the 0.001 condition drops that account.
    case AdvanceSelect::AccountTotals:
        return QStringLiteral(
            "select * from (select clientfurnizor,conts_avans,conta_avans,moneda,data_incep,data_sf,"
            "sum(sold_initial) as sold_initial,sum(avans_perioada) as avans_perioada,sum(repartizare_avans_perioada) as "
            "repartizare_avans_perioada,sum(sold_final) as sold_final,sum(sold_final_reevaluat) as sold_final_reevaluat "
            "from view_balanta_avans group by clientfurnizor,conts_avans,conta_avans,moneda,data_incep,data_sf) as a ");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

// Builds the select list of a converted query: an amount of 100 at a curs of 4.9 comes out as 490
// under its old name. The tail must begin with a comma and brings the rest with its FROM. As the
// tails contain *, the result holds each amount twice under one name, the converted one first;
// that order should be kept.
QString TfrmList_Clienti_Balante::leiAmounts(const QString& view, const QString& tail) {
    QStringList parts;
    // The view name prefixes every column, which keeps the names unambiguous when the tail joins
    // another table.
    for (const char* f : {"sold_initial", "sold_final", "val_mon", "incasare", "plata", "val_fin_initial"})
        parts << QStringLiteral("(%1.curs*%1.%2) as %2").arg(view, QLatin1String(f));
    return QStringLiteral("select ") + parts.join(QLatin1Char(',')) + tail;
}

// The flag goes in as a column name, the side of the next function as text between quotes, so
// neither should come from user input.
QString TfrmList_Clienti_Balante::documentAccountsSql(const QString& flag) { return kDocAccounts.arg(flag); }
QString TfrmList_Clienti_Balante::advanceAccountsSql(const QString& side) { return kAdvanceAccounts.arg(side); }

// Creates the work table through the dialog, lets the user tick, then returns a condition starting
// with "and" to be put behind an existing WHERE. Cancelling and ticking nothing both return an
// empty text, so the caller cannot tell them apart. Only one of side and flag is used, depending
// on the kind.
QString TfrmList_Clienti_Balante::selectAccounts(Accounts kind, const QString& side, const QString& flag) {
    if (kind == Accounts::None) return {};
    TfrmContsConta_Select* d = frmContsConta_Select();
    d->prepare(kind == Accounts::Document ? documentAccountsSql(flag) : advanceAccountsSql(side));
    if (d->exec() != QDialog::Accepted) return {};  // cancelled: the run goes on unrestricted
    // nothing ticked: every account
    if (!dmKvo->conKvo.select(QStringLiteral("select exists (select 1 from temp_cont_listare where da_nu_listare)"))
             .value(0, 0)
             .toBool())
        return {};
    // The work table is not dropped here, because the returned condition names it and the list
    // query has yet to read it.
    return QStringLiteral(" and ") + (kind == Accounts::Document ? kDocRestriction : kAdvanceRestriction);
}

// Builds the restriction text the tick lists would give, shows it in a message and returns it; no
// list is run. It covers a single code, and for the others it returns an empty text without
// opening a dialog.
QString TfrmList_Clienti_Balante::restrictionDisplay() {
    if (currentCode() != QLatin1String("CLBalCCont31R7")) return {};
    // The period is written before the accounts are gathered from the balance view further down;
    // the second argument is empty because nothing has to be read at this point. The code was
    // checked above and has a row, so the pointer can be dereferenced.
    writePeriodAndRead(kvo::PeriodRow(datesFor(*codeRow(currentCode()))), [] {});
    const QString qual = VC;
    QString text;
    // Joins the pieces: the first gets a blank in front, later ones " and ", so the text never
    // starts with a dangling "and".
    auto add = [&](const QString& piece) { text += (text.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and ")) + piece; };
    kvo::ISelectionDialogs* dialogs = kvo::selectionDialogs();
    kvo::db::Connection& conn = dmKvo->conKvo;
    // Without a registered dialog service the partner and group selections are skipped and the
    // text simply lacks them.
    if (chgrp->isChecked() && dialogs) {
        const QString name = QStringLiteral("TfrmGrupe_partener_select");
        const kvo::TickListOutcome o = dialogs->showTickList(
            {name, &conn,
             QStringLiteral("create temp table temp_grupe_partener_listare  as select gr_partener, gr_partener_den as "
                            "grupa_partener , cast(false as  bool) as da_nu_listare from gr_partener order by "
                            "gr_partener_den "),
             {}});
        if (o.accepted)
            add(qual + QStringLiteral(".partener in (select partener from partener where partener.gr_partener in (") +
                o.literalList + QStringLiteral(")) "));
        // Dropped after a cancel too. The condition holds the ticked values themselves, so it no
        // longer needs the table, unlike the account condition below.
        kvo::ticklist::dropWorkTable(conn, kvo::ticklist::descriptor(name));
    }
    if (chp->isChecked() && dialogs) {
        const QString name = QStringLiteral("TfrmPartener_select");
        // a table of this session only (not one shared by every operator)
        const kvo::TickListOutcome o = dialogs->showTickList(
            {name, &conn,
             QStringLiteral("create temp table temp_partener_listare  as select partener.partener as partener , "
                            "cast(false as  bool) as da_nu_listare, partener.gr_partener, partener.cod_cci, "
                            "partener.localit from partener where not discontinued  order by partener"),
             QStringLiteral("select * from  temp_partener_listare")});
        if (o.accepted)
            add(qual + QStringLiteral(".partener in (select partener from partener where partener.partener in (") +
                o.literalList + QStringLiteral(")) "));
        kvo::ticklist::dropWorkTable(conn, kvo::ticklist::descriptor(name));
    }
    // add() is not used here because the joining word must be followed by the opening parenthesis
    // of the column pair.
    if (chc->isChecked()) {
        TfrmContsConta_Select* d = frmContsConta_Select();
        d->prepare(documentAccountsSql(QStringLiteral("urm_incasare")));
        if (d->exec() == QDialog::Accepted)
            text += (text.isEmpty() ? QStringLiteral(" (") : QStringLiteral(" and (")) + qual +
                    QStringLiteral(".conts_doc,") + qual +
                    QStringLiteral(".conta_doc) in (select conts,conta from temp_cont_listare where da_nu_listare)) ");
    }
    kvo::screens::showMessage(QStringLiteral("vwhere=") + text);
    return text;
}

TfrmList_Clienti_Balante::TfrmList_Clienti_Balante(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Balante clienti"));
    // the names the chooser knows the date controls by
    Label2->setObjectName(QStringLiteral("Label1"));
    // The captions and object names move by one: the inherited Label2 is known as Label1 here, and
    // Label3 as Label2.
    Label2->setText(QStringLiteral("DataInceputBalanta"));
    cxDateEdit1->setObjectName(QStringLiteral("DateTimePicker1"));
    Label3->setObjectName(QStringLiteral("Label2"));
    Label3->setText(QStringLiteral("DataSfarsitBalanta"));
    cxDateEdit2->setObjectName(QStringLiteral("DateTimePicker2"));
    chc->setText(QStringLiteral("Selectie conturi"));
    chbLei->setText(QStringLiteral("Conversie Lei"));
    ChCont->hide();
    chloc->hide();
    cxButton1 = new QPushButton(QStringLiteral("OK ListariNoi"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->hide();  // below the visible client area
    connect(cxButton1, &QPushButton::clicked, this, [this] { restrictionDisplay(); });

    // Also fills shapes() through row(), so the run settings are there before a code can be
    // started.
    setCodes(balanceCodes());
    setShowRules({
        accountingMonthRule(),
        // the balance date alone for the two Sold codes
        {{}, [](ListReportScreen& s, const QString& code) {
             // Both states are set every time, so going from a Sold code to another one brings the
             // start date back.
             const bool sold = kSoldCodes.contains(code);
             s.Label2->setVisible(!sold);
             s.cxDateEdit1->setVisible(!sold);
             s.Label3->setText(sold ? QStringLiteral("Data Sold :") : QStringLiteral("DataSfirsitBalanta "));
         }},
        {{}, [](ListReportScreen& s, const QString& code) {
             s.chp->show();
             s.chgrp->show();
             // Shown or hidden afresh for each code, so no box is carried over from the code
             // chosen before.
             s.chbxls->setVisible(kExcelCodes.contains(code));
             s.chc->setVisible(kAccountCodes.contains(code));
             s.chbLei->setVisible(kLeiCodes.contains(code));
         }},
    });
}

KVO_REGISTER_SCREEN(TfrmList_Clienti_Balante, frmList_Clienti_Balante, kvo::screens::Mode::Modal);
