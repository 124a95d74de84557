// Amounts of several currencies on one page: a table column names the
// column that holds its currency and the totals come one line per currency
// (groups, summary); a band printed per currency; the refusal of a page that
// would add two currencies; iif() for a run converted to lei; a document
// group (one letter per partner) that closes each letter with its own
// totals and signatures and numbers its own pages. Read back from the PDF.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "db_suite_test.h"
#include "test_connection.h"
#include "pdf_readback.h"
#include "reconcile.h"
#include "test_db.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvo::report;
using kvo::db::Connection;
using kvo::db::Query;
using kvo::test::amountsOnLine;
using kvo::test::linesWith;

namespace {

// Two partners; ACME owes in EUR and in lei, Beta in lei only. The EUR
// amounts add to 1,800.00, the lei ones to 12,330.30 (ACME 2,330.30).
const char* kRows =
    "select * from (values "
    "('ACME SRL', 'EUR', 'F1', 1000.00::numeric(18,2), 5000.00::numeric(18,2)), "
    "('ACME SRL', 'EUR', 'F2', 800.00, 4000.00), "
    "('ACME SRL', 'Lei', 'F3', 2000.10, 2000.10), "
    "('ACME SRL', 'Lei', 'F4', 330.20, 330.20), "
    "('Beta SA', 'Lei', 'F5', 10000.00, 10000.00)) as t(partener, moneda, nr_doc, val_mon, val_lei) "
    "order by partener, moneda, nr_doc";

class ReportCurrencies : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        conn = new Connection(kvo::test::settingsFor(dbs->company()));
    }
    static void TearDownTestSuite() {
        delete conn;
        DbSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        rows.setConnection(conn);
        rows.setSql(QString::fromLatin1(kRows));
        semn.setConnection(conn);
        semn.setSql(QStringLiteral("select 'Director'::text as functie, 'Ion Pop'::text as nume"));
    }

    // A project of one page whose body is `body` over the connection "R".
    QString project(const QString& body, const QString& pageAttrs = QStringLiteral("orientation=\"landscape\"")) {
        const QString path = tmp.filePath(QStringLiteral("p%1.rav").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("<report-project><page name=\"P\" connection=\"R\" %1>%2</page>"
                               "</report-project>")
                    .arg(pageAttrs, body)
                    .toUtf8());
        return path;
    }
    QString render(const QString& path, const QHash<QString, QString>& params = {}, RenderInfo* info = nullptr) {
        ReportProject rv(path);
        rv.setDataConnection(QStringLiteral("R"), &rows);
        rv.setDataConnection(QStringLiteral("S"), &semn);
        for (auto it = params.cbegin(); it != params.cend(); ++it) rv.setParam(it.key(), it.value());
        const QString pdf = tmp.filePath(QStringLiteral("out.pdf"));
        const RenderInfo r = rv.renderToPdf(QStringLiteral("P"), pdf);
        if (info) *info = r;
        return kvo::test::pdfText(pdf);
    }
    QString errorOf(const QString& path) {
        try {
            render(path);
        } catch (const ReportError& e) {
            return e.message();
        }
        return QString();
    }

    static Connection* conn;
    QTemporaryDir tmp;
    Query rows, semn;
    int n = 0;
};

Connection* ReportCurrencies::conn = nullptr;

const char* kTable = R"x(<table currency="%1">
  <column field="nr_doc" caption="Nr." width="30"/>
  <column field="moneda" caption="Moneda" width="30"/>
  <column field="val_mon" caption="Valoare" width="40" format="#,##0.00" sum="true"/>
  <column field="val_lei" caption="Valoare lei" width="40" format="#,##0.00" sum="true" currency="%1"/>
</table>)x";

}  // namespace

TEST_F(ReportCurrencies, TableTotalsOneLinePerCurrency) {
    const QString text = render(project(QString::fromLatin1(kTable).arg(QStringLiteral("moneda"))));
    // the report's totals: one line per currency, never 14,130.30
    EXPECT_EQ(amountsOnLine(text, QStringLiteral("Total EUR")), (QStringList{"1800.00", "9000.00"})) << text.toStdString();
    EXPECT_EQ(amountsOnLine(text, QStringLiteral("Total Lei")), (QStringList{"12330.30", "12330.30"}));
    EXPECT_FALSE(text.contains(QStringLiteral("14,130.30")));
    EXPECT_EQ(linesWith(text, QStringLiteral("Total")).size(), 2);
}

TEST_F(ReportCurrencies, GroupTotalsSplitByCurrencyUnlessTheGroupIsTheCurrency) {
    // by partner: ACME's footer has a line per currency, Beta's one
    const QString byPartner = render(project(QStringLiteral("<group field=\"partener\"/>") +
                                             QString::fromLatin1(kTable).arg(QStringLiteral("moneda"))));
    EXPECT_EQ(amountsOnLine(byPartner, QStringLiteral("Total ACME SRL EUR")), (QStringList{"1800.00", "9000.00"}));
    EXPECT_EQ(amountsOnLine(byPartner, QStringLiteral("Total ACME SRL Lei")), (QStringList{"2330.30", "2330.30"}));
    EXPECT_EQ(amountsOnLine(byPartner, QStringLiteral("Total Beta SA Lei")), (QStringList{"10000.00", "10000.00"}));
    EXPECT_EQ(linesWith(byPartner, QStringLiteral("Total Beta SA")).size(), 1);
    // by currency (the rows sorted so): one line per group, no second name
    rows.close();
    rows.setSql(QString::fromLatin1(kRows).replace(QStringLiteral("order by partener, moneda"), QStringLiteral("order by moneda, partener")));
    const QString byCurrency = render(project(QStringLiteral("<group field=\"moneda\"/>") +
                                              QString::fromLatin1(kTable).arg(QStringLiteral("moneda"))));
    EXPECT_EQ(linesWith(byCurrency, QStringLiteral("Total EUR")).size(), 2);  // the group's line and the report's
    EXPECT_FALSE(byCurrency.contains(QStringLiteral("Total EUR EUR")));
    EXPECT_EQ(amountsOnLine(byCurrency, QStringLiteral("Total Lei"), 1), (QStringList{"12330.30", "12330.30"}));
    // the currency of a run that may be converted to lei, grouped by the
    // document's currency: the group's line names it once ("Total EUR"),
    // and in a run converted to lei it says the lei ("Total EUR Lei")
    const QString iifPath = project(QStringLiteral("<group field=\"moneda\"/>") +
                                    QString::fromLatin1(kTable).arg(QStringLiteral("iif(@ConversieLei, 'Lei', moneda)")));
    const QString byCurrencyIif = render(iifPath);
    EXPECT_FALSE(byCurrencyIif.contains(QStringLiteral("Total EUR EUR"))) << byCurrencyIif.toStdString();
    EXPECT_EQ(linesWith(byCurrencyIif, QStringLiteral("Total EUR")).size(), 2);
    const QString inLei = render(iifPath, {{QStringLiteral("ConversieLei"), QStringLiteral("-Conversie Lei-")}});
    EXPECT_EQ(linesWith(inLei, QStringLiteral("Total EUR Lei")).size(), 1) << inLei.toStdString();
    EXPECT_FALSE(inLei.contains(QStringLiteral("Total EUR EUR")));
}

TEST_F(ReportCurrencies, AnAmountWhoseCurrencyCannotBeToldIsRefused) {
    const QString plain = QStringLiteral(R"x(<table>
      <column field="nr_doc" width="30"/><column field="val_mon" caption="Valoare" width="40" sum="true"/></table>)x");
    const QString err = errorOf(project(plain));
    EXPECT_TRUE(err.contains(QStringLiteral("Pagina \"P\"")) && err.contains(QStringLiteral("totalizeaza coloana \"Valoare\" (val_mon) "
                                                                                           "fara sa spuna in ce moneda este")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("atributul \"currency\"")));
    // the rows need no column named moneda... for the refusal: a view with no
    // currency column at all is refused the same (the field name is not trusted)
    rows.close();
    rows.setSql(QStringLiteral("select nr_doc, val_mon as valoare from (") + QString::fromLatin1(kRows) + QStringLiteral(") x"));
    EXPECT_TRUE(errorOf(project(QStringLiteral("<detail height=\"5\"/><summary><expr value=\"sum(valoare)\"/></summary>")))
                    .contains(QStringLiteral("totalizeaza coloana sum(valoare)")));
    // quantities are no amounts; the page's own declaration of lei is enough
    EXPECT_EQ(errorOf(project(QStringLiteral("<detail height=\"5\"/><summary><expr value=\"sum(valoare)\"/></summary>"),
                              QStringLiteral("quantities=\"valoare\""))),
              QString());
    EXPECT_EQ(errorOf(project(QStringLiteral("<detail height=\"5\"/><summary><expr value=\"sum(valoare)\"/></summary>"),
                              QStringLiteral("currency=\"'Lei'\""))),
              QString());
    // a currency column the page names must be one the dataset selects
    EXPECT_TRUE(errorOf(project(QStringLiteral(R"x(<table currency="moneda"><column field="nr_doc" width="30"/><column field="valoare" width="40" sum="true"/></table>)x")))
                    .contains(QStringLiteral("Campul \"moneda\" nu exista")));
    // the page's currency is a declaration: a fixed text
    EXPECT_TRUE(errorOf(project(QStringLiteral("<detail height=\"5\"/>"), QStringLiteral("currency=\"moneda\"")))
                    .contains(QStringLiteral("text fix")));
    rows.close();
    rows.setSql(QString::fromLatin1(kRows).replace(QStringLiteral("order by partener, moneda"), QStringLiteral("order by moneda, partener")));
    // a group by currency makes its own footer sums safe
    EXPECT_EQ(errorOf(project(QStringLiteral(
                  "<group field=\"moneda\"><footer><expr value=\"'Total ' + moneda + ' ' + sum(val_mon)\"/></footer></group>"
                  "<detail height=\"5\"/>"))),
              QString());
    // amounts in lei whatever the row's currency say so with a fixed currency
    const QString lei = render(project(QStringLiteral(R"x(<table currency="'Lei'">
      <column field="nr_doc" width="30"/><column field="val_lei" width="40" format="#,##0.00" sum="true"/></table>)x")));
    EXPECT_EQ(amountsOnLine(lei, QStringLiteral("Total Lei")), QStringList{"21330.30"});
    // a table summing its first column has no cell left to say "Total" and
    // the currency: refused, never printed as bare figures
    const QString first = errorOf(project(QStringLiteral(R"x(<table currency="'Lei'">
      <column field="val_lei" caption="Valoare lei" width="40" sum="true"/><column field="nr_doc" width="30"/></table>)x")));
    EXPECT_TRUE(first.contains(QStringLiteral("totalizeaza prima sa coloana (\"Valoare lei\")"))) << first.toStdString();
}

TEST_F(ReportCurrencies, AMixedTotalNeverPrints) {
    // a sum that names its currency but stands on a band printing one line:
    // with two currencies met the run stops instead of printing 14,130.30
    const QString planted = QStringLiteral(R"x(<detail height="5"/>
      <summary><expr value="sum(val_mon)" currency="moneda" format="#,##0.00"/></summary>)x");
    const QString err = errorOf(project(planted));
    EXPECT_TRUE(err.contains(QStringLiteral("ar aduna pe un rand sume in monede diferite"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("EUR")) && err.contains(QStringLiteral("Lei")));
    // the national currency's spellings are one currency
    rows.close();
    rows.setSql(QStringLiteral("select * from (values ('A', 'Lei', 1.10::numeric), ('B', 'RON', 2.20), ('C', ' lei', 3.30), ('D', '', 4.40)) "
                               "as t(nr_doc, moneda, val_mon)"));
    const QString one = render(project(QStringLiteral(R"x(<table currency="moneda">
      <column field="nr_doc" width="30"/><column field="val_mon" width="40" format="#,##0.00" sum="true"/></table>)x")));
    EXPECT_EQ(linesWith(one, QStringLiteral("Total")).size(), 1) << one.toStdString();
    EXPECT_EQ(amountsOnLine(one, QStringLiteral("Total Lei")), QStringList{"11.00"});
}

TEST_F(ReportCurrencies, ColumnsOfOneTableInDifferentCurrencies) {
    // the document's currency beside lei: each totals row shows, for its
    // currency, each column's own rows; nothing in lei on the EUR row
    const QString two = QStringLiteral(R"x(<group field="partener"/><table>
      <column field="nr_doc" width="60"/>
      <column field="val_mon" width="40" format="#,##0.00" sum="true" currency="moneda"/>
      <column field="val_lei" width="40" format="#,##0.00" sum="true" currency="'Lei'"/></table>)x");
    const QString text = render(project(two));
    EXPECT_EQ(amountsOnLine(text, QStringLiteral("Total EUR")), QStringList{"1800.00"}) << text.toStdString();
    EXPECT_EQ(amountsOnLine(text, QStringLiteral("Total Lei")), (QStringList{"12330.30", "21330.30"}));
    EXPECT_EQ(amountsOnLine(text, QStringLiteral("Total ACME SRL EUR")), QStringList{"1800.00"});
    EXPECT_EQ(amountsOnLine(text, QStringLiteral("Total ACME SRL Lei")), (QStringList{"2330.30", "11330.30"}));
    // grouped by one of the currencies: "Total Lei" for that group's own
    // currency, "Total Lei EUR" for the other column's (never "Total EUR EUR")
    rows.close();
    rows.setSql(QStringLiteral("select * from (values ('Lei', 'EUR', 'P1', 100.11::numeric, 500.00::numeric), "
                               "('Lei', 'Lei', 'P2', 20.00, 20.00), ('EUR', 'EUR', 'P3', 7.77, 7.77)) "
                               "as t(moneda_fin, moneda, nr_doc, val_com, val_fin)"));
    const QString pay = render(project(QStringLiteral(R"x(<group field="moneda_fin"/><table currency="moneda_fin">
      <column field="nr_doc" width="60"/>
      <column field="val_com" width="40" format="#,##0.00" sum="true" currency="moneda"/>
      <column field="val_fin" width="40" format="#,##0.00" sum="true"/></table>)x")));
    EXPECT_EQ(amountsOnLine(pay, QStringLiteral("Total Lei EUR")), QStringList{"100.11"}) << pay.toStdString();
    // (the group's lines: "Total Lei EUR", then "Total Lei")
    EXPECT_EQ(amountsOnLine(pay, QStringLiteral("Total Lei"), 1), (QStringList{"20.00", "520.00"}));
    EXPECT_FALSE(pay.contains(QStringLiteral("Total EUR EUR")));
}

TEST_F(ReportCurrencies, ABandPerCurrencyAndARunConvertedToLei) {
    // a free band: the strip of the first 6 mm repeats, the rest follows once
    const QString body = QStringLiteral(R"x(<detail height="5"><field name="val_mon" w="40"/></detail>
      <summary height="16" currency="iif(@ConversieLei, 'Lei', moneda)" currencyRows="6">
        <expr value="'Sold ' + currency()" w="40" h="5"/>
        <expr value="sum(val_mon)" x="40" w="40" h="5" format="#,##0.00"/>
        <text y="8" w="60" h="5">Semnatura</text>
      </summary>)x");
    const QString path = project(body);
    const QString text = render(path);
    EXPECT_EQ(amountsOnLine(text, QStringLiteral("Sold EUR")), QStringList{"1800.00"});
    EXPECT_EQ(amountsOnLine(text, QStringLiteral("Sold Lei")), QStringList{"12330.30"});
    EXPECT_EQ(linesWith(text, QStringLiteral("Semnatura")).size(), 1);
    // the lei run: the amounts converted, one total in lei
    rows.close();
    rows.setSql(QStringLiteral("select partener, moneda, nr_doc, val_lei as val_mon from (") + QString::fromLatin1(kRows) +
                QStringLiteral(") x"));
    const QString converted = render(path, {{QStringLiteral("ConversieLei"), QStringLiteral("-Conversie Lei-")}});
    EXPECT_EQ(amountsOnLine(converted, QStringLiteral("Sold Lei")), QStringList{"21330.30"});
    EXPECT_FALSE(converted.contains(QStringLiteral("Sold EUR")));
}

TEST_F(ReportCurrencies, EachLetterClosesWithItsOwnTotalsSignaturesAndPageNumbers) {
    // ACME's letter has enough rows for two pages (A5, big rows)
    rows.close();
    rows.setSql(QStringLiteral("select 'ACME SRL'::text as partener, case when i % 2 = 0 then 'EUR' else 'Lei' end as moneda, "
                               "'F' || i as nr_doc, (i * 10.01)::numeric(18,2) as val_mon, 0::numeric as val_lei "
                               "from generate_series(1, 30) i union all "
                               "select 'Beta SA', 'Lei', 'B1', 77.77, 0 order by 1, 3"));
    const QString body = QStringLiteral(R"x(
      <pageHeader height="6"><text w="80">Firma noastra</text></pageHeader>
      <group field="partener" document="true">
        <header height="12"><text w="100" h="5">Confirmare de sold</text><expr value="'Catre: ' + partener" y="6" w="100" h="5"/></header>
        <footer height="16">
          <field connection="S" name="functie" y="6" w="50" h="5"/>
          <field connection="S" name="nume" y="11" w="50" h="5"/>
        </footer>
      </group>
      <table rowHeight="6" currency="moneda">
        <column field="nr_doc" width="30"/><column field="moneda" width="20"/>
        <column field="val_mon" width="40" format="#,##0.00" sum="true"/>
      </table>
      <summary height="5"><text w="60">Sfarsitul listei</text></summary>
      <pageFooter height="6"><pageNumber w="60" format="Pagina {page} din {pages}"/></pageFooter>)x");
    RenderInfo info;
    const QString text = render(project(body, QStringLiteral("size=\"A5\"")), {}, &info);
    ASSERT_EQ(info.pages, 3) << text.toStdString();
    const QStringList pages = text.split(QLatin1Char('\f'));
    // ACME: two pages, its totals per currency and the signatures at its end
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Catre: ACME SRL")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Pagina 1 din 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Pagina 2 din 2")));
    // EUR: the even i, 10.01 * (2 + 4 + ... + 30) = 10.01 * 240; lei: the odd ones, 10.01 * 225
    EXPECT_EQ(amountsOnLine(pages[1], QStringLiteral("Total ACME SRL EUR")), QStringList{"2402.40"});
    EXPECT_EQ(amountsOnLine(pages[1], QStringLiteral("Total ACME SRL Lei")), QStringList{"2252.25"});
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Ion Pop")));
    // Beta: its own letter, first page of one, its own total and signatures
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Catre: Beta SA")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Confirmare de sold")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Pagina 1 din 1")));
    EXPECT_EQ(amountsOnLine(pages[2], QStringLiteral("Total Beta SA Lei")), QStringList{"77.77"});
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Ion Pop")));
    EXPECT_FALSE(pages[2].contains(QStringLiteral("ACME")));
    // no total over all the letters
    EXPECT_EQ(linesWith(text, QStringLiteral("Total")).size(), 3);
}
