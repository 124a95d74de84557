#pragma once
// The report-period row data_list and its one guard.
//
// data_list is one row shared by every operator of the company database; the
// suite's other programs and the remote report service read it. The views
// and functions of our databases read the period through the one-row view
// data_list_curent instead, whose columns prefer the values set for the
// current transaction (set_config('kvo.<column>', value, true)). Every write
// of the period goes through the data module's guard (dmKvo->periodGuard()):
//
//   - A report read by this program (a builder, a grid, a page, an .xlsx
//     export): writeAndRead() sets the period for its own transaction, runs
//     the read in it and commits. Then it writes the shared row in one
//     short statement of its own, when no service print holds the row (a
//     try, never a wait; not inside a caller's transaction). No lock is held across the read, so two operators'
//     reports with different periods run side by side, each seeing its own
//     dates, currency and rate.
//   - A print through the report service: writeForService() takes the
//     PostgreSQL advisory lock on one fixed key for the session, writes and
//     commits the row (the service reads it through its own connection), runs
//     the service call and releases the lock when the call returns, on every
//     path. While another operator's service print holds the row, it waits up
//     to waitMs(): the wait shows a busy bar, the windows keep painting and
//     the operator may cancel it (PeriodWaitCancelled); past the bound
//     PeriodBusyError is raised and nothing is written.
//   - write(): the period without a read. Inside a transaction of the caller
//     it sets the period for that transaction (the caller reads its views
//     before committing); otherwise it writes and commits the shared row,
//     waiting for a service print as writeForService() does.
//
// PeriodRun ties more of a report run to these transactions: columns to
// write with every period of the run (a reporting currency chosen apart from
// the dates) and the datasets a page reads beside its report (the period
// row, the company row), which are read again in each report's transaction.
#include "platform/db/errors.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kvo::db {
class Connection;
class Query;
}  // namespace kvo::db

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

// The columns of data_list to write; a field left unset keeps its value (the
// shared row's). An invalid date is written as null.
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
    // This row with the fields it leaves unset taken from `other`.
    PeriodRow completedBy(const PeriodRow& other) const;
};

// The refusal when another operator's service print holds the period row
// past the wait.
class PeriodBusyError : public kvo::db::DbError {
public:
    PeriodBusyError();
    static QString text();
};

// The operator cancelled the wait for the period row (isCancelled()).
class PeriodWaitCancelled : public kvo::db::DbError {
public:
    PeriodWaitCancelled();
    static QString text();
};

class PeriodRun;

class PeriodGuard {
public:
    // The advisory-lock key of data_list, the same for every writer.
    static constexpr qint64 kLockKey = 0x4B564F444CLL;
    static constexpr int kDefaultWaitMs = 5000;

    // How long a writer of the shared row waits for another operator's
    // service print (0: one try).
    void setWaitMs(int ms) { waitMs_ = ms < 0 ? 0 : ms; }
    int waitMs() const { return waitMs_; }

    // The wait for the lock: `tryOnce` takes it (true) or finds it held;
    // the wait returns when it was taken, when `waitMs` ran out or when the
    // operator cancelled. The default shows a small modal dialog with a busy
    // bar and "Renunta" on the GUI thread, and polls elsewhere.
    enum class WaitOutcome { Taken, Expired, Cancelled };
    using Wait = std::function<WaitOutcome(const std::function<bool()>& tryOnce, int waitMs)>;
    void setWait(Wait wait) { wait_ = std::move(wait); }
    static WaitOutcome defaultWait(const std::function<bool()>& tryOnce, int waitMs);
    // The dialog of the default wait on the GUI thread. The guard knows no
    // window: the screens hand it their dialog (PeriodWaitDialog::wait) when
    // the services are first installed; without one the GUI thread polls too.
    static void setDialogWait(Wait wait);

    // Sets the period for `conn`'s transaction (see above) and runs `read`
    // in it; commits after the read. An exception (a database error, one
    // thrown by `read`) rolls the transaction back and reaches the caller.
    void writeAndRead(kvo::db::Connection& conn, const PeriodRow& row, const std::function<void()>& read) const;

    // Writes and commits `row`, then runs `call` while the lock is held for
    // the session; the lock is released when `call` returns or throws. An
    // error before the call leaves the row as it was. `conn` must not be
    // inside a transaction (the service would not see an uncommitted row).
    void writeForService(kvo::db::Connection& conn, const PeriodRow& row, const std::function<void()>& call) const;

    // The period without a read (see above).
    void write(kvo::db::Connection& conn, const PeriodRow& row) const;

private:
    friend class PeriodRun;
    PeriodRow withRun(const PeriodRow& row) const;
    void readAlong(kvo::db::Connection& conn) const;
    void waitFor(const std::function<bool()>& tryOnce) const;

    int waitMs_ = kDefaultWaitMs;
    Wait wait_;
    mutable std::vector<PeriodRun*> runs_;
};

// One report run (a screen's OK) while the object lives: every write of
// `guard` also writes the columns given to alsoWrite() that the write does
// not set itself, and every writeAndRead() reads the datasets given to
// alsoRead() again after its own read, in its transaction and on its
// connection (a dataset on another connection is moved there). Runs nest;
// the innermost wins on a column both set.
class PeriodRun {
public:
    explicit PeriodRun(const PeriodGuard& guard);
    ~PeriodRun();
    PeriodRun(const PeriodRun&) = delete;
    PeriodRun& operator=(const PeriodRun&) = delete;

    void alsoWrite(const PeriodRow& row);
    void alsoRead(kvo::db::Query& dataset);
    // The period of the last report read in the run (empty before one).
    const PeriodRow& lastPeriod() const { return last_; }

private:
    friend class PeriodGuard;
    const PeriodGuard& guard_;
    PeriodRow row_;
    PeriodRow last_;
    std::vector<kvo::db::Query*> datasets_;
};

}  // namespace kvo
