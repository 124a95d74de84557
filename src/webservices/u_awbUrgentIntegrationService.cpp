/*
 * Turns calls on the courier's SOAP service into requests and decodes the replies into the message
 * types. A method builds a SoapCall with its arguments in wire order, call() sets the binding on
 * the shared SoapClient and sends it, and the reply is read from the element named operation +
 * "Result". The message types write and read themselves through field lists, so one list fixes
 * both directions. XsDecimal sits underneath and keeps amounts as exact text. LoginUser has to
 * come first, because the other operations take its token as their first argument.
 */
#include "webservices/u_awbUrgentIntegrationService.h"

#include "webservices/u_awb.h"
#include "webservices/u_awbSoapFields.h"

#include <QRegularExpression>
#include <cmath>

namespace kvo::awb {

// Tries a growing number of decimals until the text reads back as the same double, then lets
// parse() bring it to canonical form. For 0.1, zero decimals give "0", which reads back as a
// different number, and one decimal gives "0.1", which matches and ends the search.
XsDecimal XsDecimal::fromDouble(double v) {
    // NaN and the infinities have no xs:decimal form, so they are refused before any digits are
    // produced.
    if (!std::isfinite(v)) throw CourierError(QStringLiteral("Valoarea '%1' nu este un numar zecimal (ex. 12.50).").arg(v));
    // Shortest digits that give back the same double, written without an exponent.
    QString s = QString::number(v, 'f', 17);
    // Seventeen decimals is the limit. A value too small for them never matches and keeps the
    // 17-decimal text set above: 1e-20 becomes a row of zeros, which parse() reduces to "0".
    for (int decimals = 0; decimals <= 17; ++decimals) {
        const QString candidate = QString::number(v, 'f', decimals);
        if (candidate.toDouble() == v) {
            s = candidate;
            break;
        }
    }
    // Going through parse() makes a value built from a double compare equal to the same value read
    // from text, since operator== compares only the texts.
    return parse(s);
}

// Splits the text into sign, whole part and fraction, strips the zeros that carry no value and
// joins the rest. "+007.10" gives whole "007" and fraction "10", then "7" and "1", and ends as
// "7.1". No step goes through a double, so long numbers keep their digits.
XsDecimal XsDecimal::parse(const QString& text) {
    // Accepts digits with an optional fraction, or a fraction alone: "12", "12." and ".5" pass,
    // while "." and an empty text do not. The anchors make one stray character enough to reject
    // the whole text.
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d+(?:\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = re.match(t);
    // The message quotes the caller's text as it was given, before trimming.
    if (!m.hasMatch()) throw CourierError(QStringLiteral("Valoarea '%1' nu este un numar zecimal (ex. 12.50).").arg(text));
    QString digits = m.captured(2);
    // ".5" becomes "0.5" here, so that the whole part below is never empty.
    if (digits.startsWith(QLatin1Char('.'))) digits.prepend(QLatin1Char('0'));
    // Leading zeros are removed from this part further down, but its last digit always stays:
    // "000" ends as "0", not as an empty text.
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    // "12." and "12" both give an empty fraction. Trailing zeros are stripped below, so "50"
    // becomes "5" and "00" becomes empty.
    QString frac = digits.contains(QLatin1Char('.')) ? digits.section(QLatin1Char('.'), 1) : QString();
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    XsDecimal d;
    // The point is written only when a fraction is left, so "3.00" becomes "3" rather than "3.".
    d.text_ = whole + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
    // Zero never carries a sign: "-0.00" has already shrunk to "0" and stays that way, so it
    // equals a plain zero. A plus sign is simply dropped.
    if (m.captured(1) == QLatin1String("-") && d.text_ != QLatin1String("0")) d.text_.prepend(QLatin1Char('-'));
    return d;
}

}  // namespace kvo::awb

namespace IntegrationService {

using namespace kvo::awb::soapfields;

namespace {

// Keeps the element in the message whatever the field's state: never set and explicitly nil both
// give a nil element. Zero counts as a value and is written as 0.
template <class T>
void nilField(SoapWriter& w, const QString& name, const SoapField<T>& f) {
    if (f.isAssigned() && !f.isNil())
        w.value(name, f.value());
    else
        w.nil(name);
}

// The same rule for date-times, which go through the dateTime() helper instead of the writer's
// plain value().
void nilDateTime(SoapWriter& w, const QString& name, const SoapField<QDateTime>& f) {
    if (f.isAssigned() && !f.isNil())
        dateTime(w, name, f.value());
    else
        w.nil(name);
}

// Three outcomes: a missing element leaves the field as it was, a nil element marks it nil, and
// anything else is decoded and assigned. Nil is tested before decoding because such an element
// holds no date to read.
void readNilDateTime(const SoapReader& r, const QString& name, SoapField<QDateTime>& f) {
    if (!r.has(name)) return;
    if (r.isNil(name))
        f.setNil();
    else
        f = readDateTime(r, name);
}

// A nillable integer or date-time: written as its value once set, else as a
// nil element; read as the reader's field (nil kept as nil).
struct AsNil {
    template <class I> static void write(SoapWriter& w, const I& i) { nilField(w, i.name, i.member); }
    template <class I> static void read(const SoapReader& r, const I& i) { r.field(i.name, i.member); }
};
// Separate from AsNil because date-times need their own helpers in both directions. A nillable
// date-time listed with AsNil would bypass them.
struct AsNilDateTime {
    template <class I> static void write(SoapWriter& w, const I& i) { nilDateTime(w, i.name, i.member); }
    template <class I> static void read(const SoapReader& r, const I& i) { readNilDateTime(r, i.name, i.member); }
};

}  // namespace

// The operation name is filled in for each request, so one binding serves every method: NewAwb is
// sent with the action "UrgentCurier/NewAwb".
kvo::net::SoapBinding binding() { return soap12Binding(kNamespace, QStringLiteral("UrgentCurier/%operationName%")); }

// ---- message types -------------------------------------------------------------

SOAP_FIELDS(ShippingCost, val<double>(FM(ExtraKmCost)), val<double>(FM(WeightCost)), val<double>(FM(InsuranceCost)),
    val<double>(FM(SpecialCost)), val<double>(FM(Subtotal)), val<double>(FM(Tax)), val<double>(FM(GrandTotal)))

SOAP_FIELDS(Location, as<AsNil>(FM(LocationId)), fld(QStringLiteral("Name"), m.Name_), as<AsNil>(FM(CountyId)), fld(FM(CountyName)),
    as<AsNil>(FM(LocalityId)), fld(FM(LocalityName)), as<AsNil>(FM(StreetId)), fld(FM(StreetName)), fld(FM(BuildingNumber)),
    fld(FM(Address)), fld(FM(ContactPerson)), fld(FM(PhoneNumber)), fld(FM(Email)))

SOAP_FIELDS(Street, val<int>(FM(StreetId)), fld(QStringLiteral("Name"), m.Name_))

SOAP_FIELDS(Country, val<int>(FM(CountryId)), fld(QStringLiteral("Name"), m.Name_), fld(FM(Abbreviation)))

SOAP_FIELDS(Locality, val<int>(FM(LocalityId)), fld(QStringLiteral("Name"), m.Name_), val<int>(FM(ParentId)),
    fld(FM(ParentName)), val<int>(FM(ExtraKm)), val<bool>(FM(InNetwork)), val<int>(FM(CountyId)),
    val<int>(FM(CountryId)), fld(FM(PostalCode)), fld(FM(MaxHour)))

SOAP_FIELDS(County, val<int>(FM(CountyId)), fld(QStringLiteral("Name"), m.Name_), fld(FM(Abbreviation)),
    val<int>(FM(CountryId)))

SOAP_FIELDS(Event, dt(FM(Date)), fld(FM(Description)), fld(FM(LocalityName)))

SOAP_FIELDS(Package_, val<int>(FM(Code)), fld(QStringLiteral("Type"), m.Type_), opt<XsDecimal>(FM(MeasuredWeight)),
    opt<XsDecimal>(FM(VolumetricWeight)), arr(FM(Events), QStringLiteral("Event")))

SOAP_FIELDS(PriceTable, val<int>(FM(PriceTableId)), fld(QStringLiteral("Name"), m.Name_))

void ParcelCode::writeSoapFields(SoapWriter& w) const {
    // Written by hand, unlike the types with a field list, because Type_ is a quint8 that travels
    // as an integer. Code and Type must keep the same names here and in readSoapFields.
    w.field(QStringLiteral("Code"), Code);
    // The cast to int makes the writer see a number rather than an 8-bit character type.
    w.value(QStringLiteral("Type"), int(Type_));
}
void ParcelCode::readSoapFields(const SoapReader& r) {
    r.field(QStringLiteral("Code"), Code);
    // Read as an int and narrowed to 8 bits, so 0 to 255 come through unchanged.
    Type_ = quint8(r.value<int>(QStringLiteral("Type")));
}

// The order of this list is the order on the wire and matches the class declaration, so a new
// field needs its place in both. Names are spelled out where the member has a trailing underscore:
// ShippingCost_ travels as "ShippingCost". Sender and Recipient are written by Location's own
// list, which sends unset ids as nil elements.
SOAP_FIELDS(Awb, val<Location>(FM(Sender)), val<Location>(FM(Recipient)), val<int>(FM(Parcels)),
    val<int>(FM(Envelopes)), val<int>(FM(TotalWeight)), opt<XsDecimal>(FM(DeclaredValue)),
    opt<XsDecimal>(FM(CashRepayment)), opt<XsDecimal>(FM(BankRepayment)), fld(FM(OtherRepayment)),
    val<bool>(FM(OpenPackage)), as<AsNil>(FM(PriceTableId)), val<int>(FM(ShipmentPayer)), val<bool>(FM(SaturdayDelivery)),
    fld(FM(Observations)), fld(FM(PackageContent)), fld(FM(CustomString)), fld(FM(BarCode)),
    arr(FM(ParcelCodes), QStringLiteral("ParcelCode")), dt(FM(ValidationDate)),
    val<ShippingCost>(QStringLiteral("ShippingCost"), m.ShippingCost_), fld(FM(Status)))

SOAP_FIELDS(AwbOrder, val<int>(FM(OrderId)), as<AsNilDateTime>(FM(DateCreated)), as<AsNilDateTime>(FM(DateValidated)), as<AsNilDateTime>(FM(DateProcessed)),
    fld(FM(OrderStatus)), as<AsNil>(FM(PickupLocationId)), fld(FM(PickupLocationName)), as<AsNilDateTime>(FM(PickupStartDate)),
    as<AsNilDateTime>(FM(PickupEndDate)), val<int>(FM(AwbCount)), val<int>(FM(ParcelCount)), val<int>(FM(EnvelopeCount)),
    val<int>(FM(TotalWeight)))

// ---- operations ------------------------------------------------------------------

const QList<OperationInfo>& operations() {
    // Built once, on the first call, and shared afterwards, so the returned reference stays valid
    // until the program ends. The methods below do not consult this table but spell the same names
    // again; a renamed or added argument has to be changed in both places.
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

// Keeps only a reference: the caller owns the SoapClient and must keep it alive as long as this
// object is used.
IntegrationServiceSoap::IntegrationServiceSoap(kvo::net::SoapClient& proxy) : proxy_(proxy) {}

// The single way out for all the operations. Nothing is caught here, so whatever invoke() raises
// reaches the caller of the operation.
kvo::net::SoapResponse IntegrationServiceSoap::call(const kvo::net::SoapCall& c) {
    // Set again before each request, so a client that last carried another binding still sends
    // this service's namespace and action.
    proxy_.setBinding(binding());
    return proxy_.invoke(c);
}

namespace {

using kvo::net::SoapCall;

// The argument counterpart of nilField: an unset or nil id goes out as a nil element, so the
// argument never disappears from the request. An id set to 0 is sent as 0, which is not the same
// as leaving it unset.
SoapCall& nilArg(SoapCall& c, const QString& name, const SoapField<int>& f) {
    if (f.isAssigned() && !f.isNil()) return c.arg(name, f.value());
    return c.nilArg(name);
}

// An invalid QDateTime, such as a default-constructed one, is sent as the null date text instead
// of being left out or marked nil.
SoapCall& dateTimeArg(SoapCall& c, const QString& name, const QDateTime& v) {
    return c.arg(name, v.isValid() ? kvo::net::SoapTraits<QDateTime>::toText(v) : kNullDateTime);
}

// "LoginUser" gives "LoginUserResult". Callers pass c.operation(), so the element read back always
// belongs to the request that was sent.
QString result(const QString& op) { return op + QStringLiteral("Result"); }

}  // namespace

// Returns the token as plain text and does not look at it; an empty one is handed back like any
// other.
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

// Lists are decoded with reader().array, one struct per item, while single results use value<T>.
// The methods below follow the same split.
ArrayOfCountry IntegrationServiceSoap::GetCountries(const QString& Token) {
    SoapCall c(QStringLiteral("GetCountries"));
    c.arg(QStringLiteral("Token"), Token);
    return call(c).reader().array<Country>(result(c.operation()));
}

// nilArg() is a free function and so breaks the chain of arg() calls. The statements must still
// run in argument order, because that is the order in which the arguments are added.
ArrayOfCounty IntegrationServiceSoap::GetCounties(const QString& Token, const SoapField<int>& CountryId,
                                                  const QString& CountryName) {
    SoapCall c(QStringLiteral("GetCounties"));
    c.arg(QStringLiteral("Token"), Token);
    nilArg(c, QStringLiteral("CountryId"), CountryId);
    c.arg(QStringLiteral("CountryName"), CountryName);
    return call(c).reader().array<County>(result(c.operation()));
}

// County and country can each be given by id or by name. All four travel every time, with unset
// ids as nil elements.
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

// Looks the locality up by names alone and returns one struct, not a list.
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

// Only the three ids can be nil; the other arguments are always sent, so zero parcels travel as 0
// and a default XsDecimal as "0". The amounts go out as exact decimal text, while the costs in the
// reply are read into doubles.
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

// The note is passed whole and written by Awb's field list, so what is sent depends on which of
// its fields were set beforehand.
QString IntegrationServiceSoap::NewAwb(const QString& Token, const Awb& awb) {
    SoapCall c(QStringLiteral("NewAwb"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("Awb"), awb);
    return call(c).value<QString>(result(c.operation()));
}

// NewAwb with a pickup interval added. An invalid start or end is sent as the null date, so both
// elements are present in any case.
QString IntegrationServiceSoap::NewAwbPickup(const QString& Token, const Awb& awb, const QDateTime& PickupStartDate,
                                             const QDateTime& PickupEndDate) {
    SoapCall c(QStringLiteral("NewAwbPickup"));
    c.arg(QStringLiteral("Token"), Token).arg(QStringLiteral("Awb"), awb);
    dateTimeArg(c, QStringLiteral("PickupStartDate"), PickupStartDate);
    dateTimeArg(c, QStringLiteral("PickupEndDate"), PickupEndDate);
    return call(c).value<QString>(result(c.operation()));
}

// The codes become one BarCodes element with a "string" child for each: two codes give two
// children. The reply is a single bool for the whole list, so it does not tell which note was
// refused; sending one code at a time keeps the answer clear.
bool IntegrationServiceSoap::DeleteAwb(const QString& Token, const ArrayOfString& BarCodes) {
    SoapCall c(QStringLiteral("DeleteAwb"));
    c.arg(QStringLiteral("Token"), Token).arrayArg(QStringLiteral("BarCodes"), BarCodes, QStringLiteral("string"));
    return call(c).value<bool>(result(c.operation()));
}

// An unset LocationId goes out as nil and an invalid date as the null date, so the request always
// has its four arguments.
int IntegrationServiceSoap::SendOrder(const QString& Token, const SoapField<int>& LocationId,
                                      const QDateTime& PickupStartDate, const QDateTime& PickupEndDate) {
    SoapCall c(QStringLiteral("SendOrder"));
    c.arg(QStringLiteral("Token"), Token);
    nilArg(c, QStringLiteral("LocationId"), LocationId);
    dateTimeArg(c, QStringLiteral("PickupStartDate"), PickupStartDate);
    dateTimeArg(c, QStringLiteral("PickupEndDate"), PickupEndDate);
    return call(c).value<int>(result(c.operation()));
}

// Returns the document's bytes as decoded from the reply. Their format is not examined here, so a
// caller expecting a PDF has to check.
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

// Returns the notes themselves, whereas GetCurrentOrders returns order headers with counts and
// dates. The similar names hide two different result types.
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

// The page size and number are passed on unchanged, with no limit applied here. LocationId comes
// last, as the argument order requires, and is nil when unset.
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

// The result is a list of lists, so it is walked by hand instead of through reader().array, which
// the other methods use for lists of structs. A reply holding one group of two packages and one
// empty group gives two inner lists, of sizes 2 and 0.
ArrayOfArrayOfPackage IntegrationServiceSoap::GetAwbTrace(const QString& Token, const ArrayOfString& BarCodes) {
    SoapCall c(QStringLiteral("GetAwbTrace"));
    c.arg(QStringLiteral("Token"), Token).arrayArg(QStringLiteral("BarCodes"), BarCodes, QStringLiteral("string"));
    // Held in a variable for the whole walk, because each package's reader below is given the body
    // of this reply.
    const kvo::net::SoapResponse resp = call(c);
    ArrayOfArrayOfPackage out;
    const kvo::net::XmlNode list = resp.part(result(c.operation()));
    // A reply without the result element gives an empty list, not an error.
    if (list.isNull()) return out;
    // Only children with this name are visited; anything else under the result is skipped.
    for (const kvo::net::XmlNode& inner : list.childElements(QStringLiteral("ArrayOfPackage"))) {
        ArrayOfPackage packages;
        // The element is called "Package"; the trailing underscore belongs only to the C++ type.
        for (const kvo::net::XmlNode& p : inner.childElements(QStringLiteral("Package")))
            packages.append(SoapReader(p, resp.body()).decode<Package_>(p));
        // Appended even when no package was found, so the groups keep the positions they had in
        // the reply.
        out.append(packages);
    }
    return out;
}

}  // namespace IntegrationService
