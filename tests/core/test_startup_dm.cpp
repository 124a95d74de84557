// The data module: connection settings, separate sessions, and the shared
// datasets' texts against the test databases.
#include <gtest/gtest.h>

#include <QSet>

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/app/u_startup.h"
#include "kvo_dm_fixture.h"
#include "platform/db/errors.h"
#include "platform/db/quoting.h"
#include "test_db.h"

using kvo::db::Type;

// The arguments are positional: the first becomes the host, the second the company database and
// the fifth the port, here 6543. The third does not become the database user: the connections
// checked below still log in as kvo, not ION.
TEST(DataModule, ConnectionSettingsFromTheCommandLine) {
    kvo::startup::applyCommandLine({"db.firma.ro", "firma7", "ION", "pw", "6543"});
    // No fixture and no server are needed, because configureConnections only fills in the
    // settings; the loop checks that nothing has connected.
    TdmKvo dm;
    kvo::startup::configureConnections(dm);
    for (auto* c : dm.connections()) {
        EXPECT_FALSE(c->isConnected());
        if (c == &dm.pgConKvoGen) continue;  // set from config_kvo later
        EXPECT_EQ(c->settings().host, "db.firma.ro");
        EXPECT_EQ(c->settings().port, 6543);
        EXPECT_EQ(c->settings().user, "kvo");
        EXPECT_EQ(c->settings().password, "vaxrel");
        EXPECT_EQ(c->settings().sslmode, "prefer");
    }
    EXPECT_EQ(dm.conKvo.settings().database, "firma7");
    EXPECT_EQ(dm.pgConn.settings().database, "firma7");
    EXPECT_EQ(dm.pgConnGrid.settings().database, "firma7");
    EXPECT_EQ(dm.conKvo_mgm.settings().database, "kvo_mgm");
    for (auto* c : {&dm.conKvo, &dm.conKvo_mgm}) {
        EXPECT_EQ(c->settings().commandTimeoutSec, 120);
        EXPECT_EQ(c->settings().connectTimeoutSec, 120);
    }
    // The two company connections differ on purpose in how they return numeric columns.
    // SharedDatasetsOpen sees the effect on capital_social: Decimal through dsEuPg, Double through
    // a query on pgConnGrid.
    EXPECT_TRUE(dm.pgConn.numericAsDecimal());
    EXPECT_FALSE(dm.pgConnGrid.numericAsDecimal());
    // A port with a space inside must be refused as a whole, not read as 54.
    kvo::serverPort = "54 32";
    EXPECT_THROW(kvo::startup::configureConnections(dm), kvo::startup::StartupError);
    // The command line values and the bad port live in globals of the process, so tests that run
    // later would see them. A failed EXPECT does not leave the test, so this reset is still
    // reached.
    kvo::resetGlobals();
}

// Builds a new KvoDmFixture on the test databases for each test. The test bodies never use fx
// itself; they rely on what its construction sets up, such as the globals that the first test
// checks, and reach the data module through dmKvo.
class DataModuleDb : public kvo::test::DbSuiteTest {
protected:
    void SetUp() override { fx = std::make_unique<kvo::test::KvoDmFixture>(*dbs); }
    void TearDown() override { fx.reset(); }
    std::unique_ptr<kvo::test::KvoDmFixture> fx;
};

TEST_F(DataModuleDb, FixtureSetsTheGlobalsAndEachConnectionIsItsOwnSession) {
    EXPECT_EQ(kvo::operatorCode, "KVO");
    EXPECT_EQ(kvo::databaseName, QString::fromStdString(dbs->company()));
    EXPECT_EQ(kvo::workPoint, QVariant(QStringLiteral("Sediu Bucuresti")));
    EXPECT_EQ(kvo::workingPeriodEnd.date(), QDate(2025, 3, 31));
    // Each server session has its own backend pid and a set drops duplicates, so two connections
    // sharing one session would leave fewer than five entries.
    QSet<qint64> pids;
    for (auto* c : dmKvo->connections()) pids.insert(c->scalar("select pg_backend_pid()").toInt64());
    EXPECT_EQ(pids.size(), 5);
    EXPECT_EQ(dmKvo->conKvo_mgm.scalar("select current_database()").toString(),
              QString::fromStdString(dbs->management()));
    EXPECT_EQ(dmKvo->pgConKvoGen.scalar("select current_database()").toString(),
              QString::fromStdString(dbs->general()));
    // A temporary table is visible only in the session that created it. to_regclass gives null for
    // an unknown name instead of raising an error, so null here shows that pgConn runs in a
    // different session from conKvo.
    dmKvo->conKvo.exec("create temp table sesiune_proba(x int)");
    EXPECT_TRUE(dmKvo->pgConn.scalar("select to_regclass('pg_temp.sesiune_proba')").isNull());
}

TEST_F(DataModuleDb, SharedDatasetsOpen) {
    auto& dm = *dmKvo;
    EXPECT_TRUE(dm.dsEmitent.isActive());  // left open by start-up
    EXPECT_GE(dm.dsEmitent.fieldIndex("eu_punct_lucru_procesare"), 0);
    EXPECT_EQ(dm.dsEmitent.field("emitent").asString(), "KVO");

    dm.dsEuPg.open();
    EXPECT_EQ(dm.dsEuPg.field("capital_social").type(), Type::Decimal);
    dm.dsEuPg.close();
    kvo::db::Query euGrid(&dm.pgConnGrid, "select * from eu");
    euGrid.open();
    EXPECT_EQ(euGrid.field("capital_social").type(), Type::Double);

    dm.dsTraducerePg.open();
    // locate moves the dataset to the row it finds, and the den_lang read below depends on that
    // position.
    EXPECT_TRUE(dm.dsTraducerePg.locate("den", QStringLiteral("data inceput")));
    EXPECT_EQ(dm.dsTraducerePg.field("den_lang").asString(), "Start date");
    dm.dsTraducerePg.close();

    dm.dsServiciiWebAnaf.open();
    EXPECT_EQ(dm.dsServiciiWebAnaf.field("nr").asInt64(), 1);
    dm.dsServiciiWebAnaf.close();

    dm.dsDataPostgreSQL.open();
    EXPECT_EQ(dm.dsDataPostgreSQL.field("data_postgresql_fmt").asString().size(), 20);
    dm.dsDataPostgreSQL.close();

    // Only the opening is tested for these two datasets. No rows are checked, so the parameter
    // values need not match anything.
    dm.dsFirmaServiciiWeb.setParam("firma", "x").setParam("client_den", "y");
    dm.dsFirmaServiciiWeb.open();
    dm.dsFirmaServiciiWebExternalizare.setParam("pmagazie", "M01");
    dm.dsFirmaServiciiWebExternalizare.open();

    dm.dsConfig_kvo.open();
    EXPECT_FALSE(dm.dsConfig_kvo.field("port_kvo_gen").asString().isEmpty());
    dm.dsConfig_kvo.close();
}

TEST_F(DataModuleDb, DocumentNumbersKeepTheirParameters) {
    auto& q = dmKvo->dso_gen_calc_nr_doc;
    q.setParam("tip_doc", "BT_Tav").setParam("emitent", "KVO").setParam("magazie", "M01");
    q.setParam("data_doc", QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    q.open();
    // The starting number depends on the database, so the test takes whatever comes back and
    // checks the rest against it. If first is 8, the full number must be "BT8" and the next
    // opening must give 9.
    const qint64 first = q.field("vnr_doc").asInt64();
    EXPECT_EQ(q.field("o_gen_calc_nr_doc").asString(), "BT" + QString::number(first));
    EXPECT_EQ(q.field("vser_doc").asString(), "BT");
    q.close();
    // Opening runs the numbering again, so each open moves the number on by one. Reopening this
    // dataset just to refresh it would use up a number.
    q.open();  // the parameters keep their last values
    EXPECT_EQ(q.field("vnr_doc").asInt64(), first + 1);
    q.close();
}

TEST_F(DataModuleDb, ReportPeriodRowIsWrittenThroughTheGuard) {
    // Any part of the row, on the connection the report reads from.
    kvo::PeriodRow start;
    start.data_incep = QDate(2025, 4, 1);
    dmKvo->periodGuard().write(dmKvo->conKvo, start);
    // The window count adds the number of rows to the text, so the final 1 also proves that the
    // write left a single row in data_list.
    EXPECT_EQ(dbs->scalar(dbs->company(), "select data_incep || ' ' || count(*) over () from data_list"),
              "2025-04-01 1");
    // Only the rate is set this time and the write goes through another connection. The start date
    // written before must survive, which is why both values are read back together.
    kvo::PeriodRow rate;
    rate.curs_raportare = 4.97;
    dmKvo->periodGuard().write(dmKvo->pgConn, rate);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select curs_raportare || ' ' || data_incep from data_list"),
              "4.97 2025-04-01");

    // The shared datasets read the row; they do not write it.
    for (kvo::db::Query* ds : {&dmKvo->dsdata_list, &dmKvo->dsData_ListPg}) {
        ds->open();
        EXPECT_EQ(ds->field("data_incep").asDate(), QDate(2025, 4, 1));
        EXPECT_THROW(ds->edit(), kvo::db::DbError);
        ds->close();
    }
}

TEST_F(DataModuleDb, VatReplyLandsInTheSessionTable) {
    auto& orm = dmKvo->o_anaf_json_orm;
    orm.setParam("praspunsanaf",
                 QStringLiteral(R"({"found":[{"date_generale":{"cui":12345678,"denumire":"Proba SRL"}}]})"));
    // With false the reply only fills the session table; VatReplyWritesPartners covers the true
    // case.
    orm.setParam("pinsupdpartener", false);
    // Opening the dataset is what processes the reply. Its own result is not read; the outcome is
    // looked up through dsTempAnafCui.
    orm.open();
    orm.close();
    dmKvo->dsTempAnafCui.open();
    ASSERT_EQ(dmKvo->dsTempAnafCui.recordCount(), 1);
    EXPECT_EQ(dmKvo->dsTempAnafCui.field("denumire").asString(), "Proba SRL");
    dmKvo->dsTempAnafCui.close();
}

// With pinsupdpartener the reply writes partners: found by fiscal code (with
// or without "RO"), else by name (a name with another fiscal code is refused),
// else inserted.
TEST_F(DataModuleDb, VatReplyWritesPartners) {
    // This partner has an empty fiscal code, so the third case can find it only by name and must
    // then fill in 7777.
    dbs->exec(dbs->company(), "insert into partener (partener, discontinued, cod_cci) values ('Fara Cod SRL', false, '')");
    // The first case matches 1000001 to RO1000001 and updates the address but keeps the stored
    // name, not "Alt Nume". The second sends no address, so the old one stays. The fourth matches
    // nothing and is inserted, with "RO" put before 8888 because scpTVA is true.
    struct Case {
        const char* json;
        int nrIns, nrUpd;
        const char* partner;  // row expected afterwards: "name|cod_cci|adresa"
    } cases[] = {
        {R"({"found":[{"date_generale":{"cui":1000001,"denumire":"Alt Nume","adresa":"Str. Noua 1"},)"
         R"("inregistrare_scop_Tva":{"scpTVA":true}}]})",
         0, 1, "Alfa Distributie SRL|RO1000001|Str. Noua 1"},
        {R"({"found":[{"date_generale":{"cui":1000004,"denumire":"O'Neil SRL"}}]})", 0, 1, "O'Neil SRL|1000004|Str. Portului nr. 4"},
        {R"({"found":[{"date_generale":{"cui":7777,"denumire":"Fara Cod SRL","adresa":"Str. A 2"}}]})", 0, 1,
         "Fara Cod SRL|7777|Str. A 2"},
        {R"({"found":[{"date_generale":{"cui":8888,"denumire":"Noua Firma SRL","adresa":"Str. B 3"},)"
         R"("inregistrare_scop_Tva":{"scpTVA":true}}]})",
         1, 0, "Noua Firma SRL|RO8888|Str. B 3"},
    };
    auto& orm = dmKvo->o_anaf_json_orm;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        orm.setParam("praspunsanaf", QString::fromUtf8(c.json));
        orm.setParam("pinsupdpartener", true);
        orm.open();
        EXPECT_EQ(orm.field("nr_ins").asInt(), c.nrIns);
        EXPECT_EQ(orm.field("nr_upd").asInt(), c.nrUpd);
        orm.close();
        // The name is the part before the first bar, for example "Alfa Distributie SRL", and
        // serves as the key for reading the row back.
        const std::string name = std::string(c.partner).substr(0, std::string(c.partner).find('|'));
        // coalesce is needed because joining a null address would make the whole text null. The
        // name is quoted as a literal since "O'Neil SRL" contains an apostrophe.
        EXPECT_EQ(dbs->scalar(dbs->company(), "select partener || '|' || cod_cci || '|' || coalesce(adresa, '') "
                                              "from partener where partener = " +
                                                  kvo::db::quoteLiteral(QString::fromStdString(name)).toStdString()),
                  c.partner);
    }

    // A name that exists with another fiscal code is refused and nothing changes.
    orm.setParam("praspunsanaf",
                 QStringLiteral(R"({"found":[{"date_generale":{"cui":9999,"denumire":"Beta Construct SA"}}]})"));
    // pinsupdpartener is still true from the loop, since parameters keep their values between
    // openings. Without it the reply would not try to write a partner.
    EXPECT_THROW(orm.open(), kvo::db::DbError);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select cod_cci from partener where partener = 'Beta Construct SA'"),
              "RO1000003");
}
