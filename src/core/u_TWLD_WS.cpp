#include "core/u_TWLD_WS.h"

namespace TWLD_WS {

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap12;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = true;
    b.soapAction = kNamespace + QStringLiteral("%operationName%");
    return b;
}

kvo::net::SoapCall TWLD_WSSoap::reportCall(const QString& operation, const QDateTime& dataEnd) {
    kvo::net::SoapCall c(operation);
    c.arg(QStringLiteral("dataEnd"), dataEnd);
    return c;
}

kvo::net::SoapResponse TWLD_WSSoap::Get_R38(const QDateTime& dataEnd) {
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

}  // namespace TWLD_WS
