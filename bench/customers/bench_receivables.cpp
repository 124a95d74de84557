// Receivables benchmark: view_doc_com_rest_ps (remainder at the dates of
// data_list, overdue days, month-end rate, due-period band) read whole over
// 100,000 customer invoices (lei and EUR) with 300,000 allocations, against
// a plain per-document sum of the allocations (documents left-joined to
// their allocations, grouped by document) in the same run. Both are read
// to the client; the pair alternates, best of several rounds. Needs the demo
// databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT (scripts/bench.sh); works
// on a copy.
#include "common/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <thread>

namespace {

constexpr const char* kDb = "kvo_bench_cl";
constexpr int kDocs = 100000;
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

// Milliseconds a query takes with its rows fetched; the row count in *rows.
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

void buildData(PGconn* c) {
    run(c, "UPDATE data_list SET data_sf = '2025-03-31', data_sf_f = '2025-03-31'");
    // invoices over two years, one in four in EUR, due 30 days after issue
    run(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc) "
           "SELECT date '2023-04-01' + (i % 730), 'FactCI', 'B' || i, "
           "       (ARRAY['Alfa Distributie SRL','Alfa Logistic SRL','Gamma Service SRL','O''Neil SRL'])[1 + i % 4], "
           "       CASE WHEN i % 4 = 0 THEN 'EUR' ELSE 'Lei' END, CASE WHEN i % 4 = 0 THEN 4.97 ELSE 1 END, "
           "       1000 + (i % 997), date '2023-04-01' + (i % 730) + 30, '4111', '4111.01' "
           "  FROM generate_series(1, 100000) i");
    // one bank collection a day, three allocations per invoice
    run(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon) "
           "SELECT date '2023-04-01' + d, 'B_Banca', 'BB' || d, 'Alfa Distributie SRL', 'Lei', 0 "
           "  FROM generate_series(0, 760) d");
    run(c, "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) "
           "SELECT date '2023-04-01' + (i % 730) + k * 10, 'B_Banca', 'BB' || ((i % 730) + k * 10), "
           "       date '2023-04-01' + (i % 730), 'FactCI', 'B' || i, 300 "
           "  FROM generate_series(1, 100000) i, generate_series(1, 3) k");
    run(c, "INSERT INTO curs (moneda, data, curs) SELECT 'EUR', date '2023-01-01' + d, 4.9 + (d % 10) / 100.0 "
           "  FROM generate_series(0, 900) d ON CONFLICT DO NOTHING");
    run(c, "VACUUM ANALYZE");
}

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 1;
    std::printf("%u hardware threads, PostgreSQL on %s:%s (loopback)\n", std::thread::hardware_concurrency(),
                env("KVO_TEST_PGHOST", "127.0.0.1").c_str(), env("KVO_TEST_PGPORT", "5432").c_str());
    {
        PGconn* c = PQconnectdb(conninfo("postgres").c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
            return 1;
        }
        run(c, "DROP DATABASE IF EXISTS kvo_bench_cl WITH (FORCE)");
        run(c, "CREATE DATABASE kvo_bench_cl TEMPLATE kvo1");
        PQfinish(c);
    }
    PGconn* c = PQconnectdb(conninfo(kDb).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
        return 1;
    }
    buildData(c);
    std::printf("\nInvoices: %d; documents: %s, allocations: %s\n", kDocs, value(c, "SELECT count(*) FROM doc").c_str(),
                value(c, "SELECT count(*) FROM doc_fin").c_str());

    const std::string viewSql = "SELECT * FROM view_doc_com_rest_ps";
    const std::string plainSql =
        "SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.val_mon, "
        "       d.val_mon - coalesce(sum(f.val_com), 0) AS rest "
        "  FROM doc d LEFT JOIN doc_fin f ON f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc "
        "       AND f.nr_doc_com = d.nr_doc AND f.data_doc_fin <= date '2025-03-31' "
        " WHERE d.data_doc <= date '2025-03-31' "
        " GROUP BY d.data_doc, d.tip_doc, d.nr_doc";
    double bestView = 1e18, bestPlain = 1e18;
    int viewRows = 0, plainRows = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double tv = timedRows(c, viewSql, &viewRows);
        const double tp = timedRows(c, plainSql, &plainRows);
        std::printf("  round %d: view %8.1f ms (%d rows), plain %8.1f ms (%d rows)\n", round + 1, tv, viewRows, tp,
                    plainRows);
        bestView = std::min(bestView, tv);
        bestPlain = std::min(bestPlain, tp);
    }
    std::printf("\nview_doc_com_rest_ps, best of %d : %8.1f ms\n", kRounds, bestView);
    std::printf("plain per-document sum          : %8.1f ms\n", bestPlain);
    std::printf("ratio                           : %.2f\n", bestView / bestPlain);
    PQfinish(c);
    if (env("KVO_BENCH_KEEP") != "1") {
        c = PQconnectdb(conninfo("postgres").c_str());
        run(c, "DROP DATABASE IF EXISTS kvo_bench_cl WITH (FORCE)");
        PQfinish(c);
    }
    return 0;
}
