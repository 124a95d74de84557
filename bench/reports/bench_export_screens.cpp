// The trial-balance export screen ("rCoBalanta_A": prefix, footer and group
// sums of ten amounts) over N = 1,000,000 balance rows (a copy of the demo
// database whose view is a plain table of that shape), same run:
//  1. "Cauta" (period written through the guard, rows read in its
//     transaction, the grid filled); fair baseline: a bare libpq read of the
//     same SQL; target: at most 1.3 times. The median of every "Cauta" and
//     bare read of the rounds, after one warm-up pair at each size that is
//     not counted: 750,000 / rows pairs a round, at least one and at most
//     three (three at N/4, one at N), the two in turns (which goes first
//     changes from pair to pair, "Cauta" first in a round's first and last
//     pair: the sums and the filter after them start, as they always did,
//     right after the bare read; at N, one pair a round, "Cauta" first).
//     The best of three rounds, "Cauta" always first, moved the N/4 figure
//     30-40% between two runs of unchanged code: the first read after the
//     table was made was always "Cauta", and on a shared machine three
//     reads of a second each are too few for the best of one side against
//     the best of the other;
//  2. "Export Grid" to .xlsx through the export dialog; fair baseline: the
//     grid exporter alone on the same grid; target: at most 1.1 times, peak
//     memory within 20 MB over the dataset;
//  3. a filter-row text and the footer and group sums on N/4 and on N rows;
//     target: N at most 4.4 times N/4 (linear).
// Best of KVO_BENCH_ROUNDS rounds for the other figures.
// The two exports of a round start from the same grid: its footer sums
// already worked out, as on the operator's screen, where the footer row
// shows them from "Cauta" on (this screen is never shown, and the filter
// step before the exports clears them: the export that came first used to
// work them out over every row and the other found them ready). Their order
// alternates from round to round: the one right after the bare read of N
// rows (its memory just given back) and the previous workbook's writes to
// disk used to be always the dialog.
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT
// (scripts/bench.sh). KVO_BENCH_EXPORT_N sets N.
#include "common/bench_dm.h"
#include "common/bench_util.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/screens/u_screens.h"
#include "fake_services.h"
#include "reports/u_exportScreen.h"

#include "platform/grid/db_grid.h"
#include "platform/grid/grid_export.h"

#include <QApplication>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using kvo::bench::median;

constexpr const char* kDb = "kvo_bench_export";
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());
const int kN = std::atoi(kvo::bench::env("KVO_BENCH_EXPORT_N", "1000000").c_str());

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;

double timedRead(PGconn* c, const std::string& sql) {
    const double t0 = nowMs();
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n%s\n", sql.c_str(), PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
    return nowMs() - t0;
}

// `rows` balance rows of the view's shape: 50 synthetic accounts, analytics below them.
void buildBalance(PGconn* c, int rows) {
    run(c, "DROP TABLE IF EXISTS bench_balanta");
    run(c, ("CREATE TABLE bench_balanta AS SELECT date '2025-01-01' AS data_incep_bal, date '2025-03-31' AS data_sf_bal,"
            " (401 + g % 50)::text AS conts, (401 + g % 50)::text || '.' || lpad((g / 50)::text, 6, '0') AS conta,"
            " 'Cont ' || g AS den_conta, 'Lei'::varchar(3) AS moneda,"
            " round((g % 997)::numeric, 2) AS sold_db_init_lei, round((g % 991)::numeric, 2) AS sold_cr_init_lei,"
            " 0::numeric AS total_rulaj_db_ant_lei, 0::numeric AS total_rulaj_cr_ant_lei,"
            " round((g % 983)::numeric / 3, 2) AS rulaj_db_lei, round((g % 977)::numeric / 7, 2) AS rulaj_cr_lei,"
            " round((g % 983)::numeric / 3, 2) AS total_rulaj_db_lei, round((g % 977)::numeric / 7, 2) AS total_rulaj_cr_lei,"
            " round((g % 997)::numeric + (g % 983)::numeric / 3, 2) AS total_sume_db_lei,"
            " round((g % 991)::numeric + (g % 977)::numeric / 7, 2) AS total_sume_cr_lei,"
            " 0::numeric AS sold_db_lei, 0::numeric AS sold_cr_lei,"
            " round((g % 997)::numeric, 2) AS sold_db_lei_recalc, round((g % 991)::numeric, 2) AS sold_cr_lei_recalc"
            " FROM generate_series(1, " + std::to_string(rows) + ") g").c_str());
    run(c, "ANALYZE bench_balanta");
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* c = kvo::bench::connectToCopy(kDb);
    kvo::bench::companyDataModule(kDb);
    kvo::test::FakeServices services;
    QTemporaryDir dir;

    // the member's descriptor over the plain table of the view's shape
    kvo::reports::ExportDescriptor d = *kvo::reports::exportDescriptor(QStringLiteral("frmExportExcelBalA"));
    d.sql.replaceInStrings(QStringLiteral("from view_contab_bal_balanta_a_prez_sold v"), QStringLiteral("from bench_balanta v"));
    const std::string bare =
        d.sql.join(QLatin1Char('\n')).replace(QStringLiteral(":pContS"), QStringLiteral("'%'")).toStdString();

    double sums[2] = {0, 0}, filters[2] = {0, 0};
    int sizeIndex = 0;
    for (const int rows : {kN / 4, kN}) {
        buildBalance(c, rows);
        kvo::reports::ExportScreen screen(d);
        screen.setPeriod(QDate(2025, 1, 1), QDate(2025, 3, 31));
        double bestDialog = 1e30, bestExporter = 1e30, bestFilter = 1e30, bestSums = 1e30;
        std::vector<double> searches, bareReads;
        long rssBefore = 0, rssExport = 0;
        const int pairs = std::clamp(750000 / std::max(rows, 1), 1, 3);
        // One "Cauta" and one bare read, "Cauta" first for an even `pair`;
        // false when the search failed.
        const auto searchAndBare = [&](int pair, double* tSearch, double* tBare) {
            bool ok = true;
            const auto program = [&] {
                const double t0 = nowMs();
                ok = screen.search();
                *tSearch = nowMs() - t0;
            };
            kvo::bench::inTurn(pair, program, [&] { *tBare = timedRead(c, bare); });
            if (!ok) std::fprintf(stderr, "search failed: %s\n", services.texts().join('|').toStdString().c_str());
            return ok;
        };
        {
            double warmSearch = 0, warmBare = 0;  // the warm-up pair: not counted
            if (!searchAndBare(0, &warmSearch, &warmBare)) return 1;
        }
        for (int round = 0; round < kRounds; ++round) {
            std::string searchText, bareText;
            for (int k = 0; k < pairs; ++k) {
                double tSearch = 0, tBare = 0;
                if (!searchAndBare(k, &tSearch, &tBare)) return 1;
                searches.push_back(tSearch);
                bareReads.push_back(tBare);
                char buf[32];
                std::snprintf(buf, sizeof buf, " %8.1f", tSearch);
                searchText += buf;
                std::snprintf(buf, sizeof buf, " %8.1f", tBare);
                bareText += buf;
            }
            // the sums: footer and, grouped by the synthetic account, group footers
            double t0 = nowMs();
            screen.cxGrid1->setGroupFields({QStringLiteral("conts")});
            (void)screen.cxGrid1->footerText(QStringLiteral("rulaj_db_lei"));
            const double tSums = nowMs() - t0;
            screen.cxGrid1->setGroupFields({});
            // a filter-row text
            t0 = nowMs();
            screen.cxGrid1->setFilterRowVisible(true);
            screen.cxGrid1->setFilterRowText(QStringLiteral("den_conta"), QStringLiteral("Cont 12"));
            screen.cxGrid1->applyPendingFilter();
            (void)screen.dsView.recordCount();
            const double tFilter = nowMs() - t0;
            screen.cxGrid1->setFilterRowText(QStringLiteral("den_conta"), QString());
            screen.cxGrid1->applyPendingFilter();
            screen.cxGrid1->setFilterRowVisible(false);
            // "Export Grid" through the dialog, and the exporter alone, in
            // turns first; both from a grid whose footer sums are worked out
            const auto footerShown = [&] {
                for (const kvo::grid::SummaryItem& s : screen.cxGrid1->footerSummaries())
                    (void)screen.cxGrid1->footerText(s.field);
            };
            double tDialog = 0, tExporter = 0;
            const auto dialog = [&] {
                footerShown();
                // the peak so far is the bare read of N rows: start it again
                // from what the loaded grid holds
                kvo::bench::resetPeakRss();
                rssBefore = kvo::bench::maxRssKb();
                services.fileAnswers = {dir.filePath(QStringLiteral("dialog"))};
                QTimer::singleShot(0, [] { frm_Export_Grid()->btnExportaClick(); });
                const double t = nowMs();
                screen.exportGrid();
                tDialog = nowMs() - t;
                rssExport = kvo::bench::maxRssKb();
            };
            const auto alone = [&] {
                footerShown();
                const double t = nowMs();
                kvo::grid::exportGrid(*screen.cxGrid1, kvo::grid::ExportFormat::Xlsx,
                                      dir.filePath(QStringLiteral("alone.xlsx")));
                tExporter = nowMs() - t;
            };
            kvo::bench::inTurn(round, dialog, alone);
            services.clear();
            bestSums = std::min(bestSums, tSums);
            bestFilter = std::min(bestFilter, tFilter);
            bestDialog = std::min(bestDialog, tDialog);
            bestExporter = std::min(bestExporter, tExporter);
            std::printf("  %d rows, round %d: Cauta%s | bare%s | sums %7.1f | filter %7.1f |"
                        " Export Grid %8.1f | exporter %8.1f ms\n",
                        rows, round + 1, searchText.c_str(), bareText.c_str(), tSums, tFilter, tDialog, tExporter);
        }
        std::printf("\n%d rows: \"Cauta\" and the bare read, median of %d each; the rest best of %d; peak memory during export +%ld KB over the loaded dataset (bound: "
                    "+20480 KB)\n",
                    rows, int(searches.size()), kRounds, rssExport - rssBefore);
        const std::string n = std::to_string(rows);
        kvo::bench::printResult(("export screen \"Cauta\", " + n + " rows (fair: bare read of the same SQL)").c_str(),
                                median(searches), median(bareReads), 0, 1.3);
        kvo::bench::printResult(("export screen \"Export Grid\", " + n + " rows (fair: the grid exporter alone)").c_str(),
                                bestDialog, bestExporter, 0, 1.1);
        sums[sizeIndex] = bestSums;
        filters[sizeIndex] = bestFilter;
        ++sizeIndex;
    }
    kvo::bench::printResult("export screen footer and group sums, growth N / (N/4) rows (fair: the time at N/4)", sums[1],
                            sums[0], 0, 4.4);
    kvo::bench::printResult("export screen filter-row text, growth N / (N/4) rows (fair: the time at N/4)", filters[1],
                            filters[0], 0, 4.4);
    delete dmKvo;
    dmKvo = nullptr;
    PQfinish(c);
    kvo::bench::dropCopy(kDb);
    return 0;
}
