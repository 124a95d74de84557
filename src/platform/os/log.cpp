/*
 * Appends dated entries to a text file and shortens long messages for display, logging their full
 * text first. One mutex guards both the chosen path and the writing. It is not recursive, so code
 * that holds it must not call logFile(), setLogFile() or appendLog().
 */
#include "platform/os/log.h"

#include "platform/os/folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace kvo::os {

namespace {

QMutex& logMutex() {
    static QMutex m;
    return m;
}

QString& chosenFile() {
    static QString f;
    return f;
}

}  // namespace

QString logFile() {
    QMutexLocker lock(&logMutex());
    return chosenFile().isEmpty() ? tempDirectory() + QStringLiteral("kvo_jurnal.log") : chosenFile();
}

void setLogFile(const QString& path) {
    QMutexLocker lock(&logMutex());
    chosenFile() = path;
}

void appendLog(const QString& text) {
    // The path is fetched before the lock is taken: logFile() locks the same mutex and would
    // deadlock below it.
    const QString path = logFile();
    QMutexLocker lock(&logMutex());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QByteArray head =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8() + '\n';
    QByteArray body = text.toUtf8();
    if (!body.endsWith('\n')) body += '\n';
    f.write(head);
    f.write(body);
}

QString readableMessage(const QString& text) {
    qsizetype cut = -1;
    if (text.size() > kReadableMessageChars) cut = kReadableMessageChars;
    int lines = 1;
    const qsizetype scan = cut < 0 ? text.size() : cut;
    for (qsizetype i = 0; i < scan; ++i) {
        // The 40th line break raises the counter to 41 and the cut falls just before that break,
        // so 40 lines stay.
        if (text.at(i) == QLatin1Char('\n') && ++lines > kReadableMessageLines) {
            cut = i;
            break;
        }
    }
    if (cut < 0) return text;
    // Never split a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    // Reached only for shortened texts.
    appendLog(text);
    return text.left(cut) + QStringLiteral("... (mesaj scurtat: %1 caractere; textul intreg este in jurnalul %2)")
                                .arg(text.size())
                                .arg(QDir::toNativeSeparators(logFile()));
}

}  // namespace kvo::os
