// Trial-balance benchmark: the balance views of one month (analytic,
// synthetic, the trial-balance screen's analytic text with the synthetic and
// earlier balances joined), the posting check's count, and the group's
// analytic balance over the two demo members (kvo1, kvo2, read through the
// management database), first on a ledger of N postings, then of 10N
// postings over the same chart of 400 analytic accounts, in the same run.
// Each result row: the time at 10N against the time at N (target: 11 times).
// Each query is read whole to the client, best of several rounds. The
// balance reads the opening balances by their date and the accounts' monthly
// totals (by work point, one grouped scan of the year's postings), so 10N
// must take at most 11 times N.
//
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT
// (scripts/bench.sh); it writes into kvo1 and kvo2 of that throwaway cluster.
// KVO_BENCH_N sets N (default 50000), KVO_BENCH_ROUNDS the rounds (7).
//
// The posting check is the screen's count of the period's lines in error: it
// reads the lines and the two accounts of each (the documents not at all) and
// takes about 10 ms at N, so one burst of the shared machine's load decided
// its best of 7 at 10N (11.04 and 8.71 in two passes on unchanged code). It
// is timed three times in each round, which adds about two seconds to the
// run. Its two sizes are timed side by side: the 10N ledger is made by
// adding lines to the N one, so the N figure was taken minutes before the
// 10N one, and the 10N rounds ran right after the load and vacuum of
// 900,000 lines in kvo1 and kvo2, whose dirtied pages the server writes out
// over the next minutes (best of 21 at 10N: 144.9 ms in one pass, 83.2 ms
// in the next on unchanged code, over the same plan and the same 10x pages
// and lines). So the N ledger is also kept as it stands in a copy of kvo1
// (kvo_bench_tb_n), and in the 10N phase the count runs on the copy and on
// kvo1 in turns, three times each a round; each figure is the median of its
// 21 timings.
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kN = std::atoi(kvo::bench::env("KVO_BENCH_N", "50000").c_str());
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "7").c_str());

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;
using kvo::bench::timedRows;

std::string queryValue(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n%s\n", sql.c_str(), PQresultErrorMessage(r));
        std::exit(1);
    }
    std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

PGconn* connect(const char* db) {
    PGconn* c = PQconnectdb(conninfo(db).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect to %s: %s", db, PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

// A copy of kvo1 as it stands, as `db` (dropped first), connected. The
// template must have no other session: kvo1's own is closed by the caller,
// and an autovacuum worker on it is waited out.
PGconn* copyOfKvo1(const char* db) {
    PGconn* admin = PQconnectdb(conninfo("postgres").c_str());
    if (PQstatus(admin) != CONNECTION_OK || !kvo::bench::dropDatabase(admin, db)) {
        std::fprintf(stderr, "cannot prepare %s: %s", db, PQerrorMessage(admin));
        std::exit(1);
    }
    const std::string sql = std::string("CREATE DATABASE ") + db + " TEMPLATE kvo1";
    for (int attempt = 0;; ++attempt) {
        PGresult* r = PQexec(admin, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok && attempt == 40) {
            std::fprintf(stderr, "SQL failed: %s\n%s\n", sql.c_str(), PQresultErrorMessage(r));
            std::exit(1);
        }
        PQclear(r);
        if (ok) break;
        usleep(250 * 1000);
    }
    PQfinish(admin);
    return connect(db);
}

// 400 analytic accounts under 40 synthetic ones, with opening balances.
void buildChart(PGconn* c) {
    run(c, "INSERT INTO conts (conts, den_conts, prez_sold_bal) SELECT 'B' || s, 'Cont bench ' || s, "
           "       (ARRAY['D','C','B'])[1 + s % 3] FROM generate_series(100, 139) s ON CONFLICT DO NOTHING");
    run(c, "INSERT INTO conta (conts, conta, moneda, den_conta) SELECT 'B' || s, 'A' || a, 'Lei', 'Analitic ' || s || '.' || a "
           "  FROM generate_series(100, 139) s, generate_series(1, 10) a ON CONFLICT DO NOTHING");
    run(c, "INSERT INTO conta_sold (data_sold, conts, conta, sold_db_lei, sold_cr_lei, sold_db, sold_cr) "
           "SELECT '2024-12-31', 'B' || s, 'A' || a, 1000, 1000, 1000, 1000 "
           "  FROM generate_series(100, 139) s, generate_series(1, 10) a ON CONFLICT DO NOTHING");
}

// Postings `from` .. `to` (ten lines a document) spread over the first
// quarter of 2025, between random pairs of the bench accounts.
void addPostings(PGconn* c, int from, int to) {
    const std::string f = std::to_string(from), t = std::to_string(to);
    run(c, ("INSERT INTO doc (data_doc, tip_doc, nr_doc, da_nu_contare) "
            "SELECT date '2025-01-01' + (d % 90), 'NotaB', 'NB' || d, true "
            "  FROM generate_series(" + std::to_string(from / 10) + ", " + std::to_string((to - 1) / 10) + ") d "
            "ON CONFLICT DO NOTHING").c_str());
    run(c, ("INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, conts_db, conta_db, valoare_db, "
            "                         conts_cr, conta_cr, valoare_cr, jurnal) "
            "SELECT date '2025-01-01' + ((i / 10) % 90), 'NotaB', 'NB' || (i / 10), i % 10, 10 + i % 97, "
            "       'B' || (100 + i % 40), 'A' || (1 + i % 10), 10 + i % 97, "
            "       'B' || (100 + (i * 7 + 3) % 40), 'A' || (1 + (i * 3) % 10), 10 + i % 97, 'DIVERSE' "
            "  FROM generate_series(" + f + ", " + t + " - 1) i").c_str());
    run(c, "VACUUM ANALYZE doc, doc_contare");
}

struct Timing {
    const char* name;
    int reps = 1;  // timings of the query in each round
    double ms[2] = {1e18, 1e18};
    int rows[2] = {0, 0};
};

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 1;
    std::printf("%u hardware threads, PostgreSQL on %s:%s (loopback); N = %d postings per company\n",
                std::thread::hardware_concurrency(), env("KVO_TEST_PGHOST", "127.0.0.1").c_str(),
                env("KVO_TEST_PGPORT", "5432").c_str(), kN);
    PGconn* kvo1 = connect("kvo1");
    PGconn* kvo2 = connect("kvo2");
    PGconn* mgm = connect("kvo_mgm");
    for (PGconn* c : {kvo1, kvo2}) buildChart(c);

    const std::string period =
        "UPDATE data_list SET data_incep_bal = '2025-03-01', data_incep = '2025-03-01', data_sf = '2025-03-30'";
    run(kvo1, period.c_str());
    const std::string screenA =
        "select * from (select view_contab_bal_balanta_a_prez_sold.*, cast(view_contab_bal_balanta_a_prez_sold.conts as "
        "varchar(1)) as clasa, view_contab_bal_balanta_s.sold_db_lei_recalc as sold_db_conts, conta_sold.sold_db_lei_recalc "
        "as sold_db_anterior_lei, conts.clasa_conts from view_contab_bal_balanta_a_prez_sold join data_list on true "
        "left outer join conta_sold on data_sold = data_list.data_incep_bal - 1 and conta_sold.conts = "
        "view_contab_bal_balanta_a_prez_sold.conts and conta_sold.conta = view_contab_bal_balanta_a_prez_sold.conta and "
        "conta_sold.eu_punct_lucru is null left join view_contab_bal_balanta_s on view_contab_bal_balanta_s.conts = "
        "view_contab_bal_balanta_a_prez_sold.conts left join conts on conts.conts = view_contab_bal_balanta_a_prez_sold.conts)"
        " as a order by clasa, conts, conta";
    std::vector<Timing> timings{{"analytic balance (view)"}, {"synthetic balance (view)"}, {"screen's analytic text"},
                                {"posting check (one count)", 3}, {"group balance, two members"}};
    // the posting check: timed on the copy of the N ledger and on the 10N
    // one in turns (see the header)
    constexpr size_t kCheck = 3;
    const std::string check = "SELECT count(*) FROM view_contab_det WHERE jurnal is null or eroare1 is not null or "
                              "eroare2 is not null or eroare3 is not null";
    const char* kCopyN = "kvo_bench_tb_n";
    PGconn* copyN = nullptr;
    std::vector<double> checkMs[2];
    int checkRows = 0;
    // the connection of each query (kvo1's is opened again after the copy)
    const std::vector<std::pair<PGconn**, std::string>> queries{
        {&kvo1, "SELECT * FROM view_contab_bal_balanta_a_prez_sold"},
        {&kvo1, "SELECT * FROM view_contab_bal_balanta_s"},
        {&kvo1, screenA},
        {&kvo1, check},
        {&mgm, "SELECT * FROM o_holding_view_contab_bal_balanta_a_prez_sold('kvo1', '2025-03-01', '2025-03-30 "
               "23:59:59.999') ORDER BY conts, conta, cod_cci, firma"}};

    for (int size = 0; size < 2; ++size) {
        const int total = size == 0 ? kN : 10 * kN;
        for (PGconn* c : {kvo1, kvo2}) addPostings(c, size == 0 ? 0 : kN, total);
        if (size == 0) {
            PQfinish(kvo1);
            copyN = copyOfKvo1(kCopyN);
            kvo1 = connect("kvo1");
            // warm-up of the copy, untimed
            timedRows(copyN, check);
        }
        std::printf("\nLedger of %s postings per company (%s in kvo1)\n", size == 0 ? "N" : "10N",
                    queryValue(kvo1, "SELECT count(*) FROM doc_contare").c_str());
        if (size == 1) timedRows(kvo1, check);  // warm-up of the 10N ledger, untimed
        for (int round = 0; round < kRounds; ++round) {
            for (size_t q = 0; q < queries.size(); ++q) {
                if (q == kCheck) {
                    if (size == 0) continue;
                    for (int rep = 0; rep < timings[q].reps; ++rep)
                        kvo::bench::inTurn(
                            round * timings[q].reps + rep,
                            [&] { checkMs[1].push_back(timedRows(kvo1, check, &checkRows)); },
                            [&] { checkMs[0].push_back(timedRows(copyN, check)); });
                    continue;
                }
                for (int rep = 0; rep < timings[q].reps; ++rep) {
                    int rows = 0;
                    const double ms = timedRows(*queries[q].first, queries[q].second, &rows);
                    timings[q].ms[size] = std::min(timings[q].ms[size], ms);
                    timings[q].rows[size] = rows;
                }
            }
        }
        for (size_t q = 0; q < timings.size(); ++q) {
            const Timing& t = timings[q];
            if (q == kCheck) continue;
            std::printf("  %-30s best of %d: %9.1f ms (%d rows)\n", t.name, kRounds * t.reps, t.ms[size], t.rows[size]);
        }
    }
    timings[kCheck].ms[0] = kvo::bench::median(checkMs[0]);
    timings[kCheck].ms[1] = kvo::bench::median(checkMs[1]);
    std::printf("\n  posting check (one count), N (copy) and 10N in turns, median of %d: N %.1f ms (%.1f .. %.1f), "
                "10N %.1f ms (%.1f .. %.1f) (%d rows)\n",
                int(checkMs[1].size()), timings[kCheck].ms[0], *std::min_element(checkMs[0].begin(), checkMs[0].end()),
                *std::max_element(checkMs[0].begin(), checkMs[0].end()), timings[kCheck].ms[1],
                *std::min_element(checkMs[1].begin(), checkMs[1].end()),
                *std::max_element(checkMs[1].begin(), checkMs[1].end()), checkRows);
    std::printf("\n");
    for (const Timing& t : timings) {
        const std::string name = std::string("trial balance, ") + t.name + ": growth 10N / N postings (fair: the time at N)";
        kvo::bench::printResult(name.c_str(), t.ms[1], t.ms[0], 0, 11);
    }
    PQfinish(copyN);
    kvo::bench::dropCopy(kCopyN);
    PQfinish(kvo1);
    PQfinish(kvo2);
    PQfinish(mgm);
    return 0;
}
