// Post-calculation benchmark: the regeneration of one month's turnover
// table (the period row written, postcalcul_rulaj emptied and filled from
// view_postc_rulaj_det with one set-based insert, in one transaction, as the
// run screen and the report screen do) on a month of N expense and revenue
// posting lines and then of 10N lines, with 2,000 assets whose depreciation
// is spread 60/40 by their allocation rows, in the same run. Baseline: a
// bare INSERT ... SELECT of the month's posting lines into a table of the
// same shape, printed as the limit. Target: 10N at most 11 times N.
//
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT
// (scripts/bench.sh); it writes into kvo1 of that throwaway cluster.
// KVO_BENCH_N sets N (default 50000), KVO_BENCH_ROUNDS the rounds (3).
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>

namespace {

const int kN = std::atoi(kvo::bench::env("KVO_BENCH_N", "50000").c_str());
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());

using kvo::bench::conninfo;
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
    run(c, "VACUUM ANALYZE tavur, tav_amo, tav_postc");
}

struct Figures {
    double regen = 1e18, bare = 1e18;
    std::string rows;
};

Figures measure(PGconn* c) {
    Figures f;
    for (int r = 0; r < kRounds; ++r) {
        f.regen = std::min(f.regen, regenerate(c));
        f.bare = std::min(f.bare, bare(c));
    }
    PGresult* res = PQexec(c, "SELECT count(*) FROM postcalcul_rulaj");
    f.rows = PQgetvalue(res, 0, 0);
    PQclear(res);
    return f;
}

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 2;
    PGconn* c = PQconnectdb(conninfo("kvo1").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
        return 1;
    }
    PQexec(c, "SET client_min_messages = warning");
    setUp(c);
    addLines(c, 0, kN);
    const Figures n = measure(c);
    addLines(c, kN, 10 * kN);
    const Figures n10 = measure(c);

    std::printf("post-calculation regeneration of one month (best of %d)\n", kRounds);
    std::printf("  N   = %7d lines: %9.1f ms (%s rows); bare insert of the lines %8.1f ms\n", kN, n.regen,
                n.rows.c_str(), n.bare);
    std::printf("  10N = %7d lines: %9.1f ms (%s rows); bare insert of the lines %8.1f ms\n", 10 * kN, n10.regen,
                n10.rows.c_str(), n10.bare);
    kvo::bench::printResult("post-calculation regeneration, growth 10N / N lines (fair: the time at N; limit: the bare "
                            "insert of the 10N lines)",
                            n10.regen, n.regen, n10.bare, 11);
    run(c, "DELETE FROM postcalcul_rulaj");
    PQfinish(c);
    return 0;
}
