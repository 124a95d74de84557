// The menu window: tree building, dispatch, the caption prefix, the globals
// set when it is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QElapsedTimer>
#include <QTreeWidget>

#include "core/data/u_dmKvo.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "kvo_dm_fixture.h"
#include "platform/db/errors.h"
#include "test_db.h"

using namespace kvo::menu;

namespace {

// Two fixed columns, then four groups of label, order number and key, 14 in all. row() fills its
// cells in this same order, so the two must change together.
const QStringList kColumns = {"emitent", "aplicatie", "nod_1", "scv_1", "id_traducere", "nod_2", "scv_2",
                              "id_traducere_1", "nod_3", "scv_3", "id_traducere_2", "nod_4", "scv_4",
                              "id_traducere_3"};

// A row of the menu query: label/key pairs of up to four levels.
QStringList row(std::initializer_list<std::pair<const char*, const char*>> levels) {
    // Two levels give 2 + 2 * 3 = 8 cells, and the padding adds six empty ones to reach 14. Unused
    // levels therefore look like empty strings, not missing columns.
    QStringList r = {"KVO", "Mijloace Fixe"};
    int i = 0;
    for (const auto& [label, key] : levels) {
        r << label << QString::number(++i) << key;
    }
    while (r.size() < kColumns.size()) r << "";
    return r;
}

// The tree as text: "label[key]{children}" in tree order.
QString dump(const MenuTree& t, const QList<int>& nodes) {
    // Nodes refer to their children by index into t.nodes, so the recursion passes index lists. A
    // node without children gets no braces.
    QStringList parts;
    for (int n : nodes) {
        QString s = t.nodes[n].label + "[" + t.nodes[n].id + "]";
        if (!t.nodes[n].children.isEmpty()) s += "{" + dump(t, t.nodes[n].children) + "}";
        parts << s;
    }
    return parts.join(", ");
}
QString dump(const MenuTree& t) { return dump(t, t.roots); }

}  // namespace

TEST(MenuTree, BuildsFromRows) {
    struct Case {
        const char* what;
        QList<QStringList> rows;
        const char* tree;
    };
    // The last two cases show that nodes are matched by label, not key. In the first of them,
    // "Lista" under Auto finds the earlier node ListaA, so ListaB is not created and Detalii lands
    // under ListaA. In the other, the third row repeats the nod_1 of the second, so its root is
    // looked up across the tree; the Auto under Analize comes first and receives Y.
    const Case cases[] = {
        {"no rows", {}, ""},
        {"empty levels give a single top-level node", {row({{"Rapoarte", "Rapoarte"}, {"", ""}, {"", ""}})},
         "Rapoarte[Rapoarte]"},
        {"translated labels keep untranslated keys",
         {row({{"Documents", "Documente"}, {"Fixed asset card", "Fisa Mijlocului Fix"}}),
          row({{"Documents", "Documente"}, {"Transfers", "Transferuri"}}),
          row({{"Reports", "Rapoarte"}, {"Lists", "Liste"}})},
         "Documents[Documente]{Fixed asset card[Fisa Mijlocului Fix], Transfers[Transferuri]}, "
         "Reports[Rapoarte]{Lists[Liste]}"},
        {"deeper levels, an empty level in between is skipped",
         {row({{"Analize", "Analize"}, {"Auto", "Auto"}, {"Scadente TavAuto", "Scadente TavAuto"}}),
          row({{"Analize", "Analize"}, {"Auto", "Auto"}, {"Cheltuieli", "Cheltuieli"}}),
          row({{"Rapoarte", "Rapoarte"}, {"", ""}, {"Liste", "Liste"}})},
         "Analize[Analize]{Auto[Auto]{Scadente TavAuto[Scadente TavAuto], Cheltuieli[Cheltuieli]}}, "
         "Rapoarte[Rapoarte]{Liste[Liste]}"},
        {"a new nod_1 always makes a new top-level node",
         {row({{"A", "A"}, {"x", "x"}}), row({{"B", "B"}, {"y", "y"}}), row({{"A", "A"}, {"z", "z"}})},
         "A[A]{x[x]}, B[B]{y[y]}, A[A]{z[z]}"},
        {"same root: an equal label is found at its first node anywhere in the tree",
         {row({{"Analize", "Analize"}, {"Lista", "ListaA"}}),
          row({{"Analize", "Analize"}, {"Auto", "Auto"}, {"Lista", "ListaB"}, {"Detalii", "Detalii"}})},
         "Analize[Analize]{Lista[ListaA]{Detalii[Detalii]}, Auto[Auto]}"},
        {"same root: the root label is looked up first, anywhere",
         {row({{"Analize", "Analize"}, {"Auto", "AutoGrup"}}), row({{"Auto", "Auto"}, {"X", "X"}}),
          row({{"Auto", "Auto"}, {"Y", "Y"}})},
         "Analize[Analize]{Auto[AutoGrup]{Y[Y]}}, Auto[Auto]{X[X]}"},
    };
    for (const auto& c : cases) EXPECT_EQ(dump(buildMenuTree(kColumns, c.rows)), c.tree) << c.what;
}

// The prefix is the database name in upper case. A caption that already has it comes back
// unchanged, which lets the function run again on the same window without doubling it.
TEST(MenuTree, CaptionPrefixAndPeriodEnd) {
    EXPECT_EQ(prefixedCaption("Menu Mijloace Fixe", "kvo1"), "KVO1 - Menu Mijloace Fixe");
    EXPECT_EQ(prefixedCaption("KVO1 - Menu Mijloace Fixe", "kvo1"), "KVO1 - Menu Mijloace Fixe");
    EXPECT_EQ(prefixedCaption("Raport kvo1", "kvo1"), "KVO1 - Raport kvo1");  // case-sensitive search
    EXPECT_EQ(prefixedCaption("", "kvo1"), "KVO1 - ");

    // The end is one month after the start, less one day, with the month step clipped to the last
    // day of a shorter month. From 2025-01-31 the step gives 2025-02-28 and the end is 2025-02-27;
    // in the leap year 2024 it gives 02-29, so the end is 02-28.
    const std::pair<QDate, QDate> periods[] = {
        {{2025, 3, 1}, {2025, 3, 31}},   {{2025, 1, 31}, {2025, 2, 27}}, {{2024, 1, 31}, {2024, 2, 28}},
        {{2024, 12, 1}, {2024, 12, 31}}, {{2025, 2, 1}, {2025, 2, 28}},
    };
    for (const auto& [co, end] : periods)
        EXPECT_EQ(workingPeriodEndFor(QDateTime(co, QTime(0, 0))), QDateTime(end, QTime(0, 0))) << co.toString().toStdString();
}

namespace {

// Screens that count how often the menu opened them: one modeless screen
// for two menu keys with a step before it is shown, one modal dialog.
int listsOpened = 0;
class ListsScreen : public QWidget {
public:
    explicit ListsScreen(QWidget* parent = nullptr) : QWidget(parent) { ++created; }
    // Counts constructions, while listsOpened counts runs of the opening step. The two differ when
    // an existing instance is reused. Both outlive a test, so tests that rely on them reset them
    // first.
    static int created;
};
int ListsScreen::created = 0;
KVO_REGISTER_SCREEN(ListsScreen, frmTestLists, kvo::screens::Mode::Modeless, {"Liste", "Liste Noi"},
                    [](ListsScreen& s) {
                        ++listsOpened;
                        // The running number in the title lets a test see that the step reached
                        // the instance that already existed.
                        s.setWindowTitle(QStringLiteral("Liste %1").arg(listsOpened));
                    });

class CalcDialog : public QDialog {
public:
    explicit CalcDialog(QWidget* parent = nullptr) : QDialog(parent) {}
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        ++shown;
        // The zero timer fires once the dialog's own event loop runs. Without it the modal call
        // would not return and the test would hang.
        QTimer::singleShot(0, this, [this] { accept(); });  // the operator closes it at once
    }
    // Kept per instance, so a newly created dialog starts again at zero.
    int shown = 0;
};
KVO_REGISTER_SCREEN(CalcDialog, frmTestCalc, kvo::screens::Mode::Modal, {"Calcul Amortizari"});

// The keys of the menu table that open screens.
const QStringList kDispatchKeys = {
    "Fisa Mijlocului Fix", "Transferuri", "Verificare coerenta logica", "Calcul Amortizari", "Liste", "Liste Noi",
    "Initializare Amortizari", "Valoare de Inventar si Amortizare la data",
    "Mijloace Fixe, valori adaugate, amortizari la data", "Scadente TavAuto", "Situatie FAZ", "Cheltuieli",
    "Importuri", "Transfer mijloace fixe operate in perioada"};

// Each test calls createMenu() itself, because some change the database first. The helpers then
// drive the real window through its tree and the event loop, and services records the messages it
// raises.
class MenuWindowTest : public kvo::test::DbSuiteTest {
protected:
    // The windows go before the data module they were created over. The list is the same for all
    // tests, including those that opened neither test screen.
    void TearDown() override {
        for (const char* key : {"frmMenuTavur", "frmTestLists", "frmTestCalc"}) kvo::screens::destroy(key);
        dm.reset();
    }
    // The data module must exist before frmMenuTavur() is first called, since that call creates
    // the window and builds its tree for the given operator.
    void createMenu(const QString& op = "KVO") {
        kvo::test::KvoDmFixture::Options o;
        o.operatorCode = op;
        o.readMenuGlobals = false;
        dm = std::make_unique<kvo::test::KvoDmFixture>(*dbs, o);
        frmMenuTavur();
    }
    // Searches by key, not by visible label, so it works in a translated menu too. Returns the
    // first match in tree order, or nullptr.
    QTreeWidgetItem* find(const QString& key) const {
        for (QTreeWidgetItemIterator it(frmMenuTavur()->TreeView1); *it; ++it)
            if (TfrmMenuTavur::nodeId(*it) == key) return *it;
        return nullptr;
    }
    QStringList topLabels() const {
        QStringList out;
        for (int i = 0; i < frmMenuTavur()->TreeView1->topLevelItemCount(); ++i)
            out << frmMenuTavur()->TreeView1->topLevelItem(i)->text(0);
        return out;
    }
    // Setting the current item does not emit itemClicked, so the signal is sent by hand after it,
    // in the order a real click would have.
    void click(QTreeWidgetItem* item) {
        frmMenuTavur()->TreeView1->setCurrentItem(item);
        emit frmMenuTavur()->TreeView1->itemClicked(item, 0);
    }
    // Shows the menu and lets it read what it reads once drawn.
    static void showMenu() {
        // The period and service address are read after show() has returned, so events are
        // processed until the window reports nothing pending. Five seconds is the limit, and
        // running out of time fails the test.
        frmMenuTavur()->show();
        QElapsedTimer t;
        t.start();
        while (frmMenuTavur()->shownGlobalsPending() && t.elapsed() < 5000) QApplication::processEvents();
        EXPECT_FALSE(frmMenuTavur()->shownGlobalsPending());
    }
    // Activation comes from the window system as an event, so it is waited for up to two seconds.
    // The last processEvents() handles work queued by the activation itself. A timeout is not
    // reported here; it shows up in the caller's checks.
    static void activate(QWidget* w) {
        w->show();
        w->activateWindow();
        QElapsedTimer t;
        t.start();
        while (QApplication::activeWindow() != w && t.elapsed() < 2000) QApplication::processEvents();
        QApplication::processEvents();
    }
    std::unique_ptr<kvo::test::KvoDmFixture> dm;
    // Exists before createMenu() runs, so messages raised while the window is being built are
    // recorded as well.
    kvo::test::FakeServices services;
};

}  // namespace

TEST_F(MenuWindowTest, DemoOperatorGetsTheWholeMenu) {
    createMenu();
    EXPECT_TRUE(services.messages.isEmpty());
    // The window has not been activated yet, so the caption is still without the database prefix,
    // although the hook is already installed.
    EXPECT_EQ(frmMenuTavur()->windowTitle(), "Menu Mijloace Fixe");
    EXPECT_EQ(topLabels(), QStringList({"Documente", "Amortizari", "Verificari", "Analize", "Rapoarte"}));
    for (const QString& key : kDispatchKeys) EXPECT_NE(find(key), nullptr) << key.toStdString();
    EXPECT_EQ(find("Cheltuieli")->parent(), find("Auto"));
    EXPECT_TRUE(kvo::operatorLanguage.isEmpty());
    EXPECT_TRUE(frmMenuTavur()->captionHookInstalled());
}

TEST_F(MenuWindowTest, TranslatedLabelsDispatchByKey) {
    createMenu("KVOEN");
    EXPECT_EQ(kvo::operatorLanguage, "EN");
    // Verificari and Analize keep their own text: a label without a translation stays as it was.
    EXPECT_EQ(topLabels(), QStringList({"Documents", "Depreciation", "Verificari", "Analize", "Reports"}));
    ASSERT_NE(find("Liste"), nullptr);
    EXPECT_EQ(find("Liste")->text(0), "Lists");

    listsOpened = 0;
    click(find("Liste"));
    click(find("Liste"));
    // Two clicks on the same node count twice: a click on the node that is already current still
    // opens its screen.
    EXPECT_EQ(listsOpened, 2);
}

TEST_F(MenuWindowTest, MenuKeysOpenTheirRegisteredScreens) {
    createMenu();
    listsOpened = 0;
    ListsScreen::created = 0;
    click(find("Rapoarte"));     // a group node
    click(find("Transferuri"));  // no screen registered for it
    // existing() does not create the screen, so asking here cannot spoil the creation count
    // checked later.
    EXPECT_EQ(kvo::screens::existing<ListsScreen>("frmTestLists"), nullptr);
    EXPECT_EQ(kvo::screens::existing<CalcDialog>("frmTestCalc"), nullptr);

    // A modal dialog: the menu waits until it closes.
    click(find("Calcul Amortizari"));
    // The dialog object survives its closing, which is why its counter can still be read. ASSERT
    // stops the test before a null instance would be used.
    ASSERT_NE(kvo::screens::existing<CalcDialog>("frmTestCalc"), nullptr);
    EXPECT_EQ(frmTestCalc()->shown, 1);
    EXPECT_FALSE(frmTestCalc()->isVisible());

    // Two keys, one screen: opened twice it is one instance, shown, with its
    // step run each time.
    click(find("Liste"));
    // This accessor would create the screen if the click had not. The creation count of 1 below
    // still holds then, so listsOpened is what proves that the menu opened it.
    ListsScreen* first = frmTestLists();
    click(find("Liste Noi"));
    EXPECT_EQ(frmTestLists(), first);
    EXPECT_EQ(ListsScreen::created, 1);
    EXPECT_EQ(listsOpened, 2);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Liste 2");
    frmMenuTavur()->openNode("liste");  // keys are case-sensitive
    EXPECT_EQ(listsOpened, 2);

    // Expanding or collapsing a node selects it without opening anything.
    frmMenuTavur()->TreeView1->setCurrentItem(find("Documente"));
    // Starts with Documente selected, so that the move to Rapoarte is visible. The expand and
    // collapse of Documente must then bring the selection back.
    find("Rapoarte")->setExpanded(true);
    EXPECT_EQ(frmMenuTavur()->TreeView1->currentItem(), find("Rapoarte"));
    find("Documente")->setExpanded(true);
    find("Documente")->setExpanded(false);
    EXPECT_EQ(frmMenuTavur()->TreeView1->currentItem(), find("Documente"));
    EXPECT_EQ(listsOpened, 2);
    EXPECT_EQ(frmTestCalc()->shown, 1);
}

TEST_F(MenuWindowTest, NoRightsMessageEmptyTreeNoCaptionPrefix) {
    createMenu("FARADREPT");
    EXPECT_EQ(services.texts(), QStringList({"Nu aveti acordate drepturi detaliate pentru modulul Mijloace Fixe !"}));
    EXPECT_EQ(frmMenuTavur()->TreeView1->topLevelItemCount(), 0);
    EXPECT_FALSE(frmMenuTavur()->captionHookInstalled());
    QWidget other;
    other.setWindowTitle("Alta fereastra");
    // Activating a window is what triggers the prefix elsewhere, so the unchanged title shows that
    // no hook is at work for an operator without rights.
    activate(&other);
    EXPECT_EQ(other.windowTitle(), "Alta fereastra");
}

TEST_F(MenuWindowTest, CaptionPrefixOnceOnEveryActiveWindow) {
    createMenu();
    // Taken after createMenu(), so it is built from the database name in force while the menu is
    // open.
    const QString prefix = kvo::databaseName.toUpper() + " - ";
    activate(frmMenuTavur());
    EXPECT_EQ(frmMenuTavur()->windowTitle(), prefix + "Menu Mijloace Fixe");
    QWidget other;
    other.setWindowTitle("Fisa Mijlocului Fix");
    activate(&other);
    EXPECT_EQ(other.windowTitle(), prefix + "Fisa Mijlocului Fix");
    // Switching away and back activates the second window again; its prefix must not be added
    // twice.
    activate(frmMenuTavur());
    activate(&other);
    EXPECT_EQ(other.windowTitle(), prefix + "Fisa Mijlocului Fix");
    EXPECT_EQ(frmMenuTavur()->windowTitle(), prefix + "Menu Mijloace Fixe");
}

TEST_F(MenuWindowTest, ShowSetsPeriodAndVatServiceEachTime) {
    dbs->exec(dbs->company(), "update aplicatie set data_co = '2024-01-31' where aplicatie = 'Contabilitate'");
    createMenu();
    // Emptied so that a match below can come only from the read made on showing the window.
    kvo::vatPayerServiceUrl.clear();
    showMenu();
    EXPECT_EQ(kvo::workingPeriodStart, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_EQ(kvo::workingPeriodEnd, QDateTime(QDate(2024, 2, 28), QTime(0, 0)));
    EXPECT_EQ(kvo::vatPayerServiceUrl, "https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva");

    // Shown again: read again. Without the rows both keep their values.
    frmMenuTavur()->hide();
    dbs->exec(dbs->company(), "update aplicatie set data_co = '2025-01-31' where aplicatie = 'Contabilitate'");
    showMenu();
    EXPECT_EQ(kvo::workingPeriodEnd.date(), QDate(2025, 2, 27));
    frmMenuTavur()->hide();
    // Renaming the row makes the period lookup find nothing, and the delete below does the same
    // for the address. Missing rows are not an error: the old values stay and no message appears.
    dbs->exec(dbs->company(), "update aplicatie set aplicatie = 'Contab' where aplicatie = 'Contabilitate'");
    dbs->exec(dbs->general(), "delete from servicii_web_anaf");
    showMenu();
    EXPECT_EQ(kvo::workingPeriodEnd.date(), QDate(2025, 2, 27));
    EXPECT_EQ(kvo::vatPayerServiceUrl, "https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva");
    EXPECT_TRUE(services.messages.isEmpty());

    // The general database unreachable: reported, the window stays usable.
    frmMenuTavur()->hide();
    // The open connection is closed first, so the next read has to connect to the new address,
    // where nothing listens.
    dmKvo->pgConKvoGen.close();
    dmKvo->setGeneralServer("127.0.0.1", 1);
    showMenu();
    EXPECT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(frmMenuTavur()->isVisible());
    // Puts back the rows changed above, through the suite's own connections, which the redirected
    // data module does not affect. The start date becomes 2025-03-01.
    dbs->exec(dbs->company(), "update aplicatie set aplicatie = 'Contabilitate', data_co = '2025-03-01' where aplicatie = 'Contab'");
    dbs->exec(dbs->general(), "insert into servicii_web_anaf values ('contribuabili', 'https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva')");
}

TEST_F(MenuWindowTest, PeriodAndVatServiceAreReadOnceDrawnOrBeforeAnEntryOpens) {
    dbs->exec(dbs->company(), "update aplicatie set data_co = '2024-01-31' where aplicatie = 'Contabilitate'");
    createMenu();
    kvo::workingPeriodStart = QDateTime();
    kvo::vatPayerServiceUrl.clear();
    // Not while it is shown: once the window was drawn.
    frmMenuTavur()->show();
    // show() only marks the read as pending. The start date is still invalid here because no
    // events have been processed since.
    EXPECT_TRUE(frmMenuTavur()->shownGlobalsPending());
    EXPECT_FALSE(kvo::workingPeriodStart.isValid());
    QElapsedTimer t;
    t.start();
    while (frmMenuTavur()->shownGlobalsPending() && t.elapsed() < 5000) QApplication::processEvents();
    EXPECT_FALSE(frmMenuTavur()->shownGlobalsPending());
    EXPECT_EQ(kvo::workingPeriodStart, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_EQ(kvo::vatPayerServiceUrl, "https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva");

    // An entry opened before that reads them first; a group node does not.
    frmMenuTavur()->hide();
    dbs->exec(dbs->company(), "update aplicatie set data_co = '2025-03-01' where aplicatie = 'Contabilitate'");
    frmMenuTavur()->show();
    // Showing the window again makes the read pending once more. A group node opens no screen and
    // leaves it so, while Liste must complete it within openNode(), as no events are processed in
    // between.
    frmMenuTavur()->openNode("Documente");
    EXPECT_TRUE(frmMenuTavur()->shownGlobalsPending());
    frmMenuTavur()->openNode("Liste");
    EXPECT_FALSE(frmMenuTavur()->shownGlobalsPending());
    EXPECT_EQ(kvo::workingPeriodStart, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(MenuWindowTest, PeriodAndVatServiceAreReadEachOnItsOwnAndTheFailedOneIsNamed) {
    createMenu();
    // The period cannot be read: said so; the service address is read all the same.
    dbs->exec(dbs->company(), "alter table aplicatie rename to aplicatie_ascunsa");
    kvo::vatPayerServiceUrl.clear();
    kvo::workingPeriodStart = QDateTime();
    showMenu();
    // The table gets its name back before the ASSERT below, which would leave the test early and
    // keep it renamed.
    dbs->exec(dbs->company(), "alter table aplicatie_ascunsa rename to aplicatie");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].text.startsWith(kvo::menu::kMsgPeriodUnread)) << services.messages[0].text.toStdString();
    // The message holds more than the fixed opening text: it also names the table that could not
    // be read.
    EXPECT_TRUE(services.messages[0].text.contains("aplicatie")) << services.messages[0].text.toStdString();
    EXPECT_FALSE(kvo::workingPeriodStart.isValid());
    EXPECT_EQ(kvo::vatPayerServiceUrl, "https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva");

    // The general database unreachable: the period is read, the address is named.
    frmMenuTavur()->hide();
    // Drops the first message, so the count of one below belongs to the second failure alone.
    services.clear();
    dmKvo->pgConKvoGen.close();
    dmKvo->setGeneralServer("127.0.0.1", 1);
    showMenu();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].text.startsWith(kvo::menu::kMsgVatServiceUnread)) << services.messages[0].text.toStdString();
    EXPECT_TRUE(services.messages[0].text.contains(kvo::db::kConnectionRefused)) << services.messages[0].text.toStdString();
    // The start was still invalid after the first part, so this shows that the period was read
    // although the other database could not be reached.
    EXPECT_TRUE(kvo::workingPeriodStart.isValid());
}

namespace {
class SomeScreen : public QWidget {
public:
    explicit SomeScreen(QWidget* parent = nullptr) : QWidget(parent) { ++created; }
    static int created;
};
int SomeScreen::created = 0;
// Registered without an opening step, so opening it from the menu just shows the instance.
KVO_REGISTER_SCREEN(SomeScreen, frmSome, kvo::screens::Mode::Modeless, {"Cheltuieli"});

class OtherScreen : public QWidget {
public:
    explicit OtherScreen(QWidget* parent = nullptr) : QWidget(parent) {}
};
}  // namespace

TEST(ScreenRegistry, OneInstanceCreatedOnFirstUse) {
    EXPECT_TRUE(kvo::screens::isRegistered("frmSome"));
    EXPECT_EQ(kvo::screens::existing<SomeScreen>("frmSome"), nullptr);  // asking does not create it
    // Holds only if nothing earlier in the same run has created frmSome; a new test that uses this
    // screen before this one would break it.
    EXPECT_EQ(SomeScreen::created, 0);
    SomeScreen* first = frmSome();
    EXPECT_EQ(frmSome(), first);
    EXPECT_EQ(kvo::screens::existing<SomeScreen>("frmSome"), first);
    EXPECT_EQ(kvo::screens::instance<SomeScreen>("frmSome"), first);
    EXPECT_EQ(SomeScreen::created, 1);
    EXPECT_TRUE(kvo::screens::instances().contains(first));
    EXPECT_EQ(kvo::screens::screenForMenuKey("Cheltuieli"), "frmSome");
    EXPECT_TRUE(kvo::screens::menuKeys().contains("Cheltuieli"));

    // Opened from the menu key: the same instance, shown.
    EXPECT_TRUE(kvo::screens::openMenuNode("Cheltuieli"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(SomeScreen::created, 1);
    EXPECT_FALSE(kvo::screens::openMenuNode("Cheltuieli auto"));  // no screen: nothing

    // A key or a menu key taken already is refused; the first registration stays.
    EXPECT_FALSE(kvo::screens::registerScreen<OtherScreen>("frmSome", kvo::screens::Mode::Modeless));
    // The screen key is free here but the menu key is not. The refusal covers the whole
    // registration, so frmOther must not be left behind without its menu key.
    EXPECT_FALSE(kvo::screens::registerScreen<OtherScreen>("frmOther", kvo::screens::Mode::Modeless, {"Cheltuieli"}));
    EXPECT_FALSE(kvo::screens::isRegistered("frmOther"));
    EXPECT_EQ(kvo::screens::instance<QObject>("frmNimic"), nullptr);  // unknown key

    // Deleted (the end of a test): the next use makes a new one.
    kvo::screens::destroy("frmSome");
    EXPECT_EQ(kvo::screens::existing<SomeScreen>("frmSome"), nullptr);
    // first now points to a deleted object; it is used just as a value to compare and must not be
    // dereferenced.
    EXPECT_FALSE(kvo::screens::instances().contains(first));
    EXPECT_NE(frmSome(), nullptr);
    EXPECT_EQ(SomeScreen::created, 2);
    // Leaves no instance behind, so a later test that uses frmSome starts with a new one.
    kvo::screens::destroy("frmSome");
}

TEST(ScreenRegistry, ActionPoints) {
    QStringList ran;
    OtherScreen from;
    EXPECT_FALSE(kvo::screens::runAction("frmTest.OK", from));  // nothing plugged in
    // registerAction() hands the action the screen in its own type, while addAction() below takes
    // a plain QObject. Both fill the same points, so the second is refused although it came by the
    // other function.
    EXPECT_TRUE(kvo::screens::registerAction<OtherScreen>("frmTest.OK", [&](OtherScreen& s) {
        ran << (&s == &from ? "from" : "other");
    }));
    EXPECT_FALSE(kvo::screens::addAction("frmTest.OK", [](QObject&) {}));  // one action per point
    EXPECT_TRUE(kvo::screens::hasAction("frmTest.OK"));
    EXPECT_TRUE(kvo::screens::runAction("frmTest.OK", from));
    // A single entry shows that the action ran once, with the very screen passed to runAction().
    EXPECT_EQ(ran, QStringList({"from"}));
}

TEST(ScreenRegistry, TranslationOnActivation) {
    // Created before the first activation, so that every translation of this test is recorded.
    kvo::test::FakeServices services;  // records the translations
    frmSome()->setWindowTitle("Marcat");
    kvo::screens::translateOnActivate(frmSome());
    QWidget unmarked;
    unmarked.setWindowTitle("Nemarcat");

    auto activate = [](QWidget* w) {
        w->show();
        w->activateWindow();
        QElapsedTimer t;
        t.start();
        while (QApplication::activeWindow() != w && t.elapsed() < 2000) QApplication::processEvents();
    };
    kvo::operatorLanguage.clear();
    activate(frmSome());
    EXPECT_TRUE(services.translated.isEmpty());  // no language: nothing is translated
    kvo::operatorLanguage = "EN";
    // frmSome is already the active window, so another window has to take over first; otherwise
    // activating it again would cause no event. The four switches activate each window twice, and
    // the marked one accounts for both records.
    activate(&unmarked);
    activate(frmSome());
    activate(&unmarked);
    activate(frmSome());
    EXPECT_EQ(services.translated, QStringList({"Marcat", "Marcat"}));  // each activation, marked screens only
    // The language is a global, so it is cleared again for the tests that follow.
    kvo::operatorLanguage.clear();
    kvo::screens::destroy("frmSome");
}
