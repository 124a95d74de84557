#pragma once
// Busy bar: a bar that sweeps back and forth inside a rectangle of a control
// while a long query or export runs.
//
// Qt paints widgets on the GUI thread only, so the bar is drawn there by a
// timer, on a small child widget laid over the rectangle; the long work keeps
// the event loop turning (the database layer's asynchronous execution, or
// the exporters' progress hook) without taking user input meanwhile.
//
//   auto* bar = TAnimationThread::start(panel, busyBarRect(panel), panel->palette().window().color(),
//                                       QColor(255, 128, 64), 25);
//   try { ...long work... } catch (...) { bar->Terminate(); throw; }
//   bar->Terminate();
//
// Frame arithmetic (busyBarStep): W = width, step = W div 50, x1 = x2 = 0,
// phase 0; each frame advances by phase:
//   0: x2 += step; x2 > W  -> x2 = W,  phase 1   (grows to the right)
//   1: x1 += step; x1 >= x2 -> x1 = x2, phase 2  (shrinks from the left)
//   2: x1 -= step; x1 <= 0 -> x1 = 0,  phase 3   (grows to the left)
//   3: x2 -= step; x2 <= 0 -> x2 = 0,  phase 0   (shrinks from the right)
// and the bar is the rectangle (x1, 0)-(x2, H).
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QWidget;
class QFrame;

namespace kvo {

struct BusyBarState {
    int width = 0;
    int step = 0;
    int x1 = 0;
    int x2 = 0;
    int phase = 0;
};

// The state before the first frame for a rectangle of `width` pixels.
BusyBarState busyBarStart(int width);
// Advances one frame.
void busyBarStep(BusyBarState& s);

// The client rectangle of a panel shrunk on every side by its bevel (frame) width.
QRect busyBarRect(const QFrame* panel);

}  // namespace kvo

// The busy bar over a control. Started at once; Terminate() stops it after
// the frame in progress, lets the control repaint itself and frees the object.
class TAnimationThread : public QObject {
    Q_OBJECT
public:
    TAnimationThread(QWidget* paintsurface, const QRect& paintrect, const QColor& bkColor, const QColor& barcolor,
                     int interval);
    ~TAnimationThread() override;

    // Creates and starts a bar (the caller keeps the pointer only to stop it).
    static TAnimationThread* start(QWidget* paintsurface, const QRect& paintrect, const QColor& bkColor,
                                   const QColor& barcolor, int interval);

    void Terminate();
    bool isRunning() const { return timer_.isActive(); }
    const kvo::BusyBarState& state() const { return state_; }
    int frames() const { return frames_; }
    // The widget the bar is drawn on (a child of the surface over paintrect).
    QWidget* overlay() const { return overlay_; }

private:
    void frame();

    QPointer<QWidget> surface_;
    QRect rect_;
    QColor bk_;
    QColor bar_;
    QTimer timer_;
    QPointer<QWidget> overlay_;
    kvo::BusyBarState state_;
    int frames_ = 0;
};
