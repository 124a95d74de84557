// The fixed-asset list screen: the default period, the WHERE fragments of
// the selection lists, every code's query on the demo views with the project,
// page, data connections and parameters the report engine sees, the Excel
// path, the account selection of "TaVurContInvD", printed pages read back
// with pdftotext, the balance identity, and two operators listing different
// periods at the same time.
#include "fixedassets/u_frmListe_Intr_TaVur.h"
#include "masterdata/u_frmAccountSelectors.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "pdf_readback.h"
#include "report_suite_test.h"
#include "pg_session.h"
#include "printed_pages.h"
#include "reconcile.h"
#include "test_db.h"

#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/project.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <ostream>

// GoogleTest looks PrintTo up through the argument's own namespace, so this overload has to sit in
// the global one, where QString lives. With it, a failed comparison shows readable text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// What the report engine saw of one run.
struct Seen {
    QString project, page;
    // -1 stays when the page is not in the project file or its connection does not resolve; -2
    // means the connection was there but its query was not open. A check such as rows > 0 rejects
    // both.
    int rows = -1;                 // rows of the page's data connection
    QString periodStart, periodEnd;  // RDSCData_list as bound
    QString company;                 // RDSCEu.eu
    QString paramStart, paramEnd;
    QStringList names;               // the page's connection, bound
};

}  // namespace

// Each run goes through the real screen, and the onReportRun hook records what the report engine
// was handed. Datasets can only be read inside that hook, since the screen closes them before
// runOk returns. Tests that need other figures install their own hook, and then seen stays empty.
class ListeTaVur : public kvo::test::ReportSuiteTest {
protected:
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        // Registers the address of the static chooser, so it has to outlive every screen run of
        // the suite. The base set-up comes first.
        kvo::setReportContext(&chooser);
    }
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            Seen s;
            s.project = p.projectFile();
            s.page = page;
            // The project file is loaded a second time just to learn which connection the page is
            // built on; the running project is then asked for that connection by name.
            auto def = kvo::report::loadProject(p.resolvedPath())->page(page);
            if (def) {
                s.names = def->connections;
                if (kvo::db::Query* q = p.dataConnection(def->connection)) s.rows = q->isActive() ? q->recordCount() : -2;
            }
            // The period is read from the bound query, not from the table, so it shows what this
            // run would print even when the shared row holds something else. The strings stay
            // empty if the connection is not there or not open.
            if (kvo::db::Query* dl = p.dataConnection(QStringLiteral("RDSCData_list")); dl && dl->isActive()) {
                s.periodStart = dl->field(QStringLiteral("data_incep")).asDate().toString(QStringLiteral("dd.MM.yyyy"));
                s.periodEnd = dl->field(QStringLiteral("data_sf")).asDate().toString(QStringLiteral("dd.MM.yyyy"));
            }
            if (kvo::db::Query* eu = p.dataConnection(QStringLiteral("RDSCEu")); eu && eu->isActive())
                s.company = eu->field(QStringLiteral("eu")).asString();
            s.paramStart = p.param(QStringLiteral("data_incep"));
            s.paramEnd = p.param(QStringLiteral("data_sf"));
            // Rendering has to happen here, while the datasets are still open.
            if (!pdfFile.isEmpty()) p.renderToPdf(page, pdfFile);
            seen << s;
        };
        seen.clear();
        pdfFile.clear();
        // Selections and ticked boxes would otherwise carry over from one test to the next and
        // change its rows or send it down the Excel or account path.
        screen()->lstFiltru->clearSelection();
        screen()->LstFiltru2->clearSelection();
        screen()->chbxls->setChecked(false);
        screen()->chcont->setChecked(false);
    }
    // The hook captures this, and GoogleTest builds a new fixture object for each test, so the
    // hook must not outlive the object. It also drops hooks that tests installed with references
    // to their own locals.
    void TearDown() override { services->onReportRun = nullptr; }

    static TfrmListe_Intr_TaVur* screen() { return frmListe_Intr_TaVur(); }
    // Shows nothing: configures the screen for `code` and presses OK.
    void runCode(const QString& code, const QDate& from = QDate(2024, 1, 1), const QDate& to = QDate(2024, 12, 31)) {
        chooser.code = code;
        // Ticked boxes survive this step: the Excel and account tests tick them first, call
        // runCode, and still get the export or the selector.
        screen()->configureForCode(code);
        screen()->setPeriod(from, to);
        screen()->runOk();
    }
    // OK as configured (the selections stay).
    void pressOk(const QString& code, const QDate& from = QDate(2024, 1, 1), const QDate& to = QDate(2024, 12, 31)) {
        // Leaves out configureForCode, so the caller must have configured the screen for the same
        // code beforehand.
        chooser.code = code;
        screen()->setPeriod(from, to);
        screen()->runOk();
    }
    // Matches the whole item text, padding blanks included, and adds to what is already selected.
    // A text that is not in the list is skipped silently, so callers that depend on a hit check
    // the size of selectedItems afterwards.
    static void selectItems(QListWidget* list, const QStringList& texts) {
        for (int i = 0; i < list->count(); ++i)
            if (texts.contains(list->item(i)->text())) list->item(i)->setSelected(true);
    }
    static int count(const std::string& sql) { return std::stoi(dbs->scalar(dbs->company(), sql)); }
    // The view's row count for a period, read in one transaction as the guard does.
    static int viewCount(const std::string& where, const std::string& from, const std::string& to) {
        // The view takes its period from the data_list row, so the update and the count must run
        // on the same connection. The rollback then puts the shared period back. The where text
        // goes in unquoted; "true" counts every asset.
        kvo::test::PgSession s(dbs->conninfo(dbs->company()));
        s.exec("begin");
        s.exec("update data_list set data_incep = '" + from + "', data_sf = '" + to + "'");
        const int n = std::stoi(s.value("select count(*) from view_tavur_amo a where " + where));
        s.exec("rollback");
        return n;
    }
    QString pdfText(const QString& code) {
        QTemporaryDir dir;
        // A non-empty pdfFile is the signal for the hook to render. It is emptied again right
        // after the run so that later runs do not write a file, and the text is read before the
        // temporary folder goes away with dir.
        pdfFile = dir.filePath(code + QStringLiteral(".pdf"));
        runCode(code);
        pdfFile.clear();
        return kvo::test::pdfText(dir.filePath(code + QStringLiteral(".pdf")));
    }

    inline static kvo::test::FakeChooser chooser{"Mijloace Fixe"};
    QList<Seen> seen;
    QString pdfFile;
};

TEST(ListeTaVurTexts, ListFragments) {
    struct Case {
        QString column;
        QStringList selected;
        QString expected;
    };
    const Case cases[] = {
        {"cod_locm", {}, " true "},
        {"cod_locm", {"L1", "L2"}, "( a.cod_locm='L1' or a.cod_locm='L2' ) "},
        {"respons_tav", {"O'Brien"}, "( a.respons_tav='O''Brien' ) "},
        {"nr_inv", {"                   3"}, "( a.nr_inv='                   3' ) "},
    };
    // With no selection the fragment is " true ", which keeps "where W1 and W2" valid and
    // unrestricted. A quote inside a value is doubled, and the leading blanks of an inventory
    // number are kept because they belong to the compared text.
    for (const Case& c : cases) EXPECT_EQ(kvo::ReportParameterScreen::listFragment(c.column, c.selected), c.expected);
}

TEST(ListeTaVurTexts, CodeTable) {
    const QStringList codes = TfrmListe_Intr_TaVur::codes();
    EXPECT_EQ(codes.size(), 37);
    // Some codes print a page with another name, as here and in the next check, while TaVurAmoGD
    // maps to itself. An unknown code gives an empty page name.
    EXPECT_EQ(TfrmListe_Intr_TaVur::pageOf("TaVurDNrInvD"), "TaVurGNrInvD");
    EXPECT_EQ(TfrmListe_Intr_TaVur::pageOf("TaVurBalAmoDifDet"), "TaVurBalAmoDiferenteDet");
    EXPECT_EQ(TfrmListe_Intr_TaVur::pageOf("TaVurAmoGD"), "TaVurAmoGD");
    EXPECT_EQ(TfrmListe_Intr_TaVur::pageOf("Necunoscut"), QString());
    EXPECT_EQ(TfrmListe_Intr_TaVur::sqlOf("TaVurInvLRD", "W1", "W2"),
              "select * from view_tavur_amo as a where W1 and W2 order by cod_locm, respons_tav, nr_inv");
    // A code with a single selection list uses only the first fragment. The blanks around " true "
    // go in as they are, which is why the expected text has two blanks before "order by". The
    // comparison is on exact text.
    EXPECT_EQ(TfrmListe_Intr_TaVur::sqlOf("TaVurLGDD", " true "),
              "select * from view_tavur_amo  as a where true  order by den_tav, cod_locm, gr_tav,nr_inv");
    // a list value that looks like a placeholder stays a value
    EXPECT_EQ(TfrmListe_Intr_TaVur::sqlOf("TaVurInvLRD", "'{W2}'", "x"),
              "select * from view_tavur_amo as a where '{W2}' and x order by cod_locm, respons_tav, nr_inv");
}

TEST_F(ListeTaVur, DefaultPeriodIsTheLatestDepreciationMonth) {
    screen()->presetDefaultPeriod();
    // The period spans the whole month of the newest data_amo, from its first to its last day. The
    // demo data ends in February 2025, hence the 28th; with 2024-02-01 as the only row, the leap
    // year gives the 29th.
    EXPECT_EQ(screen()->cxDateEdit1->date(), QDate(2025, 2, 1));
    EXPECT_EQ(screen()->cxDateEdit2->date(), QDate(2025, 2, 28));

    const std::string keep = dbs->scalar(dbs->company(), "select string_agg(data_amo::text, ',') from data_amo");
    // The real rows are parked in a side table, since other tests work on the same database. The
    // checks up to the restoring insert are EXPECT, not ASSERT, so a failed one does not stop the
    // rows from being put back.
    dbs->exec(dbs->company(), "create table data_amo_keep as select * from data_amo; delete from data_amo;"
                              "insert into data_amo (data_amo, emitent) values ('2024-02-01', 'KVO')");
    screen()->presetDefaultPeriod();
    EXPECT_EQ(screen()->cxDateEdit1->date(), QDate(2024, 2, 1));
    EXPECT_EQ(screen()->cxDateEdit2->date(), QDate(2024, 2, 29));

    // no depreciation month: both dates are the zero date
    dbs->exec(dbs->company(), "delete from data_amo");
    screen()->presetDefaultPeriod();
    // A QDateEdit cannot be empty, so 30.12.1899 stands for "no date". startDate() translates it
    // into an invalid QDate, which is what code should test.
    EXPECT_EQ(screen()->cxDateEdit1->date(), QDate(1899, 12, 30));
    EXPECT_FALSE(screen()->startDate().isValid());
    dbs->exec(dbs->company(), "insert into data_amo select * from data_amo_keep; drop table data_amo_keep");
    EXPECT_EQ(dbs->scalar(dbs->company(), "select string_agg(data_amo::text, ',') from data_amo"), keep);
}

TEST_F(ListeTaVur, ListsAndBoxesFollowTheCode) {
    struct Case {
        QString code;
        bool list1, list2, excelBox, accountBox;
        QString caption1;
    };
    const Case cases[] = {
        {"TaVurInvLD", true, false, true, false, "Filtru LocMunca"},
        {"TaVurInvLRD", true, true, true, false, "Filtru ResponsabilTavur"},
        {"TaVurFisaMF", true, false, true, false, "Filtru NumarInventar"},
        {"TaVurDNrInvD", true, false, true, false, "Filtru GrupaTavur"},
        {"TaVurInvLpostc", true, false, false, false, "Filtru LocCheltPostcalc"},
        {"TaVurContInvD", false, false, true, true, {}},
        {"TaVurAmoGD", false, false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        screen()->configureForCode(c.code);
        // isHidden() reports the widget's own flag. isVisible() would be false for all of them
        // here, because the window itself is not shown.
        EXPECT_EQ(!screen()->lstFiltru->isHidden(), c.list1);
        EXPECT_EQ(!screen()->LstFiltru2->isHidden(), c.list2);
        EXPECT_EQ(!screen()->chbxls->isHidden(), c.excelBox);
        EXPECT_EQ(!screen()->chcont->isHidden(), c.accountBox);
        if (c.list1) {
            EXPECT_EQ(screen()->Label3->text(), c.caption1);
        }
    }
    screen()->configureForCode("TaVurInvLRD");
    // count(distinct) leaves out nulls, so an asset without a responsible person adds no entry to
    // the list.
    EXPECT_EQ(screen()->lstFiltru->count(), count("select count(distinct respons_tav) from tavur"));
    EXPECT_EQ(screen()->Label4->text(), "Filtru GrTav");
    EXPECT_EQ(screen()->LstFiltru2->count(), count("select count(*) from gr_tav"));
}

// The extra asset is a copy of number 5 made through jsonb, so only the number and the name differ
// and every other column stays plausible for the view. It is deleted at the end to keep the counts
// of other tests right.
TEST_F(ListeTaVur, InventoryNumbersOfNineteenDigitsAreListedAndSelectable) {
    // a copy of the server numbered with 19 digits
    dbs->exec(dbs->company(), "insert into tavur select (jsonb_populate_record(null::tavur, to_jsonb(t) ||"
                              " jsonb_build_object('nr_inv', 1234567890123456789, 'den_tav', 'Numar lung'))).*"
                              " from tavur t where nr_inv = 5");
    screen()->configureForCode("TaVurFisaMF");
    QStringList items;
    for (int i = 0; i < screen()->lstFiltru->count(); ++i) items << screen()->lstFiltru->item(i)->text();
    // PostgreSQL's to_char prints # signs when a number is wider than its pattern, so a # in the
    // list would mean the format is too narrow for 19 digits.
    EXPECT_EQ(items.filter("#").size(), 0);
    // filter() matches part of a text and so returns the item as listed, with any padding, which
    // is the exact text selectItems needs.
    selectItems(screen()->lstFiltru, items.filter("1234567890123456789"));
    // With nothing selected the run would list every asset, so the test stops here rather than go
    // on with an unrestricted query.
    ASSERT_EQ(TfrmListe_Intr_TaVur::selectedItems(screen()->lstFiltru).size(), 1);
    pressOk("TaVurFisaMF");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].rows, 1);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
    dbs->exec(dbs->company(), "delete from tavur where nr_inv = 1234567890123456789");
}

TEST_F(ListeTaVur, EveryCodeRunsOnTheDemoViewsAndPrintsItsPage) {
    for (const QString& code : TfrmListe_Intr_TaVur::codes()) {
        SCOPED_TRACE(code.toStdString());
        // Emptied for each code, so that seen[0] and the messages belong to this code alone.
        seen.clear();
        services->clear();
        runCode(code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
        // An ASSERT, because the checks below index seen[0]. Exactly one entry also means that a
        // code does not print twice.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].project, TfrmListe_Intr_TaVur::projectFileOf(code));
        EXPECT_EQ(seen[0].page, TfrmListe_Intr_TaVur::pageOf(code));
        EXPECT_GT(seen[0].rows, 0);
        EXPECT_EQ(seen[0].periodStart, "01.01.2024");
        EXPECT_EQ(seen[0].periodEnd, "31.12.2024");
        EXPECT_EQ(seen[0].company.isEmpty(), false);
        EXPECT_TRUE(seen[0].names.contains("RDSCEu"));
        if (code == "TaVurAmoGD") {  // its period comes as the two parameters
            EXPECT_EQ(seen[0].paramStart, "01.01.2024");
            EXPECT_EQ(seen[0].paramEnd, "31.12.2024");
        } else {
            EXPECT_TRUE(seen[0].names.contains("RDSCData_list"));
        }
        // the period written for everyone
        EXPECT_EQ(dbs->scalar(dbs->company(), "select data_incep || ' ' || data_sf from data_list"),
                  "2024-01-01 2024-12-31");
        // every report dataset closed after the run
        EXPECT_FALSE(screen()->dsView_TaVur_Amo.isActive());
        EXPECT_FALSE(screen()->dsView_Tav_Curent.isActive());
        // A null override cursor means that every wait cursor set during the run was taken off
        // again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // the entries register holds the assets entered in 2024 and the value additions
    runCode("TaVurIntrAniLuniGD");
    // The register has one row per event, not per asset: one entered in 2024 with two additions
    // that year gives three rows. The entry date is data_doc_intr, or data_punere_funct where that
    // is null.
    EXPECT_EQ(seen.last().rows,
              count("select count(*) from tavur where coalesce(data_doc_intr, data_punere_funct) between "
                    "'2024-01-01' and '2024-12-31'") +
                  count("select count(*) from valad where data_adaug between '2024-01-01' and '2024-12-31'"));
    // the exits register the one asset that left
    runCode("TaVurIesLD");
    EXPECT_EQ(seen.last().rows, 1);
}

TEST_F(ListeTaVur, SelectionListsRestrictTheRows) {
    screen()->configureForCode("TaVurInvLRD");
    selectItems(screen()->lstFiltru, {"Popescu Maria", "Georgescu Dan"});
    selectItems(screen()->LstFiltru2, {"3"});
    const QString w1 = screen()->w1();
    const QString w2 = screen()->w2();
    // The fragment follows the order of the list, not that of the selection: Georgescu comes first
    // although Popescu was named first.
    EXPECT_EQ(w1, "( a.respons_tav='Georgescu Dan' or a.respons_tav='Popescu Maria' ) ");
    EXPECT_EQ(w2, "( a.gr_tav='3' ) ");
    pressOk("TaVurInvLRD");
    ASSERT_EQ(seen.size(), 1);
    // The dataset is closed by now but keeps its statement, so the text that really ran can be
    // compared with the one built from the two fragments.
    EXPECT_EQ(screen()->dsView_TaVur_Amo.sql(), TfrmListe_Intr_TaVur::sqlOf("TaVurInvLRD", w1, w2));
    // The expected count comes from a condition written by hand on another connection, so it does
    // not depend on listFragment.
    EXPECT_EQ(seen[0].rows, viewCount("a.respons_tav in ('Popescu Maria','Georgescu Dan') and a.gr_tav = '3'",
                                      "2024-01-01", "2024-12-31"));
    EXPECT_GT(seen[0].rows, 0);
    // Strictly fewer rows than the whole view; otherwise a filter that does nothing could pass.
    EXPECT_LT(seen[0].rows, viewCount("true", "2024-01-01", "2024-12-31"));

    // nothing selected: every asset
    screen()->lstFiltru->clearSelection();
    screen()->LstFiltru2->clearSelection();
    seen.clear();
    runCode("TaVurInvLRD");
    EXPECT_EQ(seen[0].rows, viewCount("true", "2024-01-01", "2024-12-31"));
}

TEST_F(ListeTaVur, ExcelPathWhereOfferedPrintsOtherwise) {
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    for (const QString& code : TfrmListe_Intr_TaVur::codes()) {
        if (code == "TaVurContInvD") continue;  // its own branches below
        SCOPED_TRACE(code.toStdString());
        seen.clear();
        services->clear();
        const QString name = dir.filePath(code);
        // The answer the save dialog will give, without an extension. The .xlsx seen in the
        // message and in the file name is added by the export.
        services->fileAnswers = {name};
        screen()->configureForCode(code);
        screen()->chbxls->setChecked(true);
        runCode(code);
        // A code either exports or prints, not both. Codes with no Excel path print as usual even
        // though the box was ticked, and ask for no file name.
        if (TfrmListe_Intr_TaVur::hasExcelPath(code)) {
            EXPECT_TRUE(seen.isEmpty());
            EXPECT_EQ(services->texts(), QStringList{"Exportat in " + name + ".xlsx"});
            EXPECT_TRUE(QFile::exists(name + ".xlsx"));
            EXPECT_TRUE(screen()->lblExport->isHidden());
        } else {
            EXPECT_EQ(seen.size(), 1);  // "TaVurInvLD" among them: the box is ignored
            EXPECT_TRUE(services->fileDialogs.isEmpty());
        }
        EXPECT_EQ(QDir::currentPath(), cwd);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // a cancelled save dialog produces nothing
    services->clear();
    // With no answer queued the save dialog counts as cancelled. One dialog was asked for, yet
    // there is no report and no message.
    services->fileAnswers.clear();
    seen.clear();
    screen()->chbxls->setChecked(true);
    runCode("TaVurAmoGD");
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());
    EXPECT_EQ(services->fileDialogs.size(), 1);
}

TEST_F(ListeTaVur, UnknownCodeWritesThePeriodOnly) {
    // The period is written before the code matters: data_list changes and the dialog is accepted,
    // although nothing is printed and no message appears.
    runCode("CodNecunoscut", QDate(2023, 5, 1), QDate(2023, 5, 31));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());
    EXPECT_EQ(dbs->scalar(dbs->company(), "select data_incep || ' ' || data_sf from data_list"), "2023-05-01 2023-05-31");
    EXPECT_EQ(screen()->result(), QDialog::Accepted);
}

TEST_F(ListeTaVur, AccountSelectionFiltersTheFetchedRowsThenTheFilterIsGone) {
    // "Selectie Cont": the selector over this screen's rows; 214.01 selected -> print
    int shown = 0;
    const auto pickAccount = [&](bool clickTwice) {
        // The selector is modal, so runCode does not return while it is open. The timer is queued
        // beforehand and fires inside the dialog's own event loop, which is why pickAccount has to
        // be called before runCode. clickTwice is captured by value because the parameter is gone
        // by the time the timer fires.
        QTimer::singleShot(0, [&, clickTwice] {
            auto* dlg = qobject_cast<TfrmConta_select*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ++shown;
            // An account is two fields, conts and conta, so both are needed to find 214.01.
            ASSERT_TRUE(dlg->dsSelect.locate({"conts", "conta"}, {QString("214"), QString("01")}));
            auto* view = dlg->grid->view();
            // The grid's selection is set apart from the dataset's position: the row located above
            // is turned into a model index and selected as a whole row.
            view->selectionModel()->select(view->model()->index(dlg->dsSelect.currentPosition(), 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            dlg->btnOk->click();
            if (clickTwice) dlg->btnOk->click();  // stays open: print again
            // OK does not close the selector, so it has to be dismissed here for runCode to
            // return.
            dlg->reject();
        });
    };
    screen()->configureForCode("TaVurContInvD");
    screen()->chcont->setChecked(true);
    pickAccount(true);
    runCode("TaVurContInvD");
    EXPECT_EQ(shown, 1);
    // Two clicks on OK give two printed reports from one opening of the selector.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].page, "TaVurContInvD");
    EXPECT_EQ(seen[0].rows, viewCount("conts_db_tav = '214' and conta_db_tav = '01'", "2024-01-01", "2024-12-31"));
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();

    // both boxes: the selector exports the filtered rows (not the screen's own export)
    QTemporaryDir dir;
    services->clear();
    services->fileAnswers = {dir.filePath("Conturi")};
    seen.clear();
    screen()->configureForCode("TaVurContInvD");
    screen()->chcont->setChecked(true);
    screen()->chbxls->setChecked(true);
    pickAccount(false);
    runCode("TaVurContInvD");
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(seen.isEmpty());
    // The file is the one named in the selector's save dialog, and nothing went to the report
    // engine.
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("Conturi") + ".xlsx"});

    // "Export Excel" alone: the screen's own export of every row
    services->clear();
    services->fileAnswers = {dir.filePath("Toate")};
    // The Excel box is still ticked from the step before, so only the account box has to be
    // cleared.
    screen()->chcont->setChecked(false);
    runCode("TaVurContInvD");
    // The count is unchanged, so the selector did not open for this run.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("Toate") + ".xlsx"});

    // no box: every account printed, and the next code is not filtered either
    services->clear();
    seen.clear();
    screen()->chbxls->setChecked(false);
    runCode("TaVurContInvD");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].rows, viewCount("true", "2024-01-01", "2024-12-31"));
    // A filter left on the dataset by the account selection would shorten this list as well, so
    // the full row count shows that it was lifted.
    runCode("TaVurAmoGD");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].rows, viewCount("true", "2024-01-01", "2024-12-31"));
    EXPECT_FALSE(screen()->dsView_TaVur_Amo.isFiltered());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ListeTaVur, PrintedPagesReadBack) {
    const QString amo = pdfText("TaVurAmoGD");
    EXPECT_TRUE(amo.contains("Amortizari pe grupe - detaliat"));
    EXPECT_TRUE(amo.contains("01.01.2024"));
    EXPECT_TRUE(amo.contains("Cladire birouri Bucuresti"));
    EXPECT_TRUE(amo.contains("Grupa: 1"));
    EXPECT_TRUE(amo.contains("Total"));

    const QString ies = pdfText("TaVurIesLD");
    EXPECT_TRUE(ies.contains("Iesiri de mijloace fixe pe locuri de munca"));
    EXPECT_TRUE(ies.contains("Laptop Dell Latitude"));
    // The counter-check: a page that listed every asset would pass the two checks above but fail
    // here.
    EXPECT_FALSE(ies.contains("Strung CNC"));

    const QString bal = pdfText("TaVurBalIEGC");
    EXPECT_TRUE(bal.contains("Balanta intrari-iesiri pe grupe - centralizat"));
    EXPECT_TRUE(bal.contains("31.12.2024"));
    EXPECT_TRUE(bal.contains("Sold final"));
}

TEST_F(ListeTaVur, BalanceStartPlusWithinMinusExitsIsTheEnd) {
    // the balance page's dataset, as the engine reads it, per group and overall
    QList<kvo::db::Decimal> totals(4);
    // Takes the place of the fixture's hook. The ASSERT inside ends only this lambda, not the
    // test.
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString&, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection("RDSCView_TaVur_Amo_Bal");
        ASSERT_TRUE(q->isActive());
        q->first();
        while (!q->eof()) {
            const kvo::db::Decimal start = q->field("val_inventar_inc_per").asDecimal();
            const kvo::db::Decimal in = q->field("val_inventar_per").asDecimal();
            const kvo::db::Decimal out = q->field("val_inventar_ies_in_per").asDecimal();
            const kvo::db::Decimal end = q->field("val_inventar_sf_per").asDecimal();
            // Amounts are compared as text with two decimals, which is exact and reads well when
            // it fails. The same rule, start plus within minus exits, is checked per asset for the
            // inventory value and again for the depreciation.
            EXPECT_EQ((start + in - out).toString(2), end.toString(2)) << q->field("nr_inv").asString().toStdString();
            const kvo::db::Decimal astart = q->field("sum_val_amortiz_inc_per").asDecimal();
            const kvo::db::Decimal ain = q->field("sum_val_amortiz_per").asDecimal();
            const kvo::db::Decimal aout = q->field("val_amo_ies_in_per").asDecimal();
            const kvo::db::Decimal aend = q->field("val_amo_sf_per").asDecimal();
            EXPECT_EQ((astart + ain - aout).toString(2), aend.toString(2));
            totals[0] = totals[0] + start;
            totals[1] = totals[1] + in;
            totals[2] = totals[2] + out;
            totals[3] = totals[3] + end;
            q->next();
        }
    };
    runCode("TaVurBalIEAGD", QDate(2024, 6, 1), QDate(2024, 12, 31));
    EXPECT_EQ((totals[0] + totals[1] - totals[2]).toString(2), totals[3].toString(2));
    // Without an exit the minus term would go untested. This check also fails if the hook never
    // ran, when all totals stay zero and the identity above would hold anyway.
    EXPECT_NE(totals[2].toString(2), "0.00");  // an exit in the period
}

// The register's own figures of a period, from its tables: what entered
// (assets and additions), and the inventory value, depreciation and value
// left at the end of the period of every asset with an entry in it.
static std::string entriesSql(const std::string& d0, const std::string& d1) {
    // Gives one row: 0 entered, 1 inventory, 2 depreciation, 3 left, 4 number of assets. The plain
    // union in ent drops duplicates, so an asset with an entry and two additions is counted once.
    // Entered takes only what falls between d0 and d1, while inventory and depreciation take
    // everything up to d1, earlier amounts included.
    return "with per as (select date '" + d0 + "' as d0, date '" + d1 + "' as d1),"
           " ent as (select t.nr_inv from tavur t, per where coalesce(t.data_doc_intr, t.data_punere_funct) between d0 and d1"
           "         union select v.nr_inv from valad v, per where v.data_adaug between d0 and d1),"
           " fig as (select t.nr_inv, coalesce(t.val_initiala, 0) + coalesce((select sum(v.val_adaug) from valad v, per"
           "           where v.nr_inv = t.nr_inv and v.data_adaug <= d1), 0) as inv,"
           "         coalesce((select sum(a.val_amortiz) from tav_amo a, per where a.nr_inv = t.nr_inv and a.data_incep <= d1), 0) as amo"
           "           from tavur t where t.nr_inv in (select nr_inv from ent))"
           " select (select coalesce(sum(t.val_initiala), 0) from tavur t, per"
           "          where coalesce(t.data_doc_intr, t.data_punere_funct) between d0 and d1)"
           "      + (select coalesce(sum(v.val_adaug), 0) from valad v, per where v.data_adaug between d0 and d1),"
           " sum(inv), sum(amo), sum(inv - amo), (select count(*) from fig) from fig";
}

// The entry registers count every asset once: their totals are what the
// register's tables hold for the assets with an entry in the period (the
// demo server, asset 5, entered in December 2023 with a revaluation and an
// addition in 2024; an exit inside 2024).
TEST_F(ListeTaVur, EntryRegistersTotalTheRegistersFigures) {
    QList<kvo::test::PrintedPage> pages;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        pages << kvo::test::recordPage(p, page);
    };
    struct Case {
        const char* code;
        QList<int> columns;  // the register's figures the page totals: 0 entered, 1 inventory, 2 depreciation, 3 left
    };
    // The pages do not total the same figures: the GC page has only entered and inventory, and the
    // LD page leaves out depreciation. The order of the indexes must be the order of the amounts
    // on the Total line.
    const Case cases[] = {{"TaVurIntrAniLuniGD", {0, 1, 2, 3}}, {"TaVurIntrAniLuniGC", {0, 1}}, {"TaVurIntrLD", {0, 1, 3}}};
    // Asset 5 enters the two periods differently. In the first its initial value counts as
    // entered; in the second, which starts after December 2023, only its later addition does, yet
    // its full inventory value still belongs in the totals.
    const std::pair<std::string, std::string> periods[] = {{"2023-12-01", "2024-12-31"}, {"2024-06-01", "2024-12-31"}};
    for (const auto& [d0, d1] : periods) {
        const auto r = dbs->rows(dbs->company(), entriesSql(d0, d1));
        ASSERT_EQ(r.size(), 1u);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.code) + " " + d0);
            pages.clear();
            runCode(c.code, QDate::fromString(QString::fromStdString(d0), Qt::ISODate),
                    QDate::fromString(QString::fromStdString(d1), Qt::ISODate));
            ASSERT_EQ(pages.size(), 1);
            QStringList expected;
            for (int i : c.columns) expected << QString::fromStdString(r[0][i]);
            // Takes the last amounts on the Total line, so the page has to print the register's
            // figures in the order of c.columns.
            EXPECT_EQ(kvo::test::lastAmountsOnLine(pages[0].text, "Total"), expected) << pages[0].text.toStdString();
            // the assets, not the lines (an asset with two additions is one)
            EXPECT_TRUE(pages[0].text.contains(QString::fromStdString("Numar de mijloace fixe: " + r[0][4])))
                << pages[0].text.toStdString();
        }
    }
    // the card of asset 5 at the end of 2024, as the issue's reader sees it
    pages.clear();
    runCode("TaVurIntrAniLuniGD", QDate(2023, 12, 1), QDate(2024, 12, 31));
    ASSERT_EQ(pages.size(), 1);
    // Initial value, inventory value, depreciation, value left. The additions bring 24000.00 up to
    // 31500.00, and 31500.00 - 6857.16 = 24642.84.
    EXPECT_EQ(kvo::test::amountsOnLine(pages[0].text, "Server HP ProLiant"),
              QStringList({"24000.00", "31500.00", "6857.16", "24642.84"}));
}

// The asset sheet prints the asset's value additions up to the end of the
// period; its entered values add up to the inventory value.
TEST_F(ListeTaVur, AssetSheetPrintsTheValueAdditions) {
    QList<kvo::test::PrintedPage> pages;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        pages << kvo::test::recordPage(p, page);
    };
    screen()->configureForCode("TaVurFisaMF");
    // Inventory numbers are listed right-aligned in 20 characters, so 5 has to be padded with 19
    // blanks to match the item.
    selectItems(screen()->lstFiltru, {QStringLiteral("%1").arg(5, 20)});
    ASSERT_EQ(TfrmListe_Intr_TaVur::selectedItems(screen()->lstFiltru).size(), 1);
    struct Case {
        QDate end;
        QStringList additions;  // the lines printed for the additions
    };
    // The addition named Adaugare falls after August 2024, so the shorter period must print the
    // revaluation alone.
    const Case cases[] = {{QDate(2024, 12, 31), {"Reevaluare", "Adaugare"}}, {QDate(2024, 8, 31), {"Reevaluare"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end.toString(Qt::ISODate).toStdString());
        pages.clear();
        pressOk("TaVurFisaMF", QDate(2024, 1, 1), c.end);
        ASSERT_EQ(pages.size(), 1);
        const QString& text = pages[0].text;
        for (const QString& a : c.additions) EXPECT_EQ(kvo::test::linesWith(text, a).size(), 1) << text.toStdString();
        // The list size minus one is the number of Adaugare lines expected: 2 - 1 = 1 for the year
        // and 1 - 1 = 0 for the period ending in August.
        EXPECT_EQ(kvo::test::linesWith(text, "Adaugare").size(), c.additions.size() - 1);
        const std::string d1 = c.end.toString(Qt::ISODate).toStdString();
        // Depreciation is split at the start of the period: months before 2024-01-01 go to the
        // second column, months from then to the end date to the third. For the full year the two
        // add up to the 6857.16 of the register card, which leaves 24642.84 of 31500.00.
        const auto r = dbs->rows(dbs->company(),
            "select coalesce(t.val_initiala, 0) + coalesce((select sum(val_adaug) from valad where nr_inv = 5 and data_adaug <= '" + d1 + "'), 0),"
            " (select coalesce(sum(val_amortiz), 0) from tav_amo where nr_inv = 5 and data_incep < '2024-01-01'),"
            " (select coalesce(sum(val_amortiz), 0) from tav_amo where nr_inv = 5 and data_incep between '2024-01-01' and '" + d1 + "')"
            " from tavur t where nr_inv = 5");
        ASSERT_EQ(r.size(), 1u);
        const kvo::db::Decimal inv = kvo::db::Decimal::fromString(QString::fromStdString(r[0][0]));
        const kvo::db::Decimal before = kvo::db::Decimal::fromString(QString::fromStdString(r[0][1]));
        const kvo::db::Decimal within = kvo::db::Decimal::fromString(QString::fromStdString(r[0][2]));
        // entered (initial value and additions), inventory, before, within, cumulated, left
        EXPECT_EQ(kvo::test::lastAmountsOnLine(text, "Total"),
                  QStringList({inv.toString(2), inv.toString(2), before.toString(2), within.toString(2),
                               (before + within).toString(2), (inv - before - within).toString(2)}))
            << text.toStdString();
    }
    screen()->lstFiltru->clearSelection();
}

// Per account of the assets: the stock at the start of the period, plus the
// entries register, minus the exits register, is the stock at its end.
TEST_F(ListeTaVur, EntriesAndExitsRegistersCarryTheStockFromStartToEnd) {
    QHash<QString, kvo::db::Decimal> in, out;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection("RDSCView_Tav_Curent");
        ASSERT_TRUE(q && q->isActive());
        // The page name decides the direction: TaVurIntrLD adds val_intrare to the entries, and
        // any other page adds val_inventar to the exits. Both pages read the same connection name.
        auto& into = page == QLatin1String("TaVurIntrLD") ? in : out;
        const char* field = page == QLatin1String("TaVurIntrLD") ? "val_intrare" : "val_inventar";
        for (q->first(); !q->eof(); q->next())
            into[q->field("conts_db_tav").asString()] = into[q->field("conts_db_tav").asString()] + q->field(field).asDecimal();
    };
    runCode("TaVurIntrLD", QDate(2024, 6, 1), QDate(2024, 12, 31));
    runCode("TaVurIesLD", QDate(2024, 6, 1), QDate(2024, 12, 31));
    // the stock of an account at the end of a day, from the register's tables
    const auto stock = [](const std::string& day) {
        // An asset is in stock on a day if it entered on or before it and has no exit date or a
        // later one. One that leaves on the day itself is no longer counted, so an exit on the
        // last day of the period belongs to the exits.
        QHash<QString, kvo::db::Decimal> h;
        for (const auto& r : dbs->rows(dbs->company(),
                 "select t.conts_db_tav, sum(coalesce(t.val_initiala, 0) + coalesce((select sum(v.val_adaug) from valad v"
                 " where v.nr_inv = t.nr_inv and v.data_adaug <= '" + day + "'), 0)) from tavur t"
                 " where coalesce(t.data_doc_intr, t.data_punere_funct) <= '" + day + "'"
                 " and (t.data_doc_ies is null or t.data_doc_ies > '" + day + "') group by 1"))
            h[QString::fromStdString(r[0])] = kvo::db::Decimal::fromString(QString::fromStdString(r[1]));
        return h;
    };
    // The stock at the start is that of the evening before, 31 May, because entries and exits of 1
    // June already belong to the period.
    const auto start = stock("2024-05-31");
    const auto end = stock("2024-12-31");
    QSet<QString> accounts;
    // All four sets of accounts are joined, so an account that appears only in a register, or only
    // at one end, is checked too. value() gives zero where it has no amount.
    for (const QStringList& keys : {start.keys(), end.keys(), in.keys(), out.keys()})
        for (const QString& k : keys) accounts << k;
    ASSERT_FALSE(out.isEmpty());  // an asset left in the period
    for (const QString& a : accounts)
        EXPECT_EQ((start.value(a) + in.value(a) - out.value(a)).toString(2), end.value(a).toString(2)) << a.toStdString();
}

TEST_F(ListeTaVur, TwoOperatorsListDifferentPeriodsAtOnce) {
    // Both counts are taken before the other session starts its update. viewCount updates the same
    // row and would wait for that transaction.
    const int january = viewCount("true", "2024-01-01", "2024-01-31");
    const int year = viewCount("true", "2024-01-01", "2024-12-31");
    // another operator is in the middle of his January list: his transaction
    // holds the lock and an uncommitted January in the row
    kvo::test::PgSession other(dbs->conninfo(dbs->company()));
    other.exec("begin");
    // The lock belongs to the transaction, so it is let go by the commit below and not by a
    // separate call.
    other.exec("select pg_advisory_xact_lock(" + std::to_string(kvo::PeriodGuard::kLockKey) + ")");
    other.exec("update data_list set data_incep = '2024-01-01', data_sf = '2024-01-31'");
    // Keeps the wait for the lock short in this test. The setting belongs to the shared guard, so
    // the default is put back after the second run.
    dmKvo->periodGuard().setWaitMs(200);
    // this operator lists the year beside him, without waiting: its own rows and heading
    QElapsedTimer t;
    t.start();
    runCode("TaVurAmoGD", QDate(2024, 1, 1), QDate(2024, 12, 31));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(services->messages.isEmpty());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].periodEnd, "31.12.2024");
    // The rows are those of the year although the other session's January is still pending, so the
    // run worked with its own period and not with the shared row.
    EXPECT_EQ(seen[0].rows, year);
    // The other side of the check: the run has not disturbed the period that the other session
    // sees inside its open transaction.
    EXPECT_EQ(other.value("select count(*) from view_tavur_amo"), std::to_string(january));
    other.exec("commit");
    // his January stays in the shared row: this list did not wait to overwrite it
    EXPECT_EQ(other.value("select data_sf from data_list"), "2024-01-31");

    services->clear();
    // The lock is free after the commit, so the same call now also writes the shared row.
    runCode("TaVurAmoGD", QDate(2024, 1, 1), QDate(2024, 12, 31));
    dmKvo->periodGuard().setWaitMs(kvo::PeriodGuard::kDefaultWaitMs);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].periodEnd, "31.12.2024");
    EXPECT_EQ(seen[1].rows, year);
    // If both periods gave the same count, the row checks above could not tell one period from the
    // other.
    EXPECT_NE(january, year);
    // once he is done, the shared row takes the period of the last list
    EXPECT_EQ(other.value("select data_sf from data_list"), "2024-12-31");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ListeTaVur, AFailureRestoresTheCursorAndTheWorkingFolder) {
    const QString cwd = QDir::currentPath();
    QTemporaryDir empty;
    kvo::report::setReportBaseDirectory(empty.path());  // no projects there
    runCode("TaVurAmoGD");
    // Put back before any check, so that later tests find the projects again whatever the outcome
    // here.
    kvo::report::setReportBaseDirectory(QString::fromStdString(kvo::test::sourceDir()));
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(services->messages[0].text.contains("nu exista"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QDir::currentPath(), cwd);
    // A failed report still closes the screen as accepted. The operator learns of it from the
    // single message.
    EXPECT_EQ(screen()->result(), QDialog::Accepted);
    EXPECT_FALSE(screen()->dsView_TaVur_Amo.isActive());
}
