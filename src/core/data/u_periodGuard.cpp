#include "core/data/u_periodGuard.h"

#include "platform/db/connection.h"
#include "platform/db/params.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace kvo {

namespace {

// SQLSTATE lock_not_available: what the server itself reports for a lock
// that could not be had in time; query_canceled for a wait the operator ended.
const QString kLockNotAvailable = QStringLiteral("55P03");
const QString kQueryCanceled = QStringLiteral("57014");
constexpr int kPollMs = 20;

const kvo::db::Params& lockKey() {
    static const kvo::db::Params key{{QStringLiteral("k"), PeriodGuard::kLockKey}};
    return key;
}

// The columns `row` sets, with their values (an invalid date: null), in the
// order of the table.
kvo::db::Params columnsOf(const PeriodRow& row) {
    kvo::db::Params p;
    auto date = [&](const char* column, const std::optional<QDate>& value) {
        if (value) p.set(QString::fromLatin1(column), value->isValid() ? kvo::db::Value(*value) : kvo::db::Value::null());
    };
    date("data_incep", row.data_incep);
    date("data_sf", row.data_sf);
    date("data_incep_f", row.data_incep_f);
    date("data_sf_f", row.data_sf_f);
    date("data_incep_bal", row.data_incep_bal);
    date("data_sf_bal", row.data_sf_bal);
    if (row.moneda_raportare) p.set(QStringLiteral("moneda_raportare"), *row.moneda_raportare);
    if (row.curs_raportare) p.set(QStringLiteral("curs_raportare"), *row.curs_raportare);
    return p;
}

// The shared row in one statement of its own, written only when nobody else
// holds the lock: the transaction lock is taken and released within the
// statement (this session's own session lock counts as ours), and a lock held
// by another session skips the write instead of waiting for it. True when
// the row was written.
bool updateIfFree(kvo::db::Connection& conn, const PeriodRow& row) {
    kvo::db::Params params = columnsOf(row);
    QStringList sets;
    for (const QString& column : params.names()) sets << column + QStringLiteral(" = :") + column;
    params.set(QStringLiteral("k"), PeriodGuard::kLockKey);
    // No other condition: the table holds exactly one row.
    return conn.exec(QStringLiteral("update data_list set ") + sets.join(QStringLiteral(", ")) +
                         QStringLiteral(" where pg_try_advisory_xact_lock(:k)"),
                     params) > 0;
}

// The period of the running transaction, as data_list_curent reads it: one
// JSON key per column the row sets.
void setForTransaction(kvo::db::Connection& conn, const PeriodRow& row) {
    if (row.isEmpty()) return;
    QJsonObject o;
    const kvo::db::Params columns = columnsOf(row);
    for (const QString& column : columns.names()) {
        const kvo::db::Value v = columns.value(column);
        if (v.isNull()) o.insert(column, QJsonValue(QJsonValue::Null));
        else if (v.type() == kvo::db::Type::Date) o.insert(column, v.toDate().toString(Qt::ISODate));
        else if (v.type() == kvo::db::Type::Double) o.insert(column, v.toDouble());
        else o.insert(column, v.toString());
    }
    // Columns set earlier in this transaction stay unless this row sets them.
    conn.exec(QStringLiteral("select set_config('kvo.data_list', (coalesce(nullif(current_setting('kvo.data_list', "
                             "true), '')::jsonb, '{}'::jsonb) || cast(:v as jsonb))::text, true)"),
              {{QStringLiteral("v"), QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))}});
}

// The session lock, released when it goes out of scope. A connection lost
// meanwhile has lost the lock with its session already.
class SessionLock {
public:
    explicit SessionLock(kvo::db::Connection& conn) : conn_(conn) {}
    ~SessionLock() {
        try {
            conn_.scalar(QStringLiteral("select pg_advisory_unlock(:k)"), lockKey());
        } catch (...) {
        }
    }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

private:
    kvo::db::Connection& conn_;
};

bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QApplication") && QThread::currentThread() == app->thread();
}

PeriodGuard::Wait& dialogWait() {
    static PeriodGuard::Wait wait;
    return wait;
}

}  // namespace

PeriodRow::PeriodRow(const PeriodDates& d)
    : data_incep(d.data_incep),
      data_sf(d.data_sf),
      data_incep_f(d.data_incep_f),
      data_sf_f(d.data_sf_f),
      data_incep_bal(d.data_incep_bal),
      data_sf_bal(d.data_sf_bal) {}

bool PeriodRow::isEmpty() const {
    return !data_incep && !data_sf && !data_incep_f && !data_sf_f && !data_incep_bal && !data_sf_bal &&
           !moneda_raportare && !curs_raportare;
}

PeriodRow PeriodRow::completedBy(const PeriodRow& other) const {
    PeriodRow r = *this;
    if (!r.data_incep) r.data_incep = other.data_incep;
    if (!r.data_sf) r.data_sf = other.data_sf;
    if (!r.data_incep_f) r.data_incep_f = other.data_incep_f;
    if (!r.data_sf_f) r.data_sf_f = other.data_sf_f;
    if (!r.data_incep_bal) r.data_incep_bal = other.data_incep_bal;
    if (!r.data_sf_bal) r.data_sf_bal = other.data_sf_bal;
    if (!r.moneda_raportare) r.moneda_raportare = other.moneda_raportare;
    if (!r.curs_raportare) r.curs_raportare = other.curs_raportare;
    return r;
}

PeriodBusyError::PeriodBusyError() : kvo::db::DbError(text(), kLockNotAvailable) {}

QString PeriodBusyError::text() {
    return QStringLiteral("Alt operator scrie in acest moment perioada raportului. Incercati din nou.");
}

PeriodWaitCancelled::PeriodWaitCancelled() : kvo::db::DbError(text(), kQueryCanceled) {}

QString PeriodWaitCancelled::text() {
    return QStringLiteral("Operatia a fost anulata: perioada raportului nu a fost scrisa.");
}

// ---------------------------------------------------------------- the wait

PeriodGuard::WaitOutcome PeriodGuard::defaultWait(const std::function<bool()>& tryOnce, int waitMs) {
    if (tryOnce()) return WaitOutcome::Taken;
    if (waitMs > 0 && dialogWait() && onGuiThread()) return dialogWait()(tryOnce, waitMs);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (deadline.hasExpired()) return WaitOutcome::Expired;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(kPollMs, qMax<qint64>(1, deadline.remainingTime()))));
        if (tryOnce()) return WaitOutcome::Taken;
    }
}

void PeriodGuard::setDialogWait(Wait wait) { dialogWait() = std::move(wait); }

// Tries until `tryOnce` succeeds, waiting as the guard waits.
void PeriodGuard::waitFor(const std::function<bool()>& tryOnce) const {
    const WaitOutcome outcome = (wait_ ? wait_ : Wait(&PeriodGuard::defaultWait))(tryOnce, waitMs_);
    if (outcome == WaitOutcome::Expired) throw PeriodBusyError();
    if (outcome == WaitOutcome::Cancelled) throw PeriodWaitCancelled();
}

// ---------------------------------------------------------------- runs

PeriodRow PeriodGuard::withRun(const PeriodRow& row) const {
    PeriodRow r = row;
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) r = r.completedBy((*it)->row_);
    return r;
}

void PeriodGuard::readAlong(kvo::db::Connection& conn) const {
    for (PeriodRun* run : runs_) {
        for (kvo::db::Query* q : run->datasets_) {
            q->setConnection(&conn);
            q->close();
            q->open();
        }
    }
}

PeriodRun::PeriodRun(const PeriodGuard& guard) : guard_(guard) { guard_.runs_.push_back(this); }

PeriodRun::~PeriodRun() {
    auto& runs = guard_.runs_;
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
}

void PeriodRun::alsoWrite(const PeriodRow& row) { row_ = row.completedBy(row_); }

void PeriodRun::alsoRead(kvo::db::Query& dataset) {
    if (std::find(datasets_.begin(), datasets_.end(), &dataset) == datasets_.end()) datasets_.push_back(&dataset);
}

// ---------------------------------------------------------------- writers

void PeriodGuard::writeAndRead(kvo::db::Connection& conn, const PeriodRow& given,
                               const std::function<void()>& read) const {
    const PeriodRow row = withRun(given);
    for (PeriodRun* run : runs_) run->last_ = row.completedBy(run->last_);
    // Inside a caller's transaction the shared row is left alone: a write
    // there would hold it until that transaction ends.
    const bool share = !conn.inTransaction() && !row.isEmpty();
    kvo::db::Transaction tx(conn);
    setForTransaction(conn, row);
    if (read) read();
    readAlong(conn);
    tx.commit();
    // Then the shared row, for the suite's other readers: the period of the
    // last report read, written when no service print holds it, never
    // waited for.
    if (share) updateIfFree(conn, row);
}

void PeriodGuard::writeForService(kvo::db::Connection& conn, const PeriodRow& given,
                                  const std::function<void()>& call) const {
    if (conn.inTransaction())
        throw kvo::db::DbError(
            QStringLiteral("Perioada raportului nu poate fi trimisa serviciului de rapoarte in timpul unei "
                           "tranzactii deschise."));
    const PeriodRow row = withRun(given);
    waitFor([&conn] { return conn.scalar(QStringLiteral("select pg_try_advisory_lock(:k)"), lockKey()).toBool(); });
    const SessionLock lock(conn);  // held from here on, also when the write fails
    // Not written: the session that took the lock was lost on the way and
    // another operator holds the row now.
    if (!row.isEmpty() && !updateIfFree(conn, row)) throw PeriodBusyError();
    if (call) call();
}

void PeriodGuard::write(kvo::db::Connection& conn, const PeriodRow& given) const {
    if (conn.inTransaction()) {
        // the caller reads its views in this transaction
        kvo::db::Transaction tx(conn);
        setForTransaction(conn, withRun(given));
        tx.commit();
        return;
    }
    const PeriodRow row = withRun(given);
    if (row.isEmpty()) return;
    // each try writes the row when nobody holds it
    waitFor([&] { return updateIfFree(conn, row); });
}

}  // namespace kvo
