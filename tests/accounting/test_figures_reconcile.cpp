// The accounting pages an accountant files, read back from their PDF text
// and compared to the cent with sums computed here over the ledger's own
// tables (conta_sold, doc_contare, doc, doc_fin, curs): the trial balances
// of every month of the demo ledger (they balance; synthetic = analytic;
// the currency page totals lei only; the balances stored per work point),
// the group's balance (the sum of its members), the debtor and creditor
// balances (the trial balance's debtor accounts, opening balances included)
// and the exchange differences. Two runs of one code with two periods and
// two options: nothing of the first survives on the second's pages.
#include "accounting/u_frmBalanta_Debitori.h"
#include "accounting/u_frmListeBalanteContabile.h"
#include "accounting/u_frmListeContabileLaData.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "report_suite_test.h"
#include "printed_pages.h"
#include "qstring_print.h"
#include "reconcile.h"
#include "test_db.h"

#include "platform/db/decimal.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>

namespace {

using kvo::test::PrintedPage;
using kvo::test::lastAmountsOnLine;

QString cents(const std::string& v) { return kvo::db::Decimal::fromString(QString::fromStdString(v)).toString(2); }

// D - C of two printed amounts.
QString net(const QString& d, const QString& c) {
    return (kvo::db::Decimal::fromString(d) - kvo::db::Decimal::fromString(c)).toString(2);
}

// The trial balance of the month starting `m0` over a company's tables, as
// the analytic page totals it: opening D/C (the year's opening rows), the
// year's turnover before the month D/C, the month's D/C, the total sums D/C
// and the final balances D/C, each account's netted balance shown on the
// side its kind (conts.prez_sold_bal) asks for.
std::string trialBalanceSql(const std::string& m0) {
    const std::string ys = "date_trunc('year', date '" + m0 + "')::date";
    const std::string m1 = "(date '" + m0 + "' + interval '1 month - 1 day')::date";
    return "with o as (select conts, conta, sold_db_lei as db, sold_cr_lei as cr from conta_sold where data_sold = " +
           ys + " - 1),"
           " p as (select * from doc_contare where data_doc between " + ys + " and " + m1 + "),"
           " n as (select conts, sum(x) as x from (select conts, conta, db - cr as x from o"
           "        union all select conts_db, conta_db, valoare_lei from p"
           "        union all select conts_cr, conta_cr, -valoare_lei from p) u group by conts, conta)"
           " select (select coalesce(sum(db), 0) from o), (select coalesce(sum(cr), 0) from o),"
           " (select coalesce(sum(valoare_lei), 0) from p where data_doc < date '" + m0 + "'),"
           " (select coalesce(sum(valoare_lei), 0) from p where data_doc < date '" + m0 + "'),"
           " (select coalesce(sum(valoare_lei), 0) from p where data_doc >= date '" + m0 + "'),"
           " (select coalesce(sum(valoare_lei), 0) from p where data_doc >= date '" + m0 + "'),"
           " (select coalesce(sum(db), 0) from o) + (select coalesce(sum(valoare_lei), 0) from p),"
           " (select coalesce(sum(cr), 0) from o) + (select coalesce(sum(valoare_lei), 0) from p),"
           " (select sum(case k.prez_sold_bal when 'D' then n.x when 'C' then 0 else greatest(n.x, 0) end)"
           "    from n left join conts k on k.conts = n.conts),"
           " (select sum(case k.prez_sold_bal when 'D' then 0 when 'C' then -n.x else greatest(-n.x, 0) end)"
           "    from n left join conts k on k.conts = n.conts)";
}

}  // namespace

class Figures : public kvo::test::ReportSuiteTest {
protected:
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        kvo::setReportContext(&chooser);
    }
    void SetUp() override {
        services->clear();
        printed.clear();
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            printed << kvo::test::recordPage(p, page);
        };
        exec("update config_kvo set cod_cci_verificare_contare = null");
    }
    void TearDown() override { services->onReportRun = nullptr; }

    static void exec(const std::string& sql) { dbs->exec(dbs->company(), sql); }
    // The first row of `sql` on a database, each column to the cent.
    static QStringList row(const std::string& database, const std::string& sql) {
        QStringList out;
        const auto rows = dbs->rows(database, sql);
        if (!rows.empty())
            for (const std::string& v : rows.front()) out << cents(v.empty() ? "0" : v);
        return out;
    }
    static QStringList companyRow(const std::string& sql) { return row(dbs->company(), sql); }

    // A trial balance code for the month of `day`, as the chooser opens it.
    void balance(const QString& code, const QDate& day, const QString& filter = QString()) {
        chooser.application = QStringLiteral("Contabilitate");
        chooser.cls = QStringLiteral("Balante");
        chooser.code = code;
        TfrmListeBalanteContabile* s = frmListeBalanteContabile();
        s->configureForCode(code);
        s->setPeriod(day, QDate());
        s->chbxls->setChecked(false);
        s->chcont->setChecked(false);
        s->Edit1->setText(filter);
        s->runOk();
    }
    const PrintedPage* page(const QString& name) const {
        for (const PrintedPage& p : printed)
            if (p.page == name) return &p;
        return nullptr;
    }
    QStringList errors() const {
        QStringList out;
        for (const auto& m : services->messages)
            if (m.kind == kvo::screens::MessageKind::Error) out << m.text;
        return out;
    }

    // Opening balances of the year 2025 on debtor accounts: one stored per
    // debtor (542 Marin Andrei, 700.00 D), one without a partner (462, 300.00 C).
    static void addOpeningBalancesOfDebtors() {
        exec("insert into conta_sold (data_sold, conts, conta, moneda, deb_cred, sold_db, sold_cr, sold_db_lei, sold_cr_lei,"
             " sold_db_recalc, sold_cr_recalc, sold_db_lei_recalc, sold_cr_lei_recalc) values"
             " ('2024-12-31', '542', '01', 'Lei', 'Marin Andrei', 700, 0, 700, 0, 700, 0, 700, 0),"
             " ('2024-12-31', '462', '01', 'Lei', null, 0, 300, 0, 300, 0, 300, 0, 300)");
    }
    // The debtor balances screen for the centralised page, every partner.
    TfrmBalanta_Debitori* debtorBalances() {
        chooser.application = QStringLiteral("Mijloace Fixe");
        chooser.cls = QStringLiteral("Debitori");
        chooser.code = QStringLiteral("LBalDC");
        TfrmBalanta_Debitori* s = frmBalanta_Debitori();
        s->fillPartners();
        s->Edit1->clear();
        s->Edit2->clear();
        s->chbxls->setChecked(false);
        return s;
    }

    inline static kvo::test::FakeChooser chooser{"Contabilitate", {}, "Balante"};
    QList<PrintedPage> printed;
};

// Every month of the demo ledger: the analytic page's totals are the
// ledger's own sums, every pair of columns balances, the synthetic page
// totals the same as the analytic one.
TEST_F(Figures, TheTrialBalanceOfEveryMonthBalancesAndEqualsTheLedger) {
    for (const char* m0 : {"2025-01-01", "2025-02-01", "2025-03-01"}) {
        SCOPED_TRACE(m0);
        const QDate day = QDate::fromString(QString::fromLatin1(m0), Qt::ISODate).addDays(9);
        printed.clear();
        balance(QStringLiteral("ListaBalALei"), day);
        const PrintedPage* a = page(QStringLiteral("Balanta_A"));
        ASSERT_NE(a, nullptr);
        const QStringList totals = lastAmountsOnLine(a->text, QStringLiteral("Total"));
        EXPECT_EQ(totals, companyRow(trialBalanceSql(m0))) << a->text.toStdString();
        ASSERT_EQ(totals.size(), 10);
        for (int i = 0; i < 10; i += 2) EXPECT_EQ(totals[i], totals[i + 1]) << "column pair " << i / 2;
        EXPECT_TRUE(a->text.contains(day.toString(QStringLiteral("MM.yyyy"))));

        printed.clear();
        balance(QStringLiteral("ListaBal"), day);
        const PrintedPage* s = page(QStringLiteral("Balanta_S"));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(lastAmountsOnLine(s->text, QStringLiteral("Total")), totals);
    }
}

// The currency balance totals its lei columns only (over all accounts,
// balanced); a currency column is never added across currencies.
TEST_F(Figures, TheCurrencyBalanceTotalsLeiColumnsOnly) {
    balance(QStringLiteral("ListBalAValuta"), QDate(2025, 3, 20));
    const PrintedPage* p = page(QStringLiteral("Balanta_A_Valuta_Total"));
    ASSERT_NE(p, nullptr);
    const QStringList ledger = companyRow(trialBalanceSql("2025-03-01"));
    // opening D/C and final D/C in lei
    EXPECT_EQ(lastAmountsOnLine(p->text, QStringLiteral("Total")),
              QStringList({ledger[0], ledger[1], ledger[8], ledger[9]}))
        << p->text.toStdString();
    // the EUR bank account's own row still shows its currency
    EXPECT_EQ(kvo::test::amountsOnLine(p->text, QStringLiteral("Banca - EUR")).value(0), QStringLiteral("5000.00"));
}

// The balances of the previous month's end stored per work point are
// summed per account ("Solduri precedente").
TEST_F(Figures, EarlierBalancesStoredPerWorkPointAreSummed) {
    exec("insert into conta_sold (data_sold, conts, conta, moneda, eu_punct_lucru, sold_db, sold_cr, sold_db_lei,"
         " sold_cr_lei, sold_db_recalc, sold_cr_recalc, sold_db_lei_recalc, sold_cr_lei_recalc)"
         " select data_sold, conts, conta, moneda, w.pl, round(sold_db * w.k, 2), round(sold_cr * w.k, 2),"
         "  round(sold_db_lei * w.k, 2), round(sold_cr_lei * w.k, 2), round(sold_db_recalc * w.k, 2),"
         "  round(sold_cr_recalc * w.k, 2), round(sold_db_lei_recalc * w.k, 2), round(sold_cr_lei_recalc * w.k, 2)"
         "  from conta_sold cross join (values ('Sediu Bucuresti', 0.7), ('Punct lucru Cluj', 0.3)) w (pl, k)"
         " where data_sold = '2025-02-28' and conts in ('5311', '4427') and eu_punct_lucru is null;"
         "delete from conta_sold where data_sold = '2025-02-28' and conts in ('5311', '4427') and eu_punct_lucru is null");
    balance(QStringLiteral("ListaBalASoldAnt"), QDate(2025, 3, 5));
    const PrintedPage* p = page(QStringLiteral("Balanta_A_SolduriPrecedente"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(lastAmountsOnLine(p->text, QStringLiteral("Total")).mid(0, 2),
              companyRow("select sum(sold_db_lei_recalc), sum(sold_cr_lei_recalc) from conta_sold"
                         " where data_sold = '2025-02-28'"))
        << p->text.toStdString();
    EXPECT_EQ(kvo::test::amountsOnLine(p->text, QStringLiteral("Casa sediu")).value(0),
              QString::fromStdString(dbs->scalar(dbs->company(), "select sum(sold_db_lei_recalc) from conta_sold"
                                                                 " where data_sold = '2025-02-28' and conts = '5311'")));
    exec("delete from conta_sold where data_sold = '2025-02-28' and eu_punct_lucru is not null");
}

// The group's balance is the sum of its members' own ledgers.
TEST_F(Figures, TheGroupBalanceIsTheSumOfItsMembers) {
    balance(QStringLiteral("ListaBalALei_Holding"), QDate(2025, 3, 12));
    const PrintedPage* p = page(QStringLiteral("Balanta_A_Holding"));
    ASSERT_NE(p, nullptr);
    // the members are kvo1 (whose copy runs the report) and kvo2, read from their own databases
    QList<kvo::db::Decimal> sum(10);
    for (const std::string db : {"kvo1", "kvo2"}) {
        const QStringList r = row(db, trialBalanceSql("2025-03-01"));
        ASSERT_EQ(r.size(), 10);
        for (int i = 0; i < 10; ++i) sum[i] = sum[i] + kvo::db::Decimal::fromString(r[i]);
    }
    // the page: opening, month, total sums and final balances (no earlier turnover)
    QStringList expected;
    for (int i : {0, 1, 4, 5, 6, 7, 8, 9}) expected << sum[i].toString(2);
    EXPECT_EQ(lastAmountsOnLine(p->text, QStringLiteral("Total")), expected) << p->text.toStdString();
    EXPECT_TRUE(p->text.contains(QStringLiteral("KVO Servicii SRL")));
}

// A trial balance printed after another: each page carries its own run's
// month, remark, names and rows (the posting check of the open month marks
// March only; February is before it).
TEST_F(Figures, APageCarriesOnlyItsOwnRun) {
    exec("update config_kvo set cod_cci_verificare_contare = 'RO12345678'");
    struct Run {
        QString code;
        QDate day;
        QString filter;
    };
    struct Case {
        Run first, second;
    };
    const Case cases[] = {
        {{"ListaBalALei", QDate(2025, 3, 10), ""}, {"ListaBalA", QDate(2025, 2, 10), ""}},
        {{"ListaBalA", QDate(2025, 3, 10), "5%"}, {"ListaBalA", QDate(2025, 2, 10), ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.first.code + " then " + c.second.code).toStdString());
        printed.clear();
        balance(c.first.code, c.first.day, c.first.filter);
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_TRUE(printed.last().text.contains(QStringLiteral("Balanta cu erori"))) << printed.last().text.toStdString();
        printed.clear();
        balance(c.second.code, c.second.day, c.second.filter);
        ASSERT_EQ(printed.size(), 2);
        for (const PrintedPage& p : printed) {
            SCOPED_TRACE(p.page.toStdString());
            EXPECT_FALSE(p.text.contains(QStringLiteral("Balanta cu erori"))) << p.text.toStdString();
            EXPECT_FALSE(p.text.contains(QStringLiteral("Nelistate")));
            EXPECT_TRUE(p.text.contains(QStringLiteral("02.2025")));
            EXPECT_FALSE(p.text.contains(QStringLiteral("03.2025")));
            EXPECT_TRUE(p.text.contains(QStringLiteral("Capital subscris varsat")));  // no filter now
        }
        EXPECT_EQ(lastAmountsOnLine(printed[0].text, QStringLiteral("Total")), companyRow(trialBalanceSql("2025-02-01")));
    }
}

// The debtors' and creditors' balances agree with the trial balance's
// debtor accounts, opening balances of the year included (one stored per
// debtor, one not split).
TEST_F(Figures, DebtorBalancesAgreeWithTheTrialBalance) {
    addOpeningBalancesOfDebtors();
    exec("update conta_sold set sold_cr = sold_cr + 400, sold_cr_lei = sold_cr_lei + 400, sold_cr_recalc ="
         " sold_cr_recalc + 400, sold_cr_lei_recalc = sold_cr_lei_recalc + 400"
         " where data_sold = '2024-12-31' and conts = '117'");
    TfrmBalanta_Debitori* s = debtorBalances();
    s->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    s->runOk();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    const PrintedPage* p = page(QStringLiteral("Balanta_deb_cred_centralizata"));
    ASSERT_NE(p, nullptr);
    // opening D, C, turnover D, C, final D, C
    const QStringList t = lastAmountsOnLine(p->text, QStringLiteral("Total"));
    ASSERT_EQ(t.size(), 6) << p->text.toStdString();
    // the ledger's own figures of the debtor accounts: the opening balance
    // at 1 March (stored opening + January and February), March's turnover
    const std::string debtors = "(select conts from conts where da_nu_deb_cred)";
    const QStringList ledger = companyRow(
        "with m as (select conts_db as conts, valoare_lei as v, data_doc from doc_contare where conts_db in " + debtors +
        " and data_doc between '2025-01-01' and '2025-03-31'"
        " union all select conts_cr, -valoare_lei, data_doc from doc_contare where conts_cr in " + debtors +
        " and data_doc between '2025-01-01' and '2025-03-31')"
        " select (select coalesce(sum(sold_db_lei - sold_cr_lei), 0) from conta_sold where data_sold = '2024-12-31'"
        "         and conts in " + debtors + ") + (select coalesce(sum(v), 0) from m where data_doc < '2025-03-01'),"
        " (select coalesce(sum(v), 0) from m where data_doc >= '2025-03-01' and v > 0),"
        " (select coalesce(-sum(v), 0) from m where data_doc >= '2025-03-01' and v < 0),"
        " (select coalesce(sum(sold_db_lei - sold_cr_lei), 0) from conta_sold where data_sold = '2024-12-31'"
        "         and conts in " + debtors + ") + (select coalesce(sum(v), 0) from m)");
    EXPECT_EQ(QStringList({net(t[0], t[1]), t[2], t[3], net(t[4], t[5])}), ledger);
    // and the trial balance of March, its debtor accounts
    const QStringList balanceRow = companyRow(
        "select sum(sold_db_init_lei - sold_cr_init_lei + total_rulaj_db_ant_lei - total_rulaj_cr_ant_lei),"
        " sum(rulaj_db_lei), sum(rulaj_cr_lei), sum(sold_db_lei - sold_cr_lei)"
        " from o_contab_bal_a('2025-03-01', '2025-03-30') where conts in " + debtors);
    EXPECT_EQ(ledger, balanceRow);
    exec("delete from conta_sold where data_sold = '2024-12-31' and conts in ('542', '462');"
         "update conta_sold set sold_cr = sold_cr - 400, sold_cr_lei = sold_cr_lei - 400, sold_cr_recalc ="
         " sold_cr_recalc - 400, sold_cr_lei_recalc = sold_cr_lei_recalc - 400"
         " where data_sold = '2024-12-31' and conts = '117'");
}

namespace {

// The exchange differences of a month, computed here from the documents, the
// settlements and the rates: each open foreign-currency remainder as it
// stands at the end of the month's last day, at that day's rate against the
// rate it is carried at (its own within the month, the previous month-end's
// revaluation before). One row per side (customers, suppliers): the sum of
// the differences, the gains and the losses in lei (a rise of the rate is a
// gain on a customer's remainder, a loss on a supplier's).
std::string exchangeDifferencesSql(const std::string& m0, const std::string& m1) {
    const std::string rate = "(select k.curs_bnr::numeric from curs k where k.moneda = d.moneda and k.data_curs <= ";
    return "with d as (select t.urm_incasare, round((d.val_mon - coalesce((select sum(f.val_com) from doc_fin f"
           "   where f.data_doc_com = d.data_doc and f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc"
           "   and f.data_doc_fin <= '" + m1 + "'), 0))"
           " * (" + rate + "'" + m1 + "' order by k.data_curs desc limit 1)"
           "  - case when d.data_doc >= '" + m0 + "' then coalesce(d.curs, " + rate + "d.data_doc order by k.data_curs desc limit 1))"
           "         else " + rate + "date '" + m0 + "' - 1 order by k.data_curs desc limit 1) end), 2) as dif"
           " from doc d join tip_doc t on t.tip_doc = d.tip_doc and (t.urm_incasare or t.urm_plata)"
           " where d.moneda <> 'Lei' and d.data_doc <= '" + m1 + "' and d.data_anulare is null"
           " and d.conts_doc in (select conts from conts where da_nu_disponibilitati))"
           " select urm_incasare, sum(dif),"
           " sum(case when urm_incasare then greatest(dif, 0) else greatest(-dif, 0) end),"
           " sum(case when urm_incasare then greatest(-dif, 0) else greatest(dif, 0) end)"
           " from d where dif <> 0 group by urm_incasare";
}

// A page of the differences against the sums of exchangeDifferencesSql: the
// customers' and the suppliers' totals apart, gains apart from losses, all
// in lei.
void expectExchangeDifferencePage(const QString& text, const std::vector<std::vector<std::string>>& sums) {
    kvo::db::Decimal g, l;
    for (const auto& r : sums) {
        const QString side = r[0] == "t" ? QStringLiteral("Clienti") : QStringLiteral("Furnizori");
        SCOPED_TRACE(side.toStdString());
        EXPECT_EQ(kvo::test::amountsOnLine(text, "Total " + side + " (Lei)"),
                  (QStringList{cents(r[1]), cents(r[2]), cents(r[3])}))
            << text.toStdString();
        g = g + kvo::db::Decimal::fromString(QString::fromStdString(r[2]));
        l = l + kvo::db::Decimal::fromString(QString::fromStdString(r[3]));
    }
    EXPECT_EQ(kvo::test::amountsOnLine(text, QStringLiteral("Total castiguri")), QStringList{g.toString(2)});
    EXPECT_EQ(kvo::test::amountsOnLine(text, QStringLiteral("Total pierderi")), QStringList{l.toString(2)});
    EXPECT_FALSE(text.contains(QStringLiteral("Total EUR")));  // no lei amount under a currency's name
}

// The remainder and the difference a document's row prints: the last three
// amounts of its line (a difference is a gain or a loss beside it).
QStringList remainderAndDifference(const QString& text, const QString& doc) {
    const QStringList a = kvo::test::amountsOnLine(text, doc);
    return a.size() >= 3 ? a.mid(a.size() - 3, 2) : a;
}

}  // namespace

// The exchange differences at a month's end: each open foreign-currency
// remainder at the month-end rate against the rate it is carried at (its
// own within the month, the previous month-end's revaluation before).
TEST_F(Figures, ExchangeDifferencesOfTheMonth) {
    chooser.application = QStringLiteral("Contabilitate");
    chooser.code = QStringLiteral("LDifCurs");
    struct Case {
        QDate day;
        std::string m0, m1;
        QString r005;  // the demo invoice R005: 500 EUR in February, 250 after its collection of 12 March
    };
    const Case cases[] = {{QDate(2025, 2, 14), "2025-02-01", "2025-02-28", "1.35"},
                          {QDate(2025, 3, 3), "2025-03-01", "2025-03-31", "-0.13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m0);
        printed.clear();
        TfrmListeContabileLaData* s = frmListeContabileLaData();
        s->chbxls->setChecked(false);
        s->setPeriod(QDate(), c.day);
        s->runOk();
        ASSERT_EQ(printed.size(), 1) << errors().join(QLatin1Char('\n')).toStdString();
        const QString& text = printed[0].text;
        expectExchangeDifferencePage(text, dbs->rows(dbs->company(), exchangeDifferencesSql(c.m0, c.m1)));
        // the row ends with its remainder, its difference, then its gain or its loss
        EXPECT_EQ(remainderAndDifference(text, QStringLiteral("R005")).value(1), c.r005) << text.toStdString();
    }
}

// The month's last day counts: an invoice dated on it is valued, a part
// collected on it leaves the remainder (so it is not revalued twice), and
// the next month revalues what the last day left, from the rate booked.
TEST_F(Figures, ExchangeDifferencesCoverTheMonthsLastDay) {
    exec("insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, conts_doc, conta_doc) values"
         " ('2025-03-31', 'FactCI', 'DC-31', 'Gamma Service SRL', 'EUR', 4.9700, 500.00, '4111', '4111.02'),"
         " ('2025-03-31', 'B_Banca', 'DC-B31', 'Gamma Service SRL', 'EUR', 4.9763, 100.00, NULL, NULL);"
         "insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com)"
         " values ('2025-03-31', 'B_Banca', 'DC-B31', '2025-01-01', 'FactCI', 'R005', 100.00);"
         "insert into curs (data_curs, moneda, curs_bnr) values ('2025-04-30', 'EUR', 5.0100)");
    chooser.application = QStringLiteral("Contabilitate");
    chooser.code = QStringLiteral("LDifCurs");
    TfrmListeContabileLaData* s = frmListeContabileLaData();
    s->chbxls->setChecked(false);
    struct Case {
        QDate day;
        std::string m0, m1;
        QStringList dc31, r005;  // remainder and difference of each
    };
    const Case cases[] = {
        // 500 x (4.9763 - 4.9700); R005: 150 left x (4.9763 - 4.9768)
        {QDate(2025, 3, 20), "2025-03-01", "2025-03-31", {"500.00", "3.15"}, {"150.00", "-0.08"}},
        // April from March's closing rate: 500 x (5.0100 - 4.9763), 150 x the same
        {QDate(2025, 4, 2), "2025-04-01", "2025-04-30", {"500.00", "16.85"}, {"150.00", "5.06"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m0);
        printed.clear();
        s->setPeriod(QDate(), c.day);
        s->runOk();
        ASSERT_EQ(printed.size(), 1) << errors().join(QLatin1Char('\n')).toStdString();
        const QString& text = printed[0].text;
        expectExchangeDifferencePage(text, dbs->rows(dbs->company(), exchangeDifferencesSql(c.m0, c.m1)));
        EXPECT_EQ(remainderAndDifference(text, QStringLiteral("DC-31")), c.dc31) << text.toStdString();
        EXPECT_EQ(remainderAndDifference(text, QStringLiteral("R005")), c.r005);
    }
    exec("delete from doc_fin where nr_doc_fin = 'DC-B31'; delete from doc where nr_doc in ('DC-31', 'DC-B31');"
         "delete from curs where data_curs = '2025-04-30' and moneda = 'EUR'");
}

// Debtor and creditor balances over every month of the demo ledger and over
// a period that crosses 1 January, with opening balances stored at the year
// start (one per debtor, one without a partner): a month's page equals the
// trial balance's debtor accounts, gross and net; the period over the year
// start ends on the ledger's balance (the new year's opening balances and
// its postings), its turnover is the period's postings and it opens where
// they lead back from; the opening balance without a partner has a line of
// its own.
TEST_F(Figures, DebtorBalancesOverEveryMonthAndAcrossTheYearStart) {
    addOpeningBalancesOfDebtors();
    TfrmBalanta_Debitori* s = debtorBalances();
    const auto totals = [&](const QDate& d0, const QDate& d1) {
        printed.clear();
        s->setPeriod(d0, d1);
        s->runOk();
        EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
        const PrintedPage* p = page(QStringLiteral("Balanta_deb_cred_centralizata"));
        return p ? std::pair{lastAmountsOnLine(p->text, QStringLiteral("Total")), p->text} : std::pair{QStringList(), QString()};
    };
    const std::string debtors = "(select conts from conts where da_nu_deb_cred)";
    for (const char* m0 : {"2025-01-01", "2025-02-01", "2025-03-01"}) {
        SCOPED_TRACE(m0);
        const QDate d0 = QDate::fromString(QString::fromLatin1(m0), Qt::ISODate);
        const QStringList t = totals(d0, d0.addMonths(1).addDays(-1)).first;
        ASSERT_EQ(t.size(), 6);
        // the trial balance's debtor accounts: opening D/C (netted per account as it shows them),
        // turnover, final D/C
        const std::string b = "from o_contab_bal_a('" + std::string(m0) + "', '" + std::string(m0) + "') where conts in " + debtors;
        const std::string open = "(sold_db_init_lei - sold_cr_init_lei + total_rulaj_db_ant_lei - total_rulaj_cr_ant_lei)";
        EXPECT_EQ(t, companyRow("select coalesce(sum(greatest(" + open + ", 0)), 0), coalesce(sum(greatest(-" + open +
                                ", 0)), 0), coalesce(sum(rulaj_db_lei), 0), coalesce(sum(rulaj_cr_lei), 0),"
                                " coalesce(sum(sold_db_lei), 0), coalesce(sum(sold_cr_lei), 0) " + b));
    }
    // 15 December 2024 to 28 February 2025
    const auto [t, text] = totals(QDate(2024, 12, 15), QDate(2025, 2, 28));
    ASSERT_EQ(t.size(), 6) << text.toStdString();
    const QStringList ledger = companyRow(
        "with n as (select conts, conta, coalesce(nullif(deb_cred, ''), '-') as p, sold_db_lei - sold_cr_lei as x"
        "   from conta_sold where data_sold = '2024-12-31' and conts in " + debtors +
        " union all select conts_db, conta_db, coalesce(nullif(deb_cred, ''), '~'), valoare_lei from doc_contare"
        "   where conts_db in " + debtors + " and data_doc between '2025-01-01' and '2025-02-28'"
        " union all select conts_cr, conta_cr, coalesce(nullif(deb_cred, ''), '~'), -valoare_lei from doc_contare"
        "   where conts_cr in " + debtors + " and data_doc between '2025-01-01' and '2025-02-28'),"
        " f as (select sum(x) as x from n group by conts, conta, p)"
        " select (select coalesce(sum(valoare_lei), 0) from doc_contare where conts_db in " + debtors +
        "         and data_doc between '2024-12-15' and '2025-02-28'),"
        " (select coalesce(sum(valoare_lei), 0) from doc_contare where conts_cr in " + debtors +
        "         and data_doc between '2024-12-15' and '2025-02-28'),"
        " coalesce(sum(greatest(x, 0)), 0), coalesce(sum(greatest(-x, 0)), 0) from f");
    EXPECT_EQ(t.mid(2), ledger);
    EXPECT_EQ(net(t[0], t[1]), (kvo::db::Decimal::fromString(net(t[4], t[5])) -
                                kvo::db::Decimal::fromString(net(t[2], t[3]))).toString(2));
    EXPECT_TRUE(text.contains(QStringLiteral("Sold initial fara partener"))) << text.toStdString();
    exec("delete from conta_sold where data_sold = '2024-12-31' and conts in ('542', '462')");
}
