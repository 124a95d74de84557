// The trial balances: the month written to data_list and the moments sent
// to the group's functions, the code table (pages and parameters), every
// code printed on the demo ledger with its figures read back, the account
// pattern and the language bound (a quote is data), the selections
// confirmed in the run (not repeated, never from a hidden box), the posting
// check, the Excel path read back, a printed page read back as text, and
// the chooser's dispatch opening the screen for its rows.
#include "accounting/u_frmListeBalanteContabile.h"
#include "masterdata/u_frmAccountSelectors.h"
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
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/project.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <ostream>

// Runs the trial balance screen against the demo ledger and checks what reaches the report engine,
// the message list and the workbook. The first two tests call static functions of the screen; the
// others share the fixture TrialBalances, whose hook turns each printed page into a Seen entry. A
// run goes through prepare, which configures the code and month, and then press, which confirms;
// ticks and the account pattern have to be set between the two. Exports do not pass through the
// hook, so they are checked by reading the xlsx file.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using Screen = TfrmListeBalanteContabile;
using PageRun = Screen::PageRun;

namespace {


// What the report engine saw of one page.
struct Seen {
    QString project, page;
    // Stays -1 when the page has no definition or its connection has no active query, so a dataset
    // that was never opened can be told from one that is open but empty, which gives 0.
    int rows = -1;
    QString erbal, intocmit, director;
    QStringList accounts;  // "conts/conta" (or "firma:conts/conta") of the page's rows
    // Text with two decimals, such as "10053.33"; stays empty when no dataset was read.
    QString sum;           // sum of rulaj_db_lei over the rows
};

}  // namespace

// ---------------------------------------------------------------- tables

TEST(TrialBalanceTexts, MonthSentAsThePartsSendIt) {
    struct Case {
        QDate day;
        QString code;
        // first is compared with both data_incep_bal and data_incep. dataSf is the day before the
        // last of the month: any day of March 2025 gives 30 March, and February 2024, with its 29
        // days, gives 28 February.
        QDate first, dataSf;  // data_list
        // Unlike data_list, this end depends on the code too. ListaBal_Holding, ListaBalGr_Holding
        // and ListBalAValuta_Holdi run to the last millisecond of the month's last day, the three
        // codes beginning with ListaBalA to that of the day before.
        QDateTime holdingEnd;
    };
    // The days are the first, the middle and the last of a month, so a result that moved with the
    // day inside the month would show. February 2024 covers the leap year.
    const QList<Case> cases{
        {QDate(2024, 2, 10), "ListaBal_Holding", QDate(2024, 2, 1), QDate(2024, 2, 28), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999))},
        {QDate(2024, 2, 10), "ListaBalA_Holding", QDate(2024, 2, 1), QDate(2024, 2, 28), QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59, 999))},
        {QDate(2025, 3, 31), "ListBalAValuta_Holdi", QDate(2025, 3, 1), QDate(2025, 3, 30), QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59, 999))},
        {QDate(2025, 3, 1), "ListaBalA_Holding_cum", QDate(2025, 3, 1), QDate(2025, 3, 30), QDateTime(QDate(2025, 3, 30), QTime(23, 59, 59, 999))},
        {QDate(2025, 12, 15), "ListaBalGr_Holding", QDate(2025, 12, 1), QDate(2025, 12, 30), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999))},
        {QDate(2025, 12, 15), "ListaBalALei_Holding", QDate(2025, 12, 1), QDate(2025, 12, 30), QDateTime(QDate(2025, 12, 30), QTime(23, 59, 59, 999))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const kvo::PeriodRow row = Screen::periodFor(c.day);
        EXPECT_EQ(*row.data_incep_bal, c.first);
        EXPECT_EQ(*row.data_incep, c.first);
        EXPECT_EQ(*row.data_sf, c.dataSf);
        // A plain month leaves these two columns without a value, which is not the same as a
        // default date.
        EXPECT_FALSE(row.data_sf_bal.has_value());
        EXPECT_FALSE(row.data_incep_f.has_value());
        EXPECT_EQ(Screen::holdingStart(c.day), QDateTime(c.first, QTime(0, 0)));
        EXPECT_EQ(Screen::holdingEnd(c.code, c.day), c.holdingEnd);
    }
}

TEST(TrialBalanceTexts, PagesAndParametersOfTheCodes) {
    // Two short builders for the expected pages: a sets the first member to false, for the
    // analytic pages, and s sets it to true, for the synthetic ones. The three flags keep the
    // order in which PageRun declares them.
    const auto a = [](const char* p, bool e, bool i, bool d) { return PageRun{false, p, e, i, d}; };
    const auto s = [](const char* p, bool e, bool i, bool d) { return PageRun{true, p, e, i, d}; };
    struct Case {
        QString code, language;
        QList<PageRun> pages;
    };
    // Lists are compared whole, so the order of the pages counts. For ListaBalA the language
    // replaces only the second page: Balanta_A_Total becomes BalantaAEngleza while Balanta_A stays
    // first. A code that is not in the table gives an empty list, not an error.
    const QList<Case> cases{
        {"ListaBalA", "", {a("Balanta_A", false, true, true), a("Balanta_A_Total", true, true, true)}},
        {"ListaBalA", "engleza", {a("Balanta_A", false, true, true), a("BalantaAEngleza", true, true, true)}},
        {"ListaBalALei", "", {a("Balanta_A", true, true, true)}},
        {"ListaBalA1", "", {a("Balanta_A", false, true, true), a("Balanta_A_fara_recalc", true, true, true)}},
        {"ListaBalASoldAnt", "", {a("Balanta_A", false, true, true), a("Balanta_A_SolduriPrecedente", true, false, false)}},
        {"ListaBalARulajeAnt", "", {a("Balanta_A", false, true, true), a("Balanta_A_RulajePrecedente", true, false, false)}},
        {"ListBalAValuta", "", {a("Balanta_A_Valuta_Total", false, true, true)}},
        {"ListBalAValutaCS", "engleza", {a("BalantaAValutaEngleza", true, true, true)}},
        {"ListBalAValuta_TWLD1", "", {a("Balanta_A_Valuta_TWLD1", true, true, true)}},
        {"ListaBalValutaRulajeAnt", "", {a("Balanta_A_Valuta_RulajePrecedente", false, false, false)}},
        {"ListBalAValutaObiective", "", {a("Balanta_A_Valuta_Obiective", false, false, false)}},
        {"ListaBal", "", {s("Balanta_S", true, true, true)}},
        {"ListaBal", "engleza", {s("BalantaSEngleza", true, true, true)}},
        {"ListaBalClase", "", {s("Balanta_S_Clase", false, true, true)}},
        {"ListaBalGrSpecial", "", {s("Balanta_S_GSpecial", false, false, false)}},
        {"ListaBalA_Holding", "", {a("Balanta_A_Total_Holding", false, false, false)}},
        {"ListBalAValuta_Holdi", "", {a("Balanta_A_Valuta_Total_Holdi", false, false, false)}},
        {"ListaBal_Holding_cum", "", {s("Bal_S_Holding_cum", true, true, true)}},
        {"ListaBalGr_Holding", "", {s("Balanta_S_G_Holding", false, true, true)}},
        {"Necunoscut", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.code + " " + c.language).toStdString());
        EXPECT_EQ(Screen::pagesOf(c.code, c.language), c.pages);
    }
    // the account pattern wraps the synthetic text; the value is bound, not pasted
    EXPECT_EQ(Screen::printSql("ListaBal", true, false),
              "select * from ( " + Screen::textS(false) + " ) as balanta where balanta.conts like :filtru_cont order by conts");
    // The group's statement is not wrapped. Its pattern sits in the statement's own where clause
    // under another parameter name, ignores case through ilike, and is there although the second
    // argument is false.
    EXPECT_EQ(Screen::printSql("ListaBalA_Holding", false, false),
              "select * from o_holding_view_contab_bal_balanta_a_prez_sold(:gl_schema, :data_incep, :data_sf) where conts "
              "ilike :filtru_holding order by conts, conta, cod_cci, firma ");
    // The export text of the same code has no filter parameter, even with true as the second
    // argument; binding one to it would find no placeholder.
    EXPECT_FALSE(Screen::excelSql("ListaBalA_Holding", true, false).contains("filtru"));
    // The language of the account names is a parameter in the join as well, so its value never
    // becomes part of the statement's text.
    EXPECT_TRUE(Screen::textA(true).contains(":lang=conta_lang.lang"));
}

// ---------------------------------------------------------------- runs

class TrialBalances : public kvo::test::ReportSuiteTest {
protected:
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        kvo::setReportContext(&chooser);
    }
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        // Called for each page the screen prints. It reads the parameters and walks the dataset
        // during the call, while the project and its queries are still alive, and keeps only
        // copies in Seen.
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            Seen s;
            s.project = p.projectFile();
            s.page = page;
            s.erbal = p.param(QStringLiteral("erbal"));
            s.intocmit = p.param(QStringLiteral("Intocmit"));
            s.director = p.param(QStringLiteral("DirectorEconomic"));
            // The project file is loaded a second time only to learn the name of the connection
            // the page draws from; the rows themselves come from the running project's query under
            // that name.
            auto def = kvo::report::loadProject(p.resolvedPath())->page(page);
            if (def) {
                if (kvo::db::Query* q = p.dataConnection(def->connection); q && q->isActive()) {
                    s.rows = q->recordCount();
                    kvo::db::Decimal sum;
                    // The columns that are present decide the shape of the key. A row with firma
                    // "KVO Servicii SRL", conts "411" and conta "01" becomes "KVO Servicii
                    // SRL:411/01"; a synthetic balance of one company gives just "411".
                    const bool holding = q->fieldIndex(QStringLiteral("firma")) >= 0;
                    const bool analytic = q->fieldIndex(QStringLiteral("conta")) >= 0;
                    for (q->first(); !q->eof(); q->next()) {
                        QString a = q->field(QStringLiteral("conts")).asString();
                        if (analytic) a += '/' + q->field(QStringLiteral("conta")).asString();
                        if (holding) a = q->field(QStringLiteral("firma")).asString() + ':' + a;
                        s.accounts << a;
                        sum = sum + q->field(QStringLiteral("rulaj_db_lei")).asDecimal();
                    }
                    s.sum = sum.toString(2);
                }
            }
            // Rendering happens only while a test has set pdfFile, so the other runs write no
            // file.
            if (!pdfFile.isEmpty()) p.renderToPdf(page, pdfFile);
            seen << s;
        };
        seen.clear();
        pdfFile.clear();
        // Ticks outlast a run, so those left by an earlier test are taken away before the next
        // one; a leftover tick on chbxls would export instead of printing, and one on a selection
        // box would open a selector that nobody answers.
        screen()->chbxls->setChecked(false);
        screen()->chcont->setChecked(false);
        screen()->chbPL->setChecked(false);
        // the demo company checks its postings; most runs here do not want it
        dbs->exec(dbs->company(), "update config_kvo set cod_cci_verificare_contare = null");
    }
    // The hook captures this fixture object. Left in place, it would point to a destroyed object
    // as soon as the test ends.
    void TearDown() override { services->onReportRun = nullptr; }

    static Screen* screen() { return frmListeBalanteContabile(); }
    // As the chooser would: configure for the code (what showing does), then the month, then OK.
    void prepare(const QString& code, const QDate& month = QDate(2025, 3, 15)) {
        chooser.code = code;
        screen()->configureForCode(code);
        screen()->setPeriod(month, QDate());
    }
    void press(const QString& code) {
        chooser.code = code;
        screen()->runOk();
    }
    // The pattern is written after prepare and also when it is empty, so the text of an earlier
    // case cannot narrow this one.
    void run(const QString& code, const QDate& month = QDate(2025, 3, 15), const QString& filter = QString()) {
        prepare(code, month);
        screen()->Edit1->setText(filter);
        press(code);
    }
    // Selects the rows of `values` in the modal selector that opens next, then "Ok".
    static void pickNext(const QStringList& fields, const QList<QStringList>& values, int* shown) {
        // Must be called before press: the modal selector blocks runOk, and the queued timer fires
        // inside the selector's own event loop. The arguments are copied into the lambda, but
        // shown is a pointer and has to outlive the run.
        QTimer::singleShot(0, [=] {
            auto* dlg = qobject_cast<TfrmMultiSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ++*shown;
            auto* view = dlg->grid->view();
            // The selection below adds rows to what is already selected, so whatever the selector
            // starts with is dropped first.
            view->selectionModel()->clearSelection();
            for (const QStringList& v : values) {
                QList<kvo::db::Value> key;
                for (const QString& x : v) key << kvo::db::Value(x);
                // locate moves the dataset's cursor to the wanted account, and the cursor's
                // position then serves as the row number in the view. A key that is not in the
                // list fails the test here.
                ASSERT_TRUE(dlg->dsSelect.locate(fields, key));
                view->selectionModel()->select(view->model()->index(dlg->dsSelect.currentPosition(), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            dlg->btnOk->click();
        });
    }
    std::string scalar(const std::string& sql) { return dbs->scalar(dbs->company(), sql); }

    // Static because setReportContext receives its address once for the suite, while gtest builds
    // a new fixture object for each test. The code is filled in before each run.
    inline static kvo::test::FakeChooser chooser{"Contabilitate", {}, "Balante"};
    QList<Seen> seen;
    QString pdfFile;
};

TEST_F(TrialBalances, EveryCodePrintsTheDemoFiguresOfTheWholeMonth) {
    struct Case {
        QString code;
        QStringList pages;
        int rows;         // rows of the page's dataset
        // The group's figures follow from the company's: 25 + 8 = 33 analytic rows, 24 + 8 = 32
        // synthetic ones, and 600.00 more turnover, 10053.33 + 600.00 = 10653.33. The balance per
        // work point spreads the same 10053.33 over 38 rows, so splitting an account must not
        // count its turnover twice.
        QString sum;      // sum of the month's debit turnovers
    };
    // March 2025: 25 analytic accounts, 24 synthetic; the postings of 31
    // March are in the month; the group adds KVO Servicii's 8 accounts.
    const QList<Case> cases{
        {"ListaBalA", {"Balanta_A", "Balanta_A_Total"}, 25, "10053.33"},
        {"ListaBalASoldAnt", {"Balanta_A", "Balanta_A_SolduriPrecedente"}, 25, "10053.33"},
        {"ListBalAValuta", {"Balanta_A_Valuta_Total"}, 25, "10053.33"},
        {"ListaBalValutaRulajeAnt", {"Balanta_A_Valuta_RulajePrecedente"}, 25, "10053.33"},
        {"ListBalAValutaObiective", {"Balanta_A_Valuta_Obiective"}, 38, "10053.33"},
        {"ListaBal", {"Balanta_S"}, 24, "10053.33"},
        {"ListaBalGr", {"Balanta_S_G"}, 24, "10053.33"},
        {"ListaBalClase", {"Balanta_S_Clase"}, 24, "10053.33"},
        {"ListaBalA_Holding", {"Balanta_A_Total_Holding"}, 33, "10653.33"},
        {"ListBalAValuta_Holdi", {"Balanta_A_Valuta_Total_Holdi"}, 33, "10653.33"},
        {"ListaBal_Holding_cum", {"Bal_S_Holding_cum"}, 32, "10653.33"},
        {"ListaBalGr_Holding", {"Balanta_S_G_Holding"}, 32, "10653.33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        seen.clear();
        services->clear();
        run(c.code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
        QStringList pages;
        for (const Seen& s : seen) pages << s.page;
        EXPECT_EQ(pages, c.pages);
        ASSERT_FALSE(seen.isEmpty());
        // Figures are checked on the last page, the one that tells the codes apart; ListaBalA and
        // ListaBalASoldAnt both begin with Balanta_A.
        EXPECT_EQ(seen.last().rows, c.rows);
        EXPECT_EQ(seen.last().sum, c.sum);
        // The names are expected only where the page table asks for them. For ListaBalASoldAnt the
        // first page is checked and the second, whose flag is false, is passed over.
        for (int i = 0; i < seen.size(); ++i)
            if (Screen::pagesOf(c.code, {})[i].intocmit) {
                EXPECT_EQ(seen[i].intocmit, "Ionescu Elena");
                EXPECT_EQ(seen[i].director, "Georgescu Dan");
            }
    }
    // the month in data_list as the suite sends it
    EXPECT_EQ(scalar("select data_incep_bal || ' ' || data_incep || ' ' || data_sf from data_list"),
              "2025-03-01 2025-03-01 2025-03-30");
    EXPECT_EQ(screen()->result(), QDialog::Accepted);
}

TEST_F(TrialBalances, AccountPatternAndLanguageAreBound) {
    struct Case {
        QString code, filter;
        QStringList accounts;
    };
    // The pattern is matched against conts alone: "411" without a wildcard finds 411.01 and 411.02
    // of one company and 01 of the other.
    const QList<Case> cases{
        {"ListaBalA", "41%", {"411/411.01", "411/411.02"}},
        {"ListaBal", "54%", {"542"}},
        {"ListaBalA", "4'%", {}},  // a quote is part of the pattern, not of the statement
        {"ListaBalA_Holding", "411", {"KVO Demo SRL:411/411.01", "KVO Demo SRL:411/411.02", "KVO Servicii SRL:411/01"}},
        {"ListaBal_Holding", "O'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.code + " " + c.filter).toStdString());
        seen.clear();
        services->clear();
        run(c.code, QDate(2025, 3, 1), c.filter);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
        // A pattern that matches nothing still runs the page with an empty dataset, so seen has an
        // entry while its account list is empty.
        ASSERT_FALSE(seen.isEmpty());
        QStringList accounts = seen.last().accounts;
        // Only the set of accounts is compared here; the order of the rows plays no part.
        accounts.sort();
        EXPECT_EQ(accounts, c.accounts);
    }

    // English names for the analytic balance, and a language with a quote
    prepare("ListaBalA");
    screen()->CheckBox1->setChecked(true);
    screen()->balanceLanguage = "engleza";
    seen.clear();
    QString name;
    // The fixture's hook is copied into base before the assignment replaces it, so pages are still
    // recorded. The name is read inside the hook, while the run's dataset is open, and after base
    // has finished its own walk, because locate moves the same cursor.
    services->onReportRun = [&, base = services->onReportRun](kvo::report::ReportProject& p, const QString& page,
                                                              kvo::report::Destination d) {
        base(p, page, d);
        auto& q = screen()->dsView_contab_bal_balanta_a_prez_sold;
        if (page == "BalantaAEngleza" && q.locate({"conts", "conta"}, {QString("411"), QString("411.01")}))
            name = q.field("den_conta").asString();
    };
    press("ListaBalA");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].page, "BalantaAEngleza");
    EXPECT_EQ(name, "Domestic customers");
    prepare("ListaBalGr");
    screen()->CheckBox1->setChecked(true);
    // No such language is needed: a quote pasted into the statement would end the literal early
    // and bring an SQL error, so an empty message list shows that the value was bound.
    screen()->balanceLanguage = "eng'leza";
    services->clear();
    press("ListaBalGr");
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
    // unticking the box forgets the language
    screen()->CheckBox1->setChecked(false);
    EXPECT_TRUE(screen()->balanceLanguage.isEmpty());
}

TEST_F(TrialBalances, SelectionConfirmedInTheRunOnly) {
    // Counts the selectors over the whole test and is never reset. It goes to 1 with the first
    // selection, stays there through the next three runs, then reaches 2 and 3, so a selector
    // opened out of turn shows up.
    int shown = 0;
    // analytic selection: two accounts
    prepare("ListaBalA");
    // isVisibleTo is used because the screen itself is not shown in this test; isVisible would be
    // false for each of its boxes.
    ASSERT_TRUE(screen()->chcont->isVisibleTo(screen()));
    screen()->chcont->setChecked(true);
    pickNext({"conts", "conta"}, {{"411", "411.01"}, {"5121", "5121.01"}}, &shown);
    press("ListaBalA");
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.last().accounts, QStringList({"411/411.01", "5121/5121.01"}));
    // Both columns are needed for each account, since a conta such as "01" occurs under several
    // conts. The pairs are joined with "or", each in its own parentheses.
    EXPECT_EQ(screen()->lastFilter, "((conts = '411' and conta = '411.01') or (conts = '5121' and conta = '5121.01'))");

    // the next balance, box unticked: every account, no selector
    seen.clear();
    prepare("ListaBalA");
    screen()->chcont->setChecked(false);
    press("ListaBalA");
    EXPECT_EQ(shown, 1);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().rows, 25);

    // a box ticked last time but hidden for this code opens nothing and
    // does not refuse the account pattern
    screen()->chcont->setChecked(true);
    prepare("ListaBalA1");
    EXPECT_FALSE(screen()->chcont->isVisibleTo(screen()));
    screen()->Edit1->setText("6%");
    seen.clear();
    services->clear();
    press("ListaBalA1");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(services->messages.isEmpty());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().accounts, QStringList({"6022/01", "625/01", "626/01", "641/01", "6811/6811.01"}));

    // the visible box with a pattern is refused before anything is read
    prepare("ListaBal");
    screen()->chcont->setChecked(true);
    screen()->Edit1->setText("4%");
    seen.clear();
    services->clear();
    press("ListaBal");
    EXPECT_EQ(services->texts(), QStringList{"Filtru cont si selectie conturi nu se pot folosi simultan!"});
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(shown, 1);

    // synthetic selection, exported: the workbook holds the selected account only
    QTemporaryDir dir;
    // Configuring again has to empty the account pattern as well: the "4%" of the refused run
    // would otherwise meet the ticked box and be refused once more.
    prepare("ListaBal");
    screen()->chcont->setChecked(true);
    screen()->chbxls->setChecked(true);
    // The answer has no extension; the export adds it, so "sintetic" becomes "sintetic.xlsx".
    services->fileAnswers = {dir.filePath("sintetic")};
    pickNext({"conts"}, {{"542"}}, &shown);
    // Clears the messages but has to leave the file answer queued above, or the export would count
    // as cancelled. SetUp empties fileAnswers separately for the same reason.
    services->clear();
    press("ListaBal");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("sintetic") + ".xlsx"});
    const QString sheet = kvo::test::sheetXml(dir.filePath("sintetic.xlsx"));
    EXPECT_EQ(kvo::test::cellValue(sheet, "A1"), "conts");
    EXPECT_EQ(kvo::test::cellValue(sheet, "A2"), "542");
    EXPECT_EQ(kvo::test::cellValue(sheet, "B2"), "Avansuri de trezorerie");
    EXPECT_EQ(kvo::test::cellValue(sheet, "K2"), "150");  // sold_db_lei_recalc
    // Row 1 holds the headings and row 2 the account, so an empty A3 proves that nothing else was
    // exported.
    EXPECT_TRUE(kvo::test::cellXml(sheet, "A3").isEmpty());

    // the work-point box: offered only for the per-work-point balance of a
    // company that keeps one; account and work point are joined with "and"
    dbs->exec(dbs->company(), "update eu set da_nu_balanta_pe_obiective = true");
    prepare("ListaBalA");
    EXPECT_FALSE(screen()->chbPL->isVisibleTo(screen()));
    prepare("ListBalAValutaObiective");
    ASSERT_TRUE(screen()->chbPL->isVisibleTo(screen()));
    screen()->chbPL->setChecked(true);
    screen()->chbxls->setChecked(false);
    // chcont was ticked for the synthetic run and not unticked since, yet a single selector is
    // expected here, the one for the work point.
    pickNext({"eu_punct_lucru"}, {{"Punct lucru Cluj"}}, &shown);
    seen.clear();
    press("ListBalAValutaObiective");
    EXPECT_EQ(shown, 3);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().accounts, QStringList({"411/411.01", "4427/01", "542/01", "625/01", "704/01"}));
    // Put back so that the setting does not outlast this test.
    dbs->exec(dbs->company(), "update eu set da_nu_balanta_pe_obiective = false");
}

TEST_F(TrialBalances, PostingCheckOfTheCompanyThatAsksForIt) {
    struct Case {
        // Runs before the case and is not undone, so the cases build on each other and their order
        // matters: the fourth gives NC-4 its journal, the fifth marks CT-103 as printed and
        // retires account 626/01, the sixth only brings that account back and so finds nothing
        // left.
        std::string setup;
        std::string company;  // the fiscal code config_kvo names
        QDate month;
        // Tells whether the check started, not whether it found something: the last case announces
        // the check and still leaves erbal empty, while the second and third have neither.
        bool message;
        QString erbal;
    };
    // Both texts end in a space because they are joined into one parameter, the posting errors
    // first and the unprinted invoices after them.
    const QString errors = "Balanta cu erori contare documente din aplicatii ";
    const QString unprinted = "-ATENTIE aveti Facturi emise pe calculator Nelistate ! ";
    const QList<Case> cases{
        // a line without a journal, and the invoice of 31 March never printed
        {"", "RO12345678", QDate(2025, 3, 1), true, errors + unprinted},
        // before the open accounting month: no check
        {"", "RO12345678", QDate(2025, 2, 1), false, ""},
        // another company's code: no check
        {"", "RO999", QDate(2025, 3, 1), false, ""},
        // clean lines: only the invoice
        {"update doc_contare set jurnal = 'DIVERSE' where nr_doc = 'NC-4'", "RO12345678", QDate(2025, 3, 1), true, unprinted},
        // the invoice printed, a line on a retired account
        {"update doc set data_listare = now() where nr_doc = 'CT-103';"
         " update conta set discontinued = true where conts = '626' and conta = '01'",
         "RO12345678", QDate(2025, 3, 1), true, errors},
        // all clean
        {"update conta set discontinued = false where conts = '626' and conta = '01'", "RO12345678", QDate(2025, 3, 1),
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup + " / " + c.company);
        if (!c.setup.empty()) dbs->exec(dbs->company(), c.setup);
        dbs->exec(dbs->company(), "update config_kvo set cod_cci_verificare_contare = '" + c.company + "'");
        seen.clear();
        services->clear();
        // This code prints a single page, and that page carries the erbal text, so seen[0] is
        // enough to judge the result.
        run("ListaBalALei", c.month);
        EXPECT_EQ(!services->messages.isEmpty() && services->texts().first().startsWith("Vom verifica suplimentar"),
                  c.message)
            << services->texts().join("|").toStdString();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].erbal, c.erbal);
    }
}

TEST_F(TrialBalances, ExcelTextsAndAPrintedPageReadBack) {
    QTemporaryDir dir;
    // the analytic export: its own columns, ordered by account
    prepare("ListaBalA");
    screen()->chbxls->setChecked(true);
    services->fileAnswers = {dir.filePath("analitic")};
    press("ListaBalA");
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("analitic") + ".xlsx"});
    QString sheet = kvo::test::sheetXml(dir.filePath("analitic.xlsx"));
    EXPECT_EQ(kvo::test::cellValue(sheet, "A1"), "data_incep_bal");
    EXPECT_EQ(kvo::test::cellValue(sheet, "C1"), "conts");
    EXPECT_EQ(kvo::test::cellValue(sheet, "C2"), "1012");
    // One heading row and 25 accounts end at row 26. For the group below, 1 + 33 ends at row 34.
    EXPECT_TRUE(kvo::test::cellXml(sheet, "A26").contains("A26"));
    EXPECT_TRUE(kvo::test::cellXml(sheet, "A27").isEmpty());
    // the group's export carries every member
    services->clear();
    prepare("ListaBalALei_Holding");
    screen()->chbxls->setChecked(true);
    services->fileAnswers = {dir.filePath("grup")};
    press("ListaBalALei_Holding");
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("grup") + ".xlsx"});
    sheet = kvo::test::sheetXml(dir.filePath("grup.xlsx"));
    EXPECT_EQ(kvo::test::cellValue(sheet, "A1"), "firma");
    EXPECT_TRUE(kvo::test::cellXml(sheet, "A34").contains("A34"));
    EXPECT_TRUE(kvo::test::cellXml(sheet, "A35").isEmpty());
    // a cancelled dialog produces nothing
    services->clear();
    // No file answer is queued for this run and the one for "grup" has been used up, which stands
    // for the operator cancelling the file dialog.
    prepare("ListaBal");
    screen()->chbxls->setChecked(true);
    press("ListaBal");
    EXPECT_TRUE(services->messages.isEmpty());
    // seen has not been cleared since SetUp, so this also shows that the two exports before it
    // printed no page.
    EXPECT_TRUE(seen.isEmpty());

    // the synthetic balance on paper
    screen()->chbxls->setChecked(false);
    // From here the hook renders the page to this file as well. The name is emptied right after
    // the run so that a later page cannot overwrite it.
    pdfFile = dir.filePath("s.pdf");
    run("ListaBal");
    pdfFile.clear();
    const QString text = kvo::test::pdfText(dir.filePath("s.pdf"));
    EXPECT_TRUE(text.contains("Balanta de verificare sintetica")) << text.toStdString();
    EXPECT_TRUE(text.contains("KVO Demo SRL"));
    EXPECT_TRUE(text.contains("03.2025"));
    EXPECT_TRUE(text.contains("Avansuri de trezorerie"));
    EXPECT_TRUE(text.contains("10,749.99"));       // 6811 closing balance
    EXPECT_TRUE(text.contains("Ionescu Elena"));
    EXPECT_TRUE(text.contains("Georgescu Dan"));
}

// The chooser's "Contabilitate" rows: the dispatch opens the screen modally,
// the operator confirms, the balance prints or exports.
TEST_F(TrialBalances, ThroughTheChoosersDispatch) {
    QTemporaryDir dir;
    struct Case {
        QString code;
        bool excel;
        QString page;
        int rows;
    };
    // The page stays empty for the export, where it is not compared; its rows are counted in the
    // workbook instead.
    const QList<Case> cases{
        {"ListaBalALei", false, "Balanta_A", 25},
        {"ListaBal_Holding", false, "Balanta_S_Holding", 32},
        {"ListaBalA_Holding", true, "", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        chooser.code = c.code;
        seen.clear();
        services->clear();
        services->fileAnswers = {dir.filePath(c.code)};
        // Set up before the dispatch because runDispatch does not return until the modal screen is
        // closed. The month is entered only once the screen is up, since showing it configures it
        // for the code.
        kvo::test::ModalAnswerer op([&](QWidget& w) {
            auto* s = qobject_cast<Screen*>(&w);
            ASSERT_NE(s, nullptr);
            s->setPeriod(QDate(2025, 3, 20), QDate());
            s->chbxls->setChecked(c.excel);
            s->BitBtn1->click();
        });
        kvo::dispatch::runDispatch(kvo::dispatch::dispatchSteps("Contabilitate", "Balante", c.code));
        EXPECT_EQ(op.shown, QStringList{"frmListeBalanteContabile"});
        EXPECT_FALSE(screen()->isVisible());
        if (c.excel) {
            EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath(c.code) + ".xlsx"});
            const QString sheet = kvo::test::sheetXml(dir.filePath(c.code + ".xlsx"));
            // The heading shifts the data by one: 33 rows fill the sheet down to A34, and A35 has
            // to be empty.
            EXPECT_TRUE(kvo::test::cellXml(sheet, QString("A%1").arg(c.rows + 1)).contains("A"));
            EXPECT_TRUE(kvo::test::cellXml(sheet, QString("A%1").arg(c.rows + 2)).isEmpty());
        } else {
            EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
            ASSERT_EQ(seen.size(), 1);
            EXPECT_EQ(seen[0].page, c.page);
            EXPECT_EQ(seen[0].rows, c.rows);
        }
    }
}
