#pragma once
// NemoExpres client: creation, label, deletion and status of consignment
// notes through the courier's JSON-over-form interface. Nothing is written
// to the database: the caller stores the note number.
//
// The account is the row of firma "NemoExpres" and the caller's clientDen,
// read by the library's own lookup (kvo::awb::readAccount,
// AccountLookup::Form); base address protocol_transmisie://adresa_ip; the
// API key is user_pass (percent-encoded wherever it goes). Requests are
// POSTs of an url-encoded form with the single field "data" whose value is a
// JSON text built with the JSON library; no HTTP authentication is sent;
// the couriers' time-outs apply (kvo::awb::courierTimeouts()); a transport
// error's message has the key masked ("*****").
// Replies are JSON objects; a reply that is not one, or lacks the members
// read, raises CourierError with the reply text.
#include <QString>

namespace kvo::awb {

class NemoExpresClient {
public:
    struct Shipment {
        QString clientDen, recipient, contact_person;
        int postal_code = 0;
        QString address, phone, email, service_type;
        int envelope_nr = 0, package_nr = 0, pallet_nr = 0, weight = 0, volume = 0;
        QString payer, cash_on_delivery_type;
        double cash_on_delivery = 0;
        QString bank, iban;
        double declared_value = 0;
        QString content, special_conditions, observations, extra_1, extra_2;
    };

    // The "data" value of a creation: [{...}] with every member a JSON
    // string, in the courier's order; amounts with two decimals and the
    // workstation's decimal separator (QLocale(): "12.50", or "12,50" on a
    // Romanian workstation), as the courier has always received them.
    static QByteArray shipmentJson(const Shipment& s);
    // POSTs to /newawb.php?key=<key>; returns results[0].awb. "isError"
    // true, or false with "results" null, raises
    // "Eroare de la Nemo: <messages as JSON>".
    QString insert(const Shipment& s);

    // Opens base + "/label.php?code=<awb>&awb-only=true&output=pdf" in the
    // web browser (no download, no key). Returns the address opened.
    QString printLabel(const QString& clientDen, const QString& awb);

    // The "data" value of a deletion or status query: [{"awb":"<awb>"}].
    static QByteArray awbJson(const QString& awb);
    // POSTs to /deleteawb.php?key=<key>; a reply whose second member is
    // "data" gives data[0].status; otherwise raises
    // "Mesaj de eroare=<messages[0]>".
    QString remove(const QString& clientDen, const QString& awb);
    // POSTs to /statusawb/<key>; data[0].status and data[0].date. An empty
    // "data" raises "Eroare continut Mesaj status NemoExpres: <reply>".
    void status(const QString& clientDen, const QString& awb, QString& awbStatus, QString& awbStatusDate);
};

}  // namespace kvo::awb
