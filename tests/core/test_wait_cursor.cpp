// The one hourglass of the program: guards nest, and it is never on while
// the operator is asked something or works in a window shown under it
// (a dialog under exec(), a modeless window, a message, a question, a file
// dialog); it comes back for the work that goes on, and a guard made inside
// such a window shows it again.
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_waitCursor.h"

#include "fake_services.h"
#include "modal_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>

using kvo::screens::CursorPause;
using kvo::screens::WaitCursor;

namespace {

bool hourglass() {
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

}  // namespace

TEST(WaitCursor, GuardsNestAndTheNewestOfGuardsAndPausesDecides) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        EXPECT_TRUE(hourglass());
        {
            WaitCursor inner;
            EXPECT_TRUE(hourglass());
        }
        EXPECT_TRUE(hourglass());  // the outer work goes on
        {
            CursorPause asking;
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            {
                WaitCursor workStartedFromTheQuestion;
                EXPECT_TRUE(hourglass());
            }
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
        EXPECT_TRUE(hourglass());
    }
    // one entry on the cursor stack at most, and none left
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, NothingTheOperatorIsAskedOrWorksInIsUnderTheHourglass) {
    kvo::test::FakeServices services;
    services.questionAnswers << true;
    services.fileAnswers << QStringLiteral("/tmp/x.xlsx");
    {
        WaitCursor wait;
        kvo::screens::showMessage(QStringLiteral("mesaj"));
        EXPECT_TRUE(kvo::screens::askQuestion(QStringLiteral("intrebare")));
        EXPECT_EQ(kvo::proc::saveFileName(nullptr, QString(), QString(), QStringLiteral("*.xlsx")), "/tmp/x.xlsx");
        EXPECT_TRUE(hourglass());  // back after each of them

        // a dialog under exec(): no hourglass while it is up; its own OK work
        // (a guard made inside it) shows the hourglass, a message of that
        // work does not
        QDialog dialog;
        bool upWithout = false, okWorkWith = false;
        kvo::test::whenShown(&dialog, [&] {
            upWithout = QApplication::overrideCursor() == nullptr;
            {
                WaitCursor okWork;
                okWorkWith = hourglass();
                kvo::screens::showMessage(QStringLiteral("din dialog"));
            }
            dialog.accept();
        });
        dialog.exec();
        EXPECT_TRUE(upWithout);
        EXPECT_TRUE(okWorkWith);
        EXPECT_TRUE(hourglass());  // the dialog closed, the outer work goes on

        // a modeless window: gone while it is shown, back once it is hidden
        QWidget window;
        window.show();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        window.hide();
        EXPECT_TRUE(hourglass());

        // a drop-down or a menu is not a window the operator works in
        QMenu menu;
        menu.addAction(QStringLiteral("x"));
        menu.popup(QPoint(0, 0));
        EXPECT_TRUE(hourglass());
        menu.hide();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(services.messages.size(), 2);
    for (const auto& m : services.messages) EXPECT_FALSE(m.hourglass) << m.text.toStdString();
    ASSERT_EQ(services.questions.size(), 1);
    EXPECT_FALSE(services.questions[0].hourglass);
    ASSERT_EQ(services.fileDialogs.size(), 1);
    EXPECT_FALSE(services.fileDialogs[0].hourglass);
}

TEST(WaitCursor, AModalScreenOpenedThroughTheRegistryIsShownWithoutIt) {
    // a modal screen that is not a dialog, as the registry runs it
    struct Screen : QWidget {
        using QWidget::QWidget;
    };
    static bool seenWithout = false;
    kvo::screens::Registration r;
    r.key = QStringLiteral("frmProbaCursor");
    r.mode = kvo::screens::Mode::Modal;
    r.factory = [] { return static_cast<QObject*>(new Screen()); };
    ASSERT_TRUE(kvo::screens::add(r));
    auto* w = kvo::screens::instance<QWidget>(QStringLiteral("frmProbaCursor"));
    QTimer::singleShot(0, w, [w] {
        seenWithout = w->isVisible() && QApplication::overrideCursor() == nullptr;
        w->hide();
    });
    {
        WaitCursor wait;
        kvo::screens::open(QStringLiteral("frmProbaCursor"));
        EXPECT_TRUE(hourglass());
    }
    EXPECT_TRUE(seenWithout);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    kvo::screens::destroy(QStringLiteral("frmProbaCursor"));
}
