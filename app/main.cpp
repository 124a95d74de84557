// tavur: the fixed-asset application "Mijloace Fixe".
// Command line: server database operator report-password port
// (exactly five values, else the compiled defaults).
#include "core/app/u_application.h"
#include "core/data/u_services.h"
#include "core/app/u_startup.h"
#include "masterdata/u_frmTickListDialogs.h"

#include <QStringList>

int main(int argc, char** argv) {
    // The database sessions start connecting while Qt starts.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    kvo::startup::beginEarly(args);
    KvoApplication app(argc, argv);  // an exception of a slot is shown, not fatal
    QApplication::setApplicationName(QStringLiteral("Mijloace Fixe"));
    // The menu window ends the program; other windows never do.
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes, file dialogs, shell, report preview, tick-list dialogs,
    // translation and the report web service, for the whole run.
    kvo::installProductionServices(&kvo::masterdata::tickListDialogs());
    if (!kvo::startup::start(app.arguments().mid(1))) return 1;
    return app.exec();
}
