/*
 * Checks how files and addresses are opened and printed, without starting a real desktop program.
 * The fixture writes small shell scripts into a temporary folder, points the shell functions at
 * them and reads back the log in which the opener and the printer record their arguments. Results
 * above 32 mean success, smaller ones name the failure. The last tests need no scripts: one swaps
 * in a hook, the other only classifies strings.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/os/shell.h"

using namespace kvo::os;

#ifndef _WIN32
namespace {

// Fake xdg-open / xdg-mime / lp that record their arguments.
class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        log = dir.filePath("calls.log");
        script("open", "echo \"open $*\" >> '" + log + "'\n");
        // Only PDF files and web addresses have a default application.
        script("mime",
               "case \"$3\" in application/pdf|x-scheme-handler/*) echo viewer.desktop;; esac\n");
        // The exit status comes from the environment, which the script inherits from the test
        // process, so a test can make printing fail.
        script("lp", "echo \"lp $*\" >> '" + log + "'\nexit ${FAKE_LP_EXIT:-0}\n");
        saved = shellPrograms();
        setShellPrograms({dir.filePath("open"), dir.filePath("mime"), dir.filePath("lp")});
        pdf = dir.filePath("raport.pdf");
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    void TearDown() override {
        // The program paths and the variable outlive the fixture object, so later tests would
        // otherwise inherit them.
        setShellPrograms(saved);
        qunsetenv("FAKE_LP_EXIT");
    }
    void script(const QString& name, const QString& body) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The log of the fake programs (the opener runs detached: wait for it).
    QString calls(int expectedLines) {
        // Up to 100 tries 20 ms apart, about two seconds; a null string means the expected lines
        // never came.
        for (int i = 0; i < 100; ++i) {
            QFile f(log);
            if (f.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(f.readAll());
                if (text.count('\n') >= expectedLines) return text;
            }
            QThread::msleep(20);
        }
        return {};
    }
    QTemporaryDir dir;
    QString log, pdf;
    ShellPrograms saved;
};

}  // namespace

TEST_F(FakeDesktop, OpenResultCodes) {
    EXPECT_EQ(shellOpen(dir.filePath("missing.pdf")), 2);
    EXPECT_EQ(shellOpen(dir.filePath("no_such_folder/x.pdf")), 3);
    EXPECT_EQ(shellOpen(""), 2);
    const QString unknown = dir.filePath("date.kvozz");
    QFile(unknown).open(QIODevice::WriteOnly);
    EXPECT_EQ(shellOpen(unknown, "Open"), 31);
    if (geteuid() != 0) {  // root reads everything
        QFile(pdf).setPermissions(QFile::WriteOwner);
        EXPECT_EQ(shellOpen(pdf), 5);
        // The successful open below needs the file readable again.
        QFile(pdf).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // With no log file this waits out all the tries, which also gives a wrongly started detached
    // opener time to show up.
    EXPECT_EQ(calls(0), QString());  // nothing was launched

    EXPECT_GT(shellOpen(pdf, "Open"), 32);
    EXPECT_EQ(calls(1), "open " + pdf + "\n");
}

TEST_F(FakeDesktop, OpenAddressesAndMissingOpener) {
    EXPECT_GT(shellOpen("Mailto:contabil@firma.ro", "open"), 32);
    EXPECT_EQ(calls(1), QString("open mailto:contabil@firma.ro\n"));
    setShellPrograms({dir.filePath("nothing_here"), dir.filePath("mime"), dir.filePath("lp")});
    EXPECT_EQ(shellOpen(pdf), 31);
    EXPECT_EQ(shellOpen("https://example.org/ajutor"), 31);
}

TEST_F(FakeDesktop, PrintThroughLp) {
    EXPECT_GT(printFile(pdf), 32);
    EXPECT_GT(shellOpen(pdf, "print", "27 &l1S"), 32);
    // The parameter string given with the print verb must turn into lp's duplex option.
    EXPECT_EQ(calls(2), "lp -- " + pdf + "\nlp -o sides=two-sided-long-edge -- " + pdf + "\n");
    qputenv("FAKE_LP_EXIT", "1");
    EXPECT_EQ(printFile(pdf), 31);
    EXPECT_EQ(printFile(dir.filePath("missing.pdf")), 2);
    setShellPrograms({dir.filePath("open"), dir.filePath("mime"), dir.filePath("no_lp")});
    EXPECT_EQ(printFile(pdf), 31);
}
#endif

TEST(ShellHandler, ReplacesAndRestores) {
    QStringList seen;
    auto previous = setShellHook([&](const QString& f, const QString& v, const QString& p) {
        seen << f + "|" + v + "|" + p;
        return 7;
    });
    EXPECT_EQ(shellOpen("/x/a.pdf"), 7);
    EXPECT_EQ(printFile("/x/b.pdf", "27 &l1S"), 7);
    EXPECT_EQ(seen, QStringList({"/x/a.pdf|open|", "/x/b.pdf|print|27 &l1S"}));
    // The hook holds a reference to the local list, so it must be gone before the test returns.
    setShellHook(previous);
    EXPECT_EQ(shellOpen("/definitely/not/here.pdf"), 3);
}

// A drive letter before a colon is no scheme, nor is a colon inside a file name.
TEST(ShellHandler, UrlsAreToldFromPaths) {
    EXPECT_TRUE(isUrl("https://anaf.ro"));
    EXPECT_TRUE(isUrl("Mailto:a@b.ro"));
    EXPECT_FALSE(isUrl("C:\\ExportDate.xlsx"));
    EXPECT_FALSE(isUrl("/tmp/a:b.pdf"));
}
