// The place fields of an asset follow its transfer-note lines, on the real
// database, whoever writes the lines: a later note moves the asset, an
// earlier one does not, an empty destination (or one equal to its source)
// leaves its field alone, two notes of one day go by the order they were
// entered, a changed or deleted line moves the asset back (also through the
// note's header), only the fields the changed lines move are computed again,
// and with no note left the asset is back at its entry place, whatever the
// order the notes were deleted in. A line that changes nothing of the asset
// does not write its row. Two operators writing lines of one asset at once
// take turns.
#include "db_suite_test.h"
#include "pg_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kvo::test::Param;
using kvo::test::PgSession;
using kvo::test::Race;
using kvo::test::race;

class TransferRule : public kvo::test::DbSuiteTest {
protected:
    void SetUp() override {
        db = std::make_unique<PgSession>(dbs->conninfo(dbs->company()));
        db->exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav'");
        db->exec("DELETE FROM tavur WHERE nr_inv IN (701, 702)");
        for (const char* nr : {"701", "702"})
            db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni,"
                     " data_sf_amortizare, val_initiala, stare_tav, sursa_tav, tara, cod_locm, respons_tav,"
                     " com_int, loc_chelt_postcalc, eu_punct_lucru)"
                     " VALUES ($1::numeric, 'Utilaj ' || $1, '2.1.24', '2', '2024-01-10', 96, '2032-01-10', 1000.00,"
                     " 'Activ', 'Achizitie', 'RO', 'A1', 'Ionescu Ion', 'CMD-1', 'Productie', 'Sediu Bucuresti')",
                     {std::string(nr)});
    }

    // A note header of 2031 (day dd.01) and number nr.
    void note(const std::string& day, const std::string& nr) {
        db->exec("INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, emitent, operator)"
                 " VALUES (('2031-01-' || $1)::date, 'BT_Tav', $2, 'Sediu Bucuresti', 'KVO', 'KVO')",
                 {day, nr});
    }
    // The five place fields of an asset, "|"-joined (empty for null).
    std::string place(const std::string& nr = "701") {
        return db->value("SELECT concat_ws('|', coalesce(cod_locm, ''), coalesce(respons_tav, ''), coalesce(com_int, ''),"
                         " coalesce(loc_chelt_postcalc, ''), coalesce(eu_punct_lucru, '')) FROM tavur WHERE nr_inv = $1::numeric",
                         {nr});
    }
    std::string rowVersion() { return db->value("SELECT xmin::text FROM tavur WHERE nr_inv = 701"); }
    // A write that must be refused, with a part of its message.
    struct Refusal {
        const char* name;
        std::string sql;
        const char* said;
        bool repeatableRead = false;  // inside a repeatable read transaction
    };
    // Each case in a transaction of its own (repeatable read where it says):
    // refused with `said` in the message, and `stateSql` still answers
    // `state`.
    void expectEachRefused(const std::vector<Refusal>& cases, const std::string& stateSql, const std::string& state) {
        for (const auto& k : cases) {
            SCOPED_TRACE(k.name);
            db->exec(k.repeatableRead ? "BEGIN ISOLATION LEVEL REPEATABLE READ" : "BEGIN");
            const std::string err = db->error(k.sql);
            EXPECT_NE(err.find(k.said), std::string::npos) << err;
            db->exec("ROLLBACK");
            EXPECT_EQ(db->value(stateSql), state);
        }
    }

    std::unique_ptr<PgSession> db;
};

TEST_F(TransferRule, ThePlaceFollowsTheLatestLineFieldByField) {
    // Each step is one statement of any writer; the asset's place after it.
    struct Step {
        const char* what;
        std::string sql;
        const char* place;
    };
    const std::string line =
        "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest, respons_tav_sursa,"
        " respons_tav_dest, com_int_sursa, com_int_dest) VALUES ";
    const std::vector<Step> steps = {
        {"N1 on 10.01 moves the place of work and the person",
         line + "('2031-01-10', 'BT_Tav', 'N1', 701, 'A1', 'B1', 'Ionescu Ion', 'Georgescu Dan', NULL, NULL)",
         "B1|Georgescu Dan|CMD-1|Productie|Sediu Bucuresti"},
        {"N2 on 20.01 moves the place of work; its empty person leaves the person",
         line + "('2031-01-20', 'BT_Tav', 'N2', 701, 'B1', 'C1', 'Georgescu Dan', NULL, NULL, NULL)",
         "C1|Georgescu Dan|CMD-1|Productie|Sediu Bucuresti"},
        {"N0 dated 05.01, entered last: its place of work is older than N2's, its internal order the only one",
         line + "('2031-01-05', 'BT_Tav', 'N0', 701, 'A1', 'Z8', NULL, NULL, 'CMD-1', 'CMD-0')",
         "C1|Georgescu Dan|CMD-0|Productie|Sediu Bucuresti"},
        {"the card changes the cost place, which no note moves",
         "UPDATE tavur SET loc_chelt_postcalc = 'Vanzari' WHERE nr_inv = 701",
         "C1|Georgescu Dan|CMD-0|Vanzari|Sediu Bucuresti"},
        {"N2's destination corrected",
         "UPDATE doc_bt_tav SET cod_locm_dest = 'F1' WHERE nr_doc = 'N2'",
         "F1|Georgescu Dan|CMD-0|Vanzari|Sediu Bucuresti"},
        {"two notes of 25.01: BT9 entered first, then BT10, which wins though its number sorts first",
         "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest) VALUES"
         " ('2031-01-25', 'BT_Tav', 'BT9', 701, 'F1', 'D1'), ('2031-01-25', 'BT_Tav', 'BT10', 701, 'D1', 'E1')",
         "E1|Georgescu Dan|CMD-0|Vanzari|Sediu Bucuresti"},
        {"BT10's line deleted", "DELETE FROM doc_bt_tav WHERE nr_doc = 'BT10'",
         "D1|Georgescu Dan|CMD-0|Vanzari|Sediu Bucuresti"},
        {"BT9's header deleted, its line with it", "DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'BT9'",
         "F1|Georgescu Dan|CMD-0|Vanzari|Sediu Bucuresti"},
        {"N1's person destination emptied: no line moves the person, it goes back to where it entered",
         "UPDATE doc_bt_tav SET respons_tav_dest = NULL WHERE nr_doc = 'N1'",
         "F1|Ionescu Ion|CMD-0|Vanzari|Sediu Bucuresti"},
        {"N2 renumbered through its header: still the latest",
         "UPDATE doc SET nr_doc = 'N2-bis' WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N2'",
         "F1|Ionescu Ion|CMD-0|Vanzari|Sediu Bucuresti"},
        {"every line deleted at once: each moved field goes back to where it entered",
         "DELETE FROM doc_bt_tav WHERE nr_inv = 701",
         "A1|Ionescu Ion|CMD-1|Vanzari|Sediu Bucuresti"},
    };
    note("05", "N0");
    note("10", "N1");
    note("20", "N2");
    note("25", "BT9");
    note("25", "BT10");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        db->exec(s.sql);
        EXPECT_EQ(place(), s.place);
        EXPECT_EQ(place("702"), "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");  // never named
    }
}

// Corrections as operators make them: notes deleted out of order, an import
// that changes one field, a place corrected on the card. Each case starts
// from the asset entered at A1 with Ionescu Ion and runs its statements; the
// place after the last one.
TEST_F(TransferRule, NotesDeletedInAnyOrderLeaveTheAssetWhereTheRemainingLinesPutIt) {
    struct Case {
        const char* what;
        std::vector<std::string> sql;
        const char* place;
    };
    const std::string line = "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest,"
                             " respons_tav_sursa, respons_tav_dest) VALUES ";
    const std::string n1 = line + "('2031-01-02', 'BT_Tav', 'N1', 701, 'A1', 'B1', NULL, NULL)";
    const std::string n2 = line + "('2031-01-06', 'BT_Tav', 'N2', 701, 'B1', 'C1', NULL, NULL)";
    auto del = [](const char* nr) { return "DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = '" + std::string(nr) + "'"; };
    // An import's line: the four fields it does not change copied as destinations.
    const std::string copy =
        "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest, respons_tav_sursa,"
        " respons_tav_dest, com_int_sursa, com_int_dest, loc_chelt_postcalc_sursa, loc_chelt_postcalc_dest,"
        " eu_punct_lucru_sursa, eu_punct_lucru_dest) VALUES ('2031-01-04', 'BT_Tav', 'IMP', 701, 'B1', 'B1',"
        " 'Georgescu Dan', 'Georgescu Dan', 'CMD-1', 'CMD-9', 'Productie', 'Productie', 'Sediu Bucuresti', 'Sediu Bucuresti')";
    const std::vector<Case> cases = {
        {"the earlier note deleted first, then the later one: back at the entry place",
         {n1, n2, del("N1"), del("N2")}, "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"the later note deleted first, then the earlier one", {n1, n2, del("N2"), del("N1")},
         "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"the earlier note deleted: the later one still holds", {n1, n2, del("N1")},
         "C1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"an import changing only the internal order, then the earlier note deleted: its copies move nothing",
         {line + "('2031-01-02', 'BT_Tav', 'N1', 701, 'A1', 'B1', 'Ionescu Ion', 'Georgescu Dan')", copy, del("N1")},
         "A1|Ionescu Ion|CMD-9|Productie|Sediu Bucuresti"},
        {"no note left: the person named by a deleted note goes too",
         {line + "('2031-01-02', 'BT_Tav', 'N1', 701, NULL, NULL, 'Ionescu Ion', 'Georgescu Dan')", copy, del("N1"),
          del("IMP")},
         "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"a note that moved only the person deleted: the place typed on the card stays",
         {line + "('2031-01-02', 'BT_Tav', 'N1', 701, 'A1', 'B1', NULL, NULL)",
          line + "('2031-01-06', 'BT_Tav', 'N2', 701, NULL, NULL, 'Ionescu Ion', 'Popescu Maria')",
          "UPDATE tavur SET cod_locm = 'F1' WHERE nr_inv = 701", del("N2")},
         "F1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"a place typed on the card before any note is where the asset entered",
         {"UPDATE tavur SET cod_locm = 'F1' WHERE nr_inv = 701",
          line + "('2031-01-02', 'BT_Tav', 'N1', 701, 'F1', 'B1', NULL, NULL)", del("N1")},
         "F1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"two notes of one day, the one entered later (numbered first) deleted: the other one holds",
         {line + "('2031-01-06', 'BT_Tav', 'BT9', 701, 'A1', 'D1', NULL, NULL)",
          line + "('2031-01-06', 'BT_Tav', 'BT10', 701, 'D1', 'E1', NULL, NULL)",
          "DELETE FROM doc_bt_tav WHERE nr_doc = 'BT10'"},
         "D1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        // A note written after every other line is its assets' latest; the
        // entry place is taken only by the first line that moves a field.
        {"the place corrected on the card between two notes, both deleted: back where it entered before the first",
         {n1, "UPDATE tavur SET cod_locm = 'F1' WHERE nr_inv = 701", n2, del("N1"), del("N2")},
         "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"the first note moving the place of work comes after one moving the person: its entry is the card's place",
         {line + "('2031-01-02', 'BT_Tav', 'N1', 701, NULL, NULL, 'Ionescu Ion', 'Georgescu Dan')",
          "UPDATE tavur SET cod_locm = 'F1' WHERE nr_inv = 701",
          line + "('2031-01-06', 'BT_Tav', 'N2', 701, 'F1', 'C1', NULL, NULL)", del("N2")},
         "F1|Georgescu Dan|CMD-1|Productie|Sediu Bucuresti"},
        {"two notes of one day written in the other order: the one entered later still wins",
         {line + "('2031-01-06', 'BT_Tav', 'BT10', 701, 'A1', 'E1', NULL, NULL)",
          line + "('2031-01-06', 'BT_Tav', 'BT9', 701, 'E1', 'D1', NULL, NULL)"},
         "E1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"an earlier note written for two assets, one of them on a later note: that one stays",
         {n2, "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest)"
              " VALUES ('2031-01-02', 'BT_Tav', 'N1', 702, 'A1', 'G1'), ('2031-01-02', 'BT_Tav', 'N1', 701, 'A1', 'B1')"},
         "C1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"under a day-first date style, two notes of one day with spaces in their numbers written in one statement:"
         " each line finds its note, and a line of the note entered first, written last, is not the latest",
         {"SET DateStyle = 'German, DMY'",
          "INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, emitent, operator) VALUES"
          " ('2031-01-06', 'BT_Tav', 'B 9', 'Sediu Bucuresti', 'KVO', 'KVO'),"
          " ('2031-01-06', 'BT_Tav', 'B 10', 'Sediu Bucuresti', 'KVO', 'KVO')",
          "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest)"
          " VALUES ('2031-01-06', 'BT_Tav', 'B 10', 701, 'A1', 'E1'), ('2031-01-06', 'BT_Tav', 'B 9', 702, 'A1', 'D1')",
          line + "('2031-01-06', 'BT_Tav', 'B 9', 701, 'E1', 'D1', NULL, NULL)"},
         "E1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
        {"two notes of one day, both deleted in one statement: back at the entry place",
         {line + "('2031-01-06', 'BT_Tav', 'BT9', 701, 'A1', 'D1', NULL, NULL)",
          line + "('2031-01-06', 'BT_Tav', 'BT10', 701, 'D1', 'E1', NULL, NULL)",
          "DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc IN ('BT9', 'BT10')"},
         "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        note("02", "N1");
        note("06", "N2");
        note("04", "IMP");
        note("06", "BT9");
        note("06", "BT10");  // entered after BT9, numbered before it
        for (const std::string& sql : c.sql) db->exec(sql);
        EXPECT_EQ(place(), c.place);
    }
}

TEST_F(TransferRule, ALineThatMovesNothingLeavesTheAssetRowAlone) {
    note("10", "N1");
    note("20", "N2");
    db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest) VALUES"
             " ('2031-01-10', 'BT_Tav', 'N1', 701, 'A1', 'B1'), ('2031-01-20', 'BT_Tav', 'N2', 701, 'B1', 'C1')");
    ASSERT_EQ(place(), "C1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");
    const std::string version = rowVersion();
    // A source corrected, an older line's destination changed, a remark on
    // the header: the asset keeps its place and its row is not rewritten.
    db->exec("UPDATE doc_bt_tav SET cod_locm_sursa = 'A2' WHERE nr_doc = 'N1'");
    db->exec("UPDATE doc_bt_tav SET cod_locm_dest = 'B2' WHERE nr_doc = 'N1'");
    db->exec("UPDATE doc SET obs_txt = 'Mutare hala' WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N2'");
    EXPECT_EQ(place(), "C1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");
    EXPECT_EQ(rowVersion(), version);
}

TEST_F(TransferRule, OneStatementMovesManyAssetsAndATransactionRolledBackMovesNone) {
    note("10", "N1");
    db->exec("BEGIN");
    db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest,"
             " eu_punct_lucru_sursa, eu_punct_lucru_dest) VALUES"
             " ('2031-01-10', 'BT_Tav', 'N1', 701, 'A1', 'B1', 'Sediu Bucuresti', 'Punct lucru Cluj'),"
             " ('2031-01-10', 'BT_Tav', 'N1', 702, 'A1', 'C1', NULL, NULL)");
    EXPECT_EQ(place("701"), "B1|Ionescu Ion|CMD-1|Productie|Punct lucru Cluj");
    EXPECT_EQ(place("702"), "C1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");
    db->exec("ROLLBACK");
    EXPECT_EQ(place("701"), "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");
    EXPECT_EQ(place("702"), "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");
}

TEST_F(TransferRule, TwoOperatorsWritingLinesOfOneAssetTakeTurns) {
    note("20", "LATE");
    note("10", "EARLY");
    PgSession first(dbs->conninfo(dbs->company()));
    PgSession second(dbs->conninfo(dbs->company()));
    // The first operator saves the later note's line, not yet committed;
    // the second saves an earlier note's line meanwhile.
    first.exec("BEGIN");
    first.exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest)"
               " VALUES ('2031-01-20', 'BT_Tav', 'LATE', 701, 'A1', 'L1')");
    second.sendAsync("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest)"
                     " VALUES ('2031-01-10', 'BT_Tav', 'EARLY', 701, 'A1', 'E1')");
    EXPECT_TRUE(db->seesWaitingOnLock(second));
    first.exec("COMMIT");
    second.collect();
    // The later note gives the place, whichever line was saved last.
    EXPECT_EQ(place(), "L1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");
}

// A renumbered asset takes its lines, their latest per field and its entry
// place along: a note dated earlier, written after the renumbering, does not
// move it back, and the notes deleted afterwards bring it back where it
// entered.
TEST_F(TransferRule, ARenumberedAssetKeepsItsPlaceHistory) {
    note("02", "N1");
    note("06", "N2");
    note("01", "N0");
    db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest, respons_tav_sursa,"
             " respons_tav_dest) VALUES ('2031-01-02', 'BT_Tav', 'N1', 701, 'A1', 'B1', 'Ionescu Ion', 'Georgescu Dan'),"
             " ('2031-01-06', 'BT_Tav', 'N2', 701, 'B1', 'C1', NULL, NULL)");
    db->exec("DELETE FROM tavur WHERE nr_inv = 709");
    db->exec("UPDATE tavur SET nr_inv = 709 WHERE nr_inv = 701");
    EXPECT_EQ(place("709"), "C1|Georgescu Dan|CMD-1|Productie|Sediu Bucuresti");
    db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest)"
             " VALUES ('2031-01-01', 'BT_Tav', 'N0', 709, 'A1', 'Z8')");
    EXPECT_EQ(place("709"), "C1|Georgescu Dan|CMD-1|Productie|Sediu Bucuresti");
    db->exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N2'");
    EXPECT_EQ(place("709"), "B1|Georgescu Dan|CMD-1|Productie|Sediu Bucuresti");
    db->exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N1'");
    EXPECT_EQ(place("709"), "Z8|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");
    db->exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N0'");
    EXPECT_EQ(place("709"), "A1|Ionescu Ion|CMD-1|Productie|Sediu Bucuresti");
    EXPECT_EQ(db->value("SELECT count(*) FROM tavur_loc WHERE nr_inv IN (701, 709)"), "0");
    db->exec("DELETE FROM tavur WHERE nr_inv = 709");
}

// A note that moves every asset of the register's pages, all five fields:
// each asset row is rewritten in its own page (a heap-only update, no index
// touched), whatever the number of assets.
TEST_F(TransferRule, ANoteMovingEveryAssetRewritesTheirRowsInPlace) {
    db->exec("BEGIN");
    db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, data_sf_amortizare,"
             " val_initiala, stare_tav, sursa_tav, tara, cod_locm, respons_tav, com_int, loc_chelt_postcalc, eu_punct_lucru)"
             " SELECT g, 'Utilaj de productie nr. ' || g, '2.1.24', '2', '2024-01-10', 96, '2032-01-10', 1000.00, 'Activ',"
             " 'Achizitie', 'RO', 'A1', 'Ionescu Ion', NULL, 'Productie', 'Sediu Bucuresti'"
             " FROM generate_series(70001, 70600) g");
    note("10", "TOT");
    db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest, respons_tav_sursa,"
             " respons_tav_dest, com_int_sursa, com_int_dest, loc_chelt_postcalc_sursa, loc_chelt_postcalc_dest,"
             " eu_punct_lucru_sursa, eu_punct_lucru_dest)"
             " SELECT '2031-01-10', 'BT_Tav', 'TOT', g, 'A1', 'B1', 'Ionescu Ion', 'Georgescu Dan', NULL, 'CMD-2025-001',"
             " 'Productie', 'Administratie', 'Sediu Bucuresti', 'Punct lucru Cluj' FROM generate_series(70001, 70600) g");
    EXPECT_EQ(db->value("SELECT count(*) FROM tavur WHERE nr_inv BETWEEN 70001 AND 70600 AND (cod_locm, respons_tav,"
                        " com_int, loc_chelt_postcalc, eu_punct_lucru) = ('B1', 'Georgescu Dan', 'CMD-2025-001',"
                        " 'Administratie', 'Punct lucru Cluj')"),
              "600");
    // The session's counts not yet reported (the set-up's rows) come along.
    EXPECT_EQ(db->value("SELECT (n_tup_upd >= 600) || ', ' || (n_tup_upd - n_tup_hot_upd) || ' not heap-only'"
                        " FROM pg_stat_xact_user_tables WHERE relname = 'tavur'"),
              "true, 0 not heap-only");
    db->exec("ROLLBACK");
}

// ------------------------------------------------------------ the header and asset of each line

// Each line names its note's header and an asset of the register. Every way
// to break that is refused and leaves the data as it was: lines written for
// a missing asset or note (insert, many lines, update, upsert, merge), a line
// of another kind of document, an asset with lines deleted or the register
// emptied, the documents emptied, a note made another kind of document, and
// notes or assets deleted or renumbered under repeatable read. A renumbered
// note takes its lines along, a deleted one takes them away (the assets
// move back), and an asset without lines may go.
TEST_F(TransferRule, EveryLineKeepsItsHeaderAndItsAsset) {
    note("10", "N1");
    note("12", "N2");
    db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest) VALUES"
             " ('2031-01-10', 'BT_Tav', 'N1', 701, 'A1', 'B1'), ('2031-01-10', 'BT_Tav', 'N1', 702, 'A1', 'B1'),"
             " ('2031-01-12', 'BT_Tav', 'N2', 701, 'B1', 'C1')");
    const std::string stateSql =
        "SELECT (SELECT string_agg(nr_doc || ' ' || nr_inv || ' ' || cod_locm_dest, ', ' ORDER BY nr_doc, nr_inv)"
        " FROM doc_bt_tav) || ' | ' || (SELECT string_agg(nr_inv || ' ' || cod_locm, ',' ORDER BY nr_inv) FROM tavur"
        " WHERE nr_inv IN (701, 702)) || ' | ' || (SELECT string_agg(nr_doc, ',' ORDER BY nr_doc) FROM doc"
        " WHERE tip_doc = 'BT_Tav')";
    const std::string state = db->value(stateSql);
    ASSERT_EQ(state, "N1 701 B1, N1 702 B1, N2 701 C1 | 701 C1,702 B1 | N1,N2");

    const std::string line = "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest) ";
    const std::vector<Refusal> cases = {
        {"a line of a missing asset", line + "VALUES ('2031-01-12', 'BT_Tav', 'N2', 799, 'A1', 'B1')",
         "Mijlocul fix 799 nu exista"},
        {"many lines, one of a missing asset",
         line + "VALUES ('2031-01-12', 'BT_Tav', 'N2', 702, 'B1', 'C1'), ('2031-01-12', 'BT_Tav', 'N2', 799, 'A1', 'B1')",
         "Mijlocul fix 799 nu exista"},
        {"a line of a missing note", line + "VALUES ('2031-01-11', 'BT_Tav', 'NX', 702, 'B1', 'C1')",
         "Bonul de transfer NX din 11.01.2031 nu exista"},
        {"a line of another kind of document", line + "VALUES ('2031-01-10', 'NIR', 'N1', 702, 'B1', 'C1')",
         "doc_bt_tav_tip_doc_ck"},
        {"a line moved to a missing asset", "UPDATE doc_bt_tav SET nr_inv = 799 WHERE nr_doc = 'N2'",
         "Mijlocul fix 799 nu exista"},
        {"a line moved to a missing note", "UPDATE doc_bt_tav SET nr_doc = 'NX' WHERE nr_doc = 'N2'",
         "Bonul de transfer NX din 12.01.2031 nu exista"},
        {"an upsert onto a missing asset",
         line + "VALUES ('2031-01-12', 'BT_Tav', 'N2', 701, 'B1', 'C1')"
                " ON CONFLICT (data_doc, tip_doc, nr_doc, nr_inv) DO UPDATE SET nr_inv = 799",
         "Mijlocul fix 799 nu exista"},
        {"a merge writing a line of a missing note",
         "MERGE INTO doc_bt_tav l USING (VALUES (date '2031-01-13', 702::numeric)) v (data_doc, nr_inv)"
         " ON l.data_doc = v.data_doc AND l.nr_inv = v.nr_inv WHEN NOT MATCHED THEN INSERT (data_doc, tip_doc, nr_doc,"
         " nr_inv, cod_locm_sursa, cod_locm_dest) VALUES (v.data_doc, 'BT_Tav', 'N3', v.nr_inv, 'B1', 'C1')",
         "Bonul de transfer N3 din 13.01.2031 nu exista"},
        {"an asset with lines deleted", "DELETE FROM tavur WHERE nr_inv = 702",
         "Mijlocul fix 702 apare pe bonuri de transfer"},
        {"the register emptied", "TRUNCATE tavur CASCADE", "nu se poate sterge"},
        {"the documents emptied", "TRUNCATE doc CASCADE", "Documentele nu se pot goli"},
        {"a note made another kind of document", "UPDATE doc SET tip_doc = 'NIR' WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N1'",
         "doc_bt_tav_tip_doc_ck"},
        {"a note deleted under repeatable read", "DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N1'",
         "read committed", true},
        {"a note renumbered under repeatable read",
         "UPDATE doc SET nr_doc = 'N9' WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N1'", "read committed", true},
        {"an asset deleted under repeatable read", "DELETE FROM tavur WHERE nr_inv = 702", "read committed", true},
        {"an asset renumbered under repeatable read", "UPDATE tavur SET nr_inv = 708 WHERE nr_inv = 702",
         "read committed", true},
        {"a line of a missing asset under repeatable read",
         line + "VALUES ('2031-01-12', 'BT_Tav', 'N2', 799, 'A1', 'B1')", "Mijlocul fix 799 nu exista", true},
    };
    expectEachRefused(cases, stateSql, state);

    // A renumbered note takes its lines along; a deleted one takes them away
    // and the assets go back where the remaining lines put them.
    EXPECT_EQ(db->error("UPDATE doc SET nr_doc = 'N1B', data_doc = '2031-01-09' WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N1'"),
              "");
    EXPECT_EQ(db->value(stateSql), "N1B 701 B1, N1B 702 B1, N2 701 C1 | 701 C1,702 B1 | N1B,N2");
    EXPECT_EQ(db->error("DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N1B'"), "");
    EXPECT_EQ(db->value(stateSql), "N2 701 C1 | 701 C1,702 A1 | N2");
    // An asset without lines may go.
    EXPECT_EQ(db->error("DELETE FROM tavur WHERE nr_inv = 702"), "");
}

// Two operators at once: one writes a line while the other deletes or
// renumbers its asset or its note. Whichever goes first, the second waits
// for it, and the database never keeps a line without its note and asset.
TEST_F(TransferRule, LinesAndTheirNoteOrAssetWrittenAtOnce) {
    struct Case {
        const char* name;
        bool writerFirst;         // the line written (uncommitted) before the other change
        const char* otherSql;     // what the other operator does
        bool otherCommits;        // the other change committed (else rolled back)
        const char* writerError;  // part of the writer's refusal, "" when it goes through
        const char* otherError;   // part of the other change's refusal, "" when it goes through
        const char* lines;        // the lines left, "note asset" (empty: none)
    };
    const char* delAsset = "DELETE FROM tavur WHERE nr_inv = 702";
    const char* renAsset = "UPDATE tavur SET nr_inv = 708 WHERE nr_inv = 702";
    const char* delNote = "DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N1'";
    const char* renNote = "UPDATE doc SET nr_doc = 'N1B' WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N1'";
    const std::vector<Case> cases = {
        {"line first, then the asset deleted", true, delAsset, true, "", "Mijlocul fix 702 apare pe bonuri", "N1 702"},
        {"asset deleted first, then the line", false, delAsset, true, "Mijlocul fix 702 nu exista", "", ""},
        {"asset deleted first and rolled back, then the line", false, delAsset, false, "", "", "N1 702"},
        {"line first, then the asset renumbered", true, renAsset, true, "", "", "N1 708"},
        {"asset renumbered first, then the line", false, renAsset, true, "Mijlocul fix 702 nu exista", "", ""},
        {"line first, then the note deleted", true, delNote, true, "", "", ""},
        {"note deleted first, then the line", false, delNote, true, "Bonul de transfer N1 din 10.01.2031 nu exista", "",
         ""},
        {"note deleted first and rolled back, then the line", false, delNote, false, "", "", "N1 702"},
        {"line first, then the note renumbered", true, renNote, true, "", "", "N1B 702"},
        {"note renumbered first, then the line", false, renNote, true, "Bonul de transfer N1 din 10.01.2031 nu exista",
         "", ""},
    };
    const std::string lineSql = "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest)"
                                " VALUES ('2031-01-10', 'BT_Tav', 'N1', 702, 'A1', 'B1')";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        db->exec("DELETE FROM tavur WHERE nr_inv = 708");
        note("10", "N1");
        const Race r = race(*db, dbs->conninfo(dbs->company()), lineSql, k.otherSql, k.writerFirst, k.otherCommits);
        EXPECT_TRUE(r.waited);
        const std::string& writerErr = r.writerError;
        const std::string& otherErr = r.otherError;
        if (*k.writerError) EXPECT_NE(writerErr.find(k.writerError), std::string::npos) << writerErr;
        else EXPECT_EQ(writerErr, "");
        if (*k.otherError) EXPECT_NE(otherErr.find(k.otherError), std::string::npos) << otherErr;
        else EXPECT_EQ(otherErr, "");
        EXPECT_EQ(db->value("SELECT count(*) FROM doc_bt_tav l WHERE NOT EXISTS (SELECT 1 FROM tavur t"
                            " WHERE t.nr_inv = l.nr_inv) OR NOT EXISTS (SELECT 1 FROM doc d WHERE d.data_doc = l.data_doc"
                            " AND d.tip_doc = l.tip_doc AND d.nr_doc = l.nr_doc)"),
                  "0");
        EXPECT_EQ(db->value("SELECT coalesce(string_agg(nr_doc || ' ' || nr_inv, ','), '') FROM doc_bt_tav"), k.lines);
    }

    // Under repeatable read, a writer whose snapshot still shows an asset
    // deleted since is refused too.
    SetUp();
    note("10", "N1");
    PgSession writer(dbs->conninfo(dbs->company()));
    writer.exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
    EXPECT_EQ(writer.value("SELECT count(*) FROM tavur WHERE nr_inv = 702"), "1");
    db->exec("DELETE FROM tavur WHERE nr_inv = 702");
    EXPECT_NE(writer.error(lineSql), "");
    writer.exec("ROLLBACK");
    EXPECT_EQ(db->value("SELECT count(*) FROM doc_bt_tav"), "0");
}

// The entry person kept for an asset is a person of the list: an unknown
// one is refused however it is written (also under repeatable read), a
// renamed person is renamed there and a deleted one leaves it empty. Two
// operators at once: an entry written while its person is deleted, in
// either order, never outlives the person.
TEST_F(TransferRule, TheEntryPersonIsAPersonOfTheList) {
    db->exec("DELETE FROM respons_tav WHERE respons_tav LIKE 'Pers %'");
    db->exec("INSERT INTO respons_tav (respons_tav) VALUES ('Pers Intrare'), ('Pers Solo')");
    db->exec("UPDATE tavur SET respons_tav = 'Pers Intrare' WHERE nr_inv = 701");
    note("10", "N1");
    db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, respons_tav_sursa, respons_tav_dest)"
             " VALUES ('2031-01-10', 'BT_Tav', 'N1', 701, 'Pers Intrare', 'Georgescu Dan')");
    const std::string entrySql =
        "SELECT coalesce(string_agg(nr_inv || ' ' || coalesce(respons_tav_intrare, '-'), ',' ORDER BY nr_inv), '')"
        " FROM tavur_loc WHERE nr_inv IN (701, 702)";
    ASSERT_EQ(db->value(entrySql), "701 Pers Intrare");

    const std::vector<Refusal> cases = {
        {"an entry of an unknown person", "INSERT INTO tavur_loc (nr_inv, respons_tav_intrare) VALUES (702, 'Nimeni')",
         "Responsabilul Nimeni nu exista", false},
        {"an entry changed to an unknown person", "UPDATE tavur_loc SET respons_tav_intrare = 'Nimeni' WHERE nr_inv = 701",
         "Responsabilul Nimeni nu exista", false},
        {"an unknown person under repeatable read",
         "INSERT INTO tavur_loc (nr_inv, respons_tav_intrare) VALUES (702, 'Nimeni')", "Responsabilul Nimeni nu exista",
         true},
        {"a person renamed under repeatable read",
         "UPDATE respons_tav SET respons_tav = 'Pers Alta' WHERE respons_tav = 'Pers Intrare'", "read committed", true},
        {"a person deleted under repeatable read", "DELETE FROM respons_tav WHERE respons_tav = 'Pers Solo'",
         "read committed", true},
    };
    expectEachRefused(cases, entrySql, "701 Pers Intrare");

    // Renamed with the person, emptied when it goes; the note deleted then
    // brings the asset back to no one in charge.
    db->exec("UPDATE respons_tav SET respons_tav = 'Pers Redenumit' WHERE respons_tav = 'Pers Intrare'");
    EXPECT_EQ(db->value(entrySql), "701 Pers Redenumit");
    db->exec("DELETE FROM respons_tav WHERE respons_tav = 'Pers Redenumit'");
    EXPECT_EQ(db->value(entrySql), "701 -");

    // Two operators: an entry written (uncommitted) while the person is
    // deleted, and the person deleted (uncommitted) while an entry is
    // written.
    for (const bool writerFirst : {true, false}) {
        SCOPED_TRACE(writerFirst ? "entry first" : "person deleted first");
        db->exec("DELETE FROM tavur_loc WHERE nr_inv = 702");
        db->exec("INSERT INTO respons_tav (respons_tav) VALUES ('Pers Solo') ON CONFLICT DO NOTHING");
        const std::string entry = "INSERT INTO tavur_loc (nr_inv, respons_tav_intrare) VALUES (702, 'Pers Solo')";
        const std::string gone = "DELETE FROM respons_tav WHERE respons_tav = 'Pers Solo'";
        const Race r = race(*db, dbs->conninfo(dbs->company()), entry, gone, writerFirst);
        EXPECT_TRUE(r.waited);
        if (writerFirst) {
            EXPECT_EQ(r.otherError, "");
            EXPECT_EQ(db->value("SELECT coalesce(respons_tav_intrare, '-') FROM tavur_loc WHERE nr_inv = 702"), "-");
        } else {
            EXPECT_NE(r.writerError.find("Responsabilul Pers Solo nu exista"), std::string::npos) << r.writerError;
            EXPECT_EQ(db->value("SELECT count(*) FROM tavur_loc WHERE nr_inv = 702"), "0");
        }
        EXPECT_EQ(db->value("SELECT count(*) FROM tavur_loc l WHERE l.respons_tav_intrare IS NOT NULL AND NOT EXISTS"
                            " (SELECT 1 FROM respons_tav r WHERE r.respons_tav = l.respons_tav_intrare)"),
                  "0");
    }
    db->exec("DELETE FROM tavur_loc WHERE nr_inv = 702");
}

// The asset's person in charge is a person of the list, however the asset
// is written (the card, an import, a transfer line moving it, under
// repeatable read too): an unknown one is refused; a renamed person is
// renamed on the asset; a person an asset names is not deleted, nor the list
// emptied. Two operators at once, in either order: an asset written with a
// person while the person is deleted or renamed never names a person that
// is not on the list.
TEST_F(TransferRule, TheAssetsPersonIsAPersonOfTheList) {
    db->exec("UPDATE tavur SET respons_tav = 'Ionescu Ion' WHERE respons_tav LIKE 'Pers %'");
    db->exec("DELETE FROM tavur_loc WHERE respons_tav_intrare LIKE 'Pers %'");
    db->exec("DELETE FROM respons_tav WHERE respons_tav LIKE 'Pers %'");
    db->exec("INSERT INTO respons_tav (respons_tav) VALUES ('Pers Activ'), ('Pers Solo')");
    db->exec("UPDATE tavur SET respons_tav = 'Pers Activ' WHERE nr_inv = 701");
    note("10", "N1");
    const std::string stateSql = "SELECT (SELECT respons_tav FROM tavur WHERE nr_inv = 701) || ' / '"
                                 " || (SELECT string_agg(respons_tav, ',' ORDER BY respons_tav) FROM respons_tav"
                                 "      WHERE respons_tav LIKE 'Pers %')";
    ASSERT_EQ(db->value(stateSql), "Pers Activ / Pers Activ,Pers Solo");

    const char* unknown = "Responsabilul Nimeni nu exista";
    const char* named = "Responsabilul Pers Activ raspunde de mijloace fixe";
    const std::vector<Refusal> cases = {
        {"an asset entered with an unknown person",
         "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, data_sf_amortizare,"
         " stare_tav, sursa_tav, tara, respons_tav) SELECT 703, den_tav, cod_clas, gr_tav, data_punere_funct,"
         " dn_in_luni, data_sf_amortizare, stare_tav, sursa_tav, tara, 'Nimeni' FROM tavur WHERE nr_inv = 701",
         unknown, false},
        {"an asset given an unknown person", "UPDATE tavur SET respons_tav = 'Nimeni' WHERE nr_inv = 701", unknown,
         false},
        {"an unknown person under repeatable read", "UPDATE tavur SET respons_tav = 'Nimeni' WHERE nr_inv = 701", unknown,
         true},
        {"a transfer line moving the asset to an unknown person",
         "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, respons_tav_sursa, respons_tav_dest)"
         " VALUES ('2031-01-10', 'BT_Tav', 'N1', 701, 'Pers Activ', 'Nimeni')",
         unknown, false},
        {"the person of an asset deleted", "DELETE FROM respons_tav WHERE respons_tav = 'Pers Activ'", named, false},
        {"every person deleted", "DELETE FROM respons_tav WHERE respons_tav LIKE 'Pers %'", named, false},
        {"the list emptied", "TRUNCATE respons_tav", "nu se poate goli", false},
        {"a person renamed under repeatable read",
         "UPDATE respons_tav SET respons_tav = 'Pers Alta' WHERE respons_tav = 'Pers Activ'", "read committed", true},
    };
    expectEachRefused(cases, stateSql, "Pers Activ / Pers Activ,Pers Solo");

    // Renamed with the person; deleted once no asset names it.
    db->exec("UPDATE respons_tav SET respons_tav = 'Pers Redenumit' WHERE respons_tav = 'Pers Activ'");
    EXPECT_EQ(db->value(stateSql), "Pers Redenumit / Pers Redenumit,Pers Solo");
    db->exec("UPDATE tavur SET respons_tav = NULL WHERE nr_inv = 701");
    db->exec("DELETE FROM respons_tav WHERE respons_tav = 'Pers Redenumit'");
    EXPECT_EQ(db->value("SELECT count(*) FROM respons_tav WHERE respons_tav = 'Pers Redenumit'"), "0");

    // Two operators: the asset given a person (uncommitted) while the person
    // is deleted or renamed, and the other way round.
    struct RaceCase {
        const char* name;
        const char* otherSql;
        bool writerFirst;
        const char* writerError;  // "" when it goes through
        const char* otherError;   // "" when it goes through
        const char* person;       // the asset's person at the end
    };
    const char* gone = "DELETE FROM respons_tav WHERE respons_tav = 'Pers Solo'";
    const char* renamed = "UPDATE respons_tav SET respons_tav = 'Pers Solo 2' WHERE respons_tav = 'Pers Solo'";
    const std::vector<RaceCase> races = {
        {"asset first, then the person deleted", gone, true, "", "Responsabilul Pers Solo raspunde", "Pers Solo"},
        {"person deleted first, then the asset", gone, false, "Responsabilul Pers Solo nu exista", "", "Ionescu Ion"},
        {"asset first, then the person renamed", renamed, true, "", "", "Pers Solo 2"},
        {"person renamed first, then the asset", renamed, false, "Responsabilul Pers Solo nu exista", "", "Ionescu Ion"},
    };
    for (const RaceCase& k : races) {
        SCOPED_TRACE(k.name);
        db->exec("UPDATE tavur SET respons_tav = 'Ionescu Ion' WHERE nr_inv = 702");
        db->exec("DELETE FROM respons_tav WHERE respons_tav = 'Pers Solo 2'");
        db->exec("INSERT INTO respons_tav (respons_tav) VALUES ('Pers Solo') ON CONFLICT DO NOTHING");
        const Race r = race(*db, dbs->conninfo(dbs->company()),
                            "UPDATE tavur SET respons_tav = 'Pers Solo' WHERE nr_inv = 702", k.otherSql, k.writerFirst);
        EXPECT_TRUE(r.waited);
        if (*k.writerError) EXPECT_NE(r.writerError.find(k.writerError), std::string::npos) << r.writerError;
        else EXPECT_EQ(r.writerError, "");
        if (*k.otherError) EXPECT_NE(r.otherError.find(k.otherError), std::string::npos) << r.otherError;
        else EXPECT_EQ(r.otherError, "");
        EXPECT_EQ(db->value("SELECT respons_tav FROM tavur WHERE nr_inv = 702"), k.person);
        EXPECT_EQ(db->value("SELECT count(*) FROM tavur t WHERE t.respons_tav IS NOT NULL AND NOT EXISTS"
                            " (SELECT 1 FROM respons_tav r WHERE r.respons_tav = t.respons_tav)"),
                  "0");
    }
    db->exec("UPDATE tavur SET respons_tav = 'Ionescu Ion' WHERE nr_inv IN (701, 702)");
}
