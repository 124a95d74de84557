/*
 * Turns one stored value into the text an element shows. The constructor parses the format text
 * once, both as a number format and as sections split at semicolons; format() then picks by the
 * value's type which of them applies, falling back to fixed defaults when there is no format text.
 */
#include "platform/report/format.h"

namespace kvo::report {

using kvo::db::Decimal;
using kvo::db::Type;
using kvo::db::Value;

namespace {

Decimal toDecimal(const Value& v) {
    switch (v.type()) {
    case Type::Decimal: return *v.getIf<Decimal>();
    case Type::Double: return Decimal::fromDouble(v.toDouble());
    case Type::Int32:
    case Type::Int64: return Decimal(static_cast<long long>(v.toInt64()));
    default: return v.toDecimal();
    }
}

}  // namespace

QString plainNumber(const Decimal& d, const Separators& sep) {
    QString s = d.toString();
    if (sep.decimalPoint != QLatin1Char('.')) s.replace(QLatin1Char('.'), sep.decimalPoint);
    return s;
}

DisplayFormat::DisplayFormat(const QString& text)
    : text_(text), number_(text, kvo::db::NumberFormat::EmptyZeroSection::Blank) {
    // Without a format sections_ stays empty, so format() writes Booleans as Da or Nu.
    if (text_.isEmpty()) return;
    sections_ = text_.split(QLatin1Char(';'));
}

QString DisplayFormat::format(const Value& value, const Separators& sep) const {
    switch (value.type()) {
    case Type::Null: return QString();
    // Texts pass through unchanged, whatever the format says.
    case Type::String: return *value.getIf<QString>();
    case Type::Bool: {
        const bool b = value.toBool();
        // With "X;Y" true gives X and false Y; a single section such as "X" is not enough and
        // gives Da or Nu.
        if (sections_.size() >= 2) return b ? sections_[0] : sections_[1];
        return b ? QStringLiteral("Da") : QStringLiteral("Nu");
    }
    case Type::Date:
        return value.toDate().toString(text_.isEmpty() ? QStringLiteral("dd.MM.yyyy") : text_);
    case Type::DateTime:
        return value.toDateTime().toString(text_.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : text_);
    case Type::Time:
        return value.toTime().toString(text_.isEmpty() ? QStringLiteral("hh:mm:ss") : text_);
    case Type::Int32:
    case Type::Int64:
    case Type::Double:
    case Type::Decimal: {
        const Decimal d = toDecimal(value);
        if (number_.isEmpty()) {
            if (value.type() == Type::Double) return plainNumber(Decimal::fromDouble(value.toDouble()), sep);
            return plainNumber(d, sep);
        }
        // Only the separators come from sep; sections and rounding are settled by number_.
        return number_.format(d, sep.decimalPoint, sep.thousands);
    }
    case Type::Bytes: return QString();
    }
    return value.toString();
}

}  // namespace kvo::report
