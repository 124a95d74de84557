// The demo ledger as loaded: opening balances and every document balance
// (debit = credit in lei, also per currency side), the currency lines carry
// their amount and rate, the two employees' advances and settlements give
// the expected open balances, and the marks the posting check looks at are
// there (a line without a journal, one unprinted computer-issued invoice).
#include "db_suite_test.h"

#include <gtest/gtest.h>

#include <string>

class LedgerDemo : public kvo::test::DbSuiteTest {
protected:
    std::string q(const std::string& sql) { return dbs->scalar(dbs->company(), sql); }
};

TEST_F(LedgerDemo, OpeningBalancesAndEveryDocumentBalance) {
    EXPECT_EQ(q("SELECT sum(sold_db_lei) - sum(sold_cr_lei) FROM conta_sold WHERE data_sold = '2024-12-31'"), "0.00");
    EXPECT_EQ(q("SELECT sum(sold_db_lei) FROM conta_sold WHERE data_sold = '2024-12-31'"), "798070.50");
    // Every posting line names an existing analytic account on both sides.
    EXPECT_EQ(q("SELECT count(*) FROM doc_contare c WHERE NOT EXISTS (SELECT 1 FROM conta a WHERE a.conts = c.conts_db AND a.conta = c.conta_db)"
                " OR NOT EXISTS (SELECT 1 FROM conta a WHERE a.conts = c.conts_cr AND a.conta = c.conta_cr)"),
              "0");
    // Lei amounts: the currency amount times its rate, to the cent.
    EXPECT_EQ(q("SELECT count(*) FROM doc_contare WHERE round(valoare_db * curs_db, 2) <> valoare_lei"
                " OR round(valoare_cr * curs_cr, 2) <> valoare_lei"),
              "0");
    // The demo ledger's quarter: both currencies, its totals (other demo
    // postings lie outside it).
    const std::string quarter = " FROM doc_contare WHERE data_doc BETWEEN '2025-01-01' AND '2025-03-31'";
    EXPECT_EQ(q("SELECT string_agg(DISTINCT to_char(data_doc, 'YYYY-MM'), ',')" + quarter), "2025-01,2025-02,2025-03");
    EXPECT_EQ(q("SELECT sum(valoare_db)" + quarter + " AND moneda_db = 'EUR'"), "2000.00");
    EXPECT_EQ(q("SELECT sum(valoare_lei)" + quarter), "121403.99");
}

TEST_F(LedgerDemo, DebtorsAndPostingMarks) {
    // Advances (542) less settlements per employee: Marin Andrei settled in
    // full, D'Angelo Mihai still owes 150.00; Marin Andrei is owed 400.00 (462).
    const auto rows = dbs->rows(dbs->company(),
                                "SELECT deb_cred, conts, sum(CASE WHEN conts_db = x.conts THEN valoare_lei ELSE -valoare_lei END)"
                                "  FROM doc_contare, (VALUES ('542'), ('462')) AS x(conts)"
                                " WHERE deb_cred IS NOT NULL AND x.conts IN (conts_db, conts_cr)"
                                " GROUP BY deb_cred, conts ORDER BY deb_cred, conts");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"D'Angelo Mihai", "542", "150.00"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Marin Andrei", "462", "-400.00"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Marin Andrei", "542", "0.00"}));
    EXPECT_EQ(q("SELECT string_agg(partener, ',' ORDER BY partener) FROM partener WHERE da_nu_deb_cred AND NOT discontinued"),
              "D'Angelo Mihai,Marin Andrei");
    EXPECT_EQ(q("SELECT string_agg(tip_doc || ' ' || nr_doc, ',') FROM doc_contare WHERE jurnal IS NULL"), "NotaC NC-4");
    EXPECT_EQ(q("SELECT string_agg(nr_doc, ',') FROM doc WHERE tip_doc = 'FactCI' AND da_nu_contare"
                " AND data_listare IS NULL AND data_anulare IS NULL"),
              "CT-103");
    EXPECT_EQ(q("SELECT count(*) FROM doc WHERE tip_doc = 'Decont' AND data_incep IS NOT NULL AND data_sf IS NOT NULL"), "2");
}

// The balance views read the period from data_list: a month sent as its
// first day and the day before its last day still counts the last day.
TEST_F(LedgerDemo, BalanceViewsCountTheWholeMonth) {
    const std::string db = dbs->company();
    dbs->exec(db, "INSERT INTO doc (data_doc, tip_doc, nr_doc) VALUES ('2024-02-29', 'NotaC', 'B-29'), ('2024-03-01', 'NotaC', 'B-01')");
    dbs->exec(db, "INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, conts_db, conta_db, valoare_db,"
                  " conts_cr, conta_cr, valoare_cr, jurnal) VALUES"
                  " ('2024-02-29', 'NotaC', 'B-29', 1, 10.01, '626', '01', 10.01, '5121', '5121.01', 10.01, 'DIVERSE'),"
                  " ('2024-03-01', 'NotaC', 'B-01', 1, 5.00, '626', '01', 5.00, '5121', '5121.01', 5.00, 'DIVERSE')");
    struct Case {
        const char* incep;
        const char* sf;
        const char* conts;
        const char* rulaj;  // debit turnover of 626 / account, lei
        const char* ant;    // earlier turnovers of the year
    };
    const Case cases[] = {
        {"2024-02-01", "2024-02-28", "626", "10.01", "0.00"},  // last moment of February minus one day
        {"2024-02-01", "2024-02-29", "626", "10.01", "0.00"},
        {"2024-03-01", "2024-03-30", "626", "5.00", "10.01"},
        {"2025-03-01", "2025-03-30", "6811", "3583.33", "7166.66"},  // depreciation posted on 31 March
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.incep) + " .. " + c.sf);
        const auto rows = dbs->rows(db, std::string("UPDATE data_list SET data_incep_bal = '") + c.incep +
                                            "', data_incep = '" + c.incep + "', data_sf = '" + c.sf +
                                            "'; SELECT rulaj_db_lei, total_rulaj_db_ant_lei, data_sf_bal FROM view_contab_bal_balanta_s"
                                            " WHERE conts = '" + c.conts + "'");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.rulaj);
        EXPECT_EQ(rows[0][1], c.ant);
    }
}

// Every view of one month: debit and credit columns pair up (the ledger
// balances), a synthetic equals the sum of its analytics, the per-work-point
// balance sums to the company's (its final balances netted per point), and the closed months' stored balances are
// the next month's earlier balances.
TEST_F(LedgerDemo, BalancesOfAMonthAreConsistent) {
    const std::string db = dbs->company();
    const std::string period = "UPDATE data_list SET data_incep_bal = '2025-03-01', data_incep = '2025-03-01', data_sf = '2025-03-30'; ";
    const auto pairs = dbs->rows(
        db, period +
                "SELECT sum(sold_db_init_lei) - sum(sold_cr_init_lei), sum(total_rulaj_db_ant_lei) - sum(total_rulaj_cr_ant_lei),"
                " sum(rulaj_db_lei) - sum(rulaj_cr_lei), sum(total_sume_db_lei) - sum(total_sume_cr_lei),"
                " sum(sold_db_lei) - sum(sold_cr_lei), sum(sold_db_lei_recalc) - sum(sold_cr_lei_recalc), sum(rulaj_db_lei)"
                " FROM view_contab_bal_balanta_a_prez_sold");
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0], (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "10053.33"}));
    const std::string differences =
        "WITH a AS (SELECT conts, sum(sold_db_init_lei) si, sum(rulaj_db_lei) rd, sum(rulaj_cr_lei) rc, sum(total_sume_db_lei) td,"
        " sum(sold_db_lei) sd, sum(sold_cr_lei) sc FROM view_contab_bal_balanta_a_listare GROUP BY conts),"
        " w AS (SELECT conts, sum(sold_db_init_lei) si, sum(rulaj_db_lei) rd, sum(rulaj_cr_lei) rc, sum(total_sume_db_lei) td,"
        " sum(sold_db_lei - sold_cr_lei) net FROM view_contab_bal_balanta_a_listare_com_int GROUP BY conts),"
        " s AS (SELECT conts, sold_db_init_lei si, rulaj_db_lei rd, rulaj_cr_lei rc, total_sume_db_lei td, sold_db_lei sd,"
        " sold_cr_lei sc FROM view_contab_bal_balanta_s)"
        " SELECT (SELECT count(*) FROM (SELECT * FROM a EXCEPT SELECT * FROM s) x),"
        " (SELECT count(*) FROM (SELECT * FROM s EXCEPT SELECT * FROM a) x),"
        " (SELECT count(*) FROM (SELECT conts, si, rd, rc, td, sd - sc FROM a EXCEPT SELECT * FROM w) x),"
        " (SELECT count(*) FROM view_contab_bal_balanta_a_prez_sold b JOIN conta_sold c ON c.data_sold = '2025-02-28'"
        "   AND c.conts = b.conts AND c.conta = b.conta"
        "  WHERE c.sold_db_lei - c.sold_cr_lei <> b.sold_db_init_lei - b.sold_cr_init_lei + b.total_rulaj_db_ant_lei - b.total_rulaj_cr_ant_lei)";
    const auto diff = dbs->rows(db, period + differences + "");
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0], (std::vector<std::string>{"0", "0", "0", "0"}));
    // The EUR bank account in its currency: 5000 opening + 1000 collected.
    const auto eur = dbs->rows(db, period +
                                       "SELECT moneda, sold_db, sold_db_lei FROM view_contab_bal_balanta_a_listare WHERE conts = '5124'");
    ASSERT_EQ(eur.size(), 1u);
    EXPECT_EQ(eur[0], (std::vector<std::string>{"EUR", "6000.00", "29847.50"}));
}

// The analytic account sheets of a month against the analytic balance of the
// same month, account by account: the opening row (the year's opening
// balance and the earlier months' postings), the debit and credit sides of
// the month's postings and the final balance on every row. Only the
// balance's rows with nothing on them have no sheet.
TEST_F(LedgerDemo, AccountSheetsAgreeWithTheAnalyticBalance) {
    const auto r = dbs->rows(
        dbs->company(),
        "UPDATE data_list SET data_incep_bal = '2025-03-01', data_sf_bal = '2025-03-31', data_incep = '2025-03-01',"
        " data_sf = '2025-03-30';"
        " WITH f AS (SELECT conts, conta, sum(coalesce(sold_db_lei, 0) - coalesce(sold_cr_lei, 0)) AS init,"
        "                   sum(coalesce(valoare_db_lei, 0)) AS rd, sum(coalesce(valoare_cr_lei, 0)) AS rc,"
        "                   min(sold_final_db_lei - sold_final_cr_lei) AS fin, max(sold_final_db_lei - sold_final_cr_lei) AS fin2,"
        "                   count(*) FILTER (WHERE sortare = '1') AS openings"
        "              FROM view_contab_fisa_cont GROUP BY conts, conta),"
        "      b AS (SELECT conts, conta,"
        "                   sum(sold_db_init_lei - sold_cr_init_lei + total_rulaj_db_ant_lei - total_rulaj_cr_ant_lei) AS init,"
        "                   sum(rulaj_db_lei) AS rd, sum(rulaj_cr_lei) AS rc, sum(sold_db_lei - sold_cr_lei) AS fin"
        "              FROM view_contab_bal_balanta_a_listare GROUP BY conts, conta),"
        "      bf AS (SELECT *, fin AS fin2, 1::bigint AS openings FROM b WHERE init <> 0 OR rd <> 0 OR rc <> 0)"
        " SELECT (SELECT count(*) FROM (SELECT * FROM f EXCEPT SELECT * FROM bf) x),"
        "        (SELECT count(*) FROM (SELECT * FROM bf EXCEPT SELECT * FROM f) x),"
        "        (SELECT count(*) FROM f WHERE init <> 0 AND rd + rc <> 0)");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "0") << "sheets unlike the balance";
    EXPECT_EQ(r[0][1], "0") << "balance rows without a sheet";
    EXPECT_EQ(r[0][2], "9") << "accounts with both an opening balance and postings in the month";
}

// Checks shared by the suites that write postings and compare a list with
// the postings summed plainly.
class PostingWrites : public kvo::test::DbSuiteTest {
protected:
    std::string db = dbs->company();

    // The rows of one query missing from the other, both ways, as multisets.
    void expectSameRows(const std::string& got, const std::string& want, const char* extra, const char* missing) {
        const auto differ = dbs->rows(db, "WITH v AS (" + got + "), o AS (" + want + ")"
                                          " SELECT (SELECT count(*) FROM (SELECT * FROM v EXCEPT ALL SELECT * FROM o) x),"
                                          " (SELECT count(*) FROM (SELECT * FROM o EXCEPT ALL SELECT * FROM v) y)");
        ASSERT_EQ(differ.size(), 1u);
        EXPECT_EQ(differ[0][0], "0") << extra;
        EXPECT_EQ(differ[0][1], "0") << missing;
    }

    // Amounts changed, debit and credit swapped, documents moved a month on.
    void changePostings() {
        dbs->exec(db, "UPDATE doc_contare SET valoare_lei = valoare_lei + 0.01, valoare_cr = valoare_cr + 0.02"
                      " WHERE scv % 2 = 0");
        dbs->exec(db, "UPDATE doc_contare SET conts_db = conts_cr, conta_db = conta_cr, conts_cr = conts_db,"
                      " conta_cr = conta_db WHERE scv % 3 = 1");
        dbs->exec(db, "UPDATE doc SET data_doc = data_doc + 31 WHERE data_doc BETWEEN '2025-01-20' AND '2025-01-31'"
                      " AND EXISTS (SELECT 1 FROM doc_contare c"
                      " WHERE (c.data_doc, c.tip_doc, c.nr_doc) = (doc.data_doc, doc.tip_doc, doc.nr_doc))");
    }
};

// The account sheets of any period against the postings themselves, after
// inserts, updates (amounts, sides, a document's date moving its postings to
// another month), deletes and a truncate: per account the opening balance
// (the year's stored balance and the year's postings before the period), the
// period's debit and credit and the final balance, in lei and in the
// account's currency; every account with a posting in the period or an
// opening balance has a sheet, no other. The monthly account totals the
// sheets read stay equal to the postings summed by month and side.
class AccountSheetWrites : public PostingWrites {};

TEST_F(AccountSheetWrites, SheetsOfAnyPeriodFollowThePostingsThroughEveryWrite) {
    const std::string totalsUnlikePostings =
        "WITH s AS (SELECT date_trunc('month', data_doc::timestamp)::date AS luna, conts_db AS conts, conta_db AS conta,"
        "                  valoare_db AS db, 0 AS cr, valoare_lei AS db_lei, 0 AS cr_lei FROM doc_contare"
        "           UNION ALL SELECT date_trunc('month', data_doc::timestamp)::date, conts_cr, conta_cr, 0, valoare_cr, 0,"
        "                  valoare_lei FROM doc_contare),"
        "     p AS (SELECT luna, conts, conta, sum(db) a, sum(cr) b, sum(db_lei) c, sum(cr_lei) d, count(*) n FROM s"
        "            GROUP BY 1, 2, 3),"
        "     t AS (SELECT luna, conts, conta, rulaj_db, rulaj_cr, rulaj_db_lei, rulaj_cr_lei, nr_miscari"
        "             FROM conta_rulaj_luna WHERE nr_miscari <> 0 OR rulaj_db <> 0 OR rulaj_cr <> 0"
        "               OR rulaj_db_lei <> 0 OR rulaj_cr_lei <> 0)"
        " SELECT (SELECT count(*) FROM (SELECT * FROM p EXCEPT SELECT * FROM t) x)"
        "      + (SELECT count(*) FROM (SELECT * FROM t EXCEPT SELECT * FROM p) y)";
    // per account: opening, debit, credit and final balance in lei, then in the account's currency
    const std::string sheets =
        "SELECT conts, conta, sum(coalesce(sold_db_lei, 0) - coalesce(sold_cr_lei, 0)), sum(coalesce(valoare_db_lei, 0)),"
        "       sum(coalesce(valoare_cr_lei, 0)), min(sold_final_db_lei - sold_final_cr_lei),"
        "       max(sold_final_db_lei - sold_final_cr_lei), sum(coalesce(sold_db, 0) - coalesce(sold_cr, 0)),"
        "       sum(coalesce(valoare_db, 0)), sum(coalesce(valoare_cr, 0)), min(sold_final_db - sold_final_cr),"
        "       max(sold_final_db - sold_final_cr), count(*) FILTER (WHERE sortare = '1')"
        "  FROM view_contab_fisa_cont GROUP BY conts, conta";
    const auto oracle = [](const std::string& a, const std::string& b) {
        const std::string ys = "date_trunc('year', date '" + a + "')::date";
        const std::string before = "CASE WHEN data_doc < '" + a + "' THEN ";
        const std::string within = "CASE WHEN data_doc >= '" + a + "' THEN ";
        // One side of each posting: before the period it moves the opening
        // balance (a credit lowers it), within the period it fills that side's
        // turnover columns (debit: d, dm; credit: c, cm).
        const auto side = [&](bool debit) {
            const std::string s = debit ? "db" : "cr", minus = debit ? "" : "-";
            const std::string lei = within + "valoare_lei ELSE 0 END", cur = within + "valoare_" + s + " ELSE 0 END";
            return "SELECT conts_" + s + ", conta_" + s + ", " + before + minus + "valoare_lei ELSE 0 END, " +
                   (debit ? lei + ", 0, " : "0, " + lei + ", ") + before + minus + "valoare_" + s + " ELSE 0 END, " +
                   (debit ? cur + ", 0, " : "0, " + cur + ", ") + within + "1 ELSE 0 END"
                   "  FROM doc_contare WHERE data_doc BETWEEN " + ys + " AND greatest('" + b + "', date '" + a + "' - 1)"
                   "   AND (data_doc < '" + a + "' OR data_doc <= '" + b + "')";
        };
        return "WITH s AS (SELECT conts, conta, sold_db_lei - sold_cr_lei AS o, 0 AS d, 0 AS c, sold_db - sold_cr AS om,"
               "                  0 AS dm, 0 AS cm, 0 AS n FROM conta_sold WHERE data_sold = " + ys + " - 1"
               "           UNION ALL " + side(true) + " UNION ALL " + side(false) + "),"
               "     g AS (SELECT conts, conta, sum(o) o, sum(d) d, sum(c) c, sum(om) om, sum(dm) dm, sum(cm) cm, sum(n) n"
               "             FROM s GROUP BY conts, conta)"
               " SELECT conts, conta, o, d, c, o + d - c, o + d - c, om, dm, cm, om + dm - cm, om + dm - cm, 1::bigint"
               "   FROM g WHERE n > 0 OR o <> 0 OR om <> 0";
    };
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(dbs->scalar(db, totalsUnlikePostings), "0");
        // whole months, days of one month, unfinished months at either end,
        // across the year's end, a single day, the day before a month's last
        // day, an empty period
        const std::pair<std::string, std::string> periods[] = {
            {"2025-03-01", "2025-03-31"}, {"2025-03-05", "2025-03-20"}, {"2025-02-10", "2025-05-20"},
            {"2024-11-15", "2025-02-10"}, {"2025-01-15", "2025-01-15"}, {"2025-03-01", "2025-03-30"},
            {"2025-02-28", "2025-03-01"}, {"2024-01-01", "2024-12-31"}, {"2025-06-01", "2025-05-31"},
        };
        for (const auto& [a, b] : periods) {
            SCOPED_TRACE(a + " .. " + b);
            const std::string period =
                "UPDATE data_list SET data_incep_bal = '" + a + "', data_sf_bal = '" + b + "'; ";
            dbs->exec(db, period);
            expectSameRows(sheets, oracle(a, b), "sheets unlike the postings", "accounts without their sheet");
        }
    };
    check("as loaded");
    changePostings();
    dbs->exec(db, "INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, conts_db, conta_db, valoare_db,"
                  " conts_cr, conta_cr, valoare_cr)"
                  " SELECT data_doc, tip_doc, nr_doc, scv + 1000, valoare_lei * 2, conts_cr, conta_cr, valoare_cr * 2, conts_db,"
                  " conta_db, valoare_db * 2 FROM doc_contare WHERE data_doc < '2025-03-15'");
    dbs->exec(db, "DELETE FROM doc_contare WHERE data_doc BETWEEN '2025-02-10' AND '2025-02-15' OR scv = 1003");
    check("after the writes");
    dbs->exec(db, "TRUNCATE doc_contare");
    EXPECT_EQ(dbs->scalar(db, "SELECT count(*) FROM conta_rulaj_luna"), "0");
    check("after a truncate");
}

// The trial balance takes an account's turnovers from its monthly totals
// (without work points): through writes that change amounts, swap sides, move
// documents to another month, insert, delete and leave an account with no
// posting at all, each account's turnovers before and within the period, per
// side, in lei and in the account's currency, equal the postings summed
// plainly; every account with a posting side in the year's months up to the
// period's end or an opening balance has its row, no other.
class TrialBalanceWrites : public PostingWrites {};

TEST_F(TrialBalanceWrites, TurnoversFollowThePostingsThroughEveryWrite) {
    const auto oracle = [](const std::string& a, const std::string& b) {
        const std::string ys = "date_trunc('year', date '" + a + "')::date",
                          d0 = "date_trunc('month', date '" + a + "')::date",
                          d1 = "(date_trunc('month', date '" + b + "') + interval '1 month - 1 day')::date";
        const auto sum = [&](const char* side, const char* col, bool before) {
            return std::string("coalesce(sum(") + col + ") FILTER (WHERE db = " + side + " AND data_doc " +
                   (before ? "< " : ">= ") + d0 + "), 0.00)";
        };
        return "WITH s AS (SELECT conts_db AS conts, conta_db AS conta, valoare_db AS v, valoare_lei AS vl, true AS db,"
               "                  data_doc FROM doc_contare WHERE data_doc BETWEEN " + ys + " AND " + d1 +
               "           UNION ALL SELECT conts_cr, conta_cr, valoare_cr, valoare_lei, false, data_doc FROM doc_contare"
               "            WHERE data_doc BETWEEN " + ys + " AND " + d1 + "),"
               "     k AS (SELECT conts, conta FROM s UNION SELECT conts, conta FROM conta_sold WHERE data_sold = " + ys +
               " - 1)"
               " SELECT k.conts::text, k.conta::text, " + sum("true", "v", true) + "::text, " + sum("false", "v", true) +
               "::text, " + sum("true", "v", false) + "::text, " + sum("false", "v", false) + "::text, " +
               sum("true", "vl", true) + "::text, " + sum("false", "vl", true) + "::text, " + sum("true", "vl", false) +
               "::text, " + sum("false", "vl", false) + "::text"
               "   FROM k LEFT JOIN s ON s.conts = k.conts AND s.conta = k.conta GROUP BY k.conts, k.conta";
    };
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        // a month, months across the year's end, the day before a month's
        // last day, a whole year, a month with no postings
        const std::pair<std::string, std::string> periods[] = {
            {"2025-03-01", "2025-03-31"}, {"2025-02-10", "2025-05-20"}, {"2024-11-15", "2025-02-10"},
            {"2025-03-01", "2025-03-30"}, {"2024-01-01", "2024-12-31"}, {"2026-01-01", "2026-01-31"},
        };
        for (const auto& [a, b] : periods) {
            SCOPED_TRACE(a + " .. " + b);
            const std::string balance =
                "SELECT conts::text, conta::text, total_rulaj_db_ant::text, total_rulaj_cr_ant::text, rulaj_db::text,"
                " rulaj_cr::text, total_rulaj_db_ant_lei::text, total_rulaj_cr_ant_lei::text, rulaj_db_lei::text,"
                " rulaj_cr_lei::text FROM o_contab_bal_a('" + a + "', '" + b + "')";
            expectSameRows(balance, oracle(a, b), "balance unlike the postings", "accounts without their row");
        }
    };
    check("as loaded");
    // an account whose only postings are later deleted: its monthly totals
    // stay as zero rows, and it must leave the balance with them
    dbs->exec(db, "INSERT INTO conts (conts, den_conts, prez_sold_bal) VALUES ('B901', 'Cont de proba', 'B')"
                  " ON CONFLICT DO NOTHING");
    dbs->exec(db, "INSERT INTO conta (conts, conta, moneda, den_conta) VALUES ('B901', 'P1', 'Lei', 'Proba')"
                  " ON CONFLICT DO NOTHING");
    dbs->exec(db, "INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, conts_db, conta_db, valoare_db,"
                  " conts_cr, conta_cr, valoare_cr)"
                  " SELECT data_doc, tip_doc, nr_doc, scv + 2000, 17.35, 'B901', 'P1', 17.35, conts_cr, conta_cr, 17.35"
                  "   FROM doc_contare WHERE data_doc BETWEEN '2025-01-01' AND '2025-03-31' AND scv < 1000");
    check("with an account posted on one side");
    changePostings();
    dbs->exec(db, "DELETE FROM doc_contare WHERE data_doc BETWEEN '2025-02-10' AND '2025-02-15'");
    dbs->exec(db, "DELETE FROM doc_contare WHERE 'B901' IN (conts_db, conts_cr)");
    EXPECT_EQ(dbs->scalar(db, "SELECT count(*) FROM conta_rulaj_luna WHERE conts = 'B901' AND nr_miscari = 0"),
              dbs->scalar(db, "SELECT count(*) FROM conta_rulaj_luna WHERE conts = 'B901'"));
    EXPECT_EQ(dbs->scalar(db, "SELECT count(*) FROM o_contab_bal_a('2025-01-01', '2025-03-31') WHERE conts = 'B901'"), "0");
    check("after the writes");
}

// The group's balances: one row per member and account, each equal to the
// member's own balance of the month; both period ends the screens send
// (the last moment of the month, or that minus one day) give the whole month.
TEST_F(LedgerDemo, HoldingRowsEqualEachMembersBalance) {
    const std::string mgm = dbs->management();
    const std::string own =
        "SELECT conts, conta, sold_db_init_lei, rulaj_db_lei, rulaj_cr_lei, total_sume_db_lei, total_sume_cr_lei,"
        " sold_db_lei, sold_cr_lei, sold_db_lei_recalc, sold_cr_lei_recalc FROM o_contab_bal_a('2025-03-01', '2025-03-30')"
        " ORDER BY conts, conta";
    const auto kvo1 = dbs->rows(dbs->company(), own);
    const auto kvo2 = dbs->rows("kvo2", own);
    ASSERT_FALSE(kvo1.empty());
    ASSERT_FALSE(kvo2.empty());
    for (const char* sf : {"2025-03-30 23:59:59.999", "2025-03-31 23:59:59.999"}) {
        SCOPED_TRACE(sf);
        const std::string holding = std::string("SELECT conts, conta, sold_db_init_lei, rulaj_db_lei, rulaj_cr_lei,"
                                                " total_sume_db_lei, total_sume_cr_lei, sold_db_lei, sold_cr_lei,"
                                                " sold_db_lei_recalc, sold_cr_lei_recalc"
                                                " FROM o_holding_view_contab_bal_balanta_a_prez_sold('") +
                                    dbs->company() + "', '2025-03-01', '" +
                                    sf + "') WHERE cod_cci = ";
        EXPECT_EQ(dbs->rows(mgm, holding + "'RO12345678' ORDER BY conts, conta"), kvo1);
        EXPECT_EQ(dbs->rows(mgm, holding + "'RO87654321' ORDER BY conts, conta"), kvo2);
    }
    // The synthetic holding: per member, the sums of its analytic rows.
    EXPECT_EQ(dbs->scalar(mgm, "SELECT string_agg(firma || ':' || sold_db_lei, ',' ORDER BY firma)"
                               " FROM o_holding_view_contab_bal_balanta_s('" + dbs->company() +
                                   "', '2025-03-01', '2025-03-31 23:59:59.999')"
                               " WHERE conts = '411'"),
              "KVO Demo SRL:17850.00,KVO Servicii SRL:2380.00");
}

// A management database with two groups: each company's consolidated
// reports cover its own group only; a company of no group is told so.
TEST_F(LedgerDemo, TheHoldingConsolidatesTheGroupOfTheRunningCompany) {
    const std::string mgm = dbs->management();
    dbs->exec(mgm, "UPDATE firme_grup SET grup = 'Grup Servicii' WHERE schema_bd = 'kvo2'");
    struct Case {
        std::string company;
        std::string members;  // the companies of the analytic, synthetic and journal rows
    };
    const Case cases[] = {{dbs->company(), "RO12345678"}, {"kvo2", "RO87654321"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        for (const std::string f : {"o_holding_view_contab_bal_balanta_a_prez_sold", "o_holding_view_contab_bal_balanta_s",
                                    "o_holding_reg_jurnal"})
            EXPECT_EQ(dbs->scalar(mgm, "SELECT string_agg(DISTINCT cod_cci, ',') FROM " + f + "('" + c.company +
                                           "', '2025-03-01', '2025-03-30 23:59:59.999')"),
                      c.members)
                << f;
    }
    try {
        dbs->exec(mgm, "SELECT * FROM o_holding_view_contab_bal_balanta_s('kvo9', '2025-03-01', '2025-03-31')");
        ADD_FAILURE() << "a company outside every group";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("nu face parte din niciun grup de firme"), std::string::npos) << e.what();
    }
    dbs->exec(mgm, "UPDATE firme_grup SET grup = 'Grup KVO'");
}
