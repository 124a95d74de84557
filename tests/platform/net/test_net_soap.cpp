// SOAP envelopes, answers, faults and the proxy, against local servers.
#include "local_server.h"
#include "platform/net/soap.h"

#include "qt_print.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using kvo::fake::LocalServer;
using namespace kvo::net;

namespace {

// Both the envelopes written and most of the answers read here use this namespace; ForeignDocument
// is the one type that steps out of it.
const QString kNs = QStringLiteral("urn:test");

// The element names in the writer and the reader must stay in step by hand here. A field never
// assigned is left out of the envelope, while one assigned a null string is still written, as an
// empty element.
class Credentials : public SoapStruct {
public:
    SoapField<QString> username;
    SoapField<QString> password;
    QString soapTypeName() const override { return QStringLiteral("auth"); }
    void writeSoapFields(SoapWriter& w) const override {
        w.field(QStringLiteral("username"), username);
        w.field(QStringLiteral("password"), password);
    }
    void readSoapFields(const SoapReader& r) override {
        r.field(QStringLiteral("username"), username);
        r.field(QStringLiteral("password"), password);
    }
};

// Has one field for each kind of value the writer handles, a nested struct included. The elements
// come out in the order of the calls in fields(), whatever order a test assigns them in.
class Document : public SoapStruct {
public:
    SoapField<QDateTime> when;
    SoapField<double> amount;
    SoapField<bool> flag;
    SoapField<QString> text;
    SoapField<qint64> number;
    SoapField<QByteArray> data;
    SoapField<QDate> day;
    SoapField<Credentials> owner;
    QString soapTypeName() const override { return QStringLiteral("document"); }
    // Here M is deduced as const Document, so the writer gets const fields; in readSoapFields it
    // is V that becomes const and the fields stay writable. That is how one template serves both
    // directions.
    void writeSoapFields(SoapWriter& w) const override { fields(w, *this); }
    void readSoapFields(const SoapReader& r) override { fields(r, *this); }

private:
    // One list of the fields for writing and reading.
    template <class V, class M>
    static void fields(V& v, M& m) {
        // The order of these calls is the element order that the expected envelopes spell out, so
        // moving a line breaks those comparisons.
        v.field(QStringLiteral("when"), m.when);
        v.field(QStringLiteral("amount"), m.amount);
        v.field(QStringLiteral("flag"), m.flag);
        v.field(QStringLiteral("text"), m.text);
        v.field(QStringLiteral("number"), m.number);
        v.field(QStringLiteral("data"), m.data);
        v.field(QStringLiteral("day"), m.day);
        v.field(QStringLiteral("owner"), m.owner);
    }
};

// A type of another namespace.
class ForeignDocument : public Document {
public:
    // Differs from the binding's namespace, which makes the writer declare a second prefix, NS2,
    // for the type names in the rpc/encoded envelope.
    QString soapTypeNamespace() const override { return QStringLiteral("urn:types"); }
};

// Style, version and action stay at the defaults of SoapBinding, which the tests expect to give a
// SOAP 1.1 document/literal envelope. Tests that need another style or version change the returned
// copy.
SoapBinding literal(bool qualified = false) {
    SoapBinding b;
    b.namespaceUri = kNs;
    b.qualifiedElements = qualified;
    return b;
}

// Fits the literal style only. The rpc/encoded envelope declares xmlns:SOAP-ENC before the Body
// opens, so that test spells out its own head and shares just kTail.
const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>";
// The final newline is part of the envelope, and the tests compare byte for byte.
const QByteArray kTail = "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";

// The prefix is S, not the writer's SOAP-ENV, so parsing cannot lean on the writer's own prefix.
// The inner text goes in unescaped: it must be well-formed and declare its own prefixes, except S,
// which is in scope and used by the fault cases.
QByteArray answer(const QString& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<S:Body>" + inner.toUtf8() + "</S:Body></S:Envelope>";
}

}  // namespace

TEST(SoapEnvelope, DocumentLiteralWritesOnlyAssignedFieldsInOrder) {
    Document d;
    // This is 2^53 + 1; a detour through double would give 9007199254740992.
    d.number = 9007199254740993LL;  // beyond double precision: written exactly
    d.text = QStringLiteral("a<b & \"ș\"");
    d.when = QDateTime(QDate(2025, 3, 5), QTime(12, 0), QTimeZone::utc());
    // An assigned false must still be written. Only data, day and owner, which are never assigned
    // here, are missing from the expected text.
    d.flag = false;
    d.amount = 4.9735;
    SoapCall call(QStringLiteral("save"));
    call.arg(QStringLiteral("doc"), d).arg(QStringLiteral("note"), QStringLiteral("x"));
    EXPECT_EQ(call.envelope(literal()),
              kHead + "<NS1:save xmlns:NS1=\"urn:test\"><doc><when>2025-03-05T12:00:00Z</when><amount>4.9735</amount>"
                      "<flag>false</flag><text>a&lt;b &amp; &quot;\xc8\x99&quot;</text><number>9007199254740993</number></doc>"
                      "<note>x</note></NS1:save>" + kTail);
    // Parsing the text back checks what the prefixes mean: the namespace is bound to NS1 and not
    // made the default, so the unprefixed doc element is in no namespace.
    const XmlNode op = XmlDocument::parse(call.envelope(literal())).root().findElement(QStringLiteral("save"));
    EXPECT_EQ(op.namespaceUri(), kNs);
    EXPECT_EQ(op.firstChildElement().namespaceUri(), QString());

    // Qualified children carry the namespace; nil and nested types.
    Document e;
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The bytes 00 01 FF become AAH/ in base64.
    e.data = QByteArray("\x00\x01\xff", 3);
    e.day = QDate(2024, 2, 29);
    // Nil is a third state beside unassigned and assigned: the element is written, empty and with
    // xsi:nil, where an unassigned field leaves no element.
    e.text.setNil();
    Credentials c;
    // The password stays unassigned, so the rule of leaving such fields out is checked inside a
    // nested struct too.
    c.username = QStringLiteral("u");
    e.owner = c;
    SoapCall q(QStringLiteral("save"));
    q.arg(QStringLiteral("doc"), e);
    EXPECT_EQ(q.envelope(literal(true)),
              kHead + "<NS1:save xmlns:NS1=\"urn:test\"><NS1:doc><NS1:text xsi:nil=\"true\"/><NS1:data>AAH/</NS1:data>"
                      "<NS1:day>2024-02-29</NS1:day><NS1:owner><NS1:username>u</NS1:username></NS1:owner></NS1:doc>"
                      "</NS1:save>" + kTail);
    const XmlNode qop = XmlDocument::parse(q.envelope(literal(true))).root().findElement(QStringLiteral("save"));
    // The second step down reaches the nil text element, so qualification is checked at field
    // level and not just on the argument.
    EXPECT_EQ(qop.firstChildElement().firstChildElement().namespaceUri(), kNs);
}

TEST(SoapEnvelope, DateTimesDoublesAndRpcEncoding) {
    // Milliseconds are padded to three digits, 60 giving .060, and are dropped altogether when
    // zero, as in the next case.
    EXPECT_EQ(SoapTraits<QDateTime>::toText(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 60), QTimeZone::utc())),
              QStringLiteral("2025-01-02T03:04:05.060Z"));
    // A fixed offset is kept in the text and not converted to UTC; only a UTC time ends in Z.
    EXPECT_EQ(SoapTraits<QDateTime>::toText(QDateTime(QDate(2025, 7, 1), QTime(0, 0), QTimeZone(3 * 3600))),
              QStringLiteral("2025-07-01T00:00:00+03:00"));
    // Midnight at +03:00 is 21:00 UTC on the day before, so the date moves back to 30 June.
    EXPECT_EQ(SoapTraits<QDateTime>::fromText(QStringLiteral("2025-07-01T00:00:00+03:00")).toUTC(),
              QDateTime(QDate(2025, 6, 30), QTime(21, 0), QTimeZone::utc()));
    EXPECT_EQ(SoapTraits<double>::toText(1.0), QStringLiteral("1"));
    EXPECT_EQ(SoapTraits<double>::toText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(SoapTraits<double>::fromText(QStringLiteral("1E3")), 1000.0);
    EXPECT_TRUE(SoapTraits<bool>::fromText(QStringLiteral("1")));
    // The leading digits are not enough: text left over after the number makes the whole value an
    // error, not 12.
    EXPECT_THROW(SoapTraits<qint64>::fromText(QStringLiteral("12x")), NetError);
    // Whitespace within and after the base64 text is skipped, since answers may wrap long data
    // over lines.
    EXPECT_EQ(SoapTraits<QByteArray>::fromText(QStringLiteral("AA\nH/ ")), QByteArray("\x00\x01\xff", 3));

    SoapBinding b = literal();
    b.style = SoapStyle::RpcEncoded;
    Credentials auth;
    auth.username = QStringLiteral("u");
    // Assigning a null string still counts as assigning, so the envelope has an empty password
    // element, neither omitted nor nil.
    auth.password = QString();
    ForeignDocument d;
    d.number = 7;
    SoapCall call(QStringLiteral("docPlataCancel"));
    call.arg(QStringLiteral("auth"), auth)
        .arg(QStringLiteral("documentId"), QStringLiteral("D1"))
        .arrayArg(QStringLiteral("docs"), QList<ForeignDocument>{d, d});
    // Each part now carries xsi:type. The auth type has no namespace of its own and falls under
    // the binding's NS1, while the documents use NS2, declared on the array and again on each
    // item. The 2 in arrayType is the length of the list.
    EXPECT_EQ(call.envelope(b),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>"
              "<NS1:docPlataCancel xmlns:NS1=\"urn:test\" SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
              "<auth xsi:type=\"NS1:auth\"><username xsi:type=\"xsd:string\">u</username><password xsi:type=\"xsd:string\"></password></auth>"
              "<documentId xsi:type=\"xsd:string\">D1</documentId>"
              "<docs xmlns:NS2=\"urn:types\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:document[2]\">"
              "<item xmlns:NS2=\"urn:types\" xsi:type=\"NS2:document\"><number xsi:type=\"xsd:long\">7</number></item>"
              "<item xmlns:NS2=\"urn:types\" xsi:type=\"NS2:document\"><number xsi:type=\"xsd:long\">7</number></item>"
              "</docs></NS1:docPlataCancel>" + kTail);
}

TEST(SoapResponse, PartsNilFaultsAndReferences) {
    {
        // The nil flag is written as 1 here, the other XML Schema spelling of true, whereas the
        // writer emits the word.
        const SoapResponse r = SoapResponse::parse(answer(QStringLiteral(
            "<ns2:getResponse xmlns:ns2=\"urn:test\"><return>AAH/</return><empty xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"1\"/></ns2:getResponse>")));
        EXPECT_EQ(r.answer().localName(), QStringLiteral("getResponse"));
        EXPECT_EQ(r.value<QByteArray>(QStringLiteral("return")), QByteArray("\x00\x01\xff", 3));
        EXPECT_FALSE(r.isNil(QStringLiteral("return")));
        EXPECT_TRUE(r.isNil(QStringLiteral("empty")));
        // An absent part reports nil just like one marked xsi:nil, so isNil alone cannot tell the
        // two apart.
        EXPECT_TRUE(r.isNil(QStringLiteral("absent")));
        EXPECT_TRUE(r.value<QByteArray>(QStringLiteral("empty")).isNull());
        EXPECT_EQ(r.firstPart().localName(), QStringLiteral("return"));
    }
    {
        // rpc/encoded answers with multi-reference values.
        const SoapResponse r = SoapResponse::parse(answer(QStringLiteral(
            "<ns1:getResponse xmlns:ns1=\"urn:test\"><result href=\"#id0\"/></ns1:getResponse>"
            "<multiRef id=\"id0\"><username>ana</username><password href=\"#id1\"/></multiRef>"
            "<multiRef id=\"id1\">secret</multiRef>")));
        // Two references are followed: result leads to id0, whose password leads to id1. The
        // multiRef elements are siblings of getResponse in the Body, so parts are looked up in the
        // answer but references beyond it.
        const Credentials c = r.value<Credentials>(QStringLiteral("result"));
        EXPECT_EQ(c.username.value(), QStringLiteral("ana"));
        EXPECT_EQ(c.password.value(), QStringLiteral("secret"));
        EXPECT_TRUE(c.password.isAssigned());
    }
    // The name only labels a failed check; inner goes into the Body, and message is the text the
    // fault must report.
    struct FaultCase {
        const char* name;
        QString inner;
        QString message;
    } faults[] = {
        {"detail message wins", QStringLiteral("<S:Fault><faultcode>S:Server</faultcode><faultstring>java.lang.Exception: x</faultstring>"
                                               "<detail><ns2:Exception xmlns:ns2=\"urn:test\"><message>Raport inexistent</message></ns2:Exception></detail></S:Fault>"),
         QStringLiteral("Raport inexistent")},
        {"faultstring otherwise", QStringLiteral("<S:Fault><faultcode>S:Client</faultcode><faultstring>Bad request</faultstring></S:Fault>"),
         QStringLiteral("Bad request")},
    };
    for (const auto& f : faults) {
        try {
            // The status passed in must come back from the fault's httpStatus(). The line after
            // this is reached only if nothing was thrown.
            SoapResponse::parse(answer(f.inner), 500);
            ADD_FAILURE() << f.name;
        } catch (const SoapFault& e) {
            EXPECT_EQ(e.message(), f.message) << f.name;
            EXPECT_EQ(e.httpStatus(), 500);
        }
    }
    // SOAP 1.2 lays a fault out differently: the message comes from Reason/Text and the code from
    // Code/Value, prefix kept as sent.
    try {
        SoapResponse::parse(
            "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault>"
            "<env:Code><env:Value>env:Receiver</env:Value></env:Code><env:Reason><env:Text xml:lang=\"ro\">Eroare 1.2</env:Text></env:Reason>"
            "</env:Fault></env:Body></env:Envelope>");
        ADD_FAILURE();
    } catch (const SoapFault& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Eroare 1.2"));
        EXPECT_EQ(e.faultCode(), QStringLiteral("env:Receiver"));
    }
    // This page is well-formed XML but no envelope, which is an error whatever the status, as the
    // next line shows with 200.
    EXPECT_THROW(SoapResponse::parse("<html>Bad gateway</html>", 502), NetError);
    EXPECT_THROW(SoapResponse::parse("<x/>", 200), NetError);
    // The SoapFault handler stands first so that a fault lands there even if it is a NetError as
    // well. Plain text with status 503 must give an error naming the status.
    try {
        SoapResponse::parse("Service Unavailable", 503);
        ADD_FAILURE();
    } catch (const SoapFault&) {
        ADD_FAILURE() << "not a fault";
    } catch (const NetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("503")));
    }
}

TEST(SoapClient, PostsWithHeadersHooksAndKeepsTimeouts) {
    LocalServer<> s;
    // The handler fills these on each request, and the checks read them after invoke has returned
    // with its answer.
    std::string contentType, soapAction, body, target;
    bool hasAction = false;
    s.server.Post("/svc", [&](const httplib::Request& req, httplib::Response& res) {
        contentType = req.get_header_value("Content-Type");
        // Presence is recorded apart from the value, because a missing header and an empty one
        // both read as an empty string.
        hasAction = req.has_header("SOAPAction");
        soapAction = req.get_header_value("SOAPAction");
        body = req.body;
        target = req.target;
        res.set_content(answer(QStringLiteral("<r:pingResponse xmlns:r=\"urn:test\"><return>pong</return></r:pingResponse>")).toStdString(),
                        "text/xml; charset=utf-8");
    });
    s.start();

    SoapClient client(literal());
    // The query is part of the address and must reach the server unchanged, which the check on
    // target confirms.
    client.setAddress(s.url(QStringLiteral("/svc?WSDL")));
    QStringList seen;
    // This hook sees the request envelope and onAfterExecute the answer; the list records that
    // they run in that order, once each.
    client.onBeforeExecute = [&](const QString& op, const QByteArray& text) {
        seen << QStringLiteral("before:") + op;
        EXPECT_TRUE(text.contains("<NS1:ping"));
    };
    client.onAfterExecute = [&](const QString& op, const QByteArray& text) {
        seen << QStringLiteral("after:") + op;
        EXPECT_TRUE(text.contains("pong"));
    };
    const SoapResponse r = client.invoke(SoapCall(QStringLiteral("ping")));
    EXPECT_EQ(r.value<QString>(QStringLiteral("return")), QStringLiteral("pong"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("before:ping"), QStringLiteral("after:ping")}));
    EXPECT_EQ(contentType, "text/xml; charset=utf-8");
    EXPECT_TRUE(hasAction);
    // With no action set, SOAP 1.1 still sends the header, holding just a pair of quotes.
    EXPECT_EQ(soapAction, "\"\"");
    EXPECT_EQ(target, "/svc?WSDL");
    EXPECT_EQ(QByteArray::fromStdString(body), SoapCall(QStringLiteral("ping")).envelope(literal()));

    // SOAP 1.2 carries the action in the content type.
    SoapBinding b12 = literal();
    b12.version = SoapVersion::Soap12;
    // The placeholder is replaced by the operation's name, so calling ping sends urn:test#ping.
    b12.soapAction = QStringLiteral("urn:test#%operationName%");
    client.setBinding(b12);
    client.invoke(SoapCall(QStringLiteral("ping")));
    EXPECT_EQ(contentType, "application/soap+xml; charset=utf-8; action=\"urn:test#ping\"");
    EXPECT_FALSE(hasAction);
    EXPECT_NE(body.find("http://www.w3.org/2003/05/soap-envelope"), std::string::npos);

    // A hook's exception aborts the call before anything is sent.
    body.clear();
    // The exception must leave invoke with its own type, not wrapped in a NetError. The body was
    // cleared just before, so it stays empty only if the handler did not run.
    client.onBeforeExecute = [](const QString&, const QByteArray&) { throw std::runtime_error("log failed"); };
    EXPECT_THROW(client.invoke(SoapCall(QStringLiteral("ping"))), std::runtime_error);
    EXPECT_TRUE(body.empty());

    // Time-outs stay as set until set again.
    client.setSendTimeout(1200000);
    client.setReceiveTimeout(1200000);
    // The later value replaces the earlier one and leaves the send time-out alone. Values are in
    // milliseconds: 1200000 is 20 minutes, 600000 is 10.
    client.setReceiveTimeout(600000);
    EXPECT_EQ(client.timeouts().sendMs, 1200000);
    EXPECT_EQ(client.timeouts().receiveMs, 600000);
    EXPECT_EQ(client.timeouts().connectMs, kDefaultConnectTimeoutMs);
}
