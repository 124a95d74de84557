// The classic report chooser: filter texts, class list, record label, the
// current row and period that list screens read, grid edits, and the menu
// node "Liste".
#include "reports/u_frmRaport.h"

#include "core/data/u_dmKvo.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "test_db.h"

#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_messages.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <ostream>

// GoogleTest finds this overload through the argument's type and uses it when a comparison fails,
// so a failed check shows readable text. It is inline because the dispatch tests define the same
// function, and both definitions have to stay identical if the two are linked into one program.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(RaportTexts, ListFilter) {
    struct Case {
        bool active;
        int index;
        QString name;
        QString expected;
    };
    // Index 0 stands for all classes, so the name beside it is not used. With active false and
    // index 0 the text is empty, meaning no filter at all. A quote inside a class name is doubled
    // for SQL, O'Neil becoming 'O''Neil'. The comparison is exact, so the two spaces before "and"
    // in the active form count too.
    const Case cases[] = {
        {true, 0, "Toate Clasele", "discontinued = False"},
        {true, 3, "Balante", "discontinued = False  and clasa = 'Balante'"},
        {false, 0, "Toate Clasele", ""},
        {false, 2, "O'Neil", "(discontinued = false or discontinued = true) and Clasa = 'O''Neil'"},
    };
    for (const Case& c : cases) EXPECT_EQ(TfrmRaport::listFilterText(c.active, c.index, c.name), c.expected);
}

TEST(RaportTexts, RecordLabel) {
    // The label takes the position first and the total second, and the double space before "din"
    // is part of the text. An empty list gives 0 of 0.
    EXPECT_EQ(TfrmRaport::recordLabelText(5, 37), QStringLiteral("Inreg.5  din 37"));
    EXPECT_EQ(TfrmRaport::recordLabelText(0, 0), QStringLiteral("Inreg.0  din 0"));
}

// The chooser lives from its first opening until the suite is torn down, so settings such as the
// active-only flag pass from one test to the next. A test that changes them, or the shared
// database, has to put them back.
class Raport : public kvo::test::DmSuiteTest {
protected:
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        // The chooser goes first, while the things set up by the base suite still exist.
        kvo::screens::destroy("frmRaport");
        DmSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        services->clear();
        // The application is a global that the menu changes, so each test starts from the same
        // value.
        kvo::currentApplication = QStringLiteral("Mijloace Fixe");
    }

    // Calling this again reopens the same chooser object, so a pointer from an earlier call stays
    // usable.
    static TfrmRaport* openChooser(const QString& application = QStringLiteral("Mijloace Fixe")) {
        frmRaport()->openFor(application, QStringLiteral("Liste ") + application);
        return frmRaport();
    }
    // Expected counts come from the database instead of being written as numbers, so they follow
    // the catalogue data. The condition is pasted into the statement as it stands and must be
    // valid SQL.
    static int count(const std::string& where) {
        return std::stoi(dbs->scalar(dbs->company(), "select count(*) from raport where " + where));
    }
    static QStringList classes(const std::string& app) {
        // The fixed entry comes first and the classes follow in database order. Discontinued rows
        // are not left out, which is why a class with nothing active in it is still expected in
        // the list.
        QStringList list{QStringLiteral("Toate Clasele")};
        for (const auto& row : dbs->rows(dbs->company(), "select distinct clasa from raport where aplicatie = '" +
                                                             app + "' order by clasa"))
            list << QString::fromStdString(row[0]);
        return list;
    }
    // Tests look columns up by field name, so they do not depend on column order. The second
    // column on the same field is reached with a suffix, as in "raport:2".
    static int column(const char* field) { return frmRaport()->grid()->logicalColumn(field); }
    static void clickNavigator(TfrmRaport* f, kvo::grid::DbNavigator::Button b) {
        // Going through the button covers the navigator's link to the dataset as well as the
        // dataset operation.
        f->grid()->navigator()->button(b)->click();
    }
};

TEST_F(Raport, MenuNodeListeShowsTheCatalogueOfMijloaceFixe) {
    // This test has to come before the others in the suite, because it needs a chooser that does
    // not exist yet. GoogleTest runs the tests of a suite in the order they are defined unless
    // shuffling is asked for.
    ASSERT_EQ(kvo::screens::screenForMenuKey(QStringLiteral("Liste")), QStringLiteral("frmRaport"));
    ASSERT_EQ(kvo::screens::existing<TfrmRaport>("frmRaport"), nullptr);  // made by the menu
    // SetUp already stored the value expected below, so it is cleared here to prove that the menu
    // sets it.
    kvo::currentApplication.clear();
    {
        // The menu is destroyed at the end of this block, so the checks after it also show that
        // the chooser outlives the menu that opened it.
        TfrmMenuTavur menu;
        menu.openNode(QStringLiteral("Liste"));
    }
    EXPECT_EQ(kvo::currentApplication, QStringLiteral("Mijloace Fixe"));
    ASSERT_NE(kvo::screens::existing<TfrmRaport>("frmRaport"), nullptr);
    EXPECT_TRUE(frmRaport()->isVisible());
    EXPECT_EQ(frmRaport()->windowTitle(), QStringLiteral("Liste Mijloace Fixe"));
    const int active = count("aplicatie = 'Mijloace Fixe' and not discontinued");
    // Without a lower bound, an empty catalogue would let the count comparisons below pass with 0
    // on both sides.
    EXPECT_GT(active, 30);
    EXPECT_EQ(frmRaport()->dsRaport.recordCount(), active);
    EXPECT_EQ(frmRaport()->grid()->model()->rowCount(), active);
    EXPECT_EQ(frmRaport()->classItems(), classes("Mijloace Fixe"));
    EXPECT_EQ(frmRaport()->classIndex(), 0);
    // A freshly opened chooser stands on its first row, and the label counts from 1.
    EXPECT_EQ(frmRaport()->recordLabel(), TfrmRaport::recordLabelText(1, active));
    // The code is shown twice, the caption first.
    EXPECT_EQ(frmRaport()->grid()->visibleFields(),
              QStringList({"den_raport", "raport", "grupa", "discontinued", "clasa", "aplicatie", "sub_grupa",
                           "parametrii", "tabele", "firma", "raport:2"}));
    EXPECT_EQ(frmRaport()->grid()->columnCaption("den_raport"), QStringLiteral("den_raport"));
    EXPECT_EQ(frmRaport()->grid()->model()->index(0, column("raport")).data().toString(),
              frmRaport()->grid()->model()->index(0, column("raport:2")).data().toString());
    EXPECT_EQ(frmRaport()->grid()->model()->index(0, column("discontinued")).data().toString(), QStringLiteral("False"));
    // The chooser serves the list screens.
    EXPECT_EQ(kvo::reportContext(), frmRaport());
    EXPECT_EQ(kvo::currentReportCode(), frmRaport()->dsRaport.field("raport").asString());

    // "Liste" again, after the chooser served another application: the same
    // chooser, with the application and caption of the menu set again.
    TfrmRaport* first = frmRaport();
    first->openFor(QStringLiteral("Furnizori"), QStringLiteral("Liste Furnizori"));
    // The global is changed along with the chooser, so the application, the caption and the
    // chooser's own application are all wrong before the menu node is opened again.
    kvo::currentApplication = QStringLiteral("Furnizori");
    TfrmMenuTavur().openNode(QStringLiteral("Liste"));
    EXPECT_EQ(frmRaport(), first);
    EXPECT_EQ(kvo::currentApplication, QStringLiteral("Mijloace Fixe"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Liste Mijloace Fixe"));
    EXPECT_EQ(first->reportApplication(), QStringLiteral("Mijloace Fixe"));
    EXPECT_EQ(first->dsRaport.recordCount(), active);
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(Raport, ClassesAndActiveFilter) {
    TfrmRaport* f = openChooser();
    const int active = count("aplicatie = 'Mijloace Fixe' and not discontinued");
    const int all = count("aplicatie = 'Mijloace Fixe'");
    const int archive = static_cast<int>(f->classItems().indexOf("Arhiva"));
    // indexOf gives -1 for a missing class and 0 is the entry for all classes, so a real class
    // must lie above 0.
    ASSERT_GT(archive, 0);
    // A class whose rows are all discontinued is listed, and empty while
    // only active reports are shown.
    f->setClassIndex(archive);
    EXPECT_EQ(f->listFilter(), QStringLiteral("discontinued = False  and clasa = 'Arhiva'"));
    EXPECT_EQ(f->dsRaport.recordCount(), 0);
    EXPECT_EQ(f->recordLabel(), TfrmRaport::recordLabelText(0, 0));
    // With no current row the code is empty instead of being left over from the last selection.
    EXPECT_EQ(kvo::currentReportCode(), QString());
    f->setActiveOnly(false);
    EXPECT_EQ(f->dsRaport.recordCount(), 1);
    EXPECT_EQ(kvo::currentReportCode(), QStringLiteral("TaVurListaVeche"));
    f->setClassIndex(0);
    EXPECT_EQ(f->listFilter(), QString());
    EXPECT_EQ(f->dsRaport.recordCount(), all);
    f->setActiveOnly(true);
    EXPECT_EQ(f->dsRaport.recordCount(), active);
    const int balante = static_cast<int>(f->classItems().indexOf("Balante"));
    f->setClassIndex(balante);
    EXPECT_EQ(f->dsRaport.recordCount(), count("aplicatie = 'Mijloace Fixe' and clasa = 'Balante' and not discontinued"));
    // Record numbers start at 1 and view rows at 0, so record 3 is row 2 in the check below.
    f->dsRaport.setRecNo(3);
    EXPECT_EQ(f->recordLabel(), TfrmRaport::recordLabelText(3, f->dsRaport.recordCount()));
    EXPECT_EQ(f->grid()->view()->currentIndex().row(), 2);

    // Shown again: the class list is rebuilt without duplicates and reset to
    // "Toate Clasele"; the selection keeps "Toate rapoartele".
    f->setActiveOnly(false);
    // Cancel hides the form and closes its dataset but does not destroy the object, so the next
    // opening shows the same chooser again with its flag kept.
    f->findChild<QPushButton*>("BitBtn2")->click();  // Cancel
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->dsRaport.isActive());
    EXPECT_EQ(frmRaport(), f);
    openChooser();
    EXPECT_EQ(f->classItems(), classes("Mijloace Fixe"));
    EXPECT_EQ(f->classIndex(), 0);
    EXPECT_FALSE(f->activeOnly());
    EXPECT_EQ(f->dsRaport.recordCount(), all);
    // The flag outlives the opening, so it is set back to active rows before the following tests
    // use the chooser.
    f->setActiveOnly(true);

    // An application without catalogue rows.
    openChooser(QStringLiteral("Nimic"));
    EXPECT_EQ(f->classItems(), QStringList({"Toate Clasele"}));
    EXPECT_EQ(f->dsRaport.recordCount(), 0);
    EXPECT_EQ(f->recordLabel(), TfrmRaport::recordLabelText(0, 0));
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('\n').toStdString();
}

TEST_F(Raport, CurrentRowAndPeriodForTheListScreens) {
    TfrmRaport* f = openChooser(QStringLiteral("Furnizori"));
    // The context answers from the dataset's current row, so everything read below depends on this
    // locate succeeding.
    ASSERT_TRUE(f->dsRaport.locate("raport", QStringLiteral("FurnJurnalCump4R")));
    kvo::IReportContext* ctx = kvo::reportContext();
    ASSERT_EQ(ctx, f);
    EXPECT_EQ(ctx->reportCode(), QStringLiteral("FurnJurnalCump4R"));
    EXPECT_EQ(ctx->reportCaption(), QStringLiteral("Jurnal de cumparari"));
    EXPECT_EQ(ctx->reportClass(), QStringLiteral("Jurnale"));
    EXPECT_EQ(ctx->reportApplication(), QStringLiteral("Furnizori"));
    EXPECT_EQ(ctx->standardSelect(), QStringLiteral("select * from view_jurnal_cump"));
    EXPECT_EQ(ctx->renomSelect(), QStringLiteral("select * from view_jurnal_cump_renom"));
    // ctx stays valid because the same object is opened for another application; its answers now
    // come from the new rows.
    openChooser(QStringLiteral("Clienti"));
    ASSERT_TRUE(f->dsRaport.locate("raport", QStringLiteral("CLFEmCliC")));
    EXPECT_EQ(ctx->javaService(), QStringLiteral("rFacturiEmiseClienti"));

    // The dates are held as SQL text with their own quotes, so that null can be passed unquoted.
    struct Case {
        const char* dataCo;
        const char* soldInitial;
        QDate co, end;
    };
    // The three ends fit one rule: take data_co, or data_sold_initial when it is null, step to the
    // next day and use the last day of that month. So 2025-01-31 leads to 2025-02-01 and ends at
    // 2025-02-28, while 2024-12-31 ends at 2025-01-31. A null data_co still comes back as a null
    // date, although the end is filled.
    const Case cases[] = {
        {"'2025-03-01'", "'2024-12-31'", QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {"null", "'2024-12-31'", QDate(), QDate(2025, 1, 31)},
        {"'2025-01-31'", "null", QDate(2025, 1, 31), QDate(2025, 2, 28)},
    };
    for (const Case& c : cases) {
        // The period is read from the Contabilitate row even though the chooser is open on
        // Clienti.
        dbs->exec(dbs->company(), std::string("update aplicatie set data_co = ") + c.dataCo +
                                      ", data_sold_initial = " + c.soldInitial + " where aplicatie = 'Contabilitate'");
        const kvo::ReportPeriod p = ctx->period();
        EXPECT_EQ(p.dataCo, c.co) << c.dataCo;
        EXPECT_EQ(p.dataEnd, c.end) << c.dataCo;
        // The period dataset is closed again after the call, so the next case reads the row it has
        // just updated.
        EXPECT_FALSE(f->dsPerioada.isActive());
    }
    // The last case leaves data_sold_initial null in a database the suite shares, so a complete
    // period is written back.
    dbs->exec(dbs->company(), "update aplicatie set data_co = '2025-03-01', data_sold_initial = '2024-12-31' "
                              "where aplicatie = 'Contabilitate'");
}

TEST_F(Raport, GridEditsOfTheCatalogue) {
    TfrmRaport* f = openChooser();
    ASSERT_TRUE(f->dsRaport.locate("raport", QStringLiteral("TaVurBalAmo")));
    // Double-click on another column changes nothing.
    f->gridDoubleClick(column("den_raport"));
    EXPECT_EQ(f->dsRaport.state(), kvo::db::DatasetState::Browse);
    // On discontinued it inverts the flag in edit mode; the navigator cancels it.
    f->gridDoubleClick(column("discontinued"));
    EXPECT_EQ(f->dsRaport.state(), kvo::db::DatasetState::Edit);
    // The flag is inverted in the edit buffer, from false to true, and the stored row does not
    // change until the post.
    EXPECT_TRUE(f->dsRaport.field("discontinued").asBool());
    clickNavigator(f, kvo::grid::DbNavigator::Cancel);
    EXPECT_EQ(f->dsRaport.state(), kvo::db::DatasetState::Browse);
    EXPECT_FALSE(f->dsRaport.field("discontinued").asBool());
    // ... or posts it.
    f->gridDoubleClick(column("discontinued"));
    clickNavigator(f, kvo::grid::DbNavigator::Post);
    // The check asks the database itself, where PostgreSQL writes a boolean as "t" or "f" in text
    // form.
    EXPECT_EQ(dbs->scalar(dbs->company(), "select discontinued from raport where raport = 'TaVurBalAmo'"), "t");

    // A required value is refused before the database; the row stays in edit.
    ASSERT_TRUE(f->dsRaport.locate("raport", QStringLiteral("TaVurBalAmo")));
    // The row just posted as discontinued is still found, although the chooser shows active
    // reports; a post does not drop it from the opened set.
    clickNavigator(f, kvo::grid::DbNavigator::Edit);
    f->dsRaport.field("den_raport").setNull();
    clickNavigator(f, kvo::grid::DbNavigator::Post);
    EXPECT_EQ(services->messages.size(), 1);
    EXPECT_EQ(f->dsRaport.state(), kvo::db::DatasetState::Edit);
    // The refused post left the dataset in edit, so the edit has to be cancelled before the next
    // step.
    clickNavigator(f, kvo::grid::DbNavigator::Cancel);

    // Edits through the grid's pick list.
    const QModelIndex flag = f->grid()->model()->index(f->dsRaport.recNo() - 1, column("discontinued"));
    // The model takes the pick list's text and turns it into the boolean. The row comes from recNo
    // minus 1 because model rows start at 0.
    EXPECT_TRUE(f->grid()->model()->setData(flag, QStringLiteral("False"), Qt::EditRole));
    EXPECT_EQ(f->grid()->model()->data(flag).toString(), QStringLiteral("False"));
    clickNavigator(f, kvo::grid::DbNavigator::Post);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select discontinued from raport where raport = 'TaVurBalAmo'"), "f");

    // A cell emptied in the grid is refused when saved, with the message, and
    // stays as typed for correction (it is not dropped without a word).
    services->clear();
    const QModelIndex caption = f->grid()->model()->index(f->dsRaport.recNo() - 1, column("den_raport"));
    // The cell itself accepts the empty text, which the field then holds as null; the refusal
    // comes at the post.
    ASSERT_TRUE(f->grid()->model()->setData(caption, QString()));
    clickNavigator(f, kvo::grid::DbNavigator::Post);
    EXPECT_EQ(services->messages.size(), 1);
    EXPECT_EQ(f->dsRaport.state(), kvo::db::DatasetState::Edit);
    EXPECT_TRUE(f->dsRaport.field("den_raport").isNull());
    clickNavigator(f, kvo::grid::DbNavigator::Cancel);
    EXPECT_EQ(f->dsRaport.field("den_raport").asString(), QString::fromStdString(dbs->scalar(
                  dbs->company(), "select den_raport from raport where raport = 'TaVurBalAmo'")));

    // "Query" re-reads the catalogue.
    dbs->exec(dbs->company(), "insert into raport (raport, den_raport, aplicatie, clasa) values "
                              "('TaVurNou', 'Raport nou', 'Mijloace Fixe', 'Balante')");
    // The new row was inserted past the dataset, so this count is still the old one. The insert
    // gives no value for discontinued, yet the row is counted among the active reports after the
    // re-read.
    const int before = f->dsRaport.recordCount();
    f->findChild<QPushButton*>("BitBtn3")->click();
    EXPECT_EQ(f->dsRaport.recordCount(), before + 1);
    // The suite shares one database, so the extra row is removed again.
    dbs->exec(dbs->company(), "delete from raport where raport = 'TaVurNou'");
}
