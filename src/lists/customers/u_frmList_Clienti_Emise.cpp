/*
 * Runs the report screen for documents issued to customers: invoices, subcontracting, markup, the
 * sales ledger and delivery notes. emiseCodes() builds one row per report code, holding the page
 * query, an optional Excel query and the hook that runs it, and the constructor hands these rows
 * to the base screen. Most rows run through emiseRun(), which tries the export first when Excel is
 * ticked and otherwise fills a dataset and prints the page; two codes replace that hook with their
 * own. Builders that differ for the export sit in a static map beside the rows, so row() has to
 * fill it before a run reads it. The query texts that name a period take it from data_list_curent.
 */
#include "lists/customers/u_frmList_Clienti_Emise.h"
#include "lists/customers/u_customerLists.h"

#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_reportParameterScreen.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_selectionDialogs.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("Rv_Clienti_Emise.rav");
const QString kProjectAdaos = QStringLiteral("Rv_Clienti_Adaos_Comercial.rav");
const QString kProjectSah = QStringLiteral("Rv_Clienti_Sah.rav");

// data_list_curent is joined by a bare comma, without a join condition, so its row is paired with
// the documents and carries the period into the page. A second row there could repeat a document.
// The left join keeps customers whose locality has no match in localit.
const QString kSelFact = QStringLiteral(
    "select doc.*,partener.gr_partener, partener.localit, localit.judet,extract( year from doc.data_doc) as an_doc, "
    "extract( month from doc.data_doc) as luna_doc,data_list_curent.data_incep as data_incep_list,data_list_curent.data_sf as "
    "data_sf_list from doc join partener on doc.partener=partener.partener join tip_doc on doc.tip_doc=tip_doc.tip_doc "
    "left join localit on partener.localit=localit.localit ,data_list_curent ");
// Both ends of the period count, and cancelled documents drop out because their data_anulare is
// filled. The text ends with a space so that more conditions can follow it.
const QString kWhFact = QStringLiteral(
    "where  tip_doc.urm_incasare and (data_doc between data_list_curent.data_incep and data_list_curent.data_sf) and data_anulare is "
    "null ");
// nullif turns a zero purchase value into null, so the percentage comes out empty instead of
// failing on a division by zero. A markup of 20 on stock worth 80 gives 25.
const QString kSelAdaosA = QStringLiteral(
    "select  view_adaos_sum_art.*, val_adaos_lei/nullif(val_stoc_pret_intrare_lei,0) * 100  as proc_adaos from "
    "view_adaos_sum_art");
// Differs from kSelAdaosA where the purchase value is null: it is taken as 1, so a markup of 20
// gives 2000 here and an empty percentage there. A stored zero still gives null in both.
const QString kSelAdaosB = QStringLiteral(
    "select  view_adaos_sum_art.*, val_adaos_lei/nullif(coalesce(val_stoc_pret_intrare_lei,1),0) * 100  as "
    "proc_adaos from view_adaos_sum_art");
// These columns are shared by both ledger SELECTs and are not aggregated, so a column added here
// must also go into the group by of kG1, kG2 and kG3.
const QString kSahCols = QStringLiteral(
    "data_doc, tip_doc, nr_doc, conts_venit, conta_venit, partener, conts_doc, conta_doc, ");
const QString kSahSums = QStringLiteral(
    "eu_punct_lucru, sum(val_poz_lei) as val_poz_lei, sum(val_poz_tva_lei) as val_poz_tva_lei, data_incep_list, "
    "data_sf_list from view_doc_poz");
// Joined at start-up from the two texts above, which must stay defined earlier in this file
// because constants are initialised in the order they are written.
const QString kSelS1 = QStringLiteral("select ") + kSahCols + kSahSums;
// The extra proc_tva splits a document into one row per VAT rate, so this SELECT has to be paired
// with kG2, the grouping that names that column.
const QString kSelS2 = QStringLiteral("select ") + kSahCols + QStringLiteral("proc_tva, ") + kSahSums;
const QString kG1 = QStringLiteral(
    " group by data_doc, tip_doc,nr_doc, conts_venit,conta_venit,partener,conts_doc,conta_doc,eu_punct_lucru,"
    "data_incep_list,data_sf_list order by conts_doc, conta_doc, conts_venit, conta_venit,partener,data_doc,tip_doc,"
    "nr_doc ");
const QString kG2 = QStringLiteral(
    " group by data_doc, tip_doc,nr_doc, conts_venit,conta_venit,partener,conts_doc,conta_doc,proc_tva,eu_punct_lucru,"
    "data_incep_list,data_sf_list order by conts_doc,conta_doc,proc_tva,conts_venit,conta_venit,partener,data_doc,"
    "tip_doc,nr_doc ");
// Groups exactly like kG1 and changes the sorting alone: eu_punct_lucru comes first, so the rows
// of one work point stay together.
const QString kG3 = QStringLiteral(
    " group by data_doc, tip_doc,nr_doc, conts_venit,conta_venit,partener,conts_doc,conta_doc,eu_punct_lucru,"
    "data_incep_list,data_sf_list order by eu_punct_lucru,conts_doc, conta_doc, conts_venit, conta_venit,partener,"
    "data_doc,tip_doc,nr_doc");
const QString kSelAvize = QStringLiteral("select * from view_avize ");
// the notes not invoiced: the view itself narrowed, for the page and the workbook
const QString kSelNefacturate =
    QStringLiteral("select * from (select * from view_avize where tip_doc_factura is null) as view_avize ");
// Sorted by loc, partner and article before the document keys, so the rows of one article for one
// partner stand next to each other.
const QString kOrdAvize = QStringLiteral(" order by loc,partener,articol,data_doc,tip_doc,nr_doc");
const QString kSelSubc = QStringLiteral("select * from view_subcontractari_emise ");

// Keys handed to dataset() by the rows. Two queries with the same key share one dataset, which is
// why the runs close what they opened.
const QString DS_DOC = QStringLiteral("dsdoc");
const QString DS_INC = QStringLiteral("dsview_doc_com_doc_fin");
const QString DS_SUBC = QStringLiteral("dsdocSubc");
const QString DS_AVIZE = QStringLiteral("dsview_avize");
const QString DS_ADAOS = QStringLiteral("dsview_adaos_sum_art");
const QString DS_POZ = QStringLiteral("dsView_doc_poz");
const QString DS_COST = QStringLiteral("dsavize_pret_cost");

// The arguments fill ReportQuery by position, so their order must follow the order of its members.
// Grouped queries pass their group by at the front of the order text, since it has to come after
// the conditions.
ReportQuery q(const QString& view, const QString& select, const QString& where, const QString& order,
              const QString& ds) {
    return ReportQuery{view, select, where, order, ds};
}

// The builder of a code's Excel block where it differs from its page's.
QHash<QString, Builder>& excelBuilders() {
    // Created on first use and shared by every instance of the screen. Building the rows again
    // replaces the same keys, so reopening the screen does not make the map grow.
    static QHash<QString, Builder> h;
    return h;
}

// Declared ahead because row() stores it as the default hook before its body appears.
void emiseRun(ListReportScreen& s, const ListCode& r, const QString& code);

// Leaving out excel means the code has no export, and leaving out excelBuilder means the export
// uses the builder of the page. The map is keyed by code, so two rows with the same code would
// share one export builder.
ListCode row(const QString& code, Builder builder, ReportQuery report, const QString& project, const QString& page,
             std::optional<ReportQuery> excel = std::nullopt, std::optional<Builder> excelBuilder = std::nullopt) {
    ListCode c = customerRow(code, builder, std::move(report), DateFamily::DocPeriod, project, page, emiseRun);
    c.excel = std::move(excel);
    if (excelBuilder) excelBuilders().insert(code, *excelBuilder);
    return c;
}

void emiseRun(ListReportScreen& screen, const ListCode& r, const QString& code) {
    // The cast holds because these rows are installed only by the constructor of
    // TfrmList_Clienti_Emise, so the hook gets a screen of that type.
    auto& s = static_cast<TfrmList_Clienti_Emise&>(screen);
    // Worked out once, so that the export and the page after a cancelled save cover the same
    // period.
    const kvo::PeriodDates dates = s.datesFor(r);
    // A code without an export query skips this block even with Excel ticked and prints its page,
    // as CLFEmMAnLunaGrfR3 does.
    if (s.chbxls->isChecked() && r.excel) {
        // The builder is changed on a copy, so the stored row keeps the page's builder for the
        // next run. CLAvExp, for example, exports with CreateSql and prints with CreateSql1.
        ListCode er = r;
        er.builder = excelBuilders().value(code, r.builder);
        kvo::db::Query& eds = s.dataset(r.excel->dataset);
        bool accepted = false;  // the save dialog was confirmed
        // The query is built inside the callback, so its cost and any selections it asks for are
        // spared when the save dialog is cancelled.
        s.exportExcel(eds, [&] {
            accepted = true;
            return s.callBuilder(er, *r.excel, dates);
        });
        // Tests the confirmed dialog and not the builder's result: if the builder gives up after a
        // file was chosen, the run still ends here without printing.
        if (accepted) return;  // a cancelled save dialog goes on to the page
    }
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    // Closes the dataset on every way out of the function, including the early return when the
    // builder reports false.
    CloseOnExit close{ds};
    if (!s.callBuilder(r, r.report, dates)) return;
    // The account restriction works on the dataset the builder has just prepared, so it has to
    // come after callBuilder() and before printing. The export branch above does not apply it.
    if (code == QLatin1String("CLFEmSubc") && s.ChCont->isChecked()) narrowToChosenAccount(ds);
    s.printPage(r.project, r.page, false, r);
}

// CLAvExpMagCost: the warehouses (optional), then the fixed query at the
// period of the edits.
void magCostRun(ListReportScreen& screen, const ListCode& r, const QString&) {
    auto& s = static_cast<TfrmList_Clienti_Emise&>(screen);
    kvo::db::Query& ds = s.dataset(DS_COST);
    // The dataset may still be open from an earlier run, and its SQL is replaced further down.
    ds.close();
    QString warehouses;
    if (s.chmag->isChecked()) {
        if (kvo::ISelectionDialogs* dialogs = kvo::selectionDialogs()) {
            const QString name = QStringLiteral("TfrmMag_select");
            const kvo::TickListDescriptor& d = kvo::ticklist::descriptor(name);
            // Removes a table left by an earlier selection, because the create statement below
            // would fail if temp_mag_listare already existed.
            kvo::ticklist::dropWorkTable(dmKvo->conKvo, d);
            // The create statement starts every warehouse with da_nu_listare false, and the filter
            // later keeps those where it is true. Warehouses marked discontinued are not offered.
            const kvo::TickListOutcome o = dialogs->showTickList(
                {name, &dmKvo->conKvo,
                 QStringLiteral("create temp table temp_mag_listare  as select magazie.magazie as magazie , cast(false as "
                                " bool) as da_nu_listare from magazie  where not discontinued order by magazie"),
                 {}});
            // After acceptance the work table must stay, since the report query reads it when
            // opened. After a cancel it is dropped and the text stays empty, so the report runs
            // over all warehouses instead of stopping.
            if (o.accepted)
                warehouses = QStringLiteral(" and magazie_dest in (select magazie from  temp_mag_listare where da_nu_listare) ");
            else
                kvo::ticklist::dropWorkTable(dmKvo->conKvo, d);
        }
    }
    // The warehouse text extends the WHERE and must therefore come before the order by. Its
    // magazie_dest is the table column and not the coalesced output column, so notes without a
    // destination, shown as 'fara', drop out once a selection is made.
    ds.setSql(TfrmList_Clienti_Emise::avizePretCostSql(warehouses) +
              QStringLiteral(" order by magazie_dest,data_doc,tip_doc,nr_doc,scv"));
    CloseOnExit close{ds};
    // The query has no date parameters and finds its period by joining data_list_curent, so the
    // opening is handed over as a callback to the step that writes the period.
    s.writePeriodAndRead(kvo::PeriodRow(s.datesFor(r)), [&] { ds.open(); });
    // The flag is cleared on a copy, so the page prints without rptFiltrat while the stored row
    // stays unchanged.
    ListCode plain = r;
    plain.rptFiltrat = false;
    s.printPage(r.project, r.page, false, plain);
}

// "Notificare Dobanda DC": rendered by the report service from the row's
// r_java_service; its answer is shown when it says something.
void notificareRun(ListReportScreen& s, const ListCode&, const QString&) {
    kvo::IReportContext* ctx = kvo::reportContext();
    // Without a report context the name is empty, and the call below is still made with it.
    const QString report = ctx ? ctx->javaService() : QString();
    const QDate today = QDate::currentDate();
    // The two date edits give the period, and the four remaining dates are all today. The report
    // name is passed twice.
    const QString answer = frmProcedures()->printRaportDataList(
        s.cxDateEdit1->date(), s.cxDateEdit2->date(), today, today, today, today, QStringLiteral("Lei"), 1.0, QString(),
        QString(), report, report, QStringLiteral("Open"), 1);
    if (!answer.trimmed().isEmpty()) kvo::screens::showMessage(answer);
}

QList<ListCode> emiseCodes() {
    QList<ListCode> t;
    const Builder S = Builder::CreateSql, S1 = Builder::CreateSql1;
    // ---- invoices (Excel: the same query in the group order)
    const ReportQuery factExcel = q("doc", kSelFact, kWhFact, " order by moneda, gr_partener, partener, data_doc", DS_DOC);
    // The code doubles as the page name, and the flag decides whether the shared export query is
    // attached. That export keeps the currency and partner group order whatever the page's order
    // is.
    for (const auto& [code, order, excel] :
         {std::tuple{QString("CLFEmGrcCliD7R7"), QString(" order by moneda, gr_partener, partener, data_doc"), true},
          std::tuple{QString("CLFEmGrfCliC"), QString(" order by moneda, gr_doc, partener"), true},
          std::tuple{QString("CLFEmDJMCDD7R2"), QString(" order by moneda, judet,localit , data_doc"), true},
          std::tuple{QString("CLFEmContCliD11R12"), QString(" order by conts_doc,conta_doc,doc.partener,data_doc,tip_doc,nr_doc"), true},
          std::tuple{QString("CLFEmCliD11R11"), QString(" order by partener, tip_doc, moneda, data_doc, nr_doc"), true},
          std::tuple{QString("CLFEmCliC"), QString(" order by moneda, partener "), true},
          std::tuple{QString("CLFEmGrfCliD7R8"), QString(" order by moneda, gr_doc, partener, data_doc"), true},
          // by month and document group, by internal order and partner group
          std::tuple{QString("CLFEmMAnLunaGrfR3"), QString(" order by moneda, an_doc, luna_doc, gr_doc, partener, data_doc"), false},
          std::tuple{QString("CLFEmComandaGrcCR7"), QString(" order by moneda, com_int, gr_partener, partener"), false}})
        t << row(code, S, q("doc", kSelFact, kWhFact, order, DS_DOC), kProject, code,
                 excel ? std::optional<ReportQuery>(factExcel) : std::nullopt);
    // ---- invoices with their collections, subcontracting
    t << row("CLFEmIncas", S,
             q("view_doc_com_doc_fin", TfrmList_Clienti_Emise::incasariSelect(), " where  urm_incasare    ",
               " order by  partener, moneda,data_doc,tip_doc,nr_doc", DS_INC),
             kProject, "CLFEmIncas",
             q("view_doc_com_doc_fin", "select * from view_doc_com_doc_fin", "where  urm_incasare    ",
               " order by  partener, moneda,data_doc,tip_doc,nr_doc", DS_INC));
    // Page and export use the same text, but the chosen account narrows the page alone, so with
    // ChCont ticked the two can hold different rows.
    t << row("CLFEmSubc", S, q("view_subcontractari_emise", kSelSubc, {}, " order by gr_doc,data_doc,tip_doc,nr_doc", DS_SUBC),
             kProject, "CLFEmSubc",
             q("view_subcontractari_emise", kSelSubc, {}, " order by gr_doc,data_doc,tip_doc,nr_doc", DS_SUBC));
    // The page receives the detail rows sorted by group and partner, while the export query sums
    // them to one row per document group and partner.
    t << row("CLFEmSubcC", S, q("view_subcontractari_emise", kSelSubc, {}, " order by gr_doc,partener", DS_SUBC), kProject,
             "CLFEmSubcC",
             q("view_subcontractari_emise",
               "select partener,gr_doc,sum(val_marfa) as val_marfa,sum(val_mon_tva) as val_mon_tva,sum(val_mon) as "
               "val_mon, sum(val_subc) as val_subc from view_subcontractari_emise ",
               {}, " group by gr_doc,partener order by gr_doc,partener", DS_SUBC));
    // ---- markup
    const ReportQuery adaosExcel = q("view_adaos_sum_art", kSelAdaosA, {}, "order by magazie_sursa, data_doc, tip_doc, nr_doc", DS_ADAOS);
    // Page names usually repeat the code, but CLAdaosGrPartGrProdC prints
    // CLAdaosGrPartenerGrProdusC. The shared export uses kSelAdaosA, so for codes on kSelAdaosB a
    // null purchase value gives an empty percentage in Excel and a number on the page. The three
    // CLImp codes have no export.
    for (const auto& [code, sel, order, page, excel] :
         {std::tuple{QString("CLAdaosGestD"), kSelAdaosA, QString("order by magazie_sursa, data_doc, tip_doc, nr_doc"), QString("CLAdaosGestD"), true},
          std::tuple{QString("CLAdaosProdusDDen"), kSelAdaosA, QString(" order by articol, data_doc, tip_doc, nr_doc"), QString("CLAdaosProdusDDen"), true},
          std::tuple{QString("CLAdaosProdusC"), kSelAdaosA, QString(" order by furnizor, articol"), QString("CLAdaosProdusC"), true},
          std::tuple{QString("CLAdaosClientC"), kSelAdaosA, QString(" order by tip_dealer, partener"), QString("CLAdaosClientC"), true},
          std::tuple{QString("CLAdaosGrProdusC"), kSelAdaosB, QString(" order by grupa_articol"), QString("CLAdaosGrProdusC"), true},
          std::tuple{QString("CLAdaosGrPartGrProdC"), kSelAdaosB, QString(" order by gr_partener,grupa_articol"), QString("CLAdaosGrPartenerGrProdusC"), true},
          std::tuple{QString("CLAdaosGrCumPrC"), kSelAdaosB, QString(" order by conts_intrare, conta_intrare, articol"), QString("CLAdaosGrCumPrC"), true},
          std::tuple{QString("CLImpAdComGD28R10"), kSelAdaosB, QString(" order by magazie_sursa,data_doc,tip_doc,nr_doc"), QString("CLImpAdComGD28R10"), false},
          std::tuple{QString("CLImpfAdComD28R9"), kSelAdaosB, QString(" order by proc_impozitare_adaos,data_doc,tip_doc,nr_doc"), QString("CLImpfAdComD28R9"), false},
          std::tuple{QString("CLImpAdComC28R11"), kSelAdaosB, QString(" order by proc_impozitare_adaos,data_doc,tip_doc,nr_doc"), QString("CLImpAdComC28R11"), false}})
        t << row(code, S, q("view_adaos_sum_art", sel, {}, order, DS_ADAOS), kProjectAdaos, page,
                 excel ? std::optional<ReportQuery>(adaosExcel) : std::nullopt);
    // ---- sales ledger by income account
    const ReportQuery sahExcel = q("view_doc_poz", kSelS1, "where urm_incasare", kG1, DS_POZ);
    // All four codes export the kSelS1 query. A document with two VAT rates on the same accounts
    // gives two rows on the CLSahMonContTVA page and one summed row in Excel. The page name of
    // that code differs from it in letter case, so it is given separately.
    for (const auto& [code, sel, group, page] :
         {std::tuple{QString("CLSahMonContCliD7R3"), kSelS1, kG1, QString("CLSahMonContCliD7R3")},
          std::tuple{QString("CLSahMonContC7R4"), kSelS1, kG1, QString("CLSahMonContC7R4")},
          std::tuple{QString("CLSahMonContTVA"), kSelS2, kG2, QString("CLSahMonContTva")},
          std::tuple{QString("CLSahContC7R5"), kSelS1, kG3, QString("CLSahContC7R5")}})
        t << row(code, S, q("view_doc_poz", sel, "where urm_incasare", group, DS_POZ), kProjectSah, page, sahExcel);
    // ---- delivery notes
    const ReportQuery avizeExcel = q("view_avize", kSelAvize, {}, kOrdAvize, DS_AVIZE);
    const QString ordPl = " order by loc,partener,partener_punct_lucru,articol,data_doc,tip_doc,nr_doc";
    // The last number picks the export: 0 none, 1 the plain note rows, 2 sums per invoice, note
    // and partner, 3 sums per note and destination, 4 the notes without an invoice.
    for (const auto& [code, sel, order, page, excel] :
         {std::tuple{QString("CLAvExpClientProdusD"), kSelAvize, kOrdAvize, QString("CLAvExpClientProdusD"), 1},
          std::tuple{QString("CLAvExpClientProdusC"), kSelAvize, kOrdAvize, QString("CLAvExpClientProdusC"), 1},
          std::tuple{QString("CLAvExpPctLucruCli"), kSelAvize, ordPl, QString("CLAvExpClientPctLucruC"), 1},
          std::tuple{QString("CLAvExpPctLucruCliD"), kSelAvize, ordPl, QString("CLAvExpClientPctLucruD"), 1},
          std::tuple{QString("CLAvExpProdusClientD"),
                     QString("select view_avize.*,partener_punct_lucru.adresa_punct_lucru from view_avize left join "
                             "partener_punct_lucru on view_avize.partener_punct_lucru=partener_punct_lucru."
                             "partener_punct_lucru "),
                     QString(" order by loc, articol,partener "), QString("CLAvExpProdusClientD"), 1},
          std::tuple{QString("CLAvExpProdusClientC"), kSelAvize, QString(" order by loc,articol,partener"), QString("CLAvExpProdusClientC"), 1},
          std::tuple{QString("CLAvExpCritProdusC"), kSelAvize, QString(" order by loc,gr_partener,articol,data_doc,tip_doc,nr_doc"), QString("CLAvExpCritProdusC"), 0},
          std::tuple{QString("CLAvExp"), kSelAvize, QString(" order by loc,data_doc,tip_doc,nr_doc,partener"), QString("CLAvExp"), 2},
          std::tuple{QString("AvFaraFacturare"), QString("select * from view_avize"), QString(" order by data_doc,tip_doc,nr_doc"), QString("AvFaraFacturare"), 3},
          std::tuple{QString("CLAvExpNefacturate"), kSelNefacturate, QString(" order by loc,data_doc,tip_doc,nr_doc"), QString("CLAvExp"), 4}}) {
        // Declared inside the loop so that they start empty for each code; otherwise one code's
        // export would carry over to the next.
        std::optional<ReportQuery> e;
        std::optional<Builder> eb;
        if (excel == 1) e = avizeExcel;
        if (excel == 2) {
            // The export goes to the dataset under DS_SUBC, apart from the page's DS_AVIZE,
            // because its grouped columns differ from those of the page.
            e = q("view_avize", "select loc,data_doc_factura,nr_doc_factura,data_doc,nr_doc,partener,sum(valoare) as valoare from view_avize ",
                  {}, " group by loc,data_doc_factura,nr_doc_factura,data_doc,nr_doc,partener order by loc,data_doc,nr_doc", DS_SUBC);
            // The page of this code is built with CreateSql1, so the different export builder has
            // to be recorded through row().
            eb = S;
        }
        if (excel == 3)
            e = q("view_avize", "select data_doc, tip_doc, nr_doc, magazie_dest, sum(valoare) as valoare, sum(valoarecutva) as valoarecutva, loc from view_avize ",
                  {}, " group by data_doc, tip_doc, nr_doc, magazie_dest, loc order by data_doc,tip_doc,nr_doc", DS_AVIZE);
        // Uses the narrowed SELECT of the page, so the workbook holds uninvoiced notes too, but in
        // the partner and article order of the other exports.
        if (excel == 4) e = q("view_avize", kSelNefacturate, {}, kOrdAvize, DS_AVIZE);
        t << row(code, S1, q("view_avize", sel, {}, order, DS_AVIZE), kProject, page, e, eb);
    }
    {
        // The page query is left blank apart from its dataset, because magCostRun() writes the SQL
        // itself. The export query is the plain note list, without the cost columns of the page.
        ListCode c = row("CLAvExpMagCost", Builder::None, q({}, {}, {}, {}, DS_COST), kProject, "CLAvExpMagCost", avizeExcel, S1);
        // the Excel block of the notes first; the page through its own path
        c.hook = [](ListReportScreen& s, const ListCode& r, const QString& code) {
            // Follows the same steps as emiseRun(), with the builder fixed here instead of looked
            // up in the map. Cancelling the save dialog goes on to the warehouse selection and the
            // page.
            if (s.chbxls->isChecked()) {
                ListCode er = r;
                er.builder = Builder::CreateSql1;
                kvo::db::Query& eds = s.dataset(DS_AVIZE);
                bool accepted = false;
                s.exportExcel(eds, [&] {
                    accepted = true;
                    return s.callBuilder(er, *r.excel, s.datesFor(r));
                });
                if (accepted) return;
            }
            magCostRun(s, r, code);
        };
        t << c;
    }
    {
        ListCode c = row("Notificare Dobanda DC", Builder::None, q({}, {}, {}, {}, DS_DOC), {}, {});
        // Replaces the emiseRun hook set by row(), which would need the project and page that this
        // row leaves empty.
        c.hook = notificareRun;
        t << c;
    }
    return t;
}

}  // namespace

// The warehouses text is appended directly after the last WHERE condition, so it must be empty or
// begin with " and ". The CASE below is written once and used twice, for the unit price and for
// the line value. With a price change on 1 June, a note of 31 May takes the year's price and one
// of 1 June the new price; without an application date the comparison is with the day after the
// note, so the year's price applies.
QString TfrmList_Clienti_Emise::avizePretCostSql(const QString& warehouses) {
    // the philatelic price: the retail price without a row for the line's
    // year, else the year's price before the application date, the new one
    // from it on
    const QString choice = QStringLiteral(
        "case when pulmet_preturi_filatelice.pret_amanunt_an_filatelic is null then %1 articol.pret_amanunt "
        "when doc_poz.data_doc < coalesce(pulmet_preturi_filatelice.data_aplicare_pret,doc_poz.data_doc+1) then %1 "
        "pulmet_preturi_filatelice.pret_amanunt_an_filatelic else %1 pulmet_preturi_filatelice.pret_amanunt_nou end");
    // Stock issues are summed per note line before the join, so a line drawn from several receipts
    // stays one row: 3 pieces at 10 and 2 at 12 give quantity 5 and cost 54. A line without issues
    // gets 0 for both. A missing rate on the document is replaced by the result of o_curs_la_data
    // for its date. The year is cast to text to be compared with an_filatelic.
    return QStringLiteral(
               "select coalesce(doc.magazie_sursa,'fara') as magazie_sursa, coalesce(doc.magazie_dest,'fara') as "
               "magazie_dest, doc.partener, doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, "
               "doc_poz.articol, doc_poz.cant, articol.um, doc_poz.pret*coalesce(doc.curs,o_curs_la_data(doc.moneda,"
               "doc.data_doc)) as pret_avz, round(doc_poz.cant*doc_poz.pret*coalesce(doc.curs,o_curs_la_data(doc.moneda,"
               "doc.data_doc)),2) as val_avz, o_moneda(doc.moneda) as moneda, ") +
           choice.arg(QString()) + QStringLiteral(" as pret_filatelic, ") +
           choice.arg(QStringLiteral("doc_poz.cant *")) +
           QStringLiteral(
               " as val_filatelica, coalesce(dps.cost,0) as val_stoc, coalesce(dps.cant_scazuta,0) as "
               "cant_scazuta_stoc, doc.val_mon as val_avz_doc, doc.da_nu_scazut_total_stoc "
               "from doc_poz join doc on doc.data_doc=doc_poz.data_doc and doc.tip_doc=doc_poz.tip_doc and "
               "doc.nr_doc=doc_poz.nr_doc join data_list_curent on doc_poz.data_doc between data_list_curent.data_incep and "
               "data_list_curent.data_sf left join articol on articol.articol=doc_poz.articol "
               "left join pulmet_preturi_filatelice on pulmet_preturi_filatelice.an_filatelic=cast(extract(YEAR from  "
               "doc_poz.data_doc) as varchar(4)) and pulmet_preturi_filatelice.articol=doc_poz.articol "
               "left join (select s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e, sum(s.cant) as cant_scazuta, "
               "sum(s.cant*i.pret) as cost from doc_poz_stoc s join doc_poz i on i.data_doc=s.data_doc_i and "
               "i.tip_doc=s.tip_doc_i and i.nr_doc=s.nr_doc_i and i.scv=s.scv_i group by s.data_doc_e, s.tip_doc_e, "
               "s.nr_doc_e, s.scv_e) dps on dps.data_doc_e=doc_poz.data_doc and dps.tip_doc_e=doc_poz.tip_doc and "
               "dps.nr_doc_e=doc_poz.nr_doc and dps.scv_e=doc_poz.scv "
               "where  (doc_poz.tip_doc='AVZ_C')  and (doc.data_anulare is null)") +
           warehouses;
}

// Puts two sets of rows together: the view's rows, showing the collected amount or the whole
// amount when nothing was collected, and an extra row for the remainder of a partly collected
// invoice. That row has val_fact 0, so the invoice value is not counted again in a total.
QString TfrmList_Clienti_Emise::incasariSelect() {
    // With an invoice of 100, 60 collected and 40 left, the first half gives val_mon 60 and the
    // second 40, together 100. An untouched invoice has a remainder equal to its value, so the
    // 0.01 test keeps it out of the second half. distinct folds the equal remainder rows of
    // several collections. The outer alias repeats the view's name, so conditions qualified with
    // it still resolve.
    return QStringLiteral(
        "select * from (select partener,moneda,data_doc,tip_doc,nr_doc,val_fact,urm_incasare,case  when "
        "coalesce(val_com,0)  =0  then val_mon else val_com end as val_mon,case when coalesce(val_com,0) =0 then "
        "rest_mon_com else null end as rest_mon_com,tip_doc_fin,nr_doc_fin,data_doc_fin,val_com,val_fin,moneda_fin,"
        "data_incep,data_sf from view_doc_com_doc_fin union all select distinct partener,moneda,data_doc,tip_doc,nr_doc,"
        "0::numeric as val_fact,urm_incasare,rest_mon_com as val_mon,rest_mon_com,null::varchar(7) as tip_doc_fin,"
        "null::varchar(15) as nr_doc_fin,null::date as data_doc_fin,null::numeric(18,2) as val_com,null::numeric(18,2) "
        "as val_fin,moneda_fin,data_incep,data_sf from view_doc_com_doc_fin where  abs(val_mon - "
        "coalesce(rest_mon_com,0))>0.01 and coalesce(rest_mon_com,0)<>0) as view_doc_com_doc_fin");
}

TfrmList_Clienti_Emise::TfrmList_Clienti_Emise(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Documente emise clienti"));
    // Object names are changed for lookup by name, while the code keeps using the inherited
    // pointers: Label2 answers to "Label1" and cxDateEdit1 to "DateTimePicker1".
    Label2->setObjectName(QStringLiteral("Label1"));
    Label2->setText(QStringLiteral("Data Inceput Document Comercial"));
    cxDateEdit1->setObjectName(QStringLiteral("DateTimePicker1"));
    Label3->setText(QStringLiteral("Data Sfarsit Document Comercial"));
    cxDateEdit2->setObjectName(QStringLiteral("DateTimePicker2"));
    chmag = new QCheckBox(QStringLiteral("Selectie magazie"), this);
    chmag->setObjectName(QStringLiteral("chmag"));
    // Inserting at the index of chbxls puts the warehouse box just above the Excel one. With
    // another kind of layout the box still belongs to the screen but is not placed in it.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(box->indexOf(chbxls), chmag);
    chbLei->hide();
    chc->hide();

    setCodes(emiseCodes());
    // Captured by value in the rule below, because the rules are kept after the constructor has
    // returned.
    const QString magCost = QStringLiteral("CLAvExpMagCost");
    // The last two rules both set ChCont: the first shows it for every code but CLAvExpMagCost,
    // the second leaves it to CLFEmSubc alone. They must keep this order, or the box would appear
    // for codes that ignore it.
    setShowRules({
        // the options unticked when the dates take the accounting month
        accountingMonthRule([](ListReportScreen& s) {
            for (QCheckBox* c : {s.chgrp, s.chp, s.chloc}) c->setChecked(false);
        }),
        {{}, [magCost](ListReportScreen& s, const QString& code) {
             const bool mag = code == magCost;
             // CLAvExpMagCost hides these boxes, chbxls among them, and shows the warehouse box in
             // their place. Hiding does not untick a box, and the hooks test the tick and not the
             // visibility.
             for (QCheckBox* c : {s.chp, s.chgrp, s.chloc, s.chbxls, s.ChCont}) c->setVisible(!mag);
             static_cast<TfrmList_Clienti_Emise&>(s).chmag->setVisible(mag);
         }},
        {{}, [](ListReportScreen& s, const QString& code) { s.ChCont->setVisible(code == QLatin1String("CLFEmSubc")); }},
    });
}

KVO_REGISTER_SCREEN(TfrmList_Clienti_Emise, frmList_Clienti_Emise, kvo::screens::Mode::Modal);
