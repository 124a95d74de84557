#pragma once
// A GoogleTest fixture for suites that work on their own copies of the
// databases: `dbs` is made before the suite's first test and dropped after
// its last (suites of one program run one after another, so they share the
// pointer, never the copies).
//
//   class MyTest : public kvo::test::DbSuiteTest { ... };
//   TEST_F(MyTest, Something) { dbs->exec(dbs->company(), "..."); }
#include "test_db.h"

#include <gtest/gtest.h>

namespace kvo::test {

class DbSuiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dbs = new TestDatabases(); }
    static void TearDownTestSuite() {
        delete dbs;
        dbs = nullptr;
    }

    inline static TestDatabases* dbs = nullptr;
};

}  // namespace kvo::test
