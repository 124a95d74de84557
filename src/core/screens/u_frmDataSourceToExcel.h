#pragma once
// Dataset to Excel workbook.
//
// writeDatasetToXlsx writes every visible row of an open dataset (client
// filter and sort order as the screen shows them) to an .xlsx workbook: a
// bold heading row with the field names, then one row per record, one
// column per field, typed cells (text, numbers with their decimals, dates,
// date-times, Booleans, blanks for nulls). It streams the rows from the
// dataset's result through the constant-memory writer of the grid layer, so
// no grid is built and memory stays flat. The dataset's current row does not
// move. A failure (folder not writable, more rows than a sheet holds) raises
// kvo::grid::XlsxError with a Romanian message and leaves no partial file;
// an existing workbook of the target name is replaced only on success.
//
// TfrmDataSourceToExcel keeps the callers' contract: set flName (the file
// name without extension) and DataSource1 (or DataSource2), then call
// btnExportClick (btnExport2Click); the workbook is flName + ".xlsx" (a
// name that already ends in ".xlsx" keeps it). Every export starts clean:
// nothing of an earlier (failed) export is left to block the next one.
//
// exportDatasetToExcel is the Excel path of the list screens: save dialog
// with the filter "*.xlsx" and the name preset to "C:\ExportDate" (mapped to
// the home folder on POSIX), the workbook written to the chosen name with
// one ".xlsx" (an existing workbook of that name is replaced only on
// success; a folder of that name is refused), the dataset closed, then
// "Exportat in " + the workbook's name; the working folder and the cursor
// are restored on every path.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace kvo::db {
class Query;
}

namespace kvo {

// The workbook's file name for a chosen name: `name` + ".xlsx" unless it
// already ends in ".xlsx" (any case).
QString xlsxTargetName(const QString& name);

// Writes the dataset to `xlsxPath` exactly (no extension added). Returns
// the rows written. Throws kvo::grid::XlsxError, or kvo::db::DbError when
// the dataset is not open.
int writeDatasetToXlsx(kvo::db::Query& dataset, const QString& xlsxPath);

struct ExcelExportOptions {
    QWidget* parent = nullptr;
    QLabel* waitLabel = nullptr;  // "Asteptati, se exporta datele ...": shown during the export
    bool closeDataset = true;     // close the dataset after the export (also on failure)
    // Runs after the name was chosen and before the workbook is written
    // (a screen's builder call that opens the dataset); returning false ends
    // the export without a message.
    std::function<bool()> prepare;
};

// The list screens' Excel path (see above). Returns the workbook's name, or
// an empty text when the operator cancelled the dialog, `prepare` declined
// or the export failed (the failure is shown with its own message).
QString exportDatasetToExcel(kvo::db::Query& dataset, const ExcelExportOptions& options = {});

}  // namespace kvo

class TfrmDataSourceToExcel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDataSourceToExcel(QWidget* parent = nullptr);

    QString flName;                              // target without extension
    kvo::db::Query* DataSource1 = nullptr;       // the dataset btnExport writes
    kvo::db::Query* DataSource2 = nullptr;       // the dataset btnExport2 writes
    QPushButton* btnExport = nullptr;
    QPushButton* btnExport2 = nullptr;

    // Write DataSource1 / DataSource2 to xlsxTargetName(flName); errors are
    // raised to the caller.
    void btnExportClick(QObject* Sender = nullptr);
    void btnExport2Click(QObject* Sender = nullptr);
};

// The single instance (created on first use, never shown).
TfrmDataSourceToExcel* frmDataSourceToExcel();
