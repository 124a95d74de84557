// The asset card and the asset search on the real database: the next
// inventory number (exact to 19 digits), the end-of-depreciation dates, the
// computed values, showing (company row, calendar), copying, printing through
// the fake report service under the period guard, the close and selection
// guards, the search's filter, selections and bar-code label, and the card
// under a server that goes away and comes back. Clicks go through the window system, as the operator's do.
#define QTEST_QPA_MOUSE_HANDLING
#include "fixedassets/u_assetNomenclatures.h"
#include "fixedassets/u_frmFisaTaVur.h"
#include "fixedassets/u_frmTaVur_Cauta.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"

#include "masterdata/u_nomenclature.h"

#include "fake_report_service.h"
#include "kvo_dm_fixture.h"
#include "test_connection.h"

#include "modal_util.h"

#include <QTest>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <ostream>

// Declared in the global namespace, beside QString, so that GoogleTest finds it by
// argument-dependent lookup and prints readable text on a failure.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::db::DatasetState;
using kvo::db::Decimal;
using kvo::db::Query;
using kvo::db::Value;

namespace {

// Inventory numbers go through text into a decimal. 9999999999999999999 is above the largest
// signed 64-bit integer, 9223372036854775807, and a double would round it.
Decimal dec(const QString& s) { return Decimal::fromString(s); }

using kvo::test::whenShown;

// Placeholders: number, name suffix in quotes, initial value, exit date. The value and the exit
// date stand without quotes so that NULL can be passed; a real date brings its own quotes. The
// lives are 36 and 24 months from 15.03.2024. The accounting end is stored as 15.03.2027, but no
// fiscal end is given, which the end-date test relies on.
const char* kInsertAsset =
    "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
    " data_sf_amortizare, val_initiala, stare_tav, sursa_tav, tara, data_doc_ies, emitent_pvr, operator)"
    " VALUES (%1, '%2', '2.2.9', '3', '2024-03-15', 36, 24, '2027-03-15', %3, 'Activ', 'Achizitie', 'RO', %4,"
    " 'Emitent test', 'OPTEST')";

}  // namespace

class AssetCard : public kvo::test::DmSuiteTest {
protected:
    // The card, the search, the copy dialog and the pick lists are kept from test to test. They go
    // before the base class tears down what their datasets work on.
    static void TearDownTestSuite() {
        kvo::screens::destroy("frmTaVur_Cauta");
        kvo::screens::destroy("frmFisaTaVur");
        kvo::screens::destroy("frmTavur_copiere");
        kvo::fixedassets::destroyAssetPickScreens();
        DmSuiteTest::TearDownTestSuite();
    }
    // Every test gets the same card back, so it is brought to its first state. Pending edits are
    // cancelled first, because the card refuses to close while one is open. The search is hidden
    // next, which gives up its filter, and the designed text is put back last, because a selection
    // made in the search stays in the card across shows.
    void SetUp() override {
        services->clear();
        TfrmFisaTaVur* c = card();
        for (Query* q : {&c->dsTaVur, &c->dsTavdet, &c->dsTav_amo, &c->dsValad})
            if (q->isActive() && (q->state() == DatasetState::Edit || q->state() == DatasetState::Insert))
                q->cancelEdit();
        if (auto* s = kvo::screens::existing<TfrmTaVur_Cauta>("frmTaVur_Cauta")) s->hide();
        c->hide();
        c->dsTaVur.close();
        c->dsTaVur.setSql(TfrmFisaTaVur::designedSql());
    }
    static TfrmFisaTaVur* card() { return frmFisaTaVur(); }
    static void exec(const QString& sql) { dbs->exec(dbs->company(), sql.toStdString()); }
    static QString scalar(const QString& sql) {
        return QString::fromStdString(dbs->scalar(dbs->company(), sql.toStdString()));
    }
    // The name becomes "Test " and the number, which later checks rely on. The value may be the
    // text NULL; an exit date must come with its quotes, since it is put into the statement as it
    // is.
    static void addAsset(const QString& nr, const QString& value = "1000", const QString& exited = "NULL") {
        exec(QString::fromLatin1(kInsertAsset).arg(nr, "Test " + nr, value, exited));
    }
    // The detail tables are emptied first and tavur last, so no detail row is left pointing to an
    // asset that is gone. The table doc_bt_tav is not in the list: a test that adds transfer notes
    // removes them before calling this.
    static void dropAsset(const QString& nr) {
        for (const char* t : {"valad_reev_amo", "valad", "tav_amo", "tavdet", "tavreparatie", "tav_postc", "tavur"})
            exec(QStringLiteral("DELETE FROM %1 WHERE nr_inv = %2").arg(QString::fromLatin1(t), nr));
    }
    // Shows the card and moves to an asset.
    static TfrmFisaTaVur* showAt(const QString& nr) {
        TfrmFisaTaVur* c = card();
        c->show();
        QApplication::processEvents();
        // Assets are added over another connection, so a card that already has its rows in memory
        // is read again before the new number can be found.
        if (c->dsTaVur.isActive()) c->dsTaVur.refresh();
        // The number is searched as a decimal to keep all 19 digits. The check is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(c->dsTaVur.locate("nr_inv", Value(dec(nr)))) << nr.toStdString();
        return c;
    }
    QStringList messages() const { return services->texts(); }
};

// ---------------------------------------------------------------- next number

TEST_F(AssetCard, NextInventoryNumberIsMaxPlusOneOverEveryAssetExact) {
    // The result is the highest number over active and exited assets plus one: 1 and 2 active with
    // 9 exited gives 10. An empty register gives 0, not 1. The last two cases pass the limits of
    // 32-bit and signed 64-bit integers.
    const struct {
        const char* what;
        QStringList active;
        QStringList exited;
        const char* expected;
    } cases[] = {
        {"empty register", {}, {}, "0"},
        {"1, 2, 7", {"1", "2", "7"}, {}, "8"},
        {"highest exited still counts", {"1", "2"}, {"9"}, "10"},
        {"above 2^31", {"5", "3000000000"}, {}, "3000000001"},
        {"19 digits", {"9999999999999999998"}, {}, "9999999999999999999"},
    };
    kvo::db::Connection& pg = dmKvo->pgConn;
    for (const auto& c : cases) {
        // The register is emptied inside a transaction on the card's own connection, so the number
        // is worked out over the rows of this case, and the rollback brings the demo assets back
        // for the next case and the next tests.
        kvo::db::Transaction tr(pg);
        for (const char* t : {"valad_reev_amo", "valad", "tav_amo", "tavdet", "tavreparatie", "tav_postc",
                              "tavauto_doc_pl", "tavauto", "doc_bt_tav", "tavur"})
            pg.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        for (const QString& n : c.active) pg.exec(QString::fromLatin1(kInsertAsset).arg(n, "A" + n, "10", "NULL"));
        // These assets carry an exit date. It is passed with its own quotes because the
        // placeholder has none.
        for (const QString& n : c.exited)
            pg.exec(QString::fromLatin1(kInsertAsset).arg(n, "E" + n, "10", "'2024-06-30'"));
        EXPECT_EQ(TfrmFisaTaVur::nextInventoryNumber(), QString::fromLatin1(c.expected)) << c.what;
        tr.rollback();
    }
}

TEST_F(AssetCard, ANewAssetTakesOperatorWorkPointAndTheNumberPostedExactly) {
    // The highest number is set one below 9999999999999999999, so the new asset must get a number
    // that fits neither a signed 64-bit integer nor a double exactly.
    addAsset("9999999999999999998");
    TfrmFisaTaVur* c = showAt("1");
    c->dsTaVur.append();
    EXPECT_EQ(c->dsTaVur.field("nr_inv").asDecimal().toString(), "9999999999999999999");
    EXPECT_EQ(c->edit("nr_inv")->text(), "9999999999999999999");
    EXPECT_EQ(c->dsTaVur.field("operator").asString(), kvo::operatorCode);
    EXPECT_EQ(c->dsTaVur.field("eu_punct_lucru").asString(), "Sediu Bucuresti");
    // Typed through the boxes, as the operator does.
    const struct {
        const char* field;
        const char* text;
    } typed[] = {{"den_tav", "Masina noua"}, {"cod_clas", "2.2.9"},   {"gr_tav", "3"},
                 {"stare_tav", "Activ"},      {"sursa_tav", "Achizitie"}, {"tara", "RO"},
                 {"dn_in_luni", "12"},        {"data_punere_funct", "31.01.2024"}};
    // textEdited is the signal for typing; setText would not send it. Emitting it runs the box's
    // own path into the dataset, including the recalculation of the end date.
    for (const auto& t : typed) emit c->edit(t.field)->textEdited(QString::fromLatin1(t.text));
    // 31.01.2024 plus 12 months is 31.01.2025. It stands in the box before the post, so it was
    // worked out on the card; the check below shows that the same date was stored.
    EXPECT_EQ(c->edit("data_sf_amortizare")->text(), "31.01.2025");
    c->dsTaVur.post();
    EXPECT_EQ(scalar("select nr_inv::text || ' ' || operator || ' ' || data_sf_amortizare from tavur "
                     "where nr_inv = 9999999999999999999"),
              "9999999999999999999 KVO 2025-01-31");
    dropAsset("9999999999999999999");
    dropAsset("9999999999999999998");
}

// ---------------------------------------------------------------- end dates

TEST_F(AssetCard, EndDatesFollowCommissioningAndLives) {
    // When the target month is shorter, the day falls back to its last one: 31 January plus one
    // month is 29 February in 2024 and 28 February in 2023. It does not run over into March.
    EXPECT_EQ(TfrmFisaTaVur::addMonths(QDate(2024, 1, 31), 1), QDate(2024, 2, 29));
    EXPECT_EQ(TfrmFisaTaVur::addMonths(QDate(2023, 1, 31), 1), QDate(2023, 2, 28));
    EXPECT_FALSE(TfrmFisaTaVur::addMonths(QDate(), 12).isValid());

    addAsset("900010");
    TfrmFisaTaVur* c = showAt("900010");
    Query& q = c->dsTaVur;
    // The steps build on each other within one edit. 31.01.2024 with 36 and 24 months gives
    // 31.01.2027 and 31.01.2026. A life of 1 month moves the accounting end to 29.02.2024 and
    // leaves the fiscal one. A fiscal life of 13 gives 28.02.2025. An empty life counts as 0, so
    // the end is the commissioning day; with no commissioning day both ends are empty. Changing
    // the order changes the expected dates.
    const struct {
        const char* what;
        const char* field;
        Value value;
        QDate accounting;
        QDate fiscal;
    } steps[] = {
        // starting from 15.03.2024, 36 and 24 months
        {"commissioning moves both", "data_punere_funct", QDate(2024, 1, 31), QDate(2027, 1, 31), QDate(2026, 1, 31)},
        {"accounting life", "dn_in_luni", 1, QDate(2024, 2, 29), QDate(2026, 1, 31)},
        {"fiscal life alone", "dn_fiscala_in_luni", 13, QDate(2024, 2, 29), QDate(2025, 2, 28)},
        {"empty life counts 0", "dn_in_luni", Value(), QDate(2024, 1, 31), QDate(2025, 2, 28)},
        {"no commissioning date", "data_punere_funct", Value(), QDate(), QDate()},
    };
    q.edit();
    for (const auto& s : steps) {
        q.field(s.field).setValue(s.value);
        EXPECT_EQ(q.field("data_sf_amortizare").asDate(), s.accounting) << s.what;
        EXPECT_EQ(q.field("data_sf_amortizare_fiscala").asDate(), s.fiscal) << s.what;
    }
    EXPECT_EQ(c->edit("data_sf_amortizare")->text(), QString());
    // The edit is thrown away, so the class picker below starts again from the stored row:
    // 15.03.2024, 36 and 24 months.
    q.cancelEdit();

    // The class picker: 60 months on 15.03.2024, the fiscal end untouched.
    exec("INSERT INTO cod_clas VALUES ('T60', 60, 48, 72, 'Clasa de test', false)");
    c->dsTaVur.refresh();
    TfrmCod_Clas* cls = frmCod_Clas();
    // The answer to the picker is set up first, because lookupField does not return until the
    // picker is closed.
    whenShown(cls, [cls] {
        cls->ds.locate("cod_clas", QStringLiteral("T60"));
        cls->okButton()->click();
    });
    EXPECT_TRUE(c->lookupField("cod_clas"));
    EXPECT_EQ(q.field("cod_clas").asString(), "T60");
    EXPECT_EQ(q.field("dn_in_luni").asInt(), 60);
    // The picked class brings its 60 months along, and setting that life moves the end date too:
    // 15.03.2024 plus 60 months is 15.03.2029.
    EXPECT_EQ(q.field("data_sf_amortizare").asDate(), QDate(2029, 3, 15));
    EXPECT_EQ(q.field("data_sf_amortizare_fiscala").asDate(), QDate());  // none was stored for this asset
    q.cancelEdit();
    dropAsset("900010");
    exec("DELETE FROM cod_clas WHERE cod_clas = 'T60'");
}

// ---------------------------------------------------------------- computed values

TEST_F(AssetCard, InventoryValueAndRemainderCountTheAccountingDepreciationOnly) {
    // For 900020 the inventory value is 1000 + 200 + 300 = 1500, and the remainder takes off the
    // accounting 150 to give 1350. Were the fiscal 400 used, it would be 1100. An asset with no
    // additions and no depreciation keeps 1000 in both, and one without an initial value shows
    // both boxes blank, not zero.
    addAsset("900020", "1000");
    exec("INSERT INTO valad (nr_inv, data_adaug, val_adaug) VALUES (900020, '2024-04-10', 200),"
         " (900020, '2024-05-10', 300)");
    exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala)"
         " VALUES (900020, '2024-04-01', 150, 400)");
    addAsset("900021", "1000");
    addAsset("900022", "NULL");
    const struct {
        const char* nr;
        const char* inventar;
        const char* rest;
    } cases[] = {{"900020", "1500", "1350"}, {"900021", "1000", "1000"}, {"900022", "", ""}};
    for (const auto& k : cases) {
        TfrmFisaTaVur* c = showAt(k.nr);
        EXPECT_EQ(c->edit("val_inventar")->text(), QString::fromLatin1(k.inventar)) << k.nr;
        EXPECT_EQ(c->edit("rest_amortiz")->text(), QString::fromLatin1(k.rest)) << k.nr;
        EXPECT_EQ(c->edit("val_inventar_mon")->text(), QString()) << k.nr;
        // The comparison as numbers is left out where no value is expected, since there the fields
        // are blank and there is no number to compare.
        if (*k.inventar) {
            EXPECT_EQ(c->dsTaVur.field("rest_amortiz").asDecimal(), dec(QString::fromLatin1(k.rest))) << k.nr;
        }
    }
    for (const char* n : {"900020", "900021", "900022"}) dropAsset(n);
}

// ---------------------------------------------------------------- showing

TEST_F(AssetCard, ShowRefusesWithoutTheCompanyRowOrItsAccountingType) {
    // The company row is kept in a real table, because every statement here is committed at once
    // and no transaction could bring the row back. Should a case end early, the copy would still
    // hold it.
    exec("CREATE TABLE eu_saved AS SELECT * FROM eu");
    const struct {
        const char* what;
        const char* change;
        QString message;
    } cases[] = {
        {"no company row", "DELETE FROM eu", TfrmFisaTaVur::kMsgFaraEu},
        {"no accounting type", "UPDATE eu SET tip_contabilitate = NULL", TfrmFisaTaVur::kMsgFaraTipContabilitate},
        {"empty accounting type", "UPDATE eu SET tip_contabilitate = ''", TfrmFisaTaVur::kMsgFaraTipContabilitate},
    };
    for (const auto& k : cases) {
        services->clear();
        exec(k.change);
        TfrmFisaTaVur* c = card();
        c->show();
        // The events are run before looking at the window, so that whatever the show has queued is
        // done and visibility is read in its final state.
        QApplication::processEvents();
        EXPECT_FALSE(c->isVisible()) << k.what;
        EXPECT_EQ(messages(), QStringList{k.message}) << k.what;
        // The case may have deleted the row or merely changed it, so the table is emptied before
        // the saved row goes back. Without that, the two update cases would leave a second company
        // row.
        exec("DELETE FROM eu; INSERT INTO eu SELECT * FROM eu_saved");
    }
    exec("DROP TABLE eu_saved");
    services->clear();
    TfrmFisaTaVur* c = card();
    c->show();
    QApplication::processEvents();
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(c->lblTipContabilitate()->text().isEmpty());
    // A fresh show starts on the first tab and proposes today for the sheet's date.
    EXPECT_EQ(c->tabs()->currentIndex(), 0);
    EXPECT_EQ(c->dataFisa()->date(), QDate::currentDate());
}

TEST_F(AssetCard, DepreciationGridIsReadOnlyUntilTheCalendarHasAMonth) {
    // The calendar is emptied after a copy is made, so the card is shown with no month to
    // depreciate.
    exec("CREATE TABLE data_amo_saved AS SELECT * FROM data_amo; DELETE FROM data_amo");
    TfrmFisaTaVur* c = card();
    c->show();
    QApplication::processEvents();
    EXPECT_TRUE(c->gridAmortizari()->isReadOnly());
    EXPECT_FALSE(c->dsTaVur.connection()->inTransaction());  // nothing held while the operator types
    c->hide();
    exec("INSERT INTO data_amo SELECT * FROM data_amo_saved; DROP TABLE data_amo_saved");
    // The calendar is looked at on show. Filling the table under an open card is not enough, so
    // the card was hidden first and is shown again here.
    c->show();
    QApplication::processEvents();
    EXPECT_FALSE(c->gridAmortizari()->isReadOnly());
}

TEST_F(AssetCard, TheMenuNodeOpensTheCardOnTheDemoRegister) {
    ASSERT_TRUE(kvo::screens::openMenuNode("Fisa Mijlocului Fix"));
    QApplication::processEvents();
    TfrmFisaTaVur* c = card();
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(c->dsTaVur.isActive());
    // A lower limit and not an exact count, so a demo register with more assets still passes.
    EXPECT_GE(c->dsTaVur.recordCount(), 8);
    EXPECT_EQ(c->windowTitle(), "Fisa Mijlocului Fix");
    // Details follow the current asset.
    ASSERT_TRUE(c->dsTaVur.locate("nr_inv", Value(dec("1"))));
    // The components are read for whichever asset is current: moving the asset rows to number 1 is
    // enough to bring its two.
    EXPECT_EQ(c->dsTavdet.recordCount(), 2);
    ASSERT_TRUE(c->dsTaVur.locate("nr_inv", Value(dec("3000000000"))));
    // Above 2147483647, so the box would show another number if the value passed through a 32-bit
    // integer.
    EXPECT_EQ(c->edit("nr_inv")->text(), "3000000000");
}

// ---------------------------------------------------------------- copy

TEST_F(AssetCard, CopyRefusesAnEmptyNumberAndReportsTheServersRefusals) {
    addAsset("900030");
    TfrmFisaTaVur* c = showAt("900030");
    const QString before = scalar("select count(*) from tavur");

    // Blanks alone count as no number. The refusal comes with a message, and the unchanged row
    // count shows that nothing was written.
    EXPECT_FALSE(c->copyTo("  "));
    EXPECT_EQ(messages(), QStringList{TfrmFisaTaVur::kMsgCopieFaraNumar});
    EXPECT_EQ(scalar("select count(*) from tavur"), before);

    services->clear();
    EXPECT_FALSE(c->copyTo("1"));
    EXPECT_EQ(messages(), QStringList{"Numarul de inventar 1 exista deja!"});

    services->clear();
    // A good copy also moves the card to the new asset, so the field read below belongs to the
    // copy and not to the source.
    EXPECT_TRUE(c->copyTo("9999999999999999990"));
    EXPECT_EQ(messages(), QStringList{"S-a copiat in 9999999999999999990"});
    EXPECT_EQ(c->dsTaVur.field("nr_inv").asDecimal().toString(), "9999999999999999990");
    // The copy takes the source's texts as they are, its operator included: "OPTEST" stays and is
    // not replaced by the one who made the copy.
    EXPECT_EQ(scalar("select den_tav || '|' || emitent_pvr || '|' || operator from tavur "
                     "where nr_inv = 9999999999999999990"),
              "Test 900030|Emitent test|OPTEST");

    // The source went meanwhile (another operator deleted it).
    ASSERT_TRUE(c->dsTaVur.locate("nr_inv", Value(dec("900030"))));
    // The source is deleted over another connection while the card still holds its row in memory.
    // The copy therefore starts from an asset that the server no longer has.
    dropAsset("900030");
    services->clear();
    EXPECT_FALSE(c->copyTo("900031"));
    EXPECT_EQ(messages(), QStringList{"Mijlocul fix sursa cu numarul de inventar 900030 nu exista!"});
    EXPECT_EQ(scalar("select count(*) from tavur where nr_inv = 900031"), "0");
    dropAsset("9999999999999999990");
}

TEST_F(AssetCard, CopyDialogHandsItsNumberToTheCopy) {
    addAsset("900040");
    TfrmFisaTaVur* c = showAt("900040");
    TfrmTavur_copiere* dlg = frmTavur_copiere();
    // The action for the dialog is prepared before copiereClick, which returns after the dialog is
    // closed. What it types must reach copyTo unchanged.
    whenShown(dlg, [dlg] {
        dlg->edNrInv()->setText("900041");
        dlg->accept();
    });
    c->copiereClick();
    EXPECT_EQ(messages(), QStringList{"S-a copiat in 900041"});
    services->clear();
    // The same dialog object is used a second time with nothing typed. If it kept 900041, the
    // message would be about an existing number and not about a missing one.
    whenShown(dlg, [dlg] { dlg->accept(); });  // the box starts empty
    c->copiereClick();
    EXPECT_EQ(messages(), QStringList{TfrmFisaTaVur::kMsgCopieFaraNumar});
    dropAsset("900041");
    dropAsset("900040");
}

// ---------------------------------------------------------------- close and selection guards

TEST_F(AssetCard, CloseAndSelectionWaitForEveryPendingEdit) {
    addAsset("900050");
    addAsset("900051");
    TfrmTaVur_Cauta* s = frmTaVur_Cauta();
    // Each case opens an edit in its own way and ends it in its own way: a field posted, a field
    // cancelled, and a component row posted. The guard has to look at the detail datasets as well
    // as at the asset.
    const struct {
        const char* what;
        std::function<void(TfrmFisaTaVur*)> pend;
        std::function<void(TfrmFisaTaVur*)> finish;
    } cases[] = {
        {"unsaved field", [](TfrmFisaTaVur* c) { emit c->edit("obs")->textEdited("schimbat"); },
         [](TfrmFisaTaVur* c) { c->dsTaVur.post(); }},
        {"unsaved field cancelled", [](TfrmFisaTaVur* c) { emit c->edit("obs")->textEdited("altceva"); },
         [](TfrmFisaTaVur* c) { c->dsTaVur.cancelEdit(); }},
        {"pending component",
         [](TfrmFisaTaVur* c) {
             c->dsTavdet.append();
             c->dsTavdet.field("nr_crt").setValue(5);
         },
         [](TfrmFisaTaVur* c) { c->dsTavdet.post(); }},
    };
    for (const auto& k : cases) {
        TfrmFisaTaVur* c = showAt("900050");
        services->clear();
        k.pend(c);
        // A selection replaces the statement behind the card and would lose the edit. It is
        // refused before anything changes: the dataset stays open with the designed text.
        EXPECT_FALSE(s->selectie(2)) << k.what;
        EXPECT_TRUE(c->dsTaVur.isActive()) << k.what;
        EXPECT_EQ(c->dsTaVur.sql(), TfrmFisaTaVur::designedSql()) << k.what;
        c->close();
        EXPECT_TRUE(c->isVisible()) << k.what;
        // Two messages, one for the selection and one for the close. The edit is still open after
        // both, so the operator can finish it.
        EXPECT_EQ(messages(), QStringList({TfrmFisaTaVur::kMsgTerminati, TfrmFisaTaVur::kMsgTerminati})) << k.what;
        EXPECT_TRUE(c->anyEditing()) << k.what;
        // Once the edit is posted or cancelled, the same close goes through and closes the dataset
        // as well, so the next case opens the card anew.
        k.finish(c);
        c->close();
        EXPECT_FALSE(c->isVisible()) << k.what;
        EXPECT_FALSE(c->dsTaVur.isActive()) << k.what;
    }
    // "schimbat" was posted by the first case. The second case typed "altceva" and cancelled it,
    // so that text must not be found.
    EXPECT_EQ(scalar("select obs from tavur where nr_inv = 900050"), "schimbat");
    EXPECT_EQ(scalar("select count(*) from tavdet where nr_inv = 900050"), "1");

    // Moving to another asset posts a pending component.
    TfrmFisaTaVur* c = showAt("900050");
    // Here the component is not posted by hand. Moving the asset rows has to store it under 900050
    // before the details are read for 900051, which has none.
    c->dsTavdet.append();
    c->dsTavdet.field("nr_crt").setValue(6);
    c->dsTavdet.field("component").setValue(QStringLiteral("Piesa"));
    ASSERT_TRUE(c->dsTaVur.locate("nr_inv", Value(dec("900051"))));
    EXPECT_EQ(scalar("select component from tavdet where nr_inv = 900050 and nr_crt = 6"), "Piesa");
    EXPECT_EQ(c->dsTavdet.recordCount(), 0);
    dropAsset("900050");
    dropAsset("900051");
}

// ---------------------------------------------------------------- two operators, an exit

TEST_F(AssetCard, ADepreciationRowSavedByAnotherOperatorMeanwhileIsNotOverwritten) {
    addAsset("900060");
    exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, tip_amo) VALUES (900060, '2024-04-01', 27.78, 'Liniara')");
    TfrmFisaTaVur* c = showAt("900060");
    ASSERT_EQ(c->dsTav_amo.recordCount(), 1);

    // The second operator reads the same row on their own connection, as
    // their card does, and saves first.
    kvo::db::Connection otherConn(kvo::test::settingsFor(dbs->company()));
    // This query reads the row while it still holds 27.78, the same amount that the card has
    // already read. From here on each side has its own picture of the row.
    Query other(&otherConn, QStringLiteral("select * from tav_amo where nr_inv = 900060 order by data_incep"));
    other.setUpdateTable(QStringLiteral("tav_amo"));
    other.setKeyFields({QStringLiteral("nr_inv"), QStringLiteral("data_incep")});
    // With this on, a post is refused when the stored row no longer matches the one that was read.
    // Without it the later save would silently win.
    other.setCheckRowUnchanged(true);
    other.open();
    other.edit();
    other.field("val_amortiz").setValue(dec("30.00"));
    other.post();

    // This operator's save of the row as it was read is refused with a
    // message; the other operator's amount stays.
    services->clear();
    c->dsTav_amo.edit();
    c->dsTav_amo.field("val_amortiz").setValue(dec("25.00"));
    // The card read 27.78 but the server now has 30.00, so the save of 25.00 is refused.
    // postPending answers false and the row stays in edit, with the typed amount kept.
    EXPECT_FALSE(c->gridAmortizari()->postPending());
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("modificata de alt utilizator")))
        << services->messages[0].text.toStdString();
    EXPECT_EQ(c->dsTav_amo.state(), DatasetState::Edit);
    EXPECT_EQ(scalar("select val_amortiz from tav_amo where nr_inv = 900060"), "30.00");

    // Cancelled and read again, the change goes in over the new amount; the
    // other operator, still on the old row, is refused in turn.
    c->dsTav_amo.cancelEdit();
    // The refresh comes after the cancel: it brings the 30.00 that the next save is compared with.
    // Saving again without it would meet the same refusal.
    c->dsTav_amo.refresh();
    EXPECT_EQ(c->dsTav_amo.field("val_amortiz").asDecimal().toString(2), QStringLiteral("30.00"));
    c->dsTav_amo.edit();
    c->dsTav_amo.field("val_amortiz").setValue(dec("25.00"));
    EXPECT_TRUE(c->gridAmortizari()->postPending());
    EXPECT_EQ(scalar("select val_amortiz from tav_amo where nr_inv = 900060"), "25.00");
    // The other query last knew 30.00, its own save, while the card has since stored 25.00. It is
    // refused in turn, here as an exception because no grid stands between to show a message.
    other.edit();
    other.field("val_amortiz").setValue(dec("31.00"));
    EXPECT_THROW(other.post(), kvo::db::DbError);
    EXPECT_EQ(scalar("select val_amortiz from tav_amo where nr_inv = 900060"), "25.00");
    other.cancelEdit();
    c->hide();
    dropAsset("900060");
}

TEST_F(AssetCard, AnExitBeforeComputedMonthsIsRefusedOnTheCard) {
    // Depreciated by the run through the calendar's last month (demo: 02.2025).
    addAsset("900061");
    // One row for each month from 04.2024 to 02.2025. An exit on 15.12.2024 would leave January
    // and February 2025 depreciated after the asset has gone.
    exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, tip_amo) SELECT 900061, m::date, 27.78, 'Liniara'"
         " FROM generate_series(date '2024-04-01', date '2025-02-01', interval '1 month') m");
    // The month named in the message is read from the calendar and not written into the test, so
    // the expected text follows the demo data.
    const QString lastMonth = scalar("select to_char(max(data_amo), 'MM.YYYY') from data_amo");
    TfrmFisaTaVur* c = showAt("900061");
    services->clear();
    emit c->edit("data_doc_ies")->textEdited(QStringLiteral("15.12.2024"));
    emit c->edit("nr_doc_ies")->textEdited(QStringLiteral("PV-7"));
    // The post goes through the navigator, as a click would, so the server's refusal becomes a
    // message and a false result and not an exception in the test.
    EXPECT_FALSE(c->findChild<kvo::grid::DbNavigator*>(QStringLiteral("navTaVur"))->trigger(kvo::grid::DbNavigator::Post));
    ASSERT_EQ(services->messages.size(), 1);
    const QString said = services->messages[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("Mijlocul fix 900061 nu poate iesi din evidenta la 15.12.2024"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("ultima luna calculata este ") + lastMonth)) << said.toStdString();
    EXPECT_EQ(c->dsTaVur.state(), DatasetState::Edit);  // what was typed stays to be corrected
    // concat_ws skips nulls, so an empty text means that neither the date nor the document number
    // was stored.
    EXPECT_EQ(scalar("select concat_ws('|', data_doc_ies, nr_doc_ies) from tavur where nr_inv = 900061"), "");
    // Within the last computed month it goes in.
    emit c->edit("data_doc_ies")->textEdited(QStringLiteral("20.02.2025"));
    // The document number typed earlier is still in the open edit, so correcting the date is
    // enough and both are stored together.
    EXPECT_TRUE(c->findChild<kvo::grid::DbNavigator*>(QStringLiteral("navTaVur"))->trigger(kvo::grid::DbNavigator::Post));
    EXPECT_EQ(scalar("select concat_ws('|', data_doc_ies, nr_doc_ies) from tavur where nr_inv = 900061"),
              "2025-02-20|PV-7");
    c->hide();
    dropAsset("900061");
}

// A depreciation row (or a revalued share) typed for any day of a month is
// taken as the month's row: the card dates it on the month's first day, so
// the monthly run meets it and names it instead of booking the month twice.
TEST_F(AssetCard, ARowTypedForAnyDayOfAMonthIsDatedOnItsFirstDay) {
    addAsset("900062");
    exec("INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare, da_nu_reevaluare)"
         " VALUES (900062, '2024-05-10', 300.00, true, true)");
    TfrmFisaTaVur* c = showAt("900062");
    c->dsTav_amo.append();
    // 17.03.2024 has to be stored as 01.03.2024. The month's rows are matched on this date, so a
    // row left on the 17th would not be seen as March.
    c->dsTav_amo.field("data_incep").setValue(QDate(2024, 3, 17));
    c->dsTav_amo.field("val_amortiz").setValue(dec("1999.99"));
    c->dsTav_amo.post();
    EXPECT_EQ(scalar("select string_agg(data_incep::text, ',') from tav_amo where nr_inv = 900062"), "2024-03-01");
    ASSERT_EQ(c->dsValad.recordCount(), 1);
    // The share belongs to the current revaluation row, so the check above makes sure there is one
    // before a row is appended under it. 30.06.2024 is stored as 01.06.2024.
    c->dsValad_reev_amo.append();
    c->dsValad_reev_amo.field("data_incep").setValue(QDate(2024, 6, 30));
    c->dsValad_reev_amo.field("val_amortiz").setValue(dec("8.33"));
    c->dsValad_reev_amo.post();
    EXPECT_EQ(scalar("select string_agg(data_incep::text, ',') from valad_reev_amo where nr_inv = 900062"), "2024-06-01");
    c->hide();
    dropAsset("900062");
}

// The "Transferuri" tab lists the asset's notes in the order that moves it:
// the note's day, then the order the notes were entered.
TEST_F(AssetCard, TheTransfersTabListsTheNotesInTheOrderThatMovesTheAsset) {
    addAsset("900063");
    exec("INSERT INTO doc (data_doc, tip_doc, nr_doc) VALUES ('2024-06-05', 'BT_Tav', 'Z-9'), ('2024-06-05', 'BT_Tav', 'A-1'),"
         " ('2024-06-01', 'BT_Tav', 'Z-8')");
    // The lines are entered in another order than their notes. The expected order is Z-8 for its
    // earlier day, then Z-9 before A-1 because its note was entered first. Sorting by number or by
    // line would put A-1 ahead of Z-9 and break the chain A1, B1, C1.
    exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest) VALUES"
         " ('2024-06-05', 'BT_Tav', 'A-1', 900063, 'B1', 'C1'), ('2024-06-05', 'BT_Tav', 'Z-9', 900063, 'A1', 'B1'),"
         " ('2024-06-01', 'BT_Tav', 'Z-8', 900063, NULL, 'A1')");
    TfrmFisaTaVur* c = showAt("900063");
    QStringList order;
    // The rows are read by position without moving the dataset's cursor. The position is turned
    // into a physical row first, because the order shown need not be the order of storage.
    for (int pos = 0; pos < c->dsDoc_bt_tav.recordCount(); ++pos)
        order << c->dsDoc_bt_tav.valueAt(c->dsDoc_bt_tav.physicalRow(pos), c->dsDoc_bt_tav.fieldIndex("nr_doc")).toString();
    EXPECT_EQ(order, QStringList({"Z-8", "Z-9", "A-1"}));
    // The asset ends where the last note in this order takes it. Were A-1 applied before Z-9, it
    // would stand at B1.
    EXPECT_EQ(scalar("select cod_locm from tavur where nr_inv = 900063"), "C1");
    c->hide();
    // The notes are removed before the asset, since dropAsset does not touch the transfer tables.
    exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc IN ('Z-9', 'A-1', 'Z-8')");
    dropAsset("900063");
}

// ---------------------------------------------------------------- search

TEST_F(AssetCard, SearchFiltersThePrefixOfTheShownNumber) {
    // Three numbers start with 12, while 312 merely contains it, so a filter that searched
    // anywhere in the number would give a fourth row.
    for (const char* n : {"12", "120", "1234", "312"}) addAsset(n);
    TfrmFisaTaVur* c = showAt("1");
    TfrmTaVur_Cauta* s = frmTaVur_Cauta();
    c->cautareClick();
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->isModal());
    // The blanks are dropped, and the number is compared as text from its first digit, so 12 finds
    // 120 and 1234 too.
    s->edFiltru()->setText(" 12 ");
    QStringList shown;
    for (c->dsTaVur.first(); !c->dsTaVur.eof(); c->dsTaVur.next()) shown << c->dsTaVur.field("nr_inv").asString();
    EXPECT_EQ(shown, QStringList({"12", "120", "1234"}));
    // Ok and Cancel close nothing in the modeless use.
    s->btnOk()->click();
    s->btnCancel()->click();
    EXPECT_TRUE(s->isVisible());
    // The filter moves to the name. "test 31" finds "Test 312" without regard to case, and no
    // other name starts that way.
    s->cbFiltru()->setCurrentText("den_tav");
    s->edFiltru()->setText("test 31");
    EXPECT_EQ(c->dsTaVur.recordCount(), 1);
    s->hide();
    EXPECT_GT(c->dsTaVur.recordCount(), 4);  // the card browses every row again
    for (const char* n : {"12", "120", "1234", "312"}) dropAsset(n);
}

TEST_F(AssetCard, SelectionSetsTheThreeTextsAndTheValuesStayEmpty) {
    TfrmFisaTaVur* c = showAt("1");
    TfrmTaVur_Cauta* s = frmTaVur_Cauta();
    c->cautareClick();
    s->cbFiltru()->setCurrentIndex(0);
    s->edFiltru()->clear();  // the box keeps the last search's text
    // The counts are taken straight from the table, so each selection is measured against the
    // server and not against another selection.
    const QString total = scalar("select count(*) from tavur");
    const QString exited = scalar("select count(*) from tavur where data_doc_ies is not null");
    const QString active = scalar("select count(*) from tavur where data_doc_ies is null");
    const struct {
        int index;
        QString sql;
        QString count;
    } steps[] = {{1, TfrmTaVur_Cauta::kSqlIesite, exited},
                 {2, TfrmTaVur_Cauta::kSqlToate, total},
                 {0, TfrmTaVur_Cauta::kSqlActive, active}};
    for (const auto& st : steps) {
        ASSERT_TRUE(s->selectie(st.index));
        EXPECT_EQ(c->dsTaVur.sql(), st.sql);
        EXPECT_EQ(QString::number(c->dsTaVur.recordCount()), st.count);
        for (c->dsTaVur.first(); !c->dsTaVur.eof(); c->dsTaVur.next()) {
            // The statements of the selections do not bring the computed values, so both fields
            // are null in each row and the boxes of the card stay blank.
            EXPECT_TRUE(c->dsTaVur.field("val_inventar").isNull());
            EXPECT_TRUE(c->dsTaVur.field("rest_amortiz").isNull());
            // The third selection mixes exited and active assets, so the exit date is checked just
            // for the other two: present for index 1, missing for index 0.
            if (st.index != 2) {
                EXPECT_EQ(c->dsTaVur.field("data_doc_ies").isNull(), st.index == 0) << st.index;
            }
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The card keeps the search's text at its next show.
    s->hide();
    c->hide();
    // The card is closed as well as hidden, so its dataset is opened again at the show below, with
    // the statement that the search left in it.
    c->close();
    c->show();
    QApplication::processEvents();
    EXPECT_EQ(c->dsTaVur.sql(), TfrmTaVur_Cauta::kSqlActive);
    EXPECT_EQ(c->edit("val_inventar")->text(), QString());
}

// ---------------------------------------------------------------- prints

class AssetPrints : public AssetCard {
protected:
    // The temporary folder is switched before anything is printed, so the files land in a folder
    // that goes with the test. The service is started before its address is read, and the program
    // is then pointed to it over plain http.
    void SetUp() override {
        AssetCard::SetUp();
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        service.start();
        service.setPeriodSource(dbs->conninfo(dbs->company()));
        kvo::reportScheme = QStringLiteral("http");
        kvo::reportServerAddress = service.hostAndPort();
    }
    // The hook holds references to a test's local variables, so it is cleared before anything
    // else. The old temporary folder is put back, as the environment is common to the whole
    // process.
    void TearDown() override {
        service.setRequestHook({});
        service.stop();
        qputenv("TMPDIR", oldTmp);
    }
    // Plays a second operator: on a connection of its own it tries to write another period and
    // waits 100 ms at most. The result is the refusal's text while the period is held, or an empty
    // text once the write has gone through. In that case the period row is really changed.
    static QString otherOperatorWrites() {
        kvo::db::Connection other(kvo::test::settingsFor(dbs->company()));
        kvo::PeriodGuard guard;
        guard.setWaitMs(100);
        kvo::PeriodRow row;
        row.data_incep = QDate(2030, 1, 1);
        try {
            guard.write(other, row);
        } catch (const kvo::PeriodBusyError& e) {
            return e.message();
        }
        return {};
    }
    // pg_locks covers the whole server, so the count is limited to the current database. Other
    // suites running on the same server would otherwise disturb it.
    static int advisoryLocks() {
        return scalar("select count(*) from pg_locks join pg_database d on d.oid = pg_locks.database "
                      "where locktype = 'advisory' and d.datname = current_database()")
            .toInt();
    }

    QTemporaryDir tmp;
    QByteArray oldTmp;
    kvo::fake::FakeReportService service;
};

TEST_F(AssetPrints, TheSheetSendsItsAssetAndHoldsThePeriodUntilTheServiceAnswered) {
    addAsset("9999999999999999999");
    TfrmFisaTaVur* c = showAt("9999999999999999999");
    // The sheet's date sets the period: 17.05.2024 is sent as 01.05.2024 to 17.05.2024, which the
    // service finds in the period row when the request arrives.
    c->dataFisa()->setDate(QDate(2024, 5, 17));
    QString refusal = QStringLiteral("not tried");
    // The hook runs while the service is handling the request, when the period must still be held.
    // The starting text "not tried" tells a hook that never ran from a write that succeeded, which
    // would leave an empty text.
    service.setRequestHook([&](const kvo::fake::RecordedRequest&) { refusal = otherOperatorWrites(); });
    c->printClick();
    ASSERT_EQ(service.requests().size(), 1);
    const kvo::fake::RecordedRequest r = service.requests().at(0);
    EXPECT_EQ(r.operation, "printRaportDoiParam");
    EXPECT_EQ(r.reportName, "rTaVurFisaTaVur");
    // The blank on both sides of the number makes sure that it is sent whole, without rounding and
    // without further digits.
    EXPECT_TRUE(r.body.contains(" where nr_inv = 9999999999999999999 ")) << r.body.toStdString();
    EXPECT_TRUE(r.periodRow.startsWith("2024-05-01,2024-05-17,")) << r.periodRow.toStdString();
    EXPECT_EQ(refusal, kvo::PeriodBusyError::text());
    EXPECT_EQ(services->shellCalls.size(), 1);
    EXPECT_TRUE(messages().isEmpty());
    // After the answer nothing may linger: the period's lock, the hourglass and the transaction
    // are all gone, so other operators can set their own period.
    EXPECT_EQ(advisoryLocks(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(dmKvo->pgConn.inTransaction());
    dropAsset("9999999999999999999");
}

TEST_F(AssetPrints, AFaultIsShownAndReleasesCursorAndPeriod) {
    TfrmFisaTaVur* c = showAt("1");
    service.setFault(QStringLiteral("Raportul nu exista"));
    c->printClick();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains("Raportul nu exista")) << messages().at(0).toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(advisoryLocks(), 0);
    // A real write by another operator is tried besides counting the locks. It comes after the
    // count because it opens a transaction of its own.
    EXPECT_EQ(otherOperatorWrites(), QString());
    EXPECT_TRUE(services->shellCalls.isEmpty());
}

TEST_F(AssetPrints, TheBarCodeIsTheCardsCurrentAssetWhateverTheFilterShowsFirst) {
    TfrmFisaTaVur* c = showAt("3");
    TfrmTaVur_Cauta* s = frmTaVur_Cauta();
    c->cautareClick();
    // With the filter empty the search lists every asset, so number 3 need not be the first row.
    // The label has to follow the row on which the card stands.
    s->edFiltru()->setText("");
    s->btnPrintCodBare()->click();
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().at(0).reportName, "rTaVurCodBare");
    // The blank after the digit keeps 3 from being taken for the start of a longer number.
    EXPECT_TRUE(service.requests().at(0).body.contains(" where nr_inv = 3 "));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    s->hide();
}

// ---------------------------------------------------------------- detail and asset pick lists

TEST_F(AssetCard, RepairTypeLookupOnlyFromItsSelectedColumn) {
    TfrmFisaTaVur* c = showAt("3");
    ASSERT_EQ(c->dsTavreparatie.recordCount(), 1);
    c->tabs()->setCurrentIndex(2);
    kvo::grid::DbGrid* g = c->gridReparatii();
    kvo::grid::GridView* v = g->view();
    // The current cell is put on the date column. A lookup asked for the repair type is then
    // refused, and the row is not put into edit.
    v->setCurrentIndex(v->model()->index(0, g->logicalColumn("data_reparatie")));
    EXPECT_FALSE(c->lookupDetail(g, "tip_reparatie"));
    EXPECT_EQ(c->dsTavreparatie.state(), DatasetState::Browse);

    TfrmTip_reparatie* tr = frmTip_reparatie();
    whenShown(tr, [tr] {
        tr->ds.locate("tip_reparatie", QStringLiteral("RK"));
        tr->okButton()->click();
    });
    // The same call works once the current cell is in the column of the repair type. The column is
    // found by its field, so its place in the grid does not matter.
    v->setCurrentIndex(v->model()->index(0, g->logicalColumn("tip_reparatie")));
    EXPECT_TRUE(c->lookupDetail(g, "tip_reparatie"));
    EXPECT_EQ(c->dsTavreparatie.field("tip_reparatie").asString(), "RK");
    c->dsTavreparatie.cancelEdit();
}

TEST_F(AssetCard, TheAssetPickListHandsBackANineteenDigitNumberExactly) {
    addAsset("9999999999999999997");
    // The statement returns no rows but does bring the columns, so the picked number has a field
    // to go into. Nothing is posted: the row is cancelled at the end.
    Query caller(&dmKvo->pgConn, QStringLiteral("select * from obiect_urm_chelt where false"));
    caller.setUpdateTable("obiect_urm_chelt");
    caller.setKeyFields({"nr_obiect"});
    caller.open();
    TfrmTavur* t = frmTavur();
    whenShown(t, [t] {
        t->ds.locate("nr_inv", Value(dec("9999999999999999997")));
        t->okButton()->click();
    });
    EXPECT_TRUE(kvo::masterdata::runPickList("frmTavur", caller, {{"nr_inv", "nr_inv"}}));
    // Compared as text to show each digit. The number is above the signed 64-bit limit and would
    // not survive a trip through an integer or a double.
    EXPECT_EQ(caller.field("nr_inv").asString(), "9999999999999999997");
    caller.cancelEdit();
    dropAsset("9999999999999999997");
}

TEST_F(AssetCard, EveryFieldLookupCopiesThePickedRowThroughThePickList) {
    // field, picker key, picker column copied into it
    const struct {
        const char* field;
        const char* key;
        const char* from;
        const char* also;  // a second asset field filled by the same pick ("" none)
        const char* alsoFrom;
    } cases[] = {
        {"cod_clas", "frmCod_Clas", "cod_clas", "dn_in_luni", "dn_in_luni"},
        {"gr_tav", "frmGr_tav", "gr_tav", "", ""},
        {"stare_tav", "frmStare_tav", "stare_tav", "", ""},
        {"tip_amo", "frmTip_amo", "tip_amo", "", ""},
        {"tip_amo_fiscala", "frmTip_amo", "tip_amo", "", ""},
        {"tip_ies_tav", "frmTip_ies_tav", "tip_ies_tav", "", ""},
        {"respons_tav", "frmRespons_tav", "respons_tav", "", ""},
        {"cod_catalog", "frmCod_catalog", "cod_catalog", "", ""},
        {"sursa_tav", "frmSursa_tav", "sursa_tav", "", ""},
        {"producator", "frmProducator", "producator", "", ""},
        {"tip_tavur", "frmTip_tavur", "tip_tavur", "", ""},
        {"cod_locm", "frmLocm", "cod_locm", "", ""},
        {"tara", "frmTara", "tara", "", ""},
        {"moneda", "frmMoneda", "moneda", "", ""},
        {"emitent_pvr", "frmEmitenti", "emitent", "", ""},
        {"eu_punct_lucru", "frmEu_punct_lucru", "eu_punct_lucru", "", ""},
        {"com_int", "frmCom_int", "com_int", "", ""},
        {"loc_chelt_postcalc", "frmLoc", "loc", "", ""},
        {"gr_chelt_ven_postc", "frmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc", "", ""},
        {"activitate", "frmActivitate", "activitate", "", ""},
        {"sursa_finantare", "frmSursaFinantare", "sursa_finantare", "", ""},
        {"capitol_bugetar", "frmbuget_lookup", "capitol_bugetar", "sursa_finantare", "sursa_finantare"},
        {"conts_db_tav", "frmConta", "conts", "conta_db_tav", "conta"},
        {"conts_db_amo", "frmConta", "conts", "conta_db_amo", "conta"},
        {"conts_cr_amo", "frmConta", "conts", "conta_cr_amo", "conta"},
    };
    TfrmFisaTaVur* c = showAt("2");
    int picked = 0;
    for (const auto& k : cases) {
        ASSERT_NE(c->lookupButton(k.field), nullptr) << k.field;
        // A field whose picker is not registered must leave the asset alone. The case still checks
        // this and then goes on; the count at the end keeps the test from passing with too many
        // cases skipped.
        if (!kvo::masterdata::hasPickList(k.key)) {
            // A picker not built yet opens nothing.
            EXPECT_FALSE(c->lookupField(k.field)) << k.field;
            EXPECT_EQ(c->dsTaVur.state(), DatasetState::Browse) << k.field;
            continue;
        }
        QDialog* picker = kvo::masterdata::pickListScreen(k.key);
        auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(picker);
        ASSERT_NE(source, nullptr) << k.key;
        QString expected, expectedAlso;
        whenShown(picker, [&] {
            // Some pick lists show nothing until searched (internal orders):
            // OK on an empty list copies an empty text.
            Query* row = source->pickedRow();
            const bool hasRows = row->isActive() && !row->isEmpty();
            // The last row is chosen, so a lookup that copied the row on which the list opens
            // would be found out wherever the list has more than one.
            if (hasRows) row->last();
            expected = hasRows ? row->field(k.from).asString() : QString();
            if (*k.also) expectedAlso = hasRows ? row->field(k.alsoFrom).asString() : QString();
            // The expected texts are noted before the dialog is accepted, while the picked row is
            // still current. The lookup copies the row after the dialog closes.
            picker->accept();
        });
        EXPECT_TRUE(c->lookupField(k.field)) << k.field;
        EXPECT_EQ(c->dsTaVur.state(), DatasetState::Edit) << k.field;
        EXPECT_EQ(c->dsTaVur.field(k.field).asString(), expected) << k.field;
        if (*k.also) {
            EXPECT_EQ(c->dsTaVur.field(k.also).asString(), expectedAlso) << k.field;
        }
        // Each case starts from a row that is not in edit. Without the cancel, the check for the
        // edit state would pass on what the previous case left.
        c->dsTaVur.cancelEdit();
        ++picked;
    }
    EXPECT_GE(picked, 19);
}

// ---------------------------------------------------------------- a lost connection

// The server ends the card's session under the open card (pg_terminate_backend
// from another connection: the server sends the same "terminating connection
// due to administrator command" as when it is stopped), then new connections
// are refused for a while (the card's connection pointed at a port where no
// server listens), then the server is back. The clicks go to the card's ">"
// and "<" through the window system.
TEST_F(AssetCard, ALostServerIsSaidOnceInRomanianAndNoAssetShowsAnothersDepreciation) {
    const QStringList nrs = {"9000000000000000001", "9000000000000000002", "9000000000000000003"};
    // The three assets have 3, 1 and 2 depreciation rows, all different, so the number of rows on
    // screen tells whose rows they are. The inventory numbers follow each other, so ">" and "<" go
    // from one to the next.
    const int amoRows[] = {3, 1, 2};
    for (int i = 0; i < nrs.size(); ++i) {
        addAsset(nrs[i]);
        for (int m = 0; m < amoRows[i]; ++m)
            exec(QStringLiteral("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala) "
                                "VALUES (%1, date '2024-04-01' + %2 * interval '1 month', %3, %3)")
                     .arg(nrs[i])
                     .arg(m)
                     .arg(10 + i));
    }
    TfrmFisaTaVur* c = showAt(nrs[0]);
    auto* nav = c->findChild<kvo::grid::DbNavigator*>(QStringLiteral("navTaVur"));
    ASSERT_NE(nav, nullptr);
    // The navigator's buttons are found by object name, "nav" and the number of the button, so
    // that the test can click the real buttons and not call trigger.
    auto button = [nav](kvo::grid::DbNavigator::Button b) {
        return nav->findChild<QAbstractButton*>(QStringLiteral("nav%1").arg(int(b)));
    };
    QAbstractButton* next = button(kvo::grid::DbNavigator::Next);
    QAbstractButton* prior = button(kvo::grid::DbNavigator::Prior);
    ASSERT_TRUE(next && prior);
    auto* amoGrid = c->findChild<kvo::grid::DbGrid*>(QStringLiteral("gridAmortizari"));
    ASSERT_NE(amoGrid, nullptr);
    auto current = [c] { return c->dsTaVur.field("nr_inv").asDecimal().toString(); };
    // The depreciation rows on screen, each checked to belong to the asset shown.
    auto amoShown = [c, amoGrid, &current]() -> int {
        // When the dataset is closed there are no rows to check, but the grid might still show old
        // ones. Its own count is therefore returned, and the callers expect 0.
        if (!c->dsTav_amo.isActive()) return amoGrid->model()->rowCount();
        for (int pos = 0; pos < c->dsTav_amo.recordCount(); ++pos)
            EXPECT_EQ(c->dsTav_amo.valueAt(c->dsTav_amo.physicalRow(pos), c->dsTav_amo.fieldIndex("nr_inv")).toString(),
                      current());
        EXPECT_EQ(amoGrid->model()->rowCount(), c->dsTav_amo.recordCount());
        return amoGrid->model()->rowCount();
    };
    ASSERT_EQ(amoShown(), 3);

    kvo::db::Connection& conn = dmKvo->pgConn;
    // The session's number is asked on the card's own connection, and the session is ended from
    // another. The server does this a little later than it answers, so the loop waits until the
    // session has left the list, for up to 500 times 10 ms, about 5 seconds.
    auto endSession = [&conn] {
        const QString pid = conn.scalar("select pg_backend_pid()").toString();
        exec("select pg_terminate_backend(" + pid + ")");
        for (int i = 0; i < 500 && scalar("select count(*) from pg_stat_activity where pid = " + pid) != "0"; ++i)
            QThread::msleep(10);
    };
    // A real mouse click goes through the window, and the events are then run so that messages and
    // repainting are done before the checks.
    auto clickOn = [](QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    };

    // 1. The session is gone: ">" moves to the next asset, says once what
    // happened and shows no depreciation row (not the previous asset's).
    endSession();
    services->clear();
    clickOn(next);
    // Several details are read again when the asset changes, and each of them could fail. The
    // operator must get one message for the whole action, not one for each dataset.
    ASSERT_EQ(services->messages.size(), 1) << services->texts().join(" | ").toStdString();
    const QString lost = services->messages[0].text;
    EXPECT_EQ(services->messages[0].kind, kvo::MessageKind::Error);
    EXPECT_TRUE(lost.startsWith(kvo::db::kConnectionLost + "\n")) << lost.toStdString();
    EXPECT_GT(lost.size(), kvo::db::kConnectionLost.size() + 1);  // the server's own words follow
    // The asset rows are already in memory, so the move itself succeeds without the server. The
    // details cannot be read, and the previous asset's three rows must not stay under the new
    // number.
    EXPECT_EQ(current(), nrs[1]);
    EXPECT_EQ(amoShown(), 0);
    for (Query* d : {&c->dsValad, &c->dsTav_amo, &c->dsTavdet, &c->dsTavauto, &c->dsTavreparatie})
        EXPECT_TRUE(!d->isActive() || d->recordCount() == 0);

    // 2. Still down (connections refused): the same, in the words of a refusal.
    const kvo::db::ConnectionSettings up = conn.settings();
    kvo::db::ConnectionSettings down = up;
    down.port = 1;
    down.connectTimeoutSec = 2;
    // The settings are changed on the live connection object, so the next attempt to connect goes
    // to the port where nobody listens. The working settings were copied first and are put back in
    // the third step.
    conn.setSettings(down);
    services->clear();
    clickOn(next);
    ASSERT_EQ(services->messages.size(), 1) << services->texts().join(" | ").toStdString();
    EXPECT_TRUE(services->messages[0].text.startsWith(kvo::db::kConnectionRefused + "\n"))
        << services->messages[0].text.toStdString();
    EXPECT_EQ(current(), nrs[2]);
    EXPECT_EQ(amoShown(), 0);

    // 3. The server is back: the next action reconnects and every asset shows its own rows.
    conn.setSettings(up);
    services->clear();
    clickOn(prior);
    // No message at all: the connection is made again as part of the click, and the operator does
    // not have to open the card anew.
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
    EXPECT_EQ(current(), nrs[1]);
    EXPECT_EQ(amoShown(), 1);
    clickOn(next);
    EXPECT_EQ(current(), nrs[2]);
    EXPECT_EQ(amoShown(), 2);

    // 4. An edit typed before the outage: refused with the same message, kept
    // on screen, saved by the next try.
    auto* name = c->findChild<QLineEdit*>(QStringLiteral("ed_den_tav"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->end(false);
    // Typed key by key into the focused box with the cursor at the end, so the text is added to
    // the name and the dataset goes into edit in the same way as for an operator.
    QTest::keyClicks(name, " modificat");
    ASSERT_EQ(c->dsTaVur.state(), DatasetState::Edit);
    endSession();
    services->clear();
    clickOn(prior);
    ASSERT_EQ(services->messages.size(), 1) << services->texts().join(" | ").toStdString();
    EXPECT_TRUE(services->messages[0].text.startsWith(kvo::db::kConnectionLost + "\n"));
    // Moving away would first have to save the edit. The save fails, so the card stays on the
    // third asset with the row in edit and the typed text in the box.
    EXPECT_EQ(current(), nrs[2]);
    EXPECT_EQ(c->dsTaVur.state(), DatasetState::Edit);
    EXPECT_EQ(name->text(), "Test " + nrs[2] + " modificat");
    services->clear();
    // The same click again is enough: it reconnects, saves the kept edit and then moves to the
    // second asset. The check on the name reads it over another connection, so it was really
    // stored.
    clickOn(prior);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
    EXPECT_EQ(scalar("select den_tav from tavur where nr_inv = " + nrs[2]), "Test " + nrs[2] + " modificat");
    EXPECT_EQ(current(), nrs[1]);
    EXPECT_EQ(amoShown(), 1);
    c->hide();
    for (const QString& nr : nrs) dropAsset(nr);
}
