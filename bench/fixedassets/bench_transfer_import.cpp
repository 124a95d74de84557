// Transfer import on a register of 100,000 assets that already have a
// transfer note each, same run:
//  - a transfer file of 100,000 lines (1,000 notes of 100 assets, every
//    place field moved), file to register through the import screen: the
//    file loaded into the work table, o_import_transfer_tavur with its
//    checks, the notes and lines written, the assets moved by the lines
//    (one statement-level rule for the whole insert, no statement per line);
//  - the same import function alone, on a work table already loaded;
//  - baseline: one bare set-based UPDATE of the same five place fields of
//    the same assets from a table holding the destinations;
//  - the rule alone: the same lines inserted with the rule moving the
//    assets, against the lines inserted without it followed by the bare
//    UPDATE (both with the foreign-key checks of the lines).
// Target: the file-to-register import at most 2 times the bare update.
// Writing the 100,000 lines with their key checks costs more than the bare
// update by itself, so the import is also set against the bare writes of
// the same lines and places.
// Best of several rounds each. Needs the demo databases on KVO_TEST_PGHOST /
// KVO_TEST_PGPORT (scripts/bench.sh); works on a copy.
#include "common/bench_dm.h"
#include "common/bench_util.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "fake_services.h"
#include "fixedassets/u_frmImport_Tavur.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kDb = "kvo_bench_transfer";
constexpr int kAssets = 100000;
constexpr int kPerNote = 100;
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());

using kvo::bench::conninfo;
using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;
using kvo::bench::value;

// The destinations of asset g, as SQL expressions over g (the file and the
// baseline's table hold the same values).
const char* kDestinations =
    "CASE g % 3 WHEN 0 THEN 'B1' WHEN 1 THEN 'C1' ELSE 'A2' END,"
    " CASE g % 2 WHEN 0 THEN 'Georgescu Dan' ELSE 'Popescu Maria' END,"
    " 'CMD-' || (g % 50), CASE g % 2 WHEN 0 THEN 'Vanzari' ELSE 'Administratie' END,"
    " CASE g % 4 WHEN 0 THEN 'Punct lucru Cluj' ELSE 'Sediu Bucuresti' END";

void buildRegister(PGconn* c) {
    for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc", "tavauto_doc_pl",
                          "doc_faz", "tavauto", "doc_bt_tav", "tavur", "data_amo"})
        run(c, (std::string("DELETE FROM ") + t).c_str());
    run(c, "DELETE FROM doc WHERE tip_doc = 'BT_Tav'");
    run(c, "INSERT INTO locm (cod_locm, den_locm, eu_punct_lucru) VALUES ('A2', 'Atelier 2', 'Sediu Bucuresti')"
           " ON CONFLICT DO NOTHING");
    run(c, "INSERT INTO com_int (com_int) SELECT 'CMD-' || k FROM generate_series(0, 49) k ON CONFLICT DO NOTHING");
    run(c, ("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
            " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala,"
            " data_doc_intr, stare_tav, sursa_tav, tara, cod_locm, respons_tav, com_int, loc_chelt_postcalc,"
            " eu_punct_lucru, conts_db_tav, conta_db_tav, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo)"
            " SELECT g, 'Mijloc fix ' || g, '2.1.24', (1 + g % 3)::text, date '2022-11-10' + (g % 40), 96, 96,"
            "        'Liniara', 'Liniara', date '2030-11-10', date '2030-11-10',"
            "        round((1000 + (g * 7919) % 250000)::numeric / 3, 2), date '2022-11-01' + (g % 40), 'Activ',"
            "        'Achizitie', 'RO', 'X1', 'Ionescu Ion', NULL, 'Productie', 'Sediu Bucuresti',"
            "        '2131', '01', '6811', '01', '2813', '01'"
            "   FROM generate_series(1, " + std::to_string(kAssets) + ") g").c_str());
    // A year of the company's other documents, as in a working company's
    // document table (with only a few documents, the server's generic plan
    // for the lines' key check on doc scans every note of the day).
    run(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc) SELECT date '2025-01-01' + (g % 365),"
           " (ARRAY['FactCI','FactFz','NIR','P_Banca','B_Banca','AVZ','NotaC','OP_INC'])[1 + g % 8], 'D' || g"
           " FROM generate_series(1, 200000) g");
    // An earlier note per 100 assets, moving each from X1 to A1.
    run(c, ("INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, emitent, operator)"
            " SELECT date '2025-01-10', 'BT_Tav', 'BTV-' || k, 'Sediu Bucuresti', 'KVO', 'KVO'"
            "   FROM generate_series(0, " + std::to_string(kAssets / kPerNote - 1) + ") k").c_str());
    run(c, ("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest)"
            " SELECT date '2025-01-10', 'BT_Tav', 'BTV-' || ((g - 1) / " + std::to_string(kPerNote) + "), g, 'X1', 'A1'"
            "   FROM generate_series(1, " + std::to_string(kAssets) + ") g").c_str());
    if (value(c, "SELECT count(*) FROM tavur WHERE cod_locm = 'A1'") != std::to_string(kAssets)) {
        std::fprintf(stderr, "the earlier note did not move the register\n");
        std::exit(1);
    }
    // The baseline's destinations.
    run(c, ("CREATE TABLE bench_dest AS SELECT g::numeric(19,0) AS nr_inv, x.* FROM generate_series(1, " +
            std::to_string(kAssets) + ") g CROSS JOIN LATERAL (SELECT " + kDestinations +
            ") AS x (cod_locm, respons_tav, com_int, loc_chelt_postcalc, eu_punct_lucru)").c_str());
    run(c, "ALTER TABLE bench_dest ADD PRIMARY KEY (nr_inv)");
    run(c, "VACUUM ANALYZE tavur, doc, doc_bt_tav, bench_dest");
}

// The transfer file: heading and one line per asset, 100 assets per note.
QString writeTransferFile(PGconn* c, const QString& path) {
    PGresult* r = PQexec(c, ("SELECT '12.04.2025' || E'\\t' || 'BTI-' || ((g - 1) / " + std::to_string(kPerNote) +
                             ") || E'\\t' || g || E'\\t' || concat_ws(E'\\t', " + kDestinations +
                             ") || E'\\tMutare' FROM generate_series(1, " + std::to_string(kAssets) + ") g ORDER BY g")
                                .c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::exit(1);
    QByteArray all = "data_doc\tnr_doc\tnr_inv\tlocm\trespons\tcom_int\tloc\tpunct\tobs\n";
    for (int i = 0; i < PQntuples(r); ++i) {
        all += PQgetvalue(r, i, 0);
        all += '\n';
    }
    PQclear(r);
    f.write(all);
    return path;
}

// Takes the imported notes back out (their lines go with them and the
// assets return to A1); untimed.
void undoImport(PGconn* c) {
    run(c, "DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc LIKE 'BTI-%'");
    run(c, "VACUUM ANALYZE tavur, doc, doc_bt_tav");
}

void checkMoved(PGconn* c, const char* what) {
    const std::string wrong = value(c, "SELECT count(*) FROM tavur t JOIN bench_dest d USING (nr_inv)"
                                       " WHERE (t.cod_locm, t.respons_tav, t.com_int, t.loc_chelt_postcalc, t.eu_punct_lucru)"
                                       " IS DISTINCT FROM (d.cod_locm, d.respons_tav, d.com_int, d.loc_chelt_postcalc,"
                                       " d.eu_punct_lucru)");
    if (wrong != "0") {
        std::fprintf(stderr, "%s: %s assets not at their destination\n", what, wrong.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* c = kvo::bench::connectToCopy(kDb);
    const double tb = nowMs();
    buildRegister(c);
    std::printf("Register: %d assets with an earlier note each, built in %.1f s\n", kAssets, (nowMs() - tb) / 1000.0);

    kvo::bench::companyDataModule(kDb);
    kvo::operatorCode = QStringLiteral("KVO");
    kvo::test::FakeServices services;
    QTemporaryDir dir;
    const QString file = writeTransferFile(c, dir.filePath(QStringLiteral("transferuri.txt")));
    // The work table of the function-alone rounds, on the bare connection.
    run(c, "CREATE TABLE bench_linii (rand text)");
    {
        PGresult* r = PQexec(c, ("INSERT INTO bench_linii SELECT '12.04.2025' || E'\\t' || 'BTI-' || ((g - 1) / " +
                                 std::to_string(kPerNote) + ") || E'\\t' || g || E'\\t' || concat_ws(E'\\t', " +
                                 kDestinations + ") || E'\\tMutare' FROM generate_series(1, " + std::to_string(kAssets) +
                                 ") g ORDER BY g")
                                    .c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
            return 1;
        }
        PQclear(r);
    }

    // The lines and notes the import writes, for the rule-alone rounds.
    run(c, ("CREATE TABLE bench_note AS SELECT DISTINCT date '2025-04-12' AS data_doc, 'BT_Tav'::varchar(7) AS tip_doc,"
            " ('BTI-' || ((nr_inv - 1) / " + std::to_string(kPerNote) + ")::int)::varchar(15) AS nr_doc FROM bench_dest").c_str());
    run(c, ("CREATE TABLE bench_bt AS SELECT date '2025-04-12' AS data_doc, 'BT_Tav'::varchar(7) AS tip_doc,"
            " ('BTI-' || ((d.nr_inv - 1) / " + std::to_string(kPerNote) + ")::int)::varchar(15) AS nr_doc, d.nr_inv,"
            " 'A1'::varchar(10) AS cod_locm_sursa, d.cod_locm AS cod_locm_dest,"
            " 'Ionescu Ion'::varchar(100) AS respons_tav_sursa, d.respons_tav AS respons_tav_dest,"
            " NULL::varchar(25) AS com_int_sursa, d.com_int AS com_int_dest,"
            " 'Productie'::varchar(25) AS loc_chelt_postcalc_sursa, d.loc_chelt_postcalc AS loc_chelt_postcalc_dest,"
            " 'Sediu Bucuresti'::varchar(50) AS eu_punct_lucru_sursa, d.eu_punct_lucru AS eu_punct_lucru_dest"
            " FROM bench_dest d ORDER BY d.nr_inv").c_str());
    run(c, "ANALYZE bench_note, bench_bt");
    const char* kNotes = "INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, emitent, operator)"
                         " SELECT data_doc, tip_doc, nr_doc, 'Sediu Bucuresti', 'KVO', 'KVO' FROM bench_note";
    const char* kLines = "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest,"
                         " respons_tav_sursa, respons_tav_dest, com_int_sursa, com_int_dest, loc_chelt_postcalc_sursa,"
                         " loc_chelt_postcalc_dest, eu_punct_lucru_sursa, eu_punct_lucru_dest) SELECT * FROM bench_bt";
    const char* kBareUpdate = "UPDATE tavur t SET cod_locm = d.cod_locm, respons_tav = d.respons_tav, com_int = d.com_int,"
                              " loc_chelt_postcalc = d.loc_chelt_postcalc, eu_punct_lucru = d.eu_punct_lucru"
                              " FROM bench_dest d WHERE t.nr_inv = d.nr_inv";

    TfrmImport_Tavur* imp = frmImport_Tavur();
    double bestImport = 1e30, bestFunction = 1e30, bestUpdate = 1e30, bestRule = 1e30, bestByHand = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        // 1. file to register through the screen
        services.clear();
        services.fileAnswers = {file};
        double t0 = nowMs();
        if (!imp->importa(TfrmImport_Tavur::Kind::Transferuri)) {
            std::fprintf(stderr, "import failed: %s\n", services.texts().join(" | ").toStdString().c_str());
            return 1;
        }
        const double tImport = nowMs() - t0;
        checkMoved(c, "import");
        undoImport(c);

        // 2. the import function alone on a loaded work table
        run(c, "BEGIN");
        run(c, "CREATE TEMP TABLE tmpimporttransfer ON COMMIT DROP AS SELECT rand FROM bench_linii");
        t0 = nowMs();
        if (value(c, "SELECT o_import_transfer_tavur('KVO')") != "t") {
            std::fprintf(stderr, "the import function declined\n");
            return 1;
        }
        const double tFunction = nowMs() - t0;
        run(c, "COMMIT");
        checkMoved(c, "import function");
        undoImport(c);

        // 3. the bare update of the same fields
        t0 = nowMs();
        run(c, kBareUpdate);
        const double tUpdate = nowMs() - t0;
        checkMoved(c, "bare update");
        run(c, "UPDATE tavur SET cod_locm = 'A1', respons_tav = 'Ionescu Ion', com_int = NULL,"
               " loc_chelt_postcalc = 'Productie', eu_punct_lucru = 'Sediu Bucuresti'");
        run(c, "VACUUM ANALYZE tavur");

        // 4. the rule alone: lines with the rule, against lines without it
        // and the bare update (each rolled back)
        run(c, "BEGIN");
        run(c, kNotes);
        t0 = nowMs();
        run(c, kLines);
        const double tRule = nowMs() - t0;
        checkMoved(c, "lines with the rule");
        run(c, "ROLLBACK");
        run(c, "BEGIN");
        run(c, kNotes);
        run(c, "ALTER TABLE doc_bt_tav DISABLE TRIGGER doc_bt_tav_loc_ins");
        t0 = nowMs();
        run(c, kLines);
        run(c, kBareUpdate);
        const double tByHand = nowMs() - t0;
        checkMoved(c, "lines and the bare update");
        run(c, "ROLLBACK");
        run(c, "VACUUM ANALYZE tavur, doc_bt_tav");

        std::printf("  round %d: import %7.1f ms | function alone %7.1f ms | bare update %7.1f ms"
                    " | lines with the rule %7.1f ms | lines + bare update %7.1f ms\n",
                    round + 1, tImport, tFunction, tUpdate, tRule, tByHand);
        bestImport = std::min(bestImport, tImport);
        bestFunction = std::min(bestFunction, tFunction);
        bestUpdate = std::min(bestUpdate, tUpdate);
        bestRule = std::min(bestRule, tRule);
        bestByHand = std::min(bestByHand, tByHand);
    }

    std::printf("\nTransfer import, %d lines in %d notes, best of %d:\n", kAssets, kAssets / kPerNote, kRounds);
    std::printf("  file to register            : %8.1f ms\n", bestImport);
    std::printf("  import function alone       : %8.1f ms\n", bestFunction);
    std::printf("  bare UPDATE of the places   : %8.1f ms\n", bestUpdate);
    std::printf("  ratio                       : %.2f (target <= 2); function alone %.2f\n", bestImport / bestUpdate,
                bestFunction / bestUpdate);
    std::printf("  against the bare writes of the same lines and places (below): %.2f\n", bestImport / bestByHand);
    std::printf("The rule that moves the assets, on the same lines:\n");
    std::printf("  lines inserted, assets moved: %8.1f ms\n", bestRule);
    std::printf("  lines, then the bare update : %8.1f ms\n", bestByHand);
    std::printf("  ratio                       : %.2f\n", bestRule / bestByHand);

    kvo::screens::destroy("frmImport_Tavur");
    delete dmKvo;
    dmKvo = nullptr;
    PQfinish(c);
    kvo::bench::dropCopy(kDb);
    return 0;
}
