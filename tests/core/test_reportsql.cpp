// Texts of the report builders: each flag combination, the view qualifier,
// the caller's WHERE, the group codes and the invoice-test code.
#include "core/data/u_reportSql.h"

#include <gtest/gtest.h>

#include <ostream>

// googletest finds this overload by argument-dependent lookup, which needs it in QString's own
// namespace, here the global one. It makes a failed EXPECT_EQ show both SQL texts as quoted
// strings, so differing blanks at the ends can be seen.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kvo::reportsql;

namespace {

const QString kSql = QStringLiteral("select * from view_doc_poz_cl");
const QString kOrder = QStringLiteral("order by partener");

// One row of a table: the parts of the input that vary, the builder to call and the exact text it
// must give. The select and the order by come from kSql and kOrder, so a row needs only the view
// and the where.
struct Case {
    const char* name;
    QString vview;
    QString vwhere;
    std::function<QString(const ReportSqlInput&)> build;
    QString expected;
};

// Uses EXPECT, not ASSERT, so one wrong row does not hide the rows after it; the streamed name
// tells which row failed.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The braces fill ReportSqlInput by position: view, select, where, order by. All four
        // values are QStrings, so reordering the fields of that struct would still compile and
        // swap the texts.
        const ReportSqlInput in{c.vview, kSql, c.vwhere, kOrder};
        EXPECT_EQ(c.build(in), c.expected) << c.name;
    }
}

}  // namespace

TEST(ReportSqlPieces, ViewIsTrimmedAndQualified) {
    // The result ends in a dot, so callers can put it straight before a column name. A blank view
    // gives an empty text instead of a lone dot, which leaves the column unqualified.
    EXPECT_EQ(normaliseView(QStringLiteral("  view_doc_poz_cl ")), QStringLiteral("view_doc_poz_cl."));
    EXPECT_EQ(normaliseView(QStringLiteral("   ")), QString());
    EXPECT_EQ(normaliseView(QString()), QString());
}

TEST(ReportSqlPieces, ConditionJoinsTheCallersWhereInParentheses) {
    const QString c = QStringLiteral("x in (1) ");
    // The qualifier goes directly before the condition, and the condition's trailing blank is kept
    // in the result.
    EXPECT_EQ(appendCondition(QString(), QStringLiteral("v."), c), QStringLiteral("where v.x in (1) "));
    // A where made of blanks counts as none, so the text opens with "where" and not with "and".
    EXPECT_EQ(appendCondition(QStringLiteral("  "), QString(), c), QStringLiteral("where x in (1) "));
    // A top-level OR of the caller stays inside its own parentheses.
    EXPECT_EQ(appendCondition(QStringLiteral(" where a = 1 or b = 2 "), QStringLiteral("v."), c),
              QStringLiteral("where (a = 1 or b = 2) and v.x in (1) "));
    // The keyword is recognised in capitals and with a line break after it; the result carries it
    // in lower case.
    EXPECT_EQ(appendCondition(QStringLiteral("WHERE\na = 1"), QString(), c), QStringLiteral("where (a = 1) and x in (1) "));
    // An opening parenthesis also ends the keyword. The caller's own parentheses are not stripped,
    // hence the doubled pair.
    EXPECT_EQ(appendCondition(QStringLiteral("where(a = 1)"), QString(), c), QStringLiteral("where ((a = 1)) and x in (1) "));
    // A bare keyword has no condition to wrap; wrapping it would give "where () and ...", which is
    // not valid SQL.
    EXPECT_EQ(appendCondition(QStringLiteral("where"), QString(), c), QStringLiteral("where x in (1) "));
    // "wherever" is not the keyword.
    EXPECT_EQ(appendCondition(QStringLiteral("wherever"), QString(), c), QStringLiteral("wherever and x in (1) "));
}

TEST(ReportSqlPieces, EmptyTickListSelectsNothing) {
    // "in (null)" is valid SQL and is true for no row, while "in ()" is a syntax error in
    // PostgreSQL. An empty list therefore selects nothing instead of breaking the statement.
    EXPECT_EQ(inList(QString()), QStringLiteral("null"));
    // A filled list passes through untouched: quoting and separating the values is the caller's
    // part.
    EXPECT_EQ(inList(QStringLiteral("'A','B'")), QStringLiteral("'A','B'"));
    EXPECT_EQ(partnerInListCondition(QString()),
              QStringLiteral("partener in (select partener from partener where partener.partener in (null)) "));
}

TEST(ReportSqlPieces, GroupCodes) {
    for (const char* code : {"CLFNeincGrup", "CLBalCContGrup", "CLBalDContGrup", "CLBalDGrup"})
        EXPECT_TRUE(isPartnerGroupCode(QString::fromLatin1(code))) << code;
    // The codes are compared with case, so the lower-case spelling of a listed code is refused.
    EXPECT_FALSE(isPartnerGroupCode(QStringLiteral("clfneincgrup")));
    EXPECT_FALSE(isPartnerGroupCode(QStringLiteral("CLFNeincCliD")));
    // The flag picks the source: true takes the distinct partener_nou values as both code and
    // label, false takes gr_partener with its own description. Both give the columns gr_partener,
    // grupa_partener and da_nu_listare, so later subqueries read either table alike. The flag
    // column starts as false, meaning nothing is ticked yet.
    EXPECT_EQ(partnerGroupCreateSql(true),
              QStringLiteral("create temp table temp_grupe_partener_listare  as select distinct partener_nou as "
                             "gr_partener, partener_nou as grupa_partener , cast(false as  bool) as da_nu_listare "
                             "from Partener_conversie order by partener_nou "));
    EXPECT_EQ(partnerGroupCreateSql(false),
              QStringLiteral("create temp table temp_grupe_partener_listare  as select gr_partener, gr_partener_den "
                             "as grupa_partener , cast(false as  bool) as da_nu_listare from gr_partener order by "
                             "gr_partener_den "));
}

TEST(ReportSqlPieces, WorkTablesAreTemporary) {
    EXPECT_TRUE(partnerCreateSql(QStringLiteral("da_nu_client")).startsWith(QStringLiteral("create temp table ")));
    // The condition is wrapped before it is joined. Without the parentheses "not discontinued and
    // a or b" would let discontinued partners in through b.
    EXPECT_TRUE(partnerCreateSql(QStringLiteral("a or b")).contains(QStringLiteral("where not discontinued and (a or b) order by partener")));
    // Here the caller's condition is the whole where, with nothing joined to it, so it stands
    // without parentheses.
    EXPECT_EQ(articleCreateSql(QStringLiteral("true")),
              QStringLiteral("create temp table temp_articol_listare  as select articol.articol as articol , "
                             "cast(false as  bool) as da_nu_listare, articol.grupa_articol, articol.cod_art from "
                             "articol where true order by articol"));
}

TEST(ReportSqlText, CreateSql) {
    // The outer lambda fixes the flags and lists, the inner one takes the input. The inner capture
    // must be by copy, because the outer parameters are gone by the time runCases calls it.
    auto build = [](bool chp, bool chgrp, bool groupCode, QString vp, QString vg) {
        return [=](const ReportSqlInput& in) { return createSqlText(in, chp, chgrp, groupCode, vp, vg); };
    };
    // A tick list as the builder expects it: quoted values with commas between them. The doubled
    // apostrophe is the SQL escape for O'Neil SRL.
    const QString ab = QStringLiteral("'Alfa','O''Neil SRL'");
    // Partners alone give a case expression and groups alone a subselect. With both flags the
    // partner list decides and 'CLIENTI' does not appear in the text. With a group code the ticked
    // rows of the temporary table replace the list, which is why 'ignored' is absent. The two
    // blanks before the order by are the condition's own trailing blank and the joining one.
    runCases({
        {"no selection", "v", "", build(false, false, false, {}, {}), kSql + "  " + kOrder},
        {"no selection, own where", "v", "  where suma > 0 ", build(false, false, false, {}, {}),
         kSql + " where suma > 0 " + kOrder},
        {"partners only, no where", "", "", build(true, false, false, ab, {}),
         kSql + " where case when partener in ('Alfa','O''Neil SRL') then true else false end  " + kOrder},
        {"partners only, view and where", " view_doc_poz_cl ", "where a = 1 or b = 2", build(true, false, false, ab, {}),
         kSql + " where (a = 1 or b = 2) and case when view_doc_poz_cl.partener in ('Alfa','O''Neil SRL') then true "
                "else false end  " + kOrder},
        {"partners only, nothing ticked", "", "", build(true, false, false, {}, {}),
         kSql + " where case when partener in (null) then true else false end  " + kOrder},
        {"groups only", "v", "", build(false, true, false, {}, "'CLIENTI'"),
         kSql + " where v.partener in (select partener from partener where partener.gr_partener in ('CLIENTI'))  " + kOrder},
        {"groups only, nothing ticked", "", "where x", build(false, true, false, {}, {}),
         kSql + " where (x) and partener in (select partener from partener where partener.gr_partener in (null))  " + kOrder},
        {"groups only, group code", "v", "", build(false, true, true, {}, "'ignored'"),
         kSql + " where v.partener in (select partener_vechi from partener_conversie where "
                "partener_conversie.partener_nou in (select gr_partener from temp_grupe_partener_listare where "
                "da_nu_listare))  " + kOrder},
        {"groups and partners", "v", "where suma <> 0", build(true, true, true, ab, "'CLIENTI'"),
         kSql + " where (suma <> 0) and v.partener in (select partener from partener where partener.partener in "
                "('Alfa','O''Neil SRL'))  " + kOrder},
    });
}

TEST(ReportSqlText, CreateSql1) {
    auto build = [](bool chp, bool chgrp, bool chloc, QString code) {
        return [=](const ReportSqlInput& in) { return createSql1Text(in, chp, chgrp, chloc, code); };
    };
    // This fragment opens with a blank, so a qualified condition reads "v. partener"; PostgreSQL
    // accepts a blank after the dot.
    const QString P = QStringLiteral(" partener in (select partener from temp_partener_listare where da_nu_listare)");
    const QString G = QStringLiteral(" partener in (select partener from partener where partener.gr_partener in "
                                     "(select gr_partener from temp_grupe_partener_listare where da_nu_listare)) ");
    const QString L = QStringLiteral(" loc in (select loc from  temp_loc_listare where da_nu_listare) ");
    // This prefix already holds the where and a closing "and", so the condition after it needs no
    // keyword. Since coalesce(x, null) equals x, the test keeps the rows whose tip_doc_factura is
    // null.
    const QString inv = QStringLiteral(" where coalesce(tip_doc_factura,null) is null and ");
    // Unlike createSqlText, this builder leaves the caller's where out even when partners are
    // selected, as the second row shows. Ticked partners again win over groups. The invoice code
    // must match in full: one extra letter, as in CLAvExpNefacturateX, and the test is not added.
    runCases({
        {"no selection drops the caller's where", "v", "where x = 1", build(false, false, false, "X"), kSql + "  " + kOrder},
        {"partners", "", "where x = 1", build(true, false, false, "X"), kSql + " where " + P + " " + kOrder},
        {"groups", "v", "", build(false, true, false, "X"), kSql + " where v." + G + " " + kOrder},
        {"groups and partners", "v", "", build(true, true, false, "X"), kSql + " where v." + P + "  " + kOrder},
        {"cost places, invoice test", " v ", "", build(false, false, true, "CLAvExpNefacturate"),
         kSql + " " + inv + " v." + L + " " + kOrder},
        {"cost places, other code", "", "", build(false, false, true, "CLAvExpNefacturateX"), kSql + " where  " + L + " " + kOrder},
        {"all three, invoice test", "v", "", build(true, true, true, "CLAvExpNefacturate"),
         kSql + " " + inv + "v." + P + "  and v." + L + " " + kOrder},
        {"partners and cost places", "", "", build(true, false, true, "X"), kSql + " where " + P + " and " + L + " " + kOrder},
    });
}

TEST(ReportSqlText, CreateSqlArticol) {
    auto build = [](bool cha, bool chgra) {
        return [=](const ReportSqlInput& in) { return createSqlArticolText(in, cha, chgra); };
    };
    const QString A = QStringLiteral("articol in (select articol from temp_articol_listare where da_nu_listare) ");
    const QString G = QStringLiteral("articol in (select articol from articol where articol.grupa_articol in (select "
                                     "grupa_articol from temp_grupe_articol_listare where da_nu_listare)) ");
    // With both flags set the ticked articles decide and the groups are left out. The caller's "a
    // or b" gets parentheses, so the article condition limits both of its halves.
    runCases({
        {"no selection", "v", "", build(false, false), kSql + "  " + kOrder},
        {"articles", "", "", build(true, false), kSql + " where " + A + " " + kOrder},
        {"articles and groups", "v", "where a or b", build(true, true), kSql + " where (a or b) and v." + A + " " + kOrder},
        {"groups", " v ", "", build(false, true), kSql + " where v." + G + " " + kOrder},
    });
}

TEST(ReportSqlText, CreateSqlPartenerArticol) {
    auto build = [](bool cha, bool chp) {
        return [=](const ReportSqlInput& in) { return createSqlPartenerArticolText(in, cha, chp); };
    };
    // This fragment has no trailing blank while P has one, so the number of blanks in the expected
    // texts differs from row to row; the comparison is exact.
    const QString A = QStringLiteral("articol in (select articol from temp_articol_listare where da_nu_listare)");
    const QString P = QStringLiteral("partener in (select partener from temp_partener_listare where da_nu_listare) ");
    // With partners alone the article condition still appears, widened to the whole articol table.
    // It therefore passes each known article but drops rows whose articol is null.
    runCases({
        {"no selection", "", "where x", build(false, false), kSql + " where x " + kOrder},
        {"articles", "v", "", build(true, false), kSql + " where v." + A + "  " + kOrder},
        {"articles and partners", "v", "", build(true, true), kSql + " where v." + A + " and v." + P + " " + kOrder},
        {"articles and partners, own where", "v", "where x or y", build(true, true),
         kSql + " where (x or y) and v." + A + "  and v." + P + " " + kOrder},
        {"partners", "", "", build(false, true),
         kSql + " where articol in (select articol from articol)  and " + P + " " + kOrder},
    });
}

TEST(ReportSqlText, CreateSqlComisionar) {
    auto build = [](bool chc) { return [=](const ReportSqlInput& in) { return createSqlComisionarText(in, chc); }; };
    const QString C = QStringLiteral("comisionar in (select comisionar from temp_comisionar_listare where da_nu_listare) ");
    // Without a selection the caller's where is passed on as written. It gets parentheses only
    // when the agent condition is joined to it with "and".
    runCases({
        {"no selection", "v", "where x", build(false), kSql + " where x " + kOrder},
        {"agents", "v", "", build(true), kSql + " where v." + C + " " + kOrder},
        {"agents, own where", "", "where x", build(true), kSql + " where (x) and " + C + " " + kOrder},
    });
}
