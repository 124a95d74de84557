// The posting review: the one-month check of the search, the posting lines
// with their error columns and the unprinted-invoice warning, the text
// filter and "Filtru Erori" (a line without a journal is kept), a failing
// search shown to the operator, the default accounts in one transaction,
// the customer's own adjustment by fiscal code, the deposits' rate check and
// the interest note of a non-bank financial institution,
// and the editor's pickers.
#include "accounting/u_frmContare_Doc.h"
#include "accounting/u_frmContare_modif.h"
#include "accounting/u_frmDepozit_bancar_curs_verif.h"
#include "masterdata/u_nomenclature.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "modal_answerer.h"
#include "test_db.h"

#include "platform/db/query.h"
#include "platform/grid/db_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class PostingReview : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        services.clear();
    }
    void TearDown() override {
        kvo::screens::destroy(QStringLiteral("frmContare_modif"));
        kvo::screens::destroy(QStringLiteral("frmDepozit_bancar_curs_verif"));
        kvo::screens::destroy(QStringLiteral("frmContare_Doc"));
        DmTest::TearDown();
    }
    static TfrmContare_Doc* screen() { return frmContare_Doc(); }
    bool search(const QDate& from, const QDate& to) {
        screen()->DateTimePicker1->setDate(from);
        screen()->DateTimePicker2->setDate(to);
        return screen()->search();
    }
    std::string scalar(const std::string& sql) { return dbs->scalar(dbs->company(), sql); }
};

TEST_F(PostingReview, OneCalendarMonthOnly) {
    struct Case {
        QDate from, to;
        bool searched;
    };
    const QList<Case> cases{
        {QDate(2025, 2, 10), QDate(2025, 2, 20), true},
        {QDate(2025, 3, 31), QDate(2025, 4, 1), false},
        {QDate(2024, 3, 1), QDate(2025, 3, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " " + c.to.toString(Qt::ISODate).toStdString());
        services.clear();
        EXPECT_EQ(search(c.from, c.to), c.searched);
        if (!c.searched) {
            EXPECT_EQ(services.texts(),
                      QStringList{"Pentru a obtine situatii coerente alegeti o perioada care sa apartina aceleiasi luni "
                                  "calendaristice"});
            // nothing written
            EXPECT_EQ(scalar("select data_incep || ' ' || data_sf from data_list"), "2025-02-10 2025-02-20");
        } else {
            EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("|").toStdString();
        }
    }
    EXPECT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    EXPECT_EQ(scalar("select data_incep || ' ' || data_sf from data_list"), "2025-03-01 2025-03-31");
}

// A search ending on the 30th of a 31-day month ends on the 30th: the
// invoice of the 31st (its lines and its "not printed" warning) stays out,
// while the trial balance, which sends a month up to the day before its
// last day, still counts the whole month.
TEST_F(PostingReview, ASearchEndingOnThe30thEndsOnThe30th) {
    ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 30)));
    auto& ds = screen()->dsview_contab_det;
    EXPECT_EQ(std::to_string(ds.recordCount()),
              scalar("select count(*) from doc_contare where data_doc between '2025-03-01' and '2025-03-30'"));
    EXPECT_FALSE(ds.locate("nr_doc", QString("CT-103")));  // of 31 March
    EXPECT_TRUE(screen()->Label5->text().isEmpty());
    // the trial balance's reading of the same view
    EXPECT_EQ(scalar("select count(*) from view_contab_det where nr_doc = 'CT-103'"), "2");
    dmKvo->pgConn.begin();
    EXPECT_TRUE(screen()->openUnprinted(QDate(2025, 3, 1), QDate(2025, 3, 30)));
    dmKvo->pgConn.rollback();
}

TEST_F(PostingReview, LinesErrorsFiltersAndTheUnprintedInvoice) {
    ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    auto& ds = screen()->dsview_contab_det;
    EXPECT_EQ(ds.recordCount(), 7);
    EXPECT_EQ(screen()->Label5->text(), "--ATENTIE aveti Facturi emise pe calculator Nelistate ! ");
    // clean lines carry no error text
    int clean = 0;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.field("eroare1").isNull() && ds.field("eroare2").isNull() && ds.field("eroare3").isNull()) ++clean;
    EXPECT_EQ(clean, 7);
    // the English names of both accounts (empty where one has none)
    ASSERT_TRUE(ds.locate({"nr_doc", "scv"}, {QString("CT-103"), 1}));
    EXPECT_EQ(ds.field("traducere_engleza").asString(),
              "Domestic customers=Services rendered -FactCI CT-103/31.03.2025 Alfa Distributie SRL");
    ASSERT_TRUE(ds.locate({"nr_doc", "scv"}, {QString("CT-103"), 2}));
    EXPECT_EQ(ds.field("traducere_engleza").asString(), "Domestic customers= -FactCI CT-103/31.03.2025 Alfa Distributie SRL");

    // the text filter on the chosen column
    screen()->ComboBox1->setCurrentText("conts");
    screen()->Edit1->setText("68");
    EXPECT_EQ(ds.recordCount(), 3);
    screen()->ComboBox1->setCurrentText("tip_doc");
    screen()->Edit1->setText("  FactC ");
    EXPECT_EQ(ds.recordCount(), 2);
    screen()->Edit1->setText("");
    EXPECT_EQ(ds.recordCount(), 7);
    // "Filtru Erori" keeps the line without a journal although its checks are clean
    screen()->btnFiltruErori->click();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.field("nr_doc").asString(), "NC-4");

    // errors: a retired account, a currency other than the account's
    dbs->exec(dbs->company(), "update conta set discontinued = true where conts = '626' and conta = '01';"
                              " update doc_contare set moneda_cr = 'EUR' where nr_doc = 'NC-6'");
    dbs->exec(dbs->company(), "update doc set data_listare = now() where nr_doc = 'CT-103'");
    ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    screen()->filtruErori();
    EXPECT_EQ(ds.recordCount(), 2);
    ASSERT_TRUE(ds.locate("nr_doc", QString("NC-4")));
    EXPECT_EQ(ds.field("eroare1").asString(), "Cont debit inactiv: 626 01");
    ASSERT_TRUE(ds.locate("nr_doc", QString("NC-6")));
    EXPECT_EQ(ds.field("eroare3").asString(), "Moneda EUR diferita de moneda contului credit Lei");
    EXPECT_TRUE(screen()->Label5->text().isEmpty());
    // the trial balance's count uses the same condition
    EXPECT_EQ(scalar("select count(*) from view_contab_det where " + TfrmContare_Doc::kErrorCondition.toStdString()), "2");
    // and reads the posting lines and the accounts only: every line has its
    // document (doc_contare's key references doc), the count needs none of
    // its columns
    std::string plan;
    for (const auto& row : dbs->rows(dbs->company(), "explain (costs off) select count(*) from view_contab_det where " +
                                                         TfrmContare_Doc::kErrorCondition.toStdString()))
        plan += row.at(0) + "\n";
    EXPECT_NE(plan.find(" on doc_contare "), std::string::npos) << plan;
    EXPECT_EQ(plan.find(" on doc "), std::string::npos) << plan;
}

TEST_F(PostingReview, AFailingSearchIsShown) {
    dbs->exec(dbs->company(), "alter view view_contab_det rename to view_contab_det_mutat");
    EXPECT_FALSE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.texts().first().contains("view_contab_det")) << services.texts().first().toStdString();
    EXPECT_FALSE(screen()->Panel1->isVisibleTo(screen()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dbs->exec(dbs->company(), "alter view view_contab_det_mutat rename to view_contab_det");
}

TEST_F(PostingReview, DefaultAccountsInOneTransaction) {
    dbs->exec(dbs->company(),
              "insert into tip_doc (tip_doc, conts_doc_implicit, conta_doc_implicit) values ('BonF', '401', '401.01');"
              " insert into doc (data_doc, tip_doc, nr_doc, partener) values ('2025-03-05', 'BonF', 'B1', 'Beta Construct SA');"
              " insert into doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, conts_db, conta_db, valoare_db,"
              " conts_cr, conta_cr, valoare_cr, jurnal) values ('2025-03-05', 'BonF', 'B1', 1, 50, '6022', '01', 50,"
              " '401', '', 50, 'DIVERSE')");
    screen()->DateTimePicker1->setDate(QDate(2025, 3, 1));
    screen()->DateTimePicker2->setDate(QDate(2025, 3, 31));
    // the second step fails: the first is undone
    dbs->exec(dbs->company(), "alter function o_kortab_cont_upd(timestamptz, timestamptz) rename to o_kortab_cont_upd_mutat");
    screen()->atribuireConturiImplicite();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.texts().first().contains("o_kortab_cont_upd"));
    EXPECT_EQ(scalar("select coalesce(conts_doc, 'null') from doc where nr_doc = 'B1'"), "null");
    // both steps
    dbs->exec(dbs->company(), "alter function o_kortab_cont_upd_mutat(timestamptz, timestamptz) rename to o_kortab_cont_upd");
    services.clear();
    screen()->atribuireConturiImplicite();
    EXPECT_EQ(services.texts(),
              QStringList{"Documentele au fost contate cu valorile implicite. Rulati din nou functia de cautare"});
    EXPECT_EQ(scalar("select conts_doc || '/' || conta_doc from doc where nr_doc = 'B1'"), "401/401.01");
    EXPECT_EQ(scalar("select conta_cr from doc_contare where nr_doc = 'B1'"), "401.01");
}

TEST_F(PostingReview, CustomerAdjustmentByFiscalCode) {
    EXPECT_EQ(TfrmContare_Doc::customerFunctionOf("RO12345678"), "o_brisomar_update_conturi");
    EXPECT_EQ(TfrmContare_Doc::customerFunctionOf("12345678"), "o_brisomar_update_conturi");
    EXPECT_EQ(TfrmContare_Doc::customerFunctionOf("RO1"), "");
    // nothing to adjust: a false result says nothing
    screen()->contarePersonalizata();
    EXPECT_TRUE(services.messages.isEmpty());
    // a document without its account: adjusted
    dbs->exec(dbs->company(),
              "insert into tip_doc (tip_doc, conts_doc_implicit, conta_doc_implicit) values ('BonG', '401', '401.01');"
              " insert into doc (data_doc, tip_doc, nr_doc) values ('2025-03-05', 'BonG', 'B2')");
    screen()->contarePersonalizata();
    EXPECT_EQ(services.texts(), QStringList{"S-a realizat contarea personalizata!"});
    // a company outside the table
    dbs->exec(dbs->company(), "update eu set cod_cci = 'RO1'");
    services.clear();
    screen()->contarePersonalizata();
    EXPECT_EQ(services.texts(), QStringList{"Nu aveti contare personalizata!"});
    screen()->show();
    EXPECT_FALSE(screen()->btnPersonalizata->isVisibleTo(screen()));
    screen()->hide();
}

TEST_F(PostingReview, DepositRatesCheckedOnlyWhenDepositsExist) {
    // no deposit funds: the deposit function does not run
    ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    EXPECT_EQ(scalar("select count(*) from depozit_bancar_ist_dob"), "0");
    // a EUR deposit maturing in March whose rates are partly missing
    dbs->exec(dbs->company(),
              "insert into depozit_bancar_fond (fond) values ('Rezerva');"
              " insert into depozit_bancar (depozit, fond, moneda, suma, proc_dobanda, data_constituire, data_scadenta)"
              " values ('D1', 'Rezerva', 'EUR', 10000, 3.65, '2025-02-15', '2025-03-15')");
    QStringList missing;
    {
        // the check dialog: read and closed
        kvo::test::ModalAnswerer op([&](QWidget& w) {
            auto* dlg = qobject_cast<TfrmDepozit_bancar_curs_verif*>(&w);
            ASSERT_NE(dlg, nullptr);
            for (dlg->dsCursLipsa.first(); !dlg->dsCursLipsa.eof(); dlg->dsCursLipsa.next())
                missing << dlg->dsCursLipsa.field("data_curs").asDate().toString(Qt::ISODate);
            dlg->reject();
        });
        ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    }
    EXPECT_EQ(missing, QStringList({"2025-03-01", "2025-03-15"}));  // 31 March has its rate
    // interest history: 14 days of February, 15 of March
    EXPECT_EQ(dbs->rows(dbs->company(), "select luna, zile, dobanda from depozit_bancar_ist_dob order by luna"),
              (std::vector<std::vector<std::string>>{{"2025-02-01", "14", "14.00"}, {"2025-03-01", "15", "15.00"}}));
    // every rate present: the check stays hidden (a modal would block the search)
    dbs->exec(dbs->company(), "insert into curs (data_curs, moneda, curs_bnr) values ('2025-03-01', 'EUR', 4.97),"
                              " ('2025-03-15', 'EUR', 4.98)");
    ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("|").toStdString();
    // a non-bank financial institution: the month's interest posted as a note
    // (15.00 EUR at the rate of 31 March, 4.9763)
    dbs->exec(dbs->company(), "update eu set tip_contabilitate = 'Ordin BNR 27/2011'");
    ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    EXPECT_EQ(dbs->rows(dbs->company(), "select data_doc, conts_db, moneda_db, valoare_db, conts_cr, valoare_lei from doc_contare"
                                        " where tip_doc = 'NotaC' and nr_doc = 'IFN-202503'"),
              (std::vector<std::vector<std::string>>{{"2025-03-31", "5124", "EUR", "15.00", "766", "74.64"}}));
    // run again: the note is replaced, not doubled
    ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    EXPECT_EQ(scalar("select count(*) from doc_contare where nr_doc = 'IFN-202503'"), "1");
}

TEST_F(PostingReview, EditorOpensTheCurrentDocumentAndItsPickersFillItsFields) {
    ASSERT_TRUE(search(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    ASSERT_TRUE(screen()->dsview_contab_det.locate("nr_doc", QString("CT-103")));
    screen()->modificareDocument();
    TfrmContare_modif* editor = frmContare_modif();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->dsdoc.recordCount(), 1);
    EXPECT_EQ(editor->dsDoc_contare.recordCount(), 2);
    EXPECT_EQ(editor->dsdoc.field("partener").asString(), "Alfa Distributie SRL");
    EXPECT_EQ(TfrmContare_modif::headerButtons().size(), 11);

    // "..." by "Loc": the places list; the picked place goes into the
    // header, which stays in edit until the operator posts
    kvo::test::ModalAnswerer op([](QWidget& w) {
        auto* picker = qobject_cast<kvo::masterdata::NomenclatureScreen*>(&w);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->ds.locate("loc", QString("Productie")));
        picker->okButton()->click();
    });
    EXPECT_TRUE(editor->pickHeader("Loc"));
    EXPECT_EQ(editor->dsdoc.field("loc").asString(), "Productie");
    EXPECT_EQ(editor->box("loc")->text(), "Productie");
    EXPECT_TRUE(editor->dsdoc.isModified());
    // a box typed into; the key and the partner are shown only
    EXPECT_TRUE(editor->box("partener")->isReadOnly());
    EXPECT_EQ(editor->box("data_doc")->text(), "31.03.2025");
    editor->box("nr_nir_client")->setText("NIR-7");
    emit editor->box("nr_nir_client")->editingFinished();
    editor->dsdoc.post();
    EXPECT_EQ(scalar("select loc || ' ' || nr_nir_client from doc where nr_doc = 'CT-103'"), "Productie NIR-7");
    editor->hide();
}
