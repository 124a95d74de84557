#pragma once
// Client of Pelvo's ERP export service (ServiceERPSoap): the Z reports,
// invoices and receipts of one agent over a period, each as a data set.
//
// Wire format: SOAP 1.2, document/literal with namespace-qualified elements
// in kNamespace, UTF-8; SOAP action kNamespace + the operation's name. The
// answer carries the result in the optional element named after the
// operation with "Result" appended, of the type Export_ ("Export"): isOK
// always written, error only once set, dataSet nillable. The data set's
// content (its inline schema followed by its rows) is kept as the raw XML
// received, not interpreted. Faults are raised as kvo::net::SoapFault,
// transport failures as kvo::net::HttpError.
#include "platform/net/soap.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ServicePelvosNew {

inline const QString kNamespace = QStringLiteral("http://tempuri.org/");

kvo::net::SoapBinding binding();

class dataSet : public kvo::net::SoapStruct {
public:
    // The element's content as received: schema and rows.
    QByteArray schema;
    QString soapTypeName() const override { return QStringLiteral("dataSet"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

class Export_ : public kvo::net::SoapStruct {
public:
    bool isOK = false;
    kvo::net::SoapField<QString> error;
    kvo::net::SoapField<dataSet> dataSet_;  // "dataSet", nillable
    QString soapTypeName() const override { return QStringLiteral("Export"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

class ServiceERPSoap {
public:
    explicit ServiceERPSoap(kvo::net::SoapClient& proxy);
    Export_ GETErpZReport(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                          const QDateTime& date_stop, const QString& cod_agent);
    Export_ GETErpInvoice(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                          const QDateTime& date_stop, const QString& cod_agent);
    Export_ GETErpReceipts(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                           const QDateTime& date_stop, const QString& cod_agent);

    static kvo::net::SoapCall requestCall(const QString& operation, const QString& webUID, const QString& webPWD,
                                          const QDateTime& date_start, const QDateTime& date_stop,
                                          const QString& cod_agent);
    // The result of an answer of that operation (from "<operation>Result").
    static Export_ resultOf(const QString& operation, const kvo::net::SoapResponse& response);

private:
    Export_ call(const QString& operation, const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                 const QDateTime& date_stop, const QString& cod_agent);
    kvo::net::SoapClient& proxy_;
};

}  // namespace ServicePelvosNew
