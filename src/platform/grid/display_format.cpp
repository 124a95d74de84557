#include "platform/grid/display_format.h"

#include <QStringList>
#include <cmath>

namespace kvo::grid {

namespace {

FormatSettings& settingsRef() {
    static FormatSettings s;
    return s;
}

struct Section {
    QString prefix;
    QString suffix;
    int intZeros = 0;     // integer digits always shown
    int decRequired = 0;  // decimals always shown
    int decTotal = 0;     // decimals shown at most
    bool group = false;
    bool hasDigits = false;
};

// Splits at ';' outside quotes.
QStringList splitSections(const QString& format) {
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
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

Section parseSection(const QString& s) {
    Section sec;
    bool point = false;
    bool sawZero = false;
    int decIndex = 0;
    QString* literal = &sec.prefix;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = s.indexOf(c, i + 1);
            const int stop = end < 0 ? s.size() : end;
            *literal += s.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            sec.hasDigits = true;
            literal = &sec.suffix;
            if (point) {
                ++decIndex;
                sec.decTotal = decIndex;
                if (c == QLatin1Char('0')) sec.decRequired = decIndex;
            } else {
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
        if (c == QLatin1Char(',') && !point) {
            sec.group = true;
            continue;
        }
        if (c == QLatin1Char(',')) continue;
        *literal += c;
    }
    return sec;
}

QString plainText(const kvo::db::Decimal& v, const FormatSettings& st) {
    QString t = v.normalized().toString();
    if (st.decimalSeparator != QLatin1Char('.')) t.replace(QLatin1Char('.'), st.decimalSeparator);
    return t;
}

QString formatWith(const Section& sec, const kvo::db::Decimal& absValue, bool minus, const FormatSettings& st) {
    if (!sec.hasDigits) return sec.prefix + sec.suffix;
    const kvo::db::Decimal r = absValue.rounded(sec.decTotal);
    const QString digits = r.toString(sec.decTotal);
    const int dot = digits.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? digits : digits.left(dot);
    QString frac = dot < 0 ? QString() : digits.mid(dot + 1);
    while (frac.size() > sec.decRequired && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (intPart == QLatin1String("0")) intPart.clear();
    if (intPart.size() < sec.intZeros) intPart = QString(sec.intZeros - intPart.size(), QLatin1Char('0')) + intPart;
    if (sec.group && intPart.size() > 3) {
        QString g;
        const int n = intPart.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) g += st.thousandSeparator;
            g += intPart[i];
        }
        intPart = g;
    }
    QString out;
    if (minus && !r.isZero()) out += QLatin1Char('-');
    out += sec.prefix;
    out += intPart;
    if (!frac.isEmpty()) {
        out += st.decimalSeparator;
        out += frac;
    }
    out += sec.suffix;
    return out;
}

QString excelSection(const Section& sec) {
    auto quoted = [](const QString& s) {
        if (s.isEmpty()) return QString();
        QString t = s;
        t.remove(QLatin1Char('"'));
        return QLatin1Char('"') + t + QLatin1Char('"');
    };
    if (!sec.hasDigits) return quoted(sec.prefix + sec.suffix);
    QString intPattern;
    if (sec.group) {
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

}  // namespace

const FormatSettings& defaultFormatSettings() { return settingsRef(); }

void setDefaultFormatSettings(const FormatSettings& settings) { settingsRef() = settings; }

QString formatNumber(const QString& format, const kvo::db::Decimal& value, const FormatSettings& settings) {
    if (format.isEmpty()) return plainText(value, settings);
    const QStringList sections = splitSections(format);
    const bool negative = value.isNegative();
    const kvo::db::Decimal absValue = value.abs();
    if (negative && sections.size() > 1 && !sections[1].isEmpty())
        return formatWith(parseSection(sections[1]), absValue, false, settings);
    if (value.isZero() && sections.size() > 2 && !sections[2].isEmpty())
        return formatWith(parseSection(sections[2]), absValue, false, settings);
    return formatWith(parseSection(sections[0]), absValue, negative, settings);
}

QString formatNumber(const QString& format, double value, const FormatSettings& settings) {
    if (!std::isfinite(value)) return QString();
    return formatNumber(format, kvo::db::Decimal::fromDouble(value), settings);
}

QString formatNumber(const QString& format, qint64 value, const FormatSettings& settings) {
    return formatNumber(format, kvo::db::Decimal(static_cast<long long>(value)), settings);
}

QString excelNumberFormat(const QString& format) {
    if (format.isEmpty()) return QString();
    QStringList out;
    for (const QString& s : splitSections(format)) out << (s.isEmpty() ? QString() : excelSection(parseSection(s)));
    while (out.size() > 1 && out.last().isEmpty()) out.removeLast();
    return out.join(QLatin1Char(';'));
}

QString excelDateFormat(const QString& qtFormat) {
    QString out;
    for (int i = 0; i < qtFormat.size(); ++i) {
        const QChar c = qtFormat[i];
        if (c == QLatin1Char('M')) {
            out += QLatin1Char('m');
        } else if (c == QLatin1Char('z')) {
            int n = 0;
            while (i < qtFormat.size() && qtFormat[i] == QLatin1Char('z')) ++n, ++i;
            --i;
            out += QString(n >= 3 ? 3 : 1, QLatin1Char('0'));
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            if (i + 1 < qtFormat.size() && qtFormat[i + 1].toLower() == QLatin1Char('p')) ++i;
            out += QStringLiteral("AM/PM");
        } else if (c == QLatin1Char('\'')) {
            const int end = qtFormat.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? qtFormat.size() : end;
            out += QLatin1Char('"') + qtFormat.mid(i + 1, stop - i - 1) + QLatin1Char('"');
            i = stop;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace kvo::grid
