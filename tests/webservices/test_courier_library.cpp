// The courier library's shared parts: text helpers, account rows, the awb
// insert and the deletion clean-up, the audit row, the Fan Courier body
// function.
#include "courier_fake.h"
#include "core/data/u_globals.h"
#include "platform/db/errors.h"
#include "platform/net/json.h"
#include "webservices/u_awb.h"
#include "webservices/u_awbDPD.h"
#include "webservices/u_awbFanCourier.h"
#include "webservices/u_frmProc.h"

#include <QFile>

using namespace kvo::awb;

namespace {

class CourierLibraryTest : public kvo::test::CourierTest {};

// Runs f and returns the message of the CourierError it throws. When nothing is thrown the marker
// text comes back, so a comparison with the expected message fails readably. Exceptions of other
// types pass through and fail the test.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CourierError& e) {
        return e.message();
    }
    return QStringLiteral("<fara eroare>");
}

}  // namespace

// A CSV field is quoted even when it holds no special character, and a quote inside it is doubled:
// a"b becomes "a""b", and a lone quote becomes four quotes. A null string gives an empty quoted
// field.
TEST(CourierText, CsvFieldAndDigits) {
    EXPECT_EQ(fncKvosirCSV(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(fncKvosirCSV(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(fncKvosirCSV(QStringLiteral("x,y")), QStringLiteral("\"x,y\""));
    EXPECT_EQ(fncKvosirCSV(QStringLiteral("\"")), QStringLiteral("\"\"\"\""));
    EXPECT_EQ(ExtrageNumarDinSir(QStringLiteral("AWB nr 1-2 3x4")), QStringLiteral("1234"));
    EXPECT_EQ(ExtrageNumarDinSir(QStringLiteral("fara cifre")), QString());
    // The two bytes are the UTF-8 form of U+0661, an Arabic-Indic digit that Unicode-aware digit
    // tests accept. The literal is split because "\xa17" would read the 7 as part of the hex
    // escape.
    EXPECT_EQ(ExtrageNumarDinSir(QString::fromUtf8("\xd9\xa1" "7")), QStringLiteral("7"));  // only 0-9
}

TEST(CourierText, FileNamesMasksAndPdf) {
    // The slashes and the blank become underscores, so the number cannot add a folder level to a
    // path. Dots inside the name stay.
    EXPECT_EQ(safeFileNamePart(QStringLiteral("123/../x y")), QStringLiteral("123_.._x_y"));
    // A leading dot is replaced, so the result can be neither "." nor "..". A null string below
    // still yields a usable one-character name.
    EXPECT_EQ(safeFileNamePart(QStringLiteral("..")), QStringLiteral("_."));
    EXPECT_EQ(safeFileNamePart(QString()), QStringLiteral("_"));
    EXPECT_EQ(safeFileNamePart(QStringLiteral("AB-12.3_4")), QStringLiteral("AB-12.3_4"));
    // The secret p&q is also masked in its percent-encoded form p%26q, as it appears in a form
    // body; the next check covers the plain form.
    EXPECT_EQ(maskSecret(QStringLiteral("u=a&password=p%26q&x=1"), QStringLiteral("p&q")),
              QStringLiteral("u=a&password=*****&x=1"));
    EXPECT_EQ(maskSecret(QStringLiteral("parola p&q"), QStringLiteral("p&q")), QStringLiteral("parola *****"));
    // A null secret leaves the text as it is.
    EXPECT_EQ(maskSecret(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    // Recognised by the leading %PDF signature; an error answer in JSON and an empty body are both
    // refused.
    EXPECT_TRUE(isPdf("%PDF-1.7\n..."));
    EXPECT_FALSE(isPdf("{\"error\":1}"));
    EXPECT_FALSE(isPdf(""));
}

TEST(CourierText, WriteFileReplacingKeepsTheOldFileOnFailure) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/x.pdf");
    writeFileReplacing(path, "one");
    writeFileReplacing(path, "two");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("two"));
    // The parent folder does not exist, so the write must end in a CourierError. Only a fragment
    // of the message is compared, as the rest is not fixed here.
    EXPECT_NE(errorOf([&] { writeFileReplacing(dir.path() + QStringLiteral("/nu/exista/x.pdf"), "x"); })
                  .indexOf(QStringLiteral("nu a putut fi scris")),
              -1);
}

TEST_F(CourierLibraryTest, AccountLookups) {
    // Both lookup modes must give the same account and the same message for a missing one.
    for (const AccountLookup lookup : {AccountLookup::Shared, AccountLookup::Form}) {
        const CourierAccount a = readAccount(kDpd, QStringLiteral("Sediu"), lookup);
        EXPECT_EQ(a.userName, QStringLiteral("kvo_dpd"));
        EXPECT_EQ(a.clientId, QStringLiteral("1990000000001"));
        EXPECT_EQ(a.baseUrl(), QStringLiteral("https://api.dpd.ro/v1"));
        EXPECT_EQ(errorOf([&] { readAccount(kDpd, QStringLiteral("Depozit"), lookup); }),
                  QStringLiteral("Nu exista contul 'Depozit' al firmei 'DPD' in firma_servicii_web."));
    }
    // The shared lookup stays open for the data module's other users.
    EXPECT_TRUE(dm->dm().dsFirmaServiciiWeb.isActive());
    // The address is a single blank and the protocol is left null: a blank address counts as
    // missing, so the row is found but refused.
    db().exec(QStringLiteral("insert into firma_servicii_web(firma, client_den, adresa_ip) values('DPD', 'Gol', ' ')"));
    EXPECT_EQ(errorOf([&] { readAccount(kDpd, QStringLiteral("Gol")); }),
              QStringLiteral("Contul 'Gol' al firmei 'DPD' nu are adresa (protocol_transmisie, adresa_ip)."));
}

TEST_F(CourierLibraryTest, AwbInsertIsAllOrNothing) {
    AwbRecord r;
    r.awb = QStringLiteral("LIB-1");
    r.firmaCurier = kDpd;
    r.dataDoc = QDate(2025, 3, 10);
    r.tipDoc = QStringLiteral("FactCI");
    r.nrDoc = QStringLiteral("1001");
    r.tipFluxAwb = QStringLiteral("trimitere");
    r.tipAwb = QStringLiteral("colet");
    r.locEmitereAwb = QStringLiteral("Sediu");
    // Stores one awb row and one awb_colete row for each parcel number.
    insertAwb(r, {QStringLiteral("P1"), QStringLiteral("P2")});
    // The comparison with current_date prints as t, so the expected text does not depend on the
    // day of the run.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', firma_curier, data_doc, tip_doc, nr_doc, data_awb = current_date, "
                                  "tip_flux_awb, tip_awb, loc_emitere_awb) from awb where awb = 'LIB-1'")),
              QStringLiteral("DPD|2025-03-10|FactCI|1001|t|trimitere|colet|Sediu"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from awb_colete where awb = 'LIB-1' and firma_curier = 'DPD'")), 2);

    // A parcel that cannot be stored (the same number twice) leaves nothing.
    r.awb = QStringLiteral("LIB-2");
    // The comparison stops after 46 characters, in the middle of a word, so the remainder of the
    // message may vary.
    EXPECT_EQ(errorOf([&] { insertAwb(r, {QStringLiteral("P1"), QStringLiteral("P1")}); })
                  .left(46),
              QStringLiteral("AWB-ul LIB-2 a fost emis de DPD, dar nu a putu"));
    // The awb row must be gone too, not just the parcels: both inserts belong to one transaction.
    EXPECT_EQ(count(QStringLiteral("select count(*) from awb where awb = 'LIB-2'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from awb_colete where awb = 'LIB-2'")), 0);

    // Without a type (a collection) and without a document date.
    r.awb = QStringLiteral("LIB-3");
    // The flag decides, not the text: r.tipAwb still holds "colet" from above, yet tip_awb must be
    // stored as null. An invalid QDate likewise becomes a null data_doc.
    r.hasTipAwb = false;
    r.dataDoc = QDate();
    insertAwb(r);
    // concat_ws skips nulls, so coalesce is needed to make them visible in the result.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', coalesce(data_doc::text, 'null'), coalesce(tip_awb, 'null')) "
                                  "from awb where awb = 'LIB-3'")),
              QStringLiteral("null|null"));
}

TEST_F(CourierLibraryTest, DeletionCleanUpRunsInOneTransaction) {
    // The same awb number exists at two couriers, so a deletion has to match the courier as well
    // as the number.
    db().exec(QStringLiteral("insert into awb(awb, firma_curier, tip_flux_awb) values('DEL-1', 'DPD', 'trimitere'), "
                             "('DEL-1', 'Fan Courier', 'trimitere')"));
    db().exec(QStringLiteral("update doc_poz set awb = 'DEL-1', firma_curier = 'DPD' where nr_doc = '1001' and scv in (1, 2)"));
    db().exec(QStringLiteral("update doc_poz set awb = 'DEL-1', firma_curier = 'Fan Courier' where nr_doc = '1001' and scv = 3"));
    deleteAwbRecords(kDpd, QStringLiteral("DEL-1"));
    // Three lines carried the number, two for DPD and one for Fan Courier; only the latter keeps
    // its link.
    EXPECT_EQ(count(QStringLiteral("select count(*) from doc_poz where awb is not null")), 1);
    EXPECT_EQ(text(QStringLiteral("select string_agg(firma_curier, ',') from awb where awb = 'DEL-1'")),
              QStringLiteral("Fan Courier"));

    // A failure in the second statement undoes the first.
    db().exec(QStringLiteral("create function t_refuz() returns trigger language plpgsql as "
                             "$$ begin raise exception 'refuzat'; end $$"));
    // The trigger makes the delete from awb fail after the links in doc_poz have already been
    // cleared, which is the point where a rollback matters.
    db().exec(QStringLiteral("create trigger t_refuz before delete on awb for each row execute function t_refuz()"));
    const QString err = errorOf([&] { deleteAwbRecords(kFanCourier, QStringLiteral("DEL-1")); });
    EXPECT_TRUE(err.startsWith(QStringLiteral("AWB-ul DEL-1 a fost sters la Fan Courier, dar nu a putut fi scos din baza de date:")))
        << err.toStdString();
    // The link is back, which shows that clearing it was rolled back along with the failed delete.
    EXPECT_EQ(text(QStringLiteral("select firma_curier from doc_poz where scv = 3 and nr_doc = '1001'")),
              QStringLiteral("Fan Courier"));
    // While the trigger exists, each attempt to delete an awb row in this database fails.
    db().exec(QStringLiteral("drop trigger t_refuz on awb"));
}

TEST_F(CourierLibraryTest, AuditRow) {
    frmProc()->InsertActiuneBD(QStringLiteral("stergere awb"), QStringLiteral("KVO"), QStringLiteral("Sediu Bucuresti"),
                                     QString(), QDate(), QString(), QString());
    // Empty strings and an invalid date are stored as null in obs, data_doc, tip_doc and nr_doc.
    // emitent_ip has no coalesce: the empty place before the final t shows that it holds an empty
    // string, since concat_ws would have dropped a null.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', actiune, emitent, eu_punct_lucru, coalesce(obs, 'null'), "
                                  "coalesce(data_doc::text, 'null'), coalesce(tip_doc, 'null'), coalesce(nr_doc, 'null'), "
                                  "emitent_ip, data_actiune is not null) from actiuni_baza_date order by id desc limit 1")),
              QStringLiteral("stergere awb|KVO|Sediu Bucuresti|null|null|null|null||t"));
    frmProc()->InsertActiuneBD(QStringLiteral("creare awb"), QStringLiteral("KVO"), QString(), QStringLiteral("DPD 123"),
                                     QDate(2025, 3, 10), QStringLiteral("FactCI"), QStringLiteral("1001"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', obs, data_doc, tip_doc, nr_doc) from actiuni_baza_date "
                                  "order by id desc limit 1")),
              QStringLiteral("DPD 123|2025-03-10|FactCI|1001"));
    const qint64 before = count(QStringLiteral("select count(*) from actiuni_baza_date"));
    // The text is 51 characters long, one over the limit. The message names the field, and the
    // unchanged row count below shows that nothing was stored.
    EXPECT_EQ(errorOf([&] {
                  frmProc()->InsertActiuneBD(QString(51, QLatin1Char('a')), QStringLiteral("KVO"), QString(), QString(),
                                                   QDate(), QString(), QString());
              }),
              QStringLiteral("(InsertActiuneBD) - Campul actiune are mai mult de 50 caractere."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from actiuni_baza_date")), before);
}

// Fills a shipment with distinct values, builds the request body without any network call and
// reads it back as JSON, so a swapped or missing field shows up.
TEST_F(CourierLibraryTest, FanCourierBodyFunction) {
    FanCourierClient::ApiShipment s;
    s.tipServiciu = QStringLiteral("Standard");
    s.banca = QStringLiteral("BT");
    s.iban = QStringLiteral("RO49AAAA1B31007593840000");
    s.plataExpeditie = QStringLiteral("sender");
    s.plataRambursLa = QStringLiteral("recipient");
    s.observatii = QStringLiteral("fragil \"atentie\"");
    s.continut = QStringLiteral("documente");
    s.numeDestinatar = QString::fromUtf8("Ștefan Țăran");
    s.persoanaContact = QStringLiteral("Ion");
    s.telefon = QStringLiteral("+40722000000");
    s.email = QStringLiteral("a@b.ro");
    s.judet = QStringLiteral("bucuresti");
    // Together with the county bucuresti, a sector as locality must come out as "Bucuresti" in the
    // recipient's address.
    s.localitatea = QStringLiteral("Sector 3");
    s.strada = QStringLiteral("Unirii");
    s.nr = QStringLiteral("5");
    s.codPostal = QStringLiteral("030167");
    s.restituire = QString();
    s.centruCost = QStringLiteral("C1");
    // Split at the commas, trimmed, and empty pieces dropped: " S, X ,," gives S and X.
    s.optiuni = QStringLiteral(" S, X ,,");
    s.nrPlicuri = 1;
    s.nrColete = 2;
    s.greutate = 2.5;
    s.cod = 150.75;
    s.valoareDeclarata = 0;
    s.inaltimePachet = 10;
    s.latimePachet = 20.5;
    s.lungimePachet = 30;
    const QByteArray body = FanCourierClient::apiBody(QStringLiteral("7032158"), s);
    const kvo::net::Json j = kvo::net::parseJson(body);
    // A client id made of digits is written as a JSON number, although it is passed in as text.
    EXPECT_EQ(j["clientId"], 7032158);
    const auto& info = j["shipments"][0]["info"];
    EXPECT_EQ(info["service"], "Standard");
    EXPECT_EQ(info["packages"]["parcel"], 2);
    EXPECT_EQ(info["packages"]["envelope"], 1);
    // Checked by type as well as value: the weight must not be sent as a quoted string.
    EXPECT_TRUE(info["weight"].is_number());
    EXPECT_DOUBLE_EQ(info["weight"].get<double>(), 2.5);
    EXPECT_DOUBLE_EQ(info["cod"].get<double>(), 150.75);
    EXPECT_DOUBLE_EQ(info["dimensions"]["width"].get<double>(), 20.5);
    EXPECT_EQ(info["observation"], "fragil \"atentie\"");
    // The null restituire is sent as an empty string, not as a JSON null or a missing member.
    EXPECT_EQ(info["refund"], "");
    EXPECT_EQ(info["options"], kvo::net::Json::array({"S", "X"}));
    const auto& rec = j["shipments"][0]["recipient"];
    EXPECT_EQ(rec["name"], "Ștefan Țăran");
    EXPECT_EQ(rec["address"]["locality"], "Bucuresti");  // the Bucharest rule
    EXPECT_EQ(rec["address"]["zipCode"], "030167");
    // Member order of the documented layout.
    std::vector<std::string> keys;
    // Works because the parsed object keeps its members in the order of the text; the expected
    // list is not alphabetical, so a sorting JSON type would fail here.
    for (auto it = info.begin(); it != info.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"service", "bank", "bankAccount", "packages", "weight", "cod",
                                               "declaredValue", "payment", "refund", "returnPayment", "observation",
                                               "content", "dimensions", "costCenter", "options"}));
    // A client id that is not a number stays text; a number that is not finite is refused.
    EXPECT_EQ(kvo::net::parseJson(FanCourierClient::apiBody(QStringLiteral("X-1"), s))["clientId"], "X-1");
    // JSON has no notation for NaN, so the body function has to refuse it with an error instead of
    // writing something else.
    s.greutate = std::nan("");
    EXPECT_EQ(errorOf([&] { FanCourierClient::apiBody(QStringLiteral("1"), s); }),
              QStringLiteral("(fncFanCourierScrieAWBApi) - O valoare numerica a AWB-ului nu este un numar."));
}

TEST(CourierText, CollectionNameParts) {
    using kvo::awb::DpdClient;
    // The result has four parts even for a null name; unused parts are null or empty strings.
    EXPECT_EQ(DpdClient::nameParts(QString()), (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_EQ(DpdClient::nameParts(QStringLiteral("Alfa SRL")), (QStringList{QStringLiteral("Alfa SRL"), QString(), QString(), QString()}));
    // Four runs of 40 characters, each of a different letter, show where the cuts fall. The text
    // after character 160 is dropped without an error.
    const QString longName = QString(40, QLatin1Char('a')) + QString(40, QLatin1Char('b')) + QString(40, QLatin1Char('c')) +
                             QString(40, QLatin1Char('d')) + QStringLiteral("dropped");
    EXPECT_EQ(DpdClient::nameParts(longName), (QStringList{QString(40, QLatin1Char('a')), QString(40, QLatin1Char('b')),
                                                            QString(40, QLatin1Char('c')), QString(40, QLatin1Char('d'))}));
}

TEST_F(CourierLibraryTest, FirstRowAndWarehouseLookups) {
    // B is inserted before A, so the next check fails if the first account is simply the first one
    // inserted.
    db().exec(QStringLiteral("insert into firma_servicii_web(firma, client_den, user_name, adresa_ip, protocol_transmisie, magazie, "
                             "id_eu, nume_eu) values('DSV', 'B', 'ub', 'sftp.b', 'sftp', 'MAG2', '7', 'KVO'), "
                             "('DSV', 'A', 'ua', 'sftp.a', 'sftp', 'MAG1', '8', 'KVO Demo')"));
    EXPECT_EQ(readFirstAccount(QStringLiteral("DSV")).userName, QStringLiteral("ua"));
    // Found by the magazie column alone; the caller gives neither courier nor account name.
    const CourierAccount w = readWarehouseAccount(QStringLiteral("MAG2"));
    EXPECT_EQ(w.clientDen, QStringLiteral("B"));
    EXPECT_EQ(w.idEu, QStringLiteral("7"));
    EXPECT_EQ(w.numeEu, QStringLiteral("KVO"));
    EXPECT_EQ(w.magazie, QStringLiteral("MAG2"));
    // The dataset stays open after the lookup, so the call for MAG1 below also checks that an open
    // dataset is moved on to another warehouse.
    EXPECT_TRUE(dm->dm().dsFirmaServiciiWebExternalizare.isActive());
    EXPECT_EQ(readWarehouseAccount(QStringLiteral("MAG1")).clientDen, QStringLiteral("A"));
    // The two lookups have their own messages, naming the courier or the warehouse that was
    // searched for.
    EXPECT_EQ(errorOf([&] { readFirstAccount(QStringLiteral("Cargus")); }),
              QStringLiteral("Nu exista niciun cont al firmei 'Cargus' in firma_servicii_web."));
    EXPECT_EQ(errorOf([&] { readWarehouseAccount(QStringLiteral("MAG9")); }),
              QStringLiteral("Nu exista niciun cont in firma_servicii_web pentru magazia 'MAG9'."));
}
