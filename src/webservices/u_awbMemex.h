#pragma once
// Memex client: shipment creation and labels through the courier's SOAP
// service (u_awbMemexApi.h), every request and response logged in
// log_soap_memex.
//
// Accounts: creation reads the row of firma "Memex" and account "Vanzari"
// through the shared lookup, labels the caller's clientDen through the
// library's own one; adresa_ip is the whole endpoint address, user_name and
// user_pass go into the AuthToken. The proxy verifies the server certificate
// and keeps the couriers' time-outs (kvo::awb::courierTimeouts(): an answer
// is awaited 60 s). The log row of a message has the
// AuthToken password replaced by "*****".
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kvo::awb {

inline const QString kMemex = QStringLiteral("Memex");

class MemexClient {
public:
    struct Shipment {
        QString pServiceId, pShipToName, pShipToAddress, pShipToCity, pShipToPostCode, pShipToCountryCode,
            pShipToPerson, pShipToContact, pShipToEmail, pShipFromName, pShipFromAddress, pShipFromCity,
            pShipFromPostCode, pShipFromCountryCode, pShipFromPerson, pShipFromContact, pShipFromEmail,
            pParcelWeight, pParcelD, pParcelW, pParcelS, pNrParcels, pAmount, pInsuranceAmount,
            pContentDescription;
    };

    // Creates the shipment and returns its package number, after showing
    // "AWB: <number>". Both addresses travel with CountryCode "RO" (the
    // country arguments are not used); pNrParcels copies of the one parcel;
    // amounts and sizes in the xs:decimal text form (point separator).
    // Errors raise CourierError: bad numbers before any call, "Eroare <text>"
    // for a failed call, "CodErr: <code>, DescriereErr: <text>" for a
    // refusal, "Eroare Memex: raspunsul nu contine numarul coletului ..." for
    // an answer without a package number (no result). Nothing is written to
    // awb; after an error the caller's last package number stays.
    QString createShipment(const Shipment& s);

    // Fetches the labels of the note and writes each to
    // <temp folder>/awb_memex<n>.pdf (n from 0) and opens it. A refusal
    // (responseCode not 0) shows "CodErr: ..., DescriereErr: ..." and opens
    // nothing; errors are shown. Returns the files written.
    QStringList printLabels(const QString& clientDen, const QString& awb);

    // Appends a log_soap_memex row (actiune "Request" or "Response") with the
    // message text, its AuthToken password masked. Errors raise
    // kvo::db::DbError (and so fail the SOAP call that logs); without the
    // data module CourierError "Modulul de date nu este creat.".
    static void logSoap(const QString& actiune, const QByteArray& message);
    // The message with the content of every Password element replaced by "*****".
    static QString maskPassword(const QString& message);
};

}  // namespace kvo::awb
