// The consistency checks on the real database: a clean register runs
// through all ten checks without the result window; an asset commissioned
// before its entry with a depreciation row older than its commissioning
// shows the window at checks 3 and 7; an empty exit date is never reported
// by checks 6, 8 and 10; a failing query stops the run at its check; after
// two years of monthly runs checks 7 and 8 find nothing. The runner opens
// from the menu.
#include "fixedassets/u_frmCalc_Amo.h"
#include "fixedassets/u_frmTaVurVerifLogica.h"
#include "fixedassets/u_frmTaVurVerifLogica_ui.h"

#include "core/app/u_frmMenuTavur.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "pg_session.h"

#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::test::Param;
using kvo::test::PgSession;

namespace {

// Reads the result window each time it is shown modally, then presses OK.
class ResultWindowReader {
public:
    struct Shown {
        int check = 0;       // 1 to 10, from the runner's status text
        QString caption;     // the window's label
        QStringList columns; // the grid's column captions
        QStringList nrInv;   // the first column of each grid row
    };

    ResultWindowReader() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    QList<Shown> shown;

private:
    void look() {
        auto* w = qobject_cast<TfrmTaVurVerifLogica*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) return;
        Shown s;
        const QString status = frmTaVurVerifLogica_ui()->statusText();
        const auto& checks = TfrmTaVurVerifLogica_ui::checks();
        for (int i = 0; i < checks.size(); ++i)
            if (checks[i].status == status) s.check = i + 1;
        s.caption = w->lblTest()->text();
        QAbstractItemModel* m = w->grid()->model();
        for (int c = 0; c < m->columnCount(); ++c) s.columns << m->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < m->rowCount(); ++r) s.nrInv << m->index(r, 0).data().toString();
        shown << s;
        w->btnOK()->click();
    }

    QTimer timer_;
};

}  // namespace

class ConsistencyChecks : public kvo::test::DmSuiteTest {
protected:
    static void TearDownTestSuite() {
        kvo::screens::destroy("frmTaVurVerifLogica_ui");
        kvo::screens::destroy("frmTaVurVerifLogica");
        kvo::screens::destroy("frmCalc_Amo");
        DmSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        services->clear();
        db = std::make_unique<PgSession>(dbs->conninfo(dbs->company()));
    }
    void TearDown() override { db.reset(); }

    void emptyRegister() {
        for (const char* t : {"valad_reev_amo", "tav_amo", "valad", "tavdet", "tavreparatie", "tav_postc",
                              "tavauto_doc_pl", "tavauto", "doc_bt_tav", "tavur", "data_amo"})
            db->exec(std::string("DELETE FROM ") + t);
    }
    // An asset: commissioning, entry, acceptance and exit dates (exit may be
    // empty), 12 months of straight-line life.
    void addAsset(const std::string& nr, const std::string& commissioned, const Param& entered,
                  const Param& accepted, const Param& exited) {
        db->exec(
            "INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,"
            " tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala, data_doc_intr,"
            " data_pvr, data_doc_ies, stare_tav, sursa_tav, tara, conts_db_amo, conta_db_amo, conts_cr_amo,"
            " conta_cr_amo)"
            " VALUES ($1::numeric, 'Mijloc fix ' || $1, '2.2.9', '3', $2::date, 12, 12, 'Liniara', 'Liniara',"
            " ($2::date + interval '12 months')::date, ($2::date + interval '12 months')::date, 1200.00,"
            " $3::date, $4::date, $5::date, 'Activ', 'Achizitie', 'RO', '6811', '01', '2814', '01')",
            {nr, commissioned, entered, accepted, exited});
    }
    void addDepreciation(const std::string& nr, const std::string& month) {
        db->exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, tip_amo,"
                 " val_amortiz_liniara) VALUES ($1::numeric, $2::date, 100.00, 100.00, 'Liniara', 100.00)",
                 {nr, month});
    }
    void addAddition(const std::string& nr, const std::string& date) {
        db->exec("INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare, da_nu_reevaluare)"
                 " VALUES ($1::numeric, $2::date, 100.00, true, false)",
                 {nr, date});
    }
    // A register without contradictions.
    void cleanRegister() {
        emptyRegister();
        addAsset("1", "2024-01-15", "2024-01-10", "2024-01-12", std::nullopt);
        addAsset("2", "2024-02-01", "2024-02-01", "2024-02-01", "2024-06-30");
        addDepreciation("1", "2024-02-01");
        addDepreciation("2", "2024-03-01");
        addDepreciation("2", "2024-06-01");
        addAddition("1", "2024-03-20");
        addAddition("2", "2024-06-30");
    }
    static QList<int> checksOf(const QList<ResultWindowReader::Shown>& shown) {
        QList<int> out;
        for (const auto& s : shown) out << s.check;
        return out;
    }
    // Runs the checks; returns what the result window showed.
    QList<ResultWindowReader::Shown> runChecks() {
        ResultWindowReader reader;
        frmTaVurVerifLogica_ui()->btnPorneste()->click();
        return reader.shown;
    }

    std::unique_ptr<PgSession> db;
};

TEST_F(ConsistencyChecks, CleanRegisterShowsNoWindowAndEnds) {
    cleanRegister();
    TfrmTaVurVerifLogica_ui* f = frmTaVurVerifLogica_ui();
    f->show();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("frmTaVurVerifLogica_ui"));
    EXPECT_EQ(f->btnPorneste()->text(), QStringLiteral("Porneste Verificarea Logica"));
    for (int pass = 0; pass < 2; ++pass) {  // pressed again, all ten run again
        EXPECT_TRUE(runChecks().isEmpty());
        EXPECT_EQ(f->statusText(),
                  QStringLiteral("Verificarea logica s-a incheiat! Puteti inchide sau reporni Verificarea logica! "));
    }
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(ConsistencyChecks, EntryAfterCommissioningAndEarlyDepreciationShowTheWindowTwice) {
    cleanRegister();
    // Commissioned on 10.03.2024, entered on 20.03.2024, depreciated for
    // February 2024.
    addAsset("7", "2024-03-10", "2024-03-20", "2024-03-20", std::nullopt);
    addDepreciation("7", "2024-02-01");
    const auto shown = runChecks();
    ASSERT_EQ(shown.size(), 2);
    const auto& checks = TfrmTaVurVerifLogica_ui::checks();
    EXPECT_EQ(shown[0].check, 3);
    EXPECT_EQ(shown[0].caption,
              QStringLiteral("Aceste mijloace fixe, au data intrarii ulterioara datei de punere in functiune"));
    EXPECT_EQ(shown[0].caption, checks[2].caption);
    EXPECT_EQ(shown[0].columns, (QStringList{"nr_inv", "data_doc_intr", "data_punere_funct"}));
    EXPECT_EQ(shown[0].nrInv, QStringList{"7"});
    EXPECT_EQ(shown[1].check, 7);
    EXPECT_EQ(shown[1].caption, QStringLiteral("Aceste amortizari, sunt calculate inainte de data punerii in functiune"));
    EXPECT_EQ(shown[1].columns, (QStringList{"nr_inv", "data_punere_funct", "data_incep"}));
    EXPECT_EQ(shown[1].nrInv, QStringList{"7"});
    EXPECT_FALSE(frmTaVurVerifLogica()->isVisible());
    EXPECT_EQ(frmTaVurVerifLogica_ui()->statusText(), TfrmTaVurVerifLogica_ui::kMsgSfarsit);
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(ConsistencyChecks, EmptyExitDateIsNeverReportedAfterExit) {
    cleanRegister();
    // Asset 8 has no exit date; asset 9 exited on 15.02.2024, before its
    // commissioning, and has depreciation and an addition after its exit.
    addAsset("8", "2024-03-01", "2024-02-01", std::nullopt, std::nullopt);
    addDepreciation("8", "2024-04-01");
    addAddition("8", "2024-05-10");
    addAsset("9", "2024-03-01", "2024-02-01", std::nullopt, "2024-02-15");
    addDepreciation("9", "2024-04-01");
    addAddition("9", "2024-05-10");
    const auto shown = runChecks();
    EXPECT_EQ(ConsistencyChecks::checksOf(shown), (QList<int>{6, 8, 10}));
    for (const auto& s : shown) EXPECT_EQ(s.nrInv, QStringList{"9"}) << "check " << s.check;
    EXPECT_EQ(frmTaVurVerifLogica_ui()->statusText(), TfrmTaVurVerifLogica_ui::kMsgSfarsit);
}

TEST_F(ConsistencyChecks, CompanyStartAndToday) {
    struct Case {
        const char* name;
        std::string companyStart;  // "" = empty; "-" = no company row
        QList<int> windows;
    };
    const Case cases[] = {
        {"entered before the start of activity", "2024-02-01", {1}},
        {"start of activity empty", "", {}},
        {"no company row", "-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleanRegister();
        if (c.companyStart == "-") {
            db->exec("CREATE TEMP TABLE eu_saved AS SELECT * FROM eu");
            db->exec("DELETE FROM eu");
        } else {
            db->exec("UPDATE eu SET data_incep_activitate = $1::date",
                     {c.companyStart.empty() ? Param() : Param(c.companyStart)});
        }
        EXPECT_EQ(checksOf(runChecks()), c.windows);
        if (c.companyStart == "-") {
            db->exec("INSERT INTO eu SELECT * FROM eu_saved");
            db->exec("DROP TABLE eu_saved");
        }
        db->exec("UPDATE eu SET data_incep_activitate = '2010-01-15'");
    }
    // An asset commissioned after today.
    cleanRegister();
    db->exec("UPDATE tavur SET data_punere_funct = current_date + 10 WHERE nr_inv = 1");
    // Also depreciated and added to before that commissioning: 7 and 9.
    EXPECT_EQ(checksOf(runChecks()), (QList<int>{2, 7, 9}));
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(ConsistencyChecks, FailingQueryStopsAtItsCheck) {
    cleanRegister();
    addAsset("7", "2024-03-10", "2024-03-20", "2024-03-20", std::nullopt);
    addDepreciation("7", "2024-02-01");
    db->exec("ALTER TABLE tavur RENAME COLUMN data_pvr TO data_pvr_veche");
    const auto shown = runChecks();
    db->exec("ALTER TABLE tavur RENAME COLUMN data_pvr_veche TO data_pvr");
    // Check 3 showed its rows; check 4 failed and nothing ran after it.
    EXPECT_EQ(checksOf(shown), QList<int>{3});
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages[0].kind, kvo::MessageKind::Error);
    EXPECT_TRUE(services->messages[0].text.contains("data_pvr")) << services->messages[0].text.toStdString();
    EXPECT_EQ(frmTaVurVerifLogica_ui()->statusText(), TfrmTaVurVerifLogica_ui::checks()[3].status);
    EXPECT_FALSE(frmTaVurVerifLogica()->dsVerificare.isActive());
}

TEST_F(ConsistencyChecks, TwoYearsOfRunsLeaveNothingForChecks7And8) {
    emptyRegister();
    // Commissioned mid-month, on a month's first day and last day, one
    // exiting mid-life; the calendar starts in December 2023.
    addAsset("1", "2024-01-15", "2024-01-15", std::nullopt, std::nullopt);
    addAsset("2", "2024-03-01", "2024-03-01", std::nullopt, "2024-05-10");
    addAsset("3", "2024-01-31", "2024-01-31", std::nullopt, std::nullopt);
    addAsset("4", "2024-06-30", "2024-06-10", std::nullopt, "2025-02-28");
    db->exec("INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('2023-12-01', now(), 'KVO')");
    // The accounting leaves the two years open.
    db->exec("UPDATE aplicatie SET data_blocare = NULL, data_co = '2025-12-01' WHERE aplicatie = 'Contabilitate'");
    TfrmCalc_Amo* calc = frmCalc_Amo();
    calc->show();
    for (int i = 0; i < 24; ++i) calc->btnCalcul()->click();
    ASSERT_EQ(db->value("SELECT max(data_amo) FROM data_amo"), "2025-12-01");
    ASSERT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
    ASSERT_NE(db->value("SELECT count(*) FROM tav_amo"), "0");
    EXPECT_TRUE(runChecks().isEmpty());
    EXPECT_EQ(frmTaVurVerifLogica_ui()->statusText(), TfrmTaVurVerifLogica_ui::kMsgSfarsit);
}

// Its own copies of the databases: the demo register as loaded.
class ConsistencyChecksDemo : public ConsistencyChecks {};

TEST_F(ConsistencyChecksDemo, FromTheMenu) {
    kvo::screens::destroy("frmTaVurVerifLogica_ui");
    ASSERT_EQ(kvo::screens::screenForMenuKey("Verificare coerenta logica"), QStringLiteral("frmTaVurVerifLogica_ui"));
    TfrmMenuTavur menu;
    menu.openNode(QStringLiteral("Verificare coerenta logica"));
    auto* f = kvo::screens::existing<TfrmTaVurVerifLogica_ui>("frmTaVurVerifLogica_ui");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    runChecks();
    EXPECT_EQ(f->statusText(), TfrmTaVurVerifLogica_ui::kMsgSfarsit);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
}
