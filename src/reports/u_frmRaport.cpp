/*
 * Shows a chooser window for the reports that the table raport holds for one application. openFor
 * sets the application parameter on both catalogue queries and shows the window; the show event
 * then runs loadCatalogue, which opens them, builds one radio button per class and applies the
 * filter. The grid, the filter, the double-click and the current-row getters all work on the same
 * dsRaport, so a getter answers for the row the grid stands on. The OK and Intrastat buttons pass
 * the window itself to a registered screen action, and the window also publishes itself as the
 * global report context while it lives.
 */
#include "reports/u_frmRaport.h"

#include "ui_u_frmRaport.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/db/quoting.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_view.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QShowEvent>

namespace {

// ---- SQL texts
const QStringList kSqlRaport = {
    QStringLiteral("select *"),
    QStringLiteral("from raport"),
    QStringLiteral("where aplicatie = :aplicatie"),
    QStringLiteral("order by den_raport"),
};
const QString kSqlRaportClasa =
    QStringLiteral("select distinct clasa from raport where aplicatie=:aplicatie order by clasa ");
// data_end is a month end: 31 days are added, the result is cut back to the first of its month,
// and one day is taken off. With data_co null and data_sold_initial 2023-12-31 the base is
// 2024-01-01, plus 31 gives 2024-02-01, less a day gives 2024-01-31.
const QString kSqlPerioada = QStringLiteral(
    "select data_co, cast(date_trunc('month', coalesce(data_co, cast(data_sold_initial + interval '1 day' as date)) "
    "+ 31) - interval '1 day' as date) as data_end from aplicatie where aplicatie = 'Contabilitate'");

const QString kAllClasses = QStringLiteral("Toate Clasele");
const QString kDiscontinued = QStringLiteral("discontinued");
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

bool isEditing(const kvo::db::Query& q) {
    return q.state() == kvo::db::DatasetState::Edit || q.state() == kvo::db::DatasetState::Insert;
}

}  // namespace

// "Liste": currentApplication becomes "Mijloace Fixe" and the chooser
// shows its catalogue.
static void openFromMenu(TfrmRaport& f) {
    kvo::currentApplication = QStringLiteral("Mijloace Fixe");
    f.openFor(kvo::currentApplication, QStringLiteral("Liste Mijloace Fixe"));
}

KVO_REGISTER_SCREEN(TfrmRaport, frmRaport, kvo::screens::Mode::Modeless, {"Liste"}, openFromMenu);

QList<kvo::grid::GridColumn> TfrmRaport::gridColumns() {
    using kvo::grid::ColumnKind;
    using kvo::grid::GridColumn;
    // The report codes run to some twenty characters: kept readable.
    return {
        GridColumn("den_raport").withWidth(380),
        GridColumn("raport").withWidth(150),
        GridColumn("grupa"),
        GridColumn(kDiscontinued, QString(), ColumnKind::PickList).withPickItems({kTrue, kFalse}),
        GridColumn("clasa"),
        GridColumn("aplicatie"),
        GridColumn("sub_grupa"),
        GridColumn("parametrii"),
        GridColumn("tabele"),
        GridColumn("firma"),
        GridColumn("raport").withWidth(150),
    };
}

// Prepares the queries but opens none of them; rows are first read when the window is shown.
TfrmRaport::TfrmRaport(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmRaport) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmRaport"));
    setWindowTitle(QStringLiteral("frmRaport"));

    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConn : nullptr;
    dsRaport.setConnection(conn);
    dsRaport.setSql(kSqlRaport);
    dsRaport.setUpdateTable(QStringLiteral("raport"));
    // A row is identified by report code and application together, so the same code may occur
    // under several applications.
    dsRaport.setKeyFields({QStringLiteral("raport"), QStringLiteral("aplicatie")});
    for (const char* f : {"raport", "den_raport", "aplicatie", "discontinued"})
        dsRaport.setFieldRequired(QString::fromLatin1(f), true);
    dsRaport_Clasa.setConnection(conn);
    dsRaport_Clasa.setSql(kSqlRaportClasa);
    dsPerioada.setConnection(conn);
    dsPerioada.setSql(kSqlPerioada);
    // data_end is computed by the select and has no column to be written back to.
    dsPerioada.setFieldReadOnly(QStringLiteral("data_end"), true);

    kvo::grid::DbGrid* grid = ui_->DBGrid1;
    grid->setColumns(gridColumns());
    grid->setDataset(&dsRaport);
    // A double-click belongs to the chooser (it inverts discontinued), not to the cell editor.
    grid->view()->setEditTriggers(grid->view()->editTriggers() & ~QAbstractItemView::DoubleClicked);
    kvo::grid::DbNavigator* nav = grid->navigator();
    using B = kvo::grid::DbNavigator;
    // No button for adding or deleting rows is requested. Post and Cancel are needed because a
    // double-click on discontinued leaves its change pending.
    nav->setVisibleButtons(B::Navigation | B::Edit | B::Post | B::Cancel | B::Refresh);
    // "Inreg." + row number + " " + " din " + row count, also while closed or empty (0 and 0).
    nav->setRecordLabelFormat(QStringLiteral("Inreg.%1") + QStringLiteral(" ") + QStringLiteral(" din %2"));
    grid->setNavigatorVisible(true);

    // A button's id is its class index, with 0 for all classes. The clicked signals connected
    // below fire on user clicks and not on setChecked, which is why setClassIndex and
    // setActiveOnly call applyListFilter themselves.
    classButtons_ = new QButtonGroup(this);
    classButtons_->setExclusive(true);
    connect(classButtons_, &QButtonGroup::idClicked, this, [this](int) { applyListFilter(); });
    connect(ui_->rbRapoarteActive, &QRadioButton::clicked, this, [this] { applyListFilter(); });
    connect(ui_->rbToateRapoartele, &QRadioButton::clicked, this, [this] { applyListFilter(); });

    connect(grid->view(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { gridDoubleClick(index.column()); });

    connect(ui_->BitBtn1, &QPushButton::clicked, this, [this] {
        kvo::screens::runAction(QString::fromLatin1(kOkAction), *this);
    });
    connect(ui_->BitBtn2, &QPushButton::clicked, this, [this] { close(); });
    connect(ui_->BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(ui_->cxButton1, &QPushButton::clicked, this, [this] {
        kvo::screens::runAction(QString::fromLatin1(kIntrastatAction), *this);
    });

    kvo::screens::translateOnActivate(this);
    kvo::setReportContext(this);
    updateRecordLabel();
}

TfrmRaport::~TfrmRaport() {
    // A chooser built later may have taken over the context, so it is cleared only if it still
    // points here.
    if (kvo::reportContext() == this) kvo::setReportContext(nullptr);
    // The grid is a child widget and outlives the dataset members: those go right after this body,
    // the children later in the QWidget destructor. It must therefore let go of dsRaport here. ui_
    // is still needed for that, so it is deleted last.
    ui_->DBGrid1->setDataset(nullptr);
    dsRaport.close();
    dsRaport_Clasa.close();
    dsPerioada.close();
    delete ui_;
}

kvo::grid::DbGrid* TfrmRaport::grid() const { return ui_->DBGrid1; }

// Sets parameters only; loadCatalogue has to run afterwards to reopen the queries with them.
void TfrmRaport::setApplication(const QString& application) {
    dsRaport.setParam(QStringLiteral("aplicatie"), application);
    dsRaport_Clasa.setParam(QStringLiteral("aplicatie"), application);
}

void TfrmRaport::openFor(const QString& application, const QString& caption) {
    // Must be compared before setApplication overwrites the old parameter.
    const bool otherApplication = dsRaport.params().value(QStringLiteral("aplicatie")).toString() != application;
    setApplication(application);
    setWindowTitle(caption);
    if (isVisible()) {
        // Already shown: a catalogue of another application is read again.
        if (otherApplication) loadCatalogue();
    } else {
        // show() triggers showEvent, which loads the catalogue; loading it here as well would read
        // everything twice.
        show();
    }
    activateWindow();
}

// ---------------------------------------------------------------- current row

QString TfrmRaport::currentText(const char* field) const {
    auto& q = const_cast<kvo::db::Query&>(dsRaport);
    // A closed query, an empty list and a column the query does not have all give an empty string,
    // so callers cannot tell these cases apart.
    if (!q.isActive() || q.isEmpty()) return {};
    const kvo::db::Field f = q.findField(QString::fromLatin1(field));
    return f.isValid() ? f.asString() : QString();
}

// These getters may name columns the grid does not show, such as standard_select, because the
// catalogue query selects every column.
QString TfrmRaport::reportCode() const { return currentText("raport"); }
QString TfrmRaport::reportCaption() const { return currentText("den_raport"); }
QString TfrmRaport::reportClass() const { return currentText("clasa"); }
QString TfrmRaport::reportApplication() const { return currentText("aplicatie"); }
QString TfrmRaport::standardSelect() const { return currentText("standard_select"); }
QString TfrmRaport::renomSelect() const { return currentText("renom_select"); }
QString TfrmRaport::javaService() const { return currentText("r_java_service"); }

// Reads the period anew on each call. Without a row the default ReportPeriod is returned, and with
// a null data_co its dataCo keeps the default. There is no try block here, so a DbError passes on
// to the caller.
kvo::ReportPeriod TfrmRaport::period() {
    kvo::ReportPeriod p;
    dsPerioada.close();
    dsPerioada.open();
    if (!dsPerioada.isEmpty()) {
        const kvo::db::Field co = dsPerioada.field(QStringLiteral("data_co"));
        if (!co.isNull()) p.dataCo = co.asDate();
        p.dataEnd = dsPerioada.field(QStringLiteral("data_end")).asDate();
    }
    dsPerioada.close();
    return p;
}

// ---------------------------------------------------------------- show / close

void TfrmRaport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not reload the list and lose the chosen class.
    if (!event->spontaneous()) loadCatalogue();
}

// Rebuilds the class buttons and rereads the reports, ending on "all classes". After a DbError the
// buttons may be missing, in which case classIndex() is -1 and counts as all classes.
void TfrmRaport::loadCatalogue() {
    clearClassItems();
    try {
        if (dsRaport_Clasa.isActive()) dsRaport_Clasa.close();
        if (dsRaport.isActive()) dsRaport.close();
        dsRaport.open();
        dsRaport_Clasa.setSql(kSqlRaportClasa);
        dsRaport_Clasa.open();
        // Has to be added first to get id 0. With classes A and B the ids become 0 for all, 1 for
        // A and 2 for B.
        addClassItem(kAllClasses);
        for (dsRaport_Clasa.first(); !dsRaport_Clasa.eof(); dsRaport_Clasa.next()) {
            addClassItem(dsRaport_Clasa.field(QStringLiteral("clasa")).asString());
            updateRecordLabel();
        }
        dsRaport_Clasa.close();
        // Also applies the filter, so the new rows respect the active-only choice at once.
        setClassIndex(0);
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
    updateRecordLabel();
}

void TfrmRaport::closeEvent(QCloseEvent* event) {
    // The next show opens both queries again through loadCatalogue; until then the current-row
    // getters return empty strings.
    if (dsRaport.isActive()) dsRaport.close();
    if (dsRaport_Clasa.isActive()) dsRaport_Clasa.close();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- list filter

QString TfrmRaport::listFilterText(bool activeOnly, int classIndex, const QString& className) {
    // Index 0 (all classes) and -1 (no button checked) both mean no class condition. Active only
    // with class Auto gives: discontinued = False  and clasa = 'Auto'.
    if (activeOnly) {
        if (classIndex <= 0) return QStringLiteral("discontinued = False");
        return QStringLiteral("discontinued = False  and clasa = ") + kvo::db::quoteLiteral(className);
    }
    if (classIndex <= 0) return {};
    return QStringLiteral("(discontinued = false or discontinued = true) and Clasa = ") +
           kvo::db::quoteLiteral(className);
}

void TfrmRaport::applyListFilter() {
    const int index = classIndex();
    // value() yields an empty string for index -1. The lookup relies on classItems() being in id
    // order, which holds because buttons are added with rising ids.
    const QString text = listFilterText(activeOnly(), index, classItems().value(index));
    try {
        // Filtering is off while the text is swapped. If setFilter throws, it is not switched on
        // again and the list stays unfiltered.
        dsRaport.setFiltered(false);
        dsRaport.setFilter(text);
        dsRaport.setFiltered(true);
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
    updateRecordLabel();
}

QStringList TfrmRaport::classItems() const {
    QStringList items;
    for (QAbstractButton* b : classButtons_->buttons()) items << b->text();
    return items;
}

int TfrmRaport::classIndex() const { return classButtons_->checkedId(); }

void TfrmRaport::setClassIndex(int index) {
    // An index without a button leaves the selection as it is, but the filter is still applied
    // again.
    if (QAbstractButton* b = classButtons_->button(index)) b->setChecked(true);
    applyListFilter();
}

void TfrmRaport::setActiveOnly(bool activeOnly) {
    (activeOnly ? ui_->rbRapoarteActive : ui_->rbToateRapoartele)->setChecked(true);
    applyListFilter();
}

bool TfrmRaport::activeOnly() const { return ui_->rbRapoarteActive->isChecked(); }

void TfrmRaport::clearClassItems() {
    const QList<QAbstractButton*> buttons = classButtons_->buttons();
    // Buttons are deleted at once, not deferred, so this must not be called from a click handler
    // of one of them.
    for (QAbstractButton* b : buttons) {
        classButtons_->removeButton(b);
        delete b;
    }
}

void TfrmRaport::addClassItem(const QString& text) {
    // The count serves as the next free id, which works because buttons are removed all together
    // and never singly.
    const int id = static_cast<int>(classButtons_->buttons().size());
    auto* button = new QRadioButton(text, ui_->RadioGroup2);
    button->setObjectName(QStringLiteral("RadioGroup2_%1").arg(id));
    classButtons_->addButton(button, id);
    constexpr int kRowsPerColumn = 4;
    // Fills column by column, four rows each: id 5 goes to row 1, column 1. The cast is unchecked,
    // so RadioGroup2 must keep a grid layout in the form.
    static_cast<QGridLayout*>(ui_->RadioGroup2->layout())->addWidget(button, id % kRowsPerColumn, id / kRowsPerColumn);
}

// ---------------------------------------------------------------- record label, grid

QString TfrmRaport::recordLabelText(int recNo, int recordCount) {
    // Must give the same text as the navigator's format set in the constructor, including the two
    // spaces before "din": 3 and 12 give "Inreg.3  din 12".
    return QStringLiteral("Inreg.") + QString::number(recNo) + QStringLiteral(" ") + QStringLiteral(" din ") +
           QString::number(recordCount);
}

QString TfrmRaport::recordLabel() const { return ui_->DBGrid1->navigator()->recordLabel()->text(); }

void TfrmRaport::updateRecordLabel() { ui_->DBGrid1->navigator()->updateState(); }

void TfrmRaport::gridDoubleClick(int column) {
    // The column is resolved to its field name, so the grid columns can be reordered freely.
    if (ui_->DBGrid1->fieldAt(column) != kDiscontinued) return;
    if (!dsRaport.isActive() || dsRaport.isEmpty()) return;
    try {
        // A row already being edited or inserted keeps its state and its other pending changes.
        if (!isEditing(dsRaport)) dsRaport.edit();
        const kvo::db::Field f = dsRaport.field(kDiscontinued);
        // The change stays in the edited row; nothing here posts it.
        f.setValue(!f.asBool());
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
}

// Rereads the reports, or opens them if closed, without rebuilding the class buttons; a new class
// gets its button at the next loadCatalogue.
void TfrmRaport::BitBtn3Click() {
    try {
        if (dsRaport.isActive())
            dsRaport.refresh();
        else
            dsRaport.open();
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
    updateRecordLabel();
}

void TfrmRaport::showDbError(const QString& message) {
    kvo::screens::showMessage(message, kvo::screens::MessageKind::Error);
}

