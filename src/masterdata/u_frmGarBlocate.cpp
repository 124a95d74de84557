/*
 * Asks for a cut-off date and runs a report on the guarantees due by then that still have a
 * balance. The constructor binds two datasets to the report once; ok() then sets the date, opens
 * both through the period guard, executes the report and closes them again. Database and report
 * errors are shown as messages.
 */
#include "masterdata/u_frmGarBlocate.h"

#include "ui_u_frmGarBlocate.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/report/report_error.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QPushButton>

namespace {

// The cut-off day itself is included, and coalesce drops rows whose balance is null as well as
// those at zero.
const QString kSqlGarBlocate = QStringLiteral(
    "select * from view_rest_gar_termen_scadent where urm_incasare and da_nu_garantie_in_cont\n"
    "and data_scadenta_gar<=:data_sf and coalesce(rest_inc_gar,0)<>0\n"
    "order  by partener,data_scadenta_gar,data_doc");
const QString kSqlEu = QStringLiteral("select * from eu");
// The report parameter's one format, whatever the machine's settings.
const QString kParamFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

}  // namespace

TfrmGarBlocate::TfrmGarBlocate(QWidget* parent) : QDialog(parent), ui_(new Ui::TfrmGarBlocate) {
    ui_->setupUi(this);
    setModal(true);
    cxDateEdit1 = ui_->cxDateEdit1;
    btnOK = ui_->btnOK;
    btnCancel = ui_->btnCancel;
    // The initial date is both the lower limit and the mark of a date not yet chosen, which
    // proposeDate tests for.
    cxDateEdit1->setMinimumDate(initialDate());
    cxDateEdit1->setDate(initialDate());

    connect(btnOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    dsGarBlocate.setSql(kSqlGarBlocate);
    dsEu.setSql(kSqlEu);
    RvGarBlocate.setProjectFile(QStringLiteral("rpt_kvo\\RvGarBlocate.rav"));
    RvGarBlocate.setDataConnection(QStringLiteral("RDSCGarBlocate"), &dsGarBlocate);
    RvGarBlocate.setDataConnection(QStringLiteral("RDSCEu"), &dsEu);
    kvo::screens::translateOnActivate(this);
}

TfrmGarBlocate::~TfrmGarBlocate() {
    dsGarBlocate.close();
    dsEu.close();
    delete ui_;
}

// Runs on every show but replaces only the initial date, so another date left from an earlier use
// stays. Without a valid working period the field is unchanged.
void TfrmGarBlocate::proposeDate() {
    if (cxDateEdit1->date() == initialDate() && kvo::workingPeriodStart.isValid())
        cxDateEdit1->setDate(kvo::workingPeriodStart.date());
}

void TfrmGarBlocate::showEvent(QShowEvent* event) {
    proposeDate();
    QDialog::showEvent(event);
}

void TfrmGarBlocate::ok() {
    const QString folder = QDir::currentPath();
    kvo::screens::WaitCursor wait;
    try {
        kvo::db::Connection& conn = dmKvo->conKvo;
        const QDate date = cxDateEdit1->date();
        kvo::PeriodRow row;
        // The guard row carries today's date, not the chosen cut-off, which goes only to the query
        // and the report.
        row.data_sf = row.data_sf_f = QDate::currentDate();
        dsGarBlocate.close();
        dsGarBlocate.setConnection(&conn);
        dsGarBlocate.setParam(QStringLiteral("data_sf"), date);
        dsEu.close();
        dsEu.setConnection(&conn);
        // Both datasets are opened inside the callback, so their reads belong to the guard's
        // write-and-read step.
        dmKvo->periodGuard().writeAndRead(conn, row, [this] {
            dsGarBlocate.open();
            dsEu.open();
        });
        // The time is fixed at midnight: 5 March 2024 becomes "05.03.2024 00:00:00".
        RvGarBlocate.setParam(QStringLiteral("data_sf"), QDateTime(date, QTime(0, 0)).toString(kParamFormat));
        RvGarBlocate.executeReport(QStringLiteral("CLGarDeDeblocat"));
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const kvo::report::ReportError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
    // Reached after success and after either caught error, so the datasets do not stay open
    // between runs.
    dsGarBlocate.close();
    dsEu.close();
    QDir::setCurrent(folder);
    accept();
}

KVO_REGISTER_SCREEN(TfrmGarBlocate, frmGarBlocate, kvo::screens::Mode::Modal);
