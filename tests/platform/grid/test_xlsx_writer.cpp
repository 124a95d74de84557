// The constant-memory .xlsx writer, read back with unzip.
#include "platform/grid/xlsx_writer.h"
#include "qstring_print.h"
#include "xlsx_readback.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

using kvo::grid::XlsxError;
using kvo::grid::XlsxWriter;
using kvo::test::cellValue;
using kvo::test::cellXml;
using kvo::test::sheetXml;

namespace {

// Lists hidden files as well, so a temporary left beside the workbook shows up in the comparison.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(XlsxWriter, TypedCellsReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xlsx");
    {
        // Rows and columns count from 0 here, so (1, 0) reads back as A2. The second argument is
        // the sheet's name, looked up in workbook.xml below.
        XlsxWriter w(path, "Date");
        w.setColumnWidth(0, 20);
        w.writeHeader({"text", "suma", "data", "moment", "bifa", "gol"});
        w.writeText(1, 0, QString::fromUtf8("Șurub <mare> & \"mic\""));
        w.writeNumber(1, 1, 1234.5, "#,##0.00");
        w.writeDate(1, 2, QDate(2025, 5, 15));
        w.writeDateTime(1, 3, QDateTime(QDate(2025, 5, 15), QTime(12, 0, 0)));
        w.writeBool(1, 4, true);
        w.writeBlank(1, 5);
        // The two escaped bytes are the UTF-8 form of Ș, passed on without a QString.
        w.writeText(2, 0, "raw utf8 \xC8\x98", -1);
        // A sheet has no number for NaN; the check below accepts a missing cell or an empty one.
        w.writeNumber(2, 1, std::nan(""));
        w.writeBool(2, 4, false);
        // Column 2 comes after column 4 of the same row: within the current row, columns may be
        // written in any order.
        w.writeDate(2, 2, QDate(1899, 12, 1));  // before Excel's calendar: text
        w.close();
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(entries(dir.path()), QStringList{"t.xlsx"});  // no temporary left

    const QString sheet = sheetXml(path);
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(cellValue(sheet, "A1"), "text");
    EXPECT_EQ(cellValue(sheet, "F1"), "gol");
    EXPECT_EQ(cellValue(sheet, "A2"), QString::fromUtf8("Șurub &lt;mare&gt; &amp; \"mic\""));
    EXPECT_EQ(cellValue(sheet, "B2"), "1234.5");
    EXPECT_EQ(cellValue(sheet, "C2"), "45792");      // 15.05.2025 as an Excel serial
    // The whole part counts days and the fraction is the time: 12 of 24 hours gives .5.
    EXPECT_EQ(cellValue(sheet, "D2"), "45792.5");    // noon
    EXPECT_TRUE(cellXml(sheet, "E2").contains("t=\"b\""));
    EXPECT_EQ(cellValue(sheet, "E2"), "1");
    EXPECT_EQ(cellValue(sheet, "E3"), "0");
    EXPECT_EQ(cellValue(sheet, "A3"), QString::fromUtf8("raw utf8 Ș"));
    EXPECT_TRUE(cellXml(sheet, "B3").isEmpty() || cellValue(sheet, "B3").isEmpty());
    EXPECT_EQ(cellValue(sheet, "C3"), "01.12.1899");

    const QString styles = kvo::test::unzipMember(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\""));
    EXPECT_TRUE(styles.contains("formatCode=\"dd.mm.yyyy\""));
    EXPECT_TRUE(kvo::test::unzipMember(path, "xl/workbook.xml").contains("name=\"Date\""));
}

TEST(XlsxWriter, LongTextIsCutAndControlCharactersStayValidXml) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.xlsx");
    XlsxWriter w(path);
    w.writeText(0, 0, QString(40000, QChar(0x0218)));  // two UTF-8 bytes each
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the b
    // would join the \x01.
    w.writeText(0, 1, QString::fromUtf8("a\x01" "b\tc"));
    w.close();
    const QString sheet = sheetXml(path);
    // The limit counts characters. Cut by bytes, this text of two-byte letters would read back
    // shorter.
    EXPECT_EQ(cellValue(sheet, "A1").size(), XlsxWriter::kMaxTextLength);
    // XML 1.0 doesn't allow U+0001, not even as a character reference, so one such character would
    // make the sheet unreadable.
    EXPECT_FALSE(sheet.contains(QChar(1)));
}

TEST(XlsxWriter, UnwritableFolderThrowsAndLeavesNothing) {
    // A folder that does not exist, and (for a non-root user) one without write
    // permission; /proc refuses new files even to root.
    QTemporaryDir dir;
    QStringList targets = {dir.filePath("nu/exista/x.xlsx"), "/proc/kvo_export.xlsx"};
    const QString locked = dir.filePath("ro");
    QDir().mkdir(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits don't hold root back, so for root this target would open and the test would
    // fail.
    if (geteuid() != 0) targets << locked + "/x.xlsx";
    for (const QString& t : targets) {
        SCOPED_TRACE(t.toStdString());
        // Constructed without a path, so that the error comes from open() inside the try block.
        XlsxWriter w;
        try {
            w.open(t);
            FAIL() << "no error";
        } catch (const XlsxError& e) {
            EXPECT_TRUE(e.message().startsWith("Nu se poate scrie fisierul")) << e.what();
        }
        EXPECT_FALSE(QFile::exists(t));
    }
    // The folder kept its read and search permissions, so it can be listed while still closed to
    // writing.
    EXPECT_TRUE(entries(locked).isEmpty());
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(XlsxWriter, AbandonedOrFailedWorkbookLeavesExistingFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    {
        XlsxWriter w(path);
        w.writeText(0, 0, "x");
        // destroyed without close()
    }
    {
        XlsxWriter w(path);
        w.writeText(3, 0, "x");
        // Row 3 is already begun, so row 2 can't be reached any more.
        EXPECT_THROW(w.writeText(2, 0, "back"), XlsxError);  // rows go forward only
        // Rows count from 0, so kMaxRows is the first index past the end.
        EXPECT_THROW(w.writeText(XlsxWriter::kMaxRows, 0, "x"), XlsxError);
        w.discard();
    }
    // Neither the destroyed writer nor the discarded one may leave a temporary behind.
    EXPECT_EQ(entries(dir.path()), QStringList{"keep.xlsx"});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");

    // A complete workbook replaces it.
    XlsxWriter w(path);
    w.writeText(0, 0, "nou");
    w.close();
    EXPECT_EQ(cellValue(sheetXml(path), "A1"), "nou");
    // After close() the workbook is finished and further cells are refused.
    EXPECT_THROW(w.writeText(1, 0, "closed"), XlsxError);
}
