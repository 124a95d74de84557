#include "platform/db/connection.h"

#include "platform/db/errors.h"
#include "platform/db/heap_growth.h"
#include "platform/db/quoting.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <libpq-fe.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <poll.h>
#include <chrono>
#include <utility>

namespace kvo::db {

struct Connection::CancelState {
    std::mutex mutex;
    PGcancel* cancel = nullptr;
};

// A batch's statements, encoded for libpq when they are added (the
// connecting thread may send them), and their answers once read.
struct Connection::BatchState {
    struct Statement {
        QByteArray sql;
        std::vector<QByteArray> texts;
        std::vector<Oid> types;
        std::vector<bool> isNull;
    };
    Batch::Mode mode = Batch::Mode::Separate;
    std::vector<Statement> statements;
    bool sent = false;
    bool done = false;   // answers read, or the batch failed as a whole
    bool reading = false;  // its session taken over, answers being read
    size_t next = 0;       // the statement whose answer is read next
    QString sendError;   // set by the thread that sent it
    std::vector<Result> results;
    std::vector<std::optional<DbError>> errors;
    int firstError = -1;  // the statement that failed first (not one left unrun)

    // Every statement whose answer was not read fails with e.
    void failRest(const DbError& e) {
        const size_t n = statements.size();
        if (results.size() != n) {
            results.assign(n, Result());
            errors.assign(n, std::nullopt);
        }
        for (size_t k = next; k < n; ++k) errors[k] = e;
        if (firstError < 0 && next < n) firstError = static_cast<int>(next);
        next = n;
        done = true;
    }
    // Any thread: enters pipeline mode and sends every statement, a sync
    // after each one (Separate) or after the last (OneTransaction).
    bool sendOn(PGconn* c) {
        if (!PQenterPipelineMode(c)) return false;
        for (size_t i = 0; i < statements.size(); ++i) {
            const Statement& st = statements[i];
            std::vector<const char*> ptrs(st.texts.size());
            for (size_t k = 0; k < ptrs.size(); ++k) ptrs[k] = st.isNull[k] ? nullptr : st.texts[k].constData();
            if (!PQsendQueryParams(c, st.sql.constData(), static_cast<int>(ptrs.size()), st.types.data(), ptrs.data(),
                                   nullptr, nullptr, 0))
                return false;
            if ((mode == Batch::Mode::Separate || i + 1 == statements.size()) && !PQpipelineSync(c)) return false;
        }
        return true;
    }
};

namespace {

// An IPv4 or IPv6 address written out (no name to look up).
bool isNumericAddress(const QString& host) {
    const QByteArray h = host.toLatin1();
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, h.constData(), address) == 1 || inet_pton(AF_INET6, h.constData(), address) == 1;
}

// Threads of this file still running when the process ends would run into
// the libraries' teardown: the end of the process waits for them (bounded
// by their connect time-out).
struct Workers {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

Workers& workers() {
    static Workers* w = new Workers();  // never destroyed: used until the very end
    return *w;
}

void waitForWorkers() {
    Workers& w = workers();
    std::unique_lock<std::mutex> lock(w.mutex);
    w.idle.wait_for(lock, std::chrono::seconds(30), [&w] { return w.running == 0; });
}

void workerBegins() {
    static const bool waitAtExit = (std::atexit(&waitForWorkers), true);
    (void)waitAtExit;
    std::lock_guard<std::mutex> lock(workers().mutex);
    ++workers().running;
}

void workerEnds() {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (--w.running == 0) w.idle.notify_all();
}

// The crypto library as libpq's password proof (SCRAM) meets it first: its
// own start (configuration, algorithms, random generator: several ms, once
// per process) and then this thread's random generator and the SHA-256
// digest (little once the library is started).
void prepareCrypto() {
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    unsigned char byte = 0;
    if (RAND_status() == 1) RAND_bytes(&byte, 1);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(&byte, 1, digest, &length, EVP_sha256(), nullptr);
}

// The library's start, once per process, on a thread of its own: begun with
// the first connect, it is done while the server starts the session instead
// of between the server's question and the answer, and the connecting thread
// stays free to answer the server meanwhile.
void startCryptoInBackground() {
    static std::once_flag once;
    std::call_once(once, [] {
        workerBegins();
        std::thread([] {
            prepareCrypto();
            workerEnds();
        }).detach();
    });
}

}  // namespace

// A connect running on a worker thread of its own (connectInBackground).
// The connection waits for it when it needs the session; a connect it no
// longer wants (close, new settings, destruction) is abandoned without
// waiting: the worker ends that session itself when its connect returns.
struct Connection::Pending {
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        bool sending = false;  // the worker took the queued batch (or had none)
        PGconn* conn = nullptr;
        QString failure;  // why there is no session, when libpq cannot say it
        std::shared_ptr<BatchState> queued;  // sent by the worker once connected
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    void start(const ConnectionSettings& settings, bool beginHere) {
        startCryptoInBackground();
        workerBegins();
        // A numeric address needs no name lookup: the connect is begun here
        // when asked (it returns at once). A host name is looked up by the
        // worker, which may take long.
        PGconn* started = beginHere && isNumericAddress(settings.host) ? startConnect(settings) : nullptr;
        std::thread([st = state, settings, started] {
            QString failure;
            PGconn* c = started ? finishConnect(started, settings, &failure) : connectWith(settings, &failure);
            std::shared_ptr<BatchState> batch;
            {
                std::lock_guard<std::mutex> lock(st->mutex);
                st->sending = true;
                batch = std::move(st->queued);
            }
            if (batch && c && PQstatus(c) == CONNECTION_OK && !batch->sendOn(c))
                batch->sendError = QString::fromUtf8(PQerrorMessage(c)).trimmed();
            {
                std::lock_guard<std::mutex> lock(st->mutex);
                if (st->abandoned) {
                    PQfinish(c);
                } else {
                    st->conn = c;
                    st->failure = failure;
                    st->finished = true;
                    st->done.notify_all();
                }
            }
            workerEnds();
        }).detach();
    }
    // Leaves a batch for the worker to send as soon as it is connected;
    // false when it is too late for that (the caller sends it itself).
    bool queue(const std::shared_ptr<BatchState>& batch) {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->sending) return false;
        state->queued = batch;
        return true;
    }
    // Waits for the worker and hands over its session (or the reason there
    // is none).
    PGconn* take(QString* failure) {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->done.wait(lock, [this] { return state->finished; });
        *failure = state->failure;
        return std::exchange(state->conn, nullptr);
    }
    void abandon() {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->finished) PQfinish(std::exchange(state->conn, nullptr));
        else state->abandoned = true;
    }
};

namespace {

void ignoreNotice(void*, const char*) {}

// Type sent for a parameter: the server infers untyped ones (0) from the
// context, as it would for a quoted literal.
Oid paramOid(const Value& v) {
    switch (v.type()) {
    case Type::Bool: return 16;
    case Type::Int32: return 23;
    case Type::Int64: {
        const qint64 i = *v.getIf<qint64>();
        return (i >= std::numeric_limits<qint32>::min() && i <= std::numeric_limits<qint32>::max()) ? 23 : 20;
    }
    case Type::Double:
    case Type::Decimal: return 1700;
    case Type::Bytes: return 17;
    case Type::Date: return 1082;
    default: return 0;
    }
}

QString errorText(const PGresult* r) {
    QString msg = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    if (msg.isEmpty()) msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
    const char* hint = PQresultErrorField(r, PG_DIAG_MESSAGE_HINT);
    if (detail && *detail) msg += QLatin1Char('\n') + QString::fromUtf8(detail);
    if (hint && *hint) msg += QLatin1Char('\n') + QString::fromUtf8(hint);
    return msg;
}

QString connText(PGconn* c) { return QString::fromUtf8(PQerrorMessage(c)).trimmed(); }

const QRegularExpression& functionNamePattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    return re;
}

struct BusyGuard {
    std::atomic<bool>& flag;
    explicit BusyGuard(std::atomic<bool>& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

// A statement with its named parameters as libpq takes them ($n, texts,
// types); an unassigned parameter raises DbError.
struct Encoded {
    QByteArray sql;
    std::vector<QByteArray> texts;
    std::vector<Oid> types;
    std::vector<bool> isNull;
};

Encoded encodeStatement(const QString& sql, const Params& params) {
    const RewrittenSql rw = rewriteNamedParams(sql);
    const size_t n = static_cast<size_t>(rw.names.size());
    Encoded e;
    e.texts.resize(n);
    e.types.resize(n);
    e.isNull.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const QString& name = rw.names[static_cast<int>(i)];
        if (!params.isAssigned(name)) throw DbError(QStringLiteral("Parametrul '%1' nu are valoare.").arg(name));
        const Value v = params.value(name);
        e.types[i] = paramOid(v);
        e.texts[i] = v.toPgText();
        e.isNull[i] = v.isNull();
    }
    e.sql = rw.sql.toUtf8();
    return e;
}

// The parameter values as libpq takes them (null for a NULL value).
std::vector<const char*> paramPointers(const Encoded& e) {
    std::vector<const char*> ptrs(e.texts.size());
    for (size_t i = 0; i < ptrs.size(); ++i) ptrs[i] = e.isNull[i] ? nullptr : e.texts[i].constData();
    return ptrs;
}

// Sends `e` without waiting for its answer; a refused send raises DbError.
void sendEncoded(PGconn* c, const Encoded& e) {
    const std::vector<const char*> ptrs = paramPointers(e);
    if (!PQsendQueryParams(c, e.sql.constData(), static_cast<int>(ptrs.size()), e.types.data(), ptrs.data(), nullptr,
                           nullptr, 0)) {
        const QString msg = connText(c);
        if (PQstatus(c) != CONNECTION_OK) throw DbError(connectionLostText(msg), QStringLiteral("08006"));
        throw DbError(msg);
    }
}

// Every result of the statement sent last: the error if there is one, else
// the last (null when there is none).
PGresult* collectResults(PGconn* c) {
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(c)) {
        if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        if (last) PQclear(last);
        last = r;
    }
    return last;
}

// Runs `e` and waits for its answer as PQexecParams does, taking the answer
// from the socket portion by portion so that the heap it is stored on is
// followed (detail::HeapGrowth). In pipeline mode, or when libpq refuses to
// send, PQexecParams itself runs and reports as usual.
PGresult* execWatched(PGconn* c, const Encoded& e) {
    const std::vector<const char*> ptrs = paramPointers(e);
    if (PQpipelineStatus(c) != PQ_PIPELINE_OFF ||
        !PQsendQueryParams(c, e.sql.constData(), static_cast<int>(ptrs.size()), e.types.data(), ptrs.data(), nullptr,
                           nullptr, 0))
        return PQexecParams(c, e.sql.constData(), static_cast<int>(ptrs.size()), e.types.data(), ptrs.data(), nullptr,
                            nullptr, 0);
    {
        detail::HeapGrowth heap;
        while (PQisBusy(c)) {
            pollfd fd{PQsocket(c), POLLIN, 0};
            if (fd.fd < 0 || (::poll(&fd, 1, -1) < 0 && errno != EINTR) || !PQconsumeInput(c)) break;
            heap.follow();
        }
    }
    // The results as PQexecParams returns them: the last one, up to a COPY
    // state or a lost connection (PQgetResult waits for whatever the loop
    // above left unread).
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(c)) {
        if (last) PQclear(last);
        last = r;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH || PQstatus(c) == CONNECTION_BAD) break;
    }
    return last;
}

}  // namespace

Connection::Connection(QObject* parent) : QObject(parent), cancelState_(std::make_unique<CancelState>()) {}

Connection::Connection(const ConnectionSettings& settings, QObject* parent) : Connection(parent) {
    settings_ = settings;
}

Connection::~Connection() {
    dropBatch(QStringLiteral("Conexiunea a fost inchisa inainte de citirea raspunsurilor."));
    if (pending_) pending_->abandon();
    if (conn_) {
        std::lock_guard<std::mutex> lock(cancelState_->mutex);
        if (cancelState_->cancel) PQfreeCancel(cancelState_->cancel);
        cancelState_->cancel = nullptr;
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

namespace {

bool sameSettings(const ConnectionSettings& a, const ConnectionSettings& b) {
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user &&
           a.password == b.password && a.sslmode == b.sslmode && a.connectTimeoutSec == b.connectTimeoutSec &&
           a.commandTimeoutSec == b.commandTimeoutSec && a.numericAsDecimal == b.numericAsDecimal &&
           a.applicationName == b.applicationName;
}

}  // namespace

void Connection::setSettings(const ConnectionSettings& settings) {
    if ((conn_ || pending_) && sameSettings(settings_, settings)) return;  // the session stays
    if (conn_ || pending_) close();
    settings_ = settings;
}

void Connection::open() { ensureOpen(); }

bool Connection::isConnected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

void Connection::close() {
    dropBatch(QStringLiteral("Conexiunea a fost inchisa inainte de citirea raspunsurilor."));
    if (pending_) {
        pending_->abandon();
        pending_.reset();
    }
    if (!conn_) return;
    if (busy_) throw DbError(QStringLiteral("Conexiunea executa o comanda si nu poate fi inchisa acum."));
    {
        std::lock_guard<std::mutex> lock(cancelState_->mutex);
        if (cancelState_->cancel) PQfreeCancel(cancelState_->cancel);
        cancelState_->cancel = nullptr;
    }
    PQfinish(conn_);
    conn_ = nullptr;
    wasInTransaction_ = false;
    emit disconnected();
}

void Connection::connectInBackground(bool beginHere) {
    if (conn_ || pending_) return;
    pending_ = std::make_unique<Pending>();
    pending_->start(settings_, beginHere);
}

PGconn* Connection::ensureOpen() {
    if (batch_) readBatch(-1);
    if (pending_) {
        QString failure;
        PGconn* c = pending_->take(&failure);
        pending_.reset();
        return adopt(c, failure);
    }
    if (conn_) {
        if (PQstatus(conn_) == CONNECTION_OK) return conn_;
        // The session is gone (server restart, network): reconnect, unless a
        // transaction was open, whose work is lost and must be reported.
        const bool hadTx = wasInTransaction_;
        close();
        if (hadTx)
            throw DbError(connectionLostText(QStringLiteral("Tranzactia deschisa a fost anulata.")),
                          QStringLiteral("08006"));
    }
    QString failure;
    PGconn* c = connectWith(settings_, &failure);
    return adopt(c, failure);
}

namespace {

// libpq's connect steps that compute (the SCRAM proof above all: thousands
// of hash rounds, each taking OpenSSL's locks) slow each other down badly
// when two sessions connect side by side in one process: each takes about
// three times as long as alone. Connects advance one step at a time under
// this lock, so those steps never overlap while the waits for the server do.
std::mutex& connectStepLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

PGconn* Connection::connectWith(const ConnectionSettings& settings, QString* failure) {
    return finishConnect(startConnect(settings), settings, failure);
}

PGconn* Connection::startConnect(const ConnectionSettings& settings) {
    const QByteArray host = settings.host.toUtf8(), port = QByteArray::number(settings.port),
                     db = settings.database.toUtf8(), user = settings.user.toUtf8(),
                     password = settings.password.toUtf8(), sslmode = settings.sslmode.toUtf8(),
                     timeout = QByteArray::number(settings.connectTimeoutSec > 0 ? settings.connectTimeoutSec : 0),
                     app = settings.applicationName.toUtf8();
    // No JIT compiling on the program's sessions: its reads and reports are
    // over within seconds, and compiling their expressions took longer than
    // it saved (a search over 250,000 rows ran in a third of the time).
    const QByteArray options = "-c DateStyle=ISO,YMD -c standard_conforming_strings=on -c extra_float_digits=1 "
                               "-c bytea_output=hex -c jit=off -c statement_timeout=" +
                               QByteArray::number(static_cast<qint64>(settings.commandTimeoutSec > 0 ? settings.commandTimeoutSec : 0) * 1000);
    std::vector<const char*> keys, values;
    auto add = [&](const char* k, const QByteArray& v) {
        if (v.isEmpty()) return;
        keys.push_back(k);
        values.push_back(v.constData());
    };
    add("host", host);
    add("port", port);
    add("dbname", db);
    add("user", user);
    add("password", password);
    add("sslmode", sslmode);
    // Password sessions only: GSSAPI encryption is never negotiated (looking
    // for Kerberos credentials first costs every connect several ms).
    add("gssencmode", QByteArray("disable"));
    add("connect_timeout", timeout);
    add("client_encoding", QByteArray("UTF8"));
    add("application_name", app);
    add("options", options);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectStartParams(keys.data(), values.data(), 0);
}

PGconn* Connection::finishConnect(PGconn* c, const ConnectionSettings& settings, QString* failure) {
    if (!c || PQstatus(c) == CONNECTION_BAD) return c;
    // What PQconnectdbParams does, with the steps under connectStepLock():
    // wait for the socket as libpq asks, then take its next step, within the
    // connect time-out (at least 2 s, as libpq has it).
    using Clock = std::chrono::steady_clock;
    const int timeoutSec = settings.connectTimeoutSec > 0 ? std::max(2, settings.connectTimeoutSec) : 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSec);
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    int waits = 0;  // for the server to answer
    while (step != PGRES_POLLING_OK && step != PGRES_POLLING_FAILED) {
        // The server starts the session during the first waits, long before
        // it asks for the password proof: the crypto library is made ready
        // meanwhile (its start on a thread of its own, then this thread's part).
        if (step == PGRES_POLLING_READING && ++waits <= 2) {
            if (waits == 1) {
                startCryptoInBackground();
            } else {
                prepareCrypto();
            }
        }
        pollfd fd{PQsocket(c), static_cast<short>(step == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int waitMs = -1;
        if (timeoutSec > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = static_cast<int>(std::max<long long>(0, left));
        }
        const int ready = fd.fd < 0 ? 1 : ::poll(&fd, 1, waitMs);
        const int pollError = errno;
        if (ready < 0 && pollError == EINTR) continue;
        if (ready <= 0) {
            const QString before = connText(c);
            const QString reason =
                ready == 0 ? QStringLiteral("timeout expired") : QString::fromLocal8Bit(std::strerror(pollError));
            *failure = before.isEmpty() ? reason : before + QLatin1Char('\n') + reason;
            PQfinish(c);
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(connectStepLock());
        step = PQconnectPoll(c);
    }
    return c;
}

PGconn* Connection::adopt(PGconn* c, const QString& failure) {
    if (!c)
        throw DbError(connectionRefusedText(failure.isEmpty() ? QStringLiteral("Nu se poate aloca o conexiune.") : failure),
                      QStringLiteral("08001"));
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = connText(c);
        PQfinish(c);
        throw DbError(connectionRefusedText(msg), QStringLiteral("08001"));
    }
    PQsetNoticeProcessor(c, ignoreNotice, nullptr);
    conn_ = c;
    {
        std::lock_guard<std::mutex> lock(cancelState_->mutex);
        cancelState_->cancel = PQgetCancel(c);
    }
    wasInTransaction_ = false;
    emit connected();
    return conn_;
}

void Connection::checkIdle() const {
    if (busy_) throw DbError(QStringLiteral("Conexiunea este ocupata cu o alta comanda."));
}

void Connection::rememberTxState() {
    wasInTransaction_ = conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE && PQtransactionStatus(conn_) != PQTRANS_UNKNOWN;
}

Result Connection::checkResult(PGresult* r) {
    if (!r) {
        const QString msg = connText(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) throw DbError(connectionLostText(msg), QStringLiteral("08006"));
        throw DbError(msg.isEmpty() ? QStringLiteral("Comanda a esuat.") : msg);
    }
    const auto st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) {
        rememberTxState();
        return Result(r, settings_.numericAsDecimal);
    }
    if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) {
        PQclear(r);
        if (st == PGRES_COPY_IN) PQputCopyEnd(conn_, "COPY is not run through exec()");
        while (PGresult* x = PQgetResult(conn_)) PQclear(x);
        rememberTxState();
        throw DbError(QStringLiteral("COPY se executa prin copyIn()."));
    }
    const QString state = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    const QString msg = errorText(r);
    PQclear(r);
    // The server ended the session (its error says why, e.g. "terminating
    // connection due to administrator command"): a lost connection.
    if (PQstatus(conn_) != CONNECTION_OK) throw DbError(connectionLostText(msg), QStringLiteral("08006"));
    rememberTxState();
    throw DbError(msg, state);
}

PGresult* Connection::waitAsync() {
    PGconn* c = conn_;
    QEventLoop loop;
    QSocketNotifier notifier(PQsocket(c), QSocketNotifier::Read);
    bool failed = false;
    detail::HeapGrowth heap;
    auto poll = [&] {
        if (!PQconsumeInput(c)) {
            failed = true;
            loop.quit();
            return;
        }
        heap.follow();
        if (!PQisBusy(c)) loop.quit();
    };
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, poll);
    if (!PQconsumeInput(c)) failed = true;
    if (!failed && PQisBusy(c)) loop.exec(QEventLoop::ExcludeUserInputEvents);
    notifier.setEnabled(false);
    (void)failed;
    return collectResults(c);
}

Result Connection::run(const QString& sql, const Params& params, bool async) {
    checkIdle();
    const Encoded e = encodeStatement(sql, params);
    PGconn* c = ensureOpen();
    BusyGuard busy(busy_);
    PGresult* r = nullptr;
    if (!async) {
        r = execWatched(c, e);
    } else {
        sendEncoded(c, e);
        r = waitAsync();
    }
    return checkResult(r);
}

void Connection::send(const QString& sql, const Params& params) {
    checkIdle();
    const Encoded e = encodeStatement(sql, params);
    sendEncoded(ensureOpen(), e);
    busy_ = true;
    sent_ = true;
}

qint64 Connection::finish() {
    if (!sent_) throw DbError(QStringLiteral("Nu exista o comanda trimisa."));
    sent_ = false;
    PGresult* last = collectResults(conn_);
    busy_ = false;
    return checkResult(last).rowsAffected();
}

qint64 Connection::exec(const QString& sql, const Params& params) { return run(sql, params, false).rowsAffected(); }

qint64 Connection::exec(const QStringList& sqlLines, const Params& params) {
    return exec(sqlLines.join(QLatin1Char('\n')), params);
}

Result Connection::select(const QString& sql, const Params& params) { return run(sql, params, false); }

Value Connection::scalar(const QString& sql, const Params& params) {
    const Result r = select(sql, params);
    if (r.rowCount() == 0 || r.columnCount() == 0) return Value();
    return r.value(0, 0);
}

void Connection::execScript(const QString& script) {
    checkIdle();
    PGconn* c = ensureOpen();
    BusyGuard busy(busy_);
    PGresult* r = PQexec(c, script.toUtf8().constData());
    checkResult(r);
}

Result Connection::callFunction(const QString& name, const Params& args) {
    if (!functionNamePattern().match(name).hasMatch())
        throw DbError(QStringLiteral("Nume de functie invalid: %1").arg(name));
    QString sql = QStringLiteral("SELECT * FROM ") + name + QLatin1Char('(');
    Params p;
    const QStringList names = args.names();
    for (int i = 0; i < names.size(); ++i) {
        const QString ph = QStringLiteral("fa%1").arg(i + 1);
        if (i) sql += QStringLiteral(", ");
        sql += QLatin1Char(':') + ph;
        p.set(ph, args.value(names[i]));
    }
    sql += QLatin1Char(')');
    return select(sql, p);
}

Result Connection::selectAsync(const QString& sql, const Params& params) { return run(sql, params, true); }

qint64 Connection::execAsync(const QString& sql, const Params& params) { return run(sql, params, true).rowsAffected(); }

void Connection::cancel() {
    std::lock_guard<std::mutex> lock(cancelState_->mutex);
    if (!cancelState_->cancel || !busy_) return;
    char err[256];
    PQcancel(cancelState_->cancel, err, sizeof err);
}

void Connection::begin() {
    if (inTransaction()) throw DbError(QStringLiteral("O tranzactie este deja deschisa pe aceasta conexiune."));
    exec(QStringLiteral("BEGIN"));
}

void Connection::commit() {
    if (!conn_) throw DbError(QStringLiteral("Nu exista o tranzactie deschisa."));
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        // COMMIT of a failed transaction would silently roll back: report it.
        exec(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("Tranzactia a fost anulata din cauza unei erori anterioare."), QStringLiteral("25P02"));
    }
    exec(QStringLiteral("COMMIT"));
}

void Connection::rollback() {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        wasInTransaction_ = false;
        return;
    }
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
    exec(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    const auto st = PQtransactionStatus(conn_);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

qint64 Connection::copyIn(const QString& table, const QStringList& columns, const std::vector<std::vector<Value>>& rows) {
    CopyIn c = beginCopy(table, columns);
    for (const auto& row : rows) c.addRow(row);
    return c.finish();
}

qint64 Connection::copyInLines(const QString& table, const QString& column, const QStringList& lines) {
    CopyIn c = beginCopy(table, {column});
    for (const QString& line : lines) c.addText(line);
    return c.finish();
}

CopyIn Connection::beginCopy(const QString& table, const QStringList& columns) {
    checkIdle();
    QString sql = QStringLiteral("COPY ") + quoteQualifiedIdent(table);
    if (!columns.isEmpty()) {
        QStringList q;
        for (const QString& c : columns) q << kvo::db::quoteIdent(c);
        sql += QStringLiteral(" (") + q.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" FROM STDIN");
    PGconn* c = ensureOpen();
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) {
        checkResult(r);  // throws the server's error
        throw DbError(QStringLiteral("COPY nu a pornit."));
    }
    PQclear(r);
    busy_ = true;
    return CopyIn(this);
}

QString Connection::quoteLiteral(const QString& text) { return kvo::db::quoteLiteral(text); }
QString Connection::quoteIdent(const QString& name) { return kvo::db::quoteIdent(name); }

PGconn* Connection::handle() { return ensureOpen(); }

int Connection::serverVersion() { return PQserverVersion(ensureOpen()); }

// ----------------------------------------------------------------- Batch

void Connection::dropBatch(const QString& reason) {
    if (std::shared_ptr<BatchState> st = std::exchange(batch_, nullptr)) st->failRest(DbError(reason));
}

void Connection::readBatch(int upTo) {
    const std::shared_ptr<BatchState> st = batch_;
    if (!st) return;
    if (st->done) {
        batch_.reset();
        return;
    }
    const size_t n = st->statements.size();
    if (!st->reading) {
        st->reading = true;
        try {
            if (pending_) {
                QString failure;
                PGconn* c = pending_->take(&failure);
                pending_.reset();
                adopt(c, failure);
            }
            if (!st->sendError.isEmpty()) {
                const QString msg = st->sendError;
                if (conn_ && PQstatus(conn_) != CONNECTION_OK) throw DbError(connectionLostText(msg), QStringLiteral("08006"));
                throw DbError(msg);
            }
        } catch (const DbError& e) {
            batch_.reset();
            st->failRest(e);
            if (conn_ && PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) {
                while (PGresult* r = PQgetResult(conn_)) PQclear(r);
                PQexitPipelineMode(conn_);
            }
            return;
        }
        st->results.assign(n, Result());
        st->errors.assign(n, std::nullopt);
    }
    const size_t end = upTo < 0 ? n : std::min(n, static_cast<size_t>(upTo) + 1);
    BusyGuard busy(busy_);
    for (; st->next < end; ++st->next) {
        const size_t i = st->next;
        // The statement's result (its error when it has one), then the end
        // of its answer; after a sync, the sync's own answer.
        PGresult* keep = nullptr;
        while (PGresult* r = PQgetResult(conn_)) {
            if (!keep || (PQresultStatus(keep) != PGRES_FATAL_ERROR && PQresultStatus(r) == PGRES_FATAL_ERROR)) {
                if (keep) PQclear(keep);
                keep = r;
            } else {
                PQclear(r);
            }
        }
        if (keep && PQresultStatus(keep) == PGRES_PIPELINE_ABORTED) {
            PQclear(keep);
            st->errors[i] = DbError(QStringLiteral("Comanda nu a fost executata: o comanda anterioara a esuat."));
        } else {
            try {
                st->results[i] = checkResult(keep);
            } catch (const DbError& e) {
                st->errors[i] = e;
                if (st->firstError < 0) st->firstError = static_cast<int>(i);
            }
        }
        if (st->mode == Batch::Mode::Separate || i + 1 == n) {
            if (PGresult* sync = PQgetResult(conn_)) PQclear(sync);
        }
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const DbError lost(connectionLostText(connText(conn_)), QStringLiteral("08006"));
            for (size_t k = i + 1; k < n; ++k) st->errors[k] = lost;
            if (st->firstError < 0 && i + 1 < n) st->firstError = static_cast<int>(i + 1);
            st->next = n;
            break;
        }
    }
    if (st->next < n) return;
    batch_.reset();
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) PQexitPipelineMode(conn_);
    rememberTxState();
    st->done = true;
}

Batch::Batch(Connection& conn, Mode mode) : conn_(conn), st_(std::make_shared<Connection::BatchState>()) {
    st_->mode = mode;
}

Batch::~Batch() {
    // Answers never asked for are read all the same: the connection is free
    // for its next statement.
    if (st_->sent && !st_->done && conn_.batch_ == st_) {
        try {
            conn_.readBatch(-1);
        } catch (...) {
        }
    }
}

int Batch::add(const QString& sql, const Params& params) {
    if (st_->sent) throw DbError(QStringLiteral("Comenzile au fost deja trimise."));
    const Encoded e = encodeStatement(sql, params);
    st_->statements.push_back({e.sql, e.texts, e.types, e.isNull});
    return static_cast<int>(st_->statements.size()) - 1;
}

int Batch::add(const QStringList& sqlLines, const Params& params) { return add(sqlLines.join(QLatin1Char('\n')), params); }

int Batch::size() const { return static_cast<int>(st_->statements.size()); }

void Batch::send() {
    if (st_->sent) return;
    st_->sent = true;
    if (st_->statements.empty()) {
        st_->done = true;
        return;
    }
    try {
        conn_.checkIdle();
        if (conn_.batch_) conn_.readBatch(-1);  // the answers of the one before
        if (conn_.pending_ && conn_.pending_->queue(st_)) {
            conn_.batch_ = st_;
            return;
        }
        PGconn* c = conn_.ensureOpen();
        if (!st_->sendOn(c)) st_->sendError = connText(c);
        conn_.batch_ = st_;
    } catch (const DbError& e) {
        st_->failRest(e);
    }
}

Result Batch::result(int i) {
    if (i < 0 || i >= size()) throw DbError(QStringLiteral("Comanda %1 nu exista in lot.").arg(i));
    send();
    // Answers are read up to this statement's (all of them for one
    // transaction, whose outcome is known at its end only).
    const size_t need = st_->mode == Mode::OneTransaction ? st_->statements.size() : static_cast<size_t>(i) + 1;
    if (!st_->done && st_->next < need && conn_.batch_ == st_) conn_.readBatch(static_cast<int>(need) - 1);
    if (!st_->done && st_->next < need)
        st_->failRest(DbError(QStringLiteral("Raspunsurile comenzilor nu au fost citite.")));
    if (st_->mode == Mode::OneTransaction && st_->firstError >= 0)
        throw *st_->errors[static_cast<size_t>(st_->firstError)];
    if (st_->errors[static_cast<size_t>(i)]) throw *st_->errors[static_cast<size_t>(i)];
    return st_->results[static_cast<size_t>(i)];
}

int Batch::socket() const { return conn_.conn_ && !conn_.pending_ ? PQsocket(conn_.conn_) : -1; }

bool Batch::answered() {
    if (!st_->sent) return false;
    if (st_->done || conn_.batch_ != st_ || !st_->sendError.isEmpty()) return true;
    if (conn_.pending_ || !conn_.conn_) return false;
    // A failed read means a lost session: result() reports it at once.
    if (!PQconsumeInput(conn_.conn_)) return true;
    return !PQisBusy(conn_.conn_);
}

// ---------------------------------------------------------------- CopyIn

CopyIn::CopyIn(Connection* conn) : conn_(conn) {}

CopyIn::CopyIn(CopyIn&& other) noexcept : conn_(other.conn_), buffer_(std::move(other.buffer_)), rows_(other.rows_) {
    other.conn_ = nullptr;
}

CopyIn::~CopyIn() {
    if (conn_) {
        try {
            abort();
        } catch (...) {
        }
    }
}

namespace {
// COPY's text format: a backslash, tab, line feed or carriage return in a
// value is escaped; the runs between them are appended whole.
void appendEscaped(QByteArray& out, const char* text, qsizetype size) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = text[i];
        if (ch != '\\' && ch != '\t' && ch != '\n' && ch != '\r') continue;
        out.append(text + from, i - from);
        out += ch == '\\' ? "\\\\" : ch == '\t' ? "\\t" : ch == '\n' ? "\\n" : "\\r";
        from = i + 1;
    }
    out.append(text + from, size - from);
}
void appendEscaped(QByteArray& out, const QByteArray& text) { appendEscaped(out, text.constData(), text.size()); }
}  // namespace

void CopyIn::addRow(const std::vector<Value>& row) {
    if (!conn_) throw DbError(QStringLiteral("COPY nu este in curs."));
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) buffer_ += '\t';
        if (row[i].isNull())
            buffer_ += "\\N";
        else
            appendEscaped(buffer_, row[i].toPgText());
    }
    buffer_ += '\n';
    ++rows_;
    flush(false);
}

void CopyIn::addTextRow(const QStringList& fields, qsizetype used, int columns) {
    if (!conn_) throw DbError(QStringLiteral("COPY nu este in curs."));
    used = std::min(used, fields.size());
    // Room for the row at its longest: an escaped character takes two bytes,
    // a UTF-16 unit at most three in UTF-8; a field's tab or NULL marker and
    // the line break.
    qsizetype room = 3 * qsizetype(columns) + 1;
    for (qsizetype i = 0; i < used && i < columns; ++i) room += 6 * fields[i].size();
    const qsizetype start = buffer_.size();
    buffer_.resize(start + room);
    char* out = buffer_.data() + start;
    auto put = [&out](char ch) {
        switch (ch) {
        case '\\': *out++ = '\\'; *out++ = '\\'; break;
        case '\t': *out++ = '\\'; *out++ = 't'; break;
        case '\n': *out++ = '\\'; *out++ = 'n'; break;
        case '\r': *out++ = '\\'; *out++ = 'r'; break;
        case '\0': break;  // PostgreSQL text cannot hold NUL
        default: *out++ = ch;
        }
    };
    for (int i = 0; i < columns; ++i) {
        if (i) *out++ = '\t';
        const QString* field = i < used ? &fields[i] : nullptr;
        if (!field || field->isEmpty()) {
            *out++ = '\\';
            *out++ = 'N';
            continue;
        }
        // Plain ASCII straight across; anything else through Qt's UTF-8.
        char* const fieldStart = out;
        bool ascii = true;
        for (const QChar c : *field) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
            put(char(c.unicode()));
        }
        if (!ascii) {
            out = fieldStart;
            const QByteArray utf8 = field->toUtf8();
            for (const char ch : utf8) put(ch);
        }
    }
    *out++ = '\n';
    buffer_.resize(out - buffer_.constData());
    ++rows_;
    flush(false);
}

void CopyIn::addText(const QString& text) { addText(QByteArrayView(text.toUtf8())); }

void CopyIn::addText(QByteArrayView utf8) {
    if (!conn_) throw DbError(QStringLiteral("COPY nu este in curs."));
    if (utf8.contains('\0')) {
        QByteArray u = utf8.toByteArray();
        u.replace('\0', QByteArray());
        appendEscaped(buffer_, u);
    } else {
        appendEscaped(buffer_, utf8.data(), utf8.size());
    }
    buffer_ += '\n';
    ++rows_;
    flush(false);
}

void CopyIn::flush(bool force) {
    if (buffer_.isEmpty() || (!force && buffer_.size() < 256 * 1024)) return;
    if (PQputCopyData(conn_->conn_, buffer_.constData(), static_cast<int>(buffer_.size())) != 1) {
        const QString msg = QString::fromUtf8(PQerrorMessage(conn_->conn_)).trimmed();
        abort(QStringLiteral("send failed"));
        throw DbError(connectionLostText(msg), QStringLiteral("08006"));
    }
    buffer_.resize(0);  // keeps its room for the next chunk
}

qint64 CopyIn::finish() {
    if (!conn_) throw DbError(QStringLiteral("COPY nu este in curs."));
    flush(true);
    Connection* c = conn_;
    conn_ = nullptr;
    PQputCopyEnd(c->conn_, nullptr);
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(c->conn_)) {
        if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        if (last) PQclear(last);
        last = r;
    }
    c->busy_ = false;
    return c->checkResult(last).rowsAffected();
}

void CopyIn::abort(const QString& reason) {
    if (!conn_) return;
    Connection* c = conn_;
    conn_ = nullptr;
    buffer_.clear();
    PQputCopyEnd(c->conn_, reason.toUtf8().constData());
    while (PGresult* r = PQgetResult(c->conn_)) PQclear(r);
    c->busy_ = false;
    c->rememberTxState();
}

// ----------------------------------------------------------- Transaction

Transaction::Transaction(Connection& conn) : conn_(conn) {
    static int counter = 0;
    if (conn_.inTransaction()) {
        savepoint_ = QStringLiteral("kvo_sp_%1").arg(++counter);
        conn_.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
    } else {
        conn_.begin();
    }
    active_ = true;
}

Transaction::~Transaction() {
    if (!active_) return;
    try {
        rollback();
    } catch (...) {
        // The connection may be gone; the server rolls back with the session.
    }
}

void Transaction::commit() {
    if (!active_) throw DbError(QStringLiteral("Tranzactia nu mai este activa."));
    active_ = false;
    if (savepoint_.isEmpty())
        conn_.commit();
    else
        conn_.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    if (savepoint_.isEmpty()) {
        conn_.rollback();
    } else {
        conn_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
        conn_.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    }
}

}  // namespace kvo::db
