// Caption translation through den_frm_lang.
#include "core/screens/u_Traducere.h"
#include "core/screens/u_screens.h"
#include "kvo_dm_fixture.h"
#include "platform/grid/db_grid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A screen with one widget of each kind.
struct Screen {
    // The form is held by value and parents the widgets, so they go with it when a Screen leaves
    // scope. The pointers below own nothing and are never deleted here.
    QWidget form;
    QPushButton* button;
    QToolButton* tool;
    QLabel* label;
    QGroupBox* group;
    QCheckBox* check;
    QTabWidget* tabs;
    QGroupBox* radioGroup;
    QRadioButton* radio;
    QTableWidget* table;
    kvo::grid::DbGrid* grid;
    QAction* action;

    Screen() {
        auto* lay = new QVBoxLayout(&form);
        form.setWindowTitle("Salveaza");
        button = new QPushButton("Salveaza", &form);
        button->setToolTip("Salveaza");
        tool = new QToolButton(&form);
        tool->setText("Restaureaza");
        label = new QLabel("  EXPANDAT ", &form);
        group = new QGroupBox("Partener", &form);
        check = new QCheckBox("Data Inceput", group);
        tabs = new QTabWidget(&form);
        tabs->addTab(new QWidget, "Export Excel");
        tabs->addTab(new QWidget, "Fara traducere");
        // Carries the same caption as the plain group box above. "Partener" has a row in the
        // table, so when this title stays as it is, the reason is the radio button inside and not
        // a caption that was not found.
        radioGroup = new QGroupBox("Partener", &form);
        radio = new QRadioButton("Salveaza", radioGroup);
        table = new QTableWidget(1, 2, &form);
        table->setHorizontalHeaderLabels({"Partener", "Nimic"});
        grid = new kvo::grid::DbGrid(&form);
        grid->setColumns({{"discontinued", "inactiv"}, {"den", "Denumire Grupa Mijloace Fixe"}, {"alt", "Alt"},
                          {"den", "Partener"}});  // the same field in a second column
        auto* menu = new QMenu(&form);
        action = menu->addAction("Salveaza");
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(tool), static_cast<QWidget*>(label),
                           static_cast<QWidget*>(group), static_cast<QWidget*>(tabs), static_cast<QWidget*>(radioGroup),
                           static_cast<QWidget*>(table), static_cast<QWidget*>(grid)})
            lay->addWidget(w);
    }
};

class TraducereTest : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        // The base set-up runs first because the insert goes through dbs. The added caption has a
        // leading blank and capitals, so lowered and trimmed it equals "salveaza" and competes
        // with the row that gives "Save".
        DbSuiteTest::SetUpTestSuite();
        // A second row for the same lowered caption: the first one read wins.
        dbs->exec(dbs->company(), "insert into den_frm_lang (lang, den, den_lang) values ('EN', ' SALVEAZA', 'Store')");
    }
    // The translator is a global made on first use and it keeps its rows in memory. It is deleted
    // and nulled here so that the next test loads its own, with its own operator.
    void TearDown() override {
        delete kvo::formTranslator;
        kvo::formTranslator = nullptr;
        dm.reset();
    }
    // The operator code decides the language: "KVOEN" gives "EN", "KVO" gives an empty one. Call
    // this before translateScreen, which works with the language set here.
    void start(const QString& op) {
        kvo::test::KvoDmFixture::Options o;
        o.operatorCode = op;
        dm = std::make_unique<kvo::test::KvoDmFixture>(*dbs, o);
    }
    std::unique_ptr<kvo::test::KvoDmFixture> dm;
};

}  // namespace

TEST_F(TraducereTest, TranslatesCaptionKindsAndLeavesTheOthers) {
    start("KVOEN");
    ASSERT_EQ(kvo::operatorLanguage, "EN");
    Screen s;
    kvo::screens::translateScreen(&s.form);
    ASSERT_NE(kvo::formTranslator, nullptr);  // created on first use
    EXPECT_EQ(s.button->text(), "Save");
    EXPECT_EQ(s.tool->text(), "Restore");
    EXPECT_EQ(s.label->text(), "Expanded");  // blanks and capitals do not matter
    EXPECT_EQ(s.group->title(), "Partner");
    EXPECT_EQ(s.check->text(), "Start date");
    EXPECT_EQ(s.tabs->tabText(0), "Excel export");
    EXPECT_EQ(s.tabs->tabText(1), "Fara traducere");  // no row: unchanged
    EXPECT_EQ(s.table->horizontalHeaderItem(0)->text(), "Partner");
    EXPECT_EQ(s.grid->columnCaption("discontinued"), "inactive");
    EXPECT_EQ(s.grid->columnCaption("den"), "Fixed asset group name");
    EXPECT_EQ(s.grid->columnCaption("alt"), "Alt");
    // "den:2" addresses the second column on the field den. The two columns have different
    // captions and must be translated one by one, not by field name.
    EXPECT_EQ(s.grid->columnCaption("den:2"), "Partner");
    // Not translated: radio groups and radio buttons, window title, hints, menus.
    EXPECT_EQ(s.radioGroup->title(), "Partener");
    EXPECT_EQ(s.radio->text(), "Salveaza");
    EXPECT_EQ(s.form.windowTitle(), "Salveaza");
    EXPECT_EQ(s.button->toolTip(), "Salveaza");
    EXPECT_EQ(s.action->text(), "Salveaza");

    // Translated again on the next activation: the English captions are not
    // found and stay.
    kvo::screens::translateScreen(&s.form);
    EXPECT_EQ(s.button->text(), "Save");
}

TEST_F(TraducereTest, LoadedOnceAndSearchedInMemory) {
    start("KVOEN");
    Screen first;
    kvo::screens::translateScreen(&first.form);
    EXPECT_TRUE(dmKvo->dsTraducerePg.isActive());
    // The row is added after the first screen has loaded the table. The second screen still shows
    // "Fara traducere", which proves that the captions come from memory and not from a new query.
    dbs->exec(dbs->company(), "insert into den_frm_lang (lang, den, den_lang) values ('EN', 'Fara traducere', 'Now there is')");
    Screen second;
    kvo::screens::translateScreen(&second.form);
    EXPECT_EQ(second.tabs->tabText(1), "Fara traducere");
    // The company database is shared by the suite, so the row is taken out again before a later
    // test loads the table.
    dbs->exec(dbs->company(), "delete from den_frm_lang where den = 'Fara traducere'");
    // The first row of a lowered caption wins over a later one.
    EXPECT_EQ(kvo::formTranslator->translate("salveaza"), "Save");
}

TEST_F(TraducereTest, NoLanguageTouchesNothing) {
    start("KVO");
    ASSERT_TRUE(kvo::operatorLanguage.isEmpty());
    Screen s;
    kvo::screens::translateScreen(&s.form);
    EXPECT_EQ(s.button->text(), "Salveaza");
    // With no language the table is not even read: the dataset stays closed, besides the captions
    // staying as designed.
    EXPECT_FALSE(dmKvo->dsTraducerePg.isActive());  // never opened
    // Called directly with a null form: nothing.
    TTraducere t;
    // A translator of its own, apart from the global one, so the null form reaches the method
    // directly and not through translateScreen.
    t.Traducere(nullptr);
}
