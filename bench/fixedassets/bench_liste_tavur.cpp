// Fixed-asset list "TaVurAmoGD" on a register of 100,000 assets with two
// years of depreciation (2,400,000 rows) and one asset in ten with an
// addition, same run:
//  1. the list screen's OK to a PDF file (the period written through the
//     guard, the view read in its transaction, the page rendered) against a
//     bare libpq read of the same SQL plus the engine rendering those rows
//     from a plain table; target: at most 1.3 times their sum;
//  2. the view alone against a bare per-asset sum of tav_amo and valad;
//     target: at most 1.5 times;
//  3. the screen's .xlsx path against the landed writer on the same rows;
//     target: at most 1.1 times;
//  4. eight operators at month end: eight connections (eight programs, each
//     with its own period guard) read the list's rows in the guard's
//     transaction, each with a period of its own, all started together,
//     against one connection reading it alone; target: at most 2 times, none
//     refused. For comparison, the same eight when every report held the
//     period lock for its read (as this program did before): they queue, and
//     those past the 5 s wait are refused;
//  5. one asset's row as the asset sheet reads it (o_tavur_amo of that
//     asset) against a direct sum of that asset's depreciation and
//     additions; target: at most 3 times (median of many reads each, the
//     two taken in turn); the view filtered on the asset shown beside it.
// Best of several rounds each. Needs the demo databases on KVO_TEST_PGHOST /
// KVO_TEST_PGPORT (scripts/bench.sh); works on a copy.
#include "common/bench_dm.h"
#include "common/bench_util.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "fake_services.h"
#include "fixedassets/u_frmListe_Intr_TaVur.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kDb = "kvo_bench_liste";
constexpr int kAssets = 100000;
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());
const std::string kPeriod = "data_incep = '2024-01-01', data_sf = '2024-12-31'";
const char* kSql = "select * from view_tavur_amo  order by gr_tav,nr_inv";

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;
using kvo::bench::timedRows;

class Chooser : public kvo::IReportContext {
public:
    QString reportCode() const override { return QStringLiteral("TaVurAmoGD"); }
    QString reportCaption() const override { return {}; }
    QString reportClass() const override { return {}; }
    QString reportApplication() const override { return QStringLiteral("Mijloace Fixe"); }
    QString standardSelect() const override { return {}; }
    QString renomSelect() const override { return {}; }
    QString javaService() const override { return {}; }
    kvo::ReportPeriod period() override { return {}; }
};

// Operator k's period: from the first day of month k+1 of 2024 to the end of the year.
kvo::PeriodRow operatorPeriod(int k) {
    kvo::PeriodRow p;
    p.data_incep = QDate(2024, 1 + k, 1);
    p.data_sf = QDate(2024, 12, 31);
    return p;
}

// One operator's list: its rows read into a dataset in its guard's
// transaction. False when the period was refused (or the rows were not its own).
bool listAsAnOperator(kvo::db::Connection& conn, int k, bool lockForTheRead, int* rows) {
    const kvo::PeriodRow period = operatorPeriod(k);
    kvo::db::Query q(&conn, QString::fromLatin1(kSql));
    QDate seen;
    if (!lockForTheRead) {
        kvo::PeriodGuard guard;
        guard.writeAndRead(conn, period, [&] {
            q.open();
            seen = conn.scalar(QStringLiteral("select data_incep from data_list_curent")).toDate();
        });
    } else {
        // every report took the lock for its read and waited at most 5 s for it
        kvo::db::Transaction tx(conn);
        const QDeadlineTimer deadline(kvo::PeriodGuard::kDefaultWaitMs);
        while (!conn.scalar(QStringLiteral("select pg_try_advisory_xact_lock(:k)"),
                            {{QStringLiteral("k"), kvo::PeriodGuard::kLockKey}})
                    .toBool()) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(20);
        }
        conn.exec(QStringLiteral("update data_list set data_incep = :a, data_sf = :b"),
                  {{QStringLiteral("a"), *period.data_incep}, {QStringLiteral("b"), *period.data_sf}});
        q.open();
        seen = conn.scalar(QStringLiteral("select data_incep from data_list")).toDate();
        tx.commit();
    }
    if (rows) *rows = q.recordCount();
    return seen == *period.data_incep;
}

struct Together {
    double ms = 0;
    int refused = 0;
};

// The eight operators started together on their own connections: the wall
// time until the last one is done, and how many were refused.
Together eightTogether(std::vector<std::unique_ptr<kvo::db::Connection>>& conns, bool lockForTheRead) {
    const int n = static_cast<int>(conns.size());
    std::latch start(n + 1);
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < n; ++k) {
        threads.emplace_back([&, k] {
            start.arrive_and_wait();
            try {
                if (!listAsAnOperator(*conns[size_t(k)], k, lockForTheRead, nullptr)) ++refused;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "operator %d: %s\n", k + 1, e.what());
                ++refused;
            }
        });
    }
    const double t0 = nowMs();
    start.arrive_and_wait();
    for (std::thread& t : threads) t.join();
    return {nowMs() - t0, refused.load()};
}

void buildRegister(PGconn* c) {
    for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc", "tavauto_doc_pl",
                          "tavauto", "doc_bt_tav", "tavur", "data_amo"})
        run(c, (std::string("DELETE FROM ") + t).c_str());
    run(c, ("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
            " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala,"
            " data_doc_intr, stare_tav, sursa_tav, tara, cod_locm, respons_tav,"
            " conts_db_tav, conta_db_tav, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo)"
            " SELECT g, 'Mijloc fix ' || g, '2.1.24', (1 + g % 3)::text, date '2022-11-10' + (g % 40), 96, 96,"
            "        'Liniara', 'Liniara', date '2030-11-10', date '2030-11-10',"
            "        round((1000 + (g * 7919) % 250000)::numeric / 3, 2), date '2022-11-01' + (g % 40), 'Activ',"
            "        'Achizitie', 'RO', 'A1', 'Ionescu Ion', '2131', '01', '6811', '01', '2813', '01'"
            "   FROM generate_series(1, " + std::to_string(kAssets) + ") g").c_str());
    run(c, "INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare, da_nu_reevaluare)"
           " SELECT nr_inv, date '2023-06-15', round(val_initiala / 5, 2), true, false FROM tavur WHERE nr_inv % 10 = 0");
    // two years of depreciation, January 2023 .. December 2024
    run(c, "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, tip_amo, val_amortiz_liniara,"
           " conts_db, conta_db, conts_cr, conta_cr)"
           " SELECT t.nr_inv, (date '2023-01-01' + make_interval(months => m))::date, round(t.val_initiala / 96, 2),"
           "        round(t.val_initiala / 96, 2), 'Liniara', round(t.val_initiala / 96, 2), '6811', '01', '2813', '01'"
           "   FROM tavur t CROSS JOIN generate_series(0, 23) m");
    run(c, "INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('2024-12-01', now(), 'KVO')");
    run(c, "VACUUM ANALYZE");
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* c = kvo::bench::connectToCopy(kDb);
    const double tb = nowMs();
    buildRegister(c);
    std::printf("Register: %d assets, tav_amo rows %s, built in %.1f s\n", kAssets,
                std::to_string(2400000).c_str(), (nowMs() - tb) / 1000.0);

    // the program's side: data module, services that render the page to PDF
    kvo::bench::companyDataModule(kDb);
    kvo::report::setReportBaseDirectory(QString::fromStdString(env("KVO_SOURCE_DIR", ".")));
    Chooser chooser;
    kvo::setReportContext(&chooser);
    kvo::test::FakeServices services;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("TaVurAmoGD.pdf"));
    services.onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        p.renderToPdf(page, pdf);
    };
    TfrmListe_Intr_TaVur* screen = frmListe_Intr_TaVur();
    screen->configureForCode(QStringLiteral("TaVurAmoGD"));
    screen->setPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));

    // the baseline's plain table: the same rows, and the company row
    run(c, ("UPDATE data_list SET " + kPeriod).c_str());
    run(c, "CREATE TABLE bench_amo_rows AS SELECT * FROM view_tavur_amo ORDER BY gr_tav, nr_inv");
    run(c, "ANALYZE bench_amo_rows");
    kvo::db::Query plain(&dmKvo->conKvo, QStringLiteral("select * from bench_amo_rows order by gr_tav,nr_inv"));
    kvo::db::Query eu(&dmKvo->conKvo, QStringLiteral("select * from eu"));
    kvo::db::Query dataList(&dmKvo->conKvo, QStringLiteral("select * from data_list"));
    kvo::report::ReportProject project(QStringLiteral("rpt_kvo\\Liste_Amortizari_TaVur.rav"));
    project.setDataConnection(QStringLiteral("RDSCEu"), &eu);
    project.setDataConnection(QStringLiteral("RDSCData_list"), &dataList);
    project.setDataConnection(QStringLiteral("RDSCView_TaVur_Amo"), &plain);
    project.setParam(QStringLiteral("data_incep"), QStringLiteral("01.01.2024"));
    project.setParam(QStringLiteral("data_sf"), QStringLiteral("31.12.2024"));
    eu.open();
    dataList.open();

    double bestOk = 1e30, bestBare = 1e30, bestRender = 1e30, bestView = 1e30, bestSums = 1e30;
    double bestXlsxPath = 1e30, bestWriter = 1e30;
    double bestAlone = 1e30, bestTogether = 1e30, bestLocked = 1e30;
    int refusedTogether = 0, refusedLocked = 0;
    constexpr int kOperators = 8;
    std::vector<std::unique_ptr<kvo::db::Connection>> operators;
    for (int k = 0; k < kOperators; ++k) {
        operators.push_back(std::make_unique<kvo::db::Connection>(kvo::bench::settings(kDb)));
        operators.back()->open();
    }
    int rows = 0, pages = 0;
    for (int round = 0; round < kRounds; ++round) {
        // 1. OK to PDF, and its baseline
        double t0 = nowMs();
        screen->runOk();
        const double tOk = nowMs() - t0;
        if (!services.messages.isEmpty()) {
            std::fprintf(stderr, "OK failed: %s\n", services.messages.last().text.toStdString().c_str());
            return 1;
        }
        run(c, "BEGIN");
        run(c, ("UPDATE data_list SET " + kPeriod).c_str());
        const double tBare = timedRows(c, kSql, &rows);
        run(c, "COMMIT");
        plain.close();
        plain.open();
        t0 = nowMs();
        pages = project.renderToPdf(QStringLiteral("TaVurAmoGD"), dir.filePath(QStringLiteral("plain.pdf"))).pages;
        const double tRender = nowMs() - t0;
        // 2. the view alone against bare per-asset sums
        const double tView = timedRows(c, "SELECT * FROM view_tavur_amo");
        const double tSums = timedRows(c, "SELECT t.nr_inv, a.amo, v.adaug FROM tavur t"
                                          " LEFT JOIN (SELECT nr_inv, sum(val_amortiz) AS amo FROM tav_amo"
                                          " WHERE data_incep <= '2024-12-01' GROUP BY nr_inv) a ON a.nr_inv = t.nr_inv"
                                          " LEFT JOIN (SELECT nr_inv, sum(val_adaug) AS adaug FROM valad"
                                          " WHERE data_adaug <= '2024-12-31' GROUP BY nr_inv) v ON v.nr_inv = t.nr_inv");
        // 3. the .xlsx path against the writer on the same rows
        services.fileAnswers = {dir.filePath(QStringLiteral("lista"))};
        services.clear();
        screen->chbxls->setChecked(true);
        t0 = nowMs();
        screen->runOk();
        const double tXlsxPath = nowMs() - t0;
        screen->chbxls->setChecked(false);
        if (services.texts().isEmpty() || !services.texts().last().startsWith(QStringLiteral("Exportat in"))) {
            std::fprintf(stderr, "export failed\n");
            return 1;
        }
        // the writer alone, plus the same read of the view in the guard's transaction
        kvo::db::Query same(&dmKvo->conKvo, QString::fromLatin1(kSql));
        t0 = nowMs();
        kvo::PeriodRow period;
        period.data_incep = QDate(2024, 1, 1);
        period.data_sf = QDate(2024, 12, 31);
        dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, period, [&] { same.open(); });
        kvo::writeDatasetToXlsx(same, dir.filePath(QStringLiteral("writer.xlsx")));
        const double tWriter = nowMs() - t0;
        services.clear();
        std::printf("  round %d: OK %7.1f ms | bare read %7.1f + render %7.1f | view %7.1f, sums %7.1f |"
                    " xlsx path %7.1f, writer %7.1f\n",
                    round + 1, tOk, tBare, tRender, tView, tSums, tXlsxPath, tWriter);
        bestOk = std::min(bestOk, tOk);
        bestBare = std::min(bestBare, tBare);
        bestRender = std::min(bestRender, tRender);
        bestView = std::min(bestView, tView);
        bestSums = std::min(bestSums, tSums);
        bestXlsxPath = std::min(bestXlsxPath, tXlsxPath);
        bestWriter = std::min(bestWriter, tWriter);
        // 4. eight operators at once against one alone
        int aloneRows = 0;
        t0 = nowMs();
        if (!listAsAnOperator(*operators[0], 0, false, &aloneRows) || aloneRows != rows) {
            std::fprintf(stderr, "the list alone read %d rows, or not its own period\n", aloneRows);
            return 1;
        }
        const double tAlone = nowMs() - t0;
        const Together together = eightTogether(operators, false);
        const Together locked = eightTogether(operators, true);
        std::printf("  round %d: one alone %7.1f ms | eight together %7.1f ms, refused %d | eight with the lock"
                    " for the read %7.1f ms, refused %d\n",
                    round + 1, tAlone, together.ms, together.refused, locked.ms, locked.refused);
        bestAlone = std::min(bestAlone, tAlone);
        if (together.ms < bestTogether) bestTogether = together.ms;
        if (locked.ms < bestLocked) bestLocked = locked.ms;
        refusedTogether = std::max(refusedTogether, together.refused);
        refusedLocked = std::max(refusedLocked, locked.refused);
    }
    // 5. one asset: the sheet's read against a direct sum, taken in turn
    run(c, ("UPDATE data_list SET " + kPeriod).c_str());
    constexpr int kOneReads = 41;
    std::vector<double> oneTimes, directTimes;
    double viewOne = 1e30;
    for (int i = 0; i < kOneReads; ++i) {
        const std::string asset = std::to_string(1 + (i * 2459) % kAssets);
        int n = 0;
        oneTimes.push_back(timedRows(c, "SELECT * FROM o_tavur_amo(ARRAY[" + asset + "]::numeric[])", &n));
        if (n != 1) {
            std::fprintf(stderr, "one asset read %d rows\n", n);
            return 1;
        }
        directTimes.push_back(timedRows(
            c, "SELECT t.nr_inv, t.val_initiala, a.inc, a.per, v.adaug FROM tavur t"
               " LEFT JOIN (SELECT nr_inv, sum(val_amortiz) FILTER (WHERE data_incep < '2024-01-01') AS inc,"
               "                   sum(val_amortiz) FILTER (WHERE data_incep >= '2024-01-01') AS per FROM tav_amo"
               "             WHERE nr_inv = " + asset + " AND data_incep <= '2024-12-01' GROUP BY nr_inv) a"
               "   ON a.nr_inv = t.nr_inv"
               " LEFT JOIN (SELECT nr_inv, sum(val_adaug) AS adaug FROM valad"
               "             WHERE nr_inv = " + asset + " AND data_adaug <= '2024-12-31' GROUP BY nr_inv) v"
               "   ON v.nr_inv = t.nr_inv"
               " WHERE t.nr_inv = " + asset));
        if (i < 3) viewOne = std::min(viewOne, timedRows(c, "SELECT * FROM view_tavur_amo WHERE nr_inv = " + asset));
    }
    std::sort(oneTimes.begin(), oneTimes.end());
    std::sort(directTimes.begin(), directTimes.end());
    const double oneMedian = oneTimes[kOneReads / 2], directMedian = directTimes[kOneReads / 2];

    std::printf("\n\"TaVurAmoGD\", %d rows, %d pages, best of %d:\n", rows, pages, kRounds);
    std::printf("  OK to PDF                   : %8.1f ms\n", bestOk);
    std::printf("  bare read + render          : %8.1f ms (%.1f + %.1f)\n", bestBare + bestRender, bestBare, bestRender);
    std::printf("  ratio                       : %.2f (target <= 1.3)\n", bestOk / (bestBare + bestRender));
    std::printf("  view_tavur_amo              : %8.1f ms\n", bestView);
    std::printf("  bare per-asset sums         : %8.1f ms\n", bestSums);
    std::printf("  ratio                       : %.2f (target <= 1.5)\n", bestView / bestSums);
    std::printf("  .xlsx path                  : %8.1f ms\n", bestXlsxPath);
    std::printf("  read + writer               : %8.1f ms\n", bestWriter);
    std::printf("  ratio                       : %.2f (target <= 1.1)\n", bestXlsxPath / bestWriter);
    std::printf("  one operator alone          : %8.1f ms\n", bestAlone);
    std::printf("  eight operators together    : %8.1f ms, refused at most %d of %d\n", bestTogether, refusedTogether,
                kOperators);
    std::printf("  ratio                       : %.2f (target <= 2, none refused)\n", bestTogether / bestAlone);
    std::printf("  eight with the lock held for each read (before): %8.1f ms, refused at most %d of %d; ratio %.2f\n",
                bestLocked, refusedLocked, kOperators, bestLocked / bestAlone);
    std::printf("One asset of %d (\"TaVurFisaMF\"), median of %d reads:\n", kAssets, kOneReads);
    std::printf("  o_tavur_amo(that asset)     : %8.3f ms\n", oneMedian);
    std::printf("  direct sum of its rows      : %8.3f ms\n", directMedian);
    std::printf("  ratio                       : %.2f (target <= 3)\n", oneMedian / directMedian);
    std::printf("  view filtered on the asset  : %8.1f ms (best of 3; the whole register summed)\n", viewOne);
    operators.clear();

    kvo::screens::destroy(QStringLiteral("frmListe_Intr_TaVur"));
    kvo::setReportContext(nullptr);
    plain.close();
    eu.close();
    dataList.close();
    delete dmKvo;
    dmKvo = nullptr;
    PQfinish(c);
    kvo::bench::dropCopy(kDb);
    return 0;
}
