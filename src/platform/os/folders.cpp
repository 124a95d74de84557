/*
 * Builds the folder paths other code appends file names to or shows. Each function asks Qt or the
 * system again on every call, so nothing is cached and the call order does not matter. On POSIX,
 * drive paths are also moved below the user's home.
 */
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvo::os {

QString tempDirectory() {
    QString dir = QDir::toNativeSeparators(QDir::tempPath());
    const QChar sep = QDir::separator();
    // The check avoids a doubled separator when the temporary folder is a root; appendLog()'s
    // default path relies on the separator being there.
    if (!dir.endsWith(sep)) dir += sep;
    return dir;
}

QString documentsDirectory() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QLatin1String("/Documents");
    return QDir::toNativeSeparators(dir);
}

QString applicationDirectory() {
    // applicationDirPath() needs the application object; before it exists, the /proc link names
    // the executable.
    if (QCoreApplication::instance()) return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
#ifndef _WIN32
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    if (exe.exists()) return QFileInfo(exe.symLinkTarget()).absolutePath();
#endif
    return QDir::toNativeSeparators(QDir::currentPath());
}

QString mapWindowsPath(const QString& path) {
#ifdef _WIN32
    return path;
#else
    // "C:x" fails on its third character and only has its backslashes turned.
    const bool drive = path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter() &&
                       path.at(0).unicode() < 128 && (path.size() == 2 || path.at(2) == QLatin1Char('\\') ||
                                                      path.at(2) == QLatin1Char('/'));
    if (!drive) {
        QString p = path;
        return p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    QString rest = path.mid(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString home = QDir::homePath();
    // With a home of "/", "C:\X" gives "/X", not "//X".
    if (home.endsWith(QLatin1Char('/')) && rest.startsWith(QLatin1Char('/'))) home.chop(1);
    return home + rest;
#endif
}

}  // namespace kvo::os
