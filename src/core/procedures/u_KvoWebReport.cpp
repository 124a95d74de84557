/*
 * Turns typed print requests into SOAP calls and hands back the document's bytes or a typed fault.
 * An operation puts its arguments into a SoapCall, callBytes passes that to call, and call sends
 * it with the proxy given at construction. The message types walk one field list for both writing
 * and reading, so the two directions cannot drift apart in names or order. The object only refers
 * to the proxy, which must outlive it and needs its address set before an operation runs.
 */
#include "core/procedures/u_KvoWebReport.h"

#include "core/data/u_globals.h"
#include "core/data/u_services.h"

#include <utility>

namespace KvoWebReportService {

using kvo::net::SoapCall;
using kvo::net::SoapReader;
using kvo::net::SoapWriter;

// Joined anew on each call, so a change of the scheme or server global counts from the next call.
QString endpointAddress() { return kvo::reportScheme + QStringLiteral("://") + kvo::reportServerAddress + kEndpointPath; }

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap11;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = false;
    b.soapAction = QString();
    return b;
}

// Each message type lists its fields once, in the published order; writing
// (const message, SoapWriter) and reading (message, const SoapReader) walk
// the same list. A field's element is named as its member: FIELD(dataBase).
namespace {

// Ends the recursion of the overload below once no name and field pair is left.
template <class V>
void walk(V&) {}

// Handles one name and field pair, then recurses on the rest, so fields are visited in argument
// order and the arguments must come in pairs. V is deduced as SoapWriter or as const SoapReader.
template <class V, class F, class... Rest>
void walk(V& v, const QString& name, F& field, Rest&&... rest) {
    v.field(name, field);
    walk(v, std::forward<Rest>(rest)...);
}

// Gives two arguments, the name as text and the member itself: FIELD(user) becomes "user", m.user.
// Renaming a member therefore renames its element on the wire.
#define FIELD(member) QStringLiteral(#member), m.member

// M is deduced as const when writing and as non-const when reading, which lets one list serve
// both.
template <class V, class M>
void accessClassFields(V& v, M& m) {
    walk(v, FIELD(dataBase), FIELD(fileType), FIELD(password), FIELD(reportName), FIELD(user));
}

template <class V, class M>
void parametersClassFields(V& v, M& m) {
    walk(v, FIELD(dataDoc), FIELD(marcheazaListare), FIELD(nrDoc), FIELD(tipDoc));
}

template <class V, class M>
void listaDocCuDataFields(V& v, M& m) {
    walk(v, FIELD(dataList), FIELD(numeLista), FIELD(partener));
}

template <class V, class M>
void paramDataListFields(V& v, M& m) {
    walk(v, FIELD(cursRaportare), FIELD(dataIncep), FIELD(dataIncepBal), FIELD(dataIncepFin), FIELD(dataSf),
         FIELD(dataSfBal), FIELD(dataSfFin), FIELD(monedaRaportare), FIELD(titluRaport), FIELD(whereClause));
}

#undef FIELD

}  // namespace

void accessClass::writeSoapFields(SoapWriter& w) const { accessClassFields(w, *this); }
void accessClass::readSoapFields(const SoapReader& r) { accessClassFields(r, *this); }

void parametersClass::writeSoapFields(SoapWriter& w) const { parametersClassFields(w, *this); }
void parametersClass::readSoapFields(const SoapReader& r) { parametersClassFields(r, *this); }

void parametersClassListaDocCuData::writeSoapFields(SoapWriter& w) const { listaDocCuDataFields(w, *this); }
void parametersClassListaDocCuData::readSoapFields(const SoapReader& r) { listaDocCuDataFields(r, *this); }

void paramDataList::writeSoapFields(SoapWriter& w) const { paramDataListFields(w, *this); }
void paramDataList::readSoapFields(const SoapReader& r) { paramDataListFields(r, *this); }

// Written by hand because the element is "message" while the member is message_; FIELD would send
// the member's name.
void Exception2::writeSoapFields(SoapWriter& w) const { w.field(QStringLiteral("message"), message_); }

void Exception2::readSoapFields(const SoapReader& r) { r.field(QStringLiteral("message"), message_); }

// ---- KvoWebReport --------------------------------------------------------------

KvoWebReport::KvoWebReport(kvo::net::SoapClient& proxy) : proxy_(proxy) { proxy_.setBinding(binding()); }

kvo::net::SoapResponse KvoWebReport::call(const SoapCall& c) {
    try {
        return kvo::services().callReportService(proxy_, c);
    } catch (const Exception&) {
        // Exception derives from SoapFault, so this clause must come first; otherwise a fault
        // already converted would be wrapped a second time.
        throw;
    } catch (const kvo::net::SoapFault& fault) {
        throw Exception(fault);
    }
}

QByteArray KvoWebReport::callBytes(const SoapCall& c) {
    const kvo::net::SoapResponse r = call(c);
    // Tested before value(), so a nil element is not converted to bytes.
    if (r.isNil(QStringLiteral("return"))) return QByteArray();
    return r.value<QByteArray>(QStringLiteral("return"));
}

// The operations whose arguments are the access point and one message, each
// named once: the operation, the message's type and the argument's name.
#define PRINT_WITH_MESSAGE(operation, Message, argument)                                                  \
    QByteArray KvoWebReport::operation(const accessClass& accessPoint, const Message& argument) {         \
        SoapCall c(QStringLiteral(#operation));                                                          \
        c.arg(QStringLiteral("accessPoint"), accessPoint).arg(QStringLiteral(#argument), argument);      \
        return callBytes(c);                                                                             \
    }
// The third macro argument is both the C++ parameter and the element's name on the wire, so it
// must match the service: parametersClass here, paramsCall for printDoc.
PRINT_WITH_MESSAGE(printDocFaraTip, parametersClass, parametersClass)
PRINT_WITH_MESSAGE(printConfInstPlata, parametersClassListaDocCuData, paramsCall)
PRINT_WITH_MESSAGE(printDoc, parametersClass, paramsCall)
PRINT_WITH_MESSAGE(printFoaieParcurs, parametersClass, parametersClass)
PRINT_WITH_MESSAGE(printRaportUnParam, parametersClass, parametersClass)
PRINT_WITH_MESSAGE(printRaportDataList, paramDataList, paramDataList)
PRINT_WITH_MESSAGE(printRaportDataListOLD, paramDataList, paramDataList)
#undef PRINT_WITH_MESSAGE

QByteArray KvoWebReport::printRaportDoiParam(const accessClass& accessPoint, const QString& pTitluRaport, const QString& pWhere) {
    SoapCall c(QStringLiteral("printRaportDoiParam"));
    c.arg(QStringLiteral("accessPoint"), accessPoint)
        .arg(QStringLiteral("pTitluRaport"), pTitluRaport)
        .arg(QStringLiteral("pWhere"), pWhere);
    return callBytes(c);
}

QByteArray KvoWebReport::printSalRaportFaraParam(const accessClass& accessPoint) {
    SoapCall c(QStringLiteral("printSalRaportFaraParam"));
    c.arg(QStringLiteral("accessPoint"), accessPoint);
    return callBytes(c);
}

// Uses call directly because the answer is text, not bytes; faults are converted all the same.
QString KvoWebReport::version() {
    const kvo::net::SoapResponse r = call(SoapCall(QStringLiteral("version")));
    return r.value<QString>(QStringLiteral("return"));
}

}  // namespace KvoWebReportService
