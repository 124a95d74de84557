/*
 * Sends open and print requests either to an installed hook or to the system, and reports the
 * outcome as one integer code. On POSIX a request passes through the file check, the program
 * lookup and then the start of the helper, and the first step that fails decides the code. The
 * hook and the program names live in function-local statics, so both are ready at their first use,
 * whenever that comes.
 */
#include "platform/os/shell.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace kvo::os {

namespace {

ShellHandler& handler() {
    static ShellHandler h;
    return h;
}

ShellPrograms& programs() {
    static ShellPrograms p;
    return p;
}

#ifndef _WIN32

bool isPrintVerb(const QString& verb) { return verb.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0; }

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

// Full path of a program ("" when it cannot be run).
QString findProgram(const QString& program) {
    if (program.isEmpty()) return {};
    // A name with a slash is taken as a path and must be an executable file; a bare name is
    // searched for in PATH.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo fi(program);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// 0 when the local file can be used, else the code of its failure.
int checkLocalFile(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty()) return kFileNotFound;
    // For a missing "/a/b.pdf" the code is 2 when the folder "/a" exists and 3 when it does not.
    if (!fi.exists()) return QFileInfo(fi.absolutePath()).isDir() ? kFileNotFound : kPathNotFound;
    if (!fi.isReadable()) return kAccessDenied;
    return 0;
}

// True when the desktop names a default application for the MIME type, or
// when it cannot be asked (then xdg-open decides).
bool hasDefaultApplication(const QString& mimeType) {
    const QString query = findProgram(programs().mimeQuery);
    if (query.isEmpty()) return true;
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // This also fails when the query program does not start, so both a failed start and a
    // ten-second timeout count as "cannot be asked". After kill() the second wait lets the process
    // end before its QProcess is destroyed.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return true;
    }
    // The query prints the name of the default application's desktop entry and prints nothing when
    // there is none.
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

// Returns the first failure code met, or kShellSuccess. Addresses and local paths differ only in
// how the target and its MIME type are found; the lookup and the start below are shared.
int openPosix(const QString& file) {
    QString mimeType;
    QString target = file;
    if (isUrl(file)) {
        const QString scheme = file.left(file.indexOf(QLatin1Char(':'))).toLower();
        if (scheme == QLatin1String("file")) {
            const QString local = QUrl(file).toLocalFile();
            if (const int rc = checkLocalFile(local)) return rc;
            mimeType = QMimeDatabase().mimeTypeForFile(local).name();
        } else {
            mimeType = QStringLiteral("x-scheme-handler/") + scheme;
            // "Mailto:x" -> "mailto:x": schemes are case-insensitive, openers not always.
            target = scheme + file.mid(scheme.size());
        }
    } else {
        if (const int rc = checkLocalFile(file)) return rc;
        const QFileInfo fi(file);
        // An absolute path begins with "/", so a file named "-x" cannot be taken for an option of
        // the opener.
        target = fi.absoluteFilePath();
        mimeType = fi.isDir() ? QStringLiteral("inode/directory") : QMimeDatabase().mimeTypeForFile(fi).name();
    }
    const QString opener = findProgram(programs().open);
    if (opener.isEmpty()) return kNoAssociation;
    if (!hasDefaultApplication(mimeType)) return kNoAssociation;
    // The opener runs detached: success means that it started, not that the document was shown.
    if (!QProcess::startDetached(opener, {target})) return kNoAssociation;
    return kShellSuccess;
}

// Waits for the print command to end, unlike openPosix(), because its exit code is the result. The
// caller can therefore be blocked for up to two minutes once the command has started.
int printPosix(const QString& file, const QString& duplexParam) {
    if (const int rc = checkLocalFile(file)) return rc;
    if (QFileInfo(file).isDir()) return kNoAssociation;
    const QString lp = findProgram(programs().print);
    if (lp.isEmpty()) return kNoAssociation;
    QStringList args;
    // Anything but blanks asks for duplex; the parameter's own text is not passed on.
    if (!duplexParam.trimmed().isEmpty()) args << QStringLiteral("-o") << QStringLiteral("sides=two-sided-long-edge");
    // "--" ends the options, so what follows is read as a file name.
    args << QStringLiteral("--") << QFileInfo(file).absoluteFilePath();
    QProcess p;
    p.start(lp, args);
    if (!p.waitForStarted(10000)) return kNoAssociation;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return kNoAssociation;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? kShellSuccess : kNoAssociation;
}

#endif

}  // namespace

bool isUrl(const QString& text) {
    // The "+" asks for at least two characters before the colon, which keeps "C:\x" a path while
    // "http:" matches.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return re.match(text).hasMatch();
}

int systemShellOpen(const QString& file, const QString& verb, const QString& params) {
#ifdef _WIN32
    const QString v = verb.isEmpty() ? QStringLiteral("open") : verb;
    // ShellExecuteW returns an HINSTANCE that is really a number, hence the cast through INT_PTR;
    // values above 32 mean success.
    const auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, reinterpret_cast<LPCWSTR>(v.utf16()), reinterpret_cast<LPCWSTR>(file.utf16()),
        params.isEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(params.utf16()), nullptr, SW_SHOWNORMAL));
    return static_cast<int>(rc);
#else
    // On POSIX each verb other than "print" opens the file, and params are then ignored.
    if (isPrintVerb(verb)) return printPosix(file, params);
    return openPosix(file);
#endif
}

int shellOpen(const QString& file, const QString& verb, const QString& params) {
    if (handler()) return handler()(file, verb, params);
    return systemShellOpen(file, verb, params);
}

int printFile(const QString& file, const QString& duplexParam) {
    return shellOpen(file, QStringLiteral("print"), duplexParam);
}

// Hands back the previous hook so that the caller can put it back later.
ShellHandler setShellHook(ShellHandler h) {
    ShellHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void setShellPrograms(const ShellPrograms& p) { programs() = p; }
ShellPrograms shellPrograms() { return programs(); }

}  // namespace kvo::os
