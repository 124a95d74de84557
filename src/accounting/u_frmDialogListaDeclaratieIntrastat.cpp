/*
 * Asks for a month and stores it as the current period for the declaration. Showing the dialog
 * fills in a date, and ok widens the chosen date to its whole month, writes it through the period
 * guard and accepts the dialog only afterwards.
 */
#include "accounting/u_frmDialogListaDeclaratieIntrastat.h"

#include "ui_u_frmDialogListaDeclaratieIntrastat.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"

#include <QDateEdit>
#include <QPushButton>
#include <QShowEvent>

KVO_REGISTER_SCREEN(TfrmDialogListaDeclaratieIntrastat, frmDialogListaDeclaratieIntrastat, kvo::screens::Mode::Modal);

TfrmDialogListaDeclaratieIntrastat::TfrmDialogListaDeclaratieIntrastat(QWidget* parent)
    : QDialog(parent), ui_(new Ui::TfrmDialogListaDeclaratieIntrastat) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmDialogListaDeclaratieIntrastat"));
    cxDateEdit1 = ui_->cxDateEdit1;
    connect(ui_->BitBtn1, &QPushButton::clicked, this, [this] { ok(); });
    kvo::screens::translateOnActivate(this);
}

TfrmDialogListaDeclaratieIntrastat::~TfrmDialogListaDeclaratieIntrastat() { delete ui_; }

// Stepping back one day from the first of the month copes with month lengths and the turn of the
// year: 10.03.2024 gives 29.02.2024, and 05.01.2024 gives 31.12.2023.
void TfrmDialogListaDeclaratieIntrastat::propose(const QDate& today) {
    cxDateEdit1->setDate(QDate(today.year(), today.month(), 1).addDays(-1));
}

void TfrmDialogListaDeclaratieIntrastat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) propose();
}

bool TfrmDialogListaDeclaratieIntrastat::ok() {
    const QDate d = cxDateEdit1->date();
    const QDate first(d.year(), d.month(), 1);
    kvo::PeriodRow row;
    row.data_incep = first;
    row.data_sf = first.addMonths(1).addDays(-1);
    try {
        // Thrown inside the try block so that a missing data module follows the same route as a
        // failed write: message shown, dialog still open.
        if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Nu exista conexiune la baza de date."));
        dmKvo->periodGuard().write(dmKvo->pgConn, row);
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return false;
    }
    accept();
    return true;
}
