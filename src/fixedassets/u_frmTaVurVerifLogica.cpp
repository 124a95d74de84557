/*
 * Ties a read-only grid to a query that has no SQL of its own, so the caller sets the text, opens
 * the query and fills the label before showing the dialog.
 */
#include "fixedassets/u_frmTaVurVerifLogica.h"

#include "ui_u_frmTaVurVerifLogica.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/grid/db_grid.h"

KVO_REGISTER_SCREEN(TfrmTaVurVerifLogica, frmTaVurVerifLogica, kvo::screens::Mode::Modal);

TfrmTaVurVerifLogica::TfrmTaVurVerifLogica(QWidget* parent) : QDialog(parent), ui_(new Ui::TfrmTaVurVerifLogica) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmTaVurVerifLogica"));

    dsVerificare.setConnection(dmKvo ? &dmKvo->pgConn : nullptr);
    dsVerificare.setReadOnly(true);
    // No designed columns: the grid shows whatever the check selects.
    ui_->DBGrid1->setDataset(&dsVerificare);
    ui_->DBGrid1->setReadOnly(true);

    connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmTaVurVerifLogica::~TfrmTaVurVerifLogica() {
    // The grid lets go first: dsVerificare is a member and is destroyed before the child widgets,
    // which go only with the base class.
    ui_->DBGrid1->setDataset(nullptr);
    delete ui_;
}

QLabel* TfrmTaVurVerifLogica::lblTest() const { return ui_->lblTest; }
kvo::grid::DbGrid* TfrmTaVurVerifLogica::grid() const { return ui_->DBGrid1; }
QPushButton* TfrmTaVurVerifLogica::btnOK() const { return ui_->btnOK; }
