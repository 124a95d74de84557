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

}  // namespace TWLD_WS
