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

// The program's role is an ordinary one: it owns the three databases (and
// its copies of them, which it may make as the owner of the originals) and
// is no superuser.
TEST(TestHarness, ProgramRoleOwnsTheDatabasesWithoutBeingSuperuser) {
    kvo::test::TestDatabases dbs;
    EXPECT_EQ(dbs.scalar(dbs.company(), "select current_user"), "kvo");
    EXPECT_EQ(dbs.scalar(dbs.company(), "select rolsuper from pg_roles where rolname = current_user"), "f");
    EXPECT_EQ(dbs.scalar(dbs.company(), "select rolcreatedb from pg_roles where rolname = current_user"), "t");
    for (const std::string db : {"kvo1", "kvo_mgm", "kvo_gen"})
        EXPECT_EQ(dbs.scalar(dbs.company(), "select pg_get_userbyid(datdba) from pg_database where datname = '" + db + "'"),
                  "kvo")
            << db;
    EXPECT_EQ(dbs.scalar(dbs.company(),
                         "select pg_get_userbyid(datdba) from pg_database where datname = current_database()"),
              "kvo");
    // Every object the files made belongs to the owner, none to a superuser.
    EXPECT_EQ(dbs.scalar(dbs.company(),
                         "select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                         " where n.nspname = 'public' and pg_get_userbyid(c.relowner) <> 'kvo'"),
              "0");
}
