// The report-SQL builders of the data module (see u_reportBuilders.h); the
// SQL texts come from u_reportSql.
#include "core/screens/u_builderSession.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/data/u_reportBuilders.h"
#include "core/screens/u_reportContext.h"
#include "core/data/u_reportSql.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

using namespace kvo::reportsql;
using kvo::BuilderSession;

namespace {

// The tick-list dialogs the builders show (descriptor names).
const QString kPartenerSelect = QStringLiteral("TfrmPartener_select");
const QString kGrupePartenerSelect = QStringLiteral("TfrmGrupe_partener_select");
const QString kLocSelect = QStringLiteral("TfrmLoc_select");
// The dialog names are handed to the session exactly as spelled here, and the spelling is not
// uniform: this one and TfrmComisionar_Select end in "_Select", the others in "_select".
const QString kArticolSelect = QStringLiteral("TfrmArticol_Select");
const QString kGrupeArticolSelect = QStringLiteral("TfrmGrupe_articol_select");
const QString kComisionarSelect = QStringLiteral("TfrmComisionar_Select");

// Turns the pointer into a reference, so a missing connection surfaces as a DbError with a
// readable message and not as a null dereference. Only scrie_data_list goes through it; the
// builders hand conKvo_ to their session as a pointer.
kvo::db::Connection& requireConnection(kvo::db::Connection* conn) {
    if (!conn) throw kvo::db::DbError(QStringLiteral("Conexiunea la baza de date nu este configurata."));
    return *conn;
}

// The same check for the period guard. The builders call it while they assemble the session's
// constructor arguments, so a missing guard throws before a dialog is asked for or a report
// opened.
kvo::PeriodGuard& requireGuard(kvo::PeriodGuard* guard) {
    if (!guard) throw kvo::db::DbError(QStringLiteral("Perioada raportului nu are cum fi scrisa: lipseste modulul de date."));
    return *guard;
}

// The dates are matched to PeriodDates purely by position: the plain pair, the _f pair, then the
// _bal pair, start before end in each. All six are QDate, so a swapped argument would still
// compile.
kvo::PeriodDates sixDates(const QDate& d1, const QDate& d2, const QDate& d3, const QDate& d4, const QDate& d5,
                          const QDate& d6) {
    return {d1, d2, d3, d4, d5, d6};
}

}  // namespace

// Writes the period straight through the guard, without a session: no dialog is asked for and no
// report is opened.
void ReportSqlBuilders::scrie_data_list(const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                                        const QDate& vdata_sf_f, const QDate& vdata_incep_bal,
                                        const QDate& vdata_sf_bal) {
    requireGuard(guard_).write(requireConnection(conKvo_),
                               sixDates(vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal));
}

// Asks for groups, then for partners, each only when its flag is set, and then opens the report on
// vds. The two lists are collected in local strings and become part of the report text through
// createSqlText. A false from either question ends the builder with false before openReport is
// reached.
bool ReportSqlBuilders::CreateSql(const QString& partenerfiltru, bool chp, bool chgrp, const QString& vview,
                                  const QString& vsql, const QString& vwhere, const QString& vorder,
                                  kvo::db::Query& vds, const QDate& vdata_incep, const QDate& vdata_sf,
                                  const QDate& vdata_incep_f, const QDate& vdata_sf_f, const QDate& vdata_incep_bal,
                                  const QDate& vdata_sf_bal) {
    // The four texts are also matched by position (view, select, where, order); every builder here
    // fills the structure in this same order.
    const ReportSqlInput in{vview, vsql, vwhere, vorder};
    // One session serves the whole call: it gets the dates first, carries the questions and
    // finally opens the report, so it has to be created before the first ask and stay alive until
    // the return.
    BuilderSession run(vds, conKvo_, requireGuard(guard_),
                       sixDates(vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal));

    // Depends on the global current report code, so the caller has to set that before calling. The
    // flag is computed once because it steers both the list offered in the group dialog and the
    // final text, and the two must agree.
    const bool groupCode = isPartnerGroupCode(kvo::currentReportCode());
    QString vGrPartener, vPartener;
    // The && skips the dialog when chgrp is false; vGrPartener then stays empty, and createSqlText
    // learns from the flag that no groups were asked for.
    if (chgrp && !run.ask(kGrupePartenerSelect, partnerGroupCreateSql(groupCode), {}, &vGrPartener))
        return false;
    // When groups were asked for just above, the partner dialog is given partnerListByGroupSql()
    // in place of partnerListSql(); partenerfiltru goes into the preparing statement in both
    // cases.
    if (chp && !run.ask(kPartenerSelect, partnerCreateSql(partenerfiltru),
                        chgrp ? partnerListByGroupSql() : partnerListSql(), &vPartener))
        return false;

    // The second argument tells the session whether at least one question was asked: chp false
    // with chgrp true gives true, while both false gives false and the report opens with no dialog
    // shown.
    return run.openReport(createSqlText(in, chp, chgrp, groupCode, vPartener, vGrPartener), chp || chgrp);
}

// Works like CreateSql with a third question for places, but takes no lists back: the ask calls
// get no output string, and createSql1Text receives only the flags and the report code.
bool ReportSqlBuilders::CreateSql1(const QString& partenerfiltru, bool chp, bool chgrp, bool chloc,
                                   const QString& vview, const QString& vsql, const QString& vwhere,
                                   const QString& vorder, kvo::db::Query& vds, const QDate& vdata_incep,
                                   const QDate& vdata_sf, const QDate& vdata_incep_f, const QDate& vdata_sf_f,
                                   const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    const ReportSqlInput in{vview, vsql, vwhere, vorder};
    BuilderSession run(vds, conKvo_, requireGuard(guard_),
                       sixDates(vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal));

    // The groups are read by the report itself (a subquery on the work
    // table), so they come from gr_partener like the partners' own groups.
    if (chgrp && !run.ask(kGrupePartenerSelect, partnerGroupCreateSql(false), {}))
        return false;
    // Follows the group question and makes the same choice between the two partner lists as
    // CreateSql.
    if (chp && !run.ask(kPartenerSelect, partnerCreateSql(partenerfiltru),
                        chgrp ? partnerListByGroupSql() : partnerListSql()))
        return false;
    // The last question; a false here still abandons the report, even though the earlier dialogs
    // were accepted.
    if (chloc && !run.ask(kLocSelect, costPlaceCreateSql(), {}))
        return false;

    // The report code is passed whole here, where CreateSql reduces it to a yes or no. One set
    // flag out of the three is enough to make the last argument true.
    return run.openReport(createSql1Text(in, chp, chgrp, chloc, kvo::currentReportCode()), chp || chgrp || chloc);
}

// Leaves both the questions and the opening to the session's articleReport, which
// CreateSqlArticolPg shares with other dialog names. Mind the argument order: the group dialog
// comes before the article dialog, but the article flag cha comes before the group flag chgra.
bool ReportSqlBuilders::CreateSqlArticol(const QString& articolfiltru, bool cha, bool chgra, const QString& vview,
                                         const QString& vsql, const QString& vwhere, const QString& vorder,
                                         kvo::db::Query& vds, const QDate& vdata_incep, const QDate& vdata_sf,
                                         const QDate& vdata_incep_f, const QDate& vdata_sf_f,
                                         const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    const ReportSqlInput in{vview, vsql, vwhere, vorder};
    BuilderSession run(vds, conKvo_, requireGuard(guard_),
                       sixDates(vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal));
    return run.articleReport(kGrupeArticolSelect, kArticolSelect, articolfiltru, cha, chgra, in);
}

// Asks for partners first and articles second, with no group step for either. The flags run the
// other way, cha before chp, both in the parameters and in createSqlPartenerArticolText; as both
// are bool, an exchange would compile unnoticed.
bool ReportSqlBuilders::CreateSqlPartenerArticol(const QString& articolfiltru, bool cha, bool chp,
                                                 const QString& vview, const QString& vsql, const QString& vwhere,
                                                 const QString& vorder, kvo::db::Query& vds,
                                                 const QDate& vdata_incep, const QDate& vdata_sf,
                                                 const QDate& vdata_incep_f, const QDate& vdata_sf_f,
                                                 const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    const ReportSqlInput in{vview, vsql, vwhere, vorder};
    BuilderSession run(vds, conKvo_, requireGuard(guard_),
                       sixDates(vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal));

    // The partner list is prepared before it is shown: every partner, in
    // the report's session.
    if (chp && !run.ask(kPartenerSelect, partnerAllCreateSql(), partnerListSql())) return false;
    // articolfiltru narrows only this list; the partner question above takes no filter.
    if (cha && !run.ask(kArticolSelect, articleCreateSql(articolfiltru), articleListSql())) return false;

    return run.openReport(createSqlPartenerArticolText(in, cha, chp), cha || chp);
}

// Has a single optional question. With chc false the report opens directly and openReport gets
// false; with chc true a false from the dialog returns before the report text is built.
bool ReportSqlBuilders::CreateSqlComisionar(const QString& comisionarfiltru, bool chc, const QString& vview,
                                            const QString& vsql, const QString& vwhere, const QString& vorder,
                                            kvo::db::Query& vds, const QDate& vdata_incep, const QDate& vdata_sf,
                                            const QDate& vdata_incep_f, const QDate& vdata_sf_f,
                                            const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    Q_UNUSED(comisionarfiltru);
    const ReportSqlInput in{vview, vsql, vwhere, vorder};
    BuilderSession run(vds, conKvo_, requireGuard(guard_),
                       sixDates(vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal));

    if (chc && !run.ask(kComisionarSelect, commissionAgentCreateSql(), commissionAgentListSql())) return false;

    return run.openReport(createSqlComisionarText(in, chc), chc);
}
