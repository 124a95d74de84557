// VAT journals benchmark: the purchase journal (view_jurnal_cump2007) and
// the sales journal (view_jurnal_vinz2007) of one month read whole over two
// years of documents (100,000 purchase and 100,000 sales invoices, three
// lines each), each against a plain sum per document of that month's lines
// (lines joined to their documents, grouped by document) in the same run.
// The journals are computed per document over every date and restricted to
// the period of data_list before the lines are summed, so a month reads only
// its own documents and their lines. Both sides are read to the client; the pairs alternate, best of
// several rounds. The plain sum is the fair baseline (the same documents and
// amounts); limit: a sequential read of the journal's rows from a table
// holding them. Target: at most 1.3 times the fair baseline. Needs the demo
// databases on KVO_TEST_PGHOST /
// KVO_TEST_PGPORT (scripts/bench.sh); works on a copy.
#include "common/bench_util.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <thread>

namespace {

constexpr const char* kDb = "kvo_bench_vat";
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "5").c_str());

using kvo::bench::env;
using kvo::bench::run;
using kvo::bench::value;

void buildData(PGconn* c) {
    run(c, "UPDATE data_list SET data_incep = '2024-06-01', data_sf = '2024-06-30', data_sf_f = '2024-05-31'");
    for (const char* tip : {"FactFI", "FactCI"}) {
        const std::string t = tip;
        const std::string prefix = t == "FactFI" ? "BJC" : "BJV";
        run(c, ("INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, eu_punct_lucru) "
                "SELECT date '2023-01-01' + (i % 730), '" + t + "', '" + prefix + "' || i, "
                "       (ARRAY['Beta Construct SA','O''Neil SRL','Alfa Distributie SRL','Gamma Service SRL'])[1 + i % 4], "
                "       'Lei', 1, CASE WHEN i % 2 = 0 THEN 'Sediu Bucuresti' ELSE 'Punct lucru Cluj' END "
                "  FROM generate_series(1, 100000) i").c_str());
        run(c, ("INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) "
                "SELECT date '2023-01-01' + (i % 730), '" + t + "', '" + prefix + "' || i, k, 'Ciment', k, 100, "
                "       (ARRAY[19, 9, 5])[k] "
                "  FROM generate_series(1, 100000) i, generate_series(1, 3) k").c_str());
    }
    run(c, "VACUUM ANALYZE");
}

std::string plainSum(const char* tip) {
    return std::string("SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.eu_punct_lucru, "
                       "       sum(round(p.cant * p.pret, 2)) AS baza, sum(round(round(p.cant * p.pret, 2) * p.proc_tva / 100, 2)) AS tva "
                       "  FROM doc d JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc "
                       " WHERE d.data_doc BETWEEN date '2024-06-01' AND date '2024-06-30' AND d.tip_doc = '") +
           tip + "' GROUP BY d.data_doc, d.tip_doc, d.nr_doc";
}

}  // namespace

int main() {
    if (!kvo::bench::serverNamed()) return 1;
    std::printf("%u hardware threads, PostgreSQL on %s:%s (loopback)\n", std::thread::hardware_concurrency(),
                env("KVO_TEST_PGHOST", "127.0.0.1").c_str(), env("KVO_TEST_PGPORT", "5432").c_str());
    PGconn* c = kvo::bench::connectToCopy(kDb);
    buildData(c);
    std::printf("\nDocuments: %s, lines: %s\n", value(c, "SELECT count(*) FROM doc").c_str(),
                value(c, "SELECT count(*) FROM doc_poz").c_str());

    const kvo::bench::QueryPair pairs[] = {
        {"view_jurnal_cump2007 (June 2024)", "SELECT * FROM view_jurnal_cump2007", plainSum("FactFI")},
        {"view_jurnal_vinz2007 (June 2024)", "SELECT * FROM view_jurnal_vinz2007", plainSum("FactCI")},
    };
    run(c, "CREATE TABLE bench_jc AS SELECT * FROM view_jurnal_cump2007");
    run(c, "CREATE TABLE bench_jv AS SELECT * FROM view_jurnal_vinz2007");
    run(c, "VACUUM ANALYZE bench_jc, bench_jv");
    const char* seq[] = {"SELECT * FROM bench_jc", "SELECT * FROM bench_jv"};
    for (int k = 0; k < 2; ++k) {
        const auto& p = pairs[k];
        double best = 1e18, bestBase = 1e18, bestSeq = 1e18;
        int rows = 0, baseRows = 0, seqRows = 0;
        for (int round = 0; round < kRounds; ++round) {
            best = std::min(best, kvo::bench::timedRows(c, p.measured, &rows));
            bestBase = std::min(bestBase, kvo::bench::timedRows(c, p.baseline, &baseRows));
            bestSeq = std::min(bestSeq, kvo::bench::timedRows(c, seq[k], &seqRows));
        }
        std::printf("%s: %d rows (plain sum %d, table %d)\n", p.name, rows, baseRows, seqRows);
        const std::string name = std::string(p.name) + " (fair: plain sum per document; limit: sequential read of its rows)";
        kvo::bench::printResult(name.c_str(), best, bestBase, bestSeq, 1.3);
    }
    PQfinish(c);
    kvo::bench::dropCopy(kDb);
    return 0;
}
