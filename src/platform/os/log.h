#pragma once
// The program's log file and messages cut to a length a person reads.
//
// The log is one text file (UTF-8), by default "kvo_jurnal.log" in the
// temporary folder (tempDirectory()); each entry starts with a line holding
// the local date and time. Writing to it never fails the caller: a log that
// cannot be written is skipped.
#include <QString>

namespace kvo::os {

// A message box shows at most this many characters and lines of a text.
constexpr int kReadableMessageChars = 2000;
constexpr int kReadableMessageLines = 40;

// The log file's path; setLogFile() replaces it (empty: the default).
QString logFile();
void setLogFile(const QString& path);

// Appends one entry to the log. Thread-safe.
void appendLog(const QString& text);

// The text as a message box shows it: unchanged when it holds at most
// kReadableMessageChars characters and kReadableMessageLines lines; else
// its beginning within both limits, followed by
//   "... (mesaj scurtat: <n> caractere; textul intreg este in jurnalul <file>)"
// and the whole text is appended to the log.
QString readableMessage(const QString& text);

}  // namespace kvo::os
