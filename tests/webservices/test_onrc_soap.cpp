// Trade-register query service (QueryService) and the suite's proxy
// (WsKvo_ONRC) against canned answers of a fake service on 127.0.0.1.
#include "local_server.h"
#include "webservices/u_OnrcSoapService.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using kvo::fake::LocalServer;
using kvo::net::XmlDocument;
using kvo::net::XmlNode;
using namespace OnrcSoapService;

namespace {

const std::string kNs = "http://ws.recom.onrc.ro/";

std::string envelope(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><S:Body>" + body + "</S:Body></S:Envelope>";
}

std::string response(const std::string& op, const std::string& ret) {
    return envelope("<ns2:" + op + "Response xmlns:ns2=\"" + kNs + "\">" + ret + "</ns2:" + op + "Response>");
}

std::string fault(const std::string& detail) {
    return envelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>refuzat</faultstring><detail>" + detail +
                    "</detail></S:Fault>");
}

class OnrcTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server.Post("/onrc", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            lastBody = QByteArray::fromStdString(req.body);
            lastAction = req.get_header_value("SOAPAction");
            const XmlDocument d = XmlDocument::parse(lastBody);
            const std::string op =
                d.root().firstChildElement(QStringLiteral("Body")).firstChildElement().localName().toStdString();
            res.status = status;
            res.set_content(answer ? answer(op) : response(op, ""), "text/xml; charset=utf-8");
        });
        server.start();
        proxy.setAddress(server.url(QStringLiteral("/onrc")));
    }

    XmlNode requestElement() const {
        return XmlDocument::parse(lastBody).root().firstChildElement(QStringLiteral("Body")).firstChildElement();
    }

    LocalServer<> server;
    std::mutex mutex;
    QByteArray lastBody;
    std::string lastAction;
    int status = 200;
    std::function<std::string(const std::string& op)> answer;
    kvo::net::SoapClient proxy;
};

const char* const kSearchAnswer =
    "<return><totalPageCount>2</totalPageCount><totalResultCount>11</totalResultCount><pageNumber>1</pageNumber>"
    "<pageSize>10</pageSize>"
    "<results><recomId>R1</recomId><name>Alfa SRL</name><county>Cluj</county>"
    "<matchedCompany><name>Alfa Holding</name></matchedCompany><matchedPerson><name>Ion Pop</name></matchedPerson>"
    "</results><results><recomId>R2</recomId><name>Beta SA</name></results></return>";

}  // namespace

TEST_F(OnrcTest, EveryOperationRequestAndResult) {
    answer = [](const std::string& op) {
        if (op.rfind("search", 0) == 0) return response(op, kSearchAnswer);
        if (op == "getDataPrice")
            return response(op, "<return><total><currencyCode>RON</currencyCode><value>12.5</value></total></return>");
        if (op == "getData") return response(op, "<return><recomId>R9</recomId><name>Gama SRL</name></return>");
        if (op == "switchDataSource") return response(op, "");
        return response(op, "<return>text " + op + "</return>");
    };
    QueryService s(proxy);
    const QString u = QStringLiteral("user"), p = QStringLiteral("pw");
    dataRequest dr;
    dr.requestShortInfo = true;
    struct Op {
        const char* name;
        std::function<QString()> run;  // the result in short
        QStringList params;
    } ops[] = {
        {"searchCompaniesByName", [&] { return s.searchCompaniesByName("Alfa", "exact", "Cluj", 1, u, p).results.value(0).name_.value(); },
         {"name", "matchingRule", "county", "pageNumber", "username", "password"}},
        {"getServiceVersion", [&] { return s.getServiceVersion(u, p); }, {"username", "password"}},
        {"getDataPrice", [&] { return QString::number(s.getDataPrice("R1", dr, u, p).total.value().value); },
         {"recomCompanyId", "dataRequest", "username", "password"}},
        {"switchDataSource", [&] { s.switchDataSource(u, p); return QStringLiteral("-"); }, {"username", "password"}},
        {"searchCompaniesByAdministratorPersonName",
         [&] { return QString::number(s.searchCompaniesByAdministratorPersonName("Ion", "r", "1980-01-01", "B", 2, u, p).totalResultCount); },
         {"name", "matchingRule", "birthDate", "county", "pageNumber", "username", "password"}},
        {"searchCompaniesByAdministratorCompanyName",
         [&] { return QString::number(s.searchCompaniesByAdministratorCompanyName("A", "r", "B", 1, u, p).pageSize); },
         {"name", "matchingRule", "county", "pageNumber", "username", "password"}},
        {"getDataSourceNameList", [&] { return s.getDataSourceNameList(u, p); }, {"username", "password"}},
        {"getData", [&] { return s.getData("R9", dr, u, p).name_.value(); },
         {"recomCompanyId", "dataRequest", "username", "password"}},
        {"searchCompaniesByFiscalCode", [&] { return s.searchCompaniesByFiscalCode("RO1", u, p).results.value(1).recomId.value(); },
         {"fiscalCode", "username", "password"}},
        {"getCurrentDataSourceName", [&] { return s.getCurrentDataSourceName(u, p); }, {"username", "password"}},
        {"searchCompaniesByAssociatePersonName",
         [&] { return QString::number(s.searchCompaniesByAssociatePersonName("Ion", "r", "1980", "B", 1, u, p).results.size()); },
         {"name", "matchingRule", "birthDate", "county", "pageNumber", "username", "password"}},
        {"searchCompaniesByAssociateCompanyName",
         [&] { return QString::number(s.searchCompaniesByAssociateCompanyName("A", "r", "B", 1, u, p).totalPageCount); },
         {"name", "matchingRule", "county", "pageNumber", "username", "password"}},
        {"searchCompaniesByRegistrationNumber",
         [&] { return s.searchCompaniesByRegistrationNumber("J40/1/2000", u, p).results.value(0).county.value(); },
         {"registrationNumber", "username", "password"}},
        {"searchCompaniesByOldName", [&] { return s.searchCompaniesByOldName("Vechi", "r", "B", 1, u, p).results.value(0).recomId.value(); },
         {"oldName", "matchingRule", "county", "pageNumber", "username", "password"}},
    };
    const QStringList results = {"Alfa SRL", "text getServiceVersion", "12.5", "-", "11", "10", "text getDataSourceNameList",
                                 "Gama SRL", "R2", "text getCurrentDataSourceName", "2", "2", "Cluj", "R1"};
    int i = 0;
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(op.run(), results[i++]);
        EXPECT_EQ(lastAction, "\"\"");
        const XmlNode e = requestElement();
        EXPECT_EQ(e.localName(), QString::fromLatin1(op.name));
        EXPECT_EQ(e.namespaceUri(), QString::fromStdString(kNs));
        QStringList names;
        for (const XmlNode& c : e.childElements()) {
            names << c.localName();
            EXPECT_TRUE(c.namespaceUri().isEmpty()) << c.localName().toStdString();
        }
        EXPECT_EQ(names, op.params);
    }
}

TEST_F(OnrcTest, NameTravelsAsNameAndOptionalFieldsOnlyWhenSet) {
    companyBrief b;
    b.name_ = QStringLiteral("Alfa");
    kvo::net::SoapCall c(QStringLiteral("x"));
    c.arg(QStringLiteral("b"), b);
    QByteArray env = c.envelope(binding());
    EXPECT_NE(env.indexOf("<b><name>Alfa</name></b>"), -1) << env.toStdString();
    EXPECT_EQ(env.indexOf("county"), -1);

    b.county = QString();
    b.matchedCompany = std::make_shared<companyBrief>();
    b.matchedCompany->name_ = QStringLiteral("Beta");
    kvo::net::SoapCall c2(QStringLiteral("x"));
    c2.arg(QStringLiteral("b"), b);
    env = c2.envelope(binding());
    EXPECT_NE(env.indexOf("<name>Alfa</name><county></county><matchedCompany><name>Beta</name></matchedCompany>"), -1)
        << env.toStdString();

    // An answer without hits: the counters and no results element.
    searchResults empty;
    empty.pageSize = 10;
    kvo::net::SoapCall c3(QStringLiteral("x"));
    c3.arg(QStringLiteral("r"), empty);
    env = c3.envelope(binding());
    EXPECT_NE(env.indexOf("<r><totalPageCount>0</totalPageCount><totalResultCount>0</totalResultCount>"
                          "<pageNumber>0</pageNumber><pageSize>10</pageSize></r>"),
              -1)
        << env.toStdString();
}

TEST_F(OnrcTest, CompanyTreeIsRead) {
    answer = [](const std::string& op) {
        return response(
            op,
            "<return><recomId>R1</recomId><name>Alfa SRL</name><oldNames>Alfa Vechi</oldNames><oldNames>Alfa 2</oldNames>"
            "<registeredOffice><name>Sediu</name><address><city>Cluj</city></address></registeredOffice>"
            "<primaryActivities><activityCode>6201</activityCode><activityPriority>1</activityPriority></primaryActivities>"
            "<numberOfSharesOrSocialParts>5000000000</numberOfSharesOrSocialParts>"
            "<administratorPersonList><name>Ion Pop</name><role>administrator</role><mandateDuration>4</mandateDuration>"
            "</administratorPersonList>"
            "<administratorCompanyList><name>Admin SA</name><representative><name>Ana</name></representative>"
            "<mandateDuration>2</mandateDuration></administratorCompanyList>"
            "<associateCompanyList><name>Asoc SA</name><percentageShareInBenefitsAndLosses>40.5"
            "</percentageShareInBenefitsAndLosses></associateCompanyList>"
            "<branchList><name>Filiala 1</name><branchList><name>Sub-filiala</name></branchList></branchList>"
            "<recomPrice><itemPriceList><itemName>date</itemName><itemCount>3</itemCount></itemPriceList></recomPrice>"
            "</return>");
    };
    QueryService s(proxy);
    const company c = s.getData(QStringLiteral("R1"), dataRequest(), QStringLiteral("u"), QStringLiteral("p"));
    EXPECT_EQ(c.name_.value(), QStringLiteral("Alfa SRL"));
    EXPECT_EQ(c.oldNames, QList<QString>({QStringLiteral("Alfa Vechi"), QStringLiteral("Alfa 2")}));
    EXPECT_EQ(c.registeredOffice.value().address_.value().city.value(), QStringLiteral("Cluj"));
    EXPECT_FALSE(c.address_.isAssigned());
    ASSERT_EQ(c.primaryActivities.size(), 1);
    EXPECT_EQ(c.primaryActivities[0].activityPriority, 1);
    EXPECT_EQ(c.numberOfSharesOrSocialParts, 5000000000LL);
    ASSERT_EQ(c.administratorPersonList.size(), 1);
    EXPECT_EQ(c.administratorPersonList[0].name_.value(), QStringLiteral("Ion Pop"));
    EXPECT_EQ(c.administratorPersonList[0].mandateDuration, 4);
    ASSERT_EQ(c.administratorCompanyList.size(), 1u);
    EXPECT_EQ(c.administratorCompanyList[0].representative.value().name_.value(), QStringLiteral("Ana"));
    ASSERT_EQ(c.associateCompanyList.size(), 1u);
    EXPECT_DOUBLE_EQ(c.associateCompanyList[0].percentageShareInBenefitsAndLosses, 40.5);
    ASSERT_EQ(c.branchList.size(), 1u);
    ASSERT_EQ(c.branchList[0].branchList.size(), 1u);
    EXPECT_EQ(c.branchList[0].branchList[0].name_.value(), QStringLiteral("Sub-filiala"));
    EXPECT_EQ(c.recomPrice_.value().itemPriceList.value(0).itemCount, 3);
}

TEST_F(OnrcTest, FaultsAreTheirExceptionTypes) {
    QueryService s(proxy);
    status = 500;
    answer = [](const std::string&) { return fault("<ns2:LoginFailedException xmlns:ns2=\"" + kNs + "\"/>"); };
    EXPECT_THROW(s.getServiceVersion(QStringLiteral("u"), QStringLiteral("p")), LoginFailedException);
    answer = [](const std::string&) { return fault("<ns2:InvalidInputException xmlns:ns2=\"" + kNs + "\"/>"); };
    EXPECT_THROW(s.getServiceVersion(QStringLiteral("u"), QStringLiteral("p")), InvalidInputException);
    answer = [](const std::string&) { return fault("<ns2:ProcessingErrorException xmlns:ns2=\"" + kNs + "\"/>"); };
    EXPECT_THROW(s.getServiceVersion(QStringLiteral("u"), QStringLiteral("p")), ProcessingErrorException);
    answer = [](const std::string&) {
        return fault("<ns2:InsufficientFundsException xmlns:ns2=\"" + kNs +
                     "\"><recomPrice><total><currencyCode>RON</currencyCode><value>25.75</value></total>"
                     "<accountBalance><value>3.1</value></accountBalance></recomPrice></ns2:InsufficientFundsException>");
    };
    try {
        s.getData(QStringLiteral("R1"), dataRequest(), QStringLiteral("u"), QStringLiteral("p"));
        FAIL() << "no exception";
    } catch (const InsufficientFundsException& e) {
        ASSERT_TRUE(e.recomPrice_.isAssigned());
        EXPECT_DOUBLE_EQ(e.recomPrice_.value().total.value().value, 25.75);
        EXPECT_EQ(e.recomPrice_.value().total.value().currencyCode.value(), QStringLiteral("RON"));
        EXPECT_DOUBLE_EQ(e.recomPrice_.value().accountBalance.value().value, 3.1);
    }
    // Another fault stays a plain SOAP fault.
    answer = [](const std::string&) { return fault("<x/>"); };
    try {
        s.getServiceVersion(QStringLiteral("u"), QStringLiteral("p"));
        FAIL() << "no exception";
    } catch (const LoginFailedException&) {
        FAIL() << "wrong type";
    } catch (const kvo::net::SoapFault& f) {
        EXPECT_EQ(f.message(), QStringLiteral("refuzat"));
    }
}

TEST_F(OnrcTest, GetCuiInfoIsRpcEncoded) {
    answer = [](const std::string&) {
        return envelope("<ns1:getCuiInfoResponse xmlns:ns1=\"http://ServiciuOnrc/\"><return xsi:type=\"xsd:string\" "
                        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">Alfa SRL; J40/1/2000</return>"
                        "</ns1:getCuiInfoResponse>");
    };
    u_frmonrc::WsKvo_ONRC s(proxy);
    EXPECT_EQ(s.getCuiInfo(QStringLiteral("RO1000001"), QStringLiteral("u"), QStringLiteral("p")),
              QStringLiteral("Alfa SRL; J40/1/2000"));
    EXPECT_EQ(lastAction, "\"\"");
    const XmlNode e = requestElement();
    EXPECT_EQ(e.localName(), QStringLiteral("getCuiInfo"));
    EXPECT_EQ(e.namespaceUri(), QStringLiteral("http://ServiciuOnrc/"));
    EXPECT_FALSE(e.attributeNS(kvo::net::kSoap11EnvelopeNs, QStringLiteral("encodingStyle")).isEmpty());
    const XmlNode cui = e.firstChildElement(QStringLiteral("cuiFirma"));
    EXPECT_EQ(cui.text(), QStringLiteral("RO1000001"));
    EXPECT_EQ(cui.attributeNS(kvo::net::kXsiNs, QStringLiteral("type")), QStringLiteral("xsd:string"));
}
