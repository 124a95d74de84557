#pragma once
// SQL texts of the report builders and of the tick-list selection dialogs.
//
// Everything here is pure text assembly: no database, no dialogs. The
// builders (u_reportBuilders.h) run the dialogs, then ask these functions
// for the report's command text. The dialogs' own statements are in their
// descriptor rows (u_selectionDialogs.h).
//
// Work tables are session temporary tables created in the session of the
// dataset that will read them; each is dropped with "drop table if exists"
// before it is created and on every way out of a builder.
#include <QDate>
#include <QString>
#include <array>

namespace kvo::reportsql {

// --- statements the builders give the dialogs
// Active partners restricted by the caller's condition on table partener.
QString partnerCreateSql(const QString& partenerfiltru);
// Every partner (the partner list of CreateSqlPartenerArticol).
QString partnerAllCreateSql();
QString partnerListSql();         // "select * from  temp_partener_listare"
QString partnerListByGroupSql();  // only partners of the ticked groups, and those without one
// Partner groups: from partener_conversie for the group report codes, else from gr_partener.
QString partnerGroupCreateSql(bool groupCode);
QString articleCreateSql(const QString& articolfiltru);
QString articleListSql();
QString articleListByGroupSql();
QString costPlaceCreateSql();
QString commissionAgentCreateSql();
QString commissionAgentListSql();

// The four report codes whose partner groups are the new partners of the
// partner-conversion table.
bool isPartnerGroupCode(const QString& reportCode);
// The report code whose CreateSql1 restriction starts with the invoice test.
inline constexpr const char* kCodeAvExpNefacturate = "CLAvExpNefacturate";

// --- pieces
// vview trimmed, with "." appended when not empty.
QString normaliseView(const QString& vview);
// Adds a condition to a WHERE clause: "where <view><condition>" when the
// clause is empty, else the caller's condition in parentheses (so a
// top-level OR in it stays inside) followed by " and <view><condition>".
QString appendCondition(const QString& vwhere, const QString& view, const QString& condition);
// vsql + " " + vwhere + " " + vorder
QString commandText(const QString& vsql, const QString& vwhere, const QString& vorder);
// A quoted comma list to paste after "in (": "null" when the list is empty,
// so that an accepted dialog with nothing ticked selects nothing.
QString inList(const QString& literalList);

// --- conditions
QString partnerInListCondition(const QString& vPartener);
QString partnerCaseCondition(const QString& view, const QString& vPartener);
QString groupConversionCondition();
QString groupInListCondition(const QString& vGrPartener);
QString articleTickCondition();
QString articleGroupCondition();
QString commissionAgentCondition();

// --- report texts, given what the operator accepted
struct ReportSqlInput {
    QString vview;   // as the caller passed it
    QString vsql;    // SELECT up to its WHERE
    QString vwhere;  // "where ..." or empty
    QString vorder;  // ORDER BY, GROUP BY ...
};

// CreateSql with the lists the partner dialogs handed back.
QString createSqlText(const ReportSqlInput& in, bool chp, bool chgrp, bool groupCode,
                      const QString& vPartener, const QString& vGrPartener);
// CreateSql1 (the caller's WHERE plays no part).
QString createSql1Text(const ReportSqlInput& in, bool chp, bool chgrp, bool chloc, const QString& reportCode);
// CreateSqlArticol and its native-connection twin CreateSqlArticolPg.
QString createSqlArticolText(const ReportSqlInput& in, bool cha, bool chgra);
QString createSqlPartenerArticolText(const ReportSqlInput& in, bool cha, bool chp);
QString createSqlComisionarText(const ReportSqlInput& in, bool chc);

}  // namespace kvo::reportsql
