/*
 * Builds the texts of database errors: the exception hands its message to std::runtime_error as
 * UTF-8 and keeps the QString beside it, and the two connection helpers join a fixed Romanian head
 * with the server's wording.
 */
#include "platform/db/errors.h"

namespace kvo::db {

DbError::DbError(const QString& message, const QString& sqlState)
    : std::runtime_error(message.toUtf8().toStdString()), message_(message), sqlState_(sqlState) {}

const QString kConnectionLost = QStringLiteral(
    "Legatura cu serverul bazei de date s-a intrerupt; operatia nu a fost efectuata. "
    "La urmatoarea actiune programul se reconecteaza.");
const QString kConnectionRefused = QStringLiteral(
    "Serverul bazei de date nu poate fi contactat sau a refuzat conexiunea; operatia nu a fost efectuata. "
    "La urmatoarea actiune programul incearca din nou sa se conecteze.");

namespace {
QString withServerText(const QString& head, const QString& serverText) {
    // Trimmed before the test, so a server text of blanks alone leaves the head without an empty
    // second line.
    const QString t = serverText.trimmed();
    return t.isEmpty() ? head : head + QLatin1Char('\n') + t;
}
}  // namespace

QString connectionLostText(const QString& serverText) { return withServerText(kConnectionLost, serverText); }
QString connectionRefusedText(const QString& serverText) { return withServerText(kConnectionRefused, serverText); }

}  // namespace kvo::db
