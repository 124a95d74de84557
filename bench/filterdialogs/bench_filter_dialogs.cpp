// Two-list filter dialogs on a copy of the demo company database
// (kvo_bench_filtru) with 100,000 more articles and 1,000 more accounts, on
// KVO_TEST_PGHOST / KVO_TEST_PGPORT. Each figure is the median of
// KVO_BENCH_ROUNDS (default 15) rounds after one warm-up round that is not
// counted, the program and its baseline run in turns (which of the two goes
// first changes from round to round), same run. The best of five rounds used
// to move these figures 30-60% between two runs of unchanged code: the
// first dialog made in the process pays for the widgets' first use (several
// times the figure of the later ones), and on a shared machine the best of
// the program against the best of the baseline picks two different moments.
//  1. the article dialog's creation (its script drops the tables of the
//     dialog made before, copies every article in key order into the
//     available table and makes the empty selected table); fair baseline:
//     the same two tables dropped and made again by one script through bare
//     libpq (the filled one by create-as-select in the same order, the empty
//     one beside it) and a plain dialog with two table views made; limit:
//     a plain insert-select of the same rows into a table made before the
//     clock starts. The baseline used to be that insert-select alone: it
//     made neither table, while the operator's dialog needs both made anew
//     in the session each time it is created;
//  2. showing it (both lists opened and painted); fair baseline: the bare
//     read of the same rows shown in a plain QTableView and painted; limit:
//     the insert-select of 1.;
//  3. "OK" with the 99,999 "Articol bench 0..." articles selected (the
//     server's literal list of them, about 2.3 MB of text); fair baseline:
//     the same list's statement read through bare libpq over a temporary
//     table of the same selected rows; limit: a plain insert-select of them;
//  4. ">" of 1,000 selected accounts in the account dialog: what the user
//     waits on is both lists repainted after the move, so the fair baseline
//     is two plain QTableViews over plain models of the same rows, the same
//     1,000 rows moved from one to the other and both repainted; limit: the
//     server's part, a plain insert-select of the moved rows.
// Target: each at most 1.3 times the fair baseline.
// The article dialog's baselines and limits (1.-3.) run in the dialog's
// own server session (the data module's connection, its libpq handle used
// bare), each side dropping and making the tables the other made before it,
// as the dialog's script does with its own of the round before. They used
// to run in a second session, and the two server processes were served
// differently for whole runs on a shared machine: the creation measured
// 0.62 in one run and 1.40 in another on unchanged code, with the same
// script on both sides. In one session the two sides track each other
// round by round (creation 1.03 and 0.97 in two runs): the dialog's own
// part is its widgets (1.5 ms), the rest is the same script. The limit's
// table is dropped as soon as it is timed: left in the session it held
// 100,000 rows of the session's temporary buffers through the next round's
// creation and "OK".
// KVO_BENCH_DETAIL=1 also prints each counted round's figures (program /
// fair baseline) of the article dialog: its creation is the creation
// script (1-2 ms of it are the dialog's widgets), the same script the fair
// baseline runs, so its figure moves with the server as the baseline's does.
#include "common/bench_dm.h"
#include "common/bench_plain.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmFiltruDialogs.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>
#include <cstdio>
#include <libpq-fe.h>

namespace {

using kvo::bench::inTurn;

constexpr const char* kDb = "kvo_bench_filtru";
const int kRounds = std::max(1, std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "15").c_str()));

using kvo::bench::nowMs;
using kvo::bench::run;
using kvo::masterdata::TwoListDialog;

// A plain insert-select of `select` into a fresh temporary table, in ms;
// the table is dropped after the clock (see the header).
double insertSelectMs(PGconn* bare, const char* select) {
    run(bare, "DROP TABLE IF EXISTS pg_temp.bench_baseline");
    run(bare, (std::string("CREATE TEMP TABLE bench_baseline AS ") + select + " LIMIT 0").c_str());
    const double t0 = nowMs();
    run(bare, (std::string("INSERT INTO bench_baseline ") + select).c_str());
    const double ms = nowMs() - t0;
    run(bare, "DROP TABLE pg_temp.bench_baseline");
    return ms;
}

// The figures of the counted rounds, and their median (the mean of the two
// middle ones for an even count).
struct Figures {
    std::vector<double> ms;
    void add(int round, double v) {
        if (round > 0) ms.push_back(v);  // round 0 is the warm-up
    }
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
};

void report(const char* what, int rows, double screen, double fair, double limit) {
    std::printf("%s: %d rows\n", what, rows);
    kvo::bench::printResult(what, screen, fair, limit, 1.3);
}

// A plain list of rows for the move's baseline.
class RowsModel : public QAbstractTableModel {
public:
    std::vector<std::array<QString, 4>> rows;
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 4; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return rows[size_t(i.row())][size_t(i.column())];
    }
    // Takes rows [from, from + n) out; returns them.
    std::vector<std::array<QString, 4>> take(int from, int n) {
        beginRemoveRows({}, from, from + n - 1);
        std::vector<std::array<QString, 4>> out(rows.begin() + from, rows.begin() + from + n);
        rows.erase(rows.begin() + from, rows.begin() + from + n);
        endRemoveRows();
        return out;
    }
    // Puts rows in at their place in the order of the first two columns.
    void put(const std::vector<std::array<QString, 4>>& in) {
        if (in.empty()) return;
        auto at = std::lower_bound(rows.begin(), rows.end(), in.front(), [](const auto& a, const auto& b) {
            return std::tie(a[0], a[1]) < std::tie(b[0], b[1]);
        });
        const int pos = int(at - rows.begin());
        beginInsertRows({}, pos, pos + int(in.size()) - 1);
        rows.insert(at, in.begin(), in.end());
        endInsertRows();
    }
};

// Two plain views, the 1,000 accounts "999" moved from the first to the
// second and both repainted; milliseconds of the move and repaint.
double plainMoveMs(PGconn* bare, QSize size) {
    PGresult* r = PQexec(bare, "SELECT conts, conta, den_conta, discontinued FROM conta ORDER BY conts, conta");
    RowsModel available, selected;
    for (int i = 0; i < PQntuples(r); ++i)
        available.rows.push_back({QString::fromUtf8(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1)),
                                  QString::fromUtf8(PQgetvalue(r, i, 2)), QString::fromUtf8(PQgetvalue(r, i, 3))});
    PQclear(r);
    QTableView a, b;
    a.resize(size.width() / 2, size.height());
    b.resize(size.width() / 2, size.height());
    a.setModel(&available);
    b.setModel(&selected);
    a.show();
    b.show();
    QApplication::processEvents();
    int from = -1, n = 0;
    for (int i = 0; i < int(available.rows.size()); ++i)
        if (available.rows[size_t(i)][0] == QLatin1String("999")) {
            if (from < 0) from = i;
            ++n;
        }
    const double t0 = nowMs();
    selected.put(available.take(from, n));
    QApplication::processEvents();
    a.viewport()->repaint();
    b.viewport()->repaint();
    const double ms = nowMs() - t0;
    a.setModel(nullptr);
    b.setModel(nullptr);
    return ms;
}

// The fair baseline of the article dialog's creation: the two tables
// dropped and made again in one script, as the dialog's own. They have the
// dialog's names in the bare session, so that the script drops what the
// dialog's drops: the tables of the round before, the selected one filled by
// that round's "OK" baseline.
constexpr const char* kPlainArticleTables =
    "DROP TABLE IF EXISTS pg_temp.temp_articol;\n"
    "DROP TABLE IF EXISTS pg_temp.temp_articol_sel;\n"
    "CREATE TEMP TABLE temp_articol AS SELECT articol, discontinued FROM articol ORDER BY articol;\n"
    "CREATE TEMP TABLE temp_articol_sel AS SELECT articol, discontinued FROM articol WHERE false;\n";

void benchArticles(PGconn* session) {
    Figures create, createFair, createBare, show, showFair, ok, okFair, okBare;
    int rows = 0;
    qint64 selected = 0;
    TwoListDialog* d = nullptr;
    QSize shown;  // the dialog's size once shown (the warm-up round shows it first)
    for (int i = 0; i <= kRounds; ++i) {
        inTurn(
            i,
            [&] {
                kvo::screens::destroy(QStringLiteral("frmFiltruArticol"));
                const double t0 = nowMs();
                d = kvo::masterdata::frmFiltruArticol();
                create.add(i, nowMs() - t0);
            },
            [&] {
                const double t0 = nowMs();
                run(session, kPlainArticleTables);
                QDialog plain;
                auto* layout = new QHBoxLayout(&plain);
                layout->addWidget(new QTableView(&plain));
                layout->addWidget(new QPushButton(QStringLiteral(">"), &plain));
                layout->addWidget(new QTableView(&plain));
                createFair.add(i, nowMs() - t0);
            });
        createBare.add(i, insertSelectMs(session, "SELECT articol, discontinued FROM articol ORDER BY articol"));

        inTurn(
            i,
            [&] {
                const double t0 = nowMs();
                d->openLists();
                d->show();
                QApplication::processEvents();
                show.add(i, nowMs() - t0);
                rows = d->dsDisponibile.recordCount();
                shown = d->size();
            },
            [&] {
                showFair.add(i, kvo::bench::bareReadPaintedMs(
                                    session, QStringLiteral("SELECT articol, discontinued FROM articol ORDER BY articol"), {},
                                    QSize(shown.width() / 2, shown.height())));
            });

        // The "Articol bench 0..." articles selected (moved in one statement), then "OK".
        selected = dmKvo->pgConn.exec(
            QStringLiteral("with m as (delete from pg_temp.temp_articol where articol like 'Articol bench 0%' "
                           "returning articol, discontinued) insert into pg_temp.temp_articol_sel "
                           "select articol, discontinued from m"));
        inTurn(
            i,
            [&] {
                const double t0 = nowMs();
                d->ok();
                ok.add(i, nowMs() - t0);
            },
            [&] {
                // the same literal list over the same selected rows, in the same session
                run(session, "DROP TABLE IF EXISTS pg_temp.temp_articol_sel");
                run(session, "CREATE TEMP TABLE temp_articol_sel AS SELECT articol, discontinued FROM articol "
                          "WHERE articol LIKE 'Articol bench 0%'");
                const QByteArray listSql = d->descriptor().resultSql().toUtf8();
                okFair.add(i, kvo::bench::timedRows(session, listSql.toStdString()));
            });
        okBare.add(i, insertSelectMs(session, "SELECT articol, discontinued FROM articol "
                                           "WHERE articol LIKE 'Articol bench 0%' ORDER BY articol"));
        d->hide();
        if (getenv("KVO_BENCH_DETAIL") && i > 0)
            std::printf("  round %2d: creation %.1f / %.1f ms, show %.1f / %.1f ms, OK %.1f / %.1f ms\n", i,
                        create.ms.back(), createFair.ms.back(), show.ms.back(), showFair.ms.back(), ok.ms.back(),
                        okFair.ms.back());
    }
    report("article dialog: creation (fair: the same two tables made by one script through bare libpq and a plain "
           "dialog with two table views made; limit: insert-select of the same rows into a table made before)",
           rows, create.median(), createFair.median(), createBare.median());
    report("article dialog: show (fair: bare read in a plain QTableView; limit: the insert-select)", rows, show.median(),
           showFair.median(), createBare.median());
    report("article dialog: \"OK\" on the selected (fair: bare read of the same literal list; limit: insert-select of the "
           "same rows)",
           static_cast<int>(selected), ok.median(), okFair.median(), okBare.median());
}

void benchAccountMove(PGconn* bare) {
    Figures move, moveFair, moveBare;
    int moved = 0;
    TwoListDialog* d = kvo::masterdata::frmFiltruCont();
    for (int i = 0; i <= kRounds; ++i) {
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
        inTurn(
            i,
            [&] {
                const double t0 = nowMs();
                d->moveToSelected();
                QApplication::processEvents();
                move.add(i, nowMs() - t0);
                moved = d->dsSelectate.recordCount();
            },
            [&] { moveFair.add(i, plainMoveMs(bare, d->size())); });
        moveBare.add(i, insertSelectMs(bare, "SELECT conts, conta, den_conta, discontinued FROM conta "
                                             "WHERE conts = '999' ORDER BY conts, conta"));
        d->hide();
    }
    report("account dialog: \">\" of 1,000 selected (fair: two plain QTableViews, the same move, both repainted; limit: "
           "the server's insert-select)",
           moved, move.median(), moveFair.median(), moveBare.median());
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
    // The article dialog's baselines run in the dialog's own server session (see the header).
    benchArticles(dmKvo->pgConn.handle());
    benchAccountMove(bare);
    PQfinish(bare);
    return 0;
}
