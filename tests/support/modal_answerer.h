#pragma once
// Answers the modal dialogs that a step of a test opens: while the object
// lives, the active modal widget is looked at every 10 ms and each one newly
// shown is handed to `answer` once (which closes it, or presses its OK).
// The names of the dialogs answered are kept in order.
//
//   kvo::test::ModalAnswerer op([](QWidget& w) { qobject_cast<QDialog*>(&w)->reject(); });
//   kvo::dispatch::runDispatch(steps);   // the dialogs it opens are answered
//   EXPECT_EQ(op.shown, QStringList{"frmX"});
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kvo::test {

class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == last_) return;
            last_ = w;
            shown << w->objectName();
            answer_(*w);
        });
        timer_.start();
    }
    ~ModalAnswerer() { timer_.stop(); }
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    QStringList shown;

private:
    std::function<void(QWidget&)> answer_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

}  // namespace kvo::test
