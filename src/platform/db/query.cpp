/*
 * Implements a dataset over a query result: a cursor, edits sent to the server one row at a time,
 * and signals that keep views and detail datasets in step. A row has a physical number (result
 * rows first, then those in extra) and a position in rows, which the cursor and the row signals
 * use. Cursor moves first post a pending edit through checkBrowse(), then set pos, bof and eof,
 * and end in scrolled(). edit() and insertRow() fill buf and modified; post() sends them and
 * stores the row, while cancelEdit() drops them.
 */
#include "platform/db/query.h"

#include "platform/db/query_private.h"

#include <QPointer>
#include <algorithm>
#include <optional>

namespace kvo::db {

// ===================================================== Query::Private helpers

RawCell Query::Private::storedCell(int phys, int col) const {
    // Physical numbers below baseRows are rows of the result, each replaced whole by its overlay
    // entry once it was edited; from baseRows up they index extra. With 100 result rows, physical
    // row 102 is extra[2]. A number past the end gives an empty RawCell.
    if (phys < baseRows) {
        auto it = overlay.find(phys);
        if (it != overlay.end()) return fromText(it->second, col);
        return resultCell(phys, col);
    }
    const size_t e = static_cast<size_t>(phys - baseRows);
    if (e >= extra.size()) return RawCell();
    return fromText(extra[e], col);
}

void Query::Private::notActive() { throw DbError(QStringLiteral("Setul de date nu este deschis.")); }

void Query::Private::noColumn(int col) const {
    // Comes first so that a closed dataset, which has no columns, is reported as closed and not as
    // lacking this one.
    checkActive();
    throw DbError(QStringLiteral("Camp inexistent (indexul %1).").arg(col));
}

// Common end of the cursor moves; pos, bof and eof must be final before the call, since listeners
// may read them. While quiet, the details are only marked as pending, and enableControls()
// notifies them once however many moves there were.
void Query::Private::scrolled() {
    notify([&] { emit q->currentChanged(pos); });
    if (quiet())
        detailsPending = true;
    else if (!link.details.empty())
        notifyDetails();
    else
        detailsPending = false;
    if (q->onAfterScroll) q->onAfterScroll(*q);
}

// An error from post() passes through, so the caller stops before it moves the cursor and the edit
// stays open.
void Query::Private::checkBrowse() {
    if (editing()) q->post();
}

// Builds the new text of a row column by column from the first source that has it: the row the
// server returned, the stored cell when an edit left the column alone, or the edit buffer. It
// reads state, modified and buf, so post() has to call it before resetting them.
void Query::Private::storeRow(int phys, const Result* returned) {
    detail::TextRow row(cols.size());
    const bool isInsert = state == DatasetState::Insert;
    for (size_t i = 0; i < cols.size(); ++i) {
        int rc = -1;
        if (returned) {
            const QString att = updater.tableColumn(static_cast<int>(i));
            // The ctid is matched by its own name as it is a system column. PostgreSQL gives an
            // updated row a new one, so the returned value must replace the stored one for the row
            // to be found again.
            if (!att.isEmpty())
                rc = returned->columnIndex(att);
            else if (updater.ctid && cols[i].serverName == QLatin1String("ctid"))
                rc = returned->columnIndex(QStringLiteral("ctid"));
        }
        if (rc >= 0) {
            const RawCell c = returned->raw(0, rc);
            row.nulls[i] = c.isNull;
            if (!c.isNull) row.cells[i] = QByteArray(c.data, c.length);
        } else if (!isInsert && !modified[i]) {
            const RawCell c = cell(phys, static_cast<int>(i));
            row.nulls[i] = c.isNull;
            if (!c.isNull) row.cells[i] = QByteArray(c.data, c.length);
        } else {
            const Value& v = buf[i];
            row.nulls[i] = v.isNull();
            if (!v.isNull()) row.cells[i] = v.toPgText();
        }
    }
    // The result itself is not written to; the new text of its rows lies over it in overlay.
    if (phys < baseRows)
        overlay[phys] = std::move(row);
    else
        extra[static_cast<size_t>(phys - baseRows)] = std::move(row);
    dropCache();
}

// Returns a position, not a physical row: the first match in view order, or -1. The scan is
// linear, with the targets converted once before it starts. With no fields given, the first row
// matches.
int Query::Private::findRow(const QStringList& fields, const QList<Value>& values, LocateOptions o) const {
    if (fields.size() != values.size())
        throw DbError(QStringLiteral("Numarul de valori nu corespunde numarului de campuri."));
    struct Key {
        int col;
        Type type;
        Value target;
        QByteArray bytes;
        QString text;
        bool fastBytes;
    };
    std::vector<Key> ks;
    for (int i = 0; i < fields.size(); ++i) {
        const int col = q->fieldIndex(fields[i]);
        if (col < 0) throw DbError(QStringLiteral("Campul '%1' nu a fost gasit.").arg(fields[i]));
        Key k;
        k.col = col;
        k.type = cols[static_cast<size_t>(col)].type;
        k.target = detail::coerceForCompare(values[i], k.type);
        k.text = k.target.toString();
        // An exact string search compares the UTF-8 bytes of the cell with those of the target,
        // without building a QString for each row.
        k.fastBytes = k.type == Type::String && !o.caseInsensitive && !o.partialKey && !k.target.isNull();
        if (k.fastBytes) k.bytes = k.text.toUtf8();
        ks.push_back(std::move(k));
    }
    const int n = count();
    for (int p = 0; p < n; ++p) {
        const int phys = physAt(p);
        bool all = true;
        for (const Key& k : ks) {
            const RawCell c = cell(phys, k.col);
            bool m;
            // A null target finds null cells only, and a null cell matches no other target.
            if (k.target.isNull()) {
                m = c.isNull;
            } else if (c.isNull) {
                m = false;
            } else if (k.fastBytes) {
                m = c.length == k.bytes.size() && std::memcmp(c.data, k.bytes.constData(), static_cast<size_t>(c.length)) == 0;
            } else if (k.type == Type::String) {
                const QString v = QString::fromUtf8(c.data, c.length);
                const auto cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                m = o.partialKey ? v.startsWith(k.text, cs) : v.compare(k.text, cs) == 0;
            } else {
                const Value v = Value::fromPgText(k.type, c.data, c.length);
                // Values that cannot be compared give no result; value_or(1) counts them as
                // different.
                m = detail::compareValues(v, k.target, o.caseInsensitive).value_or(1) == 0;
            }
            if (!m) {
                all = false;
                break;
            }
        }
        if (all) return p;
    }
    return -1;
}

// Replaces the contents without sending signals, so that openedWith() and refresh() can each send
// their own. Whatever is tied to the old row and column numbers (extra, overlay, cache, edit
// buffer) is dropped together, since the new rows are numbered from 0 again.
void Query::Private::openWith(const Result& r) {
    res = r;
    pg = r.handle();
    baseRows = r.rowCount();
    cols.clear();
    for (int i = 0; i < r.columnCount(); ++i) cols.push_back(r.column(i));
    colIndex.clear();
    // Lookups use the name in lower case; when two columns share one, the later column answers to
    // it.
    for (size_t i = 0; i < cols.size(); ++i) colIndex.insert(cols[i].name.toLower(), static_cast<int>(i));
    extra.clear();
    overlay.clear();
    releaseCache();
    lastText.assign(cols.size(), QString());
    rows.reset(baseRows);
    updater.clear();
    buf.clear();
    modified.clear();
    editPhys = -1;
    state = DatasetState::Browse;
    // The rebuild is handed the query itself, so the columns, the row count and the active flag
    // have to be in place before it runs.
    active = true;
    try {
        rows.rebuild(*q);
    } catch (...) {
        // A failed rebuild leaves the dataset closed and not half filled, and the error goes on to
        // the caller.
        active = false;
        state = DatasetState::Inactive;
        res = Result();
        pg = nullptr;
        baseRows = 0;
        cols.clear();
        colIndex.clear();
        rows.reset(0);
        throw;
    }
    pos = count() > 0 ? 0 : -1;
    bof = true;
    eof = count() == 0;
}

// Starts a row that exists only in this dataset until post() sends it. append() puts it after the
// last row, insert() before the current one: with pos 2 among 5 rows the new positions are 5 and
// 2.
void Query::Private::insertRow(bool atEnd) {
    checkActive();
    checkBrowse();
    updater.checkCanModify(conn != nullptr);
    // load() is given the dereferenced connection, so the check that is told whether there is one
    // comes first. Both run before extra grows, so an error from either adds no row.
    updater.load(*conn, cols);
    extra.emplace_back(cols.size());
    dropCache();
    const int phys = physCount() - 1;
    const int n = count();
    const int p = (atEnd || n == 0 || pos < 0) ? n : pos;
    // Announced before rows changes and confirmed after it, the order Qt item models require
    // around an insertion.
    notify([&] { sRowAboutToBeInserted(p); });
    rows.insert(p, phys);
    // cancelEdit() goes back to this position.
    prevPos = pos;
    pos = p;
    bof = eof = false;
    buf.assign(cols.size(), Value());
    modified.assign(cols.size(), 0);
    editPhys = phys;
    state = DatasetState::Insert;
    notify([&] {
        sRowInserted(p);
        emit q->stateChanged(state);
    });
    // Values from the master link fill the new row and are flagged as modified, so post() hands
    // them to the updater as assigned. A field this query does not have is skipped.
    for (const auto& [field, value] : link.insertDefaults()) {
        const int dc = q->fieldIndex(field);
        if (dc < 0) continue;
        try {
            buf[static_cast<size_t>(dc)] = detail::coerceAssigned(value, cols[static_cast<size_t>(dc)].type, label(dc));
            modified[static_cast<size_t>(dc)] = 1;
        } catch (const DbError&) {
            // A link value that does not fit the field is left for the user.
        }
    }
    try {
        if (q->onNewRecord) q->onNewRecord(*q);
    } catch (...) {
        // A handler that throws has the new row taken out again before its error goes on.
        q->cancelEdit();
        throw;
    }
    scrolled();
}

// ====================================================================== Query

Query::Query(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) { d->q = this; }

Query::Query(Connection* conn, const QString& sql, QObject* parent) : Query(parent) {
    d->conn = conn;
    d->sql = sql;
}

Query::Query(Connection* conn, const QStringList& sqlLines, QObject* parent) : Query(parent) {
    d->conn = conn;
    d->sql = sqlLines.join(QLatin1Char('\n'));
}

Query::~Query() {
    // Walked as a copy, since an observer may take itself off the list while it is being told.
    const auto observers = d->observers;
    for (auto* o : observers) o->queryDestroyed();
    // The link is cut in both directions, so that neither the master nor a detail keeps pointing
    // to this query.
    if (d->link.master) d->link.master->d->link.removeDetail(this);
    for (auto& det : d->link.details)
        if (det) det->d->link.master = nullptr;
}

void Query::setConnection(Connection* conn) {
    if (d->conn == conn) return;
    // Closes while the old connection is still set; what the updater holds from it is discarded
    // afterwards.
    close();
    d->conn = conn;
    d->updater.invalidate();
}

Connection* Query::connection() const { return d->conn; }

void Query::setSql(const QString& sql) {
    // The rows belong to the old text, so they go. The parameters and the field settings stay.
    close();
    d->sql = sql;
}

void Query::setSql(const QStringList& lines) { setSql(lines.join(QLatin1Char('\n'))); }

const QString& Query::sql() const { return d->sql; }
Params& Query::params() { return d->params; }
const Params& Query::params() const { return d->params; }

Query& Query::setParam(const QString& name, const Value& value) {
    d->params.set(name, value);
    return *this;
}

void Query::open() {
    if (d->active) return;
    if (!d->conn) throw DbError(QStringLiteral("Setul de date nu are o conexiune."));
    // The master's values must be in params before the statement is sent. If select() throws, the
    // dataset stays closed and sends no signals.
    d->applyMasterParams();
    d->openedWith(d->conn->select(d->sql, d->params));
}

void Query::openFrom(const Result& rows) {
    if (d->active) close();
    d->openedWith(rows);
}

void Query::openAsync() {
    if (d->active) return;
    if (!d->conn) throw DbError(QStringLiteral("Setul de date nu are o conexiune."));
    d->applyMasterParams();
    // Events handled during the wait may delete this query. After that neither d nor any other
    // member may be touched, so the guard is tested before the answer is used.
    QPointer<Query> self(this);
    Result r = d->conn->selectAsync(d->sql, d->params);
    if (!self) return;  // destroyed by an event handled while waiting
    d->openedWith(r);
}

// Common end of the three ways to open. The rows are complete before opened() goes out, and the
// views are reset before onAfterOpen runs, so that the handler may already move the cursor or
// start an edit.
void Query::Private::openedWith(const Result& r) {
    openWith(r);
    closedByMaster = false;
    notify([&] {
        emit q->opened();
        sReset();
        emit q->stateChanged(state);
    });
    if (q->onAfterOpen) q->onAfterOpen(*q);
    scrolled();
}

void Query::cancel() {
    if (d->conn) d->conn->cancel();
}

void Query::close() {
    d->closedByMaster = false;  // closed by its owner: it no longer follows its master
    if (!d->active) return;
    // Runs while the rows can still be read. After it the whole state is emptied before the
    // signals go out, so listeners find a closed dataset. An edit still open is dropped, not
    // posted.
    if (onBeforeClose) onBeforeClose(*this);
    d->active = false;
    d->state = DatasetState::Inactive;
    d->res = Result();
    d->pg = nullptr;
    d->baseRows = 0;
    d->cols.clear();
    d->colIndex.clear();
    d->extra.clear();
    d->overlay.clear();
    d->releaseCache();
    d->lastText = {};
    d->rows.reset(0);
    d->buf.clear();
    d->modified.clear();
    d->editPhys = -1;
    d->updater.clear();
    d->pos = -1;
    d->eof = d->bof = true;
    d->notify([&] {
        emit closed();
        d->sReset();
        emit stateChanged(d->state);
    });
    // Closing a detail can change the list, so a copy is walked and null entries are skipped.
    const auto copy = d->link.details;
    for (const auto& det : copy) {
        if (!det) continue;
        if (d->closingForMaster)
            det->d->closeForMaster();  // emptied with this one, read again with it
        else
            det->close();
    }
}

void Query::refresh() {
    d->checkActive();
    d->checkBrowse();
    std::vector<Value> kv;
    // The keys are copied and their values read now, because openWith() clears the updater and
    // replaces the rows they come from.
    const QStringList keys = d->updater.keys;
    if (!keys.isEmpty() && d->count() > 0)
        for (const QString& k : keys) kv.push_back(field(k).value());
    const int oldPos = d->pos;
    d->applyMasterParams();
    // The new answer is fetched before the old rows are given up, so a failing statement leaves
    // them open.
    Result r = d->conn->select(d->sql, d->params);
    d->openWith(r);
    int p = -1;
    if (!kv.empty()) p = d->findRow(keys, QList<Value>(kv.begin(), kv.end()), {});
    // Without a key match the cursor keeps its old position as far as the rows reach: position 9
    // with 4 rows becomes 3, and -1 becomes 0.
    if (p < 0 && d->count() > 0) p = std::min(std::max(oldPos, 0), d->count() - 1);
    d->pos = p;
    d->bof = p <= 0;
    d->eof = d->count() == 0;
    d->notify([&] { d->sReset(); });
    d->scrolled();
}

void Query::reopen(const QString& sql) {
    if (!d->active) {
        setSql(sql);
        open();
        return;
    }
    // close() quietly: the listeners hear opened() (or, when the statement
    // fails, that the dataset closed).
    const bool wasSuppressed = d->suppressed;
    ++d->disableCount;
    setSql(sql);
    --d->disableCount;
    d->suppressed = wasSuppressed;
    try {
        open();
    } catch (...) {
        d->notify([&] {
            emit closed();
            d->sReset();
            emit stateChanged(d->state);
        });
        throw;
    }
}

// Runs the statement without opening anything; rows already open stay as they are.
qint64 Query::execSql() {
    if (!d->conn) throw DbError(QStringLiteral("Setul de date nu are o conexiune."));
    d->applyMasterParams();
    return d->conn->exec(d->sql, d->params);
}

bool Query::isActive() const { return d->active; }
DatasetState Query::state() const { return d->state; }
bool Query::isEmpty() const { return d->count() == 0; }

// --------------------------------------------------------------- navigation

void Query::first() {
    d->checkActive();
    d->checkBrowse();
    d->pos = d->count() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->count() == 0;
    d->scrolled();
}

void Query::last() {
    d->checkActive();
    d->checkBrowse();
    // On an empty dataset this gives -1, the position that stands for no row.
    d->pos = d->count() - 1;
    d->eof = true;
    d->bof = d->count() == 0;
    d->scrolled();
}

void Query::next() {
    d->checkActive();
    d->checkBrowse();
    // eof rises on the attempt to go past the last row, not on reaching it, so a loop of next()
    // until eof() visits the last row too: with 3 rows, starting at the first, the third call ends
    // it. That call sends no signal, as the cursor did not move.
    if (d->pos < d->count() - 1) {
        ++d->pos;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->eof = true;
    }
}

void Query::prior() {
    d->checkActive();
    d->checkBrowse();
    if (d->pos > 0) {
        --d->pos;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->bof = true;
    }
}

int Query::moveBy(int delta) {
    d->checkActive();
    d->checkBrowse();
    const int n = d->count();
    if (n == 0) {
        d->eof = d->bof = true;
        return 0;
    }
    // The step is cut to the rows there are, and the flags tell that it was cut: from position 8
    // of 10 rows, moveBy(5) stops at 9, returns 1 and sets eof. Landing exactly on the last row
    // leaves eof false.
    const int target = std::clamp(d->pos + delta, 0, n - 1);
    const int moved = target - d->pos;
    d->bof = delta < 0 && d->pos + delta < 0;
    d->eof = delta > 0 && d->pos + delta > n - 1;
    if (moved != 0) {
        d->pos = target;
        d->scrolled();
    }
    return moved;
}

bool Query::eof() const { return !d->active || d->eof; }
bool Query::bof() const { return !d->active || d->bof; }
int Query::recordCount() const { return d->count(); }
int Query::recNo() const { return d->active && d->count() > 0 ? d->pos + 1 : 0; }

void Query::setRecNo(int recNo) {
    d->checkActive();
    d->checkBrowse();
    const int n = d->count();
    if (n == 0) return;
    // Record numbers start at 1 and are cut to the range, so 0 goes to the first row and a number
    // too high to the last.
    d->pos = std::clamp(recNo - 1, 0, n - 1);
    d->bof = d->eof = false;
    d->scrolled();
}

// ------------------------------------------------------------------- fields

int Query::fieldCount() const { return static_cast<int>(d->cols.size()); }

QStringList Query::fieldNames() const {
    QStringList out;
    for (const auto& c : d->cols) out << c.name;
    return out;
}

// Throws for an unknown name or a closed dataset, where findField() returns an empty Field
// instead.
Field Query::field(const QString& name) {
    d->checkActive();
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(QStringLiteral("Campul '%1' nu a fost gasit.").arg(name));
    return Field(this, i);
}

Field Query::findField(const QString& name) {
    const int i = fieldIndex(name);
    return i < 0 ? Field() : Field(this, i);
}

Field Query::fieldByIndex(int index) {
    d->checkColumn(index);
    return Field(this, index);
}

int Query::fieldIndex(const QString& name) const { return d->colIndex.value(name.toLower(), -1); }

// An index out of range yields an empty column instead of an error. A reference into cols ends
// when the dataset closes or its rows are read again, since both clear the vector.
const ColumnInfo& Query::columnInfo(int column) const {
    if (column < 0 || column >= static_cast<int>(d->cols.size())) return detail::emptyColumn();
    return d->cols[static_cast<size_t>(column)];
}

// Settings are kept by lower-case name and not by column index, so they can be made before opening
// and outlive close(). requiredSet keeps an explicit false apart from nothing having been set.
void Query::setFieldRequired(const QString& name, bool on) {
    auto& s = d->settings[name.toLower()];
    s.requiredSet = true;
    s.required = on;
}

void Query::setFieldMaxLength(const QString& name, int chars) { d->settings[name.toLower()].maxLength = chars; }
void Query::setFieldDisplayLabel(const QString& name, const QString& label) { d->settings[name.toLower()].label = label; }
void Query::setFieldReadOnly(const QString& name, bool on) { d->settings[name.toLower()].readOnly = on; }

// ------------------------------------------------------- locate, bookmarks

bool Query::locate(const QStringList& fields, const QList<Value>& values, LocateOptions options) {
    // A search without a match leaves the cursor where it was and sends no scroll signal, but a
    // pending edit has been posted by then in either case.
    d->checkActive();
    d->checkBrowse();
    const int p = d->findRow(fields, values, options);
    if (p < 0) return false;
    d->pos = p;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

bool Query::locate(const QString& field, const Value& value, LocateOptions options) {
    return locate(QStringList{field}, QList<Value>{value}, options);
}

// A bookmark is a physical row number. It follows its row when positions shift, but not through a
// refresh, which numbers the rows anew.
Bookmark Query::bookmark() const { return d->active ? d->curPhys() : -1; }

bool Query::bookmarkValid(Bookmark b) const { return d->active && d->rows.positionOf(b) >= 0; }

bool Query::gotoBookmark(Bookmark b) {
    d->checkActive();
    d->checkBrowse();
    const int p = d->active ? d->rows.positionOf(b) : -1;
    if (p < 0) return false;
    d->pos = p;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

// -------------------------------------------------------------------- views

void Query::disableControls() { ++d->disableCount; }

// Calls nest, and only the one that brings the count to zero reports; a call without a matching
// disableControls() does nothing. Views get a reset if something was held back, then the current
// position in any case, and the details come last.
void Query::enableControls() {
    if (d->disableCount == 0) return;
    if (--d->disableCount > 0) return;
    if (d->suppressed) {
        d->suppressed = false;
        d->sReset();
    }
    emit currentChanged(d->pos);
    if (d->detailsPending) d->notifyDetails();
}

bool Query::controlsDisabled() const { return d->disableCount > 0; }

void Query::edit() {
    d->checkActive();
    if (d->editing()) return;
    // An empty dataset has no row to edit, so a new one is started instead.
    if (d->count() == 0) {
        insert();
        return;
    }
    d->updater.checkCanModify(d->conn != nullptr);
    d->updater.load(*d->conn, d->cols);
    const int phys = d->curPhys();
    // The row is copied into buf and its stored cells stay as they are, which lets cancelEdit()
    // simply drop the buffer. modified starts at zero, so that the updater can be told which
    // fields were assigned.
    d->buf.resize(d->cols.size());
    for (size_t i = 0; i < d->cols.size(); ++i) d->buf[i] = d->cellValue(phys, static_cast<int>(i));
    d->modified.assign(d->cols.size(), 0);
    d->editPhys = phys;
    d->state = DatasetState::Edit;
    d->notify([&] { emit stateChanged(d->state); });
}

void Query::insert() { d->insertRow(false); }
void Query::append() { d->insertRow(true); }

void Query::post() {
    if (!d->active || !d->editing()) return;
    if (onBeforePost) onBeforePost(*this);
    if (!d->editing()) return;  // the handler cancelled
    const size_t n = d->cols.size();
    // The checks cover every column before anything is sent. An error leaves the state and the
    // buffer alone, so the row can be corrected and posted again.
    for (size_t i = 0; i < n; ++i) {
        const Field f(this, static_cast<int>(i));
        const Value& v = d->buf[i];
        if (v.isNull() && f.isRequired())
            throw DbError(QStringLiteral("Campul '%1' trebuie sa aiba o valoare.").arg(d->label(static_cast<int>(i))));
        // A maximum of 0 or less means no limit.
        const int max = f.maxLength();
        if (max > 0 && v.type() == Type::String && v.toString().size() > max)
            throw DbError(QStringLiteral("Valoarea campului '%1' depaseste lungimea maxima de %2 caractere.")
                              .arg(d->label(static_cast<int>(i)))
                              .arg(max));
    }
    // The server comes first and the local row second: if it refuses the statement, the exception
    // leaves the edit open with its values. A row it returns is preferred by storeRow() over the
    // buffer, so values filled in by the server show up here.
    std::optional<Result> returned;
    if (d->state == DatasetState::Edit)
        returned = d->updater.update(*d->conn, *this, d->editPhys, d->buf, d->modified);
    else
        returned = d->updater.insert(*d->conn, d->buf, d->modified);
    d->storeRow(d->editPhys, returned ? &*returned : nullptr);
    d->state = DatasetState::Browse;
    d->editPhys = -1;
    d->buf.clear();
    d->modified.clear();
    // rows is not rebuilt after a post, so the row keeps its position whatever its new values are.
    const int pos = d->pos;
    d->notify([&] {
        d->sRowChanged(pos);
        emit stateChanged(d->state);
    });
    if (onAfterPost) onAfterPost(*this);
    // The details are told although the cursor did not move, as the values they are linked by may
    // have changed.
    if (d->quiet())
        d->detailsPending = true;
    else
        d->notifyDetails();
}

void Query::cancelEdit() {
    if (!d->active) return;
    if (d->state == DatasetState::Edit) {
        d->state = DatasetState::Browse;
        d->buf.clear();
        d->modified.clear();
        d->editPhys = -1;
        const int pos = d->pos;
        d->notify([&] {
            d->sRowChanged(pos);
            emit stateChanged(d->state);
        });
        return;
    }
    if (d->state != DatasetState::Insert) return;
    const int phys = d->editPhys;
    const int at = d->pos;
    d->notify([&] { d->sRowAboutToBeRemoved(at); });
    d->rows.erase(phys);
    // Only the last extra row can be taken off. One with rows behind it stays as an unused slot,
    // since removing it would shift the physical numbers after it.
    if (phys == d->physCount() - 1) d->extra.pop_back();
    d->dropCache();
    d->state = DatasetState::Browse;
    d->buf.clear();
    d->modified.clear();
    d->editPhys = -1;
    const int n = d->count();
    // Returns to the row that was current before the insert: an append at position 5 begun from
    // position 2 goes back to 2. In an emptied dataset it is -1.
    d->pos = n == 0 ? -1 : std::clamp(d->prevPos, 0, n - 1);
    d->bof = d->pos <= 0;
    d->eof = n == 0;
    d->notify([&] {
        d->sRowRemoved(at);
        emit stateChanged(d->state);
    });
    d->scrolled();
}

void Query::remove() {
    d->checkActive();
    // A row not yet posted is unknown to the server, so it is only cancelled, without the delete
    // handlers.
    if (d->state == DatasetState::Insert) {
        cancelEdit();
        return;
    }
    if (d->count() == 0) throw DbError(QStringLiteral("Operatia nu se poate efectua pe un set de date gol."));
    d->updater.checkCanModify(d->conn != nullptr);
    d->updater.load(*d->conn, d->cols);
    if (onBeforeDelete) onBeforeDelete(*this);
    // An open edit of the row is dropped and not posted, as the row is about to go.
    if (d->state == DatasetState::Edit) {
        d->state = DatasetState::Browse;
        d->buf.clear();
        d->modified.clear();
        d->editPhys = -1;
    }
    // Read after onBeforeDelete, which may have moved the cursor. The delete on the server comes
    // before any local change, so when it fails the row stays in view.
    const int phys = d->curPhys();
    d->updater.remove(*d->conn, *this, phys);
    const int at = d->pos;
    d->notify([&] { d->sRowAboutToBeRemoved(at); });
    // Only the view loses the row: one from extra keeps its slot there, so the physical numbers of
    // the others do not move.
    d->rows.erase(phys);
    d->overlay.erase(phys);
    d->dropCache();
    const int n = d->count();
    // The next row slides into this position. After the last row was removed, the one before it
    // becomes current, or -1 when none is left.
    if (d->pos >= n) d->pos = n - 1;
    d->bof = d->pos <= 0;
    d->eof = n == 0;
    d->notify([&] {
        d->sRowRemoved(at);
        emit stateChanged(d->state);
    });
    if (onAfterDelete) onAfterDelete(*this);
    d->scrolled();
}

// Copies rows of another query into this dataset only; nothing is sent to the server. Columns are
// matched by name and their text is taken over without conversion, so columns of the same name
// have to hold text that this query's type can read. Numbers outside the source's rows are
// skipped.
void Query::addRows(const Query& source, const QList<int>& physicalRows) {
    d->checkActive();
    d->checkBrowse();
    if (!source.d->active || physicalRows.isEmpty()) return;
    const size_t ncols = d->cols.size();
    std::vector<int> from(ncols);
    for (size_t c = 0; c < ncols; ++c) from[c] = source.fieldIndex(d->cols[c].name);
    // The current row is remembered by its physical number, because the rebuild below can give it
    // another position.
    const int keep = d->curPhys();
    const int sourceRows = source.d->physCount();
    std::vector<int> added;
    added.reserve(static_cast<size_t>(physicalRows.size()));
    d->extra.reserve(d->extra.size() + static_cast<size_t>(physicalRows.size()));
    for (int phys : physicalRows) {
        if (phys < 0 || phys >= sourceRows) continue;
        detail::TextRow row(ncols);
        for (size_t c = 0; c < ncols; ++c) {
            if (from[c] < 0) continue;
            const RawCell cell = source.d->cell(phys, from[c]);
            row.nulls[c] = cell.isNull;
            if (!cell.isNull) row.cells[c] = QByteArray(cell.data, cell.length);
        }
        d->extra.push_back(std::move(row));
        added.push_back(d->physCount() - 1);
    }
    if (added.empty()) return;
    d->dropCache();
    d->rows.append(added);
    d->rows.rebuild(*this);
    const int n = d->count();
    d->pos = keep >= 0 ? d->rows.positionOf(keep) : -1;
    if (d->pos < 0 && n > 0) d->pos = 0;
    d->bof = d->pos <= 0;
    d->eof = n == 0;
    d->notify([&] { d->sReset(); });
    d->scrolled();
}

// Takes rows out of the view without deleting them on the server. The flags are indexed by
// physical row, so a number given twice counts once, and one out of range is skipped. Physical
// numbers stay as they were.
void Query::removeRows(const QList<int>& physicalRows) {
    d->checkActive();
    d->checkBrowse();
    std::vector<char> gone(static_cast<size_t>(d->physCount()), 0);
    bool any = false;
    for (int phys : physicalRows) {
        if (phys < 0 || phys >= d->physCount()) continue;
        gone[static_cast<size_t>(phys)] = 1;
        d->overlay.erase(phys);
        any = true;
    }
    if (!any) return;
    d->dropCache();
    const int oldPos = d->pos;
    const int keep = d->curPhys();
    d->rows.eraseMarked(gone);
    const int n = d->count();
    // The cursor stays on its row if that one is still there; otherwise it keeps its position
    // within the rows left: position 7 with 5 rows left becomes 4.
    d->pos = keep >= 0 && !gone[static_cast<size_t>(keep)] ? d->rows.positionOf(keep) : -1;
    if (d->pos < 0 && n > 0) d->pos = std::clamp(oldPos, 0, n - 1);
    d->bof = d->pos <= 0;
    d->eof = n == 0;
    d->notify([&] { d->sReset(); });
    d->scrolled();
}

bool Query::isModified() const {
    if (!d->editing()) return false;
    return std::any_of(d->modified.begin(), d->modified.end(), [](char c) { return c != 0; });
}

// ---------------------------------------------------------------- raw access

int Query::physicalRowCount() const { return d->active ? d->physCount() : 0; }
int Query::physicalRow(int position) const { return d->physAt(position); }
quint64 Query::rowsVersion() const { return d->rowsVersion; }
int Query::currentPosition() const { return d->active && d->count() > 0 ? d->pos : -1; }
RawCell Query::rawValue(int physicalRow, int column) const { return d->cell(physicalRow, column); }
RawCell Query::rawValueAt(int position, int column) const {
    // The values of the row being edited are in buf and not in stored text, so the cell comes back
    // marked as pending and without data; valueAt() with the physical row has them.
    if (d->editing() && position == d->pos) {
        RawCell c;
        c.pending = true;
        return c;
    }
    return d->cell(d->physAt(position), column);
}
bool Query::isEditingPosition(int position) const { return d->editing() && position == d->pos; }
bool Query::isNullAt(int physicalRow, int column) const {
    // The row being edited answers from buf, so that values not yet posted are seen.
    if (d->editing() && physicalRow == d->editPhys && column >= 0 && static_cast<size_t>(column) < d->buf.size())
        return d->buf[static_cast<size_t>(column)].isNull();
    return d->cell(physicalRow, column).isNull;
}

Value Query::valueAt(int physicalRow, int column) const {
    if (d->editing() && physicalRow == d->editPhys && column >= 0 && static_cast<size_t>(column) < d->buf.size())
        return d->buf[static_cast<size_t>(column)];
    if (column < 0 || column >= static_cast<int>(d->cols.size())) return Value();
    return d->cellValue(physicalRow, column);
}

namespace {

QVariant cellVariant(Type t, const RawCell& c) {
    if (c.isNull) return QVariant();
    switch (t) {
    case Type::Int32: return QVariant(static_cast<int>(pgtext::parseInt64(c.data, c.length)));
    case Type::Int64: return QVariant(static_cast<qlonglong>(pgtext::parseInt64(c.data, c.length)));
    case Type::Double: return QVariant(pgtext::parseDouble(c.data, c.length));
    case Type::Decimal: {
        bool ok = false;
        const Decimal d = Decimal::fromUtf8(c.data, c.length, &ok);
        // Text that Decimal does not accept is read as a double instead of being lost.
        return ok ? QVariant::fromValue(d) : QVariant(pgtext::parseDouble(c.data, c.length));
    }
    case Type::Date: return QVariant(pgtext::parseDate(c.data, c.length));
    case Type::String: return QVariant(QString::fromUtf8(c.data, c.length));
    // PostgreSQL writes booleans as t and f.
    case Type::Bool: return QVariant(c.length > 0 && c.data[0] == 't');
    default: return Value::fromPgText(t, c.data, c.length).toVariant();
    }
}

}  // namespace

QVariant Query::variantAt(int physicalRow, int column) const {
    // A cell converted before is answered first: every change of the stored
    // rows or columns empties the cache, so a cell whose tag is its row is
    // a cell of the dataset as it stands.
    const size_t columns = d->cols.size();
    // A negative column turns into a huge number in the cast and fails the range test.
    if (static_cast<size_t>(column) < columns && physicalRow >= 0 && !d->cacheTag.empty()) {
        // Row r uses the slot r % kCachedRows. A run of kCachedRows neighbouring rows therefore
        // fits side by side, while rows exactly that far apart push each other out; the tag tells
        // which one is there.
        const size_t at = static_cast<size_t>(physicalRow % Private::kCachedRows) * columns + static_cast<size_t>(column);
        if (d->cacheTag[at] == physicalRow) return d->cacheValue[at];
    }
    return d->convertCell(physicalRow, column);
}

QVariant Query::Private::convertCell(int physicalRow, int column) const {
    const size_t columns = cols.size();
    if (!active || physicalRow < 0 || physicalRow >= physCount() || column < 0 || static_cast<size_t>(column) >= columns)
        return QVariant();
    // The cache is allocated at the first conversion. The tag -1 marks a free slot, which no valid
    // row number can equal.
    if (cacheTag.empty()) {
        registerDecimalMetaType();
        cacheTag.assign(static_cast<size_t>(kCachedRows) * columns, -1);
        cacheValue.assign(cacheTag.size(), QVariant());
    }
    const size_t at = static_cast<size_t>(physicalRow % kCachedRows) * columns + static_cast<size_t>(column);
    QVariant v = cellVariant(cols[static_cast<size_t>(column)].type, cell(physicalRow, column));
    cacheValue[at] = v;
    cacheTag[at] = physicalRow;
    return v;
}

Type Query::fieldType(int column) const {
    if (column < 0 || column >= static_cast<int>(d->cols.size())) return Type::Null;
    return d->cols[static_cast<size_t>(column)].type;
}

const Result& Query::result() const { return d->res; }

bool Query::isUnmodifiedResult() const {
    // True while a position, its physical row and the row of the result are the same number and
    // each cell is the result's own, so a reader may go straight to result(). An added row that
    // was deleted again still counts against it, as it remains in extra.
    return d->active && d->rows.isIdentity() && d->overlay.empty() && d->extra.empty() &&
           d->state == DatasetState::Browse;
}

void Query::addObserver(QueryObserver* observer) {
    // Null and repeated observers are ignored, so that each is told once. The list keeps plain
    // pointers and does not own them: an observer has to be removed before it is destroyed.
    if (observer && std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void Query::removeObserver(QueryObserver* observer) {
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer), d->observers.end());
}

}  // namespace kvo::db

