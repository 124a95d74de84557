// The post-calculation: the regeneration of postcalcul_rulaj (one
// transaction, the period through the guard, a failure keeps the previous
// rows and period), the spread of an asset's depreciation by its allocation
// rows, the report screen's code table and bound conditions, every code run
// on the November 2024 demo through the chooser's dispatch (pages read back
// as text, workbooks read back), the run screen with its two editors and the
// error list.
#include "accounting/u_frmList_postcalcul_per.h"
#include "accounting/u_frmPostc_erori.h"
#include "accounting/u_frmPostc_modif.h"
#include "accounting/u_frmpostc_rulaj.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "fixedassets/u_frmpostc_modif_tavur.h"
#include "masterdata/u_frmCom_int.h"
#include "masterdata/u_nomenclature.h"
#include "reports/u_raportDispatch.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "report_suite_test.h"
#include "printed_pages.h"
#include "qstring_print.h"
#include "reconcile.h"
#include "test_db.h"
#include "when_shown.h"
#include "xlsx_readback.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>


namespace {

using Per = TfrmList_postcalcul_per;

using Printed = kvo::test::PrintedPage;
using kvo::test::whenShown;

// The default period of run(). November 2024 is the month whose demo figures the page, filter and
// run screen tests are written against, so changing these two dates invalidates the expected row
// counts and amounts further down.
const QDate kNov1(2024, 11, 1), kNov30(2024, 11, 30);

}  // namespace

// ---------------------------------------------------------------- tables

TEST(PostcalculTables, AnyDayOfAMonthRegeneratesTheWholeMonth) {
    // A day and the month bounds expected for it. The rows take the first, a middle and the last
    // day of one month, February in a leap year and in an ordinary one (29 and 28 days), and
    // December, where the month's end is also the year's.
    struct Case {
        QDate day, first, last;
    };
    const Case cases[] = {
        {QDate(2025, 3, 1), QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {QDate(2025, 3, 17), QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {QDate(2025, 3, 31), QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2025, 2, 10), QDate(2025, 2, 1), QDate(2025, 2, 28)},
        {QDate(2024, 12, 5), QDate(2024, 12, 1), QDate(2024, 12, 31)},
    };
    for (const Case& c : cases) {
        // The bounds come back as optionals, so both are dereferenced here; the row must have them
        // filled. The balance start stays unset, since a day of the month determines the two
        // bounds and nothing about the balance.
        const kvo::PeriodRow r = kvo::accounting::postcalculMonth(c.day);
        EXPECT_EQ(*r.data_incep, c.first) << c.day.toString().toStdString();
        EXPECT_EQ(*r.data_sf, c.last) << c.day.toString().toStdString();
        EXPECT_FALSE(r.data_incep_bal.has_value());
    }
}

// Checks that the screen's filters are built as SQL text with numbered placeholders plus a
// separate list of values. The texts are compared character by character, spaces included, because
// these pieces are inserted into larger queries.
TEST(PostcalculTables, ConditionsBindTheSelectedValues) {
    struct Case {
        QStringList items;
        QString text;
        QStringList values;
    };
    // An empty selection gives " true ", so the query around it stays valid and keeps all its
    // rows. Placeholders are the prefix plus a number from 1, joined with "or": two orders give
    // p_comanda_1 and p_comanda_2, with the values in the same sequence.
    const Case orders[] = {
        {{}, " true ", {}},
        {{"X"}, "( a.com_int=:p_comanda_1 ) ", {"X"}},
        {{"X", "Y"}, "( a.com_int=:p_comanda_1 or a.com_int=:p_comanda_2 ) ", {"X", "Y"}},
        // a quote stays in the value, never in the text
        {{"O'Brien"}, "( a.com_int=:p_comanda_1 ) ", {"O'Brien"}},
    };
    for (const Case& c : orders) {
        const Per::Condition cond = Per::listCondition("com_int", "p_comanda_", c.items);
        EXPECT_EQ(cond.text, c.text);
        QStringList values;
        // A parameter is a pair whose second part is the value. The values are compared on their
        // own, so an item in the wrong position fails even when the text is right.
        for (const auto& p : cond.params) values << p.second;
        EXPECT_EQ(values, c.values);
    }
    // Unlike listCondition, the object condition brings its own leading "and", also when nothing
    // is selected. A caller that adds another "and" before it would produce invalid SQL.
    EXPECT_EQ(Per::objectCondition({}).text, "and true ");
    const Per::Condition obj = Per::objectCondition({"A-1", "B'2"});
    EXPECT_EQ(obj.text, "and (  a.nr_obiect  =:p_obiect_1 or a.nr_obiect  =:p_obiect_2 ) ");
    ASSERT_EQ(obj.params.size(), 2);
    EXPECT_EQ(obj.params[1].second, "B'2");
}

// Pins how a code is resolved to its group, its page and its query. The count of 31 matches the
// table in EveryCodePrintsTheDemoFigures, so a new code has to be added there too, with its
// expected rows and text.
TEST(PostcalculTables, CodeTable) {
    EXPECT_EQ(Per::codes().size(), 31);
    struct Case {
        QString code;
        Per::Group group;
        QString page;
        QString from;  // what the query reads
    };
    // One or more codes of each group, with a fragment that tells their query from the others. A
    // page name usually equals its code, but not for LPostChVLocComObD and LPostChVLocComObC,
    // whose pages spell out "Obiect". Unknown codes give the group None, an empty page and no SQL.
    const Case cases[] = {
        {"LPostPerVQM", Per::Group::Vqm, "LPostPerVQM", "view_postc_chelt_vqm"},
        {"LPostPerD", Per::Group::Order, "LPostPerD", "from view_postc as a ,data_list_curent where  da_nu_in_postcalcul"},
        {"LPostPerComSup", Per::Group::Order, "LPostPerComSup", "where   da_nu_in_postcalcul"},
        {"LPostComLocContD", Per::Group::Summary, "LPostComLocContD", "from postcalcul_rulaj as a"},
        {"LPostComLocContC", Per::Group::Summary, "LPostComLocContC", "from postcalcul_rulaj as a"},
        {"LPostD", Per::Group::Summary, "LPostD", "chelt_ven='Cheltuieli'"},
        {"LPostChVObiectD", Per::Group::Detail, "LPostChVObiectD", "where  nr_obiect is not null and "},
        {"LPostChVLocComObD", Per::Group::Detail, "LPostChVLocComObiectD", "from view_postc_rulaj_det as a"},
        {"LPostChVLocComObC", Per::Group::Detail, "LPostChVLocComObiectC", "from view_postc_rulaj_det as a"},
        {"LContr", Per::Group::None, "", ""},
        {"lpostperd", Per::Group::None, "", ""},  // codes are compared exactly
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Per::groupOf(c.code), c.group) << c.code.toStdString();
        EXPECT_EQ(Per::pageOf(c.code), c.page) << c.code.toStdString();
        const QString sql = Per::sqlOf(c.code);
        // The empty case needs its own branch: QString::contains is true for an empty string, so
        // the check below would accept any query for a code that should have none.
        if (c.from.isEmpty()) {
            EXPECT_TRUE(sql.isEmpty());
        } else {
            EXPECT_TRUE(sql.contains(c.from)) << c.code.toStdString() << " " << sql.toStdString();
        }
    }
    // the two account/order/place lists share their data
    EXPECT_EQ(Per::sqlOf("LPostComLocContD"), Per::sqlOf("LPostComLocContC"));
}

// ---------------------------------------------------------------- the database and the screens

class Postcalcul : public kvo::test::ReportSuiteTest {
protected:
    // A static function hides the base class's one of the same name, so the base setup is called
    // explicitly, and first. The chooser is then registered by address as the report context; it
    // is a static member, so the address stays valid from one test to the next.
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        kvo::setReportContext(&chooser);
    }
    // Screens and services are shared by the tests, so what an earlier one left is cleared here.
    // The hook records each report run as a page with rows and text. The export box is unticked
    // because a tick left on would send the next report to a workbook and leave the printed list
    // empty.
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        printed.clear();
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            printed << kvo::test::recordPage(p, page);
        };
        per()->chbxls->setChecked(false);
    }
    // The hook captures this fixture object, and gtest creates a new one for each test. Left in
    // place, it would write into a list that no longer exists.
    void TearDown() override { services->onReportRun = nullptr; }

    // The tests count on getting the same screen at each call: dates, ticks and selections made
    // through one call must still be there at the next.
    static Per* per() { return frmList_postcalcul_per(); }

    // The code through the chooser's "Postcalcul" dispatch, then OK with the period.
    void run(const QString& code, const QDate& d1 = kNov1, const QDate& d2 = kNov30,
             const std::function<void()>& select = nullptr) {
        // a screen left open keeps what its show set up: the operator reopens it for another code
        per()->close();
        // The code is set on the chooser before the screen opens, since the screen takes it from
        // there: other tests set chooser.code and call show() with no dispatch at all.
        chooser.code = code;
        kvo::dispatch::runDispatch(kvo::dispatch::dispatchSteps("Postcalcul", QString(), code));
        // A failed ASSERT leaves this helper, not the test that called it. The caller goes on,
        // which is why the tests check the number of printed pages before they read one.
        ASSERT_TRUE(per()->isVisible());
        per()->setPeriod(d1, d2);
        per()->DateTimePicker3->setDate(QDate(2024, 1, 1));
        // The selection comes after the period because a new end date refills the order list, and
        // items selected earlier would be lost. It comes before OK because that is when the
        // conditions are built.
        if (select) select();
        per()->okClick();
    }
    // Replaces the current selection with the given items. Matching is exact, and a missing item
    // is a failure, as otherwise the report would run unfiltered and the wrong row count would be
    // hard to explain.
    static void select(QListWidget* list, const QStringList& items) {
        list->clearSelection();
        for (const QString& t : items) {
            const auto found = list->findItems(t, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << t.toStdString();
            found.first()->setSelected(true);
        }
    }
    QString scalar(const std::string& sql) { return QString::fromStdString(dbs->scalar(dbs->company(), sql)); }
    void exec(const std::string& sql) { dbs->exec(dbs->company(), sql); }
    // Keeps the messages of kind Error and drops the rest, so an information message such as the
    // one after an export does not count as a failure.
    QStringList errors() const {
        QStringList out;
        for (const auto& m : services->messages)
            if (m.kind == kvo::screens::MessageKind::Error) out << m.text;
        return out;
    }
    // Regenerates without any screen, so a failure arrives as an exception that a test can expect.
    // The run screen's own regenerate() returns false and shows a message instead.
    static void regenerate(const QDate& day) {
        kvo::accounting::regeneratePostcalcul(dmKvo->conKvo, kvo::accounting::postcalculMonth(day));
    }

    // One chooser for the whole suite, because the report context keeps its address beyond a
    // single test. The printed list below is an ordinary member and starts empty with each fixture
    // object.
    inline static kvo::test::FakeChooser chooser{QStringLiteral("Postcalcul")};
    QList<Printed> printed;
};

// Three ways to fail: the table refuses the new rows, another session holds the locks, and the
// refusal met through the run screen. After each, the November rows must still be there; after the
// first two, the period in data_list is read back as well.
TEST_F(Postcalcul, FailedRegenerationKeepsThePreviousRowsAndPeriod) {
    regenerate(QDate(2024, 11, 20));
    EXPECT_EQ(scalar("select count(*) from postcalcul_rulaj"), "14");
    EXPECT_EQ(scalar("select data_incep || ' ' || data_sf from data_list"), "2024-11-01 2024-11-30");
    // an insert that fails: March 2025 has lines, the table refuses them
    exec("alter table postcalcul_rulaj add constraint t_refuza check (data_sf < date '2025-01-01') not valid");
    // March rows end on 2025-03-31 and break the check, while the November rows satisfy it. The
    // error therefore comes from writing the new month, and what is tested is that the whole
    // transaction is undone.
    EXPECT_THROW(regenerate(QDate(2025, 3, 5)), kvo::db::DbError);
    exec("alter table postcalcul_rulaj drop constraint t_refuza");
    // Count, first day and total are compared together, so neither a partial set of rows nor a
    // mixture of two months could pass. The total has no filter on chelt_ven: expenses and
    // revenues are added up here.
    EXPECT_EQ(scalar("select count(*) || ' ' || min(data_incep) || ' ' || sum(valoare_lei) from postcalcul_rulaj"),
              "14 2024-11-01 32842.86");
    EXPECT_EQ(scalar("select data_incep || ' ' || data_sf from data_list"), "2024-11-01 2024-11-30");
    // another operator's regeneration in progress (its transaction holds the
    // table): ours waits as long as the guard waits, then refuses and
    // changes nothing
    {
        // A second connection is needed because locks do not conflict within one session. Both the
        // advisory lock and the table lock last until the end of its transaction, so the rollback
        // below releases them.
        kvo::db::Connection other(dmKvo->conKvo.settings());
        other.begin();
        other.exec(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kvo::PeriodGuard::kLockKey));
        other.exec(QStringLiteral("lock table postcalcul_rulaj in exclusive mode"));
        // The wait is cut to 200 ms to keep the test quick and put back afterwards, as the guard
        // is shared with the other tests. EXPECT_THROW does not stop the test when it fails, so
        // the old value and the rollback are still reached.
        const int wait = dmKvo->periodGuard().waitMs();
        dmKvo->periodGuard().setWaitMs(200);
        EXPECT_THROW(regenerate(QDate(2024, 10, 5)), kvo::PeriodBusyError);
        dmKvo->periodGuard().setWaitMs(wait);
        other.rollback();
    }
    EXPECT_EQ(scalar("select count(*) || ' ' || min(data_incep) from postcalcul_rulaj"), "14 2024-11-01");
    EXPECT_EQ(scalar("select data_incep || ' ' || data_sf from data_list"), "2024-11-01 2024-11-30");
    // and the same through the run screen: the error is shown, the rows stay
    Tfrmpostc_rulaj* run = frmpostc_rulaj();
    exec("alter table postcalcul_rulaj add constraint t_refuza check (data_sf < date '2025-01-01') not valid");
    run->DateTimePicker2->setDate(QDate(2025, 3, 5));
    services->clear();
    // The screen turns the exception into a false result and one error message. Its dataset must
    // still show the 14 rows, with Panel2 hidden.
    EXPECT_FALSE(run->regenerate());
    exec("alter table postcalcul_rulaj drop constraint t_refuza");
    EXPECT_EQ(errors().size(), 1);
    EXPECT_EQ(run->dspostcalcul_rulaj.recordCount(), 14);
    EXPECT_FALSE(run->Panel2->isVisible());
}

// Follows one asset's monthly amount through the choice of allocation rows: the latest set already
// applying in the month is used as a whole, an asset without rows falls back on its own place and
// order, and a later set has no effect yet. The new assets are copies of asset 3 with another key,
// so the columns not named here hold valid values.
TEST_F(Postcalcul, AssetDepreciationSpreadByItsRowsInForce) {
    // asset 120: 1,000.00 a month, split 60/40 from December 2024; 121 without rows
    exec("create temp table t as select * from tavur where nr_inv = 3;"
         "update t set nr_inv = 120, den_tav = 'Utilaj 120', loc_chelt_postcalc = 'Productie', com_int = 'PC-101',"
         " gr_chelt_ven_postc = 'Amortizare';"
         "insert into tavur select * from t; update t set nr_inv = 121, den_tav = 'Utilaj 121';"
         "insert into tavur select * from t;"
         "insert into tav_amo (nr_inv, data_incep, val_amortiz, conts_db, conta_db, conts_cr, conta_cr) values"
         " (120, '2024-12-01', 1000.00, '6811', '01', '2813', '01'), (121, '2024-12-01', 333.33, '6811', '01', '2813', '01');"
         "insert into tav_postc (nr_inv, data_aplicare, scv, proc_cota_amortizare, loc, gr_chelt_ven_postc, com_int) values"
         " (120, '2024-01-01', 1, 100, 'Vanzari', 'Amortizare', '-'),"
         " (120, '2024-12-01', 1, 60, 'Productie', 'Amortizare', 'PC-101'),"
         " (120, '2024-12-01', 2, 40, 'Administratie', 'Amortizare', 'PC-REGIE');"
         // the ledger posts December's depreciation on 2813 (the register spreads what the ledger booked)
         "insert into doc (data_doc, tip_doc, nr_doc, reprezentind) values ('2024-12-31', 'NotaC', 'T-AMO', 'Amortizare');"
         "insert into doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, conts_db, conta_db, conts_cr,"
         " conta_cr) values ('2024-12-31', 'NotaC', 'T-AMO', 1, 'Amortizare', 7833.33, '6811', '6811.01', '2813', '01')");
    // Each line shows the share and, beside it, the full monthly amount it was taken from. Sorting
    // by value makes the joined text predictable, which works as long as the shares of an asset
    // differ.
    const std::string q =
        "select string_agg(coalesce(com_int, '-') || ' ' || loc || ' ' || valoare_lei || ' ' || valoare_lei_totala, ', '"
        " order by valoare_lei desc) from postcalcul_rulaj where nr_inv = ";
    // December has two sets for asset 120. The one of 2024-01-01 (100% on Vanzari) is replaced by
    // the one of 2024-12-01, so 1000.00 gives 600.00 at 60% and 400.00 at 40%, with nothing on
    // Vanzari.
    regenerate(QDate(2024, 12, 15));
    EXPECT_EQ(scalar(q + "120"), "PC-101 Productie 600.00 1000.00, PC-REGIE Administratie 400.00 1000.00");
    EXPECT_EQ(scalar(q + "121"), "PC-101 Productie 333.33 333.33");  // its own place and order
    // the editor changes the split: the next regeneration follows it
    exec("update tav_postc set proc_cota_amortizare = 75 where nr_inv = 120 and scv = 1 and data_aplicare = '2024-12-01';"
         "update tav_postc set proc_cota_amortizare = 25 where nr_inv = 120 and scv = 2 and data_aplicare = '2024-12-01'");
    // Still the old split: postcalcul_rulaj holds stored results, and editing the allocation does
    // not touch them until the month is regenerated.
    EXPECT_EQ(scalar(q + "120"), "PC-101 Productie 600.00 1000.00, PC-REGIE Administratie 400.00 1000.00");
    regenerate(QDate(2024, 12, 1));
    EXPECT_EQ(scalar(q + "120"), "PC-101 Productie 750.00 1000.00, PC-REGIE Administratie 250.00 1000.00");
    // rows applying from a later month are not yet in force
    exec("insert into tav_postc (nr_inv, data_aplicare, scv, proc_cota_amortizare, loc, gr_chelt_ven_postc, com_int)"
         " values (120, '2025-01-01', 1, 100, 'Vanzari', 'Amortizare', 'PC-102')");
    // The last day of December is still a day before the new set applies, so the 75/25 split stays
    // and PC-102 does not appear.
    regenerate(QDate(2024, 12, 31));
    EXPECT_EQ(scalar(q + "120"), "PC-101 Productie 750.00 1000.00, PC-REGIE Administratie 250.00 1000.00");
    // The database is shared by the suite and these assets have depreciation from December on, so
    // they are removed before other tests count rows or compare totals.
    exec("delete from tav_postc where nr_inv in (120, 121); delete from tav_amo where nr_inv in (120, 121);"
         "delete from tavur where nr_inv in (120, 121); delete from doc where nr_doc = 'T-AMO'");
}

// Rounded shares of an asset's depreciation sum to the whole (the last share
// takes the remainder), and rows that reach less than 100% leave the rest on
// a line of its own, unallocated; a month the ledger posted no depreciation
// for spreads none of the register's.
TEST_F(Postcalcul, AllocationSharesSumToTheWholeAndTheRestIsUnallocated) {
    // Asset 130 has shares that reach 100% (33.33 + 33.33 + 33.34), asset 131 stops at 60%. The
    // April posting of 1285.72 is exactly twice 642.86, so register and ledger agree. Asset 130
    // also has an amount for May, for which no posting is entered.
    exec("create temp table t as select * from tavur where nr_inv = 3;"
         "update t set nr_inv = 130, den_tav = 'Utilaj 130'; insert into tavur select * from t;"
         "update t set nr_inv = 131, den_tav = 'Utilaj 131'; insert into tavur select * from t;"
         "insert into tav_amo (nr_inv, data_incep, val_amortiz, conts_db, conta_db, conts_cr, conta_cr) values"
         " (130, '2025-04-01', 642.86, '6811', '01', '2813', '01'), (131, '2025-04-01', 642.86, '6811', '01', '2813', '01'),"
         " (130, '2025-05-01', 642.86, '6811', '01', '2813', '01');"
         "insert into tav_postc (nr_inv, data_aplicare, scv, proc_cota_amortizare, loc, gr_chelt_ven_postc, com_int) values"
         " (130, '2025-01-01', 1, 33.33, 'Productie', 'Amortizare', 'PC-101'),"
         " (130, '2025-01-01', 2, 33.33, 'Administratie', 'Amortizare', 'PC-REGIE'),"
         " (130, '2025-01-01', 3, 33.34, 'Vanzari', 'Amortizare', '-'),"
         " (131, '2025-01-01', 1, 60, 'Productie', 'Amortizare', 'PC-101');"
         "insert into doc (data_doc, tip_doc, nr_doc, reprezentind) values ('2025-04-30', 'NotaC', 'T-AMO4', 'Amortizare');"
         "insert into doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, conts_db, conta_db, conts_cr,"
         " conta_cr) values ('2025-04-30', 'NotaC', 'T-AMO4', 1, 'Amortizare', 1285.72, '6811', '6811.01', '2813', '01')");
    // The lines are joined by scv_det, then followed by their sum, so one comparison covers both
    // the single shares and the whole. A line without a place shows as "-".
    const std::string q = "select string_agg(coalesce(loc, '-') || ' ' || valoare_lei, ', ' order by scv_det)"
                          " || ' = ' || sum(valoare_lei) from postcalcul_rulaj where nr_inv = ";
    regenerate(QDate(2025, 4, 10));
    // The figures are those of rounding the running total: 33.33% of 642.86 is 214.27, 66.66% is
    // 428.53, which leaves 214.26 for the second share, and the third takes 642.86 - 428.53 =
    // 214.33. Rounding each share alone would give 214.27 twice and a cent too much.
    EXPECT_EQ(scalar(q + "130"), "Productie 214.27, Administratie 214.26, Vanzari 214.33 = 642.86");
    // 60% of 642.86 is 385.716, rounded to 385.72, and the rest is 257.14. The unallocated line
    // sorts first, so its scv_det is a value below 1 and not null, which PostgreSQL would put
    // last.
    EXPECT_EQ(scalar(q + "131"), "- 257.14, Productie 385.72 = 642.86");
    EXPECT_EQ(scalar("select explicatie from postcalcul_rulaj where nr_inv = 131 and loc is null"),
              "Amortizare Utilaj 131 - nealocat");
    EXPECT_EQ(scalar("select count(*) from postcalcul_rulaj where tip_doc = 'DifAmo'"), "0");  // posted as computed
    // May: the register has it, the ledger does not
    regenerate(QDate(2025, 5, 10));
    // Without a posting there are no asset lines at all for May, although asset 130 has 642.86 in
    // the register: the post-calculation must not hold an expense the ledger does not have.
    EXPECT_EQ(scalar("select count(*) from postcalcul_rulaj where nr_inv is not null"), "0");
    exec("delete from tav_postc where nr_inv in (130, 131); delete from tav_amo where nr_inv in (130, 131);"
         "delete from tavur where nr_inv in (130, 131); delete from doc where nr_doc = 'T-AMO4'");
}

// Every code prints its page on the November 2024 demo.
TEST_F(Postcalcul, EveryCodePrintsTheDemoFigures) {
    // A code with the number of rows its page must print and a piece of text that must be on it.
    // The figures hold for the unfiltered November period that run() uses by default.
    struct Case {
        QString code;
        int rows;      // -1: some
        QString text;  // a figure of the page
    };
    const Case cases[] = {
        {"LPostPerVQM", 4, "6,000.00"},            // PC-101 services: 5,000.00 + 1,000.00, no expenses
        {"LPostPerD", 8, "Montaj linie A"},
        {"LPostPerC", 8, "18,000.00"},
        {"LPostPerCC", 8, "20,000.00"},           // the order's value
        {"LPostPerDC", 8, "1,200.00"},            // the car's 60 % on PC-101
        {"LPostPerCS", 8, "Revizie utilaj"},
        {"LPostPerFecne", 8, "Alfa Distributie SRL"},
        {"LPostPerComSup", 8, "PC-PROIECTE"},
        {"LPostPerDS", 8, "2,500.00"},
        {"LPostPerDSup", 8, "PC-PROIECTE"},
        {"LPostPerCSup", 8, "PC-PROIECTE"},
        {"LPostContComD", -1, "Salarii"},
        {"LPostContComC", -1, "-Postcalcul cu erori-"},
        {"LPostComCont", -1, "Montaj linie A"},
        {"LPostComLocContD", 11, "Administratie"},
        {"LPostComLocContC", 11, "Administratie"},
        {"LPostContComLoc", 11, "01.11.2024"},
        {"LPostD", -1, "Piese schimb"},
        {"LPostDGrupe", -1, "CHELT_ADMIN"},
        {"LPostChVObiectD", 2, "Piese schimb"},
        {"LPostChVObiectC", 2, "UTILAJ"},
        {"LPostChVPLD", 14, "Sediu Bucuresti"},
        {"LPostChVPLC", 14, "Punct lucru Cluj"},
        {"LPostChVD", 14, "Amortizare Autoturism Dacia Logan"},
        {"LPostChVC", 14, "14,842.86"},
        {"LPostChVContD", 14, "6023"},
        {"LPostChVContC", 14, "-fara comanda"},
        {"LPostChVContDSup", 14, "-fara comanda sup"},
        {"LPostChVContCSup", 14, "PC-PROIECTE"},
        {"LPostChVLocComObD", 14, "A-1"},
        {"LPostChVLocComObC", 14, "UTILAJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Messages and pages are cleared for each code, so an error or a page is charged to the
        // code that produced it and the count of one page below is meaningful.
        services->clear();
        printed.clear();
        run(c.code);
        EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].page, Per::pageOf(c.code));
        if (c.rows >= 0) {
            EXPECT_EQ(printed[0].rows, c.rows);
        } else {
            EXPECT_GT(printed[0].rows, 0);
        }
        EXPECT_TRUE(printed[0].text.contains(c.text)) << c.text.toStdString() << printed[0].text.toStdString();
        // the detailed lists close the window, the others stay open
        EXPECT_EQ(per()->isVisible(), Per::groupOf(c.code) != Per::Group::Detail);
    }
    // After all these runs the table still holds one November, 14 rows and not a multiple: a
    // regeneration replaces the rows instead of adding to them.
    EXPECT_EQ(scalar("select count(*) from postcalcul_rulaj"), "14");
}

// A code that belongs to no group prints nothing, yet OK still regenerates the table, stores the
// period and looks for errors. There is no page to export either, so the export box is hidden.
TEST_F(Postcalcul, RegenerationAndErrorCheckOfACodeOutsideTheGroups) {
    chooser.code = "LContr";
    per()->show();
    EXPECT_FALSE(per()->chbxls->isVisible());
    per()->setPeriod(kNov1, kNov30);
    per()->DateTimePicker3->setDate(QDate(2024, 1, 1));
    // The table is emptied and the period moved to March 2025 on purpose. The 14 rows and the
    // November dates found afterwards can then only come from okClick, as can the balance start,
    // which is the date of the third picker.
    exec("delete from postcalcul_rulaj; update data_list set data_incep = '2025-03-01', data_sf = '2025-03-31'");
    per()->okClick();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(scalar("select count(*) from postcalcul_rulaj"), "14");
    EXPECT_EQ(scalar("select data_incep || ' ' || data_sf || ' ' || data_incep_bal from data_list"),
              "2024-11-01 2024-11-30 2024-01-01");
    EXPECT_TRUE(per()->Label5->isVisible());  // the line after its order closed
    // The mark is a report parameter that stays on the project between runs, so it has to be
    // emptied for a month without errors, as October shows below; otherwise it would be printed on
    // a correct page.
    EXPECT_EQ(per()->Rv_PostPer.param("eroare"), "-Postcalcul cu erori-");
    // a month without errors clears the mark
    per()->setPeriod(QDate(2024, 10, 1), QDate(2024, 10, 31));
    per()->okClick();
    EXPECT_FALSE(per()->Label5->isVisible());
    EXPECT_EQ(per()->Rv_PostPer.param("eroare"), "");
    per()->close();
}

TEST_F(Postcalcul, ListConditionsSelectTheRows) {
    struct Case {
        QString code;
        std::function<void()> select;
        int rows;
    };
    // Selected items are alternatives: PC-101 gives 3 rows, and adding PC-REGIE gives 5 of the 8.
    // No selection means all 8, not none. The last case matches nothing and must still print its
    // page, with 0 rows. The selections run inside run(), after the lists are filled.
    const Case cases[] = {
        {"LPostPerD", [] { select(per()->lstCom_Int, {"PC-101"}); }, 3},
        {"LPostPerD", [] { select(per()->lstCom_Int, {"PC-101", "PC-REGIE"}); }, 5},
        {"LPostPerD", [] { per()->lstCom_Int->clearSelection(); }, 8},
        {"LPostPerDSup", [] { select(per()->lstCom_Int, {"PC-PROIECTE"}); }, 4},
        {"LPostContComC", [] { select(per()->lstCom_Int, {"PC-REGIE"}); }, 2},
        {"LPostChVD", [] { select(per()->lstFiltru, {"Administratie"}); }, 4},
        {"LPostChVLocComObD", [] { select(per()->lstFiltru, {"Vanzari", "Administratie"}); }, 6},
        {"LPostChVObiectD", [] { select(per()->lstFiltruNrObiect, {"A-1"}); }, 2},
        {"LPostChVObiectD", [] { select(per()->lstFiltru, {"AUTO"}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        printed.clear();
        services->clear();
        run(c.code, kNov1, kNov30, c.select);
        EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].rows, c.rows);
    }
    // a quote in a list item reaches the server as a value
    chooser.code = "LPostPerD";
    per()->show();
    // The item is added after the show, so that the filling of the list does not remove it, and is
    // selected by its position at the end. No order has this name, hence 0 rows. Were the quote
    // put into the SQL text, the server would report a syntax error. The period is the one the
    // loop left.
    per()->lstCom_Int->addItem("O'Brien");
    per()->lstCom_Int->clearSelection();
    per()->lstCom_Int->item(per()->lstCom_Int->count() - 1)->setSelected(true);
    printed.clear();
    services->clear();
    per()->okClick();
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].rows, 0);
    per()->close();
}

// Walks through what show() sets up for the different codes: the dates, the column filtered on,
// the caption and which lists are visible. The steps build on each other, since the screen keeps
// its state between shows.
TEST_F(Postcalcul, ShowRules) {
    // the first show takes the module's period, later shows keep the operator's dates
    per()->close();
    // Earlier tests have already given the screen a period. Empty dates bring it back to the state
    // of a first show, in which it takes the module's dates.
    per()->setPeriod(QDate(), QDate());
    chooser.code = "LPostPerD";
    per()->show();
    EXPECT_EQ(per()->startDate(), kNov1);
    EXPECT_EQ(per()->endDate(), kNov30);
    EXPECT_EQ(per()->DateTimePicker3->date().year(), 2024);
    EXPECT_EQ(per()->orderColumn(), "com_int");
    // orders open at the end date: PC-102 closed on 15 November
    QStringList orders;
    // The list depends on the end date. At 30 November PC-102 is already closed and missing; with
    // the end moved to 15 November, its closing day, it is offered, so an order still counts as
    // open on the day it closes.
    for (int i = 0; i < per()->lstCom_Int->count(); ++i) orders << per()->lstCom_Int->item(i)->text();
    EXPECT_TRUE(orders.contains("PC-101"));
    EXPECT_FALSE(orders.contains("PC-102"));
    per()->cxDateEdit2->setDate(QDate(2024, 11, 15));  // the end date refills the list
    orders.clear();
    for (int i = 0; i < per()->lstCom_Int->count(); ++i) orders << per()->lstCom_Int->item(i)->text();
    EXPECT_TRUE(orders.contains("PC-102"));
    per()->close();

    // October differs from the module's November, so finding it again after the show proves that
    // the operator's dates were kept.
    per()->setPeriod(QDate(2024, 10, 1), QDate(2024, 10, 31));
    chooser.code = "LPostPerCSup";
    per()->show();
    EXPECT_EQ(per()->startDate(), QDate(2024, 10, 1));
    // For a code of this kind the filter works on com_int_sup, and the list must follow it: it
    // offers PC-PROIECTE and leaves out PC-101, which would match nothing in that column.
    EXPECT_EQ(per()->orderColumn(), "com_int_sup");
    EXPECT_EQ(per()->Label3->text(), "Filtru Comanda Sup");
    EXPECT_TRUE(per()->lstCom_Int->findItems("PC-PROIECTE", Qt::MatchExactly).size() == 1);
    EXPECT_TRUE(per()->lstCom_Int->findItems("PC-101", Qt::MatchExactly).isEmpty());
    per()->close();

    // What a detail code must set up: the filter column, its caption, and whether the list of
    // objects is shown beside the filter list.
    struct Case {
        QString code, column, caption;
        bool objects;
    };
    const Case details[] = {
        {"LPostChVObiectC", "tip_obiect_urm_chelt", "Filtru Tip Obiect", true},
        {"LPostChVPLD", "eu_punct_lucru", "Filtru Punct Lucru", false},
        {"LPostChVContD", "loc", "Filtru Loc", false},
        // these four filter by place too, whatever the code before them left
        {"LPostChVContDSup", "loc", "Filtru Loc", false},
        {"LPostChVLocComObC", "loc", "Filtru Loc", false},
    };
    // LPostChVPLC is shown first each time, which leaves the filter on eu_punct_lucru. A code that
    // does not set its own column would keep that one and be caught here.
    for (const Case& c : details) {
        chooser.code = "LPostChVPLC";
        per()->show();
        per()->close();
        chooser.code = c.code;
        per()->show();
        EXPECT_EQ(per()->filterColumn(), c.column) << c.code.toStdString();
        EXPECT_EQ(per()->Label3->text(), c.caption);
        EXPECT_TRUE(per()->lstFiltru->isVisible());
        EXPECT_FALSE(per()->lstCom_Int->isVisible());
        EXPECT_EQ(per()->lstFiltruNrObiect->isVisible(), c.objects);
        per()->close();
    }
    chooser.code = "LPostPerVQM";
    per()->show();
    EXPECT_FALSE(per()->lstCom_Int->isVisible());
    EXPECT_FALSE(per()->DateTimePicker3->isVisible());
    EXPECT_TRUE(per()->chbxls->isVisible());
    per()->close();
}

// Exports one code from each group and reads the workbook back. The temporary directory is deleted
// with its files when the test ends.
TEST_F(Postcalcul, ExportsReadBack) {
    QTemporaryDir dir;
    struct Case {
        QString code;
        QString cell;
    };
    const Case cases[] = {
        {"LPostPerVQM", "Montaj linie A"},
        {"LPostPerC", "PC-REGIE"},
        {"LPostComLocContD", "Productie"},
        {"LPostChVObiectD", "Piese schimb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        services->clear();
        printed.clear();
        const QString name = dir.filePath(c.code);
        // The answer to the file dialog has no extension. The screen adds .xlsx, as both the
        // message and the file opened below show.
        services->fileAnswers = {name};
        chooser.code = c.code;
        kvo::dispatch::runDispatch(kvo::dispatch::dispatchSteps("Postcalcul", QString(), c.code));
        per()->setPeriod(kNov1, kNov30);
        per()->chbxls->setChecked(true);
        per()->okClick();
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(services->texts(), QStringList{"Exportat in " + name + ".xlsx"});
        // A cell's text can stand in the shared strings or in the sheet itself, so both parts are
        // joined and searched together.
        const QString sheet = kvo::test::unzipMember(name + ".xlsx", "xl/sharedStrings.xml") +
                              kvo::test::sheetXml(name + ".xlsx");
        EXPECT_TRUE(sheet.contains(c.cell)) << sheet.left(400).toStdString();
        per()->chbxls->setChecked(false);
    }
    per()->close();
}

// ---------------------------------------------------------------- the run screen and its editors

TEST_F(Postcalcul, RunScreenRowsErrorsAndEditors) {
    // Goes through the run screen in the operator's order: no rows yet, regeneration, the error
    // list, then the editor of an asset row and of a document row. The table is emptied first
    // because showErrors() must refuse to open the list when nothing was generated.
    Tfrmpostc_rulaj* run = frmpostc_rulaj();
    exec("delete from postcalcul_rulaj");
    services->clear();
    EXPECT_FALSE(run->showErrors());
    EXPECT_EQ(services->texts(), QStringList{"Postcalculul nu a fost generat!"});

    run->show();
    // kvo::postcalculMonth is the shared month the screen shows, not the function
    // kvo::accounting::postcalculMonth that turns a day into month bounds. show() loads it into
    // the picker, replacing the date an earlier test left there.
    EXPECT_EQ(run->DateTimePicker2->date(), kvo::postcalculMonth.date());  // never set: the empty date
    run->DateTimePicker2->setDate(QDate(2024, 11, 17));
    ASSERT_TRUE(run->regenerate());
    EXPECT_EQ(run->dspostcalcul_rulaj.recordCount(), 14);
    EXPECT_EQ(scalar("select data_incep || ' ' || data_sf from data_list"), "2024-11-01 2024-11-30");
    // locate() makes the found row current, and field() and openRowEditor() work on that row, so
    // each step below starts with one. The object "A-1" is split at the dash into "A" and "1"; a
    // line without an object gives empty parts.
    ASSERT_TRUE(run->dspostcalcul_rulaj.locate("nr_doc", QStringLiteral("PCF-1")));
    EXPECT_EQ(run->dspostcalcul_rulaj.field("nr_obiect_1").asString(), "A");
    EXPECT_EQ(run->dspostcalcul_rulaj.field("nr_obiect_2").asString(), "1");
    ASSERT_TRUE(run->dspostcalcul_rulaj.locate("nr_doc", QStringLiteral("PCF-2")));
    EXPECT_EQ(run->dspostcalcul_rulaj.field("nr_obiect_1").asString(), "");

    services->clear();
    // PCF-2 is dated 20 November, after its order was closed, and is the one error of the month.
    ASSERT_TRUE(run->showErrors());
    TfrmPostc_erori* err = frmPostc_erori();
    EXPECT_TRUE(err->isVisible());
    ASSERT_EQ(err->dsview_postc_erori.recordCount(), 1);
    EXPECT_EQ(err->dsview_postc_erori.field("nr_doc").asString(), "PCF-2");
    EXPECT_EQ(err->dsview_postc_erori.field("eroare4").asString(), "Comanda inchisa");
    err->close();

    // a row of an asset opens the asset's editor, never the document editor
    ASSERT_TRUE(run->dspostcalcul_rulaj.locate("nr_inv", kvo::db::Value(QStringLiteral("3"))));
    Tfrmpostc_modif_tavur* tav = frmpostc_modif_tavur();
    TfrmPostc_modif* doc = frmPostc_modif();
    bool docShown = false;
    QString asset;
    int rows = -1;
    // The callback is registered before the editor is opened, because it is what closes the editor
    // again. It copies what it sees into local variables, which are checked once openRowEditor()
    // has returned.
    whenShown(tav, [&] {
        asset = tav->NrINV->text();
        rows = tav->dstav_postc.recordCount();
        docShown = doc->isVisible();
        tav->close();
    });
    run->openRowEditor();
    EXPECT_EQ(asset, "3");
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(docShown);

    // a document row opens its editor with the line's details; an order picked
    // on a line writes the order's place too; unsaved edits refuse the close
    ASSERT_TRUE(run->dspostcalcul_rulaj.locate("nr_doc", QStringLiteral("PCF-1")));
    auto* orders = kvo::masterdata::pickListScreen("frmCom_int");
    ASSERT_NE(orders, nullptr);
    auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(orders);
    ASSERT_NE(source, nullptr);
    QString header, line, det;
    bool refused = false, pickedLoc = false;
    // Two callbacks are nested: the outer one runs in the document editor, the inner one in the
    // order search that pick() opens. The inner one must be registered before pick(), as it
    // searches for PC-REGIE and accepts the search.
    whenShown(doc, [&] {
        header = doc->ComInt->text() + " " + doc->NrObiect->text();
        line = QString::number(doc->dsdoc_poz.recordCount()) + " " + doc->dsdoc_poz.field("articol").asString();
        det = QString::number(doc->dsdoc_poz_det_postc.recordCount()) + " " +
              doc->dsdoc_poz_det_postc.field("val_mon").asString();
        whenShown(orders, [&] {
            auto* search = dynamic_cast<ComIntSearchScreen*>(orders);
            search->rbToate->setChecked(true);
            search->edCauta->setText("PC-REGIE");
            search->btnCautaClick();
            orders->accept();
        });
        doc->pick(doc->dsdoc_poz, "com_int");
        pickedLoc = doc->dsdoc_poz.field("com_int").asString() == "PC-REGIE" &&
                    doc->dsdoc_poz.field("loc").asString() == "Administratie";
        // pick() has changed the line but not posted it, so closeQuery() refuses and shows its
        // message. Cancelling the edit is what lets the editor close, and the last check on
        // doc_poz confirms that the picked order was not saved.
        refused = !doc->closeQuery();
        doc->dsdoc_poz.cancelEdit();
        doc->close();
    });
    services->clear();
    run->openRowEditor();
    EXPECT_EQ(header, "PC-101 A-1");
    EXPECT_EQ(line, "1 Piese schimb");
    EXPECT_EQ(det, "1 3000.00");
    EXPECT_TRUE(pickedLoc);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(services->texts().contains("Apasati Commit sau RollBack.."));
    EXPECT_FALSE(doc->isVisible());
    EXPECT_EQ(scalar("select com_int || ' ' || loc from doc_poz where nr_doc = 'PCF-1'"), "PC-101 Productie");

    // the clicked line of a document with several lines is the current one
    ASSERT_TRUE(run->dspostcalcul_rulaj.locate(QStringList{"nr_doc", "scv"},
                                               {kvo::db::Value(QStringLiteral("PCC-1")), kvo::db::Value(3)}));
    QString current;
    whenShown(doc, [&] {
        current = QString::number(doc->dsdoc_poz.recordCount()) + " " + doc->dsdoc_poz.field("articol").asString();
        doc->close();
    });
    run->openRowEditor();
    EXPECT_EQ(current, "3 Transport");
    run->close();
}

// The post-calculation holds what the ledger holds, every month of the
// demo: its expenses are the ledger's class 6 turnover, its revenues the
// class 7 one. The register's depreciation spreads what the ledger posted
// for it; in January the posting (3,583.33) is less than the register's
// depreciation of the assets it covers, and the difference stands on
// reconciling lines that the page prints. The summary page totals expenses
// and revenues apart, each to the cent.
TEST_F(Postcalcul, RegenerationReconcilesWithTheLedger) {
    // Class 6 is taken as debit minus credit and class 7 as credit minus debit, so reversals and
    // closing entries reduce the turnover. The coalesce gives 0 for a month without entries, where
    // a null would make the whole joined text null.
    const auto ledger = [this](const std::string& m0, const std::string& m1) {
        const std::string in = " where data_doc between '" + m0 + "' and '" + m1 + "'";
        return scalar("select coalesce(sum(case when conts_db like '6%' then valoare_lei else 0 end)"
                      " - sum(case when conts_cr like '6%' then valoare_lei else 0 end), 0) || ' ' ||"
                      " coalesce(sum(case when conts_cr like '7%' then valoare_lei else 0 end)"
                      " - sum(case when conts_db like '7%' then valoare_lei else 0 end), 0) from doc_contare" + in);
    };
    const std::string sums = "select coalesce(sum(valoare_lei) filter (where chelt_ven = 'Cheltuieli'), 0) || ' ' ||"
                             " coalesce(sum(valoare_lei) filter (where chelt_ven = 'Venituri'), 0) from postcalcul_rulaj";
    // Thirteen months, June 2024 to June 2025. Regeneration gets the 10th of the month and works
    // out the bounds itself, while the ledger query gets the first and last day explicitly, so a
    // wrong bound shows up as a difference.
    for (QDate m0(2024, 6, 1); m0 <= QDate(2025, 6, 1); m0 = m0.addMonths(1)) {
        SCOPED_TRACE(m0.toString(Qt::ISODate).toStdString());
        regenerate(m0.addDays(9));
        EXPECT_EQ(scalar(sums), ledger(m0.toString(Qt::ISODate).toStdString(),
                                        m0.addMonths(1).addDays(-1).toString(Qt::ISODate).toStdString()));
    }
    regenerate(QDate(2025, 1, 9));
    // the register's depreciation of the covered assets, and the difference to the posting
    EXPECT_EQ(scalar("select sum(valoare_lei) from postcalcul_rulaj where tip_doc = 'AmoMF'"), "8642.86");
    // The two sums together are the posting: 8642.86 - 5059.53 = 3583.33. The difference is
    // negative because the ledger booked less than the register computed.
    EXPECT_EQ(scalar("select sum(valoare_lei) from postcalcul_rulaj where tip_doc = 'DifAmo'"), "-5059.53");
    run("LPostChVD", QDate(2025, 1, 1), QDate(2025, 1, 31));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].text.contains("Diferenta amortizare contabilitate - registru")) << printed[0].text.toStdString();
    printed.clear();
    regenerate(QDate(2025, 3, 9));
    // The loop compares two computed sums, which would also agree if both were zero. These fixed
    // amounts make sure that there is something to compare.
    EXPECT_EQ(scalar(sums), "4103.33 5000.00");  // March's class 6 and class 7 turnover

    run("LPostContComC", QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_EQ(printed.size(), 1);
    const QString& text = printed[0].text;
    // The helper returns amounts without thousands separators, whereas the page prints them with a
    // comma. That is why the total that must be absent, 4103.33 + 5000.00, is searched for as
    // 9,103.33.
    EXPECT_EQ(kvo::test::lastAmountsOnLine(text, "Total Cheltuieli"), QStringList{"4103.33"}) << text.toStdString();
    EXPECT_EQ(kvo::test::lastAmountsOnLine(text, "Total Venituri"), QStringList{"5000.00"});
    EXPECT_FALSE(text.contains("9,103.33"));  // no total of expenses and revenues together
}

// What the operator corrects in the document editor reaches the next
// regeneration: the header's order (picked and posted in the editor), a
// line's object, and a line spread over three orders, whose shares sum to
// the line.
TEST_F(Postcalcul, EditorCorrectionsReachTheNextRegeneration) {
    // Order, place, object and value of a document's lines, in line and share order, with "-" for
    // what is missing. The document number is appended by the caller, quotes included.
    const std::string lines = "select string_agg(coalesce(com_int, '-') || ' ' || coalesce(loc, '-') || ' ' ||"
                              " coalesce(nr_obiect, '-') || ' ' || valoare_lei, ', ' order by scv, scv_det)"
                              " from postcalcul_rulaj where nr_doc = ";
    Tfrmpostc_rulaj* rs = frmpostc_rulaj();
    rs->show();
    rs->DateTimePicker2->setDate(QDate(2024, 11, 17));
    ASSERT_TRUE(rs->regenerate());
    EXPECT_EQ(scalar(lines + "'PCN-1'"), "PC-REGIE Administratie - 2500.00");

    ASSERT_TRUE(rs->dspostcalcul_rulaj.locate("nr_doc", QStringLiteral("PCN-1")));
    TfrmPostc_modif* doc = frmPostc_modif();
    auto* orders = kvo::masterdata::pickListScreen("frmCom_int");
    ASSERT_NE(orders, nullptr);
    whenShown(doc, [&] {
        whenShown(orders, [&] {
            auto* search = dynamic_cast<ComIntSearchScreen*>(orders);
            search->rbToate->setChecked(true);
            search->edCauta->setText("PC-101");
            search->btnCautaClick();
            orders->accept();
        });
        // The pick is made on the header dataset here, not on a line, and is posted, as the change
        // must be in the database when the month is regenerated. The place follows the order:
        // PC-101 brings Productie in place of Administratie.
        doc->pick(doc->dsdoc, "com_int");
        doc->dsdoc.post();
        doc->close();
    });
    rs->openRowEditor();
    EXPECT_EQ(scalar("select com_int || ' ' || loc from doc where nr_doc = 'PCN-1'"), "PC-101 Productie");

    // The second line of PCC-1 gets the object of the first, and the third stays without one, so
    // the check below can tell that the change reached that line alone.
    exec("update doc_poz set nr_obiect = 'A-1' where nr_doc = 'PCC-1' and scv = 2");
    exec("insert into doc_poz_det_postc (data_doc, tip_doc, nr_doc, scv, scv_det, com_int, loc, gr_chelt_ven_postc, proc)"
         " values ('2024-11-20', 'FactFz', 'PCF-2', 1, 1, 'PC-101', 'Productie', 'CHELT_ADMIN', 33.3333),"
         " ('2024-11-20', 'FactFz', 'PCF-2', 1, 2, 'PC-102', 'Productie', 'CHELT_ADMIN', 33.3333),"
         " ('2024-11-20', 'FactFz', 'PCF-2', 1, 3, 'PC-REGIE', 'Administratie', 'CHELT_ADMIN', 33.3333)");
    ASSERT_TRUE(rs->regenerate());
    EXPECT_EQ(scalar(lines + "'PCN-1'"), "PC-101 Productie - 2500.00");
    EXPECT_EQ(scalar(lines + "'PCC-1'"), "PC-101 Productie A-1 12000.00, PC-101 Productie A-1 5000.00, PC-101 Productie - 1000.00");
    // Running totals are rounded again: 33.3333% of 500.00 is 166.67, 66.6666% is 333.33, leaving
    // 166.66, and 99.9999% rounds to 500.00, leaving 166.67. The missing 0.0001% is less than a
    // cent, so no unallocated line appears.
    EXPECT_EQ(scalar(lines + "'PCF-2'"),
              "PC-101 Productie - 166.67, PC-102 Productie - 166.66, PC-REGIE Administratie - 166.67");
    // the spread changes where the line goes, never what the month holds
    EXPECT_EQ(scalar("select sum(valoare_lei) from postcalcul_rulaj where chelt_ven = 'Cheltuieli'"),
              scalar("select sum(valoare_lei) from o_postc_rulaj('2024-11-01', '2024-11-30') where chelt_ven = 'Cheltuieli'"));
    EXPECT_EQ(scalar("select sum(valoare_lei) from postcalcul_rulaj where nr_doc = 'PCF-2'"), "500.00");
    rs->close();
    // Puts the demo document lines and header back as they were, PCN-1 on PC-REGIE and
    // Administratie, because other tests read the same November figures.
    exec("delete from doc_poz_det_postc where nr_doc = 'PCF-2';"
         "update doc_poz set nr_obiect = null where nr_doc = 'PCC-1' and scv = 2;"
         "update doc set com_int = 'PC-REGIE', loc = 'Administratie' where nr_doc = 'PCN-1'");
}
