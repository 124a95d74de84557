/*
 * Turns a dataset into an .xlsx workbook. exportDatasetToExcel asks for a name, lets prepare open
 * the data, fills flName and DataSource1 of the single TfrmDataSourceToExcel and calls
 * btnExportClick, which hands over to writeDatasetToXlsx. That instance is shared, so its fields
 * have to be set before each call. Errors rise as exceptions up to exportDatasetToExcel, which
 * restores the screen and then shows them.
 */
#include "core/screens/u_frmDataSourceToExcel.h"

#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/grid/xlsx_writer.h"
#include "platform/os/folders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <optional>
#include <vector>

KVO_REGISTER_SCREEN(TfrmDataSourceToExcel, frmDataSourceToExcel, kvo::screens::Mode::Modeless);

namespace kvo {

namespace {

// Excel number format for a decimal with `scale` digits after the point.
QString decimalFormat(int scale) {
    // Scale 2 gives "#,##0.00"; scale 0 gives "#,##0" with no trailing point.
    if (scale <= 0) return QStringLiteral("#,##0");
    return QStringLiteral("#,##0.") + QString(scale, QLatin1Char('0'));
}

// Counts the digits after the first point in the cell's text: "12.50" gives 2, "12" gives 0. It is
// bounded by len, so the text needs no terminator.
int scaleOf(const char* s, int len) {
    for (int i = 0; i < len; ++i) {
        if (s[i] == '.') {
            int n = 0;
            for (int j = i + 1; j < len && s[j] >= '0' && s[j] <= '9'; ++j) ++n;
            return n;
        }
    }
    return 0;
}

}  // namespace

QString xlsxTargetName(const QString& name) {
    if (name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return name;
    return name + QStringLiteral(".xlsx");
}

int writeDatasetToXlsx(kvo::db::Query& ds, const QString& xlsxPath) {
    using kvo::db::Type;
    // Checked before the writer is created, so a closed dataset never gets as far as the target
    // path.
    if (!ds.isActive()) throw kvo::db::DbError(QStringLiteral("Setul de date nu este deschis."));
    kvo::grid::XlsxWriter w(xlsxPath);
    const int cols = ds.fieldCount();
    w.writeHeader(ds.fieldNames());
    std::vector<Type> types(cols);
    for (int c = 0; c < cols; ++c) types[c] = ds.fieldType(c);
    const int rows = ds.recordCount();
    for (int pos = 0; pos < rows; ++pos) {
        // pos counts rows as the screen shows them, and physicalRow() gives the matching row of
        // the stored result. Reading by that number leaves the current row where it is.
        const int phys = ds.physicalRow(pos);
        // Sheet row 0 is left to the heading, so the first record goes to row 1.
        const int r = pos + 1;
        for (int c = 0; c < cols; ++c) {
            const kvo::db::RawCell cell = ds.rawValue(phys, c);
            if (cell.isNull) {
                w.writeBlank(r, c);
                continue;
            }
            switch (types[c]) {
            case Type::String: w.writeText(r, c, cell.data, cell.length); break;
            case Type::Int32:
            // Worksheet numbers are doubles, hence the cast; whole numbers are exact up to 2^53.
            case Type::Int64: w.writeNumber(r, c, static_cast<double>(kvo::db::pgtext::parseInt64(cell.data, cell.length))); break;
            case Type::Double: w.writeNumber(r, c, kvo::db::pgtext::parseDouble(cell.data, cell.length)); break;
            case Type::Decimal: {
                bool ok = false;
                const double v = kvo::db::pgtext::parseDouble(cell.data, cell.length, &ok);
                // The format follows each value's own text, so 1.5 and 1.50 in one column show one
                // and two decimals.
                if (ok) w.writeNumber(r, c, v, decimalFormat(scaleOf(cell.data, cell.length)));
                else w.writeText(r, c, cell.data, cell.length);  // NaN and the like
                break;
            }
            case Type::Bool: w.writeBool(r, c, kvo::db::pgtext::parseBool(cell.data, cell.length)); break;
            case Type::Date: w.writeDate(r, c, kvo::db::pgtext::parseDate(cell.data, cell.length)); break;
            case Type::DateTime: w.writeDateTime(r, c, kvo::db::pgtext::parseDateTime(cell.data, cell.length)); break;
            // Binary content has no cell form here and is left blank, like a null.
            case Type::Bytes:
            case Type::Null: w.writeBlank(r, c); break;
            default: w.writeText(r, c, ds.valueAt(phys, c).toString()); break;
            }
        }
    }
    w.close();
    return rows;
}

QString exportDatasetToExcel(kvo::db::Query& ds, const ExcelExportOptions& o) {
    const QString cwd = QDir::currentPath();
    // Set up before the save dialog, so that the working folder comes back on cancel and on
    // exceptions too.
    struct RestoreDir {
        QString dir;
        ~RestoreDir() { QDir::setCurrent(dir); }
    } restore{cwd};

    const QString chosen = kvo::proc::saveFileName(o.parent, QString(), kvo::os::mapWindowsPath(QStringLiteral("C:\\ExportDate")),
                                                   QStringLiteral("*.xlsx"));
    // Cancelling leaves before anything was touched: the dataset is not closed, even with
    // closeDataset set.
    if (chosen.isEmpty()) return QString();

    // Held in an optional so that cleanup can end the wait cursor before a message box appears,
    // not only at the end of the function.
    std::optional<kvo::screens::WaitCursor> wait;
    wait.emplace();
    if (o.waitLabel) {
        o.waitLabel->show();
        o.waitLabel->repaint();
    }
    // The export keeps this thread busy, so the label and cursor need their chance to be drawn
    // now.
    QApplication::processEvents();
    // Called once on each way out from here on, always ahead of the message, so the operator never
    // answers a box under the wait cursor.
    const auto cleanup = [&] {
        if (o.closeDataset) ds.close();
        wait.reset();
        if (o.waitLabel) o.waitLabel->hide();
    };
    QString target;
    try {
        // An empty prepare is skipped; one that returns false still goes through cleanup, which
        // closes the dataset if closeDataset is set.
        if (o.prepare && !o.prepare()) {
            cleanup();
            return QString();
        }
        // one workbook name, normalised once: "x" and "x.xlsx" both write
        // "x.xlsx"; only that name is replaced, and only when it is a file
        // (the writer replaces it on success; a folder of that name is kept)
        target = xlsxTargetName(chosen);
        // isDir() follows links, so isSymLink() is tested as well: a link to a folder is not
        // refused here.
        const QFileInfo fi(target);
        if (fi.exists() && fi.isDir() && !fi.isSymLink())
            throw kvo::grid::XlsxError(QStringLiteral("Nu se poate scrie fisierul ") + target +
                                       QStringLiteral(": exista un folder cu acest nume."));
        TfrmDataSourceToExcel* writer = frmDataSourceToExcel();
        // btnExportClick normalises the name again, which changes nothing: "x.xlsx" stays
        // "x.xlsx".
        writer->flName = target;
        writer->DataSource1 = &ds;
        writer->btnExportClick(o.parent);
    } catch (const kvo::grid::XlsxError& e) {
        cleanup();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return QString();
    } catch (const kvo::db::DbError& e) {
        cleanup();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return QString();
    } catch (...) {
        // Other exceptions are not shown here; the screen is restored and they go on to the
        // caller.
        cleanup();
        throw;
    }
    cleanup();
    kvo::screens::showMessage(QStringLiteral("Exportat in ") + target);
    return target;
}

}  // namespace kvo

TfrmDataSourceToExcel::TfrmDataSourceToExcel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmDataSourceToExcel"));
    btnExport = new QPushButton(QStringLiteral("Export"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport2 = new QPushButton(QStringLiteral("Export2"), this);
    btnExport2->setObjectName(QStringLiteral("btnExport2"));
    btnExport2->move(100, 0);
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(btnExport); });
    connect(btnExport2, &QPushButton::clicked, this, [this] { btnExport2Click(btnExport2); });
}

void TfrmDataSourceToExcel::btnExportClick(QObject*) {
    if (!DataSource1) throw kvo::db::DbError(QStringLiteral("Nu a fost ales setul de date de exportat."));
    kvo::writeDatasetToXlsx(*DataSource1, kvo::xlsxTargetName(flName));
}

// Both buttons write to the name in flName, so exporting the second dataset to its own workbook
// needs a new flName first.
void TfrmDataSourceToExcel::btnExport2Click(QObject*) {
    if (!DataSource2) throw kvo::db::DbError(QStringLiteral("Nu a fost ales setul de date de exportat."));
    kvo::writeDatasetToXlsx(*DataSource2, kvo::xlsxTargetName(flName));
}
