/*
 * Builds a table-editing dialog from a descriptor, and runs the modal pick that copies a row of
 * one such dialog into another. The constructor lays out the widgets and configures ds without
 * opening it; rows load when the dialog is shown or a caller asks for them, and dmKvo must exist
 * by then. Showing passes through showEvent to refreshOnShow, and leaving passes through done,
 * which asks closeQuery first. A lookup cell reaches pickFor through the grid's picker, while
 * runPickList serves callers that have only a dataset. The descriptor copy d_ steers these paths,
 * so a change to one of its flags can alter layout, loading and closing together.
 */
#include "masterdata/u_nomenclature.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_view.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kvo::masterdata {

using kvo::db::DatasetState;
using kvo::grid::ColumnKind;
using kvo::grid::DbGrid;
using kvo::grid::DbNavigator;
using kvo::grid::GridColumn;

namespace {

// The isActive test comes first, so a closed dataset never counts as holding a pending row.
bool isEditing(const kvo::db::Query& q) {
    return q.isActive() && (q.state() == DatasetState::Edit || q.state() == DatasetState::Insert);
}

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

}  // namespace

NomenclatureScreen::NomenclatureScreen(const NomenclatureDescriptor& descriptor, QWidget* parent)
    : QDialog(parent), d_(descriptor) {
    // One leading "T" is dropped, so "TfrmJudet" gives the object name "frmJudet", the same text
    // as its registry key.
    QString name = d_.className;
    if (name.startsWith(QLatin1Char('T'))) name.remove(0, 1);
    setObjectName(name);
    setWindowTitle(d_.caption);
    buildUi();
    configureDataset();

    // The handlers call virtual methods through this, so an override in a derived screen is
    // reached once construction is over.
    ds.onNewRecord = [this](kvo::db::Query& q) { newRecord(q); };
    ds.onBeforePost = [this](kvo::db::Query& q) { beforePost(q); };

    if (d_.translated) kvo::screens::translateOnActivate(this);
}

NomenclatureScreen::~NomenclatureScreen() {
    // The grid is a child widget and is deleted by the QObject base, which runs after the members
    // are gone; detaching it here keeps it from touching a destroyed ds.
    grid_->setDataset(nullptr);  // the grid outlives the member dataset
    // The handlers capture this and are dropped before close, so closing cannot call back into an
    // object whose derived part is already destroyed.
    ds.onNewRecord = nullptr;
    ds.onBeforePost = nullptr;
    ds.close();
}

// Layout order is a contract: filter group (when there is one), grid, button row. Derived screens
// insert by index into it. Without quick-filter columns the three filter pointers stay null, and
// the later code tests them for that.
void NomenclatureScreen::buildUi() {
    layout_ = new QVBoxLayout(this);

    if (!d_.quickFilter.isEmpty()) {
        filterGroup_ = new QGroupBox(d_.quickFilterGroup, this);
        filterGroup_->setObjectName(QStringLiteral("gbFiltru"));
        auto* row = new QHBoxLayout(filterGroup_);
        cbFiltru_ = new QComboBox(filterGroup_);
        cbFiltru_->setObjectName(QStringLiteral("cbFiltru"));
        // The column name is both label and item data; quickFilterColumn reads the data. The
        // signals are connected further down, after filling, so building the list triggers no
        // filtering.
        for (const QString& c : d_.quickFilter) cbFiltru_->addItem(c, c);
        cbFiltru_->setCurrentIndex(0);
        cbFiltru_->setVisible(d_.quickFilterChooser);
        edFiltru_ = new QLineEdit(filterGroup_);
        edFiltru_->setObjectName(QStringLiteral("edFiltru"));
        row->addWidget(cbFiltru_);
        row->addWidget(edFiltru_, 1);
        layout_->addWidget(filterGroup_);
        connect(edFiltru_, &QLineEdit::textChanged, this, &NomenclatureScreen::onFilterTextChanged);
        connect(cbFiltru_, &QComboBox::currentIndexChanged, this, [this](int) { onFilterColumnChanged(); });
    }

    grid_ = new DbGrid(this);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    QList<GridColumn> columns;
    const int charWidth = fontMetrics().averageCharWidth();
    for (const NomColumn& c : d_.columns) {
        GridColumn g(c.field, c.caption.isEmpty() ? c.field : c.caption, c.kind);
        // The full length limits the input even where the displayed width below is capped.
        g.maxLength = c.width;
        g.visible = !c.hidden;
        if (c.width > 0) {
            // Shown width is at most 40 characters but never less than the caption needs: length
            // 100 with caption "banca" gives 40, length 3 with caption "Tara (3)" gives 8. At 7
            // pixels a character the latter is 7 * 8 + 16 = 72 pixels.
            const int chars = std::max(std::min(c.width, 40), static_cast<int>(g.caption.size()));
            g.width = charWidth * chars + 16;
        }
        // The field name is captured by value because the picker runs long after this loop.
        if (c.kind == ColumnKind::Lookup && lookupFor(c.field))
            g.picker = [this, field = c.field](const kvo::db::Value&) { return pickFor(field); };
        columns << g;
    }
    grid_->setColumns(columns);
    grid_->setDataset(&ds);
    grid_->setReadOnly(d_.readOnly);
    grid_->setAppendAllowed(!d_.readOnly);
    grid_->setNavigatorVisible(d_.navigator);
    if (d_.readOnly && grid_->navigator())
        grid_->navigator()->setVisibleButtons(DbNavigator::Navigation | DbNavigator::Refresh);
    grid_->setFilterRowVisible(d_.filterRow);
    if (d_.inactiveFilter) grid_->setInactiveFilter(true);
    layout_->addWidget(grid_, 1);

    buttons_ = new QHBoxLayout();
    buttons_->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("btnOk"));
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    buttons_->addWidget(ok_);
    layout_->addLayout(buttons_);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // Text still in an open cell editor goes to the dataset first. accept then ends in done,
        // where the close guard may still refuse.
        grid_->view()->commitEditor();
        accept();
    });

    if (d_.f2IsOk) {
        auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
        f2->setContext(Qt::WindowShortcut);
        // F2 goes through the button's click, so it takes the same commit and guard path as
        // pressing "Ok".
        connect(f2, &QShortcut::activated, ok_, &QPushButton::click);
    }

    resize(720, 480);
}

void NomenclatureScreen::configureDataset() {
    ds.setSql(d_.sql);
    // Either condition is enough: a read-only screen that names a table still gets no update table
    // or keys.
    if (d_.readOnly || d_.table.isEmpty()) {
        ds.setReadOnly(true);
    } else {
        ds.setUpdateTable(d_.table);
        ds.setKeyFields(d_.keyFields);
    }
    for (const NomColumn& c : d_.columns)
        if (c.width > 0) ds.setFieldMaxLength(c.field, c.width);
    for (const QString& f : d_.required) ds.setFieldRequired(f, true);
}

// Binding waits until a dataset is needed, because the screen can be constructed before dmKvo is
// set. The error is thrown for the caller to show.
void NomenclatureScreen::bindConnection() {
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Conexiunea la baza de date nu este configurata."));
    kvo::db::Connection* conn = d_.connection == NomConnection::Ado ? &dmKvo->conKvo : &dmKvo->pgConn;
    // With the right connection already set nothing happens, so open rows survive repeated calls;
    // a change of connection closes the dataset first.
    if (ds.connection() != conn) {
        ds.close();
        ds.setConnection(conn);
    }
}

// Errors are not caught here, unlike in refreshOnShow; the caller has to handle DbError.
void NomenclatureScreen::openDataset() {
    bindConnection();
    if (!ds.isActive()) ds.open();
}

// A closed dataset is first opened with its present text, so that query runs before the new one.
// Old parameters are cleared so that none of a former search remains beside the new ones.
void NomenclatureScreen::reopenWith(const QString& sql, const kvo::db::Params& params) {
    openDataset();
    ds.params().clear();
    ds.params().merge(params);
    ds.reopen(sql);
}

void NomenclatureScreen::refreshOnShow() {
    if (d_.focusBeforeOpen) focusOnShow();
    try {
        bindConnection();
        beforeShowOpen();
        // The first matching case wins: resetting the text comes before the first opening, which
        // comes before the per-connection refresh. The reset also undoes a text left by
        // reopenWith.
        if (d_.resetSqlOnShow) {
            ds.close();
            ds.setSql(d_.sql);
            ds.open();
        } else if (!ds.isActive()) {
            ds.open();
        } else if (d_.connection == NomConnection::Ado) {
            // The ODBC screens re-run their query.
            ds.close();
            ds.open();
        } else {
            ds.refresh();
        }
        afterShowOpen();
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    // This stands outside the try block, so the focus is placed even when loading failed.
    focusOnShow();
}

// Preference order is the quick-filter text, then the filter row, then the grid; a screen with a
// quick filter therefore ignores focusFilterRow.
void NomenclatureScreen::focusOnShow() {
    if (edFiltru_) {
        edFiltru_->setFocus();
        return;
    }
    if (d_.focusFilterRow) {
        const QStringList fields = grid_->visibleFields();
        if (fields.isEmpty()) return;
        const int logical = grid_->logicalColumn(fields.first());
        // The filter row's editors are found by object name, "filterRow0" for logical column 0.
        // When none is found the focus stays where it was.
        if (auto* ed = grid_->header()->findChild<QLineEdit*>(QStringLiteral("filterRow%1").arg(logical)))
            ed->setFocus();
        return;
    }
    grid_->view()->setFocus();
}

QString NomenclatureScreen::quickFilterColumn() const {
    if (!cbFiltru_) return QString();
    return cbFiltru_->currentData().toString();
}

void NomenclatureScreen::onFilterTextChanged(const QString& text) {
    try {
        grid_->setQuickFilter(quickFilterColumn(), text);
    } catch (const std::exception&) {
        // A condition that cannot be built leaves the grid as it was.
    }
}

void NomenclatureScreen::onFilterColumnChanged() {
    // With signals blocked, clearing the text does not filter by itself; the explicit call below
    // then removes the former column's condition exactly once.
    const QSignalBlocker block(edFiltru_);
    edFiltru_->clear();
    onFilterTextChanged(QString());
}

bool NomenclatureScreen::closeQuery() {
    // A value still being typed must reach the dataset before the state is examined, or the guard
    // would see the row as unchanged.
    grid_->view()->commitEditor();
    if (!ds.isActive()) return true;
    switch (d_.guard) {
    case NomGuard::None:
        // No question: a row the operator typed is stored as posting it
        // would (a refused row keeps the window open with the server's
        // message); a row put into edit and left unchanged is let go.
        if (isEditing(ds)) {
            if (!ds.isModified()) {
                ds.cancelEdit();
                return true;
            }
            try {
                ds.post();
            } catch (const kvo::db::DbError& e) {
                showDbError(e);
                return false;
            }
        }
        return true;
    case NomGuard::Msg:
        // Stricter than Unposted: even a row put into edit and left unchanged keeps the window
        // open.
        if (isEditing(ds)) {
            kvo::screens::showMessage(kMsgGuardText, kvo::screens::MessageKind::Warning);
            return false;
        }
        return true;
    case NomGuard::Unposted:
        if (isEditing(ds) && ds.isModified()) {
            kvo::screens::showMessage(kMsgGuardText, kvo::screens::MessageKind::Warning);
            return false;
        }
        // A row put into edit but left unchanged is not kept pending in the
        // hidden window.
        if (isEditing(ds)) ds.cancelEdit();
        return true;
    case NomGuard::Shared:
        return VerificareDs(ds);
    }
    return true;
}

// accept, reject and the window's close button all end here in QDialog, so one test covers every
// exit. Returning without the base call leaves the dialog visible and a running exec waiting.
void NomenclatureScreen::done(int r) {
    if (!closeQuery()) return;
    QDialog::done(r);
}

void NomenclatureScreen::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; these must not run the query again.
    if (!e->spontaneous()) refreshOnShow();
}

void NomenclatureScreen::keyPressEvent(QKeyEvent* e) {
    // Enter inside the grid (committing a cell, or browsing) stays with the
    // grid: it never presses "Ok" as well.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        QWidget* f = focusWidget();
        // The grid is compared separately because isAncestorOf is false for a widget and itself.
        if (f && (f == grid_ || grid_->isAncestorOf(f))) {
            e->accept();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void NomenclatureScreen::newRecord(kvo::db::Query& q) {
    if (d_.newRowActive) q.field(QStringLiteral("discontinued")).setValue(false);
}

// Runs for inserted and edited rows alike, and takes the time from this machine's clock, not the
// database's. An override must call it to keep the stamp.
void NomenclatureScreen::beforePost(kvo::db::Query& q) {
    if (!d_.stampOnPost) return;
    q.field(QStringLiteral("emitent_ultima_modif")).setValue(kvo::operatorCode);
    q.field(QStringLiteral("data_ultima_modif")).setValue(QDateTime::currentDateTime());
}

// The first lookup naming the cell wins. The pointer leads into d_ and is valid as long as the
// screen lives.
const NomLookup* NomenclatureScreen::lookupFor(const QString& cell) const {
    for (const NomLookup& lk : d_.lookups)
        if (lk.cells.contains(cell, Qt::CaseInsensitive)) return &lk;
    return nullptr;
}

std::optional<kvo::grid::PickedValues> NomenclatureScreen::pickFor(const QString& cell) {
    const NomLookup* lk = lookupFor(cell);
    if (!lk) return std::nullopt;
    QDialog* target = pickListScreen(lk->target);
    if (!target) return std::nullopt;  // a screen of a later part: nothing opens
    // The destructor runs lk->after on every exit below: error, cancel or success. On success the
    // picked values have been read by then, so undoing the preparation cannot disturb them.
    struct After {
        const NomLookup* lk;
        QDialog* target;
        ~After() {
            if (lk->after) lk->after(*target);
        }
    } after{lk, target};
    try {
        if (lk->prepare) lk->prepare(*this, *target);
        if (lk->openTargetFirst)
            if (auto* n = qobject_cast<NomenclatureScreen*>(target)) n->openDataset();
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return std::nullopt;
    }
    if (target->exec() != QDialog::Accepted) return std::nullopt;
    auto* source = dynamic_cast<PickListSource*>(target);
    kvo::db::Query* picked = source ? source->pickedRow() : nullptr;
    // Seeded with the cell's present value, so a lookup that copies nothing into the clicked cell
    // leaves it as it is.
    kvo::grid::PickedValues values(ds.field(cell).value());
    for (const auto& c : lk->copies) {
        const QString to = c.second.isEmpty() ? cell : c.second;
        const kvo::db::Value text(pickedText(picked, c.first));
        // The clicked cell's value travels as key, the rest as others. Clicking "conta_gest" with
        // copies to "conts_gest" and "conta_gest" puts the second into key and the first into
        // others.
        if (to.compare(cell, Qt::CaseInsensitive) == 0)
            values.key = text;
        else
            values.others.append({to, text});
    }
    return values;
}

bool NomenclatureScreen::runLookup(const QString& cell) {
    if (d_.readOnly || !lookupFor(cell) || !ds.isActive()) return false;
    // On an empty (or fully filtered) grid the pick starts a new row, as
    // every other pick-list caller does; a pick not confirmed leaves none.
    const bool started = ds.isEmpty() && ds.state() == DatasetState::Browse;
    if (started) {
        try {
            ds.append();
        } catch (const kvo::db::DbError& e) {
            showDbError(e);
            return false;
        }
    }
    const bool copied = grid_->runPicker(cell);
    // Only a row started here is cancelled; an edit the operator had already begun stays pending.
    if (started && !copied && isEditing(ds)) ds.cancelEdit();
    return copied;
}

// ---------------------------------------------------------------- pick lists

bool hasPickList(const QString& key) { return kvo::screens::isRegistered(key); }

QDialog* pickListScreen(const QString& key) {
    if (!kvo::screens::isRegistered(key)) return nullptr;
    return qobject_cast<QDialog*>(kvo::screens::instance(key));
}

// With "Ban", position 1 gives "%ban%", 2 gives "%ban" and any other value "ban%". Wildcards
// within the text keep their LIKE meaning, and the compared column must be matched in lower case
// or without regard to case.
QString positionPattern(int position, const QString& text) {
    switch (position) {
    case 1: return (QStringLiteral("%") + text + QStringLiteral("%")).toLower();
    case 2: return (QStringLiteral("%") + text).toLower();
    default: return (text + QStringLiteral("%")).toLower();
    }
}

void writeAuditRow(const QString& actiune, const QString& obs) {
    // The explicit casts cut long text to 50 characters, where storing it directly in a narrower
    // column would raise an error.
    static const QString sql = QStringLiteral(
        "insert into actiuni_baza_date (data_actiune, actiune, emitent, eu_punct_lucru, obs) "
        "values (:data_actiune, cast(:actiune as varchar(50)), :emitent, :eu_punct_lucru, cast(:obs as varchar(50)))");
    kvo::db::Params p;
    p.set(QStringLiteral("data_actiune"), kvo::db::Value(QDateTime::currentDateTime()));
    p.set(QStringLiteral("actiune"), kvo::db::Value(actiune));
    p.set(QStringLiteral("emitent"), kvo::db::Value(kvo::operatorCode));
    // An unset work point is stored as NULL, not as an empty text.
    p.set(QStringLiteral("eu_punct_lucru"), kvo::workPoint.isValid() && !kvo::workPoint.isNull()
                                                ? kvo::db::Value(kvo::workPoint.toString())
                                                : kvo::db::Value::null());
    p.set(QStringLiteral("obs"), kvo::db::Value(obs));
    dmKvo->pgConn.exec(sql, p);
}

// An unknown column gives the same empty text as a missing row, so a misspelt copy name blanks the
// target field instead of raising an error.
QString pickedText(kvo::db::Query* picked, const QString& column) {
    if (!picked || !picked->isActive() || picked->isEmpty()) return QString(QLatin1String(""));
    const kvo::db::Field f = picked->findField(column);
    return f.isValid() ? f.asString() : QString(QLatin1String(""));
}

void copyPicked(kvo::db::Query* picked, kvo::db::Query& caller, const QList<PickCopy>& copies) {
    if (!isEditing(caller)) caller.edit();  // an empty dataset starts a new row
    for (const PickCopy& c : copies) caller.field(c.to).setValue(kvo::db::Value(pickedText(picked, c.from)));
}

// Errors from prepare pass to the caller, unlike in pickFor, and there is no step to undo it
// afterwards. The caller's row is first touched after acceptance, so a cancelled pick does not
// even put it into edit.
bool runPickList(const QString& key, kvo::db::Query& caller, const QList<PickCopy>& copies,
                 const std::function<void(QDialog&)>& prepare) {
    QDialog* screen = pickListScreen(key);
    if (!screen) return false;
    if (prepare) prepare(*screen);
    if (screen->exec() != QDialog::Accepted) return false;
    auto* source = dynamic_cast<PickListSource*>(screen);
    copyPicked(source ? source->pickedRow() : nullptr, caller, copies);
    return true;
}

}  // namespace kvo::masterdata
