// The purchases screen and the VAT journals over the demo data: every
// purchase code prints its page, the work-point filter, the standard-rate
// caption at every bound, view and page by the start date, the checks of
// the VAT-on-payment and sales journals with their messages, the journals'
// bases and VAT per rate and account 4428 to the cent, the group journals
// (a month with its last day), the printed text and the workbooks.
#include "lists/suppliers_stock/u_frmDoc_TVA_la_incasare.h"
#include "lists/suppliers_stock/u_frmList_Jurnale_Vanzari.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerCom.h"

#include "core/data/u_dmKvo.h"
#include "reports/u_frmRaport.h"
#include "reports/u_raportDispatch.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "pdf_readback.h"
#include "report_suite_test.h"
#include "list_screen_doubles.h"
#include "qstring_print.h"
#include "reconcile.h"
#include "test_connection.h"
#include "test_db.h"

#include "platform/db/query.h"
#include "platform/grid/xlsx_reader.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

namespace {

using PerCom = TfrmListeFurnizori_PerCom;
using Vanzari = TfrmList_Jurnale_Vanzari;

// One record per page sent to the report hook. Values are copied out as strings while the datasets
// are still open, because a screen may close them once its run ends, as the top suppliers list
// does; the tests look at the record only after that.
struct Printed {
    QString page, tvamare, text;
    // Stays -1 until the renderer has returned, so 0 means a page that rendered without rows and
    // not a page that never rendered.
    int rows = -1;
    // Being a sorted map it yields the documents in key order, which the tests that compare whole
    // lists of numbers rely on. A second row with the same key replaces the first. Indexing a
    // missing key inserts an empty entry, so absence has to be tested with count().
    std::map<QString, QStringList> byDoc;  // nr_doc (+ "/" nr_doc_fin) -> the watched columns
    // Opening balance, debit turnover, credit turnover and closing balance, in that order; empty
    // when the page had no open RvCon_ds4428 dataset.
    QStringList totals4428;
};

using kvo::test::pdfText;

}  // namespace

// Drives the purchases screen f and the sales screen v through run() and collects what they would
// have printed. A test may set watch, readText and beforeRender before the run, then reads
// printed, services and dataList() after it.
class VatJournals : public kvo::test::ReportSuiteTest {
protected:
    // Starts each test from the same state: no recorded messages or pages, scripted dialogs and
    // chooser in place, options unticked and hooks empty. Anything a test needs beyond that it
    // must set itself before calling run().
    void SetUp() override {
        services->clear();
        services->selection = &dialogs;
        kvo::setReportContext(&chooser);
        printed.clear();
        // Takes the place of the real output: whatever destination was asked for, the page is
        // rendered to a PDF in the temporary directory and recorded. It runs inside the screen's
        // own run, so the datasets it reads are in the state the report itself uses.
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            // The hook comes before any row is copied and before rendering, so whatever it does to
            // the database falls between the start of the report and the making of its page.
            if (beforeRender) beforeRender();
            Printed out;
            out.page = page;
            out.tvamare = p.param(QStringLiteral("tvamare"));
            // A watched connection that is unknown to the report or not open is skipped without an
            // error. A misspelt name in watch therefore shows up only as an empty byDoc, which the
            // lookups in the tests then fail on.
            for (const auto& [conn, cols] : watch) {
                kvo::db::Query* q = p.dataConnection(conn);
                if (!q || !q->isActive()) continue;
                for (q->first(); !q->eof(); q->next()) {
                    QStringList v;
                    for (const QString& c : cols) v << q->field(c).asString();
                    // Lists of documents are keyed by document number; lists that have no such
                    // column, like the top suppliers, are keyed by the partner.
                    const bool byDoc = q->fieldIndex(QStringLiteral("nr_doc")) >= 0;
                    QString key = q->field(byDoc ? QStringLiteral("nr_doc") : QStringLiteral("partener")).asString();
                    // The payment journals can have a row for each settlement of an invoice.
                    // Without the settlement's number in the key, as in JC-103/JC-P02, a second
                    // payment of the same invoice would overwrite the first.
                    if (q->fieldIndex(QStringLiteral("nr_doc_fin")) >= 0)
                        key += "/" + q->field(QStringLiteral("nr_doc_fin")).asString();
                    out.byDoc[key] = v;
                }
            }
            // Only the open totals dataset is read, and only its first row, since the account's
            // figures are taken as one line for the whole journal.
            if (kvo::db::Query* t = p.dataConnection(QStringLiteral("RvCon_ds4428")); t && t->isActive()) {
                t->first();
                for (const char* c : {"sold_initial_4428", "rulaj_db_4428", "rulaj_cr_4428", "sold_final_4428"})
                    out.totals4428 << t->field(QString::fromLatin1(c)).asString();
            }
            // Each render writes to the same file name, so the text has to be extracted here,
            // before the next page replaces it.
            const QString pdf = tmp.filePath(QStringLiteral("page.pdf"));
            out.rows = p.renderToPdf(page, pdf).rows;  // every connection and field the page names exists
            if (readText) out.text = pdfText(pdf);
            printed.push_back(out);
        };
        f = frmListeFurnizori_PerCom();
        v = frmList_Jurnale_Vanzari();
        // A box left ticked by an earlier test would change the path of the run: chbxls sends it
        // to a workbook instead of a page, and chp brings up the partner tick list.
        for (QCheckBox* c : {f->chp, f->chgrp, f->chbxls, v->chbxls}) c->setChecked(false);
        watch.clear();
        readText = false;
        beforeRender = {};
    }
    // The chooser and the dialogs are members of this fixture and the hook captures this, so all
    // three registrations must be withdrawn before the fixture is destroyed; otherwise the
    // services would keep pointers to dead objects.
    void TearDown() override {
        kvo::setReportContext(nullptr);
        services->selection = nullptr;
        services->onReportRun = {};
    }
    // Shows the screen for the code, sets the period and runs it.
    void run(kvo::lists::ListReportScreen* s, const QString& code, const QDate& start, const QDate& end,
             const QStringList& workPoints = {}) {
        // The code has to be in the chooser before formShow(), which lays out the screen for it.
        // The dates come after, because formShow() puts the open month into both date boxes and
        // would overwrite them.
        chooser.code = code;
        s->formShow();
        s->cxDateEdit1->setDate(start);
        s->cxDateEdit2->setDate(end);
        QListWidget* list = s == f ? f->lstPunct_lucru : v->lstPunct_lucru;
        // Sets the state of every item, not just the wanted ones, so a selection from an earlier
        // run is cleared. With no names given nothing is selected, which means no filter at all. A
        // name that is not in the list selects nothing and raises no error.
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(workPoints.contains(list->item(i)->text()));
        s->runOk();
        // Lets events queued during the run be delivered before the test looks at the results.
        QApplication::processEvents();
    }
    // Reads back the stored report period as ISO text: start, end, and data_sf_f, which the tests
    // expect to be the day before the start, for example 2025-05-31 for June 2025.
    QStringList dataList() {
        const kvo::db::Result r = dmKvo->conKvo.select(
            QStringLiteral("select data_incep::text, data_sf::text, data_sf_f::text from data_list"));
        return {r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString()};
    }
    void exec(const QString& sql) { dmKvo->conKvo.exec(sql); }

    kvo::test::FakeChooser chooser;
    kvo::test::ScriptedDialogs dialogs;
    std::vector<Printed> printed;
    // Columns are kept in the order given here, and the expected lists in the tests follow that
    // order.
    std::map<QString, QStringList> watch;  // connection -> columns kept per row
    // Off by default, so the PDF is converted to text only for the tests that check the printed
    // words and amounts.
    bool readText = false;
    std::function<void()> beforeRender;  // another operator, while the page is made
    QTemporaryDir tmp;
    PerCom* f = nullptr;
    Vanzari* v = nullptr;
};

const QDate kMay1(2025, 5, 1), kMay31(2025, 5, 31), kJun1(2025, 6, 1), kJun30(2025, 6, 30);

TEST_F(VatJournals, EveryPurchaseCodePrintsItsPage) {
    const QStringList codes = f->codes();
    // Pins the size of the list the loop below walks through. A code added to the screen makes
    // this fail, which is the moment to decide whether its page has rows in May 2025 or belongs
    // among the empty ones.
    ASSERT_EQ(codes.size(), 24);
    // the codes whose pages have rows in May 2025 (the others: empty pages that still render)
    const QStringList empty{"FurnIntrComD", "FurnIntrComC", "FurnJurnalCumpTVALaPlata", "CentralizatorJurnalCump"};
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        run(f, code, kMay1, kMay31);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        // Exactly one page per code; the assertion stops the test here, since the checks that
        // follow index the first record.
        ASSERT_EQ(printed.size(), 1u);
        if (!empty.contains(code)) {
            EXPECT_GT(printed[0].rows, 0);
        }
        // May 2025 lies before the bound of 1 August 2025, so the standard rate is still 19% for
        // every code, empty pages included.
        EXPECT_EQ(printed[0].tvamare, QStringLiteral("Cota de 19%"));
    }
    // the dates of an earlier run are replaced by the open month at every showing
    chooser.code = QStringLiteral("FurnIntrZile");
    f->formShow();
    // March 2025 is the open month of the demo data, while the loop above left May in the boxes;
    // seeing March proves that showing the screen sets the dates anew.
    EXPECT_EQ(f->cxDateEdit1->date(), QDate(2025, 3, 1));
    EXPECT_EQ(f->cxDateEdit2->date(), QDate(2025, 3, 31));
    EXPECT_TRUE(f->chc->isHidden());
    EXPECT_TRUE(f->lstPunct_lucru->isHidden());
    // the summary of the VAT-on-payment journal shows and refills the work points
    chooser.code = QStringLiteral("CentralizatorJurnalCump");
    f->formShow();
    EXPECT_FALSE(f->lstPunct_lucru->isHidden());
    // Work points kept from an earlier filling would push the count above two.
    EXPECT_EQ(f->lstPunct_lucru->count(), 2);
}

TEST_F(VatJournals, WorkPointFilter) {
    // The filter is placed straight after the word where, so an empty selection must still give a
    // valid condition; hence the constant true instead of an empty string.
    EXPECT_EQ(PerCom::workPointFilter({}), QStringLiteral(" true"));
    EXPECT_EQ(PerCom::workPointFilter({"A", "B"}), QStringLiteral(" (  eu_punct_lucru='A' or eu_punct_lucru='B' )"));
    // The apostrophe in the name is doubled, as an SQL string literal requires; left single it
    // would end the literal early and break the statement.
    EXPECT_EQ(PerCom::workPointFilter({"Punct d'Est"}), QStringLiteral(" (  eu_punct_lucru='Punct d''Est' )"));
    // the journal of one work point
    watch = {{"RvCon_dsview_jurnal_cump2007", {"eu_punct_lucru"}}};
    run(f, QStringLiteral("FurnJurnalCump4R1"), kMay1, kMay31, {QStringLiteral("Punct lucru Cluj")});
    ASSERT_EQ(printed.size(), 1u);
    QStringList docs;
    // The documents come out in key order, so they can be compared below with a fixed list, and
    // each row must carry the selected work point.
    for (const auto& [doc, cols] : printed[0].byDoc) {
        docs << doc;
        EXPECT_EQ(cols[0], QStringLiteral("Punct lucru Cluj"));
    }
    EXPECT_EQ(docs, (QStringList{"JC-104", "JC-105", "JC-106", "JC-107"}));
}

TEST_F(VatJournals, StandardRateCaptionAtEveryBound) {
    struct Case {
        QDate start;
        const char* caption;
    };
    // The cases come in pairs, the last day of one rate and the first day of the next: 30 June
    // 2010 still gives 19% and 1 July 2010 gives 24%. A bound moved by a single day, or a
    // comparison that is strict where it should include the day, fails one of the two.
    for (const Case& c : {Case{{2010, 6, 30}, "Cota de 19%"}, Case{{2010, 7, 1}, "Cota de 24%"},
                          Case{{2015, 12, 31}, "Cota de 24%"}, Case{{2016, 1, 1}, "Cota de 20%"},
                          Case{{2016, 12, 31}, "Cota de 20%"}, Case{{2017, 1, 1}, "Cota de 19%"},
                          Case{{2025, 7, 31}, "Cota de 19%"}, Case{{2025, 8, 1}, "Cota de 21%"}})
        EXPECT_EQ(PerCom::tvaMareCaption(c.start), QString::fromLatin1(c.caption)) << c.start.toString().toStdString();
}

TEST_F(VatJournals, ViewAndPageByStartDate) {
    struct Case {
        const char* code;
        QDate start, end;
        const char* page;
    };
    const Case cases[] = {
        {"FurnJurnalCump4R1", {2006, 12, 1}, {2006, 12, 31}, "FurnJurnalCump4R1"},
        {"FurnJurnalCumpConsignatie", {2006, 12, 1}, {2006, 12, 31}, "FurnJurnalCump4R1"},
        {"FurnJurnalCump4R1", {2007, 1, 1}, {2007, 1, 31}, "FurnJurnCump2007PL"},
        {"FurnJurnalCump4R", {2007, 1, 1}, {2007, 1, 31}, "FurnJurnCump2007"},
        {"FurnJurnalCump4R1", {2008, 4, 30}, {2008, 5, 31}, "FurnJurnCump2007PL"},
        {"FurnJurnalCump4R1", {2008, 5, 1}, {2008, 5, 31}, "FurnJurnCump2008PL"},
        {"FurnJurnalCump4R", {2008, 5, 1}, {2008, 5, 31}, "FurnJurnCump2008"},
        {"FurnJurnalCump4R1Loc", {2006, 1, 1}, {2006, 1, 31}, "FurnJurnalCump4R1Loc"},
        {"FurnJurnalCump4R1Loc", {2025, 5, 1}, {2025, 5, 31}, "FurnJurnCump2008Loc"},
        {"FurnJurnalCumpConsignatie", {2025, 5, 1}, {2025, 5, 31}, "FurnJurnCumpConsignatie"},
        {"FurnJurnCump_Holding", {2007, 3, 1}, {2007, 3, 31}, "FurnJurnCump2007_Holding"},
        {"FurnJurnCump_Holding", {2025, 5, 1}, {2025, 5, 31}, "FurnJurnCump2008_Holding"},
    };
    // Only the start date chooses the page. The period from 30 April to 31 May 2008 still prints
    // the 2007 layout although it ends in May, while the same code starting on 1 May prints the
    // 2008 one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.start.toString(Qt::ISODate).toStdString());
        printed.clear();
        services->clear();
        run(f, QString::fromLatin1(c.code), c.start, c.end);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].page, QString::fromLatin1(c.page));
    }
    // the old journal reads the old view
    const QString sql = f->dataset(QStringLiteral("dsview_jurnal_cump")).sql();
    // The dataset keeps the statement of its last use, here one of the December 2006 cases, since
    // the later periods go through other views. No work point was selected, so the filter is the
    // constant true, and its leading space makes the double space after where.
    EXPECT_TRUE(sql.startsWith(QStringLiteral("select * from view_jurnal_cump where  true"))) << sql.toStdString();
}

TEST_F(VatJournals, PaymentJournalChecks) {
    struct Case {
        const char* code;
        QDate start, end;
        const char* message;  // empty: it prints
    };
    const Case cases[] = {
        {"FurnJurnalCumpTVALaPlata", {2012, 12, 1}, {2012, 12, 31},
         "Jurnalul de Cumparari cu TVA la Plata se aplica dupa data de 1.1.2013"},
        {"CentralizatorJurnalCump", {2012, 12, 1}, {2012, 12, 31},
         "Centralizatorul Jurnalului de Cumparari se aplica dupa data de 1.1.2013"},
        {"FurnJurnalCumpTVALaPlata", {2013, 3, 1}, {2013, 3, 30},
         "FurnJurnalCumpTVALaPlatase aplica numai pe o luna intreaga!"},
        {"CentralizatorJurnalCump", {2013, 2, 1}, {2013, 3, 1}, "CentralizatorJurnalCumpse aplica numai pe o luna intreaga!"},
        {"FurnJurnalCumpTVALaPlata", {2013, 3, 15}, {2013, 4, 14}, ""},
        {"CentralizatorJurnalCump", {2013, 2, 1}, {2013, 2, 28}, ""},
    };
    // A whole month means that the end is one day short of a month after the start, not that it is
    // a calendar month: 15 March to 14 April 2013 passes, while 1 to 30 March is a day short and 1
    // February to 1 March a day too long.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.start.toString(Qt::ISODate).toStdString());
        // Plants a start date that no case uses. If it is still there after the run, the refused
        // journal did not touch the stored period.
        exec(QStringLiteral("update data_list set data_incep = '2001-01-01'"));
        printed.clear();
        services->clear();
        run(f, QString::fromLatin1(c.code), c.start, c.end);
        if (*c.message) {
            // Comparing the whole list also proves that the refusal gives one message only and not
            // a series of them.
            EXPECT_EQ(services->texts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_TRUE(printed.empty());
            EXPECT_EQ(dataList()[0], QStringLiteral("2001-01-01"));  // nothing written
        } else {
            EXPECT_TRUE(services->messages.isEmpty());
            EXPECT_EQ(printed.size(), 1u);
        }
    }
}

TEST_F(VatJournals, PurchaseJournalMoneyAndAccount4428) {
    // May 2025: bases and VAT per rate equal to the invoices' lines
    watch = {{"RvCon_dsview_jurnal_cump2007",
              {"val_doc", "val_baza_mare", "val_tva_mare", "val_baza_mica", "val_tva_mica", "val_baza_mai_mica",
               "val_tva_mai_mica", "val_baza_taxa_inversa", "neimpozabile"}}};
    run(f, QStringLiteral("FurnJurnalCump4R"), kMay1, kMay31);
    ASSERT_EQ(printed.size(), 1u);
    // The columns add up to the document: 1000.00 + 190.00 at 19%, 100.00 + 9.00 at 9% and 50.00 +
    // 2.50 at 5% make 1351.50.
    EXPECT_EQ(printed[0].byDoc["JC-101"], (QStringList{"1351.50", "1000.00", "190.00", "100.00", "9.00", "50.00", "2.50",
                                                       "0.00", "0.00"}));
    // From the eighth column on: the base under reverse charge and the amount outside taxation.
    EXPECT_EQ(printed[0].byDoc["JC-102"].mid(7), (QStringList{"1000.00", "200.00"}));
    // Uses count() because indexing the map would create the entry whose absence is being checked.
    EXPECT_EQ(printed[0].byDoc.count("JC-103"), 0u);  // VAT on payment: its own journal
    // August 2025: 21% is the standard rate, 11% the reduced one
    printed.clear();
    run(f, QStringLiteral("FurnJurnalCump4R"), QDate(2025, 8, 1), QDate(2025, 8, 31));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].tvamare, QStringLiteral("Cota de 21%"));
    EXPECT_EQ(printed[0].byDoc["JC-201"].mid(1, 4), (QStringList{"100.00", "21.00", "200.00", "20.00"}));
    // June 2025, VAT on payment: half of JC-103 and all of JC-301 paid
    watch = {{"RvCon_dsview_jurnal_cump_plati", {"val_platita", "val_tva_deductibila"}}};
    printed.clear();
    run(f, QStringLiteral("FurnJurnalCumpTVALaPlata"), kJun1, kJun30);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].page, QStringLiteral("FurnJurnalCumpPlati1"));
    EXPECT_EQ(printed[0].byDoc["JC-103/JC-P02"], (QStringList{"119.00", "19.00"}));
    // The VAT released is the paid share of the invoice's VAT. At 19% a payment of 595.00 contains
    // 595.00 x 19 / 119 = 95.00, and the 119.00 of the row before contains 19.00.
    EXPECT_EQ(printed[0].byDoc["JC-301/JC-P03"], (QStringList{"595.00", "95.00"}));
    // 4428: opening 38.00 (JC-103 of May) + 95.00 (JC-301) - 114.00 paid = 19.00
    EXPECT_EQ(printed[0].totals4428, (QStringList{"38.00", "95.00", "114.00", "19.00"}));
    // The run stored its own period: the first and last day of June, and the day before the start
    // as the date of the opening balance.
    EXPECT_EQ(dataList(), (QStringList{"2025-06-01", "2025-06-30", "2025-05-31"}));
}

// The journal's rows and its 4428 totals are one picture of the documents:
// both are read in one transaction (the transaction's start time is the same).
TEST_F(VatJournals, PaymentJournalReadsRowsAndTotalsInOneTransaction) {
    kvo::db::Query& rows = f->dataset(QStringLiteral("dsview_jurnal_cump_plati"));
    kvo::db::Query& totals = f->dataset(QStringLiteral("ds4428"));
    QStringList seen;
    // In PostgreSQL now() returns the start time of the current transaction, not the time of the
    // call, so equal stamps mean one transaction. The backend's process number is added so that
    // two connections whose transactions began at the same instant would still differ.
    const auto stamp = [&seen](kvo::db::Query& q) {
        seen << q.connection()->scalar(QStringLiteral("select now()::text || ' ' || pg_backend_pid()")).toString();
    };
    // The hooks sit on datasets that belong to the screen while the lambda holds a reference to
    // the local list seen, so they are removed at the end of the test.
    rows.onAfterOpen = stamp;
    totals.onAfterOpen = stamp;
    // the page is read without the connection's 120 s time-out, as its rows were
    QString timeout;
    // Asked on the same connection while the page is being made; PostgreSQL reports 0 when
    // statements have no time limit.
    beforeRender = [&timeout] { timeout = dmKvo->conKvo.scalar(QStringLiteral("show statement_timeout")).toString(); };
    for (const char* code : {"FurnJurnalCumpTVALaPlata", "CentralizatorJurnalCump"}) {
        SCOPED_TRACE(code);
        seen.clear();
        printed.clear();
        run(f, QString::fromLatin1(code), kJun1, kJun30);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        // Both datasets must have left a stamp. With a single one the comparison of first and last
        // would hold trivially.
        ASSERT_GE(seen.size(), 2);
        EXPECT_EQ(seen.first(), seen.last());
        EXPECT_EQ(timeout, QStringLiteral("0"));
    }
    beforeRender = {};
    rows.onAfterOpen = {};
    totals.onAfterOpen = {};
}

TEST_F(VatJournals, HoldingMonthIncludesItsLastDay) {
    EXPECT_EQ(PerCom::holdingStart(QDate(2019, 3, 17)), QDateTime(QDate(2019, 3, 1), QTime(0, 0)));
    EXPECT_EQ(PerCom::holdingEnd(QDate(2019, 3, 17)), QDateTime(QDate(2019, 3, 30), QTime(23, 59, 59, 999)));
    EXPECT_EQ(PerCom::holdingEnd(QDate(2020, 6, 30)), QDateTime(QDate(2020, 6, 29), QTime(23, 59, 59, 999)));
    // the group's sales journal of June 2025 holds the invoice of 30 June
    watch = {{"RvCon_dsview_jurnal_vinz2007_holding", {"firma", "val_doc"}}};
    run(v, QStringLiteral("CLJurnV2007_Holding"), kJun1, QDate(2025, 6, 15));
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    EXPECT_EQ(printed[0].page, QStringLiteral("CLJurnV2007_Holding"));
    EXPECT_EQ(printed[0].byDoc["V-605"], (QStringList{"KVO Demo SRL", "119.00"}));
    kvo::db::Query& ds = v->dataset(QStringLiteral("dsview_jurnal_vinz2007_holding"));
    EXPECT_EQ(ds.params().value(QStringLiteral("data_sf")).toDateTime(),
              QDateTime(QDate(2025, 6, 29), QTime(23, 59, 59, 999)));
}

// The first part calls the check directly, where an empty string means the journal may run. The
// second part runs the screen, to see that a refusal or a cancelled dialog leaves no page and no
// stored period.
TEST_F(VatJournals, SalesJournalChecks) {
    using V = Vanzari;
    const QDate d2012(2012, 12, 1), d2013(2013, 2, 1);
    const QString incas = QStringLiteral("CLJurnVTVALaIncasare");
    EXPECT_EQ(V::collectionCheck(incas, d2012, QDate(2012, 12, 31), true, true),
              "Jurnalul de Vanzari cu TVA la Incasare se aplica dupa data de 1.1.2013");
    // For an ordinary journal the end of the period counts: December 2012 to January 2013 reaches
    // into 2013 and is refused, whereas November 2012 alone passes in the next check.
    EXPECT_EQ(V::collectionCheck("CLJurnVData", d2012, QDate(2013, 1, 31), true, true),
              "Firma aplica TVA la incasare! Selectati jurnalul corespunzator!");
    EXPECT_EQ(V::collectionCheck("CLJurnVData", QDate(2012, 11, 1), QDate(2012, 11, 30), true, true), QString());
    // The group journal is let through with the same flags, in a month where the ordinary journal
    // would be refused.
    EXPECT_EQ(V::collectionCheck("CLJurnV2007_Holding", d2013, QDate(2013, 2, 28), true, true), QString());
    EXPECT_EQ(V::collectionCheck(incas, d2013, QDate(2013, 2, 28), true, true), QString());
    // February 2013 has 28 days, so an end on the 27th is one day short of the whole month.
    EXPECT_EQ(V::collectionCheck(incas, d2013, QDate(2013, 2, 27), true, true),
              "Jurnalul de Vanzari cu TVA la Incasare se aplica numai pe o luna intreaga!");
    EXPECT_EQ(V::collectionCheck(incas, d2013, QDate(2013, 2, 28), false, false),
              "Nu sunteti si nu ati fost vreodata firma care  aplica TVA la incasare! Selectati jurnalul corespunzator!");
    // the demo company applies VAT on collection in March 2025
    run(v, QStringLiteral("CLJurnVData"), QDate(2025, 3, 1), QDate(2025, 3, 31));
    EXPECT_EQ(services->texts(), QStringList{"Firma aplica TVA la incasare! Selectati jurnalul corespunzator!"});
    EXPECT_TRUE(printed.empty());
    // March 2025 has an invoice posted but never printed: "No" ends the run, nothing written
    exec(QStringLiteral("update data_list set data_incep = '2001-01-01'"));
    services->clear();
    // Would answer No to a message box question. None is expected, as the check on
    // services->questions shows: the refusal has to come from the button clicked in the dialog
    // below.
    services->defaultAnswer = false;
    // first, for information, the invoices of March without VAT on collection;
    // then the suite's dialog asks about the documents not printed ("Cancel")
    int warned = -1;
    QString asked;
    // The call to run() blocks while a modal dialog is open, so the reaction must be scheduled
    // beforehand; the timer fires inside the dialog's own event loop. Rejecting this first dialog
    // does not end the run, since it only informs and the question about unprinted documents still
    // follows.
    QTimer::singleShot(0, [&warned] {
        if (auto* w = qobject_cast<TfrmDoc_TVA_la_incasare*>(QApplication::activeModalWidget())) {
            warned = w->dsdocTVA_la_incasare.recordCount();
            w->reject();
        }
    });
    QTimer poll;
    poll.setInterval(5);
    // Polls because the second dialog opens only after the first has closed, at a moment the test
    // cannot know; a single shot could fire too soon. The object name singles out the right
    // dialog, and the timer stops before the click so that the handler acts once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("frmDaNuListare")) return;
        poll.stop();
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("Label1"))) asked = label->text();
        if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("btnCancel"))) cancel->click();
    });
    poll.start();
    run(v, incas, QDate(2025, 3, 1), QDate(2025, 3, 31));
    // Ends the polling in case the dialog never appeared, which then shows as an empty text in
    // asked.
    poll.stop();
    // The expected number is counted from the documents themselves, so the check keeps holding
    // when the demo data gains invoices in March. Cancelled invoices are left out.
    EXPECT_EQ(warned, std::stoi(dbs->scalar(dbs->company(),
                                            "select count(*) from doc where tip_doc = 'FactCI' and data_doc between "
                                            "'2025-03-01' and '2025-03-31' and not da_nu_tva_la_incasare and "
                                            "data_anulare is null")));
    EXPECT_GT(warned, 0);
    EXPECT_TRUE(services->questions.isEmpty());  // the dialog, not a message box question
    EXPECT_EQ(asked, QStringLiteral("Exista Documente Nelistate... Continuati?"));
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(dataList()[0], QStringLiteral("2001-01-01"));
    // the foreign-currency invoice E-601 (200 EUR at 5 = 1000.00 lei): 1.50 apart stops, exactly 1 runs
    for (const auto& [lei, stops] : {std::pair{QString("998.50"), true}, std::pair{QString("999.00"), false}}) {
        SCOPED_TRACE(lei.toStdString());
        // V-603 is the lei counterpart of the foreign invoice. With 998.50 the gap to 1000.00 is
        // 1.50 and the journal stops; with 999.00 it is exactly 1.00, which is still tolerated.
        exec("update doc set val_mon = " + lei + " where nr_doc = 'V-603'");
        services->clear();
        printed.clear();
        run(v, QStringLiteral("CLJurnVData"), kJun1, kJun30);
        if (stops) {
            EXPECT_EQ(services->texts(), QStringList{"Exista Facturi Clienti Externe fara Factura Corespondenta in Lei sau "
                                                     "cu valori in lei modificate ! Jurnal de vinzari incorect! Nu se "
                                                     "executa!"});
            EXPECT_TRUE(printed.empty());
        } else {
            EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
            EXPECT_EQ(printed.size(), 1u);
        }
    }
    // Puts the demo value back, since the test of the journal's money expects 1000.00 for this
    // invoice.
    exec(QStringLiteral("update doc set val_mon = 1000.00 where nr_doc = 'V-603'"));
}

TEST_F(VatJournals, SalesJournalPagesAndMoney) {
    struct Case {
        const char* code;
        QDate start, end;
        bool a4;
        const char* page;  // empty: no journal for it
    };
    const Case cases[] = {
        {"CLJurnVData", {2006, 12, 1}, {2006, 12, 31}, true, "CLJurnVNrDoc11R2"},
        {"CLJurnVData", {2007, 1, 1}, {2007, 1, 31}, true, "CLJurnV2007"},
        {"CLJurnVClient", {2006, 12, 1}, {2006, 12, 31}, true, "CLJurnVNrDocA4"},
        {"CLJurnVClient", {2006, 12, 1}, {2006, 12, 31}, false, "CLJurnVNrDoc11R2"},
        {"CLJurnVNrDoc11R2Loc", {2025, 6, 1}, {2025, 6, 30}, true, "CLJurnV2007Loc"},
        {"CLJurnVMag", {2025, 6, 1}, {2025, 6, 30}, true, "CLJurnVMag"},
        {"CLJurnVTurism", {2025, 6, 1}, {2025, 6, 30}, true, "CLJurnVTurism"},
        {"CLJurnVConsignatie", {2025, 6, 1}, {2025, 6, 30}, true, "CLJurnVConsignatie"},
        {"CLJurnVMag11R10", {2025, 6, 1}, {2025, 6, 30}, true, ""},
        {"CLJurnVClient", {2025, 6, 1}, {2025, 6, 30}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.start.toString(Qt::ISODate).toStdString());
        printed.clear();
        services->clear();
        // Written before each case, because a case that prints stores its own period and would
        // hide whether a later refused code had written anything.
        exec(QStringLiteral("update data_list set data_incep = '2001-01-01'"));
        // The paper size matters for the 2006 journal by client: the same code and period give
        // CLJurnVNrDocA4 with A4 chosen and CLJurnVNrDoc11R2 with A3.
        v->rbA4->setChecked(c.a4);
        v->rbA3->setChecked(!c.a4);
        run(v, QString::fromLatin1(c.code), c.start, c.end);
        if (*c.page) {
            EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
            ASSERT_EQ(printed.size(), 1u);
            EXPECT_EQ(printed[0].page, QString::fromLatin1(c.page));
        } else {
            // A code without a layout for the period is answered with a message that names it, and
            // the run ends before the period is stored.
            EXPECT_EQ(services->texts(), QStringList{"Lista in curs de elaborare. Lista=" + QString::fromLatin1(c.code)});
            EXPECT_TRUE(printed.empty());
            EXPECT_EQ(dataList()[0], QStringLiteral("2001-01-01"));
        }
    }
    // The radio buttons belong to the screen and are not reset in SetUp(), so the choice is put
    // back here.
    v->rbA4->setChecked(true);
    // June 2025 of one work point, its bases per rate, read back from the page
    watch = {{"RvCon_dsview_jurnal_vinz2007",
              {"val_doc", "val_baza1", "val_tva1", "val_baza2", "val_tva2", "val_baza3", "val_tva3", "val_coloana14"}}};
    readText = true;
    printed.clear();
    run(v, QStringLiteral("CLJurnVData"), kJun1, kJun30, {QStringLiteral("Sediu Bucuresti")});
    ASSERT_EQ(printed.size(), 1u);
    QStringList docs;
    for (const auto& [doc, cols] : printed[0].byDoc) docs << doc;
    // Only the invoices of the selected work point; the same month without a filter has five, as
    // the workbook tests count.
    EXPECT_EQ(docs, (QStringList{"V-601", "V-603", "V-605"}));
    // Value first, then base and VAT per rate: 1000.00 + 190.00, 200.00 + 18.00 and 100.00 + 5.00
    // make 1513.00, at 19%, 9% and 5%.
    EXPECT_EQ(printed[0].byDoc["V-601"],
              (QStringList{"1513.00", "1000.00", "190.00", "200.00", "18.00", "100.00", "5.00", "0.00"}));
    EXPECT_EQ(printed[0].byDoc["V-603"].last(), QStringLiteral("1000.00"));
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("Jurnal de vanzari"))) << printed[0].text.toStdString();
    // The dataset gives 1513.00 and the page prints it with a thousands separator, so this looks
    // at the formatting of the page and not only at its data.
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("1,513.00")));
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("Cota de 19%")));
    EXPECT_EQ(dataList(), (QStringList{"2025-06-01", "2025-06-30", "2025-05-31"}));
}

TEST_F(VatJournals, WorkbooksReadBack) {
    // the purchase journal's workbook: its column list, whatever the start
    f->chbxls->setChecked(true);
    const QString name = tmp.filePath(QStringLiteral("jurnal"));
    // The scripted answer of the file dialog has no extension; the export adds .xlsx, which is why
    // the files are read back under the longer name.
    services->fileAnswers = {name};
    run(f, QStringLiteral("FurnJurnalCump4R1"), QDate(2006, 12, 1), QDate(2006, 12, 31));
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + name + ".xlsx"});
    kvo::grid::SheetData sheet = kvo::grid::readXlsxActiveSheet(name + ".xlsx");
    ASSERT_FALSE(sheet.rows.isEmpty());
    for (const char* col : {"val_tva_regim_special", "val_baza_art_150", "val_baza_intracom_total", "partener_punct_lucru"})
        EXPECT_TRUE(sheet.rows[0].cells.contains(QString::fromLatin1(col))) << col;
    // the ledger sheet with work points exports its report query
    services->clear();
    const QString sah = tmp.filePath(QStringLiteral("sah"));
    services->fileAnswers = {sah};
    printed.clear();
    run(f, QStringLiteral("FurnSahContFC10R7"), kMay1, kMay31, {QStringLiteral("Sediu Bucuresti")});
    EXPECT_TRUE(printed.empty());
    sheet = kvo::grid::readXlsxActiveSheet(sah + ".xlsx");
    const int col = sheet.rows.value(0).cells.indexOf(QStringLiteral("eu_punct_lucru"));
    // Without the heading the index would be -1, and the loop below would compare against a column
    // that does not exist.
    ASSERT_GE(col, 0);
    // Requires at least one row under the heading; on an empty sheet the loop would check nothing
    // and pass.
    ASSERT_GT(sheet.rows.size(), 1);
    for (int i = 1; i < sheet.rows.size(); ++i) EXPECT_EQ(sheet.rows[i].cells.value(col), QStringLiteral("Sediu Bucuresti"));
    // the supplier invoices per supplier and account: one row per supplier and account
    services->clear();
    const QString per = tmp.filePath(QStringLiteral("perc"));
    services->fileAnswers = {per};
    run(f, QStringLiteral("FurnFactPerC"), kJun1, kJun30);
    sheet = kvo::grid::readXlsxActiveSheet(per + ".xlsx");
    ASSERT_EQ(sheet.rows.size(), 2);  // heading + JC-301's supplier
    // The column is found by its heading and not by position. The cell holds the plain number, so
    // 595.00 reads back as 595.
    EXPECT_EQ(sheet.rows[1].cells.value(sheet.rows[0].cells.indexOf(QStringLiteral("val_mon"))), QStringLiteral("595"));
    // a failed export: no message of success
    services->clear();
    services->fileAnswers = {tmp.filePath(QStringLiteral("nu/exista/dosarul"))};
    run(f, QStringLiteral("AIC-LIC"), kMay1, kMay31);
    // Only the absence of the success message is asserted, so the wording of the error may change
    // without breaking this test.
    for (const QString& t : services->texts()) EXPECT_FALSE(t.startsWith(QStringLiteral("Exportat in")));
    // the sales journal's workbook
    v->chbxls->setChecked(true);
    services->clear();
    const QString vz = tmp.filePath(QStringLiteral("vanzari"));
    services->fileAnswers = {vz};
    run(v, QStringLiteral("CLJurnVDataLoc"), kJun1, kJun30);
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + vz + ".xlsx"});
    // One heading row and the five sales invoices of June, since no work point is selected.
    EXPECT_EQ(kvo::grid::readXlsxActiveSheet(vz + ".xlsx").rows.size(), 1 + 5);
    f->chbxls->setChecked(false);
    v->chbxls->setChecked(false);
}

TEST_F(VatJournals, FromTheChooserThePurchasesAndSalesJournalsPrintAndExport) {
    using kvo::dispatch::dispatchSteps;
    EXPECT_EQ(dispatchSteps("Furnizori", "", "FurnJurnalCump4R")[0].key, QStringLiteral("frmListeFurnizori_PerCom"));
    EXPECT_EQ(dispatchSteps("Furnizori", "", "AIC-LIC")[0].key, QStringLiteral("frmListeFurnizori_PerCom"));
    // The chooser opens the sales screen even for a code that has no layout in 2025; it is the
    // screen, not the dispatch, that then reports it as unfinished.
    EXPECT_EQ(dispatchSteps("Clienti", "", "CLJurnVMag11R10")[0].key, QStringLiteral("frmList_Jurnale_Vanzari"));
    // An unknown code still gives a step, one that carries only a message, so taking the first
    // element is valid here too.
    EXPECT_EQ(dispatchSteps("Furnizori", "", "FurnJurnalCumpX")[0].text, QStringLiteral("Functie in curs de elaborare...."));
    // the chooser's row, the screen shown modally, its OK
    auto runFromChooser = [&](const QString& app, const QString& code, kvo::lists::ListReportScreen* s, const QDate& d1,
                              const QDate& d2) {
        frmRaport()->openFor(app, "Liste " + app);
        frmRaport()->setActiveOnly(false);
        frmRaport()->setClassIndex(0);
        // A failed ASSERT inside a lambda leaves only the lambda, so the test goes on; the checks
        // on the printed pages and messages after each call are what catch it.
        ASSERT_TRUE(frmRaport()->dsRaport.locate("raport", code));
        // Queued before the action because that call blocks while the screen is shown modally. The
        // timer then fires in the screen's event loop, after the showing has filled in the open
        // month, so the dates set here are the ones that count.
        QTimer::singleShot(0, [s, d1, d2] {
            s->cxDateEdit1->setDate(d1);
            s->cxDateEdit2->setDate(d2);
            s->BitBtn2->click();
        });
        kvo::screens::runAction(TfrmRaport::kOkAction, *frmRaport());
    };
    runFromChooser("Furnizori", "FurnJurnalCump4R", f, kMay1, kMay31);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    EXPECT_EQ(printed[0].page, QStringLiteral("FurnJurnCump2008"));
    EXPECT_GT(printed[0].rows, 0);
    v->chbxls->setChecked(true);
    const QString name = tmp.filePath(QStringLiteral("din_chooser"));
    services->fileAnswers = {name};
    runFromChooser("Clienti", "CLJurnVData", v, kJun1, kJun30);
    v->chbxls->setChecked(false);
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + name + ".xlsx"});
    EXPECT_EQ(kvo::grid::readXlsxActiveSheet(name + ".xlsx").rows.size(), 1 + 5);
    EXPECT_FALSE(v->isVisible());
    // Makes the fixture's chooser the report context again after the runs that went through the
    // real chooser form.
    kvo::setReportContext(&chooser);
}

TEST_F(VatJournals, TwoOperatorsPrintTheirOwnPeriods) {
    // while this operator's June journal is being printed, another one
    // writes May for his own report: the page keeps June, rows and heading
    kvo::db::Connection other;
    // A second session on the same company database, so the write below comes from a connection
    // other than the one the report uses.
    other.setSettings(kvo::test::settingsFor(dbs->company()));
    other.open();
    // The hook keeps a reference to the connection and fires for both runs of this test, so the
    // connection is closed only after the second one.
    beforeRender = [&other] {
        kvo::PeriodRow may;
        may.data_incep = QDate(2025, 5, 1);
        may.data_sf = QDate(2025, 5, 31);
        dmKvo->periodGuard().write(other, may);
    };
    readText = true;
    watch = {{"RvCon_dsview_jurnal_vinz2007", {"data_doc"}}};
    run(v, QStringLiteral("CLJurnVData"), kJun1, kJun30);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    EXPECT_EQ(printed[0].byDoc.size(), 5u);
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("Perioada 01.06.2025 - 30.06.2025"))) << printed[0].text.toStdString();
    // Proves that the other session's write did take place. Without this a hook that never wrote
    // would let the checks on June pass for nothing.
    EXPECT_EQ(dataList()[0], QStringLiteral("2025-05-01"));  // the other operator's row
    // and the purchases screen the same way
    watch = {{"RvCon_dsview_doc_poz", {"data_doc"}}};
    printed.clear();
    run(f, QStringLiteral("FurnIntrCD10R3"), kJun1, kJun30);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].byDoc.count("JC-301"), 1u);
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("Perioada 01.06.2025 - 30.06.2025"))) << printed[0].text.toStdString();
    other.close();
}

TEST_F(VatJournals, TopSuppliersWithAPartnerRestriction) {
    // the restriction is qualified by the view; a cancelled tick list prints nothing
    f->chp->setChecked(true);
    // One entry for each showing of the tick list: the first is accepted with one partner ticked,
    // the second is cancelled. The apostrophe in the name also puts the quoting of the restriction
    // to the test.
    dialogs.script = {{true, {QStringLiteral("O'Neil SRL")}}, {false, {}}};
    watch = {{"RvCon_dsTop_cumparari", {"partener", "val_sum"}}};
    run(f, QStringLiteral("FurnTopCumpC"), kMay1, kMay31);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    EXPECT_TRUE(f->dataset(QStringLiteral("dsTop_cumparari")).sql().contains(QStringLiteral("case when view_doc_poz.partener in (")))
        << f->dataset(QStringLiteral("dsTop_cumparari")).sql().toStdString();
    EXPECT_EQ(printed[0].rows, 1);
    // This list has no document number, so its rows are keyed by the partner's name.
    EXPECT_EQ(printed[0].byDoc["O'Neil SRL"], (QStringList{"O'Neil SRL", "200.00"}));
    printed.clear();
    services->clear();
    run(f, QStringLiteral("FurnTopCumpC"), kMay1, kMay31);
    // Unticked before the checks so that the third run asks for no partners; the script has no
    // entry left for it.
    f->chp->setChecked(false);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(services->messages.isEmpty());
    // without it: every supplier of May, the dataset closed after the page
    run(f, QStringLiteral("FurnTopCumpC"), kMay1, kMay31);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].rows, 2);
    EXPECT_FALSE(f->dataset(QStringLiteral("dsTop_cumparari")).isActive());
}

TEST_F(VatJournals, SalesJournalOfVatOnCollection) {
    // July 2025: half of V-501 (1190.00, VAT 190.00 on collection) collected
    watch = {{"RvCon_dsview_jurnal_vinz_incas", {"val_incasata", "val_tva_exigibila"}}};
    run(v, QStringLiteral("CLJurnVTVALaIncasare"), QDate(2025, 7, 1), QDate(2025, 7, 31));
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].page, QStringLiteral("CLJurnVIncas"));
    // Half of the invoice is collected, so half of its VAT falls due: 190.00 x 595.00 / 1190.00 =
    // 95.00.
    EXPECT_EQ(printed[0].byDoc["V-501/V-B01"], (QStringList{"595.00", "95.00"}));
    EXPECT_EQ(dataList(), (QStringList{"2025-07-01", "2025-07-31", "2025-06-30"}));
}

// ---------------------------------------------------------------- VAT on payment at the edges
//
// The fixture: a purchase and a sale in EUR (700.00 at 21 %, 847.00 EUR with
// VAT, at 5.0912: VAT 748.41 lei) dated 29 August 2025 and settled 400.00 on
// the month's last day and 447.00 in September; a purchase and a sale in lei
// at two rates (1,000.00 at 19 % and 238.51 at 9 %: VAT 190.00 + 21.47)
// dated 31 July and settled 333.33 the same day and 1,116.65 in August.
namespace {

// Adds the edge documents for the lifetime of one test. Since the removal is in the destructor, it
// also happens when a failed ASSERT leaves the test early, and the other tests keep seeing the
// plain demo data.
struct EdgeFixture {
    // The amounts are chosen to round: 700.00 x 21% = 147.00 EUR, at 5.0912 that is 748.4064, kept
    // as 748.41 lei; 238.51 x 9% = 21.4659, kept as 21.47. The lei invoice totals 1000.00 + 190.00
    // + 238.51 + 21.47 = 1449.98, and its settlements of 333.33 and 1116.65 cover it exactly.
    explicit EdgeFixture(kvo::test::TestDatabases* d) : dbs(d) {
        dbs->exec(dbs->company(),
                  "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, eu_punct_lucru,"
                  " magazie_sursa, da_nu_tva_la_incasare, reprezentind, data_listare) values"
                  " ('2025-08-29', 'FactFI', 'JC-E01', 'Beta Construct SA', 'EUR', 5.0912, 847.00, 'Sediu Bucuresti', NULL, true, 'EUR', now()),"
                  " ('2025-08-31', 'P_Banca', 'JC-PE1', 'Beta Construct SA', 'EUR', 5.0912, 400.00, 'Sediu Bucuresti', NULL, false, 'Plata', now()),"
                  " ('2025-09-15', 'P_Banca', 'JC-PE2', 'Beta Construct SA', 'EUR', 5.0950, 447.00, 'Sediu Bucuresti', NULL, false, 'Plata', now()),"
                  " ('2025-07-31', 'FactFI', 'JC-L01', 'Beta Construct SA', 'Lei', 1, 1449.98, 'Sediu Bucuresti', NULL, true, 'Doua cote', now()),"
                  " ('2025-07-31', 'P_Banca', 'JC-PL1', 'Beta Construct SA', 'Lei', 1, 333.33, 'Sediu Bucuresti', NULL, false, 'Plata', now()),"
                  " ('2025-08-20', 'P_Banca', 'JC-PL2', 'Beta Construct SA', 'Lei', 1, 1116.65, 'Sediu Bucuresti', NULL, false, 'Plata', now()),"
                  " ('2025-08-29', 'FactCI', 'V-E01', 'Alfa Distributie SRL', 'EUR', 5.0912, 847.00, 'Sediu Bucuresti', 'M01', true, 'EUR', now()),"
                  " ('2025-08-31', 'B_Banca', 'V-BE1', 'Alfa Distributie SRL', 'EUR', 5.0912, 400.00, 'Sediu Bucuresti', NULL, false, 'Incasare', now()),"
                  " ('2025-09-15', 'B_Banca', 'V-BE2', 'Alfa Distributie SRL', 'EUR', 5.0950, 447.00, 'Sediu Bucuresti', NULL, false, 'Incasare', now()),"
                  " ('2025-07-31', 'FactCI', 'V-L01', 'Alfa Distributie SRL', 'Lei', 1, 1449.98, 'Sediu Bucuresti', 'M01', true, 'Doua cote', now()),"
                  " ('2025-07-31', 'B_Banca', 'V-BL1', 'Alfa Distributie SRL', 'Lei', 1, 333.33, 'Sediu Bucuresti', NULL, false, 'Incasare', now()),"
                  " ('2025-08-20', 'B_Banca', 'V-BL2', 'Alfa Distributie SRL', 'Lei', 1, 1116.65, 'Sediu Bucuresti', NULL, false, 'Incasare', now());"
                  "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) values"
                  " ('2025-08-29', 'FactFI', 'JC-E01', 1, 'Ciment', 1, 700.00, 21),"
                  " ('2025-07-31', 'FactFI', 'JC-L01', 1, 'Ciment', 1, 1000.00, 19),"
                  " ('2025-07-31', 'FactFI', 'JC-L01', 2, 'Carte', 1, 238.51, 9),"
                  " ('2025-08-29', 'FactCI', 'V-E01', 1, 'Ciment', 1, 700.00, 21),"
                  " ('2025-07-31', 'FactCI', 'V-L01', 1, 'Ciment', 1, 1000.00, 19),"
                  " ('2025-07-31', 'FactCI', 'V-L01', 2, 'Carte', 1, 238.51, 9);"
                  "insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) values"
                  " ('2025-08-31', 'P_Banca', 'JC-PE1', '2025-08-29', 'FactFI', 'JC-E01', 400.00),"
                  " ('2025-09-15', 'P_Banca', 'JC-PE2', '2025-08-29', 'FactFI', 'JC-E01', 447.00),"
                  " ('2025-07-31', 'P_Banca', 'JC-PL1', '2025-07-31', 'FactFI', 'JC-L01', 333.33),"
                  " ('2025-08-20', 'P_Banca', 'JC-PL2', '2025-07-31', 'FactFI', 'JC-L01', 1116.65),"
                  " ('2025-08-31', 'B_Banca', 'V-BE1', '2025-08-29', 'FactCI', 'V-E01', 400.00),"
                  " ('2025-09-15', 'B_Banca', 'V-BE2', '2025-08-29', 'FactCI', 'V-E01', 447.00),"
                  " ('2025-07-31', 'B_Banca', 'V-BL1', '2025-07-31', 'FactCI', 'V-L01', 333.33),"
                  " ('2025-08-20', 'B_Banca', 'V-BL2', '2025-07-31', 'FactCI', 'V-L01', 1116.65)");
    }
    // Deletes in the reverse order of the inserts: links between invoices and settlements, then
    // the lines, then the documents. A document added to the constructor has to be added to these
    // lists as well, or it stays in the database for the tests that follow.
    ~EdgeFixture() {
        dbs->exec(dbs->company(),
                  "delete from doc_fin where nr_doc_com in ('JC-E01', 'JC-L01', 'V-E01', 'V-L01');"
                  "delete from doc_poz where nr_doc in ('JC-E01', 'JC-L01', 'V-E01', 'V-L01');"
                  "delete from doc where nr_doc in ('JC-E01', 'JC-PE1', 'JC-PE2', 'JC-L01', 'JC-PL1', 'JC-PL2',"
                  " 'V-E01', 'V-BE1', 'V-BE2', 'V-L01', 'V-BL1', 'V-BL2')");
    }
    // Not owned. It must outlive the fixture, because the destructor uses it.
    kvo::test::TestDatabases* dbs;
};

// Reads an empty field as zero, so that missing amounts can take part in the sums.
kvo::db::Decimal dec(const QString& s) { return kvo::db::Decimal::fromString(s.isEmpty() ? QStringLiteral("0") : s); }

}  // namespace

// The paid share of a foreign-currency invoice is measured in its currency:
// 400 of 847 EUR releases 353.44 of its 748.41 lei of VAT, the last 447 the
// remainder 394.97, on the purchases as on the sales.
TEST_F(VatJournals, ForeignCurrencyInvoiceReleasesItsShareOfTheVatInLei) {
    EdgeFixture fx(dbs);
    watch = {{"RvCon_dsview_jurnal_cump_plati", {"val_platita", "val_tva_deductibila", "val_tva_deductibila_mare"}},
             {"RvCon_dsview_jurnal_vinz_incas", {"val_incasata", "val_tva_exigibila"}}};
    // The order of the four runs fixes the indexes below: purchases of August and September, then
    // sales of August and September. The 162.85 carried over from July comes from rounding each
    // rate on its own: the payment of 333.33 releases 43.68 of the 190.00 and 4.94 of the 21.47,
    // which leaves 211.47 - 48.62.
    run(f, QStringLiteral("FurnJurnalCumpTVALaPlata"), QDate(2025, 8, 1), QDate(2025, 8, 31));
    run(f, QStringLiteral("FurnJurnalCumpTVALaPlata"), QDate(2025, 9, 1), QDate(2025, 9, 30));
    run(v, QStringLiteral("CLJurnVTVALaIncasare"), QDate(2025, 8, 1), QDate(2025, 8, 31));
    run(v, QStringLiteral("CLJurnVTVALaIncasare"), QDate(2025, 9, 1), QDate(2025, 9, 30));
    ASSERT_EQ(printed.size(), 4u) << services->texts().join('|').toStdString();
    // The share is 400.00 / 847.00 of 748.41 lei, which is 353.44. The second and third figures
    // are equal because the invoice has the standard rate only.
    EXPECT_EQ(printed[0].byDoc["JC-E01/JC-PE1"], (QStringList{"400.00", "353.44", "353.44"}));
    // August's 4428: the lei invoice's rest of July (162.85) and JC-103's half of May (19.00), then the
    // EUR invoice's 748.41; the two payments take out 162.85 + 353.44: 394.97 of it stays (and JC-103's)
    EXPECT_EQ(printed[0].totals4428, (QStringList{"181.85", "748.41", "516.29", "413.97"}));
    // The September payment was made at 5.0950, yet it releases the remainder 748.41 - 353.44 =
    // 394.97. The VAT stays at the invoice's own rate of 5.0912, so the account closes without a
    // difference.
    EXPECT_EQ(printed[1].byDoc["JC-E01/JC-PE2"], (QStringList{"447.00", "394.97", "394.97"}));
    // No invoice is added in September, hence a debit of 0.00. The opening of 413.97 is August's
    // closing, and 413.97 - 394.97 leaves the 19.00 of the unpaid half of JC-103.
    EXPECT_EQ(printed[1].totals4428, (QStringList{"413.97", "0.00", "394.97", "19.00"}));
    EXPECT_EQ(printed[2].byDoc["V-E01/V-BE1"], (QStringList{"400.00", "353.44"}));
    EXPECT_EQ(printed[3].byDoc["V-E01/V-BE2"], (QStringList{"447.00", "394.97"}));
}

// A second rate prints on the detail pages of both journals, and the 4428
// line agrees with the VAT printed: the lei invoices of 31 July at 19 % and
// 9 %, read back from the pages.
TEST_F(VatJournals, EveryRatePrintsAndTheAccount4428AgreesWithIt) {
    EdgeFixture fx(dbs);
    readText = true;
    run(f, QStringLiteral("FurnJurnalCumpTVALaPlata"), QDate(2025, 7, 1), QDate(2025, 7, 31));
    run(v, QStringLiteral("CLJurnVTVALaIncasare"), QDate(2025, 7, 1), QDate(2025, 7, 31));
    ASSERT_EQ(printed.size(), 2u) << services->texts().join('|').toStdString();
    // The same checks serve both journals, because the two pages put their amounts in the same
    // order.
    for (const Printed& p : printed) {
        SCOPED_TRACE(p.page.toStdString());
        // the invoice's row: value, the two bases and their VAT (and nothing at 5 %)
        const QStringList row = kvo::test::amountsOnLine(p.text, QStringLiteral("-L01"));
        // Stops before the slices and indexes below when the line was not found or is too short,
        // and shows the page's text instead.
        ASSERT_GE(row.size(), 7) << p.text.toStdString();
        EXPECT_EQ(row.mid(0, 7), (QStringList{"1449.98", "1000.00", "190.00", "238.51", "21.47", "0.00", "0.00"}));
        // the report's totals row: the VAT printed at every rate adds up to the 4428 line
        const QStringList total = kvo::test::lastAmountsOnLine(p.text, QStringLiteral("Total"));
        ASSERT_GE(total.size(), 7) << p.text.toStdString();
        // After the document value at index 0 the row alternates base and VAT, so the VAT amounts
        // stand at 2, 4 and 6. Here 190.00 + 21.47 + 0.00 makes 211.47.
        const kvo::db::Decimal vat = dec(total[2]) + dec(total[4]) + dec(total[6]);
        EXPECT_EQ(vat.toString(2), QStringLiteral("211.47"));
        // An invoice enters account 4428 on the debit side for purchases and on the credit side
        // for sales, so the line to compare with depends on the page.
        const QString turnover = p.page == QLatin1String("FurnJurnalCumpPlati1") ? QStringLiteral("Rulaj debitor")
                                                                                 : QStringLiteral("Rulaj creditor");
        const QStringList line4428 = kvo::test::amountsOnLine(p.text, turnover);
        ASSERT_FALSE(line4428.isEmpty()) << p.text.toStdString();
        // Asks only that the amount is among those on the line, since other figures may be printed
        // beside it.
        EXPECT_TRUE(line4428.contains(vat.toString(2))) << line4428.join(' ').toStdString();
    }
    EXPECT_EQ(printed[0].totals4428.value(1), QStringLiteral("211.47"));
}

// Over every month of 2025, demo and fixture: each month's 4428 closes as it
// opens plus the invoices less what the settlements release, a month's
// closing is the next one's opening, and what the settlements of an invoice
// release over all the months is its VAT in lei at every rate (the last
// settlement takes the remainder), for the EUR and the lei invoices alike.
TEST_F(VatJournals, VatOnPaymentInvariantsOverEveryMonth) {
    EdgeFixture fx(dbs);
    // Describes a journal view so that the same loop checks purchases and sales. The turnover
    // columns are swapped between the two: invoices are a debit in one and a credit in the other.
    struct Journal {
        const char* view;
        const char* in;   // the 4428 turnover of the invoices
        const char* out;  // the 4428 turnover of the settlements
        // May join several columns with spaces, one for each rate. It must give the same number of
        // parts in the same order as docVat, because the two are compared part by part.
        const char* released;
        const char* docVat;  // the invoice's VAT in lei, all rates, from its journal of any date
    };
    const Journal journals[] = {
        {"view_jurnal_cump_plati", "rulaj_db_4428", "rulaj_cr_4428",
         "val_tva_deductibila_mare || ' ' || val_tva_deductibila_mica || ' ' || val_tva_deductibila_mai_mica",
         "select nr_doc, val_tva_mare || ' ' || val_tva_mica || ' ' || val_tva_mai_mica from view_jurnal_cump2007_doc"
         " where da_nu_tva_la_incasare"},
        {"view_jurnal_vinz_incas", "rulaj_cr_4428", "rulaj_db_4428", "val_tva_exigibila",
         "select nr_doc, (val_tva1 + val_tva2 + val_tva3)::text from view_jurnal_vinz2007_doc where da_nu_tva_la_incasare"},
    };
    for (const Journal& j : journals) {
        SCOPED_TRACE(j.view);
        // Empty in January, which has no earlier month to agree with; reset for each journal.
        QString previousClosing;
        // Sums per invoice number, one for each rate, gathered over the twelve months.
        std::map<std::string, std::vector<kvo::db::Decimal>> released;
        for (int month = 1; month <= 12; ++month) {
            const QDate m0(2025, month, 1);
            SCOPED_TRACE(m0.toString(Qt::ISODate).toStdString());
            // The views take their period from data_list and the queries below name no dates, so
            // this row has to be set before each month is read. The end is the day before the
            // first of the next month, which also gives February its right length.
            exec(QStringLiteral("update data_list set data_incep = '%1', data_sf = '%2'")
                     .arg(m0.toString(Qt::ISODate), m0.addMonths(1).addDays(-1).toString(Qt::ISODate)));
            // A sum over no rows is null in SQL, so coalesce turns a month without movements into
            // zeros that can still be added.
            const auto sums = dbs->rows(
                dbs->company(), std::string("select coalesce(sum(sold_initial_4428), 0), coalesce(sum(") + j.in +
                                    "), 0), coalesce(sum(" + j.out + "), 0), coalesce(sum(sold_final_4428), 0) from " +
                                    j.view + " where da_nu_tva_la_incasare");
            ASSERT_EQ(sums.size(), 1u);
            const QString opening = QString::fromStdString(sums[0][0]), closing = QString::fromStdString(sums[0][3]);
            // Compared at two decimals so that a different number of trailing zeros does not count
            // as a difference.
            EXPECT_EQ((dec(opening) + dec(QString::fromStdString(sums[0][1])) - dec(QString::fromStdString(sums[0][2])))
                          .toString(2),
                      dec(closing).toString(2));
            if (!previousClosing.isEmpty()) {
                EXPECT_EQ(dec(opening).toString(2), dec(previousClosing).toString(2));
            }
            previousClosing = closing;
            // Takes only the rows of settlements; the other rows of the view carry no release to
            // add up.
            for (const auto& r : dbs->rows(dbs->company(), std::string("select nr_doc, ") + j.released + " from " +
                                                               j.view + " where tip_rand in ('Plata', 'Incasare')")) {
                const QStringList parts = QString::fromStdString(r[1]).split(' ');
                auto& acc = released[r[0]];
                // Gives a new invoice its sums, one for each rate; for an invoice already met the
                // size is unchanged and the sums are kept.
                acc.resize(parts.size());
                for (int i = 0; i < parts.size(); ++i) acc[i] = acc[i] + dec(parts[i]);
            }
        }
        int fixtureDocs = 0;
        for (const auto& r : dbs->rows(dbs->company(), j.docVat)) {
            // An invoice without a settlement in 2025 has nothing to compare: its VAT is still
            // wholly in the account.
            if (!released.count(r[0])) continue;  // nothing settled on it
            SCOPED_TRACE(r[0]);
            const QStringList vat = QString::fromStdString(r[1]).split(' ');
            QStringList got;
            for (const kvo::db::Decimal& d : released[r[0]]) got << d.toString(2);
            QStringList want;
            for (const QString& x : vat) want << dec(x).toString(2);
            // Counted before the skip below, so that the final check can tell whether the
            // fixture's invoices really reached the comparison.
            if (r[0].find("-E01") != std::string::npos || r[0].find("-L01") != std::string::npos) ++fixtureDocs;
            if (r[0] == "JC-103" || r[0] == "V-501") continue;  // half settled: the rest stays in 4428
            // Compares each rate by itself, so an excess at one cannot hide a shortage at another
            // where the journal gives them apart. For JC-E01 the sum is 353.44 + 394.97 = 748.41.
            EXPECT_EQ(got, want);
        }
        // The EUR invoice and the lei invoice of this journal. If the views returned no
        // settlements, each document would be skipped and the loop would pass without having
        // compared anything.
        EXPECT_EQ(fixtureDocs, 2);
    }
}
