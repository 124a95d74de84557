#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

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
