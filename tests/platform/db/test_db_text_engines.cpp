// The shared text engines of the platform: the number-format grammar, the
// LIKE matcher, the expression tokenizer and the SQL quote scanner.
#include "platform/db/expr_lexer.h"
#include "platform/db/like_matcher.h"
#include "platform/db/number_format.h"
#include "platform/db/sql_scanner.h"

#include <gtest/gtest.h>

using namespace kvo::db;

// Runs each engine over tables of inputs and expected results, one rule or edge case to a row.
// Number formats and LIKE patterns are compared directly, while lex() and scan() first flatten a
// token or segment stream into a string list, so kind, text and order are checked in one
// comparison. The tests share no state and can run in any order. PrintTo sits in Qt's namespace
// because GoogleTest finds it by argument-dependent lookup; with it a failed comparison shows
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {
// Values start as decimal text, never as a double literal, so a rounding case such as 0.005 is
// written as an exact tie.
Decimal dec(const char* s) { return Decimal::fromString(QString::fromLatin1(s)); }
}  // namespace

TEST(NumberFormat, SectionsDigitsGroupingAndLiterals) {
    struct Case {
        const char* format;
        const char* value;
        const char* text;
    };
    // Rounding comes before the choice of sign and section: -0.004 under two decimals becomes 0.00
    // and loses its minus, and -0.001 under "0.00;(0.00);zero" takes the third section, not the
    // second.
    const Case cases[] = {
        {"#,##0.00", "1234567.891", "1,234,567.89"},
        {"#,##0.00", "-1234.5", "-1,234.50"},
        {"#,##0.00", "-0.004", "0.00"},           // rounds to zero: no minus
        {"#,##0.00", "0.005", "0.01"},            // half away from zero
        {"#,##0.00", "-0.005", "-0.01"},
        {",0.00", "1234.5", "1,234.50"},          // ',' anywhere before the point groups
        {"0,000.0", "1234.56", "1,234.6"},
        {"0.00,", "1234.5", "1234.50"},           // ',' after the point is ignored
        {"#", "0", ""},
        {"0", "0", "0"},
        {"000", "-7", "-007"},
        {"#0#", "5", "05"},                       // digits from the leftmost '0' are kept
        {"0.#0", "1.5", "1.50"},                  // up to the rightmost '0' after the point
        {"0.0#", "1.456", "1.46"},
        {"0.0#", "1.4", "1.4"},
        {".00", "0.5", ".50"},
        {"#,##0.00 lei", "1000", "1,000.00 lei"},
        {"'RON '#,##0", "1500", "RON 1,500"},
        {"\"a;b\" 0", "3", "a;b 3"},              // ';' inside quotes is text
        {"0.00;(0.00)", "-3", "(3.00)"},
        {"0.00;(0.00)", "-0.001", "0.00"},        // rounds to zero: not a negative
        {"0.00;(0.00);zero", "0", "zero"},
        {"0.00;(0.00);zero", "-0.001", "zero"},
        {"0.00;(0.00);zero", "7", "7.00"},
        {"0.00;;zero", "-2", "-2.00"},            // empty negative section: positive with minus
        {"0.00;(0.00);", "0", "0.00"},            // empty zero section: as if absent (default)
        {"0.00;-;-", "0", "-"},                   // a section without digits is its text
        {"0.00;-;-", "-4", "-"},
        {"0.00;(0.00);zero;extra", "0", "zero"},  // a fourth section is not used
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat(QString::fromUtf8(c.format)).format(dec(c.value)), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
}

TEST(NumberFormat, SeparatorsEmptyZeroSectionAndExcelCodes) {
    // The ',' and '.' inside the format are grammar, not output. The arguments give the printed
    // decimal separator first, then the grouping one.
    EXPECT_EQ(NumberFormat("#,##0.00").format(dec("1234567.891"), QLatin1Char(','), QLatin1Char('.')), "1.234.567,89");
    // A null QChar as grouping separator turns grouping off even though the format asks for it.
    EXPECT_EQ(NumberFormat("#,##0.00").format(dec("1234567.891"), QLatin1Char('.'), QChar()), "1234567.89");
    // In Blank mode an empty third section prints nothing for zero, where the default mode falls
    // back to the first section. A value that rounds to zero, such as -0.001, follows the same
    // path.
    const NumberFormat blank("#,##0.00;(#,##0.00);", NumberFormat::EmptyZeroSection::Blank);
    EXPECT_EQ(blank.format(dec("0")), "");
    EXPECT_EQ(blank.format(dec("-0.001")), "");
    EXPECT_EQ(blank.format(dec("-5")), "(5.00)");
    EXPECT_EQ(NumberFormat().format(dec("5")), "");
    struct Case {
        const char* format;
        const char* excel;
    };
    // The exported code is normalised: any grouping comma becomes "#,###" or "#,##0", and literal
    // text is quoted together with its spaces. An empty middle section keeps its place, but an
    // empty zero section is dropped, matching the default mode.
    const Case cases[] = {
        {"#,##0.00", "#,##0.00"},      {",0.00;-,0.00", "#,##0.00;\"-\"#,##0.00"},
        {"###,###", "#,###"},          {"#0.##", "0.##"},
        {"0 'buc'", "0\" buc\""},      {"0.00;;zero", "0.00;;\"zero\""},
        {"0.00;(0.00);", "0.00;\"(\"0.00\")\""}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberFormat(QString::fromUtf8(c.format)).excelCode(), QString::fromUtf8(c.excel)) << c.format;
}

TEST(LikeMatcher, CaseModesShapesAndCharacters) {
    struct Case {
        const char* pattern;
        const char* text;
        bool insensitive;  // result ignoring case
        bool sensitive;    // result comparing case
    };
    // '_' takes one whole character, not one storage unit: "a__" matches "a😀b" although the emoji
    // is two UTF-16 units and four UTF-8 bytes. Case folding covers "ș" and "Ș", but "a" does not
    // match "ă". "%%" is two wildcards, not an escaped percent sign.
    const Case cases[] = {
        {"ab%", "ABC", true, false},    {"ab%", "abC", true, true},     {"AB%", "abc", true, false},
        {"%", "", true, true},          {"", "", true, true},           {"", "x", false, false},
        {"abc", "ABC", true, false},    {"%Bc%", "aBcd", true, true},   {"%bc%", "aBCd", true, false},
        {"a_c", "aȘc", true, true},     {"a__", "a😀b", true, true},    {"_", "😀", true, true},
        {"a%c%e", "aXXcYYe", true, true}, {"a%c%e", "aXXcYY", false, false},
        {"șu%", "ȘURUB", true, false},  {"Șu%", "Șurub", true, true},   {"%rub", "ȘuRUB", true, false},
        {"ab%", "ăb", false, false},    {"50%%", "50%x", true, true},   {"%a_", "bbbab", true, true},
    };
    for (const Case& c : cases) {
        const QString p = QString::fromUtf8(c.pattern);
        const QString t = QString::fromUtf8(c.text);
        // The matcher has separate overloads for UTF-16 and UTF-8 text, and both must agree on
        // every row. The length passed with the UTF-8 form counts bytes, not characters.
        const QByteArray u = t.toUtf8();
        const LikeMatcher ci(p), cs(p, Qt::CaseSensitive);
        EXPECT_EQ(ci.matches(t), c.insensitive) << c.pattern << " / " << c.text;
        EXPECT_EQ(ci.matches(u.constData(), static_cast<int>(u.size())), c.insensitive) << c.pattern << " / " << c.text;
        EXPECT_EQ(cs.matches(t), c.sensitive) << c.pattern << " / " << c.text << " (case)";
        EXPECT_EQ(cs.matches(u.constData(), static_cast<int>(u.size())), c.sensitive) << c.pattern << " / " << c.text << " (case)";
    }
    // A matcher built without a pattern accepts any text, unlike the empty pattern above, which
    // matches only empty text.
    EXPECT_TRUE(LikeMatcher().matches(QStringLiteral("anything")));
}

namespace {

// "Kind:text@pos" of every token up to End or Error.
QStringList lex(const QString& text, const LexRules& rules) {
    // Indexed by the numeric token kind, so the names must stay in the order of the enumerators,
    // and a new kind needs an entry here.
    static const char* kinds[] = {"End", "Number", "Text", "Name", "QuotedName", "Param", "Op", "Error"};
    ExprLexer lexer(text, rules);
    QStringList out;
    // The bound ends the loop if the lexer stops advancing. The longest case has nine tokens; a
    // text with more than 50 would be cut short.
    for (int guard = 0; guard < 50; ++guard) {
        const LexToken t = lexer.next();
        if (t.kind == LexToken::End) break;
        out << QStringLiteral("%1:%2@%3").arg(QLatin1String(kinds[t.kind]), t.text).arg(t.pos);
        if (t.kind == LexToken::Error) {
            out.last() += QStringLiteral("#%1").arg(static_cast<int>(t.error));
            break;
        }
    }
    return out;
}

}  // namespace

TEST(ExprLexer, FilterAndReportRules) {
    LexRules filter;
    // The longest operator wins whatever the list order: ">" comes before ">=" here, yet
    // "suma>=-1.5" yields one ">=" token.
    filter.operators = {"=", "<", ">", "<>", "<=", ">=", "!=", "(", ")"};
    filter.dottedNames = true;
    filter.quotedNames = true;
    // With this flag "-1.5" after an operator is one number. The report rules leave it off, so
    // "a-1" splits into name, operator and number.
    filter.signedNumbers = true;
    LexRules report;
    // "." is an operator here and dottedNames is off, so "RDSCEu.den_eu" gives three tokens, where
    // the filter rules read "t.nume" as one name.
    report.operators = {"+", "-", "*", "/", "(", ")", ",", "."};
    report.parameters = true;
    struct Case {
        const LexRules* rules;
        const char* text;
        QStringList tokens;
    };
    const int e1 = static_cast<int>(LexError::UnterminatedText);
    const int e2 = static_cast<int>(LexError::UnterminatedName);
    const int e3 = static_cast<int>(LexError::MissingParamName);
    const int e4 = static_cast<int>(LexError::UnexpectedChar);
    // Positions count from the opening quote or bracket, while the token text drops the delimiters
    // and folds doubled quotes: 'O''Neil' at 23 gives O'Neil. An unterminated text or name is
    // reported where it opens, and an unexpected character is carried as the error's text.
    const Case cases[] = {
        {&filter, "suma>=-1.5 and t.nume<>'O''Neil'",
         {"Name:suma@0", "Op:>=@4", "Number:-1.5@6", "Name:and@11", "Name:t.nume@15", "Op:<>@21", "Text:O'Neil@23"}},
        {&filter, "[den tav] = \"Cod\" or (x<.5)",
         {"QuotedName:den tav@0", "Op:=@10", "QuotedName:Cod@12", "Name:or@18", "Op:(@21", "Name:x@22", "Op:<@23",
          "Number:.5@24", "Op:)@26"}},
        {&filter, "a = 'open", {"Name:a@0", "Op:=@2", QStringLiteral("Error:@4#%1").arg(e1)}},
        {&filter, "[a = 1", {QStringLiteral("Error:@0#%1").arg(e2)}},
        {&filter, "a + 1", {"Name:a@0", QStringLiteral("Error:+@2#%1").arg(e4)}},
        {&filter, "@p", {QStringLiteral("Error:@@0#%1").arg(e4)}},
        {&report, "RDSCEu.den_eu + @data_sf", {"Name:RDSCEu@0", "Op:.@6", "Name:den_eu@7", "Op:+@14", "Param:data_sf@16"}},
        {&report, "a-1", {"Name:a@0", "Op:-@1", "Number:1@2"}},
        {&report, "sum(val) / 2", {"Name:sum@0", "Op:(@3", "Name:val@4", "Op:)@7", "Op:/@9", "Number:2@11"}},
        {&report, "@ x", {QStringLiteral("Error:@0#%1").arg(e3)}},
        {&report, "\"x\"", {QStringLiteral("Error:\"@0#%1").arg(e4)}},
        {&report, "  ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lex(QString::fromUtf8(c.text), *c.rules), c.tokens) << c.text;
}

namespace {

// "Kind[text]" of every segment; the segments must cover the text.
QStringList scan(const QString& sql) {
    // Must follow the order of the segment kinds, as the number of the kind picks the name.
    static const char* kinds[] = {"Code", "Literal", "QuotedName", "DollarQuoted", "Comment"};
    SqlScanner scanner(sql);
    SqlScanner::Segment s;
    QStringList out;
    qsizetype at = 0;
    while (scanner.next(s)) {
        // Each segment has to start where the previous one ended, so gaps and overlaps both fail.
        // EXPECT is needed because GoogleTest's ASSERT macros do not compile in a function that
        // returns a value.
        EXPECT_EQ(s.begin, at) << sql.toStdString();
        EXPECT_GT(s.end, s.begin) << sql.toStdString();
        at = s.end;
        out << QStringLiteral("%1[%2]").arg(QLatin1String(kinds[static_cast<int>(s.kind)]), sql.mid(s.begin, s.end - s.begin));
    }
    // Even an unclosed quote or comment must run to the end of the text, so no tail is lost. Empty
    // SQL passes with no segments.
    EXPECT_EQ(at, sql.size()) << sql.toStdString();
    return out;
}

}  // namespace

TEST(SqlScanner, QuotesDollarTagsAndComments) {
    struct Case {
        const char* sql;
        QStringList segments;
    };
    // A backslash escapes a quote only after a lone E or e, which itself stays in the code
    // segment; in "se'a\'" the e ends a longer word, so the second quote closes the literal. A
    // dollar quote ends only at its own tag, block comments nest, and a line comment leaves its
    // newline to the code after it.
    const Case cases[] = {
        {"select 'it''s', x", {"Code[select ]", "Literal['it''s']", "Code[, x]"}},
        {"E'a\\'b' || e'c'", {"Code[E]", "Literal['a\\'b']", "Code[ || e]", "Literal['c']"}},
        {"se'a\\'", {"Code[se]", "Literal['a\\']"}},  // no E prefix: the backslash is a character
        {"\"a\"\"b\".c", {"QuotedName[\"a\"\"b\"]", "Code[.c]"}},
        {"$$ 'x $$ y", {"DollarQuoted[$$ 'x $$]", "Code[ y]"}},
        {"$f$ a $$ b $f$;", {"DollarQuoted[$f$ a $$ b $f$]", "Code[;]"}},
        {"select $1, a$b$c", {"Code[select $1, a$b$c]"}},
        {"a -- x 'y\nb", {"Code[a ]", "Comment[-- x 'y]", "Code[\nb]"}},
        {"a /* x /* y */ 'z' */ b", {"Code[a ]", "Comment[/* x /* y */ 'z' */]", "Code[ b]"}},
        {"a - b / c", {"Code[a - b / c]"}},
        {"'open", {"Literal['open]"}},
        {"x /* open", {"Code[x ]", "Comment[/* open]"}},
        {"$t$ open", {"DollarQuoted[$t$ open]"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(scan(QString::fromUtf8(c.sql)), c.segments) << c.sql;
}
