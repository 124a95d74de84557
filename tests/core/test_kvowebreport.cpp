// The report web service client against the fake service: exact requests,
// results, nil results and faults.
#include "core/procedures/u_KvoWebReport.h"
#include "core/data/u_globals.h"
#include "fake_report_service.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace KvoWebReportService;
using kvo::fake::FakeReportService;

// It has to stay in the global namespace: gtest finds PrintTo by argument-dependent lookup, and
// QByteArray lives there. A failed comparison then shows the request as readable text.
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

namespace {

// Builds the whole envelope, including the final newline, because bodies are compared byte for
// byte. The inner text goes in as it is, so callers pass XML that is already escaped.
QByteArray request(const QByteArray& operation, const QByteArray& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>"
           "<NS1:" + operation + " xmlns:NS1=\"" + kNamespace.toUtf8() + "\">" + inner + "</NS1:" + operation +
           "></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

// UTC keeps the expected text independent of the machine's time zone: noon(2025, 1, 31) must
// arrive as 2025-01-31T12:00:00Z.
QDateTime noon(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0), QTimeZone::utc()); }

// The fixed values here are repeated in kAccess, so a change to one needs the same change in the
// other.
accessClass access(const QString& report) {
    accessClass a;
    a.user = QStringLiteral("KVO");
    a.password = QStringLiteral("wyd");
    a.dataBase = QStringLiteral("kvo1");
    a.fileType = QStringLiteral("pdf");
    a.reportName = report;
    return a;
}

// The elements stand in alphabetical order, not in the order access() assigns them: user is set
// first but written last.
const QByteArray kAccess = "<accessPoint><dataBase>kvo1</dataBase><fileType>pdf</fileType><password>wyd</password>"
                           "<reportName>rTaVurFisaTaVur</reportName><user>KVO</user></accessPoint>";

class KvoWebReportTest : public ::testing::Test {
protected:
    // The order matters: the service is started before its host and port are asked for, and
    // endpointAddress() is built from the two globals, so they are set before the proxy gets its
    // address.
    void SetUp() override {
        service.start();
        kvo::reportScheme = QStringLiteral("http");
        kvo::reportServerAddress = service.hostAndPort();
        proxy.setAddress(endpointAddress());
    }
    FakeReportService service;
    kvo::net::SoapClient proxy;
};

}  // namespace

TEST_F(KvoWebReportTest, AddressAndBinding) {
    EXPECT_EQ(endpointAddress(),
              QStringLiteral("http://%1/JavaReportService/KvoWebReportService?WSDL").arg(service.hostAndPort()));
    KvoWebReport ws(proxy);
    EXPECT_EQ(ws.version(), QStringLiteral("fake-report-service 1"));
    // The service belongs to this test alone, so the first recorded request is the version call.
    const auto r = service.requests().at(0);
    EXPECT_EQ(r.target, QStringLiteral("/JavaReportService/KvoWebReportService?WSDL"));
    EXPECT_EQ(r.contentType, QByteArray("text/xml; charset=utf-8"));
    // The header must be present and its value must be a pair of quotes, so presence and content
    // are checked apart.
    EXPECT_TRUE(r.hasSoapAction);
    EXPECT_EQ(r.soapAction, QByteArray("\"\""));
    // An operation without parameters is sent as one self-closing element. The search text begins
    // with the quote that ends the namespace, so the opening tag's end and the closing tag
    // collapse into "/>.
    QByteArray expected = request("version", "");
    expected.replace("\"></NS1:version>", "\"/>");
    EXPECT_EQ(r.body, expected);
}

TEST_F(KvoWebReportTest, ExactRequestsOfTheOperations) {
    KvoWebReport ws(proxy);

    paramDataList full;
    full.dataIncep = noon(2025, 1, 1);
    full.dataSf = noon(2025, 1, 31);
    full.dataIncepFin = noon(2024, 12, 1);
    full.dataSfFin = noon(2024, 12, 31);
    full.dataIncepBal = noon(2025, 1, 1);
    full.dataSfBal = noon(2025, 12, 31);
    full.monedaRaportare = QStringLiteral("EUR");
    full.cursRaportare = 4.9735;
    // Covers both kinds of text conversion: the non-ASCII letter must be sent as the UTF-8 bytes
    // C8 99, and the angle brackets as entities. The apostrophes in whereClause below stay as they
    // are.
    full.titluRaport = QStringLiteral("Fișa <mijloc>");
    full.whereClause = QStringLiteral("cont = '2131' and x > 1");

    paramDataList noCurrency;  // monedaRaportare never assigned: no element at all
    noCurrency.dataIncep = noon(2025, 2, 1);
    noCurrency.cursRaportare = 1.0;
    // Assigning a null string still counts as assigning: the expected body has an empty
    // titluRaport element, while the unassigned monedaRaportare has none.
    noCurrency.titluRaport = QString();

    parametersClass doc;
    doc.dataDoc = noon(2025, 3, 5);
    doc.tipDoc = QStringLiteral("BT");
    doc.nrDoc = QStringLiteral("00012");
    doc.marcheazaListare = true;

    // Fields left unassigned send no element, and that includes the boolean marcheazaListare,
    // which is not sent as false.
    parametersClass onlyNr;
    onlyNr.nrDoc = QStringLiteral("MF-7");

    parametersClassListaDocCuData list;
    list.dataList = noon(2025, 4, 30);
    list.numeLista = QStringLiteral("Lista 1");
    list.partener = QStringLiteral("SC Client & Fiul SRL");

    const accessClass a = access(QStringLiteral("rTaVurFisaTaVur"));
    struct Case {
        const char* name;
        // The call is deferred so that the loop can clear the recorded requests just before it
        // runs. The lambdas capture by reference, so the parameter objects above must outlive the
        // table.
        std::function<QByteArray()> call;
        QByteArray operation;
        QByteArray body;
    } cases[] = {
        {"period report", [&] { return ws.printRaportDataList(a, full); }, "printRaportDataList",
         kAccess + "<paramDataList><cursRaportare>4.9735</cursRaportare><dataIncep>2025-01-01T12:00:00Z</dataIncep>"
                   "<dataIncepBal>2025-01-01T12:00:00Z</dataIncepBal><dataIncepFin>2024-12-01T12:00:00Z</dataIncepFin>"
                   "<dataSf>2025-01-31T12:00:00Z</dataSf><dataSfBal>2025-12-31T12:00:00Z</dataSfBal>"
                   "<dataSfFin>2024-12-31T12:00:00Z</dataSfFin><monedaRaportare>EUR</monedaRaportare>"
                   "<titluRaport>Fi\xc8\x99" "a &lt;mijloc&gt;</titluRaport><whereClause>cont = '2131' and x &gt; 1</whereClause>"
                   "</paramDataList>"},
        {"period report without currency", [&] { return ws.printRaportDataList(a, noCurrency); }, "printRaportDataList",
         kAccess + "<paramDataList><cursRaportare>1</cursRaportare><dataIncep>2025-02-01T12:00:00Z</dataIncep>"
                   "<titluRaport></titluRaport></paramDataList>"},
        {"two plain strings", [&] { return ws.printRaportDoiParam(a, QStringLiteral("Titlu"), QStringLiteral("nr_inv = 'A1'")); },
         "printRaportDoiParam", kAccess + "<pTitluRaport>Titlu</pTitluRaport><pWhere>nr_inv = 'A1'</pWhere>"},
        {"document", [&] { return ws.printDoc(a, doc); }, "printDoc",
         kAccess + "<paramsCall><dataDoc>2025-03-05T12:00:00Z</dataDoc><marcheazaListare>true</marcheazaListare>"
                   "<nrDoc>00012</nrDoc><tipDoc>BT</tipDoc></paramsCall>"},
        {"one parameter", [&] { return ws.printRaportUnParam(a, onlyNr); }, "printRaportUnParam",
         kAccess + "<parametersClass><nrDoc>MF-7</nrDoc></parametersClass>"},
        {"list at a date", [&] { return ws.printConfInstPlata(a, list); }, "printConfInstPlata",
         kAccess + "<paramsCall><dataList>2025-04-30T12:00:00Z</dataList><numeLista>Lista 1</numeLista>"
                   "<partener>SC Client &amp; Fiul SRL</partener></paramsCall>"},
        {"no parameters", [&] { return ws.printSalRaportFaraParam(a); }, "printSalRaportFaraParam", kAccess},
    };
    // Clearing first makes request 0 the one of this case. The size check is an ASSERT because
    // at(0) needs an element to read.
    for (const auto& c : cases) {
        service.clearRequests();
        const QByteArray pdf = c.call();
        ASSERT_EQ(service.requests().size(), 1) << c.name;
        EXPECT_EQ(service.requests().at(0).body, request(c.operation, c.body)) << c.name;
        EXPECT_EQ(pdf, FakeReportService::pdfFor(QString::fromLatin1(c.operation), QStringLiteral("rTaVurFisaTaVur"))) << c.name;
        EXPECT_TRUE(pdf.startsWith("%PDF-")) << c.name;
    }
}

TEST_F(KvoWebReportTest, FaultsAndNilResults) {
    KvoWebReport ws(proxy);
    parametersClass p;
    p.nrDoc = QStringLiteral("1");

    service.setFault(QStringLiteral("Raportul rX nu exista"), QStringLiteral("java.lang.Exception: internal"));
    try {
        ws.printRaportUnParam(access(QStringLiteral("rX")), p);
        // Reached when the call returns normally; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no fault";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Raportul rX nu exista"));
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Raportul rX nu exista"));
    }
    // With false as the third argument the message must come from the second text, whereas in the
    // call above the first one won.
    service.setFault(QStringLiteral("ignored"), QStringLiteral("Only the fault string"), false);
    try {
        ws.printRaportUnParam(access(QStringLiteral("rX")), p);
        FAIL() << "no fault";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Only the fault string"));
    }
    service.clearFault();

    service.setNilResult(true);
    const QByteArray nil = ws.printRaportUnParam(access(QStringLiteral("rX")), p);
    // isNull() tells a nil result from an empty one: a QByteArray that is empty but not null would
    // fail here.
    EXPECT_TRUE(nil.isNull());
    service.setNilResult(false);

    // Nothing listens at the address: the transport error passes through.
    proxy.setAddress(QStringLiteral("http://127.0.0.1:1/JavaReportService/KvoWebReportService?WSDL"));
    // ws was built before the address changed, so this also requires the client to use the proxy's
    // current address. The error keeps its transport type instead of becoming a service Exception.
    EXPECT_THROW(ws.printRaportUnParam(access(QStringLiteral("rX")), p), kvo::net::HttpError);
}
