/*
 * Builds SOAP request envelopes, posts them and decodes the answers. SoapClient::invoke has
 * SoapCall render its stored arguments through a SoapWriter, sends the bytes, and hands the body
 * and HTTP status to SoapResponse::parse, which either throws or returns a response holding the
 * Body and the answer element. SoapReader then picks parts out of that answer, using the Body to
 * look up multi-reference values. SoapTraits converts scalars in both directions, and text it
 * can't read ends in a NetError. The NS1 prefix is shared by the envelope and the writer, so both
 * must agree on it.
 */
#include "platform/net/soap.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamWriter>
#include <cmath>
#include <limits>

namespace kvo::net {

namespace {

const QString kOpPrefix = QStringLiteral("NS1");

QString envelopeNs(SoapVersion v) { return v == SoapVersion::Soap12 ? kSoap12EnvelopeNs : kSoap11EnvelopeNs; }
QString encodingNs(SoapVersion v) { return v == SoapVersion::Soap12 ? kSoap12EncodingNs : kSoap11EncodingNs; }

// Takes the type name and the text as received; the quoted text is cut to 100 characters so that a
// huge value can't flood the message. Being noreturn, it lets the bool conversion end without a
// return statement.
[[noreturn]] void badValue(const char* type, const QString& text) {
    throw NetError(QStringLiteral("Valoare %1 nevalida in raspunsul SOAP: \"%2\"").arg(QLatin1String(type), text.left(100)));
}

}  // namespace

SoapFault::SoapFault(const QString& message, const QString& faultCode, const QString& faultString,
                     const QByteArray& detailXml, int httpStatus)
    : NetError(message), faultCode_(faultCode), faultString_(faultString), detailXml_(detailXml), httpStatus_(httpStatus) {}

// ---- scalar conversions ----------------------------------------------------

QString SoapTraits<double>::toText(double v) {
    // XML Schema spells the special values NaN, INF and -INF, which differs from what Qt prints
    // for them, so they are handled before the number formatting.
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Shortest form that still reads back as the same double: 0.1 gives "0.1", not a long run of
    // digits.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

double SoapTraits<double>::fromText(const QString& t) {
    const QString s = t.trimmed();
    if (s == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (s == QLatin1String("INF") || s == QLatin1String("+INF")) return std::numeric_limits<double>::infinity();
    if (s == QLatin1String("-INF")) return -std::numeric_limits<double>::infinity();
    bool ok = false;
    // The C locale keeps the decimal separator a point whatever the user's regional settings are.
    const double d = QLocale::c().toDouble(s, &ok);
    if (!ok) badValue("double", t);
    return d;
}

bool SoapTraits<bool>::fromText(const QString& t) {
    const QString s = t.trimmed();
    // The comparison is case-sensitive, as in XML Schema: "True" or an empty element ends in
    // badValue.
    if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
    if (s == QLatin1String("false") || s == QLatin1String("0")) return false;
    badValue("boolean", t);
}

qint64 SoapTraits<qint64>::fromText(const QString& t) {
    bool ok = false;
    // Empty text, a decimal such as "12.0" and a number outside 64 bits all clear ok and so raise
    // an error instead of reading as 0.
    const qint64 v = t.trimmed().toLongLong(&ok);
    if (!ok) badValue("long", t);
    return v;
}

int SoapTraits<int>::fromText(const QString& t) {
    bool ok = false;
    // The range is that of int: "3000000000" is refused here although the qint64 version reads it.
    const int v = t.trimmed().toInt(&ok);
    if (!ok) badValue("int", t);
    return v;
}

QString SoapTraits<QDateTime>::toText(const QDateTime& v) {
    // An invalid date-time becomes empty text; SoapWriter::value() still writes the element around
    // it.
    if (!v.isValid()) return {};
    // The fraction is written only when it isn't zero: 12:00:00 stays "12:00:00", while a quarter
    // of a second more gives "12:00:00.250".
    const bool ms = v.time().msec() != 0;
    // The year always as four digits or more, a minus sign before the years
    // before 1 (xsd:dateTime: -0001 is 1 BC, as QDate's year -1).
    const int y = v.date().year();
    const QString day = QString::asprintf("%s%04d-%02d-%02dT", y < 0 ? "-" : "", y < 0 ? -y : y, v.date().month(),
                                          v.date().day());
    const QString text = day + v.time().toString(ms ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    const int offset = v.offsetFromUtc();
    // Any value whose offset is zero gets "Z", whether or not its time zone is UTC itself.
    if (offset == 0) return text + QLatin1Char('Z');
    // Whole minutes without the sign, which is added separately below. For -12600 s this is 210,
    // so 210 / 60 = 3 and 210 % 60 = 30 give "-03:30".
    const int a = std::abs(offset) / 60;
    return text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
}

QDateTime SoapTraits<QDateTime>::fromText(const QString& t) {
    const QString s = t.trimmed();
    // Accepts text with or without a fraction. Without a zone suffix Qt takes the value as local
    // time; with "Z" or an offset it keeps that.
    QDateTime d = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!d.isValid()) badValue("dateTime", t);
    return d;
}

QDate SoapTraits<QDate>::fromText(const QString& t) {
    // xsd:date may carry a zone ("2025-03-05Z", "2025-03-05+02:00"): the day is what counts.
    const QString s = t.trimmed().left(10);
    const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) badValue("date", t);
    return d;
}

QByteArray SoapTraits<QByteArray>::fromText(const QString& t) {
    QByteArray b = t.toLatin1();
    // Services may fold base64 over several lines. The strict decoding below stops at any
    // character outside the alphabet, so white space has to go first.
    b.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray()).replace('\t', QByteArray());
    auto r = QByteArray::fromBase64Encoding(b, QByteArray::AbortOnBase64DecodingErrors);
    if (!r) badValue("base64Binary", t.left(40));
    return *r;
}

// ---- SoapWriter --------------------------------------------------------------

SoapWriter::SoapWriter(QXmlStreamWriter& xml, const SoapBinding& binding) : xml_(xml), binding_(binding) {}

bool SoapWriter::encoded() const { return binding_.style == SoapStyle::RpcEncoded; }

void SoapWriter::startElement(const QString& name) {
    // Qualification applies to document/literal only; with rpc/encoded the flag is ignored and
    // names stay without a prefix. The NS1 prefix resolves because the operation element, which
    // encloses everything written here, declares it.
    if (binding_.qualifiedElements && binding_.style == SoapStyle::DocumentLiteral)
        xml_.writeStartElement(kOpPrefix + QLatin1Char(':') + name);
    else
        xml_.writeStartElement(name);
}

void SoapWriter::endElement() { xml_.writeEndElement(); }

void SoapWriter::text(const QString& t) { xml_.writeCharacters(t); }

// Gives the same prefix for the same namespace throughout one envelope. The binding's own
// namespace, or an empty one, is NS1; others are numbered from 2 in order of first use, so the
// first foreign namespace gets NS2 (0 + 2) and the next NS3.
QString SoapWriter::prefixFor(const QString& typeNamespace) {
    const QString ns = typeNamespace.isEmpty() ? binding_.namespaceUri : typeNamespace;
    if (ns == binding_.namespaceUri) return kOpPrefix;
    for (const auto& [uri, prefix] : typePrefixes_)
        if (uri == ns) return prefix;
    const QString prefix = QStringLiteral("NS%1").arg(typePrefixes_.size() + 2);
    typePrefixes_.append({ns, prefix});
    return prefix;
}

void SoapWriter::typeAttribute(const QString& typeNamespace, const QString& typeName) {
    // Literal messages carry no xsi:type. For encoded ones this must run right after
    // startElement(), while the start tag is still open for attributes.
    if (!encoded()) return;
    const QString ns = typeNamespace.isEmpty() ? binding_.namespaceUri : typeNamespace;
    // The prefix is used inside an attribute's value, where QXmlStreamWriter can't see it and so
    // wouldn't declare it by itself. A foreign prefix goes out of scope with its element, so it is
    // declared again at each use even though prefixFor() remembers it.
    const QString prefix = prefixFor(ns);
    // Declared on the element itself; the operation's prefix is already in scope.
    if (prefix != kOpPrefix) xml_.writeNamespace(ns, prefix);
    xml_.writeAttribute(kXsiNs, QStringLiteral("type"), prefix + QLatin1Char(':') + typeName);
}

void SoapWriter::xsdTypeAttribute(const QString& xsdType) {
    if (!encoded()) return;
    xml_.writeAttribute(kXsiNs, QStringLiteral("type"), QStringLiteral("xsd:") + xsdType);
}

void SoapWriter::arrayAttributes(const QString& typeNamespace, const QString& typeName, bool xsd, qsizetype count) {
    if (!encoded()) return;
    const QString encNs = encodingNs(binding_.version);
    QString itemType;
    // For XSD items typeNamespace isn't used: the xsd prefix is already declared on the Envelope.
    if (xsd) {
        itemType = QStringLiteral("xsd:") + typeName;
    } else {
        const QString ns = typeNamespace.isEmpty() ? binding_.namespaceUri : typeNamespace;
        const QString prefix = prefixFor(ns);
        if (prefix != kOpPrefix) xml_.writeNamespace(ns, prefix);
        itemType = prefix + QLatin1Char(':') + typeName;
    }
    xml_.writeAttribute(kXsiNs, QStringLiteral("type"), QStringLiteral("SOAP-ENC:Array"));
    // Item type and count together, for example "xsd:string[3]" for three strings, or "NS1:" plus
    // the type name and "[0]" for an empty list of message types.
    xml_.writeAttribute(encNs, QStringLiteral("arrayType"), QStringLiteral("%1[%2]").arg(itemType).arg(count));
}

void SoapWriter::nil(const QString& name) {
    startElement(name);
    xml_.writeAttribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
    endElement();
}

// ---- SoapCall ----------------------------------------------------------------

QByteArray SoapCall::envelope(const SoapBinding& binding) const {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(false);
    xml.writeStartDocument(QStringLiteral("1.0"));
    const QString env = envelopeNs(binding.version);
    // Namespaces written before the first start element are held back by QXmlStreamWriter and land
    // on the Envelope. The xsd, xsi and SOAP-ENC prefixes must be declared there because the
    // writer also puts them into attribute values as plain text.
    xml.writeNamespace(env, QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(kXsdNs, QStringLiteral("xsd"));
    xml.writeNamespace(kXsiNs, QStringLiteral("xsi"));
    const bool encoded = binding.style == SoapStyle::RpcEncoded;
    if (encoded) xml.writeNamespace(encodingNs(binding.version), QStringLiteral("SOAP-ENC"));
    xml.writeStartElement(env, QStringLiteral("Envelope"));
    xml.writeStartElement(env, QStringLiteral("Body"));
    // The operation's namespace is declared on the operation element itself.
    xml.writeStartElement(kOpPrefix + QLatin1Char(':') + operation_);
    // Must follow the start element directly, before any child closes the tag. The name above was
    // joined as text, so the writer doesn't know NS1; the arguments' qualified names and type
    // names rely on this declaration too.
    xml.writeAttribute(QStringLiteral("xmlns:") + kOpPrefix, binding.namespaceUri);
    if (encoded) xml.writeAttribute(env, QStringLiteral("encodingStyle"), encodingNs(binding.version));
    SoapWriter w(xml, binding);
    // Each stored function writes one argument, in the order in which they were added to the call.
    // They share one writer, so the namespace prefixes stay consistent between them.
    for (const auto& a : args_) a(w);
    xml.writeEndElement();  // operation
    xml.writeEndElement();  // Body
    xml.writeEndElement();  // Envelope
    xml.writeEndDocument();
    return out;
}

// ---- SoapReader ----------------------------------------------------------------

bool SoapReader::nodeIsNil(const XmlNode& e) {
    const QString v = e.attributeNS(kXsiNs, QStringLiteral("nil")).trimmed();
    return v == QLatin1String("true") || v == QLatin1String("1");
}

// Looks for the target among the direct children of the Body first, then among those of its
// parent, the Envelope. Only one reference is followed: a target that itself has an href is
// returned as it is. Without a local "#" reference, or without a Body to search, the element comes
// back unchanged.
XmlNode SoapReader::resolve(const XmlNode& e) const {
    const QString href = e.attribute(QStringLiteral("href"));
    if (!href.startsWith(QLatin1Char('#')) || body_.isNull()) return e;
    const QString id = href.mid(1);
    for (const XmlNode& c : body_.childElements())
        if (c.attribute(QStringLiteral("id")) == id) return c;
    const XmlNode any = body_.parentElement();  // multi-ref values may also sit next to the Body
    for (const XmlNode& c : any.childElements())
        if (c.attribute(QStringLiteral("id")) == id) return c;
    // A dangling reference is an error rather than a null node, so it can't pass for an absent
    // part.
    throw NetError(QStringLiteral("Referinta SOAP negasita: %1").arg(href));
}

XmlNode SoapReader::child(const QString& name) const {
    // Returns the element as it stands in the answer; decode(), array() and isNil() are what call
    // resolve() on it.
    return element_.firstChildElement(name);
}

bool SoapReader::isNil(const QString& name) const {
    const XmlNode e = child(name);
    return e.isNull() || nodeIsNil(resolve(e));
}

// ---- SoapResponse --------------------------------------------------------------

SoapResponse SoapResponse::parse(const QByteArray& raw, int httpStatus) {
    SoapResponse r;
    r.raw_ = raw;
    XmlDocument doc;
    try {
        doc = XmlDocument::parse(raw);
    } catch (const XmlError& e) {
        // An HTTP error often comes with an HTML or plain text page, so the status and the first
        // 500 bytes tell more than the XML error would. The body is filled in last, so percent
        // signs in it aren't taken for place markers.
        if (httpStatus < 200 || httpStatus >= 300)
            throw NetError(QStringLiteral("Serviciul a raspuns cu eroarea HTTP %1: %2")
                               .arg(httpStatus)
                               .arg(QString::fromUtf8(raw.left(500)).trimmed()));
        throw NetError(QStringLiteral("Raspunsul serviciului nu este un mesaj SOAP: %1").arg(e.message()));
    }
    const XmlNode root = doc.root();
    // The answer's own envelope namespace decides between SOAP 1.1 and 1.2 from here on, not the
    // version the request was sent with.
    const QString envNs = root.namespaceUri();
    if (root.localName() != QLatin1String("Envelope") || (envNs != kSoap11EnvelopeNs && envNs != kSoap12EnvelopeNs)) {
        if (httpStatus < 200 || httpStatus >= 300)
            throw NetError(QStringLiteral("Serviciul a raspuns cu eroarea HTTP %1.").arg(httpStatus));
        throw NetError(QStringLiteral("Raspunsul serviciului nu este un mesaj SOAP."));
    }
    const XmlNode body = root.firstChildElementNS(envNs, QStringLiteral("Body"));
    if (body.isNull()) throw NetError(QStringLiteral("Mesajul SOAP nu are Body."));

    // Checked before the HTTP status because SOAP faults normally arrive with status 500; testing
    // the status first would hide the fault's code and detail behind a general error.
    const XmlNode fault = body.firstChildElementNS(envNs, QStringLiteral("Fault"));
    if (!fault.isNull()) {
        QString code, reason;
        XmlNode detail;
        // The two versions name and nest the same facts differently: 1.2 has Code/Value and
        // Reason/Text where 1.1 has flat faultcode and faultstring elements.
        if (envNs == kSoap12EnvelopeNs) {
            code = fault.firstChildElement(QStringLiteral("Code")).firstChildElement(QStringLiteral("Value")).text().trimmed();
            reason = fault.firstChildElement(QStringLiteral("Reason")).firstChildElement(QStringLiteral("Text")).text();
            detail = fault.firstChildElement(QStringLiteral("Detail"));
        } else {
            code = fault.firstChildElement(QStringLiteral("faultcode")).text().trimmed();
            reason = fault.firstChildElement(QStringLiteral("faultstring")).text();
            detail = fault.firstChildElement(QStringLiteral("detail"));
        }
        QString message;
        const XmlNode msg = detail.isNull() ? XmlNode() : detail.findElement(QStringLiteral("message"));
        if (!msg.isNull())
            message = msg.text();
        else
            message = reason;
        // If the chosen text is blank, the message is built from the code. The trim removes the
        // space left at the end when the code is empty as well.
        if (message.trimmed().isEmpty()) message = QStringLiteral("Eroare SOAP %1").arg(code).trimmed();
        throw SoapFault(message, code, reason, detail.isNull() ? QByteArray() : detail.toXml(), httpStatus);
    }
    if (httpStatus < 200 || httpStatus >= 300)
        throw NetError(QStringLiteral("Serviciul a raspuns cu eroarea HTTP %1.").arg(httpStatus));

    r.doc_ = doc;
    r.body_ = body;
    // Null for an empty Body, which is accepted here as a successful answer.
    r.answer_ = body.firstChildElement();
    return r;
}

XmlNode SoapResponse::firstPart() const { return answer_.firstChildElement(); }

// ---- SoapClient ----------------------------------------------------------------

void SoapClient::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& h : headers_) {
        // Header names don't depend on case, so setting "x-id" after "X-Id" replaces the value and
        // keeps the first spelling instead of sending both.
        if (h.name.compare(name, Qt::CaseInsensitive) == 0) {
            h.value = value;
            return;
        }
    }
    headers_.append({name, value});
}

void SoapClient::setBasicAuth(const QString& user, const QString& password) {
    basicUser_ = user;
    basicPassword_ = password;
    // A separate flag, so that an empty user name still counts as authentication being set.
    basicAuth_ = true;
}

SoapResponse SoapClient::invoke(const SoapCall& call) {
    const QByteArray envelope = call.envelope(binding_);
    QString action = binding_.soapAction;
    // Works on a copy, so the placeholder stays in the binding for the next call, which may be
    // another operation.
    action.replace(QStringLiteral("%operationName%"), call.operation());

    HttpRequest req;
    req.method = "POST";
    req.url = address_;
    req.body = envelope;
    req.timeouts = timeouts_;
    req.maxResponseBytes = maxResponseBytes_;
    req.headers = headers_;
    if (binding_.version == SoapVersion::Soap12) {
        req.contentType = "application/soap+xml; charset=utf-8";
        // In SOAP 1.2 the action is a parameter of the content type and is left out when empty;
        // SOAP 1.1 below sends its header even then, as a pair of quotes.
        if (!action.isEmpty()) req.contentType += "; action=\"" + action.toUtf8() + "\"";
    } else {
        req.contentType = "text/xml; charset=utf-8";
        req.setHeader("SOAPAction", "\"" + action.toUtf8() + "\"");
    }
    if (basicAuth_) {
        req.basicAuth = true;
        req.basicUser = basicUser_;
        req.basicPassword = basicPassword_;
    }

    // Gets the same bytes that are posted. If this hook throws, nothing is sent.
    if (onBeforeExecute) onBeforeExecute(call.operation(), envelope);
    const HttpResponse resp = send(req);
    // Runs before parsing, so the hook also sees faults and bodies that aren't SOAP. It isn't
    // reached when send() throws.
    if (onAfterExecute) onAfterExecute(call.operation(), resp.body);
    return SoapResponse::parse(resp.body, resp.status);
}

}  // namespace kvo::net
