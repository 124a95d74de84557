// Customer pages whose printed totals an accountant files, read back from
// the PDF and compared to the cent with sums computed again by SQL over the
// base tables, on the fixture of figures_fixture.h (lei and EUR, a
// collection in odd parts across two months, a cancelled invoice and a
// cancelled collection): receivables, balance letters, balances (opening +
// invoiced - collected = closing per partner and currency), issued
// documents, collections; and the list of every receivable by agent.
#include "lists/customers/u_frmListClienti_FNeinc.h"
#include "lists/customers/u_frmListClientiSmall.h"
#include "lists/customers/u_frmList_Clienti_Balante.h"
#include "lists/customers/u_frmList_Clienti_Emise.h"
#include "lists/customers/u_frmList_Clienti_Incasari.h"

#include "core/data/u_dmKvo.h"

#include "figures_test.h"

#include "qstring_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace fx = kvo::test::figures;
using kvo::db::Decimal;
using kvo::test::amountsOnLine;
using kvo::test::linesWith;

// Adds nothing to FiguresTest but a suite name of its own. The tests share the inherited pattern:
// run() fills printed, text() gives the page as text, and sql() gives the expected figure.
class CustomerFigures : public kvo::test::FiguresTest {};

// Runs the same page for two days, each day serving as both start and end. The two passes differ
// in what is still open, so the totals and the presence of FXC-1 are checked on both sides of a
// collection.
TEST_F(CustomerFigures, ReceivablesTotalPerCurrencyWithoutCancelledDocuments) {
    auto* f = frmListClienti_FNeinc();
    for (const QDate& d : {fx::kJan31, fx::kFeb28}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        // Without this the second pass would still count the first day's page and the size check
        // for one page would fail.
        printed.clear();
        run(f, QStringLiteral("CLFNeincCliD"), d, d, {fx::kCustomer});
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QString t = text();
        for (const char* m : {"EUR", "Lei"}) {
            const QString cur = QString::fromLatin1(m);
            // What is left to collect in this currency, worked out by SQL for the same day. It is
            // compared as text, so a fully paid currency has to read exactly 0.00.
            const QString rest = sql(fx::openSql("urm_incasare", cur, "rest", d, d));
            if (rest == QLatin1String("0.00")) {
                EXPECT_TRUE(linesWith(t, "Total " + cur).isEmpty()) << t.toStdString();
                continue;
            }
            // Both amounts must stand on the total line in this order: the invoiced value first,
            // then what is left of it. A third amount on the line would fail the comparison too.
            EXPECT_EQ(amountsOnLine(t, "Total " + cur),
                      (QStringList{sql(fx::openSql("urm_incasare", cur, "val_mon", d, d)), rest}))
                << t.toStdString();
        }
        // contains() looks for any substring, so a document number added to the fixture must not
        // begin with one searched for here: FXC-10 would also be found as FXC-1.
        EXPECT_FALSE(t.contains(QStringLiteral("FXC-5")));  // cancelled
        // the cancelled collection of 10.00 collects nothing: FXC-1 is open in January only
        EXPECT_EQ(t.contains(QStringLiteral("FXC-1")), d == fx::kJan31);
    }
}

TEST_F(CustomerFigures, EachCustomerLetterClosesWithItsOwnTotals) {
    auto* f = frmListClienti_FNeinc();
    // Takes a second customer with something still open straight from the data; the ordering makes
    // the choice the same on each run. The name excluded here must stay the partner that
    // fx::kCustomer stands for, or both letters could go to one customer.
    const QString other = QString::fromStdString(dbs->scalar(
        dbs->company(), "select partener from view_doc_com_rest where urm_incasare and rest_mon_com <> 0 and partener <> "
                        "'Fix Client SRL' order by partener limit 1"));
    // Without a second customer the checks that the letters are kept apart would prove nothing, so
    // the test stops.
    ASSERT_FALSE(other.isEmpty());
    run(f, QStringLiteral("CLExtrConfirmSold"), fx::kJan31, fx::kJan31, {fx::kCustomer, other});
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    // The extracted text separates pages with a form feed, which lets each letter be examined
    // alone.
    const QStringList pages = text().split(QLatin1Char('\f'));
    QStringList mine;
    for (const QString& p : pages)
        if (p.contains("Catre: " + fx::kCustomer)) mine << p;
    // One page exactly is addressed to the customer. The assertion also guards the mine[0]
    // accesses that follow.
    ASSERT_EQ(mine.size(), 1) << text().toStdString();
    EXPECT_FALSE(mine[0].contains(other));
    // The page count belongs to the letter and not to the print run, which holds letters for two
    // customers.
    EXPECT_TRUE(mine[0].contains(QStringLiteral("Pagina 1 din 1")));
    EXPECT_TRUE(mine[0].contains(QStringLiteral("Client (confirmare)")));
    // its own totals per currency: the open invoices and the collections not allocated (none here)
    EXPECT_EQ(amountsOnLine(mine[0], "Total " + fx::kCustomer + " EUR"),
              (QStringList{sql(fx::openSql("urm_incasare", "EUR", "val_mon", fx::kJan31, fx::kJan31)),
                           sql(fx::openSql("urm_incasare", "EUR", "rest", fx::kJan31, fx::kJan31))}));
    // Unlike the receivables test, there is no branch for a zero balance: both currencies must
    // have a total line with two amounts.
    EXPECT_EQ(amountsOnLine(mine[0], "Total " + fx::kCustomer + " Lei"),
              (QStringList{sql(fx::openSql("urm_incasare", "Lei", "val_mon", fx::kJan31, fx::kJan31)),
                           sql(fx::openSql("urm_incasare", "Lei", "rest", fx::kJan31, fx::kJan31))}));
    // no letter carries a total over all the letters
    for (const QString& l : linesWith(text(), QStringLiteral("Total")))
        EXPECT_TRUE(l.contains(fx::kCustomer) || l.contains(other)) << l.toStdString();
}

// Reads four amounts from the customer's total line in each currency, in the order opening,
// invoiced, collected, closing. The first three are checked against the base tables, the last
// against the other three.
TEST_F(CustomerFigures, BalanceOpeningInvoicedCollectedClosing) {
    auto* b = frmList_Clienti_Balante();
    chooser.cls = QStringLiteral("Balanta clienti");
    // The periods follow each other, so January's invoices and collections move into the opening
    // balance of February.
    for (const auto& [start, end] : {std::pair{fx::kJan1, fx::kJan31}, std::pair{fx::kFeb1, fx::kFeb28}}) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString());
        printed.clear();
        run(b, QStringLiteral("CLBalD31R2"), start, end, {fx::kCustomer});
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QString t = text();
        for (const char* m : {"EUR", "Lei"}) {
            const QString cur = QString::fromLatin1(m);
            SCOPED_TRACE(m);
            const QStringList a = amountsOnLine(t, "Total " + fx::kCustomer + " " + cur);
            // The amounts are indexed from 0 to 3 below, so any other count has to stop the test
            // here.
            ASSERT_EQ(a.size(), 4) << t.toStdString();
            const QString s0 = start.toString(Qt::ISODate), s1 = end.toString(Qt::ISODate);
            // Common tail of the invoice sums: documents of a type flagged urm_incasare, not
            // cancelled. It ends in a space so that a date condition can be appended. The
            // two-argument arg() fills both places in one pass, so a percent sign in a name is not
            // expanded again.
            const QString docs = QStringLiteral("from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_incasare where "
                                                "d.partener = '%1' and d.moneda = '%2' and d.data_anulare is null ")
                                     .arg(fx::kCustomer, cur);
            // The doc table is joined twice: d is the invoice being paid, x the document that pays
            // it. Partner and currency come from the invoice, and a cancellation on either side
            // drops the row.
            const QString coll = QStringLiteral("from doc_fin f join doc d on d.nr_doc = f.nr_doc_com and d.tip_doc = f.tip_doc_com "
                                                "join doc x on x.nr_doc = f.nr_doc_fin and x.tip_doc = f.tip_doc_fin and "
                                                "x.data_anulare is null where d.partener = '%1' and d.moneda = '%2' and "
                                                "d.data_anulare is null ")
                                     .arg(fx::kCustomer, cur);
            // Strictly before the start, while the period sums use between. A document dated on
            // the first day therefore counts as invoiced in the period and not in the opening
            // balance.
            const Decimal invBefore = Decimal::fromString(sql("select sum(d.val_mon) " + docs + "and d.data_doc < '" + s0 + "'"));
            const Decimal colBefore = Decimal::fromString(sql("select sum(f.val_com) " + coll + "and f.data_doc_fin < '" + s0 + "'"));
            EXPECT_EQ(a[0], (invBefore - colBefore).toString(2));
            EXPECT_EQ(a[1], sql("select sum(d.val_mon) " + docs + "and d.data_doc between '" + s0 + "' and '" + s1 + "'"));
            // Collections are placed by their own date, not the invoice's: a January invoice paid
            // in February lowers the balance only in February.
            EXPECT_EQ(a[2], sql("select sum(f.val_com) " + coll + "and f.data_doc_fin between '" + s0 + "' and '" + s1 + "'"));
            // Uses the printed amounts themselves, so the line must add up as a reader would check
            // it: 100.00 + 50.00 - 30.00 has to close at 120.00. Decimal avoids binary rounding of
            // the cents.
            EXPECT_EQ((Decimal::fromString(a[0]) + Decimal::fromString(a[1]) - Decimal::fromString(a[2])).toString(2), a[3]);
        }
    }
}

TEST_F(CustomerFigures, IssuedDocumentsPerCurrency) {
    auto* e = frmList_Clienti_Emise();
    run(e, QStringLiteral("CLFEmCliC"), fx::kJan1, fx::kJan31, {fx::kCustomer});
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    for (const char* m : {"EUR", "Lei"}) {
        const QString cur = QString::fromLatin1(m);
        const QStringList a = amountsOnLine(t, "Total " + cur);
        // Calling last() on an empty list is not allowed, so a missing total line must end the
        // test first.
        ASSERT_FALSE(a.isEmpty()) << t.toStdString();
        // Only the last amount on the line is compared. The dates are written out in the query and
        // must stay equal to the period passed to run().
        EXPECT_EQ(a.last(), sql(QStringLiteral("select sum(d.val_mon) from doc d join tip_doc t on t.tip_doc = d.tip_doc and "
                                               "t.urm_incasare where d.partener = '%1' and d.moneda = '%2' and d.data_anulare is "
                                               "null and d.data_doc between '2026-01-01' and '2026-01-31'")
                                    .arg(fx::kCustomer, cur)));
    }
    EXPECT_FALSE(t.contains(QStringLiteral("FXC-5")));
}

TEST_F(CustomerFigures, EveryReceivableByAgentOnePagePerRunAndItsTotalsPerCurrency) {
    auto* v = frmListClienti_FNeincV();
    // No partner list is passed, so the page covers every partner, customers and suppliers alike.
    run(v, QStringLiteral("CLVanzCsC25R17"), fx::kFeb28, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    // The view is counted without any condition, so a row lost or doubled on the page shows up
    // here even if the totals still agree.
    EXPECT_EQ(QString::number(printed[0].rows),
              QString::fromStdString(dbs->scalar(dbs->company(), "select count(*) from view_doc_com_rest")));
    // each side's own total per currency: what customers owe, what is owed to suppliers
    for (const auto& [side, flag] : {std::pair{QString("Clienti"), QString("urm_incasare")},
                                     std::pair{QString("Furnizori"), QString("urm_plata")}})
        for (const char* m : {"EUR", "Lei"}) {
            const QString cur = QString::fromLatin1(m);
            const QStringList a = amountsOnLine(text(), "Total " + side + " " + cur);
            ASSERT_EQ(a.size(), 2) << text().toStdString();
            // The flag is a column name of tip_doc and picks the side. There is no lower date and
            // no condition on what is left, so documents already paid count in this first amount;
            // the second is not compared.
            EXPECT_EQ(a[0], sql("select sum(d.val_mon) from doc d join tip_doc t on t.tip_doc = d.tip_doc and t." + flag +
                                " where d.moneda = '" + cur + "' and d.data_anulare is null and d.data_doc <= '2026-02-28'"));
        }
}

TEST_F(CustomerFigures, CollectionsPerCurrency) {
    auto* c = frmList_Clienti_Incasari();
    run(c, QStringLiteral("CLIncasCliD"), fx::kJan1, fx::kFeb28, {fx::kCustomer});
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    EXPECT_FALSE(t.contains(QStringLiteral("FXI-9")));  // the cancelled collection
    for (const char* m : {"EUR", "Lei"}) {
        const QString cur = QString::fromLatin1(m);
        // The line must hold this single amount. Collections are grouped by the currency of the
        // invoice, and only the collecting document is tested for cancellation, not the invoice as
        // in the balance test.
        EXPECT_EQ(amountsOnLine(t, "Total " + fx::kCustomer + " " + cur),
                  QStringList{sql(QStringLiteral("select sum(f.val_com) from doc_fin f join doc x on x.nr_doc = f.nr_doc_fin and "
                                                 "x.tip_doc = f.tip_doc_fin and x.data_anulare is null join doc d on d.nr_doc = "
                                                 "f.nr_doc_com and d.tip_doc = f.tip_doc_com where d.partener = '%1' and d.moneda = "
                                                 "'%2' and f.data_doc_fin between '2026-01-01' and '2026-02-28'")
                                      .arg(fx::kCustomer, cur))})
            << t.toStdString();
    }
}
