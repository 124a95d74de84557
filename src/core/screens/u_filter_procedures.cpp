/*
 * Writes report periods and builds the article report on the data module's native connection. Each
 * entry point fetches the module through requireDm(), so dmKvo has to exist first; otherwise the
 * call ends in a DbError.
 */
#include "core/screens/u_filter_procedures.h"

#include "core/screens/u_builderSession.h"
#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/data/u_reportSql.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

using namespace kvo::reportsql;

namespace {

TdmKvo& requireDm() {
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Modulul de date nu este creat."));
    return *dmKvo;
}

}  // namespace

// Only the connection is the caller's choice: the guard is the data module's own, so the module is
// needed even for a foreign connection.
void scrie_data_listPg(kvo::db::Connection& conn, const QDate& vdata_incep, const QDate& vdata_sf,
                       const QDate& vdata_incep_f, const QDate& vdata_sf_f, const QDate& vdata_incep_bal,
                       const QDate& vdata_sf_bal) {
    requireDm().periodGuard().write(
        conn, kvo::PeriodDates{vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal});
}

void scrie_data_listPg(const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                       const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    scrie_data_listPg(requireDm().pgConn, vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal,
                      vdata_sf_bal);
}

bool CreateSqlArticolPg(const QString& articolfiltru, bool cha, bool chgra, const QString& vview,
                        const QString& vsql, const QString& vwhere, const QString& vorder, kvo::db::Query& vds,
                        const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                        const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    const ReportSqlInput in{vview, vsql, vwhere, vorder};
    TdmKvo& dm = requireDm();
    // The session gets the native connection and the guard from the same module object.
    kvo::BuilderSession run(vds, &dm.pgConn, dm.periodGuard(),
                            kvo::PeriodDates{vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal,
                                             vdata_sf_bal});
    // These dialog names lack the underscore before "select" that the names in CreateSqlArticol
    // have, so they are different keys. The group dialog is passed first, then the article dialog.
    return run.articleReport(QStringLiteral("TfrmGrupe_articolselect"), QStringLiteral("TfrmArticolSelect"),
                             articolfiltru, cha, chgra, in);
}
