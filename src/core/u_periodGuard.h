#pragma once
// The report-period row data_list and its one guard.
//
// data_list is one row shared by every operator of the company database: the
// report views and the remote report service read it. Every write of it goes
// through the data module's guard (dmKvo->periodGuard()), which serialises
// the writers with a PostgreSQL advisory lock on one fixed key:
//
//   - A report read by this program (a builder, a grid, an .xlsx export):
//     writeAndRead() takes the lock for the transaction, writes the row, runs
//     the read on the same connection and commits after it. Another operator
//     writing meanwhile waits; the report sees its own period.
//   - A print through the report service: writeForService() takes the lock
//     for the session, writes and commits the row (the service reads it
//     through its own connection), runs the service call and releases the
//     lock when the call returns, on every path.
//   - write(): the write alone. Inside a transaction of the caller it joins
//     it (the lock stays until that transaction ends, so the caller reads its
//     view before committing); otherwise it commits at once.
//
// A writer waits at most waitMs() for the lock; then PeriodBusyError is
// raised and nothing is written. Readers that do not write are never
// blocked (the row is read without locks). The lock lives in the server
// session of the connection used, so two connections are two operators.
#include "platform/db/errors.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace kvo::db {
class Connection;
}

namespace kvo {

// The six period dates of a report, named as the columns of data_list.
struct PeriodDates {
    QDate data_incep;
    QDate data_sf;
    QDate data_incep_f;
    QDate data_sf_f;
    QDate data_incep_bal;
    QDate data_sf_bal;

    bool operator==(const PeriodDates&) const = default;
};

// The columns of data_list to write; a field left unset keeps its value in
// the row. An invalid date is written as null.
struct PeriodRow {
    std::optional<QDate> data_incep;
    std::optional<QDate> data_sf;
    std::optional<QDate> data_incep_f;
    std::optional<QDate> data_sf_f;
    std::optional<QDate> data_incep_bal;
    std::optional<QDate> data_sf_bal;
    std::optional<QString> moneda_raportare;
    std::optional<double> curs_raportare;

    PeriodRow() = default;
    // The six dates; the currency and the rate keep their values.
    PeriodRow(const PeriodDates& dates);  // NOLINT(google-explicit-constructor): a period is a row to write

    bool isEmpty() const;
};

// The refusal when another operator holds the period row past the wait.
class PeriodBusyError : public kvo::db::DbError {
public:
    PeriodBusyError();
    static QString text();
};

class PeriodGuard {
public:
    // The advisory-lock key of data_list, the same for every writer.
    static constexpr qint64 kLockKey = 0x4B564F444CLL;
    static constexpr int kDefaultWaitMs = 5000;

    // How long a writer waits for another operator's write (0: one try).
    void setWaitMs(int ms) { waitMs_ = ms < 0 ? 0 : ms; }
    int waitMs() const { return waitMs_; }

    // Writes `row` under the lock (see above).
    void write(kvo::db::Connection& conn, const PeriodRow& row) const;

    // Writes `row` and runs `read` in one transaction of `conn`; commits
    // after the read. An exception (refusal, database error, one thrown by
    // `read`) rolls the write back and reaches the caller.
    void writeAndRead(kvo::db::Connection& conn, const PeriodRow& row, const std::function<void()>& read) const;

    // Writes and commits `row`, then runs `call` while the lock is held for
    // the session; the lock is released when `call` returns or throws. An
    // error before the call leaves the row as it was. `conn` must not be
    // inside a transaction (the service would not see an uncommitted row).
    void writeForService(kvo::db::Connection& conn, const PeriodRow& row, const std::function<void()>& call) const;

private:
    int waitMs_ = kDefaultWaitMs;
};

}  // namespace kvo
