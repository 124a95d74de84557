// The test harness itself: the test command's cluster is reachable and a
// suite gets its own copies of the three databases.
#include <gtest/gtest.h>

#include "test_db.h"

TEST(TestHarness, DatabaseCopiesAreSeparate) {
    kvo::test::TestDatabases a;
    kvo::test::TestDatabases b;
    EXPECT_NE(a.company(), b.company());
    a.exec(a.company(), "create table harness_probe(x int)");
    EXPECT_EQ(a.scalar(a.company(), "select to_regclass('harness_probe') is not null"), "t");
    EXPECT_EQ(b.scalar(b.company(), "select to_regclass('harness_probe') is not null"), "f");
    EXPECT_EQ(a.scalar(a.general(), "select current_database()"), a.general());
}
