// The fixed-asset register views on the demo register, run on for 24 months:
// the depreciation checks find nothing, every row of the balance view has
// start + within - exits = end for the inventory value and each depreciation
// base, depreciation counts by month while entries, additions and exits
// count by day, and the screens' SQL texts over the views run. The report
// period is written into data_list in the same transaction as the read.
#include "db_suite_test.h"
#include "pg_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using kvo::test::Param;
using kvo::test::PgSession;
using kvo::test::Rows;

namespace {

// The view's depreciation within the period, on the three bases.
const std::string kPeriodSums =
    "SELECT sum(sum_val_amortiz_per) || ' ' || sum(sum_val_amortiz_fiscala_per) || ' ' ||"
    " sum(sum_val_amortiz_liniara_per) FROM view_tavur_amo";
// Independently: the period's depreciation straight from the rows, by month.
const std::string kPeriodSumsFromRows =
    "SELECT coalesce(sum(a.val_amortiz), 0) || ' ' || coalesce(sum(a.val_amortiz_fiscala), 0) || ' ' ||"
    "       coalesce(sum(a.val_amortiz_liniara), 0)"
    "  FROM tav_amo a JOIN view_tavur_amo v USING (nr_inv)"
    " WHERE a.data_incep BETWEEN date_trunc('month', v.data_incep) AND date_trunc('month', v.data_sf)";
// Assets whose depreciation before the period differs from their rows' (the view may take it from the
// assets' running totals less the rows from the period on).
const std::string kBeforeDiffersFromRows =
    "SELECT count(*) FROM view_tavur_amo v"
    " CROSS JOIN LATERAL (SELECT coalesce(sum(a.val_amortiz), 0) AS a, coalesce(sum(a.val_amortiz_fiscala), 0) AS f,"
    "                            coalesce(sum(a.val_amortiz_liniara), 0) AS l"
    "                       FROM tav_amo a"
    "                      WHERE a.nr_inv = v.nr_inv AND a.data_incep < date_trunc('month', v.data_incep)) d"
    " WHERE (v.sum_val_amortiz_inc_per, v.sum_val_amortiz_fiscala_inc_per, v.sum_val_amortiz_liniara_inc_per)"
    "       IS DISTINCT FROM (d.a, d.f, d.l)";

}  // namespace

class AssetViews : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        PgSession db(dbs->conninfo(dbs->company()));
        // Movements within the 24 months: an asset that exits, one that
        // enters, additions counted and not, revalued and not.
        db.exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
                " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala,"
                " val_amortizare_lunara_deductibila, data_doc_intr, data_doc_ies, stare_tav, sursa_tav, tara,"
                " conts_db_tav, conta_db_tav, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo) VALUES"
                " (20, 'Iese in august', '2.2.9', '3', '2024-11-05', 24, 24, 'Accelerata', 'Liniara', '2026-11-05',"
                "  '2026-11-05', 4800.00, NULL, '2024-11-01', '2025-08-20', 'Activ', 'Achizitie', 'RO',"
                "  '214', '01', '6811', '01', '2814', '01'),"
                " (21, 'Intra in octombrie', '2.1.24', '2', '2025-10-05', 18, 12, 'Liniara', 'Liniara', '2027-04-05',"
                "  '2026-10-05', 9000.00, 600.00, '2025-10-05', NULL, 'Activ', 'Achizitie', 'RO',"
                "  '2131', '01', '6811', '01', '2813', '01')");
        db.exec("INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare, da_nu_reevaluare) VALUES"
                " (1, '2025-04-15', 15000.00, true, false),"
                " (21, '2026-01-31', 900.00, true, true),"
                " (3000000000, '2025-12-31', 500.00, false, false)");
        // The accounting month moves on with the 24 runs (March 2025 to February 2027).
        db.exec("UPDATE aplicatie SET data_co = '2027-02-01' WHERE aplicatie = 'Contabilitate'");
        for (int i = 0; i < 24; ++i) {
            const std::string month = db.value("SELECT max(data_amo) FROM data_amo");
            if (db.value("SELECT o_mf_calc_amo($1::timestamp, 'KVO')", {month}) != "0") std::abort();
        }
    }

    void SetUp() override { db = std::make_unique<PgSession>(dbs->conninfo(dbs->company())); }

    // Reads `sql` with the report period [from, to] written into data_list in
    // the same transaction, under the period row's advisory lock as the data
    // module's period guard takes it (PeriodGuard::kLockKey); the period is
    // rolled back with it.
    Rows inPeriod(const std::string& from, const std::string& to, const std::string& sql,
                  const std::vector<Param>& params = {}) {
        db->exec("BEGIN");
        db->exec("SELECT pg_advisory_xact_lock(x'4B564F444C'::bigint)");
        db->exec("UPDATE data_list SET data_incep = $1::date, data_sf = $2::date", {from, to});
        Rows r;
        try {
            r = db->query(sql, params);
        } catch (...) {
            db->exec("ROLLBACK");
            throw;
        }
        db->exec("ROLLBACK");
        return r;
    }
    std::string one(const std::string& from, const std::string& to, const std::string& sql,
                    const std::vector<Param>& params = {}) {
        const Rows r = inPeriod(from, to, sql, params);
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }

    std::unique_ptr<PgSession> db;
};

TEST_F(AssetViews, TwentyFourRunsLeaveNoDepreciationOutsideTheLife) {
    EXPECT_EQ(db->value("SELECT max(data_amo) FROM data_amo"), "2027-02-01");
    // Consistency checks 7 and 8 of the register.
    EXPECT_EQ(db->query("select tavur.nr_inv, tavur.data_punere_funct, tav_amo.data_incep from tavur left join tav_amo"
                        " on tavur.nr_inv = tav_amo.nr_inv where tav_amo.data_incep < tavur.data_punere_funct"
                        " order by tavur.nr_inv, tavur.data_punere_funct, tav_amo.data_incep")
                  .size(),
              0u);
    EXPECT_EQ(db->query("select tavur.nr_inv, tavur.data_doc_ies, tav_amo.data_incep from tavur left join tav_amo"
                        " on tavur.nr_inv = tav_amo.nr_inv where tav_amo.data_incep > tavur.data_doc_ies"
                        " order by tavur.nr_inv, tavur.data_doc_ies, tav_amo.data_incep")
                  .size(),
              0u);
    // The exited asset's last row is its exit month; the entered one starts the month after.
    EXPECT_EQ(db->value("SELECT max(data_incep) FROM tav_amo WHERE nr_inv = 20"), "2025-08-01");
    EXPECT_EQ(db->value("SELECT min(data_incep) FROM tav_amo WHERE nr_inv = 21"), "2025-11-01");
    // Nothing for the asset in conservation or the one without a value.
    EXPECT_EQ(db->value("SELECT count(*) FROM tav_amo WHERE nr_inv IN (7, 8)"), "0");
}

TEST_F(AssetViews, StartPlusWithinMinusExitsIsTheEndInEveryRow) {
    const std::vector<std::pair<std::string, std::string>> periods = {
        {"2025-01-01", "2025-12-30"}, {"2025-06-15", "2026-02-27"}, {"2024-01-01", "2027-02-28"},
        {"2025-08-20", "2025-08-20"}, {"2025-10-05", "2025-10-31"}, {"2026-03-10", "2026-03-10"},
        {"2023-01-01", "2023-12-31"}};
    const std::string violations =
        "SELECT count(*) FILTER (WHERE val_inventar_inc_per + val_inventar_per - val_inventar_ies_in_per"
        "                              <> val_inventar_sf_per),"
        "       count(*) FILTER (WHERE sum_val_amortiz_inc_per + sum_val_amortiz_per - val_amo_ies_in_per"
        "                              <> val_amo_sf_per),"
        "       count(*) FILTER (WHERE sum_val_amortiz_fiscala_inc_per + sum_val_amortiz_fiscala_per"
        "                              - val_amo_fiscala_ies_in_per <> val_amo_fiscala_sf_per),"
        "       count(*) FILTER (WHERE sum_val_amortiz_liniara_inc_per + sum_val_amortiz_liniara_per"
        "                              - val_amo_liniara_ies_in_per <> val_amo_liniara_sf_per),"
        "       count(*) FILTER (WHERE val_initiala_inc_per + val_initiala_per + sum_val_adaug_inc_per"
        "                              + sum_val_adaug_per <> val_inventar_sold"
        "                           OR sum_val_amortiz_inc_per + sum_val_amortiz_per <> val_amortizare_sold"
        "                           OR val_inventar_sold - val_amortizare_sold <> rest_amortiz_sold),"
        "       count(*)"
        "  FROM view_tavur_amo_bal";
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE(from + " .. " + to);
        const Rows r = inPeriod(from, to, violations);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][0], "0") << "inventory value";
        EXPECT_EQ(r[0][1], "0") << "accounting depreciation";
        EXPECT_EQ(r[0][2], "0") << "fiscal depreciation";
        EXPECT_EQ(r[0][3], "0") << "straight-line depreciation";
        EXPECT_EQ(r[0][4], "0") << "balances of view_tavur_amo";
        EXPECT_EQ(one(from, to, kPeriodSums), one(from, to, kPeriodSumsFromRows));
        EXPECT_EQ(one(from, to, kBeforeDiffersFromRows), "0");
    }
    // Some rows were listed, and some exited within a period.
    EXPECT_EQ(one("2025-01-01", "2025-12-30", "SELECT count(*) FROM view_tavur_amo_bal WHERE val_inventar_ies_in_per <> 0"),
              "1");
}

TEST_F(AssetViews, SumsMatchTheRowsWhereverTheTotalsStoredMonthStands) {
    // The running totals store the months up to one of them and sum the later ones when read, and keep
    // each asset's state at the first day of every quarter up to that month; the view's sums are the
    // rows' own whether that month is the newest computed one, one before it, well behind or back
    // before a quarter's first day (moved within a transaction that is rolled back), for periods of a
    // whole year, from a month within a quarter, or across two years; also after rows before those
    // first days were changed, removed and added by hand, some on other days than the first, two of
    // one asset in one month (the rows between a period's end or start and a kept state are summed per
    // asset, not taken one per asset).
    const std::vector<std::pair<std::string, std::string>> periods = {
        {"2027-01-01", "2027-02-28"}, {"2026-07-15", "2027-03-31"}, {"2025-03-01", "2026-02-27"},
        {"2026-01-01", "2026-12-31"}, {"2025-01-01", "2025-12-31"}, {"2026-03-01", "2026-04-30"}};
    for (const char* stored : {"2027-02-01", "2027-01-01", "2026-06-01", "2026-01-01", "2025-12-01"}) {
        for (const auto& [from, to] : periods) {
            SCOPED_TRACE(std::string("stored up to ") + stored + ", " + from + " .. " + to);
            db->exec("BEGIN");
            db->exec("SELECT pg_advisory_xact_lock(x'4B564F444C'::bigint)");
            db->exec("SELECT o_tav_amo_total_muta($1::date)", {std::string(stored)});
            db->exec("UPDATE tav_amo SET val_amortiz = val_amortiz + 1.11, val_amortiz_fiscala = NULL"
                     " WHERE data_incep = '2025-06-01'");
            db->exec("DELETE FROM tav_amo WHERE data_incep = '2025-12-01' AND nr_inv = 1");
            db->exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)"
                     " VALUES (1, '2019-03-01', 7.00, 3.50, NULL), (1, '2025-03-10', 1.25, 0.50, 2.00),"
                     "        (1, '2025-03-20', 3.10, NULL, 0.40), (1, '2026-03-20', 4.05, 1.00, 1.00),"
                     "        (1, '2026-01-20', 0.70, 0.20, NULL), (1, '2026-01-25', 2.30, 0.30, 0.60)");
            db->exec("UPDATE data_list SET data_incep = $1::date, data_sf = $2::date", {from, to});
            const std::string sums = db->value(kPeriodSums), fromRows = db->value(kPeriodSumsFromRows);
            const std::string differs = db->value(kBeforeDiffersFromRows);
            db->exec("ROLLBACK");
            EXPECT_EQ(sums, fromRows);
            EXPECT_EQ(differs, "0");
        }
    }
}

TEST_F(AssetViews, OneAssetReadGivesTheRegistersRowOfThatAsset) {
    // The asset sheet reads o_tavur_amo_fisa(its assets), o_tavur_amo(its assets) with its plan made once
    // per connection: for every asset of the register, on periods that take the register's sums from
    // different sides (one crossing 1 January, one ending on an exit day, one of a single month, one
    // reaching back before the first run), the one-asset row of either equals the register's row for that
    // asset, column by column (none when the register lists it not); several assets at once give their
    // rows, NULL every row. The periods follow one another on one connection, so the sheet's kept plan
    // serves periods other than the one it was made on.
    const std::vector<std::pair<std::string, std::string>> periods = {
        {"2025-11-15", "2026-02-10"}, {"2025-03-01", "2025-08-20"}, {"2027-02-01", "2027-02-28"},
        {"2026-01-01", "2026-12-31"}, {"2024-01-01", "2025-06-30"}, {"2025-10-06", "2026-01-31"}};
    for (const std::string fn : {"o_tavur_amo", "o_tavur_amo_fisa"}) {
        for (const auto& [from, to] : periods) {
            SCOPED_TRACE(fn + ", " + from + " .. " + to);
            const Rows r = inPeriod(
                from, to,
                "SELECT count(*), count(whole), count(*) FILTER (WHERE one IS DISTINCT FROM whole),"
                "       (SELECT count(*) FROM view_tavur_amo),"
                "       (SELECT count(*) FROM (SELECT * FROM " + fn + "((SELECT array_agg(nr_inv) FROM tavur"
                "                                                          WHERE nr_inv % 2 = 1))"
                "                              EXCEPT ALL SELECT * FROM view_tavur_amo WHERE nr_inv % 2 = 1) e),"
                "       (SELECT count(*) FROM view_tavur_amo WHERE nr_inv % 2 = 1)"
                "         - (SELECT count(*) FROM " + fn + "((SELECT array_agg(nr_inv) FROM tavur WHERE nr_inv % 2 = 1))),"
                "       (SELECT count(*) FROM (SELECT * FROM " + fn + "(NULL) EXCEPT ALL SELECT * FROM view_tavur_amo) e),"
                "       (SELECT count(*) FROM " + fn + "(NULL)) - (SELECT count(*) FROM view_tavur_amo)"
                "  FROM (SELECT (SELECT o FROM " + fn + "(ARRAY[t.nr_inv]) o) AS one,"
                "               (SELECT v FROM view_tavur_amo v WHERE v.nr_inv = t.nr_inv) AS whole"
                "          FROM tavur t) x");
            ASSERT_EQ(r.size(), 1u);
            EXPECT_GT(std::stoi(r[0][1]), 3);    // the register lists assets in the period
            EXPECT_EQ(r[0][1], r[0][3]);         // each listed asset once
            EXPECT_EQ(r[0][2], "0");             // one-asset rows equal the register's
            EXPECT_EQ(r[0][4], "0");             // several assets: their rows
            EXPECT_EQ(r[0][5], "0");
            EXPECT_EQ(r[0][6], "0");             // NULL: the register
            EXPECT_EQ(r[0][7], "0");
        }
    }
}

TEST_F(AssetViews, TheSheetsKeptPlanTestsOnlyTheChosenAssets) {
    // The sheet keeps one plan for any assets: that plan, made before the assets are known, tests the
    // register's rows and their additions on the chosen numbers, which their keys serve, and holds no
    // test of whether any were chosen, which no key serves (a plan holding one reads a whole table for
    // one asset). Every asset: no test on the assets is left in the plan.
    db->exec("BEGIN");
    db->exec("SET LOCAL plan_cache_mode = force_generic_plan");
    db->exec("PREPARE fisa_kept(numeric[]) AS SELECT * FROM o_tavur_amo($1, false)");
    const Rows kept = db->query("EXPLAIN EXECUTE fisa_kept(ARRAY[1])");
    const Rows whole = db->query("EXPLAIN SELECT * FROM o_tavur_amo(NULL, true)");
    db->exec("ROLLBACK");
    db->exec("DEALLOCATE fisa_kept");
    std::string plan;
    int chosen = 0, anyChosen = 0;
    for (const auto& row : kept) {
        plan += row[0] + "\n";
        if (row[0].find("nr_inv = ANY ($1)") != std::string::npos) ++chosen;
        if (row[0].find("$1 IS NULL") != std::string::npos) ++anyChosen;
    }
    EXPECT_GE(chosen, 2) << plan;  // tavur and valad
    EXPECT_EQ(anyChosen, 0) << plan;
    for (const auto& row : whole) EXPECT_EQ(row[0].find("ANY"), std::string::npos) << row[0];
}

TEST_F(AssetViews, DepreciationByMonthEntriesAndExitsByDay) {
    // A period ending the day before the month's last day takes December whole.
    EXPECT_EQ(one("2025-01-01", "2025-12-30", "SELECT sum_val_amortiz_per FROM view_tavur_amo WHERE nr_inv = 1"),
              db->value("SELECT sum(val_amortiz) FROM tav_amo WHERE nr_inv = 1"
                        " AND data_incep BETWEEN '2025-01-01' AND '2025-12-01'"));
    EXPECT_EQ(one("2025-12-31", "2025-12-31", "SELECT sum_val_amortiz_per FROM view_tavur_amo WHERE nr_inv = 1"),
              db->value("SELECT val_amortiz FROM tav_amo WHERE nr_inv = 1 AND data_incep = '2025-12-01'"));

    struct Case {
        const char* from;
        const char* to;
        const char* sql;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // Exit on 20.08.2025: listed and exiting on the period's first or last day, gone the day after.
        {"2025-08-20", "2025-09-30", "SELECT val_inventar_ies_in_per FROM view_tavur_amo_bal WHERE nr_inv = 20", "4800.00"},
        {"2025-08-01", "2025-08-20", "SELECT val_inventar_ies_in_per FROM view_tavur_amo_bal WHERE nr_inv = 20", "4800.00"},
        {"2025-08-21", "2025-09-30", "SELECT count(*) FROM view_tavur_amo WHERE nr_inv = 20", "0"},
        {"2025-08-01", "2025-08-19", "SELECT val_inventar_ies_in_per || ' ' || val_inventar_sf_per FROM view_tavur_amo_bal"
                                     " WHERE nr_inv = 20", "0 4800.00"},
        // Entry on 05.10.2025: within the period from that day, before it the day after, not listed before it.
        {"2025-10-05", "2025-10-31", "SELECT val_initiala_per || ' ' || val_initiala_inc_per FROM view_tavur_amo"
                                     " WHERE nr_inv = 21", "9000.00 0"},
        {"2025-10-06", "2025-10-31", "SELECT val_initiala_per || ' ' || val_initiala_inc_per FROM view_tavur_amo"
                                     " WHERE nr_inv = 21", "0 9000.00"},
        {"2025-09-01", "2025-10-04", "SELECT count(*) FROM view_tavur_amo WHERE nr_inv = 21", "0"},
        // Addition on 15.04.2025: within from that day, before it the day after.
        {"2025-04-15", "2025-04-15", "SELECT sum_val_adaug_per || ' ' || sum_val_adaug_inc_per FROM view_tavur_amo"
                                     " WHERE nr_inv = 1", "15000.00 0"},
        {"2025-04-16", "2025-04-30", "SELECT sum_val_adaug_per || ' ' || sum_val_adaug_inc_per FROM view_tavur_amo"
                                     " WHERE nr_inv = 1", "0 15000.00"},
        // The inventory value counts every addition; the depreciation only those counted for it.
        {"2026-01-01", "2026-01-31", "SELECT val_inventar_sold FROM view_tavur_amo WHERE nr_inv = 3000000000", "30500.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to + ": " + c.sql);
        EXPECT_EQ(one(c.from, c.to, c.sql), c.expected);
    }
}

TEST_F(AssetViews, ViewColumnsTheScreensRelyOn) {
    const std::string expected =
        "nr_inv, den_tav, den_gr_tav, data_doc_intr, val_initiala, val_inventar_sold, dn_in_luni, sum_val_amortiz_per, "
        "val_amortizare_sold, rest_amortiz_sold, proc_uzura, cod_locm, sursa_tav, respons_tav, gr_tav, cod_clas, "
        "tip_doc_intr, nr_doc_intr, data_pvr, nr_doc_pvr, emitent_pvr, data_punere_funct, dn_fiscala_in_luni, "
        "data_sf_amortizare, data_sf_amortizare_fiscala, moneda, val_initiala_mon, stare_tav, tara, da_nu_investitie, "
        "tip_amo, operator, cod_actbaza, cod_catalog, data_ob_inv, data_doc_ies, tip_doc_ies, nr_doc_ies, tip_ies_tav, "
        "loc_chelt_postcalc, gr_chelt_ven_postc, com_int, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo, "
        "conts_db_tav, conta_db_tav, obs, producator, eu_punct_lucru, val_initiala_inc_per, val_initiala_per, "
        "sum_val_amortiz_inc_per, sum_val_adaug_inc_per, sum_val_adaug_per, den_locm, an_intr, luna_intr, an_ies, "
        "luna_ies, data_incep, data_sf, val_adaug_sold, sum_val_amortiz_fiscala_inc_per, "
        "sum_val_amortiz_liniara_inc_per, sum_val_amortiz_fiscala_per, sum_val_amortiz_liniara_per, "
        "val_amortizare_fiscala_sold, val_amortizare_liniara_sold, rest_amortiz_fiscala_sold, "
        "rest_amortiz_liniara_sold, tip_tavur, sursa_finantare, tip_obiect_urm_chelt, nr_obiect, da_nu_ob_inv";
    EXPECT_EQ(db->value("SELECT string_agg(column_name, ', ' ORDER BY ordinal_position) FROM information_schema.columns"
                        " WHERE table_name = 'view_tavur_amo'"),
              expected);
    // The entry registers are one union.
    EXPECT_EQ(db->value("SELECT string_agg(a.column_name || ':' || a.data_type, ',' ORDER BY a.ordinal_position)"
                        "     = string_agg(b.column_name || ':' || b.data_type, ',' ORDER BY a.ordinal_position)"
                        " FROM information_schema.columns a JOIN information_schema.columns b"
                        "   ON b.table_name = 'view_tav_valad_curent' AND b.ordinal_position = a.ordinal_position"
                        " WHERE a.table_name = 'view_tav_curent'"),
              "t");
}

TEST_F(AssetViews, ScreenQueriesOverTheViewsRun) {
    struct Case {
        const char* name;
        const char* sql;
        std::vector<Param> params;
        const char* rows;  // row count for the period 01.01.2025 .. 30.06.2025
    };
    const std::vector<Case> cases = {
        {"inventory value and depreciation analysis",
         "select view_tavur_amo.*,cast(sum_val_amortiz_per as float),tip_tavur.tip_tavur_sup from view_tavur_amo"
         " left join tip_tavur on view_tavur_amo.tip_tavur = tip_tavur.tip_tavur"
         " order by view_tavur_amo.gr_tav, view_tavur_amo.nr_inv",
         {},
         "9"},
        {"assets, additions and depreciation at a date",
         "select view_tavur_vqm.*, cast(tavur.obs as varchar(200))as obs from view_tavur_vqm left join valad on"
         " view_tavur_vqm.nr_inv = valad.nr_inv and view_tavur_vqm.data_punere_funct = valad.data_adaug"
         " left outer join tavur on  view_tavur_vqm.nr_inv=tavur.nr_inv order by nr_inv,data_doc_intr",
         {},
         "9"},
        {"entries register",
         "(select * from view_tav_valad_curent  where data_intrare between $1::timestamp and $2::timestamp  union all"
         "  select * from view_tav_curent  where data_intrare between $3::timestamp and $4::timestamp )"
         " order by an_intr, luna_intr, gr_tav, nr_inv ",
         {std::string("2024-01-01"), std::string("2025-06-30"), std::string("2024-01-01"), std::string("2025-06-30")},
         "10"},
        {"exits register",
         "select * from view_tav_curent where data_doc_ies between $1::timestamp and $2::timestamp"
         " order by an_ies, luna_ies, gr_tav,nr_inv",
         {std::string("2024-01-01"), std::string("2025-12-31")},
         "2"},
        {"balances with the differences",
         "select view_tavur_amo_bal.*,"
         " cast(sum_val_amortiz_inc_per-sum_val_amortiz_liniara_inc_per as numeric(18,2)) as dif_sold_initial,"
         " cast(sum_val_amortiz_per-sum_val_amortiz_liniara_per as numeric(18,2)) as dif_val_amortiz,"
         " cast(val_amo_ies_in_per-val_amo_liniara_ies_in_per as numeric(18,2)) as dif_val_amortiz_ies,"
         " cast(val_amo_sf_per-val_amo_liniara_sf_per as numeric(18,2)) as dif_val_amo_sf_per"
         " from view_tavur_amo_bal where conts_db_tav ilike $1 order by gr_tav, nr_inv",
         {std::string("%")},
         "9"},
        {"lists by cost-tracked object and inventory-object state",
         "select * from view_tavur_amo order by tip_obiect_urm_chelt,nr_obiect, da_nu_ob_inv,den_tav, nr_inv",
         {},
         "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::to_string(inPeriod("2025-01-01", "2025-06-30", c.sql, c.params).size()), c.rows);
    }
    // The accelerated machine shows a difference against straight line:
    // 5 x (4000.00 - 1000.00) to May, its 12th month, then 48000.00 / 84
    // against 84000.00 / 84 in June.
    EXPECT_EQ(one("2025-01-01", "2025-06-30",
                  "SELECT sum_val_amortiz_per - sum_val_amortiz_liniara_per FROM view_tavur_amo WHERE nr_inv = 2"),
              "14571.43");
}

TEST_F(AssetViews, AtADateView) {
    const Rows r = inPeriod("2025-01-01", "2025-03-15",
                            "SELECT nr_inv, data_incep_amortiz, amortiz_lunara, amortiz_cumulata, data_sf"
                            " FROM view_tavur_vqm WHERE nr_inv IN (1, 3, 4) ORDER BY nr_inv");
    ASSERT_EQ(r.size(), 2u);  // the laptop had exited
    EXPECT_EQ(r[0], (std::vector<std::string>{"1", "2024-01-01", "1500.00", "22500.00", "2025-03-15"}));
    EXPECT_EQ(r[1], (std::vector<std::string>{"3", "2024-04-01", "2000.00", "24000.00", "2025-03-15"}));
}

TEST(AssetViewsDemo, RunCancelRunOnTheDemoRegisterGivesTheSameRows) {
    kvo::test::TestDatabases dbs;
    PgSession db(dbs.conninfo(dbs.company()));
    const std::string rowsSql =
        "SELECT string_agg(concat_ws(' ', nr_inv, val_amortiz, val_amortiz_fiscala, tip_amo, val_amortiz_liniara,"
        " conts_db, conta_db, conts_cr, conta_cr), '; ' ORDER BY nr_inv) FROM tav_amo WHERE data_incep = '2025-03-01'";
    const std::string reevSql =
        "SELECT string_agg(concat_ws(' ', nr_inv, data_adaug, val_amortiz, val_amortiz_fiscala), '; ')"
        " FROM valad_reev_amo WHERE data_incep = '2025-03-01'";
    ASSERT_EQ(db.value("SELECT o_mf_calc_amo('2025-02-01'::timestamp, 'KVO')"), "0");
    const std::string rows = db.value(rowsSql), reev = db.value(reevSql);
    EXPECT_EQ(rows,
              "1 1500.00 1500.00 Liniara 1500.00 6811 01 2812 01; 2 4000.00 1000.00 Accelerata 1000.00 6811 01 2813 01; "
              "3 2000.00 1500.00 Liniara 2000.00 6811 01 2813 01; 5 642.86 642.86 Liniara 642.86 6811 01 2814 01; "
              "3000000000 500.00 500.00 Liniara 500.00 6811 01 2813 01");
    EXPECT_EQ(reev, "5 2024-06-28 142.86 142.86");
    db.value("SELECT o_mf_calc_amo_anul('2025-03-01')");
    EXPECT_EQ(db.value(rowsSql), "");
    EXPECT_EQ(db.value("SELECT max(data_amo) FROM data_amo"), "2025-02-01");
    ASSERT_EQ(db.value("SELECT o_mf_calc_amo('2025-02-01'::timestamp, 'KVO')"), "0");
    EXPECT_EQ(db.value(rowsSql), rows);
    EXPECT_EQ(db.value(reevSql), reev);
}
