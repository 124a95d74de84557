// Post-calculation benchmark: the regeneration of one month's turnover
// table (the period row written, postcalcul_rulaj emptied and filled from
// view_postc_rulaj_det with one set-based insert, in one transaction, as the
// run screen and the report screen do) on a month of N expense and revenue
// posting lines and on a month of 10N lines, with 2,000 assets whose
// depreciation is spread 60/40 by their allocation rows. Fair baseline: the
// time at N (the growth 10N / N); limit: a bare INSERT ... SELECT of the
// month's 10N posting lines into a table of the same shape as doc_contare.
// Target: 10N at most 11 times N.
//
// The time at N moved 2x between two passes on unchanged code, so: each
// size has its own copy of the demo database (N in kvo_bench_postc_n, 10N
// in kvo_bench_postc), both are regenerated once untimed (warm-up), then the
// rounds alternate N and 10N (the machine's load falls on both alike) and
// each figure is the median of its rounds. Before each timed statement the
// table it empties is vacuumed, untimed: a regeneration deletes the rows of
// the one before, and whether autovacuum had reclaimed them between two
// rounds a few seconds apart was a matter of chance; an operator's next
// regeneration, a day or a month later, finds them reclaimed. Autovacuum is
// off on the copies' tables that the program writes (the rounds and the
// loader vacuum them), so that none runs during a timed statement.
//
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT
// (scripts/bench.sh); works on copies. KVO_BENCH_N sets N (default 50000),
// KVO_BENCH_ROUNDS the rounds (4).
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

using kvo::bench::median;

const int kN = std::atoi(kvo::bench::env("KVO_BENCH_N", "50000").c_str());
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "4").c_str());

using kvo::bench::nowMs;
using kvo::bench::run;

// The statements of one regeneration (the program's, in its order).
double regenerate(PGconn* c) {
    const double t0 = nowMs();
    run(c, "BEGIN");
    run(c, "UPDATE data_list SET data_incep = '2026-06-01', data_sf = '2026-06-30'");
    run(c, "LOCK TABLE postcalcul_rulaj IN EXCLUSIVE MODE");
    run(c, "DELETE FROM postcalcul_rulaj");
    run(c, "INSERT INTO postcalcul_rulaj (SELECT * FROM view_postc_rulaj_det)");
    run(c, "COMMIT");
    return nowMs() - t0;
}

// The baseline: the month's posting lines copied as they are.
double bare(PGconn* c) {
    const double t0 = nowMs();
    run(c, "BEGIN");
    run(c, "DELETE FROM bench_postc_bare");
    run(c, "INSERT INTO bench_postc_bare SELECT * FROM doc_contare "
           " WHERE data_doc BETWEEN '2026-06-01' AND '2026-06-30' AND (conts_db LIKE '6%' OR conts_cr LIKE '7%')");
    run(c, "COMMIT");
    return nowMs() - t0;
}

// Lines `from` .. `to` - 1 (ten a document) over June 2026: expenses on
// 20 orders and 10 places, every fifth line a revenue.
void addLines(PGconn* c, int from, int to) {
    const std::string f = std::to_string(from), t = std::to_string(to);
    run(c, ("INSERT INTO doc (data_doc, tip_doc, nr_doc, da_nu_contare) "
            "SELECT date '2026-06-01' + (d % 30), 'PcB', 'PB' || d, true FROM generate_series(" +
            std::to_string(from / 10) + ", " + std::to_string((to - 1) / 10) + ") d ON CONFLICT DO NOTHING")
               .c_str());
    run(c, ("INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, conts_db, conta_db, valoare_db, "
            " conts_cr, conta_cr, valoare_cr, jurnal, com_int, loc, gr_chelt_ven_postc) "
            "SELECT date '2026-06-01' + ((i / 10) % 30), 'PcB', 'PB' || (i / 10), i % 10, 10 + i % 97, "
            "       CASE WHEN i % 5 = 0 THEN '4111' ELSE '628' END, '01', 10 + i % 97, "
            "       CASE WHEN i % 5 = 0 THEN '704' ELSE '401' END, '01', 10 + i % 97, 'DIVERSE', "
            "       'PB-C' || (i % 20), 'PB-L' || (i % 10), 'CHELT_ADMIN' "
            "  FROM generate_series(" + f + ", " + t + " - 1) i").c_str());
    run(c, "VACUUM ANALYZE doc, doc_contare");
}

void setUp(PGconn* c) {
    run(c, "INSERT INTO com_int (com_int, den_comanda) SELECT 'PB-C' || s, 'Comanda bench ' || s "
           "  FROM generate_series(0, 19) s ON CONFLICT DO NOTHING");
    run(c, "INSERT INTO loc (loc) SELECT 'PB-L' || s FROM generate_series(0, 9) s ON CONFLICT DO NOTHING");
    // 2,000 assets with June's depreciation and a 60/40 spread
    run(c, "CREATE TEMP TABLE t AS SELECT * FROM tavur WHERE nr_inv = 3");
    run(c, "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, data_sf_amortizare, "
           "  stare_tav, sursa_tav, tara) "
           "SELECT (900000 + s)::numeric, 'Bench ' || s, t.cod_clas, t.gr_tav, t.data_punere_funct, t.dn_in_luni, "
           "  t.data_sf_amortizare, t.stare_tav, t.sursa_tav, t.tara FROM t, generate_series(1, 2000) s");
    run(c, "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, conts_db, conta_db, conts_cr, conta_cr) "
           "SELECT 900000 + s, '2026-06-01', 100 + s % 900, '6811', '01', '2813', '01' FROM generate_series(1, 2000) s");
    run(c, "INSERT INTO tav_postc (nr_inv, data_aplicare, scv, proc_cota_amortizare, loc, gr_chelt_ven_postc, com_int) "
           "SELECT 900000 + s, '2026-01-01', k, CASE k WHEN 1 THEN 60 ELSE 40 END, 'PB-L' || (s % 10), 'Amortizare', "
           "       'PB-C' || ((s + k) % 20) FROM generate_series(1, 2000) s, generate_series(1, 2) k");
    run(c, "CREATE TABLE bench_postc_bare AS SELECT * FROM doc_contare WITH NO DATA");
    // the rounds vacuum the two tables themselves (see above), the loader the ledger
    run(c, "ALTER TABLE postcalcul_rulaj SET (autovacuum_enabled = false)");
    run(c, "ALTER TABLE bench_postc_bare SET (autovacuum_enabled = false)");
    run(c, "ALTER TABLE doc SET (autovacuum_enabled = false)");
    run(c, "ALTER TABLE doc_contare SET (autovacuum_enabled = false)");
    run(c, "VACUUM ANALYZE tavur, tav_amo, tav_postc");
}

// One size: its copy of the demo database and its timings.
struct Size {
    PGconn* c = nullptr;
    int lines = 0;
    std::vector<double> regen, bare;
    std::string rows;
};

Size prepare(const char* db, int lines) {
    Size s;
    s.lines = lines;
    s.c = kvo::bench::connectToCopy(db);
    setUp(s.c);
    addLines(s.c, 0, lines);
    return s;
}

// One round on one size, each statement after its table is vacuumed;
// `keep` false for the warm-up.
void readRound(Size& s, bool keep) {
    run(s.c, "VACUUM postcalcul_rulaj");
    const double r = regenerate(s.c);
    run(s.c, "VACUUM bench_postc_bare");
    const double b = bare(s.c);
    if (!keep) return;
    s.regen.push_back(r);
    s.bare.push_back(b);
}

void print(const Size& s) {
    std::printf("  %7d lines: %9.1f ms (%s rows; %.1f .. %.1f); bare insert of the lines %8.1f ms\n", s.lines,
                median(s.regen), s.rows.c_str(), *std::min_element(s.regen.begin(), s.regen.end()),
                *std::max_element(s.regen.begin(), s.regen.end()), median(s.bare));
}

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 2;
    Size n = prepare("kvo_bench_postc_n", kN);
    Size n10 = prepare("kvo_bench_postc", 10 * kN);
    readRound(n, false);
    readRound(n10, false);
    for (int r = 0; r < kRounds; ++r) {
        readRound(n, true);
        readRound(n10, true);
    }
    n.rows = kvo::bench::value(n.c, "SELECT count(*) FROM postcalcul_rulaj");
    n10.rows = kvo::bench::value(n10.c, "SELECT count(*) FROM postcalcul_rulaj");

    std::printf("post-calculation regeneration of one month (one warm-up round, then %d rounds alternating N and "
                "10N, median (least .. most))\n",
                kRounds);
    print(n);
    print(n10);
    kvo::bench::printResult("post-calculation regeneration, growth 10N / N lines (fair: the time at N; limit: the bare "
                            "insert of the 10N lines)",
                            median(n10.regen), median(n.regen), median(n10.bare), 11);
    PQfinish(n.c);
    PQfinish(n10.c);
    kvo::bench::dropCopy("kvo_bench_postc_n");
    kvo::bench::dropCopy("kvo_bench_postc");
    return 0;
}
