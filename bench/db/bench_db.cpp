// Benchmark of the database layer against a real server (run through
// scripts/bench.sh, which starts one and sets KVO_TEST_PGHOST/PORT):
//  1. 1,000,000 rows x 5 columns (integer, numeric(18,2), text, date,
//     boolean) read into a Query with every field read once as its type.
//     Fair baseline: a bare libpq loop that reads the same cells as the same
//     types (integer, cents of the amount, text, date, Boolean); limit: the
//     bare loop touching the first byte of every cell. Time and peak memory,
//     each variant in its own child process (peak RSS from getrusage).
//  2. The item model over that dataset asked for the first 50 rows of data.
//     Fair baseline: a plain Qt model over the bare libpq result giving the
//     same typed values; limit: a model that returns constants.
// Targets: at most 1.3 times the fair baseline (time, peak memory, model).
#include "common/bench_util.h"
#include "platform/db/connection.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// The insert that fills the bench table spells out 1000000 itself, and the drop and create
// statements spell out the database name, so a change to either constant has to be made in that
// SQL too.
constexpr int kRows = 1000000;
constexpr const char* kDb = "kvo_bench_db";
// Every reader takes these columns by position, 0 for the integer up to 4 for the boolean, so
// their order here must match the typed loop, the dataset loop and the models.
constexpr const char* kSql = "select i, n, t, d, b from bench";

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::maxRssKb;
using kvo::bench::nowMs;
using kvo::bench::run;

// The bench database on the test server, as the dataset benchmarks use it.
kvo::db::ConnectionSettings benchSettings() {
    // Serves the children that go through Connection; the bare libpq readers connect with
    // conninfo() instead.
    kvo::db::ConnectionSettings s = kvo::bench::settings(kDb);
    s.sslmode = "disable";
    return s;
}

// ------------------------------------------------------------ child modes

int childBare() {
    // Taken before connecting, so that the peak printed at the end can be set against what the
    // process held at its start.
    const long base = maxRssKb();
    const double t0 = nowMs();
    PGconn* c = PQconnectdb(conninfo(kDb).c_str());
    // PQexec returns only once the whole result is in client memory, so the peak covers all the
    // rows and the loop below reads from memory without waiting for the server.
    PGresult* r = PQexec(c, kSql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) return 1;
    unsigned long long acc = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const char* v = PQgetvalue(r, i, j);
            // The sum is printed with the timings, which makes the reads count as used and keeps
            // the optimizer from dropping the loop.
            acc += static_cast<unsigned char>(v[0]);
        }
    const double t1 = nowMs();
    std::printf("%f %ld %ld %llu\n", t1 - t0, maxRssKb(), base, acc);
    PQclear(r);
    PQfinish(c);
    return 0;
}

// The fair baseline: every cell read as the type the dataset gives.
int childTyped() {
    const long base = maxRssKb();
    const double t0 = nowMs();
    PGconn* c = PQconnectdb(conninfo(kDb).c_str());
    PGresult* r = PQexec(c, kSql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) return 1;
    unsigned long long acc = 0;
    // Amounts are added as whole cents, so the total is exact: 137 cents times the sum of 1 to
    // 1,000,000 gives 68,500,068,500,000, well within a long long.
    long long cents = 0;
    const int rows = PQntuples(r);
    for (int i = 0; i < rows; ++i) {
        acc += static_cast<unsigned long long>(std::strtol(PQgetvalue(r, i, 0), nullptr, 10));
        // numeric(18,2) as cents
        const char* n = PQgetvalue(r, i, 1);
        char* end = nullptr;
        long long whole = std::strtoll(n, &end, 10);
        long long frac = 0;
        // strtoll stops at the decimal point, so end[1] and end[2] are the two decimals: "4.11"
        // gives whole 4 and frac 11, then 411 cents.
        if (*end == '.') frac = (end[1] - '0') * 10 + (end[2] ? end[2] - '0' : 0);
        // The sign is read from the text, not from whole, because "-0.55" parses to a whole of 0
        // and would lose its minus; this way it adds -55.
        cents += whole * 100 + (n[0] == '-' ? -frac : frac);
        // Building the QString makes the baseline pay for the same kind of text conversion as the
        // dataset's asString().
        acc += static_cast<unsigned long long>(QString::fromUtf8(PQgetvalue(r, i, 2), PQgetlength(r, i, 2)).size());
        const char* d = PQgetvalue(r, i, 3);
        // Relies on dates arriving as year-month-day text: in "2000-01-04" the parts start at
        // offsets 0, 5 and 8, and atoi stops at each dash, giving 2000, 1 and 4.
        acc += static_cast<unsigned long long>(QDate(std::atoi(d), std::atoi(d + 5), std::atoi(d + 8)).day());
        acc += PQgetvalue(r, i, 4)[0] == 't' ? 1 : 0;
    }
    const double t1 = nowMs();
    std::printf("%f %ld %ld %llu %lld\n", t1 - t0, maxRssKb(), base, acc, cents);
    PQclear(r);
    PQfinish(c);
    return 0;
}

// Does the typed loop's work through Connection and Query, with the timer likewise covering
// connecting, running the statement and reading every cell.
int childDataset() {
    using namespace kvo::db;
    const long base = maxRssKb();
    const double t0 = nowMs();
    Connection conn(benchSettings());
    Query q(&conn, kSql);
    q.open();
    // The fields are looked up once, outside the loop; the same Field objects then give the values
    // of whichever row the query stands on, so next() is all that changes between rows.
    const Field fi = q.fieldByIndex(0), fn = q.fieldByIndex(1), ft = q.fieldByIndex(2), fd = q.fieldByIndex(3),
                fb = q.fieldByIndex(4);
    unsigned long long acc = 0;
    Decimal sum;
    q.first();
    while (!q.eof()) {
        acc += static_cast<unsigned long long>(fi.asInt());
        sum += fn.asDecimal();
        acc += static_cast<unsigned long long>(ft.asString().size());
        acc += static_cast<unsigned long long>(fd.asDate().day());
        acc += fb.asBool() ? 1 : 0;
        q.next();
    }
    const double t1 = nowMs();
    // The first three numbers are the ones measure() parses and must stay in this order:
    // milliseconds, peak and starting memory. The sums after them are not parsed.
    std::printf("%f %ld %ld %llu %s\n", t1 - t0, maxRssKb(), base, acc, sum.toString().toUtf8().constData());
    return 0;
}

// Gives the same kinds of value per column as the real models (integer, double, text, date,
// boolean) with no lookup or parsing, so its time is the cost of the model calls and QVariants
// alone.
class ConstantModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return kRows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 5; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
        switch (index.column()) {
        case 0: return 42;
        case 1: return 12.5;
        case 2: return text_;
        case 3: return date_;
        default: return true;
        }
    }

private:
    // Kept as members so that data() copies a ready value; the QString copy shares its buffer and
    // does not build the text again.
    QString text_ = QStringLiteral("text 42");
    QDate date_ = QDate(2025, 3, 1);
};

// Time per round of "build the model, read the first 50 rows".
double timeModel(QAbstractTableModel* (*make)(void*), void* arg, int rounds, unsigned long long& acc) {
    // make is a plain function pointer, so the lambdas passed in cannot capture anything; what
    // they need comes through arg.
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < rounds; ++k) {
        // The model is destroyed at the end of each round, so a round counts building, 250 cell
        // reads (50 rows by 5 columns) and destruction.
        std::unique_ptr<QAbstractTableModel> m(make(arg));
        const int cols = m->columnCount();
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < cols; ++c) {
                const QVariant v = m->data(m->index(r, c), Qt::DisplayRole);
                acc += static_cast<unsigned long long>(v.isValid());
            }
    }
    // For example, 2,000,000,000 ns over 20,000 rounds is 100,000 ns a round, returned as 100.
    return static_cast<double>(t.nsecsElapsed()) / rounds / 1000.0;  // microseconds per round
}

// Both results are fetched once before any timing, so the rounds compare the models and not the
// reading from the server. The query and the bare result must outlive every model made over them.
int childModel() {
    using namespace kvo::db;
    Connection conn(benchSettings());
    Query q(&conn, kSql);
    q.open();
    PGconn* c = PQconnectdb(conninfo(kDb).c_str());
    unsigned long long acc = 0;
    auto makeDataset = [](void* a) -> QAbstractTableModel* { return new DatasetModel(static_cast<Query*>(a)); };
    auto makeConst = [](void*) -> QAbstractTableModel* { return new ConstantModel(); };
    // The fair baseline: a plain model over one bare result of the same
    // statement (borrowed: each round makes a model, as the dataset's does).
    struct Borrowed : QAbstractTableModel {
        PGresult* r;
        explicit Borrowed(PGresult* res) : r(res) {}
        int rowCount(const QModelIndex& = QModelIndex()) const override { return PQntuples(r); }
        int columnCount(const QModelIndex& = QModelIndex()) const override { return PQnfields(r); }
        QVariant data(const QModelIndex& index, int role) const override {
            if (role != Qt::DisplayRole || !index.isValid() || PQgetisnull(r, index.row(), index.column())) return {};
            const char* v = PQgetvalue(r, index.row(), index.column());
            switch (index.column()) {
            case 0: return QVariant(std::atoi(v));
            case 1: return QVariant(std::strtod(v, nullptr));
            case 2: return QVariant(QString::fromUtf8(v, PQgetlength(r, index.row(), index.column())));
            case 3: return QVariant(QDate(std::atoi(v), std::atoi(v + 5), std::atoi(v + 8)));
            default: return QVariant(v[0] == 't');
            }
        }
    };
    PGresult* res = PQexec(c, kSql);
    auto makePlain = [](void* a) -> QAbstractTableModel* { return new Borrowed(static_cast<PGresult*>(a)); };
    const int rounds = 20000;
    double best = 1e30, bestPlain = 1e30, bestConst = 1e30;
    // The three models take turns within each repetition and each keeps its own best, so a slow
    // spell of the machine is less likely to fall on one of them alone.
    for (int rep = 0; rep < 5; ++rep) {
        best = std::min(best, timeModel(makeDataset, &q, rounds, acc));
        bestPlain = std::min(bestPlain, timeModel(makePlain, res, rounds, acc));
        bestConst = std::min(bestConst, timeModel(makeConst, nullptr, rounds, acc));
    }
    std::printf("%f %f %f %llu\n", best, bestPlain, bestConst, acc);
    // Cleared only after the last round, since each Borrowed model points into this result without
    // owning it.
    PQclear(res);
    PQfinish(c);
    return 0;
}

// ----------------------------------------------------------------- parent

struct Sample {
    // Starts far above any real time so that the first run replaces it through std::min, as the
    // zero peak is replaced through std::max.
    double ms = 1e30;
    long peakKb = 0;
    long baseKb = 0;
};

// Runs this program again in the given child mode and collects its standard output. The path is
// quoted for the shell that popen starts, so one with spaces still works.
bool runChild(const char* self, const char* mode, std::string& out) {
    const std::string cmd = std::string("\"") + self + "\" --child " + mode;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[512];
    out.clear();
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose waits for the child to end and gives 0 only when it exited with 0, so a child whose
    // query failed and returned 1 is reported as false.
    return pclose(p) == 0;
}

// Keeps the lowest time and the highest peak of the repeats; a failed child ends the whole
// benchmark, so no figure comes from a partial set of runs.
Sample measure(const char* self, const char* mode, int repeats) {
    Sample s;
    for (int i = 0; i < repeats; ++i) {
        std::string out;
        if (!runChild(self, mode, out)) {
            std::fprintf(stderr, "child %s failed: %s\n", mode, out.c_str());
            std::exit(1);
        }
        double ms = 0;
        long peak = 0, base = 0;
        std::sscanf(out.c_str(), "%lf %ld %ld", &ms, &peak, &base);
        s.ms = std::min(s.ms, ms);
        s.peakKb = std::max(s.peakKb, peak);
        s.baseKb = base;
    }
    return s;
}

std::string cpuModel() {
    std::ifstream f("/proc/cpuinfo");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

}  // namespace

int main(int argc, char** argv) {
    // Child modes must be handled before the setup below, which would otherwise drop the database
    // that the child is meant to read.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "bare") == 0) return childBare();
        if (std::strcmp(argv[2], "typed") == 0) return childTyped();
        if (std::strcmp(argv[2], "dataset") == 0) return childDataset();
        if (std::strcmp(argv[2], "model") == 0) return childModel();
        return 2;
    }
    const char* self = "/proc/self/exe";
    char exe[4096];
    // The link is resolved here because inside popen's shell /proc/self would mean the shell, not
    // this program. readlink adds no terminating zero, hence the spare byte and the explicit one.
    const ssize_t n = readlink(self, exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        self = exe;
    }

    std::printf("machine: %s, %u hardware threads, PostgreSQL on %s:%s (loopback)\n", cpuModel().c_str(),
                std::thread::hardware_concurrency(), env("KVO_TEST_PGHOST", "127.0.0.1").c_str(), env("KVO_TEST_PGPORT", "5432").c_str());
    {
        // Connects to the postgres database because PostgreSQL cannot drop the database a session
        // is connected to.
        PGconn* c = PQconnectdb(conninfo("postgres").c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
            return 1;
        }
        run(c, "drop database if exists kvo_bench_db");
        run(c, "create database kvo_bench_db");
        PQfinish(c);
        c = PQconnectdb(conninfo(kDb).c_str());
        run(c, "create table bench(i integer, n numeric(18,2), t text, d date, b boolean)");
        // Row 3, for example, holds 3, 4.11, 'text 3', 2000-01-04 and true; no cell is null, so
        // the bare loops need no null check.
        run(c, "insert into bench select g, (g * 1.37)::numeric(18,2), 'text ' || g, date '2000-01-01' + (g % 9000), g % 3 = 0 "
               "from generate_series(1, 1000000) g");
        run(c, "vacuum analyze bench");
        run(c, "select count(*) from bench");
        PQfinish(c);
    }

    // Warm the server's cache once, then alternate the variants.
    measure(self, "bare", 1);
    Sample bare, typed, dataset;
    // Merges one run into the running best by the same rule as measure(), which is called with a
    // single repeat so that the variants can alternate.
    auto keep = [](Sample& into, const Sample& s) {
        into.ms = std::min(into.ms, s.ms);
        into.peakKb = std::max(into.peakKb, s.peakKb);
        into.baseKb = s.baseKb;
    };
    for (int i = 0; i < 5; ++i) {
        keep(bare, measure(self, "bare", 1));
        keep(typed, measure(self, "typed", 1));
        keep(dataset, measure(self, "dataset", 1));
    }
    std::printf("\n1,000,000 rows x 5 columns (integer, numeric(18,2), text, date, boolean), every field read once\n");
    std::printf("  (best of 5 runs each, alternating, each run in its own process)\n");
    std::printf("  bare loop, first byte : %8.1f ms   peak RSS %7.1f MB (process start %5.1f MB)\n", bare.ms,
                bare.peakKb / 1024.0, bare.baseKb / 1024.0);
    std::printf("  bare loop, typed      : %8.1f ms   peak RSS %7.1f MB (process start %5.1f MB)\n", typed.ms,
                typed.peakKb / 1024.0, typed.baseKb / 1024.0);
    std::printf("  dataset (Query)       : %8.1f ms   peak RSS %7.1f MB (process start %5.1f MB)\n", dataset.ms,
                dataset.peakKb / 1024.0, dataset.baseKb / 1024.0);

    // Each model child gives its three times from one process, which is enough here because no
    // memory figure is taken from it.
    double modelUs = 1e30, plainUs = 1e30, constUs = 1e30;
    for (int i = 0; i < 3; ++i) {
        std::string out;
        if (!runChild(self, "model", out)) {
            std::fprintf(stderr, "model child failed\n");
            return 1;
        }
        double m = 0, p = 0, c = 0;
        std::sscanf(out.c_str(), "%lf %lf %lf", &m, &p, &c);
        modelUs = std::min(modelUs, m);
        plainUs = std::min(plainUs, p);
        constUs = std::min(constUs, c);
    }
    std::printf("\n");
    bool ok = kvo::bench::printResult("dataset read, 1,000,000 rows x 5 columns: time (fair: bare libpq loop reading every cell as its type; limit: bare loop touching the first byte of every cell)", dataset.ms, typed.ms, bare.ms, 1.3);
    // The call stands before "&& ok" so that it runs and prints its result even when an earlier
    // target was missed.
    ok = kvo::bench::printResult("dataset read, 1,000,000 rows x 5 columns: peak memory (fair: the typed bare loop; limit: the first-byte loop)", dataset.peakKb / 1024.0,
                                 typed.peakKb / 1024.0, bare.peakKb / 1024.0, 1.3, "MB") && ok;
    ok = kvo::bench::printResult("item model, build and first 50 rows (fair: plain Qt model over the bare result; limit: model returning constants)", modelUs, plainUs, constUs, 1.3, "us") && ok;

    // Each child has been waited for, so its connection is closed by now; an open one would make
    // the drop fail.
    PGconn* c = PQconnectdb(conninfo("postgres").c_str());
    run(c, "drop database if exists kvo_bench_db");
    PQfinish(c);
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");
    // A missed target still exits with 0, so a calling script has to read the printed text to
    // learn of it.
    return 0;
}
