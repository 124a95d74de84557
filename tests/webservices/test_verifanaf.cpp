// VAT-payer check against a fake tax-authority service on 127.0.0.1.
#include "core/procedures/u_KvoWebReport.h"
#include "core/data/u_globals.h"
#include "local_server.h"
#include "webservices/u_VerifANAF.h"

#include <gtest/gtest.h>

#include <mutex>

using kvo::fake::LocalServer;

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads stand in the global
// namespace, where the Qt types are declared.
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Seen {
    std::string method, contentType, contentLength, body;
};

class VerifAnafTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler runs on a thread of the server, not on the test's, so it takes the mutex
        // before it touches seen. The route is set before start(), as LocalServer expects.
        server.server.Post("/api/PlatitorTvaRest/v8/tva", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            seen.push_back({req.method, req.get_header_value("Content-Type"), req.get_header_value("Content-Length"), req.body});
            res.status = 200;
            res.set_content(replyBody, replyType.c_str());
        });
        server.start();
        // The URL can be built only now, because start() picks the free port.
        kvo::vatPayerServiceUrl = server.url(QStringLiteral("/api/PlatitorTvaRest/v8/tva"));
    }
    // The URL is a global, so it is reset here; otherwise the next code to use it would post to
    // this test's port.
    void TearDown() override { kvo::vatPayerServiceUrl.clear(); }

    // Returns a copy, so a test can walk through the requests without holding the lock.
    std::vector<Seen> requests() {
        std::lock_guard lock(mutex);
        return seen;
    }
    static QByteArray bodyFor(const QByteArray& number) {
        return "[{\"cui\":" + number + ", \"data\":\"" + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8() +
               "\" }]";
    }

    LocalServer<> server;
    std::mutex mutex;
    std::vector<Seen> seen;
    // The handler reads both fields anew for each request, so a test can change the answer between
    // two calls.
    std::string replyType = "application/json";
    std::string replyBody = "{\"cod\":200,\"message\":\"SUCCESS\",\"found\":[{\"denumire\":\"FIRMA ȘTEFĂNESCU SRL\"}]}";
};

}  // namespace

TEST_F(VerifAnafTest, DigitRulesStopBeforeAnyRequest) {
    const QString tooMany = QStringLiteral("(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre.");
    const QString none = QStringLiteral("(proc_VerifANAF) - Nu exista CIF pentru verificare.");
    // Only the digits 0-9 count. "RO 1234 5678 901" leaves 12345678901, eleven digits and so one
    // over the limit, while "7" and "RO-7" leave a single digit, which is treated as no number at
    // all.
    struct Case {
        QString cui, error;
    } cases[] = {
        {QStringLiteral("12345678901"), tooMany},
        {QStringLiteral("RO 1234 5678 901"), tooMany},
        {QStringLiteral("7"), none},
        {QStringLiteral("RO-7"), none},
        {QString(), none},
        {QStringLiteral("ABC"), none},
        {QString::fromUtf8("\xd9\xa1\xd9\xa2\xd9\xa3"), none},  // Arabic-Indic digits are not 0-9
    };
    for (const auto& c : cases) {
        // Both start as "old" to prove that the procedure overwrites them, even when it stops
        // early.
        QString err = QStringLiteral("old"), resp = QStringLiteral("old");
        proc_VerifANAF(err, resp, c.cui);
        EXPECT_EQ(err, c.error) << c.cui.toStdString();
        EXPECT_EQ(resp, QString()) << c.cui.toStdString();
    }
    EXPECT_TRUE(requests().empty());
}

TEST_F(VerifAnafTest, SendsTheExactBodyAndReturnsTheAnswer) {
    // Leading zeros are dropped because a JSON number may not have them, but one zero has to
    // remain: "00" is sent as 0.
    struct Case {
        QString cui;
        QByteArray number;
    } cases[] = {
        {QStringLiteral("RO 1234567"), "1234567"},
        {QStringLiteral("1234567890"), "1234567890"},  // ten digits are sent
        {QStringLiteral("0012345"), "12345"},          // the same number, as valid JSON
        {QStringLiteral("00"), "0"},
    };
    for (const auto& c : cases) {
        QString err, resp;
        proc_VerifANAF(err, resp, c.cui);
        EXPECT_EQ(err, QString());
        EXPECT_EQ(resp, QString::fromStdString(replyBody));
    }
    const auto seen = requests();
    // This must be an ASSERT, since the loop uses i to index cases as well as seen.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, "POST");
        EXPECT_EQ(seen[i].contentType, "application/json");
        EXPECT_EQ(QByteArray::fromStdString(seen[i].body), bodyFor(cases[i].number));
        EXPECT_EQ(seen[i].contentLength, std::to_string(seen[i].body.size()));
    }
    // A fixed date shows the zero padding without the clock: March 5 must come out as 03-05.
    EXPECT_EQ(verifAnafRequestBody(QStringLiteral("123"), QDate(2025, 3, 5)),
              QByteArray("[{\"cui\":123, \"data\":\"2025-03-05\" }]"));
}

TEST_F(VerifAnafTest, ContentTypeRule) {
    // The media type counts, whatever its parameters and letter case.
    for (const char* type : {"application/json", "application/json; charset=utf-8", "Application/JSON;charset=UTF-8"}) {
        replyType = type;
        QString err, resp;
        proc_VerifANAF(err, resp, QStringLiteral("14399840"));
        EXPECT_EQ(resp, QString::fromStdString(replyBody)) << type;
    }
    // "application/jsonp" is here to catch a check that compares only the beginning of the type.
    for (const char* type : {"text/html; charset=utf-8", "text/plain", "application/jsonp"}) {
        replyType = type;
        replyBody = "<html>Serviciu indisponibil</html>";
        QString err, resp;
        try {
            proc_VerifANAF(err, resp, QStringLiteral("14399840"));
            // Reached only if nothing was thrown; the failure is noted and the loop goes on to the
            // next type.
            ADD_FAILURE() << type;
        } catch (const KvoWebReportService::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("EROARE - Raspuns ANAF = <html>Serviciu indisponibil</html>")) << type;
        }
        EXPECT_EQ(resp, QString());
    }
}

TEST_F(VerifAnafTest, TransportErrorsPassThrough) {
    QString err, resp;
    // First case: no service address is set at all.
    kvo::vatPayerServiceUrl.clear();
    EXPECT_THROW(proc_VerifANAF(err, resp, QStringLiteral("14399840")), kvo::net::HttpError);
    server.stop();
    // url() still gives the old port after stop(), so this call goes to a port where the server no
    // longer listens.
    kvo::vatPayerServiceUrl = server.url(QStringLiteral("/api/PlatitorTvaRest/v8/tva"));
    EXPECT_THROW(proc_VerifANAF(err, resp, QStringLiteral("14399840")), kvo::net::HttpError);
    // Transport failures are reported by the exception alone; err stays empty.
    EXPECT_EQ(err, QString());
}
