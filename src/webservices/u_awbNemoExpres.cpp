/*
 * Turns each courier operation into one request and takes one result out of the reply. Creation,
 * deletion and status share a path: read the account, build a one-element JSON array, send it
 * through postData, then check the members of the reply before using them. postData returns only
 * JSON objects, so its callers need not test for that, and it hands back the raw body for their
 * error texts. Label printing leaves this path and passes an address to the shell. No state is
 * kept between calls, so the account is read again each time.
 */
#include "webservices/u_awbNemoExpres.h"

#include "core/screens/u_screens.h"
#include "platform/net/http.h"
#include "platform/net/json.h"
#include "platform/os/shell.h"
#include "webservices/u_awb.h"

#include <QLocale>
#include <cmath>
#include <iterator>

namespace kvo::awb {

namespace {

using kvo::net::Json;

// "#0.00" with the workstation's decimal separator (QLocale(): "12.50" or "12,50").
QString amount(double v) {
    // QString::number writes a point and no group separators whatever the locale, so one
    // replacement is enough: 1234.5 becomes "1234.50" and then "1234,50" under a comma locale.
    QString text = QString::number(v, 'f', 2);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

// Appends pathAndQuery as it stands, so callers must percent-encode what they put in it. raw may
// be null; otherwise it is filled before parsing, and so is set even when the reply is refused.
Json postData(const CourierAccount& acc, const QString& pathAndQuery, const QByteArray& data, QByteArray* raw) {
    kvo::net::HttpRequest req = courierRequest("POST", acc.baseUrl() + pathAndQuery);
    req.form = {{QStringLiteral("data"), QString::fromUtf8(data)}};
    // The key is part of the URL, which is why it is passed along for masking.
    const kvo::net::HttpResponse reply = sendMasked(req, acc.userPass);
    if (raw) *raw = reply.body;
    Json json;
    try {
        json = kvo::net::parseJson(reply.body);
    } catch (const kvo::net::JsonError&) {
        // Translated so that callers see a CourierError and not the JSON library's own exception.
        throw CourierError(QStringLiteral("Raspuns nevalid de la NemoExpres: ") + replyText(reply.body));
    }
    // Valid JSON such as [] or 5 is refused too, because callers look members up by name.
    if (!json.is_object()) throw CourierError(QStringLiteral("Raspuns nevalid de la NemoExpres: ") + replyText(reply.body));
    return json;
}

// Falls back to the text "null", so an error message can be built whether or not the reply has
// messages.
QString messagesJson(const Json& reply) {
    return reply.contains("messages") ? QString::fromUtf8(kvo::net::toJsonBytes(reply["messages"])) : QStringLiteral("null");
}

}  // namespace

// clientDen is left out on purpose of the JSON: it selects the account and is no part of the note.
QByteArray NemoExpresClient::shipmentJson(const Shipment& s) {
    Json o = Json::object();
    // Numbers are turned into text before they get here, so 3 parcels travel as "3" and not as 3.
    const auto put = [&o](const char* name, const QString& value) { o[name] = value.toStdString(); };
    put("recipient", s.recipient);
    put("contact_person", s.contact_person);
    put("postal_code", QString::number(s.postal_code));
    put("address", s.address);
    put("phone", s.phone);
    put("email", s.email);
    put("service_type", s.service_type);
    put("envelope_nr", QString::number(s.envelope_nr));
    put("package_nr", QString::number(s.package_nr));
    put("pallet_nr", QString::number(s.pallet_nr));
    put("weight", QString::number(s.weight));
    put("volume", QString::number(s.volume));
    put("payer", s.payer);
    put("cash_on_delivery_type", s.cash_on_delivery_type);
    put("cash_on_delivery", amount(s.cash_on_delivery));
    put("bank", s.bank);
    put("iban", s.iban);
    put("declared_value", amount(s.declared_value));
    put("content", s.content);
    put("special_conditions", s.special_conditions);
    put("observations", s.observations);
    put("extra_1", s.extra_1);
    put("extra_2", s.extra_2);
    return kvo::net::toJsonBytes(Json::array({o}));
}

QString NemoExpresClient::insert(const Shipment& s) {
    // Checked before any lookup or request, since amount() would format a NaN as the text "nan"
    // and send it.
    if (!std::isfinite(s.cash_on_delivery) || !std::isfinite(s.declared_value))
        throw CourierError(QStringLiteral("(awbNemoExpres_ins) - Suma ramburs sau valoarea declarata nu este un numar."));
    const CourierAccount acc = readAccount(kNemoExpres, s.clientDen);
    QByteArray raw;
    const Json reply =
        postData(acc, QStringLiteral("/newawb.php?key=") + kvo::net::percentEncode(acc.userPass), shipmentJson(s), &raw);
    // The type is tested first because get<bool>() throws the library's own error on a value that
    // is not a boolean.
    if (!reply.contains("isError") || !reply["isError"].is_boolean())
        throw CourierError(QStringLiteral("Raspuns nevalid de la NemoExpres: ") + replyText(raw));
    // Missing or null results count as a failure even when isError is false.
    if (reply["isError"].get<bool>() || !reply.contains("results") || reply["results"].is_null())
        throw CourierError(QStringLiteral("Eroare de la Nemo: ") + messagesJson(reply));
    const Json& results = reply["results"];
    // Each test protects the next, so their order matters. An empty results array, for example,
    // stops at empty() before results[0] is touched.
    if (!results.is_array() || results.empty() || !results[0].is_object() || !results[0].contains("awb") ||
        results[0]["awb"].is_null())
        throw CourierError(QStringLiteral("Raspuns nevalid de la NemoExpres: ") + replyText(raw));
    return kvo::net::jsonText(results[0]["awb"]);
}

// The account is needed only for its base address.
QString NemoExpresClient::printLabel(const QString& clientDen, const QString& awb) {
    const CourierAccount acc = readAccount(kNemoExpres, clientDen);
    const QString url = acc.baseUrl() + QStringLiteral("/label.php?") +
                        kvo::net::buildQuery({{QStringLiteral("code"), awb},
                                              {QStringLiteral("awb-only"), QStringLiteral("true")},
                                              {QStringLiteral("output"), QStringLiteral("pdf")}});
    const int code = kvo::os::shellOpen(url, QStringLiteral("open"));
    // Follows the Windows ShellExecute convention, where a value above 32 means success.
    if (code <= 32) throw CourierError(QStringLiteral("Adresa %1 nu a putut fi deschisa (cod %2).").arg(url).arg(code));
    return url;
}

QByteArray NemoExpresClient::awbJson(const QString& awb) {
    return kvo::net::toJsonBytes(Json::array({Json{{"awb", awb.toStdString()}}}));
}

// Returns the courier's status text without interpreting it; the caller must judge whether the
// note was deleted. Every reply without "data" in second place ends in an exception.
QString NemoExpresClient::remove(const QString& clientDen, const QString& awb) {
    const CourierAccount acc = readAccount(kNemoExpres, clientDen);
    QByteArray raw;
    const Json reply =
        postData(acc, QStringLiteral("/deleteawb.php?key=") + kvo::net::percentEncode(acc.userPass), awbJson(awb), &raw);
    // The size test has to come first, as std::next would otherwise step to or past the end of a
    // shorter object. A "data" member in another position is not accepted and falls through to the
    // messages.
    if (reply.size() >= 2 && std::next(reply.begin()).key() == "data") {
        const Json& data = std::next(reply.begin()).value();
        if (!data.is_array() || data.empty() || !data[0].is_object() || !data[0].contains("status"))
            throw CourierError(QStringLiteral("Raspuns nevalid de la NemoExpres: ") + replyText(raw));
        return kvo::net::jsonText(data[0]["status"]);
    }
    if (!reply.contains("messages") || !reply["messages"].is_array() || reply["messages"].empty())
        throw CourierError(QStringLiteral("Raspuns nevalid de la NemoExpres: ") + replyText(raw));
    throw CourierError(QStringLiteral("Mesaj de eroare=") + kvo::net::jsonText(reply["messages"][0]));
}

void NemoExpresClient::status(const QString& clientDen, const QString& awb, QString& awbStatus, QString& awbStatusDate) {
    // Cleared before anything can throw, so a failed query leaves empty results and not those of
    // an earlier one.
    awbStatus.clear();
    awbStatusDate.clear();
    const CourierAccount acc = readAccount(kNemoExpres, clientDen);
    QByteArray raw;
    const Json reply = postData(acc, QStringLiteral("/statusawb/") + kvo::net::percentEncode(acc.userPass), awbJson(awb), &raw);
    if (!reply.contains("data") || !reply["data"].is_array() || reply["data"].empty() || !reply["data"][0].is_object())
        throw CourierError(QStringLiteral("Eroare continut Mesaj status NemoExpres: ") + QString::fromUtf8(raw));
    // The request names a single note, so only the first entry is read.
    awbStatus = kvo::net::jsonString(reply["data"][0], "status");
    awbStatusDate = kvo::net::jsonString(reply["data"][0], "date");
}

}  // namespace kvo::awb
