// The Intrastat screens: the month dialog (proposal, write, OK only after
// the write) and the detail at the receipt date's rate, opened from the
// export screen, on the demo EUR receipt with transport and a discount.
#include "accounting/u_frmDeclIntrastat.h"
#include "accounting/u_frmDialogListaDeclaratieIntrastat.h"
#include "reports/u_exportScreen.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "test_connection.h"
#include "test_db.h"

#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPushButton>

namespace {

// Drives the month dialog and the detail screen against the company database and checks them
// through the one period they both write to data_list, which period() reads back. The first test
// calls propose() and ok() on its own dialog, then repeats ok() while a second connection holds
// the period lock. The second goes from the export screen's button to the detail, runs cauta() and
// compares the row it loads.
class Intrastat : public kvo::test::DmSuiteTest {
protected:
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
        // Keeps the refused write short: ok() against the held lock gives up after 300 ms.
        dmKvo->periodGuard().setWaitMs(300);
    }
    static void TearDownTestSuite() {
        // Screens are destroyed by the names they are registered under, before the base class
        // tears down what they were built on.
        for (const char* k : {"frmDeclIntrastat", "frmExportExcelViewDeclaratieIntrastat", "frmDialogListaDeclaratieIntrastat"})
            kvo::screens::destroy(QString::fromLatin1(k));
        DmSuiteTest::TearDownTestSuite();
    }
    // The recorder is shared by the suite, and the busy case compares its whole text list, so
    // earlier messages must go.
    void SetUp() override { services->clear(); }
    // concat_ws skips nulls, so a row with one date missing gives a single date without a comma.
    static std::string period() {
        return dbs->scalar(dbs->company(), "select concat_ws(',', data_incep, data_sf) from data_list");
    }
};

}  // namespace

TEST_F(Intrastat, MonthDialogProposesThePreviousMonthAndClosesOnlyAfterTheWrite) {
    TfrmDialogListaDeclaratieIntrastat d;
    struct Case {
        QDate today, proposed;
        const char* written;
    };
    // March 2024 leads to a leap-year 29 February, and January crosses into the previous year. The
    // edit holds the month's last day, while the row gets the first day too.
    const Case cases[] = {
        {{2024, 3, 10}, {2024, 2, 29}, "2024-02-01,2024-02-29"},
        {{2024, 1, 15}, {2023, 12, 31}, "2023-12-01,2023-12-31"},
    };
    for (const Case& c : cases) {
        d.propose(c.today);
        EXPECT_EQ(d.cxDateEdit1->date(), c.proposed);
        // The dialog is reused, so an Accepted left from the previous case would otherwise satisfy
        // the check.
        d.setResult(0);
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(period(), c.written);
    }
    // another operator holds the period row: the message, no OK, nothing written
    kvo::db::Connection other(kvo::test::settingsFor(dbs->company()));
    other.open();
    // The advisory lock lasts as long as its transaction; without begin it would be released as
    // soon as the select ended.
    other.exec(QStringLiteral("begin"));
    other.scalar(QStringLiteral("select pg_advisory_xact_lock(:k)"), {{QStringLiteral("k"), kvo::PeriodGuard::kLockKey}});
    d.setResult(0);
    // May differs from both months written above, so a stray write would show in period().
    d.cxDateEdit1->setDate(QDate(2024, 5, 20));
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(services->texts(), QStringList{kvo::PeriodBusyError::text()});
    other.exec(QStringLiteral("rollback"));
    EXPECT_EQ(period(), "2023-12-01,2023-12-31");
}

TEST_F(Intrastat, DetailAtTheReceiptDatesRateWithTransportAndDiscount) {
    // from the export screen: its dates go to the detail
    auto* screen = kvo::screens::instance<kvo::reports::ExportScreen>(QStringLiteral("frmExportExcelViewDeclaratieIntrastat"));
    ASSERT_NE(screen, nullptr);
    screen->setPeriod(QDate(2024, 2, 15), QDate(2024, 5, 10));
    screen->btnDetalii->click();
    auto* d = kvo::screens::existing<TfrmDeclIntrastat>(QStringLiteral("frmDeclIntrastat"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->cxDateEdit1->date(), QDate(2024, 2, 15));
    EXPECT_EQ(d->cxDateEdit2->date(), QDate(2024, 5, 10));
    EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("cxButton4"))->isVisible());

    ASSERT_TRUE(d->cauta()) << services->texts().join(QLatin1Char('|')).toStdString();
    // The search widens the start date to its whole month: 15 February becomes 1 to 29 February,
    // and the 10 May end is dropped.
    EXPECT_EQ(d->cxDateEdit1->date(), QDate(2024, 2, 1));
    EXPECT_EQ(d->cxDateEdit2->date(), QDate(2024, 2, 29));
    EXPECT_EQ(period(), "2024-02-01,2024-02-29");
    kvo::db::Query& q = d->dsDeclaratieIntrastat;
    ASSERT_EQ(q.recordCount(), 1);  // the domestic receipt and March's stay out
    EXPECT_EQ(q.field(QStringLiteral("nr_doc")).asString(), QStringLiteral("NI-2401"));
    EXPECT_EQ(q.field(QStringLiteral("moneda_factfi")).asString(), QStringLiteral("EUR"));
    struct Amount {
        const char* field;
        double value;
    };
    // 1000 EUR gives 4970 at 4.97 and 4975 at 4.975; adding 150 - 10 = 140 gives 5115, and 4970 +
    // 140 = 5110.
    const Amount amounts[] = {
        {"val_nir_moneda", 1000.00},
        {"curs_factfi", 4.97},
        {"val_factfi_lei_la_curs_data_factfi", 4970.00},
        {"curs_la_data_nir", 4.975},
        {"val_factfi_lei_la_curs_data_nir", 4975.00},
        {"val_alte_chelt_transport_discount_lei", 140.00},  // transport 150, discount -10
        {"val_factfi_lei_la_curs_data_nir_cu_transport_discount", 5115.00},
        {"valoare_nir", 4970.00},
        {"valoare_nir_t_d", 5110.00},
    };
    for (const Amount& a : amounts) EXPECT_NEAR(q.field(QString::fromLatin1(a.field)).asDouble(), a.value, 0.0001) << a.field;
    EXPECT_EQ(q.field(QStringLiteral("cod_nc")).asString(), QStringLiteral("84821010"));
    // q refers to a member of the screen, so the last check also needs close() to leave the object
    // alive.
    d->close();
    EXPECT_FALSE(q.isActive());
}
