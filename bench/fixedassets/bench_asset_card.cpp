// Asset card benchmark on registers of 10,000 and 100,000 assets with 60
// depreciation rows each (600,000 and 6,000,000 rows), one asset in ten with
// an addition:
//  1. opening the card's asset query (server-side groupings of the additions
//     and depreciation) against a bare "select * from tavur" of the same
//     register (libpq), as a ratio; and the 10x register against the 1x
//     (target: at most 11 times);
//  2. moving through 1,000 assets (every detail re-read) on the 100,000
//     register against the 10,000 one (target: at most 1.2 times);
//  3. one search keystroke (the grid filter over the loaded rows) and opening
//     TfrmTavur, on both registers (linear in the rows: about 10 times).
// Best of KVO_BENCH_ROUNDS (default 3) rounds. Needs the demo databases on
// KVO_TEST_PGHOST / KVO_TEST_PGPORT (scripts/bench.sh); works on copies.
#include "common/bench_util.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "core/app/u_startup.h"
#include "fixedassets/u_assetNomenclatures.h"
#include "fixedassets/u_frmFisaTaVur.h"
#include "fixedassets/u_frmTaVur_Cauta.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <string>

namespace {

const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());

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

struct Figures {
    double bare = 0, open = 0, move = 0, search = 0, tavur = 0;
};

Figures measure(int argc, char** argv, const std::string& db) {
    (void)argc;
    (void)argv;
    Figures f;
    PGconn* c = PQconnectdb(conninfo(db).c_str());
    f.bare = best([&] { PQclear(PQexec(c, "select * from tavur")); });
    PQfinish(c);

    kvo::startup::applyCommandLine({QString::fromStdString(env("KVO_TEST_PGHOST", "127.0.0.1")),
                                    QString::fromStdString(db), QStringLiteral("KVO"), QStringLiteral("wyd"),
                                    QString::fromStdString(env("KVO_TEST_PGPORT", "5432"))});
    dmKvo = new TdmKvo();
    kvo::startup::configureConnections(*dmKvo);
    kvo::startup::readOperatorAndCompany(*dmKvo);

    TfrmFisaTaVur* card = frmFisaTaVur();
    f.open = best([&] {
        card->dsTaVur.close();
        card->dsTaVur.open();
    });
    card->prepareShow();
    f.move = best([&] {
        card->dsTaVur.first();
        for (int i = 0; i < 1000; ++i) card->dsTaVur.next();
    });
    TfrmTaVur_Cauta* s = frmTaVur_Cauta();
    s->show();
    f.search = best([&] {
        s->edFiltru()->setText(QStringLiteral("12"));
        s->edFiltru()->setText(QString());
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

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    std::printf("building registers of 10,000 and 100,000 assets (60 depreciation rows each)...\n");
    buildRegister("kvo_bench_card_10k", 10000);
    buildRegister("kvo_bench_card_100k", 100000);
    const Figures small = measure(argc, argv, "kvo_bench_card_10k");
    const Figures big = measure(argc, argv, "kvo_bench_card_100k");

    std::printf("%-40s %12s %12s %8s\n", "", "10,000", "100,000", "x");
    auto line = [](const char* what, double a, double b) {
        std::printf("%-40s %10.1f ms %10.1f ms %8.2f\n", what, a, b, b / a);
    };
    line("bare select * from tavur", small.bare, big.bare);
    line("card asset query (groupings)", small.open, big.open);
    line("move through 1,000 assets", small.move, big.move);
    line("search keystroke", small.search, big.search);
    line("open TfrmTavur", small.tavur, big.tavur);
    std::printf("card open / bare select: %.2f (10,000)  %.2f (100,000)\n", small.open / small.bare,
                big.open / big.bare);
    const bool scaleOk = big.open <= 11 * small.open;
    const bool moveOk = big.move <= 1.2 * small.move;
    std::printf("10x assets: %.2f times the open time (target <= 11): %s\n", big.open / small.open,
                scaleOk ? "ok" : "OVER");
    std::printf("1,000 moves: %.2f times on 10x assets (target <= 1.2): %s\n", big.move / small.move,
                moveOk ? "ok" : "OVER");

    kvo::bench::dropCopy("kvo_bench_card_10k");
    kvo::bench::dropCopy("kvo_bench_card_100k");
    return 0;
}
