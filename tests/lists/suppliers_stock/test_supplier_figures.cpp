// Supplier, VAT-journal and stock pages whose printed totals an accountant
// files, read back from the PDF and compared to the cent with sums computed
// again by SQL over the base tables, on the fixture of figures_fixture.h
// (two currencies, an invoice paid in odd parts across two months, cancelled
// documents, two suppliers with a letter each). And the invariants: account
// 4428 of the VAT-on-payment journals, opening + invoiced - paid = closing of
// the balances, opening + entries - exits = closing of the stock.
#include "lists/suppliers_stock/u_frmListStoc_Miscari.h"
#include "lists/suppliers_stock/u_frmList_Jurnale_Vanzari.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_Balante.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerCom.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerFin.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_RestComFin.h"
#include "lists/suppliers_stock/u_frmDoc_TVA_la_incasare.h"

#include "core/data/u_dmKvo.h"

#include "figures_test.h"

#include "qstring_print.h"

#include "platform/grid/xlsx_reader.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace fx = kvo::test::figures;
using kvo::test::amountsIn;
using kvo::test::amountsOnLine;
using kvo::test::linesWith;

namespace {

// The pages of a printed text (one letter each) that contain `label`.
QStringList pagesWith(const QString& text, const QString& label) {
    // The PDF's text has a form feed between pages, which makes a page the unit of the search. A
    // letter that ran over two pages would be returned as two entries if both carry the label, so
    // the callers' check for one entry also covers the length.
    QStringList out;
    for (const QString& p : text.split(QLatin1Char('\f')))
        if (p.contains(label)) out << p;
    return out;
}

}  // namespace

// Pages are run through the base fixture's run(screen, code, start, end, partners) and read back
// with text(), while sql() computes the expected figure. The partner list is left out for the
// balances and VAT journals, which then have to find their documents by themselves.
class SupplierFigures : public kvo::test::FiguresTest {
protected:
    // the fixture's two suppliers
    const QStringList suppliers{fx::kSupplier1, fx::kSupplier2};
};

// The VAT a document with VAT on payment has released when `paid` of its
// value has been paid: the VAT in the ratio paid / value, rounded as a
// whole, the whole VAT once the value is paid (computed here from the
// document's lines and its settlements).
static QString releasedSql(const QString& nr, const QDate& paidUpTo) {
    // VAT is rounded per line and summed, then the released share is rounded once. For FX-1 on 31
    // January: 21.00 x 70.90 / 121.00 = 12.3050, so 12.30; once 121.00 is paid the first branch
    // gives the full 21.00. Cancelled payments drop out through the join on x, and coalesce keeps
    // a document without payments at 0 instead of null.
    return QStringLiteral(
               "select case when paid >= val then tva else round(tva * paid / val, 2) end from (select "
               "(select sum(round(round(p.cant * p.pret * d.curs, 2) * p.proc_tva / 100, 2)) from doc_poz p where "
               "p.nr_doc = d.nr_doc and p.tip_doc = d.tip_doc) as tva, d.val_mon as val, (select coalesce(sum(f.val_com), 0) "
               "from doc_fin f join doc x on x.data_doc = f.data_doc_fin and x.tip_doc = f.tip_doc_fin and x.nr_doc = "
               "f.nr_doc_fin and x.data_anulare is null where f.nr_doc_com = d.nr_doc and f.tip_doc_com = d.tip_doc and "
               "f.data_doc_fin <= '%2') as paid from doc d where d.nr_doc = '%1') a")
        .arg(nr, paidUpTo.toString(Qt::ISODate));
}

TEST_F(SupplierFigures, PayablesTotalOnceAPerCurrencyWithoutCancelledDocuments) {
    auto* f = frmListeFurnizori_RestComFin();
    // Two days with a different state of the same invoice: on 31 January FX-1 is partly paid, on
    // 28 February it is settled. The page has to follow the day asked for and not the latest
    // payments.
    for (const QDate& d : {fx::kJan31, fx::kFeb28}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        printed.clear();
        run(f, QStringLiteral("FZFNeplFurnD"), d, d, suppliers);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QString t = text();
        for (const char* m : {"EUR", "Lei"}) {
            const QString cur = QString::fromLatin1(m);
            // The line must hold exactly two amounts, the value of the open documents and what is
            // left to pay. Both are computed per currency for the same day, so a total that mixes
            // currencies or counts a document twice differs from them.
            EXPECT_EQ(amountsOnLine(t, QStringLiteral("Total ") + cur),
                      (QStringList{sql(fx::openSql("urm_plata", cur, "val_mon", d, d)),
                                   sql(fx::openSql("urm_plata", cur, "rest", d, d))}))
                << t.toStdString();
        }
        // the cancelled invoice is nowhere; the cancelled payment of 10.00 does not pay FX-1
        EXPECT_FALSE(t.contains(QStringLiteral("FX-5")));
        // Of 121.00, 30.11 and 40.79 are paid in January, which leaves 50.10. If the cancelled
        // payment counted, 40.10 would be left, and the totals above would no longer agree with
        // the SQL.
        EXPECT_EQ(t.contains(QStringLiteral("FX-1")), d == fx::kJan31);  // 50.10 left in January, paid in February
        // no line adds lei and euro
        for (const QString& l : linesWith(t, QStringLiteral("Total")))
            EXPECT_TRUE(l.contains(QStringLiteral("EUR")) || l.contains(QStringLiteral("Lei"))) << l.toStdString();
    }
}

TEST_F(SupplierFigures, EachLetterCarriesItsOwnTotalsAndSignatures) {
    auto* f = frmListeFurnizori_RestComFin();
    chooser.cls = QStringLiteral("Facturi neplatite");
    run(f, QStringLiteral("FZExtrConfirmSold"), fx::kFeb28, fx::kFeb28, suppliers);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    // what each supplier is owed, its advance (FXP-5, not allocated) as a negative remainder
    const auto owed = [&](const QString& partner, const QString& cur, const QString& what) {
        return sql(QStringLiteral("select sum(v) from (") + fx::openSql("urm_plata", cur, what, fx::kFeb28, fx::kFeb28)
                       .replace(fx::partnersIn(), "('" + partner + "')") +
                   QStringLiteral(" union all select -d.val_mon from doc d join tip_doc t on t.tip_doc = d.tip_doc and "
                                  "t.plata_b where d.partener = '%1' and d.moneda = '%2' and d.data_anulare is null and "
                                  "not exists (select 1 from doc_fin f where f.nr_doc_fin = d.nr_doc and f.tip_doc_fin = "
                                  "d.tip_doc)) x(v)")
                       .arg(partner, cur));
    };
    // Each letter goes to one supplier, so figures or names of the other one must not appear on
    // it. Finding exactly one page per supplier also shows that a new letter starts on a new page.
    for (const QString& partner : {fx::kSupplier1, fx::kSupplier2}) {
        SCOPED_TRACE(partner.toStdString());
        const QStringList letter = pagesWith(t, QStringLiteral("Catre: ") + partner);
        ASSERT_EQ(letter.size(), 1) << t.toStdString();
        const QString other = partner == fx::kSupplier1 ? fx::kSupplier2 : fx::kSupplier1;
        EXPECT_FALSE(letter[0].contains(other));
        for (const char* m : {"EUR", "Lei"}) {
            const QString cur = QString::fromLatin1(m);
            EXPECT_EQ(amountsOnLine(letter[0], "Total " + partner + " " + cur),
                      (QStringList{owed(partner, cur, "val_mon"), owed(partner, cur, "rest")}))
                << letter[0].toStdString();
        }
        // the signatures close every letter, and each letter counts its own pages
        EXPECT_TRUE(letter[0].contains(QStringLiteral("Popescu Ion")));
        // The numbering has to restart with each letter. Numbered through, the two letters would
        // read page 1 of 2 and page 2 of 2.
        EXPECT_TRUE(letter[0].contains(QStringLiteral("Pagina 1 din 1")));
    }
    // One line with the signature for each of the two letters. The loop has found it on both, so
    // the count rules out a repeated one.
    EXPECT_EQ(linesWith(t, QStringLiteral("Popescu Ion")).size(), 2);
}

TEST_F(SupplierFigures, TheYearLetterInLeiSaysSo) {
    auto* f = frmListeFurnizori_RestComFin();
    chooser.cls = QStringLiteral("Facturi neplatite");
    f->chbLei->setChecked(true);
    run(f, QStringLiteral("FZExtrConfirmSoldC_R"), fx::kFeb28, fx::kFeb28, suppliers);
    // The box is cleared before the first assertion, because a failed ASSERT leaves the test at
    // once and the shared screen would pass the conversion on to the tests that follow.
    f->chbLei->setChecked(false);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    EXPECT_EQ(printed[0].page, QStringLiteral("ExtrConfSoldC_Rulaje"));
    EXPECT_EQ(lei.value(0), QStringLiteral("-Conversie Lei-"));
    const QStringList letter = pagesWith(text(), QStringLiteral("Catre: ") + fx::kSupplier1);
    ASSERT_EQ(letter.size(), 1) << text().toStdString();
    EXPECT_TRUE(letter[0].contains(QStringLiteral("-Conversie Lei-")));
    // the year's invoices and payments in lei, one total, in lei
    const QString inv = sql(QStringLiteral("select sum(val_mon * curs) from doc d join tip_doc t on t.tip_doc = d.tip_doc and "
                                           "t.urm_plata where partener = '%1' and data_anulare is null and data_doc between "
                                           "'2026-01-01' and '2026-02-28'")
                                .arg(fx::kSupplier1));
    // Payments are converted at the rate of the invoice they settle (d.curs), not at the rate of
    // the payment. A fully paid invoice in euro thus comes to exactly zero in lei, with no
    // exchange difference left in the balance.
    const QString paid = sql(QStringLiteral("select sum(f.val_com * d.curs) from doc_fin f join doc d on d.nr_doc = f.nr_doc_com "
                                            "and d.tip_doc = f.tip_doc_com join doc x on x.nr_doc = f.nr_doc_fin and x.tip_doc = "
                                            "f.tip_doc_fin and x.data_anulare is null where d.partener = '%1' and d.data_anulare "
                                            "is null")
                                 .arg(fx::kSupplier1));
    // Four figures in this order: opening, invoiced, paid, closing. The closing is computed from
    // the two SQL results with exact decimals and written with two places, the form in which the
    // page prints it.
    EXPECT_EQ(amountsOnLine(letter[0], "Total " + fx::kSupplier1 + " Lei"),
              (QStringList{"0.00", inv, paid,
                           (kvo::db::Decimal::fromString(inv) - kvo::db::Decimal::fromString(paid)).toString(2)}));
    // With the conversion on there must be no second total in the original currency, or the euro
    // invoices would be counted under both.
    EXPECT_TRUE(linesWith(letter[0], "Total " + fx::kSupplier1 + " EUR").isEmpty());
}

TEST_F(SupplierFigures, SupplierBalanceListsSuppliersWhateverTheClassAndBalances) {
    auto* b = frmListeFurnizori_Balante();
    chooser.cls = QStringLiteral("Balante");  // neither "Balanta Furnizori" nor "Avansuri"
    // Run without a partner selection, so the restriction to suppliers has to come from the list
    // itself. The fixture's customer has documents too, and its absence below shows that the
    // restriction holds even for a class text the screen does not know.
    run(b, QStringLiteral("FurnBalFD6R2"), fx::kJan1, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    EXPECT_FALSE(t.contains(fx::kCustomer));
    // per supplier and currency: the movements of the two months and opening + invoiced - paid = closing
    for (const QString& partner : {fx::kSupplier1, fx::kSupplier2}) {
        for (const char* m : {"EUR", "Lei"}) {
            const QString cur = QString::fromLatin1(m);
            SCOPED_TRACE((partner + " " + cur).toStdString());
            const QStringList a = amountsOnLine(t, "Total " + partner + " " + cur);
            ASSERT_EQ(a.size(), 4) << t.toStdString();
            const QString inv = sql(QStringLiteral("select sum(val_mon) from doc d join tip_doc t on t.tip_doc = d.tip_doc and "
                                                   "t.urm_plata where partener = '%1' and moneda = '%2' and data_anulare is null "
                                                   "and data_doc between '2026-01-01' and '2026-02-28'")
                                        .arg(partner, cur));
            // Counts the allocations to the partner's invoices, whatever their date. It matches
            // the page because the fixture's payments fall within the two months; a later payment
            // added to the fixture would need a date limit here.
            const QString paid = sql(QStringLiteral("select sum(f.val_com) from doc_fin f join doc d on d.nr_doc = f.nr_doc_com "
                                                    "and d.tip_doc = f.tip_doc_com join doc x on x.nr_doc = f.nr_doc_fin and "
                                                    "x.tip_doc = f.tip_doc_fin and x.data_anulare is null where d.partener = '%1' "
                                                    "and d.moneda = '%2' and d.data_anulare is null")
                                         .arg(partner, cur));
            EXPECT_EQ(a[0], QStringLiteral("0.00"));
            EXPECT_EQ(a[1], inv);
            EXPECT_EQ(a[2], paid);
            using kvo::db::Decimal;
            // Opening + invoiced - paid, computed from the printed texts themselves. The checks
            // above compare single figures with the database; this one makes sure that the printed
            // line also balances for a reader who adds it up.
            EXPECT_EQ((Decimal::fromString(a[0]) + Decimal::fromString(a[1]) - Decimal::fromString(a[2])).toString(2), a[3]);
        }
    }
    // its workbook: the suppliers only
    b->chbxls->setChecked(true);
    const QString name = tmp.filePath(QStringLiteral("balanta"));
    services->fileAnswers = {name};
    run(b, QStringLiteral("FurnBalFD6R2"), fx::kJan1, fx::kFeb28);
    b->chbxls->setChecked(false);
    const kvo::grid::SheetData sheet = kvo::grid::readXlsxActiveSheet(name + ".xlsx");
    // The column is looked up by its header text, so the check does not depend on its position.
    // The assertion that follows matters: with an index of -1 every name would be read as empty.
    const int col = sheet.rows.value(0).cells.indexOf(QStringLiteral("partener"));
    ASSERT_GE(col, 0);
    QStringList partners;
    for (int i = 1; i < sheet.rows.size(); ++i) partners << sheet.rows[i].cells.value(col);
    EXPECT_TRUE(partners.contains(fx::kSupplier1));
    // Every name in the workbook is looked up in the master data and must be marked as a supplier.
    // A name that is not found there gives no true value and fails too. The check for the first
    // supplier above keeps an empty sheet from passing.
    for (const QString& p : partners)
        EXPECT_EQ(dmKvo->conKvo.scalar("select da_nu_furnizor from partener where partener = :p", {{"p", p}}).toBool(), true)
            << p.toStdString();
}

TEST_F(SupplierFigures, AdvanceNamesTheOrderItWasPaidFor) {
    auto* b = frmListeFurnizori_Balante();
    chooser.cls = QStringLiteral("Avansuri");
    run(b, QStringLiteral("FurnBalAvansD"), fx::kJan1, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QStringList line = linesWith(text(), QStringLiteral("FXP-5"));
    ASSERT_EQ(line.size(), 1);
    EXPECT_TRUE(line[0].contains(QStringLiteral("FXO-1"))) << line[0].toStdString();
    // Opening 0.00, paid 150.00, used 0.00, closing 150.00: the advance has not been set against
    // an invoice yet, so all of it is still open at the end of February.
    EXPECT_EQ(amountsIn(line[0]), (QStringList{"0.00", "150.00", "0.00", "150.00"}));
    kvo::db::Query& ds = b->dataset(QStringLiteral("dsview_balanta_avans"));
    // The screen's own dataset object is given another statement here, to look at the view behind
    // the page. The date is cast to text so that the comparison does not depend on a date format,
    // and the dataset is closed again afterwards.
    ds.setSql(QStringLiteral("select nr_doc_com, tip_doc_com, data_sf_comanda::text from view_balanta_avans where nr_doc = 'FXP-5'"));
    ds.open();
    EXPECT_EQ(ds.field(QStringLiteral("nr_doc_com")).asString(), QStringLiteral("FXO-1"));
    EXPECT_EQ(ds.field(QStringLiteral("tip_doc_com")).asString(), QStringLiteral("Cmd_F"));
    EXPECT_EQ(ds.field(QStringLiteral("data_sf_comanda")).asString(), QStringLiteral("2026-03-31"));
    ds.close();
}

// The 4428 line of a journal: opening, the VAT of its invoices, the VAT made
// deductible (or due), closing.
static QStringList line4428(const QString& text) {
    // A line counts only if it holds both labels, as each of them may also occur alone. When there
    // is none the result is empty, and the callers' check for four amounts stops the test before
    // an index is used.
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("Sold initial")) && l.contains(QStringLiteral("Sold final"))) return amountsIn(l);
    return {};
}

TEST_F(SupplierFigures, VatOnPaymentCountsTheInvoiceOnceAndReleasesItsVatExactly) {
    auto* f = frmListeFurnizori_PerCom();
    using kvo::db::Decimal;
    // the VAT still not deductible of every document with VAT on payment, at a day
    const auto open4428 = [&](const QDate& day) {
        // For each document with VAT on payment up to the day: its VAT less what the payments have
        // released. greatest() dates a payment made before the invoice to the invoice's day, so it
        // cannot release VAT that is not recorded yet. FX-1 adds 21.00 - 12.30 = 8.70 on 31
        // January and nothing on 28 February.
        return sql(QStringLiteral(
                       "select sum(tva - case when paid >= val then tva else round(tva * paid / val, 2) end) from (select "
                       "(select sum(round(round(p.cant * p.pret * coalesce(d.curs, 1), 2) * p.proc_tva / 100, 2)) from doc_poz p "
                       "where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc) as tva, d.val_mon as val, "
                       "(select coalesce(sum(f.val_com), 0) from doc_fin f join doc x on x.data_doc = f.data_doc_fin and "
                       "x.tip_doc = f.tip_doc_fin and x.nr_doc = f.nr_doc_fin and x.data_anulare is null where f.data_doc_com = "
                       "d.data_doc and f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc and greatest(f.data_doc_fin, "
                       "d.data_doc) <= '%1') as paid from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.tip_jurnal_cump is "
                       "not null where d.da_nu_tva_la_incasare and d.data_anulare is null and d.data_doc <= '%1') a")
                       .arg(day.toString(Qt::ISODate)));
    };
    // What the lines of FX-1 must add up to in one month: amounts paid, VAT released by them, and
    // the value of the invoice itself, which is 0.00 in a month that holds payments only.
    struct Month {
        QDate start, end;
        QString paid, released, invoices;
    };
    // January: FX-1 (121.00, VAT 21.00) and the payments 30.11 + 40.79; February: 50.10, the rest of the VAT
    const QString jan = sql(releasedSql("FX-1", fx::kJan31));
    // February is the difference between two cumulative figures, 21.00 - 12.30 = 8.70, and not a
    // ratio of its own. Computed this way the months add up to the invoice's VAT, whatever the
    // rounding of each part.
    const QString feb = (Decimal::fromString(sql(releasedSql("FX-1", fx::kFeb28))) - Decimal::fromString(jan)).toString(2);
    EXPECT_EQ(jan, QStringLiteral("12.30"));
    EXPECT_EQ(feb, QStringLiteral("8.70"));  // part by part it would be 5.23 + 7.08 + 8.70 = 21.01
    for (const Month& m : {Month{fx::kJan1, fx::kJan31, "70.90", jan, "121.00"}, Month{fx::kFeb1, fx::kFeb28, "50.10", feb, "0.00"}}) {
        SCOPED_TRACE(m.start.toString(Qt::ISODate).toStdString());
        printed.clear();
        run(f, QStringLiteral("FurnJurnalCumpTVALaPlata"), m.start, m.end);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QString t = text();
        EXPECT_FALSE(t.contains(QStringLiteral("FXP-9")));  // the cancelled payment
        // FX-1's amounts once (on its invoice line, in its month), its payments' amounts and VAT
        const QStringList fx1 = linesWith(t, QStringLiteral("FX-1"));
        // Summing over all lines that name FX-1 is what shows double counting: if the invoice's
        // value were repeated on its two January payments, the sum would be 363.00 instead of
        // 121.00.
        Decimal value, paid, released;
        for (const QString& l : fx1) {
            // an invoice line: value, base and VAT at each of the three rates, VAT deductible (none
            // yet); a payment line: 0.00 seven times, paid, VAT deductible
            const QStringList a = amountsIn(l);
            ASSERT_GE(a.size(), 8) << l.toStdString();
            value += Decimal::fromString(a[0]);
            // Payment lines name the invoice too, so they are told apart by their own number. The
            // place of an amount depends on the kind of line: the eighth is the sum paid on a
            // payment line, but the deductible VAT on an invoice line, where it must still be
            // zero.
            if (l.contains(QStringLiteral("FXP-"))) {
                paid += Decimal::fromString(a[7]);
                released += Decimal::fromString(a.value(8));
            } else {
                EXPECT_EQ(a[7], QStringLiteral("0.00")) << l.toStdString();
            }
        }
        EXPECT_EQ(value.toString(2), m.invoices);
        EXPECT_EQ(paid.toString(2), m.paid);
        EXPECT_EQ(released.toString(2), m.released);
        // account 4428: the opening and the closing are those of the documents, and they balance
        const QStringList a = line4428(t);
        ASSERT_EQ(a.size(), 4) << t.toStdString();
        // The opening is the balance at the end of the day before the period, so February's
        // opening is the same query as January's closing. This ties the two journals together as
        // well as each one to its documents.
        EXPECT_EQ(a[0], open4428(m.start.addDays(-1)));
        EXPECT_EQ(a[3], open4428(m.end));
        EXPECT_EQ((Decimal::fromString(a[0]) + Decimal::fromString(a[1]) - Decimal::fromString(a[2])).toString(2), a[3]);
        // released + what is left in 4428 = the VAT of the documents with VAT on payment
        EXPECT_EQ((Decimal::fromString(a[2]) + Decimal::fromString(a[3])).toString(2),
                  (Decimal::fromString(a[0]) + Decimal::fromString(a[1])).toString(2));
    }
}

TEST_F(SupplierFigures, SummaryOfTheJournalPerKindAndRate) {
    auto* f = frmListeFurnizori_PerCom();
    run(f, QStringLiteral("CentralizatorJurnalCump"), fx::kJan1, fx::kJan31);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    EXPECT_TRUE(t.contains(QStringLiteral("Centralizatorul jurnalului de cumparari")));
    EXPECT_TRUE(linesWith(t, QStringLiteral("FX-")).isEmpty());  // a summary: no document lines
    // per journal kind: the value, the bases and VAT of the standard rate, from the lines
    const auto kind = [&](const QString& where) {
        return QStringList{
            sql("select sum(round(p.cant * p.pret * d.curs, 2) + round(round(p.cant * p.pret * d.curs, 2) * p.proc_tva / 100, 2)) "
                "from doc d join doc_poz p on p.nr_doc = d.nr_doc and p.tip_doc = d.tip_doc where d.data_anulare is null and "
                "d.data_doc between '2026-01-01' and '2026-01-31' and " + where),
            sql("select sum(round(p.cant * p.pret * d.curs, 2)) from doc d join doc_poz p on p.nr_doc = d.nr_doc and p.tip_doc = "
                "d.tip_doc where d.data_anulare is null and d.data_doc between '2026-01-01' and '2026-01-31' and " + where),
            sql("select sum(round(round(p.cant * p.pret * d.curs, 2) * p.proc_tva / 100, 2)) from doc d join doc_poz p on p.nr_doc = "
                "d.nr_doc and p.tip_doc = d.tip_doc where d.data_anulare is null and d.data_doc between '2026-01-01' and "
                "'2026-01-31' and " + where)};
    };
    const QStringList intern = amountsOnLine(t, QStringLiteral("Jurnal Intern"));
    ASSERT_GE(intern.size(), 3) << t.toStdString();
    // The same document type is split between two journals by its VAT-on-payment flag: without it
    // the invoice belongs here, with it in the group checked next. Only the first three amounts
    // are compared; further columns may follow them.
    EXPECT_EQ(intern.mid(0, 3), kind("d.tip_doc = 'FactFI' and not d.da_nu_tva_la_incasare"));
    const QStringList ded = amountsOnLine(t, QStringLiteral("Jurnal Deductibile"));
    ASSERT_GE(ded.size(), 3) << t.toStdString();
    EXPECT_EQ(ded.mid(0, 3), kind("d.da_nu_tva_la_incasare and d.tip_doc = 'FactFI'"));
    // what the month made deductible: all the VAT of the invoices at invoice, the released part of FX-1
    const QStringList deductible = amountsOnLine(t, QStringLiteral("din care deductibil"));
    ASSERT_FALSE(deductible.isEmpty());
    // The second amount is the share that depends on payments. It must be 12.30, the same figure
    // the detailed journal of January releases for FX-1, so that summary and detail agree.
    EXPECT_EQ(amountsOnLine(t, QStringLiteral("din care deductibil"), 0).value(1), sql(releasedSql("FX-1", fx::kJan31)));
    const QStringList total = amountsOnLine(t, QStringLiteral("Total general"));
    ASSERT_GE(total.size(), 1);
    // The grand total is taken from the document headers, in lei, and not from the lines as in the
    // groups above. The two ways of counting have to meet in the same figure.
    EXPECT_EQ(total[0], sql("select sum(val_mon * curs) from doc where data_anulare is null and tip_doc in ('FactFI', 'FactFE') "
                            "and data_doc between '2026-01-01' and '2026-01-31'"));
    const QStringList a = line4428(t);
    ASSERT_EQ(a.size(), 4);
    using kvo::db::Decimal;
    EXPECT_EQ((Decimal::fromString(a[0]) + Decimal::fromString(a[1]) - Decimal::fromString(a[2])).toString(2), a[3]);
}

TEST_F(SupplierFigures, VatOnCollectionTheSalesTwin) {
    auto* v = frmList_Jurnale_Vanzari();
    // The run opens a modal dialog that would wait for a user and block the test. The timer keeps
    // firing inside the dialog's own event loop and rejects it every 20 ms, as often as it
    // appears. The cast leaves any other modal window alone, and the timer ends with the test.
    QTimer closer;  // the information list of the invoices without VAT on collection
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* w = qobject_cast<TfrmDoc_TVA_la_incasare*>(QApplication::activeModalWidget())) w->reject();
    });
    closer.start(20);
    using kvo::db::Decimal;
    // Kept outside the loop because the check that matters spans both months: 12.30 in January and
    // 8.70 in February must give the 21.00 of the invoice, without the extra cent that rounding
    // each payment separately would produce.
    Decimal released;
    for (const auto& [start, end] : {std::pair{fx::kJan1, fx::kJan31}, std::pair{fx::kFeb1, fx::kFeb28}}) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString());
        printed.clear();
        run(v, QStringLiteral("CLJurnVTVALaIncasare"), start, end);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QString t = text();
        Decimal value, cashed, due;
        for (const QString& l : linesWith(t, QStringLiteral("FXC-1"))) {
            const QStringList a = amountsIn(l);
            // value, base and VAT at each of the three rates, collected, VAT due
            ASSERT_GE(a.size(), 9) << l.toStdString();
            value += Decimal::fromString(a[0]);
            cashed += Decimal::fromString(a[7]);
            due += Decimal::fromString(a[8]);
        }
        // The invoice belongs to January and may add its value only there. In February the
        // document appears through its payment of 50.10, with a value of 0.00.
        EXPECT_EQ(value.toString(2), start == fx::kJan1 ? QStringLiteral("121.00") : QStringLiteral("0.00"));
        EXPECT_EQ(cashed.toString(2), start == fx::kJan1 ? QStringLiteral("70.90") : QStringLiteral("50.10"));
        released += due;
        const QStringList a = amountsOnLine(t, QStringLiteral("Sold initial"));
        ASSERT_EQ(a.size(), 4) << t.toStdString();
        EXPECT_EQ((Decimal::fromString(a[0]) + Decimal::fromString(a[1]) - Decimal::fromString(a[2])).toString(2), a[3]);
    }
    EXPECT_EQ(released.toString(2), QStringLiteral("21.00"));
}

TEST_F(SupplierFigures, StockBalanceWithoutCancelledMovements) {
    auto* m = frmListStoc_Miscari();
    using kvo::db::Decimal;
    for (const auto& [start, end] : {std::pair{fx::kJan1, fx::kJan31}, std::pair{fx::kFeb1, fx::kFeb28}}) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString());
        printed.clear();
        chooser.code = QStringLiteral("LBalV");
        // formShow is called directly, so the rules of the code and the default dates are applied
        // without a window. The code must be set before it, and the dates and the warehouse after
        // it, as the call fills them with its own values.
        m->formShow();
        m->cxDateEdit1->setDate(start);
        m->cxDateEdit2->setDate(end);
        // Sets every entry, so a selection left on this shared screen by an earlier run is removed
        // and the fixture's warehouse alone is counted.
        for (int i = 0; i < m->lstmagazie->list->count(); ++i)
            m->lstmagazie->list->item(i)->setSelected(m->lstmagazie->list->item(i)->text() == fx::kWarehouse);
        m->runOk();
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QStringList line = linesWith(text(), fx::kArticle);
        ASSERT_EQ(line.size(), 1) << text().toStdString();
        // price, opening qty and value, entries, exits, closing
        const QStringList a = amountsIn(line[0]);
        ASSERT_GE(a.size(), 4) << line[0].toStdString();
        // the values from the entry and exit lines, the cancelled receipt and exit left out
        const auto value = [&](const QString& cond) {
            return sql(QStringLiteral("select coalesce(sum(v), 0) from (select round(p.cant * p.pret, 2) as v, p.data_doc from doc_poz p "
                                      "join doc d on d.nr_doc = p.nr_doc and d.tip_doc = p.tip_doc where p.tip_doc = 'NIR' and "
                                      "d.magazie_sursa = 'FX' and d.data_anulare is null union all select -round(s.cant * i.pret, 2), "
                                      "s.data_doc_e from doc_poz_stoc s join doc_poz i on i.nr_doc = s.nr_doc_i and i.tip_doc = "
                                      "s.tip_doc_i and i.scv = s.scv_i join doc d on d.nr_doc = s.nr_doc_e and d.tip_doc = "
                                      "s.tip_doc_e where d.data_anulare is null and i.nr_doc like 'FXN%') x where ") + cond);
        };
        const QString s0 = start.toString(Qt::ISODate), s1 = end.toString(Qt::ISODate);
        // The three date limits fit together: before the start, from start to end inclusive, and
        // up to the end. Each movement up to the end is thus counted once in opening, entries or
        // exits, and the closing is computed independently of them.
        const QString opening = value("data_doc < '" + s0 + "'");
        const QString in = value("v > 0 and data_doc between '" + s0 + "' and '" + s1 + "'");
        // Exits are negative in the query but the page prints them as positive amounts, so the
        // sign is turned before the comparison.
        const QString out = (-Decimal::fromString(value("v < 0 and data_doc between '" + s0 + "' and '" + s1 + "'"))).toString(2);
        const QString closing = value("data_doc <= '" + s1 + "'");
        // The values are taken from the end of the line, since the amounts before them, the price
        // and the quantities, need not be equally many on every line.
        const QStringList values = {a[a.size() - 4], a[a.size() - 3], a[a.size() - 2], a[a.size() - 1]};
        EXPECT_EQ(values, (QStringList{opening, in, out, closing}));
        EXPECT_EQ((Decimal::fromString(values[0]) + Decimal::fromString(values[1]) - Decimal::fromString(values[2])).toString(2),
                  values[3]);
    }
}

TEST_F(SupplierFigures, PurchasesAndPaymentsPerCurrency) {
    // the supplier invoices of January per currency (the cancelled FX-5 left out)
    auto* f = frmListeFurnizori_PerCom();
    run(f, QStringLiteral("FurnFactPerD"), fx::kJan1, fx::kJan31, suppliers);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    EXPECT_FALSE(f->chc->isHidden());  // "Selectie conturi" is offered with this list
    QString t = text();
    EXPECT_FALSE(t.contains(QStringLiteral("FX-5")));
    for (const char* m : {"EUR", "Lei"}) {
        const QString cur = QString::fromLatin1(m);
        const QStringList lines = linesWith(t, "Total " + cur);
        ASSERT_FALSE(lines.isEmpty()) << t.toStdString();
        // The label can occur more than once, as a subtotal as well as at the end, so the last
        // line is the total of the whole list. Its last amount is compared with the invoices of
        // both suppliers in that currency.
        EXPECT_EQ(amountsIn(lines.last()).last(),
                  sql(QStringLiteral("select sum(d.val_mon) from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_plata "
                                     "where d.partener in ('%1', '%2') and d.moneda = '%3' and d.data_anulare is null and "
                                     "d.data_doc between '2026-01-01' and '2026-01-31'")
                          .arg(fx::kSupplier1, fx::kSupplier2, cur)));
    }
    // the payments of January and February per currency (the cancelled FXP-9 left out)
    auto* p = frmListeFurnizori_PerFin();
    // The page of the first list is removed, so that the size check and text() refer to the
    // payments list.
    printed.clear();
    run(p, QStringLiteral("FZPlatiFurnD"), fx::kJan1, fx::kFeb28, suppliers);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    t = text();
    EXPECT_FALSE(t.contains(QStringLiteral("FXP-9")));
    for (const char* m : {"EUR", "Lei"}) {
        const QString cur = QString::fromLatin1(m);
        const QStringList lines = linesWith(t, "Total " + cur);
        ASSERT_FALSE(lines.isEmpty()) << t.toStdString();
        // The expected sum goes over the allocations in doc_fin, so a payment not yet set against
        // an invoice, such as the advance FXP-5, adds nothing to it. The currency is that of the
        // payment document (x.moneda), and the period is that of the payment's date, not the
        // invoice's.
        EXPECT_EQ(amountsIn(lines.last()).value(0),
                  sql(QStringLiteral("select sum(f.val_com) from doc_fin f join doc x on x.nr_doc = f.nr_doc_fin and x.tip_doc = "
                                     "f.tip_doc_fin and x.data_anulare is null join doc d on d.nr_doc = f.nr_doc_com and d.tip_doc = "
                                     "f.tip_doc_com where d.partener in ('%1', '%2') and x.moneda = '%3' and f.data_doc_fin "
                                     "between '2026-01-01' and '2026-02-28'")
                          .arg(fx::kSupplier1, fx::kSupplier2, cur)))
            << t.toStdString();
    }
}
