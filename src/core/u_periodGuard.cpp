#include "core/u_periodGuard.h"

#include "platform/db/connection.h"
#include "platform/db/params.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

namespace kvo {

namespace {

// SQLSTATE lock_not_available: what the server itself reports for a lock
// that could not be had in time.
const QString kLockNotAvailable = QStringLiteral("55P03");
constexpr int kPollMs = 20;

enum class LockScope { Transaction, Session };

// Takes the lock, trying again until the wait is over. Runs inside the
// caller's transaction, so the lock and the write that follows belong to
// one server session even when the connection was lost before.
void acquire(kvo::db::Connection& conn, LockScope scope, int waitMs) {
    const QString sql = scope == LockScope::Transaction ? QStringLiteral("select pg_try_advisory_xact_lock(:k)")
                                                        : QStringLiteral("select pg_try_advisory_lock(:k)");
    const kvo::db::Params key{{QStringLiteral("k"), PeriodGuard::kLockKey}};
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (conn.scalar(sql, key).toBool()) return;
        if (deadline.hasExpired()) throw PeriodBusyError();
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(kPollMs, qMax<qint64>(1, deadline.remainingTime()))));
    }
}

void update(kvo::db::Connection& conn, const PeriodRow& row) {
    if (row.isEmpty()) return;
    QStringList sets;
    kvo::db::Params params;
    auto date = [&](const char* column, const std::optional<QDate>& value) {
        if (!value) return;
        const QString name = QString::fromLatin1(column);
        sets << name + QStringLiteral(" = :") + name;
        params.set(name, value->isValid() ? kvo::db::Value(*value) : kvo::db::Value::null());
    };
    date("data_incep", row.data_incep);
    date("data_sf", row.data_sf);
    date("data_incep_f", row.data_incep_f);
    date("data_sf_f", row.data_sf_f);
    date("data_incep_bal", row.data_incep_bal);
    date("data_sf_bal", row.data_sf_bal);
    if (row.moneda_raportare) {
        sets << QStringLiteral("moneda_raportare = :moneda_raportare");
        params.set(QStringLiteral("moneda_raportare"), *row.moneda_raportare);
    }
    if (row.curs_raportare) {
        sets << QStringLiteral("curs_raportare = :curs_raportare");
        params.set(QStringLiteral("curs_raportare"), *row.curs_raportare);
    }
    // No WHERE: the table holds exactly one row.
    conn.exec(QStringLiteral("update data_list set ") + sets.join(QStringLiteral(", ")), params);
}

// The session lock, released when it goes out of scope. A connection lost
// meanwhile has lost the lock with its session already.
class SessionLock {
public:
    explicit SessionLock(kvo::db::Connection& conn) : conn_(conn) {}
    ~SessionLock() {
        try {
            conn_.scalar(QStringLiteral("select pg_advisory_unlock(:k)"),
                         kvo::db::Params{{QStringLiteral("k"), PeriodGuard::kLockKey}});
        } catch (...) {
        }
    }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

private:
    kvo::db::Connection& conn_;
};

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

PeriodBusyError::PeriodBusyError() : kvo::db::DbError(text(), kLockNotAvailable) {}

QString PeriodBusyError::text() {
    return QStringLiteral("Alt operator scrie in acest moment perioada raportului. Incercati din nou.");
}

void PeriodGuard::write(kvo::db::Connection& conn, const PeriodRow& row) const {
    writeAndRead(conn, row, {});
}

void PeriodGuard::writeAndRead(kvo::db::Connection& conn, const PeriodRow& row,
                               const std::function<void()>& read) const {
    kvo::db::Transaction tx(conn);
    acquire(conn, LockScope::Transaction, waitMs_);
    update(conn, row);
    if (read) read();
    tx.commit();
}

void PeriodGuard::writeForService(kvo::db::Connection& conn, const PeriodRow& row,
                                  const std::function<void()>& call) const {
    if (conn.inTransaction())
        throw kvo::db::DbError(
            QStringLiteral("Perioada raportului nu poate fi trimisa serviciului de rapoarte in timpul unei "
                           "tranzactii deschise."));
    std::optional<SessionLock> lock;
    {
        kvo::db::Transaction tx(conn);
        acquire(conn, LockScope::Session, waitMs_);
        lock.emplace(conn);  // held from here on, also when the write fails
        update(conn, row);
        tx.commit();
    }
    if (call) call();
}

}  // namespace kvo
