/*
 * Prints or exports supplier balances over a period, with the queries held as data: balanceCodes
 * builds one row per code, with a report query and, where given, a lei query and a workbook query.
 * Each row has balanceRun as its hook. That run settles the base WHERE for the code, puts it in
 * place of the {W} marker, hands the query to the builder, then ties the dataset to the report
 * project and prints. The code lists near the top steer both the run and the tick boxes shown. For
 * a page, the start date of the Sold codes must be set before the period dates are read.
 */
#include "lists/suppliers_stock/u_frmListeFurnizori_Balante.h"
#include "lists/customers/u_frmList_Clienti_Balante.h"
#include "lists/suppliers_stock/u_supplierListRules.h"

#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QLabel>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("ListeFurnizori_Balante.rav");
const QString DS_BAL = QStringLiteral("dsview_partener_bal");
const QString DS_CONT = QStringLiteral("dsview_partener_bal_cont");
const QString DS_AV = QStringLiteral("dsview_balanta_avans");
const QString DS_408 = QStringLiteral("dsview_balanta_408");
const QString VB = QStringLiteral("view_partener_bal");
const QString VC = QStringLiteral("view_partener_bal_cont");

// Where a row's WHERE holds the base WHERE of the run.
const QString W = QStringLiteral("{W}");

// The CASE turns a null urm_plata into false, so only rows with the flag set pass. The trailing
// blank lets further conditions be added directly after it.
const QString kWhereDoc = QStringLiteral("where (case when urm_plata then true else false end) ");
const QString kWhereAv = QStringLiteral("where clientFurnizor='Furnizori'");
// With no ELSE the CASE gives null for a false or null flag, and WHERE drops such rows, so this
// keeps the same rows as kWhereDoc. It is written into rows directly, without the {W} marker.
const QString kWhereUrm = QStringLiteral("where case when urm_plata then true end ");

const QString kSelAv = QStringLiteral("select * from view_balanta_avans");
const QString kOrdAv = QStringLiteral(" order by moneda,conts_avans,conta_avans,partener,data_doc,tip_doc,nr_doc");
const QString kSelCont = QStringLiteral("select * from view_partener_bal_cont");
const QString kSelBal = QStringLiteral("select * from view_partener_bal");
const QString kOrdBal = QStringLiteral("order by moneda,partener,data_sortare,nr_sortare");
// Every column the advance dataset declares, converted where it is an amount
// (the Sold lei list returns them all).
const QString kAdvanceLei = QStringLiteral(
    "select data_doc,tip_doc,nr_doc,partener,conts_avans,conta_avans,moneda,curs,sold_initial*curs as sold_initial, "
    "avans_perioada*curs as avans_perioada, repartizare_avans_perioada*curs as repartizare_avans_perioada, "
    "avans_perioada_lei, repartizare_avans_perioada_lei, sold_final_lei, clientfurnizor, eu_punct_lucru,com_int, "
    "data_sf_comanda,sold_final*curs as sold_final,sold_final_reevaluat,data_doc_com,tip_doc_com,nr_doc_com,data_incep,"
    "data_sf from view_balanta_avans");
// The lei amounts are renamed to the plain column names, so a page laid out for sold_initial or
// plata can show either currency without a second layout.
const QString kLeiColumns = QStringLiteral(
    "select view_partener_bal.sold_initial_lei as sold_initial,view_partener_bal.sold_final_lei as sold_final,"
    "view_partener_bal.val_mon_lei as val_mon,view_partener_bal.incasare_lei as incasare,view_partener_bal.plata_lei as "
    "plata, * from view_partener_bal");
const QString kSel408 = QStringLiteral("select * from view_balanta_408");
// Only the four amounts are multiplied by curs; the other columns pass unchanged under the names
// that the plain 408 query also uses.
const QString kSel408Lei = QStringLiteral(
    "select data_doc,tip_doc,nr_doc,partener,conts,conta,moneda,curs,sold_initial*curs as sold_initial, rulajcr*curs as "
    "rulajcr,rulajdb*curs as rulajdb, sold_final*curs as sold_final,data_doc_furn,tip_doc_furn,nr_doc_furn,data_incep,"
    "data_sf from view_balanta_408");

// Starts a SELECT whose five amounts are multiplied by the row's rate but keep their names. For
// view_partener_bal the last one becomes (view_partener_bal.curs*view_partener_bal.plata) as
// plata. The tail has to begin with a comma and bring the remaining columns and the FROM, as
// nothing is added between the two parts.
QString leiAmounts(const QString& view, const QString& tail) {
    QStringList parts;
    for (const char* f : {"sold_initial", "sold_final", "val_mon", "incasare", "plata"})
        parts << QStringLiteral("(%1.curs*%1.%2) as %2").arg(view, QLatin1String(f));
    return QStringLiteral("select ") + parts.join(QLatin1Char(',')) + tail;
}

const QStringList kDocAccountCodes{"FurnBalContFD6R1", "FurnBalC6R5", "FurnBalContFC6R3", "FurnBalContDPL",
                                   "FurnBalContCPL"};
// These codes read view_balanta_avans. Membership picks the supplier-side WHERE instead of the
// payment-flag one, and the advance accounts instead of the document accounts in the account
// selection. A new advance code must be added here.
const QStringList kAdvanceCodes{"FurnBalAvansD", "FurnBalAvansC", "FurnSoldAvansC", "FurnSoldAvansD",
                                "FurnBalAvansCont"};
// Used twice: the show rule offers the account tick box for these codes, and balanceRun honours
// the tick only for them.
const QStringList kAccountCodes{"FurnBalContFD6R1", "FurnBalC6R5",    "FurnBalContDPL", "FurnBalContCPL",
                                "FurnBalAvansD",    "FurnBalAvansC",  "FurnSoldAvansC", "FurnSoldAvansD",
                                "FurnBalContFC6R3"};
// Governs only whether the conversion tick box is visible. The conversion itself depends on the
// row having a lei query, which balanceRun checks.
const QStringList kLeiCodes{"FurnBalAvansC",    "FurnBalAvansD",    "FurnBalAvansCont", "FurnSoldAvansC", "FurnSoldAvansD",
                            "FurnBalContFC6R3", "FurnBalContFD6R1", "FurnBalContDPL",   "FurnBalContCPL", "FurnBalFC6R4",
                            "FurnBalC6R5",      "FurnBalSocR3",     "FurnBalFD6R2"};
// These codes show a balance at one date: the start date is hidden, and for a printed page
// balanceRun sets it to the first day of the end month.
const QStringList kSoldCodes{"FurnSoldAvansC", "FurnSoldAvansD"};

ReportQuery q(const QString& view, const QString& select, const QString& where, const QString& order,
              const QString& ds) {
    return ReportQuery{view, select, where, order, ds};
}

// A WHERE of blanks counts as none.
ReportQuery resolve(ReportQuery query, const QString& base) {
    // The query comes in by value, so the row in the table keeps its marker for the next run. A
    // WHERE of just {W} becomes the whole base clause, for example where
    // clientFurnizor='Furnizori'. A WHERE without the marker stays as written, so neither the base
    // nor an account selection reaches it.
    query.where.replace(W, base);
    // This test has to follow the replacement, since the marker itself would count as text.
    if (query.where.trimmed().isEmpty()) query.where.clear();
    return query;
}

// The run of one code: the workbook first (it ends the run), else the page.
void balanceRun(ListReportScreen& s, const ListCode& r, const QString& code) {
    // Without a report context the class is passed as an empty string; the clause is chosen by the
    // code alone, so the result is the same.
    const kvo::IReportContext* ctx = kvo::reportContext();
    QString base = TfrmListeFurnizori_Balante::baseWhere(ctx ? ctx->reportClass() : QString(), code);
    // The code is tested as well as the tick, because a hidden tick box can still be checked.
    if (s.chc->isChecked() && kAccountCodes.contains(code)) {
        using C = TfrmList_Clienti_Balante;
        const bool advance = kAdvanceCodes.contains(code);
        // The selection is appended to a fresh clause, so it has to continue a WHERE that is
        // already there. FurnSoldAvansC, for instance, starts from kWhereAv and selects advance
        // accounts, while FurnBalContDPL starts from kWhereDoc and selects document accounts.
        base = advance ? kWhereAv : kWhereDoc;
        base += C::selectAccounts(advance ? C::Accounts::Advance : C::Accounts::Document, QStringLiteral("Furnizori"),
                                  QStringLiteral("urm_plata"));
    }
    // Codes without a workbook query, such as FurnBalGrFactD, pass this branch even when the box
    // is ticked and go on to print the page.
    if (s.chbxls->isChecked() && r.excelVariant) {
        const ReportQuery e = resolve(r.excel.value_or(r.report), base);
        const kvo::PeriodDates dates = s.datesFor(r);  // the start as entered, also for the Sold codes
        s.exportExcel(s.dataset(e.dataset), [&] { return s.callBuilder(r, e, dates); });
        return;
    }
    if (kSoldCodes.contains(code)) {
        const QDate end = s.cxDateEdit2->date();
        // An end date of 17 March gives a start of 1 March. It is written into the hidden date box
        // itself, so it must happen before datesFor reads the dates for the builder.
        s.cxDateEdit1->setDate(QDate(end.year(), end.month(), 1));
    }
    // Testing has_value here is what makes the dereference on the next line valid; with no lei
    // query the plain report is used and the page is told so through the same flag.
    const bool lei = s.chbLei->isChecked() && r.reportLei.has_value();
    const ReportQuery report = resolve(lei ? *r.reportLei : r.report, base);
    kvo::db::Query& ds = s.dataset(report.dataset);
    // Closes the dataset when the builder returns false and also after printing. It stands before
    // both, so the rows remain open while the page reads them.
    struct Close {
        kvo::db::Query& ds;
        ~Close() { ds.close(); }
    } close{ds};
    if (!s.callBuilder(r, report, s.datesFor(r))) return;
    // the partner-and-account page reads the rows of whichever list ran
    s.project(kProject).setDataConnection(QStringLiteral("RvCon_balanta"), &ds);
    s.printPage(r.project, r.page, lei, r);
}

// Makes one table row with the settings the balances share. An empty page name means the page is
// called like the code: FurnBalAvansC prints page FurnBalAvansC, while FurnBalContFD6R1 names its
// page FurnBalContFDR1.
ListCode row(const QString& code, const QString& page, ReportQuery report, std::optional<ReportQuery> lei,
             std::optional<ReportQuery> excel) {
    ListCode c;
    c.codes = QStringList{code};
    c.partnerKind = QStringLiteral("da_nu_furnizor");
    c.report = std::move(report);
    c.reportLei = std::move(lei);
    c.excel = std::move(excel);
    // Derived from the argument, so passing std::nullopt as the workbook query is enough to switch
    // the workbook off for a code.
    c.excelVariant = c.excel.has_value();
    c.family = DateFamily::Balance;
    c.project = kProject;
    c.page = page.isEmpty() ? code : page;
    c.leiParam = true;
    c.hook = balanceRun;
    return c;
}

QList<ListCode> balanceCodes() {
    QList<ListCode> t;
    // ---- advances
    const ReportQuery avAll = q({}, kSelAv, W, kOrdAv, DS_AV);
    // The page lists single documents, but the workbook sums them per currency and account pair.
    // The GROUP BY sits in the order part because it must come after the WHERE that replaces {W}.
    t << row("FurnBalAvansCont", {}, avAll, std::nullopt,
             q({}, "select moneda,conts_avans,conta_avans,sum(sold_initial) as si,sum(avans_perioada) as avans,"
                   "sum(repartizare_avans_perioada) as repartiz,sum(sold_final) as sf,sum(sold_final_reevaluat) as "
                   "sf_reev,data_incep,data_sf from view_balanta_avans",
               W, " group by moneda,conts_avans,conta_avans,data_incep,data_sf order by moneda,conts_avans,conta_avans",
               DS_AV));
    const QString sums = QStringLiteral(
        "select moneda,curs,conts_avans,conta_avans,partener,data_doc,tip_doc,nr_doc,data_doc_com,tip_doc_com,nr_doc_com,"
        "eu_punct_lucru,com_int,data_sf_comanda,sum(sold_initial) as sold_initial,sum(avans_perioada) as avans_perioada,"
        "sum(repartizare_avans_perioada) as repartizare_avans_perioada,sum(sold_final) as sold_final,"
        "sum(sold_final_reevaluat) as sold_final_reevaluat,sum(avans_perioada_lei) as avans_perioada_lei,"
        "sum(repartizare_avans_perioada_lei) as repartizare_avans_perioada_lei,sum(sold_final_lei) as sold_final_lei,"
        "data_incep,data_sf,clientfurnizor from view_balanta_avans");
    // Repeats each column that sums selects without an aggregate; a column added there must be
    // added here too, or the database rejects the query.
    const QString sumsGroup = QStringLiteral(
        " group by moneda,curs,conts_avans,conta_avans,partener,data_doc,tip_doc,nr_doc,data_doc_com,tip_doc_com,"
        "nr_doc_com,eu_punct_lucru,com_int,data_sf_comanda,data_incep,data_sf,clientfurnizor order by moneda,conts_avans,"
        "conta_avans,partener");
    const ReportQuery avDetail = q({}, kSelAv, W, " order by moneda,conts_avans,conta_avans,partener,data_doc,tip_doc,nr_doc",
                                   DS_AV);
    // This workbook adds up rows that share the same document, order and rate, whereas
    // FurnBalAvansD below exports the rows of the view as they are.
    t << row("FurnBalAvansC", {}, avAll, q({}, kAdvanceLei, W, kOrdAv, DS_AV), q({}, sums, W, sumsGroup, DS_AV));
    t << row("FurnBalAvansD", {}, avAll, q({}, kAdvanceLei, W, kOrdAv, DS_AV), avDetail);
    // The two Sold codes share the queries of FurnBalAvansD and differ only in code and page name.
    for (const QString& code : kSoldCodes)
        t << row(code, {}, avAll, q({}, kAdvanceLei, W, kOrdAv, DS_AV), avDetail);
    // ---- notes not invoiced (408)
    const ReportQuery q408 = q({}, kSel408, QString(), " order by moneda,conts,conta,partener,data_doc,tip_doc,nr_doc ",
                               DS_408);
    const ReportQuery q408Lei = q({}, kSel408Lei, QString(), " order by moneda,conts,conta,partener", DS_408);
    // The 408 rows leave the WHERE empty and carry no marker, so the base clause computed in
    // balanceRun is not applied to them.
    t << row("FurnBal408D", {}, q408, q408Lei, q({}, kSel408, QString(), " order by moneda,conts,conta,partener", DS_408));
    // Same pages' data as FurnBal408D, but the workbook holds one line per currency, account pair
    // and partner, with the opening balance, both movements and the closing balance summed.
    t << row("FurnBal408C", {}, q408, q408Lei,
             q({}, "select moneda,conts,conta,partener,sum(sold_initial) as si,sum(rulajcr) as cr,sum(rulajdb) as db,"
                   "sum(sold_final) as sf, data_incep,data_sf from view_balanta_408",
               QString(), " group by moneda,conts,conta,partener,data_incep,data_sf order by moneda,conts,conta,partener",
               DS_408));
    // ---- posting accounts
    t << row("FurnBalContFD6R1", "FurnBalContFDR1",
             q(VC, "select view_partener_bal_cont.*, partener.cod_cci from view_partener_bal_cont left outer join partener "
                   "on view_partener_bal_cont.partener = partener.partener",
               W, " order by view_partener_bal_cont.conts_doc,view_partener_bal_cont.conta_doc,view_partener_bal_cont."
                  "partener,view_partener_bal_cont.data_sortare,view_partener_bal_cont.nr_sortare",
               DS_CONT),
             q(VC, leiAmounts(VC, ", partener.cod_cci, view_partener_bal_cont.* from view_partener_bal_cont left outer "
                                  "join partener on view_partener_bal_cont.partener = partener.partener "),
               W, " order by view_partener_bal_cont.conts_doc,view_partener_bal_cont.conta_doc,view_partener_bal_cont."
                  "partener,view_partener_bal_cont.data_sortare,view_partener_bal_cont.nr_sortare",
               DS_CONT),
             q(VC, "select conts_doc,conta_doc,moneda,view_partener_bal_cont.partener,data_doc,tip_doc,nr_doc,sold_initial,"
                   "val_mon,plata,nr_doc_com,data_doc_com,sold_final,sold_final_reevaluat,partenerpl,data_sortare,"
                   "nr_sortare, partener.cod_cci from view_partener_bal_cont left outer join partener on "
                   "view_partener_bal_cont.partener = partener.partener",
               W, " order by view_partener_bal_cont.conts_doc,view_partener_bal_cont.conta_doc,view_partener_bal_cont."
                  "partener,view_partener_bal_cont.data_sortare,view_partener_bal_cont.nr_sortare",
               DS_CONT));
    // Takes the workbook query from the row appended just above, so this line must stay directly
    // after FurnBalContFD6R1; a row added in between would supply its own query instead.
    const ReportQuery contExcelD = t.last().excel.value();
    // The condensed workbook for FurnBalContCPL and FurnBalContFC6R3: documents are summed per
    // currency, account pair, partner and partenerpl.
    const ReportQuery contExcelC =
        q({}, "select moneda,conts_doc,conta_doc,partener,partenerpl,sum(sold_initial) as si,sum(val_mon) as cr,"
              "sum(plata) as pl,sum(sold_final)as sf,sum(sold_final_reevaluat) as sf_reev  from view_partener_bal_cont ",
          W, " group by moneda,conts_doc,conta_doc,partenerpl,partener order by moneda,conts_doc,conta_doc,partener,partenerpl",
          DS_CONT);
    {
        ListCode c = row("FurnBalContDPL", {}, q({}, kSelCont, W, " order by conts_doc,conta_doc,partener,partenerpl, "
                                                                  "data_sortare,nr_sortare", DS_CONT),
                         std::nullopt, contExcelD);
        c.excel->view = VC;
        t << c;
    }
    t << row("FurnBalContCPL", {}, q({}, kSelCont, W, " order by conts_doc,conta_doc,partener,partenerpl,data_sortare,nr_sortare",
                                     DS_CONT),
             std::nullopt, contExcelC);
    t << row("FurnBalContFC6R3", "FurnBalContFCR2",
             q({}, kSelCont, W, " order by conts_doc,conta_doc,partener,data_sortare,nr_sortare", DS_CONT),
             q({}, leiAmounts(VC, ", view_partener_bal_cont.* from view_partener_bal_cont "), W,
               " order by conts_doc,conta_doc,partener,data_sortare,nr_sortare", DS_CONT),
             contExcelC);
    // ---- per supplier
    const QString excelC5 = QStringLiteral(
        "select view_partener_bal.sold_initial_lei as sold_initial,view_partener_bal.sold_final_lei as sold_final,"
        "view_partener_bal.val_mon_lei as val_mon,view_partener_bal.incasare_lei as incasare,view_partener_bal.plata_lei "
        "as plata, view_partener_bal.* from view_partener_bal");
    // Here the lei amounts are worked out as rate times amount, unlike excelC5, which reads the
    // ready _lei columns of the same view.
    const QString partnerLei = leiAmounts(VB, QStringLiteral(", view_partener_bal.* from view_partener_bal"));
    // The plain page reads the account view through DS_CONT, while the lei page and the workbook
    // read view_partener_bal through DS_BAL. This is why balanceRun takes the dataset from the
    // query it resolved and ties it to the project on each printed run.
    t << row("FurnBalC6R5", "FurnBalCSoc6R5", q({}, kSelCont, W, " order by conts_doc,conta_doc", DS_CONT),
             q({}, partnerLei, W, " order by partener,data_sortare,nr_sortare", DS_BAL),
             q({}, excelC5, W, "order by moneda,partener,data_sortare,nr_sortare", DS_BAL));
    // The two page queries have a fixed WHERE; only the workbook takes the base clause through
    // {W}.
    t << row("FurnBalSocR3", {}, q({}, kSelBal, kWhereUrm, kOrdBal, DS_BAL), q({}, partnerLei, kWhereUrm, kOrdBal, DS_BAL),
             q({}, excelC5, W, "order by moneda,partener,data_sortare,nr_sortare", DS_BAL));
    // The left outer join adds cod_cci and still keeps balance rows whose partner has no match.
    // Both tables have a partener column, so the names in the sorting are qualified.
    t << row("FurnBalFD6R2", "FurnBalFD6R",
             q(VB, "select view_partener_bal.*, partener.cod_cci from view_partener_bal left outer join partener on "
                   "view_partener_bal.partener = partener.partener ",
               kWhereUrm, "order by view_partener_bal.moneda,view_partener_bal.partener,view_partener_bal.data_sortare,"
                          "view_partener_bal.nr_sortare",
               DS_BAL),
             q({}, kLeiColumns, kWhereUrm, kOrdBal, DS_BAL),
             q({}, "select view_partener_bal.moneda as moneda,view_partener_bal.partener as partener,view_partener_bal."
                   "data_doc as data_doc,view_partener_bal.tip_doc as tip_doc,view_partener_bal.nr_doc as nr_doc,"
                   "view_partener_bal.sold_initial_lei as sold_initial,view_partener_bal.val_mon_lei as val_mon,"
                   "view_partener_bal.plata_lei as plata,view_partener_bal.incasare_lei as incasare,view_partener_bal."
                   "sold_final_lei as sold_final from view_partener_bal",
               W, "order by moneda,partener,data_sortare,nr_sortare", DS_BAL));
    // The page shows documents, while the workbook gives one line per currency and supplier with
    // the lei amounts summed.
    t << row("FurnBalFC6R4", {}, q({}, kSelBal, kWhereUrm, kOrdBal, DS_BAL),
             q({}, kLeiColumns, QStringLiteral("where case when urm_plata then true end"), kOrdBal, DS_BAL),
             q(VB, "select view_partener_bal.partener as Partener,sum(view_partener_bal.sold_initial_lei) as SsoldInitial,"
                   "sum(view_partener_bal.val_mon_lei) as Facturat,sum(view_partener_bal.plata_lei) as Platit,"
                   "sum(view_partener_bal.sold_final_lei) as SoldFinal ,view_partener_bal.moneda from view_partener_bal",
               W, " group by moneda,partener order by moneda,partener", DS_BAL));
    // Both codes sort by gr_doc ahead of the partner, which keeps the documents of one group
    // together on the page. They differ only in code and page name.
    for (const QString& code : {QStringLiteral("FurnBalGrFactD"), QStringLiteral("FurnBalGrFactC")})
        t << row(code, {}, q({}, kSelBal, kWhereUrm, "order by moneda,gr_doc,partener,data_sortare,nr_sortare", DS_BAL),
                 q({}, kLeiColumns, QStringLiteral("where case when urm_plata then true end"),
                   "order by moneda,gr_doc,partener,data_sortare,nr_sortare", DS_BAL),
                 std::nullopt);
    return t;
}

}  // namespace

QString TfrmListeFurnizori_Balante::baseWhere(const QString& reportClass, const QString& code) {
    // A supplier balance lists suppliers (their advances for the advance
    // codes) whatever the class of its catalogue row: the classes "Balanta
    // Furnizori" and "Avansuri" and any other give the clause the code's view
    // has (the advance view has no payment flag, the ledger views no side
    // column).
    Q_UNUSED(reportClass);
    return kAdvanceCodes.contains(code) ? kWhereAv : kWhereDoc;
}

TfrmListeFurnizori_Balante::TfrmListeFurnizori_Balante(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Balante furnizori"));
    // the names the chooser knows the date controls by
    Label2->setObjectName(QStringLiteral("Label1"));
    Label2->setText(QStringLiteral("DataInceputBalanta"));
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    // Object names are shifted against the members: the member Label3 carries the object name
    // Label2, and the member Label2 carries Label1. A search by object name therefore finds
    // another label than the member of that name.
    Label3->setObjectName(QStringLiteral("Label2"));
    Label3->setText(QStringLiteral("DataSfarsitBalanta"));
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    chc->setText(QStringLiteral("Selectie conturi"));
    chbLei->setText(QStringLiteral("Conversie Lei"));
    setCodes(balanceCodes());
    setShowRules({
        workingMonthRule(),
        {{}, [](ListReportScreen& s, const QString& code) {
             // Visibility is set both ways at each showing, so a normal balance opened after a
             // Sold code gets its start date and label back.
             const bool sold = kSoldCodes.contains(code);
             s.Label2->setVisible(!sold);
             s.cxDateEdit1->setVisible(!sold);
             s.Label3->setText(sold ? QStringLiteral("Data Sold :") : QStringLiteral("DataSfirsitBalanta"));
             s.ChCont->hide();
             s.chloc->hide();
             s.chp->show();
             s.chgrp->show();
             s.chbxls->show();
             // Both optional tick boxes follow the code lists above, so a new code shows neither
             // until it is added there.
             s.chc->setVisible(kAccountCodes.contains(code));
             s.chbLei->setVisible(kLeiCodes.contains(code));
         }},
    });
}

KVO_REGISTER_SCREEN(TfrmListeFurnizori_Balante, frmListeFurnizori_Balante, kvo::screens::Mode::Modal);
