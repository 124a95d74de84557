/*
 * Client for a SOAP web service with two operations. The constructor gives the proxy its binding,
 * each operation builds a SoapCall with named arguments, and call() sends it and turns SOAP faults
 * into Exception. The answer is read from the element "return".
 */
#include "core/procedures/u_KvoContabFormulare.h"

namespace KvoContabFormulareWebService1 {

// Returns a reference to one shared string, set from kDefaultEndpoint on first use; assigning to
// it changes the address later callers get.
QString& defaultEndpoint() {
    static QString address = kDefaultEndpoint;
    return address;
}

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap11;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = false;
    b.soapAction = QString();
    return b;
}

void Exception2::writeSoapFields(kvo::net::SoapWriter& w) const { w.field(QStringLiteral("message"), message_); }
void Exception2::readSoapFields(const kvo::net::SoapReader& r) { r.field(QStringLiteral("message"), message_); }

KvoContabFormulareWebService::KvoContabFormulareWebService(kvo::net::SoapClient& proxy) : proxy_(proxy) {
    proxy_.setBinding(binding());
}

// Catching Exception first lets it pass unchanged instead of being wrapped again. Errors that
// match neither handler reach the caller as they are.
kvo::net::SoapResponse KvoContabFormulareWebService::call(const kvo::net::SoapCall& c) {
    try {
        return proxy_.invoke(c);
    } catch (const Exception&) {
        throw;
    } catch (const kvo::net::SoapFault& f) {
        throw Exception(f);
    }
}

QString KvoContabFormulareWebService::hello(const QString& name_) {
    kvo::net::SoapCall c(QStringLiteral("hello"));
    c.arg(QStringLiteral("name"), name_);
    return call(c).value<QString>(QStringLiteral("return"));
}

std::optional<QByteArray> KvoContabFormulareWebService::bilantScurt(const QString& user, const QString& pass,
                                                                    const QString& dataBase, int an,
                                                                    const QString& perioada) {
    kvo::net::SoapCall c(QStringLiteral("bilantScurt"));
    c.arg(QStringLiteral("user"), user)
        .arg(QStringLiteral("pass"), pass)
        .arg(QStringLiteral("dataBase"), dataBase)
        .arg(QStringLiteral("an"), an)
        .arg(QStringLiteral("perioada"), perioada);
    const kvo::net::SoapResponse r = call(c);
    // Nil is tested before the value is read, so a nil answer (nullopt) stays distinct from an
    // empty one (an empty QByteArray).
    if (r.isNil(QStringLiteral("return"))) return std::nullopt;
    return r.value<QByteArray>(QStringLiteral("return"));
}

}  // namespace KvoContabFormulareWebService1
