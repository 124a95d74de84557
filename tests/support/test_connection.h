#pragma once
// Connection settings of the database layer for one of a suite's copies on
// the test cluster (for programs that link kvo_platform_db).
#include "platform/db/connection.h"
#include "test_db.h"

#include <QString>
#include <string>

namespace kvo::test {

inline kvo::db::ConnectionSettings settingsFor(const std::string& database, bool numericAsDecimal = true) {
    const TestServer& s = testServer();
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

}  // namespace kvo::test
