// Asset card benchmark on registers of 10,000 and 100,000 assets with 60
// depreciation rows each (600,000 and 6,000,000 rows), one asset in ten with
// an addition:
//  1. opening the card's asset query (server-side groupings of the additions
//     and depreciation) into its dataset; fair baseline: a bare libpq read
//     of the same statement with the same values; limit: a bare
//     "select * from tavur" of the same register; target at most 1.3 times
//     the fair baseline, on both registers;
//  2. moving through 1,000 assets (every detail re-read) on the 100,000
//     register against the 10,000 one (target: at most 1.2 times). One card
//     moves on both registers in turn (its session switched between the two
//     copies, the asset list re-read, untimed): after a warm-up round on
//     each, KVO_BENCH_MOVE_ROUNDS (default 5) rounds alternate which
//     register goes first, and each figure is the median of its rounds. Two
//     passes measured apart, each register in its own block of rounds, moved
//     by 30% on unchanged code (the machine's load shifting between the
//     blocks); side by side, the rounds share the load;
//  3. one search keystroke (the grid filter over the loaded rows, typed and
//     cleared), median of KVO_BENCH_SEARCH_RUNS (default 15) runs of 20 on each
//     register; target: it scales as a bare scan of the same rows (a loop
//     keeping the loaded values that start with the typed text, then all of
//     them again): its 10x/1x ratio at most 1.3 times the bare scan's;
//  4. opening TfrmTavur (shown, no target).
// The rest: best of KVO_BENCH_ROUNDS (default 3) rounds. Needs the demo
// databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT (scripts/bench.sh); works on
// copies.
#include "common/bench_dm.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "fixedassets/u_assetNomenclatures.h"
#include "fixedassets/u_frmFisaTaVur.h"
#include "fixedassets/u_frmTaVur_Cauta.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());
const int kSearchRuns = std::atoi(kvo::bench::env("KVO_BENCH_SEARCH_RUNS", "15").c_str());
const int kMoveRounds = std::atoi(kvo::bench::env("KVO_BENCH_MOVE_ROUNDS", "5").c_str());

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;

double best(const std::function<void()>& f) {
    double b = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        const double t0 = nowMs();
        f();
        b = std::min(b, nowMs() - t0);
    }
    return b;
}

void buildRegister(const std::string& db, int assets) {
    PGconn* c = kvo::bench::connectToCopy(db);
    for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc",
                          "tavauto_doc_pl", "tavauto", "doc_bt_tav", "tavur"})
        run(c, (std::string("DELETE FROM ") + t).c_str());
    const std::string n = std::to_string(assets);
    run(c, ("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, "
            "data_sf_amortizare, val_initiala, stare_tav, sursa_tav, tara)"
            " SELECT g, 'Mijloc fix ' || g, '2.1.24', '2', date '2019-01-10', 96, date '2027-01-10',"
            " 1000 + g % 5000, 'Activ', 'Achizitie', 'RO' FROM generate_series(1, " + n + ") g").c_str());
    run(c, ("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, tip_amo)"
            " SELECT g, (date '2019-02-01' + make_interval(months => m))::date, 10, 10, 'Liniara'"
            " FROM generate_series(1, " + n + ") g, generate_series(0, 59) m").c_str());
    run(c, ("INSERT INTO valad (nr_inv, data_adaug, val_adaug) SELECT g, date '2020-01-15', 100"
            " FROM generate_series(10, " + n + ", 10) g").c_str());
    run(c, "ANALYZE");
    PQfinish(c);
}

// Median over kSearchRuns runs of the time of one call of `f`, each run
// timing 20 calls (a keystroke is a fraction of a millisecond).
double median(const std::function<void()>& f) {
    constexpr int kCalls = 20;
    std::vector<double> t;
    for (int i = 0; i < kSearchRuns; ++i) {
        const double t0 = nowMs();
        for (int k = 0; k < kCalls; ++k) f();
        t.push_back((nowMs() - t0) / kCalls);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

struct Figures {
    double bare = 0, fair = 0, open = 0, search = 0, scan = 0, tavur = 0;
    int rows = 0, kept = 0, scanKept = 0;
};

Figures measure(int argc, char** argv, const std::string& db) {
    (void)argc;
    (void)argv;
    Figures f;
    PGconn* c = PQconnectdb(conninfo(db).c_str());
    f.bare = best([&] { PQclear(PQexec(c, "select * from tavur")); });
    PQfinish(c);

    kvo::bench::operatorDataModule(db);

    TfrmFisaTaVur* card = frmFisaTaVur();
    PGconn* fairConn = PQconnectdb(conninfo(db).c_str());
    const QString cardSql = card->dsTaVur.sql();
    const kvo::db::Params cardParams = card->dsTaVur.params();
    f.open = 1e300;
    f.fair = 1e300;
    for (int i = 0; i < kRounds; ++i) {  // alternating
        const double t0 = nowMs();
        card->dsTaVur.close();
        card->dsTaVur.open();
        f.open = std::min(f.open, nowMs() - t0);
        f.fair = std::min(f.fair, kvo::bench::bareReadMs(fairConn, cardSql, cardParams, &f.rows));
    }
    PQfinish(fairConn);
    card->prepareShow();
    TfrmTaVur_Cauta* s = frmTaVur_Cauta();
    s->show();
    // The bare scan: the loaded values of the searched column, kept by a
    // plain loop when they start with the text, then all kept again.
    const QString field = s->cbFiltru()->currentText();
    kvo::db::Query& ds = card->dsTaVur;
    const int col = ds.fieldIndex(field);
    std::vector<QString> values;
    for (int r = 0; r < ds.physicalRowCount(); ++r) values.push_back(ds.valueAt(r, col).toString());
    std::vector<int> kept;
    f.search = median([&] {
                   s->edFiltru()->setText(QStringLiteral("12"));
                   f.kept = ds.recordCount();
                   s->edFiltru()->setText(QString());
               }) / 2;
    f.scan = median([&] {
                 kept.clear();
                 for (int r = 0; r < int(values.size()); ++r)
                     if (values[size_t(r)].startsWith(QLatin1String("12"), Qt::CaseInsensitive)) kept.push_back(r);
                 f.scanKept = int(kept.size());
                 kept.clear();
                 for (int r = 0; r < int(values.size()); ++r) kept.push_back(r);
             }) / 2;
    s->hide();
    TfrmTavur* t = frmTavur();
    f.tavur = best([&] {
        t->ds.close();
        t->openDataset();
    });

    kvo::screens::destroy("frmTaVur_Cauta");
    kvo::screens::destroy("frmFisaTaVur");
    kvo::fixedassets::destroyAssetPickScreens();
    delete dmKvo;
    dmKvo = nullptr;
    kvo::resetGlobals();
    return f;
}

// The card's 1,000 moves on both registers, alternating (see the heading):
// the medians on the small and the big register.
std::pair<double, double> measureMoves(const std::string& smallDb, const std::string& bigDb) {
    kvo::bench::operatorDataModule(smallDb);
    TfrmFisaTaVur* card = frmFisaTaVur();
    // The card's session on `db`, its asset list and details read again
    // there as when the card is shown.
    auto useRegister = [&](const std::string& db) {
        card->dsTaVur.close();
        kvo::db::ConnectionSettings s = dmKvo->pgConn.settings();
        s.database = QString::fromStdString(db);
        dmKvo->pgConn.setSettings(s);
        card->dsTaVur.open();
        card->prepareShow();
    };
    auto moves = [&](const std::string& db) {
        useRegister(db);
        const double t0 = nowMs();
        card->dsTaVur.first();
        for (int i = 0; i < 1000; ++i) card->dsTaVur.next();
        const double ms = nowMs() - t0;
        // The details followed the moves: the 1,001st asset's 60 months.
        if (!card->dsTav_amo.isActive() || card->dsTav_amo.recordCount() != 60) {
            std::fprintf(stderr, "the card's depreciation did not follow the moves\n");
            std::exit(1);
        }
        return ms;
    };
    moves(smallDb);  // warm-up: the server's caches and the client's first allocations
    moves(bigDb);
    std::vector<double> small, big;
    for (int round = 0; round < kMoveRounds; ++round) {
        const bool smallFirst = round % 2 == 0;
        const double a = moves(smallFirst ? smallDb : bigDb);
        const double b = moves(smallFirst ? bigDb : smallDb);
        small.push_back(smallFirst ? a : b);
        big.push_back(smallFirst ? b : a);
        std::printf("  moves round %d: 10,000 %8.1f ms | 100,000 %8.1f ms\n", round + 1, small.back(), big.back());
    }
    kvo::screens::destroy("frmFisaTaVur");
    kvo::fixedassets::destroyAssetPickScreens();
    delete dmKvo;
    dmKvo = nullptr;
    kvo::resetGlobals();
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    return {median(small), median(big)};
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    std::printf("building registers of 10,000 and 100,000 assets (60 depreciation rows each)...\n");
    buildRegister("kvo_bench_card_10k", 10000);
    buildRegister("kvo_bench_card_100k", 100000);
    const Figures small = measure(argc, argv, "kvo_bench_card_10k");
    const Figures big = measure(argc, argv, "kvo_bench_card_100k");
    const auto [smallMove, bigMove] = measureMoves("kvo_bench_card_10k", "kvo_bench_card_100k");

    std::printf("%-40s %12s %12s %8s\n", "", "10,000", "100,000", "x");
    auto line = [](const char* what, double a, double b) {
        std::printf("%-40s %10.2f ms %10.2f ms %8.2f\n", what, a, b, b / a);
    };
    line("bare select * from tavur", small.bare, big.bare);
    line("bare read of the card's statement", small.fair, big.fair);
    line("card asset query (groupings)", small.open, big.open);
    line("move through 1,000 assets (median)", smallMove, bigMove);
    line("search keystroke (median)", small.search, big.search);
    line("bare scan of the same rows (median)", small.scan, big.scan);
    line("open TfrmTavur", small.tavur, big.tavur);
    std::printf("search \"12\" keeps %d / %d rows (bare scan %d / %d)\n", small.kept, big.kept, small.scanKept,
                big.scanKept);
    bool ok = small.kept == small.scanKept && big.kept == big.scanKept;
    ok = kvo::bench::printResult("asset card open, 10,000 assets (fair: bare read of its statement; limit: select * from "
                                 "tavur)",
                                 small.open, small.fair, small.bare, 1.3) && ok;
    ok = kvo::bench::printResult("asset card open, 100,000 assets (fair: bare read of its statement; limit: select * "
                                 "from tavur)",
                                 big.open, big.fair, big.bare, 1.3) && ok;
    ok = kvo::bench::printResult("asset card, 1,000 moves on 100,000 assets (fair: the same on 10,000)", bigMove,
                                 smallMove, 0, 1.2) && ok;
    ok = kvo::bench::printResult("asset search keystroke, growth 100,000 / 10,000 assets (fair: the bare scan's growth)",
                                 big.search / small.search, big.scan / small.scan, 0, 1.3, "x") && ok;
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");

    kvo::bench::dropCopy("kvo_bench_card_10k");
    kvo::bench::dropCopy("kvo_bench_card_100k");
    return 0;
}
