#pragma once
// One running instance of the program per user session.
//
// Windows: a named system mutex created already owned; never released by
// the program (the system drops it when the process ends).
// POSIX: an exclusive flock() on a lock file <folder>/<name>.lock in a folder
// private to the user, so that another user can neither hold nor block it:
// $XDG_RUNTIME_DIR, else <temp>/kvo-<uid>, else <home>/.cache/kvo-<uid>. The
// last two are created with mode 0700; a folder is used only when it is a
// directory (not a symbolic link) owned by the user that neither group nor
// others may write into. The lock belongs to the open file, so the system
// releases it when the process ends in any way (a crash leaves no stale
// lock); the file itself stays.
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

    // The lock file used for `name` (POSIX; empty on Windows, and empty when
    // no private folder can be found: the instance is then not acquired).
    static QString lockFilePath(const QString& name);
    // The private folder of the lock files (created when missing; empty when
    // none is usable or on Windows).
    static QString lockFolder();

private:
    bool acquired_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace kvo::os
