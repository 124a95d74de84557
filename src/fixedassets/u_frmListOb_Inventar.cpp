/*
 * Serves seven report codes on inventory objects from one screen. On show, the current code
 * decides which dates and lists are visible. On OK the code is read again and picks one of the
 * query members and its SQL text, into which a filter from the visible list is built where the
 * code has one. The chosen query is opened in the period guard's callback and then exported or
 * printed, the code itself being the name of the page.
 */
#include "fixedassets/u_frmListOb_Inventar.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "platform/db/quoting.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>

namespace {

// ---- SQL texts
const QString kSqlEu = QStringLiteral("select * from eu");
const QString kSqlEmitenti = QStringLiteral("select emitent as filtru from emitent where not discontinued order by emitent");
const QString kSqlArticole =
    QStringLiteral("select distinct articol as filtru from ob_inventar where cant >0 order by articol");

// The register with its place of work, the holder's location, the value,
// the period end and the number within holder and place.
const QString kSqlObiecte = QStringLiteral(
    "select ob_inventar.*, locm.den_locm,"
    " cast(coalesce(emitent.loc, '-locatie necompletata') as varchar(100)) as loc,"
    " cast(cant * ob_inventar.pret as float8) as valoare, data_list_curent.data_sf,"
    " row_number() over (partition by ob_inventar.emitent, ob_inventar.cod_locm"
    "  order by ob_inventar.emitent, ob_inventar.cod_locm, nr_ob_inv, ob_inventar.articol) as scv"
    " from ob_inventar join emitent on emitent.emitent = ob_inventar.emitent"
    " left join locm on locm.cod_locm = ob_inventar.cod_locm cross join data_list_curent ");

// The objects held at data_list_curent.data_sf (the stored query of the inventory).
const QString kSqlInventar =
    kSqlObiecte +
    QStringLiteral(" left join view_ob_inv_sold on view_ob_inv_sold.emitent = ob_inventar.emitent"
                   "  and view_ob_inv_sold.articol = ob_inventar.articol and view_ob_inv_sold.pret = ob_inventar.pret"
                   " where cant <>0 and view_ob_inv_sold.cant_sold_initial > 0"
                   " order by ob_inventar.emitent, ob_inventar.cod_locm, nr_ob_inv, ob_inventar.articol");

// w must begin with "where", since the quantity condition follows with "and"; this is why an empty
// selection still gives "where true". The filter acts before row_number does, so scv runs from 1
// without gaps for each holder and place among the lines that remain.
QString marcaDSql(const QString& w) {
    return kSqlObiecte + w + QStringLiteral(" and cant <>0 order by ob_inventar.cod_locm,ob_inventar.emitent,articol");
}

// The left join keeps an object whose cod_locm has no match in locm, while the inner join drops
// one whose holder is not in emitent. The cross join puts data_sf on each line and relies on
// data_list_curent having exactly one row: with none the report is empty, with two each line
// appears twice.
QString articolDSql(const QString& w) {
    return QStringLiteral(
               "select ob_inventar.*, cast(cant * ob_inventar.pret as float8) as valoare, locm.den_locm,"
               " cast(coalesce(emitent.loc, '-locatie necompletata') as varchar(100)) as loc, data_list_curent.data_sf"
               " from ob_inventar left join locm on locm.cod_locm = ob_inventar.cod_locm"
               " join emitent on emitent.emitent = ob_inventar.emitent cross join data_list_curent ") +
           w + QStringLiteral(" and cant <>0 order by articol,ob_inventar.emitent");
}

// Gives one line for each holder and place: 2 pieces at 10 and 3 at 5 make a suma of 35. No column
// of the table emitent is selected; it is joined because the filter names emitent.emitent.
QString marcaCSql(const QString& w) {
    return QStringLiteral("select ob_inventar.emitent, sum(cant*ob_inventar.pret) as suma, cod_locm"
                          " from ob_inventar join emitent on emitent.emitent = ob_inventar.emitent ") +
           w +
           QStringLiteral(" and (cant*ob_inventar.pret)<>0 group by cod_locm,ob_inventar.emitent"
                          " order by cod_locm,ob_inventar.emitent");
}

// The sort on loc uses the output column, so holders without a location are sorted under the
// substitute text and not as nulls. The quantity is cant_buna, handed on under the name cant.
QString marcaDocSql(const QString& w) {
    return QStringLiteral("select t.emitent, t.articol, t.pret, t.cant_buna as cant, t.data_expirare, t.data_doc,"
                          " t.tip_doc, t.nr_doc,"
                          " cast(coalesce(emitent.loc, '-locatie necompletata') as varchar(100)) as loc,"
                          " cast(t.cant_buna * t.pret as float8) as valoare"
                          " from pg_temp.temp_ob_inventar_doc t join emitent on emitent.emitent = t.emitent ") +
           w + QStringLiteral(" and cant_buna <>0 order by loc,t.emitent,t.articol");
}

// The period comes in as two bound parameters, which okAction must set after the text; between
// includes both end days. The holder filter applies to the giver, because emitent is joined on
// doc.cine_preda.
QString btfSuzSql(const QString& w) {
    return QStringLiteral("select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.articol,"
                          " doc_poz.detaliu_articol, doc_poz.um, doc_poz.cant, doc_poz.pret, doc.cine_preda,"
                          " doc.eu_punct_lucru, doc.data_stoc, doc.obs_txt"
                          " from doc_poz join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc"
                          " and doc.nr_doc = doc_poz.nr_doc join emitent on emitent.emitent = doc.cine_preda ") +
           w +
           QStringLiteral(" and doc_poz.tip_doc='BTF_SUZ' and data_stoc is not null"
                          " and (doc_poz.data_doc between :data_incep and :data_sf) "
                          "order by eu_punct_lucru,cine_preda,data_doc,nr_doc,scv");
}

// Has no date parameter: okAction puts the end date into the period row before this is read. An
// empty balance counts as 0 and is left out with the zero ones.
QString laDataSql(const QString& w) {
    return QStringLiteral("select view_ob_inv_sold.*, cast(cant_sold_initial * pret as float8) as valoare"
                          " from view_ob_inv_sold join emitent on emitent.emitent = view_ob_inv_sold.emitent ") +
           w + QStringLiteral(" and coalesce(cant_sold_initial,0)<>0 order by emitent, articol");
}

const QString kProject = QStringLiteral("rpt_kvo\\rv_Ob_Inv_Evidenta.rav");

// Falls back to the first day of the current month while no valid working period is set.
QDate periodStart() {
    const QDate d = kvo::workingPeriodStart.date();
    return d.isValid() ? d : QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
}

}  // namespace

KVO_REGISTER_SCREEN(TfrmListOb_Inventar, frmListOb_Inventar, kvo::screens::Mode::Modeless);

TfrmListOb_Inventar::TfrmListOb_Inventar(QWidget* parent) : kvo::ReportParameterScreen(parent), RvProject1(kProject) {
    setObjectName(QStringLiteral("frmListOb_Inventar"));
    setWindowTitle(QStringLiteral("frmListOb_Inventar"));
    setModal(false);
    Label1->setText(QStringLiteral("DataIncep"));
    Label2->setText(QStringLiteral("DataSfarsit"));
    lstFiltru->setObjectName(QStringLiteral("lstEmitent"));
    LstFiltru2->setObjectName(QStringLiteral("lstArticol"));
    chcont->hide();
    kvo::db::Connection* conn = dmKvo ? &dmKvo->conKvo : nullptr;
    for (kvo::db::Query* q : {&dseu, &dsInventar, &dsInventarC, &dsinventar_doc, &dsObInv_SUZ, &dsview_ob_inv_sold})
        q->setConnection(conn);
    dseu.setSql(kSqlEu);
    // A starting text only: three codes share this dataset, and okAction sets the text anew for
    // each of them.
    dsInventar.setSql(kSqlInventar);
    bindProject();
}

TfrmListOb_Inventar::~TfrmListOb_Inventar() {
    for (kvo::db::Query* q : {&dseu, &dsInventar, &dsInventarC, &dsinventar_doc, &dsObInv_SUZ, &dsview_ob_inv_sold})
        q->close();
}

// Ties the data names used by the project to the query members. It works with pointers, so
// okAction can change a member's SQL text without touching the names. It runs in the constructor
// and again before each page.
void TfrmListOb_Inventar::bindProject() {
    RvProject1.setDataConnection(QStringLiteral("RvDseu"), &dseu);
    RvProject1.setDataConnection(QStringLiteral("RvdsOb_Inventar"), &dsInventar);
    RvProject1.setDataConnection(QStringLiteral("RvdsOb_InventarC"), &dsInventarC);
    RvProject1.setDataConnection(QStringLiteral("RvdsOb_Inventar_Doc"), &dsinventar_doc);
    RvProject1.setDataConnection(QStringLiteral("RvDSC_ObInv_SUZ"), &dsObInv_SUZ);
    RvProject1.setDataConnection(QStringLiteral("RVDSCview_ob_inv_sold"), &dsview_ob_inv_sold);
}

// The column articol with the values A and B gives "where (articol='A' or articol='B' )". The
// closing bracket matters because callers append further "and" conditions, which would otherwise
// bind to the last value only. The values are quoted but the column is not, so it must be a fixed
// name from the code.
QString TfrmListOb_Inventar::whereFragment(const QString& column, const QStringList& values) {
    if (values.isEmpty()) return QStringLiteral("where true  ");
    QString w = QStringLiteral("where");
    for (int i = 0; i < values.size(); ++i)
        w += (i == 0 ? QStringLiteral(" (") : QStringLiteral(" or ")) + column + QLatin1Char('=') +
             kvo::db::quoteLiteral(values[i]);
    return w + QStringLiteral(" )");
}

// Only one list ever filters: the holders when that list is shown and has a selection, otherwise
// the articles. Hidden lists are passed over, so a selection left from an earlier code does not
// narrow another report. isHidden tells whether the list itself was hidden, whereas isVisible
// would also depend on its parent being on screen.
QString TfrmListOb_Inventar::currentWhere() const {
    if (!lstFiltru->isHidden()) {
        const QStringList s = selectedItems(lstFiltru);
        // Qualified, because other tables in these queries have an emitent column too. Each query
        // that takes this filter therefore has to join emitent.
        if (!s.isEmpty()) return whereFragment(QStringLiteral("emitent.emitent"), s);
    }
    if (!LstFiltru2->isHidden()) {
        const QStringList s = selectedItems(LstFiltru2);
        if (!s.isEmpty()) return whereFragment(QStringLiteral("articol"), s);
    }
    return whereFragment(QString(), {});
}

void TfrmListOb_Inventar::showEvent(QShowEvent* event) {
    ReportParameterScreen::showEvent(event);
    // Without this, restoring a minimised window would reset the period and fill the lists again,
    // losing what the user had chosen.
    if (event->spontaneous()) return;
    try {
        configureForCode(kvo::currentReportCode());
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

// Sets each date box and list to shown or hidden explicitly, so nothing remains from the code the
// screen was last opened for. LObBTF_SUZ gets both dates and the holders, LObInventar an end date
// and no list, LObArticolD only the articles; an unknown code gets neither dates nor lists.
void TfrmListOb_Inventar::configureForCode(const QString& code) {
    if (kvo::IReportContext* c = kvo::reportContext()) setWindowTitle(c->reportCaption());
    const QDate start = periodStart();
    setPeriod(start, start.addMonths(1).addDays(-1));
    const bool both = code == QLatin1String("LObBTF_SUZ");
    const bool endOnly = code == QLatin1String("LObInventar") || code == QLatin1String("LObLaData");
    Label1->setVisible(both);
    cxDateEdit1->setVisible(both);
    Label2->setVisible(both || code == QLatin1String("LObInventar"));
    cxDateEdit2->setVisible(both || endOnly);
    const bool holders = both || code == QLatin1String("LObLaData") || code == QLatin1String("LObMarcaD") ||
                         code == QLatin1String("LObMarcaDoc") || code == QLatin1String("LObMarcaC");
    const bool articles = code == QLatin1String("LObArticolD");
    Label3->setText(QStringLiteral("emitent"));
    Label3->setVisible(holders);
    lstFiltru->setVisible(holders);
    Label4->setText(QStringLiteral("articol"));
    Label4->setVisible(articles);
    LstFiltru2->setVisible(articles);
    lblExport->hide();
    // Only the list on view is filled. The hidden one may keep old entries, which do no harm
    // because currentWhere skips it.
    if (holders && dmKvo) fillList(lstFiltru, dmKvo->pgConn, kSqlEmitenti);
    if (articles && dmKvo) fillList(LstFiltru2, dmKvo->pgConn, kSqlArticole);
}

bool TfrmListOb_Inventar::excelWanted() const { return chbxls->isChecked(); }

void TfrmListOb_Inventar::print(const QString& page) {
    bindProject();
    RvProject1.executeReport(page);
}

void TfrmListOb_Inventar::okAction() {
    if (!dmKvo) return;
    const QString code = kvo::currentReportCode();
    const QString w = currentWhere();
    kvo::db::Connection& conn = dmKvo->conKvo;
    // The first OK opens the query and later ones read it again, since dseu is not closed when the
    // action ends.
    auto refresh = [](kvo::db::Query& q) {
        if (q.isActive()) q.refresh();
        else q.open();
    };
    refresh(dseu);
    // Called for its effect, the returned value being dropped. It has to run before the query of
    // this code and on the same connection, because that query reads a temporary table and such
    // tables are visible only to the session that created them.
    if (code == QLatin1String("LObMarcaDoc")) conn.scalar(QStringLiteral("select * from o_ob_inventar_doc()"));

    // the code's own query, or nothing for a code this screen does not know
    kvo::db::Query* ds = nullptr;
    // Each branch closes its dataset before changing the text, because it can still be open from
    // the page of an earlier OK. None of them opens it: that is left to read, so that the period
    // row is written first.
    if (code == QLatin1String("LObMarcaD")) {
        ds = &dsInventar;
        dsInventar.close();
        dsInventar.setSql(marcaDSql(w));
    } else if (code == QLatin1String("LObArticolD")) {
        ds = &dsInventar;
        dsInventar.close();
        dsInventar.setSql(articolDSql(w));
    } else if (code == QLatin1String("LObMarcaC")) {
        ds = &dsInventarC;
        dsInventarC.close();
        dsInventarC.setSql(marcaCSql(w));
    } else if (code == QLatin1String("LObMarcaDoc")) {
        ds = &dsinventar_doc;
        dsinventar_doc.close();
        dsinventar_doc.setSql(marcaDocSql(w));
    } else if (code == QLatin1String("LObBTF_SUZ")) {
        ds = &dsObInv_SUZ;
        dsObInv_SUZ.close();
        dsObInv_SUZ.setSql(btfSuzSql(w));
        // Set after setSql, since these names belong to the text just assigned.
        dsObInv_SUZ.setParam(QStringLiteral("data_incep"), startDate());
        dsObInv_SUZ.setParam(QStringLiteral("data_sf"), endDate());
        // The page gets the period as formatted text, because the query returns no column with its
        // limits.
        RvProject1.setParam(QStringLiteral("dataincep"), startDate().toString(QStringLiteral("dd.MM.yyyy")));
        RvProject1.setParam(QStringLiteral("datasf"), endDate().toString(QStringLiteral("dd.MM.yyyy")));
    } else if (code == QLatin1String("LObLaData")) {
        ds = &dsview_ob_inv_sold;
        dsview_ob_inv_sold.close();
        dsview_ob_inv_sold.setSql(laDataSql(w));
    } else if (code == QLatin1String("LObInventar")) {
        ds = &dsInventar;
        dsInventar.close();
        // The filter w is not used here: this code shows no list to select from.
        dsInventar.setSql(kSqlInventar);
    }
    if (!ds) return;

    // the end date of the codes that read data_list, read in the same transaction
    kvo::PeriodRow row;
    // The other codes leave both dates of the row unassigned; LObBTF_SUZ has already passed its
    // period as query parameters.
    if (code == QLatin1String("LObLaData") || code == QLatin1String("LObInventar")) row.data_sf = endDate();
    // Captures ds and row by reference, so it opens whichever dataset was chosen above and is
    // valid only until okAction returns.
    const auto read = [&] { dmKvo->periodGuard().writeAndRead(conn, row, [&] { ds->open(); }); };

    // LObBTF_SUZ has no workbook: with the box ticked it still prints its page.
    if (excelWanted() && code != QLatin1String("LObBTF_SUZ")) {
        kvo::ExcelExportOptions o;
        o.parent = this;
        o.waitLabel = lblExport;
        o.closeDataset = true;
        bool named = false;
        o.prepare = [&] {
            // Records that the export got as far as preparing data; if the flag is still false
            // afterwards, the dialog was cancelled.
            named = true;
            // Closed first so that the open inside read runs the query afresh under the new period
            // row.
            ds->close();
            read();
            return true;
        };
        kvo::exportDatasetToExcel(*ds, o);
        // a name chosen (the workbook written, or its failure shown), or the
        // dialog cancelled for a code whose cancel ends the action: no page
        if (named || code == QLatin1String("LObMarcaDoc") || code == QLatin1String("LObInventar") ||
            code == QLatin1String("LObLaData"))
            return;
        // Reached when the dialog was cancelled for LObMarcaD, LObArticolD or LObMarcaC, which
        // then go on to print the page. The dataset is closed so that read can open it again.
        if (ds->isActive()) ds->close();
    }
    read();
    print(code);
    // The only dataset closed after its page; the others stay open until the next OK that uses
    // them or until the screen is destroyed.
    if (code == QLatin1String("LObLaData")) dsview_ob_inv_sold.close();
}
