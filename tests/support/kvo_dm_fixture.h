#pragma once
// The data module for tests, without the GUI start-up.
//
// KvoDmFixture creates the global dmKvo with its connections pointed at a
// TestDatabases copy (company, management and general copy) and sets the
// application globals as start-up and the menu window would: the command-line
// values (server and port of the test cluster, the company copy as database
// name, the operator, password "wyd"), the operator's rights and work
// point, the report-service address, operatorLanguage and the working
// period. The destructor closes the connections, deletes dmKvo and resets
// the globals.
//
//   class MyScreenTest : public ::testing::Test {
//    protected:
//     static void SetUpTestSuite() { dbs = new kvo::test::TestDatabases(); }
//     static void TearDownTestSuite() { delete dbs; }
//     void SetUp() override { dm = std::make_unique<kvo::test::KvoDmFixture>(*dbs); }
//     void TearDown() override { dm.reset(); }   // before the databases go
//     static kvo::test::TestDatabases* dbs;
//     std::unique_ptr<kvo::test::KvoDmFixture> dm;
//   };
//
// Suite-wide use (one data module for every test of the suite) works the
// same way in SetUpTestSuite / TearDownTestSuite.
//
// DmTest and DmSuiteTest below are those fixtures ready-made; both install
// FakeServices (fake_services.h), so the messages, dialogs and shell calls of
// the screens are recorded instead of shown.
#include "core/data/u_dmKvo.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/app/u_startup.h"
#include "db_suite_test.h"
#include "fake_services.h"
#include "test_db.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kvo::test {

class KvoDmFixture {
public:
    struct Options {
        QString operatorCode = QStringLiteral("KVO");
        bool readMenuGlobals = true;  // operatorLanguage, workingPeriodStart/End
    };

    explicit KvoDmFixture(const TestDatabases& dbs) : KvoDmFixture(dbs, Options()) {}
    KvoDmFixture(const TestDatabases& dbs, const Options& options) {
        const TestServer& server = dbs.server();
        const QString host = QString::fromStdString(server.host);
        kvo::startup::applyCommandLine({host, QString::fromStdString(dbs.company()), options.operatorCode,
                                        QStringLiteral("wyd"), QString::number(server.port)});
        delete ::dmKvo;
        ::dmKvo = new TdmKvo();
        kvo::startup::configureConnections(*::dmKvo);
        ::dmKvo->setManagementDatabase(QString::fromStdString(dbs.management()));
        ::dmKvo->setGeneralServer(host, server.port, QString::fromStdString(dbs.general()));
        kvo::startup::readOperatorAndCompany(*::dmKvo);
        if (options.readMenuGlobals) {
            kvo::operatorLanguage = kvo::menu::readOperatorLanguage(*::dmKvo);
            kvo::menu::readWorkingPeriod(*::dmKvo);
        }
    }
    ~KvoDmFixture() {
        delete ::dmKvo;  // closes the datasets and connections
        ::dmKvo = nullptr;
        kvo::resetGlobals();
    }
    KvoDmFixture(const KvoDmFixture&) = delete;
    KvoDmFixture& operator=(const KvoDmFixture&) = delete;

    TdmKvo& dm() const { return *::dmKvo; }
};

// A suite with its own databases (dbs), a fresh data module (dm) and fresh
// recording services (services) for every test. A fixture that overrides
// SetUp calls DmTest::SetUp() first; one that overrides TearDown releases
// what uses the connections (screens, datasets) and then calls
// DmTest::TearDown().
class DmTest : public DbSuiteTest {
protected:
    void SetUp() override { dm = std::make_unique<KvoDmFixture>(*dbs); }
    void TearDown() override { dm.reset(); }

    FakeServices services;
    std::unique_ptr<KvoDmFixture> dm;
};

// A suite with its own databases (dbs), one data module (made after the
// databases, gone before them) and one set of recording services (services)
// for all its tests.
class DmSuiteTest : public DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        fixture = new KvoDmFixture(*dbs);
        services = new FakeServices();
    }
    static void TearDownTestSuite() {
        delete services;
        services = nullptr;
        delete fixture;
        fixture = nullptr;
        DbSuiteTest::TearDownTestSuite();
    }

    inline static KvoDmFixture* fixture = nullptr;
    inline static FakeServices* services = nullptr;
};

}  // namespace kvo::test
