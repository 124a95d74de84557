/*
 * Runs a named export operation over SOAP and returns its decoded answer, with the data set kept
 * as raw XML. The public operations pass their name to call(), which sets the proxy's binding,
 * builds the arguments with requestCall(), invokes the proxy and gives the response to resultOf().
 * The same name selects the request and the answer element, so both steps must get the same
 * string. resultOf() decodes first and then swaps the re-serialised data set for the received
 * bytes when rawContent() finds them. The proxy is held by reference and must outlive the client.
 */
#include "webservices/u_ServicePelvosNew.h"

#include <QXmlStreamWriter>

namespace ServicePelvosNew {

using kvo::net::SoapReader;
using kvo::net::SoapWriter;
using kvo::net::XmlNode;

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap12;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = true;
    // The placeholder stands for the operation called, so one binding serves all three operations.
    b.soapAction = kNamespace + QStringLiteral("%operationName%");
    return b;
}

void dataSet::writeSoapFields(SoapWriter& w) const {
    // An empty schema returns before the start tag is forced closed, so nothing at all is added to
    // the element.
    if (schema.isEmpty()) return;
    // The raw content goes out as it is: close the start tag, then write the
    // bytes straight to the writer's device.
    QXmlStreamWriter& xml = w.xml();
    xml.writeCharacters(QString());
    if (QIODevice* d = xml.device()) d->write(schema);
}

void dataSet::readSoapFields(const SoapReader& r) {
    // The element's children, serialised again (a fallback: resultOf keeps
    // the bytes of the answer itself).
    schema.clear();
    for (const XmlNode& c : r.element().childElements()) schema += c.toXml();
}

void Export_::writeSoapFields(SoapWriter& w) const {
    // isOK is a plain bool without an unset state. The other two are SoapField values, whose
    // assigned and nil states resultOf() tests later.
    w.value(QStringLiteral("isOK"), isOK);
    w.field(QStringLiteral("error"), error);
    w.field(QStringLiteral("dataSet"), dataSet_);
}

void Export_::readSoapFields(const SoapReader& r) {
    isOK = r.value<bool>(QStringLiteral("isOK"));
    r.field(QStringLiteral("error"), error);
    r.field(QStringLiteral("dataSet"), dataSet_);
}

namespace {

// The bytes between the start tag and the end tag of the first element named
// `local` (any prefix) that follows `from` in the raw answer; empty when not
// found or empty.
QByteArray rawContent(const QByteArray& raw, const QByteArray& local, qsizetype from) {
    qsizetype pos = from;
    while (true) {
        pos = raw.indexOf(local, pos);
        if (pos < 0) return {};
        const char before = pos > 0 ? raw.at(pos - 1) : '\0';
        // A match at either edge of the buffer has no neighbour; '\0' stands in for it and fails
        // the name tests below.
        const char after = pos + local.size() < raw.size() ? raw.at(pos + local.size()) : '\0';
        const bool nameStart = before == '<' || before == ':';
        const bool nameEnd = after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n';
        if (nameStart && nameEnd) {
            // Walk back over a possible prefix to the '<'. A '/' right after it means an end tag,
            // so the search goes on.
            qsizetype lt = pos - 1;
            while (lt >= 0 && raw.at(lt) != '<') --lt;
            if (lt >= 0 && raw.at(lt + 1) != '/') break;
        }
        pos += local.size();
    }
    // The name is taken with its prefix, because the end tag repeats it. For "<x:dataSet>" pos is
    // 3 and lt is 0, so mid(1, 9) gives "x:dataSet".
    const qsizetype lt = raw.lastIndexOf('<', pos);
    const QByteArray qname = raw.mid(lt + 1, pos + local.size() - lt - 1);
    const qsizetype gt = raw.indexOf('>', pos);
    if (gt < 0 || raw.at(gt - 1) == '/') return {};
    // The matching end tag, counting nested elements of the same name.
    const QByteArray open = "<" + qname;
    const QByteArray close = "</" + qname;
    int depth = 1;
    qsizetype p = gt + 1;
    while (depth > 0) {
        const qsizetype nextOpen = raw.indexOf(open, p);
        const qsizetype nextClose = raw.indexOf(close, p);
        if (nextClose < 0) return {};
        // Whichever tag comes first moves the depth. With one nested element of the same name it
        // runs 1, 2, 1, 0, and the content ends before the second end tag. Reading the byte after
        // the open text stays in range, since an end tag is known to follow.
        if (nextOpen >= 0 && nextOpen < nextClose) {
            const char c = raw.at(nextOpen + open.size());
            if (c == '>' || c == ' ' || c == '/' || c == '\t' || c == '\r' || c == '\n') ++depth;
            p = nextOpen + open.size();
        } else {
            if (--depth == 0) return raw.mid(gt + 1, nextClose - gt - 1);
            p = nextClose + close.size();
        }
    }
    return {};
}

}  // namespace

Export_ ServiceERPSoap::resultOf(const QString& operation, const kvo::net::SoapResponse& response) {
    Export_ out;
    const QString name = operation + QStringLiteral("Result");
    const XmlNode e = response.part(name);
    // A missing or nil result gives a default Export_: isOK false, with error and data set
    // unassigned.
    if (e.isNull() || SoapReader::nodeIsNil(e)) return out;
    out = response.reader().decode<Export_>(e);
    if (out.dataSet_.isAssigned() && !out.dataSet_.isNil()) {
        // Keep the bytes exactly as received when they can be found.
        const QByteArray raw = response.raw();
        // Starting at the result element's name skips any dataSet element earlier in the envelope.
        // If either search fails, the decoded content stays.
        const qsizetype at = raw.indexOf(name.toUtf8());
        const QByteArray content = at < 0 ? QByteArray() : rawContent(raw, "dataSet", at);
        if (!content.isEmpty()) out.dataSet_.edit().schema = content;
    }
    return out;
}

ServiceERPSoap::ServiceERPSoap(kvo::net::SoapClient& proxy) : proxy_(proxy) { proxy_.setBinding(binding()); }

kvo::net::SoapCall ServiceERPSoap::requestCall(const QString& operation, const QString& webUID, const QString& webPWD,
                                               const QDateTime& date_start, const QDateTime& date_stop,
                                               const QString& cod_agent) {
    kvo::net::SoapCall c(operation);
    c.arg(QStringLiteral("webUID"), webUID)
        .arg(QStringLiteral("webPWD"), webPWD)
        .arg(QStringLiteral("date_start"), date_start)
        .arg(QStringLiteral("date_stop"), date_stop)
        .arg(QStringLiteral("cod_agent"), cod_agent);
    return c;
}

Export_ ServiceERPSoap::call(const QString& operation, const QString& webUID, const QString& webPWD,
                             const QDateTime& date_start, const QDateTime& date_stop, const QString& cod_agent) {
    // Set again before each invoke, because another holder of the shared proxy may have changed
    // its binding since construction.
    proxy_.setBinding(binding());
    return resultOf(operation, proxy_.invoke(requestCall(operation, webUID, webPWD, date_start, date_stop, cod_agent)));
}

Export_ ServiceERPSoap::GETErpZReport(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                                      const QDateTime& date_stop, const QString& cod_agent) {
    return call(QStringLiteral("GETErpZReport"), webUID, webPWD, date_start, date_stop, cod_agent);
}

Export_ ServiceERPSoap::GETErpInvoice(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                                      const QDateTime& date_stop, const QString& cod_agent) {
    return call(QStringLiteral("GETErpInvoice"), webUID, webPWD, date_start, date_stop, cod_agent);
}

Export_ ServiceERPSoap::GETErpReceipts(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                                       const QDateTime& date_stop, const QString& cod_agent) {
    return call(QStringLiteral("GETErpReceipts"), webUID, webPWD, date_start, date_stop, cod_agent);
}

}  // namespace ServicePelvosNew
