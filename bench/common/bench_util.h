#pragma once
// Helpers shared by the benchmark programs: the server the bench command
// started (KVO_TEST_PGHOST / KVO_TEST_PGPORT, user "kvo"), wall-clock time
// and peak memory of the process.
#include "platform/db/connection.h"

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

// Milliseconds of one statement whose rows are fetched as text (the row
// count in `rows` when given); ends the program on failure.
inline double timedRead(PGconn* c, const std::string& sql, int* rows = nullptr);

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

inline double timedRead(PGconn* c, const std::string& sql, int* rows) {
    const double t0 = nowMs();
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n%s\n", sql.c_str(), PQresultErrorMessage(r));
        std::exit(1);
    }
    if (rows) *rows = PQntuples(r);
    PQclear(r);
    return nowMs() - t0;
}

}  // namespace kvo::bench
