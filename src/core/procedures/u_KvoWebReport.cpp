#include "core/procedures/u_KvoWebReport.h"

#include "core/data/u_globals.h"
#include "core/data/u_services.h"

namespace KvoWebReportService {

using kvo::net::SoapCall;
using kvo::net::SoapReader;
using kvo::net::SoapWriter;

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
// the same list.
namespace {

template <class V, class M>
void accessClassFields(V& v, M& m) {
    v.field(QStringLiteral("dataBase"), m.dataBase);
    v.field(QStringLiteral("fileType"), m.fileType);
    v.field(QStringLiteral("password"), m.password);
    v.field(QStringLiteral("reportName"), m.reportName);
    v.field(QStringLiteral("user"), m.user);
}

template <class V, class M>
void parametersClassFields(V& v, M& m) {
    v.field(QStringLiteral("dataDoc"), m.dataDoc);
    v.field(QStringLiteral("marcheazaListare"), m.marcheazaListare);
    v.field(QStringLiteral("nrDoc"), m.nrDoc);
    v.field(QStringLiteral("tipDoc"), m.tipDoc);
}

template <class V, class M>
void listaDocCuDataFields(V& v, M& m) {
    v.field(QStringLiteral("dataList"), m.dataList);
    v.field(QStringLiteral("numeLista"), m.numeLista);
    v.field(QStringLiteral("partener"), m.partener);
}

template <class V, class M>
void paramDataListFields(V& v, M& m) {
    v.field(QStringLiteral("cursRaportare"), m.cursRaportare);
    v.field(QStringLiteral("dataIncep"), m.dataIncep);
    v.field(QStringLiteral("dataIncepBal"), m.dataIncepBal);
    v.field(QStringLiteral("dataIncepFin"), m.dataIncepFin);
    v.field(QStringLiteral("dataSf"), m.dataSf);
    v.field(QStringLiteral("dataSfBal"), m.dataSfBal);
    v.field(QStringLiteral("dataSfFin"), m.dataSfFin);
    v.field(QStringLiteral("monedaRaportare"), m.monedaRaportare);
    v.field(QStringLiteral("titluRaport"), m.titluRaport);
    v.field(QStringLiteral("whereClause"), m.whereClause);
}

}  // namespace

void accessClass::writeSoapFields(SoapWriter& w) const { accessClassFields(w, *this); }
void accessClass::readSoapFields(const SoapReader& r) { accessClassFields(r, *this); }

void parametersClass::writeSoapFields(SoapWriter& w) const { parametersClassFields(w, *this); }
void parametersClass::readSoapFields(const SoapReader& r) { parametersClassFields(r, *this); }

void parametersClassListaDocCuData::writeSoapFields(SoapWriter& w) const { listaDocCuDataFields(w, *this); }
void parametersClassListaDocCuData::readSoapFields(const SoapReader& r) { listaDocCuDataFields(r, *this); }

void paramDataList::writeSoapFields(SoapWriter& w) const { paramDataListFields(w, *this); }
void paramDataList::readSoapFields(const SoapReader& r) { paramDataListFields(r, *this); }

void Exception2::writeSoapFields(SoapWriter& w) const { w.field(QStringLiteral("message"), message_); }

void Exception2::readSoapFields(const SoapReader& r) { r.field(QStringLiteral("message"), message_); }

// ---- KvoWebReport --------------------------------------------------------------

namespace {

// A call whose arguments are the access point and one message.
template <class M>
SoapCall accessAndMessage(const QString& operation, const accessClass& accessPoint, const QString& argName,
                          const M& message) {
    SoapCall c(operation);
    c.arg(QStringLiteral("accessPoint"), accessPoint).arg(argName, message);
    return c;
}

}  // namespace

KvoWebReport::KvoWebReport(kvo::net::SoapClient& proxy) : proxy_(proxy) { proxy_.setBinding(binding()); }

kvo::net::SoapResponse KvoWebReport::call(const SoapCall& c) {
    try {
        return kvo::services().callReportService(proxy_, c);
    } catch (const Exception&) {
        throw;
    } catch (const kvo::net::SoapFault& fault) {
        throw Exception(fault);
    }
}

QByteArray KvoWebReport::callBytes(const SoapCall& c) {
    const kvo::net::SoapResponse r = call(c);
    if (r.isNil(QStringLiteral("return"))) return QByteArray();
    return r.value<QByteArray>(QStringLiteral("return"));
}

QByteArray KvoWebReport::printDocFaraTip(const accessClass& accessPoint, const parametersClass& parametersClass) {
    return callBytes(
        accessAndMessage(QStringLiteral("printDocFaraTip"), accessPoint, QStringLiteral("parametersClass"), parametersClass));
}

QByteArray KvoWebReport::printConfInstPlata(const accessClass& accessPoint, const parametersClassListaDocCuData& paramsCall) {
    return callBytes(
        accessAndMessage(QStringLiteral("printConfInstPlata"), accessPoint, QStringLiteral("paramsCall"), paramsCall));
}

QByteArray KvoWebReport::printDoc(const accessClass& accessPoint, const parametersClass& paramsCall) {
    return callBytes(
        accessAndMessage(QStringLiteral("printDoc"), accessPoint, QStringLiteral("paramsCall"), paramsCall));
}

QByteArray KvoWebReport::printFoaieParcurs(const accessClass& accessPoint, const parametersClass& parametersClass) {
    return callBytes(
        accessAndMessage(QStringLiteral("printFoaieParcurs"), accessPoint, QStringLiteral("parametersClass"), parametersClass));
}

QByteArray KvoWebReport::printRaportUnParam(const accessClass& accessPoint, const parametersClass& parametersClass) {
    return callBytes(
        accessAndMessage(QStringLiteral("printRaportUnParam"), accessPoint, QStringLiteral("parametersClass"), parametersClass));
}

QByteArray KvoWebReport::printRaportDoiParam(const accessClass& accessPoint, const QString& pTitluRaport, const QString& pWhere) {
    SoapCall c(QStringLiteral("printRaportDoiParam"));
    c.arg(QStringLiteral("accessPoint"), accessPoint)
        .arg(QStringLiteral("pTitluRaport"), pTitluRaport)
        .arg(QStringLiteral("pWhere"), pWhere);
    return callBytes(c);
}

QByteArray KvoWebReport::printRaportDataList(const accessClass& accessPoint, const paramDataList& paramDataList) {
    return callBytes(
        accessAndMessage(QStringLiteral("printRaportDataList"), accessPoint, QStringLiteral("paramDataList"), paramDataList));
}

QByteArray KvoWebReport::printRaportDataListOLD(const accessClass& accessPoint, const paramDataList& paramDataList) {
    return callBytes(
        accessAndMessage(QStringLiteral("printRaportDataListOLD"), accessPoint, QStringLiteral("paramDataList"), paramDataList));
}

QByteArray KvoWebReport::printSalRaportFaraParam(const accessClass& accessPoint) {
    SoapCall c(QStringLiteral("printSalRaportFaraParam"));
    c.arg(QStringLiteral("accessPoint"), accessPoint);
    return callBytes(c);
}

QString KvoWebReport::version() {
    const kvo::net::SoapResponse r = call(SoapCall(QStringLiteral("version")));
    return r.value<QString>(QStringLiteral("return"));
}

}  // namespace KvoWebReportService
