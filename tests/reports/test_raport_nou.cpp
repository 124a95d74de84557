// The new report launcher: the code tables, the WHERE rule and the print
// plan as data; the screen from the menu (catalogue, layout, period
// buttons); "Print" against the fake report service with the period row
// read back by the service; "ExportExcel" refilling the research tables;
// "ExportXML" writing the purchase journal.
#include "reports/u_frmRaportNou.h"
#include "reports/u_raportNouCodes.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_filterDialogs.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmFiltruDialogs.h"

#include "fake_report_service.h"
#include "kvo_dm_fixture.h"
#include "test_connection.h"
#include "test_db.h"

#include "platform/db/connection.h"
#include "platform/db/value.h"
#include "platform/grid/db_grid.h"
#include "platform/net/soap.h"
#include "platform/net/xml.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeZone>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of the type. QString
// belongs to the global namespace, so this function must stay outside the unnamed namespace below,
// or failed comparisons would not print readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kvo::raportnou;

namespace {

QString body(const kvo::fake::RecordedRequest& r) { return QString::fromUtf8(r.body); }
// The text of one element of a request.
QString element(const kvo::fake::RecordedRequest& r, const QString& name) {
    const QString b = body(r);
    const qsizetype from = b.indexOf(QLatin1Char('<') + name + QLatin1Char('>'));
    if (from < 0) return QStringLiteral("<none>");
    // The 2 stands for the angle brackets: for dataSf the tag is 8 characters long, and the text
    // starts right after it.
    const qsizetype start = from + name.size() + 2;
    const qsizetype end = b.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), start);
    QString text = b.mid(start, end - start);
    // &amp; has to be replaced last. The text "&amp;gt;" stands for a literal "&gt;"; with the
    // ampersand replaced first it would turn into "&gt;" and then wrongly into ">".
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The expected form of a date in a request: the calendar day at 12:00 UTC. Dates with a negative
// year are not built here; the checks on them write the sign and the padding by hand.
QString noon(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T12:00:00Z"); }

}  // namespace

// ---------------------------------------------------------------- the tables

TEST(RaportNouCodes, EveryKnownCodeHasOneLayoutAndFamiliesCoverTheirCodes) {
    // Collects the codes from three sources, the families, the export targets and the Excel-only
    // code. Being a set, it counts a code that is both printed and exported once.
    QSet<QString> known;
    for (const Family& f : families())
        for (const QString& c : f.codes) {
            // Compares addresses, so familyOf must return a pointer into the same list that
            // families() hands out, not to a copy. For a code listed in two families the single
            // pointer can match only one of them, and the other pass fails.
            EXPECT_EQ(familyOf(c), &f) << c.toStdString() << " is in two families";
            EXPECT_TRUE(layoutFor(c).has_value()) << c.toStdString() << " prints without a layout";
            known << c;
        }
    for (const ExportTarget& t : exportTargets()) {
        EXPECT_TRUE(t.screenKey.startsWith(QStringLiteral("frm")));
        for (const QString& c : t.codes) known << c;
    }
    known << kExcelOnlyCode;
    // The number of distinct codes over all three sources. A code added to the tables or taken out
    // of them changes it, so this figure has to be updated together with the tables.
    EXPECT_EQ(known.size(), 103);
    for (const QString& c : known) {
        const auto layout = layoutFor(c);
        ASSERT_TRUE(layout.has_value()) << c.toStdString();
        // Row numbers go into a set, so two choosers placed on the same row collapse into one
        // entry and the size falls below the number of choosers.
        QSet<int> rows;
        for (const Placement& p : layout->choosers) {
            EXPECT_TRUE(p.row >= 1 && p.row <= 5);
            rows << p.row;
        }
        EXPECT_EQ(rows.size(), layout->choosers.size()) << c.toStdString() << ": two choosers in one row";
    }
    EXPECT_FALSE(layoutFor(QStringLiteral("rclnotificaredobanda")).has_value());  // case counts
    // The Excel-only code has a layout but no family, which is why it was added to the set by hand
    // above.
    EXPECT_EQ(familyOf(kExcelOnlyCode), nullptr);
}

TEST(RaportNouCodes, BoxesAreReadAsLiteralListsAndQuotedAgain) {
    // An expected nullopt means the box is refused as a whole, while an empty QString means it is
    // accepted and holds nothing. With pairs set, each item must be a bracketed pair, so
    // "'401','401.01'" is refused there although it is a good flat list. An accepted text is
    // rebuilt from the values read: the blanks between items go, and the E'...' literal with a
    // doubled backslash comes back as a plain literal with one.
    struct Case {
        const char* text;
        bool pairs;
        std::optional<QString> expected;
    } cases[] = {
        {"", false, QString()},
        {"   ", false, QString()},
        {"'A','B'", false, QStringLiteral("'A','B'")},
        {" 'O''Neil SRL' ,  'B' ", false, QStringLiteral("'O''Neil SRL','B'")},
        {R"(E'C:\\x''y')", false, QStringLiteral(R"('C:\x''y')")},  // quote_literal of a backslash key
        {"('401','401.01'),('5121','5121.01')", true, QStringLiteral("('401','401.01'),('5121','5121.01')")},
        {"( '401' , 'O''Brien' )", true, QStringLiteral("('401','O''Brien')")},
        // refused: anything that is not a list of literals
        {"'A') or (1=1", false, std::nullopt},
        {"'A'); delete from data_list; --", false, std::nullopt},
        {"A", false, std::nullopt},
        {"'A", false, std::nullopt},
        {"'A',", false, std::nullopt},
        {"'A' 'B'", false, std::nullopt},
        {"'401','401.01'", true, std::nullopt},
        {"('401')", true, std::nullopt},
        {"('401','401.01'", true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(requoteList(QString::fromUtf8(c.text), c.pairs), c.expected) << c.text;
    EXPECT_EQ(badBoxMessage(chooser(Chooser::cont)),
              QStringLiteral("Selectia din caseta \"conturi selectate\" nu este o lista de valori valida. "
                             "Alegeti din nou cu butonul \"alege Conturi Contabile\"."));
}

TEST(RaportNouCodes, WhereRuleKeepsTheFamilysOrderAndItsSpecialForms) {
    // The filters of the family come first and those of the single code after them; this order
    // becomes the order of the conditions. The result of familyOf is used without a null check, so
    // each code in the table below must belong to a family.
    const auto filtersOf = [](const char* code) {
        const Family* f = familyOf(QString::fromLatin1(code));
        return f->filters + extraFilters(QString::fromLatin1(code));
    };
    // Conditions follow the filter list, not the order in which the boxes were filled, and a
    // filter without a box text adds nothing; with no box at all even the word "where" is left
    // out. The account box is compared with two columns at once, whose names change with the
    // family: conts_avans, conts_db or conts_doc. The doubled blanks before "and" are part of the
    // expected text. In the "case when" form a partner outside the list gives null, which a WHERE
    // drops like false.
    struct Case {
        const char* what;
        const char* code;
        BoxTexts boxes;
        QString expected;
    } cases[] = {
        {"no filter", "rFZPlatiInPerDer_MonedaContFurnizor", {}, QString()},
        {"one filter", "rStocBalDet_ContMag", {{Chooser::magazie, "'M01'"}}, "where magazie in ('M01')"},
        {"two, chosen out of order", "rFZPlatiInPerDer_MonedaContFurnizor",
         {{Chooser::cont, "('401','401.01')"}, {Chooser::partener, "'Beta'"}},
         "where partener in ('Beta')  and (conts_avans, conta_avans) in (('401','401.01'))"},
        {"five", "rStocConsumDeMaterialePeDestinatii",
         {{Chooser::cont, "('602','602')"},
          {Chooser::articol, "'Ciment'"},
          {Chooser::magazie, "'M01'"},
          {Chooser::comandaInt, "'C1'"},
          {Chooser::loc, "'L01'"}},
         "where loc in ('L01')  and com_int in ('C1')  and magazie_sursa in ('M01')  and articol in ('Ciment')  and "
         "(conts_db, conta_db) in (('602','602'))"},
        {"customer partner form", "rCLBalFaraAvDet_ContPart",
         {{Chooser::partener, "'A','B'"}, {Chooser::cont, "('4111','4111')"}},
         "where case when partener in ('A','B') then true end  and (conts_doc, conta_doc) in (('4111','4111'))"},
        {"customer without partner", "rCLBalFaraAvDet_ContPart", {{Chooser::cont, "('4111','4111')"}},
         "where (conts_doc, conta_doc) in (('4111','4111'))"},
        {"debtor and creditor form", "rFinBalantaDebitoriCreditori", {{Chooser::partener, "'A'"}},
         " where view_balanta_deb_cred.deb_cred in ('A') "},
        {"research order", "rCoBal_Cercetare", {{Chooser::comanda, "'CERC-001'"}},
         "where (com_int) in ('CERC-001')"},
        {"cost places after the family's filters", "rCLFactEmInPer_MonedaJudetLocalitDataFact",
         {{Chooser::loc, "'L01'"}, {Chooser::moneda, "'EUR'"}}, "where moneda in ('EUR')  and loc in ('L01')"},
    };
    for (const Case& c : cases) EXPECT_EQ(whereText(filtersOf(c.code), c.boxes), c.expected) << c.what;
}

TEST(RaportNouCodes, PrintPlanPerFamily) {
    // The current day is an input of the plan and is fixed here, so the families that fill in
    // today can be checked against known values without the clock.
    const QDate today(2025, 6, 18);
    const auto plan = [&](const char* code, QDate start, QDate end, QMap<Chooser, QString> boxes = {},
                          bool startVisible = true, bool endVisible = true) {
        PrintInput in;
        in.code = QString::fromLatin1(code);
        in.start = start;
        in.end = end;
        in.startVisible = startVisible;
        in.endVisible = endVisible;
        in.today = today;
        in.boxes = std::move(boxes);
        return planPrint(in);
    };
    using K = PrintPlan::Kind;
    const QDate jan1(2025, 1, 1), jan31(2025, 1, 31), mar1(2025, 3, 1), mar20(2025, 3, 20), apr10(2025, 4, 10);

    // the date checks, in order, for visible edits only
    EXPECT_EQ(plan("rCoBalanta_S", QDate(), QDate()).message, kStartMissing);
    EXPECT_EQ(plan("rCoBalanta_S", jan1, QDate()).message, kEndMissing);
    EXPECT_EQ(plan("rCOCheltVenInAvansPer", jan1, jan31).message, excelOnlyMessage());
    EXPECT_EQ(plan("rCodNecunoscut", jan1, jan31).kind, K::Nothing);
    // The account box takes pairs, so the lone literal '401' is refused although its quoting is
    // right.
    EXPECT_EQ(plan("rCLBalFaraAvDet_ContPart", jan1, jan31, {{Chooser::cont, "'401'"}}).message,
              badBoxMessage(chooser(Chooser::cont)));

    // family 1: start, end, start, start, start, end
    PrintPlan p = plan("rStocBalDet_ContMag", mar1, mar20);
    // For a PeriodData call the six dates sit in the dates array and periodRow stays empty; the
    // title-and-where plans further down fill periodRow instead.
    EXPECT_EQ(p.kind, K::Send);
    EXPECT_EQ(p.call, CallKind::PeriodData);
    EXPECT_EQ(p.dates, (std::array<QDate, 6>{mar1, mar20, mar1, mar1, mar1, mar20}));
    EXPECT_TRUE(p.periodRow.isEmpty());
    // family 6: start - 1 across a year and a month end
    p = plan("rFZBalAvDet_ContFurnizor", jan1, jan31);
    // The second and fourth dates are the day before the start, so 1 January 2025 gives 31
    // December 2024. The fifth and sixth keep the chosen period itself, and the first and third
    // are today.
    EXPECT_EQ(p.dates, (std::array<QDate, 6>{today, QDate(2024, 12, 31), today, QDate(2024, 12, 31), jan1, jan31}));
    p = plan("rFZBalAvDet_ContFurnizor", mar1, mar20);
    // One day before 1 March is 28 February, as 2025 is not a leap year.
    EXPECT_EQ(p.dates[1], QDate(2025, 2, 28));
    // family 7: the hidden, empty start is the empty date
    p = plan("rFZRestPlataDet_MonedaScadenta", QDate(), mar20, {}, false, true);
    // The start is not reported as missing because its edit is passed as hidden. The empty date
    // that replaces it is an ordinary, very old QDate, so "start - 1" still works on it and gives
    // the day before.
    EXPECT_EQ(p.kind, K::Send);
    EXPECT_EQ(emptyDate(), QDate(1899, 12, 30).addDays(-700000));
    EXPECT_EQ(p.dates, (std::array<QDate, 6>{today, emptyDate().addDays(-1), today, emptyDate().addDays(-1),
                                             emptyDate(), mar20}));
    // today presets: no edit shown, no check, today everywhere
    p = plan("rCLRestIncEfFinanciareDet_MonedaGrPartPart", today, today, {}, false, false);
    EXPECT_EQ(p.dates, (std::array<QDate, 6>{today, today, today, today, today, today}));
    // the research codes run the research function; the others do not
    EXPECT_TRUE(plan("rCOFisaCont_Cercetare", mar1, mar20).research);
    EXPECT_FALSE(plan("rCOFisaContDet", mar1, mar20).research);

    // title-and-where: month of the start date, ISO date literals
    p = plan("rFZJurnalCumpCuTVADeductibil", mar20, apr10);
    EXPECT_EQ(p.call, CallKind::TitleAndWhere);
    // The month name comes from the default QLocale, so the expected title is built with the same
    // locale and not written out; its text depends on the machine.
    EXPECT_EQ(p.title, QStringLiteral("Jurnal pentru Cumparari cu TVA Deductibila la plata document ") +
                           QLocale().toString(mar20, QStringLiteral("MMMM yyyy")));
    // From 20 March to 10 April the condition covers 1 to 31 March: only the start date picks the
    // month, and the April days are left out. The period row below keeps the two dates as they
    // were chosen.
    EXPECT_EQ(p.where, QStringLiteral(" (doc.data_doc between '2025-03-01' and '2025-03-31') "));
    EXPECT_EQ(p.periodRow.data_incep, mar20);
    EXPECT_EQ(p.periodRow.data_sf, apr10);
    // The second end date is the day before the start, 19 March for a start on 20 March. The
    // journal print further down reads the same rule back from data_list.
    EXPECT_EQ(p.periodRow.data_sf_f, QDate(2025, 3, 19));
    p = plan("rDeclaratieIntrastat", QDate(2024, 2, 10), QDate(2024, 2, 11));
    // The last day is worked out for the month in question, so February of the leap year 2024 ends
    // on the 29th. This condition carries the word "where" itself, while the journal's above does
    // not; the blanks at both ends also belong to the compared text.
    EXPECT_EQ(p.where, QStringLiteral(" where data_doc between '2024-02-01' and '2024-02-29' "));
    EXPECT_EQ(plan("rCLNotificareDobanda", mar20, apr10).where, QStringLiteral(" where data_incep = '2025-03-01' "));
    // the compensation list selects the two dates its title names
    p = plan("rFINListaCompensariInPer_Partener", mar20, apr10);
    EXPECT_EQ(p.title, QStringLiteral("Lista compensari in perioada 20.03.2025 - 10.04.2025"));
    // the title names both dates; the list selects the month of the start date
    EXPECT_EQ(p.where, QStringLiteral(" (data_doc_fin between '2025-03-01' and '2025-03-31') "));
    // family 13: only the partner chooser, no dates
    p = plan("rCLLimitaCreditareClientDet_Part", QDate(), QDate(), {{Chooser::partener, "'A'"}}, false, false);
    // With both edits hidden the two empty dates raise no message. The condition comes from the
    // partner box alone, and the title stays empty.
    EXPECT_EQ(p.call, CallKind::TitleAndWhere);
    EXPECT_EQ(p.where, QStringLiteral("where partener in ('A')"));
    EXPECT_TRUE(p.title.isEmpty());
}

TEST(RaportNouCodes, DatesBeforeTheYearOneReachTheServerAndTheService) {
    const QDate d = emptyDate();  // in the year 18 before Christ
    ASSERT_LT(d.year(), 0);
    // The database text writes the year as a positive number and marks the era at the end, in the
    // way PostgreSQL reads it. QDate has no year zero and counts 1 BC as -1, so year -18 becomes
    // "0018" with " BC" after the day, and no shift by one is needed.
    const QString db = kvo::db::Value(d).toString();
    EXPECT_TRUE(db.endsWith(QStringLiteral(" BC"))) << db.toStdString();
    EXPECT_EQ(db.left(4), QString::asprintf("%04d", -d.year()));
    // The service gets the same day with a minus sign in front of the four-digit year,
    // "-0018-...", and without an era mark. An ordinary year must keep its usual form without a
    // sign, which the last check covers.
    const QString soap = kvo::net::SoapTraits<QDateTime>::toText(QDateTime(d, QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(soap, QString::asprintf("-%04d-%02d-%02dT12:00:00Z", -d.year(), d.month(), d.day()));
    EXPECT_EQ(kvo::net::SoapTraits<QDateTime>::toText(QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc())),
              QStringLiteral("2025-03-01T12:00:00Z"));
}

// ---------------------------------------------------------------- the screen

namespace {

// Opens the launcher from the menu for each test, with the fake report service listening and a
// temporary directory as TMPDIR. Tests drive the launcher through f, then look at two records:
// service holds the requests it received, and services, which comes from the base class, holds the
// messages, shell calls and file dialogs.
class RaportNou : public kvo::test::DmTest {
protected:
    void SetUp() override {
        // The base class goes first: dbs and dmKvo, used below, come from it.
        DmTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // The service is started before its host and port are read for the launcher's settings. It
        // also gets connection data of its own for the company database, so it can read data_list
        // during a request, as the report server would.
        service.start();
        service.setPeriodSource(dbs->conninfo(dbs->company()));
        kvo::reportScheme = QStringLiteral("http");
        kvo::reportServerAddress = service.hostAndPort();
        dmKvo->periodGuard().setWaitMs(300);
        // An ASSERT in SetUp leaves the function at once, so if the menu does not open, f stays
        // null and GoogleTest skips the test body.
        ASSERT_TRUE(kvo::screens::openMenuNode(QStringLiteral("Liste Noi")));
        f = frmRaportNou();
    }
    void TearDown() override {
        // The hooks set by the tests capture local variables by reference, and those are gone by
        // now, so the hook is removed before anything else. The launcher is destroyed ahead of the
        // base class's TearDown because its datasets work on the connections of the data module.
        service.setRequestHook({});
        kvo::screens::destroy(QStringLiteral("frmRaportNou"));
        kvo::screens::destroy(QStringLiteral("frmProcedures"));
        service.stop();
        qputenv("TMPDIR", oldTmp);
        DmTest::TearDown();
    }

    void select(const QString& code) {
        // Moving the row is what makes the launcher lay itself out for the code. An ASSERT only
        // leaves this helper, not the test that called it, so after a failure here the test goes
        // on with the wrong row.
        ASSERT_TRUE(f->dsRaport_jr.locate(QStringLiteral("r_java_service"), kvo::db::Value(code))) << code.toStdString();
        ASSERT_EQ(f->currentCode(), code);
    }
    void period(const QDate& start, const QDate& end) {
        // Call this after select: a change of row resets both edits, so dates set earlier would be
        // lost.
        f->setStartDate(start);
        f->setEndDate(end);
    }
    QLineEdit* box(Chooser c) { return f->chooserBox(c); }
    std::string dataList() {
        // Gives the stored period as one comma-separated text in the column order named here.
        // concat_ws leaves out null columns, so a null date moves the later ones forward instead
        // of leaving a gap.
        return dbs->scalar(dbs->company(), "select concat_ws(',', data_incep, data_sf, data_incep_f, data_sf_f, "
                                           "data_incep_bal, data_sf_bal) from data_list");
    }
    kvo::fake::RecordedRequest onlyRequest() {
        // Counts everything received since the start or the last clearRequests, so a test that
        // prints twice has to clear in between. ASSERT cannot be used in a function that returns a
        // value; value(0) gives an empty request when none came, and the caller's checks then fail
        // without a crash.
        const auto requests = service.requests();
        EXPECT_EQ(requests.size(), 1);
        return requests.value(0);
    }

    // Not owned here: the screen is destroyed by its name, and the pointer must be fetched again
    // after the launcher has been made anew.
    TfrmRaportNou* f = nullptr;
    QTemporaryDir tmp;
    QByteArray oldTmp;
    kvo::fake::FakeReportService service;
};

}  // namespace

TEST_F(RaportNou, MenuListsTheApplicationsCatalogue) {
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->labelText(), QStringLiteral("  Mijloace Fixe  "));
    EXPECT_EQ(f->dsRaport_jr.recordCount(),
              std::stoi(dbs->scalar(dbs->company(), "select count(*) from raport_jr where aplicatie = 'Mijloace Fixe'")));
    // discontinued rows too, and a row whose code the launcher does not know
    EXPECT_TRUE(f->dsRaport_jr.locate(QStringLiteral("discontinued"), kvo::db::Value(true)));
    // This row is in the catalogue but its code is in no table. All three actions must then end
    // quietly, with neither a request nor a message.
    select(QStringLiteral("rCodNecunoscut"));
    f->Print();
    f->ExportExcel();
    f->ExportXML();
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(services.messages.isEmpty());
    // the catalogue is read again when the launcher is shown again
    dbs->exec(dbs->company(), "insert into raport_jr values ('RNX', 'Raport nou', 'Mijloace Fixe', 'Altele', 'rX', false)");
    // Closing only hides the launcher: f is still used after the menu opens it again, and the row
    // inserted meanwhile can be found only if the catalogue was read again.
    f->close();
    ASSERT_TRUE(kvo::screens::openMenuNode(QStringLiteral("Liste Noi")));
    EXPECT_TRUE(f->dsRaport_jr.locate(QStringLiteral("raport"), kvo::db::Value(QStringLiteral("RNX"))));
}

// The catalogue grid: the caption, class and retirement are edited in place
// and stored; the code column is not editable.
TEST_F(RaportNou, CatalogueCaptionsAreEditedInPlace) {
    kvo::grid::DbGrid* g = f->grid();
    // Existing rows can be edited, but no row can be added and the code column is locked, since
    // the code is what the launcher uses to look up the layout, the family and the report.
    EXPECT_FALSE(g->isReadOnly());
    EXPECT_FALSE(g->isAppendAllowed());
    EXPECT_TRUE(g->column(QStringLiteral("r_java_service")).readOnly);
    select(QStringLiteral("rCoBalanta_S"));
    // Despite its name this is the query that reads the stored row back. It finds the row by its
    // code, which the edit leaves alone, and the boolean is joined on as the text "true".
    const std::string key = "select den_raport || '/' || discontinued from raport_jr where r_java_service = 'rCoBalanta_S'";
    f->dsRaport_jr.edit();
    f->dsRaport_jr.field(QStringLiteral("den_raport")).setValue(QStringLiteral("Balanta sintetica (noua)"));
    f->dsRaport_jr.field(QStringLiteral("discontinued")).setValue(true);
    // Until this call the two changes are only pending in the dataset; the query below sees them
    // once they are posted. The last check makes sure that the row stays current after the post.
    ASSERT_TRUE(g->postPending());
    EXPECT_EQ(dbs->scalar(dbs->company(), key), "Balanta sintetica (noua)/true");
    EXPECT_EQ(f->currentCode(), QStringLiteral("rCoBalanta_S"));
}

// A later start-up in the same process (a new data module) finds no
// launcher of the earlier one: it is made again on the new connections.
TEST_F(RaportNou, ASecondStartUpMakesItsOwnLauncher) {
    // A QPointer turns null when its object is deleted, so it shows that dropping the data module
    // also destroyed the launcher. The plain pointer f is dangling from then on, until it is
    // fetched again below.
    QPointer<TfrmRaportNou> first(f);
    dm.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(kvo::screens::existing<TfrmRaportNou>(QStringLiteral("frmRaportNou")), nullptr);
    // The new data module is put into the fixture's own dm, so TearDown finds a complete set and
    // takes it down as usual.
    dm = std::make_unique<kvo::test::KvoDmFixture>(*dbs);
    ASSERT_TRUE(kvo::screens::openMenuNode(QStringLiteral("Liste Noi")));
    f = frmRaportNou();
    EXPECT_EQ(f->dsRaport_jr.recordCount(),
              std::stoi(dbs->scalar(dbs->company(), "select count(*) from raport_jr where aplicatie = 'Mijloace Fixe'")));
}

TEST_F(RaportNou, LayoutPerCodeAndTheResetBetweenRows) {
    const QDate today = QDate::currentDate();
    // The flags are independent of each other. rStocFisaMagazie shows both edits and presets
    // today; the cumulated receivables code hides edits and buttons but still presets today; the
    // credit limit code hides the edits, keeps the buttons and leaves the dates empty. A code
    // without a layout shows only the buttons. Each Placement gives a chooser and the row it must
    // stand on.
    struct Case {
        const char* code;
        bool start, end, buttons, presetToday;
        QList<Placement> choosers;
    } cases[] = {
        {"rCLNotificareDobanda", true, true, true, false, {}},
        {"rCoBalanta_S", true, true, true, false, {{Chooser::cont, 1}}},
        {"rCLVanzInPerCentr_Clienti", true, true, true, false, {{Chooser::partener, 1}}},
        {"rCLBalCuAvDet_ContPart", true, true, true, false, {{Chooser::partener, 1}, {Chooser::cont, 2}}},
        {"rCLBalCuAvDet_MonedaPart", true, true, true, false, {{Chooser::partener, 1}, {Chooser::moneda, 2}}},
        {"rFZPlatiInPerDer_MonedaContFurnizor", true, true, true, false,
         {{Chooser::partener, 1}, {Chooser::moneda, 2}, {Chooser::cont, 3}}},
        {"rCLVanzInPerDet_GrClientiClientiProduse", true, true, true, false,
         {{Chooser::partener, 1}, {Chooser::grPartener, 2}}},
        {"rCLFactEmInPer_MonedaGrPartPart", true, true, true, false,
         {{Chooser::partener, 1}, {Chooser::grPartener, 2}, {Chooser::moneda, 3}}},
        {"rCLFactEmInPerDet_MonedaGrDocPart", true, true, true, false,
         {{Chooser::partener, 1}, {Chooser::moneda, 2}, {Chooser::grDoc, 3}}},
        {"rCLRestIncCuGarantii_GrDocPart", true, true, true, false, {{Chooser::partener, 1}, {Chooser::grDoc, 2}}},
        {"rCLFactEmInPerSubcontractori_GrDoc", true, true, true, false, {{Chooser::grDoc, 1}}},
        {"rCLRestIncFaraAvansDet_MonedaGestiuni", true, true, true, false, {{Chooser::moneda, 1}}},
        {"rCLFactEmInPer_MonedaJudetLocalitDataFact", true, true, true, false, {{Chooser::moneda, 1}, {Chooser::loc, 2}}},
        {"rCLVanzPeProdInPerCentr_Loc", true, true, true, false, {{Chooser::loc, 1}}},
        {"rFZRestPlataDet_MonedaScadenta", false, true, true, false, {{Chooser::partener, 1}, {Chooser::moneda, 2}}},
        {"rCLRestIncEfFinanciareCumulat_MonedaGrPartPart", false, false, false, true,
         {{Chooser::partener, 1}, {Chooser::moneda, 2}, {Chooser::grPartener, 3}}},
        {"rCLLimitaCreditareClientDet_Part", false, false, true, false, {{Chooser::partener, 1}}},
        {"rStocBalDet_ContMag", true, true, true, false, {{Chooser::cont, 1}, {Chooser::magazie, 2}}},
        {"rStocStocuriCurentePeMagContVechArt", true, true, true, false, {{Chooser::magazie, 1}, {Chooser::articol, 2}}},
        {"rStocConsumMaterialePeDestinatii_Centralizat", true, true, true, false,
         {{Chooser::comandaInt, 1}, {Chooser::loc, 2}, {Chooser::magazie, 3}, {Chooser::articol, 4}, {Chooser::cont, 5}}},
        {"rStocFisaMagazie", true, true, true, true, {}},
        {"rTaVurBalTaVur_Cont", true, true, true, true, {{Chooser::cont, 1}}},
        {"rTaVurInventarPerPeLM_Det", true, true, true, true, {{Chooser::loc, 1}}},
        {"rCoRegJurnal_Cercetare", true, true, true, false, {{Chooser::comanda, 1}}},
        {"rCLFactEmInPer_ContGrPart", true, true, true, false,
         {{Chooser::partener, 1}, {Chooser::cont, 2}, {Chooser::grPartener, 3}}},
        {"rCodNecunoscut", false, false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // leave something behind on the previous row
        for (const ChooserDef& s : choosers()) f->chooserBox(s.id)->setText(QStringLiteral("'x'"));
        // Boxes and dates are filled before the row changes, so the checks after select prove that
        // the launcher cleared them. Neighbouring entries have different codes, so the row really
        // moves each time.
        period(QDate(2020, 1, 1), QDate(2020, 1, 31));
        select(QString::fromLatin1(c.code));
        EXPECT_EQ(f->startShown(), c.start);
        EXPECT_EQ(f->endShown(), c.end);
        EXPECT_EQ(f->periodButtonsShown(), c.buttons);
        // Without a preset the edits must be empty, not left at January 2020 from the lines above.
        EXPECT_EQ(f->startDate(), c.presetToday ? today : QDate());
        EXPECT_EQ(f->endDate(), c.presetToday ? today : QDate());
        for (const ChooserDef& s : choosers()) {
            QPushButton* b = f->chooserButton(s.id);
            QLineEdit* e = f->chooserBox(s.id);
            EXPECT_TRUE(e->text().isEmpty()) << s.name.toStdString();
            // 0 means that the code does not use this chooser, as real rows start at 1; its button
            // and box must then be hidden. isHidden looks at the widget's own state, whatever its
            // parents are doing.
            int row = 0;
            for (const Placement& p : c.choosers)
                if (p.chooser == s.id) row = p.row;
            EXPECT_EQ(!b->isHidden(), row > 0) << s.name.toStdString();
            EXPECT_EQ(!e->isHidden(), row > 0) << s.name.toStdString();
            if (row > 0) {
                // Rows are 25 pixels apart and the box sits 2 pixels lower than its button: row 1
                // puts them at 11 and 13, row 5 at 111 and 113. The place follows from the row
                // alone, so the same chooser can stand at different heights for different codes.
                EXPECT_EQ(b->pos(), QPoint(274, 25 * row - 14)) << s.name.toStdString();
                EXPECT_EQ(e->pos(), QPoint(399, 25 * row - 12)) << s.name.toStdString();
            }
        }
    }
}

TEST_F(RaportNou, PeriodButtons) {
    // The handlers take the current day as an argument, so the edge days can be tried on any date.
    // Stepping back must count whole months: one month before 31 March 2025 is 1 to 28 February,
    // two months before 15 January 2025 is November 2024, and two months before 30 April 2024 ends
    // on the leap day.
    struct Case {
        QDate today;
        void (TfrmRaportNou::*button)(const QDate&);
        QDate start, end;
    } cases[] = {
        {QDate(2025, 1, 15), &TfrmRaportNou::lunaCurenta, QDate(2025, 1, 1), QDate(2025, 1, 31)},
        {QDate(2025, 1, 15), &TfrmRaportNou::lunaAnterioara, QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {QDate(2025, 1, 15), &TfrmRaportNou::douaLuniInUrma, QDate(2024, 11, 1), QDate(2024, 11, 30)},
        {QDate(2025, 3, 31), &TfrmRaportNou::lunaCurenta, QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {QDate(2025, 3, 31), &TfrmRaportNou::lunaAnterioara, QDate(2025, 2, 1), QDate(2025, 2, 28)},
        {QDate(2025, 3, 31), &TfrmRaportNou::douaLuniInUrma, QDate(2025, 1, 1), QDate(2025, 1, 31)},
        {QDate(2024, 2, 29), &TfrmRaportNou::lunaCurenta, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2024, 4, 30), &TfrmRaportNou::douaLuniInUrma, QDate(2024, 2, 1), QDate(2024, 2, 29)},
    };
    select(QStringLiteral("rCoBalanta_S"));
    for (const Case& c : cases) {
        (f->*c.button)(c.today);
        EXPECT_EQ(f->startDate(), c.start) << c.today.toString().toStdString();
        EXPECT_EQ(f->endDate(), c.end) << c.today.toString().toStdString();
    }
}

TEST_F(RaportNou, PrintPeriodDataWithFiltersThroughTheService) {
    select(QStringLiteral("rFZPlatiInPerDer_MonedaContFurnizor"));
    period(QDate(2025, 2, 1), QDate(2025, 2, 28));
    // chosen out of order, one box typed with blanks: re-quoted
    box(Chooser::cont)->setText(QStringLiteral("('401','401.01')"));
    box(Chooser::partener)->setText(QStringLiteral("  'O''Neil SRL' , 'Beta Construct SA'"));
    f->Print();
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join(QLatin1Char('|')).toStdString();
    const auto r = onlyRequest();
    // A PeriodData plan goes out as printRaportDataList with the dates in the request;
    // title-and-where plans use printRaportDoiParam, as the next test shows.
    EXPECT_EQ(r.operation, QStringLiteral("printRaportDataList"));
    EXPECT_EQ(r.reportName, QStringLiteral("rFZPlatiInPerDer_MonedaContFurnizor"));
    // The partner comes first although the account was filled first, the typed blanks between the
    // literals are gone, and the currency box, left empty, adds no condition.
    EXPECT_EQ(element(r, QStringLiteral("whereClause")),
              QStringLiteral("where partener in ('O''Neil SRL','Beta Construct SA')  and (conts_avans, conta_avans) in "
                             "(('401','401.01'))"));
    EXPECT_EQ(element(r, QStringLiteral("dataIncep")), noon(QDate(2025, 2, 1)));
    EXPECT_EQ(element(r, QStringLiteral("dataSfBal")), noon(QDate(2025, 2, 28)));
    EXPECT_EQ(element(r, QStringLiteral("monedaRaportare")), QStringLiteral("Lei"));
    EXPECT_EQ(element(r, QStringLiteral("cursRaportare")), QStringLiteral("1"));
    // the service read our six dates from data_list
    EXPECT_EQ(r.periodRow, QStringLiteral("2025-02-01,2025-02-28,2025-02-01,2025-02-28,2025-02-01,2025-02-28,RON,1"));
    ASSERT_EQ(services.shellCalls.size(), 1);
    // The answer is saved in the directory set through TMPDIR, under the report's code with .pdf
    // added, and then handed to the shell once.
    EXPECT_EQ(services.shellCalls[0].file,
              QDir(tmp.path()).filePath(QStringLiteral("rFZPlatiInPerDer_MonedaContFurnizor.pdf")));
    EXPECT_EQ(services.shellCalls[0].verb, QStringLiteral("Open"));
    // A null override cursor means that each wait cursor set during the print was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RaportNou, PrintTitleAndWhereWritesTheFamilysPeriodAndHoldsIt) {
    select(QStringLiteral("rFinBalantaDebitoriCreditori"));
    period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    box(Chooser::partener)->setText(QStringLiteral("'Beta Construct SA'"));
    // Another operator tries to write the period while the service works.
    QString refusal = QStringLiteral("not tried");
    service.setRequestHook([&](const kvo::fake::RecordedRequest&) {
        // The hook runs while Print is still waiting for its answer, so this write meets the
        // period lock at the moment it matters. The other operator has a connection and a guard of
        // their own, with a short wait so that the refusal comes soon.
        kvo::db::Connection other(kvo::test::settingsFor(dbs->company()));
        kvo::PeriodGuard guard;
        guard.setWaitMs(100);
        try {
            guard.write(other, kvo::PeriodDates{QDate(2030, 1, 1), QDate(2030, 1, 31), {}, {}, {}, {}});
            refusal.clear();
        } catch (const kvo::PeriodBusyError& e) {
            refusal = e.message();
        }
    });
    f->Print();
    const auto r = onlyRequest();
    EXPECT_EQ(r.operation, QStringLiteral("printRaportDoiParam"));
    EXPECT_EQ(element(r, QStringLiteral("pWhere")),
              QStringLiteral(" where view_balanta_deb_cred.deb_cred in ('Beta Construct SA') "));
    EXPECT_EQ(element(r, QStringLiteral("pTitluRaport")), QString());
    EXPECT_TRUE(r.periodRow.startsWith(QStringLiteral("2025-03-01,2025-03-31,"))) << r.periodRow.toStdString();
    EXPECT_EQ(refusal, kvo::PeriodBusyError::text());
    // released once the service answered
    kvo::db::Connection other(kvo::test::settingsFor(dbs->company()));
    kvo::PeriodGuard guard;
    // With no waiting time the write succeeds only if Print has already let go of the period by
    // the time it returns.
    guard.setWaitMs(0);
    EXPECT_NO_THROW(guard.write(other, kvo::PeriodDates{QDate(2030, 1, 1), QDate(2030, 1, 31), {}, {}, {}, {}}));
}

TEST_F(RaportNou, PrintOfTheHiddenEmptyStartAndOfTheJournals) {
    // family 7: the start edit is hidden and empty; the year before Christ travels
    select(QStringLiteral("rFZRestPlataDet_MonedaScadenta"));
    // Only the end is set, because select has just emptied the start and its edit is hidden for
    // this code.
    f->setEndDate(QDate(2025, 3, 31));
    f->Print();
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join(QLatin1Char('|')).toStdString();
    auto r = onlyRequest();
    const QDate e = emptyDate();
    // dataSf carries the day before the empty date, and dataIncep carries today, in line with the
    // date order that the plan test checks for this family.
    EXPECT_EQ(element(r, QStringLiteral("dataSf")),
              QString::asprintf("-%04d-%02d-%02dT12:00:00Z", -e.addDays(-1).year(), e.addDays(-1).month(),
                                e.addDays(-1).day()));
    EXPECT_EQ(element(r, QStringLiteral("dataIncep")), noon(QDate::currentDate()));
    EXPECT_TRUE(r.periodRow.contains(QStringLiteral(" BC"))) << r.periodRow.toStdString();

    // a journal: title, month WHERE, data_list with the second end before the start
    service.clearRequests();
    select(QStringLiteral("rFZJurnalCumpCuTVADeductibil"));
    period(QDate(2025, 5, 10), QDate(2025, 6, 15));
    f->Print();
    r = onlyRequest();
    EXPECT_EQ(r.operation, QStringLiteral("printRaportDoiParam"));
    EXPECT_EQ(element(r, QStringLiteral("pWhere")),
              QStringLiteral(" (doc.data_doc between '2025-05-01' and '2025-05-31') "));
    // Only the fixed part of the title is compared, since the month name after it depends on the
    // locale.
    EXPECT_TRUE(element(r, QStringLiteral("pTitluRaport"))
                    .startsWith(QStringLiteral("Jurnal pentru Cumparari cu TVA Deductibila la plata document ")));
    const QStringList row = r.periodRow.split(QLatin1Char(','));
    // The chosen dates are stored as they are, although the condition covers May alone. The fourth
    // column is the day before the start, so 10 May gives 9 May.
    EXPECT_EQ(row.mid(0, 2), QStringList({"2025-05-10", "2025-06-15"}));
    EXPECT_EQ(row.value(3), QStringLiteral("2025-05-09"));
}

TEST_F(RaportNou, PrintOfAResearchCodeFillsTheResearchTablesFirst) {
    // Emptied first, so that whatever the service sees later was written by this print and is not
    // left over from the test data.
    dbs->exec(dbs->company(), "delete from abal_cercetare_det; delete from abalanta_cercetare_final");
    select(QStringLiteral("rCoBal_Cercetare"));
    period(QDate(2023, 9, 1), QDate(2023, 9, 30));
    box(Chooser::comanda)->setText(QStringLiteral("'CERC-001'"));
    // Filled inside the hook, that is, while the request is being served. Reading the table after
    // Print would not show that it was filled before the request went out.
    std::string seen;
    service.setRequestHook([&](const kvo::fake::RecordedRequest&) {
        seen = dbs->scalar(dbs->company(), "select string_agg(conts || ':' || sold_db_final || '/' || sold_cr_final, ' ' "
                                           "order by conts) from abalanta_cercetare_final");
    });
    f->Print();
    const auto r = onlyRequest();
    EXPECT_EQ(element(r, QStringLiteral("whereClause")), QStringLiteral("where (com_int) in ('CERC-001')"));
    // the service saw the balance of September: the August analysis opens the 623 balance
    EXPECT_EQ(seen, "401:0.00/357.60 4426:57.10/0.00 5121:0.00/1000.00 6028:300.50/0.00 623:1000.00/0.00");
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) from abal_cercetare_det"), "3");

    // "ExportExcel" of a research code refills them with the dates shown now
    period(QDate(2023, 8, 1), QDate(2023, 8, 31));
    // August leaves one document where September had three rows, so the refill replaces the old
    // contents and does not add to them.
    f->ExportExcel();
    EXPECT_EQ(dbs->scalar(dbs->company(), "select string_agg(nr_doc, ',') from abal_cercetare_det"), "CR-001");
}

TEST_F(RaportNou, PrintRefusalsFailuresAndTheShellsAnswer) {
    select(QStringLiteral("rCLBalFaraAvDet_ContPart"));
    // dates first, in order; nothing written or sent
    const std::string before = dataList();
    f->Print();
    period(QDate(2025, 1, 1), QDate());
    f->Print();
    // a hand edit that is not a list of literals
    period(QDate(2025, 1, 1), QDate(2025, 1, 31));
    // The text begins with a good pair, but what follows it is not another item, so the whole box
    // is refused and no part of it reaches a condition.
    box(Chooser::cont)->setText(QStringLiteral("('4111','4111')) or (1=1"));
    f->Print();
    // Three calls of Print, one message each, in the order of the calls: start missing, end
    // missing, bad box.
    EXPECT_EQ(services.texts(), QStringList({kStartMissing, kEndMissing, badBoxMessage(chooser(Chooser::cont))}));
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(dataList(), before);

    // the Excel-only code
    services.clear();
    select(QStringLiteral("rCOCheltVenInAvansPer"));
    period(QDate(2025, 1, 1), QDate(2025, 1, 31));
    f->Print();
    EXPECT_EQ(services.texts(), QStringList{excelOnlyMessage()});

    // a service fault: its message, the cursor back, the lock released
    services.clear();
    select(QStringLiteral("rCoBalanta_S"));
    period(QDate(2025, 1, 1), QDate(2025, 1, 31));
    // The fault stays in force until clearFault, further down. The failed print must show the
    // service's text, open nothing in the shell, and give back both the cursor and the period.
    service.setFault(QStringLiteral("Raportul nu exista"));
    f->Print();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].text.contains(QStringLiteral("Raportul nu exista")))
        << services.messages[0].text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(services.shellCalls.isEmpty());
    kvo::db::Connection other(kvo::test::settingsFor(dbs->company()));
    kvo::PeriodGuard guard;
    guard.setWaitMs(0);
    EXPECT_NO_THROW(guard.write(other, kvo::PeriodDates{QDate(2030, 1, 1), QDate(2030, 1, 31), {}, {}, {}, {}}));

    // the shell's failure is shown
    service.clearFault();
    services.clear();
    // Makes the next shell call answer 31. The PDF itself arrived, so the only message is the one
    // saying that no application is associated with the file.
    services.shellCodes << 31;
    f->Print();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].text.startsWith(QStringLiteral("Nu exista nici o aplicatie asociata")));
}

TEST_F(RaportNou, ExportXmlWritesThePurchaseJournalOfThePeriod) {
    select(QStringLiteral("rFZJurnalCumpPL"));
    period(QDate(2025, 5, 1), QDate(2025, 5, 31));
    const QString file = QDir(tmp.path()).filePath(QStringLiteral("jurnal.xml"));

    // cancelled: nothing written, the journal stays open
    f->ExportXML();
    ASSERT_EQ(services.fileDialogs.size(), 1);
    EXPECT_TRUE(services.fileDialogs[0].preset.endsWith(
        QStringLiteral("JurnalPentruCumparariFiles/JurnalPentruCumparari.xml")))
        << services.fileDialogs[0].preset.toStdString();
    EXPECT_TRUE(f->dsExport_view_jurnal_cump2007.isActive());
    EXPECT_TRUE(services.messages.isEmpty());
    // Two ISO dates and the comma between them make 21 characters, so only the chosen start and
    // end are compared.
    EXPECT_EQ(dataList().substr(0, 21), "2025-05-01,2025-05-31");

    services.fileAnswers << file;
    f->ExportXML();
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Fisierul se gaseste in ") + file});
    // After a written file the journal is closed, unlike after a cancelled dialog.
    EXPECT_FALSE(f->dsExport_view_jurnal_cump2007.isActive());
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const kvo::net::XmlDocument xml = kvo::net::XmlDocument::parse(in.readAll());
    const kvo::net::XmlNode root = xml.root();
    // The root element bears the name of the exported view, and each record is a Row with one
    // element per column.
    EXPECT_EQ(root.localName(), QStringLiteral("view_jurnal_cump2007"));
    QStringList docs;
    QString valDoc101;
    for (const kvo::net::XmlNode& row : root.childElements(QStringLiteral("Row"))) {
        docs << row.firstChildElement(QStringLiteral("nr_doc")).text();
        // The amount is picked by its document number, so the check does not depend on the order
        // of the rows.
        if (docs.last() == QLatin1String("JC-101")) valDoc101 = row.firstChildElement(QStringLiteral("val_doc")).text();
    }
    EXPECT_TRUE(docs.contains(QStringLiteral("JC-101")));
    EXPECT_TRUE(docs.contains(QStringLiteral("JC-106")));
    EXPECT_FALSE(docs.contains(QStringLiteral("JC-201")));  // August
    // Amounts are written with a decimal point and both decimals, the trailing zero included.
    EXPECT_EQ(valDoc101, QStringLiteral("1351.50"));

    // the research journal under its own root; a file that cannot be written: the error, no "found" message
    services.clear();
    select(QStringLiteral("rFZJurnalCumpPLCercetare"));
    period(QDate(2025, 5, 1), QDate(2025, 5, 31));
    // The folder "lipsa" was never created, so the file cannot be opened for writing.
    services.fileAnswers << QDir(tmp.path()).filePath(QStringLiteral("lipsa/jurnal.xml"));
    f->ExportXML();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
    EXPECT_FALSE(services.messages[0].text.startsWith(QStringLiteral("Fisierul se gaseste")));
    services.clear();
    // The name is given without an extension; the file is written, and reported, as cerc.xml.
    services.fileAnswers << QDir(tmp.path()).filePath(QStringLiteral("cerc"));
    f->ExportXML();
    const QString cerc = QDir(tmp.path()).filePath(QStringLiteral("cerc.xml"));
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Fisierul se gaseste in ") + cerc});
    QFile c(cerc);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const kvo::net::XmlDocument cx = kvo::net::XmlDocument::parse(c.readAll());
    EXPECT_EQ(cx.root().localName(), QStringLiteral("view_jurnal_cump_plati_cercetare"));
    EXPECT_EQ(cx.root().childElements(QStringLiteral("Row")).size(), 1);
}

TEST_F(RaportNou, ChoosersCopyTheDialogsResultOnlyOnOk) {
    // a double in place of the dialogs: answers from a queue, remembers the keys
    QStringList asked;
    // One answer for each way a dialog can end: a text, nullopt for closing without OK, and an
    // empty text for OK with nothing selected. nullopt must leave the box alone while the empty
    // text must clear it. takeFirst needs an entry, so there have to be as many answers as clicks.
    QList<std::optional<QString>> answers = {QStringLiteral("('401','401.01')"), std::nullopt, QString()};
    // The setter returns the runner used until now. It has to be put back before this test ends,
    // because the double refers to local variables and the second half needs the real dialogs.
    const kvo::FilterDialogRunner previous = kvo::setFilterDialogRunner([&](const QString& key) {
        asked << key;
        return answers.takeFirst();
    });
    select(QStringLiteral("rFZPlatiInPerDer_MonedaContFurnizor"));
    f->chooserButton(Chooser::cont)->click();
    EXPECT_EQ(box(Chooser::cont)->text(), QStringLiteral("('401','401.01')"));
    f->chooserButton(Chooser::cont)->click();  // closed without OK
    EXPECT_EQ(box(Chooser::cont)->text(), QStringLiteral("('401','401.01')"));
    f->chooserButton(Chooser::cont)->click();  // OK with nothing selected
    EXPECT_EQ(box(Chooser::cont)->text(), QString());
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("frmFiltruCont")));
    kvo::setFilterDialogRunner(previous);

    // the master data's partner dialog itself: one partner moved, then OK
    QTimer::singleShot(0, [] {
        // The timer is queued before the click, because the click does not return until the modal
        // dialog is closed. The dialog's own event loop runs this code, which picks the partner
        // and ends the dialog with OK.
        kvo::masterdata::TwoListDialog* d = kvo::masterdata::frmFiltruPartener();
        ASSERT_TRUE(d->dsDisponibile.locate(QStringLiteral("partener"), kvo::db::Value(QStringLiteral("O'Neil SRL"))));
        d->moveToSelected();
        d->ok();
    });
    f->chooserButton(Chooser::partener)->click();
    // The quote in the name is doubled by the dialog, so the box already holds a valid literal,
    // and the print below sends it unchanged.
    EXPECT_EQ(box(Chooser::partener)->text(), QStringLiteral("'O''Neil SRL'"));
    box(Chooser::cont)->clear();
    period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    f->Print();
    EXPECT_EQ(element(onlyRequest(), QStringLiteral("whereClause")), QStringLiteral("where partener in ('O''Neil SRL')"));
}

TEST_F(RaportNou, ExportExcelOpensTheCodesScreenModeless) {
    const QString intrastat = QStringLiteral("frmExportExcelViewDeclaratieIntrastat");
    const QString avans = QStringLiteral("frmExpExcelCheltVenAvans");
    // the Intrastat screen gets the launcher's dates before it is shown
    select(QStringLiteral("rDeclaratieIntrastat"));
    period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    f->ExportExcel();
    // existing only looks a screen up and does not create it, so a result here proves that
    // ExportExcel opened it. As the screen is modeless, control is back while it is still showing.
    auto* screen = kvo::screens::existing<QWidget>(intrastat);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    // The edits are found by object name; renaming them in the Intrastat screen breaks these
    // lookups.
    auto* start = screen->findChild<QDateEdit*>(QStringLiteral("cxDateEdit1"));
    auto* end = screen->findChild<QDateEdit*>(QStringLiteral("cxDateEdit2"));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(start->date(), QDate(2025, 3, 1));
    EXPECT_EQ(end->date(), QDate(2025, 3, 31));
    // the Excel-only code opens its screen without any date check
    select(QStringLiteral("rCOCheltVenInAvansPer"));
    // select has just emptied both dates, so a date check would have shown a message here; the
    // check for no messages at the end covers this call too.
    f->ExportExcel();
    ASSERT_NE(kvo::screens::existing<QWidget>(avans), nullptr);
    EXPECT_TRUE(kvo::screens::existing<QWidget>(avans)->isVisible());
    // a code without a screen does nothing, and says nothing
    select(QStringLiteral("rCoBalanta_S"));
    f->ExportExcel();
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(service.requests().isEmpty());
    // TearDown destroys only the launcher and frmProcedures by name, so the two screens opened
    // here are taken down by the test itself.
    kvo::screens::destroy(intrastat);
    kvo::screens::destroy(avans);
}
