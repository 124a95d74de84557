/*
 * Animates a bar over a rectangle of a control, one frame per timer tick. The movement is plain
 * arithmetic on BusyBarState, separate from the widgets; TAnimationThread owns the state and the
 * timer, and the overlay reads the state through a pointer when it paints. No thread is started:
 * frames come only while the event loop of the creating thread turns. Terminate ends the run and
 * schedules the object's deletion.
 */
#include "core/screens/u_busyBar.h"

#include <QFrame>
#include <QPainter>
#include <QWidget>

namespace kvo {

BusyBarState busyBarStart(int width) {
    BusyBarState s;
    s.width = std::max(0, width);
    // Whole-number division: width 320 gives step 6, and the 54th frame would reach 324, so it is
    // cut to 320.
    s.step = s.width / 50;
    return s;
}

// Keeps 0 <= x1 <= x2 <= width. Phase 0 turns only beyond the width, the others on reaching their
// limit: with width 100 and step 2, x2 is 100 after 50 frames and the phase changes on the 51st.
void busyBarStep(BusyBarState& s) {
    switch (s.phase) {
    case 0:
        s.x2 += s.step;
        if (s.x2 > s.width) {
            s.x2 = s.width;
            s.phase = 1;
        }
        break;
    case 1:
        s.x1 += s.step;
        if (s.x1 >= s.x2) {
            s.x1 = s.x2;
            s.phase = 2;
        }
        break;
    case 2:
        s.x1 -= s.step;
        if (s.x1 <= 0) {
            s.x1 = 0;
            s.phase = 3;
        }
        break;
    default:
        s.x2 -= s.step;
        if (s.x2 <= 0) {
            s.x2 = 0;
            s.phase = 0;
        }
        break;
    }
}

QRect busyBarRect(const QFrame* panel) {
    if (!panel) return QRect();
    const int bevel = panel->frameWidth();
    // In the panel's own coordinates, as a child widget's geometry needs: a 200 x 20 panel with
    // frame width 2 gives 196 x 16 at (2, 2).
    return panel->rect().adjusted(bevel, bevel, -bevel, -bevel);
}

}  // namespace kvo

namespace {

// Paints the background and the bar of the current frame.
class BusyBarOverlay : public QWidget {
public:
    BusyBarOverlay(QWidget* parent, const QColor& bk, const QColor& bar, const kvo::BusyBarState* state)
        : QWidget(parent), bk_(bk), bar_(bar), state_(state) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt no longer erases the background, so paintEvent has to fill the whole widget before
        // drawing the bar.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setObjectName(QStringLiteral("busyBar"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), bk_);
        if (state_->x2 > state_->x1) p.fillRect(QRect(state_->x1, 0, state_->x2 - state_->x1, height()), bar_);
    }

private:
    QColor bk_;
    QColor bar_;
    // Points into the TAnimationThread, which deletes the overlay before its own state goes.
    const kvo::BusyBarState* state_;
};

}  // namespace

TAnimationThread::TAnimationThread(QWidget* paintsurface, const QRect& paintrect, const QColor& bkColor,
                                   const QColor& barcolor, int interval)
    : surface_(paintsurface), rect_(paintrect), bk_(bkColor), bar_(barcolor) {
    state_ = kvo::busyBarStart(rect_.width());
    if (surface_) {
        auto* o = new BusyBarOverlay(surface_, bk_, bar_, &state_);
        o->setGeometry(rect_);
        o->show();
        o->raise();
        overlay_ = o;
    }
    // An interval of 0 would make the timer fire whenever the event loop is idle.
    timer_.setInterval(std::max(1, interval));
    connect(&timer_, &QTimer::timeout, this, &TAnimationThread::frame);
    timer_.start();
}

// The surface may have deleted its child already; the QPointer is then null and the delete does
// nothing.
TAnimationThread::~TAnimationThread() { delete overlay_.data(); }

TAnimationThread* TAnimationThread::start(QWidget* paintsurface, const QRect& paintrect, const QColor& bkColor,
                                          const QColor& barcolor, int interval) {
    return new TAnimationThread(paintsurface, paintrect, bkColor, barcolor, interval);
}

void TAnimationThread::frame() {
    kvo::busyBarStep(state_);
    ++frames_;
    if (overlay_) overlay_->repaint();  // now: the work between frames may not return to the event loop soon
}

// Ends in deleteLater, so the object must have been created with new, and the caller must drop its
// pointer afterwards.
void TAnimationThread::Terminate() {
    timer_.stop();
    delete overlay_.data();
    if (surface_) surface_->update();  // the control repaints itself over the bar
    deleteLater();
}
