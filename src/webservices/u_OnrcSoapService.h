/*
 * Declares the messages, fault exceptions and client classes of two trade-register services, one
 * namespace for each. The messages nest: searchResults holds companyBrief entries, company holds
 * persons, offices, reports and further companies, down to address and currencyValue. A message
 * names its XML type and handles its own fields, so call arguments and decoded answers are plain
 * objects of these classes. The clients keep only a reference to the SoapClient, which has to
 * outlive them and needs its address before the first call. A typed fault can be caught by its own
 * class or as SoapFault, its base.
 */
#pragma once
// Client of the trade register's RECOM online query service (QueryService)
// and of the suite's own trade-register proxy (WsKvo_ONRC).
//
// QueryService: SOAP 1.1, document/literal, empty SOAP action, UTF-8. The
// request element is the operation's name in kNamespace with its parameters
// as unqualified child elements in order; the answer's result is the
// optional unqualified element "return". In the message types every element
// is unqualified; an optional field (SoapField) is written only once it was
// set, the numbers and yes/no fields always; an array is a run of repeated
// elements named after the field, without a wrapper; the field name_ travels
// as "name". A fault with the detail InsufficientFundsException,
// InvalidInputException, ProcessingErrorException or LoginFailedException is
// raised as the exception type of that name (InsufficientFundsException with
// the recomPrice of the detail); other faults as kvo::net::SoapFault,
// transport failures as kvo::net::HttpError.
//
// WsKvo_ONRC: SOAP 1.1 rpc/encoded, empty SOAP action, one operation
// getCuiInfo. The caller gives the endpoint of either service; the suite's
// proxy is published at port 8080, path kOnrcProxyPath.
#include "platform/net/soap.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace OnrcSoapService {

using kvo::net::SoapField;
using kvo::net::SoapReader;
using kvo::net::SoapStruct;
using kvo::net::SoapWriter;

// inline lets the header define the constant once for all sources that include it. XML compares
// namespace names character by character, so the slash at the end counts.
inline const QString kNamespace = QStringLiteral("http://ws.recom.onrc.ro/");

// u_frmonrc declares a function of the same name; the classes of each namespace call their own.
kvo::net::SoapBinding binding();

// Declares the three overrides, so a class using it also needs its two field methods defined in
// the source file. #Name turns the argument into a string: KVO_ONRC_TYPE(company) reports
// "company". The macro is undefined again further down and does not reach files that include this
// header.
#define KVO_ONRC_TYPE(Name)                                                     \
    QString soapTypeName() const override { return QStringLiteral(#Name); }     \
    void writeSoapFields(SoapWriter& w) const override;                         \
    void readSoapFields(const SoapReader& r) override;

// All members are optional, so an address may be written with no child elements at all.
class address : public SoapStruct {
public:
    SoapField<QString> street, city, county, sector, country, zipCode, additionalInfo;
    KVO_ONRC_TYPE(address)
};

class currencyValue : public SoapStruct {
public:
    SoapField<QString> currencyCode;
    // A binary double holds most decimal fractions only approximately: 0.1 + 0.2 does not compare
    // equal to 0.3. Compare or add up amounts with rounding in mind.
    double value = 0;
    KVO_ONRC_TYPE(currencyValue)
};

class office : public SoapStruct {
public:
    SoapField<QString> name_;
    SoapField<address> address_;  // "address"
    SoapField<QString> proof, validityDuration;
    KVO_ONRC_TYPE(office)
};

class companyActivity : public SoapStruct {
public:
    SoapField<QString> activityCode;
    int activityPriority = 0;
    KVO_ONRC_TYPE(companyActivity)
};

class recomInfoItemPrice : public SoapStruct {
public:
    SoapField<QString> itemName;
    int itemCount = 0;
    SoapField<currencyValue> unitPrice, total;
    KVO_ONRC_TYPE(recomInfoItemPrice)
};

// Used in three places: as the answer of getDataPrice, inside company, and in the detail of the
// insufficient-funds fault. A change to its fields reaches all of them.
class recomPrice : public SoapStruct {
public:
    QList<recomInfoItemPrice> itemPriceList;
    SoapField<currencyValue> total, accountBalance;
    KVO_ONRC_TYPE(recomPrice)
};

class annualBalanceReport : public SoapStruct {
public:
    int year = 0;
    SoapField<currencyValue> turnover;
    int numberOfEmployees = 0;
    SoapField<currencyValue> grossProfit;
    KVO_ONRC_TYPE(annualBalanceReport)
};

class personBrief : public SoapStruct {
public:
    // Dates are text in all these messages and pass through unparsed, so their format is whatever
    // the service or the caller supplies.
    SoapField<QString> name_, birthDate, birthPlace, city;
    KVO_ONRC_TYPE(personBrief)
};

class companyBrief : public SoapStruct {
public:
    SoapField<QString> recomId, name_, county, country, city, fiscalCode, registrationNumber, registrationDate,
        legalForm, dateOfLastUpdate, status;
    // A class cannot contain itself by value, hence the pointer. Copying a companyBrief copies
    // only the pointer, so both copies then refer to the same matched company.
    std::shared_ptr<companyBrief> matchedCompany;  // optional: written when set
    SoapField<personBrief> matchedPerson;
    SoapField<QString> matchedOldName;
    KVO_ONRC_TYPE(companyBrief)
};

// Holds one answer only. No method here loops over the pages; a caller that wants another one
// repeats the search with a different pageNumber.
class searchResults : public SoapStruct {
public:
    int totalPageCount = 0;
    int totalResultCount = 0;
    int pageNumber = 0;
    int pageSize = 0;
    QList<companyBrief> results;
    KVO_ONRC_TYPE(searchResults)
};

class person : public SoapStruct {
public:
    SoapField<QString> name_, birthDate;
    SoapField<address> birthPlace;
    SoapField<QString> citizenship;
    SoapField<address> address_;  // "address"
    KVO_ONRC_TYPE(person)
};

// Inherits the person fields and overrides soapTypeName as well, so it reports its own type name
// and not person's.
class administratorPerson : public person {
public:
    SoapField<QString> role, abilities, mandateInstatementDate, mandateExpirationDate;
    int mandateDuration = 0;
    KVO_ONRC_TYPE(administratorPerson)
};

class associatePerson : public person {
public:
    SoapField<currencyValue> contributionToCapital;
    double percentageShareInBenefitsAndLosses = 0;
    int numberOfShares = 0;
    KVO_ONRC_TYPE(associatePerson)
};

class associateGroup : public SoapStruct {
public:
    int totalNumber = 0;
    SoapField<currencyValue> totalContributionToCapital;
    double totalPercentageShareInBenefitsAndLosses = 0;
    SoapField<QString> legalForm;
    // 64 bits wide: a total of 3,000,000,000 fits, whereas a 32-bit int ends at 2,147,483,647.
    qint64 totalNumberOfShares = 0;
    KVO_ONRC_TYPE(associateGroup)
};

// Both classes derive from company and so can only be defined after it, while company already
// names them in its lists.
class administratorCompany;
class associateCompany;

// A recursive type: its branches, administrator companies and associate companies are companies
// with lists of their own. Code that walks a company has to expect this nesting.
class company : public SoapStruct {
public:
    // Only declared here because the vectors below have element types that are still incomplete;
    // the definitions stand in the source file. Since the copy operations are declared, the
    // compiler adds no move operations, and moving a company copies it.
    company();
    company(const company&);
    company& operator=(const company&);
    ~company() override;

    SoapField<QString> recomId, name_;
    QList<QString> oldNames;
    SoapField<office> registeredOffice;
    SoapField<address> address_;  // "address"
    SoapField<QString> legalForm, fiscalCode, registrationNumber, registrationDate, companyAge, status, warningSignals;
    QList<companyActivity> primaryActivities, secondaryActivities;
    SoapField<QString> dateOfLastUpdate;
    SoapField<currencyValue> subscribedCapital, paidUpCapital, foreignCapitalRON, foreignCapitalUSD;
    qint64 numberOfSharesOrSocialParts = 0;
    SoapField<currencyValue> valueOfOneShareOrSocialPart;
    QList<administratorPerson> administratorPersonList;
    // std::vector may be a member while its element type is incomplete, as long as the type is
    // complete before the vector is used. branchList relies on the same rule, since company is
    // incomplete inside its own definition.
    std::vector<administratorCompany> administratorCompanyList;
    QList<associatePerson> associatePersonList;
    std::vector<associateCompany> associateCompanyList;
    QList<associateGroup> associateGroupList;
    std::vector<company> branchList;
    QList<office> secondaryOfficeList;
    QList<annualBalanceReport> annualBalanceReportList;
    // The underscore keeps the member apart from the class recomPrice, whose name it would
    // otherwise hide inside company.
    SoapField<recomPrice> recomPrice_;  // "recomPrice"
    KVO_ONRC_TYPE(company)
};

// A full company with the share data added. The list in company stores this exact type, so the two
// extra members are kept when entries are copied.
class associateCompany : public company {
public:
    SoapField<currencyValue> contributionToCapital;
    double percentageShareInBenefitsAndLosses = 0;
    KVO_ONRC_TYPE(associateCompany)
};

class administratorCompany : public company {
public:
    SoapField<person> representative;
    // These names and mandateDuration have to match those in administratorPerson, because one
    // field template serves both classes; renaming a member in only one of them does not compile.
    SoapField<QString> role, abilities, mandateInstatementDate, mandateExpirationDate;
    int mandateDuration = 0;
    KVO_ONRC_TYPE(administratorCompany)
};

// Argument of getDataPrice and getData. Both flags start as false, so the caller has to switch on
// what it wants.
class dataRequest : public SoapStruct {
public:
    bool requestShortInfo = false;
    bool requestExtenedInfo = false;
    KVO_ONRC_TYPE(dataRequest)
};

// Fault details (XML type names without the "2").
class InsufficientFundsException2 : public SoapStruct {
public:
    SoapField<recomPrice> recomPrice_;  // "recomPrice", nillable
    // Written out by hand because the macro would report the class name with the 2 in it. The
    // names without the 2 belong to the exception classes below.
    QString soapTypeName() const override { return QStringLiteral("InsufficientFundsException"); }
    void writeSoapFields(SoapWriter& w) const override;
    void readSoapFields(const SoapReader& r) override;
};
// Makes a detail class without fields. For InvalidInputException it defines
// InvalidInputException2, whose XML type name is InvalidInputException; writing it adds no child
// elements.
#define KVO_ONRC_EMPTY_DETAIL(Name)                                                                   \
    class Name##2 : public SoapStruct {                                                               \
    public:                                                                                           \
        QString soapTypeName() const override { return QStringLiteral(#Name); }                       \
        void writeSoapFields(SoapWriter&) const override {}                                           \
    };
KVO_ONRC_EMPTY_DETAIL(InvalidInputException)
KVO_ONRC_EMPTY_DETAIL(ProcessingErrorException)
KVO_ONRC_EMPTY_DETAIL(LoginFailedException)
#undef KVO_ONRC_EMPTY_DETAIL
#undef KVO_ONRC_TYPE

// The faults as exceptions.
class InsufficientFundsException : public kvo::net::SoapFault {
public:
    // Copies the caught fault into the base part, so a handler for SoapFault still finds what the
    // original carried.
    explicit InsufficientFundsException(const kvo::net::SoapFault& f) : kvo::net::SoapFault(f) {}
    // Filled by QueryService::call after construction. The detail may hold no price, so check
    // isAssigned() and isNil() before taking value().
    SoapField<recomPrice> recomPrice_;
};
// This class and the two below add no data; the type alone tells the handler what happened. Their
// catch clauses have to stand before one for SoapFault, which would otherwise take them first.
class InvalidInputException : public kvo::net::SoapFault {
public:
    explicit InvalidInputException(const kvo::net::SoapFault& f) : kvo::net::SoapFault(f) {}
};
class ProcessingErrorException : public kvo::net::SoapFault {
public:
    explicit ProcessingErrorException(const kvo::net::SoapFault& f) : kvo::net::SoapFault(f) {}
};
class LoginFailedException : public kvo::net::SoapFault {
public:
    explicit LoginFailedException(const kvo::net::SoapFault& f) : kvo::net::SoapFault(f) {}
};

// Keeps no login: username and password go with each call. Copies of the object share the same
// SoapClient.
class QueryService {
public:
    // Gives the proxy this service's binding; the caller sets the address.
    explicit QueryService(kvo::net::SoapClient& proxy);

    // The search arguments are sent as given, with no check here. Errors do not show in the result
    // but arrive as exceptions, and this holds for the other operations too.
    searchResults searchCompaniesByName(const QString& name_, const QString& matchingRule, const QString& county,
                                        int pageNumber, const QString& username, const QString& password);
    QString getServiceVersion(const QString& username, const QString& password);
    recomPrice getDataPrice(const QString& recomCompanyId, const dataRequest& dataRequest, const QString& username,
                            const QString& password);
    void switchDataSource(const QString& username, const QString& password);
    searchResults searchCompaniesByAdministratorPersonName(const QString& name_, const QString& matchingRule,
                                                           const QString& birthDate, const QString& county,
                                                           int pageNumber, const QString& username,
                                                           const QString& password);
    searchResults searchCompaniesByAdministratorCompanyName(const QString& name_, const QString& matchingRule,
                                                            const QString& county, int pageNumber,
                                                            const QString& username, const QString& password);
    QString getDataSourceNameList(const QString& username, const QString& password);
    company getData(const QString& recomCompanyId, const dataRequest& dataRequest, const QString& username,
                    const QString& password);
    searchResults searchCompaniesByFiscalCode(const QString& fiscalCode, const QString& username,
                                              const QString& password);
    QString getCurrentDataSourceName(const QString& username, const QString& password);
    searchResults searchCompaniesByAssociatePersonName(const QString& name_, const QString& matchingRule,
                                                       const QString& birthDate, const QString& county, int pageNumber,
                                                       const QString& username, const QString& password);
    searchResults searchCompaniesByAssociateCompanyName(const QString& name_, const QString& matchingRule,
                                                        const QString& county, int pageNumber, const QString& username,
                                                        const QString& password);
    searchResults searchCompaniesByRegistrationNumber(const QString& registrationNumber, const QString& username,
                                                      const QString& password);
    searchResults searchCompaniesByOldName(const QString& oldName, const QString& matchingRule, const QString& county,
                                           int pageNumber, const QString& username, const QString& password);

private:
    kvo::net::SoapResponse call(const kvo::net::SoapCall& c);
    // Only declared here; the body is in the source file, so code that merely includes this header
    // could not instantiate it.
    template <class T>
    T result(const kvo::net::SoapCall& c);
    // Not owned. The reference cannot be set to another client later, which also rules out
    // assigning one QueryService to another.
    kvo::net::SoapClient& proxy_;
};

}  // namespace OnrcSoapService

namespace u_frmonrc {

inline const QString kNamespace = QStringLiteral("http://ServiciuOnrc/");
// Only the path; WsKvo_ONRC does not apply it, so the caller joins it with host and port into the
// address of the SoapClient.
inline const QString kOnrcProxyPath = QStringLiteral("/ServiciuOnrc/WsKvo_ONRCService");

kvo::net::SoapBinding binding();

// May share a SoapClient with QueryService as far as the binding goes, since both set theirs on
// each call. Neither sets the address, so switching that between the services is up to the caller.
class WsKvo_ONRC {
public:
    explicit WsKvo_ONRC(kvo::net::SoapClient& proxy);
    // The company information for the fiscal code cuiFirma.
    QString getCuiInfo(const QString& cuiFirma, const QString& user, const QString& pass);

private:
    kvo::net::SoapClient& proxy_;
};

}  // namespace u_frmonrc
