// Partner register (TfrmPartener) on a copy of the demo company database
// (kvo_bench_part) with 50,000 partners, on KVO_TEST_PGHOST / KVO_TEST_PGPORT.
// Each figure is taken from several alternating rounds, same run:
//  1. the first load: the screen made and shown until the grid has painted
//     its designed query (every partner); fair baseline: the bare designed
//     query shown in a plain QTableView and painted; limit: the bare read.
//     One round first warms both sides (the first window of the process
//     loads its fonts and style; the server's cache is filled) and is not
//     counted; then the order of the three alternates from round to round
//     and each figure is the median of 15 counted rounds (a best-of on a
//     shared machine takes the luckiest of each side, in different rounds;
//     with 9 rounds the ratio still moved between 1.05 and 1.47 from run to
//     run on unchanged code, the server's read being nearly all of both
//     sides: the program's own part, made and painted, is 8-10 ms of it);
//  2. a search ("Mijloc", a text many names contain); fair baseline: the
//     bare search statement with its bound pattern, shown in a plain
//     QTableView and painted; limit: the bare read. Taken as the first
//     load is: a warm-up round not counted, the program and its baselines
//     in turns, the median of 15 counted rounds. It used to be the best of
//     five rounds with the program always first, which moved the ratio
//     between 0.89 and 1.36 from run to run on unchanged code (the search
//     itself is the bare read plus 4-5 ms of the dataset's reopening, the
//     grid's reset and its paint);
//  3. one keystroke of the local filter over the loaded rows; fair
//     baseline: a plain loop over the same loaded rows keeping the names
//     that contain the text (case ignored), its plain view repainted; limit:
//     a bare select of the rows it keeps.
// The fair baselines and limits of 1. and 2. read through the program's own
// server session (the data module's connection, its libpq handle used bare):
// both sides are then served by one server process. Through a second
// session they were not: on a shared machine one of two server processes
// was served 30-40% slower than the other for a whole run (the same
// statement, through bare libpq on each of the two sessions in one run:
// 76 ms on the program's, 56 ms on the other; in other runs the other way
// round), and that, not the program, moved the ratios between 0.62 and
// 1.47 from run to run. The baseline's work is unchanged: the same
// statement, read and painted the same way.
// The limit is the bare read alone, timed as the fair baseline times its
// read: the statement executed and its rows received, the result freed
// after the clock stops (the fair baseline frees its model after the clock
// too). It used to walk every cell of the result for its byte count and
// free the result on the clock, work no reader needs, which put it above
// the fair baseline that also paints.
// Target: each at most 1.3 times the fair baseline.
#include "common/bench_dm.h"
#include "common/bench_plain.h"

#include "core/data/u_dmKvo.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "core/app/u_startup.h"
#include "masterdata/u_frmPartener.h"
#include "platform/db/params.h"
#include "platform/grid/db_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

namespace {

using kvo::bench::median;

constexpr const char* kDb = "kvo_bench_part";
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "5").c_str());
// Counted rounds of the first load and of the search (after the warm-up).
const int kSteadyRounds = std::max(kRounds, 15);

using kvo::bench::nowMs;
using kvo::bench::run;


void report(const char* what, int rows, double screen, double fair, double bare) {
    std::printf("%s: %d rows\n", what, rows);
    kvo::bench::printResult(what, screen, fair, bare, 1.3);
}

// The bare read alone: the statement executed and every row received; the
// result is freed after the clock stops.
double bareReadAloneMs(PGconn* bare, const QString& sql, const kvo::db::Params& params) {
    const double t0 = nowMs();
    PGresult* r = kvo::bench::bareResult(bare, sql, params);
    const double ms = nowMs() - t0;
    if (PQntuples(r) == 0) std::fprintf(stderr, "bare read returned no rows\n");
    PQclear(r);
    return ms;
}


void benchFirstLoad(PGconn* session) {
    const bool detail = kvo::bench::env("KVO_BENCH_DETAIL") == "1";
    std::vector<double> program, fair, limit;
    int rows = 0;
    QSize size;
    auto screen = [&] {
        kvo::screens::destroy(QStringLiteral("frmPartener"));
        const double t0 = nowMs();
        TfrmPartener* f = frmPartener();
        f->show();
        QApplication::processEvents();
        const double ms = nowMs() - t0;
        rows = f->ds.recordCount();
        size = f->size();
        f->hide();
        return ms;
    };
    auto baselines = [&](double* tFair, double* tLimit) {
        *tFair = kvo::bench::bareReadPaintedMs(session, TfrmPartener::designedSql(), {}, size);
        *tLimit = bareReadAloneMs(session, TfrmPartener::designedSql(), {});
    };
    for (int i = 0; i <= kSteadyRounds; ++i) {
        double tProgram = 0, tFair = 0, tLimit = 0;
        kvo::bench::inTurn(i, [&] { tProgram = screen(); }, [&] { baselines(&tFair, &tLimit); });
        if (detail) std::printf("  round %d: program %.1f | fair %.1f | limit %.1f ms\n", i, tProgram, tFair, tLimit);
        if (i == 0) continue;  // the warm-up
        program.push_back(tProgram);
        fair.push_back(tFair);
        limit.push_back(tLimit);
    }
    report("partner register: first load, every partner (fair: bare read in a plain QTableView; limit: bare read)", rows,
           median(program), median(fair), median(limit));
}

void benchSearch(PGconn* session, PGconn* bare) {
    TfrmPartener* f = frmPartener();
    f->show();
    QApplication::processEvents();
    f->cbColoana->setCurrentText(QStringLiteral("partener"));
    f->cbPozitie->setCurrentText(QStringLiteral("Mijloc"));
    f->rbActiv->setChecked(true);
    f->edCauta->setText(QStringLiteral("ner 1"));
    kvo::db::Params params;
    const QString sql = f->searchSql(&params);
    const bool detail = kvo::bench::env("KVO_BENCH_DETAIL") == "1";
    std::vector<double> program, fair, limit;
    int rows = 0;
    for (int i = 0; i <= kSteadyRounds; ++i) {
        double tProgram = 0, tFair = 0, tLimit = 0;
        kvo::bench::inTurn(
            i,
            [&] {
                const double t0 = nowMs();
                f->btnCautaClick();
                QApplication::processEvents();
                tProgram = nowMs() - t0;
                rows = f->ds.recordCount();
            },
            [&] {
                tFair = kvo::bench::bareReadPaintedMs(session, sql, params, f->size());
                tLimit = bareReadAloneMs(session, sql, params);
            });
        if (detail) std::printf("  round %d: program %.1f | fair %.1f | limit %.1f ms\n", i, tProgram, tFair, tLimit);
        if (i == 0) continue;  // the warm-up
        program.push_back(tProgram);
        fair.push_back(tFair);
        limit.push_back(tLimit);
    }
    report("partner register: search \"Mijloc\" \"ner 1\" (fair: bare read in a plain QTableView; limit: bare read)",
           rows, median(program), median(fair), median(limit));

    // The local filter over the loaded rows: one more letter each time.
    double bestKey = 1e18, bestKeyBare = 1e18, bestKeyFair = 1e18;
    int kept = 0, plainKept = 0;
    // The fair baseline's loaded rows: the same search, read bare once.
    kvo::bench::KeptModel plain(kvo::bench::bareResult(bare, sql, params));
    QTableView plainView;
    plainView.resize(f->size());
    plainView.setModel(&plain);
    plainView.show();
    QApplication::processEvents();
    const int nameColumn = [&] {
        for (int c = 0; c < plain.columnCount(); ++c)
            if (plain.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("partener")) return c;
        return 0;
    }();
    auto keepText = [&](const QString& text) {
        plain.keep(nameColumn, [&](const QString& v) { return v.contains(text, Qt::CaseInsensitive); });
        QApplication::processEvents();
        plainView.viewport()->repaint();
    };
    kvo::db::Params p;
    p.set(QStringLiteral("pattern"), kvo::db::Value(QStringLiteral("%ner 12%")));
    const QString keptSql = sql.section(QStringLiteral(" where "), 0, 0) +
                            QStringLiteral(" where lower(partener) like lower(:pattern) and not discontinued order by partener");
    for (int i = 0; i < kRounds; ++i) {
        f->edFiltruPartener->setText(QStringLiteral("ner 1"));
        QApplication::processEvents();
        const double t0 = nowMs();
        f->edFiltruPartener->setText(QStringLiteral("ner 12"));
        QApplication::processEvents();
        bestKey = std::min(bestKey, nowMs() - t0);
        kept = f->ds.recordCount();
        bestKeyBare = std::min(bestKeyBare, bareReadAloneMs(bare, keptSql, p));
        keepText(QStringLiteral("ner 1"));
        const double t1 = nowMs();
        keepText(QStringLiteral("ner 12"));
        bestKeyFair = std::min(bestKeyFair, nowMs() - t1);
        plainKept = plain.rowCount();
    }
    plainView.setModel(nullptr);
    if (kept != plainKept) std::printf("the local filter keeps %d rows, the plain loop %d\n", kept, plainKept);
    report("partner register: local filter keystroke \"ner 12\" (fair: plain loop and repaint; limit: bare select of "
           "the kept rows)",
           kept, bestKey, bestKeyFair, bestKeyBare);
    f->hide();
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* bare = kvo::bench::connectToCopy(kDb);
    run(bare,
        "INSERT INTO partener (partener, cod_cci, discontinued, da_nu_client, adr_localitate, adr_judet, tara, "
        "                      email_adr, telefon, partener_id_ext, data_ins) "
        "SELECT 'Partener ' || g || ' ' || substr(md5(g::text), 1, 8), 'RO' || (1000000 + g), g % 10 = 0, true, "
        "       'Localitate ' || (g % 300), 'Judet ' || (g % 41), 'RO', 'p' || g || '@firma.ro', '07' || lpad(g::text, 8, '0'), "
        "       g, date '2020-01-01' + (g % 1500) "
        "  FROM generate_series(1, 50000) g");
    run(bare, "ANALYZE partener");

    kvo::bench::startDataModule(kDb);

    // The fair baselines and limits of the first load and the search read
    // through the program's own session (see the header).
    PGconn* session = dmKvo->pgConn.handle();
    benchFirstLoad(session);
    benchSearch(session, bare);

    PQfinish(bare);
    return 0;
}
