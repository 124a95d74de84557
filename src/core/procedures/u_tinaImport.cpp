#include "core/procedures/u_tinaImport.h"

namespace Dcs3 {

using kvo::net::SoapCall;
using kvo::net::SoapReader;
using kvo::net::SoapWriter;

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap11;
    b.style = kvo::net::SoapStyle::RpcEncoded;
    b.soapAction = kNamespace + QStringLiteral("#%operationName%");
    return b;
}

namespace {

// Every field is always written; reading takes what the answer holds.
template <class T>
void fld(SoapWriter& w, const QString& name, const T& v) {
    w.value(name, v);
}
template <class T>
void fld(const SoapReader& r, const QString& name, T& v) {
    v = r.value<T>(name);
}

template <class V, class M>
void authFields(V& v, M& m) {
    fld(v, QStringLiteral("username"), m.username);
    fld(v, QStringLiteral("password"), m.password);
}

template <class V, class M>
void responseFields(V& v, M& m) {
    fld(v, QStringLiteral("errorCode"), m.errorCode);
    fld(v, QStringLiteral("message"), m.message_);
}

template <class V, class M>
void incDocInfoFields(V& v, M& m) {
    fld(v, QStringLiteral("documentId"), m.documentId);
    fld(v, QStringLiteral("docType"), m.docType);
    fld(v, QStringLiteral("docNumber"), m.docNumber);
    fld(v, QStringLiteral("docSeries"), m.docSeries);
    fld(v, QStringLiteral("docDate"), m.docDate);
    fld(v, QStringLiteral("currency"), m.currency);
    fld(v, QStringLiteral("value"), m.value);
    fld(v, QStringLiteral("bankAccount"), m.bankAccount);
    fld(v, QStringLiteral("explanations"), m.explanations);
    fld(v, QStringLiteral("comments"), m.comments);
}

template <class V, class M>
void plDocInfoFields(V& v, M& m) {
    fld(v, QStringLiteral("documentId"), m.documentId);
    fld(v, QStringLiteral("docType"), m.docType);
    fld(v, QStringLiteral("docNumber"), m.docNumber);
    fld(v, QStringLiteral("docDate"), m.docDate);
    fld(v, QStringLiteral("currency"), m.currency);
    fld(v, QStringLiteral("value"), m.value);
    fld(v, QStringLiteral("bankAccount"), m.bankAccount);
    fld(v, QStringLiteral("explanations"), m.explanations);
    fld(v, QStringLiteral("comments"), m.comments);
}

template <class V, class M>
void partnerTail(V& v, M& m) {
    fld(v, QStringLiteral("alias"), m.alias);
    fld(v, QStringLiteral("company"), m.company);
    fld(v, QStringLiteral("prefix"), m.prefix);
    fld(v, QStringLiteral("suffix"), m.suffix);
    fld(v, QStringLiteral("address"), m.address);
    fld(v, QStringLiteral("zipCode"), m.zipCode);
    fld(v, QStringLiteral("fiscalCode"), m.fiscalCode);
    fld(v, QStringLiteral("regNo"), m.regNo);
    fld(v, QStringLiteral("bankAccount"), m.bankAccount);
}

template <class V, class M>
void clientInfoFields(V& v, M& m) {
    fld(v, QStringLiteral("clientType"), m.clientType);
    fld(v, QStringLiteral("firstName"), m.firstName);
    fld(v, QStringLiteral("lastName"), m.lastName);
    fld(v, QStringLiteral("PNC"), m.PNC);
    partnerTail(v, m);
}

template <class V, class M>
void invoiceFields(V& v, M& m) {
    fld(v, QStringLiteral("tinaId"), m.tinaId);
    fld(v, QStringLiteral("number"), m.number);
    fld(v, QStringLiteral("date"), m.date);
    fld(v, QStringLiteral("dueDate"), m.dueDate);
    fld(v, QStringLiteral("totalValue"), m.totalValue);
    fld(v, QStringLiteral("currency"), m.currency);
}

}  // namespace

void auth::writeSoapFields(SoapWriter& w) const { authFields(w, *this); }
void auth::readSoapFields(const SoapReader& r) { authFields(r, *this); }
void response::writeSoapFields(SoapWriter& w) const { responseFields(w, *this); }
void response::readSoapFields(const SoapReader& r) { responseFields(r, *this); }
void incDocInfo::writeSoapFields(SoapWriter& w) const { incDocInfoFields(w, *this); }
void incDocInfo::readSoapFields(const SoapReader& r) { incDocInfoFields(r, *this); }
void plDocInfo::writeSoapFields(SoapWriter& w) const { plDocInfoFields(w, *this); }
void plDocInfo::readSoapFields(const SoapReader& r) { plDocInfoFields(r, *this); }
void clientInfo::writeSoapFields(SoapWriter& w) const { clientInfoFields(w, *this); }
void clientInfo::readSoapFields(const SoapReader& r) { clientInfoFields(r, *this); }
void supplierInfo::writeSoapFields(SoapWriter& w) const { partnerTail(w, *this); }
void supplierInfo::readSoapFields(const SoapReader& r) { partnerTail(r, *this); }
void invoiceBase::writeSoapFields(SoapWriter& w) const { invoiceFields(w, *this); }
void invoiceBase::readSoapFields(const SoapReader& r) { invoiceFields(r, *this); }

// ---- the port --------------------------------------------------------------------

SoapCall KVO_TINA_ImportPortType::docIncasareInsertCall(const auth& a, const incDocInfo& d, const clientInfo& c,
                                                        const clInvoices& inv) {
    SoapCall call(QStringLiteral("docIncasareInsert"));
    call.arg(QStringLiteral("auth"), a).arg(QStringLiteral("incDocInfo"), d).arg(QStringLiteral("clientInfo"), c);
    call.arrayArg(QStringLiteral("clInvoices"), inv);
    return call;
}

SoapCall KVO_TINA_ImportPortType::docPlataInsertCall(const auth& a, const plDocInfo& d, const supplierInfo& s,
                                                     const fnInvoices& inv) {
    SoapCall call(QStringLiteral("docPlataInsert"));
    call.arg(QStringLiteral("auth"), a).arg(QStringLiteral("plDocInfo"), d).arg(QStringLiteral("supplierInfo"), s);
    call.arrayArg(QStringLiteral("fnInvoices"), inv);
    return call;
}

SoapCall KVO_TINA_ImportPortType::cancelCall(const QString& operation, const auth& a, const QString& documentId) {
    SoapCall call(operation);
    call.arg(QStringLiteral("auth"), a).arg(QStringLiteral("documentId"), documentId);
    return call;
}

response KVO_TINA_ImportPortType::call(const SoapCall& c) {
    proxy_.setBinding(binding());
    const kvo::net::SoapResponse r = proxy_.invoke(c);
    // The answer's single part, whatever the service calls it ("return").
    const kvo::net::XmlNode part = r.firstPart();
    response out;
    if (!part.isNull() && !kvo::net::SoapReader::nodeIsNil(part)) out = r.reader().decode<response>(part);
    return out;
}

response KVO_TINA_ImportPortType::docIncasareInsert(const auth& auth, const incDocInfo& incDocInfo,
                                                    const clientInfo& clientInfo, const clInvoices& clInvoices) {
    return call(docIncasareInsertCall(auth, incDocInfo, clientInfo, clInvoices));
}

response KVO_TINA_ImportPortType::docPlataInsert(const auth& auth, const plDocInfo& plDocInfo,
                                                 const supplierInfo& supplierInfo, const fnInvoices& fnInvoices) {
    return call(docPlataInsertCall(auth, plDocInfo, supplierInfo, fnInvoices));
}

response KVO_TINA_ImportPortType::docIncasareCancel(const auth& auth, const QString& documentId) {
    return call(cancelCall(QStringLiteral("docIncasareCancel"), auth, documentId));
}

response KVO_TINA_ImportPortType::docPlataCancel(const auth& auth, const QString& documentId) {
    return call(cancelCall(QStringLiteral("docPlataCancel"), auth, documentId));
}

}  // namespace Dcs3
