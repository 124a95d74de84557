// Transfer import on a register of 100,000 assets that already have a
// transfer note each: a transfer file of 100,000 lines (1,000 notes of 100
// assets, every place field moved), file to register through the import
// screen: the file loaded into the work table, o_import_transfer_tavur with
// its checks, the notes and lines written with their keys, the assets moved
// by the lines (one statement-level rule for the whole insert).
//
// Every round, alternately, on two copies of the company database built
// alike: today's (this tree's db/) and the one set up the way the rule was
// before the asset's place history moved out of tavur (kept below: the rule
// re-read every line of each moved asset and tavur had no room in its pages,
// so no move was heap-only; the lines' header and asset were two declared
// foreign keys, checked line by line, and the asset's person in charge one
// more, checked asset by asset). This tree checks the person once per
// statement, so the fair baseline's writes of the same rows and the bare
// update (the limit) no longer pay a check per asset either.
//
// Rows (kvo::bench::printResult; target on the fair baseline):
//  - file to register: against the fair baseline, the least work giving the
//    same result: the file copied into a typed table, the same notes and
//    lines written with their keys (and the lines' key checks, as this
//    tree makes them: once per statement), the same
//    assets moved, set-based, in one transaction; limit: today's bare
//    primitive, one UPDATE of the five place fields from a table of the
//    destinations;
//  - the import function alone on a loaded work table, against the same
//    writes without the copy;
//  - the rule alone: the lines inserted with the rule moving the assets,
//    against the same lines inserted without it followed by the bare update.
// Then the goal: the import against the same import on the copy set up the
// old way (at most 0.65), and how many of the register's row updates were
// heap-only.
// Best of several rounds each (KVO_BENCH_ROUNDS, default 3), after one
// untimed import on each copy: the first timed import, on registers just
// built, took 1.3 to 3.5 times this tree's best in each of the last five
// runs, so that one round of three was lost. Needs the demo
// databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT (scripts/bench.sh); works on
// copies.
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
constexpr const char* kDbOld = "kvo_bench_transfer_old";
constexpr int kAssets = 100000;
constexpr int kPerNote = 100;
constexpr double kTarget = 1.3;
constexpr double kGoal = 0.65;
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "3").c_str());

using kvo::bench::env;
using kvo::bench::nowMs;
using kvo::bench::run;
using kvo::bench::value;

// The rule as it was: the entry place on the asset row, every line of each
// moved asset read again, tavur's pages full, and the lines' header and
// asset, and the asset's person in charge, kept by declared foreign keys
// (checked line by line, asset by asset).
const char* kOldRule = R"SQL(
DROP TRIGGER doc_bt_tav_chei_ins ON doc_bt_tav;
DROP TRIGGER doc_bt_tav_chei_upd ON doc_bt_tav;
DROP TRIGGER doc_bt_tav_antet_sterge ON doc;
DROP TRIGGER doc_bt_tav_antet_trunchiaza ON doc;
DROP TRIGGER doc_bt_tav_antet_renumar ON doc;
DROP TRIGGER tavur_bt_sterge_blocheaza ON tavur;
DROP TRIGGER tavur_bt_sterge ON tavur;
DROP TRIGGER tavur_bt_trunchiaza ON tavur;
DROP TRIGGER tavur_bt_renumar ON tavur;
DROP TRIGGER respons_tav_loc_upd ON respons_tav;
DROP TRIGGER respons_tav_loc_del ON respons_tav;
DROP TRIGGER respons_tav_trunchiaza ON respons_tav;
DROP TRIGGER tavur_respons_ins ON tavur;
DROP TRIGGER tavur_respons_upd ON tavur;
ALTER TABLE tavur ADD CONSTRAINT tavur_respons_tav_fkey FOREIGN KEY (respons_tav)
    REFERENCES respons_tav (respons_tav) ON UPDATE CASCADE;
ALTER TABLE doc_bt_tav ADD CONSTRAINT doc_bt_tav_nr_inv_fkey FOREIGN KEY (nr_inv)
    REFERENCES tavur (nr_inv) ON UPDATE CASCADE;
ALTER TABLE doc_bt_tav ADD CONSTRAINT doc_bt_tav_doc_fk FOREIGN KEY (data_doc, tip_doc, nr_doc)
    REFERENCES doc (data_doc, tip_doc, nr_doc) ON UPDATE CASCADE ON DELETE CASCADE;
DROP TRIGGER doc_bt_tav_loc_ins ON doc_bt_tav;
DROP TRIGGER doc_bt_tav_loc_upd ON doc_bt_tav;
DROP TRIGGER doc_bt_tav_loc_del ON doc_bt_tav;
DROP TRIGGER tavur_loc_renumar ON tavur;
DROP FUNCTION o_tavur_loc_renumar();
DROP TABLE tavur_loc;
ALTER TABLE tavur SET (fillfactor = 100);
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS loc_intrare smallint NOT NULL DEFAULT 0;
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS cod_locm_intrare varchar(10);
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS respons_tav_intrare varchar(100)
    REFERENCES respons_tav (respons_tav) ON UPDATE CASCADE ON DELETE SET NULL;
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS com_int_intrare varchar(25);
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS loc_chelt_postcalc_intrare varchar(25);
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS eu_punct_lucru_intrare varchar(50);

-- A place field after a change of lines that move it: pmuta whether the
-- changed lines move it at all (no: the field stays as it is), pramas
-- whether a line that moves it is left and pdest the latest such line's
-- destination; else the entry place pintrare when it is kept (pare).
CREATE OR REPLACE FUNCTION o_doc_bt_tav_camp(pmuta boolean, pramas boolean, pdest text, pare boolean, pintrare text,
                                  pacum text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN NOT pmuta THEN pacum WHEN pramas THEN pdest WHEN pare THEN pintrare ELSE pacum END
$$;

-- An asset's place fields (cod_locm, respons_tav, com_int,
-- loc_chelt_postcalc, eu_punct_lucru) follow its transfer-note lines,
-- whoever writes them (the note screen, the import, a cascade from doc or
-- tavur), field by field (docs/transfers.md):
--  * a line moves a field when its destination is filled and differs from
--    its source; a line that moves nothing of a field leaves it alone;
--  * the fields the changed lines move (before or after the change) are
--    computed again, and only those: each takes the destination of the
--    asset's latest line left that moves it (latest = the later note day,
--    then the note entered later, doc.doc_id), or, when none is left, the
--    asset's entry place (the place it had before its first such line);
--  * the other fields are not touched (the card may change them).
-- One statement per writing statement (transition tables), and an asset
-- row is written only when one of its fields really changes. (Compiling
-- the statement to machine code would cost more than running it.)
CREATE OR REPLACE FUNCTION o_doc_bt_tav_loc() RETURNS trigger
LANGUAGE plpgsql SET jit = off AS $$
DECLARE
    vvechi text := CASE WHEN TG_OP = 'INSERT' THEN '(SELECT * FROM doc_bt_tav WHERE false) x' ELSE 'rand_vechi' END;
    vnou   text := CASE WHEN TG_OP = 'DELETE' THEN '(SELECT * FROM doc_bt_tav WHERE false) x' ELSE 'rand_nou' END;
    vgrupa integer;
BEGIN
    -- Two operators writing lines of one asset at once take turns: the
    -- assets' groups (inventory number modulo 1024) are locked for the
    -- transaction, in order, and the place is computed by the next statement,
    -- which sees the lines the other one committed meanwhile.
    FOR vgrupa IN EXECUTE format($q$
        SELECT DISTINCT (nr_inv %% 1024)::integer
          FROM (SELECT nr_inv FROM %1$s UNION ALL SELECT nr_inv FROM %2$s) a
         ORDER BY 1
    $q$, vvechi, vnou) LOOP
        PERFORM pg_advisory_xact_lock(x'4B564254'::integer, vgrupa);  -- 'KVBT'
    END LOOP;
    EXECUTE format($q$
    WITH
    -- Which fields the changed lines move, old and new versions, per asset.
    atinse AS (
        SELECT nr_inv,
               bool_or(cod_locm_dest IS NOT NULL AND cod_locm_dest IS DISTINCT FROM cod_locm_sursa) AS m1,
               bool_or(respons_tav_dest IS NOT NULL AND respons_tav_dest IS DISTINCT FROM respons_tav_sursa) AS m2,
               bool_or(com_int_dest IS NOT NULL AND com_int_dest IS DISTINCT FROM com_int_sursa) AS m3,
               bool_or(loc_chelt_postcalc_dest IS NOT NULL
                       AND loc_chelt_postcalc_dest IS DISTINCT FROM loc_chelt_postcalc_sursa) AS m4,
               bool_or(eu_punct_lucru_dest IS NOT NULL AND eu_punct_lucru_dest IS DISTINCT FROM eu_punct_lucru_sursa) AS m5
          FROM (SELECT * FROM %1$s UNION ALL SELECT * FROM %2$s) r
         GROUP BY nr_inv
    ),
    -- Per field they move, the destination of the latest line left that
    -- moves it (null: none left); latest = the note's day, then the order of
    -- entry. The lines come sorted that way, once, and each field takes the
    -- first of its own (an aggregate keeps the order its rows come in).
    x AS (
        SELECT b.nr_inv, b.m1, b.m2, b.m3, b.m4, b.m5,
               (array_agg(b.cod_locm_dest) FILTER (WHERE b.m1 AND b.cod_locm_dest IS NOT NULL
                                              AND b.cod_locm_dest IS DISTINCT FROM b.cod_locm_sursa))[1] AS d1,
               (array_agg(b.respons_tav_dest) FILTER (WHERE b.m2 AND b.respons_tav_dest IS NOT NULL
                                              AND b.respons_tav_dest IS DISTINCT FROM b.respons_tav_sursa))[1] AS d2,
               (array_agg(b.com_int_dest) FILTER (WHERE b.m3 AND b.com_int_dest IS NOT NULL
                                              AND b.com_int_dest IS DISTINCT FROM b.com_int_sursa))[1] AS d3,
               (array_agg(b.loc_chelt_postcalc_dest) FILTER (WHERE b.m4 AND b.loc_chelt_postcalc_dest IS NOT NULL
                                              AND b.loc_chelt_postcalc_dest IS DISTINCT FROM b.loc_chelt_postcalc_sursa))[1] AS d4,
               (array_agg(b.eu_punct_lucru_dest) FILTER (WHERE b.m5 AND b.eu_punct_lucru_dest IS NOT NULL
                                              AND b.eu_punct_lucru_dest IS DISTINCT FROM b.eu_punct_lucru_sursa))[1] AS d5
          FROM (SELECT a.nr_inv, a.m1, a.m2, a.m3, a.m4, a.m5, l.*
                  FROM atinse a
                  LEFT JOIN (SELECT c.cod_locm_sursa, c.cod_locm_dest, c.respons_tav_sursa, c.respons_tav_dest,
                                    c.com_int_sursa, c.com_int_dest, c.loc_chelt_postcalc_sursa,
                                    c.loc_chelt_postcalc_dest, c.eu_punct_lucru_sursa, c.eu_punct_lucru_dest,
                                    c.nr_inv AS l_nr_inv, c.data_doc AS l_data_doc, d.doc_id AS l_doc_id
                               FROM doc_bt_tav c
                               JOIN doc d ON d.data_doc = c.data_doc AND d.tip_doc = c.tip_doc AND d.nr_doc = c.nr_doc) l
                         ON l.l_nr_inv = a.nr_inv
                 WHERE a.m1 OR a.m2 OR a.m3 OR a.m4 OR a.m5
                 ORDER BY a.nr_inv, l.l_data_doc DESC, l.l_doc_id DESC) b
         GROUP BY b.nr_inv, b.m1, b.m2, b.m3, b.m4, b.m5
    ),
    -- The entry place: kept for a field when its first moving line comes
    -- (the field as it was), let go when its last one goes.
    y AS (
        SELECT x.*,
               d1 IS NOT NULL AS r1, d2 IS NOT NULL AS r2, d3 IS NOT NULL AS r3, d4 IS NOT NULL AS r4,
               d5 IS NOT NULL AS r5,
               (CASE WHEN m1 AND d1 IS NOT NULL THEN 1 ELSE 0 END | CASE WHEN m2 AND d2 IS NOT NULL THEN 2 ELSE 0 END
                | CASE WHEN m3 AND d3 IS NOT NULL THEN 4 ELSE 0 END | CASE WHEN m4 AND d4 IS NOT NULL THEN 8 ELSE 0 END
                | CASE WHEN m5 AND d5 IS NOT NULL THEN 16 ELSE 0 END) AS pune,
               (CASE WHEN m1 AND d1 IS NULL THEN 1 ELSE 0 END | CASE WHEN m2 AND d2 IS NULL THEN 2 ELSE 0 END
                | CASE WHEN m3 AND d3 IS NULL THEN 4 ELSE 0 END | CASE WHEN m4 AND d4 IS NULL THEN 8 ELSE 0 END
                | CASE WHEN m5 AND d5 IS NULL THEN 16 ELSE 0 END) AS scoate
          FROM x
    )
    UPDATE tavur t
       SET cod_locm           = o_doc_bt_tav_camp(y.m1, y.r1, y.d1, t.loc_intrare & 1 <> 0, t.cod_locm_intrare, t.cod_locm),
           respons_tav        = o_doc_bt_tav_camp(y.m2, y.r2, y.d2, t.loc_intrare & 2 <> 0, t.respons_tav_intrare,
                                                  t.respons_tav),
           com_int            = o_doc_bt_tav_camp(y.m3, y.r3, y.d3, t.loc_intrare & 4 <> 0, t.com_int_intrare, t.com_int),
           loc_chelt_postcalc = o_doc_bt_tav_camp(y.m4, y.r4, y.d4, t.loc_intrare & 8 <> 0, t.loc_chelt_postcalc_intrare,
                                                  t.loc_chelt_postcalc),
           eu_punct_lucru     = o_doc_bt_tav_camp(y.m5, y.r5, y.d5, t.loc_intrare & 16 <> 0, t.eu_punct_lucru_intrare,
                                                  t.eu_punct_lucru),
           cod_locm_intrare           = CASE WHEN t.loc_intrare & 1 = 0 AND y.pune & 1 <> 0 THEN t.cod_locm
                                             ELSE t.cod_locm_intrare END,
           respons_tav_intrare        = CASE WHEN t.loc_intrare & 2 = 0 AND y.pune & 2 <> 0 THEN t.respons_tav
                                             ELSE t.respons_tav_intrare END,
           com_int_intrare            = CASE WHEN t.loc_intrare & 4 = 0 AND y.pune & 4 <> 0 THEN t.com_int
                                             ELSE t.com_int_intrare END,
           loc_chelt_postcalc_intrare = CASE WHEN t.loc_intrare & 8 = 0 AND y.pune & 8 <> 0 THEN t.loc_chelt_postcalc
                                             ELSE t.loc_chelt_postcalc_intrare END,
           eu_punct_lucru_intrare     = CASE WHEN t.loc_intrare & 16 = 0 AND y.pune & 16 <> 0 THEN t.eu_punct_lucru
                                             ELSE t.eu_punct_lucru_intrare END,
           loc_intrare        = (t.loc_intrare | y.pune) & ~y.scoate
      FROM y
     WHERE t.nr_inv = y.nr_inv
       AND (t.loc_intrare <> (t.loc_intrare | y.pune) & ~y.scoate
            OR (t.cod_locm, t.respons_tav, t.com_int, t.loc_chelt_postcalc, t.eu_punct_lucru)
               IS DISTINCT FROM (
                   o_doc_bt_tav_camp(y.m1, y.r1, y.d1, t.loc_intrare & 1 <> 0, t.cod_locm_intrare, t.cod_locm),
                   o_doc_bt_tav_camp(y.m2, y.r2, y.d2, t.loc_intrare & 2 <> 0, t.respons_tav_intrare, t.respons_tav),
                   o_doc_bt_tav_camp(y.m3, y.r3, y.d3, t.loc_intrare & 4 <> 0, t.com_int_intrare, t.com_int),
                   o_doc_bt_tav_camp(y.m4, y.r4, y.d4, t.loc_intrare & 8 <> 0, t.loc_chelt_postcalc_intrare,
                                     t.loc_chelt_postcalc),
                   o_doc_bt_tav_camp(y.m5, y.r5, y.d5, t.loc_intrare & 16 <> 0, t.eu_punct_lucru_intrare,
                                     t.eu_punct_lucru)))
    $q$, vvechi, vnou);
    RETURN NULL;
END;
$$;

CREATE TRIGGER doc_bt_tav_loc_ins AFTER INSERT ON doc_bt_tav
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_loc();
CREATE TRIGGER doc_bt_tav_loc_upd AFTER UPDATE ON doc_bt_tav
    REFERENCING OLD TABLE AS rand_vechi NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_loc();
CREATE TRIGGER doc_bt_tav_loc_del AFTER DELETE ON doc_bt_tav
    REFERENCING OLD TABLE AS rand_vechi FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_loc();
)SQL";

// The destinations of asset g, as SQL expressions over g (the file and the
// baseline's table hold the same values).
const char* kDestinations =
    "CASE g % 3 WHEN 0 THEN 'B1' WHEN 1 THEN 'C1' ELSE 'A2' END,"
    " CASE g % 2 WHEN 0 THEN 'Georgescu Dan' ELSE 'Popescu Maria' END,"
    " 'CMD-' || (g % 50), CASE g % 2 WHEN 0 THEN 'Vanzari' ELSE 'Administratie' END,"
    " CASE g % 4 WHEN 0 THEN 'Punct lucru Cluj' ELSE 'Sediu Bucuresti' END";

// The file's lines (without the heading), as one SQL query.
std::string fileLinesSql() {
    return "SELECT '12.04.2025' || E'\\t' || 'BTI-' || ((g - 1) / " + std::to_string(kPerNote) +
           ") || E'\\t' || g || E'\\t' || concat_ws(E'\\t', " + kDestinations +
           ") || E'\\tMutare' FROM generate_series(1, " + std::to_string(kAssets) + ") g ORDER BY g";
}

void buildRegister(PGconn* c) {
    for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc", "tavauto_doc_pl",
                          "doc_faz", "tavauto", "doc_bt_tav", "tavur", "data_amo"})
        run(c, (std::string("DELETE FROM ") + t).c_str());
    run(c, "DELETE FROM doc WHERE tip_doc = 'BT_Tav'");
    run(c, "VACUUM tavur");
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
    // The destinations, for the bare update and the checks.
    run(c, ("CREATE TABLE bench_dest AS SELECT g::numeric(19,0) AS nr_inv, x.* FROM generate_series(1, " +
            std::to_string(kAssets) + ") g CROSS JOIN LATERAL (SELECT " + kDestinations +
            ") AS x (cod_locm, respons_tav, com_int, loc_chelt_postcalc, eu_punct_lucru)").c_str());
    run(c, "ALTER TABLE bench_dest ADD PRIMARY KEY (nr_inv)");
    // The work table of the function-alone rounds.
    run(c, ("CREATE TABLE bench_linii AS " + fileLinesSql()).c_str());
    run(c, "ALTER TABLE bench_linii RENAME COLUMN \"?column?\" TO rand");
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
    run(c, "VACUUM ANALYZE tavur, doc, doc_bt_tav, bench_dest, bench_linii, bench_note, bench_bt");
}

// The transfer file: heading and one line per asset, 100 assets per note.
QByteArray transferFile(PGconn* c) {
    PGresult* r = PQexec(c, fileLinesSql().c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    QByteArray all = "data_doc\tnr_doc\tnr_inv\tlocm\trespons\tcom_int\tloc\tpunct\tobs\n";
    for (int i = 0; i < PQntuples(r); ++i) {
        all += PQgetvalue(r, i, 0);
        all += '\n';
    }
    PQclear(r);
    return all;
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
    const std::string lines = value(c, "SELECT count(*) FROM doc_bt_tav WHERE nr_doc LIKE 'BTI-%'");
    if (wrong != "0" || lines != std::to_string(kAssets)) {
        std::fprintf(stderr, "%s: %s assets not at their destination, %s lines\n", what, wrong.c_str(), lines.c_str());
        std::exit(1);
    }
}

// The fair baseline: the same notes and lines written with their keys and
// the same assets moved, set-based, without the rule. With `copy`, from the
// file's bytes (COPY into a typed table); else from the typed table already
// loaded. One transaction; returns the milliseconds.
double fairWrites(PGconn* c, const QByteArray& file, bool copy) {
    run(c, "BEGIN");
    run(c, "SET LOCAL DateStyle = 'ISO, DMY'");
    run(c, "ALTER TABLE doc_bt_tav DISABLE TRIGGER doc_bt_tav_loc_ins");
    const double t0 = nowMs();
    if (copy) {
        run(c, "CREATE TEMP TABLE bench_fisier (data_doc date, nr_doc varchar(15), nr_inv numeric(19,0),"
               " cod_locm varchar(10), respons_tav varchar(100), com_int varchar(25), loc_chelt_postcalc varchar(25),"
               " eu_punct_lucru varchar(50), obs_txt varchar(200)) ON COMMIT DROP");
        PGresult* r = PQexec(c, "COPY bench_fisier FROM STDIN (FORMAT text, HEADER true)");
        if (PQresultStatus(r) != PGRES_COPY_IN) std::exit(1);
        PQclear(r);
        if (PQputCopyData(c, file.constData(), int(file.size())) != 1 || PQputCopyEnd(c, nullptr) != 1) std::exit(1);
        r = PQgetResult(c);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "COPY: %s\n", PQresultErrorMessage(r));
            std::exit(1);
        }
        PQclear(r);
        while ((r = PQgetResult(c))) PQclear(r);
    } else {
        run(c, "CREATE TEMP TABLE bench_fisier ON COMMIT DROP AS SELECT b.data_doc, b.nr_doc, b.nr_inv,"
               " b.cod_locm_dest AS cod_locm, b.respons_tav_dest AS respons_tav, b.com_int_dest AS com_int,"
               " b.loc_chelt_postcalc_dest AS loc_chelt_postcalc, b.eu_punct_lucru_dest AS eu_punct_lucru,"
               " 'Mutare'::varchar(200) AS obs_txt FROM bench_bt b");
    }
    const double tLoaded = nowMs();
    run(c, "INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, obs_txt, emitent, operator)"
           " SELECT data_doc, 'BT_Tav', nr_doc, 'Sediu Bucuresti', min(obs_txt), 'KVO', 'KVO' FROM bench_fisier"
           " GROUP BY data_doc, nr_doc");
    run(c, "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest, respons_tav_sursa,"
           " respons_tav_dest, com_int_sursa, com_int_dest, loc_chelt_postcalc_sursa, loc_chelt_postcalc_dest,"
           " eu_punct_lucru_sursa, eu_punct_lucru_dest)"
           " SELECT f.data_doc, 'BT_Tav', f.nr_doc, f.nr_inv, t.cod_locm, f.cod_locm, t.respons_tav, f.respons_tav,"
           " t.com_int, f.com_int, t.loc_chelt_postcalc, f.loc_chelt_postcalc, t.eu_punct_lucru, f.eu_punct_lucru"
           " FROM bench_fisier f JOIN tavur t ON t.nr_inv = f.nr_inv");
    run(c, "UPDATE tavur t SET cod_locm = f.cod_locm, respons_tav = f.respons_tav, com_int = f.com_int,"
           " loc_chelt_postcalc = f.loc_chelt_postcalc, eu_punct_lucru = f.eu_punct_lucru"
           " FROM bench_fisier f WHERE t.nr_inv = f.nr_inv");
    run(c, "ALTER TABLE doc_bt_tav ENABLE TRIGGER doc_bt_tav_loc_ins");
    run(c, "COMMIT");
    const double ms = nowMs() - t0;
    checkMoved(c, copy ? "fair baseline from the file" : "fair baseline");
    (void)tLoaded;
    return ms;
}

// Puts the assets back at A1 after a baseline (untimed): the baseline's
// notes deleted with the rule's triggers off, then the places written back.
void undoBaseline(PGconn* c) {
    run(c, "BEGIN");
    run(c, "ALTER TABLE doc_bt_tav DISABLE TRIGGER doc_bt_tav_loc_del");
    run(c, "DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc LIKE 'BTI-%'");
    run(c, "ALTER TABLE doc_bt_tav ENABLE TRIGGER doc_bt_tav_loc_del");
    run(c, "UPDATE tavur SET cod_locm = 'A1', respons_tav = 'Ionescu Ion', com_int = NULL,"
           " loc_chelt_postcalc = 'Productie', eu_punct_lucru = 'Sediu Bucuresti'");
    run(c, "COMMIT");
    run(c, "VACUUM ANALYZE tavur, doc, doc_bt_tav");
}

struct Copy {
    const char* label;
    PGconn* c;
    TdmKvo* dm;
    double import = 1e30, function = 1e30;
    long updates = 0, heapOnly = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* c = kvo::bench::connectToCopy(kDb);
    PGconn* o = kvo::bench::connectToCopy(kDbOld);
    run(o, kOldRule);
    const double tb = nowMs();
    buildRegister(c);
    buildRegister(o);
    std::printf("Register: %d assets with an earlier note each, built twice in %.1f s\n", kAssets,
                (nowMs() - tb) / 1000.0);

    kvo::operatorCode = QStringLiteral("KVO");
    kvo::bench::companyDataModule(kDbOld);
    TdmKvo* dmOld = dmKvo;
    kvo::bench::companyDataModule(kDb);
    TdmKvo* dmNew = dmKvo;
    kvo::test::FakeServices services;
    QTemporaryDir dir;
    const QByteArray bytes = transferFile(c);
    const QString file = dir.filePath(QStringLiteral("transferuri.txt"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
    }

    const char* kNotes = "INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, emitent, operator)"
                         " SELECT data_doc, tip_doc, nr_doc, 'Sediu Bucuresti', 'KVO', 'KVO' FROM bench_note";
    const char* kLines = "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest,"
                         " respons_tav_sursa, respons_tav_dest, com_int_sursa, com_int_dest, loc_chelt_postcalc_sursa,"
                         " loc_chelt_postcalc_dest, eu_punct_lucru_sursa, eu_punct_lucru_dest) SELECT * FROM bench_bt";
    const char* kBareUpdate = "UPDATE tavur t SET cod_locm = d.cod_locm, respons_tav = d.respons_tav, com_int = d.com_int,"
                              " loc_chelt_postcalc = d.loc_chelt_postcalc, eu_punct_lucru = d.eu_punct_lucru"
                              " FROM bench_dest d WHERE t.nr_inv = d.nr_inv";

    TfrmImport_Tavur* imp = frmImport_Tavur();
    Copy now{"this tree", c, dmNew}, before{"the rule as it was", o, dmOld};
    double bestFair = 1e30, bestFairLoaded = 1e30, bestUpdate = 1e30, bestRule = 1e30, bestByHand = 1e30;
    // The warm-up: one import on each copy, taken back out.
    for (Copy* k : {&now, &before}) {
        dmKvo = k->dm;
        services.clear();
        services.fileAnswers = {file};
        if (!imp->importa(TfrmImport_Tavur::Kind::Transferuri)) {
            std::fprintf(stderr, "warm-up import failed: %s\n", services.texts().join(" | ").toStdString().c_str());
            return 1;
        }
        checkMoved(k->c, "warm-up import");
        undoImport(k->c);
    }
    for (int round = 0; round < kRounds; ++round) {
        // The two copies in turn, the first one changing every round.
        Copy* order[2] = {&now, &before};
        if (round % 2) std::swap(order[0], order[1]);
        for (Copy* k : order) {
            // 1. file to register through the screen
            dmKvo = k->dm;
            services.clear();
            services.fileAnswers = {file};
            double t0 = nowMs();
            if (!imp->importa(TfrmImport_Tavur::Kind::Transferuri)) {
                std::fprintf(stderr, "import failed: %s\n", services.texts().join(" | ").toStdString().c_str());
                return 1;
            }
            const double tImport = nowMs() - t0;
            checkMoved(k->c, "import");
            undoImport(k->c);

            // 2. the import function alone on a loaded work table; the
            // register's row updates counted before the commit
            run(k->c, "BEGIN");
            run(k->c, "CREATE TEMP TABLE tmpimporttransfer ON COMMIT DROP AS SELECT rand FROM bench_linii");
            const long upd0 = std::atol(value(k->c, "SELECT coalesce(sum(n_tup_upd), 0) FROM pg_stat_xact_user_tables"
                                                    " WHERE relname = 'tavur'").c_str());
            const long hot0 = std::atol(value(k->c, "SELECT coalesce(sum(n_tup_hot_upd), 0) FROM pg_stat_xact_user_tables"
                                                    " WHERE relname = 'tavur'").c_str());
            t0 = nowMs();
            if (value(k->c, "SELECT o_import_transfer_tavur('KVO')") != "t") {
                std::fprintf(stderr, "the import function declined\n");
                return 1;
            }
            const double tFunction = nowMs() - t0;
            k->updates = std::atol(value(k->c, "SELECT n_tup_upd FROM pg_stat_xact_user_tables WHERE relname = 'tavur'")
                                       .c_str()) - upd0;
            k->heapOnly = std::atol(value(k->c, "SELECT n_tup_hot_upd FROM pg_stat_xact_user_tables"
                                                " WHERE relname = 'tavur'").c_str()) - hot0;
            run(k->c, "COMMIT");
            checkMoved(k->c, "import function");
            undoImport(k->c);
            std::printf("  round %d, %-18s: import %7.1f ms | function alone %7.1f ms | tavur rows updated %ld,"
                        " heap-only %ld\n",
                        round + 1, k->label, tImport, tFunction, k->updates, k->heapOnly);
            k->import = std::min(k->import, tImport);
            k->function = std::min(k->function, tFunction);
        }

        // 3. the fair baselines (from the file, and from the typed table)
        // and the bare update of the same fields, on this tree's copy
        const double tFair = fairWrites(c, bytes, true);
        undoBaseline(c);
        const double tFairLoaded = fairWrites(c, bytes, false);
        undoBaseline(c);
        double t0 = nowMs();
        run(c, kBareUpdate);
        const double tUpdate = nowMs() - t0;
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

        std::printf("  round %d, baselines         : fair from the file %7.1f ms | fair from the table %7.1f ms"
                    " | bare update %7.1f ms | lines with the rule %7.1f ms | lines + bare update %7.1f ms\n",
                    round + 1, tFair, tFairLoaded, tUpdate, tRule, tByHand);
        bestFair = std::min(bestFair, tFair);
        bestFairLoaded = std::min(bestFairLoaded, tFairLoaded);
        bestUpdate = std::min(bestUpdate, tUpdate);
        bestRule = std::min(bestRule, tRule);
        bestByHand = std::min(bestByHand, tByHand);
    }

    std::printf("\nTransfer import, %d lines in %d notes, best of %d:\n", kAssets, kAssets / kPerNote, kRounds);
    bool met = kvo::bench::printResult("transfer import, file to register", now.import, bestFair, bestUpdate, kTarget);
    met = kvo::bench::printResult("transfer import, function alone", now.function, bestFairLoaded, bestUpdate, kTarget) &&
          met;
    met = kvo::bench::printResult("transfer rule, lines inserted and assets moved", bestRule, bestByHand, bestUpdate,
                                  kTarget) && met;
    const double goal = now.import / before.import;
    std::printf("GOAL transfer import against the rule as it was: file to register %.1f ms, before %.1f ms, ratio %.2f"
                " (goal <= %.2f) | %s; function alone %.1f ms, before %.1f ms, ratio %.2f\n",
                now.import, before.import, goal, kGoal, goal <= kGoal ? "met" : "NOT MET", now.function,
                before.function, now.function / before.function);
    std::printf("HEAP-ONLY updates of tavur by the import: %ld of %ld (before: %ld of %ld)\n", now.heapOnly, now.updates,
                before.heapOnly, before.updates);

    kvo::screens::destroy("frmImport_Tavur");
    dmKvo = nullptr;
    delete dmNew;
    delete dmOld;
    PQfinish(c);
    PQfinish(o);
    kvo::bench::dropCopy(kDb);
    kvo::bench::dropCopy(kDbOld);
    (void)met;  // each row says whether its target is met
    return 0;
}
