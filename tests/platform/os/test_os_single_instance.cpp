#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/os/single_instance.h"

using kvo::os::SingleInstance;

namespace {
QString uniqueName(const char* what) {
    return QStringLiteral("kvo_test_%1_%2").arg(QString::fromLatin1(what)).arg(QCoreApplication::applicationPid());
}
}  // namespace

TEST(SingleInstance, SecondHolderRefusedUntilFirstGoes) {
    const QString name = uniqueName("same");
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.isAcquired());
        SingleInstance second(name);
        EXPECT_FALSE(second.isAcquired());
        SingleInstance other(name + "_other");
        EXPECT_TRUE(other.isAcquired());
    }
    SingleInstance again(name);
    EXPECT_TRUE(again.isAcquired());
}

#ifndef _WIN32
// Another process holds the lock; once it is killed (no clean-up of its own)
// the lock is free again although the lock file stays.
TEST(SingleInstance, LockOfKilledProcessIsReleased) {
    const QString name = uniqueName("crash");
    const QByteArray path = QFile::encodeName(SingleInstance::lockFilePath(name));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        for (;;) pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    {
        SingleInstance whileHeld(name);
        EXPECT_FALSE(whileHeld.isAcquired());
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(QFile::exists(QFile::decodeName(path)));
    SingleInstance afterCrash(name);
    EXPECT_TRUE(afterCrash.isAcquired());
    ::close(ready[0]);
    ::close(ready[1]);
    QFile::remove(QFile::decodeName(path));
}
#endif

#ifndef _WIN32
namespace {

// Sets (or unsets, for a null value) an environment variable for one scope.
class EnvSet {
public:
    EnvSet(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    ~EnvSet() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

mode_t modeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

// Without a runtime folder the lock lives in a folder of the user's own
// (mode 0700) inside the temporary folder; a folder of that name that
// another user made, that anybody may write into or that is a link is
// passed over for one in the user's home, so nobody else can block start-up.
TEST(SingleInstance, LockFolderIsPrivateToTheUser) {
    QTemporaryDir tmp, home, runtime;
    ASSERT_TRUE(tmp.isValid() && home.isValid() && runtime.isValid());
    EnvSet noRuntime("XDG_RUNTIME_DIR", QByteArray());
    EnvSet tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
    EnvSet homedir("HOME", QFile::encodeName(home.path()));
    const QString uid = QString::number(::geteuid());
    const QString inTemp = tmp.path() + "/kvo-" + uid;
    const QString inHome = home.path() + "/.cache/kvo-" + uid;
    const QString name = uniqueName("private");

    EXPECT_EQ(SingleInstance::lockFilePath(name), inTemp + "/" + name + ".lock");
    EXPECT_EQ(modeOf(inTemp), 0700u);
    {
        SingleInstance held(name);
        EXPECT_TRUE(held.isAcquired());
        EXPECT_EQ(modeOf(inTemp + "/" + name + ".lock"), 0600u);
    }

    // Anybody may write into it: refused, the home folder is used.
    ASSERT_EQ(::chmod(QFile::encodeName(inTemp).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::lockFolder(), inHome);
    EXPECT_EQ(modeOf(inHome), 0700u);
    {
        SingleInstance held(name);
        EXPECT_TRUE(held.isAcquired());
        EXPECT_TRUE(QFile::exists(inHome + "/" + name + ".lock"));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(inTemp).constData(), 0700), 0);
    EXPECT_EQ(SingleInstance::lockFolder(), inTemp);

    // Another user's folder (only root can make one here to try).
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(inTemp).constData(), 65534, 65534), 0);
        EXPECT_EQ(SingleInstance::lockFolder(), inHome);
        ASSERT_EQ(::chown(QFile::encodeName(inTemp).constData(), 0, 0), 0);
    }

    // A symbolic link in its place, even to a private folder of the user.
    QDir(inTemp).removeRecursively();
    ASSERT_TRUE(QFile::link(inHome, inTemp));
    EXPECT_EQ(SingleInstance::lockFolder(), inHome);
    QFile::remove(inTemp);

    // A runtime folder is used when it is private, passed over when not.
    {
        EnvSet withRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
        EXPECT_EQ(SingleInstance::lockFolder(), runtime.path());
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0770), 0);
        EXPECT_EQ(SingleInstance::lockFolder(), inTemp);
    }
}
#endif
