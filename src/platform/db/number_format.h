#pragma once
// NumberFormat: the one number-format grammar of the program, used by the
// grids (column and footer formats) and by the report engine.
//
//   "#,##0.00", "###,###", ",0.00;-,0.00", "#0.##", "0.00;(0.00);zero",
//   "\"RON \"#,##0", "0 'buc'"
//
//   up to three sections separated by ';' (outside quotes): positive (also
//   zero and negative when alone), negative (written without a minus sign),
//   zero; a negative section left empty ("0.00;;zero") means the positive
//   one with a minus sign; an empty zero section follows EmptyZeroSection;
//   '0' a digit that is always written, '#' a digit written when needed (the
//   leftmost '0' of the integer part and the rightmost '0' of the fraction
//   fix how many digits are always written);
//   '.' the decimal point (the placeholders after it give the decimals);
//   ',' anywhere before the point turns thousands grouping on;
//   text in single or double quotes, and any other character, is written as
//   it stands: before the first placeholder as a prefix, after it as a
//   suffix. A section without any placeholder is written as its text.
//
// Rounding is decimal, half away from zero. A value that rounds to zero with
// the positive section's decimals counts as zero (the zero section when
// there is one, else the positive section; never "-0.00").
#include "platform/db/decimal.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvo::db {

class NumberFormat {
public:
    // What an empty third section ("#,##0.00;(#,##0.00);") means.
    enum class EmptyZeroSection {
        UsePositive,  // as if absent: zero is written by the positive section
        Blank,        // zero is written as nothing
    };

    NumberFormat() = default;
    explicit NumberFormat(const QString& text, EmptyZeroSection emptyZero = EmptyZeroSection::UsePositive);

    const QString& text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

    // The value written with the given separators (a null thousands
    // separator writes no grouping). An empty format writes nothing: callers
    // choose their own text for unformatted numbers.
    QString format(const Decimal& value, QChar decimalPoint = QLatin1Char('.'),
                   QChar thousands = QLatin1Char(',')) const;

    // The same format as an Excel number format code ("," grouping written
    // the way Excel wants it: ",0.00;-,0.00" -> "#,##0.00;\"-\"#,##0.00").
    // Empty stays empty (Excel's General).
    QString excelCode() const;

    // The sections of a format text, split at ';' outside quotes.
    static QStringList splitSections(const QString& text);

private:
    struct Section {
        bool present = false;  // written in the text (even if empty)
        bool empty = true;     // nothing between the separators
        QString prefix;
        QString suffix;
        int intZeros = 0;      // integer digits always written
        int decRequired = 0;   // decimals always written
        int decTotal = 0;      // decimals written at most
        bool group = false;
        bool hasDigits = false;
    };
    static Section parseSection(const QString& s);
    static QString write(const Section& sec, const Decimal& absValue, bool minus, QChar decimalPoint,
                         QChar thousands);
    static QString excelSection(const Section& sec);

    QString text_;
    EmptyZeroSection emptyZero_ = EmptyZeroSection::UsePositive;
    std::vector<Section> sections_;  // every section of the text (Excel writes them all)
};

}  // namespace kvo::db
