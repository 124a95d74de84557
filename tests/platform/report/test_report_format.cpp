// Display formats, expressions and project loading (no database).
#include "platform/report/expression.h"
#include "platform/report/format.h"
#include "platform/report/project.h"
#include "platform/report/report_error.h"
#include "reconcile.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QHash>
#include <gtest/gtest.h>

using kvo::db::Decimal;
using kvo::db::Value;
using namespace kvo::report;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload must sit in the namespace
// that declares QString. The Qt macros open that namespace when Qt is built with one and expand to
// nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {


// Goes through text, not double, so the value keeps the digits and the scale of the literal:
// dec("12.50") with an empty format is expected to print "12.50".
Value dec(const char* s) { return Value(Decimal::fromString(QString::fromLatin1(s))); }

// Lets expressions be evaluated without a dataset: field and parameter values come from two hashes
// that the test fills.
struct MapContext : EvalContext {
    QHash<QString, Value> fields;
    QHash<QString, QString> params;
    // A qualified field is looked up as "connection.name" and a bare one by its name alone, so the
    // tests insert keys such as "RDSCEu.den_eu" and "a". An unknown key gives a default Value, the
    // same as a field inserted as null.
    Value fieldValue(const Expr& f) const override { return fields.value((f.connection.isEmpty() ? QString() : f.connection + ".") + f.name); }
    QString param(const QString& name) const override { return params.value(name); }
    // The index is ignored, because no expression evaluated through this context calls an
    // aggregate.
    Value aggregate(int) const override { return Value(); }
};

// Returns a parse failure in the same string as a result, marked with "ERR: ", so that one table
// can hold good and bad expressions. Numeric results are cut to two decimals by "0.##": 10.50 / 4
// = 2.625 reads "2.63".
QString eval(const QString& text, const EvalContext& ctx) {
    QString err;
    ExprPtr e = parseExpression(text, &err);
    if (!e) return QStringLiteral("ERR: ") + err;
    return DisplayFormat(QStringLiteral("0.##")).format(evaluate(*e, ctx), Separators());
}

// Gives the message of a failed load, or an empty string when the XML is accepted. Other exception
// types pass through and fail the test. The XML is parsed from memory; the path supplies the file
// name that the messages quote.
QString loadError(const QByteArray& xml) {
    try {
        parseProject(xml, QStringLiteral("/x/Rv_Test.rav"));
    } catch (const ReportError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

TEST(ReportFormat, NumbersDatesBooleans) {
    struct Case {
        const char* format;
        Value value;
        const char* text;
    };
    // Semicolons split a number format into positive, negative and zero parts: with
    // "#,##0.00;(#,##0.00);" -5 takes the second and prints "(5.00)", and 0 takes the empty third
    // and prints nothing. For booleans the second part stands for false. Text passes through a
    // number format unchanged, and null prints as empty.
    const Case cases[] = {
        {"#,##0.00", dec("1234567.891"), "1,234,567.89"},
        {"#,##0.00", dec("-1234.5"), "-1,234.50"},
        {"#,##0.00", dec("-0.001"), "0.00"},  // no "-0.00"
        {"#,##0.00", dec("2.345"), "2.35"},   // half away from zero
        {"0", Value(42), "42"},
        {"0.000", Value(1.5), "1.500"},
        {"#,##0.##", dec("12.5"), "12.5"},
        {"#,##0.00 lei", dec("1000"), "1,000.00 lei"},
        {"#,##0.00;(#,##0.00);", dec("-5"), "(5.00)"},
        {"#,##0.00;(#,##0.00);", dec("0"), ""},
        {"#", Value(0), ""},
        {"", dec("12.50"), "12.50"},
        {"", Value(3.25), "3.25"},
        {"dd.MM.yyyy", Value(QDate(2025, 3, 1)), "01.03.2025"},
        {"", Value(QDate(2025, 3, 1)), "01.03.2025"},
        {"", Value(true), "Da"},
        {"X;-", Value(false), "-"},
        {"#,##0.00", Value(QStringLiteral("text")), "text"},
        {"#,##0.00", Value(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayFormat(QString::fromUtf8(c.format)).format(c.value, Separators()), QString::fromUtf8(c.text)) << c.format;
    // The comma and point inside a format are symbols for grouping and decimals. The Separators
    // object decides which characters are printed, so the same format yields "1.234.567,89" here.
    Separators ro;
    ro.decimalPoint = QLatin1Char(',');
    ro.thousands = QLatin1Char('.');
    EXPECT_EQ(DisplayFormat(QStringLiteral("#,##0.00")).format(dec("1234567.891"), ro), QStringLiteral("1.234.567,89"));
}

TEST(ReportExpression, ArithmeticTextsAndErrors) {
    MapContext ctx;
    ctx.fields.insert(QStringLiteral("a"), dec("10.50"));
    ctx.fields.insert(QStringLiteral("b"), Value(4));
    ctx.fields.insert(QStringLiteral("n"), Value());
    ctx.fields.insert(QStringLiteral("g"), Value(QStringLiteral("2.1")));
    ctx.fields.insert(QStringLiteral("RDSCEu.den_eu"), Value(QStringLiteral("Firma SRL")));
    ctx.fields.insert(QStringLiteral("RvCon_data_list.data_sf"), Value(QDate(2025, 3, 31)));
    ctx.fields.insert(QStringLiteral("data_listare"), Value(QDateTime(QDate(2025, 3, 5), QTime(14, 5))));
    // The parameter shares its name with the field RvCon_data_list.data_sf but holds another date,
    // so an expression that mixed up @data_sf and the field would show the wrong one.
    ctx.params.insert(QStringLiteral("data_sf"), QStringLiteral("31.12.2024"));
    struct Case {
        const char* expr;
        const char* result;
    };
    // With a = 10.50 and b = 4: a - b * 2 is 10.50 - 8 = 2.5, the brackets make it 6.50 * 2 = 13,
    // and the minus sign binds to a alone, giving -9.5. A number joined to a text keeps its own
    // scale ("Total 10.50"), since the result is then text and "0.##" leaves it alone.
    const Case cases[] = {
        {"a - b * 2", "2.5"},
        {"(a - b) * 2", "13"},
        {"-a + 1", "-9.5"},
        {"a / 4", "2.63"},  // shown with two decimals by the test's format
        {"a / 0", ""},      // null
        {"n + 1", "1"},     // null counts as zero
        {"'Grupa ' + g", "Grupa 2.1"},
        {"'Total ' + a", "Total 10.50"},
        {"RDSCEu.den_eu + ' / ' + @data_sf", "Firma SRL / 31.12.2024"},
        // a date joined into a text reads as the rows print dates
        {"'Documente pana la ' + RvCon_data_list.data_sf", "Documente pana la 31.03.2025"},
        {"'Listat ' + data_listare", "Listat 05.03.2025 14:05:00"},
        {"'O''Neil'", "O'Neil"},
        {"a +", "ERR: "},
        {"frob(a)", "ERR: "},
        {"'open", "ERR: "},
    };
    for (const Case& c : cases) {
        const QString r = eval(QString::fromUtf8(c.expr), ctx);
        // A row expecting "ERR: " pins just the common start of the message, not the details that
        // follow it.
        if (QByteArray(c.result).startsWith("ERR")) {
            EXPECT_TRUE(r.startsWith(QStringLiteral("ERR: Expresie eronata"))) << c.expr << " -> " << r.toStdString();
        } else {
            EXPECT_EQ(r, QString::fromUtf8(c.result)) << c.expr;
        }
    }
}

TEST(ReportExpression, AggregatesRun) {
    AggState s;
    for (const char* v : {"1.10", "2.20", "3.30"}) s.add(AggFunc::Sum, dec(v));
    // A null leaves the sum as it is: 1.10 + 2.20 + 3.30 stays 6.60. Count skips nulls as well,
    // hence 1 for the two calls below.
    s.add(AggFunc::Sum, Value());
    EXPECT_EQ(s.result(AggFunc::Sum).toDecimal(), Decimal::fromString(u"6.60"));
    AggState c;
    c.add(AggFunc::Count, Value(1));
    c.add(AggFunc::Count, Value());
    EXPECT_EQ(c.result(AggFunc::Count).toInt(), 1);
    // One state takes both functions in turn, so the minimum and the maximum must not disturb each
    // other.
    AggState m;
    for (int v : {5, -2, 9}) {
        m.add(AggFunc::Min, Value(v));
        m.add(AggFunc::Max, Value(v));
    }
    EXPECT_EQ(m.result(AggFunc::Min).toInt(), -2);
    EXPECT_EQ(m.result(AggFunc::Max).toInt(), 9);
}

TEST(ReportProjectFile, LoadsTheTableShorthand) {
    const QByteArray xml = R"(<report-project>
      <page name="L" connection="C" orientation="landscape" margins="10 5 10 5" currency="'Lei'">
        <group field="g"><header height="6"><expr value="'G ' + g"/></header></group>
        <table rowHeight="4" headerHeight="6">
          <column field="a" caption="A" width="30"/>
          <column value="b * 2" caption="B" width="40" format="#,##0.00" sum="true"/>
        </table>
        <pageFooter><pageNumber format="{page}/{pages}" x="0" y="0" w="50" h="4"/></pageFooter>
      </page></report-project>)";
    auto def = parseProject(xml, QStringLiteral("/x/Rv_Test.rav"));
    auto p = def->page(QStringLiteral("l"));  // page names ignore case
    ASSERT_TRUE(p);
    // No size is given, so the width is that of A4 turned to landscape. The first and third
    // margins are the horizontal ones: 297 - 10 - 10 = 277.
    EXPECT_DOUBLE_EQ(p->sizeMm.width(), 297);
    EXPECT_DOUBLE_EQ(p->contentWidth(), 277);
    EXPECT_EQ(p->connection, QStringLiteral("C"));
    // Follows from {pages} in the pageNumber format, which needs the total number of pages.
    EXPECT_TRUE(p->usesPageCount);
    EXPECT_EQ(p->columnHeader.elements.size(), 2u);
    EXPECT_DOUBLE_EQ(p->columnHeader.height, 6);
    EXPECT_EQ(p->detail.elements.size(), 2u);
    // the group footer got a totals row (caption + sum), the summary too
    ASSERT_EQ(p->groups.size(), 1u);
    // The XML declares just a header for this group; the footer exists because a column has
    // sum="true".
    EXPECT_TRUE(p->groups[0].footer.present);
    EXPECT_EQ(p->groups[0].footer.elements.size(), 2u);
    EXPECT_EQ(p->summary.elements.size(), 2u);
    // two sums: one per group, one for the report
    ASSERT_EQ(p->aggregates.size(), 2u);
    // The scope is the group index, or -1 for the whole report. Adding 0 and -1 checks both
    // without depending on their order.
    EXPECT_EQ(p->aggregates[0]->scope + p->aggregates[1]->scope, -1);
}

TEST(ReportProjectFile, MalformedProjectsNameTheFault) {
    struct Case {
        const char* xml;
        const char* fault;
    };
    // Each project is written on one line, so every message must say "linia 1". The last case is
    // broken XML, where the wording comes from the parser and just the file name is checked.
    const Case cases[] = {
        {"<report-project><page name=\"A\"><detail><field name=\"x\"/></detail></page></report-project>",
         "detaliu fara conexiune"},
        {"<report-project><page name=\"A\"/><page name=\"a\"/></report-project>", "apare de doua ori"},
        {"<report-project><page name=\"A\" size=\"A9\"/></report-project>", "dimensiune de pagina necunoscuta"},
        {"<report-project><page name=\"A\" connection=\"C\"><detail><field name=\"x\" colour=\"red\"/></detail></page></report-project>",
         "atributul \"colour\" nu este permis"},
        {"<report-project><page name=\"A\" connection=\"C\"><detail><expr value=\"sum(\"/></detail></page></report-project>",
         "Expresie eronata"},
        {"<report-project><page name=\"A\"><pageHeader><image file=\"nu_exista.png\"/></pageHeader></page></report-project>",
         "imaginea \"nu_exista.png\""},
        {"<report-project><page name=\"A\"><title><text>x</title></page></report-project>", "Rv_Test.rav"},
    };
    for (const Case& c : cases) {
        const QString msg = loadError(QByteArray(c.xml));
        // An accepted project gives an empty message, so it fails here too.
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Proiectul de raport \"Rv_Test.rav\" este eronat (linia 1)"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.fault))) << msg.toStdString();
    }
}

// The tests read printed totals back with amountsIn: it must read every
// amount the display formats print, and nothing else.
TEST(ReportFormat, PrintedAmountsReadBack) {
    const Separators en;
    Separators ro;
    ro.decimalPoint = QLatin1Char(',');
    ro.thousands = QLatin1Char('.');
    const char* values[] = {"39000", "-1234.5", "0.01", "1234567.891", "-5"};
    // Runs 5 values through 3 formats and 2 separator sets, 30 lines in all. The expected text is
    // the plain two-decimal form: "(5.00)" must read back as "-5.00", and "1.234.567,89" as
    // "1234567.89". The date and the words around the amount must not be picked up.
    for (const char* v : values)
        for (const char* f : {"#,##0.00", "#,##0.00;(#,##0.00);", "0.00"})
            for (const Separators* s : {static_cast<const Separators*>(&en), static_cast<const Separators*>(&ro)}) {
                const QString line = QStringLiteral("Total RON   ") + DisplayFormat(QString::fromUtf8(f)).format(dec(v), *s) +
                                     QStringLiteral("  31.12.2024  x");
                EXPECT_EQ(kvo::test::amountsIn(line), QStringList{kvo::db::Decimal::fromString(QString::fromUtf8(v)).toString(2)})
                    << line.toStdString();
            }
    // Whole numbers, dates in both notations and a number with one decimal do not count as
    // amounts.
    EXPECT_EQ(kvo::test::amountsIn(QStringLiteral("nr 12345  2025-03-31  31.12.2024  12.5")), QStringList());
    // A minus sign followed by a space is an operator, so 18.99 comes back without a sign.
    EXPECT_EQ(kvo::test::amountsIn(QStringLiteral("0.00 + 19.00 - 18.99 = 0.01")),
              (QStringList{"0.00", "19.00", "18.99", "0.01"}));
}
