// Inventory-object lists: the WHERE fragments (quotes escaped), each code's
// page read back from its PDF, the Excel branches (workbook of the code's
// own query, cancel), the movements screen and the period it writes.
#include "fixedassets/u_frmListMiscOb.h"
#include "fixedassets/u_frmListOb_Inventar.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "pdf_readback.h"
#include "report_suite_test.h"
#include "list_screen_doubles.h"
#include "test_db.h"
#include "xlsx_readback.h"

#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Fixture that stands in for the printer: every report run started by a screen is rendered to a
// PDF in a temporary folder and its text is kept in pdfs. A test therefore counts printed pages
// with pdfs.size() and searches them as plain strings, while the chooser decides which code the
// screens work for.
class InventoryObjects : public kvo::test::ReportSuiteTest {
protected:
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        // The context keeps pointing at this one static chooser, so a test switches lists just by
        // assigning chooser.code.
        kvo::setReportContext(&chooser);
    }
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        pdfs.clear();
        // The count of texts so far goes into the file name, so a page run twice gets a file
        // ending in 0.pdf and then one ending in 1.pdf. After pdfs.clear() the numbers restart and
        // a file may be overwritten, which is harmless because its text was already read.
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            const QString file = dir.filePath(page + QString::number(pdfs.size()) + QStringLiteral(".pdf"));
            p.renderToPdf(page, file);
            pdfs << kvo::test::pdfText(file);
        };
    }
    // The hook captures this fixture object, which is destroyed after the test; left in place, a
    // later report run would call into a dead object.
    void TearDown() override { services->onReportRun = nullptr; }

    // The lists screen shown for `code`, with these holders (or articles) selected.
    static TfrmListOb_Inventar* lists(const QString& code, const QStringList& selected = {}) {
        // The code has to be set before the screen opens, since the lists and dates are arranged
        // while it is being shown.
        chooser.code = code;
        frmListOb_Inventar()->hide();  // shown again: configured for the code
        kvo::screens::open(QStringLiteral("frmListOb_Inventar"));
        TfrmListOb_Inventar* s = frmListOb_Inventar();
        // Takes the holders' list if the code left it visible, otherwise the articles' list, so
        // callers pass names without saying which list they belong to.
        QListWidget* l = s->lstEmitent()->isHidden() ? s->lstArticol() : s->lstEmitent();
        // Each row is set either way, which drops the selection of an earlier call. An empty
        // `selected` deselects everything, and that means no filter; a name missing from the list
        // is ignored silently.
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(selected.contains(l->item(i)->text()));
        s->chbxls->setChecked(false);
        return s;
    }

    inline static kvo::test::FakeChooser chooser;
    QTemporaryDir dir;
    QStringList pdfs;
};

}  // namespace

TEST(InventoryObjectTexts, WhereFragments) {
    struct Case {
        QString column;
        QStringList values;
        QString expected;
    };
    // The comparison is exact, blanks included: no values give a condition that is true for every
    // row, several are joined with "or", and a quote inside a value is doubled, so D'Amico becomes
    // 'D''Amico'.
    const Case cases[] = {
        {"emitent.emitent", {}, "where true  "},
        {"emitent.emitent", {"Popescu Maria"}, "where (emitent.emitent='Popescu Maria' )"},
        {"emitent.emitent", {"A", "B"}, "where (emitent.emitent='A' or emitent.emitent='B' )"},
        {"articol", {"D'Amico"}, "where (articol='D''Amico' )"},
    };
    for (const Case& c : cases) EXPECT_EQ(TfrmListOb_Inventar::whereFragment(c.column, c.values), c.expected);
    // Givers come first and receivers second. Each group has its own brackets, and an empty group
    // disappears together with its "and".
    EXPECT_EQ(TfrmListMiscOb::whereFragment({"a", "b"}, {"c"}),
              "where ( cine_preda='a' or cine_preda='b' ) and ( cine_primeste='c' )");
    EXPECT_EQ(TfrmListMiscOb::whereFragment({}, {"O'Neil"}), "where ( cine_primeste='O''Neil' )");
    EXPECT_EQ(TfrmListMiscOb::whereFragment({}, {}), "where true  ");
}

TEST_F(InventoryObjects, EachCodePrintsItsPage) {
    struct Case {
        const char* code;
        QStringList selected;
        QStringList shown;    // texts on the page
        QStringList absent;   // texts not on it
    };
    // The first two rows use the same code: with D'Amico Paul selected only his drill may appear,
    // with nobody selected the other holders' objects appear too. His name also takes the quote
    // escaping through a real query.
    const Case cases[] = {
        {"LObMarcaD", {"D'Amico Paul"}, {"Obiecte de inventar pe marci", "Bormasina", "1,230.00"}, {"Laptop"}},
        {"LObMarcaD", {}, {"Scaun birou", "Laptop", "Bormasina"}, {"Restituit"}},
        {"LObArticolD", {"Laptop"}, {"Obiecte de inventar pe articole", "Popescu Maria", "Ionescu Ion", "6,401.00"},
         {"Bormasina"}},
        {"LObMarcaC", {}, {"centralizat", "Popescu Maria", "4,200.50", "D'Amico Paul", "1,230.00"}, {}},
        {"LObMarcaDoc", {"Ionescu Ion"}, {"documente de intrare", "OI-3", "OI-4"}, {"OI-1"}},
        // transfers with a giver, taken into the records: OI-4 is not yet
        {"LObBTF_SUZ", {}, {"Transferuri", "OI-3", "Popescu Maria", "01.03.2025"}, {"OI-4", "OI-1"}},
        {"LObLaData", {}, {"la data", "31.03.2025", "Scaun birou"}, {}},
        {"LObInventar", {}, {"Inventarul", "Seria LT-01", "31.03.2025"}, {"Restituit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pdfs.clear();
        services->clear();
        TfrmListOb_Inventar* s = lists(QString::fromLatin1(c.code), c.selected);
        s->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
        s->runOk();
        EXPECT_TRUE(s->isVisible());  // OK leaves it open
        // Must be an ASSERT, because pdfs[0] is read next; on failure the texts collected by
        // services are printed to show what the screen said instead.
        ASSERT_EQ(pdfs.size(), 1) << services->texts().join(QLatin1Char('|')).toStdString();
        for (const QString& t : c.shown) EXPECT_TRUE(pdfs[0].contains(t)) << t.toStdString() << "\n" << pdfs[0].toStdString();
        for (const QString& t : c.absent) EXPECT_FALSE(pdfs[0].contains(t)) << t.toStdString();
    }
    // the end date went to data_list for the inventory
    EXPECT_EQ(dbs->scalar(dbs->company(), "select data_sf from data_list"), "2025-03-31");
    // which lists each code shows
    TfrmListOb_Inventar* s = lists(QStringLiteral("LObArticolD"));
    EXPECT_TRUE(s->lstEmitent()->isHidden());
    EXPECT_FALSE(s->lstArticol()->isHidden());
    EXPECT_TRUE(s->cxDateEdit2->isHidden());
    s = lists(QStringLiteral("LObInventar"));
    // The inventory is drawn up at a single day, so of the two date fields only the end date stays
    // visible.
    EXPECT_TRUE(s->lstEmitent()->isHidden());
    EXPECT_FALSE(s->cxDateEdit2->isHidden());
    EXPECT_TRUE(s->cxDateEdit1->isHidden());
    s->close();
    EXPECT_FALSE(s->isVisible());
}

TEST_F(InventoryObjects, ExcelBranches) {
    // "LObMarcaD" ticked: the workbook of the holder's own rows, no page
    TfrmListOb_Inventar* s = lists(QStringLiteral("LObMarcaD"), {QStringLiteral("D'Amico Paul")});
    // Ticked only after lists(), which unticks the box.
    s->chbxls->setChecked(true);
    // The answer has no extension; the screen appends it, so "marca" is written and reported as
    // marca.xlsx.
    const QString book = dir.filePath(QStringLiteral("marca"));
    services->fileAnswers << book;
    s->runOk();
    EXPECT_TRUE(pdfs.isEmpty());
    const QString sheet = kvo::test::sheetXml(book + QStringLiteral(".xlsx"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Bormasina")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("Laptop")));
    EXPECT_TRUE(services->texts().contains(QStringLiteral("Exportat in ") + book + QStringLiteral(".xlsx")));
    EXPECT_TRUE(s->lblExport->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // cancelled: the page instead
    services->clear();
    // No file answer is queued now, so the file dialog counts as cancelled.
    s->chbxls->setChecked(true);
    s->runOk();
    EXPECT_EQ(pdfs.size(), 1);
    // "LObMarcaDoc" ticked and cancelled: nothing, the work table refilled
    pdfs.clear();
    s = lists(QStringLiteral("LObMarcaDoc"));
    s->chbxls->setChecked(true);
    s->runOk();
    EXPECT_TRUE(pdfs.isEmpty());
    // a failing workbook (a folder of that name): its message, the label hidden, the cursor back
    services->clear();
    s = lists(QStringLiteral("LObMarcaC"));
    s->chbxls->setChecked(true);
    // A folder already occupying dosar.xlsx makes the write fail without depending on file
    // permissions.
    QDir(dir.path()).mkdir(QStringLiteral("dosar.xlsx"));
    services->fileAnswers << dir.filePath(QStringLiteral("dosar"));
    s->runOk();
    EXPECT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(s->lblExport->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The query must be closed on the failure path as well.
    EXPECT_FALSE(s->dsInventarC.isActive());
    EXPECT_TRUE(pdfs.isEmpty());  // a failed workbook prints nothing either
}

TEST_F(InventoryObjects, MovementsOfThePeriod) {
    chooser.code = QStringLiteral("LObMiscD");
    kvo::screens::open(QStringLiteral("frmListMiscOb"));
    TfrmListMiscOb* s = frmListMiscOb();
    // With an empty list nothing could be selected, and the run would be unfiltered instead of
    // testing the receiver.
    ASSERT_GT(s->lstCine_primeste()->count(), 0);
    for (int i = 0; i < s->lstCine_primeste()->count(); ++i)
        s->lstCine_primeste()->item(i)->setSelected(s->lstCine_primeste()->item(i)->text() == QLatin1String("Ionescu Ion"));
    s->setPeriod(QDate(2025, 3, 1), QDate(2025, 4, 30));
    s->chbxls->setChecked(false);
    s->runOk();
    ASSERT_EQ(pdfs.size(), 1) << services->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pdfs[0].contains(QStringLiteral("OI-3")));
    EXPECT_TRUE(pdfs[0].contains(QStringLiteral("OI-4")));
    EXPECT_FALSE(pdfs[0].contains(QStringLiteral("OI-1")));
    EXPECT_TRUE(pdfs[0].contains(QStringLiteral("01.03.2025")));
    EXPECT_EQ(dbs->scalar(dbs->company(), "select concat_ws(',', data_incep, data_sf) from data_list"),
              "2025-03-01,2025-04-30");
    EXPECT_FALSE(s->dsMiscOb.isActive());
    EXPECT_TRUE(s->isVisible());
    // another code does nothing
    pdfs.clear();
    // The window is not reopened, so this also checks that OK goes by the chooser's current code.
    chooser.code = QStringLiteral("LObMarcaD");
    s->runOk();
    EXPECT_TRUE(pdfs.isEmpty());
    s->BitBtn2->click();  // Cancel closes the window
    EXPECT_FALSE(s->isVisible());
}
