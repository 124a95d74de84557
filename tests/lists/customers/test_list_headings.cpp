// The headings of the list pages: every run prints the period of its own run
// (the period row the page reads is read again in the run's transaction,
// whatever an earlier run or another operator left), with its dates written
// as the rows write theirs (dd.mm.yyyy), and the company as it is now; and the
// reporting currency of the markup lists goes with the period, so another
// operator cannot change it between the choice and the read.
#include "lists/customers/u_frmListClienti_FNeinc.h"
#include "lists/customers/u_frmList_Clienti_Balante.h"
#include "lists/customers/u_frmList_Clienti_Moneda_Raportare.h"
#include "lists/customers/u_frmList_Clienti_Vinzari.h"

#include "core/data/u_periodGuard.h"

#include "list_screen_fixture.h"
#include "test_connection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <functional>

using kvo::lists::ListReportScreen;

namespace {

class ListHeadings : public kvo::test::ListScreenSuite {
protected:
    void SetUp() override {
        ListScreenSuite::SetUp();
        readText = true;
    }
    // OK for `code` with the two date edits as the operator set them.
    void runWith(ListReportScreen* screen, const QString& code, const QDate& d1, const QDate& d2) {
        chooser.code = code;
        screen->formShow();
        screen->cxDateEdit1->setDate(d1);
        screen->cxDateEdit2->setDate(d2);
        screen->runOk();
        QApplication::processEvents();
    }
    // Another operator's write of the shared row (own session and guard).
    static void otherOperatorWrites(const kvo::PeriodRow& row) {
        kvo::db::Connection c(kvo::test::settingsFor(dbs->company()));
        kvo::PeriodGuard().write(c, row);
    }
};

// Tick lists that let another operator act while the first one is shown.
class TickListsMeanwhile : public kvo::test::ScriptedTickLists {
public:
    std::function<void()> meanwhile;
    kvo::TickListOutcome showTickList(const kvo::TickListRequest& request) override {
        if (meanwhile) meanwhile();
        meanwhile = {};
        return ScriptedTickLists::showTickList(request);
    }
};

const QRegularExpression kIsoDate(QStringLiteral("\\b\\d{4}-\\d{2}-\\d{2}\\b"));

}  // namespace

TEST_F(ListHeadings, EachRunPrintsItsOwnPeriod) {
    // One screen of each date family; each runs for three periods, latest
    // first, and between two runs another operator leaves a period of his
    // own in the shared row and the company is renamed.
    const struct {
        const char* what;
        ListReportScreen* screen;
        QString code;
        std::function<QString(const QDate&, const QDate&)> heading;
    } cases[] = {
        {"receivables at a date", frmListClienti_FNeinc(), QStringLiteral("CLFNeincValCliC"),
         [](const QDate& d1, const QDate& d2) {
             return QStringLiteral("Documente pana la %1, incasari pana la %2")
                 .arg(d1.toString(QStringLiteral("dd.MM.yyyy")), d2.toString(QStringLiteral("dd.MM.yyyy")));
         }},
        {"sales of a period", frmList_Clienti_Vinzari(), QStringLiteral("CLVanzProdC25R3"),
         [](const QDate& d1, const QDate& d2) {
             return QStringLiteral("Perioada %1 - %2")
                 .arg(d1.toString(QStringLiteral("dd.MM.yyyy")), d2.toString(QStringLiteral("dd.MM.yyyy")));
         }},
        {"balances of a period", frmList_Clienti_Balante(), QStringLiteral("CLBalCCli31R3"),
         [](const QDate& d1, const QDate& d2) {
             return QStringLiteral("Perioada %1 - %2")
                 .arg(d1.toString(QStringLiteral("dd.MM.yyyy")), d2.toString(QStringLiteral("dd.MM.yyyy")));
         }},
    };
    const QList<std::pair<QDate, QDate>> periods{{QDate(2025, 3, 1), QDate(2025, 3, 31)},
                                                 {QDate(2025, 2, 1), QDate(2025, 2, 28)},
                                                 {QDate(2025, 1, 1), QDate(2025, 1, 31)}};
    const QString company = scalar(QStringLiteral("select eu from eu"));
    int renamed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [start, end] : periods) {
            const QString name = QStringLiteral("Firma %1 SRL").arg(++renamed);
            dmKvo->conKvo.exec(QStringLiteral("update eu set eu = :e"), {{QStringLiteral("e"), name}});
            // the receivables screen's two edits are two dates "up to"
            const QDate d1 = c.code == QLatin1String("CLFNeincValCliC") ? end : start;
            printed.clear();
            services->clear();
            runWith(c.screen, c.code, d1, end);
            ASSERT_EQ(printed.size(), 1) << services->texts().join(QLatin1Char('|')).toStdString();
            const QString text = printed[0].text;
            EXPECT_TRUE(text.contains(c.heading(d1, end))) << c.heading(d1, end).toStdString() << "\n"
                                                           << text.left(600).toStdString();
            EXPECT_FALSE(text.contains(kIsoDate)) << text.left(600).toStdString();
            EXPECT_TRUE(text.contains(name)) << text.left(300).toStdString();
            kvo::PeriodRow others;
            others.data_incep = others.data_incep_f = others.data_incep_bal = QDate(2019, 6, 1);
            others.data_sf = others.data_sf_f = others.data_sf_bal = QDate(2019, 6, 30);
            otherOperatorWrites(others);
        }
    }
    dmKvo->conKvo.exec(QStringLiteral("update eu set eu = :e"), {{QStringLiteral("e"), company}});
}

TEST_F(ListHeadings, TheReportingCurrencyGoesWithThePeriod) {
    // The operator chooses EUR; while his partner tick list is open another
    // operator leaves USD in the shared row. The page is in EUR.
    TfrmList_Clienti_Moneda_Raportare* f = frmList_Clienti_Moneda_Raportare();
    TickListsMeanwhile ticks;
    ticks.script = {{true, {QStringLiteral("Alfa Distributie SRL")}}};
    services->selection = &ticks;
    ticks.meanwhile = [] {
        kvo::PeriodRow usd;
        usd.moneda_raportare = QStringLiteral("USD");
        otherOperatorWrites(usd);
    };
    connection = QStringLiteral("RvCon_dsview_adaos_articol");
    fields = {"articol", "moneda_raportare"};
    chooser.code = QStringLiteral("CLAdaosGrProdusMon");
    f->formShow();
    f->cxDateEdit1->setDate(QDate(2025, 3, 1));
    f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    f->DBEdit33->setText(QStringLiteral("EUR"));
    f->chp->setChecked(true);
    f->runOk();
    f->chp->setChecked(false);
    ASSERT_EQ(ticks.shown.size(), 1);
    ASSERT_EQ(printed.size(), 1) << services->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(printed[0].values.isEmpty());
    for (const QString& v : printed[0].values) EXPECT_TRUE(v.endsWith(QStringLiteral("|EUR"))) << v.toStdString();
    EXPECT_TRUE(printed[0].values.contains(QStringLiteral("Laptop Dell Latitude|EUR"))) << printed[0].values.join(' ').toStdString();
}
