#pragma once
// Errors of the database layer.
//
// Every failure (connection refused, wrong password, failed statement,
// refused edit, unassigned parameter ...) is raised as DbError. Its what() is
// the message as UTF-8 and message() the same text as QString; for server
// errors the text is the server's primary message (plus DETAIL/HINT lines
// when the server sends them) and sqlState() the SQLSTATE ("42P01" ...).
// Errors found on the client side carry an empty sqlState, except connection
// failures ("08001") and a lost connection ("08006").
//
// A refused or lost connection is reported in Romanian, in one message: what
// happened, that nothing was done and that the next action connects again
// (connectionRefusedText / connectionLostText), then, on a line of its own,
// the text of the server or of the client library ("server closed the
// connection unexpectedly ..."). A session the server ended (administrator
// command, shutdown) counts as lost.
//
// Abort is the silent refusal: an event handler (before-post, before-delete,
// new-record ...) throws it to stop the operation without a message, and the
// caller that shows errors ignores it.
#include <QString>
#include <exception>
#include <stdexcept>

namespace kvo::db {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sqlState = {});

    // The message as text (the server's wording for server errors).
    QString message() const { return message_; }
    // SQLSTATE of a server error, "08001" connection failure, "08006" lost
    // connection, empty for errors found on the client side.
    const QString& sqlState() const { return sqlState_; }
    // True when the statement was cancelled (cancel(), SQLSTATE 57014).
    bool isCancelled() const { return sqlState_ == QLatin1String("57014"); }
    // True for a failure to connect or a lost connection (class 08).
    bool isConnectionError() const { return sqlState_.startsWith(QLatin1String("08")); }

private:
    QString message_;
    QString sqlState_;
};

// The Romanian head of the message of a lost session / of a connection that
// could not be made, and the whole message with the server's text after it.
extern const QString kConnectionLost;
extern const QString kConnectionRefused;
QString connectionLostText(const QString& serverText);
QString connectionRefusedText(const QString& serverText);

// Silent abort of a dataset operation (thrown by event handlers).
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

}  // namespace kvo::db
