#pragma once
// A suite over the fixture of figures_fixture.h: the demo databases with the
// fixture's documents, recording services, the chooser's row, scripted tick
// lists and every page the screens print read back from its PDF (printed;
// the "ConversieLei" of each run in lei). run() shows a list screen for a
// code, sets its two dates, ticks the partners given (none: every partner),
// accepts the printed-form chooser when it shows and presses OK.
#include "core/screens/u_frmAlegeTipizat.h"
#include "core/screens/u_listReportScreen.h"
#include "core/screens/u_screens.h"
#include "figures_fixture.h"
#include "kvo_dm_fixture.h"
#include "list_screen_doubles.h"
#include "printed_pages.h"
#include "report_suite_test.h"
#include "reconcile.h"
#include "test_db.h"

#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

namespace kvo::test {

// While it lives, answers the dialog a code opens beyond the chooser (dates
// of its own, a producer, a printed form): the printed-form chooser
// accepted, anything else cancelled. For the sweeps over every code.
class DialogAnswerer {
public:
    DialogAnswerer() {
        timer_.setInterval(200);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (qobject_cast<TfrmAlegeTipizat*>(d)) d->accept();
                else d->reject();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

class FiguresTest : public ReportSuiteTest {
protected:
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(), figures::sql().toStdString());
    }
    void SetUp() override {
        services->clear();
        services->selection = &dialogs;
        services->defaultAnswer = true;
        kvo::setReportContext(&chooser);
        printed.clear();
        lei.clear();
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            printed.push_back(recordPage(p, page));
            lei << p.param(QStringLiteral("ConversieLei"));
        };
    }
    void TearDown() override {
        kvo::setReportContext(nullptr);
        services->selection = nullptr;
        services->onReportRun = {};
    }
    void run(kvo::lists::ListReportScreen* s, const QString& code, const QDate& d1, const QDate& d2,
             const QStringList& partners = {}) {
        chooser.code = code;
        s->formShow();
        s->cxDateEdit1->setDate(d1);
        s->cxDateEdit2->setDate(d2);
        s->chp->setChecked(!partners.isEmpty());
        if (!partners.isEmpty()) dialogs.script = {{true, partners}};
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<TfrmAlegeTipizat*>(QApplication::activeModalWidget())) d->accept();
        });
        s->runOk();
        QApplication::processEvents();
        s->chp->setChecked(false);
    }
    // An independent figure to the cent (reconcile.h).
    QString sql(const QString& q) { return sqlAmount(dmKvo->conKvo, q); }
    // The text of the last page printed.
    QString text() const { return printed.empty() ? QString() : printed.back().text; }

    FakeChooser chooser;
    ScriptedDialogs dialogs;
    std::vector<PrintedPage> printed;
    QStringList lei;
    QTemporaryDir tmp;
};

}  // namespace kvo::test
