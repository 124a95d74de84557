/*
 * Converts between UTF-8 bytes, JSON values and Qt strings: parser failures become JsonError, and
 * member lookups end in the same text conversion as whole values.
 */
#include "platform/net/json.h"

namespace kvo::net {

Json parseJson(const QByteArray& utf8) {
    QByteArray b = utf8;
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    try {
        return Json::parse(b.constBegin(), b.constEnd());
    } catch (const Json::parse_error& e) {
        throw JsonError(QStringLiteral("Raspuns JSON nevalid: %1").arg(QString::fromUtf8(e.what())));
    }
}

QByteArray toJsonBytes(const Json& value, int indent) {
    // Invalid UTF-8 inside a string is replaced with U+FFFD, where the default strict handler
    // would throw; non-ASCII characters stay unescaped.
    const std::string s = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QString jsonText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(toJsonBytes(value));
}

QString jsonString(const Json& value, const char* key, const QString& fallback) {
    if (!value.is_object()) return fallback;
    const auto it = value.find(key);
    if (it == value.end() || it->is_null()) return fallback;
    return jsonText(*it);
}

}  // namespace kvo::net
