// Depreciation benchmark on a register of 100,000 assets with two years of
// depreciation rows (2,400,000 rows) and one asset in ten with an addition
// (half of them revalued, with their shares).
//
// Every round starts from the same state: December 2024 is the newest
// computed month and the stored totals reach November, so each run computes
// January 2025 and moves December into the stored totals, as a monthly run
// does. Each timed statement runs in a transaction that is rolled back (the
// tables vacuumed after it), so all of them do the same work; the order of
// the two runs alternates from round to round. Best of several rounds.
//
//  1. The monthly run o_mf_calc_amo. Fair baseline: the least work that
//     gives the user the same result, the month's rows written into tav_amo
//     and valad_reev_amo with their keys and indexes (the asset of each row
//     checked, the totals' triggers in place), the running totals kept
//     (December moved into tav_amo_total_baza and its month) and the month's
//     calendar row, from amounts computed beforehand: everything the run
//     leaves behind, and only that. Limit: today's bare INSERT ... SELECT of the same
//     rows into tav_amo, with its indexes and no trigger. Target: at most 1.5
//     times the fair baseline.
//  2. The run as it stood before (o_mf_calc_amo_inainte, kept in
//     o_mf_calc_amo_inainte.sql beside this file, with the foreign key it had
//     on tav_amo put back for its rounds, and without the trigger that keeps
//     the revalued shares' sums, which it did not have: it summed the shares'
//     history) on the same data: the goal is the run at most 0.75 times its
//     time. The fair baseline keeps those sums as the run does (its shares
//     are written with the triggers in place).
//  3. The cancellation o_mf_calc_amo_anul of a computed month. Fair baseline:
//     the same rows deleted from valad_reev_amo and tav_amo and the calendar
//     row, with the triggers in place. Limit: a bare DELETE of the month's
//     tav_amo rows without triggers. Target: at most 1.3 times.
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT and the
// source tree in KVO_SOURCE_DIR (scripts/bench.sh); works on a copy.
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <libpq-fe.h>
#include <string>
#include <thread>
#include <vector>

#ifndef KVO_BENCH_SOURCE_DIR
#define KVO_BENCH_SOURCE_DIR "."
#endif

namespace {

using kvo::bench::median;

constexpr const char* kDb = "kvo_bench_fa";
constexpr int kAssets = 100000;
const int kRounds = std::max(1, std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "5").c_str()));

using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;
using kvo::bench::value;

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

std::string readFile(const std::string& path) {
    std::ifstream f(path);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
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

// One statement timed inside a transaction that is rolled back; `before`
// runs first, untimed, in the same transaction. The tables the statements
// write are vacuumed after it, so the next one starts from the same pages.
double timedAndRolledBack(PGconn* c, const std::vector<std::string>& before, const std::string& sql) {
    run(c, "BEGIN");
    for (const std::string& s : before) run(c, s.c_str());
    const double ms = timed(c, sql);
    run(c, "ROLLBACK");
    run(c, "VACUUM tav_amo, valad_reev_amo, valad_reev_amo_total, tav_amo_total_baza, tav_amo_total_luna, data_amo");
    return ms;
}

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 1;
    std::printf("machine: %s, %u hardware threads, PostgreSQL on %s:%s (loopback)\n", cpuModel().c_str(),
                std::thread::hardware_concurrency(), env("KVO_TEST_PGHOST", "127.0.0.1").c_str(),
                env("KVO_TEST_PGPORT", "5432").c_str());
    PGconn* c = kvo::bench::connectToCopy(kDb);
    const std::string sourceDir = env("KVO_SOURCE_DIR", KVO_BENCH_SOURCE_DIR);
    run(c, readFile(sourceDir + "/bench/fixedassets/o_mf_calc_amo_inainte.sql").c_str());

    std::printf("\nRegister: %d assets, depreciation Jan 2023 .. Dec 2024, one in ten with an addition\n", kAssets);
    buildRegister(c);
    std::printf("  tav_amo rows: %s, valad rows: %s, valad_reev_amo rows: %s\n",
                value(c, "SELECT count(*) FROM tav_amo").c_str(), value(c, "SELECT count(*) FROM valad").c_str(),
                value(c, "SELECT count(*) FROM valad_reev_amo").c_str());

    const std::string month = value(c, "SELECT max(data_amo) FROM data_amo");  // December 2024
    const std::string stored = value(c, "SELECT luna FROM tav_amo_total_luna");  // November 2024
    const std::string next = value(c, "SELECT (max(data_amo) + interval '1 month')::date FROM data_amo");
    const std::string runSql = "SELECT o_mf_calc_amo('" + month + "'::timestamp, 'KVO')";
    const std::string runBeforeSql = "SELECT o_mf_calc_amo_inainte('" + month + "'::timestamp, 'KVO')";
    const std::string cancelSql = "SELECT o_mf_calc_amo_anul('" + next + "'::date)";
    // Back to the starting state after a committed run: the month's rows
    // gone, the stored totals back to November.
    const std::string backSql = "SELECT o_tav_amo_total_muta('" + stored + "'::date)";

    // The month's amounts, computed once by the run, kept aside for the
    // baselines.
    run(c, runSql.c_str());
    run(c, ("CREATE TEMP TABLE bench_amounts AS SELECT * FROM tav_amo WHERE data_incep = '" + next + "'").c_str());
    run(c, ("CREATE TEMP TABLE bench_shares AS SELECT * FROM valad_reev_amo WHERE data_incep = '" + next + "'").c_str());
    run(c, "ANALYZE bench_amounts, bench_shares");
    const std::string rows = value(c, "SELECT count(*) FROM bench_amounts");
    const std::string shares = value(c, "SELECT count(*) FROM bench_shares");
    run(c, cancelSql.c_str());
    run(c, backSql.c_str());
    run(c, "VACUUM ANALYZE tav_amo, valad_reev_amo, valad_reev_amo_total, tav_amo_total_baza, tav_amo_total_luna, data_amo");

    // The run before had a foreign key from tav_amo to tavur in place of the
    // statement triggers that check each row's asset now, and summed the
    // revalued shares from their history: the sums kept by the trigger on
    // valad_reev_amo did not exist (nothing of its rounds is kept).
    const std::vector<std::string> asBefore = {
        "ALTER TABLE tav_amo ADD CONSTRAINT tav_amo_nr_inv_fkey FOREIGN KEY (nr_inv) REFERENCES tavur (nr_inv)"
        " ON UPDATE CASCADE NOT VALID",
        "ALTER TABLE tav_amo DISABLE TRIGGER tav_amo_mf_ins", "ALTER TABLE tav_amo DISABLE TRIGGER tav_amo_mf_upd",
        "ALTER TABLE valad_reev_amo DISABLE TRIGGER valad_reev_amo_total_ins"};
    // Fair baseline of the run: the running totals kept (December moved into
    // the stored totals, as the run's first step does), then the month's rows
    // and shares written with their keys, indexes and triggers.
    const std::string fairRun =
        "WITH m AS (UPDATE tav_amo_total_baza t"
        "    SET val_amortiz = t.val_amortiz + coalesce(a.val_amortiz, 0),"
        "        val_amortiz_fiscala = t.val_amortiz_fiscala + coalesce(a.val_amortiz_fiscala, 0),"
        "        val_amortiz_liniara = t.val_amortiz_liniara + coalesce(a.val_amortiz_liniara, 0)"
        "   FROM tav_amo a WHERE a.data_incep = '" + month + "' AND a.nr_inv = t.nr_inv)"
        " UPDATE tav_amo_total_luna SET luna = '" + month + "'";
    // ... and the month's calendar row, as the run writes it.
    const std::string calendarSql =
        "INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('" + next + "', now(), 'KVO')";
    const std::vector<std::string> noTriggers = {"ALTER TABLE tav_amo DISABLE TRIGGER USER"};
    const std::string fairDelete = "DELETE FROM tav_amo WHERE data_incep = '" + next + "'";

    double bestRun = 1e30, bestBefore = 1e30, bestFair = 1e30, bestLimit = 1e30;
    double bestCancel = 1e30, bestFairCancel = 1e30, bestBareDelete = 1e30;
    std::vector<double> pairRatios;
    for (int round = 0; round < kRounds; ++round) {
        double tRun = 0, tBefore = 0;
        if (round % 2 == 0) {
            tRun = timedAndRolledBack(c, {}, runSql);
            tBefore = timedAndRolledBack(c, asBefore, runBeforeSql);
        } else {
            tBefore = timedAndRolledBack(c, asBefore, runBeforeSql);
            tRun = timedAndRolledBack(c, {}, runSql);
        }
        // The fair baseline: three statements in one transaction.
        run(c, "BEGIN");
        const double t0 = nowMs();
        run(c, fairRun.c_str());
        run(c, "INSERT INTO tav_amo SELECT * FROM bench_amounts");
        run(c, "INSERT INTO valad_reev_amo SELECT * FROM bench_shares");
        run(c, calendarSql.c_str());
        const double tFair = nowMs() - t0;
        run(c, "ROLLBACK");
        run(c, "VACUUM tav_amo, valad_reev_amo, valad_reev_amo_total, tav_amo_total_baza, tav_amo_total_luna");
        const double tLimit = timedAndRolledBack(c, noTriggers, "INSERT INTO tav_amo SELECT * FROM bench_amounts");

        // The cancellation of the month, after a committed run.
        run(c, runSql.c_str());
        run(c, "VACUUM tav_amo, valad_reev_amo, valad_reev_amo_total, tav_amo_total_baza");
        run(c, "BEGIN");
        const double t1 = nowMs();
        run(c, ("DELETE FROM valad_reev_amo WHERE data_incep = '" + next + "'").c_str());
        run(c, fairDelete.c_str());
        run(c, ("DELETE FROM data_amo WHERE data_amo = '" + next + "'").c_str());
        const double tFairCancel = nowMs() - t1;
        run(c, "ROLLBACK");
        const double tBareDelete = timedAndRolledBack(c, noTriggers, fairDelete);
        const double tCancel = timed(c, cancelSql);
        run(c, backSql.c_str());
        run(c, "VACUUM tav_amo, valad_reev_amo, valad_reev_amo_total, tav_amo_total_baza, tav_amo_total_luna, data_amo");

        std::printf("  round %d: run %7.1f ms, run before %7.1f ms, fair %7.1f ms, limit %7.1f ms"
                    " | cancel %6.1f ms, fair %6.1f ms, bare delete %6.1f ms\n",
                    round + 1, tRun, tBefore, tFair, tLimit, tCancel, tFairCancel, tBareDelete);
        std::fflush(stdout);
        bestRun = std::min(bestRun, tRun);
        bestBefore = std::min(bestBefore, tBefore);
        bestFair = std::min(bestFair, tFair);
        bestLimit = std::min(bestLimit, tLimit);
        bestCancel = std::min(bestCancel, tCancel);
        bestFairCancel = std::min(bestFairCancel, tFairCancel);
        bestBareDelete = std::min(bestBareDelete, tBareDelete);
        pairRatios.push_back(tRun / tBefore);
    }
    PQfinish(c);
    kvo::bench::dropCopy(kDb);

    std::printf("\nMonthly run of %s (%s rows, %s revalued shares), best of %d:\n", next.c_str(), rows.c_str(),
                shares.c_str(), kRounds);
    bool ok = kvo::bench::printResult("depreciation run o_mf_calc_amo", bestRun, bestFair, bestLimit, 1.5);
    ok = kvo::bench::printResult("depreciation cancellation o_mf_calc_amo_anul", bestCancel, bestFairCancel,
                                 bestBareDelete, 1.3) &&
         ok;
    const double goal = bestRun / bestBefore;
    const bool goalMet = goal <= 0.75;
    std::printf("GOAL depreciation run against the run before | run %.1f ms | before %.1f ms | ratio %.2f"
                " (median of the rounds' pairs %.2f) | goal <= 0.75 | %s\n",
                bestRun, bestBefore, goal, median(pairRatios), goalMet ? "met" : "NOT MET");
    std::printf("\n%s\n", ok && goalMet ? "all targets met" : "TARGET MISSED");
    return 0;
}
