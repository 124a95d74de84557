#pragma once
// Runs `body` once `w` is the active modal window and visible: the way a test
// answers a modal dialog that the code under test opens with exec().
//
//   kvo::test::whenShown(picker, [&] { picker->accept(); });
//   screen->lookupField("loc");   // opens the picker modally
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
