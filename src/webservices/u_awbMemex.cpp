/*
 * Creates Memex shipments and fetches their labels over SOAP. Both operations read the courier
 * account, configure a local SoapClient in setUpProxy, call the service through
 * api::ServiceObjectSoap and treat any responseCode other than 0 as a refusal. The hooks set on
 * the proxy send every message through logSoap, so the data module must exist before either
 * operation runs. createShipment reports failures by throwing, while printLabels shows those of
 * the call and of the label files and returns what it had written until then.
 */
#include "webservices/u_awbMemex.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/net/errors.h"
#include "platform/os/shell.h"
#include "webservices/u_awb.h"
#include "webservices/u_awbMemexApi.h"

#include <QRegularExpression>

namespace kvo::awb {

namespace {

// The three project exception types give their own QString message; anything else falls back to
// what(), read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* c = dynamic_cast<const CourierError*>(&e)) return c->message();
    if (const auto* n = dynamic_cast<const kvo::net::NetError*>(&e)) return n->message();
    if (const auto* d = dynamic_cast<const kvo::db::DbError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

// Blanks around the number are accepted: " 3 " gives 3. An empty text, "2.5" or a value outside
// the int range raises CourierError, which quotes the text untrimmed.
int toInt(const QString& text, const QString& what) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw CourierError(QStringLiteral("Memex: %1 '%2' nu este un numar intreg.").arg(what, text));
    return v;
}

api::AuthToken authToken(const CourierAccount& acc) {
    api::AuthToken t;
    t.UserName = acc.userName;
    t.Password = acc.userPass;
    return t;
}

// Must run before the first call, because ServiceObjectSoap sets only the binding and leaves
// address, time-outs, size limit and logging to the caller.
void setUpProxy(kvo::net::SoapClient& proxy, const CourierAccount& acc) {
    proxy.setBinding(api::binding());
    proxy.setAddress(acc.adresaIp);
    const kvo::net::Timeouts& t = courierTimeouts();
    proxy.setConnectTimeout(t.connectMs);
    proxy.setSendTimeout(t.sendMs);
    proxy.setReceiveTimeout(t.receiveMs);
    proxy.setTotalTimeout(t.totalMs);
    proxy.setMaxResponseBytes(kCourierMaxResponseBytes);
    // The hooks capture nothing and call a static method, so they depend neither on a MemexClient
    // object nor on the lifetime of the account.
    proxy.onBeforeExecute = [](const QString&, const QByteArray& text) { MemexClient::logSoap(QStringLiteral("Request"), text); };
    proxy.onAfterExecute = [](const QString&, const QByteArray& text) { MemexClient::logSoap(QStringLiteral("Response"), text); };
}

// PointId and IsPrivatePerson are not set here and keep their defaults.
api::Location location(const QString& name, const QString& address, const QString& city, const QString& postCode,
                       const QString& person, const QString& contact, const QString& email) {
    api::Location l;
    l.Name_ = name;
    l.Address = address;
    l.City = city;
    l.PostCode = postCode;
    l.CountryCode = QStringLiteral("RO");
    l.Person = person;
    l.Contact = contact;
    l.Email = email;
    return l;
}

// The description goes in last, so a "%1" or "%2" inside the courier's text is not taken for a
// placeholder.
QString refusal(const api::Response& r) {
    return QStringLiteral("CodErr: %1, DescriereErr: %2").arg(r.responseCode.value()).arg(r.responseDescription.value());
}

}  // namespace

QString MemexClient::maskPassword(const QString& message) {
    // Group 1 is the opening tag with an optional namespace prefix and attributes, group 2 the
    // closing tag; both are put back around the asterisks. "<a:Password>xy</a:Password>" becomes
    // "<a:Password>*****</a:Password>". The content stops at the next "<", so two Password
    // elements are replaced separately.
    static const QRegularExpression re(
        QStringLiteral("(<(?:[A-Za-z_][\\w.-]*:)?Password(?:\\s[^>]*)?>)[^<]*(</(?:[A-Za-z_][\\w.-]*:)?Password>)"));
    QString out = message;
    out.replace(re, QStringLiteral("\\1*****\\2"));
    return out;
}

void MemexClient::logSoap(const QString& actiune, const QByteArray& message) {
    if (!dmKvo) throw CourierError(QStringLiteral("Modulul de date nu este creat."));
    // Masking happens before the text is bound, so the password does not reach the statement's
    // parameters. Binding also spares the XML any quoting.
    dmKvo->pgConn.exec(QStringLiteral("insert into log_soap_memex (actiune, xml) values (:actiune, :xml)"),
                       {{QStringLiteral("actiune"), actiune}, {QStringLiteral("xml"), maskPassword(QString::fromUtf8(message))}});
}

QString MemexClient::createShipment(const Shipment& s) {
    const CourierAccount acc = readAccount(kMemex, QStringLiteral("Vanzari"), AccountLookup::Shared);
    api::ShipmentRequest req;
    req.ShipTo = location(s.pShipToName, s.pShipToAddress, s.pShipToCity, s.pShipToPostCode, s.pShipToPerson,
                          s.pShipToContact, s.pShipToEmail);
    req.ShipFrom = location(s.pShipFromName, s.pShipFromAddress, s.pShipFromCity, s.pShipFromPostCode,
                            s.pShipFromPerson, s.pShipFromContact, s.pShipFromEmail);
    req.ServiceId = toInt(s.pServiceId, QStringLiteral("ServiceId"));
    api::Parcel parcel;
    parcel.Type_ = api::ParcelType::Package_;
    parcel.Weight = XsDecimal::parse(s.pParcelWeight);
    parcel.D = XsDecimal::parse(s.pParcelD);
    parcel.W = XsDecimal::parse(s.pParcelW);
    parcel.S = XsDecimal::parse(s.pParcelS);
    const int nrParcels = toInt(s.pNrParcels, QStringLiteral("numarul de colete"));
    if (nrParcels < 0) throw CourierError(QStringLiteral("Memex: numarul de colete '%1' nu poate fi negativ.").arg(s.pNrParcels));
    QList<api::Parcel> parcels;
    // The parcels are identical and nothing is divided among them: "3" parcels with weight "2"
    // send three parcels of weight 2. "0" leaves the list empty.
    for (int i = 0; i < nrParcels; ++i) parcels.append(parcel);
    req.Parcels = parcels;
    // COD_ is assigned whatever pAmount holds; RetAccountNo keeps its default.
    api::COD cod;
    cod.Amount = XsDecimal::parse(s.pAmount);
    req.COD_ = cod;
    req.InsuranceAmount = XsDecimal::parse(s.pInsuranceAmount);
    req.ContentDescription = s.pContentDescription;

    kvo::net::SoapClient proxy;
    setUpProxy(proxy, acc);
    api::ServiceObjectSoap service(proxy);
    api::CreateShipmentResponse resp;
    try {
        // Only the call itself is inside the try, so a refusal thrown further down does not get
        // the "Eroare " prefix.
        resp = service.CreateShipment(authToken(acc), req);
    } catch (const std::exception& e) {
        throw CourierError(QStringLiteral("Eroare ") + errorText(e));
    }
    if (resp.responseCode.value() != 0) throw CourierError(refusal(resp));
    const QString packageNo = resp.PackageNo.value().trimmed();
    // An answer without a result (no CreateShipmentResult, or no package
    // number in it) issued nothing.
    if (packageNo.isEmpty())
        throw CourierError(QStringLiteral("Eroare Memex: raspunsul nu contine numarul coletului (PackageNo); "
                                          "nu s-a emis niciun AWB."));
    kvo::screens::showMessage(QStringLiteral("AWB: ") + packageNo);
    return packageNo;
}

QStringList MemexClient::printLabels(const QString& clientDen, const QString& awb) {
    // Account and proxy set-up stand outside the try: their errors reach the caller as exceptions
    // instead of being shown.
    const CourierAccount acc = readAccount(kMemex, clientDen);
    kvo::net::SoapClient proxy;
    setUpProxy(proxy, acc);
    api::ServiceObjectSoap service(proxy);
    api::GetLabelRequest req;
    req.PackageNo = QStringList{awb};
    QStringList written;
    try {
        const api::GetLabelResponse resp = service.GetLabel(authToken(acc), req);
        // Thrown only to reach the catch below, which shows it; no file has been written yet.
        if (resp.responseCode.value() != 0) throw CourierError(refusal(resp));
        const QList<api::Label_> labels = resp.LabelData.value();
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QByteArray pdf = labels[i].MimeData.value();
            if (!isPdf(pdf))
                throw CourierError(QStringLiteral("Eticheta %1 primita de la Memex nu este un document PDF.").arg(i));
            requireCompletePdf(pdf, QStringLiteral("Eticheta %1 primita de la Memex").arg(i));
            // The name depends on the index alone, so labels of a later note replace those of an
            // earlier one.
            const QString path = fncGetTempDirectory() + QStringLiteral("awb_memex%1.pdf").arg(i);
            writeFileReplacing(path, pdf);
            // Listed before it is opened, so a file that no viewer could open is still returned.
            written << path;
            const int code = kvo::os::shellOpen(path, QStringLiteral("open"));
            // The shell's convention: values above 32 mean success, lower ones are error codes.
            if (code <= 32)
                throw CourierError(QStringLiteral("Fisierul %1 nu a putut fi deschis (cod %2).").arg(path).arg(code));
        }
    } catch (const std::exception& e) {
        // An error also ends the loop. If the second of three labels is not a PDF, awb_memex0.pdf
        // is already written and opened, the message names label 1, and the result holds just the
        // first path.
        kvo::screens::showMessage(errorText(e), kvo::screens::MessageKind::Error);
    }
    return written;
}

}  // namespace kvo::awb
