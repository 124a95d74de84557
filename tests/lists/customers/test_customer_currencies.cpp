// The customer pages that mixed two currencies or counted a document more
// than once, read back from the PDF and matched to the cent with SQL over the
// base tables, on the fixture of figures_fixture.h (a customer with a lei
// invoice collected in three odd parts across January and February, an EUR
// invoice at 5.0 collected in February, a cancelled invoice and collection):
// the runs in lei, the year letter in lei, each invoice once beside its
// collections, the agents' list with customers apart from suppliers, the top
// lists and discounts in lei, and the chooser's prints that read their own
// period.
#include "lists/customers/u_frmListClienti_FNeinc.h"
#include "lists/customers/u_frmListClientiSmall.h"
#include "lists/customers/u_frmList_Clienti_Emise.h"
#include "lists/customers/u_frmList_Clienti_Vinzari.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include "figures_test.h"

#include "qstring_print.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace fx = kvo::test::figures;
using kvo::db::Decimal;
using kvo::test::amountsIn;
using kvo::test::amountsOnLine;
using kvo::test::linesWith;

namespace {

// The amounts of the last line that starts with "Total" and prints amounts:
// the report's own total row, after the group totals.
QStringList reportTotal(const QString& text) {
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (l.trimmed().startsWith(QStringLiteral("Total")) && !amountsIn(l).isEmpty()) out = amountsIn(l);
    return out;
}

}  // namespace

// A second customer beside the fixture's, in January 2026: a lei and an EUR
// invoice (5.0) of an article with a producer, each partly collected; a
// delivery note in lei (10.00) and one in EUR (20.00); three invoices whose
// currency is the national one spelled 'lei', 'RON' and empty.
const char* const kExtra = R"sql(
INSERT INTO partener (partener, da_nu_furnizor, da_nu_client, da_nu_persoana_juridica, cod_cci, discontinued)
VALUES ('Fix Client Doi SRL', false, true, true, 'RO9000004', false);
INSERT INTO articol (articol, um, cod_art, producator) VALUES ('Fix Articol Prod', 'buc', 'FX02', 'FixProd');
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 da_nu_tva_la_incasare, data_anulare, magazie_sursa, operator) VALUES
('2026-01-07', 'FactCI', 'FXD-1', 'Fix Client Doi SRL', 'Lei', 1, 121.00, '2026-02-06', '4111', '4111.01', false, NULL, NULL, 'KVO'),
('2026-01-08', 'FactCI', 'FXD-2', 'Fix Client Doi SRL', 'EUR', 5.0, 242.00, '2026-02-07', '4111', '4111.02', false, NULL, NULL, 'KVO'),
('2026-01-12', 'B_Banca', 'FXDI-1', 'Fix Client Doi SRL', 'Lei', 1, 21.00, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-13', 'B_Banca', 'FXDI-2', 'Fix Client Doi SRL', 'EUR', 5.0, 42.00, NULL, '5124', '5124.01', false, NULL, NULL, 'KVO'),
('2026-01-14', 'AVZ_C', 'FXV-1', 'Fix Client Doi SRL', 'Lei', 1, 10.00, NULL, NULL, NULL, false, NULL, 'FX', 'KVO'),
('2026-01-15', 'AVZ_C', 'FXV-2', 'Fix Client Doi SRL', 'EUR', 5.0, 20.00, NULL, NULL, NULL, false, NULL, 'FX', 'KVO'),
('2026-01-09', 'FactCI', 'FXN-L', 'Fix Client Doi SRL', 'lei', 1, 10.00, '2026-02-08', '4111', '4111.01', false, NULL, NULL, 'KVO'),
('2026-01-09', 'FactCI', 'FXN-R', 'Fix Client Doi SRL', 'RON', 1, 20.00, '2026-02-08', '4111', '4111.01', false, NULL, NULL, 'KVO'),
('2026-01-09', 'FactCI', 'FXN-E', 'Fix Client Doi SRL', '', 1, 30.00, '2026-02-08', '4111', '4111.01', false, NULL, NULL, 'KVO');
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) VALUES
('2026-01-07', 'FactCI', 'FXD-1', 1, 'Fix Articol Prod', 1, 100, 21),
('2026-01-08', 'FactCI', 'FXD-2', 1, 'Fix Articol Prod', 1, 200, 21),
('2026-01-14', 'AVZ_C', 'FXV-1', 1, 'Fix Articol', 10, 1, 21),
('2026-01-15', 'AVZ_C', 'FXV-2', 1, 'Fix Articol', 1, 20, 0);
INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
('2026-01-12', 'B_Banca', 'FXDI-1', '2026-01-07', 'FactCI', 'FXD-1', 21.00),
('2026-01-13', 'B_Banca', 'FXDI-2', '2026-01-08', 'FactCI', 'FXD-2', 42.00);
)sql";
const QString kCustomer2 = QStringLiteral("Fix Client Doi SRL");

class CustomerCurrencies : public kvo::test::FiguresTest {
protected:
    static void SetUpTestSuite() {
        FiguresTest::SetUpTestSuite();
        dbs->exec(dbs->company(), kExtra);
    }
    // A page of a project printed straight from `sql` as its data
    // connection `connection`, at the shared period row set to `from` ..
    // `to` (documents and payments); its text.
    QString printOf(const QString& project, const QString& page, const QString& connection, const QString& sql,
                    const QDate& from, const QDate& to) {
        dmKvo->conKvo.exec(QStringLiteral("update data_list set data_incep = '%1', data_sf = '%2', data_incep_f = '%1', "
                                          "data_sf_f = '%2'")
                               .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
        kvo::report::ReportProject p(QStringLiteral("rpt_kvo\\") + project);
        kvo::db::Query rows, period, eu;
        for (auto& [q, text] : {std::pair<kvo::db::Query*, QString>{&rows, sql},
                                std::pair<kvo::db::Query*, QString>{&period, QStringLiteral("select * from data_list_curent")},
                                std::pair<kvo::db::Query*, QString>{&eu, QStringLiteral("select * from eu")}}) {
            q->setConnection(&dmKvo->conKvo);
            q->setSql(text);
            q->open();
        }
        p.setDataConnection(connection, &rows);
        p.setDataConnection(QStringLiteral("RvCon_data_list"), &period);
        p.setDataConnection(QStringLiteral("RvCon_eu"), &eu);
        const QString file = tmp.filePath(QStringLiteral("page.pdf"));
        p.renderToPdf(page, file);
        return kvo::test::pdfText(file);
    }
    // An independent figure in lei: the open documents' `what` (val_mon or
    // rest) of the fixture's customer, the EUR ones at the fixture's 5.0.
    QString openLei(const QString& what, const QDate& d) {
        const Decimal lei = Decimal::fromString(sql(fx::openSql("urm_incasare", "Lei", what, d, d)));
        const Decimal eur = Decimal::fromString(sql(fx::openSql("urm_incasare", "EUR", what, d, d)));
        return (lei + eur * Decimal::fromString(QStringLiteral("5"))).toString(2);
    }
};

// "Conversie Lei": the lei totals add lei only, never the columns left in
// the document's currency.
TEST_F(CustomerCurrencies, RunsInLeiTotalOnlyLei) {
    auto* f = frmListClienti_FNeinc();
    struct Case {
        const char* code;
        QStringList figures;  // of the total row
    };
    const QString rest = openLei("rest", fx::kJan31), val = openLei("val_mon", fx::kJan31);
    ASSERT_NE(rest, sql(fx::openSql("urm_incasare", "Lei", "rest", fx::kJan31, fx::kJan31)));  // EUR is open
    for (const Case& c : {Case{"CLFNeincGrCliCliC", {rest}}, Case{"CLFNeincGrCliCliD", {rest}},
                          Case{"CLFNeincGrFactCliD", {val, rest}}}) {
        SCOPED_TRACE(c.code);
        printed.clear();
        f->chbLei->setChecked(true);
        run(f, QString::fromLatin1(c.code), fx::kJan31, fx::kJan31, {fx::kCustomer});
        f->chbLei->setChecked(false);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QString t = text();
        EXPECT_EQ(lei.value(0), QStringLiteral("-Conversie Lei-"));
        EXPECT_TRUE(linesWith(t, QStringLiteral(" EUR")).filter(QStringLiteral("Total")).isEmpty()) << t.toStdString();
        ASSERT_FALSE(linesWith(t, QStringLiteral("Total Lei")).isEmpty()) << t.toStdString();
        EXPECT_EQ(reportTotal(t), c.figures) << t.toStdString();
    }
}

// The year letter in lei: the lei flag, "-Conversie Lei-", totals in lei,
// and a heading of the year's movements.
TEST_F(CustomerCurrencies, YearLetterInLei) {
    auto* f = frmListClienti_FNeinc();
    f->chbLei->setChecked(true);
    run(f, QStringLiteral("CLExtrConfirmSoldC_R"), fx::kFeb28, fx::kFeb28, {fx::kCustomer});
    f->chbLei->setChecked(false);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    EXPECT_EQ(printed[0].page, QStringLiteral("ExtrConfSoldC_Rulaje"));
    EXPECT_EQ(lei.value(0), QStringLiteral("-Conversie Lei-"));
    const QString t = text();
    EXPECT_TRUE(t.contains(QStringLiteral("-Conversie Lei-"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("rulaje din 01.01.2026 pana la 28.02.2026"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Documente pana la 31.12.2025"))) << t.toStdString();
    EXPECT_TRUE(linesWith(t, "Total " + fx::kCustomer + " EUR").isEmpty()) << t.toStdString();
    // opening, invoiced, collected and closing in lei, at each document's rate
    const QString docs = QStringLiteral("from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_incasare where "
                                        "d.partener = '%1' and d.data_anulare is null ")
                             .arg(fx::kCustomer);
    const QString inv = sql("select sum(d.val_mon * d.curs) " + docs + "and d.data_doc between '2026-01-01' and '2026-02-28'");
    const QString col = sql(QStringLiteral("select sum(f.val_com * d.curs) from doc_fin f join doc d on d.nr_doc = f.nr_doc_com "
                                           "and d.tip_doc = f.tip_doc_com join doc x on x.nr_doc = f.nr_doc_fin and x.tip_doc = "
                                           "f.tip_doc_fin and x.data_anulare is null where d.partener = '%1' and "
                                           "d.data_anulare is null and f.data_doc_fin <= '2026-02-28'")
                                .arg(fx::kCustomer));
    const QStringList a = amountsOnLine(t, "Total " + fx::kCustomer + " Lei");
    ASSERT_EQ(a.size(), 4) << t.toStdString();
    EXPECT_EQ(a[0], QStringLiteral("0.00"));
    EXPECT_EQ(a[1], inv);
    EXPECT_EQ(a[2], col);
    EXPECT_EQ(a[3], (Decimal::fromString(inv) - Decimal::fromString(col)).toString(2));
}

// An invoice settled by three collections is counted once beside them.
TEST_F(CustomerCurrencies, IssuedInvoicesWithTheirCollectionsCountEachInvoiceOnce) {
    auto* e = frmList_Clienti_Emise();
    run(e, QStringLiteral("CLFEmIncas"), fx::kJan1, fx::kFeb28, {fx::kCustomer});
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    for (const char* m : {"EUR", "Lei"}) {
        SCOPED_TRACE(m);
        const QString cur = QString::fromLatin1(m);
        const QStringList a = amountsOnLine(t, "Total " + fx::kCustomer + " " + cur);
        ASSERT_EQ(a.size(), 3) << t.toStdString();
        const QString where = QStringLiteral("where d.partener = '%1' and d.moneda = '%2' and d.data_anulare is null and "
                                             "d.data_doc between '2026-01-01' and '2026-02-28'")
                                  .arg(fx::kCustomer, cur);
        const QString invoiced =
            sql("select sum(d.val_mon) from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_incasare " + where);
        EXPECT_EQ(a[0], invoiced);
        // the collections and the open rest make up the invoices again
        EXPECT_EQ(a[1], invoiced);
    }
}

// What customers owe and what is owed to suppliers are totalled apart.
TEST_F(CustomerCurrencies, AgentsListTotalsCustomersApartFromSuppliers) {
    auto* v = frmListClienti_FNeincV();
    run(v, QStringLiteral("CLVanzCsC25R17"), fx::kFeb28, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    for (const char* m : {"EUR", "Lei"}) {
        const QString cur = QString::fromLatin1(m);
        Decimal both;
        for (const auto& [side, flag] : {std::pair{QString("Clienti"), QString("urm_incasare")},
                                         std::pair{QString("Furnizori"), QString("urm_plata")}}) {
            SCOPED_TRACE((side + " " + cur).toStdString());
            const QString docs = QStringLiteral("from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.%1 where "
                                                "o_moneda(d.moneda) = '%2' and d.data_anulare is null and d.data_doc <= "
                                                "'2026-02-28'")
                                     .arg(flag, cur);
            const QString settled = QStringLiteral(
                "(select sum(f.val_com) from doc_fin f join doc x on x.data_doc = f.data_doc_fin and x.tip_doc = f.tip_doc_fin "
                "and x.nr_doc = f.nr_doc_fin and x.data_anulare is null where f.data_doc_com = d.data_doc and f.tip_doc_com = "
                "d.tip_doc and f.nr_doc_com = d.nr_doc and f.data_doc_fin <= '2026-02-28')");
            const QString val = sql("select sum(d.val_mon) " + docs);
            both += Decimal::fromString(val);
            EXPECT_EQ(amountsOnLine(t, "Total " + side + " " + cur),
                      (QStringList{val, sql("select sum(d.val_mon - coalesce(" + settled + ", 0)) " + docs)}))
                << t.toStdString();
        }
        // no total adds the two sides
        for (const QString& l : linesWith(t, QStringLiteral("Total")))
            EXPECT_NE(amountsIn(l).value(0), both.toString(2)) << l.toStdString();
    }
}

// The agents' top lists and the discounts total in lei, values of EUR lines
// brought to lei at the document's rate.
TEST_F(CustomerCurrencies, TopListsAndDiscountsInLei) {
    auto* s = frmList_Clienti_Vinzari();
    const QString lines = QStringLiteral(
        "from doc_poz p join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc join tip_doc t "
        "on t.tip_doc = d.tip_doc and t.urm_incasare where d.data_anulare is null and d.data_doc between '2026-01-01' and "
        "'2026-01-31'");
    for (const char* code : {"CLVanzTopCsProC30R10", "CLVanzTopCsProCl"}) {
        SCOPED_TRACE(code);
        printed.clear();
        run(s, QString::fromLatin1(code), fx::kJan1, fx::kJan31);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QStringList a = amountsOnLine(text(), QStringLiteral("Total Lei"));
        ASSERT_EQ(a.size(), 2) << text().toStdString();
        EXPECT_EQ(a[1], sql("select sum(round(p.cant * p.pret * d.curs, 2)) " + lines)) << text().toStdString();
    }
    // the EUR line sold at a discount: charged 800.00 EUR, 880.00 EUR at the correct price
    dmKvo->conKvo.exec(QStringLiteral("update doc_poz set proc_discount_aplicat = 10, pret_corect = 880 where nr_doc = 'FXC-2'"));
    struct Restore {
        ~Restore() {
            dmKvo->conKvo.exec(
                QStringLiteral("update doc_poz set proc_discount_aplicat = null, pret_corect = null where nr_doc = 'FXC-2'"));
        }
    } restore;
    for (const char* code : {"CLVanzRabat", "CLVanzRabatC"}) {
        SCOPED_TRACE(code);
        printed.clear();
        run(s, QString::fromLatin1(code), fx::kJan1, fx::kJan31);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        const QStringList a = amountsOnLine(text(), QStringLiteral("Total Lei"));
        ASSERT_EQ(a.size(), 4) << text().toStdString();
        // quantity, value at the correct price, discount, value charged: all in lei
        EXPECT_EQ(a.mid(1), (QStringList{"4400.00", "400.00", "4000.00"})) << text().toStdString();
    }
}

// The chooser's prints of the classic screens read the period their heading
// shows with their rows: a second print shows its own period.
TEST_F(CustomerCurrencies, ChooserPrintsShowTheirOwnPeriod) {
    const auto setShared = [](const char* d) {
        dmKvo->conKvo.exec(QStringLiteral("update data_list set data_sf = '%1', data_sf_f = '%1'").arg(QString::fromLatin1(d)));
    };
    for (const auto& [key, code] : {std::pair{QString("frmListRestIncasatEfecte"), QString("CLFNeincCliEfecteC")},
                                    std::pair{QString("frmListRestIncasatEfecte"), QString("CLFNeincCliEfecteD")},
                                    std::pair{QString("frmListRestPlEfecte"), QString("FZFNeplFurnEfecteC")}}) {
        SCOPED_TRACE(code.toStdString());
        chooser.code = code;
        QObject* screen = kvo::screens::instance(key);
        for (const auto& [stored, shown] : {std::pair{"2026-01-31", "31.01.2026"}, std::pair{"2026-02-28", "28.02.2026"}}) {
            setShared(stored);
            printed.clear();
            ASSERT_TRUE(kvo::screens::runAction(key + QStringLiteral(".chooserPrint"), *screen));
            ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
            EXPECT_TRUE(text().contains(QStringLiteral("pana la ") + QString::fromLatin1(shown))) << text().toStdString();
        }
    }
}

// The delivery notes total per currency; the notes at cost in lei.
TEST_F(CustomerCurrencies, DeliveryNotesTotalPerCurrency) {
    const QString where = QStringLiteral(" where partener = 'Fix Client Doi SRL'");
    for (const char* page : {"CLAvExpClientProdusD", "CLAvExpClientProdusC", "CLAvExpClientPctLucruC", "CLAvExpClientPctLucruD",
                             "CLAvExpProdusClientD", "CLAvExpProdusClientC", "CLAvExpCritProdusC", "CLAvExp",
                             "AvFaraFacturare"}) {
        SCOPED_TRACE(page);
        const QString t = printOf(QStringLiteral("Rv_Clienti_Emise.rav"), QString::fromLatin1(page),
                                  QStringLiteral("RvCon_dsview_avize"),
                                  "select *, null::varchar as adresa_punct_lucru from view_avize" + where + " order by loc, partener, articol, data_doc, nr_doc",
                                  fx::kJan1, fx::kJan31);
        EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total Lei")).value(0), QStringLiteral("10.00")) << t.toStdString();
        EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total EUR")).value(0), QStringLiteral("20.00")) << t.toStdString();
    }
    const QString t = printOf(QStringLiteral("Rv_Clienti_Emise.rav"), QStringLiteral("CLAvExpMagCost"),
                              QStringLiteral("RvCon_dsavize_pret_cost"),
                              TfrmList_Clienti_Emise::avizePretCostSql(QStringLiteral(" and doc.partener = 'Fix Client Doi SRL'")) +
                                  " order by magazie_dest, data_doc, nr_doc",
                              fx::kJan1, fx::kJan31);
    // the notes' value in lei: 10.00 + 20.00 EUR at 5.0
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total Lei")).value(0), QStringLiteral("110.00")) << t.toStdString();
}

// The producers' lists total per account and currency.
TEST_F(CustomerCurrencies, ProducerListsTotalPerCurrency) {
    for (const bool detailed : {true, false}) {
        SCOPED_TRACE(detailed);
        kvo::db::Query q;
        dmKvo->conKvo.exec(QStringLiteral("update data_list set data_sf = '2026-01-31', data_sf_f = '2026-01-31'"));
        const QString sql = TfrmListClienti_FNeinc::producerSelect(detailed)
                                .replace(QStringLiteral(":pproducator1"), QStringLiteral("'FixProd'"))
                                .replace(QStringLiteral(":pproducator"), QStringLiteral("'FixProd'"));
        const QString t = printOf(QStringLiteral("Rv_FNeincCliD.rav"), detailed ? "FNeincCliDProd" : "FNeincCliCProd",
                                  detailed ? "RvCon_dsdoc_com_rest_prod" : "RvCon_dsdoc_com_rest_prod_sum", sql, fx::kJan31,
                                  fx::kJan31);
        // collected: 21.00 lei and 42.00 EUR
        const QString group = detailed ? QString() : QStringLiteral("4111 ");
        const QStringList lei = kvo::test::lastAmountsOnLine(t, "Total " + group + "Lei");
        const QStringList eur = kvo::test::lastAmountsOnLine(t, "Total " + group + "EUR");
        EXPECT_TRUE(lei.contains(QStringLiteral("21.00"))) << t.toStdString();
        EXPECT_TRUE(eur.contains(QStringLiteral("42.00"))) << t.toStdString();
        EXPECT_FALSE(lei.contains(QStringLiteral("63.00")) || eur.contains(QStringLiteral("63.00"))) << t.toStdString();
    }
}

// The price deviations add no unit prices, and total the lei values in lei.
TEST_F(CustomerCurrencies, PriceDeviationsTotalLeiValuesOnly) {
    dmKvo->conKvo.exec(QStringLiteral("update doc_poz set proc_discount_aplicat = 10, pret_corect = 250 where nr_doc = 'FXD-2'"));
    const QString t = printOf(QStringLiteral("Rv_AbateriAdaosDiscount.rav"), QStringLiteral("Report1"),
                              QStringLiteral("RvCon_dsView_discount_abateri"),
                              QStringLiteral("select * from view_doc_poz_abatere where partener = 'Fix Client Doi SRL' and "
                                             "proc_discount_aplicat <> 0 order by data_doc, tip_doc, nr_doc, scv"),
                              fx::kJan1, fx::kJan31);
    dmKvo->conKvo.exec(QStringLiteral("update doc_poz set proc_discount_aplicat = null, pret_corect = null where nr_doc = 'FXD-2'"));
    // 200.00 EUR at 5.0; neither 200 nor 250 (unit prices) is totalled
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total Lei")), QStringList{QStringLiteral("1000.00")}) << t.toStdString();
}

// The journal of VAT on collection totals its lei columns in lei, never the
// collected sums of invoices in another currency.
TEST_F(CustomerCurrencies, JournalOfVatOnCollectionTotalsInLei) {
    const QString t = printOf(QStringLiteral("Rv_Jurnale_Vinzari.rav"), QStringLiteral("CLJurnVIncas"),
                              QStringLiteral("RvCon_dsview_jurnal_vinz_incas"),
                              QStringLiteral("select * from view_jurnal_vinz_incas order by eu_punct_lucru, data_doc, nr_doc"),
                              fx::kJan1, fx::kJan31);
    const QStringList total = kvo::test::lastAmountsOnLine(t, QStringLiteral("Total Lei"));
    // the VAT of every rate, then the VAT due, last
    ASSERT_EQ(total.size(), 8) << t.toStdString();
    EXPECT_EQ(total.last(), sql(QStringLiteral("select sum(val_tva_exigibila) from view_jurnal_vinz_incas")));
}

// The national currency is one currency however a document spells it.
TEST_F(CustomerCurrencies, NationalCurrencySpellingsTotalAsOne) {
    auto* f = frmListClienti_FNeinc();
    run(f, QStringLiteral("CLFNeincCliD"), fx::kJan31, fx::kJan31, {kCustomer2});
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    const QString t = text();
    // 100.00 of FXD-1 and the three invoices of 10.00, 20.00 and 30.00
    EXPECT_EQ(kvo::test::lastAmountsOnLine(t, QStringLiteral("Total Lei")), (QStringList{"181.00", "160.00"})) << t.toStdString();
    for (const char* other : {"Total RON", "Total lei"}) EXPECT_TRUE(linesWith(t, QString::fromLatin1(other)).isEmpty()) << t.toStdString();
    // the report engine keys the sums the same way: rows that carry the stored spellings
    const QString raw = printOf(QStringLiteral("Rv_FNeincCliD.rav"), QStringLiteral("FNeincCliD"),
                                QStringLiteral("RvCon_dsview_doc_com_rest"),
                                QStringLiteral("select d.moneda, v.* from view_doc_com_rest v join doc d on d.data_doc = v.data_doc "
                                               "and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc where v.partener = "
                                               "'Fix Client Doi SRL' and v.rest_mon_com <> 0 order by d.moneda, v.data_doc"),
                                fx::kJan31, fx::kJan31);
    EXPECT_EQ(kvo::test::lastAmountsOnLine(raw, QStringLiteral("Total Lei")), (QStringList{"181.00", "160.00"}))
        << raw.toStdString();
    // the demo data spells it one way
    EXPECT_EQ(sql(QStringLiteral("select count(*) from doc where moneda is distinct from 'Lei' and o_moneda(moneda) = 'Lei' "
                                 "and nr_doc not like 'FXN-%'")),
              QStringLiteral("0.00"));
}

// A lei figure of an amount in a currency that has no rate published up to
// its day is refused, naming the currency and the day: the amount is never
// taken as lei (every lei column of the lists converts through this rate).
// The national currency needs no rate, however it is spelled.
TEST_F(CustomerCurrencies, AMissingRateIsRefusedByNameNeverTakenAsOne) {
    for (const char* spelling : {"' ron'", "'LEU'", "''", "NULL"})
        EXPECT_EQ(sql(QStringLiteral("select o_curs_la_data(%1, '2026-01-15')").arg(QLatin1String(spelling))),
                  QStringLiteral("1.00"))
            << spelling;
    auto& c = dmKvo->conKvo;
    c.exec(QStringLiteral("begin"));
    c.exec(QStringLiteral("insert into curs (data_curs, moneda, curs_bnr) values ('2026-03-02', 'CHF', 5.25)"));
    EXPECT_EQ(sql(QStringLiteral("select o_curs_la_data('CHF', '2026-03-31')")), QStringLiteral("5.25"));
    QString refused;
    try {
        sql(QStringLiteral("select o_curs_la_data('CHF', '2026-03-01')"));
    } catch (const kvo::db::DbError& e) {
        refused = e.message();
    }
    c.exec(QStringLiteral("rollback"));
    EXPECT_TRUE(refused.contains(QStringLiteral("CHF")) && refused.contains(QStringLiteral("01.03.2026")))
        << refused.toStdString();
}
