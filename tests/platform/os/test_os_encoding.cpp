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
