/*
 * Creates shipments, fetches labels and deletes shipments at FanCourier over two interfaces: form
 * posts that carry the user name and password, and REST calls that carry a bearer token. The REST
 * methods call getToken first, which logs in and leaves the token in token_ for the request that
 * follows. Both interfaces share their endings: labels go through labelFromReply and deletions
 * through afterDelete, which alone touches the local records. The two methods that create
 * shipments return the courier's reply unread, so judging and recording it is left to their
 * caller.
 */
#include "webservices/u_awbFanCourier.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "platform/db/connection.h"
#include "platform/net/http.h"
#include "platform/net/json.h"
#include "platform/os/encoding.h"
#include "platform/os/log.h"
#include "webservices/u_awb.h"

#include <QDateTime>
#include <cmath>

namespace kvo::awb {

namespace {

// The courier's confirmation of a REST deletion, character for character.
const QString kRestDeleted = QStringLiteral(R"({"status":"success","data":"AWB-ul a fost sters cu succes"})");

// The address lives in a function-local static, so it is created on first use and shared by all
// clients in the process. Returning a reference lets setLoginUrl write through it.
QString& loginUrlStore() {
    static QString url = QStringLiteral("https://api.fancourier.ro/login");
    return url;
}

// Fields become form parts in the order given. The request is returned unsent, so a caller can
// still add to it, as scrieAwb does with its file.
kvo::net::HttpRequest multipartPost(const QString& url, const QList<QPair<QString, QString>>& fields) {
    kvo::net::HttpRequest req = courierRequest("POST", url);
    for (const auto& [name, value] : fields) req.multipart << kvo::net::MultipartPart::field(name, value);
    return req;
}

}  // namespace

QString FanCourierClient::loginUrl() { return loginUrlStore(); }
// The new address applies from the next getToken on; a token already obtained is not touched.
void FanCourierClient::setLoginUrl(const QString& url) { loginUrlStore() = url; }

// The county is compared without regard to case, but a spelling with diacritics does not match.
// "Bucuresti" with "Sector 3" gives "Bucuresti", while "Cluj" with "Turda" keeps "Turda". Both the
// CSV file and the REST body pass their locality through here.
QString FanCourierClient::localityFor(const QString& county, const QString& locality) {
    return county.toUpper() == QLatin1String("BUCURESTI") ? QStringLiteral("Bucuresti") : locality;
}

QByteArray FanCourierClient::csvFileBytes(const QStringList& fields) {
    // A missing or extra field would shift the columns after it, so a wrong count is refused
    // before any text is built.
    if (fields.size() != kFileFields)
        throw CourierError(QStringLiteral("(fncFanCourierScrieAWB) - Fisierul AWB are %1 campuri, nu %2.")
                               .arg(kFileFields)
                               .arg(fields.size()));
    QStringList quoted;
    for (const QString& f : fields) quoted << fncKvosirCSV(f);
    // The first line stands where a header would be and holds only commas, one fewer than the
    // fields: with three fields it would be ",,". The data follows on the second line, and both
    // end in CR LF.
    const QString text = QString(kFileFields - 1, QLatin1Char(',')) + QStringLiteral("\r\n") +
                         quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    // The file is encoded in Windows-1250, not UTF-8, so its bytes should not be edited or joined
    // as UTF-8 text.
    return kvo::os::encodeWindows1250(text);
}

QString FanCourierClient::scrieAwb(const QStringList& fields, const QString& clientDen, QString* lastFile) {
    // Called here only for its exception: the count has to be right before the list is indexed by
    // county and town below, and before the account is read.
    if (fields.size() != kFileFields) csvFileBytes(fields);  // raises the field-count error
    const CourierAccount acc = readAccount(kFanCourier, clientDen, AccountLookup::Shared);
    // Works on a copy, so the caller's list keeps the locality it was given.
    QStringList f = fields;
    f[kTownField] = localityFor(f[kCountyField], f[kTownField]);
    // The time down to the millisecond keeps the files of successive calls apart. The file is not
    // removed here after sending.
    const QString path = fncGetTempDirectory() + QStringLiteral("duvko") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                         QStringLiteral("awb.csv");
    writeFileReplacing(path, csvFileBytes(f));
    // Reported after the file is written but before the request, so the caller knows the path even
    // if sending fails.
    if (lastFile) *lastFile = path;

    kvo::net::HttpRequest req = multipartPost(acc.baseUrl() + QStringLiteral("/import_awb_integrat.php"),
                                              {{QStringLiteral("username"), acc.userName},
                                               {QStringLiteral("client_id"), acc.clientId},
                                               {QStringLiteral("user_pass"), acc.userPass}});
    // The part refers to the file by its path, so the file must be complete on disk by now.
    req.multipart << kvo::net::MultipartPart::file(QStringLiteral("fisier"), path);
    return kvo::net::send(req).text();
}

// Logs in at the shared login address, not at the account's base address. token_ is replaced only
// after the reply has passed the checks, so a failed login raises and leaves the previous value in
// place.
QString FanCourierClient::getToken(const QString& userName, const QString& userPass) {
    const kvo::net::HttpRequest req =
        multipartPost(loginUrl(), {{QStringLiteral("username"), userName}, {QStringLiteral("password"), userPass}});
    const kvo::net::HttpResponse reply = kvo::net::send(req);
    kvo::net::Json json;
    try {
        json = kvo::net::parseJson(reply.body);
    } catch (const kvo::net::JsonError&) {
        throw CourierError(QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid"));
    }
    // The order of the tests matters, since each makes the next one valid: object, "data" present,
    // "data" an object, "token" present, text, not empty. {"data":{"token":"abc"}} passes and
    // yields "abc"; a numeric token is refused.
    if (!json.is_object() || !json.contains("data") || !json["data"].is_object() || !json["data"].contains("token") ||
        !json["data"]["token"].is_string() || json["data"]["token"].get<std::string>().empty())
        throw CourierError(QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Raspunsul nu contine data.token"));
    token_ = QString::fromStdString(json["data"]["token"].get<std::string>());
    return token_;
}

// Produces the JSON for scrieAwbApi by handing the shipment to a database function, so the layout
// of the body is defined there and not in this code. The values go as named parameters, whose
// names must match those of the function.
QByteArray FanCourierClient::apiBody(const QString& clientId, const ApiShipment& s) {
    // NaN and infinity have no JSON representation, so they are stopped before reaching the
    // database. Negative amounts and sizes pass this test; only the two counts below are checked
    // for sign, and zero is allowed there.
    for (const double v : {s.greutate, s.cod, s.valoareDeclarata, s.inaltimePachet, s.latimePachet, s.lungimePachet})
        if (!std::isfinite(v))
            throw CourierError(QStringLiteral("(fncFanCourierScrieAWBApi) - O valoare numerica a AWB-ului nu este un numar."));
    if (s.nrPlicuri < 0 || s.nrColete < 0)
        throw CourierError(QStringLiteral("(fncFanCourierScrieAWBApi) - Numarul de plicuri si de colete nu poate fi negativ."));
    if (!::dmKvo) throw CourierError(QStringLiteral("Modulul de date nu este creat."));
    const kvo::db::Result r = ::dmKvo->pgConn.callFunction(
        QStringLiteral("o_awb_fan_v2_genereaza"),
        {{QStringLiteral("pclientid"), clientId},
         {QStringLiteral("pservice"), s.tipServiciu},
         {QStringLiteral("pbank"), s.banca},
         {QStringLiteral("pbankaccount"), s.iban},
         {QStringLiteral("pparcel"), s.nrColete},
         {QStringLiteral("penvelopes"), s.nrPlicuri},
         {QStringLiteral("pweight"), s.greutate},
         {QStringLiteral("pcod"), s.cod},
         {QStringLiteral("pdeclaredvalue"), s.valoareDeclarata},
         {QStringLiteral("ppayment"), s.plataExpeditie},
         {QStringLiteral("prefund"), s.restituire},
         {QStringLiteral("preturnpayment"), s.plataRambursLa},
         {QStringLiteral("pobservation"), s.observatii},
         {QStringLiteral("pcontent"), s.continut},
         {QStringLiteral("plength"), s.lungimePachet},
         {QStringLiteral("pheight"), s.inaltimePachet},
         {QStringLiteral("pwidth"), s.latimePachet},
         {QStringLiteral("pcostcenter"), s.centruCost},
         {QStringLiteral("poptions"), s.optiuni},
         {QStringLiteral("pname"), s.numeDestinatar},
         {QStringLiteral("pcontactperson"), s.persoanaContact},
         {QStringLiteral("pphone"), s.telefon},
         {QStringLiteral("pemail"), s.email},
         {QStringLiteral("pcounty"), s.judet},
         {QStringLiteral("plocality"), localityFor(s.judet, s.localitatea)},
         {QStringLiteral("pstreet"), s.strada},
         {QStringLiteral("pstreetno"), s.nr},
         {QStringLiteral("pzipcode"), s.codPostal}});
    // The function's answer is read from the pjson column of the first row and encoded as UTF-8
    // for the request body.
    return r.value(0, QStringLiteral("pjson")).toString().toUtf8();
}

QString FanCourierClient::scrieAwbApi(const QString& clientDen, const ApiShipment& s) {
    const CourierAccount acc = readAccount(kFanCourier, clientDen, AccountLookup::Shared);
    // The return value is not needed because the token is read from token_ below. Logging in on
    // each call means no expiry has to be tracked, and a refused login ends the call before the
    // database function runs.
    getToken(acc.userName, acc.userPass);
    kvo::net::HttpRequest req = courierRequest("POST", acc.baseUrl() + QStringLiteral("/intern-awb"));
    req.bearerToken = token_;
    req.contentType = "application/json";
    // An invalid value raises here, after the login but before the shipment is sent, so nothing
    // has been created at the courier.
    req.body = apiBody(acc.clientId, s);
    return kvo::net::send(req).text();
}

// Shared by both label methods. A reply that is not a PDF is taken as the courier's message and
// raised with the shipment number; a PDF must also pass requireCompletePdf before it is written.
// The file is saved but not opened here.
QString FanCourierClient::labelFromReply(const QByteArray& body, const QString& nrAwb) {
    if (!isPdf(body))
        throw CourierError(QStringLiteral("Mesaj de la FanCourier la eticheta AWB=%1: %2").arg(nrAwb, replyText(body)));
    requireCompletePdf(body, QStringLiteral("Eticheta AWB=%1 primita de la FanCourier").arg(nrAwb));
    // The name is fixed, so the next label saved to the same directory replaces this one. A caller
    // must finish with the file, or copy it, before asking for another.
    const QString path = fncGetTempDirectory() + QStringLiteral("awb.pdf");
    writeFileReplacing(path, body);
    return path;
}

QString FanCourierClient::printAwbApi(const QString& nrAwb, const QString& clientDen, const QString& pageFormat) {
    const CourierAccount acc = readAccount(kFanCourier, clientDen, AccountLookup::Shared);
    getToken(acc.userName, acc.userPass);
    // The format is passed on as the caller gave it, without a check; an unsuitable value shows up
    // only through the courier's reply in labelFromReply.
    const QString query = kvo::net::buildQuery({{QStringLiteral("clientId"), acc.clientId},
                                                {QStringLiteral("awbs[]"), nrAwb},
                                                {QStringLiteral("pdf"), QStringLiteral("1")},
                                                {QStringLiteral("language"), QStringLiteral("ro")},
                                                {QStringLiteral("format"), pageFormat}});
    kvo::net::HttpRequest req = courierRequest("GET", acc.baseUrl() + QStringLiteral("/awb/label?") + query);
    req.bearerToken = token_;
    req.setHeader("Content-Type", "application/json");
    return labelFromReply(kvo::net::send(req).body, nrAwb);
}

// The form-based counterpart of printAwbApi: the credentials travel as fields, so no login comes
// first and token_ is neither read nor changed.
QString FanCourierClient::printAwb(const QString& nrAwb, const QString& clientDen) {
    const CourierAccount acc = readAccount(kFanCourier, clientDen, AccountLookup::Shared);
    const kvo::net::HttpRequest req = multipartPost(acc.baseUrl() + QStringLiteral("/view_awb_integrat_pdf.php"),
                                                    {{QStringLiteral("nr"), nrAwb},
                                                     {QStringLiteral("username"), acc.userName},
                                                     {QStringLiteral("user_pass"), acc.userPass},
                                                     {QStringLiteral("client_id"), acc.clientId}});
    return labelFromReply(kvo::net::send(req).body, nrAwb);
}

QString FanCourierClient::afterDelete(bool confirmed, const QString& reply, const QString& nrAwb) {
    if (confirmed) {
        // Local records are deleted only on a confirmed deletion, so a refusal leaves them as they
        // were. If this step raises, the caller gets the exception instead of "OK", although the
        // courier has already deleted the shipment.
        deleteAwbRecords(kFanCourier, nrAwb);
        return QStringLiteral("OK");
    }
    // The courier's reply may be anything up to the size cap: the box shows
    // its beginning, the log the whole of it.
    kvo::screens::showMessage(kvo::os::readableMessage(QStringLiteral("mesaj de la FanCourier la stergerea AWB=") + reply),
                              kvo::screens::MessageKind::Warning);
    // The returned text names only the number, since the courier's reason has just been shown.
    // Callers can tell success by comparing with "OK".
    return QStringLiteral("Eroare la stergere AWB = ") + nrAwb;
}

QString FanCourierClient::stergeAwb(const QString& nrAwb, const QString& clientDen) {
    const CourierAccount acc = readAccount(kFanCourier, clientDen, AccountLookup::Shared);
    const kvo::net::HttpRequest req = multipartPost(acc.baseUrl() + QStringLiteral("/delete_awb_integrat.php"),
                                                    {{QStringLiteral("AWB"), nrAwb},
                                                     {QStringLiteral("username"), acc.userName},
                                                     {QStringLiteral("user_pass"), acc.userPass},
                                                     {QStringLiteral("client_id"), acc.clientId}});
    const QString reply = kvo::net::send(req).text();
    // Only the exact text: a blank or a line break after it is not the courier's confirmation.
    const bool confirmed = !nrAwb.trimmed().isEmpty() && reply == nrAwb + QStringLiteral(" DELETED");
    return afterDelete(confirmed, reply, nrAwb);
}

QString FanCourierClient::stergeAwbApi(const QString& nrAwb, const QString& clientDen) {
    const CourierAccount acc = readAccount(kFanCourier, clientDen, AccountLookup::Shared);
    getToken(acc.userName, acc.userPass);
    // The client and the number travel in the query of the DELETE request, and no body is set.
    kvo::net::HttpRequest req = courierRequest(
        "DELETE", acc.baseUrl() + QStringLiteral("/awb?") +
                      kvo::net::buildQuery({{QStringLiteral("clientId"), acc.clientId}, {QStringLiteral("awb"), nrAwb}}));
    req.bearerToken = token_;
    const kvo::net::HttpResponse reply = kvo::net::send(req);
    const QString text = reply.text();
    // The comparison covers the whole text, so the same JSON with other spacing or member order
    // counts as unconfirmed: the records stay and the reply is shown. The blank number is refused
    // here too, because this confirmation does not name the shipment it refers to.
    return afterDelete(!nrAwb.trimmed().isEmpty() && text == kRestDeleted, text, nrAwb);
}

}  // namespace kvo::awb
