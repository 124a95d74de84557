#pragma once
// Text encodings of files the program reads and writes.
#include <QByteArray>
#include <QString>

namespace kvo::os {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1250 };

// The encoding of a file's bytes: a byte-order mark names it (UTF-8,
// UTF-16LE, UTF-16BE); without one, UTF-8 when the bytes are valid UTF-8
// (plain ASCII included), else Windows-1250 (the Central European code page
// of Romanian Windows installations).
TextEncoding detectEncoding(const QByteArray& bytes);

// The bytes as text by detectEncoding(); the byte-order mark is not part of
// the text.
QString decodeText(const QByteArray& bytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points above U+10FFFF).
bool isValidUtf8(const QByteArray& bytes);

// Windows-1250 <-> Unicode. The five bytes the code page leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98) map to the control characters of the same
// value, as Windows does, so decoding never fails. Characters that the code
// page lacks are written as '?' when encoding (*ok is set false then);
// the Romanian letters with comma below (U+0218..U+021B) are written as
// their cedilla forms.
QString decodeWindows1250(const QByteArray& bytes);
QByteArray encodeWindows1250(const QString& text, bool* ok = nullptr);

}  // namespace kvo::os
