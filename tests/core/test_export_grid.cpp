// The grid export dialog and the "Deschide" handler.
#include "core/screens/u_busyBar.h"
#include "core/screens/u_deschide.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/screens/u_screens.h"
#include "fake_services.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/os/folders.h"
#include "platform/os/shell.h"
#include "test_connection.h"
#include "db_suite_test.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Recording services whose save dialog answers the test's current `chosen`
// name (empty: cancelled), after running `whileOpen` when it is set; with
// `systemShell` the files are handed to the real shell (and still recorded).
class ExportServices : public kvo::test::FakeServices {
public:
    // Keeps a reference, not a copy, so a name the test assigns to its own string later is what
    // the next dialog answers. The string must outlive this object; a temporary passed here would
    // leave the reference dangling.
    explicit ExportServices(const QString& chosen) : chosen_(chosen) {}
    std::function<void()> whileOpen;
    bool systemShell = false;

    // The hook runs before the answer is queued, so it sees the screen as it is while the dialog
    // is open. It may even change the chosen name, because that is read only afterwards.
    QString fileDialog(kvo::FileDialogKind kind, QWidget* parent, const QString& caption, const QString& preset,
                       const QString& filter) override {
        if (whileOpen) whileOpen();
        // Replaces the whole list instead of appending, so no answer from an earlier call can be
        // taken by mistake.
        fileAnswers = QStringList{chosen_};
        return FakeServices::fileDialog(kind, parent, caption, preset, filter);
    }
    int shellOpen(const QString& file, const QString& verb, const QString& params) override {
        // The base call comes first so that the request is recorded in both modes. With the real
        // shell its code is then dropped in favour of the system's.
        const int code = FakeServices::shellOpen(file, verb, params);
        return systemShell ? kvo::os::systemShellOpen(file, verb, params) : code;
    }

private:
    const QString& chosen_;
};

// The table and the connection are made once for the suite, while the query, the grid and the
// dialog are new for each test. The chosen name drives the save dialog through the services
// object: empty means cancelled, any other text is the answer.
class ExportGridTest : public kvo::test::DbSuiteTest {
protected:
    // The base setup must come first, since it provides the database used here. The second row has
    // quotes in its text to exercise the escaping of each format, and the third has a null amount.
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(),
                  "create table t_eg (id int primary key, den text, suma numeric(18,2));"
                  "insert into t_eg values (1, 'unu', 10.5), (2, 'doi \"2\"', 20), (3, 'trei', null);");
        conn = new kvo::db::Connection(kvo::test::settingsFor(dbs->company()));
    }
    static void TearDownTestSuite() {
        delete conn;
        DbSuiteTest::TearDownTestSuite();
    }
    // Built from the data outwards: the grid gets a plain pointer to the query, and the dialog
    // gets one to the grid.
    void SetUp() override {
        q = std::make_unique<kvo::db::Query>(conn, QStringLiteral("select * from t_eg order by id"));
        q->open();
        grid = std::make_unique<kvo::grid::DbGrid>();
        grid->setDataset(q.get());
        dlg = std::make_unique<Tfrm_Export_Grid>();
        dlg->ExpGrid = grid.get();
        dlg->show();
    }
    // Reverse order of SetUp, so that neither the dialog nor the grid is left holding a pointer to
    // an object already destroyed.
    void TearDown() override {
        dlg.reset();
        grid.reset();
        q.reset();
    }
    void pick(QRadioButton* rb) { rb->setChecked(true); }
    template <class W>
    W* child(const char* name) {
        // A fatal assertion cannot be used in a function that returns a value. A wrong name is
        // therefore recorded as a failure and still returned as null, which the caller would then
        // dereference.
        W* w = dlg->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static kvo::db::Connection* conn;
    std::unique_ptr<kvo::db::Query> q;
    std::unique_ptr<kvo::grid::DbGrid> grid;
    std::unique_ptr<Tfrm_Export_Grid> dlg;
    // Declared before the services object, which holds a reference to it: members are built in
    // this order and destroyed in reverse, so the string outlives its user.
    QString chosen;
    ExportServices services{chosen};
    QTemporaryDir dir;
};

kvo::db::Connection* ExportGridTest::conn = nullptr;

}  // namespace

TEST_F(ExportGridTest, DesignDefaults) {
    EXPECT_EQ(dlg->windowTitle(), "frm_Export_Grid");
    // Several tests below export without picking a format and rely on Excel being the one selected
    // at the start.
    EXPECT_TRUE(child<QRadioButton>("rbExcel")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkExpandat")->isChecked());
    EXPECT_EQ(child<QPushButton>("btnExporta")->text(), "E&xporta");
    EXPECT_EQ(child<QGroupBox>("grpExport")->title(), " Export ");
    EXPECT_EQ(child<QGroupBox>("rgTipFisier")->title(), " Tip Fisier ");
}

TEST_F(ExportGridTest, EachFormatWritesItsFileAndReportsIt) {
    struct Case {
        QRadioButton* button;
        const char* ext;
        const char* mustContain;
    };
    // The row with quotes shows each format's rule: text leaves them alone, XML writes entities,
    // and CSV wraps each value in quotes and doubles the inner ones, with tabs between fields. The
    // workbook is a compressed archive, so it has no text to search for.
    const Case cases[] = {
        {child<QRadioButton>("rbExcel"), "xlsx", nullptr},
        {child<QRadioButton>("rbHtml"), "html", "<table>"},
        {child<QRadioButton>("rbText"), "txt", "2\tdoi \"2\"\t20\n"},
        {child<QRadioButton>("rbXml"), "xml", "<cell field=\"den\">doi &quot;2&quot;</cell>"},
        {child<QRadioButton>("rbCsv"), "csv", "\"2\"\t\"doi \"\"2\"\"\"\t\"20\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        pick(c.button);
        // The name ends in the letters of the extension but has no dot, so out_csv must still
        // become out_csv.csv.
        chosen = dir.filePath(QStringLiteral("out_%1").arg(c.ext));
        services.messages.clear();
        // A successful export hides the dialog, so it has to be shown again for each format.
        dlg->show();
        dlg->btnExportaClick();
        const QString expected = chosen + "." + c.ext;
        ASSERT_FALSE(services.fileDialogs.isEmpty());
        EXPECT_EQ(services.fileDialogs.last().kind, kvo::FileDialogKind::Save);
        EXPECT_EQ(services.fileDialogs.last().filter, QStringLiteral("*.") + c.ext);
        // The proposed name is the same for all formats and carries no extension; only the filter
        // follows the selected button.
        EXPECT_EQ(services.fileDialogs.last().preset, kvo::os::tempDirectory() + "ExportGrid");
        ASSERT_TRUE(QFile::exists(expected));
        EXPECT_FALSE(QFile::exists(chosen));
        EXPECT_EQ(dlg->sFileName, expected);
        ASSERT_EQ(services.messages.size(), 1);
        EXPECT_EQ(services.messages[0].text, " Export reusit in " + expected);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_TRUE(child<QPushButton>("btnExporta")->isEnabled());
        if (c.mustContain) {
            EXPECT_TRUE(read(expected).contains(QString::fromUtf8(c.mustContain))) << read(expected).toStdString();
        }
    }
    EXPECT_EQ(dlg->findChild<QWidget*>("busyBar"), nullptr);  // the bar went away
}

// The extension is recognised whatever its case, and the name keeps the spelling that was typed:
// raport.XLSX does not turn into raport.XLSX.xlsx or raport.xlsx.
TEST_F(ExportGridTest, NameTypedWithItsExtensionIsNotDoubled) {
    chosen = dir.filePath("raport.XLSX");
    dlg->btnExportaClick();
    EXPECT_EQ(dlg->sFileName, chosen);
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].text, " Export reusit in " + chosen);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"raport.XLSX"});

    pick(child<QRadioButton>("rbText"));
    chosen = dir.filePath("lista.txt");
    services.messages.clear();
    dlg->btnExportaClick();
    EXPECT_EQ(dlg->sFileName, chosen);
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(chosen + ".txt"));
}

TEST_F(ExportGridTest, CancelledSaveDialogWritesNothing) {
    // While the save dialog is open the blue bar sweeps over the panel,
    // inside its bevel, and the button waits.
    QRect barRect;
    // Starts as true, the opposite of what is expected, so the test fails if the hook never runs.
    bool buttonEnabled = true;
    QColor barPixel;
    services.whileOpen = [&] {
        auto* panel = child<QFrame>("pnlBusy");
        QWidget* bar = panel->findChild<QWidget*>("busyBar");
        buttonEnabled = child<QPushButton>("btnExporta")->isEnabled();
        // Leaves the rectangle empty, so a missing bar shows up as a failed comparison below
        // instead of a crash here.
        if (!bar) return;
        barRect = bar->geometry();
        // The first frames come from a timer: on a busy machine they may take
        // a while, so wait (bounded) until the bar has been drawn.
        QElapsedTimer t;
        t.start();
        do {
            // The hook blocks the normal event loop, so timer and paint events are handled only if
            // they are pumped here.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            barPixel = bar->grab().toImage().pixelColor(0, bar->height() / 2);  // x1 is still 0 early in the sweep
        } while (barPixel != QColor(0, 0, 255) && t.elapsed() < 3000);
    };
    dlg->btnExportaClick();
    EXPECT_EQ(barRect, kvo::busyBarRect(child<QFrame>("pnlBusy")));
    EXPECT_FALSE(buttonEnabled);
    EXPECT_EQ(barPixel, QColor(0, 0, 255));
    EXPECT_EQ(dlg->findChild<QWidget*>("busyBar"), nullptr);
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(child<QPushButton>("btnExporta")->isEnabled());
    EXPECT_TRUE(dlg->sFileName.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportGridTest, UnwritableFolderReportsTheErrorAndLeavesNoFile) {
    const QString folder = dir.filePath("nu_exista");
    chosen = folder + "/x";
    dlg->btnExportaClick();
    ASSERT_EQ(services.messages.size(), 1);
    // The message is put together from the format, the class of the exception and its text. The
    // CSV export below raises a different class, so its prefix differs too.
    EXPECT_TRUE(services.messages[0].text.startsWith(
        " Eroare la export in Excel XlsxError cu mesajul:  Nu se poate scrie fisierul"))
        << services.messages[0].text.toStdString();
    EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->sFileName, chosen);  // the chosen name, without extension
    EXPECT_TRUE(child<QPushButton>("btnExporta")->isEnabled());
    EXPECT_FALSE(QFile::exists(chosen + ".xlsx"));

    pick(child<QRadioButton>("rbCsv"));
    services.messages.clear();
    dlg->btnExportaClick();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].text.startsWith(" Eroare la export in Csv ExportError cu mesajul:  "))
        << services.messages[0].text.toStdString();
    // Hidden files are listed as well, so a leftover temporary file would also be noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ExportGridTest, DeschideOpensTheLastFileOrSaysWhyNot) {
    // Turns each recorded shell call into one verb:file string, so that a single comparison covers
    // the verb, the file and the number of calls.
    auto opened = [&] {
        QStringList out;
        for (const auto& c : services.shellCalls) out << c.verb + ":" + c.file;
        return out;
    };
    // Nothing exported on a label that starts empty: no shell call, no message.
    for (const QString& label : {QString(), QStringLiteral("  ")}) EXPECT_EQ(kvo::Deschide(label), -1);
    EXPECT_TRUE(opened().isEmpty());
    // A label that starts with a placeholder: the shell is asked and its failure reported.
    services.shellCodes << 2;
    EXPECT_EQ(kvo::Deschide(QStringLiteral("--")), 2);
    EXPECT_EQ(opened(), QStringList{"Open:--"});
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].text, QStringLiteral("Fisier Inexistent!"));
    services.clear();

    EXPECT_EQ(kvo::Deschide("/tmp/x.xlsx"), kvo::os::kShellSuccess);
    EXPECT_EQ(opened(), QStringList{"Open:/tmp/x.xlsx"});
    EXPECT_TRUE(services.messages.isEmpty());

    // The texts are compared letter for letter, as spelled here. The one for code 31 has a second
    // wording, which is chosen by an option at the end of this test.
    const QList<QPair<int, QString>> table = {
        {0, "Insuficienta memorie sau resurse system!"},
        {2, "Fisier Inexistent!"},
        {3, "Director Inexistent!"},
        {5, "Nu aveti acces asupra fisierului!"},
        {8, "Insuficienta memorie!"},
        {26, "Sharing violation!"},
        {27, "Aplicatie asocitata in mod eronat!"},
        {31, "Nu exista nici o alplicatie asociata acestui tip de fisier!"},
    };
    for (const auto& [c, text] : table) {
        // Assigning a one-element list discards any code left from the previous round, so each
        // call gets exactly this one.
        services.shellCodes = {c};
        services.messages.clear();
        kvo::Deschide("/tmp/x.xlsx");
        ASSERT_EQ(services.messages.size(), 1) << c;
        EXPECT_EQ(services.messages[0].text, text);
        EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
    }
    // Codes with no entry in the table above show nothing. That includes some of 32 and below, a
    // range ShellExecute uses for failures, so silence alone does not prove that the file was
    // opened.
    for (int silent : {1, 4, 32, 33}) {
        services.shellCodes = {silent};
        services.messages.clear();
        kvo::Deschide("/tmp/x.xlsx");
        EXPECT_TRUE(services.messages.isEmpty()) << silent;
    }
    services.shellCodes = {31};
    services.messages.clear();
    kvo::DeschideOptions o;
    o.verb = "open";
    o.correctedNoProgramText = true;
    kvo::Deschide("/tmp/y.csv", o);
    EXPECT_EQ(opened().last(), "open:/tmp/y.csv");
    // value(0) gives a default message when the list is empty, so a missing message fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(services.messages.value(0).text, "Nu exista nici o aplicatie asociata acestui tip de fisier!");
}

TEST_F(ExportGridTest, DeschideOfAMissingFileOnThisSystem) {
    // The real shell: a file that does not exist is code 2.
    services.systemShell = true;
    // The folder exists and only the file is missing. In the second call the parent folders are
    // missing too, and that is reported with the text for code 3 instead of code 2.
    kvo::Deschide(dir.filePath("lipsa.xlsx"));
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].text, "Fisier Inexistent!");
    services.messages.clear();
    kvo::Deschide(dir.filePath("nu/exista/lipsa.xlsx"));
    EXPECT_EQ(services.messages.value(0).text, "Director Inexistent!");
}
