// Pure text parts of the database layer: the named-parameter rewriter,
// quoting, the exact decimal type and the parsers of the server's text.
#include "db_test_util.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/quoting.h"
#include "platform/db/value.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kvo::db;

// One row of the rewriter table: the SQL going in, the SQL expected out, and the names behind the
// placeholders. names[0] belongs to $1, names[1] to $2 and so on, in order of first appearance and
// in lower case.
struct RewriteCase {
    const char* sql;
    const char* expected;
    QStringList names;
};

// A :name becomes $n only in plain SQL text. String literals, quoted identifiers, dollar-quoted
// bodies, comments (nested ones too), :: casts, array slices and := pass through untouched. A
// repeated name reuses its number whatever its case, so ":x or :X" gives $1 twice and a single
// entry in names. An unterminated quote swallows the rest of the text, so the :a inside it is not
// a parameter.
TEST(ParamRewriter, TableOfCases) {
    const RewriteCase cases[] = {
        {"select * from t where a = :a and b = :B", "select * from t where a = $1 and b = $2", {"a", "b"}},
        {"where a = :x or b = :X", "where a = $1 or b = $1", {"x"}},
        {"select x::int, :p::text", "select x::int, $1::text", {"p"}},
        {"lower(trim(den)):: character varying(200) as den", "lower(trim(den)):: character varying(200) as den", {}},
        {"select ':a', 'it''s :b', :c", "select ':a', 'it''s :b', $1", {"c"}},
        {"select E'\\' :a', :b", "select E'\\' :a', $1", {"b"}},
        {"select \"col:x\", \"q\"\"\":y", "select \"col:x\", \"q\"\"\"$1", {"y"}},
        {"select $$ :a $$, $tag$ :b $$ $tag$, :c", "select $$ :a $$, $tag$ :b $$ $tag$, $1", {"c"}},
        {"select 1 -- :a\n, :b", "select 1 -- :a\n, $1", {"b"}},
        {"select /* :a /* :nested */ :b */ :c", "select /* :a /* :nested */ :b */ $1", {"c"}},
        {"select arr[1:2], a$b, :p1", "select arr[1:2], a$b, $1", {"p1"}},
        {"values(:pEmitent,:pAplicatie,:pActiune)", "values($1,$2,$3)", {"pemitent", "paplicatie", "pactiune"}},
        {"select :a", "select $1", {"a"}},
        {"select 'unterminated :a", "select 'unterminated :a", {}},
        {"select a := 1", "select a := 1", {}},
    };
    for (const auto& c : cases) {
        // Text and names are both checked because a correct rewrite with names in the wrong order
        // would bind values to the wrong placeholders.
        const RewrittenSql r = rewriteNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(r.sql, QString::fromUtf8(c.expected)) << c.sql;
        EXPECT_EQ(r.names, c.names) << c.sql;
    }
}

TEST(Params, KeepLastAssignmentAndCaseInsensitiveNames) {
    Params p{{"Emitent", "KVO"}};
    // Setting "emitent" replaces the value stored under "Emitent" instead of adding an entry, so
    // the size ends at 2. The first spelling and position survive, as the names() check below
    // shows.
    p.set("emitent", "ALT").set("data", QDate(2025, 3, 1));
    EXPECT_EQ(p.size(), 2);
    EXPECT_EQ(p.value("EMITENT").toString(), "ALT");
    EXPECT_TRUE(p.isAssigned("data"));
    EXPECT_FALSE(p.isAssigned("x"));
    // A null counts as an assignment, which keeps "bound to NULL" distinct from "never given".
    p.set("x", Value::null());
    EXPECT_TRUE(p.isAssigned("x"));
    EXPECT_EQ(p.names(), QStringList({"Emitent", "data", "x"}));
}

TEST(Quoting, LiteralsAndIdentifiersFollowServerRules) {
    EXPECT_EQ(quoteLiteral("O'Neil"), "'O''Neil'");
    // In C++ escapes this is a\b going in and 'a\b' coming out: the backslash is not doubled,
    // since a plain PostgreSQL literal with standard-conforming strings takes it as an ordinary
    // character.
    EXPECT_EQ(quoteLiteral("a\\b"), "'a\\b'");
    EXPECT_EQ(quoteLiteral(""), "''");
    EXPECT_EQ(quoteIdent("partener"), "partener");
    // PostgreSQL folds unquoted identifiers to lower case, so a name with a capital must be quoted
    // to keep its spelling.
    EXPECT_EQ(quoteIdent("Partener"), "\"Partener\"");
    EXPECT_EQ(quoteIdent("select"), "\"select\"");
    EXPECT_EQ(quoteIdent("user"), "\"user\"");
    EXPECT_EQ(quoteIdent("name"), "name");  // unreserved key word
    EXPECT_EQ(quoteIdent("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(quoteIdent("1abc"), "\"1abc\"");
    // Each part around the dot is quoted on its own; quoting the whole would turn it into one
    // identifier containing a dot.
    EXPECT_EQ(quoteQualifiedIdent("public.Tbl"), "public.\"Tbl\"");
    EXPECT_EQ(quoteValue(Value()), "NULL");
    EXPECT_EQ(quoteValue(Value(QDate(2025, 3, 1))), "'2025-03-01'::date");
    // Decimals go out bare with their scale kept, so the trailing zero stays, while dates carry an
    // explicit cast.
    EXPECT_EQ(quoteValue(Value(Decimal::fromString(u"-12.50"))), "-12.50");
    EXPECT_EQ(quoteValue(Value(true)), "true");
}

TEST(Decimal, ParseFormatAndArithmeticAreExact) {
    // plain is the expected toString() result; rejected text must give "0" as well as ok == false.
    struct Case {
        const char* text;
        bool ok;
        const char* plain;
    };
    const Case parse[] = {
        {"123.4500", true, "123.4500"}, {"-0.05", true, "-0.05"},   {"+1", true, "1"},
        {".5", true, "0.5"},            {"1e3", true, "1000"},      {"1.5E-2", true, "0.015"},
        {" 7 ", true, "7"},             {"NaN", false, "0"},        {"1.2.3", false, "0"},
        {"", false, "0"},               {"12345678901234567890.123456", true, "12345678901234567890.123456"},
        {"abc", false, "0"},            {"-12.", true, "-12"},      {"-.5", true, "-0.5"},
        {"-", false, "0"},              {"123456789012345678", true, "123456789012345678"},
        {"-1234567890123456.78", true, "-1234567890123456.78"},    {"12.5x", false, "0"},
    };
    for (const auto& c : parse) {
        // The flag starts at the opposite of the expected answer, so a parser that forgets to
        // write it fails the check.
        bool ok = !c.ok;
        const Decimal d = Decimal::fromString(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(d.toString(), QString::fromUtf8(c.plain)) << c.text;
        // The server's bytes, measured or up to their NUL, read the same.
        for (const int len : {static_cast<int>(std::strlen(c.text)), -1}) {
            ok = !c.ok;
            EXPECT_EQ(Decimal::fromUtf8(c.text, len, &ok).toString(), QString::fromUtf8(c.plain)) << c.text << len;
            EXPECT_EQ(ok, c.ok) << c.text << len;
        }
    }
    // numeric(20,6) sums stay exact where double would not.
    Decimal sum;
    // The exact total needs 23 significant digits, while a double holds about 15 to 17, so the
    // final .001000 would be lost in floating point.
    for (int i = 0; i < 1000; ++i) sum += Decimal::fromString(u"99999999999999.000001");
    EXPECT_EQ(sum.toString(), "99999999999999000.001000");
    Decimal dsum;
    // Ten times 0.1 has one decimal and Decimal(1) has none, so equality must compare values and
    // not scales. The same sum in doubles falls just short of 1.
    for (int i = 0; i < 10; ++i) dsum += Decimal::fromString(u"0.1");
    EXPECT_EQ(dsum, Decimal(1));
    // Multiplication adds the scales: 110 * 25 = 2750 with 2 + 1 decimals reads 2.750, and the
    // trailing zero is kept.
    EXPECT_EQ((Decimal::fromString(u"1.10") * Decimal::fromString(u"2.5")).toString(), "2.750");
    EXPECT_EQ((Decimal::fromString(u"10") - Decimal::fromString(u"0.01")).toString(), "9.99");
    // Halves round away from zero, so 2.345 and -2.345 give 2.35 and -2.35, mirror images of each
    // other.
    EXPECT_EQ(Decimal::fromString(u"2.345").toString(2), "2.35");
    EXPECT_EQ(Decimal::fromString(u"-2.345").toString(2), "-2.35");
    EXPECT_EQ(Decimal::fromString(u"2.344").toString(2), "2.34");
    // The second argument is the number of decimals in the quotient, with the last one rounded:
    // 2/3 to two places is 0.67, not 0.66.
    EXPECT_EQ(Decimal(1).divided(Decimal(3), 4).toString(), "0.3333");
    EXPECT_EQ(Decimal(2).divided(Decimal(3), 2).toString(), "0.67");
    // Arguments are the decimals, the decimal separator, then the group separator.
    EXPECT_EQ(Decimal::fromString(u"1234567.891").format(2, ',', '.'), "1.234.567,89");
    EXPECT_EQ(Decimal::fromString(u"-1234.5").format(2, '.', ','), "-1,234.50");
    EXPECT_EQ(Decimal::fromString(u"1.50"), Decimal::fromString(u"1.5"));
    EXPECT_LT(Decimal::fromString(u"-1"), Decimal::fromString(u"0.001"));
    EXPECT_TRUE(Decimal::fromString(u"0.000").isZero());
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    // The double nearest 2.675 lies slightly below it, so rounding its exact binary value would
    // give 2.67. The expected 2.68 comes from rounding the short decimal form.
    EXPECT_EQ(Decimal::fromDouble(2.675, 2).toString(), "2.68");
    EXPECT_DOUBLE_EQ(Decimal::fromString(u"12.34").toDouble(), 12.34);
    EXPECT_THROW(Decimal(1).divided(Decimal(0), 2), std::domain_error);
    const Decimal big = Decimal::fromString(u"99999999999999999999999999999999999999");
    // A product too large for the type must throw, as a wrapped result would be a plausible but
    // wrong amount.
    EXPECT_THROW(big * Decimal(10), std::overflow_error);
    // QVariant carries the type and converts to text.
    const QVariant v = Value(Decimal::fromString(u"5.10")).toVariant();
    EXPECT_EQ(v.toString(), "5.10");
    EXPECT_EQ(Value::fromVariant(v).toDecimal().toString(), "5.10");
}

TEST(PgText, ParsesServerOutput) {
    EXPECT_EQ(pgtext::parseDate("2024-02-29", 10), QDate(2024, 2, 29));
    // QDate has no infinite value, so the server's "infinity" reads as an invalid date.
    EXPECT_FALSE(pgtext::parseDate("infinity", 8).isValid());
    const QDateTime ts = pgtext::parseDateTime("2025-03-01 10:20:30.123456", 26);
    EXPECT_EQ(ts.date(), QDate(2025, 3, 1));
    // QTime stops at milliseconds, so the fraction .123456 arrives as 123.
    EXPECT_EQ(ts.time(), QTime(10, 20, 30, 123));
    const QDateTime tz = pgtext::parseDateTime("2025-03-01 10:20:30+02", 22);
    // The +02 offset must be applied: 10:20:30 there is 08:20:30 UTC.
    EXPECT_EQ(tz.toUTC().time(), QTime(8, 20, 30));
    // The minimum has no positive counterpart in 64 bits, so a parser that builds the magnitude as
    // a signed number and then negates it would overflow here.
    EXPECT_EQ(pgtext::parseInt64("-9223372036854775808", 20), std::numeric_limits<qint64>::min());
    // Measured or up to the NUL, dates and whole numbers read the same.
    for (const char* d : {"2024-02-29", "1900-03-01", "0044-03-15 BC", "12345-06-07", "2024-02-2", "0000-01-01", "",
                          "infinity"}) {
        // This checks only that both ways of giving the length agree, including on malformed text;
        // the values themselves are pinned by the checks around it.
        EXPECT_EQ(pgtext::parseDate(d, -1), pgtext::parseDate(d, static_cast<int>(std::strlen(d)))) << d;
    }
    EXPECT_EQ(pgtext::parseDate("1900-03-01", -1), QDate(1900, 3, 1));
    // Every day of years on each side of the leap-year rules (every 4th, not
    // every 100th, every 400th) reads as the calendar's own date.
    for (const int year : {1, 3, 4, 99, 100, 101, 399, 400, 1582, 1600, 1700, 1900, 1969, 2000, 2023, 2024, 2100, 9999}) {
        // The loop ends when addDays crosses into the next year, so it covers 365 or 366 days
        // without the test working out leap years itself.
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day());
            ASSERT_EQ(pgtext::parseDate(text, -1), day) << text;
            ASSERT_EQ(pgtext::parseDate(text, 10), day) << text;
        }
    }
    // QDate has no year zero and counts 44 BC as year -44.
    EXPECT_EQ(pgtext::parseDate("0044-03-15 BC", -1), QDate(-44, 3, 15));
    for (const char* n : {"-42", "123456789012345678", "-1234567890123456789", "9223372036854775807", " 7", "12.50", "",
                          "-", "x1"}) {
        bool okMeasured = false, okTerminated = false;
        EXPECT_EQ(pgtext::parseInt64(n, -1, &okTerminated), pgtext::parseInt64(n, static_cast<int>(std::strlen(n)), &okMeasured)) << n;
        // Success must agree as well as the value, since a rejected text and a real zero could
        // return the same number.
        EXPECT_EQ(okTerminated, okMeasured) << n;
    }
    // Numbers read as doubles are the correctly rounded value of the text,
    // bit for bit what the standard parser gives, whatever the form.
    auto standard = [](const char* t, bool* good) {
        double v = 0;
        const char* e = t + std::strlen(t);
        const auto r = std::from_chars(t, e, v);
        *good = r.ec == std::errc() && r.ptr == e;
        return *good ? v : 0.0;
    };
    // Hand-picked edges: signed zero, missing digits on either side of the point, exponents,
    // non-finite words and malformed text. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so it tests rounding.
    std::vector<std::string> numbers = {"0", "-0", "0.1", "0.3", "12.50", "-7.25", "123456789012345", "-12345678901234.5",
                                        "1234567890123456", "9007199254740993", "0.000000000000001", "99999999999999.99",
                                        "5.", ".5", "1e5", "-", "", "1.2.3", "NaN", "Infinity", "12x", "00012.3400"};
    for (unsigned k = 1; k < 20000; ++k) {
        // Multiplying the counter by a large constant gives varied digits in a fixed sequence, so
        // a failing number turns up again on the next run.
        const unsigned long long m = (k * 2654435761ULL) % 1000000000000000ULL;
        const int scale = static_cast<int>(k % 16);
        std::string t = std::to_string(m);
        if (scale > 0) {
            // Zeros are padded in front until one digit remains before the point. For k = 15, m is
            // 39816536415 and scale is 15, so five zeros are added and the text becomes
            // 0.000039816536415.
            if (t.size() <= static_cast<size_t>(scale)) t.insert(0, static_cast<size_t>(scale) + 1 - t.size(), '0');
            t.insert(t.size() - static_cast<size_t>(scale), ".");
        }
        numbers.push_back(k % 2 ? "-" + t : t);
    }
    for (const std::string& n : numbers) {
        bool goodStandard = false, good = false;
        const double expected = standard(n.c_str(), &goodStandard);
        const double got = pgtext::parseDouble(n.data(), static_cast<int>(n.size()), &good);
        ASSERT_EQ(good, goodStandard) << n;
        // Comparing bytes tells -0 from 0, which == would not, and lets a NaN match itself.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << n;
    }
    // The explicit length keeps the leading zero byte from ending the array, and the split literal
    // stops the hex escape from absorbing the A.
    EXPECT_EQ(pgtext::parseBytea("\\x00ff41", 8), QByteArray("\x00\xff" "A", 3));
    // Milliseconds are padded to three digits; 6 written as .6 would mean 600.
    EXPECT_EQ(Value(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6))).toPgText(), "2025-01-02 03:04:05.006");
    EXPECT_EQ(Value(QByteArray("\x01\x02", 2)).toPgText(), "\\x0102");
    // Lenient getters: null gives empty/zero/false.
    EXPECT_EQ(Value().toString(), "");
    EXPECT_FALSE(Value().toBool());
    EXPECT_EQ(Value("12").toInt(), 12);
    // "t" is how PostgreSQL writes true in text form.
    EXPECT_TRUE(Value("t").toBool());
}
