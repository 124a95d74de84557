/*
 * Passes the stored SQL to the connection, with the named parameters in exec() and without them in
 * execScript(); both raise DbError when no connection is set.
 */
#include "platform/db/command.h"

#include "platform/db/errors.h"

namespace kvo::db {

Command::Command(QObject* parent) : QObject(parent) {}

Command::Command(Connection* conn, const QString& sql, QObject* parent) : QObject(parent), conn_(conn), sql_(sql) {}

Command::Command(Connection* conn, const QStringList& sqlLines, QObject* parent)
    : QObject(parent), conn_(conn), sql_(sqlLines.join(QLatin1Char('\n'))) {}

qint64 Command::exec() {
    if (!conn_) throw DbError(QStringLiteral("Comanda nu are o conexiune."));
    return conn_->exec(sql_, params_);
}

// Values set in params_ are not sent, so the script must hold its values itself.
void Command::execScript() {
    if (!conn_) throw DbError(QStringLiteral("Comanda nu are o conexiune."));
    conn_->execScript(sql_);
}

}  // namespace kvo::db
