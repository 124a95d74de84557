#pragma once
// UrgentCurier client: creation, deletion and label of consignment notes
// through the courier's SOAP service (u_awbUrgentIntegrationService.h).
//
// The account is the row of firma "UrgentCurier" and the caller's clientDen
// (kvo::awb::readAccount, AccountLookup::Form); endpoint
// protocol_transmisie://adresa_ip. Every call goes through a fresh proxy:
// SOAP 1.2, the server certificate verified, the couriers' time-outs
// (kvo::awb::courierTimeouts(): receive 60 s); every
// operation logs in first (LoginUser with user_name, user_pass) and hands
// the token to the following call. Amounts become xs:decimal text without
// touching any regional setting of the process.
#include "webservices/u_awbUrgentIntegrationService.h"

#include <QDate>
#include <QString>

namespace kvo::awb {

inline const QString kUrgentCurier = QStringLiteral("UrgentCurier");

class UrgentCurierClient {
public:
    struct Shipment {
        QString clientDen, partener, judet, localitate, strada, nrStrada, adresa, persoanaContact,
            persoanaContactTel, persoanaContactEmail;
        int nrColete = 0, nrPlicuri = 0, greutateTotala = 0;
        double valoareDeclarata = 0, valoareRamburs = 0;
        int cinePlateste = 0;
        bool seLivreazaSambata = false;
        QString obs, continutPachet;
        QDate dataDoc;
        QString tipDoc, nrDoc;
    };

    // The note sent by a creation: sender LocationId 0 only; the recipient
    // with the address text "strada <strada>, nr.<nrStrada>, <adresa>";
    // BankRepayment 0, OtherRepayment set empty, PriceTableId 23800,
    // CustomString "1", ValidationDate never assigned.
    static IntegrationService::Awb buildAwb(const Shipment& s);

    // Logs in (a failed login is shown and the creation goes on with an
    // empty token), calls NewAwb and records the awb row (company
    // "UrgentCurier", flow "trimitere", tip_awb empty, loc_emitere_awb =
    // clientDen). Returns the note's bar code. Any error after the login
    // raises CourierError "Mesaj eroare de la UrgentCurier la generare AWB=<text>".
    QString insert(const Shipment& s);

    // Logs in and calls DeleteAwb for the note alone. True: the doc_poz
    // lines and the awb row are cleared (one transaction); false: shows
    // "UrgentCurier nu mai permite stergerea AWB=<awb>" and changes nothing.
    // Errors are shown and the operation ends normally.
    void remove(const QString& clientDen, const QString& awb);

    // Logs in, calls PrintLabels for the note alone, writes the document to
    // <temp folder>/awb_urgent.pdf (a temporary name renamed into place) and
    // opens it. Errors (a reply that is no PDF too) are shown; returns the
    // path written, empty after an error.
    QString printLabel(const QString& clientDen, const QString& awb);
};

}  // namespace kvo::awb
