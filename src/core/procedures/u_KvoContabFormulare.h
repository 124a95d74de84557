#pragma once
// Client of the suite's accounting-forms service KvoContabFormulareWebService.
//
// Wire format: SOAP 1.1, document/literal, unqualified parameter and result
// elements, empty SOAP action, UTF-8. Results come in the element "return";
// bilantScurt answers base64 bytes, possibly nil. A fault of the service is
// raised as KvoContabFormulareWebService1::Exception (its "message"), a
// transport failure as kvo::net::HttpError.
#include "platform/net/soap.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace KvoContabFormulareWebService1 {

inline const QString kNamespace = QStringLiteral("http://kvocontabformulare/");
// The service on the local server; a web_service row "KvoContabFormulare"
// (its wsdl_address) overrides it.
inline const QString kDefaultEndpoint =
    QStringLiteral("http://localhost:8080/KvoContabFormulare/KvoContabFormulareWebService?wsdl");
// The address used when no row names one: kDefaultEndpoint unless the
// program (or a test) set another.
QString& defaultEndpoint();
inline const QString kServiceKey = QStringLiteral("KvoContabFormulare");

kvo::net::SoapBinding binding();

// The fault's message type (XML type name "Exception").
class Exception2 : public kvo::net::SoapStruct {
public:
    kvo::net::SoapField<QString> message_;
    QString soapTypeName() const override { return QStringLiteral("Exception"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// The service's fault.
class Exception : public kvo::net::SoapFault {
public:
    explicit Exception(const kvo::net::SoapFault& fault)
        : kvo::net::SoapFault(fault.message(), fault.faultCode(), fault.faultString(), fault.detailXml(),
                              fault.httpStatus()) {}
    QString message_() const { return message(); }
};

class KvoContabFormulareWebService {
public:
    // Gives the proxy this service's binding.
    explicit KvoContabFormulareWebService(kvo::net::SoapClient& proxy);
    QString hello(const QString& name_);
    // The file's bytes; no value when the service answered nil.
    std::optional<QByteArray> bilantScurt(const QString& user, const QString& pass, const QString& dataBase, int an,
                                          const QString& perioada);

private:
    kvo::net::SoapResponse call(const kvo::net::SoapCall& c);
    kvo::net::SoapClient& proxy_;
};

}  // namespace KvoContabFormulareWebService1
