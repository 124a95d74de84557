/*
 * Implements decimal numbers as a 128-bit integer mantissa and a scale, the value being mantissa /
 * 10^scale, so 1.50 is 150 with scale 2. Text and doubles come in through fromUtf8() and parse();
 * arithmetic brings operands to a common scale or adds scales, and results are rounded half away
 * from zero. Steps that could leave the 128-bit range go through checked helpers that throw
 * std::overflow_error, which parse() turns into a failed result. Trailing zeros are kept until
 * normalized() removes them.
 */
#include "platform/db/decimal.h"

#include <QMetaType>
#include <array>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>

namespace kvo::db {

namespace {

using M = Decimal::Mantissa;

// 10^38 is the largest power of ten a signed 128-bit integer holds, so any 38-digit number fits
// the mantissa.
constexpr int kMaxDigits = 38;

constexpr std::array<M, kMaxDigits + 1> makePow10() {
    std::array<M, kMaxDigits + 1> t{};
    M v = 1;
    for (int i = 0; i <= kMaxDigits; ++i) {
        t[i] = v;
        // The guard skips the last multiplication, since 10^39 would overflow and a constant
        // expression may not do that.
        if (i < kMaxDigits) v *= 10;
    }
    return t;
}
constexpr auto kPow10 = makePow10();

M pow10(int n) {
    // Callers pass scale differences unchecked and rely on this throw; parse() catches it to
    // reject an exponent that is too large.
    if (n < 0 || n > kMaxDigits) throw std::overflow_error("Decimal: scale out of range");
    return kPow10[n];
}

[[noreturn]] void overflow() { throw std::overflow_error("Decimal: value out of range"); }

M mulChecked(M a, M b) {
    M r;
    if (__builtin_mul_overflow(a, b, &r)) overflow();
    return r;
}
M addChecked(M a, M b) {
    M r;
    if (__builtin_add_overflow(a, b, &r)) overflow();
    return r;
}

// Scales m from scale s up to scale t (t >= s).
M upscale(M m, int s, int t) { return t == s ? m : mulChecked(m, pow10(t - s)); }

// m / 10^n rounded half away from zero.
M divRound(M m, int n) {
    if (n <= 0) return m;
    // A 128-bit value is below 1.8 * 10^38, so dividing it by 10^39 or more gives less than one
    // half and rounds to 0.
    if (n > kMaxDigits) return 0;
    const M p = kPow10[n];
    M q = m / p;
    M r = m % p;
    if (r < 0) r = -r;
    // Comparing r with p - r avoids computing 2 * r, which can overflow when p is 10^38. For 125
    // and n = 1, q is 12 and r is 5, so the result is 13; -125 gives -13. The sign is taken from m
    // because q may be 0, as for -5.
    if (r >= p - r) q += (m < 0 ? -1 : 1);
    return q;
}

// Decimal digits of |m| (at least "0").
std::string digitsOf(M m) {
    // The smallest 128-bit value has no positive counterpart, so 1 is added before negating and
    // given back in unsigned arithmetic.
    unsigned __int128 u = m < 0 ? static_cast<unsigned __int128>(-(m + 1)) + 1 : static_cast<unsigned __int128>(m);
    char buf[48];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + static_cast<int>(u % 10));
        u /= 10;
    } while (u != 0);
    return std::string(std::reverse_iterator<char*>(buf + n), std::reverse_iterator<char*>(buf));
}

// Parses blanks, sign, digits with an optional point, and an optional exponent, for 8-bit and
// 16-bit characters alike. The whole text must match; otherwise *ok is false and a default Decimal
// is returned. A caller passing a null ok cannot tell failure from that value.
template <class Ch>
Decimal parse(const Ch* s, int len, bool* ok) {
    auto fail = [&]() {
        if (ok) *ok = false;
        return Decimal();
    };
    int i = 0;
    while (i < len && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (len > i && (s[len - 1] == ' ' || s[len - 1] == '\t')) --len;
    if (i >= len) return fail();
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') {
        neg = s[i] == '-';
        ++i;
    }
    M m = 0;
    unsigned long long small = 0;  // the first 18 digits, cheaper than 128-bit steps
    bool wide = false;
    int digits = 0;      // significant digits kept in m
    int fraction = 0;    // digits after the point
    int dropped = 0;     // integer digits beyond 38 (never accepted)
    bool any = false, point = false;
    for (; i < len; ++i) {
        const auto c = s[i];
        if (c >= '0' && c <= '9') {
            any = true;
            const int d = static_cast<int>(c - '0');
            // Leading zeros use up none of the 38 digits but still count as fraction places: 0.005
            // ends with mantissa 5 and fraction 3.
            if (small == 0 && !wide && d == 0) {
                if (point) ++fraction;
                continue;
            }
            if (digits >= kMaxDigits) {
                if (!point) ++dropped;
                // Extra fraction digits beyond the precision are ignored; the
                // value is rounded to kMaxScale below anyway.
                continue;
            }
            if (!wide && digits < 18) {
                small = small * 10 + static_cast<unsigned>(d);
            } else {
                // The nineteenth significant digit moves the sum into the 128-bit mantissa, once;
                // from then on small is no longer used. The 38-digit limit above keeps m * 10 + d
                // in range.
                if (!wide) {
                    m = static_cast<M>(small);
                    wide = true;
                }
                m = m * 10 + d;
            }
            ++digits;
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // At least one digit is needed, so "." and "-" fail while "5." and ".5" pass.
    if (!any || dropped > 0) return fail();
    if (!wide) m = static_cast<M>(small);
    int exponent = 0;
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < len && (s[i] == '+' || s[i] == '-')) {
            eneg = s[i] == '-';
            ++i;
        }
        if (i >= len) return fail();
        for (; i < len; ++i) {
            if (s[i] < '0' || s[i] > '9') return fail();
            exponent = exponent * 10 + static_cast<int>(s[i] - '0');
            // The cap is tested after each digit, so a long exponent cannot overflow the int.
            if (exponent > 1000) return fail();
        }
        if (eneg) exponent = -exponent;
    }
    if (i != len) return fail();
    // The exponent shifts the point: 1.25e3 has fraction 2 and exponent 3, so scale is -1 and the
    // mantissa becomes 125 * 10 = 1250 with scale 0. For 1e-3 the scale is simply 3.
    int scale = fraction - exponent;
    try {
        if (scale < 0) {
            m = mulChecked(m, pow10(-scale));
            scale = 0;
        } else if (scale > Decimal::kMaxScale) {
            m = divRound(m, scale - Decimal::kMaxScale);
            scale = Decimal::kMaxScale;
        }
    } catch (const std::overflow_error&) {
        return fail();
    }
    if (ok) *ok = true;
    return Decimal::fromMantissa(neg ? -m : m, scale);
}

}  // namespace

// Brings any scale into 0..kMaxScale: a negative one is multiplied out (12 with scale -2 becomes
// 1200 with scale 0) and may throw, an excessive one is rounded off.
Decimal Decimal::fromMantissa(Mantissa mantissa, int scale) {
    Decimal d;
    if (scale < 0) {
        d.m_ = mulChecked(mantissa, pow10(-scale));
        d.scale_ = 0;
    } else if (scale > kMaxScale) {
        d.m_ = divRound(mantissa, scale - kMaxScale);
        d.scale_ = kMaxScale;
    } else {
        d.m_ = mantissa;
        d.scale_ = scale;
    }
    return d;
}

Decimal Decimal::fromString(QStringView text, bool* ok) {
    // The UTF-16 units are parsed in place, without a conversion to UTF-8 first.
    return parse(text.utf16(), static_cast<int>(text.size()), ok);
}

Decimal Decimal::fromUtf8(const char* text, int len, bool* ok) {
    // Fast path for the server's usual form: [-]digits[.digits], up to 18
    // digits in at most 19 characters. With len < 0 the text ends at its NUL
    // (never read past it: every character stepped over is a digit or the point).
    if (len < 0 || (len > 0 && len <= 19)) {
        // 19 characters are enough for 18 digits plus either a sign or a point.
        const char* const end = text + (len < 0 ? 19 : len);
        const char* p = text + (text[0] == '-' ? 1 : 0);
        const char* const first = p;
        // The unsigned cast turns characters below '0' into large numbers, so one comparison tests
        // both ends of the range.
        auto digit = [&] { return p < end && static_cast<unsigned char>(*p - '0') < 10; };
        // Even 19 digits fit in 64 bits, so the loops need no overflow test; the digit count is
        // checked afterwards.
        unsigned long long v = 0;
        while (digit()) v = v * 10 + static_cast<unsigned>(*p++ - '0');
        int scale = 0, digits = static_cast<int>(p - first);
        if (p < end && *p == '.') {
            const char* const fraction = ++p;
            while (digit()) v = v * 10 + static_cast<unsigned>(*p++ - '0');
            scale = static_cast<int>(p - fraction);
            digits += scale;
        }
        // Anything else, such as blanks, a plus sign, an exponent or more digits, goes to parse()
        // from the start of the text.
        if ((len < 0 ? *p == 0 : p == end) && digits > 0 && digits <= 18) {
            if (ok) *ok = true;
            Decimal d;
            d.m_ = text[0] == '-' ? -static_cast<M>(v) : static_cast<M>(v);
            d.scale_ = scale;
            return d;
        }
    }
    if (len < 0) len = static_cast<int>(std::strlen(text));
    return parse(text, len, ok);
}

Decimal Decimal::fromDouble(double v, int scale) {
    // Infinity and NaN have no decimal form and give a default Decimal instead of an error.
    if (!std::isfinite(v)) return Decimal();
    char buf[64];
    // to_chars writes the shortest text that reads back as the same double, so 0.1 becomes
    // mantissa 1 with scale 1 and not its long binary expansion. It may use an exponent, which
    // parse() accepts.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    bool ok = false;
    Decimal d = fromUtf8(buf, static_cast<int>(r.ptr - buf), &ok);
    if (!ok) {
        // Beyond 38 digits: not representable.
        overflow();
    }
    // A negative scale means keep the digits as converted.
    return scale >= 0 ? d.rounded(scale) : d;
}

QString Decimal::toString() const {
    std::string digits = digitsOf(m_);
    if (scale_ > 0) {
        // Pads so that one digit stands before the point: mantissa 5 with scale 3 becomes "0005",
        // then "0.005". The sign is added last, so it does not count as a digit.
        if (static_cast<int>(digits.size()) <= scale_) digits.insert(0, static_cast<size_t>(scale_ + 1 - static_cast<int>(digits.size())), '0');
        digits.insert(digits.size() - static_cast<size_t>(scale_), 1, '.');
    }
    if (m_ < 0) digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

QString Decimal::toString(int decimals) const { return rounded(decimals).toString(); }

QString Decimal::format(int decimals, QChar decimalPoint, QChar groupSeparator) const {
    // The sign and scale below come from the rounded value: -0.004 with 2 decimals prints as 0.00
    // without a minus, and rounded() may have capped the decimals.
    const Decimal r = rounded(decimals < 0 ? 0 : decimals);
    std::string digits = digitsOf(r.m_);
    const int sc = r.scale_;
    if (static_cast<int>(digits.size()) <= sc) digits.insert(0, static_cast<size_t>(sc + 1 - static_cast<int>(digits.size())), '0');
    const std::string intPart = digits.substr(0, digits.size() - static_cast<size_t>(sc));
    const std::string frac = digits.substr(digits.size() - static_cast<size_t>(sc));
    QString out;
    if (r.m_ < 0) out += QLatin1Char('-');
    const int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in where a multiple of three digits remains: 1234567 has 7 digits, so
        // before i = 1 and i = 4, giving 1 234 567 with a blank. A null separator turns grouping
        // off.
        if (i > 0 && !groupSeparator.isNull() && (n - i) % 3 == 0) out += groupSeparator;
        out += QLatin1Char(intPart[static_cast<size_t>(i)]);
    }
    if (sc > 0) {
        out += decimalPoint;
        out += QLatin1String(frac.data(), static_cast<qsizetype>(frac.size()));
    }
    return out;
}

double Decimal::toDouble() const {
    // Whole numbers below 2^53 in magnitude are exact in a double. Others go through text, because
    // from_chars rounds once to the nearest double, where dividing the mantissa by a power of ten
    // could round twice.
    if (scale_ == 0 && m_ > -(M(1) << 53) && m_ < (M(1) << 53)) return static_cast<double>(static_cast<long long>(m_));
    const QByteArray s = toString().toLatin1();
    double v = 0;
    std::from_chars(s.constData(), s.constData() + s.size(), v);
    return v;
}

long long Decimal::toInt64() const {
    // Division drops the fraction toward zero: 1.99 gives 1 and -1.99 gives -1. The range is
    // tested in 128 bits, before the cast could lose digits.
    const M q = m_ / pow10(scale_);
    if (q > M(std::numeric_limits<long long>::max()) || q < M(std::numeric_limits<long long>::min())) overflow();
    return static_cast<long long>(q);
}

Decimal Decimal::rounded(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > kMaxScale) decimals = kMaxScale;
    Decimal d;
    d.scale_ = decimals;
    // Raising the scale adds zeros and can throw when the mantissa no longer fits; lowering it
    // rounds, so 2.5 to 0 decimals is 3.
    d.m_ = decimals >= scale_ ? upscale(m_, scale_, decimals) : divRound(m_, scale_ - decimals);
    return d;
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    // 1.500 (1500, scale 3) becomes 15 with scale 1. Stopping at scale 0 leaves 100 as it is and
    // ends the loop for zero.
    while (d.scale_ > 0 && d.m_ % 10 == 0) {
        d.m_ /= 10;
        --d.scale_;
    }
    return d;
}

Decimal Decimal::divided(const Decimal& divisor, int scale) const {
    if (divisor.m_ == 0) throw std::domain_error("Decimal: division by zero");
    if (scale < 0) scale = 0;
    if (scale > kMaxScale) scale = kMaxScale;
    // Removing trailing zeros first keeps the scaled operands small, so fewer divisions overflow.
    const Decimal a = normalized();
    const Decimal b = divisor.normalized();
    // result = (a.m / 10^a.s) / (b.m / 10^b.s), scaled by 10^scale
    //        = a.m * 10^(scale + b.s - a.s) / b.m
    const int e = scale + b.scale_ - a.scale_;
    M n = a.m_, dd = b.m_;
    if (e >= 0)
        n = mulChecked(n, pow10(e));
    else
        dd = mulChecked(dd, pow10(-e));
    M q = n / dd;
    M r = n % dd;
    if (r < 0) r = -r;
    const M ad = dd < 0 ? -dd : dd;
    // For 2 / 3 at scale 2, n is 200, q is 66 and r is 2; as 2 >= 3 - 2, the result is 0.67. The
    // sign comes from the operands because q may be 0, as in -1 / 2 at scale 0, which gives -1.
    if (r >= ad - r) q += ((n < 0) != (dd < 0)) ? -1 : 1;
    Decimal out;
    out.m_ = q;
    out.scale_ = scale;
    return out;
}

Decimal Decimal::abs() const {
    Decimal d = *this;
    if (d.m_ < 0) d.m_ = -d.m_;
    return d;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    d.m_ = -d.m_;
    return d;
}

Decimal Decimal::operator+(const Decimal& o) const {
    const int s = std::max(scale_, o.scale_);
    Decimal d;
    d.scale_ = s;
    // The operand with fewer decimals is scaled up: 1.5 + 2.25 is 150 + 225 = 375 at scale 2.
    d.m_ = addChecked(upscale(m_, scale_, s), upscale(o.m_, o.scale_, s));
    return d;
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator*(const Decimal& o) const {
    M r;
    // Scales add up: 1.5 * 0.25 is 15 * 25 = 375 at scale 3. If the product overflows, it is tried
    // again without trailing zeros, and only then throws.
    if (!__builtin_mul_overflow(m_, o.m_, &r)) return fromMantissa(r, scale_ + o.scale_);
    const Decimal a = normalized(), b = o.normalized();
    return fromMantissa(mulChecked(a.m_, b.m_), a.scale_ + b.scale_);
}

int Decimal::compare(const Decimal& o) const {
    if (scale_ == o.scale_) return m_ < o.m_ ? -1 : (m_ > o.m_ ? 1 : 0);
    const int sa = sign(), sb = o.sign();
    // Settling different signs first means the overflow case below compares values of the same
    // sign.
    if (sa != sb) return sa < sb ? -1 : 1;
    const int s = std::max(scale_, o.scale_);
    M a, b;
    // s equals one of the two scales, so that side is multiplied by 1 and at most one side can
    // overflow. 1.5 and 1.50 both become 150 and compare equal.
    const bool oa = __builtin_mul_overflow(m_, kPow10[s - scale_], &a);
    const bool ob = __builtin_mul_overflow(o.m_, kPow10[s - o.scale_], &b);
    if (oa || ob) {
        // The one that overflowed has the larger magnitude.
        const int mag = oa ? 1 : -1;
        // Among negative numbers the larger magnitude is the smaller value, so the answer is
        // reversed.
        return sa >= 0 ? mag : -mag;
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

void registerDecimalMetaType() {
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<Decimal>("kvo::db::Decimal");
        QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
        QMetaType::registerConverter<Decimal, double>([](const Decimal& d) { return d.toDouble(); });
        QMetaType::registerConverter<Decimal, qlonglong>([](const Decimal& d) { return static_cast<qlonglong>(d.toInt64()); });
    });
}

}  // namespace kvo::db
