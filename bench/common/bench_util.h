#pragma once
// Helpers shared by the benchmark programs: the server the bench command
// started (KVO_TEST_PGHOST / KVO_TEST_PGPORT, user "kvo"), wall-clock time
// and peak memory of the process.
#include "platform/db/connection.h"
#include "platform/db/params.h"
#include "platform/db/value.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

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

// libpq connection string for `db` on the bench server. The server's notices
// and warnings are not sent (an ANALYZE of the whole database by a
// non-superuser warns about every system table): the programs print their
// result lines only.
// Without JIT compiling, as the program's own sessions run (Connection): a
// view read through this connection measures what the operator waits for,
// and the baseline read beside it runs under the same settings.
inline std::string conninfo(const std::string& db) {
    return "host=" + env("KVO_TEST_PGHOST", "127.0.0.1") + " port=" + env("KVO_TEST_PGPORT", "5432") +
           " user=kvo password=vaxrel sslmode=disable options='-c client_min_messages=error -c jit=off' dbname=" + db;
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

// Lowers the process's peak resident size to what it holds now (Linux:
// /proc/self/clear_refs), so that the next maxRssKb() is the peak of what
// ran since, not of an earlier, larger step.
inline void resetPeakRss() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Monotonic clock in milliseconds.
// The median of a round's figures (the mean of the two middle ones for an
// even count; 0 for none).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the program's step and its baseline in turns: on an odd round the
// baseline goes first, so neither always finds the machine as the other
// left it.
template <class Program, class Baseline>
void inTurn(int round, Program program, Baseline baseline) {
    if (round % 2) {
        baseline();
        program();
    } else {
        program();
        baseline();
    }
}

inline double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A bare libpq read: the statement with its bound values (named
// parameters, a null value sent as NULL), every row fetched; returns the
// milliseconds and, when asked, the number of rows. Exits on an error.
inline double bareReadMs(PGconn* c, const QString& sql, const kvo::db::Params& params, int* rows = nullptr) {
    const kvo::db::RewrittenSql rw = kvo::db::rewriteNamedParams(sql);
    std::vector<QByteArray> values;
    std::vector<const char*> ptrs;
    for (const QString& n : rw.names) values.push_back(params.value(n).toPgText());
    for (int i = 0; i < int(values.size()); ++i)
        ptrs.push_back(params.value(rw.names[i]).isNull() ? nullptr : values[size_t(i)].constData());
    const QByteArray text = rw.sql.toUtf8();
    const double t0 = nowMs();
    PGresult* r = PQexecParams(c, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    size_t bytes = 0;
    for (int i = 0; i < PQntuples(r); ++i)
        for (int j = 0; j < PQnfields(r); ++j) bytes += size_t(PQgetlength(r, i, j));
    if (rows) *rows = PQntuples(r);
    PQclear(r);
    const double ms = nowMs() - t0;
    if (bytes == 0) std::fprintf(stderr, "bare read returned no data\n");
    return ms;
}

// Milliseconds a query takes with its rows fetched; the row count in *rows.
inline double timedRows(PGconn* c, const std::string& sql, int* rows = nullptr) {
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

// DROP DATABASE ... WITH (FORCE) for `db`, tried again for a few seconds: it
// fails while an autovacuum worker (not ours to end) is still on the copy.
inline bool dropDatabase(PGconn* admin, const std::string& db) {
    const std::string sql = "DROP DATABASE IF EXISTS " + db + " WITH (FORCE)";
    for (int attempt = 0;; ++attempt) {
        PGresult* r = PQexec(admin, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok && attempt == 20) std::fprintf(stderr, "SQL failed: %s\n%s\n", sql.c_str(), PQresultErrorMessage(r));
        PQclear(r);
        if (ok) return true;
        if (attempt == 20) return false;
        usleep(250 * 1000);
    }
}

// A fresh copy `db` of the demo company database, connected; ends the
// program when the server refuses.
inline PGconn* connectToCopy(const std::string& db) {
    PGconn* c = PQconnectdb(conninfo("postgres").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
        std::exit(1);
    }
    if (!dropDatabase(c, db)) std::exit(1);
    run(c, ("CREATE DATABASE " + db + " TEMPLATE kvo1").c_str());
    PQfinish(c);
    c = PQconnectdb(conninfo(db).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

// Drops the copy unless KVO_BENCH_KEEP=1 asks to keep it; a copy that cannot
// be dropped is said on stderr and left (the next run drops it first).
inline void dropCopy(const std::string& db) {
    if (env("KVO_BENCH_KEEP") == "1") return;
    PGconn* c = PQconnectdb(conninfo("postgres").c_str());
    dropDatabase(c, db);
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

// One result row of a benchmark, in the one format the README table is made
// from: what the program takes, the fair baseline (the least work giving the
// user the same result: the same rows and columns read, the same rows
// written with their keys, the same grids repainted), the limit (the bare
// primitive: a COPY, a sequential read of the same bytes, the rows written
// without indexes) and the target, which applies to the fair baseline. A
// limit of 0 or less is not printed. `unit` is "ms", "s", "us" and so on.
// Returns whether the target is met, for the program's final verdict.
//   RESULT <name> | program 12.3 ms | fair 10.1 ms (1.22) | limit 4.0 ms (3.08) | target <= 1.3 | met
inline bool printResult(const char* name, double program, double fair, double limit, double target,
                        const char* unit = "ms") {
    const double ratio = fair > 0 ? program / fair : 0;
    const bool met = ratio <= target;
    std::printf("RESULT %s | program %.1f %s | fair %.1f %s (%.2f)", name, program, unit, fair, unit, ratio);
    if (limit > 0) std::printf(" | limit %.1f %s (%.2f)", limit, unit, program / limit);
    std::printf(" | target <= %.2g | %s\n", target, met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met;
}

}  // namespace kvo::bench
