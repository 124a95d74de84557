/*
 * Gives the program typed messages and a thin client for a courier's SOAP service. A caller fills
 * an AuthToken and, for most operations, a request object, hands them to a ServiceObjectSoap
 * method and gets a response object by value. Message classes override the SoapStruct functions
 * that name, write and read them, so the field order lives in those functions and not in the
 * client. Response types share one base, so the result code and description can be checked the
 * same way after any call. The SoapClient is set up outside and only borrowed here.
 */
#pragma once
// Message types and operations of the Memex shipment service
// (ServiceObjectSoap).
//
// SOAP 1.2, document/literal wrapped, namespace "http://tempuri.org/", action
// namespace + operation; the request element is the operation's name with
// the parameter elements, the answer's result element operation + "Result".
// Parameters and fields are qualified in the namespace and go in
// declaration order. A SoapField is optional (written only once assigned:
// assigning it marks it, and reading an answer marks every element present);
// plain members are always written. Enumerations travel as their names
// (ParcelType::Package_ as "Package"); Label_ is the type "Label", Name_ the
// element "Name", Type_ the element "Type". Nested values, array entries,
// decimals and dates are held by value: a message owns all it holds.
#include "platform/net/soap.h"
#include "webservices/u_awbUrgentIntegrationService.h"  // XsDecimal

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace api {

using kvo::awb::XsDecimal;
using kvo::net::SoapField;
using kvo::net::SoapReader;
using kvo::net::SoapStruct;
using kvo::net::SoapWriter;

// An inline variable, so the files that include the header share one object.
inline const QString kNamespace = QStringLiteral("http://tempuri.org/");

// Returned by value: a caller may change its copy without touching other clients.
kvo::net::SoapBinding binding();

// The order of the enumerators is tied to enumNames. In LabelImageFormat, for example, GIF is at
// position 2 and its name must be at index 2 of the list, so a new value needs its name inserted
// at the same place.
enum class PointType { Unknown, MOB, PSD, PSP, PPP, PSF };
enum class ReportFormat { CSV };
enum class LabelImageFormat { PDF, ZPL, GIF, EPL, PDFA4 };
enum class CurrencyCode { PLN, EUR, USD };
enum class PurposeOfShipmentType { GIFT, NOT_SOLD, PERSONAL_EFFECTS, REPAIR_AND_RETURN, SAMPLE, SOLD };
enum class ParcelType { Envelope, Package_, EXPM, EXPD, Palette };

// Wire names of the enumerations' values, in declaration order.
QStringList enumNames(PointType);
// The argument picks the overload by its type; the list covers the whole enumeration, not the
// value passed.
QStringList enumNames(ReportFormat);
QStringList enumNames(LabelImageFormat);
QStringList enumNames(CurrencyCode);
QStringList enumNames(PurposeOfShipmentType);
QStringList enumNames(ParcelType);

// Declares the three overrides a message needs. The two field functions are only declared, so a
// class using the macro also needs their definitions in a .cpp file or linking fails. In a class
// derived from Response they replace the base's versions, so they must handle the base's fields
// themselves.
#define KVO_MEMEX_TYPE(XmlName)                                                  \
    QString soapTypeName() const override { return QStringLiteral(XmlName); }   \
    void writeSoapFields(SoapWriter& w) const override;                         \
    void readSoapFields(const SoapReader& r) override;

// Every operation takes it as its first argument, so credentials go along with each call and no
// login has to come before.
class AuthToken : public SoapStruct {
public:
    SoapField<QString> UserName, Password;
    KVO_MEMEX_TYPE("AuthToken")
};

// Serves as sender, receiver and pickup place alike. All members are optional and the type
// enforces no minimum, so the caller decides which ones a given use needs.
class Location : public SoapStruct {
public:
    SoapField<QString> PointId, Name_, Address, City, PostCode, CountryCode, Person, Contact, Email;
    SoapField<bool> IsPrivatePerson;
    KVO_MEMEX_TYPE("Location")
};

// RetAccountNo has the decimal type of Amount, not a text type, which limits it to numeric account
// numbers.
class COD : public SoapStruct {
public:
    SoapField<XsDecimal> Amount, RetAccountNo;
    KVO_MEMEX_TYPE("COD")
};

class USorCA : public SoapStruct {
public:
    SoapField<QString> StateCode;
    KVO_MEMEX_TYPE("USorCA")
};

// Once a request carries this block, the currency and the purpose go out even if nobody set them,
// as PLN and GIFT.
class NoEu : public SoapStruct {
public:
    SoapField<XsDecimal> CustomsValue;
    // The underscore keeps the member from hiding the enumeration of the same name inside the
    // class.
    api::CurrencyCode CurrencyCode_ = api::CurrencyCode::PLN;  // "CurrencyCode"
    SoapField<QString> CountryCode;
    PurposeOfShipmentType PurposeOfShipment = PurposeOfShipmentType::GIFT;
    SoapField<int> ItemsCount;
    KVO_MEMEX_TYPE("NoEu")
};

class Parcel : public SoapStruct {
public:
    // A parcel given only a weight is still sent as an Envelope, so set the type for anything
    // else.
    ParcelType Type_ = ParcelType::Envelope;  // "Type"
    SoapField<XsDecimal> Weight, D, W, S;
    SoapField<bool> IsNST;
    KVO_MEMEX_TYPE("Parcel")
};

class AdditionalService : public SoapStruct {
public:
    SoapField<QString> Code;
    KVO_MEMEX_TYPE("AdditionalService")
};

// ServiceId and LabelFormat are written in every request: left alone, they go out as 0 and PDF.
class ShipmentRequest : public SoapStruct {
public:
    int ServiceId = 0;
    SoapField<Location> ShipFrom, ShipTo;
    // Leaving the list unassigned omits the element, while assigning an empty list still counts as
    // assigned and is written.
    SoapField<QList<Parcel>> Parcels;
    SoapField<api::COD> COD_;  // "COD"
    SoapField<XsDecimal> InsuranceAmount;
    SoapField<api::NoEu> NoEu_;      // "NoEu"
    SoapField<api::USorCA> USorCA_;  // "USorCA"
    SoapField<QList<AdditionalService>> AdditionalServices;
    LabelImageFormat LabelFormat = LabelImageFormat::PDF;
    SoapField<QString> LoyaltyCardNo, RebateCoupon, ContentDescription, MPK, ReferenceNumber;
    KVO_MEMEX_TYPE("ShipmentRequest")
};

// PackageNo is a list, so a single package goes in as a list of one.
class GetLabelRequest : public SoapStruct {
public:
    SoapField<QStringList> PackageNo;
    LabelImageFormat LabelFormat = LabelImageFormat::PDF;
    KVO_MEMEX_TYPE("GetLabelRequest")
};

// The format member is called Format here but LabelFormat in GetLabelRequest. Member names double
// as element names, so the two must not be unified.
class GetReturnLabelRequest : public SoapStruct {
public:
    SoapField<QStringList> PackageNo;
    bool ConsolidateLabels = false;
    LabelImageFormat Format = LabelImageFormat::PDF;
    KVO_MEMEX_TYPE("GetReturnLabelRequest")
};

class CancelShipmentRequest : public SoapStruct {
public:
    SoapField<QStringList> PackageNo;
    KVO_MEMEX_TYPE("CancelShipmentRequest")
};

class GetManifestRequest : public SoapStruct {
public:
    SoapField<QStringList> PackageNo;
    KVO_MEMEX_TYPE("GetManifestRequest")
};

// Takes the same Location, Parcel, COD and AdditionalService objects as ShipmentRequest, so both
// can be filled from one set of data.
class GetAvailableServicesRequest : public SoapStruct {
public:
    SoapField<QDateTime> ReadyDate;
    SoapField<Location> ShipFrom, ShipTo;
    SoapField<QList<Parcel>> Parcels;
    SoapField<api::COD> COD_;
    SoapField<XsDecimal> InsuranceAmount;
    SoapField<QList<AdditionalService>> AdditionalServices;
    KVO_MEMEX_TYPE("GetAvailableServicesRequest")
};

class GetAvailablePickupsRequest : public SoapStruct {
public:
    SoapField<Location> PickupLocation;
    SoapField<QStringList> PackageNo;
    SoapField<QList<Parcel>> Parcels;
    KVO_MEMEX_TYPE("GetAvailablePickupsRequest")
};

// TotalWeight and TotalQuantity are independent fields that nothing in the class derives from
// Parcels; the caller has to keep them in agreement.
class CallPickupRequest : public SoapStruct {
public:
    SoapField<Location> PickupLocation;
    SoapField<QDateTime> ReadyDate, MaxPickupDate;
    SoapField<QStringList> PackageNo;
    SoapField<QList<Parcel>> Parcels;
    SoapField<XsDecimal> TotalWeight;
    SoapField<int> TotalQuantity;
    KVO_MEMEX_TYPE("CallPickupRequest")
};

class GetCodReportRequest : public SoapStruct {
public:
    ReportFormat Format = ReportFormat::CSV;
    // Plain members, so both dates go out in any case. Set both before the call, since an
    // untouched QDateTime is invalid.
    QDateTime StartDate, EndDate;
    KVO_MEMEX_TYPE("GetCodReportRequest")
};

// Base of every response.
class Response : public SoapStruct {
public:
    // The lower-case first letter matters, as XML element names are case-sensitive. isAssigned()
    // tells an absent code from a code of 0.
    SoapField<int> responseCode;
    SoapField<QString> responseDescription;
    KVO_MEMEX_TYPE("Response")
};

// Every entry has its own parcel, format and bytes, so a list of several labels has to be handled
// entry by entry.
class Label_ : public SoapStruct {
public:
    SoapField<QString> ParcelID;
    LabelImageFormat MimeFormat = LabelImageFormat::PDF;
    SoapField<QByteArray> MimeData;
    KVO_MEMEX_TYPE("Label")
};

class CreateShipmentResponse : public Response {
public:
    SoapField<QString> PackageNo;
    SoapField<QList<Label_>> ParcelData;
    KVO_MEMEX_TYPE("CreateShipmentResponse")
};

class GetLabelResponse : public Response {
public:
    SoapField<QList<Label_>> LabelData;
    KVO_MEMEX_TYPE("GetLabelResponse")
};

class GetReturnLabelResponse : public Response {
public:
    SoapField<QList<Label_>> LabelData;
    KVO_MEMEX_TYPE("GetReturnLabelResponse")
};

// Adds no fields, so it overrides the type name alone and inherits Response's reading and writing.
// The macro would demand two more definitions.
class CancelShipmentResponse : public Response {
public:
    QString soapTypeName() const override { return QStringLiteral("CancelShipmentResponse"); }
};

class OrderStatus : public SoapStruct {
public:
    SoapField<QString> PackageNo, Code, Description, DescriptionEN;
    QDateTime EventTimestamp;
    SoapField<QString> EventParam;
    KVO_MEMEX_TYPE("OrderStatus")
};

class Carrier : public SoapStruct {
public:
    SoapField<QString> CarrierName, CarrierNumber;
    KVO_MEMEX_TYPE("Carrier")
};

// DatePicked and DateDelivered have no assigned mark, so test them with isValid() before use.
// CurrentStatus is a separate object, not a reference into Status.
class GetTrackingResponse : public Response {
public:
    SoapField<QList<OrderStatus>> Status;
    QDateTime DatePicked, DateDelivered;
    SoapField<OrderStatus> CurrentStatus;
    SoapField<QString> Recipient;
    SoapField<api::Carrier> Carrier_;  // "Carrier"
    KVO_MEMEX_TYPE("GetTrackingResponse")
};

class Service : public SoapStruct {
public:
    SoapField<int> ID;
    SoapField<QString> Name_;
    SoapField<XsDecimal> Price;
    KVO_MEMEX_TYPE("Service")
};

class GetAvailableServicesResponse : public Response {
public:
    SoapField<QList<Service>> AvailableServices;
    KVO_MEMEX_TYPE("GetAvailableServicesResponse")
};

// The three dates are plain members too: isValid() is the only test for a missing one.
class AvailablePickupDay : public SoapStruct {
public:
    QDateTime Date, MinReadyDate, MaxPickupDate;
    int MinimumInterval = 0;
    KVO_MEMEX_TYPE("AvailablePickupDay")
};

class GetAvailablePickupsResponse : public Response {
public:
    SoapField<QList<AvailablePickupDay>> AvailablePickupDays;
    KVO_MEMEX_TYPE("GetAvailablePickupsResponse")
};

class CallPickupResponse : public Response {
public:
    SoapField<QString> PickupNo;
    KVO_MEMEX_TYPE("CallPickupResponse")
};

// MimeFormat is free text here, whereas GetCodReportResponse and Label_ use enumerations, so the
// three cannot share comparison code.
class GetManifestResponse : public Response {
public:
    SoapField<QString> MimeFormat;
    SoapField<QByteArray> MimeData;
    KVO_MEMEX_TYPE("GetManifestResponse")
};

class GetCodReportResponse : public Response {
public:
    ReportFormat MimeFormat = ReportFormat::CSV;
    SoapField<QByteArray> MimeData;
    KVO_MEMEX_TYPE("GetCodReportResponse")
};

// The flags, Id and coordinates are plain members: a false or 0 may be just the initial value,
// with no mark to tell the difference.
class Point : public SoapStruct {
public:
    int Id = 0;
    SoapField<QString> ExternalId, PostalCode, AddressLine, Name_, Province, District, City;
    XsDecimal Longitude, Latitude;
    api::PointType PointType_ = api::PointType::Unknown;  // "PointType"
    // Opening hours are kept as text, a start and an end for each day from Monday to Sunday.
    // Nothing here parses them or checks that a start has its end.
    SoapField<QString> OpenHoursMoStart, OpenHoursMoEnd, OpenHoursTuStart, OpenHoursTuEnd, OpenHoursWeStart,
        OpenHoursWeEnd, OpenHoursThStart, OpenHoursThEnd, OpenHoursFrStart, OpenHoursFrEnd, OpenHoursSaStart,
        OpenHoursSaEnd, OpenHoursSuStart, OpenHoursSuEnd;
    bool IsDeleted = false;
    SoapField<QString> DestinationCode, PSD;
    bool Available = false, CashOnDelivery = false;
    // Text, unlike the Location class used in requests; the underscore avoids hiding that class's
    // name.
    SoapField<QString> Location_;  // "Location"
    bool Overloaded = false;
    KVO_MEMEX_TYPE("Point")
};

// The operation takes no filter, so a caller wanting a subset of the points picks it from the
// list.
class GetPointsListResponse : public Response {
public:
    SoapField<QList<Point>> Points;
    QDateTime LastSynchronization;
    KVO_MEMEX_TYPE("GetPointsListResponse")
};

#undef KVO_MEMEX_TYPE

// The 11 operations in interface order: name and its parameter element after
// "token" (empty for GetPointsList).
struct OperationInfo {
    QString name, parameter;
};
// Returned as a const reference, so callers read one shared list without copying it.
const QList<OperationInfo>& operations();

// Holds nothing but the borrowed proxy; tokens and results pass through the calls and are not
// kept.
class ServiceObjectSoap {
public:
    // The proxy must outlive this object, which stores a reference and takes no ownership.
    explicit ServiceObjectSoap(kvo::net::SoapClient& proxy);

    // The one operation whose second argument is a bare string and not a request message.
    GetTrackingResponse GetTracking(const AuthToken& token, const QString& packageNo);
    CreateShipmentResponse CreateShipment(const AuthToken& token, const ShipmentRequest& shipmentRequest);
    GetLabelResponse GetLabel(const AuthToken& token, const GetLabelRequest& getLabelRequest);
    GetAvailableServicesResponse GetAvailableServices(const AuthToken& token,
                                                      const GetAvailableServicesRequest& getAvailableServicesRequest);
    CallPickupResponse CallPickup(const AuthToken& token, const CallPickupRequest& callPickupRequest);
    GetManifestResponse GetManifest(const AuthToken& token, const GetManifestRequest& getManifestRequest);
    CancelShipmentResponse CancelShipment(const AuthToken& token, const CancelShipmentRequest& cancelShipmentRequest);
    GetAvailablePickupsResponse GetAvailablePickups(const AuthToken& token,
                                                    const GetAvailablePickupsRequest& getAvailablePickupsRequest);
    GetReturnLabelResponse GetReturnLabel(const AuthToken& token, const GetReturnLabelRequest& getReturnLabelRequest);
    GetCodReportResponse GetCodReport(const AuthToken& token, const GetCodReportRequest& getCodReportRequest);
    GetPointsListResponse GetPointsList(const AuthToken& token);

private:
    // R is the answer's type and A the argument's. A pointer can be null, which a reference
    // cannot, and GetPointsList has no second argument to pass.
    template <class R, class A>
    R call(const QString& operation, const AuthToken& token, const QString& parameter, const A* arg);
    kvo::net::SoapClient& proxy_;
};

}  // namespace api
