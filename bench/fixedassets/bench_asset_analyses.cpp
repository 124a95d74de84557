// Asset analyses and imports on a register of 100,000 assets with a year of
// depreciation, same run:
//  1. the inventory value and depreciation analysis: the search (period
//     written through the guard, the view read in its transaction into the
//     grid's dataset); fair baseline: a bare libpq read of the same SQL
//     after the same UPDATE of data_list, in one transaction; limit: a
//     sequential read of the same rows from a table holding them;
//  2. an entry import of 100,000 lines, file to register (dialog answer,
//     load into the temporary work table, the import function with its
//     checks); fair baseline: the file's lines by COPY through bare libpq
//     into a work table and one INSERT ... SELECT splitting them with
//     split_part into the register, in one transaction; limit: that
//     INSERT ... SELECT alone from a table that already holds the lines.
//     The split writes the same asset rows as the import, column for column
//     (checked once per run): the life from the class, the end of
//     depreciation from it, the fiscal life and end, the entry day, the
//     group's six accounts and the operator. A split that left these out
//     wrote 15 of the 29 columns the user's rows get, narrower rows on fewer
//     pages, and so measured less than the user's result needs.
// Target: each at most 1.3 times the fair baseline.
// The analysis: best of several rounds. The import: a warm-up round (import
// and baseline, not counted), then KVO_BENCH_ROUNDS + 1 rounds (default 4)
// in which the import and its baseline take turns to go first, and each
// figure is the median of its rounds. Two passes on unchanged code measured
// 1.66 and 1.28: the best of three put the import's first, cold round (the
// work table's and the register's pages not yet in memory) against a warm
// baseline, and one lucky round of either decided the figure. Before each
// write the register is vacuumed of the rows the round before wrote. Needs the demo databases on KVO_TEST_PGHOST /
// KVO_TEST_PGPORT (scripts/bench.sh); works on a copy.
#include "common/bench_dm.h"
#include "common/bench_util.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "fake_services.h"
#include "fixedassets/u_assetAnalysisScreens.h"
#include "fixedassets/u_frmImport_Tavur.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using kvo::bench::median;

constexpr const char* kDb = "kvo_bench_analize";
constexpr int kAssets = 100000;
constexpr int kImportLines = 100000;
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());
const char* kSql =
    "select view_tavur_amo.*,cast(sum_val_amortiz_per as float),tip_tavur.tip_tavur_sup from view_tavur_amo"
    " left join tip_tavur on view_tavur_amo.tip_tavur = tip_tavur.tip_tavur"
    " order by view_tavur_amo.gr_tav, view_tavur_amo.nr_inv";

// The plainest split of the entry lines into the register: the same asset
// rows as the import writes, the class's life and the group's accounts
// joined once per line.
std::string splitInsert(const char* lines) {
    return std::string(
               "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
               " data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala, data_doc_intr, tip_doc_intr,"
               " nr_doc_intr, stare_tav, sursa_tav, tara, cod_locm, respons_tav, conts_db_tav, conta_db_tav,"
               " conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo, operator)"
               " SELECT split_part(l.rand, E'\\t', 1)::numeric, split_part(l.rand, E'\\t', 2), k.cod_clas, g.gr_tav,"
               "        to_date(split_part(l.rand, E'\\t', 5), 'DD.MM.YYYY'), k.dn_in_luni, k.dn_in_luni,"
               "        to_date(split_part(l.rand, E'\\t', 5), 'DD.MM.YYYY') + make_interval(months => k.dn_in_luni),"
               "        to_date(split_part(l.rand, E'\\t', 5), 'DD.MM.YYYY') + make_interval(months => k.dn_in_luni),"
               "        replace(split_part(l.rand, E'\\t', 7), ',', '.')::numeric,"
               "        to_date(split_part(l.rand, E'\\t', 5), 'DD.MM.YYYY'), split_part(l.rand, E'\\t', 9),"
               "        split_part(l.rand, E'\\t', 10), split_part(l.rand, E'\\t', 11), split_part(l.rand, E'\\t', 12),"
               "        split_part(l.rand, E'\\t', 13), split_part(l.rand, E'\\t', 14), split_part(l.rand, E'\\t', 15),"
               "        g.conts_db_tav, g.conta_db_tav, g.conts_db_amo, g.conta_db_amo, g.conts_cr_amo, g.conta_cr_amo,"
               "        'KVO'"
               "   FROM ") +
           lines +
           " l JOIN cod_clas k ON k.cod_clas = split_part(l.rand, E'\\t', 3)"
           " JOIN gr_tav g ON g.gr_tav = split_part(l.rand, E'\\t', 4)";
}

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;


double timedRows(PGconn* c, const std::string& sql, int* rows = nullptr) {
    const double t0 = nowMs();
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "SQL failed: %s\n%s\n", sql.c_str(), PQresultErrorMessage(r));
        std::exit(1);
    }
    if (rows) *rows = PQntuples(r);
    PQclear(r);
    return nowMs() - t0;
}

void buildRegister(PGconn* c) {
    for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc", "tavauto_doc_pl",
                          "doc_faz", "tavauto", "doc_bt_tav", "tavur", "data_amo"})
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
    run(c, "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, tip_amo, val_amortiz_liniara,"
           " conts_db, conta_db, conts_cr, conta_cr)"
           " SELECT t.nr_inv, (date '2024-01-01' + make_interval(months => m))::date, round(t.val_initiala / 96, 2),"
           "        round(t.val_initiala / 96, 2), 'Liniara', round(t.val_initiala / 96, 2), '6811', '01', '2813', '01'"
           "   FROM tavur t CROSS JOIN generate_series(0, 11) m");
    run(c, "INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('2024-12-01', now(), 'KVO')");
    run(c, "VACUUM ANALYZE");
}

// The entry file: heading and kImportLines new assets from number `first`.
QString writeEntryFile(const QString& path, qint64 first) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::exit(1);
    f.write("nr_inv\tden_tav\tcod_clas\tgr_tav\tdata_pf\tdn\tval\n");
    QByteArray chunk;
    for (int i = 0; i < kImportLines; ++i) {
        const qint64 nr = first + i;
        chunk += QByteArray::number(nr) + "\tImport " + QByteArray::number(nr) + "\t2.1.24\t2\t01.03.2025\t\t" +
                 QByteArray::number(1000 + i % 5000) + ",50\t\tFACT\tF" + QByteArray::number(i) +
                 "\tActiv\tAchizitie\tRO\tA1\tIonescu Ion\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* c = kvo::bench::connectToCopy(kDb);
    const double tb = nowMs();
    buildRegister(c);
    std::printf("Register: %d assets, 12 months of depreciation, built in %.1f s\n", kAssets, (nowMs() - tb) / 1000.0);

    kvo::bench::companyDataModule(kDb);
    kvo::operatorCode = QStringLiteral("KVO");
    kvo::test::FakeServices services;
    QTemporaryDir dir;

    // 1. the analysis against a bare read
    TfrmAnaliza_Valoare_Inventar_si_Amortizari* screen = frmAnaliza_Valoare_Inventar_si_Amortizari();
    screen->show();
    screen->deDataIncep()->setDate(QDate(2024, 1, 1));
    screen->deDataSf()->setDate(QDate(2024, 12, 31));
    double bestSearch = 1e30, bestBare = 1e30, bestSeq = 1e30;
    int rows = 0;
    run(c, "BEGIN");
    run(c, "UPDATE data_list SET data_incep = '2024-01-01', data_sf = '2024-12-31'");
    // (the cast's column named apart: a table cannot hold two of one name)
    std::string asTable = kSql;
    asTable.replace(asTable.find("as float)"), 9, "as float) as sum_val_amortiz_per_f");
    run(c, ("CREATE TABLE bench_analiza AS " + asTable).c_str());
    run(c, "COMMIT");
    run(c, "VACUUM ANALYZE bench_analiza");
    for (int round = 0; round < kRounds; ++round) {
        double t0 = nowMs();
        if (!screen->cauta()) {
            std::fprintf(stderr, "search failed: %s\n", services.texts().join(" | ").toStdString().c_str());
            return 1;
        }
        const double tSearch = nowMs() - t0;
        rows = screen->dsAnaliza.recordCount();
        run(c, "BEGIN");
        t0 = nowMs();
        run(c, "UPDATE data_list SET data_incep = '2024-01-01', data_sf = '2024-12-31'");
        timedRows(c, kSql);
        run(c, "COMMIT");
        const double tBare = nowMs() - t0;  // the same write, read and commit
        const double tSeq = timedRows(c, "SELECT * FROM bench_analiza");
        std::printf("  round %d: search %7.1f ms | bare read %7.1f ms | sequential read %7.1f ms\n", round + 1, tSearch,
                    tBare, tSeq);
        bestSearch = std::min(bestSearch, tSearch);
        bestBare = std::min(bestBare, tBare);
        bestSeq = std::min(bestSeq, tSeq);
    }
    screen->dsAnaliza.close();

    // 2. the entry import against a bare split
    const QString file = writeEntryFile(dir.filePath(QStringLiteral("intrari.txt")), 5000000);
    // The baseline's table holds the same lines as the file.
    run(c, "CREATE TABLE bench_linii (rand text)");
    run(c, ("INSERT INTO bench_linii SELECT (5000000 + i) || E'\\tImport ' || (5000000 + i)"
            " || E'\\t2.1.24\\t2\\t01.03.2025\\t\\t' || (1000 + i % 5000) || E',50\\t\\tFACT\\tF' || i"
            " || E'\\tActiv\\tAchizitie\\tRO\\tA1\\tIonescu Ion' FROM generate_series(0, " +
            std::to_string(kImportLines - 1) + ") i").c_str());
    run(c, "ANALYZE bench_linii");
    TfrmImport_Tavur* imp = frmImport_Tavur();
    const int importRounds = kRounds + 1;
    std::vector<double> imports, splits, fairs;
    // The imported range of numbers emptied, and the register vacuumed (not
    // timed): every round writes into the same register, not into one
    // grown by the dead rows of the rounds before (rounds slowed down by a
    // tenth each without it).
    auto clearImported = [&] {
        run(c, "DELETE FROM tavur WHERE nr_inv >= 5000000");
        run(c, "VACUUM tavur");
    };
    // The import through the screen, into an emptied range of numbers.
    auto importOnce = [&]() -> double {
        clearImported();
        services.clear();
        services.fileAnswers = {file};
        const double t0 = nowMs();
        if (!imp->importa(TfrmImport_Tavur::Kind::Intrari)) {
            std::fprintf(stderr, "import failed: %s\n", services.texts().join(" | ").toStdString().c_str());
            std::exit(1);
        }
        return nowMs() - t0;
    };
    // The fair baseline: the file by COPY, then the same split, one transaction.
    auto fairOnce = [&]() -> double {
        clearImported();
        const double t0 = nowMs();
        {
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly)) std::exit(1);
            const QByteArray bytes = in.readAll();
            const qsizetype body = bytes.indexOf('\n') + 1;
            run(c, "BEGIN");
            run(c, "CREATE TEMP TABLE bench_fair_linii (rand text) ON COMMIT DROP");
            PGresult* r = PQexec(c, "COPY bench_fair_linii FROM STDIN WITH (FORMAT csv, DELIMITER E'\\x1f', QUOTE E'\\x1e')");
            if (PQresultStatus(r) != PGRES_COPY_IN) std::exit(1);
            PQclear(r);
            for (qsizetype at = body; at < bytes.size(); at += 1 << 20)
                PQputCopyData(c, bytes.constData() + at, int(std::min<qsizetype>(1 << 20, bytes.size() - at)));
            PQputCopyEnd(c, nullptr);
            while ((r = PQgetResult(c))) {
                if (PQresultStatus(r) == PGRES_FATAL_ERROR) {
                    std::fprintf(stderr, "%s", PQresultErrorMessage(r));
                    std::exit(1);
                }
                PQclear(r);
            }
            run(c, splitInsert("bench_fair_linii").c_str());
            run(c, "COMMIT");
        }
        return nowMs() - t0;
    };
    // Warm-up, and the rows of both, to hold the baseline's against the user's.
    importOnce();
    run(c, "CREATE TEMP TABLE bench_import_rows AS SELECT * FROM tavur WHERE nr_inv >= 5000000");
    fairOnce();
    // The baseline wrote the same asset rows (all but the moment of writing).
    run(c, "CREATE TEMP TABLE bench_fair_rows AS SELECT * FROM tavur WHERE nr_inv >= 5000000");
    run(c, "ALTER TABLE bench_import_rows DROP COLUMN data_crono");
    run(c, "ALTER TABLE bench_fair_rows DROP COLUMN data_crono");
    int differ = 0;
    timedRows(c, "(SELECT * FROM bench_import_rows EXCEPT ALL SELECT * FROM bench_fair_rows) UNION ALL"
                 " (SELECT * FROM bench_fair_rows EXCEPT ALL SELECT * FROM bench_import_rows)",
              &differ);
    if (differ != 0) {
        std::fprintf(stderr, "the baseline's asset rows differ from the import's in %d rows\n", differ);
        return 1;
    }
    run(c, "DROP TABLE bench_import_rows, bench_fair_rows");
    for (int round = 0; round < importRounds; ++round) {
        const bool importFirst = round % 2 == 0;
        double tImport = 0, tFair = 0;
        if (importFirst) {
            tImport = importOnce();
            tFair = fairOnce();
        } else {
            tFair = fairOnce();
            tImport = importOnce();
        }
        clearImported();
        const double t0 = nowMs();
        run(c, splitInsert("bench_linii").c_str());
        const double tSplit = nowMs() - t0;
        std::printf("  round %d: import %7.1f ms | fair %7.1f ms | bare split %7.1f ms\n", round + 1, tImport, tFair,
                    tSplit);
        imports.push_back(tImport);
        fairs.push_back(tFair);
        splits.push_back(tSplit);
    }
    const double medImport = median(imports), medFair = median(fairs), medSplit = median(splits);

    std::printf("\nInventory value analysis, %d rows, best of %d; entry import of %d lines, median of %d\n", rows, kRounds,
                kImportLines, importRounds);
    kvo::bench::printResult("inventory value analysis, search to rows (fair: bare read after the same period write; "
                            "limit: sequential read of the same rows)",
                            bestSearch, bestBare, bestSeq, 1.3);
    kvo::bench::printResult("entry import of 100,000 lines, file to register (fair: COPY of the file and one split "
                            "INSERT ... SELECT; limit: the INSERT ... SELECT alone)",
                            medImport, medFair, medSplit, 1.3);
    std::printf("\nInventory value analysis, %d rows, best of %d:\n", rows, kRounds);
    std::printf("  search to rows              : %8.1f ms\n", bestSearch);
    std::printf("  bare read                   : %8.1f ms\n", bestBare);

    std::printf("Entry import, %d lines, median of %d:\n", kImportLines, importRounds);
    std::printf("  file to register            : %8.1f ms\n", medImport);
    std::printf("  bare INSERT ... split_part  : %8.1f ms\n", medSplit);


    for (const char* s : {"frmAnaliza_Valoare_Inventar_si_Amortizari", "frmImport_Tavur"}) kvo::screens::destroy(s);
    delete dmKvo;
    dmKvo = nullptr;
    PQfinish(c);
    kvo::bench::dropCopy(kDb);
    return 0;
}
