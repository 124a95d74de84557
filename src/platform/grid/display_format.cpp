/*
 * Turns numbers into the text shown in cells and sums, and turns the grid's number and date
 * formats into Excel codes. The formatNumber() overloads for double and qint64 convert to Decimal
 * and end in the Decimal one, which writes plain text or applies a parsed format. Parsed formats
 * stay in a small cache per thread. The default separators are shared by the program, with a
 * version number that moves on each change.
 */
#include "platform/grid/display_format.h"

#include "platform/db/number_format.h"

#include <atomic>
#include <cmath>

namespace kvo::grid {

namespace {

FormatSettings& settingsRef() {
    static FormatSettings s;
    return s;
}

std::atomic<quint64>& settingsVersionRef() {
    static std::atomic<quint64> v{0};
    return v;
}

QString plainText(const kvo::db::Decimal& v, const FormatSettings& st) {
    QString t = v.normalized().toString();
    if (st.decimalSeparator != QLatin1Char('.')) t.replace(QLatin1Char('.'), st.decimalSeparator);
    return t;
}

// Formats parsed lately: a grid paints its columns over and over with a few
// formats, so each text is parsed once rather than once per cell.
const kvo::db::NumberFormat& parsed(const QString& format) {
    struct Entry {
        QString text;
        kvo::db::NumberFormat format;
    };
    constexpr int kSlots = 8;
    // Each thread has its own slots, so no lock is needed. The returned reference holds only until
    // its slot is reused, so use it at once.
    thread_local Entry cache[kSlots];
    thread_local int nextSlot = 0;
    for (const Entry& e : cache)
        if (!e.format.isEmpty() && e.text == format) return e.format;
    Entry& e = cache[nextSlot];
    // Slots are refilled in turn, 0 to 7 and then 0 again, however recently one was used.
    nextSlot = (nextSlot + 1) % kSlots;
    e.text = format;
    e.format = kvo::db::NumberFormat(format);
    return e.format;
}

}  // namespace

const FormatSettings& defaultFormatSettings() { return settingsRef(); }

void setDefaultFormatSettings(const FormatSettings& settings) {
    settingsRef() = settings;
    ++settingsVersionRef();
}

quint64 defaultFormatSettingsVersion() { return settingsVersionRef().load(); }

QString formatNumber(const QString& format, const kvo::db::Decimal& value, const FormatSettings& settings) {
    if (format.isEmpty()) return plainText(value, settings);
    return parsed(format).format(value, settings.decimalSeparator, settings.thousandSeparator);
}

QString formatNumber(const QString& format, double value, const FormatSettings& settings) {
    // Infinity and NaN have no decimal form and show as blank.
    if (!std::isfinite(value)) return QString();
    return formatNumber(format, kvo::db::Decimal::fromDouble(value), settings);
}

QString formatNumber(const QString& format, qint64 value, const FormatSettings& settings) {
    return formatNumber(format, kvo::db::Decimal(static_cast<long long>(value)), settings);
}

QString excelNumberFormat(const QString& format) { return kvo::db::NumberFormat(format).excelCode(); }

QString excelDateFormat(const QString& qtFormat) {
    QString out;
    for (int i = 0; i < qtFormat.size(); ++i) {
        const QChar c = qtFormat[i];
        if (c == QLatin1Char('M')) {
            out += QLatin1Char('m');
        } else if (c == QLatin1Char('z')) {
            // A run of z is taken whole: zzz gives 000, z or zz gives 0.
            int n = 0;
            while (i < qtFormat.size() && qtFormat[i] == QLatin1Char('z')) ++n, ++i;
            --i;
            out += QString(n >= 3 ? 3 : 1, QLatin1Char('0'));
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            if (i + 1 < qtFormat.size() && qtFormat[i + 1].toLower() == QLatin1Char('p')) ++i;
            out += QStringLiteral("AM/PM");
        } else if (c == QLatin1Char('\'')) {
            const int end = qtFormat.indexOf(QLatin1Char('\''), i + 1);
            // An unclosed quote takes the rest of the format as literal text.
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
