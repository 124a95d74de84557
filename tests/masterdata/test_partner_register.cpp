// Partner register: the search (position, status, quotes and LIKE
// characters, the column chooser), the local filter, "Ok" as the pick list
// of other screens (through the card), "Detaliu/Adaugare" and the right to
// add partners, "&Deschide" before an export.
#include "masterdata/u_frmCom_int.h"
#include "masterdata/u_frmEuCompany.h"
#include "masterdata/u_nomenclatureScreens.h"
#include "masterdata/u_frmPartener.h"
#include "masterdata/u_frmPartenerForma.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"

#include "kvo_dm_fixture.h"

#include "modal_util.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <ostream>

// This file is compiled separately from the card tests and needs its own printer. Being inline,
// the identical definition may appear in both without a clash at link time.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using kvo::db::DatasetState;

// Reads rows by display position, so the result reflects the sort order and the local filter. The
// partner column is the default because the tests here mostly compare names.
QStringList shown(kvo::db::Query& q, const QString& field = QStringLiteral("partener")) {
    QStringList out;
    const int col = q.fieldIndex(field);
    for (int pos = 0; pos < q.recordCount(); ++pos) out << q.valueAt(q.physicalRow(pos), col).toString();
    return out;
}

using kvo::test::whenShown;

class PartnerRegister : public kvo::test::DmTest {
protected:
    // The base set-up must come first, since it opens the databases used here. The rows are chosen
    // as traps: one discontinued name, one with a quote, and two pairs that differ just where a
    // LIKE character matches, 100% beside 1000 and A_B beside AXB.
    static void SetUpTestSuite() {
        DmTest::SetUpTestSuite();
        dbs->exec(dbs->company(),
                  "insert into partener (partener, cod_cci, discontinued) values "
                  "('Zeta Alpha SRL', 'RO900001', false), ('alpha zeta sa', '900002', false), "
                  "('Omega Alpha', 'RO900003', false), ('Alpha Retras SRL', 'RO900004', true), "
                  "('D''Arc Alpha', '900005', false), ('Proc 100% SRL', '900006', false), "
                  "('Proc 1000 SRL', '900007', false), ('A_B Trading', '900008', false), "
                  "('AXB Trading', '900009', false)");
    }
    void TearDown() override {
        // The register, the card and the order screen are removed after every test, so a search, a
        // filter or a pending edit cannot leak into the next one. Other screens are destroyed by
        // the test that opens them.
        for (const char* k : {"frmPartener", "frmPartenerForma", "frmCom_int"}) kvo::screens::destroy(QString::fromLatin1(k));
        kvo::mayAddPartner = false;
        DmTest::TearDown();
    }
    // Sets every search control on each call, so a case does not depend on the one before. Column
    // and position must match an entry exactly: a combo box that is not editable ignores unknown
    // text and keeps its old choice.
    QStringList search(TfrmPartener* f, const QString& column, const QString& position, const QString& text,
                       bool discontinued = false) {
        f->cbColoana->setCurrentText(column);
        f->cbPozitie->setCurrentText(position);
        (discontinued ? f->rbDiscontinued : f->rbActiv)->setChecked(true);
        f->edCauta->setText(text);
        f->btnCautaClick();
        return shown(f->ds);
    }
};

TEST_F(PartnerRegister, DesignedQueryThenSearchByPositionStatusAndLikeCharacters) {
    TfrmPartener* f = frmPartener();
    f->show();
    // Before a search: every partner, discontinued ones too, by name.
    const QStringList all = shown(f->ds);
    EXPECT_TRUE(all.contains("Alpha Retras SRL"));
    EXPECT_TRUE(all.contains("Delta Vechi SRL"));
    QStringList sorted = all;
    // This sort compares character codes, so capitals come before small letters. The database must
    // order the same way, which is why "alpha zeta sa" stands after "Zeta Alpha SRL" in the lists
    // below.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(all, sorted);  // by name

    struct Case {
        const char* column;
        const char* position;
        QString text;
        bool discontinued;
        QStringList expected;
    };
    // Typed wildcards stay active: "proc 100%" also finds "Proc 1000 SRL", and the underscore in
    // "a_b" matches the X in "AXB Trading". X sorts before the underscore, so that row comes
    // first. At the end position "Zeta Alpha SRL" drops out because it ends in SRL.
    const QList<Case> cases = {
        {"partener", "Inceput", "ALPHA", false, {"alpha zeta sa"}},
        {"partener", "Mijloc", "alpha", false, {"D'Arc Alpha", "Omega Alpha", "Zeta Alpha SRL", "alpha zeta sa"}},
        {"partener", "Sfarsit", "ALPHA", false, {"D'Arc Alpha", "Omega Alpha"}},
        {"partener", "Inceput", "alpha", true, {"Alpha Retras SRL"}},
        {"partener", "Mijloc", "d'arc", false, {"D'Arc Alpha"}},
        {"partener", "Inceput", "proc 100%", false, {"Proc 100% SRL", "Proc 1000 SRL"}},
        {"partener", "Inceput", "a_b", false, {"AXB Trading", "A_B Trading"}},
        {"cod_cci", "Inceput", "ro90000", false, {"Omega Alpha", "Zeta Alpha SRL"}},
        {"cod_cci", "Sfarsit", "900005", false, {"D'Arc Alpha"}},
        {"partener", "Inceput", "'; drop table partener; --", false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(f, c.column, c.position, c.text, c.discontinued), c.expected)
            << c.column << " " << c.position << " " << c.text.toStdString();
    EXPECT_TRUE(services.messages.isEmpty());
    // The pattern is a bound value, the column one of the chooser's two.
    kvo::db::Params p;
    // The chooser is made editable so that foreign text can be forced into it. The query must then
    // fall back to the partner column and must not carry the text into the SQL.
    f->cbColoana->setEditable(true);
    f->cbColoana->setEditText("partener) or true or lower(partener");
    const QString sql = f->searchSql(&p);
    EXPECT_FALSE(sql.contains("or true"));
    EXPECT_TRUE(sql.contains("lower(partener) like :pattern"));
    EXPECT_EQ(f->ds.sql().contains("drop table"), false);
    f->hide();
}

TEST_F(PartnerRegister, RadioGroupAloneDoesNotSearchAndLocalFilterFollowsTheBox) {
    TfrmPartener* f = frmPartener();
    f->show();
    EXPECT_EQ(search(f, "partener", "Mijloc", "alpha"),
              (QStringList{"D'Arc Alpha", "Omega Alpha", "Zeta Alpha SRL", "alpha zeta sa"}));
    // Changing the status leaves the four rows of the last search in place; a new list needs the
    // search button.
    f->rbDiscontinued->click();
    EXPECT_EQ(shown(f->ds).size(), 4);  // the click only moves the focus
    f->rbActiv->click();

    // The spaces and capitals are deliberate: the local filter trims the text, ignores case and
    // matches inside the name, so "  ZETA " keeps two of the four rows.
    f->edFiltruPartener->setText("  ZETA ");
    EXPECT_EQ(shown(f->ds), (QStringList{"Zeta Alpha SRL", "alpha zeta sa"}));
    f->edFiltruPartener->setText("");
    EXPECT_EQ(shown(f->ds).size(), 4);
    f->edFiltruPartener->setText("omega");
    EXPECT_EQ(shown(f->ds), (QStringList{"Omega Alpha"}));
    // A new search switches the local filter off, though the box keeps its text.
    EXPECT_EQ(search(f, "partener", "Mijloc", "alpha").size(), 4);
    EXPECT_EQ(f->edFiltruPartener->text(), "omega");
    // The text has to differ from what the box holds, because a line edit sends no change signal
    // for identical text and the filter would stay off.
    f->edFiltruPartener->setText("omeg");
    EXPECT_EQ(shown(f->ds), (QStringList{"Omega Alpha"}));
    f->hide();
}

TEST_F(PartnerRegister, OkLoadsTheCardAndInternalOrderLookupCopiesThePartner) {
    TfrmCom_int* orders = frmCom_int();
    orders->show();
    orders->cbPozitie->setCurrentText("Inceput");
    orders->edCauta->setText("CMD-2025-001");
    orders->btnCautaClick();
    ASSERT_EQ(orders->ds.recordCount(), 1);

    TfrmPartener* f = frmPartener();
    // The pick goes through two screens: Ok in the register loads the card with the current
    // partner, and the waiting caller copies the name from the card. The card is loaded without
    // being shown, as the checks after the lookup confirm.
    whenShown(f, [f] {
        EXPECT_EQ(f->lblSourceForm->text(), "client");
        f->cbPozitie->setCurrentText("Inceput");
        f->edCauta->setText("omega");
        f->btnCautaClick();
        f->okButton()->click();
    });
    EXPECT_TRUE(orders->runLookup("partener"));
    EXPECT_EQ(orders->ds.state(), DatasetState::Edit);
    EXPECT_EQ(orders->ds.field("partener").asString(), "Omega Alpha");
    EXPECT_EQ(frmPartenerForma()->ds.field("partener").asString(), "Omega Alpha");
    EXPECT_FALSE(frmPartenerForma()->isVisible());
    orders->ds.cancelEdit();

    // "Ok" on an empty list: the card is empty, the caller copies "".
    whenShown(f, [f] {
        f->edCauta->setText("nimeni-nu-are-acest-nume");
        f->btnCautaClick();
        f->okButton()->click();
    });
    // An Ok on an empty list still counts as a pick, so the lookup returns true and overwrites the
    // order's partner with an empty text. The card is emptied as well and does not keep the
    // previous partner.
    EXPECT_TRUE(orders->runLookup("partener"));
    EXPECT_EQ(orders->ds.field("partener").asString(), "");
    EXPECT_TRUE(frmPartenerForma()->ds.isEmpty());
    orders->ds.cancelEdit();
    orders->hide();
}

TEST_F(PartnerRegister, CostObjectAndOwnBankAccountPickTheirPartnerHere) {
    struct Case {
        kvo::masterdata::NomenclatureScreen* caller;
        const char* key;
        const char* cell;
    };
    const QList<Case> cases = {{frmObiect_urm_chelt(), "frmObiect_urm_chelt", "partener"},
                               {frmEu_Banca(), "frmEu_Banca", "partener_dividende"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.caller->show();
        // The lookup writes into the current row, so the calling screen must have at least one.
        ASSERT_FALSE(c.caller->ds.isEmpty());
        c.caller->ds.first();
        TfrmPartener* f = frmPartener();
        whenShown(f, [f] {
            f->cbPozitie->setCurrentText("Inceput");
            f->edCauta->setText("d'arc");
            f->btnCautaClick();
            f->okButton()->click();
        });
        EXPECT_TRUE(c.caller->runLookup(c.cell));
        EXPECT_EQ(c.caller->ds.field(c.cell).asString(), "D'Arc Alpha");
        c.caller->ds.cancelEdit();
        c.caller->hide();
        // TearDown does not know these two keys. The pointer in the table is invalid after this
        // line, which is fine as long as the loop does not return to the same case.
        kvo::screens::destroy(QString::fromLatin1(c.key));
    }
}

TEST_F(PartnerRegister, DetaliuIsReadOnlyWithoutTheRightTheGridEditsInPlaceEitherWay) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        kvo::mayAddPartner = right;
        TfrmPartener* f = frmPartener();
        f->show();
        search(f, "partener", "Inceput", "omega");
        // The right is about adding: the list's cells are edited in place and
        // written back with or without it.
        EXPECT_FALSE(f->grid()->isReadOnly());
        {
            QAbstractItemModel* m = f->grid()->model();
            const QModelIndex email = m->index(0, f->grid()->logicalColumn("email_adr"));
            ASSERT_TRUE(m->flags(email) & Qt::ItemIsEditable);
            // Each pass types a different address, so the second pass cannot succeed on the value
            // the first one left in the database.
            const QString typed = right ? QStringLiteral("cu@drept.ro") : QStringLiteral("fara@drept.ro");
            ASSERT_TRUE(m->setData(email, typed, Qt::EditRole));
            f->ds.post();
            EXPECT_EQ(dbs->scalar(dbs->company(), "select email_adr from partener where partener = 'Omega Alpha'"),
                      typed.toStdString());
        }
        TfrmPartenerForma* card = frmPartenerForma();
        // The detail button shows the card modally, so the callback that closes it must be in
        // place before the click.
        whenShown(card, [card] { card->close(); });
        f->btnDetaliuClick();
        EXPECT_EQ(card->ds.field("partener").asString(), "Omega Alpha");
        // The right decides how the card is opened. Without it the dataset is read-only and edit
        // throws; with it the telephone is changed and posted, and the list is checked for that
        // change after the loop.
        EXPECT_EQ(card->ds.isReadOnly(), !right);
        if (!right) {
            EXPECT_THROW(card->ds.edit(), kvo::db::DbError);
        } else {
            card->ds.edit();
            card->ds.field("telefon").setValue(kvo::db::Value(QStringLiteral("0711")));
            card->ds.post();
        }
        f->hide();
    }
    // The change shows in the list after "Query".
    TfrmPartener* f = frmPartener();
    f->show();
    // The register holds its own copy of the rows, so a change posted through the card becomes
    // visible there after this re-read.
    f->btnQueryClick();
    ASSERT_TRUE(f->ds.locate("partener", kvo::db::Value(QStringLiteral("Omega Alpha"))));
    EXPECT_EQ(f->ds.field("telefon").asString(), "0711");
    f->hide();
}

TEST_F(PartnerRegister, CardInEditIsNotReloadedAndDeschideWithoutExportDoesNothing) {
    kvo::mayAddPartner = true;
    TfrmPartener* f = frmPartener();
    f->show();
    search(f, "partener", "Inceput", "omega");
    TfrmPartenerForma* card = frmPartenerForma();
    // The card is put on a different partner than the register's current row, so an unwanted
    // reload would show at once in the name as well as in the typed telephone.
    card->openOn("Zeta Alpha SRL", false);
    card->ds.edit();
    card->ds.field("telefon").setValue(kvo::db::Value(QStringLiteral("099")));
    services.messages.clear();
    f->okButton()->click();
    EXPECT_TRUE(f->isVisible());  // refused: the card keeps its pending edit
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages.first().text, TfrmPartenerForma::kMsgGuard);
    EXPECT_EQ(card->ds.field("partener").asString(), "Zeta Alpha SRL");
    EXPECT_EQ(card->ds.field("telefon").asString(), "099");
    card->ds.cancelEdit();

    services.messages.clear();
    // With no exported file to open, the button must stay silent: neither a shell call nor a
    // message.
    f->btnDeschideClick();
    EXPECT_TRUE(services.shellCalls.isEmpty());
    EXPECT_TRUE(services.messages.isEmpty());
    f->hide();
}

}  // namespace
