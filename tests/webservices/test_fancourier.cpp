// Fan Courier client against fake courier pages (http) and a fake login
// host (https, signed by the test's own certificate authority).
#include "courier_fake.h"
#include "platform/net/http.h"
#include "platform/net/json.h"
#include "platform/os/encoding.h"
#include "platform/os/log.h"
#include "webservices/u_awb.h"
#include "webservices/u_awbFanCourier.h"
#include "webservices/u_frmProc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kvo::awb::CourierError;
using kvo::awb::FanCourierClient;
using kvo::test::CourierFake;
using kvo::test::FakeReply;

namespace {

// Stock answer of the fake login. The token sits under data.token, and its value tok-123 is what
// the tests later look for in the Authorization headers.
const char* kTokenReply = "{\"status\":\"success\",\"data\":{\"token\":\"tok-123\",\"expiresAt\":\"2030-01-01\"}}";

// Holds two servers: `pages` plays the courier over plain http and `login` plays the token host
// over https. SetUp points the Fan Courier account and the client's login address at them, so a
// call through `proc` ends up in one or both, and the test then reads back what was received.
class FanCourierTest : public kvo::test::CourierTest {
protected:
    // These static functions hide the ones of the base class, so the base set-up has to be called
    // by hand. The certificates are made once and shared by the tests of the suite.
    static void SetUpTestSuite() {
        CourierTest::SetUpTestSuite();
        certs = new kvo::test::TestCertificates();
    }
    static void TearDownTestSuite() {
        delete certs;
        certs = nullptr;
        CourierTest::TearDownTestSuite();
    }
    void SetUp() override {
        CourierTest::SetUp();
        // A fatal failure here leaves SetUp before the https server is built from certificate
        // files that were not made, and the test body is not run.
        ASSERT_TRUE(certs->ok);
        login = std::make_unique<CourierFake<httplib::SSLServer>>(certs->serverCert().c_str(), certs->serverKey().c_str());
        login->reply("/login", {kTokenReply});
        // The login server's certificate is signed by the test's own authority, so without this
        // bundle the https handshake would be refused.
        kvo::net::setCaBundle(certs->caFile());
        // Must be read before the next line replaces it; TearDown puts this value back.
        oldLogin = FanCourierClient::loginUrl();
        FanCourierClient::setLoginUrl(login->local.url(QStringLiteral("/login"), QStringLiteral("https")));
        pointAccount(kvo::awb::kFanCourier, pages.hostPort());
        proc = frmProc();
    }
    // The login address and the CA bundle are static settings that outlive the fixture object, so
    // both are handed back here before the login server is destroyed.
    void TearDown() override {
        FanCourierClient::setLoginUrl(oldLogin);
        kvo::net::setCaBundle(QString());
        login.reset();
        CourierTest::TearDown();
    }
    // Runs f and returns the text of the CourierError it throws. An exception of an unrelated type
    // is not caught, so it reaches the test framework and fails the test instead of being compared
    // as text.
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const CourierError& e) {
            return e.message();
        }
        // Stands for "nothing was thrown". It equals none of the expected messages, so a call that
        // wrongly succeeds fails the comparison.
        return QStringLiteral("<fara eroare>");
    }
    // Thirty different values, so that two swapped columns show up in the uploaded file. Index and
    // number differ by one: f[0] is v1 and f[12] is v13.
    QStringList fields() {
        QStringList f;
        for (int i = 1; i <= 30; ++i) f << QStringLiteral("v%1").arg(i);
        return f;
    }
    // Spreads the list over the thirty text arguments, in order, and adds the account name last.
    // The list must have at least 30 items, because the indexes are not checked here.
    QString scrie(const QStringList& f) {
        return proc->fncFanCourierScrieAWB(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12],
                                           f[13], f[14], f[15], f[16], f[17], f[18], f[19], f[20], f[21], f[22], f[23],
                                           f[24], f[25], f[26], f[27], f[28], f[29], QStringLiteral("Sediu"));
    }
    // Gives an AWB number the records a deletion has to remove: one row in awb, and the number on
    // the lines of document 1001. The update overwrites the number those lines had before, so the
    // latest call owns them.
    void markLines(const QString& awb) {
        db().exec(QStringLiteral("insert into awb(awb, firma_curier, tip_flux_awb) values(:a, 'Fan Courier', 'trimitere')"),
                  {{QStringLiteral("a"), awb}});
        db().exec(QStringLiteral("update doc_poz set awb = :a, firma_curier = 'Fan Courier' where nr_doc = '1001'"),
                  {{QStringLiteral("a"), awb}});
    }
    // Packs two counts into one number: rows of awb in the tens, lines of doc_poz in the units.
    // After markLines it gives 13, that is 1 * 10 + 3; 0 means that both tables have let go of the
    // number. The AWB is pasted straight into the SQL, so it must not contain a quote.
    qint64 recorded(const QString& awb) {
        return count(QStringLiteral("select (select count(*) from awb where awb = '%1') * 10 + "
                                    "(select count(*) from doc_poz where awb = '%1')").arg(awb));
    }

    inline static kvo::test::TestCertificates* certs = nullptr;
    CourierFake<> pages;
    // A pointer, unlike `pages`, because its constructor needs the certificate files, which are
    // checked only in SetUp.
    std::unique_ptr<CourierFake<httplib::SSLServer>> login;
    QString oldLogin;
    TfrmProc* proc = nullptr;
};

}  // namespace

// When the county is Bucuresti, in whatever case, the town sent is Bucuresti, even if the town
// given is a sector or is missing. The county is not trimmed: with the trailing blank of the last
// case it no longer matches, and Sector 4 goes out as given.
TEST_F(FanCourierTest, CsvFileUploadWithTheBucharestRule) {
    pages.reply("/import_awb_integrat.php", {"1,2199912345,OK", "text/plain"});
    struct Case {
        QString county, town, expectedTown;
    } cases[] = {
        {QStringLiteral("Bucuresti"), QStringLiteral("Sector 1"), QStringLiteral("Bucuresti")},
        {QStringLiteral("BUCURESTI"), QStringLiteral("sector 2"), QStringLiteral("Bucuresti")},
        {QStringLiteral("bUcUrEsTi"), QString(), QStringLiteral("Bucuresti")},
        {QStringLiteral("Ilfov"), QStringLiteral("Voluntari"), QStringLiteral("Voluntari")},
        {QStringLiteral("Bucuresti "), QStringLiteral("Sector 4"), QStringLiteral("Sector 4")},
    };
    for (const Case& c : cases) {
        // Forgets the requests of the previous case, so that exactly one is expected below. The
        // reply set before the loop stays in force.
        pages.clear();
        QStringList f = fields();
        f[12] = QStringLiteral("carti, reviste");           // a comma in a value
        f[13] = QString::fromUtf8("Firma \"Ștefan\" SRL");  // quotes and comma-below letters
        f[18] = c.county;
        f[19] = c.town;
        EXPECT_EQ(scrie(f), QStringLiteral("1,2199912345,OK"));
        const auto seen = pages.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].path, "/import_awb_integrat.php");
        // The vectors are compared in order, so this fixes the sequence of the form parts as well
        // as their names.
        EXPECT_EQ(seen[0].partNames(), (std::vector<std::string>{"username", "client_id", "user_pass", "fisier"}));
        EXPECT_EQ(seen[0].part("username"), "kvo.demo");
        EXPECT_EQ(seen[0].part("client_id"), "7032158");
        EXPECT_EQ(seen[0].part("user_pass"), "parola-fan");

        // From here on f describes the expected row: the list that was sent, with the town alone
        // replaced. The other 29 values must therefore arrive unchanged.
        f[19] = c.expectedTown;
        QStringList quoted;
        // The expected row is quoted with the program's own function, so the two literal searches
        // further down are what pins the quoting itself.
        for (const QString& v : f) quoted << kvo::awb::fncKvosirCSV(v);
        // The file opens with a line of 29 commas, which is thirty empty columns, followed by the
        // data row. Both lines end in CR LF, and the account name is not among the columns.
        QByteArray expected = QByteArray(29, ',') + "\r\n" + kvo::os::encodeWindows1250(quoted.join(',')) + "\r\n";
        EXPECT_EQ(QByteArray::fromStdString(seen[0].part("fisier")), expected) << c.county.toStdString();
        // Windows-1250: S with cedilla (0xAA), the quote doubled, the comma kept inside its field.
        EXPECT_NE(expected.indexOf("\"Firma \"\"\xaa" "tefan\"\" SRL\""), -1);
        EXPECT_NE(expected.indexOf(",\"carti, reviste\","), -1);
    }
    // The files stay in the temporary folder under duvko<time>awb.csv.
    const QStringList files = QDir(tmp()).entryList({QStringLiteral("duvko*awb.csv")}, QDir::Files);
    // A lower bound and not five: the name is made from the time, so two quick cases could end up
    // with the same one.
    EXPECT_GE(files.size(), 1);
    // The sample name fixes the length: 5 characters of duvko, 17 digits from the year down to the
    // milliseconds, and 7 of awb.csv, together 29.
    for (const QString& name : files) EXPECT_EQ(name.size(), int(QStringLiteral("duvko20250310101010123awb.csv").size()));
}

TEST_F(FanCourierTest, LoginRepliesAndTheCertificate) {
    // The blank and the ampersand would be altered or would split the value in a form body that
    // was not encoded properly; the password must arrive as p&2.
    EXPECT_EQ(proc->GetTokenFanCourierApi(QStringLiteral("u 1"), QStringLiteral("p&2")), QStringLiteral("tok-123"));
    // The token is returned and also kept in this field.
    EXPECT_EQ(proc->vTokenFanCourier, QStringLiteral("tok-123"));
    auto seen = login->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].partNames(), (std::vector<std::string>{"username", "password"}));
    EXPECT_EQ(seen[0].part("password"), "p&2");

    // Two kinds of failure with different texts: a reply that is not JSON at all, and valid JSON
    // without a usable data.token. A null token and an array at the top level belong to the second
    // kind.
    struct Case {
        std::string reply;
        QString error;
    } cases[] = {
        {"<html>busy</html>", QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid")},
        {"{\"status\":\"error\",\"message\":\"Unauthorized\"}",
         QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Raspunsul nu contine data.token")},
        {"{\"data\":{\"token\":null}}", QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Raspunsul nu contine data.token")},
        {"[1,2]", QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Raspunsul nu contine data.token")},
    };
    for (const Case& c : cases) {
        login->reply("/login", {c.reply});
        EXPECT_EQ(errorOf([&] { proc->GetTokenFanCourierApi(QStringLiteral("u"), QStringLiteral("p")); }), c.error);
    }

    // A certificate authority the program does not trust: refused, nothing else sent.
    login->reply("/login", {kTokenReply});
    // The login server keeps its certificate from the first authority while the client now trusts
    // another one. The good token reply is set again just above, so the certificate is the one
    // reason left for a failure.
    kvo::net::setCaBundle(certs->caFile("b-"));
    // A working answer for the creation: if the login went through, the request would be recorded
    // by `pages` and the last check would fail.
    pages.reply("/intern-awb", {"{\"response\":[]}"});
    try {
        proc->fncFanCourierScrieAWBApi(QStringLiteral("Sediu"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                       {}, {}, {}, 0, 1, 1, 0, 0, 0, 0, 0);
        ADD_FAILURE() << "untrusted certificate accepted";
    } catch (const kvo::net::HttpError& e) {
        // 60 is libcurl's code for a peer certificate that could not be verified. This tells the
        // refusal apart from a connection that failed for another reason.
        EXPECT_EQ(e.curlCode(), 60);
    }
    EXPECT_TRUE(pages.requests().empty());
}

// Follows one creation from login to shipment: the account's user name goes to the login host, the
// token comes back, and the shipment is posted with it as a Bearer header. The courier's reply is
// returned to the caller word for word.
TEST_F(FanCourierTest, RestCreationSendsTheDatabaseBody) {
    pages.reply("/intern-awb", {"{\"response\":[{\"awbNumber\":\"7000123\"}]}"});
    // The county BUCURESTI with the town Sector 6 puts the Bucharest rule to work here too: the
    // body must carry Bucuresti as locality. The 100 among the closing numbers is the declared
    // value checked at the end.
    const QString reply = proc->fncFanCourierScrieAWBApi(
        QStringLiteral("Sediu"), QStringLiteral("Standard"), QString(), QString(), QStringLiteral("sender"), QString(),
        QStringLiteral("obs"), QStringLiteral("acte"), QStringLiteral("Ion Pop"), QStringLiteral("Ion"),
        QStringLiteral("0722"), QString(), QStringLiteral("BUCURESTI"), QStringLiteral("Sector 6"), QStringLiteral("Unirii"),
        QStringLiteral("1"), QStringLiteral("060011"), QString(), QString(), QString(), 0, 1, 1.5, 0, 100, 1, 2, 3);
    EXPECT_EQ(reply, QStringLiteral("{\"response\":[{\"awbNumber\":\"7000123\"}]}"));
    EXPECT_EQ(proc->vTokenFanCourier, QStringLiteral("tok-123"));
    EXPECT_EQ(login->requests().at(0).part("username"), "kvo.demo");
    const auto seen = pages.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    // The length must count the encoded bytes of the body, which is what size() of the received
    // string gives.
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(seen[0].body.size()));
    const kvo::net::Json body = kvo::net::parseJson(QByteArray::fromStdString(seen[0].body));
    EXPECT_EQ(body["clientId"], 7032158);
    EXPECT_EQ(body["shipments"][0]["recipient"]["address"]["locality"], "Bucuresti");
    EXPECT_DOUBLE_EQ(body["shipments"][0]["info"]["declaredValue"].get<double>(), 100.0);
}

TEST_F(FanCourierTest, LabelsAreSavedOnlyWhenTheyArePdf) {
    // Holds control bytes and bare line feeds, so a label that was decoded as text or had its line
    // ends converted on the way to disk would not compare equal.
    const std::string pdf = std::string("%PDF-1.4\n\x01\x02 binary\n%%EOF");
    pages.reply("/awb/label", {pdf, "application/pdf"});
    // The AWB contains blanks and an ampersand. Left unescaped in the address, the ampersand would
    // end the awbs[] parameter early; the parameters compared below show it arriving whole.
    const QString path = proc->fncFanCourierPrintAWBApi(QStringLiteral("2199 & 1"), QStringLiteral("Sediu"), QStringLiteral("A6"));
    EXPECT_EQ(path, tmp() + QStringLiteral("awb.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::fromStdString(pdf));
    // The same QFile is opened again after the refused label, and an open QFile cannot be opened a
    // second time.
    f.close();
    auto seen = pages.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].params, (kvo::test::Params{{"clientId", "7032158"}, {"awbs[]", "2199 & 1"}, {"pdf", "1"},
                                                 {"language", "ro"}, {"format", "A6"}}));
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-123");

    // The courier's refusal is raised with its text; the earlier label stays.
    pages.reply("/awb/label", {"{\"status\":\"error\",\"message\":\"AWB inexistent\"}"});
    EXPECT_EQ(errorOf([&] { proc->fncFanCourierPrintAWBApi(QStringLiteral("9"), QStringLiteral("Sediu"), QStringLiteral("A4")); }),
              QStringLiteral("Mesaj de la FanCourier la eticheta AWB=9: {\"status\":\"error\",\"message\":\"AWB inexistent\"}"));
    // Read again from disk: the refusal must have been recognised before anything was written over
    // awb.pdf.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::fromStdString(pdf));
    f.close();

    // File interface.
    pages.clear();
    // The older interface posts the account's data as form parts instead of using a token, but
    // saves its label under the same awb.pdf.
    pages.reply("/view_awb_integrat_pdf.php", {pdf, "application/pdf"});
    EXPECT_EQ(proc->fncFanCourierPrintAWB(QStringLiteral("2199"), QStringLiteral("Sediu")), tmp() + QStringLiteral("awb.pdf"));
    seen = pages.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].partNames(), (std::vector<std::string>{"nr", "username", "user_pass", "client_id"}));
    EXPECT_EQ(seen[0].part("nr"), "2199");
    pages.reply("/view_awb_integrat_pdf.php", {"Eroare autentificare", "text/html"});
    EXPECT_EQ(errorOf([&] { proc->fncFanCourierPrintAWB(QStringLiteral("2199"), QStringLiteral("Sediu")); }),
              QStringLiteral("Mesaj de la FanCourier la eticheta AWB=2199: Eroare autentificare"));
}

// A deletion counts as done when the reply is exactly the AWB number, a blank and DELETED. Another
// line end, blank or letter case leaves the records in place and shows the courier's text to the
// user.
TEST_F(FanCourierTest, FileDeletion) {
    struct Case {
        std::string reply;
        bool ok;
    } cases[] = {
        {"FD1 DELETED", true},
        {"FD2 DELETED\r\n", false},  // a trailing line break
        {"FD3 DELETED ", false},       // a trailing blank
        {"FD4 DELETED\n", false},
        {" FD5 DELETED", false},
        {"FD6 NOT DELETED", false},
        {"FD7 deleted", false},
        {"", false},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Numbers start at FD1 and follow the order of the table. The replies have the number
        // written into them, so a case inserted in the middle means renumbering those after it.
        const QString awb = QStringLiteral("FD%1").arg(++i);
        // Moves the lines of document 1001 to the new number, so each case starts from 13 whatever
        // the previous one left behind.
        markLines(awb);
        services.clear();
        pages.clear();
        pages.reply("/delete_awb_integrat.php", {c.reply, "text/plain"});
        const QString result = proc->fncFanCourierStergeAWB(awb, QStringLiteral("Sediu"));
        const auto seen = pages.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].partNames(), (std::vector<std::string>{"AWB", "username", "user_pass", "client_id"}));
        EXPECT_EQ(seen[0].part("AWB"), awb.toStdString());
        if (c.ok) {
            EXPECT_EQ(result, QStringLiteral("OK"));
            EXPECT_EQ(recorded(awb), 0) << c.reply;
            EXPECT_TRUE(services.texts().isEmpty());
        } else {
            EXPECT_EQ(result, QStringLiteral("Eroare la stergere AWB = ") + awb);
            // Still one awb row and three document lines: a refused deletion must not touch the
            // database.
            EXPECT_EQ(recorded(awb), 13) << c.reply;
            // The reply is shown untrimmed, so a trailing blank or line break is part of the
            // expected text.
            EXPECT_EQ(services.texts(), QStringList{QStringLiteral("mesaj de la FanCourier la stergerea AWB=") +
                                             QString::fromStdString(c.reply)});
        }
    }
}

// A long reply is cut for the box and kept whole in the log; a reply over
// the couriers' size cap is not read at all.
TEST_F(FanCourierTest, LongDeletionReplyIsCutAndLogged) {
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("jurnal.log"));
    // Sends the log to a folder of this test, so the file can be searched for the whole message.
    kvo::os::setLogFile(log);
    // 3 MiB of x and 13 characters of tags, 3145741 in all: far too long for a message box but
    // well below the 16 MiB cap, so it is read in full.
    const std::string reply = "<html>" + std::string(3 * 1024 * 1024, 'x') + "</html>";
    pages.reply("/delete_awb_integrat.php", {reply, "text/html"});
    EXPECT_EQ(proc->fncFanCourierStergeAWB(QStringLiteral("FL1"), QStringLiteral("Sediu")),
              QStringLiteral("Eroare la stergere AWB = FL1"));
    ASSERT_EQ(services.texts().size(), 1);
    const QString shown = services.texts().at(0);
    // The cut is measured on the complete message, prefix included: 40 characters plus the reply
    // give 3145781, the number the closing note must name.
    const QString whole = QStringLiteral("mesaj de la FanCourier la stergerea AWB=") + QString::fromStdString(reply);
    // The 200 extra characters leave room for the closing note, which includes the path of the
    // log.
    EXPECT_LE(shown.size(), kvo::os::kReadableMessageChars + 200);
    EXPECT_TRUE(shown.startsWith(whole.left(kvo::os::kReadableMessageChars)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("... (mesaj scurtat: %1 caractere; textul intreg este in jurnalul %2)")
                                   .arg(whole.size())
                                   .arg(QDir::toNativeSeparators(log))))
        << shown.right(200).toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(whole.toUtf8()));
    // Lets go of the log file before logDir is destroyed at the end of the test and removes its
    // folder.
    kvo::os::setLogFile(QString());

    services.clear();
    // 17 MiB is 17825792 bytes, above the limit of 16777216 named in the error. The failure comes
    // as an HttpError, not as a refusal by the courier.
    pages.reply("/delete_awb_integrat.php", {std::string(17 * 1024 * 1024, 'y'), "text/plain"});
    try {
        proc->fncFanCourierStergeAWB(QStringLiteral("FL2"), QStringLiteral("Sediu"));
        ADD_FAILURE() << "no error";
    } catch (const kvo::net::HttpError& e) {
        EXPECT_TRUE(e.isTooLarge());
        EXPECT_TRUE(e.message().contains(QStringLiteral("depaseste 16777216 octeti"))) << e.what();
    }
    // The call ended in an exception, so no message box was shown on the way.
    EXPECT_TRUE(services.texts().isEmpty());
}

// The REST reply is also matched as exact text. A reply that means the same as JSON but has other
// spacing, member order or an extra member counts as a refusal, and the records stay.
TEST_F(FanCourierTest, RestDeletion) {
    struct Case {
        std::string reply;
        bool ok;
    } cases[] = {
        {"{\"status\":\"success\",\"data\":\"AWB-ul a fost sters cu succes\"}", true},
        // the same content spaced otherwise, or followed by a line break
        {"{ \"status\" : \"success\",\n \"data\" : \"AWB-ul a fost sters cu succes\" }\n", false},
        {"{\"status\":\"success\",\"data\":\"AWB-ul a fost sters cu succes\"}\n", false},
        // a success of another text, members in another order, a third member
        {"{\"status\":\"success\",\"data\":\"AWB-ul nu exista\"}", false},
        {"{\"status\":\"success\"}", false},
        {"{\"data\":\"AWB-ul a fost sters cu succes\",\"status\":\"success\"}", false},
        {"{\"status\":\"success\",\"data\":\"AWB-ul a fost sters cu succes\",\"warning\":\"x\"}", false},
        {"{\"status\":\"error\",\"message\":\"AWB-ul nu poate fi sters\"}", false},
        {"AWB sters", false},
        {"{\"data\":\"success\"}", false},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString awb = QStringLiteral("RD%1").arg(++i);
        markLines(awb);
        services.clear();
        pages.clear();
        pages.reply("/awb", {c.reply});
        const QString result = proc->fncFanCourierStergeAWBApi(awb, QStringLiteral("Sediu"));
        const auto seen = pages.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "DELETE");
        // The deletion carries its data in the query, client number first; the comparison includes
        // the order.
        EXPECT_EQ(seen[0].params, (kvo::test::Params{{"clientId", "7032158"}, {"awb", awb.toStdString()}}));
        EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-123");
        if (c.ok) {
            EXPECT_EQ(result, QStringLiteral("OK"));
            EXPECT_EQ(recorded(awb), 0);
        } else {
            EXPECT_EQ(result, QStringLiteral("Eroare la stergere AWB = ") + awb);
            EXPECT_EQ(recorded(awb), 13) << c.reply;
            EXPECT_EQ(services.texts(), QStringList{QStringLiteral("mesaj de la FanCourier la stergerea AWB=") +
                                             QString::fromStdString(c.reply)});
        }
    }
}

// An unknown account name has to be reported from the account lookup, before the network is used,
// by the file and the REST calls alike.
TEST_F(FanCourierTest, MissingAccountSendsNothing) {
    const QString expected = QStringLiteral("Nu exista contul 'Alt cont' al firmei 'Fan Courier' in firma_servicii_web.");
    EXPECT_EQ(errorOf([&] { proc->fncFanCourierStergeAWB(QStringLiteral("1"), QStringLiteral("Alt cont")); }), expected);
    EXPECT_EQ(errorOf([&] { proc->fncFanCourierStergeAWBApi(QStringLiteral("1"), QStringLiteral("Alt cont")); }), expected);
    EXPECT_EQ(errorOf([&] { proc->fncFanCourierPrintAWB(QStringLiteral("1"), QStringLiteral("Alt cont")); }), expected);
    EXPECT_TRUE(pages.requests().empty());
    // The REST deletion would otherwise begin by fetching a token, so an empty list here shows
    // that the account is looked up before the login.
    EXPECT_TRUE(login->requests().empty());
}

TEST_F(FanCourierTest, SilentCourierEndsInTheTimeOutAndWritesNothing) {
    // The same 300 is passed to expectTimeOuts below; the two must be changed together.
    kvo::test::ShortCourierTimeouts shortWait(300);
    kvo::test::SilentServer silent;
    // Moves the account alone. The login address still leads to the fake that answers, so the REST
    // calls obtain a token and then wait on the silent host.
    pointAccount(kvo::awb::kFanCourier, silent.hostPort());
    markLines(QStringLiteral("SIL1"));
    // Taken after markLines, so the row for SIL1 is included and the later comparison shows rows
    // added by a creation.
    const qint64 notes = count(QStringLiteral("select count(*) from awb"));
    const QString base = QStringLiteral("http://") + silent.hostPort();
    const QString silentLogin = base + QStringLiteral("/login");
    // Each entry has a name for the trace, the call, and the address it must be waiting on. Those
    // of the REST label and deletion include the encoded query, where awbs[] appears as
    // awbs%5B%5D.
    const std::vector<kvo::test::SilentCall> calls = {
        {"file creation", [&] { scrie(fields()); }, base + QStringLiteral("/import_awb_integrat.php")},
        {"file label", [&] { proc->fncFanCourierPrintAWB(QStringLiteral("SIL1"), QStringLiteral("Sediu")); },
         base + QStringLiteral("/view_awb_integrat_pdf.php")},
        {"file deletion", [&] { proc->fncFanCourierStergeAWB(QStringLiteral("SIL1"), QStringLiteral("Sediu")); },
         base + QStringLiteral("/delete_awb_integrat.php")},
        {"REST creation",
         [&] {
             proc->fncFanCourierScrieAWBApi(QStringLiteral("Sediu"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                            {}, {}, {}, {}, 0, 1, 1, 0, 0, 0, 0, 0);
         },
         base + QStringLiteral("/intern-awb")},
        {"REST label", [&] { proc->fncFanCourierPrintAWBApi(QStringLiteral("SIL1"), QStringLiteral("Sediu"), QStringLiteral("A4")); },
         base + QStringLiteral("/awb/label?clientId=7032158&awbs%5B%5D=SIL1&pdf=1&language=ro&format=A4")},
        {"REST deletion", [&] { proc->fncFanCourierStergeAWBApi(QStringLiteral("SIL1"), QStringLiteral("Sediu")); },
         base + QStringLiteral("/awb?clientId=7032158&awb=SIL1")},
        {"login",
         [&] {
             // This entry has to stay last: it moves the login itself to the silent server, and a
             // REST call made after it would time out at the login instead of at its own address.
             // TearDown restores the address.
             FanCourierClient::setLoginUrl(silentLogin);
             proc->fncFanCourierStergeAWBApi(QStringLiteral("SIL1"), QStringLiteral("Sediu"));
         },
         silentLogin},
    };
    // One at a time, and after each nothing written.
    for (const kvo::test::SilentCall& c : calls) {
        SCOPED_TRACE(c.what);
        // A list of one, so that the checks below run after each call and a failure names the call
        // that caused it.
        kvo::test::expectTimeOuts({c}, 300);
        // A deletion without an answer must not be taken as done: the awb row and the three lines
        // remain.
        EXPECT_EQ(recorded(QStringLiteral("SIL1")), 13);
        EXPECT_EQ(count(QStringLiteral("select count(*) from awb")), notes);
        // A label request that times out must not leave an empty or partial file behind.
        EXPECT_FALSE(QFile::exists(tmp() + QStringLiteral("awb.pdf")));
        EXPECT_TRUE(services.texts().isEmpty());
    }
}
