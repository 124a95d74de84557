/*
 * Asks for a target file, runs one query over partners and their bank accounts, and streams the
 * rows into an xlsx workbook. The button and outside callers go through the same method, which
 * returns the workbook's name, or an empty string when the dialog was cancelled or the export
 * failed. The dataset is a read-only member that is open only during an export, so each run reads
 * the rows afresh.
 */
#include "masterdata/u_frmPartenerExportDate.h"

#include "ui_u_frmPartenerExportDate.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/xlsx_writer.h"

#include <QPushButton>

namespace {

// The condition tests only partener, so the outer join keeps partners without an account; a
// condition on partener_banca here would drop them. A partner with three accounts gives three
// rows, ordered by bank and then currency.
const QStringList kSqlExport = {"select partener.*,",
                                "partener_banca.banca, partener_banca.cont_banca, partener_banca.moneda",
                                "from partener ",
                                "left outer join partener_banca on partener.partener = partener_banca.partener",
                                "where partener .discontinued= false",
                                "order by partener.partener, partener_banca.banca, partener_banca.moneda"};

}  // namespace

TfrmPartenerExportDate::TfrmPartenerExportDate(QWidget* parent)
    : QWidget(parent), ui_(new Ui::TfrmPartenerExportDate) {
    ui_->setupUi(this);
    btnExport = ui_->btnExport;
    dsExport.setSql(kSqlExport);
    dsExport.setReadOnly(true);
    connect(btnExport, &QPushButton::clicked, this, [this] { exportDate(); });
}

TfrmPartenerExportDate::~TfrmPartenerExportDate() {
    dsExport.close();
    delete ui_;
}

QString TfrmPartenerExportDate::exportDate() {
    const QString chosen = kvo::proc::saveFileName(this, QString(), fncGetTempDirectory() + QStringLiteral("ExportClientiBanca"),
                                                   QStringLiteral("*.xlsx"));
    if (chosen.isEmpty()) return {};
    const QString target = kvo::xlsxTargetName(chosen);
    // The local guard closes the dataset on every way out below: success, either caught error, or
    // an exception that passes through.
    struct Close {
        kvo::db::Query& q;
        ~Close() { q.close(); }
    } close{dsExport};
    try {
        dsExport.close();
        // The connection is bound at each export, not in the constructor, so building the screen
        // does not touch dmKvo.
        dsExport.setConnection(&dmKvo->pgConn);
        dsExport.open();
        kvo::writeDatasetToXlsx(dsExport, target);
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(QStringLiteral(" Eroare la export in xlsx DbError cu mesajul:  ") + e.message(),
                                  kvo::screens::MessageKind::Error);
        return {};
    } catch (const kvo::grid::XlsxError& e) {
        kvo::screens::showMessage(QStringLiteral(" Eroare la export in xlsx XlsxError cu mesajul:  ") +
                                      e.message(),
                                  kvo::screens::MessageKind::Error);
        return {};
    }
    kvo::screens::showMessage(QStringLiteral(" Export reusit in ") + target);
    return target;
}

KVO_REGISTER_SCREEN(TfrmPartenerExportDate, frmPartenerExportDate, kvo::screens::Mode::Modeless);
