/*
 * Assembles the SQL for reports and for the tick lists that restrict them. The create statements
 * fill work tables whose da_nu_listare flag starts as false, and conditions later keep the rows
 * whose flag was set. Some restrictions read those tables, so they must still exist in the session
 * that runs the report; others paste in a value list passed by the caller. The report functions
 * normalise the view prefix, extend the WHERE, mostly through appendCondition, and normally let
 * commandText join the parts.
 */
#include "core/data/u_reportSql.h"

#include <QRegularExpression>

namespace kvo::reportsql {

namespace {

// Every partner create statement: this head, then its own condition and order.
const QString kPartnerCreateHead = QStringLiteral(
    "create temp table temp_partener_listare  as select partener.partener as partener , cast(false as  bool) as "
    "da_nu_listare, partener.gr_partener, partener.cod_cci, partener.localit from partener");

// partener_nou fills both the code and the caption column, so this table has the same three
// columns as the one built from gr_partener.
const QString kGroupFromConversion = QStringLiteral(
    "create temp table temp_grupe_partener_listare  as select distinct partener_nou as gr_partener, partener_nou as "
    "grupa_partener , cast(false as  bool) as da_nu_listare from Partener_conversie order by partener_nou ");
const QString kGroupFromGrPartener = QStringLiteral(
    "create temp table temp_grupe_partener_listare  as select gr_partener, gr_partener_den as grupa_partener , "
    "cast(false as  bool) as da_nu_listare from gr_partener order by gr_partener_den ");

const QString kLocCreate = QStringLiteral(
    "create temp table temp_loc_listare  as select loc.loc as loc , cast(false as  bool) as da_nu_listare from loc "
    " where not discontinued order by loc");

const QString kArticleList = QStringLiteral("select * from  temp_articol_listare");
// Articles without a group need their own test because a null never matches IN. The subquery
// requires temp_grupe_articol_listare to exist already.
const QString kArticleListByGroup = QStringLiteral(
    "select * from  temp_articol_listare where grupa_articol in (select grupa_articol from "
    "temp_grupe_articol_listare where da_nu_listare) or grupa_articol is null");

const QString kComisionarCreate = QStringLiteral(
    "create temp table temp_comisionar_listare  as select emitent.emitent as comisionar , cast(false as  bool) as "
    "da_nu_listare from emitent where este_comisionar order by emitent");
const QString kComisionarList = QStringLiteral("select * from  temp_comisionar_listare");

// --- restrictions
const QString kPartnerTicked = QStringLiteral("partener in (select partener from temp_partener_listare where da_nu_listare)");
const QString kGroupTicked = QStringLiteral(
    " partener in (select partener from partener where partener.gr_partener in (select gr_partener from "
    "temp_grupe_partener_listare where da_nu_listare)) ");
const QString kCostPlaceTicked = QStringLiteral(" loc in (select loc from  temp_loc_listare where da_nu_listare) ");
const QString kArticleTicked = QStringLiteral("articol in (select articol from temp_articol_listare where da_nu_listare)");

}  // namespace

// partenerfiltru must hold a condition: an empty one would leave "and ()", which is not valid SQL.
QString partnerCreateSql(const QString& partenerfiltru) {
    // The caller's condition is kept in parentheses so that an OR in it
    // cannot reach past "not discontinued".
    return kPartnerCreateHead + QStringLiteral(" where not discontinued and (") + partenerfiltru +
           QStringLiteral(") order by partener");
}

QString partnerAllCreateSql() { return kPartnerCreateHead + QStringLiteral(" order by partener"); }

QString partnerListSql() { return QStringLiteral("select * from  temp_partener_listare"); }

QString partnerListByGroupSql() {
    return QStringLiteral(
        "select * from  temp_partener_listare where gr_partener in (select gr_partener from "
        "temp_grupe_partener_listare where da_nu_listare) or gr_partener is null");
}

QString partnerGroupCreateSql(bool groupCode) { return groupCode ? kGroupFromConversion : kGroupFromGrPartener; }

// articolfiltru is the whole condition after WHERE, with no discontinued test or parentheses
// added, so it must not be empty.
QString articleCreateSql(const QString& articolfiltru) {
    return QStringLiteral(
               "create temp table temp_articol_listare  as select articol.articol as articol , cast(false as  bool) "
               "as da_nu_listare, articol.grupa_articol, articol.cod_art from articol where ") +
           articolfiltru + QStringLiteral(" order by articol");
}

QString articleListSql() { return kArticleList; }
QString articleListByGroupSql() { return kArticleListByGroup; }
QString costPlaceCreateSql() { return kLocCreate; }
QString commissionAgentCreateSql() { return kComisionarCreate; }
QString commissionAgentListSql() { return kComisionarList; }

// The comparison is exact and case-sensitive. The same answer has to reach partnerGroupCreateSql
// and createSqlText, since the conversion condition expects new partner codes in the group table.
bool isPartnerGroupCode(const QString& reportCode) {
    return reportCode == QLatin1String("CLFNeincGrup") || reportCode == QLatin1String("CLBalCContGrup") ||
           reportCode == QLatin1String("CLBalDContGrup") || reportCode == QLatin1String("CLBalDGrup");
}

// " v " becomes "v." and a blank name becomes an empty string, so the result can stand before a
// column name without a test for a view.
QString normaliseView(const QString& vview) {
    const QString v = vview.trimmed();
    return v.isEmpty() ? QString() : v + QLatin1Char('.');
}

QString appendCondition(const QString& vwhere, const QString& view, const QString& condition) {
    QString where = vwhere.trimmed();
    // WHERE counts as the keyword only before whitespace, "(" or the end, so "wherever" is not
    // cut. The dot also matches line breaks, which keeps a condition of several lines whole.
    static const QRegularExpression whereKeyword(QStringLiteral("^where(?:\\s+|(?=\\()|$)(.*)$"),
                                                 QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = whereKeyword.match(where);
    // With view "v." and condition "c=3", "where a=1 or b=2" becomes "where (a=1 or b=2) and
    // v.c=3". A bare "where" counts as empty and gives "where v.c=3".
    if (m.hasMatch()) {
        const QString rest = m.captured(1).trimmed();
        where = rest.isEmpty() ? QString() : QStringLiteral("where (") + rest + QLatin1Char(')');
    }
    if (where.isEmpty()) return QStringLiteral("where ") + view + condition;
    return where + QStringLiteral(" and ") + view + condition;
}

QString commandText(const QString& vsql, const QString& vwhere, const QString& vorder) {
    return vsql + QLatin1Char(' ') + vwhere + QLatin1Char(' ') + vorder;
}

// Blanks alone count as empty, since "in ()" is a syntax error while "in (null)" is never true.
// Other text is pasted unchanged, so its values must arrive already quoted.
QString inList(const QString& literalList) {
    return literalList.trimmed().isEmpty() ? QStringLiteral("null") : literalList;
}

QString partnerInListCondition(const QString& vPartener) {
    return QStringLiteral("partener in (select partener from partener where partener.partener in (") +
           inList(vPartener) + QStringLiteral(")) ");
}

// The view goes inside the CASE because it qualifies the column, not the expression. A null
// partener, or the list null, makes the test unknown, and ELSE turns that into false.
QString partnerCaseCondition(const QString& view, const QString& vPartener) {
    return QStringLiteral("case when ") + view + QStringLiteral("partener in (") + inList(vPartener) +
           QStringLiteral(") then true else false end ");
}

// Finds the old partners whose new partner is ticked. It relies on gr_partener in the group table
// holding partener_nou values, as kGroupFromConversion fills it.
QString groupConversionCondition() {
    return QStringLiteral(
        "partener in (select partener_vechi from partener_conversie where partener_conversie.partener_nou in "
        "(select gr_partener from temp_grupe_partener_listare where da_nu_listare)) ");
}

QString groupInListCondition(const QString& vGrPartener) {
    return QStringLiteral("partener in (select partener from partener where partener.gr_partener in (") +
           inList(vGrPartener) + QStringLiteral(")) ");
}

QString articleTickCondition() { return kArticleTicked + QLatin1Char(' '); }

QString articleGroupCondition() {
    return QStringLiteral(
        "articol in (select articol from articol where articol.grupa_articol in (select grupa_articol from "
        "temp_grupe_articol_listare where da_nu_listare)) ");
}

QString commissionAgentCondition() {
    return QStringLiteral("comisionar in (select comisionar from temp_comisionar_listare where da_nu_listare) ");
}

QString createSqlText(const ReportSqlInput& in, bool chp, bool chgrp, bool groupCode, const QString& vPartener,
                      const QString& vGrPartener) {
    const QString view = normaliseView(in.vview);
    QString where = in.vwhere.trimmed();
    // With both flags set the partner list alone decides. With partners only, appendCondition gets
    // an empty view because partnerCaseCondition has already placed it.
    if (chgrp && chp)
        where = appendCondition(where, view, partnerInListCondition(vPartener));
    else if (chgrp)
        where = appendCondition(where, view, groupCode ? groupConversionCondition() : groupInListCondition(vGrPartener));
    else if (chp)
        where = appendCondition(where, QString(), partnerCaseCondition(view, vPartener));
    return commandText(in.vsql, where, in.vorder);
}

QString createSql1Text(const ReportSqlInput& in, bool chp, bool chgrp, bool chloc, const QString& reportCode) {
    const QString view = normaliseView(in.vview);
    // Leaving early avoids a dangling "where ": past this point at least one condition is sure to
    // follow the opening words.
    if (!chp && !chgrp && !chloc) return in.vsql + QStringLiteral("  ") + in.vorder;
    QString where = reportCode == QLatin1String(kCodeAvExpNefacturate)
                        ? QStringLiteral(" where coalesce(tip_doc_factura,null) is null and ")
                        : QStringLiteral("where ");
    // Ticked partners take precedence, so with both flags set the group table is not read.
    if (chp)
        where += view + QLatin1Char(' ') + kPartnerTicked + (chgrp ? QStringLiteral(" ") : QString());
    else if (chgrp)
        where += view + kGroupTicked;
    // AND is needed only after a partner or group condition. With chloc alone and view "v." the
    // clause starts "where  v. loc in"; SQL accepts the blank after the dot.
    if (chloc) where += ((chp || chgrp) ? QStringLiteral(" and ") : QStringLiteral(" ")) + view + kCostPlaceTicked;
    return commandText(in.vsql, where, in.vorder);
}

QString createSqlArticolText(const ReportSqlInput& in, bool cha, bool chgra) {
    const QString view = normaliseView(in.vview);
    QString where = in.vwhere.trimmed();
    // Ticked articles take precedence over ticked groups. With neither flag the caller's clause is
    // only trimmed, not put in parentheses.
    if (cha)
        where = appendCondition(where, view, articleTickCondition());
    else if (chgra)
        where = appendCondition(where, view, articleGroupCondition());
    return commandText(in.vsql, where, in.vorder);
}

QString createSqlPartenerArticolText(const ReportSqlInput& in, bool cha, bool chp) {
    const QString view = normaliseView(in.vview);
    QString where = in.vwhere.trimmed();
    // Each branch leaves a non-empty WHERE, which the partner condition added afterwards depends
    // on. With partners alone, the lookup in table articol provides it, and it also drops rows
    // whose articol is null.
    if (cha && chp) {
        where = where.isEmpty() ? QStringLiteral("where ") + view + kArticleTicked
                                : appendCondition(where, view, articleTickCondition());
    } else if (cha) {
        where = appendCondition(where, view, articleTickCondition());
    } else if (chp) {
        where = appendCondition(where, view, QStringLiteral("articol in (select articol from articol) "));
    }
    // Can be appended directly, because the step above has already put the caller's WHERE
    // condition in parentheses.
    if (chp) where += QStringLiteral(" and ") + view + kPartnerTicked + QLatin1Char(' ');
    return commandText(in.vsql, where, in.vorder);
}

QString createSqlComisionarText(const ReportSqlInput& in, bool chc) {
    const QString view = normaliseView(in.vview);
    QString where = in.vwhere.trimmed();
    // Without chc the text does not mention temp_comisionar_listare, so that table need not exist.
    if (chc) where = appendCondition(where, view, commissionAgentCondition());
    return commandText(in.vsql, where, in.vorder);
}

}  // namespace kvo::reportsql
