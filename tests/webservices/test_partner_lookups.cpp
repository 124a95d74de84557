// The partner card's lookups against fakes on 127.0.0.1: "ANAF" (insert,
// update, not found, duplicate, edit state, no right, a silent service),
// the company-data service and the Ministry of Finance page (forms, late
// form, not found, short table, dates under another locale, the dialogs).
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmPartenerForma.h"
#include "webservices/u_VerifANAF.h"
#include "webservices/u_frmCuiOpenApi.h"

#include "platform/db/errors.h"

#include "kvo_dm_fixture.h"
#include "local_server.h"

#include "modal_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <mutex>
#include <ostream>

// Plays ANAF, the company-data service and the Ministry of Finance page with one in-process HTTP
// server and drives the partner card and its dialogs against it. SetUp points the service
// addresses at that server; a test then changes the reply fields, clicks a card button or calls a
// lookup, and checks the collected messages, the card's dataset and what the handlers recorded.
// The handlers run on server threads, so they count and record under the fixture's mutex. PrintTo
// stands ahead of the tests so that gtest prints a QString as readable text when a comparison
// fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using kvo::db::DatasetState;
using kvo::db::Value;
using kvo::fake::LocalServer;

using kvo::test::whenShown;

// Builds an ANAF reply with one found company and an empty notFound list. The cui goes in unquoted
// and becomes a JSON number, so it must be plain digits; the two texts are not escaped, so they
// must hold no quotes. The tva flag ends up as the prefix of the stored code: 15000009 with true
// gives RO15000009, 12345674 with false stays 12345674.
std::string anafFound(const std::string& cui, const std::string& denumire, const std::string& telefon, bool tva) {
    return "{\"cod\":200,\"message\":\"SUCCESS\",\"found\":[{\"date_generale\":{\"cui\":" + cui + ",\"denumire\":\"" +
           denumire + "\",\"adresa\":\"Str. Noua 1\",\"telefon\":\"" + telefon +
           "\",\"nrRegCom\":\"J40/77/2020\"},\"inregistrare_scop_Tva\":{\"scpTVA\":" + (tva ? "true" : "false") +
           "},\"adresa_sediu_social\":{\"sdenumire_Localitate\":\"Bucuresti\",\"sdenumire_Judet\":\"Bucuresti\"}}],"
           "\"notFound\":[]}";
}

// Fixture whose fake services are steered by plain fields: a test sets a reply, a delay count or a
// company entry, and the handlers registered in SetUp pick it up at the next request. The handlers
// capture this, so the server has to be stopped before the fields go away.
class PartnerLookups : public kvo::test::DmTest {
protected:
    // The base fixture comes first because setService needs its database. Routes are registered
    // before the server starts, and its address is asked for only after the start.
    void SetUp() override {
        DmTest::SetUp();
        kvo::mayAddPartner = true;
        server.server.Post("/api/PlatitorTvaRest/v9/tva", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The lock ends with this inner block, before the sleep below, so a test can still
                // call anafRequests() while a silent reply is pending.
                std::lock_guard lock(mutex);
                anafBodies.push_back(req.body);
            }
            // The 2500 ms delay outlasts the 800 ms receive timeout set further down, so the
            // client gives up before this reply is sent.
            if (silent) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            res.set_content(anafReply, "application/json");
        });
        // The group captures the part between the last slash of the prefix and ".xml", so a
        // request for 500.xml looks up the key "500" in companies.
        server.server.Get(R"(/api/companies/(.+)\.xml)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            const std::string code = req.matches[1];
            companyCodes.push_back(code);
            auto it = companies.find(code);
            // A code missing from companies gets a 404 that still has an XML body, so the lookup
            // has to go by the status or by the missing company data.
            if (it == companies.end()) {
                res.status = 404;
                res.set_content("<error>not found</error>", "application/xml");
                return;
            }
            res.set_content(it->second, "application/xml; charset=utf-8");
        });
        server.server.Get("/infocodfiscal.html", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++pageFetches;
            // The counter is raised before the comparison, so formLate is the number of fetches
            // answered with the placeholder: with 1, fetch 1 gets it and fetch 2 gets the form;
            // with 0 the form comes at once.
            res.set_content(pageFetches > formLate ? formPage : std::string("<html><body>se incarca</body></html>"),
                            "text/html; charset=utf-8");
        });
        // One handler serves both GET and POST and writes the method in front of the parameters,
        // which lets a test tell how the form was sent.
        auto result = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++submissions;
            submitted = req.method;
            for (const auto& p : req.params) submitted += " " + p.first + "=" + p.second;
            // Works like formLate: with resultLate at 1, the first submission gets the one-row
            // page and the second gets the real result.
            res.set_content(submissions > resultLate ? resultPage : onePage, "text/html; charset=utf-8");
        };
        server.server.Get("/apps/cauta", result);
        server.server.Post("/apps/cauta", result);
        server.start();
        kvo::vatPayerServiceUrl = server.url(QStringLiteral("/api/PlatitorTvaRest/v9/tva"));
        // These two services are looked up in a database table, while the ANAF address above is a
        // global variable; TearDown has to clear only the global by hand.
        setService("openapi_firme", server.url());
        setService("mfinante_infocodfiscal", server.url());
        // Short pauses keep the tests that need a second try down to milliseconds of waiting.
        kvo::mfin::pauseFormMs = 30;
        kvo::mfin::pauseResultMs = 30;
        verifAnafTimeouts().receiveMs = 800;
    }
    // The screens go first, while the database and the server still exist. After that the
    // process-wide settings are put back, because the right, the address, the timeout and the
    // default locale would otherwise leak into tests that run later.
    void TearDown() override {
        for (const char* k : {"frmPartenerForma", "frmCuiOpenApi", "frmCuiMinisterulFinantelorPublice"})
            kvo::screens::destroy(QString::fromLatin1(k));
        kvo::mayAddPartner = false;
        kvo::vatPayerServiceUrl.clear();
        verifAnafTimeouts().receiveMs = 30000;
        QLocale::setDefault(QLocale::c());
        // CompanyLookupFailuresSayWhatHappened has already stopped the server when it gets here,
        // so stop() must cope with a second call.
        server.stop();
        DmTest::TearDown();
    }
    // Deletes before inserting, so a key has one row at most however often it is set. An empty url
    // leaves no row at all, which is how the tests stand for a service without an address.
    void setService(const std::string& key, const QString& url) {
        dbs->exec(dbs->general(), "delete from servicii_web_anaf where serviciu_web = '" + key + "'");
        if (!url.isEmpty())
            dbs->exec(dbs->general(), "insert into servicii_web_anaf values ('" + key + "', '" + url.toStdString() + "')");
    }
    // Runs on the company database, unlike setService, which writes to the general one. The value
    // comes back as text, so counts are compared with "0".
    std::string sql(const std::string& s) { return dbs->scalar(dbs->company(), s); }
    // The card is reached through its accessor and destroyed by name in TearDown, so callers must
    // not delete the pointer. Calling this again moves the card to the given partner, as the loop
    // over the refusals does.
    TfrmPartenerForma* cardOn(const QString& partener) {
        TfrmPartenerForma* card = frmPartenerForma();
        card->openOn(partener, false);
        return card;
    }
    size_t anafRequests() {
        std::lock_guard lock(mutex);
        return anafBodies.size();
    }
    // The result page: four tables before the result, one of them nested.
    static std::string page(const std::vector<std::string>& values) {
        std::string rows;
        // Cells are padded with spaces and a line break, so the reader has to trim them. The inner
        // run of spaces in "FIRMA   MINISTER SRL" must shrink as well, since the tests expect
        // "FIRMA MINISTER SRL".
        for (size_t i = 0; i < values.size(); ++i)
            rows += "<tr><td> Eticheta  " + std::to_string(i) + "</td><td>\n  " + values[i] + " </td></tr>";
        // Counted by opening tags, the tables are a, the outer one, the nested one and c, which
        // makes the result the fifth. A reader that skipped nested tables would miss it, and the
        // upper-case tag checks that names are matched without regard to case.
        return "<html><body><table><tr><td>a</td></tr></table>"
               "<table><tr><td><table><tr><td>nested</td></tr></table></td></tr></table>"
               "<table><tr><td>c</td></tr></table><TABLE><tbody>" + rows + "</tbody></TABLE></body></html>";
    }
    // Gives the 28 values of a full result table: 12 fixed ones at indexes 0 to 11 and 16
    // generated ones. From index 12 on, 15 holds the tva argument, other odd indexes hold "NU" and
    // even ones a date, so index 20 is "01-02-2003".
    static std::vector<std::string> mfinValues(const std::string& nrRegCom, const std::string& tva) {
        std::vector<std::string> v = {"FIRMA   MINISTER SRL", "Str. Fiscului 2", "CLUJ", nrRegCom, "A-77", "400100",
                                      "0264000000", "0264000001", "INREGISTRAT", "fara", "15.03.2024", "16.03.2024"};
        for (int i = 12; i < 28; ++i) v.push_back(i == 15 ? tva : (i % 2 ? "NU" : "01-02-2003"));
        return v;
    }

    LocalServer<> server;
    // Guards the recorded requests and the counters, which server threads write and the test
    // thread reads.
    std::mutex mutex;
    std::vector<std::string> anafBodies;
    // The name has letters with diacritics on purpose, so that the insert test can see them folded
    // to plain ones.
    std::string anafReply = anafFound("15000009", "FIRMA NOUĂ ȘTEFAN SRL", "0211111111", true);
    // Atomic because the handler reads it after releasing the mutex, while the test thread
    // switches it.
    std::atomic<bool> silent = false;
    std::map<std::string, std::string> companies;
    std::vector<std::string> companyCodes;
    // The two counters run on through a test, and the two late limits are compared with them. A
    // test that wants a fresh "late" phase for submissions has to set that counter back to 0
    // first.
    int pageFetches = 0, formLate = 0, submissions = 0, resultLate = 0;
    std::string submitted;
    // The action is relative and has its own query, the quotes are single and the tag case is
    // mixed. Since the page sits at the root, "apps/cauta" resolves to /apps/cauta.
    std::string formPage =
        "<html><body><FORM action='apps/cauta?x=1' method='get'><input type='hidden' name='captcha' value='null'>"
        "<input type='text' name='cod' value=''><input type='checkbox' name='neticat'>"
        "<input type='Submit' name='B1' value='VIZUALIZARE'></FORM></body></html>";
    std::string resultPage = page(mfinValues("J12/345/2007", "01.07.2010"));
    // Has its one-row table in the same fifth place as the result page, so the reader finds the
    // table and must notice that it holds no result.
    std::string onePage = "<html><body><table></table><table></table><table></table><table></table>"
                          "<table><tr><td>nimic</td></tr></table></body></html>";
};

// ---------------------------------------------------------------- "ANAF"

TEST_F(PartnerLookups, AnafInsertsANewPartnerAndTheCardShowsIt) {
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    // The new row is left unposted, so the click has to deal with a card that is still inserting.
    card->ds.append();
    card->ds.field("partener").setValue(Value(QStringLiteral("Provizoriu")));
    // Lower-case prefix and space check that the code is normalised: "ro 15000009" must leave as
    // the number 15000009.
    card->ds.field("cod_cci").setValue(Value(QStringLiteral("ro 15000009")));
    card->btnAnafClick();
    EXPECT_EQ(services.texts(), (QStringList{TfrmPartenerForma::kMsgPreluate}));
    EXPECT_EQ(card->ds.state(), DatasetState::Browse);
    EXPECT_EQ(card->ds.field("partener").asString(), "FIRMA NOUA STEFAN SRL");
    EXPECT_EQ(card->ds.field("cod_cci").asString(), "RO15000009");
    // The half-typed row is dropped and never saved; the card ends up on the partner that came
    // from the reply.
    EXPECT_EQ(sql("select count(*) from partener where partener = 'Provizoriu'"), "0");
    ASSERT_EQ(anafRequests(), 1u);
    EXPECT_NE(anafBodies[0].find("\"cui\":15000009"), std::string::npos);
}

TEST_F(PartnerLookups, AnafUpdatesTheExistingPartnerAndKeepsTheTempTableOfTheSession) {
    // The reply differs from the stored row in the case of the name, in the phone and in the VAT
    // flag. The checks below show that the name keeps its stored spelling while the phone is
    // overwritten.
    anafReply = anafFound("12345674", "CORECT CUI SRL", "0219999999", false);
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    card->btnAnafClick();
    EXPECT_EQ(services.texts(), (QStringList{TfrmPartenerForma::kMsgPreluate}));
    EXPECT_EQ(card->ds.field("partener").asString(), "Corect CUI SRL");
    EXPECT_EQ(card->ds.field("telefon").asString(), "0219999999");
    EXPECT_EQ(card->ds.field("cod_cci").asString(), "12345674");  // no longer a VAT payer
    // The parsed rows live in a temporary table of the session, not in the shared one.
    EXPECT_EQ(sql("select count(*) from public.temp_anaf_cui"), "0");
}

TEST_F(PartnerLookups, AnafRefusalsSendNothing) {
    // Each case brings the card into a state in which the click must stop with one message, before
    // any request goes out.
    struct Case {
        const char* name;
        std::function<void(TfrmPartenerForma*)> prepare;
        QString message;
    };
    const QList<Case> cases = {
        {"duplicate with RO", [](TfrmPartenerForma* c) {
             c->ds.append();
             c->ds.field("partener").setValue(Value(QStringLiteral("Dublura")));
             c->ds.field("cod_cci").setValue(Value(QStringLiteral("12345674")));
         }, "Exista deja un partener/parteneri cu acest CUI = 12345674"},
        {"duplicate without RO", [](TfrmPartenerForma* c) {
             c->ds.append();
             c->ds.field("partener").setValue(Value(QStringLiteral("Dublura")));
             c->ds.field("cod_cci").setValue(Value(QStringLiteral("RO99887766")));
         }, "Exista deja un partener/parteneri cu acest CUI = 99887766"},
        {"edit state", [](TfrmPartenerForma* c) {
             c->ds.edit();
             c->ds.field("telefon").setValue(Value(QStringLiteral("1")));
         }, TfrmPartenerForma::kMsgGuard},
        {"no code", [](TfrmPartenerForma* c) {
             c->ds.append();
             c->ds.field("partener").setValue(Value(QStringLiteral("Fara Cod")));
         }, TfrmPartenerForma::kMsgCompletatiCui},
        {"no right", [](TfrmPartenerForma*) { kvo::mayAddPartner = false; }, TfrmPartenerForma::kMsgFaraDrept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvo::mayAddPartner = true;
        TfrmPartenerForma* card = cardOn("Corect CUI SRL");
        c.prepare(card);
        // Drops whatever was reported while the card was opened and prepared, so that the
        // comparison sees the click's message alone.
        services.clear();
        card->btnAnafClick();
        EXPECT_EQ(services.texts(), (QStringList{c.message}));
        // The recorded bodies are not cleared between cases, so 0 here also covers the cases
        // before this one.
        EXPECT_EQ(anafRequests(), 0u);
        // Several cases leave a row in edit or insert state; it has to be cancelled before cardOn
        // moves the card again.
        if (card->isEditing()) card->ds.cancelEdit();
    }
}

TEST_F(PartnerLookups, AnafNotFoundShowsTheReplyAndASilentServiceEndsInAnError) {
    anafReply = "{\"cod\":200,\"message\":\"SUCCESS\",\"found\":[],\"notFound\":[12345674]}";
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    card->btnAnafClick();
    // The raw reply is part of the message, so the expected text is built from the very string the
    // fake sends.
    EXPECT_EQ(services.texts(), (QStringList{QStringLiteral("Cui negasit.\rRaspuns ANAF = ") + QString::fromStdString(anafReply)}));

    services.clear();
    silent = true;
    QElapsedTimer t;
    t.start();
    card->btnAnafClick();
    // The bound is loose for slow machines, yet far below the 30000 ms timeout that TearDown sets,
    // so it fails if the 800 ms setting is not used.
    EXPECT_LT(t.elapsed(), 10000);
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_NE(services.messages.first().kind, kvo::MessageKind::Information);
    // The phone is still the stored one, so a failed lookup leaves the partner untouched.
    EXPECT_EQ(card->ds.field("telefon").asString(), "0213000001");
    silent = false;
}

// ---------------------------------------------------------------- company data

TEST_F(PartnerLookups, CompanyAnswerReadsTheTenElements) {
    // When error is set, readAnswer must throw and the other expected values are not looked at.
    struct Case {
        const char* name;
        std::string xml;
        QString j, nr;
        QDate data;
        bool vat;
        bool error;
    };
    const std::string head = "<?xml version='1.0' encoding='UTF-8'?><company><cif>123</cif><name>Firma</name>";
    // The registration number is split at the slashes: J40/1234/2005 gives J40, 1234 and 1 January
    // 2005, and a missing year gives an invalid date. For vat, "true" in either case and the
    // non-zero number 7 mean yes, 0 or no element means no, and "x" is an error, as is the year
    // "20x5".
    const QList<Case> cases = {
        {"full", head + "<registration-id>J40/1234/2005</registration-id><vat>true</vat></company>", "J40", "1234",
         QDate(2005, 1, 1), true, false},
        {"two parts", head + "<registration-id>J40/1234</registration-id><vat>TRUE</vat></company>", "J40", "1234", QDate(),
         true, false},
        {"empty", head + "<registration-id></registration-id><vat>0</vat></company>", "", "", QDate(), false, false},
        {"no vat", head + "<registration-id>J40//</registration-id></company>", "J40", "", QDate(), false, false},
        {"vat number", head + "<vat>7</vat></company>", "", "", QDate(), true, false},
        {"vat x", head + "<vat>x</vat></company>", "", "", QDate(), false, true},
        {"bad year", head + "<registration-id>J40/1/20x5</registration-id></company>", "", "", QDate(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CuiOpenApiResult r;
        if (c.error) {
            EXPECT_THROW(TfrmCuiOpenApi::readAnswer(QByteArray::fromStdString(c.xml), r), kvo::db::DbError);
            continue;
        }
        TfrmCuiOpenApi::readAnswer(QByteArray::fromStdString(c.xml), r);
        EXPECT_EQ(r.raspunsCui, "123");
        EXPECT_EQ(r.raspunsNume, "Firma");
        EXPECT_EQ(r.raspunsJ, c.j);
        EXPECT_EQ(r.raspunsNr, c.nr);
        EXPECT_EQ(r.raspunsData, c.data);
        EXPECT_EQ(r.raspunsPlatitoareTVA, c.vat);
    }
    // An entity of the document is not fetched from outside.
    CuiOpenApiResult r;
    TfrmCuiOpenApi::readAnswer("<?xml version='1.0'?><!DOCTYPE company [<!ENTITY ext SYSTEM 'file:///etc/passwd'>"
                               "<!ENTITY loc 'Sediu'>]><company><name>A&ext;B</name><address>&loc; 1</address></company>",
                               r);
    // On Unix systems that file has an entry for root, so the word would turn up in the name if
    // the external entity had been loaded.
    EXPECT_FALSE(r.raspunsNume.contains("root"));
    EXPECT_FALSE(r.raspunsAdresa.contains("root"));
}

TEST_F(PartnerLookups, CompanyLookupFailuresSayWhatHappened) {
    companies["500"] = "<company><cif>500</cif><name>Cinci Sute</name></company>";
    // The name element is closed but company is closed without cif; the entry is answered with
    // status 200, yet the lookup must report it like an unknown code.
    companies["bad"] = "<company><name>neterminat</company>";
    // The question mark has to be percent-encoded by the client. Sent raw, it would start the
    // query, the path would end at "12" and the route with ".xml" would not match.
    companies["12?x"] = "<company><cif>12?x</cif><name>Semn</name></company>";
    TfrmCuiOpenApi* dlg = frmCuiOpenApi();
    struct Case {
        QString code;
        QString message;  // empty: found
    };
    const QList<Case> cases = {
        {"500", ""}, {"404", "CUI 404 negasit!"}, {"bad", "CUI bad negasit!"}, {"12?x", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        services.clear();
        CuiOpenApiResult r;
        // A leftover value from an earlier lookup; after a failure it must be empty, which shows
        // that the result is cleared and not just left alone.
        r.raspunsNume = "ramas";
        if (c.message.isEmpty()) {
            dlg->CuiOpenAPI(c.code, r);
            EXPECT_EQ(r.raspunsCui, c.code);
            EXPECT_TRUE(services.messages.isEmpty());
        } else {
            EXPECT_THROW(dlg->CuiOpenAPI(c.code, r), kvo::db::Abort);
            EXPECT_EQ(services.texts(), (QStringList{c.message}));
            EXPECT_EQ(r.raspunsMsgErr, c.message);
            EXPECT_EQ(r.raspunsNume, "");
        }
    }
    // A refused port is a transport error, not an unknown code.
    const QString url = server.url();
    server.stop();
    services.clear();
    CuiOpenApiResult r;
    EXPECT_THROW(dlg->CuiOpenAPI("500", r), kvo::db::Abort);
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages.first().text.startsWith("Serviciul de date ale firmelor nu raspunde"));
    // Without the address nothing is sent.
    setService("openapi_firme", QString());
    services.clear();
    EXPECT_THROW(dlg->CuiOpenAPI("500", r), kvo::db::Abort);
    EXPECT_EQ(services.messages.size(), 1);
    (void)url;
}

TEST_F(PartnerLookups, OpenApiOnTheCardFoldsLettersAndCopiesTheTickedValues) {
    // The name mixes comma-below and cedilla forms of the Romanian letters, and both must fold to
    // S and T. É is not Romanian and has to stay as it is.
    companies["15000009"] =
        "<company><cif>15000009</cif><name>ȘTEFĂNESCU Şerban ŢARĂ Émile</name><address>Str. Țării</address>"
        "<city>Brașov</city><phone>0268</phone><registration-id>J08/12/2009</registration-id><state>Brașov</state>"
        "<vat>1</vat><zip>500001</zip></company>";
    companies["16000007"] = "<company><cif>16000007</cif><name>A Doua</name></company>";
    TfrmPartenerForma* card = cardOn("Gresit CUI SRL");
    card->ds.edit();
    card->ds.field("cod_cci").setValue(Value(QStringLiteral("RO15000009")));
    // Posting puts the card back in Browse, so the lookup starts from a saved code and not from an
    // open edit.
    card->ds.post();
    TfrmCuiOpenApi* dlg = frmCuiOpenApi();
    // The checks are queued before the click because the dialog is modal: btnOpenApiClick returns
    // only once this callback has closed it.
    whenShown(dlg, [dlg] {
        EXPECT_EQ(dlg->cxTextEdit4Nume->text(), QString::fromUtf8("STEFANESCU Serban TARA Émile"));
        EXPECT_EQ(dlg->cxTextEdit6_1J->text(), "J08");
        EXPECT_EQ(dlg->cxDateEdit6_3Data->text(), "01.01.2009");
        EXPECT_TRUE(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked());
        dlg->cxButton2->click();
    });
    card->btnOpenApiClick();
    // Accepting the dialog only fills the fields and leaves the row in Edit, so the user still
    // decides whether to post. That is why the test can undo it with cancelEdit.
    EXPECT_EQ(card->ds.state(), DatasetState::Edit);
    EXPECT_EQ(card->ds.field("partener").asString(), QString::fromUtf8("STEFANESCU Serban TARA Émile"));
    EXPECT_EQ(card->ds.field("cod_cci").asString(), "RO15000009");
    EXPECT_EQ(card->ds.field("adresa").asString(), "Str. Tarii");
    EXPECT_EQ(card->ds.field("reg_comert_jud").asString(), "J08");
    EXPECT_EQ(card->ds.field("reg_comert_data").asDate(), QDate(2009, 1, 1));
    EXPECT_TRUE(card->ds.field("da_nu_platitor_tva").asBool());
    EXPECT_EQ(card->ds.field("judet_ro").asString(), "");  // not ticked at first
    card->ds.cancelEdit();

    // A second lookup shows only its own answer.
    card->ds.edit();
    card->ds.field("cod_cci").setValue(Value(QStringLiteral("16000007")));
    card->ds.post();
    whenShown(dlg, [dlg] {
        EXPECT_EQ(dlg->cxTextEdit4Nume->text(), "A Doua");
        EXPECT_EQ(dlg->cxTextEdit2Adresa->text(), "");
        EXPECT_EQ(dlg->cxDateEdit6_3Data->text(), "");
        EXPECT_FALSE(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked());
        // Rejecting must copy nothing, so the card is expected in Browse afterwards and not in
        // Edit.
        dlg->reject();
    });
    card->btnOpenApiClick();
    EXPECT_EQ(card->ds.state(), DatasetState::Browse);
}

// ---------------------------------------------------------------- Ministry of Finance

TEST_F(PartnerLookups, MinistryFormsAreSubmittedAsABrowserWould) {
    struct Case {
        const char* name;
        std::string form;
        std::string expected;
    };
    // The GET form's own "x=1" is missing from the expected text because a browser replaces the
    // action's query with the fields. The unticked neticat is not sent, a named submit button is,
    // and the unnamed one of the POST form is not. Upper case sorts before lower case, hence B1
    // and COD in front.
    const QList<Case> cases = {
        {"get", formPage, "GET B1=VIZUALIZARE captcha=null cod=12345674"},
        {"post",
         "<html><body><form ACTION='/apps/cauta' Method='POST'><input type='hidden' name='captcha' value='null'>"
         "<INPUT TYPE='TEXT' NAME='COD'><input type='checkbox' name='bifat' checked value='da'>"
         "<input type='SUBMIT' value='Cauta'></form></body></html>",
         "POST COD=12345674 bifat=da captcha=null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        formPage = c.form;
        // Starts the count afresh for each form, so that 1 below means this form was sent exactly
        // once.
        submissions = 0;
        MfinResult r;
        frmProcedures()->CuiMfin("12345674", r);
        EXPECT_EQ(r.errMsg, "");
        EXPECT_TRUE(r.esteOk);
        EXPECT_EQ(submissions, 1);
        // Parameters arrive sorted by name; the method first.
        EXPECT_EQ(submitted, c.expected);
        EXPECT_EQ(r.partener, "FIRMA MINISTER SRL");
        EXPECT_EQ(r.nrRegCom, "J12/345/2007");
        EXPECT_EQ(r.taxaPeValoareaAdaugata, QDate(2010, 7, 1));
        // Dates are read day first: "01-02-2003" is 1 February, not 2 January.
        EXPECT_EQ(r.impozitPeProfit, QDate(2003, 2, 1));
        EXPECT_FALSE(r.impozitPeVeniturileMicrointreprinderilor.isValid());  // "NU"
        EXPECT_EQ(r.dataInregistrariiUltimeiDeclaratii, QDate(2024, 3, 15));
    }
}

TEST_F(PartnerLookups, MinistryLateFormNotFoundShortTableAndLocale) {
    // The form comes on the second fetch.
    formLate = 1;
    MfinResult r;
    frmProcedures()->CuiMfin("12345674", r);
    EXPECT_TRUE(r.esteOk) << r.errMsg.toStdString();
    EXPECT_EQ(pageFetches, 2);
    // Never: the connection message.
    formLate = 100;
    frmProcedures()->CuiMfin("12345674", r);
    EXPECT_EQ(r.errMsg, kvo::mfin::kMsgConectare);
    formLate = 0;

    // One row twice: not found, after one re-submission.
    submissions = 0;
    resultLate = 100;
    frmProcedures()->CuiMfin("777", r);
    EXPECT_EQ(r.errMsg, "CUI 777 negasit!");
    // The same r was filled by a successful lookup earlier, so this also checks that esteOk is
    // reset.
    EXPECT_FALSE(r.esteOk);
    EXPECT_EQ(submissions, 2);
    // The result on the second try is read.
    submissions = 0;
    resultLate = 1;
    frmProcedures()->CuiMfin("12345674", r);
    EXPECT_TRUE(r.esteOk);
    EXPECT_EQ(submissions, 2);
    resultLate = 0;

    // A short table is refused with a message.
    resultPage = page({"A", "B", "C", "D", "E"});
    frmProcedures()->CuiMfin("12345674", r);
    EXPECT_FALSE(r.esteOk);
    EXPECT_TRUE(r.errMsg.contains("incomplet")) << r.errMsg.toStdString();

    // Dates with "-" or "/" under another locale; a text that is no date is an error.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto v = mfinValues("J12/345", "1/7/2010");
    resultPage = page(v);
    frmProcedures()->CuiMfin("12345674", r);
    EXPECT_TRUE(r.esteOk) << r.errMsg.toStdString();
    EXPECT_EQ(r.taxaPeValoareaAdaugata, QDate(2010, 7, 1));
    EXPECT_EQ(r.impozitPeProfit, QDate(2003, 2, 1));
    // Index 20 normally holds a date, so the bad text reaches the date parser, and the message
    // must quote it.
    v[20] = "ieri";
    resultPage = page(v);
    frmProcedures()->CuiMfin("12345674", r);
    EXPECT_FALSE(r.esteOk);
    EXPECT_TRUE(r.errMsg.contains("ieri"));
    // Without the address nothing is sent.
    setService("mfinante_infocodfiscal", QString());
    // Reset so that the 0 below proves the lookup stopped before fetching the page.
    pageFetches = 0;
    frmProcedures()->CuiMfin("12345674", r);
    EXPECT_FALSE(r.errMsg.isEmpty());
    EXPECT_EQ(pageFetches, 0);
}

TEST_F(PartnerLookups, MinistryDialogOnTheCardSplitsTheNumberAndTakesTheVatAnswer) {
    struct Case {
        std::string nrRegCom, tva;
        QString j, nr, data;
        bool platitor;
    };
    // A date in the tva value means a VAT payer and "NU" means none. The first case therefore
    // expects RO12345674 on the card and the second the bare 12345674; without a year the
    // registration date stays empty.
    const QList<Case> cases = {{"J40/1234/2005", "01.07.2010", "J40", "1234", "01.01.2005", true},
                               {"J40/1234", "NU", "J40", "1234", "", false}};
    TfrmPartenerForma* card = cardOn("Corect CUI SRL");
    TfrmCuiMinisterulFinantelorPublice* dlg = frmCuiMinisterulFinantelorPublice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nrRegCom);
        resultPage = page(mfinValues(c.nrRegCom, c.tva));
        // The callback takes its own copy of the case and runs while btnMFinanteVechiClick is
        // waiting for the dialog to close.
        whenShown(dlg, [dlg, c] {
            EXPECT_EQ(dlg->cxTextEdit1Cui->text(), "12345674");
            EXPECT_EQ(dlg->cxTextEdit6_1J->text(), c.j);
            EXPECT_EQ(dlg->cxTextEdit6_2Nr->text(), c.nr);
            EXPECT_EQ(dlg->cxDateEdit6_3Data->text(), c.data);
            EXPECT_EQ(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked(), c.platitor);
            dlg->cxCheckBox9PlatitoareTVA->setChecked(false);  // the answer is taken anyway
            dlg->cxButton2->click();
        });
        card->btnMFinanteVechiClick();
        EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("|").toStdString();
        EXPECT_EQ(card->ds.state(), DatasetState::Edit);
        EXPECT_EQ(card->ds.field("da_nu_platitor_tva").asBool(), c.platitor);
        EXPECT_EQ(card->ds.field("cod_cci").asString(), c.platitor ? "RO12345674" : "12345674");
        EXPECT_EQ(card->ds.field("partener").asString(), "FIRMA MINISTER SRL");
        EXPECT_EQ(card->ds.field("reg_comert_data").isNull(), c.data.isEmpty());
        // Throws the copied values away, so the second case starts from the stored partner and not
        // from the first answer.
        card->ds.cancelEdit();
    }
}

}  // namespace
