// The grid over a real dataset: columns and formats, filters, sums, groups,
// editing, lookup cells, selection order, search, layouts and printing.
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_messages.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "grid_test_util.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kvo::grid;
using kvo::db::Connection;
using kvo::db::Decimal;
using kvo::db::Query;
using kvo::db::Value;

namespace {

class DbGridTest : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(),
                  "create table t_grid (id int primary key, den varchar(30), suma numeric(18,2), cant float8,"
                  " data date, moment timestamp, discontinued boolean, grupa varchar(10), zona varchar(15));"
                  "insert into t_grid select i,"
                  " case i % 4 when 0 then 'Abc' || i when 1 then 'abd' || i when 2 then 'Șurub' || i else 'xyz' || i end,"
                  " i * 1.25, i * 0.5, date '2025-01-01' + i, timestamp '2025-01-01 10:00' + i * interval '1 hour',"
                  " i % 10 = 0, 'G' || (i % 3), 'Z' from generate_series(1, 100) i;"
                  "update t_grid set suma = null where id = 7;");
        conn = new Connection(kvo::gridtest::settingsFor(dbs->company()));
    }
    static void TearDownTestSuite() {
        delete conn;
        DbSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        q = std::make_unique<Query>(conn, QStringLiteral("select * from t_grid order by id"));
        q->setUpdateTable("t_grid");
        q->setKeyFields({"id"});
        q->open();
        grid = std::make_unique<DbGrid>();
        grid->resize(900, 500);
        grid->setDataset(q.get());
        messages.clear();
        setGridMessageHook([this](QWidget*, GridMessage kind, const QString& text) {
            messages << text;
            return kind == GridMessage::Question;
        });
    }
    void TearDown() override {
        setGridMessageHook({});
        grid.reset();
        q.reset();
    }
    QString display(int row, const QString& field) {
        return grid->model()->index(row, grid->logicalColumn(field)).data().toString();
    }

    static Connection* conn;
    std::unique_ptr<Query> q;
    std::unique_ptr<DbGrid> grid;
    QStringList messages;
};

Connection* DbGridTest::conn = nullptr;

}  // namespace

TEST_F(DbGridTest, DesignedColumnsFormatsAndHiddenFields) {
    GridColumn suma("suma", "Suma", ColumnKind::Number);
    suma.displayFormat = "#,##0.00";
    GridColumn den("den", "Denumire");
    den.readOnly = true;
    grid->setColumns({den, suma, {"data", "Data"}, {"discontinued", "Inactiv"}});
    EXPECT_EQ(grid->visibleFields(), (QStringList{"den", "suma", "data", "discontinued"}));
    EXPECT_FALSE(grid->isColumnVisible("cant"));
    EXPECT_EQ(grid->columnCaption("den"), "Denumire");

    // Row 79 is id 80: 100.00, 2025-03-22, discontinued.
    EXPECT_EQ(display(79, "suma"), "100.00");
    EXPECT_EQ(display(0, "suma"), "1.25");
    EXPECT_EQ(display(6, "suma"), "");  // null
    EXPECT_EQ(display(79, "data"), "22.03.2025");
    const QModelIndex flag = grid->model()->index(79, grid->logicalColumn("discontinued"));
    EXPECT_EQ(flag.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(flag.data(Qt::DisplayRole).toString(), "");
    EXPECT_FALSE(grid->model()->index(0, grid->logicalColumn("den")).flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->model()->index(0, grid->logicalColumn("suma")).flags() & Qt::ItemIsEditable);

    // A reopened dataset keeps the arrangement the operator made.
    grid->moveColumn("data", 0);
    grid->setColumnWidth("den", 177);
    q->close();
    q->open();
    EXPECT_EQ(grid->visibleFields(), (QStringList{"data", "den", "suma", "discontinued"}));
    EXPECT_EQ(grid->columnWidth("den"), 177);
}

TEST_F(DbGridTest, FilterSlotsCombineAndSwitchOffInTheFilterBar) {
    grid->setInactiveFilter();
    EXPECT_EQ(q->recordCount(), 90);  // every tenth row is retired
    grid->setQuickFilter("den", "AB");  // case-insensitive prefix: Abc.. and abd..
    EXPECT_EQ(q->recordCount(), 45);
    EXPECT_EQ(grid->filterText(), "discontinued = false and den like 'AB%'");

    // The filter bar carries one check box per slot.
    auto* box = grid->findChild<QCheckBox*>("filterSlot_" + DbGrid::kInactiveSlot);
    ASSERT_NE(box, nullptr);
    box->setChecked(false);
    EXPECT_FALSE(grid->isFilterSlotEnabled(DbGrid::kInactiveSlot));
    EXPECT_EQ(q->recordCount(), 50);

    grid->setQuickFilter("den", QString::fromUtf8("șU"));  // non-ASCII, other case
    EXPECT_EQ(q->recordCount(), 25);
    grid->setQuickFilter("den", "");  // a bare "%": everything
    EXPECT_EQ(q->recordCount(), 100);

    grid->clearFilters();
    EXPECT_EQ(q->recordCount(), 100);
    EXPECT_TRUE(grid->filterText().isEmpty());
}

TEST_F(DbGridTest, FilterRowAppliesAsTheOperatorTypes) {
    grid->setFilterRowVisible(true);
    QLineEdit* ed = grid->header()->filterEditor(grid->logicalColumn("den"));
    ASSERT_NE(ed, nullptr);
    QTest::keyClicks(ed, "xY");
    ASSERT_TRUE(kvo::gridtest::waitFor([&] { return q->recordCount() == 25; }, 3000));
    QTest::keyClicks(ed, "z9");
    grid->applyPendingFilter();
    EXPECT_EQ(q->recordCount(), 3);  // xyz91, xyz95, xyz99
    // Numbers and dates compare as values.
    grid->setFilterRowText("den", "");
    grid->setFilterRowText("suma", "12.50");
    EXPECT_EQ(q->recordCount(), 1);
    grid->setFilterRowText("suma", "");
    grid->setFilterRowText("data", "11.01.2025");
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->field("id").asInt(), 10);
    grid->setFilterRowText("data", "");
    EXPECT_EQ(q->recordCount(), 100);
}

TEST_F(DbGridTest, FooterAndGroupSumsFollowTheFilter) {
    grid->setColumnFormat("suma", "#,##0.00");
    grid->setFooterVisible(true);
    grid->addFooterSummary("suma", SummaryKind::Sum, "#,##0.00");
    grid->addFooterSummary("id", SummaryKind::Count);
    // 1.25 * (5050 - 7)
    EXPECT_EQ(grid->footerValue("suma"), Value(Decimal::fromString(u"6303.75")));
    EXPECT_EQ(grid->footerText("suma"), "6,303.75");
    EXPECT_EQ(grid->footerText("id"), "100");
    grid->setInactiveFilter();
    EXPECT_EQ(grid->footerText("suma"), "5,616.25");  // less 1.25 * 550

    grid->setGroupFields({"grupa"});
    grid->addGroupSummary("suma", SummaryKind::Sum, "#,##0.00");
    GridModel* m = grid->model();
    ASSERT_TRUE(m->isGrouped());
    QStringList headers, footers;
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->rowKind(r) == RowKind::GroupHeader) headers << m->index(r, 0).data(GridModel::GroupTextRole).toString();
        if (m->rowKind(r) == RowKind::GroupFooter) footers << m->index(r, grid->logicalColumn("suma")).data().toString();
    }
    EXPECT_EQ(headers, (QStringList{"grupa : G0", "grupa : G1", "grupa : G2"}));
    ASSERT_EQ(footers.size(), 3);
    // G0: ids divisible by 3 and not by 10: 1.25 * (1683 - 3*(10+20+...+90)/... ) computed by the server
    const QString g0 = QString::fromStdString(dbs->scalar(
        dbs->company(), "select to_char(sum(suma), 'FM999G990D00') from t_grid where grupa = 'G0' and not discontinued"));
    EXPECT_EQ(footers[0], g0);
    EXPECT_EQ(m->rowCount(), 90 + 3 + 3);
    // Collapsing a group hides its rows but keeps its footer.
    m->setGroupCollapsed(0, true);
    EXPECT_EQ(m->rowCount(), 90 + 3 + 3 - 30);
    EXPECT_EQ(m->rowKind(1), RowKind::GroupFooter);
}

TEST_F(DbGridTest, EditingPostsWhenTheGridLeavesTheRow) {
    const int col = grid->logicalColumn("den");
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(2, col), "nou"));
    EXPECT_EQ(q->state(), kvo::db::DatasetState::Edit);
    EXPECT_EQ(display(2, "den"), "nou");  // the edited value shows before the post
    EXPECT_EQ(dbs->scalar(dbs->company(), "select den from t_grid where id = 3"), "xyz3");
    grid->view()->setCurrentIndex(grid->model()->index(5, col));
    EXPECT_EQ(q->state(), kvo::db::DatasetState::Browse);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select den from t_grid where id = 3"), "nou");

    // A refused value keeps the row in edit and reports the database's text.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(5, col), QString(40, QChar('x'))) ||
                !messages.isEmpty());
    EXPECT_FALSE(grid->postPending());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("den")) << messages.last().toStdString();
    q->cancelEdit();

    // Check boxes write Booleans.
    const QModelIndex flag = grid->model()->index(0, grid->logicalColumn("discontinued"));
    ASSERT_TRUE(grid->model()->setData(flag, Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(grid->postPending());
    EXPECT_EQ(dbs->scalar(dbs->company(), "select discontinued from t_grid where id = 1"), "t");
}

TEST_F(DbGridTest, LookupButtonTellsWhichColumnAsked) {
    grid->setColumns({{"id"}, {"den"}, {"zona", "Zona", ColumnKind::Lookup}, {"grupa", "Grupa", ColumnKind::Lookup}});
    grid->show();
    QSignalSpy spy(grid.get(), &DbGrid::lookupRequested);
    GridView* v = grid->view();
    const QModelIndex cell = grid->model()->index(3, grid->logicalColumn("grupa"));
    v->scrollTo(cell);
    const QRect button = GridDelegate::lookupButtonRect(v->visualRect(cell));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "grupa");
    EXPECT_EQ(q->field("id").asInt(), 4);  // the grid moved to the row of the cell
    EXPECT_FALSE(v->isEditing());  // no editor opened
}

TEST_F(DbGridTest, EditorsFollowTheColumnKind) {
    Query zone(conn, QStringLiteral("select * from (values ('Z1'), (null), ('Z2')) v(z)"));
    zone.open();
    GridColumn grupa("grupa", "Grupa", ColumnKind::Combo);
    grupa.comboItems = QStringList{"G0", "G1"};
    GridColumn zona("zona", "Zona", ColumnKind::Combo);
    zona.comboSource = &zone;
    zona.comboField = "z";
    grid->setColumns({{"id"}, {"den"}, grupa, zona});
    auto* delegate = qobject_cast<GridDelegate*>(grid->view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    };
    QWidget parent;
    const QModelIndex g = grid->model()->index(4, grid->logicalColumn("grupa"));
    std::unique_ptr<QWidget> ed(delegate->createEditor(&parent, {}, g));
    auto* combo = qobject_cast<QComboBox*>(ed.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(items(combo), (QStringList{"G0", "G1"}));
    delegate->setEditorData(combo, g);
    EXPECT_EQ(combo->currentText(), "G2");  // id 5: 'G' || 5 % 3
    combo->setCurrentIndex(1);
    delegate->setModelData(combo, grid->model(), g);
    ASSERT_TRUE(grid->postPending());
    EXPECT_EQ(dbs->scalar(dbs->company(), "select grupa from t_grid where id = 5"), "G1");

    const QModelIndex z = grid->model()->index(0, grid->logicalColumn("zona"));
    ed.reset(delegate->createEditor(&parent, {}, z));
    ASSERT_NE(qobject_cast<QComboBox*>(ed.get()), nullptr);
    EXPECT_EQ(items(qobject_cast<QComboBox*>(ed.get())), (QStringList{"Z1", "Z2"}));  // nulls left out

    // a text cell takes no more characters than the field holds
    ed.reset(delegate->createEditor(&parent, {}, grid->model()->index(0, grid->logicalColumn("den"))));
    ASSERT_NE(qobject_cast<QLineEdit*>(ed.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(ed.get())->maxLength(), 30);
}

TEST_F(DbGridTest, MultiSelectionRemembersTheOrder) {
    grid->setMultiSelect(true);
    QItemSelectionModel* sel = grid->view()->selectionModel();
    sel->clearSelection();
    const auto pick = [&](int row) {
        sel->select(grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    pick(5);
    pick(2);
    pick(9);
    EXPECT_EQ(grid->selectedPhysicalRows(), (QList<int>{5, 2, 9}));
    sel->select(grid->model()->index(2, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    pick(0);
    QList<int> ids;
    for (const Value& v : grid->selectedValues("id")) ids << v.toInt();
    EXPECT_EQ(ids, (QList<int>{6, 10, 1}));
}

TEST_F(DbGridTest, IncrementalSearchAndNavigator) {
    EXPECT_TRUE(grid->searchNext("den", QString::fromUtf8("șurub1")));
    EXPECT_EQ(q->field("id").asInt(), 10);  // Șurub10 comes first after id 1
    EXPECT_TRUE(grid->searchNext("den", QString::fromUtf8("ȘURUB1"), false));
    EXPECT_EQ(q->field("id").asInt(), 14);
    EXPECT_FALSE(grid->searchNext("den", "nimic"));
    EXPECT_EQ(q->field("id").asInt(), 14);
    EXPECT_EQ(grid->view()->currentIndex().row(), 13);

    // Typing in a read-only grid searches the current column.
    grid->setReadOnly(true);
    grid->show();
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(grid->model()->index(0, grid->logicalColumn("den")));
    QTest::keyClicks(grid->view(), "xyz5");
    EXPECT_EQ(q->field("id").asInt(), 51);

    DbNavigator* nav = grid->navigator();
    nav->setVisibleButtons(DbNavigator::Navigation | DbNavigator::Refresh);
    EXPECT_FALSE(nav->button(DbNavigator::Insert)->isVisibleTo(nav));
    EXPECT_EQ(nav->recordText(), "Inregistrarea 51 din 100");
    EXPECT_TRUE(nav->trigger(DbNavigator::Last));
    EXPECT_EQ(grid->view()->currentIndex().row(), 99);
    EXPECT_EQ(nav->recordText(), "Inregistrarea 100 din 100");
}

TEST_F(DbGridTest, LayoutRoundTripMismatchAndUnreadableBytes) {
    grid->setColumns({{"id"}, {"den"}, {"suma"}, {"data"}});
    grid->moveColumn("data", 1);
    grid->setColumnWidth("den", 150);
    grid->setColumnVisible("suma", false);
    grid->setInactiveFilter();
    grid->setFilterSlotEnabled(DbGrid::kInactiveSlot, false);
    grid->setFilterRowVisible(true);
    grid->setFilterRowText("den", "abd");
    grid->setSortFields({{"suma", true}});
    grid->setFooterVisible(true);
    grid->addFooterSummary("suma", SummaryKind::Sum, "#,##0.00");
    const QByteArray saved = grid->saveLayout();

    DbGrid other;
    other.setDataset(q.get());
    ASSERT_TRUE(other.restoreLayout(saved));
    EXPECT_EQ(other.visibleFields(), (QStringList{"id", "data", "den"}));
    EXPECT_EQ(other.columnWidth("den"), 150);
    EXPECT_TRUE(other.hasFilterSlot(DbGrid::kInactiveSlot));
    EXPECT_FALSE(other.isFilterSlotEnabled(DbGrid::kInactiveSlot));
    EXPECT_EQ(other.filterRowText("den"), "abd");
    EXPECT_EQ(other.header()->filterText(other.logicalColumn("den")), "abd");
    EXPECT_EQ(other.sortFields(), (QList<SortField>{{"suma", true}}));
    EXPECT_EQ(other.footerSummaries().size(), 1);
    EXPECT_EQ(q->recordCount(), 25);

    // A layout made for another shape of the dataset applies what still matches.
    q->close();
    q->setSql("select id, den, 1 as extra, data from t_grid order by id");
    q->open();
    ASSERT_TRUE(other.restoreLayout(saved));
    EXPECT_EQ(other.visibleFields(), (QStringList{"id", "data", "den", "extra"}));  // extra: not named, stays

    // Unreadable bytes change nothing.
    const QByteArray before = other.saveLayout();
    for (const QByteArray& bad : {QByteArray("garbage"), QByteArray("{\"x\":1}"), QByteArray("\x00\x01\x02", 3),
                                  QByteArray("{\"kvoGridLayout\":1,\"columns\":[{\"width\":3}]}"),
                                  QByteArray("{\"kvoGridLayout\":1,\"filters\":[{\"name\":\"a\",\"conditions\":[{\"field\":\"x\",\"op\":\"??\"}]}]}")}) {
        EXPECT_FALSE(other.restoreLayout(bad)) << bad.toStdString();
    }
    EXPECT_EQ(other.saveLayout(), before);
}

TEST_F(DbGridTest, FitColumnsAndPrintToPdf) {
    grid->setColumns({{"id"}, {"den"}, {"suma"}});
    grid->setColumnWidth("den", 10);
    grid->fitColumns();
    EXPECT_GT(grid->columnWidth("den"), 40);
    grid->setFooterVisible(true);
    grid->addFooterSummary("suma", SummaryKind::Sum, "#,##0.00");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("grid.pdf");
    ASSERT_TRUE(grid->printToPdf(pdf, "frmAnaliza_Valoare_Inventar_si_Amortizari"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4) == "%PDF");
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    if (p.waitForStarted(5000) && p.waitForFinished(30000)) {
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains("frmAnaliza_Valoare_Inventar_si_Amortizari"));
        EXPECT_TRUE(text.contains("6,303.75"));
        EXPECT_TRUE(text.contains("Pagina 2"));
    }
    EXPECT_FALSE(grid->printToPdf(dir.filePath("nu/exista/x.pdf"), "x"));
}

TEST_F(DbGridTest, HeaderAndFooterMenus) {
    const auto trigger = [](QMenu* m, const QString& text) {
        for (QAction* a : m->actions())
            if (a->text() == text) {
                a->trigger();
                return true;
            }
        return false;
    };
    std::unique_ptr<QMenu> m(grid->headerMenu(grid->logicalColumn("grupa")));
    ASSERT_TRUE(trigger(m.get(), "Grupeaza dupa coloana"));
    EXPECT_EQ(grid->groupFields(), QStringList{"grupa"});
    m.reset(grid->headerMenu(grid->logicalColumn("grupa")));
    ASSERT_TRUE(trigger(m.get(), "Anuleaza gruparea dupa coloana"));
    EXPECT_TRUE(grid->groupFields().isEmpty());
    m.reset(grid->headerMenu(grid->logicalColumn("den")));
    ASSERT_TRUE(trigger(m.get(), "Sortare descrescatoare"));
    EXPECT_EQ(grid->sortFields(), (QList<SortField>{{"den", true}}));
    EXPECT_EQ(q->sortOrder().size(), 1);
    EXPECT_EQ(q->field("den").asString(), "abd1");  // the current row stays current
    m.reset(grid->headerMenu(grid->logicalColumn("cant")));
    ASSERT_TRUE(trigger(m.get(), "Ascunde coloana"));
    EXPECT_FALSE(grid->isColumnVisible("cant"));

    grid->setColumnFormat("suma", "#,##0.00");
    m.reset(grid->footerMenu(grid->logicalColumn("suma")));
    ASSERT_TRUE(trigger(m.get(), "Suma"));
    EXPECT_EQ(grid->footerText("suma"), "6,303.75");
    m.reset(grid->footerMenu(grid->logicalColumn("suma")));
    ASSERT_TRUE(trigger(m.get(), "Fara"));
    EXPECT_TRUE(grid->footerSummaries().isEmpty());
}
