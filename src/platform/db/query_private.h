#pragma once
// The inside of a Query (internal to the layer, included by the query_*.cpp
// files): the rows of the result and those kept on the client, the edit
// buffer, the view notifications, and the three parts with their own
// files: the row view (query_view.h), the updater (query_updater.h) and the
// master-detail link (query_master_link.h).
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/query_master_link.h"
#include "platform/db/query_updater.h"
#include "platform/db/query_view.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <libpq-fe.h>
#include <unordered_map>
#include <vector>

namespace kvo::db {

namespace detail {

// A row kept on the client in the server's text form: an edited row of the
// result, or a row added by insert/append.
struct TextRow {
    std::vector<QByteArray> cells;
    std::vector<char> nulls;
    explicit TextRow(size_t n = 0) : cells(n), nulls(n, 1) {}
};

struct FieldSetting {
    bool requiredSet = false;
    bool required = false;
    int maxLength = -1;  // -1: from the column type
    QString label;
    bool readOnly = false;
};

const ColumnInfo& emptyColumn();

// Converts an assigned value to the field's type; text that is not a valid
// value of the type is refused (DbError naming the field by `label`).
Value coerceAssigned(const Value& v, Type t, const QString& label);

}  // namespace detail

struct Query::Private {
    Query* q = nullptr;
    QPointer<Connection> conn;
    QString sql;
    Params params;

    // result
    bool active = false;
    Result res;
    const PGresult* pg = nullptr;
    int baseRows = 0;
    std::vector<ColumnInfo> cols;
    QHash<QString, int> colIndex;         // lower-case name -> column
    std::vector<detail::TextRow> extra;   // physical rows baseRows + i
    std::unordered_map<int, detail::TextRow> overlay;

    // the parts
    detail::RowView rows;
    detail::RowUpdater updater;
    detail::MasterDetailLink link;

    int pos = -1;
    bool eof = true, bof = true;
    DatasetState state = DatasetState::Inactive;

    // edit buffer
    std::vector<Value> buf;
    std::vector<char> modified;
    int editPhys = -1;
    int prevPos = -1;

    QHash<QString, detail::FieldSetting> settings;

    // Cells converted by variantAt(): a direct-mapped table of kCachedRows
    // rows (slot = physical row % kCachedRows), one tag (the physical row,
    // -1 for none) per cell. Emptied whenever the stored rows change, and
    // the rows get a new version number then (Query::rowsVersion).
    static constexpr int kCachedRows = 128;
    mutable std::vector<int> cacheTag;
    mutable std::vector<QVariant> cacheValue;
    quint64 rowsVersion = nextRowsVersion();
    static quint64 nextRowsVersion() {
        static std::atomic<quint64> last{0};
        return ++last;
    }
    // variantAt() of a cell not in the cache: converts it and keeps it.
    QVariant convertCell(int physicalRow, int column) const;
    void dropCache() {
        if (!cacheTag.empty()) std::fill(cacheTag.begin(), cacheTag.end(), -1);
        rowsVersion = nextRowsVersion();
    }
    void releaseCache() {
        cacheTag = {};
        cacheValue = {};
        rowsVersion = nextRowsVersion();
    }

    // views
    int disableCount = 0;
    bool suppressed = false;
    bool detailsPending = false;
    // master-detail: closed by the link (the master moved, or the master was
    // being re-read), so it follows its master again and opens at its next
    // move; set only on a detail that was open
    bool closedByMaster = false;
    bool closingForMaster = false;

    // ----------------------------------------------------------- helpers
    int count() const { return active ? rows.count() : 0; }
    int physAt(int p) const { return active ? rows.physAt(p) : -1; }
    int curPhys() const { return physAt(pos); }
    int physCount() const { return baseRows + static_cast<int>(extra.size()); }
    bool editing() const { return state == DatasetState::Edit || state == DatasetState::Insert; }

    static RawCell fromText(const detail::TextRow& r, int col) {
        RawCell c;
        if (col < 0 || static_cast<size_t>(col) >= r.cells.size() || r.nulls[static_cast<size_t>(col)]) return c;
        const QByteArray& b = r.cells[static_cast<size_t>(col)];
        c.data = b.constData();
        c.length = static_cast<int>(b.size());
        c.isNull = false;
        return c;
    }

    // The cell of a row of the result as the server sent it: libpq keeps
    // each value's length, and a null reads as "" too, so only empty values
    // ask for the flag.
    RawCell resultCell(int phys, int col) const {
        RawCell c;
        const char* v = PQgetvalue(pg, phys, col);
        const int len = PQgetlength(pg, phys, col);
        if (len == 0 && (!v || PQgetisnull(pg, phys, col))) return c;
        c.data = v;
        c.length = len;
        c.isNull = false;
        return c;
    }

    // Every row of a dataset as read goes the short way; edited and added
    // rows through storedCell().
    RawCell cell(int phys, int col) const {
        if (phys < 0 || col < 0 || col >= static_cast<int>(cols.size())) return RawCell();
        if (phys < baseRows && overlay.empty()) [[likely]]
            return resultCell(phys, col);
        return storedCell(phys, col);
    }
    RawCell storedCell(int phys, int col) const;  // query.cpp

    // The text of a cell for the parsers that read up to its NUL (every
    // cell's text ends with one), without asking for its length; nullptr
    // for a null.
    const char* cellText(int phys, int col) const {
        if (phys >= 0 && phys < baseRows && overlay.empty()) [[likely]] {
            const char* v = PQgetvalue(pg, phys, col);
            return *v == 0 && PQgetisnull(pg, phys, col) ? nullptr : v;
        }
        const RawCell c = cell(phys, col);
        return c.isNull ? nullptr : c.data;
    }

    // The current row for the field readers' short way: a row of the result
    // as read, shown in server order (no sort, filter or view), with nothing
    // stored over the result; -1 otherwise. The readers have already taken
    // an edited row from the edit buffer.
    int plainCurrentRow() const {
        const int p = pos;
        return rows.isIdentity() && overlay.empty() && p >= 0 && p < baseRows && p < rows.count() ? p : -1;
    }

    // The last text Field::asString() made of each column. A row-by-row
    // reader drops its copy before the next row, so the next text of the
    // column is written into the same buffer instead of a new one; a copy
    // still held elsewhere is never written (query_field.cpp).
    mutable std::vector<QString> lastText;

    Value cellValue(int phys, int col) const {
        const RawCell c = cell(phys, col);
        if (c.isNull) return Value();
        return Value::fromPgText(cols[static_cast<size_t>(col)].type, c.data, c.length);
    }

    // Value of a field of the current row as seen by readers.
    bool readBuffer(int col) const { return editing() && col >= 0 && static_cast<size_t>(col) < buf.size(); }

    void checkActive() const {
        if (!active) [[unlikely]]
            notActive();
    }
    // On every field read: the messages are built out of line.
    void checkColumn(int col) const {
        if (!active || col < 0 || col >= static_cast<int>(cols.size())) [[unlikely]]
            noColumn(col);
    }
    [[noreturn]] static void notActive();  // query.cpp
    [[noreturn]] void noColumn(int col) const;

    const detail::FieldSetting* setting(int col) const {
        auto it = settings.constFind(cols[static_cast<size_t>(col)].name.toLower());
        return it == settings.constEnd() ? nullptr : &it.value();
    }

    QString label(int col) const {
        const detail::FieldSetting* s = setting(col);
        return s && !s->label.isEmpty() ? s->label : cols[static_cast<size_t>(col)].name;
    }

    // --- signals (quiet while controls are disabled)
    bool quiet() const { return disableCount > 0; }
    template <class F>
    void notify(F&& f) {
        if (quiet())
            suppressed = true;
        else
            f();
    }

    // View notifications: the Qt signal and the observers.
    std::vector<QueryObserver*> observers;
    void sReset() {
        emit q->reset();
        for (auto* o : observers) o->queryReset();
    }
    // Emits a row signal and tells the observers the same.
    template <class Signal, class Method>
    void notifyRow(Signal signal, Method method, int p) {
        emit (q->*signal)(p);
        for (auto* o : observers) (o->*method)(p);
    }
    void sRowAboutToBeInserted(int p) {
        notifyRow(&Query::rowAboutToBeInserted, &QueryObserver::queryRowAboutToBeInserted, p);
    }
    void sRowInserted(int p) { notifyRow(&Query::rowInserted, &QueryObserver::queryRowInserted, p); }
    void sRowAboutToBeRemoved(int p) {
        notifyRow(&Query::rowAboutToBeRemoved, &QueryObserver::queryRowAboutToBeRemoved, p);
    }
    void sRowRemoved(int p) { notifyRow(&Query::rowRemoved, &QueryObserver::queryRowRemoved, p); }
    void sRowChanged(int p) { notifyRow(&Query::rowChanged, &QueryObserver::queryRowChanged, p); }

    // query.cpp
    void openWith(const Result& r);
    // openWith, then the listeners are told the dataset is open.
    void openedWith(const Result& r);
    void scrolled();
    void checkBrowse();
    void storeRow(int phys, const Result* returned);
    void insertRow(bool atEnd);
    int findRow(const QStringList& fields, const QList<Value>& values, LocateOptions options) const;
    // query_view.cpp
    void applyViewChange();
    // query_master_link.cpp
    void applyMasterParams();
    void notifyDetails();
    // Empties the detail when the master's row is no longer the one its rows
    // belong to (true: emptied now, to be read again).
    bool clearForMaster();
    void closeForMaster();
    void masterMoved();
};

}  // namespace kvo::db
