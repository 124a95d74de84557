/*
 * Checks that the company test database answers a trivial query.
 */
#include <gtest/gtest.h>
#include "test_db.h"
TEST(Smoke, DatabaseCopies) {
  kvo::test::TestDatabases dbs;
  EXPECT_EQ(dbs.scalar(dbs.company(), "select 1+1"), "2");
}
