/*
 * Turns a repeated non-blocking try into one blocking call with three outcomes. wait() builds the
 * dialog on its stack and runs it in a nested event loop; showing it starts the bar and the timer,
 * and each tick goes to retry(). Whichever of retry() and reject() ends the loop stops the timer
 * first and leaves a result code, which wait() maps to a WaitOutcome. An exception travels beside
 * that code, in error_.
 */
#include "core/screens/u_periodWaitDialog.h"

#include "core/screens/u_busyBar.h"
#include "core/screens/u_waitCursor.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvo {

namespace {
const QColor kBarColor(255, 128, 64);
// Starts at 10 to stay clear of QDialog's own Rejected (0) and Accepted (1).
enum Result { kTaken = 10, kExpired, kCancelled };
}  // namespace

QString PeriodWaitDialog::message() {
    return QStringLiteral(
        "Alt operator tipareste acum un raport prin serviciul de rapoarte.\n"
        "Se continua imediat ce perioada raportului se elibereaza.");
}

PeriodWaitDialog::PeriodWaitDialog(const std::function<bool()>& tryOnce, int waitMs, QWidget* parent)
    : QDialog(parent), tryOnce_(tryOnce) {
    setObjectName(QStringLiteral("frmAsteptarePerioada"));
    setWindowTitle(QStringLiteral("Asteptati..."));
    setModal(true);
    lblMesaj = new QLabel(message(), this);
    lblMesaj->setObjectName(QStringLiteral("lblMesaj"));
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setFixedHeight(18);
    btnRenunta = new QPushButton(QStringLiteral("Renunta"), this);
    btnRenunta->setObjectName(QStringLiteral("btnRenunta"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(lblMesaj);
    v->addWidget(Panel1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRenunta);
    v->addLayout(buttons);
    connect(btnRenunta, &QPushButton::clicked, this, &PeriodWaitDialog::reject);

    // The bound counts from construction, not from the first try.
    deadlineMs_ = QDateTime::currentMSecsSinceEpoch() + waitMs;
    timer_ = new QTimer(this);
    timer_->setInterval(kRetryMs);
    connect(timer_, &QTimer::timeout, this, &PeriodWaitDialog::retry);
}

PeriodWaitDialog::~PeriodWaitDialog() {
    // This body runs before QWidget deletes the children, so the bar ends while Panel1 still
    // exists.
    if (bar_) bar_->Terminate();
}

void PeriodWaitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A second show event keeps the bar already running.
    if (!bar_) bar_ = TAnimationThread::start(Panel1, busyBarRect(Panel1), Panel1->palette().window().color(), kBarColor, 25);
    timer_->start();
}

void PeriodWaitDialog::reject() {
    timer_->stop();
    done(kCancelled);
}

void PeriodWaitDialog::retry() {
    // A try that succeeded after the dialog closed would have no one to report to.
    if (!isVisible()) return;
    try {
        if (tryOnce_()) {
            timer_->stop();
            done(kTaken);
            return;
        }
    } catch (...) {
        // raised to the caller once the dialog is closed (not through Qt's event loop)
        error_ = std::current_exception();
        timer_->stop();
        // The code only ends the loop here; wait() rethrows before reading it.
        done(kExpired);
        return;
    }
    // Checked after the try, so even waitMs = 0 gets one attempt, about 50 ms after showing.
    if (QDateTime::currentMSecsSinceEpoch() >= deadlineMs_) {
        timer_->stop();
        done(kExpired);
    }
}

PeriodGuard::WaitOutcome PeriodWaitDialog::wait(const std::function<bool()>& tryOnce, int waitMs) {
    PeriodWaitDialog dialog(tryOnce, waitMs, QApplication::activeWindow());
    int result = 0;
    {
        // the operator needs the arrow to reach "Renunta", also when the
        // caller waits under the hourglass; it comes back after the dialog
        screens::CursorPause pause;
        result = dialog.exec();
    }
    if (dialog.error_) std::rethrow_exception(dialog.error_);
    switch (result) {
    case kTaken: return PeriodGuard::WaitOutcome::Taken;
    case kExpired: return PeriodGuard::WaitOutcome::Expired;
    default: return PeriodGuard::WaitOutcome::Cancelled;
    }
}

}  // namespace kvo
