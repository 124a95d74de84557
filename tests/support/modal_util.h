#pragma once
// Driving a modal window from a test: whenShown(w, body) runs `body` once
// `w` is the visible, active modal window (checked every 5 ms), so a test
// can answer a dialog that the code under test opens with exec().
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kvo::test {

inline void whenShown(QWidget* w, std::function<void()> body) {
    auto* timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, w, body] {
        if (QApplication::activeModalWidget() != w || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        body();
    });
    timer->start();
}

}  // namespace kvo::test
