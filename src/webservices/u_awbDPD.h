#pragma once
// DPD client: shipment with its parcels, cancel, the day's parcel data
// transfer, collection order from a third party, parcel labels.
//
// The account is the row of firma "DPD" and the caller's clientDen, read by
// the library's own lookup (kvo::awb::readAccount, AccountLookup::Form);
// base address protocol_transmisie://adresa_ip. Every request carries HTTP
// basic authentication with user_name/user_pass; the GET requests carry the
// credentials in their query as well, because the courier reads them there.
// Every query value is percent-encoded (so "&", "+", blanks and diacritics
// reach the courier as given). Addresses shown or returned (errLog) have the
// password masked ("*****"), and so have transport error messages.
// Redirects are followed; time-outs are kvo::awb::courierTimeouts().
#include <QDate>
#include <QString>

namespace kvo::awb {

class DpdClient {
public:
    struct Shipment {
        QString clientDen, name1, name2, street, city, country, pcode, email, phone, remark, weight, num_of_parcel,
            parcel_type, cod_amount, cod_purpose, hins_amount, hins_currency, hins_content, service_id;
        QDate dataDoc;
        QString tipDoc, nrDoc;
    };
    struct Result {
        QString status, errLog, awb;
    };

    // Arguments checked first (raised as CourierError, nothing sent):
    // "Parametrul phone trebuie completat", "Parametrul nume destinatar
    // trebuie completat", "Parametrul greutate trebuie completat",
    // "Parametrul numar de colete trebuie completat"; an empty name2 takes
    // name1. country, remark and the cod_/hins_ values are not sent.
    // The reply:
    //   not starting with "{": status "error", errLog "Mesaj de la DPD:" CR reply;
    //   not JSON (or unreadable): status "error", errLog "Mesaj de la DPD:" CR message;
    //   first member "error": status "error", errLog = the error object's
    //     second member CR the address sent (password masked);
    //   first member "id": awb = id; the awb row ("trimitere", tip_awb =
    //     parcel_type) and one awb_colete row per element of the second
    //     member (an array; the element's first member) in one transaction;
    //     status "ok", errLog empty. A failed insert raises CourierError
    //     naming the note, no row stays;
    //   any other first member raises "Raspuns json de la DPD trebuie sa fie
    //     error sau id. Acualmente este=<name>".
    // `out` is filled as the operation goes (status "error" just before the
    // request), so a raised error leaves what was known by then.
    void insert(const Shipment& s, Result& out);
    // The query sent by insert() (after the argument checks), with the
    // password as given; for tests and messages.
    static QString shipmentQuery(const Shipment& s, const QString& userName, const QString& userPass,
                                 const QString& clientId);

    // Cancel: "{}" -> status "ok" and the note's awb_colete rows deleted
    // (awb and doc_poz untouched); first member "error" -> status "error",
    // errLog its second member; other -> "stare necunoscuta" /
    // "eroare necunoscuta". A reply that is not a JSON object raises.
    Result cancel(const QString& clientDen, const QString& nrColet);

    // Parcel data transfer: status/errLog are the reply's "status" and
    // "errlog"; with "ok" the message "Au fost transferate <parcels> colete".
    // A reply that is not an object with "status" and "errlog" raises.
    Result dataSend(const QString& clientDen, QString& mesajNrColeteTransferate);

    struct Collection {
        QString clientDen, partener, pcode, country, city, street, phone, email, info1, info2, rname, rpcode, rcity,
            rstreet;
        QDate dataDoc;
        QString tipDoc, nrDoc;
    };
    // Collection order: multipart post to /cr/cr_applet_upload.php?. A reply
    // "Reference" + one character + number + "=" ... gives the number, and the
    // awb row ("aducere", no tip_awb) is inserted. Every failure (the
    // courier's reply without "Reference" or without a number before "=", a
    // transport or database error) is shown in a message box and the call
    // ends normally; the returned number is empty when the courier gave none.
    // Only a missing account is raised (CourierError, before any request).
    QString collect(const Collection& c);
    // The four 40-character parts of the partner's name.
    static QStringList nameParts(const QString& partener);

    // Labels: GET /print; a PDF is saved to <temp>eticheteColetDPD<nrColet>.pdf
    // (nrColet made safe for a file name) and opened ("open"); a JSON reply
    // ("{...") or any other non-PDF reply raises CourierError with its text;
    // an empty reply "DPD nu a trimis eticheta coletului <nr>: raspunsul este
    // gol."; a PDF cut short is neither saved nor opened (requireCompletePdf).
    // Returns the file's path.
    QString printLabels(const QString& clientDen, const QString& nrColet);
};

}  // namespace kvo::awb
