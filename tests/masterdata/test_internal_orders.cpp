// Internal orders: the search (positions, case, apostrophes, the open-order
// date bound under different workstation locales and server date styles,
// no open accounting month), new-order defaults, the parent-order search,
// the destination correction (null city, empty triples, long groups, two
// connections) and the to-do list re-read for each order.
#include "masterdata/u_frmCom_int.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmGridStyle.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include "kvo_dm_fixture.h"
#include "test_connection.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <ostream>

// Has to be in the global namespace, where QString lives, for gtest to find it. Being inline, it
// may be defined identically in several test files of one program.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Lists the order keys in the order the query shows them: physicalRow turns a position into the
// row number that valueAt expects. The tests compare whole lists, so the sorting is checked along
// with the content.
QStringList keys(kvo::db::Query& q) {
    QStringList out;
    const int col = q.fieldIndex("com_int");
    for (int pos = 0; pos < q.recordCount(); ++pos) out << q.valueAt(q.physicalRow(pos), col).toString();
    return out;
}

// Fixture for the order screens. The five sample orders are inserted once for the whole suite and
// not per test. They have no end date, so they count as open, and their names cover mixed case,
// apostrophes and matches at the start, middle and end.
class InternalOrders : public kvo::test::DmTest {
protected:
    static void SetUpTestSuite() {
        DmTest::SetUpTestSuite();
        dbs->exec(dbs->company(),
                  "insert into com_int (com_int, den_comanda, data_sf) values "
                  "('AB1', 'Alfa', null), ('ab2', 'Beta O''Neil', null), ('xab', 'Gama', null), "
                  "('o''n-1', 'Apostrof', null), ('ZX', 'sfarsit x', null)");
    }
    void TearDown() override {
        // Names the order screens these tests open, so that none keeps its rows or search text for
        // the next test. Destroying them comes before the base tear-down.
        for (const char* k : {"frmCom_int", "frmCom_int_sup", "frmCorectieDestinatie", "frmToDoListAgTurismRezervare",
                              "frmToDoListTipOpRezervare", "frmImportCurseAvioaneExcel"})
            kvo::screens::destroy(QString::fromLatin1(k));
        // The default locale belongs to the whole process. One test below changes it, and without
        // this reset later tests would run under the last locale it set.
        QLocale::setDefault(QLocale::c());
        DmTest::TearDown();
    }
    // Fills in the search fields and presses the button as an operator would, then returns the
    // keys found. It takes the common base type, so the same helper serves the order screen and
    // the parent-order screen. The open/all choice is left as it is.
    QStringList search(ComIntSearchScreen* f, const QString& column, const QString& position, const QString& text) {
        f->cbColoana->setCurrentText(column);
        f->cbPozitie->setCurrentText(position);
        f->edCauta->setText(text);
        f->btnCautaClick();
        return keys(f->ds);
    }
};

TEST_F(InternalOrders, EmptyUntilSearchedThenByPosition) {
    TfrmCom_int* f = frmCom_int();
    f->show();
    // Holds in either state a fresh screen may be in: the query not opened yet, or opened without
    // rows.
    EXPECT_FALSE(f->ds.isActive() && f->ds.recordCount() > 0);
    EXPECT_TRUE(f->rbDeschise->isChecked());
    // "Inceput" matches the start without regard to case: AB1 and ab2 are found, xab is not.
    EXPECT_EQ(search(f, "com_int", "Inceput", "ab"), (QStringList{"AB1", "ab2"}));
    EXPECT_EQ(search(f, "com_int", "Mijloc", "B1"), (QStringList{"AB1"}));
    EXPECT_EQ(search(f, "com_int", "Sfarsit", "x"), (QStringList{"ZX"}));
    // The apostrophe in the search text must reach the server as data; pasted unescaped into the
    // SQL it would end the literal early.
    EXPECT_EQ(search(f, "com_int", "Inceput", "o'n"), (QStringList{"o'n-1"}));
    EXPECT_TRUE(services.messages.isEmpty());
    // Shown again: the last search's rows stay.
    f->hide();
    f->show();
    EXPECT_EQ(keys(f->ds), (QStringList{"o'n-1"}));
    f->hide();
}

TEST_F(InternalOrders, OpenOrdersBoundUnderLocalesAndDateStyles) {
    const QDate start = kvo::workingPeriodStart.date();
    ASSERT_TRUE(start.isValid());
    // Three orders around the limit: no end date, ended on the first day of the period, and ended
    // the day before. The first two are open. The dates are written as yyyy-MM-dd, which does not
    // depend on the locale.
    dbs->exec(dbs->company(),
              "insert into com_int (com_int, data_sf) values "
              "('BOUND-NULL', null), ('BOUND-EQ', '" + start.toString("yyyy-MM-dd").toStdString() + "'), "
              "('BOUND-BEFORE', '" + start.addDays(-1).toString("yyyy-MM-dd").toStdString() + "')");
    struct Case {
        QLocale locale;
        const char* dateStyle;
    };
    // Each case pairs a workstation locale with a server date style. A date passed as local text
    // could change its meaning: 01/06/2025 is 1 June under DMY but 6 January under MDY.
    const QList<Case> cases = {{QLocale(QLocale::Romanian, QLocale::Romania), "SQL, DMY"},
                               {QLocale(QLocale::English, QLocale::UnitedStates), "ISO, MDY"},
                               {QLocale(QLocale::German, QLocale::Germany), "German"}};
    TfrmCom_int* f = frmCom_int();
    f->show();
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        // The style is a setting of the session, so it must be made on the connection the screen
        // searches with. It stays until the next case replaces it.
        dm->dm().pgConn.exec(QString("set datestyle to '%1'").arg(c.dateStyle));
        EXPECT_EQ(search(f, "com_int", "Inceput", "bound"), (QStringList{"BOUND-EQ", "BOUND-NULL"})) << c.dateStyle;
        f->rbToate->click();  // a click searches again
        EXPECT_EQ(keys(f->ds), (QStringList{"BOUND-BEFORE", "BOUND-EQ", "BOUND-NULL"})) << c.dateStyle;
        // Back to open orders, so that the next case starts its search from the same choice.
        f->rbDeschise->click();
        EXPECT_EQ(keys(f->ds), (QStringList{"BOUND-EQ", "BOUND-NULL"})) << c.dateStyle;
    }
    // An empty text lists every open order.
    const QStringList all = search(f, "com_int", "Inceput", "");
    EXPECT_TRUE(all.contains("CMD-2025-001"));
    EXPECT_TRUE(all.contains("AB1"));
    EXPECT_FALSE(all.contains("CMD-2025-002"));  // ended before the open month
    EXPECT_FALSE(all.contains("BOUND-BEFORE"));
    f->hide();
}

TEST_F(InternalOrders, OpenOrdersWithoutAnAccountingMonthAreRefusedWithAMessage) {
    // A null date and time stands for the missing month. The search for open orders has no limit
    // to compare with in this state.
    kvo::workingPeriodStart = QDateTime();  // no "Contabilitate" month
    TfrmCom_int* f = frmCom_int();
    f->show();
    EXPECT_TRUE(f->rbDeschise->isChecked());
    EXPECT_EQ(search(f, "com_int", "Inceput", "ab"), QStringList());  // nothing searched
    EXPECT_EQ(services.texts(), QStringList{ComIntSearchScreen::kMsgFaraLunaContabila});
    // Every order can still be listed.
    services.clear();
    // Listing all orders needs no date limit. The text "ab" is still in the search field, so the
    // click finds the two orders the refused search would have looked for.
    f->rbToate->click();
    EXPECT_EQ(keys(f->ds), (QStringList{"AB1", "ab2"}));
    EXPECT_TRUE(services.messages.isEmpty());
    f->hide();
}

TEST_F(InternalOrders, NewOrderTakesWorkPointAndOperator) {
    TfrmCom_int* f = frmCom_int();
    f->show();
    // A search without matches opens the query with no rows, which gives an active dataset to
    // append to.
    search(f, "com_int", "Inceput", "zzz");
    f->ds.append();
    // Just the key is filled in here. The work point and the operator checked below must therefore
    // come from the screen's own defaults.
    f->ds.field("com_int").setValue(kvo::db::Value("ZZZ-NOU"));
    f->ds.post();
    EXPECT_EQ(dbs->rows(dbs->company(), "select eu_punct_lucru, emitent_com_int from com_int where com_int = 'ZZZ-NOU'"),
              (Rows{{"Sediu Bucuresti", "KVO"}}));
    f->hide();
}

TEST_F(InternalOrders, ParentSearchOnNameShowsRetired) {
    TfrmCom_int_sup* f = frmCom_int_sup();
    f->show();
    EXPECT_EQ(search(f, "den_comanda", "Mijloc", "RETRASA"), (QStringList{"CMD-VECHE"}));
    // Covers the apostrophe and the case difference on the name column too: o'neil finds "Beta
    // O'Neil".
    EXPECT_EQ(search(f, "den_comanda", "Mijloc", "o'neil"), (QStringList{"ab2"}));
    f->hide();
}

TEST_F(InternalOrders, DestinationCorrection) {
    // DEST-1 and DEST-2 share one triple with a null city. The last two orders have a group but
    // neither country nor city, once as empty text and once as null, and must stay out of the
    // list.
    dbs->exec(dbs->company(),
              "insert into com_int (com_int, gr_com_int, tara_destinatie, oras_destinatie) values "
              "('DEST-1', 'Grecia', 'Grecia', null), ('DEST-2', 'Grecia', 'Grecia', null), "
              "('DEST-GOL', 'X', '', ''), ('DEST-NUL', 'Y', null, null)");
    TfrmCorectieDestinatie* c = frmCorectieDestinatie();
    c->prepare();
    // Both-empty and both-null triples are absent; numbered by country, city.
    QStringList triples;
    for (c->ds.first(); !c->ds.eof(); c->ds.next())
        triples << c->ds.field("scv").asString() + ":" + c->ds.field("gr_com_int").asString() + "/" +
                       c->ds.field("tara_destinatie").asString() + "/" + c->ds.field("oras_destinatie").asString();
    // The two DEST orders give one line, as equal triples are listed once. The null city reads as
    // empty text and sorts after Heraklion.
    EXPECT_EQ(triples, (QStringList{"1:Grecia/Grecia/Heraklion", "2:Grecia/Grecia/", "3:Turcia/Turcia/"}));

    // An incomplete correction is refused and stays in edit.
    ASSERT_TRUE(c->ds.locate("scv", kvo::db::Value(2)));  // the null city
    c->ds.edit();
    c->ds.field("gr_com_int_corectat").setValue(kvo::db::Value("Grecia Insule Si Continent 2025"));  // 31 characters
    // The refusal is thrown as Abort after the message is shown. The row remains in edit with the
    // value already typed, so the fields below can complete it without a new edit().
    EXPECT_THROW(c->ds.post(), kvo::db::Abort);
    EXPECT_EQ(services.texts(),
              QStringList{"Trebuie sa corectati toate informatiile (DestinatieCorectata,TaraCorectata,OrasCorectat) !"});
    c->ds.field("tara_destinatie_corectat").setValue(kvo::db::Value("Grecia"));
    c->ds.field("oras_destinatie_corectat").setValue(kvo::db::Value("Atena"));
    // "Corecteaza" posts the pending row, then corrects; the null city matches.
    c->btnCorecteazaClick();
    EXPECT_EQ(dbs->rows(dbs->company(), "select com_int, gr_com_int, tara_destinatie, oras_destinatie from com_int "
                                        "where com_int in ('DEST-1','DEST-2','REZ-001','REZ-002') order by com_int"),
              (Rows{{"DEST-1", "Grecia Insule Si Continent 2025", "Grecia", "Atena"},
                    {"DEST-2", "Grecia Insule Si Continent 2025", "Grecia", "Atena"},
                    {"REZ-001", "Grecia", "Grecia", "Heraklion"},
                    {"REZ-002", "Turcia", "Turcia", ""}}));
}

TEST_F(InternalOrders, CorrectionWorkTablesBelongToTheirConnection) {
    TfrmCorectieDestinatie* c = frmCorectieDestinatie();
    c->prepare();
    // Counted before the other operator adds an order, to be compared after the refresh.
    const int mine = c->ds.recordCount();
    // Another operator's connection makes its own table meanwhile.
    kvo::db::Connection other(kvo::test::settingsFor(dbs->company()));
    other.open();
    other.exec("insert into com_int (com_int, gr_com_int, tara_destinatie, oras_destinatie) values "
               "('ALT-OP', 'Italia', 'Italia', 'Roma')");
    // Same name as the work table of the screen, but in the other session's own schema, so both
    // exist side by side.
    other.exec("create temporary table temp_cordest (scv integer primary key, gr_com_int text, tara_destinatie text, "
               "oras_destinatie text, gr_com_int_corectat text, tara_destinatie_corectat text, oras_destinatie_corectat text)");
    other.exec("insert into temp_cordest values (1, 'Italia', 'Italia', 'Roma', 'ItaliaX', 'Italia', 'Roma')");
    c->ds.refresh();
    EXPECT_EQ(c->ds.recordCount(), mine);
    c->btnCorecteazaClick();  // nothing corrected on this side
    // The other table already holds a correction for this order. Had the button read that table,
    // the group would be ItaliaX by now.
    EXPECT_EQ(dbs->scalar(dbs->company(), "select gr_com_int from com_int where com_int = 'ALT-OP'"), "Italia");
    // The other operator's correction, run by hand on its own connection. "is not distinct from"
    // treats two nulls as equal, where a plain = would match no row with a null.
    other.exec("update com_int set gr_com_int = c.gr_com_int_corectat from pg_temp.temp_cordest c "
               "where com_int.gr_com_int is not distinct from c.gr_com_int");
    EXPECT_EQ(dbs->scalar(dbs->company(), "select gr_com_int from com_int where com_int = 'ALT-OP'"), "ItaliaX");
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) from com_int where gr_com_int = 'ItaliaX'"), "1");
}

TEST_F(InternalOrders, ToDoListFollowsTheOrderEachTime) {
    TfrmCom_int* f = frmCom_int();
    f->show();
    search(f, "com_int", "Inceput", "rez");
    // The to-do list opens for the current order of the query, so the cursor has to be on the
    // wanted row before the button is pressed.
    ASSERT_TRUE(f->ds.locate("com_int", kvo::db::Value("REZ-001")));
    f->btnToDoListClick();
    TfrmToDoListAgTurismRezervare* t = frmToDoListAgTurismRezervare();
    EXPECT_EQ(t->ds.recordCount(), 2);
    EXPECT_EQ(t->lblAgent->text(), "Agent KVO");
    ASSERT_TRUE(f->ds.locate("com_int", kvo::db::Value("REZ-002")));
    f->btnToDoListClick();  // pressed again while open
    // `t` is still the same screen: the second press loads the new order into the open window,
    // replacing the two items of REZ-001.
    ASSERT_EQ(t->ds.recordCount(), 1);
    EXPECT_EQ(t->ds.field("com_int").asString(), "REZ-002");
    // A new item belongs to the order shown.
    t->ds.append();
    // com_int is left unset on purpose of the check below, which expects it to be filled from the
    // order shown.
    t->ds.field("operatie").setValue(kvo::db::Value("Vouchere"));
    t->ds.field("data_limita_rezolvare").setValue(kvo::db::Value(QDate(2025, 6, 28)));
    t->ds.post();
    EXPECT_EQ(dbs->scalar(dbs->company(), "select com_int from to_do_list_ag_turism_rezervare where operatie = 'Vouchere'"),
              "REZ-002");
    t->hide();
    f->hide();
}

TEST_F(InternalOrders, LayoutsUnderTheGridNameComInt) {
    TfrmCom_int* f = frmCom_int();
    f->show();
    f->btnGridStyleClick();
    TfrmGridStyle* g = kvo::screens::existing<TfrmGridStyle>("frmGridStyle");
    // Checked before use, since the lookup gives null if the button opened no such screen.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->v_grid_name, "ComInt");
    // The style screen must work on this very grid object, so that a chosen layout reaches the
    // grid the operator sees.
    EXPECT_EQ(g->v_grid, f->grid());
    EXPECT_TRUE(g->isVisible());
    g->hide();
    // This screen is not in the list of TearDown, so the test removes it itself.
    kvo::screens::destroy("frmGridStyle");
    f->hide();
}

TEST_F(InternalOrders, OperationTypesEditableOnlyWithTheRight) {
    TfrmToDoListTipOpRezervare* t = frmToDoListTipOpRezervare();
    // The right is set before show(), because the screen applies it when shown. For the second
    // half the screen is hidden and shown again, so that the same object picks up the changed
    // value.
    kvo::mayChangeWorkPoint = false;
    t->show();
    EXPECT_TRUE(t->ds.isReadOnly());
    t->hide();
    kvo::mayChangeWorkPoint = true;
    t->show();
    EXPECT_FALSE(t->ds.isReadOnly());
    t->hide();
}

}  // namespace
