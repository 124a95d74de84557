// Postal-code search and the VAT-payer list query against fakes on 127.0.0.1.
#include "courier_fake.h"
#include "webservices/u_awb.h"
#include "webservices/u_frmProc.h"
#include "webservices/u_publicLookups.h"

using kvo::awb::CodPostalTable;
using kvo::awb::CourierError;
using kvo::test::CourierFake;
using kvo::test::Params;

namespace {

// Fixture for both lookups. Each test calls proc, then compares what came back with the requests
// the fake recorded. The service addresses are read from servicii_web_anaf, so SetUp has to
// redirect both rows to the fake.
class PublicLookupsTest : public kvo::test::CourierTest {
protected:
    void SetUp() override {
        CourierTest::SetUp();
        // This address ends in a slash and the next one does not. The tests expect
        // "/api/addresses.json" and "/PlatitorTvaRest/api/v1/ws/tva", so the joining differs per
        // service.
        setService(kvo::awb::kServiciuCoduriPostale, QStringLiteral("http://") + fake.hostPort() + QStringLiteral("/"));
        setService(kvo::awb::kServiciuPlatitoriTvaLista, QStringLiteral("http://") + fake.hostPort());
        proc = frmProc();
    }
    // An update, not an insert: a name without a row in servicii_web_anaf would leave the
    // configuration unchanged.
    void setService(const QString& name, const QString& url) {
        dm->dm().pgConKvoGen.exec(QStringLiteral("update servicii_web_anaf set base_url_serviciu_web = :u where serviciu_web = :s"),
                                  {{QStringLiteral("u"), url}, {QStringLiteral("s"), name}});
    }
    // Returns the text of a CourierError, or a marker that no expected message equals. Exceptions
    // of other types pass through and fail the test.
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const CourierError& e) {
            return e.message();
        }
        return QStringLiteral("<fara eroare>");
    }
    // Flattens the result table in its own row order, so a comparison also checks sorting. An
    // empty sector shows as "||".
    QStringList rows() {
        QStringList out;
        for (const auto& r : proc->dxMemDataCodPostal->rows())
            out << QStringList{r.cod_postal, r.judet, r.localitate, r.sector, r.adresa}.join(QLatin1Char('|'));
        return out;
    }

    CourierFake<> fake;
    TfrmProc* proc = nullptr;
};

}  // namespace

TEST_F(PublicLookupsTest, PostalCodes) {
    const std::string longStreet = "Strada Doctor Nicolae Staicovici nr";  // 35 characters, kept whole
    // The second zip is a JSON number and the others are strings, so both forms must be read. The
    // leading zero of "050557" must survive.
    fake.reply("/api/addresses.json",
               {"[{\"zip\":\"050557\",\"county\":\"Bucuresti\",\"location\":\"Sector 5\",\"description\":\"" + longStreet +
                "\"},{\"zip\":400001,\"county\":\"Cluj\",\"location\":\"Cluj-Napoca\",\"description\":\"Str. A & B\"},"
                "{\"zip\":\"050558\",\"county\":\"Bucuresti\",\"location\":\"Sector 5\",\"description\":\"Bd. Eroilor\"}]"});
    proc->openapi_cauta_cod_postal(QStringLiteral("Bucuresti"), QString::fromUtf8("Sector 5"), QStringLiteral("Mihai & Ion"));
    // The reply's order is 050557, 400001, 050558; the table is expected with the highest code
    // first. "Sector 5" stays in the locality column and the sector column stays empty.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("400001|Cluj|Cluj-Napoca||Str. A & B"),
                                   QStringLiteral("050558|Bucuresti|Sector 5||Bd. Eroilor"),
                                   QStringLiteral("050557|Bucuresti|Sector 5||") + QString::fromStdString(longStreet)}));
    EXPECT_EQ(proc->dxMemDataCodPostal->rowCount(), 3);
    EXPECT_EQ(proc->dxMemDataCodPostal->headerData(CodPostalTable::ColAdresa, Qt::Horizontal).toString(), QStringLiteral("adresa"));
    const auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The '&' in "Mihai & Ion" must be percent-encoded in the query; sent raw, it would end the
    // description value early.
    EXPECT_EQ(seen[0].params, (Params{{"description", "Mihai & Ion"}, {"location", "Sector 5"}, {"county", "Bucuresti"}}));
    EXPECT_EQ(seen[0].header("Authorization"), "");

    // A reply that is not an array of complete elements changes nothing.
    for (const std::string reply : {"{\"informatii\":[]}", "eroare", "[{\"zip\":\"1\",\"county\":\"x\",\"location\":\"y\"}]"}) {
        // In turn: an object instead of an array, text that is not JSON, and an element without
        // its description.
        fake.reply("/api/addresses.json", {reply});
        EXPECT_TRUE(errorOf([&] { proc->openapi_cauta_cod_postal(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")); })
                        .startsWith(QStringLiteral("(openapi_cauta_cod_postal) - Raspuns nevalid de la serviciul de adrese: ")));
        // The three rows of the first search remain, so a reply has to be checked before the table
        // is replaced.
        EXPECT_EQ(proc->dxMemDataCodPostal->rowCount(), 3);
    }
    // No elements: the table is empty.
    fake.reply("/api/addresses.json", {"[]"});
    proc->openapi_cauta_cod_postal(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_EQ(proc->dxMemDataCodPostal->rowCount(), 0);

    // No address configured: nothing is sent.
    fake.clear();
    setService(kvo::awb::kServiciuCoduriPostale, QString());
    // This message names the service row and lacks the method prefix that the invalid-reply errors
    // carry.
    EXPECT_EQ(errorOf([&] { proc->openapi_cauta_cod_postal(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")); }),
              QStringLiteral("Adresa serviciului web 'coduri_postale' nu este completata in servicii_web_anaf."));
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(PublicLookupsTest, VatPayerList) {
    const std::string path = "/PlatitorTvaRest/api/v1/ws/tva";
    fake.reply(path, {"{\"cod\":200,\"found\":[],\"notFound\":[123]}"});
    // Codes go out as JSON numbers in the order given, each with the same date: "0012" becomes 12.
    // The body is compared as text, so key order and spacing count too.
    struct Case {
        QStringList codes;
        std::string body;
    } cases[] = {
        {{QStringLiteral("123")}, "[{\"cui\":123,\"data\":\"2025-03-05\"}]"},
        {{QStringLiteral("14399840"), QStringLiteral("1"), QStringLiteral("0012")},
         "[{\"cui\":14399840,\"data\":\"2025-03-05\"},{\"cui\":1,\"data\":\"2025-03-05\"},{\"cui\":12,\"data\":\"2025-03-05\"}]"},
    };
    for (const Case& c : cases) {
        // Forgets the recorded requests but keeps the reply registered before the loop, so the
        // count below is for this case alone.
        fake.clear();
        bool ok = false;
        QString err, reply;
        proc->get_by_cif_anaf(c.codes, QDate(2025, 3, 5), ok, err, reply);
        EXPECT_TRUE(ok);
        // Success leaves this fixed text in err, not an empty string, so callers must test ok.
        EXPECT_EQ(err, QStringLiteral("fara mesaj"));
        EXPECT_EQ(reply, QStringLiteral("{\"cod\":200,\"found\":[],\"notFound\":[123]}"));
        const auto seen = fake.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].path, path);
        EXPECT_EQ(seen[0].body, c.body);
        EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
        EXPECT_EQ(seen[0].header("Content-Encoding"), "utf-8");
    }

    fake.clear();
    // One bad code rejects the whole list: "123" is valid, yet its list with "RO456" sends
    // nothing. An empty code counts as non-numeric, while an empty list has its own message.
    struct Bad {
        QStringList codes;
        QString error;
    } bad[] = {
        {{}, QStringLiteral("(get_by_cif_anaf) - Lista de CUI-uri este goala.")},
        {{QStringLiteral("123"), QStringLiteral("RO456")}, QStringLiteral("(get_by_cif_anaf) - CUI-ul 'RO456' nu este format doar din cifre.")},
        {{QStringLiteral("1 2")}, QStringLiteral("(get_by_cif_anaf) - CUI-ul '1 2' nu este format doar din cifre.")},
        {{QString()}, QStringLiteral("(get_by_cif_anaf) - CUI-ul '' nu este format doar din cifre.")},
    };
    for (const Bad& b : bad) {
        // ok and reply start with the opposite of what is expected, which proves that a failing
        // call resets them.
        bool ok = true;
        QString err, reply = QStringLiteral("x");
        EXPECT_EQ(errorOf([&] { proc->get_by_cif_anaf(b.codes, QDate(2025, 3, 5), ok, err, reply); }), b.error);
        EXPECT_FALSE(ok);
        // The same text is both thrown and stored in err.
        EXPECT_EQ(err, b.error);
        EXPECT_EQ(reply, QString());
    }
    EXPECT_TRUE(fake.requests().empty());

    // An HTTP error status is an error, not an answer.
    fake.reply(path, {"Service Unavailable", "text/plain", 503});
    bool ok = true;
    QString err, reply;
    // The message combines the status with the reply's body, and the error again arrives both as
    // an exception and in err.
    EXPECT_EQ(errorOf([&] { proc->get_by_cif_anaf({QStringLiteral("1")}, QDate(2025, 3, 5), ok, err, reply); }),
              QStringLiteral("(get_by_cif_anaf) - HTTP 503: Service Unavailable"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, QStringLiteral("(get_by_cif_anaf) - HTTP 503: Service Unavailable"));
}
