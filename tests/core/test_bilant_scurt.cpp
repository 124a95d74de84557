// Short balance-sheet file: fisierBilantScurt against a fake accounting-forms
// service on 127.0.0.1.
#include "core/procedures/u_KvoContabFormulare.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "kvo_dm_fixture.h"
#include "local_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <mutex>

using kvo::fake::LocalServer;

namespace {

// Calls fisierBilantScurt over real HTTP and checks what lands on disk. SetUp points the
// web_service row at a local server whose handler records each request and replies with the status
// and answer held in the fixture. A test therefore fills those fields first, makes the call, and
// then looks at the file, the recorded request or the text of the raised exception. The last two
// tests reach the service by other routes: the built-in default address, and the generated proxy
// without the form.
const QString kPath = QStringLiteral("/KvoContabFormulare/KvoContabFormulareWebService");

// Declares the xsi prefix so that an answer can carry xsi:nil, and S so that a fault can be
// written inside. The inner text goes in unescaped and must be well-formed XML already.
std::string envelope(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><S:Body>" + inner + "</S:Body></S:Envelope>";
}

class BilantTest : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        // The handler reads status and answer when a request arrives, so a test can change them
        // between calls without registering it again.
        service.server.Post(kPath.toStdString(), [this](const httplib::Request& req, httplib::Response& res) {
            // cpp-httplib runs handlers on its own threads, so the two vectors are filled under a
            // lock.
            std::lock_guard<std::mutex> lock(mutex);
            bodies.push_back(QByteArray::fromStdString(req.body));
            actions.push_back(req.get_header_value("SOAPAction"));
            res.status = status;
            res.set_content(answer, "text/xml; charset=utf-8");
        });
        service.start();
        // The delete comes first so that the insert does not depend on a row already being there.
        // The ?wsdl suffix is a query string, which does not take part in matching the handler's
        // path.
        dbs->exec(dbs->company(), "delete from web_service where web_service = 'KvoContabFormulare'; "
                                  "insert into web_service (web_service, wsdl_address) values ('KvoContabFormulare', '" +
                                      service.url(kPath + QStringLiteral("?wsdl")).toStdString() + "')");
        frm = std::make_unique<TfrmProcedures>();
    }
    void TearDown() override {
        // The form goes before the server it calls, and the server stops before the fixture is
        // destroyed, because the handler holds this.
        frm.reset();
        service.stop();
        DmTest::TearDown();
    }

    void answerBytes(const QByteArray& bytes) {
        // Base64 lets zero bytes and control characters pass through XML, which could not carry
        // them as plain text.
        answer = envelope("<ns2:bilantScurtResponse xmlns:ns2=\"http://kvocontabformulare/\"><return>" +
                          bytes.toBase64().toStdString() + "</return></ns2:bilantScurtResponse>");
    }

    // The message of what the call raised ("<nothing raised>" when it did not).
    static QString errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("<nothing raised>");
    }

    // A missing file reads as "<missing>" and an empty one as an empty array, so a deleted file
    // and a truncated one give different failures.
    static QByteArray readFile(const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    LocalServer<> service;
    std::mutex mutex;
    std::vector<QByteArray> bodies;
    // Filled in step with bodies: the same index means the same request.
    std::vector<std::string> actions;
    std::string answer;
    int status = 200;
    std::unique_ptr<TfrmProcedures> frm;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(BilantTest, BytesAreWrittenUnchangedAndReplaceAnEarlierFile) {
    // The explicit length is needed because of the embedded zero: without it the array would end
    // after four bytes. The 16 are the 15 written characters plus the literal's closing zero. The
    // line ends would show a text-mode conversion.
    QByteArray bytes("PK\x03\x04\0\r\n\xff\xfe line\n", 16);
    answerBytes(bytes);
    const QString file = dir.filePath(QStringLiteral("bilant.xlsx"));
    EXPECT_TRUE(frm->fisierBilantScurt(2024, QStringLiteral("12"), file));
    EXPECT_EQ(readFile(file), bytes);

    // ASSERT, because the next lines index element 0 of both vectors.
    ASSERT_EQ(bodies.size(), 1u);
    // Two quote characters, a quoted empty action; httplib would give an empty string if the
    // header were absent.
    EXPECT_EQ(actions[0], "\"\"");
    const auto doc = kvo::net::XmlDocument::parse(bodies[0]);
    const auto op = doc.root().firstChildElement(QStringLiteral("Body")).firstChildElement();
    EXPECT_EQ(op.localName(), QStringLiteral("bilantScurt"));
    EXPECT_EQ(op.namespaceUri(), QStringLiteral("http://kvocontabformulare/"));
    QStringList names;
    for (const auto& e : op.childElements()) {
        names << e.localName();
        // Only the wrapper element carries the service namespace; the parameters inside it must be
        // unqualified.
        EXPECT_TRUE(e.namespaceUri().isEmpty());
    }
    // Comparing whole lists fixes the order of the parameters as well as their names.
    EXPECT_EQ(names, QStringList({QStringLiteral("user"), QStringLiteral("pass"), QStringLiteral("dataBase"),
                                  QStringLiteral("an"), QStringLiteral("perioada")}));
    EXPECT_EQ(op.firstChildElement(QStringLiteral("user")).text(), QStringLiteral("KVO"));
    EXPECT_EQ(op.firstChildElement(QStringLiteral("pass")).text(), QStringLiteral("wyd"));
    EXPECT_EQ(op.firstChildElement(QStringLiteral("dataBase")).text(), kvo::databaseName);
    EXPECT_EQ(op.firstChildElement(QStringLiteral("an")).text(), QStringLiteral("2024"));
    EXPECT_EQ(op.firstChildElement(QStringLiteral("perioada")).text(), QStringLiteral("12"));
    EXPECT_FALSE(dm->dm().dsConfig_kvo.isActive());

    // A second, shorter answer replaces the file whole.
    answerBytes("abc");
    EXPECT_TRUE(frm->fisierBilantScurt(2024, QStringLiteral("12"), file));
    // Three bytes over sixteen: without truncation, thirteen bytes of the first answer would still
    // follow.
    EXPECT_EQ(readFile(file), QByteArray("abc"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("bilant.xlsx")}));
}

TEST_F(BilantTest, NilAnswerOrFaultLeavesTheFileWhole) {
    const QString file = dir.filePath(QStringLiteral("bilant.xlsx"));
    {
        // The inner scope closes the file, so "earlier" is on disk before the first call.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    const QString noBytes = QStringLiteral("Serviciul de formulare contabile nu a intors bilantul prescurtat pentru 2024 12.");
    answer = envelope("<ns2:bilantScurtResponse xmlns:ns2=\"http://kvocontabformulare/\"><return xsi:nil=\"true\"/>"
                      "</ns2:bilantScurtResponse>");
    EXPECT_EQ(errorOf([&] { frm->fisierBilantScurt(2024, QStringLiteral("12"), file); }), noBytes);
    EXPECT_EQ(readFile(file), QByteArray("earlier"));

    // Here the return element is absent altogether, and the message must be the same as for a nil
    // one.
    answer = envelope("<ns2:bilantScurtResponse xmlns:ns2=\"http://kvocontabformulare/\"/>");
    EXPECT_EQ(errorOf([&] { frm->fisierBilantScurt(2024, QStringLiteral("12"), file); }), noBytes);
    EXPECT_EQ(readFile(file), QByteArray("earlier"));

    // An empty result is no balance sheet either: the earlier file stays.
    for (const char* empty : {"<return></return>", "<return/>"}) {
        answer = envelope(std::string("<ns2:bilantScurtResponse xmlns:ns2=\"http://kvocontabformulare/\">") + empty +
                          "</ns2:bilantScurtResponse>");
        EXPECT_EQ(errorOf([&] { frm->fisierBilantScurt(2024, QStringLiteral("12"), file); }), noBytes) << empty;
        EXPECT_EQ(readFile(file), QByteArray("earlier")) << empty;
    }

    // SOAP 1.1 sends faults with HTTP 500, so the client has to read the body despite the status.
    status = 500;
    answer = envelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>x</faultstring><detail>"
                      "<ns2:Exception xmlns:ns2=\"http://kvocontabformulare/\"><message>Perioada 13 nu exista</message>"
                      "</ns2:Exception></detail></S:Fault>");
    // errorOf would keep only the text; this catch also checks the exception's type.
    try {
        frm->fisierBilantScurt(2024, QStringLiteral("13"), file);
        ADD_FAILURE() << "no exception";
    } catch (const KvoContabFormulareWebService1::Exception& e) {
        // The message comes from the fault's detail, not from faultstring, which is just "x".
        EXPECT_EQ(e.message_(), QStringLiteral("Perioada 13 nu exista"));
    }
    EXPECT_EQ(readFile(file), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("bilant.xlsx")}));

    // A folder that does not exist: an input-output failure, raised.
    status = 200;
    answerBytes("abc");
    const QString missing = dir.filePath(QStringLiteral("nu/exista.xlsx"));
    // Only the fixed start of the message is compared. The answer itself is valid here, so the
    // failure can come only from creating the file.
    EXPECT_TRUE(errorOf([&] { frm->fisierBilantScurt(2024, QStringLiteral("12"), missing); })
                    .startsWith(QStringLiteral("Fisierul %1 nu poate fi creat: ").arg(missing)));
}

TEST_F(BilantTest, AddressIsTheLocalServerUnlessConfigured) {
    using KvoContabFormulareWebService1::defaultEndpoint;
    EXPECT_EQ(defaultEndpoint(), QStringLiteral("http://localhost:8080/KvoContabFormulare/KvoContabFormulareWebService?wsdl"));
    // Without a row the default address is used: here it is this test's own service.
    dbs->exec(dbs->company(), "delete from web_service where web_service = 'KvoContabFormulare'");
    // The default address is global and outlives the test. It is put back before the checks, and
    // errorOf turns a std::exception into text, so the restoring line is still reached.
    const QString saved = defaultEndpoint();
    defaultEndpoint() = service.url(kPath + QStringLiteral("?wsdl"));
    // A nil answer shows that the request arrived, through its message, without any file being
    // written.
    answer = envelope("<ns2:bilantScurtResponse xmlns:ns2=\"http://kvocontabformulare/\"><return xsi:nil=\"true\"/>"
                      "</ns2:bilantScurtResponse>");
    const QString message = errorOf([&] { frm->fisierBilantScurt(2024, QStringLiteral("12"), dir.filePath(QStringLiteral("b.xlsx"))); });
    defaultEndpoint() = saved;
    EXPECT_EQ(message, QStringLiteral("Serviciul de formulare contabile nu a intors bilantul prescurtat pentru 2024 12."));
    EXPECT_EQ(frm->HTTPRIO1.address(), service.url(kPath + QStringLiteral("?wsdl")));
    EXPECT_EQ(bodies.size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.xlsx"))));
}

TEST_F(BilantTest, Hello) {
    answer = envelope("<ns2:helloResponse xmlns:ns2=\"http://kvocontabformulare/\"><return>Hello Ana</return>"
                      "</ns2:helloResponse>");
    kvo::net::SoapClient proxy;
    // The proxy gets its address directly, so neither the web_service row nor the default address
    // plays a part.
    proxy.setAddress(service.url(kPath));
    KvoContabFormulareWebService1::KvoContabFormulareWebService s(proxy);
    EXPECT_EQ(s.hello(QStringLiteral("Ana")), QStringLiteral("Hello Ana"));
    // at() throws if no request was recorded, where [] would read past the end.
    const auto doc = kvo::net::XmlDocument::parse(bodies.at(0));
    EXPECT_EQ(doc.root().findElement(QStringLiteral("name")).text(), QStringLiteral("Ana"));
}
