#pragma once
// FakeServices: the one test fixture for the program's services object.
//
// While it lives it is the installed services (kvo::services()); on
// destruction the services installed before come back. It shows nothing and
// records everything the program asks:
//   - every message with its kind (screen messages and the grid's own error
//     messages alike), and every yes/no question (the screens' and the
//     grid's) with the answer it got: the queued questionAnswers, then
//     defaultAnswer ("No" unless set); messages, questions and file dialogs
//     also note whether the hourglass was on while they were up;
//   - every file dialog, answered from the queued fileAnswers (none left:
//     cancelled);
//   - every shell call, answered from the queued shellCodes (none left:
//     success);
//   - every report run shown to the operator (preview or print dialog), with
//     an optional callback that sees the open, bound project;
//   - every caption translation (the screen's window title);
//   - every call of the report web service. With reportAnswer set the call is
//     answered here (its bytes are the document returned; throw from it to
//     fail the call); without it the call goes through the proxy to the
//     address it was given (a FakeReportService of the test, say).
// Selection dialogs: `selection` (nullptr: none, which the report builders
// report as unavailable).
//
//   kvo::test::FakeServices services;
//   services.fileAnswers << "/tmp/x.xlsx";
//   ... run the screen ...
//   EXPECT_EQ(services.texts(), QStringList{"Exportat in /tmp/x.xlsx"});
#include "core/procedures/u_KvoWebReport.h"
#include "core/screens/u_selectionDialogs.h"
#include "core/data/u_services.h"
#include "platform/net/soap.h"
#include "platform/os/shell.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace kvo::test {

class FakeServices : public kvo::Services {
public:
    // `hourglass`: the override cursor was on while the operator was asked
    // (it must not be).
    struct Message {
        QString text;
        kvo::MessageKind kind;
        bool hourglass = false;
    };
    struct Question {
        QString text;
        bool answer;
        bool hourglass = false;
    };
    struct FileDialog {
        kvo::FileDialogKind kind;
        QString caption, preset, filter;
        QString answer;
        bool hourglass = false;
    };
    struct ShellCall {
        QString file, verb, params;
    };
    struct ReportRun {
        QString projectFile;
        QString page;
        kvo::report::Destination destination;
    };
    struct ReportCall {
        QString operation;
        QString address;
        QByteArray request;  // the SOAP envelope sent
    };

    FakeServices() { previous_ = kvo::installServices(this); }
    ~FakeServices() override { kvo::installServices(previous_); }
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // ---- what was asked
    QList<Message> messages;
    QList<Question> questions;
    QList<FileDialog> fileDialogs;
    QList<ShellCall> shellCalls;
    QList<ReportRun> reportRuns;
    QStringList translated;
    QList<ReportCall> reportCalls;

    // ---- queued answers, taken in order
    QList<bool> questionAnswers;  // none left: defaultAnswer
    bool defaultAnswer = false;   // "No"
    QStringList fileAnswers;      // none left: cancelled
    QList<int> shellCodes;        // none left: kvo::os::kShellSuccess

    // ---- optional behaviour
    kvo::ISelectionDialogs* selection = nullptr;
    std::function<void(kvo::report::ReportProject&, const QString& page, kvo::report::Destination)> onReportRun;
    std::function<QByteArray(const ReportCall&)> reportAnswer;

    // The texts of the messages, in order.
    QStringList texts() const {
        QStringList out;
        for (const Message& m : messages) out << m.text;
        return out;
    }
    // Forgets what was recorded (the queued answers stay).
    void clear() {
        messages.clear();
        questions.clear();
        fileDialogs.clear();
        shellCalls.clear();
        reportRuns.clear();
        translated.clear();
        reportCalls.clear();
    }

    // ---- the services
    void message(const QString& text, kvo::MessageKind kind, QWidget*) override {
        messages.append({text, kind, hourglassOn()});
    }

    bool question(const QString& text, QWidget*) override {
        const bool answer = questionAnswers.isEmpty() ? defaultAnswer : questionAnswers.takeFirst();
        questions.append({text, answer, hourglassOn()});
        return answer;
    }

    QString fileDialog(kvo::FileDialogKind kind, QWidget*, const QString& caption, const QString& preset,
                       const QString& filter) override {
        const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        fileDialogs.append({kind, caption, preset, filter, answer, hourglassOn()});
        return answer;
    }

    int shellOpen(const QString& file, const QString& verb, const QString& params) override {
        shellCalls.append({file, verb, params});
        return shellCodes.isEmpty() ? kvo::os::kShellSuccess : shellCodes.takeFirst();
    }

    void showReport(kvo::report::ReportProject& project, const QString& page,
                    kvo::report::Destination destination) override {
        reportRuns.append({project.projectFile(), page, destination});
        if (onReportRun) onReportRun(project, page, destination);
    }

    kvo::ISelectionDialogs* selectionDialogs() override { return selection; }

    void translate(QWidget* screen) override {
        if (screen) translated << screen->windowTitle();
    }

    kvo::net::SoapResponse callReportService(kvo::net::SoapClient& proxy, const kvo::net::SoapCall& call) override {
        const ReportCall recorded{call.operation(), proxy.address(), call.envelope(proxy.binding())};
        reportCalls.append(recorded);
        if (!reportAnswer) return proxy.invoke(call);
        if (proxy.onBeforeExecute) proxy.onBeforeExecute(recorded.operation, recorded.request);
        const QByteArray answer = answerEnvelope(recorded.operation, reportAnswer(recorded));
        if (proxy.onAfterExecute) proxy.onAfterExecute(recorded.operation, answer);
        return kvo::net::SoapResponse::parse(answer);
    }

    // The service's answer to `operation` carrying `document` in "return"
    // (base64; as text for "version").
    static QByteArray answerEnvelope(const QString& operation, const QByteArray& document) {
        const QByteArray value = operation == QLatin1String("version")
                                     ? QString::fromUtf8(document).toHtmlEscaped().toUtf8()
                                     : document.toBase64();
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
               "<ns2:" + operation.toUtf8() + "Response xmlns:ns2=\"" + KvoWebReportService::kNamespace.toUtf8() + "\">"
               "<return>" + value + "</return>"
               "</ns2:" + operation.toUtf8() + "Response></S:Body></S:Envelope>";
    }

    static bool hourglassOn() { return QApplication::overrideCursor() != nullptr; }

private:
    kvo::Services* previous_ = nullptr;
};

}  // namespace kvo::test
