// The period ledger lists on a ledger of 360,000 postings (2025, 30,000 a
// month, 200 analytic accounts), same run:
//  1. the journal register "ListRegJn" of March through the screen's OK to
//     .xlsx (the period written through the guard, the view read in its
//     transaction, the workbook written) against a bare libpq read of the
//     month's postings plus the writer on the same rows (fair baseline);
//     limit: the bare libpq read of those rows alone;
//  2. the analytic account sheets of March (view_contab_fisa_cont: opening
//     balances, both sides of every posting, final balances, 30 columns a
//     row) against a bare scan of the same sides with every column the
//     sheets read (the posting's account, correspondent, date, document,
//     line, text, amounts in the account's currency and in lei, and the
//     account's name and currency) and bare sums of what the opening
//     balances the sheets print are made of: each side of the year's
//     earlier postings grouped by account, in lei and in the account's
//     currency, and the stored opening rows (fair baseline: the plainest
//     reads of what the sheets compute; it used to read 9 of those columns,
//     less than the sheets show: reading the view's own rows back from a
//     table took longer than it; its sums were then of the debit side in lei
//     alone, less than the opening balance a sheet prints on both sides, in
//     lei and in the account's currency, from the stored opening balance
//     and the earlier postings; the final balance is the opening one plus
//     the sides read, left to the reader); limit: a sequential read of the
//     view's rows from a table holding them;
//  3. the general ledger of the year (view_contab_carte_mare: both sides of
//     every posting by month and correspondent account, the opening
//     balances) against the plainest statement that gives its rows (fair
//     baseline): the year's postings summed once by pair of synthetic
//     accounts and day (a posting's lei amount is the same on both of its
//     sides), each sum taken on both sides by month, with the accounts'
//     names and their stored opening balances. It used to sum the postings
//     by pair and extract(month) alone: less than the page prints (no
//     opening balance, no names, the month without its year) and more work
//     per posting than needed (a numeric month worked out for every
//     posting, where a day sum is a plain hash on the stored date and the
//     month is worked out for the few sums); limit: a sequential read of
//     the view's rows from a table holding them. Beside it, the time of the
//     general ledger's function as it stood when the benchmarks were made
//     fair (both sides read in two scans of the postings), kept here as
//     bench_carte_mare_inainte, for the before and after of one run.
// Target: each at most 1.3 times the fair baseline.
// Best of several rounds each; the general ledger, a fraction of a second a
// read, runs three times as many rounds, its three reads in turned order.
// Needs the demo databases on KVO_TEST_PGHOST /
// KVO_TEST_PGPORT (scripts/bench.sh); works on a copy.
#include "common/bench_dm.h"
#include "common/bench_util.h"

#include "accounting/u_frmListeContabilePer_nou.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "fake_chooser.h"
#include "fake_services.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>

namespace {

constexpr const char* kDb = "kvo_bench_ledger";
constexpr int kPostings = 360000;
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;
using kvo::bench::timedRows;


// 60,000 notes of six postings each over 2025, between 200 analytic accounts
// (classes 4, 5, 6 and 7), with opening balances at the end of 2024.
void buildLedger(PGconn* c) {
    run(c, "DELETE FROM doc_contare");
    run(c, "DELETE FROM conta_sold");
    run(c, "INSERT INTO conts (conts, den_conts, tip_conts, prez_sold_bal, clasa_conts)"
           " SELECT s, 'Cont ' || s, 'Bifunctional', 'B', 'Bilant'"
           "   FROM unnest(ARRAY['4011','4111','5125','6028','7048']) s ON CONFLICT DO NOTHING");
    run(c, "INSERT INTO conta (conts, conta, moneda, den_conta)"
           " SELECT s, s || '.' || lpad(g::text, 3, '0'), 'Lei', 'Analitic ' || g"
           "   FROM unnest(ARRAY['4011','4111','5125','6028','7048']) s CROSS JOIN generate_series(1, 40) g"
           " ON CONFLICT DO NOTHING");
    run(c, "INSERT INTO conta_sold (data_sold, conts, conta, sold_db, sold_db_lei, sold_db_recalc, sold_db_lei_recalc)"
           " SELECT '2024-12-31', conts, conta, 1000, 1000, 1000, 1000 FROM conta WHERE conts IN ('4111','5125')"
           "   AND conta LIKE conts || '.%'");
    run(c, ("INSERT INTO doc (data_doc, tip_doc, nr_doc)"
            " SELECT (date '2025-01-01' + (g % 12) * interval '1 month')::date + (g % 28), 'NotaB', 'B-' || g"
            "   FROM generate_series(1, " + std::to_string(kPostings / 6) + ") g").c_str());
    run(c, "INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, conts_db, conta_db, valoare_db,"
           " conts_cr, conta_cr, valoare_cr, jurnal)"
           " SELECT d.data_doc, d.tip_doc, d.nr_doc, k, 'Inregistrare ' || k, v, a.conts, a.conts || '.' || lpad(x::text, 3, '0'),"
           "        v, b.conts, b.conts || '.' || lpad(y::text, 3, '0'), v, 'DIVERSE'"
           "   FROM doc d CROSS JOIN generate_series(1, 6) k"
           "  CROSS JOIN LATERAL (SELECT (1 + (hashtext(d.nr_doc) & 1023) % 40) AS x, (1 + (k * 7) % 40) AS y,"
           "                             round(((hashtext(d.nr_doc || k) & 65535) / 100.0)::numeric, 2) AS v) r"
           "  CROSS JOIN LATERAL (SELECT (ARRAY['4111','6028','5125','4011','6028','5125'])[k] AS conts) a"
           "  CROSS JOIN LATERAL (SELECT (ARRAY['7048','4011','4111','5125','5125','7048'])[k] AS conts) b"
           "  WHERE d.tip_doc = 'NotaB'");
    run(c, "VACUUM ANALYZE");
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* c = kvo::bench::connectToCopy(kDb);
    const double tb = nowMs();
    buildLedger(c);
    std::printf("Ledger: %d postings over 2025, built in %.1f s\n", kPostings, (nowMs() - tb) / 1000.0);

    kvo::bench::companyDataModule(kDb);
    kvo::test::FakeChooser chooser(QStringLiteral("Contabilitate"), QStringLiteral("ListRegJn"));
    kvo::setReportContext(&chooser);
    kvo::test::FakeServices services;
    QTemporaryDir dir;
    TfrmListeContabilePer_nou* screen = frmListeContabilePer_nou();
    screen->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    screen->chbxls->setChecked(true);

    const std::string march = "UPDATE data_list SET data_incep = '2025-03-01', data_sf = '2025-03-31',"
                              " data_incep_bal = '2025-03-01', data_sf_bal = '2025-03-31'";
    const std::string year = "UPDATE data_list SET data_incep = '2025-01-01', data_sf = '2025-12-30'";
    const std::string journal = TfrmListeContabilePer_nou::sqlOf(QStringLiteral("ListRegJn")).toStdString();
    // the limits' tables: the views' rows as they are
    run(c, "BEGIN");
    run(c, march.c_str());
    run(c, "CREATE TABLE bench_fisa AS SELECT * FROM view_contab_fisa_cont");
    run(c, "COMMIT");
    run(c, "BEGIN");
    run(c, year.c_str());
    run(c, "CREATE TABLE bench_cm AS SELECT * FROM view_contab_carte_mare");
    run(c, "COMMIT");
    run(c, "VACUUM ANALYZE bench_fisa, bench_cm");
    // the general ledger's function before it read the postings once; its
    // statement ran without parallel workers then (the opening-balance
    // function it names was not yet marked parallel safe)
    run(c, R"(CREATE FUNCTION bench_carte_mare_inainte(pdata_incep date, pdata_sf date)
RETURNS TABLE (conts varchar(7), den_conts varchar(100), an integer, luna integer, conts_coresp varchar(7),
               rulaj_db_lei numeric(18, 2), rulaj_cr_lei numeric(18, 2), sold_init_db_lei numeric(18, 2),
               sold_init_cr_lei numeric(18, 2))
LANGUAGE plpgsql STABLE SET max_parallel_workers_per_gather = 0 AS $$
BEGIN
    RETURN QUERY
    WITH si AS (SELECT s.conts, sum(s.sold_lei) AS net FROM o_contab_sold_la(pdata_incep - 1) s GROUP BY s.conts),
    d AS (
        SELECT c.conts_db AS conts, c.conts_cr AS coresp, c.data_doc, sum(c.valoare_lei) AS vdb, 0::numeric AS vcr
          FROM doc_contare c WHERE c.data_doc BETWEEN pdata_incep AND pdata_sf GROUP BY 1, 2, 3
        UNION ALL
        SELECT c.conts_cr, c.conts_db, c.data_doc, 0::numeric, sum(c.valoare_lei)
          FROM doc_contare c WHERE c.data_doc BETWEEN pdata_incep AND pdata_sf GROUP BY 1, 2, 3),
    mv AS (SELECT d.conts, d.coresp, date_trunc('month', d.data_doc) AS m, sum(d.vdb) AS vdb, sum(d.vcr) AS vcr
             FROM d GROUP BY 1, 2, 3)
    SELECT mv.conts, k.den_conts, extract(year FROM mv.m)::integer, extract(month FROM mv.m)::integer, mv.coresp,
           mv.vdb::numeric(18, 2), mv.vcr::numeric(18, 2),
           greatest(coalesce(si.net, 0), 0)::numeric(18, 2), greatest(-coalesce(si.net, 0), 0)::numeric(18, 2)
      FROM mv
      LEFT JOIN si ON si.conts = mv.conts
      LEFT JOIN conts k ON k.conts = mv.conts;
END
$$)");
    double bestRead = 1e30, bestFisaSeq = 1e30, bestCmSeq = 1e30;
    double bestOk = 1e30, bestBare = 1e30, bestSheets = 1e30, bestSheetsBare = 1e30, bestCm = 1e30, bestCmBare = 1e30;
    double bestCmBefore = 1e30;
    int rows = 0, sheetRows = 0, cmRows = 0, cmBeforeRows = 0;
    // One round of the general ledger: the view, its fair baseline and the
    // function as it was, the order turned each round (none always runs
    // after the same one).
    const auto ledgerRound = [&](int round) {
        double tCm = 0, tCmBare = 0, tCmBefore = 0;
        const auto program = [&] {
            run(c, "BEGIN");
            run(c, year.c_str());
            tCm = timedRows(c, "SELECT * FROM view_contab_carte_mare", &cmRows);
            run(c, "COMMIT");
        };
        const auto fair = [&] {
            tCmBare =
                timedRows(c, "WITH z AS (SELECT conts_db, conts_cr, data_doc, sum(valoare_lei) AS v FROM doc_contare"
                             "            WHERE data_doc BETWEEN '2025-01-01' AND '2025-12-31' GROUP BY 1, 2, 3),"
                             " s AS (SELECT conts, sum(sold_db_lei - sold_cr_lei) AS net FROM conta_sold"
                             "        WHERE data_sold = '2024-12-31' GROUP BY 1)"
                             " SELECT x.conts, k.den_conts, date_trunc('month', x.data_doc::timestamp), x.coresp,"
                             "        sum(x.db), sum(x.cr), s.net"
                             "   FROM (SELECT conts_db AS conts, conts_cr AS coresp, data_doc, v AS db, 0 AS cr FROM z"
                             "         UNION ALL SELECT conts_cr, conts_db, data_doc, 0, v FROM z) x"
                             "   LEFT JOIN s ON s.conts = x.conts LEFT JOIN conts k ON k.conts = x.conts"
                             "  GROUP BY 1, 2, 3, 4, 7");
        };
        const auto before = [&] {
            tCmBefore =
                timedRows(c, "SELECT * FROM bench_carte_mare_inainte('2025-01-01', '2025-12-31')", &cmBeforeRows);
        };
        if (round % 2 == 0) {
            program();
            fair();
            before();
        } else {
            before();
            fair();
            program();
        }
        bestCm = std::min(bestCm, tCm);
        bestCmBare = std::min(bestCmBare, tCmBare);
        bestCmBefore = std::min(bestCmBefore, tCmBefore);
        return std::tuple{tCm, tCmBare, tCmBefore};
    };
    for (int round = 0; round < kRounds; ++round) {
        // 1. the journal's Excel path, and its baseline
        services.clear();
        services.fileAnswers = {dir.filePath(QStringLiteral("jurnal"))};
        double t0 = nowMs();
        screen->runOk();
        const double tOk = nowMs() - t0;
        if (services.texts().isEmpty() || !services.texts().last().startsWith(QStringLiteral("Exportat in"))) {
            std::fprintf(stderr, "export failed\n");
            return 1;
        }
        kvo::db::Query same(&dmKvo->conKvo, QString::fromStdString(
                                                "select * from doc_contare where data_doc between '2025-03-01' and '2025-03-31'"
                                                " order by data_doc, tip_doc, nr_doc, scv"));
        t0 = nowMs();
        same.open();
        rows = same.recordCount();
        kvo::writeDatasetToXlsx(same, dir.filePath(QStringLiteral("bare.xlsx")));
        const double tBare = nowMs() - t0;
        same.close();
        bestRead = std::min(bestRead, timedRows(c, "select * from doc_contare where data_doc between '2025-03-01' and "
                                                   "'2025-03-31' order by data_doc, tip_doc, nr_doc, scv"));
        bestFisaSeq = std::min(bestFisaSeq, timedRows(c, "SELECT * FROM bench_fisa"));
        bestCmSeq = std::min(bestCmSeq, timedRows(c, "SELECT * FROM bench_cm"));
        // 2. the account sheets of March against bare scans
        run(c, "BEGIN");
        run(c, march.c_str());
        const double tSheets = timedRows(c, "SELECT * FROM view_contab_fisa_cont", &sheetRows);
        run(c, "COMMIT");
        const double tSheetsBare =
            timedRows(c, "SELECT c.conts_db, c.conta_db, a.den_conta, a.moneda, c.data_doc, c.tip_doc, c.nr_doc, c.scv,"
                         " c.explicatie, c.conts_cr, c.conta_cr, c.valoare_db, c.valoare_lei"
                         " FROM doc_contare c LEFT JOIN conta a ON a.conts = c.conts_db AND a.conta = c.conta_db"
                         " WHERE c.data_doc BETWEEN '2025-03-01' AND '2025-03-31'"
                         " UNION ALL SELECT c.conts_cr, c.conta_cr, a.den_conta, a.moneda, c.data_doc, c.tip_doc, c.nr_doc,"
                         " c.scv, c.explicatie, c.conts_db, c.conta_db, c.valoare_cr, c.valoare_lei"
                         " FROM doc_contare c LEFT JOIN conta a ON a.conts = c.conts_cr AND a.conta = c.conta_cr"
                         " WHERE c.data_doc BETWEEN '2025-03-01' AND '2025-03-31'") +
            timedRows(c, "SELECT conts_db, conta_db, sum(valoare_lei), sum(valoare_db) FROM doc_contare"
                         " WHERE data_doc BETWEEN '2025-01-01' AND '2025-02-28' GROUP BY 1, 2") +
            timedRows(c, "SELECT conts_cr, conta_cr, sum(valoare_lei), sum(valoare_cr) FROM doc_contare"
                         " WHERE data_doc BETWEEN '2025-01-01' AND '2025-02-28' GROUP BY 1, 2") +
            timedRows(c, "SELECT conts, conta, sold_db, sold_cr, sold_db_lei, sold_cr_lei FROM conta_sold"
                         " WHERE data_sold = '2024-12-31'");
        // 3. the general ledger of the year, the fair baseline and the function before
        const auto [tCm, tCmBare, tCmBefore] = ledgerRound(round);
        std::printf("  round %d: journal OK %7.1f ms, bare %7.1f | sheets %7.1f, bare %7.1f | ledger %7.1f, bare %7.1f,"
                    " before %7.1f\n",
                    round + 1, tOk, tBare, tSheets, tSheetsBare, tCm, tCmBare, tCmBefore);
        bestOk = std::min(bestOk, tOk);
        bestBare = std::min(bestBare, tBare);
        bestSheets = std::min(bestSheets, tSheets);
        bestSheetsBare = std::min(bestSheetsBare, tSheetsBare);
    }
    // the general ledger's three reads take a fraction of a second: more
    // rounds of them, so that a pause of the shared machine in one round
    // does not decide the figure
    for (int round = kRounds; round < 3 * kRounds; ++round) {
        const auto [tCm, tCmBare, tCmBefore] = ledgerRound(round);
        std::printf("  ledger round %d: %7.1f ms, bare %7.1f, before %7.1f\n", round + 1, tCm, tCmBare, tCmBefore);
    }
    std::printf("\nbest of %d (the general ledger of %d): journal %d rows, account sheets %d rows, general ledger %d rows\n",
                kRounds, 3 * kRounds, rows, sheetRows, cmRows);
    kvo::bench::printResult("\"ListRegJn\" March to .xlsx (fair: bare read + writer; limit: the bare read)", bestOk,
                            bestBare, bestRead, 1.3);
    kvo::bench::printResult("view_contab_fisa_cont March (fair: bare sides with the sheets' columns + earlier sums; limit: "
                            "sequential read of its rows)",
                            bestSheets, bestSheetsBare, bestFisaSeq, 1.3);
    kvo::bench::printResult("view_contab_carte_mare 2025 (fair: bare grouped scan; limit: sequential read of its rows)",
                            bestCm, bestCmBare, bestCmSeq, 1.3);
    std::printf("general ledger 2025: %.1f ms, before (two scans of the postings) %.1f ms (%d rows): %.2fx\n", bestCm,
                bestCmBefore, cmBeforeRows, bestCm / bestCmBefore);
    // the same rows as before, to the cent (bench_cm holds the view's rows)
    const std::string differ = kvo::bench::value(
        c, "SELECT count(*) FROM ((SELECT * FROM bench_carte_mare_inainte('2025-01-01', '2025-12-31')"
           " EXCEPT ALL SELECT conts, den_conts, an, luna, conts_coresp, rulaj_db_lei, rulaj_cr_lei, sold_init_db_lei,"
           " sold_init_cr_lei FROM bench_cm) UNION ALL (SELECT conts, den_conts, an, luna, conts_coresp, rulaj_db_lei,"
           " rulaj_cr_lei, sold_init_db_lei, sold_init_cr_lei FROM bench_cm"
           " EXCEPT ALL SELECT * FROM bench_carte_mare_inainte('2025-01-01', '2025-12-31'))) x");
    const int rc = differ == "0" && cmBeforeRows == cmRows ? 0 : 1;
    if (rc) std::fprintf(stderr, "the general ledger's rows differ from before: %s rows\n", differ.c_str());

    kvo::screens::destroy(QStringLiteral("frmListeContabilePer_nou"));
    kvo::setReportContext(nullptr);
    delete dmKvo;
    dmKvo = nullptr;
    PQfinish(c);
    kvo::bench::dropCopy(kDb);
    return rc;
}
