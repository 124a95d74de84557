// Start-up and shutdown: command line, report-service address, the login
// and logout rows in their order, failures, the single instance.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "core/data/u_dmKvo.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "core/app/u_startup.h"
#include "platform/db/errors.h"
#include "platform/os/single_instance.h"
#include "fake_services.h"
#include "test_db.h"

using namespace kvo::startup;
using kvo::test::TestDatabases;

TEST(StartupCommandLine, ExactlyFiveValuesElseAllDefaults) {
    // The order is fixed: server, database, operator, report password, port. The values have no
    // names on the command line, so only their position tells them apart.
    const QStringList five = {"10.0.0.7", "firma2", "ION", "pw", "6543"};
    const CommandLine given = commandLineValues(five);
    EXPECT_EQ(QStringList({given.serverAddress, given.databaseName, given.operatorCode, given.reportPassword,
                           given.serverPort}),
              five);
    // Tries none, four and six values. A wrong count is not filled up from the defaults: four good
    // values are dropped together, and the whole default set is used.
    for (const QStringList& args : {QStringList(), five.mid(0, 4), five + QStringList{"extra"}}) {
        const CommandLine d = commandLineValues(args);
        EXPECT_EQ(d.serverAddress, kDefaultServerAddress) << args.size();
        EXPECT_EQ(d.databaseName, "kvo1");
        EXPECT_EQ(d.operatorCode, "KVO");
        EXPECT_EQ(d.reportPassword, "wyd");
        EXPECT_EQ(d.serverPort, "5432");
    }
    // The default server lies in a private range, so a start without arguments chooses the
    // internal report address.
    EXPECT_TRUE(isPrivateAddress(kDefaultServerAddress));
}

TEST(StartupReportAddress, PrivatePrefixTable) {
    // The check compares the beginning of the text and does not parse an address, so "10." and
    // "172.20.x" pass as well. For 172 the second number must lie from 16 to 31.
    const char* internal[] = {"10.1.2.3", "172.16.0.9", "172.31.255.1", "192.168.0.5", "10.", "172.20.x"};
    // Near misses: 15 and 32 lie just outside the range, "10" and "192.168" lack the closing dot,
    // a leading blank is not trimmed, and in "1722.16.0.1" no dot follows 172. Host names such as
    // localhost count as external.
    const char* external[] = {"172.15.0.1", "172.32.0.1", "100.10.0.1", "1.10.0.1", "localhost", "10", "",
                              "192.168", " 10.1.2.3", "172.1.0.1", "1722.16.0.1"};
    for (const char* a : internal) {
        EXPECT_TRUE(isPrivateAddress(a)) << a;
        EXPECT_EQ(chooseReportServerAddress(a, "int:1", "ext:2"), "int:1") << a;
    }
    for (const char* a : external) {
        EXPECT_FALSE(isPrivateAddress(a)) << a;
        EXPECT_EQ(chooseReportServerAddress(a, "int:1", "ext:2"), "ext:2") << a;
    }
}

TEST(StartupPort, WholeNumbersOnly) {
    EXPECT_EQ(portNumber("5432"), 5432);
    // The whole text must be a number: "54x2" is refused and not read as 54, and a decimal point
    // is refused even when the fraction is zero.
    for (const char* bad : {"", "54x2", "5432.0", "port"}) EXPECT_THROW(portNumber(bad), StartupError) << bad;
}

namespace {
// The menu window when start-up made it (never creates it).
TfrmMenuTavur* menu() { return kvo::screens::existing<TfrmMenuTavur>(QStringLiteral("frmMenuTavur")); }
}  // namespace

namespace {

// Finds a port on which nothing listens: it binds a socket to the loopback address, notes the port
// the system gave it and closes it again. Connecting there is then refused at once instead of
// waiting for a timeout.
int closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the structure leaves the port at 0, which asks the system to pick a free one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // The port is in network byte order. On a little-endian machine 5432 (hex 1538) would
    // otherwise be read as 14357 (hex 3815).
    return ntohs(a.sin_port);
}

// A full start-up against a fresh copy of the databases.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbs = std::make_unique<TestDatabases>();
        // The process id keeps test runs that go on side by side from refusing each other as a
        // second instance.
        instance = QStringLiteral("kvo_test_tavur_%1").arg(QCoreApplication::applicationPid());
    }
    void TearDown() override {
        // Start-up's own objects go first, while the databases their sessions are connected to
        // still exist.
        releaseForTests();
        dbs.reset();
    }
    // Builds the five values in the order that start() expects, pointing at the test server. Tests
    // that need a wrong port replace the last entry.
    QStringList args(const QString& op = "KVO") const {
        return {QString::fromStdString(dbs->server().host), QString::fromStdString(dbs->company()), op, "wyd",
                QString::number(dbs->server().port)};
    }
    // The login log in the order things happened: "row in", "call in" ...
    QStringList loginLog() const {
        // Merges the login table with the table of function calls. Sorting by id gives the order
        // of events only as long as both tables number their rows from one sequence. A row with
        // any of the three extra columns filled is left out, so it would show up here as missing.
        QStringList out;
        for (const auto& r : dbs->rows(dbs->company(),
                                       "select kind, utiliz, aplic, actiune from ("
                                       " select id, 'row' as kind, utiliz, aplic, actiune from super_login_log_apl"
                                       " where utiliz_editat is null and descriere_actiune is null"
                                       "   and inf_aditionale_actiune is null"
                                       " union all"
                                       " select id, 'call', utiliz, aplic, actiune from super_login_log_apl_apel) x"
                                       " order by id"))
            out << QString::fromStdString(r[0] + " " + r[1] + " " + r[2] + " " + r[3]);
        return out;
    }
    // A pointer, so that each test gets a fresh copy in SetUp and TearDown decides when it goes.
    std::unique_ptr<TestDatabases> dbs;
    QString instance;
    // As a member it is in place before SetUp and still there during TearDown, so messages from
    // the release are caught as well.
    kvo::test::FakeServices services;
};

}  // namespace

TEST_F(StartupTest, LoginThenLogoutInReverseOrder) {
    // Two different addresses show which one start-up picks for the test server's own address.
    dbs->exec(dbs->company(), "update eu set jas_ip = '10.0.0.5:8080', jas_ip_ext = '127.0.0.1:18090'");
    // Must be an ASSERT: the lines below use the menu and dmKvo, which a failed start may leave
    // null.
    ASSERT_TRUE(start(args(), instance)) << services.texts().join("\n").toStdString();
    EXPECT_TRUE(services.messages.isEmpty());
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_EQ(loginLog(), QStringList({"row KVO Tavur in", "call KVO Tavur in"}));
    // The menu reads the period and the VAT-payer service address once drawn.
    QElapsedTimer drawn;
    // The menu loads these values from its event loop, so the test has to turn that loop itself.
    // After five seconds it gives up, and the check after the loop reports the failure. The period
    // checks further down depend on this wait.
    drawn.start();
    while (menu()->shownGlobalsPending() && drawn.elapsed() < 5000) QApplication::processEvents();
    EXPECT_FALSE(menu()->shownGlobalsPending());

    // Globals of start-up and of the menu window.
    EXPECT_EQ(kvo::databaseName, QString::fromStdString(dbs->company()));
    EXPECT_EQ(kvo::operatorCode, "KVO");
    EXPECT_TRUE(kvo::mayAddPartner);
    EXPECT_TRUE(kvo::mayChangeWorkPoint);
    // Held as a QVariant, so that an operator without a work point has an invalid value, which
    // differs from an empty name.
    EXPECT_EQ(kvo::workPoint, QVariant(QStringLiteral("Sediu Bucuresti")));
    EXPECT_EQ(kvo::reportServerAddress, "127.0.0.1:18090");  // 127.0.0.1 is not a private prefix
    EXPECT_EQ(kvo::reportScheme, "http");
    EXPECT_EQ(kvo::workingPeriodStart.date(), QDate(2025, 3, 1));
    EXPECT_EQ(kvo::workingPeriodEnd.date(), QDate(2025, 3, 31));
    EXPECT_TRUE(kvo::vatPayerServiceUrl.startsWith("https://"));
    EXPECT_EQ(dmKvo->pgConKvoGen.settings().database, "kvo_gen");
    EXPECT_EQ(dmKvo->pgConKvoGen.settings().port, dbs->server().port);  // from config_kvo
    EXPECT_TRUE(dmKvo->dsEmitent.isActive());                           // stays open for the run
    EXPECT_FALSE(dmKvo->dsEu.isActive());

    // The logout is written before close() returns, so the log can be read on the next lines
    // without waiting.
    menu()->close();
    EXPECT_FALSE(menu()->isVisible());
    // The login writes its row and then makes the call; the logout makes the call first and then
    // writes its row.
    EXPECT_EQ(loginLog(), QStringList({"row KVO Tavur in", "call KVO Tavur in", "call KVO Tavur out",
                                       "row KVO Tavur out"}));
    for (auto* c : dmKvo->connections()) EXPECT_FALSE(c->isConnected());
}

TEST_F(StartupTest, OperatorWithoutMenuRightsStillLogsIn) {
    ASSERT_TRUE(start(args("FARADREPT"), instance));
    // Missing rights are reported but do not stop the start: the menu opens with an empty tree and
    // the login is recorded as usual.
    EXPECT_EQ(services.texts(), QStringList({TfrmMenuTavur::kNoRightsMessage}));
    EXPECT_EQ(menu()->TreeView1->topLevelItemCount(), 0);
    EXPECT_FALSE(kvo::mayAddPartner);
    EXPECT_FALSE(kvo::workPoint.isValid());
    EXPECT_EQ(loginLog(), QStringList({"row FARADREPT Tavur in", "call FARADREPT Tavur in"}));
}

TEST_F(StartupTest, UnknownOperatorHasNoRights) {
    ASSERT_TRUE(start(args("NIMENI"), instance));
    EXPECT_FALSE(kvo::mayAddPartner);
    EXPECT_FALSE(kvo::mayChangeWorkPoint);
    EXPECT_FALSE(kvo::workPoint.isValid());
    // An operator the database does not know gets the same message as one without rights, and
    // start() still returns true.
    EXPECT_EQ(services.texts(), QStringList({TfrmMenuTavur::kNoRightsMessage}));
}

TEST_F(StartupTest, ServerDownFailsCleanly) {
    QStringList a = args();
    // Only the port is wrong. The test server itself is running, so loginLog() can still read the
    // tables afterwards.
    a[4] = QString::number(closedPort());
    EXPECT_FALSE(start(a, instance));
    ASSERT_EQ(services.messages.size(), 1);
    // Only the beginning is compared, since the rest depends on the cause of the failure.
    EXPECT_TRUE(services.messages[0].text.startsWith("Aplicatia Mijloace Fixe nu a putut porni:")) << services.messages[0].text.toStdString();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_TRUE(loginLog().isEmpty());
}

TEST_F(StartupTest, FailureBeforeTheMenuWindowLeavesNoLoginRow) {
    // A missing company table (step 11), a missing menu table (step 17) and
    // a general-database port that is not a number (step 8).
    const char* breaks[] = {"alter table eu rename to eu_lipsa", "alter table menukvo_lang rename to mkl_lipsa",
                            "update config_kvo set port_kvo_gen = 'abc'"};
    const char* repairs[] = {"alter table eu_lipsa rename to eu", "alter table mkl_lipsa rename to menukvo_lang",
                             "update config_kvo set port_kvo_gen = '5432'"};
    // Each turn breaks one thing, expects a clean failure, repairs it and releases start-up's
    // state, so the three failures cannot mix.
    for (int i = 0; i < 3; ++i) {
        dbs->exec(dbs->company(), breaks[i]);
        // Empties the list at the start of a turn, so that the count of one below belongs to this
        // failure alone.
        services.clear();
        EXPECT_FALSE(start(args(), instance)) << breaks[i];
        EXPECT_EQ(services.messages.size(), 1) << breaks[i];
        EXPECT_EQ(menu(), nullptr);
        EXPECT_TRUE(loginLog().isEmpty()) << breaks[i];
        // After a failed start dmKvo is still there with its connections closed. This check must
        // therefore come before releaseForTests().
        for (auto* c : dmKvo->connections()) EXPECT_FALSE(c->isConnected());
        dbs->exec(dbs->company(), repairs[i]);
        releaseForTests();
    }
    // The list was last cleared at the start of the third turn, so it holds the message about the
    // port. That message must quote the bad value, so the setting can be found.
    EXPECT_NE(services.texts().value(0).indexOf("abc"), -1) << services.texts().value(0).toStdString();
}

TEST_F(StartupTest, SecondInstanceIsRefusedWithoutTouchingTheDatabase) {
    kvo::os::SingleInstance other(instance);  // as if another process held it
    ASSERT_TRUE(other.isAcquired());
    EXPECT_FALSE(start(args(), instance));
    EXPECT_EQ(services.texts(), QStringList({"Aplicatia Mijloace Fixe ruleaza deja!"}));
    // The refusal comes before the data module is made and before the command-line values reach
    // the globals.
    EXPECT_EQ(dmKvo, nullptr);
    EXPECT_TRUE(kvo::databaseName.isEmpty());
    EXPECT_TRUE(loginLog().isEmpty());
}

namespace {
// A screen whose answer to the shutdown is set by the test: by default it refuses, with allow it
// agrees, with failSaving it throws as a failed save would.
class GuardedScreen : public QWidget, public kvo::screens::CommitGuard {
public:
    explicit GuardedScreen(QWidget* parent = nullptr) : QWidget(parent) {}
    bool closeQuery() override {
        // Counted before the throw, so a failed attempt is counted like a refused one.
        ++asked;
        if (failSaving) throw kvo::db::DbError("permission denied for table tavur");
        return allow;
    }
    bool allow = false;
    bool failSaving = false;
    int asked = 0;
};
// A second guarded screen that always lets go, and one without a guard.
class SavedScreen : public GuardedScreen {
public:
    explicit SavedScreen(QWidget* parent = nullptr) : GuardedScreen(parent) { allow = true; }
};
// Has no CommitGuard, so the shutdown has nothing to ask it. It shows that such a screen also
// stays open when another one refuses.
class PlainScreen : public QWidget {
public:
    explicit PlainScreen(QWidget* parent = nullptr) : QWidget(parent) {}
};
// The second argument is both the key used with destroy() and existing() and the name of the
// function that returns the screen.
KVO_REGISTER_SCREEN(SavedScreen, frmSaved, kvo::screens::Mode::Modeless);
KVO_REGISTER_SCREEN(GuardedScreen, frmGuarded, kvo::screens::Mode::Modeless);
KVO_REGISTER_SCREEN(PlainScreen, frmPlain, kvo::screens::Mode::Modeless);
}  // namespace

TEST_F(StartupTest, OpenScreenWithPendingEditsStopsTheShutdown) {
    ASSERT_TRUE(start(args(), instance));
    // Asked in the order they were made: the saved one first, then the one
    // holding edits.
    frmSaved()->show();
    frmGuarded()->show();
    frmPlain()->show();

    menu()->close();  // the guarded screen refuses
    // The first screen agreed and was asked once, yet its consent alone closes nothing: the second
    // one's refusal stops the whole shutdown.
    EXPECT_EQ(frmSaved()->asked, 1);
    EXPECT_EQ(frmGuarded()->asked, 1);
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_TRUE(frmGuarded()->isVisible());
    EXPECT_TRUE(frmPlain()->isVisible());
    // Two entries are the login's row and call; a finished logout brings the log to four.
    EXPECT_EQ(loginLog().size(), 2);  // no logout
    EXPECT_TRUE(dmKvo->pgConn.isConnected());

    // Saving the pending edits fails: the error is shown, nothing closes.
    frmGuarded()->failSaving = true;
    // The exception from closeQuery() must not leave close(). It is turned into a message and
    // counts as a refusal.
    menu()->close();
    EXPECT_EQ(services.texts(), QStringList({"permission denied for table tavur"}));
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_TRUE(frmGuarded()->isVisible());
    EXPECT_EQ(loginLog().size(), 2);

    frmGuarded()->failSaving = false;
    frmGuarded()->allow = true;
    // With both guards agreeing, the same call now closes the screens and the menu and writes the
    // logout.
    menu()->close();
    EXPECT_FALSE(frmGuarded()->isVisible());
    EXPECT_FALSE(frmPlain()->isVisible());
    EXPECT_FALSE(menu()->isVisible());
    EXPECT_EQ(loginLog().size(), 4);
    // Takes the test's screens out of the registry, so that a shutdown in a later test does not
    // ask them.
    for (const char* key : {"frmSaved", "frmGuarded", "frmPlain"}) kvo::screens::destroy(key);
    EXPECT_EQ(kvo::screens::existing<GuardedScreen>("frmGuarded"), nullptr);
}

TEST_F(StartupTest, CloseWhileAStatementRunsKeepsTheProgramOpen) {
    ASSERT_TRUE(start(args(), instance));
    // Closing the menu in earlier tests ended the application's event loop,
    // which also stops nested loops from turning; a fresh exec() clears that.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // Fires after 100 ms, while the statement below sleeps for 500 ms. selectAsync() keeps the
    // event loop turning as it waits, so the close arrives in the middle of the statement.
    QTimer::singleShot(100, [] { menu()->close(); });
    // The value still comes back, so the refused close neither cancels the statement nor drops its
    // connection.
    EXPECT_EQ(dmKvo->pgConnGrid.selectAsync("select pg_sleep(0.5), 1 as x").value(0, "x").toInt(), 1);
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].text.startsWith("O comanda catre baza de date este inca in executie")) << services.messages[0].text.toStdString();
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_EQ(loginLog().size(), 2);  // no logout yet

    // The connection is idle again, so the same close now goes through.
    menu()->close();
    EXPECT_FALSE(menu()->isVisible());
    EXPECT_EQ(loginLog().size(), 4);
}

TEST_F(StartupTest, LogoutErrorIsReportedAndTheMenuStaysOpen) {
    ASSERT_TRUE(start(args(), instance));
    // pg_get_functiondef returns a complete create statement, so running this text later restores
    // the function. The argument types in the name pick the exact overload.
    const std::string definition =
        dbs->scalar(dbs->company(), "select pg_get_functiondef('o_super_login_log_apl(text, text, text)'::regprocedure)");
    dbs->exec(dbs->company(), "drop function o_super_login_log_apl(text, text, text)");
    // The logout makes the call before it writes its row, so the missing function stops it at the
    // first step.
    menu()->close();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_NE(services.messages[0].text.indexOf("o_super_login_log_apl"), -1) << services.messages[0].text.toStdString();
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_TRUE(dmKvo->pgConn.isConnected());
    EXPECT_EQ(loginLog().size(), 2);  // no logout
    // the next close writes the logout and ends
    dbs->exec(dbs->company(), definition);
    // Drops the message of the failed attempt, so that the check below sees only what the second
    // close reports.
    services.clear();
    menu()->close();
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("\n").toStdString();
    EXPECT_FALSE(menu()->isVisible());
    EXPECT_EQ(loginLog().size(), 4);
}

// The login row and the login call are one unit: a call that fails takes
// the row back with it (and start-up stops); the same holds for the logout
// when its row fails after the call.
TEST_F(StartupTest, LoginPairRolledBackWhenTheCallFails) {
    // Keeps the signature and replaces the body with one that raises an error. The login row is
    // already written by then, so only a rollback can remove it.
    dbs->exec(dbs->company(),
              "create or replace function o_super_login_log_apl(putiliz text, paplic text, pactiune text)"
              " returns bigint language plpgsql as $$ begin raise exception 'apelul de login a esuat'; end $$");
    EXPECT_FALSE(start(args(), instance));
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_NE(services.messages[0].text.indexOf("apelul de login a esuat"), -1) << services.messages[0].text.toStdString();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_TRUE(loginLog().isEmpty()) << loginLog().join(", ").toStdString();
    // Counts the table directly, because loginLog() filters on the extra columns and could
    // overlook a row left behind.
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) from super_login_log_apl"), "0");
}

TEST_F(StartupTest, LogoutPairRolledBackWhenTheRowFails) {
    ASSERT_TRUE(start(args(), instance));
    // The existing "in" row satisfies the constraint, so it can be added while the program runs;
    // only the "out" row will fail.
    dbs->exec(dbs->company(), "alter table super_login_log_apl add constraint fara_iesire check (actiune <> 'out')");
    menu()->close();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_NE(services.messages[0].text.indexOf("fara_iesire"), -1) << services.messages[0].text.toStdString();
    EXPECT_TRUE(menu()->isVisible());  // the menu stays open
    // The logout call had already been made when its row failed. Its entry must be gone too, so no
    // "call out" is left.
    EXPECT_EQ(loginLog(), QStringList({"row KVO Tavur in", "call KVO Tavur in"}));
}

// main() begins connecting before the application object exists; start()
// carries on with those sessions, or starts anew when the values differ.
TEST_F(StartupTest, SessionsBegunBeforeTheApplicationAreTakenOver) {
    // The data module is made here without a parent, because in main() there is no application
    // object to own it yet. start() then hands it to qApp.
    beginEarly(args(), instance);
    ASSERT_NE(dmKvo, nullptr);
    EXPECT_EQ(dmKvo->parent(), nullptr);
    ASSERT_TRUE(start(args(), instance)) << services.texts().join("\n").toStdString();
    EXPECT_EQ(dmKvo->parent(), qApp);
    EXPECT_TRUE(dmKvo->pgConn.isConnected());
    EXPECT_EQ(loginLog(), QStringList({"row KVO Tavur in", "call KVO Tavur in"}));
    EXPECT_EQ(dmKvo->pgConn.scalar("select current_database()").toString(), QString::fromStdString(dbs->company()));
    // conKvo connects once the menu is shown, as a session of its own.
    EXPECT_EQ(dmKvo->conKvo.scalar("select current_database()").toString(), QString::fromStdString(dbs->company()));
    // Different backend process ids prove two separate server sessions, where the database name
    // alone would be the same for both.
    EXPECT_NE(dmKvo->conKvo.scalar("select pg_backend_pid()").toInt(), dmKvo->pgConn.scalar("select pg_backend_pid()").toInt());
}

TEST_F(StartupTest, SessionsBegunForOtherValuesAreDropped) {
    QStringList early = args();
    // The early sessions aim at a port where nothing listens, so start() could not succeed if it
    // went on with them. Their failure must also stay silent, since the user has no part in it.
    early[4] = QString::number(closedPort());
    beginEarly(early, instance);
    ASSERT_TRUE(start(args(), instance)) << services.texts().join("\n").toStdString();
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(dmKvo->pgConn.settings().port, dbs->server().port);
    EXPECT_EQ(loginLog(), QStringList({"row KVO Tavur in", "call KVO Tavur in"}));
}

TEST_F(StartupTest, BeginningEarlyWhileAnotherInstanceRunsTouchesNothing) {
    kvo::os::SingleInstance other(instance);
    ASSERT_TRUE(other.isAcquired());
    beginEarly(args(), instance);
    EXPECT_EQ(dmKvo, nullptr);
    EXPECT_FALSE(start(args(), instance));
    // Just one message after both calls: beginEarly() gives up silently and leaves the report to
    // start().
    EXPECT_EQ(services.texts(), QStringList({"Aplicatia Mijloace Fixe ruleaza deja!"}));
    EXPECT_TRUE(loginLog().isEmpty());
}

TEST_F(StartupTest, IconNamedAfterTheFiscalCodeInTheWorkingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    // The icon is looked up by a relative name, so the working folder must change before start().
    // It belongs to the whole process and is set back at the end, before the temporary folder is
    // removed.
    QDir::setCurrent(dir.path());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The name is the fiscal code plus ".ico", so an empty code leaves just the extension. Writing
    // this format needs Qt's ICO image plugin, hence the ASSERT.
    ASSERT_TRUE(image.save(dir.filePath(".ico"), "ico"));  // the name when cod_cci is empty
    dbs->exec(dbs->company(), "update eu set cod_cci = ''");
    // Clears the icon first, so that one found after the start can only have been set by start-up.
    QApplication::setWindowIcon(QIcon());
    ASSERT_TRUE(start(args(), instance));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    QApplication::setWindowIcon(QIcon());
    QDir::setCurrent(previous);
}
