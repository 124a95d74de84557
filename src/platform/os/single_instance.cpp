#include "platform/os/single_instance.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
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

#else

QString SingleInstance::lockFilePath(const QString& name) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime) + QLatin1Char('/') + name + QLatin1String(".lock");
    return QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(getuid()) +
           QLatin1String(".lock");
}

SingleInstance::SingleInstance(const QString& name) {
    const QByteArray path = QFile::encodeName(lockFilePath(name));
    // 0600: the lock is per user; another user's file of the same name (in a
    // shared temporary folder) cannot be opened and counts as "not acquired".
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
