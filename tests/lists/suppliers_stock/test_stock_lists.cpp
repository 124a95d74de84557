// The stock list screens over the demo stock: the list filters (quoted
// names too), visibility per code and on a second dispatch, every code's page
// and workbook, the balance to the cent, retail values, the numeric code
// order, stock cards, lots, ageing, the transfer and consumption conditions,
// stock without movement, the current-stock screen's period and closing, the
// partner work-point balance with and without the partner tick list.
#include "lists/suppliers_stock/u_frmListStoc_Miscari.h"
#include "lists/suppliers_stock/u_frmListStoc_Miscari_PI_PA.h"
#include "lists/suppliers_stock/u_frmListStoc_StocCrt.h"
#include "lists/suppliers_stock/u_stockLists.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_selectionDialogs.h"
#include "reports/u_raportDispatch.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "pdf_readback.h"
#include "report_suite_test.h"
#include "scripted_ticklists.h"
#include "test_db.h"
#include "xlsx_readback.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace, beside QString itself. With it a failed comparison prints the quoted text; without it
// the report would show the object's raw content and say little about which filter text differed.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using ScriptedDialogs = kvo::test::ScriptedTickLists;

// The chooser's row of the application "Stoc", its accounting month March 2025.
kvo::test::FakeChooser marchOfStock() {
    kvo::test::FakeChooser c{QStringLiteral("Stoc")};
    // The movement screen takes its two date boxes from this period when it is shown, which is why
    // the tests on it can run a code without setting a date and still get March 2025.
    c.accountingPeriod = {QDate(2025, 3, 1), QDate(2025, 3, 31)};
    return c;
}

// A printed page: project, page, marker, its rows (every field as text) and
// the PDF's text.
struct Printed {
    // filtrat holds the page's Rpt_filtrat parameter: "(F)" when a tick list restricted the page,
    // an empty text when none did. The tests use it to tell a filtered page from a full one.
    QString project, page, filtrat;
    // The rows of all active datasets of one run land in this single list, in the order the hook
    // in SetUp names the datasets. Field values keep the database's text form, so a test compares
    // "80.00000" or "1600.00" and not a number.
    QList<QMap<QString, QString>> rows;
    QString text;
};

// Sets the state of every entry, not just of the named ones: what an earlier call selected is
// dropped unless it is named again, and an empty list clears the selection. A name that the list
// does not hold is passed over without a message, so a misspelt warehouse leaves the list
// unselected.
void select(kvo::lists::SelectionList& l, const QStringList& items) {
    for (int i = 0; i < l.list->count(); ++i) l.list->item(i)->setSelected(items.contains(l.list->item(i)->text()));
}

}  // namespace

// ---------------------------------------------------------------- filter texts

TEST(StockFilters, PeriodListTexts) {
    using kvo::lists::FilterGroup;
    // A lead group with a column but no ticked value. The cases below show that it adds no
    // condition, though its place in the text stays: the following group then opens with "where (
    // ", with two spaces after the bracket.
    const FilterGroup none{QStringLiteral("magazie_sursa"), {}};
    auto g = [](const char* col, QStringList items) { return FilterGroup{QString::fromLatin1(col), items}; };
    // The expected texts are compared character by character, spaces included, so "where true  "
    // needs both trailing blanks. Values of one column are joined with "or" and the groups with
    // "and": A and B with NIR give (A or B) and (NIR). Groups without values drop out, as tip_doc
    // does in the fourth case.
    const struct {
        FilterGroup lead;
        QList<FilterGroup> further;
        QString expected;
    } cases[] = {
        {none, {g("tip_doc", {})}, QStringLiteral("where true  ")},
        {g("magazie_sursa", {"A", "B"}), {g("tip_doc", {"NIR"})},
         QStringLiteral("where (magazie_sursa='A' or magazie_sursa='B' ) and ( tip_doc='NIR' )")},
        {none, {g("tip_doc", {"NIR"})}, QStringLiteral("where (  tip_doc='NIR' )")},
        {none, {g("tip_doc", {}), g("eu_punct_lucru", {"X", "Y"}), g("com_int", {"C1"})},
         QStringLiteral("where (  eu_punct_lucru='X' or eu_punct_lucru='Y' ) and ( com_int='C1' )")},
        // a name with a quote is a literal that selects its own rows
        {g("magazie_sursa", {"O'Neil"}), {}, QStringLiteral("where (magazie_sursa='O''Neil' )")},
    };
    for (const auto& c : cases) EXPECT_EQ(kvo::lists::periodListFilter(c.lead, c.further), c.expected);
}

// This condition is meant to be placed inside a longer query: it starts with a blank and carries
// no "where", and with nothing selected it is " true", which keeps the surrounding SQL valid.
// Warehouses become a case expression and work points a bracketed "or" list. A quote is doubled in
// the literal, so D'Arc is written 'D''Arc'.
TEST(StockFilters, CurrentStockConditions) {
    const struct {
        QStringList warehouses, workPoints;
        QString expected;
    } cases[] = {
        {{}, {}, QStringLiteral(" true")},
        {{"A"}, {"X", "Y"},
         QStringLiteral(" (case when magazie_sursa='A' then true else false end ) and ( eu_punct_lucru='X' or "
                        "eu_punct_lucru='Y' )")},
        {{"A", "B"}, {},
         QStringLiteral(" (case when magazie_sursa='A' or magazie_sursa='B' then true else false end )")},
        {{}, {"X"}, QStringLiteral(" (  eu_punct_lucru='X' )")},
        {{"D'Arc"}, {}, QStringLiteral(" (case when magazie_sursa='D''Arc' then true else false end )")},
    };
    for (const auto& c : cases) EXPECT_EQ(kvo::lists::stockDateCondition(c.warehouses, c.workPoints), c.expected);
}

// ---------------------------------------------------------------- screens

class StockLists : public kvo::test::ReportSuiteTest {
protected:
    // The screens and the services outlive a single test, so what an earlier test left in them is
    // reset here: messages, answers, the print hook and the four option boxes. The fixture object
    // itself is new for each test, which brings the chooser, the scripted dialogs and wantText
    // back to their initial values.
    void SetUp() override {
        services->clear();
        services->selection = &dialogs;
        dialogs.shown.clear();
        kvo::setReportContext(&chooser);
        printed.clear();
        // Stands in for the preview or printer: every report run ends here and leaves one entry in
        // printed, so printed.size() counts the pages a test caused. The lambda holds this, which
        // is why TearDown must take it out of the services before the fixture is destroyed.
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            Printed out{QFileInfo(p.projectFile()).fileName(), page, p.param(QStringLiteral("Rpt_filtrat")), {}, {}};
            // All runs of a test write to the same file name, so each page replaces the one
            // before. The text has to be extracted inside the hook, as the earlier PDF is gone
            // once another page is printed.
            const QString pdf = tmp.filePath(QStringLiteral("page.pdf"));
            p.renderToPdf(page, pdf);  // the page renders: its connections and fields exist
            if (wantText) out.text = kvo::test::pdfText(pdf);
            // The datasets whose rows the tests can see. A page fed by a dataset that is not named
            // here still prints, but its entry has no rows; a test that reads the rows of such a
            // page needs the name added.
            for (const char* ds : {"dsview_stoc_misc_e", "dsview_stoc_misc", "dsview_stoc_la_data_balanta_ampuc",
                                   "dsview_stoc_la_data_balanta_fisa", "dsstoc_fara_miscari", "dsTrasabilitate",
                                   "dsview_stoc_la_data_per_vechime_QN", "dsview_stoc_la_data_ampuc",
                                   "dsview_stoc_la_data"}) {
                // Connections carry the dataset's name behind the prefix RvCon_. A project that
                // lacks one yields null, and one that the run did not open is inactive; both are
                // skipped, so the same list of names serves the projects of all three screens.
                kvo::db::Query* q = p.dataConnection(QStringLiteral("RvCon_") + QLatin1String(ds));
                if (!q || !q->isActive()) continue;
                const QStringList names = q->fieldNames();
                // Rendering has already walked through the dataset, so reading starts again from
                // first(). The rows come out in the order of the query, which the tests on sorting
                // rely on.
                for (q->first(); !q->eof(); q->next()) {
                    QMap<QString, QString> row;
                    for (const QString& n : names) row[n] = q->field(n).asString();
                    out.rows << row;
                }
            }
            printed << out;
        };
        m = frmListStoc_Miscari();
        c = frmListStoc_StocCrt();
        pa = frmListStoc_Miscari_PI_PA();
        // The casts to the common base give the braced list one element type; three different
        // pointer types would leave the loop without a type to deduce. The boxes are unticked
        // because a box left ticked would make the next test ask for a file name or open a tick
        // list.
        for (auto* s : {static_cast<kvo::lists::ListReportScreen*>(m), static_cast<kvo::lists::ListReportScreen*>(c),
                        static_cast<kvo::lists::ListReportScreen*>(pa)})
            for (QCheckBox* b : {s->cha, s->chgra, s->chbxls, s->chp}) b->setChecked(false);
    }
    // Hiding the screens makes the next test start from a real show. The context and the selection
    // service point at chooser and dialogs, which are members of this fixture, so both pointers
    // are cleared before those objects disappear.
    void TearDown() override {
        for (QWidget* w : {static_cast<QWidget*>(m), static_cast<QWidget*>(c), static_cast<QWidget*>(pa)}) w->hide();
        kvo::setReportContext(nullptr);
        services->selection = nullptr;
        services->onReportRun = {};
    }
    // Shows the screen for a code (FormShow), selects, runs OK.
    void show(kvo::lists::ListReportScreen* s, const QString& code) {
        // The code is set first because the screen reads it while it is being shown. The hide
        // before the show is needed as well: Qt sends no show event to a widget that is already
        // visible, so the rules of the new code would not be applied.
        chooser.code = code;
        s->hide();
        s->show();
    }
    // The event loop is run once after OK so that work the screen has posted is finished before
    // the test looks at the pages or at the screen's visibility.
    void ok(kvo::lists::ListReportScreen* s) {
        s->runOk();
        QApplication::processEvents();
    }
    // For codes that need no input. A test that sets dates or selections calls show and ok
    // separately and makes its settings in between, because showing refreshes them: the
    // current-stock screen, for one, goes back to today's date each time.
    void run(kvo::lists::ListReportScreen* s, const QString& code) {
        show(s, code);
        ok(s);
    }
    // Reads the first column of the first row as text. Queries that need several figures therefore
    // join them with '|' inside the SQL and compare one string; since || with a null gives null, a
    // single missing figure empties the whole text.
    QString scalar(const QString& sql) { return dmKvo->conKvo.select(sql).value(0, 0).toString(); }
    // data_list holds the period that the stock views read. Tests that query a view directly have
    // to set it here, as no screen has done it for them. The update has no condition because the
    // table stands for one current period.
    void setPeriod(const QString& from, const QString& to) {
        dmKvo->conKvo.exec(QStringLiteral("update data_list set data_incep = '") + from +
                           QStringLiteral("', data_sf = '") + to + QStringLiteral("'"));
    }
    // The values of one column of the last page.
    QStringList column(const QString& name) const {
        // Works on the page printed last, so at least one page must exist; the tests assert that
        // or have just run a code. A name that is not among the fields gives an empty text per row
        // and no error.
        QStringList out;
        for (const auto& r : printed.last().rows) out << r.value(name);
        return out;
    }

    kvo::test::FakeChooser chooser = marchOfStock();
    ScriptedDialogs dialogs;
    QList<Printed> printed;
    QTemporaryDir tmp;
    // Extracting the PDF's text is left out unless a test turns this on before its run; otherwise
    // Printed::text stays empty and only the rows can be checked.
    bool wantText = false;
    TfrmListStoc_Miscari* m = nullptr;
    TfrmListStoc_StocCrt* c = nullptr;
    TfrmListStoc_Miscari_PI_PA* pa = nullptr;
};

TEST_F(StockLists, MovementScreenVisibilityPerCodeAndOnASecondDispatch) {
    // code -> Excel box, lists (warehouse, doc type, work point, order, account), article options
    const struct {
        const char* code;
        bool xls, mag, tip, pl, com, cont, art;
    } cases[] = {
        {"LMiscR", true, true, true, true, true, false, true},
        {"Lcontrt", false, true, true, true, true, false, true},
        {"LBalV", true, true, false, true, false, true, true},
        {"LBCDest", true, true, false, true, true, false, true},
        {"LBalMagCodPID", true, true, true, true, true, true, true},
        {"LTrasabilitate", true, false, false, false, false, false, false},
        {"LNeMisc", true, true, true, false, false, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        show(m, QString::fromLatin1(k.code));
        // The option boxes are checked through isHidden, the widget's own flag, which does not
        // depend on whether its parents are on the screen. The lists have their own isShown, as
        // each of them is made of several widgets.
        EXPECT_EQ(!m->chbxls->isHidden(), k.xls);
        EXPECT_EQ(m->lstmagazie->isShown(), k.mag);
        EXPECT_EQ(m->lstTip_doc->isShown(), k.tip);
        EXPECT_EQ(m->lstPunct_lucru->isShown(), k.pl);
        EXPECT_EQ(m->lstcom_int->isShown(), k.com);
        EXPECT_EQ(m->lstcont->isShown(), k.cont);
        EXPECT_EQ(!m->cha->isHidden(), k.art);
        EXPECT_EQ(!m->chgra->isHidden(), k.art);
    }
    // the working period's month, and the lists filled
    EXPECT_EQ(m->cxDateEdit1->date(), QDate(2025, 3, 1));
    EXPECT_EQ(m->cxDateEdit2->date(), QDate(2025, 3, 31));
    EXPECT_EQ(m->lstmagazie->list->count(), 2);  // the active warehouses
    // the chooser sends another code while the screen shows: its rules apply
    show(m, QStringLiteral("LTrasabilitate"));
    // No hide and show this time: the code changes while the screen is open and the dispatcher
    // opens it again. LTrasabilitate hides the account list and the article option, LBalV offers
    // both, so their return proves that the rules ran again. The document type list is hidden
    // under either code.
    chooser.code = QStringLiteral("LBalV");
    ASSERT_TRUE(kvo::screens::open(QStringLiteral("frmListStoc_Miscari")));
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(m->lstcont->isShown());
    EXPECT_FALSE(m->lstTip_doc->isShown());
    EXPECT_FALSE(m->cha->isHidden());
}

TEST_F(StockLists, EveryStockCatalogueRowReachesTheScreenThatServesIt) {
    // Codes that have a catalogue row but are missing from the screens' codes(). Choosing one
    // leads to a message instead of a page; the three of the movement screen and LStCrtPM of the
    // current-stock screen are run by later tests.
    const QStringList announced{"LBCGrupe", "LMiscMg", "Ldoc", "Lsold", "LStCrtMulti", "LStCrtSig", "LStCrtPAC",
                                "LStCrtPM", "LStCrtPAV"};
    const kvo::db::Result r = dmKvo->conKvo.select(QStringLiteral(
        "select raport, clasa from raport where aplicatie = 'Stoc' and clasa <> 'Obiecte Inventar' and raport <> "
        "'LStocCrt' order by raport"));
    // The checks below sit in a loop over this result, so a query that returned nothing would pass
    // without testing anything. The lower limit makes an empty or badly loaded catalogue fail at
    // once.
    ASSERT_GT(r.rowCount(), 50);
    QStringList served;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString code = r.value(i, 0).toString();
        SCOPED_TRACE(code.toStdString());
        // Follows the path of a user's choice: application, class and code give exactly one step,
        // whose key names the screen to open. A second step or none at all would mean that the row
        // prints something else or nothing.
        const QList<kvo::dispatch::Step> steps =
            kvo::dispatch::dispatchSteps(QStringLiteral("Stoc"), r.value(i, 1).toString(), code);
        ASSERT_EQ(steps.size(), 1);
        auto* screen = kvo::screens::instance<kvo::lists::ListReportScreen>(steps[0].key);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->codes().contains(code) || announced.contains(code));
        served << code;
    }
    // and every code of the three screens has its row
    for (const QString& code : m->codes() + c->codes() + pa->codes()) EXPECT_TRUE(served.contains(code)) << code.toStdString();
}

// Runs every code twice, first for the page and then with the Excel box ticked. Messages and pages
// are cleared before each code, so that a failure is reported under the code that caused it, which
// SCOPED_TRACE names.
TEST_F(StockLists, EveryMovementCodePrintsAndWritesItsWorkbook) {
    for (const QString& code : m->codes()) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        run(m, code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_TRUE(m->isVisible());  // OK leaves it open
    }
    m->chbxls->setChecked(true);
    for (const QString& code : m->codes()) {
        SCOPED_TRACE(code.toStdString());
        const kvo::lists::ListCode* row = m->codeRow(code);
        services->clear();
        printed.clear();
        const QString name = tmp.filePath(code);
        // The answer to the file dialog, given without extension: the screen adds ".xlsx" itself,
        // as the message checked below shows. Assigning a new list also replaces an answer that a
        // code without a workbook has left unused.
        services->fileAnswers = {name};
        run(m, code);
        // The box stays ticked through the whole loop, even while a code hides it. A hidden box
        // must count as unticked, as for Lcontrt, and a code without an Excel variant must print
        // its page as well. Asking isVisible works here because this screen stays open after OK.
        if (!m->chbxls->isVisible() || !row->excelVariant) {
            EXPECT_EQ(printed.size(), 1);  // no workbook for this code: the page
            continue;
        }
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(name + QStringLiteral(".xlsx")));
        EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Exportat in ") + name + QStringLiteral(".xlsx")});
    }
    // the three announced codes: the message, nothing printed
    m->chbxls->setChecked(false);
    // These three are not part of codes(), so the loops above did not reach them. Each must answer
    // with a single message and must not print an empty page.
    for (const char* code : {"LBCGrupe", "LMiscMg", "Ldoc"}) {
        services->clear();
        printed.clear();
        run(m, QString::fromLatin1(code));
        EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Functie in curs de elaborare.....")});
        EXPECT_TRUE(printed.isEmpty());
    }
}

TEST_F(StockLists, BalanceToTheCentRetailValuesAndCodeOrder) {
    wantText = true;
    show(m, QStringLiteral("LBalMagCodPVD"));
    select(*m->lstmagazie, {QStringLiteral("M01")});
    ok(m);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, QStringLiteral("LBalMagCodPVD"));
    // opening + entries - exits = closing, per line
    for (const auto& r : printed[0].rows) {
        // Checked per line, so a mistake in one article cannot be offset by another. For paper at
        // 22 the figures are 0 + 1100.00 - 220.00 = 880.00. The tolerance covers the rounding of
        // doubles; a difference of one cent is ten times larger and fails.
        const double sum = r["valoare_sold_init"].toDouble() + r["valoare_stoc_i"].toDouble() -
                           r["valoare_stoc_e"].toDouble();
        EXPECT_NEAR(sum, r["valoare_stoc_final"].toDouble(), 0.001) << r["articol"].toStdString();
        EXPECT_EQ(r["magazie_sursa"], QStringLiteral("M01"));
    }
    // within M01/371 by the code's number: "" as 0, "ART003" as 3 ..., "9" before "10"
    QStringList codes;
    for (const auto& r : printed[0].rows)
        if (r["conts_stoc"] == QLatin1String("371")) codes << r["cod_art"];
    // The leading comma is the article with an empty code, which counts as 0 and comes first.
    // Sorting by text would give "10" before "9", and both before ART003, so this one string tells
    // the numeric order from the alphabetical one.
    EXPECT_EQ(codes.join(QLatin1Char(',')), QStringLiteral(",ART003,ART004*,ART005,ART005,9,10"));  // ART004* a philatelic code
    // toner: 6 left at 238.333 -> 1429.998 shown to the cent; paper at 22: 40 x 35.70
    for (const auto& r : printed[0].rows) {
        // Two values of the same six pieces: at the retail price 6 x 238.333 = 1429.998, shown as
        // 1430.00, and at the entry price 6 x 150 = 900.00. The closing stock is kept at the entry
        // price.
        if (r["articol"] == QLatin1String("Toner negru")) {
            EXPECT_EQ(r["val_final_amanunt"], QStringLiteral("1430.00"));
            EXPECT_EQ(r["final1"], QStringLiteral("6.00"));
            EXPECT_EQ(r["valoare_stoc_final"], QStringLiteral("900.00"));
        }
        // Paper is in stock at two entry prices, each with its own line, so the price is needed to
        // pick one. At 22 the month has 50 in (1100.00) and 10 out (220.00), which leaves 40,
        // worth 880.00. An absent opening comes as "0", not "0.00", and the comparison is by text.
        if (r["articol"] == QLatin1String("Hartie A4") && r["pret"].startsWith(QLatin1String("22"))) {
            EXPECT_EQ(r["val_final_amanunt"], QStringLiteral("1428.00"));
            EXPECT_EQ(r["valoare_sold_init"], QStringLiteral("0"));
            EXPECT_EQ(r["valoare_stoc_i"], QStringLiteral("1100.00"));
            EXPECT_EQ(r["valoare_stoc_e"], QStringLiteral("220.00"));
            EXPECT_EQ(r["valoare_stoc_final"], QStringLiteral("880.00"));
        }
    }
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("Balanta pe magazii si coduri la pret de vanzare")));
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("1,430.00")));
    // the whole balance of the period for M01, to the cent
    setPeriod(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
    // The same identity for the whole warehouse: 6700.00 + 1900.00 - 3020.00 = 5580.00. The sums
    // are made by the database on exact decimals, so no tolerance is needed here, unlike in the
    // loop per line.
    EXPECT_EQ(scalar("select sum(valoare_sold_init) || '|' || sum(valoare_stoc_i) || '|' || sum(valoare_stoc_e) || '|' "
                     "|| sum(valoare_stoc_final) from view_stoc_la_data_balanta_ampuc where magazie_sursa = 'M01'"),
              QStringLiteral("6700.00|1900.00|3020.00|5580.00"));
}

TEST_F(StockLists, StockCardTraceabilityAndAgeing) {
    // paper at 20 in M01: the opening line, then the transfer and the delivery
    show(m, QStringLiteral("LFisaMg"));
    select(*m->lstmagazie, {QStringLiteral("M01")});
    ok(m);
    ASSERT_EQ(printed.size(), 1);
    QStringList card;
    for (const auto& r : printed[0].rows)
        if (r["articol"] == QLatin1String("Hartie A4") && r["pret"].startsWith(QLatin1String("20")))
            card << r["sortare"] + ' ' + r["tip_doc"] + ' ' + r["cant_sold_final"] + ' ' + r["val_sold_final"];
    // The three lines use the lot up: 80 - 5 - 75 = 0 pieces and 1600.00 - 100.00 - 1500.00 = 0.
    // sortare puts the opening line (0) ahead of the movements (1). That line has no document
    // type, which explains the two blanks after its 0.
    EXPECT_EQ(card, (QStringList{"0  80.00000 1600.00", "1 BT -5.00000 -100.00", "1 AVZ -75.00000 -1500.00"}));

    // the production lot and the material it consumed; the period in data_list;
    // no tick list even with the article option ticked
    m->cha->setChecked(true);
    run(m, QStringLiteral("LTrasabilitate"));
    // printed is not cleared between the two runs of this test, so the stock card is entry 0 and
    // the lot page entry 1.
    ASSERT_EQ(printed.size(), 2);
    ASSERT_EQ(printed[1].rows.size(), 1);
    const auto& lot = printed[1].rows[0];
    EXPECT_EQ(lot["produs"] + '|' + lot["lot"] + '|' + lot["cantp"] + '|' + lot["articol"] + '|' + lot["lotm"] + '|' +
                  lot["cantm"],
              QStringLiteral("Dulap metalic|LP-1|2.00000|Tabla otel|LT-1|20.00000"));
    EXPECT_EQ(printed[1].filtrat, QString());
    // This code hides the article option, so the tick made on it beforehand must have no effect:
    // no dialog appears and the page carries no filter mark.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(scalar("select data_incep || ' ' || data_sf from data_list"), QStringLiteral("2025-03-01 2025-03-31"));

    // age bands of the lots at the end of March, by entry date
    setPeriod(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
    // The age is counted up to the end of the period in data_list, so the expected bands do not
    // change with the day on which the test runs. The digit in front of each band's name lets a
    // plain text sort put the bands in order of age.
    EXPECT_EQ(scalar("select string_agg(articol || ':' || per_vechime, '|' order by articol, per_vechime) from "
                     "view_stoc_la_data_vechime where magazie_sursa = 'M01'"),
              QStringLiteral("Birou lemn:3. 91-180 zile|Capsator:2. 31-90 zile|Cerneala color:2. 31-90 zile|"
                             "Dulap metalic:1. 0-30 zile|Hartie A4:1. 0-30 zile|Scaun ergonomic:5. peste 365 zile|"
                             "Tabla otel:2. 31-90 zile|Toner negru:2. 31-90 zile"));
}

TEST_F(StockLists, ListConditionsOfTheMovementCodes) {
    // transfers: the warehouse selection does not apply, only transfer notes
    show(m, QStringLiteral("LTransferuriD"));
    select(*m->lstmagazie, {QStringLiteral("M02")});
    ok(m);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(column(QStringLiteral("tip_doc")).join(','), QStringLiteral("BT,BT,BT,BT"));
    EXPECT_TRUE(column(QStringLiteral("magazie_sursa")).contains(QStringLiteral("M01")));
    // with the article tick list: its restriction after the transfer condition
    m->cha->setChecked(true);
    // One scripted answer for one dialog: accepted, with this article ticked. The run that follows
    // goes through ok alone, without a new show, so the code and the M02 selection of the first
    // run are still in place.
    dialogs.script = {{true, {QStringLiteral("Toner negru")}}};
    ok(m);
    m->cha->setChecked(false);
    QStringList moves;
    for (const auto& r : printed.last().rows) moves << r["tip_doc"] + ' ' + r["articol"] + ' ' + r["magazie_dest"];
    // A transfer is listed twice, as an exit from the source and as an entry in the destination.
    // The four BT lines above are thus two transferred articles, and the restriction to toner
    // leaves its two sides.
    EXPECT_EQ(moves, (QStringList{"BT Toner negru M02", "BT Toner negru M02"}));
    EXPECT_EQ(printed.last().filtrat, QStringLiteral("(F)"));
    // consumption by destination: consumption notes only, nothing selected
    run(m, QStringLiteral("LBCDest"));
    EXPECT_EQ(column(QStringLiteral("tip_doc")), QStringList{QStringLiteral("BC")});
    // two warehouses and a document type
    show(m, QStringLiteral("LMiscR"));
    select(*m->lstmagazie, {QStringLiteral("M01"), QStringLiteral("M02")});
    select(*m->lstTip_doc, {QStringLiteral("BT")});
    // The filter text is checked before the run and its effect on the rows after it. With both
    // warehouses selected a transfer shows both sides: the exits of M01 (E) and the entries of M02
    // (I).
    EXPECT_EQ(m->listFilter(QStringLiteral("LMiscR")),
              QStringLiteral("where (magazie_sursa='M01' or magazie_sursa='M02' ) and ( tip_doc='BT' )"));
    ok(m);
    moves.clear();
    for (const auto& r : printed.last().rows) moves << r["magazie_sursa"] + ' ' + r["ie"];
    EXPECT_EQ(moves.join(','), QStringLiteral("M01 E,M01 E,M02 I,M02 I"));
    // receipts and production: the page lists only NIR and NP, the workbook every type
    run(m, QStringLiteral("LMiscR13"));
    QStringList types = column(QStringLiteral("tip_doc"));
    types.removeDuplicates();
    EXPECT_EQ(types.join(','), QStringLiteral("NIR,NP"));
    m->chbxls->setChecked(true);
    const QString name = tmp.filePath(QStringLiteral("r13"));
    services->fileAnswers = {name};
    run(m, QStringLiteral("LMiscR13"));
    const QString sheet = kvo::test::sheetXml(name + QStringLiteral(".xlsx"));
    // The angle brackets tie the match to the complete content of a cell, so BC is not found
    // inside a longer word. AVZ and BC are types that the printed page has just left out, which
    // shows that the page's restriction does not reach the workbook.
    EXPECT_TRUE(sheet.contains(QStringLiteral(">AVZ<")));
    EXPECT_TRUE(sheet.contains(QStringLiteral(">BC<")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("data_incep")));
}

// The period's movements are read straight from the period's days: they must
// be the movements of all time on those days, both ends included, an exit
// on its own day whatever the day of the lot it consumed.
TEST_F(StockLists, PeriodMovementsAreEveryMovementOnThePeriodsDays) {
    kvo::db::Connection& con = dmKvo->conKvo;
    const QString days = QStringLiteral("select array_agg(distinct data_doc order by data_doc)::text from view_stoc_miscari");
    // PostgreSQL writes an array as text in the form {2025-01-05,2025-01-20}; without the braces a
    // split at the commas gives the days in ascending order.
    const QStringList d = scalar(days).remove('{').remove('}').split(',');
    // With at least four days, the second and the last but one differ and leave days with
    // movements outside on both sides. The period built from them can therefore show a movement
    // taken in by mistake, as well as one lost at either end.
    ASSERT_GE(d.size(), 4);
    const QString exitDay = scalar("select min(data_doc)::text from view_stoc_miscari where ie = 'E'");
    const QString cols = QStringLiteral("data_doc, tip_doc, nr_doc, scv, magazie_sursa, articol, pret, cant, valoare_stoc, "
                                        "ie, data_doc_i, tip_doc_i, nr_doc_i, scv_i, conts_db, conts_cr");
    // The columns must stand in the same order as in cols, because "except all" compares by
    // position. The last two expressions derive debit and credit from the stock account and its
    // counterpart: an entry debits the stock account, an exit credits it.
    const QString all = QStringLiteral(
        "select m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.magazie_sursa, m.articol, m.pret, m.cant, m.valoare_stoc, m.ie,"
        " m.data_doc_i, m.tip_doc_i, m.nr_doc_i, m.scv_i,"
        " case when m.ie = 'I' then m.conts_stoc else m.conts_coresp end,"
        " case when m.ie = 'I' then m.conts_coresp else m.conts_stoc end"
        " from view_stoc_miscari m where m.data_doc between '%1' and '%2'");
    const QList<QPair<QString, QString>> periods = {
        {QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")},  // a month
        {d[1], d[d.size() - 2]},                                          // ends on days with movements
        {exitDay, exitDay}};                                              // one day of exits
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE((from + QStringLiteral(" .. ") + to).toStdString());
        con.begin();
        // The third argument of set_config makes the setting local to the transaction. That is why
        // begin comes first, and the rollback below removes the period again without having
        // touched data_list for the tests that follow.
        con.exec(QStringLiteral("select set_config('kvo.data_list', json_build_object('data_incep', '%1', 'data_sf', "
                                "'%2')::text, true)").arg(from, to));
        const QString period = QStringLiteral("select ") + cols + QStringLiteral(" from view_stoc_misc");
        const QString listed = scalar(QStringLiteral("select count(*) from view_stoc_misc"));
        // Both directions are needed: the first difference finds movements that the period view
        // lost, the second finds those it added. "except all" counts duplicates, so two equal
        // lines against one leave a difference of one, where a plain "except" would hide it.
        const QString missing = scalar(QStringLiteral("select count(*) from (") + all.arg(from, to) +
                                       QStringLiteral(" except all ") + period + QStringLiteral(") x"));
        const QString extra = scalar(QStringLiteral("select count(*) from (") + period + QStringLiteral(" except all ") +
                                     all.arg(from, to) + QStringLiteral(") x"));
        con.rollback();
        // Two empty results would also have no differences, so each period must list at least one
        // movement for the comparison to mean something.
        EXPECT_NE(listed, QStringLiteral("0"));
        EXPECT_EQ(missing, QStringLiteral("0"));
        EXPECT_EQ(extra, QStringLiteral("0"));
    }
}

TEST_F(StockLists, StockWithoutMovementIgnoresTheListsItHides) {
    // selections in lists the code hides stay out of its query
    show(m, QStringLiteral("LBalV"));
    m->lstcont->setShown(true);
    select(*m->lstcont, {QStringLiteral("371")});
    select(*m->lstPunct_lucru, {QStringLiteral("Sediu Bucuresti")});
    select(*m->lstcom_int, {QStringLiteral("CMD-2025-001")});
    chooser.code = QStringLiteral("LNeMisc");
    // The rules are applied directly, without the hide and show of the helper, so the change of
    // code happens on the open screen with the selections already made. LNeMisc hides the work
    // point, order and account lists, and what was selected in them must not reach its query.
    m->applyCodeRules(chooser.code);
    select(*m->lstmagazie, {QStringLiteral("M01"), QStringLiteral("M02")});
    ok(m);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
    ASSERT_EQ(printed.size(), 1);
    QStringList lines;
    for (const auto& r : printed[0].rows) lines << r["magazie_sursa"] + ' ' + r["articol"] + ' ' + r["valoare"];
    lines.sort();
    // (each lot at the value left in it, to the cent)
    EXPECT_EQ(lines, (QStringList{"M01 Birou lemn 900.00", "M01 Capsator 50.00", "M01 Cerneala color 400.00",
                                  "M01 Dulap metalic 800.00", "M01 Scaun ergonomic 750.00", "M02 Hartie A4 100.00"}));
}

// In a join, a column name that two tables share is ambiguous for PostgreSQL, and the query fails.
// A filter on the article or the work point must therefore name its table on these lists. Such a
// failure would show up as a message and a missing page, hence the checks on both.
TEST_F(StockLists, ArticleAndWorkPointFiltersOnQueriesJoinedWithMasterData) {
    // the article tick list on lists that join the article table
    c->cha->setChecked(true);
    for (const char* code : {"LStCrtPAF", "LStCrtFurn_cant"}) {
        SCOPED_TRACE(code);
        dialogs.script = {{true, {QStringLiteral("Hartie A4")}}};
        services->clear();
        printed.clear();
        show(c, QString::fromLatin1(code));
        c->cxDateEdit1->setDate(QDate(2025, 3, 31));
        ok(c);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].filtrat, QStringLiteral("(F)"));
        QStringList articles = column(QStringLiteral("articol"));
        // Reduces the column to its distinct names. Comparing with a list of one name then proves
        // two things: no other article came through, and the page was not empty.
        articles.removeDuplicates();
        EXPECT_EQ(articles, QStringList{QStringLiteral("Hartie A4")});
    }
    c->cha->setChecked(false);
    // a work point on lists that join the warehouse table
    for (const char* code : {"LBalMagCodPID", "LBalContMagPI_PA", "LFisaCantArt"}) {
        SCOPED_TRACE(code);
        services->clear();
        printed.clear();
        show(m, QString::fromLatin1(code));
        select(*m->lstPunct_lucru, {QStringLiteral("Punct lucru Cluj")});
        ok(m);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        ASSERT_EQ(printed.size(), 1);
        QStringList warehouses = column(QStringLiteral("magazie_sursa"));
        warehouses.removeDuplicates();
        EXPECT_EQ(warehouses, QStringList{QStringLiteral("M02")});
    }
}

TEST_F(StockLists, CurrentStockClosesAfterOkAndKeepsItsPeriod) {
    for (const QString& code : c->codes()) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        show(c, code);
        // Showing the screen sets the date to today, also after the previous code was run for 31
        // March. The date therefore has to be entered again after every show, as the next line
        // does.
        EXPECT_EQ(c->cxDateEdit1->date(), QDate::currentDate());
        c->cxDateEdit1->setDate(QDate(2025, 3, 31));
        ok(c);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        EXPECT_EQ(printed.size(), 1);
        EXPECT_FALSE(c->isVisible());
    }
    // The last run has written its period to data_list: the start is today's date, from the show,
    // and the end is the date entered in the screen. The stock is asked for as of that end.
    EXPECT_EQ(scalar("select data_incep || ' ' || data_sf from data_list"),
              QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 2025-03-31"));
    // the native inventory: warehouse M02 only, through pgConn
    printed.clear();
    show(c, QStringLiteral("LStocCrt_MagContArtP"));
    c->cxDateEdit1->setDate(QDate(2025, 3, 31));
    select(*c->lstmagazie, {QStringLiteral("M02")});
    ok(c);
    ASSERT_EQ(printed.size(), 1);
    QStringList stock;
    for (const auto& r : printed[0].rows) stock << r["articol"] + ' ' + r["cant_sold"] + ' ' + r["valoare_sold"];
    // The transferred goods at their entry prices: 5 x 20 = 100.00 for the paper and 3 x 150 =
    // 450.00 for the toner. Nothing of M01 may appear, although that warehouse holds most of the
    // stock.
    EXPECT_EQ(stock, (QStringList{"Hartie A4 5 100.00", "Toner negru 3 450.00"}));
    // ageing: the workbook instead of the page; the QN page has no workbook
    c->chbxls->setChecked(true);
    printed.clear();
    const QString name = tmp.filePath(QStringLiteral("vechime"));
    services->fileAnswers = {name};
    show(c, QStringLiteral("LStocVechime"));
    EXPECT_TRUE(c->lstmagazie->list->isHidden());
    EXPECT_FALSE(c->chbxls->isHidden());
    c->cxDateEdit1->setDate(QDate(2025, 3, 31));
    ok(c);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(kvo::test::sheetXml(name + QStringLiteral(".xlsx")).contains(QStringLiteral("peste 365 zile")));
    services->clear();
    // The Excel box is still ticked from the ageing list and no file answer is prepared. This code
    // has no workbook, so it must print its page and ask for nothing, which the checks below
    // confirm.
    run(c, QStringLiteral("LStocVechimeQN"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, QStringLiteral("LStocVechimeQN"));
    EXPECT_TRUE(services->fileAnswers.isEmpty() && services->messages.isEmpty());
    // an announced code: the message, and the screen closes
    c->chbxls->setChecked(false);
    services->clear();
    run(c, QStringLiteral("LStCrtPM"));
    EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Functie in curs de elaborare.....")});
    EXPECT_FALSE(c->isVisible());
}

TEST_F(StockLists, PartnerWorkPointBalance) {
    wantText = true;
    run(pa, QStringLiteral("LBalMagPI_PA"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(pa->isVisible());
    QStringList order;
    for (const auto& r : printed[0].rows) order << r["partener"] + '/' + r["magazie_sursa"];
    // removeDuplicates keeps the first occurrence of each entry, so the list gives the order of
    // the groups on the page. M01 has no partner behind it; its empty name would sort first as
    // text, yet it has to come last.
    order.removeDuplicates();
    // warehouses that no work point keeps come last
    EXPECT_EQ(order, (QStringList{"Alfa Distributie SRL/M02", "/M01"}));
    EXPECT_EQ(printed[0].filtrat, QString());
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("Alfa Cluj")));
    // the partner tick list restricts the page and marks it
    pa->chp->setChecked(true);
    // Two partners are ticked but just one of them keeps a warehouse. The page then loses the M01
    // rows, which have no partner, and the second name adds nothing.
    dialogs.script = {{true, {QStringLiteral("Alfa Distributie SRL"), QStringLiteral("Beta Construct SA")}}};
    printed.clear();
    ok(pa);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].filtrat, QStringLiteral("(F)"));
    QStringList warehouses;
    for (const auto& r : printed[0].rows) warehouses << r["magazie_sursa"];
    warehouses.removeDuplicates();
    EXPECT_EQ(warehouses, QStringList{QStringLiteral("M02")});
    // the workbook: totals by account and warehouse, no partner dialog
    pa->chbxls->setChecked(true);
    // The partner box stays ticked for the workbook run. Clearing the record of shown dialogs
    // first means that an empty record afterwards proves that this run did not ask for partners.
    dialogs.shown.clear();
    const QString name = tmp.filePath(QStringLiteral("pi_pa"));
    services->fileAnswers = {name};
    ok(pa);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    const QString sheet = kvo::test::sheetXml(name + QStringLiteral(".xlsx"));
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("A1")), QStringLiteral("conts_stoc"));
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("G1")), QStringLiteral("val_sold_fin"));
    // 301/M01, 345/M01, 371/M01, 371/M02
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("C4")), QStringLiteral("M01"));
    // The accounts add up with the other tests: in M01 under 371 there are desks 900, staplers 50,
    // ink 400, chairs 750, toner 900 and paper 880, together 3880. For M02 it is 100 + 450 = 550.
    // Row 1 is the header, so the third total stands in row 4 and an empty C6 ends the table.
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("G4")), QStringLiteral("3880"));
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("C5")), QStringLiteral("M02"));
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("G5")), QStringLiteral("550"));
    EXPECT_EQ(kvo::test::cellValue(sheet, QStringLiteral("C6")), QString());
    // Cancel hides it
    pa->BitBtn3->click();
    EXPECT_FALSE(pa->isVisible());
}
