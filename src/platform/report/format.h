#pragma once
// Display formats of report elements.
//
// One format text serves every value type; which part applies depends on
// the value:
//   numbers    "#,##0.00", "0", "0.000", "#,##0.## lei": the grids' grammar
//              (kvo::db::NumberFormat): '0' a digit always written, '#' a
//              digit written when needed, ',' anywhere in the integer part
//              switches thousands grouping on, '.' the decimal point; text
//              around the digits is kept. Up to three sections
//              "pos;neg;zero": the negative section is written for negative
//              values without a minus sign, the zero section for values that
//              round to zero (here an empty zero section writes nothing).
//   dates      Qt's date/time patterns: "dd.MM.yyyy", "dd.MM.yyyy hh:mm".
//   Booleans   "Da;Nu": the first section for true, the second for false.
//   texts      the format is not used.
// Without a format: numbers as stored (decimal point of the project), dates
// "dd.MM.yyyy", date-times "dd.MM.yyyy hh:mm:ss", Booleans "Da"/"Nu".
//
// The decimal point and the thousands separator are the project's (default
// "." and ",", as in the grids: 1,234,567.89).
#include "platform/db/number_format.h"
#include "platform/db/value.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace kvo::report {

struct Separators {
    QChar decimalPoint = QLatin1Char('.');
    QChar thousands = QLatin1Char(',');
};

class DisplayFormat {
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString& text);

    bool isEmpty() const { return text_.isEmpty(); }
    const QString& text() const { return text_; }

    QString format(const kvo::db::Value& value, const Separators& sep) const;

private:
    QString text_;
    QStringList sections_;  // Booleans: "yes;no"
    kvo::db::NumberFormat number_;
};

// A number without format: all stored digits, the project's decimal point.
QString plainNumber(const kvo::db::Decimal& d, const Separators& sep);

}  // namespace kvo::report
