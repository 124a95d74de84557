// The Excel-export screens of the new launcher: every launcher code opens
// its screen; "Cauta" writes the member's period fields and reads the rows
// in the same transaction; prefixes, show variants, journal checks, failures,
// the sums to the cent, "471"/"472", the fixed-asset months and the
// Intrastat month; the grid exported and read back.
#include "reports/u_exportScreen.h"
#include "reports/u_frmRaportNou.h"
#include "reports/u_raportNouCodes.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "test_connection.h"
#include "test_db.h"
#include "xlsx_readback.h"

#include "platform/db/connection.h"
#include "platform/grid/db_grid.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using kvo::reports::ExportDescriptor;
using kvo::reports::ExportScreen;
using kvo::reports::PeriodPattern;

namespace {

// Shared ground for the export tests. The screens live in the screen registry and outlast a single
// test, so a test that needs first-show behaviour calls fresh(), and one that needs the same
// window again calls open(). The data_list row is shared as well and is put back to known dates
// before each test.
class ExportScreens : public kvo::test::DmSuiteTest {
protected:
    // The base set-up runs first, since dmKvo is used right after it. The guard's wait is set once
    // for the whole suite.
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
        dmKvo->periodGuard().setWaitMs(300);
    }
    // The reverse order of the set-up: the screens and the launcher are destroyed while the base
    // fixture's environment still stands, and only then is that taken down.
    static void TearDownTestSuite() {
        for (const ExportDescriptor& d : kvo::reports::exportDescriptors()) kvo::screens::destroy(d.key);
        kvo::screens::destroy(QStringLiteral("frmRaportNou"));
        DmSuiteTest::TearDownTestSuite();
    }
    // Clears recorded messages and file answers left in the queue, then stores six known dates.
    // March 2025 in the first two pairs and a balance start of 2025-01-01 differ from the periods
    // most tests search, so a written field can be told from one left alone.
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        setDataList("2025-03-01,2025-03-31,2025-03-01,2025-03-31,2025-01-01,2025-03-31");
    }

    // Joins the six dates in a fixed order: period, second period, balance period. A date takes 10
    // characters and a comma follows it, so the end date starts at position 11. concat_ws skips
    // nulls, so these positions hold only while none of the six is null.
    static std::string dataList() {
        return dbs->scalar(dbs->company(), "select concat_ws(',', data_incep, data_sf, data_incep_f, data_sf_f, "
                                           "data_incep_bal, data_sf_bal) from data_list");
    }
    // Expects exactly six ISO dates separated by commas, in the order dataList() returns them; the
    // list is indexed without a check of its length. The update has no where clause and so sets
    // every row of data_list.
    static void setDataList(const std::string& six) {
        const QStringList d = QString::fromStdString(six).split(QLatin1Char(','));
        dbs->exec(dbs->company(), QStringLiteral("update data_list set data_incep='%1', data_sf='%2', data_incep_f='%3',"
                                                 " data_sf_f='%4', data_incep_bal='%5', data_sf_bal='%6'")
                                      .arg(d[0], d[1], d[2], d[3], d[4], d[5])
                                      .toStdString());
    }
    // Sets the launcher's two dates without showing it; a screen opened afterwards takes its
    // period from there according to its show variant. An invalid QDate() stands for an empty
    // edit.
    static TfrmRaportNou* launcher(const QDate& start, const QDate& end) {
        TfrmRaportNou* l = frmRaportNou();
        l->setStartDate(start);
        l->setEndDate(end);
        return l;
    }
    // The screen of `key`, shown (its show variant applied).
    static ExportScreen* open(const QString& key) {
        // EXPECT is used because a fatal ASSERT cannot be placed in a function that returns a
        // value. The test goes on after a failure here, so callers may still have to check the
        // pointer.
        EXPECT_TRUE(kvo::screens::open(key)) << key.toStdString();
        return kvo::screens::existing<ExportScreen>(key);
    }
    // Destroys the screen first, so that the dates, rows and label of an earlier test are gone and
    // the first-show behaviour runs again. Pointers obtained earlier for this key are invalid
    // afterwards.
    static ExportScreen* fresh(const QString& key) {
        kvo::screens::destroy(key);
        return open(key);
    }
    static QString text(ExportScreen* s, const QString& field) { return s->dsView.field(field).asString(); }
};

}  // namespace

// Compares the launcher's target table with the descriptor table, then goes through the launcher
// itself to check that the window is opened and later reused.
TEST_F(ExportScreens, EveryLauncherCodeOpensItsOwnScreen) {
    int screens = 0;
    for (const kvo::raportnou::ExportTarget& t : kvo::raportnou::exportTargets()) {
        SCOPED_TRACE(t.screenKey.toStdString());
        const ExportDescriptor* d = kvo::reports::exportDescriptor(t.screenKey);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->codes, t.codes);
        EXPECT_TRUE(kvo::screens::isRegistered(t.screenKey));
        ++screens;
    }
    // The loop proves that each target has a descriptor with the same codes. Equal counts cover
    // the other direction: with distinct keys, no descriptor is left without a launcher target.
    EXPECT_EQ(screens, kvo::reports::exportDescriptors().size());
    // from the launcher: its code opens the screen, a second time the same window
    launcher(QDate(2025, 3, 1), QDate(2025, 3, 31));
    TfrmRaportNou* l = frmRaportNou();
    l->paramAplicatie = QStringLiteral("Mijloace Fixe");
    l->show();
    // ExportExcel() takes no argument: the row the dataset stands on selects the screen. The
    // locate therefore comes after the show and is asserted, or the export would run for another
    // row.
    ASSERT_TRUE(l->dsRaport_jr.locate(QStringLiteral("r_java_service"), kvo::db::Value(QStringLiteral("rCLAdaosComInPerCentr"))));
    // The dates are set again after the show, so the start date checked below does not depend on
    // what showing the launcher does to its edits.
    l->setStartDate(QDate(2025, 3, 1));
    l->setEndDate(QDate(2025, 3, 31));
    l->ExportExcel();
    auto* s = kvo::screens::existing<ExportScreen>(QStringLiteral("frmExportAdaosComPer"));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->windowTitle(), QStringLiteral("frmExportAdaosComPer"));
    EXPECT_EQ(s->startDate(), QDate(2025, 3, 1));
    // The screen gets another period and is hidden before the second export. The same pointer
    // afterwards shows that the launcher brought the existing window back and did not build a
    // second one.
    s->setPeriod(QDate(2025, 2, 1), QDate(2025, 2, 28));
    s->hide();
    l->ExportExcel();
    EXPECT_EQ(kvo::screens::existing<ExportScreen>(QStringLiteral("frmExportAdaosComPer")), s);
    EXPECT_TRUE(s->isVisible());
    l->hide();
}

// Checks first which of the six stored dates each period pattern writes, then that the rows read
// belong to the dates just written. The second part searches twice on one screen, so rows kept
// from the first search would be noticed.
TEST_F(ExportScreens, CautaWritesThePatternsFieldsAndReadsInTheSameTransaction) {
    struct Case {
        const char* key;
        const char* expected;  // data_list after "Cauta" on 2025-02-01 .. 2025-02-28
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Each row shows one pattern for February over the stored March dates. The first changes only
    // the period pair; the second also sets the fourth date, 2025-02-28. The balance screen writes
    // all three pairs. The purchase journal puts the day before the start, 2025-01-31, in the
    // fourth date. The last needs today's date, so its text is built in the loop.
    const Case cases[] = {
        {"frmExportExcelViewDocComRest", "2025-02-01,2025-02-28,2025-03-01,2025-03-31,2025-01-01,2025-03-31"},
        {"frmExportExcelCentrViewDocComRest", "2025-02-01,2025-02-28,2025-03-01,2025-02-28,2025-01-01,2025-03-31"},
        {"frmExportExcelBalA", "2025-02-01,2025-02-28,2025-02-01,2025-02-28,2025-02-01,2025-02-28"},
        {"frmExportExcelJurnalCumpPL", "2025-02-01,2025-02-28,2025-02-01,2025-01-31,2025-02-01,2025-02-28"},
        {"frmExportExcelFurnViewBalAvans", ""},  // today, the day before the start ... below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Stored again for each case, so that a date written by the previous pattern cannot pass
        // for one written by this pattern.
        setDataList("2025-03-01,2025-03-31,2025-03-01,2025-03-31,2025-01-01,2025-03-31");
        ExportScreen* s = fresh(QString::fromLatin1(c.key));
        ASSERT_NE(s, nullptr);
        s->setPeriod(QDate(2025, 2, 1), QDate(2025, 2, 28));
        ASSERT_TRUE(s->search()) << services->texts().join(QLatin1Char('|')).toStdString();
        // An empty expected text selects the pattern that uses today: today and 2025-01-31 fill
        // the first two pairs alike, and the balance pair holds the searched period. Both %1
        // places take the same date.
        const std::string expected =
            *c.expected ? c.expected
                        : QStringLiteral("%1,2025-01-31,%1,2025-01-31,2025-02-01,2025-02-28").arg(today).toStdString();
        EXPECT_EQ(dataList(), expected);
        s->close();
    }
    // the rows are those of the dates searched: the journal of May, then of August
    ExportScreen* j = fresh(QStringLiteral("frmExportExcelJurnalCumpPL"));
    j->setPeriod(QDate(2025, 5, 1), QDate(2025, 5, 31));
    ASSERT_TRUE(j->search());
    // Without at least one row the loop below would check nothing and still pass.
    ASSERT_GT(j->dsView.recordCount(), 0);
    for (j->dsView.first(); !j->dsView.eof(); j->dsView.next())
        EXPECT_EQ(j->dsView.field(QStringLiteral("data_doc")).asString().left(7), QStringLiteral("2025-05"));
    // The same screen and the same edits, now with August: a row that still begins with 2025-05
    // would mean the search did not read by its new period.
    j->setPeriod(QDate(2025, 8, 1), QDate(2025, 8, 31));
    ASSERT_TRUE(j->search());
    ASSERT_GT(j->dsView.recordCount(), 0);
    for (j->dsView.first(); !j->dsView.eof(); j->dsView.next())
        EXPECT_EQ(j->dsView.field(QStringLiteral("data_doc")).asString().left(7), QStringLiteral("2025-08"));
    j->close();
}

// Searches each member over a span that has demo rows and expects rows and no message. The three
// keys ending in _Cercetare have their work tables filled just before; the other research key,
// frmExportExcelJurnalCumpPLCerc, is searched without that step. The screens that do not follow
// the plain search come after the loop.
TEST_F(ExportScreens, EveryMemberShowsTheDemoRowsOfItsPeriod) {
    struct Case {
        const char* key;
        QDate start, end;
    };
    const Case cases[] = {
        {"frmExportExcelFurnViewBalAvans", {2025, 1, 1}, {2025, 12, 31}},
        {"frmExportExcelViewContaSoldPerIncep", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportExcelViewContabBalAnTotaluriSCT", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportExcelViewContabBalAnCumulatGrup", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportExcelViewDocComRest", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportExcelJurnalCumpCuTVADeductibil", {2025, 5, 1}, {2025, 6, 30}},
        {"frmExportExcelJurnalCumpPL", {2025, 5, 1}, {2025, 5, 31}},
        {"frmExportExcelJurnalCumpCumulat", {2025, 5, 1}, {2025, 5, 31}},
        {"frmExportExcelViewAvize", {2025, 1, 1}, {2025, 12, 31}},
        {"frmExportExcelStocCurent", {2025, 1, 1}, {2025, 4, 30}},
        {"frmExportExcelCheltVenPeLoc", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportExcelCentrViewDocComRest", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportExcelCentrViewDocComRestFZ", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportExcelBalCuAvDet", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportExcelBalA", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportJurnalVanzTVAinclus", {2025, 3, 1}, {2025, 3, 31}},
        {"frmExportExcelBalFaraAvDet", {2025, 1, 1}, {2025, 3, 31}},
        {"frmExportAdaosComPer", {2025, 3, 1}, {2025, 3, 31}},
        {"frmExportBalTaVur_Cont", {2025, 1, 1}, {2025, 12, 31}},
        {"frmExportInventarTaVur_LM", {2020, 1, 1}, {2025, 12, 31}},
        {"frmExportExcelViewDeclaratieIntrastat", {2024, 2, 1}, {2024, 2, 29}},
        // the research members last: their balance dates stay for the members after them
        {"frmExportExcelJurnalCumpPLCerc", {2023, 8, 1}, {2023, 9, 30}},
        {"frmExportExcelBalCO_Cercetare", {2023, 8, 1}, {2023, 9, 30}},
        {"frmExportExcelFisaCO_Cercetare", {2023, 8, 1}, {2023, 9, 30}},
        {"frmExportExcelRegJurnal_Cercetare", {2023, 8, 1}, {2023, 9, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        services->clear();
        // the research work tables are filled by the launcher for its dates
        if (QByteArray(c.key).endsWith("_Cercetare")) TfrmRaportNou::runResearch(dmKvo->pgConn, c.start, c.end);
        // Built only after the work tables are filled, so whatever the screen reads when it is
        // shown already comes from this case's dates.
        ExportScreen* s = fresh(QString::fromLatin1(c.key));
        ASSERT_NE(s, nullptr);
        s->setPeriod(c.start, c.end);
        EXPECT_TRUE(s->search()) << services->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_GT(s->dsView.recordCount(), 0);
        EXPECT_TRUE(services->messages.isEmpty());
        s->close();
    }
    // the research members read the work tables as the launcher filled them:
    // a search with other dates does not fill them again
    const std::string researchRows = "select count(*) from abalanta_cercetare_final";
    // Fills the work tables for August and September again, so the two counts that follow start
    // from a known filling and not from the last case of the loop.
    TfrmRaportNou::runResearch(dmKvo->pgConn, QDate(2023, 8, 1), QDate(2023, 9, 30));
    const std::string filled = dbs->scalar(dbs->company(), researchRows);
    ExportScreen* r = fresh(QStringLiteral("frmExportExcelBalCO_Cercetare"));
    r->setPeriod(QDate(2023, 8, 1), QDate(2023, 9, 30));
    ASSERT_TRUE(r->search());
    const int rows = r->dsView.recordCount();
    EXPECT_GT(rows, 0);
    // January 2023 lies wholly outside the filled span. The screen's row count and the table's row
    // count must both stay the same, which shows that the search neither filters the work table by
    // the new dates nor fills it again.
    r->setPeriod(QDate(2023, 1, 1), QDate(2023, 1, 31));
    ASSERT_TRUE(r->search());
    EXPECT_EQ(r->dsView.recordCount(), rows);
    EXPECT_EQ(dbs->scalar(dbs->company(), researchRows), filled);
    r->close();
    // the consumption screen writes no period: data_list stays as it was,
    // and the rows are those of the launcher's period
    launcher(QDate(2025, 2, 1), QDate(2025, 4, 30));
    // Taken after the launcher's dates are set and before the screen is built, so a change made by
    // opening the screen would show.
    const std::string before = dataList();
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelConsumMateriale"));
    EXPECT_EQ(dataList(), before);
    // No search() was called: this screen reads its rows when it is shown. The two period columns
    // of the first row tell which dates it used.
    ASSERT_GT(s->dsView.recordCount(), 0);
    s->dsView.first();
    EXPECT_EQ(s->dsView.field(QStringLiteral("data_incep")).asDate(), QDate(2025, 2, 1));
    EXPECT_EQ(s->dsView.field(QStringLiteral("data_sf")).asDate(), QDate(2025, 4, 30));
    EXPECT_EQ(s->lblExportString->text(), QStringLiteral("--"));
    s->close();
    EXPECT_FALSE(s->dsView.isActive());  // closed on exit
    // "471" and "472": the rows of one account at the end date
    launcher(QDate(2025, 4, 1), QDate(2025, 4, 30));
    // This screen has no start edit, hence the null cxDateEdit1, and takes only its end date from
    // the launcher. The rows are read by its two account buttons and not by a search.
    ExportScreen* a = fresh(QStringLiteral("frmExpExcelCheltVenAvans"));
    EXPECT_EQ(a->cxDateEdit1, nullptr);
    EXPECT_EQ(a->endDate(), QDate(2025, 4, 30));
    // Both buttons are clicked on the same screen, so the rows of 471 have to be replaced by those
    // of 472; a row left over would fail the comparison.
    for (const QString& account : {QStringLiteral("471"), QStringLiteral("472")}) {
        (account == QLatin1String("471") ? a->btn471 : a->btn472)->click();
        ASSERT_GT(a->dsView.recordCount(), 0) << account.toStdString();
        for (a->dsView.first(); !a->dsView.eof(); a->dsView.next()) EXPECT_EQ(text(a, QStringLiteral("conts")), account);
    }
    // Position 11 with length 10 is the second date, data_sf: the first date takes positions 0 to
    // 9 and the comma position 10.
    EXPECT_EQ(dataList().substr(11, 10), "2025-04-30");
    a->close();
}

// The typed text acts as the beginning of a LIKE pattern, so an underscore stands for one
// character and a percent sign for any run. 4_1 accepts 401 or 421, and %1 accepts any account
// containing a 1. The regular expressions state the same conditions independently of the database.
TEST_F(ExportScreens, AccountPrefixIsACaseInsensitiveStartOfTheAccount) {
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelBalA"));
    s->setPeriod(QDate(2025, 1, 1), QDate(2025, 3, 31));
    struct Case {
        const char* prefix;
        const char* pattern;  // what every listed account starts with (regular expression)
    };
    const Case cases[] = {{"", "^"}, {"40", "^40"}, {"4_1", "^4.1"}, {"%1", "^.*1"}};
    // Set by the case with the empty prefix, which must stay first: the others are compared with
    // it and would fail against zero.
    int all = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        s->edContSintetic->setText(QString::fromLatin1(c.prefix));
        ASSERT_TRUE(s->search());
        ASSERT_GT(s->dsView.recordCount(), 0);
        const QRegularExpression re(QString::fromLatin1(c.pattern));
        for (s->dsView.first(); !s->dsView.eof(); s->dsView.next())
            EXPECT_TRUE(re.match(text(s, QStringLiteral("conts"))).hasMatch()) << text(s, QStringLiteral("conts")).toStdString();
        // A real prefix has to list strictly fewer rows than no prefix. This catches a filter that
        // is ignored, even if the rows happened to match.
        if (!*c.prefix) all = s->dsView.recordCount();
        else EXPECT_LT(s->dsView.recordCount(), all);
    }
    s->close();
}

// Goes through what a screen does with the launcher's dates when it is shown: copy them with
// defaults, ignore them for the current month, copy them and open empty, or copy them and read at
// once. open() after fresh() covers showing the same window again.
TEST_F(ExportScreens, ShowVariants) {
    const QDate today = QDate::currentDate();
    // copy with defaults: empty launcher dates
    launcher(QDate(), QDate());
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelCentrViewDocComRest"));
    // With both launcher dates empty, this screen falls back to 2018-01-01 for the start and to
    // today for the end.
    EXPECT_EQ(s->startDate(), QDate(2018, 1, 1));
    EXPECT_EQ(s->endDate(), today);
    s->close();
    launcher(QDate(2025, 1, 5), QDate(2025, 2, 7));
    // open() and not fresh(): the screen already exists with its default dates, and showing it
    // again must replace them with the launcher's.
    s = open(QStringLiteral("frmExportExcelCentrViewDocComRest"));
    EXPECT_EQ(s->startDate(), QDate(2025, 1, 5));
    EXPECT_EQ(s->endDate(), QDate(2025, 2, 7));
    s->close();
    // current month, whatever the launcher shows
    for (const char* key : {"frmExportExcelJurnalCumpCumulat", "frmExportExcelJurnalCumpPLCerc"}) {
        s = fresh(QString::fromLatin1(key));
        EXPECT_EQ(s->startDate(), QDate(today.year(), today.month(), 1));
        // The last day is found from the first: one month on, one day back. From 1 February 2024
        // this goes to 1 March and then to 29 February, so month lengths and leap years need no
        // special case.
        EXPECT_EQ(s->endDate(), QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
        s->close();
    }
    // copy and open with a prefix: empty until "Cauta", data_list untouched
    const std::string before = dataList();
    launcher(QDate(2025, 1, 1), QDate(2025, 3, 31));
    s = fresh(QStringLiteral("frmExportExcelBalA"));
    // An active dataset with zero records is the wanted state: it was opened but holds no rows
    // yet. A closed dataset would also look empty in the grid, so both are checked.
    EXPECT_TRUE(s->dsView.isActive());
    EXPECT_EQ(s->dsView.recordCount(), 0);
    EXPECT_EQ(dataList(), before);
    EXPECT_TRUE(services->messages.isEmpty());
    // Goes through the button and not through search(), so the connection of the click is tested
    // as well.
    s->btnCauta->click();
    EXPECT_GT(s->dsView.recordCount(), 0);
    const int rows = s->dsView.recordCount();
    s->close();
    // The launcher now shows January 2024, so the two halves of a repeated show can be told apart:
    // the start edit follows the launcher, while the rows remain those of the first quarter of
    // 2025 until the next search.
    launcher(QDate(2024, 1, 1), QDate(2024, 1, 31));
    s = open(QStringLiteral("frmExportExcelBalA"));  // shown again: keeps its rows
    EXPECT_EQ(s->dsView.recordCount(), rows);
    EXPECT_EQ(s->startDate(), QDate(2024, 1, 1));
    s->close();
    // copy and open without a prefix: the rows of the dates shown
    setDataList("2020-01-01,2020-01-31,2020-01-01,2020-01-31,2020-01-01,2020-01-31");
    launcher(QDate(2020, 1, 1), QDate(2025, 12, 31));
    s = fresh(QStringLiteral("frmExportInventarTaVur_LM"));
    EXPECT_GT(s->dsView.recordCount(), 0);
    // The stored row held January 2020 before the screen was opened. All three pairs now end on
    // 2025-12-31, so the show itself wrote the period without any click.
    EXPECT_EQ(dataList(), "2020-01-01,2025-12-31,2020-01-01,2025-12-31,2020-01-01,2025-12-31");
    s->close();
}

// Covers three ways a search can meet trouble: an empty date, a view that fails, and another
// session holding the period row. In each, data_list is compared with its state at the start of
// the test.
TEST_F(ExportScreens, JournalChecksAndFailuresLeaveThePeriodAlone) {
    const std::string before = dataList();
    for (const char* key : {"frmExportExcelJurnalCumpPL", "frmExportExcelJurnalCumpCuTVADeductibil"}) {
        SCOPED_TRACE(key);
        ExportScreen* s = fresh(QString::fromLatin1(key));
        // Only the start is missing here, and only the end below, so each message is tied to its
        // own edit. The unchanged data_list shows that a refused search stores nothing.
        s->setPeriod(QDate(), QDate(2025, 5, 31));
        services->clear();
        EXPECT_FALSE(s->search());
        EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Data de inceput trebuie completata...")});
        s->setPeriod(QDate(2025, 5, 1), QDate());
        services->clear();
        EXPECT_FALSE(s->search());
        EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Data de sfarsit trebuie completata...")});
        EXPECT_EQ(dataList(), before);
        s->close();
    }
    // a failing view: its message, the write rolled back, the grid empty
    ExportDescriptor broken = *kvo::reports::exportDescriptor(QStringLiteral("frmExportExcelJurnalCumpPL"));
    // Only the SQL of the copied descriptor is changed; its period pattern is still that of the
    // journal. The search therefore fails on the missing view and not on its dates.
    broken.sql = QStringList{QStringLiteral("select * from view_care_nu_exista")};
    {
        // Built directly from the changed descriptor, outside the registry, so the registered
        // screen keeps its own SQL. The object ends with this block.
        ExportScreen s(broken);
        s.setPeriod(QDate(2025, 5, 1), QDate(2025, 5, 31));
        services->clear();
        EXPECT_FALSE(s.search());
        ASSERT_EQ(services->messages.size(), 1);
        EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("view_care_nu_exista")));
        EXPECT_FALSE(s.dsView.isActive());
        EXPECT_EQ(dataList(), before);
        // After an error PostgreSQL refuses further statements in the same transaction until it is
        // rolled back. The connection must be out of it, or the next search on it would fail too.
        EXPECT_FALSE(dmKvo->pgConnGrid.inTransaction());
    }
    // another operator holding the period row: the search reads its own
    // period beside him, without waiting, and leaves his row alone
    kvo::db::Connection other(kvo::test::settingsFor(dbs->company()));
    // A connection of its own is needed: advisory locks and row locks do not block the session
    // that already holds them.
    other.open();
    other.exec(QStringLiteral("begin"));
    // This lock belongs to the transaction and has no separate unlock; the rollback further down
    // releases it together with the lock on the updated row.
    other.scalar(QStringLiteral("select pg_advisory_xact_lock(:k)"), {{QStringLiteral("k"), kvo::PeriodGuard::kLockKey}});
    other.exec(QStringLiteral("update data_list set data_incep = '2019-01-01'"));
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelViewDocComRest"));
    s->setPeriod(QDate(2025, 1, 1), QDate(2025, 3, 31));
    services->clear();
    // The other transaction is still open here. A plain update of the same data_list row would
    // have to wait for it, so a search that succeeds with rows and no message did not depend on
    // that row.
    EXPECT_TRUE(s->search());
    EXPECT_EQ(services->texts(), QStringList());
    EXPECT_GT(s->dsView.recordCount(), 0);
    other.exec(QStringLiteral("rollback"));
    // Neither change reached the shared row: the 2019 date was rolled back, and the search made
    // during the lock left its period out of it.
    EXPECT_EQ(dataList(), before);
    // once it is free, a search leaves its period in the shared row too
    ASSERT_TRUE(s->search());
    // The first 21 characters are two dates and the comma between them, the only pair this
    // screen's pattern writes.
    EXPECT_EQ(dataList().substr(0, 21), "2025-01-01,2025-03-31");
    s->close();
}

// Compares the text printed in the grid footers with sums made by the database, so both the amount
// and its formatting have to agree.
TEST_F(ExportScreens, SumsToTheCent) {
    // member 20: the footer sums equal the balance's own totals
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelBalA"));
    s->setPeriod(QDate(2025, 1, 1), QDate(2025, 3, 31));
    ASSERT_TRUE(s->search());
    for (const char* f : {"rulaj_db_lei", "rulaj_cr_lei", "total_sume_db_lei", "total_sume_cr_lei"}) {
        SCOPED_TRACE(f);
        // Asked only after the search, when the period is stored. The mask groups thousands and
        // prints two decimals without padding; it has room for nine digits before the decimal
        // mark, and PostgreSQL prints # signs for a larger sum.
        const std::string expected = dbs->scalar(
            dbs->company(), QStringLiteral("select to_char(sum(%1), 'FM999G999G990D00') from "
                                           "view_contab_bal_balanta_a_prez_sold")
                                .arg(QString::fromLatin1(f))
                                .toStdString());
        EXPECT_EQ(s->cxGrid1->footerText(QString::fromLatin1(f)).toStdString(), expected);
    }
    // In double entry each posting adds the same amount to a debit and a credit account, so the
    // two turnover totals must be equal whatever the demo data holds.
    EXPECT_EQ(s->cxGrid1->footerText(QStringLiteral("rulaj_db_lei")), s->cxGrid1->footerText(QStringLiteral("rulaj_cr_lei")));
    s->close();
    // member 1: the advances' four sums
    ExportScreen* a = fresh(QStringLiteral("frmExportExcelFurnViewBalAvans"));
    a->setPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
    ASSERT_TRUE(a->search());
    // The view is narrowed to the supplier side, as the screen is; without the condition the sum
    // would take in rows the grid does not list.
    const std::string expected = dbs->scalar(
        dbs->company(), "select to_char(sum(sold_final), 'FM999G999G990D00') from view_balanta_avans"
                        " where clientfurnizor='Furnizori'");
    EXPECT_EQ(a->cxGrid1->footerText(QStringLiteral("sold_final")).toStdString(), expected);
    a->close();
    // member 15: quantities without decimals, prices with two (the stored
    // row holds the launcher's period, so the view reads the same one)
    setDataList("2025-02-01,2025-04-30,2025-02-01,2025-04-30,2025-02-01,2025-04-30");
    launcher(QDate(2025, 2, 1), QDate(2025, 4, 30));
    ExportScreen* c = fresh(QStringLiteral("frmExportExcelConsumMateriale"));
    // This mask has no decimal part, so the sum is rounded to a whole number as in the footer. It
    // has room for six digits.
    const std::string cant = dbs->scalar(dbs->company(), "select to_char(sum(cant), 'FM999G999') from view_stoc_misc");
    EXPECT_EQ(c->cxGrid1->footerText(QStringLiteral("cant")).toStdString(), cant);
    c->close();
}

// Follows the export through its dialog to the written workbook and then to the shell call. The
// dialog is answered by a zero timer set before exportGrid(), because that call returns only after
// the dialog is closed.
TEST_F(ExportScreens, ExportGridWritesTheWorkbookAndDeschideOpensIt) {
    QTemporaryDir dir;
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelViewDocComRest"));
    s->setPeriod(QDate(2025, 1, 1), QDate(2025, 3, 31));
    ASSERT_TRUE(s->search());
    // "&Deschide" before any export does nothing
    s->deschide();
    EXPECT_TRUE(services->shellCalls.isEmpty());
    // cancelled: the label stays
    QTimer::singleShot(0, [] { frm_Export_Grid()->reject(); });
    s->exportGrid();
    EXPECT_EQ(s->lblExportString->text(), QString());
    // The answer carries no extension, while the label and the file end in rest.xlsx: the export
    // adds it.
    services->fileAnswers << dir.filePath(QStringLiteral("rest"));
    QTimer::singleShot(0, [] { frm_Export_Grid()->btnExportaClick(); });
    s->exportGrid();
    const QString file = dir.filePath(QStringLiteral("rest.xlsx"));
    EXPECT_EQ(s->lblExportString->text(), file);
    const QString sheet = kvo::test::sheetXml(file);
    ASSERT_FALSE(sheet.isEmpty());
    s->dsView.first();
    // The sheet is searched for the document number of the dataset's first row, which ties the
    // workbook to the rows on the screen and not just to a file being present.
    EXPECT_TRUE(sheet.contains(text(s, QStringLiteral("nr_doc"))));
    s->deschide();
    ASSERT_EQ(services->shellCalls.size(), 1);
    EXPECT_EQ(services->shellCalls[0].file, file);
    EXPECT_EQ(services->shellCalls[0].verb, QStringLiteral("Open"));
    // the consumption screen's label starts with "--": before any export
    // that text goes to the shell and its failure is reported
    services->clear();
    // Queues the result the fake shell gives to the next call. Code 2 must lead to the message
    // about a missing file, and code 31 below to the one about a missing application.
    services->shellCodes << 2;
    ExportScreen* c = fresh(QStringLiteral("frmExportExcelConsumMateriale"));
    ASSERT_EQ(c->lblExportString->text(), QStringLiteral("--"));
    c->deschide();
    ASSERT_EQ(services->shellCalls.size(), 1);
    EXPECT_EQ(services->shellCalls[0].file, QStringLiteral("--"));
    EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Fisier Inexistent!")});
    // the consumption screen's spelling of the last shell message
    services->clear();
    services->shellCodes << 31;
    // The label is what deschide() hands to the shell. It now names a real workbook, and the
    // queued code alone decides the message.
    c->lblExportString->setText(file);
    c->deschide();
    EXPECT_EQ(services->texts(),
              QStringList{QStringLiteral("Nu exista nici o aplicatie asociata acestui tip de fisier!")});
    c->close();
    s->close();
}

// Replaces the asset view by rows made for the test, so that each edge of the period and of the
// depreciation months has its own asset.
TEST_F(ExportScreens, FixedAssetInventoryMonthsAndPeriodEdges) {
    // Assets of a chosen shape: a temporary table of the screen's session
    // comes before the view of the same name.
    kvo::db::Connection& conn = dmKvo->pgConn;
    // PostgreSQL looks in the temporary schema first, so this session reads the table where the
    // others still read the view. Limit 0 copies the columns without rows. At this moment the name
    // in the select still means the view, as the table does not exist yet.
    conn.exec(QStringLiteral("create temp table view_tavur_amo as select * from view_tavur_amo limit 0"));
    struct Case {
        const char* nr_inv;
        const char* in_use;      // data_punere_funct
        const char* entered;     // data_doc_intr
        const char* ends;        // data_sf_amortizare (null: none)
        // The two month counts add up to the 60 months given to each asset, as in 11 and 49. An
        // asset without an end date finishes on its exit date, 2025-06-25.
        const char* expected;    // luni_amo/luni_amo_ramase/data_finalizare, "" when not listed
    };
    // the period: 2025-06-01 .. 2025-06-30
    const Case cases[] = {
        {"9366", "2024-06-29", "2025-06-10", "2030-01-31", "11/49/2030-01-31"},
        {"9010", "2025-06-20", "2025-06-10", "2030-01-31", "0/60/2030-01-31"},
        {"9016", "2025-06-14", "2025-06-10", "2030-01-31", "0/60/2030-01-31"},
        {"9001", "2020-01-01", "2025-06-10", "2025-06-30", "60/0/2025-06-30"},
        {"9002", "2020-01-01", "2025-06-10", nullptr, "60/0/2025-06-25"},
        {"9003", "2025-06-01", "2025-06-01", nullptr, "60/0/2025-06-25"},
        {"9004", "2025-06-30", "2025-06-30", nullptr, "60/0/2025-06-25"},
        {"9005", "2025-05-31", "2025-05-31", nullptr, ""},
    };
    // The rows differ only in number, in-use date, entry date and end date. The remaining columns
    // are fixed, with June 2025 as the period. Assets 9003 and 9004 enter on its first and last
    // day and are listed; 9005 enters one day earlier and is not.
    for (const Case& c : cases)
        conn.exec(QStringLiteral("insert into view_tavur_amo (nr_inv, data_punere_funct, data_doc_intr, data_sf_amortizare,"
                                 " dn_in_luni, data_doc_ies, data_incep, data_sf, cod_locm, an_intr, luna_intr)"
                                 " values (:n, :p, :e, :s, 60, date '2025-06-25', date '2025-06-01', date '2025-06-30',"
                                 " 'LM', 2025, 6)"),
                  {{QStringLiteral("n"), QString::fromLatin1(c.nr_inv).toInt()},
                   {QStringLiteral("p"), QDate::fromString(QString::fromLatin1(c.in_use), Qt::ISODate)},
                   {QStringLiteral("e"), QDate::fromString(QString::fromLatin1(c.entered), Qt::ISODate)},
                   {QStringLiteral("s"), c.ends ? kvo::db::Value(QDate::fromString(QString::fromLatin1(c.ends), Qt::ISODate))
                                                : kvo::db::Value::null()}});
    launcher(QDate(2025, 6, 1), QDate(2025, 6, 30));
    // This screen reads its rows on opening, so it is built only after the inserts and needs no
    // search.
    ExportScreen* s = fresh(QStringLiteral("frmExportInventarTaVur_LM"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr_inv);
        const bool found = s->dsView.locate(QStringLiteral("nr_inv"), kvo::db::Value(QString::fromLatin1(c.nr_inv).toInt()));
        // An empty expected text means the asset must be absent. The comparison covers both
        // directions, and the loop then skips an absent asset because the dataset does not stand
        // on its row.
        EXPECT_EQ(found, *c.expected != 0);
        if (!found) continue;
        EXPECT_EQ(text(s, QStringLiteral("luni_amo")) + QLatin1Char('/') + text(s, QStringLiteral("luni_amo_ramase")) +
                      QLatin1Char('/') + text(s, QStringLiteral("data_finalizare")),
                  QString::fromLatin1(c.expected));
    }
    s->close();
    // The schema is named so that the statement can only reach the temporary table. Without the
    // drop, later tests on this connection would go on reading these few assets instead of the
    // view.
    conn.exec(QStringLiteral("drop table pg_temp.view_tavur_amo"));
}

// Opens the screen from the launcher with dates spanning several months and checks that one search
// narrows them to a single month while data_list stays as it was.
TEST_F(ExportScreens, IntrastatSearchesTheMonthOfItsStartWithoutWritingThePeriod) {
    const std::string before = dataList();
    launcher(QDate(2024, 2, 15), QDate(2024, 5, 10));
    TfrmRaportNou* l = frmRaportNou();
    l->paramAplicatie = QStringLiteral("Mijloace Fixe");
    l->show();
    ASSERT_TRUE(l->dsRaport_jr.locate(QStringLiteral("r_java_service"), kvo::db::Value(QStringLiteral("rDeclaratieIntrastat"))));
    l->setStartDate(QDate(2024, 2, 15));
    l->setEndDate(QDate(2024, 5, 10));
    l->ExportExcel();
    auto* s = kvo::screens::existing<ExportScreen>(QStringLiteral("frmExportExcelViewDeclaratieIntrastat"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->startDate(), QDate(2024, 2, 15));
    EXPECT_EQ(s->endDate(), QDate(2024, 5, 10));
    // The month comes from the start date alone. From 2024-02-15 the edits become 2024-02-01 and
    // 2024-02-29, and the end date in May plays no part.
    ASSERT_TRUE(s->search());
    EXPECT_EQ(s->startDate(), QDate(2024, 2, 1));
    EXPECT_EQ(s->endDate(), QDate(2024, 2, 29));
    ASSERT_GT(s->dsView.recordCount(), 0);
    for (s->dsView.first(); !s->dsView.eof(); s->dsView.next())
        EXPECT_EQ(text(s, QStringLiteral("data_doc")).left(7), QStringLiteral("2024-02"));
    EXPECT_EQ(s->cxGrid1->columnCaption(QStringLiteral("cod_nc")), QStringLiteral("cod_nc(cod_vamal)"));
    EXPECT_EQ(dataList(), before);
    s->close();
    l->hide();
}

// An empty launcher date empties the Intrastat screen's edit: the month of
// an earlier search is never searched again without the operator's date.
TEST_F(ExportScreens, IntrastatWithEmptyLauncherDatesKeepsNoEarlierMonth) {
    // Searches February once so that the screen holds dates and rows, then shows the same window
    // with an empty launcher. Both the edits and the rows of the first search have to be gone.
    TfrmRaportNou* l = frmRaportNou();
    l->paramAplicatie = QStringLiteral("Mijloace Fixe");
    l->show();
    ASSERT_TRUE(l->dsRaport_jr.locate(QStringLiteral("r_java_service"), kvo::db::Value(QStringLiteral("rDeclaratieIntrastat"))));
    l->setStartDate(QDate(2024, 2, 15));
    l->setEndDate(QDate(2024, 2, 20));
    l->ExportExcel();
    auto* s = kvo::screens::existing<ExportScreen>(QStringLiteral("frmExportExcelViewDeclaratieIntrastat"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->search());
    EXPECT_GT(s->dsView.recordCount(), 0);
    s->close();
    l->setStartDate(QDate());
    l->setEndDate(QDate());
    // No fresh() in between: the window with the February search is reused, and s still points to
    // it.
    l->ExportExcel();
    EXPECT_FALSE(s->startDate().isValid());
    EXPECT_FALSE(s->endDate().isValid());
    services->clear();
    EXPECT_FALSE(s->search());
    EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Data de inceput trebuie completata...")});
    // The refused search also leaves the dataset closed, so the February rows cannot be taken for
    // the result of an empty period.
    EXPECT_FALSE(s->dsView.isActive());
    s->close();
    l->hide();
}

// The account sheets of the first quarter of 2025, read back from the
// workbook: every account with an opening balance or a posting in the
// quarter, each with the ledger's final balance.
TEST_F(ExportScreens, AccountSheetsListEveryAccountOfThePeriod) {
    QTemporaryDir dir;
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelViewContaSoldPerIncep"));
    s->setPeriod(QDate(2025, 1, 1), QDate(2025, 3, 31));
    ASSERT_TRUE(s->search());
    services->fileAnswers << dir.filePath(QStringLiteral("fise"));
    QTimer::singleShot(0, [] { frm_Export_Grid()->btnExportaClick(); });
    s->exportGrid();
    const kvo::test::SheetTable t = kvo::test::readSheetTable(dir.filePath(QStringLiteral("fise.xlsx")));
    // Checked before any cell is read, so a changed heading stops the test here and shows the
    // headings found.
    ASSERT_GE(t.column(QStringLiteral("conts")), 0) << t.header.join(QLatin1Char(',')).toStdString();
    // the accounts, and the final balance of each (first row of the account)
    QStringList accounts;
    kvo::db::Decimal finalDb, finalCr;
    // An account takes several rows, one for each of its postings, and its final balance is
    // repeated on them. Only the first row of each conts/conta pair is added: three rows with a
    // balance of 100 must count as 100, not 300. An empty cell counts as zero.
    for (int r = 0; r < t.rows.size(); ++r) {
        const QString a = t.cell(r, QStringLiteral("conts")) + QLatin1Char('/') + t.cell(r, QStringLiteral("conta"));
        if (accounts.contains(a)) continue;
        accounts << a;
        finalDb = finalDb + kvo::db::Decimal::fromString(t.cell(r, QStringLiteral("sold_db_lei_f")).isEmpty() ? QStringLiteral("0") : t.cell(r, QStringLiteral("sold_db_lei_f")));
        finalCr = finalCr + kvo::db::Decimal::fromString(t.cell(r, QStringLiteral("sold_cr_lei_f")).isEmpty() ? QStringLiteral("0") : t.cell(r, QStringLiteral("sold_cr_lei_f")));
    }
    // Computes the same result from the ledger. Opening balances and debit postings count as plus,
    // credit postings as minus. An opening debit of 100 with a credit posting of 130 gives -30, so
    // 0 goes to the debit sum and 30 to the credit sum. Union all keeps equal postings apart,
    // while the plain union in k names an account once, so the final join does not double it.
    const std::string ledger =
        "with m as (select conts, conta, sold_db_lei - sold_cr_lei as v from conta_sold where data_sold = '2024-12-31'"
        " union all select conts_db, conta_db, valoare_lei from doc_contare where data_doc between '2025-01-01' and '2025-03-31'"
        " union all select conts_cr, conta_cr, -valoare_lei from doc_contare where data_doc between '2025-01-01' and '2025-03-31'),"
        " a as (select conts, conta, sum(v) as v from m group by conts, conta),"
        // an opening balance, or a posting in the quarter
        " k as (select conts, conta from conta_sold where data_sold = '2024-12-31' group by conts, conta"
        "        having sum(sold_db - sold_cr) <> 0 or sum(sold_db_lei - sold_cr_lei) <> 0"
        "       union select conts_db, conta_db from doc_contare where data_doc between '2025-01-01' and '2025-03-31'"
        "       union select conts_cr, conta_cr from doc_contare where data_doc between '2025-01-01' and '2025-03-31')"
        " select string_agg(a.conts || '/' || a.conta, ',' order by a.conts || '/' || a.conta),"
        " sum(greatest(a.v, 0)), sum(greatest(-a.v, 0)) from a join k on k.conts = a.conts and k.conta = a.conta";
    const auto r = dbs->rows(dbs->company(), ledger);
    ASSERT_EQ(r.size(), 1u);
    // Both lists are joined into one text and compared as such, so they have to be in the same
    // order.
    accounts.sort();
    EXPECT_EQ(accounts.join(QLatin1Char(',')).toStdString(), r[0][0]);
    EXPECT_EQ(finalDb.toString(2).toStdString(), r[0][1]);
    EXPECT_EQ(finalCr.toString(2).toStdString(), r[0][2]);
    // the quarter's debit turnover, line by line
    EXPECT_EQ(t.sum(QStringLiteral("valoare_db_lei")).toStdString(),
              dbs->scalar(dbs->company(), "select sum(valoare_lei) from doc_contare where data_doc between '2025-01-01' and '2025-03-31'"));
    s->close();
}

// The balance cumulated on group accounts keeps the balance's subtotal
// columns, computed over the group accounts.
TEST_F(ExportScreens, CumulatedGroupBalanceKeepsItsSubtotals) {
    // Puts cash account 5311/01 under group account 5121/5121.01, so that the cumulated balance
    // has something to move. The assignment is stored in the database and is removed at the end of
    // the test.
    dbs->exec(dbs->company(), "update conta set conts_grup = '5121', conta_grup = '5121.01' where conts = '5311' and conta = '01'");
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelViewContabBalAnCumulatGrup"));
    s->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_TRUE(s->search());
    QHash<QString, kvo::db::Decimal> perSynthetic;
    QHash<QString, QString> printedPerSynthetic;
    kvo::db::Decimal all;
    // Adds up the debit turnover by synthetic account while noting the subtotal printed on the
    // rows. The subtotal repeats on each row of its account, so keeping the last one is enough.
    // The grand total in rulaj_db_lei_t is compared on every row with the March postings.
    for (s->dsView.first(); !s->dsView.eof(); s->dsView.next()) {
        const QString conts = text(s, QStringLiteral("conts"));
        const kvo::db::Decimal v = kvo::db::Decimal::fromString(text(s, QStringLiteral("rulaj_db_lei")));
        // An account met for the first time starts from the default value that operator[] inserts,
        // so no separate check is needed.
        perSynthetic[conts] = perSynthetic[conts] + v;
        all = all + v;
        printedPerSynthetic[conts] = kvo::db::Decimal::fromString(text(s, QStringLiteral("rulaj_db_lei_s"))).toString(2);
        EXPECT_EQ(kvo::db::Decimal::fromString(text(s, QStringLiteral("rulaj_db_lei_t"))).toString(2),
                  QString::fromStdString(dbs->scalar(dbs->company(), "select sum(valoare_lei) from doc_contare"
                                                                     " where data_doc between '2025-03-01' and '2025-03-31'")));
    }
    ASSERT_TRUE(perSynthetic.contains(QStringLiteral("5121")));
    // Had 5311 been kept beside its group account, its turnover would be listed under its own
    // number and not in the subtotal of 5121.
    EXPECT_FALSE(perSynthetic.contains(QStringLiteral("5311")));  // cumulated under its group account
    for (auto it = perSynthetic.begin(); it != perSynthetic.end(); ++it)
        EXPECT_EQ(printedPerSynthetic.value(it.key()), it.value().toString(2)) << it.key().toStdString();
    s->close();
    dbs->exec(dbs->company(), "update conta set conts_grup = null, conta_grup = null where conts = '5311'");
}

// The balance export (member 20) lists an account once when its opening
// balance is stored per work point: its sums stay the ledger's.
TEST_F(ExportScreens, BalanceExportCountsAnAccountOnce) {
    // Splits the opening balance of 5311 between two work points by 0.6 and 0.4: 2500 becomes 1500
    // and 1000, with the sum unchanged. The insert runs first because it reads the original row;
    // the delete then removes only the row without a work point.
    const std::string split =
        "insert into conta_sold (data_sold, conts, conta, moneda, eu_punct_lucru, sold_db, sold_db_lei, sold_db_recalc,"
        " sold_db_lei_recalc) select data_sold, conts, conta, moneda, w.pl, sold_db * w.k, sold_db_lei * w.k,"
        " sold_db_recalc * w.k, sold_db_lei_recalc * w.k from conta_sold cross join (values ('Sediu Bucuresti', 0.6),"
        " ('Punct lucru Cluj', 0.4)) w (pl, k) where data_sold = '2024-12-31' and conts = '5311';"
        "delete from conta_sold where data_sold = '2024-12-31' and conts = '5311' and eu_punct_lucru is null";
    dbs->exec(dbs->company(), split);
    ExportScreen* s = fresh(QStringLiteral("frmExportExcelBalA"));
    s->setPeriod(QDate(2025, 1, 1), QDate(2025, 3, 31));
    ASSERT_TRUE(s->search());
    // Counts the rows of 5311: an export that took one row for each stored opening balance would
    // give two here.
    int rows5311 = 0;
    for (s->dsView.first(); !s->dsView.eof(); s->dsView.next())
        if (text(s, QStringLiteral("conts")) == QLatin1String("5311")) ++rows5311;
    EXPECT_EQ(rows5311, 1);
    // A doubled account would bring its turnover in twice. The footer is therefore compared with
    // the postings themselves, which the split did not touch.
    EXPECT_EQ(s->cxGrid1->footerText(QStringLiteral("rulaj_db_lei")).toStdString(),
              dbs->scalar(dbs->company(), "select to_char(sum(valoare_lei), 'FM999G999G990D00') from doc_contare"
                                          " where data_doc between '2025-01-01' and '2025-03-31'"));
    EXPECT_EQ(s->cxGrid1->footerText(QStringLiteral("sold_db_init_lei")).toStdString(),
              dbs->scalar(dbs->company(), "select to_char(sum(sold_db_lei), 'FM999G999G990D00') from conta_sold"
                                          " where data_sold = '2024-12-31'"));
    s->close();
    // Removes both work-point rows and stores the single opening balance of 2500 again, so later
    // tests find the account undivided.
    dbs->exec(dbs->company(), "delete from conta_sold where data_sold = '2024-12-31' and conts = '5311';"
                              "insert into conta_sold (data_sold, conts, conta, moneda, sold_db, sold_db_lei, sold_db_recalc,"
                              " sold_db_lei_recalc) values ('2024-12-31', '5311', '01', 'Lei', 2500, 2500, 2500, 2500)");
}
