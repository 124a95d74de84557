/*
 * Holds the program's shared PostgreSQL sessions and the datasets and login-log statements bound
 * to them. Construction only pairs each SQL text with a connection; hosts arrive later, first
 * through setCompanyServer() and then, once the configuration row has been read over pgConn,
 * through setGeneralServer(). Start-up also takes the SQL text and parameters of some datasets,
 * runs them in one batch on pgConn and hands the rows back, so those texts must work there as well
 * as on their own connection. Teardown goes the other way: datasets close before connections.
 */
#include "core/data/u_dmKvo.h"

namespace {

using Lines = QStringList;

// ---- SQL texts of the shared datasets
const Lines kSqlEmitent = {
    "select emitent.*,",
    "eu_punct_lucru.eu_punct_lucru_procesare,",
    "eu_punct_lucru.da_nu_pret_pe_punct_lucru",
    "from emitent",
    "left join eu_punct_lucru on emitent.eu_punct_lucru=eu_punct_lucru.eu_punct_lucru",
    "where emitent =  :emitent",
};
const Lines kSqlEu = {"select * from eu"};
const Lines kSqlAplicatie = {"select * from aplicatie"};
const Lines kSqlDataList = {"select * from data_list_curent limit 1"};
const Lines kSqlDataListPg = {"select * from data_list_curent"};
const Lines kSqlConfigKvo = {"select *", "from config_kvo"};
// The inner join gives no row when the operator's lang is null or not listed in lang, whereas the
// left join of kSqlEmitent keeps the operator row without its work point.
const Lines kSqlEmitentLang = {
    "select emitent.lang,lang.da_nu_traducere_articol",
    "from emitent",
    "join lang on emitent.lang=lang.lang",
    "where emitent = :emitent",
};
// den comes back trimmed, in lower case and cut to 200 characters, so a text looked up in it has
// to be folded the same way to match.
const Lines kSqlTraducere = {
    "select lang, ",
    "lower(trim(den)):: character varying(200) as den,",
    "den_lang ",
    "from den_frm_lang",
};
// Because of the group by, an unmatched service gives no row at all, not a row with nr = 0.
const Lines kSqlServiciiWebAnaf = {
    "select *,count(*) as nr",
    "from servicii_web_anaf",
    "where serviciu_web = 'contribuabili'",
    "group by serviciu_web",
    ";",
};
const Lines kSqlGenCalcNrDoc = {
    "select cast(vser_nr_doc as varchar(15)) as o_gen_calc_nr_doc,",
    " cast(vser_doc as varchar(5)),",
    " vnr_doc",
    "from o_gen_calc_nr_doc(:tip_doc, :emitent, :magazie, :data_doc)",
};
// Both times are those of the transaction's start, so repeated reads inside one transaction return
// the same value. The formatted column has 20 digits down to microseconds: 2024-03-05
// 14:07:09.000123 becomes 20240305140709000123.
const Lines kSqlDataPostgreSQL = {
    "select current_timestamp as data_postgresql,",
    "localtimestamp as data_postgresql_lt,",
    "to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt",
};
const Lines kSqlAnafJsonOrm = {"SELECT * FROM o_anaf_json_orm(:praspunsanaf, :pinsupdpartener)"};
const Lines kSqlTempAnafCui = {"select * ", "from temp_anaf_cui", ";"};
const Lines kSqlFirmaServiciiWeb = {
    "select *",
    "from firma_servicii_web",
    "where firma      = :firma",
    "  and client_den = :client_den",
    ";",
};
const Lines kSqlFirmaServiciiWebExternalizare = {
    "select *",
    "from firma_servicii_web",
    "where magazie      = :pmagazie",
    ";",
};

// ---- login log
const Lines kSqlSuperLoginLogApl = {
    "insert into super_login_log_apl(utiliz,aplic,actiune,utiliz_editat,descriere_actiune,inf_aditionale_actiune)",
    " values(:pEmitent,:pAplicatie,:pActiune,:pUtilizEditat,:pDescriereActiune,:pInfAditionaleActiune)",
    ";",
};
const Lines kSqlOSuperLoginLogApl = {"SELECT * FROM o_super_login_log_apl(:putiliz, :paplic, :pactiune)"};

// Command time-out of the two company/management connections of the suite's
// data module; the native connections had none (long analyses run on them
// under the busy bar, which can cancel).
constexpr int kAdoTimeoutSec = 120;
constexpr int kNoCommandTimeout = 0;

}  // namespace

TdmKvo* dmKvo = nullptr;

const QString TdmKvo::kDbUser = QStringLiteral("kvo");
const QString TdmKvo::kDbPassword = QStringLiteral("vaxrel");
const QString TdmKvo::kManagementDatabase = QStringLiteral("kvo_mgm");
const QString TdmKvo::kGeneralDatabase = QStringLiteral("kvo_gen");

// beginEarly() can run this before the application object exists and without a parent; start()
// sets the parent afterwards. Nothing here may therefore depend on a running QApplication.
TdmKvo::TdmKvo(QObject* parent)
    : QObject(parent),
      ReportSqlBuilders(&conKvo, &periodGuard_),
      dsEmitent(&conKvo, kSqlEmitent),
      dsEu(&conKvo, kSqlEu),
      dsEuPg(&pgConn, kSqlEu),
      dsAplicatie(&conKvo, kSqlAplicatie),
      dsdata_list(&conKvo, kSqlDataList),
      dsData_ListPg(&pgConn, kSqlDataListPg),
      dsConfig_kvo(&pgConn, kSqlConfigKvo),
      dsEmitentLang(&conKvo, kSqlEmitentLang),
      dsTraducerePg(&pgConn, kSqlTraducere),
      dsServiciiWebAnaf(&pgConKvoGen, kSqlServiciiWebAnaf),
      dso_gen_calc_nr_doc(&conKvo, kSqlGenCalcNrDoc),
      dsDataPostgreSQL(&pgConn, kSqlDataPostgreSQL),
      o_anaf_json_orm(&pgConn, kSqlAnafJsonOrm),
      dsTempAnafCui(&pgConn, kSqlTempAnafCui),
      dsFirmaServiciiWeb(&pgConnGrid, kSqlFirmaServiciiWeb),
      dsFirmaServiciiWebExternalizare(&pgConnGrid, kSqlFirmaServiciiWebExternalizare),
      PgSQL_SuperLoginLogApl(&pgConn, kSqlSuperLoginLogApl),
      oSuperLoginLogApl(&pgConn, kSqlOSuperLoginLogApl) {
    setObjectName(QStringLiteral("dmKvo"));
    // The report-period row is shared by every operator: the two datasets
    // only read it, and periodGuard() writes it.
    for (kvo::db::Query* q : {&dsdata_list, &dsData_ListPg}) q->setReadOnly(true);
    // Nothing reaches a server before start-up has set the connections.
    conKvo.close();
    pgConn.close();
    pgConnGrid.close();
}

TdmKvo::~TdmKvo() {
    // Datasets first (they belong to the connections declared before them).
    for (kvo::db::Query* q : {&dsEmitent, &dsEu, &dsEuPg, &dsAplicatie, &dsdata_list, &dsData_ListPg, &dsConfig_kvo,
                              &dsEmitentLang, &dsTraducerePg, &dsServiciiWebAnaf, &dso_gen_calc_nr_doc,
                              &dsDataPostgreSQL, &o_anaf_json_orm, &dsTempAnafCui, &dsFirmaServiciiWeb,
                              &dsFirmaServiciiWebExternalizare, &oSuperLoginLogApl})
        q->close();
    closeConnections();
    // Clears the global only when it points at this object, so destroying another instance leaves
    // the live one reachable.
    if (dmKvo == this) dmKvo = nullptr;
}

kvo::db::ConnectionSettings TdmKvo::settingsFor(const QString& host, int port, const QString& database,
                                                bool numericAsDecimal, int commandTimeoutSec) {
    kvo::db::ConnectionSettings s;
    s.host = host;
    s.port = port;
    s.database = database;
    s.user = kDbUser;
    s.password = kDbPassword;
    s.sslmode = QStringLiteral("prefer");
    // The connect limit is the same for every session, including those whose commands have no time
    // limit.
    s.connectTimeoutSec = kAdoTimeoutSec;
    s.commandTimeoutSec = commandTimeoutSec;
    s.numericAsDecimal = numericAsDecimal;
    s.applicationName = QStringLiteral("Tavur");
    return s;
}

// The database argument does not reach conKvo_mgm, which gets kManagementDatabase: with "kvo1",
// three sessions open kvo1 and the fourth kvo_mgm. The numeric flag is off for pgConnGrid only, so
// moving a dataset between it and pgConn can change how numeric columns arrive.
void TdmKvo::setCompanyServer(const QString& host, int port, const QString& database) {
    conKvo.setSettings(settingsFor(host, port, database, true, kAdoTimeoutSec));
    conKvo_mgm.setSettings(settingsFor(host, port, kManagementDatabase, true, kAdoTimeoutSec));
    pgConnGrid.setSettings(settingsFor(host, port, database, false, kNoCommandTimeout));
    pgConn.setSettings(settingsFor(host, port, database, true, kNoCommandTimeout));
}

// Changes the database name and keeps host, port and time-outs. Call it after setCompanyServer(),
// which puts kManagementDatabase back.
void TdmKvo::setManagementDatabase(const QString& database) {
    auto s = conKvo_mgm.settings();
    s.database = database;
    conKvo_mgm.setSettings(s);
}

void TdmKvo::setGeneralServer(const QString& host, int port, const QString& database) {
    pgConKvoGen.setSettings(settingsFor(host, port, database, false, kNoCommandTimeout));
}

// shutdown() looks for busy sessions in this list and closeConnections() closes what it holds, so
// a new connection has to be added here to take part in both.
QList<kvo::db::Connection*> TdmKvo::connections() {
    return {&conKvo, &conKvo_mgm, &pgConn, &pgConnGrid, &pgConKvoGen};
}

// Runs after a failed start, at shutdown and again from the destructor, so it can meet connections
// that are already closed.
void TdmKvo::closeConnections() {
    for (kvo::db::Connection* c : connections()) c->close();
}
