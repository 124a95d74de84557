// Two operators at once on the asset imports and the depreciation run, each
// in a session of its own on the real database: an exit and a run (the
// exit committed while the run is open, the exit import open while the run
// commits, and a timed race), two exit imports of one asset, two entry
// imports of one new asset, two transfer imports of one note number, a
// depreciation row typed while the run waits, and a transfer and an exit
// import meeting the same assets in opposite orders.
#include "db_suite_test.h"
#include "pg_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kvo::test::Param;
using kvo::test::PgSession;
using kvo::test::Rows;

class AssetImportRaces : public kvo::test::DbSuiteTest {
protected:
    void SetUp() override { db = std::make_unique<PgSession>(dbs->conninfo(dbs->company())); }
    std::unique_ptr<PgSession> session() { return std::make_unique<PgSession>(dbs->conninfo(dbs->company())); }

    // Opens a transaction on `s` and loads its work table as the import
    // screen does (the lines after the heading).
    static void load(PgSession& s, const std::string& table, const std::vector<std::string>& lines) {
        s.exec("BEGIN");
        s.exec("CREATE TEMP TABLE " + table + " (rand text) ON COMMIT DROP");
        for (const std::string& l : lines) s.exec("INSERT INTO " + table + " VALUES ($1)", {l});
    }
    // The server's message of the statement sent last ("" when it worked).
    static std::string outcome(PgSession& s) {
        try {
            s.collect();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }

    // A register of its own for the run: asset 1 (2,400.00 over 36 months
    // from 15.01.2024) and `others` more like it, computed through December
    // 2025; the run computes January 2026 next.
    void registerComputedThroughDecember(int others) {
        for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc",
                              "tavauto_doc_pl", "tavauto", "doc_bt_tav", "tavur", "data_amo"})
            db->exec(std::string("DELETE FROM ") + t);
        db->exec("UPDATE aplicatie SET data_blocare = NULL, data_co = '2030-12-01' WHERE aplicatie = 'Contabilitate'");
        db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
                 " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala, data_doc_intr,"
                 " stare_tav, sursa_tav, tara, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo)"
                 " SELECT g, 'Mijloc fix ' || g, '2.2.9', '3', '2024-01-15', 36, 36, 'Liniara', 'Liniara', '2027-01-15',"
                 " '2027-01-15', 2400.00, '2024-01-15', 'Activ', 'Achizitie', 'RO', '6811', '01', '2814', '01'"
                 " FROM generate_series(1, $1::integer) g",
                 {std::to_string(others + 1)});
        db->exec("INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('2025-11-01', now(), 'KVO')");
        ASSERT_EQ(db->value("SELECT o_mf_calc_amo('2025-11-01'::timestamp, 'KVO')"), "0");
    }
    std::string januaryRowsOfAsset1() {
        return db->value("SELECT count(*) FROM tav_amo WHERE nr_inv = 1 AND data_incep = '2026-01-01'");
    }
    std::string exitOfAsset1() { return db->value("SELECT data_doc_ies FROM tavur WHERE nr_inv = 1"); }
    // Back to December computed and asset 1 in the register.
    void undo() {
        if (db->value("SELECT max(data_amo) FROM data_amo") == "2026-01-01") {
            ASSERT_EQ(db->value("SELECT o_mf_calc_amo_anul('2026-01-01'::date)"), "0");
        }
        db->exec("UPDATE tavur SET data_doc_ies = NULL, tip_doc_ies = NULL, nr_doc_ies = NULL WHERE nr_inv = 1");
    }

    std::unique_ptr<PgSession> db;
    const std::string kRun = "SELECT o_mf_calc_amo('2025-12-01'::timestamp, 'KVO')";
    const std::string kExit = "1\t15.12.2025\tPVC\tC-1\tCasare";
};

TEST_F(AssetImportRaces, AnExitAndARunTakeTurnsAndTheSecondSeesTheFirst) {
    registerComputedThroughDecember(0);
    auto runner = session();
    auto exiter = session();

    // The exit imported while the run is open: it waits, then is refused by
    // the month the run wrote, with its line.
    runner->exec("BEGIN");
    ASSERT_EQ(runner->value(kRun), "0");
    load(*exiter, "tmpimporttavies", {kExit});
    exiter->sendAsync("SELECT o_import_tavur_iesiri('KVO')");
    EXPECT_TRUE(db->seesWaitingOnLock(*exiter));
    runner->exec("COMMIT");
    EXPECT_NE(outcome(*exiter).find("Linia 2: Mijlocul fix 1 nu poate iesi din evidenta la 15.12.2025"),
              std::string::npos);
    exiter->exec("ROLLBACK");
    EXPECT_EQ(exitOfAsset1(), "");
    EXPECT_EQ(januaryRowsOfAsset1(), "1");
    undo();

    // The same exit typed on the card while the run is open: the same.
    runner->exec("BEGIN");
    ASSERT_EQ(runner->value(kRun), "0");
    exiter->sendAsync("UPDATE tavur SET data_doc_ies = '2025-12-15' WHERE nr_inv = 1");
    EXPECT_TRUE(db->seesWaitingOnLock(*exiter));
    runner->exec("COMMIT");
    EXPECT_NE(outcome(*exiter).find("Mijlocul fix 1 nu poate iesi din evidenta la 15.12.2025"), std::string::npos);
    EXPECT_EQ(exitOfAsset1(), "");
    EXPECT_EQ(januaryRowsOfAsset1(), "1");
    undo();

    // The exit import left open while a run starts: the run waits for it
    // and leaves the asset out of January.
    load(*exiter, "tmpimporttavies", {kExit});
    EXPECT_EQ(exiter->value("SELECT o_import_tavur_iesiri('KVO')"), "S-au scos din evidenta 1 mijloace fixe.");
    runner->sendAsync(kRun);
    EXPECT_TRUE(db->seesWaitingOnLock(*runner));
    exiter->exec("COMMIT");
    EXPECT_EQ(outcome(*runner), "");
    EXPECT_EQ(exitOfAsset1(), "2025-12-15");
    EXPECT_EQ(januaryRowsOfAsset1(), "0");
    EXPECT_EQ(db->value("SELECT max(data_amo) FROM data_amo"), "2026-01-01");
}

TEST_F(AssetImportRaces, AnExitAndARunStartedTogetherNeverBothStand) {
    // A register the run takes a while over; each round the card's exit and
    // the run are sent at the same moment.
    registerComputedThroughDecember(3000);
    auto runner = session();
    auto exiter = session();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        runner->sendAsync(kRun);
        exiter->sendAsync("UPDATE tavur SET data_doc_ies = '2025-12-15' WHERE nr_inv = 1");
        const std::string ran = outcome(*runner);
        const std::string exited = outcome(*exiter);
        EXPECT_EQ(ran, "");  // the run never fails on the exit
        // Exactly one of the two stands: the exit without a January row, or
        // the January row with the exit refused.
        EXPECT_NE(exitOfAsset1() == "2025-12-15", januaryRowsOfAsset1() == "1") << exited;
        undo();
    }
}

TEST_F(AssetImportRaces, TheSecondOperatorExitingOneAssetIsRefused) {
    // Demo asset 3000000000 is in the register; the months computed end in
    // February 2025.
    auto first = session();
    auto second = session();
    load(*first, "tmpimporttavies", {"3000000000\t20.03.2025\tPVC\tC-1\tCasare"});
    EXPECT_EQ(first->value("SELECT o_import_tavur_iesiri('KVO')"), "S-au scos din evidenta 1 mijloace fixe.");
    load(*second, "tmpimporttavies", {"3000000000\t25.03.2025\tPVC\tC-2\tCasare"});
    second->sendAsync("SELECT o_import_tavur_iesiri('KVOEN')");
    EXPECT_TRUE(db->seesWaitingOnLock(*second));
    first->exec("COMMIT");
    EXPECT_EQ(outcome(*second), "Linia 2: mijlocul fix 3000000000 a iesit deja la 20.03.2025");
    second->exec("ROLLBACK");
    EXPECT_EQ(db->value("SELECT data_doc_ies || ' ' || nr_doc_ies FROM tavur WHERE nr_inv = 3000000000"),
              "2025-03-20 C-1");
}

TEST_F(AssetImportRaces, TwoOperatorsWritingOneKeyGetTheLineNotTheKey) {
    struct Case {
        const char* name;
        std::string table, call;
        std::string firstLine, secondLine;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"one new asset", "tmpimportintrari", "SELECT o_import_intrari_tavur('%')",
         "7001\tMasa\t3.1.1\t3\t01.03.2025\t\t900\t\t\t\tActiv\tAchizitie\tRO",
         "7001\tDulap\t3.1.1\t3\t01.03.2025\t\t700\t\t\t\tActiv\tAchizitie\tRO",
         "Linia 2: mijlocul fix 7001 exista deja"},
        {"one note number, other assets", "tmpimporttransfer", "SELECT o_import_transfer_tavur('%')",
         "12.04.2025\tBTI-5\t2\tC1", "12.04.2025\tBTI-5\t3\tC1",
         "Linia 2: bonul de transfer BTI-5 din 12.04.2025 exista deja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = session();
        auto second = session();
        std::string call1 = c.call, call2 = c.call;
        call1.replace(call1.find('%'), 1, "KVO");
        call2.replace(call2.find('%'), 1, "KVOEN");
        load(*first, c.table, {c.firstLine});
        EXPECT_EQ(first->value(call1), "t");
        load(*second, c.table, {c.secondLine});
        second->sendAsync(call2);
        EXPECT_TRUE(db->seesWaitingOnLock(*second));
        first->exec("COMMIT");
        EXPECT_EQ(outcome(*second), c.said);
        second->exec("ROLLBACK");
    }
    EXPECT_EQ(db->value("SELECT den_tav FROM tavur WHERE nr_inv = 7001"), "Masa");
    EXPECT_EQ(db->value("SELECT string_agg(nr_inv::text, ',') FROM doc_bt_tav WHERE nr_doc = 'BTI-5'"), "2");
}

TEST_F(AssetImportRaces, ARowTypedWhileTheRunWaitsIsNamedByTheRun) {
    registerComputedThroughDecember(0);
    auto card = session();
    auto runner = session();
    card->exec("BEGIN");
    card->exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, tip_amo) VALUES (1, '2026-01-01', 50.00, 'Liniara')");
    runner->sendAsync(kRun);
    EXPECT_TRUE(db->seesWaitingOnLock(*runner));
    card->exec("COMMIT");
    const std::string said = outcome(*runner);
    EXPECT_NE(said.find("Mijlocul fix 1 are deja un rand de amortizare"), std::string::npos) << said;
    EXPECT_EQ(said.find("tav_amo_pkey"), std::string::npos) << said;
    EXPECT_EQ(db->value("SELECT max(data_amo) FROM data_amo"), "2025-12-01");
}

TEST_F(AssetImportRaces, ATransferAndAnExitImportOfTheSameAssetsNeverDeadlock) {
    // 2,001 assets written in falling order of their numbers, so that the
    // register's pages and its key give them in opposite orders. Each round
    // a transfer file and an exit file of all of them are imported at the
    // same moment, then rolled back: one waits for the other, neither is
    // rolled back as a deadlock.
    db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
             " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala, data_doc_intr,"
             " stare_tav, sursa_tav, tara, cod_locm)"
             " SELECT g, 'Mijloc fix ' || g, '2.2.9', '3', '2024-01-15', 36, 36, 'Liniara', 'Liniara', '2027-01-15',"
             " '2027-01-15', 2400.00, '2024-01-15', 'Activ', 'Achizitie', 'RO', 'B1'"
             " FROM generate_series(22000, 20000, -1) g");
    db->exec("ANALYZE tavur");
    auto mover = session();
    auto exiter = session();
    // Each import whole in one statement, undone at its end (a transaction
    // left open would keep the other one waiting).
    const std::string kMove = "DO $$ BEGIN CREATE TEMP TABLE tmpimporttransfer ON COMMIT DROP AS"
                              " SELECT '20.03.2025' || E'\\tBT-R\\t' || g || E'\\tC1' AS rand FROM generate_series(20000, 22000) g;"
                              " PERFORM o_import_transfer_tavur('KVO'); RAISE EXCEPTION 'importat'; END $$";
    const std::string kExitAll = "DO $$ BEGIN CREATE TEMP TABLE tmpimporttavies ON COMMIT DROP AS"
                                 " SELECT g || E'\\t25.03.2025\\tPVC\\tC-R\\tCasare' AS rand FROM generate_series(20000, 22000) g;"
                                 " PERFORM o_import_tavur_iesiri('KVOEN'); RAISE EXCEPTION 'importat'; END $$";
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        mover->sendAsync(kMove);
        exiter->sendAsync(kExitAll);
        EXPECT_EQ(outcome(*mover), "importat");
        EXPECT_EQ(outcome(*exiter), "importat");
    }
    EXPECT_EQ(db->value("SELECT count(*) FROM tavur WHERE nr_inv BETWEEN 20000 AND 22000 AND (cod_locm <> 'B1' OR data_doc_ies IS NOT NULL)"),
              "0");
}
