/*
 * Offers the sales lists: lines by customer, article and agent, markup, discounts and rankings.
 * vinzariCodes describes each code by a page query and, for some, a separate Excel query, and row
 * binds them all to vinzariRun. At run time vinzariRun either exports the Excel query or sends the
 * page query through the builder and prints. The ranking texts come from topSelect and
 * supplierMarkup, whose column aliases the order texts rely on.
 */
#include "lists/customers/u_frmList_Clienti_Vinzari.h"
#include "lists/customers/u_customerLists.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QCheckBox>
#include <QLabel>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("Rv_Clienti_Vinzari.rav");
// The ranking codes print from this project, all the others from kProject, so a page name has to
// exist in the project its row names.
const QString kProjectTop = QStringLiteral("Rv_Clienti_Top_Vanzari.rav");
const QString DS_POZ = QStringLiteral("dsview_doc_poz");
const QString DS_ADAOS = QStringLiteral("dsView_adaos");
const QString DS_RABAT = QStringLiteral("dsview_doc_poz_rabat");

const QString kSelCl = QStringLiteral("select * from view_doc_poz_cl ");
const QString kSelPoz = QStringLiteral("select * from view_doc_poz ");
const QString kSelAdaos = QStringLiteral("select * from view_adaos ");
// In a like pattern only the percent sign is a wildcard and the asterisk stands for itself: a code
// such as 123* passes, 12*3 does not.
const QString kWhFilatelice = QStringLiteral(" where urm_incasare and cod_art like '%*' ");
// Holds sums beside plain columns, so it runs only with a group by on articol, partener,
// data_incep and data_sf; both uses below supply it.
const QString kSelRabatC = QStringLiteral(
    "select articol,partener,sum(cant) as cant,sum(valoare) as valoare,sum(rabat) as rabat, sum(valoarefararabat) as "
    "valoarefararabat,data_incep,data_sf from view_doc_poz_rabat ");
// the top lists over view_doc_poz: key columns, the value summed
QString topSelect(const QStringList& keys, const QString& value) {
    // For the key partener and the value val_poz_lei this yields view_doc_poz.partener, the summed
    // quantity as cant_sum and the summed value as val_sum, then the two period columns. The
    // caller must group by the same keys and both period columns. The text ends in a blank, so a
    // where can be appended directly.
    QString s = QStringLiteral(" select ");
    for (const QString& k : keys) s += QStringLiteral("view_doc_poz.") + k + QStringLiteral(", ");
    return s + QStringLiteral("sum(view_doc_poz.cant) as cant_sum, sum(view_doc_poz.") + value +
           QStringLiteral(") as val_sum,data_incep_list,data_sf_list   from view_doc_poz ");
}
// the suppliers' markup over view_adaos_sum_art (M1; M2 sums as float8)
QString supplierMarkup(bool floats) {
    // float8 sums are binary approximations, while the plain sums keep the column's own type; the
    // aliases added below are the same for both.
    const auto sum = [floats](const QString& c) {
        return floats ? QStringLiteral("sum(cast(view_adaos_sum_art.%1 as float8))").arg(c)
                      : QStringLiteral("sum(view_adaos_sum_art.%1)").arg(c);
    };
    // Markup as a percentage of the input value: 250 on 1000 gives 250 * 100 / 1000 = 25.00. A
    // divisor of zero becomes null through nullif, and a line without an input value counts as 1.
    // The float variant rounds each line to two decimals before summing, the other rounds only the
    // result: two markups of 0.004 count as 0.00 in the first and as 0.008 in the second.
    const QString proc =
        floats ? QStringLiteral(
                     "cast(sum(cast(view_adaos_sum_art.val_adaos_lei as numeric(18, 2)))*100/nullif(sum(coalesce(cast("
                     "view_adaos_sum_art.val_stoc_pret_intrare_lei as numeric(18, 2)),1)),0) as numeric(18, 2))")
               : QStringLiteral(
                     "cast(sum(view_adaos_sum_art.val_adaos_lei)*100/nullif(sum(coalesce(view_adaos_sum_art."
                     "val_stoc_pret_intrare_lei,1)),0) as numeric(18,2))");
    // The sales total is named valoare, and both supplier rankings sort by that alias, so renaming
    // it here breaks their order by.
    return QStringLiteral("select furnizor, ") + sum(QStringLiteral("val_stoc_pret_intrare_lei")) +
           QStringLiteral(" as val_stoc_pret_intrare_lei, ") + sum(QStringLiteral("val_adaos_lei")) +
           QStringLiteral(" as val_adaos_lei, ") + sum(QStringLiteral("val_stoc_pret_vinzare_lei")) +
           QStringLiteral(" as valoare, ") + proc +
           QStringLiteral(" as proc_adaos, data_incep_list, data_sf_list from view_adaos_sum_art ");
}

// Unlike x, which puts a complete statement into the select field, this keeps the parts apart for
// the builder.
ReportQuery q(const QString& view, const QString& select, const QString& where, const QString& order,
              const QString& ds) {
    return ReportQuery{view, select, where, order, ds};
}
// An Excel variant: a whole query on a dataset.
ReportQuery x(const QString& sql, const QString& ds) { return ReportQuery{{}, sql, {}, {}, ds}; }

// The Excel path needs both the ticked box and an Excel query on the row. A code without one goes
// on to the builder and the page even when the box is ticked.
void vinzariRun(ListReportScreen& s, const ListCode& r, const QString&) {
    const kvo::PeriodDates dates = s.datesFor(r);
    if (s.chbxls->isChecked() && r.excel) {
        // the variant's query as it stands, at the period of the edits
        kvo::db::Query& eds = s.dataset(r.excel->dataset);
        // The variant's text holds no dates, so the period reaches it through the PeriodRow made
        // from the same dates the page would use. The run ends here and no page follows.
        exportAtPeriod(s, eds, r.excel->select, kvo::PeriodRow(dates));
        return;
    }
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    // Created before the builder call so that a refused run and a printed one both pass through
    // it; the dataset has to last until printPage is done.
    CloseOnExit close{ds};
    if (!s.callBuilder(r, r.report, dates)) return;
    s.printPage(r.project, r.page, false, r);
}

// Fixes the document period and vinzariRun for every sales code. Leaving out the last argument
// means the code has no Excel query, which is what vinzariRun tests.
ListCode row(const QString& code, Builder builder, ReportQuery report, const QString& project, const QString& page,
             std::optional<ReportQuery> excel = std::nullopt) {
    ListCode c = customerRow(code, builder, std::move(report), DateFamily::DocPeriod, project, page, vinzariRun);
    c.excel = std::move(excel);
    c.rptFiltrat = false;  // the sales pages carry no marker
    return c;
}

QList<ListCode> vinzariCodes() {
    QList<ListCode> t;
    // In this table the rows with a where text of their own use S, and those that leave it empty
    // use S1. Keep to that split when adding a row.
    const Builder S = Builder::CreateSql, S1 = Builder::CreateSql1;
    // ---- sales lines by customer, product and agent
    const QString cl = QStringLiteral("view_doc_poz_cl");
    // Excel queries for the loop below, keyed by code. An entry whose key matches no code there is
    // never used and raises no error, so a renamed code must be changed in both places. Several of
    // them sum where the page query reads single lines: CLVanzCsProdC25R12 exports one row per
    // agent and article.
    const std::map<QString, ReportQuery> xs{
        {"CLVanzCliProdD25R10", x("select *  from view_doc_poz_cl where urm_incasare order by partener, articol ", DS_POZ)},
        {"CLVanzCsProdC25R12",
         x("select comisionar,articol,sum(cant) as cant,sum(val_poz_tot) as valCuTva,sum(val_poz_lei) as valFaraTva from "
           "view_doc_poz_cl group by comisionar,articol order by comisionar, articol",
           DS_POZ)},
        {"CLVanzCsCliC25R13",
         x("select comisionar,partener,sum(val_poz_tot) as val_cu_tva,sum(val_poz_lei) as val_fara_tva from view_doc_poz_cl "
           "group by comisionar,partener order by comisionar, partener",
           DS_POZ)},
        {"CLVanzCsCliProd",
         x("select comisionar, partener, articol, nr_doc, data_doc, scv, cant, pret, val_poz_tot, val_poz_lei from "
           "view_doc_poz_cl order by comisionar,partener,articol",
           DS_POZ)},
        {"CLVanzCsProdD25R11",
         x("select comisionar,grupa_articol,articol,data_doc,tip_doc,nr_doc,partener,cant,pret,sum(val_poz_tot) as "
           "val_cu_tva,sum(val_poz_lei) as val_fara_tva from view_doc_poz_cl group by comisionar,grupa_articol,articol,"
           "data_doc,tip_doc,nr_doc,partener,cant,pret order by comisionar,grupa_articol,articol,data_doc,nr_doc,partener",
           DS_POZ)},
        {"CLVanzGrcC25R14", x("select * from view_doc_poz_cl order by gr_partener, partener, articol", DS_POZ)},
    };
    // These codes read the same rows through kSelCl and differ in sort order and page. An empty
    // third value means that the page is named like the code; only CLVanzSubventii borrows another
    // page. The values are spelled out as QString because all tuples in the list must have one
    // type.
    for (const auto& [code, order, page] :
         {std::tuple{QString("CLVanzSubventii"), QString("order by articol"), QString("CLVanzProdC25R3")},
          std::tuple{QString("CLVanzProdC25R3"), QString("order by loc,articol"), QString()},
          std::tuple{QString("CLVanzCliProdD25R9"), QString("order by partener, articol"), QString()},
          std::tuple{QString("CLVanzCliC25R8"), QString("order by partener, articol"), QString()},
          std::tuple{QString("CLVanzCliProdD25R10"), QString("order by articol, partener, data_doc, tip_doc, nr_doc"), QString()},
          std::tuple{QString("CLVanzProdCliD"), QString("order by partener, articol, data_doc, tip_doc, nr_doc"), QString()},
          std::tuple{QString("CLVanzCsGpD25R16"), QString("order by comisionar, grupa_articol, articol"), QString()},
          std::tuple{QString("CLVanzCsProdC25R12"), QString("order by comisionar, articol"), QString()},
          std::tuple{QString("CLVanzCsCliC25R13"), QString("order by comisionar, partener"), QString()},
          std::tuple{QString("CLVanzCsCliProd"), QString("order by comisionar,partener,articol "), QString()},
          std::tuple{QString("CLVanzCsProdD25R11"), QString("order by comisionar, grupa_articol, articol"), QString()},
          std::tuple{QString("CLVanzCsProdD25R14"), QString("order by comisionar, grupa_articol, articol"), QString()},
          std::tuple{QString("CLVanzGrcC25R14"), QString("order by gr_partener, partener, articol"), QString()},
          std::tuple{QString("CLVanzGrcCli24R12"), QString("order by gr_partener, partener, articol"), QString()},
          std::tuple{QString("CLVanzPJMijTRCD24R8"), QString("order by judet, transport_mijloc, partener, articol"), QString()},
          std::tuple{QString("CLVanzCsC25R17"), QString("order by comisionar"), QString()},
          std::tuple{QString("CLVanzProodGrcD25R1"), QString("order by gr_partener, articol, judet, localit, partener"), QString()},
          std::tuple{QString("CLVanzJudLocCliC"), QString("order by judet, localit, partener"), QString()},
          std::tuple{QString("CLVanzGrpC25R7"), QString("order by articol, judet, localit, partener"), QString()},
          std::tuple{QString("CLVanzFurnPretAC30R3"), QString("order by partener, articol"), QString()},
          std::tuple{QString("CLVanzCsCodD"), QString("order by comisionar, cod_art, articol"), QString()}}) {
        const auto e = xs.find(code);
        // A code missing from the map gets nullopt and so has no export. The other branch is
        // wrapped in an optional to give the conditional a single type.
        t << row(code, S1, q(cl, kSelCl, {}, order, DS_POZ), kProject, page.isEmpty() ? code : page,
                 e == xs.end() ? std::nullopt : std::optional<ReportQuery>(e->second));
    }
    // ---- sales lines with a condition
    const QString vp = QStringLiteral("view_doc_poz");
    t << row("CLVanzFilatelice", S, q(vp, kSelPoz, kWhFilatelice, "order by grupa_articol,cod_art,pret_vanz_lei", DS_POZ),
             kProject, "CLVanzFilatelice");
    // Same rows as the list before; sorting by document within the article code replaces the sort
    // by price.
    t << row("CLVanzFilateliceDet", S,
             q(vp, kSelPoz, kWhFilatelice, "order by grupa_articol,cod_art,data_doc,tip_doc,nr_doc", DS_POZ), kProject,
             "CLVanzFilateliceDet");
    // The coalesce makes a null flag count as false, so only lines marked true are left out. The
    // page name is CLVanzSubventii, while the code of that name prints on another page.
    t << row("CLVanzProdSubventii", S,
             q(vp, kSelPoz, "where urm_incasare and coalesce(da_nu_subventie,false)=false ",
               "order by judet, articol, partener, data_doc,nr_doc ", DS_POZ),
             kProject, "CLVanzSubventii");
    // ---- markup
    const QString va = QStringLiteral("view_adaos");
    // Shared by the two supplier lists below, so both export the same workbook rows, summed per
    // supplier and article and sorted by article, although the second page sorts by article code.
    const ReportQuery x7 = x(
        "select furnizor, articol,cod_art,  sum(cant) as cant, sum(cant_stoc) as cant_stoc,sum(val_poz_lei) as "
        "val_poz_lei, sum(val_poz_tot_lei) as val_poz_tot_lei,sum(val_adaos_lei) as val_adaos_lei,data_incep_list,"
        "data_sf_list  from view_adaos  group by furnizor,articol ,cod_art,data_incep_list,data_sf_list  order by "
        "furnizor,articol",
        DS_ADAOS);
    t << row("CLVanzCsGrpC25R15", S1, q(va, kSelAdaos, {}, "order by comisionar, grupa_articol", DS_ADAOS), kProject,
             "CLVanzCsGrpC25R15");
    // The only row of this table with neither a condition nor an order text.
    t << row("CLVanzAdaosC28R12", S1, q(va, kSelAdaos, {}, {}, DS_ADAOS), kProject, "CLVanzAdaosC28R12");
    t << row("CLVanzFurnProdC30R2", S, q(va, kSelAdaos, "where urm_incasare ", "order by furnizor, articol", DS_ADAOS),
             kProject, "CLVanzFurnProdC30R2", x7);
    t << row("CLVanzFurnCodC30R3", S, q(va, kSelAdaos, "where urm_incasare ", "order by furnizor, cod_art", DS_ADAOS),
             kProject, "CLVanzFurnCodC30R3", x7);
    // ---- discounts
    const QString vr = QStringLiteral("view_doc_poz_rabat");
    // The export sorts by article and partner only; the page also orders the documents within each
    // pair.
    t << row("CLVanzRabat", S1,
             q(vr, "select * from view_doc_poz_rabat ", {}, "order by articol, partener,data_doc, tip_doc, nr_doc ", DS_RABAT),
             kProject, "CLVanzRabat", x("select * from view_doc_poz_rabat  order by articol, partener ", DS_RABAT));
    // ReportQuery is filled with no separate group field, so the group by leads the order text,
    // where it lands behind any condition. The Excel text repeats the same grouping because it
    // bypasses the builder's parts.
    t << row("CLVanzRabatC", S1,
             q(vr, kSelRabatC, {}, " group by articol,partener,data_incep,data_sf order by articol, partener ", DS_RABAT),
             kProject, "CLVanzRabatC",
             x(kSelRabatC + " group by articol,partener,data_incep,data_sf order by articol, partener ", DS_RABAT));
    // ---- top lists
    // the agents' top lists in lei, like every top list (their pages total in lei)
    const QString csProCl = topSelect({"partener", "articol", "comisionar"}, "val_poz_lei");
    // Used by both the page and the export, so the two rank alike. The agent comes first, so the
    // ranking restarts for each: agent A with 500 and 300 is listed before agent B with 900.
    const QString csProClGroup =
        "  group by comisionar, articol, partener, data_incep_list,data_sf_list   order by comisionar, val_sum desc";
    // One level coarser than the next list: the quantities and values of all customers are added
    // up per agent and article.
    t << row("CLVanzTopCsProC30R10", S,
             q(vp, topSelect({"comisionar", "articol"}, "val_poz_lei"), "where view_doc_poz.urm_incasare",
               "  group by comisionar, articol,data_incep_list,data_sf_list   order by comisionar, val_sum desc",
               "dsTop_Vanzari_Comis"),
             kProjectTop, "CLVanzTopCsProC30R10");
    // The export text is glued together without a builder, so the blanks at the ends of the pieces
    // are what keeps the words apart.
    t << row("CLVanzTopCsProCl", S,
             q(vp, csProCl, "where view_doc_poz.urm_incasare ", csProClGroup, "dsTop_Vanzari_Comis_Part"), kProjectTop,
             "CLVanzTopCsProCl",
             x(csProCl + "where view_doc_poz.urm_incasare " + csProClGroup, "dsTop_Vanzari_Comis_Part"));
    // No limit is set, so this ranks all customers rather than a fixed number. The Excel text is
    // written out in full instead of coming from topSelect; a change to the columns or the
    // condition must be made in both.
    t << row("CLVanzTopCliC30R5", S,
             q(vp, topSelect({"partener"}, "val_poz_lei"), " where view_doc_poz.urm_incasare ",
               " group by partener ,data_incep_list,data_sf_list  order by val_sum desc", "dsTop_Vanzari"),
             kProjectTop, "CLVanzTopCliC30R5",
             x("select view_doc_poz.partener, sum(view_doc_poz.cant) as cant_sum, sum(view_doc_poz.val_poz_lei) as val_sum,"
               "data_incep_list,data_sf_list  from view_doc_poz where view_doc_poz.urm_incasare group by partener ,"
               "data_incep_list,data_sf_list  order by val_sum desc",
               "dsTop_Vanzari"));
    // The same ranking by article, on a dataset of its own; here too the export text is a second
    // copy to keep in step.
    t << row("CLVanzTopProd30R9", S,
             q(vp, topSelect({"articol"}, "val_poz_lei"), "  where view_doc_poz.urm_incasare",
               "  group by articol ,data_incep_list,data_sf_list  order by val_sum desc", "dsTop_Vanzari_produse"),
             kProjectTop, "CLVanzTopProd30R9",
             x("select view_doc_poz.articol, sum(view_doc_poz.cant) as cant_sum, sum(view_doc_poz.val_poz_lei) as val_sum,"
               "data_incep_list,data_sf_list  from view_doc_poz where view_doc_poz.urm_incasare group by articol ,"
               "data_incep_list,data_sf_list  order by val_sum desc",
               "dsTop_Vanzari_produse"));
    t << row("CLVanzTopMagC30R8", S,
             q(vp, topSelect({"magazie_sursa"}, "val_poz_lei"), "  where view_doc_poz.urm_incasare",
               "   group by magazie_sursa ,data_incep_list,data_sf_list  order by val_sum desc", "dsTop_Vanzari_Mag"),
             kProjectTop, "CLVanzTopMagC30R8");
    const QString vas = QStringLiteral("view_adaos_sum_art");
    // A group by would gather all lines without a supplier into one group, so the condition
    // removes them first. The ranking follows sales, not markup: a supplier with sales of 900 and
    // markup of 100 stands before one with 500 and 200.
    t << row("CLVanzTopFurnAdC30R7", S,
             q(vas, supplierMarkup(false), "  where furnizor is not null  ",
               "    group by furnizor ,data_incep_list,data_sf_list order by valoare desc", "dsTop_Vanzari_Furnizor"),
             kProjectTop, "CLVanzTopFurnAdC30R7",
             x(supplierMarkup(false) +
                   " where furnizor is not null group by furnizor ,data_incep_list,data_sf_list order by valoare desc",
               "dsTop_Vanzari_Furnizor"));
    // Uses the same dataset as the list before, so supplierMarkup has to return the same column
    // names in both of its variants. This one takes the float sums and has no Excel query.
    t << row("CLVanzTopFurnC30R6", S,
             q(vas, supplierMarkup(true), "  where furnizor is not null  ",
               " group by furnizor ,data_incep_list,data_sf_list order by valoare desc", "dsTop_Vanzari_Furnizor"),
             kProjectTop, "CLVanzTopFurnC30R6");
    return t;
}

}  // namespace

TfrmList_Clienti_Vinzari::TfrmList_Clienti_Vinzari(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Vanzari clienti"));
    // Only the object name changes, for lookups and style rules that go by name; the member is
    // still Label2 in the code.
    Label2->setObjectName(QStringLiteral("Label1"));
    Label2->setText(QStringLiteral("Data Inceput Document"));
    cxDateEdit1->setObjectName(QStringLiteral("DateTimePicker1"));
    Label3->setText(QStringLiteral("Data Sfarsit Document"));
    cxDateEdit2->setObjectName(QStringLiteral("DateTimePicker2"));
    chloc->show();
    // Hides two inherited options but leaves the Excel box visible, since vinzariRun reads it.
    chbLei->hide();
    ChCont->hide();
    setCodes(vinzariCodes());
    setShowRules({
        accountingMonthRule(),
    });
}

KVO_REGISTER_SCREEN(TfrmList_Clienti_Vinzari, frmList_Clienti_Vinzari, kvo::screens::Mode::Modal);
