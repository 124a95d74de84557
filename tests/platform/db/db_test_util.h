#pragma once
// Shared helpers of the database-layer tests.
#include "platform/db/connection.h"
#include "db_suite_test.h"
#include "test_connection.h"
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

using kvo::test::settingsFor;

}  // namespace kvo::dbtest
