/*
 * Reaches one report service in two ways, as SOAP calls through a proxy and as plain HTTP
 * requests. The SOAP methods set the binding and invoke the proxy at once. The HTTP methods go
 * through call, which builds the request, and tableOf, which sends it and checks the answer before
 * returning its bytes.
 */
#include "core/procedures/u_TWLD_WS.h"

#include "platform/net/xml.h"

namespace TWLD_WS {

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap12;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = true;
    // The placeholder stands for the operation, so the action for Get_R38 is the namespace
    // followed by Get_R38.
    b.soapAction = kNamespace + QStringLiteral("%operationName%");
    return b;
}

kvo::net::SoapCall TWLD_WSSoap::reportCall(const QString& operation, const QDateTime& dataEnd) {
    kvo::net::SoapCall c(operation);
    c.arg(QStringLiteral("dataEnd"), dataEnd);
    return c;
}

kvo::net::SoapResponse TWLD_WSSoap::Get_R38(const QDateTime& dataEnd) {
    // The constructor leaves the proxy's binding alone, so each operation sets it before invoking.
    proxy_.setBinding(binding());
    return proxy_.invoke(reportCall(QStringLiteral("Get_R38"), dataEnd));
}

kvo::net::SoapResponse TWLD_WSSoap::Get_R39(const QDateTime& dataEnd) {
    proxy_.setBinding(binding());
    return proxy_.invoke(reportCall(QStringLiteral("Get_R39"), dataEnd));
}

kvo::net::SoapResponse TWLD_WSSoap::GetData() {
    proxy_.setBinding(binding());
    return proxy_.invoke(kvo::net::SoapCall(QStringLiteral("GetData")));
}

// ---- HTTP bindings

namespace {

// The operation's address: the service's address without its query.
QString operationUrl(const QString& address, const QString& operation) {
    // Takes the text before the first "?". With "TWLD_WS.asmx/?WSDL" and GetData the result is
    // "TWLD_WS.asmx/GetData", since trailing slashes are dropped before one is added.
    QString base = address.section(QLatin1Char('?'), 0, 0);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QLatin1Char('/') + operation;
}

DataTable tableOf(const kvo::net::HttpRequest& req) {
    const kvo::net::HttpResponse res = kvo::net::send(req);
    // Checked before parsing, so an error page is reported with its status and not as bad XML.
    if (!res.isSuccess())
        throw kvo::net::HttpError(
            QStringLiteral("Serviciul StimaSoft a raspuns cu starea %1 la %2: %3").arg(res.status).arg(req.url, res.text()));
    const kvo::net::XmlDocument doc = kvo::net::XmlDocument::parse(res.body);
    const kvo::net::XmlNode root = doc.root();
    if (root.isNull() || root.localName() != QLatin1String("DataTable") || root.namespaceUri() != kNamespace)
        throw kvo::net::XmlError(QStringLiteral("Raspunsul serviciului StimaSoft de la %1 nu este un DataTable.").arg(req.url));
    return {res.body};
}

}  // namespace

DataTable TWLD_WSHttpBinding::call(const QString& operation, const QList<QPair<QString, QString>>& args) {
    kvo::net::HttpRequest req;
    req.method = method_;
    req.url = operationUrl(address_, operation);
    req.timeouts = timeouts_;
    if (method_ == "GET") {
        if (!args.isEmpty()) req.url += QLatin1Char('?') + kvo::net::buildQuery(args);
    } else {
        req.form = args;
        // Without arguments there is no form to imply the body's type, so it is stated; GetData by
        // POST comes here.
        if (args.isEmpty()) req.contentType = "application/x-www-form-urlencoded";
    }
    return tableOf(req);
}

DataTable TWLD_WSHttpBinding::Get_R38(const QString& dataEnd) {
    return call(QStringLiteral("Get_R38"), {{QStringLiteral("dataEnd"), dataEnd}});
}
DataTable TWLD_WSHttpBinding::Get_R39(const QString& dataEnd) {
    return call(QStringLiteral("Get_R39"), {{QStringLiteral("dataEnd"), dataEnd}});
}
DataTable TWLD_WSHttpBinding::GetData() { return call(QStringLiteral("GetData"), {}); }

}  // namespace TWLD_WS
