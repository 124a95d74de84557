// Every code of every list screen (customers, suppliers, stock, VAT
// journals, the accounting lists of a period) printed on one adversarial
// fixture (figures_fixture.h: adversarialSql, alone in its database), and
// every printed total read back from the PDF: each is a total of one
// currency. The fixture makes that checkable on any page: an EUR total is a
// multiple of 10,000.00, a lei total lies within the fixture's lei amounts
// of a multiple of 55,000.00 (10,000.00 EUR at 5.5), and a total that adds
// lei to EUR, or EUR as they stand to lei, is neither. A planted mixed total
// fails the same check. And every page of rpt_kvo says the currency of each
// amount it totals.
#include "accounting/u_frmListeContabilePer_nou.h"
#include "lists/customers/u_frmListAbateri.h"
#include "lists/customers/u_frmListClientiSmall.h"
#include "lists/customers/u_frmListClienti_FNeinc.h"
#include "lists/customers/u_frmListParteneri.h"
#include "lists/customers/u_frmList_Clienti_Balante.h"
#include "lists/customers/u_frmList_Clienti_Emise.h"
#include "lists/customers/u_frmList_Clienti_Incasari.h"
#include "lists/customers/u_frmList_Clienti_Moneda_Raportare.h"
#include "lists/customers/u_frmList_Clienti_Vinzari.h"
#include "lists/suppliers_stock/u_frmDoc_TVA_la_incasare.h"
#include "lists/suppliers_stock/u_frmListStoc_Miscari.h"
#include "lists/suppliers_stock/u_frmListStoc_Miscari_PI_PA.h"
#include "lists/suppliers_stock/u_frmListStoc_StocCrt.h"
#include "lists/suppliers_stock/u_frmList_Jurnale_Vanzari.h"
#include "lists/suppliers_stock/u_frmListeFurnLaData.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_Balante.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerCom.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerFin.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_RestComFin.h"

#include "core/data/u_dmKvo.h"

#include "figures_test.h"
#include "list_screens.h"
#include "qstring_print.h"

#include "platform/report/project.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>

namespace fx = kvo::test::figures;
using kvo::test::amountsIn;

namespace {

// The totals of a printed text that are not of one currency: "<line>" for
// each line naming a total ("Total", "TOTAL", "total") with an amount that
// is neither an EUR nor a lei total on the fixture. The currency of a line
// is the last one it names before its first amount ("Total Lei EUR": EUR
// allocations in a group of lei payments); a line naming none may be of
// either.
QStringList mixedTotals(const QString& text, double leiBound) {
    static const QRegularExpression currencyWord(QStringLiteral("\\b(EUR|Lei|LEI|lei|RON)\\b"));
    static const QRegularExpression firstAmount(QStringLiteral("-?\\(?\\d[\\d,.]*[.,]\\d\\d\\b"));
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("total"), Qt::CaseInsensitive)) continue;
        // the currency a line names, and its amounts after it (an account
        // such as "4111.01" before it is no amount)
        QString currency;
        qsizetype after = 0;
        auto it = currencyWord.globalMatch(line);
        while (it.hasNext()) {
            const auto w = it.next();
            const auto m = firstAmount.match(line);
            if (m.hasMatch() && m.capturedStart() < w.capturedStart() && !amountsIn(line.mid(after, w.capturedStart() - after)).isEmpty() &&
                !currency.isEmpty())
                break;  // a currency word after the amounts
            currency = w.captured(1);
            after = w.capturedEnd();
        }
        const QStringList amounts = amountsIn(line.mid(after));
        if (amounts.isEmpty()) continue;
        if (!currency.isEmpty() && currency != QLatin1String("EUR")) currency = QStringLiteral("Lei");
        for (const QString& a : amounts) {
            if (!fx::oneCurrency(a, currency, leiBound)) {
                out << line.simplified();
                break;
            }
        }
    }
    return out;
}

}  // namespace

class EveryCodeTotals : public kvo::test::FiguresTest {
protected:
    static void SetUpTestSuite() {
        kvo::test::ReportSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(), fx::adversarialSql().toStdString());
    }
    // The sum of every lei amount of the fixture (documents, lines with
    // their VAT, settlements, stock values): no lei total can exceed it.
    double leiBound() {
        return sql(QStringLiteral(
                       "select (select sum(abs(val_mon)) from doc where moneda = 'Lei')"
                       " + (select sum(abs(f.val_com)) from doc_fin f join doc d on d.data_doc = f.data_doc_com and "
                       "d.tip_doc = f.tip_doc_com and d.nr_doc = f.nr_doc_com and d.moneda = 'Lei')"
                       " + (select sum(abs(p.cant * p.pret)) from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) "
                       "where d.moneda = 'Lei')"))
            .toDouble();
    }
    QStringList errors() const {
        QStringList out;
        for (const auto& m : services->messages)
            if (m.kind == kvo::screens::MessageKind::Error) out << m.text;
        return out;
    }
};

// The check itself: a mixed total on a page is found, one-currency totals pass.
TEST_F(EveryCodeTotals, APlantedMixedTotalFails) {
    const double bound = leiBound();
    ASSERT_GT(bound, 0);
    ASSERT_LT(bound, 2500.0);  // the fixture keeps lei amounts apart from the EUR ones
    const QString good = QStringLiteral("Total EUR      30,000.00\nTotal Lei     55,121.00   121.00\nTotal    60.50\n"
                                        "Total Lei EUR   10,000.00");
    EXPECT_TRUE(mixedTotals(good, bound).isEmpty()) << mixedTotals(good, bound).join('\n').toStdString();
    // 30,000.00 EUR + 121.00 lei on one EUR line; 20,000.00 EUR added to lei as they stand
    EXPECT_EQ(mixedTotals(QStringLiteral("Total EUR  30,121.00"), bound).size(), 1);
    EXPECT_EQ(mixedTotals(QStringLiteral("Total Lei  20,121.00"), bound).size(), 1);
    EXPECT_EQ(mixedTotals(QStringLiteral("Total general  10,060.50"), bound).size(), 1);
}

// Every page of every project says the currency of every amount it totals.
TEST_F(EveryCodeTotals, EveryPageSaysTheCurrencyOfItsTotals) {
    const QDir dir(QString::fromStdString(kvo::test::sourceDir()) + QStringLiteral("/rpt_kvo"));
    int pages = 0;
    QStringList unknown;
    for (const QString& file : dir.entryList({QStringLiteral("*.rav")}, QDir::Files, QDir::Name)) {
        const auto def = kvo::report::loadProject(dir.filePath(file));
        for (const auto& p : def->pages) {
            ++pages;
            const QStringList u = kvo::report::amountsWithoutCurrency(*p);
            if (u.isEmpty()) continue;
            const QString what = file + QStringLiteral(" / ") + p->name + QStringLiteral(": ") + u.join(QStringLiteral(", "));
            unknown << what;
        }
    }
    std::cout << "[ pages    ] " << pages << " pages of rpt_kvo\n";
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join('\n').toStdString();
}

TEST_F(EveryCodeTotals, EveryCodePrintsTotalsOfOneCurrency) {
    const double bound = leiBound();
    std::vector<kvo::test::ListScreen> screens = kvo::test::supplierStockScreens();
    screens.insert(screens.end(), {
        {"frmListClienti_FNeinc", [] { return frmListClienti_FNeinc(); }},
        {"frmList_Clienti_Balante", [] { return frmList_Clienti_Balante(); }},
        {"frmList_Clienti_Emise", [] { return frmList_Clienti_Emise(); }},
        {"frmList_Clienti_Incasari", [] { return frmList_Clienti_Incasari(); }},
        {"frmList_Clienti_Moneda_Raportare", [] { return frmList_Clienti_Moneda_Raportare(); }},
        {"frmList_Clienti_Vinzari", [] { return frmList_Clienti_Vinzari(); }},
        {"frmListAbateri", [] { return frmListAbateri(); }},
        {"frmListParteneri", [] { return frmListParteneri(); }},
        {"frmListClienti_FNeincV", [] { return frmListClienti_FNeincV(); }},
        {"frmListClienti_FNeinc_PerScad", [] { return frmListClienti_FNeinc_PerScad(); }},
        {"frmListRestIncasatEfecte", [] { return frmListRestIncasatEfecte(); }},
        {"frmListRestPlEfecte", [] { return frmListRestPlEfecte(); }},
    });
    // a code that asks for more than the chooser (dates of its own, a
    // choice) is answered: the chooser accepted, anything else cancelled
    const kvo::test::DialogAnswerer answer;
    int codes = 0, pages = 0, totals = 0;
    QStringList failures, silent;
    const auto check = [&](const QString& where) {
        for (const QString& e : errors()) {
            // the codes printed by the report service: no page here
            if (e.contains(QStringLiteral("JavaReportService"))) {
                silent << where + QStringLiteral(" (serviciul de rapoarte)");
                continue;
            }
            failures << where + QStringLiteral(": ") + e;
        }
        for (const auto& p : printed) {
            ++pages;
            for (const QString& l : p.text.split(QLatin1Char('\n')))
                if (l.contains(QStringLiteral("total"), Qt::CaseInsensitive) && !amountsIn(l).isEmpty()) ++totals;
            for (const QString& m : mixedTotals(p.text, bound))
                failures << QStringLiteral("%1 (%2 / %3): %4").arg(where, p.project, p.page, m);
        }
    };
    for (const kvo::test::ListScreen& sc : screens) {
        kvo::lists::ListReportScreen* s = sc.make();
        for (const QString& code : s->codes()) {
            const QString where = QString::fromLatin1(sc.name) + QLatin1Char(' ') + code;
            services->clear();
            printed.clear();
            s->chbxls->setChecked(false);
            s->chbLei->setChecked(false);
            // February: the EUR payment and collection over two invoices, the
            // last odd part of the lei invoice; what is open or held at its end
            run(s, code, fx::kFeb1, fx::kFeb28);
            ++codes;
            if (printed.empty() && errors().isEmpty()) silent << where;
            check(where);
        }
    }
    // the accounting lists of a period
    auto* per = frmListeContabilePer_nou();
    for (const QString& code : TfrmListeContabilePer_nou::codes()) {
        const QString where = QStringLiteral("frmListeContabilePer_nou ") + code;
        services->clear();
        printed.clear();
        chooser.code = code;
        if (!per->formShow()) continue;
        per->chbxls->setChecked(false);
        per->setPeriod(fx::kFeb1, fx::kFeb28);
        per->runOk();
        QApplication::processEvents();
        ++codes;
        if (printed.empty() && errors().isEmpty()) silent << where;
        check(where);
    }
    std::cout << "[ printed  ] " << codes << " codes, " << pages << " pages, " << totals << " total lines read back\n";
    for (const QString& p : silent) std::cout << "[ no page  ] " << p.toStdString() << "\n";
    EXPECT_GT(pages, 100);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

// Each payment once, each sum in its own currency: the payment lists total
// the payments (one of 100.43 lei and one of 30,000.00 EUR settle two
// invoices each) and what they allocated, per currency.
TEST_F(EveryCodeTotals, PaymentListsCountEachPaymentOnce) {
    auto* s = frmListeFurnizori_PerFin();
    const auto paid = [&](const QString& cur) {
        return sql(QStringLiteral("select sum(x.val_mon) from doc x where x.tip_doc = 'P_Banca' and x.data_anulare is null "
                                  "and x.moneda = '%1' and x.data_doc between '2026-01-01' and '2026-02-28' and exists "
                                  "(select 1 from doc_fin f join doc d on d.data_doc = f.data_doc_com and d.tip_doc = "
                                  "f.tip_doc_com and d.nr_doc = f.nr_doc_com and d.data_anulare is null join tip_doc t on "
                                  "t.tip_doc = d.tip_doc and t.urm_plata where f.data_doc_fin = x.data_doc and "
                                  "f.tip_doc_fin = x.tip_doc and f.nr_doc_fin = x.nr_doc)")
                       .arg(cur));
    };
    const auto allocated = [&](const QString& cur) {
        return sql(QStringLiteral("select sum(f.val_com) from doc_fin f join doc x on x.data_doc = f.data_doc_fin and "
                                  "x.tip_doc = f.tip_doc_fin and x.nr_doc = f.nr_doc_fin and x.data_anulare is null join doc d "
                                  "on d.data_doc = f.data_doc_com and d.tip_doc = f.tip_doc_com and d.nr_doc = f.nr_doc_com and "
                                  "d.data_anulare is null and d.moneda = '%1' join tip_doc t on t.tip_doc = d.tip_doc and "
                                  "t.urm_plata where f.data_doc_fin between '2026-01-01' and '2026-02-28'")
                       .arg(cur));
    };
    for (const QString& code : s->codes()) {
        SCOPED_TRACE(code.toStdString());
        printed.clear();
        run(s, code, fx::kJan1, fx::kFeb28);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QString t = text();
        for (const QString& cur : {QStringLiteral("EUR"), QStringLiteral("Lei")}) {
            const QStringList want = code == QLatin1String("FZPlatiFurnCafC") ? QStringList{paid(cur)}
                                                                                : QStringList{allocated(cur), paid(cur)};
            EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total ") + cur), want) << t.toStdString();
        }
    }
}

// "FurnFactPlati": each invoice's value once however many payments it has,
// a cancelled payment nowhere.
TEST_F(EveryCodeTotals, InvoicesWithTheirPaymentsCountEachInvoiceOnce) {
    auto* s = frmListeFurnizori_PerCom();
    run(s, QStringLiteral("FurnFactPlati"), fx::kJan1, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    const QString docs = QStringLiteral("from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_plata where "
                                        "d.data_anulare is null and d.moneda = '%1' and d.data_doc between '2026-01-01' and "
                                        "'2026-02-28'");
    for (const QString& cur : {QStringLiteral("EUR"), QStringLiteral("Lei")}) {
        const QString value = sql(QStringLiteral("select sum(d.val_mon) ") + docs.arg(cur));
        const QString settled = sql(QStringLiteral("select sum(f.val_com) from doc_fin f join doc x on x.data_doc = "
                                                   "f.data_doc_fin and x.tip_doc = f.tip_doc_fin and x.nr_doc = f.nr_doc_fin "
                                                   "and x.data_anulare is null where f.data_doc_fin <= '2026-02-28' and "
                                                   "(f.data_doc_com, f.tip_doc_com, f.nr_doc_com) in (select d.data_doc, "
                                                   "d.tip_doc, d.nr_doc ") +
                                    docs.arg(cur) + QStringLiteral(")"));
        EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total ") + cur), (QStringList{value, settled}))
            << t.toStdString();
    }
    EXPECT_FALSE(t.contains(QStringLiteral("AVP-8")));  // the cancelled payment
}

// "Platit" of the VAT-on-payment journal and of its summary: the payments in
// EUR apart from those in lei.
TEST_F(EveryCodeTotals, VatOnPaymentJournalsTotalWhatWasPaidPerCurrency) {
    auto* s = frmListeFurnizori_PerCom();
    const auto paid = [&](const QString& cur) {
        return sql(QStringLiteral("select sum(f.val_com) from doc_fin f join doc x on x.data_doc = f.data_doc_fin and "
                                  "x.tip_doc = f.tip_doc_fin and x.nr_doc = f.nr_doc_fin and x.data_anulare is null join doc d "
                                  "on d.data_doc = f.data_doc_com and d.tip_doc = f.tip_doc_com and d.nr_doc = f.nr_doc_com and "
                                  "d.data_anulare is null and d.da_nu_tva_la_incasare and d.moneda = '%1' join tip_doc t on "
                                  "t.tip_doc = d.tip_doc and t.urm_plata where f.data_doc_fin between '2026-02-01' and "
                                  "'2026-02-28'")
                       .arg(cur));
    };
    ASSERT_NE(paid("EUR"), QStringLiteral("0.00"));
    // (a whole month: February, when the EUR invoice was paid)
    printed.clear();
    run(s, QStringLiteral("FurnJurnalCumpTVALaPlata"), fx::kFeb1, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    QString t = text();
    // the EUR line holds only what was paid in EUR; on the lei line "Platit" follows the total and the
    // base and VAT of the three rates
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total EUR")), QStringList{paid("EUR")}) << t.toStdString();
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total Lei")).value(7), paid("Lei")) << t.toStdString();
    printed.clear();
    run(s, QStringLiteral("CentralizatorJurnalCump"), fx::kFeb1, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    t = text();
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("platit EUR")), QStringList{paid("EUR")}) << t.toStdString();
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("platit Lei")), QStringList{paid("Lei")});
}

// "FurnSold408": the notes not invoiced per currency, the lei column in lei.
TEST_F(EveryCodeTotals, NotesNotInvoicedTotalPerCurrency) {
    auto* s = frmListeFurnLaData();
    run(s, QStringLiteral("FurnSold408"), fx::kFeb28, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    const QString notes = QStringLiteral("from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) where d.tip_doc = "
                                         "'AVZ_F' and p.conts = '408' and d.data_anulare is null");
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total EUR")),
              QStringList{sql(QStringLiteral("select sum(p.cant * p.pret) ") + notes + QStringLiteral(" and d.moneda = 'EUR'"))})
        << t.toStdString();
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total Lei")),
              (QStringList{sql(QStringLiteral("select sum(p.cant * p.pret) ") + notes + QStringLiteral(" and d.moneda = 'Lei'")),
                           sql(QStringLiteral("select sum(round(p.cant * p.pret * d.curs, 2)) ") + notes)}));
}
