#include "test_db.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace kvo::test {

namespace {

std::string quoteConnValue(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

struct PgConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, PgConnDeleter>;

ConnPtr connect(const std::string& conninfo) {
    ConnPtr c(PQconnectdb(conninfo.c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test database connection failed: ") + PQerrorMessage(c.get()));
    return c;
}

std::vector<std::vector<std::string>> run(const std::string& conninfo, const std::string& sql) {
    auto c = connect(conninfo);
    PGresult* r = PQexec(c.get(), sql.c_str());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("test SQL failed: " + msg + "\nSQL: " + sql);
    }
    std::vector<std::vector<std::string>> out;
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
        out.push_back(std::move(row));
    }
    PQclear(r);
    return out;
}

std::string serverConninfo(const std::string& db) {
    const auto& s = testServer();
    return "host=" + quoteConnValue(s.host) + " port=" + std::to_string(s.port) + " user=" + quoteConnValue(s.user) +
           " password=" + quoteConnValue(s.password) + " dbname=" + quoteConnValue(db) + " sslmode=disable";
}

void createCopy(const std::string& name, const std::string& templ) {
    // A template that somebody else is reading for a moment refuses; retry.
    for (int attempt = 0;; ++attempt) {
        try {
            run(serverConninfo("postgres"), "DROP DATABASE IF EXISTS \"" + name + "\"");
            // FILE_COPY: a copy of the files, much cheaper than writing every
            // page of the template through the log when many tests copy at once.
            run(serverConninfo("postgres"),
                "CREATE DATABASE \"" + name + "\" TEMPLATE \"" + templ + "\" OWNER kvo STRATEGY FILE_COPY");
            return;
        } catch (const std::exception&) {
            if (attempt >= 50) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
}

}  // namespace

const TestServer& testServer() {
    static TestServer server = [] {
        TestServer s;
        const char* host = std::getenv("KVO_TEST_PGHOST");
        const char* port = std::getenv("KVO_TEST_PGPORT");
        if (!host || !port || !*host || !*port) {
            std::fprintf(stderr,
                         "KVO_TEST_PGHOST / KVO_TEST_PGPORT are not set: run the tests through scripts/test.sh, "
                         "which starts the test database server.\n");
            std::exit(2);
        }
        s.host = host;
        s.port = std::atoi(port);
        return s;
    }();
    return server;
}

std::string sourceDir() {
    const char* d = std::getenv("KVO_SOURCE_DIR");
    return d && *d ? d : KVO_TEST_SOURCE_DIR;
}

TestDatabases::TestDatabases() {
    static std::atomic<int> counter{0};
    const std::string suffix = "_t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    company_ = "kvo1" + suffix;
    management_ = "kvo_mgm" + suffix;
    general_ = "kvo_gen" + suffix;
    createCopy(company_, "kvo1");
}

const std::string& TestDatabases::management() const {
    if (!managementMade_) {
        createCopy(management_, "kvo_mgm");
        managementMade_ = true;
        // The copy of the company is the group's member kvo1 here: the
        // program names its database (the copy's name) to the holding, which
        // reads the member's schema (still kvo1's foreign tables) by that name.
        exec(management_, "ALTER SCHEMA kvo1 RENAME TO \"" + company_ + "\";"
                          " UPDATE firme_grup SET schema_bd = '" + company_ + "' WHERE schema_bd = 'kvo1'");
    }
    return management_;
}

const std::string& TestDatabases::general() const {
    if (!generalMade_) {
        createCopy(general_, "kvo_gen");
        generalMade_ = true;
    }
    return general_;
}

TestDatabases::~TestDatabases() {
    // Every case of a run makes and drops copies, and a drop costs the server
    // as much as the copy: the statement is handed to the server, which
    // finishes it on its own, and the test does not wait for it (the server
    // completes a statement it has received although the client is gone).
    for (const auto* db : {&company_, &management_, &general_}) {
        if ((db == &management_ && !managementMade_) || (db == &general_ && !generalMade_)) continue;
        try {
            auto c = connect(serverConninfo("postgres"));
            const std::string sql = "DROP DATABASE IF EXISTS \"" + *db + "\" WITH (FORCE)";
            if (!PQsendQuery(c.get(), sql.c_str()) || PQflush(c.get()) != 0)
                throw std::runtime_error(std::string("test SQL failed: ") + PQerrorMessage(c.get()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "warning: %s\n", e.what());
        }
    }
}

std::string TestDatabases::conninfo(const std::string& database) const { return serverConninfo(database); }

void TestDatabases::exec(const std::string& database, const std::string& sql) const { run(conninfo(database), sql); }

std::string TestDatabases::scalar(const std::string& database, const std::string& sql) const {
    auto r = run(conninfo(database), sql);
    if (r.empty() || r[0].empty()) return {};
    return r[0][0];
}

std::vector<std::vector<std::string>> TestDatabases::rows(const std::string& database, const std::string& sql) const {
    return run(conninfo(database), sql);
}

}  // namespace kvo::test
