#pragma once
// SOAP client: envelopes, message types, the proxy that posts them.
//
// Bindings (SoapBinding):
//   - SOAP 1.1: content type "text/xml; charset=utf-8" and a SOAPAction
//     header (quoted, "" when the action is empty);
//     SOAP 1.2: "application/soap+xml; charset=utf-8; action=\"...\"".
//   - document/literal: the Body holds one element named after the operation,
//     in the binding's namespace (prefix NS1), with one child element per
//     argument. Children (arguments and the fields of message types) are
//     unqualified (no namespace) unless `qualifiedElements` is set.
//   - rpc/encoded (SOAP section 5 encoding): the same operation element with
//     an encodingStyle attribute; every argument and field carries xsi:type
//     (xsd:string, xsd:double, ... or the message type's own name), arrays
//     are SOAP-ENC:Array with their arrayType. Answers may use multi-reference
//     values (href="#id"), which SoapReader follows.
//
// Message types derive from SoapStruct and list their fields in declaration
// order in writeSoapFields(). A field (SoapField<T>) is written only once it
// was assigned, so an unassigned optional field produces no element at all;
// setNil() writes the element with xsi:nil="true". Field types: QString
// (xsd:string), double, bool, qint64 (xsd:long), int, QDateTime
// (xsd:dateTime, "2025-03-05T12:00:00Z" for UTC values, else with their
// offset), QDate (xsd:date), QByteArray (xsd:base64Binary) and nested
// message types.
//
// Answers: SoapResponse gives the operation's answer element and its parts
// ("return" ...); an absent or xsi:nil part reads as a null/empty value (and
// isNil() says which). A SOAP fault is raised as SoapFault whose message is
// the text of the fault detail's "message" element when there is one, else
// the faultstring (SOAP 1.2: the Reason text). An HTTP error status without a
// fault, or a body that is not a SOAP envelope, raises NetError; transport
// failures raise HttpError (http.h).
//
// The proxy (SoapClient) keeps its address, binding, extra headers and
// time-outs between calls: a time-out once set stays set for every later call
// until it is set again. Its defaults are the HTTP layer's (connect 30 s,
// send 60 s, receive 120 s). The before- and after-execute hooks see the
// operation name and the raw request envelope (just before it is posted) and
// the raw response body (as received, before it is decoded); an exception
// thrown by a hook aborts the call and reaches the caller.
#include "platform/net/errors.h"
#include "platform/net/http.h"
#include "platform/net/xml.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <type_traits>
#include <vector>

class QXmlStreamWriter;

namespace kvo::net {

inline const QString kSoap11EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kSoap12EnvelopeNs = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
inline const QString kSoap11EncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString kSoap12EncodingNs = QStringLiteral("http://www.w3.org/2003/05/soap-encoding");
inline const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

enum class SoapVersion { Soap11, Soap12 };
enum class SoapStyle { DocumentLiteral, RpcEncoded };

struct SoapBinding {
    QString namespaceUri;  // of the operations (and, by default, of the message types)
    SoapVersion version = SoapVersion::Soap11;
    SoapStyle style = SoapStyle::DocumentLiteral;
    bool qualifiedElements = false;  // document/literal: children in the namespace
    // SOAP action; "%operationName%" is replaced by the operation's name.
    QString soapAction;
};

// A fault answer of the service.
class SoapFault : public NetError {
public:
    SoapFault(const QString& message, const QString& faultCode = {}, const QString& faultString = {},
              const QByteArray& detailXml = {}, int httpStatus = 0);
    QString faultCode() const { return faultCode_; }
    QString faultString() const { return faultString_; }
    QByteArray detailXml() const { return detailXml_; }  // the detail element as XML text
    int httpStatus() const { return httpStatus_; }

private:
    QString faultCode_, faultString_;
    QByteArray detailXml_;
    int httpStatus_ = 0;
};

// ---- scalar types ---------------------------------------------------------

template <class T>
struct SoapTraits;  // xsdType(), toText(v), fromText(text) for scalar types

template <>
struct SoapTraits<QString> {
    static QString xsdType() { return QStringLiteral("string"); }
    static QString toText(const QString& v) { return v; }
    static QString fromText(const QString& t) { return t; }
};
template <>
struct SoapTraits<double> {
    static QString xsdType() { return QStringLiteral("double"); }
    static QString toText(double v);
    static double fromText(const QString& t);
};
template <>
struct SoapTraits<bool> {
    static QString xsdType() { return QStringLiteral("boolean"); }
    static QString toText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static bool fromText(const QString& t);
};
template <>
struct SoapTraits<qint64> {
    static QString xsdType() { return QStringLiteral("long"); }
    static QString toText(qint64 v) { return QString::number(v); }
    static qint64 fromText(const QString& t);
};
template <>
struct SoapTraits<int> {
    static QString xsdType() { return QStringLiteral("int"); }
    static QString toText(int v) { return QString::number(v); }
    static int fromText(const QString& t);
};
template <>
struct SoapTraits<QDateTime> {
    static QString xsdType() { return QStringLiteral("dateTime"); }
    static QString toText(const QDateTime& v);
    static QDateTime fromText(const QString& t);
};
template <>
struct SoapTraits<QDate> {
    static QString xsdType() { return QStringLiteral("date"); }
    static QString toText(const QDate& v) { return v.toString(QStringLiteral("yyyy-MM-dd")); }
    static QDate fromText(const QString& t);
};
template <>
struct SoapTraits<QByteArray> {
    static QString xsdType() { return QStringLiteral("base64Binary"); }
    static QString toText(const QByteArray& v) { return QString::fromLatin1(v.toBase64()); }
    static QByteArray fromText(const QString& t);
};

// ---- fields and message types ---------------------------------------------

// A field of a message type; written only after it was assigned.
template <class T>
class SoapField {
public:
    SoapField() = default;
    SoapField& operator=(const T& v) {
        set(v);
        return *this;
    }
    void set(const T& v) {
        value_ = v;
        assigned_ = true;
        nil_ = false;
    }
    void setNil() {
        value_ = T{};
        assigned_ = true;
        nil_ = true;
    }
    void clear() {
        value_ = T{};
        assigned_ = false;
        nil_ = false;
    }
    bool isAssigned() const { return assigned_; }
    bool isNil() const { return nil_; }
    const T& value() const { return value_; }
    T& edit() {
        assigned_ = true;
        nil_ = false;
        return value_;
    }
    operator const T&() const { return value_; }

private:
    T value_{};
    bool assigned_ = false;
    bool nil_ = false;
};

class SoapWriter;
class SoapReader;

// Base of message types.
class SoapStruct {
public:
    virtual ~SoapStruct() = default;
    // Type name on the wire (xsi:type of rpc/encoded messages).
    virtual QString soapTypeName() const = 0;
    // Namespace of the type; empty: the binding's namespace.
    virtual QString soapTypeNamespace() const { return {}; }
    // Writes the fields in declaration order: w.field("name", member) ...
    virtual void writeSoapFields(SoapWriter& w) const = 0;
    // Reads the fields of an answer: r.field("name", member) ...
    virtual void readSoapFields(const SoapReader& r) { (void)r; }
};

template <class T>
constexpr bool isSoapStruct = std::is_base_of_v<SoapStruct, T>;

// Writes argument and field elements (used by SoapCall and message types).
class SoapWriter {
public:
    SoapWriter(QXmlStreamWriter& xml, const SoapBinding& binding);

    template <class T>
    void field(const QString& name, const SoapField<T>& f) {
        if (!f.isAssigned()) return;
        if (f.isNil())
            nil(name);
        else
            value(name, f.value());
    }

    template <class T>
    void value(const QString& name, const T& v) {
        if constexpr (isSoapStruct<T>) {
            startElement(name);
            typeAttribute(v.soapTypeNamespace(), v.soapTypeName());
            v.writeSoapFields(*this);
            endElement();
        } else {
            startElement(name);
            xsdTypeAttribute(SoapTraits<T>::xsdType());
            text(SoapTraits<T>::toText(v));
            endElement();
        }
    }

    // An array: a wrapper element `name` holding one `itemName` element per
    // item (rpc/encoded: a SOAP-ENC:Array with its arrayType).
    template <class T>
    void array(const QString& name, const QList<T>& items, const QString& itemName = QStringLiteral("item")) {
        startElement(name);
        if constexpr (isSoapStruct<T>) {
            const T proto{};
            arrayAttributes(proto.soapTypeNamespace(), proto.soapTypeName(), false, items.size());
        } else {
            arrayAttributes(kXsdNs, SoapTraits<T>::xsdType(), true, items.size());
        }
        for (const T& item : items) value(itemName, item);
        endElement();
    }

    // One element `name` per item, side by side (literal unbounded elements).
    template <class T>
    void repeated(const QString& name, const QList<T>& items) {
        for (const T& item : items) value(name, item);
    }

    void nil(const QString& name);

    // Low-level pieces.
    void startElement(const QString& name);
    void endElement();
    void text(const QString& t);
    void typeAttribute(const QString& typeNamespace, const QString& typeName);
    void xsdTypeAttribute(const QString& xsdType);
    void arrayAttributes(const QString& typeNamespace, const QString& typeName, bool xsd, qsizetype count);
    bool encoded() const;
    QXmlStreamWriter& xml() { return xml_; }

private:
    QString prefixFor(const QString& typeNamespace);
    QXmlStreamWriter& xml_;
    const SoapBinding& binding_;
    QList<QPair<QString, QString>> typePrefixes_;  // namespace -> prefix
};

// Reads the parts of an answer element (and the fields of message types).
class SoapReader {
public:
    SoapReader() = default;
    SoapReader(const XmlNode& element, const XmlNode& body) : element_(element), body_(body) {}

    XmlNode element() const { return element_; }
    // Child element by local name, following href="#id" references; null when absent.
    XmlNode child(const QString& name) const;
    bool has(const QString& name) const { return !child(name).isNull(); }
    // True when the part is absent or xsi:nil.
    bool isNil(const QString& name) const;

    template <class T>
    void field(const QString& name, SoapField<T>& f) const {
        const XmlNode e = child(name);
        if (e.isNull()) return;
        if (nodeIsNil(e))
            f.setNil();
        else
            f = decode<T>(e);
    }

    // The part's value; T{} when absent or nil.
    template <class T>
    T value(const QString& name) const {
        const XmlNode e = child(name);
        if (e.isNull() || nodeIsNil(e)) return T{};
        return decode<T>(e);
    }

    // Items of an array part (the wrapper's element children).
    template <class T>
    QList<T> array(const QString& name) const {
        QList<T> out;
        const XmlNode e = child(name);
        if (e.isNull() || nodeIsNil(e)) return out;
        const XmlNode wrapper = resolve(e);
        for (const XmlNode& item : wrapper.childElements()) out.append(nodeIsNil(item) ? T{} : decode<T>(item));
        return out;
    }

    // Every child element of that name (literal unbounded elements).
    template <class T>
    QList<T> repeated(const QString& name) const {
        QList<T> out;
        for (const XmlNode& item : element_.childElements(name)) out.append(nodeIsNil(item) ? T{} : decode<T>(item));
        return out;
    }

    template <class T>
    T decode(const XmlNode& e) const {
        const XmlNode r = resolve(e);
        if constexpr (isSoapStruct<T>) {
            T t{};
            t.readSoapFields(SoapReader(r, body_));
            return t;
        } else {
            return SoapTraits<T>::fromText(r.text());
        }
    }

    static bool nodeIsNil(const XmlNode& e);
    // The element an href="#id" points to (the element itself otherwise).
    XmlNode resolve(const XmlNode& e) const;

private:
    XmlNode element_;
    XmlNode body_;
};

// One call: the operation and its arguments in order.
class SoapCall {
public:
    explicit SoapCall(const QString& operation) : operation_(operation) {}
    const QString& operation() const { return operation_; }

    // An argument, always written (a message type writes its assigned fields).
    template <class T>
    SoapCall& arg(const QString& name, const T& value) {
        args_.push_back([name, value](SoapWriter& w) { w.value(name, value); });
        return *this;
    }
    // An argument written only when the field was assigned.
    template <class T>
    SoapCall& arg(const QString& name, const SoapField<T>& f) {
        args_.push_back([name, f](SoapWriter& w) { w.field(name, f); });
        return *this;
    }
    template <class T>
    SoapCall& arrayArg(const QString& name, const QList<T>& items, const QString& itemName = QStringLiteral("item")) {
        args_.push_back([name, items, itemName](SoapWriter& w) { w.array(name, items, itemName); });
        return *this;
    }
    SoapCall& nilArg(const QString& name) {
        args_.push_back([name](SoapWriter& w) { w.nil(name); });
        return *this;
    }

    // The whole envelope for a binding.
    QByteArray envelope(const SoapBinding& binding) const;

private:
    QString operation_;
    std::vector<std::function<void(SoapWriter&)>> args_;
};

// A decoded answer.
class SoapResponse {
public:
    // Parses an envelope; raises SoapFault for a fault and NetError when the
    // text is not a SOAP envelope.
    static SoapResponse parse(const QByteArray& raw, int httpStatus = 200);

    QByteArray raw() const { return raw_; }
    XmlDocument document() const { return doc_; }
    XmlNode body() const { return body_; }
    // The operation's answer element (first child of the Body); null when the Body is empty.
    XmlNode answer() const { return answer_; }
    SoapReader reader() const { return SoapReader(answer_, body_); }

    XmlNode part(const QString& name) const { return reader().child(name); }
    // The answer's first part whatever its name (rpc answers).
    XmlNode firstPart() const;
    bool isNil(const QString& name) const { return reader().isNil(name); }
    template <class T>
    T value(const QString& name) const {
        return reader().value<T>(name);
    }

private:
    QByteArray raw_;
    XmlDocument doc_;
    XmlNode body_;
    XmlNode answer_;
};

// The proxy of one service.
class SoapClient {
public:
    using Hook = std::function<void(const QString& operation, const QByteArray& text)>;

    SoapClient() = default;
    explicit SoapClient(const SoapBinding& binding) : binding_(binding) {}

    void setBinding(const SoapBinding& binding) { binding_ = binding; }
    const SoapBinding& binding() const { return binding_; }

    void setAddress(const QString& url) { address_ = url; }
    QString address() const { return address_; }

    // Time-outs in ms (<= 0: the HTTP layer's default); they stay set.
    void setConnectTimeout(int ms) { timeouts_.connectMs = ms; }
    void setSendTimeout(int ms) { timeouts_.sendMs = ms; }
    void setReceiveTimeout(int ms) { timeouts_.receiveMs = ms; }
    void setTotalTimeout(int ms) { timeouts_.totalMs = ms; }
    const Timeouts& timeouts() const { return timeouts_; }
    // Size cap of an answer (bytes; <= 0: the HTTP layer's default).
    void setMaxResponseBytes(qint64 bytes) { maxResponseBytes_ = bytes; }
    qint64 maxResponseBytes() const { return maxResponseBytes_; }

    // Extra HTTP headers and Basic authentication sent with every call.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void setBasicAuth(const QString& user, const QString& password);

    // Hooks (see above). Empty functions do nothing.
    Hook onBeforeExecute;
    Hook onAfterExecute;

    // Posts the call to address() and decodes the answer.
    SoapResponse invoke(const SoapCall& call);

private:
    SoapBinding binding_;
    QString address_;
    Timeouts timeouts_;
    qint64 maxResponseBytes_ = kDefaultMaxResponseBytes;
    QList<HttpHeader> headers_;
    QString basicUser_, basicPassword_;
    bool basicAuth_ = false;
};

}  // namespace kvo::net
