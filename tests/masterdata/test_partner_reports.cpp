// The partner-side report screens: the outstanding amounts in lei and
// revalued (and "Cauta" refusing bad input without touching data_list), the
// client ledger per session, the products sold, the legal-person
// correction in one transaction, the export of partners with their bank
// accounts (workbook read back), the public entities and the ISO countries.
#include "masterdata/u_frmCorectareDaNuPersoanaJuridica.h"
#include "masterdata/u_frmEntitatiPublice.h"
#include "masterdata/u_frmIsoTara.h"
#include "masterdata/u_frmPartenerExportDate.h"
#include "masterdata/u_frmPartener.h"
#include "masterdata/u_frmPartenerForma.h"
#include "masterdata/u_frmPartnerLists.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"

#include "platform/db/decimal.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/xlsx_reader.h"

#include "kvo_dm_fixture.h"
#include "modal_util.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The values of a column over the dataset's rows, as text.
QStringList column(kvo::db::Query& ds, const QString& field) {
    // Positions run in the dataset's own row order: physicalRow turns each one into the storage
    // row that valueAt expects, so the lists compared below also check the sorting.
    QStringList out;
    const int col = ds.fieldIndex(field);
    for (int pos = 0; pos < ds.recordCount(); ++pos) out << ds.valueAt(ds.physicalRow(pos), col).toString();
    return out;
}

// Adds exact decimals rather than doubles, so the sum can be compared as text, always with two
// decimals: 1243.53 + 2984.46 + 590.00 gives "4817.99".
QString sumOf(kvo::db::Query& ds, const QString& field) {
    kvo::db::Decimal total;
    const int col = ds.fieldIndex(field);
    for (int pos = 0; pos < ds.recordCount(); ++pos)
        total = total + kvo::db::Decimal::fromString(ds.valueAt(ds.physicalRow(pos), col).toString());
    return total.toString(2);
}

}  // namespace

// Gives each test the same start: no recorded messages or queued answers, a report row in lei at
// rate 1, and Gamma Service SRL reduced to four documents. The expected figures below hold only on
// that basis, so a change in SetUp moves most of them.
class PartnerReports : public kvo::test::DmSuiteTest {
protected:
    void SetUp() override {
        services->clear();
        // The queued answers are emptied by name as well, so that one left over from an earlier
        // test cannot reply to a question or file dialog in the next.
        services->questionAnswers.clear();
        services->fileAnswers.clear();
        // The report period the revaluation reads (March 2025), lei at 1.
        kvo::PeriodRow row;
        row.data_sf = QDate(2025, 3, 31);
        row.moneda_raportare = QStringLiteral("Lei");
        row.curs_raportare = 1.0;
        // Written over pgConn, the connection value() reads data_list through.
        dmKvo->periodGuard().write(dmKvo->pgConn, row);
        // Gamma Service SRL with its receivables only (the invoices R005,
        // R006, R013 and their collection RB2): the other lists' demo
        // documents of this partner are left out of these figures.
        const QString others = "(select data_doc, tip_doc, nr_doc from doc where partener = 'Gamma Service SRL' "
                               "and nr_doc not in ('R005', 'R006', 'R013', 'RB2'))";
        // The settlements have to go before the documents: the subquery in others reads doc, so
        // once those rows were deleted it would select nothing and the doc_fin rows would stay.
        // Both keys are tested because a document can stand on either side of a settlement, as the
        // one settled or as the one settling it.
        dmKvo->pgConn.exec("delete from doc_fin where (data_doc_com, tip_doc_com, nr_doc_com) in " + others +
                           " or (data_doc_fin, tip_doc_fin, nr_doc_fin) in " + others);
        dmKvo->pgConn.exec("delete from doc where (data_doc, tip_doc, nr_doc) in " + others);
    }
    // Returns the single value of a query as text, with the database's own number of decimals,
    // which is why the expected strings say "850.00" and not "850". It runs on pgConn, so it sees
    // what SetUp and the tests wrote there.
    static QString value(const QString& sql) { return dmKvo->pgConn.scalar(sql).toString(); }
};

TEST_F(PartnerReports, OutstandingAmountsInLeiRevaluedAndInTheReportingCurrency) {
    // Only R013 gets the flag and the issue date, so the two columns must show a value that
    // differs from the other invoices' rows.
    dmKvo->pgConn.exec("update doc set da_nu_tva_la_incasare = true, data_emitere = '2025-03-06' "
                       "where tip_doc = 'FactCI' and nr_doc = 'R013'");
    TfrmRestIncPlCrt* s = frmRestIncPlCrt();
    s->openFor("Gamma Service SRL");
    // A reference to the screen's own dataset, so the checks after "Cauta" and after the second
    // opening read the new rows through the same name.
    kvo::db::Query& ds = s->ds;
    EXPECT_EQ(column(ds, "nr_doc"), QStringList({"R005", "R006", "R013"}));
    EXPECT_EQ(column(ds, "rest_mon_com"), QStringList({"250.00", "600.00", "590.00"}));
    EXPECT_EQ(column(ds, "val_mon_lei"), QStringList({"2487.05", "2984.46", "1190.00"}));
    // The remainder at the invoice's own rate: R005 is 2487.05 / 500 = 4.9741, and 250 x 4.9741 =
    // 1243.525 rounds up to 1243.53. R013 is in lei and stays 590.00.
    EXPECT_EQ(column(ds, "rest_mon_com_lei"), QStringList({"1243.53", "2984.46", "590.00"}));
    EXPECT_EQ(column(ds, "curs_reevaluare").mid(0, 1), QStringList({"4.9763"}));
    // The same remainders at the revaluation rate: 250 x 4.9763 = 1244.075, rounded to 1244.08,
    // and 600 x 4.9763 = 2985.78. An amount in lei is not revalued.
    EXPECT_EQ(column(ds, "rest_mon_com_reev_lei"), QStringList({"1244.08", "2985.78", "590.00"}));
    // Equal to the revalued lei here only because the report row says lei at 1; the euro case
    // further down separates the two columns.
    EXPECT_EQ(column(ds, "rest_mon_com_mon_raportare"), QStringList({"1244.08", "2985.78", "590.00"}));
    // The month is written without a leading zero, so as text 2025-10 would sort before 2025-2.
    EXPECT_EQ(column(ds, "luna"), QStringList({"2025-1", "2025-1", "2025-3"}));
    EXPECT_EQ(column(ds, "da_nu_tva_la_incasare"), QStringList({"false", "false", "true"}));
    EXPECT_EQ(column(ds, "data_emitere").last(), "2025-03-06");
    EXPECT_EQ(column(ds, "val_creditare_client").first(), "5000.00");
    EXPECT_EQ(sumOf(ds, "rest_mon_com_lei"), "4817.99");
    // The footer adds the rounded rows, 1244.08 + 2985.78 + 590.00, and shows the sum with a
    // thousands separator, unlike the plain text of sumOf.
    EXPECT_EQ(s->grid()->footerText("rest_mon_com_reev_lei"), "4,819.86");
    EXPECT_EQ(s->printTitle(), "frmRestIncPlCrt");
    EXPECT_EQ(s->windowTitle(), "frmRestIncPlCrt");

    // Showing resets the boxes and writes nothing; bad input is refused.
    const QString before = value("select moneda_raportare || '/' || curs_raportare from data_list");
    s->resetBoxes();
    EXPECT_EQ(s->MonedaReferinta->text(), "Lei");
    EXPECT_EQ(s->CursReferinta->text(), "1");
    struct Case {
        QString moneda, curs, message;
    };
    // Each case has one bad box and one good one, so the message tells which check refused it.
    // Zero, negative, non-numeric and empty rates all end in the same message.
    const std::vector<Case> refused = {{"", "4.97", "Completati moneda de referinta !"},
                                       {"EUR", "0", "Completati cursul de referinta pozitiv !"},
                                       {"EUR", "-1", "Completati cursul de referinta pozitiv !"},
                                       {"EUR", "abc", "Completati cursul de referinta pozitiv !"},
                                       {"EUR", "", "Completati cursul de referinta pozitiv !"}};
    for (const Case& c : refused) {
        // texts() is compared as a whole list, so the message of the previous case must be gone
        // first.
        services->clear();
        s->MonedaReferinta->setText(c.moneda);
        s->CursReferinta->setText(c.curs);
        s->btnCauta->click();
        EXPECT_EQ(services->texts(), QStringList({c.message})) << c.curs.toStdString();
        // The stored row is read back after each refusal, because the boxes have to be checked
        // before anything is written.
        EXPECT_EQ(value("select moneda_raportare || '/' || curs_raportare from data_list"), before);
    }

    // "Cauta" in EUR at 4.9763: the remainders in euro.
    services->clear();
    s->MonedaReferinta->setText("EUR");
    // Typed with a decimal comma; the row read back below holds 4.9763 with a point.
    s->CursReferinta->setText("4,9763");
    s->btnCauta->click();
    EXPECT_TRUE(services->messages.isEmpty());
    EXPECT_EQ(value("select moneda_raportare || '/' || curs_raportare from data_list"), "EUR/4.9763");
    // The revalued lei divided by the reference rate: R013 gives 590 / 4.9763 = 118.56, while the
    // euro invoices return to their own remainders of 250 and 600.
    EXPECT_EQ(column(ds, "rest_mon_com_mon_raportare"), QStringList({"250.00", "600.00", "118.56"}));
    EXPECT_EQ(column(ds, "moneda_raportare").first(), "EUR");
    EXPECT_EQ(sumOf(ds, "rest_mon_com_mon_raportare"), "968.56");

    // The next opening uses the row as it stands, whatever the boxes show.
    s->resetBoxes();
    s->openFor("Gamma Service SRL");
    // Had the opening taken lei at 1 instead of the stored row, this would be 590.00.
    EXPECT_EQ(column(ds, "rest_mon_com_mon_raportare").last(), "118.56");
}

TEST_F(PartnerReports, TwoSessionsBuildTwoLedgersAtOnceAndSeeOnlyTheirOwn) {
    // The screen on pgConn, another operator's session on conKvo.
    TfrmFisaClientS* s = frmFisaClientS();
    // Alfa's ledger is built first and Gamma's second. If the two sessions shared one table, the
    // second build would disturb the first, and the checks on the other connection below would
    // show it.
    dmKvo->conKvo.exec("SELECT o_fisa_client('Alfa Distributie SRL')");
    s->openFor("Gamma Service SRL");
    kvo::db::Query& ds = s->ds;
    // the running balance of each currency: EUR 500 + 600 - 250, lei 1,190 - 600 (never EUR + lei)
    EXPECT_EQ(column(ds, "moneda"), QStringList({"EUR", "EUR", "EUR", "Lei", "Lei"}));
    EXPECT_EQ(column(ds, "nr_doc"), QStringList({"R005", "R006", "R005", "R013", "R013"}));
    // An invoice row has no collection number; a collection is a row of its own that repeats the
    // invoice's nr_doc. R005 therefore appears twice, once for itself and once for RB2.
    EXPECT_EQ(column(ds, "nr_doc_inc"), QStringList({"", "", "RB2", "", "RB1"}));
    EXPECT_EQ(column(ds, "sold"), QStringList({"500.00", "1100.00", "850.00", "1190.00", "590.00"}));
    // The row number runs on through both currencies, although the balance starts again at the
    // first row in lei.
    EXPECT_EQ(column(ds, "rand"), QStringList({"1", "2", "3", "4", "5"}));
    // each currency's last balance is what the receivables hold of it
    EXPECT_EQ(value("select sum(rest_mon_com) from view_doc_com_rest_curent_cu_previz"
                    " where partener = 'Gamma Service SRL' and moneda = 'EUR'"),
              "850.00");
    // The table name has no schema, so it resolves within the session of conKvo, the one that
    // built the ledger for Alfa.
    kvo::db::Query other(&dmKvo->conKvo, "select nr_doc from fisa_client order by rand");
    other.open();
    EXPECT_TRUE(column(other, "nr_doc").contains("R001"));
    EXPECT_FALSE(column(other, "nr_doc").contains("R005"));
    // A table of that name in the database is not what either session reads.
    EXPECT_EQ(value("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                    "where c.relname = 'fisa_client' and n.nspname not like 'pg_temp%'"),
              "0");
}

// The ledger's sums: one per currency, never EUR and lei added. The grid
// groups by the currency (a group footer each) and the footer under it has
// one line per currency, both equal to an SQL sum over the documents and
// their settlements.
TEST_F(PartnerReports, LedgerTotalsArePerCurrency) {
    TfrmFisaClientS* s = frmFisaClientS();
    s->openFor("Gamma Service SRL");
    kvo::grid::DbGrid* g = s->grid();
    EXPECT_EQ(g->groupFields(), QStringList{"moneda"});
    EXPECT_TRUE(g->footerSummaries().isEmpty());  // no total over both currencies
    // the group footers, read from the grid's rows
    kvo::grid::GridModel* m = g->model();
    const int cVal = m->columnOfName("val_mon"), cInc = m->columnOfName("val_mon_inc");
    QStringList footers;
    // The model's rows include the group rows as well as the data, so each row's kind is read and
    // only the group footers are kept, in display order.
    for (int r = 0; r < m->rowCount(); ++r) {
        const auto kind = static_cast<kvo::grid::RowKind>(m->data(m->index(r, 0), kvo::grid::GridModel::RowKindRole).toInt());
        if (kind == kvo::grid::RowKind::GroupFooter)
            footers << m->data(m->index(r, cVal)).toString() + "/" + m->data(m->index(r, cInc)).toString();
    }
    // EUR is 500 + 600 invoiced and 250 collected, Lei 1190 and 600. The outer parentheses are
    // needed because the preprocessor does not treat braces as grouping and would split the
    // macro's arguments at the comma.
    EXPECT_EQ(footers, (QStringList{"1,100.00/250.00", "1,190.00/600.00"}));
    // Stops the test here, since the next check dereferences the pointer.
    ASSERT_NE(s->totals(), nullptr);
    EXPECT_EQ(s->totals()->text(), "Total EUR: val_mon 1,100.00   val_mon_inc 250.00\n"
                                   "Total Lei: val_mon 1,190.00   val_mon_inc 600.00");
    // independent sums over the base tables
    EXPECT_EQ(value("select string_agg(d.moneda || ' ' || d.val_mon::text, ',' order by d.moneda)"
                    "  from (select coalesce(d.moneda, 'Lei') as moneda, sum(d.val_mon) as val_mon from doc d"
                    "  join tip_doc t on t.tip_doc = d.tip_doc and t.urm_incasare"
                    " where d.partener = 'Gamma Service SRL' and d.data_anulare is null group by 1) d"),
              "EUR 1100.00,Lei 1190.00");
    // A collection counts in the currency of the invoice it settles, taken from the _com side of
    // the settlement; an invoice without a currency counts as Lei.
    EXPECT_EQ(value("select string_agg(x.moneda || ' ' || x.v::text, ',' order by x.moneda)"
                    "  from (select coalesce(d.moneda, 'Lei') as moneda, sum(f.val_com) as v from doc_fin_activ f"
                    "  join doc d on d.data_doc = f.data_doc_com and d.tip_doc = f.tip_doc_com and d.nr_doc = f.nr_doc_com"
                    "  join tip_doc t on t.tip_doc = d.tip_doc and t.urm_incasare"
                    " where d.partener = 'Gamma Service SRL' and d.data_anulare is null group by 1) x"),
              "EUR 250.00,Lei 600.00");
}

TEST_F(PartnerReports, ACancelledInvoiceAndItsCollectionsLeaveTheLedger) {
    // R005 cancelled: neither it nor its collection RB2 counts; the EUR balance is R006 alone,
    // and it still equals what the receivables hold of the partner in EUR.
    dmKvo->pgConn.exec("update doc set data_anulare = data_doc where nr_doc = 'R005' and partener = 'Gamma Service SRL'");
    TfrmFisaClientS* s = frmFisaClientS();
    // Opened after the cancellation is written, so the ledger is made from the documents as they
    // now stand.
    s->openFor("Gamma Service SRL");
    kvo::db::Query& ds = s->ds;
    EXPECT_EQ(column(ds, "nr_doc"), QStringList({"R006", "R013", "R013"}));
    // The EUR balance starts at 600 instead of 500, and no row lowers it, as RB2 went with its
    // invoice. The two rows in lei are unchanged.
    EXPECT_EQ(column(ds, "sold"), QStringList({"600.00", "1190.00", "590.00"}));
    EXPECT_EQ(value("select sum(rest_mon_com) from view_doc_com_rest_curent_cu_previz"
                    " where partener = 'Gamma Service SRL' and moneda = 'EUR'"),
              "600.00");
}

TEST_F(PartnerReports, ProductsSoldAreTheStockableLinesOfThePartner) {
    // With the monitor marked as not stockable, the partner's other sold product is the only one
    // left; setting the flag back further down must bring the second row in.
    dmKvo->pgConn.exec("update articol set da_nu_stocabil = false where articol = 'Monitor 24 inch'");
    TfrmProduseVandute* s = frmProduseVandute();
    s->openFor("Gamma Service SRL");
    EXPECT_EQ(column(s->ds, "articol"), QStringList({"Laptop Dell Latitude"}));
    EXPECT_EQ(column(s->ds, "producator"), QStringList({"Dell"}));
    EXPECT_EQ(column(s->ds, "pret_vanz_lei"), QStringList({"500.00000"}));
    EXPECT_EQ(s->grid()->columnCaption("cant_vandut"), "vandut");
    dmKvo->pgConn.exec("update articol set da_nu_stocabil = true where articol = 'Monitor 24 inch'");
    s->openFor("Gamma Service SRL");
    EXPECT_EQ(s->ds.recordCount(), 2);
}

// Sales only: the invoices' lines sold (a negative line comes back), the
// delivery notes delivered and, until invoiced, on the way; a purchase from
// the same partner is no sale.
TEST_F(PartnerReports, ProductsSoldCountDeliveriesOnTheWayAndNoPurchases) {
    kvo::db::Connection& conn = dmKvo->pgConn;
    // The headers go in before their lines, which refer to them by date, type and number. Of the
    // two valid delivery notes only PV-1 names an invoice, which is what separates delivered from
    // still on the way.
    conn.exec("insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_doc_factura,"
              " tip_doc_factura, nr_doc_factura, data_anulare) values"
              " ('2025-03-04', 'AVZ_C', 'PV-1', 'Gamma Service SRL', 'Lei', 1, 0, '2025-03-05', 'FactCI', 'R013', null),"
              " ('2025-03-20', 'AVZ_C', 'PV-2', 'Gamma Service SRL', 'Lei', 1, 0, null, null, null, null),"
              " ('2025-03-21', 'AVZ_C', 'PV-3', 'Gamma Service SRL', 'Lei', 1, 0, null, null, null, '2025-03-22'),"
              " ('2025-03-22', 'FactFI', 'PV-4', 'Gamma Service SRL', 'Lei', 1, 700, null, null, null, null),"
              " ('2025-03-23', 'FactCI', 'PV-5', 'Gamma Service SRL', 'Lei', 1, -500, null, null, null, null)");
    // All five lines carry the same product, so they meet in the same totals, and the quantities
    // tell which document was counted wrongly: including the cancelled PV-3 would turn the
    // delivered 4 into 11.
    conn.exec("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values"
              " ('2025-03-04', 'AVZ_C', 'PV-1', 1, 'Laptop Dell Latitude', 1, 500),"
              " ('2025-03-20', 'AVZ_C', 'PV-2', 1, 'Laptop Dell Latitude', 3, 500),"
              " ('2025-03-21', 'AVZ_C', 'PV-3', 1, 'Laptop Dell Latitude', 7, 500),"
              " ('2025-03-22', 'FactFI', 'PV-4', 1, 'Laptop Dell Latitude', 2, 350),"
              " ('2025-03-23', 'FactCI', 'PV-5', 1, 'Laptop Dell Latitude', -1, 500)");
    TfrmProduseVandute* s = frmProduseVandute();
    s->openFor("Gamma Service SRL");
    struct Sum {
        const char* column;
        QString expected;
    };
    // Laptop: PV-1 delivered 1 and invoiced by R013 (sold 1, delivered once),
    // PV-2 delivered 3 not invoiced, PV-3 cancelled, PV-4 bought, PV-5 back 1
    const Sum sums[] = {{"cant_livrat", "4.00000"}, {"cant_vandut", "1.00000"}, {"cant_e_retur", "1.00000"},
                        {"cant_pe_traseu", "3.00000"}};
    // Held in the order of sums, so one index pairs each total with its column and expected text.
    // Delivered is 1 + 3 = 4, on the way only the 3 of PV-2.
    kvo::db::Decimal total[4];
    for (s->ds.first(); !s->ds.eof(); s->ds.next()) {
        if (s->ds.field("articol").asString() != QLatin1String("Laptop Dell Latitude")) continue;
        // The purchase may not appear even as a row of zeros, which the totals alone would not
        // notice.
        EXPECT_NE(s->ds.field("nr_doc").asString(), QStringLiteral("PV-4"));
        for (int i = 0; i < 4; ++i) total[i] = total[i] + s->ds.field(sums[i].column).asDecimal();
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(total[i].toString(5), sums[i].expected) << sums[i].column;
    conn.exec("delete from doc where nr_doc in ('PV-1', 'PV-2', 'PV-3', 'PV-4', 'PV-5')");
}

TEST_F(PartnerReports, CorrectionChangesEveryPartnerOrNone) {
    kvo::db::Connection& conn = dmKvo->pgConn;
    // All three are flagged as legal persons and have a 13-digit cod_cci, so only the 2019
    // insertion date can keep the third out of the list.
    conn.exec("insert into partener (partener, data_ins, cod_cci, da_nu_persoana_juridica) values "
              "('Ion Popescu PFA', '2025-03-05', '1800101123456', true), "
              "('Maria Pop', '2025-03-06', '2850202123457', true), "
              "('Firma Veche SRL', '2019-01-01', '1700101123458', true)");
    TfrmCorectareDaNuPersoanaJuridica* s = frmCorectareDaNuPersoanaJuridica();
    s->presetPeriod();
    // The first day of the month whose last day SetUp wrote as data_sf.
    EXPECT_EQ(s->DataInceput->date(), QDate(2025, 3, 1));
    EXPECT_EQ(s->DataSfirsit->date(), QDate::currentDate());
    s->btnCauta->click();
    EXPECT_EQ(column(s->dsCorectie, "partener"), QStringList({"Ion Popescu PFA", "Maria Pop"}));

    // Selects one view row per dataset record, and counts the records at each call, so it also
    // fits a list reloaded in between. The old selection is dropped first, and the Rows flag
    // widens each index to its whole row.
    auto selectAll = [s] {
        auto* sel = s->grid()->view()->selectionModel();
        sel->clearSelection();
        for (int r = 0; r < s->dsCorectie.recordCount(); ++r)
            sel->select(s->grid()->view()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // Ordered by name, so the text compared does not depend on the order in which the rows were
    // updated.
    const QString flags = "select string_agg(partener || '=' || da_nu_persoana_juridica, ',' order by partener) "
                          "from partener where partener in ('Ion Popescu PFA', 'Maria Pop')";

    // The second update fails: nothing changes, only the error is shown.
    conn.exec("create function t_refuza_maria() returns trigger language plpgsql as $$ begin "
              "if new.partener = 'Maria Pop' then raise exception 'refuzat'; end if; return new; end $$");
    // The trigger fires per row and raises for Maria Pop alone, so the update of Ion Popescu PFA
    // goes through before the failure.
    conn.exec("create trigger refuza_maria before update on partener for each row execute function t_refuza_maria()");
    selectAll();
    // Queued before the click, because the question is asked and answered inside it.
    services->questionAnswers << true;
    s->btnModifica->click();
    EXPECT_EQ(services->questions.size(), 1);
    EXPECT_EQ(services->questions[0].text, "Sigur doriti updatarea da_nu_persoana_juridica la randurile selectate?");
    ASSERT_EQ(services->messages.size(), 1);
    // The error names the partner whose update failed, followed by the database's own text.
    EXPECT_TRUE(services->messages[0].text.startsWith("Eroare:  Maria Pop")) << services->messages[0].text.toStdString();
    EXPECT_TRUE(services->messages[0].text.contains("refuzat"));
    // Ion Popescu PFA is the row that matters: his update had succeeded, so "true" here means it
    // was rolled back along with the failed one.
    EXPECT_EQ(value(flags), "Ion Popescu PFA=true,Maria Pop=true");
    // Without this the last step, which expects both partners to change, would fail on the same
    // exception.
    conn.exec("drop trigger refuza_maria on partener");

    // "No": nothing; no row selected: nothing, and the update message.
    services->clear();
    services->questionAnswers << false;
    s->btnModifica->click();
    EXPECT_TRUE(services->messages.isEmpty());
    services->questionAnswers << true;
    s->grid()->view()->selectionModel()->clearSelection();
    s->btnModifica->click();
    EXPECT_EQ(services->texts(), QStringList({"S-a updatat da_nu_persoana_juridica pentru partenerii selectati!"}));
    EXPECT_EQ(value(flags), "Ion Popescu PFA=true,Maria Pop=true");

    services->clear();
    services->questionAnswers << true;
    // Needed again because the step before cleared the selection, and an empty one reports success
    // without changing a row.
    selectAll();
    s->btnModifica->click();
    EXPECT_EQ(services->texts(), QStringList({"S-a updatat da_nu_persoana_juridica pentru partenerii selectati!"}));
    EXPECT_EQ(value(flags), "Ion Popescu PFA=false,Maria Pop=false");
}

TEST_F(PartnerReports, ExportListsActivePartnersOncePerBankAccount) {
    QTemporaryDir dir;
    TfrmPartenerExportDate* s = frmPartenerExportDate();
    // The name is given without an extension, yet the file is read back as parteneri.xlsx: the
    // export adds it.
    services->fileAnswers << dir.filePath("parteneri");
    s->btnExport->click();
    ASSERT_EQ(services->fileDialogs.size(), 1);
    // Only the end of the preset is compared, as the folder in front of it can differ between
    // machines.
    EXPECT_TRUE(services->fileDialogs[0].preset.endsWith("ExportClientiBanca"));
    EXPECT_EQ(services->fileDialogs[0].filter, "*.xlsx");
    const QString file = dir.filePath("parteneri.xlsx");
    EXPECT_EQ(services->texts(), QStringList({" Export reusit in " + file}));
    EXPECT_FALSE(s->dsExport.isActive());
    const kvo::grid::SheetData sheet = kvo::grid::readXlsxActiveSheet(file);
    ASSERT_FALSE(sheet.rows.isEmpty());
    const QStringList head = sheet.rows[0].cells;
    // Columns are found by their heading, so their order in the workbook is free. indexOf gives -1
    // for a missing one, which the two assertions below catch before it is used as an index.
    const int p = head.indexOf("partener"), iban = head.indexOf("cont_banca");
    ASSERT_GE(p, 0);
    ASSERT_GE(iban, 0);
    QStringList partners, accounts;
    // Starts at 1 to skip the heading row. Both lists grow together, so one index means the same
    // row in each, and value() gives an empty text where a row has fewer cells.
    for (int i = 1; i < sheet.rows.size(); ++i) {
        partners << sheet.rows[i].cells.value(p);
        accounts << sheet.rows[i].cells.value(iban);
    }
    EXPECT_EQ(partners.count("Alfa Distributie SRL"), 3);  // three accounts, one of the customer lists
    EXPECT_EQ(partners.count("Beta Construct SA"), 1);
    EXPECT_EQ(partners.count("O'Neil SRL"), 1);
    EXPECT_EQ(partners.count("Delta Vechi SRL"), 0);
    EXPECT_FALSE(accounts.contains("RO49RNCB0000000000000004"));
    // indexOf finds the partner's first row, so this also fixes which of the three accounts is
    // listed first.
    EXPECT_EQ(accounts[partners.indexOf("Alfa Distributie SRL")], "RO49BTRL0000000000000001");
    // A partner without an account still gets a row, with the cell left empty.
    EXPECT_EQ(accounts[partners.indexOf("O'Neil SRL")], "");
    // Every active partner once per account, or once without one.
    EXPECT_EQ(partners.size(), value("select count(*) from partener p left join partener_banca b "
                                     "on b.partener = p.partener where not p.discontinued")
                                   .toInt());

    // Cancelled: nothing written, nothing said.
    services->clear();
    // The only queued file answer was used by the first export, so this dialog gets none and
    // counts as cancelled.
    s->btnExport->click();
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(PartnerReports, PublicEntitiesMatchByFiscalCodeAndUpdateOnlyTheMatches) {
    TfrmEntitatiPublice* s = frmEntitatiPublice();
    s->refresh();
    EXPECT_EQ(s->heading()->text(), "Entitati publice la data 15.02.2025");
    EXPECT_EQ(column(s->dsEntitati, "cif"), QStringList({"1000004", "4267117", "RO1000005"}));
    // The code matches with the RO prefix (RO1000005) as well as without it (1000004). An entity
    // that is no partner stays in the list with an empty name.
    EXPECT_EQ(column(s->dsEntitati, "partener"), QStringList({"O'Neil SRL", "", "Gamma Service SRL"}));
    // The query text must contain neither a password nor a dblink call, in any letter case; going
    // line by line keeps a failure easy to place.
    for (const QString& text : s->dsEntitati.sql().split('\n'))
        EXPECT_FALSE(text.contains("password", Qt::CaseInsensitive) || text.contains("dblink", Qt::CaseInsensitive));

    s->updateButton()->click();
    EXPECT_EQ(services->texts(), QStringList({"Partenerii au fost actualizati."}));
    EXPECT_EQ(value("select string_agg(partener, ',' order by partener) from partener where da_nu_bugetar"),
              "Gamma Service SRL,O'Neil SRL");
    // Read without another refresh() from the test, so the button itself has to reload the list.
    // The entity without a partner shows an empty flag, not false.
    EXPECT_EQ(column(s->dsEntitati, "da_nu_bugetar"), QStringList({"true", "", "true"}));

    // No publication date: the heading says so and the list is closed.
    dmKvo->pgConKvoGen.exec("update anaf_entitati_publice set data_publicare = null");
    s->refresh();
    EXPECT_EQ(s->heading()->text(), "Data publicare necompletata, contactati KVO.");
    EXPECT_FALSE(s->dsEntitati.isActive());
    // Put back because the last test also expects the heading with 15.02.2025.
    dmKvo->pgConKvoGen.exec("update anaf_entitati_publice set data_publicare = '2025-02-15'");

    s->openAnafPage();
    // The page is not really opened: the services record the call, and the size is asserted before
    // the first entry is read.
    ASSERT_EQ(services->shellCalls.size(), 1);
    EXPECT_EQ(services->shellCalls[0].file, TfrmEntitatiPublice::kPaginaAnaf);
}

TEST_F(PartnerReports, IsoCountriesArePickedByName) {
    TfrmIsoTara* s = frmIsoTara();
    s->openList();
    const QStringList countries = column(s->dsIsoTara, "tara");
    // An empty list would pass the sorting check below without proving anything.
    ASSERT_FALSE(countries.isEmpty());
    QStringList sorted = countries;
    // std::sort compares QString by character code, not by language rules, so the list is expected
    // in that plain order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(countries, sorted);
    EXPECT_EQ(s->grid()->columnCaption("cod_tara"), "CodTara");
    // Moves the dataset to the row that pickedRow() then reads, so a failed search has to stop the
    // test.
    ASSERT_TRUE(s->dsIsoTara.locate("tara", kvo::db::Value(QString("Germania"))));
    EXPECT_EQ(kvo::masterdata::pickedText(s->pickedRow(), "cod_tara"), "DE");
}

TEST_F(PartnerReports, TheRegisterAndTheCardOpenTheScreens) {
    TfrmPartener* r = frmPartener();
    r->show();
    r->btnQueryClick();
    // Makes the partner the register's current row; the menu entries below open their screens for
    // it.
    ASSERT_TRUE(r->ds.locate("partener", kvo::db::Value(QStringLiteral("Gamma Service SRL"))));
    struct Case {
        QString entry, key;
        int rows;
    };
    // The row counts repeat what the tests above establish for this partner: three open invoices,
    // five ledger rows and two products.
    for (const Case& c : {Case{"RestDeIncasatCurent", "frmRestIncPlCrt", 3}, Case{"FisaClient", "frmFisaClientS", 5},
                          Case{"ProduseVandute", "frmProduseVandute", 2}}) {
        auto* s = kvo::screens::instance<kvo::masterdata::PartnerListScreen>(c.key);
        ASSERT_NE(s, nullptr);
        // Stays -1 if the screen is never shown, which no expected count can match.
        int rows = -1;
        // Registered before the menu entry runs, because the screen is modal and the entry returns
        // only after it closes. The callback counts the rows while the list is open, then rejects
        // the screen to let the test go on.
        kvo::test::whenShown(s, [s, &rows] {
            rows = s->ds.recordCount();
            s->reject();
        });
        r->runMenuEntry(c.entry);
        EXPECT_EQ(rows, c.rows) << c.entry.toStdString();
    }
    // This screen and the export one are not modal: the call returns with them still visible, so
    // they are hidden by hand.
    r->runMenuEntry("Corectare da_nu_persoana_juridica");
    EXPECT_TRUE(frmCorectareDaNuPersoanaJuridica()->isVisible());
    frmCorectareDaNuPersoanaJuridica()->hide();
    r->btnExportDate->click();
    EXPECT_TRUE(frmPartenerExportDate()->isVisible());
    frmPartenerExportDate()->hide();
    r->hide();

    // The card: the ISO country goes into adr_cod_iso_tara; the public entities show.
    TfrmPartenerForma* card = frmPartenerForma();
    card->openOn(QStringLiteral("Gamma Service SRL"), false);
    TfrmIsoTara* iso = frmIsoTara();
    // Plays the user inside the modal lookup: it moves to Austria and presses OK, after which the
    // card's field must hold the country's code.
    kvo::test::whenShown(iso, [iso] {
        iso->dsIsoTara.locate("tara", kvo::db::Value(QStringLiteral("Austria")));
        iso->okButton()->click();
    });
    card->runFieldLookup(QStringLiteral("adr_cod_iso_tara"));
    EXPECT_EQ(card->ds.field("adr_cod_iso_tara").asString(), "AT");
    // Drops the edit, so that AT is not saved on the partner.
    card->ds.cancelEdit();
    TfrmEntitatiPublice* ep = frmEntitatiPublice();
    QString heading;
    // The heading is copied while the screen is open and compared only after openSubScreen has
    // returned.
    kvo::test::whenShown(ep, [ep, &heading] {
        heading = ep->heading()->text();
        ep->reject();
    });
    card->openSubScreen(QStringLiteral("btnEntitatiPublice"));
    EXPECT_EQ(heading, "Entitati publice la data 15.02.2025");
    // Nothing was cleared since SetUp, so this covers the whole test; the texts are printed if a
    // message did appear.
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
}
