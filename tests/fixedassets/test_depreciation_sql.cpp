// The monthly depreciation run o_mf_calc_amo and its cancellation
// o_mf_calc_amo_anul on the real database: the amounts to the cent for each
// kind of asset, whole lives summing to their base, the accelerated method,
// the fiscal cap, additions and the revalued share, the refusals, two
// operators running at once, run / cancel / run giving the same rows, and
// the per-asset totals the run reads staying equal to the rows' sums under
// statements of many rows, cancels, a calendar taken back and a card change
// during the run.
#include "db_suite_test.h"
#include "pg_session.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using kvo::test::Param;
using kvo::test::PgSession;
using kvo::test::Race;
using kvo::test::race;
using kvo::test::Rows;

namespace {

// An asset of the test register; dates as 'YYYY-MM-DD'.
struct Asset {
    std::string nr = "1";
    Param val = std::string("1000.00");
    std::string pf = "2024-01-15";  // commissioning
    int dn = 3;                      // accounting life, months
    std::string tip = "Liniara";
    std::optional<int> dnf;          // fiscal life (default: dn)
    std::string tipf = "Liniara";
    Param cap;                       // deductible monthly depreciation
    Param intr;                      // entry date (default: commissioning)
    Param ies;                       // exit date
    std::string stare = "Activ";
};

}  // namespace

class DepreciationRun : public kvo::test::DbSuiteTest {
protected:
    void SetUp() override {
        db = std::make_unique<PgSession>(dbs->conninfo(dbs->company()));
        for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc",
                              "tavauto_doc_pl", "tavauto", "doc_bt_tav", "tavur", "data_amo"})
            db->exec(std::string("DELETE FROM ") + t);
        // The accounting leaves every month these runs compute open.
        db->exec("UPDATE aplicatie SET data_blocare = NULL, data_co = '2030-12-01' WHERE aplicatie = 'Contabilitate'");
    }

    void addAsset(const Asset& a) {
        db->exec(
            "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
            " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala,"
            " val_amortizare_lunara_deductibila, data_doc_intr, data_doc_ies, stare_tav, sursa_tav, tara,"
            " conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo)"
            " VALUES ($1::numeric, 'Mijloc fix ' || $1, '2.2.9', '3', $2::date, $3::integer, $4::integer, $5, $6,"
            " ($2::date + make_interval(months => $3::integer))::date,"
            " ($2::date + make_interval(months => $4::integer))::date, $7::numeric, $8::numeric,"
            " coalesce($9::date, $2::date), $10::date, $11, 'Achizitie', 'RO', '6811', '01', '2814', '01')",
            {a.nr, a.pf, std::to_string(a.dn), std::to_string(a.dnf.value_or(a.dn)), a.tip, a.tipf, a.val, a.cap,
             a.intr, a.ies, a.stare});
    }
    void addAddition(const std::string& nr, const std::string& date, const std::string& value, bool counted,
                     bool revalued) {
        db->exec("INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare, da_nu_reevaluare)"
                 " VALUES ($1::numeric, $2::date, $3::numeric, $4::boolean, $5::boolean)",
                 {nr, date, value, counted ? "true" : "false", revalued ? "true" : "false"});
    }
    // The calendar initialised on `month`: the first run computes the next one.
    void initCalendar(const std::string& month = "2024-01-01") {
        db->exec("INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ($1::date, now(), 'KVO')", {month});
    }
    std::string newest() { return db->value("SELECT max(data_amo) FROM data_amo"); }
    std::string run(const std::string& month) {
        return db->value("SELECT o_mf_calc_amo($1::timestamp, $2)", {month, std::string("KVO")});
    }
    std::string cancel(const std::string& month) { return db->value("SELECT o_mf_calc_amo_anul($1::date)", {month}); }
    // Runs `count` months, each from the newest month of the calendar.
    void runMonths(int count) {
        for (int i = 0; i < count; ++i) ASSERT_EQ(run(newest()), "0") << "run " << i;
    }
    // An asset's rows as "YYYY-MM accounting fiscal straight-line".
    std::vector<std::string> rowsOf(const std::string& nr) {
        std::vector<std::string> out;
        for (const auto& r : db->query("SELECT to_char(data_incep, 'YYYY-MM') || ' ' || val_amortiz || ' ' ||"
                                       " val_amortiz_fiscala || ' ' || val_amortiz_liniara"
                                       " FROM tav_amo WHERE nr_inv = $1::numeric ORDER BY data_incep",
                                       {nr}))
            out.push_back(r[0]);
        return out;
    }
    std::string count(const std::string& sql, const std::vector<Param>& params = {}) { return db->value(sql, params); }
    // Assets 1 (straight line, fiscal cap, a revalued addition in March 2024)
    // and 2 (accelerated), for running and cancelling months.
    void addRunAndCancelAssets() {
        Asset a;
        a.val = "2400.00";
        a.dn = 24;
        a.cap = "80.00";
        addAsset(a);
        Asset b;
        b.nr = "2";
        b.val = "3600.00";
        b.dn = 30;
        b.tip = "Accelerata";
        addAsset(b);
        addAddition("1", "2024-03-10", "600.00", true, true);
    }
    // Assets whose totals, or whose state at the first day of a quarter up
    // to the stored month, differ from an independent sum of their rows.
    std::string totalMismatches() {
        return count(
            "SELECT (SELECT count(*) FROM tav_amo_total t FULL JOIN (SELECT nr_inv, sum(val_amortiz) AS a,"
            " sum(val_amortiz_fiscala) AS f, sum(val_amortiz_liniara) AS l FROM tav_amo GROUP BY nr_inv) s"
            " USING (nr_inv) WHERE coalesce(t.val_amortiz, 0) <> coalesce(s.a, 0)"
            " OR coalesce(t.val_amortiz_fiscala, 0) <> coalesce(s.f, 0) OR coalesce(t.val_amortiz_liniara, 0) <> coalesce(s.l, 0))"
            " + (SELECT count(*) FROM tav_amo_total_trim t FULL JOIN (SELECT d.data_trim, a.nr_inv,"
            " sum(a.val_amortiz) AS a, sum(a.val_amortiz_fiscala) AS f, sum(a.val_amortiz_liniara) AS l"
            " FROM (SELECT make_date(y, q, 1) AS data_trim FROM generate_series(2000, 2040) y,"
            " (VALUES (1), (4), (7), (10)) v (q)) d"
            " JOIN tav_amo_total_luna m ON d.data_trim <= m.luna JOIN tav_amo a ON a.data_incep < d.data_trim"
            " GROUP BY d.data_trim, a.nr_inv) s USING (data_trim, nr_inv) WHERE coalesce(t.val_amortiz, 0) <> coalesce(s.a, 0)"
            " OR coalesce(t.val_amortiz_fiscala, 0) <> coalesce(s.f, 0) OR coalesce(t.val_amortiz_liniara, 0) <> coalesce(s.l, 0))");
    }

    std::unique_ptr<PgSession> db;
};

// ------------------------------------------------------------ to the cent

namespace {

struct RunCase {
    const char* name;
    Asset asset;
    std::vector<std::string> setup;  // further statements before the runs
    int runs;                        // months computed from February 2024
    std::vector<std::string> rows;   // the asset's rows afterwards
};

Asset with(Asset a, void (*f)(Asset&)) {
    f(a);
    return a;
}

}  // namespace

TEST_F(DepreciationRun, AmountsToTheCent) {
    const std::vector<RunCase> cases = {
        {"1,000.00 over 3 months from 15.01.2024: the middle month takes the rounding, none after the life",
         Asset{},
         {},
         4,
         {"2024-02 333.33 333.33 333.33", "2024-03 333.34 333.34 333.34", "2024-04 333.33 333.33 333.33"}},
        {"commissioned on 31.01.2024 for one month: February only",
         with(Asset{}, [](Asset& a) { a.pf = "2024-01-31"; a.dn = 1; }),
         {},
         3,
         {"2024-02 1000.00 1000.00 1000.00"}},
        {"commissioned 01.03.2024, exited 10.05.2024: first April, last May (the exit month counts)",
         with(Asset{}, [](Asset& a) { a.pf = "2024-03-01"; a.dn = 10; a.ies = "2024-05-10"; }),
         {},
         6,
         {"2024-04 100.00 100.00 100.00", "2024-05 100.00 100.00 100.00"}},
        {"entered after the month computed: nothing yet",
         with(Asset{}, [](Asset& a) { a.pf = "2024-01-10"; a.dn = 10; a.intr = "2024-03-05"; }),
         {},
         1,
         {}},
        {"entered on the month's last day: depreciated that month",
         with(Asset{}, [](Asset& a) { a.pf = "2024-01-10"; a.dn = 10; a.intr = "2024-02-29"; }),
         {},
         1,
         {"2024-02 100.00 100.00 100.00"}},
        {"a state that is not depreciated: nothing",
         with(Asset{}, [](Asset& a) { a.stare = "Conservare"; }),
         {},
         3,
         {}},
        {"fully depreciated within its life: nothing more",
         with(Asset{}, [](Asset& a) { a.pf = "2023-06-15"; a.dn = 12; a.val = "1200.00"; }),
         {"INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)"
          " VALUES (1, '2023-12-01', 1200.00, 1200.00, 1200.00)"},
         2,
         {"2023-12 1200.00 1200.00 1200.00"}},
        {"without val_initiala: nothing",
         with(Asset{}, [](Asset& a) { a.val = std::nullopt; }),
         {},
         2,
         {}},
        {"addition of 300.00 on 20.03, counted: from April (base + 300 - done) / months left",
         with(Asset{}, [](Asset& a) { a.val = "1200.00"; a.dn = 12; }),
         {"INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare) VALUES (1, '2024-03-20', 300.00, true)"},
         3,
         {"2024-02 100.00 100.00 100.00", "2024-03 100.00 100.00 100.00", "2024-04 130.00 130.00 130.00"}},
        {"addition not counted for depreciation: the base stays",
         with(Asset{}, [](Asset& a) { a.val = "1200.00"; a.dn = 12; }),
         {"INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare) VALUES (1, '2024-03-20', 300.00, false)"},
         3,
         {"2024-02 100.00 100.00 100.00", "2024-03 100.00 100.00 100.00", "2024-04 100.00 100.00 100.00"}},
        {"fiscal 150.00 capped at 100.00",
         with(Asset{}, [](Asset& a) { a.val = "1800.00"; a.dn = 12; a.cap = "100.00"; }),
         {},
         1,
         {"2024-02 150.00 100.00 150.00"}},
        {"fiscal life shorter than the accounting one",
         with(Asset{}, [](Asset& a) { a.val = "1200.00"; a.dn = 12; a.dnf = 6; }),
         {},
         1,
         {"2024-02 100.00 200.00 100.00"}},
        {"fiscal life longer: rows go on with the fiscal amount only",
         with(Asset{}, [](Asset& a) { a.val = "300.00"; a.dn = 1; a.dnf = 3; }),
         {},
         4,
         {"2024-02 300.00 100.00 300.00", "2024-03 0.00 100.00 0.00", "2024-04 0.00 100.00 0.00"}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        addAsset(c.asset);
        for (const auto& s : c.setup) db->exec(s);
        initCalendar();
        runMonths(c.runs);
        EXPECT_EQ(rowsOf("1"), c.rows);
    }
}

TEST_F(DepreciationRun, AcceleratedHalfInTheFirstYearThenStraightLine) {
    Asset a;
    a.val = "2400.00";
    a.dn = 48;
    a.tip = "Accelerata";
    addAsset(a);
    initCalendar();
    runMonths(49);
    const auto rows = db->query("SELECT val_amortiz, val_amortiz_liniara, val_amortiz_fiscala, tip_amo"
                                " FROM tav_amo WHERE nr_inv = 1 ORDER BY data_incep");
    ASSERT_EQ(rows.size(), 48u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(rows[i][0], "100.00") << "month " << i + 1;
    EXPECT_EQ(count("SELECT sum(val_amortiz) || ' ' || count(*) FROM ("
                    " SELECT val_amortiz FROM tav_amo WHERE nr_inv = 1 ORDER BY data_incep OFFSET 12) r"),
              "1200.00 36");
    for (const auto& r : rows) {
        EXPECT_EQ(r[1], "50.00");  // straight line alongside
        EXPECT_EQ(r[2], "50.00");  // fiscal method is straight line
        EXPECT_EQ(r[3], "Accelerata");
    }
    EXPECT_EQ(count("SELECT sum(val_amortiz) || ' ' || sum(val_amortiz_liniara) FROM tav_amo"), "2400.00 2400.00");
}

TEST_F(DepreciationRun, AWholeLifeSumsExactlyToItsBase) {
    struct Life {
        const char* val;
        int dn;
        const char* tip;
    };
    const std::vector<Life> lives = {{"1000.00", 7, "Liniara"},    {"999.99", 13, "Liniara"},
                                     {"0.05", 3, "Liniara"},       {"12345.67", 36, "Accelerata"},
                                     {"100.01", 14, "Accelerata"}, {"7.00", 12, "Accelerata"}};
    int nr = 1;
    for (const Life& l : lives) {
        Asset a;
        a.nr = std::to_string(nr++);
        a.val = l.val;
        a.dn = l.dn;
        a.tip = l.tip;
        a.tipf = l.tip;
        addAsset(a);
    }
    initCalendar();
    runMonths(40);
    nr = 1;
    for (const Life& l : lives) {
        SCOPED_TRACE(std::string(l.val) + " over " + std::to_string(l.dn) + " " + l.tip);
        const std::string n = std::to_string(nr++);
        EXPECT_EQ(count("SELECT sum(val_amortiz) || ' ' || sum(val_amortiz_fiscala) || ' ' || sum(val_amortiz_liniara)"
                        " FROM tav_amo WHERE nr_inv = $1::numeric",
                        {n}),
                  std::string(l.val) + " " + l.val + " " + l.val);
        EXPECT_EQ(count("SELECT count(*) FROM tav_amo WHERE nr_inv = $1::numeric", {n}), std::to_string(l.dn));
        EXPECT_EQ(count("SELECT count(*) FROM tav_amo WHERE nr_inv = $1::numeric AND val_amortiz < 0", {n}), "0");
    }
}

TEST_F(DepreciationRun, RevaluedAdditionGetsItsShareWithinTheMonth) {
    Asset a;
    a.val = "2400.00";
    a.dn = 24;
    a.cap = "150.00";
    addAsset(a);
    addAddition("1", "2024-03-10", "600.00", true, true);   // revalued, counted
    addAddition("1", "2024-05-10", "240.00", true, false);  // counted, not revalued
    addAddition("1", "2024-06-10", "90.00", false, true);   // revalued, not counted
    initCalendar();
    runMonths(26);

    EXPECT_EQ(count("SELECT sum(val_amortiz) FROM tav_amo"), "3240.00");
    // The revalued addition is depreciated whole with the asset's last month.
    EXPECT_EQ(count("SELECT sum(val_amortiz) || ' ' || min(data_incep) || ' ' || max(data_incep)"
                    " FROM valad_reev_amo WHERE data_adaug = '2024-03-10'"),
              "600.00 2024-04-01 2026-01-01");
    // Each share lies within that month's amount.
    EXPECT_EQ(count("SELECT count(*) FROM valad_reev_amo r JOIN tav_amo a USING (nr_inv, data_incep)"
                    " WHERE r.val_amortiz > a.val_amortiz OR r.val_amortiz_fiscala > a.val_amortiz_fiscala"
                    " OR r.val_amortiz < 0"),
              "0");
    // April: (2400 + 600 - 200) / 22 = 127.27, of which 600 / 2800 is the addition's.
    EXPECT_EQ(count("SELECT a.val_amortiz || ' ' || r.val_amortiz FROM tav_amo a JOIN valad_reev_amo r"
                    " USING (nr_inv, data_incep) WHERE data_incep = '2024-04-01'"),
              "127.27 27.27");
    EXPECT_EQ(count("SELECT count(*) FROM valad_reev_amo WHERE data_adaug <> '2024-03-10'"), "0");
}

// The run reads what each revalued addition has had from sums kept per
// addition: every way of writing the shares (the card's row, statements of
// many rows, the cascades of the addition and of the asset, a truncate)
// keeps them equal to an independent sum of the shares, and the next month's
// share follows a share corrected by hand.
TEST_F(DepreciationRun, TheSharesKeptForARevaluedAdditionFollowEveryWrite) {
    const std::string mismatches =
        "SELECT count(*) FROM valad_reev_amo_total t FULL JOIN (SELECT nr_inv, data_adaug, sum(val_amortiz) AS a,"
        " sum(val_amortiz_fiscala) AS f FROM valad_reev_amo GROUP BY nr_inv, data_adaug) s USING (nr_inv, data_adaug)"
        " WHERE coalesce(t.val_amortiz, 0) <> coalesce(s.a, 0) OR coalesce(t.val_amortiz_fiscala, 0) <> coalesce(s.f, 0)";
    Asset a;
    a.val = "2400.00";
    a.dn = 24;
    addAsset(a);
    addAddition("1", "2024-03-10", "600.00", true, true);
    Asset b = a;
    b.nr = "2";
    addAsset(b);
    addAddition("2", "2024-03-10", "600.00", true, true);
    initCalendar();
    runMonths(3);  // February .. April: April's share is 127.27 x 600 / 2,800 = 27.27
    ASSERT_EQ(count("SELECT string_agg(val_amortiz::text, ' ' ORDER BY nr_inv) FROM valad_reev_amo"), "27.27 27.27");
    EXPECT_EQ(count(mismatches), "0");

    // April's share of asset 1 corrected on the card: May takes what is left
    // of the addition after 30.00, 127.27 x 570 / 2,672.73 = 27.14; asset 2
    // keeps 127.27 x 572.73 / 2,672.73 = 27.27.
    db->exec("UPDATE valad_reev_amo SET val_amortiz = 30.00 WHERE nr_inv = 1");
    EXPECT_EQ(count(mismatches), "0");
    runMonths(1);
    EXPECT_EQ(count("SELECT string_agg(val_amortiz::text, ' ' ORDER BY nr_inv) FROM valad_reev_amo"
                    " WHERE data_incep = '2024-05-01'"),
              "27.14 27.27");
    EXPECT_EQ(count(mismatches), "0");

    // Shares typed by hand, a fiscal amount cleared, one deleted, in single
    // statements and in one statement of several writes.
    db->exec("INSERT INTO valad_reev_amo (nr_inv, data_adaug, data_incep, val_amortiz, val_amortiz_fiscala)"
             " VALUES (1, '2024-03-10', '2024-03-01', 5.00, NULL), (2, '2024-03-10', '2024-03-01', 1.10, 2.20)");
    EXPECT_EQ(count(mismatches), "0");
    db->exec("WITH d AS (DELETE FROM valad_reev_amo WHERE nr_inv = 2 AND data_incep = '2024-03-01'),"
             " u AS (UPDATE valad_reev_amo SET val_amortiz_fiscala = NULL, data_incep = '2024-06-01'"
             "        WHERE nr_inv = 1 AND data_incep = '2024-05-01')"
             " INSERT INTO valad_reev_amo (nr_inv, data_adaug, data_incep, val_amortiz, val_amortiz_fiscala)"
             " VALUES (2, '2024-03-10', '2024-02-01', 3.00, 3.00)");
    EXPECT_EQ(count(mismatches), "0");
    // The addition's date changed and the asset renumbered: the shares follow
    // through their keys, and so do their sums.
    db->exec("UPDATE valad SET data_adaug = '2024-03-11' WHERE nr_inv = 2");
    EXPECT_EQ(count(mismatches), "0");
    db->exec("UPDATE tavur SET nr_inv = 7 WHERE nr_inv = 1");
    EXPECT_EQ(count(mismatches), "0");
    EXPECT_EQ(count("SELECT val_amortiz FROM valad_reev_amo_total WHERE nr_inv = 7"), "62.14");  // 30 + 27.14 + 5
    // The addition deleted with its shares, then all the shares truncated.
    db->exec("DELETE FROM valad WHERE nr_inv = 2");
    EXPECT_EQ(count(mismatches), "0");
    db->exec("TRUNCATE valad_reev_amo");
    EXPECT_EQ(count(mismatches), "0");
}

TEST_F(DepreciationRun, UnknownMethodIsRefusedAndNothingWritten) {
    Asset a;
    a.tip = "Degresiva";  // a method of the table the run does not compute
    addAsset(a);
    initCalendar();
    const std::string err = db->error("SELECT o_mf_calc_amo('2024-01-01'::timestamp, 'KVO')");
    EXPECT_NE(err.find("Degresiva"), std::string::npos) << err;
    EXPECT_EQ(newest(), "2024-01-01");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo"), "0");
    // The same for the fiscal method alone.
    db->exec("UPDATE tavur SET tip_amo = 'Liniara', tip_amo_fiscala = 'Degresiva' WHERE nr_inv = 1");
    const std::string errFiscal = db->error("SELECT o_mf_calc_amo('2024-01-01'::timestamp, 'KVO')");
    EXPECT_NE(errFiscal.find("Degresiva"), std::string::npos) << errFiscal;
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo"), "0");

    // An asset whose life is over does not hold the run back.
    db->exec("UPDATE tavur SET data_punere_funct = '2020-01-10', data_sf_amortizare = '2023-06-30',"
             " data_sf_amortizare_fiscala = '2023-06-30' WHERE nr_inv = 1");
    Asset b;
    b.nr = "2";
    addAsset(b);
    EXPECT_EQ(run("2024-01-01"), "0");
    EXPECT_EQ(count("SELECT string_agg(nr_inv::text, ',') FROM tav_amo"), "2");
}

TEST_F(DepreciationRun, RefusalsOfTheCalendar) {
    addAsset(Asset{});
    // An empty calendar: both functions refuse, whatever month is sent.
    for (const char* sql : {"SELECT o_mf_calc_amo('1899-12-01'::timestamp, 'KVO')",
                            "SELECT o_mf_calc_amo_anul(NULL::date)", "SELECT o_mf_calc_amo_anul('2024-01-01'::date)"}) {
        const std::string err = db->error(sql);
        EXPECT_NE(err.find("nu sunt initializate"), std::string::npos) << sql << ": " << err;
    }
    EXPECT_EQ(count("SELECT count(*) FROM data_amo"), "0");

    initCalendar();
    // The initialisation row is never cancelled.
    std::string err = db->error("SELECT o_mf_calc_amo_anul('2024-01-01'::date)");
    EXPECT_NE(err.find("initializare"), std::string::npos) << err;
    EXPECT_EQ(newest(), "2024-01-01");

    ASSERT_EQ(run("2024-01-01"), "0");
    ASSERT_EQ(run("2024-02-01"), "0");
    // A stale month: the run answers 1 and writes nothing; the cancel refuses.
    EXPECT_EQ(run("2024-02-01"), "1");
    EXPECT_EQ(run("1899-12-01"), "1");
    EXPECT_EQ(newest(), "2024-03-01");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo"), "2");
    err = db->error("SELECT o_mf_calc_amo_anul('2024-02-01'::date)");
    EXPECT_NE(err.find("Altcineva a lucrat la Amortizari intre timp"), std::string::npos) << err;
    EXPECT_EQ(newest(), "2024-03-01");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo"), "2");
    // No operator or no month: refused.
    EXPECT_NE(db->error("SELECT o_mf_calc_amo('2024-03-01'::timestamp, '')"), "");
    EXPECT_NE(db->error("SELECT o_mf_calc_amo(NULL::timestamp, 'KVO')"), "");

    // The newest month cancels, twice back to the initialisation, not further.
    EXPECT_EQ(cancel("2024-03-01"), "0");
    EXPECT_EQ(cancel("2024-02-01"), "0");
    EXPECT_EQ(newest(), "2024-01-01");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo"), "0");
    EXPECT_NE(db->error("SELECT o_mf_calc_amo_anul('2024-01-01'::date)"), "");
}

TEST_F(DepreciationRun, TwoOperatorsRunFromTheSameMonth) {
    addAsset(Asset{});
    initCalendar();
    PgSession first(dbs->conninfo(dbs->company()));
    PgSession second(dbs->conninfo(dbs->company()));

    first.exec("BEGIN");
    ASSERT_EQ(first.value("SELECT o_mf_calc_amo($1::timestamp, 'KVO')", {std::string("2024-01-01")}), "0");
    second.sendAsync("SELECT o_mf_calc_amo($1::timestamp, 'KVOEN')", {std::string("2024-01-01")});
    // The second waits on the calendar's lock until the first commits.
    EXPECT_TRUE(db->seesWaitingOnLock(second));
    first.exec("COMMIT");
    const Rows answer = second.collect();
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0][0], "1");  // the calendar moved in the meantime

    EXPECT_EQ(count("SELECT string_agg(data_amo || ' ' || emitent, ', ' ORDER BY data_amo) FROM data_amo"),
              "2024-01-01 KVO, 2024-02-01 KVO");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo"), "1");
    // From the month it now reads, the second operator computes the next one.
    EXPECT_EQ(second.value("SELECT o_mf_calc_amo($1::timestamp, 'KVOEN')", {std::string("2024-02-01")}), "0");
    EXPECT_EQ(newest(), "2024-03-01");
}

TEST_F(DepreciationRun, RunCancelRunGivesTheSameRows) {
    addRunAndCancelAssets();
    initCalendar();
    runMonths(5);

    const std::string month = newest();
    const std::string rowsSql =
        "SELECT string_agg(concat_ws(' ', nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, tip_amo,"
        " val_amortiz_liniara, conts_db, conta_db, conts_cr, conta_cr), '; ' ORDER BY nr_inv) FROM tav_amo"
        " WHERE data_incep = $1::date";
    const std::string reevSql =
        "SELECT string_agg(concat_ws(' ', nr_inv, data_adaug, val_amortiz, val_amortiz_fiscala), '; '"
        " ORDER BY nr_inv, data_adaug) FROM valad_reev_amo WHERE data_incep = $1::date";
    const std::string before = count(rowsSql, {month});
    const std::string reevBefore = count(reevSql, {month});
    ASSERT_NE(before, "");
    ASSERT_NE(reevBefore, "");

    EXPECT_EQ(cancel(month), "0");
    EXPECT_EQ(count(rowsSql, {month}), "");
    EXPECT_EQ(count(reevSql, {month}), "");
    EXPECT_EQ(count("SELECT count(*) FROM data_amo WHERE data_amo = $1::date", {month}), "0");

    const std::string previous = newest();
    EXPECT_EQ(run(previous), "0");
    EXPECT_EQ(newest(), month);
    EXPECT_EQ(count(rowsSql, {month}), before);
    EXPECT_EQ(count(reevSql, {month}), reevBefore);
}

TEST_F(DepreciationRun, WhatIsDoneFollowsEveryWriteOfTheRows) {
    addAsset(Asset{});
    Asset b;
    b.nr = "2";
    b.dn = 10;
    addAsset(b);
    initCalendar();
    runMonths(2);
    EXPECT_EQ(totalMismatches(), "0");

    // An operator corrects February on the card: the next month takes what is left.
    db->exec("UPDATE tav_amo SET val_amortiz = val_amortiz + 10 WHERE nr_inv = 1 AND data_incep = '2024-02-01'");
    EXPECT_EQ(totalMismatches(), "0");
    runMonths(1);
    EXPECT_EQ(count("SELECT val_amortiz FROM tav_amo WHERE nr_inv = 1 AND data_incep = '2024-04-01'"), "323.33");

    // Rows added and removed by hand, an inventory number changed on the asset.
    db->exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)"
             " VALUES (2, '2023-12-01', 5.00, NULL, 1.00)");
    EXPECT_EQ(totalMismatches(), "0");
    db->exec("DELETE FROM tav_amo WHERE nr_inv = 2 AND data_incep = '2024-03-01'");
    EXPECT_EQ(totalMismatches(), "0");
    db->exec("UPDATE tavur SET nr_inv = 7 WHERE nr_inv = 2");
    EXPECT_EQ(totalMismatches(), "0");
    EXPECT_EQ(count("SELECT val_amortiz FROM tav_amo_total WHERE nr_inv = 7"), "205.00");  // 3 x 100.00 + 5.00 - March
    db->exec("TRUNCATE tav_amo");
    EXPECT_EQ(totalMismatches(), "0");
}

// What each asset has had is kept in two parts: the months up to one month
// are stored per asset, the later ones summed when read. Statements that
// write rows of many assets on both sides of that month at once keep every
// total equal to an independent sum of the rows, and the run reads them.
TEST_F(DepreciationRun, TotalsFollowStatementsThatInsertUpdateAndDeleteManyRows) {
    // 300 assets of 1,200.00 over 12 months from 15.01.2024.
    db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
             " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala, data_doc_intr,"
             " stare_tav, sursa_tav, tara, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo)"
             " SELECT g, 'Mijloc fix ' || g, '2.2.9', '3', '2024-01-15', 12, 12, 'Liniara', 'Liniara', '2025-01-15',"
             " '2025-01-15', 1200.00, '2024-01-15', 'Activ', 'Achizitie', 'RO', '6811', '01', '2814', '01'"
             " FROM generate_series(1, 300) g");
    initCalendar();
    runMonths(4);  // February .. May
    ASSERT_EQ(count("SELECT luna FROM tav_amo_total_luna"), "2024-04-01");  // May is summed when read
    ASSERT_EQ(totalMismatches(), "0");

    // One MERGE: assets 1-100 lose every row; on 101-200 every row changes
    // and some cross the stored month, March to September and May to
    // December 2023; 201-300 get a row before it and one after it.
    db->exec(
        "MERGE INTO tav_amo t USING ("
        "   SELECT nr_inv, data_incep, 'D' AS op, NULL::date AS mutat FROM tav_amo WHERE nr_inv <= 100"
        "   UNION ALL"
        "   SELECT nr_inv, data_incep, 'U', CASE WHEN nr_inv % 3 = 0 AND data_incep = '2024-03-01' THEN date '2024-09-01'"
        "                                        WHEN nr_inv % 3 = 1 AND data_incep = '2024-05-01' THEN date '2023-12-01' END"
        "     FROM tav_amo WHERE nr_inv BETWEEN 101 AND 200"
        "   UNION ALL"
        "   SELECT g, d, 'I', NULL FROM generate_series(201, 300) g, (VALUES (date '2023-11-01'), (date '2024-10-01')) v (d)"
        " ) s ON t.nr_inv = s.nr_inv AND t.data_incep = s.data_incep"
        " WHEN MATCHED AND s.op = 'D' THEN DELETE"
        " WHEN MATCHED THEN UPDATE SET val_amortiz = t.val_amortiz + 1.11, val_amortiz_fiscala = NULL,"
        "      val_amortiz_liniara = t.val_amortiz_liniara - 0.05, data_incep = coalesce(s.mutat, t.data_incep)"
        " WHEN NOT MATCHED THEN INSERT (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)"
        "      VALUES (s.nr_inv, s.data_incep, 7.00, 3.50, NULL)");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo WHERE nr_inv <= 100"), "0");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo WHERE data_incep IN ('2023-12-01', '2024-09-01')"), "66");
    EXPECT_EQ(totalMismatches(), "0");

    // One statement of three writes: rows deleted, moved to other assets
    // before the stored month, added on both sides of it.
    db->exec(
        "WITH d AS (DELETE FROM tav_amo WHERE nr_inv BETWEEN 201 AND 250 AND data_incep IN ('2024-02-01', '2024-05-01')),"
        " u AS (UPDATE tav_amo SET nr_inv = nr_inv - 200 WHERE nr_inv BETWEEN 251 AND 300 AND data_incep = '2023-11-01')"
        " INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)"
        " SELECT g, d, 50.00, 40.00, 50.00 FROM generate_series(1, 50) g,"
        " (VALUES (date '2024-01-01'), (date '2024-08-01')) v (d)");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo WHERE nr_inv BETWEEN 51 AND 100"), "50");
    EXPECT_EQ(totalMismatches(), "0");

    // The next run reads those totals: asset 1 has had 100.00, 1,100.00 over
    // the 8 months left from June.
    runMonths(1);
    EXPECT_EQ(count("SELECT luna FROM tav_amo_total_luna"), "2024-05-01");
    EXPECT_EQ(count("SELECT val_amortiz FROM tav_amo WHERE nr_inv = 1 AND data_incep = '2024-06-01'"), "137.50");
    EXPECT_EQ(totalMismatches(), "0");

    db->exec("TRUNCATE tav_amo");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo_total"
                    " WHERE val_amortiz <> 0 OR val_amortiz_fiscala <> 0 OR val_amortiz_liniara <> 0"),
              "0");
    db->exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)"
             " VALUES (1, '2024-03-01', 20.00, 20.00, 20.00), (1, '2024-07-01', 30.00, NULL, 30.00)");
    EXPECT_EQ(totalMismatches(), "0");
    EXPECT_EQ(count("SELECT val_amortiz || ' ' || val_amortiz_fiscala FROM tav_amo_total WHERE nr_inv = 1"),
              "50.00 20.00");
}

// Cancelling month after month reaches months that are already in the
// stored totals; running them again gives the same rows and shares.
TEST_F(DepreciationRun, CancellingSeveralMonthsAndRunningThemAgain) {
    addRunAndCancelAssets();
    initCalendar();
    runMonths(6);  // February .. July

    const std::string rowsSql =
        "SELECT string_agg(concat_ws(' ', nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara),"
        " '; ' ORDER BY nr_inv, data_incep) FROM tav_amo";
    const std::string reevSql =
        "SELECT string_agg(concat_ws(' ', nr_inv, data_adaug, data_incep, val_amortiz, val_amortiz_fiscala), '; '"
        " ORDER BY nr_inv, data_adaug, data_incep) FROM valad_reev_amo";
    const std::string rows = count(rowsSql);
    const std::string reev = count(reevSql);
    ASSERT_NE(reev, "");

    for (const char* month : {"2024-07-01", "2024-06-01", "2024-05-01"}) {
        EXPECT_EQ(cancel(month), "0") << month;
        EXPECT_EQ(totalMismatches(), "0") << month;
    }
    EXPECT_EQ(newest(), "2024-04-01");
    runMonths(3);
    EXPECT_EQ(count(rowsSql), rows);
    EXPECT_EQ(count(reevSql), reev);
    EXPECT_EQ(totalMismatches(), "0");
    // The stored totals are back one month behind the newest: cancelling
    // July again costs no update of them.
    EXPECT_EQ(count("SELECT luna FROM tav_amo_total_luna"), "2024-06-01");
}

// The calendar taken back by hand below the stored month, with a row left
// after its new newest month: the next run takes that row out of the stored
// totals and counts it once.
TEST_F(DepreciationRun, TotalsFollowTheCalendarTakenBack) {
    Asset a;
    a.dn = 10;  // 100.00 a month
    addAsset(a);
    initCalendar();
    runMonths(5);  // February .. June, stored up to May
    db->exec("DELETE FROM tav_amo WHERE data_incep > '2024-03-01'");
    db->exec("DELETE FROM data_amo WHERE data_amo > '2024-03-01'");
    // A row typed in the middle of March, the newest month left (one typed
    // in April would stop April's run, see below).
    db->exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)"
             " VALUES (1, '2024-03-15', 4.00, 4.00, 4.00)");
    EXPECT_EQ(totalMismatches(), "0");
    runMonths(1);
    EXPECT_EQ(count("SELECT luna FROM tav_amo_total_luna"), "2024-03-01");
    EXPECT_EQ(totalMismatches(), "0");
    // 1,000.00 - 204.00 over the 8 months left.
    EXPECT_EQ(count("SELECT val_amortiz FROM tav_amo WHERE nr_inv = 1 AND data_incep = '2024-04-01'"), "99.50");
}

// An operator who changes a row on the card while the run takes that month
// into the stored totals: whichever commits first, the change is counted.
TEST_F(DepreciationRun, ACardChangeWhileTheRunStoresItsMonthIsCounted) {
    Asset a;
    a.dn = 10;  // 100.00 a month
    addAsset(a);
    initCalendar();
    runMonths(3);  // February .. April; April is summed when read
    PgSession card(dbs->conninfo(dbs->company()));
    PgSession runner(dbs->conninfo(dbs->company()));

    // The card first: the run waits for it before storing April.
    card.exec("BEGIN");
    card.exec("UPDATE tav_amo SET val_amortiz = val_amortiz + 10 WHERE nr_inv = 1 AND data_incep = '2024-04-01'");
    runner.sendAsync("SELECT o_mf_calc_amo($1::timestamp, 'KVO')", {std::string("2024-04-01")});
    EXPECT_TRUE(db->seesWaitingOnLock(runner));
    card.exec("COMMIT");
    const Rows answer = runner.collect();
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0][0], "0");
    EXPECT_EQ(totalMismatches(), "0");
    // 1,000.00 - 310.00 over the 7 months left.
    EXPECT_EQ(count("SELECT val_amortiz FROM tav_amo WHERE nr_inv = 1 AND data_incep = '2024-05-01'"), "98.57");

    // The run first: the card's change of May waits for the run to store May.
    runner.exec("BEGIN");
    EXPECT_EQ(runner.value("SELECT o_mf_calc_amo($1::timestamp, 'KVO')", {std::string("2024-05-01")}), "0");
    card.sendAsync("UPDATE tav_amo SET val_amortiz = val_amortiz - 15 WHERE nr_inv = 1 AND data_incep = '2024-05-01'");
    EXPECT_TRUE(db->seesWaitingOnLock(card));
    runner.exec("COMMIT");
    card.collect();
    EXPECT_EQ(count("SELECT luna FROM tav_amo_total_luna"), "2024-05-01");
    EXPECT_EQ(totalMismatches(), "0");
    // February .. June: 100.00 + 100.00 + 110.00 + (98.57 - 15.00) + 98.57.
    EXPECT_EQ(count("SELECT val_amortiz FROM tav_amo_total WHERE nr_inv = 1"), "492.14");
}

TEST_F(DepreciationRun, CalledAsTheScreensCallThem) {
    addAsset(Asset{});
    initCalendar();
    // Untyped parameters, as the screens bind them; the run's result column
    // is named after the function.
    EXPECT_EQ(count("SELECT o_mf_calc_amo FROM (select * from o_mf_calc_amo($1, $2)) r",
                    {std::string("2024-01-01 00:00:00"), std::string("KVO")}),
              "0");
    EXPECT_EQ(count("select o_mf_calc_amo_anul($1)", {std::string("2024-02-01")}), "0");
    EXPECT_EQ(newest(), "2024-01-01");
}

// ------------------------------------------------------------ the months the accounting leaves open

TEST_F(DepreciationRun, RunAndCancelKeepToTheOpenAccountingMonths) {
    // The calendar's newest month is March 2024 (April is computed next);
    // each case sets the accounting dates, then runs or cancels.
    struct Case {
        const char* name;
        Param dataCo, blocare;
        bool cancelIt;    // cancel March instead of computing April
        const char* said;  // part of the refusal, "" when it goes through
    };
    const std::vector<Case> cases = {
        {"April after the open month March", std::string("2024-03-01"), Param(), false,
         "Calculul amortizarii pentru luna 04.2024 nu se poate face: luna este dupa luna contabila deschisa (03.2024)"},
        {"April is the open month", std::string("2024-04-01"), Param(), false, ""},
        {"April closed for postings", std::string("2024-06-01"), std::string("2024-04-30"), false,
         "luna 04.2024 nu se poate face: luna este in perioada blocata pentru inregistrari contabile (blocata pana la 30.04.2024)."
         " Redeschideti perioada: mutati data de blocare (data_blocare) a aplicatiei Contabilitate inainte de 01.04.2024"},
        {"April closed from its middle", std::string("2024-06-01"), std::string("2024-04-15"), false,
         "perioada blocata"},
        {"April open the day after the closing", std::string("2024-06-01"), std::string("2024-03-31"), false, ""},
        {"no open accounting month", Param(), Param(), false,
         "Luna contabila deschisa nu este completata (modulul Contabilitate): Calculul amortizarii pentru luna 04.2024"
         " nu se poate face. Completati \"Data Contabilitatii\" (data_co"},
        {"cancelling without an open accounting month", Param(), Param(), true, "Completati \"Data Contabilitatii\""},
        {"cancelling March closed for postings", std::string("2024-06-01"), std::string("2024-03-31"), true,
         "Anularea calculului amortizarii pentru luna 03.2024 nu se poate face: luna este in perioada blocata"},
        {"cancelling March closed for postings says what to do", std::string("2024-06-01"), std::string("2024-03-31"),
         true, "Redeschideti perioada"},
        {"cancelling March while open", std::string("2024-06-01"), std::string("2024-02-29"), true, ""},
    };
    addAsset(Asset{});
    const std::string rowsSql = "SELECT string_agg(to_char(data_incep, 'YYYY-MM') || ' ' || val_amortiz, ', '"
                                " ORDER BY data_incep) FROM tav_amo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("DELETE FROM tav_amo");
        db->exec("DELETE FROM data_amo");
        initCalendar();
        db->exec("UPDATE aplicatie SET data_blocare = NULL, data_co = '2030-12-01' WHERE aplicatie = 'Contabilitate'");
        runMonths(2);
        ASSERT_EQ(newest(), "2024-03-01");
        const std::string rows = count(rowsSql);
        db->exec("UPDATE aplicatie SET data_co = $1::date, data_blocare = $2::date WHERE aplicatie = 'Contabilitate'",
                 {c.dataCo, c.blocare});
        const std::string err = c.cancelIt ? db->error("SELECT o_mf_calc_amo_anul('2024-03-01'::date)")
                                           : db->error("SELECT o_mf_calc_amo('2024-03-01'::timestamp, 'KVO')");
        if (*c.said) {
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
            // Nothing written, nothing removed.
            EXPECT_EQ(newest(), "2024-03-01");
            EXPECT_EQ(count(rowsSql), rows);
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(newest(), c.cancelIt ? "2024-02-01" : "2024-04-01");
        }
    }
}

TEST_F(DepreciationRun, ARowTypedForTheMonthBeingComputedIsNamed) {
    // A row of February typed on the card, whatever its day, is a row of
    // February: the run refuses the month and names the row (a typed 17.02
    // row had let February be booked twice; a typed revalued share had
    // stopped the run on the table's duplicate key).
    struct Case {
        const char* what;
        const char* typed;   // the typed row
        const char* said;    // part of the refusal
        const char* remove;  // what the operator deletes
    };
    const Case cases[] = {
        {"depreciation on the month's first day",
         "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, tip_amo) VALUES (3000000000, '2024-02-01', 50.00, 'Liniara')",
         "Mijlocul fix 3000000000 are deja un rand de amortizare pentru luna 02.2024 (din 01.02.2024)",
         "DELETE FROM tav_amo WHERE nr_inv = 3000000000"},
        {"depreciation on the 17th",
         "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, tip_amo) VALUES (3000000000, '2024-02-17', 1999.99, 'Liniara')",
         "Mijlocul fix 3000000000 are deja un rand de amortizare pentru luna 02.2024 (din 17.02.2024)",
         "DELETE FROM tav_amo WHERE nr_inv = 3000000000"},
        {"a revalued addition's share",
         "INSERT INTO valad_reev_amo (nr_inv, data_adaug, data_incep, val_amortiz, val_amortiz_fiscala)"
         " VALUES (3000000000, '2023-12-20', '2024-02-01', 10.00, 10.00)",
         "Mijlocul fix 3000000000 are deja un rand de amortizare a reevaluarii pentru luna 02.2024 (din 01.02.2024,"
         " reevaluarea din 20.12.2023)",
         "DELETE FROM valad_reev_amo WHERE nr_inv = 3000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        addAsset(Asset{});
        Asset b;
        b.nr = "3000000000";
        b.pf = "2023-11-15";
        b.dn = 24;
        addAsset(b);
        addAddition("3000000000", "2023-12-20", "240.00", true, true);
        initCalendar();
        const std::string before = count("SELECT count(*) FROM tav_amo") + "/" + count("SELECT count(*) FROM valad_reev_amo");
        db->exec(c.typed);
        const std::string err = db->error("SELECT o_mf_calc_amo('2024-01-01'::timestamp, 'KVO')");
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find("Stergeti-l din fisa mijlocului fix"), std::string::npos) << err;
        EXPECT_EQ(err.find("duplicate key"), std::string::npos) << err;
        EXPECT_EQ(newest(), "2024-01-01");
        // Removed, the month computes both assets and the revalued share.
        db->exec(c.remove);
        EXPECT_EQ(count("SELECT count(*) FROM tav_amo") + "/" + count("SELECT count(*) FROM valad_reev_amo"), before);
        EXPECT_EQ(run("2024-01-01"), "0");
        EXPECT_EQ(count("SELECT count(*) FROM tav_amo WHERE data_incep = '2024-02-01'"), "2");
        EXPECT_EQ(count("SELECT count(*) FROM valad_reev_amo WHERE data_incep = '2024-02-01'"), "1");
    }
}

// ------------------------------------------------------------ exits

TEST_F(DepreciationRun, AnExitInsideComputedMonthsIsRefusedUntilTheyAreCancelled) {
    // Commissioned 15.01.2024 for 12 months, computed February to September.
    Asset a;
    a.val = "1200.00";
    a.dn = 12;
    addAsset(a);
    Asset other;
    other.nr = "2";
    other.dn = 24;
    addAsset(other);
    initCalendar();
    runMonths(8);
    ASSERT_EQ(newest(), "2024-09-01");
    const std::string registerSql = "SELECT concat_ws('|', data_doc_ies, tip_doc_ies, nr_doc_ies) FROM tavur WHERE nr_inv = 1";

    // Refused, by whichever statement: the asset, the exit day, the first
    // month after the exit month and the last computed month are named.
    struct Case {
        const char* name;
        std::string sql;
    };
    const std::vector<Case> refused = {
        {"exit on 15.06", "UPDATE tavur SET data_doc_ies = '2024-06-15', tip_doc_ies = 'PVC', nr_doc_ies = 'C-1' WHERE nr_inv = 1"},
        {"exit on the last day of June", "UPDATE tavur SET data_doc_ies = '2024-06-30' WHERE nr_inv = 1"},
        {"with another asset's good exit in the same statement",
         "UPDATE tavur SET data_doc_ies = CASE nr_inv WHEN 1 THEN date '2024-06-15' ELSE date '2024-09-30' END"
         " WHERE nr_inv IN (1, 2)"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string err = db->error(c.sql);
        EXPECT_NE(err.find("Mijlocul fix 1 nu poate iesi din evidenta la"), std::string::npos) << err;
        EXPECT_NE(err.find("din luna 07.2024"), std::string::npos) << err;
        EXPECT_NE(err.find("ultima luna calculata este 09.2024"), std::string::npos) << err;
        EXPECT_EQ(count(registerSql), "");
        EXPECT_EQ(count("SELECT count(*) FROM tavur WHERE data_doc_ies IS NOT NULL AND nr_inv IN (1, 2)"), "0");
    }
    // Inside the last computed month, or on the first day of a month (that
    // month is the exit month): accepted; moving it back into computed months: refused.
    EXPECT_EQ(db->error("UPDATE tavur SET data_doc_ies = '2024-09-20' WHERE nr_inv = 1"), "");
    EXPECT_NE(db->error("UPDATE tavur SET data_doc_ies = '2024-08-31' WHERE nr_inv = 1"), "");
    EXPECT_EQ(count("SELECT data_doc_ies FROM tavur WHERE nr_inv = 1"), "2024-09-20");
    EXPECT_EQ(db->error("UPDATE tavur SET data_doc_ies = '2024-09-01' WHERE nr_inv = 1"), "");
    db->exec("UPDATE tavur SET data_doc_ies = NULL WHERE nr_inv = 1");

    // The operator cancels September, August and July; then the exit of
    // 15.06 goes in and the next runs leave the asset out.
    for (const char* m : {"2024-09-01", "2024-08-01", "2024-07-01"}) ASSERT_EQ(cancel(m), "0");
    EXPECT_EQ(db->error("UPDATE tavur SET data_doc_ies = '2024-06-15', tip_doc_ies = 'PVC', nr_doc_ies = 'C-1' WHERE nr_inv = 1"),
              "");
    runMonths(3);
    EXPECT_EQ(count("SELECT max(data_incep) FROM tav_amo WHERE nr_inv = 1"), "2024-06-01");
    EXPECT_EQ(count("SELECT max(data_incep) FROM tav_amo WHERE nr_inv = 2"), "2024-09-01");
}

// Moving an exit later puts the asset back in use in the months between:
// where they are computed (without it), the move is refused as an exit
// inside computed months is, naming the months to cancel; a move within the
// exit month, or to months not yet computed, goes through.
TEST_F(DepreciationRun, AnExitMovedLaterAcrossComputedMonthsIsRefused) {
    Asset a;
    a.val = "1200.00";
    a.dn = 12;
    addAsset(a);
    initCalendar();
    runMonths(3);  // February to April
    ASSERT_EQ(db->error("UPDATE tavur SET data_doc_ies = '2024-02-10' WHERE nr_inv = 1"),
              "Mijlocul fix 1 nu poate iesi din evidenta la 10.02.2024: are amortizare calculata dupa luna iesirii (din"
              " luna 03.2024), iar ultima luna calculata este 04.2024. Anulati intii calculul amortizarii pana la luna"
              " 03.2024 inclusiv, apoi inregistrati iesirea.");
    for (const char* m : {"2024-04-01", "2024-03-01"}) ASSERT_EQ(cancel(m), "0");
    ASSERT_EQ(db->error("UPDATE tavur SET data_doc_ies = '2024-02-10' WHERE nr_inv = 1"), "");
    runMonths(2);  // March and April computed without the asset
    ASSERT_EQ(count("SELECT max(data_incep) FROM tav_amo WHERE nr_inv = 1"), "2024-02-01");

    struct Case {
        const char* what;
        const char* sql;
        const char* said;  // "" accepted
    };
    const Case cases[] = {
        {"later within the exit month", "UPDATE tavur SET data_doc_ies = '2024-02-28' WHERE nr_inv = 1", ""},
        {"into March, computed without the asset", "UPDATE tavur SET data_doc_ies = '2024-03-05' WHERE nr_inv = 1",
         "Iesirea mijlocului fix 1 nu se poate muta de la 28.02.2024 la 05.03.2024: luna 03.2024 este deja calculata"
         " fara amortizarea lui (ultima luna calculata este 04.2024). Anulati intii calculul amortizarii pana la luna"
         " 03.2024 inclusiv, apoi mutati iesirea."},
        {"taken back", "UPDATE tavur SET data_doc_ies = NULL WHERE nr_inv = 1", "(iesirea anulata): luna 03.2024"},
        {"earlier within the exit month", "UPDATE tavur SET data_doc_ies = '2024-02-01' WHERE nr_inv = 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = db->error(c.sql);
        if (*c.said)
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
    EXPECT_EQ(count("SELECT data_doc_ies FROM tavur WHERE nr_inv = 1"), "2024-02-01");

    // March in the period closed for postings: the cancel would be refused,
    // so the message sends the operator to reopen the period first.
    db->exec("UPDATE aplicatie SET data_blocare = '2024-03-31' WHERE aplicatie = 'Contabilitate'");
    const std::string err = db->error("UPDATE tavur SET data_doc_ies = '2024-04-10' WHERE nr_inv = 1");
    EXPECT_NE(err.find("dar luna 03.2024 este in perioada blocata pentru inregistrari contabile (blocata pana la"
                       " 31.03.2024), unde nu se poate anula: redeschideti intii perioada"),
              std::string::npos)
        << err;
    db->exec("UPDATE aplicatie SET data_blocare = NULL WHERE aplicatie = 'Contabilitate'");

    // Cancelled down to March, the exit moves and the months take the asset again.
    for (const char* m : {"2024-04-01", "2024-03-01"}) ASSERT_EQ(cancel(m), "0");
    EXPECT_EQ(db->error("UPDATE tavur SET data_doc_ies = '2024-03-20' WHERE nr_inv = 1"), "");
    runMonths(2);
    EXPECT_EQ(count("SELECT max(data_incep) FROM tav_amo WHERE nr_inv = 1"), "2024-03-01");
}

// An exit whose months to cancel lie in the period closed for postings: the
// message says so and names what to do first.
TEST_F(DepreciationRun, AnExitRefusalNamesTheBlockedPeriodToReopen) {
    Asset a;
    a.val = "1200.00";
    a.dn = 12;
    addAsset(a);
    initCalendar();
    runMonths(3);  // February to April
    db->exec("UPDATE aplicatie SET data_blocare = '2024-02-29' WHERE aplicatie = 'Contabilitate'");
    EXPECT_EQ(db->error("UPDATE tavur SET data_doc_ies = '2024-01-20' WHERE nr_inv = 1"),
              "Mijlocul fix 1 nu poate iesi din evidenta la 20.01.2024: are amortizare calculata dupa luna iesirii (din"
              " luna 02.2024), iar ultima luna calculata este 04.2024. Calculul amortizarii trebuie anulat pana la luna"
              " 02.2024 inclusiv, dar luna 02.2024 este in perioada blocata pentru inregistrari contabile (blocata pana"
              " la 29.02.2024), unde nu se poate anula: redeschideti intii perioada (mutati data de blocare a aplicatiei"
              " Contabilitate inainte de 01.02.2024), apoi anulati calculul amortizarii pana la luna 02.2024 inclusiv si"
              " inregistrati iesirea.");
    // What it says holds: the cancel stops at February until the period is reopened.
    for (const char* m : {"2024-04-01", "2024-03-01"}) ASSERT_EQ(cancel(m), "0");
    EXPECT_NE(db->error("SELECT o_mf_calc_amo_anul('2024-02-01'::date)").find("perioada blocata"), std::string::npos);
    db->exec("UPDATE aplicatie SET data_blocare = '2024-01-31' WHERE aplicatie = 'Contabilitate'");
    EXPECT_EQ(cancel("2024-02-01"), "0");
    EXPECT_EQ(db->error("UPDATE tavur SET data_doc_ies = '2024-01-20' WHERE nr_inv = 1"), "");
}

// ------------------------------------------------------------ against the run before

// The run computes each asset's amounts once where the fiscal and
// straight-line inputs agree with the accounting ones; the run before
// (kept for the benchmark under another name) computed all three every
// time. Over assets of every odd kind, forty months of both give the same
// rows to the cent: rounding remainders, whole lives ending, accelerated
// accounting or fiscal methods, a fiscal life shorter or longer (or none),
// a fiscal cap, additions counted, revalued or not, an exit and an entry
// inside the months, a state that is not depreciated, an empty method, and
// rows typed on the card that set the fiscal or straight-line sums apart.
TEST_F(DepreciationRun, TheRunGivesTheRowsOfTheRunBeforeToTheCent) {
    std::ifstream file(kvo::test::sourceDir() + "/bench/fixedassets/o_mf_calc_amo_inainte.sql");
    ASSERT_TRUE(file) << "the run before is not in the source tree";
    const std::string before((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    db->exec(before);

    // 96 assets: values with odd cents, lives of 1 to 31 months, methods and
    // fiscal lives mixed, every fifth with a fiscal cap.
    db->exec(
        "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
        " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala,"
        " val_amortizare_lunara_deductibila, data_doc_intr, data_doc_ies, stare_tav, sursa_tav, tara,"
        " conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo)"
        " SELECT g, 'Mijloc fix ' || g, '2.2.9', '3', pf, dn, dnf,"
        "        CASE g % 5 WHEN 0 THEN 'Accelerata' WHEN 1 THEN NULL ELSE 'Liniara' END,"
        "        CASE WHEN g % 7 = 0 THEN 'Accelerata' ELSE 'Liniara' END,"
        "        (pf + make_interval(months => dn))::date,"
        "        CASE WHEN g % 11 = 0 THEN NULL ELSE (pf + make_interval(months => dnf))::date END,"
        "        round((37 + (g * 7919) % 99991)::numeric / 7, 2),"
        "        CASE WHEN g % 5 = 3 THEN round((g * 13 % 97 + 1)::numeric / 3, 2) END,"
        "        CASE WHEN g = 17 THEN date '2024-04-30' ELSE pf END,"
        "        CASE WHEN g % 23 = 0 THEN date '2024-09-17' END,"
        "        CASE WHEN g = 19 THEN 'Conservare' ELSE 'Activ' END, 'Achizitie', 'RO', '6811', '01', '2814', '01'"
        "   FROM (SELECT g, date '2023-11-10' + (g * 3 % 100) AS pf, 1 + g % 31 AS dn,"
        "                CASE g % 3 WHEN 0 THEN 1 + g % 31 WHEN 1 THEN 1 + g % 17 ELSE 4 + g % 37 END AS dnf"
        "           FROM generate_series(1, 96) g) s");
    // Additions: counted and revalued, counted only, neither; one dated on
    // the last day of a month.
    db->exec("INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare, da_nu_reevaluare)"
             " SELECT g, date '2024-03-31' + (g % 5) * 40, round((g * 31 % 1000)::numeric / 3, 2), g % 8 <> 6,"
             "        g % 8 = 2"
             "   FROM generate_series(2, 96, 4) g");
    const std::vector<std::string> typed = {
        // a month of the past typed on the card, the fiscal and straight-line apart
        "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)"
        " VALUES (4, '2023-12-01', 10.01, 9.99, 10.00), (8, '2023-12-01', 3.00, 3.00, 2.99)"};

    const std::string rowsSql =
        "SELECT string_agg(concat_ws(' ', nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, tip_amo,"
        " val_amortiz_liniara, conts_db, conta_db, conts_cr, conta_cr), '; ' ORDER BY nr_inv, data_incep) FROM tav_amo";
    const std::string reevSql =
        "SELECT string_agg(concat_ws(' ', nr_inv, data_adaug, data_incep, val_amortiz, val_amortiz_fiscala), '; '"
        " ORDER BY nr_inv, data_adaug, data_incep) FROM valad_reev_amo";
    auto computeWith = [&](const std::string& function) {
        db->exec("DELETE FROM valad_reev_amo");
        db->exec("DELETE FROM tav_amo");
        db->exec("DELETE FROM data_amo");
        for (const auto& s : typed) db->exec(s);
        initCalendar("2023-12-01");
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(db->value("SELECT " + function + "($1::timestamp, 'KVO')", {newest()}), "0") << function << " " << i;
        return std::make_pair(count(rowsSql), count(reevSql));
    };
    const auto now = computeWith("o_mf_calc_amo");
    const auto then = computeWith("o_mf_calc_amo_inainte");
    EXPECT_EQ(now.first, then.first);
    EXPECT_EQ(now.second, then.second);
    // The fixture reaches what it is meant to: lives ended, exits, capped and
    // accelerated amounts, revalued shares.
    EXPECT_EQ(count("SELECT count(DISTINCT nr_inv) > 80 FROM tav_amo"), "t");
    EXPECT_EQ(count("SELECT count(*) > 20 FROM (SELECT nr_inv, sum(val_amortiz) AS s FROM tav_amo"
                    " GROUP BY nr_inv) a JOIN tavur t USING (nr_inv)"
                    " CROSS JOIN LATERAL (SELECT t.val_initiala + coalesce((SELECT sum(val_adaug) FROM valad d"
                    " WHERE d.nr_inv = t.nr_inv AND d.da_nu_calcul_amortizare), 0) AS v) x WHERE s = v"),
              "t");
    EXPECT_NE(count("SELECT count(*) FROM tav_amo WHERE val_amortiz_fiscala <> val_amortiz"), "0");
    EXPECT_NE(count("SELECT count(*) FROM tav_amo WHERE val_amortiz_liniara <> val_amortiz"), "0");
    EXPECT_NE(count("SELECT count(*) FROM valad_reev_amo"), "0");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo a JOIN tavur t USING (nr_inv)"
                    " WHERE a.data_incep > date_trunc('month', t.data_doc_ies)"),
              "0");
}

// ------------------------------------------------------------ the asset of each row

// Each row of tav_amo names an asset of tavur. Every way to break that is
// refused and leaves the data as it was: rows written for a missing asset
// (insert, many rows, update, upsert, merge), an asset with rows deleted or
// truncated away, and the same under repeatable read; an asset without rows
// may go, a renumbered asset takes its rows along.
TEST_F(DepreciationRun, EveryRowKeepsItsAsset) {
    addAsset(Asset{});
    Asset b;
    b.nr = "2";
    addAsset(b);
    Asset c;
    c.nr = "3";
    addAsset(c);
    initCalendar();
    runMonths(2);  // rows of assets 1, 2 and 3 for February and March
    const std::string stateSql =
        "SELECT (SELECT string_agg(nr_inv || ' ' || data_incep || ' ' || val_amortiz, ', ' ORDER BY nr_inv, data_incep)"
        " FROM tav_amo) || ' | ' || (SELECT string_agg(nr_inv::text, ',' ORDER BY nr_inv) FROM tavur)";
    const std::string state = count(stateSql);

    struct Case {
        const char* name;
        std::string sql;
        const char* said;
        bool repeatableRead = false;  // inside a repeatable read transaction
    };
    const std::string hasRows = "are randuri de amortizare";
    const std::vector<Case> cases = {
        {"a row of a missing asset",
         "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz) VALUES (9, '2024-02-01', 1.00)", "Mijlocul fix 9 nu exista"},
        {"many rows, one of a missing asset",
         "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz) VALUES (1, '2023-12-01', 1.00), (2, '2023-12-01', 1.00),"
         " (9, '2023-12-01', 1.00)",
         "Mijlocul fix 9 nu exista"},
        {"a row moved to a missing asset", "UPDATE tav_amo SET nr_inv = 9 WHERE nr_inv = 2 AND data_incep = '2024-02-01'",
         "Mijlocul fix 9 nu exista"},
        {"an upsert onto a missing asset",
         "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz) VALUES (1, '2024-02-01', 1.00)"
         " ON CONFLICT (nr_inv, data_incep) DO UPDATE SET nr_inv = 9",
         "Mijlocul fix 9 nu exista"},
        {"a merge writing a missing asset",
         "MERGE INTO tav_amo a USING (VALUES (9::numeric, date '2024-02-01')) v (nr_inv, data_incep)"
         " ON a.nr_inv = v.nr_inv AND a.data_incep = v.data_incep"
         " WHEN NOT MATCHED THEN INSERT (nr_inv, data_incep, val_amortiz) VALUES (v.nr_inv, v.data_incep, 1.00)",
         "Mijlocul fix 9 nu exista"},
        {"an asset with rows deleted", "DELETE FROM tavur WHERE nr_inv = 2", "Mijlocul fix 2 are randuri de amortizare"},
        {"assets with rows deleted among others", "DELETE FROM tavur WHERE nr_inv IN (1, 3)", hasRows.c_str()},
        {"the register truncated", "TRUNCATE tavur CASCADE", hasRows.c_str()},
        {"an asset deleted under repeatable read", "DELETE FROM tavur WHERE nr_inv = 2", "read committed", true},
        {"an asset renumbered under repeatable read", "UPDATE tavur SET nr_inv = 8 WHERE nr_inv = 2", "read committed",
         true},
        {"a row of a missing asset under repeatable read",
         "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz) VALUES (9, '2024-02-01', 1.00)", "Mijlocul fix 9 nu exista",
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.repeatableRead) db->exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
        const std::string err = db->error(k.sql);
        EXPECT_NE(err.find(k.said), std::string::npos) << err;
        db->exec("ROLLBACK");  // (outside a transaction: only a warning)
        EXPECT_EQ(count(stateSql), state);
    }

    // An asset without rows may go; a renumbered one takes its rows along.
    db->exec("DELETE FROM tav_amo WHERE nr_inv = 3");
    EXPECT_EQ(db->error("DELETE FROM tavur WHERE nr_inv = 3"), "");
    EXPECT_EQ(db->error("UPDATE tavur SET nr_inv = 8 WHERE nr_inv = 2"), "");
    EXPECT_EQ(count("SELECT string_agg(DISTINCT nr_inv::text, ',') FROM tav_amo"), "1,8");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo WHERE nr_inv = 8"), "2");
}

// Two operators at once: one writes a row of an asset while the other
// deletes or renumbers that asset. Whichever goes first, the second waits
// for it and the database never keeps a row without its asset.
TEST_F(DepreciationRun, RowsAndTheirAssetWrittenAtOnce) {
    struct Case {
        const char* name;
        bool writerFirst;         // the row written (uncommitted) before the asset is touched
        const char* assetSql;     // what the other operator does to asset 2
        bool assetCommits;        // the asset's change committed (else rolled back)
        const char* writerError;  // part of the writer's refusal, "" when it goes through
        const char* assetError;   // part of the asset change's refusal, "" when it goes through
        const char* rowsOf;       // the asset the row ends with ("" when none is written)
    };
    const std::vector<Case> cases = {
        {"row first, then the asset deleted", true, "DELETE FROM tavur WHERE nr_inv = 2", true, "",
         "Mijlocul fix 2 are randuri de amortizare", "2"},
        {"asset deleted first, then the row", false, "DELETE FROM tavur WHERE nr_inv = 2", true,
         "Mijlocul fix 2 nu exista", "", ""},
        {"asset deleted first and rolled back, then the row", false, "DELETE FROM tavur WHERE nr_inv = 2", false, "",
         "", "2"},
        {"row first, then the asset renumbered", true, "UPDATE tavur SET nr_inv = 8 WHERE nr_inv = 2", true, "", "",
         "8"},
        {"asset renumbered first, then the row", false, "UPDATE tavur SET nr_inv = 8 WHERE nr_inv = 2", true,
         "Mijlocul fix 2 nu exista", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        addAsset(Asset{});
        Asset b;
        b.nr = "2";
        addAsset(b);
        const std::string rowSql =
            "INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz) VALUES (1, '2023-12-01', 1.00), (2, '2023-12-01', 2.00)";
        const Race r = race(*db, dbs->conninfo(dbs->company()), rowSql, k.assetSql, k.writerFirst, k.assetCommits);
        EXPECT_TRUE(r.waited);
        const std::string& writerErr = r.writerError;
        const std::string& assetErr = r.otherError;
        if (*k.writerError) EXPECT_NE(writerErr.find(k.writerError), std::string::npos) << writerErr;
        else EXPECT_EQ(writerErr, "");
        if (*k.assetError) EXPECT_NE(assetErr.find(k.assetError), std::string::npos) << assetErr;
        else EXPECT_EQ(assetErr, "");
        EXPECT_EQ(count("SELECT count(*) FROM tav_amo a WHERE NOT EXISTS (SELECT 1 FROM tavur t WHERE t.nr_inv = a.nr_inv)"),
                  "0");
        EXPECT_EQ(count("SELECT string_agg(nr_inv::text, ',') FROM tav_amo WHERE nr_inv <> 1"), k.rowsOf);
    }

    // Under repeatable read, a writer whose snapshot still shows an asset
    // deleted since is refused too.
    SetUp();
    addAsset(Asset{});
    PgSession writer(dbs->conninfo(dbs->company()));
    writer.exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
    EXPECT_EQ(writer.value("SELECT count(*) FROM tavur WHERE nr_inv = 1"), "1");
    db->exec("DELETE FROM tavur WHERE nr_inv = 1");
    EXPECT_NE(writer.error("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz) VALUES (1, '2023-12-01', 1.00)"), "");
    writer.exec("ROLLBACK");
    EXPECT_EQ(count("SELECT count(*) FROM tav_amo"), "0");
}
