#pragma once
// Text encodings of files the program reads and writes.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace kvo::os {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1250, Invalid };

// The encoding of a file's bytes:
//   - a byte-order mark names it (UTF-8, UTF-16LE, UTF-16BE);
//   - without one, UTF-16 (LE or BE) when the bytes hold the zero bytes of
//     UTF-16 text on one side of each pair only and read as clean UTF-16;
//   - else UTF-8 when the bytes are valid UTF-8 (plain ASCII included);
//   - else Windows-1250 (the Central European code page of Romanian Windows
//     installations) when no byte is one the code page leaves undefined and
//     no part of the file is well-formed UTF-8 beyond ASCII;
//   - else Invalid: a file that mixes UTF-8 with code-page bytes (one stray
//     byte in a UTF-8 file), a code-page file with undefined bytes, a file
//     with zero bytes that is not UTF-16 text.
TextEncoding detectEncoding(const QByteArray& bytes);

// Why a file's bytes are no clean text: `line` is the file line (from 1) of
// the first bad byte, 0 when the fault is the whole file's (UTF-16 that does
// not decode); `message` is the Romanian text for the operator, naming the
// line ("Linia 3: ...").
class TextDecodeError : public std::runtime_error {
public:
    TextDecodeError(int line, const QString& message);
    int line() const { return line_; }
    QString message() const { return message_; }

private:
    int line_;
    QString message_;
};

// The bytes of a file the program reads (an import file) as text, by
// detectEncoding(); the byte-order mark is not part of the text. A file
// that is neither clean UTF-8 (or UTF-16) nor clean Windows-1250 raises
// TextDecodeError: nothing is guessed.
QString decodeTextFile(const QByteArray& bytes);

// The bytes as text for logs and messages (never fails): as
// decodeTextFile() does for clean files; a file that mixes UTF-8 with
// code-page bytes keeps its UTF-8 letters and reads each stray byte as
// Windows-1250; zero bytes and undefined bytes are kept as control
// characters.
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
