// Stock lists benchmark: the movement list "LMiscR" (two warehouses, one
// document type, an article restriction over a filled tick table) and the
// balance "LBalV" (opening before the period, entries and exits in it,
// closing) timed from the SQL text to the last fetched row, over N movement
// lines and over 10N lines generated with the same shares (receipts,
// deliveries and consumptions, two warehouses, 200 articles at 50 prices,
// 15 months, the documents spread evenly over the days, so that the period
// holds a tenth of the 10N lines at both sizes). The 10N times should stay
// within 11x the N times (the views are one grouped pass over the lines):
// each result row is the time at 10N against the time at N, target 11.
//
// The time at N is a few tens of milliseconds and moved 2x between two
// passes on unchanged code, so each size has its own copy of the demo
// database (N in kvo_bench_stoc_n, 10N in kvo_bench_stoc), both are read
// once untimed (warm-up), then the rounds alternate N and 10N (the machine's
// load falls on both alike) and each figure is the median of its rounds.
// The freshly loaded lines are vacuumed as well as analyzed before the
// rounds. Analyzed only, their pages had no hint bits and no visibility map
// (the warm-up read set the hint bits, dirtying every page it read), and
// the insert of 400,000 lines made them due for autovacuum: the launcher
// visits each database once a minute, so the vacuum of the 10N copy (its
// lines, its lots and their indexes, a few seconds) fell inside the timed
// rounds in some passes and not in others (10N at 1234 .. 1913 ms in one
// pass). An operator's lines have long been vacuumed by autovacuum; the
// vacuum here is what the server would have done, not a shortcut.
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT
// (scripts/bench.sh); works on copies. KVO_BENCH_STOCK_N sets N (default
// 40,000), KVO_BENCH_ROUNDS the rounds (5).
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvo::bench::median;

constexpr const char* kDb = "kvo_bench_stoc";
constexpr const char* kDbN = "kvo_bench_stoc_n";
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "5").c_str());
const int kN = std::atoi(kvo::bench::env("KVO_BENCH_STOCK_N", "40000").c_str());

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;

void exec(PGconn* c, const std::string& sql) { run(c, sql.c_str()); }

std::string value(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n%s\n", sql, PQresultErrorMessage(r));
        std::exit(1);
    }
    std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

double timedRows(PGconn* c, const std::string& sql, int* rows) {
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

// `lines` movement lines: half receipts (10 lines a document) spread evenly
// over 440 days, half exits that each consume one receipt line 10 days later
// (two deliveries for one consumption), the warehouses alternating by
// document.
void buildMovements(PGconn* c, int lines) {
    exec(c, "DELETE FROM doc WHERE nr_doc LIKE 'BN%' OR nr_doc LIKE 'BE%'");
    const std::string docs = std::to_string(lines / 20);
    // the day of document d: the documents spread evenly over the 440 days
    const std::string day = "((d - 1) * 440 / " + docs + ")";
    exec(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener) "
            "SELECT date '2024-01-01' + " + day + ", 'NIR', 'BN' || d, CASE WHEN d % 2 = 0 THEN 'M01' ELSE 'M02' END, "
            "'Beta Construct SA' FROM generate_series(1, " + docs + ") d");
    exec(c, "INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts_stoc, conta_stoc, "
            "conts_coresp, conta_coresp) "
            "SELECT date '2024-01-01' + " + day + ", 'NIR', 'BN' || d, k, 'BA' || ((d * 10 + k) % 200), 10 + k, "
            "5 + ((d + k) % 50), '371', '371', '401', '401.01' "
            "FROM generate_series(1, " + docs + ") d, generate_series(1, 10) k");
    exec(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, com_int) "
            "SELECT date '2024-01-01' + " + day + " + 10, CASE WHEN d % 3 = 0 THEN 'BC' ELSE 'AVZ' END, 'BE' || d, "
            "CASE WHEN d % 2 = 0 THEN 'M01' ELSE 'M02' END, 'Alfa Distributie SRL', 'CMD-2025-001' "
            "FROM generate_series(1, " + docs + ") d");
    exec(c, "INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts_stoc, conta_stoc, "
            "conts_coresp, conta_coresp) "
            "SELECT date '2024-01-01' + " + day + " + 10, CASE WHEN d % 3 = 0 THEN 'BC' ELSE 'AVZ' END, 'BE' || d, k, "
            "'BA' || ((d * 10 + k) % 200), 5, 0, '371', '371', '607', '607' "
            "FROM generate_series(1, " + docs + ") d, generate_series(1, 10) k");
    exec(c, "INSERT INTO doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i, data_doc_e, tip_doc_e, nr_doc_e, scv_e, "
            "cant) SELECT date '2024-01-01' + " + day + ", 'NIR', 'BN' || d, k, date '2024-01-01' + " + day + " + 10, "
            "CASE WHEN d % 3 = 0 THEN 'BC' ELSE 'AVZ' END, 'BE' || d, k, 5 "
            "FROM generate_series(1, " + docs + ") d, generate_series(1, 10) k");
    // vacuumed, not only analyzed: see the header
    exec(c, "VACUUM ANALYZE doc, doc_poz, doc_poz_stoc");
}

const std::string kMiscR =
    "select magazie_sursa, den_magazie, data_doc, tip_doc, nr_doc, articol, cod_art, um, pret, cant, valoare_stoc, ie, "
    "eu_punct_lucru, partener, com_int, loc, scv, gr_chelt_ven_postc, conts_db, conta_db, conts_cr, conta_cr, "
    "data_incep, data_sf from view_stoc_misc "
    "where (magazie_sursa='M01' or magazie_sursa='M02' ) and ( tip_doc='AVZ' ) "
    "and articol in (select articol from temp_articol_listare where da_nu_listare) "
    "order by magazie_sursa, tip_doc,data_doc, nr_doc, conts_cr, conta_cr, articol, pret";
const std::string kBalV =
    "select * from (select view_stoc_la_data_balanta_ampuc.*,den_magazie from view_stoc_la_data_balanta_ampuc "
    "left join magazie on magazie = magazie_sursa) as a where true   "
    "order by conts_stoc, conta_stoc,magazie_sursa,articol, um, pret";

// One size: its copy of the demo database and its timings.
struct Size {
    PGconn* c = nullptr;
    int lines = 0;
    std::vector<double> miscR, balV;
    int miscRRows = 0, balVRows = 0;
};

// The 200 articles, half of them ticked in the article tick list; the last
// quarter of the 15 months as the period (the rest is the opening); then the
// movements.
Size prepare(const char* db, int lines) {
    Size s;
    s.lines = lines;
    s.c = kvo::bench::connectToCopy(db);
    run(s.c, "INSERT INTO articol (articol, cod_art, grupa_articol, um) "
             "SELECT 'BA' || a, a::text, 'BIROTICA', 'buc' FROM generate_series(0, 199) a");
    run(s.c, "CREATE TEMP TABLE temp_articol_listare AS SELECT articol, (cod_art ~ '^[0-9]+$' AND cod_art::int % 2 = 0) "
             "AS da_nu_listare, grupa_articol, cod_art FROM articol");
    run(s.c, "UPDATE data_list SET data_incep = '2025-01-01', data_sf = '2025-03-31'");
    buildMovements(s.c, lines);
    return s;
}

// One round of both lists on one size; `keep` false for the warm-up.
void readRound(Size& s, bool keep) {
    int rows = 0;
    const double a = timedRows(s.c, kMiscR, &rows);
    s.miscRRows = rows;
    const double b = timedRows(s.c, kBalV, &rows);
    s.balVRows = rows;
    if (!keep) return;
    s.miscR.push_back(a);
    s.balV.push_back(b);
}

void print(const Size& s) {
    std::printf("  %8d lines: LMiscR %8.1f ms (%d rows; %.1f .. %.1f), LBalV %8.1f ms (%d rows; %.1f .. %.1f)\n",
                s.lines, median(s.miscR), s.miscRRows, *std::min_element(s.miscR.begin(), s.miscR.end()),
                *std::max_element(s.miscR.begin(), s.miscR.end()), median(s.balV), s.balVRows,
                *std::min_element(s.balV.begin(), s.balV.end()), *std::max_element(s.balV.begin(), s.balV.end()));
}

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 1;
    std::printf("%u hardware threads, PostgreSQL on %s:%s (loopback)\n", std::thread::hardware_concurrency(),
                env("KVO_TEST_PGHOST", "127.0.0.1").c_str(), env("KVO_TEST_PGPORT", "5432").c_str());
    Size n = prepare(kDbN, kN);
    Size n10 = prepare(kDb, kN * 10);

    std::printf("\nN = %d movement lines, then 10N; one warm-up round, then %d rounds alternating N and 10N, "
                "median (least .. most)\n",
                kN, kRounds);
    readRound(n, false);
    readRound(n10, false);
    for (int r = 0; r < kRounds; ++r) {
        readRound(n, true);
        readRound(n10, true);
    }
    print(n);
    print(n10);
    std::printf("\n");
    kvo::bench::printResult("stock list LMiscR, growth 10N / N lines (fair: the time at N)", median(n10.miscR),
                            median(n.miscR), 0, 11);
    kvo::bench::printResult("stock balance LBalV, growth 10N / N lines (fair: the time at N)", median(n10.balV),
                            median(n.balV), 0, 11);
    std::printf("doc_poz lines at 10N: %s\n", value(n10.c, "SELECT count(*) FROM doc_poz").c_str());
    PQfinish(n.c);
    PQfinish(n10.c);
    kvo::bench::dropCopy(kDbN);
    kvo::bench::dropCopy(kDb);
    return 0;
}
