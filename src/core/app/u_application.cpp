/*
 * Forms the outermost net for exceptions thrown while Qt delivers an event. Each is turned into
 * one message, or into silence for an abort, and the event loop goes on.
 */
#include "core/app/u_application.h"

#include "core/screens/u_screens.h"
#include "platform/db/errors.h"

#include <QtGlobal>
#include <typeinfo>

const QString KvoApplication::kUnexpectedError =
    QStringLiteral("A aparut o eroare neasteptata. Operatia a fost oprita; programul poate fi folosit in continuare.");

KvoApplication::KvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString KvoApplication::messageOf(const std::exception& e) {
    // A database error supplies its own message(); for others a blank what() gives way to the
    // general text.
    if (const auto* db = dynamic_cast<const kvo::db::DbError*>(&e)) return db->message();
    const QString text = QString::fromUtf8(e.what()).trimmed();
    return text.isEmpty() ? kUnexpectedError : text;
}

bool KvoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // Abort is caught ahead of std::exception, so the general handler cannot show it.
        return QApplication::notify(receiver, event);
    } catch (const kvo::db::Abort&) {
        // The silent refusal: the operation stops, nothing is shown.
    } catch (const std::exception& e) {
        qWarning("Exceptie %s oprita la nivelul aplicatiei", typeid(e).name());
        kvo::screens::showMessage(messageOf(e), kvo::screens::MessageKind::Error);
    } catch (...) {
        qWarning("Exceptie necunoscuta oprita la nivelul aplicatiei");
        kvo::screens::showMessage(kUnexpectedError, kvo::screens::MessageKind::Error);
    }
    // Reached only after a caught exception: the event counts as not handled.
    return false;
}
