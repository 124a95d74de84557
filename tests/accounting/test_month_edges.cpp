// Figures at the edges of a period, read from the views the pages print:
// a supplier payment made before its invoice is an advance on the balance
// letter at a date between the two, and a delivery note whose invoice was
// cancelled counts as on the way in the products sold to a partner.
#include "db_suite_test.h"

#include <gtest/gtest.h>

#include <string>

class MonthEdges : public kvo::test::DbSuiteTest {
protected:
    std::string q(const std::string& sql) { return dbs->scalar(dbs->company(), sql); }
    void exec(const std::string& sql) { dbs->exec(dbs->company(), sql); }
};

// 94.10 paid on 29 April for an invoice of 4 May: at 30 April the letter
// (what the supplier's documents and advances leave open at its date) holds
// the payment as an advance; from 4 May the invoice it settles.
TEST_F(MonthEdges, APaymentBeforeItsInvoiceIsAnAdvanceOnTheLetter) {
    exec("insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon) values"
         " ('2025-05-04', 'FactFI', 'LA-1', 'Beta Construct SA', 'Lei', 1, 94.10),"
         " ('2025-04-29', 'P_Banca', 'LA-P1', 'Beta Construct SA', 'Lei', 1, 94.10);"
         "insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com)"
         " values ('2025-04-29', 'P_Banca', 'LA-P1', '2025-05-04', 'FactFI', 'LA-1', 94.10)");
    const auto letter = [this](const std::string& day) {
        exec("update data_list set data_sf = '" + day + "', data_sf_f = '" + day + "', data_sf_bal = '" + day + "'");
        return q("select coalesce(sum(rest_mon_com), 0) from view_doc_com_rest_cu_avans where urm_plata"
                 " and nr_doc in ('LA-1', 'LA-P1')");
    };
    EXPECT_EQ(letter("2025-04-28"), "0");
    EXPECT_EQ(letter("2025-04-30"), "-94.10");
    EXPECT_EQ(letter("2025-05-04"), "0.00");
    exec("delete from doc_fin where nr_doc_fin = 'LA-P1'; delete from doc where nr_doc in ('LA-1', 'LA-P1')");
}

// A delivery note names its invoice; the invoice is cancelled: what the note
// delivered is on the way again (no live invoice explains it), as is a note
// that names an invoice that does not exist.
TEST_F(MonthEdges, ADeliveryNoteWhoseInvoiceWasCancelledIsOnTheWay) {
    exec("insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_doc_factura,"
         " tip_doc_factura, nr_doc_factura, data_anulare) values"
         " ('2025-03-04', 'AVZ_C', 'ED-1', 'Gamma Service SRL', 'Lei', 1, 0, '2025-03-05', 'FactCI', 'ED-F1', null),"
         " ('2025-03-05', 'FactCI', 'ED-F1', 'Gamma Service SRL', 'Lei', 1, 1000, null, null, null, '2025-03-06'),"
         " ('2025-03-06', 'AVZ_C', 'ED-2', 'Gamma Service SRL', 'Lei', 1, 0, '2025-03-07', 'FactCI', 'ED-F2', null),"
         " ('2025-03-07', 'FactCI', 'ED-F2', 'Gamma Service SRL', 'Lei', 1, 500, null, null, null, null),"
         " ('2025-03-08', 'AVZ_C', 'ED-3', 'Gamma Service SRL', 'Lei', 1, 0, '2025-03-09', 'FactCI', 'ED-LIPSA', null);"
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values"
         " ('2025-03-04', 'AVZ_C', 'ED-1', 1, 'Laptop Dell Latitude', 2, 500),"
         " ('2025-03-05', 'FactCI', 'ED-F1', 1, 'Laptop Dell Latitude', 2, 500),"
         " ('2025-03-06', 'AVZ_C', 'ED-2', 1, 'Laptop Dell Latitude', 1, 500),"
         " ('2025-03-07', 'FactCI', 'ED-F2', 1, 'Laptop Dell Latitude', 1, 500),"
         " ('2025-03-08', 'AVZ_C', 'ED-3', 1, 'Laptop Dell Latitude', 4, 500)");
    // delivered 2 + 1 + 4, sold 1 (the live invoice), on the way 2 (cancelled invoice) + 4 (missing one):
    // delivered = sold + on the way
    EXPECT_EQ(q("select sum(cant_livrat)::numeric(18, 2) || ' ' || sum(cant_vandut)::numeric(18, 2) || ' ' ||"
                " sum(cant_pe_traseu)::numeric(18, 2) from view_qn_fisamag where nr_doc like 'ED-%'"),
              "7.00 1.00 6.00");
    exec("delete from doc where nr_doc like 'ED-%'");
}
