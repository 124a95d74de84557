/*
 * Describes the stock movement, balance and stock card lists as a table of codes, each with its
 * query, order, dataset and printed page, and leaves the common run to ListReportScreen. The
 * constructor builds five tick lists, hands over the table and installs a show rule that sets the
 * period and fills the lists. listsFor decides which tick lists a code has; applyCodeRules uses it
 * for what is visible and listFilter for what is filtered, so the two agree. runWhere joins that
 * filter with the row's own condition. The traceability code and the two retail balances by code
 * go through hooks instead of the plain run.
 */
#include "lists/suppliers_stock/u_frmListStoc_Miscari.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using kvo::lists::Builder;
using kvo::lists::DateFamily;
using kvo::lists::ListCode;
using kvo::lists::ReportQuery;

namespace {

// ---------------------------------------------------------------- SQL

const QString kSqlMagazie = QStringLiteral("select magazie,den_magazie from magazie where not discontinued order by magazie");
// Only document types that take stock out or bring it in are offered; other types could not match
// a stock movement.
const QString kSqlTipDoc = QStringLiteral("select tip_doc from tip_doc where stoc_iesire or stoc_intrare order by tip_doc");
const QString kSqlPunctLucru = kvo::lists::activeWorkPointsSql();
const QString kSqlComInt = QStringLiteral("select com_int from com_int order by com_int");
// The accounts offered are those that occur in the balance view. The list is shown just for the
// codes in kAccountCodes.
const QString kSqlCont =
    QStringLiteral("select distinct conts_stoc  from view_stoc_la_data_balanta_ampuc order by conts_stoc");

const QString kMiscE = QStringLiteral("select * from view_stoc_misc_e ");
const QString kMisc = QStringLiteral("select * from view_stoc_misc ");
const QString kBal = QStringLiteral("select * from view_stoc_la_data_balanta_ampuc ");
const QString kMiscRColumns = QStringLiteral(
    "select magazie_sursa, den_magazie, data_doc, tip_doc, nr_doc, articol, cod_art, um, pret, cant, valoare_stoc, ie, "
    "eu_punct_lucru, partener, com_int, loc, scv, gr_chelt_ven_postc, conts_db, conta_db, conts_cr, conta_cr, "
    "data_incep, data_sf from view_stoc_misc ");
// The workbook of Lcontr uses this shorter set of columns, while its printed page reads the whole
// view through kMiscE. Both are sorted by the same order1.
const QString kLcontrExcel = QStringLiteral(
    "select magazie_sursa, den_magazie, articol, um, tip_doc, nr_doc, data_doc, cant, pret, valoare_stoc, com_int, "
    "den_comanda from view_stoc_misc_e ");
// Adds the destination warehouse to each movement, joined on the full document key of date, type
// and number; the left join keeps a movement whose document is not found. The key columns exist on
// both sides of the join, so conditions and sorting on them must carry the view_stoc_misc_e prefix
// or they are ambiguous. The doc subselect exposes just the key and magazie_dest, which lets
// conts_db and conta_db stay without a prefix. luna is the first day of the month: 17 March
// becomes 1 March.
const QString kTransferuri = QStringLiteral(
    "select date_trunc('month',view_stoc_misc_e.data_doc) as luna, view_stoc_misc_e.*, doc.magazie_dest "
    "from view_stoc_misc_e left join (select data_doc, tip_doc, nr_doc, magazie_dest from doc) as doc "
    "on doc.data_doc = view_stoc_misc_e.data_doc and doc.tip_doc = view_stoc_misc_e.tip_doc "
    "and doc.nr_doc = view_stoc_misc_e.nr_doc ");
// Stops before "from" on purpose: the page of LMiscR13 appends data_incep and data_sf to it, while
// the workbook goes straight on to the view. A column added here reaches both.
const QString kMiscR13Columns = QStringLiteral(
    "select data_doc, scv, data_doc_i, scv_i, valoare_stoc_i, valoare_stoc_e, valoare_stoc, cant, pret, cant_i, "
    "cant_e, tip_doc, nr_doc, tip_doc_i, nr_doc_i, magazie_sursa, den_magazie, partener, articol, cod_art, um, "
    "conts_stoc, conta_stoc, conts_coresp, conta_coresp");
const QString kMiscR13Order = QStringLiteral(
    " order by magazie_sursa, tip_doc,data_doc,nr_doc,conts_coresp,conta_coresp,conts_stoc,conta_stoc,articol,pret,um ");

// The same retail select built with and without the view prefix: kRetailA serves the two balances
// by article code, whose order uses prefixed names, and kRetailB serves LBalContMagPI_PA.
const QString kRetailA = kvo::lists::retailBalanceSelect(QStringLiteral("view_stoc_la_data_balanta_ampuc."));
const QString kRetailB = kvo::lists::retailBalanceSelect(QString());
// Article codes are text, so they are turned into numbers for sorting: as text '10' comes before
// '9', as numbers 9 comes first. The leading '0' does not change the value ('0' || '25' is 25) and
// gives to_number a digit to read when the code is empty.
const QString kCodeOrder = QStringLiteral(
    "order by magazie_sursa,conts_stoc, conta_stoc,to_number('0'||view_stoc_la_data_balanta_ampuc.cod_art,'9999999'),"
    "view_stoc_la_data_balanta_ampuc.articol, view_stoc_la_data_balanta_ampuc.um, pret");
// Used for workbooks only: LBalContMagC and LBalContMagPI_PA pair it with the account ending,
// LBalMagContC with the warehouse ending. Their printed pages read the balance through other
// selects, so a change here does not alter the pages.
const QString kTotals = kvo::lists::balanceTotalsSelect();
const QString kTotalsByAccount = kvo::lists::balanceTotalsByAccount();
const QString kTotalsByWarehouse = kvo::lists::balanceTotalsByWarehouse();
const QString kBalOrder = QStringLiteral("order by conts_stoc, conta_stoc,magazie_sursa,articol, um, pret");

// The closing balance is worked out per row as opening plus entries less exits. Each term needs
// its coalesce, since one null would make the whole sum null: with no opening balance, 10 in and 4
// out, the result is 6.
const QString kFisaSelect = QStringLiteral(
    "select view_stoc_la_data_balanta_fisa.*, coalesce(cant_sold_init,0) + coalesce(cant_i,0) - coalesce(cant_e,0) "
    "as cant_sold_final, coalesce(valoare_sold_init,0) + coalesce(valoare_stoc_i,0) - coalesce(valoare_stoc_e,0) "
    "as val_sold_final from view_stoc_la_data_balanta_fisa ");
// sortare comes before the date, so within one article, unit, price and account it decides the
// order first and the date only orders rows of equal sortare.
const QString kFisaOrder = QStringLiteral(
    " order by magazie_sursa, view_stoc_la_data_balanta_fisa.articol, um, pret, conts_stoc, "
    "conta_stoc,sortare,data_doc,tip_doc desc,nr_doc");
// Quantity card without prices or accounts: neither is selected or grouped, so rows that differ
// only in them are added together. Entries of 5 at price 10 and 3 at price 12 on the same document
// give one row with cant_i 8. The warehouse table is cut down to two columns in a subselect and
// left joined, so rows without a matching warehouse stay, with a null name.
const QString kFisaCantSelect = QStringLiteral(
    "select magazie_sursa, m.den_magazie, sortare, view_stoc_la_data_balanta_fisa.articol, um, "
    "sum(coalesce(cant_sold_init,0)) as cant_sold_init, sum(coalesce(cant_i,0)) as cant_i, "
    "sum(coalesce(cant_e,0)) as cant_e, data_doc, tip_doc, nr_doc, data_incep, data_sf, "
    "sum(coalesce(cant_sold_init,0) + coalesce(cant_i,0) - coalesce(cant_e,0)) as cant_sold_final "
    "from view_stoc_la_data_balanta_fisa left join (select magazie, den_magazie from magazie) as m "
    "on m.magazie = magazie_sursa ");
// The "group by" travels in the order slot because it has to follow the where clause, which is
// added between the select and this text. Any plain column added to kFisaCantSelect must be added
// to this grouping too, or the query is rejected.
const QString kFisaCantOrder = QStringLiteral(
    "group by magazie_sursa,m.den_magazie,view_stoc_la_data_balanta_fisa.articol,um,sortare,data_doc,tip_doc,nr_doc,"
    "data_incep,data_sf order by magazie_sursa,articol,um,sortare,data_doc");
// Workbook source of both stock card codes, LFisaMg and LFisaCantArt, whose printed pages read
// view_stoc_la_data_balanta_fisa instead.
const QString kGestSelect = QStringLiteral("select * from view_stoc_la_data_balanta_gest");
const QString kGestOrder = QStringLiteral(
    "order by magazie_sursa, view_stoc_la_data_balanta_gest.articol, um, pret, conts_stoc, conta_stoc,data_doc,"
    "tip_doc desc,nr_doc");

// Stock lines never consumed, or consumed by an exit outside the period; each
// at the value left in its lot (view_stoc_la_data: the lot less its exits).
const QString kNeMisc = QStringLiteral(
    "SELECT distinct * from(select magazie_sursa,den_magazie,articol,cod_art,data_doc,tip_doc,nr_doc,scv,cant_sold,"
    "pret,data_expirare,view_stoc_la_data.valoare_sold as valoare from view_stoc_la_data   left join doc_poz_stoc "
    "on data_doc = data_doc_i and tip_doc =tip_doc_i and nr_doc = nr_doc_i and scv =scv_i,data_list_curent  where "
    "(data_doc_i is null) or data_doc_e not between data_list_curent.data_incep and data_list_curent.data_sf ) as a ");

// Production lots of the period and the materials consumed for each.
const QString kTrasabilitate = QStringLiteral(
    "select p.produs, p.com_int, p.lot, p.ump, p.cantp, m.articol, m.um, m.grupa_articol, m.lotm, m.cantm, "
    "data_list_curent.data_incep, data_list_curent.data_sf "
    "from (select doc_poz.articol as produs, coalesce(doc_poz.com_int,doc.com_int) as com_int, doc_poz.lot, "
    "articol.um as ump, sum(doc_poz.cant) as cantp "
    "from doc_poz join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and "
    "doc.nr_doc = doc_poz.nr_doc left join articol on articol.articol = doc_poz.articol, data_list_curent "
    "where doc_poz.data_doc between data_list_curent.data_incep and data_list_curent.data_sf and doc_poz.tip_doc ='NP' "
    "and doc_poz.lot is not null "
    "group by doc_poz.articol, coalesce(doc_poz.com_int,doc.com_int), doc_poz.lot, articol.um) as p "
    "left join (select doc_poz_stoc.bsi, i.articol, a.um, a.grupa_articol, coalesce(doc_poz_stoc.lot, i.lot) as lotm, "
    "sum(doc_poz_stoc.cant) as cantm from doc_poz_stoc join doc_poz i on i.data_doc = doc_poz_stoc.data_doc_i and "
    "i.tip_doc = doc_poz_stoc.tip_doc_i and i.nr_doc = doc_poz_stoc.nr_doc_i and i.scv = doc_poz_stoc.scv_i "
    "left join articol a on a.articol = i.articol where doc_poz_stoc.bsi is not null "
    "group by doc_poz_stoc.bsi, i.articol, a.um, a.grupa_articol, coalesce(doc_poz_stoc.lot, i.lot)) as m "
    "on p.lot = m.bsi cross join data_list_curent "
    "order by p.produs, p.com_int, p.lot, m.grupa_articol, m.articol");

// ---------------------------------------------------------------- codes

const QStringList kNoExcelBox{"Lcontrt", "LContContrC", "LContrC", "LMagContrC", "LTransferuriD", "LTransferuriC"};
// These codes offer the account tick list; for the others listsFor turns it off, so no account
// condition enters their filter.
const QStringList kAccountCodes{"LBalV",         "LBalMagContC",  "LBalContMagC",  "LBalContMagPI_PA",
                                "LBalMagCodPID", "LBalMagCodPVD", "LBalV_Data_Ies"};
// LBCDest and LMiscR14 already fix the document type in their own row condition, so a ticked type
// could only repeat that condition or empty the list.
const QStringList kNoDocTypeCodes{"LBCDest", "LMiscR14", "LBalV", "LTrasabilitate"};
// codeTable has no row for these codes; runUnlisted answers them with the message below.
const QStringList kInProgressCodes{"LBCGrupe", "LMiscMg", "Ldoc"};
const QString kInProgress = QStringLiteral("Functie in curs de elaborare.....");

// where is an extra condition, not a whole clause: runWhere appends it to a clause that already
// starts with "where", so it must be empty or begin with " and ".
ReportQuery rq(const QString& select, const QString& where, const QString& order, const QString& dataset) {
    return ReportQuery{QString(), select, where, order, dataset};
}

// Sets what the codes share, the article builder and the document period; a row that needs
// something else changes it afterwards, as the traceability row does. excel and excelVariant are
// separate: a code can have a workbook (excelVariant true) without a query of its own for it
// (excel empty), as LMiscR, LMiscR11 and LNeMisc do.
ListCode row(const QStringList& codes, const ReportQuery& report, const QString& project, const QString& page,
             std::optional<ReportQuery> excel, bool excelVariant) {
    ListCode r;
    r.codes = codes;
    r.builder = Builder::CreateSqlArticol;
    r.report = report;
    r.excel = std::move(excel);
    r.excelVariant = excelVariant;
    r.family = DateFamily::DocPeriod;
    r.project = project;
    r.page = page;
    return r;
}
// A code without a workbook: "Export Excel" prints the page.
ListCode printOnly(const QString& code, const ReportQuery& report, const QString& project, const QString& page) {
    return row({code}, report, project, page, std::nullopt, false);
}
// Leave excel out when the workbook needs no select or order different from the page; pass it when
// it does, as LMiscR2 does to sort by document before article.
ListCode withExcel(const QString& code, const ReportQuery& report, const QString& project, const QString& page,
                   std::optional<ReportQuery> excel = std::nullopt) {
    return row({code}, report, project, page, std::move(excel), true);
}

// Dataset names, shared by many rows. B is also the dataset that the show rule closes, so a change
// of that name affects both the balances and the opening of the window.
const QString E = QStringLiteral("dsview_stoc_misc_e");
const QString M = QStringLiteral("dsview_stoc_misc");
const QString B = QStringLiteral("dsview_stoc_la_data_balanta_ampuc");
const QString F = QStringLiteral("dsview_stoc_la_data_balanta_fisa");
const QString StocMiscari = QStringLiteral("Rv_Stoc_Miscari.rav");
const QString BalVer = QStringLiteral("Rv_lStocBalVer.rav");

// Declared ahead because codeTable stores its address as a hook, while the body comes after the
// table.
void runTrasabilitate(kvo::lists::ListReportScreen& s, const ListCode&, const QString&);

// Builds the whole table anew at each call; the constructor passes it to setCodes. A new code
// needs a row here and, where its tick lists or Excel box differ from the usual, an entry in the
// code lists above, since the table itself does not hold those rules.
QList<ListCode> codeTable() {
    // Shared by Lcontr, its workbook and Lcontrt, so a change of sorting reaches all three.
    const QString order1 = QStringLiteral("order by com_int, conts_db, conta_db, magazie_sursa, articol");
    // Shared by LMiscR3 and LMiscR1, which run the same query and differ only in the project they
    // print.
    const QString misc3 = QStringLiteral(
        "order by magazie_sursa, conts_db, conta_db, conts_cr, conta_cr, data_doc, tip_doc, nr_doc, articol");
    QList<ListCode> t{
        // movements over view_stoc_misc_e
        withExcel(QStringLiteral("Lcontr"), rq(kMiscE, {}, order1, E), QStringLiteral("Rv_LContr.rav"),
                  QStringLiteral("Report1"), rq(kLcontrExcel, {}, order1, E)),
        printOnly(QStringLiteral("Lcontrt"), rq(kMiscE, {}, QStringLiteral(" ") + order1, E), StocMiscari,
                  QStringLiteral("Report1")),
        printOnly(QStringLiteral("LContContrC"),
                  rq(kMiscE, {}, QStringLiteral(" order by conts_db, conta_db, com_int,magazie_sursa, articol"), E),
                  StocMiscari, QStringLiteral("Report2")),
        printOnly(QStringLiteral("LMagContrC"), rq(kMiscE, {}, QStringLiteral(" order by magazie_sursa,com_int"), E),
                  StocMiscari, QStringLiteral("Report3")),
        printOnly(QStringLiteral("LContrC"),
                  rq(QStringLiteral("select date_trunc('month',data_doc) as luna,view_stoc_misc_e.* from view_stoc_misc_e "),
                     {}, QStringLiteral(" order by  date_trunc('month',data_doc),com_int"), E),
                  StocMiscari, QStringLiteral("Report4")),
        printOnly(QStringLiteral("LTransferuriD"),
                  rq(kTransferuri, {},
                     QStringLiteral(" order by  view_stoc_misc_e.magazie_sursa,view_stoc_misc_e.data_doc,"
                                    "view_stoc_misc_e.nr_doc, conts_db,conta_db "),
                     E),
                  StocMiscari, QStringLiteral("Report5")),
        printOnly(QStringLiteral("LTransferuriC"),
                  rq(kTransferuri, {}, QStringLiteral(" order by  view_stoc_misc_e.magazie_sursa, conts_db,conta_db "), E),
                  StocMiscari, QStringLiteral("Report6")),
        printOnly(QStringLiteral("LBCDest"),
                  rq(kMiscE, QStringLiteral(" and tip_doc = 'BC'"),
                     QStringLiteral("order by loc, magazie_sursa, conts_db, conta_db, articol"), E),
                  QStringLiteral("Rv_LBcdestD.rav"), QStringLiteral("Report1")),
        printOnly(QStringLiteral("LCentrConsMatDest"),
                  rq(QStringLiteral("select * from view_stoc_misc_e"), QStringLiteral(" and tip_doc = 'BC'"),
                     QStringLiteral("order by loc, conts_db, conta_db"), E),
                  QStringLiteral("Rv_LCentrConsMatDest.rav"), QStringLiteral("Report1")),
        withExcel(QStringLiteral("LMiscR2"),
                  rq(kMiscE, {},
                     QStringLiteral("order by magazie_sursa, articol, conts_db, conta_db, conts_cr, conta_cr, data_doc, "
                                    "tip_doc, nr_doc"),
                     E),
                  QStringLiteral("Rv_LMiscR2.rav"), QStringLiteral("Report1"),
                  rq(kMiscE, {},
                     QStringLiteral("order by magazie_sursa,data_doc, tip_doc, nr_doc, articol, conts_db, conta_db, "
                                    "conts_cr, conta_cr "),
                     E)),
        withExcel(QStringLiteral("LMiscR"),
                  rq(kMiscRColumns, {},
                     QStringLiteral("order by magazie_sursa, tip_doc,data_doc, nr_doc, conts_cr, conta_cr, articol, pret"), E),
                  QStringLiteral("Rv_LMiscR.rav"), QStringLiteral("Report1")),
        // movements over view_stoc_misc
        printOnly(QStringLiteral("LConsMatDestCom"),
                  rq(kMisc, {},
                     QStringLiteral("order by loc,com_int,articol,um,magazie_sursa, data_doc, tip_doc, nr_doc, pret"), M),
                  QStringLiteral("Rv_LConsMatDestCom.rav"), QStringLiteral("Report1")),
        printOnly(QStringLiteral("LMiscR3"), rq(kMisc, {}, misc3, M), QStringLiteral("Rv_LSahContMatCentr.rav"),
                  QStringLiteral("Report1")),
        printOnly(QStringLiteral("LMiscR1"), rq(kMisc, {}, misc3, M), QStringLiteral("Rv_LSahContMat.rav"),
                  QStringLiteral("Report1")),
        printOnly(QStringLiteral("LMiscR9"),
                  rq(kMisc, {},
                     QStringLiteral("order by ie, conts_stoc, conta_stoc, magazie_sursa, conts_coresp, conta_coresp"), M),
                  QStringLiteral("Rv_LMiscR9.rav"), QStringLiteral("Report1")),
        printOnly(QStringLiteral("LMiscR10"),
                  rq(kMisc, {}, QStringLiteral("order by magazie_sursa, articol, data_doc, tip_doc, nr_doc, pret, um"), M),
                  QStringLiteral("Rv_LMiscR10.rav"), QStringLiteral("Report1")),
        withExcel(QStringLiteral("LMiscR11"),
                  rq(kMisc, {}, QStringLiteral("order by magazie_sursa, articol, um, tip_doc"), M),
                  QStringLiteral("Rv_LMiscR11.rav"), QStringLiteral("Report1")),
        printOnly(QStringLiteral("LMiscR5"),
                  rq(kMisc, {}, QStringLiteral("order by magazie_sursa, tip_doc, data_doc, nr_doc"), M),
                  QStringLiteral("Rv_LMiscR5.rav"), QStringLiteral("Report1")),
        printOnly(QStringLiteral("LMiscR6"), rq(kMisc, {}, QStringLiteral("order by magazie_sursa, tip_doc"), M),
                  QStringLiteral("Rv_LMiscR6.rav"), QStringLiteral("Report1")),
        printOnly(QStringLiteral("LMiscR14"),
                  rq(kMisc, QStringLiteral(" and (tip_doc = 'NIR' or tip_doc = 'NP')"),
                     QStringLiteral("order by magazie_sursa, conts_cr, conta_cr, conts_db, conta_db"), M),
                  QStringLiteral("Rv_LMiscR14.rav"), QStringLiteral("Report1")),
        withExcel(QStringLiteral("LMiscR13"),
                  rq(kMiscR13Columns + QStringLiteral(", data_incep, data_sf from view_stoc_misc "),
                     QStringLiteral(" and (tip_doc='NIR' or tip_doc='NP') "), kMiscR13Order, M),
                  QStringLiteral("Rv_LMiscR13.rav"), QStringLiteral("Report1"),
                  rq(kMiscR13Columns + QStringLiteral(" from view_stoc_misc "), {}, kMiscR13Order, M)),
        // balances
        withExcel(QStringLiteral("LBalV"),
                  rq(QStringLiteral("select * from (select view_stoc_la_data_balanta_ampuc.*,den_magazie from "
                                    "view_stoc_la_data_balanta_ampuc left join magazie on magazie = magazie_sursa) as a "),
                     {}, kBalOrder, B),
                  BalVer, QStringLiteral("LBalV"), rq(kBal, {}, kBalOrder, B)),
        withExcel(QStringLiteral("LBalV_SUMCANT"), rq(kBal, {}, kBalOrder, B), BalVer, QStringLiteral("LBalV_SUMCANT"),
                  rq(QStringLiteral("select conts_stoc, conta_stoc, magazie_sursa, articol, um, pret, cant_sold_init, "
                                    "valoare_sold_init, cant_i, valoare_stoc_i, cant_e, valoare_stoc_e, cant_sold_final, "
                                    "valoare_stoc_final from view_stoc_la_data_balanta_ampuc "),
                     {}, kBalOrder, B)),
        withExcel(QStringLiteral("LBalContMagC"), rq(kBal, {}, QStringLiteral("order by conts_stoc, conta_stoc,magazie_sursa "), B),
                  BalVer, QStringLiteral("LBalContMagC"), rq(kTotals, {}, kTotalsByAccount, B)),
        withExcel(QStringLiteral("LBalContMagPI_PA"),
                  rq(kRetailB, {}, QStringLiteral("order by conts_stoc, conta_stoc,magazie_sursa "), B), BalVer,
                  QStringLiteral("LBalContMagPI_PA"), rq(kTotals, {}, kTotalsByAccount, B)),
        withExcel(QStringLiteral("LBalMagContC"),
                  rq(kBal, {}, QStringLiteral("order by magazie_sursa,conts_stoc, conta_stoc,articol, um, pret"), B),
                  BalVer, QStringLiteral("LBalMagContC"), rq(kTotals, {}, kTotalsByWarehouse, B)),
        withExcel(QStringLiteral("LBalV_Data_Ies"),
                  rq(QStringLiteral("select * from view_stoc_la_data_balanta_data_ies "), {},
                     QStringLiteral("order by magazie_sursa,conts_stoc, conta_stoc,articol, um, pret"),
                     QStringLiteral("dsview_stoc_la_data_balanta_data_ies")),
                  BalVer, QStringLiteral("LBalV_Data_Ies")),
        printOnly(QStringLiteral("LCentrCont"),
                  rq(QStringLiteral("select * from view_stoc_la_data_balanta_ampuc"), {},
                     QStringLiteral("order by conts_stoc, conta_stoc,magazie_sursa"), B),
                  QStringLiteral("Rv_LCentrCont.rav"), QStringLiteral("Report1")),
        // stock cards
        withExcel(QStringLiteral("LFisaMg"), rq(kFisaSelect, {}, kFisaOrder, F), QStringLiteral("Rv_LFisaMagArtPret.rav"),
                  QStringLiteral("Report3"), rq(kGestSelect, {}, kGestOrder, QStringLiteral("dsview_stoc_la_data_balanta"))),
        withExcel(QStringLiteral("LFisaCantArt"), rq(kFisaCantSelect, {}, kFisaCantOrder, F),
                  QStringLiteral("Rv_LFisaMagArtPret.rav"), QStringLiteral("FisaCantArt"),
                  rq(kGestSelect, {}, kGestOrder, QStringLiteral("dsview_stoc_la_data_balanta"))),
        // special codes
        withExcel(QStringLiteral("LNeMisc"),
                  rq(kNeMisc, {}, QStringLiteral(" order by den_magazie,a.articol"), QStringLiteral("dsstoc_fara_miscari")),
                  QStringLiteral("rv_Stoc_NeMisc.rav"), QStringLiteral("LNeMisc")),
        printOnly(QStringLiteral("LNirAdMag"),
                  rq(QStringLiteral("select * from view_nir_adaos_comercial "),
                     QStringLiteral(" and (tip_doc = 'NIR' and tip_doc_fel = 'Adaos Comercial')"),
                     QStringLiteral("order by eu_punct_lucru,magazie_sursa,proc_tva,data_doc,tip_doc,nr_doc "),
                     QStringLiteral("dsview_nir_adaos_comercial")),
                  QStringLiteral("Rv_Nir_Adaos_comercial.rav"), QStringLiteral("LNirAdMag")),
    };
    // the two retail balances by code share one block
    ListCode retail = row({QStringLiteral("LBalMagCodPID"), QStringLiteral("LBalMagCodPVD")}, rq(kRetailA, {}, kCodeOrder, B),
                          BalVer, QString(), rq(kBal, {},
                                                QStringLiteral("order by magazie_sursa,conts_stoc, conta_stoc,cod_art,"
                                                               "articol, um, pret"),
                                                B),
                          true);
    // The row serves two codes and leaves its page empty, so the hook fills it in from the code
    // being run: LBalMagCodPVD prints the page LBalMagCodPVD of Rv_lStocBalVer.rav. It works on a
    // copy because the table row is const and must stay free of either code's page. From there the
    // common run goes on as for other codes.
    retail.hook = [](kvo::lists::ListReportScreen& s, const ListCode& r, const QString& code) {
        ListCode byCode = r;
        byCode.page = code;  // the page named like the code
        s.commonRun(byCode, code);
    };
    t << retail;
    // The order is left empty because kTrasabilitate ends with its own "order by", and the period
    // is already inside the select through data_list_curent.
    ListCode tras = row({QStringLiteral("LTrasabilitate")}, rq(kTrasabilitate, {}, {}, QStringLiteral("dsTrasabilitate")),
                        QStringLiteral("Rv_Trasabilitate.rav"), QStringLiteral("Report1"), std::nullopt, true);
    // With its own hook and no builder, this row gets no where clause from runWhere: the hook
    // sends the select exactly as it is written.
    tras.builder = Builder::None;
    tras.rptFiltrat = false;
    tras.hook = runTrasabilitate;
    t << tras;
    return t;
}

// Traceability: no builder and no list filter; the period is written through
// the guard and the lots are read in the same transaction.
void runTrasabilitate(kvo::lists::ListReportScreen& s, const ListCode& r, const QString&) {
    // The dataset is looked up by the name kept in the row, and closed before its SQL is replaced
    // so that the text does not change under an open result.
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    ds.close();
    ds.setSql(r.report.select);
    // The select has no parameters and reads its dates from data_list_curent, so the dates of the
    // two edits must be written there before the lots are read.
    kvo::PeriodRow period;
    period.data_incep = s.cxDateEdit1->date();
    period.data_sf = s.cxDateEdit2->date();
    // Kept as a function so that the workbook and the page read the lots in the same way. The
    // result is a constant true and does not tell whether there are rows.
    auto open = [&] {
        s.writePeriodAndRead(period, [&] { ds.open(); });
        return true;
    };
    // exportExcel gets the opener together with a dataset that is still closed, so the reading
    // happens inside the export. This branch returns before the page's own open below, which keeps
    // the query from running twice.
    if (s.chbxls->isChecked()) {
        s.exportExcel(ds, open);
        return;
    }
    // Closes the dataset on each way out of the page branch, including an exception from open or
    // printPage. It is declared before open() for that reason, and lives until printPage has
    // returned, since the page needs the rows.
    struct Close {
        kvo::db::Query& ds;
        ~Close() { ds.close(); }
    } close{ds};
    open();
    s.printPage(r.project, r.page, false, r);
}

}  // namespace

// The tick lists are created before the show rule is installed, because the rule uses all five of
// them without checking for null.
TfrmListStoc_Miscari::TfrmListStoc_Miscari(QWidget* parent) : kvo::lists::ListReportScreen(parent) {
    setObjectName(QStringLiteral("frmListStoc_Miscari"));
    setWindowTitle(QStringLiteral("Liste miscari stocuri"));
    closeAfterRun = false;  // modeless: OK leaves it open
    Label2->setText(QStringLiteral("Data de Inceput"));
    Label3->setText(QStringLiteral("Data de Sfarsit"));
    for (QCheckBox* c : {chp, chgrp, ChCont, chbLei}) c->hide();
    // Shown here as the usual state; applyCodeRules hides both again for LTrasabilitate.
    cha->show();
    chgra->show();
    // Relies on the base class having set a QVBoxLayout: with another kind of layout the cast
    // gives null and the next insertion fails. Index 1 places the tick lists right after the first
    // item of the base layout.
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    auto* lists = new QVBoxLayout;
    v->insertLayout(1, lists);
    // column names a field of the list's own query, which need not be the column filtered on: the
    // warehouses are read as magazie, but listFilter applies them to magazie_sursa.
    auto list = [&](const char* name, const char* label, const char* caption, const QString& sql,
                    const char* column) {
        return std::make_unique<kvo::lists::SelectionList>(this, lists, QLatin1String(name), QLatin1String(label),
                                                           QLatin1String(caption), sql, QLatin1String(column));
    };
    lstmagazie = list("lstmagazie", "Label3", "Filtru Magazie", kSqlMagazie, "magazie");
    lstTip_doc = list("lstTip_doc", "Label4", "Filtru tip_doc", kSqlTipDoc, "tip_doc");
    lstPunct_lucru = list("lstPunct_lucru", "Label5", "Filtru Punct Lucru", kSqlPunctLucru, "eu_punct_lucru");
    lstcom_int = list("lstcom_int", "Label6", "Filtru Comanda/Lucrare", kSqlComInt, "com_int");
    lstcont = list("lstcont", "Label7", "Filtru Cont", kSqlCont, "conts_stoc");
    connect(BitBtn3, &QPushButton::clicked, this, [this] { dseu_.close(); });

    setCodes(codeTable());
    // The cast holds because the rule is installed only on this class. dmKvo must exist by the
    // time the window is shown, since the fills use its connection directly. All five lists are
    // filled, also those the current code hides, so that a later code sent to the visible window
    // finds them ready without another fill.
    setShowRules({{{}, [](kvo::lists::ListReportScreen& s, const QString& code) {
                       auto& f = static_cast<TfrmListStoc_Miscari&>(s);
                       kvo::lists::WaitCursor wait;
                       f.dataset(B).close();
                       f.applyCodeRules(code);
                       kvo::lists::setWorkingPeriodMonth(f.cxDateEdit1, f.cxDateEdit2);
                       for (auto* l : {f.lstmagazie.get(), f.lstTip_doc.get(), f.lstPunct_lucru.get(),
                                       f.lstcom_int.get(), f.lstcont.get()})
                           l->fill(dmKvo->conKvo);
                   }}});
}

TfrmListStoc_Miscari::~TfrmListStoc_Miscari() = default;

// For LBalV the result has the account list on and the document type and order lists off. For
// LNeMisc the general rules first turn the order list on, and the last step turns it off again, so
// that step must stay after them. The warehouse and work point lists keep the defaults of Lists
// unless a code switches them off.
TfrmListStoc_Miscari::Lists TfrmListStoc_Miscari::listsFor(const QString& code) {
    Lists l;
    // Traceability takes no tick lists at all, so it leaves before the general rules, which would
    // turn the order list on.
    if (code == QLatin1String("LTrasabilitate")) return Lists{false, false, false, false, false};
    l.cont = kAccountCodes.contains(code);
    l.tip_doc = !kNoDocTypeCodes.contains(code);
    l.com_int = code != QLatin1String("LBalV");
    // stock without movement lists lots: it has no work point, order or account
    if (code == QLatin1String("LNeMisc")) l.punct_lucru = l.com_int = l.cont = false;
    return l;
}

// Changes only what is visible and clears no ticks itself. It can therefore run again whenever the
// code changes, and listFilter ignores the ticks of a list that the new code does not have.
void TfrmListStoc_Miscari::applyCodeRules(const QString& code) {
    chbxls->setVisible(!kNoExcelBox.contains(code));
    const Lists l = listsFor(code);
    const bool options = code != QLatin1String("LTrasabilitate");
    cha->setVisible(options);
    chgra->setVisible(options);
    lstmagazie->setShown(l.magazie);
    lstTip_doc->setShown(l.tip_doc);
    lstPunct_lucru->setShown(l.punct_lucru);
    lstcom_int->setShown(l.com_int);
    lstcont->setShown(l.cont);
}

// A list that the code does not show is passed as empty, even if it still has ticks from an
// earlier code, so a hidden choice cannot narrow the result unseen. The column names have no view
// prefix, so the row's select must expose each of them just once.
QString TfrmListStoc_Miscari::listFilter(const QString& code) const {
    const Lists l = listsFor(code);
    auto items = [](bool shown, const kvo::lists::SelectionList& list) { return shown ? list.selected() : QStringList(); };
    return kvo::lists::periodListFilter(
        {QStringLiteral("magazie_sursa"), items(l.magazie, *lstmagazie)},
        {{QStringLiteral("tip_doc"), items(l.tip_doc, *lstTip_doc)},
         {QStringLiteral("eu_punct_lucru"), items(l.punct_lucru, *lstPunct_lucru)},
         {QStringLiteral("com_int"), items(l.com_int, *lstcom_int)},
         {QStringLiteral("conts_stoc"), items(l.cont, *lstcont)}});
}

// The two transfer codes do not use listFilter: their select joins doc, where a plain tip_doc
// would be ambiguous, so the condition is written with the view's prefix. The choice depends on
// the code alone; row is not needed.
QString TfrmListStoc_Miscari::runWhere(const ListCode& row, const ReportQuery& q, const QString& code) const {
    Q_UNUSED(row);
    // transfer notes only: the selections do not apply
    if (code == QLatin1String("LTransferuriD") || code == QLatin1String("LTransferuriC"))
        return QStringLiteral("where view_stoc_misc_e.tip_doc = 'BT'") + q.where;
    // For LBCDest this gives the filter from the period and the ticked warehouses, work points and
    // orders, followed by " and tip_doc = 'BC'". The document type list is passed as empty there,
    // so the type is set once.
    return listFilter(code) + q.where;
}

// A code that is neither in the table nor in kInProgressCodes passes here without a message.
void TfrmListStoc_Miscari::runUnlisted(const QString& code) {
    if (kInProgressCodes.contains(code)) kvo::screens::showMessage(kInProgress);
}

// A code sent to the visible window only changes which controls are shown: the period and the
// filled lists stay as the user left them, because the show rule that resets them is not run from
// here.
KVO_REGISTER_SCREEN(TfrmListStoc_Miscari, frmListStoc_Miscari, kvo::screens::Mode::Modeless, {},
                    [](TfrmListStoc_Miscari& s) {
                        // sent again while showing: the new code's rules
                        if (s.isVisible()) s.applyCodeRules(s.currentCode());
                    });
