#pragma once
// Databases for tests.
//
// The test command starts a throwaway PostgreSQL cluster, loads the three
// databases ("kvo1", "kvo_mgm", "kvo_gen") from db/ and passes the cluster's
// address in KVO_TEST_PGHOST / KVO_TEST_PGPORT. A test suite makes its own
// copies of the three databases with TestDatabases (CREATE DATABASE ...
// TEMPLATE), so suites never see each other's data. The role is "kvo" with
// password "vaxrel"; it may create databases.
//
// Typical use: derive the fixture from kvo::test::DbSuiteTest
// (db_suite_test.h), or from kvo::test::DmTest (kvo_dm_fixture.h) when the
// tests need the data module too.
#include <string>
#include <vector>

namespace kvo::test {

struct TestServer {
    std::string host;
    int port = 0;
    std::string user = "kvo";
    std::string password = "vaxrel";
};

// The cluster the test command started; aborts the test program with a clear
// message when the environment does not name one.
const TestServer& testServer();

// Path of the source tree (KVO_SOURCE_DIR, else the tree the tests were
// built from), for fixtures under tests/.
std::string sourceDir();

class TestDatabases {
public:
    // Makes the copy of kvo1 now; the copies of kvo_mgm and kvo_gen are made
    // when management() / general() are first asked for (many suites never
    // touch them). The destructor drops the copies made (the server finishes
    // the drops on its own; the test does not wait for them).
    TestDatabases();
    ~TestDatabases();
    TestDatabases(const TestDatabases&) = delete;
    TestDatabases& operator=(const TestDatabases&) = delete;

    const std::string& company() const { return company_; }  // copy of kvo1
    const std::string& management() const;                   // copy of kvo_mgm
    const std::string& general() const;                      // copy of kvo_gen
    const TestServer& server() const { return testServer(); }

    // libpq connection string for one of the copies.
    std::string conninfo(const std::string& database) const;

    // Runs SQL on one copy through a short-lived libpq connection; throws
    // std::runtime_error with the server's message on failure.
    void exec(const std::string& database, const std::string& sql) const;
    // First column of the first row as text ("" for null or no row).
    std::string scalar(const std::string& database, const std::string& sql) const;
    // All rows, each cell as text (null as "").
    std::vector<std::vector<std::string>> rows(const std::string& database, const std::string& sql) const;

private:
    std::string company_, management_, general_;
    mutable bool managementMade_ = false, generalMade_ = false;
};

}  // namespace kvo::test
