/*
 * Writes the report period and opens an article report narrowed by what the operator ticks.
 * CreateSqlArticolPg closes the dataset, asks for groups and then articles as the flags demand,
 * and finally lets the session write the dates and open the assembled SQL. A cancelled dialog
 * returns false, with the dataset closed and the filter marker empty.
 */
#include "core/u_filter_procedures.h"

#include "core/u_builderSession.h"
#include "core/u_dmKvo.h"
#include "core/u_globals.h"
#include "core/u_reportSql.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

using namespace kvo::reportsql;

void scrie_data_listPg(kvo::db::Connection& conn, const QDate& vdata_incep, const QDate& vdata_sf,
                       const QDate& vdata_incep_f, const QDate& vdata_sf_f, const QDate& vdata_incep_bal,
                       const QDate& vdata_sf_bal) {
    // The dates are passed by position, so their order here must stay that of the period's fields.
    conn.exec(dataListUpdateSql({vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal}));
}

void scrie_data_listPg(const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                       const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    scrie_data_listPg(dmKvo->pgConn, vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal);
}

bool CreateSqlArticolPg(const QString& articolfiltru, bool cha, bool chgra, const QString& vview,
                        const QString& vsql, const QString& vwhere, const QString& vorder, kvo::db::Query& vds,
                        const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                        const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    vds.close();
    kvo::filterMarker.clear();
    const PeriodDates dates{vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal};
    const ReportSqlInput in{vview, vsql, vwhere, vorder};
    // Declared before the dialogs so that its destructor ends the run on each return below, cancel
    // included.
    kvo::BuilderSession run(vds, dmKvo ? &dmKvo->pgConn : nullptr);

    if (chgra && !run.ask(TickDialog::GrupeArticolPg, {}, {})) return false;
    // With both flags set, the article dialog takes its list from the by-group statement, which is
    // why groups are asked first.
    if (cha && !run.ask(TickDialog::ArticolSelect, articleCreateSql(articolfiltru),
                        chgra ? articleListByGroupSql() : articleListSql()))
        return false;

    run.openReport(createSqlArticolText(in, cha, chgra), dates);
    // Set after the report has opened, so a failed open leaves the marker empty.
    if (cha || chgra) kvo::filterMarker = QStringLiteral("(F)");
    return true;
}
