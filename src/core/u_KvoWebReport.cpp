/*
 * Client side of the report web service: turns typed arguments into SOAP calls and returns the
 * replies as bytes or text. Each print method builds a SoapCall named after its operation, adds
 * its arguments as named parts and passes it to callBytes, which goes through call and takes the
 * "return" part. The parameter classes write and read their own fields, and nested ones are
 * handled by the same field calls. The names given as strings are the ones sent in the message, so
 * they must stay as the service knows them even if a C++ member is renamed.
 */
#include "core/u_KvoWebReport.h"

#include "core/u_globals.h"

namespace KvoWebReportService {

using kvo::net::SoapCall;
using kvo::net::SoapReader;
using kvo::net::SoapWriter;

// Built from the globals on every call, so a changed scheme or server address shows in the next
// result. Nothing is put between the address and kEndpointPath, so a separating slash has to come
// from one of those two.
QString endpointAddress() { return kvo::reportScheme + QStringLiteral("://") + kvo::reportServerAddress + kEndpointPath; }

// SOAP 1.1 with document/literal bodies. With qualifiedElements off, the inner elements are meant
// to go without the service's namespace, so these settings have to agree with the service's own
// description.
kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap11;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = false;
    b.soapAction = QString();
    return b;
}

// Writer and reader list the same names; a field added to one has to be added to the other, or it
// is lost in one direction. The same holds for each class below.
void accessClass::writeSoapFields(SoapWriter& w) const {
    w.field(QStringLiteral("dataBase"), dataBase);
    w.field(QStringLiteral("fileType"), fileType);
    w.field(QStringLiteral("password"), password);
    w.field(QStringLiteral("reportName"), reportName);
    w.field(QStringLiteral("user"), user);
}

void accessClass::readSoapFields(const SoapReader& r) {
    r.field(QStringLiteral("dataBase"), dataBase);
    r.field(QStringLiteral("fileType"), fileType);
    r.field(QStringLiteral("password"), password);
    r.field(QStringLiteral("reportName"), reportName);
    r.field(QStringLiteral("user"), user);
}

void parametersClass::writeSoapFields(SoapWriter& w) const {
    w.field(QStringLiteral("dataDoc"), dataDoc);
    w.field(QStringLiteral("marcheazaListare"), marcheazaListare);
    w.field(QStringLiteral("nrDoc"), nrDoc);
    w.field(QStringLiteral("tipDoc"), tipDoc);
}

void parametersClass::readSoapFields(const SoapReader& r) {
    r.field(QStringLiteral("dataDoc"), dataDoc);
    r.field(QStringLiteral("marcheazaListare"), marcheazaListare);
    r.field(QStringLiteral("nrDoc"), nrDoc);
    r.field(QStringLiteral("tipDoc"), tipDoc);
}

// dataList is itself a class with fields, a paramDataList, so its values travel as a nested
// element beside numeLista and partener.
void parametersClassListaDocCuData::writeSoapFields(SoapWriter& w) const {
    w.field(QStringLiteral("dataList"), dataList);
    w.field(QStringLiteral("numeLista"), numeLista);
    w.field(QStringLiteral("partener"), partener);
}

void parametersClassListaDocCuData::readSoapFields(const SoapReader& r) {
    r.field(QStringLiteral("dataList"), dataList);
    r.field(QStringLiteral("numeLista"), numeLista);
    r.field(QStringLiteral("partener"), partener);
}

void paramDataList::writeSoapFields(SoapWriter& w) const {
    w.field(QStringLiteral("cursRaportare"), cursRaportare);
    w.field(QStringLiteral("dataIncep"), dataIncep);
    w.field(QStringLiteral("dataIncepBal"), dataIncepBal);
    w.field(QStringLiteral("dataIncepFin"), dataIncepFin);
    w.field(QStringLiteral("dataSf"), dataSf);
    w.field(QStringLiteral("dataSfBal"), dataSfBal);
    w.field(QStringLiteral("dataSfFin"), dataSfFin);
    w.field(QStringLiteral("monedaRaportare"), monedaRaportare);
    w.field(QStringLiteral("titluRaport"), titluRaport);
    w.field(QStringLiteral("whereClause"), whereClause);
}

// Each value goes back into the member that writeSoapFields took it from, under the same name. The
// three start and end pairs differ only by their ending (none, Bal, Fin), so they are easy to swap
// by mistake.
void paramDataList::readSoapFields(const SoapReader& r) {
    r.field(QStringLiteral("cursRaportare"), cursRaportare);
    r.field(QStringLiteral("dataIncep"), dataIncep);
    r.field(QStringLiteral("dataIncepBal"), dataIncepBal);
    r.field(QStringLiteral("dataIncepFin"), dataIncepFin);
    r.field(QStringLiteral("dataSf"), dataSf);
    r.field(QStringLiteral("dataSfBal"), dataSfBal);
    r.field(QStringLiteral("dataSfFin"), dataSfFin);
    r.field(QStringLiteral("monedaRaportare"), monedaRaportare);
    r.field(QStringLiteral("titluRaport"), titluRaport);
    r.field(QStringLiteral("whereClause"), whereClause);
}

// The member is message_ but the element is "message", without the underscore.
void Exception2::writeSoapFields(SoapWriter& w) const { w.field(QStringLiteral("message"), message_); }

void Exception2::readSoapFields(const SoapReader& r) { r.field(QStringLiteral("message"), message_); }

// ---- KvoWebReport --------------------------------------------------------------

KvoWebReport::KvoWebReport(kvo::net::SoapClient& proxy) : proxy_(proxy) { proxy_.setBinding(binding()); }

// Every operation passes through here, so callers meet a service fault as this namespace's
// Exception. Errors that are neither an Exception nor a SoapFault leave unchanged.
kvo::net::SoapResponse KvoWebReport::call(const SoapCall& c) {
    try {
        return proxy_.invoke(c);
    } catch (const Exception&) {
        // An error that is already an Exception goes on as it is, with its own type, instead of
        // being wrapped a second time.
        throw;
    } catch (const kvo::net::SoapFault& fault) {
        throw Exception(fault);
    }
}

// A nil "return" gives an empty array instead of being converted, so a caller can't tell a nil
// reply from an empty document. Faults don't end up here as empty bytes; they are thrown by call.
QByteArray KvoWebReport::callBytes(const SoapCall& c) {
    const kvo::net::SoapResponse r = call(c);
    if (r.isNil(QStringLiteral("return"))) return QByteArray();
    return r.value<QByteArray>(QStringLiteral("return"));
}

// The second part is named "parametersClass" here but "paramsCall" in printDoc, though both carry
// the same type. Inside the method that name means the argument, which hides the class.
QByteArray KvoWebReport::printDocFaraTip(const accessClass& accessPoint, const parametersClass& parametersClass) {
    SoapCall c(QStringLiteral("printDocFaraTip"));
    c.arg(QStringLiteral("accessPoint"), accessPoint).arg(QStringLiteral("parametersClass"), parametersClass);
    return callBytes(c);
}

// Takes the list form of the parameters, with a nested paramDataList, where printDoc takes those
// of a single document.
QByteArray KvoWebReport::printConfInstPlata(const accessClass& accessPoint, const parametersClassListaDocCuData& paramsCall) {
    SoapCall c(QStringLiteral("printConfInstPlata"));
    c.arg(QStringLiteral("accessPoint"), accessPoint).arg(QStringLiteral("paramsCall"), paramsCall);
    return callBytes(c);
}

QByteArray KvoWebReport::printDoc(const accessClass& accessPoint, const parametersClass& paramsCall) {
    SoapCall c(QStringLiteral("printDoc"));
    c.arg(QStringLiteral("accessPoint"), accessPoint).arg(QStringLiteral("paramsCall"), paramsCall);
    return callBytes(c);
}

QByteArray KvoWebReport::printFoaieParcurs(const accessClass& accessPoint, const parametersClass& parametersClass) {
    SoapCall c(QStringLiteral("printFoaieParcurs"));
    c.arg(QStringLiteral("accessPoint"), accessPoint).arg(QStringLiteral("parametersClass"), parametersClass);
    return callBytes(c);
}

QByteArray KvoWebReport::printRaportUnParam(const accessClass& accessPoint, const parametersClass& parametersClass) {
    SoapCall c(QStringLiteral("printRaportUnParam"));
    c.arg(QStringLiteral("accessPoint"), accessPoint).arg(QStringLiteral("parametersClass"), parametersClass);
    return callBytes(c);
}

// Title and condition go as two plain text parts next to accessPoint, not wrapped in a parameter
// class.
QByteArray KvoWebReport::printRaportDoiParam(const accessClass& accessPoint, const QString& pTitluRaport, const QString& pWhere) {
    SoapCall c(QStringLiteral("printRaportDoiParam"));
    c.arg(QStringLiteral("accessPoint"), accessPoint)
        .arg(QStringLiteral("pTitluRaport"), pTitluRaport)
        .arg(QStringLiteral("pWhere"), pWhere);
    return callBytes(c);
}

QByteArray KvoWebReport::printRaportDataList(const accessClass& accessPoint, const paramDataList& paramDataList) {
    SoapCall c(QStringLiteral("printRaportDataList"));
    c.arg(QStringLiteral("accessPoint"), accessPoint).arg(QStringLiteral("paramDataList"), paramDataList);
    return callBytes(c);
}

// Sends the same parts as printRaportDataList; only the operation name differs, and so what the
// service runs.
QByteArray KvoWebReport::printRaportDataListOLD(const accessClass& accessPoint, const paramDataList& paramDataList) {
    SoapCall c(QStringLiteral("printRaportDataListOLD"));
    c.arg(QStringLiteral("accessPoint"), accessPoint).arg(QStringLiteral("paramDataList"), paramDataList);
    return callBytes(c);
}

// The access data is the only part sent; the report is chosen by the reportName inside it.
QByteArray KvoWebReport::printSalRaportFaraParam(const accessClass& accessPoint) {
    SoapCall c(QStringLiteral("printSalRaportFaraParam"));
    c.arg(QStringLiteral("accessPoint"), accessPoint);
    return callBytes(c);
}

// Uses call directly because the reply is text, not document bytes. It is the one operation that
// sends no accessPoint.
QString KvoWebReport::version() {
    const kvo::net::SoapResponse r = call(SoapCall(QStringLiteral("version")));
    return r.value<QString>(QStringLiteral("return"));
}

}  // namespace KvoWebReportService
