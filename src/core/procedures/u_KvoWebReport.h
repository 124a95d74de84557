#pragma once
// Client of the suite's report web service: the SOAP interface KvoWebReport,
// its message types and its faults.
//
// The service renders a report on the server and returns the document bytes
// (PDF). Wire format: SOAP 1.1, document/literal, UTF-8, empty SOAP action,
// posted to endpointAddress() (the "?WSDL" query stays in the address). The
// request body is one element named after the operation in kNamespace; its
// argument elements and their fields are unqualified. Only the fields of a
// message that were assigned are written, in the published order of the type.
// The byte-array operations answer in an optional, nillable element "return"
// (nil reads as a null QByteArray); version answers a string.
//
// A fault of the service is raised as KvoWebReportService::Exception whose
// text is the fault's "message" element (else its faultstring); transport
// failures raise kvo::net::HttpError. Neither is caught here.
#include "platform/net/soap.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace KvoWebReportService {

// Target namespace of the service: the interface, the message types and the
// fault types all live in it.
inline const QString kNamespace = QStringLiteral("http://kvo.ro/JavaReportService/KvoWebReport");

// reportScheme + "://" + reportServerAddress + "/JavaReportService/KvoWebReportService?WSDL"
QString endpointAddress();
inline const QString kEndpointPath = QStringLiteral("/JavaReportService/KvoWebReportService?WSDL");

// The binding every proxy of this interface uses.
kvo::net::SoapBinding binding();

using kvo::net::SoapField;

// Credentials and output choice (first argument of every operation but version).
class accessClass : public kvo::net::SoapStruct {
public:
    SoapField<QString> dataBase;
    SoapField<QString> fileType;
    SoapField<QString> password;
    SoapField<QString> reportName;
    SoapField<QString> user;

    QString soapTypeName() const override { return QStringLiteral("accessClass"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// One document, or one value.
class parametersClass : public kvo::net::SoapStruct {
public:
    SoapField<QDateTime> dataDoc;
    SoapField<bool> marcheazaListare;
    SoapField<QString> nrDoc;
    SoapField<QString> tipDoc;

    QString soapTypeName() const override { return QStringLiteral("parametersClass"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// A list of documents of one partner at a date.
class parametersClassListaDocCuData : public kvo::net::SoapStruct {
public:
    SoapField<QDateTime> dataList;
    SoapField<QString> numeLista;
    SoapField<QString> partener;

    QString soapTypeName() const override { return QStringLiteral("parametersClassListaDocCuData"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// A period report.
class paramDataList : public kvo::net::SoapStruct {
public:
    SoapField<double> cursRaportare;
    SoapField<QDateTime> dataIncep;
    SoapField<QDateTime> dataIncepBal;
    SoapField<QDateTime> dataIncepFin;
    SoapField<QDateTime> dataSf;
    SoapField<QDateTime> dataSfBal;
    SoapField<QDateTime> dataSfFin;
    SoapField<QString> monedaRaportare;
    SoapField<QString> titluRaport;
    SoapField<QString> whereClause;

    QString soapTypeName() const override { return QStringLiteral("paramDataList"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// The fault's message type (XML type name "Exception"), field message_ on
// the wire as "message".
class Exception2 : public kvo::net::SoapStruct {
public:
    SoapField<QString> message_;

    QString soapTypeName() const override { return QStringLiteral("Exception"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// The service's fault, raised with the fault's message.
class Exception : public kvo::net::SoapFault {
public:
    explicit Exception(const QString& message) : kvo::net::SoapFault(message) {}
    explicit Exception(const kvo::net::SoapFault& fault)
        : kvo::net::SoapFault(fault.message(), fault.faultCode(), fault.faultString(), fault.detailXml(),
                              fault.httpStatus()) {}
    QString message_() const { return message(); }
};

// The interface, called through a proxy that holds the address, the time-outs
// and the hooks. The constructor gives the proxy this interface's binding;
// the caller sets the address (and time-outs) before each call. Every call is
// carried by the services object (kvo::services().callReportService), which
// in production posts it through the proxy and in tests records it.
class KvoWebReport {
public:
    explicit KvoWebReport(kvo::net::SoapClient& proxy);

    QByteArray printDocFaraTip(const accessClass& accessPoint, const parametersClass& parametersClass);
    QByteArray printConfInstPlata(const accessClass& accessPoint, const parametersClassListaDocCuData& paramsCall);
    QByteArray printDoc(const accessClass& accessPoint, const parametersClass& paramsCall);
    QByteArray printFoaieParcurs(const accessClass& accessPoint, const parametersClass& parametersClass);
    QByteArray printRaportUnParam(const accessClass& accessPoint, const parametersClass& parametersClass);
    QByteArray printRaportDoiParam(const accessClass& accessPoint, const QString& pTitluRaport, const QString& pWhere);
    QByteArray printRaportDataList(const accessClass& accessPoint, const paramDataList& paramDataList);
    QByteArray printRaportDataListOLD(const accessClass& accessPoint, const paramDataList& paramDataList);
    QByteArray printSalRaportFaraParam(const accessClass& accessPoint);
    QString version();

private:
    QByteArray callBytes(const kvo::net::SoapCall& call);
    kvo::net::SoapResponse call(const kvo::net::SoapCall& call);
    kvo::net::SoapClient& proxy_;
};

}  // namespace KvoWebReportService
