#include "platform/os/single_instance.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kvo::os {

#ifdef _WIN32

SingleInstance::SingleInstance(const QString& name) {
    HANDLE h = CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(name.utf16()));
    const DWORD err = GetLastError();
    if (h == nullptr) return;
    handle_ = h;
    acquired_ = err != ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

QString SingleInstance::lockFilePath(const QString&) { return {}; }

QString SingleInstance::lockFolder() { return {}; }

#else

namespace {

// A folder only this user can write into: a directory (not a symbolic
// link) owned by the user, without write rights for group or others.
bool isPrivateFolder(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder, created with mode 0700 when missing; empty when it exists but
// is not private (another user made it, or anybody may write into it).
QString privateFolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivateFolder(path) ? path : QString();
}

}  // namespace

QString SingleInstance::lockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) return runtime;
    const QString uid = QString::number(::geteuid());
    QString folder = privateFolder(QDir::tempPath() + QLatin1String("/kvo-") + uid);
    if (!folder.isEmpty()) return folder;
    // The temporary folder is shared: when somebody else holds that name,
    // the user's own home is the place nobody else can write into.
    const QString cache = QDir::homePath() + QLatin1String("/.cache");
    ::mkdir(QFile::encodeName(cache).constData(), 0700);  // usually there already
    return privateFolder(cache + QLatin1String("/kvo-") + uid);
}

QString SingleInstance::lockFilePath(const QString& name) {
    const QString folder = lockFolder();
    if (folder.isEmpty()) return {};
    return folder + QLatin1Char('/') + name + QLatin1String(".lock");
}

SingleInstance::SingleInstance(const QString& name) {
    const QString file = lockFilePath(name);
    if (file.isEmpty()) return;  // no private folder: the lock cannot be created
    const QByteArray path = QFile::encodeName(file);
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        acquired_ = true;
    } else {
        ::close(fd_);
        fd_ = -1;
    }
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);  // closing the file drops the lock
}

#endif

}  // namespace kvo::os
