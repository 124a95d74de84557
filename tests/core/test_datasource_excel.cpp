// Dataset to .xlsx: cells and types read back with unzip, the form's
// contract, a failed export that does not block the next one,
// and the list screens' Excel path (dialog preset, deletion of the exact
// name, confirmation, working folder restored).
#include "xlsx_readback.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "kvo_dm_fixture.h"
#include "platform/db/errors.h"
#include "platform/grid/xlsx_writer.h"
#include "platform/os/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kvo::db::Query;
using kvo::test::cellValue;
using kvo::test::cellXml;
using kvo::test::sheetXml;

namespace {

const char* kTypedSql =
    "select * from (values "
    "(1, 'Ştefan Ţăran & fiii <SRL>', 10000000000::bigint, 1234.50::numeric(18,2), 0.1250::numeric(18,4), 2.5::float8, "
    " date '2025-03-01', timestamp '2025-03-01 10:20:30', true), "
    "(2, null, null, null, null, null, null, null, false), "
    "(3, 'trei', 3, -7.05, 1, 0, date '1999-12-31', timestamp '1999-12-31 23:59:59', null)) "
    "as t(nr, den, mare, suma, curs, dbl, data, moment, activ) order by nr";

class DatasourceExcel : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        ds = std::make_unique<Query>(&dm->dm().pgConn, QString::fromUtf8(kTypedSql));
        ds->open();
    }
    void TearDown() override {
        ds.reset();
        DmTest::TearDown();
    }
    QString path(const QString& name) const { return tmp.filePath(name); }

    std::unique_ptr<Query> ds;
    QTemporaryDir tmp;
};

}  // namespace

TEST_F(DatasourceExcel, CellsAndTypesReadBack) {
    ds->next();  // the export does not follow or move the cursor
    const int rows = kvo::writeDatasetToXlsx(*ds, path(QStringLiteral("t.xlsx")));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(ds->recNo(), 2);
    const QString sheet = sheetXml(path(QStringLiteral("t.xlsx")));
    ASSERT_FALSE(sheet.isEmpty());
    // heading row: the field names
    const char* heads[] = {"nr", "den", "mare", "suma", "curs", "dbl", "data", "moment", "activ"};
    const char* cols = "ABCDEFGHI";
    for (int c = 0; c < 9; ++c) EXPECT_EQ(cellValue(sheet, QLatin1Char(cols[c]) + QStringLiteral("1")), QString::fromLatin1(heads[c]));
    // text with diacritics and markup characters, stored escaped
    EXPECT_EQ(cellValue(sheet, QStringLiteral("B2")), QStringLiteral("Ştefan Ţăran &amp; fiii &lt;SRL&gt;"));
    // numbers are numbers (no t="s"/"inlineStr"), decimals keep their value
    EXPECT_EQ(cellValue(sheet, QStringLiteral("A2")), QStringLiteral("1"));
    EXPECT_EQ(cellValue(sheet, QStringLiteral("C2")), QStringLiteral("10000000000"));
    EXPECT_EQ(cellValue(sheet, QStringLiteral("D2")).toDouble(), 1234.5);
    EXPECT_FALSE(cellXml(sheet, QStringLiteral("D2")).contains(QStringLiteral("t=\"")));
    EXPECT_TRUE(cellXml(sheet, QStringLiteral("D2")).contains(QStringLiteral(" s=\"")));  // number format
    EXPECT_EQ(cellValue(sheet, QStringLiteral("D4")).toDouble(), -7.05);
    EXPECT_EQ(cellValue(sheet, QStringLiteral("E2")).toDouble(), 0.125);
    EXPECT_EQ(cellValue(sheet, QStringLiteral("F2")).toDouble(), 2.5);
    // dates as Excel serial numbers with a date format: 2025-03-01 is 45717
    EXPECT_EQ(cellValue(sheet, QStringLiteral("G2")), QStringLiteral("45717"));
    EXPECT_TRUE(cellXml(sheet, QStringLiteral("G2")).contains(QStringLiteral(" s=\"")));
    EXPECT_NEAR(cellValue(sheet, QStringLiteral("H2")).toDouble(), 45717 + (10 * 3600 + 20 * 60 + 30) / 86400.0, 1e-6);
    // Booleans
    EXPECT_TRUE(cellXml(sheet, QStringLiteral("I2")).contains(QStringLiteral("t=\"b\"")));
    EXPECT_EQ(cellValue(sheet, QStringLiteral("I2")), QStringLiteral("1"));
    EXPECT_EQ(cellValue(sheet, QStringLiteral("I3")), QStringLiteral("0"));
    // nulls are blank cells
    for (const char* ref : {"B3", "C3", "D3", "G3", "H3", "I4"}) EXPECT_TRUE(cellValue(sheet, QString::fromLatin1(ref)).isEmpty()) << ref;
    // a client filter restricts the rows
    ds->setFilter(QStringLiteral("nr <> 2"));
    ds->setFiltered(true);
    EXPECT_EQ(kvo::writeDatasetToXlsx(*ds, path(QStringLiteral("f.xlsx"))), 2);
    const QString f = sheetXml(path(QStringLiteral("f.xlsx")));
    EXPECT_EQ(cellValue(f, QStringLiteral("A3")), QStringLiteral("3"));
    EXPECT_TRUE(cellXml(f, QStringLiteral("A4")).isEmpty());
}

TEST_F(DatasourceExcel, FormContractAndACleanStartAfterAFailure) {
    TfrmDataSourceToExcel* f = frmDataSourceToExcel();
    f->flName = path(QStringLiteral("ExportDate"));
    f->DataSource1 = ds.get();
    f->btnExportClick(f);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("ExportDate.xlsx"))));
    // a name typed with its extension is not doubled
    f->flName = path(QStringLiteral("Lista.xlsx"));
    f->DataSource2 = ds.get();
    f->btnExport2Click(f);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Lista.xlsx"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Lista.xlsx.xlsx"))));
    // a failed export raises and leaves nothing; the next one works
    f->flName = path(QStringLiteral("nu_exista/x"));
    EXPECT_THROW(f->btnExportClick(), kvo::grid::XlsxError);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("nu_exista/x.xlsx"))));
    f->flName = path(QStringLiteral("dupa"));
    f->btnExportClick();
    EXPECT_EQ(cellValue(sheetXml(path(QStringLiteral("dupa.xlsx"))), QStringLiteral("A4")), QStringLiteral("3"));
    // a closed dataset is refused with a message, not exported empty
    Query closed(&dm->dm().pgConn, QStringLiteral("select 1"));
    f->DataSource1 = &closed;
    EXPECT_THROW(f->btnExportClick(), kvo::db::DbError);
}

TEST_F(DatasourceExcel, ListScreenExcelPath) {
    const QString chosen = path(QStringLiteral("ExportDate"));
    services.fileAnswers << chosen;
    // the workbook of the chosen name is replaced; a file named exactly as
    // typed (without ".xlsx") is not the workbook and stays
    QFile typed(chosen);
    ASSERT_TRUE(typed.open(QIODevice::WriteOnly));
    typed.write("altceva");
    typed.close();
    QFile old(chosen + QStringLiteral(".xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vechi");
    old.close();
    const QString cwd = QDir::currentPath();
    kvo::ExcelExportOptions o;
    o.prepare = [&] {
        QDir::setCurrent(tmp.path());  // as a dialog that moved the folder
        return true;
    };
    const QString written = kvo::exportDatasetToExcel(*ds, o);
    ASSERT_EQ(services.fileDialogs.size(), 1);
    EXPECT_EQ(services.fileDialogs[0].kind, kvo::FileDialogKind::Save);
    EXPECT_EQ(services.fileDialogs[0].preset, kvo::os::mapWindowsPath(QStringLiteral("C:\\ExportDate")));
    EXPECT_EQ(services.fileDialogs[0].filter, QStringLiteral("*.xlsx"));
    EXPECT_EQ(written, chosen + QStringLiteral(".xlsx"));
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".xlsx")));
    EXPECT_GT(QFileInfo(chosen + QStringLiteral(".xlsx")).size(), 100);  // the workbook, not the old bytes
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Exportat in ") + chosen + QStringLiteral(".xlsx")});
    EXPECT_FALSE(ds->isActive());  // closed after the export
    EXPECT_EQ(QDir::currentPath(), cwd);

    // cancelled dialog: nothing written, nothing said
    services.clear();
    ds->open();
    EXPECT_TRUE(kvo::exportDatasetToExcel(*ds).isEmpty());
    EXPECT_EQ(services.fileDialogs.size(), 1);
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(ds->isActive());

    // a failure shows its own message and no confirmation
    services.fileAnswers << path(QStringLiteral("lipsa/ExportDate"));
    EXPECT_TRUE(kvo::exportDatasetToExcel(*ds).isEmpty());
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_FALSE(services.messages[0].text.startsWith(QStringLiteral("Exportat in")));
    EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
    EXPECT_FALSE(ds->isActive());

    // "x.xlsx" typed writes "x.xlsx" (never "x.xlsx.xlsx"); a folder of that
    // name is refused and kept
    services.clear();
    ds->open();
    services.fileAnswers << path(QStringLiteral("Lista.xlsx"));
    EXPECT_EQ(kvo::exportDatasetToExcel(*ds), path(QStringLiteral("Lista.xlsx")));
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Exportat in ") + path(QStringLiteral("Lista.xlsx"))});
    services.clear();
    ds->open();
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("Folder.xlsx")));
    services.fileAnswers << path(QStringLiteral("Folder"));
    EXPECT_TRUE(kvo::exportDatasetToExcel(*ds).isEmpty());
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Folder.xlsx"))).isDir());
}
