// Memex: the service's messages and operations, the shipment, the labels and
// the SOAP log, against a fake SOAP service on 127.0.0.1.
#include "soap_courier_fake.h"
#include "webservices/u_awb.h"
#include "webservices/u_awbMemex.h"
#include "webservices/u_awbMemexApi.h"
#include "webservices/u_frmProc.h"

#include <QDir>
#include <QFile>
#include <functional>

using kvo::awb::CourierError;
using kvo::test::childNames;
using kvo::test::SoapFake;

namespace {

const std::string kNs = "http://tempuri.org/";

class MemexTest : public kvo::test::CourierTest {
protected:
    void SetUp() override {
        CourierTest::SetUp();
        db().exec(QStringLiteral("update firma_servicii_web set adresa_ip = :a where firma = 'Memex'"),
                  {{QStringLiteral("a"), QStringLiteral("http://") + fake.hostPort() + QStringLiteral("/ServiceObject.asmx")}});
        db().exec(QStringLiteral("insert into firma_servicii_web(firma, client_den, user_name, user_pass, adresa_ip, protocol_transmisie) "
                                 "select firma, 'Etichete', user_name, user_pass, adresa_ip, protocol_transmisie "
                                 "from firma_servicii_web where firma = 'Memex' and client_den = 'Vanzari' on conflict do nothing"));
        db().exec(QStringLiteral("delete from log_soap_memex"));
        proc = frmProc();
        proc->vPackageNoMemex = QStringLiteral("vechi");
    }
    QString create(const QString& nrParcels = QStringLiteral("3"), const QString& country = QStringLiteral("DE")) {
        return proc->CreateShipment(QStringLiteral("38"), QStringLiteral("Beta SRL"), QStringLiteral("Str. Lunga 1"), QStringLiteral("Brasov"),
                                    QStringLiteral("500001"), country, QStringLiteral("Ana"), QStringLiteral("0744"),
                                    QStringLiteral("ana@beta.ro"), QStringLiteral("Kvo SA"), QStringLiteral("Bd. Unirii 2"),
                                    QStringLiteral("Bucuresti"), QStringLiteral("030000"), QStringLiteral("PL"), QStringLiteral("Ion"),
                                    QStringLiteral("0722"), QStringLiteral("ion@kvo.ro"), QStringLiteral("2.50"), QStringLiteral("30"),
                                    QStringLiteral("20"), QStringLiteral("10.0"), nrParcels, QStringLiteral("150.75"),
                                    QStringLiteral("200"), QStringLiteral("carti"));
    }
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const CourierError& e) {
            return e.message();
        }
        return QStringLiteral("<fara eroare>");
    }
    static std::string created(const std::string& code, const std::string& pkg, const std::string& desc = "") {
        return SoapFake::answer("CreateShipment",
                                "<CreateShipmentResult><responseCode>" + code + "</responseCode><responseDescription>" + desc +
                                    "</responseDescription><PackageNo>" + pkg + "</PackageNo></CreateShipmentResult>",
                                kNs);
    }

    SoapFake fake;
    TfrmProc* proc = nullptr;
};

}  // namespace

TEST_F(MemexTest, EveryOperationHasItsWrapperActionAndResult) {
    for (const auto& op : api::operations()) {
        const std::string n = op.name.toStdString();
        fake.reply(n, SoapFake::answer(n, "<" + n + "Result><responseCode>5</responseCode></" + n + "Result>", kNs));
    }
    kvo::net::SoapClient proxy;
    proxy.setAddress(QStringLiteral("http://") + fake.hostPort() + QStringLiteral("/mx"));
    api::ServiceObjectSoap s(proxy);
    api::AuthToken t;
    const std::vector<std::function<int()>> calls = {
        [&] { return s.GetTracking(t, QStringLiteral("P1")).responseCode.value(); },
        [&] { return s.CreateShipment(t, {}).responseCode.value(); },
        [&] { return s.GetLabel(t, {}).responseCode.value(); },
        [&] { return s.GetAvailableServices(t, {}).responseCode.value(); },
        [&] { return s.CallPickup(t, {}).responseCode.value(); },
        [&] { return s.GetManifest(t, {}).responseCode.value(); },
        [&] { return s.CancelShipment(t, {}).responseCode.value(); },
        [&] { return s.GetAvailablePickups(t, {}).responseCode.value(); },
        [&] { return s.GetReturnLabel(t, {}).responseCode.value(); },
        [&] { return s.GetCodReport(t, {}).responseCode.value(); },
        [&] { return s.GetPointsList(t).responseCode.value(); },
    };
    ASSERT_EQ(calls.size(), size_t(api::operations().size()));
    for (size_t i = 0; i < calls.size(); ++i) {
        const api::OperationInfo& op = api::operations()[qsizetype(i)];
        fake.clear();
        EXPECT_EQ(calls[i](), 5) << op.name.toStdString();  // read from "<op>Result"
        const auto seen = fake.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].action(), QStringLiteral("http://tempuri.org/") + op.name);
        const auto w = seen[0].wrapper();
        EXPECT_EQ(w.localName(), op.name);
        EXPECT_EQ(w.namespaceUri(), QStringLiteral("http://tempuri.org/"));
        QStringList expected{QStringLiteral("token")};
        if (!op.parameter.isEmpty()) expected << op.parameter;
        EXPECT_EQ(childNames(w), expected) << op.name.toStdString();
        for (const auto& c : w.childElements()) EXPECT_EQ(c.namespaceUri(), QStringLiteral("http://tempuri.org/"));
    }
}

TEST_F(MemexTest, ShipmentRequestLogAndPackageNumber) {
    fake.reply("CreateShipment", created("0", "MX777"));
    EXPECT_EQ(create(), QStringLiteral("MX777"));
    EXPECT_EQ(proc->vPackageNoMemex, QStringLiteral("MX777"));
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("AWB: MX777")});
    const auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    const auto w = seen[0].wrapper();
    const auto token = w.firstChildElement(QStringLiteral("token"));
    EXPECT_EQ(token.firstChildElement(QStringLiteral("UserName")).text(), QStringLiteral("kvo.memex"));
    EXPECT_EQ(token.firstChildElement(QStringLiteral("Password")).text(), QStringLiteral("parola-memex"));
    const auto r = w.firstChildElement(QStringLiteral("shipmentRequest"));
    EXPECT_EQ(childNames(r), (QStringList{"ServiceId", "ShipFrom", "ShipTo", "Parcels", "COD", "InsuranceAmount", "LabelFormat",
                                          "ContentDescription"}));
    EXPECT_EQ(r.firstChildElement(QStringLiteral("ServiceId")).text(), QStringLiteral("38"));
    for (const char* side : {"ShipFrom", "ShipTo"})
        EXPECT_EQ(r.firstChildElement(QString::fromLatin1(side)).firstChildElement(QStringLiteral("CountryCode")).text(),
                  QStringLiteral("RO"));
    EXPECT_EQ(childNames(r.firstChildElement(QStringLiteral("ShipTo"))),
              (QStringList{"Name", "Address", "City", "PostCode", "CountryCode", "Person", "Contact", "Email"}));
    const auto parcels = r.firstChildElement(QStringLiteral("Parcels"));
    EXPECT_EQ(childNames(parcels), (QStringList{"Parcel", "Parcel", "Parcel"}));
    const auto p = parcels.firstChildElement();
    EXPECT_EQ(childNames(p), (QStringList{"Type", "Weight", "D", "W", "S"}));
    EXPECT_EQ(p.firstChildElement(QStringLiteral("Type")).text(), QStringLiteral("Package"));
    EXPECT_EQ(p.firstChildElement(QStringLiteral("Weight")).text(), QStringLiteral("2.5"));
    EXPECT_EQ(r.firstChildElement(QStringLiteral("COD")).firstChildElement(QStringLiteral("Amount")).text(), QStringLiteral("150.75"));
    EXPECT_EQ(r.firstChildElement(QStringLiteral("LabelFormat")).text(), QStringLiteral("PDF"));

    // Two log rows, request first, the password masked.
    EXPECT_EQ(text("select string_agg(actiune, ',' order by id) from log_soap_memex"), QStringLiteral("Request,Response"));
    const QString logged = text("select xml from log_soap_memex where actiune = 'Request'");
    EXPECT_FALSE(logged.contains(QStringLiteral("parola-memex")));
    EXPECT_TRUE(logged.contains(QStringLiteral("Password>*****</")));
    EXPECT_TRUE(logged.contains(QStringLiteral("MX777")) == false);
    EXPECT_TRUE(text("select xml from log_soap_memex where actiune = 'Response'").contains(QStringLiteral("MX777")));
    EXPECT_EQ(count("select count(*) from awb"), count("select count(*) from awb where firma_curier <> 'Memex'"));
}

TEST_F(MemexTest, NoParcelsEmptyPackageAndRefusals) {
    // An answer without a package number, or without a result at all, issued
    // nothing: an error, and the last package number stays.
    const QString nothing = QStringLiteral("Eroare Memex: raspunsul nu contine numarul coletului (PackageNo); "
                                           "nu s-a emis niciun AWB.");
    for (const std::string& answer : {created("0", ""), created("0", " "), SoapFake::answer("CreateShipment", "", kNs)}) {
        fake.reply("CreateShipment", answer);
        const QString e = errorOf([&] { create(QStringLiteral("0")); });
        EXPECT_TRUE(e == nothing || (answer.find("Result") == std::string::npos && e.startsWith(QStringLiteral("Eroare "))))
            << e.toStdString();
        EXPECT_EQ(proc->vPackageNoMemex, QStringLiteral("vechi"));
        EXPECT_TRUE(services.texts().isEmpty());
    }
    const auto parcels = fake.requests()[0].wrapper().firstChildElement(QStringLiteral("shipmentRequest")).firstChildElement(QStringLiteral("Parcels"));
    ASSERT_FALSE(parcels.isNull());
    EXPECT_TRUE(childNames(parcels).isEmpty());

    fake.reply("CreateShipment", created("12", "", "Cod postal invalid"));
    EXPECT_EQ(errorOf([&] { create(); }), QStringLiteral("CodErr: 12, DescriereErr: Cod postal invalid"));
    EXPECT_EQ(errorOf([&] { create(QStringLiteral("doua")); }).contains(QStringLiteral("doua")), true);
}

TEST_F(MemexTest, WireFailureLogsOnlyTheRequest) {
    fake.local.stop();
    const QString e = errorOf([&] { create(); });
    EXPECT_TRUE(e.startsWith(QStringLiteral("Eroare "))) << e.toStdString();
    EXPECT_EQ(text("select string_agg(actiune, ',' order by id) from log_soap_memex"), QStringLiteral("Request"));
}

TEST_F(MemexTest, LabelsGiveOneFileEach) {
    const QByteArray a = "%PDF-1.4 A\n%%EOF\n", b = "%PDF-1.4 B\n%%EOF";
    fake.reply("GetLabel", SoapFake::answer("GetLabel",
                                            "<GetLabelResult><responseCode>0</responseCode><LabelData><Label><MimeFormat>PDF</MimeFormat><MimeData>" +
                                                a.toBase64().toStdString() + "</MimeData></Label><Label><MimeFormat>PDF</MimeFormat><MimeData>" +
                                                b.toBase64().toStdString() + "</MimeData></Label></LabelData></GetLabelResult>",
                                            kNs));
    proc->awbMemex_print(QStringLiteral("Etichete"), QStringLiteral("MX777"));
    ASSERT_EQ(services.shellCalls.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString path = tmp() + QStringLiteral("awb_memex%1.pdf").arg(i);
        EXPECT_EQ(services.shellCalls[i].file, path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), i == 0 ? a : b);
    }
    const auto req = fake.requests()[0].wrapper().firstChildElement(QStringLiteral("getLabelRequest"));
    EXPECT_EQ(childNames(req.firstChildElement(QStringLiteral("PackageNo"))), QStringList{QStringLiteral("string")});

    // A refusal opens nothing and is shown.
    services.clear();
    fake.reply("GetLabel", SoapFake::answer("GetLabel", "<GetLabelResult><responseCode>3</responseCode><responseDescription>Colet "
                                                        "necunoscut</responseDescription></GetLabelResult>",
                                            kNs));
    proc->awbMemex_print(QStringLiteral("Etichete"), QStringLiteral("X"));
    EXPECT_TRUE(services.shellCalls.isEmpty());
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("CodErr: 3, DescriereErr: Colet necunoscut")});
}

TEST_F(MemexTest, SilentCourierEndsInTheTimeOutAndWritesNothing) {
    kvo::test::ShortCourierTimeouts shortWait(300);
    kvo::test::SilentServer silent;
    const QString address = QStringLiteral("http://") + silent.hostPort() + QStringLiteral("/ServiceObject.asmx");
    db().exec(QStringLiteral("update firma_servicii_web set adresa_ip = :a where firma = 'Memex'"), {{QStringLiteral("a"), address}});
    const QString timedOut = kvo::test::timeoutMessage(300, address);

    // Creation: raised; no package number, only the request logged.
    EXPECT_EQ(errorOf([&] { create(); }), QStringLiteral("Eroare ") + timedOut);
    EXPECT_EQ(proc->vPackageNoMemex, QStringLiteral("vechi"));
    EXPECT_EQ(text("select string_agg(actiune, ',' order by id) from log_soap_memex"), QStringLiteral("Request"));
    EXPECT_TRUE(services.texts().isEmpty());

    // Labels: shown, no file written or opened.
    proc->awbMemex_print(QStringLiteral("Etichete"), QStringLiteral("MX777"));
    EXPECT_EQ(services.texts(), QStringList{timedOut});
    EXPECT_TRUE(QDir(tmp()).entryList({QStringLiteral("awb_memex*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(services.shellCalls.isEmpty());
}

TEST(MemexLog, WithoutTheDataModuleIsAnError) {
    ASSERT_EQ(::dmKvo, nullptr);
    try {
        kvo::awb::MemexClient::logSoap(QStringLiteral("Request"), "<Envelope/>");
        ADD_FAILURE() << "fara eroare";
    } catch (const CourierError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Modulul de date nu este creat."));
    }
}
