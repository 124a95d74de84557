// The receivables screens over the demo data: every code prints its page and
// writes its workbook, the due-period bands and thresholds, the lei marker,
// the letters' date check and variants, the bank ageing, the producer
// picker, the small screens and the chooser's prints, the report period row.
#include "lists/customers/u_frmListClienti_FNeinc.h"
#include "lists/customers/u_frmListClientiSmall.h"
#include "masterdata/u_frmSelect_Producator.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmAlegeTipizat.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_selectionDialogs.h"
#include "masterdata/u_frmAccountSelectors.h"

#include "kvo_dm_fixture.h"
#include "report_suite_test.h"
#include "list_screen_doubles.h"
#include "test_db.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <ostream>

// gtest finds this overload by argument-dependent lookup, so it has to sit in the global namespace
// beside QString and not in the anonymous one below. With it a failed comparison shows the quoted
// text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Both date edits start at this day in every test. The bank ageing test writes the same day as
// literal text in its SQL, so the two have to change together.
const QDate kDate(2025, 3, 31);

using kvo::test::Answer;
using kvo::test::FakeChooser;
using kvo::test::ScriptedDialogs;

// Answers the producer picker of the master data whenever it is shown:
// types `producerAnswer` into its search box and presses "Ok", or closes it
// when the answer is empty.
QString producerAnswer = QStringLiteral("Dell");
// Created once the suite is set up and not as a static object, because a QTimer needs the running
// Qt application. TearDownTestSuite deletes it.
QTimer* producerAnswerTimer = nullptr;
// The picker is modal, so the test that opens it is blocked until it closes. The timer keeps
// firing inside the dialog's own event loop and answers from there. When another dialog, or none,
// is active, the cast gives null and the tick does nothing.
void startProducerAnswers() {
    producerAnswerTimer = new QTimer();
    producerAnswerTimer->setInterval(5);
    QObject::connect(producerAnswerTimer, &QTimer::timeout, [] {
        auto* picker = qobject_cast<TfrmSelect_Producator*>(QApplication::activeModalWidget());
        if (!picker || !picker->isVisible()) return;
        // An empty answer stands for a cancel. The variable is shared by the whole suite, so a
        // test that empties it has to put the old text back.
        if (producerAnswer.isEmpty()) {
            picker->reject();
            return;
        }
        picker->searchBox()->setText(producerAnswer);
        picker->okButton()->click();
    });
    producerAnswerTimer->start();
}

// What a printed page held: its name, parameters and the rows of its data
// connection.
struct Printed {
    QString project, page, filtrat, lei;
    // Stays at -1 until a page has been rendered, which keeps "never rendered" apart from
    // "rendered with no rows".
    int rows = -1;
};

}  // namespace

class Receivables : public kvo::test::ReportSuiteTest {
protected:
    // gtest calls only the most derived static function, so the base class set-up has to be called
    // by name. It comes first, because the timer needs what it prepares.
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        startProducerAnswers();
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order of the set-up: the timer goes before the base class
        // clears away its own environment.
        delete producerAnswerTimer;
        producerAnswerTimer = nullptr;
        ReportSuiteTest::TearDownTestSuite();
    }
    // Also called in the middle of SmallScreensAndTheChoosersPrints to get the recording hook
    // back, so it has to remain repeatable within one test.
    void SetUp() override {
        services->clear();
        services->selection = &dialogs;
        kvo::setReportContext(&chooser);
        printed.clear();
        // Stands in for the real output of a report: the page is rendered to a PDF in the
        // temporary folder and one record is kept. A test that needs the rows themselves replaces
        // this hook, and must then append to `printed` on its own if it checks that list.
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            Printed out{QFileInfo(p.projectFile()).fileName(), page, p.param(QStringLiteral("Rpt_filtrat")),
                        p.param(QStringLiteral("ConversieLei"))};
            // the page renders: every connection and field it names exists
            const kvo::report::RenderInfo info = p.renderToPdf(page, tmp.filePath(QStringLiteral("page.pdf")));
            out.rows = info.rows;
            printed << out;
        };
        f = frmListClienti_FNeinc();
        // A tick left over from an earlier run would add a restriction, the lei conversion or a
        // workbook export to the next test, so every option starts off.
        for (QCheckBox* c : {f->chp, f->chgrp, f->chc, f->ChCont, f->chbLei, f->chbxls}) c->setChecked(false);
        f->cxDateEdit1->setDate(kDate);
        f->cxDateEdit2->setDate(kDate);
    }
    void TearDown() override {
        // The chooser, the scripted dialogs and the hook's `this` all belong to the fixture
        // object, which gtest destroys after each test. The global pointers to them have to be
        // withdrawn before that happens.
        kvo::setReportContext(nullptr);
        services->selection = nullptr;
        services->onReportRun = {};
    }
    // Runs the receivables screen for a code as the chooser shows it.
    void run(const QString& code, kvo::lists::ListReportScreen* screen = nullptr) {
        chooser.code = code;
        auto* s = screen ? screen : static_cast<kvo::lists::ListReportScreen*>(f);
        // formShow may rewrite the date edits, as it does for CLCreanteBanci. A test that needs
        // other dates for such a code calls formShow and runOk itself and sets the dates between
        // the two.
        s->formShow();
        s->runOk();
        QApplication::processEvents();  // a variant answer armed for a dialog that was not shown goes now
    }
    // Accepts the variant chooser on its first row when it is shown.
    void acceptVariantWhenShown() {
        // A zero timer fires as soon as an event loop turns. If the chooser opens, that is the
        // dialog's own loop and it is accepted there; if not, processEvents at the end of run()
        // uses the timer up and the cast gives null. It has to be armed anew before each run.
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<TfrmAlegeTipizat*>(QApplication::activeModalWidget())) d->accept();
        });
    }
    // Reads over the application's own connection, so the checks see the same session, period row
    // and data as the screens.
    QList<QStringList> rowsOf(const QString& sql) {
        QList<QStringList> out;
        const kvo::db::Result r = dmKvo->conKvo.select(sql);
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList row;
            for (int c = 0; c < r.columnCount(); ++c) row << r.value(i, c).toString();
            out << row;
        }
        return out;
    }
    // value(0) gives a default for a missing index, so a query without rows returns an empty
    // string here and does not crash. An empty value and no row look the same.
    QString scalar(const QString& sql) { return rowsOf(sql).value(0).value(0); }
    void setPeriod(const QDate& sf, const QDate& sff) {
        // There is no where clause: the tests treat data_list as a table holding one period row.
        // Setting it directly lets a test read the views without running a screen first.
        dmKvo->conKvo.exec(QStringLiteral("update data_list set data_sf = :a, data_sf_f = :b"),
                           {{QStringLiteral("a"), sf}, {QStringLiteral("b"), sff}});
    }

    FakeChooser chooser;
    // Each script entry holds the accept flag and the names to tick; false plays the user
    // cancelling the tick list.
    ScriptedDialogs dialogs;
    QList<Printed> printed;
    // Receives the rendered pages and the workbooks, and removes itself with the fixture, so each
    // test starts with an empty folder.
    QTemporaryDir tmp;
    TfrmListClienti_FNeinc* f = nullptr;
};

TEST_F(Receivables, EveryCodePrintsItsPage) {
    const QStringList codes = f->codes();
    // Pins the number of codes, so that one dropped by mistake is noticed even though the loop
    // below would still pass. Adding a code means raising this number.
    ASSERT_EQ(codes.size(), 54);
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        // Armed for every code, because only some of them have variants to choose from; run()
        // discards the answer when no chooser opens.
        acceptVariantWhenShown();
        run(code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        // An ASSERT and not an EXPECT: it leaves the test before the next line could index an
        // empty list.
        ASSERT_EQ(printed.size(), 1);
        EXPECT_GT(printed[0].rows, 0);
    }
}

TEST_F(Receivables, EveryCodeWritesItsWorkbook) {
    f->chbxls->setChecked(true);
    for (const QString& code : f->codes()) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        // The name is given without an extension, and the checks below expect the export to add
        // ".xlsx". Using the code as the name gives each one its own file, so a workbook left by
        // an earlier code cannot satisfy the exists check.
        const QString name = tmp.filePath(code);
        services->fileAnswers = {name};
        run(code);
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(name + QStringLiteral(".xlsx")));
        EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Exportat in ") + name + QStringLiteral(".xlsx")});
    }
    // a cancelled save dialog: no workbook, no message
    services->clear();
    // The workbook tick is still set from above, but no new file name is scripted for this run.
    run(QStringLiteral("CLFNeincCliD"));
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(Receivables, DueBandsAtTheirEdges) {
    // The views take their reference date from the period row. No screen runs in this test to
    // write it, so it is set here.
    setPeriod(kDate, kDate);
    // Each limit is tested on both sides: 30 and 31 days, 60 and 61, 90 and 91. A band that used <
    // in place of <= would move exactly one of these invoices. The leading digit in each name is
    // what makes the bands sort correctly as text.
    const QList<std::pair<QString, QString>> cases{
        {"R001", "0 Nescadente"},       // 0 days
        {"R002", "1 Intre 1-30 zile"},  // 1
        {"R003", "1 Intre 1-30 zile"},  // 30
        {"R004", "2 Intre 31-60 zile"}, // 31
        {"R005", "2 Intre 31-60 zile"}, // 60
        {"R006", "3 Intre 61-90 zile"}, // 61
        {"R007", "3 Intre 61-90 zile"}, // 90
        {"R008", "4 Peste 90 zile"},    // 91
    };
    for (const auto& [nr, band] : cases)
        EXPECT_EQ(scalar("select per_scad from view_doc_com_rest_ps where nr_doc = '" + nr + "'"), band) << nr.toStdString();
    // the bands sort in their natural order
    EXPECT_EQ(scalar("select string_agg(distinct per_scad, '|' order by per_scad) from view_doc_com_rest_ps where nr_doc like 'R00%'"),
              QStringLiteral("0 Nescadente|1 Intre 1-30 zile|2 Intre 31-60 zile|3 Intre 61-90 zile|4 Peste 90 zile"));
    // remainders and the month-end rate, to the cent
    EXPECT_EQ(scalar("select rest_mon_com from view_doc_com_rest where nr_doc = 'R005'"), QStringLiteral("250.00"));
    // At 4.9763, the rate quoted for R006 further down, 250.00 gives 1244.075. The cast to two
    // decimals rounds a half away from zero, hence 1244.08; a cut instead of a rounding would show
    // 1244.07.
    EXPECT_EQ(scalar("select cast(rest_mon_com*curs_sf_luna as numeric(18,2)) from view_doc_com_rest where nr_doc = 'R005'"),
              QStringLiteral("1244.08"));
}

TEST_F(Receivables, ThresholdsOfTheLists) {
    // Runs a code and tells whether the invoice number occurs among the rows behind its page. The
    // hook reads the report's data connection instead of rendering, so the answer comes from the
    // query as the screen built it, with all its conditions.
    auto listed = [&](const QString& code, const QString& nr) {
        printed.clear();
        bool found = false;
        services->onReportRun = [&](kvo::report::ReportProject& p, const QString&, kvo::report::Destination) {
            for (const auto& [name, q] : std::map<QString, kvo::db::Query*>{
                     {"a", p.dataConnection(QStringLiteral("RvCon_dsview_doc_com_rest"))}}) {
                Q_UNUSED(name);
                if (!q) continue;
                q->first();
                while (!q->eof()) {
                    if (q->field(QStringLiteral("nr_doc")).asString() == nr) found = true;
                    q->next();
                }
            }
        };
        run(code);
        return found;
    };
    // 0.01 at two decimals: listed where any remainder counts, not by 0.5
    EXPECT_TRUE(listed(QStringLiteral("CLFNeincCliD"), QStringLiteral("R009")));
    // The same invoice under a code with the 0.5 threshold: 0.01 is below it, so the row drops
    // out.
    EXPECT_FALSE(listed(QStringLiteral("CLFNeincGestD"), QStringLiteral("R009")));
    // 0.60 and -0.60 pass the 0.5 threshold
    EXPECT_TRUE(listed(QStringLiteral("CLFNeincGestD"), QStringLiteral("R002")));
    // The threshold works on the absolute value. R010 stands at -0.60, and abs(-0.60) is above
    // 0.5, so an overpaid invoice is listed as well.
    EXPECT_TRUE(listed(QStringLiteral("CLFNeincGestD"), QStringLiteral("R010")));
    // overpaid: only invoices collected above their value
    EXPECT_TRUE(listed(QStringLiteral("CLFNeincSupraincasD"), QStringLiteral("R010")));
    // R002 passes the threshold with +0.60 but still has money to collect, so the overpaid list
    // must leave it out.
    EXPECT_FALSE(listed(QStringLiteral("CLFNeincSupraincasD"), QStringLiteral("R002")));
    // guarantee: R001's remainder is all guarantee
    EXPECT_TRUE(listed(QStringLiteral("CLFNeincGar"), QStringLiteral("R001")));
    // With the guarantee taken off nothing is left of R001, so the list without guarantees drops
    // it although its full remainder is not zero.
    EXPECT_FALSE(listed(QStringLiteral("CLFNeincFaraGar"), QStringLiteral("R001")));
    EXPECT_TRUE(listed(QStringLiteral("CLGarNeinc"), QStringLiteral("R001")));
    // The counter-case: an invoice that is merely unpaid must not get into the guarantee list.
    EXPECT_FALSE(listed(QStringLiteral("CLGarNeinc"), QStringLiteral("R004")));
}

TEST_F(Receivables, LeiMarkerThenPlainRun) {
    for (const QString& code : {QStringLiteral("CLFNeinc30CliD"), QStringLiteral("CLFNeincNrZileScD")}) {
        // The converted run goes first on purpose: a marker that stayed behind in the report
        // parameters would then turn up in the plain run that follows.
        f->chbLei->setChecked(true);
        printed.clear();
        run(code);
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].lei, QStringLiteral("-Conversie Lei-"));
        f->chbLei->setChecked(false);
        printed.clear();
        run(code);
        ASSERT_EQ(printed.size(), 1);
        // Qt treats a null and an empty QString as equal, so this accepts a parameter that was
        // blanked as well as one never set.
        EXPECT_EQ(printed[0].lei, QString());
    }
    // the lei report of the group list: its own project and page
    f->chbLei->setChecked(true);
    printed.clear();
    run(QStringLiteral("CLFNeincGrCliCliC"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, QStringLiteral("Rv_FNeincGrCliCli_C_Lei"));
    // the horizontal bands offer the conversion too
    chooser.code = QStringLiteral("CLFNeinc30Orizontal");
    f->formShow();
    // isHidden reports only whether the box itself was hidden. isVisible would also be false
    // whenever the form around it is not on screen, as with formShow called directly.
    EXPECT_FALSE(f->chbLei->isHidden());
    f->chbLei->setChecked(false);
}

TEST_F(Receivables, PartnerSelectionShowsTheMarkerOnceAndCancelGivesNothing) {
    f->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Alfa Distributie SRL")}}};
    run(QStringLiteral("CLFNeincGrFactCliC"));
    ASSERT_EQ(printed.size(), 1);
    // Compared for equality and not with contains, so a marker appended twice would fail.
    EXPECT_EQ(printed[0].filtrat, QStringLiteral("(F)"));
    // cancelled tick list: nothing, no message
    printed.clear();
    // The tick on the partner box is still set, so the tick list opens again and this time is
    // cancelled.
    dialogs.script = {{false, {}}};
    run(QStringLiteral("CLFNeincCliD"));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());
    // next run without a restriction: empty marker
    f->chp->setChecked(false);
    // The code is the one cancelled just before, now with the box off: neither the marker of the
    // first run nor the abandoned selection may carry over.
    run(QStringLiteral("CLFNeincCliD"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].filtrat, QString());
}

TEST_F(Receivables, GroupCodeWithGroupsTicked) {
    f->chgrp->setChecked(true);
    // The restriction has to combine with the group code's own query: the run must give no
    // message, carry the marker and still find rows.
    dialogs.script = {{true, {QStringLiteral("Grup Alfa")}}};
    run(QStringLiteral("CLFNeincGrup"));
    f->chgrp->setChecked(false);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].filtrat, QStringLiteral("(F)"));
    EXPECT_GT(printed[0].rows, 0);
}

TEST_F(Receivables, EmptyDateRefusesTheRun) {
    f->cxDateEdit2->setText(QString());
    chooser.code = QStringLiteral("CLFNeincCliD");
    // runOk is called without formShow, because formShow fills an empty edit, as the end of this
    // test shows, and the refusal would never be reached.
    f->runOk();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Completati data: Data Sfarsit Document Financiar")});
    // at show an empty edit takes the accounting month's last day
    f->formShow();
    EXPECT_EQ(f->cxDateEdit2->date(), kDate);
}

TEST_F(Receivables, LettersDateCheckAndVariants) {
    // The letters need both dates to be equal. Here they are 30 and 31 March, so the run has to
    // stop with the message and print nothing.
    f->cxDateEdit2->setDate(kDate.addDays(-1));
    run(QStringLiteral("CLNotificareSold"));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(services->texts(),
              QStringList{QStringLiteral("Data Sfarsit Document trebuie sa fie egala cu Data Sfarsit Document Financiar ")});
    f->cxDateEdit2->setDate(kDate);
    struct Case {
        QString code, page;
    };
    // ExtrasCLC has one variant (printed without the chooser), ExtrasCLD two
    // (the chooser, first row), ExtrasCLC_R none (the default page)
    for (const Case& c : {Case{"CLExtrConfirmSoldC", "ExtrConfirmSoldC_A"}, Case{"CLNotificareSold", "rExtrasCLD_A"},
                          Case{"ExtrConfirmSold", "rExtrasCLD_A"}, Case{"CLExtrConfirmSoldC_R", "ExtrConfSoldC_Rulaje"}}) {
        printed.clear();
        // Armed for the codes without a choice too; there the answer finds no dialog and is spent
        // at the end of run().
        acceptVariantWhenShown();
        run(c.code);
        ASSERT_EQ(printed.size(), 1) << c.code.toStdString();
        EXPECT_EQ(printed[0].page, c.page);
    }
    // the chooser closed without OK: nothing printed
    printed.clear();
    // The same arming as acceptVariantWhenShown, but rejecting. Without it the modal chooser would
    // wait for a user and the test would hang.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmAlegeTipizat*>(QApplication::activeModalWidget())) d->reject();
    });
    run(QStringLiteral("CLExtrConfirmSold"));
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(Receivables, ConfirmationWithMovementsDates) {
    // The expected dates follow from the first argument alone. From 15 May 2024 come the end of
    // the year before, 31 December 2023, for both balance dates, and then a movement period from 1
    // January 2024 to the end of the month, 31 May 2024. The second argument, in 2025, leaves no
    // trace in them.
    const kvo::PeriodDates p = TfrmListClienti_FNeinc::rulajeDates(QDate(2024, 5, 15), QDate(2025, 6, 1));
    EXPECT_EQ(p.data_sf, QDate(2023, 12, 31));
    EXPECT_EQ(p.data_sf_f, QDate(2023, 12, 31));
    EXPECT_EQ(p.data_incep_bal, QDate(2024, 1, 1));
    EXPECT_EQ(p.data_sf_bal, QDate(2024, 5, 31));
    f->cxDateEdit1->setDate(QDate(2024, 5, 15));
    f->cxDateEdit2->setDate(QDate(2024, 5, 15));
    // Checks that the screen really writes these dates: the run must store the same four values in
    // the period row, not the 15 May typed into its edits.
    run(QStringLiteral("CLExtrConfirmSoldC_R"));
    EXPECT_EQ(rowsOf("select data_sf::text, data_sf_f::text, data_incep_bal::text, data_sf_bal::text from data_list")[0],
              (QStringList{"2023-12-31", "2023-12-31", "2024-01-01", "2024-05-31"}));
}

TEST_F(Receivables, BankAgeingColumns) {
    // invoices 49, 50, 90 and 91 days old at the collections date, and a credit note
    dmKvo->conKvo.exec(QStringLiteral(
        "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, data_scadenta) values "
        "(date '2025-03-31' - 49, 'FactCI', 'B49', 'Gamma Service SRL', 'Lei', 49, '2025-03-31'),"
        "(date '2025-03-31' - 50, 'FactCI', 'B50', 'Gamma Service SRL', 'Lei', 50, '2025-03-31'),"
        "(date '2025-03-31' - 90, 'FactCI', 'B90', 'Gamma Service SRL', 'Lei', 90, '2025-03-31'),"
        "(date '2025-03-31' - 91, 'FactCI', 'B91', 'Gamma Service SRL', 'Lei', 91, '2025-03-31'),"
        "(date '2025-03-31' - 10, 'FactCI', 'BNC', 'Gamma Service SRL', 'Lei', -30, '2025-03-31')"));
    // Keyed by invoice number, with the three age columns in order: under 50, 50 to 90, over 90.
    QMap<QString, QStringList> got;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString&, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection(QStringLiteral("RvCon_dscreante_banci"));
        q->first();
        while (!q->eof()) {
            got[q->field(QStringLiteral("nr_doc")).asString()] = {
                q->field(QStringLiteral("rest_fact_reev_sub50")).asString(),
                q->field(QStringLiteral("rest_fact_reev_50_90")).asString(),
                q->field(QStringLiteral("rest_fact_reev_peste90")).asString()};
            q->next();
        }
    };
    chooser.code = QStringLiteral("CLCreanteBanci");
    f->formShow();  // the last day of the previous month
    const QDate today = QDate::currentDate();
    // The first of the current month less one day: on any day in May this gives 30 April.
    EXPECT_EQ(f->cxDateEdit1->date(), QDate(today.year(), today.month(), 1).addDays(-1));
    // The dates go in after formShow, which has just overwritten them. That is why this test does
    // not use run().
    f->cxDateEdit1->setDate(kDate);
    f->cxDateEdit2->setDate(kDate);
    f->runOk();
    // The rows are already copied into `got`, so the invoices are removed before anything is
    // checked. Left in place they would show up in the lists and counts of later tests on the same
    // database.
    dmKvo->conKvo.exec(QStringLiteral("delete from doc where nr_doc in ('B49','B50','B90','B91','BNC')"));
    EXPECT_EQ(got.value("B49"), (QStringList{"49.00", "0.00", "0.00"}));
    // 50 and 90 days both belong to the middle column, so that band includes both of its limits;
    // 49 and 91 fall just outside it.
    EXPECT_EQ(got.value("B50"), (QStringList{"0.00", "50.00", "0.00"}));
    EXPECT_EQ(got.value("B90"), (QStringList{"0.00", "90.00", "0.00"}));
    EXPECT_EQ(got.value("B91"), (QStringList{"0.00", "0.00", "91.00"}));
    // The credit note of -30 must not appear at all, not even as a row of zeros or a negative
    // amount.
    EXPECT_FALSE(got.contains("BNC"));
}

TEST_F(Receivables, ProducerCodesWriteTheirDatesAndStopOnCancel) {
    // A period far from the edits' date, so that finding 31 March 2025 below proves the run wrote
    // it and it was not merely left over.
    setPeriod(QDate(2000, 1, 1), QDate(2000, 1, 1));
    run(QStringLiteral("CLFNeincCliDProd"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_GT(printed[0].rows, 0);
    EXPECT_EQ(scalar("select data_sf::text || ' ' || data_sf_f::text from data_list"), QStringLiteral("2025-03-31 2025-03-31"));
    // cancelled picker: no page, no message
    printed.clear();
    producerAnswer.clear();
    run(QStringLiteral("CLFNeincCliCProd"));
    // Put back straight after the run and before the checks, so a failing check cannot leave the
    // picker cancelling in later tests.
    producerAnswer = QStringLiteral("Dell");
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(Receivables, SmallScreensAndTheChoosersPrints) {
    // FNeincV: every document of the receivables view at the two dates
    auto* v = frmListClienti_FNeincV();
    v->cxDateEdit1->setDate(kDate);
    v->cxDateEdit2->setDate(kDate);
    // -1 means the hook never ran; it sets both counters to 0 before counting. A missing report is
    // thus told apart from a report with no such rows.
    int supplier = -1, settled = -1;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString&, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection(QStringLiteral("RvCon_dsview_doc_com_rest"));
        supplier = settled = 0;
        q->first();
        while (!q->eof()) {
            // Documents whose urm_incasare is false are counted on the supplier side. This screen
            // must list them, while the due-period query checked below filters them out.
            if (!q->field(QStringLiteral("urm_incasare")).asBool()) ++supplier;
            if (q->field(QStringLiteral("rest_mon_com")).asString() == QLatin1String("0.00")) ++settled;
            q->next();
        }
        printed << Printed{p.projectFile(), {}, {}, {}, q->recordCount()};
    };
    run(QStringLiteral("CLVanzCsC25R17"), v);
    ASSERT_EQ(printed.size(), 1);
    // The view is counted after the run over the same connection, so both figures are taken under
    // the same period row. Equality shows that this screen adds no threshold or filter of its own.
    EXPECT_EQ(QString::number(printed[0].rows), scalar("select count(*) from view_doc_com_rest"));
    EXPECT_GT(supplier, 0);
    EXPECT_GT(settled, 0);

    // PerScad: today .. today + 7 at every opening
    auto* ps = frmListClienti_FNeinc_PerScad();
    chooser.code = QStringLiteral("CLFNeincPerSc");
    ps->formShow();
    EXPECT_EQ(ps->cxDateEdit4->date(), QDate::currentDate().addDays(7));
    // Brings back the recording hook, which the counting one above had replaced, and empties the
    // records. The chooser keeps its code, so the screen still runs CLFNeincPerSc.
    SetUp();
    ps->cxDateEdit3->setDate(QDate(2025, 3, 30));
    ps->cxDateEdit4->setDate(QDate(2025, 3, 31));
    // Called directly, since run() would go through formShow again and put back the window that
    // starts today. R001 and R002, 0 and 1 days overdue at 31 March, fall due inside these two
    // days.
    ps->runOk();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_GT(printed[0].rows, 0);
    // Looks at the start of the statement only: the restriction to customer documents has to come
    // first, whatever conditions follow it.
    EXPECT_TRUE(ps->dataset(QStringLiteral("dsview_doc_com_rest")).sql().startsWith(
        QStringLiteral("select * from view_doc_com_rest where urm_incasare")));

    // the chooser's prints without showing the forms
    for (const auto& [key, code] : {std::pair{QString("frmListRestIncasatEfecte"), QString("CLFNeincCliEfecteC")},
                                    std::pair{QString("frmListRestIncasatEfecte"), QString("CLFNeincCliEfecteD")},
                                    std::pair{QString("frmListRestPlEfecte"), QString("FZFNeplFurnEfecteC")}}) {
        printed.clear();
        chooser.code = code;
        QObject* screen = kvo::screens::instance(key);
        // The action is looked up by its text name, the screen's key followed by ".chooserPrint",
        // and works on the instance without formShow being called. A false result means the name
        // is not registered, and the checks below would then say nothing.
        ASSERT_TRUE(kvo::screens::runAction(key + QStringLiteral(".chooserPrint"), *screen));
        ASSERT_EQ(printed.size(), 1) << code.toStdString();
        // For these codes the report page bears the same name as the code.
        EXPECT_EQ(printed[0].page, code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
    }
    // FZFNeplFurnEfecteD through its screen, with the supplier tick list
    auto* pl = frmListRestPlEfecte();
    chooser.code = QStringLiteral("FZFNeplFurnEfecteD");
    pl->formShow();
    pl->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Beta Construct SA")}}};
    printed.clear();
    pl->runOk();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].filtrat, QStringLiteral("(F)"));
}

TEST_F(Receivables, RemainderWithForecastCollection) {
    // R007 is covered by a bill not cashed yet: before the forecast 700, after it 0
    EXPECT_EQ(rowsOf("select restinc::text, restincpreviz::text from (" + TfrmListRestIncasatEfecte::kRestIncasatSql +
                     ") x where nr_doc = 'R007'"),
              (QList<QStringList>{{"700.00", "0.00"}}));
    // Cash documents must not appear among the rows of this list.
    EXPECT_EQ(scalar("select count(*) from (" + TfrmListRestIncasatEfecte::kRestIncasatSql + ") x where tip_doc = 'B_Casa'"),
              QStringLiteral("0"));
}

TEST_F(Receivables, SqlTextPerFamily) {
    // One run of the screen: the code, the three ticks, the dataset whose SQL is examined, the
    // fragments that must all occur in it and those that must not.
    struct Case {
        QString code;
        bool partner, excel, lei;
        QString dataset;
        QStringList contains, absent;
    };
    // The condition that the partner tick list adds to a query. It has to land in the where part,
    // as the third grouped case shows: there it must come directly before "group by".
    const QString partnerTick = "case when view_doc_com_rest_ps.partener in ('Alfa Distributie SRL') then true else false end";
    // The same code appears with different ticks, because the ticks change the column list, the
    // dataset and the place where the filter goes. The fragments are compared character for
    // character, double spaces included, so a harmless reformatting of a query also fails here.
    const QList<Case> cases{
        {"CLFNeinc30CliD", false, false, false, "dsview_doc_com_rest_ps",
         {"select moneda,curs,conts_doc,conta_doc,per_scad,partener,nr_doc,data_doc,val_mon,rest_mon_com,"
          "nr_zile_scadenta_intirz,data_scadenta,data_sf,data_sf_f from view_doc_com_rest_ps where case when urm_incasare "
          "then true end and abs(cast(rest_mon_com as numeric(18,2))) >0.5 order by moneda,per_scad,"
          "nr_zile_scadenta_intirz,partener,rest_mon_com desc"},
         {}},
        {"CLFNeinc30CliD", true, false, false, "dsview_doc_com_rest_ps", {" >0.5) and " + partnerTick}, {}},
        {"CLFNeinc30CliD", false, false, true, "dsview_doc_com_rest_ps", {"coalesce(rest_mon_com,0)*curs_sf_luna as rest_mon_com"}, {}},
        {"CLFNeinc30CliC", true, false, false, "dsview_doc_com_rest_ps", {partnerTick + "  group by moneda,per_scad"}, {}},
        // no Excel lei query stated: the ordinary Excel query
        {"CLFNeinc30CliD", false, true, true, "dsview_doc_com_rest_ps", {"rest_mon_com,nr_zile"}, {"curs_sf_luna"}},
        {"CLFNeincGrCliCliC", false, true, true, "dsview_doc_com_rest_lei", {"(sum(rest_mon_com*curs_sf_luna)) as rest_lei_com"},
         {"curs_sf_luna*sum("}},
        {"CLFNeincFaraGarLunD", false, true, false, "dsview_doc_com_rest_l", {"order by moneda,an_doc,luna_doc,"}, {" an,"}},
        {"CLFNeincNrZileScD", false, true, true, "dsview_doc_com_rest", {"(val_mon*curs) as val_mon"}, {"curs_sf_luna"}},
        {"CLFNeincGarDestComD", false, true, false, "dsview_doc_com_rest", {"abs(cast(rest_mon_com_gar as numeric(18,2))) >0.5"}, {}},
        {"CLNotificareSold", false, false, false, "ViewDocComRest",
         {"view_doc_com_rest_cu_avans.tip_doc,nr_doc", "view_doc_com_rest_cu_avans.urm_incasare", "intirz"}, {}},
        {"CLNotificareSold", false, true, false, "ViewDocComRest", {"order by partener,moneda,data_doc,nr_doc"}, {"as intirz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.code + (c.partner ? " partner" : "") + (c.excel ? " excel" : "") + (c.lei ? " lei" : "")).toStdString());
        f->chp->setChecked(c.partner);
        f->chbxls->setChecked(c.excel);
        f->chbLei->setChecked(c.lei);
        if (c.partner) dialogs.script = {{true, {QStringLiteral("Alfa Distributie SRL")}}};
        if (c.excel) services->fileAnswers = {tmp.filePath(QStringLiteral("sql"))};
        services->clear();
        acceptVariantWhenShown();
        run(c.code);
        // A workbook run gives exactly one message, the export notice; a printed run gives none.
        EXPECT_TRUE(services->messages.size() == (c.excel ? 1 : 0)) << services->texts().join('|').toStdString();
        // The text is read from the dataset after the run, so it is the final statement with every
        // filter and conversion worked in.
        const QString sql = f->dataset(c.dataset).sql();
        for (const QString& s : c.contains) EXPECT_TRUE(sql.contains(s)) << sql.toStdString();
        for (const QString& s : c.absent) EXPECT_FALSE(sql.contains(s)) << sql.toStdString();
    }
    f->chp->setChecked(false);
    f->chbxls->setChecked(false);
    f->chbLei->setChecked(false);
}

TEST_F(Receivables, AgentsTickList) {
    f->chc->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Ionescu Ion")}}};
    QStringList agents;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection(QStringLiteral("RvCon_dsview_doc_com_rest"));
        q->first();
        while (!q->eof()) {
            agents << q->field(QStringLiteral("comisionar")).asString();
            q->next();
        }
        printed << Printed{p.projectFile(), page, p.param(QStringLiteral("Rpt_filtrat")), {}, q->recordCount()};
    };
    run(QStringLiteral("CLFNeincCsCliD"));
    f->chc->setChecked(false);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].filtrat, QStringLiteral("(F)"));
    agents.removeDuplicates();
    // Several invoices of one agent collapse into a single name, so any second agent, or an empty
    // result, makes the lists differ.
    EXPECT_EQ(agents, QStringList{QStringLiteral("Ionescu Ion")});
    // The marker is the same for every kind of restriction, so the class of the dialog last shown
    // confirms that the agents' list was the one opened.
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("TfrmComisionar_Select"));
}

TEST_F(Receivables, DueWindowEdges) {
    const QDate today = QDate::currentDate();
    // W0 and W7 lie on the two limits of the window of today to today + 7, and W8 one day past it.
    // WZ is due inside the window, so only its remainder can keep it out.
    dmKvo->conKvo.exec(QStringLiteral(
        "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, data_scadenta) values "
        "(current_date, 'FactCI', 'W7', 'Gamma Service SRL', 'Lei', 10, current_date + 7),"
        "(current_date, 'FactCI', 'W8', 'Gamma Service SRL', 'Lei', 10, current_date + 8),"
        "(current_date, 'FactCI', 'W0', 'Gamma Service SRL', 'Lei', 10, current_date),"
        "(current_date, 'FactCI', 'WZ', 'Gamma Service SRL', 'Lei', 10, current_date + 1)"));
    // Collects the full 10 of WZ, leaving 10 - 10 = 0.
    dmKvo->conKvo.exec(QStringLiteral(
        "insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) "
        "values ('2025-03-10', 'B_Banca', 'RB1', current_date, 'FactCI', 'WZ', 10)"));
    QStringList listed;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection(QStringLiteral("RvCon_dsview_doc_com_rest"));
        q->first();
        while (!q->eof()) {
            listed << q->field(QStringLiteral("nr_doc")).asString();
            q->next();
        }
        printed << Printed{p.projectFile(), page, {}, {}, q->recordCount()};
    };
    // run() goes through formShow, which sets the window starting today, so no dates have to be
    // typed in.
    run(QStringLiteral("CLFNeincPerSc"), frmListClienti_FNeinc_PerScad());
    // The payment goes before the invoice it refers to, and both go before the first ASSERT: a
    // failed ASSERT leaves the test at once and would leave the rows behind.
    dmKvo->conKvo.exec(QStringLiteral("delete from doc_fin where nr_doc_com = 'WZ'"));
    dmKvo->conKvo.exec(QStringLiteral("delete from doc where nr_doc in ('W7','W8','W0','WZ')"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(listed.contains("W7"));
    EXPECT_TRUE(listed.contains("W0"));
    EXPECT_FALSE(listed.contains("W8"));
    EXPECT_FALSE(listed.contains("WZ"));  // remainder exactly 0
    // The window is stored in the movement pair of the period row, not in data_sf and data_sf_f.
    EXPECT_EQ(scalar("select data_incep_bal::text || ' ' || data_sf_bal::text from data_list"),
              today.toString(Qt::ISODate) + " " + today.addDays(7).toString(Qt::ISODate));
}

TEST_F(Receivables, TwoOperatorsWithTheirOwnPeriodAndTicks) {
    // a second operator's session: its own period read in its own transaction
    // and its own tick table, while this screen runs with other ones
    kvo::db::Connection other(dmKvo->conKvo.settings());
    other.exec(QStringLiteral("create temp table temp_partener_listare as select partener, true as da_nu_listare "
                              "from partener where partener = 'Gamma Service SRL'"));
    int otherRows = -1;
    kvo::PeriodRow january;
    january.data_sf = QDate(2025, 1, 31);
    january.data_sf_f = QDate(2025, 1, 31);
    // The period is written and the callback run on the other connection before the call returns,
    // so otherRows can be checked straight after it. The select has to stay inside the callback,
    // as the January period is only promised there.
    dmKvo->periodGuard().writeAndRead(other, january, [&] {
        otherRows = other.select(QStringLiteral("select count(*) from view_doc_com_rest where nr_doc like 'R0%'")).value(0, 0).toInt();
    });
    EXPECT_EQ(otherRows, 4);  // R005..R008 were issued by January
    f->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Alfa Distributie SRL")}}};
    QStringList partners;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection(QStringLiteral("RvCon_dsview_doc_com_rest"));
        q->first();
        while (!q->eof()) {
            partners << q->field(QStringLiteral("partener")).asString();
            q->next();
        }
        printed << Printed{p.projectFile(), page, {}, {}, q->recordCount()};
    };
    run(QStringLiteral("CLFNeincCliD"));
    f->chp->setChecked(false);
    partners.removeDuplicates();
    // Gamma Service is ticked in the other session and Alfa in this one. Only Alfa may come out,
    // so the other operator's ticks have not reached this report.
    EXPECT_EQ(partners, QStringList{QStringLiteral("Alfa Distributie SRL")});
    // the other session's tick table is untouched
    EXPECT_EQ(other.select(QStringLiteral("select string_agg(partener, ',') from temp_partener_listare where da_nu_listare"))
                  .value(0, 0)
                  .toString(),
              QStringLiteral("Gamma Service SRL"));
}

TEST_F(Receivables, EveryCodeOfTheScreensIsReachable) {
    // the chooser reaches the screens by these registry keys and prints the
    // three codes without showing the forms through these action points
    for (const char* key : {"frmListClienti_FNeinc", "frmListClienti_FNeincV", "frmListClienti_FNeinc_PerScad",
                            "frmListRestIncasatEfecte", "frmListRestPlEfecte"})
        EXPECT_TRUE(kvo::screens::isRegistered(QString::fromLatin1(key))) << key;
    // The actions are found by text at run time, so a renamed one would not show up when
    // compiling, only here.
    EXPECT_TRUE(kvo::screens::hasAction(QStringLiteral("frmListRestIncasatEfecte.chooserPrint")));
    EXPECT_TRUE(kvo::screens::hasAction(QStringLiteral("frmListRestPlEfecte.chooserPrint")));
    // every "Clienti" catalogue row of the receivables has its block
    const QList<QStringList> rows = rowsOf(QStringLiteral(
        "select raport from raport where aplicatie = 'Clienti' and clasa = 'Facturi neincasate' and raport not in "
        "('CLVanzCsC25R17','CLFNeincPerSc','CLFNeincCliEfecteC','CLFNeincCliEfecteD') order by raport"));
    QStringList catalogue;
    for (const QStringList& r : rows) catalogue << r[0];
    QStringList served = f->codes();
    // List equality goes by position, so both sides have to be sorted. The check works both ways:
    // it fails for a catalogue row without a code and for a code without a catalogue row.
    served.sort();
    EXPECT_EQ(catalogue, served);
}

TEST_F(Receivables, LeiColumnsRepeatedResolveToTheFirst) {
    // "(val_mon*curs_sf_luna) as val_mon, ..., view_doc_com_rest.*": the
    // converted column is the one the page reads
    f->chbLei->setChecked(true);
    QString val, rest;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString&, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection(QStringLiteral("RvCon_dsview_doc_com_rest"));
        q->first();
        while (!q->eof()) {
            // One known invoice in a foreign currency is enough. In a lei invoice the converted
            // and the plain column could hold the same figure and would not show which was read.
            if (q->field(QStringLiteral("nr_doc")).asString() == QLatin1String("R006")) {
                val = q->field(QStringLiteral("val_mon")).asDecimal().toString(2);
                rest = q->field(QStringLiteral("rest_mon_com")).asDecimal().toString(2);
            }
            q->next();
        }
    };
    run(QStringLiteral("CLFNeincNrZileScD"));
    f->chbLei->setChecked(false);
    EXPECT_EQ(val, QStringLiteral("2985.78"));  // 600 EUR at 4.9763
    // The remainder equals the value because nothing has been collected on R006. Had the lookup by
    // name taken the later, unconverted column, it would read 600.00.
    EXPECT_EQ(rest, QStringLiteral("2985.78"));
}

TEST_F(Receivables, AnErrorRestoresFolderCursorAndLabel) {
    const QString folder = QDir::currentPath();
    // the engine fails after something moved the working folder
    services->onReportRun = [&](kvo::report::ReportProject&, const QString&, kvo::report::Destination) {
        // Leaves the working folder and the label as an export broken off halfway would, so the
        // clean-up after the error has something to undo.
        QDir::setCurrent(tmp.path());
        f->lblExport->show();
        throw kvo::report::ReportError(QStringLiteral("Pagina lipseste"));
    };
    run(QStringLiteral("CLFNeincCliD"));
    EXPECT_EQ(QDir::currentPath(), folder);
    // Qt keeps override cursors on a stack. Null means it is empty, so each wait cursor set during
    // the run has been taken off again in spite of the exception.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f->lblExport->isHidden());
    // The error must end inside the run and reach the user as its plain text, once, with no second
    // message.
    EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Pagina lipseste")});
    // The query must be closed after a failure too, not only after a normal print.
    EXPECT_FALSE(f->dataset(QStringLiteral("dsview_doc_com_rest")).isActive());
}

TEST_F(Receivables, AccountDialogNarrowsTheReport) {
    // "Selectie cont contabil": the dialog after the query restricts the
    // printed rows to the chosen account; the next run prints them all
    auto accountsPrinted = [&](const QString& code, bool tick) {
        // Runs the code and returns the distinct accounts of its rows in sorted order, so two runs
        // compare equal whatever the order of their rows.
        QStringList accounts;
        services->onReportRun = [&](kvo::report::ReportProject& p, const QString&, kvo::report::Destination) {
            kvo::db::Query* q = p.dataConnection(QStringLiteral("RvCon_dsview_doc_com_rest"));
            if (!q) return;
            q->first();
            while (!q->eof()) {
                accounts << q->field(QStringLiteral("conta_doc")).asString();
                q->next();
            }
        };
        f->ChCont->setChecked(tick);
        // The answer is armed only when the dialog is expected. It then fires inside the dialog's
        // modal loop, while run() is still waiting for the choice.
        if (tick)
            QTimer::singleShot(0, [] {
                auto* d = qobject_cast<TfrmSelect_Conta*>(QApplication::activeModalWidget());
                if (!d) return;
                // The row is matched on both account columns, then Ok takes the row the dataset
                // stands on, so the locate has to come before the click.
                d->dsconta_select.locate({"conts", "conta"}, {QString("4111"), QString("4111.02")});
                d->btnOk->click();
            });
        run(code);
        f->ChCont->setChecked(false);
        accounts.removeDuplicates();
        accounts.sort();
        return accounts;
    };
    for (const QString& code : {QStringLiteral("CLFNeincCliDCont"), QStringLiteral("CLFNeincGar")}) {
        SCOPED_TRACE(code.toStdString());
        // The unrestricted run comes first as the yardstick for the last run of the loop.
        const QStringList all = accountsPrinted(code, false);
        EXPECT_EQ(accountsPrinted(code, true), QStringList{QStringLiteral("4111.02")});
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        // With a single account in the data the narrowing would prove nothing.
        EXPECT_GT(all.size(), 1);
        // The restriction is a filter on the dataset, which outlives the run, so it has to be
        // lifted afterwards. The plain run that follows confirms that all the accounts are back.
        EXPECT_FALSE(f->dataset(QStringLiteral("dsview_doc_com_rest")).isFiltered());
        EXPECT_EQ(accountsPrinted(code, false), all);
    }
}
