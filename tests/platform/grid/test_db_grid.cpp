// The grid over a real dataset: columns and formats, filters, sums, groups,
// editing, lookup cells, selection order, search, layouts and printing; one
// field in two columns, pick-list and picker cells, the record label.
#include "platform/db/errors.h"
#include "platform/db/like_matcher.h"
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/display_format.h"
#include "platform/grid/grid_export.h"
#include "platform/grid/grid_messages.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "grid_test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyledItemDelegate>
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

// A screen's datasets go before its grids (members before child widgets):
// the grid lets it go, grouped or not, and takes a dataset again.
TEST_F(DbGridTest, ADatasetDestroyedBeforeItsGridLetsTheGridGo) {
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "plain");
        if (grouped) grid->setGroupFields({"grupa"});
        q.reset();
        EXPECT_EQ(grid->dataset(), nullptr);
        SetUp();
    }
    EXPECT_EQ(grid->model()->rowCount(), 100);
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

    // The quick filter alone: the other slots go.
    grid->setInactiveFilter();
    grid->setOnlyQuickFilter("den", "AB");
    EXPECT_EQ(q->recordCount(), 50);
    EXPECT_EQ(grid->filterText(), "den like 'AB%'");
    grid->setOnlyQuickFilter("suma", "");  // a number column: "%" takes every row, null or not
    EXPECT_EQ(q->recordCount(), 100);

    grid->clearFilters();
    EXPECT_EQ(q->recordCount(), 100);
    EXPECT_TRUE(grid->filterText().isEmpty());
}

// A screen's search opens its dataset again on another statement: the rows
// come through the same filter, layout and filter bar, in one reset of the
// views; a statement that fails leaves the dataset closed and the grid empty.
TEST_F(DbGridTest, ReopenedOnAnotherStatementKeepsFilterLayoutAndBar) {
    grid->setInactiveFilter();
    grid->setQuickFilter("den", "ab");  // Abc.. and abd..
    grid->moveColumn("data", 0);
    grid->setColumnWidth("den", 177);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the boxes of the slots before
    auto* box = grid->findChild<QCheckBox*>("filterSlot_" + DbGrid::kInactiveSlot);
    ASSERT_NE(box, nullptr);
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy opened(q.get(), &Query::opened);
    QSignalSpy closed(q.get(), &Query::closed);

    q->reopen("select * from t_grid where id > 50 order by id");
    // 13 Abc (3 of them retired: 60, 80, 100) and 12 abd from id 51 on.
    EXPECT_EQ(q->recordCount(), 22);
    EXPECT_EQ(display(0, "den"), "Abc52");
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(closed.count(), 0);
    const QList<QCheckBox*> boxes = grid->findChildren<QCheckBox*>("filterSlot_" + DbGrid::kInactiveSlot);
    EXPECT_EQ(boxes, QList<QCheckBox*>{box});  // the same box, none made again
    EXPECT_EQ(grid->visibleFields().first(), "data");
    EXPECT_EQ(grid->columnWidth("den"), 177);
    box->setChecked(false);  // a filter changed afterwards applies to the new rows
    EXPECT_EQ(q->recordCount(), 25);

    EXPECT_THROW(q->reopen("select * from t_grid_missing"), kvo::db::DbError);
    EXPECT_FALSE(q->isActive());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    q->reopen("select * from t_grid order by id");  // closed: opened as open() does
    EXPECT_EQ(q->recordCount(), 50);
    EXPECT_EQ(grid->columnWidth("den"), 177);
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

// Columns placed in one go (the designed columns, a saved layout) leave each
// filter-row box under its column, and none under a hidden one.
TEST_F(DbGridTest, FilterRowBoxesFollowColumnsPlacedInOneGo) {
    grid->setFilterRowVisible(true);
    GridHeader* h = grid->header();
    auto boxesUnderColumns = [&] {
        for (int l = 0; l < h->count(); ++l) {
            QLineEdit* ed = h->filterEditor(l);
            if (!ed) return ::testing::AssertionFailure() << "no box for column " << l;
            if (h->isSectionHidden(l) != ed->isHidden())
                return ::testing::AssertionFailure() << "column " << l << " hidden " << h->isSectionHidden(l);
            if (!h->isSectionHidden(l) &&
                (ed->x() != h->sectionViewportPosition(l) || ed->width() != h->sectionSize(l)))
                return ::testing::AssertionFailure() << "column " << l << " box at " << ed->x() << "+" << ed->width()
                                                     << ", column at " << h->sectionViewportPosition(l) << "+"
                                                     << h->sectionSize(l);
        }
        return ::testing::AssertionSuccess();
    };
    grid->setColumns({GridColumn("den", "Denumire").withWidth(210), GridColumn("suma", "Suma").withWidth(90),
                      GridColumn("id", "Id").withWidth(40)});
    EXPECT_EQ(grid->visibleFields(), (QStringList{"den", "suma", "id"}));
    EXPECT_TRUE(boxesUnderColumns());
    QList<ColumnState> states = grid->columnStates();
    for (ColumnState& st : states) {
        if (st.field == "suma") st.visualIndex = -1;
        if (st.field == "den") st.visible = false;
        if (st.field == "id") st.width = 150;
    }
    grid->applyColumnStates(states);
    EXPECT_EQ(grid->visibleFields(), (QStringList{"suma", "id"}));
    EXPECT_TRUE(boxesUnderColumns());
}

namespace {

// Counts how often the header measures a caption (each measure of the
// header's height measures every shown caption).
class CaptionMeasures : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_HeaderSection) ++count;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    mutable int count = 0;
};

}  // namespace

// A grid given its dataset before the first open (what every screen does)
// shows the first rows with one reset of its model, its row test already
// applied, the designed columns in their places and the filter-row boxes
// under them; placing the columns measures the captions a few times in all,
// not once more for every column moved.
TEST_F(DbGridTest, FirstOpenShowsTheRowsOnceWithTheColumnsPlacedInOneGo) {
    struct Case {
        const char* what;
        bool inactiveSlot;
        int rows;
    };
    const Case cases[] = {{"no filter slot", false, 100}, {"the inactive slot set before the open", true, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Query fresh(conn, QStringLiteral("select * from t_grid order by id"));
        CaptionMeasures measures;  // outlives the grid
        DbGrid g;
        g.resize(900, 500);
        // Every column of t_grid, in the reverse of the statement's order.
        g.setColumns({GridColumn("zona", "Zona"), GridColumn("grupa", "Grupa"), GridColumn("discontinued", "Inactiv"),
                      GridColumn("moment", "Moment"), GridColumn("data", "Data"), GridColumn("cant", "Cant"),
                      GridColumn("suma", "Suma").withWidth(90), GridColumn("den", "Denumire").withWidth(210),
                      GridColumn("id", "Id")});
        g.setDataset(&fresh);
        g.setFilterRowVisible(true);
        if (c.inactiveSlot) g.setInactiveFilter();
        g.show();
        QApplication::processEvents();
        g.header()->setStyle(&measures);
        QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);

        fresh.open();
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(g.model()->rowCount(), c.rows);
        EXPECT_EQ(g.model()->index(0, g.logicalColumn("den")).data().toString(), "abd1");
        EXPECT_EQ(g.visibleFields(), (QStringList{"zona", "grupa", "discontinued", "moment", "data", "cant", "suma",
                                                  "den", "id"}));
        EXPECT_EQ(g.columnWidth("den"), 210);
        const int sections = g.header()->count();
        EXPECT_LE(measures.count, 3 * sections) << "captions measured " << measures.count << " times";

        // The header's height is the final one: the captions and the filter
        // row, each box under its column.
        GridHeader* h = g.header();
        QApplication::processEvents();
        EXPECT_EQ(h->height(), h->sizeHint().height());
        QLineEdit* box = h->filterEditor(g.logicalColumn("den"));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isHidden());
        EXPECT_EQ(box->x(), h->sectionViewportPosition(g.logicalColumn("den")));
        EXPECT_EQ(box->width(), 210);
        EXPECT_EQ(box->y() + box->height(), h->height());
    }
}

// LIKE passes keep the texts they matched for the next pass (a search typed
// key by key); every pass still matches the rows and texts as they are now.
TEST_F(DbGridTest, LikeFilterPassesMatchTheCurrentRowsAndTexts) {
    const auto count = [&](const QString& text) {
        grid->setOnlyQuickFilter("suma", text);
        return grid->dataset()->recordCount();
    };
    EXPECT_EQ(count("12"), 6);  // 12.5, 120 .. 125
    EXPECT_EQ(count("12"), 6);

    // A row posted under the filter; the dataset reopened on other values.
    grid->setOnlyQuickFilter("suma", "1");
    ASSERT_TRUE(q->locate("id", Value(1)));
    q->edit();
    q->field("suma").setValue(Value(Decimal::fromString(u"1234.5")));
    q->post();
    EXPECT_EQ(count("12"), 7);
    q->close();
    q->setSql("select id, den, suma * 2 as suma from t_grid order by id");
    q->open();
    dbs->exec(dbs->company(), "update t_grid set suma = 1.25 where id = 1");
    EXPECT_EQ(count("12"), 5);  // 12.5, 120 .. 127.5

    // The column's format, the separators.
    grid->setColumnFormat("suma", "#,##0.00");
    EXPECT_EQ(count("12"), 5);
    EXPECT_EQ(count("2,4"), 1);  // 2,469.00
    const FormatSettings before = defaultFormatSettings();
    setDefaultFormatSettings({QLatin1Char(','), QLatin1Char('.')});
    EXPECT_EQ(count("2,4"), 0);  // 2.469,00
    EXPECT_EQ(count("12,5"), 1);
    setDefaultFormatSettings(before);
    grid->setColumnFormat("suma", QString());

    // Rows added on the client after the texts were kept; another dataset.
    Query other(conn, QStringLiteral("select id, den, suma from t_grid where id in (10, 96) order by id"));
    other.open();
    q->addRows(other, {0, 1});  // 12.5, 120
    EXPECT_EQ(count("12"), 7);
    grid->setDataset(&other);
    EXPECT_EQ(count("12"), 2);
    grid->setDataset(q.get());
}

// Filter-row texts on a text column: the first pass over the rows matches
// the cells where they are, the next pass the texts kept by it. Both take
// the rows whose shown text is LIKE the typed text plus '%': case ignored
// (Unicode too), accents not folded, '%' and '_' typed are wildcards, no
// escape, spaces kept, a null cell shows as "".
TEST_F(DbGridTest, FilterRowTextsOnATextColumnTakeTheSameRowsOnEveryPass) {
    Query v(conn, QStringLiteral("select id, t from (values (1, 'Abc 10'), (2, 'abc 1'), (3, null), (4, 'Șurub 5'),"
                                 " (5, 'șurub'), (6, 'a_c%d'), (7, 'Surub'), (8, ''), (9, 'ab c  '), (10, 'ABC'),"
                                 " (11, 'xabc')) r(id, t) order by id"));
    v.open();
    grid->setDataset(&v);
    grid->setFilterRowVisible(true);
    QStringList shown;  // the column as the grid shows it, by id
    for (int r = 0; r < grid->model()->rowCount(); ++r) shown << display(r, "t");
    ASSERT_EQ(shown.size(), 11);
    const auto ids = [&] {
        QList<int> out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) out << display(r, "id").toInt();
        return out;
    };
    const struct {
        const char* typed;
        QList<int> ids;
    } cases[] = {
        {"abc", {1, 2, 10}},
        {"ABC 1", {1, 2}},
        {"șurub", {4, 5}},
        {"ȘURUB 5", {4}},
        {"surub", {7}},
        {"a_c", {1, 2, 6, 10}},
        {"a%1", {1, 2}},
        {"%urub", {4, 5, 7}},
        {"ab c ", {9}},
        {"ab c   ", {}},
        {"_", {1, 2, 4, 5, 6, 7, 9, 10, 11}},
        {"%", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"x", {11}},
        {"c", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        QList<int> byShownText;
        const kvo::db::LikeMatcher like(typed + QLatin1Char('%'));
        for (int i = 0; i < shown.size(); ++i)
            if (like.matches(QStringView(shown[i]))) byShownText << i + 1;
        EXPECT_EQ(byShownText, c.ids);
        grid->clearFilters();  // nothing kept: the next pass reads the cells where they are
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass);
            grid->setFilterRowText("t", typed);
            EXPECT_EQ(ids(), c.ids);
        }
    }
    grid->setDataset(q.get());
}

TEST_F(DbGridTest, FooterAndGroupSumsFollowTheFilter) {
    grid->setColumnFormat("suma", "#,##0.00");
    grid->setFooterVisible(true);
    grid->addFooterSummary("suma", SummaryKind::Sum, "#,##0.00");
    grid->addFooterSummary("lipsa", SummaryKind::Sum);  // no such column: null, the others unmoved
    grid->addFooterSummary("id", SummaryKind::Count);
    // 1.25 * (5050 - 7)
    EXPECT_EQ(grid->footerValue("suma"), Value(Decimal::fromString(u"6303.75")));
    EXPECT_EQ(grid->footerText("suma"), "6,303.75");
    EXPECT_EQ(grid->footerText("id"), "100");
    EXPECT_TRUE(grid->footerValue("lipsa").isNull());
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

    // An emptied text cell is null (a required column refuses it at post).
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(3, col), QString()));
    EXPECT_TRUE(q->field("den").isNull());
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
    grupa.pickItems = QStringList{"G0", "G1"};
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

TEST_F(DbGridTest, OneFieldInTwoColumnsEditsTheSameValue) {
    GridColumn second("den", "Denumire 2");
    second.width = 123;
    grid->setColumns({{"id"}, {"den", "Denumire"}, {"suma"}, second});
    EXPECT_EQ(grid->visibleFields(), (QStringList{"id", "den", "suma", "den:2"}));
    const int first = grid->logicalColumn("den");
    const int other = grid->logicalColumn("den:2");
    ASSERT_GE(other, 0);
    EXPECT_NE(first, other);
    EXPECT_EQ(grid->fieldAt(other), "den");
    EXPECT_EQ(grid->columnCaption("den"), "Denumire");
    EXPECT_EQ(grid->columnCaption("den:2"), "Denumire 2");
    EXPECT_EQ(grid->columnWidth("den:2"), 123);
    EXPECT_EQ(display(11, "den:2"), "Abc12");

    // An edit in either column shows in both and is one value of the row.
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(11, other), "doi"));
    EXPECT_EQ(display(11, "den"), "doi");
    bool otherRepainted = false;
    for (const QList<QVariant>& args : changed) {
        const auto tl = args.at(0).value<QModelIndex>(), br = args.at(1).value<QModelIndex>();
        otherRepainted |= tl.row() <= 11 && br.row() >= 11 && tl.column() <= first && br.column() >= first;
    }
    EXPECT_TRUE(otherRepainted);
    ASSERT_TRUE(grid->postPending());
    EXPECT_EQ(dbs->scalar(dbs->company(), "select den from t_grid where id = 12"), "doi");
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(11, first), "Abc12"));
    EXPECT_EQ(display(11, "den:2"), "Abc12");
    ASSERT_TRUE(grid->postPending());
    EXPECT_EQ(dbs->scalar(dbs->company(), "select den from t_grid where id = 12"), "Abc12");

    // The second column keeps its place and width when the dataset is read
    // again, and travels in a saved layout.
    grid->setColumnWidth("den:2", 140);
    grid->moveColumn("den:2", 0);
    q->close();
    q->open();
    EXPECT_EQ(grid->visibleFields(), (QStringList{"den:2", "id", "den", "suma"}));
    EXPECT_EQ(grid->columnWidth("den:2"), 140);
    DbGrid copy;
    copy.setColumns({{"id"}, {"den", "Denumire"}, {"suma"}, second});
    copy.setDataset(q.get());
    ASSERT_TRUE(copy.restoreLayout(grid->saveLayout()));
    EXPECT_EQ(copy.visibleFields(), (QStringList{"den:2", "id", "den", "suma"}));
    EXPECT_EQ(copy.columnWidth("den:2"), 140);

    // Exports write both columns.
    QTemporaryDir dir;
    const QString txt = dir.filePath("doua.txt");
    exportGrid(*grid, ExportFormat::Text, txt);
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines[0], "Denumire 2\tid\tDenumire\tsuma");
    EXPECT_TRUE(lines[12].startsWith("Abc12\t12\tAbc12\t")) << lines[12].toStdString();

    // The caption menu hides the column clicked, not the field's other one.
    std::unique_ptr<QMenu> menu(grid->headerMenu(grid->logicalColumn("den:2")));
    for (QAction* a : menu->actions())
        if (a->text() == "Ascunde coloana") a->trigger();
    EXPECT_FALSE(grid->isColumnVisible("den:2"));
    EXPECT_TRUE(grid->isColumnVisible("den"));

    // Dropping the second description drops its column.
    grid->setColumns({{"id"}, {"den"}});
    EXPECT_EQ(grid->logicalColumn("den:2"), -1);
    EXPECT_EQ(grid->visibleFields(), (QStringList{"id", "den"}));

    // A field given settings before it is designed is still one column.
    grid->setColumnFormat("suma", "#,##0.00");
    grid->setColumn(GridColumn("suma", "Suma"));
    grid->setDataset(q.get());
    EXPECT_EQ(grid->visibleFields(), (QStringList{"id", "den", "suma"}));
    EXPECT_EQ(grid->logicalColumn("suma:2"), -1);
}

TEST_F(DbGridTest, PickListCellStoresTheChosenItem) {
    GridColumn grupa("grupa", "Grupa", ColumnKind::PickList);
    grupa.pickItems = QStringList{"G0", "G1", "G9"};
    GridColumn flag("discontinued", "Inactiv", ColumnKind::PickList);
    flag.pickItems = QStringList{"True", "False"};
    grid->setColumns({{"id"}, grupa, flag});
    auto* delegate = qobject_cast<GridDelegate*>(grid->view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QWidget parent;

    // A text field: the editor offers the items only and stores the one chosen.
    const QModelIndex g = grid->model()->index(7, grid->logicalColumn("grupa"));
    std::unique_ptr<QWidget> ed(delegate->createEditor(&parent, {}, g));
    auto* combo = qobject_cast<QComboBox*>(ed.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    delegate->setEditorData(combo, g);
    EXPECT_EQ(combo->currentIndex(), -1);  // G2 is not an item
    combo->setCurrentIndex(2);
    delegate->setModelData(combo, grid->model(), g);
    ASSERT_TRUE(grid->postPending());
    EXPECT_EQ(dbs->scalar(dbs->company(), "select grupa from t_grid where id = 8"), "G9");

    // A Boolean field shows and takes the items that stand for its values.
    EXPECT_EQ(display(19, "discontinued"), "True");  // id 20
    EXPECT_EQ(display(1, "discontinued"), "False");
    const QModelIndex d = grid->model()->index(1, grid->logicalColumn("discontinued"));
    EXPECT_FALSE(d.flags() & Qt::ItemIsUserCheckable);
    ed.reset(delegate->createEditor(&parent, {}, d));
    combo = qobject_cast<QComboBox*>(ed.get());
    ASSERT_NE(combo, nullptr);
    delegate->setEditorData(combo, d);
    EXPECT_EQ(combo->currentText(), "False");
    combo->setCurrentText("True");
    delegate->setModelData(combo, grid->model(), d);
    ASSERT_TRUE(grid->postPending());
    EXPECT_EQ(dbs->scalar(dbs->company(), "select discontinued from t_grid where id = 2"), "t");
    ASSERT_TRUE(grid->model()->setData(d, "false"));  // letter case does not matter
    ASSERT_TRUE(grid->postPending());
    EXPECT_EQ(dbs->scalar(dbs->company(), "select discontinued from t_grid where id = 2"), "f");

    // A text that is not an item is refused with a message; nothing changes.
    messages.clear();
    EXPECT_FALSE(grid->model()->setData(d, "Poate"));
    EXPECT_FALSE(grid->model()->setData(g, "G5"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "Valoarea 'Poate' nu este in lista.");
    EXPECT_EQ(q->state(), kvo::db::DatasetState::Browse);
}

TEST_F(DbGridTest, PickerCellStoresTheKeyTheCallbackReturns) {
    int calls = 0;
    Value seen;
    std::optional<PickedValues> answer;
    GridColumn zona("zona", "Zona", ColumnKind::Lookup);
    zona.picker = [&](const Value& current) {
        ++calls;
        seen = current;
        return answer;
    };
    grid->setColumns({{"id"}, {"den"}, zona, {"grupa"}});
    grid->show();
    QSignalSpy spy(grid.get(), &DbGrid::lookupRequested);
    GridView* v = grid->view();
    const QModelIndex cell = grid->model()->index(3, grid->logicalColumn("zona"));
    const auto clickButton = [&] {
        v->scrollTo(cell);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, GridDelegate::lookupButtonRect(v->visualRect(cell)).center());
    };

    // Cancelled: nothing changes, not even the state of the row.
    clickButton();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, Value("Z"));
    EXPECT_EQ(q->field("id").asInt(), 4);
    EXPECT_EQ(q->state(), kvo::db::DatasetState::Browse);
    EXPECT_EQ(spy.count(), 0);  // the picker answers the button, not the signal

    // Picked: the key goes into the cell, a second value into its pair; the
    // row is saved when the grid leaves it.
    answer = PickedValues(Value("Z9"), {{"grupa", Value("GX")}});
    clickButton();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(q->state(), kvo::db::DatasetState::Edit);
    EXPECT_EQ(display(3, "zona"), "Z9");
    EXPECT_EQ(display(3, "grupa"), "GX");
    EXPECT_EQ(dbs->scalar(dbs->company(), "select zona from t_grid where id = 4"), "Z");
    v->setCurrentIndex(grid->model()->index(6, 0));
    EXPECT_EQ(q->state(), kvo::db::DatasetState::Browse);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select zona || grupa from t_grid where id = 4"), "Z9GX");

    // A value the dataset refuses is reported and the row stays as it was.
    messages.clear();
    answer = PickedValues(Value(QString(20, QChar('z'))));
    EXPECT_TRUE(grid->runPicker("zona") || !messages.isEmpty());
    EXPECT_FALSE(grid->postPending());
    EXPECT_FALSE(messages.isEmpty());
    q->cancelEdit();
    EXPECT_EQ(dbs->scalar(dbs->company(), "select zona from t_grid where id = 7"), "Z");

    // A read-only column runs no picker.
    zona.readOnly = true;
    grid->setColumn(zona);
    answer = PickedValues(Value("Z8"));
    EXPECT_FALSE(grid->runPicker("zona"));
    EXPECT_EQ(calls, 3);
    dbs->exec(dbs->company(), "update t_grid set zona = 'Z', grupa = 'G1' where id = 4");
}

TEST_F(DbGridTest, CellsPaintExactlyAsTheStyleDrawsThem) {
    // Texts that fit, elided ones, right-aligned numbers, check boxes,
    // selected rows and the current cell, in a window with and without focus,
    // with and without alternate row colours.
    grid->show();
    grid->setColumnWidth("den", 45);
    QAbstractItemView* view = grid->view();
    view->setCurrentIndex(grid->model()->index(4, 2));
    view->selectionModel()->select(QItemSelection(grid->model()->index(1, 0), grid->model()->index(3, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QAbstractItemDelegate* own = view->itemDelegate();
    QStyledItemDelegate plain;
    for (bool focus : {false, true}) {
        if (focus) {
            grid->activateWindow();
            view->setFocus();
        }
        for (bool alternate : {false, true}) {
            SCOPED_TRACE(std::string(focus ? "focus" : "no focus") + (alternate ? ", alternate rows" : ""));
            view->setAlternatingRowColors(alternate);
            for (int pass = 0; pass < 2; ++pass) {  // the second paint reads the texts kept by the first
                view->setItemDelegate(&plain);
                const QImage expected = view->viewport()->grab().toImage();
                view->setItemDelegate(own);
                EXPECT_TRUE(view->viewport()->grab().toImage() == expected);
            }
        }
    }
}

TEST_F(DbGridTest, WholeGridPaintsAsQtDrawsIt) {
    // The whole grid (header and filter row with a text typed, cells with
    // selected rows, the current cell and alternate colours, both scroll
    // bars at the top, in the middle and at the end) against the same grid
    // drawn by Qt's own delegate and scroll bars.
    grid->resize(520, 330);
    grid->setFilterRowVisible(true);
    grid->setFilterRowText("den", "xy");
    ASSERT_LT(q->recordCount(), 100);  // filtered (the rows other tests left)
    grid->show();
    GridView* view = grid->view();
    view->setAlternatingRowColors(true);
    view->setCurrentIndex(grid->model()->index(4, 2));
    view->selectionModel()->select(QItemSelection(grid->model()->index(1, 0), grid->model()->index(3, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QAbstractItemDelegate* own = view->itemDelegate();
    QStyledItemDelegate plain;
    for (const int place : {0, 1, 2}) {
        SCOPED_TRACE(place == 0 ? "top" : place == 1 ? "middle" : "end");
        for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
            bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * place / 2);
        ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
        ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);
        const QImage drawn = grid->grab().toImage();
        view->setItemDelegate(&plain);
        view->setVerticalScrollBar(new QScrollBar(Qt::Vertical));
        view->setHorizontalScrollBar(new QScrollBar(Qt::Horizontal));
        EXPECT_TRUE(grid->grab().toImage() == drawn);
        view->setItemDelegate(own);
        view->setVerticalScrollBar(new GridScrollBar(Qt::Vertical));
        view->setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal));
    }
}

TEST(GridScrollBarTest, DrawnInPiecesExactlyAsAWholeScrollBar) {
    // Both orientations, short and long sliders at the start, in the middle
    // and at the end (one bar at every value, its slider crossing every
    // place a piece may end), against QScrollBar's own drawing in the same
    // window.
    struct Case {
        Qt::Orientation orientation;
        int length, maximum, page;
        bool everyValue;
    };
    const Case cases[] = {{Qt::Vertical, 447, 1033, 20, false},   {Qt::Vertical, 461, 980, 21, false},
                          {Qt::Vertical, 447, 33, 20, false},     {Qt::Vertical, 300, 10, 200, false},
                          {Qt::Vertical, 97, 500, 5, false},      {Qt::Vertical, 211, 60, 25, true},
                          {Qt::Horizontal, 372, 100, 300, false}, {Qt::Horizontal, 600, 5000, 50, false},
                          {Qt::Vertical, 40, 100, 10, false}};
    QWidget window;
    window.resize(700, 700);
    auto* own = new GridScrollBar(Qt::Vertical, &window);
    auto* plain = new QScrollBar(Qt::Vertical, &window);
    window.show();
    bool cut = false;
    for (const Case& c : cases) {
        for (QScrollBar* bar : {static_cast<QScrollBar*>(own), plain}) {
            bar->setOrientation(c.orientation);
            bar->resize(c.orientation == Qt::Vertical ? QSize(14, c.length) : QSize(c.length, 14));
            bar->setRange(0, c.maximum);
            bar->setPageStep(c.page);
        }
        QList<int> values{0, c.maximum / 3, c.maximum / 2, c.maximum};
        if (c.everyValue)
            for (int v = 1; v < c.maximum; ++v) values << v;
        for (const int value : values) {
            SCOPED_TRACE(QStringLiteral("%1 x %2, 0..%3 page %4, at %5")
                             .arg(c.orientation == Qt::Vertical ? "vertical" : "horizontal")
                             .arg(c.length)
                             .arg(c.maximum)
                             .arg(c.page)
                             .arg(value)
                             .toStdString());
            own->setValue(value);
            plain->setValue(value);
            cut = cut || own->pieceStarts().size() > 1;
            EXPECT_TRUE(own->grab().toImage() == plain->grab().toImage());
        }
    }
    EXPECT_TRUE(cut);  // some bars were drawn in pieces
}

TEST_F(DbGridTest, RecordLabelFollowsNavigationFilterAndInserts) {
    grid->setNavigatorVisible(true);
    DbNavigator* nav = grid->navigator();
    nav->setRecordLabelFormat("Inreg.%1  din %2");
    QLabel* label = nav->recordLabel();
    EXPECT_EQ(label->text(), "Inreg.1  din 100");
    ASSERT_TRUE(nav->trigger(DbNavigator::Next));
    EXPECT_EQ(label->text(), "Inreg.2  din 100");
    grid->view()->setCurrentIndex(grid->model()->index(9, 0));  // a click in the grid
    EXPECT_EQ(label->text(), "Inreg.10  din 100");
    q->setRecNo(50);
    EXPECT_EQ(label->text(), "Inreg.50  din 100");

    // Filters change the count (and the position of the row).
    const QString active = QString::fromStdString(dbs->scalar(dbs->company(), "select count(*) from t_grid where not discontinued"));
    grid->setInactiveFilter();
    EXPECT_EQ(label->text(), QString("Inreg.%1  din %2").arg(q->recNo()).arg(active));
    grid->setQuickFilter("den", "nimic");
    EXPECT_EQ(label->text(), "Inreg.0  din 0");
    grid->clearFilters();
    EXPECT_EQ(label->text(), QString("Inreg.%1  din 100").arg(q->recNo()));

    // An inserted row counts while it is typed, and after it is saved.
    ASSERT_TRUE(nav->trigger(DbNavigator::Last));
    ASSERT_TRUE(nav->trigger(DbNavigator::Insert));
    EXPECT_EQ(label->text(), QString("Inreg.%1  din 101").arg(q->recNo()));
    q->field("id").setValue(1000);
    ASSERT_TRUE(nav->trigger(DbNavigator::Post));
    EXPECT_EQ(label->text(), QString("Inreg.%1  din 101").arg(q->recNo()));
    EXPECT_EQ(q->field("id").asInt(), 1000);
    ASSERT_TRUE(nav->trigger(DbNavigator::Insert));
    ASSERT_TRUE(nav->trigger(DbNavigator::Cancel));
    EXPECT_EQ(label->text(), QString("Inreg.%1  din 101").arg(q->recNo()));
    dbs->exec(dbs->company(), "delete from t_grid where id = 1000");

    // Closed, the label shows 0 of 0; a screen may show a text of its own instead.
    q->close();
    EXPECT_EQ(label->text(), "Inreg.0  din 0");
    nav->setRecordLabelFormat("Inreg.%1 ", "");
    EXPECT_EQ(label->text(), "");
    q->open();
    EXPECT_EQ(label->text(), "Inreg.1 ");
}
