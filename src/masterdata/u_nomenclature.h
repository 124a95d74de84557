#pragma once
// NomenclatureScreen: the common reference-table screen, and the pick-list
// contract every screen uses to fill a field from such a table.
//
// A nomenclature screen is one editable grid over one table (`select *` with
// an order) and an "Ok" button that is the window's default button. It
// serves as the editor of its table and, shown modally, as the pick list of
// that table. Everything that tells the screens apart is data: one
// NomenclatureDescriptor per screen (u_nomenclatureScreens.cpp); screens
// with further behaviour derive and override the hooks.
//
// Behaviour common to all of them:
//  - one dataset on dmKvo->pgConn (or conKvo), typed columns, the record
//    navigator, appending below the last row; each post or delete is written
//    at once by the table's key (an edited key is matched on its original
//    value) and the row is read back;
//  - the inactive filter: a grid filter slot "discontinued = false", shown
//    in the filter bar and switchable off there (retired rows are loaded and
//    hidden);
//  - on show: refresh keeping the current row, or open the first time;
//    focus to the quick-filter text (or the filter row);
//  - the quick filter: the chosen column LIKE the typed text + "%" (a value
//    in the condition, case-insensitive prefix match), beside the inactive
//    slot;
//  - lookup cells: the "..." button runs the pick list of the target screen
//    and copies the picked columns into the current row (not posted);
//  - the close guard, asked on every way out ("Ok", Escape, closing the
//    window): while a row is being edited or inserted the screen stays open
//    with its message, so a pick list hands back only a stored row; a
//    screen without the question posts a typed row instead;
//  - closing only hides: the dataset, the current row, the filter text and
//    the chosen column survive to the next show.
#include "core/screens/u_screens.h"
#include "platform/db/query.h"
#include "platform/grid/grid_column.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kvo::grid {
class DbGrid;
}

namespace kvo::masterdata {

// Which connection of the data module the screen's dataset uses.
enum class NomConnection { Native, Ado };

// How the screen refuses to close while its dataset holds a pending row.
enum class NomGuard {
    None,      // no question: a typed row is posted on close, an unchanged edit let go
    Msg,       // editing or inserting: "Apasati Commit sau RollBack.."
    Unposted,  // the current row has unposted changes: the same message
    Shared     // the shared guard VerificareDs: "Tastati Commit sau RollBack.."
};

struct NomColumn {
    QString field;
    QString caption;  // empty: the field's name
    kvo::grid::ColumnKind kind = kvo::grid::ColumnKind::Auto;
    int width = 0;    // characters of a text column (0: the database's)
    bool hidden = false;
};

// Column builders for the descriptor tables: text of a width, a column typed
// by the database (yes/no, number, date), a lookup cell, a hidden column and
// the retiring flag "Inactiv".
namespace nomcols {
inline NomColumn txt(const QString& field, int width = 0, const QString& caption = QString()) {
    NomColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = kvo::grid::ColumnKind::Text;
    c.width = width;
    return c;
}
inline NomColumn col(const QString& field, const QString& caption = QString()) {
    NomColumn c;
    c.field = field;
    c.caption = caption;
    return c;
}
inline NomColumn look(const QString& field, int width = 0, const QString& caption = QString()) {
    NomColumn c = txt(field, width, caption);
    c.kind = kvo::grid::ColumnKind::Lookup;
    return c;
}
inline NomColumn hidden(const QString& field, const QString& caption = QString()) {
    NomColumn c = col(field, caption);
    c.hidden = true;
    return c;
}
inline NomColumn inactiv() { return col(QStringLiteral("discontinued"), QStringLiteral("Inactiv")); }
}  // namespace nomcols

class NomenclatureScreen;

// A lookup cell: clicking any of `cells` opens the pick list `target` (its
// key, "frmZona"); on OK
// each (target column, own column) pair is copied; an empty own column means
// the clicked cell.
struct NomLookup {
    QStringList cells;
    QString target;
    QList<QPair<QString, QString>> copies;
    bool openTargetFirst = false;  // the target's dataset is opened before it is shown
    // Run before the pick list is shown (its parameters, a narrower query)
    // and after it closed, whatever the result (to undo what prepare did).
    std::function<void(NomenclatureScreen& caller, QDialog& picker)> prepare;
    std::function<void(QDialog& picker)> after;
};

namespace nomcols {
// A lookup of `cells` in the pick list `target`; without copies the picked
// row's column of the first cell's name goes into the clicked cell.
inline NomLookup lookup(const QStringList& cells, const QString& target,
                        const QList<QPair<QString, QString>>& copies = {}) {
    NomLookup l;
    l.cells = cells;
    l.target = target;
    if (copies.isEmpty())
        l.copies.append({cells.first(), QString()});
    else
        l.copies = copies;
    return l;
}
}  // namespace nomcols

struct NomenclatureDescriptor {
    QString className;  // "TfrmJudet": registry key, object name
    QString caption;
    QString table;      // the table posts and deletes write (empty: read-only)
    QString sql;
    QStringList keyFields;
    NomConnection connection = NomConnection::Native;
    QList<NomColumn> columns;  // grid columns in order
    QStringList carried;       // fields of the dataset kept but not shown
    QStringList required;      // fields that must have a value before a post
    QStringList quickFilter;   // chooser columns, the first preselected; empty: no quick filter
    QString quickFilterGroup = QStringLiteral(" Filtru ");
    bool quickFilterChooser = true;  // false: the text always filters the first column
    NomGuard guard = NomGuard::Msg;
    bool translated = true;
    bool readOnly = false;
    bool navigator = true;
    bool filterRow = false;
    bool inactiveFilter = true;
    bool focusFilterRow = false;    // on show the filter row's first column takes the focus
    bool focusBeforeOpen = false;   // the quick-filter text takes the focus before the dataset opens
    bool f2IsOk = false;            // F2 anywhere in the window acts as "Ok"
    bool newRowActive = false;      // a new row starts with discontinued = false
    bool stampOnPost = false;       // emitent_ultima_modif, data_ultima_modif before every post
    bool resetSqlOnShow = false;    // the query text is set again and reopened on every show
    QList<NomLookup> lookups;
};

// What a pick list hands back: the dataset whose current row was picked.
class PickListSource {
public:
    virtual ~PickListSource() = default;
    virtual kvo::db::Query* pickedRow() = 0;
};

class NomenclatureScreen : public QDialog, public PickListSource, public kvo::screens::CommitGuard {
    Q_OBJECT
public:
    static inline const QString kMsgGuardText = QStringLiteral("Apasati Commit sau RollBack..");

    explicit NomenclatureScreen(const NomenclatureDescriptor& descriptor, QWidget* parent = nullptr);
    ~NomenclatureScreen() override;

    const NomenclatureDescriptor& descriptor() const { return d_; }

    kvo::db::Query ds;
    kvo::db::Query* pickedRow() override { return &ds; }

    kvo::grid::DbGrid* grid() const { return grid_; }
    QPushButton* okButton() const { return ok_; }
    QGroupBox* filterGroup() const { return filterGroup_; }
    QComboBox* filterChooser() const { return cbFiltru_; }
    QLineEdit* filterText() const { return edFiltru_; }
    // The row under the grid for a derived screen's own buttons (left of "Ok").
    QHBoxLayout* buttonRow() const { return buttons_; }
    QVBoxLayout* mainLayout() const { return layout_; }

    // Binds the dataset to its connection and opens it when it is closed
    // (what a caller does before showing when it needs the rows at once).
    void openDataset();
    // Replaces the dataset's text and parameters and opens it (a search).
    void reopenWith(const QString& sql, const kvo::db::Params& params);
    // What showing does: refresh or open (per the descriptor), then focus.
    // Errors reach the operator as the data layer's message. Screens loaded
    // by a search of their own override it.
    virtual void refreshOnShow();

    // The quick filter's column now chosen ("" without a quick filter).
    QString quickFilterColumn() const;
    // True when the screen may close now; otherwise the guard's message has
    // been shown.
    bool closeQuery() override;

    // Runs the lookup of a cell of the current row (as its "..." button
    // does); false when the cell has no lookup or nothing was copied.
    // Screens with a cell of their own override it.
    virtual bool runLookup(const QString& cell);
    // The lookup of a cell (null when it has none).
    const NomLookup* lookupFor(const QString& cell) const;

    void done(int r) override;

protected:
    // Hooks for screens with more behaviour.
    virtual void beforeShowOpen() {}
    virtual void afterShowOpen() {}
    virtual void newRecord(kvo::db::Query& q);
    virtual void beforePost(kvo::db::Query& q);

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildUi();
    void bindConnection();
    void configureDataset();
    // The picker of a lookup cell: runs the target's pick list and hands
    // the grid the picked column(s) as text (nothing when not confirmed).
    std::optional<kvo::grid::PickedValues> pickFor(const QString& cell);
    void onFilterTextChanged(const QString& text);
    void onFilterColumnChanged();
    void focusOnShow();

    NomenclatureDescriptor d_;
    QVBoxLayout* layout_ = nullptr;
    QGroupBox* filterGroup_ = nullptr;
    QComboBox* cbFiltru_ = nullptr;
    QLineEdit* edFiltru_ = nullptr;
    kvo::grid::DbGrid* grid_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// ---------------------------------------------------------------- pick lists

// The screens that serve as pick lists are registered screens (the screen
// registry, core/screens/u_screens.h), found by their key: the name of the screen's
// accessor ("frmJudet" for TfrmJudet). A key with no screen behind it (a
// screen built by a later part) opens nothing.
bool hasPickList(const QString& key);
// The single instance of a pick list, created on first use (null when the
// key is unknown or not a dialog).
QDialog* pickListScreen(const QString& key);

struct PickCopy {
    QString from;  // column of the picker's current row
    QString to;    // field of the caller's row
};

// The pick-list contract, for every caller: shows the screen `key` ("frmConta") modally
// (after `prepare`); only when it ends with OK ("Ok") puts `caller` into edit
// (insert when it is empty) and copies each `from` column of the picker's
// current row as text into `to` (an empty text when the picker shows no
// row). The caller's row is not posted. Any other result changes nothing.
// Returns true when the values were copied.
bool runPickList(const QString& key, kvo::db::Query& caller, const QList<PickCopy>& copies,
                 const std::function<void(QDialog&)>& prepare = {});
// The LIKE pattern of a search box: `text` at the start ("Inceput", index
// 0), anywhere ("Mijloc", 1) or at the end ("Sfarsit", 2), lower-cased.
QString positionPattern(int position, const QString& text);

// One row of actiuni_baza_date on dmKvo->pgConn (in the caller's
// transaction when there is one): now, the action, the operator and the
// operator's work point, the note; action and note cut to 50 characters.
void writeAuditRow(const QString& actiune, const QString& obs);

// The text of a column of the picker's current row ("" without a row).
QString pickedText(kvo::db::Query* picked, const QString& column);
// The copying half, for callers that ran the picker themselves.
void copyPicked(kvo::db::Query* picked, kvo::db::Query& caller, const QList<PickCopy>& copies);

}  // namespace kvo::masterdata
