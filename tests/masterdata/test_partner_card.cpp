// Partner card and its sub-screens: the server's fiscal-code functions, the
// card's check and colour, lookups and "KVO", the close guard and the
// panels that go with the card; the sub-screens' partner link, contact
// numbering after a gap, the account picker, the IBAN warning, the
// turnover audit in one transaction with the change, and the guards.
#include "masterdata/u_frmPartener.h"
#include "masterdata/u_frmPartenerForma.h"
#include "masterdata/u_partnerSubScreens.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include "kvo_dm_fixture.h"

#include "modal_util.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <ostream>

// QString lives in the global namespace, so GoogleTest finds this printer by argument lookup only
// if it stays outside the unnamed namespace below. Without it a failed comparison prints the
// string as raw elements instead of quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using kvo::db::DatasetState;
using kvo::db::Value;

using kvo::test::whenShown;

// Walks display positions and maps each one through physicalRow, so the list comes back in the
// order the user sees and leaves out rows a filter hides. The column index is not checked, so the
// field must exist in the query.
QStringList shown(kvo::db::Query& q, const QString& field) {
    QStringList out;
    const int col = q.fieldIndex(field);
    for (int pos = 0; pos < q.recordCount(); ++pos) out << q.valueAt(q.physicalRow(pos), col).toString();
    return out;
}

// Shared ground for the card tests: the base class supplies the databases in dbs and the recorded
// messages, shell calls and file answers in services. The screens are fetched by accessor or key
// and are shared too, which is why TearDown has to remove them.
class PartnerCard : public kvo::test::DmTest {
protected:
    // The base set-up runs first, then the global right to add partners is switched on. It is a
    // process-wide variable, so TearDown must switch it off again or the next fixture would
    // inherit it.
    void SetUp() override {
        DmTest::SetUp();
        kvo::mayAddPartner = true;
    }
    void TearDown() override {
        // Screens are kept under these keys and outlive the test body. Destroying them gives the
        // next test fresh filters, rows and edit states, and one test relies on it when it expects
        // no turnover screen to exist. A test that opens a further screen must add its key here or
        // destroy it itself.
        for (const char* k : {"frmPartener", "frmPartenerForma", "frmPartener_Punct_Lucru_Partener",
                              "frmPartener_punct_lucru", "frmPartenerContact", "frmPartener_Banca", "frmPartener_Eu_Banca",
                              "frmPartenerConta", "frmClienti_Nesolvabili", "frmPartenerCifraAfaceri", "frmPartenerFtpUser",
                              "frmpartener_AlteInformatii", "frmPartenerRaportare", "frmPolitica_Pret",
                              "frmComis_volum_vinz_client", "frmConta_part", "frmComisNrZileInt", "frmEmitenti"})
            kvo::screens::destroy(QString::fromLatin1(k));
        kvo::mayAddPartner = false;
        DmTest::TearDown();
    }
    // Returns one value of the company database as text. A plain boolean arrives as "t" or "f",
    // while a boolean joined to text inside the SQL arrives as "true" or "false"; expected strings
    // must follow whichever form the query uses.
    std::string sql(const std::string& s) { return dbs->scalar(dbs->company(), s); }
    // The second argument of openOn is the read-only switch, so this opens an editable card. The
    // card belongs to the screen registry and callers must not delete it; two calls in one test
    // work on the same object.
    TfrmPartenerForma* cardOn(const QString& partener) {
        TfrmPartenerForma* card = frmPartenerForma();
        card->openOn(partener, false);
        return card;
    }
    // Reads the colour actually set on the edit box, so a test can hold it against the card's own
    // cuiRed flag and notice when the two drift apart. The box is found by object name, and
    // renaming it would make this dereference null.
    static bool red(TfrmPartenerForma* card) {
        return card->findChild<QLineEdit*>("ed_cod_cci")->palette().color(QPalette::Text) == QColor(Qt::red);
    }
};

TEST_F(PartnerCard, ServerFunctionsCheckDigitsAndSplitTheCode) {
    struct Case {
        std::string expr, expected;
    };
    // Many rows differ from a neighbour by one detail: 12345674 passes and 12345675 fails on the
    // last digit alone. A null code must give false, not null. In the split rows a null part would
    // turn the whole concatenation null, so the expected "|" proves that prefix and number both
    // come back as empty strings.
    const Case cases[] = {
        {"o_gen_is_valid_cui('RO12345674')", "t"},
        {"o_gen_is_valid_cui('12345674')", "t"},
        {"o_gen_is_valid_cui('ro 12345674')", "t"},
        {"o_gen_is_valid_cui('RO12345675')", "f"},
        {"o_gen_is_valid_cui('RO18598')", "t"},
        {"o_gen_is_valid_cui('14000000')", "t"},  // check digit 10 becomes 0
        {"o_gen_is_valid_cui('1')", "f"},
        {"o_gen_is_valid_cui('12345678901')", "f"},
        {"o_gen_is_valid_cui('RO12A45674')", "f"},
        {"o_gen_is_valid_cui(null)", "f"},
        {"s_este_cnp('1800101123450')", "t"},
        {"s_este_cnp('2851231400124')", "t"},
        {"s_este_cnp('1800101123451')", "f"},
        {"s_este_cnp('1801301123450')", "f"},  // month 13
        {"s_este_cnp('180010112345')", "f"},
        {"s_este_cnp('0800101123450')", "f"},
        {"(select patributfiscal || '|' || pcui from o_cui_atribut_fiscal('RO 1234'))", "RO|1234"},
        {"(select patributfiscal || '|' || pcui from o_cui_atribut_fiscal('ro1234'))", "RO|1234"},
        {"(select patributfiscal || '|' || pcui from o_cui_atribut_fiscal('1234'))", "|1234"},
        {"(select patributfiscal || '|' || pcui from o_cui_atribut_fiscal(null))", "|"},
        {"o_verif_iban('RO49AAAA1B31007593840000')", "t"},
        {"o_verif_iban('RO00XXXX0000000000000000')", "f"},
    };
    // The expression is added to the failure text because the loop has a single check; without it
    // a failure would not tell which row broke.
    for (const Case& c : cases) EXPECT_EQ(sql("select " + c.expr), c.expected) << c.expr;
}

// The rules meet in a fixed order: an upper-case RO prefix decides first, then the country, then
// the person flag. The table varies these three inputs around almost the same codes, so a change
// in precedence shows up as a changed colour.
TEST_F(PartnerCard, FiscalCodeCheckColoursByPrefixCountryAndPersonFlag) {
    struct Case {
        const char* cod;
        const char* tara;  // null: no country
        bool persoanaJuridica;
        bool valid;
    };
    // Compare the two lower-case rows: "ro12345674" fails for a person, because it is checked as a
    // personal code, yet passes for a company, because the company check accepts lower case. The
    // same text therefore gives two results on the flag alone.
    const Case cases[] = {
        {"RO12345674", "DE", true, true},      // the prefix wins over a foreign country
        {"RO12345675", "RO", true, false},
        {"RO12345674", "RO", false, true},     // prefixed: company check even for a person
        {"99887766", "DE", true, true},        // foreign without prefix: no check
        {"ro12345674", nullptr, false, false}, // lower case is no prefix: personal-code check
        {"ro12345674", nullptr, true, true},
        {"1800101123450", nullptr, false, true},
        {"1800101123451", "RO", false, false},
        {"12345675", nullptr, true, false},
    };
    dbs->exec(dbs->company(), "insert into partener (partener) values ('Test Fiscal')");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cod) + " " + (c.tara ? c.tara : "null") + (c.persoanaJuridica ? " PJ" : " PF"));
        // The country is written either in quotes or as the bare keyword null; quoting it every
        // time would store the text 'null' instead of no country. The values are joined straight
        // into the SQL, so a code containing a quote would need doubling first.
        dbs->exec(dbs->company(), std::string("update partener set cod_cci = '") + c.cod + "', tara = " +
                                      (c.tara ? "'" + std::string(c.tara) + "'" : "null") + ", da_nu_persoana_juridica = " +
                                      (c.persoanaJuridica ? "true" : "false") + " where partener = 'Test Fiscal'");
        // The row is changed behind the card's back in the database, so the card has to be opened
        // again for every case to pick up the new code.
        TfrmPartenerForma* card = cardOn("Test Fiscal");  // opening runs the check
        EXPECT_EQ(card->cuiRed(), !c.valid);
        EXPECT_EQ(red(card), !c.valid);
    }
    // "KVO" with a red code does nothing visible.
    TfrmPartenerForma* card = frmPartenerForma();
    // The card still shows the last row of the table, 12345675 for a company, which is red. This
    // part depends on that: a valid code added at the end of the table would let the button go
    // ahead.
    services.messages.clear();
    card->btnKvoClick();
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(kvo::screens::existing<TfrmPartenerCifraAfaceri>("frmPartenerCifraAfaceri"), nullptr);
}

// The button is followed from the server function to the screen: a valid code lets it run, the
// history gains what the register knows, and the turnover screen opens on the same partner. The
// second half removes a precondition and expects one message.
TEST_F(PartnerCard, KvoBringsTheHistoryUpToTheRegisterAndShowsIt) {
    // The register ended the VAT on collection of RO12345674 at the end of 2023.
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    EXPECT_FALSE(card->cuiRed());
    card->btnKvoClick();
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("|").toStdString();
    TfrmPartenerCifraAfaceri* hist = kvo::screens::existing<TfrmPartenerCifraAfaceri>("frmPartenerCifraAfaceri");
    ASSERT_NE(hist, nullptr);
    EXPECT_TRUE(hist->isVisible());
    EXPECT_EQ(hist->edPartener->text(), "Corect CUI SRL");
    // The whole list is compared, so both the number of history rows and their order count. The
    // final "false" is the state after VAT on collection ended.
    EXPECT_EQ(shown(hist->ds, "da_nu_tva_la_incasare"), (QStringList{"false", "true", "false"}));
    // Again: nothing changed in the register, no new row.
    EXPECT_EQ(sql("select o_partener_aplic_tva_la_incas_mf_kvo('RO12345674')"), "0");
    hist->close();
    // Without thresholds of the own company: the message only.
    dbs->exec(dbs->company(), "delete from eu_cifra_afaceri");
    card->btnKvoClick();
    EXPECT_EQ(services.texts(), (QStringList{TfrmPartenerForma::kMsgEuCifraAfaceri}));
}

TEST_F(PartnerCard, LookupsCopyIntoTheRowAndReadOnlyRefuses) {
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    auto* pol = frmPolitica_Pret();
    // The lookup runs the picker modally and returns when it closes. The callback therefore has to
    // be registered before the lookup starts, and it must end by closing the dialog, or the test
    // would hang there.
    whenShown(pol, [pol] {
        // Inactive policies are hidden until the filter is cleared.
        EXPECT_FALSE(shown(pol->ds, "politica_pret").contains("VECHE"));
        pol->ds.locate("politica_pret", Value(QStringLiteral("ANG")));
        pol->okButton()->click();
    });
    card->runFieldLookup("politica_pret");
    EXPECT_EQ(card->ds.state(), DatasetState::Edit);
    EXPECT_EQ(card->ds.field("politica_pret").asString(), "ANG");
    // The lookup leaves the copied value in a pending edit and does not post it. Dropping the edit
    // puts the row back in Browse, which the operator lookup below expects to find unchanged after
    // a cancel.
    card->ds.cancelEdit();

    // Sales agents only, and the operators' full list afterwards.
    auto* em = kvo::screens::instance<kvo::masterdata::NomenclatureScreen>("frmEmitenti");
    ASSERT_NE(em, nullptr);
    whenShown(em, [em] { em->reject(); });
    card->runFieldLookup("comisionar_default");
    // The operator screen is shared with other callers, so narrowing its query must be undone. The
    // check follows a cancelled pick, which shows that the restoring does not depend on Ok.
    EXPECT_EQ(em->ds.sql(), "select * from emitent");
    EXPECT_EQ(card->ds.state(), DatasetState::Browse);

    // Opened read-only this time. Choosing a policy must leave the row in Browse and give one
    // message, so the user learns that the choice was not taken over.
    card->openOn("Corect CUI SRL", true);
    whenShown(pol, [pol] { pol->okButton()->click(); });
    services.messages.clear();
    card->runFieldLookup("politica_pret");
    EXPECT_EQ(card->ds.state(), DatasetState::Browse);
    EXPECT_EQ(services.messages.size(), 1);
}

TEST_F(PartnerCard, WebPagesAreSettingsAndAMissingOneOpensNothing) {
    // One address is changed and one row deleted in the general database, while the third page
    // keeps its stored setting. A button that opens the changed address proves that it reads the
    // setting when used and has no fixed address of its own.
    dbs->exec(dbs->general(), "update servicii_web_anaf set base_url_serviciu_web = 'http://127.0.0.1:1/onrc' "
                              "where serviciu_web = 'pagina_onrc'");
    dbs->exec(dbs->general(), "delete from servicii_web_anaf where serviciu_web = 'pagina_split_tva'");
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    struct Case {
        const char* button;
        QString opened;  // empty: nothing
    };
    const QList<Case> cases = {{"btnOnrc", "http://127.0.0.1:1/onrc"},
                               {"btnSplitAplica", ""},
                               {"btnTvaIncasareAnaf", "https://static.anaf.ro/static/10/Anaf/Informatii_R/RegistruTVA.htm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The recorder is emptied for every button, so the count of one below belongs to this
        // click and not to an earlier one.
        services.clear();
        card->findChild<QPushButton*>(c.button)->click();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(services.shellCalls.isEmpty());
        } else {
            // A hard stop is needed here because the next line takes the first element, which is
            // not allowed on an empty list.
            ASSERT_EQ(services.shellCalls.size(), 1);
            EXPECT_EQ(services.shellCalls.first().file, c.opened);
        }
        EXPECT_TRUE(services.messages.isEmpty());
    }
}

TEST_F(PartnerCard, CloseGuardAndThePanelsGoWithTheCard) {
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    card->show();
    // These two panels are not modal: the calls return at once and leave the panels open beside
    // the card. That is why no callback is registered here, unlike for the sub-screens in the next
    // test.
    card->openSubScreen("btnAlteInformatii");
    card->openSubScreen("btnPartenerRaportare");
    auto* alte = frmpartener_AlteInformatii();
    auto* rap = frmPartenerRaportare();
    ASSERT_TRUE(alte->isVisible());
    ASSERT_TRUE(rap->isVisible());
    // The panel edits the card's row.
    auto* ed = rap->findChild<QLineEdit*>("ed_partener_corect");
    ASSERT_NE(ed, nullptr);
    // typed key by key: the first key puts the row into edit, the box keeps every key
    ed->selectAll();
    // Real key events are sent because setText would miss the risky moment: the first key switches
    // the dataset to Edit, and a refresh of the box at that point could swallow the text or move
    // the cursor.
    QTest::keyClicks(ed, "Corect Raportare");
    EXPECT_EQ(ed->text(), "Corect Raportare");
    EXPECT_EQ(card->ds.state(), DatasetState::Edit);
    EXPECT_EQ(card->ds.field("partener_corect").asString(), "Corect Raportare");
    // With the edit pending, close is refused: the card stays visible and the guard text is the
    // only message. After the post below the same call succeeds and takes both panels with it, so
    // neither is left editing a card that is gone.
    card->close();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(services.texts(), (QStringList{TfrmPartenerForma::kMsgGuard}));
    card->ds.post();
    EXPECT_EQ(sql("select partener_corect from partener where partener = 'Corect CUI SRL'"), "Corect Raportare");
    card->close();
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(alte->isVisible());
    EXPECT_FALSE(rap->isVisible());
}

// The same steps run over several sub-screens: the card opens each for its partner, the list must
// hold that partner's rows, and an appended row must already carry the partner's name. Later the
// same screen objects are opened for another partner to show that nothing stale remains.
TEST_F(PartnerCard, SubScreensFollowThePartnerAndNewRowsTakeIt) {
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    struct Case {
        const char* button;
        const char* screen;
        const char* field;
        QStringList expected;  // active rows of the partner
    };
    const QList<Case> cases = {
        {"btnPuncteLucru", "frmPartener_Punct_Lucru_Partener", "partener_punct_lucru", {"Depozit Est", "Sediu"}},
        {"btnPersoaneContact", "frmPartenerContact", "persoana_contact", {"Ana Pop", "Dan Ionescu"}},
        {"btnConturiBancare", "frmPartener_Banca", "cont_banca", {"RO49AAAA1B31007593840000"}},
        {"btnConturiContabile", "frmPartenerConta", "conta_client", {"4111"}},
        {"btnAdreseFtp", "frmPartenerFtpUser", "user_name", {"corect_ftp"}},
        {"btnBonitate", "frmClienti_Nesolvabili", "obs", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        auto* s = kvo::screens::instance<QDialog>(QString::fromLatin1(c.screen));
        ASSERT_NE(s, nullptr);
        // The registry hands the screen out as a plain dialog. The cast reaches the common base
        // with its dataset, and a null result means the screen no longer derives from it.
        auto* sub = dynamic_cast<kvo::masterdata::PartnerSubScreen*>(s);
        ASSERT_NE(sub, nullptr);
        whenShown(s, [sub, c] {
            EXPECT_EQ(shown(sub->ds, c.field), c.expected);
            sub->ds.append();
            EXPECT_EQ(sub->ds.field("partener").asString(), "Corect CUI SRL");
            // The new row is dropped before the dialog is rejected, so nothing is written and no
            // pending edit is left for the next opening.
            sub->ds.cancelEdit();
            sub->reject();
        });
        card->openSubScreen(c.button);
    }
    // Another partner: the screens re-read for it.
    card->openOn("Gresit CUI SRL", false);
    auto* wp = frmPartener_Punct_Lucru_Partener();
    whenShown(wp, [wp] {
        EXPECT_EQ(shown(wp->ds, "partener_punct_lucru"), (QStringList{"Magazin Iasi"}));
        wp->reject();
    });
    card->openSubScreen("btnPuncteLucru");
    auto* nes = frmClienti_Nesolvabili();
    whenShown(nes, [nes] {
        EXPECT_EQ(shown(nes->ds, "obs"), (QStringList{"Intarzieri repetate la plata"}));
        nes->ds.append();
        nes->ds.field("obs").setValue(Value(QStringLiteral("Nota noua")));
        nes->ds.post();
        nes->reject();
    });
    card->openSubScreen("btnBonitate");
    // The callback sets the note alone, so the operator and today's date must have been filled in
    // on insert. The comparison is joined to text, hence "true" and not "t".
    EXPECT_EQ(sql("select emitent || ' ' || (data_ins = current_date) from clienti_nesolvabili where obs = 'Nota noua'"),
              "KVO true");
}

// Two different screens must offer the same export tools, so both run through one body. The
// temporary folder lives for one pass and is deleted with it, so the file checks have to stay
// inside the loop.
TEST_F(PartnerCard, BothWorkPointScreensExportTheirGridAndOpenTheLastFile) {
    for (const char* key : {"frmPartener_Punct_Lucru_Partener", "frmPartener_punct_lucru"}) {
        SCOPED_TRACE(key);
        auto* sub = kvo::screens::instance<kvo::masterdata::PartnerSubScreen>(QString::fromLatin1(key));
        ASSERT_NE(sub, nullptr);
        sub->setPartner(QStringLiteral("Corect CUI SRL"));
        sub->show();
        auto* exportButton = sub->findChild<QPushButton*>("btnExportGrid");
        auto* open = sub->findChild<QPushButton*>("btnDeschide");
        ASSERT_NE(exportButton, nullptr);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(exportButton->text(), "E&xportGrid");
        EXPECT_EQ(open->text(), "&Deschide");
        ASSERT_NE(sub->lblFisier, nullptr);
        bool captioned = false;
        // The caption is searched for by its text among all labels, since the label that carries
        // it has no name the test could rely on.
        for (const QLabel* l : sub->findChildren<QLabel*>()) captioned = captioned || l->text() == "Ultimul fisier exportat:";
        EXPECT_TRUE(captioned);

        services.clear();
        open->click();  // nothing exported yet: nothing opened
        EXPECT_TRUE(services.shellCalls.isEmpty());
        QTemporaryDir dir;
        // Queues the answer to the file question in advance. The name has no extension, and the
        // export may add one, so the check below compares the beginning of the path and then asks
        // whether the reported file exists.
        services.fileAnswers << dir.filePath(QStringLiteral("puncte"));
        Tfrm_Export_Grid* dlg = frm_Export_Grid();
        whenShown(dlg, [dlg] {
            dlg->btnExportaClick();
            dlg->accept();
        });
        exportButton->click();
        EXPECT_TRUE(sub->lblFisier->text().startsWith(dir.filePath(QStringLiteral("puncte")))) << sub->lblFisier->text().toStdString();
        EXPECT_TRUE(QFile::exists(sub->lblFisier->text()));
        open->click();
        ASSERT_EQ(services.shellCalls.size(), 1);
        EXPECT_EQ(services.shellCalls[0].file, sub->lblFisier->text());
        EXPECT_EQ(services.shellCalls[0].verb, "Open");
        sub->hide();
    }
    // This key is not in the TearDown list, so the export dialog is removed here.
    kvo::screens::destroy("frm_Export_Grid");
}

TEST_F(PartnerCard, ContactAfterAGapTakesTheHighestNumberPlusOne) {
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    auto* c = frmPartenerContact();
    whenShown(c, [c] {
        // Loaded: 1, 3 and the hidden inactive 4; the count + 1 would give 4 and collide.
        c->ds.append();
        EXPECT_EQ(c->ds.field("scv").asInt(), 5);
        c->ds.field("persoana_contact").setValue(Value(QStringLiteral("Noua Persoana")));
        c->ds.post();
        c->ds.append();
        // The second append must see the number just posted: the highest is now 5, so 6 follows. A
        // number worked out once on loading would offer 5 again.
        EXPECT_EQ(c->ds.field("scv").asInt(), 6);
        c->ds.cancelEdit();
        c->reject();
    });
    card->openSubScreen("btnPersoaneContact");
    EXPECT_EQ(sql("select scv from partener_contact where persoana_contact = 'Noua Persoana'"), "5");
}

TEST_F(PartnerCard, AccountPickerOffersThePrefixInTheRowCurrencyOrLei) {
    // Adds one euro account on the client side and one on the supplier side, so both pickers have
    // something in the row's currency. The conflict clause lets the test run when the accounts are
    // already there.
    dbs->exec(dbs->company(),
              "insert into conta (conts, conta, moneda, den_conta, discontinued) values "
              "('4111', '4111.EUR', 'EUR', 'Clienti euro', false), ('4011', '4011.EUR', 'EUR', 'Furnizori euro', false) "
              "on conflict do nothing");
    cardOn("Corect CUI SRL");
    auto* acc = frmPartenerConta();
    acc->setPartner("Corect CUI SRL");
    acc->show();
    ASSERT_EQ(acc->ds.recordCount(), 1);
    acc->ds.edit();
    // The currency has to be set before the picker opens, because the offered accounts depend on
    // the pending row: EUR here allows EUR and Lei accounts.
    acc->ds.field("moneda").setValue(Value(QStringLiteral("EUR")));
    auto* picker = frmConta_part();
    QStringList offered;
    whenShown(picker, [picker, &offered] {
        offered = shown(picker->ds, "conts");
        for (int i = 0; i < picker->ds.recordCount(); ++i) {
            // Record numbers start at 1 while the loop counts from 0, hence the added one.
            picker->ds.setRecNo(i + 1);
            const QString m = picker->ds.field("moneda").asString();
            EXPECT_TRUE(m == "EUR" || m == "Lei") << m.toStdString();
        }
        EXPECT_TRUE(picker->ds.locate("conta", Value(QStringLiteral("4111.EUR"))));
        picker->okButton()->click();
    });
    // The result tells whether something was picked: true after Ok here, false after the reject
    // further down. One pick fills both columns of the pair, the synthetic account 4111 and the
    // full account 4111.EUR.
    EXPECT_TRUE(acc->runLookup("conta_client"));
    // An empty list would let the prefix loop pass without checking anything, so emptiness is
    // ruled out first.
    ASSERT_FALSE(offered.isEmpty());
    for (const QString& s : offered) EXPECT_TRUE(s.startsWith("411")) << s.toStdString();
    EXPECT_EQ(acc->ds.field("conts_client").asString(), "4111");
    EXPECT_EQ(acc->ds.field("conta_client").asString(), "4111.EUR");
    // The supplier pair takes "40%".
    whenShown(picker, [picker, &offered] {
        offered = shown(picker->ds, "conts");
        picker->reject();
    });
    EXPECT_FALSE(acc->runLookup("conts_furn"));
    ASSERT_FALSE(offered.isEmpty());
    for (const QString& s : offered) EXPECT_TRUE(s.startsWith("40")) << s.toStdString();
    acc->ds.cancelEdit();
    acc->hide();
}

TEST_F(PartnerCard, BankAccountWarnsOnABadIbanAndStillPosts) {
    auto* b = frmPartener_Banca();
    // The partner is set before the screen is shown, because both the rows read and the default of
    // a new row come from it.
    b->vPartener = "Gresit CUI SRL";
    b->show();
    EXPECT_EQ(b->ds.recordCount(), 0);
    b->ds.append();
    EXPECT_EQ(b->ds.field("partener").asString(), "Gresit CUI SRL");
    EXPECT_FALSE(b->ds.field("da_nu_implicit").asBool());
    // Takes a bank that the database really holds, so the test does not depend on a particular
    // bank name.
    b->ds.field("banca").setValue(Value(QString::fromStdString(sql("select min(banca) from banca"))));
    b->ds.field("cont_banca").setValue(Value(QStringLiteral("RO12BAD")));
    // The warning comes as soon as the field gets its value, before any post. It informs and does
    // not block: the post below stores the bad number.
    EXPECT_EQ(services.texts(), (QStringList{"IBAN-ul introdus este incorect!"}));
    b->ds.post();
    EXPECT_EQ(sql("select count(*) from partener_banca where partener = 'Gresit CUI SRL' and cont_banca = 'RO12BAD'"), "1");
    services.messages.clear();
    b->ds.append();
    b->ds.field("banca").setValue(Value(QString::fromStdString(sql("select min(banca) from banca"))));
    b->ds.field("cont_banca").setValue(Value(QStringLiteral("RO49AAAA1B31007593840000")));
    EXPECT_TRUE(services.messages.isEmpty());
    b->ds.cancelEdit();
    b->hide();
}

TEST_F(PartnerCard, TurnoverAuditGoesWithItsChangeAndNotWithAFailedDelete) {
    // The name is 38 characters long. With the space after it 39 of the 50 audit characters are
    // used, so the details after the name have 11 left and must be cut; a short name might never
    // reach the limit.
    dbs->exec(dbs->company(), "insert into partener (partener) values ('Partener Cu Nume Lung Pentru Audit SRL')");
    TfrmPartenerForma* card = cardOn("Partener Cu Nume Lung Pentru Audit SRL");
    card->openSubScreen("btnCifraAfaceri");
    auto* h = frmPartenerCifraAfaceri();
    ASSERT_TRUE(h->isVisible());
    // The pattern matches on the table name at the end, so it counts the audit rows of additions,
    // changes and deletions together.
    const std::string audits = "select count(*) from actiuni_baza_date where actiune like '%partener_cifra_afaceri'";
    EXPECT_EQ(sql(audits), "0");
    h->ds.append();
    h->ds.field("data_schimbare_plafon").setValue(Value(QDate(2025, 3, 1)));
    h->ds.field("da_nu_tva_la_incasare").setValue(Value(true));
    h->ds.field("cifra_afaceri").setValue(Value(qint64(12345678)));
    h->ds.post();
    EXPECT_EQ(sql(audits), "1");
    const std::string obs = sql("select obs from actiuni_baza_date where actiune = 'adaugare/modificare in partener_cifra_afaceri'");
    EXPECT_EQ(obs.size(), 50u);  // cut to 50 characters
    EXPECT_EQ(obs.rfind("Partener Cu Nume Lung Pentru Audit SRL ", 0), 0u);

    // A delete the server refuses: no audit row either.
    dbs->exec(dbs->company(),
              "create function t_refuza() returns trigger language plpgsql as $$ begin raise exception 'refuzat'; end $$; "
              "create trigger t_refuza before delete on partener_cifra_afaceri for each row execute function t_refuza()");
    ASSERT_TRUE(h->ds.locate("data_schimbare_plafon", Value(QDate(2025, 3, 1))));
    // The count stays at 1 after the refusal: an audit row written for this delete has to be
    // rolled back with it, or the log would report a deletion that never happened.
    EXPECT_ANY_THROW(h->ds.remove());
    EXPECT_EQ(sql(audits), "1");
    dbs->exec(dbs->company(), "drop trigger t_refuza on partener_cifra_afaceri");
    ASSERT_TRUE(h->ds.locate("data_schimbare_plafon", Value(QDate(2025, 3, 1))));
    // A successful delete may still end in Abort, which stops the dataset's own delete after the
    // screen has done the work. Nothing else is caught, so a real database error still fails the
    // test.
    try {
        h->ds.remove();  // deleted with its audit; the dataset only re-reads
    } catch (const kvo::db::Abort&) {
    }
    EXPECT_EQ(sql(audits), "2");
    EXPECT_EQ(sql("select count(*) from partener_cifra_afaceri where data_schimbare_plafon = '2025-03-01'"), "0");
    h->close();
}

TEST_F(PartnerCard, GuardsOfTheSmallListsSayTheirOwnWords) {
    struct Case {
        const char* screen;
        const char* field;
        QString text;
    };
    // The three texts differ in spelling and in the number of dots, and they are compared exactly.
    // Merging them into one shared message would break this test.
    const QList<Case> cases = {
        {"frmPolitica_Pret", "politica_pret_den", "Tastati Commit sau RollBack..."},
        {"frmComis_volum_vinz_client", "proc_comis", "Tastati Comit sau RollBack.."},
        {"frmPartener_punct_lucru", "telefon_pl", "Apasati Commit sau RollBack.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        auto* s = kvo::screens::instance<kvo::masterdata::PartnerSubScreen>(QString::fromLatin1(c.screen));
        ASSERT_NE(s, nullptr);
        s->show();
        s->ds.first();
        s->ds.edit();
        // "1" suits both the numeric percentage and the text columns, so one value can start an
        // edit on all three screens.
        s->ds.field(c.field).setValue(Value(QStringLiteral("1")));
        services.messages.clear();
        s->close();
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(services.texts(), (QStringList{c.text}));
        s->ds.cancelEdit();
        s->close();
        EXPECT_FALSE(s->isVisible());
    }
    // The commission classes: a new class starts active.
    auto* cv = frmComis_volum_vinz_client();
    cv->show();
    cv->ds.append();
    EXPECT_FALSE(cv->ds.field("discontinued").asBool());
    // Checked apart from the value, because a null could also read as false; the new class must
    // hold a real false.
    EXPECT_FALSE(cv->ds.field("discontinued").isNull());
    cv->ds.cancelEdit();
    cv->hide();
    // Commissions by days late: the days are required.
    auto* cz = frmComisNrZileInt();
    cz->show();
    cz->ds.append();
    cz->ds.field("proc_comis").setValue(Value(1.5));
    // The percentage is filled in but the days are not, so the post must fail. The refused row
    // stays pending, and the cancel below clears it before the screen is hidden.
    EXPECT_THROW(cz->ds.post(), kvo::db::DbError);
    cz->ds.cancelEdit();
    cz->hide();
}

}  // namespace
