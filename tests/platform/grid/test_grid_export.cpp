// Grid exports read back: xlsx through unzip, csv/txt split, xml parsed.
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_export.h"
#include "platform/grid/grid_model.h"
#include "grid_test_util.h"
#include "xlsx_readback.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace kvo::grid;
using kvo::db::Connection;
using kvo::db::Query;

namespace {

// Gives an empty text when the file can't be opened, so a missing export fails the comparisons
// that follow. There is no text flag on open, so line breaks arrive exactly as written.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// The suite shares one table and one connection, which the tests only read. Query, grid and folder
// are created anew for every test, so a moved column, a filter or a grouping doesn't reach the
// next one.
class GridExportTest : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        // The base set-up goes first here and its tear-down last below, so the connection lives
        // between the two.
        DbSuiteTest::SetUpTestSuite();
        // Each row carries its own difficulty: markup characters and quotes, a line feed with a
        // null date, a tab with a null boolean, a null text. The sums follow from here: group A is
        // 1234.5 - 2.25 = 1232.25, the whole table 1001232.25.
        dbs->exec(dbs->company(),
                  "create table t_exp (id int primary key, den text, suma numeric(18,2), data date,"
                  " activ boolean, grupa varchar(5), ascuns text);"
                  "insert into t_exp values"
                  " (1, 'Șurub \"mare\" & <mic>', 1234.5, '2025-05-15', true, 'A', 'x'),"
                  " (2, 'linie1' || chr(10) || 'linie2', -2.25, null, false, 'A', 'x'),"
                  " (3, 'tab' || chr(9) || 'aici', 0, '2024-12-31', null, 'B', 'x'),"
                  " (4, null, 1000000, '2025-01-01', true, 'B', 'x');");
        conn = new Connection(kvo::gridtest::settingsFor(dbs->company()));
    }
    static void TearDownTestSuite() {
        delete conn;
        DbSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        // The query also fetches ascuns, which the column list below leaves out. The ordering
        // fixes the row positions that the tests index.
        q = std::make_unique<Query>(conn, QStringLiteral("select * from t_exp order by id"));
        q->open();
        grid = std::make_unique<DbGrid>();
        grid->setDataset(q.get());
        GridColumn suma("suma", "Suma");
        // This shapes the text forms (1,234.50); in xlsx the cell keeps 1234.5 and the format goes
        // to the styles.
        suma.displayFormat = "#,##0.00";
        grid->setColumns({{"id", "Nr"}, {"den", "Denumire"}, suma, {"data", "Data"}, {"activ", "Activ"}, {"grupa", "Grupa"}});
        grid->setFooterVisible(true);
        grid->addFooterSummary("suma", SummaryKind::Sum, "#,##0.00");
    }
    static Connection* conn;
    // Declared before grid, which holds a raw pointer to it: members are destroyed in reverse
    // order, so the grid goes first.
    std::unique_ptr<Query> q;
    std::unique_ptr<DbGrid> grid;
    QTemporaryDir dir;
};

Connection* GridExportTest::conn = nullptr;

}  // namespace

TEST_F(GridExportTest, XlsxHasTypedCellsInColumnOrder) {
    // The order becomes id, data, den, suma, activ, grupa, so dates are in B and sums in D. The
    // heading takes sheet row 1, so the record with id n is in row n + 1 and the footer in row 6.
    grid->moveColumn("data", 1);
    const QString path = dir.filePath("g.xlsx");
    exportGrid(*grid, ExportFormat::Xlsx, path);
    const QString sheet = kvo::test::sheetXml(path);
    using kvo::test::cellValue;
    using kvo::test::cellXml;
    EXPECT_EQ(cellValue(sheet, "A1"), "Nr");
    EXPECT_EQ(cellValue(sheet, "B1"), "Data");
    EXPECT_EQ(cellValue(sheet, "C1"), "Denumire");
    EXPECT_EQ(cellValue(sheet, "G1"), "");  // "ascuns" is not a grid column
    EXPECT_EQ(cellValue(sheet, "A2"), "1");
    EXPECT_EQ(cellValue(sheet, "B2"), "45792");
    // cellValue hands back the XML text undecoded, hence the entities.
    EXPECT_EQ(cellValue(sheet, "C2"), QString::fromUtf8("Șurub \"mare\" &amp; &lt;mic&gt;"));
    EXPECT_EQ(cellValue(sheet, "D2"), "1234.5");
    EXPECT_TRUE(cellXml(sheet, "E2").contains("t=\"b\""));
    EXPECT_EQ(cellValue(sheet, "D3"), "-2.25");
    // A null must leave no cell at all, not one with an empty value.
    EXPECT_TRUE(cellXml(sheet, "B3").isEmpty());  // null date
    EXPECT_TRUE(cellXml(sheet, "C5").isEmpty());  // null text
    EXPECT_EQ(cellValue(sheet, "D6"), "1001232.25");  // footer sum as a number
    EXPECT_TRUE(kvo::test::unzipMember(path, "xl/styles.xml").contains("formatCode=\"#,##0.00\""));
}

TEST_F(GridExportTest, CsvQuotesEveryValueAndTextDoesNot) {
    // Lower-case "a" must find group A, leaving rows 1 and 2; the footer sum shrinks with them.
    grid->setQuickFilter("grupa", "a");  // the export follows the grid's filter
    const QString csv = dir.filePath("g.csv");
    exportGrid(*grid, ExportFormat::Csv, csv);
    const QString text = readText(csv);
    // Quoted values may hold line breaks: split records by the closing quote.
    QStringList records;
    QString cur;
    bool inQuote = false;
    for (const QChar c : text) {
        // Only the parity of the quotes counts: a doubled quote flips the flag twice and leaves it
        // as it was.
        if (c == QLatin1Char('"')) inQuote = !inQuote;
        // Text after the last outer line feed stays in cur and isn't counted, so four records also
        // means that the footer line is ended.
        if (c == QLatin1Char('\n') && !inQuote) {
            records << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    ASSERT_EQ(records.size(), 4);  // header, two rows, footer
    bool ok = false;
    EXPECT_EQ(kvo::gridtest::parseQuotedTabLine(records[0], &ok),
              (QStringList{"Nr", "Denumire", "Suma", "Data", "Activ", "Grupa"}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(kvo::gridtest::parseQuotedTabLine(records[1], &ok),
              (QStringList{"1", QString::fromUtf8("Șurub \"mare\" & <mic>"), "1,234.50", "15.05.2025", "Da", "A"}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(kvo::gridtest::parseQuotedTabLine(records[2], &ok),
              (QStringList{"2", "linie1\nlinie2", "-2.25", "", "Nu", "A"}));
    // The footer keeps all six fields, blank where there is no summary: 1234.50 - 2.25 = 1,232.25.
    EXPECT_EQ(kvo::gridtest::parseQuotedTabLine(records[3], &ok), (QStringList{"", "", "1,232.25", "", "", ""}));

    grid->clearFilters();
    const QString txt = dir.filePath("g.txt");
    exportGrid(*grid, ExportFormat::Text, txt);
    // Skipping empty parts drops the piece after the final line feed. A line feed left inside a
    // value would give a seventh line.
    const QStringList lines = readText(txt).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Nr\tDenumire\tSuma\tData\tActiv\tGrupa");
    // Plain text has no quoting, so a line feed or tab inside a value must turn into a space or it
    // would pass for a separator.
    EXPECT_EQ(lines[2], "2\tlinie1 linie2\t-2.25\t\tNu\tA");
    EXPECT_EQ(lines[3], "3\ttab aici\t0.00\t31.12.2024\t\tB");
    // The split keeps empty parts, so the null text of row 4 must still hold its place.
    EXPECT_EQ(lines[4].split('\t').size(), 6);
}

TEST_F(GridExportTest, XmlAndHtmlParseBack) {
    const QString xml = dir.filePath("g.xml");
    exportGrid(*grid, ExportFormat::Xml, xml);
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&f);
    QStringList captions;
    QList<QStringList> rows;
    QString footerSum;
    bool inFooter = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) {
            if (r.isEndElement() && r.name() == u"footer") inFooter = false;
            continue;
        }
        if (r.name() == u"column") captions << r.attributes().value("caption").toString();
        if (r.name() == u"row") rows.append(QStringList());
        if (r.name() == u"footer") inFooter = true;
        if (r.name() == u"cell") {
            const QString field = r.attributes().value("field").toString();
            // This moves the reader to the cell's end tag, so the field attribute has to be taken
            // before it.
            const QString v = r.readElementText();
            // Footer cells other than suma are dropped, which keeps rows to data cells. The
            // emptiness check guards last(), which needs an element.
            if (inFooter && field == "suma") footerSum = v;
            else if (!inFooter && !rows.isEmpty()) rows.last() << v;
        }
    }
    // atEnd() is also true after a parse error, so the loop's end alone proves nothing.
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(captions, (QStringList{"Nr", "Denumire", "Suma", "Data", "Activ", "Grupa"}));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0][1], QString::fromUtf8("Șurub \"mare\" & <mic>"));
    // Unlike the text format, XML keeps the tab.
    EXPECT_EQ(rows[2][1], "tab\taici");
    EXPECT_EQ(rows[3][1], "");
    EXPECT_EQ(footerSum, "1,001,232.25");

    const QString html = dir.filePath("g.html");
    exportGrid(*grid, ExportFormat::Html, html);
    const QString h = readText(html);
    EXPECT_TRUE(h.contains("<th>Denumire</th>"));
    EXPECT_TRUE(h.contains(QString::fromUtf8("Șurub &quot;mare&quot; &amp; &lt;mic&gt;")));
    // One heading row and four data rows have a bare tr tag; a tag with attributes wouldn't be
    // counted.
    EXPECT_EQ(h.count("<tr>"), 1 + 4);
}

TEST_F(GridExportTest, GroupsExportExpandedOrAsShown) {
    grid->setGroupFields({"grupa"});
    grid->addGroupSummary("suma", SummaryKind::Sum, "#,##0.00");
    grid->model()->setAllGroupsCollapsed(true);
    const QString shown = dir.filePath("shown.txt");
    // With false, collapsed groups stay collapsed and their rows are left out.
    exportGrid(*grid, ExportFormat::Text, shown, false);
    QStringList lines = readText(shown).split('\n', Qt::SkipEmptyParts);
    // header, (group, footer) x 2, grid footer
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[1].startsWith("Grupa : A"));
    EXPECT_EQ(lines[2].split('\t').value(2), "1,232.25");

    const QString all = dir.filePath("all.txt");
    exportGrid(*grid, ExportFormat::Text, all, true);
    lines = readText(all).split('\n', Qt::SkipEmptyParts);
    // With true the four data rows come back although the model is still collapsed; the first of
    // them follows the heading and the group line.
    ASSERT_EQ(lines.size(), 6 + 4);
    EXPECT_TRUE(lines[2].startsWith("1\t"));

    const QString xlsx = dir.filePath("groups.xlsx");
    exportGrid(*grid, ExportFormat::Xlsx, xlsx, true);
    const QString sheet = kvo::test::sheetXml(xlsx);
    EXPECT_EQ(kvo::test::cellValue(sheet, "A2"), "Grupa : A");
    // Heading, group line and two rows take sheet rows 1 to 4, so group A's footer is row 5.
    EXPECT_EQ(kvo::test::cellValue(sheet, "C5"), "1232.25");
}

TEST_F(GridExportTest, FailureLeavesNoFileBehind) {
    // Neither folder level exists, so every format fails on its target.
    const QString locked = dir.filePath("nu/exista");
    for (ExportFormat fmt : {ExportFormat::Xlsx, ExportFormat::Html, ExportFormat::Text, ExportFormat::Xml, ExportFormat::Csv}) {
        const QString path = locked + "/x.out";
        try {
            exportGrid(*grid, fmt, path);
            FAIL() << "no error";
        } catch (const ExportError& e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_FALSE(e.className().isEmpty());
        }
        EXPECT_FALSE(QFile::exists(path));
    }
    // An existing file is replaced only by a complete export.
    const QString keep = dir.filePath("keep.csv");
    {
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The target is writable this time: the export fails because its dataset is closed.
    q->close();
    EXPECT_THROW(exportGrid(*grid, ExportFormat::Csv, keep), ExportError);
    EXPECT_EQ(readText(keep), "old");
    // Hidden files are listed too, so a leftover temporary would raise the count above keep.csv
    // alone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
