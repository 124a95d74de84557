// TfrmProc's two shared services: the dataset to a workbook named
// fileName + ".xlsx", and the temporary folder.
#include "xlsx_readback.h"
#include "kvo_dm_fixture.h"
#include "platform/os/folders.h"
#include "webservices/u_frmProc.h"
#include "core/screens/u_screens.h"

#include <QCoreApplication>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FrmProc, DsouToExcelAndTempDirectory) {
    // Declared before the fixture that uses it, so the database copies are dropped after the
    // fixture is gone.
    kvo::test::TestDatabases dbs;
    kvo::test::KvoDmFixture dm(dbs);
    QTemporaryDir tmp;
    // The constant 12.5 column gives a known number in each row, whatever partners the database
    // holds.
    kvo::db::Query q(&dm.dm().pgConn, QStringLiteral("select partener, 12.5::numeric(18,2) as suma from partener order by partener limit 3"));
    q.open();
    // Has to run before the first frmProc() call, which creates the object; later calls return the
    // same one, owned by the application object.
    EXPECT_EQ(kvo::screens::existing<TfrmProc>("frmProc"), nullptr);  // made on first use
    TfrmProc* proc = frmProc();
    EXPECT_EQ(frmProc(), proc);
    EXPECT_EQ(proc->parent(), QCoreApplication::instance());
    const QString name = tmp.filePath(QStringLiteral("ExportClientiBanca"));
    proc->dsouToExcel(&q, name);
    ASSERT_TRUE(QFile::exists(name + QStringLiteral(".xlsx")));
    const QString sheet = kvo::test::sheetXml(name + QStringLiteral(".xlsx"));
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("A1")), QStringLiteral("partener"));
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("B1")), QStringLiteral("suma"));
    // Stops the test if the query gave no rows, as B2 would then have no value to compare.
    ASSERT_GT(q.recordCount(), 0);
    // Compared as a number, so 12.5 and 12.50 both pass.
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("B2")).toDouble(), 12.5);
    EXPECT_EQ(proc->fncGetTempDirectory(), kvo::os::tempDirectory());
    EXPECT_TRUE(proc->fncGetTempDirectory().endsWith(QLatin1Char('/')));
}
