// Pelvo's ERP export service (ServiceERPSoap) against canned answers of a
// fake service on 127.0.0.1.
#include "local_server.h"
#include "webservices/u_ServicePelvosNew.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <mutex>

using kvo::fake::LocalServer;
using kvo::net::XmlDocument;
using kvo::net::XmlNode;
using namespace ServicePelvosNew;

namespace {

// Sends calls of ServiceERPSoap through a SoapClient to a fake HTTP server and checks both
// directions: the request it received and the Export_ built from its answer. The fake reads the
// operation name out of the request body and wraps whatever the result callback returns for it, so
// a test changes the answer by replacing that callback. The last test needs no server and looks
// only at how Export_ is written into an envelope. This constant is the payload of a normal
// answer; its line break and indentation matter, because the tests expect it back byte for byte.
const std::string kDataSet =
    "<xs:schema id=\"NewDataSet\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"NewDataSet\"/>"
    "</xs:schema><diffgr:diffgram xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\">\n"
    "  <NewDataSet xmlns=\"\"><Table><nr>1</nr><total>12.50</total></Table></NewDataSet></diffgr:diffgram>";

// The response element is named after the operation, e.g. GETErpInvoiceResponse, and result is
// pasted in as raw XML, so it has to be well formed or empty.
std::string answerOf(const std::string& op, const std::string& result) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body><" + op + "Response xmlns=\"http://tempuri.org/\">" + result + "</" + op +
           "Response></soap:Body></soap:Envelope>";
}

class PelvoTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server.Post("/ServiceERP.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            lastBody = QByteArray::fromStdString(req.body);
            lastContentType = req.get_header_value("Content-Type");
            // Goes from the envelope to Body and takes its first child; localName drops the
            // prefix, so the answer matches whichever operation was called.
            const std::string op = XmlDocument::parse(lastBody)
                                       .root()
                                       .firstChildElement(QStringLiteral("Body"))
                                       .firstChildElement()
                                       .localName()
                                       .toStdString();
            res.set_content(answerOf(op, result(op)), "application/soap+xml; charset=utf-8");
        });
        server.start();
        // Set after the start, when the server's address is known. Proxies built on this client in
        // the tests use that address.
        proxy.setAddress(server.url(QStringLiteral("/ServiceERP.asmx")));
    }

    LocalServer<> server;
    std::mutex mutex;
    QByteArray lastBody;
    std::string lastContentType;
    // Default answer, a successful result with the data set inside. Tests assign another function
    // before the call whose answer they want to change.
    std::function<std::string(const std::string&)> result = [](const std::string& op) {
        return "<" + op + "Result><isOK>true</isOK><dataSet>" + kDataSet + "</dataSet></" + op + "Result>";
    };
    kvo::net::SoapClient proxy;
};

}  // namespace

TEST_F(PelvoTest, EveryOperationRequestActionAndResult) {
    ServiceERPSoap s(proxy);
    // Both times are in UTC, so the text sent does not depend on the machine's time zone and the
    // stop date can be compared as 2025-03-31T23:59:59Z.
    const QDateTime a(QDate(2025, 3, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime b(QDate(2025, 3, 31), QTime(23, 59, 59), QTimeZone::utc());
    using Method = Export_ (ServiceERPSoap::*)(const QString&, const QString&, const QDateTime&, const QDateTime&,
                                               const QString&);
    // The three operations share one signature, so a member pointer lets the same checks run on
    // each.
    struct Op {
        const char* name;
        Method method;
    } ops[] = {{"GETErpZReport", &ServiceERPSoap::GETErpZReport},
               {"GETErpInvoice", &ServiceERPSoap::GETErpInvoice},
               {"GETErpReceipts", &ServiceERPSoap::GETErpReceipts}};
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        const Export_ r = (s.*op.method)(QStringLiteral("uid"), QStringLiteral("pwd"), a, b, QStringLiteral("AG7"));
        EXPECT_TRUE(r.isOK);
        EXPECT_FALSE(r.error.isAssigned());
        ASSERT_TRUE(r.dataSet_.isAssigned());
        // Kept exactly as received.
        EXPECT_EQ(r.dataSet_.value().schema, QByteArray::fromStdString(kDataSet));
        // SOAP 1.2 has no SOAPAction header; the action travels as a parameter of the
        // Content-Type.
        EXPECT_NE(lastContentType.find(std::string("action=\"http://tempuri.org/") + op.name + "\""), std::string::npos)
            << lastContentType;
        const XmlNode e = XmlDocument::parse(lastBody).root().firstChildElement(QStringLiteral("Body")).firstChildElement();
        EXPECT_EQ(e.localName(), QString::fromLatin1(op.name));
        QStringList names;
        for (const XmlNode& c : e.childElements()) {
            names << c.localName();
            EXPECT_EQ(c.namespaceUri(), QStringLiteral("http://tempuri.org/"));
        }
        // The list compares the order as well as the names of the arguments.
        EXPECT_EQ(names, QStringList({"webUID", "webPWD", "date_start", "date_stop", "cod_agent"}));
        EXPECT_EQ(e.firstChildElement(QStringLiteral("date_stop")).text(), QStringLiteral("2025-03-31T23:59:59Z"));
    }
}

TEST_F(PelvoTest, ResultElementAndRefusal) {
    ServiceERPSoap s(proxy);
    const QDateTime a(QDate(2025, 3, 1), QTime(0, 0), QTimeZone::utc());
    // The result is read from "<operation>Result" only.
    result = [](const std::string& op) {
        return "<GETErpZReportResult><isOK>true</isOK></GETErpZReportResult><" + op +
               "Result><isOK>false</isOK><error>Agent necunoscut</error><dataSet xsi:nil=\"true\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/></" + op + "Result>";
    };
    const Export_ r = s.GETErpInvoice(QStringLiteral("u"), QStringLiteral("p"), a, a, QStringLiteral("X"));
    EXPECT_FALSE(r.isOK);
    EXPECT_EQ(r.error.value(), QStringLiteral("Agent necunoscut"));
    // The element is present but marked xsi:nil, which has to stay distinct from an element that
    // is absent, as in the next answer.
    EXPECT_TRUE(r.dataSet_.isNil());

    // No result element at all: an empty, not-OK result.
    result = [](const std::string&) { return std::string(); };
    const Export_ none = s.GETErpReceipts(QStringLiteral("u"), QStringLiteral("p"), a, a, QStringLiteral("X"));
    EXPECT_FALSE(none.isOK);
    EXPECT_FALSE(none.dataSet_.isAssigned());
}

TEST(PelvoMessages, ExportWritesErrorOnlyWhenSet) {
    Export_ e;
    kvo::net::SoapCall c(QStringLiteral("x"));
    c.arg(QStringLiteral("r"), e);
    QByteArray env = c.envelope(binding());
    // With nothing assigned, only isOK is written, with its default of false; error and dataSet
    // leave no empty elements behind.
    EXPECT_NE(env.indexOf("<NS1:r><NS1:isOK>false</NS1:isOK></NS1:r>"), -1) << env.toStdString();

    e.isOK = true;
    // Assigning even a null string counts as set, so an empty error element is written.
    e.error = QString();
    dataSet d;
    // The schema text goes into the envelope as markup, not escaped, and keeps its own default
    // namespace. The final parse checks that the whole is still well-formed XML.
    d.schema = "<a xmlns=\"urn:x\"><b>1</b></a>";
    e.dataSet_ = d;
    kvo::net::SoapCall c2(QStringLiteral("x"));
    c2.arg(QStringLiteral("r"), e);
    env = c2.envelope(binding());
    EXPECT_NE(env.indexOf("<NS1:isOK>true</NS1:isOK><NS1:error></NS1:error><NS1:dataSet><a xmlns=\"urn:x\"><b>1</b></a>"
                          "</NS1:dataSet>"),
              -1)
        << env.toStdString();
    EXPECT_NO_THROW(XmlDocument::parse(env));
}
