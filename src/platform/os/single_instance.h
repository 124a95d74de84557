#pragma once
// One running instance of the program per user session.
//
// Windows: a named system mutex created already owned; never released by
// the program (the system drops it when the process ends).
// POSIX: an exclusive flock() on a per-user lock file
// ($XDG_RUNTIME_DIR/<name>.lock, else <temp>/<name>-<uid>.lock). The lock
// belongs to the open file, so the system releases it when the process ends
// in any way (a crash leaves no stale lock); the file itself stays.
#include <QString>

namespace kvo::os {

class SingleInstance {
public:
    // Tries to take the instance named `name` ("Tavur").
    explicit SingleInstance(const QString& name);
    // Releases the lock (the program itself keeps its instance until exit).
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the instance; false when another process
    // holds it or the lock could not be created.
    bool isAcquired() const { return acquired_; }

    // The lock file used for `name` (POSIX; empty on Windows).
    static QString lockFilePath(const QString& name);

private:
    bool acquired_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace kvo::os
