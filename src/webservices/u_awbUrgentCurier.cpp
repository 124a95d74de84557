/*
 * Creates, deletes and prints consignment notes through the courier's SOAP service and keeps the
 * database records in step. Each operation reads the account, sets up a fresh local proxy, logs in
 * for a token and uses that token for one further call, so no session outlives a method. A failed
 * creation reaches the caller as a CourierError, while deletion and printing show the error and
 * return normally. The account lookup and proxy setup stand outside the try blocks, so their
 * exceptions reach the caller in all three.
 */
#include "webservices/u_awbUrgentCurier.h"

#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/net/errors.h"
#include "platform/os/shell.h"
#include "webservices/u_awb.h"

namespace kvo::awb {

namespace {

using namespace IntegrationService;

// Looks for the program's own exception types first, since their message() is already a QString;
// anything else falls back to what(), read as UTF-8. The casts are on pointers, so a mismatch
// gives null and does not throw.
QString errorText(const std::exception& e) {
    if (const auto* c = dynamic_cast<const CourierError*>(&e)) return c->message();
    if (const auto* n = dynamic_cast<const kvo::net::NetError*>(&e)) return n->message();
    if (const auto* d = dynamic_cast<const kvo::db::DbError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

void showError(const QString& text) { kvo::screens::showMessage(text, kvo::screens::MessageKind::Error); }

// The proxy for one operation: the account's endpoint, certificate checked
// by the transport, the couriers' time-outs (answers awaited 60 s).
void setUpProxy(kvo::net::SoapClient& proxy, const CourierAccount& acc) {
    proxy.setBinding(IntegrationService::binding());
    proxy.setAddress(acc.baseUrl());
    const kvo::net::Timeouts& t = courierTimeouts();
    proxy.setConnectTimeout(t.connectMs);
    proxy.setSendTimeout(t.sendMs);
    proxy.setReceiveTimeout(t.receiveMs);
    proxy.setTotalTimeout(t.totalMs);
    // Limits the size of an answer, which for a label contains a whole PDF.
    proxy.setMaxResponseBytes(kCourierMaxResponseBytes);
}

}  // namespace

// Only maps fields and contacts nobody. The document's date, type and number are not sent to the
// courier; insert stores them in the database record.
IntegrationService::Awb UrgentCurierClient::buildAwb(const Shipment& s) {
    Location sender;
    sender.LocationId = 0;

    Location recipient;
    recipient.Name_ = s.partener;
    recipient.CountyName = s.judet;
    recipient.LocalityName = s.localitate;
    recipient.StreetName = s.strada;
    recipient.BuildingNumber = s.nrStrada;
    // Repeats street and number, already sent as separate fields, in one line: "Lunga", "5" and
    // "bl. 2" give "strada Lunga, nr.5, bl. 2". The fixed words and commas stay even when a part
    // is empty.
    recipient.Address = QStringLiteral("strada ") + s.strada + QStringLiteral(", nr.") + s.nrStrada +
                        QStringLiteral(", ") + s.adresa;
    recipient.ContactPerson = s.persoanaContact;
    recipient.PhoneNumber = s.persoanaContactTel;
    recipient.Email = s.persoanaContactEmail;

    Awb awb;
    awb.Sender = sender;
    awb.Recipient = recipient;
    awb.Parcels = s.nrColete;
    awb.Envelopes = s.nrPlicuri;
    awb.TotalWeight = s.greutateTotala;
    awb.DeclaredValue = XsDecimal::fromDouble(s.valoareDeclarata);
    awb.CashRepayment = XsDecimal::fromDouble(s.valoareRamburs);
    // The whole amount to collect goes into CashRepayment, so the bank part is an explicit zero.
    awb.BankRepayment = XsDecimal::fromDouble(0);
    awb.OtherRepayment = QString();
    // A constant, the same for every account and shipment.
    awb.PriceTableId = 23800;
    awb.ShipmentPayer = s.cinePlateste;
    awb.SaturdayDelivery = s.seLivreazaSambata;
    awb.Observations = s.obs;
    awb.PackageContent = s.continutPachet;
    awb.CustomString = QStringLiteral("1");
    return awb;
}

QString UrgentCurierClient::insert(const Shipment& s) {
    const CourierAccount acc = readAccount(kUrgentCurier, s.clientDen);
    kvo::net::SoapClient proxy;
    setUpProxy(proxy, acc);
    IntegrationServiceSoap service(proxy);
    QString token;
    try {
        token = service.LoginUser(acc.userName, acc.userPass);
    } catch (const std::exception& e) {
        showError(errorText(e));
    }
    try {
        const Awb note = buildAwb(s);
        // The note exists at the courier from here on, before anything is stored. The record needs
        // the number returned, so the order cannot be turned round.
        const QString awb = service.NewAwb(token, note);
        AwbRecord rec;
        rec.awb = awb;
        rec.firmaCurier = kUrgentCurier;
        rec.dataDoc = s.dataDoc;
        rec.tipDoc = s.tipDoc;
        rec.nrDoc = s.nrDoc;
        rec.tipFluxAwb = QStringLiteral("trimitere");
        rec.tipAwb = QString();
        rec.hasTipAwb = true;
        // The same value that selected the account, so the record shows which one issued the note.
        rec.locEmitereAwb = s.clientDen;
        insertAwb(rec);
        return awb;
    } catch (const std::exception& e) {
        throw CourierError(QStringLiteral("Mesaj eroare de la UrgentCurier la generare AWB=") + errorText(e));
    }
}

void UrgentCurierClient::remove(const QString& clientDen, const QString& awb) {
    const CourierAccount acc = readAccount(kUrgentCurier, clientDen);
    kvo::net::SoapClient proxy;
    setUpProxy(proxy, acc);
    IntegrationServiceSoap service(proxy);
    try {
        const QString token = service.LoginUser(acc.userName, acc.userPass);
        // The courier is asked first and the records go only if it agrees. Deleting them
        // beforehand would lose track of a note that is still live after a refusal.
        if (service.DeleteAwb(token, {awb}))
            deleteAwbRecords(kUrgentCurier, awb);
        else
            kvo::screens::showMessage(QStringLiteral("UrgentCurier nu mai permite stergerea AWB=") + awb);
    } catch (const std::exception& e) {
        showError(errorText(e));
    }
}

// Returns the path of the opened file, or an empty string once an error has been shown, so callers
// must test for empty.
QString UrgentCurierClient::printLabel(const QString& clientDen, const QString& awb) {
    const CourierAccount acc = readAccount(kUrgentCurier, clientDen);
    kvo::net::SoapClient proxy;
    setUpProxy(proxy, acc);
    IntegrationServiceSoap service(proxy);
    try {
        const QString token = service.LoginUser(acc.userName, acc.userPass);
        const QByteArray pdf = service.PrintLabels(token, {awb});
        // Tested before writing, so an answer that is not a PDF never replaces the file or reaches
        // the viewer.
        if (!isPdf(pdf))
            throw CourierError(QStringLiteral("Eticheta AWB=%1 primita de la UrgentCurier nu este un document PDF.").arg(awb));
        requireCompletePdf(pdf, QStringLiteral("Eticheta AWB=%1 primita de la UrgentCurier").arg(awb));
        // The name is fixed, so each label overwrites the one before; the path returned is good
        // only until the next print.
        const QString path = fncGetTempDirectory() + QStringLiteral("awb_urgent.pdf");
        writeFileReplacing(path, pdf);
        const int code = kvo::os::shellOpen(path, QStringLiteral("open"));
        // Thrown inside the try block, so it is shown by the handler below and does not leave the
        // method.
        if (code <= 32)
            throw CourierError(QStringLiteral("Fisierul %1 nu a putut fi deschis (cod %2).").arg(path).arg(code));
        return path;
    } catch (const std::exception& e) {
        showError(errorText(e));
    }
    return {};
}

}  // namespace kvo::awb
