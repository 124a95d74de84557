#pragma once
// One run of a report builder: the report's session, the tick-list dialogs
// shown in this run and the work tables to drop when the run ends (on every
// way out: success, cancel, error).
#include "core/u_reportSql.h"
#include "core/u_selectionDialogs.h"

#include <QString>
#include <vector>

namespace kvo::db {
class Connection;
class Query;
}  // namespace kvo::db

namespace kvo {

class BuilderSession {
public:
    // The session of `report` (given `fallback` when the dataset has none yet).
    BuilderSession(kvo::db::Query& report, kvo::db::Connection* fallback);
    ~BuilderSession();  // drops the work tables of this run, newest first
    BuilderSession(const BuilderSession&) = delete;
    BuilderSession& operator=(const BuilderSession&) = delete;

    kvo::db::Connection& connection() { return *conn_; }

    // Shows a dialog with the given statements on the report's session.
    // Returns false when the operator cancelled it. `literalList` receives
    // vPartener / vGrPartener.
    bool ask(TickDialog dialog, const QString& createSql, const QString& listSql, QString* literalList = nullptr);

    // Writes the period and opens the report with `sql`, both in one
    // transaction of the report's session.
    void openReport(const QString& sql, const reportsql::PeriodDates& dates);

private:
    kvo::db::Query& report_;
    kvo::db::Connection* conn_ = nullptr;
    std::vector<TickDialog> shown_;
};

}  // namespace kvo
