// The services object: the production services installed at start-up, and
// the one recording fixture (FakeServices) seeing every message, dialog,
// shell call, report run, translation and report-service call, whichever
// layer asked for it.
#include "core/procedures/u_KvoWebReport.h"
#include "core/data/u_globals.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_selectionDialogs.h"
#include "core/data/u_services.h"
#include "fake_services.h"
#include "platform/grid/grid_messages.h"
#include "platform/net/soap.h"
#include "platform/os/log.h"
#include "platform/os/shell.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <QTemporaryDir>
#include <QWidget>
#include <stdexcept>

using kvo::FileDialogKind;
using kvo::MessageKind;
using kvo::test::FakeServices;

namespace {

// A selection that never shows anything (only its address matters here).
class NoDialogs : public kvo::ISelectionDialogs {
public:
    kvo::TickListOutcome showTickList(const kvo::TickListRequest&) override { return {}; }
};

}  // namespace

TEST(Services, ProductionServicesAreInstalledAtStartUpAndComeBackAfterAFake) {
    NoDialogs dialogs;
    // The services keep the address of the dialogs, so the local object must stay alive for as
    // long as they are installed.
    kvo::ProductionServices& production = kvo::installProductionServices(&dialogs);
    EXPECT_EQ(&kvo::services(), &production);
    EXPECT_EQ(kvo::selectionDialogs(), &dialogs);  // the builders see the start-up dialogs
    {
        // The fixture installs itself when constructed and puts its predecessor back when
        // destroyed. The inner blocks are there to end those lifetimes at a known point.
        FakeServices fake;
        EXPECT_EQ(&kvo::services(), &fake);
        // A fake brings no tick-list dialogs, so code that asks for them gets null and cannot open
        // a real one during a test.
        EXPECT_EQ(kvo::selectionDialogs(), nullptr);
        {
            FakeServices inner;  // fixtures nest: each restores the one before
            EXPECT_EQ(&kvo::services(), &inner);
        }
        EXPECT_EQ(&kvo::services(), &fake);
    }
    EXPECT_EQ(&kvo::services(), &production);
    EXPECT_EQ(kvo::selectionDialogs(), &dialogs);

    // The production shell is the system's: a missing file is "not found".
    QTemporaryDir dir;
    // The folder was created a moment ago and is empty, so the file is sure to be missing and no
    // viewer starts.
    EXPECT_EQ(kvo::os::shellOpen(dir.filePath(QStringLiteral("lipsa.pdf"))), 2);
    // Uninstalls the services before dialogs goes out of scope; later tests would otherwise find
    // them holding the address of a dead object.
    kvo::installServices(nullptr);
}

TEST(Services, ScreenAndGridMessagesAreRecordedAlike) {
    FakeServices services;
    // No kind is given here; the table below expects Information, which is the default.
    kvo::screens::showMessage(QStringLiteral("Salvat."));
    kvo::screens::showMessage(QStringLiteral("Atentie!"), MessageKind::Warning);
    // the grid layer knows nothing of the services object, yet its messages arrive here
    QWidget parent;
    // Only a question can be answered with yes, so a plain grid message returns false.
    EXPECT_FALSE(kvo::grid::showGridMessage(&parent, kvo::grid::GridMessage::Error, QStringLiteral("Camp obligatoriu")));
    // Must be an ASSERT: the loop reads three entries, and going on with fewer would index past
    // the end of the list.
    ASSERT_EQ(services.messages.size(), 3);
    const struct {
        const char* text;
        MessageKind kind;
    } expected[] = {{"Salvat.", MessageKind::Information},
                    {"Atentie!", MessageKind::Warning},
                    {"Camp obligatoriu", MessageKind::Error}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(services.messages[i].text, QString::fromUtf8(expected[i].text)) << i;
        EXPECT_EQ(services.messages[i].kind, expected[i].kind) << i;
    }

    // Questions, from the screens or the grid, take the queued answers, then the default.
    services.questionAnswers = {true, false};
    // Grid and screens draw on one queue in call order: this question takes true and the next one
    // false. The third finds the queue empty and gets defaultAnswer, which is false until the test
    // sets it.
    EXPECT_TRUE(kvo::grid::showGridMessage(&parent, kvo::grid::GridMessage::Question, QStringLiteral("Stergeti?")));
    EXPECT_FALSE(kvo::screens::askQuestion(QStringLiteral("Continuati?")));
    EXPECT_FALSE(kvo::screens::askQuestion(QStringLiteral("Inca o data?")));
    services.defaultAnswer = true;
    EXPECT_TRUE(kvo::screens::askQuestion(QStringLiteral("Sigur?")));
    ASSERT_EQ(services.questions.size(), 4);
    EXPECT_EQ(services.questions[0].text, QStringLiteral("Stergeti?"));
    // Each record holds the answer that was given along with the text, so a test can check both
    // later.
    EXPECT_TRUE(services.questions[0].answer);
    EXPECT_FALSE(services.questions[2].answer);
    EXPECT_EQ(services.messages.size(), 3);  // a question is not a message
}

TEST(Services, FileDialogsAnswerFromTheQueueThenCancel) {
    FakeServices services;
    // One queue serves the open, save and folder dialogs alike, so the answers must stand in the
    // order of the calls.
    services.fileAnswers = {QStringLiteral("/date/in.txt"), QStringLiteral("/date/out.xlsx"), QStringLiteral("/date")};
    EXPECT_EQ(kvo::proc::openFileName(nullptr, QStringLiteral("Alegeti fisierul"), QStringLiteral("in.txt"),
                                      QStringLiteral("*.txt")),
              QStringLiteral("/date/in.txt"));
    // The preset is recorded as passed: the Windows path keeps its backslashes and is not turned
    // into the platform's form.
    EXPECT_EQ(kvo::proc::saveFileName(nullptr, QString(), QStringLiteral("C:\\Export"), QStringLiteral("*.xlsx")),
              QStringLiteral("/date/out.xlsx"));
    EXPECT_EQ(kvo::proc::folderName(nullptr, QStringLiteral("Folder"), QStringLiteral("/home")),
              QStringLiteral("/date"));
    // nothing queued: cancelled
    EXPECT_EQ(kvo::proc::openFileName(nullptr, QString(), QString(), QString()), QString());

    // Four entries for three queued answers: a cancelled dialog is recorded too, with an empty
    // answer.
    ASSERT_EQ(services.fileDialogs.size(), 4);
    const auto& open = services.fileDialogs[0];
    EXPECT_EQ(open.kind, FileDialogKind::Open);
    EXPECT_EQ(open.caption, QStringLiteral("Alegeti fisierul"));
    EXPECT_EQ(open.preset, QStringLiteral("in.txt"));
    EXPECT_EQ(open.filter, QStringLiteral("*.txt"));
    EXPECT_EQ(services.fileDialogs[1].kind, FileDialogKind::Save);
    EXPECT_EQ(services.fileDialogs[1].preset, QStringLiteral("C:\\Export"));
    EXPECT_EQ(services.fileDialogs[2].kind, FileDialogKind::Folder);
    EXPECT_EQ(services.fileDialogs[3].answer, QString());
}

TEST(Services, ShellCallsAreRecordedWithTheirCodes) {
    FakeServices services;
    // One code for two calls: the first call gets 31, the second finds the queue empty and reports
    // success.
    services.shellCodes = {31};
    EXPECT_EQ(kvo::os::shellOpen(QStringLiteral("/x/a.pdf"), QStringLiteral("Open")), 31);
    // Printing goes through the same shell service as opening. The verb is set to "print", and the
    // second argument arrives as the parameters, not as the verb.
    EXPECT_EQ(kvo::os::printFile(QStringLiteral("/x/b.pdf"), QStringLiteral("27 &l1S")), kvo::os::kShellSuccess);
    ASSERT_EQ(services.shellCalls.size(), 2);
    EXPECT_EQ(services.shellCalls[0].file, QStringLiteral("/x/a.pdf"));
    EXPECT_EQ(services.shellCalls[0].verb, QStringLiteral("Open"));
    EXPECT_EQ(services.shellCalls[1].verb, QStringLiteral("print"));
    EXPECT_EQ(services.shellCalls[1].params, QStringLiteral("27 &l1S"));
}

TEST(Services, ReportRunsAreRecordedWhileTheProjectIsOpen) {
    QTemporaryDir dir;
    // The fixture replaces only the run itself. The project is still read from disk, so the test
    // writes a small real one with a single page.
    const QString project = dir.filePath(QStringLiteral("Simplu.rav"));
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<report-project version=\"1\"><page name=\"Titlu\" size=\"A4\">"
            "<title height=\"10\"><text x=\"0\" y=\"0\" w=\"100\" h=\"8\">Lista</text></title>"
            "</page></report-project>\n");
    // Closing flushes the buffered text; the project reader could otherwise find an empty or cut
    // file.
    f.close();

    FakeServices services;
    bool wasOpen = false;
    // Called from inside executeReport, so this is the one moment at which the open project can be
    // observed. The flag is overwritten by each run and ends up with the value of the last.
    services.onReportRun = [&](kvo::report::ReportProject& p, const QString&, kvo::report::Destination) {
        wasOpen = p.isOpen();
    };
    kvo::report::ReportProject rv(project);
    // No destination has been set yet, so this run shows the default, Preview.
    rv.executeReport(QStringLiteral("Titlu"));
    rv.setDestination(kvo::report::Destination::Printer);
    // The page is found whatever the case of its name: "titlu" runs the page "Titlu". The
    // destination set above applies from here on.
    rv.executeReport(QStringLiteral("titlu"));
    ASSERT_EQ(services.reportRuns.size(), 2);
    EXPECT_EQ(services.reportRuns[0].projectFile, project);
    EXPECT_EQ(services.reportRuns[0].page, QStringLiteral("Titlu"));
    EXPECT_EQ(services.reportRuns[0].destination, kvo::report::Destination::Preview);
    EXPECT_EQ(services.reportRuns[1].destination, kvo::report::Destination::Printer);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(rv.isOpen());  // closed after the run
    // A page the project lacks fails before anything is shown.
    EXPECT_THROW(rv.executeReport(QStringLiteral("Lipsa")), kvo::report::ReportError);
    EXPECT_EQ(services.reportRuns.size(), 2);
}

TEST(Services, TranslationOnlyWithAnOperatorLanguage) {
    FakeServices services;
    QWidget screen;
    screen.setWindowTitle(QStringLiteral("Lista"));
    // The language is a global of the whole program. It is cleared here so that an earlier test
    // cannot influence this one, and again at the end for the tests that follow.
    kvo::operatorLanguage.clear();
    kvo::screens::translateScreen(&screen);
    EXPECT_TRUE(services.translated.isEmpty());
    kvo::operatorLanguage = QStringLiteral("EN");
    kvo::screens::translateScreen(&screen);
    kvo::operatorLanguage.clear();
    // Two calls but one entry: with an empty language the request does not reach the services. The
    // entry is the window title, which is how the fixture identifies a screen.
    EXPECT_EQ(services.translated, QStringList{QStringLiteral("Lista")});
}

TEST(Services, ReportServiceCallsAreRecordedAndAnsweredLocally) {
    FakeServices services;
    // Stands in for the server: it gets the recorded call and returns the bytes that the service
    // hands to its caller. Ending the answer with the operation name lets the checks see which
    // operation was asked for.
    services.reportAnswer = [](const FakeServices::ReportCall& call) {
        if (call.operation == QLatin1String("version")) return QByteArray("local 1");
        return QByteArray("%PDF-1.4 ") + call.operation.toUtf8();
    };
    kvo::net::SoapClient proxy;
    QStringList hooks;
    // The hooks belong to the client, not to the server, so they must run around a locally
    // answered call as well.
    proxy.onBeforeExecute = [&](const QString& op, const QByteArray&) { hooks << QStringLiteral("before ") + op; };
    proxy.onAfterExecute = [&](const QString& op, const QByteArray&) { hooks << QStringLiteral("after ") + op; };
    proxy.setAddress(QStringLiteral("http://127.0.0.1:1/JavaReportService/KvoWebReportService?WSDL"));  // never reached
    KvoWebReportService::KvoWebReport service(proxy);

    KvoWebReportService::accessClass access;
    access.reportName = QStringLiteral("rFisa");
    EXPECT_EQ(service.printRaportDoiParam(access, QStringLiteral("Titlu"), QStringLiteral("nr_inv = '1'")),
              QByteArray("%PDF-1.4 printRaportDoiParam"));
    EXPECT_EQ(service.version(), QStringLiteral("local 1"));
    ASSERT_EQ(services.reportCalls.size(), 2);
    EXPECT_EQ(services.reportCalls[0].operation, QStringLiteral("printRaportDoiParam"));
    EXPECT_EQ(services.reportCalls[0].address, proxy.address());
    EXPECT_TRUE(services.reportCalls[0].request.contains("<reportName>rFisa</reportName>"));
    // XML allows an apostrophe in text both as it is and as an entity, so either form of the
    // request is right.
    EXPECT_TRUE(services.reportCalls[0].request.contains("<pWhere>nr_inv = &apos;1&apos;</pWhere>") ||
                services.reportCalls[0].request.contains("<pWhere>nr_inv = '1'</pWhere>"))
        << services.reportCalls[0].request.toStdString();
    // Each pair is complete before the next call starts, so the calls run one after the other.
    EXPECT_EQ(hooks, QStringList({"before printRaportDoiParam", "after printRaportDoiParam", "before version",
                                  "after version"}));

    // A failing answer fails the call.
    services.reportAnswer = [](const FakeServices::ReportCall&) -> QByteArray {
        // Thrown while the call is being answered, it must reach the code that called the service
        // with its type and message unchanged.
        throw KvoWebReportService::Exception(QStringLiteral("Raport inexistent"));
    };
    try {
        service.printRaportDoiParam(access, QString(), QString());
        // Without this line a call that returned normally would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "no exception";
    } catch (const KvoWebReportService::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Raport inexistent"));
    }
    // The count goes from two to three, so a call is recorded before its answer is asked for and a
    // failure leaves a trace.
    EXPECT_EQ(services.reportCalls.size(), 3);
}

// The real message box shows what a person reads: a 10-million-character
// text (an import field) is cut, the whole of it goes to the log, and the
// box opens at once.
TEST(Services, ProductionBoxCutsALongMessageAndLogsTheWhole) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("jurnal.log"));
    // The log file is a global setting. It is reset at the end, before the temporary folder is
    // removed, so that later tests do not log into a missing folder.
    kvo::os::setLogFile(log);
    QString whole = QStringLiteral("Nu s-a facut importul ! Linia 2: numarul de inventar \"");
    whole += QString(10'000'000, QLatin1Char('9'));
    whole += QStringLiteral("\" nu este un numar");

    // Used directly and not installed, since the test calls its methods itself.
    kvo::ProductionServices production;
    QString shown;
    int boxes = 0;
    // Answers every box that opens, whichever kind it is.
    std::function<void()> answer = [&] {
        // A message box blocks its caller in a nested event loop, so the answer has to come from a
        // timer that fires inside that loop. While no box is up, the function arms itself again
        // every 10 ms. Once it has answered it stops, so each further box needs its own singleShot
        // before the call.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            ++boxes;
            // Only a question has a Yes button, so this also tells the kinds apart; the other
            // boxes are closed as if OK had been pressed.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
            else box->done(QMessageBox::Ok);
            return;
        }
        QTimer::singleShot(10, answer);
    };
    QElapsedTimer t;
    t.start();
    QTimer::singleShot(0, answer);
    production.message(whole, MessageKind::Error, nullptr);
    EXPECT_EQ(boxes, 1);
    // The time covers the whole call: preparing the text, logging it, opening the box and closing
    // it again.
    EXPECT_LT(t.elapsed(), 5000);
    // The 200 characters above the limit leave room for the note at the end, which holds the
    // original length and the path of the log.
    EXPECT_LE(shown.size(), kvo::os::kReadableMessageChars + 200);
    EXPECT_TRUE(shown.startsWith(whole.left(kvo::os::kReadableMessageChars))) << shown.left(100).toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("(mesaj scurtat: %1 caractere; textul intreg este in jurnalul %2)")
                                   .arg(whole.size())
                                   .arg(QDir::toNativeSeparators(log))));

    // A question is cut alike; a short text stays as it is, and many lines are cut too.
    QTimer::singleShot(0, answer);
    // True because the answer function finds and clicks the Yes button.
    EXPECT_TRUE(production.question(whole, nullptr));
    EXPECT_LE(shown.size(), kvo::os::kReadableMessageChars + 200);
    QTimer::singleShot(0, answer);
    production.message(QStringLiteral("Scurt."), MessageKind::Information, nullptr);
    // Below both limits the text must come out exactly, with no note added.
    EXPECT_EQ(shown, QStringLiteral("Scurt."));
    QStringList lines;
    for (int i = 1; i <= 100; ++i) lines << QStringLiteral("Linia %1").arg(i);
    QTimer::singleShot(0, answer);
    production.message(lines.join(QLatin1Char('\n')), MessageKind::Warning, nullptr);
    // One break fewer than lines, so the box holds exactly kReadableMessageLines lines. The 100
    // short lines are nowhere near ten million characters; it is the limit on lines that is tested
    // here.
    EXPECT_EQ(shown.count(QLatin1Char('\n')), kvo::os::kReadableMessageLines - 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Linia 1\nLinia 2\n")));
    // One box for each of the four calls: error, question, short text and many lines.
    EXPECT_EQ(boxes, 4);

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray logged = f.readAll();
    // Searches for the complete text, including the words after the ten million digits that the
    // box does not show.
    EXPECT_TRUE(logged.contains(whole.toUtf8()));
    EXPECT_TRUE(logged.contains("Linia 100"));
    kvo::os::setLogFile(QString());
}
