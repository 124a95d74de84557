// The debtor and creditor balances: the partner condition (none, two, a
// name with a quote, all bound), the account edits, every code's page with
// the demo figures, the settlement days inside the listed month, the
// chess-board sheet that never exports, the Excel path read back, the
// chooser opening the screen for a "Mijloace Fixe" row, and a printed page
// read back as text.
#include "accounting/u_frmBalanta_Debitori.h"
#include "reports/u_raportDispatch.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "report_suite_test.h"
#include "pdf_readback.h"
#include "modal_answerer.h"
#include "test_db.h"
#include "xlsx_readback.h"

#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/report/project.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it must stand in QString's own namespace,
// the global one. Failed comparisons then show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using Screen = TfrmBalanta_Debitori;

namespace {


// What the report hook caught of one run. A row count of -1 means that no active query was found
// for the page, which differs from a query with 0 rows.
struct Seen {
    QString page;
    int rows = -1;
    QStringList lines;  // per row: deb_cred and the row's figure
};

}  // namespace

// Calls only static functions, so it needs neither the fixture nor a database. The condition holds
// one numbered parameter per chosen partner and no name, which is why a quote in a name cannot
// break the statement.
TEST(DebtorTexts, PartnerConditionAndOrders) {
    EXPECT_EQ(Screen::partnerCondition(0), " true ");
    EXPECT_EQ(Screen::partnerCondition(1), " (deb_cred=:deb_cred1 )");
    EXPECT_EQ(Screen::partnerCondition(2), " (deb_cred=:deb_cred1 or deb_cred=:deb_cred2 )");
    const QString p = Screen::partnerCondition(2);
    // The two settlement lists differ in their last order keys: the first sorts by the document
    // itself, the second by its base document.
    EXPECT_TRUE(Screen::turnoversSql("LdecontZ", false, p).endsWith(" order by moneda ,conts, conta, deb_cred, data_doc, tip_doc, nr_doc "));
    EXPECT_TRUE(Screen::turnoversSql("Ldecont", false, p).endsWith(" order by moneda ,conts, conta, deb_cred, nr_doc_baza, data_doc_baza "));
    // Passing true puts the account condition in front of the partner condition.
    EXPECT_TRUE(Screen::balancesSql("LBalDLoc", true, p).contains("conts=:conts and conta=:conta and " + p + " order by gr_partener"));
    EXPECT_FALSE(Screen::hasExcelPath("LRulajDeb"));
    // The code and its page differ in the case of one letter, so the page name cannot be taken
    // from the code as it stands.
    EXPECT_EQ(Screen::pageOf("LdecontNumeAC"), "LDecontNumeAC");
    EXPECT_EQ(Screen::codes().size(), 11);
}

// Drives the real screen with replaced services. Each run ends in the report hook, which records
// the page and the rows of its query instead of leaving only a printout to look at.
class DebtorBalances : public kvo::test::ReportSuiteTest {
protected:
    // The base class must run first, because the insert needs its database. The 2024 settlement
    // stays for the whole suite and lies outside the 2025 periods of the other tests.
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        kvo::setReportContext(&chooser);
        // a settlement that spans two months of 2024
        dbs->exec(dbs->company(),
                  "insert into doc (data_doc, tip_doc, nr_doc, partener, reprezentind, activitate, data_incep, data_sf,"
                  " da_nu_contare) values ('2024-02-12', 'Decont', 'DC-2024', 'Marin Andrei', 'Deplasare Constanta',"
                  " 'Comert', '2024-01-20', '2024-02-10', true)");
    }
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        // Runs at the point where the screen hands over its report, so it sees the query exactly
        // as the screen opened it.
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            Seen s;
            s.page = page;
            // The definition in the project file names the page's connection; that name then leads
            // to the live query.
            auto def = kvo::report::loadProject(p.resolvedPath())->page(page);
            if (def) {
                if (kvo::db::Query* q = p.dataConnection(def->connection); q && q->isActive()) {
                    s.rows = q->recordCount();
                    for (q->first(); !q->eof(); q->next()) {
                        QString line = q->field("deb_cred").asString();
                        // The columns tell the kind of list: sortare marks balances, nr_zile
                        // settlement days, and the rest are turnovers. A balance row becomes
                        // "D'Angelo Mihai 3 150.00 0.00": partner, sortare, debit, credit.
                        if (q->fieldIndex("sortare") >= 0)
                            line += ' ' + q->field("sortare").asString() + ' ' + q->field("sold_db_lei").asDecimal().toString(2) +
                                    ' ' + q->field("sold_cr_lei").asDecimal().toString(2);
                        else if (q->fieldIndex("nr_zile") >= 0)
                            line += ' ' + q->field("nr_doc").asString() + ' ' + q->field("nr_zile").asString();
                        else
                            line += ' ' + q->field("valoare_db_lei").asDecimal().toString(2) + ' ' +
                                    q->field("valoare_cr_lei").asDecimal().toString(2);
                        s.lines << line;
                    }
                }
            }
            // Rendered only when a test has set a file name, which spares the other runs the work.
            if (!pdfFile.isEmpty()) p.renderToPdf(page, pdfFile);
            seen << s;
        };
        seen.clear();
        pdfFile.clear();
        // Period, partner list, accounts and the Excel tick are set again before each test, so
        // that none depends on what an earlier one left on the screen.
        screen()->presetDefaultPeriod();
        screen()->fillPartners();
        screen()->Edit1->clear();
        screen()->Edit2->clear();
        screen()->chbxls->setChecked(false);
    }
    // The hook captures this fixture object, which ends with the test while the services live on,
    // so it has to be removed here.
    void TearDown() override { services->onReportRun = nullptr; }

    static Screen* screen() { return frmBalanta_Debitori(); }
    QListWidget* partners() { return screen()->findChild<QListWidget*>("lstdeb_cred"); }
    // Sets every item, so names left out are deselected. An empty list selects nobody, which the
    // condition " true " turns into all partners.
    void select(const QStringList& names) {
        for (int i = 0; i < partners()->count(); ++i)
            partners()->item(i)->setSelected(names.contains(partners()->item(i)->text()));
    }
    // The code goes into the chooser first, since the screen is not given it directly. The default
    // period is the first quarter of 2025.
    void run(const QString& code, const QDate& from = QDate(2025, 1, 1), const QDate& to = QDate(2025, 3, 31)) {
        chooser.code = code;
        screen()->setPeriod(from, to);
        screen()->runOk();
    }

    // Static, because SetUpTestSuite registers its address before a fixture object exists and
    // later tests still use it.
    inline static kvo::test::FakeChooser chooser{"Mijloace Fixe", {}, "Debitori"};
    QList<Seen> seen;
    QString pdfFile;
};

// Runs no report: it checks what SetUp's preset and partner list left on the screen.
TEST_F(DebtorBalances, ShowingPresetsTheOpenMonthAndTheActivePartners) {
    EXPECT_EQ(screen()->startDate(), QDate(2025, 3, 1));
    EXPECT_EQ(screen()->endDate(), QDate(2025, 3, 31));
    QStringList names;
    for (int i = 0; i < partners()->count(); ++i) names << partners()->item(i)->text();
    EXPECT_EQ(names, QStringList({"D'Angelo Mihai", "Marin Andrei"}));
    // the chooser's setup shows the screen's controls by name
    for (const char* n : {"Label1", "Label2", "Label4", "lstdeb_cred", "Label3", "Edit1", "Edit2", "chbxls"})
        EXPECT_NE(screen()->findChild<QWidget*>(n), nullptr) << n;
}

TEST_F(DebtorBalances, PartnerAndAccountConditions) {
    struct Case {
        QStringList partners;
        QString conts, conta;
        QStringList finals;  // the final balance rows (sortare 3)
    };
    // Covers no, one and two chosen partners. Final balances are kept per account, so Marin Andrei
    // has two rows: 400.00 credit on 462/01 and zero on 542/01. The turnovers listed in the next
    // test agree: 800.00 - 650.00 = 150.00 for D'Angelo Mihai, and 1500.00 - 1200.00 - 300.00 =
    // 0.00 for Marin Andrei.
    const QList<Case> cases{
        {{}, "", "", {"D'Angelo Mihai 3 150.00 0.00", "Marin Andrei 3 0.00 400.00", "Marin Andrei 3 0.00 0.00"}},
        {{"D'Angelo Mihai"}, "", "", {"D'Angelo Mihai 3 150.00 0.00"}},
        {{"D'Angelo Mihai", "Marin Andrei"}, "542", "01", {"D'Angelo Mihai 3 150.00 0.00", "Marin Andrei 3 0.00 0.00"}},
        {{"Marin Andrei"}, "462", "01", {"Marin Andrei 3 0.00 400.00"}},
        // an account without its analytic matches only an empty analytic
        {{}, "542", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.partners.join(",") + " " + c.conts + "/" + c.conta).toStdString());
        select(c.partners);
        screen()->Edit1->setText(c.conts);
        screen()->Edit2->setText(c.conta);
        seen.clear();
        services->clear();
        run("LBalD");
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
        // Holds for the last case too: a selection without final rows still reaches the report.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].page, "Balanta_deb_cred_detaliata");
        // Amounts carry two decimals, so " 3 " with blanks around it can match only the sortare
        // value.
        QStringList finals;
        for (const QString& l : seen[0].lines)
            if (l.contains(" 3 ")) finals << l;
        EXPECT_EQ(finals, c.finals);
    }
    // the period stays in data_list
    EXPECT_EQ(dbs->scalar(dbs->company(), "select data_incep || ' ' || data_sf from data_list"), "2025-01-01 2025-03-31");
}

TEST_F(DebtorBalances, EveryCodeAndTheSettlementDays) {
    struct Case {
        QString code;
        QString page;
        QStringList lines;
    };
    // (lines compared in sorted order: rows that tie on the page's order keys)
    const QList<Case> cases{
        {"Ldecont", "Rulaj_decont",
         {"D'Angelo Mihai 0.00 650.00", "D'Angelo Mihai 800.00 0.00", "Marin Andrei 0.00 1200.00",
          "Marin Andrei 0.00 300.00", "Marin Andrei 0.00 400.00", "Marin Andrei 1500.00 0.00"}},
        {"LCheltD", "CheltD", {"D'Angelo Mihai 0.00 650.00", "Marin Andrei 0.00 1200.00", "Marin Andrei 0.00 400.00"}},
        {"LSoldDeb", "Sold_deb_cred", {}},
        // over a quarter the days run to the period's end
        {"LdecontAC", "LDecontAC", {"D'Angelo Mihai DC-2 3", "Marin Andrei DC-1 71"}},
        {"LRulajDeb", "LRulajDeb", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        select({});
        seen.clear();
        services->clear();
        run(c.code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].page, c.page);
        EXPECT_GT(seen[0].rows, 0);
        QStringList lines = seen[0].lines;
        lines.sort();
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(lines, c.lines);
        }
    }
    // a settlement from 20 January to 10 February: 12 days in January, 10 in February
    struct Month {
        QDate from, to;
        QString line;
    };
    // Both end days count: 20 to 31 January is 31 - 20 + 1 = 12, and 1 to 10 February is 10. The
    // document is dated 12 February, yet the January run lists it, so the travel days decide and
    // not the document date.
    for (const Month& m : {Month{QDate(2024, 1, 1), QDate(2024, 1, 31), "Marin Andrei DC-2024 12"},
                           Month{QDate(2024, 2, 1), QDate(2024, 2, 29), "Marin Andrei DC-2024 10"}}) {
        seen.clear();
        run("LdecontNumeAC", m.from, m.to);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].lines, QStringList{m.line});
    }
}

// The steps share one screen, so the order of ticking the Excel box, choosing partners and running
// matters.
TEST_F(DebtorBalances, ExcelPathAndThePrintedPage) {
    QTemporaryDir dir;
    screen()->chbxls->setChecked(true);
    // the chess-board sheet has no Excel path: nothing at all
    run("LRulajDeb");
    // The hook did not run, no file was asked for and no message appeared.
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(services->fileDialogs.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());
    // the balances of a partner with a quote in the name
    select({"D'Angelo Mihai"});
    // The answer has no extension; the message and the file read back show that ".xlsx" is added.
    services->fileAnswers = {dir.filePath("sold")};
    run("LSoldDeb");
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("sold") + ".xlsx"});
    const QString sheet = kvo::test::sheetXml(dir.filePath("sold.xlsx"));
    // Row 1 holds the field names and row 2 the first record. Four records therefore end in row 5,
    // and an empty A6 proves that no other partner's rows slipped in.
    EXPECT_EQ(kvo::test::cellValue(sheet, "F1"), "deb_cred");
    EXPECT_EQ(kvo::test::cellValue(sheet, "F2"), "D'Angelo Mihai");
    EXPECT_TRUE(kvo::test::cellXml(sheet, "A5").contains("A5"));  // initial, two lines, final
    EXPECT_TRUE(kvo::test::cellXml(sheet, "A6").isEmpty());

    // the detailed balance on paper
    screen()->chbxls->setChecked(false);
    // Clears the choice made for the export, so the printed page covers all partners.
    select({});
    pdfFile = dir.filePath("d.pdf");
    run("LBalD");
    pdfFile.clear();
    const QString text = kvo::test::pdfText(dir.filePath("d.pdf"));
    EXPECT_TRUE(text.contains("Balanta detaliata a debitorilor si creditorilor")) << text.toStdString();
    EXPECT_TRUE(text.contains("01.01.2025"));
    EXPECT_TRUE(text.contains("D'Angelo Mihai"));
    EXPECT_TRUE(text.contains("Avans deplasare Brasov"));
    EXPECT_TRUE(text.contains("1,500.00"));
}

// The menu's "Liste": a "Mijloace Fixe" catalogue row with a debtor code
// opens the debtor balances (then the fixed-asset list, which the operator
// closes); the balances print.
TEST_F(DebtorBalances, AMijloaceFixeRowPrintsThroughTheChooser) {
    // Set by hand because run() is not used here; it must match the code given to the dispatcher.
    chooser.code = "LBalD";
    select({});
    // Must exist before runDispatch, which does not return until its modal windows are closed.
    kvo::test::ModalAnswerer op([](QWidget& w) {
        // Tested before the general dialog case, which would otherwise dismiss the screen if it is
        // a QDialog too. The period is set right before the click, so it replaces whatever the
        // screen had preset.
        if (auto* s = qobject_cast<Screen*>(&w)) {
            s->setPeriod(QDate(2025, 1, 1), QDate(2025, 3, 31));
            s->BitBtn1->click();
        } else if (auto* d = qobject_cast<QDialog*>(&w)) {
            // Closes every other dialog, such as the fixed-asset list, so that the dispatch can
            // finish.
            d->reject();
        }
    });
    kvo::dispatch::runDispatch(kvo::dispatch::dispatchSteps("Mijloace Fixe", "Debitori", "LBalD"));
    // Stops the test here if no window came up, since first() on an empty list is not allowed.
    ASSERT_FALSE(op.shown.isEmpty());
    EXPECT_EQ(op.shown.first(), "frmBalanta_Debitori");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].page, "Balanta_deb_cred_detaliata");
    // Fits the figures above: six turnover lines, plus an opening and a final row for each of the
    // three partner and account pairs.
    EXPECT_EQ(seen[0].rows, 12);
}

// Looks at the planned steps without running them, so no window opens. Only the first step is
// pinned, as others may follow it.
TEST(DebtorDispatch, AMijloaceFixeRowWithADebtorCodeOpensTheBalances) {
    const QList<kvo::dispatch::Step> steps = kvo::dispatch::dispatchSteps("Mijloace Fixe", "Debitori", "LBalD");
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first().describe(), "show frmBalanta_Debitori");
    // Steps name their screens by text, so the compiler cannot catch a name that nobody
    // registered; this check does.
    EXPECT_TRUE(kvo::screens::isRegistered("frmBalanta_Debitori"));
    EXPECT_TRUE(kvo::screens::isRegistered("frmListeBalanteContabile"));
    EXPECT_EQ(kvo::dispatch::dispatchSteps("Contabilitate", "Balante", "ListaBal_Holding").first().describe(),
              "show frmListeBalanteContabile");
}
