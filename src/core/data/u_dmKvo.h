#pragma once
// TdmKvo: the program's one data module. It holds every database connection
// (screens bind their datasets to these and never open a connection of
// their own) and the datasets that several parts of the program share.
//
// Connections (each its own server session; each connects on its first
// statement and stays open until closeConnections()):
//   conKvo       company database; the operator and company queries, the
//                report-SQL builders, the report-period update
//   conKvo_mgm   management database "kvo_mgm" (holding consolidation)
//   pgConn       company database, numeric columns as exact decimals
//   pgConnGrid   company database, numeric columns as double
//   pgConKvoGen  shared general database "kvo_gen" at the server and port
//                named by config_kvo
// The suite's first two connections went through an ODBC driver with a
// connection string; its settings that matter here (server, port, database,
// user "kvo" with the database password, sslmode "prefer", 120-second
// connect and command time-outs) are carried into the libpq settings.
#include "core/data/u_periodGuard.h"
#include "core/data/u_reportBuilders.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QList>
#include <QObject>
#include <QString>

class TdmKvo : public QObject, public ReportSqlBuilders {
    Q_OBJECT
public:
    explicit TdmKvo(QObject* parent = nullptr);
    ~TdmKvo() override;

    // The fixed user and password of the suite's databases.
    static const QString kDbUser;
    static const QString kDbPassword;
    // Fixed names of the management and shared general databases.
    static const QString kManagementDatabase;
    static const QString kGeneralDatabase;

    // --- connections
    kvo::db::Connection conKvo;
    kvo::db::Connection conKvo_mgm;
    kvo::db::Connection pgConn;
    kvo::db::Connection pgConnGrid;
    kvo::db::Connection pgConKvoGen;

    // --- shared datasets (fixed SQL texts; opened and closed by their users)
    kvo::db::Query dsEmitent;         // conKvo, parameter emitent: the operator row
    kvo::db::Query dsEu;              // conKvo: the company row
    kvo::db::Query dsEuPg;            // pgConn: the company row
    kvo::db::Query dsAplicatie;       // conKvo: modules and their dates
    kvo::db::Query dsdata_list;       // conKvo: the report-period row (read only: see periodGuard())
    kvo::db::Query dsData_ListPg;     // pgConn: the report-period row (read only: see periodGuard())
    kvo::db::Query dsConfig_kvo;      // pgConn: configuration row
    kvo::db::Query dsEmitentLang;     // conKvo, parameter emitent: the operator's language
    kvo::db::Query dsTraducerePg;     // pgConn: caption translations
    kvo::db::Query dsServiciiWebAnaf; // pgConKvoGen: the VAT-payer service address
    kvo::db::Query dso_gen_calc_nr_doc;  // conKvo: next document number
    kvo::db::Query dsDataPostgreSQL;  // pgConn: the server's time
    kvo::db::Query o_anaf_json_orm;   // pgConn: stores a VAT-payer service reply
    kvo::db::Query dsTempAnafCui;     // pgConn: company data left by o_anaf_json_orm
    kvo::db::Query dsFirmaServiciiWeb;               // pgConnGrid, parameters firma, client_den
    kvo::db::Query dsFirmaServiciiWebExternalizare;  // pgConnGrid, parameter pmagazie

    // --- login log (pgConn)
    kvo::db::Command PgSQL_SuperLoginLogApl;  // the insert into super_login_log_apl
    kvo::db::Query oSuperLoginLogApl;         // SELECT * FROM o_super_login_log_apl(...)

    // --- the report period: every write of it goes through here
    // (u_periodGuard.h), on the connection that reads the report; the views
    // read it through data_list_curent.
    kvo::PeriodGuard& periodGuard() { return periodGuard_; }

    // --- connection settings (start-up)
    // Points conKvo, pgConnGrid and pgConn at the company database and
    // conKvo_mgm at "kvo_mgm" on the same server. Nothing connects here.
    void setCompanyServer(const QString& host, int port, const QString& database);
    // Another management database name (tests use a copy).
    void setManagementDatabase(const QString& database);
    // Points pgConKvoGen at the shared general database. Nothing connects here.
    void setGeneralServer(const QString& host, int port, const QString& database = kGeneralDatabase);

    // Closes conKvo, conKvo_mgm, pgConn, pgConnGrid, pgConKvoGen in this order.
    void closeConnections();
    // The five connections in that order.
    QList<kvo::db::Connection*> connections();

private:
    kvo::PeriodGuard periodGuard_;
    static kvo::db::ConnectionSettings settingsFor(const QString& host, int port, const QString& database,
                                                   bool numericAsDecimal, int commandTimeoutSec);
};

// The one instance, created first at start-up.
extern TdmKvo* dmKvo;
