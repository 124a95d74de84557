/*
 * Shows dialogs for picking accounts or work points and turns the pick into SQL text for a report.
 * Four selectors share TfrmMultiSelect and differ by descriptor: query, columns, term fields and
 * the action behind OK. That action gets the condition built from the selected rows and either
 * leaves it in a global and closes, or filters the calling screen's datasets and then exports or
 * prints. TfrmContsConta_Select lets the user tick rows of a temporary table and needs prepare
 * before it is shown; TfrmSelect_Conta takes the one current row.
 */
#include "masterdata/u_frmAccountSelectors.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/db/quoting.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kvo::grid::ColumnKind;
using kvo::grid::GridColumn;

namespace {

// --- SQL texts
const QString kContaSql = QStringLiteral("select * from conta where not discontinued order by conts, conta");
const QString kContsSql = QStringLiteral("select * from conts where not discontinued order by conts");
const QString kPunctLucruSql =
    QStringLiteral("select * from eu_punct_lucru where not discontinued order by eu_punct_lucru");
const QString kContaSpecSql = QStringLiteral(
    "select * from conta where not discontinued"
    " and conts in (select conts from conts where clasa_conts='Special') order by conts, conta");
const QString kTempContList = QStringLiteral("select * from  temp_cont_listare");
const QString kTempContTicked = QStringLiteral("select * from  temp_cont_listare where da_nu_listare");
// This sets ticks and clears none, so repeated runs with different prefixes add up.
const QString kTempContTick =
    QStringLiteral("update  temp_cont_listare set da_nu_listare=true where conts  ilike :cont_select");
// The pg_temp schema limits the drop to this session's temporary table; a permanent table of the
// same name stays untouched.
const QString kTempContDrop = QStringLiteral("drop table if exists pg_temp.temp_cont_listare");

const QString kMemoConturi = QStringLiteral(
    "1. Selectati cu Mouse left click conturile pe care doriti sa le listati.\n"
    "2. Pentru selectii multiple de conturi folositi combinatiile CTRL+Mouse left click sau SHIFT+Mouse left click.\n"
    "3. Apasati OK.");
const QString kMemoPuncte = QStringLiteral(
    "1. Selectati cu Mouse left click punctele de lucru pe care doriti sa le listati.\n"
    "2. Pentru selectii multiple folositi combinatiile CTRL+Mouse left click sau SHIFT+Mouse left click.\n"
    "3. Apasati OK.");

// The trial-balance codes whose account selection is stored for the balance.
const QStringList kContaBalanceCodes{
    QStringLiteral("ListaBalA"),          QStringLiteral("ListaBalASoldAnt"),   QStringLiteral("ListaBalARulajeAnt"),
    QStringLiteral("ListaBalALei"),       QStringLiteral("ListBalAValuta"),     QStringLiteral("ListBalAValutaCS"),
    QStringLiteral("ListBalAValuta_TWLD"), QStringLiteral("ListBalAValutaSpecial")};

// Columns built here are read-only. The tick column of TfrmContsConta_Select, which the user
// edits, is therefore built by hand.
GridColumn col(const char* field, int maxLength, bool visible = true) {
    GridColumn c{QLatin1String(field)};
    c.maxLength = maxLength;
    c.visible = visible;
    c.readOnly = true;
    return c;
}

const QList<GridColumn> kContaColumns{col("conts", 7), col("conta", 25), col("den_conta", 100), col("moneda", 3)};

// The reference points into dmKvo, so the data module must exist before a selector is constructed
// and must outlive its dataset.
kvo::db::Connection& connectionOf(MultiSelectDescriptor::Conn c) {
    return c == MultiSelectDescriptor::Conn::PgConn ? dmKvo->pgConn : dmKvo->conKvo;
}

// "Conts Like 'text%'" (the search of the selectors).
QString contsPrefixFilter(const QString& text) {
    // The percent sign is added before quoting so that it lands inside the literal: 401 gives
    // Conts Like '401%'.
    return QStringLiteral("Conts Like ") + kvo::db::quoteLiteral(text + QLatin1Char('%'));
}

void applySearch(kvo::db::Query& ds, const QString& text) {
    // The filter goes off first, so clearing the search box brings back the full list. Otherwise
    // the new prefix replaces the previous one.
    ds.setFiltered(false);
    if (text.isEmpty()) return;
    ds.setFilterCaseInsensitive(false);
    ds.setFilter(contsPrefixFilter(text));
    ds.setFiltered(true);
}

// --- the four descriptors

// What every selector names: its window, its rows and the fields of a term.
MultiSelectDescriptor selector(const QString& name, const QString& caption, const QString& memo, const QString& sql,
                               const QList<GridColumn>& columns, const QStringList& termFields) {
    // Connection, search, refreshOnShow and ok keep the descriptor's defaults here; each
    // descriptor function then sets those that differ.
    MultiSelectDescriptor d;
    d.name = name;
    d.caption = caption;
    d.memo = memo;
    d.sql = sql;
    d.columns = columns;
    d.termFields = termFields;
    return d;
}

MultiSelectDescriptor contaDescriptor() {
    MultiSelectDescriptor d = selector(QStringLiteral("frmConta_select"), QStringLiteral("Selectie conturi analitice"),
                                       kMemoConturi, kContaSql, kContaColumns,
                                       {QStringLiteral("conts"), QStringLiteral("conta")});
    // The tests are separate ifs, but the codes differ, so one branch at most runs. A code that
    // matches none does nothing and leaves the dialog open. A new code must not repeat one from
    // kContaBalanceCodes, or both actions would run.
    d.ok = [](TfrmMultiSelect& dlg, const QString& condition) {
        const QString code = kvo::currentReportCode();
        if (code == QLatin1String("TaVurContInvD")) dlg.filterAndOutput(condition, code, false);
        if (kContaBalanceCodes.contains(code)) dlg.storeAndClose(condition);
        if (code == QLatin1String("FiseAnalitice") || code == QLatin1String("FiseAnaliticeFSPg")) {
            // the page follows the currency of the focused row, not of the selected rows
            QString page;
            // A value other than exactly "Lei" selects the foreign-currency page, and so does
            // having no current row, because focusedValue then returns an empty text. With "Lei",
            // FiseAnalitice prints FisaContPortret and FiseAnaliticeFSPg prints FisaContFSPg.
            if (dlg.focusedValue(QStringLiteral("moneda")) != QLatin1String("Lei"))
                page = QStringLiteral("FisaContValutaPortret");
            else
                page = code == QLatin1String("FiseAnalitice") ? QStringLiteral("FisaContPortret")
                                                              : QStringLiteral("FisaContFSPg");
            // The last argument takes the filter off again after the output; the branches that
            // pass false leave the caller's rows filtered.
            dlg.filterAndOutput(condition, page, true);
        }
        if (code == QLatin1String("FiseSahCentralizate")) dlg.filterAndOutput(condition, QStringLiteral("Fisa_sah"), false);
        if (code == QLatin1String("Fise Sah")) dlg.filterAndOutput(condition, QStringLiteral("Fisa_Sah_Reg"), false);
    };
    return d;
}

MultiSelectDescriptor contsDescriptor() {
    MultiSelectDescriptor d = selector(
        QStringLiteral("frmConts_select"), QStringLiteral("Selectie conturi sintetice"), kMemoConturi, kContsSql,
        {col("conts", 7), col("den_conts", 100), col("tip_conts", 12), col("prez_sold_bal", 2, false),
         col("clasa_conts", 10, false), col("da_nu_disponibilitati", 0, false), col("discontinued", 0, false)},
        {QStringLiteral("conts")});
    d.ok = [](TfrmMultiSelect& dlg, const QString& condition) {
        const QString code = kvo::currentReportCode();
        if (code == QLatin1String("ListaBal") || code == QLatin1String("ListaBalGr") ||
            code == QLatin1String("ListaBalSpecial") || code == QLatin1String("ListaBalGrSpecial"))
            dlg.storeAndClose(condition);
        else if (code == QLatin1String("ListCM")) {
            // the general ledger prints; it has no Excel path here
            kvo::AccountSelectionCaller printOnly = dlg.caller();
            // With exportChecked empty, filterAndOutput skips its export branch and goes on to
            // print. The change is made on a copy, which has to be handed back through setCaller
            // before the output starts.
            printOnly.exportChecked = nullptr;
            dlg.setCaller(printOnly);
            dlg.filterAndOutput(condition, QStringLiteral("Carte_Mare"), false);
        }
    };
    return d;
}

MultiSelectDescriptor punctLucruDescriptor() {
    MultiSelectDescriptor d = selector(QStringLiteral("frmEu_punct_lucru_select"), QStringLiteral("Selectie puncte de lucru"),
                                       kMemoPuncte, kPunctLucruSql,
                                       {col("eu_punct_lucru", 50), col("tip_punct_lucru", 15), col("localit", 30)},
                                       {QStringLiteral("eu_punct_lucru")});
    d.connection = MultiSelectDescriptor::Conn::PgConn;
    // The shared search filters on Conts, which is not among this selector's columns, so the
    // search box is hidden and search() returns at once.
    d.search = false;
    // Rows already open are read again at each showing, so work points changed in the meantime
    // appear.
    d.refreshOnShow = true;
    d.ok = [](TfrmMultiSelect& dlg, const QString& condition) { dlg.storeAndClose(condition); };
    return d;
}

MultiSelectDescriptor contaSpecDescriptor() {
    MultiSelectDescriptor d = selector(QStringLiteral("frmConta_spec_select"), QStringLiteral("Selectie conturi speciale"),
                                       kMemoConturi, kContaSpecSql, kContaColumns,
                                       {QStringLiteral("conts"), QStringLiteral("conta")});
    // Unlike the other account selectors, this one does not look at the report code: the page is
    // fixed and the filter is taken off afterwards.
    d.ok = [](TfrmMultiSelect& dlg, const QString& condition) {
        dlg.filterAndOutput(condition, QStringLiteral("Fisa_cont"), true);
    };
    return d;
}

QPushButton* button(QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// --- what the selector dialogs share

// Runs one step of a dialog; a database error becomes an error message.
void guarded(const std::function<void()>& step) {
    // An error ends the step where it occurs, and the lines after it do not run. If posting fails
    // with a database error in acceptaClick, for instance, accept() is not reached and the dialog
    // stays open. Exceptions of other types pass through.
    try {
        step();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

// The search box ("edCautare").
QLineEdit* searchEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edCautare"));
    return e;
}

// The grid ("DBGrid1") of a selector over `ds`, without a navigator.
enum class GridMode { Editable, ReadOnly, ReadOnlyMultiSelect };
// The grid belongs to parent, but ds is a member of the dialog and is not owned by the grid. Each
// dialog therefore detaches the dataset in its destructor.
kvo::grid::DbGrid* selectorGrid(QWidget* parent, const QList<GridColumn>& columns, kvo::db::Query* ds, GridMode mode) {
    auto* g = new kvo::grid::DbGrid(parent);
    g->setObjectName(QStringLiteral("DBGrid1"));
    g->setColumns(columns);
    if (mode != GridMode::Editable) g->setReadOnly(true);
    if (mode == GridMode::ReadOnlyMultiSelect) g->setMultiSelect(true);
    g->setNavigatorVisible(false);
    g->setDataset(ds);
    return g;
}

// The default button of a dialog.
QPushButton* defaultButton(QWidget* parent, const QString& text, const char* name) {
    QPushButton* b = button(parent, text, name);
    b->setDefault(true);
    return b;
}

// Opens the rows a selector offers when it is shown (with `refresh`, reads
// them again when they are open already).
void showRows(kvo::db::Query& ds, bool refresh) {
    // Without refresh, an open dataset keeps the rows it has. A failed read shows its message and
    // the dialog stays up without new rows.
    guarded([&ds, refresh] {
        if (!ds.isActive()) ds.open();
        else if (refresh) ds.refresh();
    });
}

// Typing in `search` runs `onSearch`; `ok` runs `onOk`.
void connectSearchAndOk(QDialog* dialog, QLineEdit* search, QPushButton* ok,
                        const std::function<void(const QString&)>& onSearch, const std::function<void()>& onOk) {
    QObject::connect(search, &QLineEdit::textChanged, dialog, onSearch);
    // onOk is captured by value because the reference parameter is gone by the time the button is
    // clicked. Passing dialog as the context ends both connections when it is destroyed.
    QObject::connect(ok, &QPushButton::clicked, dialog, [onOk] { guarded(onOk); });
}

// A selector's layout: `memo` (when given), the row `top`, the grid, and
// `ok` at the bottom right.
void layOut(QDialog* dialog, QWidget* memo, const QList<QWidget*>& top, QWidget* grid, QPushButton* ok) {
    auto* topRow = new QHBoxLayout;
    for (QWidget* w : top) topRow->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    // The main layout is installed on the dialog and takes over the two inner rows, so none of
    // them is deleted by hand.
    auto* main = new QVBoxLayout(dialog);
    if (memo) main->addWidget(memo);
    main->addLayout(topRow);
    main->addWidget(grid);
    main->addLayout(buttons);
}

}  // namespace

// ---------------------------------------------------------------- TfrmMultiSelect

TfrmMultiSelect::TfrmMultiSelect(const MultiSelectDescriptor& descriptor, QWidget* parent)
    : QDialog(parent), d_(descriptor) {
    setObjectName(d_.name);
    setWindowTitle(d_.caption);
    // The dataset is only set up here; showEvent opens it, so constructing the dialog reads no
    // rows.
    dsSelect.setConnection(&connectionOf(d_.connection));
    dsSelect.setSql(d_.sql);
    dsSelect.setReadOnly(true);

    memo = new QPlainTextEdit(d_.memo, this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setMaximumHeight(70);
    lblSearch = new QLabel(QStringLiteral("Cautare Cont: "), this);
    edSearch = searchEdit(this);
    grid = selectorGrid(this, d_.columns, &dsSelect, GridMode::ReadOnlyMultiSelect);
    btnOk = defaultButton(this, QStringLiteral("Ok"), "btnOk");
    layOut(this, memo, {lblSearch, edSearch}, grid, btnOk);
    // The search widgets are created for every selector and merely hidden when unused, so both
    // pointers stay valid.
    lblSearch->setVisible(d_.search);
    edSearch->setVisible(d_.search);
    resize(640, 480);

    connectSearchAndOk(this, edSearch, btnOk, [this](const QString& t) { search(t); }, [this] { okClick(); });
}

TfrmMultiSelect::~TfrmMultiSelect() {
    // Members such as dsSelect are destroyed right after this body, while child widgets go later,
    // in the QObject base destructor. Without the detach the grid would hold a pointer to a
    // destroyed dataset in between.
    grid->setDataset(nullptr);  // the grid goes after the dataset it shows
}

void TfrmMultiSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    showRows(dsSelect, d_.refreshOnShow);
    if (d_.search) edSearch->setFocus();
}

void TfrmMultiSelect::search(const QString& text) {
    if (!d_.search) return;
    applySearch(dsSelect, text);
}

QString TfrmMultiSelect::term(const QStringList& fields, const QStringList& values) {
    // Joins one row's fields with "and" in brackets, such as (conts = '401' and conta = '0012'). A
    // field without a matching value is compared with an empty literal rather than left out.
    QStringList parts;
    for (int i = 0; i < fields.size(); ++i)
        parts << fields[i] + QStringLiteral(" = ") + kvo::db::quoteLiteral(i < values.size() ? values[i] : QString());
    return QLatin1Char('(') + parts.join(QStringLiteral(" and ")) + QLatin1Char(')');
}

// Each selected row gives one term, joined with "or": (conts = '401' and conta = '1') or (conts =
// '5121' and conta = '2'). A closed dataset or an empty selection gives an empty text, which
// filterAndOutput treats as no restriction.
QString TfrmMultiSelect::condition() const {
    QStringList terms;
    if (!dsSelect.isActive()) return QString();
    QList<int> cols;
    for (const QString& f : d_.termFields) cols << dsSelect.fieldIndex(f);
    // These are row numbers of the dataset, as valueAt expects. Positions on the screen must not
    // be used in their place, since sorting or filtering can make them differ.
    for (int phys : grid->selectedPhysicalRows()) {
        QStringList values;
        for (int c : cols) values << (c < 0 ? QString() : dsSelect.valueAt(phys, c).toString());
        terms << term(d_.termFields, values);
    }
    return terms.join(QStringLiteral(" or "));
}

// Reads the dataset's current record, which need not be among the selected rows. A closed or empty
// dataset, or an unknown field, gives an empty text.
QString TfrmMultiSelect::focusedValue(const QString& field) const {
    auto& ds = const_cast<kvo::db::Query&>(dsSelect);
    if (!ds.isActive() || ds.isEmpty()) return QString();
    const kvo::db::Field f = ds.findField(field);
    return f.isValid() ? f.asString() : QString();
}

void TfrmMultiSelect::okClick() {
    if (d_.ok) d_.ok(*this, condition());
}

void TfrmMultiSelect::storeAndClose(const QString& condition) {
    // The condition travels in this global, since close() does not mark the dialog as accepted;
    // callers must read it there. An empty selection also overwrites the previous condition.
    kvo::vConditieSelectie = condition;
    close();
}

void TfrmMultiSelect::filterAndOutput(const QString& condition, const QString& page, bool filterOffAfter) {
    if (caller_.datasets.isEmpty()) return;  // no calling screen handed its rows
    // Each dataset handed over gets the same condition, so all of them need the fields it names.
    // An empty condition leaves the filter off, and the output then covers all rows.
    for (kvo::db::Query* ds : caller_.datasets) {
        ds->setFiltered(false);
        ds->setFilter(condition);
        ds->setFiltered(!condition.isEmpty());
    }
    // The destructor takes the filters off however the function ends, even when printing or
    // exporting throws. It refers to caller_ and does not copy it, so caller_ must not be replaced
    // while the output runs.
    struct FilterOff {
        const kvo::AccountSelectionCaller& c;
        bool on;
        ~FilterOff() {
            if (on)
                for (kvo::db::Query* ds : c.datasets) ds->setFiltered(false);
        }
    } off{caller_, filterOffAfter};
    if (caller_.exportChecked && caller_.exportChecked()) {
        // The last dataset of the list is the one exported, so the caller's order matters. When
        // export is ticked but exportDataset is not set, nothing is produced; it does not fall
        // back to printing.
        if (caller_.exportDataset) caller_.exportDataset(*caller_.datasets.last());
    } else if (caller_.print) {
        caller_.print(page);
    }
}

// ---------------------------------------------------------------- the four dialogs

TfrmConta_select::TfrmConta_select(QWidget* parent) : TfrmMultiSelect(contaDescriptor(), parent) {}
TfrmConts_select::TfrmConts_select(QWidget* parent) : TfrmMultiSelect(contsDescriptor(), parent) {}
TfrmEu_punct_lucru_select::TfrmEu_punct_lucru_select(QWidget* parent)
    : TfrmMultiSelect(punctLucruDescriptor(), parent) {}
TfrmConta_spec_select::TfrmConta_spec_select(QWidget* parent) : TfrmMultiSelect(contaSpecDescriptor(), parent) {}

KVO_REGISTER_SCREEN(TfrmConta_select, frmConta_select, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmConts_select, frmConts_select, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmEu_punct_lucru_select, frmEu_punct_lucru_select, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmConta_spec_select, frmConta_spec_select, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- TfrmContsConta_Select

TfrmContsConta_Select::TfrmContsConta_Select(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmContsConta_Select"));
    setWindowTitle(QStringLiteral("Selectie conturi"));
    // A temporary table exists just for the session that created it. The query that creates it,
    // the one that lists it and the tick command must therefore all use the same connection.
    temp_cont_da_nu_listare.setConnection(&dmKvo->conKvo);
    dsTemp_cont_list.setConnection(&dmKvo->conKvo);
    dsTemp_cont_list.setSql(kTempContList);
    dsTemp_cont_list.setUpdateTable(QStringLiteral("temp_cont_listare"));
    // PostgreSQL's ctid identifies a row by its physical place, so ticks can be written back
    // without the table having a key column.
    dsTemp_cont_list.setCtidMode(true);

    auto* lbl = new QLabel(QStringLiteral("Conts"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    GridColumn tick{QStringLiteral("da_nu_listare"), QString(), ColumnKind::Boolean};
    grid = selectorGrid(this, {col("conts", 7), col("conta", 25), col("moneda", 3), tick}, &dsTemp_cont_list,
                        GridMode::Editable);
    btnSelectie = button(this, QStringLiteral("Selectie multipla"), "btnSelectie");
    btnAccepta = defaultButton(this, QStringLiteral("Accepta"), "btnAccepta");
    layOut(this, nullptr, {lbl, Edit1, btnSelectie}, grid, btnAccepta);
    resize(520, 480);

    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) { editChanged(t); });
    connect(btnSelectie, &QPushButton::clicked, this, [this] { guarded([this] { selectieMultiplaClick(); }); });
    connect(btnAccepta, &QPushButton::clicked, this, [this] { guarded([this] { acceptaClick(); }); });
}

TfrmContsConta_Select::~TfrmContsConta_Select() {
    grid->setDataset(nullptr);  // the grid goes after the dataset it shows
}

// Drops the old table at once but only stores createSql; showEvent runs it. Call this before each
// showing, as showEvent executes whatever text the query holds at that moment. A database error
// from the drop reaches the caller, since no guarded step surrounds it.
void TfrmContsConta_Select::prepare(const QString& createSql) {
    dsTemp_cont_list.close();
    temp_cont_da_nu_listare.setSql(kTempContDrop);
    temp_cont_da_nu_listare.exec();
    temp_cont_da_nu_listare.setSql(createSql);
    // selectieMultiplaClick may have left the query on ticked rows alone; this brings back the
    // full list.
    dsTemp_cont_list.setSql(kTempContList);
}

void TfrmContsConta_Select::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded([this] {
        // The table must be created before it is opened. Both are in one guarded step, so a failed
        // creation shows a single message and the open is skipped.
        dsTemp_cont_list.close();
        temp_cont_da_nu_listare.exec();
        dsTemp_cont_list.open();
    });
    Edit1->setFocus();
}

void TfrmContsConta_Select::editChanged(const QString& text) {
    // "%" alone when the edit is empty: every row
    grid->setQuickFilter(QStringLiteral("conts"), text.trimmed());
}

void TfrmContsConta_Select::selectieMultiplaClick() {
    // A tick still being edited is written first, because reopening the dataset below would lose
    // it. When it cannot be posted, nothing else happens.
    if (!grid->postPending()) return;
    kvo::db::Command tick(&dmKvo->conKvo, kTempContTick);
    // The typed text is a prefix: 40 becomes 40% and ticks 401 and 408 alike. An empty box gives a
    // lone percent sign and ticks every row that has a conts value.
    tick.params().set(QStringLiteral("cont_select"), Edit1->text() + QLatin1Char('%'));
    tick.exec();
    dsTemp_cont_list.close();
    // From here on the grid lists ticked rows only, including those ticked earlier by hand.
    dsTemp_cont_list.setSql(kTempContTicked);
    dsTemp_cont_list.open();
}

void TfrmContsConta_Select::acceptaClick() {
    // Cleared before posting, so a refused edit cannot leave the accounts of an earlier run
    // behind.
    vCont.clear();
    if (!grid->postPending()) return;
    if (dsTemp_cont_list.isActive()) {
        const int cConts = dsTemp_cont_list.fieldIndex(QStringLiteral("conts"));
        const int cConta = dsTemp_cont_list.fieldIndex(QStringLiteral("conta"));
        const int cTick = dsTemp_cont_list.fieldIndex(QStringLiteral("da_nu_listare"));
        const int rows = dsTemp_cont_list.physicalRowCount();
        // The loop goes over the dataset's rows and not the grid's, so a ticked row counts even
        // when the quick filter hides it.
        for (int r = 0; r < rows; ++r) {
            if (!dsTemp_cont_list.valueAt(r, cTick).toBool()) continue;
            // An account needs both parts; a ticked row with a null in either one is skipped.
            if (dsTemp_cont_list.isNullAt(r, cConts) || dsTemp_cont_list.isNullAt(r, cConta)) continue;
            // The two parts are joined without a separator into one literal: 401 with 0001 and
            // 5121 with 01 give '4010001','512101'. A query using the list has to join its columns
            // in the same way.
            vCont += kvo::db::quoteLiteral(dsTemp_cont_list.valueAt(r, cConts).toString() +
                                           dsTemp_cont_list.valueAt(r, cConta).toString()) +
                     QLatin1Char(',');
        }
        // Removes the last comma; on an empty list it does nothing. The dialog is accepted even
        // then, so callers must expect an empty vCont.
        vCont.chop(1);
    }
    accept();
}

void TfrmContsConta_Select::closeEvent(QCloseEvent* event) {
    dsTemp_cont_list.close();
    QDialog::closeEvent(event);
}

// Both accept() and reject() pass through here, while closeEvent covers the window's close button.
// The rows are gone afterwards, which is why acceptaClick builds vCont before it calls accept().
void TfrmContsConta_Select::done(int result) {
    dsTemp_cont_list.close();
    QDialog::done(result);
}

KVO_REGISTER_SCREEN(TfrmContsConta_Select, frmContsConta_Select, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- TfrmSelect_Conta

TfrmSelect_Conta::TfrmSelect_Conta(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelect_Conta"));
    setWindowTitle(QStringLiteral("Selectie cont"));
    dsconta_select.setConnection(&dmKvo->conKvo);
    dsconta_select.setSql(kContaSql);
    dsconta_select.setReadOnly(true);

    auto* lbl = new QLabel(QStringLiteral("Cautare Cont: "), this);
    edSearch = searchEdit(this);
    grid = selectorGrid(this, kContaColumns, &dsconta_select, GridMode::ReadOnly);
    btnOk = defaultButton(this, QStringLiteral("Ok"), "btnOk");
    layOut(this, nullptr, {lbl, edSearch}, grid, btnOk);
    resize(600, 440);
    kvo::screens::translateOnActivate(this);

    connectSearchAndOk(this, edSearch, btnOk, [this](const QString& t) { search(t); }, [this] { okClick(); });
}

TfrmSelect_Conta::~TfrmSelect_Conta() {
    grid->setDataset(nullptr);  // the grid goes after the dataset it shows
}

void TfrmSelect_Conta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The accounts are read at the first showing and kept while the dataset stays open, because no
    // refresh is asked for.
    showRows(dsconta_select, false);
    edSearch->setFocus();
}

void TfrmSelect_Conta::search(const QString& text) { applySearch(dsconta_select, text); }

// Takes the current row and names the caller's document fields, not those of conta: 411 with 0007
// gives conts_doc = '411' and conta_doc = '0007'. Without a current row both literals are empty,
// but the text is still a complete condition.
QString TfrmSelect_Conta::accountFilter() const {
    auto& ds = const_cast<kvo::db::Query&>(dsconta_select);
    const QString conts = ds.isActive() && !ds.isEmpty() ? ds.field(QStringLiteral("conts")).asString() : QString();
    const QString conta = ds.isActive() && !ds.isEmpty() ? ds.field(QStringLiteral("conta")).asString() : QString();
    return QStringLiteral("conts_doc = ") + kvo::db::quoteLiteral(conts) + QStringLiteral(" and conta_doc = ") +
           kvo::db::quoteLiteral(conta);
}

void TfrmSelect_Conta::okClick() {
    static const QStringList codes{QStringLiteral("CLFNeincGar"),      QStringLiteral("CLGarNeinc"),
                                   QStringLiteral("CLFNeincFaraGar"),  QStringLiteral("CLFNeincCliDCont"),
                                   QStringLiteral("CLFNeincCliCCont"), QStringLiteral("CLFEmSubc")};
    // For other report codes, or when no dataset was handed over, the dialog just closes as
    // accepted. For these codes the first dataset alone is filtered, and the filter stays on after
    // the dialog closes, so the calling screen has to lift it.
    if (codes.contains(kvo::currentReportCode()) && !caller_.datasets.isEmpty()) {
        kvo::db::Query* ds = caller_.datasets.first();
        ds->setFiltered(false);
        ds->setFilter(accountFilter());
        ds->setFiltered(true);
    }
    accept();
}

KVO_REGISTER_SCREEN(TfrmSelect_Conta, frmSelect_Conta, kvo::screens::Mode::Modal);
