#pragma once
// KvoApplication: the program's QApplication.
//
// An exception that leaves an event handler or a slot (a failed statement
// behind a button, a refused export ...) would end the process. notify()
// catches it where Qt delivers the event, shows its text as an error
// message through kvo::screens::showMessage and lets the program run on.
// A silent abort (kvo::db::Abort) shows nothing. Only the kind of the
// exception is written to the log, never its text (it may quote a
// statement or a connection's settings).
#include <QApplication>
#include <QString>
#include <exception>

class KvoApplication : public QApplication {
    Q_OBJECT
public:
    KvoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The message shown for an exception without a text of its own.
    static const QString kUnexpectedError;
    // The text shown for an exception.
    static QString messageOf(const std::exception& e);
};
