#pragma once
// Helpers shared by the benchmark programs: the server the bench command
// started (KVO_TEST_PGHOST / KVO_TEST_PGPORT, user "kvo"), wall-clock time
// and peak memory of the process.
#include "platform/db/connection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <sys/resource.h>

namespace kvo::bench {

// Value of an environment variable, `def` when unset or empty.
inline std::string env(const char* name, const char* def = "") {
    const char* v = std::getenv(name);
    return v && *v ? v : def;
}

// True when the bench command named a server; otherwise says so on stderr.
// Benchmarks that build screens run on the offscreen platform unless the
// environment names another; returns argc for the application object:
//   QApplication app(kvo::bench::offscreen(argc), argv);
inline int& offscreen(int& argc) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return argc;
}

inline bool serverNamed() {
    if (std::getenv("KVO_TEST_PGHOST") && std::getenv("KVO_TEST_PGPORT")) return true;
    std::fprintf(stderr, "KVO_TEST_PGHOST / KVO_TEST_PGPORT are not set\n");
    return false;
}

// libpq connection string for `db` on the bench server.
inline std::string conninfo(const std::string& db) {
    return "host=" + env("KVO_TEST_PGHOST", "127.0.0.1") + " port=" + env("KVO_TEST_PGPORT", "5432") +
           " user=kvo password=vaxrel sslmode=disable dbname=" + db;
}

// Connection settings for `db` on the bench server.
inline kvo::db::ConnectionSettings settings(const char* db) {
    kvo::db::ConnectionSettings s;
    s.host = QString::fromStdString(env("KVO_TEST_PGHOST", "127.0.0.1"));
    s.port = std::atoi(env("KVO_TEST_PGPORT", "5432").c_str());
    s.database = QString::fromLatin1(db);
    s.user = QStringLiteral("kvo");
    s.password = QStringLiteral("vaxrel");
    return s;
}

// Runs one statement through bare libpq; ends the program on failure.
inline void run(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n%s\n", sql, PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
}

// The first value of a query's first row ("" without rows); ends the
// program on failure.
inline std::string value(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n%s\n", sql, PQresultErrorMessage(r));
        std::exit(1);
    }
    std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

// Peak resident memory of this process so far, in KiB.
inline long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Monotonic clock in milliseconds.
inline double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Milliseconds a query takes with its rows fetched; the row count in *rows.
inline double timedRows(PGconn* c, const std::string& sql, int* rows) {
    const double t0 = nowMs();
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n%s\n", sql.c_str(), PQresultErrorMessage(r));
        std::exit(1);
    }
    *rows = PQntuples(r);
    PQclear(r);
    return nowMs() - t0;
}

// A fresh copy of the demo company database named `db` (dropped first when
// it exists), connected; ends the program when the server refuses.
inline PGconn* freshCompanyCopy(const char* db) {
    PGconn* c = PQconnectdb(conninfo("postgres").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
        std::exit(1);
    }
    run(c, (std::string("DROP DATABASE IF EXISTS ") + db + " WITH (FORCE)").c_str());
    run(c, (std::string("CREATE DATABASE ") + db + " TEMPLATE kvo1").c_str());
    PQfinish(c);
    c = PQconnectdb(conninfo(db).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

// Drops the copy `db` unless KVO_BENCH_KEEP is 1.
inline void dropCopy(const char* db) {
    if (env("KVO_BENCH_KEEP") == "1") return;
    PGconn* c = PQconnectdb(conninfo("postgres").c_str());
    run(c, (std::string("DROP DATABASE IF EXISTS ") + db + " WITH (FORCE)").c_str());
    PQfinish(c);
}

// A measured query and its baseline, read alternately, best of `rounds`.
struct QueryPair {
    const char* name;
    std::string measured, baseline;
};
inline void compareQueries(PGconn* c, const QueryPair& p, int rounds, const char* baselineName) {
    double best = 1e18, bestBase = 1e18;
    int rows = 0, baseRows = 0;
    std::printf("\n%s\n", p.name);
    for (int round = 0; round < rounds; ++round) {
        const double t = timedRows(c, p.measured, &rows);
        const double tb = timedRows(c, p.baseline, &baseRows);
        std::printf("  round %d: view %8.1f ms (%d rows), %s %8.1f ms (%d rows)\n", round + 1, t, rows, baselineName, tb,
                    baseRows);
        best = std::min(best, t);
        bestBase = std::min(bestBase, tb);
    }
    std::printf("%s, best of %d: %8.1f ms; %s: %8.1f ms; ratio %.2f\n", p.name, rounds, best, baselineName, bestBase,
                best / bestBase);
}

}  // namespace kvo::bench
