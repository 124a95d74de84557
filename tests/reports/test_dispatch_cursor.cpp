// The chooser's hourglass and the list screens it opens: every screen the
// dispatch shows (modal or modeless, each of the real screens of the
// program) comes up without the hourglass, and a modal one stays without it
// for as long as the operator works in it; after the dispatch the cursor is
// the default one.
#include "reports/u_raportDispatch.h"

#include "core/screens/u_screens.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "modal_answerer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>

namespace {

// Notes the override cursor when a watched screen gets its show event.
class ShowWatcher : public QObject {
public:
    using QObject::QObject;
    // The filter runs before the screen handles the event, so the cursor is read as it stands when
    // the show begins. isWidgetType() comes before the static_cast because the cast is valid only
    // for widgets. A screen shown twice keeps the value of its last show.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            hourglassAtShow.insert(o, QApplication::overrideCursor() != nullptr);
        // False passes the event on; true would swallow the Show event before the screen could
        // handle it.
        return false;
    }
    // Keyed by the screen: a key that is present means the screen was shown, and its value tells
    // whether an override cursor was set then. value() gives false for a missing key, so
    // contains() has to be checked first.
    QHash<QObject*, bool> hourglassAtShow;
};

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class DispatchCursor : public kvo::test::DmSuiteTest {};

}  // namespace

// Samples the override cursor at three moments of each dispatch: at the show event, while a modal
// screen waits, and after the dispatch returns. CLVanzCsC25R17 and LBalD show two screens each,
// and both are checked in the same pass.
TEST_F(DispatchCursor, NoListScreenOfTheChooserIsShownOrWorkedInUnderTheHourglass) {
    struct Case {
        const char* application;
        const char* reportClass;
        const char* code;
        QStringList screens;  // registry keys the dispatch shows, in order
    };
    const QList<Case> cases = {
        {"Contabilitate", "", "ListaBalA", {"frmListeBalanteContabile"}},
        {"Contabilitate", "", "ListRegJn", {"frmListeContabilePer_nou"}},
        {"Contabilitate", "", "ListCM", {"frmListeContabileAn"}},
        {"Contabilitate", "", "ListBalSpec", {"frmListeContabileSpec"}},
        {"Contabilitate", "", "LDifCurs", {"frmListeContabileLaData"}},
        {"Clienti", "", "CLJurnVData", {"frmList_Jurnale_Vanzari"}},
        {"Clienti", "", "CLFNeincCliD", {"frmListClienti_FNeinc"}},
        {"Clienti", "", "Clienti", {"frmListParteneri"}},
        {"Clienti", "", "CLAvExp", {"frmList_Clienti_Emise"}},
        {"Clienti", "", "CLVanzCsC25R17", {"frmListClienti_FNeincV", "frmList_Clienti_Vinzari"}},
        {"Clienti", "", "CLFNeincPerSc", {"frmListClienti_FNeinc_PerScad"}},
        {"Clienti", "", "CLAdaosGrupeCMon", {"frmList_Clienti_Moneda_Raportare"}},
        {"Clienti", "", "CLGarDeDeblocat", {"frmGarBlocate"}},
        {"Clienti", "", "CLBalD31R2", {"frmList_Clienti_Balante"}},
        {"Clienti", "", "CLIncasCliD", {"frmList_Clienti_Incasari"}},
        {"Clienti", "", "CLAbateriPreturi", {"frmListAbateri"}},
        {"Clienti", "", "rVanzariAbonamentePeAn_QN", {"frmListVanzariAbonamente"}},
        {"Furnizori", "", "FZFNeplFurnD", {"frmListeFurnizori_RestComFin"}},
        {"Furnizori", "", "FZPlatiFurnD", {"frmListeFurnizori_PerFin"}},
        {"Furnizori", "", "FurnIntrCD10R3", {"frmListeFurnizori_PerCom"}},
        {"Furnizori", "", "DeclaratieIntrastat", {"frmDialogListaDeclaratieIntrastat"}},
        {"Furnizori", "", "FurnBalFD6R2", {"frmListeFurnizori_Balante"}},
        {"Furnizori", "", "FurnSold408", {"frmListeFurnLaData"}},
        {"Furnizori", "", "FurnCmdTr", {"frmComF_select"}},
        {"Furnizori", "", "FZFNeplFurnEfecteD", {"frmListRestPlEfecte"}},
        {"Mijloace Fixe", "", "LBalD", {"frmBalanta_Debitori", "frmListe_Intr_TaVur"}},
        {"Stoc", "Stocuri Curente", "LStocCrt", {"frmListStoc_StocCrt"}},
        {"Stoc", "Balante Stocuri", "LBalMag", {"frmListStoc_Miscari"}},
        {"Stoc", "Balante Stocuri", "LBalMagPI_PA", {"frmListStoc_Miscari_PI_PA"}},
        {"Stoc", "Obiecte Inventar", "LObMiscD", {"frmListMiscOb"}},
        {"Stoc", "Obiecte Inventar", "LObInv", {"frmListOb_Inventar"}},
        {"Postcalcul", "", "LPostPerD", {"frmList_postcalcul_per"}},
    };
    // A key listed here must still be visible after the dispatch, while any other must have been
    // seen by the answerer. A modeless screen added to the cases belongs here too, or it is
    // checked as a modal one.
    const QStringList modeless = {"frmListAbateri",      "frmListVanzariAbonamente",  "frmListStoc_StocCrt",
                                  "frmListStoc_Miscari", "frmListStoc_Miscari_PI_PA", "frmListMiscOb",
                                  "frmListOb_Inventar",  "frmList_postcalcul_per"};
    kvo::test::FakeChooser chooser;
    kvo::setReportContext(&chooser);
    ShowWatcher watcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        chooser.application = QString::fromLatin1(c.application);
        chooser.code = QString::fromLatin1(c.code);
        services->clear();
        // Emptied for each code, so a show noted for an earlier row cannot satisfy the check of
        // this one.
        watcher.hourglassAtShow.clear();
        for (const QString& key : c.screens) {
            ASSERT_TRUE(kvo::screens::isRegistered(key)) << key.toStdString();
            // The instance is fetched before the dispatch so that the filter is already in place
            // when the show event comes.
            auto* w = kvo::screens::instance<QWidget>(key);
            ASSERT_NE(w, nullptr) << key.toStdString();
            w->installEventFilter(&watcher);
        }
        // While a modal screen is up: the cursor, then it is closed as the
        // operator's Cancel would.
        QHash<QObject*, bool> hourglassWhileUp;
        {
            // The answerer lives only for this block, around the dispatch. It handles pending
            // events before reading the cursor, so a change they bring is included in the reading.
            kvo::test::ModalAnswerer operatorAtTheScreen([&](QWidget& w) {
                QApplication::processEvents();
                hourglassWhileUp.insert(&w, QApplication::overrideCursor() != nullptr);
                if (auto* d = qobject_cast<QDialog*>(&w)) d->reject();
                else w.hide();
            });
            kvo::dispatch::runDispatch(
                kvo::dispatch::dispatchSteps(chooser.application, QString::fromLatin1(c.reportClass), chooser.code));
        }
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        for (const QString& key : c.screens) {
            SCOPED_TRACE(key.toStdString());
            auto* w = kvo::screens::existing<QWidget>(key);
            ASSERT_TRUE(watcher.hourglassAtShow.contains(w));  // it was shown
            EXPECT_FALSE(watcher.hourglassAtShow.value(w));
            if (modeless.contains(key)) {
                EXPECT_TRUE(w->isVisible());  // left open for the operator
            } else {
                // Asserted before the value is read, because a screen that was never waited on
                // would otherwise pass with the default false.
                ASSERT_TRUE(hourglassWhileUp.contains(w));  // the dispatch waited on it
                EXPECT_FALSE(hourglassWhileUp.value(w));
            }
            w->removeEventFilter(&watcher);
            // A modeless screen is still open at this point; hiding it keeps it from standing
            // beside the screens of the next code.
            w->hide();
        }
    }
    kvo::setReportContext(nullptr);
}
