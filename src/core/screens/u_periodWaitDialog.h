#pragma once
// The period guard's wait for another operator's service print, on the GUI
// thread: a small modal dialog ("frmAsteptarePerioada") with a busy bar and a
// "Renunta" button, over the active window. The guard's try runs again every
// 50 ms from a timer, so the windows keep painting while it waits; the
// dialog closes itself when the try succeeds or the bound runs out, and the
// operator may cancel it (the button, Esc or the window's close box). An
// error raised by the try closes it and reaches the caller of wait().
#include "core/data/u_periodGuard.h"

#include <QDialog>
#include <exception>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class TAnimationThread;

namespace kvo {

class PeriodWaitDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 50;

    // Shows the dialog until `tryOnce` succeeds (Taken), `waitMs` ran out
    // (Expired) or the operator cancelled (Cancelled).
    static PeriodGuard::WaitOutcome wait(const std::function<bool()>& tryOnce, int waitMs);

    static QString message();

    QLabel* lblMesaj = nullptr;
    QFrame* Panel1 = nullptr;  // the busy bar runs over it
    QPushButton* btnRenunta = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    PeriodWaitDialog(const std::function<bool()>& tryOnce, int waitMs, QWidget* parent);
    ~PeriodWaitDialog() override;
    void retry();

    std::function<bool()> tryOnce_;
    QTimer* timer_ = nullptr;
    qint64 deadlineMs_ = 0;
    TAnimationThread* bar_ = nullptr;
    std::exception_ptr error_;
};

}  // namespace kvo
