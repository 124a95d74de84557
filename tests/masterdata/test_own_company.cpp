// Own company: bank accounts hidden per operator (screen and pick list),
// the IBAN warning, the work-point right, new-row defaults, and the
// turnover thresholds written together with their audit rows.
#include "masterdata/u_frmEuCompany.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include "kvo_dm_fixture.h"
#include "test_db.h"

#include "modal_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <functional>

namespace {

using Rows = std::vector<std::vector<std::string>>;

using kvo::test::whenShown;

// Flattens the dataset into "banca/cont_banca" strings in display order, so a test can check for a
// whole row with one string. An empty dataset gives an empty list.
QStringList accounts(kvo::db::Query& q) {
    QStringList out;
    for (int pos = 0; pos < q.recordCount(); ++pos) {
        // Display positions are not storage rows, so each position is mapped first and valueAt
        // reads by the mapped row.
        const int phys = q.physicalRow(pos);
        out << q.valueAt(phys, q.fieldIndex("banca")).toString() + "/" + q.valueAt(phys, q.fieldIndex("cont_banca")).toString();
    }
    return out;
}

// Must match the accounts() format exactly. With another separator the checks that it is absent
// would pass for the wrong reason; the first EXPECT_TRUE below guards against that.
const QString kHidden = "Banca Demo/RO32AAAA1B31007593840001";

class OwnCompany : public kvo::test::DmTest {
protected:
    // Screens go before the base teardown, so the ones listed in destroyScreens() are gone before
    // the base class takes down its own state.
    void TearDown() override {
        destroyScreens();
        DmTest::TearDown();
    }
    static void destroyScreens() {
        for (const char* k : {"frmEu_Banca", "frmEu_punct_lucru", "frmEuCifraAfaceri", "frmEu_punct_lucru_lookup",
                              "frmEmitenti", "frmTip_punct_lucru", "frmTip_cont_banca"})
            kvo::screens::destroy(QString::fromLatin1(k));
    }
    // Changes the operator in mid-test on the same databases, so rows already written stay. Screen
    // pointers taken earlier are invalid afterwards and must be fetched again, as the tests do.
    void loginAs(const QString& op) {
        destroyScreens();
        kvo::test::KvoDmFixture::Options o;
        o.operatorCode = op;
        // The old fixture is released first. The assignment alone would build the new one while
        // the old one was still alive.
        dm.reset();
        dm = std::make_unique<kvo::test::KvoDmFixture>(*dbs, o);
    }
};

TEST_F(OwnCompany, ForbiddenAccountHiddenOnlyForItsOperator) {
    TfrmEu_Banca* f = frmEu_Banca();
    f->show();
    EXPECT_TRUE(accounts(f->ds).contains(kHidden));
    f->hide();

    loginAs("KVOEN");
    f = frmEu_Banca();
    f->show();
    EXPECT_FALSE(accounts(f->ds).contains(kHidden));
    // The absence check would also hold for an empty list; the count shows that the other accounts
    // are still there.
    EXPECT_EQ(accounts(f->ds).size(), 3);
    f->hide();

    // As a pick list too: the rows offered are the operator's.
    QStringList offered;
    // Set up before exec(), which blocks until the dialog closes. The callback copies the rows
    // while the dialog is open, then rejects it so that exec() can return.
    whenShown(f, [&] {
        offered = accounts(f->ds);
        f->reject();
    });
    EXPECT_EQ(f->exec(), QDialog::Rejected);
    // The list stays empty if the callback never ran, and then the next check would prove nothing.
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(offered.contains(kHidden));
}

TEST_F(OwnCompany, IbanIsOnlyWarnedAboutAndKept) {
    TfrmEu_Banca* f = frmEu_Banca();
    f->show();
    struct Case {
        QString iban;
        bool warned;
    };
    // The second case keeps the full 24 characters, so only the check digits can expose it; the
    // third has just 14.
    const QList<Case> cases = {{"RO49AAAA1B31007593840000", false},   // valid
                               {"RO49AAAA1B31007593840009", true},    // one digit changed
                               {"RO49AAAA1B3100", true}};             // too short
    int n = 0;
    for (const Case& c : cases) {
        // Drops the messages of the previous case. Otherwise the third case would find two
        // warnings, its own and the second one's.
        services.clear();
        f->ds.append();
        f->ds.field("banca").setValue(kvo::db::Value(QString("Banca Test %1").arg(++n)));
        f->ds.field("cont_banca").setValue(kvo::db::Value(c.iban));
        // Checked before post(), so the warning has to come while the row is being filled in, not
        // when it is saved.
        EXPECT_EQ(services.texts(), c.warned ? QStringList{"IBAN-ul introdus este incorect!"} : QStringList())
            << c.iban.toStdString();
        f->ds.post();
        EXPECT_EQ(dbs->scalar(dbs->company(), "select cont_banca from eu_banca where banca = 'Banca Test " +
                                                  std::to_string(n) + "'"),
                  c.iban.toStdString());
    }
    f->hide();
}

TEST_F(OwnCompany, NewAccountTakesTheOperatorsWorkPoint) {
    TfrmEu_Banca* f = frmEu_Banca();
    f->show();
    f->ds.append();
    EXPECT_EQ(f->ds.field("eu_punct_lucru").asString(), "Sediu Bucuresti");
    // The default is already there after append(), so the row is dropped without being stored.
    f->ds.cancelEdit();
    f->hide();
}

TEST_F(OwnCompany, WorkPointCellNeedsTheRight) {
    loginAs("KVOEN");  // no right to change the work point
    TfrmEu_Banca* f = frmEu_Banca();
    f->show();
    ASSERT_GT(f->ds.recordCount(), 0);
    f->ds.first();
    const QString before = f->ds.field("eu_punct_lucru").asString();
    auto* picker = qobject_cast<QDialog*>(kvo::screens::instance("frmEu_punct_lucru"));
    ASSERT_NE(picker, nullptr);
    // If the picker does open, it is accepted, so a false from runLookup cannot be put down to a
    // cancelled pick.
    whenShown(picker, [&] { picker->accept(); });
    EXPECT_FALSE(f->runLookup("eu_punct_lucru"));
    EXPECT_EQ(services.texts(), QStringList{"Sunteti utilizator fara drept schimbare punct de lucru!"});
    // A refused lookup must not leave the row in edit mode.
    EXPECT_EQ(f->ds.state(), kvo::db::DatasetState::Browse);
    EXPECT_EQ(f->ds.field("eu_punct_lucru").asString(), before);
    f->hide();

    // With the right the picked work point is copied.
    loginAs("KVO");
    f = frmEu_Banca();
    f->show();
    f->ds.first();
    picker = qobject_cast<QDialog*>(kvo::screens::instance("frmEu_punct_lucru"));
    // The pick is whatever row the picker stands on when accepted, so the callback moves to the
    // Cluj row first.
    whenShown(picker, [&] {
        auto* pl = dynamic_cast<kvo::masterdata::NomenclatureScreen*>(picker);
        pl->ds.locate("eu_punct_lucru", kvo::db::Value("Punct lucru Cluj"));
        picker->accept();
    });
    EXPECT_TRUE(f->runLookup("eu_punct_lucru"));
    EXPECT_EQ(f->ds.field("eu_punct_lucru").asString(), "Punct lucru Cluj");
    f->ds.cancelEdit();
    f->hide();
}

TEST_F(OwnCompany, NewPeriodCarriesTheOperator) {
    TfrmEu_punct_lucru* f = frmEu_punct_lucru();
    f->show();
    ASSERT_TRUE(f->ds.locate("eu_punct_lucru", kvo::db::Value("Punct lucru Cluj")));
    f->dsPerioade.append();
    f->dsPerioade.field("data_incep_covid").setValue(kvo::db::Value(QDate(2021, 1, 4)));
    f->dsPerioade.post();
    // The test sets only the date. The work point comes from the row located in the master
    // dataset, the operator from the login.
    EXPECT_EQ(dbs->rows(dbs->company(), "select eu_punct_lucru, emitent from eu_punct_lucru_perioade_covid "
                                        "where data_incep_covid = '2021-01-04'"),
              (Rows{{"Punct lucru Cluj", "KVO"}}));
    EXPECT_EQ(f->lblFisier->text(), "--");
    f->hide();
}

TEST_F(OwnCompany, ThePlainWorkPointPickListShowsEveryColumnOfTheTable) {
    TfrmEu_punct_lucru_lookup* f = frmEu_punct_lucru_lookup();
    f->show();
    QStringList columns;
    for (const auto& row : dbs->rows(dbs->company(), "select column_name from information_schema.columns "
                                                     "where table_schema = 'public' and table_name = 'eu_punct_lucru' "
                                                     "order by ordinal_position"))
        columns << QString::fromStdString(row[0]);
    // Keeps the comparison below from passing on two empty lists.
    ASSERT_GE(columns.size(), 20);
    EXPECT_EQ(f->grid()->visibleFields(), columns);
    EXPECT_GT(f->ds.recordCount(), 0);
    f->hide();
}

TEST_F(OwnCompany, ThresholdWritesCarryTheirAudit) {
    // The audit text holds a date in the default locale's short format, so the locale is fixed
    // before the first write and used again to build the expected text.
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    // Highest audit id so far, 0 for an empty table; the final query reads only rows above it.
    const std::string before = dbs->scalar(dbs->company(), "select coalesce(max(id), 0) from actiuni_baza_date");
    TfrmEuCifraAfaceri* f = frmEuCifraAfaceri();
    f->show();
    f->ds.append();
    f->ds.field("data_schimbare_plafon").setValue(kvo::db::Value(QDate(2025, 1, 1)));
    f->ds.field("da_nu_tva_la_incasare").setValue(kvo::db::Value(true));
    f->ds.field("cifra_afaceri").setValue(kvo::db::Value(qint64(5500000)));
    f->ds.post();
    ASSERT_TRUE(f->ds.locate("data_schimbare_plafon", kvo::db::Value(QDate(2025, 1, 1))));
    f->ds.edit();
    f->ds.field("cifra_afaceri").setValue(kvo::db::Value(qint64(6000000)));
    f->ds.post();
    f->ds.edit();
    f->ds.field("da_nu_tva_la_incasare").setValue(kvo::db::Value(false));
    f->ds.post();
    EXPECT_EQ(f->ds.field("cifra_afaceri").asInt64(), 6000000);
    // Abort here does not mean failure: the row is already deleted, and the two checks below
    // confirm it.
    EXPECT_THROW(f->ds.remove(), kvo::db::Abort);  // done by the screen, with its audit
    EXPECT_FALSE(f->ds.locate("data_schimbare_plafon", kvo::db::Value(QDate(2025, 1, 1))));
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) from eu_cifra_afaceri where data_schimbare_plafon = '2025-01-01'"), "0");
    const std::string d = QLocale().toString(QDate(2025, 1, 1), QLocale::ShortFormat).toStdString();
    // Four writes give four audit rows in order. Each edit records the values after the change:
    // the amount goes from 5500000 to 6000000, then the flag turns False while the amount stays.
    // The deletion records the last values.
    EXPECT_EQ(dbs->rows(dbs->company(), "select actiune, emitent, eu_punct_lucru, obs from actiuni_baza_date where id > " +
                                            before + " order by id"),
              (Rows{{"adaugare/modificare in eu_cifra_afaceri", "KVO", "Sediu Bucuresti", d + " True 5500000"},
                    {"adaugare/modificare in eu_cifra_afaceri", "KVO", "Sediu Bucuresti", d + " True 6000000"},
                    {"adaugare/modificare in eu_cifra_afaceri", "KVO", "Sediu Bucuresti", d + " False 6000000"},
                    {"stergere in eu_cifra_afaceri", "KVO", "Sediu Bucuresti", d + " False 6000000"}}));
    f->hide();
    // The default locale is process-wide, so it is put back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(OwnCompany, FailingAuditLeavesTheThresholdUnchanged) {
    // Makes each insert into the audit table raise an error, so a threshold write can only be kept
    // if it is not tied to its audit row.
    dbs->exec(dbs->company(),
              "create function t_refuz_audit() returns trigger language plpgsql as $$ begin raise exception 'audit refuzat'; end $$;"
              "create trigger t_refuz_audit before insert on actiuni_baza_date for each row execute function t_refuz_audit()");
    TfrmEuCifraAfaceri* f = frmEuCifraAfaceri();
    f->show();
    ASSERT_TRUE(f->ds.locate("data_schimbare_plafon", kvo::db::Value(QDate(2024, 1, 1))));
    f->ds.edit();
    f->ds.field("cifra_afaceri").setValue(kvo::db::Value(qint64(1)));
    EXPECT_THROW(f->ds.post(), kvo::db::DbError);
    // The failed post keeps the row in edit mode with its values, so the edit has to be cancelled
    // before the deletion is tried.
    EXPECT_EQ(f->ds.state(), kvo::db::DatasetState::Edit);
    f->ds.cancelEdit();
    EXPECT_THROW(f->ds.remove(), kvo::db::DbError);
    // Covers both failed attempts: the amount is not 1, and the row still exists.
    EXPECT_EQ(dbs->rows(dbs->company(), "select cifra_afaceri::text from eu_cifra_afaceri where data_schimbare_plafon = '2024-01-01'"),
              (Rows{{"5000000"}}));
    EXPECT_FALSE(dm->dm().pgConn.inTransaction());
    // The trigger goes first, because PostgreSQL refuses to drop a function that a trigger still
    // depends on.
    dbs->exec(dbs->company(), "drop trigger t_refuz_audit on actiuni_baza_date; drop function t_refuz_audit()");
    f->hide();
}

}  // namespace
