/*
 * Translates the Memex service's types to and from SOAP XML and runs its operations. The field
 * lists tie each structure's members to element names, and enumerations travel as the text found
 * in enumNames at the position of their value. Every ServiceObjectSoap method passes its operation
 * name, parameter name and request to the template call(), which sends the token first and decodes
 * the "<operation>Result" element into the response type. Errors reported inside a response are
 * left to the caller, who has to look at responseCode.
 */
#include "webservices/u_awbMemexApi.h"

#include "platform/net/errors.h"
#include "webservices/u_awbSoapFields.h"

namespace api {

using namespace kvo::awb::soapfields;

namespace {

// The enumeration's value is used as an index into its name list, so the list must keep the order
// of the enumeration. A value outside the list is written as an empty text, since
// QStringList::value returns a default there instead of failing.
template <class E>
void enumValue(SoapWriter& w, const QString& name, E e) {
    w.value(name, enumNames(e).value(int(e)));
}

// The reverse of enumValue: the position of the name becomes the value, so "Package" at index 1
// gives ParcelType(1). An absent element gives the fallback. An element that is present must match
// a listed name exactly, letter case included, after trimming; otherwise NetError is raised and
// the whole reply fails to decode.
template <class E>
E readEnum(const SoapReader& r, const QString& name, E fallback) {
    if (!r.has(name)) return fallback;
    const QString t = r.value<QString>(name).trimmed();
    const int i = enumNames(fallback).indexOf(t);
    if (i < 0) throw kvo::net::NetError(QStringLiteral("Valoare necunoscuta \"%1\" pentru %2 in raspunsul Memex.").arg(t, name));
    return E(i);
}

// A field of an enumeration type: its name in the service's list (enumNames).
struct AsEnum {
    template <class I> static void write(SoapWriter& w, const I& i) { enumValue(w, i.name, i.member); }
    // The member's current value serves as the fallback, so an absent element leaves it as it was.
    template <class I> static void read(const SoapReader& r, const I& i) { i.member = readEnum(r, i.name, i.member); }
};

}  // namespace

// The argument only selects the overload and its value is ignored. In all these lists position is
// meaning: inserting a name in the middle shifts the value of every later one, so a new name must
// go where the enumeration has its new value.
QStringList enumNames(PointType) {
    return {QStringLiteral("Unknown"), QStringLiteral("MOB"), QStringLiteral("PSD"), QStringLiteral("PSP"),
            QStringLiteral("PPP"), QStringLiteral("PSF")};
}
QStringList enumNames(ReportFormat) { return {QStringLiteral("CSV")}; }
// Shared by requests and replies: LabelFormat is written with these names and a label's MimeFormat
// is read with them, so a reply naming another format raises NetError.
QStringList enumNames(LabelImageFormat) {
    return {QStringLiteral("PDF"), QStringLiteral("ZPL"), QStringLiteral("GIF"), QStringLiteral("EPL"), QStringLiteral("PDFA4")};
}
QStringList enumNames(CurrencyCode) { return {QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD")}; }
QStringList enumNames(PurposeOfShipmentType) {
    return {QStringLiteral("GIFT"), QStringLiteral("NOT_SOLD"), QStringLiteral("PERSONAL_EFFECTS"),
            QStringLiteral("REPAIR_AND_RETURN"), QStringLiteral("SAMPLE"), QStringLiteral("SOLD")};
}
// The positions run from Envelope at 0 to Palette at 4. createShipment sends ParcelType::Package_,
// which has to stay at the position of "Package".
QStringList enumNames(ParcelType) {
    return {QStringLiteral("Envelope"), QStringLiteral("Package"), QStringLiteral("EXPM"), QStringLiteral("EXPD"),
            QStringLiteral("Palette")};
}

// SOAP 1.2, with an action made of the namespace followed directly by the operation's name, with
// no separator added here.
kvo::net::SoapBinding binding() { return soap12Binding(kNamespace, kNamespace + QStringLiteral("%operationName%")); }

// Takes string literals only, because QStringLiteral builds its data at compile time. Undefined
// again at the end, as so short a macro name could clash with other code.
#define F(name) QStringLiteral(name)

// FM derives element name and member from one identifier; where they differ, as with "Name" and
// Name_, both are spelled out. In the lists below arr also names the element of each item,
// as<AsEnum> goes through the name lists above, and SOAP_FIELDS_AFTER adds a type's own fields to
// those of Response. Renaming a member used with FM changes the element name on the wire.
SOAP_FIELDS(AuthToken, fld(FM(UserName)), fld(FM(Password)))

SOAP_FIELDS(Location, fld(FM(PointId)), fld(F("Name"), m.Name_), fld(FM(Address)), fld(FM(City)), fld(FM(PostCode)),
    fld(FM(CountryCode)), fld(FM(Person)), fld(FM(Contact)), fld(FM(Email)), fld(FM(IsPrivatePerson)))

SOAP_FIELDS(COD, fld(FM(Amount)), fld(FM(RetAccountNo)))

SOAP_FIELDS(USorCA, fld(FM(StateCode)))

SOAP_FIELDS(NoEu, fld(FM(CustomsValue)), as<AsEnum>(F("CurrencyCode"), m.CurrencyCode_), fld(FM(CountryCode)),
    as<AsEnum>(FM(PurposeOfShipment)), fld(FM(ItemsCount)))

SOAP_FIELDS(Parcel, as<AsEnum>(F("Type"), m.Type_), fld(FM(Weight)), fld(FM(D)), fld(FM(W)), fld(FM(S)), fld(FM(IsNST)))

SOAP_FIELDS(AdditionalService, fld(FM(Code)))

SOAP_FIELDS(ShipmentRequest, val<int>(FM(ServiceId)), fld(FM(ShipFrom)), fld(FM(ShipTo)), arr(FM(Parcels), F("Parcel")),
    fld(F("COD"), m.COD_), fld(FM(InsuranceAmount)), fld(F("NoEu"), m.NoEu_), fld(F("USorCA"), m.USorCA_),
    arr(FM(AdditionalServices), F("AdditionalService")), as<AsEnum>(FM(LabelFormat)), fld(FM(LoyaltyCardNo)),
    fld(FM(RebateCoupon)), fld(FM(ContentDescription)), fld(FM(MPK)), fld(FM(ReferenceNumber)))

SOAP_FIELDS(GetLabelRequest, arr(FM(PackageNo), F("string")), as<AsEnum>(FM(LabelFormat)))

SOAP_FIELDS(GetReturnLabelRequest, arr(FM(PackageNo), F("string")), val<bool>(FM(ConsolidateLabels)), as<AsEnum>(FM(Format)))

SOAP_FIELDS(CancelShipmentRequest, arr(FM(PackageNo), F("string")))

SOAP_FIELDS(GetManifestRequest, arr(FM(PackageNo), F("string")))

SOAP_FIELDS(GetAvailableServicesRequest, fld(FM(ReadyDate)), fld(FM(ShipFrom)), fld(FM(ShipTo)),
    arr(FM(Parcels), F("Parcel")), fld(F("COD"), m.COD_), fld(FM(InsuranceAmount)),
    arr(FM(AdditionalServices), F("AdditionalService")))

SOAP_FIELDS(GetAvailablePickupsRequest, fld(FM(PickupLocation)), arr(FM(PackageNo), F("string")),
    arr(FM(Parcels), F("Parcel")))

SOAP_FIELDS(CallPickupRequest, fld(FM(PickupLocation)), fld(FM(ReadyDate)), fld(FM(MaxPickupDate)),
    arr(FM(PackageNo), F("string")), arr(FM(Parcels), F("Parcel")), fld(FM(TotalWeight)), fld(FM(TotalQuantity)))

SOAP_FIELDS(GetCodReportRequest, as<AsEnum>(FM(Format)), dt(FM(StartDate)), dt(FM(EndDate)))

SOAP_FIELDS(Response, fld(FM(responseCode)), fld(FM(responseDescription)))

SOAP_FIELDS(Label_, fld(FM(ParcelID)), as<AsEnum>(FM(MimeFormat)), fld(FM(MimeData)))

SOAP_FIELDS_AFTER(CreateShipmentResponse, Response, fld(FM(PackageNo)), arr(FM(ParcelData), F("Label")))

SOAP_FIELDS_AFTER(GetLabelResponse, Response, arr(FM(LabelData), F("Label")))

SOAP_FIELDS_AFTER(GetReturnLabelResponse, Response, arr(FM(LabelData), F("Label")))

SOAP_FIELDS(OrderStatus, fld(FM(PackageNo)), fld(FM(Code)), fld(FM(Description)), fld(FM(DescriptionEN)),
    dt(FM(EventTimestamp)), fld(FM(EventParam)))

SOAP_FIELDS(Carrier, fld(FM(CarrierName)), fld(FM(CarrierNumber)))

SOAP_FIELDS_AFTER(GetTrackingResponse, Response, arr(FM(Status), F("OrderStatus")), dt(FM(DatePicked)),
    dt(FM(DateDelivered)), fld(FM(CurrentStatus)), fld(FM(Recipient)), fld(F("Carrier"), m.Carrier_))

SOAP_FIELDS(Service, fld(FM(ID)), fld(F("Name"), m.Name_), fld(FM(Price)))

SOAP_FIELDS_AFTER(GetAvailableServicesResponse, Response, arr(FM(AvailableServices), F("Service")))

SOAP_FIELDS(AvailablePickupDay, dt(FM(Date)), dt(FM(MinReadyDate)), dt(FM(MaxPickupDate)),
    val<int>(FM(MinimumInterval)))

SOAP_FIELDS_AFTER(GetAvailablePickupsResponse, Response, arr(FM(AvailablePickupDays), F("AvailablePickupDay")))

SOAP_FIELDS_AFTER(CallPickupResponse, Response, fld(FM(PickupNo)))

SOAP_FIELDS_AFTER(GetManifestResponse, Response, fld(FM(MimeFormat)), fld(FM(MimeData)))

SOAP_FIELDS_AFTER(GetCodReportResponse, Response, as<AsEnum>(FM(MimeFormat)), fld(FM(MimeData)))

SOAP_FIELDS(Point, val<int>(FM(Id)), fld(FM(ExternalId)), fld(FM(PostalCode)), fld(FM(AddressLine)),
    fld(F("Name"), m.Name_), fld(FM(Province)), fld(FM(District)), fld(FM(City)), opt<XsDecimal>(FM(Longitude)),
    opt<XsDecimal>(FM(Latitude)), as<AsEnum>(F("PointType"), m.PointType_), fld(FM(OpenHoursMoStart)), fld(FM(OpenHoursMoEnd)),
    fld(FM(OpenHoursTuStart)), fld(FM(OpenHoursTuEnd)), fld(FM(OpenHoursWeStart)), fld(FM(OpenHoursWeEnd)),
    fld(FM(OpenHoursThStart)), fld(FM(OpenHoursThEnd)), fld(FM(OpenHoursFrStart)), fld(FM(OpenHoursFrEnd)),
    fld(FM(OpenHoursSaStart)), fld(FM(OpenHoursSaEnd)), fld(FM(OpenHoursSuStart)), fld(FM(OpenHoursSuEnd)),
    val<bool>(FM(IsDeleted)), fld(FM(DestinationCode)), fld(FM(PSD)), val<bool>(FM(Available)),
    val<bool>(FM(CashOnDelivery)), fld(F("Location"), m.Location_), val<bool>(FM(Overloaded)))

SOAP_FIELDS_AFTER(GetPointsListResponse, Response, arr(FM(Points), F("Point")), dt(FM(LastSynchronization)))

// ---- operations ------------------------------------------------------------------

const QList<OperationInfo>& operations() {
    // Pairs each operation with the name of its parameter besides the token; GetPointsList has
    // none, hence the empty name. call() does not read this table: the methods below repeat the
    // names, so a change must be made in both places. The list is built on the first use and lives
    // until the program ends, which keeps the returned reference valid.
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

// The proxy should arrive with address, time-outs and hooks already set, as MemexClient does
// through setUpProxy.
ServiceObjectSoap::ServiceObjectSoap(kvo::net::SoapClient& proxy) : proxy_(proxy) {}

// R is the response type and A the type of the single request argument. For "GetLabel" it sends
// token and getLabelRequest, then looks for "GetLabelResult" in the reply. Transport errors and
// decoding errors pass through to the caller.
template <class R, class A>
R ServiceObjectSoap::call(const QString& operation, const AuthToken& token, const QString& parameter, const A* arg) {
    kvo::net::SoapCall c(operation);
    c.arg(F("token"), token);
    // A null pointer means that the operation takes nothing but the token.
    if (arg) c.arg(parameter, *arg);
    // Set again on every call, so the operation goes out with this binding even if the proxy was
    // given another one before.
    proxy_.setBinding(binding());
    const kvo::net::SoapResponse resp = proxy_.invoke(c);
    R out;
    const kvo::net::XmlNode result = resp.part(operation + F("Result"));
    // A reply without the result element is not an error here: the default-constructed R is
    // returned. A normal return therefore proves nothing by itself, which is why createShipment
    // insists on a package number.
    if (!result.isNull()) out = resp.reader().decode<R>(result);
    return out;
}

// The one operation whose argument is a plain string instead of a request structure; A is deduced
// as QString.
GetTrackingResponse ServiceObjectSoap::GetTracking(const AuthToken& token, const QString& packageNo) {
    return call<GetTrackingResponse>(F("GetTracking"), token, F("packageNo"), &packageNo);
}
CreateShipmentResponse ServiceObjectSoap::CreateShipment(const AuthToken& token, const ShipmentRequest& a) {
    return call<CreateShipmentResponse>(F("CreateShipment"), token, F("shipmentRequest"), &a);
}
GetLabelResponse ServiceObjectSoap::GetLabel(const AuthToken& token, const GetLabelRequest& a) {
    return call<GetLabelResponse>(F("GetLabel"), token, F("getLabelRequest"), &a);
}
// The request resembles ShipmentRequest but has no ServiceId: the services come back in the
// answer, each with its ID and Price.
GetAvailableServicesResponse ServiceObjectSoap::GetAvailableServices(const AuthToken& token,
                                                                     const GetAvailableServicesRequest& a) {
    return call<GetAvailableServicesResponse>(F("GetAvailableServices"), token, F("getAvailableServicesRequest"), &a);
}
// Repeats the location, package numbers and parcels of GetAvailablePickups and adds the dates and
// the totals.
CallPickupResponse ServiceObjectSoap::CallPickup(const AuthToken& token, const CallPickupRequest& a) {
    return call<CallPickupResponse>(F("CallPickup"), token, F("callPickupRequest"), &a);
}
// MimeFormat of this answer is a plain field, so unlike that of a label it is not checked against
// the LabelImageFormat names.
GetManifestResponse ServiceObjectSoap::GetManifest(const AuthToken& token, const GetManifestRequest& a) {
    return call<GetManifestResponse>(F("GetManifest"), token, F("getManifestRequest"), &a);
}
// PackageNo is a list, so one call can name several packages.
CancelShipmentResponse ServiceObjectSoap::CancelShipment(const AuthToken& token, const CancelShipmentRequest& a) {
    return call<CancelShipmentResponse>(F("CancelShipment"), token, F("cancelShipmentRequest"), &a);
}
GetAvailablePickupsResponse ServiceObjectSoap::GetAvailablePickups(const AuthToken& token,
                                                                   const GetAvailablePickupsRequest& a) {
    return call<GetAvailablePickupsResponse>(F("GetAvailablePickups"), token, F("getAvailablePickupsRequest"), &a);
}
// Differs from GetLabel in the ConsolidateLabels flag and in calling its format element Format
// instead of LabelFormat.
GetReturnLabelResponse ServiceObjectSoap::GetReturnLabel(const AuthToken& token, const GetReturnLabelRequest& a) {
    return call<GetReturnLabelResponse>(F("GetReturnLabel"), token, F("getReturnLabelRequest"), &a);
}
GetCodReportResponse ServiceObjectSoap::GetCodReport(const AuthToken& token, const GetCodReportRequest& a) {
    return call<GetCodReportResponse>(F("GetCodReport"), token, F("getCodReportRequest"), &a);
}
GetPointsListResponse ServiceObjectSoap::GetPointsList(const AuthToken& token) {
    // With a null argument A cannot be deduced, so QString is named explicitly; the empty
    // parameter name is not used.
    return call<GetPointsListResponse, QString>(F("GetPointsList"), token, QString(), nullptr);
}

#undef F

}  // namespace api
