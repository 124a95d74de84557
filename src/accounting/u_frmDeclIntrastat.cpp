/*
 * Shows, for one month, the goods-receipt lines supplied from the EU, valued both at the source
 * document's rate and at the rate of the receipt date. cauta turns the start date into a full
 * month, stores that month through the period guard and opens the query inside the guard's
 * callback. The select has no parameters: it takes its period from data_list_curent, so opening it
 * outside that sequence would read whatever month is stored there. The export puts its result text
 * in a label, and the open button later reads it from there.
 */
#include "accounting/u_frmDeclIntrastat.h"

#include "ui_u_frmDeclIntrastat.h"

#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportParameterScreen.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace {

// One row per receipt line of the period taken in from an EU supplier's
// document: its value in the source currency at the source's rate and at
// the central bank's rate of the receipt date, and the other costs spread on it.
const QStringList kSqlDeclaratieIntrastat = {
    QStringLiteral("select p.data_doc, p.tip_doc, p.nr_doc, p.scv,"),
    QStringLiteral(" s.data_doc as data_doc_factfi, s.tip_doc as tip_doc_factfi, s.nr_doc as nr_doc_factfi, s.da_nu_ue,"),
    QStringLiteral(" p.articol, s.moneda as moneda_factfi, l.val_mon as val_nir_moneda, s.curs as curs_factfi,"),
    QStringLiteral(" l.val_lei as val_factfi_lei_la_curs_data_factfi, c.curs_bnr as curs_la_data_nir,"),
    QStringLiteral(" round(l.val_mon * c.curs_bnr::numeric, 2) as val_factfi_lei_la_curs_data_nir,"),
    QStringLiteral(" td.valoare as val_alte_chelt_transport_discount_lei,"),
    QStringLiteral(" round(l.val_mon * c.curs_bnr::numeric, 2) + coalesce(td.valoare, 0)"),
    QStringLiteral("   as val_factfi_lei_la_curs_data_nir_cu_transport_discount,"),
    QStringLiteral(" round(p.cant * p.pret, 2) as valoare_nir,"),
    QStringLiteral(" l.val_lei + coalesce(td.valoare, 0) as valoare_nir_t_d, a.cod_nc"),
    QStringLiteral("from data_list_curent dl"),
    QStringLiteral("join doc d on d.tip_doc = 'NIR' and d.data_doc between dl.data_incep and dl.data_sf"),
    QStringLiteral("join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc"),
    QStringLiteral(" and p.cant > 0"),
    QStringLiteral("join nir_poz_doc_sursa_poz l on l.data_doc = p.data_doc and l.tip_doc = p.tip_doc"),
    QStringLiteral(" and l.nr_doc = p.nr_doc and l.scv = p.scv"),
    QStringLiteral("join doc_sursa_pt_nir s on s.data_doc = l.data_doc_sursa and s.tip_doc = l.tip_doc_sursa"),
    QStringLiteral(" and s.nr_doc = l.nr_doc_sursa and s.da_nu_ue"),
    QStringLiteral("left join lateral (select k.curs_bnr from curs k where k.moneda = s.moneda"),
    QStringLiteral(" and k.data_curs <= p.data_doc order by k.data_curs desc limit 1) c on true"),
    QStringLiteral("left join view_nir_poz_transport_discount td on td.data_doc = p.data_doc and td.tip_doc = p.tip_doc"),
    QStringLiteral(" and td.nr_doc = p.nr_doc and td.scv = p.scv"),
    QStringLiteral("left join articol a on a.articol = p.articol"),
    QStringLiteral("order by p.data_doc, p.tip_doc, p.nr_doc, p.scv"),
};

using kvo::screens::WaitCursor;

// Starts the field on its own minimum date, so no current month is suggested. cauta reads it
// through dateOf and refuses to run if that gives no valid date.
void prepare(QDateEdit* e) {
    e->setMinimumDate(QDate(1899, 12, 30));
    e->setDate(QDate(1899, 12, 30));
}

}  // namespace

KVO_REGISTER_SCREEN(TfrmDeclIntrastat, frmDeclIntrastat, kvo::screens::Mode::Modeless);

TfrmDeclIntrastat::TfrmDeclIntrastat(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmDeclIntrastat) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmDeclIntrastat"));
    cxDateEdit1 = ui_->cxDateEdit1;
    cxDateEdit2 = ui_->cxDateEdit2;
    prepare(cxDateEdit1);
    prepare(cxDateEdit2);
    ui_->cxButton4->hide();

    // Has to be the connection that cauta hands to the period guard, because the period row and
    // the select must share one transaction. Without a data module the query has no connection,
    // and cauta returns before using it.
    dsDeclaratieIntrastat.setConnection(dmKvo ? &dmKvo->pgConnGrid : nullptr);
    // The rate is the latest one dated on or before the receipt. With val_mon 1000, a rate of 4.97
    // and spread costs of 150, the value at receipt is 4970.00 and the total 5120.00. Missing
    // spread costs count as zero, but a missing rate leaves both converted values null. Lines
    // without a source document marked da_nu_ue drop out through the inner joins.
    dsDeclaratieIntrastat.setSql(kSqlDeclaratieIntrastat);
    dsDeclaratieIntrastat.setReadOnly(true);
    QList<kvo::grid::GridColumn> columns;
    // These names must equal the column names and aliases of the select; a renamed alias has to be
    // changed in both places.
    for (const char* f : {"data_doc", "tip_doc", "nr_doc", "scv", "data_doc_factfi", "tip_doc_factfi", "nr_doc_factfi",
                          "da_nu_ue", "articol", "moneda_factfi", "val_nir_moneda", "curs_factfi",
                          "val_factfi_lei_la_curs_data_factfi", "curs_la_data_nir", "val_factfi_lei_la_curs_data_nir",
                          "val_alte_chelt_transport_discount_lei",
                          "val_factfi_lei_la_curs_data_nir_cu_transport_discount", "valoare_nir", "valoare_nir_t_d",
                          "cod_nc"})
        columns << kvo::grid::GridColumn(QString::fromLatin1(f));
    grid()->setColumns(columns);
    grid()->setDataset(&dsDeclaratieIntrastat);
    grid()->setReadOnly(true);

    connect(ui_->cxButton2, &QPushButton::clicked, this, [this] { cauta(); });
    connect(ui_->cxButton3, &QPushButton::clicked, this, [this] { exportGrid(); });
    connect(ui_->cxButton5, &QPushButton::clicked, this, [this] { deschide(); });
    kvo::screens::translateOnActivate(this);
}

// The grid is a child widget and outlives the query member, so it is detached before the query
// goes. This must precede deleting ui_, since grid() reads through it.
TfrmDeclIntrastat::~TfrmDeclIntrastat() {
    grid()->setDataset(nullptr);
    dsDeclaratieIntrastat.close();
    delete ui_;
}

kvo::grid::DbGrid* TfrmDeclIntrastat::grid() const { return ui_->cxGrid1; }
QLabel* TfrmDeclIntrastat::lblExportString() const { return ui_->lblExportString; }

// Returns true once the query has opened, even when the month has no rows. False means there was
// no valid start date, no data module, or a database error.
bool TfrmDeclIntrastat::cauta() {
    const QDate start = kvo::ReportParameterScreen::dateOf(cxDateEdit1);
    if (!start.isValid()) {
        kvo::screens::showMessage(QStringLiteral("Data de inceput trebuie completata..."));
        return false;
    }
    // Only the year and month of the start date count, and whatever the end field held is
    // replaced. For example, 17.02.2024 gives 01.02.2024 to 29.02.2024; stepping back a day from
    // the next month's first handles month lengths and leap years.
    const QDate first(start.year(), start.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // Both fields are rewritten so that the screen shows the period that is really read.
    kvo::ReportParameterScreen::setDateOf(cxDateEdit1, first);
    kvo::ReportParameterScreen::setDateOf(cxDateEdit2, last);
    if (!dmKvo) return false;
    WaitCursor wait;
    // Rows of the previous month are dropped before the new period is written, so a failure cannot
    // leave them under the new dates.
    dsDeclaratieIntrastat.close();
    kvo::PeriodRow row;
    row.data_incep = first;
    row.data_sf = last;
    try {
        dmKvo->periodGuard().writeAndRead(dmKvo->pgConnGrid, row, [this] { dsDeclaratieIntrastat.open(); });
    } catch (const kvo::db::DbError& e) {
        // The error may come after the query was opened inside the callback, so it is closed again
        // before the message appears.
        dsDeclaratieIntrastat.close();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return false;
    }
    return true;
}

void TfrmDeclIntrastat::exportGrid() {
    const QString written = Tfrm_Export_Grid::run(grid());
    // An empty result leaves the label alone, so the text of the last successful export remains
    // available to deschide.
    if (!written.isEmpty()) ui_->lblExportString->setText(written);
}

void TfrmDeclIntrastat::deschide() { kvo::Deschide(ui_->lblExportString->text()); }

void TfrmDeclIntrastat::closeEvent(QCloseEvent* event) {
    // Lets go of the rows when the window closes; a screen object that is shown again stays empty
    // until cauta runs.
    dsDeclaratieIntrastat.close();
    QWidget::closeEvent(event);
}
