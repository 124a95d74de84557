#pragma once
// One run of a report builder: the report's session, the tick-list dialogs
// shown in this run and the work tables to drop when the run ends (on every
// way out: success, cancel, error).
#include "core/data/u_periodGuard.h"
#include "core/data/u_reportSql.h"
#include "core/screens/u_selectionDialogs.h"

#include <QString>
#include <vector>

namespace kvo::db {
class Connection;
class Query;
}  // namespace kvo::db

namespace kvo {

class BuilderSession {
public:
    // Starts a run: closes `report` and empties filterMarker. The run works
    // in the session of `report` (given `fallback` when the dataset has none
    // yet); `dates` is the period written through `guard` when the report is
    // opened.
    BuilderSession(kvo::db::Query& report, kvo::db::Connection* fallback, const PeriodGuard& guard,
                   const PeriodDates& dates);
    ~BuilderSession();  // drops the work tables of this run, newest first
    BuilderSession(const BuilderSession&) = delete;
    BuilderSession& operator=(const BuilderSession&) = delete;

    kvo::db::Connection& connection() { return *conn_; }

    // Shows a dialog (by its descriptor name) with the given statements on
    // the report's session. Returns false when the operator cancelled it.
    // `literalList` receives vPartener / vGrPartener.
    bool ask(const QString& dialog, const QString& createSql, const QString& listSql, QString* literalList = nullptr);

    // Writes the period and opens the report with `sql`, both in one
    // transaction of the report's session under the period guard; then
    // filterMarker becomes "(F)" when a selection restricted the report.
    // Returns true (the builders' result for an opened report).
    bool openReport(const QString& sql, bool restricted);

    // The whole article builder (CreateSqlArticol and its native twin):
    // article groups (chgra) through `groupDialog`, then articles (cha)
    // through `articleDialog`, which offers only the articles of the ticked
    // groups (and those without one); then the report is opened.
    bool articleReport(const QString& groupDialog, const QString& articleDialog, const QString& articolfiltru,
                       bool cha, bool chgra, const reportsql::ReportSqlInput& in);

private:
    kvo::db::Query& report_;
    kvo::db::Connection* conn_ = nullptr;
    const PeriodGuard& guard_;
    PeriodDates dates_;
    std::vector<const TickListDescriptor*> shown_;
};

}  // namespace kvo
