/*
 * Maps the messages of the Tina import service to SOAP and sends four operations: insert and
 * cancel, for collections and for payments. Each field list serves writing and reading alike: it
 * is walked with a SoapWriter or a SoapReader, and the overloads of fld pick the direction. A port
 * method builds a SoapCall and hands it to call(), which sets the binding, invokes the proxy and
 * decodes the answer into a response. Network errors are not caught here but left to the caller.
 */
#include "core/procedures/u_tinaImport.h"

#include <utility>

namespace Dcs3 {

using kvo::net::SoapCall;
using kvo::net::SoapReader;
using kvo::net::SoapWriter;

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap11;
    b.style = kvo::net::SoapStyle::RpcEncoded;
    // %operationName% stays in the text as a placeholder, since one binding serves all the
    // operations.
    b.soapAction = kNamespace + QStringLiteral("#%operationName%");
    return b;
}

namespace {

// Every field is always written; reading takes what the answer holds.
template <class T>
void fld(SoapWriter& w, const QString& name, const T& v) {
    w.value(name, v);
}
// Chosen when the first argument is a reader. T comes from the member, so a field's C++ type
// decides how its element is read.
template <class T>
void fld(const SoapReader& r, const QString& name, T& v) {
    v = r.value<T>(name);
}

// Walks a message's fields in their order: name, member, name, member ...
template <class V>
void walk(V&) {}

// Takes a name and a member off the pack at each step and ends in the empty overload above. They
// have to come in pairs, or no overload fits. The order of the arguments is the order in which the
// fields are written.
template <class V, class F, class... Rest>
void walk(V& v, const QString& name, F& field, Rest&&... rest) {
    fld(v, name, field);
    walk(v, std::forward<Rest>(rest)...);
}

// A field whose element is named as its member.
#define FIELD(member) QStringLiteral(#member), m.member

// M is deduced as const auth when writing and as auth when reading, so one list fits both.
template <class V, class M>
void authFields(V& v, M& m) {
    walk(v, FIELD(username), FIELD(password));
}

template <class V, class M>
void responseFields(V& v, M& m) {
    // The element is called message but the member message_, so FIELD, which takes the element's
    // name from the member, can't be used.
    walk(v, FIELD(errorCode), QStringLiteral("message"), m.message_);
}

// A document's fields, with the collection's series after the number.
template <class V, class M>
void docInfoFields(V& v, M& m, decltype(&m.docType) series) {
    // series points to the collection's docSeries, const or not as m is. It is null for a payment,
    // which then has no such element at all. docNumber may differ in type between the two
    // documents, as fld is a template.
    walk(v, FIELD(documentId), FIELD(docType), FIELD(docNumber));
    if (series) fld(v, QStringLiteral("docSeries"), *series);
    walk(v, FIELD(docDate), FIELD(currency), FIELD(value), FIELD(bankAccount), FIELD(explanations), FIELD(comments));
}

// prefix and suffix are written too, though tinaExportStep does not set them.
template <class V, class M>
void partnerFields(V& v, M& m) {
    walk(v, FIELD(alias), FIELD(company), FIELD(prefix), FIELD(suffix), FIELD(address), FIELD(zipCode),
         FIELD(fiscalCode), FIELD(regNo), FIELD(bankAccount));
}

template <class V, class M>
void clientInfoFields(V& v, M& m) {
    // The client's own fields have to go ahead of the ones it shares with other partners.
    walk(v, FIELD(clientType), FIELD(firstName), FIELD(lastName), FIELD(PNC));
    partnerFields(v, m);
}

template <class V, class M>
void invoiceFields(V& v, M& m) {
    walk(v, FIELD(tinaId), FIELD(number), FIELD(date), FIELD(dueDate), FIELD(totalValue), FIELD(currency));
}

#undef FIELD

}  // namespace

void auth::writeSoapFields(SoapWriter& w) const { authFields(w, *this); }
void auth::readSoapFields(const SoapReader& r) { authFields(r, *this); }
void response::writeSoapFields(SoapWriter& w) const { responseFields(w, *this); }
void response::readSoapFields(const SoapReader& r) { responseFields(r, *this); }
void incDocInfo::writeSoapFields(SoapWriter& w) const { docInfoFields(w, *this, &docSeries); }
void incDocInfo::readSoapFields(const SoapReader& r) { docInfoFields(r, *this, &docSeries); }
void plDocInfo::writeSoapFields(SoapWriter& w) const { docInfoFields(w, *this, nullptr); }
void plDocInfo::readSoapFields(const SoapReader& r) { docInfoFields(r, *this, nullptr); }
void partnerInfo::writeSoapFields(SoapWriter& w) const { partnerFields(w, *this); }
void partnerInfo::readSoapFields(const SoapReader& r) { partnerFields(r, *this); }
void clientInfo::writeSoapFields(SoapWriter& w) const { clientInfoFields(w, *this); }
void clientInfo::readSoapFields(const SoapReader& r) { clientInfoFields(r, *this); }
void invoiceBase::writeSoapFields(SoapWriter& w) const { invoiceFields(w, *this); }
void invoiceBase::readSoapFields(const SoapReader& r) { invoiceFields(r, *this); }

// ---- the port --------------------------------------------------------------------

namespace {

// An insert: the credentials, the document and its partner (each argument
// named as its type), then the document's invoices.
template <class Doc, class Partner, class Invoices>
SoapCall insertCall(const QString& operation, const auth& a, const Doc& d, const Partner& p, const QString& invoicesName,
                    const Invoices& inv) {
    SoapCall call(operation);
    call.arg(QStringLiteral("auth"), a).arg(d.soapTypeName(), d).arg(p.soapTypeName(), p);
    call.arrayArg(invoicesName, inv);
    return call;
}

}  // namespace

SoapCall KVO_TINA_ImportPortType::docIncasareInsertCall(const auth& a, const incDocInfo& d, const clientInfo& c,
                                                        const clInvoices& inv) {
    return insertCall(QStringLiteral("docIncasareInsert"), a, d, c, QStringLiteral("clInvoices"), inv);
}

SoapCall KVO_TINA_ImportPortType::docPlataInsertCall(const auth& a, const plDocInfo& d, const supplierInfo& s,
                                                     const fnInvoices& inv) {
    return insertCall(QStringLiteral("docPlataInsert"), a, d, s, QStringLiteral("fnInvoices"), inv);
}

// A cancel carries just the credentials and the id, which has to be the one the insert was sent
// with.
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
    // A missing or nil part leaves out as constructed and raises nothing; the caller judges it by
    // its errorCode.
    if (!part.isNull() && !kvo::net::SoapReader::nodeIsNil(part)) out = r.reader().decode<response>(part);
    return out;
}

// The parameters bear the names of their types and hide them in the body, where the type auth
// would have to be written Dcs3::auth.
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
