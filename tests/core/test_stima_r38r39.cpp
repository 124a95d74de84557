// R38/R39 download: StimaGetR38R39 against a fake StimaSoft service
// (SOAP 1.2) on 127.0.0.1, the work table read back.
#include "core/procedures/u_TWLD_WS.h"
#include "core/procedures/u_frmProcedures.h"
#include "fake_services.h"
#include "kvo_dm_fixture.h"
#include "local_server.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <map>
#include <mutex>

using kvo::fake::LocalServer;

namespace {

// One record of a fake report. The amounts are kept as text so that a test can send an empty or
// non-numeric value, and there must be 12 of them, because rowXml reads indexes 0 to 11 without
// checking the size.
struct Row {
    std::string cont, nume, sursa;
    std::vector<std::string> amounts;  // 12 element texts; "<absent>" leaves the element out
};

// Writes one record as a Table element, pairing each amount with the element name at the same
// index; index 4, for example, is intrari_usd_pj. Values go in as they are, without XML escaping,
// so padding survives but a test must not pass markup characters. The diffgr prefix is declared by
// reportAnswer, which has to enclose the result.
std::string rowXml(const Row& r) {
    static const char* names[] = {"intrari_lei_pf", "intrari_usd_pf", "intrari_euro_pf", "intrari_lei_pj",
                                  "intrari_usd_pj", "intrari_euro_pj", "iesiri_lei_pf",   "iesiri_usd_pf",
                                  "iesiri_euro_pf", "iesiri_lei_pj",  "iesiri_usd_pj",   "iesiri_euro_pj"};
    std::string s = "<Table diffgr:id=\"Table1\">\n  <cont>" + r.cont + "</cont>\n  <cont_nume>" + r.nume +
                    "</cont_nume>\n  <sursa_nume>" + r.sursa + "</sursa_nume>";
    for (int i = 0; i < 12; ++i)
        if (r.amounts[i] != "<absent>") s += std::string("<") + names[i] + ">" + r.amounts[i] + "</" + names[i] + ">";
    return s + "</Table>\n";
}

// Wraps the records in a SOAP 1.2 answer for the given operation: Response, then Result, holding a
// schema followed by a diffgram with NewDataSet. The empty xmlns on NewDataSet takes the records
// out of the service namespace. An empty list gives a valid answer with no records.
std::string reportAnswer(const std::string& op, const std::vector<Row>& rows) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
        "  <soap:Body>\n    <" + op + "Response xmlns=\"http://schemas.xmlsoap.org/wsdl/\">\n      <" + op +
        "Result>\n        <xs:schema id=\"NewDataSet\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element "
        "name=\"NewDataSet\"/></xs:schema>\n"
        "        <diffgr:diffgram xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\" "
        "xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\">\n<NewDataSet xmlns=\"\">\n";
    for (const Row& r : rows) s += rowXml(r);
    return s + "</NewDataSet></diffgr:diffgram></" + op + "Result></" + op + "Response></soap:Body></soap:Envelope>";
}

// Gives 12 distinct amounts, so a value that lands in the wrong column shows up. amounts(1) runs
// from "1.25" to "12.25"; amounts(-50) starts at "-50.25", because the fraction is joined on as
// text.
std::vector<std::string> amounts(int base) {
    std::vector<std::string> a;
    for (int i = 0; i < 12; ++i) a.push_back(std::to_string(base + i) + ".25");
    return a;
}

// A SOAP 1.2 fault, sent for an operation that has no prepared answer. Its reason text is what the
// "failing Get_R39" case looks for in the message.
const char* const kFault12 =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
    "<soap:Text xml:lang=\"en\">R39 indisponibil</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";

// Runs the form against a local HTTP server. A test puts its prepared texts in answers, calls the
// form, then checks the recorded requests, the messages and the work table. The address reaches
// the form through the web_service row, so the real configuration lookup is exercised too.
class StimaTest : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        stima.server.Post("/TWLD_WS.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            // The server runs its handlers on its own threads, so the shared answers and
            // recordings are locked here. The tests read them only after the form's call has
            // returned.
            std::lock_guard<std::mutex> lock(mutex);
            contentTypes.push_back(req.get_header_value("Content-Type"));
            bodies.push_back(req.body);
            // Any body that does not mention Get_R38 is treated as Get_R39.
            const std::string op = req.body.find("Get_R38") != std::string::npos ? "Get_R38" : "Get_R39";
            const auto it = answers.find(op);
            // Leaving an operation out of answers is how a test makes it fail.
            if (it == answers.end()) {
                res.status = 500;
                res.set_content(kFault12, "application/soap+xml; charset=utf-8");
            } else {
                res.set_content(it->second, "application/soap+xml; charset=utf-8");
            }
        });
        stima.start();
        // Deleting first keeps a single row for this service name, however often the setup has run
        // on the same database.
        dbs->exec(dbs->company(), "delete from web_service where web_service = 'StimaSoft R38R39'; "
                                  "insert into web_service (web_service, wsdl_address) values ('StimaSoft R38R39', '" +
                                      stima.url(QStringLiteral("/TWLD_WS.asmx")).toStdString() + "')");
        // A previous work table with one row.
        dbs->exec(dbs->company(), "drop table if exists stima_r; create table stima_r (stima_cont varchar(20)); "
                                  "insert into stima_r values ('vechi')");
        frm = std::make_unique<TfrmProcedures>();
    }
    // The form goes first, then the server. The handler uses the mutex and the recordings, and
    // these members are destroyed before stima is, so the server has to be stopped here and not
    // left to its destructor.
    void TearDown() override {
        frm.reset();
        stima.stop();
        DmTest::TearDown();
    }

    // Columns come back in table order and the tests address them by position: 0 to 2 are account,
    // name and source, 3 to 14 the amounts, 15 the date.
    std::vector<std::vector<std::string>> table() const {
        return dbs->rows(dbs->company(), "select * from stima_r");
    }

    LocalServer<> stima;
    std::mutex mutex;
    std::map<std::string, std::string> answers;
    std::vector<std::string> contentTypes, bodies;
    std::unique_ptr<TfrmProcedures> frm;
    QStringList messages() const { return services.texts(); }
};

}  // namespace

TEST_F(StimaTest, BothReportsFillTheTableInOrder) {
    // The padding is deliberate: account and source must arrive trimmed, while the name keeps both
    // its outer and its double inner spaces.
    answers["Get_R38"] = reportAnswer("Get_R38", {{"  4111 ", " Clienti  interni ", " Casa ", amounts(1)},
                                                  {"5121", "Conturi la banci", "Banca", amounts(100)}});
    // Tabs and line breaks around the account must be trimmed as well, not just spaces.
    answers["Get_R39"] = reportAnswer("Get_R39", {{"\t401\n", "Furnizori", "OP", amounts(-50)}});
    EXPECT_TRUE(frm->StimaGetR38R39(QDate(2025, 3, 31), QStringLiteral("stima_r")));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();

    const auto rows = table();
    // An ASSERT, because the lines below index the rows directly. The Get_R38 records come first,
    // in the order received, followed by those of Get_R39.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "4111");
    EXPECT_EQ(rows[0][1], " Clienti  interni ");  // the name as received
    EXPECT_EQ(rows[0][2], "Casa");
    EXPECT_EQ(rows[0][3], "1.25");
    EXPECT_EQ(rows[0][14], "12.25");
    EXPECT_EQ(rows[0][15], "2025-03-31");
    EXPECT_EQ(rows[1][0], "5121");
    // Column 8 holds amount 5, since the amounts start at column 3; with a base of 100 that is
    // "105.25".
    EXPECT_EQ(rows[1][8], "105.25");
    EXPECT_EQ(rows[2][0], "401");
    EXPECT_EQ(rows[2][3], "-50.25");
    const auto cols = dbs->rows(dbs->company(),
                                "select column_name, data_type from information_schema.columns "
                                "where table_name = 'stima_r' order by ordinal_position");
    // Three texts, 12 amounts and the date. The setup left a table with a single column, so 16
    // also shows that the table was rebuilt and not just refilled.
    ASSERT_EQ(cols.size(), 16u);
    // The column name is shorter than its element, which is intrari_euro_pf.
    EXPECT_EQ(cols[5][0], "intrari_eur_pf");
    EXPECT_EQ(cols[15][1], "date");

    ASSERT_EQ(bodies.size(), 2u);
    // SOAP 1.2 carries the action as a parameter of the Content-Type header, where SOAP 1.1 used a
    // separate SOAPAction header.
    EXPECT_NE(contentTypes[0].find("application/soap+xml"), std::string::npos);
    EXPECT_NE(contentTypes[0].find("action=\"http://schemas.xmlsoap.org/wsdl/Get_R38\""), std::string::npos);
    EXPECT_NE(contentTypes[1].find("action=\"http://schemas.xmlsoap.org/wsdl/Get_R39\""), std::string::npos);
    EXPECT_NE(bodies[0].find(">2025-03-31T00:00:00"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[0].find("NS1:dataEnd"), std::string::npos) << bodies[0];
    // Ten minutes, in milliseconds.
    EXPECT_EQ(frm->HttprioStima.timeouts().receiveMs, 600000);
    // After a complete fill the raw answers are let go.
    EXPECT_TRUE(frm->XMLDocStimaR38.isNull());
}

// Whichever report fails, the old table must stay as it was, with its one column and its one row.
// The first and last cases fail only at Get_R39, after a good Get_R38, so the table may not be
// given up before both reports have been read. The table is not rebuilt between cases, so damage
// done by one would show in the next as well.
TEST_F(StimaTest, FailuresLeaveThePreviousTable) {
    // messagePart names the place of the error: the record counted from 1, the result element and
    // the amount. Setting a[0] in the second record, for example, must give "Randul 2" and
    // intrari_lei_pf.
    struct Case {
        const char* name;
        std::vector<Row> r38, r39;
        bool r39Fails;
        const char* messagePart;
    } cases[] = {
        {"empty amount", {{"4111", "Clienti", "Casa", amounts(1)}},
         {{"401", "Furnizori", "OP", [] { auto a = amounts(1); a[4] = ""; return a; }()}}, false,
         "Randul 1 din Get_R39Result: elementul intrari_usd_pj"},
        {"missing amount", {{"4111", "Clienti", "Casa", [] { auto a = amounts(1); a[11] = "<absent>"; return a; }()}}, {},
         false, "Randul 1 din Get_R38Result: elementul iesiri_euro_pj"},
        {"not a number", {{"4111", "Clienti", "Casa", amounts(1)}, {"4112", "X", "Y", [] { auto a = amounts(1); a[0] = "1); drop table doc; --"; return a; }()}},
         {}, false, "Randul 2 din Get_R38Result: elementul intrari_lei_pf"},
        {"failing Get_R39", {{"4111", "Clienti", "Casa", amounts(1)}}, {}, true, "R39 indisponibil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count below covers this call alone.
        services.messages.clear();
        answers.clear();
        answers["Get_R38"] = reportAnswer("Get_R38", c.r38);
        // Without an answer the fake service replies with status 500 and the fault.
        if (!c.r39Fails) answers["Get_R39"] = reportAnswer("Get_R39", c.r39);
        EXPECT_FALSE(frm->StimaGetR38R39(QDate(2025, 3, 31), QStringLiteral("stima_r")));
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
        EXPECT_TRUE(messages()[0].contains(QString::fromUtf8(c.messagePart))) << messages()[0].toStdString();
        const auto rows = table();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "vechi");
        EXPECT_EQ(rows[0].size(), 1u);
    }
    // One case sends an amount that contains a drop statement for doc. This query would raise an
    // error if the table were gone, and it also checks that the table still has rows.
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) > 0 from doc"), "t");
}

TEST_F(StimaTest, BadTableNameIsRefusedBeforeAnyCall) {
    answers["Get_R38"] = reportAnswer("Get_R38", {});
    answers["Get_R39"] = reportAnswer("Get_R39", {});
    // Besides the names with extra SQL, the list covers an empty name, two dots, a leading digit
    // and a name already in quotes. Each must return false with exactly one message.
    for (const char* name : {"stima_r; drop table doc", "o'neil", "", "a.b.c", "1abc", "\"x\""}) {
        services.messages.clear();
        EXPECT_FALSE(frm->StimaGetR38R39(QDate(2025, 3, 31), QString::fromUtf8(name))) << name;
        EXPECT_EQ(messages().size(), 1) << name;
    }
    // Checked after the whole loop: no refused name caused a request, so the name is tested before
    // the service is called.
    EXPECT_TRUE(bodies.empty());
    // A schema-qualified name is accepted.
    EXPECT_TRUE(frm->StimaGetR38R39(QDate(2025, 3, 31), QStringLiteral("public.stima_r")));
    // Both answers hold no records, so a successful run leaves an empty table and the old "vechi"
    // row is gone.
    EXPECT_TRUE(table().empty());
}

// Unlike the download failures above, which give a message and return false, a missing web_service
// row reaches the caller as an exception.
TEST_F(StimaTest, MissingConfigurationRowRaises) {
    dbs->exec(dbs->company(), "delete from web_service where web_service = 'StimaSoft R38R39'");
    try {
        frm->StimaGetR38R39(QDate(2025, 3, 31), QStringLiteral("stima_r"));
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "In tabela web_service nu este configurat serviciul \"StimaSoft R38R39\".");
    }
    EXPECT_TRUE(bodies.empty());
}

// Calls the table filling step directly with answers that break off one level deeper each time.
// The error text is usually the last node reached: an envelope without a body gives
// "soap:Envelope", a result holding only a schema gives "Res". An empty diffgram gives the name of
// the missing child, "NewDataSet".
TEST_F(StimaTest, StructureTexts) {
    const std::string env = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">";
    const std::string resp = "<R xmlns=\"http://schemas.xmlsoap.org/wsdl/\">";
    struct Case {
        std::string xml;  // empty: no document at all
        const char* text; // empty: no error and no row
    } cases[] = {
        {"", "nu exista noduri"},
        {env + "</soap:Envelope>", "soap:Envelope"},
        {env + "<soap:Body/></soap:Envelope>", "soap:Body"},
        {env + "<soap:Body>" + resp + "</R></soap:Body></soap:Envelope>", "R"},
        {env + "<soap:Body>" + resp + "<Res><schema/></Res></R></soap:Body></soap:Envelope>", "Res"},
        {env + "<soap:Body>" + resp + "<Res><schema/><diffgram/></Res></R></soap:Body></soap:Envelope>", "NewDataSet"},
        // Text and comments between elements do not count as children.
        {env + "<soap:Body> <!-- c --> " + resp + " <Res> <schema/> x <diffgram> <NewDataSet/> </diffgram></Res></R>"
               "</soap:Body></soap:Envelope>", ""},
        {env + "<soap:Body><soap:Fault><soap:Code/></soap:Fault></soap:Body></soap:Envelope>", ""},
    };
    dbs->exec(dbs->company(), "drop table if exists stima_r");
    // One text column is enough, because no case is expected to insert a row.
    dm->dm().pgConn.exec(QStringLiteral("create table stima_s (a text)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // An empty text stands for a default-constructed document; it is not passed to the parser.
        const kvo::net::XmlDocument doc =
            c.xml.empty() ? kvo::net::XmlDocument() : kvo::net::XmlDocument::parse(QByteArray::fromStdString(c.xml));
        // Two cases expect no error: an empty NewDataSet surrounded by text and a comment, and a
        // fault with an empty code.
        if (*c.text == '\0') {
            EXPECT_NO_THROW(frm->TWLD_Stima_UmplereTabelaTemp(doc, QStringLiteral("stima_s"), QDate(2025, 3, 31)));
            continue;
        }
        try {
            frm->TWLD_Stima_UmplereTabelaTemp(doc, QStringLiteral("stima_s"), QDate(2025, 3, 31));
            // ADD_FAILURE records the problem and goes on to the next case, where FAIL would end
            // the test.
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // Covers all cases at once: neither the failing nor the accepted documents wrote anything.
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) from stima_s"), "0");
}

// Needs no server: the envelope is built, parsed back and compared by local name and namespace, so
// the choice of prefixes does not matter. The UTC time must be written with a final Z.
TEST(StimaMessages, RequestShape) {
    const QByteArray env = TWLD_WS::TWLD_WSSoap::reportCall(QStringLiteral("Get_R39"),
                                                            QDateTime(QDate(2025, 1, 31), QTime(0, 0), QTimeZone::utc()))
                               .envelope(TWLD_WS::binding());
    const auto doc = kvo::net::XmlDocument::parse(env);
    EXPECT_EQ(doc.root().namespaceUri(), kvo::net::kSoap12EnvelopeNs);
    const auto op = doc.root().firstChildElement(QStringLiteral("Body")).firstChildElement();
    EXPECT_EQ(op.localName(), QStringLiteral("Get_R39"));
    EXPECT_EQ(op.namespaceUri(), QStringLiteral("http://schemas.xmlsoap.org/wsdl/"));
    const auto p = op.firstChildElement();
    EXPECT_EQ(p.localName(), QStringLiteral("dataEnd"));
    EXPECT_EQ(p.namespaceUri(), QStringLiteral("http://schemas.xmlsoap.org/wsdl/"));
    EXPECT_EQ(p.text(), QStringLiteral("2025-01-31T00:00:00Z"));
}

TEST(StimaMessages, HttpGetAndPostBindings) {
    const std::string table =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DataTable xmlns=\"http://schemas.xmlsoap.org/wsdl/\">"
        "<xs:schema id=\"NewDataSet\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/><diffgr:diffgram "
        "xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\"><NewDataSet xmlns=\"\"><Table><cont>4111</cont></Table>"
        "</NewDataSet></diffgr:diffgram></DataTable>";
    // One recorded request, with the query kept apart from the path.
    struct Seen {
        std::string method, path, query, contentType, body;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    std::string answer = table;
    int status = 200;
    // Declared after the values its handler refers to, so it is destroyed before them.
    LocalServer<> service;
    const auto handle = [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex);
        // The query is cut from the raw target, which is still percent-encoded, so the test can
        // check the encoding itself.
        const auto q = req.target.find('?');
        seen.push_back({req.method, req.path, q == std::string::npos ? std::string() : req.target.substr(q + 1),
                        req.get_header_value("Content-Type"), req.body});
        res.status = status;
        res.set_content(answer, "text/xml; charset=utf-8");
    };
    // The pattern accepts every path, so a wrong address is recorded and shows up in the
    // comparison below.
    service.server.Get(".*", handle);
    service.server.Post(".*", handle);
    service.start();
    // The configured address may carry the description's query; the operations go beside it.
    const QString address = service.url(QStringLiteral("/TWLD_WS.asmx?WSDL"));
    TWLD_WS::TWLD_WSHttpGet get(address);
    TWLD_WS::TWLD_WSHttpPost post(address);

    EXPECT_EQ(get.Get_R38(QStringLiteral("2025-03-31")).xml, QByteArray::fromStdString(table));
    // The space and the colon must be encoded, giving 2025-03-31%2000%3A00 in the query.
    EXPECT_EQ(get.Get_R39(QStringLiteral("2025-03-31 00:00")).xml, QByteArray::fromStdString(table));
    EXPECT_EQ(get.GetData().xml, QByteArray::fromStdString(table));
    // POST sends the same name and value pair in the body and leaves the query empty.
    EXPECT_EQ(post.Get_R38(QStringLiteral("2025-03-31")).xml, QByteArray::fromStdString(table));
    EXPECT_EQ(post.GetData().xml, QByteArray::fromStdString(table));
    ASSERT_EQ(seen.size(), 5u);
    const std::vector<std::vector<std::string>> expected = {
        {"GET", "/TWLD_WS.asmx/Get_R38", "dataEnd=2025-03-31", ""},
        {"GET", "/TWLD_WS.asmx/Get_R39", "dataEnd=2025-03-31%2000%3A00", ""},
        {"GET", "/TWLD_WS.asmx/GetData", "", ""},
        {"POST", "/TWLD_WS.asmx/Get_R38", "", "dataEnd=2025-03-31"},
        {"POST", "/TWLD_WS.asmx/GetData", "", ""},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, expected[i][0]) << i;
        EXPECT_EQ(seen[i].path, expected[i][1]) << i;
        EXPECT_EQ(seen[i].query, expected[i][2]) << i;
        EXPECT_EQ(seen[i].body, expected[i][3]) << i;
        if (seen[i].method == "POST") {
            EXPECT_EQ(seen[i].contentType, "application/x-www-form-urlencoded") << i;
        }
    }

    // An error status and an answer that is not a table are raised with their texts.
    status = 500;
    // The handler holds references to answer and status, so changing them between calls changes
    // the next reply.
    answer = "Parametru lipsa: dataEnd";
    try {
        // A null date is still sent, as "dataEnd=" with nothing after it, and the address in the
        // message shows this.
        get.Get_R38(QString());
        ADD_FAILURE() << "no exception";
    } catch (const kvo::net::HttpError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Serviciul StimaSoft a raspuns cu starea 500 la %1: Parametru lipsa: dataEnd")
                                   .arg(service.url(QStringLiteral("/TWLD_WS.asmx/Get_R38?dataEnd="))));
    }
    status = 200;
    // Well-formed XML with status 200 but the wrong root element, so only the check for a
    // DataTable can reject it, and with XmlError instead of HttpError.
    answer = "<?xml version=\"1.0\"?><string xmlns=\"http://schemas.xmlsoap.org/wsdl/\">nimic</string>";
    try {
        post.Get_R39(QStringLiteral("2025-03-31"));
        ADD_FAILURE() << "no exception";
    } catch (const kvo::net::XmlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Raspunsul serviciului StimaSoft de la %1 nu este un DataTable.")
                                   .arg(service.url(QStringLiteral("/TWLD_WS.asmx/Get_R39"))));
    }
}
