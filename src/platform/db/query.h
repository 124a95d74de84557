#pragma once
// Query: the dataset. An SQL text with named parameters, opened on a
// Connection; its rows stay in libpq's result (no per-cell copy) and are read
// through Field proxies on the current row.
//
// Text and parameters
//   setSql(QString) or setSql(QStringList) (lines joined with "\n"); changing
//   the text closes the dataset. params() keep their last assignment; a
//   parameter used in the text but never assigned is refused (DbError).
//
// Fields
//   field(name) (case-insensitive; throws DbError naming the field when it
//   does not exist), findField(name) (invalid Field when absent),
//   fieldByIndex(i); column order is the result's. Duplicate column names
//   are renamed name_1, name_2 ... Null reads as "" / 0 / false / invalid
//   date. Field settings (required, max length, label, read-only) are kept
//   by name across re-opens.
//
// Navigation (Delphi-style): first() sets bof(), next() on the last row sets
//   eof() and stays there; "while (!q.eof()) { ...; q.next(); }" visits every
//   row. recNo() is 1-based (0 when empty). Navigation follows the client
//   filter and sort order when set.
//
// Editing
//   setUpdateTable("tbl") plus setKeyFields({"a","b"}): post() writes
//   UPDATE tbl SET <changed columns> WHERE a = <original a> AND b = <original b>
//   RETURNING * (keys are editable: the original values match the row), or
//   INSERT INTO tbl (<assigned columns>) VALUES (...) RETURNING *, and reads the
//   row back from RETURNING (defaults, triggers). remove() deletes by the
//   original key. Only columns that come from the update table are written.
//   setCtidMode(true) instead of keys, for a keyless table (the one-row
//   data_list): the row is found by its ctid column when the query selects
//   one, else by all its original column values, one physical row only.
//   An UPDATE or DELETE that finds no row raises DbError (the row was changed
//   or deleted by someone else). setCheckRowUnchanged(true): the UPDATE and
//   DELETE also require every column the dataset writes to still hold the
//   value it was read with, so an edit of a row that another session changed
//   meanwhile is refused ("... a fost modificata de alt utilizator dupa ce
//   ati citit-o ...") and nothing is overwritten; the row as last read or
//   posted is the reference. Moving to another row (or refresh) while
//   editing posts the edit first; close() cancels it. Before post: required fields
//   (setFieldRequired, or NOT NULL columns without default of the update
//   table) and maximum lengths (varchar(n)/char(n)) are checked with a message
//   naming the column.
//
// Events (std::function members, called synchronously; a handler refuses by
//   throwing DbError with a message, or Abort to stop silently):
//   onNewRecord (set defaults after insert()/append()), onBeforePost,
//   onAfterPost, onBeforeDelete, onAfterDelete, onAfterScroll (current row
//   changed, also after open), onFieldChanged (after a setValue in edit or
//   insert), onAfterOpen, onBeforeClose.
//   Qt signals (opened, reset, rowInserted ...) are for views and models:
//   they are suppressed between disableControls() and enableControls().
//
// Master-detail: setMaster(master, {{"param", "masterField"}}): when the
//   master opens or moves to another row, the detail's parameters take the
//   master's field values and the detail is reopened (not while the master's
//   controls are disabled: then on enableControls()); the master closing
//   closes the detail. On insert the detail field named like the parameter
//   (or MasterLink::detailField) gets the master's value. All the details of
//   a master are emptied before any is read again, and a detail whose read
//   fails stays empty (never the previous master row's rows) and is read at
//   the master's next move; after a lost connection the other details are
//   not tried. The first error is raised.
//
// Client filter: setFilter("stare = 'activ' and (suma > 10 or nume like 'A%')")
//   with setFiltered(true). Grammar: comparisons = <> != < > <= >= between a
//   field and a constant ('text' with doubled quotes, numbers, true/false,
//   null), LIKE with % and _, IS [NOT] NULL, a Boolean field alone (null reads
//   false), NOT, AND, OR, parentheses. Against a null field = and the orderings
//   are false and <> is true. Text comparisons follow setFilterCaseInsensitive().
//   An invalid expression raises DbError when set. Filtering builds an index
//   vector over the result (the rows are not copied).
//
// Long queries: openAsync() sends the query and waits on the socket while a
//   local event loop runs (paint a busy bar); cancel() stops it (DbError with
//   isCancelled()).
//
// Inside, the parts live in their own files: the row view (order, filter,
// sort: query_view.*), the updater (update-table metadata, key WHERE, post
// and delete statements: query_updater.*), the master-detail link
// (query_master_link.*) and Field (query_field.cpp).
#include "platform/db/connection.h"
#include "platform/db/params.h"
#include "platform/db/result.h"
#include "platform/db/value.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kvo::db {

enum class DatasetState { Inactive, Browse, Edit, Insert };

class Query;

// A field of the current row (a light proxy: query + column index).
class Field {
public:
    Field() = default;
    Field(Query* query, int column) : q_(query), col_(column) {}

    bool isValid() const { return q_ != nullptr && col_ >= 0; }
    int index() const { return col_; }
    QString name() const;
    Type type() const;
    const ColumnInfo& info() const;

    bool isNull() const;
    QString asString() const;  // null -> ""; dates ISO ("2025-03-01", "2025-03-01 10:20:30.123")
    int asInt() const;
    qint64 asInt64() const;
    double asDouble() const;
    Decimal asDecimal() const;
    bool asBool() const;       // null -> false
    QDate asDate() const;
    QDateTime asDateTime() const;
    QTime asTime() const;
    QByteArray asBytes() const;
    Value value() const;
    // Value before the current edit (the row as read); same as value() in browse.
    Value oldValue() const;

    // Only in edit or insert state (else DbError); fires onFieldChanged.
    void setValue(const Value& v) const;
    void setNull() const { setValue(Value::null()); }
    // True when assigned during the current edit/insert.
    bool isModified() const;

    int maxLength() const;   // 0 = no limit
    bool isRequired() const;
    QString displayLabel() const;  // caption, default the name
    bool isReadOnly() const;
    void setRequired(bool on) const;
    void setMaxLength(int chars) const;
    void setDisplayLabel(const QString& label) const;
    void setReadOnly(bool on) const;

private:
    Query* q_ = nullptr;
    int col_ = -1;
};

struct MasterLink {
    MasterLink() = default;
    MasterLink(const QString& param_, const QString& masterField_, const QString& detailField_ = QString())
        : param(param_), masterField(masterField_), detailField(detailField_) {}
    QString param;        // parameter of the detail's SQL
    QString masterField;  // field of the master whose value it takes
    QString detailField;  // detail field defaulted on insert (empty: same as param)
};

struct LocateOptions {
    LocateOptions(bool caseInsensitive_ = false, bool partialKey_ = false)
        : caseInsensitive(caseInsensitive_), partialKey(partialKey_) {}
    bool caseInsensitive = false;
    bool partialKey = false;  // text fields: starts with the value
};

struct SortKey {
    SortKey(int column_ = 0, bool descending_ = false) : column(column_), descending(descending_) {}
    int column = 0;
    bool descending = false;
};

// A position that survives filtering and sorting (the physical row); -1 = none.
using Bookmark = int;

// Receives the view notifications of a Query like its Qt signals reset,
// rowAboutToBeInserted ... rowChanged (also suppressed while controls are
// disabled), without a signal connection each: for item models, which are
// created often. queryDestroyed() is the last call.
class QueryObserver {
public:
    virtual ~QueryObserver() = default;
    virtual void queryReset() = 0;
    virtual void queryRowAboutToBeInserted(int position) = 0;
    virtual void queryRowInserted(int position) = 0;
    virtual void queryRowAboutToBeRemoved(int position) = 0;
    virtual void queryRowRemoved(int position) = 0;
    virtual void queryRowChanged(int position) = 0;
    virtual void queryDestroyed() = 0;
};

class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    Query(Connection* conn, const QString& sql, QObject* parent = nullptr);
    Query(Connection* conn, const QStringList& sqlLines, QObject* parent = nullptr);
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // --- text and parameters
    void setConnection(Connection* conn);
    Connection* connection() const;
    void setSql(const QString& sql);
    void setSql(const QStringList& lines);
    const QString& sql() const;
    Params& params();
    const Params& params() const;
    Query& setParam(const QString& name, const Value& value);

    // --- open / close
    void open();
    // As open(), waiting on the socket with a local event loop (see above).
    void openAsync();
    // As open(), on rows already read by a statement of the dataset's own
    // text and parameters sent ahead (Batch::add(q.sql(), q.params())).
    void openFrom(const Result& rows);
    // Cancels a running openAsync()/execAsync() (no-op otherwise).
    void cancel();
    void close();
    // Re-runs the query; the current row is found again by its key fields
    // (else by position). A pending edit is posted first, as when moving.
    void refresh();
    // setSql(sql) and open() of an open dataset (the parameters are set
    // before, in params()), without the closed dataset in between for the
    // listeners: they hear opened() and one reset, on the new rows (a grid
    // keeps its layout and scroll bars). When the statement fails, the
    // dataset is left closed and they hear closed() and the reset.
    void reopen(const QString& sql);
    // Runs the text as a command (no dataset); returns the rows affected.
    qint64 execSql();
    bool isActive() const;
    DatasetState state() const;
    bool isEmpty() const;

    // --- navigation
    void first();
    void last();
    void next();
    void prior();
    // Moves by `delta` rows (clamped); returns the rows actually moved.
    int moveBy(int delta);
    bool eof() const;
    bool bof() const;
    int recordCount() const;  // visible rows (after the filter)
    int recNo() const;        // 1-based, 0 when empty
    void setRecNo(int recNo);

    // --- fields
    int fieldCount() const;
    QStringList fieldNames() const;
    Field field(const QString& name);
    Field findField(const QString& name);
    Field fieldByIndex(int index);
    int fieldIndex(const QString& name) const;  // -1 when absent
    const ColumnInfo& columnInfo(int column) const;
    Value value(const QString& fieldName) { return field(fieldName).value(); }

    // Per-field settings by name, kept across opens.
    void setFieldRequired(const QString& name, bool on);
    void setFieldMaxLength(const QString& name, int chars);
    void setFieldDisplayLabel(const QString& name, const QString& label);
    void setFieldReadOnly(const QString& name, bool on);

    // --- locate and bookmarks
    // Moves to the first visible row whose fields equal the values (nulls
    // match nulls); returns false and stays when none does.
    bool locate(const QStringList& fields, const QList<Value>& values, LocateOptions options = {});
    bool locate(const QString& field, const Value& value, LocateOptions options = {});
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    // Moves to the bookmarked row; false when it is no longer visible.
    bool gotoBookmark(Bookmark b);

    // --- views
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // --- updates
    void setUpdateTable(const QString& table);
    const QString& updateTable() const;
    void setKeyFields(const QStringList& fields);
    const QStringList& keyFields() const;
    void setCtidMode(bool on);
    bool ctidMode() const;
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setCheckRowUnchanged(bool on);
    bool checkRowUnchanged() const;
    // True when the dataset can be edited (update table and keys or ctid mode, not read-only).
    bool canModify() const;

    void edit();
    void insert();  // new row before the current one
    void append();  // new row at the end
    void post();
    void cancelEdit();  // cancels an edit or insert (Delphi's Cancel)
    void remove();      // deletes the current row
    bool isModified() const;

    // --- rows moved on the client (nothing is written to the server)
    // For a screen that has written the same change itself (e.g. moved rows
    // from one table to another in one statement) and keeps its lists in step
    // without reading them again. Both end a pending edit first, as moving does,
    // keep the current row when it stays, and tell the views with one reset.
    // A later refresh() or open() reads the server's rows again.
    //
    // addRows(): copies of these physical rows of `source` (an open dataset;
    // columns matched by name, a column it lacks reads as null; the rows as
    // stored, in the order given) become rows added on the client after the
    // live rows; the filter and the sort order apply to them. An empty
    // dataset moves to its first row.
    void addRows(const Query& source, const QList<int>& physicalRows);
    // removeRows(): these physical rows leave the live and the visible rows;
    // the others keep their order. When the current row goes, the row now at
    // its position becomes current (the last one past the end).
    void removeRows(const QList<int>& physicalRows);

    // --- events
    std::function<void(Query&)> onNewRecord;
    std::function<void(Query&)> onBeforePost;
    std::function<void(Query&)> onAfterPost;
    std::function<void(Query&)> onBeforeDelete;
    std::function<void(Query&)> onAfterDelete;
    std::function<void(Query&)> onAfterScroll;
    std::function<void(Query&)> onAfterOpen;
    std::function<void(Query&)> onBeforeClose;
    std::function<void(Query&, const Field&)> onFieldChanged;

    // --- master-detail
    void setMaster(Query* master, const QList<MasterLink>& links);
    Query* master() const;

    // --- client filter and sort
    void setFilter(const QString& expression);
    const QString& filter() const;
    void setFiltered(bool on);
    bool isFiltered() const;
    void setFilterCaseInsensitive(bool on);
    // An extra row test for the grid layer (applies whenever set; null removes it).
    void setFilterPredicate(std::function<bool(const Query&, int physicalRow)> predicate);
    // Orders the visible rows on the client (stable; empty = server order).
    void setSortOrder(const QList<SortKey>& keys);
    const QList<SortKey>& sortOrder() const;

    // --- raw access (grids, models, exports): positions are visible rows,
    // physical rows index the result plus rows added on the client.
    int physicalRowCount() const;
    int physicalRow(int position) const;
    // A number that changes whenever the stored rows change (opened, closed,
    // a row posted, inserted or deleted, rows added or removed). No two
    // datasets share a number, so an equal number means the same rows of the
    // same dataset: for what a caller derives from the rows and keeps.
    quint64 rowsVersion() const;
    int currentPosition() const;  // 0-based visible position, -1 when empty
    RawCell rawValue(int physicalRow, int column) const;
    // rawValue() of the row at a visible position (pending set for the row being edited).
    RawCell rawValueAt(int position, int column) const;
    // True for the position of the row being edited or inserted (its
    // pending values are read with valueAt(), not rawValue()).
    bool isEditingPosition(int position) const;
    bool isNullAt(int physicalRow, int column) const;
    Value valueAt(int physicalRow, int column) const;
    // The stored cell as a QVariant (Value::toVariant's types, numeric as
    // Decimal, null as an invalid QVariant; the pending values of a row being
    // edited are read with valueAt()). The cells of the last rows asked for
    // are kept converted until the dataset's rows change, so that views
    // asking again at every paint convert each cell once.
    QVariant variantAt(int physicalRow, int column) const;
    Type fieldType(int column) const;
    const Result& result() const;
    // True while the visible rows are exactly the result's rows in their
    // order (browse state; no filter, sort, deletion, edited or added row):
    // position p is row p of result().
    bool isUnmodifiedResult() const;

    void addObserver(QueryObserver* observer);
    void removeObserver(QueryObserver* observer);

signals:
    void opened();
    void closed();
    // The visible rows were replaced (refresh, filter, sort, enableControls after changes).
    void reset();
    void rowAboutToBeInserted(int position);
    void rowInserted(int position);
    void rowAboutToBeRemoved(int position);
    void rowRemoved(int position);
    void rowChanged(int position);
    void currentChanged(int position);
    void stateChanged(kvo::db::DatasetState state);

private:
    friend class Field;
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace kvo::db
