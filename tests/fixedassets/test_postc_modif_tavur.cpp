// The asset cost-allocation editor: the asset and only its allocation rows
// for the bound number, the pick lists of the header and of the grid (a
// cancelled pick changes nothing, a pick on a new row fills only its
// column), the rows saved, the close refused while edits are pending.
#include "fixedassets/u_frmpostc_modif_tavur.h"

#include "core/screens/u_screens.h"
#include "masterdata/u_nomenclature.h"

#include "kvo_dm_fixture.h"
#include "qstring_print.h"
#include "test_db.h"
#include "when_shown.h"

#include "platform/db/query.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <functional>

namespace {

using kvo::db::DatasetState;

using kvo::test::whenShown;

// Accepts the pick list on its row whose `column` is `value` (or cancels it when `value` is empty).
void answerPicker(const QString& key, const QString& column, const QString& value) {
    // The ASSERT in this void helper ends only the helper, not the test that called it. The
    // calling test then goes on with no answer prepared for the picker.
    QDialog* picker = kvo::masterdata::pickListScreen(key);
    ASSERT_NE(picker, nullptr);
    // The answer is registered first and runs once the picker is on screen, so call this before
    // the pick that opens it. The lambda captures by value because answerPicker has returned by
    // the time it runs.
    whenShown(picker, [picker, column, value] {
        if (value.isEmpty()) {
            picker->reject();
            return;
        }
        // A cross-cast: the screen arrives as a QDialog, and its row cursor is reached through the
        // PickListSource interface.
        auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(picker);
        // The cursor is put on the wanted row before accept(), since accepting takes the row the
        // list stands on.
        source->pickedRow()->locate(column, kvo::db::Value(value));
        picker->accept();
    });
}

}  // namespace

// The tests share one database and one editor, and nothing puts the rows back between them.
// ShowsTheBoundAssetAndOnlyItsRows counts two rows for asset 120, so it has to run before
// PicksSaveAndTheCloseGuard, which adds a third.
class PostcModifTavur : public kvo::test::DmSuiteTest {
protected:
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
        // Copying asset 3 through a temp table fills every column of the new assets without
        // listing them; only the number and the name are changed. Asset 120 gets two allocation
        // rows (60 + 40 = 100) and 121 gets one of 100, so the row counts tell the two apart.
        dbs->exec(dbs->company(),
                  "create temp table t as select * from tavur where nr_inv = 3;"
                  "update t set nr_inv = 120, den_tav = 'Utilaj 120';"
                  "insert into tavur select * from t; update t set nr_inv = 121, den_tav = 'Utilaj 121';"
                  "insert into tavur select * from t;"
                  "insert into tav_postc (nr_inv, data_aplicare, scv, proc_cota_amortizare, loc, gr_chelt_ven_postc, com_int)"
                  " values (120, '2024-12-01', 1, 60, 'Productie', 'Amortizare', 'PC-101'),"
                  " (120, '2024-12-01', 2, 40, 'Administratie', 'Amortizare', 'PC-REGIE'),"
                  " (121, '2024-12-01', 1, 100, 'Vanzari', 'Amortizare', 'PC-102')");
    }
    static void TearDownTestSuite() {
        // The screens are destroyed by key before the base teardown, so that none of them outlives
        // what the suite set up.
        for (const char* k : {"frmpostc_modif_tavur", "frmLoc", "frmGr_Chelt_Ven_Postc", "frmCom_int"})
            kvo::screens::destroy(k);
        DmSuiteTest::TearDownTestSuite();
    }
    // The close guard test compares the whole list of messages, so texts left by an earlier test
    // would make it fail.
    void SetUp() override { services->clear(); }
    // The tests rely on getting the same screen at each call: they bind the asset through one call
    // and read the fields through the next.
    static Tfrmpostc_modif_tavur* ed() { return frmpostc_modif_tavur(); }
    // Reads with its own SQL and not through the editor's datasets, so it shows what was really
    // posted, not what the screen holds.
    QString scalar(const std::string& sql) { return QString::fromStdString(dbs->scalar(dbs->company(), sql)); }
};

TEST_F(PostcModifTavur, ShowsTheBoundAssetAndOnlyItsRows) {
    struct Case {
        QString nrInv, name;
        int rows;
    };
    // The second asset is bound on the screen that has just shown the first, so rows left over
    // from 120 would show up as extra owners for 121.
    const Case cases[] = {{"120", "Utilaj 120", 2}, {"121", "Utilaj 121", 1}};
    for (const Case& c : cases) {
        ed()->setAsset(c.nrInv);
        QString shown;
        QStringList owners;
        // Registered before exec(), which blocks until the dialog closes. Capturing by reference
        // works here because exec() returns while these locals are still alive.
        whenShown(ed(), [&] {
            shown = ed()->NrINV->text() + " " + ed()->DenTAV->text();
            for (ed()->dstav_postc.first(); !ed()->dstav_postc.eof(); ed()->dstav_postc.next())
                owners << ed()->dstav_postc.field("nr_inv").asString();
            // Without this close the exec() below would not return.
            ed()->close();
        });
        ed()->exec();
        EXPECT_EQ(shown, c.nrInv + " " + c.name);
        // One comparison checks both the count and the owner of the rows: for asset 120 the
        // expected list is "120", "120".
        EXPECT_EQ(owners, QStringList(c.rows, c.nrInv));
    }
}

TEST_F(PostcModifTavur, PicksSaveAndTheCloseGuard) {
    ed()->setAsset("120");
    // Loads the bound asset without showing the dialog, so the picks below can be called directly,
    // with no exec().
    ed()->reopen();
    // a cancelled pick changes nothing
    answerPicker("frmLoc", "loc", QString());
    EXPECT_FALSE(ed()->pickHeader("LocChelt"));
    // Browse proves that the cancelled pick did not even open the asset row for editing.
    EXPECT_EQ(ed()->dstavur.state(), DatasetState::Browse);
    // the header picks copy into the asset row, which the navigator posts
    answerPicker("frmLoc", "loc", "Vanzari");
    EXPECT_TRUE(ed()->pickHeader("LocChelt"));
    answerPicker("frmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc", "CHELT_ADMIN");
    EXPECT_TRUE(ed()->pickHeader("GrChelt"));
    // Both picks gather in one pending edit: the second neither posts nor drops the first.
    EXPECT_EQ(ed()->dstavur.state(), DatasetState::Edit);
    EXPECT_EQ(ed()->LocChelt->text(), "Vanzari");
    // unsaved: the close is refused
    EXPECT_FALSE(ed()->closeQuery());
    // The full list is compared, so exactly one message may have been given since SetUp, and the
    // cancelled pick must have given none.
    EXPECT_EQ(services->texts(), QStringList{"Apasati Commit sau RollBack.."});
    ed()->dstavur.post();
    EXPECT_EQ(scalar("select loc_chelt_postcalc || ' ' || gr_chelt_ven_postc from tavur where nr_inv = 120"),
              "Vanzari CHELT_ADMIN");

    // a place picked on a new allocation row fills the place only
    ed()->dstav_postc.append();
    answerPicker("frmLoc", "loc", "Productie");
    EXPECT_TRUE(ed()->pickRow("loc"));
    // Still Insert: the pick writes into the pending row without posting it.
    EXPECT_EQ(ed()->dstav_postc.state(), DatasetState::Insert);
    EXPECT_EQ(ed()->dstav_postc.field("loc").asString(), "Productie");
    EXPECT_TRUE(ed()->dstav_postc.field("data_aplicare").isNull());
    EXPECT_TRUE(ed()->dstav_postc.field("com_int").isNull());
    // The test never sets nr_inv on the new row; it has to come from the asset the editor is bound
    // to.
    EXPECT_EQ(ed()->dstav_postc.field("nr_inv").asString(), "120");
    // Drops the message of the first refusal, which has already been checked.
    services->clear();
    // The asset row was posted above, so this time the new allocation row alone must be enough to
    // refuse the close.
    EXPECT_FALSE(ed()->closeQuery());
    // filled in, the row is saved
    ed()->dstav_postc.field("data_aplicare").setValue(QDate(2025, 1, 1));
    ed()->dstav_postc.field("gr_chelt_ven_postc").setValue(QStringLiteral("Amortizare"));
    ed()->dstav_postc.field("com_int").setValue(QStringLiteral("PC-101"));
    ed()->dstav_postc.field("proc_cota_amortizare").setValue(100);
    ed()->dstav_postc.post();
    EXPECT_TRUE(ed()->closeQuery());
    // Two rows from the suite setup and the new one make 3, and the new date is later than their
    // 2024-12-01, so max() finds it.
    EXPECT_EQ(scalar("select count(*) || ' ' || max(data_aplicare) from tav_postc where nr_inv = 120"), "3 2025-01-01");
}

// Converted to a double, 9007199254740993 rounds to 9007199254740992, so an editor that passed the
// number through one would show "Vecinul" and its row for "Vanzari". Both neighbours are seeded so
// that such a mix-up finds a real asset instead of nothing.
TEST_F(PostcModifTavur, AnInventoryNumberAbove2To53IsReadAndWrittenExactly) {
    // 2^53 + 1 and its neighbour 2^53, which a double cannot tell apart.
    dbs->exec(dbs->company(),
              "create temp table t as select * from tavur where nr_inv = 3;"
              "update t set nr_inv = 9007199254740993, den_tav = 'Utilaj mare';"
              "insert into tavur select * from t; update t set nr_inv = 9007199254740992, den_tav = 'Vecinul';"
              "insert into tavur select * from t;"
              "insert into tav_postc (nr_inv, data_aplicare, scv, proc_cota_amortizare, loc, gr_chelt_ven_postc, com_int)"
              " values (9007199254740993, '2024-12-01', 1, 100, 'Productie', 'Amortizare', 'PC-101'),"
              " (9007199254740992, '2024-12-01', 1, 100, 'Vanzari', 'Amortizare', 'PC-102')");
    ed()->setAsset("9007199254740993");
    ed()->reopen();
    EXPECT_EQ(ed()->NrINV->text(), "9007199254740993");
    EXPECT_EQ(ed()->DenTAV->text(), "Utilaj mare");
    // Stops the test here if the row is not there, because the edit below needs a current row.
    ASSERT_EQ(ed()->dstav_postc.recordCount(), 1);
    EXPECT_EQ(ed()->dstav_postc.field("loc").asString(), "Productie");

    // The asset's cost place and its row's share are saved on that asset only.
    answerPicker("frmLoc", "loc", "Vanzari");
    ASSERT_TRUE(ed()->pickHeader("LocChelt"));
    ed()->dstavur.post();
    ed()->dstav_postc.edit();
    ed()->dstav_postc.field("proc_cota_amortizare").setValue(75);
    ed()->dstav_postc.post();
    // The neighbour keeps the "Administratie" it was copied with; a write that reached both
    // numbers would show "Vanzari" twice.
    EXPECT_EQ(scalar("select string_agg(nr_inv || ' ' || coalesce(loc_chelt_postcalc, '-'), ', ' order by nr_inv)"
                     " from tavur where nr_inv >= 9007199254740992"),
              "9007199254740992 Administratie, 9007199254740993 Vanzari");
    // The cast fixes the text to two decimals, so 75 reads as 75.00 whatever scale the column has.
    EXPECT_EQ(scalar("select string_agg(nr_inv || ' ' || proc_cota_amortizare::numeric(9,2), ', ' order by nr_inv)"
                     " from tav_postc where nr_inv >= 9007199254740992"),
              "9007199254740992 100.00, 9007199254740993 75.00");
}
