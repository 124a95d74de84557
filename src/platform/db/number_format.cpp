/*
 * Parses a number format into sections once, then writes decimals with them or turns them into an
 * Excel format code. The constructor splits the text and parses each piece; format() picks the
 * section and decides on the minus sign, and write() lays out the digits of the absolute value.
 * Sections are picked by index (0 positive, 1 negative, 2 zero), so an empty piece has to keep its
 * place in sections_.
 */
#include "platform/db/number_format.h"

#include <algorithm>

namespace kvo::db {

// The quotes stay in the pieces, because parseSection needs them to tell quoted text from
// placeholders. "0;'a;b'" gives "0" and "'a;b'"; a trailing ';' adds an empty piece, and an empty
// text gives one empty piece.
QStringList NumberFormat::splitSections(const QString& text) {
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : text) {
        // Only the quote character that opened the text closes it; the other kind is plain text
        // inside.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

NumberFormat::NumberFormat(const QString& text, EmptyZeroSection emptyZero) : text_(text), emptyZero_(emptyZero) {
    if (text_.isEmpty()) return;
    for (const QString& s : splitSections(text_)) sections_.push_back(parseSection(s));
}

NumberFormat::Section NumberFormat::parseSection(const QString& s) {
    Section sec;
    sec.present = true;
    sec.empty = s.isEmpty();
    bool point = false;
    bool sawZero = false;
    int decIndex = 0;
    // Text goes to the prefix until the first placeholder or point, and to the suffix from then
    // on.
    QString* literal = &sec.prefix;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = s.indexOf(c, i + 1);
            // A quote that is not closed takes the rest of the section.
            const qsizetype stop = end < 0 ? s.size() : end;
            *literal += s.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            sec.hasDigits = true;
            literal = &sec.suffix;
            if (point) {
                // decIndex counts the placeholders after the point and decRequired keeps the place
                // of the last '0': "0.0#" ends with decTotal 2 and decRequired 1, "0.#0" with 2
                // and 2.
                ++decIndex;
                sec.decTotal = decIndex;
                if (c == QLatin1Char('0')) sec.decRequired = decIndex;
            } else {
                // From the first '0' on every integer placeholder counts, '#' included: "#,##0"
                // gives 1 and "0##" gives 3.
                if (c == QLatin1Char('0')) sawZero = true;
                if (sawZero) ++sec.intZeros;
            }
            continue;
        }
        if (c == QLatin1Char('.') && !point) {
            point = true;
            // A point before any placeholder (".00") still opens the digits.
            literal = &sec.suffix;
            continue;
        }
        if (c == QLatin1Char(',')) {
            // A comma after the point is dropped; it is neither grouping nor text.
            if (!point) sec.group = true;
            continue;
        }
        *literal += c;
    }
    return sec;
}

QString NumberFormat::write(const Section& sec, const Decimal& absValue, bool minus, QChar decimalPoint,
                            QChar thousands) {
    if (!sec.hasDigits) return sec.prefix + sec.suffix;
    const Decimal r = absValue.rounded(sec.decTotal);
    const QString digits = r.toString(sec.decTotal);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? digits : digits.left(dot);
    QString frac = dot < 0 ? QString() : digits.mid(dot + 1);
    while (frac.size() > sec.decRequired && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    // A lone 0 is taken out so that intZeros alone decides whether it shows: 0.5 becomes "0.50"
    // with "0.00" but ".50" with "#.00".
    if (intPart == QLatin1String("0")) intPart.clear();
    if (intPart.size() < sec.intZeros) intPart.prepend(QString(sec.intZeros - intPart.size(), QLatin1Char('0')));
    if (sec.group && intPart.size() > 3 && !thousands.isNull()) {
        QString g;
        const qsizetype n = intPart.size();
        g.reserve(n + n / 3);
        for (qsizetype i = 0; i < n; ++i) {
            // A separator goes in where the number of digits left is a multiple of 3: in 1234567
            // that is before i = 1 and i = 4, giving 1,234,567. Padding zeros are grouped as well.
            if (i > 0 && (n - i) % 3 == 0) g += thousands;
            g += intPart[i];
        }
        intPart = g;
    }
    QString out;
    out.reserve(sec.prefix.size() + intPart.size() + frac.size() + sec.suffix.size() + 2);
    // The sign stands before the prefix and is left out when rounding leaves zero.
    if (minus && !r.isZero()) out += QLatin1Char('-');
    out += sec.prefix;
    out += intPart;
    // When no decimals are left the point goes too: 1.00 with "0.##" is written "1".
    if (!frac.isEmpty()) {
        out += decimalPoint;
        out += frac;
    }
    out += sec.suffix;
    return out;
}

QString NumberFormat::format(const Decimal& value, QChar decimalPoint, QChar thousands) const {
    if (sections_.empty()) return QString();
    const Section& positive = sections_[0];
    const Decimal absValue = value.abs();
    // Zero is judged before the sign: with "0.00;(0.00)" the value -0.004 is written "0.00", not
    // "(0.00)".
    if (absValue.rounded(positive.decTotal).isZero()) {
        if (sections_.size() > 2) {
            const Section& zero = sections_[2];
            if (!zero.empty) return write(zero, absValue, false, decimalPoint, thousands);
            if (emptyZero_ == EmptyZeroSection::Blank) return QString();
        }
        return write(positive, absValue, false, decimalPoint, thousands);
    }
    if (value.isNegative()) {
        if (sections_.size() > 1 && !sections_[1].empty)
            return write(sections_[1], absValue, false, decimalPoint, thousands);
        return write(positive, absValue, true, decimalPoint, thousands);
    }
    return write(positive, absValue, false, decimalPoint, thousands);
}

QString NumberFormat::excelSection(const Section& sec) {
    auto quoted = [](const QString& s) {
        if (s.isEmpty()) return QString();
        QString t = s;
        // The text is wrapped in double quotes for Excel, so one inside it would end it early.
        t.remove(QLatin1Char('"'));
        return QLatin1Char('"') + t + QLatin1Char('"');
    };
    if (!sec.hasDigits) return quoted(sec.prefix + sec.suffix);
    QString intPattern;
    if (sec.group) {
        // The comma stands before the last three places, which takes at least four: ",0.00" has
        // intZeros 1, so p goes from "###0" to "#,##0". Six zeros give "000,000".
        const int width = std::max(4, sec.intZeros);
        QString p = QString(width - std::min(width, sec.intZeros), QLatin1Char('#')) +
                    QString(std::min(width, sec.intZeros), QLatin1Char('0'));
        p.insert(p.size() - 3, QLatin1Char(','));
        intPattern = p;
    } else {
        intPattern = sec.intZeros > 0 ? QString(sec.intZeros, QLatin1Char('0')) : QStringLiteral("#");
    }
    QString out = quoted(sec.prefix) + intPattern;
    if (sec.decTotal > 0) {
        out += QLatin1Char('.');
        out += QString(sec.decRequired, QLatin1Char('0'));
        out += QString(sec.decTotal - sec.decRequired, QLatin1Char('#'));
    }
    out += quoted(sec.suffix);
    return out;
}

QString NumberFormat::excelCode() const {
    if (text_.isEmpty()) return QString();
    QStringList out;
    for (const Section& s : sections_) out << (s.empty ? QString() : excelSection(s));
    while (out.size() > 1 && out.last().isEmpty()) out.removeLast();
    return out.join(QLatin1Char(';'));
}

}  // namespace kvo::db
