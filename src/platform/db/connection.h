#pragma once
// Connection: one PostgreSQL session over libpq.
//
// Each Connection object is its own server session (temporary tables, SET,
// transactions are per object). It connects on the first statement (or
// open()) and stays connected until close() or destruction. Settings: host,
// port, database, user, password, sslmode, client encoding UTF-8, connect
// time-out, and the command time-out applied as statement_timeout. Sessions
// always run with DateStyle ISO and standard_conforming_strings on.
//
// numericAsDecimal: numeric columns read as exact Decimal (true) or as
// double (false) on every result of this connection.
//
// Autocommit unless begin() was called; Transaction is the scope guard.
// A lost connection (server restart) is reopened by the next statement when
// no transaction was open; inside a transaction the error is raised.
//
// Errors raise DbError with the server's text. All calls are for the GUI
// thread except cancel(), which may be called from any thread
// (connectInBackground() connects on a worker thread of its own).
//
// Batch sends several statements at once and reads their answers later
// (see below), so a round trip to the server is paid once for all of them.
#include "platform/db/params.h"
#include "platform/db/result.h"
#include "platform/db/value.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

typedef struct pg_conn PGconn;

namespace kvo::db {

struct ConnectionSettings {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString sslmode = QStringLiteral("prefer");
    int connectTimeoutSec = 120;
    int commandTimeoutSec = 120;  // statement_timeout; 0 = none
    bool numericAsDecimal = true;
    QString applicationName;
};

class CopyIn;
class Batch;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    explicit Connection(const ConnectionSettings& settings, QObject* parent = nullptr);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // New settings take effect at the next connect (an open session, or a
    // connect under way, is dropped); the same settings again keep them.
    void setSettings(const ConnectionSettings& settings);
    const ConnectionSettings& settings() const { return settings_; }
    bool numericAsDecimal() const { return settings_.numericAsDecimal; }

    // Connects now if not connected (statements do this themselves).
    void open();
    // Starts connecting on a worker thread and returns at once (nothing
    // happens when connected or already connecting). The next statement or
    // open() waits for that connect and raises its error; close() and new
    // settings drop it. Sessions are independent of each other, so several
    // connections started this way connect side by side (start-up).
    // beginHere: to a numeric address, libpq's start (the session's
    // parameters, the socket's connect) runs on the calling thread before the
    // worker takes over, so that the server starts the session while the
    // worker thread starts.
    void connectInBackground(bool beginHere = false);
    bool isConnected() const;
    // Ends the session (an open transaction is rolled back by the server).
    void close();

    // Runs one statement; returns the rows affected (0 for other statements).
    qint64 exec(const QString& sql, const Params& params = {});
    qint64 exec(const QStringList& sqlLines, const Params& params = {});
    // Runs one statement and returns its rows.
    Result select(const QString& sql, const Params& params = {});
    // First column of the first row (null when there is no row).
    Value scalar(const QString& sql, const Params& params = {});
    // Several statements separated by ';' in one text, without parameters
    // (simple protocol). Outside a transaction the server runs the whole text
    // as one implicit transaction: all or nothing.
    void execScript(const QString& script);
    // "SELECT * FROM name(:p1, :p2 ...)" with the parameters in the order of
    // `args` (their names are the placeholders); returns the rows, whose
    // named output columns are read with Result::value(row, "col").
    Result callFunction(const QString& name, const Params& args);

    // Like select(), but sends the statement and waits for the answer on the
    // socket while running a local Qt event loop, so the GUI keeps painting
    // (a busy bar) and cancel() can be called. Re-entrant statements on this
    // connection while waiting are refused with a DbError.
    Result selectAsync(const QString& sql, const Params& params = {});
    qint64 execAsync(const QString& sql, const Params& params = {});
    // One statement sent now and collected later, so that the caller can do
    // other work while the server runs it:
    //   conn.send(sql, params);   // returns once the statement is sent
    //   ...                       // no other statement on this connection
    //   qint64 n = conn.finish(); // waits; rows affected, or the error
    // Between the two the connection is busy (other statements are refused
    // with a DbError). Every send() must be followed by its finish().
    void send(const QString& sql, const Params& params = {});
    qint64 finish();
    // Asks the server to cancel the running statement (no-op when idle).
    // The waiting call then throws DbError with isCancelled().
    void cancel();
    // True while a statement of this connection is running.
    bool isBusy() const { return busy_.load(); }

    // Transactions. begin() while one is open throws DbError.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Bulk load with COPY table (columns) FROM STDIN (text format): each row
    // of values (nulls allowed) becomes one row. Returns the rows loaded.
    qint64 copyIn(const QString& table, const QStringList& columns, const std::vector<std::vector<Value>>& rows);
    // Each line becomes one row whose single column `column` holds the line
    // whole (tabs, backslashes and line breaks inside are escaped).
    qint64 copyInLines(const QString& table, const QString& column, const QStringList& lines);
    // Streaming variant: CopyIn c = conn.beginCopy(...); c.addRow(...); c.finish();
    CopyIn beginCopy(const QString& table, const QStringList& columns);

    // While waiting in selectAsync()/execAsync()/Query::openAsync(), the local
    // event loop processes paint and timer events but defers user input
    // (clicks cannot start other work meanwhile); cancel() may come from a
    // timer or another thread.

    // Quoting with the session's rules (standard_conforming_strings on); same
    // as the free functions of quoting.h.
    static QString quoteLiteral(const QString& text);
    static QString quoteIdent(const QString& name);

    // The libpq connection for special needs (connects first).
    PGconn* handle();
    // Server version (e.g. 150018), connects first.
    int serverVersion();

signals:
    void connected();
    void disconnected();

private:
    friend class CopyIn;
    friend class Query;
    friend class Batch;
    struct BatchState;
    PGconn* ensureOpen();
    // Reads the answers of the batch sent last, when they are still unread:
    // up to statement `upTo`'s, or all of them (-1).
    void readBatch(int upTo);
    // Drops an unread batch (its statements fail with `reason`).
    void dropBatch(const QString& reason);
    // Any thread; null with `failure` set when libpq has no session to report on.
    static PGconn* connectWith(const ConnectionSettings& settings, QString* failure);
    // connectWith() in two halves: startConnect() returns at once with the
    // connect begun (the server starts the session meanwhile), and
    // finishConnect() drives it to its end, possibly on another thread.
    static PGconn* startConnect(const ConnectionSettings& settings);
    static PGconn* finishConnect(PGconn* c, const ConnectionSettings& settings, QString* failure);
    // A new session becomes this connection's (or its error is raised).
    PGconn* adopt(PGconn* c, const QString& failure = {});
    Result run(const QString& sql, const Params& params, bool async);
    Result checkResult(PGresult* res);
    PGresult* waitAsync();
    void checkIdle() const;
    void rememberTxState();

    struct CancelState;
    struct Pending;
    ConnectionSettings settings_;
    PGconn* conn_ = nullptr;
    std::atomic<bool> busy_{false};
    bool sent_ = false;  // send() without its finish() yet
    bool wasInTransaction_ = false;
    std::unique_ptr<CancelState> cancelState_;
    std::unique_ptr<Pending> pending_;
    std::shared_ptr<BatchState> batch_;  // sent, answers not read yet
};

// Statements sent to the server together, whose answers are read later
// (libpq's pipeline mode): send() returns at once, so the caller, and other
// sessions, go on while the server runs them in the order added; result()
// waits for the answers. Sent while the connection is still connecting in
// the background, the statements leave from the connecting thread the
// moment the session is up.
//
// Separate: each statement runs on its own, as exec()/select() would run it
// (a failing one leaves the others done). OneTransaction: all of them or
// none: the first failing one takes back those before it and the ones after
// it do not run (inside an open transaction they run in it, and a failure
// leaves it failed, as a failing exec() does).
//
// Until its answers are read the connection runs nothing else: its next
// statement reads them first (and close() drops them).
class Batch {
public:
    enum class Mode { Separate, OneTransaction };
    explicit Batch(Connection& conn, Mode mode = Mode::Separate);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Adds a statement (named parameters as in exec()) before send(); returns
    // its index. A parameter without a value raises DbError here.
    int add(const QString& sql, const Params& params = {});
    int add(const QStringList& sqlLines, const Params& params = {});
    // Sends every statement added (once). A connection error is raised by
    // result(), not here.
    void send();
    // The answer of statement i (sends first when send() was not called;
    // waits for the answers). Its error, or in OneTransaction mode the first
    // error of the batch, is raised as DbError.
    Result result(int i);
    int size() const;
    // For a caller that goes on with other work and collects the answers when
    // they arrive: the session's socket to watch for them (-1 while there is
    // none), and whether result() would now answer without waiting for the
    // server (reads what has arrived; never waits).
    int socket() const;
    bool answered();

private:
    Connection& conn_;
    std::shared_ptr<Connection::BatchState> st_;
};

// A COPY FROM STDIN in progress (see Connection::beginCopy). The connection
// can run nothing else until finish(); the destructor aborts an unfinished copy.
class CopyIn {
public:
    CopyIn(CopyIn&& other) noexcept;
    CopyIn& operator=(CopyIn&&) = delete;
    ~CopyIn();
    void addRow(const std::vector<Value>& row);
    // One row of `columns` text fields straight from `fields`, with no Value
    // made for each: field i is fields[i] for i < used, NULL past it; an
    // empty text is sent as NULL; a zero character is dropped. The same
    // bytes as addRow() with Value(text) for each field (Value::null() for an
    // empty one).
    void addTextRow(const QStringList& fields, qsizetype used, int columns);
    // One row of one column holding `text` whole.
    void addText(const QString& text);
    // The same for text already in UTF-8 (a zero byte in it is dropped).
    void addText(QByteArrayView utf8);
    // Ends the copy; returns the rows loaded. Throws DbError on failure.
    qint64 finish();
    // Abandons the copy (nothing is loaded).
    void abort(const QString& reason = QStringLiteral("aborted"));

private:
    friend class Connection;
    explicit CopyIn(Connection* conn);
    void flush(bool force);
    Connection* conn_ = nullptr;
    QByteArray buffer_;
    qint64 rows_ = 0;
};

// Scope guard: begins a transaction (or a savepoint when one is already
// open) and rolls it back in the destructor unless commit() was called, so
// an exception leaves nothing half-written.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
    bool isActive() const { return active_; }

private:
    Connection& conn_;
    QString savepoint_;  // empty: a top-level transaction
    bool active_ = false;
};

}  // namespace kvo::db
