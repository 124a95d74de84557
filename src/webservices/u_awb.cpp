/*
 * Gives courier clients their account lookup, request set-up, database records and text, PDF and
 * file helpers. Account data comes from firma_servicii_web; the read functions insist on a row
 * with an address, while the find functions return what is there or nothing. A client reads its
 * account, sends a request built by courierRequest(), and then stores or removes the note with
 * insertAwb() or deleteAwbRecords(). Those two run after the courier has acted, so their database
 * errors name the note. The data module's connection and lookup datasets are shared state, and the
 * module must exist before they are used.
 */
#include "webservices/u_awb.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/net/http.h"

#include <QSaveFile>

namespace kvo::awb {

// The base class holds the text as UTF-8 for what(), and message_ keeps the QString for message().
CourierError::CourierError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

// A given connection wins, and then the data module need not exist. The reference is borrowed in
// both cases.
kvo::db::Connection& connOrDefault(kvo::db::Connection* conn) {
    if (conn) return *conn;
    if (!::dmKvo) throw CourierError(QStringLiteral("Modulul de date nu este creat."));
    return ::dmKvo->pgConn;
}

kvo::db::Value textOrNull(const QString& s) { return s.isEmpty() ? kvo::db::Value::null() : kvo::db::Value(s); }

}  // namespace

// ---------------------------------------------------------------- accounts

QString CourierAccount::baseUrl() const {
    // Blanks go first so that a slash before them is seen: "host/api// " becomes "host/api".
    QString host = adresaIp.trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return protocol.trimmed() + QStringLiteral("://") + host;
}

namespace {

// accountFromResult() reads these columns by position, so their order and number must match its
// field list.
const char* const kAccountColumns =
    "firma, client_den, client_id, user_name, user_pass, adresa_ip, protocol_transmisie, magazie, id_eu, nume_eu";

CourierAccount accountFromQuery(kvo::db::Query& q) {
    // The lookup datasets stay open between calls, so the cursor is put on the first row before
    // reading. Callers check beforehand that there is one.
    q.first();
    CourierAccount a;
    const auto f = [&q](const char* name) { return q.field(QString::fromLatin1(name)).asString(); };
    a.firma = f("firma");
    a.clientDen = f("client_den");
    a.clientId = f("client_id");
    a.userName = f("user_name");
    a.userPass = f("user_pass");
    a.adresaIp = f("adresa_ip");
    a.protocol = f("protocol_transmisie");
    a.magazie = f("magazie");
    a.idEu = f("id_eu");
    a.numeEu = f("nume_eu");
    return a;
}

CourierAccount accountFromResult(const kvo::db::Result& r) {
    CourierAccount a;
    // The order follows kAccountColumns: index 0 is firma and index 9 is nume_eu. Swapping two
    // entries would put values in the wrong fields without an error. Row 0 must exist, which the
    // callers check.
    QString* fields[] = {&a.firma, &a.clientDen, &a.clientId, &a.userName, &a.userPass,
                         &a.adresaIp, &a.protocol, &a.magazie, &a.idEu, &a.numeEu};
    for (int i = 0; i < 10; ++i) *fields[i] = r.value(0, i).toString();
    return a;
}

// Opens a data-module lookup with its parameters set, or refreshes it.
void openOrRefresh(kvo::db::Query& q) {
    if (!q.isActive())
        q.open();
    else
        q.refresh();
}

// Returns its own argument by reference. The callers pass a temporary or a local and return by
// value, so the account is copied while that object still lives.
const CourierAccount& withAddress(const CourierAccount& a) {
    if (a.adresaIp.trimmed().isEmpty() || a.protocol.trimmed().isEmpty())
        throw CourierError(QStringLiteral("Contul '%1' al firmei '%2' nu are adresa (protocol_transmisie, adresa_ip).")
                               .arg(a.clientDen, a.firma));
    return a;
}

TdmKvo& dm() {
    if (!::dmKvo) throw CourierError(QStringLiteral("Modulul de date nu este creat."));
    return *::dmKvo;
}

}  // namespace

CourierAccount readAccount(const QString& firma, const QString& clientDen, AccountLookup lookup) {
    TdmKvo& d = dm();
    if (lookup == AccountLookup::Shared) {
        kvo::db::Query& q = d.dsFirmaServiciiWeb;
        // Both parameters are set before the dataset is opened or refreshed, otherwise it would
        // run with those of an earlier lookup.
        q.setParam(QStringLiteral("firma"), firma);
        q.setParam(QStringLiteral("client_den"), clientDen);
        openOrRefresh(q);
        if (!q.isEmpty()) return withAddress(accountFromQuery(q));
    } else {
        const kvo::db::Result r = d.pgConn.select(
            QStringLiteral("select %1 from firma_servicii_web where firma = :firma and client_den = :client_den")
                .arg(QLatin1String(kAccountColumns)),
            {{QStringLiteral("firma"), firma}, {QStringLiteral("client_den"), clientDen}});
        if (r.rowCount() > 0) return withAddress(accountFromResult(r));
    }
    // Both lookups end here when they find no row. A row without an address has already raised its
    // own message in withAddress().
    throw CourierError(QStringLiteral("Nu exista contul '%1' al firmei '%2' in firma_servicii_web.").arg(clientDen, firma));
}

std::optional<CourierAccount> findFirstAccount(const QString& firma) {
    // Sorting by client_den makes the choice repeatable when a company has several accounts.
    const kvo::db::Result r = dm().pgConn.select(
        QStringLiteral("select %1 from firma_servicii_web where firma = :firma order by client_den limit 1")
            .arg(QLatin1String(kAccountColumns)),
        {{QStringLiteral("firma"), firma}});
    if (r.rowCount() == 0) return std::nullopt;
    return accountFromResult(r);
}

CourierAccount readFirstAccount(const QString& firma) {
    const std::optional<CourierAccount> a = findFirstAccount(firma);
    if (!a) throw CourierError(QStringLiteral("Nu exista niciun cont al firmei '%1' in firma_servicii_web.").arg(firma));
    return withAddress(*a);
}

std::optional<CourierAccount> findWarehouseAccount(const QString& magazie) {
    // The dataset is shared and left open, so a later lookup moves it to another warehouse. The
    // returned account is a separate copy of the row.
    kvo::db::Query& q = dm().dsFirmaServiciiWebExternalizare;
    q.setParam(QStringLiteral("pmagazie"), magazie);
    openOrRefresh(q);
    if (q.isEmpty()) return std::nullopt;
    return accountFromQuery(q);
}

CourierAccount readWarehouseAccount(const QString& magazie) {
    const std::optional<CourierAccount> a = findWarehouseAccount(magazie);
    if (!a)
        throw CourierError(QStringLiteral("Nu exista niciun cont in firma_servicii_web pentru magazia '%1'.").arg(magazie));
    return withAddress(*a);
}

// ---------------------------------------------------------------- requests

kvo::net::Timeouts& courierTimeouts() {
    // One object for the whole program, returned by reference: a change made through it reaches
    // requests built afterwards.
    static kvo::net::Timeouts t{30000, 60000, 60000};
    return t;
}

// Body, content type and any authentication are left for the caller to add.
kvo::net::HttpRequest courierRequest(const QByteArray& method, const QString& url) {
    kvo::net::HttpRequest req;
    req.method = method;
    req.url = url;
    req.timeouts = courierTimeouts();
    req.maxResponseBytes = kCourierMaxResponseBytes;
    return req;
}

kvo::net::HttpResponse sendMasked(const kvo::net::HttpRequest& req, const QString& secret) {
    try {
        return kvo::net::send(req);
    } catch (const kvo::net::HttpError& e) {
        // The error is rebuilt with its curl code and time-out kind, so callers can still tell the
        // failures apart. Only the message is masked.
        throw kvo::net::HttpError(maskSecret(e.message(), secret), e.curlCode(), e.timeoutKind());
    }
}

// ---------------------------------------------------------------- awb rows

void insertAwb(const AwbRecord& record, const QStringList& parcels, kvo::db::Connection* conn) {
    // Tested before a connection is chosen, so an answer without a number never touches the
    // database.
    if (record.awb.trimmed().isEmpty())
        throw CourierError(QStringLiteral("%1 nu a emis niciun AWB: raspunsul nu contine numarul AWB-ului.")
                               .arg(record.firmaCurier));
    kvo::db::Connection& c = connOrDefault(conn);
    try {
        // Declared inside the try block, so the transaction object is destroyed before a handler
        // builds its message.
        kvo::db::Transaction tx(c);
        kvo::db::Params p{{QStringLiteral("awb"), record.awb},
                          {QStringLiteral("firma_curier"), record.firmaCurier},
                          {QStringLiteral("data_doc"), record.dataDoc.isValid() ? kvo::db::Value(record.dataDoc)
                                                                                 : kvo::db::Value::null()},
                          {QStringLiteral("tip_doc"), record.tipDoc},
                          {QStringLiteral("nr_doc"), record.nrDoc},
                          {QStringLiteral("data_awb"), QDate::currentDate()},
                          {QStringLiteral("tip_flux_awb"), record.tipFluxAwb},
                          {QStringLiteral("loc_emitere_awb"), record.locEmitereAwb}};
        // Without a type the column is left out of the insert instead of being set to null, so the
        // database applies its own default. The parameter is added just for the statement that
        // names it.
        if (record.hasTipAwb) {
            p.set(QStringLiteral("tip_awb"), record.tipAwb);
            c.exec(QStringLiteral("insert into awb(awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, "
                                  "tip_awb, loc_emitere_awb) values(:awb, :firma_curier, :data_doc, :tip_doc, :nr_doc, "
                                  ":data_awb, :tip_flux_awb, :tip_awb, :loc_emitere_awb)"),
                   p);
        } else {
            c.exec(QStringLiteral("insert into awb(awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, "
                                  "loc_emitere_awb) values(:awb, :firma_curier, :data_doc, :tip_doc, :nr_doc, "
                                  ":data_awb, :tip_flux_awb, :loc_emitere_awb)"),
                   p);
        }
        // An empty list leaves the awb row without parcel rows. Number and courier are repeated in
        // each parcel row to tie it to its note.
        for (const QString& parcel : parcels)
            c.exec(QStringLiteral("insert into awb_colete(awb, firma_curier, nr_colet) values(:awb, :firma_curier, :nr_colet)"),
                   {{QStringLiteral("awb"), record.awb},
                    {QStringLiteral("firma_curier"), record.firmaCurier},
                    {QStringLiteral("nr_colet"), parcel}});
        // The commit is inside the try block too, so a failure at this point is also reported with
        // the note's number.
        tx.commit();
    } catch (const kvo::db::DbError& e) {
        throw CourierError(QStringLiteral("AWB-ul %1 a fost emis de %2, dar nu a putut fi inregistrat: %3")
                               .arg(record.awb, record.firmaCurier, e.message()));
    } catch (const CourierError& e) {
        throw CourierError(QStringLiteral("AWB-ul %1 a fost emis de %2, dar nu a putut fi inregistrat: %3")
                               .arg(record.awb, record.firmaCurier, e.message()));
    }
}

void deleteAwbRecords(const QString& firma, const QString& awb, kvo::db::Connection* conn) {
    kvo::db::Connection& c = connOrDefault(conn);
    // Both statements match courier and number together, so an equal number from another courier
    // is left alone.
    const kvo::db::Params p{{QStringLiteral("firma"), firma}, {QStringLiteral("awb"), awb}};
    try {
        kvo::db::Transaction tx(c);
        // The document lines are released before the awb row they name is deleted. Committing both
        // together prevents a line from losing its note while the row remains.
        c.exec(QStringLiteral("update doc_poz set awb = null, firma_curier = null where firma_curier = :firma and awb = :awb"), p);
        c.exec(QStringLiteral("delete from awb where firma_curier = :firma and awb = :awb"), p);
        tx.commit();
    } catch (const kvo::db::DbError& e) {
        throw CourierError(QStringLiteral("AWB-ul %1 a fost sters la %2, dar nu a putut fi scos din baza de date: %3")
                               .arg(awb, firma, e.message()));
    }
}

// ---------------------------------------------------------------- audit row

void insertActiuneBD(const QString& actiune, const QString& emitent, const QString& euPunctLucru, const QString& obs,
                     const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, kvo::db::Connection* conn) {
    // The value is a reference to an argument or to operatorIp, so the table is valid only during
    // this call. An entry's limit has to follow the width of its column.
    struct Width {
        const char* column;
        const QString& value;
        int max;
    } widths[] = {{"actiune", actiune, 50}, {"emitent", emitent, 100}, {"eu_punct_lucru", euPunctLucru, 50},
                  {"obs", obs, 50},         {"emitent_ip", kvo::operatorIp, 200}, {"tip_doc", tipDoc, 7},
                  {"nr_doc", nrDoc, 23}};
    // The first value over its limit in table order is reported, before any connection is needed.
    // An obs of 50 passes and one of 51 raises. QString::size() counts UTF-16 units, so a
    // character outside the basic plane counts as two.
    for (const Width& w : widths)
        if (w.value.size() > w.max)
            throw CourierError(QStringLiteral("(InsertActiuneBD) - Campul %1 are mai mult de %2 caractere.")
                                   .arg(QLatin1String(w.column))
                                   .arg(w.max));
    kvo::db::Connection& c = connOrDefault(conn);
    // A single statement, so no transaction is opened here. The first three values go in as given,
    // even when empty, while empty obs, tip_doc and nr_doc become null.
    c.exec(QStringLiteral("insert into actiuni_baza_date(actiune, emitent, eu_punct_lucru, obs, emitent_ip, data_doc, "
                          "tip_doc, nr_doc) values(:actiune, :emitent, :eu_punct_lucru, :obs, :emitent_ip, :data_doc, "
                          ":tip_doc, :nr_doc)"),
           {{QStringLiteral("actiune"), actiune},
            {QStringLiteral("emitent"), emitent},
            {QStringLiteral("eu_punct_lucru"), euPunctLucru},
            {QStringLiteral("obs"), textOrNull(obs)},
            {QStringLiteral("emitent_ip"), kvo::operatorIp},
            {QStringLiteral("data_doc"), dataDoc.isValid() ? kvo::db::Value(dataDoc) : kvo::db::Value::null()},
            {QStringLiteral("tip_doc"), textOrNull(tipDoc)},
            {QStringLiteral("nr_doc"), textOrNull(nrDoc)}});
}

// ---------------------------------------------------------------- text helpers

QString fncKvosirCSV(const QString& pSir) {
    QString v = pSir;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled as well.
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString ExtrageNumarDinSir(const QString& unSir) {
    QString out;
    // The range test drops digits of other scripts, which QChar::isDigit() would accept. The
    // result is text, so leading zeros stay: "a0-7" gives "07".
    for (const QChar ch : unSir)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) out += ch;
    return out;
}

QString maskSecret(QString text, const QString& secret) {
    // Replacing an empty string would insert the mask between all characters of the text.
    if (secret.isEmpty()) return text;
    const QString encoded = kvo::net::percentEncode(secret);
    // The encoded form goes first. For the secret "%", encoded as "%25", the other order would
    // turn "%25" into "*****25" and leave part of it behind.
    text.replace(encoded, QStringLiteral("*****"));
    if (encoded != secret) text.replace(secret, QStringLiteral("*****"));
    return text;
}

// Works one UTF-16 unit at a time, so the length is kept for non-empty text. Different texts can
// give the same name: "a/b" and "a b" both become "a_b".
QString safeFileNamePart(const QString& text) {
    QString out;
    for (const QChar ch : text) {
        const bool ok = (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
                        (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.') ||
                        ch == QLatin1Char('_') || ch == QLatin1Char('-');
        out += ok ? ch : QLatin1Char('_');
    }
    // Only the first character is changed, so ".." becomes "_.".
    if (out.startsWith(QLatin1Char('.'))) out[0] = QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("_") : out;
}

bool isPdf(const QByteArray& bytes) { return bytes.startsWith("%PDF-"); }

bool isCompletePdf(const QByteArray& bytes) {
    if (!isPdf(bytes)) return false;
    // The last marker counts, because a PDF that was updated by appending holds several.
    const qsizetype end = bytes.lastIndexOf("%%EOF");
    if (end < 0) return false;
    // The scan starts after the marker's five characters. A trailing line break or NUL byte is
    // accepted, but any other byte means the document does not end there.
    for (qsizetype i = end + 5; i < bytes.size(); ++i) {
        const char ch = bytes.at(i);
        if (ch != '\r' && ch != '\n' && ch != ' ' && ch != '\t' && ch != '\0') return false;
    }
    return true;
}

void requireCompletePdf(const QByteArray& bytes, const QString& what) {
    // Bytes that do not start as a PDF raise this message too, so a caller wanting another one for
    // such a reply tests isPdf() first.
    if (!isCompletePdf(bytes))
        throw CourierError(QStringLiteral("%1 este incompleta: documentul PDF primit (%2 octeti) nu se incheie cu "
                                          "marcajul de sfarsit (%%EOF); nu a fost salvat si nu se deschide.")
                               .arg(what)
                               .arg(bytes.size()));
}

QString replyText(const QByteArray& body) {
    QString t = QString::fromUtf8(body).trimmed();
    // Trimming comes before the cut, so outer blanks do not use up the limit. The dots are added
    // on top: 2001 characters become 2000 plus "...".
    if (t.size() > 2000) t = t.left(2000) + QStringLiteral("...");
    return t;
}

void writeFileReplacing(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // The steps run left to right and stop at the first failure, so a short write is never
    // committed. Without a commit, QSaveFile discards its temporary file and an existing file at
    // the path stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw CourierError(QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path, f.errorString()));
}

}  // namespace kvo::awb
