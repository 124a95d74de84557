/*
 * Holds the one installed services object that the core asks for message boxes, file dialogs,
 * shell calls and report display, and supplies the production version built on Qt and the platform
 * modules. services() returns the installed object, or a default production object when none is
 * installed. Installing also connects the platform modules' hooks, which look services() up again
 * on each call, so an object installed later is used without connecting anything anew.
 */
#include "core/data/u_services.h"

#include "core/screens/u_Traducere.h"
#include "core/data/u_globals.h"
#include "core/screens/u_periodWaitDialog.h"
#include "core/screens/u_waitCursor.h"
#include "platform/grid/grid_messages.h"
#include "platform/net/soap.h"
#include "platform/os/log.h"
#include "platform/os/shell.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kvo {

namespace {

const QString kTitle = QStringLiteral("Mijloace Fixe");

// Returns a reference to the pointer itself, so installServices can assign through it.
Services*& installed() {
    static Services* s = nullptr;
    return s;
}

ProductionServices& fallback() {
    static ProductionServices s;
    return s;
}

// The platform modules reach the installed services through their hooks.
void connectPlatformHooks() {
    // The hooks are connected once per process, however often services are installed.
    static bool connected = false;
    if (connected) return;
    connected = true;
    kvo::grid::setGridMessageHook([](QWidget* parent, kvo::grid::GridMessage kind, const QString& text) {
        kvo::screens::CursorPause pause;
        // Only a question carries an answer back. Other kinds are shown as an error and return
        // false, the same value as a No.
        if (kind == kvo::grid::GridMessage::Question) return services().question(text, parent);
        services().message(text, MessageKind::Error, parent);
        return false;
    });
    kvo::os::setShellHook([](const QString& file, const QString& verb, const QString& params) {
        return services().shellOpen(file, verb, params);
    });
    // The period guard (data) waits on the GUI thread with the screens' dialog.
    kvo::PeriodGuard::setDialogWait(&kvo::PeriodWaitDialog::wait);
    kvo::report::setInteractiveHook(
        [](kvo::report::ReportProject& project, const QString& page, kvo::report::Destination destination) {
            kvo::screens::CursorPause pause;  // the preview or the print dialog waits for the operator
            services().showReport(project, page, destination);
        });
}

// Without a parent the box belongs to the active window; when there is none either, the parent
// stays null and the box stands alone.
QWidget* boxParent(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

}  // namespace

// ---------------------------------------------------------------- production

// A box shows what a person reads (a message may carry a whole import field
// or a courier's reply); the whole text goes to the log.
void ProductionServices::message(const QString& whole, MessageKind kind, QWidget* parent) {
    const QString text = kvo::os::readableMessage(whole);
    QWidget* p = boxParent(parent);
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(p, kTitle, text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(p, kTitle, text);
        break;
    case MessageKind::Error:
        QMessageBox::critical(p, kTitle, text);
        break;
    }
}

// Only a click on Yes gives true; closing the box counts as No.
bool ProductionServices::question(const QString& text, QWidget* parent) {
    return QMessageBox::question(boxParent(parent), kTitle, kvo::os::readableMessage(text),
                                 QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// Qt returns an empty string when the operator cancels, so callers test for that. The filter plays
// no part when a folder is chosen.
QString ProductionServices::fileDialog(FileDialogKind kind, QWidget* parent, const QString& caption,
                                       const QString& preset, const QString& filter) {
    switch (kind) {
    case FileDialogKind::Open:
        return QFileDialog::getOpenFileName(parent, caption, preset, filter);
    case FileDialogKind::Save:
        return QFileDialog::getSaveFileName(parent, caption, preset, filter);
    case FileDialogKind::Folder:
        return QFileDialog::getExistingDirectory(parent, caption, preset);
    }
    return {};
}

int ProductionServices::shellOpen(const QString& file, const QString& verb, const QString& params) {
    return kvo::os::systemShellOpen(file, verb, params);
}

void ProductionServices::showReport(kvo::report::ReportProject& project, const QString& page,
                                    kvo::report::Destination destination) {
    kvo::report::systemInteractive(project, page, destination);
}

// The translator is shared by all screens and made on first need; one already set in
// kvo::formTranslator is kept.
void ProductionServices::translate(QWidget* screen) {
    if (!screen) return;
    if (!kvo::formTranslator) kvo::formTranslator = new TTraducere();
    kvo::formTranslator->Traducere(screen);
}

kvo::net::SoapResponse ProductionServices::callReportService(kvo::net::SoapClient& proxy,
                                                             const kvo::net::SoapCall& call) {
    return proxy.invoke(call);
}

// ---------------------------------------------------------------- installation

Services& services() {
    Services* s = installed();
    return s ? *s : fallback();
}

// Ownership stays with the caller. The previous pointer is returned so that it can be put back
// later; null, as input or result, stands for the default services.
Services* installServices(Services* s) {
    connectPlatformHooks();
    Services* previous = installed();
    installed() = s;
    return previous;
}

// The same static object is reassigned on each call, so references from an earlier call stay valid
// but from then on use the new selection dialogs.
ProductionServices& installProductionServices(ISelectionDialogs* selection) {
    static ProductionServices production;
    production = ProductionServices(selection);
    installServices(&production);
    return production;
}

}  // namespace kvo
