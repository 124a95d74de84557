// The chooser's rows of the two small launchers of the master data: the
// supplier-order listing ("FurnCmdTr") and the guarantees due for release
// ("CLGarDeDeblocat") open their dialogs, and the listing prints from there.
#include "masterdata/u_frmComF_select.h"
#include "reports/u_raportDispatch.h"

#include "core/screens/u_screens.h"

#include "platform/report/report.h"

#include "kvo_dm_fixture.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

class DispatchMasterLaunchers : public kvo::test::DmSuiteTest {
protected:
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
        kvo::report::setReportBaseDirectory(QString::fromStdString(kvo::test::sourceDir()));
    }
    static void TearDownTestSuite() {
        kvo::report::setReportBaseDirectory(QString());
        DmSuiteTest::TearDownTestSuite();
    }
};

TEST_F(DispatchMasterLaunchers, TheChooserOpensBothLaunchersForTheirCodes) {
    struct Case {
        QString application, code, key;
    };
    for (const Case& c : {Case{"Furnizori", "FurnCmdTr", "frmComF_select"}, Case{"Clienti", "CLGarDeDeblocat", "frmGarBlocate"}}) {
        const QList<kvo::dispatch::Step> steps = kvo::dispatch::dispatchSteps(c.application, QString(), c.code);
        ASSERT_EQ(steps.size(), 1) << c.code.toStdString();
        EXPECT_EQ(steps[0].kind, kvo::dispatch::Step::Kind::Show);
        EXPECT_EQ(steps[0].key, c.key);
        EXPECT_TRUE(kvo::screens::isRegistered(c.key));
    }
    // Shown by the chooser: the week list is built, "Accepta" prints.
    TfrmComF_select* d = frmComF_select();
    QTimer::singleShot(0, d, [d] { d->acceptButton()->click(); });
    kvo::dispatch::runDispatch(kvo::dispatch::dispatchSteps("Furnizori", QString(), "FurnCmdTr"));
    ASSERT_EQ(services->reportRuns.size(), 1);
    EXPECT_EQ(services->reportRuns[0].page, "Report1");
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
}
