// The asset code-table screens on the real database: record labels, the
// classification search, the group's account pairs, producers as partners,
// the parent-type picker at full width, the active methods, and the close
// guard that keeps a half-typed key from being handed back.
#include "fixedassets/u_assetNomenclatures.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "masterdata/u_nomenclatureScreens.h"

#include "platform/grid/db_grid.h"

#include "kvo_dm_fixture.h"

#include "modal_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <ostream>

// GoogleTest finds this overload for a QString argument, so a failed comparison prints the quoted
// text itself.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::db::DatasetState;
using kvo::fixedassets::AssetPickScreen;

namespace {

using kvo::test::whenShown;

// The half-typed row test compares the whole message list with this text, so a changed wording, a
// missing message or a second one fails it.
const QString kGuard = QStringLiteral("Apasati Commit sau RollBack..");

}  // namespace

// SetUp clears nothing but the recorded messages. Rows written through exec stay for the later
// tests, and so does a screen's state, which is why tests undo their rows and hide the screens
// they showed.
class AssetPickers : public kvo::test::DmSuiteTest {
protected:
    // The screens are destroyed before the base class tears the suite down, so none of them
    // outlives what the base class releases.
    static void TearDownTestSuite() {
        kvo::fixedassets::destroyAssetPickScreens();
        kvo::masterdata::destroyNomenclatureScreens();
        DmSuiteTest::TearDownTestSuite();
    }
    // Clearing first means messages() returns just what the current test caused.
    void SetUp() override { services->clear(); }
    static void exec(const QString& sql) { dbs->exec(dbs->company(), sql.toStdString()); }
    // The value comes back as text whatever its SQL type, so a count needs toInt() before it is
    // compared with a record count.
    static QString scalar(const QString& sql) {
        return QString::fromStdString(dbs->scalar(dbs->company(), sql.toStdString()));
    }
    // The lookup key is the class name without its first character: "TfrmTip_amo" is asked for as
    // "frmTip_amo". Pass the full name with its leading T, or the wrong character is cut off.
    static AssetPickScreen* screen(const QString& className) {
        return kvo::screens::instance<AssetPickScreen>(className.mid(1));
    }
    QStringList messages() const { return services->texts(); }
};

TEST_F(AssetPickers, RecordLabels) {
    // A null label text marks a screen that must have no record label at all. The others are
    // compared exactly, so the double blank in "Inreg.1  din 3" and the trailing blank in "Inreg.1
    // " matter.
    const struct {
        const char* cls;
        const char* first;
        const char* second;
    } cases[] = {
        {"TfrmStare_tav", "Inreg.1  din 3", "Inreg.2  din 3"},
        {"TfrmSursa_tav", "Inreg.1  din 3", "Inreg.2  din 3"},
        {"TfrmRespons_tav", "Inreg.1 ", "Inreg.2 "},
        {"TfrmProducator", nullptr, nullptr},
        {"TfrmTip_tavur", nullptr, nullptr},
        {"TfrmTip_tavur_sup", nullptr, nullptr},
    };
    for (const auto& k : cases) {
        AssetPickScreen* s = screen(k.cls);
        s->show();
        if (!k.first) {
            EXPECT_EQ(s->recordLabel(), nullptr) << k.cls;
        } else {
            // ASSERT leaves the test here, because the lines below dereference the label.
            ASSERT_NE(s->recordLabel(), nullptr) << k.cls;
            s->ds.first();
            EXPECT_EQ(s->recordLabel()->text(), k.first) << k.cls;
            // Moving the cursor must be enough to renumber the label; nothing else is called
            // between the two checks.
            s->ds.next();
            EXPECT_EQ(s->recordLabel()->text(), k.second) << k.cls;
        }
        EXPECT_FALSE(s->grid()->hasFilterSlot(kvo::grid::DbGrid::kInactiveSlot)) << k.cls;
        s->hide();
    }
}

TEST_F(AssetPickers, ClassificationSearchMatchesAnywhereOnEnterOrTheImage) {
    // "Cabane" holds "ab" in the middle of the word, which makes this the one row that the name
    // searches below expect.
    exec("INSERT INTO cod_clas VALUES ('9.9.1', 12, 6, 24, 'Cabane si baraci', false)");
    auto* s = static_cast<TfrmCod_Clas*>(screen("TfrmCod_Clas"));
    s->show();
    // Counted after the insert, so the added row is part of the full list that an empty search
    // must bring back.
    const int all = scalar("select count(*) from cod_clas").toInt();
    EXPECT_EQ(s->cbCautare()->currentText(), "Den_cod_clas");
    // " ab " and "AB" must both find the one row, so surrounding blanks and letter case do not
    // count. The empty texts come first and last to show that a search with no text lists
    // everything, also after a narrower one.
    const struct {
        const char* column;
        const char* text;
        bool enter;
        int rows;
    } cases[] = {
        {"Den_cod_clas", "", true, all},
        {"Den_cod_clas", " ab ", true, 1},
        {"Den_cod_clas", "AB", false, 1},
        {"Cod_clas", "2.2", false, 1},
        {"Cod_clas", "", false, all},
    };
    for (const auto& k : cases) {
        s->cbCautare()->setCurrentText(k.column);
        s->edCautare()->setText(k.text);
        if (k.enter) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the search result can be checked at
            // once without running the event loop.
            QApplication::sendEvent(s->edCautare(), &press);
        } else {
            s->imgCauta()->click();
        }
        EXPECT_EQ(s->ds.recordCount(), k.rows) << k.column << " " << k.text;
        EXPECT_TRUE(s->isVisible());  // Enter searched; it did not press OK
    }
    // The last search calls cauta() directly and checks which row was found, where the table above
    // checks only how many.
    s->cbCautare()->setCurrentText("Den_cod_clas");
    s->edCautare()->setText("ab");
    s->cauta();
    s->ds.first();
    EXPECT_EQ(s->ds.field("cod_clas").asString(), "9.9.1");
    s->hide();
    exec("DELETE FROM cod_clas WHERE cod_clas = '9.9.1'");
}

TEST_F(AssetPickers, GroupAccountButtonFillsOnlyItsPair) {
    AssetPickScreen* g = screen("TfrmGr_tav");
    g->show();
    ASSERT_TRUE(g->ds.locate("gr_tav", QStringLiteral("1")));
    auto* conta = kvo::masterdata::nomenclatureScreen("TfrmConta");
    // The handler is registered before runLookup, which comes back only once the account screen
    // has been answered.
    whenShown(conta, [conta] {
        // The account screen may still carry filters that would hide the wanted row from locate.
        conta->grid()->clearFilters();
        // Both columns are needed to name an account, since conta repeats under different conts:
        // the group row itself holds 6811 / 01 and 212 / 01.
        conta->ds.locate(QStringList({"conts", "conta"}), {QStringLiteral("2131"), QStringLiteral("2131.01")});
        conta->okButton()->click();
    });
    EXPECT_TRUE(g->runLookup("conta_cr_amo"));
    // The lookup writes into the row but does not post it, so cancelEdit below is enough to
    // restore the group.
    EXPECT_EQ(g->ds.state(), DatasetState::Edit);
    EXPECT_EQ(g->ds.field("conts_cr_amo").asString(), "2131");
    EXPECT_EQ(g->ds.field("conta_cr_amo").asString(), "2131.01");
    // The other two pairs must keep the values they had before the lookup.
    EXPECT_EQ(g->ds.field("conts_db_amo").asString(), "6811");
    EXPECT_EQ(g->ds.field("conta_db_amo").asString(), "01");
    EXPECT_EQ(g->ds.field("conts_db_tav").asString(), "212");
    EXPECT_EQ(g->ds.field("conta_db_tav").asString(), "01");
    g->ds.cancelEdit();
    g->hide();
}

TEST_F(AssetPickers, AProducerAddedHereIsAnActivePartnerFlaggedAsProducer) {
    AssetPickScreen* p = screen("TfrmProducator");
    p->show();
    // The new partner is not deleted afterwards, so the check is relative to this count and not to
    // a fixed number.
    const int before = p->ds.recordCount();
    p->ds.append();
    p->ds.field("producator").setValue(QStringLiteral("Producator Nou SRL"));
    p->ds.post();
    // Only the name was typed, so both flags must have been supplied on the way to the table. They
    // are read by SQL, not from the screen's own dataset.
    EXPECT_EQ(scalar("select discontinued::text || ' ' || da_nu_producator::text from partener "
                     "where partener = 'Producator Nou SRL'"),
              "false true");
    p->hide();
    p->show();
    EXPECT_EQ(p->ds.recordCount(), before + 1);
    p->hide();
}

TEST_F(AssetPickers, ParentTypeIsHandedBackWhole) {
    // Ninety characters are long enough to show a cut anywhere between the picker, the field and
    // the column.
    const QString longType = QString(90, QLatin1Char('T'));
    exec("INSERT INTO tip_tavur VALUES ('" + longType + "', NULL)");
    AssetPickScreen* t = screen("TfrmTip_tavur");
    t->show();
    ASSERT_TRUE(t->ds.locate("tip_tavur", QStringLiteral("Calculatoare")));
    AssetPickScreen* sup = screen("TfrmTip_tavur_sup");
    whenShown(sup, [sup, longType] {
        sup->ds.locate("tip_tavur", longType);
        sup->okButton()->click();
    });
    EXPECT_TRUE(t->runLookup("tip_tavur_sup"));
    EXPECT_EQ(t->ds.field("tip_tavur_sup").asString(), longType);
    t->ds.post();
    // The field check above sees only the dataset; the length read from the table proves that the
    // post did not shorten the value either.
    EXPECT_EQ(scalar("select length(tip_tavur_sup) from tip_tavur where tip_tavur = 'Calculatoare'"), "90");
    // The parent is put back before the long type is deleted, so no row still names it at that
    // moment.
    exec("UPDATE tip_tavur SET tip_tavur_sup = 'Echipamente' WHERE tip_tavur = 'Calculatoare'");
    exec("DELETE FROM tip_tavur WHERE tip_tavur = '" + longType + "'");
    t->hide();
}

TEST_F(AssetPickers, MethodsListOnlyActiveOnesAndAreReadAgainOnlyByQuery) {
    AssetPickScreen* m = screen("TfrmTip_amo");
    m->show();
    EXPECT_EQ(m->ds.recordCount(), 2);
    // Degresiva must not be found, so the two rows counted above are the active methods alone.
    EXPECT_FALSE(m->ds.locate("tip_amo", QStringLiteral("Degresiva")));
    EXPECT_TRUE(m->grid()->isReadOnly());
    m->hide();
    // The false in the second column makes the method an active one, so it has to appear as soon
    // as the list is read again.
    exec("INSERT INTO tip_amo VALUES ('Noua', false)");
    m->show();
    EXPECT_EQ(m->ds.recordCount(), 2);  // opened only when closed
    // The query button reads the table again, and the count goes from 2 to 3.
    m->queryButton()->click();
    EXPECT_EQ(m->ds.recordCount(), 3);
    m->hide();
    exec("DELETE FROM tip_amo WHERE tip_amo = 'Noua'");
}

TEST_F(AssetPickers, AHalfTypedRowKeepsEveryEditableScreenOpen) {
    for (const QString& cls : kvo::fixedassets::assetPickClassNames()) {
        if (cls == "TfrmTip_amo") continue;  // read-only
        AssetPickScreen* s = screen(cls);
        s->show();
        // SetUp runs once per test and not once per screen, so the messages are cleared here for
        // each class.
        services->clear();
        s->ds.append();
        s->okButton()->click();
        EXPECT_TRUE(s->isVisible()) << cls.toStdString();
        EXPECT_EQ(messages(), QStringList{kGuard}) << cls.toStdString();
        // With the pending row dropped, the same button closes the screen as accepted, which shows
        // that the unposted row alone was holding it open.
        s->ds.cancelEdit();
        s->okButton()->click();
        EXPECT_FALSE(s->isVisible()) << cls.toStdString();
        EXPECT_EQ(s->result(), QDialog::Accepted) << cls.toStdString();
    }
}
