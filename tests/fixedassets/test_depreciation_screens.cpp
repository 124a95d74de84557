// The depreciation screens on the real database: the initialisation screen's
// states and its one row (also when another operator initialised meanwhile),
// the monthly run and its cancellation through TfrmCalc_Amo (labels,
// messages, rows to the cent, the hourglass), and both screens opened from
// the menu.
#include "fixedassets/u_frmCalc_Amo.h"
#include "fixedassets/u_frmInit_Amo.h"

#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "pg_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <memory>
#include <ostream>
#include <thread>
#include <string>
#include <vector>

// Drives the two depreciation screens as an operator would: a test prepares rows through its own
// database session, shows a screen, clicks, then compares labels, recorded messages and stored
// rows. The screens are registered instances that outlive a single test, so SetUp only hides them,
// and showInit and showCalc hide and show again to make them read the database afresh. Table
// contents also carry over within the suite, so a test sets the calendar, register or accounting
// dates it depends on before showing a screen. PrintTo makes gtest print a QString as readable
// text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::test::Param;
using kvo::test::PgSession;

namespace {

// Reads the colour from the palette role QLabel paints its text with, so a test can compare it
// with the screen's kTeal constant.
QColor textColour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

}  // namespace

// The fixture takes dbs (the test databases) and services (the recorded messages and shell calls)
// from its base class, and adds a database session that lives for one test.
class DepreciationScreens : public kvo::test::DmSuiteTest {
protected:
    // The screens stay alive between tests, so they are destroyed here, before the base class
    // takes down what it set up for the suite.
    static void TearDownTestSuite() {
        kvo::screens::destroy("frmInit_Amo");
        kvo::screens::destroy("frmCalc_Amo");
        DmSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        // Drops messages and shell calls recorded by the previous test; the exact counts checked
        // below depend on starting from none.
        services->clear();
        db = std::make_unique<PgSession>(dbs->conninfo(dbs->company()));
        // existingInstance is used instead of the frm functions so that no screen is created just
        // to be hidden. With no instance the cast gives null and the name is skipped.
        for (const char* w : {"frmInit_Amo", "frmCalc_Amo"})
            if (auto* s = qobject_cast<QWidget*>(kvo::screens::existingInstance(w))) s->hide();
    }
    void TearDown() override { db.reset(); }

    // An empty register and calendar; the accounting row at S and C (empty
    // text: null).
    void emptyRegister() {
        // The order matters: the server refuses to delete an asset that still has depreciation
        // rows, so tavur is emptied after tav_amo and the other tables of an asset's details.
        for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc",
                              "tavauto_doc_pl", "tavauto", "doc_bt_tav", "tavur", "data_amo"})
            db->exec(std::string("DELETE FROM ") + t);
        // The accounting leaves the months of these runs open unless a test says otherwise.
        db->exec("UPDATE aplicatie SET data_blocare = NULL, data_co = '2030-12-01' WHERE aplicatie = 'Contabilitate'");
    }
    // S is data_sold_initial and C is data_co. This only updates: when the Contabilitate row is
    // missing nothing changes and no error is raised. The closing date data_blocare is left as it
    // was.
    void accounting(const Param& s, const Param& c) {
        db->exec("UPDATE aplicatie SET data_sold_initial = $1::date, data_co = $2::date"
                 " WHERE aplicatie = 'Contabilitate'",
                 {s, c});
    }
    // Replaces the whole calendar with n consecutive months starting at January 2024: 0 leaves it
    // empty, 1 gives the initialisation month alone, 3 ends with 01.03.2024 as the newest month.
    void calendarRows(int n) {
        db->exec("DELETE FROM data_amo");
        for (int i = 0; i < n; ++i)
            db->exec("INSERT INTO data_amo (data_amo, data_timp_crt, emitent)"
                     " VALUES (date '2024-01-01' + make_interval(months => $1::integer), now(), 'KVO')",
                     {std::to_string(i)});
    }
    // A straight-line asset with its accounting life in months.
    void addAsset(const std::string& nr, const std::string& value, const std::string& commissioned, int months,
                  const std::string& method = "Liniara") {
        // Accounting and fiscal sides get the same life and the same method. The end dates are the
        // commissioning date plus the life: 2024-01-15 with 3 months ends on 2024-04-15. The entry
        // date equals the commissioning date.
        db->exec(
            "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
            " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala, data_doc_intr,"
            " stare_tav, sursa_tav, tara, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo)"
            " VALUES ($1::numeric, 'Mijloc fix ' || $1, '2.2.9', '3', $2::date, $3::integer, $3::integer, $4, $4,"
            " ($2::date + make_interval(months => $3::integer))::date,"
            " ($2::date + make_interval(months => $3::integer))::date, $5::numeric, $2::date,"
            " 'Activ', 'Achizitie', 'RO', '6811', '01', '2814', '01')",
            {nr, commissioned, std::to_string(months), method, value});
    }
    // The month a run must start from and the only one a cancellation accepts, read from the
    // database so that it can be compared with what the screen shows.
    std::string newest() { return db->value("SELECT max(data_amo) FROM data_amo"); }
    int calendarCount() { return std::stoi(db->value("SELECT count(*) FROM data_amo")); }
    // An asset's rows as "YYYY-MM amount".
    std::vector<std::string> rowsOf(const std::string& nr) {
        // Keeps the month and the accounting amount only, oldest first, for example "2024-02
        // 333.33", so that a whole history compares with one vector. The fiscal and straight-line
        // amounts are not looked at here.
        std::vector<std::string> out;
        for (const auto& r : db->query("SELECT to_char(data_incep, 'YYYY-MM') || ' ' || val_amortiz FROM tav_amo"
                                       " WHERE nr_inv = $1::numeric ORDER BY data_incep",
                                       {nr}))
            out.push_back(r[0]);
        return out;
    }
    static TfrmInit_Amo* showInit() {
        TfrmInit_Amo* f = frmInit_Amo();
        // Qt sends no show event to a widget that is already visible, so without the hide a second
        // call would leave the old state on the screen. The instance is shared, and made anew if a
        // test destroyed it.
        f->hide();
        f->show();  // every show reads the two rows again
        return f;
    }
    static TfrmCalc_Amo* showCalc() {
        TfrmCalc_Amo* f = frmCalc_Amo();
        // Hidden first for the same reason as in showInit: only a real change to visible makes the
        // screen read the newest month again.
        f->hide();
        f->show();
        return f;
    }
    // What the screen does when it becomes active again.
    static void activate(QWidget* w) {
        // sendEvent delivers the event before it returns and does not take ownership, so the event
        // may live on the stack and the labels can be checked on the next line, without a real
        // window change.
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(w, &e);
    }

    // Prepares data and reads results back. Outside an explicit transaction each statement commits
    // at once, so the screens see it on their next read.
    std::unique_ptr<PgSession> db;
};

// ------------------------------------------------------------ initialisation

TEST_F(DepreciationScreens, InitialisationStates) {
    // One state of the database (S, C and the number n of calendar months) and what the screen
    // must show for it. A false teal flag only requires some colour other than kTeal.
    struct Case {
        Param s, c;
        int n;
        QString accounting;
        bool accountingTeal;
        QString assets;
        bool assetsTeal;
        bool button;
        bool dateReadOnly;
    };
    // Three accounting states are crossed with the calendar. C on the day after S means the
    // accounting can still be initialised, a longer gap means it has been, and a missing S or C
    // blocks everything. After a longer gap, one calendar month gives "nu pot fi initializate" and
    // two give "deja initializate"; only an empty calendar enables the button.
    const Case cases[] = {
        {"2024-12-31", "2025-01-01", 0, "Contabilitatea poate fi initializata!", true,
         "Mijloacele fixe pot fi initializate! Apasati butonul!", true, true, true},
        {"2024-12-31", "2025-01-01", 3, "Contabilitatea poate fi initializata!", true,
         "Mijloacele fixe au fost deja initializate!", false, false, true},
        {"2024-06-01", "2025-04-01", 0, "Contabilitatea a fost initializata!", false,
         "Mijloacele fixe pot fi initializate doar la luna in curs! Apasati butonul!", true, true, false},
        {"2024-06-01", "2025-04-01", 1, "Contabilitatea a fost initializata!", false,
         "Mijloacele fixe nu pot fi initializate!", false, false, true},
        {"2024-06-01", "2025-04-01", 2, "Contabilitatea a fost initializata!", false,
         "Mijloacele fixe au fost deja initializate!", false, false, true},
        {std::nullopt, "2025-04-01", 0, "Contabilitatea trebuie initializata!", true,
         "Mijloacele fixe nu pot fi initializate!", false, false, true},
        {"2024-12-31", std::nullopt, 0, "Contabilitatea trebuie initializata!", true,
         "Mijloacele fixe nu pot fi initializate!", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s.value_or("empty") + " / " + c.c.value_or("empty") + " / " + std::to_string(c.n));
        kvo::screens::destroy("frmInit_Amo");  // fresh label colours for each case
        accounting(c.s, c.c);
        calendarRows(c.n);
        TfrmInit_Amo* f = showInit();
        EXPECT_EQ(f->lblMesajContabilitate()->text(), c.accounting);
        EXPECT_EQ(textColour(f->lblMesajContabilitate()) == TfrmInit_Amo::kTeal, c.accountingTeal);
        EXPECT_EQ(f->lblMesajMijloaceFixe()->text(), c.assets);
        EXPECT_EQ(textColour(f->lblMesajMijloaceFixe()) == TfrmInit_Amo::kTeal, c.assetsTeal);
        EXPECT_EQ(f->btnInitializeaza()->isEnabled(), c.button);
        if (c.n == 0 && c.button && c.accountingTeal) continue;  // D = 1, N = 0: the box is left as it was
        EXPECT_EQ(f->edDataAmo()->isReadOnly(), c.dateReadOnly);
    }
    // The screen reports all these states through its labels, so no message may have been raised
    // in any case.
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(DepreciationScreens, InitialisationWithoutAccountingRowCannotStart) {
    // Here the row itself is absent, unlike the cases above with an empty date; the screen must
    // treat both alike.
    db->exec("DELETE FROM aplicatie WHERE aplicatie = 'Contabilitate'");
    calendarRows(0);
    TfrmInit_Amo* f = showInit();
    EXPECT_EQ(f->lblMesajContabilitate()->text(), QStringLiteral("Contabilitatea trebuie initializata!"));
    EXPECT_FALSE(f->btnInitializeaza()->isEnabled());
    // Put back because the other tests only update this row, and an update of a missing row would
    // silently do nothing. The checks above are EXPECTs, so this line is reached even when they
    // fail.
    db->exec("INSERT INTO aplicatie (aplicatie, data_sold_initial, data_co) VALUES ('Contabilitate', NULL, NULL)");
}

TEST_F(DepreciationScreens, InitialisationRecordsTheFirstMonthWithOperatorAndTime) {
    struct Case {
        std::string s, c;
        QString typed;       // typed into the date box first (ignored)
        std::string month;   // the row recorded
        QString shown;
    };
    // The month recorded is the first day of the month holding C minus one day: 2025-04-01 gives
    // 31.03.2025, so 2025-03-01. The last case tells this from simply taking the month before C,
    // which would give February.
    const Case cases[] = {
        {"2024-12-31", "2025-01-01", QString(), "2024-12-01", "01.12.2024"},
        {"2024-06-01", "2025-04-01", "15.07.2024", "2025-03-01", "01.03.2025"},
        {"2024-12-31", "2025-03-31", QString(), "2025-03-01", "01.03.2025"},  // C - 1 day is in March
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s + " / " + c.c);
        accounting(c.s, c.c);
        calendarRows(0);
        TfrmInit_Amo* f = showInit();
        ASSERT_TRUE(f->btnInitializeaza()->isEnabled());
        if (!c.typed.isEmpty()) {
            // setText works on a read-only box too, so this check is what shows that an operator
            // could really have typed the date.
            ASSERT_FALSE(f->edDataAmo()->isReadOnly());
            f->edDataAmo()->setText(c.typed);
        }
        // The time comes from the server, as does the comparison below, so a difference between
        // the clocks of the two machines cannot matter. The second of slack there tolerates a time
        // stored in whole seconds.
        const std::string before = db->value("SELECT now()");
        f->btnInitializeaza()->click();
        const auto rows = db->query("SELECT data_amo, emitent, data_timp_crt >= $1::timestamptz - interval '1 second',"
                                    " data_timp_crt <= now() FROM data_amo",
                                    {before});
        // Fatal on purpose: the next lines index the first row, and a second row would mean the
        // month was recorded twice.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.month);
        EXPECT_EQ(rows[0][1], "KVO");
        EXPECT_EQ(rows[0][2], "t");
        EXPECT_EQ(rows[0][3], "t");
        EXPECT_FALSE(f->btnInitializeaza()->isEnabled());
        EXPECT_EQ(f->edDataAmo()->text(), c.shown);
        // Shown again: the calendar has its first month now.
        showInit();
        EXPECT_FALSE(f->btnInitializeaza()->isEnabled());
        EXPECT_EQ(f->edDataAmo()->text(), c.shown);
    }
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(DepreciationScreens, InitialisationAfterAnotherOperatorAddsNoSecondRow) {
    accounting("2024-06-01", "2025-04-01");
    calendarRows(0);
    TfrmInit_Amo* f = showInit();
    ASSERT_TRUE(f->btnInitializeaza()->isEnabled());
    // Another operator initialises (on another month) while this screen
    // still offers the button.
    db->exec("INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('2025-02-01', now(), 'KVOEN')");
    // The button is still enabled from the earlier show, so the click acts on an outdated state
    // and has to notice the row added since.
    f->btnInitializeaza()->click();
    EXPECT_EQ(calendarCount(), 1);
    EXPECT_EQ(db->value("SELECT emitent FROM data_amo"), "KVOEN");
    // The state is shown again, as the calendar has it now.
    EXPECT_EQ(f->lblMesajMijloaceFixe()->text(), QStringLiteral("Mijloacele fixe nu pot fi initializate!"));
    EXPECT_FALSE(f->btnInitializeaza()->isEnabled());
    // The other operator's month, not 01.03.2025, which this screen would have recorded from C.
    EXPECT_EQ(f->edDataAmo()->text(), QStringLiteral("01.02.2025"));
    EXPECT_TRUE(services->messages.isEmpty());

    // The accounting module lost its dates meanwhile: nothing is written either.
    calendarRows(0);
    showInit();
    ASSERT_TRUE(f->btnInitializeaza()->isEnabled());
    // The button was enabled by the show just before, so only a fresh read of the accounting row
    // at the click can stop the write.
    accounting(std::nullopt, "2025-04-01");
    f->btnInitializeaza()->click();
    EXPECT_EQ(calendarCount(), 0);
    EXPECT_EQ(f->lblMesajContabilitate()->text(), QStringLiteral("Contabilitatea trebuie initializata!"));
    EXPECT_FALSE(f->btnInitializeaza()->isEnabled());
}

TEST_F(DepreciationScreens, InitialisationWaitsForTheCalendarLock) {
    // An operator's run holds the calendar's lock: the initialisation waits
    // for it and then finds the calendar as the run left it.
    accounting("2024-06-01", "2025-04-01");
    calendarRows(0);
    TfrmInit_Amo* f = showInit();
    ASSERT_TRUE(f->btnInitializeaza()->isEnabled());
    PgSession other(dbs->conninfo(dbs->company()));
    other.exec("BEGIN");
    // EXCLUSIVE mode still lets other sessions read the table but blocks their writes and their
    // own request for this lock. The row inserted next stays invisible to them until the commit.
    other.exec("LOCK TABLE data_amo IN EXCLUSIVE MODE");
    other.exec("INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('2024-01-01', now(), 'KVOEN')");
    // Commit from another thread of control once the screen waits.
    PgSession watcher(dbs->conninfo(dbs->company()));
    // The click blocks the main thread, so the commit has to come from a second one. It polls
    // through its own session until some request on data_amo is waiting, and after 200 rounds of
    // 20 ms, about 4 seconds, commits anyway so that the click cannot hang.
    std::thread committer([&] {
        for (int i = 0; i < 200; ++i) {
            if (watcher.value("SELECT count(*) FROM pg_locks WHERE relation = 'data_amo'::regclass AND NOT granted") !=
                "0")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        other.exec("COMMIT");
    });
    f->btnInitializeaza()->click();
    // Joined before any check: destroying a thread that is still joinable ends the program, and
    // the session must be finished with its commit before the calendar is read.
    committer.join();
    EXPECT_EQ(calendarCount(), 1);
    EXPECT_EQ(db->value("SELECT emitent FROM data_amo"), "KVOEN");
    EXPECT_FALSE(f->btnInitializeaza()->isEnabled());
}

// ------------------------------------------------------------ the monthly run

TEST_F(DepreciationScreens, RunAndCancelThroughTheScreen) {
    emptyRegister();
    addAsset("1", "1000.00", "2024-01-15", 3);
    calendarRows(1);  // initialised on January 2024
    TfrmCalc_Amo* f = showCalc();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Calcul Amortizare"));
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.01.2024"));
    EXPECT_EQ(f->lblEmitent()->text(), QStringLiteral("KVO"));

    // Four runs: February to May, the asset's life ends with April.
    const QString months[] = {"01.02.2024", "01.03.2024", "01.04.2024", "01.05.2024"};
    for (const QString& m : months) {
        // Formatted like the label, in whole seconds, so both texts can be parsed the same way;
        // the added second below allows for rounding at the boundary.
        const std::string before = db->value("SELECT to_char(now(), 'DD.MM.YYYY HH24:MI:SS')");
        f->btnCalcul()->click();
        EXPECT_EQ(f->lblDataAmo()->text(), m);
        EXPECT_EQ(f->lblEmitent()->text(), QStringLiteral("KVO"));
        const QDateTime shown = QDateTime::fromString(f->lblDataTimpCrt()->text(), "dd.MM.yyyy hh:mm:ss");
        EXPECT_GE(shown.addSecs(1), QDateTime::fromString(QString::fromStdString(before), "dd.MM.yyyy hh:mm:ss"));
        // A null override cursor means every hourglass set during the click was taken off again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Each month takes what is left divided by the months left: 1000.00 / 3 = 333.33, then 666.67
    // / 2 = 333.34, then the remaining 333.33, which sums exactly to 1000.00.
    EXPECT_EQ(rowsOf("1"), (std::vector<std::string>{"2024-02 333.33", "2024-03 333.34", "2024-04 333.33"}));
    // May has a calendar row although no asset was depreciated in it: a run moves the calendar on
    // even when it writes no amounts.
    EXPECT_EQ(db->value("SELECT emitent FROM data_amo WHERE data_amo = '2024-05-01'"), "KVO");
    EXPECT_TRUE(services->messages.isEmpty());

    // Cancel twice: May and April go, with April's row.
    f->btnAnulare()->click();
    f->btnAnulare()->click();
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(newest(), "2024-03-01");
    EXPECT_EQ(rowsOf("1"), (std::vector<std::string>{"2024-02 333.33", "2024-03 333.34"}));
    EXPECT_TRUE(services->messages.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Run again: the same rows as before.
    f->btnCalcul()->click();
    f->btnCalcul()->click();
    // The middle month gets the extra cent again, so the cancelled rows left nothing behind in
    // what the run counts as already depreciated.
    EXPECT_EQ(rowsOf("1"), (std::vector<std::string>{"2024-02 333.33", "2024-03 333.34", "2024-04 333.33"}));
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.05.2024"));

    // Back to the initialisation month; that one is never cancelled.
    for (int i = 0; i < 4; ++i) f->btnAnulare()->click();
    EXPECT_TRUE(rowsOf("1").empty());
    EXPECT_EQ(newest(), "2024-01-01");
    // The fifth cancellation meets the initialisation month alone. It must end in one error
    // message, with the month kept and the cursor restored.
    f->btnAnulare()->click();
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages[0].kind, kvo::MessageKind::Error);
    EXPECT_TRUE(services->messages[0].text.contains("initializare")) << services->messages[0].text.toStdString();
    EXPECT_EQ(calendarCount(), 1);
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.01.2024"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DepreciationScreens, RunAfterAnotherOperatorSaysSoAndShowsTheNewestMonth) {
    emptyRegister();
    addAsset("1", "1200.00", "2024-01-15", 12);
    calendarRows(1);
    TfrmCalc_Amo* f = showCalc();
    ASSERT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.01.2024"));
    // Another operator computes February meanwhile.
    PgSession other(dbs->conninfo(dbs->company()));
    // The first argument is the newest month so far, not the one to compute: January here makes
    // the server compute February. The answer "0" means the month was computed.
    ASSERT_EQ(other.value("SELECT o_mf_calc_amo('2024-01-01'::timestamp, 'KVOEN')"), "0");

    f->btnCalcul()->click();
    // The screen sent January, the month it still showed, although February was already the
    // newest. It reports this with its own text and reads the calendar again instead of computing
    // a month.
    EXPECT_EQ(services->texts(), QStringList{TfrmCalc_Amo::kMsgAltcineva});
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(f->lblEmitent()->text(), QStringLiteral("KVOEN"));
    EXPECT_EQ(rowsOf("1"), (std::vector<std::string>{"2024-02 100.00"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // From the month now shown the run goes on.
    services->clear();
    f->btnCalcul()->click();
    EXPECT_TRUE(services->messages.isEmpty());
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(rowsOf("1"), (std::vector<std::string>{"2024-02 100.00", "2024-03 100.00"}));

    // Another operator cancels March: a cancellation of the month still
    // shown is refused by the server and removes nothing; the screen then
    // shows the newest month.
    ASSERT_EQ(other.value("SELECT o_mf_calc_amo_anul('2024-03-01'::date)"), "0");
    // March is computed again and April after it. The month the screen shows therefore exists, but
    // is no longer the newest, which is what makes the cancellation below a refusal.
    ASSERT_EQ(other.value("SELECT o_mf_calc_amo('2024-02-01'::timestamp, 'KVOEN')"), "0");
    ASSERT_EQ(other.value("SELECT o_mf_calc_amo('2024-03-01'::timestamp, 'KVOEN')"), "0");
    f->btnAnulare()->click();  // the screen still shows March; April is newest
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages[0].kind, kvo::MessageKind::Error);
    EXPECT_EQ(newest(), "2024-04-01");
    // February, March and April are all still there; a cancellation that took the newest month
    // instead of the one shown would have left two.
    EXPECT_EQ(rowsOf("1").size(), 3u);
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.04.2024"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DepreciationScreens, ActivationReadsTheNewestMonthAgain) {
    emptyRegister();
    calendarRows(2);
    TfrmCalc_Amo* f = showCalc();
    ASSERT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.02.2024"));
    PgSession other(dbs->conninfo(dbs->company()));
    ASSERT_EQ(other.value("SELECT o_mf_calc_amo('2024-02-01'::timestamp, 'KVOEN')"), "0");
    // Unchanged until the event arrives, which shows that the new month below comes from the
    // activation and not from some other refresh.
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.02.2024"));
    activate(f);
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(f->lblEmitent()->text(), QStringLiteral("KVOEN"));
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(DepreciationScreens, WithoutCalendarNothingIsSent) {
    emptyRegister();
    addAsset("1", "1000.00", "2024-01-15", 3);
    TfrmCalc_Amo* f = showCalc();
    EXPECT_EQ(f->lblDataAmo()->text(), QString());
    EXPECT_EQ(f->lblEmitent()->text(), QString());
    f->btnCalcul()->click();
    f->btnAnulare()->click();
    // One message for each of the two clicks, with the screen's own text: it finds no month to
    // send and stops before calling the server.
    EXPECT_EQ(services->texts(), (QStringList{TfrmCalc_Amo::kMsgNeinitializat, TfrmCalc_Amo::kMsgNeinitializat}));
    EXPECT_EQ(calendarCount(), 0);
    EXPECT_TRUE(rowsOf("1").empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DepreciationScreens, RunErrorRestoresTheCursorAndKeepsTheMonth) {
    emptyRegister();
    addAsset("1", "1000.00", "2024-01-15", 3);
    calendarRows(1);
    TfrmCalc_Amo* f = showCalc();
    // A method the server does not compute refuses the whole month.
    db->exec("INSERT INTO tip_amo (tip_amo, discontinued) VALUES ('Degresiva', false) ON CONFLICT DO NOTHING");
    // The method was added to tip_amo first so that the asset can name it. The screen was opened
    // before this asset existed, so the refusal arises during the run itself.
    addAsset("2", "500.00", "2024-01-10", 5, "Degresiva");
    f->btnCalcul()->click();
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages[0].kind, kvo::MessageKind::Error);
    EXPECT_TRUE(services->messages[0].text.contains("Degresiva")) << services->messages[0].text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(newest(), "2024-01-01");
    // Asset 1 could have been computed, yet it has no row: a refused run writes nothing for any
    // asset, and the calendar stays on January.
    EXPECT_TRUE(rowsOf("1").empty());
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.01.2024"));
    // Removed so that a later run on this database does not meet the method again.
    db->exec("DELETE FROM tavur WHERE nr_inv = 2");
}

TEST_F(DepreciationScreens, MonthsOutsideTheOpenAccountingAreRefusedWithTheirMessage) {
    emptyRegister();
    addAsset("1", "1200.00", "2024-01-15", 12);
    calendarRows(1);
    TfrmCalc_Amo* f = showCalc();
    f->btnCalcul()->click();
    ASSERT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.02.2024"));
    // The accounting is in February and closed to its last day.
    db->exec("UPDATE aplicatie SET data_co = '2024-02-01', data_blocare = '2024-02-29' WHERE aplicatie = 'Contabilitate'");
    // One row at this point, "2024-02 100.00"; it is compared again after both refusals.
    const std::vector<std::string> before = rowsOf("1");

    // March is after the open month: nothing computed.
    services->clear();
    f->btnCalcul()->click();
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages[0].kind, kvo::MessageKind::Error);
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("luna 03.2024")) &&
                services->messages[0].text.contains(QStringLiteral("dupa luna contabila deschisa (02.2024)")))
        << services->messages[0].text.toStdString();
    // February is closed: nothing cancelled.
    services->clear();
    // February is itself the open accounting month, so it is the closing date, 29.02.2024, that
    // refuses this cancellation, not the check that refused March.
    f->btnAnulare()->click();
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("perioada blocata")) &&
                services->messages[0].text.contains(QStringLiteral("29.02.2024")))
        << services->messages[0].text.toStdString();

    EXPECT_EQ(newest(), "2024-02-01");
    EXPECT_EQ(rowsOf("1"), before);
    EXPECT_EQ(f->lblDataAmo()->text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DepreciationScreens, HelpOpensTheOnlinePage) {
    TfrmCalc_Amo* f = showCalc();
    f->lblHelpClick();
    // The fixture's services record the call instead of opening a browser, so the address and the
    // verb can be compared.
    ASSERT_EQ(services->shellCalls.size(), 1);
    EXPECT_EQ(services->shellCalls[0].file, TfrmCalc_Amo::kHelpAddress);
    EXPECT_EQ(services->shellCalls[0].verb, QStringLiteral("open"));
}

// ------------------------------------------------------------ from the menu

// Its own copies of the databases: the demo register as loaded.
class DepreciationScreensDemo : public DepreciationScreens {};

TEST_F(DepreciationScreensDemo, FromTheMenu) {
    // The demo: accounting opened on 31.12.2024 / 01.03.2025, calendar
    // computed up to February 2025.
    kvo::screens::destroy("frmInit_Amo");
    kvo::screens::destroy("frmCalc_Amo");
    ASSERT_EQ(kvo::screens::screenForMenuKey("Initializare Amortizari"), QStringLiteral("frmInit_Amo"));
    ASSERT_EQ(kvo::screens::screenForMenuKey("Calcul Amortizari"), QStringLiteral("frmCalc_Amo"));
    TfrmMenuTavur menu;
    menu.openNode(QStringLiteral("Initializare Amortizari"));
    TfrmInit_Amo* init = kvo::screens::existing<TfrmInit_Amo>("frmInit_Amo");
    // existing only looks an instance up, so a null here means the menu entry did not open the
    // screen.
    ASSERT_NE(init, nullptr);
    EXPECT_TRUE(init->isVisible());
    EXPECT_EQ(init->edDataSoldInitial()->text(), QStringLiteral("31.12.2024"));
    EXPECT_EQ(init->edDataCo()->text(), QStringLiteral("01.03.2025"));
    EXPECT_EQ(init->lblMesajMijloaceFixe()->text(), QStringLiteral("Mijloacele fixe au fost deja initializate!"));
    EXPECT_FALSE(init->btnInitializeaza()->isEnabled());
    // The box shows the month the calendar started with, not its newest one, which is February
    // 2025.
    EXPECT_EQ(init->edDataAmo()->text(), QStringLiteral("01.12.2023"));

    menu.openNode(QStringLiteral("Calcul Amortizari"));
    TfrmCalc_Amo* calc = kvo::screens::existing<TfrmCalc_Amo>("frmCalc_Amo");
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->isVisible());
    EXPECT_EQ(calc->lblDataAmo()->text(), QStringLiteral("01.02.2025"));
    // The count is kept as text and compared after the run and its cancellation, which together
    // must leave the demo's rows as they were.
    const std::string rowsBefore = db->value("SELECT count(*) FROM tav_amo");
    calc->btnCalcul()->click();
    EXPECT_EQ(calc->lblDataAmo()->text(), QStringLiteral("01.03.2025"));
    // March 2025 is the open accounting month of the demo (01.03.2025), so this run is allowed and
    // must write rows for it.
    EXPECT_NE(db->value("SELECT count(*) FROM tav_amo WHERE data_incep = '2025-03-01'"), "0");
    calc->btnAnulare()->click();
    EXPECT_EQ(calc->lblDataAmo()->text(), QStringLiteral("01.02.2025"));
    EXPECT_EQ(db->value("SELECT count(*) FROM tav_amo"), rowsBefore);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
    // February lies in the period closed to 28.02.2025: it stays.
    calc->btnAnulare()->click();
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("blocata pana la 28.02.2025")))
        << services->messages[0].text.toStdString();
    EXPECT_EQ(calc->lblDataAmo()->text(), QStringLiteral("01.02.2025"));
    EXPECT_EQ(db->value("SELECT count(*) FROM tav_amo"), rowsBefore);
}
