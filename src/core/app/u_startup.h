#pragma once
// Start-up and shutdown of the program.
//
// start() runs the start-up in its fixed order:
//   1. single instance "Tavur" (else "Aplicatia Mijloace Fixe ruleaza deja!"
//      and nothing else happens)
//   3. the data module dmKvo
//   4. the five command-line values, or all five defaults
//   5-7. connection settings of conKvo, conKvo_mgm, pgConnGrid, pgConn
//   8. config_kvo (pgConn connects) -> pgConKvoGen settings
//   9-10. the operator row -> mayAddPartner, mayChangeWorkPoint
//   11-15. the company row -> reportServerAddress, reportScheme, the icon
//   16. workPoint
//   17. the menu window (builds its tree, sets operatorLanguage)
//   18. the login rows: the insert, then the function call, in one
//       transaction (a failing call leaves no row)
// then shows the menu window; the caller runs the event loop. Start-up
// reads on one session: pgConn connects on a worker thread from step 7
// (begun by beginEarly() before Qt starts when main() calls it), and the
// reads of steps 8 to 17 and the login rows go to the server together, in
// one batch sent by the connecting thread the moment the session is up;
// the login rows are written in a transaction committed once the menu
// window is built, so a failure of any step leaves none. conKvo and
// pgConKvoGen begin connecting on worker threads once the menu window is
// shown; their first statement waits for that connect (and raises its
// error). Everything else runs on the GUI thread.
// Any error of steps 3 to 18 is shown, everything opened is closed again and
// start() returns false: no login row is written.
//
// shutdown() is run by the menu window's close: open screens are asked to
// close through their commit guard (a refusal stops the shutdown), then the
// logout (the function call, then the insert: the reverse of the login, in
// one transaction) and
// the connections are closed. An error of the logout is shown and the
// shutdown goes on, so a lost connection never keeps the program open.
#include <QString>
#include <QStringList>
#include <stdexcept>

class TdmKvo;
class QWidget;

namespace kvo::startup {

// Name of the single-instance lock and application code of the login log.
extern const QString kInstanceName;     // "Tavur"
extern const QString kApplicationCode;  // "Tavur"

// Compiled defaults (used when the command line does not have exactly five values).
extern const QString kDefaultServerAddress;  // a private LAN address
extern const QString kDefaultDatabaseName;   // "kvo1"
extern const QString kDefaultOperatorCode;   // "KVO"
extern const QString kDefaultReportPassword; // "wyd"
extern const QString kDefaultServerPort;     // "5432"

// A start-up failure found by the program itself (not the database).
class StartupError : public std::runtime_error {
public:
    explicit StartupError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct CommandLine {
    QString serverAddress;
    QString databaseName;
    QString operatorCode;
    QString reportPassword;
    QString serverPort;
};

// The five values of `args` (the arguments after the program name) when
// there are exactly five, else the five defaults.
CommandLine commandLineValues(const QStringList& args);
// Step 4: copies the values into the globals.
void applyCommandLine(const CommandLine& values);

// True when the address starts with "10.", "172.16." .. "172.31." or
// "192.168." (exact text prefixes, nothing else is looked at).
bool isPrivateAddress(const QString& serverAddress);
// eu.jas_ip for a private server address, else eu.jas_ip_ext.
QString chooseReportServerAddress(const QString& serverAddress, const QString& jasIp, const QString& jasIpExt);

// A port number given as text; a text that is not a whole number raises
// StartupError naming it.
int portNumber(const QString& text);

// Steps 5-7: points the connections at serverAddress / serverPort / databaseName.
void configureConnections(TdmKvo& dm);
// Step 8: reads config_kvo and points pgConKvoGen at the general database.
void configureGeneralDatabase(TdmKvo& dm);
// Steps 9-16: operator row, company row, report-service address, icon, work point.
void readOperatorAndCompany(TdmKvo& dm);
// Step 18 and shutdown steps 1-2.
void writeLogin(TdmKvo& dm);
void writeLogout(TdmKvo& dm);

// Called by main() before the application object exists: takes the single
// instance and, when this process holds it, creates the data module and
// starts connecting the company session start-up reads on (pgConn) on a
// worker thread, with start-up's statements queued for it, so that it
// connects and reads while Qt starts. Nothing is shown and no error is
// raised here: start() goes on from there (and does it all itself when
// beginEarly() was not called, did not get the instance or had other values).
void beginEarly(const QStringList& args, const QString& instanceName = kInstanceName);

// The whole start-up (see above); `args` are the arguments after the
// program name.
bool start(const QStringList& args, const QString& instanceName = kInstanceName);

// The shutdown (see above). False when an open screen refused to close:
// nothing was logged and the menu window stays open.
bool shutdown(QWidget* menuWindow);

// Deletes what start() created (menu window, data module), releases the
// single-instance lock and resets the globals: for tests that start the
// program several times in one process.
void releaseForTests();

}  // namespace kvo::startup
