#pragma once
// Command: a reusable statement that returns no dataset (INSERT, UPDATE,
// function call whose result is not read ...), with its SQL text and named
// parameters that keep their last assignment between runs.
//
//   Command log(&conn, {"insert into t(a,b)", " values(:a,:b)", ";"});
//   log.params().set("a", "x").set("b", Value::null());
//   log.exec();
#include "platform/db/connection.h"
#include "platform/db/params.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace kvo::db {

class Command : public QObject {
    Q_OBJECT
public:
    explicit Command(QObject* parent = nullptr);
    Command(Connection* conn, const QString& sql, QObject* parent = nullptr);
    Command(Connection* conn, const QStringList& sqlLines, QObject* parent = nullptr);
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void setConnection(Connection* conn) { conn_ = conn; }
    Connection* connection() const { return conn_; }
    void setSql(const QString& sql) { sql_ = sql; }
    void setSql(const QStringList& lines) { sql_ = lines.join(QLatin1Char('\n')); }
    const QString& sql() const { return sql_; }
    Params& params() { return params_; }
    const Params& params() const { return params_; }

    // Runs the statement; returns the rows affected.
    qint64 exec();
    // Runs a multi-statement script (no parameters).
    void execScript();

private:
    Connection* conn_ = nullptr;
    QString sql_;
    Params params_;
};

}  // namespace kvo::db
