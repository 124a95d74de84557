// The exchange-log hooks of the procedure library: only Tina exchanges are
// stored with o_genereaza_log_tina, with the credentials masked.
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "fake_report_service.h"
#include "kvo_dm_fixture.h"
#include "local_server.h"
#include "platform/db/errors.h"
#include "platform/os/shell.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>

using kvo::fake::LocalServer;
using namespace kvo::net;

namespace {

// Stands in for the export's credentials argument. The type name "auth" and the field name
// "password" matter, because the masking looks for a password inside an auth element.
class TinaAuth : public SoapStruct {
public:
    SoapField<QString> username;
    SoapField<QString> password;
    QString soapTypeName() const override { return QStringLiteral("auth"); }
    void writeSoapFields(SoapWriter& w) const override {
        w.field(QStringLiteral("username"), username);
        w.field(QStringLiteral("password"), password);
    }
};

// Four lines, each ended by a bare LF, so the test can see the log turn them into CR LF.
const std::string kTinaAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
    "<SOAP-ENV:Body><ns1:docPlataCancelResponse xmlns:ns1=\"urn:KvoTinaImport\"><return><errorCode>0</errorCode>"
    "<message>ok</message></return></ns1:docPlataCancelResponse></SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";

// Fixture that runs a local Tina server and a form whose proxies can be pointed at it. A call
// fires the form's hooks, which write to log_tina in the company database, and logRows reads the
// result back.
class ProceduresHooksTest : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        // The tests count rows and address them by position, so rows left by an earlier test would
        // shift the results.
        dbs->exec(dbs->company(), "delete from log_tina");
        // The handler runs on the server's thread, which is why the counter it raises is atomic.
        auto answer = [this](const httplib::Request&, httplib::Response& res) {
            ++tinaCalls;
            res.set_content(kTinaAnswer, "text/xml; charset=utf-8");
        };
        // The two paths differ in whether they contain "tina/plugins", the part of the address
        // that decides if requests are logged as well as responses.
        tina.server.Post("/tina/plugins/KvoTinaImport/ws", answer);
        tina.server.Post("/tina/import/ws", answer);
        tina.start();
        frm = std::make_unique<TfrmProcedures>();
        // These three fields identify the document; the hooks copy them into the data_doc, tip_doc
        // and nr_doc columns of each logged row.
        frm->lclDataDoc = QDate(2025, 3, 5);
        frm->lclTipDoc = QStringLiteral("OP");
        frm->lclNrDoc = QStringLiteral("00017");
    }
    void TearDown() override {
        // The form goes first, while the database and the server it uses still exist; the server
        // is stopped before the counter its handler uses is destroyed.
        frm.reset();
        tina.stop();
        DmTest::TearDown();
    }

    // Calls Tina through HTTPRIO1 the way the export does.
    void callTina(const QString& path) {
        SoapBinding b;
        b.namespaceUri = QStringLiteral("urn:KvoTinaImport");
        b.style = SoapStyle::RpcEncoded;
        b.soapAction = QStringLiteral("urn:KvoTinaImport#%operationName%");
        frm->HTTPRIO1.setBinding(b);
        frm->HTTPRIO1.setAddress(tina.url(path));
        TinaAuth auth;
        auth.username = QStringLiteral("tina_user");
        // The < and & have to be escaped in the XML, so the masking is tried on a password whose
        // sent form differs from its plain one.
        auth.password = QStringLiteral("s3cret<&");
        SoapCall call(QStringLiteral("docPlataCancel"));
        call.arg(QStringLiteral("auth"), auth).arg(QStringLiteral("documentId"), QStringLiteral("D-17"));
        // The hooks run inside invoke, so an error raised by the logging comes out of this call.
        frm->HTTPRIO1.invoke(call);
    }

    // Sorting by id gives the order of insertion. In each row, index 0 is the direction (C
    // request, R response), 1 the text, 2 the date as yyyy-mm-dd or empty for null, 3 the document
    // type and 4 its number.
    std::vector<std::vector<std::string>> logRows() const {
        return dbs->rows(dbs->company(),
                         "select tip_cerere, cerere, coalesce(to_char(data_doc, 'yyyy-mm-dd'), ''), tip_doc, nr_doc "
                         "from log_tina order by id");
    }

    LocalServer<> tina;
    std::atomic<int> tinaCalls{0};
    std::unique_ptr<TfrmProcedures> frm;
};

}  // namespace

TEST_F(ProceduresHooksTest, TinaPluginAddressLogsBothDirectionsMasked) {
    callTina(QStringLiteral("/tina/plugins/KvoTinaImport/ws"));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "C");
    EXPECT_EQ(rows[1][0], "R");
    for (const auto& r : rows) {
        EXPECT_EQ(r[2], "2025-03-05");
        EXPECT_EQ(r[3], "OP");
        EXPECT_EQ(r[4], "00017");
    }
    const QString request = QString::fromStdString(rows[0][1]);
    EXPECT_TRUE(request.contains(QStringLiteral("<username xsi:type=\"xsd:string\">tina_user</username>"))) << rows[0][1];
    EXPECT_TRUE(request.contains(QStringLiteral("<password xsi:type=\"xsd:string\">*****</password>"))) << rows[0][1];
    // Searching for the unescaped beginning of the password catches a leak whether or not the rest
    // was escaped.
    EXPECT_FALSE(request.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(request.contains(QStringLiteral("<documentId xsi:type=\"xsd:string\">D-17</documentId>")));
    EXPECT_TRUE(request.endsWith(QStringLiteral("</SOAP-ENV:Envelope>\r\n")));

    // Every line of the answer ends with CR LF.
    const std::string& response = rows[1][1];
    EXPECT_EQ(QString::fromStdString(response).count(QStringLiteral("\r\n")), 4);
    // Equal counts of CR LF and of LF mean that no bare LF is left among the four lines.
    EXPECT_EQ(QString::fromStdString(response).count(QLatin1Char('\n')), 4);
    EXPECT_NE(response.find("<errorCode>0</errorCode>"), std::string::npos);
}

TEST_F(ProceduresHooksTest, OnlyTheMatchingAddressesAreLogged) {
    // "/tina/" without "tina/plugins": responses only.
    callTina(QStringLiteral("/tina/import/ws"));
    auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "R");

    // Report printing through HTTPRIO1 points it at the report service first: nothing is logged.
    kvo::fake::FakeReportService reports;
    reports.start();
    kvo::reportServerAddress = reports.hostAndPort();
    QTemporaryDir tmp;
    // Declared after tmp, so it is destroyed first: TMPDIR is restored before the folder is
    // deleted, even when an assertion leaves the test early. Its member saves the old value on
    // construction, which must come before the qputenv below.
    struct Restore {
        QByteArray tmpDir = qgetenv("TMPDIR");
        ~Restore() { qputenv("TMPDIR", tmpDir); }
    } restore;
    qputenv("TMPDIR", tmp.path().toLocal8Bit());  // the shell calls go to the fixture's services
    // Removes the response row logged above, so that an empty table proves the print added
    // nothing.
    dbs->exec(dbs->company(), "delete from log_tina");
    frm->printRaportDoiParam(QStringLiteral("T"), QString(), QStringLiteral("r"), QStringLiteral("a"), QStringLiteral("Open"), 1);
    EXPECT_TRUE(logRows().empty());

    // A named-document print goes through HTTPRIOPrintDoc while HTTPRIO1 still
    // names Tina: the proxy that fired is the report service's, nothing is logged.
    frm->HTTPRIO1.setAddress(tina.url(QStringLiteral("/tina/plugins/KvoTinaImport/ws")));
    frm->printDocNume(QDate(2025, 3, 5), QStringLiteral("BT"), QStringLiteral("1"), false, QStringLiteral("rBT"),
                      QStringLiteral("bt"), QStringLiteral("Open"), 1);
    EXPECT_TRUE(logRows().empty());

    // HTTPRIOPrintDoc pointed at a Tina address is logged like HTTPRIO1.
    frm->HTTPRIO1.setAddress(QStringLiteral("http://") + reports.hostAndPort() + QStringLiteral("/JavaReportService/"));
    frm->HTTPRIOPrintDoc.setAddress(tina.url(QStringLiteral("/tina/plugins/KvoTinaImport/ws")));
    // The hooks are called directly, without any network traffic. The proxy passed as the last
    // argument supplies the address that is checked; HTTPRIO1 now names the report service and
    // would not match.
    frm->HTTPRIO1BeforeExecute(QStringLiteral("printDoc"), "<a/>", &frm->HTTPRIOPrintDoc);
    frm->HTTPRIO1AfterExecute(QStringLiteral("printDoc"), "<b/>", &frm->HTTPRIOPrintDoc);
    rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "C");
    EXPECT_EQ(rows[0][1], "<a/>\r\n");
    EXPECT_EQ(rows[1][0], "R");
    // The number set in SetUp is still there, so the earlier print of document "1" did not replace
    // it.
    EXPECT_EQ(rows[1][4], "00017");
}

TEST_F(ProceduresHooksTest, LoggingErrorAbortsTheCall) {
    // Without the logging function the hook fails, and with it the call.
    dbs->exec(dbs->company(), "alter function o_genereaza_log_tina(timestamptz, text, text, text, text) rename to o_log_tina_gone");
    // Renames the function back however the test ends, since the other tests here need it. The
    // destructor catches errors itself, because an exception escaping from it would end the
    // program.
    struct Undo {
        kvo::test::TestDatabases* dbs;
        ~Undo() {
            try {
                dbs->exec(dbs->company(),
                          "alter function o_log_tina_gone(timestamptz, text, text, text, text) rename to o_genereaza_log_tina");
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    } undo{dbs};
    EXPECT_THROW(callTina(QStringLiteral("/tina/plugins/KvoTinaImport/ws")), kvo::db::DbError);
    // The request is logged before it is sent, so a failed log entry leaves the server's counter
    // at zero.
    EXPECT_EQ(tinaCalls.load(), 0);  // the request was never posted
}

// Plain TEST without the fixture: both functions are static and work on text alone, so no database
// is needed.
TEST(ProceduresMask, AuthPasswordsAreMasked) {
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("<auth><username>u</username><password>p</password></auth>"),
         QStringLiteral("<auth><username>u</username><password>*****</password></auth>")},
        {QStringLiteral("<NS2:auth id=\"1\" xsi:type=\"NS2:auth\">\n<password xsi:type=\"xsd:string\">a\nb</password></NS2:auth>"),
         QStringLiteral("<NS2:auth id=\"1\" xsi:type=\"NS2:auth\">\n<password xsi:type=\"xsd:string\">*****</password></NS2:auth>")},
        // Outside an auth element, and empty or self-closed passwords, stay as they are.
        {QStringLiteral("<x><password>keep</password></x><auth><password/></auth>"),
         QStringLiteral("<x><password>keep</password></x><auth><password/></auth>")},
        {QStringLiteral("<auth/><authority><password>k</password></authority>"),
         QStringLiteral("<auth/><authority><password>k</password></authority>")},
    };
    // The cases cover a namespace prefix, attributes and a password with a line break. "authority"
    // must not count as auth merely because it begins the same way, and a self-closed auth must
    // not open a region that reaches the next password.
    for (const auto& c : cases) EXPECT_EQ(TfrmProcedures::maskAuthPasswords(c.in), c.out) << c.in.toStdString();

    // LF, CR LF and a lone CR each become one CR LF, and the final LF does not produce an extra
    // empty line.
    EXPECT_EQ(TfrmProcedures::exchangeLogText("a\nb\r\nc\rd\n"), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    // Empty input stays empty; the closing line break is added just when there is text.
    EXPECT_EQ(TfrmProcedures::exchangeLogText(""), QString());
    // The byte order mark is dropped, and the two bytes after it decode as one UTF-8 letter.
    EXPECT_EQ(TfrmProcedures::exchangeLogText("\xEF\xBB\xBF\xc8\x99"), QStringLiteral("ș\r\n"));
    EXPECT_EQ(TfrmProcedures::exchangeLogText("\xba"), QStringLiteral("ş\r\n"));  // not UTF-8: the Windows code page
}
