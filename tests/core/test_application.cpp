// The application object: an exception that leaves a slot or an event
// handler is shown as an error message and the program keeps running.
#include "core/app/u_application.h"
#include "core/screens/u_screens.h"
#include "fake_services.h"
#include "platform/db/errors.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>
#include <vector>

namespace {

// Throws from slots run by clicks and timers, then checks the messages recorded by FakeServices
// and the lines Qt logged. The exceptions have to travel through the event delivery of the running
// KvoApplication, which the first test confirms. SetUp replaces Qt's message handler with capture
// and TearDown restores the previous one; the lines sit in a static list because the handler is a
// plain function without an object.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLog = qInstallMessageHandler(&ApplicationTest::capture);
        log().clear();
    }
    void TearDown() override {
        qInstallMessageHandler(previousLog);
    }
    static QStringList& log() {
        static QStringList lines;
        return lines;
    }
    static void capture(QtMsgType, const QMessageLogContext&, const QString& text) { log() << text; }

    // A click delivered the way the window system delivers it.
    static void click(QPushButton& button) {
        const QPointF at(button.width() / 2.0, button.height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // Qt's buttons argument describes the state after the event, so the left button is still
        // held in the press and no longer in the release.
        QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &press);
        QCoreApplication::sendEvent(&button, &release);
    }

    kvo::test::FakeServices services;  // records the messages shown
    // A reference into services, so it has to be declared after it; members are initialised in the
    // order of declaration.
    QList<kvo::test::FakeServices::Message>& shown = services.messages;
    QtMessageHandler previousLog = nullptr;
};

}  // namespace

TEST_F(ApplicationTest, TheTestProgramRunsOnTheProgramsApplication) {
    EXPECT_NE(qobject_cast<KvoApplication*>(QCoreApplication::instance()), nullptr);
}

TEST_F(ApplicationTest, SlotRaisingShowsTheMessageAndTheProgramGoesOn) {
    QPushButton button(QStringLiteral("Salveaza"));
    button.resize(120, 30);
    button.show();
    // Captured by reference, so one connection can throw on the first click and count on the
    // second.
    bool fail = true;
    int saved = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (fail)
            throw kvo::db::DbError(QStringLiteral("Nu se poate salva: host=db password=vaxrel"), QStringLiteral("28P01"));
        ++saved;
    });

    click(button);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Nu se poate salva: host=db password=vaxrel"));
    EXPECT_EQ(shown[0].kind, kvo::screens::MessageKind::Error);
    // The log names what happened, never the text.
    EXPECT_FALSE(log().isEmpty());
    for (const QString& line : log()) EXPECT_EQ(line.indexOf(QStringLiteral("vaxrel")), -1) << line.toStdString();

    // The same button works afterwards.
    fail = false;
    click(button);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(ApplicationTest, EventLoopKeepsTurningAfterAQueuedSlotRaises) {
    QEventLoop loop;
    bool after = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("Fisierul nu a putut fi scris."); });
    // Not a std::exception, so it has no text to show and leads to the general message
    // kUnexpectedError.
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(0, [] { throw kvo::db::Abort(); });  // silent
    // Due after the three throwing timers; it can end the loop only if the loop survived them.
    QTimer::singleShot(20, [&] {
        after = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(after);
    // Three slots raise but two messages are expected, because Abort adds none.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("Fisierul nu a putut fi scris."));
    EXPECT_EQ(shown[1].text, KvoApplication::kUnexpectedError);
    EXPECT_EQ(shown[1].kind, kvo::screens::MessageKind::Error);
}
