#pragma once
// A suite that prints pages of the checkout's report projects (rpt_kvo/):
// before its first test the report engine reads the projects from the source
// folder; after its last, every screen the suite made is destroyed (before
// the data module and the databases go), the chooser row is forgotten and
// the engine's folder cleared.
//
//   class MyLists : public kvo::test::ReportSuiteTest {
//   protected:
//       static void SetUpTestSuite() {
//           ReportSuiteTest::SetUpTestSuite();
//           kvo::setReportContext(&chooser);
//       }
//       inline static kvo::test::FakeChooser chooser{"Contabilitate"};
//   };
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "kvo_dm_fixture.h"
#include "platform/report/report.h"

#include <QList>
#include <QString>

namespace kvo::test {

class ReportSuiteTest : public DmSuiteTest {
protected:
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
        kvo::report::setReportBaseDirectory(QString::fromStdString(sourceDir()));
    }
    static void TearDownTestSuite() {
        // A screen may own another one: take the list again after each delete.
        for (QList<QObject*> s = kvo::screens::instances(); !s.isEmpty(); s = kvo::screens::instances())
            delete s.first();
        kvo::setReportContext(nullptr);
        kvo::report::setReportBaseDirectory(QString());
        DmSuiteTest::TearDownTestSuite();
    }
};

}  // namespace kvo::test
