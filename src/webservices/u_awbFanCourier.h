#pragma once
// Fan Courier client: consignment notes through the courier's two
// interfaces, both kept available.
//
// File interface (pages authenticated by form fields user name, password and
// client id of the account row): creation by uploading a two-line CSV file
// (scrieAwb), the label page (printAwb) and the delete page (stergeAwb).
// REST interface (a bearer token from the login endpoint, JSON): login
// (getToken), creation (scrieAwbApi, body built by the database function
// o_awb_fan_v2_genereaza), label (printAwbApi) and deletion (stergeAwbApi).
// Every REST operation logs in anew and stores the token in the `token`
// string given to the constructor (TfrmProc::vTokenFanCourier).
//
// The account is the row of firma "Fan Courier" and the caller's clientDen,
// read through the data module's shared lookup (kvo::awb::readAccount,
// AccountLookup::Shared); base address protocol_transmisie://adresa_ip.
// Requests keep the couriers' time-outs (kvo::awb::courierTimeouts()).
// Errors are raised as kvo::awb::CourierError (argument, account, courier
// replies), kvo::net::NetError (transport, TLS) or kvo::db::DbError.
//
// Bucharest rule (both creations): a county equal to "BUCURESTI" in any
// letter case makes the locality "Bucuresti".
#include <QDate>
#include <QString>
#include <QStringList>

namespace kvo::awb {

class FanCourierClient {
public:
    // The 30 fields of the upload file, in the file's order.
    static constexpr int kFileFields = 30;
    static constexpr int kCountyField = 18;  // pCounty (0-based)
    static constexpr int kTownField = 19;    // pTown

    explicit FanCourierClient(QString& token) : token_(token) {}

    // The login endpoint (https, path "/login"); tests point it at a fake.
    static QString loginUrl();
    static void setLoginUrl(const QString& url);

    // The Bucharest rule.
    static QString localityFor(const QString& county, const QString& locality);

    // The upload file's bytes: line 1 is 29 commas, line 2 the 30 fields as
    // CSV fields (fncKvosirCSV) joined by ","; CR LF after each line;
    // Windows-1250 without a byte-order mark (letters with comma below are
    // written with cedilla). Exactly 30 fields are required.
    static QByteArray csvFileBytes(const QStringList& fields);

    // Creation through the file interface: reads the account, applies the
    // Bucharest rule, writes the file <temp>duvko<yyyyMMddhhmmsszzz>awb.csv
    // (kept), posts multipart username, client_id, user_pass and the file
    // part "fisier" to /import_awb_integrat.php and returns the reply text.
    // `lastFile` receives the file's path.
    QString scrieAwb(const QStringList& fields, const QString& clientDen, QString* lastFile = nullptr);

    // Login: multipart username and password posted to loginUrl(); stores
    // data.token of the JSON reply in the token and returns it. Not JSON:
    // "(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid"; JSON
    // without a text data.token:
    // "(GetTokenFanCourierApi) - Eroare obtinere token. Raspunsul nu contine data.token".
    QString getToken(const QString& userName, const QString& userPass);

    struct ApiShipment {
        QString tipServiciu, banca, iban, plataExpeditie, plataRambursLa, observatii, continut, numeDestinatar,
            persoanaContact, telefon, email, judet, localitatea, strada, nr, codPostal, restituire, centruCost, optiuni;
        int nrPlicuri = 0, nrColete = 0;
        double greutate = 0, cod = 0, valoareDeclarata = 0, inaltimePachet = 0, latimePachet = 0, lungimePachet = 0;
    };
    // The JSON body of the REST creation, from o_awb_fan_v2_genereaza
    // (after the Bucharest rule). Non-finite numbers or negative counts
    // raise CourierError.
    static QByteArray apiBody(const QString& clientId, const ApiShipment& s);
    // Creation through the REST interface: POSTs apiBody to /intern-awb with
    // the bearer token; returns the reply text.
    QString scrieAwbApi(const QString& clientDen, const ApiShipment& s);

    // Labels: the PDF is saved to <temp>awb.pdf (replacing an earlier one)
    // and its path returned. A reply that is not a PDF raises CourierError
    // "Mesaj de la FanCourier la eticheta AWB=<nr>: <reply>".
    QString printAwbApi(const QString& nrAwb, const QString& clientDen, const QString& pageFormat);
    QString printAwb(const QString& nrAwb, const QString& clientDen);

    // Deletions: "OK" after the courier confirmed and the note's rows were
    // cleaned up (kvo::awb::deleteAwbRecords); otherwise the message
    // "mesaj de la FanCourier la stergerea AWB=" + reply is shown and
    // "Eroare la stergere AWB = " + nr returned, nothing changed.
    // File interface: confirmed only when the reply is exactly nr + " DELETED"
    // (a blank or a line break after it is not a confirmation).
    // REST: confirmed only when the reply is exactly
    // {"status":"success","data":"AWB-ul a fost sters cu succes"}, with no
    // blank between its tokens (the same content spaced otherwise is not).
    QString stergeAwb(const QString& nrAwb, const QString& clientDen);
    QString stergeAwbApi(const QString& nrAwb, const QString& clientDen);

private:
    QString labelFromReply(const QByteArray& body, const QString& nrAwb);
    QString afterDelete(bool confirmed, const QString& reply, const QString& nrAwb);

    QString& token_;
};

}  // namespace kvo::awb
