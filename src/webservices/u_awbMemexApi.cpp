#include "webservices/u_awbMemexApi.h"

#include "platform/net/errors.h"

namespace api {

namespace {

const QString kNullDateTime = QStringLiteral("0001-01-01T00:00:00");

template <class E>
void enumValue(SoapWriter& w, const QString& name, E e) {
    w.value(name, enumNames(e).value(int(e)));
}

template <class E>
E readEnum(const SoapReader& r, const QString& name, E fallback) {
    if (!r.has(name)) return fallback;
    const QString t = r.value<QString>(name).trimmed();
    const int i = enumNames(fallback).indexOf(t);
    if (i < 0) throw kvo::net::NetError(QStringLiteral("Valoare necunoscuta \"%1\" pentru %2 in raspunsul Memex.").arg(t, name));
    return E(i);
}

void dateTime(SoapWriter& w, const QString& name, const QDateTime& v) {
    w.startElement(name);
    w.text(v.isValid() ? kvo::net::SoapTraits<QDateTime>::toText(v) : kNullDateTime);
    w.endElement();
}

QDateTime readDateTime(const SoapReader& r, const QString& name) {
    const QString t = r.value<QString>(name).trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1String("0001-01-01"))) return {};
    return kvo::net::SoapTraits<QDateTime>::fromText(t);
}

template <class T>
void optArray(SoapWriter& w, const QString& name, const SoapField<QList<T>>& f, const QString& item) {
    if (f.isAssigned()) w.array(name, f.value(), item);
}

template <class T>
void readOptArray(const SoapReader& r, const QString& name, SoapField<QList<T>>& f) {
    if (r.has(name)) f = r.array<T>(name);
}

}  // namespace

QStringList enumNames(PointType) {
    return {QStringLiteral("Unknown"), QStringLiteral("MOB"), QStringLiteral("PSD"), QStringLiteral("PSP"),
            QStringLiteral("PPP"), QStringLiteral("PSF")};
}
QStringList enumNames(ReportFormat) { return {QStringLiteral("CSV")}; }
QStringList enumNames(LabelImageFormat) {
    return {QStringLiteral("PDF"), QStringLiteral("ZPL"), QStringLiteral("GIF"), QStringLiteral("EPL"), QStringLiteral("PDFA4")};
}
QStringList enumNames(CurrencyCode) { return {QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD")}; }
QStringList enumNames(PurposeOfShipmentType) {
    return {QStringLiteral("GIFT"), QStringLiteral("NOT_SOLD"), QStringLiteral("PERSONAL_EFFECTS"),
            QStringLiteral("REPAIR_AND_RETURN"), QStringLiteral("SAMPLE"), QStringLiteral("SOLD")};
}
QStringList enumNames(ParcelType) {
    return {QStringLiteral("Envelope"), QStringLiteral("Package"), QStringLiteral("EXPM"), QStringLiteral("EXPD"),
            QStringLiteral("Palette")};
}

kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap12;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = true;
    b.soapAction = kNamespace + QStringLiteral("%operationName%");
    return b;
}

#define F(name) QStringLiteral(name)

void AuthToken::writeSoapFields(SoapWriter& w) const {
    w.field(F("UserName"), UserName);
    w.field(F("Password"), Password);
}
void AuthToken::readSoapFields(const SoapReader& r) {
    r.field(F("UserName"), UserName);
    r.field(F("Password"), Password);
}

void Location::writeSoapFields(SoapWriter& w) const {
    w.field(F("PointId"), PointId);
    w.field(F("Name"), Name_);
    w.field(F("Address"), Address);
    w.field(F("City"), City);
    w.field(F("PostCode"), PostCode);
    w.field(F("CountryCode"), CountryCode);
    w.field(F("Person"), Person);
    w.field(F("Contact"), Contact);
    w.field(F("Email"), Email);
    w.field(F("IsPrivatePerson"), IsPrivatePerson);
}
void Location::readSoapFields(const SoapReader& r) {
    r.field(F("PointId"), PointId);
    r.field(F("Name"), Name_);
    r.field(F("Address"), Address);
    r.field(F("City"), City);
    r.field(F("PostCode"), PostCode);
    r.field(F("CountryCode"), CountryCode);
    r.field(F("Person"), Person);
    r.field(F("Contact"), Contact);
    r.field(F("Email"), Email);
    r.field(F("IsPrivatePerson"), IsPrivatePerson);
}

void COD::writeSoapFields(SoapWriter& w) const {
    w.field(F("Amount"), Amount);
    w.field(F("RetAccountNo"), RetAccountNo);
}
void COD::readSoapFields(const SoapReader& r) {
    r.field(F("Amount"), Amount);
    r.field(F("RetAccountNo"), RetAccountNo);
}

void USorCA::writeSoapFields(SoapWriter& w) const { w.field(F("StateCode"), StateCode); }
void USorCA::readSoapFields(const SoapReader& r) { r.field(F("StateCode"), StateCode); }

void NoEu::writeSoapFields(SoapWriter& w) const {
    w.field(F("CustomsValue"), CustomsValue);
    enumValue(w, F("CurrencyCode"), CurrencyCode_);
    w.field(F("CountryCode"), CountryCode);
    enumValue(w, F("PurposeOfShipment"), PurposeOfShipment);
    w.field(F("ItemsCount"), ItemsCount);
}
void NoEu::readSoapFields(const SoapReader& r) {
    r.field(F("CustomsValue"), CustomsValue);
    CurrencyCode_ = readEnum(r, F("CurrencyCode"), CurrencyCode_);
    r.field(F("CountryCode"), CountryCode);
    PurposeOfShipment = readEnum(r, F("PurposeOfShipment"), PurposeOfShipment);
    r.field(F("ItemsCount"), ItemsCount);
}

void Parcel::writeSoapFields(SoapWriter& w) const {
    enumValue(w, F("Type"), Type_);
    w.field(F("Weight"), Weight);
    w.field(F("D"), D);
    w.field(F("W"), W);
    w.field(F("S"), S);
    w.field(F("IsNST"), IsNST);
}
void Parcel::readSoapFields(const SoapReader& r) {
    Type_ = readEnum(r, F("Type"), Type_);
    r.field(F("Weight"), Weight);
    r.field(F("D"), D);
    r.field(F("W"), W);
    r.field(F("S"), S);
    r.field(F("IsNST"), IsNST);
}

void AdditionalService::writeSoapFields(SoapWriter& w) const { w.field(F("Code"), Code); }
void AdditionalService::readSoapFields(const SoapReader& r) { r.field(F("Code"), Code); }

void ShipmentRequest::writeSoapFields(SoapWriter& w) const {
    w.value(F("ServiceId"), ServiceId);
    w.field(F("ShipFrom"), ShipFrom);
    w.field(F("ShipTo"), ShipTo);
    optArray(w, F("Parcels"), Parcels, F("Parcel"));
    w.field(F("COD"), COD_);
    w.field(F("InsuranceAmount"), InsuranceAmount);
    w.field(F("NoEu"), NoEu_);
    w.field(F("USorCA"), USorCA_);
    optArray(w, F("AdditionalServices"), AdditionalServices, F("AdditionalService"));
    enumValue(w, F("LabelFormat"), LabelFormat);
    w.field(F("LoyaltyCardNo"), LoyaltyCardNo);
    w.field(F("RebateCoupon"), RebateCoupon);
    w.field(F("ContentDescription"), ContentDescription);
    w.field(F("MPK"), MPK);
    w.field(F("ReferenceNumber"), ReferenceNumber);
}
void ShipmentRequest::readSoapFields(const SoapReader& r) {
    ServiceId = r.value<int>(F("ServiceId"));
    r.field(F("ShipFrom"), ShipFrom);
    r.field(F("ShipTo"), ShipTo);
    readOptArray(r, F("Parcels"), Parcels);
    r.field(F("COD"), COD_);
    r.field(F("InsuranceAmount"), InsuranceAmount);
    r.field(F("NoEu"), NoEu_);
    r.field(F("USorCA"), USorCA_);
    readOptArray(r, F("AdditionalServices"), AdditionalServices);
    LabelFormat = readEnum(r, F("LabelFormat"), LabelFormat);
    r.field(F("LoyaltyCardNo"), LoyaltyCardNo);
    r.field(F("RebateCoupon"), RebateCoupon);
    r.field(F("ContentDescription"), ContentDescription);
    r.field(F("MPK"), MPK);
    r.field(F("ReferenceNumber"), ReferenceNumber);
}

void GetLabelRequest::writeSoapFields(SoapWriter& w) const {
    optArray(w, F("PackageNo"), PackageNo, F("string"));
    enumValue(w, F("LabelFormat"), LabelFormat);
}
void GetLabelRequest::readSoapFields(const SoapReader& r) {
    readOptArray(r, F("PackageNo"), PackageNo);
    LabelFormat = readEnum(r, F("LabelFormat"), LabelFormat);
}

void GetReturnLabelRequest::writeSoapFields(SoapWriter& w) const {
    optArray(w, F("PackageNo"), PackageNo, F("string"));
    w.value(F("ConsolidateLabels"), ConsolidateLabels);
    enumValue(w, F("Format"), Format);
}
void GetReturnLabelRequest::readSoapFields(const SoapReader& r) {
    readOptArray(r, F("PackageNo"), PackageNo);
    ConsolidateLabels = r.value<bool>(F("ConsolidateLabels"));
    Format = readEnum(r, F("Format"), Format);
}

void CancelShipmentRequest::writeSoapFields(SoapWriter& w) const { optArray(w, F("PackageNo"), PackageNo, F("string")); }
void CancelShipmentRequest::readSoapFields(const SoapReader& r) { readOptArray(r, F("PackageNo"), PackageNo); }

void GetManifestRequest::writeSoapFields(SoapWriter& w) const { optArray(w, F("PackageNo"), PackageNo, F("string")); }
void GetManifestRequest::readSoapFields(const SoapReader& r) { readOptArray(r, F("PackageNo"), PackageNo); }

void GetAvailableServicesRequest::writeSoapFields(SoapWriter& w) const {
    w.field(F("ReadyDate"), ReadyDate);
    w.field(F("ShipFrom"), ShipFrom);
    w.field(F("ShipTo"), ShipTo);
    optArray(w, F("Parcels"), Parcels, F("Parcel"));
    w.field(F("COD"), COD_);
    w.field(F("InsuranceAmount"), InsuranceAmount);
    optArray(w, F("AdditionalServices"), AdditionalServices, F("AdditionalService"));
}
void GetAvailableServicesRequest::readSoapFields(const SoapReader& r) {
    r.field(F("ReadyDate"), ReadyDate);
    r.field(F("ShipFrom"), ShipFrom);
    r.field(F("ShipTo"), ShipTo);
    readOptArray(r, F("Parcels"), Parcels);
    r.field(F("COD"), COD_);
    r.field(F("InsuranceAmount"), InsuranceAmount);
    readOptArray(r, F("AdditionalServices"), AdditionalServices);
}

void GetAvailablePickupsRequest::writeSoapFields(SoapWriter& w) const {
    w.field(F("PickupLocation"), PickupLocation);
    optArray(w, F("PackageNo"), PackageNo, F("string"));
    optArray(w, F("Parcels"), Parcels, F("Parcel"));
}
void GetAvailablePickupsRequest::readSoapFields(const SoapReader& r) {
    r.field(F("PickupLocation"), PickupLocation);
    readOptArray(r, F("PackageNo"), PackageNo);
    readOptArray(r, F("Parcels"), Parcels);
}

void CallPickupRequest::writeSoapFields(SoapWriter& w) const {
    w.field(F("PickupLocation"), PickupLocation);
    w.field(F("ReadyDate"), ReadyDate);
    w.field(F("MaxPickupDate"), MaxPickupDate);
    optArray(w, F("PackageNo"), PackageNo, F("string"));
    optArray(w, F("Parcels"), Parcels, F("Parcel"));
    w.field(F("TotalWeight"), TotalWeight);
    w.field(F("TotalQuantity"), TotalQuantity);
}
void CallPickupRequest::readSoapFields(const SoapReader& r) {
    r.field(F("PickupLocation"), PickupLocation);
    r.field(F("ReadyDate"), ReadyDate);
    r.field(F("MaxPickupDate"), MaxPickupDate);
    readOptArray(r, F("PackageNo"), PackageNo);
    readOptArray(r, F("Parcels"), Parcels);
    r.field(F("TotalWeight"), TotalWeight);
    r.field(F("TotalQuantity"), TotalQuantity);
}

void GetCodReportRequest::writeSoapFields(SoapWriter& w) const {
    enumValue(w, F("Format"), Format);
    dateTime(w, F("StartDate"), StartDate);
    dateTime(w, F("EndDate"), EndDate);
}
void GetCodReportRequest::readSoapFields(const SoapReader& r) {
    Format = readEnum(r, F("Format"), Format);
    StartDate = readDateTime(r, F("StartDate"));
    EndDate = readDateTime(r, F("EndDate"));
}

void Response::writeSoapFields(SoapWriter& w) const {
    w.field(F("responseCode"), responseCode);
    w.field(F("responseDescription"), responseDescription);
}
void Response::readSoapFields(const SoapReader& r) {
    r.field(F("responseCode"), responseCode);
    r.field(F("responseDescription"), responseDescription);
}

void Label_::writeSoapFields(SoapWriter& w) const {
    w.field(F("ParcelID"), ParcelID);
    enumValue(w, F("MimeFormat"), MimeFormat);
    w.field(F("MimeData"), MimeData);
}
void Label_::readSoapFields(const SoapReader& r) {
    r.field(F("ParcelID"), ParcelID);
    MimeFormat = readEnum(r, F("MimeFormat"), MimeFormat);
    r.field(F("MimeData"), MimeData);
}

void CreateShipmentResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    w.field(F("PackageNo"), PackageNo);
    optArray(w, F("ParcelData"), ParcelData, F("Label"));
}
void CreateShipmentResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    r.field(F("PackageNo"), PackageNo);
    readOptArray(r, F("ParcelData"), ParcelData);
}

void GetLabelResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    optArray(w, F("LabelData"), LabelData, F("Label"));
}
void GetLabelResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    readOptArray(r, F("LabelData"), LabelData);
}

void GetReturnLabelResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    optArray(w, F("LabelData"), LabelData, F("Label"));
}
void GetReturnLabelResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    readOptArray(r, F("LabelData"), LabelData);
}

void OrderStatus::writeSoapFields(SoapWriter& w) const {
    w.field(F("PackageNo"), PackageNo);
    w.field(F("Code"), Code);
    w.field(F("Description"), Description);
    w.field(F("DescriptionEN"), DescriptionEN);
    dateTime(w, F("EventTimestamp"), EventTimestamp);
    w.field(F("EventParam"), EventParam);
}
void OrderStatus::readSoapFields(const SoapReader& r) {
    r.field(F("PackageNo"), PackageNo);
    r.field(F("Code"), Code);
    r.field(F("Description"), Description);
    r.field(F("DescriptionEN"), DescriptionEN);
    EventTimestamp = readDateTime(r, F("EventTimestamp"));
    r.field(F("EventParam"), EventParam);
}

void Carrier::writeSoapFields(SoapWriter& w) const {
    w.field(F("CarrierName"), CarrierName);
    w.field(F("CarrierNumber"), CarrierNumber);
}
void Carrier::readSoapFields(const SoapReader& r) {
    r.field(F("CarrierName"), CarrierName);
    r.field(F("CarrierNumber"), CarrierNumber);
}

void GetTrackingResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    optArray(w, F("Status"), Status, F("OrderStatus"));
    dateTime(w, F("DatePicked"), DatePicked);
    dateTime(w, F("DateDelivered"), DateDelivered);
    w.field(F("CurrentStatus"), CurrentStatus);
    w.field(F("Recipient"), Recipient);
    w.field(F("Carrier"), Carrier_);
}
void GetTrackingResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    readOptArray(r, F("Status"), Status);
    DatePicked = readDateTime(r, F("DatePicked"));
    DateDelivered = readDateTime(r, F("DateDelivered"));
    r.field(F("CurrentStatus"), CurrentStatus);
    r.field(F("Recipient"), Recipient);
    r.field(F("Carrier"), Carrier_);
}

void Service::writeSoapFields(SoapWriter& w) const {
    w.field(F("ID"), ID);
    w.field(F("Name"), Name_);
    w.field(F("Price"), Price);
}
void Service::readSoapFields(const SoapReader& r) {
    r.field(F("ID"), ID);
    r.field(F("Name"), Name_);
    r.field(F("Price"), Price);
}

void GetAvailableServicesResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    optArray(w, F("AvailableServices"), AvailableServices, F("Service"));
}
void GetAvailableServicesResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    readOptArray(r, F("AvailableServices"), AvailableServices);
}

void AvailablePickupDay::writeSoapFields(SoapWriter& w) const {
    dateTime(w, F("Date"), Date);
    dateTime(w, F("MinReadyDate"), MinReadyDate);
    dateTime(w, F("MaxPickupDate"), MaxPickupDate);
    w.value(F("MinimumInterval"), MinimumInterval);
}
void AvailablePickupDay::readSoapFields(const SoapReader& r) {
    Date = readDateTime(r, F("Date"));
    MinReadyDate = readDateTime(r, F("MinReadyDate"));
    MaxPickupDate = readDateTime(r, F("MaxPickupDate"));
    MinimumInterval = r.value<int>(F("MinimumInterval"));
}

void GetAvailablePickupsResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    optArray(w, F("AvailablePickupDays"), AvailablePickupDays, F("AvailablePickupDay"));
}
void GetAvailablePickupsResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    readOptArray(r, F("AvailablePickupDays"), AvailablePickupDays);
}

void CallPickupResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    w.field(F("PickupNo"), PickupNo);
}
void CallPickupResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    r.field(F("PickupNo"), PickupNo);
}

void GetManifestResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    w.field(F("MimeFormat"), MimeFormat);
    w.field(F("MimeData"), MimeData);
}
void GetManifestResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    r.field(F("MimeFormat"), MimeFormat);
    r.field(F("MimeData"), MimeData);
}

void GetCodReportResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    enumValue(w, F("MimeFormat"), MimeFormat);
    w.field(F("MimeData"), MimeData);
}
void GetCodReportResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    MimeFormat = readEnum(r, F("MimeFormat"), MimeFormat);
    r.field(F("MimeData"), MimeData);
}

void Point::writeSoapFields(SoapWriter& w) const {
    w.value(F("Id"), Id);
    w.field(F("ExternalId"), ExternalId);
    w.field(F("PostalCode"), PostalCode);
    w.field(F("AddressLine"), AddressLine);
    w.field(F("Name"), Name_);
    w.field(F("Province"), Province);
    w.field(F("District"), District);
    w.field(F("City"), City);
    w.value(F("Longitude"), Longitude);
    w.value(F("Latitude"), Latitude);
    enumValue(w, F("PointType"), PointType_);
    w.field(F("OpenHoursMoStart"), OpenHoursMoStart);
    w.field(F("OpenHoursMoEnd"), OpenHoursMoEnd);
    w.field(F("OpenHoursTuStart"), OpenHoursTuStart);
    w.field(F("OpenHoursTuEnd"), OpenHoursTuEnd);
    w.field(F("OpenHoursWeStart"), OpenHoursWeStart);
    w.field(F("OpenHoursWeEnd"), OpenHoursWeEnd);
    w.field(F("OpenHoursThStart"), OpenHoursThStart);
    w.field(F("OpenHoursThEnd"), OpenHoursThEnd);
    w.field(F("OpenHoursFrStart"), OpenHoursFrStart);
    w.field(F("OpenHoursFrEnd"), OpenHoursFrEnd);
    w.field(F("OpenHoursSaStart"), OpenHoursSaStart);
    w.field(F("OpenHoursSaEnd"), OpenHoursSaEnd);
    w.field(F("OpenHoursSuStart"), OpenHoursSuStart);
    w.field(F("OpenHoursSuEnd"), OpenHoursSuEnd);
    w.value(F("IsDeleted"), IsDeleted);
    w.field(F("DestinationCode"), DestinationCode);
    w.field(F("PSD"), PSD);
    w.value(F("Available"), Available);
    w.value(F("CashOnDelivery"), CashOnDelivery);
    w.field(F("Location"), Location_);
    w.value(F("Overloaded"), Overloaded);
}
void Point::readSoapFields(const SoapReader& r) {
    Id = r.value<int>(F("Id"));
    r.field(F("ExternalId"), ExternalId);
    r.field(F("PostalCode"), PostalCode);
    r.field(F("AddressLine"), AddressLine);
    r.field(F("Name"), Name_);
    r.field(F("Province"), Province);
    r.field(F("District"), District);
    r.field(F("City"), City);
    if (r.has(F("Longitude"))) Longitude = r.value<XsDecimal>(F("Longitude"));
    if (r.has(F("Latitude"))) Latitude = r.value<XsDecimal>(F("Latitude"));
    PointType_ = readEnum(r, F("PointType"), PointType_);
    r.field(F("OpenHoursMoStart"), OpenHoursMoStart);
    r.field(F("OpenHoursMoEnd"), OpenHoursMoEnd);
    r.field(F("OpenHoursTuStart"), OpenHoursTuStart);
    r.field(F("OpenHoursTuEnd"), OpenHoursTuEnd);
    r.field(F("OpenHoursWeStart"), OpenHoursWeStart);
    r.field(F("OpenHoursWeEnd"), OpenHoursWeEnd);
    r.field(F("OpenHoursThStart"), OpenHoursThStart);
    r.field(F("OpenHoursThEnd"), OpenHoursThEnd);
    r.field(F("OpenHoursFrStart"), OpenHoursFrStart);
    r.field(F("OpenHoursFrEnd"), OpenHoursFrEnd);
    r.field(F("OpenHoursSaStart"), OpenHoursSaStart);
    r.field(F("OpenHoursSaEnd"), OpenHoursSaEnd);
    r.field(F("OpenHoursSuStart"), OpenHoursSuStart);
    r.field(F("OpenHoursSuEnd"), OpenHoursSuEnd);
    IsDeleted = r.value<bool>(F("IsDeleted"));
    r.field(F("DestinationCode"), DestinationCode);
    r.field(F("PSD"), PSD);
    Available = r.value<bool>(F("Available"));
    CashOnDelivery = r.value<bool>(F("CashOnDelivery"));
    r.field(F("Location"), Location_);
    Overloaded = r.value<bool>(F("Overloaded"));
}

void GetPointsListResponse::writeSoapFields(SoapWriter& w) const {
    Response::writeSoapFields(w);
    optArray(w, F("Points"), Points, F("Point"));
    dateTime(w, F("LastSynchronization"), LastSynchronization);
}
void GetPointsListResponse::readSoapFields(const SoapReader& r) {
    Response::readSoapFields(r);
    readOptArray(r, F("Points"), Points);
    LastSynchronization = readDateTime(r, F("LastSynchronization"));
}

// ---- operations ------------------------------------------------------------------

const QList<OperationInfo>& operations() {
    static const QList<OperationInfo> ops = {
        {F("GetTracking"), F("packageNo")},
        {F("CreateShipment"), F("shipmentRequest")},
        {F("GetLabel"), F("getLabelRequest")},
        {F("GetAvailableServices"), F("getAvailableServicesRequest")},
        {F("CallPickup"), F("callPickupRequest")},
        {F("GetManifest"), F("getManifestRequest")},
        {F("CancelShipment"), F("cancelShipmentRequest")},
        {F("GetAvailablePickups"), F("getAvailablePickupsRequest")},
        {F("GetReturnLabel"), F("getReturnLabelRequest")},
        {F("GetCodReport"), F("getCodReportRequest")},
        {F("GetPointsList"), QString()},
    };
    return ops;
}

ServiceObjectSoap::ServiceObjectSoap(kvo::net::SoapClient& proxy) : proxy_(proxy) {}

template <class R, class A>
R ServiceObjectSoap::call(const QString& operation, const AuthToken& token, const QString& parameter, const A* arg) {
    kvo::net::SoapCall c(operation);
    c.arg(F("token"), token);
    if (arg) c.arg(parameter, *arg);
    proxy_.setBinding(binding());
    const kvo::net::SoapResponse resp = proxy_.invoke(c);
    R out;
    const kvo::net::XmlNode result = resp.part(operation + F("Result"));
    if (!result.isNull()) out = resp.reader().decode<R>(result);
    return out;
}

GetTrackingResponse ServiceObjectSoap::GetTracking(const AuthToken& token, const QString& packageNo) {
    return call<GetTrackingResponse>(F("GetTracking"), token, F("packageNo"), &packageNo);
}
CreateShipmentResponse ServiceObjectSoap::CreateShipment(const AuthToken& token, const ShipmentRequest& a) {
    return call<CreateShipmentResponse>(F("CreateShipment"), token, F("shipmentRequest"), &a);
}
GetLabelResponse ServiceObjectSoap::GetLabel(const AuthToken& token, const GetLabelRequest& a) {
    return call<GetLabelResponse>(F("GetLabel"), token, F("getLabelRequest"), &a);
}
GetAvailableServicesResponse ServiceObjectSoap::GetAvailableServices(const AuthToken& token,
                                                                     const GetAvailableServicesRequest& a) {
    return call<GetAvailableServicesResponse>(F("GetAvailableServices"), token, F("getAvailableServicesRequest"), &a);
}
CallPickupResponse ServiceObjectSoap::CallPickup(const AuthToken& token, const CallPickupRequest& a) {
    return call<CallPickupResponse>(F("CallPickup"), token, F("callPickupRequest"), &a);
}
GetManifestResponse ServiceObjectSoap::GetManifest(const AuthToken& token, const GetManifestRequest& a) {
    return call<GetManifestResponse>(F("GetManifest"), token, F("getManifestRequest"), &a);
}
CancelShipmentResponse ServiceObjectSoap::CancelShipment(const AuthToken& token, const CancelShipmentRequest& a) {
    return call<CancelShipmentResponse>(F("CancelShipment"), token, F("cancelShipmentRequest"), &a);
}
GetAvailablePickupsResponse ServiceObjectSoap::GetAvailablePickups(const AuthToken& token,
                                                                   const GetAvailablePickupsRequest& a) {
    return call<GetAvailablePickupsResponse>(F("GetAvailablePickups"), token, F("getAvailablePickupsRequest"), &a);
}
GetReturnLabelResponse ServiceObjectSoap::GetReturnLabel(const AuthToken& token, const GetReturnLabelRequest& a) {
    return call<GetReturnLabelResponse>(F("GetReturnLabel"), token, F("getReturnLabelRequest"), &a);
}
GetCodReportResponse ServiceObjectSoap::GetCodReport(const AuthToken& token, const GetCodReportRequest& a) {
    return call<GetCodReportResponse>(F("GetCodReport"), token, F("getCodReportRequest"), &a);
}
GetPointsListResponse ServiceObjectSoap::GetPointsList(const AuthToken& token) {
    return call<GetPointsListResponse, QString>(F("GetPointsList"), token, QString(), nullptr);
}

#undef F

}  // namespace api
