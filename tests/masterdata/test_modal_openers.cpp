// Windows opened from a pick list shown modally, the way the program runs
// it: the opener under exec(), clicks and keys delivered through the window
// system (QTest with QPA mouse handling, keys sent to the QWindow, so a
// window blocked by the modal opener would never see them) and the second
// window reacting to them. The rate
// history from the currency list; the to-do list, the destination
// correction, the grid layouts and the flight import from the orders list;
// the commissions by days late from the partner register.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "masterdata/u_frmCom_int.h"
#include "masterdata/u_frmImportCurseAvioaneExcel.h"
#include "masterdata/u_frmMoneda.h"
#include "masterdata/u_frmPartener.h"
#include "masterdata/u_partnerSubScreens.h"

#include "core/screens/u_frmGridStyle.h"
#include "core/screens/u_screens.h"

#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"

#include "kvo_dm_fixture.h"
#include "modal_util.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

namespace {

class ModalOpeners : public kvo::test::DmTest {
protected:
    void TearDown() override {
        for (const char* k : {"frmCurs", "frmMoneda", "frmToDoListAgTurismRezervare", "frmCorectieDestinatie",
                              "frmGridStyle", "frmImportCurseAvioaneExcel", "frmCom_int", "frmComisNrZileInt",
                              "frmPartener", "frmPartenerForma"})
            kvo::screens::destroy(QString::fromLatin1(k));
        DmTest::TearDown();
    }
};

// A left click in the middle of `w` (or at `pos`), through its window.
void click(QWidget* w, QPoint pos = {}) {
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::KeyboardModifiers(), pos);
}

// A click on the first cell of the grid's row `row`.
void clickRow(kvo::grid::DbGrid* g, int row) {
    kvo::grid::GridView* v = g->view();
    const QModelIndex index = g->model()->index(row, v->horizontalHeader()->logicalIndexAt(2));
    ASSERT_TRUE(index.isValid());
    click(v->viewport(), v->visualRect(index).center());
}

// A key pressed in the window of `w`, through the window system.
void press(QWidget* w, Qt::Key key) {
    ASSERT_NE(w->window()->windowHandle(), nullptr);
    QTest::keyClick(w->window()->windowHandle(), key);
}

// Shows `opener` with exec() and, once it is up, runs `inside` (which opens
// the second window and works in it); whatever happens there, every window
// but the opener is hidden again and the opener is closed.
void underExec(QDialog* opener, const std::function<void()>& inside) {
    kvo::test::whenShown(opener, [opener, inside] {
        inside();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != opener && w->isVisible()) w->hide();
        opener->reject();
    });
    opener->exec();
}

}  // namespace

TEST_F(ModalOpeners, TheRateHistoryTakesClicksAndKeysWhileTheCurrencyListWaits) {
    TfrmMoneda* m = frmMoneda();
    int rowAfterClick = -1, rowAfterKey = -1;
    underExec(m, [&] {
        ASSERT_TRUE(m->ds.locate("moneda", kvo::db::Value(QStringLiteral("EUR"))));
        click(m->btnCurs);
        TfrmCurs* c = frmCurs();
        ASSERT_TRUE(c->isVisible());
        ASSERT_GE(c->ds.recordCount(), 2);
        EXPECT_EQ(c->ds.currentPosition(), 0);
        clickRow(c->grid(), 1);
        rowAfterClick = c->ds.currentPosition();
        press(c->grid()->view(), Qt::Key_Up);
        rowAfterKey = c->ds.currentPosition();
    });
    EXPECT_EQ(rowAfterClick, 1);
    EXPECT_EQ(rowAfterKey, 0);
}

TEST_F(ModalOpeners, TheOrdersListsWindowsTakeClicksWhileItWaits) {
    struct Case {
        const char* what;
        const char* button;  // on the orders list
        std::function<bool(TfrmCom_int&)> work;  // in the second window: true when it reacted
    };
    const QList<Case> cases = {
        {"to-do list", "btnToDoList",
         [](TfrmCom_int&) {
             TfrmToDoListAgTurismRezervare* t = frmToDoListAgTurismRezervare();
             if (!t->isVisible() || t->ds.recordCount() < 2) return false;
             clickRow(t->grid, 1);
             return t->ds.currentPosition() == 1;
         }},
        {"destination correction", "btnCorectiiDestinatii",
         [](TfrmCom_int&) {
             TfrmCorectieDestinatie* c = frmCorectieDestinatie();
             if (!c->isVisible()) return false;
             click(c->btnCorecteaza);  // runs the correction and closes
             return !c->isVisible();
         }},
        {"grid layouts", "btnGridStyle",
         [](TfrmCom_int&) {
             auto* g = kvo::screens::existing<TfrmGridStyle>(QStringLiteral("frmGridStyle"));
             if (!g || !g->isVisible()) return false;
             auto* inactive = g->findChild<QRadioButton*>(QStringLiteral("rbInactive"));
             if (!inactive || inactive->isChecked()) return false;
             click(inactive);
             return inactive->isChecked();
         }},
        {"flight import", "btnImportCurseAvioane",
         [this](TfrmCom_int&) {
             TfrmImportCurseAvioaneExcel* f = frmImportCurseAvioaneExcel();
             if (!f->isVisible()) return false;
             services.clear();
             click(f->btnImporta);  // no file chosen: says so
             return services.texts() == QStringList{TfrmImportCurseAvioaneExcel::kMsgFaraFisier};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmCom_int* f = frmCom_int();
        bool reacted = false;
        underExec(f, [&] {
            f->edCauta->setText(QStringLiteral("rez"));
            click(f->btnCauta);
            ASSERT_TRUE(f->ds.locate("com_int", kvo::db::Value(QStringLiteral("REZ-001"))));
            auto* button = f->findChild<QPushButton*>(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr);
            click(button);
            reacted = c.work(*f);
        });
        EXPECT_TRUE(reacted);
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_F(ModalOpeners, TheRegistersCommissionTableTakesClicksAndKeysWhileTheRegisterWaits) {
    TfrmPartener* r = frmPartener();
    bool reacted = false;
    underExec(r, [&] {
        r->runMenuEntry(QStringLiteral("ComisioanePeZileIntarziere"));
        auto* t = kvo::screens::existing<kvo::masterdata::PartnerSubScreen>(QStringLiteral("frmComisNrZileInt"));
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->isVisible());
        ASSERT_GE(t->ds.recordCount(), 2);
        clickRow(t->grid(), 1);
        const bool clicked = t->ds.currentPosition() == 1;
        press(t->grid()->view(), Qt::Key_Up);
        reacted = clicked && t->ds.currentPosition() == 0;
    });
    EXPECT_TRUE(reacted);
}
