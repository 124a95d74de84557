// The chooser's dispatch: the (application, class, code) table and its
// ordered steps, the steps carried out through the chooser's OK (faked later
// screens record what was shown), the fixed-asset list with its dates, the
// Intrastat print and XML export, and the cursor and working folder after
// an error.
#include "reports/u_raportDispatch.h"

#include "fixedassets/u_frmListe_Intr_TaVur.h"
#include "reports/u_frmRaport.h"

#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "test_db.h"

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <ostream>

// Failed comparisons print the text itself through this overload. The classic chooser's tests hold
// the same definition, and the two must stay alike.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::dispatch::dispatchSteps;

namespace {

// The fake screens and the tests share this one list. Its order is the order of showing, which is
// what the tests compare, and SetUp empties it before each test.
QStringList shownLog;  // what the faked screens saw, in order

}  // namespace

// A later screen: records its showing with the code the chooser serves.
class FakeListScreen : public QDialog {
public:
    // The children carry the object names under which the dispatch looks up the controls it
    // prepares, so a renamed child would no longer be found. The dialog is their parent and
    // deletes them.
    explicit FakeListScreen(QWidget* parent = nullptr) : QDialog(parent) {
        auto* l1 = new QLabel(this);
        l1->setObjectName("Label1");
        auto* l2 = new QLabel(this);
        l2->setObjectName("Label2");
        auto* d1 = new QDateEdit(this);
        d1->setObjectName("DateTimePicker1");
    }
    // Overriding exec keeps the fake from entering a modal loop: it notes its showing and returns
    // at once, so a dispatch of several steps runs straight through.
    int exec() override {
        if (failNext) {
            // The flag is dropped before the throw, so one setting makes one showing fail and
            // later screens work again.
            failNext = false;
            throw kvo::db::DbError("relation \"view_lipsa\" does not exist");
        }
        // The code is read at the moment of showing, which proves that the chooser still serves
        // the right row when the screen opens.
        shownLog << objectName() + " " + kvo::currentReportCode();
        return QDialog::Accepted;
    }
    // The flag belongs to the base class, so it hits whichever fake list screen is shown next.
    inline static bool failNext = false;
};

// The key becomes both the object name, which starts each log entry, and the name the screen is
// registered under, which is how a dispatch step reaches the fake. The semicolon after the
// registration comes from the line that uses the macro.
#define FAKE_SCREEN(Type, key)                                                        \
    class Type : public FakeListScreen {                                              \
    public:                                                                           \
        explicit Type(QWidget* parent = nullptr) : FakeListScreen(parent) { setObjectName(#key); } \
    };                                                                                \
    KVO_REGISTER_SCREEN(Type, key, kvo::screens::Mode::Modal)

// Each key has to match the screen name in a dispatch step. The suite's teardown lists the same
// keys, so a screen added here belongs there too.
FAKE_SCREEN(FakeDebitori, frmBalanta_Debitori);
FAKE_SCREEN(FakeVinzari, frmList_Clienti_Vinzari);
FAKE_SCREEN(FakeFNeincV, frmListClienti_FNeincV);
FAKE_SCREEN(FakeBalante, frmListeBalanteContabile);
FAKE_SCREEN(FakeClientiBalante, frmList_Clienti_Balante);

// The month dialog of the Intrastat declaration.
class FakeMonthDialog : public QDialog {
public:
    explicit FakeMonthDialog(QWidget* parent = nullptr) : QDialog(parent) {
        edit = new QDateEdit(this);
        edit->setObjectName("cxDateEdit1");
    }
    // The date is filled in whatever the answer will be, so a rejected dialog still holds a valid
    // month and the caller has to go by the result of exec.
    int exec() override {
        shownLog << "luna";
        edit->setDate(month);
        return answer;
    }
    QDateEdit* edit;
    // A day in the middle of the month shows that the period is widened to 2025-03-01 through
    // 2025-03-31 and not taken from the day itself.
    inline static QDate month{2025, 3, 17};
    // Static, so a test that changes the answer must set it back for the ones that follow.
    inline static int answer = QDialog::Accepted;
};
KVO_REGISTER_SCREEN(FakeMonthDialog, frmDialogListaDeclaratieIntrastat, kvo::screens::Mode::Modal);

namespace {

// Steps are turned into text so that a whole sequence can be compared, and printed on failure, as
// one list.
QStringList describe(const QList<kvo::dispatch::Step>& steps) {
    QStringList out;
    for (const auto& s : steps) out << s.describe();
    return out;
}

}  // namespace

// The table is checked without a database or any screen, since dispatchSteps just maps the three
// texts to a list of steps.
TEST(DispatchTable, RowsToOrderedSteps) {
    struct Case {
        QString application, reportClass, code;
        QStringList expected;
    };
    const QString inProgress = "message Functie in curs de elaborare....";
    // The order within a row matters: LBalD gives its message before the screen under Clienti but
    // after it under Postcalcul. For Stoc the class decides, so LStocCrt shows a screen under
    // "Stocuri Curente" and gives just the message with no class. Codes are compared whole, as
    // ListBalAValuta_Holdi and ListBalAValuta_Holding show. An empty list means nothing is done,
    // not even a message.
    const Case cases[] = {
        {"Mijloace Fixe", "", "LBalD", {"show frmBalanta_Debitori", "asset list frmListe_Intr_TaVur"}},
        {"Mijloace Fixe", "Amortizari", "TaVurAmoGD", {"asset list frmListe_Intr_TaVur"}},
        {"Mijloace Fixe", "", "CodOarecare", {"asset list frmListe_Intr_TaVur"}},
        {"Clienti", "", "LBalD", {"message Lista in curs de elaborare. Lista=LBalD", "show frmBalanta_Debitori"}},
        {"Contabilitate", "", "LBalD", {inProgress, "show frmBalanta_Debitori"}},
        {"Furnizori", "", "LBalD", {inProgress, "show frmBalanta_Debitori"}},
        {"Postcalcul", "", "LBalD", {"show frmBalanta_Debitori", "message In curs de elaborare!"}},
        {"Postcalcul", "", "LPostPerD", {"show frmList_postcalcul_per"}},
        {"Clienti", "", "CLVanzCsC25R17", {"show frmListClienti_FNeincV", "show frmList_Clienti_Vinzari"}},
        {"Clienti", "", "CLAdaosGrClient", {}},
        {"Clienti", "", "LIncantR", {}},
        {"Clienti", "", "CLFNeincCliEfecteD", {"print frmListRestIncasatEfecte"}},
        {"Clienti", "", "ClientiContacte", {"show frmListParteneri"}},
        {"Stoc", "Fise Sah", "LStocX", {"show frmListStoc_Miscari"}},
        {"Stoc", "Balante Stocuri", "LBalMagPI_PA", {"show frmListStoc_Miscari_PI_PA"}},
        {"Stoc", "Stocuri Curente", "LStocCrt", {"show frmListStoc_StocCrt"}},
        {"Stoc", "Obiecte Inventar", "LObMiscD", {"show frmListMiscOb"}},
        {"Stoc", "", "LStocCrt", {inProgress}},
        {"Contabilitate", "", "ListBalAValuta_Holdi", {"show frmListeBalanteContabile"}},
        {"Contabilitate", "", "ListBalAValuta_Holding", {inProgress}},
        {"Contabilitate", "", "Fise Sah", {"show frmListeContabilePer_nou"}},
        {"Contabilitate", "", "ListCM", {"show frmListeContabileAn"}},
        {"Furnizori", "", "DeclaratieIntrastat", {"intrastat print"}},
        {"Furnizori", "", "FZFNeplFurnEfecteC", {"print frmListRestPlEfecte"}},
        {"Furnizori", "", "FurnComenziC", {}},
        {"Furnizori", "", "FurnSoldAvansD", {"show frmListeFurnizori_Balante"}},
        {"", "", "", {}},
        {"Alta aplicatie", "", "LSoldDeb", {"show frmBalanta_Debitori"}},
        {"mijloace fixe", "", "TaVurAmoGD", {}},  // exact comparison
    };
    for (const Case& c : cases) {
        // Names the failing row, since the comparison sits on one line shared by the whole table.
        SCOPED_TRACE((c.application + "/" + c.reportClass + "/" + c.code).toStdString());
        EXPECT_EQ(describe(dispatchSteps(c.application, c.reportClass, c.code)), c.expected);
    }
    // the balance screens get their controls set before they show
    EXPECT_EQ(dispatchSteps("Clienti", "", "CLSoldAvansC")[0].setup, kvo::dispatch::Step::Setup::ClientiSold);
    // The setup is read directly from the first step, so each of these codes has to yield at least
    // one step; the table above compares descriptions.
    EXPECT_EQ(dispatchSteps("Clienti", "", "CLBalD31R2")[0].setup, kvo::dispatch::Step::Setup::ClientiBalance);
    EXPECT_EQ(dispatchSteps("Furnizori", "", "FurnBalFD6R2")[0].setup, kvo::dispatch::Step::Setup::FurnBalance);
}

TEST(DispatchTable, IntrastatWhereUsesIsoDates) {
    // Whatever day is passed, the condition covers its whole month, so the 17th gives the 1st to
    // the 31st. The second case checks a leap year, where February ends on the 29th. The spaces at
    // both ends belong to the expected text.
    EXPECT_EQ(kvo::dispatch::intrastatWhere(QDate(2025, 3, 17)),
              "  where data_doc between '2025-03-01' and '2025-03-31' ");
    EXPECT_EQ(kvo::dispatch::intrastatWhere(QDate(2024, 2, 1)),
              "  where data_doc between '2024-02-01' and '2024-02-29' ");
}

class Dispatch : public kvo::test::DmSuiteTest {
protected:
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
        // The insert may meet rows that already exist, so a conflict on code and application
        // updates them. LBalD is entered for two applications because the dispatch treats it
        // differently in each. The view holds one invoice in March, F1, and one in April, F2, so a
        // test can see whether the month filter works; the casts in its first row set the column
        // types.
        dbs->exec(dbs->company(),
                  "insert into raport (raport, den_raport, aplicatie, clasa) values"
                  " ('LBalD', 'Balanta debitori', 'Mijloace Fixe', 'Debitori'),"
                  " ('LBalD', 'Balanta debitori', 'Clienti', 'Debitori'),"
                  " ('CLVanzCsC25R17', 'Vanzari pe agenti', 'Clienti', 'Vanzari'),"
                  " ('DeclaratieIntrastat', 'Declaratie Intrastat', 'Furnizori', 'Intrastat'),"
                  " ('CLSoldAvansC', 'Sold avansuri', 'Clienti', 'Balante')"
                  " on conflict (raport, aplicatie) do update set den_raport = excluded.den_raport,"
                  " clasa = excluded.clasa;"
                  "drop view if exists view_declaratie_intrastat;"
                  " create view view_declaratie_intrastat as select * from (values"
                  " (date '2025-03-05', 'FACT'::varchar(7), 'F1'::varchar(15), 'Euro Import GmbH'::varchar(100),"
                  "  'Strung'::varchar(100), 'A1'::varchar(25), '84581100'::varchar(20), 'DE'::varchar(3),"
                  "  'DE'::varchar(3), 30::numeric, '3'::varchar(5), 1500.5::numeric, 1::numeric, 96000::numeric,"
                  "  96030::numeric, '11'::varchar(5)),"
                  " (date '2025-04-02', 'FACT', 'F2', 'Euro Import GmbH', 'Piesa', 'A2', '84669195', 'DE', 'DE',"
                  "  0, '3', 2, 1, 100, 100, '11'))"
                  " as t(data_doc, tip_doc, nr_doc, partener, articol, cod_art, poz_tarifara, tara, tara_origine,"
                  " transport, mod_transport, greutate_neta, cant, val_lei, val_cu_transport_lei, natura_tranzactie)");
        // The base directory is a global setting of the report module; it is pointed at the source
        // tree here and emptied again in the teardown.
        kvo::report::setReportBaseDirectory(QString::fromStdString(kvo::test::sourceDir()));
    }
    static void TearDownTestSuite() {
        // Screens stay alive after they close, so they are destroyed by name, before the base
        // suite is torn down.
        for (const char* k : {"frmRaport", "frmListe_Intr_TaVur", "frmBalanta_Debitori", "frmList_Clienti_Vinzari",
                              "frmListClienti_FNeincV", "frmListeBalanteContabile", "frmList_Clienti_Balante",
                              "frmDialogListaDeclaratieIntrastat"})
            kvo::screens::destroy(k);
        kvo::report::setReportBaseDirectory(QString());
        DmSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        services->clear();
        shownLog.clear();
    }
    // The chooser on application `app`, its current row at `code`.
    static TfrmRaport* chooserAt(const QString& app, const QString& code) {
        frmRaport()->openFor(app, "Liste " + app);
        // Showing discontinued rows and choosing class 0 leaves the filter empty, so the locate
        // below can reach any row of the application whatever an earlier test had selected.
        frmRaport()->setActiveOnly(false);
        frmRaport()->setClassIndex(0);
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer, so a missing code is reported and the test goes on.
        EXPECT_TRUE(frmRaport()->dsRaport.locate("raport", code));
        return frmRaport();
    }
    // Runs the action behind OK on the chooser, so the tests do not need to find and click its
    // button.
    static void pressOk(TfrmRaport* r) { kvo::screens::runAction(TfrmRaport::kOkAction, *r); }
};

TEST_F(Dispatch, MijloaceFixeDebtorCodeShowsTheBalancesThenTheAssetListWithItsDates) {
    // the asset list: record what it shows, then close it
    QTimer::singleShot(0, [] {
        // The timer is queued before OK is pressed and fires in the first event loop that runs.
        // The fake balance screen returns without one, so that loop belongs to the real asset
        // list, which exists and is visible by then.
        auto* s = kvo::screens::existing<TfrmListe_Intr_TaVur>("frmListe_Intr_TaVur");
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->isVisible());
        shownLog << "frmListe_Intr_TaVur " + s->cxDateEdit1->date().toString("dd.MM.yyyy") + "-" +
                        s->cxDateEdit2->date().toString("dd.MM.yyyy") + " " + kvo::currentReportCode();
        // Closing the list ends its modal loop; without this, pressOk would not return.
        s->reject();
    });
    pressOk(chooserAt("Mijloace Fixe", "LBalD"));
    EXPECT_EQ(shownLog, (QStringList{"frmBalanta_Debitori LBalD", "frmListe_Intr_TaVur 01.02.2025-28.02.2025 LBalD"}));
    auto* deb = kvo::screens::existing<QObject>("frmBalanta_Debitori");
    // A dynamic property that was never set reads as an invalid QVariant, which differs from
    // QVariant(false), so this proves that the value was really written to the screen.
    EXPECT_EQ(deb->property("debitoriDetailMode"), QVariant(false));
    EXPECT_TRUE(services->messages.isEmpty());
    // Qt returns null when no override cursor is left, so every hourglass that was set has been
    // taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Dispatch, ClientiRowsThroughTheChooser) {
    pressOk(chooserAt("Clienti", "LBalD"));
    EXPECT_EQ(services->texts(), QStringList{"Lista in curs de elaborare. Lista=LBalD"});
    EXPECT_EQ(shownLog, QStringList{"frmBalanta_Debitori LBalD"});

    // SetUp clears the logs once per test, so a second dispatch within the same test has to empty
    // them itself.
    shownLog.clear();
    services->clear();
    pressOk(chooserAt("Clienti", "CLVanzCsC25R17"));
    EXPECT_EQ(shownLog, (QStringList{"frmListClienti_FNeincV CLVanzCsC25R17", "frmList_Clienti_Vinzari CLVanzCsC25R17"}));
    EXPECT_TRUE(services->messages.isEmpty());

    // the advance-balance codes hide the end date and rename the label
    pressOk(chooserAt("Clienti", "CLSoldAvansC"));
    // The fake is still there after its exec returned, so the controls prepared before the showing
    // can be inspected now.
    auto* bal = kvo::screens::existing<QWidget>("frmList_Clienti_Balante");
    EXPECT_EQ(bal->findChild<QLabel*>("Label2")->text(), "Data Sold :");
    // isHidden tells whether the control itself was hidden. The fake dialog is never really shown,
    // so isVisible would be false for its other children as well and prove nothing.
    EXPECT_TRUE(bal->findChild<QWidget*>("DateTimePicker1")->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Dispatch, AnErrorStopsTheStepsAndRestoresCursorAndFolder) {
    const QString cwd = QDir::currentPath();
    // The first of the two steps for this code will throw, so the second one shows whether the
    // dispatch goes on after an error.
    FakeListScreen::failNext = true;
    kvo::dispatch::runDispatch(dispatchSteps("Clienti", "", "CLVanzCsC25R17"));
    // runDispatch catches the exception and shows its text instead of passing it on to the caller.
    EXPECT_EQ(services->texts(), QStringList{"relation \"view_lipsa\" does not exist"});
    EXPECT_TRUE(shownLog.isEmpty());  // the sales screen after it is skipped
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(Dispatch, IntrastatPrintWritesTheMonthAndCallsTheReportService) {
    QString periodSeen;
    // The period is read inside the service's answer because that is the moment the report would
    // read it. Read after the dispatch, it could not show that the dates were written before the
    // call.
    services->reportAnswer = [&](const kvo::test::FakeServices::ReportCall&) {
        periodSeen = QString::fromStdString(dbs->scalar(dbs->company(), "select data_incep || ' ' || data_sf from data_list"));
        return QByteArray("%PDF-1.4 raport");
    };
    pressOk(chooserAt("Furnizori", "DeclaratieIntrastat"));
    // The answer captures a local variable by reference, so it is removed before it could be
    // called after the test has ended.
    services->reportAnswer = nullptr;
    // The month dialog is the one fake that was shown, so the print opens no list screen.
    EXPECT_EQ(shownLog, QStringList{"luna"});
    ASSERT_EQ(services->reportCalls.size(), 1);
    const QString request = QString::fromUtf8(services->reportCalls[0].request);
    // The request is XML, where an apostrophe in text may be written as it is or as an entity, so
    // both forms are accepted.
    EXPECT_TRUE(request.contains("  where data_doc between &apos;2025-03-01&apos; and &apos;2025-03-31&apos; ") ||
                request.contains("  where data_doc between '2025-03-01' and '2025-03-31' "))
        << request.toStdString();
    EXPECT_TRUE(request.contains("rDeclaratieIntrastat"));
    EXPECT_EQ(periodSeen, "2025-03-01 2025-03-31");  // committed before the service read it
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // the shell cannot open the declaration: its failure text is shown, as
    // the new launcher shows it, without the hourglass
    services->clear();
    // Queues the code that the faked shell gives back for the next file to be opened; the message
    // must be the text that shellErrorText makes from the same code.
    services->shellCodes << 31;
    services->reportAnswer = [](const kvo::test::FakeServices::ReportCall&) { return QByteArray("%PDF-1.4 raport"); };
    pressOk(chooserAt("Furnizori", "DeclaratieIntrastat"));
    services->reportAnswer = nullptr;
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages[0].text, TfrmProcedures::shellErrorText(31));
    EXPECT_FALSE(services->messages[0].hourglass);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // a month dialog closed without OK prints nothing
    services->clear();
    // The earlier report calls were cleared just above, so a call found below could come only from
    // this rejected dialog.
    FakeMonthDialog::answer = QDialog::Rejected;
    pressOk(chooserAt("Furnizori", "DeclaratieIntrastat"));
    // The answer is static and would otherwise make the dialog reject in the following tests too.
    FakeMonthDialog::answer = QDialog::Accepted;
    EXPECT_TRUE(services->reportCalls.isEmpty());
}

TEST_F(Dispatch, IntrastatXmlExport) {
    QTemporaryDir dir;
    // any other code: nothing, no message
    TfrmRaport* r = chooserAt("Clienti", "LBalD");
    // The export is an action of its own beside OK, and with this code current it ends before the
    // month dialog is shown.
    kvo::screens::runAction(TfrmRaport::kIntrastatAction, *r);
    EXPECT_TRUE(shownLog.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());

    // The name has no extension on purpose: the export adds ".xml", which the message and the
    // opened file below both confirm.
    const QString file = dir.filePath("decl");
    services->fileAnswers = {file};
    r = chooserAt("Furnizori", "DeclaratieIntrastat");
    kvo::screens::runAction(TfrmRaport::kIntrastatAction, *r);
    ASSERT_EQ(services->fileDialogs.size(), 1);
    EXPECT_TRUE(services->fileDialogs[0].preset.endsWith("/DeclIntrastatFiles/DeclaratieIntrastat.xml"));
    EXPECT_EQ(services->texts(), QStringList{"Fisierul se gaseste in " + file + ".xml"});
    QFile f(file + ".xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    // The fake dialog gives March 2025, so the invoice of 2025-03-05 is exported and the one of
    // 2025-04-02 is not.
    EXPECT_TRUE(xml.contains("<nr_doc>F1</nr_doc>"));
    EXPECT_FALSE(xml.contains("<nr_doc>F2</nr_doc>"));  // April is another month
    EXPECT_EQ(dbs->scalar(dbs->company(), "select data_incep || ' ' || data_sf from data_list"), "2025-03-01 2025-03-31");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Dispatch, FromTheChooserToThePrintedList) {
    // "Liste" -> a fixed-asset code -> OK on the chooser -> OK on the list screen
    QStringList printed;
    // The callback takes the place of the real report output and notes the project, the page, the
    // row count and the two dates. The count is taken while the report runs, when its data
    // connection is at hand.
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        kvo::db::Query* rows = p.dataConnection("RDSCView_TaVur_Amo");
        printed << p.projectFile() + " " + page + " " + QString::number(rows->recordCount()) + " " +
                       p.param("data_incep") + "-" + p.param("data_sf");
    };
    QTimer::singleShot(0, [] {
        auto* s = kvo::screens::existing<TfrmListe_Intr_TaVur>("frmListe_Intr_TaVur");
        ASSERT_NE(s, nullptr);
        // Runs inside the asset list's modal loop, as the first to start after OK on the chooser.
        // The dates are left as the screen preset them, so the printed period also checks the
        // preset.
        s->BitBtn1->click();  // OK with the preset period
    });
    pressOk(chooserAt("Mijloace Fixe", "TaVurAmoGD"));
    // The callback refers to the local list, so it must not outlive this test.
    services->onReportRun = nullptr;
    // The expected count is worked out straight from the table: an asset counts if it came in by
    // 2025-02-28 and had not left before 2025-02-01. One that left on 2025-02-01 is counted, one
    // that left on 2025-01-31 is not. The entry date falls back to data_punere_funct when
    // data_doc_intr is null, and with both null the row is left out.
    const std::string expected = dbs->scalar(
        dbs->company(), "select count(*) from tavur where coalesce(data_doc_intr, data_punere_funct) <= '2025-02-28'"
                        " and (data_doc_ies is null or data_doc_ies >= '2025-02-01')");
    EXPECT_EQ(printed, QStringList{"rpt_kvo\\Liste_Amortizari_TaVur.rav TaVurAmoGD " + QString::fromStdString(expected) +
                                   " 01.02.2025-28.02.2025"});
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
    // The list screen closed itself after printing but still exists, so its visibility can be
    // asked.
    EXPECT_FALSE(kvo::screens::existing<QWidget>("frmListe_Intr_TaVur")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
