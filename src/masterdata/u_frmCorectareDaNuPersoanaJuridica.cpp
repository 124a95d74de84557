/*
 * Searches partners for a date period through a database function, lists the result read-only and
 * clears one flag on the rows the user selects. The function fills corectie_pj, a temporary table
 * of the connection, so the search, the list and the update all use dmKvo->pgConn. A search and a
 * confirmed correction both end in reread(), which closes and reopens the list. Database errors
 * are caught in each action and shown as messages, so none leaves a button handler.
 */
#include "masterdata/u_frmCorectareDaNuPersoanaJuridica.h"

#include "ui_u_frmCorectareDaNuPersoanaJuridica.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>

namespace {

const QString kSqlCorectie = QStringLiteral("select * \nfrom corectie_pj");
const QString kSqlFill = QStringLiteral("SELECT o_corectare_da_nu_persoana_juridica(:pdata_incep, :pdata_sf)");
const QString kSqlUpdate = QStringLiteral("update partener set da_nu_persoana_juridica=false \nwhere partener =:partener;");
const QString kIntrebare = QStringLiteral("Sigur doriti updatarea da_nu_persoana_juridica la randurile selectate?");
const QString kReusit = QStringLiteral("S-a updatat da_nu_persoana_juridica pentru partenerii selectati!");

using kvo::screens::WaitCursor;

}  // namespace

// The dataset gets its statement here but no connection; reread() assigns that just before
// opening.
TfrmCorectareDaNuPersoanaJuridica::TfrmCorectareDaNuPersoanaJuridica(QWidget* parent)
    : QWidget(parent), ui_(new Ui::TfrmCorectareDaNuPersoanaJuridica) {
    ui_->setupUi(this);
    DataInceput = ui_->DataInceput;
    DataSfirsit = ui_->DataSfirsit;
    btnCauta = ui_->btnCauta;
    btnModifica = ui_->btnModifica;
    dsCorectie.setSql(kSqlCorectie);
    dsCorectie.setReadOnly(true);
    QList<kvo::grid::GridColumn> columns;
    for (const QString& f : {QStringLiteral("partener"), QStringLiteral("cod_cci"),
                             QStringLiteral("da_nu_persoana_juridica")}) {
        kvo::grid::GridColumn c(f);
        c.readOnly = true;
        columns << c;
    }
    ui_->cxGrid1->setColumns(columns);
    ui_->cxGrid1->setReadOnly(true);
    // The selection is the input of modifica(), which updates each selected row.
    ui_->cxGrid1->setMultiSelect(true);
    ui_->cxGrid1->setDataset(&dsCorectie);
    connect(btnCauta, &QPushButton::clicked, this, [this] { cauta(); });
    connect(btnModifica, &QPushButton::clicked, this, [this] { modifica(); });
    kvo::screens::translateOnActivate(this);
}

TfrmCorectareDaNuPersoanaJuridica::~TfrmCorectareDaNuPersoanaJuridica() {
    ui_->cxGrid1->setDataset(nullptr);  // before the list goes
    dsCorectie.close();
    delete ui_;
}

kvo::grid::DbGrid* TfrmCorectareDaNuPersoanaJuridica::grid() const { return ui_->cxGrid1; }

void TfrmCorectareDaNuPersoanaJuridica::presetPeriod() {
    // Without an open accounting month both dates are today, which gives a period of a single day.
    DataInceput->setDate(kvo::workingPeriodStart.isValid() ? kvo::workingPeriodStart.date() : QDate::currentDate());
    DataSfirsit->setDate(QDate::currentDate());
}

// Runs at each showing, so dates typed earlier are replaced by the preset.
void TfrmCorectareDaNuPersoanaJuridica::showEvent(QShowEvent* event) {
    presetPeriod();
    QWidget::showEvent(event);
}

void TfrmCorectareDaNuPersoanaJuridica::reread() {
    try {
        dsCorectie.close();
        dsCorectie.setConnection(&dmKvo->pgConn);
        dsCorectie.open();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

void TfrmCorectareDaNuPersoanaJuridica::cauta() {
    {
        WaitCursor wait;
        try {
            dmKvo->pgConn.exec(kSqlFill, {{QStringLiteral("pdata_incep"), DataInceput->date()},
                                          {QStringLiteral("pdata_sf"), DataSfirsit->date()}});
        } catch (const kvo::db::DbError& e) {
            kvo::screens::showMessage(QStringLiteral("Eroare") + e.message(), kvo::screens::MessageKind::Error);
        }
    }
    // Also runs after a failed search; the grid then shows whatever corectie_pj holds.
    reread();
}

void TfrmCorectareDaNuPersoanaJuridica::modifica() {
    if (!kvo::screens::askQuestion(kIntrebare)) return;
    QStringList partners;
    if (dsCorectie.isActive()) {
        const int col = dsCorectie.fieldIndex(QStringLiteral("partener"));
        // The codes are copied out while the dataset is still open, because the row numbers mean
        // nothing after reread() closes it.
        for (int phys : ui_->cxGrid1->selectedPhysicalRows()) partners << dsCorectie.valueAt(phys, col).toString();
    }
    QString failure;
    {
        WaitCursor wait;
        kvo::db::Connection& conn = dmKvo->pgConn;
        // Declared outside the try, so a failed update leaves the block without a commit. With A,
        // B and C selected and B failing, A is undone, C is not tried and the message names B.
        kvo::db::Transaction tx(conn);
        QString current;
        try {
            for (const QString& p : partners) {
                current = p;
                conn.exec(kSqlUpdate, {{QStringLiteral("partener"), p}});
            }
            tx.commit();
        } catch (const kvo::db::DbError& e) {
            failure = QStringLiteral("Eroare:  ") + current + e.message();
            // the transaction rolls back when tx goes out of scope
        }
    }
    // The answer is shown after the block, so no transaction stays open while the message waits
    // for the user.
    if (failure.isEmpty())
        kvo::screens::showMessage(kReusit);
    else
        kvo::screens::showMessage(failure, kvo::screens::MessageKind::Error);
    reread();
}

KVO_REGISTER_SCREEN(TfrmCorectareDaNuPersoanaJuridica, frmCorectareDaNuPersoanaJuridica, kvo::screens::Mode::Modeless);
