// Fixed-asset list "TaVurAmoGD" on a register of 100,000 assets with two
// years of depreciation (2,400,000 rows) and one asset in ten with an
// addition, same run. Each result row: the program, the fair baseline (the
// least work giving the user the same rows and columns), the limit (the bare
// primitive) and the target on the fair baseline:
//  1. the list screen's OK to a PDF file (the period written through the
//     guard, the view read in its transaction, the page rendered); fair: a
//     bare libpq read of the same SQL plus the engine rendering those rows
//     from a plain table; limit: the plain table's rows read and rendered;
//     target: at most 1.3;
//  2. the view alone; fair: one plain query over the base rows giving the
//     same rows and columns (a grouped pass over tav_amo and valad, the
//     lookups joined; checked equal to the view); limit: a bare per-asset
//     sum of tav_amo and valad (three columns); target: at most 1.3;
//  3. the screen's .xlsx path; fair: the same read in the guard's
//     transaction plus the landed writer; limit: the writer alone on rows
//     already read; target: at most 1.3;
//  4. eight operators at month end: eight connections (eight programs, each
//     with its own period guard) read the list's rows in the guard's
//     transaction, each with a period of its own, all started together;
//     fair: eight bare libpq reads of the list, each setting its period in
//     its own transaction, started together; limit: one bare read alone;
//     target: at most 1.3, none refused. For comparison, the same eight when
//     every report held the period lock for its read (as this program did
//     before): they queue, and those past the 5 s wait are refused;
//  5. one asset's row as the asset sheet reads it (o_tavur_amo_fisa of that
//     asset, planned once per connection); fair: a direct query giving that
//     asset's same row (its columns, sums read through the keys, the lookups
//     joined; checked equal); limit: a direct sum of that asset's
//     depreciation and additions (five columns); target: at most 1.3
//     (median of many reads each, the reads taken in turn). Beside it, for
//     comparison: the register function planned for the asset on every read
//     (o_tavur_amo of that asset, as the sheet read it before) and the view
//     filtered on the asset. Each asset's pages are read once before its
//     timed reads, so that none of them pays for bringing them in.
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

// The register's rows and columns for the period 2024 (as view_tavur_amo
// gives them) by one plain query over the base rows: each asset's
// depreciation on the three bases and its additions summed in one grouped
// pass, the lookups joined. `asset`: only that asset, every sum read through
// its key; empty: every asset.
std::string fairRegisterSql(const std::string& asset) {
    const std::string only = asset.empty() ? "" : " AND nr_inv = " + asset;
    return "SELECT t.nr_inv, t.den_tav, g.den_gr_tav, t.data_doc_intr, t.val_initiala, s.inv AS val_inventar_sold,"
           " t.dn_in_luni, s.amo_per AS sum_val_amortiz_per, s.amo AS val_amortizare_sold, s.inv - s.amo AS rest_amortiz_sold,"
           " round(s.amo * 100 / nullif(s.inv, 0), 2) AS proc_uzura, t.cod_locm, t.sursa_tav, t.respons_tav, t.gr_tav,"
           " t.cod_clas, t.tip_doc_intr, t.nr_doc_intr, t.data_pvr, t.nr_doc_pvr, t.emitent_pvr, t.data_punere_funct,"
           " t.dn_fiscala_in_luni, t.data_sf_amortizare, t.data_sf_amortizare_fiscala, t.moneda, t.val_initiala_mon,"
           " t.stare_tav, t.tara, t.da_nu_investitie, t.tip_amo, t.operator, t.cod_actbaza, t.cod_catalog, t.data_ob_inv,"
           " t.data_doc_ies, t.tip_doc_ies, t.nr_doc_ies, t.tip_ies_tav, t.loc_chelt_postcalc, t.gr_chelt_ven_postc,"
           " t.com_int, t.conts_db_amo, t.conta_db_amo, t.conts_cr_amo, t.conta_cr_amo, t.conts_db_tav, t.conta_db_tav,"
           " t.obs, t.producator, t.eu_punct_lucru,"
           " CASE WHEN s.intrare < date '2024-01-01' THEN s.vi ELSE 0 END AS val_initiala_inc_per,"
           " CASE WHEN s.intrare >= date '2024-01-01' THEN s.vi ELSE 0 END AS val_initiala_per,"
           " s.amo_inc AS sum_val_amortiz_inc_per, s.ad_inc AS sum_val_adaug_inc_per, s.ad_per AS sum_val_adaug_per,"
           " l.den_locm, date_part('year', t.data_doc_intr)::integer AS an_intr,"
           " date_part('month', t.data_doc_intr)::integer AS luna_intr, date_part('year', t.data_doc_ies)::integer AS an_ies,"
           " date_part('month', t.data_doc_ies)::integer AS luna_ies, date '2024-01-01' AS data_incep,"
           " date '2024-12-31' AS data_sf, s.ad_inc + s.ad_per AS val_adaug_sold,"
           " s.f_inc AS sum_val_amortiz_fiscala_inc_per, s.l_inc AS sum_val_amortiz_liniara_inc_per,"
           " s.f_per AS sum_val_amortiz_fiscala_per, s.l_per AS sum_val_amortiz_liniara_per,"
           " s.f_inc + s.f_per AS val_amortizare_fiscala_sold, s.l_inc + s.l_per AS val_amortizare_liniara_sold,"
           " s.inv - s.f_inc - s.f_per AS rest_amortiz_fiscala_sold, s.inv - s.l_inc - s.l_per AS rest_amortiz_liniara_sold,"
           " t.tip_tavur, t.sursa_finantare, o.tip_obiect_urm_chelt::text, o.nr_obiect::text,"
           " (t.data_ob_inv IS NOT NULL AND t.data_ob_inv <= date '2024-12-31') AS da_nu_ob_inv"
           " FROM tavur t"
           " LEFT JOIN (SELECT nr_inv,"
           "   sum(val_amortiz) FILTER (WHERE data_incep < '2024-01-01') AS inc,"
           "   sum(val_amortiz) FILTER (WHERE data_incep >= '2024-01-01') AS per,"
           "   sum(val_amortiz_fiscala) FILTER (WHERE data_incep < '2024-01-01') AS f_inc,"
           "   sum(val_amortiz_fiscala) FILTER (WHERE data_incep >= '2024-01-01') AS f_per,"
           "   sum(val_amortiz_liniara) FILTER (WHERE data_incep < '2024-01-01') AS l_inc,"
           "   sum(val_amortiz_liniara) FILTER (WHERE data_incep >= '2024-01-01') AS l_per"
           "   FROM tav_amo WHERE data_incep <= '2024-12-01'" + only + " GROUP BY nr_inv) a ON a.nr_inv = t.nr_inv"
           " LEFT JOIN (SELECT nr_inv, sum(val_adaug) FILTER (WHERE data_adaug < '2024-01-01') AS inc,"
           "   sum(val_adaug) FILTER (WHERE data_adaug >= '2024-01-01') AS per"
           "   FROM valad WHERE data_adaug <= '2024-12-31'" + only + " GROUP BY nr_inv) v ON v.nr_inv = t.nr_inv"
           " LEFT JOIN (SELECT DISTINCT ON (nr_inv) nr_inv, tip_obiect_urm_chelt, nr_obiect FROM obiect_urm_chelt"
           "   WHERE nr_inv IS NOT NULL" + only + " ORDER BY nr_inv, discontinued, nr_obiect) o ON o.nr_inv = t.nr_inv"
           " LEFT JOIN gr_tav g ON g.gr_tav = t.gr_tav"
           " LEFT JOIN locm l ON l.cod_locm = t.cod_locm"
           " CROSS JOIN LATERAL (SELECT coalesce(t.data_doc_intr, t.data_punere_funct) AS intrare,"
           "   coalesce(t.val_initiala, 0) AS vi, coalesce(v.inc, 0) AS ad_inc, coalesce(v.per, 0) AS ad_per,"
           "   coalesce(a.inc, 0) AS amo_inc, coalesce(a.per, 0) AS amo_per, coalesce(a.inc, 0) + coalesce(a.per, 0) AS amo,"
           "   coalesce(a.f_inc, 0) AS f_inc, coalesce(a.f_per, 0) AS f_per,"
           "   coalesce(a.l_inc, 0) AS l_inc, coalesce(a.l_per, 0) AS l_per,"
           "   coalesce(t.val_initiala, 0) + coalesce(v.inc, 0) + coalesce(v.per, 0) AS inv) s"
           " WHERE coalesce(t.data_doc_intr, t.data_punere_funct) <= '2024-12-31'"
           "   AND (t.data_doc_ies IS NULL OR t.data_doc_ies >= '2024-01-01')" +
           (asset.empty() ? "" : " AND t.nr_inv = " + asset);
}

// Rows of `a` and `b` (each with a column nr_inv) that differ, matched on nr_inv; ends the program when
// the baseline does not give the program's rows.
void sameRows(PGconn* c, const std::string& a, const std::string& b, const char* what) {
    const std::string n = kvo::bench::value(
        c, ("SELECT count(*) FROM (" + a + ") x FULL JOIN (" + b + ") y ON y.nr_inv = x.nr_inv"
            " WHERE x IS DISTINCT FROM y").c_str());
    if (n != "0") {
        std::fprintf(stderr, "%s: %s rows differ from the program's\n", what, n.c_str());
        std::exit(1);
    }
}

// The eight operators' lists read by bare libpq, each connection in a
// transaction of its own with its own period (operator k from month k+1),
// all started together: the wall time until the last one is done.
double eightBare(std::vector<PGconn*>& conns) {
    const int n = static_cast<int>(conns.size());
    std::latch start(n + 1);
    std::vector<std::thread> threads;
    for (int k = 0; k < n; ++k) {
        threads.emplace_back([&, k] {
            char period[160];
            std::snprintf(period, sizeof period,
                          "SELECT set_config('kvo.data_list', '{\"data_incep\": \"2024-%02d-01\","
                          " \"data_sf\": \"2024-12-31\"}', true)",
                          k + 1);
            start.arrive_and_wait();
            PGconn* c = conns[size_t(k)];
            run(c, "BEGIN");
            kvo::bench::value(c, period);
            timedRows(c, kSql);
            run(c, "COMMIT");
        });
    }
    const double t0 = nowMs();
    start.arrive_and_wait();
    for (std::thread& t : threads) t.join();
    return nowMs() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* c = kvo::bench::connectToCopy(kDb);
    // The baselines' plain queries are costed past the server's JIT threshold; compiling them is no part
    // of the least work (the program's reads on this connection stay under it or turn it off themselves).
    run(c, "SET jit = off");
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

    // the fair baselines give the program's rows: the register's, and one asset's
    sameRows(c, fairRegisterSql(""), "SELECT * FROM view_tavur_amo", "the register by one plain query");

    double bestOk = 1e30, bestBare = 1e30, bestRender = 1e30, bestPlain = 1e30;
    double bestView = 1e30, bestFair = 1e30, bestSums = 1e30;
    double bestXlsxPath = 1e30, bestWriter = 1e30, bestWriterAlone = 1e30;
    double bestAlone = 1e30, bestAloneBare = 1e30, bestTogether = 1e30, bestBareTogether = 1e30, bestLocked = 1e30;
    int refusedTogether = 0, refusedLocked = 0;
    constexpr int kOperators = 8;
    std::vector<std::unique_ptr<kvo::db::Connection>> operators;
    std::vector<PGconn*> bareOperators;
    for (int k = 0; k < kOperators; ++k) {
        operators.push_back(std::make_unique<kvo::db::Connection>(kvo::bench::settings(kDb)));
        operators.back()->open();
        bareOperators.push_back(PQconnectdb(conninfo(kDb).c_str()));
        if (PQstatus(bareOperators.back()) != CONNECTION_OK) {
            std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(bareOperators.back()));
            return 1;
        }
    }
    int rows = 0, pages = 0;
    for (int round = 0; round < kRounds; ++round) {
        // 1. OK to PDF, its fair baseline and its limit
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
        const double tPlain = timedRows(c, "select * from bench_amo_rows order by gr_tav,nr_inv");
        plain.close();
        plain.open();
        t0 = nowMs();
        pages = project.renderToPdf(QStringLiteral("TaVurAmoGD"), dir.filePath(QStringLiteral("plain.pdf"))).pages;
        const double tRender = nowMs() - t0;
        // 2. the view alone, one plain query giving its rows, bare per-asset sums
        const double tView = timedRows(c, "SELECT * FROM view_tavur_amo");
        const double tFair = timedRows(c, fairRegisterSql(""));
        const double tSums = timedRows(c, "SELECT t.nr_inv, a.amo, v.adaug FROM tavur t"
                                          " LEFT JOIN (SELECT nr_inv, sum(val_amortiz) AS amo FROM tav_amo"
                                          " WHERE data_incep <= '2024-12-01' GROUP BY nr_inv) a ON a.nr_inv = t.nr_inv"
                                          " LEFT JOIN (SELECT nr_inv, sum(val_adaug) AS adaug FROM valad"
                                          " WHERE data_adaug <= '2024-12-31' GROUP BY nr_inv) v ON v.nr_inv = t.nr_inv");
        // 3. the .xlsx path against the same read and the writer, and the writer alone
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
        kvo::db::Query same(&dmKvo->conKvo, QString::fromLatin1(kSql));
        t0 = nowMs();
        kvo::PeriodRow period;
        period.data_incep = QDate(2024, 1, 1);
        period.data_sf = QDate(2024, 12, 31);
        dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, period, [&] { same.open(); });
        kvo::writeDatasetToXlsx(same, dir.filePath(QStringLiteral("writer.xlsx")));
        const double tWriter = nowMs() - t0;
        t0 = nowMs();
        kvo::writeDatasetToXlsx(same, dir.filePath(QStringLiteral("writer2.xlsx")));
        const double tWriterAlone = nowMs() - t0;
        services.clear();
        std::printf("  round %d: OK %7.1f ms | bare read %7.1f + render %7.1f, plain read %7.1f | view %7.1f,"
                    " plain query %7.1f, sums %7.1f | xlsx path %7.1f, read + writer %7.1f, writer %7.1f\n",
                    round + 1, tOk, tBare, tRender, tPlain, tView, tFair, tSums, tXlsxPath, tWriter, tWriterAlone);
        bestOk = std::min(bestOk, tOk);
        bestBare = std::min(bestBare, tBare);
        bestRender = std::min(bestRender, tRender);
        bestPlain = std::min(bestPlain, tPlain);
        bestView = std::min(bestView, tView);
        bestFair = std::min(bestFair, tFair);
        bestSums = std::min(bestSums, tSums);
        bestXlsxPath = std::min(bestXlsxPath, tXlsxPath);
        bestWriter = std::min(bestWriter, tWriter);
        bestWriterAlone = std::min(bestWriterAlone, tWriterAlone);
        // 4. eight operators at once, eight bare reads at once, one alone
        int aloneRows = 0;
        t0 = nowMs();
        if (!listAsAnOperator(*operators[0], 0, false, &aloneRows) || aloneRows != rows) {
            std::fprintf(stderr, "the list alone read %d rows, or not its own period\n", aloneRows);
            return 1;
        }
        const double tAlone = nowMs() - t0;
        std::vector<PGconn*> oneBare{bareOperators[0]};
        const double tAloneBare = eightBare(oneBare);
        const Together together = eightTogether(operators, false);
        const double bareTogether = eightBare(bareOperators);
        const Together locked = eightTogether(operators, true);
        std::printf("  round %d: one alone %7.1f ms, bare %7.1f | eight together %7.1f ms, refused %d, bare %7.1f |"
                    " eight with the lock for the read %7.1f ms, refused %d\n",
                    round + 1, tAlone, tAloneBare, together.ms, together.refused, bareTogether, locked.ms,
                    locked.refused);
        bestAlone = std::min(bestAlone, tAlone);
        bestAloneBare = std::min(bestAloneBare, tAloneBare);
        bestTogether = std::min(bestTogether, together.ms);
        bestBareTogether = std::min(bestBareTogether, bareTogether);
        bestLocked = std::min(bestLocked, locked.ms);
        refusedTogether = std::max(refusedTogether, together.refused);
        refusedLocked = std::max(refusedLocked, locked.refused);
    }
    // 5. one asset: the sheet's read, the same row by a direct query, a direct sum, and the register
    // function planned for the asset on each read (as before), taken in turn
    run(c, ("UPDATE data_list SET " + kPeriod).c_str());
    constexpr int kOneReads = 41;
    std::vector<double> sheetTimes, fairTimes, directTimes, plannedTimes;
    double viewOne = 1e30;
    for (int i = 0; i < kOneReads; ++i) {
        const std::string asset = std::to_string(1 + (i * 2459) % kAssets);
        const std::string sheet = "SELECT * FROM o_tavur_amo_fisa(ARRAY[" + asset + "]::numeric[])";
        // the asset's pages read once first, so that no read below is the one that brings them in
        timedRows(c, fairRegisterSql(asset));
        int n = 0;
        sheetTimes.push_back(timedRows(c, sheet, &n));
        if (n != 1) {
            std::fprintf(stderr, "one asset read %d rows\n", n);
            return 1;
        }
        fairTimes.push_back(timedRows(c, fairRegisterSql(asset)));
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
        plannedTimes.push_back(timedRows(c, "SELECT * FROM o_tavur_amo(ARRAY[" + asset + "]::numeric[])"));
        if (i < 3) {
            sameRows(c, fairRegisterSql(asset), sheet, "one asset's row by a direct query");
            viewOne = std::min(viewOne, timedRows(c, "SELECT * FROM view_tavur_amo WHERE nr_inv = " + asset));
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double sheetMedian = median(sheetTimes), fairMedian = median(fairTimes);
    const double directMedian = median(directTimes), plannedMedian = median(plannedTimes);

    std::printf("\n\"TaVurAmoGD\", %d rows, %d pages, best of %d; one asset of %d (\"TaVurFisaMF\"), median of %d"
                " reads:\n",
                rows, pages, kRounds, kAssets, kOneReads);
    int met = 0, results = 0;
    const auto result = [&](const char* name, double program, double fairMs, double limit, const char* unit = "ms") {
        ++results;
        if (kvo::bench::printResult(name, program, fairMs, limit, 1.3, unit)) ++met;
    };
    result("TaVurAmoGD OK to PDF", bestOk, bestBare + bestRender, bestPlain + bestRender);
    result("view_tavur_amo (100,000 assets)", bestView, bestFair, bestSums);
    result("TaVurAmoGD .xlsx", bestXlsxPath, bestWriter, bestWriterAlone);
    result("eight operators at month end", bestTogether, bestBareTogether, bestAloneBare);
    if (refusedTogether > 0) std::printf("  eight operators together: %d of %d refused\n", refusedTogether, kOperators);
    result("TaVurFisaMF one asset's row", sheetMedian * 1000, fairMedian * 1000, directMedian * 1000, "us");
    std::printf("For comparison:\n");
    std::printf("  one operator alone through the program: %8.1f ms; eight together / one alone: %.2f\n", bestAlone,
                bestTogether / bestAlone);
    std::printf("  eight with the lock held for each read (before): %8.1f ms, refused at most %d of %d; ratio to one"
                " alone %.2f\n",
                bestLocked, refusedLocked, kOperators, bestLocked / bestAlone);
    std::printf("  one asset, o_tavur_amo(that asset) planned on each read (before): %8.3f ms (%.2f of the direct"
                " query, %.2f of the direct sum)\n",
                plannedMedian, plannedMedian / fairMedian, plannedMedian / directMedian);
    std::printf("  one asset, median ms: sheet %8.3f, direct query %8.3f, direct sum %8.3f\n", sheetMedian, fairMedian,
                directMedian);
    std::printf("  view filtered on the asset: %8.1f ms (best of 3; the whole register summed)\n", viewOne);
    std::printf("%s: %d of %d targets met\n", refusedTogether == 0 && met == results ? "MET" : "NOT MET", met,
                results);
    operators.clear();
    for (PGconn* b : bareOperators) PQfinish(b);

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
