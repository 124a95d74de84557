#pragma once
// What the couriers' SOAP clients (Memex, u_awbMemexApi.cpp; UrgentCurier,
// u_awbUrgentIntegrationService.cpp) write and read alike, and how they list
// a message's fields once.
//
// A message's writeSoapFields and readSoapFields walk one list of fields:
//
//   SOAP_FIELDS(Location, fld(FM(PointId)), fld(F("Name"), m.Name_), dt(FM(Date)))
//
// FM(x) is the member x on the wire as "x"; a member whose element is named
// otherwise gives its name and member. How a field travels is its kind:
//   fld        written and read by the writer's and reader's field()
//   val<R>     always written; read as an R (a missing element reads as R's default)
//   opt<R>     always written; read as an R only when present
//   dt         a date-time: an invalid one travels as "0001-01-01T00:00:00",
//              which (like an empty element) reads back as invalid
//   arr        an optional array: written once assigned, with `entry` as the
//              element of each entry; read only when present
// A client adds kinds of its own (a type with write and read, used as as<Kind>).
// SOAP_FIELDS_AFTER(Type, Base, ...) writes and reads the base's fields first.
//
// Included by those two .cpp files only: it defines macros.
#include "platform/net/soap.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kvo::awb::soapfields {

using kvo::net::SoapField;
using kvo::net::SoapReader;
using kvo::net::SoapWriter;

// Both services: SOAP 1.2, document/literal, fields qualified in the
// service's namespace; `action` is the SOAP action (with %operationName%).
inline kvo::net::SoapBinding soap12Binding(const QString& namespaceUri, const QString& action) {
    kvo::net::SoapBinding b;
    b.namespaceUri = namespaceUri;
    b.version = kvo::net::SoapVersion::Soap12;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = true;
    b.soapAction = action;
    return b;
}

inline const QString kNullDateTime = QStringLiteral("0001-01-01T00:00:00");

inline void dateTime(SoapWriter& w, const QString& name, const QDateTime& v) {
    w.startElement(name);
    w.text(v.isValid() ? kvo::net::SoapTraits<QDateTime>::toText(v) : kNullDateTime);
    w.endElement();
}

inline QDateTime readDateTime(const SoapReader& r, const QString& name) {
    const QString t = r.value<QString>(name).trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1String("0001-01-01"))) return {};
    return kvo::net::SoapTraits<QDateTime>::fromText(t);
}

template <class T>
void optArray(SoapWriter& w, const QString& name, const SoapField<QList<T>>& f, const QString& entry) {
    if (f.isAssigned()) w.array(name, f.value(), entry);
}

template <class T>
void readOptArray(const SoapReader& r, const QString& name, SoapField<QList<T>>& f) {
    if (r.has(name)) f = r.array<T>(name);
}

// One field of a list: its element's name, the member and its kind. A kind
// is a type with two statics: write(SoapWriter&, item) and
// read(const SoapReader&, item).
template <class Kind, class T>
struct Item {
    QString name;
    T& member;
    QString entry;  // arrays: the element of an entry
};

// A field of a kind of the client's own: as<AsEnum>(F("Type"), m.Type_).
template <class Kind, class T>
Item<Kind, T> as(const QString& name, T& member) {
    return {name, member, QString()};
}

struct AsField {
    template <class I> static void write(SoapWriter& w, const I& i) { w.field(i.name, i.member); }
    template <class I> static void read(const SoapReader& r, const I& i) { r.field(i.name, i.member); }
};
template <class R>
struct AsValue {
    template <class I> static void write(SoapWriter& w, const I& i) { w.value(i.name, i.member); }
    template <class I> static void read(const SoapReader& r, const I& i) { i.member = r.value<R>(i.name); }
};
template <class R>
struct IfPresent {
    template <class I> static void write(SoapWriter& w, const I& i) { w.value(i.name, i.member); }
    template <class I> static void read(const SoapReader& r, const I& i) {
        if (r.has(i.name)) i.member = r.value<R>(i.name);
    }
};
struct AsDateTime {
    template <class I> static void write(SoapWriter& w, const I& i) { dateTime(w, i.name, i.member); }
    template <class I> static void read(const SoapReader& r, const I& i) { i.member = readDateTime(r, i.name); }
};
struct AsArray {
    template <class I> static void write(SoapWriter& w, const I& i) { optArray(w, i.name, i.member, i.entry); }
    template <class I> static void read(const SoapReader& r, const I& i) { readOptArray(r, i.name, i.member); }
};

template <class T>
Item<AsField, T> fld(const QString& name, T& member) {
    return as<AsField>(name, member);
}
template <class R, class T>
Item<AsValue<R>, T> val(const QString& name, T& member) {
    return as<AsValue<R>>(name, member);
}
template <class R, class T>
Item<IfPresent<R>, T> opt(const QString& name, T& member) {
    return as<IfPresent<R>>(name, member);
}
template <class T>
Item<AsDateTime, T> dt(const QString& name, T& member) {
    return as<AsDateTime>(name, member);
}
template <class T>
Item<AsArray, T> arr(const QString& name, T& member, const QString& entry) {
    return {name, member, entry};
}

template <class Kind, class T>
void apply(SoapWriter& w, const Item<Kind, T>& i) {
    Kind::write(w, i);
}
template <class Kind, class T>
void apply(const SoapReader& r, const Item<Kind, T>& i) {
    Kind::read(r, i);
}

// Writes (SoapWriter) or reads (const SoapReader) the items in their order.
template <class V>
void walk(V&) {}
template <class V, class I, class... Rest>
void walk(V& v, const I& item, const Rest&... rest) {
    apply(v, item);
    walk(v, rest...);
}

}  // namespace kvo::awb::soapfields

#define FM(member) QStringLiteral(#member), m.member

#define SOAP_FIELDS(Type, ...)                                                                  \
    template <class V, class M>                                                                 \
    static void Type##Fields(V& v, M& m) {                                                      \
        walk(v, __VA_ARGS__);                                                                   \
    }                                                                                           \
    void Type::writeSoapFields(SoapWriter& w) const { Type##Fields(w, *this); }                 \
    void Type::readSoapFields(const SoapReader& r) { Type##Fields(r, *this); }

#define SOAP_FIELDS_AFTER(Type, Base, ...)                                                      \
    template <class V, class M>                                                                 \
    static void Type##Fields(V& v, M& m) {                                                      \
        walk(v, __VA_ARGS__);                                                                   \
    }                                                                                           \
    void Type::writeSoapFields(SoapWriter& w) const {                                           \
        Base::writeSoapFields(w);                                                               \
        Type##Fields(w, *this);                                                                 \
    }                                                                                           \
    void Type::readSoapFields(const SoapReader& r) {                                            \
        Base::readSoapFields(r);                                                                \
        Type##Fields(r, *this);                                                                 \
    }
