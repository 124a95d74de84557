// The grid export dialog and the "Deschide" handler.
#include "core/u_busyBar.h"
#include "core/u_deschide.h"
#include "core/u_frm_Export_Grid.h"
#include "core/u_screens.h"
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

struct Message {
    QString text;
    kvo::screens::MessageKind kind;
};

class ExportGridTest : public kvo::test::DbSuiteTest {
protected:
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
    void SetUp() override {
        q = std::make_unique<kvo::db::Query>(conn, QStringLiteral("select * from t_eg order by id"));
        q->open();
        grid = std::make_unique<kvo::grid::DbGrid>();
        grid->setDataset(q.get());
        messages.clear();
        kvo::screens::setMessageHandler([this](const QString& t, kvo::screens::MessageKind k) { messages.append({t, k}); });
        Tfrm_Export_Grid::saveFileDialog = [this](QWidget*, const QString& filter, const QString& proposed) {
            lastFilter = filter;
            lastProposed = proposed;
            return chosen;
        };
        dlg = std::make_unique<Tfrm_Export_Grid>();
        dlg->ExpGrid = grid.get();
        dlg->show();
    }
    void TearDown() override {
        dlg.reset();
        kvo::screens::setMessageHandler({});
        kvo::os::setShellHandler({});
        grid.reset();
        q.reset();
    }
    void pick(QRadioButton* rb) { rb->setChecked(true); }
    template <class W>
    W* child(const char* name) {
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
    QList<Message> messages;
    QString chosen, lastFilter, lastProposed;
    QTemporaryDir dir;
};

kvo::db::Connection* ExportGridTest::conn = nullptr;

}  // namespace

TEST_F(ExportGridTest, DesignDefaults) {
    EXPECT_EQ(dlg->windowTitle(), "frm_Export_Grid");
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
        chosen = dir.filePath(QStringLiteral("out_%1").arg(c.ext));
        messages.clear();
        dlg->show();
        dlg->btnExportaClick();
        const QString expected = chosen + "." + c.ext;
        EXPECT_EQ(lastFilter, QStringLiteral("*.") + c.ext);
        EXPECT_EQ(lastProposed, kvo::os::tempDirectory() + "ExportGrid");
        ASSERT_TRUE(QFile::exists(expected));
        EXPECT_FALSE(QFile::exists(chosen));
        EXPECT_EQ(dlg->sFileName, expected);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, " Export reusit in " + expected);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_TRUE(child<QPushButton>("btnExporta")->isEnabled());
        if (c.mustContain) {
            EXPECT_TRUE(read(expected).contains(QString::fromUtf8(c.mustContain))) << read(expected).toStdString();
        }
    }
    EXPECT_EQ(dlg->findChild<QWidget*>("busyBar"), nullptr);  // the bar went away
}

TEST_F(ExportGridTest, NameTypedWithItsExtensionIsNotDoubled) {
    chosen = dir.filePath("raport.XLSX");
    dlg->btnExportaClick();
    EXPECT_EQ(dlg->sFileName, chosen);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, " Export reusit in " + chosen);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"raport.XLSX"});

    pick(child<QRadioButton>("rbText"));
    chosen = dir.filePath("lista.txt");
    messages.clear();
    dlg->btnExportaClick();
    EXPECT_EQ(dlg->sFileName, chosen);
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(chosen + ".txt"));
}

TEST_F(ExportGridTest, CancelledSaveDialogWritesNothing) {
    // While the save dialog is open the blue bar sweeps over the panel,
    // inside its bevel, and the button waits.
    QRect barRect;
    bool buttonEnabled = true;
    QColor barPixel;
    Tfrm_Export_Grid::saveFileDialog = [&](QWidget*, const QString&, const QString&) {
        auto* panel = child<QFrame>("pnlBusy");
        QWidget* bar = panel->findChild<QWidget*>("busyBar");
        buttonEnabled = child<QPushButton>("btnExporta")->isEnabled();
        if (!bar) return QString();
        barRect = bar->geometry();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        barPixel = bar->grab().toImage().pixelColor(0, bar->height() / 2);  // x1 is still 0 early in the sweep
        // On a busy machine the first frame may come late: wait for it a little longer.
        while (barPixel != QColor(0, 0, 255) && t.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            barPixel = bar->grab().toImage().pixelColor(0, bar->height() / 2);
        }
        return QString();
    };
    dlg->btnExportaClick();
    EXPECT_EQ(barRect, kvo::busyBarRect(child<QFrame>("pnlBusy")));
    EXPECT_FALSE(buttonEnabled);
    EXPECT_EQ(barPixel, QColor(0, 0, 255));
    EXPECT_EQ(dlg->findChild<QWidget*>("busyBar"), nullptr);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(child<QPushButton>("btnExporta")->isEnabled());
    EXPECT_TRUE(dlg->sFileName.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportGridTest, UnwritableFolderReportsTheErrorAndLeavesNoFile) {
    const QString folder = dir.filePath("nu_exista");
    chosen = folder + "/x";
    dlg->btnExportaClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(" Eroare la export in Excel XlsxError cu mesajul:  Nu se poate scrie fisierul"))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].kind, kvo::screens::MessageKind::Error);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->sFileName, chosen);  // the chosen name, without extension
    EXPECT_TRUE(child<QPushButton>("btnExporta")->isEnabled());
    EXPECT_FALSE(QFile::exists(chosen + ".xlsx"));

    pick(child<QRadioButton>("rbCsv"));
    messages.clear();
    dlg->btnExportaClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(" Eroare la export in Csv ExportError cu mesajul:  ")) << messages[0].text.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ExportGridTest, DeschideOpensTheLastFileOrSaysWhyNot) {
    QStringList opened;
    int code = kvo::os::kShellSuccess;
    kvo::os::setShellHandler([&](const QString& file, const QString& verb, const QString&) {
        opened << verb + ":" + file;
        return code;
    });
    // Nothing to open: no shell call, no message.
    for (const QString& label : {QString(), QStringLiteral("  "), QStringLiteral("--"), QStringLiteral("----")})
        EXPECT_EQ(kvo::Deschide(label), -1);
    EXPECT_TRUE(opened.isEmpty());

    EXPECT_EQ(kvo::Deschide("/tmp/x.xlsx"), kvo::os::kShellSuccess);
    EXPECT_EQ(opened, QStringList{"Open:/tmp/x.xlsx"});
    EXPECT_TRUE(messages.isEmpty());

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
        code = c;
        messages.clear();
        kvo::Deschide("/tmp/x.xlsx");
        ASSERT_EQ(messages.size(), 1) << c;
        EXPECT_EQ(messages[0].text, text);
        EXPECT_EQ(messages[0].kind, kvo::screens::MessageKind::Error);
    }
    for (int silent : {1, 4, 32, 33}) {
        code = silent;
        messages.clear();
        kvo::Deschide("/tmp/x.xlsx");
        EXPECT_TRUE(messages.isEmpty()) << silent;
    }
    code = 31;
    messages.clear();
    kvo::DeschideOptions o;
    o.verb = "open";
    o.correctedNoProgramText = true;
    kvo::Deschide("/tmp/y.csv", o);
    EXPECT_EQ(opened.last(), "open:/tmp/y.csv");
    EXPECT_EQ(messages.value(0).text, "Nu exista nici o aplicatie asociata acestui tip de fisier!");
}

TEST_F(ExportGridTest, DeschideOfAMissingFileOnThisSystem) {
    // The real shell: a file that does not exist is code 2.
    kvo::Deschide(dir.filePath("lipsa.xlsx"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "Fisier Inexistent!");
    messages.clear();
    kvo::Deschide(dir.filePath("nu/exista/lipsa.xlsx"));
    EXPECT_EQ(messages.value(0).text, "Director Inexistent!");
}
