/*
 * Builds the SQL of the two-list filter dialogs from a descriptor and runs the dialog on two
 * temporary tables. A move sends its statement without waiting, changes both datasets in memory
 * and is kept as the one pending move; finishMove collects the answer, called by the socket
 * notifier or by the next action. Code that reads or rebuilds the tables, or closes the lists, has
 * to call finishMove first, because until then the screen may be ahead of the server. Button
 * clicks go through guarded, which shows a DbError as a message, while direct calls let it out.
 */
#include "masterdata/u_frmTwoList.h"

#include "ui_u_frmTwoList.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QByteArrayView>
#include <QLabel>
#include <QPointer>
#include <QSocketNotifier>

#include <optional>
#include <vector>

namespace kvo::masterdata {

namespace {

// Both tables of the dialog in the connection's own temporary schema.
const QString kSqlTablesPresent = QStringLiteral(
    "select count(*) from pg_class where relnamespace = pg_my_temp_schema() and relname in (:available, :selected)");

// The prefix ties a drop, delete or insert to the session's temporary schema, so a regular table
// of the same name cannot be hit.
QString pgTemp(const QString& table) { return QStringLiteral("pg_temp.") + table; }

// "a = k.v->>0 and b = k.v->>1"
QString keyMatch(const QStringList& keys, const QString& alias) {
    // The position in `keys` is the index into the JSON array, so move must write the key texts in
    // this same order. The operator ->> yields text, which is what the key columns are compared
    // with.
    QStringList parts;
    for (int i = 0; i < keys.size(); ++i)
        parts << QStringLiteral("%1.%2 = k.v->>%3").arg(alias, keys[i]).arg(i);
    return parts.join(QStringLiteral(" and "));
}

// Appends UTF-8 text to `out` as a JSON string.
void appendJsonString(QByteArray& out, QByteArrayView utf8) {
    out += '"';
    for (const char ch : utf8) {
        // Plain char may be signed: a UTF-8 byte such as 0xC3 would then be negative, count as
        // below 0x20 and be escaped. Bytes of multi-byte characters are all 0x80 or above, so they
        // pass through unchanged.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (u < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[u >> 4];
            out += "0123456789abcdef"[u & 0xf];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// Asked for at each use and not stored, so a missing data module shows up as a DbError that
// guarded can display.
kvo::db::Connection& connection() {
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Conexiunea la baza de date nu este configurata."));
    return dmKvo->pgConn;
}

}  // namespace

// A move whose statement is on its way: the lists already show it.
struct TwoListDialog::PendingMove {
    std::unique_ptr<kvo::db::Batch> statement;
    // The notifier is a child of the dialog and may be deleted by it first; the QPointer then
    // reads null.
    QPointer<QSocketNotifier> watch;
    // `from` and `to` point to the dialog's own datasets, so a pending move must be gone before
    // they are.
    kvo::db::Query* from = nullptr;
    kvo::db::Query* to = nullptr;
    kvo::grid::DbGrid* fromGrid = nullptr;
    QList<int> rows;      // physical rows of `from`, in the order moved
    int firstAdded = -1;  // the first of their copies in `to`
    bool inMemory = false;  // both lists followed the move
    int position = -1;      // current position of `from` before the move

    // deleteLater and not delete, because finishMove may be running inside this notifier's own
    // activated signal.
    ~PendingMove() {
        if (watch) watch->deleteLater();
    }
};

// For the table temp_partener this drops pg_temp.temp_partener and pg_temp.temp_partener_sel, then
// makes both again. "where false" gives the selected table the same columns and types without
// rows. All values go into one arg call, so a percent sign followed by a digit inside the source
// condition is not taken for a placeholder.
QString TwoListDescriptor::createScript() const {
    const QString cols = columns.join(QLatin1Char(','));
    const QString filter = where.isEmpty() ? QString() : QStringLiteral("where ") + where + QLatin1Char('\n');
    return QStringLiteral("drop table if exists %1;\n"
                          "drop table if exists %2;\n"
                          "create temp table %3 as\nselect %5\nfrom %6\n%7order by %8;\n"
                          "create temp table %4 as\nselect %5\nfrom %6\nwhere false;\n")
        .arg(pgTemp(table), pgTemp(selectedTable()), table, selectedTable(), cols, source, filter,
             keys.join(QLatin1Char(',')));
}

// One key gives 'A','B'; two keys give ('4111','01'),('4111','02'). quote_literal doubles
// apostrophes inside a key. The inner select sets the order in which string_agg joins the texts. A
// row with a null key turns into null as a whole and is left out by string_agg, and no rows at all
// give null, which ok reads as "".
QString TwoListDescriptor::resultSql() const {
    QString literal;
    if (keys.size() == 1) {
        literal = QStringLiteral("quote_literal(%1)").arg(keys.first());
    } else {
        QStringList parts;
        for (const QString& k : keys) parts << QStringLiteral("quote_literal(%1)").arg(k);
        literal = QStringLiteral("'(' || ") + parts.join(QStringLiteral(" || ',' || ")) + QStringLiteral(" || ')'");
    }
    return QStringLiteral("select string_agg(%1, ',') as %2\nfrom (select %3\nfrom %4\norder by %5\n) as a")
        .arg(literal, resultColumn, keys.join(QLatin1Char(',')), selectedTable(), keys.join(QStringLiteral(",\n")));
}

// With the keys [["A"],["B"]], jsonb_array_elements yields two rows k.v, and the delete matches
// s.partener = k.v->>0 against "A" and "B". The deleted rows feed the insert within one statement,
// so either both happen or neither does.
QString TwoListDescriptor::moveSql(bool toSelected) const {
    const QString from = pgTemp(toSelected ? table : selectedTable());
    const QString to = pgTemp(toSelected ? selectedTable() : table);
    QStringList returning;
    // The prefix is needed because k is visible in "returning" too. The result columns keep their
    // bare names, which is how the insert reads them from m.
    for (const QString& c : columns) returning << QStringLiteral("s.") + c;
    const QString cols = columns.join(QLatin1Char(','));
    return QStringLiteral("with m as (delete from %1 s using jsonb_array_elements(cast(:keys as jsonb)) as k(v)\n"
                          "where %2 returning %3)\n"
                          "insert into %4 (%5) select %5 from m")
        .arg(from, keyMatch(keys, QStringLiteral("s")), returning.join(QLatin1Char(',')), to, cols);
}

TwoListDialog::TwoListDialog(const TwoListDescriptor& descriptor, QWidget* parent)
    : QDialog(parent), d_(descriptor), ui_(new Ui::TwoListDialog) {
    ui_->setupUi(this);
    setObjectName(d_.formName());
    setWindowTitle(d_.formName());
    setModal(true);
    ui_->lblDisponibile->setText(d_.leftCaption);
    ui_->lblSelectate->setText(d_.rightCaption);

    QList<kvo::grid::GridColumn> columns;
    for (const QString& name : d_.columns) columns << kvo::grid::GridColumn(name);
    QList<kvo::grid::SortField> sort;
    for (const QString& k : d_.keys) sort << kvo::grid::SortField{k, false};
    const std::pair<kvo::grid::DbGrid*, kvo::db::Query*> lists[] = {{ui_->gridDisponibile, &dsDisponibile},
                                                                   {ui_->gridSelectate, &dsSelectate}};
    for (const auto& [grid, ds] : lists) {
        // The operator cannot edit cells; rows come and go through move and by reading the tables
        // again.
        ds->setReadOnly(true);
        ds->setKeyFields(d_.keys);
        grid->setColumns(columns);
        grid->setReadOnly(true);
        grid->setNavigatorVisible(true);
        grid->setFilterRowVisible(true);
        // The same flag decides in move whether the picked rows or the current row are taken.
        grid->setMultiSelect(d_.multiSelect);
        grid->setDataset(ds);
        if (d_.sortByKey) grid->setSortFields(sort);
    }
    // Just the texts are set here. The session and the opening follow in openLists, as the session
    // may be a new one by then.
    dsDisponibile.setSql(d_.availableListSql());
    dsSelectate.setSql(d_.selectedListSql());

    connect(ui_->btnAdauga, &QPushButton::clicked, this, [this] { guarded(&TwoListDialog::moveToSelected); });
    connect(ui_->btnScoate, &QPushButton::clicked, this, [this] { guarded(&TwoListDialog::moveToAvailable); });
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { guarded(&TwoListDialog::ok); });
    if (d_.requery)
        connect(ui_->btnRequery, &QPushButton::clicked, this, [this] { guarded(&TwoListDialog::requery); });

    runCreation();
}

// The pending move is dropped and not finished: finishMove could read the lists again and show a
// message from a dialog that is going away. It has to go first, since it points to the lists and a
// grid.
TwoListDialog::~TwoListDialog() {
    // An answer still on its way is read (its lists go with the dialog).
    pendingMove_.reset();
    // The grids let go of the lists before the lists go.
    ui_->gridDisponibile->setDataset(nullptr);
    ui_->gridSelectate->setDataset(nullptr);
    dsDisponibile.close();
    dsSelectate.close();
    delete ui_;
}

kvo::grid::DbGrid* TwoListDialog::availableGrid() const { return ui_->gridDisponibile; }
kvo::grid::DbGrid* TwoListDialog::selectedGrid() const { return ui_->gridSelectate; }
QPushButton* TwoListDialog::requeryButton() const { return ui_->btnRequery; }
QPushButton* TwoListDialog::addButton() const { return ui_->btnAdauga; }
QPushButton* TwoListDialog::removeButton() const { return ui_->btnScoate; }
QPushButton* TwoListDialog::okButton() const { return ui_->btnOK; }
QLabel* TwoListDialog::availableLabel() const { return ui_->lblDisponibile; }
QLabel* TwoListDialog::selectedLabel() const { return ui_->lblSelectate; }

// Qt does not support exceptions leaving a slot, so database errors end here. Other exception
// types are not caught.
void TwoListDialog::guarded(void (TwoListDialog::*action)()) {
    try {
        (this->*action)();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

// The script begins by dropping both tables, so it can be run again at any time, at the price of
// the selection.
void TwoListDialog::runCreation() { connection().execScript(d_.createScript()); }

void TwoListDialog::openLists() {
    finishMove();
    kvo::db::Connection& conn = connection();
    // A new session (a reconnect) has lost the tables: they are made again.
    const qint64 present =
        conn.scalar(kSqlTablesPresent, {{QStringLiteral("available"), d_.table}, {QStringLiteral("selected"), d_.selectedTable()}})
            .toInt64();
    // Two means both tables are there. Zero, or one when a single table is left, rebuilds both,
    // because the script always makes them as a pair.
    if (present != 2) runCreation();
    for (kvo::db::Query* ds : {&dsDisponibile, &dsSelectate}) {
        if (ds->isActive()) ds->close();
        ds->setConnection(&conn);
        ds->open();
    }
}

// The lists are opened before the modal loop, so a database error reaches the caller without the
// dialog having appeared. This is needed for each showing, since done closes them.
int TwoListDialog::execute() {
    openLists();
    return exec();
}

// Picks the rows, writes their keys as JSON, sends the statement, repeats the move in memory and
// leaves the answer to finishMove. Calling finishMove first keeps a single move under way and
// makes sure the rows picked here are the settled ones.
void TwoListDialog::move(kvo::db::Query& from, kvo::grid::DbGrid* fromGrid, bool toSelected) {
    finishMove();
    if (!from.isActive() || from.recordCount() == 0) return;
    // The rows to move, in the list's order (the order the statement moves them in).
    QList<int> rows;
    if (d_.multiSelect) {
        const QList<int> picked = fromGrid->selectedPhysicalRows();
        if (picked.size() == 1) {
            rows = picked;
        } else if (!picked.isEmpty()) {
            // Marks the picked physical rows and then walks the list by position, which puts them
            // in list order in one pass. Picked 7 and 2 in a list showing 2, 5, 7 gives 2, 7. A
            // picked row that has no position in the list is left out.
            std::vector<char> marked(static_cast<size_t>(from.physicalRowCount()), 0);
            for (int phys : picked)
                if (phys >= 0 && phys < from.physicalRowCount()) marked[static_cast<size_t>(phys)] = 1;
            for (int pos = 0; pos < from.recordCount(); ++pos) {
                const int phys = from.physicalRow(pos);
                if (marked[static_cast<size_t>(phys)]) rows << phys;
            }
        }
    } else if (from.recNo() > 0) {
        // recNo counts from 1 and physicalRow from 0: record 3 is position 2. Without a current
        // record recNo is not above 0 and nothing moves.
        rows << from.physicalRow(from.recNo() - 1);
    }
    if (rows.isEmpty()) return;
    QList<int> keyColumns;
    for (const QString& k : d_.keys) keyColumns << from.fieldIndex(k);
    // [["k1","k2"],...] straight from the stored texts (a null key reads "").
    QByteArray keys("[");
    for (int i = 0; i < rows.size(); ++i) {
        keys += i ? ",[" : "[";
        for (int j = 0; j < keyColumns.size(); ++j) {
            if (j) keys += ',';
            const kvo::db::RawCell cell = from.rawValue(rows[i], keyColumns[j]);
            appendJsonString(keys, cell.isNull ? QByteArrayView() : QByteArrayView(cell.data, cell.length));
        }
        keys += ']';
    }
    keys += ']';
    kvo::db::Connection& conn = connection();
    auto move = std::make_unique<PendingMove>();
    move->from = &from;
    move->to = toSelected ? &dsSelectate : &dsDisponibile;
    move->fromGrid = fromGrid;
    move->rows = rows;
    // Taken before the rows leave, because removing them shifts the positions.
    move->position = fromGrid->currentPosition();
    // The copies are expected at the end of the destination, so its row count now is the number of
    // the first one. A closed destination gives -1, which skips the step in memory.
    move->firstAdded = move->to->isActive() ? move->to->physicalRowCount() : -1;
    // The server moves the rows while the lists follow in memory.
    move->statement = std::make_unique<kvo::db::Batch>(conn);
    move->statement->add(d_.moveSql(toSelected), {{QStringLiteral("keys"), QString::fromUtf8(keys)}});
    move->statement->send();
    try {
        if (move->firstAdded >= 0) {
            // addRows copies the cells out of `from`, so it must come before removeRows. inMemory
            // is set after both, so an exception in either leaves it false.
            move->to->addRows(from, rows);
            from.removeRows(rows);
            move->inMemory = true;
        }
    } catch (...) {
        // The lists are read again once the statement is answered.
    }
    const int socket = move->statement->socket();
    pendingMove_ = std::move(move);
    // Without the step in memory the screen does not show the move, so the answer is awaited here
    // and finishMove reads the lists again.
    if (!pendingMove_->inMemory) {
        finishMove();
        return;
    }
    // The cursor stays at its old position, on the row that moved up, so repeated moves walk down
    // the list. Moving the last of 10 rows, position 9, gives min(9, 8) = 8; a position of -1
    // becomes 0.
    if (from.recordCount() > 0) fromGrid->setCurrentPosition(qMin(qMax(pendingMove_->position, 0), from.recordCount() - 1));
    // Answered already (or refused when sent), or no socket to watch yet:
    // collected at once.
    if (socket < 0 || pendingMove_->statement->answered()) {
        finishMove();
        return;
    }
    pendingMove_->watch = new QSocketNotifier(static_cast<qintptr>(socket), QSocketNotifier::Read, this);
    connect(pendingMove_->watch, &QSocketNotifier::activated, this, &TwoListDialog::onMoveAnswered);
}

// Returning early leaves the notifier enabled, so further data calls this again; failing that, the
// dialog's next action collects the answer.
void TwoListDialog::onMoveAnswered() {
    // Not while another statement of the session waits for its own answer
    // (that one reads the move's answer first and keeps it for the dialog).
    if (!pendingMove_ || !dmKvo || dmKvo->pgConn.isBusy() || !pendingMove_->statement->answered()) return;
    finishMove();
}

void TwoListDialog::finishMove() {
    if (!pendingMove_) return;
    // Taken out of the member first, so a nested call, for instance while the message box below
    // runs its event loop, finds no pending move and returns.
    const std::unique_ptr<PendingMove> move = std::move(pendingMove_);
    if (move->watch) move->watch->setEnabled(false);
    // Stays -1 when the statement fails, a value no number of rows can equal.
    qint64 moved = -1;
    std::optional<kvo::db::DbError> error;
    try {
        moved = move->statement->result(0).rowsAffected();
    } catch (const kvo::db::DbError& e) {
        error = e;
    }
    move->statement.reset();
    // The usual end: no error, both lists already changed, and the server moved as many rows as
    // the screen did. With 3 rows sent and 2 moved, the lists are read again instead.
    if (!error && move->inMemory && moved == move->rows.size()) return;
    // The statement failed, or the tables were changed beside the dialog:
    // both lists are read again. A list whose table cannot be read shows
    // its rows before the move again.
    for (kvo::db::Query* ds : {&dsDisponibile, &dsSelectate}) {
        if (!ds->isActive()) continue;
        try {
            ds->refresh();
        } catch (const kvo::db::DbError&) {
            if (!move->inMemory) continue;
            if (ds == move->to) {
                QList<int> copies;
                // With 10 rows before the move and 2 added, firstAdded is 10 and rows 10 and 11
                // are taken away again.
                for (int phys = move->firstAdded; phys < ds->physicalRowCount(); ++phys) copies << phys;
                ds->removeRows(copies);
            } else {
                // The rows are copied back from the dataset itself. This relies on removeRows
                // leaving their cells readable under the old physical numbers.
                ds->addRows(*ds, move->rows);
            }
        }
    }
    kvo::db::Query& from = *move->from;
    if (from.recordCount() > 0)
        move->fromGrid->setCurrentPosition(qMin(qMax(move->position, 0), from.recordCount() - 1));
    if (error) kvo::screens::showMessage(error->message(), kvo::screens::MessageKind::Error);
}

void TwoListDialog::moveToSelected() { move(dsDisponibile, ui_->gridDisponibile, true); }

void TwoListDialog::moveToAvailable() { move(dsSelectate, ui_->gridSelectate, false); }

// The result comes from the table on the server and not from the grid, so a move still under way
// must be answered first, and a filter row on screen does not narrow it. After a failed move
// finishMove shows the error and the result follows the table as it stands. If the query itself
// fails, result_ keeps its old text and the dialog stays open.
void TwoListDialog::ok() {
    finishMove();
    kvo::db::Query q(&connection(), d_.resultSql());
    q.open();
    result_ = q.field(d_.resultColumn).asString();  // a NULL aggregate reads as ""
    q.close();
    accept();
}

// Starts over from the source table, which empties the selection. If the creation fails, the loop
// is not reached and the lists stay open with the rows they had loaded.
void TwoListDialog::requery() {
    finishMove();
    runCreation();
    for (kvo::db::Query* ds : {&dsDisponibile, &dsSelectate}) {
        if (ds->isActive()) ds->close();
        ds->setConnection(&connection());
        ds->open();
    }
}

// Accepting and rejecting both end here. finishMove goes before the closing because it skips lists
// that are not active. The tables themselves stay, which keeps the selection for the next showing.
void TwoListDialog::done(int r) {
    finishMove();
    dsDisponibile.close();
    dsSelectate.close();
    QDialog::done(r);
}

}  // namespace kvo::masterdata
