#pragma once
// Shared helpers of the database-layer tests.
#include "platform/db/connection.h"
#include "test_db.h"

#include <QString>
#include <ostream>

namespace kvo::db {
// Readable QString in gtest messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
}  // namespace kvo::db
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kvo::dbtest {

inline kvo::db::ConnectionSettings settingsFor(const std::string& database, bool numericAsDecimal = true) {
    const auto& s = kvo::test::testServer();
    kvo::db::ConnectionSettings cs;
    cs.host = QString::fromStdString(s.host);
    cs.port = s.port;
    cs.database = QString::fromStdString(database);
    cs.user = QString::fromStdString(s.user);
    cs.password = QString::fromStdString(s.password);
    cs.numericAsDecimal = numericAsDecimal;
    cs.connectTimeoutSec = 10;
    return cs;
}

}  // namespace kvo::dbtest
