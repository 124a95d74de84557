// Depreciation benchmark on a register of 100,000 assets with two years of
// depreciation rows (2,400,000 rows) and one asset in ten with an addition
// (half of them revalued, with their shares):
//  1. the monthly run o_mf_calc_amo against one bare set-based
//     INSERT ... SELECT of the same amounts into tav_amo; target: at most
//     1.5 times;
//  2. its cancellation o_mf_calc_amo_anul against a bare DELETE of the same
//     rows; target: at most 2 times.
// The bare statements run on tav_amo without the triggers that keep the
// per-asset totals (dropped inside their transaction, which is rolled back),
// so the ratios show everything the run and the cancellation add to writing
// the rows. Each round computes a new month from a calendar in its monthly
// state (the month before the newest one already in the stored totals), so
// every timed run also moves its starting month into them; the month is run
// again after the cancellation to start the next round. Best of several
// rounds. Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT
// (scripts/bench.sh); works on a copy.
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <libpq-fe.h>
#include <string>
#include <thread>

namespace {

constexpr const char* kDb = "kvo_bench_fa";
constexpr int kAssets = 100000;
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "5").c_str());

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;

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

// Milliseconds one statement takes.
double timed(PGconn* c, const std::string& sql) {
    const double t0 = nowMs();
    run(c, sql.c_str());
    return nowMs() - t0;
}

std::string cpuModel() {
    std::ifstream f("/proc/cpuinfo");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

void buildRegister(PGconn* c) {
    for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc",
                          "tavauto_doc_pl", "tavauto", "doc_bt_tav", "tavur", "data_amo"})
        run(c, (std::string("DELETE FROM ") + t).c_str());
    // 100,000 assets commissioned in November or December 2022, lives of 36
    // to 96 months, one in four accelerated, one in twenty with a fiscal cap.
    const std::string assets =
        "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
        " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala,"
        " val_amortizare_lunara_deductibila, data_doc_intr, stare_tav, sursa_tav, tara, cod_locm,"
        " conts_db_tav, conta_db_tav, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo)"
        " SELECT g, 'Mijloc fix ' || g, '2.1.24', '2', date '2022-11-10' + (g % 40), dn, dn,"
        "        CASE WHEN g % 4 = 0 THEN 'Accelerata' ELSE 'Liniara' END, 'Liniara',"
        "        ((date '2022-11-10' + (g % 40)) + make_interval(months => dn))::date,"
        "        ((date '2022-11-10' + (g % 40)) + make_interval(months => dn))::date,"
        "        round((1000 + (g * 7919) % 250000)::numeric / 3, 2),"
        "        CASE WHEN g % 20 = 0 THEN 150.00 END, date '2022-11-01' + (g % 40), 'Activ', 'Achizitie', 'RO', 'A1',"
        "        '2131', '01', '6811', '01', '2813', '01'"
        "   FROM (SELECT g, 36 + 12 * (g % 6) AS dn FROM generate_series(1, " + std::to_string(kAssets) + ") g) s";
    run(c, assets.c_str());
    // One asset in ten has an addition counted for depreciation, half of them revalued.
    run(c, "INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare, da_nu_reevaluare)"
           " SELECT nr_inv, date '2023-06-15', round(val_initiala / 5, 2), true, nr_inv % 20 = 0"
           "   FROM tavur WHERE nr_inv % 10 = 0");
    // The calendar, initialised on December 2022, then two years computed by
    // the run itself (January 2023 .. December 2024).
    run(c, "INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('2022-12-01', now(), 'KVO')");
    // The accounting leaves every month computed here open (through December 2025).
    run(c, "UPDATE aplicatie SET data_blocare = NULL, data_co = '2025-12-01' WHERE aplicatie = 'Contabilitate'");
    run(c, "VACUUM ANALYZE");
    const double t0 = nowMs();
    for (int i = 0; i < 24; ++i) {
        const std::string month = value(c, "SELECT max(data_amo) FROM data_amo");
        const std::string sql = "SELECT o_mf_calc_amo('" + month + "'::timestamp, 'KVO')";
        if (value(c, sql.c_str()) != "0") {
            std::fprintf(stderr, "history run for %s refused\n", month.c_str());
            std::exit(1);
        }
        if (i == 11) run(c, "VACUUM ANALYZE");
    }
    std::printf("  history: 24 monthly runs in %.1f s\n", (nowMs() - t0) / 1000.0);
    run(c, "VACUUM ANALYZE");
}

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 1;
    std::printf("machine: %s, %u hardware threads, PostgreSQL on %s:%s (loopback)\n", cpuModel().c_str(),
                std::thread::hardware_concurrency(), env("KVO_TEST_PGHOST", "127.0.0.1").c_str(),
                env("KVO_TEST_PGPORT", "5432").c_str());
    PGconn* c = kvo::bench::connectToCopy(kDb);
    std::printf("\nRegister: %d assets, depreciation Jan 2023 .. Dec 2024, one in ten with an addition\n", kAssets);
    buildRegister(c);
    std::printf("  tav_amo rows: %s, valad rows: %s, valad_reev_amo rows: %s\n",
                value(c, "SELECT count(*) FROM tav_amo").c_str(), value(c, "SELECT count(*) FROM valad").c_str(),
                value(c, "SELECT count(*) FROM valad_reev_amo").c_str());

    // Inside a transaction: tav_amo without the totals' triggers until it ends.
    const std::string dropTriggers =
        "DROP TRIGGER tav_amo_total_ins ON tav_amo; DROP TRIGGER tav_amo_total_upd ON tav_amo;"
        " DROP TRIGGER tav_amo_total_del ON tav_amo; DROP TRIGGER tav_amo_total_trunc ON tav_amo";

    double bestRun = 1e30, bestInsert = 1e30, bestCancel = 1e30, bestDelete = 1e30;
    std::string rows, first, last;
    for (int round = 0; round < kRounds; ++round) {
        const std::string month = value(c, "SELECT max(data_amo) FROM data_amo");
        const std::string next = value(c, "SELECT (max(data_amo) + interval '1 month')::date FROM data_amo");
        const std::string runSql = "SELECT o_mf_calc_amo('" + month + "'::timestamp, 'KVO')";
        const std::string cancelSql = "SELECT o_mf_calc_amo_anul('" + next + "'::date)";
        const std::string bareDelete = "DELETE FROM tav_amo WHERE data_incep = '" + next + "'";
        if (round == 0) first = next;
        last = next;

        // The run, then the same amounts kept aside.
        const double tRun = timed(c, runSql);
        run(c, "DROP TABLE IF EXISTS bench_amounts");
        run(c, ("CREATE TEMP TABLE bench_amounts AS SELECT * FROM tav_amo WHERE data_incep = '" + next + "'").c_str());
        run(c, "ANALYZE bench_amounts");
        if (round == 0) rows = value(c, "SELECT count(*) FROM bench_amounts");
        // A bare DELETE of the month's rows, rolled back; then the cancellation.
        run(c, "BEGIN");
        run(c, dropTriggers.c_str());
        const double tDelete = timed(c, bareDelete);
        run(c, "ROLLBACK");
        const double tCancel = timed(c, cancelSql);
        // A bare INSERT ... SELECT of the same amounts, rolled back.
        run(c, "BEGIN");
        run(c, dropTriggers.c_str());
        const double tInsert = timed(c, "INSERT INTO tav_amo SELECT * FROM bench_amounts");
        run(c, "ROLLBACK");
        // The month again, for the next round.
        run(c, "VACUUM tav_amo");
        run(c, runSql.c_str());
        run(c, "VACUUM tav_amo, tav_amo_total_baza");
        std::printf("  round %d (%s): run %7.1f ms, bare insert %7.1f ms | cancel %7.1f ms, bare delete %7.1f ms\n",
                    round + 1, next.substr(0, 7).c_str(), tRun, tInsert, tCancel, tDelete);
        bestRun = std::min(bestRun, tRun);
        bestInsert = std::min(bestInsert, tInsert);
        bestCancel = std::min(bestCancel, tCancel);
        bestDelete = std::min(bestDelete, tDelete);
    }
    const double runRatio = bestRun / bestInsert, cancelRatio = bestCancel / bestDelete;
    std::printf("\nMonthly runs of %s .. %s (%s rows each), best of %d:\n", first.c_str(), last.c_str(), rows.c_str(),
                kRounds);
    std::printf("  o_mf_calc_amo               : %8.1f ms\n", bestRun);
    std::printf("  bare INSERT ... SELECT      : %8.1f ms (no triggers)\n", bestInsert);
    std::printf("  ratio                       : %.2f (target <= 1.5)\n", runRatio);
    std::printf("Cancellation:\n");
    std::printf("  o_mf_calc_amo_anul          : %8.1f ms\n", bestCancel);
    std::printf("  bare DELETE                 : %8.1f ms (no triggers)\n", bestDelete);
    std::printf("  ratio                       : %.2f (target <= 2)\n", cancelRatio);
    PQfinish(c);

    kvo::bench::dropCopy(kDb);
    const bool ok = runRatio <= 1.5 && cancelRatio <= 2.0;
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");
    return 0;
}
