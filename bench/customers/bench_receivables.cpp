// Receivables benchmark: view_doc_com_rest_ps (remainder at the dates of
// data_list, overdue days, month-end rate, due-period band: the ~50 columns
// the receivables screens read) read whole over 100,000 customer invoices
// (lei and EUR) with 300,000 settlements, and once more over the same open
// invoices with ten times the settlements (3,000,000, the same sums settled).
// Each figure is read to the client beside, in the same rounds:
//   - the fair baseline: the least work giving the same rows and columns,
//     the documents joined to their partner and rate and left-joined to a
//     plain per-document sum of the settlements up to the date;
//   - the limit: that bare per-document sum alone (7 columns);
//   - on the normal data, the view's definition as of the 13 December code
//     (kept below and created under another name): the yardstick for the
//     goal "at most 0.6x of the former view" of any redesign.
// The rounds alternate, best of several; beside them, the same rows read
// from a table, the server's part of both views and of the table without
// the rows sent (what is left of each read is the rows turned to text, sent
// and taken in by the client), the view's plan nodes that take the time,
// and what keeping the settled totals (doc_achitat) costs a settlement
// statement. Beside the goal's best against best, the median of the view
// against the former view read in the same round (for information: the
// shared machine slows whole rounds).
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT
// (scripts/bench.sh); works on copies.
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kDb = "kvo_bench_cl";
constexpr const char* kDb10 = "kvo_bench_cl10";
constexpr int kDocs = 100000;
constexpr double kTarget = 1.3;        // program against the fair baseline
constexpr double kGoalFormer = 0.6;    // the view against the former view
constexpr double kGoalHistory = 1.3;   // ten times the settlements against the normal data
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "7").c_str());

using kvo::bench::env;
using kvo::bench::run;
using kvo::bench::timedRows;
using kvo::bench::value;

// The remainders view as it stood before the stored settled totals: every
// settlement summed in one pass over doc_fin_com_idx on each read.
const char* kFormerView = R"sql(CREATE VIEW bench_doc_com_rest_fost AS
)sql" R"sql(WITH per AS (SELECT data_sf, data_sf_f FROM data_list_curent LIMIT 1),
-- the month-end and revaluation rates, once per currency
rates AS (
    SELECT m.moneda, o_curs_la_data(m.moneda, per.data_sf) AS curs_sf,
           o_curs_la_data(m.moneda, per.data_sf_f) AS curs_sf_f
      FROM (SELECT DISTINCT moneda FROM curs) m CROSS JOIN per),
-- What was settled on each document up to data_sf_f. Most settlements come
-- from documents that are neither a bill nor cancelled: they are summed in
-- one ordered pass over doc_fin_com_idx (the date goes in FILTER, so the
-- pass stays ordered whatever the period).
alloc AS (
    SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com,
           sum(f.val_com) FILTER (WHERE f.data_doc_fin <= (SELECT data_sf_f FROM per)) AS val_com,
           sum(f.val_com_gar) FILTER (WHERE f.data_doc_fin <= (SELECT data_sf_f FROM per)) AS val_com_gar
      FROM doc_fin f
     GROUP BY f.data_doc_com, f.tip_doc_com, f.nr_doc_com),
-- The documents with a settlement from a bill or from a cancelled document
-- (few, found through the partial indexes) are summed over doc_fin_net: a
-- bill not cashed by data_sf_f is a forecast, a cancelled settlement counts
-- nowhere.
alloc_spec AS (
    SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com,
           sum(CASE WHEN ef.data_incasare_efect IS NULL OR ef.data_incasare_efect <= per.data_sf_f
                    THEN f.val_com ELSE 0 END) AS val_inc,
           sum(CASE WHEN ef.data_incasare_efect > per.data_sf_f THEN f.val_com ELSE 0 END) AS val_previz,
           sum(f.val_com_gar) AS val_inc_gar
      FROM doc_fin_net f
      JOIN per ON f.data_doc_fin <= per.data_sf_f
      LEFT JOIN (SELECT data_doc, tip_doc, nr_doc, data_incasare_efect FROM doc
                  WHERE data_incasare_efect IS NOT NULL) ef
             ON ef.data_doc = f.data_doc_fin AND ef.tip_doc = f.tip_doc_fin AND ef.nr_doc = f.nr_doc_fin
     WHERE (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) IN (
               SELECT g.data_doc_com, g.tip_doc_com, g.nr_doc_com
                 FROM doc x
                 JOIN doc_fin g ON g.data_doc_fin = x.data_doc AND g.tip_doc_fin = x.tip_doc AND g.nr_doc_fin = x.nr_doc
                WHERE x.data_incasare_efect IS NOT NULL OR x.data_anulare IS NOT NULL)
     GROUP BY f.data_doc_com, f.tip_doc_com, f.nr_doc_com)
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, o_moneda(d.moneda)::varchar(3) AS moneda,
       coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS curs,
       d.eu_punct_lucru, d.partener_punct_lucru,
       d.val_mon, d.val_mon_gar,
       d.data_scadenta, (per.data_sf_f - d.data_scadenta) AS nr_zile_scadenta_intirz,
       d.data_scadenta_gar, (per.data_sf_f - d.data_scadenta_gar) AS nr_zile_scadenta_gar_intirz,
       d.magazie_sursa, d.loc, d.com_int, d.comisionar, d.emitent, d.gr_doc,
       d.conts_doc, d.conta_doc, d.conts_gar, d.conta_gar,
       CASE WHEN t.urm_incasare THEN coalesce(a.val_inc, 0) ELSE 0 END AS val_mon_inc,
       CASE WHEN t.urm_plata THEN coalesce(a.val_inc, 0) ELSE 0 END AS val_mon_pl,
       CASE WHEN t.urm_incasare THEN coalesce(a.val_previz, 0) ELSE 0 END AS val_mon_inc_previz,
       CASE WHEN t.urm_plata THEN coalesce(a.val_previz, 0) ELSE 0 END AS val_mon_pl_previz,
       (d.val_mon - coalesce(a.val_inc, 0) - coalesce(a.val_previz, 0)) AS rest_mon_com,
       (d.val_mon - coalesce(a.val_inc, 0)) AS rest_mon_com_fara_previz,
       CASE WHEN d.val_mon_gar IS NULL THEN NULL
            ELSE least(d.val_mon_gar - coalesce(a.val_inc_gar, 0),
                       d.val_mon - coalesce(a.val_inc, 0) - coalesce(a.val_previz, 0)) END AS rest_mon_com_gar,
       t.urm_incasare, t.urm_plata,
       p.cod_cci, p.tara, p.localit, p.adr_judet AS judet, p.judet_ro AS zona, p.gr_partener, p.tip_dealer,
       p.comisionar_default,
       extract(year FROM d.data_doc)::integer AS an_doc, extract(month FROM d.data_doc)::integer AS luna_doc,
       'Lei'::varchar(3) AS moneda_reevaluare,
       coalesce(r.curs_sf, 1::numeric) AS curs_sf_luna,
       coalesce(r.curs_sf_f, 1::numeric) AS curs_reevaluare,
       per.data_sf, per.data_sf_f,
       (d.val_mon - coalesce(d.val_mon_gar, 0)) AS val_mon_fara_gar
  FROM doc d
  JOIN per ON d.data_doc <= per.data_sf
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata)
  LEFT JOIN alloc o ON o.data_doc_com = d.data_doc AND o.tip_doc_com = d.tip_doc AND o.nr_doc_com = d.nr_doc
  LEFT JOIN alloc_spec s ON s.data_doc_com = d.data_doc AND s.tip_doc_com = d.tip_doc AND s.nr_doc_com = d.nr_doc
  -- collected or paid, forecast (0 once anything was settled), guarantee part
  CROSS JOIN LATERAL (
    SELECT CASE WHEN s.data_doc_com IS NULL THEN o.val_com ELSE s.val_inc END AS val_inc,
           CASE WHEN s.data_doc_com IS NOT NULL THEN s.val_previz
                WHEN o.val_com IS NOT NULL THEN 0::numeric END AS val_previz,
           CASE WHEN s.data_doc_com IS NULL THEN o.val_com_gar ELSE s.val_inc_gar END AS val_inc_gar) a
  LEFT JOIN rates r ON r.moneda = d.moneda AND d.moneda <> 'Lei'
  LEFT JOIN partener p ON p.partener = d.partener
 WHERE d.data_anulare IS NULL)sql";

// Invoices over two years, one in four in EUR, due 30 days after issue,
// one bank collection a day; `settlements` per invoice, spread over the 30
// days after issue, together 900 (the same remainders once all are in: only
// the invoices of the period's last month differ at its end).
void buildData(PGconn* c, int settlements) {
    run(c, "UPDATE data_list SET data_sf = '2025-03-31', data_sf_f = '2025-03-31'");
    run(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc) "
           "SELECT date '2023-04-01' + (i % 730), 'FactCI', 'B' || i, "
           "       (ARRAY['Alfa Distributie SRL','Alfa Logistic SRL','Gamma Service SRL','O''Neil SRL'])[1 + i % 4], "
           "       CASE WHEN i % 4 = 0 THEN 'EUR' ELSE 'Lei' END, CASE WHEN i % 4 = 0 THEN 4.97 ELSE 1 END, "
           "       1000 + (i % 997), date '2023-04-01' + (i % 730) + 30, '4111', '4111.01' "
           "  FROM generate_series(1, 100000) i");
    run(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon) "
           "SELECT date '2023-04-01' + d, 'B_Banca', 'BB' || d, 'Alfa Distributie SRL', 'Lei', 0 "
           "  FROM generate_series(0, 760) d");
    const int step = 30 / settlements, amount = 900 / settlements;
    const std::string fin =
        "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) "
        "SELECT date '2023-04-01' + (i % 730) + k * " + std::to_string(step) + ", 'B_Banca', 'BB' || ((i % 730) + k * " +
        std::to_string(step) + "), date '2023-04-01' + (i % 730), 'FactCI', 'B' || i, " + std::to_string(amount) +
        "  FROM generate_series(1, 100000) i, generate_series(1, " + std::to_string(settlements) + ") k";
    run(c, fin.c_str());
    run(c, "INSERT INTO curs (moneda, data_curs, curs_bnr) SELECT 'EUR', date '2023-01-01' + d, 4.9 + (d % 10) / 100.0 "
           "  FROM generate_series(0, 900) d ON CONFLICT DO NOTHING");
    run(c, "VACUUM ANALYZE");
}

// The same rows and columns as view_doc_com_rest_ps at 2025-03-31, the
// least way: no bills and no cancelled settlements in the data, so a plain
// per-document sum of the settlements up to the date gives every remainder.
const std::string kFair =
    "SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, coalesce(d.moneda, 'Lei') AS moneda, "
    "       coalesce(d.curs, 1) AS curs, d.eu_punct_lucru, d.partener_punct_lucru, d.val_mon, d.val_mon_gar, "
    "       d.data_scadenta, date '2025-03-31' - d.data_scadenta AS nr_zile_scadenta_intirz, d.data_scadenta_gar, "
    "       date '2025-03-31' - d.data_scadenta_gar AS nr_zile_scadenta_gar_intirz, d.magazie_sursa, d.loc, "
    "       d.com_int, d.comisionar, d.emitent, d.gr_doc, d.conts_doc, d.conta_doc, d.conts_gar, d.conta_gar, "
    "       CASE WHEN t.urm_incasare THEN coalesce(a.val_com, 0) ELSE 0 END AS val_mon_inc, "
    "       CASE WHEN t.urm_plata THEN coalesce(a.val_com, 0) ELSE 0 END AS val_mon_pl, "
    "       0 AS val_mon_inc_previz, 0 AS val_mon_pl_previz, d.val_mon - coalesce(a.val_com, 0) AS rest_mon_com, "
    "       d.val_mon - coalesce(a.val_com, 0) AS rest_mon_com_fara_previz, "
    "       CASE WHEN d.val_mon_gar IS NULL THEN NULL ELSE least(d.val_mon_gar - coalesce(a.val_com_gar, 0), "
    "            d.val_mon - coalesce(a.val_com, 0)) END AS rest_mon_com_gar, t.urm_incasare, t.urm_plata, "
    "       p.cod_cci, p.tara, p.localit, p.adr_judet AS judet, p.judet_ro AS zona, p.gr_partener, p.tip_dealer, "
    "       p.comisionar_default, extract(year FROM d.data_doc)::integer AS an_doc, "
    "       extract(month FROM d.data_doc)::integer AS luna_doc, 'Lei' AS moneda_reevaluare, "
    "       coalesce(r.curs_sf, 1) AS curs_sf_luna, coalesce(r.curs_sf, 1) AS curs_reevaluare, "
    "       date '2025-03-31' AS data_sf, date '2025-03-31' AS data_sf_f, "
    "       d.val_mon - coalesce(d.val_mon_gar, 0) AS val_mon_fara_gar, "
    "       CASE WHEN date '2025-03-31' - d.data_scadenta IS NULL OR date '2025-03-31' - d.data_scadenta <= 0 "
    "            THEN '0 Nescadente' WHEN date '2025-03-31' - d.data_scadenta <= 30 THEN '1 Intre 1-30 zile' "
    "            WHEN date '2025-03-31' - d.data_scadenta <= 60 THEN '2 Intre 31-60 zile' "
    "            WHEN date '2025-03-31' - d.data_scadenta <= 90 THEN '3 Intre 61-90 zile' "
    "            ELSE '4 Peste 90 zile' END AS per_scad "
    "  FROM doc d "
    "  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata) "
    "  LEFT JOIN (SELECT data_doc_com, tip_doc_com, nr_doc_com, sum(val_com) AS val_com, "
    "                    sum(val_com_gar) AS val_com_gar "
    "               FROM doc_fin WHERE data_doc_fin <= date '2025-03-31' "
    "              GROUP BY data_doc_com, tip_doc_com, nr_doc_com) a "
    "         ON a.data_doc_com = d.data_doc AND a.tip_doc_com = d.tip_doc AND a.nr_doc_com = d.nr_doc "
    "  LEFT JOIN (SELECT moneda, o_curs_la_data(moneda, date '2025-03-31') AS curs_sf "
    "               FROM (SELECT DISTINCT moneda FROM curs) m) r ON r.moneda = d.moneda AND d.moneda <> 'Lei' "
    "  LEFT JOIN partener p ON p.partener = d.partener "
    " WHERE d.data_doc <= date '2025-03-31' AND d.data_anulare IS NULL";

// The bare per-document sum of the settlements (7 columns): the limit.
const std::string kLimit =
    "SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.val_mon, "
    "       d.val_mon - coalesce(sum(f.val_com), 0) AS rest "
    "  FROM doc d LEFT JOIN doc_fin f ON f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc "
    "       AND f.nr_doc_com = d.nr_doc AND f.data_doc_fin <= date '2025-03-31' "
    " WHERE d.data_doc <= date '2025-03-31' "
    " GROUP BY d.data_doc, d.tip_doc, d.nr_doc";

const std::string kView = "SELECT * FROM view_doc_com_rest_ps";
const std::string kFormer =
    "SELECT v.*, o_per_scad(v.nr_zile_scadenta_intirz) AS per_scad FROM bench_doc_com_rest_fost v";

// What the rows add up to, to show that every reading gives the same result.
std::string checksum(PGconn* c, const std::string& sql) {
    return value(c, ("SELECT count(*) || ' rows, remainder ' || sum(rest_mon_com) || ', guarantee ' || "
                     "coalesce(sum(rest_mon_com_gar), 0) || ', bands ' || count(DISTINCT per_scad) FROM (" + sql + ") x")
                        .c_str());
}

// The view's plan nodes that take 10 ms or more (one EXPLAIN ANALYZE with
// per-node timing, which adds its own overhead: read the shares, not the
// sums), each with its time including the nodes under it.
void printPlanNodes(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, ("EXPLAIN (ANALYZE, COSTS OFF) " + sql).c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    std::printf("the view's plan nodes of 10 ms or more (per-node timing on):\n");
    for (int i = 0; i < PQntuples(r); ++i) {
        const std::string line = PQgetvalue(r, i, 0);
        const size_t at = line.find("actual time=");
        if (at == std::string::npos) continue;
        const size_t dots = line.find("..", at);
        if (dots == std::string::npos || std::atof(line.c_str() + dots + 2) < 10) continue;
        std::printf("  %s\n", line.substr(0, 150).c_str());
    }
    PQclear(r);
}

struct Best {
    double ms = 1e18;
    int rows = 0;
    double take(PGconn* c, const std::string& sql) {
        int r = 0;
        const double t = timedRows(c, sql, &r);
        ms = std::min(ms, t);
        rows = r;
        return t;
    }
};

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 1;
    std::printf("%u hardware threads, PostgreSQL on %s:%s (loopback)\n", std::thread::hardware_concurrency(),
                env("KVO_TEST_PGHOST", "127.0.0.1").c_str(), env("KVO_TEST_PGPORT", "5432").c_str());
    PGconn* c = kvo::bench::connectToCopy(kDb);
    buildData(c, 3);
    run(c, kFormerView);
    PGconn* c10 = kvo::bench::connectToCopy(kDb10);
    buildData(c10, 30);
    std::printf("\nInvoices: %d; documents: %s, settlements: %s (normal), %s (ten times)\n", kDocs,
                value(c, "SELECT count(*) FROM doc").c_str(), value(c, "SELECT count(*) FROM doc_fin").c_str(),
                value(c10, "SELECT count(*) FROM doc_fin").c_str());
    std::printf("view          : %s\n", checksum(c, kView).c_str());
    std::printf("former view   : %s\n", checksum(c, kFormer).c_str());
    std::printf("fair baseline : %s\n", checksum(c, kFair).c_str());
    std::printf("view, 10x     : %s\n", checksum(c10, kView).c_str());
    std::printf("fair, 10x     : %s\n", checksum(c10, kFair).c_str());

    // The same rows, already computed, read from a table: what reading the
    // ~50 columns to the client costs by itself, under any view.
    run(c, "CREATE TABLE bench_rest_copie AS SELECT * FROM view_doc_com_rest_ps");
    run(c, "VACUUM ANALYZE bench_rest_copie");
    const std::string kCopy = "SELECT * FROM bench_rest_copie";

    // The server's part alone (no rows sent): EXPLAIN ANALYZE of each.
    const std::string kExplain = "EXPLAIN (ANALYZE, TIMING OFF) ";

    Best view, former, fair, limit, copy, view10, fair10, limit10, viewServer, formerServer, copyServer;
    // one reading of each first, not counted (the first reading of a copy
    // after its build pays for setting the rows' hint bits)
    for (const std::string* q : {&kView, &kFormer, &kFair, &kLimit, &kCopy}) timedRows(c, *q);
    for (const std::string* q : {&kView, &kFair, &kLimit}) timedRows(c10, *q);
    std::vector<double> roundRatios;  // the view against the former view, round by round
    for (int round = 0; round < kRounds; ++round) {
        // the view and the former view in turn, each first every other round
        double tv = 0, tf = 0;
        if (round % 2 == 0) {
            tv = view.take(c, kView);
            tf = former.take(c, kFormer);
        } else {
            tf = former.take(c, kFormer);
            tv = view.take(c, kView);
        }
        viewServer.take(c, kExplain + kView);
        formerServer.take(c, kExplain + kFormer);
        copyServer.take(c, kExplain + kCopy);
        const double tb = fair.take(c, kFair);
        const double tl = limit.take(c, kLimit);
        const double tc = copy.take(c, kCopy);
        const double tv10 = view10.take(c10, kView);
        const double tb10 = fair10.take(c10, kFair);
        const double tl10 = limit10.take(c10, kLimit);
        std::printf("  round %d: view %7.1f, former %7.1f, fair %7.1f, limit %7.1f, table %7.1f | 10x: view %7.1f, "
                    "fair %7.1f, limit %7.1f ms\n",
                    round + 1, tv, tf, tb, tl, tc, tv10, tb10, tl10);
        roundRatios.push_back(tv / tf);
    }
    std::printf("(best of %d rounds; rows: view %d, former %d, fair %d, limit %d; 10x: view %d, fair %d)\n\n", kRounds,
                view.rows, former.rows, fair.rows, limit.rows, view10.rows, fair10.rows);
    bool met = kvo::bench::printResult("receivables view_doc_com_rest_ps", view.ms, fair.ms, limit.ms, kTarget);
    met &= kvo::bench::printResult("receivables view_doc_com_rest_ps, 10x settlements", view10.ms, fair10.ms,
                                   limit10.ms, kTarget);
    const double toFormer = view.ms / former.ms, toNormal = view10.ms / view.ms;
    std::printf("the same rows read from a table: %.1f ms (%.2f of the former view)\n", copy.ms,
                copy.ms / former.ms);
    std::printf("the server's part alone: view %.1f ms, former view %.1f ms (%.2f)\n", viewServer.ms,
                formerServer.ms, viewServer.ms / formerServer.ms);
    // Where the view's time goes: the server's part (by plan node below),
    // then the rows turned to text, sent and taken in by the client (the
    // read less the server's part), beside the same for the table.
    std::printf("where the time goes: view %.1f ms = server %.1f + rows to text, sent and received %.1f; "
                "table %.1f ms = server %.1f + rows to text, sent and received %.1f\n",
                view.ms, viewServer.ms, view.ms - viewServer.ms, copy.ms, copyServer.ms, copy.ms - copyServer.ms);
    printPlanNodes(c, kView);
    // beside the goal's best against best: the two read in the same round,
    // less swayed by a round the shared machine slowed for both
    std::printf("the view against the former view read in the same round: median %.2f of %d rounds\n",
                kvo::bench::median(roundRatios), kRounds);
    std::printf("GOAL receivables view against the former view | %.1f ms / %.1f ms = %.2f | goal <= %.2g | %s\n",
                view.ms, former.ms, toFormer, kGoalFormer, toFormer <= kGoalFormer ? "met" : "NOT MET");
    std::printf("GOAL receivables view, 10x settlements against normal | %.1f ms / %.1f ms = %.2f | goal <= %.2g | %s\n",
                view10.ms, view.ms, toNormal, kGoalHistory, toNormal <= kGoalHistory ? "met" : "NOT MET");
    // What keeping the settled totals costs a settlement statement: one
    // collection of 1 leu on each of the 100,000 invoices, with the triggers
    // and without them (the same statement, rolled back each time).
    const char* kSettle =
        "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) "
        "SELECT date '2023-04-01' + 760, 'B_Banca', 'BB760', data_doc, tip_doc, nr_doc, 1 FROM doc WHERE tip_doc = 'FactCI'";
    double withTotals = 1e18, without = 1e18;
    for (int round = 0; round < 3; ++round) {
        run(c, "BEGIN");
        double t0 = kvo::bench::nowMs();
        run(c, kSettle);
        withTotals = std::min(withTotals, kvo::bench::nowMs() - t0);
        run(c, "ROLLBACK");
        run(c, "BEGIN");
        run(c, "ALTER TABLE doc_fin DISABLE TRIGGER doc_achitat_ins");
        t0 = kvo::bench::nowMs();
        run(c, kSettle);
        without = std::min(without, kvo::bench::nowMs() - t0);
        run(c, "ROLLBACK");
    }
    std::printf("100,000 settlements in one statement: %.1f ms keeping the totals, %.1f ms without (%.2f)\n",
                withTotals, without, withTotals / without);
    PQfinish(c);
    PQfinish(c10);
    kvo::bench::dropCopy(kDb);
    kvo::bench::dropCopy(kDb10);
    // a missed target is said on its RESULT line, as in every benchmark
    // program; only wrong rows fail the program
    std::printf("\n%s\n", met ? "all targets met" : "TARGET MISSED");
    return 0;
}
