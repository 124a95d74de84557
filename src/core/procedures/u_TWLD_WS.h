#pragma once
// Client of the StimaSoft report service TWLD_WSSoap: the R38 and R39
// reports (and GetData) as .NET data tables.
//
// Wire format: SOAP 1.2, document/literal with qualified elements, in the
// namespace the service registers (the WSDL 1.1 namespace URI); SOAP action
// that namespace followed by the operation's name. The results are not
// decoded: callers read the rows from the raw answers (the after-execute hook
// of the proxy), where the result element ("Get_R38Result" ...) holds the
// table's schema and then a data part whose first child is "NewDataSet".
// Faults are raised as kvo::net::SoapFault, transport failures as
// kvo::net::HttpError.
#include "platform/net/soap.h"

#include "platform/net/http.h"

#include <QDateTime>

namespace TWLD_WS {

inline const QString kNamespace = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");

kvo::net::SoapBinding binding();

class TWLD_WSSoap {
public:
    explicit TWLD_WSSoap(kvo::net::SoapClient& proxy) : proxy_(proxy) {}
    // Each returns the decoded answer; its result element stays raw.
    kvo::net::SoapResponse Get_R38(const QDateTime& dataEnd);
    kvo::net::SoapResponse Get_R39(const QDateTime& dataEnd);
    kvo::net::SoapResponse GetData();

    static kvo::net::SoapCall reportCall(const QString& operation, const QDateTime& dataEnd);

private:
    kvo::net::SoapClient& proxy_;
};

// ---- the two non-SOAP bindings of the same service
//
// Same namespace, no SOAP action; the same operations, their date given as
// text (the service reads it, e.g. "2025-03-31"), and each answering the
// table itself: an XML document whose root is "DataTable" in the service's
// namespace, holding the schema and the data part. The program calls neither.
//   TWLD_WSHttpGet:  GET  <address>/<operation>?dataEnd=<text>
//   TWLD_WSHttpPost: POST <address>/<operation>, form dataEnd=<text>
// <address> is the service's address without its query ("...TWLD_WS.asmx").
// An answer with an error status raises kvo::net::HttpError with the status
// and the answer's text; an answer that is not a DataTable document raises
// kvo::net::XmlError; transport failures kvo::net::HttpError.

// The answer of an HTTP binding, not decoded: the document as received.
struct DataTable {
    QByteArray xml;
};

// What the two bindings share: the operations; they differ by the method.
class TWLD_WSHttpBinding {
public:
    DataTable Get_R38(const QString& dataEnd);
    DataTable Get_R39(const QString& dataEnd);
    DataTable GetData();

protected:
    TWLD_WSHttpBinding(const QByteArray& method, const QString& address, const kvo::net::Timeouts& timeouts)
        : method_(method), address_(address), timeouts_(timeouts) {}

private:
    DataTable call(const QString& operation, const QList<QPair<QString, QString>>& args);

    QByteArray method_;
    QString address_;
    kvo::net::Timeouts timeouts_;
};

class TWLD_WSHttpGet : public TWLD_WSHttpBinding {
public:
    explicit TWLD_WSHttpGet(const QString& address, const kvo::net::Timeouts& timeouts = {})
        : TWLD_WSHttpBinding("GET", address, timeouts) {}
};

class TWLD_WSHttpPost : public TWLD_WSHttpBinding {
public:
    explicit TWLD_WSHttpPost(const QString& address, const kvo::net::Timeouts& timeouts = {})
        : TWLD_WSHttpBinding("POST", address, timeouts) {}
};

}  // namespace TWLD_WS
