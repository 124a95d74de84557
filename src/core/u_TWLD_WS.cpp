/*
 * Calls the same three report operations over SOAP, HTTP GET and HTTP POST. The SOAP methods set
 * the binding on the proxy and then invoke a named call. The GET and POST methods build a request
 * from the address, timeouts and name/value pairs; tableOf then sends it, checks the answer and
 * returns its body. These two forms differ in where the arguments travel: the query string or the
 * form body.
 */
#include "core/u_TWLD_WS.h"

#include "platform/net/xml.h"

namespace TWLD_WS {

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap12;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = true;
    // No operation is known when the binding is built, so the action carries a marker in place of
    // the name.
    b.soapAction = kNamespace + QStringLiteral("%operationName%");
    return b;
}

kvo::net::SoapCall TWLD_WSSoap::reportCall(const QString& operation, const QDateTime& dataEnd) {
    kvo::net::SoapCall c(operation);
    c.arg(QStringLiteral("dataEnd"), dataEnd);
    return c;
}

kvo::net::SoapResponse TWLD_WSSoap::Get_R38(const QDateTime& dataEnd) {
    // The proxy is only referenced here and may be configured elsewhere, so each call sets the
    // binding again before invoking.
    proxy_.setBinding(binding());
    return proxy_.invoke(reportCall(QStringLiteral("Get_R38"), dataEnd));
}

kvo::net::SoapResponse TWLD_WSSoap::Get_R39(const QDateTime& dataEnd) {
    proxy_.setBinding(binding());
    return proxy_.invoke(reportCall(QStringLiteral("Get_R39"), dataEnd));
}

kvo::net::SoapResponse TWLD_WSSoap::GetData() {
    proxy_.setBinding(binding());
    // This operation has no dataEnd argument, so it bypasses reportCall.
    return proxy_.invoke(kvo::net::SoapCall(QStringLiteral("GetData")));
}

// ---- HTTP bindings

namespace {

// The operation's address: the service's address without its query.
QString operationUrl(const QString& address, const QString& operation) {
    // The query is cut first so that the loop can see the slashes before it: "svc/?x=1" becomes
    // "svc/", then "svc", and with Get_R38 the result is "svc/Get_R38".
    QString base = address.section(QLatin1Char('?'), 0, 0);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QLatin1Char('/') + operation;
}

DataTable tableOf(const kvo::net::HttpRequest& req) {
    const kvo::net::HttpResponse res = kvo::net::send(req);
    // Checked before parsing, so that an error page is reported with its status and text rather
    // than as bad XML.
    if (!res.isSuccess())
        throw kvo::net::HttpError(
            QStringLiteral("Serviciul StimaSoft a raspuns cu starea %1 la %2: %3").arg(res.status).arg(req.url, res.text()));
    const kvo::net::XmlDocument doc = kvo::net::XmlDocument::parse(res.body);
    const kvo::net::XmlNode root = doc.root();
    // Compares the local name and the namespace, so the prefix the service picks does not matter.
    if (root.isNull() || root.localName() != QLatin1String("DataTable") || root.namespaceUri() != kNamespace)
        throw kvo::net::XmlError(QStringLiteral("Raspunsul serviciului StimaSoft de la %1 nu este un DataTable.").arg(req.url));
    // The parsed document serves only the check above; the table is built from the body as
    // received.
    return {res.body};
}

DataTable httpGet(const QString& address, const kvo::net::Timeouts& timeouts, const QString& operation,
                  const QList<QPair<QString, QString>>& query) {
    kvo::net::HttpRequest req;
    req.method = "GET";
    // An empty list adds no question mark, so GetData requests the bare operation address.
    req.url = operationUrl(address, operation) + (query.isEmpty() ? QString() : QLatin1Char('?') + kvo::net::buildQuery(query));
    req.timeouts = timeouts;
    return tableOf(req);
}

DataTable httpPost(const QString& address, const kvo::net::Timeouts& timeouts, const QString& operation,
                   const QList<QPair<QString, QString>>& form) {
    kvo::net::HttpRequest req;
    req.method = "POST";
    req.url = operationUrl(address, operation);
    req.form = form;
    req.timeouts = timeouts;
    // Without fields the content type is set by hand, so that an empty POST is still declared as a
    // form.
    if (form.isEmpty()) req.contentType = "application/x-www-form-urlencoded";
    return tableOf(req);
}

// The date is sent as the caller's own text, unlike the SOAP calls, which take a QDateTime.
QList<QPair<QString, QString>> dataEndArg(const QString& dataEnd) { return {{QStringLiteral("dataEnd"), dataEnd}}; }

}  // namespace

DataTable TWLD_WSHttpGet::Get_R38(const QString& dataEnd) {
    return httpGet(address_, timeouts_, QStringLiteral("Get_R38"), dataEndArg(dataEnd));
}
DataTable TWLD_WSHttpGet::Get_R39(const QString& dataEnd) {
    return httpGet(address_, timeouts_, QStringLiteral("Get_R39"), dataEndArg(dataEnd));
}
DataTable TWLD_WSHttpGet::GetData() { return httpGet(address_, timeouts_, QStringLiteral("GetData"), {}); }

DataTable TWLD_WSHttpPost::Get_R38(const QString& dataEnd) {
    return httpPost(address_, timeouts_, QStringLiteral("Get_R38"), dataEndArg(dataEnd));
}
DataTable TWLD_WSHttpPost::Get_R39(const QString& dataEnd) {
    return httpPost(address_, timeouts_, QStringLiteral("Get_R39"), dataEndArg(dataEnd));
}
DataTable TWLD_WSHttpPost::GetData() { return httpPost(address_, timeouts_, QStringLiteral("GetData"), {}); }

}  // namespace TWLD_WS
