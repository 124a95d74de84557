// The printed-form variant chooser: no variant gives the caller's default,
// one variant its page without the dialog, several the dialog (Ok gives the
// chosen row, closing otherwise gives nothing).
#include "core/screens/u_frmAlegeTipizat.h"
#include "core/screens/u_screens.h"
#include "kvo_dm_fixture.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AlegeTipizat : public kvo::test::DmTest {
protected:
    void TearDown() override {
        kvo::screens::destroy("frmAlegeTipizat");  // its dataset lives on this fixture's connection
        DmTest::TearDown();
    }

    // Runs `act` on the modal dialog once it is shown; records whether it was.
    void whenShown(std::function<void(TfrmAlegeTipizat*)> act) {
        shown = false;
        QTimer::singleShot(0, [this, act] {
            auto* d = qobject_cast<TfrmAlegeTipizat*>(QApplication::activeModalWidget());
            if (!d) return;
            shown = true;
            act(d);
        });
    }

    bool shown = false;
};

}  // namespace

TEST_F(AlegeTipizat, NoVariantOneVariantSeveralVariants) {
    // none: the caller's default page
    whenShown([](TfrmAlegeTipizat* d) { d->reject(); });
    EXPECT_EQ(alegeTipizat(QStringLiteral("NuExista"), false, QStringLiteral("ExtrConfirmSold")), QStringLiteral("ExtrConfirmSold"));
    QApplication::processEvents();
    EXPECT_FALSE(shown);

    // one: its page, without the dialog
    whenShown([](TfrmAlegeTipizat* d) { d->reject(); });
    EXPECT_EQ(alegeTipizat(QStringLiteral("ExtrasCLD"), true, QStringLiteral("implicit")), QStringLiteral("rExtrasCLD_Val"));
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(frmAlegeTipizat()->dsTipizat.isActive());

    // several: the dialog lists them; Ok takes the current row
    QStringList captions;
    int rows = 0;
    whenShown([&](TfrmAlegeTipizat* d) {
        auto* grid = d->findChild<kvo::grid::DbGrid*>(QStringLiteral("cxGrid1"));
        QAbstractItemModel* m = grid->model();
        rows = m->rowCount();
        for (const QString& column : grid->visibleFields()) captions << grid->columnCaption(column);
        grid->view()->setCurrentIndex(m->index(1, grid->logicalColumn(QStringLiteral("den_raport"))));
        d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    EXPECT_EQ(alegeTipizat(QStringLiteral("ExtrasCLD"), false, QStringLiteral("implicit")), QStringLiteral("rExtrasCLD_B"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(rows, 2);  // the discontinued variant is not offered
    EXPECT_EQ(captions.size(), 6);
    for (const char* c : {"DenumireRaport", "Raport", "Tipizat", "Valuta", "Email", "Inactiv"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(c))) << c;
    EXPECT_FALSE(frmAlegeTipizat()->dsTipizat.isActive());

    // several, dialog closed without Ok: nothing is printed
    whenShown([](TfrmAlegeTipizat* d) { d->reject(); });
    EXPECT_EQ(alegeTipizat(QStringLiteral("ExtrasCLD"), false, QStringLiteral("implicit")), std::nullopt);
    EXPECT_TRUE(shown);
}
