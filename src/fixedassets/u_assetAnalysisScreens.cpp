/*
 * Turns a table of descriptor rows into six analysis screens that share one class. A member's
 * constructor looks up its row by class name; the row then decides which controls buildUi creates,
 * which dates proposeDates fills in and how cauta passes them to the query. Each search closes the
 * dataset, binds the dates or writes them through the period guard, reopens it and applies the
 * filter again. Controls the row does not ask for stay null, so the methods either test for them
 * or rely on the row being consistent. Export leaves its path in a label, which is where the open
 * button finds it.
 */
#include "fixedassets/u_assetAnalysisScreens.h"

#include "fixedassets/u_screenHelpers.h"
#include "core/screens/u_busyBar.h"
#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmGridStyle.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace kvo::fixedassets {

// How a member proposes its period on every show.
enum class Period {
    None,                // no dates
    MonthToToday,        // first day of the month .. today
    PrevMonthEndToEnd,   // last day of the previous month .. last day of this month
    WorkingPeriodEnd,    // one date: the end of the working period
    Blank,               // two dates, empty until the operator sets them
};

// What a member writes into data_list before reading.
enum class Writes { Nothing, StartAndEnd, EndOnly };

// How the dates reach the query: through data_list, or as the parameters
// data_incep / data_sf (days), or as pDataIncep / pDataSf.
enum class Binding { DataList, Days, TransferParams };

// The rows fill this struct by position, so a field added in the middle shifts the values after
// it. buildUi reads the first character of captionIncep, captionSf and layoutKey without a null
// test: leave them "" rather than nullptr. Only searchButton may be null.
struct AnalysisDescriptor {
    const char* className;
    const char* componentName;  // the global's name: registry key, print title
    const char* menuKey;
    QStringList sql;
    bool onGridConnection;      // pgConnGrid, else pgConn
    // Must agree with the captions: MonthToToday and PrevMonthEndToEnd set both date editors
    // without a null test, WorkingPeriodEnd sets the end editor only.
    Period period;
    // Looked at only when binding is DataList; the other bindings write nothing, whatever stands
    // here.
    Writes writes;
    Binding binding;
    const char* dateGroup;      // caption of the date group
    const char* captionIncep;   // "" without a start date
    const char* captionSf;
    const char* searchButton;   // "" : the search image; "OK"; nullptr: none
    QStringList filterColumns;  // empty: no filter box
    const char* filterPreset;
    const char* layoutKey;      // "" : no layout button
    // Does two things: creates the panel the bar runs in, and makes cauta open the query with
    // openAsync instead of open.
    bool busyBar;
    bool printButton;
    bool closeQueryOnClose;
    bool runOnShow;
    bool translate;
    QStringList columns;        // designed columns in order ("field" or "field=Caption"); empty: all
    QStringList hidden;
};

namespace {

// ---- SQL texts
const QStringList kSqlValoare = {
    QStringLiteral("select view_tavur_amo.*,cast(sum_val_amortiz_per as float),tip_tavur.tip_tavur_sup"),
    QStringLiteral("from view_tavur_amo"),
    QStringLiteral("left join tip_tavur on view_tavur_amo.tip_tavur = tip_tavur.tip_tavur"),
    QStringLiteral("order by view_tavur_amo.gr_tav, view_tavur_amo.nr_inv"),
};
// The days are bound (both ends count whole), never pasted as text.
const QStringList kSqlScadente = {
    QStringLiteral("select * from tavauto_doc_pl left join tavauto on tavauto_doc_pl.nr_inv= tavauto.nr_inv"),
    QStringLiteral("where data_expirare between cast(:data_incep as date) and cast(:data_sf as date)"),
    QStringLiteral("order by data_expirare, tavauto_doc_pl.nr_inv"),
};
// Has no date parameters, which cauta detects by looking for ":data_incep" in the text before it
// binds anything.
const QStringList kSqlFaz = {
    QStringLiteral("select * from doc_faz left join tavauto on doc_faz.nr_inv=tavauto.nr_inv"),
    QStringLiteral("order by doc_faz.data_faz, doc_faz.nr_inv"),
};
// The condition on conts also removes vehicles without postings: the left join gives them a null
// conts, and null never passes the like.
const QStringList kSqlCheltuieli = {
    QStringLiteral("select * from tavauto left join view_contab_det on tavauto.nr_inv=view_contab_det.nr_inv"),
    QStringLiteral("where view_contab_det.conts like '6%'"),
    QStringLiteral("order by tavauto.nr_inv, view_contab_det.data_doc"),
};
// One row per asset: nothing is read from the additions.
const QStringList kSqlMF = {
    QStringLiteral("select view_tavur_vqm.*,"),
    QStringLiteral("cast(tavur.obs as varchar(200))as obs"),
    QStringLiteral("from view_tavur_vqm"),
    QStringLiteral("left outer join tavur on  view_tavur_vqm.nr_inv=tavur.nr_inv"),
    QStringLiteral("order by nr_inv,data_doc_intr"),
};
// Depreciation and additions are summed in subqueries per asset, so an asset with several rows in
// both tables is not multiplied by a join. The coalesce calls matter because a sum over no rows is
// null and would make the whole remainder null. With an initial value of 1000, additions of 200
// and depreciation of 300, rest_amortizat is 900.
const QStringList kSqlTransferuri = {
    QStringLiteral("select doc_bt_tav.*, a.val_initiala, a.val_amortiz, a.val_adaug,"),
    QStringLiteral("       cast((a.val_initiala + a.val_adaug - a.val_amortiz ) as numeric(18,2)) as rest_amortizat"),
    QStringLiteral("from doc_bt_tav"),
    QStringLiteral("join (select t.nr_inv, coalesce(t.val_initiala, 0) as val_initiala,"),
    QStringLiteral("             (select coalesce(sum(val_amortiz), 0) from tav_amo m where m.nr_inv = t.nr_inv) as val_amortiz,"),
    QStringLiteral("             (select coalesce(sum(val_adaug), 0) from valad v where v.nr_inv = t.nr_inv) as val_adaug"),
    QStringLiteral("        from tavur t) a on a.nr_inv = doc_bt_tav.nr_inv"),
    QStringLiteral("cross join data_list_curent"),
    QStringLiteral("where doc_bt_tav.data_doc   between :pDataIncep and :pDataSf"),
    QStringLiteral("order by doc_bt_tav.data_doc, doc_bt_tav.nr_doc"),
};

// Empty parts are skipped, so doubled or trailing blanks between the joined literals do no harm. A
// blank always ends an entry, hence no field or caption in these lists can contain one.
QStringList split(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

const QStringList kColsValoare = split(
    "nr_inv den_tav den_gr_tav data_doc_intr val_initiala val_inventar_sold dn_in_luni sum_val_amortiz_per "
    "val_amortizare_sold rest_amortiz_sold proc_uzura cod_locm sursa_tav respons_tav gr_tav cod_clas tip_doc_intr "
    "nr_doc_intr data_pvr nr_doc_pvr emitent_pvr data_punere_funct dn_fiscala_in_luni data_sf_amortizare "
    "data_sf_amortizare_fiscala moneda val_initiala_mon stare_tav tara da_nu_investitie tip_amo operator "
    "cod_actbaza cod_catalog data_ob_inv data_doc_ies tip_doc_ies nr_doc_ies tip_ies_tav loc_chelt_postcalc "
    "gr_chelt_ven_postc com_int conts_db_amo conta_db_amo conts_cr_amo conta_cr_amo conts_db_tav conta_db_tav obs "
    "producator eu_punct_lucru val_initiala_inc_per val_initiala_per sum_val_amortiz_inc_per sum_val_adaug_inc_per "
    "sum_val_adaug_per den_locm an_intr luna_intr an_ies luna_ies data_incep data_sf val_adaug_sold "
    "sum_val_amortiz_fiscala_inc_per sum_val_amortiz_liniara_inc_per sum_val_amortiz_fiscala_per "
    "sum_val_amortiz_liniara_per val_amortizare_fiscala_sold val_amortizare_liniara_sold rest_amortiz_fiscala_sold "
    "rest_amortiz_liniara_sold tip_tavur tip_tavur_sup sursa_finantare");
// Entries are "field=Caption"; buildUi cuts them at the first equals sign, and an entry without
// one names the field alone.
const QStringList kColsMF = split(
    "nr_inv=NrInv eu_punct_lucru=PunctLucru loc_chelt_postcalc=LocCheltPostc com_int=ComInt den_tav=DenTav "
    "gr_tav=GrTav data_doc_intr=DataIntrare nr_doc_intr=NrDocIntr val_initiala=ValInitiala data_punere_funct=DataPF "
    "dn_in_luni=DNinLuni data_incep_amortiz=DataIncAmortiz data_sf_amortizare=DataSfAmortiz "
    "amortiz_lunara=AmortizLunara amortiz_cumulata=AmortizCumul data_doc_ies=DataDocIes conts_db_amo=ContSDbAmo "
    "conta_db_amo=ContADbAmo conts_cr_amo=ContSCrAmo conta_cr_amo=ContACrAmo conts_db_tav=ContSDbTav "
    "conta_db_tav=ContADbTav data_sf=DataSf obs=Observatii");
const QStringList kColsTransferuri = split(
    "data_doc tip_doc nr_doc nr_inv cod_locm_sursa respons_tav_sursa cod_locm_dest respons_tav_dest com_int_dest "
    "com_int_sursa eu_punct_lucru_sursa eu_punct_lucru_dest loc_chelt_postcalc_sursa loc_chelt_postcalc_dest "
    "val_initiala val_amortiz rest_amortizat");

// Must stay below the SQL and column lists: objects in one source file are initialised in order,
// and the rows copy those lists. The first value of a row has to equal the C++ class name, because
// the member constructors search for it with the name turned into text.
const AnalysisDescriptor kAnalyses[] = {
    {"TfrmAnaliza_Valoare_Inventar_si_Amortizari", "frmAnaliza_Valoare_Inventar_si_Amortizari",
     "Valoare de Inventar si Amortizare la data", kSqlValoare, true, Period::MonthToToday, Writes::StartAndEnd,
     Binding::DataList, " Perioada contabila dorita ", "Data de inceput", "Data de sfirsit", "",
     split("den_gr_tav den_tav sursa_tav"), "den_tav", "TaVur_Analiza1", true, true, true, false, true, kColsValoare,
     {"den_gr_tav"}},
    {"TfrmAnalizaScadenteTavAuto", "frmAnalizaScadenteTavAuto", "Scadente TavAuto", kSqlScadente, false,
     Period::PrevMonthEndToEnd, Writes::Nothing, Binding::Days, "Perioada", "Data de inceput", "Data de sfirsit", "",
     split("nr_inv data_expirare marca model tip_doc_pl_auto"), "nr_inv", "TaVur_AnalizaScadenteAuto", false, false,
     false, false, false, {}, {}},
    {"TfrmAnalizaSituatieFAZ", "frmAnalizaSituatieFAZ", "Situatie FAZ", kSqlFaz, false, Period::None, Writes::Nothing,
     Binding::Days, "", "", "", nullptr, split("nr_inv sofer nr_auto marca"), "nr_inv", "TaVur_AnalizaFaz", false,
     false, false, true, false, {}, {}},
    {"TfrmCheltuieliCuAuto", "frmCheltuieliCuAuto", "Cheltuieli", kSqlCheltuieli, false, Period::PrevMonthEndToEnd,
     Writes::StartAndEnd, Binding::DataList, "Perioada", "Data de inceput", "Data de sfirsit", "",
     split("nr_inv marca model"), "nr_inv", "TaVur_AnalizaChelt", false, false, false, false, false, {}, {}},
    {"TfrmAnalizaMF", "frmAnalizaMF", "Mijloace Fixe, valori adaugate, amortizari la data", kSqlMF, true,
     Period::WorkingPeriodEnd, Writes::EndOnly, Binding::DataList, "", "", "La Data", "", {}, "", "TaVur_Analiza2",
     true, true, false, false, false, kColsMF, {}},
    {"TfrmTransferMijloaceFixeOperateInPerioada", "frmTransferMijloaceFixeOperateInPerioada",
     "Transfer mijloace fixe operate in perioada", kSqlTransferuri, false, Period::Blank, Writes::Nothing,
     Binding::TransferParams, " Cauta ", "DataInceput", "Data Sfarsit", "OK", {}, "", "", false, false, true, false,
     false, kColsTransferuri, {}},
};

// Returns a reference into the static table, which is why a screen can keep it as d_ for its whole
// life.
const AnalysisDescriptor& descriptorOf(const char* className) {
    for (const AnalysisDescriptor& d : kAnalyses)
        if (qstrcmp(d.className, className) == 0) return d;
    // Reached only when a class has no row in kAnalyses. The compiler may assume that never
    // happens, so add the row together with the class.
    Q_UNREACHABLE();
}

// A date that is not valid is bound as null. A between with a null bound accepts no row, so
// pressing "OK" on the transfer screen before setting dates gives an empty grid, not an unlimited
// one.
kvo::db::Value dayValue(const QDateEdit* d) {
    const QDate v = dateOf(d);
    return v.isValid() ? kvo::db::Value(v) : kvo::db::Value::null();
}

// The hourglass and the busy bar of a run, gone on every way out.
class RunFeedback {
public:
    // The events are processed after the panel is shown, so its layout is settled before the bar's
    // rectangle is taken from it. User input is held back meanwhile, otherwise a second click
    // could start another search inside this one.
    RunFeedback(QFrame* panel, bool bar) {
        if (bar && panel) {
            panel_ = panel;
            panel->setVisible(true);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            bar_ = TAnimationThread::start(panel, kvo::busyBarRect(panel), panel->palette().window().color(),
                                           QColor(255, 128, 64), 25);
        }
    }
    // The bar is ended before the panel it was started on is hidden. Both pointers are null for
    // rows without a bar, and wait_ is destroyed after this body.
    ~RunFeedback() {
        if (bar_) bar_->Terminate();
        if (panel_) panel_->setVisible(false);
    }
    RunFeedback(const RunFeedback&) = delete;
    RunFeedback& operator=(const RunFeedback&) = delete;

private:
    // A member rather than a local, so it is in place before the constructor body processes events
    // and lasts as long as the object.
    WaitCursor wait_;
    QFrame* panel_ = nullptr;
    TAnimationThread* bar_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- the screen

AssetAnalysisScreen::AssetAnalysisScreen(const AnalysisDescriptor& d, QWidget* parent) : QWidget(parent), d_(d) {
    // printGrid uses this object name as the title of the printout.
    setObjectName(QString::fromLatin1(d.componentName));
    setWindowTitle(QString::fromLatin1(d.menuKey));
    // cauta dereferences the dataset's connection without a test, so it has to be set here, before
    // any show can start a search.
    dsAnaliza.setConnection(d.onGridConnection ? &dmKvo->pgConnGrid : &dmKvo->pgConn);
    dsAnaliza.setSql(d.sql);
    dsAnaliza.setReadOnly(true);
    buildUi();
    if (d.translate) kvo::screens::translateOnActivate(this);
}

// The grid is a child widget and is deleted by the QWidget base destructor, after the member
// dsAnaliza is already gone. Detaching it first keeps it from touching a destroyed dataset.
AssetAnalysisScreen::~AssetAnalysisScreen() {
    grid_->setDataset(nullptr);
    dsAnaliza.close();
}

QStringList AssetAnalysisScreen::designedSql() const { return d_.sql; }

// Gives null when the row did not ask for that button. The search button is "btnOK" when it has a
// caption and "cauta" when it shows the image.
QPushButton* AssetAnalysisScreen::button(const QString& name) const { return findChild<QPushButton*>(name); }

void AssetAnalysisScreen::buildUi() {
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    // Only counts inside the block below: a row with a start caption but no end caption gets no
    // date editor at all.
    const bool twoDates = *d_.captionIncep != '\0';
    if (*d_.captionSf != '\0') {
        auto* grp = new QGroupBox(QString::fromLatin1(d_.dateGroup), this);
        auto* gl = new QHBoxLayout(grp);
        if (twoDates) {
            deIncep_ = emptyableDateEdit(grp, QStringLiteral("deDataIncep"));
            gl->addWidget(new QLabel(QString::fromLatin1(d_.captionIncep), grp));
            gl->addWidget(deIncep_);
        }
        deSf_ = emptyableDateEdit(grp, QStringLiteral("deDataSf"));
        gl->addWidget(new QLabel(QString::fromLatin1(d_.captionSf), grp));
        gl->addWidget(deSf_);
        top->addWidget(grp);
    }
    // Three cases: nullptr makes no button, "" makes one with the standard icon, other text
    // becomes the caption.
    if (d_.searchButton) {
        QPushButton* b = *d_.searchButton ? new QPushButton(QString::fromLatin1(d_.searchButton), this)
                                          : new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                            QString(), this);
        b->setObjectName(*d_.searchButton ? QStringLiteral("btnOK") : QStringLiteral("cauta"));
        connect(b, &QPushButton::clicked, this, [this] { cauta(); });
        top->addWidget(b);
    }
    if (!d_.filterColumns.isEmpty()) {
        auto* grp = new QGroupBox(QStringLiteral("Filtru"), this);
        auto* fl = new QHBoxLayout(grp);
        edFiltru_ = new QLineEdit(grp);
        edFiltru_->setObjectName(QStringLiteral("edFiltru"));
        cbFiltru_ = new QComboBox(grp);
        cbFiltru_->setObjectName(QStringLiteral("cbFiltru"));
        cbFiltru_->addItems(d_.filterColumns);
        // Picks the entry equal to the preset, so filterPreset has to be one of filterColumns;
        // other text would leave the first column selected.
        cbFiltru_->setCurrentText(QString::fromLatin1(d_.filterPreset));
        fl->addWidget(edFiltru_, 1);
        fl->addWidget(cbFiltru_);
        top->addWidget(grp, 1);
        // Connected only after the combo box is filled and preset. Those steps change the index,
        // and applyFilter would then run while grid_ is still null.
        connect(edFiltru_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
        connect(cbFiltru_, &QComboBox::currentIndexChanged, this, [this](int) { applyFilter(); });
    } else {
        top->addStretch(1);
    }
    main->addLayout(top);

    auto* actions = new QHBoxLayout();
    // Creates one button of the action row; the buttons stand in the order of the calls. Returning
    // the button lets a caller go on with it, as the export button does for its tooltip.
    const auto add = [&](const QString& name, const QString& caption, void (AssetAnalysisScreen::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        actions->addWidget(b);
        return b;
    };
    add(QStringLiteral("btnExportGrid"), QStringLiteral("E&xportGrid"), &AssetAnalysisScreen::exportGrid)
        ->setToolTip(QStringLiteral("Exporta datele curente din grid"));
    add(QStringLiteral("btnDeschide"), QStringLiteral("&Deschide"), &AssetAnalysisScreen::deschide);
    if (*d_.layoutKey)
        add(QStringLiteral("btnGridStyle"), QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"),
            &AssetAnalysisScreen::gridStyle);
    if (d_.printButton) add(QStringLiteral("btnPrint"), QStringLiteral("Print"), &AssetAnalysisScreen::printGrid);
    actions->addWidget(new QLabel(QStringLiteral("Ultimul fisier exportat:"), this));
    // Also serves as storage: its text is the path that deschide opens.
    lblFisier_ = new QLabel(this);
    lblFisier_->setObjectName(QStringLiteral("lblExportString"));
    actions->addWidget(lblFisier_, 1);
    main->addLayout(actions);

    // Without this panel panel_ stays null, and RunFeedback then only changes the cursor.
    if (d_.busyBar) {
        panel_ = new QFrame(this);
        panel_->setObjectName(QStringLiteral("Panel1"));
        panel_->setFrameShape(QFrame::Panel);
        panel_->setFrameShadow(QFrame::Raised);
        panel_->setLineWidth(2);
        panel_->setFixedHeight(22);
        panel_->setVisible(false);
        main->addWidget(panel_);
    }

    grid_ = new kvo::grid::DbGrid(this);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    if (!d_.columns.isEmpty()) {
        QList<kvo::grid::GridColumn> cols;
        for (const QString& c : d_.columns) {
            // For "nr_inv=NrInv" eq is 6, so the field is "nr_inv" and the caption "NrInv". For
            // plain "nr_inv" it is -1 and the column is built from the field name alone.
            const int eq = c.indexOf(QLatin1Char('='));
            cols << (eq < 0 ? kvo::grid::GridColumn(c) : kvo::grid::GridColumn(c.left(eq), c.mid(eq + 1)));
        }
        grid_->setColumns(cols);
    }
    grid_->setReadOnly(true);
    grid_->setNavigatorVisible(false);
    grid_->setDataset(&dsAnaliza);
    // Hidden columns remain among the grid's columns. den_gr_tav, hidden on the value screen, is
    // still offered in that screen's filter box.
    for (const QString& h : d_.hidden) grid_->setColumnVisible(h, false);
    main->addWidget(grid_, 1);
    resize(1100, 650);
}

// Overwrites the editors from the row's rule. Only the two rules based on the calendar month use
// the day passed in; the working period end comes from the global.
void AssetAnalysisScreen::proposeDates(const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    switch (d_.period) {
    case Period::MonthToToday:
        deIncep_->setDate(monthStart);
        deSf_->setDate(today);
        break;
    case Period::PrevMonthEndToEnd:
        // For 15 March of a leap year this gives 29 February, and the end below gives 31 March.
        deIncep_->setDate(monthStart.addDays(-1));
        // Goes to the first of the next month and back one day, which works for every month length
        // and across the year end.
        deSf_->setDate(monthStart.addMonths(1).addDays(-1));
        break;
    case Period::WorkingPeriodEnd:
        // Without a valid working period the editor is emptied, so no date from an earlier show
        // survives.
        if (kvo::workingPeriodEnd.isValid())
            deSf_->setDate(kvo::workingPeriodEnd.date());
        else
            deSf_->setDate(kEmptyDate);
        break;
    // Nothing is touched here, so on the transfer screen dates typed earlier are still there at
    // the next show.
    case Period::None:
    case Period::Blank:
        break;
    }
}

void AssetAnalysisScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Going on would replace the operator's dates and, with runOnShow, repeat the query.
    if (e->spontaneous()) return;
    proposeDates(QDate::currentDate());
    if (d_.runOnShow) cauta();
}

void AssetAnalysisScreen::closeEvent(QCloseEvent* e) {
    // Rows without this flag keep their dataset open behind the closed window, with the rows still
    // loaded for the next show.
    if (d_.closeQueryOnClose) dsAnaliza.close();
    QWidget::closeEvent(e);
}

// One run from start to end: feedback on, old rows closed, dates handed over as the binding says,
// query opened, filter applied. Filter and focus are reached only on success.
bool AssetAnalysisScreen::cauta() {
    try {
        // Lives inside the try block on purpose: it is destroyed before the catch body runs, so
        // the error message appears with the normal cursor and no bar.
        RunFeedback feedback(panel_, d_.busyBar);
        dsAnaliza.close();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        kvo::db::Connection& conn = *dsAnaliza.connection();
        switch (d_.binding) {
        case Binding::Days:
            // Protects the vehicle log row, which shares this binding but has neither parameters
            // in its text nor date editors to read.
            if (dsAnaliza.sql().contains(QLatin1String(":data_incep"))) {
                dsAnaliza.setParam(QStringLiteral("data_incep"), dayValue(deIncep_));
                dsAnaliza.setParam(QStringLiteral("data_sf"), dayValue(deSf_));
            }
            dsAnaliza.open();
            break;
        case Binding::TransferParams:
            dsAnaliza.setParam(QStringLiteral("pDataIncep"), dayValue(deIncep_));
            dsAnaliza.setParam(QStringLiteral("pDataSf"), dayValue(deSf_));
            dsAnaliza.open();
            break;
        case Binding::DataList: {
            kvo::PeriodRow row;
            // With EndOnly the start keeps the default of PeriodRow; that screen has no start
            // editor to read.
            if (d_.writes == Writes::StartAndEnd) row.data_incep = dateOf(deIncep_);
            row.data_sf = dateOf(deSf_);
            // The view reads data_list: read it in the writer's transaction.
            dmKvo->periodGuard().writeAndRead(conn, row, [&] {
                if (d_.busyBar)
                    dsAnaliza.openAsync();
                else
                    dsAnaliza.open();
            });
            break;
        }
        }
    } catch (const kvo::db::DbError& ex) {
        // The previous rows were closed before the attempt, so a failed search does not leave old
        // figures beside new dates. Exceptions other than DbError pass on to the caller, with the
        // feedback already removed.
        kvo::screens::showMessage(ex.message(), kvo::screens::MessageKind::Error);
        return false;
    }
    // The filter text outlives a search, so it is applied again to the rows just read.
    applyFilter();
    if (edFiltru_) edFiltru_->setFocus();
    return true;
}

void AssetAnalysisScreen::applyFilter() {
    // Rows without a filter box end here, which lets cauta call this for every screen.
    if (!edFiltru_ || !grid_->dataset()) return;
    try {
        // Cleared first, so that if the next call throws, the grid is left with no filter and not
        // with the former one.
        grid_->clearFilters();
        grid_->setQuickFilter(cbFiltru_->currentText(), edFiltru_->text().trimmed());
    } catch (const std::exception&) {
        // A column the query does not have leaves the grid unfiltered.
    }
}

void AssetAnalysisScreen::exportGrid() {
    const QString file = Tfrm_Export_Grid::run(grid_);
    // An empty result leaves the label alone, so "Deschide" still opens the previous export.
    if (!file.isEmpty()) lblFisier_->setText(file);
}

void AssetAnalysisScreen::deschide() { kvo::Deschide(lblFisier_->text()); }

// Reached only through a button that exists when layoutKey is not empty, so the key is never blank
// here.
void AssetAnalysisScreen::gridStyle() { TfrmGridStyle::showFor(grid_, QString::fromLatin1(d_.layoutKey)); }

void AssetAnalysisScreen::printGrid() { grid_->printWithDialog(objectName()); }

}  // namespace kvo::fixedassets

// ---------------------------------------------------------------- the members

#define KVO_ASSET_ANALYSIS_MEMBER(Name, global, menuKey)                                                   \
    Name::Name(QWidget* parent) : kvo::fixedassets::AssetAnalysisScreen(kvo::fixedassets::descriptorOf(#Name), parent) {} \
    KVO_REGISTER_SCREEN(Name, global, kvo::screens::Mode::Modeless, {menuKey})

// The macro turns the class name into text for descriptorOf, so it must match a className in
// kAnalyses letter for letter. The menu text is written twice: here for the registration, and in
// the row, where it becomes the window title. Change both together.
KVO_ASSET_ANALYSIS_MEMBER(TfrmAnaliza_Valoare_Inventar_si_Amortizari, frmAnaliza_Valoare_Inventar_si_Amortizari,
                          "Valoare de Inventar si Amortizare la data");
KVO_ASSET_ANALYSIS_MEMBER(TfrmAnalizaScadenteTavAuto, frmAnalizaScadenteTavAuto, "Scadente TavAuto");
KVO_ASSET_ANALYSIS_MEMBER(TfrmAnalizaSituatieFAZ, frmAnalizaSituatieFAZ, "Situatie FAZ");
KVO_ASSET_ANALYSIS_MEMBER(TfrmCheltuieliCuAuto, frmCheltuieliCuAuto, "Cheltuieli");
KVO_ASSET_ANALYSIS_MEMBER(TfrmAnalizaMF, frmAnalizaMF, "Mijloace Fixe, valori adaugate, amortizari la data");
KVO_ASSET_ANALYSIS_MEMBER(TfrmTransferMijloaceFixeOperateInPerioada, frmTransferMijloaceFixeOperateInPerioada,
                          "Transfer mijloace fixe operate in perioada");
