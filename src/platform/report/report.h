#pragma once
// ReportProject: one report project file (format: docs/report-format.md)
// as a screen uses it.
//
//   kvo::report::ReportProject rv("rpt_kvo\\Liste_Amortizari_TaVur.rav");
//   rv.setDataConnection("RDSCEu", &dsEu);
//   rv.setDataConnection("RDSCView_TaVur_Amo", &dsView_TaVur_Amo);
//   rv.setParam("Rpt_filtrat", kvo::filterMarker);
//   rv.executeReport("TaVurAmoGD");    // preview window (modal)
//
// Project file: a relative name ("rpt_kvo\X.rav", backslashes allowed) is
// resolved against the report base folder, which is the executable's folder
// (the projects are installed beside it), so a screen that changes the
// working folder cannot break it; tests point the base folder elsewhere with
// setReportBaseDirectory(). An absolute name is used as it is.
//
// Data connections: names the pages use, bound to datasets (kvo::db::Query)
// of the screen; a page reads the rows of its data connection from first to
// last (the dataset's filter and sort order apply, its cursor does not move)
// and the current row of every other connection. A bound dataset that is
// closed is opened by the run.
//
// Parameters: string values by name (case-insensitive), kept by the object
// for later pages and runs (also across close()); a parameter never set
// shows empty.
//
// Running: executeReport(page) loads the project when needed, finds the page
// (case-insensitive), checks that every data connection it names is bound,
// sends it to the destination (preview by default, the printer with its
// dialog, or a PDF file) and closes the project. Failures raise ReportError
// with a Romanian message naming the project, the page or the connection.
#include "platform/report/report_error.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace kvo::db {
class Query;
}

namespace kvo::report {

struct ProjectDef;
class Renderer;

// Folder against which relative project names resolve (default: the
// executable's folder). An empty `dir` restores the default.
QString reportBaseDirectory();
void setReportBaseDirectory(const QString& dir);
// Absolute path of a project name as the engine resolves it.
QString resolveProjectPath(const QString& projectFile);

enum class Destination { Preview, Printer, Pdf };

struct RenderInfo {
    int pages = 0;
    int rows = 0;
};

class ReportProject : public QObject {
    Q_OBJECT
public:
    explicit ReportProject(QObject* parent = nullptr);
    explicit ReportProject(const QString& projectFile, QObject* parent = nullptr);
    ~ReportProject() override;

    // Changing the file closes the project (parameters and connections stay).
    void setProjectFile(const QString& projectFile);
    const QString& projectFile() const { return projectFile_; }
    QString resolvedPath() const { return resolveProjectPath(projectFile_); }

    void open();   // loads the file; throws ReportError
    void close();
    bool isOpen() const { return def_ != nullptr; }
    QStringList pageNames();  // opens when needed
    // The data connections a page names (empty when the project lacks it).
    QStringList pageConnections(const QString& page);  // opens when needed

    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    // Every parameter set so far (names in lower case).
    const QHash<QString, QString>& params() const { return params_; }

    void setDataConnection(const QString& name, kvo::db::Query* dataset);
    void removeDataConnection(const QString& name);
    kvo::db::Query* dataConnection(const QString& name) const;

    // Where executeReport sends the page (default Preview); Pdf writes
    // outputFile().
    void setDestination(Destination d) { destination_ = d; }
    Destination destination() const { return destination_; }
    void setOutputFile(const QString& pdfFile) { outputFile_ = pdfFile; }
    const QString& outputFile() const { return outputFile_; }

    // Runs page `page` to the destination and closes the project.
    void executeReport(const QString& page);

    // Direct outputs (the project stays as it was: open or closed).
    RenderInfo renderToPdf(const QString& page, const QString& pdfFile);
    // Prints on `printer` without a dialog (all pages).
    RenderInfo print(const QString& page, QPrinter& printer);
    // Shows the modal preview window.
    void preview(const QString& page, QWidget* parent = nullptr);

    // A renderer for `page` with the current bindings and parameters (opens
    // the project when needed). For the preview window and tests.
    std::unique_ptr<Renderer> createRenderer(const QString& page);

private:
    std::shared_ptr<ProjectDef> def_;
    QString projectFile_;
    QHash<QString, QString> params_;
    QHash<QString, kvo::db::Query*> connections_;
    Destination destination_ = Destination::Preview;
    QString outputFile_;
};

// Writes every page of `renderer` to a PDF file (complete or not at all).
RenderInfo writePdf(Renderer& renderer, const QString& pdfFile);
// Prints every page of `renderer` on `printer` (or the page range the
// printer was given).
RenderInfo printPages(Renderer& renderer, QPrinter& printer);

// Preview window and print dialog (destinations Preview and Printer).
//
// The program routes them through its services object: the services
// installation sets the one hook below, which executeReport calls (after
// checking the page and its connections, while the project is still open and
// bound) instead of opening the window or the dialog itself; the production
// services call systemInteractive(), tests record the run. This module's own
// tests set the hook directly. Returns the previous hook.
using InteractiveHandler = std::function<void(ReportProject& project, const QString& page, Destination destination)>;
InteractiveHandler setInteractiveHook(InteractiveHandler hook);

// What executeReport does without a hook: the modal preview window, or the
// print dialog and then the printer.
void systemInteractive(ReportProject& project, const QString& page, Destination destination);

}  // namespace kvo::report
