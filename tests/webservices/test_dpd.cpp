// DPD client against a fake courier on 127.0.0.1.
#include "courier_fake.h"
#include "webservices/u_awb.h"
#include "webservices/u_awbDPD.h"
#include "webservices/u_frmProc.h"

#include <QDir>
#include <QFile>

using kvo::awb::CourierError;
using kvo::awb::DpdClient;
using kvo::test::CourierFake;
using kvo::test::Params;

namespace {

// Holds an ampersand, a blank and a plus, the characters that change meaning in a query string:
// sent raw, the & would end the password after "p" and the + would be decoded as a blank.
const QString kPass = QStringLiteral("p&ss +1");

// Fixture for the DPD tests. SetUp points the DPD account row at the fake courier, so the calls a
// test makes through proc go over real HTTP to 127.0.0.1. A test sets a canned reply for a path,
// calls the awbDPD_ method, then checks three sides: the output arguments, the requests the fake
// recorded and the rows left in the database.
class DpdTest : public kvo::test::CourierTest {
protected:
    void SetUp() override {
        CourierTest::SetUp();
        pointAccount(kvo::awb::kDpd, fake.hostPort());
        // The base SetUp has to run first, as this needs the database and the account row. The
        // password is bound as a parameter and replaces the row's own, so that every request of
        // these tests carries the awkward characters of kPass.
        db().exec(QStringLiteral("update firma_servicii_web set user_pass = :p where firma = 'DPD'"), {{QStringLiteral("p"), kPass}});
        proc = frmProc();
    }
    // Returns the message of the CourierError that f raises. When f ends normally the marker text
    // comes back instead of an empty string, so a comparison with an expected message fails
    // readably. An exception of an unrelated type is not caught here and fails the test, which is
    // why transport errors get their own try blocks.
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const CourierError& e) {
            return e.message();
        }
        return QStringLiteral("<fara eroare>");
    }
    // The outputs start as "x" so that a test can tell a value the call has cleared from one it
    // never touched.
    struct Out {
        QString status = QStringLiteral("x"), errLog = QStringLiteral("x"), awb = QStringLiteral("x");
    };
    // Spreads the shipment over the long argument list of awbDPD_ins. The outputs come back only
    // when the call returns; if it raises, Out is lost with the stack frame. Tests that need the
    // outputs after an exception must call awbDPD_ins with variables of their own, as
    // ShipmentReplies does.
    Out ins(const DpdClient::Shipment& s) {
        Out o;
        proc->awbDPD_ins(s.clientDen, s.name1, s.name2, s.street, s.city, s.country, s.pcode, s.email, s.phone, s.remark,
                         s.weight, s.num_of_parcel, s.parcel_type, s.cod_amount, s.cod_purpose, s.hins_amount,
                         s.hins_currency, s.hins_content, s.service_id, s.dataDoc, s.tipDoc, s.nrDoc, o.status, o.errLog,
                         o.awb);
        return o;
    }
    // A complete shipment that passes the argument checks; a test changes the one or two fields it
    // is about. The document key 2025-03-10, FactCI, 1001 appears again in the SQL checks, so a
    // change here must be carried over there. The remark and the cod_ and hins_ fields stay at
    // their defaults.
    static DpdClient::Shipment shipment() {
        DpdClient::Shipment s;
        s.clientDen = QStringLiteral("Sediu");
        s.name1 = QStringLiteral("Ion Pop");
        s.name2 = QStringLiteral("Maria Pop");
        s.street = QStringLiteral("Str. Lunga 5");
        s.city = QStringLiteral("Brasov");
        s.country = QStringLiteral("RO");
        s.pcode = QStringLiteral("500001");
        s.email = QStringLiteral("ion@pop.ro");
        s.phone = QStringLiteral("0722000000");
        s.weight = QStringLiteral("2.5");
        s.num_of_parcel = QStringLiteral("2");
        s.parcel_type = QStringLiteral("colet");
        s.service_id = QStringLiteral("2505");
        s.dataDoc = QDate(2025, 3, 10);
        s.tipDoc = QStringLiteral("FactCI");
        s.nrDoc = QStringLiteral("1001");
        return s;
    }
    // Builds the parameters the fake should have seen, as decoded values and not as they look on
    // the wire. The contact falls back to the name: with name2 "Maria Pop" it is "Maria Pop", with
    // name2 cleared it is "Ion Pop". The user name and the sender id are literals that have to
    // agree with the DPD account row.
    static Params expectedQuery(const DpdClient::Shipment& s) {
        const auto u = [](const QString& v) { return v.toStdString(); };
        return {{"username", "kvo_dpd"},
                {"password", u(kPass)},
                {"sender_id", "1990000000001"},
                {"recipient_name", u(s.name1)},
                {"recipient_contact", u(s.name2.isEmpty() ? s.name1 : s.name2)},
                {"recipient_private_person", "true"},
                {"recipient_address_site_name", u(s.city)},
                {"recipient_address_note", u(s.street)},
                {"recipient_address_postcode", u(s.pcode)},
                {"recipient_email", u(s.email)},
                {"recipient_phone", u(s.phone)},
                {"service_id", u(s.service_id)},
                {"total_weight", u(s.weight)},
                {"parcels_count", u(s.num_of_parcel)},
                {"recipient_private_person", "False"},
                {"third_party_client_id", "1990000000001"},
                {"contents", "box"},
                {"courier_service_payer", "THIRD_PARTY"},
                {"package", "box"}};
    }

    CourierFake<> fake;
    TfrmProc* proc = nullptr;
};

}  // namespace

// Each case spoils the valid shipment and expects one exact message. The case that clears both
// phone and name1 expects the phone message, which pins the order of those two checks. The last
// case leaves the arguments valid and names an unknown account, so what fails there is the account
// lookup.
TEST_F(DpdTest, ArgumentChecksComeFirst) {
    struct Case {
        std::function<void(DpdClient::Shipment&)> change;
        QString error;
    } cases[] = {
        {[](auto& s) { s.phone.clear(); }, QStringLiteral("Parametrul phone trebuie completat")},
        {[](auto& s) { s.phone.clear(); s.name1.clear(); }, QStringLiteral("Parametrul phone trebuie completat")},
        {[](auto& s) { s.name1.clear(); }, QStringLiteral("Parametrul nume destinatar trebuie completat")},
        {[](auto& s) { s.weight.clear(); }, QStringLiteral("Parametrul greutate trebuie completat")},
        {[](auto& s) { s.num_of_parcel.clear(); }, QStringLiteral("Parametrul numar de colete trebuie completat")},
        {[](auto& s) { s.clientDen = QStringLiteral("Nimeni"); },
         QStringLiteral("Nu exista contul 'Nimeni' al firmei 'DPD' in firma_servicii_web.")},
    };
    for (const Case& c : cases) {
        DpdClient::Shipment s = shipment();
        c.change(s);
        EXPECT_EQ(errorOf([&] { ins(s); }), c.error);
    }
    // Checked once after the loop: none of the cases may have reached the courier, since a request
    // could already issue a shipment.
    EXPECT_TRUE(fake.requests().empty());
}

// Checks that values survive the trip through the URL: each case puts reserved or non-ASCII
// characters into some fields, and the fake's decoded parameters must equal the originals. A
// weight of "1+1", for example, would arrive as "1 1" if its plus were not escaped.
TEST_F(DpdTest, QueryValuesArriveAsGiven) {
    // An error reply is enough, because this test looks at the request. It also keeps the cases
    // independent, as no AWB number is handed out that would have to be recorded.
    fake.reply("/shipment", {"{\"error\":{\"code\":1,\"message\":\"test\"}}"});
    struct Case {
        std::function<void(DpdClient::Shipment&)> change;
    } cases[] = {
        {[](auto&) {}},
        {[](auto& s) { s.name1 = QStringLiteral("Pop & Fiii SRL"); s.street = QStringLiteral("a=b&c=d"); }},
        {[](auto& s) { s.phone = QStringLiteral("+40 722 000 000"); s.weight = QStringLiteral("1+1"); }},
        {[](auto& s) { s.city = QString::fromUtf8("Târgu Mureș"); s.name1 = QString::fromUtf8("Țuțu Ștefănescu"); }},
        {[](auto& s) { s.name2.clear(); }},  // the name is sent as the contact too
        {[](auto& s) { s.email = QStringLiteral("a#b%c?d/e:f\"g`h|i"); s.service_id = QStringLiteral("25 05"); }},
    };
    for (const Case& c : cases) {
        // Empties the request log, so that the count of one below refers to this case alone.
        fake.clear();
        DpdClient::Shipment s = shipment();
        c.change(s);
        const Out o = ins(s);
        EXPECT_EQ(o.status, QStringLiteral("error"));
        const auto seen = fake.requests();
        // A fatal check, since the lines below index seen[0] and would read past the end of an
        // empty list.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_EQ(seen[0].path, "/shipment");
        EXPECT_EQ(seen[0].params, expectedQuery(s));
        // The credentials travel a second time in the Basic header, where they are not
        // percent-encoded: the base64 covers the plain UTF-8 bytes of "kvo_dpd:p&ss +1".
        EXPECT_EQ(seen[0].header("Authorization"), "Basic " + QByteArray("kvo_dpd:" + kPass.toUtf8()).toBase64().toStdString());
        EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
        // The target carries no raw blank, plus or non-ASCII byte.
        EXPECT_EQ(seen[0].target.find_first_of(" +\"`"), std::string::npos) << seen[0].target;
    }
}

// Takes awbDPD_ins through the replies it distinguishes: an id, an error object, plain text,
// broken JSON, an unknown member, a parcel that cannot be stored and finally no server. The steps
// depend on their order, because the canned reply of one step stays in force until the next is
// set, and the fake is stopped at the end.
TEST_F(DpdTest, ShipmentReplies) {
    const DpdClient::Shipment s = shipment();
    // The URL is built with the client's own shipmentQuery, so this test proves that the error
    // text quotes the request with the password masked. Whether the query itself is right is the
    // matter of QueryValuesArriveAsGiven.
    const QString sent = QStringLiteral("http://") + fake.hostPort() + DpdClient::shipmentQuery(s, QStringLiteral("kvo_dpd"), kPass,
                                                                                                QStringLiteral("1990000000001"));
    // The id may be a string or a number; 80012 comes back as the text "80012", here with an empty
    // parcel list. For an error object errLog is the courier's message, a carriage return and the
    // masked URL. Text that is no JSON is passed on behind a fixed prefix.
    struct Case {
        std::string reply;
        QString status, errLog, awb;
        QStringList parcels;
    } cases[] = {
        {"{\"id\":\"SH-1\",\"parcels\":[{\"id\":\"SH-1-1\",\"seqNo\":1},{\"id\":\"SH-1-2\",\"seqNo\":2}],\"price\":{}}",
         QStringLiteral("ok"), QString(), QStringLiteral("SH-1"), {QStringLiteral("SH-1-1"), QStringLiteral("SH-1-2")}},
        {"{\"id\":80012,\"parcels\":[]}", QStringLiteral("ok"), QString(), QStringLiteral("80012"), {}},
        {"{\"error\":{\"code\":12,\"message\":\"Adresa invalida\"}}", QStringLiteral("error"),
         QStringLiteral("Adresa invalida\r") + kvo::awb::maskSecret(sent, kPass), QString(), {}},
        {"Serviciu indisponibil", QStringLiteral("error"), QStringLiteral("Mesaj de la DPD:\rServiciu indisponibil"), QString(), {}},
        {"{\"id\":", QStringLiteral("error"), QString(), QString(), {}},  // errLog checked below
    };
    for (const Case& c : cases) {
        fake.reply("/shipment", {c.reply});
        const Out o = ins(s);
        EXPECT_EQ(o.status, c.status) << c.reply;
        // An empty expected errLog means two things. With status "ok" it is compared and must
        // really be empty; with "error", as for the cut reply {"id":, it means that the text is
        // not compared here.
        if (!c.errLog.isEmpty() || c.status == QLatin1String("ok")) {
            EXPECT_EQ(o.errLog, c.errLog) << c.reply;
        }
        // Holds for each reply, also for the one whose error text quotes the whole request.
        EXPECT_FALSE(o.errLog.contains(kPass));
        EXPECT_EQ(o.awb, c.awb);
        if (c.status == QLatin1String("ok")) {
            // concat_ws leaves out nulls, so a column that was not filled would shorten the string
            // and break the comparison. The lone "t" is the result of data_awb = current_date.
            EXPECT_EQ(text(QStringLiteral("select concat_ws('|', data_doc, tip_doc, nr_doc, data_awb = current_date, tip_flux_awb, "
                                          "tip_awb, loc_emitere_awb) from awb where firma_curier = 'DPD' and awb = '%1'")
                               .arg(c.awb)),
                      QStringLiteral("2025-03-10|FactCI|1001|t|trimitere|colet|Sediu"));
            // string_agg over no rows gives null, hence the coalesce: 80012 has no parcels and
            // must yield an empty string. For SH-1 the ordered list is "SH-1-1,SH-1-2".
            EXPECT_EQ(text(QStringLiteral("select coalesce(string_agg(nr_colet, ',' order by nr_colet), '') from awb_colete "
                                          "where firma_curier = 'DPD' and awb = '%1'")
                               .arg(c.awb)),
                      c.parcels.join(QLatin1Char(',')));
        }
    }
    EXPECT_TRUE(ins(s).errLog.startsWith(QStringLiteral("Mesaj de la DPD:\r")));  // the last, unreadable reply

    // An unknown first member is raised; nothing is recorded.
    const qint64 before = count(QStringLiteral("select count(*) from awb"));
    // The count was taken after the loop, so it includes the rows of the two successful replies;
    // the failures that follow must leave it unchanged.
    fake.reply("/shipment", {"{\"shipment\":\"SH-9\"}"});
    // Declared outside the lambda so that the values set by awbDPD_ins can still be read after it
    // has raised.
    QString status, errLog, awb;
    const auto call = [&] {
        proc->awbDPD_ins(s.clientDen, s.name1, s.name2, s.street, s.city, s.country, s.pcode, s.email, s.phone, s.remark,
                         s.weight, s.num_of_parcel, s.parcel_type, s.cod_amount, s.cod_purpose, s.hins_amount,
                         s.hins_currency, s.hins_content, s.service_id, s.dataDoc, s.tipDoc, s.nrDoc, status, errLog, awb);
    };
    EXPECT_EQ(errorOf(call), QStringLiteral("Raspuns json de la DPD trebuie sa fie error sau id. Acualmente este=shipment"));
    // The status began empty, so this shows that "error" is assigned before the exception leaves
    // the method. A caller that catches it does not see a stale value.
    EXPECT_EQ(status, QStringLiteral("error"));
    EXPECT_EQ(awb, QString());
    // A parcel that cannot be stored: no awb row and no parcel row stay, the error names the note.
    fake.reply("/shipment", {"{\"id\":\"SH-2\",\"parcels\":[{\"id\":\"P\"},{\"id\":\"P\"}]}"});
    // Both parcels carry the id "P", so the second cannot be stored beside the first. By then the
    // courier has issued SH-2, and the message has to give that number because the rolled back
    // tables no longer hold it.
    EXPECT_TRUE(errorOf([&] { ins(s); }).startsWith(QStringLiteral("AWB-ul SH-2 a fost emis de DPD, dar nu a putut fi inregistrat:")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from awb")), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from awb_colete where awb = 'SH-2'")), 0);

    // A transport failure is raised (without the password); the request had been attempted.
    fake.local.stop();
    // errorOf is no help here: the failure comes as an HttpError. ADD_FAILURE covers the path on
    // which nothing is raised.
    try {
        call();
        ADD_FAILURE() << "no transport error";
    } catch (const kvo::net::HttpError& e) {
        EXPECT_FALSE(e.message().contains(kPass));
    }
    EXPECT_EQ(status, QStringLiteral("error"));
}

// Runs three cancel replies one after the other against the same AWB C1, then looks at the tables
// once. An error member gives its message, an unknown member gives the "necunoscuta" texts, and an
// empty object counts as success.
TEST_F(DpdTest, CancelOutcomes) {
    db().exec(QStringLiteral("insert into awb(awb, firma_curier, tip_flux_awb) values('C1', 'DPD', 'trimitere'), ('C2', 'DPD', 'trimitere')"));
    // C1 exists under two couriers and C2 belongs to DPD as well. A delete that looked at the AWB
    // number alone would also take the Fan Courier parcel, and one that looked at the courier
    // alone would take C2-1.
    db().exec(QStringLiteral("insert into awb_colete values('C1', 'DPD', 'C1-1'), ('C1', 'DPD', 'C1-2'), ('C2', 'DPD', 'C2-1'), "
                             "('C1', 'Fan Courier', 'X')"));
    // Ties a document line to C1, to show later that a cancel does not detach it.
    db().exec(QStringLiteral("update doc_poz set awb = 'C1', firma_curier = 'DPD' where nr_doc = '1001' and scv = 1"));
    struct Case {
        std::string reply;
        QString status, errLog;
    } cases[] = {
        {"{\"error\":{\"code\":7,\"message\":\"Expeditia a fost predata\"}}", QStringLiteral("error"),
         QStringLiteral("Expeditia a fost predata")},
        {"{\"warning\":\"x\"}", QStringLiteral("stare necunoscuta"), QStringLiteral("eroare necunoscuta")},
        {"{}", QStringLiteral("ok"), QString()},
    };
    for (const Case& c : cases) {
        fake.clear();
        fake.reply("/shipment/cancel", {c.reply});
        // Preset to "x", so the success case proves that errLog is really cleared.
        QString status = QStringLiteral("x"), errLog = QStringLiteral("x");
        proc->awbDPD_del(QStringLiteral("Sediu"), QStringLiteral("C1"), status, errLog);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(errLog, c.errLog);
        const auto seen = fake.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].params, (Params{{"username", "kvo_dpd"}, {"password", kPass.toStdString()}, {"shipmentId", "C1"},
                                          {"comment", "ne-am razgandit"}}));
    }
    // Only the DPD parcels of C1 went; the awb row and the document line stay.
    EXPECT_EQ(text(QStringLiteral("select string_agg(awb || ':' || firma_curier, ',' order by awb, firma_curier) from awb_colete "
                                  "where awb in ('C1', 'C2')")),
              QStringLiteral("C1:Fan Courier,C2:DPD"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from awb where awb = 'C1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from doc_poz where awb = 'C1'")), 1);

    // A reply that is no JSON is raised instead of being returned through status, unlike the three
    // cases above.
    fake.reply("/shipment/cancel", {"<html>502</html>", "text/html"});
    QString status, errLog;
    EXPECT_TRUE(errorOf([&] { proc->awbDPD_del(QStringLiteral("Sediu"), QStringLiteral("C1"), status, errLog); })
                    .startsWith(QStringLiteral("Mesaj de la DPD (anulare):")));
}

// Covers the three reply forms of the parcel transfer. The output variables are shared by the
// calls on purpose: the second call starts with the texts of the first, so it also shows that old
// values are overwritten.
TEST_F(DpdTest, ParcelDataTransfer) {
    QString status, errLog, msg;
    fake.reply("/parcel_interface/parcel_datasend.php", {"{\"status\":\"ok\",\"errlog\":\"\",\"parcels\":3}"});
    proc->awbDPD_dataSend(QStringLiteral("Sediu"), status, errLog, msg);
    EXPECT_EQ(status, QStringLiteral("ok"));
    EXPECT_EQ(errLog, QString());
    // The text is composed from the number in the reply: "parcels":3 becomes "Au fost transferate
    // 3 colete".
    EXPECT_EQ(msg, QStringLiteral("Au fost transferate 3 colete"));
    EXPECT_EQ(fake.requests().at(0).params, (Params{{"username", "kvo_dpd"}, {"password", kPass.toStdString()}}));

    fake.reply("/parcel_interface/parcel_datasend.php", {"{\"status\":\"err\",\"errlog\":\"fara colete\"}"});
    proc->awbDPD_dataSend(QStringLiteral("Sediu"), status, errLog, msg);
    EXPECT_EQ(status, QStringLiteral("err"));
    EXPECT_EQ(errLog, QStringLiteral("fara colete"));
    // msg still held the text about 3 parcels, so an empty value here means that the call reset
    // it.
    EXPECT_EQ(msg, QString());

    // A valid object without a status member is not taken for a result; it is raised with its own
    // prefix.
    fake.reply("/parcel_interface/parcel_datasend.php", {"{\"rezultat\":\"ok\"}"});
    EXPECT_TRUE(errorOf([&] { proc->awbDPD_dataSend(QStringLiteral("Sediu"), status, errLog, msg); })
                    .startsWith(QStringLiteral("Mesaj de la DPD (transfer colete):")));
}

// Checks the form sent for a collection order, how the AWB number is cut from the text reply, and
// that refused replies are shown to the user without storing anything.
TEST_F(DpdTest, CollectionOrder) {
    // One hundred characters made of runs of 40, 40 and 20, so each piece of the split can be
    // recognised. The form takes 40 per field: the A's go to cname_0, the B's to cname1_0, the C's
    // to cname2_0, and cname3_0 is sent empty.
    const QString name = QString(40, QLatin1Char('A')) + QString(40, QLatin1Char('B')) + QString(20, QLatin1Char('C'));
    // rname also decides the second postal code: both are given or both are empty. That switches
    // the optional pair rname_0 and rpostal_0 on or off in the form.
    const auto collect = [&](const QString& rname) {
        QString awb = QStringLiteral("x");
        proc->awbDPD_ins_aducere(QStringLiteral("Sediu"), name, QStringLiteral("500001"), QStringLiteral("RO"),
                                 QStringLiteral("Brasov"), QString::fromUtf8("Str. Ștrand 1"), QStringLiteral("+40 722"),
                                 QStringLiteral("a@b.ro"), QStringLiteral("i1"), QStringLiteral("i2"), rname,
                                 rname.isEmpty() ? QString() : QStringLiteral("010101"), QString(), QString(),
                                 QDate(2025, 3, 10), QStringLiteral("FactCI"), QStringLiteral("1001"), awb);
        return awb;
    };
    fake.reply("/cr/cr_applet_upload.php", {"Reference:CR-77=OK;ref=2", "text/plain"});
    // The number is what stands between "Reference:" and the first equals sign:
    // "Reference:CR-77=OK;ref=2" gives "CR-77", and the later "ref=2" plays no part.
    EXPECT_EQ(collect(QStringLiteral("Depozit")), QStringLiteral("CR-77"));
    EXPECT_TRUE(services.texts().isEmpty());
    auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].partNames(), (std::vector<std::string>{"cname_0", "cname1_0", "cname2_0", "cname3_0", "cpostal_0",
                                                             "ccountry_0", "ccity_0", "cstreet_0", "cphone_0", "cemail_0",
                                                             "info1_0", "info2_0", "rname_0", "rpostal_0"}));
    EXPECT_EQ(seen[0].part("cname_0"), std::string(40, 'A'));
    EXPECT_EQ(seen[0].part("cname1_0"), std::string(40, 'B'));
    EXPECT_EQ(seen[0].part("cname2_0"), std::string(20, 'C'));
    EXPECT_EQ(seen[0].part("cname3_0"), "");
    EXPECT_EQ(seen[0].part("cstreet_0"), "Str. Ștrand 1");
    EXPECT_EQ(seen[0].part("cphone_0"), "+40 722");
    EXPECT_EQ(seen[0].header("Authorization"), "Basic " + QByteArray("kvo_dpd:" + kPass.toUtf8()).toBase64().toStdString());
    EXPECT_EQ(seen[0].header("Accept-Charset"), "UTF-8");
    // concat_ws would silently drop a null tip_awb, so it is turned into the word "null" to make
    // its absence visible. A collection has no AWB type, while a shipment stores "colet".
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', data_doc, tip_doc, nr_doc, tip_flux_awb, coalesce(tip_awb, 'null'), "
                                  "loc_emitere_awb) from awb where awb = 'CR-77'")),
              QStringLiteral("2025-03-10|FactCI|1001|aducere|null|Sediu"));

    // Without the optional recipient fields; replies the courier refused.
    struct Case {
        std::string reply;
    } refused[] = {{"Eroare: cod postal"}, {"Reference:CR-78"}, {"Reference:="}};
    // The three replies fail in different ways: no marker at all, a marker without the closing
    // equals sign, and nothing between the two. None of them yields a number.
    for (const Case& c : refused) {
        fake.clear();
        services.clear();
        fake.reply("/cr/cr_applet_upload.php", {c.reply, "text/plain"});
        EXPECT_EQ(collect(QString()), QString());
        EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Mesaj de la DPD:\r") + QString::fromStdString(c.reply)});
        // Without the optional pair the form has 12 parts instead of 14.
        EXPECT_EQ(fake.requests().at(0).partNames().size(), 12u);
    }
    // Just CR-77 from the first call; the refused orders added no row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from awb where tip_flux_awb = 'aducere'")), 1);
}

// Follows a label from the reply to the file and its opening, then the replies that must not
// become a file. The accepted document begins with the PDF header and ends with the %%EOF mark.
TEST_F(DpdTest, Labels) {
    const std::string pdf = "%PDF-1.5\nlabel\n%%EOF";
    fake.reply("/print", {pdf, "application/pdf"});
    // The parcel number contains slashes. In the file name they become underscores, giving
    // "123_.._4", so the file lands directly in the temporary folder. The request still carries
    // the number unchanged.
    proc->awbDPD_print_colet(QStringLiteral("Sediu"), QStringLiteral("123/../4"));
    const QString path = tmp() + QStringLiteral("eticheteColetDPD123_.._4.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::fromStdString(pdf));
    ASSERT_EQ(services.shellCalls.size(), 1);
    EXPECT_EQ(services.shellCalls[0].file, path);
    EXPECT_EQ(services.shellCalls[0].verb.toLower(), QStringLiteral("open"));
    EXPECT_EQ(fake.requests().at(0).params, (Params{{"user_name", "kvo_dpd"}, {"password", kPass.toStdString()},
                                                    {"paper_size", "A4"}, {"parcels", "123/../4"}}));

    // A reply that is no PDF is raised word for word, whether it is JSON or HTML.
    for (const std::string reply : {"{\"error\":\"parcel not found\"}", "<html>eroare</html>"}) {
        fake.reply("/print", {reply});
        EXPECT_EQ(errorOf([&] { proc->awbDPD_print_colet(QStringLiteral("Sediu"), QStringLiteral("9")); }),
                  QString::fromStdString(reply));
    }
    // An empty reply, and a label cut halfway, each with their own text.
    fake.reply("/print", {"", "application/pdf"});
    EXPECT_EQ(errorOf([&] { proc->awbDPD_print_colet(QStringLiteral("Sediu"), QStringLiteral("9")); }),
              QStringLiteral("DPD nu a trimis eticheta coletului 9: raspunsul este gol."));
    // The document has 20 bytes and the cut keeps 10, which is "%PDF-1.5", a line feed and "l". It
    // still starts like a PDF, so the missing end mark is what tells it from a good label.
    const std::string cut = pdf.substr(0, pdf.size() / 2);
    fake.reply("/print", {cut, "application/pdf"});
    // arg replaces %1 with the size, here 10; the "%%EOF" in the text has no digit after its
    // percent signs and stays as it is.
    EXPECT_EQ(errorOf([&] { proc->awbDPD_print_colet(QStringLiteral("Sediu"), QStringLiteral("9")); }),
              QStringLiteral("Eticheta coletului 9 primita de la DPD este incompleta: documentul PDF primit (%1 octeti) nu "
                             "se incheie cu marcajul de sfarsit (%%EOF); nu a fost salvat si nu se deschide.")
                  .arg(cut.size()));
    EXPECT_FALSE(QFile::exists(tmp() + QStringLiteral("eticheteColetDPD9.pdf")));
    // The one call is from the first label; the failed ones neither wrote a file for parcel 9 nor
    // opened anything.
    EXPECT_EQ(services.shellCalls.size(), 1);
}

// A missing account is raised to the caller, whereas a refused reply is shown as a message. The
// number is cleared from "x" all the same, and no request goes out.
TEST_F(DpdTest, CollectionWithoutAccountReachesTheCaller) {
    QString awb = QStringLiteral("x");
    EXPECT_EQ(errorOf([&] {
                  proc->awbDPD_ins_aducere(QStringLiteral("Nimeni"), QStringLiteral("Alfa SRL"), QStringLiteral("500001"),
                                           QStringLiteral("RO"), QStringLiteral("Brasov"), QStringLiteral("Str. 1"),
                                           QStringLiteral("0722"), QString(), QString(), QString(), QString(), QString(),
                                           QString(), QString(), QDate(2025, 3, 10), QStringLiteral("FactCI"),
                                           QStringLiteral("1001"), awb);
              }),
              QStringLiteral("Nu exista contul 'Nimeni' al firmei 'DPD' in firma_servicii_web."));
    EXPECT_EQ(awb, QString());
    EXPECT_TRUE(services.texts().isEmpty());
    EXPECT_TRUE(fake.requests().empty());
}

// Points the account at a server that does not answer and runs each DPD operation into the
// time-out. The 300 given to ShortCourierTimeouts must match the one in the expected messages.
TEST_F(DpdTest, SilentCourierEndsInTheTimeOutAndWritesNothing) {
    kvo::test::ShortCourierTimeouts shortWait(300);
    kvo::test::SilentServer silent;
    pointAccount(kvo::awb::kDpd, silent.hostPort());
    db().exec(QStringLiteral("insert into awb(awb, firma_curier, tip_flux_awb) values('C9', 'DPD', 'trimitere')"));
    db().exec(QStringLiteral("insert into awb_colete values('C9', 'DPD', 'C9-1')"));
    // Joins both row counts into one string such as "5|7", so a single comparison covers the two
    // tables. It is first read after C9 has been added, so a cancel that deleted the parcel
    // despite the time-out would show.
    const QString written = QStringLiteral("select (select count(*) from awb) || '|' || (select count(*) from awb_colete)");
    const QString before = text(written);
    const QString base = QStringLiteral("http://") + silent.hostPort();
    const QString masked = QStringLiteral("username=kvo_dpd&password=*****");

    // Raised to the caller, the password masked.
    const QString e1 = [&] {
        try {
            ins(shipment());
        } catch (const kvo::net::HttpError& e) {
            return e.message();
        }
        return QStringLiteral("<fara eroare>");
    }();
    // Compares the beginning of the message: the masked URL goes on with the recipient's data,
    // which is covered elsewhere.
    EXPECT_TRUE(e1.startsWith(kvo::test::timeoutMessage(300, base + QStringLiteral("/shipment?") + masked +
                                                                QStringLiteral("&sender_id=1990000000001&"))))
        << e1.toStdString();
    // In the URL the password is percent-encoded, its & as %26, so a search for the plain text
    // would miss it. This looks for the encoded start.
    EXPECT_FALSE(e1.contains(QStringLiteral("p%26ss")));
    // Each entry gives a label for the output, the call, and the URL its time-out message should
    // quote. The label request names its user in user_name, the others in username.
    kvo::test::expectTimeOuts(
        {
            {"cancel",
             [&] {
                 QString status, errLog;
                 proc->awbDPD_del(QStringLiteral("Sediu"), QStringLiteral("C9"), status, errLog);
             },
             base + QStringLiteral("/shipment/cancel?") + masked + QStringLiteral("&shipmentId=C9&comment=ne-am%20razgandit")},
            {"transfer",
             [&] {
                 QString status, errLog, parcels;
                 proc->awbDPD_dataSend(QStringLiteral("Sediu"), status, errLog, parcels);
             },
             base + QStringLiteral("/parcel_interface/parcel_datasend.php?") + masked},
            {"labels", [&] { proc->awbDPD_print_colet(QStringLiteral("Sediu"), QStringLiteral("C9")); },
             base + QStringLiteral("/print?user_name=kvo_dpd&password=*****&paper_size=A4&parcels=C9")},
        },
        300);

    // The collection order shows the message and ends normally, without a number.
    QString awb = QStringLiteral("x");
    proc->awbDPD_ins_aducere(QStringLiteral("Sediu"), QStringLiteral("Alfa SRL"), QStringLiteral("500001"), QStringLiteral("RO"),
                             QStringLiteral("Brasov"), QStringLiteral("Str. 1"), QStringLiteral("0722"), QString(), QString(),
                             QString(), QString(), QString(), QString(), QString(), QDate(2025, 3, 10),
                             QStringLiteral("FactCI"), QStringLiteral("1001"), awb);
    EXPECT_EQ(awb, QString());
    // The URL ends at the question mark because the order's fields travel in the body of the POST.
    EXPECT_EQ(services.texts(),
              QStringList{kvo::test::timeoutMessage(300, base + QStringLiteral("/cr/cr_applet_upload.php?"))});

    EXPECT_EQ(text(written), before);
    EXPECT_TRUE(QDir(tmp()).entryList({QStringLiteral("eticheteColetDPD*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(services.shellCalls.isEmpty());
}
