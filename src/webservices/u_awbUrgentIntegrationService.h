#pragma once
// Message types and operations of the UrgentCurier integration service
// (IntegrationServiceSoap).
//
// SOAP 1.2, document/literal, namespace "UrgentCurier", action
// "UrgentCurier/" + operation, result element operation + "Result". Fields go
// on the wire in declaration order, qualified in the service namespace:
//   - a SoapField marked "opt" below is written only once it was set (set to
//     the empty text it is written as an empty element);
//   - a "nil" integer or date-time (SoapField too) is written as its value
//     once set, otherwise as a nil element;
//   - plain members are always written; a date-time never assigned travels
//     as "0001-01-01T00:00:00";
//   - Name_ and Type_ travel as "Name" and "Type", the type Package_ as
//     "Package".
// Nested values are held by value: a message owns everything it holds.
// Decimals are XsDecimal: the xs:decimal text, never touched by the
// workstation's regional settings.
#include "platform/net/soap.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kvo::awb {

// An xs:decimal value as its canonical text ("12.5", "-3", "0").
class XsDecimal {
public:
    XsDecimal() = default;
    // From a floating point value (shortest exact digits, '.' separator).
    static XsDecimal fromDouble(double v);
    // From the xs:decimal text form ("12.50", "-0.5", "+3"); anything else
    // (a comma, an exponent, letters, empty) raises CourierError
    // "Valoarea '<text>' nu este un numar zecimal (ex. 12.50).".
    static XsDecimal parse(const QString& text);
    const QString& text() const { return text_; }
    bool operator==(const XsDecimal& o) const { return text_ == o.text_; }

private:
    QString text_ = QStringLiteral("0");
};

}  // namespace kvo::awb

namespace kvo::net {
template <>
struct SoapTraits<kvo::awb::XsDecimal> {
    static QString xsdType() { return QStringLiteral("decimal"); }
    static QString toText(const kvo::awb::XsDecimal& v) { return v.text(); }
    static kvo::awb::XsDecimal fromText(const QString& t) { return kvo::awb::XsDecimal::parse(t); }
};
}  // namespace kvo::net

namespace IntegrationService {

using kvo::awb::XsDecimal;
using kvo::net::SoapField;
using kvo::net::SoapReader;
using kvo::net::SoapStruct;
using kvo::net::SoapWriter;

inline const QString kNamespace = QStringLiteral("UrgentCurier");

kvo::net::SoapBinding binding();

#define KVO_URGENT_TYPE(Name, XmlName)                                           \
    QString soapTypeName() const override { return QStringLiteral(XmlName); }   \
    void writeSoapFields(SoapWriter& w) const override;                         \
    void readSoapFields(const SoapReader& r) override;

class ShippingCost : public SoapStruct {
public:
    double ExtraKmCost = 0, WeightCost = 0, InsuranceCost = 0, SpecialCost = 0, Subtotal = 0, Tax = 0, GrandTotal = 0;
    KVO_URGENT_TYPE(ShippingCost, "ShippingCost")
};

class Location : public SoapStruct {
public:
    SoapField<int> LocationId;  // nil
    SoapField<QString> Name_;   // opt, "Name"
    SoapField<int> CountyId;    // nil
    SoapField<QString> CountyName;
    SoapField<int> LocalityId;  // nil
    SoapField<QString> LocalityName;
    SoapField<int> StreetId;  // nil
    SoapField<QString> StreetName, BuildingNumber, Address, ContactPerson, PhoneNumber, Email;  // opt
    KVO_URGENT_TYPE(Location, "Location")
};

class Street : public SoapStruct {
public:
    int StreetId = 0;
    SoapField<QString> Name_;
    KVO_URGENT_TYPE(Street, "Street")
};

class Country : public SoapStruct {
public:
    int CountryId = 0;
    SoapField<QString> Name_, Abbreviation;
    KVO_URGENT_TYPE(Country, "Country")
};

class Locality : public SoapStruct {
public:
    int LocalityId = 0;
    SoapField<QString> Name_;
    int ParentId = 0;
    SoapField<QString> ParentName;
    int ExtraKm = 0;
    bool InNetwork = false;
    int CountyId = 0;
    int CountryId = 0;
    SoapField<QString> PostalCode, MaxHour;
    KVO_URGENT_TYPE(Locality, "Locality")
};

class County : public SoapStruct {
public:
    int CountyId = 0;
    SoapField<QString> Name_, Abbreviation;
    int CountryId = 0;
    KVO_URGENT_TYPE(County, "County")
};

class Event : public SoapStruct {
public:
    QDateTime Date;  // never assigned: 0001-01-01T00:00:00
    SoapField<QString> Description, LocalityName;
    KVO_URGENT_TYPE(Event, "Event")
};

class Package_ : public SoapStruct {
public:
    int Code = 0;
    SoapField<QString> Type_;  // "Type"
    XsDecimal MeasuredWeight, VolumetricWeight;
    SoapField<QList<Event>> Events;  // opt, items "Event"
    KVO_URGENT_TYPE(Package_, "Package")
};

class PriceTable : public SoapStruct {
public:
    int PriceTableId = 0;
    SoapField<QString> Name_;
    KVO_URGENT_TYPE(PriceTable, "PriceTable")
};

class ParcelCode : public SoapStruct {
public:
    SoapField<QString> Code;
    quint8 Type_ = 0;  // "Type"
    KVO_URGENT_TYPE(ParcelCode, "ParcelCode")
};

class Awb : public SoapStruct {
public:
    Location Sender, Recipient;
    int Parcels = 0, Envelopes = 0, TotalWeight = 0;
    XsDecimal DeclaredValue, CashRepayment, BankRepayment;
    SoapField<QString> OtherRepayment;
    bool OpenPackage = false;
    SoapField<int> PriceTableId;  // nil
    int ShipmentPayer = 0;
    bool SaturdayDelivery = false;
    SoapField<QString> Observations, PackageContent, CustomString, BarCode;
    SoapField<QList<ParcelCode>> ParcelCodes;  // opt, items "ParcelCode"
    QDateTime ValidationDate;
    ShippingCost ShippingCost_;  // "ShippingCost"
    SoapField<QString> Status;
    KVO_URGENT_TYPE(Awb, "Awb")
};

class AwbOrder : public SoapStruct {
public:
    int OrderId = 0;
    SoapField<QDateTime> DateCreated, DateValidated, DateProcessed;  // nil
    SoapField<QString> OrderStatus;
    SoapField<int> PickupLocationId;  // nil
    SoapField<QString> PickupLocationName;
    SoapField<QDateTime> PickupStartDate, PickupEndDate;  // nil
    int AwbCount = 0, ParcelCount = 0, EnvelopeCount = 0, TotalWeight = 0;
    KVO_URGENT_TYPE(AwbOrder, "AwbOrder")
};

#undef KVO_URGENT_TYPE

using ArrayOfLocation = QList<Location>;
using ArrayOfStreet = QList<Street>;
using ArrayOfCountry = QList<Country>;
using ArrayOfLocality = QList<Locality>;
using ArrayOfCounty = QList<County>;
using ArrayOfPriceTable = QList<PriceTable>;
using ArrayOfAwb = QList<Awb>;
using ArrayOfAwbOrder = QList<AwbOrder>;
using ArrayOfEvent = QList<Event>;
using ArrayOfPackage = QList<Package_>;
using ArrayOfArrayOfPackage = QList<ArrayOfPackage>;
using ArrayOfParcelCode = QList<ParcelCode>;
using ArrayOfString = QList<QString>;

// The 22 operations, in the interface's order (name, argument element names).
struct OperationInfo {
    QString name;
    QStringList arguments;
};
const QList<OperationInfo>& operations();

// The proxy of the service: one method per operation. The SoapClient keeps
// the address and time-outs; every call sets the binding above.
class IntegrationServiceSoap {
public:
    explicit IntegrationServiceSoap(kvo::net::SoapClient& proxy);

    QString LoginUser(const QString& Username, const QString& Password);
    bool CheckToken(const QString& Token);
    ArrayOfCountry GetCountries(const QString& Token);
    ArrayOfCounty GetCounties(const QString& Token, const SoapField<int>& CountryId, const QString& CountryName);
    ArrayOfLocality GetLocalities(const QString& Token, const SoapField<int>& CountyId, const QString& CountyName,
                                  const SoapField<int>& CountryId, const QString& CountryName);
    Locality GetLocalityDetails(const QString& Token, const QString& CountyName, const QString& LocalityName);
    ArrayOfStreet GetStreets(const QString& Token, const SoapField<int>& LocalityId);
    ArrayOfLocation GetPickupLocations(const QString& Token);
    ShippingCost CalculateShipping(const QString& Token, const SoapField<int>& FromLocalityId,
                                   const QString& FromCountyName, const QString& FromLocalityName,
                                   const SoapField<int>& ToLocalityId, const QString& ToCountyName,
                                   const QString& ToLocalityName, int Parcels, int Envelopes, int TotalWeight,
                                   const XsDecimal& DeclaredValue, const XsDecimal& CashRepayment,
                                   const XsDecimal& BankRepayment, const QString& OtherRepayment, bool OpenPackage,
                                   const SoapField<int>& PriceTableId);
    ArrayOfPriceTable GetPriceTables(const QString& Token);
    QString NewAwb(const QString& Token, const Awb& awb);
    QString NewAwbPickup(const QString& Token, const Awb& awb, const QDateTime& PickupStartDate,
                         const QDateTime& PickupEndDate);
    bool DeleteAwb(const QString& Token, const ArrayOfString& BarCodes);
    int SendOrder(const QString& Token, const SoapField<int>& LocationId, const QDateTime& PickupStartDate,
                  const QDateTime& PickupEndDate);
    QByteArray PrintLabels(const QString& Token, const ArrayOfString& BarCodes);
    QByteArray PrintSummary(const QString& Token, int OrderId);
    ArrayOfAwb GetCurrentOrder(const QString& Token, const SoapField<int>& LocationId);
    ArrayOfAwbOrder GetCurrentOrders(const QString& Token);
    ArrayOfAwbOrder GetOrderHistory(const QString& Token, int ItemsPerPage, int PageNumber,
                                    const SoapField<int>& LocationId);
    ArrayOfAwb GetAwbsByOrderId(const QString& Token, int OrderId);
    Awb GetAwbByBarcode(const QString& Token, const QString& BarCode);
    ArrayOfArrayOfPackage GetAwbTrace(const QString& Token, const ArrayOfString& BarCodes);

private:
    kvo::net::SoapResponse call(const kvo::net::SoapCall& c);
    kvo::net::SoapClient& proxy_;
};

}  // namespace IntegrationService
