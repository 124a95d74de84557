// The asset register on the real database: the copy function
// o_gen_copiere_tavur, the next inventory number the card proposes (highest
// + 1, exact on numeric(19,0)), the required columns and the demo register.
#include "db_suite_test.h"
#include "pg_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kvo::test::Param;
using kvo::test::PgSession;

// Each test opens its own session, but the tests share one database, so those that depend on the
// register's contents call clearRegister first.
class AssetRegister : public kvo::test::DbSuiteTest {
protected:
    void SetUp() override { db = std::make_unique<PgSession>(dbs->conninfo(dbs->company())); }

    // The order matters: detail tables are emptied before the tables they belong to and tavur goes
    // last, so no detail row is left pointing at a deleted asset.
    void clearRegister() {
        for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc",
                              "tavauto_doc_pl", "tavauto", "doc_bt_tav", "tavur"})
            db->exec(std::string("DELETE FROM ") + t);
    }
    // The number travels as text and is cast in SQL, so 19 digits never pass through a C++
    // integer. An asset that has not exited gets a null exit date, from the empty Param.
    void addAsset(const std::string& nr, bool exited = false) {
        db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni,"
                 " data_sf_amortizare, stare_tav, sursa_tav, tara, data_doc_ies)"
                 " VALUES ($1::numeric, 'Mijloc fix ' || $1, '2.2.9', '3', '2024-01-15', 36, '2027-01-15', 'Activ',"
                 " 'Achizitie', 'RO', $2::date)",
                 {nr, exited ? Param("2024-06-30") : Param()});
    }
    // The card's proposal for a new asset, as it asks the database.
    std::string nextNumber() { return db->value("select max(nr_inv) + 1 as nr_inv_urmator from tavur"); }
    // Returns the database's error message, and an empty string when the copy succeeded. Both
    // numbers are passed as text and cast in SQL, and a null Param stands for a number left empty.
    std::string copy(const Param& nr, const Param& emitent, const Param& op, const Param& source) {
        return db->error("select o_gen_copiere_tavur(cast($1 as numeric(19)), $2 ,$3, cast($4 as numeric(19)))",
                         {nr, emitent, op, source});
    }

    std::unique_ptr<PgSession> db;
};

TEST_F(AssetRegister, NextNumberIsTheHighestPlusOneExactly) {
    // The exited numbers are inserted with an exit date, the active ones without.
    struct Case {
        const char* name;
        std::vector<std::string> active, exited;
        const char* next;  // "" = none (the card then proposes 0)
    };
    // On an empty register max() is null and null + 1 stays null, which is read as "". With 1 and
    // 2 active and 40 exited, the maximum is 40 and the proposal 41. The last case starts above
    // the signed 64-bit limit of 9223372036854775807 and ends on the largest number that
    // numeric(19,0) can hold.
    const std::vector<Case> cases = {
        {"empty register", {}, {}, ""},
        {"1, 2, 7", {"1", "2", "7"}, {}, "8"},
        {"the highest has exited and still counts", {"1", "2"}, {"40"}, "41"},
        {"above 2^31", {"5", "3000000000"}, {}, "3000000001"},
        {"19 digits, beyond 64 bits", {"9999999999999999998"}, {}, "9999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the highest number of the previous case would decide the next one.
        clearRegister();
        for (const auto& n : c.active) addAsset(n);
        for (const auto& n : c.exited) addAsset(n, true);
        EXPECT_EQ(nextNumber(), c.next);
        // Tests the first character, so the empty register, which has no number to post, skips the
        // insert.
        if (*c.next) {
            // The proposal posts and reads back exactly.
            addAsset(c.next);
            // Reading the number back as text compares every digit; a rounded value would differ
            // or not be found.
            EXPECT_EQ(db->value("SELECT nr_inv::text FROM tavur WHERE nr_inv = $1::numeric", {std::string(c.next)}),
                      c.next);
        }
    }
}

TEST_F(AssetRegister, CopyMakesTheNewAssetFromTheCurrentOne) {
    clearRegister();
    // The emitent_pvr and operator values differ from the ones passed to the copy below, so the
    // check can tell an argument from a copied column. The old data_crono does the same for the
    // time stamp.
    db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, tip_tavur, data_punere_funct, dn_in_luni,"
             " dn_fiscala_in_luni, tip_amo, data_sf_amortizare, val_initiala, data_doc_intr, stare_tav, sursa_tav,"
             " tara, cod_locm, respons_tav, emitent_pvr, operator, conts_db_tav, conta_db_tav, obs, data_crono)"
             " VALUES (3000000000, 'Analizor', '2.1.24', '2', 'Echipamente', '2024-07-01', 60, 60, 'Liniara',"
             " '2029-07-01', 30000.00, '2024-06-28', 'Activ', 'Achizitie', 'RO', 'A1', 'Ionescu Ion', 'KVO', 'KVOEN',"
             " '2131', '01', 'de copiat', '2024-07-01 09:00')");
    // Gives the source a detail row, so that finding none under the new number means something.
    db->exec("INSERT INTO tavdet (nr_inv, nr_crt, component) VALUES (3000000000, 1, 'Senzor')");

    // The arguments are the new number, emitent_pvr, operator and the source number. The empty
    // result means that the function raised no error.
    EXPECT_EQ(copy(std::string("9999999999999999999"), std::string("FARADREPT"), std::string("KVO"),
                   std::string("3000000000")),
              "");
    // The copy's data_crono cannot be known in advance, so it is only compared: the source has
    // 2024-07-01 09:00, and a later stamp than 2024-07-02 yields "t".
    const auto row = db->query(
        "SELECT nr_inv::text, den_tav, cod_clas, gr_tav, tip_tavur, data_punere_funct, dn_in_luni, tip_amo,"
        " data_sf_amortizare, val_initiala, data_doc_intr, cod_locm, respons_tav, conts_db_tav, conta_db_tav, obs,"
        " emitent_pvr, operator, data_crono > '2024-07-02'"
        " FROM tavur WHERE nr_inv = 9999999999999999999");
    // Stops the test when the copy is missing, because row[0] is read below.
    ASSERT_EQ(row.size(), 1u);
    // The first sixteen values match the source except for the number; the last three are the two
    // arguments and the fresh time stamp.
    const std::vector<std::string> expected = {
        "9999999999999999999", "Analizor", "2.1.24", "2", "Echipamente", "2024-07-01", "60", "Liniara",
        "2029-07-01", "30000.00", "2024-06-28", "A1", "Ionescu Ion", "2131", "01", "de copiat",
        "FARADREPT", "KVO", "t"};
    EXPECT_EQ(row[0], expected);
    // Only the asset row is copied; the source is untouched.
    EXPECT_EQ(db->value("SELECT count(*) FROM tavdet WHERE nr_inv = 9999999999999999999"), "0");
    // The source must keep its own KVO and KVOEN, not take the values given to the copy.
    EXPECT_EQ(db->value("SELECT emitent_pvr || ' ' || operator FROM tavur WHERE nr_inv = 3000000000"), "KVO KVOEN");
}

TEST_F(AssetRegister, CopyRefusesATakenNumberAMissingSourceOrNoNumber) {
    clearRegister();
    addAsset("1");
    addAsset("2");
    struct Case {
        const char* name;
        Param nr, source;
        const char* message;
    };
    // Each case breaks one condition and keeps the others valid: number 2 is taken while source 1
    // exists, source 99 is missing while 5 is free, and the last has a good source but a null
    // number. The messages carry the number concerned.
    const std::vector<Case> cases = {
        {"target exists", std::string("2"), std::string("1"), "Numarul de inventar 2 exista deja!"},
        {"no source", std::string("5"), std::string("99"), "Mijlocul fix sursa cu numarul de inventar 99 nu exista!"},
        {"no new number", Param(), std::string("1"), "Completati numarul de inventar pentru copie!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copy(c.nr, std::string("KVO"), std::string("KVO"), c.source), c.message);
        // A refusal must leave the register as it was, which also lets the cases run one after
        // another without clearing it.
        EXPECT_EQ(db->value("SELECT string_agg(nr_inv::text, ',' ORDER BY nr_inv) FROM tavur"), "1,2");
    }
}

TEST_F(AssetRegister, RequiredColumnsCannotBeLeftEmpty) {
    // These are the columns that addAsset has to fill for its insert to succeed, so a new required
    // column needs a value there as well.
    const std::vector<std::string> required = {"nr_inv",   "den_tav",   "cod_clas", "gr_tav",
                                               "data_punere_funct", "dn_in_luni", "data_sf_amortizare",
                                               "stare_tav", "sursa_tav", "tara"};
    for (const auto& col : required) {
        SCOPED_TRACE(col);
        // The rule is read from the catalogue and not by trying inserts. A column that does not
        // exist gives no "NO" either, so a renamed one fails too.
        EXPECT_EQ(db->value("SELECT is_nullable FROM information_schema.columns"
                            " WHERE table_name = 'tavur' AND column_name = $1",
                            {col}),
                  "NO");
    }
    // The inventory numbers of the register and its detail tables are exact decimals.
    EXPECT_EQ(db->value("SELECT string_agg(DISTINCT data_type || '(' || numeric_precision || ',' || numeric_scale || ')', ',')"
                        " FROM information_schema.columns WHERE column_name = 'nr_inv' AND table_name IN"
                        " ('tavur','tav_amo','valad','valad_reev_amo','tavreparatie','tav_postc','tavdet','tavauto',"
                        " 'tavauto_doc_pl','doc_bt_tav')"),
              "numeric(19,0)");
}

// On its own copy: the tests above change the register.
class DemoAssetRegister : public kvo::test::DbSuiteTest {};

// The expected numbers describe the demo data as delivered, so any change to that data has to be
// followed here.
TEST_F(DemoAssetRegister, AssetsAndCalendar) {
    PgSession s(dbs->conninfo(dbs->company()));
    // The pointer lets the checks read like those of the fixture above, which holds its session by
    // pointer.
    PgSession* db = &s;
    // Assets with and without details, exited, without val_initiala, above 2^31.
    EXPECT_EQ(db->value("SELECT string_agg(nr_inv::text, ',' ORDER BY nr_inv) FROM tavur"), "1,2,3,4,5,6,7,8,3000000000");
    EXPECT_EQ(db->value("SELECT count(*) FROM tavur WHERE data_doc_ies IS NOT NULL"), "1");
    EXPECT_EQ(db->value("SELECT count(*) FROM tavur WHERE val_initiala IS NULL"), "1");
    EXPECT_EQ(db->value("SELECT count(DISTINCT nr_inv) FROM tavdet"), "2");
    // Nine assets less the two with details leave seven.
    EXPECT_EQ(db->value("SELECT count(*) FROM tavur t WHERE NOT EXISTS (SELECT 1 FROM tavdet d WHERE d.nr_inv = t.nr_inv)"),
              "7");
    // The calendar is initialised and computed up to February 2025.
    EXPECT_EQ(db->value("SELECT min(data_amo) || ' ' || max(data_amo) FROM data_amo"), "2023-12-01 2025-02-01");
    // Producers are partners flagged as such.
    EXPECT_EQ(db->value("SELECT count(*) FROM partener WHERE da_nu_producator AND NOT discontinued"), "2");
}
