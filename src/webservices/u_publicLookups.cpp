/*
 * Builds two web requests, a postal-code search and a VAT-payer query for a list of codes, and
 * turns the replies into table rows or plain text. Both take their host from serviceBaseUrl and
 * append a fixed path, so a changed address row counts from the next call on. Input and replies
 * are checked before the caller's table or reply text is filled. A failed search lets transport
 * and database errors through unchanged, while the VAT query turns them into CourierError, so
 * callers of the two must catch different types.
 */
#include "webservices/u_publicLookups.h"

#include "core/data/u_dmKvo.h"
#include "platform/db/errors.h"
#include "platform/net/http.h"
#include "platform/net/json.h"
#include "webservices/u_awb.h"

#include <algorithm>

namespace kvo::awb {

using kvo::net::Json;

QString serviceBaseUrl(const QString& serviciuWeb) {
    if (!::dmKvo) throw CourierError(QStringLiteral("Modulul de date nu este creat."));
    const kvo::db::Result r = ::dmKvo->pgConKvoGen.select(
        QStringLiteral("select base_url_serviciu_web from servicii_web_anaf where serviciu_web = :s"),
        {{QStringLiteral("s"), serviciuWeb}});
    // No row gives an empty text, so a missing row and a blank address end in the same error
    // below.
    QString url = r.rowCount() > 0 ? r.value(0, 0).toString().trimmed() : QString();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    // Tested after the slashes are cut, so an address made of slashes alone counts as empty too.
    if (url.isEmpty())
        throw CourierError(QStringLiteral("Adresa serviciului web '%1' nu este completata in servicii_web_anaf.").arg(serviciuWeb));
    return url;
}

// ---------------------------------------------------------------- postal codes

QVariant CodPostalTable::data(const QModelIndex& index, int role) const {
    // The row bound also covers an index kept from before setRows brought in a shorter list.
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const Row& r = rows_[index.row()];
    switch (index.column()) {
        case ColCodPostal: return r.cod_postal;
        case ColJudet: return r.judet;
        case ColLocalitate: return r.localitate;
        case ColSector: return r.sector;
        case ColAdresa: return r.adresa;
        default: return {};
    }
}

QVariant CodPostalTable::headerData(int section, Qt::Orientation orientation, int role) const {
    // The base class numbers the rows for the vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by section, so the order must follow enum Column.
    static const char* names[] = {"cod_postal", "judet", "localitate", "sector", "adresa"};
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromLatin1(names[section])) : QVariant();
}

// Sorting happens on the method's own copy before the reset begins, so views never see a
// half-sorted table.
void CodPostalTable::setRows(QVector<Row> rows) {
    // Three-way compare: "IASI" and "Iasi" are equal without case, then the exact text puts "IASI"
    // first. Rows equal in both keys keep the reply's order through stable_sort.
    const auto cmp = [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c : QString::compare(a, b);
    };
    std::stable_sort(rows.begin(), rows.end(), [&cmp](const Row& a, const Row& b) {
        const int c = cmp(a.localitate, b.localitate);
        return c != 0 ? c < 0 : cmp(a.adresa, b.adresa) < 0;
    });
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString postalCodeQuery(const QString& judet, const QString& localitate, const QString& strada) {
    return kvo::net::buildQuery({{QStringLiteral("description"), strada},
                                 {QStringLiteral("location"), localitate},
                                 {QStringLiteral("county"), judet}});
}

void cautaCodPostal(CodPostalTable& table, const QString& judet, const QString& localitate, const QString& strada) {
    const QString url = serviceBaseUrl(kServiciuCoduriPostale) + QStringLiteral("/api/addresses.json?") +
                        postalCodeQuery(judet, localitate, strada);
    kvo::net::HttpRequest req;
    req.method = "GET";
    req.url = url;
    const kvo::net::HttpResponse reply = kvo::net::send(req);
    const QString bad = QStringLiteral("(openapi_cauta_cod_postal) - Raspuns nevalid de la serviciul de adrese: ");
    Json json;
    // Only the parse is guarded, so a body that is not JSON is reported with its own text.
    try {
        json = kvo::net::parseJson(reply.body);
    } catch (const kvo::net::JsonError&) {
        throw CourierError(bad + replyText(reply.body));
    }
    // An empty array passes and leaves the table with no rows: a search without matches is not an
    // error.
    if (!json.is_array()) throw CourierError(bad + replyText(reply.body));
    QVector<CodPostalTable::Row> rows;
    for (const Json& e : json) {
        // One incomplete element rejects the whole reply, since rows reach the table only after
        // the loop.
        if (!e.is_object() || !e.contains("zip") || !e.contains("county") || !e.contains("location") ||
            !e.contains("description"))
            throw CourierError(bad + replyText(reply.body));
        CodPostalTable::Row r;
        r.cod_postal = kvo::net::jsonText(e["zip"]);
        r.judet = kvo::net::jsonText(e["county"]);
        r.localitate = kvo::net::jsonText(e["location"]);
        r.adresa = kvo::net::jsonText(e["description"]);
        rows << r;
    }
    table.setRows(std::move(rows));
}

// ---------------------------------------------------------------- VAT list

QByteArray vatListBody(const QStringList& cifList, const QDate& dataInterogare) {
    if (cifList.isEmpty()) throw CourierError(QStringLiteral("(get_by_cif_anaf) - Lista de CUI-uri este goala."));
    if (!dataInterogare.isValid())
        throw CourierError(QStringLiteral("(get_by_cif_anaf) - Data interogarii nu este completata."));
    const QString date = dataInterogare.toString(QStringLiteral("yyyy-MM-dd"));
    Json list = Json::array();
    for (const QString& cif : cifList) {
        // Eighteen digits at most stay below the 64-bit limit of about 1.8e19, so toULongLong
        // cannot overflow.
        bool digits = !cif.isEmpty() && cif.size() <= 18;
        // Compared with '0' to '9' because QChar::isDigit would also accept digits of other
        // scripts.
        for (const QChar ch : cif) digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!digits)
            throw CourierError(QStringLiteral("(get_by_cif_anaf) - CUI-ul '%1' nu este format doar din cifre.").arg(cif));
        Json o = Json::object();
        // Sent as a number, so leading zeros vanish: "0123" goes out as 123.
        o["cui"] = cif.toULongLong();
        o["data"] = date.toStdString();
        list.push_back(o);
    }
    return kvo::net::toJsonBytes(list);
}

void getByCifAnaf(const QStringList& cifList, const QDate& dataInterogare, bool& ok, QString& errMsg, QString& raspuns) {
    ok = false;
    // This text stays after a success, so callers must go by ok and not by an empty errMsg.
    errMsg = QStringLiteral("fara mesaj");
    raspuns.clear();
    try {
        // Built first, so a bad list or date fails before the address is read from the database.
        const QByteArray body = vatListBody(cifList, dataInterogare);
        kvo::net::HttpRequest req;
        req.method = "POST";
        req.url = serviceBaseUrl(kServiciuPlatitoriTvaLista) + QStringLiteral("/PlatitorTvaRest/api/v1/ws/tva");
        req.contentType = "application/json";
        req.setHeader("Content-Encoding", "utf-8");
        req.body = body;
        const kvo::net::HttpResponse reply = kvo::net::send(req);
        // Thrown inside the try, so the first handler below copies the text to errMsg as well.
        if (!reply.isSuccess())
            throw CourierError(QStringLiteral("(get_by_cif_anaf) - HTTP %1: %2").arg(reply.status).arg(replyText(reply.body)));
        raspuns = reply.text();
        ok = true;
    } catch (const CourierError& e) {
        errMsg = e.message();
        // A bare throw passes on the same exception object; the handlers below have to build a new
        // one to change the type.
        throw;
    } catch (const kvo::net::NetError& e) {
        errMsg = e.message();
        throw CourierError(errMsg);
    } catch (const kvo::db::DbError& e) {
        errMsg = e.message();
        throw CourierError(errMsg);
    }
}

}  // namespace kvo::awb
