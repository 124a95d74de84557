// The settled total kept per commercial document (doc_achitat, kept by the
// statement triggers on doc_fin) and the remainders that read it
// (view_doc_com_rest, o_doc_com_rest, view_doc_com_rest_ps), checked after
// every kind of write against sums computed again over doc_fin: inserts of
// several settlements at once, a settlement moved to another document, its
// amount and date changed, deletes (the last one of a document too),
// cancelled documents, bills not cashed yet, settlements after the period's
// date, a document or a payment renamed (the keys cascade), the table
// emptied; and two sessions settling one document at once.
#include "db_suite_test.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Documents of the fixture: four customer invoices (one with a guarantee,
// one issued after the period), a supplier invoice, two bank collections,
// a payment and a bill cashed after the period's end.
const char* kFixture =
    "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, val_mon_gar) VALUES "
    " ('2025-01-10', 'FactCI', 'TT-1', 'Alfa Distributie SRL', 'Lei', 1000, NULL),"
    " ('2025-01-31', 'FactCI', 'TT-2', 'Alfa Distributie SRL', 'EUR', 500, 50),"
    " ('2025-02-28', 'FactCI', 'TT-3', 'Gamma Service SRL', 'Lei', 300, NULL),"
    " ('2025-04-02', 'FactCI', 'TT-4', 'Gamma Service SRL', 'Lei', 200, NULL),"
    " ('2025-02-01', 'FactFI', 'TF-1', 'Gamma Service SRL', 'Lei', 800, NULL),"
    " ('2025-02-15', 'B_Banca', 'TB-1', 'Alfa Distributie SRL', 'Lei', 0, NULL),"
    " ('2025-03-31', 'B_Banca', 'TB-2', 'Alfa Distributie SRL', 'Lei', 0, NULL),"
    " ('2025-04-15', 'B_Banca', 'TB-3', 'Alfa Distributie SRL', 'Lei', 0, NULL),"
    " ('2025-03-05', 'P_Banca', 'TP-1', 'Gamma Service SRL', 'Lei', 0, NULL);"
    "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, data_incasare_efect) VALUES "
    " ('2025-03-20', 'CEC', 'TC-1', 'Gamma Service SRL', 'Lei', 0, '2025-04-10');";

// Documents whose kept total is not the sum of their settlements (or whose
// last-settlement date is before one of them), a document with settlements
// and no total, a total left without settlements: none expected.
const char* kTotalsWrong =
    "SELECT count(*) FROM doc_achitat a "
    "  FULL JOIN (SELECT data_doc_com, tip_doc_com, nr_doc_com, sum(val_com) AS v, sum(val_com_gar) AS g, "
    "                    count(*) AS n, max(data_doc_fin) AS u "
    "               FROM doc_fin GROUP BY 1, 2, 3) x "
    "    ON x.data_doc_com = a.data_doc AND x.tip_doc_com = a.tip_doc AND x.nr_doc_com = a.nr_doc "
    " WHERE a.data_doc IS NULL OR x.data_doc_com IS NULL "
    "    OR (a.val_com, a.val_com_gar, a.nr) IS DISTINCT FROM (x.v, x.g, x.n) OR x.u > a.data_ult";

// The kept total of one document: "<settled> <count> <last date>".
std::string totalSql(const char* nr) {
    return std::string("SELECT val_com || ' ' || nr || ' ' || data_ult FROM doc_achitat WHERE nr_doc = '") + nr + "'";
}

// The remainders of every document issued up to $sf, computed from doc_fin
// as an accountant would: what was settled up to $sff by documents neither
// of which is cancelled; a bill not cashed by $sff is a forecast.
std::string expectedSql(const std::string& sf, const std::string& sff) {
    const std::string settled =
        "SELECT coalesce(sum(f.%s), 0) FROM doc_fin f JOIN doc fd ON fd.data_doc = f.data_doc_fin "
        "   AND fd.tip_doc = f.tip_doc_fin AND fd.nr_doc = f.nr_doc_fin "
        " WHERE f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc AND f.nr_doc_com = d.nr_doc "
        "   AND f.data_doc_fin <= date '" + sff + "' AND fd.data_anulare IS NULL %s";
    auto sum = [&](const std::string& col, const std::string& extra) {
        std::string s = settled;
        s.replace(s.find("%s"), 2, col);
        s.replace(s.find("%s"), 2, extra);
        return "(" + s + ")";
    };
    return "SELECT d.data_doc, d.tip_doc, d.nr_doc, d.val_mon - " + sum("val_com", "") +
           " AS rest, d.val_mon - " +
           sum("val_com", "AND (fd.data_incasare_efect IS NULL OR fd.data_incasare_efect <= date '" + sff + "')") +
           " AS rest_fara_previz, CASE WHEN d.val_mon_gar IS NULL THEN NULL ELSE least(d.val_mon_gar - " +
           sum("val_com_gar", "") + ", d.val_mon - " + sum("val_com", "") + ") END AS rest_gar " +
           "  FROM doc d JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata) "
           " WHERE d.data_doc <= date '" + sf + "' AND d.data_anulare IS NULL";
}

// Rows where `source` (with columns data_doc, tip_doc, nr_doc, rest_mon_com,
// rest_mon_com_fara_previz, rest_mon_com_gar) and the independent sums
// differ, or that only one of them has.
std::string mismatchSql(const std::string& source, const std::string& sf, const std::string& sff) {
    return "SELECT count(*) FROM (" + source + ") v FULL JOIN (" + expectedSql(sf, sff) +
           ") e USING (data_doc, tip_doc, nr_doc) "
           " WHERE v.rest_mon_com IS DISTINCT FROM e.rest "
           "    OR v.rest_mon_com_fara_previz IS DISTINCT FROM e.rest_fara_previz "
           "    OR v.rest_mon_com_gar IS DISTINCT FROM e.rest_gar";
}

// The period dates the remainders are checked at: the period's end, before
// some settlements, a settlement date pushed before the issue date, after all.
const std::vector<std::pair<std::string, std::string>> kDates = {
    {"2025-03-31", "2025-03-31"}, {"2025-02-28", "2025-02-28"}, {"2025-04-30", "2025-02-20"},
    {"2025-04-30", "2025-04-30"}, {"2030-01-01", "2030-01-01"}};

}  // namespace

class ReceivableTotals : public kvo::test::DbSuiteTest {
protected:
    void SetUp() override { dbs->exec(dbs->company(), kFixture); }
    std::string scalar(const std::string& sql) { return dbs->scalar(dbs->company(), sql); }

    // Every check after a write: the stored totals, then the remainders of
    // the function, the view and the view with due bands at every date.
    void expectAllRight(const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(scalar(kTotalsWrong), "0");
        for (const auto& [sf, sff] : kDates) {
            SCOPED_TRACE(sf + " / " + sff);
            EXPECT_EQ(scalar(mismatchSql("SELECT * FROM o_doc_com_rest('" + sf + "', '" + sff + "')", sf, sff)), "0");
            dbs->exec(dbs->company(), "UPDATE data_list SET data_sf = '" + sf + "', data_sf_f = '" + sff + "'");
            EXPECT_EQ(scalar(mismatchSql("SELECT * FROM view_doc_com_rest", sf, sff)), "0");
            EXPECT_EQ(scalar(mismatchSql("SELECT * FROM view_doc_com_rest_ps", sf, sff)), "0");
        }
    }
    std::string rest(const char* nr, const std::string& sf, const std::string& sff) {
        return scalar("SELECT rest_mon_com FROM o_doc_com_rest('" + sf + "', '" + sff + "') WHERE nr_doc = '" +
                      std::string(nr) + "'");
    }
};

// The demo data as loaded: the totals were filled for what was there, and
// every remainder agrees with the sums (bills, cancelled documents and
// guarantees of the demo included).
TEST_F(ReceivableTotals, DemoDataAgreesWithTheSums) {
    EXPECT_NE(scalar("SELECT count(*) FROM doc_achitat WHERE nr_doc NOT LIKE 'T%-%'"), "0");
    expectAllRight("demo data");
}

// One write after another, each checked against the sums.
TEST_F(ReceivableTotals, EveryWriteKeepsTotalsAndRemaindersRight) {
    struct Step {
        const char* name;
        const char* sql;
    };
    const Step steps[] = {
        {"several settlements in one statement, one after the period, one by a bill",
         "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com, "
         "val_com_gar) VALUES "
         " ('2025-02-15', 'B_Banca', 'TB-1', '2025-01-10', 'FactCI', 'TT-1', 400, 0),"
         " ('2025-03-31', 'B_Banca', 'TB-2', '2025-01-10', 'FactCI', 'TT-1', 100, 0),"
         " ('2025-04-15', 'B_Banca', 'TB-3', '2025-01-10', 'FactCI', 'TT-1', 250, 0),"
         " ('2025-02-15', 'B_Banca', 'TB-1', '2025-01-31', 'FactCI', 'TT-2', 120, 20),"
         " ('2025-03-20', 'CEC', 'TC-1', '2025-02-28', 'FactCI', 'TT-3', 300, 0),"
         " ('2025-03-05', 'P_Banca', 'TP-1', '2025-02-01', 'FactFI', 'TF-1', 500, 0)"},
        {"a second statement on the same documents",
         "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com, "
         "val_com_gar) VALUES ('2025-03-31', 'B_Banca', 'TB-2', '2025-01-31', 'FactCI', 'TT-2', 80, 10),"
         " ('2025-04-15', 'B_Banca', 'TB-3', '2025-04-02', 'FactCI', 'TT-4', 50, 0)"},
        {"a settlement moved to another invoice",
         "UPDATE doc_fin SET data_doc_com = '2025-02-28', nr_doc_com = 'TT-3' "
         " WHERE nr_doc_fin = 'TB-2' AND nr_doc_com = 'TT-1'"},
        {"amounts changed, a settlement moved to a collection after the period",
         "UPDATE doc_fin SET val_com = val_com + 5, "
         "       data_doc_fin = CASE WHEN nr_doc_com = 'TT-2' THEN date '2025-04-15' ELSE data_doc_fin END, "
         "       nr_doc_fin = CASE WHEN nr_doc_com = 'TT-2' THEN 'TB-3' ELSE nr_doc_fin END "
         " WHERE nr_doc_fin = 'TB-1' AND nr_doc_com IN ('TT-1', 'TT-2')"},
        {"an update that changes nothing", "UPDATE doc_fin SET val_com = val_com WHERE nr_doc_fin LIKE 'T%'"},
        {"a settlement deleted", "DELETE FROM doc_fin WHERE nr_doc_fin = 'TB-3' AND nr_doc_com = 'TT-1'"},
        {"the last settlement of an invoice deleted", "DELETE FROM doc_fin WHERE nr_doc_com = 'TT-4'"},
        {"a collection cancelled", "UPDATE doc SET data_anulare = '2025-03-15' WHERE nr_doc = 'TB-2'"},
        {"an invoice cancelled", "UPDATE doc SET data_anulare = '2025-03-15' WHERE nr_doc = 'TT-3'"},
        {"an invoice renamed (its settlements follow)",
         "UPDATE doc SET nr_doc = 'TT-1R', data_doc = '2025-01-11' WHERE nr_doc = 'TT-1'"},
        {"a collection redated (its settlements follow)",
         "UPDATE doc SET data_doc = '2025-03-01', nr_doc = 'TB-1R' WHERE nr_doc = 'TB-1'"},
        {"a collection deleted with its settlements", "DELETE FROM doc WHERE nr_doc = 'TB-2'"},
        {"every settlement removed", "TRUNCATE doc_fin"},
    };
    expectAllRight("fixture");
    for (const Step& s : steps) {
        dbs->exec(dbs->company(), s.sql);
        expectAllRight(s.name);
    }
}

// What the table of steps shows in figures: a settlement after the period
// counts from its own date on, and the total stays whole.
TEST_F(ReceivableTotals, SettlementAfterThePeriodCountsFromItsDate) {
    dbs->exec(dbs->company(),
              "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) "
              "VALUES ('2025-02-15', 'B_Banca', 'TB-1', '2025-01-10', 'FactCI', 'TT-1', 400),"
              "       ('2025-04-15', 'B_Banca', 'TB-3', '2025-01-10', 'FactCI', 'TT-1', 250)");
    EXPECT_EQ(rest("TT-1", "2025-03-31", "2025-03-31"), "600.00");
    EXPECT_EQ(rest("TT-1", "2025-04-30", "2025-04-15"), "350.00");
    EXPECT_EQ(rest("TT-1", "2025-04-30", "2025-02-14"), "1000.00");
    EXPECT_EQ(scalar(totalSql("TT-1")), "650.00 2 2025-04-15");
}

// The currency column spells each document's currency as o_moneda does,
// whatever spelling the document carries: the lei under any of their names,
// in any case, with spaces or none, and the currencies with rates.
TEST_F(ReceivableTotals, CurrencySpelledAsEverywhere) {
    dbs->exec(dbs->company(),
              "INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon) VALUES "
              " ('2025-01-05', 'FactCI', 'TM-1', 'Alfa Distributie SRL', 'Lei', 1, 10),"
              " ('2025-01-05', 'FactCI', 'TM-2', 'Alfa Distributie SRL', 'RON', 1, 10),"
              " ('2025-01-05', 'FactCI', 'TM-3', 'Alfa Distributie SRL', 'lei', 1, 10),"
              " ('2025-01-05', 'FactCI', 'TM-4', 'Alfa Distributie SRL', 'LEU', 1, 10),"
              " ('2025-01-05', 'FactCI', 'TM-5', 'Alfa Distributie SRL', NULL, 1, 10),"
              " ('2025-01-05', 'FactCI', 'TM-6', 'Alfa Distributie SRL', '', 1, 10),"
              " ('2025-01-05', 'FactCI', 'TM-7', 'Alfa Distributie SRL', 'USD', 4.5, 10),"
              " ('2025-01-05', 'FactCI', 'TM-8', 'Alfa Distributie SRL', 'EUR', 4.9, 10),"
              " ('2025-01-05', 'FactCI', 'TM-9', 'Alfa Distributie SRL', ' ', 1, 10)");
    dbs->exec(dbs->company(), "UPDATE data_list SET data_sf = '2025-03-31', data_sf_f = '2025-03-31'");
    for (const char* source : {"SELECT * FROM o_doc_com_rest('2025-03-31', '2025-03-31')",
                               "SELECT * FROM view_doc_com_rest", "SELECT * FROM view_doc_com_rest_ps"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(scalar(std::string("SELECT count(*) || ' ' || count(*) FILTER (WHERE v.moneda IS DISTINCT FROM "
                                     "o_moneda(d.moneda)::varchar(3)) FROM (") +
                         source +
                         ") v JOIN doc d USING (data_doc, tip_doc, nr_doc) WHERE d.nr_doc LIKE 'TM-%'"),
                  "9 0");
    }
    EXPECT_EQ(scalar("SELECT string_agg(moneda, ',' ORDER BY nr_doc) FROM view_doc_com_rest WHERE nr_doc LIKE 'TM-%'"),
              "Lei,Lei,Lei,Lei,Lei,Lei,USD,EUR,Lei");
}

// Two sessions settle the same invoice at once: the second waits on the
// first's row and adds to what it committed, so no part is lost.
TEST_F(ReceivableTotals, TwoSessionsSettlingOneInvoiceLoseNothing) {
    PGconn* a = PQconnectdb(dbs->conninfo(dbs->company()).c_str());
    PGconn* b = PQconnectdb(dbs->conninfo(dbs->company()).c_str());
    ASSERT_EQ(PQstatus(a), CONNECTION_OK);
    ASSERT_EQ(PQstatus(b), CONNECTION_OK);
    auto ok = [](PGconn* c, const char* sql) {
        PGresult* r = PQexec(c, sql);
        const bool good = PQresultStatus(r) == PGRES_COMMAND_OK;
        EXPECT_TRUE(good) << sql << ": " << PQresultErrorMessage(r);
        PQclear(r);
    };
    for (const char* level : {"READ COMMITTED", "REPEATABLE READ"}) {
        SCOPED_TRACE(level);
        ok(a, (std::string("BEGIN ISOLATION LEVEL ") + level).c_str());
        ok(b, (std::string("BEGIN ISOLATION LEVEL ") + level).c_str());
        ok(a, "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) "
              "VALUES ('2025-02-15', 'B_Banca', 'TB-1', '2025-01-10', 'FactCI', 'TT-1', 111)");
        // the second session's statement waits for the first to commit
        ASSERT_EQ(PQsendQuery(b, "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, "
                                 "nr_doc_com, val_com) VALUES ('2025-04-15', 'B_Banca', 'TB-3', '2025-01-10', 'FactCI', "
                                 "'TT-1', 222)"),
                  1);
        // commit once the second session waits on the invoice's row (or after 5 s)
        const std::string waiting = "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND pid = " +
                                    std::to_string(PQbackendPID(b));
        for (int i = 0; i < 100 && scalar(waiting) != "1"; ++i) usleep(50 * 1000);
        ok(a, "COMMIT");
        bool failed = false;
        while (PGresult* r = PQgetResult(b)) {
            failed = failed || PQresultStatus(r) != PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (failed) {
            // under REPEATABLE READ the second session is refused (it
            // would update a row changed since its snapshot): it tries again
            ok(b, "ROLLBACK");
            ok(b, (std::string("BEGIN ISOLATION LEVEL ") + level).c_str());
            ok(b, "INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, "
                  "val_com) VALUES ('2025-04-15', 'B_Banca', 'TB-3', '2025-01-10', 'FactCI', 'TT-1', 222)");
        }
        ok(b, "COMMIT");
        EXPECT_EQ(scalar(totalSql("TT-1")), "333.00 2 2025-04-15");
        EXPECT_EQ(scalar(kTotalsWrong), "0");
        ok(a, "DELETE FROM doc_fin WHERE nr_doc_com = 'TT-1'");
    }
    PQfinish(a);
    PQfinish(b);
}
