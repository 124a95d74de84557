/*
 * Turns shipments, cancellations, parcel transfers, collection orders and label requests into HTTP
 * calls to DPD and turns the replies into results, database rows or a PDF on disk. A call reads
 * the account for the given clientDen, builds a request, sends it through sendMasked and only then
 * interprets the body, since the replies are told apart by their content and not by the HTTP
 * status. Insert and collect end in insertAwb, while cancel deletes parcel rows once the courier
 * has confirmed. No state is kept between calls. Failures reach the caller in differing ways: as a
 * CourierError, as a Result with status "error", or, in collect, as a message box.
 */
#include "webservices/u_awbDPD.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "platform/net/http.h"
#include "platform/net/json.h"
#include "platform/os/shell.h"
#include "webservices/u_awb.h"

#include <iterator>

namespace kvo::awb {

namespace {

// A lone carriage return separates the fixed lead text from the courier's own text in the messages
// built below.
const QString kCr = QStringLiteral("\r");

// The GET request of IdHTTP1: basic authentication, redirects followed.
kvo::net::HttpRequest dpdGet(const CourierAccount& acc, const QString& pathAndQuery) {
    // The path is appended to the base address as it stands, so callers start it with a slash and
    // pass a query that is already encoded.
    kvo::net::HttpRequest req = courierRequest("GET", acc.baseUrl() + pathAndQuery);
    req.basicAuth = true;
    req.basicUser = acc.userName;
    req.basicPassword = acc.userPass;
    req.followRedirects = true;
    return req;
}

// The name of the user parameter differs between endpoints: cancel and dataSend pass "username",
// printLabels passes "user_name". The password key is the same for them. There is no trailing "&",
// so callers add one before further parameters.
QString credentialsQuery(const CourierAccount& acc, const char* userKey) {
    return kvo::net::buildQuery({{QString::fromLatin1(userKey), acc.userName}, {QStringLiteral("password"), acc.userPass}});
}

// Broken JSON and valid JSON that is not an object, such as a list or a bare number, end in the
// same CourierError, which quotes the reply. Callers may therefore use begin().key() and
// contains() on the result, but must still test for an empty object before touching its first
// member.
kvo::net::Json parseObject(const QByteArray& body, const QString& what) {
    kvo::net::Json json;
    try {
        json = kvo::net::parseJson(body);
    } catch (const kvo::net::JsonError&) {
        throw CourierError(QStringLiteral("Mesaj de la DPD (%1):").arg(what) + kCr + replyText(body));
    }
    if (!json.is_object())
        throw CourierError(QStringLiteral("Mesaj de la DPD (%1):").arg(what) + kCr + replyText(body));
    return json;
}

// The text of the second member of an object (the courier's error message).
QString secondMemberText(const kvo::net::Json& obj) {
    // The size test has to come first, because std::next on an object with fewer than two members
    // would give an iterator that cannot be dereferenced. Callers decide what the exception means:
    // insert turns it into errLog text, cancel falls back to the whole reply.
    if (!obj.is_object() || obj.size() < 2) throw CourierError(QStringLiteral("raspunsul error nu are mesaj"));
    return kvo::net::jsonText(std::next(obj.begin()).value());
}

}  // namespace

// The result includes the path as well as the query, ready to be appended to the base address by
// dpdGet. The account's clientId is used twice, as sender and as the third party that pays for the
// courier service. The street travels as an address note beside the city name and postcode, not as
// a structured address.
QString DpdClient::shipmentQuery(const Shipment& s, const QString& userName, const QString& userPass,
                                  const QString& clientId) {
    const QString name2 = s.name2.isEmpty() ? s.name1 : s.name2;
    return QStringLiteral("/shipment?") +
           kvo::net::buildQuery({{QStringLiteral("username"), userName},
                                 {QStringLiteral("password"), userPass},
                                 {QStringLiteral("sender_id"), clientId},
                                 {QStringLiteral("recipient_name"), s.name1},
                                 {QStringLiteral("recipient_contact"), name2},
                                 {QStringLiteral("recipient_private_person"), QStringLiteral("true")},
                                 {QStringLiteral("recipient_address_site_name"), s.city},
                                 {QStringLiteral("recipient_address_note"), s.street},
                                 {QStringLiteral("recipient_address_postcode"), s.pcode},
                                 {QStringLiteral("recipient_email"), s.email},
                                 {QStringLiteral("recipient_phone"), s.phone},
                                 {QStringLiteral("service_id"), s.service_id},
                                 {QStringLiteral("total_weight"), s.weight},
                                 {QStringLiteral("parcels_count"), s.num_of_parcel},
                                 {QStringLiteral("recipient_private_person"), QStringLiteral("False")},
                                 {QStringLiteral("third_party_client_id"), clientId},
                                 {QStringLiteral("contents"), QStringLiteral("box")},
                                 {QStringLiteral("courier_service_payer"), QStringLiteral("THIRD_PARTY")},
                                 {QStringLiteral("package"), QStringLiteral("box")}});
}

void DpdClient::insert(const Shipment& s, Result& out) {
    // Clearing the result first keeps values of an earlier call from surviving when one of the
    // checks below raises.
    out = Result();
    // These tests look only for empty text; the format of the phone, weight or parcel count is not
    // examined here. They run before the account is read, so an incomplete shipment costs neither
    // a lookup nor a request.
    if (s.phone.isEmpty()) throw CourierError(QStringLiteral("Parametrul phone trebuie completat"));
    if (s.name1.isEmpty()) throw CourierError(QStringLiteral("Parametrul nume destinatar trebuie completat"));
    if (s.weight.isEmpty()) throw CourierError(QStringLiteral("Parametrul greutate trebuie completat"));
    if (s.num_of_parcel.isEmpty()) throw CourierError(QStringLiteral("Parametrul numar de colete trebuie completat"));

    const CourierAccount acc = readAccount(kDpd, s.clientDen);
    kvo::net::HttpRequest req = dpdGet(acc, shipmentQuery(s, acc.userName, acc.userPass, acc.clientId));
    req.setHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");

    // From here on the status is pessimistic: whatever returns or raises before the last line
    // leaves "error" behind. A failure in readAccount comes earlier and leaves the status empty.
    out.status = QStringLiteral("error");
    const kvo::net::HttpResponse reply = sendMasked(req, acc.userPass);
    const QString text = reply.text();
    // The test is on the very first character, so even a blank or line break before the brace
    // sends the reply down this plain text path.
    if (!text.startsWith(QLatin1Char('{'))) {
        out.errLog = QStringLiteral("Mesaj de la DPD:") + kCr + text;
        return;
    }

    kvo::net::Json json;
    QString firstName;
    // Failures inside this block, including the CourierError thrown for an empty object or by
    // secondMemberText, become errLog text instead of reaching the caller. The checks after the
    // block lie outside it on purpose of control flow: they do raise.
    try {
        json = kvo::net::parseJson(reply.body);
        if (!json.is_object() || json.empty()) throw CourierError(QStringLiteral("raspunsul nu este un obiect JSON cu membri"));
        firstName = QString::fromStdString(json.begin().key());
        if (firstName == QLatin1String("error")) {
            // The address has the password in its query, put there by shipmentQuery, so it must be
            // masked before it becomes part of a text that callers may show.
            out.errLog = secondMemberText(json.begin().value()) + kCr + maskSecret(req.url, acc.userPass);
            return;
        }
    } catch (const std::exception& e) {
        // The project's exceptions carry a QString in message(), which is preferred; for other
        // exceptions what() is read as UTF-8.
        const auto* ce = dynamic_cast<const CourierError*>(&e);
        const auto* ne = dynamic_cast<const kvo::net::NetError*>(&e);
        out.errLog = QStringLiteral("Mesaj de la DPD:") + kCr +
                     (ce ? ce->message() : ne ? ne->message() : QString::fromUtf8(e.what()));
        return;
    }
    if (firstName != QLatin1String("id"))
        throw CourierError(QStringLiteral("Raspuns json de la DPD trebuie sa fie error sau id. Acualmente este=") + firstName);

    // For example, {"id":"123","parcels":[{"id":"123"},{"id":"124"}]} gives awb "123" and the
    // parcels "123" and "124". The members are taken by position, so the names of the list and of
    // the number inside each element do not matter.
    const QString awb = kvo::net::jsonText(json.begin().value());
    QStringList parcels;
    // A reply with the id alone is accepted and recorded with an empty parcel list. When a second
    // member exists it must be a list of non-empty objects. The errors raised here put the number
    // in their message, because the shipment already exists at the courier and out.awb is not yet
    // set.
    if (json.size() >= 2) {
        const kvo::net::Json& list = std::next(json.begin()).value();
        if (!list.is_array())
            throw CourierError(QStringLiteral("AWB-ul %1 a fost emis de DPD, dar lista coletelor lipseste din raspuns: ").arg(awb) +
                               replyText(reply.body));
        for (const auto& element : list) {
            if (!element.is_object() || element.empty())
                throw CourierError(QStringLiteral("AWB-ul %1 a fost emis de DPD, dar un colet nu are numar: ").arg(awb) +
                                   replyText(reply.body));
            parcels << kvo::net::jsonText(element.begin().value());
        }
    }
    AwbRecord rec;
    rec.awb = awb;
    rec.firmaCurier = kDpd;
    rec.dataDoc = s.dataDoc;
    rec.tipDoc = s.tipDoc;
    rec.nrDoc = s.nrDoc;
    rec.tipFluxAwb = QStringLiteral("trimitere");
    rec.tipAwb = s.parcel_type;
    rec.locEmitereAwb = s.clientDen;
    // Set before the insert, so that if the database refuses the rows the caller still learns the
    // number the courier issued.
    out.awb = awb;
    insertAwb(rec, parcels);
    out.errLog.clear();
    out.status = QStringLiteral("ok");
}

DpdClient::Result DpdClient::cancel(const QString& clientDen, const QString& nrColet) {
    const CourierAccount acc = readAccount(kDpd, clientDen);
    const kvo::net::HttpRequest req =
        dpdGet(acc, QStringLiteral("/shipment/cancel?") + credentialsQuery(acc, "username") + QLatin1Char('&') +
                        kvo::net::buildQuery({{QStringLiteral("shipmentId"), nrColet},
                                              {QStringLiteral("comment"), QStringLiteral("ne-am razgandit")}}));
    const kvo::net::HttpResponse reply = sendMasked(req, acc.userPass);
    // A reply that cannot be parsed raises here, before the delete below, so the local rows stay
    // as they are.
    const kvo::net::Json json = parseObject(reply.body, QStringLiteral("anulare"));
    Result out;
    if (json.empty()) {
        out.status = QStringLiteral("ok");
        // The rows go only after the courier's empty object. The same nrColet serves as shipmentId
        // in the request and as awb in the delete, so it must be the shipment's number as stored,
        // not that of a single parcel within it.
        if (!::dmKvo) throw CourierError(QStringLiteral("Modulul de date nu este creat."));
        ::dmKvo->pgConn.exec(QStringLiteral("delete from awb_colete where firma_curier = :firma and awb = :awb"),
                             {{QStringLiteral("firma"), kDpd}, {QStringLiteral("awb"), nrColet}});
        return out;
    }
    // Reading the first member is valid only because the empty object has already returned above.
    if (json.begin().key() == "error") {
        out.status = QStringLiteral("error");
        // An error object without a second member must not hide the refusal, so the whole reply
        // stands in for the missing message and the caller still gets a Result.
        try {
            out.errLog = secondMemberText(json.begin().value());
        } catch (const CourierError&) {
            out.errLog = replyText(reply.body);
        }
        return out;
    }
    out.status = QStringLiteral("stare necunoscuta");
    out.errLog = QStringLiteral("eroare necunoscuta");
    return out;
}

DpdClient::Result DpdClient::dataSend(const QString& clientDen, QString& mesajNrColeteTransferate) {
    // Cleared before anything can fail, so the caller never sees the count of an earlier transfer
    // after an error or a status other than "ok".
    mesajNrColeteTransferate.clear();
    const CourierAccount acc = readAccount(kDpd, clientDen);
    const kvo::net::HttpRequest req =
        dpdGet(acc, QStringLiteral("/parcel_interface/parcel_datasend.php?") + credentialsQuery(acc, "username"));
    const kvo::net::HttpResponse reply = sendMasked(req, acc.userPass);
    const kvo::net::Json json = parseObject(reply.body, QStringLiteral("transfer colete"));
    // Both members are checked before they are indexed below, because the object is const and a
    // missing key could not be added by the lookup.
    if (!json.contains("status") || !json.contains("errlog"))
        throw CourierError(QStringLiteral("Mesaj de la DPD (transfer colete):") + kCr + replyText(reply.body));
    Result out;
    out.status = kvo::net::jsonText(json["status"]);
    out.errLog = kvo::net::jsonText(json["errlog"]);
    if (out.status == QLatin1String("ok"))
        mesajNrColeteTransferate =
            QStringLiteral("Au fost transferate ") + kvo::net::jsonString(json, "parcels") + QStringLiteral(" colete");
    return out;
}

// A 100-character name gives parts of 40, 40, 20 and 0 characters. The list has four entries even
// for an empty name, which collect relies on when it indexes them; anything past character 160 is
// dropped.
QStringList DpdClient::nameParts(const QString& partener) {
    return {partener.mid(0, 40), partener.mid(40, 40), partener.mid(80, 40), partener.mid(120, 40)};
}

QString DpdClient::collect(const Collection& c) {
    // The account is read before the guarded steps: a missing one reaches the caller.
    const QStringList parts = nameParts(c.partener);
    const CourierAccount acc = readAccount(kDpd, c.clientDen);
    kvo::net::HttpRequest req = courierRequest("POST", acc.baseUrl() + QStringLiteral("/cr/cr_applet_upload.php?"));
    req.basicAuth = true;
    req.basicUser = acc.userName;
    req.basicPassword = acc.userPass;
    req.setHeader("Accept-Charset", "UTF-8");
    // These fields are sent even when empty, unlike the optional ones below. The "_0" suffix is
    // part of each field name, and the four name parts fill cname_0 to cname3_0 in order.
    QList<QPair<QString, QString>> fields = {
        {QStringLiteral("cname_0"), parts[0]},  {QStringLiteral("cname1_0"), parts[1]},
        {QStringLiteral("cname2_0"), parts[2]}, {QStringLiteral("cname3_0"), parts[3]},
        {QStringLiteral("cpostal_0"), c.pcode},  {QStringLiteral("ccountry_0"), c.country},
        {QStringLiteral("ccity_0"), c.city},     {QStringLiteral("cstreet_0"), c.street},
        {QStringLiteral("cphone_0"), c.phone},   {QStringLiteral("cemail_0"), c.email},
        {QStringLiteral("info1_0"), c.info1},    {QStringLiteral("info2_0"), c.info2}};
    const QList<QPair<QString, QString>> optional = {{QStringLiteral("rname_0"), c.rname},
                                                     {QStringLiteral("rpostal_0"), c.rpcode},
                                                     {QStringLiteral("rcity_0"), c.rcity},
                                                     {QStringLiteral("rstreet_0"), c.rstreet}};
    // An empty value leaves its field out of the form altogether instead of sending it blank.
    for (const auto& f : optional)
        if (!f.second.isEmpty()) fields << f;
    for (const auto& [name, value] : fields) req.multipart << kvo::net::MultipartPart::field(name, value);

    // Sending, reading the reply and recording the note: any failure is shown and swallowed.
    QString awb;
    try {
        const QString reply = sendMasked(req, acc.userPass).text();
        if (!reply.startsWith(QLatin1String("Reference")))
            throw CourierError(QStringLiteral("Mesaj de la DPD:") + kCr + reply);
        // "Reference" has nine characters, and the tenth is a separator that is skipped whatever
        // it is. "Reference 12345=abc" leaves "12345=abc", the "=" is found at 5 and the number is
        // "12345". Without "=", or with only blanks before it, the number is empty and the reply
        // is reported as an error.
        const QString rest = reply.mid(10);
        const int eq = rest.indexOf(QLatin1Char('='));
        const QString number = eq < 0 ? QString() : rest.left(eq).trimmed();
        if (number.isEmpty()) throw CourierError(QStringLiteral("Mesaj de la DPD:") + kCr + reply);
        // Copied out before the insert, so a database failure still returns the number the courier
        // gave; a non-empty return value therefore does not prove that the row was written.
        awb = number;

        AwbRecord rec;
        rec.awb = awb;
        rec.firmaCurier = kDpd;
        rec.dataDoc = c.dataDoc;
        rec.tipDoc = c.tipDoc;
        rec.nrDoc = c.nrDoc;
        rec.tipFluxAwb = QStringLiteral("aducere");
        rec.hasTipAwb = false;
        rec.locEmitereAwb = c.clientDen;
        insertAwb(rec);
    } catch (const CourierError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const kvo::net::NetError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
    }
    return awb;
}

QString DpdClient::printLabels(const QString& clientDen, const QString& nrColet) {
    const CourierAccount acc = readAccount(kDpd, clientDen);
    const kvo::net::HttpRequest req =
        dpdGet(acc, QStringLiteral("/print?") + credentialsQuery(acc, "user_name") + QLatin1Char('&') +
                        kvo::net::buildQuery({{QStringLiteral("paper_size"), QStringLiteral("A4")},
                                              {QStringLiteral("parcels"), nrColet}}));
    const QByteArray body = sendMasked(req, acc.userPass).body;
    // Tested ahead of the PDF check, because otherwise an empty body would raise an error with no
    // text in it.
    if (replyText(body).isEmpty())
        throw CourierError(QStringLiteral("DPD nu a trimis eticheta coletului %1: raspunsul este gol.").arg(nrColet));
    if (body.startsWith('{') || !isPdf(body)) throw CourierError(replyText(body));
    requireCompletePdf(body, QStringLiteral("Eticheta coletului %1 primita de la DPD").arg(nrColet));
    // The path depends only on the parcel number, so printing the same label again replaces the
    // earlier file.
    const QString path = fncGetTempDirectory() + QStringLiteral("eticheteColetDPD") + safeFileNamePart(nrColet) +
                         QStringLiteral(".pdf");
    writeFileReplacing(path, body);
    const int code = kvo::os::shellOpen(path, QStringLiteral("open"));
    // As with ShellExecute on Windows, a code above 32 means success. The PDF is already on disk
    // when this raises, and its path is in the message.
    if (code <= 32)
        throw CourierError(QStringLiteral("Fisierul %1 nu a putut fi deschis (cod %2).").arg(path).arg(code));
    return path;
}

}  // namespace kvo::awb
