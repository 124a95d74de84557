#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/os/encoding.h"

using namespace kvo::os;

// The hand-written table against the C library's converter, byte by byte.
TEST(Windows1250, MatchesSystemConverter) {
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1250 converter in the C library";
    int compared = 0;
    for (int b = 0; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* pin = in;
        char* pout = out;
        size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &pin, &inLeft, &pout, &outLeft) == static_cast<size_t>(-1)) continue;  // undefined byte
        const QString expected = QString::fromUtf8(out, static_cast<int>(sizeof out - outLeft));
        EXPECT_EQ(decodeWindows1250(QByteArray(1, static_cast<char>(b))), expected) << "byte " << b;
        ++compared;
    }
    iconv_close(cd);
    EXPECT_GE(compared, 251);
}

TEST(Windows1250, RoundTripAndUnmappable) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    bool ok = false;
    EXPECT_EQ(encodeWindows1250(decodeWindows1250(all), &ok), all);
    EXPECT_TRUE(ok);

    // Romanian comma-below letters fall back to the cedilla bytes.
    EXPECT_EQ(encodeWindows1250(QString::fromUtf8("ȘșȚț ăâî"), &ok), QByteArray("\xAA\xBA\xDE\xFE \xE3\xE2\xEE"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(encodeWindows1250(QString::fromUtf8("a€b中"), &ok), QByteArray("a\x80" "b?"));
    EXPECT_FALSE(ok);
}

TEST(DecodeText, ByteOrderMarkThenUtf8ThenWindows1250) {
    const QString text = QString::fromUtf8("Societatea Ştiinţa – Brașov");
    struct Case {
        const char* what;
        QByteArray bytes;
        TextEncoding encoding;
    };
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (QChar c : text) {
        le.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
        be.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
    }
    const QString cp1250Text = QString::fromUtf8("Societatea Ştiinţa – Braşov");  // what the code page can hold
    const Case cases[] = {
        {"utf-8", text.toUtf8(), TextEncoding::Utf8},
        {"utf-8 with bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TextEncoding::Utf8Bom},
        {"utf-16le", le, TextEncoding::Utf16LE},
        {"utf-16be", be, TextEncoding::Utf16BE},
        {"windows-1250", encodeWindows1250(cp1250Text), TextEncoding::Windows1250},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detectEncoding(c.bytes), c.encoding) << c.what;
        EXPECT_EQ(decodeText(c.bytes), c.encoding == TextEncoding::Windows1250 ? cp1250Text : text) << c.what;
    }
    EXPECT_EQ(decodeText(QByteArray()), QString());
    EXPECT_EQ(decodeText("plain\tascii\r\n"), QStringLiteral("plain\tascii\r\n"));
}

TEST(DecodeText, Utf8Validation) {
    EXPECT_TRUE(isValidUtf8(QByteArray::fromHex("f09f9880")));   // emoji
    EXPECT_FALSE(isValidUtf8(QByteArray::fromHex("c0af")));      // overlong '/'
    EXPECT_FALSE(isValidUtf8(QByteArray::fromHex("eda080")));    // surrogate
    EXPECT_FALSE(isValidUtf8(QByteArray::fromHex("f4908080")));  // above U+10FFFF
    EXPECT_FALSE(isValidUtf8(QByteArray::fromHex("e282")));      // cut short
    EXPECT_FALSE(isValidUtf8(QByteArray::fromHex("41ba42")));    // lone 1250 byte
}

namespace {

// The error decodeTextFile raised ("<nothing raised>" when it returned).
std::pair<int, QString> refusal(const QByteArray& bytes) {
    try {
        decodeTextFile(bytes);
    } catch (const TextDecodeError& e) {
        return {e.line(), e.message()};
    }
    return {-1, QStringLiteral("<nothing raised>")};
}

QByteArray utf16(const QString& text, bool littleEndian) {
    QByteArray out;
    for (QChar c : text) {
        const char lo = static_cast<char>(c.unicode() & 0xFF), hi = static_cast<char>(c.unicode() >> 8);
        if (littleEndian) out.append(lo).append(hi);
        else out.append(hi).append(lo);
    }
    return out;
}

}  // namespace

// A UTF-8 file with one Windows-1250 byte is neither: it is refused at the
// line of that byte, never read whole in the code page ("MaČ™inÄ").
TEST(DecodeTextFile, OneStrayByteIsRefusedAtItsLine) {
    const QByteArray utf8 = QStringLiteral("nr\tden\r\n1\tMașină\r\n").toUtf8();
    const QByteArray stray = utf8 + "2\tBra\xBA" "ov\r\n3\tȚară\r\n";  // "ş" in the code page, on line 3
    EXPECT_EQ(detectEncoding(stray), TextEncoding::Invalid);
    const auto [line, message] = refusal(stray);
    EXPECT_EQ(line, 3);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Linia 3: octetul 0xBA nu este UTF-8"))) << message.toStdString();
    // The same with a byte-order mark, and a stray byte before any UTF-8 letter.
    EXPECT_EQ(refusal(QByteArray("\xEF\xBB\xBF") + stray).first, 3);
    EXPECT_EQ(refusal(QByteArray("h\n\xE3\n") + QStringLiteral("Mașină\n").toUtf8()).first, 2);
    // For a log, the UTF-8 letters stay and the stray byte reads as the code page's.
    EXPECT_EQ(decodeText(stray), QStringLiteral("nr\tden\r\n1\tMașină\r\n2\tBraşov\r\n3\tȚară\r\n"));

    // A code-page file with a byte the code page leaves undefined.
    const auto [line2, message2] = refusal(QByteArray("nr\r\n\xE3\xEE\r\nx\x81y\r\n"));
    EXPECT_EQ(line2, 3);
    EXPECT_TRUE(message2.startsWith(QStringLiteral("Linia 3: octetul 0x81 nu este un caracter"))) << message2.toStdString();

    // Clean files still read.
    EXPECT_EQ(decodeTextFile(utf8), QString::fromUtf8(utf8));
    EXPECT_EQ(decodeTextFile(encodeWindows1250(QStringLiteral("Braşov ţară"))), QStringLiteral("Braşov ţară"));
}

// UTF-16 without a byte-order mark is read as UTF-16 (its zero bytes tell
// the order), or refused as UTF-16: never read as UTF-8 with zero bytes.
TEST(DecodeTextFile, Utf16WithoutByteOrderMark) {
    const QString text = QStringLiteral("nr_inv\tden_tav\r\n1001\tMașină de găurit\r\n1002\tȚeavă\r\n");
    for (bool le : {true, false}) {
        const QByteArray bytes = utf16(text, le);
        EXPECT_EQ(detectEncoding(bytes), le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE);
        EXPECT_EQ(decodeTextFile(bytes), text) << le;
        EXPECT_EQ(decodeText(bytes), text) << le;

        // Cut short by one byte, or with a lone surrogate: refused as UTF-16, without a line.
        for (const QByteArray& broken : {bytes.chopped(1), bytes + utf16(QString(QChar(0xD800)), le) + utf16(QStringLiteral("a"), le)}) {
            const auto [line, message] = refusal(broken);
            EXPECT_EQ(line, 0);
            EXPECT_TRUE(message.startsWith(QStringLiteral("Fisierul pare scris in UTF-16 fara marcaj"))) << message.toStdString();
        }
    }
    // A file of zero bytes on both sides is no text at all.
    const auto [line, message] = refusal(QByteArray("PK\x03\x04\n\0\0\x08\0\x08\0\0\0\0\0\0", 16));
    EXPECT_EQ(line, 2);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Linia 2: fisierul contine octetul 0x00"))) << message.toStdString();
    // UTF-16 with its mark that does not decode.
    EXPECT_EQ(refusal(QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("ab"), true).chopped(1)).second,
              QStringLiteral("Fisierul este scris in UTF-16, dar este incomplet sau are caractere nevalide. Salvati "
                             "fisierul ca UTF-8."));
}
