// The tick-list dialogs: work table and list of every member, ticking in
// the grid, "Accepta" with the quoted result lists, the quick filter,
// "Selectie multipla", and the dialogs answering a report builder.
#include "masterdata/u_frmTickList.h"
#include "masterdata/u_frmTickListDialogs.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "core/data/u_reportSql.h"
#include "core/screens/u_selectionDialogs.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"

#include "kvo_dm_fixture.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <ostream>

// gtest finds the printer by argument-dependent lookup, which is why it stands in the global
// namespace beside QString. The quotes make empty strings and outer spaces visible in a failure
// message.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::masterdata::TickListDialog;

namespace {
// Drops a dialog's work table on a connection.
void drop(kvo::db::Connection& conn, const QString& dialog) { conn.exec(kvo::ticklist::descriptor(dialog).dropSql()); }
}  // namespace

// The dialogs are single instances that outlive a test and keep their connection and statements. A
// test that drives one directly therefore resets its statements or sets its own, and sets its
// connection, before prepare().
class TickLists : public kvo::test::DmSuiteTest {
protected:
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
        // Set after the base setup, so that the report builders and showTickList() open the real
        // windows, which the tests then operate through whenShown().
        services->selection = &kvo::masterdata::tickListDialogs();  // the real dialogs
    }
    void SetUp() override { services->clear(); }

    // The keys the grid shows (the dataset's visible rows), in order.
    static QStringList shown(TickListDialog* d, const QString& key) {
        // The position in the returned list equals the row in the grid model, because both count
        // visible rows; tick() relies on this. The values themselves are read by physical row.
        QStringList keys;
        const int col = d->dsList.fieldIndex(key);
        for (int pos = 0; pos < d->dsList.recordCount(); ++pos)
            keys << d->dsList.valueAt(d->dsList.physicalRow(pos), col).toString();
        return keys;
    }
    // Ticks the visible row with this key through the grid, as a click does.
    static bool tick(TickListDialog* d, const QString& key, const QString& value) {
        // The first visible row with the value is used. A row hidden by the quick filter counts as
        // not found and gives false, so callers that depend on the tick wrap the call in
        // ASSERT_TRUE.
        const int pos = static_cast<int>(shown(d, key).indexOf(value));
        if (pos < 0) return false;
        QAbstractItemModel* m = d->grid()->model();
        return m->setData(m->index(pos, d->grid()->logicalColumn("da_nu_listare")), Qt::Checked, Qt::CheckStateRole);
    }
    // Runs `body` on the modal dialog `name` once it is shown.
    static void whenShown(const QString& name, std::function<void(TickListDialog*)> body) {
        // The dialog is opened from inside a call that blocks the test, so nothing after that call
        // can operate it. A short timer, started beforehand, keeps running in the dialog's modal
        // event loop and looks for the window every 5 ms.
        auto* timer = new QTimer();
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, name, body] {
            auto* d = qobject_cast<TickListDialog*>(QApplication::activeModalWidget());
            // Another modal window may be up first, for instance the group dialog before the
            // partner dialog; the timer then simply waits for its next turn.
            if (!d || !d->isVisible() || d->objectName() != name) return;
            // Stopped before the body runs, so that an event loop entered by the body cannot start
            // it a second time. Deletion is deferred because the timer is still emitting the
            // signal that runs this lambda.
            timer->stop();
            timer->deleteLater();
            body(d);
        });
        timer->start();
    }
};

// A plain TEST without the fixture: it only examines the descriptor rows and the texts they build,
// and runs no statement.
TEST(TickListRows, WorkTablesAreTemporaryAndDroppedIfTheyExist) {
    const QStringList names = {"TfrmPartener_select",     "TfrmGrupe_partener_select", "TfrmMag_select",
                               "TfrmLoc_select",          "TfrmArticolSelect",         "TfrmArticol_Select",
                               "TfrmGrupe_articol_select", "TfrmGrupe_articolselect",  "TfrmComisionar_Select"};
    for (const QString& name : names) {
        const kvo::TickListDescriptor* d = kvo::ticklist::find(name);
        // ASSERT rather than EXPECT, since the following lines dereference the pointer.
        ASSERT_NE(d, nullptr) << name.toStdString();
        // The form name is the dialog name without its first letter: "TfrmMag_select" gives
        // "frmMag_select". The same form names are what whenShown() compares with the window's
        // object name.
        EXPECT_EQ(d->formName(), name.mid(1));
        EXPECT_TRUE(d->workTable.startsWith("temp_") && d->workTable.endsWith("_listare")) << name.toStdString();
        if (name == "TfrmArticolSelect")
            EXPECT_TRUE(d->createSql.isEmpty());  // runs only what its caller gives it
        else
            EXPECT_TRUE(d->createSql.startsWith(QStringLiteral("create temp table ") + d->workTable)) << name.toStdString();
        // only the session's own table: never a regular table of that name
        EXPECT_EQ(d->dropSql(), QStringLiteral("drop table if exists pg_temp.") + d->workTable);
        EXPECT_TRUE(d->columns.contains("da_nu_listare") && d->columns.contains(d->keyColumn)) << name.toStdString();
        // Only the two partner dialogs hand back a quoted list.
        EXPECT_EQ(d->resultSql.isEmpty(), name != "TfrmPartener_select" && name != "TfrmGrupe_partener_select");
    }
    // An unknown name gives a null pointer here, whereas showTickList() throws for it, as the last
    // test of the file checks.
    EXPECT_EQ(kvo::ticklist::find("TfrmNimic_select"), nullptr);
}

TEST_F(TickLists, EveryMemberBuildsItsListWithTheTickColumnEditable) {
    struct Case {
        QString dialog;
        QString key;
        QStringList columns;
        QStringList rows;
    };
    // Rows and columns are compared in order, so each entry also fixes the sorting of its list:
    // the partner groups start with EXPORT and are not sorted by their key, and in two dialogs the
    // key column stands before the tick column. TfrmArticolSelect is left out because its
    // descriptor has no create statement.
    const std::vector<Case> cases = {
        {"TfrmPartener_select", "partener", {"da_nu_listare", "partener", "gr_partener", "cod_cci", "localit"},
         {"Alfa Distributie SRL", "Alfa Logistic SRL", "Beta Construct SA", "Corect CUI SRL", "D'Angelo Mihai",
          "Euro Import GmbH", "Fara Prefix GmbH", "Gamma Service SRL", "Gresit CUI SRL", "Marin Andrei", "O'Neil SRL",
          "Popescu Ion PF", "Prefix Mic SRL", "Șoim Transport SRL"}},
        {"TfrmGrupe_partener_select", "gr_partener", {"da_nu_listare", "gr_partener", "grupa_partener"},
         {"EXPORT", "CLIENTI", "FURNIZORI"}},
        {"TfrmMag_select", "magazie", {"magazie", "da_nu_listare"}, {"M01", "M02", "M99"}},
        {"TfrmLoc_select", "loc", {"da_nu_listare", "loc"},
         {"Administratie", "Depozit vechi", "Productie", "Vanzari"}},
        {"TfrmArticol_Select", "articol", {"da_nu_listare", "articol", "cod_art", "grupa_articol"},
         {"Birou lemn", "Bormasina", "Capsator", "Cerneala color", "Discount furnizor", "Dulap metalic", "Hartie A4",
          "Imprimanta veche", "Laptop", "Laptop Dell Latitude", "Monitor 24 inch", "Rulment 6204", "Scaun birou",
          "Scaun ergonomic", "TRANSPORT INTERNATIONAL", "Tabla otel", "Toner negru"}},
        {"TfrmGrupe_articol_select", "grupa_articol", {"da_nu_listare", "grupa_articol", "grupa_articol_sup"},
         {"BIROTICA", "IT", "IT_PERIFERICE", "MOBILIER"}},
        {"TfrmGrupe_articolselect", "grupa_articol", {"da_nu_listare", "grupa_articol", "grupa_articol_sup"},
         {"BIROTICA", "IT", "IT_PERIFERICE", "MOBILIER"}},
        {"TfrmComisionar_Select", "comisionar", {"comisionar", "da_nu_listare"}, {"Ionescu Ion", "Popescu Maria"}},
    };
    // The suite's partner dialogs keep regular tables named like our work
    // tables: every one of them survives the shows and drops below, row and all.
    QStringList regular;
    for (const Case& c : cases) {
        const QString table = kvo::ticklist::descriptor(c.dialog).workTable;
        // The list of names guards against creating a table twice should two dialogs use the same
        // work table.
        if (regular.contains(table)) continue;
        regular << table;
        dbs->exec(dbs->company(), QStringLiteral("create table public.%1 (marcaj text); insert into public.%1 values ('al suitei')")
                                      .arg(table)
                                      .toStdString());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog.toStdString());
        TickListDialog* d = kvo::masterdata::tickListDialog(c.dialog);
        EXPECT_EQ(d, kvo::masterdata::tickListDialog(c.dialog));  // one instance
        // Order matters: leftover statements from an earlier user of this instance are cleared,
        // then the session is chosen, and only then does prepare() create and read the work table
        // on it.
        d->resetStatements();
        d->setConnection(&dmKvo->conKvo);
        d->prepare();
        EXPECT_EQ(shown(d, c.key), c.rows);
        EXPECT_EQ(d->grid()->visibleFields(), c.columns);
        QAbstractItemModel* m = d->grid()->model();
        // Columns are found through logicalColumn() because the tick column is not the first one
        // in every dialog. Only the tick may be changed; the key column must be neither editable
        // nor checkable.
        EXPECT_TRUE(m->flags(m->index(0, d->grid()->logicalColumn("da_nu_listare"))) & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(m->flags(m->index(0, d->grid()->logicalColumn(c.key))) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
        // Shown twice: the table left by the first show is replaced.
        d->prepare();
        EXPECT_EQ(shown(d, c.key), c.rows);
        d->reject();
        EXPECT_FALSE(d->dsList.isActive());
        // The work table belongs to the session and not to the window, so it is dropped on the
        // connection that prepare() used.
        drop(dmKvo->conKvo, c.dialog);
    }
    for (const QString& table : regular) {
        // Joining all rows into one value catches each kind of damage: an emptied table gives
        // null, and an extra row gives a longer text than the single marker.
        EXPECT_EQ(dbs->scalar(dbs->company(), QStringLiteral("select string_agg(marcaj, ',') from public.%1").arg(table).toStdString()),
                  "al suitei")
            << table.toStdString();
        dbs->exec(dbs->company(), QStringLiteral("drop table public.%1").arg(table).toStdString());
    }
}

TEST_F(TickLists, AcceptaHandsBackTheQuotedPartnerAndGroupLists) {
    TickListDialog* p = kvo::masterdata::tickListDialog("TfrmPartener_select");
    p->resetStatements();
    // The work table is temporary and visible only to this session, which is why the count further
    // down also goes through pgConn.
    p->setConnection(&dmKvo->pgConn);
    p->prepare();
    ASSERT_TRUE(tick(p, "partener", "O'Neil SRL"));
    ASSERT_TRUE(tick(p, "partener", "Alfa Logistic SRL"));
    // A tick still being edited when "Accepta" is pressed counts.
    ASSERT_TRUE(p->dsList.locate("partener", QStringLiteral("Gamma Service SRL")));
    // The row is put in edit mode and changed, but not posted; accepting the dialog has to post it
    // before the result list is read.
    p->dsList.edit();
    p->dsList.field("da_nu_listare").setValue(true);
    p->acceptButton()->click();
    EXPECT_EQ(p->result(), QDialog::Accepted);
    // The list follows the order of the names, not of the ticks: O'Neil SRL was ticked first and
    // comes last. Its apostrophe is doubled, so the text can be placed directly between the
    // brackets of an SQL "in", as the next query does.
    EXPECT_EQ(p->vPartener(), QStringLiteral("'Alfa Logistic SRL','Gamma Service SRL','O''Neil SRL'"));
    EXPECT_EQ(dmKvo->pgConn.scalar("select count(*) from temp_partener_listare where partener in (" + p->vPartener() +
                                   ") and da_nu_listare")
                  .toInt(),
              3);

    // Nothing ticked: an empty list.
    p->prepare();
    // prepare() has rebuilt the table, so the three earlier ticks are gone, and the old list must
    // be replaced by an empty string. accepta() is called directly because no modal loop is
    // running.
    p->accepta();
    EXPECT_EQ(p->vPartener(), QString());

    TickListDialog* g = kvo::masterdata::tickListDialog("TfrmGrupe_partener_select");
    g->setConnection(&dmKvo->pgConn);
    // A statement given by the caller takes the place of the descriptor's own and must be set
    // before prepare(). It brings in the group "O'Neil Holding", which is not in the list that the
    // descriptor's statement builds.
    g->createStatement = kvo::reportsql::partnerGroupCreateSql(true);
    g->prepare();
    ASSERT_TRUE(tick(g, "gr_partener", "O'Neil Holding"));
    g->accepta();
    EXPECT_EQ(g->vGrPartener(), QStringLiteral("'O''Neil Holding'"));
    // An empty group table: no current row, an empty list, no error.
    g->createStatement = QStringLiteral(
        "create temp table temp_grupe_partener_listare as select gr_partener, gr_partener_den as grupa_partener, "
        "cast(false as bool) as da_nu_listare from gr_partener where false");
    g->prepare();
    EXPECT_EQ(g->dsList.recordCount(), 0);
    g->accepta();
    EXPECT_EQ(g->result(), QDialog::Accepted);
    EXPECT_EQ(g->vGrPartener(), QString());
    // Removes the statement that yields no rows, so the shared instance does not carry it into its
    // next use.
    g->resetStatements();
    for (const char* d : {"TfrmPartener_select", "TfrmGrupe_partener_select"}) drop(dmKvo->pgConn, d);
}

TEST_F(TickLists, QuickFilterAndMultipleSelection) {
    TickListDialog* p = kvo::masterdata::tickListDialog("TfrmPartener_select");
    p->resetStatements();
    p->setConnection(&dmKvo->pgConn);
    p->prepare();
    // isVisibleTo() is used because the dialog itself is never shown here, and isVisible() would
    // be false for each of its children.
    EXPECT_TRUE(p->filterBox()->isVisibleTo(p));
    EXPECT_FALSE(p->filterChooser()->isVisibleTo(p));
    // Outer spaces and letter case do not count: "  alfa " finds the two partners starting with
    // "Alfa".
    p->filterBox()->setText(QStringLiteral("  alfa "));
    EXPECT_EQ(shown(p, "partener"), QStringList({"Alfa Distributie SRL", "Alfa Logistic SRL"}));
    // The apostrophe must reach the filter as text; taken as a quote, it would break the
    // condition.
    p->filterBox()->setText(QStringLiteral("o'n"));
    EXPECT_EQ(shown(p, "partener"), QStringList({"O'Neil SRL"}));
    p->filterBox()->setText(QString());
    EXPECT_EQ(shown(p, "partener").size(), 14);

    // "Selectie multipla": every partner starting with the text, any case,
    // then only the ticked rows are listed.
    p->filterBox()->setText(QStringLiteral("ALFA"));
    // The button ticks the rows that match the box and then narrows the list to ticked rows.
    // Accepting afterwards returns both names although no row was ticked by hand.
    p->multipleSelectionButton()->click();
    EXPECT_EQ(shown(p, "partener"), QStringList({"Alfa Distributie SRL", "Alfa Logistic SRL"}));
    p->accepta();
    EXPECT_EQ(p->vPartener(), QStringLiteral("'Alfa Distributie SRL','Alfa Logistic SRL'"));
    // An empty box ticks the whole list.
    p->resetStatements();
    p->prepare();
    // Nothing in this test empties the box after "ALFA", so getting all 14 rows also shows that
    // the dialog cleared the text by itself.
    p->multipleSelectionButton()->click();
    EXPECT_EQ(shown(p, "partener").size(), 14);
    p->reject();

    // Article dialog: the chooser switches between name and code.
    TickListDialog* a = kvo::masterdata::tickListDialog("TfrmArticol_Select");
    a->resetStatements();
    a->setConnection(&dmKvo->conKvo);
    a->prepare();
    EXPECT_EQ(a->filterChooser()->count(), 2);
    a->filterBox()->setText(QStringLiteral("art00"));
    EXPECT_EQ(shown(a, "articol").size(), 0);
    // Changing the column applies the text already in the box: "art00" matches no article name,
    // but it is the start of six codes, whatever their case.
    a->filterChooser()->setCurrentIndex(1);  // CodArticol
    EXPECT_EQ(shown(a, "articol").size(), 6);
    a->filterBox()->setText(QStringLiteral("ART003"));
    EXPECT_EQ(shown(a, "articol"), QStringList({"Birou lemn"}));
    a->filterChooser()->setCurrentIndex(0);
    // Only the start of the name counts: "h" finds "Hartie A4" but neither "Monitor 24 inch" nor
    // "Imprimanta veche", which have the letter further on.
    a->filterBox()->setText(QStringLiteral("h"));
    EXPECT_EQ(shown(a, "articol"), QStringList({"Hartie A4"}));
    a->reject();
    // The two dialogs worked on different sessions, so each table is dropped on the one that
    // created it.
    drop(dmKvo->conKvo, "TfrmArticol_Select");
    drop(dmKvo->pgConn, "TfrmPartener_select");
}

TEST_F(TickLists, TheDialogsAnswerTheReportBuilders) {
    // The starting statement is only a placeholder; CreateSql replaces it with the filtered report
    // query and opens it, as the row read below shows.
    kvo::db::Query report(&dmKvo->conKvo, QStringLiteral("select 1"));
    const QString sql = QStringLiteral("select partener from partener");
    const QDate d(2025, 3, 1);

    // Groups, then the partners of the ticked groups, ticked in the grid.
    whenShown("frmGrupe_partener_select", [](TickListDialog* g) {
        // The builder must hand its own session to the dialog, whatever connection an earlier user
        // left on the shared instance.
        EXPECT_EQ(g->connection(), &dmKvo->conKvo);
        tick(g, "gr_partener", "CLIENTI");
        // The waiter for the second dialog is started before this one is accepted, because
        // CreateSql goes on to open the partner dialog without returning to the test.
        whenShown("frmPartener_select", [](TickListDialog* p) {
            EXPECT_EQ(p->objectName(), QStringLiteral("frmPartener_select"));
            // Eight of the 14 partners remain, those of the ticked group CLIENTI, so the first
            // dialog's choice has limited the second one's list.
            EXPECT_EQ(shown(p, "partener"),
                      QStringList({"Alfa Distributie SRL", "Alfa Logistic SRL", "Corect CUI SRL", "Gamma Service SRL",
                                   "Gresit CUI SRL", "O'Neil SRL", "Popescu Ion PF", "Prefix Mic SRL"}));
            tick(p, "partener", "O'Neil SRL");
            p->acceptButton()->click();
        });
        g->acceptButton()->click();
    });
    // This call returns only after both dialogs are closed; the waiters registered above operate
    // them from within it.
    ASSERT_TRUE(dmKvo->CreateSql("da_nu_client", true, true, "partener", sql, "", "order by 1", report, d, d, d, d, d, d));
    EXPECT_EQ(report.recordCount(), 1);
    EXPECT_EQ(report.field("partener").asString(), QStringLiteral("O'Neil SRL"));
    EXPECT_EQ(kvo::filterMarker, QStringLiteral("(F)"));

    // Closing the window is a cancel.
    whenShown("frmComisionar_Select", [](TickListDialog* c) { c->close(); });
    // The report query was open from the previous call, so finding it inactive shows that a cancel
    // closes it and leaves no old rows behind.
    EXPECT_FALSE(dmKvo->CreateSqlComisionar("", true, "", "select * from emitent", "", "", report, d, d, d, d, d, d));
    EXPECT_FALSE(report.isActive());
    // to_regclass() gives null for an unknown name instead of raising an error, so null means that
    // the work table is gone after the cancel.
    EXPECT_TRUE(dmKvo->conKvo.scalar("select to_regclass('temp_comisionar_listare')::text").isNull());
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('\n').toStdString();
}

namespace {
// A dialog the program does not have: one descriptor row is all it takes.
const QList<kvo::TickListDescriptor>& testRows() {
    // A static inside the function is built at the first call, so registering the rows during
    // program start does not depend on the order in which global objects are initialised.
    static const QList<kvo::TickListDescriptor> rows = {
        {.name = "TfrmTestGestiune_select",
         .workTable = "temp_test_gestiune_listare",
         .keyColumn = "magazie",
         .createSql = "create temp table temp_test_gestiune_listare as select magazie, cast(false as bool) as "
                      "da_nu_listare from magazie order by magazie",
         .listSql = "select * from temp_test_gestiune_listare order by magazie desc",
         .resultSql = kvo::ticklist::literalListSql("temp_test_gestiune_listare", "magazie"),
         .nativeConnection = true,
         .columns = {"da_nu_listare", "magazie"},
         .filterChoices = {{"Gestiune", "magazie"}},
         .showChooser = true},
    };
    return rows;
}
// The variable exists only for its initialiser, which registers the rows before main() starts the
// tests; its value is not read.
[[maybe_unused]] const bool kTestRowsAdded = kvo::ticklist::addDescriptors(&testRows);
}  // namespace

TEST_F(TickLists, ADescriptorRowDrivesADialog) {
    EXPECT_TRUE(kvo::ticklist::names().contains("TfrmTestGestiune_select"));
    EXPECT_TRUE(kvo::ticklist::names().contains("TfrmPartener_select"));

    // Through the service the builders use, on the session they give.
    whenShown("frmTestGestiune_select", [](TickListDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("frmTestGestiune_select"));
        EXPECT_EQ(d->grid()->visibleFields(), QStringList({"da_nu_listare", "magazie"}));
        // The order comes from the list statement, which sorts descending, although the create
        // statement sorts ascending.
        EXPECT_EQ(shown(d, "magazie"), QStringList({"M99", "M02", "M01"}));
        EXPECT_EQ(d->filterChooser()->itemText(0), QStringLiteral("Gestiune"));
        // The chooser is shown even with a single choice because the row asks for it, unlike in
        // the partner dialog, where it stays hidden.
        EXPECT_TRUE(d->filterChooser()->isVisibleTo(d));
        EXPECT_FALSE(d->multipleSelectionButton()->isVisibleTo(d));
        tick(d, "magazie", "M02");
        tick(d, "magazie", "M99");
        d->acceptButton()->click();
    });
    kvo::TickListRequest request;
    request.dialog = QStringLiteral("TfrmTestGestiune_select");
    request.connection = &dmKvo->conKvo;
    // Blocks until the waiter above has accepted the dialog; the outcome then carries the list
    // built by the row's result statement.
    const kvo::TickListOutcome out = kvo::selectionDialogs()->showTickList(request);
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(out.literalList, QStringLiteral("'M02','M99'"));
    // The ticks are stored in the work table itself, which is still there on the caller's session
    // after the dialog has closed.
    EXPECT_EQ(dmKvo->conKvo.scalar("select count(*) from temp_test_gestiune_listare where da_nu_listare").toInt(), 2);
    // Its one instance is kept by the screen registry under its form name.
    TickListDialog* d = kvo::masterdata::tickListDialog(QStringLiteral("TfrmTestGestiune_select"));
    EXPECT_EQ(kvo::screens::existing<TickListDialog>("frmTestGestiune_select"), d);
    EXPECT_EQ(d->connection(), &dmKvo->conKvo);
    drop(dmKvo->conKvo, "TfrmTestGestiune_select");

    // A name without a row is refused, nothing is shown.
    request.dialog = QStringLiteral("TfrmNimic_select");
    // The refusal must come before any window opens: no waiter is registered here, so a modal
    // dialog would block the test.
    EXPECT_THROW(kvo::selectionDialogs()->showTickList(request), kvo::db::DbError);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('\n').toStdString();
}
