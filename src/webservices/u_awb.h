#pragma once
// Shared parts of the courier clients (namespace kvo::awb).
//
// Every courier client (u_awbFanCourier, u_awbDPD, u_awbNemoExpres, and the
// ones built on the same pattern) is a small class with one method per
// operation; TfrmProc (u_frmProc.h) keeps the public names and argument lists
// the suite calls and delegates to them. A client:
//   1. reads its account row with readAccount() before anything else (a
//      missing row, or one without a host, raises CourierError naming
//      `firma` and `client_den`: no request goes out with empty values);
//   2. builds its request with kvo::net (every query value percent-encoded
//      with kvo::net::percentEncode / buildQuery; JSON with kvo::net::Json);
//      each request sets its own options (no authentication unless the
//      courier asks for it; the network layer's finite time-outs);
//   3. records what the courier accepted with insertAwb() (the `awb` row and
//      its `awb_colete` rows in one transaction) or, after a deletion,
//      removes it with deleteAwbRecords() (the `doc_poz` clean-up and the
//      `awb` delete in one transaction). A database failure after the
//      courier accepted raises CourierError naming the note number;
//   4. writes files for the user (labels, upload files) with
//      writeFileReplacing() (a temporary name renamed into place) into
//      kvo::os::tempDirectory(); labels are checked with isPdf() first.
// Messages for the operator (kvo::screens::showMessage) and files or
// addresses opened for the user (kvo::os::shellOpen) go through the services
// object (core/data/u_services.h); tests record them with kvo::test::FakeServices.
#include "platform/net/http.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace kvo::db {
class Connection;
}

namespace kvo::awb {

// A courier operation that cannot go on (bad argument, missing account, the
// courier's refusal, a note accepted but not recorded ...). what() is UTF-8.
class CourierError : public std::runtime_error {
public:
    explicit CourierError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// The courier companies as `firma` values of firma_servicii_web and
// `firma_curier` values of awb.
inline const QString kFanCourier = QStringLiteral("Fan Courier");
inline const QString kDpd = QStringLiteral("DPD");
inline const QString kNemoExpres = QStringLiteral("NemoExpres");

// ---------------------------------------------------------------- accounts

// One row of firma_servicii_web.
struct CourierAccount {
    QString firma, clientDen, clientId, userName, userPass, adresaIp, protocol;
    QString magazie, idEu, numeEu;
    // protocol_transmisie + "://" + adresa_ip (a trailing '/' of the host dropped).
    QString baseUrl() const;
};

// Which lookup reads the row: the data module's shared dsFirmaServiciiWeb
// (pgConnGrid; set both parameters, open or refresh, stays open) or the
// library's own query on pgConn (read and closed).
enum class AccountLookup { Shared, Form };

// The account `clientDen` of company `firma`. No such row, or a row without
// adresa_ip or protocol_transmisie, raises CourierError:
//   "Nu exista contul '<client_den>' al firmei '<firma>' in firma_servicii_web."
//   "Contul '<client_den>' al firmei '<firma>' nu are adresa (protocol_transmisie, adresa_ip)."
CourierAccount readAccount(const QString& firma, const QString& clientDen, AccountLookup lookup = AccountLookup::Form);

// The first account of company `firma` (by client_den), read on pgConn
// (the first-row lookup). None, or no address: CourierError
//   "Nu exista niciun cont al firmei '<firma>' in firma_servicii_web." or the
//   address message above.
CourierAccount readFirstAccount(const QString& firma);
// The same row without any check; std::nullopt when there is none.
std::optional<CourierAccount> findFirstAccount(const QString& firma);

// The account that holds the stock of warehouse `magazie`, read through the
// data module's dsFirmaServiciiWebExternalizare (pgConnGrid; set the
// parameter, open or refresh, stays open). None: CourierError
//   "Nu exista niciun cont in firma_servicii_web pentru magazia '<magazie>'."
// No address: the address message above.
CourierAccount readWarehouseAccount(const QString& magazie);
// The same row (the dataset's first) without any check; std::nullopt when
// there is none.
std::optional<CourierAccount> findWarehouseAccount(const QString& magazie);

// ---------------------------------------------------------------- requests

// Time-outs of every courier request (Fan Courier, DPD, NemoExpres over
// HTTP; UrgentCurier and Memex over SOAP): connect 30 s, send 60 s, receive
// 60 s. A courier that does not answer within them fails with the network
// layer's message ("Timpul de asteptare a expirat (primirea raspunsului,
// <ms> ms) la <address>"), and nothing is written.
kvo::net::Timeouts& courierTimeouts();

// Size cap of a courier's answer (labels and replies are far smaller): a
// longer one fails with the network layer's message and is not read.
constexpr qint64 kCourierMaxResponseBytes = qint64(16) * 1024 * 1024;

// A request of a courier client: method, address and courierTimeouts().
kvo::net::HttpRequest courierRequest(const QByteArray& method, const QString& url);

// Sends; a transport error's message (which names the address) never shows
// `secret` (a password or key the address carries): see maskSecret().
kvo::net::HttpResponse sendMasked(const kvo::net::HttpRequest& req, const QString& secret);

// ---------------------------------------------------------------- awb rows

struct AwbRecord {
    QString awb;          // the courier's number (not empty)
    QString firmaCurier;  // kFanCourier, kDpd ...
    QDate dataDoc;        // the suite document (a null date stores null)
    QString tipDoc, nrDoc;
    QString tipFluxAwb;   // "trimitere" (shipment) or "aducere" (collection)
    QString tipAwb;       // courier's type; stored only when hasTipAwb
    bool hasTipAwb = true;
    QString locEmitereAwb;  // the account (clientDen) that issued it
};

// Inserts the awb row (data_awb = today) and one awb_colete row per parcel,
// all in one transaction on `conn` (default dmKvo->pgConn). Any failure
// leaves no row and raises CourierError:
//   "AWB-ul <awb> a fost emis de <firma>, dar nu a putut fi inregistrat: <error>"
// A record without a number is the courier answering with nothing: no note
// was issued, and CourierError says so (nothing is written):
//   "<firma> nu a emis niciun AWB: raspunsul nu contine numarul AWB-ului."
void insertAwb(const AwbRecord& record, const QStringList& parcels = {}, kvo::db::Connection* conn = nullptr);

// After the courier confirmed a deletion: clears awb/firma_curier of the
// doc_poz lines that carry the note, then deletes its awb row, in one
// transaction. A failure leaves both untouched and raises CourierError:
//   "AWB-ul <awb> a fost sters la <firma>, dar nu a putut fi scos din baza de date: <error>"
void deleteAwbRecords(const QString& firma, const QString& awb, kvo::db::Connection* conn = nullptr);

// ---------------------------------------------------------------- audit row

// Appends one row to actiuni_baza_date: actiune, emitent, eu_punct_lucru
// always; obs, tip_doc, nr_doc only when not empty; data_doc only when the
// date is valid; emitent_ip = operatorIp; data_actiune by the database.
// A value longer than its column raises CourierError before the insert
// ("(InsertActiuneBD) - Campul <col> are mai mult de <n> caractere.");
// database errors raise kvo::db::DbError.
void insertActiuneBD(const QString& actiune, const QString& emitent, const QString& euPunctLucru,
                     const QString& obs, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc,
                     kvo::db::Connection* conn = nullptr);

// ---------------------------------------------------------------- text helpers

// One CSV field: the value in double quotes with inner quotes doubled
// (a"b -> "a""b"; empty -> "").
QString fncKvosirCSV(const QString& pSir);
// The characters 0-9 of the text, in order ("ab-12 3" -> "123").
QString ExtrageNumarDinSir(const QString& unSir);

// Replaces `secret` (as given and percent-encoded) by "*****" in a text that
// is shown or returned (addresses that carry a password).
QString maskSecret(QString text, const QString& secret);

// A text made safe as part of a file name: anything but A-Z a-z 0-9 . _ -
// becomes '_' (a leading dot too); empty gives "_".
QString safeFileNamePart(const QString& text);

// True when the bytes are a PDF document ("%PDF-" at the start).
bool isPdf(const QByteArray& bytes);
// True when a PDF document is whole: its last "%%EOF" marker is followed by
// nothing but blanks (a document cut in transit ends elsewhere).
bool isCompletePdf(const QByteArray& bytes);
// Raises CourierError when a document that starts as a PDF is not whole:
//   "<what> este incompleta: documentul PDF primit (<n> octeti) nu se
//    incheie cu marcajul de sfarsit (%%EOF); nu a fost salvat si nu se deschide."
void requireCompletePdf(const QByteArray& bytes, const QString& what);

// The courier's reply as text for a message (UTF-8, trimmed, at most 2000
// characters).
QString replyText(const QByteArray& body);

// Writes the bytes to a temporary name beside `path` and renames it into
// place (an earlier file is replaced only when the write succeeded).
// Failure raises CourierError "Fisierul <path> nu a putut fi scris: <reason>".
void writeFileReplacing(const QString& path, const QByteArray& bytes);

}  // namespace kvo::awb
