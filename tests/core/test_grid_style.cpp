// Saved grid layouts (grid_style): save, restore, owner checks, invalid
// layouts, the old text storage and the filter radio group.
#include "core/screens/u_frmGridStyle.h"
#include "core/screens/u_screens.h"
#include "kvo_dm_fixture.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/os/folders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

// Makes googletest print a QString as readable text in failure messages. It is found through
// argument-dependent lookup, so it has to stand in the global namespace, where QString lives, and
// not in the unnamed one below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each test works on a data grid and on the layout form opened for it under the name ComInt.
// Actions go through the form, and the results are checked in the grid, in the recorded messages
// and directly in the grid_style table.
class GridStyleTest : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        home = new QTemporaryDir();
        // Set before anything else asks for the documents folder, so the form's temp.ini lands in
        // the scratch home. The second variable matters because Qt looks there for user-dirs.dirs,
        // which could point the documents folder elsewhere.
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + "/.config").toUtf8());
        DbSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(),
                  "create table t_gs (nr_inv int primary key, den_tav text, val numeric(18,2), discontinued boolean);"
                  "insert into t_gs select i, 'Mijloc ' || i, i * 10, i % 5 = 0 from generate_series(1, 20) i;");
    }
    static void TearDownTestSuite() {
        DbSuiteTest::TearDownTestSuite();
        delete home;
    }
    void SetUp() override {
        // Rewritten for every test, because the tests save into and convert these rows. Two belong
        // to ComInt, one by KVO and one by another operator, to try the owner check from both
        // sides. The third belongs to another grid and must stay out of the list.
        dbs->exec(dbs->company(),
                  "delete from grid_style;"
                  "insert into grid_style (grid_name, style_name, data_creare, emitent) values"
                  " ('ComInt', 'Implicit KVO', '2025-03-03', 'KVO'),"
                  " ('ComInt', 'Implicit alt operator', '2025-03-03', 'FARADREPT'),"
                  " ('Altul', 'Alt grid', '2025-03-03', 'KVO');");
        // Comes before the query, which takes its connection from dmKvo.
        dm = std::make_unique<kvo::test::KvoDmFixture>(*dbs);
        data = std::make_unique<kvo::db::Query>(&dmKvo->pgConn, QStringLiteral("select * from t_gs order by nr_inv"));
        data->open();
        grid = std::make_unique<kvo::grid::DbGrid>();
        grid->setDataset(data.get());
        grid->setColumns({{"nr_inv", "NrInv"}, {"den_tav", "DenTav"}, {"val", "Valoare"}, {"discontinued", "Inactiv"}});
        services.defaultAnswer = true;  // the grid's delete confirmations
        form = TfrmGridStyle::showFor(grid.get(), "ComInt");
    }
    void TearDown() override {
        // The form was created through showFor and is held here only as a plain pointer, so it is
        // destroyed by name. It goes before the grid it works on, and the grid goes before its
        // data.
        kvo::screens::destroy("frmGridStyle");
        grid.reset();
        data.reset();
        dm.reset();
    }
    // The assertion leaves only this helper, not the calling test. A style that is not found is
    // recorded as a failure, and the test goes on with whatever row was current.
    void select(const QString& style) { ASSERT_TRUE(form->ds_style.locate("style_name", style)); }
    // The tests change rows by SQL behind the form's back; showing it again makes it load them.
    void reshow() {
        form->hide();
        form->show();
    }
    // Reads past the form, straight from the database. The column can be any SQL expression, such
    // as count(*), and a boolean comes back as t or f. The style name goes into the statement
    // unescaped, so it must not contain a single quote.
    std::string cell(const std::string& column, const std::string& style) {
        return dbs->scalar(dbs->company(), "select " + column + " from grid_style where grid_name = 'ComInt' and style_name = '" +
                                               style + "'");
    }

    static QTemporaryDir* home;
    std::unique_ptr<kvo::test::KvoDmFixture> dm;
    std::unique_ptr<kvo::db::Query> data;
    std::unique_ptr<kvo::grid::DbGrid> grid;
    TfrmGridStyle* form = nullptr;
    kvo::test::FakeServices services;
};

QTemporaryDir* GridStyleTest::home = nullptr;

}  // namespace

TEST_F(GridStyleTest, ShowsTheRowsOfTheGridName) {
    EXPECT_EQ(form->findChild<QLabel*>("lblGridName")->text(), "ComInt");
    EXPECT_EQ(form->ds_style.recordCount(), 2);
    EXPECT_EQ(form->tempFileName, kvo::os::documentsDirectory() + "/temp.ini");
    EXPECT_TRUE(form->tempFileName.startsWith(home->path()));
}

TEST_F(GridStyleTest, RestoringARowNeverSavedIsInvalidAndChangesNothing) {
    const QByteArray before = grid->saveLayout();
    select("Implicit KVO");
    form->btnRestaureazaClick();
    EXPECT_EQ(services.texts(), QStringList{"Style invalid!"});
    EXPECT_EQ(grid->saveLayout(), before);
    // With nothing stored in the row, the restore stops before it writes the temporary file.
    EXPECT_FALSE(QFile::exists(form->tempFileName));
}

TEST_F(GridStyleTest, SaveIntoANewRowThenRestore) {
    grid->moveColumn("val", 0);
    grid->setColumnVisible("discontinued", false);
    grid->setInactiveFilter();
    grid->setFooterVisible(true);
    grid->addFooterSummary("val", kvo::grid::SummaryKind::Sum, "#,##0.00");
    const QByteArray saved = grid->saveLayout();

    form->ds_style.append();  // the navigator's insert; the operator types the name
    // Only the name is entered. The save itself fills in the owner, the date and the inactive
    // flag, puts the layout into the bytea column and leaves a single space in the old text
    // column.
    form->ds_style.field("style_name").setValue(QStringLiteral("Al meu"));
    form->btnSalveazaClick();
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("|").toStdString();
    EXPECT_EQ(cell("emitent", "Al meu"), "KVO");
    EXPECT_EQ(cell("data_creare", "Al meu"), QDate::currentDate().toString("yyyy-MM-dd").toStdString());
    EXPECT_EQ(cell("grid_style_string", "Al meu"), " ");
    EXPECT_EQ(cell("discontinued", "Al meu"), "f");
    EXPECT_EQ(cell("convert_from(grid_style_bytea, 'UTF8')", "Al meu"), saved.toStdString());
    QFile tmp(form->tempFileName);
    ASSERT_TRUE(tmp.open(QIODevice::ReadOnly));  // the file is left in place
    EXPECT_EQ(tmp.readAll(), saved);

    // The operator changes the grid; restoring brings the layout back.
    grid->clearFilters();
    grid->setColumnVisible("discontinued", true);
    grid->moveColumn("nr_inv", 0);
    grid->setFooterSummaries({});
    // All 20 rows are back, which proves that the filter was really cleared and that the 16 rows
    // seen later come from the restored layout.
    EXPECT_EQ(data->recordCount(), 20);
    form->btnRestaureazaClick();
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("|").toStdString();
    EXPECT_EQ(grid->visibleFields(), (QStringList{"val", "nr_inv", "den_tav"}));
    // Every fifth of the 20 rows is inactive (5, 10, 15 and 20), so 16 remain. The values are ten
    // times the number: 2100 in all, less 50 + 100 + 150 + 200 = 500, gives the 1,600.00 in the
    // footer.
    EXPECT_EQ(data->recordCount(), 16);
    EXPECT_EQ(grid->footerText("val"), "1,600.00");
    EXPECT_TRUE(grid->groupFootersVisible());
    // Saving leaves the temporary file in place, while a successful restore removes it.
    EXPECT_FALSE(QFile::exists(form->tempFileName));
}

TEST_F(GridStyleTest, AnotherOperatorsRowCannotBeChangedOrDeleted) {
    select("Implicit alt operator");
    form->btnSalveazaClick();
    EXPECT_EQ(services.texts(), QStringList{"Nu puteti modifica o inregistare creata de alt emitent!"});
    EXPECT_EQ(cell("grid_style_bytea is null", "Implicit alt operator"), "t");
    // The refusal must not leave the row in edit state, or a later move in the list could try to
    // post it.
    EXPECT_EQ(form->ds_style.state(), kvo::db::DatasetState::Browse);

    services.clear();
    select("Implicit alt operator");
    // Goes through the navigator, as the operator's click would, so the owner check is tested on
    // the real delete path.
    form->findChild<kvo::grid::DbGrid*>("gridStyle")->navigator()->trigger(kvo::grid::DbNavigator::Delete);
    EXPECT_EQ(services.texts(), QStringList{"Nu puteti sterge o inregistare creata de alt emitent!"});
    EXPECT_EQ(cell("count(*)", "Implicit alt operator"), "1");
}

TEST_F(GridStyleTest, UnreadableBlobSaysStyleInvalid) {
    // Unlike a row that was never saved, this one has content, so the refusal can only come from
    // trying to read it.
    dbs->exec(dbs->company(), "update grid_style set grid_style_bytea = '\\x00ff7b' where style_name = 'Implicit KVO'");
    reshow();
    const QByteArray before = grid->saveLayout();
    select("Implicit KVO");
    form->btnRestaureazaClick();
    EXPECT_EQ(services.texts(), QStringList{"Style invalid!"});
    EXPECT_EQ(grid->saveLayout(), before);
}

TEST_F(GridStyleTest, OldTextStorageIsAppliedAndConvertedForTheOwnerOnly) {
    // Captures a layout with the column hidden, then shows the column again, so that a later
    // restore has a visible effect to check.
    grid->setColumnVisible("val", false);
    const QByteArray layout = grid->saveLayout();
    grid->setColumnVisible("val", true);
    const std::string text = kvo::db::Connection::quoteLiteral(QString::fromUtf8(layout)).toStdString();
    // Fills both ComInt rows with the same old text, so the two restores below differ only in who
    // owns the row.
    dbs->exec(dbs->company(), "update grid_style set grid_style_string = " + text + " where grid_name = 'ComInt'");
    reshow();

    select("Implicit alt operator");
    form->btnRestaureazaClick();
    // The layout reaches the grid even though the row belongs to someone else. Only the conversion
    // to the bytea column is refused, so the message appears and the column stays null.
    EXPECT_FALSE(grid->isColumnVisible("val"));  // applied
    EXPECT_EQ(services.texts(), QStringList{"Nu puteti modifica o inregistare creata de alt emitent!"});
    EXPECT_EQ(cell("grid_style_bytea is null", "Implicit alt operator"), "t");

    services.clear();
    grid->setColumnVisible("val", true);
    select("Implicit KVO");
    form->btnRestaureazaClick();
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("|").toStdString();
    EXPECT_FALSE(grid->isColumnVisible("val"));
    // For the owner, the restore also moves the layout: the text column is reduced to a space and
    // the bytea column receives the same bytes.
    EXPECT_EQ(cell("grid_style_string", "Implicit KVO"), " ");
    EXPECT_EQ(cell("convert_from(grid_style_bytea, 'UTF8')", "Implicit KVO"), layout.toStdString());
}

TEST_F(GridStyleTest, FilterRadioGroup) {
    dbs->exec(dbs->company(), "update grid_style set discontinued = true where style_name = 'Implicit alt operator'");
    reshow();
    kvo::grid::DbGrid* g = form->findChild<kvo::grid::DbGrid*>("gridStyle");
    ASSERT_TRUE(form->findChild<QRadioButton*>("rbToate")->isChecked());
    EXPECT_EQ(form->ds_style.recordCount(), 2);
    // setChecked emits toggled but not clicked, so the filter has to react to the change of state.
    form->findChild<QRadioButton*>("rbInactive")->setChecked(true);
    EXPECT_EQ(form->ds_style.recordCount(), 1);
    EXPECT_EQ(form->ds_style.field("style_name").asString(), "Implicit alt operator");
    form->findChild<QRadioButton*>("rbActive")->setChecked(true);
    EXPECT_EQ(form->ds_style.recordCount(), 1);
    // This row was inserted without a value for the inactive flag and still counts as active.
    EXPECT_EQ(form->ds_style.field("style_name").asString(), "Implicit KVO");
    form->findChild<QRadioButton*>("rbToate")->setChecked(true);
    EXPECT_EQ(form->ds_style.recordCount(), 2);
    EXPECT_EQ(g->columnCaption("discontinued"), "inactiv");
}
