/*
 * Exports a grid to a file in one of five formats and hands the written name back to the caller.
 * run sets the grid on the single dialog and executes it modally; the export itself happens in the
 * click handler while the dialog is open. Success ends the dialog as accepted with the full name
 * in sFileName, whereas a cancelled save dialog or a failed export leaves it open for another try.
 */
#include "core/screens/u_frm_Export_Grid.h"

#include "core/screens/u_busyBar.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_export.h"
#include "platform/grid/xlsx_writer.h"
#include "platform/os/folders.h"
#include "ui_u_frm_Export_Grid.h"

#include <QApplication>
#include <QElapsedTimer>

KVO_REGISTER_SCREEN(Tfrm_Export_Grid, frm_Export_Grid, kvo::screens::Mode::Modal);

namespace {

// An entry is picked by position: the radio button at index i in btnExportaClick uses kFormats[i].
// A new format has to be added at the same place in both arrays, and the loop bound there raised.
struct Format {
    kvo::grid::ExportFormat format;
    const char* extension;
    const char* errorPrefix;
};

// Radio items in order: Excel, Html, Text, Xml, Csv.
const Format kFormats[] = {
    {kvo::grid::ExportFormat::Xlsx, "xlsx", " Eroare la export in Excel "},
    {kvo::grid::ExportFormat::Html, "html", " Eroare la export in Html "},
    {kvo::grid::ExportFormat::Text, "txt", " Eroare la export in Txt "},
    {kvo::grid::ExportFormat::Xml, "xml", " Eroare la export in Xml "},
    {kvo::grid::ExportFormat::Csv, "csv", " Eroare la export in Csv "},
};

}  // namespace

Tfrm_Export_Grid::Tfrm_Export_Grid(QWidget* parent) : QDialog(parent), ui(new Ui::Tfrm_Export_Grid) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->btnExporta, &QPushButton::clicked, this, &Tfrm_Export_Grid::btnExportaClick);
    kvo::screens::translateScreen(this);
}

Tfrm_Export_Grid::~Tfrm_Export_Grid() { delete ui; }

// The result code decides, not sFileName: after a failed export that name may still hold the last
// choice, but closing the dialog then returns an empty string.
QString Tfrm_Export_Grid::run(kvo::grid::DbGrid* grid) {
    Tfrm_Export_Grid* f = frm_Export_Grid();
    f->ExpGrid = grid;
    if (f->exec() != QDialog::Accepted) return QString();
    return f->sFileName;
}

void Tfrm_Export_Grid::btnExportaClick() {
    const bool expandat = ui->chkExpandat->isChecked();
    const QColor panelColor = ui->pnlBusy->palette().window().color();
    TAnimationThread* bar =
        TAnimationThread::start(ui->pnlBusy, kvo::busyBarRect(ui->pnlBusy), panelColor, QColor(0, 0, 255), 25);
    ui->btnExporta->setEnabled(false);

    const QRadioButton* items[] = {ui->rbExcel, ui->rbHtml, ui->rbText, ui->rbXml, ui->rbCsv};
    // Excel, index 0, is used when no button is checked.
    int index = 0;
    for (int i = 0; i < 5; ++i)
        if (items[i]->isChecked()) index = i;
    const Format& fmt = kFormats[index];
    const QString extension = QString::fromLatin1(fmt.extension);

    sFileName.clear();
    const QString chosen = kvo::proc::saveFileName(
        this, QString(), kvo::os::tempDirectory() + QStringLiteral("ExportGrid"), QStringLiteral("*.") + extension);
    if (!chosen.isEmpty()) {
        sFileName = chosen;
        // The name written, reported and handed back, worked out once.
        const QString suffix = QLatin1Char('.') + extension;
        // With Csv, "raport" becomes "raport.csv", "Raport.CSV" stays as it is and "raport.txt"
        // becomes "raport.txt.csv".
        const QString fileName = chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
        QString error;
        QString kind;
        if (!ExpGrid) {
            kind = QStringLiteral("ExportError");
            error = QStringLiteral("Nu exista un grid de exportat.");
        } else {
            // The busy bar paints between rows; user input waits.
            QElapsedTimer sincePaint;
            sincePaint.start();
            const auto progress = [&] {
                // Events are handled at most once per 25 ms, however many rows pass. Leaving user
                // input out keeps clicks from reaching the screens in the middle of an export.
                if (sincePaint.elapsed() >= 25) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    sincePaint.restart();
                }
            };
            kvo::screens::WaitCursor wait;
            // The handlers run from the specific types to the general ones, and the first that
            // fits names the kind of error. None of them leaves the function, so the cleanup at
            // the end is still reached.
            try {
                kvo::grid::exportGrid(*ExpGrid, fmt.format, fileName, expandat, progress);
            } catch (const kvo::grid::ExportError& e) {
                kind = e.className();
                error = e.message();
            } catch (const kvo::grid::XlsxError& e) {
                kind = QStringLiteral("XlsxError");
                error = e.message();
            } catch (const kvo::db::DbError& e) {
                kind = QStringLiteral("DbError");
                error = e.message();
            } catch (const std::exception& e) {
                kind = QStringLiteral("Exception");
                error = QString::fromUtf8(e.what());
            } catch (...) {
                // whatever failed, the dialog stays usable: button enabled, bar stopped
                kind = QStringLiteral("Exception");
                error = QStringLiteral("Eroare necunoscuta.");
            }
        }
        // kind is tested as well, so an exception with an empty text is still reported as a
        // failure.
        if (!error.isEmpty() || !kind.isEmpty()) {
            kvo::screens::showMessage(QString::fromLatin1(fmt.errorPrefix) + kind + QStringLiteral(" cu mesajul:  ") + error,
                                      kvo::screens::MessageKind::Error);
        } else {
            // Set before done, so that run finds the full name, extension included, once exec
            // returns. The success message comes after the dialog has been hidden.
            sFileName = fileName;
            done(QDialog::Accepted);
            kvo::screens::showMessage(QStringLiteral(" Export reusit in ") + sFileName);
        }
    }
    // A cancelled save dialog and a failed export come here too. The single instance is used
    // again, so the button must not stay disabled.
    ui->btnExporta->setEnabled(true);
    bar->Terminate();
}
