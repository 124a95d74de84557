// The small customer screens: the price deviations (modeless, both kinds of
// line under a partner restriction, the period parameters), the customer
// master lists (bank accounts, contacts, contracts), the markup in a
// reporting currency (rate kind and rate date) and the subscription sales
// through the report service (one date as the six of the period).
#include "lists/customers/u_frmListAbateri.h"
#include "lists/customers/u_frmListParteneri.h"
#include "lists/customers/u_frmListVanzariAbonamente.h"
#include "lists/customers/u_frmList_Clienti_Balante.h"
#include "lists/customers/u_frmList_Clienti_Emise.h"
#include "lists/customers/u_frmList_Clienti_Incasari.h"
#include "lists/customers/u_frmList_Clienti_Moneda_Raportare.h"
#include "lists/customers/u_frmList_Clienti_Vinzari.h"
#include "reports/u_raportDispatch.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "list_screen_fixture.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// gtest finds this by argument-dependent lookup, so it has to stay in the global namespace, where
// QString lives. It makes failed comparisons show readable text. Being inline, the same definition
// can stand in several test files.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The screens outlive a single test and are reached through their global functions, so a test has
// to put back the boxes it ticks; the suite destroys the screens once at the end.
class CustomerSmallLists : public kvo::test::ListScreenSuite {
protected:
    // A static member hides the one of the base, so the base version must be called explicitly. It
    // goes last, so that the screens are gone before the environment they work in.
    static void TearDownTestSuite() {
        // These are the screens the tests below open, some of them only in the chooser test. A
        // test that opens another screen must add its key here.
        for (const char* k : {"frmListAbateri", "frmListParteneri", "frmList_Clienti_Moneda_Raportare",
                              "frmListVanzariAbonamente", "frmList_Clienti_Balante", "frmList_Clienti_Emise",
                              "frmList_Clienti_Vinzari", "frmList_Clienti_Incasari"})
            kvo::screens::destroy(QString::fromLatin1(k));
        ListScreenSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ListScreenSuite::SetUp();
        // Names of report parameters the tests read back from printed[n].params. Assigned after
        // the base SetUp so that nothing set there replaces them.
        params = {"Data_Incep", "Data_Sf", "tip_curs_raportare"};
    }
};

TEST_F(CustomerSmallLists, PriceDeviations) {
    TfrmListAbateri* f = frmListAbateri();
    f->cxDateEdit1->setDate(QDate(2025, 3, 1));
    f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    // connection and fields select the data set and the columns to read back. Each row becomes one
    // string joined with a bar, such as E002|1.00, so they must be set before the run.
    connection = QStringLiteral("RvCon_dsView_discount_abateri");
    fields = {"nr_doc", "scv"};
    // OK twice: two runs, the screen never accepted (it stays open)
    int accepted = 0;
    // A dialog closed by OK would emit accepted. The counter staying at 0 after two runs shows
    // that the screen remains open between reports.
    QObject::connect(f, &QDialog::accepted, [&] { ++accepted; });
    run(f, QStringLiteral("CLAbateriPreturi"));
    run(f, QStringLiteral("CLAbateriPreturi"));
    EXPECT_EQ(accepted, 0);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0].page, QStringLiteral("Report1"));
    EXPECT_EQ(printed[0].params["Data_Incep"], QStringLiteral("01.03.2025"));
    EXPECT_EQ(printed[0].params["Data_Sf"], QStringLiteral("31.03.2025"));
    // the mispriced line and the discounted one; not the line at its correct price
    EXPECT_TRUE(printed[0].values.contains("E002|1.00"));
    EXPECT_TRUE(printed[0].values.contains("E003|1.00"));
    EXPECT_FALSE(printed[0].values.contains("E001|1.00"));
    // a partner restriction holds for both kinds of line
    f->chp->setChecked(true);
    // The answer for the partner tick list is prepared before the run that will ask for it.
    dialogs.script = {{true, {QStringLiteral("Gamma Service SRL")}}};
    printed.clear();
    run(f, QStringLiteral("CLAbateriPreturi"));
    f->chp->setChecked(false);
    ASSERT_EQ(printed.size(), 1);
    // The whole list is compared: E003, present in the unrestricted run, must be gone, and the
    // remaining line must appear once.
    EXPECT_EQ(printed[0].values, QStringList{"E002|1.00"});
    EXPECT_EQ(printed[0].params["Rpt_filtrat"], QStringLiteral("(F)"));
}

// Runs the three codes of one screen in turn. Each reads another data set, so connection, fields
// and printed are set again before each run; otherwise the rows of the previous list would be
// examined.
TEST_F(CustomerSmallLists, CustomerMasterLists) {
    TfrmListParteneri* f = frmListParteneri();
    // customers with their default bank account; the one with a non-default account only stays, without it
    connection = QStringLiteral("RvCon_dspartener");
    fields = {"partener", "cont_banca"};
    run(f, QStringLiteral("Clienti"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, QStringLiteral("ListParteneri"));
    EXPECT_TRUE(printed[0].values.contains("Alfa Distributie SRL|RO49AAAA1B31007593840000"));
    // The bar with nothing after it is an empty account: the customer keeps its row although no
    // default account was found.
    EXPECT_TRUE(printed[0].values.contains("Gamma Service SRL|"));
    // contacts and work points: two contacts x one work point; a customer
    // whose only contact is discontinued is left out, one without contacts is there once
    connection = QStringLiteral("RvCon_dspartener_contact");
    fields = {"partener", "persoana_contact", "partener_punct_lucru"};
    printed.clear();
    run(f, QStringLiteral("ClientiContacte"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, QStringLiteral("ClientiContacteKvo"));
    const QStringList c = printed[0].values;
    EXPECT_TRUE(c.contains("Alfa Distributie SRL|Ana Pop|Depozit Otopeni"));
    EXPECT_TRUE(c.contains("Alfa Distributie SRL|Dan Ionescu|Depozit Otopeni"));
    // The number of work points is read from the data, so the expected row count follows it: with
    // one point the two contacts give 2 rows, with three points 6.
    const int points = dmKvo->conKvo.scalar(QStringLiteral(
        "select count(*) from partener_punct_lucru where partener = 'Alfa Distributie SRL'")).toInt();
    EXPECT_EQ(c.filter(QStringLiteral("Alfa Distributie SRL|")).size(), 2 * points);  // each contact at each point
    EXPECT_TRUE(c.filter(QStringLiteral("Gamma Service SRL|")).isEmpty());
    // Both columns are empty but the row exists once. The bar in the filter text keeps longer
    // names with the same beginning from matching.
    EXPECT_EQ(c.filter(QStringLiteral("Alfa Logistic SRL|")), QStringList{"Alfa Logistic SRL||"});
    // the latest open contract
    connection = QStringLiteral("RvCon_dspartener_contact_kvo");
    fields = {"partener", "persoana_contact", "nr_doc_contract"};
    printed.clear();
    run(f, QStringLiteral("ClientiContacteKvo"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, QStringLiteral("ListaClientiKvo"));
    EXPECT_TRUE(printed[0].values.contains("Alfa Distributie SRL|Ana Pop|C-02"));
    // the workbook
    f->chbxls->setChecked(true);
    // The name is given without an extension; the screen adds .xlsx, as the file check and the
    // message below expect.
    const QString name = tmp.filePath(QStringLiteral("clienti"));
    services->fileAnswers = {name};
    // Drops earlier messages so that the export message is the only one compared. It comes after
    // the file answer is set, so this clear must leave fileAnswers untouched.
    services->clear();
    run(f, QStringLiteral("Clienti"));
    f->chbxls->setChecked(false);
    EXPECT_TRUE(QFileInfo::exists(name + QStringLiteral(".xlsx")));
    EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Exportat in ") + name + QStringLiteral(".xlsx")});
}

TEST_F(CustomerSmallLists, MarkupInTheReportingCurrency) {
    TfrmList_Clienti_Moneda_Raportare* f = frmList_Clienti_Moneda_Raportare();
    f->cxDateEdit1->setDate(QDate(2025, 3, 1));
    f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    connection = QStringLiteral("RvCon_dsview_adaos_articol");
    fields = {"articol", "moneda_raportare", "val_stoc_pret_vinzare_mon"};
    // One row per run: the code chosen and the page expected for it, whether a rate date is
    // imposed, then the expected stored rate date, the expected report parameter and the laptops'
    // value in EUR. At the imposed rate 4084.03 / 4.9763 gives 820.70.
    struct Case {
        QString code, page;
        bool imposed;
        QString rateDate, param, laptop;
    };
    // the laptops, 4084.03 lei: each line at the rate of its date, or all at 31.03 (4.9763)
    for (const Case& c : {Case{"CLAdaosGrProdusMon", "CLAdaosGrProdus", false, "1900-01-01", "-la curs istoric", "820.61"},
                          Case{"CLAdaosGrupeCMon", "CLAdaosGrProdusC1", true, "2025-03-31", "-la curs impus 31.03.2025", "820.70"},
                          Case{"CLAdaosGrProdusMon", "CLAdaosGrProdus", false, "1900-01-01", "-la curs istoric", "820.61"}}) {
        SCOPED_TRACE((c.code + " " + c.param).toStdString());
        chooser.code = c.code;
        // Called on each pass because the loop never selects the historical rate itself. The third
        // case repeats the first after an imposed date, so it passes only if showing the form
        // restores the historical choice.
        f->formShow();
        f->DBEdit33->setText(QStringLiteral("EUR"));
        if (c.imposed) {
            f->rbImpus->setChecked(true);
            f->DateTimePicker3->setDate(QDate(2025, 3, 31));
        }
        printed.clear();
        f->runOk();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].page, c.page);
        EXPECT_EQ(printed[0].params["tip_curs_raportare"], c.param);
        // The run leaves its rate date and currency in data_list. For historical rates the date is
        // 1900-01-01, which marks that no single date was imposed.
        EXPECT_EQ(scalar("select data_sf_bal || ' ' || moneda_raportare from data_list"), c.rateDate + " EUR");
        EXPECT_TRUE(printed[0].values.contains("Laptop Dell Latitude|EUR|" + c.laptop)) << printed[0].values.join(' ').toStdString();
    }
    // an imposed date, then back to the historical rates: 1900-01-01 again
    f->rbImpus->setChecked(true);
    f->DateTimePicker3->setDate(QDate(2025, 3, 15));
    // The date picker still holds 15.03 at this point, so rateDate() must go by the selected
    // button and not by what the picker contains.
    f->rbIstoric->setChecked(true);
    EXPECT_EQ(f->rateDate(), QDate(1900, 1, 1));
    EXPECT_EQ(f->rateKindText(), QStringLiteral("-la curs istoric"));
}

TEST_F(CustomerSmallLists, SubscriptionSalesSendOneDateAsTheSixDates) {
    // Stands in for the report service's reply and must be in place before OK is clicked.
    services->reportAnswer = [](const kvo::test::FakeServices::ReportCall&) { return QByteArray("%PDF-1.4 abonamente"); };
    TfrmListVanzariAbonamente* f = frmListVanzariAbonamente();
    chooser.code = QStringLiteral("rVanzariAbonamentePeAn_QN");
    f->show();
    EXPECT_EQ(f->cxDateEdit1->date(), QDate::currentDate());
    // A fixed past date replaces the default of today, so that the occurrences counted in the
    // request can only come from this field.
    f->cxDateEdit1->setDate(QDate(2024, 6, 10));
    f->Ok->click();
    ASSERT_EQ(services->reportCalls.size(), 1);
    const QByteArray body = services->reportCalls[0].request;
    EXPECT_EQ(services->reportCalls[0].operation, QStringLiteral("printRaportDataList"));
    EXPECT_TRUE(body.contains("rVanzariAbonamentePeAn_QN"));
    // The screen asks for one date but the request has six date fields, and all must carry it. The
    // count is exact, so a seventh occurrence fails as well.
    EXPECT_EQ(body.count("2024-06-10"), 6) << body.toStdString();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
    // the viewer refused the file: what came back is shown
    services->clear();
    // Set after the clear, which also removes earlier messages, so the single message counted
    // below belongs to this second run.
    services->shellCodes = {2};
    f->show();
    f->Ok->click();
    EXPECT_EQ(services->messages.size(), 1);
}

TEST_F(CustomerSmallLists, TheChooserReachesEveryCodeOnItsScreen) {
    // Pairs each screen with the key the dispatcher uses for it. The subscription screen is not in
    // this list; its code is checked separately after the loop.
    const QList<std::pair<QString, kvo::lists::ListReportScreen*>> screens{
        {"frmList_Clienti_Balante", frmList_Clienti_Balante()},   {"frmList_Clienti_Emise", frmList_Clienti_Emise()},
        {"frmList_Clienti_Vinzari", frmList_Clienti_Vinzari()},   {"frmList_Clienti_Incasari", frmList_Clienti_Incasari()},
        {"frmListAbateri", frmListAbateri()},                     {"frmListParteneri", frmListParteneri()},
        {"frmList_Clienti_Moneda_Raportare", frmList_Clienti_Moneda_Raportare()}};
    // True if one of the steps for the code shows the given screen. The kind is tested along with
    // the key, so a step that names the screen for another purpose does not count.
    auto shows = [](const QString& code, const QString& key) {
        for (const kvo::dispatch::Step& s : kvo::dispatch::dispatchSteps(QStringLiteral("Clienti"), QString(), code))
            if (s.kind == kvo::dispatch::Step::Kind::Show && s.key == key) return true;
        return false;
    };
    int codes = 0;
    for (const auto& [key, screen] : screens) {
        EXPECT_TRUE(kvo::screens::isRegistered(key)) << key.toStdString();
        for (const QString& code : screen->codes()) {
            ++codes;
            EXPECT_TRUE(shows(code, key)) << (key + " " + code).toStdString();
        }
    }
    // The terms follow the order of the screens above, from 18 for the balances to 2 for the
    // reporting currency, 118 together. A code added to a screen needs its term raised; only the
    // sum is compared.
    EXPECT_EQ(codes, 18 + 38 + 37 + 19 + 1 + 3 + 2);
    EXPECT_TRUE(shows(QStringLiteral("rVanzariAbonamentePeAn_QN"), QStringLiteral("frmListVanzariAbonamente")));
    // the balance codes come with the captions of their dates
    for (const kvo::dispatch::Step& s :
         kvo::dispatch::dispatchSteps(QStringLiteral("Clienti"), QString(), QStringLiteral("CLSoldAvansD")))
        if (s.kind == kvo::dispatch::Step::Kind::Show) {
            // The step that shows the screen carries the setup with it, so the date captions
            // depend on the dispatcher and not on the code alone.
            EXPECT_EQ(s.setup, kvo::dispatch::Step::Setup::ClientiSold);
        }
}
