/*
 * Checks that paths written for Windows come out under the user's home folder, and that the
 * temporary, documents and application folders are reported in usable form.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/os/folders.h"

using namespace kvo::os;

// C:, c: and D: all map to home, so files of the same path on two drives would meet; a path
// without a drive only has its backslashes turned.
TEST(Folders, WindowsPathsMapUnderHome) {
    const QString home = QDir::homePath();
    struct Case {
        const char* in;
        QString out;
    } cases[] = {
        {"C:\\ExportDate", home + "/ExportDate"},
        {"C:\\ExpFacturi\\", home + "/ExpFacturi/"},
        {"c:\\ExpFacturi\\fact 1.pdf", home + "/ExpFacturi/fact 1.pdf"},
        {"D:/a/b.xlsx", home + "/a/b.xlsx"},
        {"C:", home},
        {"rpt_kvo\\Rv_BT_Tav.rav", "rpt_kvo/Rv_BT_Tav.rav"},
        {"/tmp/x.pdf", "/tmp/x.pdf"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mapWindowsPath(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(Folders, TempHasTrailingSeparatorAndExists) {
    const QString t = tempDirectory();
    ASSERT_TRUE(t.endsWith(QDir::separator()));
    EXPECT_TRUE(QDir(t).exists());
    EXPECT_FALSE(documentsDirectory().isEmpty());
    EXPECT_TRUE(QDir(applicationDirectory()).exists());
}
