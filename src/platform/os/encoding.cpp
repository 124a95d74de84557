#include "platform/os/encoding.h"

#include <QHash>
#include <QStringDecoder>
#include <optional>

namespace kvo::os {

namespace {

// Unicode of the bytes 0x80..0xFF of Windows-1250.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

bool startsWith(const QByteArray& b, std::initializer_list<unsigned char> prefix) {
    if (b.size() < static_cast<qsizetype>(prefix.size())) return false;
    qsizetype i = 0;
    for (unsigned char c : prefix)
        if (static_cast<unsigned char>(b.at(i++)) != c) return false;
    return true;
}

// Length of the well-formed UTF-8 sequence at s[i] (1 for ASCII), 0 when the
// byte there starts none (no overlong forms, surrogates or code points above
// U+10FFFF; a sequence cut short by the end is not well-formed).
int utf8SequenceAt(const unsigned char* s, qsizetype i, qsizetype n) {
    const unsigned char c = s[i];
    if (c < 0x80) return 1;
    int len;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;        // overlong
        else if (c == 0xED) hi = 0x9F;   // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;        // overlong
        else if (c == 0xF4) hi = 0x8F;   // above U+10FFFF
    } else {
        return 0;
    }
    if (i + len > n) return 0;
    if (s[i + 1] < lo || s[i + 1] > hi) return 0;
    for (int k = 2; k < len; ++k)
        if ((s[i + k] & 0xC0) != 0x80) return 0;
    return len;
}

// The bytes Windows-1250 leaves undefined.
bool undefinedInCp1250(unsigned char c) { return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98; }

enum class Fault {
    None,
    Mixed,      // well-formed UTF-8 beside bytes that are not
    Undefined,  // a byte the code page leaves undefined
    Zero,       // a zero byte in a file that is not UTF-16
    Utf16,      // UTF-16 (by its mark or its zero bytes) that does not decode
};

struct Analysis {
    TextEncoding encoding = TextEncoding::Utf8;
    int bom = 0;               // bytes of the byte-order mark
    Fault fault = Fault::None;
    qsizetype offset = -1;     // first bad byte (Mixed, Undefined, Zero)
};

// The text of UTF-16 bytes when they decode cleanly (no lone surrogate, no
// odd byte at the end, no U+0000, no non-character U+FFFE/U+FFFF).
std::optional<QString> strictUtf16(QByteArrayView bytes, QStringConverter::Encoding enc) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    QStringDecoder d(enc, QStringConverter::Flag::Stateless);
    QString text = d.decode(bytes);
    if (d.hasError()) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == 0 || u == 0xFFFE || u == 0xFFFF) return std::nullopt;
        if (QChar::isLowSurrogate(u)) return std::nullopt;  // without its high half
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode())) return std::nullopt;
            ++i;
        }
    }
    return text;
}

// UTF-16 without a mark: the zero bytes of its Latin letters stand on one
// side of the pairs (odd offsets for little-endian). Only a few characters
// (U+0100, U+2000 ...) put a zero on the other side. Invalid: the zero bytes
// say UTF-16, but the bytes do not decode (an odd byte at the end, a lone
// surrogate); nullopt: not UTF-16.
std::optional<TextEncoding> utf16WithoutMark(const QByteArray& bytes) {
    qsizetype zeroEven = 0, zeroOdd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) == 0) ++(i % 2 == 0 ? zeroEven : zeroOdd);
    // A line of ASCII text in UTF-16 is half zero bytes.
    const qsizetype zeros = zeroEven + zeroOdd;
    if (zeros * 8 < bytes.size()) return std::nullopt;
    if (zeroOdd > 0 && zeroEven * 16 <= zeroOdd)
        return strictUtf16(QByteArrayView(bytes).first(bytes.size() & ~qsizetype(1)), QStringConverter::Utf16LE) &&
                       bytes.size() % 2 == 0
                   ? TextEncoding::Utf16LE
                   : TextEncoding::Invalid;
    if (zeroEven > 0 && zeroOdd * 16 <= zeroEven)
        return strictUtf16(QByteArrayView(bytes).first(bytes.size() & ~qsizetype(1)), QStringConverter::Utf16BE) &&
                       bytes.size() % 2 == 0
                   ? TextEncoding::Utf16BE
                   : TextEncoding::Invalid;
    return std::nullopt;
}

Analysis analyse(const QByteArray& bytes) {
    Analysis a;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF})) {
        const bool le = s[0] == 0xFF;
        a.encoding = le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        a.bom = 2;
        if (!strictUtf16(QByteArrayView(bytes).sliced(2), le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)) {
            a.encoding = TextEncoding::Invalid;
            a.fault = Fault::Utf16;
        }
        return a;
    }
    const bool utf8Bom = startsWith(bytes, {0xEF, 0xBB, 0xBF});
    if (utf8Bom) a.bom = 3;
    const qsizetype firstZero = bytes.indexOf('\0');
    if (!utf8Bom && firstZero >= 0) {
        if (const auto enc = utf16WithoutMark(bytes)) {
            a.encoding = *enc;
            if (*enc == TextEncoding::Invalid) a.fault = Fault::Utf16;
            return a;
        }
    }
    // One pass: the first byte that is not UTF-8, whether any sequence
    // beyond ASCII is, and the first byte the code page leaves undefined.
    qsizetype firstInvalid = -1, firstUndefined = -1;
    bool multiByte = false;
    for (qsizetype i = a.bom; i < n;) {
        const int len = utf8SequenceAt(s, i, n);
        if (len == 0) {
            if (firstInvalid < 0) firstInvalid = i;
            if (firstUndefined < 0 && undefinedInCp1250(s[i])) firstUndefined = i;
            ++i;
            continue;
        }
        if (len > 1) multiByte = true;
        for (int k = 0; k < len; ++k)
            if (firstUndefined < 0 && undefinedInCp1250(s[i + k])) firstUndefined = i + k;
        i += len;
    }
    if (firstZero >= 0) {
        a.encoding = TextEncoding::Invalid;
        a.fault = Fault::Zero;
        a.offset = firstZero;
        return a;
    }
    if (firstInvalid < 0) {
        a.encoding = utf8Bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
        return a;
    }
    if (utf8Bom || multiByte) {
        a.encoding = TextEncoding::Invalid;
        a.fault = Fault::Mixed;
        a.offset = firstInvalid;
        return a;
    }
    if (firstUndefined >= 0) {
        a.encoding = TextEncoding::Invalid;
        a.fault = Fault::Undefined;
        a.offset = firstUndefined;
        return a;
    }
    a.encoding = TextEncoding::Windows1250;
    return a;
}

int lineOf(const QByteArray& bytes, qsizetype offset) {
    return static_cast<int>(QByteArrayView(bytes).first(offset).count('\n')) + 1;
}

QString hexByte(const QByteArray& bytes, qsizetype offset) {
    const auto b = static_cast<unsigned char>(bytes.at(offset));
    return QStringLiteral("0x") + QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// The text of clean bytes (a.encoding is not Invalid).
QString decodeClean(const QByteArray& bytes, const Analysis& a) {
    const QByteArrayView rest = QByteArrayView(bytes).sliced(a.bom);
    switch (a.encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        return QString::fromUtf8(rest);
    case TextEncoding::Utf16LE:
        return *strictUtf16(rest, QStringConverter::Utf16LE);
    case TextEncoding::Utf16BE:
        return *strictUtf16(rest, QStringConverter::Utf16BE);
    case TextEncoding::Windows1250:
        return decodeWindows1250(bytes);
    case TextEncoding::Invalid:
        break;
    }
    return {};
}

}  // namespace

TextDecodeError::TextDecodeError(int line, const QString& message)
    : std::runtime_error(message.toStdString()), line_(line), message_(message) {}

bool isValidUtf8(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int len = utf8SequenceAt(s, i, n);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

TextEncoding detectEncoding(const QByteArray& bytes) { return analyse(bytes).encoding; }

QString decodeTextFile(const QByteArray& bytes) {
    const Analysis a = analyse(bytes);
    if (a.encoding != TextEncoding::Invalid) return decodeClean(bytes, a);
    switch (a.fault) {
    case Fault::Mixed: {
        const int line = lineOf(bytes, a.offset);
        throw TextDecodeError(
            line, QStringLiteral("Linia %1: octetul %2 nu este UTF-8, dar restul fisierului este scris in UTF-8; "
                                 "fisierul amesteca doua codificari. Salvati fisierul intreg ca UTF-8.")
                      .arg(line)
                      .arg(hexByte(bytes, a.offset)));
    }
    case Fault::Undefined: {
        const int line = lineOf(bytes, a.offset);
        throw TextDecodeError(line, QStringLiteral("Linia %1: octetul %2 nu este un caracter nici in UTF-8, nici in "
                                                   "Windows-1250. Salvati fisierul ca UTF-8.")
                                        .arg(line)
                                        .arg(hexByte(bytes, a.offset)));
    }
    case Fault::Zero: {
        const int line = lineOf(bytes, a.offset);
        throw TextDecodeError(line, QStringLiteral("Linia %1: fisierul contine octetul 0x00 si nu este un text UTF-16: "
                                                   "nu este un fisier text. Salvati fisierul ca UTF-8.")
                                        .arg(line));
    }
    case Fault::Utf16:
    case Fault::None:
        break;
    }
    if (a.bom == 2)
        throw TextDecodeError(0, QStringLiteral("Fisierul este scris in UTF-16, dar este incomplet sau are caractere "
                                                "nevalide. Salvati fisierul ca UTF-8."));
    throw TextDecodeError(0, QStringLiteral("Fisierul pare scris in UTF-16 fara marcaj de ordine a octetilor (BOM), "
                                            "dar este incomplet sau are caractere nevalide. Salvati fisierul ca UTF-8."));
}

QString decodeText(const QByteArray& bytes) {
    const Analysis a = analyse(bytes);
    if (a.encoding != TextEncoding::Invalid) return decodeClean(bytes, a);
    const QByteArrayView rest = QByteArrayView(bytes).sliced(a.bom);
    if (a.fault == Fault::Utf16 && a.bom == 2) {
        QStringDecoder d(bytes.at(0) == '\xFF' ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return d.decode(rest);
    }
    if (a.fault != Fault::Mixed) return isValidUtf8(bytes) ? QString::fromUtf8(rest) : decodeWindows1250(bytes);
    // UTF-8 with stray code-page bytes: each sequence as what it is.
    const auto* s = reinterpret_cast<const unsigned char*>(rest.data());
    const qsizetype n = rest.size();
    QString out;
    out.reserve(n);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n;) {
        const int len = utf8SequenceAt(s, i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(rest.sliced(runStart, i - runStart));
        out += QChar(kCp1250High[s[i] - 0x80]);
        runStart = ++i;
    }
    out += QString::fromUtf8(rest.sliced(runStart));
    return out;
}

QString decodeWindows1250(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        d[i] = c < 0x80 ? QChar(c) : QChar(kCp1250High[c - 0x80]);
    }
    return out;
}

QByteArray encodeWindows1250(const QString& text, bool* ok) {
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 128; ++i) h.insert(kCp1250High[i], static_cast<char>(0x80 + i));
        // Romanian letters with comma below have no byte of their own: the
        // code page's letters with cedilla stand for them (as on Windows).
        h.insert(0x0218, '\xAA');
        h.insert(0x0219, '\xBA');
        h.insert(0x021A, '\xDE');
        h.insert(0x021B, '\xFE');
        return h;
    }();
    if (ok) *ok = true;
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out.append(static_cast<char>(u));
            continue;
        }
        const auto it = reverse.constFind(u);
        if (it != reverse.constEnd()) {
            out.append(it.value());
        } else {
            out.append('?');
            if (ok) *ok = false;
        }
    }
    return out;
}

}  // namespace kvo::os
