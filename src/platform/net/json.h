#pragma once
// JSON: nlohmann's ordered_json, which keeps the members of an object in the
// order they were read or inserted (services compare bodies as text, and
// answers are shown or stored as received).
//
// parseJson() reads UTF-8 text (a leading byte-order mark is skipped) and
// throws JsonError with the parser's position on malformed input; it never
// accepts comments or trailing commas. toJsonBytes() writes compact UTF-8
// (indent >= 0 pretty-prints). The Qt helpers convert strings both ways and
// read members leniently: a missing member or null gives the fallback.
#include "platform/net/errors.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace kvo::net {

using Json = nlohmann::ordered_json;

Json parseJson(const QByteArray& utf8);
QByteArray toJsonBytes(const Json& value, int indent = -1);

inline Json toJson(const QString& text) { return Json(text.toStdString()); }
// A string member as text, a number or boolean member as its JSON text,
// `fallback` when the member is missing or null (or `value` is not an object).
QString jsonString(const Json& value, const char* key, const QString& fallback = {});
// A string value as text, another value as its JSON text, "" for null.
QString jsonText(const Json& value);

}  // namespace kvo::net
