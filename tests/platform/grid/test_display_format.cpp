// Display formats of numeric columns and sums, and their Excel equivalents.
#include "platform/grid/display_format.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using kvo::db::Decimal;
using kvo::grid::FormatSettings;
using kvo::grid::formatNumber;

namespace {
// Building the value from text keeps a tie such as 2.345 from being shifted by binary rounding
// before it reaches the formatter.
Decimal dec(const char* s) { return Decimal::fromString(QString::fromLatin1(s)); }
}  // namespace

TEST(DisplayFormat, FormatsLikeTheScreensWriteThem) {
    struct Case {
        const char* format;
        const char* value;
        const char* text;
    };
    // Rounding comes before the choice of sign and grouping: 999.999 carries into a new thousands
    // group, and -0.001 loses its minus. An empty format still drops trailing zeros, so 12.500
    // gives 12.5.
    const Case cases[] = {
        {"#,##0.00", "1234567.891", "1,234,567.89"},
        {"#,##0.00", "-1234.5", "-1,234.50"},
        {"#,##0.00", "0", "0.00"},
        {"#,##0.00", "2.345", "2.35"},        // half away from zero
        {"#,##0.00", "-2.345", "-2.35"},
        {"#,##0.00", "-0.001", "0.00"},       // no "-0.00"
        {"#,##0.00", "999.999", "1,000.00"},
        {"###,###", "1234567", "1,234,567"},
        {"###,###", "0", ""},                 // no required digit
        {"###,###", "12.6", "13"},
        {"###,###.##", "1234.5", "1,234.5"},
        {"###,###.##", "1234", "1,234"},
        {"##,###.##", "0.25", ".25"},
        {",0.00;-,0.00", "-1234.5", "-1,234.50"},
        {",0.00;-,0.00", "1234.5", "1,234.50"},
        {"#0.##", "5.10", "5.1"},
        {"#0.##", "0.004", "0"},
        {"0.00;(0.00);zero", "-3", "(3.00)"},
        {"0.00;(0.00);zero", "0", "zero"},
        {"\"RON \"#,##0", "1500", "RON 1,500"},
        {"0 'buc'", "7", "7 buc"},
        {"000", "7", "007"},
        {"", "12.500", "12.5"},
        {"", "-0.10", "-0.1"},
    };
    for (const Case& c : cases) {
        // All rows share this assertion, so the streamed format and value identify the one that
        // failed; later rows still run.
        EXPECT_EQ(formatNumber(QString::fromLatin1(c.format), dec(c.value)), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
    }
}

TEST(DisplayFormat, DoublesRoundDecimallyAndSeparatorsAreSettings) {
    EXPECT_EQ(formatNumber("0.00", 2.345), "2.35");  // 2.345 is 2.34499... in binary
    // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00.
    EXPECT_EQ(formatNumber("0.00", 1.005), "1.01");
    EXPECT_EQ(formatNumber("#,##0.00", std::nan("")), "");
    EXPECT_EQ(formatNumber("#,##0", qint64(-9876543)), "-9,876,543");
    // Decimal separator first, then group separator. Format strings keep using '.' and ',' as
    // placeholders whatever these settings are.
    const FormatSettings ro{QLatin1Char(','), QLatin1Char('.')};
    EXPECT_EQ(formatNumber("#,##0.00", dec("1234567.891"), ro), "1.234.567,89");
    EXPECT_EQ(formatNumber("", dec("0.5"), ro), "0,5");
}

TEST(DisplayFormat, ExcelCodes) {
    using kvo::grid::excelNumberFormat;
    EXPECT_EQ(excelNumberFormat("#,##0.00"), "#,##0.00");
    // The bare leading comma becomes an explicit #,##0 group, and the literal minus is quoted.
    EXPECT_EQ(excelNumberFormat(",0.00;-,0.00"), "#,##0.00;\"-\"#,##0.00");
    EXPECT_EQ(excelNumberFormat("###,###"), "#,###");
    EXPECT_EQ(excelNumberFormat("###,###.##"), "#,###.##");
    EXPECT_EQ(excelNumberFormat("#0.##"), "0.##");
    // The space before the quoted text moves inside the Excel literal.
    EXPECT_EQ(excelNumberFormat("0 'buc'"), "0\" buc\"");
    EXPECT_EQ(excelNumberFormat(""), "");
    // Months and minutes both become mm; Excel reads it as minutes next to hh or ss.
    EXPECT_EQ(kvo::grid::excelDateFormat("dd.MM.yyyy hh:mm:ss.zzz"), "dd.mm.yyyy hh:mm:ss.000");
}
