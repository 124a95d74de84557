// Benchmark of the grid layer against a real server (run through
// scripts/bench.sh, which starts one and sets KVO_TEST_PGHOST/PORT):
//  1. Export of 100,000 rows x 10 columns to .xlsx through the grid exporter
//     (a DbGrid over a Query) against a bare libxlsxwriter constant-memory
//     loop writing the same values from a bare libpq result. Time of the
//     writing, and peak memory growth over the loaded data; each variant in
//     its own child process (peak RSS from getrusage).
//     The bare loop is the fair baseline (the same cells, values and
//     formats); target at most 1.3 times, memory growth within 20 MB.
//  2. The grid over 1,000,000 rows: shown, scrolled to the end, and a
//     filter-row filter applied, each timed; the filter also on 500,000
//     rows, to show it grows linearly (target: 1M at most 2.2 times 500k).
//     Fair baseline: a plain QTableView over a plain model of a bare libpq
//     result of the same rows, shown, scrolled to the end, and filtered by a
//     loop keeping the rows whose text starts with the same text (case
//     ignored), each repainted; target at most 1.3 times.
#include "common/bench_plain.h"
#include "common/bench_util.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_export.h"
#include "platform/grid/grid_view.h"

#include <QApplication>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

constexpr const char* kDb = "kvo_bench_grid";
// The order of the columns is a contract: childExportBare picks each cell's type by its index
// here, so moving or adding a column means changing its switch too. The "order by" gives both
// exporters the same row order.
constexpr const char* kExportSql =
    "select i, n, t, d, b, f, v, m, u, k from exp100k order by i";
// childPlain filters column index 2 while childGrid filters the field named t, so t has to stay
// third. The text ends without a semicolon because childGrid may append a limit to it.
constexpr const char* kGridSql = "select i, n, t, d, b from g1m order by i";

using kvo::bench::conninfo;
using kvo::bench::maxRssKb;
using kvo::bench::nowMs;
using kvo::bench::run;

kvo::db::ConnectionSettings settings() {
    kvo::db::ConnectionSettings cs = kvo::bench::settings(kDb);
    cs.commandTimeoutSec = 0;
    return cs;
}

// The process id keeps the files of separate children apart; the tag tells the two exporters'
// files apart.
std::string outFile(const char* tag) { return "/tmp/kvo_bench_grid_" + std::to_string(getpid()) + "_" + tag + ".xlsx"; }

// ------------------------------------------------------------ children

// The same values, written by hand: text as is, numbers through strtod,
// dates as Excel dates, Booleans.
int childExportBare() {
    PGconn* c = PQconnectdb(conninfo(kDb).c_str());
    PGresult* r = PQexec(c, kExportSql);
    // A non-zero exit makes runChild stop the whole benchmark, so a failed query never turns into
    // a timing.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) return 1;
    // Taken once the result is in memory. A peak never falls, so peak minus base counts only what
    // the writing adds above the highest point reached while loading.
    const long base = maxRssKb();
    const double t0 = nowMs();
    const std::string path = outFile("bare");
    lxw_workbook_options o{};
    // In this mode libxlsxwriter keeps only the current row in memory and flushes it when a later
    // one starts, so cells must be written row by row, as the loops below do.
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int j = 0; j < cols; ++j) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(j), PQfname(r, j), nullptr);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // A NULL leaves the cell empty. Without this test PQgetvalue would hand over an empty
            // string, and strtod would turn it into a 0.
            if (PQgetisnull(r, i, j)) continue;
            const char* v = PQgetvalue(r, i, j);
            const auto row = static_cast<lxw_row_t>(i + 1);
            const auto col = static_cast<lxw_col_t>(j);
            // Indexes follow kExportSql: i, f and k are plain numbers, n and m money, d a date, b
            // a Boolean, and t, v and u fall to the default as text.
            switch (j) {
            case 0: case 5: case 9: worksheet_write_number(ws, row, col, std::strtod(v, nullptr), nullptr); break;
            case 1: case 7: worksheet_write_number(ws, row, col, std::strtod(v, nullptr), money); break;
            case 3: {
                // Fixed offsets into a YYYY-MM-DD text, with atoi stopping at the dash:
                // "2020-03-07" gives 2020, 3 and 7. Another date style on the server would break
                // this.
                lxw_datetime d{std::atoi(v), std::atoi(v + 5), std::atoi(v + 8), 0, 0, 0};
                worksheet_write_datetime(ws, row, col, &d, date);
                break;
            }
            case 4: worksheet_write_boolean(ws, row, col, v[0] == 't', nullptr); break;
            default: worksheet_write_string(ws, row, col, v, nullptr); break;
            }
        }
    }
    // Closing assembles and zips the file, so it belongs inside the timed span; stopping the clock
    // earlier would leave out much of the work.
    if (workbook_close(wb) != LXW_NO_ERROR) return 1;
    const double t1 = nowMs();
    // Milliseconds, peak KB, base KB: main reads this line with sscanf, so both export children
    // must keep the same order.
    std::printf("%f %ld %ld\n", t1 - t0, maxRssKb(), base);
    std::remove(path.c_str());
    PQclear(r);
    PQfinish(c);
    return 0;
}

// The query is opened and the columns are set before the base and the clock are taken, so that, as
// in the bare child, only the export is measured. The grid is never shown.
int childExportGrid(int argc, char** argv) {
    QApplication app(argc, argv);
    kvo::db::Connection conn(settings());
    kvo::db::Query q(&conn, QString::fromLatin1(kExportSql));
    q.open();
    kvo::grid::DbGrid grid;
    grid.setDataset(&q);
    kvo::grid::GridColumn n(QStringLiteral("n"));
    n.displayFormat = QStringLiteral("#,##0.00");
    kvo::grid::GridColumn m(QStringLiteral("m"));
    m.displayFormat = QStringLiteral("#,##0.00");
    // Same order as the select list, with the money format on n and m only, to match the cells of
    // the bare loop.
    grid.setColumns({{QStringLiteral("i")}, n, {QStringLiteral("t")}, {QStringLiteral("d")}, {QStringLiteral("b")},
                     {QStringLiteral("f")}, {QStringLiteral("v")}, m, {QStringLiteral("u")}, {QStringLiteral("k")}});
    const long base = maxRssKb();
    const double t0 = nowMs();
    const std::string path = outFile("grid");
    kvo::grid::exportGrid(grid, kvo::grid::ExportFormat::Xlsx, QString::fromStdString(path));
    const double t1 = nowMs();
    std::printf("%f %ld %ld\n", t1 - t0, maxRssKb(), base);
    std::remove(path.c_str());
    return 0;
}

// Handling one event can post others, such as a layout followed by a paint, hence several passes.
// The count is fixed; it does not wait until the queue is empty.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Each phase ends where the next begins, so the four times add up to the whole span. With 500000
// rows the statement ends in "order by i limit 500000"; with 1000000 it has no limit.
int childGrid(int argc, char** argv, int rows) {
    QApplication app(argc, argv);
    kvo::db::Connection conn(settings());
    kvo::db::Query q(&conn, QString::fromLatin1(kGridSql) + (rows < 1000000 ? QStringLiteral(" limit %1").arg(rows) : QString()));
    const double t0 = nowMs();
    q.open();
    const double tOpen = nowMs();
    kvo::grid::DbGrid grid;
    grid.resize(1000, 700);
    grid.setDataset(&q);
    grid.setFilterRowVisible(true);
    grid.show();
    settle();
    // repaint() paints at once instead of queueing an update, so the painting falls inside the
    // phase being timed.
    grid.view()->viewport()->repaint();
    const double tShown = nowMs();
    grid.view()->scrollToBottom();
    grid.setCurrentPosition(q.recordCount() - 1);
    settle();
    grid.view()->viewport()->repaint();
    const double tEnd = nowMs();
    grid.setFilterRowText(QStringLiteral("t"), QStringLiteral("name 12"));
    settle();
    grid.view()->viewport()->repaint();
    const double tFilter = nowMs();
    // The row count is read after the filter, so main can compare it with the count from
    // childPlain.
    std::printf("%f %f %f %f %d %ld\n", tOpen - t0, tShown - tOpen, tEnd - tShown, tFilter - tEnd, q.recordCount(),
                maxRssKb());
    return 0;
}

int childPlain(int argc, char** argv) {
    QApplication app(argc, argv);
    PGconn* c = PQconnectdb(conninfo(kDb).c_str());
    PGresult* r = PQexec(c, kGridSql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) return 1;
    // The query has already run here, so the first figure matches the grid's "shown" phase, which
    // starts after its own open.
    const double t0 = nowMs();
    kvo::bench::KeptModel model(r);
    QTableView view;
    view.resize(1000, 700);
    view.setModel(&model);
    view.show();
    settle();
    view.viewport()->repaint();
    const double tShown = nowMs();
    view.scrollToBottom();
    view.setCurrentIndex(model.index(model.rowCount() - 1, 0));
    settle();
    view.viewport()->repaint();
    const double tEnd = nowMs();
    // Over g1m this keeps 12, 120-129, 1200-1299 and so on up to 120000-129999: 1 + 10 + 100 +
    // 1000 + 10000 = 11111 rows.
    model.keep(2, [](const QString& v) { return v.startsWith(QLatin1String("name 12"), Qt::CaseInsensitive); });
    settle();
    view.viewport()->repaint();
    const double tFilter = nowMs();
    std::printf("%f %f %f %d\n", tShown - t0, tEnd - tShown, tFilter - tEnd, model.rowCount());
    view.setModel(nullptr);
    PQfinish(c);
    return 0;
}

// ------------------------------------------------------------ parent

std::string runChild(const char* self, const std::string& mode) {
    const std::string cmd = std::string(self) + " --child " + mode;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[512] = {0};
    std::string out;
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // One failed child ends the run, since a missing figure would spoil the averages and minimums.
    if (pclose(p) != 0) {
        std::fprintf(stderr, "child %s failed\n", mode.c_str());
        std::exit(1);
    }
    return out;
}

// Starts from the postgres database because a server refuses to drop the database a session is
// connected to. The tables are rebuilt on each run and stay on the server afterwards.
void setup() {
    PGconn* c = PQconnectdb(conninfo("postgres").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "no server: %s\n", PQerrorMessage(c));
        std::exit(1);
    }
    run(c, "drop database if exists kvo_bench_grid");
    run(c, "create database kvo_bench_grid");
    PQfinish(c);
    c = PQconnectdb(conninfo(kDb).c_str());
    // Values follow from i alone, so runs are repeatable. Row 3, for example, has n 4.11, d
    // 2020-01-04, b true and m 31.50.
    run(c,
        "create table exp100k as select i, (i * 1.37)::numeric(18,2) as n, 'Denumire articol ' || i as t,"
        " date '2020-01-01' + (i % 2000) as d, i % 3 = 0 as b, i / 7.0::float8 as f, md5(i::text)::varchar(40) as v,"
        " (i % 1000 * 10.5)::numeric(18,2) as m, 'Partener ' || (i % 500) as u, i % 97 as k"
        " from generate_series(1, 100000) i");
    run(c,
        "create table g1m as select i, (i * 1.25)::numeric(18,2) as n, 'name ' || i as t,"
        " date '2020-01-01' + (i % 3000) as d, i % 2 = 0 as b from generate_series(1, 1000000) i");
    // Gives the planner fresh statistics before anything is timed, rather than leaving that to the
    // server's own schedule.
    run(c, "analyze");
    PQfinish(c);
}

}  // namespace

int main(int argc, char** argv) {
    // The program starts itself again for each measurement, because peak memory belongs to a
    // process and would carry over from one variant to the next.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "export-bare") == 0) return childExportBare();
        if (std::strcmp(argv[2], "export-grid") == 0) return childExportGrid(argc, argv);
        if (std::strcmp(argv[2], "grid-1m") == 0) return childGrid(argc, argv, 1000000);
        if (std::strcmp(argv[2], "grid-500k") == 0) return childGrid(argc, argv, 500000);
        if (std::strcmp(argv[2], "plain-1m") == 0) return childPlain(argc, argv);
        return 2;
    }
    setup();
    std::printf("Grid layer benchmark (%ld CPUs online)\n", sysconf(_SC_NPROCESSORS_ONLN));

    double bareMs = 0, gridMs = 0;
    long bareGrow = 0, gridGrow = 0;
    const int runs = 3;
    for (int k = 0; k < runs; ++k) {
        double t;
        long peak, base;
        std::sscanf(runChild(argv[0], "export-bare").c_str(), "%lf %ld %ld", &t, &peak, &base);
        // Times are averaged over the runs, while memory keeps the worst growth seen.
        bareMs += t / runs;
        bareGrow = std::max(bareGrow, peak - base);
        std::sscanf(runChild(argv[0], "export-grid").c_str(), "%lf %ld %ld", &t, &peak, &base);
        gridMs += t / runs;
        gridGrow = std::max(gridGrow, peak - base);
    }
    std::printf("xlsx export 100,000 x 10: peak memory growth over the loaded data: bare %.1f MB, grid exporter %.1f MB"
                " (bound: +20 MB)\n",
                bareGrow / 1024.0, gridGrow / 1024.0);
    // Growth is in KB, so the bound is 20480. It is tested on the grid exporter's own growth, not
    // on its difference from the bare loop.
    bool ok = gridGrow <= 20 * 1024;
    // The call stands left of && so that it runs and prints its result even when an earlier target
    // was missed.
    ok = kvo::bench::printResult("xlsx export of 100,000 rows x 10 columns (fair: bare libxlsxwriter loop)", gridMs,
                                 bareMs, 0, 1.3) && ok;

    // the grid and the plain view, alternating, best of three
    double open = 1e18, shown = 1e18, end = 1e18, filter = 1e18, filter2 = 1e18;
    // Larger than any real time in milliseconds, so the first round replaces it.
    double pShown = 1e18, pEnd = 1e18, pFilter = 1e18;
    int count = 0, pCount = 0, count2 = 0;
    long rss = 0;
    for (int k = 0; k < 3; ++k) {
        double o, s1, e, f;
        std::sscanf(runChild(argv[0], "grid-1m").c_str(), "%lf %lf %lf %lf %d %ld", &o, &s1, &e, &f, &count, &rss);
        // Each phase keeps its own minimum, so the figures reported together may come from
        // different rounds.
        open = std::min(open, o), shown = std::min(shown, s1), end = std::min(end, e), filter = std::min(filter, f);
        std::sscanf(runChild(argv[0], "plain-1m").c_str(), "%lf %lf %lf %d", &s1, &e, &f, &pCount);
        pShown = std::min(pShown, s1), pEnd = std::min(pEnd, e), pFilter = std::min(pFilter, f);
        std::sscanf(runChild(argv[0], "grid-500k").c_str(), "%lf %lf %lf %lf %d %ld", &o, &s1, &e, &f, &count2, &rss);
        filter2 = std::min(filter2, f);
    }
    std::printf("grid over 1,000,000 rows: query %.0f ms; filter keeps %d rows (plain view %d); peak RSS %.0f MB\n", open,
                count, pCount, rss / 1024.0);
    // A fast filter proves nothing if it keeps another number of rows, so a mismatch fails the run
    // whatever the times are.
    if (count != pCount) {
        std::fprintf(stderr, "the grid's filter and the plain filter keep different rows\n");
        ok = false;
    }
    ok = kvo::bench::printResult("grid over 1,000,000 rows: shown (fair: plain QTableView)", shown, pShown, 0, 1.3) && ok;
    ok = kvo::bench::printResult("grid over 1,000,000 rows: scrolled to the end (fair: plain QTableView)", end, pEnd, 0,
                                 1.3) && ok;
    ok = kvo::bench::printResult("grid over 1,000,000 rows: filter-row filter (fair: plain loop and repaint)", filter,
                                 pFilter, 0, 1.3) && ok;
    // Twice the rows should take about twice the time; 2.2 leaves a tenth for noise. If 500,000
    // rows take 100 ms, the million may take 220 ms.
    ok = kvo::bench::printResult("grid filter-row filter, growth 1,000,000 / 500,000 rows (fair: the 500,000-row time)",
                                 filter, filter2, 0, 2.2) && ok;
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");
    return 0;
}
