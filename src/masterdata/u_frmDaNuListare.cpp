/*
 * Asks for a confirmation in a modal dialog whose two buttons end it as accepted or rejected.
 */
#include "masterdata/u_frmDaNuListare.h"

#include "ui_u_frmDaNuListare.h"

#include "core/screens/u_screens.h"

TfrmDaNuListare::TfrmDaNuListare(QWidget* parent) : QDialog(parent), ui_(new Ui::TfrmDaNuListare) {
    ui_->setupUi(this);
    setModal(true);
    connect(ui_->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    kvo::screens::translateOnActivate(this);
}

// Only the ui holder is deleted; the widgets are children of the dialog and go with it.
TfrmDaNuListare::~TfrmDaNuListare() { delete ui_; }

QLabel* TfrmDaNuListare::label() const { return ui_->Label1; }
QPushButton* TfrmDaNuListare::okButton() const { return ui_->btnOk; }
QPushButton* TfrmDaNuListare::cancelButton() const { return ui_->btnCancel; }

KVO_REGISTER_SCREEN(TfrmDaNuListare, frmDaNuListare, kvo::screens::Mode::Modal);
