// The stock balance (view_stoc_la_data_balanta_ampuc) against a plain
// grouped pass over the base tables, on the demo stock plus an adversarial
// handful: a lot at 12.345 consumed in parts (values rounded per movement),
// a cancelled receipt and a cancelled exit, a lot wholly consumed before the
// period (an opening of zero, nothing in the period), the same article and
// price on a second analytic account, a transfer into the depot at a work
// point, an exit after the period. For every period of the table every row
// and column must be the reference's, and the movement function must give
// exactly the base tables' entries and exits.
#include "db_suite_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One grouped pass over the base tables: entries of entry lines (a transfer
// into its receiving warehouse), exits of consumed lots at the lot's price
// and accounts, cancelled documents left out, nothing after the period's
// last day. The article's and warehouse's columns by their keys.
std::string referenceSql(const std::string& from, const std::string& to) {
    const std::string d0 = "date '" + from + "'", d1 = "date '" + to + "'";
    return "WITH mv AS ("
           " SELECT CASE WHEN t.stoc_iesire THEN d.magazie_dest ELSE d.magazie_sursa END AS mag, p.conts_stoc, "
           "        p.conta_stoc, p.articol, p.pret, p.data_doc AS zi, p.cant AS q, round(p.cant * p.pret, 2) AS v, "
           "        'I' AS ie"
           "   FROM doc_poz p JOIN doc d ON d.data_doc = p.data_doc AND d.tip_doc = p.tip_doc AND d.nr_doc = p.nr_doc"
           "   JOIN tip_doc t ON t.tip_doc = p.tip_doc"
           "  WHERE t.stoc_intrare AND d.data_anulare IS NULL"
           " UNION ALL"
           " SELECT d.magazie_sursa, i.conts_stoc, i.conta_stoc, i.articol, i.pret, s.data_doc_e, -s.cant, "
           "        -round(s.cant * i.pret, 2), 'E'"
           "   FROM doc_poz_stoc s"
           "   JOIN doc d ON d.data_doc = s.data_doc_e AND d.tip_doc = s.tip_doc_e AND d.nr_doc = s.nr_doc_e"
           "   JOIN doc_poz i ON i.data_doc = s.data_doc_i AND i.tip_doc = s.tip_doc_i AND i.nr_doc = s.nr_doc_i"
           "                 AND i.scv = s.scv_i"
           "  WHERE d.data_anulare IS NULL)"
           " SELECT mv.mag, mv.conts_stoc, mv.conta_stoc, mv.articol, a.um, mv.pret, a.cod_art, a.grupa_articol, "
           "        a.pret_amanunt, g.eu_punct_lucru,"
           "        coalesce(sum(q) FILTER (WHERE zi < " + d0 + "), 0),"
           "        coalesce(sum(v) FILTER (WHERE zi < " + d0 + "), 0),"
           "        coalesce(sum(q) FILTER (WHERE zi >= " + d0 + " AND ie = 'I'), 0),"
           "        coalesce(sum(v) FILTER (WHERE zi >= " + d0 + " AND ie = 'I'), 0),"
           "        coalesce(-sum(q) FILTER (WHERE zi >= " + d0 + " AND ie = 'E'), 0),"
           "        coalesce(-sum(v) FILTER (WHERE zi >= " + d0 + " AND ie = 'E'), 0),"
           "        sum(q), sum(v), max(zi) FILTER (WHERE ie = 'E'), " + d0 + ", " + d1 +
           "   FROM mv LEFT JOIN articol a ON a.articol = mv.articol LEFT JOIN magazie g ON g.magazie = mv.mag"
           "  WHERE zi <= " + d1 +
           "  GROUP BY mv.mag, mv.conts_stoc, mv.conta_stoc, mv.articol, a.um, mv.pret, a.cod_art, a.grupa_articol, "
           "        a.pret_amanunt, g.eu_punct_lucru";
}

class StockBalanceSql : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(),
                  "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, data_anulare) VALUES "
                  " ('2024-12-01', 'NIR', 'SB-N3', 'Beta Construct SA', 'M01', NULL),"
                  " ('2024-12-20', 'AVZ', 'SB-A3', 'Alfa Distributie SRL', 'M01', NULL),"
                  " ('2025-01-10', 'NIR', 'SB-N1', 'Beta Construct SA', 'M01', NULL),"
                  " ('2025-02-15', 'AVZ', 'SB-A1', 'Alfa Distributie SRL', 'M01', NULL),"
                  " ('2025-03-03', 'AVZ', 'SB-A2', 'Alfa Distributie SRL', 'M01', '2025-03-04'),"
                  " ('2025-03-04', 'NIR', 'SB-N2', 'Beta Construct SA', 'M01', '2025-03-05'),"
                  " ('2025-03-06', 'AVZ', 'SB-A4', 'Alfa Distributie SRL', 'M01', NULL)");
        dbs->exec(dbs->company(),
                  "INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts_stoc, conta_stoc, "
                  "                     conts_coresp, conta_coresp) VALUES "
                  " ('2024-12-01', 'NIR', 'SB-N3', 1, 'Capsator',    2,  9,      '371', '371',    '401', '401.01'),"
                  " ('2024-12-20', 'AVZ', 'SB-A3', 1, 'Capsator',    2,  15,     '371', '371',    '607', '607'),"
                  " ('2025-01-10', 'NIR', 'SB-N1', 1, 'Toner negru', 10, 12.345, '371', '371',    '401', '401.01'),"
                  " ('2025-01-10', 'NIR', 'SB-N1', 2, 'Toner negru', 4,  12.345, '371', '371.02', '401', '401.01'),"
                  " ('2025-02-15', 'AVZ', 'SB-A1', 1, 'Toner negru', 3,  200,    '371', '371',    '607', '607'),"
                  " ('2025-03-03', 'AVZ', 'SB-A2', 1, 'Toner negru', 3,  200,    '371', '371',    '607', '607'),"
                  " ('2025-03-04', 'NIR', 'SB-N2', 1, 'Capsator',    6,  7,      '371', '371',    '401', '401.01'),"
                  " ('2025-03-06', 'AVZ', 'SB-A4', 1, 'Toner negru', 5,  200,    '371', '371',    '607', '607')");
        dbs->exec(dbs->company(),
                  "INSERT INTO doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i, data_doc_e, tip_doc_e, nr_doc_e, "
                  "                          scv_e, cant) VALUES "
                  " ('2024-12-01', 'NIR', 'SB-N3', 1, '2024-12-20', 'AVZ', 'SB-A3', 1, 2),"
                  " ('2025-01-10', 'NIR', 'SB-N1', 1, '2025-02-15', 'AVZ', 'SB-A1', 1, 3),"
                  " ('2025-01-10', 'NIR', 'SB-N1', 1, '2025-03-03', 'AVZ', 'SB-A2', 1, 3),"
                  " ('2025-01-10', 'NIR', 'SB-N1', 1, '2025-03-06', 'AVZ', 'SB-A4', 1, 3),"
                  " ('2025-01-10', 'NIR', 'SB-N1', 2, '2025-03-06', 'AVZ', 'SB-A4', 1, 2)");
    }

    void setPeriod(const std::string& from, const std::string& to) {
        dbs->exec(dbs->company(), "UPDATE data_list SET data_incep = '" + from + "', data_sf = '" + to + "'");
    }

    // Rows of `a` that `b` lacks (values compared: 0 and 0.00 are one figure).
    std::string missing(const std::string& a, const std::string& b) {
        return dbs->scalar(dbs->company(), "SELECT count(*) FROM ((" + a + ") EXCEPT ALL (" + b + ")) x");
    }
};

TEST_F(StockBalanceSql, EveryRowAndColumnIsTheBaseTablesGroupedOnce) {
    const std::string view =
        "SELECT magazie_sursa, conts_stoc, conta_stoc, articol, um, pret, cod_art, grupa_articol, pret_amanunt, "
        "eu_punct_lucru, cant_sold_init, valoare_sold_init, cant_i, valoare_stoc_i, cant_e, valoare_stoc_e, "
        "cant_sold_final, valoare_stoc_final, data_ultima_iesire, data_incep, data_sf "
        "FROM view_stoc_la_data_balanta_ampuc";
    const struct {
        const char *from, *to, *rows;
    } periods[] = {
        {"2025-03-01", "2025-03-31", "17"},  // the demo's month: opening, entries, exits, the transfer
        {"2025-01-01", "2025-03-31", "17"},  // the rounded lot entered and partly left in the period
        {"2025-02-15", "2025-02-15", "13"},  // one day: the exit of that day only
        {"2025-01-01", "2025-01-31", "8"},   // the lot consumed in December: an opening of zero
        {"2025-04-01", "2025-12-31", "19"},  // after the last exit but one
        {"2023-01-01", "2023-12-31", "0"},   // before any movement
    };
    for (const auto& p : periods) {
        SCOPED_TRACE(std::string(p.from) + " .. " + p.to);
        setPeriod(p.from, p.to);
        const std::string ref = referenceSql(p.from, p.to);
        EXPECT_EQ(dbs->scalar(dbs->company(), "SELECT count(*) FROM view_stoc_la_data_balanta_ampuc"), p.rows);
        EXPECT_EQ(missing(view, ref), "0");
        EXPECT_EQ(missing(ref, view), "0");
    }
    // the rounded lot: 10 at 12.345 is 123.45, its exits of 3 each 37.04 (the
    // cancelled one left out), so 49.37 is left in stock at the end of March
    setPeriod("2025-03-01", "2025-03-31");
    EXPECT_EQ(dbs->scalar(dbs->company(),
                          "SELECT valoare_sold_init || ' ' || valoare_stoc_e || ' ' || valoare_stoc_final "
                          "FROM view_stoc_la_data_balanta_ampuc WHERE articol = 'Toner negru' AND pret = 12.345 "
                          "AND conta_stoc = '371'"),
              "86.41 37.04 49.37");
}

TEST_F(StockBalanceSql, MovementsAreTheEntriesAndTheLotsConsumed) {
    // every movement once: the entries of uncancelled entry lines and the lots
    // consumed by uncancelled exits, with the dates they bear
    const std::string movements =
        "SELECT ie, data_doc, tip_doc, nr_doc, scv, magazie_sursa, articol, pret, cant, valoare_stoc, conts_stoc, "
        "conta_stoc FROM o_stoc_miscari('2025-01-01', '2025-03-31')";
    const std::string reference =
        "SELECT 'I'::varchar, p.data_doc, p.tip_doc, p.nr_doc, p.scv, "
        "       CASE WHEN t.stoc_iesire THEN d.magazie_dest ELSE d.magazie_sursa END, p.articol, p.pret, p.cant, "
        "       round(p.cant * p.pret, 2), p.conts_stoc, p.conta_stoc "
        "  FROM doc_poz p JOIN doc d ON d.data_doc = p.data_doc AND d.tip_doc = p.tip_doc AND d.nr_doc = p.nr_doc "
        "  JOIN tip_doc t ON t.tip_doc = p.tip_doc "
        " WHERE t.stoc_intrare AND d.data_anulare IS NULL AND p.data_doc BETWEEN '2025-01-01' AND '2025-03-31' "
        "UNION ALL "
        "SELECT 'E', s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e, d.magazie_sursa, i.articol, i.pret, s.cant, "
        "       round(s.cant * i.pret, 2), i.conts_stoc, i.conta_stoc "
        "  FROM doc_poz_stoc s "
        "  JOIN doc d ON d.data_doc = s.data_doc_e AND d.tip_doc = s.tip_doc_e AND d.nr_doc = s.nr_doc_e "
        "  JOIN doc_poz i ON i.data_doc = s.data_doc_i AND i.tip_doc = s.tip_doc_i AND i.nr_doc = s.nr_doc_i "
        "                AND i.scv = s.scv_i "
        " WHERE d.data_anulare IS NULL AND s.data_doc_e BETWEEN '2025-01-01' AND '2025-03-31'";
    EXPECT_EQ(dbs->scalar(dbs->company(), "SELECT count(*) FROM (" + movements + ") x"),
              dbs->scalar(dbs->company(), "SELECT count(*) FROM (" + reference + ") x"));
    EXPECT_EQ(missing(movements, reference), "0");
    EXPECT_EQ(missing(reference, movements), "0");
    EXPECT_EQ(dbs->scalar(dbs->company(), "SELECT count(*) FROM (" + movements + ") x WHERE nr_doc LIKE 'SB-_2'"), "0");
}

}  // namespace
