#pragma once
// Driving modal windows from a test: whenShown(w, body) runs `body` once the
// modal window `w` is shown, inside its modal loop (the test then calls
// what opens it, e.g. exec()).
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
