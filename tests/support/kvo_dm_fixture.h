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
#include "core/u_dmKvo.h"
#include "core/u_frmMenuTavur.h"
#include "core/u_globals.h"
#include "core/u_startup.h"
#include "test_db.h"

#include <QString>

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

}  // namespace kvo::test
