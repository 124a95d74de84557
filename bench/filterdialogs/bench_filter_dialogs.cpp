// Two-list filter dialogs on a copy of the demo company database
// (kvo_bench_filtru) with 100,000 more articles and 1,000 more accounts, on
// KVO_TEST_PGHOST / KVO_TEST_PGPORT. Each figure is the best of several
// rounds, against a plain insert-select of the same rows through bare libpq
// (same run):
//  1. the article dialog's creation (its script copies every article);
//  2. showing it (both lists opened and painted);
//  3. "OK" with the 99,999 "Articol bench 0..." articles selected (the
//     server's literal list of them, about 2.3 MB of text);
//  4. ">" of 1,000 selected accounts in the account dialog.
// Target: each at most 2 times; the move's statement deletes and inserts the
// rows while both lists follow the move in memory (without being read again)
// and are repainted, so it stays a few times the bare insert-select (a few
// milliseconds).
#include "common/bench_dm.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmFiltruDialogs.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>

namespace {

constexpr const char* kDb = "kvo_bench_filtru";
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "5").c_str());

using kvo::bench::nowMs;
using kvo::bench::run;
using kvo::masterdata::TwoListDialog;

// A plain insert-select of `select` into a fresh temporary table, in ms.
double insertSelectMs(PGconn* bare, const char* select) {
    run(bare, "DROP TABLE IF EXISTS pg_temp.bench_baseline");
    run(bare, (std::string("CREATE TEMP TABLE bench_baseline AS ") + select + " LIMIT 0").c_str());
    const double t0 = nowMs();
    run(bare, (std::string("INSERT INTO bench_baseline ") + select).c_str());
    return nowMs() - t0;
}

void report(const char* what, int rows, double screen, double bare) {
    std::printf("%-40s %7d rows: dialog %8.1f ms, insert-select %8.1f ms, ratio %.2f (target <= 2)\n", what, rows,
                screen, bare, screen / bare);
}

void benchArticles(PGconn* bare) {
    double create = 1e18, show = 1e18, ok = 1e18;
    double createBare = 1e18, okBare = 1e18;
    int rows = 0;
    qint64 selected = 0;
    for (int i = 0; i < kRounds; ++i) {
        kvo::screens::destroy(QStringLiteral("frmFiltruArticol"));
        double t0 = nowMs();
        TwoListDialog* d = kvo::masterdata::frmFiltruArticol();
        create = std::min(create, nowMs() - t0);
        createBare = std::min(createBare, insertSelectMs(bare, "SELECT articol, discontinued FROM articol ORDER BY articol"));

        t0 = nowMs();
        d->openLists();
        d->show();
        QApplication::processEvents();
        show = std::min(show, nowMs() - t0);
        rows = d->dsDisponibile.recordCount();

        // The "Articol bench 0..." articles selected (moved in one statement), then "OK".
        selected = dmKvo->pgConn.exec(
            QStringLiteral("with m as (delete from pg_temp.temp_articol where articol like 'Articol bench 0%' "
                           "returning articol, discontinued) insert into pg_temp.temp_articol_sel "
                           "select articol, discontinued from m"));
        t0 = nowMs();
        d->ok();
        ok = std::min(ok, nowMs() - t0);
        okBare = std::min(okBare, insertSelectMs(bare, "SELECT articol, discontinued FROM articol "
                                                       "WHERE articol LIKE 'Articol bench 0%' ORDER BY articol"));
        d->hide();
    }
    report("article dialog: creation", rows, create, createBare);
    report("article dialog: show", rows, show, createBare);
    report("article dialog: \"OK\" on the selected", static_cast<int>(selected), ok, okBare);
}

void benchAccountMove(PGconn* bare) {
    double move = 1e18, moveBare = 1e18;
    int moved = 0;
    TwoListDialog* d = kvo::masterdata::frmFiltruCont();
    for (int i = 0; i < kRounds; ++i) {
        d->requery();
        d->show();
        QApplication::processEvents();
        auto* view = d->availableGrid()->view();
        view->selectionModel()->clearSelection();
        QItemSelection all;
        kvo::db::Query& ds = d->dsDisponibile;
        const int col = ds.fieldIndex(QStringLiteral("conts"));
        for (int pos = 0; pos < ds.recordCount(); ++pos)
            if (ds.valueAt(ds.physicalRow(pos), col).toString() == QLatin1String("999"))
                all.select(view->model()->index(pos, 0), view->model()->index(pos, 0));
        view->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const double t0 = nowMs();
        d->moveToSelected();
        QApplication::processEvents();
        move = std::min(move, nowMs() - t0);
        moved = d->dsSelectate.recordCount();
        moveBare = std::min(moveBare, insertSelectMs(bare, "SELECT conts, conta, den_conta, discontinued FROM conta "
                                                           "WHERE conts = '999' ORDER BY conts, conta"));
        d->hide();
    }
    report("account dialog: \">\" of 1,000 selected", moved, move, moveBare);
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* bare = kvo::bench::connectToCopy(kDb);
    run(bare,
        "INSERT INTO articol (articol, cod_art, discontinued) "
        "SELECT 'Articol bench ' || lpad(g::text, 6, '0'), 'B' || g, g % 20 = 0 FROM generate_series(1, 100000) g");
    run(bare,
        "INSERT INTO conts (conts, den_conts) VALUES ('999', 'Cont bench') ON CONFLICT DO NOTHING");
    run(bare,
        "INSERT INTO conta (conts, conta, den_conta) "
        "SELECT '999', '999.' || lpad(g::text, 4, '0'), 'Cont analitic ' || g FROM generate_series(1, 1000) g");
    run(bare, "ANALYZE articol");
    run(bare, "ANALYZE conta");

    kvo::bench::startDataModule(kDb);
    benchArticles(bare);
    benchAccountMove(bare);
    PQfinish(bare);
    return 0;
}
