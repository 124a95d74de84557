// The amounts of the sales and purchase lines (view_doc_poz) against the
// lines' own figures: the value, the value in lei at the document's rate (the
// day's rate where the document has none), its VAT and the total, each
// rounded once from the exact product. Awkward figures: five-decimal
// quantities and prices, a six-decimal rate, a VAT rate with decimals, a
// half cent on the line, a line in EUR without a rate of its own.
#include "db_suite_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DocPozAmountsSql : public kvo::test::DbSuiteTest {};

TEST_F(DocPozAmountsSql, EveryAmountIsRoundedOnceFromTheLinesProduct) {
    const std::string& db = dbs->company();
    dbs->exec(db, "UPDATE data_list SET data_incep = '2025-06-01', data_sf = '2025-06-30'");
    dbs->exec(db, "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) VALUES "
                  " ('2025-06-10', 'FactCI', 'DPA-1', 'Alfa Distributie SRL', 'EUR', 4.976543),"
                  " ('2025-06-11', 'FactCI', 'DPA-2', 'Alfa Distributie SRL', 'Lei', 1),"
                  " ('2025-06-12', 'FactCI', 'DPA-3', 'Alfa Distributie SRL', 'EUR', NULL)");
    dbs->exec(db, "INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) VALUES "
                  " ('2025-06-10', 'FactCI', 'DPA-1', 1, 'Hartie A4', 3.33333, 12.34567, 19),"
                  " ('2025-06-10', 'FactCI', 'DPA-1', 2, 'Hartie A4', 1, 0.005, 9.5),"
                  " ('2025-06-11', 'FactCI', 'DPA-2', 1, 'Hartie A4', 7, 1.115, 5),"
                  " ('2025-06-11', 'FactCI', 'DPA-2', 2, 'Hartie A4', 0.33333, 3, 21.1234),"
                  " ('2025-06-12', 'FactCI', 'DPA-3', 1, 'Hartie A4', 2.5, 40.01, 19)");
    const std::string view =
        "SELECT nr_doc, scv, val_poz, val_poz_lei, val_poz_tva_lei, val_poz_tot FROM view_doc_poz "
        "WHERE nr_doc LIKE 'DPA-%'";
    const std::string reference =
        "SELECT p.nr_doc, p.scv, round(p.cant * p.pret, 2), round(p.cant * p.pret * r.curs, 2), "
        "       round(p.cant * p.pret * r.curs * p.proc_tva / 100, 2), "
        "       round(p.cant * p.pret * r.curs * (1 + p.proc_tva / 100), 2) "
        "  FROM doc_poz p JOIN doc d ON d.data_doc = p.data_doc AND d.tip_doc = p.tip_doc AND d.nr_doc = p.nr_doc "
        " CROSS JOIN LATERAL (SELECT coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS curs) r "
        " WHERE p.nr_doc LIKE 'DPA-%'";
    EXPECT_EQ(dbs->scalar(db, "SELECT count(*) FROM (" + view + ") x"), "5");
    EXPECT_EQ(dbs->scalar(db, "SELECT count(*) FROM ((" + view + ") EXCEPT ALL (" + reference + ")) x"), "0");
    EXPECT_EQ(dbs->scalar(db, "SELECT count(*) FROM ((" + reference + ") EXCEPT ALL (" + view + ")) x"), "0");
    // one line worked by hand: 7 x 1.115 = 7.805 -> 7.81 (not 7.80); its VAT
    // 7.805 x 5% = 0.39025 -> 0.39; the total 8.19525 -> 8.20
    EXPECT_EQ(dbs->scalar(db, "SELECT val_poz || ' ' || val_poz_lei || ' ' || val_poz_tva_lei || ' ' || val_poz_tot "
                              "FROM view_doc_poz WHERE nr_doc = 'DPA-2' AND scv = 1"),
              "7.81 7.81 0.39 8.20");
}

}  // namespace
