// The asset analyses on the real database: the periods each member proposes
// and what the model member writes and reads (busy bar and cursor gone, also
// after an error), the papers' window with both end days, vehicle costs of
// the period, the assets at a day, the transfers' "OK", the filter, export
// and "&Deschide", the layout window, and the menu nodes.
#include "fixedassets/u_assetAnalysisScreens.h"

#include "core/screens/u_frmGridStyle.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "modal_util.h"
#include "pg_session.h"

#include "platform/grid/db_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

// GoogleTest finds this through argument-dependent lookup, so it has to stand in the global
// namespace, where QString lives. With it a failed comparison prints the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::fixedassets::AssetAnalysisScreen;
using kvo::test::PgSession;
using kvo::test::whenShown;

namespace {

// Walks the rows from first to last in the dataset's present order and filter, and leaves the
// cursor past the end. A caller that reads a field afterwards has to move to a row first, as the
// transfers test does with locate.
QStringList column(kvo::db::Query& q, const QString& field) {
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(field).asString();
    return out;
}

// A day inside the month, so that the first day, the last day and the day itself are three
// different dates in what the screens propose.
const QDate k15May(2025, 5, 15);

}  // namespace

class AssetAnalyses : public kvo::test::DmSuiteTest {
protected:
    // The screens are single instances that outlive one test, and the layout and export windows
    // opened by the tests stay too. They are destroyed while the suite's data module still exists,
    // before the base class tears it down.
    static void TearDownTestSuite() {
        for (const char* s : {"frmAnaliza_Valoare_Inventar_si_Amortizari", "frmAnalizaScadenteTavAuto",
                              "frmAnalizaSituatieFAZ", "frmCheltuieliCuAuto", "frmAnalizaMF",
                              "frmTransferMijloaceFixeOperateInPerioada", "frmGridStyle", "frm_Export_Grid"})
            kvo::screens::destroy(s);
        DmSuiteTest::TearDownTestSuite();
    }
    // The fake services are shared by the tests, so old messages and unused file answers are
    // dropped. The separate session lets a test check what the screen really stored, outside the
    // screen's own connection.
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        db = std::make_unique<PgSession>(dbs->conninfo(dbs->company()));
    }
    void TearDown() override { db.reset(); }

    template <class T>
    static T* shown(T* s) {
        // Showing a window that is already visible sends no show event. Hiding first makes the
        // show real even when an earlier test left the screen open, so the work done on show runs
        // again.
        s->hide();
        s->show();
        return s;
    }
    std::unique_ptr<PgSession> db;
};

TEST_F(AssetAnalyses, ModelMemberWritesThePeriodAndReadsExactlyIt) {
    auto* s = shown(frmAnaliza_Valoare_Inventar_si_Amortizari());
    EXPECT_EQ(s->deDataIncep()->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    EXPECT_EQ(s->deDataSf()->date(), QDate::currentDate());
    // The proposal runs from the first day of the given day's month to that day: 15.05.2025 gives
    // 01.05.2025 to 15.05.2025.
    s->proposeDates(k15May);
    EXPECT_EQ(s->deDataIncep()->date(), QDate(2025, 5, 1));
    EXPECT_EQ(s->deDataSf()->date(), k15May);
    ASSERT_TRUE(s->cauta());
    // The period is written to data_list before the analysis is read. The two dates read back from
    // the analysis rows below show that it used this same period.
    EXPECT_EQ(db->value("SELECT data_incep || ' ' || data_sf FROM data_list"), "2025-05-01 2025-05-15");
    ASSERT_GT(s->dsAnaliza.recordCount(), 0);
    EXPECT_EQ(s->dsAnaliza.field("data_incep").asDate(), QDate(2025, 5, 1));
    EXPECT_EQ(s->dsAnaliza.field("data_sf").asDate(), k15May);
    EXPECT_FALSE(s->busyPanel()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(s->grid()->isColumnVisible("den_gr_tav"));
    EXPECT_EQ(s->cbFiltru()->currentText(), QStringLiteral("den_tav"));

    // Filter "ab" on den_tav: a prefix match whatever the case, no re-query.
    db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, data_sf_amortizare,"
             " val_initiala, stare_tav, sursa_tav, tara)"
             " VALUES (8101, 'Abc', '3.1.1', '3', '2025-01-10', 108, '2034-01-10', 100, 'Activ', 'Achizitie', 'RO'),"
             "        (8102, 'cab', '3.1.1', '3', '2025-01-10', 108, '2034-01-10', 100, 'Activ', 'Achizitie', 'RO')");
    // The two assets were inserted by another session, so the search runs again to bring them into
    // the dataset before the filter works on it.
    ASSERT_TRUE(s->cauta());
    // The blanks around the text are dropped. "Abc" starts with "ab" once case is ignored; "cab"
    // merely contains it and must stay out.
    s->edFiltru()->setText(QStringLiteral(" ab "));
    EXPECT_EQ(column(s->dsAnaliza, "den_tav"), QStringList{"Abc"});
    s->edFiltru()->clear();
    // At least three: the two assets inserted here and one or more that the first search had
    // already found.
    EXPECT_GE(s->dsAnaliza.recordCount(), 3);

    // A failing query: its message; the bar and the hourglass are gone.
    s->dsAnaliza.setSql(QStringLiteral("select * from view_care_nu_exista"));
    services->clear();
    EXPECT_FALSE(s->cauta());
    EXPECT_EQ(services->messages.size(), 1);
    EXPECT_FALSE(s->busyPanel()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The screen is reused by later tests, so the failing statement must not stay in it.
    s->dsAnaliza.setSql(s->designedSql());

    // Print titles the grid with the component name.
    EXPECT_EQ(s->objectName(), QStringLiteral("frmAnaliza_Valoare_Inventar_si_Amortizari"));
    EXPECT_NE(s->button("btnPrint"), nullptr);
}

TEST_F(AssetAnalyses, PapersListBothEndDaysOfTheirWindow) {
    // The four dates stand on both sides of each end of the window 30.04 to 31.05.2025: one day
    // outside and the end day itself. The date also serves as document number, which keeps the
    // rows apart.
    for (const char* d : {"2025-04-29", "2025-04-30", "2025-05-31", "2025-06-01"})
        db->exec("INSERT INTO tavauto_doc_pl (nr_inv, data_doc, nr_doc, tip_doc_pl_auto, data_expirare, data_incep)"
                  " VALUES (3, '2024-01-01', $1, 'CASCO', $2::date, '2024-01-01')",
                 {std::string(d), std::string(d)});
    auto* s = shown(frmAnalizaScadenteTavAuto());
    // This screen proposes the last day of the previous month to the last day of the month, unlike
    // the model one: 15.05.2025 gives 30.04.2025 to 31.05.2025.
    s->proposeDates(k15May);
    EXPECT_EQ(s->deDataIncep()->date(), QDate(2025, 4, 30));
    EXPECT_EQ(s->deDataSf()->date(), QDate(2025, 5, 31));
    ASSERT_TRUE(s->cauta());
    EXPECT_EQ(column(s->dsAnaliza, "data_expirare"), (QStringList{"2025-04-30", "2025-05-31"}));
    EXPECT_EQ(column(s->dsAnaliza, "marca"), (QStringList{"Dacia", "Dacia"}));
    // This screen has neither a print button nor a busy bar. The accessors answer null for a part
    // that a screen lacks, so code common to the screens has to test for it.
    EXPECT_EQ(s->button("btnPrint"), nullptr);
    EXPECT_EQ(s->busyPanel(), nullptr);
}

TEST_F(AssetAnalyses, VehicleCostsOfThePeriodAndTheLogs) {
    auto* c = shown(frmCheltuieliCuAuto());
    c->proposeDates(QDate(2025, 6, 15));
    ASSERT_TRUE(c->cauta());
    // Same kind of window as for the papers: 15.06.2025 gives 31.05.2025 to 30.06.2025, and it is
    // stored in data_list by the search.
    EXPECT_EQ(db->value("SELECT data_incep || ' ' || data_sf FROM data_list"), "2025-05-31 2025-06-30");
    EXPECT_EQ(column(c->dsAnaliza, "conts"), (QStringList{"6022", "6112"}));  // not the VAT line
    EXPECT_EQ(column(c->dsAnaliza, "valoare_lei"), (QStringList{"320.50", "850.00"}));

    // The logs are read on every show; their layout window opens first time.
    kvo::screens::destroy("frmGridStyle");
    auto* f = shown(frmAnalizaSituatieFAZ());
    EXPECT_EQ(f->dsAnaliza.recordCount(), 2);
    EXPECT_EQ(f->button("cauta"), nullptr);
    db->exec("INSERT INTO doc_faz (data_faz, nr_inv, nr_foaie_parcurs, sofer) VALUES ('2025-03-05', 3, 'FP-103', 'Ionescu Ion')");
    // There is no search button here, so hiding and showing is what reads the logs again: two rows
    // before the insert, three after it.
    shown(f);
    EXPECT_EQ(f->dsAnaliza.recordCount(), 3);
    f->button("btnGridStyle")->click();
    TfrmGridStyle* style = kvo::screens::existing<TfrmGridStyle>("frmGridStyle");
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->isVisible());
    // The layout window is told both the name under which the layout is known and the grid it
    // works on. A wrong name would mix the layouts of two screens.
    EXPECT_EQ(style->v_grid_name, QStringLiteral("TaVur_AnalizaFaz"));
    EXPECT_EQ(style->v_grid, f->grid());
    style->hide();
}

TEST_F(AssetAnalyses, AssetsAtADayWriteOnlyTheEndAndShowOneRowPerAsset) {
    // A start that no proposal of this test would give. Finding 2020-01-01 again after the search
    // shows that this screen changes the end date alone.
    db->exec("UPDATE data_list SET data_incep = '2020-01-01'");
    auto* s = shown(frmAnalizaMF());
    EXPECT_EQ(s->deDataIncep(), nullptr);
    // The day proposed on show is the end of the working period, not today as in the model screen.
    EXPECT_EQ(s->deDataSf()->date(), kvo::workingPeriodEnd.date());
    s->deDataSf()->setDate(QDate(2025, 2, 28));
    ASSERT_TRUE(s->cauta());
    EXPECT_EQ(db->value("SELECT data_incep || ' ' || data_sf FROM data_list"), "2020-01-01 2025-02-28");
    const QStringList nrs = column(s->dsAnaliza, "nr_inv");
    EXPECT_EQ(nrs.size(), QSet<QString>(nrs.begin(), nrs.end()).size());  // one row per asset
    EXPECT_TRUE(nrs.contains(QStringLiteral("5")));  // two additions, one row
    EXPECT_EQ(s->grid()->columnCaption("amortiz_cumulata"), QStringLiteral("AmortizCumul"));
    EXPECT_EQ(s->grid()->columnCaption("obs"), QStringLiteral("Observatii"));
    EXPECT_TRUE(s->grid()->isReadOnly());
    EXPECT_EQ(s->edFiltru(), nullptr);
}

TEST_F(AssetAnalyses, TransfersListNothingWithoutDatesThenThePeriodOnOK) {
    auto* s = shown(frmTransferMijloaceFixeOperateInPerioada());
    ASSERT_NE(s->button("btnOK"), nullptr);
    // No dates are set yet. The click must still open the dataset, with no rows, and not fail on
    // the missing period.
    s->button("btnOK")->click();
    EXPECT_TRUE(s->dsAnaliza.isActive());
    EXPECT_EQ(s->dsAnaliza.recordCount(), 0);
    s->deDataIncep()->setDate(QDate(2025, 3, 1));
    s->deDataSf()->setDate(QDate(2025, 3, 31));
    s->button("btnOK")->click();
    EXPECT_EQ(column(s->dsAnaliza, "nr_inv"), (QStringList{"2", "5"}));
    // column() has left the cursor past the last row, so the asset is located before its field is
    // read.
    ASSERT_TRUE(s->dsAnaliza.locate("nr_inv", kvo::db::Value(5)));
    // 24,000.00 + 7,500.00 of additions - the depreciation so far
    const std::string rest = db->value("SELECT (24000 + 7500 - sum(val_amortiz))::numeric(18,2) FROM tav_amo WHERE nr_inv = 5");
    // Both sides are compared as text with two decimals, the server's own sum against the
    // screen's, so no binary rounding comes in.
    EXPECT_EQ(s->dsAnaliza.field("rest_amortizat").asDecimal().toString(2).toStdString(), rest);
    EXPECT_EQ(s->button("btnGridStyle"), nullptr);
    s->close();
    EXPECT_FALSE(s->dsAnaliza.isActive());

    // "&Deschide" before any export does nothing; after one it opens the file.
    services->clear();
    s->button("btnDeschide")->click();
    EXPECT_TRUE(services->shellCalls.isEmpty());
    shown(s);
    // Closing the screen closed its dataset, so it is shown and searched again to have rows for
    // the export.
    s->button("btnOK")->click();
    QTemporaryDir dir;
    // The answer for the file dialog and the action on the export window are both prepared before
    // the click, because the click does not return until that window is closed.
    services->fileAnswers << dir.filePath(QStringLiteral("transferuri"));
    Tfrm_Export_Grid* dlg = frm_Export_Grid();
    whenShown(dlg, [dlg] {
        dlg->btnExportaClick();
        dlg->accept();
    });
    s->button("btnExportGrid")->click();
    // The path begins with the name answered above. The comparison leaves the end open, and the
    // opened file is later checked against the whole label.
    EXPECT_TRUE(s->lblUltimulFisier()->text().startsWith(dir.filePath(QStringLiteral("transferuri"))));
    s->button("btnDeschide")->click();
    ASSERT_EQ(services->shellCalls.size(), 1);
    EXPECT_EQ(services->shellCalls[0].file, s->lblUltimulFisier()->text());
}

TEST_F(AssetAnalyses, EveryMenuNodeOpensItsScreen) {
    const struct {
        const char* node;
        const char* key;
    } cases[] = {
        {"Valoare de Inventar si Amortizare la data", "frmAnaliza_Valoare_Inventar_si_Amortizari"},
        {"Scadente TavAuto", "frmAnalizaScadenteTavAuto"},
        {"Situatie FAZ", "frmAnalizaSituatieFAZ"},
        {"Cheltuieli", "frmCheltuieliCuAuto"},
        {"Mijloace Fixe, valori adaugate, amortizari la data", "frmAnalizaMF"},
        {"Transfer mijloace fixe operate in perioada", "frmTransferMijloaceFixeOperateInPerioada"},
    };
    TfrmMenuTavur menu;
    for (const auto& c : cases) {
        // The key behind the node is checked apart from opening it, so a failure tells a wrong
        // mapping from a screen that does not open.
        EXPECT_EQ(kvo::screens::screenForMenuKey(c.node), QString::fromLatin1(c.key)) << c.node;
        menu.openNode(QString::fromLatin1(c.node));
        // existingInstance does not create anything, so a null here means that the menu did not
        // make the screen, or made one of another class.
        auto* s = dynamic_cast<AssetAnalysisScreen*>(kvo::screens::existingInstance(c.key));
        ASSERT_NE(s, nullptr) << c.node;
        EXPECT_TRUE(s->isVisible()) << c.node;
        s->hide();
    }
}
