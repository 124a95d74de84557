/*
 * Takes one report from the operator's selections to an opened dataset, all on one connection
 * fixed by the constructor. articleReport asks for the selections through ask, then hands the SQL
 * to openReport, which opens the dataset under the period guard. ask records each dialog in
 * shown_, and the destructor drops the work tables of those recorded.
 */
#include "core/screens/u_builderSession.h"

#include "core/data/u_globals.h"
#include "core/screens/u_waitCursor.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

#include <algorithm>

namespace kvo {

BuilderSession::BuilderSession(kvo::db::Query& report, kvo::db::Connection* fallback, const PeriodGuard& guard,
                               const PeriodDates& dates)
    : report_(report), guard_(guard), dates_(dates) {
    report_.close();
    kvo::filterMarker.clear();
    if (!report_.connection()) report_.setConnection(fallback);
    conn_ = report_.connection();
    // Thrown when both the dataset's own connection and the fallback are null; later methods use
    // conn_ without testing it.
    if (!conn_) throw kvo::db::DbError(QStringLiteral("Setul de date al raportului nu are conexiune."));
}

BuilderSession::~BuilderSession() {
    // No exception may leave this loop: destructors are noexcept by default, so one would end the
    // program.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) ticklist::dropWorkTable(*conn_, **it);
}

bool BuilderSession::ask(const QString& dialog, const QString& createSql, const QString& listSql,
                         QString* literalList) {
    ISelectionDialogs* dialogs = selectionDialogs();
    if (!dialogs) throw kvo::db::DbError(QStringLiteral("Dialogurile de selectie nu sunt disponibile."));
    // The address is kept in shown_ until the destructor runs, so the descriptor must outlive the
    // session. Comparing addresses keeps a dialog shown twice from being registered twice.
    const TickListDescriptor& descriptor = ticklist::descriptor(dialog);
    // Registered before showing: a create that fails half-way is cleaned up too.
    if (std::find(shown_.begin(), shown_.end(), &descriptor) == shown_.end()) shown_.push_back(&descriptor);
    TickListRequest request;
    request.dialog = dialog;
    request.connection = conn_;
    request.createSql = createSql;
    request.listSql = listSql;
    TickListOutcome outcome;
    {
        kvo::screens::CursorPause pause;  // the operator ticks: no hourglass of the report
        outcome = dialogs->showTickList(request);
    }
    // On cancel the caller's string is emptied, so no earlier list survives.
    if (literalList) *literalList = outcome.accepted ? outcome.literalList : QString();
    return outcome.accepted;
}

bool BuilderSession::openReport(const QString& sql, bool restricted) {
    report_.close();
    report_.setSql(sql);
    guard_.writeAndRead(*conn_, dates_, [this] { report_.open(); });
    // Skipped when writeAndRead throws, so a failed opening does not set the marker.
    if (restricted) kvo::filterMarker = QStringLiteral("(F)");
    return true;
}

bool BuilderSession::articleReport(const QString& groupDialog, const QString& articleDialog,
                                   const QString& articolfiltru, bool cha, bool chgra,
                                   const reportsql::ReportSqlInput& in) {
    // Groups come first because the article list may depend on them. A cancel returns before the
    // report is opened. With cha alone, only the article dialog appears, with the unfiltered list
    // statement; with neither flag, no dialog appears and the report opens unrestricted.
    if (chgra && !ask(groupDialog, {}, {})) return false;
    if (cha && !ask(articleDialog, reportsql::articleCreateSql(articolfiltru),
                    chgra ? reportsql::articleListByGroupSql() : reportsql::articleListSql()))
        return false;
    return openReport(reportsql::createSqlArticolText(in, cha, chgra), cha || chgra);
}

}  // namespace kvo
