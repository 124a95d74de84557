#pragma once
// The services object: everything the program asks of the desktop or of the
// report web service goes through one object.
//
//   message boxes      kvo::screens::showMessage / askQuestion, and the grid's
//                      own messages (errors, delete confirmation)
//   file dialogs       kvo::proc::openFileName / saveFileName / folderName
//   desktop shell      kvo::os::shellOpen / printFile (open or print a file)
//   report output      the preview window and print dialog of
//                      kvo::report::ReportProject::executeReport
//   selection dialogs  the tick-list dialogs the report builders show
//   translation        caption translation of the screens (translateScreen)
//   report service     every call of the KvoWebReport client (TfrmProcedures)
//
// Callers use the short functions named above; they forward to services().
// The platform layer does not know this object: its modules (grid messages,
// shell, report output) keep one hook each, which installServices() points at
// services() the first time anything is installed.
//
// Start-up installs the production services once (installProductionServices:
// the real boxes, dialogs, shell, preview, tick-list dialogs, translator and
// web-service transport). Tests install kvo::test::FakeServices instead
// (tests/support/fake_services.h), which records what the program asked and
// answers from queued answers; it puts the previous services back when it goes.
// Until anything is installed, services() is a production object without
// selection dialogs.
#include <QString>

class QWidget;

namespace kvo::net {
class SoapCall;
class SoapClient;
class SoapResponse;
}  // namespace kvo::net

namespace kvo::report {
class ReportProject;
enum class Destination;
}  // namespace kvo::report

namespace kvo {

class ISelectionDialogs;

enum class MessageKind { Information, Warning, Error };
// Open an existing file, choose a file to save, choose a folder.
enum class FileDialogKind { Open, Save, Folder };

class Services {
public:
    virtual ~Services() = default;

    // A message box with the application's name as title, over `parent`
    // (nullptr: the active window).
    virtual void message(const QString& text, MessageKind kind, QWidget* parent) = 0;
    // A yes/no question; true when the operator answers "Yes".
    virtual bool question(const QString& text, QWidget* parent) = 0;

    // The chosen file (or folder), empty when the dialog is cancelled.
    // `preset` is the proposed file or starting folder; `filter` the file
    // types (ignored for a folder).
    virtual QString fileDialog(FileDialogKind kind, QWidget* parent, const QString& caption, const QString& preset,
                               const QString& filter) = 0;

    // Applies a shell verb to a file; the ShellExecute-like result code (see
    // platform/os/shell.h).
    virtual int shellOpen(const QString& file, const QString& verb, const QString& params) = 0;

    // Shows a report run to the operator: the preview window, or the print
    // dialog and then the printer. The project is open and bound.
    virtual void showReport(kvo::report::ReportProject& project, const QString& page,
                            kvo::report::Destination destination) = 0;

    // The tick-list dialogs (not owned); nullptr when none are available.
    virtual ISelectionDialogs* selectionDialogs() = 0;

    // Translates the captions of a screen into the operator's language.
    virtual void translate(QWidget* screen) = 0;

    // Carries one call of the report web service through `proxy` (its
    // address, time-outs and exchange hooks) and returns the decoded answer.
    // Faults and transport failures are raised as kvo::net errors.
    virtual kvo::net::SoapResponse callReportService(kvo::net::SoapClient& proxy, const kvo::net::SoapCall& call) = 0;
};

// The real thing: Qt's message boxes and file dialogs, the system shell, the
// report engine's preview window and print dialog, the given tick-list
// dialogs, the caption translator (TTraducere, created on first use) and the
// proxy's own HTTP transport.
class ProductionServices : public Services {
public:
    explicit ProductionServices(ISelectionDialogs* selection = nullptr) : selection_(selection) {}

    void message(const QString& text, MessageKind kind, QWidget* parent) override;
    bool question(const QString& text, QWidget* parent) override;
    QString fileDialog(FileDialogKind kind, QWidget* parent, const QString& caption, const QString& preset,
                       const QString& filter) override;
    int shellOpen(const QString& file, const QString& verb, const QString& params) override;
    void showReport(kvo::report::ReportProject& project, const QString& page,
                    kvo::report::Destination destination) override;
    ISelectionDialogs* selectionDialogs() override { return selection_; }
    void translate(QWidget* screen) override;
    kvo::net::SoapResponse callReportService(kvo::net::SoapClient& proxy, const kvo::net::SoapCall& call) override;

private:
    ISelectionDialogs* selection_;
};

// The installed services (see above).
Services& services();

// Installs `services` (not owned; nullptr: back to the default production
// object) and returns the services installed before (nullptr when none was).
// The first call also points the platform hooks at services().
Services* installServices(Services* services);

// Start-up: installs the program's production services, with the tick-list
// dialogs of the master data (not owned; they live until the program ends).
// Returns the installed object.
ProductionServices& installProductionServices(ISelectionDialogs* selection);

}  // namespace kvo
