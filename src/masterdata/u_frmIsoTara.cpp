/*
 * Shows the countries in a read-only grid with incremental search, from which one row is picked.
 * Each showing runs the query again on dmKvo->pgConKvoGen, and the current row of dsIsoTara is
 * what pickedRow hands to the caller after OK.
 */
#include "masterdata/u_frmIsoTara.h"

#include "ui_u_frmIsoTara.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QPushButton>

namespace {

const QStringList kSqlIsoTara = {"select tara,", "cod_tara", "from iso_tara", "order by tara"};

}  // namespace

TfrmIsoTara::TfrmIsoTara(QWidget* parent) : QDialog(parent), ui_(new Ui::TfrmIsoTara) {
    ui_->setupUi(this);
    setModal(true);
    dsIsoTara.setSql(kSqlIsoTara);
    dsIsoTara.setReadOnly(true);
    kvo::grid::GridColumn tara(QStringLiteral("tara"));
    tara.caption = QStringLiteral("Tara");
    tara.readOnly = true;
    kvo::grid::GridColumn cod(QStringLiteral("cod_tara"));
    cod.caption = QStringLiteral("CodTara");
    cod.readOnly = true;
    ui_->cxGrid1->setColumns({tara, cod});
    ui_->cxGrid1->setReadOnly(true);
    ui_->cxGrid1->setIncrementalSearch(true);
    ui_->cxGrid1->setDataset(&dsIsoTara);
    connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmIsoTara::~TfrmIsoTara() {
    ui_->cxGrid1->setDataset(nullptr);  // before the list goes
    dsIsoTara.close();
    delete ui_;
}

kvo::grid::DbGrid* TfrmIsoTara::grid() const { return ui_->cxGrid1; }
QPushButton* TfrmIsoTara::okButton() const { return ui_->btnOK; }

// Closing first makes a repeated showing read the table again and allows the connection to be set
// while the dataset is closed.
void TfrmIsoTara::openList() {
    dsIsoTara.close();
    dsIsoTara.setConnection(&dmKvo->pgConKvoGen);
    dsIsoTara.open();
}

// A database error is reported, but the event still goes on to QDialog, so the window appears with
// whatever the dataset holds.
void TfrmIsoTara::showEvent(QShowEvent* event) {
    try {
        openList();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
    QDialog::showEvent(event);
}

KVO_REGISTER_SCREEN(TfrmIsoTara, frmIsoTara, kvo::screens::Mode::Modal);
