// Customer lists benchmark: the balance ledger per posting account
// (view_partener_bal_cont: opening balance, movements of the period and
// closing balance of every document) and the sales lines of a period
// (view_doc_poz) over 100,000 invoices with 300,000 collections and 200,000
// lines, each against a plain scan of its tables in the same run (documents
// left-joined to their summed collections; lines joined to their
// documents). Both are read to the client; the pairs alternate, best of
// several rounds. The ledger's plain scan reads the document columns the
// ledger shows (account, currency, partner, work points, group, rate,
// amount) and the collections summed before, in and up to the end of the
// period: it used to read 8 of them, less than the ledger gives the user
// (reading the view's own rows back from a table took longer than it).
// The sales lines' plain scan gives the view's 40 columns of the same
// 100,004 lines, with the period as constants: the lines of the period's
// non-cancelled sales and purchase documents, the four amounts at the
// document's rate (each product taken once per line), the article's,
// partner's and county's columns. It used to read the lines' own columns
// and five of the document's (100,006 rows: neither the other document
// types nor cancelled documents were left out), without the amounts and the
// three lookups: the server part of the view took about 3 times its time (325 ms against 97 ms, in
// turns on the kept database), and the ratio went from 1.22 in one pass to
// 2.03 in the next on unchanged code. Against the same result with the
// period known to the planner, the view's server time is the same (323 ms
// against 323 ms, same plan: the period's documents, then their lines by the
// line key).
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT
// (scripts/bench.sh); works on a copy.
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <thread>

namespace {

constexpr const char* kDb = "kvo_bench_cl_lists";
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "5").c_str());

using kvo::bench::env;
using kvo::bench::run;
using kvo::bench::timedRows;
using kvo::bench::value;

void buildData(PGconn* c) {
    run(c, "UPDATE data_list SET data_incep = '2024-01-01', data_sf = '2024-12-31', data_incep_bal = '2024-01-01', "
           "data_sf_bal = '2024-12-31'");
    run(c, "UPDATE data_list SET data_sf_f = data_incep_bal - 1");
    // invoices over two years on two accounts, one in four in EUR
    run(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc) "
           "SELECT date '2023-01-01' + (i % 730), 'FactCI', 'BL' || i, "
           "       (ARRAY['Alfa Distributie SRL','Alfa Logistic SRL','Gamma Service SRL','O''Neil SRL'])[1 + i % 4], "
           "       CASE WHEN i % 4 = 0 THEN 'EUR' ELSE 'Lei' END, CASE WHEN i % 4 = 0 THEN 4.97 ELSE 1 END, "
           "       1190, date '2023-01-01' + (i % 730) + 30, '4111', CASE WHEN i % 2 = 0 THEN '4111.01' ELSE '4111.02' END "
           "  FROM generate_series(1, 100000) i");
    run(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon) "
           "SELECT date '2023-01-01' + d, 'B_Banca', 'BBL' || d, 'Alfa Distributie SRL', 'Lei', 0 "
           "  FROM generate_series(0, 760) d");
    // three collections per invoice, ten days apart
    run(c, "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) "
           "SELECT date '2023-01-01' + (i % 730) + k * 10, 'B_Banca', 'BBL' || ((i % 730) + k * 10), "
           "       date '2023-01-01' + (i % 730), 'FactCI', 'BL' || i, 300 "
           "  FROM generate_series(1, 100000) i, generate_series(1, 3) k");
    // two lines per invoice
    run(c, "INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts_venit, conta_venit) "
           "SELECT date '2023-01-01' + (i % 730), 'FactCI', 'BL' || i, k, "
           "       CASE WHEN k = 1 THEN 'Laptop Dell Latitude' ELSE 'Monitor 24 inch' END, 1, 500, 19, '707', '707.01' "
           "  FROM generate_series(1, 100000) i, generate_series(1, 2) k");
    run(c, "VACUUM ANALYZE");
}

struct Pair {
    const char* name;
    std::string view, plain;
};

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 1;
    std::printf("%u hardware threads, PostgreSQL on %s:%s (loopback)\n", std::thread::hardware_concurrency(),
                env("KVO_TEST_PGHOST", "127.0.0.1").c_str(), env("KVO_TEST_PGPORT", "5432").c_str());
    PGconn* c = kvo::bench::connectToCopy(kDb);
    buildData(c);
    std::printf("\nDocuments: %s, collections: %s, lines: %s\n", value(c, "SELECT count(*) FROM doc").c_str(),
                value(c, "SELECT count(*) FROM doc_fin").c_str(), value(c, "SELECT count(*) FROM doc_poz").c_str());

    const Pair pairs[] = {
        {"view_partener_bal_cont", "SELECT * FROM view_partener_bal_cont WHERE urm_incasare",
         "SELECT d.conts_doc, d.conta_doc, d.moneda, d.partener, d.partener_punct_lucru, d.eu_punct_lucru, d.gr_doc, "
         "       d.data_doc, d.tip_doc, d.nr_doc, d.curs, d.val_mon, "
         "       d.val_mon - coalesce(sum(f.val_com) FILTER (WHERE f.data_doc_fin < date '2024-01-01'), 0) AS sold_initial, "
         "       coalesce(sum(f.val_com) FILTER (WHERE f.data_doc_fin >= date '2024-01-01'), 0) AS incasare, "
         "       d.val_mon - coalesce(sum(f.val_com), 0) AS rest "
         "  FROM doc d LEFT JOIN doc_fin f ON f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc "
         "       AND f.nr_doc_com = d.nr_doc AND f.data_doc_fin <= date '2024-12-31' "
         " WHERE d.data_doc <= date '2024-12-31' AND d.tip_doc = 'FactCI' "
         " GROUP BY d.data_doc, d.tip_doc, d.nr_doc"},
        {"view_doc_poz", "SELECT * FROM view_doc_poz",
         "SELECT d.data_doc, d.tip_doc, d.nr_doc, dp.scv, dp.articol, d.partener, d.moneda, d.conts_doc, d.conta_doc, "
         "       dp.conts_venit, dp.conta_venit, d.eu_punct_lucru, dp.proc_tva, dp.cant, dp.pret, "
         "       round(x.val_lei, 2), round(x.val_lei * dp.proc_tva / 100, 2), t.urm_incasare, "
         "       date '2024-01-01', date '2024-12-31', a.cod_art, a.grupa_articol, a.pret_vanz_lei, "
         "       dp.da_nu_subventie, lo.judet, p.localit, p.gr_partener, d.comisionar, d.magazie_sursa, d.loc, "
         "       d.transport_mijloc, d.tip_doc_factura, round(x.val, 2), round(x.val_lei * (1 + dp.proc_tva / 100), 2), "
         "       dp.proc_discount_aplicat, dp.pret_corect, t.urm_plata, dp.conts, dp.conta, d.com_int "
         "  FROM doc d JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata) "
         "  JOIN doc_poz dp ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc "
         " CROSS JOIN LATERAL (SELECT dp.cant * dp.pret AS val, "
         "                            dp.cant * dp.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS val_lei "
         "                     OFFSET 0) x "
         "  LEFT JOIN articol a ON a.articol = dp.articol LEFT JOIN partener p ON p.partener = d.partener "
         "  LEFT JOIN localit lo ON lo.localit = p.localit "
         " WHERE d.data_anulare IS NULL AND d.data_doc BETWEEN date '2024-01-01' AND date '2024-12-31'"},
    };
    // the limit: the view's rows as they stand, read back from a table
    for (const Pair& p : pairs)
        run(c, ("CREATE TABLE bench_rows_" + std::string(p.name) + " AS " + p.view).c_str());
    run(c, "VACUUM ANALYZE");
    for (const Pair& p : pairs) {
        const std::string copySql = "SELECT * FROM bench_rows_" + std::string(p.name);
        double bestView = 1e18, bestPlain = 1e18, bestCopy = 1e18;
        int viewRows = 0, plainRows = 0, copyRows = 0;
        std::printf("\n%s\n", p.name);
        for (int round = 0; round < kRounds; ++round) {
            const double tv = timedRows(c, p.view, &viewRows);
            const double tp = timedRows(c, p.plain, &plainRows);
            const double tc = timedRows(c, copySql, &copyRows);
            std::printf("  round %d: view %8.1f ms (%d rows), plain %8.1f ms (%d rows), from a table %8.1f ms\n", round + 1,
                        tv, viewRows, tp, plainRows, tc);
            bestView = std::min(bestView, tv);
            bestPlain = std::min(bestPlain, tp);
            bestCopy = std::min(bestCopy, tc);
        }
        const std::string name = std::string(p.name) +
                                 " (fair: a plain scan of the same documents; limit: the view's rows read from a table)";
        kvo::bench::printResult(name.c_str(), bestView, bestPlain, bestCopy, 1.3);
    }
    PQfinish(c);
    kvo::bench::dropCopy(kDb);
    return 0;
}
