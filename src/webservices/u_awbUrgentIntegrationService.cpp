#include "webservices/u_awbUrgentIntegrationService.h"

#include "webservices/u_awb.h"

#include <QRegularExpression>
#include <cmath>

namespace kvo::awb {

XsDecimal XsDecimal::fromDouble(double v) {
    if (!std::isfinite(v)) throw CourierError(QStringLiteral("Valoarea '%1' nu este un numar zecimal (ex. 12.50).").arg(v));
    // Shortest digits that give back the same double, written without an exponent.
    QString s = QString::number(v, 'f', 17);
    for (int decimals = 0; decimals <= 17; ++decimals) {
        const QString candidate = QString::number(v, 'f', decimals);
        if (candidate.toDouble() == v) {
            s = candidate;
            break;
        }
    }
    return parse(s);
}

XsDecimal XsDecimal::parse(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d+(?:\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) throw CourierError(QStringLiteral("Valoarea '%1' nu este un numar zecimal (ex. 12.50).").arg(text));
    QString digits = m.captured(2);
    if (digits.startsWith(QLatin1Char('.'))) digits.prepend(QLatin1Char('0'));
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString frac = digits.contains(QLatin1Char('.')) ? digits.section(QLatin1Char('.'), 1) : QString();
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    XsDecimal d;
    d.text_ = whole + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
    if (m.captured(1) == QLatin1String("-") && d.text_ != QLatin1String("0")) d.text_.prepend(QLatin1Char('-'));
    return d;
}

}  // namespace kvo::awb

namespace IntegrationService {

namespace {

const QString kNullDateTime = QStringLiteral("0001-01-01T00:00:00");

void text(SoapWriter& w, const QString& name, const QString& value) {
    w.startElement(name);
    w.text(value);
    w.endElement();
}

template <class T>
void nilField(SoapWriter& w, const QString& name, const SoapField<T>& f) {
    if (f.isAssigned() && !f.isNil())
        w.value(name, f.value());
    else
        w.nil(name);
}

void dateTime(SoapWriter& w, const QString& name, const QDateTime& v) {
    text(w, name, v.isValid() ? kvo::net::SoapTraits<QDateTime>::toText(v) : kNullDateTime);
}

void nilDateTime(SoapWriter& w, const QString& name, const SoapField<QDateTime>& f) {
    if (f.isAssigned() && !f.isNil())
        dateTime(w, name, f.value());
    else
        w.nil(name);
}

template <class T>
void optArray(SoapWriter& w, const QString& name, const SoapField<QList<T>>& f, const QString& item) {
    if (f.isAssigned()) w.array(name, f.value(), item);
}

QDateTime readDateTime(const SoapReader& r, const QString& name) {
    const QString t = r.value<QString>(name).trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1String("0001-01-01"))) return {};
    return kvo::net::SoapTraits<QDateTime>::fromText(t);
}

void readNilDateTime(const SoapReader& r, const QString& name, SoapField<QDateTime>& f) {
    if (!r.has(name)) return;
    if (r.isNil(name))
        f.setNil();
    else
        f = readDateTime(r, name);
}

template <class T>
void readOptArray(const SoapReader& r, const QString& name, SoapField<QList<T>>& f) {
    if (r.has(name)) f = r.array<T>(name);
}

}  // namespace

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap12;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = true;
    b.soapAction = QStringLiteral("UrgentCurier/%operationName%");
    return b;
}

// ---- message types -------------------------------------------------------------

void ShippingCost::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("ExtraKmCost"), ExtraKmCost);
    w.value(QStringLiteral("WeightCost"), WeightCost);
    w.value(QStringLiteral("InsuranceCost"), InsuranceCost);
    w.value(QStringLiteral("SpecialCost"), SpecialCost);
    w.value(QStringLiteral("Subtotal"), Subtotal);
    w.value(QStringLiteral("Tax"), Tax);
    w.value(QStringLiteral("GrandTotal"), GrandTotal);
}
void ShippingCost::readSoapFields(const SoapReader& r) {
    ExtraKmCost = r.value<double>(QStringLiteral("ExtraKmCost"));
    WeightCost = r.value<double>(QStringLiteral("WeightCost"));
    InsuranceCost = r.value<double>(QStringLiteral("InsuranceCost"));
    SpecialCost = r.value<double>(QStringLiteral("SpecialCost"));
    Subtotal = r.value<double>(QStringLiteral("Subtotal"));
    Tax = r.value<double>(QStringLiteral("Tax"));
    GrandTotal = r.value<double>(QStringLiteral("GrandTotal"));
}

void Location::writeSoapFields(SoapWriter& w) const {
    nilField(w, QStringLiteral("LocationId"), LocationId);
    w.field(QStringLiteral("Name"), Name_);
    nilField(w, QStringLiteral("CountyId"), CountyId);
    w.field(QStringLiteral("CountyName"), CountyName);
    nilField(w, QStringLiteral("LocalityId"), LocalityId);
    w.field(QStringLiteral("LocalityName"), LocalityName);
    nilField(w, QStringLiteral("StreetId"), StreetId);
    w.field(QStringLiteral("StreetName"), StreetName);
    w.field(QStringLiteral("BuildingNumber"), BuildingNumber);
    w.field(QStringLiteral("Address"), Address);
    w.field(QStringLiteral("ContactPerson"), ContactPerson);
    w.field(QStringLiteral("PhoneNumber"), PhoneNumber);
    w.field(QStringLiteral("Email"), Email);
}
void Location::readSoapFields(const SoapReader& r) {
    r.field(QStringLiteral("LocationId"), LocationId);
    r.field(QStringLiteral("Name"), Name_);
    r.field(QStringLiteral("CountyId"), CountyId);
    r.field(QStringLiteral("CountyName"), CountyName);
    r.field(QStringLiteral("LocalityId"), LocalityId);
    r.field(QStringLiteral("LocalityName"), LocalityName);
    r.field(QStringLiteral("StreetId"), StreetId);
    r.field(QStringLiteral("StreetName"), StreetName);
    r.field(QStringLiteral("BuildingNumber"), BuildingNumber);
    r.field(QStringLiteral("Address"), Address);
    r.field(QStringLiteral("ContactPerson"), ContactPerson);
    r.field(QStringLiteral("PhoneNumber"), PhoneNumber);
    r.field(QStringLiteral("Email"), Email);
}

void Street::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("StreetId"), StreetId);
    w.field(QStringLiteral("Name"), Name_);
}
void Street::readSoapFields(const SoapReader& r) {
    StreetId = r.value<int>(QStringLiteral("StreetId"));
    r.field(QStringLiteral("Name"), Name_);
}

void Country::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("CountryId"), CountryId);
    w.field(QStringLiteral("Name"), Name_);
    w.field(QStringLiteral("Abbreviation"), Abbreviation);
}
void Country::readSoapFields(const SoapReader& r) {
    CountryId = r.value<int>(QStringLiteral("CountryId"));
    r.field(QStringLiteral("Name"), Name_);
    r.field(QStringLiteral("Abbreviation"), Abbreviation);
}

void Locality::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("LocalityId"), LocalityId);
    w.field(QStringLiteral("Name"), Name_);
    w.value(QStringLiteral("ParentId"), ParentId);
    w.field(QStringLiteral("ParentName"), ParentName);
    w.value(QStringLiteral("ExtraKm"), ExtraKm);
    w.value(QStringLiteral("InNetwork"), InNetwork);
    w.value(QStringLiteral("CountyId"), CountyId);
    w.value(QStringLiteral("CountryId"), CountryId);
    w.field(QStringLiteral("PostalCode"), PostalCode);
    w.field(QStringLiteral("MaxHour"), MaxHour);
}
void Locality::readSoapFields(const SoapReader& r) {
    LocalityId = r.value<int>(QStringLiteral("LocalityId"));
    r.field(QStringLiteral("Name"), Name_);
    ParentId = r.value<int>(QStringLiteral("ParentId"));
    r.field(QStringLiteral("ParentName"), ParentName);
    ExtraKm = r.value<int>(QStringLiteral("ExtraKm"));
    InNetwork = r.value<bool>(QStringLiteral("InNetwork"));
    CountyId = r.value<int>(QStringLiteral("CountyId"));
    CountryId = r.value<int>(QStringLiteral("CountryId"));
    r.field(QStringLiteral("PostalCode"), PostalCode);
    r.field(QStringLiteral("MaxHour"), MaxHour);
}

void County::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("CountyId"), CountyId);
    w.field(QStringLiteral("Name"), Name_);
    w.field(QStringLiteral("Abbreviation"), Abbreviation);
    w.value(QStringLiteral("CountryId"), CountryId);
}
void County::readSoapFields(const SoapReader& r) {
    CountyId = r.value<int>(QStringLiteral("CountyId"));
    r.field(QStringLiteral("Name"), Name_);
    r.field(QStringLiteral("Abbreviation"), Abbreviation);
    CountryId = r.value<int>(QStringLiteral("CountryId"));
}

void Event::writeSoapFields(SoapWriter& w) const {
    dateTime(w, QStringLiteral("Date"), Date);
    w.field(QStringLiteral("Description"), Description);
    w.field(QStringLiteral("LocalityName"), LocalityName);
}
void Event::readSoapFields(const SoapReader& r) {
    Date = readDateTime(r, QStringLiteral("Date"));
    r.field(QStringLiteral("Description"), Description);
    r.field(QStringLiteral("LocalityName"), LocalityName);
}

void Package_::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("Code"), Code);
    w.field(QStringLiteral("Type"), Type_);
    w.value(QStringLiteral("MeasuredWeight"), MeasuredWeight);
    w.value(QStringLiteral("VolumetricWeight"), VolumetricWeight);
    optArray(w, QStringLiteral("Events"), Events, QStringLiteral("Event"));
}
void Package_::readSoapFields(const SoapReader& r) {
    Code = r.value<int>(QStringLiteral("Code"));
    r.field(QStringLiteral("Type"), Type_);
    if (r.has(QStringLiteral("MeasuredWeight"))) MeasuredWeight = r.value<XsDecimal>(QStringLiteral("MeasuredWeight"));
    if (r.has(QStringLiteral("VolumetricWeight")))
        VolumetricWeight = r.value<XsDecimal>(QStringLiteral("VolumetricWeight"));
    readOptArray(r, QStringLiteral("Events"), Events);
}

void PriceTable::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("PriceTableId"), PriceTableId);
    w.field(QStringLiteral("Name"), Name_);
}
void PriceTable::readSoapFields(const SoapReader& r) {
    PriceTableId = r.value<int>(QStringLiteral("PriceTableId"));
    r.field(QStringLiteral("Name"), Name_);
}

void ParcelCode::writeSoapFields(SoapWriter& w) const {
    w.field(QStringLiteral("Code"), Code);
    w.value(QStringLiteral("Type"), int(Type_));
}
void ParcelCode::readSoapFields(const SoapReader& r) {
    r.field(QStringLiteral("Code"), Code);
    Type_ = quint8(r.value<int>(QStringLiteral("Type")));
}

void Awb::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("Sender"), Sender);
    w.value(QStringLiteral("Recipient"), Recipient);
    w.value(QStringLiteral("Parcels"), Parcels);
    w.value(QStringLiteral("Envelopes"), Envelopes);
    w.value(QStringLiteral("TotalWeight"), TotalWeight);
    w.value(QStringLiteral("DeclaredValue"), DeclaredValue);
    w.value(QStringLiteral("CashRepayment"), CashRepayment);
    w.value(QStringLiteral("BankRepayment"), BankRepayment);
    w.field(QStringLiteral("OtherRepayment"), OtherRepayment);
    w.value(QStringLiteral("OpenPackage"), OpenPackage);
    nilField(w, QStringLiteral("PriceTableId"), PriceTableId);
    w.value(QStringLiteral("ShipmentPayer"), ShipmentPayer);
    w.value(QStringLiteral("SaturdayDelivery"), SaturdayDelivery);
    w.field(QStringLiteral("Observations"), Observations);
    w.field(QStringLiteral("PackageContent"), PackageContent);
    w.field(QStringLiteral("CustomString"), CustomString);
    w.field(QStringLiteral("BarCode"), BarCode);
    optArray(w, QStringLiteral("ParcelCodes"), ParcelCodes, QStringLiteral("ParcelCode"));
    dateTime(w, QStringLiteral("ValidationDate"), ValidationDate);
    w.value(QStringLiteral("ShippingCost"), ShippingCost_);
    w.field(QStringLiteral("Status"), Status);
}
void Awb::readSoapFields(const SoapReader& r) {
    Sender = r.value<Location>(QStringLiteral("Sender"));
    Recipient = r.value<Location>(QStringLiteral("Recipient"));
    Parcels = r.value<int>(QStringLiteral("Parcels"));
    Envelopes = r.value<int>(QStringLiteral("Envelopes"));
    TotalWeight = r.value<int>(QStringLiteral("TotalWeight"));
    if (r.has(QStringLiteral("DeclaredValue"))) DeclaredValue = r.value<XsDecimal>(QStringLiteral("DeclaredValue"));
    if (r.has(QStringLiteral("CashRepayment"))) CashRepayment = r.value<XsDecimal>(QStringLiteral("CashRepayment"));
    if (r.has(QStringLiteral("BankRepayment"))) BankRepayment = r.value<XsDecimal>(QStringLiteral("BankRepayment"));
    r.field(QStringLiteral("OtherRepayment"), OtherRepayment);
    OpenPackage = r.value<bool>(QStringLiteral("OpenPackage"));
    r.field(QStringLiteral("PriceTableId"), PriceTableId);
    ShipmentPayer = r.value<int>(QStringLiteral("ShipmentPayer"));
    SaturdayDelivery = r.value<bool>(QStringLiteral("SaturdayDelivery"));
    r.field(QStringLiteral("Observations"), Observations);
    r.field(QStringLiteral("PackageContent"), PackageContent);
    r.field(QStringLiteral("CustomString"), CustomString);
    r.field(QStringLiteral("BarCode"), BarCode);
    readOptArray(r, QStringLiteral("ParcelCodes"), ParcelCodes);
    ValidationDate = readDateTime(r, QStringLiteral("ValidationDate"));
    ShippingCost_ = r.value<ShippingCost>(QStringLiteral("ShippingCost"));
    r.field(QStringLiteral("Status"), Status);
}

void AwbOrder::writeSoapFields(SoapWriter& w) const {
    w.value(QStringLiteral("OrderId"), OrderId);
    nilDateTime(w, QStringLiteral("DateCreated"), DateCreated);
    nilDateTime(w, QStringLiteral("DateValidated"), DateValidated);
    nilDateTime(w, QStringLiteral("DateProcessed"), DateProcessed);
    w.field(QStringLiteral("OrderStatus"), OrderStatus);
    nilField(w, QStringLiteral("PickupLocationId"), PickupLocationId);
    w.field(QStringLiteral("PickupLocationName"), PickupLocationName);
    nilDateTime(w, QStringLiteral("PickupStartDate"), PickupStartDate);
    nilDateTime(w, QStringLiteral("PickupEndDate"), PickupEndDate);
    w.value(QStringLiteral("AwbCount"), AwbCount);
    w.value(QStringLiteral("ParcelCount"), ParcelCount);
    w.value(QStringLiteral("EnvelopeCount"), EnvelopeCount);
    w.value(QStringLiteral("TotalWeight"), TotalWeight);
}
void AwbOrder::readSoapFields(const SoapReader& r) {
    OrderId = r.value<int>(QStringLiteral("OrderId"));
    readNilDateTime(r, QStringLiteral("DateCreated"), DateCreated);
    readNilDateTime(r, QStringLiteral("DateValidated"), DateValidated);
    readNilDateTime(r, QStringLiteral("DateProcessed"), DateProcessed);
    r.field(QStringLiteral("OrderStatus"), OrderStatus);
    r.field(QStringLiteral("PickupLocationId"), PickupLocationId);
    r.field(QStringLiteral("PickupLocationName"), PickupLocationName);
    readNilDateTime(r, QStringLiteral("PickupStartDate"), PickupStartDate);
    readNilDateTime(r, QStringLiteral("PickupEndDate"), PickupEndDate);
    AwbCount = r.value<int>(QStringLiteral("AwbCount"));
    ParcelCount = r.value<int>(QStringLiteral("ParcelCount"));
    EnvelopeCount = r.value<int>(QStringLiteral("EnvelopeCount"));
    TotalWeight = r.value<int>(QStringLiteral("TotalWeight"));
}

// ---- operations ------------------------------------------------------------------

const QList<OperationInfo>& operations() {
    static const QList<OperationInfo> ops = {
        {QStringLiteral("LoginUser"), {QStringLiteral("Username"), QStringLiteral("Password")}},
        {QStringLiteral("CheckToken"), {QStringLiteral("Token")}},
        {QStringLiteral("GetCountries"), {QStringLiteral("Token")}},
        {QStringLiteral("GetCounties"), {QStringLiteral("Token"), QStringLiteral("CountryId"), QStringLiteral("CountryName")}},
        {QStringLiteral("GetLocalities"),
         {QStringLiteral("Token"), QStringLiteral("CountyId"), QStringLiteral("CountyName"), QStringLiteral("CountryId"),
          QStringLiteral("CountryName")}},
        {QStringLiteral("GetLocalityDetails"), {QStringLiteral("Token"), QStringLiteral("CountyName"), QStringLiteral("LocalityName")}},
        {QStringLiteral("GetStreets"), {QStringLiteral("Token"), QStringLiteral("LocalityId")}},
        {QStringLiteral("GetPickupLocations"), {QStringLiteral("Token")}},
        {QStringLiteral("CalculateShipping"),
         {QStringLiteral("Token"), QStringLiteral("FromLocalityId"), QStringLiteral("FromCountyName"),
          QStringLiteral("FromLocalityName"), QStringLiteral("ToLocalityId"), QStringLiteral("ToCountyName"),
          QStringLiteral("ToLocalityName"), QStringLiteral("Parcels"), QStringLiteral("Envelopes"),
          QStringLiteral("TotalWeight"), QStringLiteral("DeclaredValue"), QStringLiteral("CashRepayment"),
          QStringLiteral("BankRepayment"), QStringLiteral("OtherRepayment"), QStringLiteral("OpenPackage"),
          QStringLiteral("PriceTableId")}},
        {QStringLiteral("GetPriceTables"), {QStringLiteral("Token")}},
        {QStringLiteral("NewAwb"), {QStringLiteral("Token"), QStringLiteral("Awb")}},
        {QStringLiteral("NewAwbPickup"),
         {QStringLiteral("Token"), QStringLiteral("Awb"), QStringLiteral("PickupStartDate"), QStringLiteral("PickupEndDate")}},
        {QStringLiteral("DeleteAwb"), {QStringLiteral("Token"), QStringLiteral("BarCodes")}},
        {QStringLiteral("SendOrder"),
         {QStringLiteral("Token"), QStringLiteral("LocationId"), QStringLiteral("PickupStartDate"), QStringLiteral("PickupEndDate")}},
        {QStringLiteral("PrintLabels"), {QStringLiteral("Token"), QStringLiteral("BarCodes")}},
        {QStringLiteral("PrintSummary"), {QStringLiteral("Token"), QStringLiteral("OrderId")}},
        {QStringLiteral("GetCurrentOrder"), {QStringLiteral("Token"), QStringLiteral("LocationId")}},
        {QStringLiteral("GetCurrentOrders"), {QStringLiteral("Token")}},
        {QStringLiteral("GetOrderHistory"),
         {QStringLiteral("Token"), QStringLiteral("ItemsPerPage"), QStringLiteral("PageNumber"), QStringLiteral("LocationId")}},
        {QStringLiteral("GetAwbsByOrderId"), {QStringLiteral("Token"), QStringLiteral("OrderId")}},
        {QStringLiteral("GetAwbByBarcode"), {QStringLiteral("Token"), QStringLiteral("BarCode")}},
        {QStringLiteral("GetAwbTrace"), {QStringLiteral("Token"), QStringLiteral("BarCodes")}},
    };
    return ops;
}

IntegrationServiceSoap::IntegrationServiceSoap(kvo::net::SoapClient& proxy) : proxy_(proxy) {}

kvo::net::SoapResponse IntegrationServiceSoap::call(const kvo::net::SoapCall& c) {
    proxy_.setBinding(binding());
    return proxy_.invoke(c);
}

namespace {

using kvo::net::SoapCall;

SoapCall& nilArg(SoapCall& c, const QString& name, const SoapField<int>& f) {
    if (f.isAssigned() && !f.isNil()) return c.arg(name, f.value());
    return c.nilArg(name);
}

SoapCall& dateTimeArg(SoapCall& c, const QString& name, const QDateTime& v) {
    return c.arg(name, v.isValid() ? kvo::net::SoapTraits<QDateTime>::toText(v) : kNullDateTime);
}

QString result(const QString& op) { return op + QStringLiteral("Result"); }

}  // namespace

QString IntegrationServiceSoap::LoginUser(const QString& Username, const QString& Password) {
    SoapCall c(QStringLiteral("LoginUser"));
    c.arg(QStringLiteral("Username"), Username).arg(QStringLiteral("Password"), Password);
    return call(c).value<QString>(result(c.operation()));
}

bool IntegrationServiceSoap::CheckToken(const QString& Token) {
    SoapCall c(QStringLiteral("CheckToken"));
    c.arg(QStringLiteral("Token"), Token);
    return call(c).value<bool>(result(c.operation()));
}

ArrayOfCountry IntegrationServiceSoap::GetCountries(const QString& Token) {
    SoapCall c(QStringLiteral("GetCountries"));
    c.arg(QStringLiteral("Token"), Token);
    return call(c).reader().array<Country>(result(c.operation()));
}

ArrayOfCounty IntegrationServiceSoap::GetCounties(const QString& Token, const SoapField<int>& CountryId,
                                                  const QString& CountryName) {
    SoapCall c(QStringLiteral("GetCounties"));
    c.arg(QStringLiteral("Token"), Token);
    nilArg(c, QStringLiteral("CountryId"), CountryId);
    c.arg(QStringLiteral("CountryName"), CountryName);
    return call(c).reader().array<County>(result(c.operation()));
}

ArrayOfLocality IntegrationServiceSoap::GetLocalities(const QString& Token, const SoapField<int>& CountyId,
                                                      const QString& CountyName, const SoapField<int>& CountryId,
                                                      const QString& CountryName) {
    SoapCall c(QStringLiteral("GetLocalities"));
    c.arg(QStringLiteral("Token"), Token);
    nilArg(c, QStringLiteral("CountyId"), CountyId);
    c.arg(QStringLiteral("CountyName"), CountyName);
    nilArg(c, QStringLiteral("CountryId"), CountryId);
    c.arg(QStringLiteral("CountryName"), CountryName);
    return call(c).reader().array<Locality>(result(c.operation()));
}

Locality IntegrationServiceSoap::GetLocalityDetails(const QString& Token, const QString& CountyName,
                                                    const QString& LocalityName) {
    SoapCall c(QStringLiteral("GetLocalityDetails"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("CountyName"), CountyName);
    c.arg(QStringLiteral("LocalityName"), LocalityName);
    return call(c).value<Locality>(result(c.operation()));
}

ArrayOfStreet IntegrationServiceSoap::GetStreets(const QString& Token, const SoapField<int>& LocalityId) {
    SoapCall c(QStringLiteral("GetStreets"));
    c.arg(QStringLiteral("Token"), Token);
    nilArg(c, QStringLiteral("LocalityId"), LocalityId);
    return call(c).reader().array<Street>(result(c.operation()));
}

ArrayOfLocation IntegrationServiceSoap::GetPickupLocations(const QString& Token) {
    SoapCall c(QStringLiteral("GetPickupLocations"));
    c.arg(QStringLiteral("Token"), Token);
    return call(c).reader().array<Location>(result(c.operation()));
}

ShippingCost IntegrationServiceSoap::CalculateShipping(
    const QString& Token, const SoapField<int>& FromLocalityId, const QString& FromCountyName,
    const QString& FromLocalityName, const SoapField<int>& ToLocalityId, const QString& ToCountyName,
    const QString& ToLocalityName, int Parcels, int Envelopes, int TotalWeight, const XsDecimal& DeclaredValue,
    const XsDecimal& CashRepayment, const XsDecimal& BankRepayment, const QString& OtherRepayment, bool OpenPackage,
    const SoapField<int>& PriceTableId) {
    SoapCall c(QStringLiteral("CalculateShipping"));
    c.arg(QStringLiteral("Token"), Token);
    nilArg(c, QStringLiteral("FromLocalityId"), FromLocalityId);
    c.arg(QStringLiteral("FromCountyName"), FromCountyName).arg(QStringLiteral("FromLocalityName"), FromLocalityName);
    nilArg(c, QStringLiteral("ToLocalityId"), ToLocalityId);
    c.arg(QStringLiteral("ToCountyName"), ToCountyName).arg(QStringLiteral("ToLocalityName"), ToLocalityName);
    c.arg(QStringLiteral("Parcels"), Parcels).arg(QStringLiteral("Envelopes"), Envelopes);
    c.arg(QStringLiteral("TotalWeight"), TotalWeight).arg(QStringLiteral("DeclaredValue"), DeclaredValue);
    c.arg(QStringLiteral("CashRepayment"), CashRepayment).arg(QStringLiteral("BankRepayment"), BankRepayment);
    c.arg(QStringLiteral("OtherRepayment"), OtherRepayment).arg(QStringLiteral("OpenPackage"), OpenPackage);
    nilArg(c, QStringLiteral("PriceTableId"), PriceTableId);
    return call(c).value<ShippingCost>(result(c.operation()));
}

ArrayOfPriceTable IntegrationServiceSoap::GetPriceTables(const QString& Token) {
    SoapCall c(QStringLiteral("GetPriceTables"));
    c.arg(QStringLiteral("Token"), Token);
    return call(c).reader().array<PriceTable>(result(c.operation()));
}

QString IntegrationServiceSoap::NewAwb(const QString& Token, const Awb& awb) {
    SoapCall c(QStringLiteral("NewAwb"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("Awb"), awb);
    return call(c).value<QString>(result(c.operation()));
}

QString IntegrationServiceSoap::NewAwbPickup(const QString& Token, const Awb& awb, const QDateTime& PickupStartDate,
                                             const QDateTime& PickupEndDate) {
    SoapCall c(QStringLiteral("NewAwbPickup"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("Awb"), awb);
    dateTimeArg(c, QStringLiteral("PickupStartDate"), PickupStartDate);
    dateTimeArg(c, QStringLiteral("PickupEndDate"), PickupEndDate);
    return call(c).value<QString>(result(c.operation()));
}

bool IntegrationServiceSoap::DeleteAwb(const QString& Token, const ArrayOfString& BarCodes) {
    SoapCall c(QStringLiteral("DeleteAwb"));
    c.arg(QStringLiteral("Token"), Token).arrayArg(QStringLiteral("BarCodes"), BarCodes, QStringLiteral("string"));
    return call(c).value<bool>(result(c.operation()));
}

int IntegrationServiceSoap::SendOrder(const QString& Token, const SoapField<int>& LocationId,
                                      const QDateTime& PickupStartDate, const QDateTime& PickupEndDate) {
    SoapCall c(QStringLiteral("SendOrder"));
    c.arg(QStringLiteral("Token"), Token);
    nilArg(c, QStringLiteral("LocationId"), LocationId);
    dateTimeArg(c, QStringLiteral("PickupStartDate"), PickupStartDate);
    dateTimeArg(c, QStringLiteral("PickupEndDate"), PickupEndDate);
    return call(c).value<int>(result(c.operation()));
}

QByteArray IntegrationServiceSoap::PrintLabels(const QString& Token, const ArrayOfString& BarCodes) {
    SoapCall c(QStringLiteral("PrintLabels"));
    c.arg(QStringLiteral("Token"), Token).arrayArg(QStringLiteral("BarCodes"), BarCodes, QStringLiteral("string"));
    return call(c).value<QByteArray>(result(c.operation()));
}

QByteArray IntegrationServiceSoap::PrintSummary(const QString& Token, int OrderId) {
    SoapCall c(QStringLiteral("PrintSummary"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("OrderId"), OrderId);
    return call(c).value<QByteArray>(result(c.operation()));
}

ArrayOfAwb IntegrationServiceSoap::GetCurrentOrder(const QString& Token, const SoapField<int>& LocationId) {
    SoapCall c(QStringLiteral("GetCurrentOrder"));
    c.arg(QStringLiteral("Token"), Token);
    nilArg(c, QStringLiteral("LocationId"), LocationId);
    return call(c).reader().array<Awb>(result(c.operation()));
}

ArrayOfAwbOrder IntegrationServiceSoap::GetCurrentOrders(const QString& Token) {
    SoapCall c(QStringLiteral("GetCurrentOrders"));
    c.arg(QStringLiteral("Token"), Token);
    return call(c).reader().array<AwbOrder>(result(c.operation()));
}

ArrayOfAwbOrder IntegrationServiceSoap::GetOrderHistory(const QString& Token, int ItemsPerPage, int PageNumber,
                                                        const SoapField<int>& LocationId) {
    SoapCall c(QStringLiteral("GetOrderHistory"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("ItemsPerPage"), ItemsPerPage);
    c.arg(QStringLiteral("PageNumber"), PageNumber);
    nilArg(c, QStringLiteral("LocationId"), LocationId);
    return call(c).reader().array<AwbOrder>(result(c.operation()));
}

ArrayOfAwb IntegrationServiceSoap::GetAwbsByOrderId(const QString& Token, int OrderId) {
    SoapCall c(QStringLiteral("GetAwbsByOrderId"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("OrderId"), OrderId);
    return call(c).reader().array<Awb>(result(c.operation()));
}

Awb IntegrationServiceSoap::GetAwbByBarcode(const QString& Token, const QString& BarCode) {
    SoapCall c(QStringLiteral("GetAwbByBarcode"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("BarCode"), BarCode);
    return call(c).value<Awb>(result(c.operation()));
}

ArrayOfArrayOfPackage IntegrationServiceSoap::GetAwbTrace(const QString& Token, const ArrayOfString& BarCodes) {
    SoapCall c(QStringLiteral("GetAwbTrace"));
    c.arg(QStringLiteral("Token"), Token).arrayArg(QStringLiteral("BarCodes"), BarCodes, QStringLiteral("string"));
    const kvo::net::SoapResponse resp = call(c);
    ArrayOfArrayOfPackage out;
    const kvo::net::XmlNode list = resp.part(result(c.operation()));
    if (list.isNull()) return out;
    for (const kvo::net::XmlNode& inner : list.childElements(QStringLiteral("ArrayOfPackage"))) {
        ArrayOfPackage packages;
        for (const kvo::net::XmlNode& p : inner.childElements(QStringLiteral("Package")))
            packages.append(SoapReader(p, resp.body()).decode<Package_>(p));
        out.append(packages);
    }
    return out;
}

}  // namespace IntegrationService
