// Busy bar: the frame arithmetic, and the bar animating on the GUI thread
// while a query runs asynchronously.
#include "core/screens/u_busyBar.h"
#include "platform/db/connection.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPointer>

using kvo::BusyBarState;

TEST(BusyBar, StepIsWidthDivFiftyAndPhasesTurnAtTheEdges) {
    // 100 pixels: step 2; x2 reaches 100 on frame 50, is clamped on frame 51
    // (phase 1 begins), frame 52 is the first with x1 = 2.
    BusyBarState s = kvo::busyBarStart(100);
    EXPECT_EQ(s.step, 2);
    for (int f = 1; f <= 50; ++f) kvo::busyBarStep(s);
    EXPECT_EQ(s.x2, 100);
    EXPECT_EQ(s.phase, 0);
    kvo::busyBarStep(s);  // 51
    EXPECT_EQ(s.x2, 100);
    EXPECT_EQ(s.x1, 0);
    EXPECT_EQ(s.phase, 1);
    kvo::busyBarStep(s);  // 52
    EXPECT_EQ(s.x1, 2);
    // x1 meets x2 after 50 more frames, then grows back left and shrinks right.
    int frames = 0;
    while (s.phase == 1 && frames < 1000) kvo::busyBarStep(s), ++frames;
    EXPECT_EQ(s.phase, 2);
    EXPECT_EQ(s.x1, 100);
    EXPECT_EQ(s.x2, 100);
    while (s.phase == 2 && frames < 2000) kvo::busyBarStep(s), ++frames;
    EXPECT_EQ(s.phase, 3);
    EXPECT_EQ(s.x1, 0);
    while (s.phase == 3 && frames < 3000) kvo::busyBarStep(s), ++frames;
    EXPECT_EQ(s.phase, 0);
    EXPECT_EQ(s.x2, 0);

    // Odd widths: 133 gives step 2 and a clamp to 133.
    s = kvo::busyBarStart(133);
    EXPECT_EQ(s.step, 2);
    for (int f = 0; f < 67; ++f) kvo::busyBarStep(s);
    EXPECT_EQ(s.x2, 133);
    EXPECT_EQ(s.phase, 1);
}

TEST(BusyBar, NarrowOrEmptyRectangleDrawsNothing) {
    for (int w : {49, 0}) {
        BusyBarState s = kvo::busyBarStart(w);
        EXPECT_EQ(s.step, 0);
        for (int f = 0; f < 500; ++f) {
            kvo::busyBarStep(s);
            ASSERT_EQ(s.x1, 0);
            ASSERT_EQ(s.x2, 0);
        }
    }
    // Zero steps never pass the edge: the phase stays 0 (x2 > W is never true).
    BusyBarState s = kvo::busyBarStart(10);
    for (int f = 0; f < 10; ++f) kvo::busyBarStep(s);
    EXPECT_EQ(s.phase, 0);
}

TEST(BusyBar, PanelRectangleIsShrunkByTheBevel) {
    QFrame panel;
    panel.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel.setLineWidth(2);
    panel.resize(200, 20);
    const QRect r = kvo::busyBarRect(&panel);
    EXPECT_EQ(r, QRect(2, 2, 196, 16));
}

TEST(BusyBar, AnimatesWhileAQueryRunsAndGoesAwayWhenStopped) {
    const auto& srv = kvo::test::testServer();
    kvo::db::ConnectionSettings cs;
    cs.host = QString::fromStdString(srv.host);
    cs.port = srv.port;
    cs.database = QStringLiteral("postgres");
    cs.user = QString::fromStdString(srv.user);
    cs.password = QString::fromStdString(srv.password);
    kvo::db::Connection conn(cs);
    conn.open();

    QFrame panel;
    panel.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel.resize(300, 20);
    panel.show();
    const QColor orange(255, 128, 64);
    QPointer<TAnimationThread> bar =
        TAnimationThread::start(&panel, kvo::busyBarRect(&panel), QColor(Qt::white), orange, 25);
    conn.selectAsync(QStringLiteral("select pg_sleep(0.4)"));
    ASSERT_TRUE(bar);
    EXPECT_GE(bar->frames(), 5);  // painted while the GUI thread waited for the server
    EXPECT_EQ(bar->state().step, 296 / 50);
    ASSERT_NE(bar->overlay(), nullptr);
    EXPECT_EQ(bar->overlay()->geometry(), kvo::busyBarRect(&panel));
    const QImage img = bar->overlay()->grab().toImage();
    if (bar->state().x2 > bar->state().x1 + 1) {
        EXPECT_EQ(QColor(img.pixel(bar->state().x1, 5)), orange);
    }

    bar->Terminate();
    EXPECT_EQ(panel.findChild<QWidget*>("busyBar"), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());  // the bar frees itself
}
