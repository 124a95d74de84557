// UrgentCurier: the service's messages and operations, and the client's
// creation, deletion and label against a fake SOAP service on 127.0.0.1.
#include "soap_courier_fake.h"
#include "webservices/u_awb.h"
#include "webservices/u_awbUrgentCurier.h"
#include "webservices/u_awbUrgentIntegrationService.h"
#include "webservices/u_frmProc.h"

#include <QFile>
#include <QLocale>
#include <functional>

using kvo::awb::CourierError;
using kvo::test::childNames;
using kvo::test::SoapFake;
namespace IS = IntegrationService;

namespace {

// The service's XML namespace, a std::string because SoapFake::answer takes it together with other
// std::string pieces.
const std::string kNs = "UrgentCurier";
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Accepts just the literal "true". An element without the attribute is not nil, even when its text
// is empty.
bool isNilElement(const kvo::net::XmlNode& e) { return e.attributeNS(kXsi, QStringLiteral("nil")) == QLatin1String("true"); }

// Fixture for the client tests. The courier account points at the SOAP fake, proc runs creation,
// deletion or label, and the test then looks at three places: the requests received, the messages
// and file openings recorded in services, and the awb and doc_poz tables.
class UrgentCurierTest : public kvo::test::CourierTest {
protected:
    void SetUp() override {
        CourierTest::SetUp();
        // The address is passed without a scheme; the certificate test passes "https" separately.
        pointAccount(kvo::awb::kUrgentCurier, fake.hostPort() + QStringLiteral("/uc/IntegrationService.asmx"));
        // A working login for all tests of the fixture. A test that needs a failing one registers
        // its own LoginUser reply over it.
        fake.reply("LoginUser", SoapFake::answer("LoginUser", "<LoginUserResult>tok-1</LoginUserResult>", kNs));
        proc = frmProc();
    }

    // Creates a note with fixed data; the tests vary the extra address text and the remark. awb
    // starts as "vechi" so that a call which leaves the output untouched is noticed. An exception
    // from the creation passes to the caller.
    QString ins(const QString& adresa = QStringLiteral("bl. A1"), const QString& obs = QStringLiteral("fragil")) {
        QString awb = QStringLiteral("vechi");
        proc->awbUrgentCurier_ins(QStringLiteral("Sediu"), QString::fromUtf8("Alfa Distribuție SRL"), QStringLiteral("Cluj"),
                                  QStringLiteral("Cluj-Napoca"), QStringLiteral("Memorandumului"), QStringLiteral("5"), adresa,
                                  QStringLiteral("Ion Pop"), QStringLiteral("0722000000"), QStringLiteral("ion@alfa.ro"), 2, 1, 7,
                                  1234.5, 99.99, 1, false, obs, QStringLiteral("acte"), QDate(2025, 3, 10),
                                  QStringLiteral("FactCI"), QStringLiteral("1001"), awb);
        return awb;
    }
    // The NewAwb request's Awb element.
    kvo::net::XmlNode sentAwb() {
        // Takes the first NewAwb request and skips the login before it. Without one the result is
        // a null node, which callers must check before reading children.
        for (const auto& r : fake.requests())
            if (r.action() == QLatin1String("UrgentCurier/NewAwb")) return r.wrapper().firstChildElement(QStringLiteral("Awb"));
        return {};
    }

    SoapFake fake;
    TfrmProc* proc = nullptr;
};

}  // namespace

// Checks the XML without a server: the envelope is built, parsed back and inspected. Three states
// must stay distinct: a value that was set (even 0 or empty), an integer never set (a nil
// element), and an optional text never set (no element).
TEST(UrgentCurierMessages, OptionalNilAndExternalNames) {
    IS::Awb awb;
    // Zero is a value like others: it must travel as "0", not as nil.
    awb.Sender.LocationId = 0;
    // Assigning even a null string marks the field as set, so the element appears with empty text.
    awb.OtherRepayment = QString();
    kvo::net::SoapCall call(QStringLiteral("NewAwb"));
    call.arg(QStringLiteral("Awb"), awb);
    const QByteArray env = call.envelope(IS::binding());
    const auto doc = kvo::net::XmlDocument::parse(env);
    const auto a = doc.root().firstChildElement(QStringLiteral("Body")).firstChildElement().firstChildElement(QStringLiteral("Awb"));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.namespaceUri(), QStringLiteral("UrgentCurier"));
    // Optional: present (empty) once set, absent when never set.
    ASSERT_FALSE(a.firstChildElement(QStringLiteral("OtherRepayment")).isNull());
    EXPECT_EQ(a.firstChildElement(QStringLiteral("OtherRepayment")).text(), QString());
    EXPECT_TRUE(a.firstChildElement(QStringLiteral("Observations")).isNull());
    // A Location with LocationId 0 only; an unset one carries nil integers.
    // (the other integers of a Location travel as nil elements, its texts not at all)
    EXPECT_EQ(childNames(a.firstChildElement(QStringLiteral("Sender"))),
              (QStringList{QStringLiteral("LocationId"), QStringLiteral("CountyId"), QStringLiteral("LocalityId"),
                           QStringLiteral("StreetId")}));
    EXPECT_EQ(a.firstChildElement(QStringLiteral("Sender")).firstChildElement().text(), QStringLiteral("0"));
    EXPECT_FALSE(isNilElement(a.firstChildElement(QStringLiteral("Sender")).firstChildElement()));
    const auto recipient = a.firstChildElement(QStringLiteral("Recipient"));
    // Recipient was never touched, yet its element is sent with the four integers as nil.
    EXPECT_EQ(childNames(recipient), (QStringList{QStringLiteral("LocationId"), QStringLiteral("CountyId"),
                                                  QStringLiteral("LocalityId"), QStringLiteral("StreetId")}));
    for (const auto& c : recipient.childElements()) EXPECT_TRUE(isNilElement(c)) << c.localName().toStdString();
    EXPECT_TRUE(isNilElement(a.firstChildElement(QStringLiteral("PriceTableId"))));
    // A date never set travels as the earliest date, neither nil nor left out.
    EXPECT_EQ(a.firstChildElement(QStringLiteral("ValidationDate")).text(), QStringLiteral("0001-01-01T00:00:00"));
    // The list fixes the order as well as the presence. OtherRepayment appears because it was
    // assigned above; Observations was not assigned and is missing.
    EXPECT_EQ(childNames(a),
              (QStringList{"Sender", "Recipient", "Parcels", "Envelopes", "TotalWeight", "DeclaredValue", "CashRepayment",
                           "BankRepayment", "OtherRepayment", "OpenPackage", "PriceTableId", "ShipmentPayer",
                           "SaturdayDelivery", "ValidationDate", "ShippingCost"}));

    // Package_ travels as "Package", Type_ as "Type", Name_ as "Name".
    IS::Package_ p;
    p.Type_ = QStringLiteral("colet");
    IS::Event e;
    e.Description = QStringLiteral("livrat");
    // The list becomes an Events element whose items are named after the item type, "Event".
    p.Events = QList<IS::Event>{e};
    IS::Location l;
    l.Name_ = QStringLiteral("Depozit");
    kvo::net::SoapCall c2(QStringLiteral("X"));
    c2.arg(QStringLiteral("Package"), p).arg(QStringLiteral("Location"), l);
    const auto d2 = kvo::net::XmlDocument::parse(c2.envelope(IS::binding()));
    const auto op = d2.root().firstChildElement(QStringLiteral("Body")).firstChildElement();
    EXPECT_EQ(p.soapTypeName(), QStringLiteral("Package"));
    EXPECT_EQ(childNames(op.firstChildElement(QStringLiteral("Package"))),
              (QStringList{"Code", "Type", "MeasuredWeight", "VolumetricWeight", "Events"}));
    EXPECT_EQ(childNames(op.firstChildElement(QStringLiteral("Package")).firstChildElement(QStringLiteral("Events"))),
              QStringList{QStringLiteral("Event")});
    EXPECT_FALSE(op.firstChildElement(QStringLiteral("Location")).firstChildElement(QStringLiteral("Name")).isNull());
}

// Amounts must use a point whatever the default locale. Under Romanian settings a locale-aware
// conversion would give "1234,5", which is not a valid XML decimal.
TEST(UrgentCurierMessages, DecimalsIgnoreTheWorkstationLocale) {
    // Holds the default locale in force now, so it must be created before setDefault. The default
    // is process-wide and would otherwise carry over into later tests.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1234.5, "1234.5"}, {99.99, "99.99"}, {0, "0"}, {-0.25, "-0.25"}, {1e7, "10000000"}, {0.1, "0.1"}};
    // 1e7 must come out as "10000000" without an exponent, and 0.1 without the digits of its
    // binary approximation.
    for (const auto& c : cases) EXPECT_EQ(kvo::awb::XsDecimal::fromDouble(c.v).text(), QString::fromLatin1(c.text)) << c.v;
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1,5"));  // the process setting is untouched
    QLocale::setDefault(old);
    // Parsing normalises: the leading zero and the trailing zeros go, so "012.500" becomes "12.5".
    EXPECT_EQ(kvo::awb::XsDecimal::parse(QStringLiteral("012.500")).text(), QStringLiteral("12.5"));
    // Refused in turn: decimal comma, exponent, empty text, letters, and a point without digits.
    for (const char* bad : {"12,5", "1e3", "", "abc", "."})
        EXPECT_THROW(kvo::awb::XsDecimal::parse(QString::fromLatin1(bad)), CourierError) << bad;
}

// Walks the operation table twice: first to register a reply for each operation, then to run the
// matching call and compare the request with the table's name and argument list.
TEST_F(UrgentCurierTest, EveryOperationHasItsWrapperActionAndResult) {
    for (const auto& op : IS::operations()) {
        const std::string name = op.name.toStdString();
        // A value each result type reads: a result element of another name would read as empty/false/0.
        std::string value = "r";
        // The text must suit the result type: "true" for booleans, 7 for an integer, base64 for
        // documents. Other operations get "r", which the string results are checked against.
        if (name == "CheckToken" || name == "DeleteAwb") value = "true";
        if (name == "SendOrder") value = "7";
        if (name == "PrintLabels" || name == "PrintSummary") value = "JVBERi0="; // "%PDF-"
        fake.reply(name, SoapFake::answer(name, "<" + name + "Result>" + value + "</" + name + "Result>", kNs));
    }
    kvo::net::SoapClient proxy;
    proxy.setAddress(QStringLiteral("http://") + fake.hostPort() + QStringLiteral("/uc"));
    IS::IntegrationServiceSoap s(proxy);
    const QString t = QStringLiteral("tok");
    // An integer never set; passed as an argument it still produces its element, marked nil.
    const kvo::net::SoapField<int> none;
    const kvo::awb::XsDecimal z;
    // Calls are paired with IS::operations() by position, so this list must keep the table's
    // order. A new operation needs its call inserted at the same index.
    const std::vector<std::function<void()>> calls = {
        [&] { EXPECT_EQ(s.LoginUser(QStringLiteral("u"), QStringLiteral("p")), QStringLiteral("r")); },
        [&] { EXPECT_TRUE(s.CheckToken(t)); },
        [&] { s.GetCountries(t); },
        [&] { s.GetCounties(t, none, QString()); },
        [&] { s.GetLocalities(t, none, QString(), none, QString()); },
        [&] { s.GetLocalityDetails(t, QString(), QString()); },
        [&] { s.GetStreets(t, none); },
        [&] { s.GetPickupLocations(t); },
        [&] { s.CalculateShipping(t, none, {}, {}, none, {}, {}, 1, 0, 1, z, z, z, {}, false, none); },
        [&] { s.GetPriceTables(t); },
        [&] { EXPECT_EQ(s.NewAwb(t, IS::Awb()), QStringLiteral("r")); },
        [&] { EXPECT_EQ(s.NewAwbPickup(t, IS::Awb(), {}, {}), QStringLiteral("r")); },
        [&] { EXPECT_TRUE(s.DeleteAwb(t, {QStringLiteral("A")})); },
        [&] { EXPECT_EQ(s.SendOrder(t, none, {}, {}), 7); },
        [&] { EXPECT_EQ(s.PrintLabels(t, {QStringLiteral("A")}), QByteArray("%PDF-")); },
        [&] { EXPECT_EQ(s.PrintSummary(t, 3), QByteArray("%PDF-")); },
        [&] { s.GetCurrentOrder(t, none); },
        [&] { s.GetCurrentOrders(t); },
        [&] { s.GetOrderHistory(t, 10, 1, none); },
        [&] { s.GetAwbsByOrderId(t, 3); },
        [&] { s.GetAwbByBarcode(t, QStringLiteral("A")); },
        [&] { s.GetAwbTrace(t, {QStringLiteral("A")}); },
    };
    // Fatal on purpose: with unequal counts the loop below would read past the table or leave
    // operations unchecked.
    ASSERT_EQ(calls.size(), size_t(IS::operations().size()));
    for (size_t i = 0; i < calls.size(); ++i) {
        const IS::OperationInfo& op = IS::operations()[qsizetype(i)];
        fake.clear();
        // An exception is reported with the operation's name instead of ending the test without
        // saying which call failed.
        try {
            calls[i]();
        } catch (const std::exception& e) {
            ADD_FAILURE() << op.name.toStdString() << ": " << e.what();
        }
        const auto seen = fake.requests();
        ASSERT_EQ(seen.size(), 1u) << op.name.toStdString();
        EXPECT_EQ(seen[0].action(), QStringLiteral("UrgentCurier/") + op.name);
        // The media type of SOAP 1.2. A substring search leaves room for parameters such as a
        // charset after it.
        EXPECT_NE(seen[0].contentType.find("application/soap+xml"), std::string::npos);
        const auto w = seen[0].wrapper();
        EXPECT_EQ(w.localName(), op.name);
        EXPECT_EQ(w.namespaceUri(), QStringLiteral("UrgentCurier"));
        // Compares names and order together, so an argument that is missing, renamed or swapped
        // fails here even if the fake answers normally.
        EXPECT_EQ(childNames(w), op.arguments) << op.name.toStdString();
    }
    // Bar-code lists use the item "string"; nil integers travel as nil elements.
    fake.clear();
    s.GetStreets(t, none);
    EXPECT_TRUE(isNilElement(fake.requests()[0].wrapper().firstChildElement(QStringLiteral("LocalityId"))));
}

// Follows a creation from end to end: login, the token passed on, the note's fields, the returned
// number and the row written to awb.
TEST_F(UrgentCurierTest, CreationSendsTheNoteAndRecordsIt) {
    fake.reply("NewAwb", SoapFake::answer("NewAwb", "<NewAwbResult>UC123</NewAwbResult>", kNs));
    const QLocale old;
    // Creation runs under a locale with a decimal comma, so the "1234.5" and "99.99" checked below
    // also prove that the client's amounts ignore it.
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    // An empty extra address is passed here. The address line keeps its last separator even so:
    // "strada Memorandumului, nr.5, ".
    EXPECT_EQ(ins(QString()), QStringLiteral("UC123"));
    QLocale::setDefault(old);
    const auto seen = fake.requests();
    // One login, then one creation. The indexes used below depend on this order.
    ASSERT_EQ(seen.size(), 2u);
    const auto login = seen[0].wrapper();
    EXPECT_EQ(login.localName(), QStringLiteral("LoginUser"));
    EXPECT_EQ(login.firstChildElement(QStringLiteral("Username")).text(), QStringLiteral("kvo.urgent"));
    EXPECT_EQ(login.firstChildElement(QStringLiteral("Password")).text(), QStringLiteral("parola-urgent"));
    // The token comes from the fixture's login reply, which shows that the client passes on what
    // it received.
    EXPECT_EQ(seen[1].wrapper().firstChildElement(QStringLiteral("Token")).text(), QStringLiteral("tok-1"));
    const auto a = sentAwb();
    ASSERT_FALSE(a.isNull());
    const auto r = a.firstChildElement(QStringLiteral("Recipient"));
    EXPECT_EQ(r.firstChildElement(QStringLiteral("Address")).text(), QStringLiteral("strada Memorandumului, nr.5, "));
    EXPECT_EQ(r.firstChildElement(QStringLiteral("Name")).text(), QString::fromUtf8("Alfa Distribuție SRL"));
    EXPECT_EQ(a.firstChildElement(QStringLiteral("DeclaredValue")).text(), QStringLiteral("1234.5"));
    EXPECT_EQ(a.firstChildElement(QStringLiteral("CashRepayment")).text(), QStringLiteral("99.99"));
    // A repayment that does not apply is sent as "0", not left out.
    EXPECT_EQ(a.firstChildElement(QStringLiteral("BankRepayment")).text(), QStringLiteral("0"));
    // This value is not among the arguments of ins; the client supplies it.
    EXPECT_EQ(a.firstChildElement(QStringLiteral("PriceTableId")).text(), QStringLiteral("23800"));
    EXPECT_EQ(a.firstChildElement(QStringLiteral("SaturdayDelivery")).text(), QStringLiteral("false"));
    EXPECT_EQ(a.firstChildElement(QStringLiteral("CustomString")).text(), QStringLiteral("1"));
    EXPECT_EQ(a.firstChildElement(QStringLiteral("Observations")).text(), QStringLiteral("fragil"));
    EXPECT_EQ(a.firstChildElement(QStringLiteral("ValidationDate")).text(), QStringLiteral("0001-01-01T00:00:00"));
    // Reads the row back as one string; a true comparison prints as "t". concat_ws skips nulls, so
    // a missing column would shorten the string and fail the match. tip_awb is compared explicitly
    // because it must be empty, not null.
    EXPECT_EQ(text("select concat_ws('|', firma_curier, data_doc, tip_doc, nr_doc, data_awb = current_date, tip_flux_awb, "
                   "tip_awb is not null and tip_awb = '', loc_emitere_awb) from awb where awb = 'UC123'"),
              QStringLiteral("UrgentCurier|2025-03-10|FactCI|1001|t|trimitere|t|Sediu"));
}

// The two failures are reported differently: a refused login is shown as a message and does not
// stop the work, while a refused creation is thrown with a prefix.
TEST_F(UrgentCurierTest, CreationErrorsCarryThePrefixAndWriteNothing) {
    fake.reply("LoginUser", SoapFake::fault("Utilizator necunoscut"), 500);
    fake.reply("NewAwb", SoapFake::fault("Token invalid"), 500);
    // Counted beforehand because the table may already hold notes of this courier.
    const qint64 before = count("select count(*) from awb where firma_curier = 'UrgentCurier'");
    try {
        ins();
        // Reached when ins returns normally; without it a missing exception would let the test
        // pass.
        ADD_FAILURE() << "fara eroare";
    } catch (const CourierError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Mesaj eroare de la UrgentCurier la generare AWB=Token invalid"));
    }
    // The failed login was shown and the creation still went out, with an empty token.
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Utilizator necunoscut")});
    const auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].wrapper().firstChildElement(QStringLiteral("Token")).text(), QString());
    EXPECT_EQ(count("select count(*) from awb where firma_curier = 'UrgentCurier'"), before);
}

// An empty NewAwb result issued nothing: said so, nothing recorded.
TEST_F(UrgentCurierTest, EmptyNewAwbResultSaysNoNoteWasIssued) {
    const qint64 before = count("select count(*) from awb where firma_curier = 'UrgentCurier'");
    // Empty, one space and self-closed must give the same error, so a result of blanks counts as
    // no number.
    for (const std::string result : {"<NewAwbResult></NewAwbResult>", "<NewAwbResult> </NewAwbResult>", "<NewAwbResult/>"}) {
        fake.reply("NewAwb", SoapFake::answer("NewAwb", result, kNs));
        try {
            ins();
            ADD_FAILURE() << "fara eroare: " << result;
        } catch (const CourierError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Mesaj eroare de la UrgentCurier la generare AWB=UrgentCurier nu a "
                                                  "emis niciun AWB: raspunsul nu contine numarul AWB-ului."))
                << result;
            EXPECT_FALSE(e.message().contains(QStringLiteral("inregistrat")));
        }
    }
    EXPECT_EQ(count("select count(*) from awb where firma_curier = 'UrgentCurier'"), before);
}

TEST_F(UrgentCurierTest, DeletionConfirmedRefusedOrFailed) {
    // Restores the starting state before each case: one note linked to two document lines, and no
    // recorded messages or requests. The delete comes first because a refused deletion leaves the
    // row, and the insert would then add to it.
    const auto prepare = [&] {
        db().exec(QStringLiteral("delete from awb where awb = 'UC9'"));
        db().exec(QStringLiteral("insert into awb(awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb, "
                                 "loc_emitere_awb) values('UC9', 'UrgentCurier', '2025-03-10', 'FactCI', '1001', current_date, "
                                 "'trimitere', '', 'Sediu')"));
        db().exec(QStringLiteral("update doc_poz set awb = 'UC9', firma_curier = 'UrgentCurier' where nr_doc = '1001' and scv in (1, 2)"));
        services.clear();
        fake.clear();
    };
    // awbRows and lines are the counts expected afterwards. A confirmed deletion removes the note
    // and frees both lines (0, 0); "false" and a fault leave everything (1, 2) and differ in the
    // message shown.
    struct Case {
        std::string reply;
        int status;
        qint64 awbRows, lines;
        QString message;
    } cases[] = {
        {SoapFake::answer("DeleteAwb", "<DeleteAwbResult>true</DeleteAwbResult>", kNs), 200, 0, 0, QString()},
        {SoapFake::answer("DeleteAwb", "<DeleteAwbResult>false</DeleteAwbResult>", kNs), 200, 1, 2,
         QStringLiteral("UrgentCurier nu mai permite stergerea AWB=UC9")},
        {SoapFake::fault("AWB predat"), 500, 1, 2, QStringLiteral("AWB predat")},
    };
    for (const Case& c : cases) {
        prepare();
        fake.reply("DeleteAwb", c.reply, c.status);
        // Unlike creation, deletion does not throw when the courier refuses or faults; the user
        // sees a message instead.
        EXPECT_NO_THROW(proc->awbUrgentCurier_del(QStringLiteral("Sediu"), QStringLiteral("UC9")));
        EXPECT_EQ(count("select count(*) from awb where awb = 'UC9'"), c.awbRows) << c.reply;
        EXPECT_EQ(count("select count(*) from doc_poz where awb = 'UC9' and firma_curier = 'UrgentCurier'"), c.lines);
        // An empty message in the table means that nothing may be shown.
        EXPECT_EQ(services.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        const auto seen = fake.requests();
        ASSERT_EQ(seen.size(), 2u);
        // Request 0 is the login, so the deletion is at index 1. The bar codes travel as a list
        // even for a single note.
        const auto codes = seen[1].wrapper().firstChildElement(QStringLiteral("BarCodes"));
        EXPECT_EQ(childNames(codes), QStringList{QStringLiteral("string")});
        EXPECT_EQ(codes.text(), QStringLiteral("UC9"));
    }
}

TEST_F(UrgentCurierTest, LabelWrittenAndOpened) {
    // A line break after the final marker must still count as a complete document.
    const QByteArray pdf = "%PDF-1.4 eticheta UC\n%%EOF\r\n";
    fake.reply("PrintLabels",
               SoapFake::answer("PrintLabels", "<PrintLabelsResult>" + pdf.toBase64().toStdString() + "</PrintLabelsResult>", kNs));
    proc->awbUrgentCurier_print(QStringLiteral("Sediu"), QStringLiteral("UC5"));
    // The file name is fixed and does not contain the note's number, so a new label replaces the
    // previous one.
    const QString path = tmp() + QStringLiteral("awb_urgent.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The base64 text from the reply must be decoded to the same bytes, line endings included.
    EXPECT_EQ(f.readAll(), pdf);
    ASSERT_EQ(services.shellCalls.size(), 1);
    EXPECT_EQ(services.shellCalls[0].file, path);
    EXPECT_TRUE(services.texts().isEmpty());

    // A fault is shown and nothing is opened.
    services.clear();
    fake.reply("PrintLabels", SoapFake::fault("AWB inexistent"), 500);
    proc->awbUrgentCurier_print(QStringLiteral("Sediu"), QStringLiteral("UC6"));
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("AWB inexistent")});
    EXPECT_TRUE(services.shellCalls.isEmpty());

    // A label cut halfway is neither saved nor opened: the earlier file stays.
    services.clear();
    // Contains a %%EOF in the middle but not at the end, so looking for the marker anywhere in the
    // data would wrongly accept it.
    const QByteArray cut = QByteArray("%PDF-1.4 alta eticheta\n%%EOF\n1 0 obj <<");  // an update cut short
    fake.reply("PrintLabels",
               SoapFake::answer("PrintLabels", "<PrintLabelsResult>" + cut.toBase64().toStdString() + "</PrintLabelsResult>", kNs));
    proc->awbUrgentCurier_print(QStringLiteral("Sediu"), QStringLiteral("UC7"));
    // The message gives the decoded length, not that of the base64 text. arg replaces just %1; the
    // two percent signs of %%EOF stay as they are.
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Eticheta AWB=UC7 primita de la UrgentCurier este incompleta: "
                                                           "documentul PDF primit (%1 octeti) nu se incheie cu marcajul de "
                                                           "sfarsit (%%EOF); nu a fost salvat si nu se deschide.")
                                                .arg(cut.size())});
    EXPECT_TRUE(services.shellCalls.isEmpty());
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Still the UC5 label, so the completeness check has to come before the file is opened for
    // writing.
    EXPECT_EQ(again.readAll(), pdf);
}

TEST_F(UrgentCurierTest, UntrustedServerCertificateIsAnError) {
    kvo::test::TestCertificates certs;
    ASSERT_TRUE(certs.ok);
    // A second server that speaks TLS; the account is moved from the fixture's plain fake to this
    // one.
    kvo::test::CourierFake<httplib::SSLServer> tls(certs.serverCert().c_str(), certs.serverKey().c_str());
    kvo::net::setCaBundle(certs.caFile("b-"));  // another authority signed the server's certificate
    pointAccount(kvo::awb::kUrgentCurier, tls.hostPort(), QStringLiteral("https"));
    try {
        ins();
        ADD_FAILURE() << "fara eroare";
    } catch (const CourierError& e) {
        // Just the prefix is compared, since the rest of the text describes the TLS failure and
        // can vary with the library.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Mesaj eroare de la UrgentCurier la generare AWB="))) << e.message().toStdString();
    }
    // The login fails on the same certificate and is shown, then the creation fails and throws.
    EXPECT_EQ(services.texts().size(), 1);  // the failed login
    // The connection ends in the handshake, before an HTTP request, so neither the login data nor
    // the note reaches the server.
    EXPECT_TRUE(tls.requests().empty());
    // The bundle is set through a free function and outlives the fixture's objects, so it is reset
    // here for later tests.
    kvo::net::setCaBundle(QString());
}

TEST_F(UrgentCurierTest, SilentCourierEndsInTheTimeOutAndWritesNothing) {
    // Shortens the wait for as long as this object lives. The same 300 has to be given to
    // timeoutMessage below, because the expected text depends on it.
    kvo::test::ShortCourierTimeouts shortWait(300);
    kvo::test::SilentServer silent;
    pointAccount(kvo::awb::kUrgentCurier, silent.hostPort() + QStringLiteral("/uc/IntegrationService.asmx"));
    const QString timedOut = kvo::test::timeoutMessage(
        300, QStringLiteral("http://") + silent.hostPort() + QStringLiteral("/uc/IntegrationService.asmx"));
    // A note and a linked line that deletion could remove, so that "nothing changed" is a real
    // check.
    db().exec(QStringLiteral("insert into awb(awb, firma_curier, tip_flux_awb) values('UC8', 'UrgentCurier', 'trimitere')"));
    db().exec(QStringLiteral("update doc_poz set awb = 'UC8', firma_curier = 'UrgentCurier' where nr_doc = '1001' and scv = 1"));
    // One string holds the count of all notes and the count of lines linked to UC8: a note added
    // by creation changes the first, a deletion that went through changes both.
    const QString written = QStringLiteral(
        "select (select count(*) from awb) || '|' || (select count(*) from doc_poz where awb = 'UC8')");
    // Taken after the rows above are written and before the first call, so it covers creation,
    // deletion and label together.
    const QString before = text(written);

    // Creation: the silent login is shown, then the creation's own time-out is raised.
    try {
        ins();
        ADD_FAILURE() << "fara eroare";
    } catch (const CourierError& e) {
        // Creation meets the time-out twice: the login's is shown through services, the creation's
        // own is thrown with the prefix.
        EXPECT_EQ(e.message(), QStringLiteral("Mesaj eroare de la UrgentCurier la generare AWB=") + timedOut);
    }
    EXPECT_EQ(services.texts(), QStringList{timedOut});

    // Deletion and label: shown, nothing changed or opened.
    services.clear();
    proc->awbUrgentCurier_del(QStringLiteral("Sediu"), QStringLiteral("UC8"));
    proc->awbUrgentCurier_print(QStringLiteral("Sediu"), QStringLiteral("UC8"));
    // One message from each of the two calls, and neither throws.
    EXPECT_EQ(services.texts(), (QStringList{timedOut, timedOut}));
    EXPECT_EQ(text(written), before);
    // The label's file must not exist even as an empty one, so it may not be created before a
    // reply has arrived.
    EXPECT_FALSE(QFile::exists(tmp() + QStringLiteral("awb_urgent.pdf")));
    EXPECT_TRUE(services.shellCalls.isEmpty());
}
