// The nomenclature screens: every screen of the table opens, edits its table
// by key and reads rows back; retired rows and the inactive filter; the quick
// filter; the show rules; the stamps and defaults; the two derived sources
// (localities view, budget pairs); the close guards on every way out; and the
// pick-list contract for every lookup cell.
#include "masterdata/u_nomenclature.h"
#include "masterdata/u_nomenclatureScreens.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/os/shell.h"

#include "kvo_dm_fixture.h"
#include "test_db.h"

#include "modal_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <ostream>

// Exercises the nomenclature screens end to end: a test fetches a screen by class name, calls
// show() to open its dataset, works through the dataset, grid or buttons, then compares what the
// screen holds with what SQL reads from the company database. The screens and the database live
// for the whole suite, so a test that stores rows or sets a filter puts them back for the ones
// that follow. Messages, questions and shell calls land in the recorded services, which SetUp
// clears. Modal pick lists need a fixed order: the reaction is armed with whenShown first, and
// then the call that opens the list is made.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::db::DatasetState;
using kvo::db::Query;
using kvo::grid::DbGrid;
using kvo::masterdata::NomenclatureDescriptor;
using kvo::masterdata::NomenclatureScreen;
using kvo::masterdata::NomGuard;

namespace {

// Two texts that differ in the first word: this one is expected from the Msg and Unposted guards,
// the other from the Shared guard. The guard test compares the whole message list, so a screen
// that answers with the wrong one of the two fails.
const QString kMsg = QStringLiteral("Apasati Commit sau RollBack..");
const QString kShared = QStringLiteral("Tastati Commit sau RollBack..");

// A missing screen is recorded as a failure with its class name, but the null pointer is still
// returned: gtest's ASSERT macros return without a value, so they can't be used in a function that
// returns one. A test that must stop on null needs its own ASSERT, as the table test has.
NomenclatureScreen* screen(const QString& className) {
    NomenclatureScreen* s = kvo::masterdata::nomenclatureScreen(className);
    EXPECT_NE(s, nullptr) << className.toStdString();
    return s;
}

// The values of `field` in the rows the grid shows, in order.
QStringList shown(Query& q, const QString& field) {
    QStringList out;
    const int col = q.fieldIndex(field);
    // An unknown field gives an empty list, the same answer as a grid without rows, so a check
    // that expects no rows should be paired with one that finds some.
    if (col < 0) return out;
    // Positions count the rows that pass the filter, while valueAt wants the stored row, hence the
    // mapping through physicalRow. Without it a filtered screen would be read at the wrong rows.
    for (int pos = 0; pos < q.recordCount(); ++pos) out << q.valueAt(q.physicalRow(pos), col).toString();
    return out;
}

// Every loaded row (filters aside).
QStringList loaded(Query& q, const QString& field) {
    QStringList out;
    const int col = q.fieldIndex(field);
    // Walks the stored rows directly, without the position mapping that shown() uses, so rows
    // hidden by a filter are included. A value found here but not in shown() was loaded and then
    // filtered out; one found in neither was not fetched.
    for (int r = 0; r < q.physicalRowCount(); ++r) out << q.valueAt(r, col).toString();
    return out;
}

using kvo::test::whenShown;

// Delivers the key straight to the target and returns once it has been handled, so the checks can
// follow at once. It needs neither an active window nor keyboard focus, and it sends the press
// without a release.
void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Cuts a test text to the width of the field's column, so that it fits a narrow key. With a width
// of 3, "Q'1nou" becomes "Q'1"; a width of 0, or a field without a column, leaves the text whole.
// Callers must use the returned text in their SQL too, not the one they passed in.
QString testKey(const NomenclatureDescriptor& d, const QString& field, const QString& text) {
    for (const auto& c : d.columns)
        if (c.field == field && c.width > 0) return text.left(c.width);
    return text;
}

// Looks in the descriptor's column list, not in the fields the query returns, so a field that is
// loaded without a column counts as absent.
bool hasColumn(const NomenclatureDescriptor& d, const QString& field) {
    for (const auto& c : d.columns)
        if (c.field == field) return true;
    return false;
}

}  // namespace

// Suite fixture in which the tests share one set of services, one database and one instance of
// each screen. What a test leaves in a table or in a filter box is met by the next one: TearDown
// cancels pending rows and hides windows, but it neither deletes stored rows nor clears filters.
class Nomenclature : public kvo::test::DmSuiteTest {
protected:
    static void SetUpTestSuite() { DmSuiteTest::SetUpTestSuite(); }
    static void TearDownTestSuite() {
        // The screens go first, while the base class still has its part standing, because their
        // datasets point at the data module's connections.
        kvo::masterdata::destroyNomenclatureScreens();
        DmSuiteTest::TearDownTestSuite();
    }
    // Clears what the previous test recorded, so that a test which expects an empty message list,
    // or an exact one, sees its own messages alone.
    void SetUp() override { services->clear(); }
    void TearDown() override {
        // Leave no screen open or pending for the next test.
        for (const auto& d : kvo::masterdata::nomenclatureDescriptors()) {
            NomenclatureScreen* s = kvo::masterdata::nomenclatureScreen(d.className);
            // A pending row has to be cancelled before the window is put away. Otherwise the next
            // test would get the same instance still in Edit or Insert, and its first check for
            // Browse would fail for a reason that lies in another test.
            if (s->ds.isActive() && (s->ds.state() == DatasetState::Edit || s->ds.state() == DatasetState::Insert))
                s->ds.cancelEdit();
            // hide() sends no close event, unlike close(), so the window goes away without the
            // close path being run and without a message from it.
            s->hide();
        }
    }
    // The messages shown (the screens' and the grid's own).
    static QStringList messages() { return services->texts(); }
    std::string db() const { return dbs->company(); }
    // Reads the database directly, past the screens' datasets, so it sees what was really stored
    // and not a value still pending in a row. The answer is text: a count comes back as "1" and a
    // plain boolean as "f".
    std::string scalar(const std::string& sql) const { return dbs->scalar(db(), sql); }

};

// ---------------------------------------------------------------- the screen table

TEST_F(Nomenclature, EveryScreenOfTheTableOpensWithItsCaptionAndRules) {
    // One expected row of the screen table. The guard and the translation flag are compared with
    // the descriptor, the remaining values with the live screen, so a rule that is declared but
    // not applied to the grid is noticed as well.
    struct Case {
        QString cls;
        QString caption;
        QString firstColumn;
        bool inactiveFilter;
        bool readOnly;
        NomGuard guard;
        bool translated;
    };
    const std::vector<Case> cases = {
        {"TfrmZona", "frmZona", "zona", true, false, NomGuard::None, true},
        {"TfrmJudet", "Judet", "judet", true, false, NomGuard::Msg, true},
        {"TfrmLocalitate", "Localitate", "localit", true, false, NomGuard::Msg, true},
        {"TfrmStrada", "frmStrada", "localit", false, false, NomGuard::Msg, true},
        {"Tfrmlocalitate_judet_tara", "frmlocalitate_judet_tara", "localitate", false, true, NomGuard::None, true},
        {"TfrmTara", "Tara", "tara", true, false, NomGuard::Shared, true},
        {"TfrmBanca_centrala", "frmBancaCentrala", "banca_centrala", false, false, NomGuard::Msg, false},
        {"TfrmBanca", "frmBanca", "banca", true, false, NomGuard::Msg, true},
        {"TfrmJurnal", "Jurnal", "jurnal", true, false, NomGuard::Msg, true},
        {"TfrmTip_mag", "frmTip_mag", "tip_mag", true, false, NomGuard::Msg, true},
        {"TfrmMagazie", "frmMagazie", "magazie", true, false, NomGuard::Msg, true},
        {"TfrmGr_Partener", "frmGr_Partener", "gr_partener", true, false, NomGuard::Unposted, true},
        {"TfrmGr_partener_sup", "frmGr_partener_sup", "gr_partener", true, false, NomGuard::None, true},
        {"TfrmGr_Chelt_Ven_Postc", "frmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc", true, false, NomGuard::Msg, true},
        {"TfrmGr_Chelt_Ven_Postc_Sup", "frmGr_Chelt_Ven_Postc_Sup", "gr_chelt_ven_postc", true, false, NomGuard::Msg,
         true},
        {"TfrmConta", "Conturi Analitice", "conts", true, true, NomGuard::Msg, true},
        {"TfrmActivitate", "frmActivitate", "activitate", false, false, NomGuard::Shared, false},
        {"TfrmActivitate_sup", "frmActivitate_sup", "activitate", false, false, NomGuard::Msg, false},
        {"TfrmLoc", "frmLoc", "loc", true, false, NomGuard::Msg, true},
        {"TfrmLoc_sup", "frmLoc_sup", "loc", true, false, NomGuard::Msg, true},
        {"TfrmLocm", "frmLocm", "cod_locm", true, false, NomGuard::Msg, true},
        {"TfrmSursaFinantare", "frmSursaFinantare", "sursa_finantare", true, false, NomGuard::None, true},
        {"Tfrmbuget_lookup", "frmbuget_lookup", "sursa_finantare", false, true, NomGuard::None, false},
        {"TfrmTip_Dealer", "frmTip_Dealer", "tip_dealer", true, false, NomGuard::Msg, true},
        {"TfrmLang", "frmLang", "lang", false, false, NomGuard::Msg, true},
        {"TfrmTip_tratare_tva", "frmTip_tratare_tva", "tip_tratare_tva", true, true, NomGuard::Msg, true},
        {"TfrmGr_art_contare", "frmGr_art_contare", "gr_art_contare", false, false, NomGuard::Msg, true},
        {"TfrmTip_Benef_taxe", "frmTip_Benef_taxe", "tip_benef_taxe", true, false, NomGuard::Msg, true},
        {"TfrmModLivrareMarfa", "frmModLivrareMarfa", "mod_livrare_marfa", true, false, NomGuard::None, true},
        {"TfrmTip_transfer_marfa", "frmTip_transfer_marfa", "tip_transfer_marfa", false, true, NomGuard::None, false},
        {"TfrmTip_obiect_urm_chelt", "frmTip_obiect_urm_chelt", "tip_obiect_urm_chelt", true, false, NomGuard::Msg,
         true},
        {"TfrmTip_obiect_urm_chelt_grupa", "frmTip_obiect_urm_chelt_grupa", "tip_obiect_urm_chelt_grupa", true, false,
         NomGuard::Msg, true},
        {"TfrmTip_obiect_urm_chelt_subgrupa", "frmTip_obiect_urm_chelt_subgrupa", "tip_obiect_urm_chelt_subgrupa",
         true, false, NomGuard::Msg, true},
        {"TfrmObiect_urm_chelt", "frmObiect_urm_chelt", "nr_obiect", true, false, NomGuard::Msg, true},
    };
    // Ties the two lists together: a descriptor added without a row in this table fails here
    // instead of going untested. The loop below then looks each class up by name, so the order of
    // the rows does not matter.
    ASSERT_EQ(kvo::masterdata::nomenclatureDescriptors().size(), static_cast<qsizetype>(cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls.toStdString());
        NomenclatureScreen* s = screen(c.cls);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s, kvo::masterdata::nomenclatureScreen(c.cls));  // one instance
        EXPECT_EQ(s->windowTitle(), c.caption);
        // The object name is the class name without its first letter: "TfrmZona" gives "frmZona".
        // The caption is independent of it, as "Judet" for TfrmJudet shows.
        EXPECT_EQ(s->objectName(), c.cls.mid(1));
        EXPECT_EQ(s->descriptor().guard, c.guard);
        EXPECT_EQ(s->descriptor().translated, c.translated);
        EXPECT_EQ(s->property("kvoTranslateOnActivate").toBool(), c.translated);
        s->show();
        EXPECT_TRUE(s->ds.isActive());
        EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
        // Stops here on an empty list, because first() on an empty list is not allowed in the next
        // check.
        ASSERT_FALSE(s->grid()->visibleFields().isEmpty());
        EXPECT_EQ(s->grid()->visibleFields().first(), c.firstColumn);
        EXPECT_EQ(s->grid()->hasFilterSlot(DbGrid::kInactiveSlot), c.inactiveFilter);
        EXPECT_EQ(s->grid()->isReadOnly(), c.readOnly);
        // The dataset must refuse changes as well as the grid. A read-only grid alone would still
        // let code that works on the dataset change rows.
        EXPECT_EQ(s->ds.canModify(), !c.readOnly);
        EXPECT_TRUE(s->okButton()->isDefault());
        // Nothing is being edited at this point, so whatever guard the screen has lets "Ok"
        // through, and the result must be Accepted for each row of the table.
        s->okButton()->click();
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(s->result(), QDialog::Accepted);
    }
}

TEST_F(Nomenclature, ColumnsCaptionsWidthsAndCarriedFields) {
    NomenclatureScreen* tara = screen("TfrmTara");
    tara->show();
    EXPECT_EQ(tara->grid()->visibleFields(), QStringList({"tara", "da_nu_ue", "den_tara", "tara_2", "cod_tara", "discontinued"}));
    EXPECT_EQ(tara->grid()->columnCaption("tara"), "Tara (3)");
    EXPECT_EQ(tara->grid()->columnCaption("da_nu_ue"), "UE");
    EXPECT_EQ(tara->grid()->columnCaption("tara_2"), "Tara (2)");
    EXPECT_EQ(tara->grid()->columnCaption("discontinued"), "Inactiv");
    // The length comes from the database column, not from the caption, although the caption "Tara
    // (3)" quotes the same number.
    EXPECT_EQ(tara->ds.field("tara").maxLength(), 3);
    EXPECT_EQ(tara->ds.field("da_nu_ue").type(), kvo::db::Type::Bool);
    ASSERT_NE(tara->findChild<QLabel*>("lblHelp"), nullptr);
    EXPECT_TRUE(tara->findChild<QLabel*>("lblIso")->text().contains(" Codificare ISO a tarilor "));

    NomenclatureScreen* conta = screen("TfrmConta");
    conta->show();
    EXPECT_EQ(conta->grid()->visibleFields(),
              QStringList({"conts", "conta", "moneda", "den_conta", "gr_chelt_ven_postc", "proc_deductibilitate",
                           "discontinued"}));
    EXPECT_EQ(conta->grid()->columnCaption("proc_deductibilitate"), "%Ded");
    // These two fields are loaded with the row but have no visible column, so a caller can copy
    // them although the operator does not see them. Dropping them from the query because the grid
    // does not show them would break this check.
    EXPECT_GE(conta->ds.fieldIndex("conts_profit"), 0);
    EXPECT_GE(conta->ds.fieldIndex("conta_profit"), 0);
    EXPECT_FALSE(conta->grid()->isColumnVisible("conts_profit"));

    NomenclatureScreen* obiect = screen("TfrmObiect_urm_chelt");
    obiect->show();
    EXPECT_EQ(obiect->grid()->columnCaption("tip_obiect_urm_chelt"), "Clasa");
    EXPECT_EQ(obiect->grid()->columnCaption("partener"), "Proprietar");
    EXPECT_EQ(obiect->grid()->column("nr_inv").kind, kvo::grid::ColumnKind::Lookup);
    // Lookup cells are the grid's picker cells.
    EXPECT_TRUE(static_cast<bool>(obiect->grid()->column("magazie").picker));
    EXPECT_TRUE(static_cast<bool>(obiect->grid()->column("nr_inv").picker));
    EXPECT_FALSE(static_cast<bool>(obiect->grid()->column("den_obiect").picker));

    NomenclatureScreen* tip = screen("TfrmTip_obiect_urm_chelt");
    tip->show();
    // The field is found by its exact text, and the name does end in "chekt". A corrected spelling
    // here alone would make the check fail.
    EXPECT_TRUE(tip->grid()->visibleFields().contains("den_tip_obiect_urm_chekt"));

    NomenclatureScreen* act = screen("TfrmActivitate");
    act->show();
    EXPECT_EQ(act->grid()->visibleFields(), QStringList({"activitate", "activitate_superioara"}));

    // No navigator on the two read-only pick lists; navigation only on the other read-only screens.
    EXPECT_FALSE(screen("Tfrmbuget_lookup")->grid()->navigator()->isVisibleTo(screen("Tfrmbuget_lookup")));
    // isVisibleTo() asks whether the navigator would be visible if the screen were shown, so the
    // check works on a screen that has not been opened. Plain isVisible() would be false on a
    // hidden screen whatever the navigator's own setting.
    EXPECT_FALSE(screen("TfrmTip_transfer_marfa")->grid()->navigator()->isVisibleTo(screen("TfrmTip_transfer_marfa")));
    // Compares the whole set of buttons, so one button too many, such as insert or delete, fails
    // just like a missing one.
    EXPECT_EQ(conta->grid()->navigator()->visibleButtons(),
              kvo::grid::DbNavigator::Navigation | kvo::grid::DbNavigator::Refresh);
    EXPECT_EQ(screen("TfrmBanca")->filterGroup()->title(), " Caut Banca ");
    // This screen offers no choice of filter column: the chooser is hidden and the group's title
    // names the column instead, whereas TfrmJudet has the general title.
    EXPECT_FALSE(screen("TfrmBanca")->filterChooser()->isVisibleTo(screen("TfrmBanca")));
    EXPECT_EQ(screen("TfrmJudet")->filterGroup()->title(), " Filtru ");
}

// ---------------------------------------------------------------- rows

TEST_F(Nomenclature, EditableScreensInsertEditTheKeyDeleteAndReadBack) {
    // Takes one row per editable screen through its whole life: appended under k1, renamed to k2,
    // then removed, so the table ends as it began. Messages are checked once after the loop; they
    // pile up across the screens, and the SCOPED_TRACE does not reach that last check.
    for (const NomenclatureDescriptor& d : kvo::masterdata::nomenclatureDescriptors()) {
        if (d.readOnly) continue;
        SCOPED_TRACE(d.className.toStdString());
        NomenclatureScreen* s = screen(d.className);
        s->show();
        Query& q = s->ds;
        const std::string table = d.table.toStdString();
        // Counts the stored rows by the last key field, with quotes doubled for SQL: Q'1nou is
        // searched as 'Q''1nou'. The value is copied first because replace() changes the string it
        // is called on.
        auto count = [&](const QString& v) {
            return scalar("select count(*) from " + table + " where " + d.keyFields.last().toStdString() + " = '" +
                          QString(v).replace("'", "''").toStdString() + "'");
        };
        // The apostrophe makes each key pass through the quoting of insert, update and delete. The
        // digit that tells the two keys apart stands third, so they still differ when a column
        // cuts them to three characters; at two both would be "Q'", and the ASSERT below stops the
        // test before it misreads the counts.
        const QString k1 = testKey(d, d.keyFields.last(), "Q'1nou");
        const QString k2 = testKey(d, d.keyFields.last(), "Q'2nou");
        ASSERT_NE(k1, k2);

        q.append();
        // Only the last part of a composite key carries the test value, since that is the part the
        // counts look for. The earlier parts get the common text "Bucuresti", cut to their own
        // width.
        for (const QString& k : d.keyFields) q.field(k).setValue(k == d.keyFields.last() ? k1 : testKey(d, k, "Bucuresti"));
        // Gives each required field a value before the post, and treats them all as booleans. A
        // descriptor that declares a required field of another type needs its own value here.
        for (const QString& r : d.required) q.field(r).setValue(false);
        ASSERT_NO_THROW(q.post());
        EXPECT_EQ(count(k1), "1");
        // Read back: the default of discontinued is in the row, which stays in view.
        if (q.fieldIndex("discontinued") >= 0) {
            EXPECT_FALSE(q.field("discontinued").isNull());
            EXPECT_FALSE(q.field("discontinued").asBool());
        }
        EXPECT_TRUE(shown(q, d.keyFields.last()).contains(k1));

        // The key itself is edited: the row is found by its original value.
        q.edit();
        q.field(d.keyFields.last()).setValue(k2);
        ASSERT_NO_THROW(q.post());
        // Both counts are needed: 0 for the old key and 1 for the new one show that the row was
        // renamed. A post that inserted a second row would leave the old key at 1.
        EXPECT_EQ(count(k1), "0");
        EXPECT_EQ(count(k2), "1");

        q.remove();
        EXPECT_EQ(count(k2), "0");
        s->okButton()->click();
        EXPECT_FALSE(s->isVisible());
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
}

TEST_F(Nomenclature, ReadOnlyScreensRefuseInsertEditAndDelete) {
    for (const NomenclatureDescriptor& d : kvo::masterdata::nomenclatureDescriptors()) {
        if (!d.readOnly) continue;
        SCOPED_TRACE(d.className.toStdString());
        NomenclatureScreen* s = screen(d.className);
        s->show();
        // With no rows, a refused edit or delete could simply mean that there is nothing to
        // change, and the cell at row 0 used below would not exist.
        ASSERT_FALSE(s->ds.isEmpty());
        EXPECT_THROW(s->ds.edit(), kvo::db::DbError);
        EXPECT_THROW(s->ds.append(), kvo::db::DbError);
        EXPECT_THROW(s->ds.remove(), kvo::db::DbError);
        // A refused call must also leave the state alone. If edit() changed the state before it
        // threw, the screen would be left with a pending change that it cannot store.
        EXPECT_EQ(s->ds.state(), DatasetState::Browse);
        QAbstractItemModel* m = s->grid()->model();
        EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_FALSE(s->grid()->isAppendAllowed());
        s->hide();
    }
}

TEST_F(Nomenclature, RetiredRowsHiddenUntilTheFilterIsSwitchedOff) {
    for (const NomenclatureDescriptor& d : kvo::masterdata::nomenclatureDescriptors()) {
        // Leaves out screens without a table, screens that show no discontinued column, and
        // composite keys, because the insert below fills a single key column.
        if (d.table.isEmpty() || !hasColumn(d, "discontinued") || d.keyFields.size() != 1) continue;
        SCOPED_TRACE(d.className.toStdString());
        const QString key = testKey(d, d.keyFields.first(), "Retras");
        const std::string table = d.table.toStdString();
        const std::string k = d.keyFields.first().toStdString();
        // Removes a row with this key that may already be there, so the insert cannot fail on a
        // duplicate key. The key holds no apostrophe, so it goes into the SQL as it is.
        dbs->exec(db(), "delete from " + table + " where " + k + " = '" + key.toStdString() + "'");
        // Writes a retired row past the screen. With a required column r the statement reads
        // insert into t (k, discontinued, r) values ('Retras', true, false); without one, r and
        // its value are left out. One required column is filled at most, so a table that needs two
        // would refuse the row.
        dbs->exec(db(), "insert into " + table + " (" + k + ", discontinued" +
                            (d.required.isEmpty() ? "" : ", " + d.required.first().toStdString()) + ") values ('" +
                            key.toStdString() + "', true" + (d.required.isEmpty() ? "" : ", false") + ")");
        NomenclatureScreen* s = screen(d.className);
        s->show();
        // Three behaviours follow from the descriptor. A query that itself excludes retired rows
        // does not load the row; a screen with the inactive filter loads it and hides it; the
        // others show it. The query is tested first, because such a screen may have the filter as
        // well.
        const bool neverLoaded = d.sql.contains("where not discontinued");
        if (neverLoaded) {
            EXPECT_FALSE(loaded(s->ds, d.keyFields.first()).contains(key));
        } else if (d.inactiveFilter) {
            // Loaded but not shown is the point here: the filter hides the row, not the query.
            // That is why switching the slot off just below brings the row back without another
            // show().
            EXPECT_TRUE(loaded(s->ds, d.keyFields.first()).contains(key));
            EXPECT_FALSE(shown(s->ds, d.keyFields.first()).contains(key));
            EXPECT_TRUE(s->grid()->filterText().contains("discontinued"));
            s->grid()->setFilterSlotEnabled(DbGrid::kInactiveSlot, false);
            EXPECT_TRUE(shown(s->ds, d.keyFields.first()).contains(key));
            s->grid()->setFilterSlotEnabled(DbGrid::kInactiveSlot, true);
            EXPECT_FALSE(shown(s->ds, d.keyFields.first()).contains(key));
        } else {
            EXPECT_TRUE(shown(s->ds, d.keyFields.first()).contains(key));  // exception screens show it
        }
        s->hide();
        dbs->exec(db(), "delete from " + table + " where " + k + " = '" + key.toStdString() + "'");
    }
}

TEST_F(Nomenclature, NewRowsDefaultsAndTheStampBeforeEveryPost) {
    // TfrmTip_Dealer and TfrmModLivrareMarfa start a new row active; others leave it to the database.
    for (const QString& cls : {QStringLiteral("TfrmTip_Dealer"), QStringLiteral("TfrmModLivrareMarfa")}) {
        NomenclatureScreen* s = screen(cls);
        s->show();
        s->ds.append();
        // Read before any post, so the value can only have been set by the screen when the row was
        // started.
        EXPECT_FALSE(s->ds.field("discontinued").isNull());
        EXPECT_FALSE(s->ds.field("discontinued").asBool());
        s->ds.cancelEdit();
        s->hide();
    }
    NomenclatureScreen* zona = screen("TfrmZona");
    zona->show();
    zona->ds.append();
    // Still null on the unposted row, so the "f" read from the table below comes from the database
    // and not from the screen.
    EXPECT_TRUE(zona->ds.field("discontinued").isNull());
    zona->ds.field("zona").setValue(QStringLiteral("Implicit"));
    zona->ds.post();
    EXPECT_TRUE(shown(zona->ds, "zona").contains("Implicit"));  // not hidden by the inactive filter
    EXPECT_EQ(scalar("select discontinued from zona where zona = 'Implicit'"), "f");
    zona->ds.remove();
    zona->hide();

    kvo::operatorCode = QStringLiteral("KVO");
    NomenclatureScreen* tip = screen("TfrmTip_obiect_urm_chelt");
    tip->show();
    // Leaves a second of slack on this side, and one on the other side below, so that a stamp
    // whose fraction of a second was rounded or cut still falls between the two limits.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    tip->ds.append();
    tip->ds.field("tip_obiect_urm_chelt").setValue(QStringLiteral("STAMP"));
    tip->ds.post();
    EXPECT_EQ(scalar("select emitent_ultima_modif from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'STAMP'"), "KVO");
    EXPECT_GE(tip->ds.field("data_ultima_modif").asDateTime(), before);
    EXPECT_LE(tip->ds.field("data_ultima_modif").asDateTime(), QDateTime::currentDateTime().addSecs(1));
    // An edit of another operator's row is stamped again.
    dbs->exec(db(), "update tip_obiect_urm_chelt set emitent_ultima_modif = 'ALTUL', data_ultima_modif = "
                    "'2020-01-01' where tip_obiect_urm_chelt = 'STAMP'");
    // Reopening the screen makes it read the row that was changed behind its back. The check for
    // "ALTUL" then proves that the old stamp was in the dataset before the edit, so a "KVO" found
    // afterwards must come from the new post.
    tip->hide();
    tip->show();
    ASSERT_TRUE(tip->ds.locate("tip_obiect_urm_chelt", QStringLiteral("STAMP")));
    EXPECT_EQ(tip->ds.field("emitent_ultima_modif").asString(), "ALTUL");
    tip->ds.edit();
    // The test itself changes just this field; the two stamp fields must be filled by the screen
    // when the row is posted.
    tip->ds.field("tarif").setValue(3.25);
    tip->ds.post();
    // Both answers come back in one string. Joined to text, the boolean is spelled "true", whereas
    // selected alone it is read as "f" or "t". The age is measured by the server's own clock.
    EXPECT_EQ(scalar("select emitent_ultima_modif || ' ' || (data_ultima_modif > now() - interval '1 minute') "
                     "from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'STAMP'"),
              "KVO true");
    tip->ds.remove();
    tip->hide();
}

// ---------------------------------------------------------------- quick filter and show

TEST_F(Nomenclature, QuickFilterIsACaseInsensitivePrefixAndAValue) {
    // "Nicla" has "cl" in the middle, so it would show up if the filter searched anywhere in the
    // name and not just at its start. "D'Arc" tests that an apostrophe typed in the filter box is
    // escaped in the condition.
    dbs->exec(db(), "insert into judet (judet, zona) values ('Nicla', 'Sud'), ('D''Arc', 'Sud')");
    NomenclatureScreen* s = screen("TfrmJudet");
    s->show();
    EXPECT_EQ(s->quickFilterColumn(), "judet");  // the first preselected
    EXPECT_EQ(s->focusWidget(), s->filterText());
    for (const QString& text : {QStringLiteral("cl"), QStringLiteral("CL"), QStringLiteral("cL")}) {
        // Setting the text is enough: the grid is filtered at once, with no Enter and no button.
        s->filterText()->setText(text);
        EXPECT_EQ(shown(s->ds, "judet"), QStringList({"Cluj"})) << text.toStdString();  // not "Nicla"
    }
    EXPECT_TRUE(s->grid()->filterText().contains("discontinued"));  // still beside the inactive condition
    s->filterText()->setText(QStringLiteral("d'a"));
    EXPECT_EQ(shown(s->ds, "judet"), QStringList({"D'Arc"}));
    s->filterText()->setText(QStringLiteral("ca"));
    EXPECT_EQ(shown(s->ds, "judet"), QStringList());  // Caras is retired

    // Another column empties the text and filters on LIKE '%'.
    s->filterText()->setText(QStringLiteral("cl"));
    s->filterChooser()->setCurrentIndex(1);
    EXPECT_EQ(s->quickFilterColumn(), "zona");
    EXPECT_EQ(s->filterText()->text(), QString());
    // Seven rows: the two inserted at the top of the test and five other active counties. The "cl"
    // typed before the column changed must no longer narrow the list.
    EXPECT_EQ(shown(s->ds, "judet").size(), 7);
    s->filterText()->setText(QStringLiteral("nord"));
    EXPECT_EQ(shown(s->ds, "judet"), QStringList({"Bacau", "Iasi"}));
    // The screen is kept for the suite and remembers its filter across shows, so the first column
    // and an empty text are restored for the tests that use this list later.
    s->filterChooser()->setCurrentIndex(0);
    s->filterText()->clear();
    s->hide();
    dbs->exec(db(), "delete from judet where judet in ('Nicla', 'D''Arc')");
}

TEST_F(Nomenclature, SecondShowKeepsFilterAndRowAndShowsOtherOperatorsRows) {
    NomenclatureScreen* s = screen("TfrmJudet");
    s->show();
    s->filterText()->setText(QStringLiteral("i"));
    EXPECT_EQ(shown(s->ds, "judet"), QStringList({"Iasi", "Ilfov"}));
    ASSERT_TRUE(s->ds.locate("judet", QStringLiteral("Ilfov")));
    s->okButton()->click();
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->ds.field("judet").asString(), "Ilfov");  // the picker stays positioned

    // The new county sorts before the two already shown, so "Ilfov" moves from position 1 to
    // position 2. If the second show restored the position instead of the row, the current row
    // would be "Iasi", and the check below would catch it.
    dbs->exec(db(), "insert into judet (judet, zona) values ('Ialomita', 'Sud')");
    s->show();
    EXPECT_EQ(s->filterText()->text(), "i");
    EXPECT_EQ(s->quickFilterColumn(), "judet");
    EXPECT_EQ(shown(s->ds, "judet"), QStringList({"Ialomita", "Iasi", "Ilfov"}));
    EXPECT_EQ(s->ds.field("judet").asString(), "Ilfov");  // refreshed, current row kept
    s->filterText()->clear();
    s->hide();
    dbs->exec(db(), "delete from judet where judet = 'Ialomita'");

    // The two group screens set their text again and reopen; the ADO screens re-run theirs.
    NomenclatureScreen* g = screen("TfrmTip_obiect_urm_chelt_grupa");
    g->show();
    // Replaces the query with one that returns nothing. The next show() must set the screen's own
    // text again; merely running the current one a second time would leave the list empty.
    g->ds.setSql("select * from tip_obiect_urm_chelt_grupa where false");
    g->ds.open();
    g->hide();
    g->show();
    EXPECT_EQ(g->ds.sql(), "select * from tip_obiect_urm_chelt_grupa order by tip_obiect_urm_chelt_grupa");
    EXPECT_EQ(shown(g->ds, "tip_obiect_urm_chelt_grupa"), QStringList({"Productie", "Transport"}));
    g->hide();
    NomenclatureScreen* st = screen("TfrmStrada");
    st->show();
    dbs->exec(db(), "insert into strada values ('Iasi', 'Str. Noua')");
    st->hide();
    st->show();
    EXPECT_TRUE(shown(st->ds, "strada").contains("Str. Noua"));
    EXPECT_EQ(st->ds.connection(), &dmKvo->conKvo);
    st->hide();
}

TEST_F(Nomenclature, LocalitiesViewJoinsTheActiveCountyByUpperCasedName) {
    NomenclatureScreen* s = screen("Tfrmlocalitate_judet_tara");
    s->show();
    QStringList rows;
    // Each row is reduced to locality, county and county code. "Iasi|iasi|IS" shows that the join
    // ignores case and that the locality keeps its own spelling of the county. "Resita|Caras|"
    // shows that a retired county gives no code but does not drop the locality from the list.
    for (s->ds.first(); !s->ds.eof(); s->ds.next())
        rows << s->ds.field("localitate").asString() + "|" + s->ds.field("judet").asString() + "|" +
                    s->ds.field("cod_judet").asString();
    EXPECT_EQ(rows, QStringList({"Bucuresti Sector 1|BUCURESTI|B", "Cluj-Napoca|Cluj|CJ", "Iasi|iasi|IS",
                                 "Otopeni|Ilfov|IF", "Resita|Caras|", "Sulina|Tulcea|"}));
    EXPECT_EQ(s->grid()->columnCaption("cod_postal_localitate"), "CodPostal");
    EXPECT_EQ(s->grid()->columnCaption("cod_iso_tara"), "Cod ISO Tara");
    s->hide();
}

TEST_F(Nomenclature, BudgetPairsOfTheNewestBudgetDocument) {
    NomenclatureScreen* s = screen("Tfrmbuget_lookup");
    // Shows the screen again on each call, so the query runs against the documents as they stand
    // after the latest change.
    auto pairs = [&] {
        s->show();
        QStringList out;
        for (s->ds.first(); !s->ds.eof(); s->ds.next())
            out << s->ds.field("sursa_finantare").asString() + "/" + s->ds.field("capitol_bugetar").asString();
        s->hide();
        return out;
    };
    EXPECT_EQ(pairs(), QStringList({"A/51.01", "F/65.03", "G/51.01"}));  // two documents: the newer one
    // Without the second document the first becomes the newest. The pair A/66.02 belongs to that
    // one alone, so its appearance shows which document was read.
    dbs->exec(db(), "delete from doc where tip_doc = 'BVC_B' and nr_doc = '2'");
    EXPECT_EQ(pairs(), QStringList({"A/51.01", "A/66.02"}));  // one document
    dbs->exec(db(), "delete from doc where tip_doc = 'BVC_B'");
    EXPECT_EQ(pairs(), QStringList());  // none
    // Puts back both documents with their lines, since later tests share the database: the
    // multi-column copy looks for the pair F and 65.03, which only the second document has.
    dbs->exec(db(), "insert into doc values ('2024-01-10', 'BVC_B', '1'), ('2025-01-15', 'BVC_B', '2');"
                    "insert into doc_bvc values ('2024-01-10', 'BVC_B', '1', 'A', '51.01'),"
                    "('2024-01-10', 'BVC_B', '1', 'A', '66.02'), ('2025-01-15', 'BVC_B', '2', 'A', '51.01'),"
                    "('2025-01-15', 'BVC_B', '2', 'F', '65.03'), ('2025-01-15', 'BVC_B', '2', 'G', '51.01')");
}

// ---------------------------------------------------------------- close guards

TEST_F(Nomenclature, CloseGuardsByKindStateAndWayOut) {
    // Edit means that editing was started and nothing was typed, Modified that a key was typed as
    // well. The Unposted guard is the one that tells them apart.
    enum class St { Browse, Edit, Insert, Modified };
    enum class Way { Ok, Escape, Close };
    struct Kind {
        QString cls;
        QString field;
        QString value;
    };
    // Seven screens, four states and three ways out give 84 combinations. The four screens without
    // a question all type "Zz", the value the SQL further down looks for; a new row of that kind
    // must use the same text or change that SQL.
    const std::vector<Kind> kinds = {{"TfrmJudet", "judet", "Zz"},          // msg
                                     {"TfrmGr_Partener", "gr_partener", "Zz"},  // unposted changes
                                     {"TfrmTara", "tara", "ZZ"},             // shared
                                     {"TfrmZona", "zona", "Zz"},             // no question: posts
                                     {"TfrmModLivrareMarfa", "mod_livrare_marfa", "Zz"},
                                     {"TfrmSursaFinantare", "sursa_finantare", "Zz"},
                                     {"TfrmGr_partener_sup", "gr_partener", "Zz"}};
    for (const Kind& k : kinds) {
        for (St st : {St::Browse, St::Edit, St::Insert, St::Modified}) {
            for (Way way : {Way::Ok, Way::Escape, Way::Close}) {
                SCOPED_TRACE(k.cls.toStdString() + " state " + std::to_string(int(st)) + " way " + std::to_string(int(way)));
                NomenclatureScreen* s = screen(k.cls);
                s->show();
                services->clear();
                // Remembers the key of the current row. On a screen without a question a Modified
                // row is stored under "Zz", and this value is then the only way to give it its old
                // key back.
                const QString before = s->ds.field(k.field).asString();
                switch (st) {
                case St::Browse:
                    break;
                case St::Edit:
                    s->ds.edit();
                    break;
                case St::Insert:
                    s->ds.append();
                    s->ds.field(k.field).setValue(k.value);
                    break;
                case St::Modified:
                    s->ds.edit();
                    s->ds.field(k.field).setValue(k.value);
                    break;
                }
                switch (way) {
                case Way::Ok:
                    s->okButton()->click();
                    break;
                case Way::Escape:
                    pressKey(s, Qt::Key_Escape);
                    break;
                case Way::Close:
                    s->close();
                    break;
                }
                const NomGuard g = s->descriptor().guard;
                // Starts from "anything but Browse is refused" and then takes out the exceptions.
                // TfrmJudet in Edit refuses; TfrmGr_Partener in Edit closes, since nothing was
                // typed, but refuses in Insert; TfrmZona closes in each state and stores what was
                // typed.
                bool refuses = st != St::Browse;
                if (g == NomGuard::Unposted && st == St::Edit) refuses = false;  // nothing changed
                if (g == NomGuard::None) refuses = false;  // no question: a typed row is stored
                if (g == NomGuard::None && (st == St::Insert || st == St::Modified)) {
                    const std::string table = s->descriptor().table.toStdString();
                    const std::string key = k.field.toStdString();
                    // The count must be 1 for Escape and for closing the window as well as for
                    // "Ok": a screen without a question posts the typed row on each way out.
                    EXPECT_EQ(scalar("select count(*) from " + table + " where " + key + " = 'Zz'"), "1");
                    if (st == St::Insert)
                        dbs->exec(db(), "delete from " + table + " where " + key + " = 'Zz'");
                    else
                        dbs->exec(db(), "update " + table + " set " + key + " = '" + before.toStdString() +
                                            "' where " + key + " = 'Zz'");
                    // The row was repaired directly in the database, so the dataset still holds
                    // "Zz". Without the refresh the next combination could start from a row that
                    // no longer exists.
                    s->ds.refresh();
                }
                const QString expected = g == NomGuard::Shared ? kShared : kMsg;
                EXPECT_EQ(s->isVisible(), refuses);
                // Compares the full list: exactly one message on a refusal and none on a close, so
                // a guard that asks twice on the same way out fails too.
                EXPECT_EQ(messages(), refuses ? QStringList({expected}) : QStringList());
                if (!refuses) {
                    EXPECT_EQ(s->result(), way == Way::Ok ? QDialog::Accepted : QDialog::Rejected);
                    EXPECT_EQ(s->ds.state(), DatasetState::Browse);
                } else {
                    // After a refusal the row is still pending. It is dropped before the window is
                    // hidden, so that the next combination starts from Browse.
                    s->ds.cancelEdit();
                    s->hide();
                }
            }
        }
    }
}

TEST_F(Nomenclature, ShutdownAsksTheGuardOfAnOpenScreen) {
    NomenclatureScreen* s = screen("TfrmJurnal");
    s->show();
    s->ds.append();
    // With a row pending, the guard's refusal must come back as false, and the operator is told
    // why. Once the row is cancelled the same call succeeds and the window is gone.
    EXPECT_FALSE(kvo::screens::closeOpenScreens());
    EXPECT_EQ(messages(), QStringList({kMsg}));
    s->ds.cancelEdit();
    EXPECT_TRUE(kvo::screens::closeOpenScreens());
    EXPECT_FALSE(s->isVisible());
}

TEST_F(Nomenclature, EnterThatCommitsACellDoesNotPressOk) {
    NomenclatureScreen* s = screen("TfrmZona");
    s->show();
    s->activateWindow();
    // A mark that is neither Accepted (1) nor Rejected (0). If it is still there after Enter in
    // the cell, the dialog was not finished in between, which visibility alone would not show.
    s->setResult(-1);
    auto* view = s->grid()->view();
    view->setFocus();
    const QModelIndex idx = s->grid()->model()->index(0, s->grid()->logicalColumn("zona"));
    view->setCurrentIndex(idx);
    view->edit(idx);
    QWidget* editor = s->focusWidget();
    ASSERT_NE(editor, nullptr);
    // Makes sure that the focus really went to a cell editor inside the grid. If no editor had
    // opened, Enter would go to some other widget, and the checks below would prove nothing about
    // cells.
    ASSERT_TRUE(s->grid()->isAncestorOf(editor));
    pressKey(editor, Qt::Key_Return);
    // Lets queued work, such as the delegate's commit after Enter, run before the checks; a late
    // press of "Ok" would otherwise be missed.
    QApplication::processEvents();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->result(), -1);
    if (s->ds.state() != DatasetState::Browse) s->ds.cancelEdit();
    // From outside the grid Enter is the default button.
    s->okButton()->setFocus();
    pressKey(s->okButton(), Qt::Key_Return);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->result(), QDialog::Accepted);
}

TEST_F(Nomenclature, F2AnywhereInTheAccountListActsAsOk) {
    NomenclatureScreen* s = screen("TfrmConta");
    s->show();
    s->activateWindow();
    // Waits until the window is active, so that the focus has settled before the test asks which
    // widget holds it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));
    QWidget* focus = s->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(s->grid()->isAncestorOf(focus));  // the filter row's first column
    // The key goes to a widget inside the grid, not to the dialog, so it must act as "Ok" even
    // when the grid has the focus.
    QTest::keyClick(focus, Qt::Key_F2);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->result(), QDialog::Accepted);
}

// ---------------------------------------------------------------- the pick-list contract

TEST_F(Nomenclature, EveryLookupCellCopiesThePickedColumnsWithoutPosting) {
    // One lookup cell: the calling screen and its column, the list that opens, the row to pick
    // there, and the values the caller's row must show afterwards. The expected fields may include
    // some that the pick must leave alone: picking 2131.01 for conts_cump expects conts_chelt to
    // stay "607".
    struct Case {
        QString cls;
        QString cell;
        QString target;
        QStringList pickFields;        // locate in the target
        QList<kvo::db::Value> pickValues;
        QList<QPair<QString, QString>> expected;  // own field -> value
    };
    using V = QList<kvo::db::Value>;
    const std::vector<Case> cases = {
        {"TfrmJudet", "zona", "TfrmZona", {"zona"}, V{"Centru"}, {{"zona", "Centru"}}},
        {"TfrmLocalitate", "judet", "TfrmJudet", {"judet"}, V{"Iasi"}, {{"judet", "Iasi"}}},
        {"TfrmStrada", "localit", "TfrmLocalitate", {"localit"}, V{"Otopeni"}, {{"localit", "Otopeni"}}},
        {"TfrmBanca", "banca_centrala", "TfrmBanca_centrala", {"banca_centrala"}, V{"BCR"}, {{"banca_centrala", "BCR"}}},
        {"TfrmBanca", "localit", "TfrmLocalitate", {"localit"}, V{"Iasi"}, {{"localit", "Iasi"}}},
        {"TfrmMagazie", "localit", "TfrmLocalitate", {"localit"}, V{"Iasi"}, {{"localit", "Iasi"}}},
        {"TfrmMagazie", "tip_mag", "TfrmTip_mag", {"tip_mag"}, V{"Marfuri"}, {{"tip_mag", "Marfuri"}}},
        {"TfrmMagazie", "jurnal", "TfrmJurnal", {"jurnal"}, V{"CASA"}, {{"jurnal", "CASA"}}},
        {"TfrmGr_Partener", "gr_partener_sup", "TfrmGr_partener_sup", {"gr_partener"}, V{"FURNIZORI"},
         {{"gr_partener_sup", "FURNIZORI"}}},
        {"TfrmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc_sup", "TfrmGr_Chelt_Ven_Postc_Sup", {"gr_chelt_ven_postc"},
         V{"VENITURI"}, {{"gr_chelt_ven_postc_sup", "VENITURI"}}},
        {"TfrmActivitate", "activitate_superioara", "TfrmActivitate_sup", {"activitate"}, V{"Comert"},
         {{"activitate_superioara", "Comert"}}},
        {"TfrmLoc", "loc_sup", "TfrmLoc_sup", {"loc"}, V{"Productie"}, {{"loc_sup", "Productie"}}},
        {"TfrmLoc", "conts_gest", "TfrmConta", {"conts", "conta"}, V{"6811", "6811"},
         {{"conts_gest", "6811"}, {"conta_gest", "6811"}}},
        {"TfrmLoc", "conta_gest", "TfrmConta", {"conts", "conta"}, V{"2131", "2131.01"},
         {{"conts_gest", "2131"}, {"conta_gest", "2131.01"}}},
        {"TfrmLoc_sup", "conta_gest", "TfrmConta", {"conts", "conta"}, V{"623", "623.PROT"},
         {{"conts_gest", "623"}, {"conta_gest", "623.PROT"}}},
        {"TfrmGr_art_contare", "conts_cump", "TfrmConta", {"conts", "conta"}, V{"2131", "2131.01"},
         {{"conts_cump", "2131"}, {"conta_cump", "2131.01"}, {"conts_chelt", "607"}}},
        {"TfrmGr_art_contare", "conts_chelt", "TfrmConta", {"conts", "conta"}, V{"401", "401"},
         {{"conts_chelt", "401"}, {"conta_chelt", "401"}, {"conts_cump", "371"}}},
        {"TfrmGr_art_contare", "conts_vanz", "TfrmConta", {"conts", "conta"}, V{"5121", "5121.EUR"},
         {{"conts_vanz", "5121"}, {"conta_vanz", "5121.EUR"}}},
        {"TfrmObiect_urm_chelt", "tip_obiect_urm_chelt", "TfrmTip_obiect_urm_chelt", {"tip_obiect_urm_chelt"},
         V{"UTILAJ"}, {{"tip_obiect_urm_chelt", "UTILAJ"}}},
        {"TfrmObiect_urm_chelt", "tip_obiect_urm_chelt_grupa", "TfrmTip_obiect_urm_chelt_grupa",
         {"tip_obiect_urm_chelt_grupa"}, V{"Productie"}, {{"tip_obiect_urm_chelt_grupa", "Productie"}}},
        {"TfrmObiect_urm_chelt", "tip_obiect_urm_chelt_subgrupa", "TfrmTip_obiect_urm_chelt_subgrupa",
         {"tip_obiect_urm_chelt_subgrupa"}, V{"Autoutilitare"}, {{"tip_obiect_urm_chelt_subgrupa", "Autoutilitare"}}},
        {"TfrmObiect_urm_chelt", "magazie", "TfrmMagazie", {"magazie"}, V{"M02"}, {{"magazie", "M02"}}},
        {"TfrmObiect_urm_chelt", "loc", "TfrmLoc", {"loc"}, V{"Vanzari"}, {{"loc", "Vanzari"}}},
        {"TfrmObiect_urm_chelt", "gr_chelt_ven_postc", "TfrmGr_Chelt_Ven_Postc", {"gr_chelt_ven_postc"},
         V{"VENITURI"}, {{"gr_chelt_ven_postc", "VENITURI"}}},
    };
    for (const Case& c : cases) {
        for (int way : {0, 1, 2}) {  // "Ok", Escape, closing the window
            const bool ok = way == 0;
            SCOPED_TRACE(c.cls.toStdString() + "." + c.cell.toStdString() + " way " + std::to_string(way));
            NomenclatureScreen* caller = screen(c.cls);
            NomenclatureScreen* target = screen(c.target);
            caller->show();
            // Starts each run from the same row, so the values noted below belong to the row that
            // the lookup fills.
            caller->ds.first();
            // The row as stored, to see that nothing is posted.
            QStringList before;
            for (const auto& e : c.expected) before << caller->ds.field(e.first).asString();
            // Must be armed before runLookup(), which opens the list and returns only once it is
            // closed; the reaction runs inside that call, so capturing the locals by reference is
            // fine. The row is picked for all three ways, to show that moving to a row without
            // pressing "Ok" copies nothing.
            whenShown(target, [&] {
                target->ds.locate(c.pickFields, c.pickValues);
                if (way == 0)
                    target->okButton()->click();
                else if (way == 1)
                    pressKey(target, Qt::Key_Escape);
                else
                    target->close();
            });
            const bool copied = caller->runLookup(c.cell);
            EXPECT_EQ(copied, ok);
            EXPECT_FALSE(target->isVisible());
            if (ok) {
                // Edit and not Browse shows that the copied values are pending in the caller's
                // row; storing them is left to the operator.
                EXPECT_EQ(caller->ds.state(), DatasetState::Edit);
                for (const auto& e : c.expected) EXPECT_EQ(caller->ds.field(e.first).asString(), e.second) << e.first.toStdString();
                // The picker stays on the picked row.
                EXPECT_EQ(target->ds.field(c.pickFields.first()).asString(), c.pickValues.first().toString());
                caller->ds.cancelEdit();
            } else {
                EXPECT_EQ(caller->ds.state(), DatasetState::Browse);
            }
            QStringList after;
            for (const auto& e : c.expected) after << caller->ds.field(e.first).asString();
            // After a confirmed pick the cancel above has to bring back the old values, which it
            // could not do had they been posted. After Escape or a close the row was not touched
            // at all.
            EXPECT_EQ(after, before);
            caller->hide();
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
}

TEST_F(Nomenclature, GestionarAndOperatorBlocareTakeTheOperatorIntoTheClickedCell) {
    // The operator list comes with a later part: a stand-in pick list over emitent.
    NomenclatureDescriptor d;
    // Describes a read-only list without a table, which the screen class can run from the query,
    // the key and one column alone.
    d.className = "TfrmEmitenti";
    d.caption = "frmEmitenti";
    d.sql = "select * from emitent order by emitent";
    d.keyFields = {"emitent"};
    d.readOnly = true;
    d.guard = NomGuard::None;
    d.inactiveFilter = false;
    kvo::masterdata::NomColumn emitentColumn;
    emitentColumn.field = "emitent";
    d.columns = {emitentColumn};
    // Registers the list only when the key is still free, since a second registration under the
    // same key is not wanted once a screen exists for it.
    if (!kvo::screens::isRegistered("frmEmitenti")) {
        kvo::screens::Registration r;
        r.key = "frmEmitenti";
        r.mode = kvo::screens::Mode::Modal;
        // The descriptor is captured by value because the factory runs later, when the instance is
        // asked for, and the registration can outlive this function's local variable.
        r.factory = [d] { return static_cast<QObject*>(new NomenclatureScreen(d)); };
        ASSERT_TRUE(kvo::screens::add(r));
    }
    auto* emitenti = qobject_cast<NomenclatureScreen*>(kvo::screens::instance("frmEmitenti"));
    ASSERT_NE(emitenti, nullptr);
    NomenclatureScreen* mag = screen("TfrmMagazie");
    mag->show();
    ASSERT_TRUE(mag->ds.locate("magazie", QStringLiteral("M01")));
    for (const QString& cell : {QStringLiteral("operator_blocare"), QStringLiteral("gestionar")}) {
        whenShown(emitenti, [&] {
            emitenti->ds.locate("emitent", QStringLiteral("KVOEN"));
            emitenti->okButton()->click();
        });
        // The second lookup starts while the caller's row is already in Edit from the first. Both
        // values must end up in the same pending row, which the two checks after the loop confirm.
        EXPECT_TRUE(mag->runLookup(cell));
    }
    EXPECT_EQ(mag->ds.field("gestionar").asString(), "KVOEN");
    EXPECT_EQ(mag->ds.field("operator_blocare").asString(), "KVOEN");
    mag->ds.cancelEdit();
    mag->hide();
    // This screen is not among the descriptors that TearDown walks through, so it has to be
    // removed here.
    kvo::screens::destroy("frmEmitenti");
}

TEST_F(Nomenclature, CellsWhoseTargetIsNotBuiltOpenNothing) {
    // Targets that later parts build (currencies, work points, operators,
    // own bank accounts, internal orders, the asset picker, the partner
    // list) are registry keys: until their screen is registered the cell
    // does nothing.
    int checked = 0;
    for (const NomenclatureDescriptor& d : kvo::masterdata::nomenclatureDescriptors()) {
        for (const auto& l : d.lookups) {
            // Cells whose list exists are covered by the test of the pick contract; what remains
            // are the cells that must stay inert, neither opening a window nor putting the
            // caller's row into Edit.
            if (kvo::masterdata::hasPickList(l.target)) continue;
            SCOPED_TRACE(d.className.toStdString() + "." + l.cells.first().toStdString() + " -> " + l.target.toStdString());
            NomenclatureScreen* s = screen(d.className);
            s->show();
            EXPECT_FALSE(s->runLookup(l.cells.first()));
            EXPECT_EQ(s->ds.state(), DatasetState::Browse);
            s->hide();
            ++checked;
        }
    }
    EXPECT_TRUE(messages().isEmpty());
    // While this list is absent at least one cell must have been tried, so the test cannot pass by
    // skipping everything. Once it exists, a count of zero is accepted.
    if (!kvo::masterdata::hasPickList("frmTavur")) {
        EXPECT_GT(checked, 0);
    }
}

TEST_F(Nomenclature, OkOnAHalfTypedRowHandsNothingBackUntilPosted) {
    // A pick list with the question: the row must be posted first.
    NomenclatureScreen* caller = screen("TfrmLocalitate");
    NomenclatureScreen* judet = screen("TfrmJudet");
    caller->show();
    ASSERT_TRUE(caller->ds.locate("localit", QStringLiteral("Iasi")));
    const QString was = caller->ds.field("judet").asString();
    bool stayedOpen = false;
    bool callerUnchanged = false;
    // Two presses of "Ok" in one modal run: the first is refused and the window stays, then the
    // row is posted and the second succeeds. What happened in between is kept in the two flags,
    // because after runLookup() returns the window is closed and the caller's row already filled.
    whenShown(judet, [&] {
        // Clears any filter first, so that "Nou" cannot be hidden by an old text and remains the
        // current row after the post.
        judet->filterText()->clear();
        judet->ds.append();
        judet->ds.field("judet").setValue(QStringLiteral("Nou"));
        judet->okButton()->click();
        stayedOpen = judet->isVisible();
        callerUnchanged = caller->ds.state() == DatasetState::Browse && caller->ds.field("judet").asString() == was;
        judet->ds.post();
        judet->okButton()->click();
    });
    EXPECT_TRUE(caller->runLookup("judet"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(callerUnchanged);
    EXPECT_EQ(messages(), QStringList({kMsg}));
    EXPECT_EQ(caller->ds.field("judet").asString(), "Nou");
    caller->ds.cancelEdit();
    caller->hide();
    // The county was really stored by the post inside the list, so cancelling the caller's row
    // does not remove it.
    dbs->exec(db(), "delete from judet where judet = 'Nou'");
}

// A pick list without the question stores the row the operator typed and
// hands it back; the caller's row is filled, not posted.
TEST_F(Nomenclature, OkOnAHalfTypedRowOfAListWithoutTheQuestionPostsAndHandsItBack) {
    NomenclatureScreen* caller = screen("TfrmJudet");
    NomenclatureScreen* zona = screen("TfrmZona");
    caller->show();
    ASSERT_TRUE(caller->ds.locate("judet", QStringLiteral("Cluj")));
    bool closed = false;
    whenShown(zona, [&] {
        zona->ds.append();
        zona->ds.field("zona").setValue(QStringLiteral("Noua"));
        zona->okButton()->click();
        closed = !zona->isVisible();
    });
    EXPECT_TRUE(caller->runLookup("zona"));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(scalar("select count(*) from zona where zona = 'Noua'"), "1");
    EXPECT_EQ(caller->ds.field("zona").asString(), "Noua");
    // The zone itself is stored, but the caller's change is not: the dataset shows "Noua" while
    // the table still says "Centru".
    EXPECT_EQ(scalar("select zona from judet where judet = 'Cluj'"), "Centru");  // the caller's row: not posted
    caller->ds.cancelEdit();
    caller->hide();
    // A row the server refuses keeps the window open with its message.
    zona->show();
    zona->ds.append();
    zona->ds.field("zona").setValue(QStringLiteral("Noua"));  // the key exists
    // Drops what was recorded so far, so that the single message counted below comes from the
    // failed close.
    services->clear();
    zona->close();
    EXPECT_TRUE(zona->isVisible());
    EXPECT_EQ(messages().size(), 1);
    zona->ds.cancelEdit();
    zona->hide();
    dbs->exec(db(), "delete from zona where zona = 'Noua'");
}

// A lookup on an empty or fully filtered grid starts a new row with the
// picked key; a pick not confirmed leaves no row behind.
TEST_F(Nomenclature, ALookupOnAnEmptyGridStartsARow) {
    NomenclatureScreen* caller = screen("TfrmJudet");
    NomenclatureScreen* zona = screen("TfrmZona");
    caller->show();
    // No county starts with "zzz", so the grid is empty although the table is not, and the lookup
    // has no row to fill.
    caller->filterText()->setText(QStringLiteral("zzz"));
    ASSERT_TRUE(caller->ds.isEmpty());
    // First the pick that is not confirmed: the caller must still be in Browse, so a new row may
    // be started only after the list was closed with "Ok".
    whenShown(zona, [&] { zona->close(); });
    EXPECT_FALSE(caller->runLookup("zona"));
    EXPECT_EQ(caller->ds.state(), DatasetState::Browse);
    whenShown(zona, [&] {
        ASSERT_TRUE(zona->ds.locate("zona", QStringLiteral("Centru")));
        zona->okButton()->click();
    });
    EXPECT_TRUE(caller->runLookup("zona"));
    // Insert and not Edit: the picked zone went into a fresh row, as there was no current one to
    // change.
    EXPECT_EQ(caller->ds.state(), DatasetState::Insert);
    EXPECT_EQ(caller->ds.field("zona").asString(), "Centru");
    caller->ds.cancelEdit();
    caller->filterText()->clear();
    caller->hide();
}

TEST_F(Nomenclature, OkOnAnEmptyOrFullyFilteredListCopiesAnEmptyText) {
    NomenclatureScreen* caller = screen("TfrmLocalitate");
    NomenclatureScreen* judet = screen("TfrmJudet");
    caller->show();
    ASSERT_TRUE(caller->ds.locate("localit", QStringLiteral("Iasi")));
    whenShown(judet, [&] {
        // Filters the pick list down to nothing, so "Ok" is pressed without a current row. This
        // still counts as a confirmed pick.
        judet->filterText()->setText(QStringLiteral("zzz"));
        judet->okButton()->click();
    });
    EXPECT_TRUE(caller->runLookup("judet"));
    EXPECT_EQ(caller->ds.state(), DatasetState::Edit);
    // The field must hold an empty text and not null; asString() alone could not tell the two
    // apart.
    EXPECT_FALSE(caller->ds.field("judet").isNull());
    EXPECT_EQ(caller->ds.field("judet").asString(), QString());
    caller->ds.cancelEdit();
    judet->filterText()->clear();
    caller->hide();

    // The budget pairs with no budget document: both columns empty.
    dbs->exec(db(), "update doc set tip_doc = 'BVC_X' where tip_doc = 'BVC_B'");
    // With the documents renamed to another type the query finds no budget, so this list is empty
    // because of its data and not because of a filter.
    NomenclatureScreen* buget = screen("Tfrmbuget_lookup");
    whenShown(buget, [&] { buget->okButton()->click(); });
    // The caller of a pick list need not be a screen. A plain query with an update table and key
    // fields will do, and the pairs name the list's field first and the caller's field second.
    Query caller2(&dmKvo->pgConn, "select * from sursa_finantare where sursa_finantare = 'A'");
    caller2.setUpdateTable("sursa_finantare");
    caller2.setKeyFields({"sursa_finantare"});
    caller2.open();
    EXPECT_TRUE(kvo::masterdata::runPickList("frmbuget_lookup", caller2,
                                             {{"sursa_finantare", "den_sursa_finantare"}, {"capitol_bugetar", "banca"}}));
    EXPECT_EQ(caller2.field("den_sursa_finantare").asString(), QString());
    EXPECT_EQ(caller2.field("banca").asString(), QString());
    caller2.cancelEdit();
    // Renames the documents back, since other tests read the budget pairs of this type.
    dbs->exec(db(), "update doc set tip_doc = 'BVC_B' where tip_doc = 'BVC_X'");
}

TEST_F(Nomenclature, MultiColumnCopiesFromTheLocalitiesViewAndTheBudgetPairs) {
    Query partner(&dmKvo->pgConn, "select * from partener where partener = 'O''Neil SRL'");
    partner.setUpdateTable("partener");
    partner.setKeyFields({"partener"});
    partner.open();
    ASSERT_FALSE(partner.isEmpty());

    NomenclatureScreen* loc = screen("Tfrmlocalitate_judet_tara");
    whenShown(loc, [&] {
        loc->ds.locate("localitate", QStringLiteral("Iasi"));
        loc->okButton()->click();
    });
    EXPECT_TRUE(kvo::masterdata::runPickList("frmlocalitate_judet_tara", partner,
                                             {{"localitate", "adr_localitate"},
                                              {"judet", "adr_judet"},
                                              {"cod_judet", "adr_cod_iso_judet"},
                                              {"cod_iso_tara", "adr_cod_iso_tara"}}));
    EXPECT_EQ(partner.state(), DatasetState::Edit);
    EXPECT_EQ(partner.field("adr_localitate").asString(), "Iasi");
    // The view hands over the locality's own spelling of the county, "iasi", together with the
    // code found through the join that ignores case.
    EXPECT_EQ(partner.field("adr_judet").asString(), "iasi");
    EXPECT_EQ(partner.field("adr_cod_iso_judet").asString(), "IS");
    EXPECT_EQ(partner.field("adr_cod_iso_tara").asString(), "RO");
    EXPECT_EQ(scalar("select adr_localitate from partener where partener = 'O''Neil SRL'"), "Constanta");  // not posted

    NomenclatureScreen* buget = screen("Tfrmbuget_lookup");
    whenShown(buget, [&] {
        // Both fields are needed to name one pair, because a source or a chapter can appear in
        // more than one: 51.01 stands under A and under G.
        buget->ds.locate(QStringList({"sursa_finantare", "capitol_bugetar"}), {QStringLiteral("F"), QStringLiteral("65.03")});
        buget->okButton()->click();
    });
    EXPECT_TRUE(kvo::masterdata::runPickList("frmbuget_lookup", partner,
                                             {{"sursa_finantare", "adr_strada"}, {"capitol_bugetar", "adr_adresa"}}));
    // This second pick went into the row already in Edit from the first one, so the cancel below
    // undoes both together.
    EXPECT_EQ(partner.field("adr_strada").asString(), "F");
    EXPECT_EQ(partner.field("adr_adresa").asString(), "65.03");
    partner.cancelEdit();

    // Escape: nothing changes, the caller stays in browse.
    whenShown(buget, [&] { pressKey(buget, Qt::Key_Escape); });
    EXPECT_FALSE(kvo::masterdata::runPickList("frmbuget_lookup", partner, {{"sursa_finantare", "adr_strada"}}));
    EXPECT_EQ(partner.state(), DatasetState::Browse);
    // The empty value shows that the cancel removed the earlier "F" and that Escape copied nothing
    // in its place.
    EXPECT_EQ(partner.field("adr_strada").asString(), QString());
}

TEST_F(Nomenclature, CancelledNewRowIsNeitherPostedNorKept) {
    NomenclatureScreen* s = screen("TfrmJurnal");
    s->show();
    ASSERT_TRUE(s->ds.locate("jurnal", QStringLiteral("CASA")));
    s->ds.append();
    s->ds.field("jurnal").setValue(QStringLiteral("ANULAT"));
    s->ds.cancelEdit();
    EXPECT_EQ(s->ds.state(), DatasetState::Browse);
    EXPECT_EQ(scalar("select count(*) from jurnal where jurnal = 'ANULAT'"), "0");
    EXPECT_FALSE(shown(s->ds, "jurnal").contains("ANULAT"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    // Deleting a row through the navigator asks the grid's confirmation and deletes by key.
    dbs->exec(db(), "insert into jurnal (jurnal) values ('DE''STERS')");
    // Opens the screen anew so that the row inserted by SQL is loaded and can be located.
    s->hide();
    s->show();
    ASSERT_TRUE(s->ds.locate("jurnal", QStringLiteral("DE'STERS")));
    // Queues the "yes" before the button is triggered, because the grid asks its question inside
    // that call.
    services->questionAnswers << true;
    EXPECT_TRUE(s->grid()->navigator()->trigger(kvo::grid::DbNavigator::Delete));
    ASSERT_EQ(services->questions.size(), 1);  // the grid's confirmation
    EXPECT_EQ(scalar("select count(*) from jurnal where jurnal = 'DE''STERS'"), "0");
    s->hide();
}

TEST_F(Nomenclature, TranslatedScreensTranslateOnEveryActivation) {
    const QString oldLanguage = kvo::operatorLanguage;
    // Sends the activation event directly, so the test does not depend on the window system really
    // activating a window, and the same screen can be activated twice in a row.
    auto activate = [](QWidget* w) {
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(w, &e);
    };
    kvo::operatorLanguage = QStringLiteral("EN");
    activate(screen("TfrmJudet"));
    activate(screen("TfrmJudet"));
    activate(screen("TfrmActivitate"));    // not translated
    activate(screen("Tfrmbuget_lookup"));  // not translated
    kvo::operatorLanguage.clear();
    activate(screen("TfrmJudet"));  // no language: nothing
    // Two entries for five activations: one for each time TfrmJudet was activated with a language
    // set. The two untranslated screens and the activation without a language add nothing.
    EXPECT_EQ(services->translated, QStringList({"Judet", "Judet"}));
    // The language is a global that outlives the test, so the earlier value is put back.
    kvo::operatorLanguage = oldLanguage;
}

TEST_F(Nomenclature, CountryLinksOpenThroughTheShell) {
    // Queues a failing result for each of the two links, so the empty message list at the end
    // shows that a failed open is passed over in silence.
    services->shellCodes << 2 << 2;  // failures are not reported
    auto* tara = frmTara();
    for (const char* name : {"lblHelp", "lblIso"}) {
        auto* label = tara->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr);
        // Emits the label's signal instead of clicking on the text, so the test does not depend on
        // where the link is drawn. The name is compared as a std::string because == on two char
        // pointers would compare addresses.
        emit label->linkActivated(name == std::string("lblHelp") ? TfrmTara::kHelpUrl : TfrmTara::kIsoUrl);
    }
    // Stops here if a call is missing, since the checks below index both entries.
    ASSERT_EQ(services->shellCalls.size(), 2);
    EXPECT_EQ(services->shellCalls[0].file, TfrmTara::kHelpUrl);
    EXPECT_EQ(services->shellCalls[0].verb, "open");
    EXPECT_EQ(services->shellCalls[1].file, TfrmTara::kIsoUrl);
    EXPECT_TRUE(TfrmTara::kHelpUrl.endsWith("help_kvo/frmTara.htm"));
    EXPECT_TRUE(messages().isEmpty());
}
