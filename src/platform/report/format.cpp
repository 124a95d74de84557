#include "platform/report/format.h"

#include <QStringList>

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

DisplayFormat::DisplayFormat(const QString& text) : text_(text) {
    if (text_.isEmpty()) return;
    sections_ = text_.split(QLatin1Char(';'));
    numSections_ = std::min<int>(3, static_cast<int>(sections_.size()));
    for (int i = 0; i < numSections_; ++i) num_[i] = parseSection(sections_[i]);
}

DisplayFormat::NumberSection DisplayFormat::parseSection(const QString& s) {
    NumberSection r;
    int first = -1, last = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (first < 0) first = i;
            last = i;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && first >= 0) {
            // separators count only between digit placeholders (or a trailing point)
            last = i;
        }
    }
    if (first < 0) {
        r.literal = true;
        r.prefix = s;
        return r;
    }
    // a trailing ',' or '.' after the last digit belongs to the suffix
    while (last > first && !(s[last] == QLatin1Char('0') || s[last] == QLatin1Char('#'))) --last;
    r.prefix = s.left(first);
    r.suffix = s.mid(last + 1);
    const QString pat = s.mid(first, last - first + 1);
    const int point = pat.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pat : pat.left(point);
    const QString fracPart = point < 0 ? QString() : pat.mid(point + 1);
    r.grouping = intPart.contains(QLatin1Char(','));
    for (QChar c : intPart)
        if (c == QLatin1Char('0')) ++r.minInt;
    for (QChar c : fracPart) {
        if (c == QLatin1Char('0')) {
            ++r.minDecimals;
            ++r.maxDecimals;
        } else if (c == QLatin1Char('#')) {
            ++r.maxDecimals;
        }
    }
    return r;
}

QString DisplayFormat::formatNumber(const Decimal& abs, const NumberSection& s, const Separators& sep) {
    if (s.literal) return s.prefix;
    const Decimal r = abs.rounded(s.maxDecimals);
    QString digits = r.toString(s.maxDecimals);  // "1234.50"
    QString intDigits = digits, frac;
    const int p = digits.indexOf(QLatin1Char('.'));
    if (p >= 0) {
        intDigits = digits.left(p);
        frac = digits.mid(p + 1);
    }
    while (frac.size() > s.minDecimals && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    // integer digits: strip leading zeros down to minInt ("0" with minInt 0 gives "")
    int lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == QLatin1Char('0')) ++lead;
    intDigits = intDigits.mid(lead);
    while (intDigits.size() < s.minInt) intDigits.prepend(QLatin1Char('0'));
    if (s.grouping && intDigits.size() > 3 && !sep.thousands.isNull()) {
        QString g;
        g.reserve(intDigits.size() + intDigits.size() / 3);
        const int n = static_cast<int>(intDigits.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) g.append(sep.thousands);
            g.append(intDigits[i]);
        }
        intDigits = g;
    }
    QString out = s.prefix;
    out += intDigits;
    if (!frac.isEmpty()) {
        out += sep.decimalPoint;
        out += frac;
    }
    out += s.suffix;
    return out;
}

QString DisplayFormat::format(const Value& value, const Separators& sep) const {
    switch (value.type()) {
    case Type::Null: return QString();
    case Type::String: return *value.getIf<QString>();
    case Type::Bool: {
        const bool b = value.toBool();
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
        if (numSections_ == 0) {
            if (value.type() == Type::Double) return plainNumber(Decimal::fromDouble(value.toDouble()), sep);
            return plainNumber(d, sep);
        }
        const bool neg = d.isNegative();
        const Decimal a = d.abs();
        if (numSections_ >= 3 && a.rounded(num_[0].maxDecimals).isZero()) return formatNumber(a, num_[2], sep);
        if (neg && numSections_ >= 2) return formatNumber(a, num_[1], sep);
        QString s = formatNumber(a, num_[0], sep);
        if (neg && !a.rounded(num_[0].maxDecimals).isZero()) s.prepend(QLatin1Char('-'));
        return s;
    }
    case Type::Bytes: return QString();
    }
    return value.toString();
}

}  // namespace kvo::report
