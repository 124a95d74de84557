/*
 * Converts between the server's text, the typed Value and QVariant. Server text enters through
 * Value::fromPgText, which picks a parser in pgtext by the column's type. The Value accessors then
 * convert what is stored to the type asked for, and give zero, false, or an empty or invalid
 * object where there is no conversion. Strings go through the same pgtext parsers for integers,
 * doubles, dates and times, while booleans and decimals have their own readers. toPgText goes the
 * other way and shares the date and time formatting with toString.
 */
#include "platform/db/value.h"

#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kvo::db {

// The switch has no default, so a compiler can warn when a new Type lacks a name; the final "?"
// serves values outside the enumeration.
const char* typeName(Type t) {
    switch (t) {
    case Type::Null: return "null";
    case Type::Bool: return "bool";
    case Type::Int32: return "int32";
    case Type::Int64: return "int64";
    case Type::Double: return "double";
    case Type::Decimal: return "decimal";
    case Type::Date: return "date";
    case Type::DateTime: return "datetime";
    case Type::Time: return "time";
    case Type::String: return "string";
    case Type::Bytes: return "bytes";
    }
    return "?";
}

namespace pgtext {

// Decides by the first character, so "t", "true", "yes" and "1" are all true. Only "on" needs the
// second character, to tell it from "off".
bool parseBool(const char* s, int len) {
    if (len <= 0) return false;
    switch (s[0]) {
    case 't': case 'T': case 'y': case 'Y': case '1': return true;
    case 'o': case 'O': return len > 1 && (s[1] == 'n' || s[1] == 'N');
    default: return false;
    }
}

// A negative len means that the text ends at its NUL. Text that is not a number gives 0, which
// only ok tells apart from a real zero.
qint64 parseInt64(const char* s, int len, bool* ok) {
    if (len < 0) {
        // The usual form, [-]digits ending at the NUL, up to 18 digits (no
        // overflow possible); anything else is measured and read below.
        int i = s[0] == '-' ? 1 : 0;
        const int start = i;
        qint64 v = 0;
        while (s[i] >= '0' && s[i] <= '9' && i - start < 18) v = v * 10 + (s[i++] - '0');
        // A 19th digit would still stand at s[i] and fail this test, which sends longer numbers to
        // the checked loop below.
        if (s[i] == 0 && i > start) {
            if (ok) *ok = true;
            // start is 1 exactly when a minus sign was read.
            return start ? -v : v;
        }
        len = static_cast<int>(std::strlen(s));
    }
    int i = 0;
    while (i < len && s[i] == ' ') ++i;
    bool neg = false;
    if (i < len && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    const int start = i;
    unsigned long long v = 0;
    bool good = true;
    for (; i < len && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Tests before multiplying that v * 10 + 9 still fits. After a failure v may wrap, which
        // is defined for unsigned numbers, and its value is no longer used.
        if (v > (std::numeric_limits<unsigned long long>::max() - 9) / 10) good = false;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    // At least one digit must come before any point, so ".5" is refused.
    if (i == start) good = false;
    if (i < len) {
        // A fractional text ("12.50") gives its whole part; anything else is not a number.
        if (s[i] == '.') {
            ++i;
            while (i < len && s[i] >= '0' && s[i] <= '9') ++i;
        }
        while (i < len && s[i] == ' ') ++i;
        if (i < len) good = false;
    }
    if (ok) *ok = good;
    if (!good) return 0;
    if (neg) return v > 9223372036854775808ULL ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(v);
    // A number that fits 64 unsigned bits but not qint64 is clamped with ok still true:
    // 9300000000000000000 gives 9223372036854775807. One that fails the loop's overflow test, such
    // as 100000000000000000000, has already returned 0 with ok false.
    return v > 9223372036854775807ULL ? std::numeric_limits<qint64>::max() : static_cast<qint64>(v);
}

// Needs the real length: a negative len is not measured here as it is in parseInt64. Leading
// spaces are skipped, trailing ones make the text invalid.
double parseDouble(const char* s, int len, bool* ok) {
    while (len > 0 && *s == ' ') {
        ++s;
        --len;
    }
    // std::from_chars does not accept a leading plus sign.
    if (len > 0 && *s == '+') {
        ++s;
        --len;
    }
    // The server's usual numeric text, [-]digits.digits with at most 15
    // digits: the digits as an integer and one division by an exact power of
    // ten give the correctly rounded value, the one std::from_chars gives.
    if (len > 0 && len <= 17) {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                            1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const char* p = s + (*s == '-' ? 1 : 0);
        const char* const end = s + len;
        unsigned long long m = 0;
        int intDigits = 0, fracDigits = 0;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0'), ++intDigits;
        if (p < end && *p == '.') {
            ++p;
            while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0'), ++fracDigits;
            if (fracDigits == 0) intDigits = 0;  // "5.": left to the full parser
        }
        // The whole text must be used up, so an exponent, "NaN" or a stray character goes on to
        // std::from_chars.
        if (p == end && intDigits > 0 && intDigits + fracDigits <= 15) {
            if (ok) *ok = true;
            // "-12.50" gives m = 1250 and fracDigits = 2, so 1250 / 100 = 12.5, then negated.
            // Negating the double and not m keeps the sign of "-0".
            const double v = static_cast<double>(m) / kPow10[fracDigits];
            return *s == '-' ? -v : v;
        }
    }
    double v = 0;
    auto r = std::from_chars(s, s + len, v);
    // A number followed by other text counts as a failure, as does one outside double's range;
    // both return 0.
    const bool good = r.ec == std::errc() && r.ptr == s + len;
    if (ok) *ok = good;
    return good ? v : 0.0;
}

namespace {
// Reads exactly n characters without knowing the text's length, so callers check the length first.
// The result is -1 when one of them is not a digit.
inline int digits(const char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = s[i] - '0';
        if (d < 0 || d > 9) return -1;
        v = v * 10 + d;
    }
    return v;
}

// Parses "HH:MM:SS[.ffffff]" at s; returns the characters used, 0 on failure.
int parseTimeAt(const char* s, int len, QTime* out) {
    if (len < 8 || s[2] != ':' || s[5] != ':') return 0;
    const int h = digits(s, 2), m = digits(s + 3, 2), sec = digits(s + 6, 2);
    if (h < 0 || m < 0 || sec < 0) return 0;
    int i = 8, ms = 0;
    if (i < len && s[i] == '.') {
        ++i;
        int n = 0;
        while (i < len && s[i] >= '0' && s[i] <= '9') {
            // Keeps the first three decimals and drops the rest without rounding: .123987 gives
            // 123 ms.
            if (n < 3) ms = ms * 10 + (s[i] - '0');
            ++n;
            ++i;
        }
        // Fills short fractions up to milliseconds: .5 leaves ms = 5 and n = 1, and two rounds
        // make it 500.
        for (; n < 3; ++n) ms *= 10;
    }
    // The server accepts 24:00:00 as the end of a day, which QTime cannot hold; the last
    // millisecond of the day stands for it.
    if (h == 24) {
        *out = QTime(23, 59, 59, 999);
    } else {
        *out = QTime(h, m, sec, ms);
    }
    // The count says that the text had the right shape, not that the time exists: "25:00:00"
    // returns 8 with an invalid QTime.
    return i;
}
}  // namespace

namespace {
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Julian day of a Gregorian date of year 1 or later, month 1-12 (the
// server only sends valid dates): the days of the whole years before it,
// of the months before it and its day. Unsigned, so that every division by
// a constant is a multiplication.
inline QDate gregorian(int y, int m, int d) {
    // Indexed by the month itself, so entry 0 is only a filler. The counts are those of a common
    // year; the leap day is added separately from March on.
    static constexpr unsigned kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const auto year = static_cast<quint64>(y), before = year - 1;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // For 2024-03-01, before is 2023: 738395 + 505 - 20 + 5 + 59 + 1 + 1 = 738946 days, which
    // gives Julian day 2460371.
    const quint64 days = 365 * before + before / 4 - before / 100 + before / 400 + kDaysBefore[m] +
                         static_cast<unsigned>(m > 2 && leap) + static_cast<unsigned>(d);
    // Julian day 1721426 is 1 January of year 1.
    return QDate::fromJulianDay(1721425 + static_cast<qint64>(days));
}
}  // namespace

// Reads a day with a year of four or more digits. Text of another shape gives an invalid QDate;
// text after the day is tolerated when the length is given or measured.
QDate parseDate(const char* s, int len) {
    // The usual form "YYYY-MM-DD"; with len < 0 the text ends at its NUL
    // (checked left to right, so a shorter text is never read past its end).
    if ((len == 10 || len < 0) && isDigit(s[0]) && isDigit(s[1]) && isDigit(s[2]) && isDigit(s[3]) && s[4] == '-' &&
        isDigit(s[5]) && isDigit(s[6]) && s[7] == '-' && isDigit(s[8]) && isDigit(s[9]) && (len == 10 || s[10] == 0)) {
        const int y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
        const int m = (s[5] - '0') * 10 + (s[6] - '0'), d = (s[8] - '0') * 10 + (s[9] - '0');
        if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return QDate();
        return gregorian(y, m, d);
    }
    if (len < 0) len = static_cast<int>(std::strlen(s));
    // Years beyond 9999 have more digits; find the first '-' after the year.
    int y = 0, i = 0;
    while (i < len && s[i] >= '0' && s[i] <= '9') y = y * 10 + (s[i++] - '0');
    // The year needs four digits and "-MM-DD" six more characters, which also keeps the reads
    // below inside the text. "infinity" has no leading digits and ends here as an invalid date.
    if (i < 4 || i + 6 > len || s[i] != '-' || s[i + 3] != '-') return QDate();
    const int m = digits(s + i + 1, 2), d = digits(s + i + 4, 2);
    if (m < 0 || d < 0) return QDate();
    // Years before 1 are negative in QDate, with no year 0: "0044-03-15 BC" becomes year -44. This
    // comes before the Gregorian arithmetic, which works from year 1 on.
    if (i + 6 < len && len - (i + 6) >= 3 && std::memcmp(s + len - 3, " BC", 3) == 0) return QDate(-y, m, d);
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return QDate();
    return gregorian(y, m, d);
}

// Reads date, time and offset from left to right, with i as the position reached. In "2024-05-06
// 07:08:09.5+02" the date takes 10 characters, the time 10 more after the separator, and the rest
// is the offset.
QDateTime parseDateTime(const char* s, int len) {
    int i = 0;
    while (i < len && s[i] != ' ' && s[i] != 'T') ++i;
    const QDate date = parseDate(s, i);
    if (!date.isValid()) return QDateTime();
    // A date alone means midnight, local time.
    if (i >= len) return QDateTime(date, QTime(0, 0));
    ++i;
    QTime time;
    const int used = parseTimeAt(s + i, len - i, &time);
    if (used == 0) return QDateTime();
    i += used;
    if (i < len && (s[i] == '+' || s[i] == '-')) {
        const int sign = s[i] == '-' ? -1 : 1;
        ++i;
        // The hours of the offset are required; minutes and seconds are optional, since the server
        // writes "+02" for whole hours.
        if (i + 2 > len) return QDateTime();
        const int hh = digits(s + i, 2);
        if (hh < 0) return QDateTime();
        int off = hh * 3600;
        i += 2;
        if (i + 3 <= len && s[i] == ':') {
            const int mm = digits(s + i + 1, 2);
            if (mm > 0) off += mm * 60;
            i += 3;
            if (i + 3 <= len && s[i] == ':') {
                const int ss = digits(s + i + 1, 2);
                if (ss > 0) off += ss;
            }
        }
        // The sign applies to the whole sum: "-03:30" is -(3 * 3600 + 30 * 60) = -12600 seconds.
        // Applied to the hours alone, it would let the minutes pull the wrong way.
        return QDateTime(date, time, Qt::OffsetFromUTC, sign * off);
    }
    // Text without an offset is taken as local time; dateTimeText() leaves the offset out for such
    // values in turn.
    return QDateTime(date, time, Qt::LocalTime);
}

// Only the time at the start is read; text after it is ignored. len must be the real length, as
// anything below 8 fails.
QTime parseTime(const char* s, int len) {
    QTime t;
    return parseTimeAt(s, len, &t) ? t : QTime();
}

QByteArray parseBytea(const char* s, int len) {
    // The hex format: \x4142 becomes the two bytes AB. fromRawData only wraps the text, and
    // fromHex builds a new array, so the result does not depend on s staying alive.
    if (len >= 2 && s[0] == '\\' && s[1] == 'x') return QByteArray::fromHex(QByteArray::fromRawData(s + 2, len - 2));
    // Escape format (bytea_output = escape).
    QByteArray out;
    // Each escape shrinks, so the output is never longer than the input.
    out.reserve(len);
    for (int i = 0; i < len; ++i) {
        // Tested before the octal form, because a doubled backslash followed by two more
        // characters would match that test too.
        if (s[i] == '\\' && i + 1 < len && s[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (s[i] == '\\' && i + 3 < len) {
            // Three octal digits make one byte: \101 is 64 + 0 + 1 = 65, the letter A.
            out += static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace pgtext

namespace {

// std::to_chars writes the shortest digits that read back as the same double, so 0.1 stays "0.1".
// NaN and the infinities are spelled as the server spells them.
QString doubleText(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // std::to_chars writes no NUL, so the length comes from the end pointer.
    return QString::fromLatin1(buf, r.ptr - buf);
}

// The server's text of a day; the years before 1 as it writes them, with
// " BC" after the year counted back (QDate's year -1 is 1 BC).
QString dayText(const QDate& d) {
    const int y = d.year();
    return QString::asprintf("%04d-%02d-%02d", y < 0 ? -y : y, d.month(), d.day());
}
const QLatin1String kBc(" BC");

QString dateText(const QDate& d) {
    if (!d.isValid()) return {};
    return d.year() < 0 ? dayText(d) + kBc : dayText(d);
}

QString timeText(const QTime& t) {
    if (!t.isValid()) return {};
    // Milliseconds appear only when there are some: 07:08:09 or 07:08:09.500.
    return t.msec() ? t.toString(QStringLiteral("HH:mm:ss.zzz")) : t.toString(QStringLiteral("HH:mm:ss"));
}

// toString() calls this without the offset, toPgText() with it.
QString dateTimeText(const QDateTime& dt, bool withOffset) {
    if (!dt.isValid()) return {};
    QString s = dayText(dt.date()) + QLatin1Char(' ') + timeText(dt.time());
    if (withOffset && dt.timeSpec() != Qt::LocalTime) {
        const int off = dt.offsetFromUtc();
        const int a = off < 0 ? -off : off;
        // Works on the absolute value, so the sign is printed once: -12600 gives 3 hours and 210 %
        // 60 = 30 minutes, "-03:30".
        s += QString::asprintf("%c%02d:%02d", off < 0 ? '-' : '+', a / 3600, (a / 60) % 60);
    }
    // The era goes last, after the time and the offset, which is why the date is built with
    // dayText() and not dateText().
    if (dt.date().year() < 0) s += kBc;
    return s;
}

// Compares whole words, unlike pgtext::parseBool: "total" is false here, though it starts with a
// t.
bool textIsTrue(const QString& s) {
    const QString t = s.trimmed().toLower();
    return t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("y") ||
           t == QLatin1String("yes") || t == QLatin1String("on");
}

}  // namespace

// Text for display and string conversion. A DateTime loses its offset here, and bytes are read as
// UTF-8; toPgText() treats both differently.
QString Value::toString() const {
    switch (type()) {
    case Type::Null: return {};
    case Type::Bool: return std::get<bool>(v_) ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int32: return QString::number(std::get<qint32>(v_));
    case Type::Int64: return QString::number(std::get<qint64>(v_));
    case Type::Double: return doubleText(std::get<double>(v_));
    case Type::Decimal: return std::get<Decimal>(v_).toString();
    case Type::Date: return dateText(std::get<QDate>(v_));
    case Type::DateTime: return dateTimeText(std::get<QDateTime>(v_), false);
    case Type::Time: return timeText(std::get<QTime>(v_));
    case Type::String: return std::get<QString>(v_);
    case Type::Bytes: return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return {};
}

qint64 Value::toInt64() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int32: return std::get<qint32>(v_);
    case Type::Int64: return std::get<qint64>(v_);
    case Type::Double: {
        const double d = std::get<double>(v_);
        // NaN and the infinities have no integer value, and casting them would be undefined. For
        // ordinary values the cast cuts the fraction: -2.7 gives -2.
        if (!std::isfinite(d)) return 0;
        return static_cast<qint64>(d);
    }
    case Type::Decimal:
        try {
            return std::get<Decimal>(v_).toInt64();
        } catch (const std::exception&) {
            // An exception from Decimal becomes 0, in line with the other conversions that find no
            // number.
            return 0;
        }
    case Type::String: {
        // Trimming removes tabs and line breaks too, while the parser skips only spaces. The bytes
        // are held in u because the parser reads them through a pointer.
        const QByteArray u = std::get<QString>(v_).trimmed().toUtf8();
        return pgtext::parseInt64(u.constData(), static_cast<int>(u.size()));
    }
    default: return 0;
    }
}

// A value outside int's range keeps its low 32 bits, so 4294967297 gives 1. Use toInt64() where
// larger values can occur.
int Value::toInt() const { return static_cast<int>(toInt64()); }

double Value::toDouble() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int32: return std::get<qint32>(v_);
    // Integers beyond 2^53 may lose their last digits in a double.
    case Type::Int64: return static_cast<double>(std::get<qint64>(v_));
    case Type::Double: return std::get<double>(v_);
    case Type::Decimal: return std::get<Decimal>(v_).toDouble();
    case Type::String: {
        const QByteArray u = std::get<QString>(v_).trimmed().toUtf8();
        return pgtext::parseDouble(u.constData(), static_cast<int>(u.size()));
    }
    default: return 0;
    }
}

Decimal Value::toDecimal() const {
    switch (type()) {
    case Type::Bool: return Decimal(std::get<bool>(v_) ? 1 : 0);
    case Type::Int32: return Decimal(std::get<qint32>(v_));
    case Type::Int64: return Decimal(static_cast<long long>(std::get<qint64>(v_)));
    case Type::Double:
        // A double that Decimal refuses with an exception gives a default Decimal.
        try {
            return Decimal::fromDouble(std::get<double>(v_));
        } catch (const std::exception&) {
            return Decimal();
        }
    case Type::Decimal: return std::get<Decimal>(v_);
    // No try block surrounds this case, so an exception from Decimal::fromString would reach the
    // caller.
    case Type::String: return Decimal::fromString(std::get<QString>(v_));
    default: return Decimal();
    }
}

// Numbers are true when not zero, which makes NaN true. Null, dates, times and bytes are false
// whatever they hold.
bool Value::toBool() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int32: return std::get<qint32>(v_) != 0;
    case Type::Int64: return std::get<qint64>(v_) != 0;
    case Type::Double: return std::get<double>(v_) != 0;
    case Type::Decimal: return !std::get<Decimal>(v_).isZero();
    case Type::String: return textIsTrue(std::get<QString>(v_));
    default: return false;
    }
}

QDate Value::toDate() const {
    switch (type()) {
    case Type::Date: return std::get<QDate>(v_);
    case Type::DateTime: return std::get<QDateTime>(v_).date();
    case Type::String: {
        const QByteArray u = std::get<QString>(v_).trimmed().toUtf8();
        // parseDate ignores text after the day, so "2024-05-06 07:08:09" gives its date at this
        // step.
        QDate d = pgtext::parseDate(u.constData(), static_cast<int>(u.size()));
        if (!d.isValid()) d = pgtext::parseDateTime(u.constData(), static_cast<int>(u.size())).date();
        return d;
    }
    default: return QDate();
    }
}

QDateTime Value::toDateTime() const {
    switch (type()) {
    case Type::Date: {
        const QDate d = std::get<QDate>(v_);
        // The date starts at local midnight; an invalid one stays invalid and does not gain a
        // time.
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    case Type::DateTime: return std::get<QDateTime>(v_);
    case Type::String: {
        const QByteArray u = std::get<QString>(v_).trimmed().toUtf8();
        return pgtext::parseDateTime(u.constData(), static_cast<int>(u.size()));
    }
    default: return QDateTime();
    }
}

QTime Value::toTime() const {
    switch (type()) {
    case Type::Time: return std::get<QTime>(v_);
    case Type::DateTime: return std::get<QDateTime>(v_).time();
    // The string must start with the time. A full date and time fails the check for colons and
    // gives an invalid QTime.
    case Type::String: {
        const QByteArray u = std::get<QString>(v_).trimmed().toUtf8();
        return pgtext::parseTime(u.constData(), static_cast<int>(u.size()));
    }
    default: return QTime();
    }
}

// Types other than Bytes give the UTF-8 form of toString(), not the server's text: a true Bool is
// "true" here and "t" in toPgText().
QByteArray Value::toBytes() const {
    switch (type()) {
    case Type::Bytes: return std::get<QByteArray>(v_);
    case Type::Null: return {};
    default: return toString().toUtf8();
    }
}

QVariant Value::toVariant() const {
    switch (type()) {
    // The invalid QVariant is what fromVariant() turns back into a Null value.
    case Type::Null: return QVariant();
    case Type::Bool: return QVariant(std::get<bool>(v_));
    case Type::Int32: return QVariant(static_cast<int>(std::get<qint32>(v_)));
    case Type::Int64: return QVariant(static_cast<qlonglong>(std::get<qint64>(v_)));
    case Type::Double: return QVariant(std::get<double>(v_));
    case Type::Decimal:
        registerDecimalMetaType();
        return QVariant::fromValue(std::get<Decimal>(v_));
    case Type::Date: return QVariant(std::get<QDate>(v_));
    case Type::DateTime: return QVariant(std::get<QDateTime>(v_));
    case Type::Time: return QVariant(std::get<QTime>(v_));
    case Type::String: return QVariant(std::get<QString>(v_));
    case Type::Bytes: return QVariant(std::get<QByteArray>(v_));
    }
    return QVariant();
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Value();
    const int id = v.metaType().id();
    // Decimal's type id is assigned at run time, so it cannot be a case label and is compared
    // before the switch.
    if (id == qMetaTypeId<Decimal>()) return Value(v.value<Decimal>());
    switch (id) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Value(v.toInt());
    // These go to 64 bits because their range can exceed int: an unsigned 3000000000 would not
    // fit. long is among them since its width depends on the platform.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Value(static_cast<long long>(v.toLongLong()));
    case QMetaType::Float:
    case QMetaType::Double: return Value(v.toDouble());
    case QMetaType::QDate: return Value(v.toDate());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    case QMetaType::QTime: return Value(v.toTime());
    case QMetaType::QByteArray: return Value(v.toByteArray());
    case QMetaType::QString: return Value(v.toString());
    // Other types are kept as their string form, which is empty when QVariant has no conversion
    // for them.
    default: return Value(v.toString());
    }
}

// A Null value gives a null QByteArray, which is different from an empty one. DateTime carries its
// offset here unless it is local time.
QByteArray Value::toPgText() const {
    switch (type()) {
    case Type::Null: return QByteArray();
    case Type::Bool: return std::get<bool>(v_) ? QByteArray("t") : QByteArray("f");
    case Type::DateTime: return dateTimeText(std::get<QDateTime>(v_), true).toUtf8();
    // Writes the hex format that parseBytea() reads: the bytes AB become \x4142.
    case Type::Bytes: return QByteArray("\\x") + std::get<QByteArray>(v_).toHex();
    case Type::String: {
        QByteArray u = std::get<QString>(v_).toUtf8();
        // PostgreSQL text cannot hold NUL.
        if (u.contains('\0')) u.replace('\0', QByteArray());
        return u;
    }
    default: {
        QByteArray u = toString().toUtf8();
        // An invalid date or time formats as a null string, whose bytes would look the same as a
        // Null value; they are made empty but not null.
        if (u.isNull()) u = QByteArray("");
        return u;
    }
    }
}

// A null pointer is the only text that gives Null for every type. The length is measured here
// once, since several of the parsers need the real one.
Value Value::fromPgText(Type t, const char* s, int len) {
    if (!s) return Value();
    if (len < 0) len = static_cast<int>(std::strlen(s));
    switch (t) {
    case Type::Null: return Value();
    case Type::Bool: return Value(pgtext::parseBool(s, len));
    case Type::Int32: return Value(static_cast<int>(pgtext::parseInt64(s, len)));
    case Type::Int64: return Value(static_cast<long long>(pgtext::parseInt64(s, len)));
    case Type::Double: return Value(pgtext::parseDouble(s, len));
    case Type::Decimal: {
        bool ok = false;
        Decimal d = Decimal::fromUtf8(s, len, &ok);
        // A Decimal column can therefore yield a Double value; code that switches on type() has to
        // expect both.
        if (ok) return Value(d);
        return Value(pgtext::parseDouble(s, len));  // NaN, Infinity
    }
    case Type::Date: return Value(pgtext::parseDate(s, len));
    case Type::DateTime: return Value(pgtext::parseDateTime(s, len));
    case Type::Time: return Value(pgtext::parseTime(s, len));
    case Type::String: return Value(QString::fromUtf8(s, len));
    case Type::Bytes: return Value(pgtext::parseBytea(s, len));
    }
    return Value();
}

// Compares type and content together: an Int32 1 and an Int64 1 differ, and a NaN does not equal
// itself. Convert both sides first to compare by number.
bool Value::operator==(const Value& o) const { return v_ == o.v_; }

}  // namespace kvo::db
