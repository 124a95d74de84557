#pragma once
// Client of the Tina import service: the port KVO_TINA_ImportPortType
// ("KVO-TINA ImportPortType") and its message types.
//
// Wire format: SOAP 1.1, rpc/encoded, namespace "urn:KvoTinaImport", SOAP
// action "urn:KvoTinaImport#" + the operation's name. Every field of every
// message is always written (an empty string as an empty element), with its
// xsi:type: string, long (64-bit), double, date (xsd:date, yyyy-mm-dd). The
// invoice lists travel as SOAP-encoded arrays clInvoices / fnInvoices of
// clInvoice / fnInvoice. Requests are UTF-8 (declared so): the service's
// description names ISO-8859-1, which cannot carry the Romanian letters with
// comma below.
//
// Each operation answers a `response` (errorCode "0" on success, message_
// on the wire as "message"). A fault of the service is raised as
// kvo::net::SoapFault, transport failures as kvo::net::HttpError; neither is
// caught here.
#include "platform/net/soap.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Dcs3 {

inline const QString kNamespace = QStringLiteral("urn:KvoTinaImport");
inline const QString kPortTypeName = QStringLiteral("KVO-TINA ImportPortType");

kvo::net::SoapBinding binding();

class auth : public kvo::net::SoapStruct {
public:
    QString username;
    QString password;
    QString soapTypeName() const override { return QStringLiteral("auth"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

class response : public kvo::net::SoapStruct {
public:
    QString errorCode;
    QString message_;
    QString soapTypeName() const override { return QStringLiteral("response"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// What a collection document (incDocInfo) and a payment document (plDocInfo)
// both carry; the number is a long on a collection, text on a payment.
template <class Number>
class docInfo : public kvo::net::SoapStruct {
public:
    QString documentId;
    QString docType;
    Number docNumber{};
    QDate docDate;
    QString currency;
    double value = 0;
    QString bankAccount;
    QString explanations;
    QString comments;
};

// A collection document.
class incDocInfo : public docInfo<qint64> {
public:
    QString docSeries;
    QString soapTypeName() const override { return QStringLiteral("incDocInfo"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// A payment document (no series; the number as text).
class plDocInfo : public docInfo<QString> {
public:
    QString soapTypeName() const override { return QStringLiteral("plDocInfo"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// The partner of a document: the supplier of a payment as it stands, the
// customer of a collection with its person fields first.
class partnerInfo : public kvo::net::SoapStruct {
public:
    QString alias;
    QString company;
    QString prefix;
    QString suffix;
    QString address;
    QString zipCode;
    QString fiscalCode;
    QString regNo;
    QString bankAccount;
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// The customer of a collection.
class clientInfo : public partnerInfo {
public:
    QString clientType;
    QString firstName;
    QString lastName;
    QString PNC;
    QString soapTypeName() const override { return QStringLiteral("clientInfo"); }
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};

// The supplier of a payment.
class supplierInfo : public partnerInfo {
public:
    QString soapTypeName() const override { return QStringLiteral("supplierInfo"); }
};

// An invoice settled by a collection (clInvoice) or a payment (fnInvoice).
class invoiceBase : public kvo::net::SoapStruct {
public:
    qint64 tinaId = 0;
    QString number;
    QDate date;
    QDate dueDate;
    double totalValue = 0;
    QString currency;
    void writeSoapFields(kvo::net::SoapWriter& w) const override;
    void readSoapFields(const kvo::net::SoapReader& r) override;
};
class clInvoice : public invoiceBase {
public:
    QString soapTypeName() const override { return QStringLiteral("clInvoice"); }
};
class fnInvoice : public invoiceBase {
public:
    QString soapTypeName() const override { return QStringLiteral("fnInvoice"); }
};
using clInvoices = QList<clInvoice>;
using fnInvoices = QList<fnInvoice>;

// The port, called through a proxy that holds the address, the time-outs and
// the hooks. Each call gives the proxy this port's binding first.
class KVO_TINA_ImportPortType {
public:
    explicit KVO_TINA_ImportPortType(kvo::net::SoapClient& proxy) : proxy_(proxy) {}

    response docIncasareInsert(const auth& auth, const incDocInfo& incDocInfo, const clientInfo& clientInfo,
                               const clInvoices& clInvoices);
    response docPlataInsert(const auth& auth, const plDocInfo& plDocInfo, const supplierInfo& supplierInfo,
                            const fnInvoices& fnInvoices);
    response docIncasareCancel(const auth& auth, const QString& documentId);
    response docPlataCancel(const auth& auth, const QString& documentId);

    // The calls as built for the wire (tests compare them).
    static kvo::net::SoapCall docIncasareInsertCall(const auth& a, const incDocInfo& d, const clientInfo& c,
                                                    const clInvoices& inv);
    static kvo::net::SoapCall docPlataInsertCall(const auth& a, const plDocInfo& d, const supplierInfo& s,
                                                 const fnInvoices& inv);
    static kvo::net::SoapCall cancelCall(const QString& operation, const auth& a, const QString& documentId);

private:
    response call(const kvo::net::SoapCall& call);
    kvo::net::SoapClient& proxy_;
};

}  // namespace Dcs3
