// Tina export: docFinUpdInsTina against a fake Tina import service on
// 127.0.0.1, with the requests, the results and the log rows read back.
#include "core/procedures/u_frmProcedures.h"
#include "core/procedures/u_tinaImport.h"
#include "kvo_dm_fixture.h"
#include "local_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using kvo::fake::LocalServer;
using kvo::net::XmlDocument;
using kvo::net::XmlNode;

namespace {

// One request as the fake service saw it, holding both the raw bytes and the tree parsed from
// them. Tests read values through the tree and use body where the exact wire form matters, such as
// the XML declaration or double escaping.
struct Recorded {
    std::string soapAction;
    std::string contentType;
    QByteArray body;
    XmlDocument doc;
    XmlNode operation;  // first child of the Body

    // The local name ignores the namespace prefix the client chose; the namespace itself is
    // checked separately through namespaceUri.
    QString operationName() const { return operation.localName(); }
    // Text of the first descendant element of that name.
    QString text(const QString& name) const { return operation.findElement(name).text(); }
    // Takes the array's element children in message order, so an index matches the position of the
    // invoice in the expected list.
    QList<XmlNode> invoices(const QString& array) const { return operation.findElement(array).childElements(); }
};

// Builds the answer of one operation, with code "0" standing for success in these tests. The three
// texts are filled in by a single arg call, so a "%1" inside a message would not be replaced
// again. The message is escaped because it becomes element text.
std::string tinaAnswer(const QString& op, const QString& code, const QString& message) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
               "<SOAP-ENV:Body><ns1:%1Response xmlns:ns1=\"urn:KvoTinaImport\"><return xsi:type=\"ns1:response\">"
               "<errorCode>%2</errorCode><message>%3</message></return></ns1:%1Response></SOAP-ENV:Body>\n"
               "</SOAP-ENV:Envelope>\n")
        .arg(op, code, message.toHtmlEscaped())
        .toStdString();
}

// A fault has no return element and no errorCode, so the only text the export can report from it
// is the faultstring.
const char* const kFault =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
    "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Serviciu Tina indisponibil</faultstring>"
    "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";

// Used both for the server's route and for the address in the configuration row; if the two
// differed, the export would reach the server but not the handler.
const QString kPath = QStringLiteral("/tina/plugins/KvoTinaImport/ws");

// Gives each test its own server, recorded requests and form on top of the shared demo databases.
// A test may set answer first, then calls exportDoc, and then compares the returned text, calls()
// and logRows().
class TinaExportTest : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        // Tests compare exact numbers of log rows, so rows left by an earlier test of the suite
        // must go first.
        dbs->exec(dbs->company(), "delete from doc_web_service; delete from log_tina");
        // The handler runs on a server thread, not on the test's thread, which is why requests is
        // guarded by the mutex. It captures the fixture, so the server has to be stopped before
        // the fixture goes away.
        tina.server.Post(kPath.toStdString(), [this](const httplib::Request& req, httplib::Response& res) {
            Recorded r;
            r.soapAction = req.get_header_value("SOAPAction");
            r.contentType = req.get_header_value("Content-Type");
            r.body = QByteArray::fromStdString(req.body);
            r.doc = XmlDocument::parse(r.body);
            r.operation = r.doc.root().firstChildElement(QStringLiteral("Body")).firstChildElement();
            // The lock stays held while answer runs. An answer function must therefore not call
            // calls(), which would lock the same non-recursive mutex again and hang.
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(r);
            // Counted after the push, so the first request is number 1. Clearing requests starts
            // the count again.
            const int n = static_cast<int>(requests.size());
            if (answer) {
                answer(n, r.operationName(), res);
            } else {
                // Without an answer function every operation succeeds, with code 0 and an empty
                // message under the name of the operation that was asked for.
                res.set_content(tinaAnswer(r.operationName(), QStringLiteral("0"), QString()), "text/xml; charset=utf-8");
            }
        });
        // The server is started before tina.url is read for the configuration row below.
        tina.start();
        // The databases live for the whole suite: the configuration row is set afresh.
        dbs->exec(dbs->company(), "delete from web_service where web_service = 'TinaImportDocFin'; "
                                  "insert into web_service (web_service, wsdl_address, user_name, passw) values "
                                  "('TinaImportDocFin', '" + tina.url(kPath).toStdString() + "', 'kvo_tina', 'tina_demo')");
        // A legal entity with quotes and angle brackets for the first demo
        // collection, and an individual customer with an invoice of Tina.
        dbs->exec(dbs->company(), R"(
            insert into partener (partener, cod_cci, reg_comert_jud, reg_comert_nr, reg_comert_data,
                                  da_nu_persoana_juridica, adresa, cod_postal_adresa)
            values ('Tina "Nord" <Client> SRL', 'RO2000001', 'J40', '1234', '2010-05-04', true,
                    'Str. Lalelelor nr. 1', '010101'),
                   ('Ion & Maria Pop', '1800101223344', null, null, null, false, 'Str. Mare nr. 2', '100001')
            on conflict do nothing;
            update doc set partener = 'Tina "Nord" <Client> SRL'
             where data_doc = '2025-03-05' and tip_doc = 'OP_INC' and nr_doc = '17';
            insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, data_scadenta, operator, doc_id_ext,
                             reprezentind)
            values ('2025-02-16', 'FactCI', 'T104', 'Ion & Maria Pop', 'Lei', 150, '2025-03-16', 'Tina', 9004, null),
                   ('2025-03-12', 'Ch_INC', '24', 'Ion & Maria Pop', 'Lei', 150, null, 'KVO', null, 'Chitanta')
            on conflict do nothing;
            insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com)
            values ('2025-03-12', 'Ch_INC', '24', '2025-02-16', 'FactCI', 'T104', 150)
            on conflict do nothing)");
        // Made last, when the configuration row and the documents are in place.
        // NoConfigurationRowDoesNothing removes that row after this point and still expects no
        // export, so the row has to be looked up at export time.
        frm = std::make_unique<TfrmProcedures>();
    }
    void TearDown() override {
        // The form goes first, while the server and the databases set up by the base class are
        // still there. A test may already have stopped the server itself, so stop can run twice.
        frm.reset();
        tina.stop();
        DmTest::TearDown();
    }

    // Returns the export's error text. Empty means either success or that there was nothing to
    // send, so tests also look at calls() to tell the two apart.
    QString exportDoc(const QDate& d, const char* tip, const char* nr) {
        return frm->docFinUpdInsTina(d, QString::fromLatin1(tip), QString::fromLatin1(nr));
    }

    // Returns a copy made under the lock, so a test can go through it freely without holding the
    // mutex.
    std::vector<Recorded> calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }

    // Rows come in the order they were written, with the columns at indexes 0 to 5 as selected. A
    // null error shows as '<null>', which keeps it apart from the empty text expected after a
    // successful call.
    std::vector<std::vector<std::string>> logRows() const {
        return dbs->rows(dbs->company(),
                         "select to_char(data_doc, 'yyyy-mm-dd'), tip_doc, nr_doc, web_service, metoda, "
                         "coalesce(web_service_err, '<null>') from doc_web_service order by id");
    }

    LocalServer<> tina;
    // Guards requests, which the server thread fills and the test thread reads and clears.
    std::mutex mutex;
    std::vector<Recorded> requests;
    // Called on the server thread with the request's number, its operation and the response to
    // fill. Set it before the export starts, since the mutex does not cover the assignment;
    // anything it captures by reference must outlive the calls.
    std::function<void(int n, const QString& op, httplib::Response&)> answer;
    std::unique_ptr<TfrmProcedures> frm;
};

// One request that a case should cause, listed in sending order.
struct ExpectedCall {
    const char* operation;
    // Year and month, then the day without a leading zero, then type and number: 5 March 2025,
    // OP_INC, 17 gives "2025-03-5OP_INC17". The second message of a document has a "0" added at
    // the end, as in "2025-11-25OP_INC170".
    const char* documentId;
    const char* docNumber;   // empty for cancels
    // The sum over the invoices of this one message, not over the whole document: T101 with 1000
    // and T102 with 300 give "1300".
    const char* value;
    // An empty list marks a cancel, for which the loop checks the operation, the credentials and
    // the documentId but no amounts or invoices.
    std::vector<const char*> invoiceNumbers;
};

// One document and everything its export should leave behind: result text, sign, requests and log
// rows. An empty calls list also means that no log row is expected, even when result holds an
// error.
struct DocCase {
    const char* name;
    QDate date;
    const char* tip;
    const char* nr;
    const char* result;  // exact expected result
    const char* sign;    // expected sw_semn after the call ("" when not decided)
    // Shared by all messages of the case. Empty is also a real expectation: the INC document must
    // send the element with no text in it.
    const char* docType;
    std::vector<ExpectedCall> calls;
    // Can differ from the operation sent: the document that settles nothing sends docPlataCancel
    // twice, yet both rows are logged as docPlataInsert.
    const char* metoda;  // of every log row
};

}  // namespace

TEST_F(TinaExportTest, DocumentsTable) {
    // Documents without operator: they did not come from Tina, whoever made them.
    dbs->exec(dbs->company(), R"(
        insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, data_scadenta, operator, doc_id_ext)
        values ('2025-03-14', 'Ch_INC', '26', 'O''Neil SRL', 'Lei', 100, null, null, null),
               ('2025-02-21', 'FactCI', 'N401', 'Alfa Distributie SRL', 'Lei', 80, '2025-03-21', null, null),
               ('2025-03-15', 'Ch_INC', '27', 'Alfa Distributie SRL', 'Lei', 80, null, 'KVO', null)
        on conflict do nothing;
        insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com)
        values ('2025-03-14', 'Ch_INC', '26', '2025-02-10', 'FactCI', 'T101', 100),
               ('2025-03-15', 'Ch_INC', '27', '2025-02-21', 'FactCI', 'N401', 80)
        on conflict do nothing)");
    // A document that settles invoices of both signs is split: on 25 November the positive part
    // goes out as number 17 with 300 for T102, the negative part as number 170 with -200 for T103.
    // The sign read afterwards is still "pozitiv". With nothing settled, both possible ids, plain
    // and with the added "0", are cancelled. An unknown type or a missing document gives an error
    // text without any request.
    const DocCase cases[] = {
        {"positive only", QDate(2025, 3, 5), "OP_INC", "17", "", "pozitiv", "paymentOrder",
         {{"docIncasareInsert", "2025-03-5OP_INC17", "17", "1300", {"T101", "T102"}}}, "docIncasareInsert"},
        {"both signs", QDate(2025, 11, 25), "OP_INC", "17", "", "pozitiv", "paymentOrder",
         {{"docIncasareInsert", "2025-11-25OP_INC17", "17", "300", {"T102"}},
          {"docIncasareInsert", "2025-11-25OP_INC170", "170", "-200", {"T103"}}},
         "docIncasareInsert"},
        {"settles nothing", QDate(2025, 3, 6), "Ch_INC", "18", "", "negativ", "",
         {{"docPlataCancel", "2025-03-6Ch_INC18", "", "", {}}, {"docPlataCancel", "2025-03-6Ch_INC180", "", "", {}}},
         "docPlataInsert"},
        {"only invoices of ours", QDate(2025, 3, 7), "Ch_INC", "19", "", "", "", {}, ""},
        {"made in Tina", QDate(2025, 3, 8), "OP_INC", "20", "", "", "", {}, ""},
        {"DI_Casa", QDate(2025, 3, 9), "DI_Casa", "21", "", "", "", {}, ""},
        {"INC alone", QDate(2025, 3, 10), "INC", "22", "", "pozitiv", "",
         {{"docIncasareInsert", "2025-03-10INC22", "22", "100", {"T101"}}}, "docIncasareInsert"},
        {"unknown type", QDate(2025, 3, 11), "XYZ", "23",
         "Web_Service err(KVO): data_doc=11.03.2025 tip_doc=XYZ nr_doc=23 nu se poate face conversia la tipul de "
         "document din serviciul WEB",
         "", "", {}, ""},
        {"missing", QDate(2025, 3, 5), "OP_INC", "99",
         "Web_Service err(KVO): data_doc=05.03.2025 tip_doc=OP_INC nr_doc=99 inexistent in doc", "", "", {}, ""},
        {"compensation", QDate(2025, 3, 13), "PVComp", "25", "", "pozitiv", "tradeExchange",
         {{"docIncasareInsert", "2025-03-13PVComp25", "25", "50", {"T101"}}}, "docIncasareInsert"},
        {"supplier payment", QDate(2025, 3, 5), "OP_PL", "30", "", "pozitiv", "paymentOrder",
         {{"docPlataInsert", "2025-03-5OP_PL30", "30", "500", {"T201"}}}, "docPlataInsert"},
        // A collection without operator that settles an invoice of Tina is reported, not cancelled.
        {"collection without operator", QDate(2025, 3, 14), "Ch_INC", "26", "", "pozitiv", "receipt",
         {{"docIncasareInsert", "2025-03-14Ch_INC26", "26", "100", {"T101"}}}, "docIncasareInsert"},
        // An invoice without operator is not Tina's: nothing to export, nothing cancelled.
        {"invoice without operator", QDate(2025, 3, 15), "Ch_INC", "27", "", "", "", {}, ""},
    };
    // A failed ASSERT inside the loop leaves the whole test, so the cases after it do not run; a
    // failed EXPECT lets them go on.
    for (const DocCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Also sets the request number back, and takes the lock because the server keeps
            // running between cases.
            std::lock_guard<std::mutex> lock(mutex);
            requests.clear();
        }
        dbs->exec(dbs->company(), "delete from doc_web_service");
        // A new form for each case, so that the sign and the document key left by the previous
        // case cannot satisfy or spoil the checks of this one.
        frm = std::make_unique<TfrmProcedures>();
        EXPECT_EQ(exportDoc(c.date, c.tip, c.nr), QString::fromUtf8(c.result));
        EXPECT_EQ(frm->semnExport(), QString::fromLatin1(c.sign));
        const auto got = calls();
        // Must stop here on a mismatch, because the loop uses the same index in c.calls.
        ASSERT_EQ(got.size(), c.calls.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Recorded& r = got[i];
            const ExpectedCall& e = c.calls[i];
            EXPECT_EQ(r.operationName(), QString::fromLatin1(e.operation));
            // The quotes belong to the header's value, so the full text is
            // "urn:KvoTinaImport#docIncasareInsert" with its quotes.
            EXPECT_EQ(r.soapAction, std::string("\"urn:KvoTinaImport#") + e.operation + "\"");
            EXPECT_EQ(r.operation.namespaceUri(), QStringLiteral("urn:KvoTinaImport"));
            EXPECT_TRUE(r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << r.body.left(60).toStdString();
            EXPECT_EQ(r.text(QStringLiteral("username")), QStringLiteral("kvo_tina"));
            EXPECT_EQ(r.text(QStringLiteral("password")), QStringLiteral("tina_demo"));
            EXPECT_EQ(r.text(QStringLiteral("documentId")), QString::fromLatin1(e.documentId));
            if (e.invoiceNumbers.empty()) continue;
            EXPECT_EQ(r.text(QStringLiteral("docNumber")), QString::fromLatin1(e.docNumber));
            EXPECT_EQ(r.text(QStringLiteral("value")), QString::fromLatin1(e.value));
            EXPECT_EQ(r.text(QStringLiteral("docType")), QString::fromLatin1(c.docType));
            EXPECT_FALSE(r.operation.findElement(QStringLiteral("docType")).isNull());  // always written
            // Collections list their invoices under clInvoices and supplier payments under
            // fnInvoices; looking under the wrong name would find no items.
            const QString array = r.operationName() == QLatin1String("docIncasareInsert") ? QStringLiteral("clInvoices")
                                                                                           : QStringLiteral("fnInvoices");
            const auto items = r.invoices(array);
            ASSERT_EQ(items.size(), static_cast<qsizetype>(e.invoiceNumbers.size()));
            for (size_t k = 0; k < e.invoiceNumbers.size(); ++k)
                EXPECT_EQ(items[k].findElement(QStringLiteral("number")).text(), QString::fromLatin1(e.invoiceNumbers[k]));
        }
        const auto log = logRows();
        // One row per request, in the cases with errors too: an unknown type or a missing document
        // sends nothing and logs nothing here.
        ASSERT_EQ(log.size(), c.calls.size());
        for (const auto& row : log) {
            EXPECT_EQ(row[0], c.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
            EXPECT_EQ(row[1], c.tip);
            // The log keeps the document's own number even for the second message: the call sent
            // as 170 is logged under 17.
            EXPECT_EQ(row[2], c.nr);
            EXPECT_EQ(row[3], "Tina");
            EXPECT_EQ(row[4], c.metoda);
            EXPECT_EQ(row[5], "");
        }
        // The document key stays for the exchange log.
        EXPECT_EQ(frm->lclDataDoc, c.date);
        // This holds for every case of the table, including those that end in an error or send
        // nothing.
        EXPECT_EQ(frm->lclTipDoc, QString::fromLatin1(c.tip));
        EXPECT_EQ(frm->lclNrDoc, QString::fromLatin1(c.nr));
    }
}

TEST_F(TinaExportTest, CollectionMessageFields) {
    EXPECT_EQ(exportDoc(QDate(2025, 3, 5), "OP_INC", "17"), QString());
    const auto got = calls();
    ASSERT_EQ(got.size(), 1u);
    const Recorded& r = got[0];
    // The name is looked up as the first match in the message, so bankAccount here is the
    // document's own account; the client's account has the same name and is checked further down
    // within clientInfo.
    struct Field {
        const char* name;
        const char* value;
        const char* type;
    } fields[] = {
        {"docSeries", "", "xsd:string"},
        {"docDate", "2025-03-05", "xsd:date"},
        {"docNumber", "17", "xsd:long"},
        {"value", "1300", "xsd:double"},
        {"currency", "RON", "xsd:string"},
        {"bankAccount", "RO49AAAA1B31007593840000", "xsd:string"},
        {"explanations", "Incasare facturi", "xsd:string"},
        {"comments", "", "xsd:string"},
        {"clientType", "legalEntity", "xsd:string"},
        {"firstName", "", "xsd:string"},
        {"lastName", "", "xsd:string"},
        {"PNC", "", "xsd:string"},
        // Entity references in the field's value, escaped once more on the wire.
        {"company", "Tina &quot;Nord&quot; &lt;Client&gt; SRL", "xsd:string"},
        {"prefix", "", "xsd:string"},
        {"address", "Str. Lalelelor nr. 1", "xsd:string"},
        {"zipCode", "010101", "xsd:string"},
        {"fiscalCode", "RO2000001", "xsd:string"},
        {"regNo", "J40/1234/2010-05-04", "xsd:string"},
    };
    for (const Field& f : fields) {
        const XmlNode e = r.operation.findElement(QString::fromLatin1(f.name));
        // Checked before the text, since many expected values are empty and a missing element has
        // to be told apart from an empty one.
        ASSERT_FALSE(e.isNull()) << f.name;
        EXPECT_EQ(e.text(), QString::fromLatin1(f.value)) << f.name;
        EXPECT_EQ(e.attributeNS(kvo::net::kXsiNs, QStringLiteral("type")), QString::fromLatin1(f.type)) << f.name;
    }
    // Looks at the raw bytes, because parsing undoes one level of escaping: the quote becomes
    // &quot; in the value and its ampersand is escaped again, giving &amp;quot; in the body.
    EXPECT_NE(r.body.indexOf("&amp;quot;Nord&amp;quot;"), -1);
    // The client's bank account is the last field of clientInfo.
    EXPECT_EQ(r.operation.findElement(QStringLiteral("clientInfo")).findElement(QStringLiteral("bankAccount")).text(),
              QStringLiteral("RO66BACX0000001234567890"));

    const auto items = r.invoices(QStringLiteral("clInvoices"));
    ASSERT_EQ(items.size(), 2);
    // The prefix is part of the attribute's text and is compared literally, and the number in
    // brackets has to agree with the two items sent.
    EXPECT_EQ(r.operation.findElement(QStringLiteral("clInvoices")).attributeNS(kvo::net::kSoap11EncodingNs, QStringLiteral("arrayType")),
              QStringLiteral("NS1:clInvoice[2]"));
    // Expected invoices in message order. Their totals, 1000 and 300, add up to the 1300 in the
    // message's value field.
    struct Inv {
        const char *tinaId, *number, *date, *dueDate, *total, *currency;
    } inv[] = {{"9001", "T101", "2025-02-10", "2025-03-10", "1000", "RON"},
               // no due date: the zero date
               {"9002", "T102", "2025-02-12", "1899-12-30", "300", "RON"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(items[i].findElement(QStringLiteral("tinaId")).text(), QString::fromLatin1(inv[i].tinaId));
        EXPECT_EQ(items[i].findElement(QStringLiteral("number")).text(), QString::fromLatin1(inv[i].number));
        EXPECT_EQ(items[i].findElement(QStringLiteral("date")).text(), QString::fromLatin1(inv[i].date));
        EXPECT_EQ(items[i].findElement(QStringLiteral("dueDate")).text(), QString::fromLatin1(inv[i].dueDate));
        EXPECT_EQ(items[i].findElement(QStringLiteral("totalValue")).text(), QString::fromLatin1(inv[i].total));
        EXPECT_EQ(items[i].findElement(QStringLiteral("currency")).text(), QString::fromLatin1(inv[i].currency));
    }

    // The exchange went to the log under the document's key, password masked.
    const auto rows = dbs->rows(dbs->company(),
                                "select tip_cerere, to_char(data_doc, 'yyyy-mm-dd'), tip_doc, nr_doc, cerere "
                                "from log_tina order by id");
    // One exchange gives two rows, first "C" with the request and then "R" with the answer.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "C");
    EXPECT_EQ(rows[1][0], "R");
    for (const auto& row : rows) {
        EXPECT_EQ(row[1], "2025-03-05");
        EXPECT_EQ(row[2], "OP_INC");
        EXPECT_EQ(row[3], "17");
        // The fake service ends its lines with a plain line feed, so the carriage returns in the
        // "R" row can only come from the logging side.
        EXPECT_NE(row[4].find("\r\n"), std::string::npos);
    }
    // The request itself does carry the password, as DocumentsTable checks, so the masking has to
    // apply to the logged text alone.
    EXPECT_EQ(rows[0][4].find("tina_demo"), std::string::npos);
    EXPECT_NE(rows[0][4].find("*****"), std::string::npos);
    EXPECT_NE(rows[0][4].find("docIncasareInsert"), std::string::npos);
}

// The counterpart of CollectionMessageFields: an individual instead of a legal entity, then a
// supplier payment instead of a collection. Both exports use the same form, so the second also
// shows that nothing of the first customer leaks into it.
TEST_F(TinaExportTest, IndividualAndSupplierParts) {
    EXPECT_EQ(exportDoc(QDate(2025, 3, 12), "Ch_INC", "24"), QString());
    EXPECT_EQ(exportDoc(QDate(2025, 3, 5), "OP_PL", "30"), QString());
    const auto got = calls();
    ASSERT_EQ(got.size(), 2u);
    const Recorded& inc = got[0];
    EXPECT_EQ(inc.text(QStringLiteral("clientType")), QStringLiteral("individual"));
    EXPECT_EQ(inc.text(QStringLiteral("lastName")), QStringLiteral("Ion - Maria Pop"));  // "&" replaced by the query
    // For an individual the code from cod_cci goes out as PNC and the name as lastName, while
    // company stays empty. For a legal entity the same column fills fiscalCode and PNC stays
    // empty.
    EXPECT_EQ(inc.text(QStringLiteral("PNC")), QStringLiteral("1800101223344"));
    EXPECT_EQ(inc.text(QStringLiteral("company")), QString());
    EXPECT_EQ(inc.text(QStringLiteral("regNo")), QString());
    EXPECT_EQ(inc.text(QStringLiteral("docType")), QStringLiteral("receipt"));

    const Recorded& pl = got[1];
    // A supplier payment sends its number as a string, while a collection sends it as xsd:long.
    EXPECT_EQ(pl.operation.findElement(QStringLiteral("docNumber")).attributeNS(kvo::net::kXsiNs, QStringLiteral("type")),
              QStringLiteral("xsd:string"));
    // These two elements must be absent, not just empty: a collection sends docSeries even when it
    // has no series, a supplier payment leaves it out.
    EXPECT_TRUE(pl.operation.findElement(QStringLiteral("docSeries")).isNull());
    EXPECT_TRUE(pl.operation.findElement(QStringLiteral("clientType")).isNull());
    EXPECT_EQ(pl.text(QStringLiteral("company")), QStringLiteral("Beta Construct SA"));
    EXPECT_EQ(pl.text(QStringLiteral("currency")), QStringLiteral("EUR"));
    EXPECT_EQ(pl.text(QStringLiteral("regNo")), QString());
    EXPECT_EQ(pl.text(QStringLiteral("fiscalCode")), QStringLiteral("RO1000003"));
    // Searched from supplierInfo, because a search from the operation would return the first
    // bankAccount anywhere in the message.
    EXPECT_EQ(pl.operation.findElement(QStringLiteral("supplierInfo")).findElement(QStringLiteral("bankAccount")).text(),
              QStringLiteral("RO12BTRL0000009876543210"));
}

// Without a configuration row the export counts as switched off: the result is empty, as after a
// success, and nothing is sent or logged.
TEST_F(TinaExportTest, NoConfigurationRowDoesNothing) {
    dbs->exec(dbs->company(), "delete from web_service where web_service = 'TinaImportDocFin'");
    EXPECT_EQ(exportDoc(QDate(2025, 3, 5), "OP_INC", "17"), QString());
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(logRows().empty());
    // The export has to return before it stores the document key, unlike the cases in
    // DocumentsTable, where the key stays even after an error.
    EXPECT_FALSE(frm->lclDataDoc.isValid());
    EXPECT_TRUE(frm->lclTipDoc.isEmpty());
}

TEST_F(TinaExportTest, FailingFirstCallIsReportedAndLongMessagesAreCut) {
    // 32 characters of text and 300 of filler make 332, well over the 255 that the log row keeps.
    const QString longText = QStringLiteral("Factura T102 nu exista in Tina. ") + QString(300, QLatin1Char('x'));
    // Only the first of the two messages fails. The lambda refers to longText by reference, which
    // is valid because the calls happen inside this test.
    answer = [&](int n, const QString& op, httplib::Response& res) {
        if (n == 1)
            res.set_content(tinaAnswer(op, QStringLiteral("7"), longText), "text/xml; charset=utf-8");
        else
            res.set_content(tinaAnswer(op, QStringLiteral("0"), QString()), "text/xml; charset=utf-8");
    };
    // The first call's error is returned uncut, and the success of the second call must not
    // replace it with an empty text.
    EXPECT_EQ(exportDoc(QDate(2025, 11, 25), "OP_INC", "17"), longText);
    // The negative part is still sent although the positive part was refused.
    ASSERT_EQ(calls().size(), 2u);
    const auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(QString::fromStdString(log[0][5]), longText.left(255));
    EXPECT_EQ(log[1][5], "");
}

TEST_F(TinaExportTest, FaultIsRecordedAsError99) {
    answer = [](int, const QString&, httplib::Response& res) {
        // The fault comes with status 500, so the body of a failed HTTP answer has to be read too;
        // otherwise its faultstring would be lost.
        res.status = 500;
        res.set_content(kFault, "text/xml; charset=utf-8");
    };
    EXPECT_EQ(exportDoc(QDate(2025, 3, 5), "OP_PL", "30"), QStringLiteral("Serviciu Tina indisponibil"));
    auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][4], "docPlataInsert");
    EXPECT_EQ(log[0][5], "Serviciu Tina indisponibil");

    // No service at all: the transport failure is the result.
    tina.stop();
    // The wording depends on the transport, so the test only asks for some text and for the same
    // text, cut to 255 characters, in the log.
    const QString r = exportDoc(QDate(2025, 3, 5), "OP_PL", "30");
    EXPECT_FALSE(r.isEmpty());
    log = logRows();
    // The row of the faulted call is still there, and the failed connection adds a second one
    // although no request reached the service.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(QString::fromStdString(log[1][5]), r.left(255));
}

// An empty result means success to the caller, so a non-zero code without a message needs a text
// of its own, and that text must show the code in quotes.
TEST_F(TinaExportTest, ErrorCodeWithoutTextIsStillAFailure) {
    answer = [](int, const QString& op, httplib::Response& res) {
        res.set_content(tinaAnswer(op, QStringLiteral("3"), QString()), "text/xml; charset=utf-8");
    };
    const QString r = exportDoc(QDate(2025, 3, 5), "OP_PL", "30");
    EXPECT_TRUE(r.contains(QStringLiteral("\"3\""))) << r.toStdString();
}

// Uses the document with both signs, so the customer's data is checked in each of its two
// messages.
TEST_F(TinaExportTest, ApostropheAndEmptyRegistration) {
    EXPECT_EQ(exportDoc(QDate(2025, 11, 25), "OP_INC", "17"), QString());
    const auto got = calls();
    ASSERT_EQ(got.size(), 2u);
    for (const Recorded& r : got) {
        // The value read after parsing still holds the entity, as with the quotes and angle
        // brackets in CollectionMessageFields.
        EXPECT_EQ(r.text(QStringLiteral("company")), QStringLiteral("O&apos;Neil SRL"));
        EXPECT_EQ(r.text(QStringLiteral("regNo")), QString());  // no registration data
        EXPECT_EQ(r.text(QStringLiteral("currency")), QStringLiteral("RON"));
    }
    // The second message holds the negative part. value(0) gives a default node when the list is
    // empty, so a missing invoice fails the comparison instead of reading out of range.
    EXPECT_EQ(got[1].invoices(QStringLiteral("clInvoices")).value(0).findElement(QStringLiteral("totalValue")).text(),
              QStringLiteral("-200"));
    // An invoice keeps its own currency, EUR here, while the message around it is in RON.
    EXPECT_EQ(got[1].invoices(QStringLiteral("clInvoices")).value(0).findElement(QStringLiteral("currency")).text(),
              QStringLiteral("EUR"));
}

// In this form the return element is empty and only points by href to a multiRef element beside
// the response. The export has to follow "#id0" to the element with that id to find code 4 and its
// message.
TEST_F(TinaExportTest, MultiReferenceAnswerIsRead) {
    answer = [](int, const QString& op, httplib::Response& res) {
        res.set_content(QStringLiteral(
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
                            "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                            "<ns1:%1Response xmlns:ns1=\"urn:KvoTinaImport\"><return href=\"#id0\"/></ns1:%1Response>"
                            "<multiRef id=\"id0\"><errorCode>4</errorCode><message>Plata exista deja în Tina</message>"
                            "</multiRef></soapenv:Body></soapenv:Envelope>")
                            .arg(op)
                            .toStdString(),
                        "text/xml; charset=utf-8");
    };
    // The message has a letter outside ASCII, so this also checks that the answer's UTF-8 bytes
    // survive on the way to the result and to the log row.
    EXPECT_EQ(exportDoc(QDate(2025, 3, 5), "OP_PL", "30"), QStringLiteral("Plata exista deja în Tina"));
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(QString::fromStdString(log[0][5]), QStringLiteral("Plata exista deja în Tina"));
    // The logged answer is read as UTF-8.
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) from log_tina where tip_cerere = 'R' "
                                          "and cerere like '%deja în Tina%'"),
              "1");
}
