// Currencies and rates: the rate fetch of a day (empty date, the forms a
// date box reads and a text that is no date, every currency of the table
// including retired ones, a day without rates, the same day twice) and the
// rate history re-read for each currency.
#include "masterdata/u_frmMoneda.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/grid/db_grid.h"

#include "kvo_dm_fixture.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>

namespace {

class Currency : public kvo::test::DmTest {
protected:
    void TearDown() override {
        kvo::screens::destroy(QStringLiteral("frmCurs"));
        kvo::screens::destroy(QStringLiteral("frmMoneda"));
        DmTest::TearDown();
    }
    std::string count(const std::string& where) const {
        return dbs->scalar(dbs->company(), "select count(*) from curs where " + where);
    }
    TfrmMoneda* shownMoneda() {
        TfrmMoneda* f = frmMoneda();
        f->show();
        return f;
    }
};

TEST_F(Currency, ShowSetsTodayAndEmptyDateIsRefused) {
    TfrmMoneda* f = shownMoneda();
    EXPECT_EQ(f->edDataCurs->text(), QDate::currentDate().toString("dd.MM.yyyy"));
    const std::string before = count("true");
    f->edDataCurs->clear();
    f->btnPreluareCursBNRClick();
    EXPECT_EQ(services.texts(), QStringList{"Data curs trebuie completata."});
    EXPECT_EQ(count("true"), before);
    f->hide();
}

TEST_F(Currency, TheRateDateReadsEveryFormADateBoxTakesAndNamesWhatIsNoDate) {
    TfrmMoneda* f = shownMoneda();
    struct Case {
        const char* typed;
        bool isDate;  // 3 March 2025
    };
    const Case cases[] = {{"03.03.2025", true}, {" 3.3.2025 ", true}, {"2025-03-03", true}, {"03/03/2025", true},
                          {"3-3-2025", true},   {"31.02.2025", false}, {"03.2025", false},  {"maine", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        services.clear();
        dbs->exec(dbs->company(), "delete from curs where data_curs = '2025-03-03'");
        f->edDataCurs->setText(QString::fromLatin1(c.typed));
        f->btnPreluareCursBNRClick();
        ASSERT_EQ(services.messages.size(), 1);
        if (c.isDate) {
            EXPECT_EQ(services.texts()[0], "S-au actualizat cursurile valutare pentru data 03.03.2025");
            EXPECT_EQ(f->edDataCurs->text(), "03.03.2025");
            EXPECT_EQ(count("data_curs = '2025-03-03'"), "2");
        } else {
            // not "must be filled in": it is filled in, with something that is no date
            EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
            EXPECT_EQ(services.texts()[0], "Data curs \"" + QString::fromLatin1(c.typed).trimmed() +
                                               "\" nu este o data. Scrieti data ca zz.ll.aaaa (de exemplu 03.03.2025).");
            EXPECT_EQ(count("data_curs = '2025-03-03'"), "0");
        }
    }
    f->hide();
}

TEST_F(Currency, FetchStoresEveryKnownCurrencyRetiredToo) {
    TfrmMoneda* f = shownMoneda();
    f->edDataCurs->setText("03.03.2025");
    f->btnPreluareCursBNRClick();
    EXPECT_EQ(services.texts(), QStringList{"S-au actualizat cursurile valutare pentru data 03.03.2025"});
    EXPECT_EQ(dbs->rows(dbs->company(), "select moneda, curs_bnr::text from curs where data_curs = '2025-03-03' order by moneda"),
              (std::vector<std::vector<std::string>>{{"EUR", "4.9771"}, {"USD", "4.7612"}}));

    // The same day again: the database refuses it, its message is shown
    // and nothing is added.
    services.clear();
    f->btnPreluareCursBNRClick();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
    EXPECT_TRUE(services.messages[0].text.contains("curs_pkey")) << services.messages[0].text.toStdString();
    EXPECT_EQ(count("data_curs = '2025-03-03'"), "2");
    f->hide();
}

TEST_F(Currency, DayWithoutRatesSaysSoAndStoresNothing) {
    TfrmMoneda* f = shownMoneda();
    f->edDataCurs->setText("05.03.2025");
    f->btnPreluareCursBNRClick();
    EXPECT_EQ(services.texts(), QStringList{"Nu s-a gasit niciun curs valutar BNR pentru data 05.03.2025."});
    EXPECT_EQ(count("data_curs = '2025-03-05'"), "0");
    f->hide();
}

TEST_F(Currency, HistoryFollowsTheCurrencyEachTimeNewestFirst) {
    TfrmMoneda* f = shownMoneda();
    f->grid()->setFilterSlotEnabled(kvo::grid::DbGrid::kInactiveSlot, false);  // USD is retired
    ASSERT_TRUE(f->ds.locate("moneda", kvo::db::Value("EUR")));
    f->btnCursClick();
    TfrmCurs* c = frmCurs();
    ASSERT_TRUE(c->isVisible());
    ASSERT_GE(c->ds.recordCount(), 2);
    c->ds.first();
    EXPECT_EQ(c->ds.field("moneda").asString(), "EUR");
    QDate previous = c->ds.field("data_curs").asDate();
    for (c->ds.next(); !c->ds.eof(); c->ds.next()) {
        EXPECT_LT(c->ds.field("data_curs").asDate(), previous);
        previous = c->ds.field("data_curs").asDate();
    }

    // "Curs" on USD while the history is open: USD's rows.
    ASSERT_TRUE(f->ds.locate("moneda", kvo::db::Value("USD")));
    f->btnCursClick();
    ASSERT_GE(c->ds.recordCount(), 1);
    for (c->ds.first(); !c->ds.eof(); c->ds.next()) EXPECT_EQ(c->ds.field("moneda").asString(), "USD");
    EXPECT_EQ(c->moneda(), "USD");
    c->hide();
    f->hide();
}

}  // namespace
