// The transfer notes on the real database: the search (one row per line,
// the first show's dates, "Editeaza"), a new note's defaults, the asset pick
// and the destination pickers, the work-point right, both prints with their
// refusals and the listing date (the page read back with pdftotext), the
// listing date cleared, a line deleted after another operator's delete, the
// close guard, and the menu node.
#include "fixedassets/u_frmFisaTaVur.h"
#include "fixedassets/u_frmListe_Intr_TaVur.h"
#include "fixedassets/u_frmTaVur_Cauta.h"
#include "fixedassets/u_frm_Doc_Bt_Tav.h"
#include "fixedassets/u_frm_Doc_Bt_Tav_cauta.h"

#include "core/app/u_frmMenuTavur.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_nomenclature.h"

#include "fake_chooser.h"
#include "fake_report_service.h"
#include "kvo_dm_fixture.h"
#include "pdf_readback.h"
#include "report_suite_test.h"
#include "modal_util.h"
#include "pg_session.h"
#include "printed_pages.h"
#include "test_db.h"

#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>
#include <ostream>

// Drives the transfer-note screens the way an operator does, against a real PostgreSQL database,
// and checks what they show, print and store. Setup lays the same assets and notes down for each
// test through a separate session, `db`, which later reads back what the screens committed.
// Messages, questions, report runs and shell calls go to fake services: a test queues the answers
// or installs a handler, acts, then reads what was recorded. Modal dialogs are answered by a
// handler registered before the call that opens them. The screens are shared instances that
// outlive a test, so setup has to reset them. PrintTo makes gtest show a QString as quoted text in
// a failed comparison.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::db::DatasetState;
using kvo::test::PgSession;
using kvo::test::whenShown;

namespace {

// The same day twice, as text for SQL parameters and as a QDate for the widgets; the two must be
// changed together. Setup deletes the notes from this day on, so a test that posts notes has to
// date them here or later for them to be cleared.
const char* kDay = "2031-01-15";
const QDate kQDay(2031, 1, 15);

}  // namespace

// State that a test may leave behind is reset in SetUp rather than in TearDown, so a test that
// stops at a failed ASSERT does not spoil the next one.
class TransferNotes : public kvo::test::ReportSuiteTest {
protected:
    // The chooser is handed over by address and is a static member, so it outlives the single
    // fixtures, and a `code` set later in locationList is seen through the same pointer.
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        kvo::setReportContext(&chooser);
    }
    // Resets the fakes, the rows, the open screens and the work-point right, in that order. The
    // rows must be written in the order notes out, assets out, assets in, headers in, lines in,
    // because the database refuses a line without its header or asset.
    void SetUp() override {
        services->clear();
        services->questionAnswers.clear();
        // Handlers installed by the tests capture locals by reference; one left in place would run
        // on variables that no longer exist.
        services->onReportRun = nullptr;
        services->reportAnswer = nullptr;
        db = std::make_unique<PgSession>(dbs->conninfo(dbs->company()));
        // Notes go before assets: deleting a header takes its lines along, while an asset still
        // named by a line cannot be deleted. The open-ended date also catches the February and
        // March notes of the last test if it stopped before its own cleanup.
        db->exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND data_doc >= $1::date", {kDay});
        // Three assets of our own: 120 (value 1,000.00, additions 200.00 and
        // 300.00, depreciation 150.00), 121 and 122.
        db->exec("DELETE FROM tavur WHERE nr_inv IN (120, 121, 122)");
        // The number arrives as text and serves twice, as the key and inside the name, so asset
        // 120 is called "Utilaj 120", the text that labels and printed pages are searched for. The
        // three assets start with identical place fields.
        for (const char* nr : {"120", "121", "122"})
            db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni,"
                     " data_sf_amortizare, val_initiala, stare_tav, sursa_tav, tara, cod_locm, respons_tav,"
                     " com_int, loc_chelt_postcalc, eu_punct_lucru)"
                     " VALUES ($1::numeric, 'Utilaj ' || $1, '2.1.24', '2', '2024-01-10', 96, '2032-01-10', 1000.00,"
                     " 'Activ', 'Achizitie', 'RO', 'A1', 'Ionescu Ion', 'CMD-7', 'Productie', 'Sediu Bucuresti')",
                     {nr});
        // Two additions against one depreciation row are a useful trap for the print query:
        // joining both tables directly and then summing would count the 150.00 twice and give
        // 1,200.00 instead of 1,350.00.
        db->exec("INSERT INTO valad (nr_inv, data_adaug, val_adaug, da_nu_calcul_amortizare, da_nu_reevaluare)"
                 " VALUES (120, '2024-05-01', 200.00, true, false), (120, '2024-06-01', 300.00, true, false)");
        db->exec("INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, tip_amo) VALUES (120, '2024-02-01', 150.00, 'Liniara')");
        // Note N3 with three lines, note N0 without lines.
        db->exec("INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, emitent, operator) VALUES"
                 " ($1::date, 'BT_Tav', 'N3', 'Sediu Bucuresti', 'KVO', 'KVO'),"
                 " ($1::date, 'BT_Tav', 'N0', 'Sediu Bucuresti', 'KVO', 'KVO')",
                 {kDay});
        // Writing these lines already moves the three assets from A1 to B1, through the rule in
        // the database. The other destinations stay empty, so the person, internal order, cost
        // place and work point keep their entry values.
        for (const char* nr : {"120", "121", "122"})
            db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest)"
                     " VALUES ($1::date, 'BT_Tav', 'N3', $2::numeric, 'A1', 'B1')",
                     {kDay, nr});
        // A screen that does not exist yet is skipped, since the cast of a null pointer gives
        // null.
        for (const char* w : {"frm_Doc_Bt_Tav", "frm_Doc_Bt_Tav_cauta"})
            if (auto* s = qobject_cast<QWidget*>(kvo::screens::existingInstance(w))) {
                // The note's datasets may still hold rows of the previous test that were just
                // deleted above. The lines are closed before the header they belong to.
                if (auto* n = qobject_cast<Tfrm_Doc_Bt_Tav*>(s)) {
                    n->dsDoc_bt_tav.close();
                    n->dsDoc.close();
                }
                s->hide();
            }
        // A global that WorkPointRightGuardsTheHeaderOnly switches off and does not switch back
        // on.
        kvo::mayChangeWorkPoint = true;
    }
    void TearDown() override { db.reset(); }

    // The search on our day, positioned on note `nr`, then "Editeaza".
    Tfrm_Doc_Bt_Tav* openNote(const QString& nr) {
        Tfrm_Doc_Bt_Tav_cauta* s = frm_Doc_Bt_Tav_cauta();
        s->show();
        // The dates are set after show(), because the first show puts today in both boxes and
        // would overwrite them.
        s->deDataIncep()->setDate(kQDay);
        s->deDataSf()->setDate(kQDay);
        s->cauta();
        EXPECT_TRUE(s->dsCauta.locate(QStringLiteral("nr_doc"), kvo::db::Value(nr)));
        EXPECT_TRUE(s->editeaza());
        return frm_Doc_Bt_Tav();
    }
    // Gives the text "null" for a note without a listing date, so that both outcomes compare as
    // strings. It reads through the test's own session and therefore sees a stamp once the screen
    // has committed it.
    std::string listed(const std::string& nr) {
        return db->value("SELECT coalesce(data_listare::text, 'null') FROM doc WHERE tip_doc = 'BT_Tav'"
                         " AND data_doc = $1::date AND nr_doc = $2",
                         {kDay, nr});
    }
    static QString pdfText(const QString& file) { return kvo::test::pdfText(file); }

    // Accepts the pick list `key` on its row whose `column` is `value`.
    static void answerPick(const QString& key, const QString& column, const QString& value) {
        QDialog* picker = kvo::masterdata::pickListScreen(key);
        ASSERT_NE(picker, nullptr);
        auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(picker);
        // Captured by copy, since the parameters are gone by the time the picker shows.
        whenShown(picker, [=] {
            EXPECT_TRUE(source->pickedRow()->locate(column, kvo::db::Value(value))) << value.toStdString();
            picker->accept();
        });
    }
    // The asset search of the line's "Nr. inventar" answered with asset `nr`.
    static void answerAsset(int nr) {
        // The asset search hands over the current row of the asset card's dataset, so choosing an
        // asset means positioning the card, which stays hidden.
        TfrmTaVur_Cauta* search = frmTaVur_Cauta();
        whenShown(search, [search, nr] {
            TfrmFisaTaVur* card = frmFisaTaVur();
            // The transfer rule changes the asset's place inside the database, behind the card's
            // back. Without the refresh the new line would take its source from the old row.
            card->dsTaVur.refresh();
            EXPECT_TRUE(card->dsTaVur.locate("nr_inv", kvo::db::Value(nr)));
            search->accept();
        });
    }
    // The place of asset 120 as the card shows it: place of work, person,
    // internal order, cost place, work point.
    static QStringList cardPlace() {
        // Reads the edit boxes and not the table, so it also shows that the card displays what the
        // rule wrote. The order of the five texts is the one the expected lists use.
        TfrmFisaTaVur* card = frmFisaTaVur();
        // An open dataset is read again, because the place may have been changed by a note line
        // since it was opened.
        if (card->dsTaVur.isActive())
            card->dsTaVur.refresh();
        else
            card->dsTaVur.open();
        EXPECT_TRUE(card->dsTaVur.locate("nr_inv", kvo::db::Value(120)));
        QStringList out;
        for (const char* f : {"cod_locm", "respons_tav", "com_int", "loc_chelt_postcalc", "eu_punct_lucru"})
            out << card->edit(QString::fromLatin1(f))->text();
        return out;
    }
    // The location list "TaVurInvLD" restricted to one place of work: the
    // printed page's text.
    QString locationList(const QString& locm) {
        // Runs the list through its own screen and catches the page in the report handler. A test
        // asks for two places in turn to see the asset appear in one and vanish from the other.
        chooser.code = QStringLiteral("TaVurInvLD");
        TfrmListe_Intr_TaVur* l = frmListe_Intr_TaVur();
        l->configureForCode(chooser.code);
        // The screen is reused between calls, so the place selected by the previous call has to be
        // dropped first.
        l->lstFiltru->clearSelection();
        for (int i = 0; i < l->lstFiltru->count(); ++i)
            if (l->lstFiltru->item(i)->text() == locm) l->lstFiltru->item(i)->setSelected(true);
        // The whole year covers all the days used here: 15 January, 1 February and 1 March 2031.
        l->setPeriod(QDate(2031, 1, 1), QDate(2031, 12, 31));
        QString text;
        // The handler writes into the local `text` by reference, which is why it is removed again
        // before the function returns.
        services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            text = kvo::test::recordPage(p, page).text;
        };
        l->runOk();
        services->onReportRun = nullptr;
        return text;
    }

    std::unique_ptr<PgSession> db;
    inline static kvo::test::FakeChooser chooser{QStringLiteral("Mijloace Fixe")};
};

// Needs a search screen that has not been shown before in this process: later shows keep the
// dates, and setup hides the screen without resetting them.
TEST_F(TransferNotes, SearchListsOneRowPerLineAndEditeazaOpensTheWholeNote) {
    Tfrm_Doc_Bt_Tav_cauta* s = frm_Doc_Bt_Tav_cauta();
    // The first show proposes today for both dates.
    s->show();
    EXPECT_EQ(s->deDataIncep()->date(), QDate::currentDate());
    EXPECT_EQ(s->deDataSf()->date(), QDate::currentDate());
    s->deDataIncep()->setDate(kQDay);
    s->deDataSf()->setDate(kQDay);
    s->btnCauta()->click();
    ASSERT_EQ(s->dsCauta.recordCount(), 4);  // three lines of N3, one row of N0
    int n3 = 0;
    for (s->dsCauta.first(); !s->dsCauta.eof(); s->dsCauta.next()) {
        if (s->dsCauta.field("nr_doc").asString() == QLatin1String("N3")) {
            ++n3;
            EXPECT_EQ(s->dsCauta.field("den_locm_dest").asString(), QStringLiteral("Birouri administratie"));
        } else {
            // A note without lines still gets its row in the search, with the asset columns null;
            // otherwise N0 could not be found and opened.
            EXPECT_TRUE(s->dsCauta.field("nr_inv").isNull());
        }
    }
    EXPECT_EQ(n3, 3);
    // The dates are kept by the next show.
    s->hide();
    s->show();
    EXPECT_EQ(s->deDataSf()->date(), kQDay);

    // "Editeaza" on the second line of N3: the note with its three lines.
    s->dsCauta.locate(QStringList{"nr_doc", "nr_inv"}, {kvo::db::Value(QStringLiteral("N3")), kvo::db::Value(121)});
    s->btnEditeaza()->click();
    Tfrm_Doc_Bt_Tav* n = frm_Doc_Bt_Tav();
    EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(n->edit("nr_doc")->text(), QStringLiteral("N3"));
    EXPECT_EQ(n->dsDoc_bt_tav.recordCount(), 3);
    // The search stood on asset 121, yet the label names 120: the chosen row selects the note, and
    // the note opens on its first line.
    EXPECT_EQ(n->lblDenTav()->text(), QStringLiteral("Utilaj 120"));
    EXPECT_EQ(n->lblDenLocmSursa()->text(), QStringLiteral("Atelier productie"));

    // Nothing searched: the message, the note stays closed.
    n->cautareClick();
    EXPECT_FALSE(n->isVisible());
    // Closing the result set is what makes the state "nothing searched"; hiding the screen would
    // leave the old rows available to editeaza().
    s->dsCauta.close();
    services->clear();
    EXPECT_FALSE(s->editeaza());
    EXPECT_EQ(services->texts(), QStringList{Tfrm_Doc_Bt_Tav_cauta::kMsgCautati});
}

TEST_F(TransferNotes, NewNoteTakesTodayTheOperatorAndTheNextNumber) {
    // Any existing note will do here; it opens the header dataset that Insert works on.
    Tfrm_Doc_Bt_Tav* n = openNote("N0");
    // Read before the insert, so the expectation cannot depend on what the insert does to the
    // counter. The counter is kept per kind of document and year: a last number of 41 gives
    // "BT42", and a year without a row gives 0 + 1, so "BT1".
    const std::string next = db->value("SELECT coalesce(max(ultim_nr_doc), 0) + 1 FROM contor_nr_doc"
                                       " WHERE tip_doc = 'BT_Tav' AND an = extract(year FROM current_date)");
    ASSERT_TRUE(n->navDoc()->trigger(kvo::grid::DbNavigator::Insert));
    EXPECT_EQ(n->dsDoc.field("data_doc").asDate(), QDate::currentDate());
    EXPECT_EQ(n->dsDoc.field("tip_doc").asString(), QStringLiteral("BT_Tav"));
    EXPECT_EQ(n->dsDoc.field("nr_doc").asString(), QStringLiteral("BT") + QString::fromStdString(next));
    EXPECT_EQ(n->dsDoc.field("emitent").asString(), QStringLiteral("KVO"));
    EXPECT_EQ(n->dsDoc.field("operator").asString(), QStringLiteral("KVO"));
    EXPECT_EQ(n->dsDoc.field("eu_punct_lucru").asString(), kvo::workPoint.toString());
    // Unposted: the note does not close, neither print runs.
    services->clear();
    EXPECT_FALSE(n->closeQuery());
    n->printClick();
    EXPECT_EQ(services->texts(), (QStringList{"Tastati Commit sau RollBack..", Tfrm_Doc_Bt_Tav::kMsgExecutatiCommit}));
    EXPECT_TRUE(services->reportRuns.isEmpty());
    // Dropping the new note matters: it carries today's date, and setup deletes notes from kDay
    // on.
    n->dsDoc.cancelEdit();
    EXPECT_TRUE(n->closeQuery());
}

TEST_F(TransferNotes, PickingAnAssetFillsTheSourceAndLeavesTheDestination) {
    Tfrm_Doc_Bt_Tav* n = openNote("N3");
    // All five place fields get values that differ from setup and from the B1 that N3 gave, so a
    // source copied from stale data or from the line itself would fail below.
    db->exec("UPDATE tavur SET cod_locm = 'C1', respons_tav = 'Popescu Maria', eu_punct_lucru = 'Punct lucru Cluj',"
             " com_int = 'CMD-9', loc_chelt_postcalc = 'Vanzari' WHERE nr_inv = 120");
    ASSERT_TRUE(n->dsDoc_bt_tav.locate("nr_inv", kvo::db::Value(122)));
    TfrmTaVur_Cauta* search = frmTaVur_Cauta();
    whenShown(search, [search] {
        TfrmFisaTaVur* card = frmFisaTaVur();
        EXPECT_FALSE(card->isVisible());
        card->dsTaVur.refresh();
        card->dsTaVur.locate("nr_inv", kvo::db::Value(120));
        search->accept();
    });
    ASSERT_TRUE(n->pickAsset());
    kvo::db::Query& l = n->dsDoc_bt_tav;
    // The pick fills the line but leaves it unposted, so the operator can still add destinations
    // or cancel.
    EXPECT_EQ(l.state(), DatasetState::Edit);
    EXPECT_EQ(l.field("nr_inv").asString(), QStringLiteral("120"));
    EXPECT_EQ(l.field("cod_locm_sursa").asString(), QStringLiteral("C1"));
    EXPECT_EQ(l.field("respons_tav_sursa").asString(), QStringLiteral("Popescu Maria"));
    EXPECT_EQ(l.field("eu_punct_lucru_sursa").asString(), QStringLiteral("Punct lucru Cluj"));
    EXPECT_EQ(l.field("com_int_sursa").asString(), QStringLiteral("CMD-9"));
    EXPECT_EQ(l.field("loc_chelt_postcalc_sursa").asString(), QStringLiteral("Vanzari"));
    EXPECT_EQ(l.field("cod_locm_dest").asString(), QStringLiteral("B1"));  // unchanged
    EXPECT_TRUE(l.field("respons_tav_dest").isNull());
    EXPECT_EQ(n->lblDenTav()->text(), QStringLiteral("Utilaj 120"));
    EXPECT_EQ(n->lblDenLocmSursa()->text(), QStringLiteral("Birou Cluj"));
    // The line has to be cancelled: N3 already has a line for asset 120, and the key of the lines
    // allows an asset once per note.
    l.cancelEdit();

    // Cancelled: nothing changes.
    whenShown(search, [search] { search->reject(); });
    EXPECT_FALSE(n->pickAsset());
    // Browse shows that a cancelled search does not even put the line into edit.
    EXPECT_EQ(l.state(), DatasetState::Browse);
}

TEST_F(TransferNotes, WorkPointRightGuardsTheHeaderOnly) {
    Tfrm_Doc_Bt_Tav* n = openNote("N3");
    // Stays off until the end of the test, so the line's destination below is changed by an
    // operator without the right.
    kvo::mayChangeWorkPoint = false;
    EXPECT_FALSE(n->pickHeaderWorkPoint());
    EXPECT_EQ(services->texts(), QStringList{Tfrm_Doc_Bt_Tav::kMsgFaraDreptPunct});
    // The refusal comes before the header is touched, so there is nothing to cancel.
    EXPECT_EQ(n->dsDoc.state(), DatasetState::Browse);

    QDialog* picker = kvo::masterdata::pickListScreen(QStringLiteral("frmEu_punct_lucru"));
    ASSERT_NE(picker, nullptr);
    auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(picker);
    QString chosen;
    whenShown(picker, [&] {
        source->pickedRow()->locate("eu_punct_lucru", kvo::db::Value(QStringLiteral("Punct lucru Cluj")));
        // Taken from the row the picker really stands on, so a failed locate shows up in the
        // comparison after the pick.
        chosen = source->pickedRow()->field("eu_punct_lucru").asString();
        picker->accept();
    });
    ASSERT_TRUE(n->pickDestination(QStringLiteral("eu_punct_lucru_dest")));
    EXPECT_EQ(chosen, QStringLiteral("Punct lucru Cluj"));
    EXPECT_EQ(n->dsDoc_bt_tav.field("eu_punct_lucru_dest").asString(), chosen);
    ASSERT_TRUE(n->postLine());
    // Asset 120, because the note opened on its first line and nothing has moved the cursor since.
    EXPECT_EQ(db->value("SELECT eu_punct_lucru_dest FROM doc_bt_tav WHERE nr_doc = 'N3' AND nr_inv = 120"),
              "Punct lucru Cluj");
}

TEST_F(TransferNotes, PrintRefusesUnpostedOrEmptyNotes) {
    // The three ways to be refused: the header in edit, a line in edit, and a posted note without
    // lines. `prepare` brings the freshly opened note into that state.
    const struct {
        const char* note;
        std::function<void(Tfrm_Doc_Bt_Tav*)> prepare;
        QString message;
    } cases[] = {
        {"N3", [](Tfrm_Doc_Bt_Tav* n) { n->dsDoc.edit(); }, Tfrm_Doc_Bt_Tav::kMsgExecutatiCommit},
        {"N3", [](Tfrm_Doc_Bt_Tav* n) { n->dsDoc_bt_tav.edit(); }, Tfrm_Doc_Bt_Tav::kMsgExecutatiCommit},
        {"N0", [](Tfrm_Doc_Bt_Tav*) {}, Tfrm_Doc_Bt_Tav::kMsgNimicDeListat},
    };
    for (const auto& c : cases) {
        Tfrm_Doc_Bt_Tav* n = openNote(c.note);
        c.prepare(n);
        services->clear();
        n->printClick();
        EXPECT_EQ(services->texts(), QStringList{c.message}) << c.note;
        EXPECT_TRUE(services->reportRuns.isEmpty());
        EXPECT_EQ(listed(c.note), "null");
        // The edit is dropped before the next case opens its note through the same screen, which
        // refuses to close while something is unposted.
        if (n->dsDoc.state() != DatasetState::Browse) n->dsDoc.cancelEdit();
        if (n->dsDoc_bt_tav.state() != DatasetState::Browse) n->dsDoc_bt_tav.cancelEdit();
    }
}

TEST_F(TransferNotes, PrintShowsTheRestToDepreciateAndStampsOnlyWhenThePageCameOut) {
    Tfrm_Doc_Bt_Tav* n = openNote("N3");
    // The page fails: no stamp, the message.
    services->onReportRun = [](kvo::report::ReportProject&, const QString&, kvo::report::Destination) {
        throw kvo::report::ReportError(QStringLiteral("Imprimanta nu raspunde"));
    };
    n->printClick();
    EXPECT_EQ(services->texts(), QStringList{"Imprimanta nu raspunde"});
    EXPECT_EQ(listed("N3"), "null");
    // Checked on the screen as well as in the table, since the dataset could hold a date that was
    // not written.
    EXPECT_TRUE(n->dsDoc.field("data_listare").isNull());

    // The page comes out: read it back.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bt.pdf"));
    QString page;
    int rows = 0;
    services->clear();
    // The row count and the PDF are taken inside the run, while the project and its data
    // connection are at hand.
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& name, kvo::report::Destination) {
        page = name;
        rows = p.dataConnection(QStringLiteral("RvDSCPrint_Bt_Tav"))->recordCount();
        p.renderToPdf(name, pdf);
    };
    n->printClick();
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
    ASSERT_EQ(services->reportRuns.size(), 1);
    EXPECT_TRUE(services->reportRuns[0].projectFile.endsWith(QStringLiteral("Rv_BT_Tav.rav")));
    EXPECT_EQ(page, QStringLiteral("Rv_BT_Tav"));
    // One row per line of N3. Asset 120 has two additions, so an unsummed join would print it
    // twice and give 4.
    EXPECT_EQ(rows, 3);
    EXPECT_NE(listed("N3"), "null");
    EXPECT_FALSE(n->dsDoc.field("data_listare").isNull());  // the screen shows the new date
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Bon de transfer mijloace fixe"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Utilaj 120")));
    // 1,000.00 + 200.00 + 300.00 - 150.00
    EXPECT_TRUE(text.contains(QStringLiteral("1.350,00")) || text.contains(QStringLiteral("1,350.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Atelier productie")));

    // The print data alone, to the cent.
    kvo::db::Query q(&dmKvo->pgConn, Tfrm_Doc_Bt_Tav::printSql());
    // Date, kind and number together identify a note; the number alone may repeat on another day.
    q.setParam("data_doc", kQDay).setParam("tip_doc", QStringLiteral("BT_Tav")).setParam("nr_doc", QStringLiteral("N3"));
    q.open();
    ASSERT_TRUE(q.locate("nr_inv", kvo::db::Value(120)));
    EXPECT_EQ(q.field("val_adaug").asDecimal().toString(2), QStringLiteral("500.00"));
    EXPECT_EQ(q.field("val_amortiz").asDecimal().toString(2), QStringLiteral("150.00"));
    // 1000.00 + 500.00 - 150.00 = 1350.00, compared as decimal text so no rounding can hide a
    // difference of a cent.
    EXPECT_EQ(q.field("rest_amortizat").asDecimal().toString(2), QStringLiteral("1350.00"));
}

TEST_F(TransferNotes, PrintJavaStampsOnlyAfterTheServiceAnswered) {
    Tfrm_Doc_Bt_Tav* n = openNote("N3");
    // A line being edited.
    n->dsDoc_bt_tav.edit();
    n->printJavaClick();
    EXPECT_EQ(services->texts(), QStringList{"Tastati Commit sau RollBack.."});
    EXPECT_FALSE(services->messages[0].hourglass);  // the operator reads it without the hourglass
    EXPECT_TRUE(services->reportCalls.isEmpty());
    n->dsDoc_bt_tav.cancelEdit();

    // The report service (a fake one on a loopback port) answers a fault:
    // its text, no stamp.
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Sends the received document into a directory of this test, so that its absence can be
    // checked after the empty answer.
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    kvo::fake::FakeReportService service;
    service.start();
    const QString oldAddress = kvo::reportServerAddress;
    kvo::reportServerAddress = service.hostAndPort();
    services->clear();
    service.setFault(QStringLiteral("Raportul rTaVurBt nu exista pe server"));
    n->printJavaClick();
    // ASSERT, because the next line indexes the first message.
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("Raportul rTaVurBt nu exista pe server")))
        << services->messages[0].text.toStdString();
    EXPECT_TRUE(services->shellCalls.isEmpty());
    EXPECT_EQ(listed("N3"), "null");
    // The failed call must also take its hourglass away, or the application would keep showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // An answer without a document: said so, nothing opened, no stamp.
    services->clear();
    service.clearFault();
    service.setNilResult(true);
    n->printJavaClick();
    // Switched off again so that the third request gets a document.
    service.setNilResult(false);
    EXPECT_EQ(services->texts(), QStringList{TfrmProcedures::kMsgNoDocument});
    EXPECT_TRUE(services->shellCalls.isEmpty());
    EXPECT_FALSE(QFile::exists(tmp.filePath("rTaVurBt.pdf")));
    EXPECT_EQ(listed("N3"), "null");

    // The document comes back: opened, then stamped.
    services->clear();
    service.clearFault();
    n->printJavaClick();
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
    ASSERT_EQ(service.requests().size(), 3);  // the fault, the empty answer, this one
    EXPECT_EQ(service.requests().last().reportName, QStringLiteral("rTaVurBt"));
    EXPECT_TRUE(service.requests().last().body.contains("N3"));
    // The fake records the opening of the document instead of starting a viewer.
    ASSERT_EQ(services->shellCalls.size(), 1);
    EXPECT_EQ(services->shellCalls[0].verb, QStringLiteral("open"));
    EXPECT_NE(listed("N3"), "null");
    // The address is a global read by later report calls, so it goes back to its old value before
    // the fake service stops.
    kvo::reportServerAddress = oldAddress;
    service.stop();
    qputenv("TMPDIR", oldTmp);

    // Clearing the date: No keeps it, Yes clears it.
    services->clear();
    // Answers are queued before the click that asks. The stamp written by the successful print
    // above is what the two answers act on.
    services->questionAnswers << false;
    n->stergeDataListareClick();
    EXPECT_EQ(services->questions.size(), 1);
    EXPECT_EQ(services->questions[0].text, Tfrm_Doc_Bt_Tav::kMsgStergeDataListare);
    EXPECT_NE(listed("N3"), "null");
    services->questionAnswers << true;
    n->stergeDataListareClick();
    EXPECT_EQ(listed("N3"), "null");
    EXPECT_TRUE(n->dsDoc.field("data_listare").isNull());
}

TEST_F(TransferNotes, DeletingALineDeletesTheSelectedOneAfterAnotherOperatorsDelete) {
    Tfrm_Doc_Bt_Tav* n = openNote("N3");
    ASSERT_TRUE(n->dsDoc_bt_tav.locate("nr_inv", kvo::db::Value(121)));
    // The screen still shows 120, 121, 122 with the cursor on the second row, while the table now
    // holds 121, 122. Deleting by position would hit 122; deleting by key removes 121 and leaves
    // 122.
    db->exec("DELETE FROM doc_bt_tav WHERE nr_doc = 'N3' AND nr_inv = 120");  // another operator
    services->questionAnswers << true;
    EXPECT_TRUE(n->deleteLine());
    // Lets pending events run before the screen's row count is read.
    QApplication::processEvents();
    EXPECT_EQ(db->value("SELECT string_agg(nr_inv::text, ',' ORDER BY nr_inv) FROM doc_bt_tav WHERE nr_doc = 'N3'"),
              "122");
    EXPECT_EQ(n->dsDoc_bt_tav.recordCount(), 1);

    // A line that is already gone: said so, nothing else deleted.
    db->exec("INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv) VALUES ($1::date, 'BT_Tav', 'N3', 121)", {kDay});
    // Makes the screen show both 121 and 122 before 122 disappears behind it.
    n->dsDoc_bt_tav.refresh();
    ASSERT_TRUE(n->dsDoc_bt_tav.locate("nr_inv", kvo::db::Value(122)));
    db->exec("DELETE FROM doc_bt_tav WHERE nr_doc = 'N3' AND nr_inv = 122");
    services->clear();
    services->questionAnswers << true;
    EXPECT_FALSE(n->deleteLine());
    QApplication::processEvents();
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("nu mai exista")));
    EXPECT_EQ(db->value("SELECT string_agg(nr_inv::text, ',') FROM doc_bt_tav WHERE nr_doc = 'N3'"), "121");
    // Even though the delete failed, the screen drops the vanished line and shows the one that is
    // left.
    EXPECT_EQ(n->dsDoc_bt_tav.recordCount(), 1);
}

TEST_F(TransferNotes, TheMenuNodeOpensTheSearch) {
    ASSERT_EQ(kvo::screens::screenForMenuKey("Transferuri"), QStringLiteral("frm_Doc_Bt_Tav_cauta"));
    TfrmMenuTavur menu;
    menu.openNode(QStringLiteral("Transferuri"));
    EXPECT_TRUE(frm_Doc_Bt_Tav_cauta()->isVisible());
    // Opening the node also leaves the search dataset open, so the operator arrives at a list and
    // not at an empty form.
    EXPECT_TRUE(frm_Doc_Bt_Tav_cauta()->dsCauta.isActive());
}

TEST_F(TransferNotes, LeavingTheHeaderPostsIt) {
    Tfrm_Doc_Bt_Tav* n = openNote("N3");
    // Qt delivers keyboard focus within the active window, and this test depends on focus entering
    // and leaving a box.
    QApplication::setActiveWindow(n);
    n->edit("obs_txt")->setFocus();
    QApplication::processEvents();
    // Typed key by key over the old text: the first key puts the header into
    // edit and the box keeps every key where it was typed.
    n->edit("obs_txt")->selectAll();
    QTest::keyClicks(n->edit("obs_txt"), QStringLiteral("Mutare hala"));
    EXPECT_EQ(n->edit("obs_txt")->text(), QStringLiteral("Mutare hala"));
    EXPECT_EQ(n->dsDoc.state(), DatasetState::Edit);
    // Moving the focus to the lines is the whole trigger: no button is pressed, yet the header is
    // posted and the text is in the table.
    n->gridLinii()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(n->dsDoc.state(), DatasetState::Browse);
    EXPECT_EQ(db->value("SELECT obs_txt FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'N3'"), "Mutare hala");
}

TEST_F(TransferNotes, NotesTypedOnTheScreenMoveTheAssetAndTheLaterOneDeletedMovesItBack) {
    // Asset 120 sits in B1 after N3 of 15.01.2031 (its setup).
    ASSERT_EQ(cardPlace(), (QStringList{"B1", "Ionescu Ion", "CMD-7", "Productie", "Sediu Bucuresti"}));
    Tfrm_Doc_Bt_Tav* n = openNote("N0");

    // A note typed as the operator does: header, asset, destination pickers.
    struct Destination {
        const char *field, *picker, *column, *value;
    };
    // Each pick is armed just before the call that opens its dialog. A failed ASSERT inside leaves
    // the lambda, not the test.
    auto typeNote = [&](const QDate& day, const std::vector<Destination>& destinations) {
        ASSERT_TRUE(n->navDoc()->trigger(kvo::grid::DbNavigator::Insert));
        n->dsDoc.field("data_doc").setValue(day);
        // The header must be in the database before the line is posted, since a line without its
        // note is refused.
        ASSERT_TRUE(n->postHeader());
        answerAsset(120);
        ASSERT_TRUE(n->pickAsset());
        for (const Destination& d : destinations) {
            answerPick(d.picker, d.column, QString::fromUtf8(d.value));
            ASSERT_TRUE(n->pickDestination(d.field));
        }
        ASSERT_TRUE(n->postLine()) << services->texts().join(" | ").toStdString();
    };
    // 01.02.2031: to C1, with Popescu Maria.
    typeNote(QDate(2031, 2, 1), {{"cod_locm_dest", "frmLocm", "cod_locm", "C1"},
                                 {"respons_tav_dest", "frmRespons_tav", "respons_tav", "Popescu Maria"}});
    EXPECT_EQ(cardPlace(), (QStringList{"C1", "Popescu Maria", "CMD-7", "Productie", "Sediu Bucuresti"}));
    EXPECT_TRUE(locationList("C1").contains(QStringLiteral("Utilaj 120")));
    EXPECT_FALSE(locationList("B1").contains(QStringLiteral("Utilaj 120")));
    // The number came from the counter, so it is looked up by its day for the comparison at the
    // end.
    const std::string firstNote = db->value("SELECT nr_doc FROM doc_bt_tav WHERE nr_inv = 120 AND data_doc = '2031-02-01'");

    // A later note of 01.03.2031 takes it to A1 and to the Cluj work point;
    // its source is where the first note left it.
    typeNote(QDate(2031, 3, 1), {{"cod_locm_dest", "frmLocm", "cod_locm", "A1"},
                                 {"eu_punct_lucru_dest", "frmEu_punct_lucru", "eu_punct_lucru", "Punct lucru Cluj"}});
    // Shows that the second note took its source from the place the first one gave, and not from
    // the entry place A1.
    EXPECT_EQ(db->value("SELECT cod_locm_sursa || '|' || respons_tav_sursa FROM doc_bt_tav"
                        " WHERE nr_inv = 120 AND data_doc = '2031-03-01'"),
              "C1|Popescu Maria");
    // The second note names no person, so the one from the February note stays.
    EXPECT_EQ(cardPlace(), (QStringList{"A1", "Popescu Maria", "CMD-7", "Productie", "Punct lucru Cluj"}));
    EXPECT_TRUE(locationList("A1").contains(QStringLiteral("Utilaj 120")));
    EXPECT_FALSE(locationList("C1").contains(QStringLiteral("Utilaj 120")));

    // The later note's line deleted on the screen: back to the first note.
    services->clear();
    services->questionAnswers << true;
    ASSERT_TRUE(n->deleteLine()) << services->texts().join(" | ").toStdString();
    QApplication::processEvents();
    // Two different ways back: the place of work returns to C1 because the February line still
    // gives it, while no remaining line moves the work point, so that returns to its entry value.
    EXPECT_EQ(cardPlace(), (QStringList{"C1", "Popescu Maria", "CMD-7", "Productie", "Sediu Bucuresti"}));
    EXPECT_TRUE(locationList("C1").contains(QStringLiteral("Utilaj 120")));
    EXPECT_FALSE(locationList("A1").contains(QStringLiteral("Utilaj 120")));
    // The card's "Transferuri" tab agrees: the two notes left, the last one's destination is the asset's place.
    TfrmFisaTaVur* card = frmFisaTaVur();
    // Closed and opened again so the tab reads the lines as they are after the delete.
    card->dsDoc_bt_tav.close();
    card->dsDoc_bt_tav.open();
    // The line of N3 and the February line; the March note still has its header but no line.
    ASSERT_EQ(card->dsDoc_bt_tav.recordCount(), 2);
    card->dsDoc_bt_tav.last();
    EXPECT_EQ(card->dsDoc_bt_tav.field("nr_doc").asString().toStdString(), firstNote);
    EXPECT_EQ(card->dsDoc_bt_tav.field("cod_locm_dest").asString(), QStringLiteral("C1"));
    // Removes both headers, the March one included, which has no line left to be found by.
    db->exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND data_doc IN ('2031-02-01', '2031-03-01')");
}
