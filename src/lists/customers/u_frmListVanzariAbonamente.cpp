/*
 * A small dialog that takes one date and has the report service produce the report for it. Showing
 * the dialog presets the date, and Ok checks it, calls the service and closes the dialog if
 * nothing went wrong. The service is called only when the current report code is the one this
 * screen knows.
 */
#include "lists/customers/u_frmListVanzariAbonamente.h"

#include "core/procedures/u_frmProcedures.h"
#include "core/screens/u_listReportScreen.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Compared with the current report code in okClick(), and also passed to the service twice.
const QString kReport = QStringLiteral("rVanzariAbonamentePeAn_QN");
}

TfrmListVanzariAbonamente::TfrmListVanzariAbonamente(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Vanzari abonamente"));
    cxLabel1 = new QLabel(QStringLiteral("Anul pentru care se listeaza vanzarile de abonamente "), this);
    cxDateEdit1 = new kvo::lists::DateBox(this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    Ok = new QPushButton(QStringLiteral("Ok"), this);
    // As the default button it also answers Enter in the dialog.
    Ok->setDefault(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(cxLabel1);
    v->addWidget(cxDateEdit1);
    v->addWidget(Ok);
    connect(Ok, &QPushButton::clicked, this, [this] { okClick(); });
    kvo::screens::translateOnActivate(this);
}

// Runs at each show, not once at construction, so a date picked earlier is replaced by today's.
void TfrmListVanzariAbonamente::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cxDateEdit1->setDate(QDate::currentDate());
}

// With any other current report code the whole block is skipped and the dialog just closes.
void TfrmListVanzariAbonamente::okClick() {
    if (kvo::currentReportCode() == kReport) {
        const QDate d = cxDateEdit1->date();
        // An empty date box gives an invalid QDate; the warning names the field by its label and
        // the dialog stays open for another try.
        if (!d.isValid()) {
            kvo::screens::showMessage(kvo::lists::ListReportScreen::emptyDateMessage(cxLabel1->text()),
                                      kvo::MessageKind::Warning);
            return;
        }
        kvo::screens::WaitCursor wait;
        try {
            const QString answer = frmProcedures()->printRaportDataList(d, d, d, d, d, d, QStringLiteral("Lei"), 1.0, QString(),
                                                                        QString(), kReport, kReport, QStringLiteral("Open"), 1);
            // what the service or the viewer had to say
            if (!answer.trimmed().isEmpty()) kvo::screens::showMessage(answer);
        } catch (const kvo::db::DbError& e) {
            // This handler comes before the general one so that a database error is shown with its
            // own message() text.
            kvo::screens::showMessage(e.message(), kvo::MessageKind::Error);
            return;  // the screen stays open
        } catch (const std::exception& e) {
            kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::MessageKind::Error);
            return;
        }
    }
    // Reached after a run without an exception, whether or not the service sent back a text to
    // show.
    close();
}

KVO_REGISTER_SCREEN(TfrmListVanzariAbonamente, frmListVanzariAbonamente, kvo::screens::Mode::Modeless);
