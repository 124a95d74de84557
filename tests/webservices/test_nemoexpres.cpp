// NemoExpres client against a fake courier on 127.0.0.1.
#include "courier_fake.h"
#include "platform/net/json.h"
#include "webservices/u_awb.h"
#include "webservices/u_awbNemoExpres.h"
#include "webservices/u_frmProc.h"

#include <QLocale>
#include <QUrlQuery>

using kvo::awb::CourierError;
using kvo::awb::NemoExpresClient;
using kvo::test::CourierFake;
using kvo::test::Params;

namespace {

const QString kKey = QStringLiteral("k&y/1 2");

class NemoExpresTest : public kvo::test::CourierTest {
protected:
    void SetUp() override {
        CourierTest::SetUp();
        pointAccount(kvo::awb::kNemoExpres, fake.hostPort() + QStringLiteral("/api"));
        // Credentials of another courier must not travel with these requests.
        db().exec(QStringLiteral("update firma_servicii_web set user_pass = :k where firma = 'NemoExpres'"), {{QStringLiteral("k"), kKey}});
        proc = frmProc();
    }
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const CourierError& e) {
            return e.message();
        }
        return QStringLiteral("<fara eroare>");
    }
    QString ins(double cod = 12.5) {
        QString awb = QStringLiteral("x");
        proc->awbNemoExpres_ins(QStringLiteral("Sediu"), QString::fromUtf8("Ștefan \"Pop\""), QStringLiteral("Ion"), 500001,
                                QStringLiteral("Str. Lunga 5"), QStringLiteral("+40722"), QStringLiteral("a@b.ro"),
                                QStringLiteral("standard"), 1, 2, 0, 3, 0, QStringLiteral("expeditor"),
                                QStringLiteral("cash"), cod, QStringLiteral("BT"), QStringLiteral("RO49"), 1000, QStringLiteral("acte"),
                                QString(), QStringLiteral("obs"), QStringLiteral("e1"), QString(), awb);
        return awb;
    }
    // The decoded "data" form value of a request.
    static kvo::net::Json data(const kvo::test::SeenRequest& r) {
        const QList<QPair<QString, QString>> items = QUrlQuery(QString::fromStdString(r.body)).queryItems(QUrl::FullyDecoded);
        EXPECT_EQ(items.size(), 1);
        EXPECT_EQ(items.value(0).first, QStringLiteral("data"));
        return kvo::net::parseJson(items.value(0).second.toUtf8());
    }

    CourierFake<> fake;
    TfrmProc* proc = nullptr;
};

}  // namespace

TEST_F(NemoExpresTest, AmountsTakeTheWorkstationsDecimalSeparator) {
    fake.reply("/api/newawb.php", {"{\"isError\":false,\"results\":[{\"awb\":\"NE100\"}],\"messages\":[]}"});
    struct Case {
        QLocale locale;
        double cod;
        std::string cash, declared;
    } cases[] = {
        {QLocale(QLocale::Romanian, QLocale::Romania), 12.5, "12,50", "1000,00"},
        {QLocale::c(), 12.5, "12.50", "1000.00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1234.567, "1234.57", "1000.00"},  // never a group separator
        {QLocale(QLocale::Romanian, QLocale::Romania), 0, "0,00", "1000,00"},
    };
    const QLocale old;
    for (const Case& c : cases) {
        fake.clear();
        QLocale::setDefault(c.locale);
        EXPECT_EQ(ins(c.cod), QStringLiteral("NE100"));
        QLocale::setDefault(old);
        const auto seen = fake.requests();
        ASSERT_EQ(seen.size(), 1u);
        const kvo::net::Json d = data(seen[0]);
        EXPECT_EQ(d[0]["cash_on_delivery"], c.cash) << c.locale.name().toStdString();
        EXPECT_EQ(d[0]["declared_value"], c.declared) << c.locale.name().toStdString();
    }
}

TEST_F(NemoExpresTest, CreationBodyAndReplies) {
    const QLocale old;
    QLocale::setDefault(QLocale::c());
    fake.reply("/api/newawb.php", {"{\"isError\":false,\"results\":[{\"awb\":\"NE100\"}],\"messages\":[]}"});
    EXPECT_EQ(ins(12.5), QStringLiteral("NE100"));
    QLocale::setDefault(old);
    const auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].params, (Params{{"key", kKey.toStdString()}}));
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].header("Authorization"), "");
    const kvo::net::Json d = data(seen[0]);
    ASSERT_TRUE(d.is_array());
    ASSERT_EQ(d.size(), 1u);
    std::vector<std::string> keys;
    for (auto it = d[0].begin(); it != d[0].end(); ++it) {
        keys.push_back(it.key());
        EXPECT_TRUE(it.value().is_string()) << it.key();
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"recipient", "contact_person", "postal_code", "address", "phone", "email",
                                               "service_type", "envelope_nr", "package_nr", "pallet_nr", "weight", "volume",
                                               "payer", "cash_on_delivery_type", "cash_on_delivery", "bank", "iban",
                                               "declared_value", "content", "special_conditions", "observations", "extra_1",
                                               "extra_2"}));
    EXPECT_EQ(d[0]["recipient"], "Ștefan \"Pop\"");
    EXPECT_EQ(d[0]["postal_code"], "500001");
    EXPECT_EQ(d[0]["cash_on_delivery"], "12.50");
    EXPECT_EQ(d[0]["declared_value"], "1000.00");
    EXPECT_EQ(d[0]["weight"], "3");

    struct Case {
        std::string reply;
        QString error;
    } cases[] = {
        {"{\"isError\":false,\"results\":null,\"messages\":[\"Cod postal invalid\"]}",
         QStringLiteral("Eroare de la Nemo: [\"Cod postal invalid\"]")},
        {"{\"isError\":true,\"results\":[{\"awb\":\"X\"}],\"messages\":[\"Cheie invalida\"]}",
         QStringLiteral("Eroare de la Nemo: [\"Cheie invalida\"]")},
        {"{\"isError\":false,\"results\":[],\"messages\":[]}",
         QStringLiteral("Raspuns nevalid de la NemoExpres: {\"isError\":false,\"results\":[],\"messages\":[]}")},
        {"{\"results\":[{\"awb\":\"X\"}]}", QStringLiteral("Raspuns nevalid de la NemoExpres: {\"results\":[{\"awb\":\"X\"}]}")},
        {"Fatal error", QStringLiteral("Raspuns nevalid de la NemoExpres: Fatal error")},
    };
    for (const Case& c : cases) {
        fake.reply("/api/newawb.php", {c.reply});
        EXPECT_EQ(errorOf([&] { ins(); }), c.error);
    }
}

TEST_F(NemoExpresTest, DeletionAndStatus) {
    fake.reply("/api/deleteawb.php", {"{\"isError\":false,\"data\":[{\"awb\":\"NE1\",\"status\":\"anulat\"}]}"});
    QString st = QStringLiteral("x"), date = QStringLiteral("x");
    proc->awbNemoExpres_del(QStringLiteral("Sediu"), QStringLiteral("NE\"1"), st);
    EXPECT_EQ(st, QStringLiteral("anulat"));
    auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].params, (Params{{"key", kKey.toStdString()}}));
    EXPECT_EQ(data(seen[0]), kvo::net::Json::array({kvo::net::Json{{"awb", "NE\"1"}}}));  // a quote stays inside the value

    fake.reply("/api/deleteawb.php", {"{\"isError\":true,\"messages\":[\"AWB predat\",\"x\"]}"});
    EXPECT_EQ(errorOf([&] { proc->awbNemoExpres_del(QStringLiteral("Sediu"), QStringLiteral("NE1"), st); }),
              QStringLiteral("Mesaj de eroare=AWB predat"));
    EXPECT_EQ(st, QString());

    fake.clear();
    fake.reply("/api/statusawb/" + kKey.toStdString(), {"{\"isError\":false,\"data\":[{\"status\":\"livrat\",\"date\":\"2025-03-11 10:00\"}]}"});
    proc->awbNemoExpres_status(QStringLiteral("Sediu"), QStringLiteral("NE1"), st, date);
    EXPECT_EQ(st, QStringLiteral("livrat"));
    EXPECT_EQ(date, QStringLiteral("2025-03-11 10:00"));
    seen = fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/api/statusawb/k%26y%2F1%202");
    EXPECT_EQ(data(seen[0]), kvo::net::Json::array({kvo::net::Json{{"awb", "NE1"}}}));

    for (const std::string reply : {"{\"isError\":false,\"data\":[]}", "{\"isError\":true,\"messages\":[\"x\"]}"}) {
        fake.reply("/api/statusawb/" + kKey.toStdString(), {reply});
        EXPECT_EQ(errorOf([&] { proc->awbNemoExpres_status(QStringLiteral("Sediu"), QStringLiteral("NE1"), st, date); }),
                  QStringLiteral("Eroare continut Mesaj status NemoExpres: ") + QString::fromStdString(reply));
        EXPECT_EQ(st, QString());
        EXPECT_EQ(date, QString());
    }
}

TEST_F(NemoExpresTest, LabelOpensTheCourierAddressOnly) {
    proc->awbNemoExpres_print(QStringLiteral("Sediu"), QStringLiteral("NE 7&x"));
    ASSERT_EQ(services.shellCalls.size(), 1);
    EXPECT_EQ(services.shellCalls[0].file, QStringLiteral("http://") + fake.hostPort() +
                                      QStringLiteral("/api/label.php?code=NE%207%26x&awb-only=true&output=pdf"));
    EXPECT_EQ(services.shellCalls[0].verb.toLower(), QStringLiteral("open"));
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_EQ(errorOf([&] { proc->awbNemoExpres_print(QStringLiteral("Alt"), QStringLiteral("1")); }),
              QStringLiteral("Nu exista contul 'Alt' al firmei 'NemoExpres' in firma_servicii_web."));
}

TEST_F(NemoExpresTest, SilentCourierEndsInTheTimeOutWithTheKeyMasked) {
    kvo::test::ShortCourierTimeouts shortWait(300);
    kvo::test::SilentServer silent;
    pointAccount(kvo::awb::kNemoExpres, silent.hostPort() + QStringLiteral("/api"));
    const QString base = QStringLiteral("http://") + silent.hostPort() + QStringLiteral("/api");
    QString st = QStringLiteral("x"), date = QStringLiteral("x");
    kvo::test::expectTimeOuts(
        {
            {"creation", [&] { ins(); }, base + QStringLiteral("/newawb.php?key=*****")},
            {"deletion", [&] { proc->awbNemoExpres_del(QStringLiteral("Sediu"), QStringLiteral("NE1"), st); },
             base + QStringLiteral("/deleteawb.php?key=*****")},
            {"status", [&] { proc->awbNemoExpres_status(QStringLiteral("Sediu"), QStringLiteral("NE1"), st, date); },
             base + QStringLiteral("/statusawb/*****")},
        },
        300);
    // Nothing handed back, nothing shown.
    EXPECT_EQ(st, QString());
    EXPECT_EQ(date, QString());
    EXPECT_TRUE(services.texts().isEmpty());
}
