#pragma once
// Decimal: exact decimal number for money and quantities.
//
// A 128-bit signed mantissa with a decimal scale (digits after the point,
// 0..kMaxScale): value = mantissa / 10^scale. It holds every PostgreSQL
// numeric of up to 38 significant digits exactly (numeric(18,2),
// numeric(20,6) and their sums). No binary floating point is involved in
// parsing, formatting or arithmetic; toDouble()/fromDouble() are the only
// bridges to double.
//
// Arithmetic: + and - keep the larger scale; * adds the scales (reduced by
// rounding when it would exceed kMaxScale); divided() takes the wanted
// scale. Rounding is half away from zero (as PostgreSQL's round()).
// An overflow of the 128-bit mantissa throws std::overflow_error.
//
// In a QVariant a Decimal is the registered metatype kvo::db::Decimal with
// converters to QString, double and qlonglong (so QVariant::toString() and
// toDouble() work on it).
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>

namespace kvo::db {

class Decimal {
public:
    using Mantissa = __int128;
    static constexpr int kMaxScale = 30;

    constexpr Decimal() = default;
    // Whole numbers.
    Decimal(int v) : m_(v) {}
    Decimal(long v) : m_(v) {}
    Decimal(long long v) : m_(v) {}
    // mantissa / 10^scale.
    static Decimal fromMantissa(Mantissa mantissa, int scale);

    // Parses "-123.4500", "+1", ".5", "1e3", "1.5E-2" (blanks around are
    // allowed). Keeps the scale written ("1.50" has scale 2). Returns zero and
    // sets *ok=false on anything else (also "NaN", "Infinity", too many digits).
    static Decimal fromString(QStringView text, bool* ok = nullptr);
    static Decimal fromUtf8(const char* text, int len, bool* ok = nullptr);
    // The nearest decimal with at most `scale` digits after the point (the
    // shortest representation of the double, then rounded to `scale`;
    // scale < 0 keeps the shortest representation). NaN/inf give zero.
    static Decimal fromDouble(double v, int scale = -1);

    // Plain text with all digits of the scale: "-1234.50". No exponent.
    QString toString() const;
    // Rounded to `decimals` digits (half away from zero): toString(2) of 2.345 is "2.35".
    QString toString(int decimals) const;
    // Rounded to `decimals`, with a decimal point and an optional group
    // separator every three digits: format(2, ',', '.') of 1234567.891 is "1.234.567,89".
    QString format(int decimals, QChar decimalPoint = QLatin1Char('.'), QChar groupSeparator = QChar()) const;
    double toDouble() const;
    // Truncated toward zero; throws std::overflow_error outside the 64-bit range.
    long long toInt64() const;

    Mantissa mantissa() const { return m_; }
    int scale() const { return scale_; }
    bool isZero() const { return m_ == 0; }
    int sign() const { return m_ < 0 ? -1 : (m_ > 0 ? 1 : 0); }
    bool isNegative() const { return m_ < 0; }

    // Rounded to `decimals` digits after the point (half away from zero);
    // the result has scale `decimals` (a larger decimals pads with zeros).
    Decimal rounded(int decimals) const;
    // Same value with trailing zeros of the fraction removed.
    Decimal normalized() const;
    // Quotient rounded to `scale` digits; throws std::domain_error on division by zero.
    Decimal divided(const Decimal& divisor, int scale) const;
    Decimal abs() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) {
        // Same scale (the sum of a column): one checked addition in place.
        Mantissa r;
        if (scale_ == o.scale_ && !__builtin_add_overflow(static_cast<Mantissa>(m_), static_cast<Mantissa>(o.m_), &r)) {
            m_ = r;
            return *this;
        }
        return *this = *this + o;
    }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

    // Compares values, not representations: 1.50 == 1.5.
    bool operator==(const Decimal& o) const { return compare(o) == 0; }
    std::strong_ordering operator<=>(const Decimal& o) const {
        const int c = compare(o);
        return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    int compare(const Decimal& o) const;

private:
    // Stored with 8-byte alignment so that a Decimal (24 bytes) fits inside a
    // QVariant without a heap allocation.
    typedef __int128 StoredMantissa __attribute__((aligned(8)));
    StoredMantissa m_ = 0;
    int scale_ = 0;
};

// Registers the QVariant converters (called automatically by Value; safe to call again).
void registerDecimalMetaType();

}  // namespace kvo::db

Q_DECLARE_METATYPE(kvo::db::Decimal)
