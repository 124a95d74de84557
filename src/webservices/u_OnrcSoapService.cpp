/*
 * Serialises the trade-register messages to and from SOAP elements and runs the calls of
 * QueryService and WsKvo_ONRC. The fields of a message type are listed in one template that serves
 * both directions: with a SoapWriter it emits them, with a SoapReader it fills them, through the
 * overloads opt, req and rep. A QueryService method builds a SoapCall with the login last; call()
 * invokes the proxy and turns known faults into typed exceptions, and result() decodes the answer.
 * WsKvo_ONRC makes its one call itself and lets faults pass. Both set the proxy's binding again
 * before each call.
 */
#include "webservices/u_OnrcSoapService.h"

namespace OnrcSoapService {

using kvo::net::SoapCall;
using kvo::net::XmlNode;

// Builds a new binding on each use. The operation element takes kNamespace, while
// qualifiedElements = false keeps the parameter elements inside it out of that namespace.
kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap11;
    b.style = kvo::net::SoapStyle::DocumentLiteral;
    b.qualifiedElements = false;
    b.soapAction = QString();
    return b;
}

namespace {

// Writing (SoapWriter, const message) and reading (const SoapReader, message)
// walk the same field list.
template <class T>
void opt(SoapWriter& w, const QString& n, const SoapField<T>& f) {
    // The whole SoapField is handed on, not its value, so the writer can see whether it was set.
    w.field(n, f);
}
template <class T>
void opt(const SoapReader& r, const QString& n, SoapField<T>& f) {
    r.field(n, f);
}
// Overload for an optional member held by pointer, used for companyBrief::matchedCompany. A null
// pointer writes no element at all.
template <class T>
void opt(SoapWriter& w, const QString& n, const std::shared_ptr<T>& p) {
    if (p) w.value(n, *p);
}
template <class T>
void opt(const SoapReader& r, const QString& n, std::shared_ptr<T>& p) {
    const XmlNode e = r.child(n);
    // An absent or nil element leaves p as it is, so in a newly built message it stays null.
    if (e.isNull() || SoapReader::nodeIsNil(e)) return;
    // For companyBrief the decoding comes back here for the nested matchedCompany, so the depth
    // follows the XML and ends at the first level without one.
    p = std::make_shared<T>(r.decode<T>(e));
}
// For plain members, which cannot record whether they were set. They are written even at their
// default: an untouched currencyValue sends value 0 but no currencyCode.
template <class T>
void req(SoapWriter& w, const QString& n, const T& v) {
    w.value(n, v);
}
template <class T>
void req(const SoapReader& r, const QString& n, T& v) {
    v = r.value<T>(n);
}
template <class T>
void rep(SoapWriter& w, const QString& n, const QList<T>& l) {
    w.repeated(n, l);
}
template <class T>
void rep(const SoapReader& r, const QString& n, QList<T>& l) {
    l = r.repeated<T>(n);
}
// The vector overloads stand beside the QList ones because company keeps its lists of companies in
// std::vector. Each entry becomes one element n, so an empty vector writes nothing.
template <class T>
void rep(SoapWriter& w, const QString& n, const std::vector<T>& l) {
    for (const T& x : l) w.value(n, x);
}
template <class T>
void rep(const SoapReader& r, const QString& n, std::vector<T>& l) {
    // Without the clear, reading into a used message would append to the old entries instead of
    // replacing them.
    l.clear();
    // A nil element still takes its place as a default-built T. Three elements with the second one
    // nil give size 3 and an empty entry at index 1, so count and order match the XML.
    for (const XmlNode& e : r.element().childElements(n)) l.push_back(SoapReader::nodeIsNil(e) ? T{} : r.decode<T>(e));
}

// QStringLiteral builds the string data at compile time, so x has to be a string literal and not a
// variable. The macro is also used by the QueryService methods further down.
#define S(x) QStringLiteral(x)

// Pattern for the field templates below. V is SoapWriter or const SoapReader, M the const or the
// mutable message, and overload resolution picks the direction for each line. Elements are written
// in the order of these lines, so moving one changes the message on the wire.
template <class V, class M>
void addressFields(V& v, M& m) {
    opt(v, S("street"), m.street);
    opt(v, S("city"), m.city);
    opt(v, S("county"), m.county);
    opt(v, S("sector"), m.sector);
    opt(v, S("country"), m.country);
    opt(v, S("zipCode"), m.zipCode);
    opt(v, S("additionalInfo"), m.additionalInfo);
}
template <class V, class M>
void currencyValueFields(V& v, M& m) {
    opt(v, S("currencyCode"), m.currencyCode);
    req(v, S("value"), m.value);
}
// address_ is a message of its own: its element is filled by address through addressFields, not by
// lines here.
template <class V, class M>
void officeFields(V& v, M& m) {
    opt(v, S("name"), m.name_);
    opt(v, S("address"), m.address_);
    opt(v, S("proof"), m.proof);
    opt(v, S("validityDuration"), m.validityDuration);
}
template <class V, class M>
void companyActivityFields(V& v, M& m) {
    opt(v, S("activityCode"), m.activityCode);
    req(v, S("activityPriority"), m.activityPriority);
}
template <class V, class M>
void recomInfoItemPriceFields(V& v, M& m) {
    opt(v, S("itemName"), m.itemName);
    req(v, S("itemCount"), m.itemCount);
    // Both amounts are carried as they come; nothing here multiplies itemCount by unitPrice to
    // fill or check total.
    opt(v, S("unitPrice"), m.unitPrice);
    opt(v, S("total"), m.total);
}
template <class V, class M>
void recomPriceFields(V& v, M& m) {
    rep(v, S("itemPriceList"), m.itemPriceList);
    opt(v, S("total"), m.total);
    opt(v, S("accountBalance"), m.accountBalance);
}
template <class V, class M>
void annualBalanceReportFields(V& v, M& m) {
    req(v, S("year"), m.year);
    opt(v, S("turnover"), m.turnover);
    req(v, S("numberOfEmployees"), m.numberOfEmployees);
    opt(v, S("grossProfit"), m.grossProfit);
}
// birthPlace is plain text here, while personFields handles an address under the same element
// name. The type of the member decides, so the two templates are not interchangeable.
template <class V, class M>
void personBriefFields(V& v, M& m) {
    opt(v, S("name"), m.name_);
    opt(v, S("birthDate"), m.birthDate);
    opt(v, S("birthPlace"), m.birthPlace);
    opt(v, S("city"), m.city);
}
template <class V, class M>
void companyBriefFields(V& v, M& m) {
    opt(v, S("recomId"), m.recomId);
    opt(v, S("name"), m.name_);
    opt(v, S("county"), m.county);
    opt(v, S("country"), m.country);
    opt(v, S("city"), m.city);
    opt(v, S("fiscalCode"), m.fiscalCode);
    opt(v, S("registrationNumber"), m.registrationNumber);
    opt(v, S("registrationDate"), m.registrationDate);
    opt(v, S("legalForm"), m.legalForm);
    opt(v, S("dateOfLastUpdate"), m.dateOfLastUpdate);
    opt(v, S("status"), m.status);
    // The member is a shared_ptr, so this line takes the pointer overload of opt while its
    // neighbours take the SoapField one.
    opt(v, S("matchedCompany"), m.matchedCompany);
    opt(v, S("matchedPerson"), m.matchedPerson);
    opt(v, S("matchedOldName"), m.matchedOldName);
}
template <class V, class M>
void searchResultsFields(V& v, M& m) {
    req(v, S("totalPageCount"), m.totalPageCount);
    req(v, S("totalResultCount"), m.totalResultCount);
    req(v, S("pageNumber"), m.pageNumber);
    req(v, S("pageSize"), m.pageSize);
    rep(v, S("results"), m.results);
}
template <class V, class M>
void personFields(V& v, M& m) {
    opt(v, S("name"), m.name_);
    opt(v, S("birthDate"), m.birthDate);
    opt(v, S("birthPlace"), m.birthPlace);
    opt(v, S("citizenship"), m.citizenship);
    opt(v, S("address"), m.address_);
}
// Shared by administratorPerson and administratorCompany, which have no common base declaring
// these members; the template only needs the names to exist. A line added here changes both
// messages and requires the member in both classes.
template <class V, class M>
void mandateFields(V& v, M& m) {
    opt(v, S("role"), m.role);
    opt(v, S("abilities"), m.abilities);
    opt(v, S("mandateInstatementDate"), m.mandateInstatementDate);
    opt(v, S("mandateExpirationDate"), m.mandateExpirationDate);
    req(v, S("mandateDuration"), m.mandateDuration);
}
// Lists only what associatePerson adds; the fields inherited from person are handled by person's
// own methods, which run first.
template <class V, class M>
void associatePersonFields(V& v, M& m) {
    opt(v, S("contributionToCapital"), m.contributionToCapital);
    req(v, S("percentageShareInBenefitsAndLosses"), m.percentageShareInBenefitsAndLosses);
    req(v, S("numberOfShares"), m.numberOfShares);
}
template <class V, class M>
void associateGroupFields(V& v, M& m) {
    req(v, S("totalNumber"), m.totalNumber);
    opt(v, S("totalContributionToCapital"), m.totalContributionToCapital);
    req(v, S("totalPercentageShareInBenefitsAndLosses"), m.totalPercentageShareInBenefitsAndLosses);
    opt(v, S("legalForm"), m.legalForm);
    req(v, S("totalNumberOfShares"), m.totalNumberOfShares);
}
// administratorCompanyList, associateCompanyList and branchList go through the vector overloads of
// rep, the other lists through those for QList. The entries of these three are companies
// themselves, so this template runs again for each of them, down to companies whose lists are
// empty.
template <class V, class M>
void companyFields(V& v, M& m) {
    opt(v, S("recomId"), m.recomId);
    opt(v, S("name"), m.name_);
    rep(v, S("oldNames"), m.oldNames);
    opt(v, S("registeredOffice"), m.registeredOffice);
    opt(v, S("address"), m.address_);
    opt(v, S("legalForm"), m.legalForm);
    opt(v, S("fiscalCode"), m.fiscalCode);
    opt(v, S("registrationNumber"), m.registrationNumber);
    opt(v, S("registrationDate"), m.registrationDate);
    opt(v, S("companyAge"), m.companyAge);
    opt(v, S("status"), m.status);
    opt(v, S("warningSignals"), m.warningSignals);
    rep(v, S("primaryActivities"), m.primaryActivities);
    rep(v, S("secondaryActivities"), m.secondaryActivities);
    opt(v, S("dateOfLastUpdate"), m.dateOfLastUpdate);
    opt(v, S("subscribedCapital"), m.subscribedCapital);
    opt(v, S("paidUpCapital"), m.paidUpCapital);
    opt(v, S("foreignCapitalRON"), m.foreignCapitalRON);
    opt(v, S("foreignCapitalUSD"), m.foreignCapitalUSD);
    // A plain number among optional neighbours: it is written even when it is 0.
    req(v, S("numberOfSharesOrSocialParts"), m.numberOfSharesOrSocialParts);
    opt(v, S("valueOfOneShareOrSocialPart"), m.valueOfOneShareOrSocialPart);
    rep(v, S("administratorPersonList"), m.administratorPersonList);
    rep(v, S("administratorCompanyList"), m.administratorCompanyList);
    rep(v, S("associatePersonList"), m.associatePersonList);
    rep(v, S("associateCompanyList"), m.associateCompanyList);
    rep(v, S("associateGroupList"), m.associateGroupList);
    rep(v, S("branchList"), m.branchList);
    rep(v, S("secondaryOfficeList"), m.secondaryOfficeList);
    rep(v, S("annualBalanceReportList"), m.annualBalanceReportList);
    opt(v, S("recomPrice"), m.recomPrice_);
}
template <class V, class M>
void associateCompanyFields(V& v, M& m) {
    opt(v, S("contributionToCapital"), m.contributionToCapital);
    req(v, S("percentageShareInBenefitsAndLosses"), m.percentageShareInBenefitsAndLosses);
}
template <class V, class M>
void administratorCompanyFields(V& v, M& m) {
    opt(v, S("representative"), m.representative);
    // The mandate elements come after representative, and both come after the whole of the
    // inherited company part.
    mandateFields(v, m);
}
// The strings are the element names on the wire and have to match letter for letter,
// requestExtenedInfo included. Both flags are written in any case, so a default dataRequest sends
// two false values.
template <class V, class M>
void dataRequestFields(V& v, M& m) {
    req(v, S("requestShortInfo"), m.requestShortInfo);
    req(v, S("requestExtenedInfo"), m.requestExtenedInfo);
}

}  // namespace

// The write half passes *this as a const object and the read half as a mutable one, which decides
// M in the body template. It suits types that inherit no fields; the derived ones have to run
// their base first and are written out below.
#define KVO_ONRC_IMPL(Type, body)                                                \
    void Type::writeSoapFields(SoapWriter& w) const { body(w, *this); }          \
    void Type::readSoapFields(const SoapReader& r) { body(r, *this); }

KVO_ONRC_IMPL(address, addressFields)
KVO_ONRC_IMPL(currencyValue, currencyValueFields)
KVO_ONRC_IMPL(office, officeFields)
KVO_ONRC_IMPL(companyActivity, companyActivityFields)
KVO_ONRC_IMPL(recomInfoItemPrice, recomInfoItemPriceFields)
KVO_ONRC_IMPL(recomPrice, recomPriceFields)
KVO_ONRC_IMPL(annualBalanceReport, annualBalanceReportFields)
KVO_ONRC_IMPL(personBrief, personBriefFields)
KVO_ONRC_IMPL(companyBrief, companyBriefFields)
KVO_ONRC_IMPL(searchResults, searchResultsFields)
KVO_ONRC_IMPL(person, personFields)
KVO_ONRC_IMPL(associateGroup, associateGroupFields)
KVO_ONRC_IMPL(company, companyFields)
KVO_ONRC_IMPL(dataRequest, dataRequestFields)
#undef KVO_ONRC_IMPL

// Derived types: the base's fields, then their own.
void administratorPerson::writeSoapFields(SoapWriter& w) const {
    // The qualified name calls person's version directly. A bare writeSoapFields(w) would dispatch
    // back to this override and never end.
    person::writeSoapFields(w);
    mandateFields(w, *this);
}
void administratorPerson::readSoapFields(const SoapReader& r) {
    // The inherited members are filled only by this call; without it name_, address_ and the
    // others of person would stay unset.
    person::readSoapFields(r);
    mandateFields(r, *this);
}
void associatePerson::writeSoapFields(SoapWriter& w) const {
    person::writeSoapFields(w);
    // The result is one flat run of elements: name to address from person, then
    // contributionToCapital, percentageShareInBenefitsAndLosses and numberOfShares.
    associatePersonFields(w, *this);
}
void associatePerson::readSoapFields(const SoapReader& r) {
    person::readSoapFields(r);
    associatePersonFields(r, *this);
}
void associateCompany::writeSoapFields(SoapWriter& w) const {
    company::writeSoapFields(w);
    // Follows recomPrice, the last element of the company part, at the same level and without a
    // wrapper.
    associateCompanyFields(w, *this);
}
void associateCompany::readSoapFields(const SoapReader& r) {
    company::readSoapFields(r);
    associateCompanyFields(r, *this);
}
void administratorCompany::writeSoapFields(SoapWriter& w) const {
    company::writeSoapFields(w);
    administratorCompanyFields(w, *this);
}
void administratorCompany::readSoapFields(const SoapReader& r) {
    company::readSoapFields(r);
    administratorCompanyFields(r, *this);
}

// Defaulted here and not in the header because company holds vectors of administratorCompany and
// associateCompany, which are still incomplete where company is defined. Creating, copying or
// destroying those vectors needs the full types, and here they are known.
company::company() = default;
company::company(const company&) = default;
company& company::operator=(const company&) = default;
company::~company() = default;

void InsufficientFundsException2::writeSoapFields(SoapWriter& w) const {
    // Nillable and always written.
    if (recomPrice_.isAssigned() && !recomPrice_.isNil())
        w.value(S("recomPrice"), recomPrice_.value());
    else
        w.nil(S("recomPrice"));
}
void InsufficientFundsException2::readSoapFields(const SoapReader& r) { r.field(S("recomPrice"), recomPrice_); }

// ---- QueryService ----------------------------------------------------------------

QueryService::QueryService(kvo::net::SoapClient& proxy) : proxy_(proxy) { proxy_.setBinding(binding()); }

// The QueryService operations all reach the service through here, directly or by way of result(),
// so they share one fault translation. Only SoapFault is caught; a transport failure goes straight
// to the caller.
kvo::net::SoapResponse QueryService::call(const SoapCall& c) {
    // The binding set by the constructor may have been replaced since: a WsKvo_ONRC on the same
    // SoapClient sets an rpc/encoded one.
    proxy_.setBinding(binding());
    try {
        return proxy_.invoke(c);
    } catch (const kvo::net::SoapFault& f) {
        // The detail's element names the fault.
        XmlNode detail;
        // Declared outside the inner try so that the document is still alive when detail, a node
        // taken from it, is read further down.
        kvo::net::XmlDocument doc;
        // With an empty detail, or one that raises XmlError, detail stays null and kind empty. No
        // name matches then and the original fault goes on, so the parse error does not take its
        // place.
        if (!f.detailXml().isEmpty()) {
            try {
                doc = kvo::net::XmlDocument::parse(f.detailXml());
                // Only the first child element of the root counts; any further entries are not
                // looked at.
                detail = doc.root().firstChildElement();
            } catch (const kvo::net::XmlError&) {
            }
        }
        // The local name has no prefix, so ns2:InvalidInputException and InvalidInputException
        // compare alike.
        const QString kind = detail.isNull() ? QString() : detail.localName();
        if (kind == QLatin1String("InsufficientFundsException")) {
            InsufficientFundsException e(f);
            InsufficientFundsException2 d;
            // The reader starts at the fault element itself, so recomPrice is looked up as its
            // child. d serves only to read the price, which is then copied into the exception.
            d.readSoapFields(SoapReader(detail, XmlNode()));
            e.recomPrice_ = d.recomPrice_;
            throw e;
        }
        if (kind == QLatin1String("InvalidInputException")) throw InvalidInputException(f);
        if (kind == QLatin1String("ProcessingErrorException")) throw ProcessingErrorException(f);
        if (kind == QLatin1String("LoginFailedException")) throw LoginFailedException(f);
        // The inner handler is finished by now, so the bare throw passes on the SoapFault being
        // handled, with its own type kept.
        throw;
    }
}

// Defined here and not in the header, which works because the operations in this source are its
// only users. A fault leaves call() as an exception, so "return" is decoded only from an answer
// that is not a fault.
template <class T>
T QueryService::result(const SoapCall& c) {
    return call(c).value<T>(S("return"));
}

namespace {

// Adds the login behind the parameters already in c, so it has to be the last step in building a
// call. c is taken by value; callers go on with the returned call.
SoapCall credentials(SoapCall c, const QString& username, const QString& password) {
    c.arg(S("username"), username).arg(S("password"), password);
    return c;
}

// Builds the searches by name. The parameters go out as name, matchingRule, birthDate, county,
// pageNumber, username, password: seven with a birth date, six without.
SoapCall search(const QString& op, const QString& name_, const QString& matchingRule, const QString* birthDate,
                const QString& county, int pageNumber, const QString& username, const QString& password,
                const QString& nameElement = S("name")) {
    SoapCall c(op);
    c.arg(nameElement, name_).arg(S("matchingRule"), matchingRule);
    // The pointer separates two cases: null means that the operation has no birthDate parameter
    // and no argument is added, while an empty string from the caller is still passed as an
    // argument.
    if (birthDate) c.arg(S("birthDate"), *birthDate);
    c.arg(S("county"), county).arg(S("pageNumber"), pageNumber);
    return credentials(c, username, password);
}

}  // namespace

searchResults QueryService::searchCompaniesByName(const QString& name_, const QString& matchingRule,
                                                  const QString& county, int pageNumber, const QString& username,
                                                  const QString& password) {
    return result<searchResults>(
        search(S("searchCompaniesByName"), name_, matchingRule, nullptr, county, pageNumber, username, password));
}

QString QueryService::getServiceVersion(const QString& username, const QString& password) {
    return result<QString>(credentials(SoapCall(S("getServiceVersion")), username, password));
}

// Inside the body dataRequest means the parameter, which hides the class of the same name.
recomPrice QueryService::getDataPrice(const QString& recomCompanyId, const dataRequest& dataRequest,
                                      const QString& username, const QString& password) {
    SoapCall c(S("getDataPrice"));
    c.arg(S("recomCompanyId"), recomCompanyId).arg(S("dataRequest"), dataRequest);
    return result<recomPrice>(credentials(c, username, password));
}

void QueryService::switchDataSource(const QString& username, const QString& password) {
    // No "return" is read: coming back without an exception is the only sign of success. The
    // object keeps no record of the switch.
    call(credentials(SoapCall(S("switchDataSource")), username, password));
}

searchResults QueryService::searchCompaniesByAdministratorPersonName(const QString& name_, const QString& matchingRule,
                                                                     const QString& birthDate, const QString& county,
                                                                     int pageNumber, const QString& username,
                                                                     const QString& password) {
    // The address of birthDate is never null, so the argument is added even when the string is
    // empty.
    return result<searchResults>(search(S("searchCompaniesByAdministratorPersonName"), name_, matchingRule, &birthDate,
                                        county, pageNumber, username, password));
}

searchResults QueryService::searchCompaniesByAdministratorCompanyName(const QString& name_, const QString& matchingRule,
                                                                      const QString& county, int pageNumber,
                                                                      const QString& username,
                                                                      const QString& password) {
    return result<searchResults>(search(S("searchCompaniesByAdministratorCompanyName"), name_, matchingRule, nullptr,
                                        county, pageNumber, username, password));
}

QString QueryService::getDataSourceNameList(const QString& username, const QString& password) {
    return result<QString>(credentials(SoapCall(S("getDataSourceNameList")), username, password));
}

// Takes the same parameters as getDataPrice, so a caller can ask the price for an id and
// dataRequest first and fetch the data with the same pair. Nothing here enforces that order.
company QueryService::getData(const QString& recomCompanyId, const dataRequest& dataRequest, const QString& username,
                              const QString& password) {
    SoapCall c(S("getData"));
    c.arg(S("recomCompanyId"), recomCompanyId).arg(S("dataRequest"), dataRequest);
    return result<company>(credentials(c, username, password));
}

// Has no matchingRule, county or pageNumber and so does not go through search(), yet the answer
// has the same paged type.
searchResults QueryService::searchCompaniesByFiscalCode(const QString& fiscalCode, const QString& username,
                                                        const QString& password) {
    SoapCall c(S("searchCompaniesByFiscalCode"));
    c.arg(S("fiscalCode"), fiscalCode);
    return result<searchResults>(credentials(c, username, password));
}

QString QueryService::getCurrentDataSourceName(const QString& username, const QString& password) {
    return result<QString>(credentials(SoapCall(S("getCurrentDataSourceName")), username, password));
}

searchResults QueryService::searchCompaniesByAssociatePersonName(const QString& name_, const QString& matchingRule,
                                                                 const QString& birthDate, const QString& county,
                                                                 int pageNumber, const QString& username,
                                                                 const QString& password) {
    return result<searchResults>(search(S("searchCompaniesByAssociatePersonName"), name_, matchingRule, &birthDate,
                                        county, pageNumber, username, password));
}

searchResults QueryService::searchCompaniesByAssociateCompanyName(const QString& name_, const QString& matchingRule,
                                                                  const QString& county, int pageNumber,
                                                                  const QString& username, const QString& password) {
    return result<searchResults>(search(S("searchCompaniesByAssociateCompanyName"), name_, matchingRule, nullptr, county,
                                        pageNumber, username, password));
}

searchResults QueryService::searchCompaniesByRegistrationNumber(const QString& registrationNumber,
                                                                const QString& username, const QString& password) {
    SoapCall c(S("searchCompaniesByRegistrationNumber"));
    c.arg(S("registrationNumber"), registrationNumber);
    return result<searchResults>(credentials(c, username, password));
}

searchResults QueryService::searchCompaniesByOldName(const QString& oldName, const QString& matchingRule,
                                                     const QString& county, int pageNumber, const QString& username,
                                                     const QString& password) {
    // The last argument replaces the default "name" as the first element; the order of the others
    // stays the same.
    return result<searchResults>(search(S("searchCompaniesByOldName"), oldName, matchingRule, nullptr, county,
                                        pageNumber, username, password, S("oldName")));
}

}  // namespace OnrcSoapService

// ---- WsKvo_ONRC ------------------------------------------------------------------

namespace u_frmonrc {

// Inside this namespace kNamespace is the constant of u_frmonrc, not the one used above.
// qualifiedElements is not set here and keeps the default of SoapBinding.
kvo::net::SoapBinding binding() {
    kvo::net::SoapBinding b;
    b.namespaceUri = kNamespace;
    b.version = kvo::net::SoapVersion::Soap11;
    b.style = kvo::net::SoapStyle::RpcEncoded;
    b.soapAction = QString();
    return b;
}

WsKvo_ONRC::WsKvo_ONRC(kvo::net::SoapClient& proxy) : proxy_(proxy) { proxy_.setBinding(binding()); }

QString WsKvo_ONRC::getCuiInfo(const QString& cuiFirma, const QString& user, const QString& pass) {
    // Needed on each call for the same reason as in QueryService::call: the proxy may carry the
    // other service's document/literal binding by now.
    proxy_.setBinding(binding());
    kvo::net::SoapCall c(QStringLiteral("getCuiInfo"));
    c.arg(QStringLiteral("cuiFirma"), cuiFirma).arg(QStringLiteral("user"), user).arg(QStringLiteral("pass"), pass);
    // There is no try here, so a fault reaches the caller as a plain SoapFault.
    const kvo::net::SoapResponse r = proxy_.invoke(c);
    // The result is taken by position, as the first part of the answer, and not by an element
    // name.
    const kvo::net::XmlNode part = r.firstPart();
    // A missing part and a nil one both give a null QString, so the caller cannot tell these two
    // cases apart.
    if (part.isNull() || kvo::net::SoapReader::nodeIsNil(part)) return {};
    return r.reader().decode<QString>(part);
}

}  // namespace u_frmonrc
