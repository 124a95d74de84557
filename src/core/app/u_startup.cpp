#include "core/app/u_startup.h"

#include "core/data/u_dmKvo.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/os/single_instance.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <memory>
#include <optional>

namespace kvo::startup {

const QString kInstanceName = QStringLiteral("Tavur");
const QString kApplicationCode = QStringLiteral("Tavur");

const QString kDefaultServerAddress = QStringLiteral("192.168.1.2");
const QString kDefaultDatabaseName = QStringLiteral("kvo1");
const QString kDefaultOperatorCode = QStringLiteral("KVO");
const QString kDefaultReportPassword = QStringLiteral("wyd");
const QString kDefaultServerPort = QStringLiteral("5432");

namespace {

const QString kAlreadyRunning = QStringLiteral("Aplicatia Mijloace Fixe ruleaza deja!");
const QString kStatementRunning =
    QStringLiteral("O comanda catre baza de date este inca in executie. Inchideti programul dupa terminarea ei.");

// Held from start-up to the end of the process (the system drops it then).
std::unique_ptr<kvo::os::SingleInstance>& instanceLock() {
    static std::unique_ptr<kvo::os::SingleInstance> lock;
    return lock;
}

QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const kvo::db::DbError*>(&e)) return db->message();
    if (const auto* su = dynamic_cast<const StartupError*>(&e)) return su->message();
    return QString::fromUtf8(e.what());
}

void setLoginParams(TdmKvo& dm, const QString& action) {
    auto& p = dm.PgSQL_SuperLoginLogApl.params();
    p.set(QStringLiteral("pEmitent"), kvo::operatorCode);
    p.set(QStringLiteral("pAplicatie"), kApplicationCode);
    p.set(QStringLiteral("pActiune"), action);
    p.set(QStringLiteral("pUtilizEditat"), kvo::db::Value::null());
    p.set(QStringLiteral("pDescriereActiune"), kvo::db::Value::null());
    p.set(QStringLiteral("pInfAditionaleActiune"), kvo::db::Value::null());
    dm.oSuperLoginLogApl.setParam(QStringLiteral("putiliz"), kvo::operatorCode);
    dm.oSuperLoginLogApl.setParam(QStringLiteral("paplic"), kApplicationCode);
    dm.oSuperLoginLogApl.setParam(QStringLiteral("pactiune"), action);
}

void runLoginLog(TdmKvo& dm, const QString& action, bool insertFirst) {
    setLoginParams(dm, action);
    // Both statements run on pgConn in one transaction: a failing call
    // leaves no row (and a failing insert no call) behind. They go to the
    // server together and are answered together.
    if (dm.pgConn.inTransaction()) {
        // Inside a transaction left open: a savepoint of it, as before.
        kvo::db::Transaction tx(dm.pgConn);
        if (insertFirst) {
            dm.PgSQL_SuperLoginLogApl.exec();
            dm.oSuperLoginLogApl.execSql();
        } else {
            dm.oSuperLoginLogApl.execSql();
            dm.PgSQL_SuperLoginLogApl.exec();
        }
        tx.commit();
        return;
    }
    kvo::db::Batch both(dm.pgConn, kvo::db::Batch::Mode::OneTransaction);
    auto insert = [&] { both.add(dm.PgSQL_SuperLoginLogApl.sql(), dm.PgSQL_SuperLoginLogApl.params()); };
    auto call = [&] { both.add(dm.oSuperLoginLogApl.sql(), dm.oSuperLoginLogApl.params()); };
    if (insertFirst) {
        insert();
        call();
    } else {
        call();
        insert();
    }
    both.result(1);
}

}  // namespace

CommandLine commandLineValues(const QStringList& args) {
    if (args.size() == 5) return {args[0], args[1], args[2], args[3], args[4]};
    return {kDefaultServerAddress, kDefaultDatabaseName, kDefaultOperatorCode, kDefaultReportPassword,
            kDefaultServerPort};
}

void applyCommandLine(const CommandLine& v) {
    kvo::serverAddress = v.serverAddress;
    kvo::databaseName = v.databaseName;
    kvo::operatorCode = v.operatorCode;
    kvo::reportPassword = v.reportPassword;
    kvo::serverPort = v.serverPort;
}

bool isPrivateAddress(const QString& a) {
    if (a.left(3) == QLatin1String("10.")) return true;
    const QString p7 = a.left(7);
    for (int n = 16; n <= 31; ++n)
        if (p7 == QStringLiteral("172.%1.").arg(n)) return true;
    return a.left(8) == QLatin1String("192.168.");
}

QString chooseReportServerAddress(const QString& serverAddress, const QString& jasIp, const QString& jasIpExt) {
    return isPrivateAddress(serverAddress) ? jasIp : jasIpExt;
}

int portNumber(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok) throw StartupError(QStringLiteral("'%1' nu este un numar intreg valid.").arg(text));
    return port;
}

void configureConnections(TdmKvo& dm) {
    // conKvo, conKvo_mgm (steps 5-6), then pgConnGrid and pgConn (step 7).
    dm.setCompanyServer(kvo::serverAddress, portNumber(kvo::serverPort), kvo::databaseName);
}

namespace {

// Step 8 from the configuration row just opened.
void applyGeneralDatabase(TdmKvo& dm) {
    const QString host = dm.dsConfig_kvo.isEmpty() ? QString() : dm.dsConfig_kvo.field("ip_kvo_gen").asString();
    const QString port = dm.dsConfig_kvo.isEmpty() ? QString() : dm.dsConfig_kvo.field("port_kvo_gen").asString();
    dm.dsConfig_kvo.close();
    dm.setGeneralServer(host, portNumber(port));
}

// Steps 9-16 from the operator row and the company row just opened.
void applyOperatorAndCompany(TdmKvo& dm) {
    // 9-10: the operator row; it stays open for the whole run.
    const bool hasOperator = !dm.dsEmitent.isEmpty();
    kvo::mayAddPartner = hasOperator && dm.dsEmitent.field("da_nu_adaugare_partener").asBool();
    kvo::mayChangeWorkPoint = hasOperator && dm.dsEmitent.field("da_nu_schimbare_pl").asBool();

    // 11-15: the company row.
    const bool hasCompany = !dm.dsEu.isEmpty();
    const QString jasIp = hasCompany ? dm.dsEu.field("jas_ip").asString() : QString();
    const QString jasIpExt = hasCompany ? dm.dsEu.field("jas_ip_ext").asString() : QString();
    kvo::reportServerAddress = chooseReportServerAddress(kvo::serverAddress, jasIp, jasIpExt);
    kvo::reportScheme = QStringLiteral("http");
    const QString icon = (hasCompany ? dm.dsEu.field("cod_cci").asString() : QString()) + QStringLiteral(".ico");
    if (qApp && QFileInfo(icon).isFile()) QApplication::setWindowIcon(QIcon(icon));
    dm.dsEu.close();

    // 16: the work point.
    if (hasOperator && !dm.dsEmitent.field("eu_punct_lucru").isNull())
        kvo::workPoint = dm.dsEmitent.field("eu_punct_lucru").asString();
    else
        kvo::workPoint = QVariant();
}

void setOperatorParam(TdmKvo& dm) {
    dm.dsEmitent.setParam(QStringLiteral("emitent"), kvo::operatorCode);
    if (dm.dsEmitent.isActive()) dm.dsEmitent.close();
}

}  // namespace

void configureGeneralDatabase(TdmKvo& dm) {
    dm.dsConfig_kvo.open();
    applyGeneralDatabase(dm);
}

void readOperatorAndCompany(TdmKvo& dm) {
    setOperatorParam(dm);
    dm.dsEmitent.open();
    dm.dsEu.open();
    applyOperatorAndCompany(dm);
}

void writeLogin(TdmKvo& dm) { runLoginLog(dm, QStringLiteral("in"), true); }

void writeLogout(TdmKvo& dm) { runLoginLog(dm, QStringLiteral("out"), false); }

namespace {

// The command line whose connections beginEarly() already started.
std::optional<CommandLine>& earlyCommandLine() {
    static std::optional<CommandLine> values;
    return values;
}

// Every read of steps 8 to 17 and the login rows, in one batch on pgConn,
// sent by the connecting thread as soon as the session is up: start-up waits
// for one round trip instead of one per statement, and for one connect.
// Start-up connects no other session before the menu window is shown: a
// second session connecting beside the first made both connects slower
// (the server starts both sessions at once) by more than sharing the
// statements between them saved. The operator, company and language
// datasets, bound to conKvo, get the rows read here on pgConn: the same
// rows of the same database. Answers are taken in the order of the steps,
// so the first failing step is the one reported.
struct StartupReads {
    explicit StartupReads(TdmKvo& dm) : session(dm.pgConn) {
        config = session.add(dm.dsConfig_kvo.sql(), dm.dsConfig_kvo.params());
        setOperatorParam(dm);
        operatorRow = session.add(dm.dsEmitent.sql(), dm.dsEmitent.params());
        companyRow = session.add(dm.dsEu.sql(), dm.dsEu.params());
        window = std::make_unique<kvo::menu::WindowReads>(dm, session);
        // 18. The login rows go with them, in a transaction left open: it is
        // committed once the menu window is built, and a failure of any step
        // leaves it uncommitted (closing the session takes it back).
        setLoginParams(dm, QStringLiteral("in"));
        session.add(QStringLiteral("BEGIN"));
        loginRow = session.add(dm.PgSQL_SuperLoginLogApl.sql(), dm.PgSQL_SuperLoginLogApl.params());
        loginCall = session.add(dm.oSuperLoginLogApl.sql(), dm.oSuperLoginLogApl.params());
        session.send();
    }
    kvo::db::Batch session;  // pgConn
    int config = -1, operatorRow = -1, companyRow = -1, loginRow = -1, loginCall = -1;
    std::unique_ptr<kvo::menu::WindowReads> window;
};

std::unique_ptr<StartupReads>& startupReads() {
    static std::unique_ptr<StartupReads> reads;
    return reads;
}

bool sameValues(const CommandLine& a, const CommandLine& b) {
    return a.serverAddress == b.serverAddress && a.databaseName == b.databaseName &&
           a.operatorCode == b.operatorCode && a.reportPassword == b.reportPassword && a.serverPort == b.serverPort;
}

}  // namespace

void beginEarly(const QStringList& args, const QString& instanceName) {
    if (instanceLock()) return;
    auto lock = std::make_unique<kvo::os::SingleInstance>(instanceName);
    if (!lock->isAcquired()) return;  // start() tells the user
    instanceLock() = std::move(lock);
    try {
        if (!dmKvo) dmKvo = new TdmKvo();  // start() gives it to the application
        const CommandLine values = commandLineValues(args);
        applyCommandLine(values);
        configureConnections(*dmKvo);
        dmKvo->pgConn.connectInBackground(true);
        startupReads() = std::make_unique<StartupReads>(*dmKvo);
        earlyCommandLine() = values;
    } catch (const std::exception&) {
        // start() meets the same error and shows it.
    }
}

bool start(const QStringList& args, const QString& instanceName) {
    // 1. One instance per user session.
    if (!instanceLock()) {
        auto lock = std::make_unique<kvo::os::SingleInstance>(instanceName);
        if (!lock->isAcquired()) {
            kvo::screens::showMessage(kAlreadyRunning, kvo::screens::MessageKind::Warning);
            return false;
        }
        instanceLock() = std::move(lock);
    }
    try {
        // 3.
        if (!dmKvo) dmKvo = new TdmKvo(qApp);
        else if (!dmKvo->parent()) dmKvo->setParent(qApp);
        // 4.
        const CommandLine values = commandLineValues(args);
        applyCommandLine(values);
        // 5-16. The one session start-up reads on connects while it goes on;
        // when main() began it for the same values it is connecting already.
        // The other sessions are begun once the menu is shown.
        const bool begun = earlyCommandLine() && sameValues(*earlyCommandLine(), values) && startupReads();
        earlyCommandLine().reset();
        std::unique_ptr<StartupReads> reads = std::move(startupReads());
        if (!begun) {
            reads.reset();
            configureConnections(*dmKvo);
        }
        dmKvo->pgConn.connectInBackground(true);
        if (!reads) reads = std::make_unique<StartupReads>(*dmKvo);
        // Meanwhile the GUI thread loads the fonts the menu window will need
        // (its status line is bold).
        if (qApp) {
            QFont bold = QApplication::font();
            (void)QFontMetrics(bold).height();
            bold.setBold(true);
            (void)QFontMetrics(bold).height();
        }
        // ... and makes the menu window, without its content (step 17
        // reads it), as far as showing it goes: nothing of it is shown
        // before then.
        kvo::screens::installActivationTranslation();
        TfrmMenuTavur* window = frmMenuTavur();
        window->prepareShow();
        dmKvo->dsConfig_kvo.openFrom(reads->session.result(reads->config));
        applyGeneralDatabase(*dmKvo);
        dmKvo->dsEmitent.openFrom(reads->session.result(reads->operatorRow));
        dmKvo->dsEu.openFrom(reads->session.result(reads->companyRow));
        applyOperatorAndCompany(*dmKvo);
        // 17. The menu window's content: its tree and operatorLanguage, from
        // the answers of its reads sent above.
        window->fillFromDatabase();
        // 18.
        reads->session.result(reads->loginRow);
        reads->session.result(reads->loginCall);
        reads.reset();
        dmKvo->pgConn.commit();
    } catch (const std::exception& e) {
        const QString text = errorText(e);
        kvo::screens::destroy(QStringLiteral("frmMenuTavur"));
        if (dmKvo) dmKvo->closeConnections();
        kvo::screens::showMessage(QStringLiteral("Aplicatia Mijloace Fixe nu a putut porni:\n\n") + text,
                                  kvo::screens::MessageKind::Error);
        return false;
    }
    frmMenuTavur()->show();
    frmMenuTavur()->activateWindow();  // the main window starts with the focus
    // The menu needs no other session to show: conKvo (the period the menu
    // reads once it was drawn, the screens' datasets) and the general
    // database connect while the window is drawn. A statement on either
    // waits for its connect, and a failed connect is raised by it.
    dmKvo->conKvo.connectInBackground();
    dmKvo->pgConKvoGen.connectInBackground();
    return true;
}

bool shutdown(QWidget* menuWindow) {
    // A statement still running (a long analysis under the busy bar) keeps
    // its connection: closing it now would pull it from under its caller.
    if (dmKvo)
        for (kvo::db::Connection* c : dmKvo->connections())
            if (c->isBusy()) {
                kvo::screens::showMessage(kStatementRunning, kvo::screens::MessageKind::Warning);
                return false;
            }
    // A screen that fails while saving its edits keeps them and the menu open.
    try {
        if (!kvo::screens::closeOpenScreens(menuWindow)) return false;
    } catch (const kvo::db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        kvo::screens::showMessage(errorText(e), kvo::screens::MessageKind::Error);
        return false;
    }
    if (dmKvo) {
        // A logout that cannot be written is reported and the menu stays
        // open: the next close tries again (a lost connection reconnects).
        try {
            writeLogout(*dmKvo);
        } catch (const std::exception& e) {
            kvo::screens::showMessage(errorText(e), kvo::screens::MessageKind::Error);
            return false;
        }
        dmKvo->closeConnections();
    }
    return true;
}

void releaseForTests() {
    earlyCommandLine().reset();
    startupReads().reset();
    kvo::screens::destroy(QStringLiteral("frmMenuTavur"));
    delete dmKvo;
    dmKvo = nullptr;
    instanceLock().reset();
    kvo::resetGlobals();
}

}  // namespace kvo::startup
