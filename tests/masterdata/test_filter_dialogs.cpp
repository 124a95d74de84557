// The two-list filter dialogs: every member's lists and result text, the
// selection kept between showings, "Requery", the account multi-move, the
// two order dialogs kept apart and a regular table of the same name left
// alone.
#include "masterdata/u_frmFiltruDialogs.h"
#include "masterdata/u_frmTwoList.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"

#include "kvo_dm_fixture.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>

using kvo::masterdata::TwoListDialog;

namespace {

QStringList keysOf(kvo::db::Query& ds, const QStringList& keys) {
    QStringList out;
    for (int pos = 0; pos < ds.recordCount(); ++pos) {
        QStringList parts;
        for (const QString& k : keys) parts << ds.valueAt(ds.physicalRow(pos), ds.fieldIndex(k)).toString();
        out << parts.join(QLatin1Char('/'));
    }
    return out;
}

// Makes the row with this key current in the list (as a click does).
bool makeCurrent(kvo::db::Query& ds, const QStringList& fields, const QStringList& values) {
    QList<kvo::db::Value> v;
    for (const QString& s : values) v << kvo::db::Value(s);
    return ds.locate(fields, v);
}

// Selects these rows of a multi-select grid, in this order (as CTRL+click).
void selectRows(kvo::grid::DbGrid* grid, kvo::db::Query& ds, const QStringList& fields,
                const QList<QStringList>& rows) {
    auto* view = grid->view();
    view->selectionModel()->clearSelection();
    for (const QStringList& values : rows) {
        ASSERT_TRUE(makeCurrent(ds, fields, values)) << values.join("/").toStdString();
        view->selectionModel()->select(view->model()->index(ds.recNo() - 1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}  // namespace

class FilterDialogs : public kvo::test::DmSuiteTest {
protected:
    void SetUp() override { services->clear(); }

    // A dialog with every row available again and both lists open.
    static TwoListDialog* fresh(const QString& name) {
        TwoListDialog* d = kvo::masterdata::twoListDialog(name);
        d->requery();
        d->openLists();
        return d;
    }
    // Moves the row with this key to the selected list through ">".
    static void add(TwoListDialog* d, const QStringList& key) {
        ASSERT_TRUE(makeCurrent(d->dsDisponibile, d->descriptor().keys, key)) << key.join("/").toStdString();
        d->addButton()->click();
    }
    static QString ok(TwoListDialog* d) {
        d->okButton()->click();
        return d->result();
    }
    static qint64 count(const QString& sql) { return dmKvo->pgConn.scalar(sql).toInt64(); }
};

TEST_F(FilterDialogs, EveryMemberListsItsSourceAndReturnsLiteralsInKeyOrder) {
    struct Case {
        QString dialog;
        QString countSql;            // the source rows
        QList<QStringList> moves;    // in this order
        QString expected;            // the result text
    };
    const std::vector<Case> cases = {
        {"TfrmFiltruPartener", "select count(*) from partener", {{"O'Neil SRL"}, {"Alfa Distributie SRL"}},
         "'Alfa Distributie SRL','O''Neil SRL'"},
        {"TfrmFiltruCont", "select count(*) from conta", {{"411", "411.01"}, {"401", "O'Brien"}},
         "('401','O''Brien'),('411','411.01')"},
        {"TfrmFiltruGrupeParteneri", "select count(*) from gr_partener", {{"FURNIZORI"}, {"CLIENTI"}},
         "'CLIENTI','FURNIZORI'"},
        {"TfrmFiltruMoneda", "select count(*) from moneda", {{"RON"}, {"EUR"}}, "'EUR','RON'"},
        {"TfrmFiltruLoc", "select count(*) from loc", {{"Vanzari"}}, "'Vanzari'"},
        {"TfrmFiltruGrupeDocument", "select count(*) from gr_doc", {{"Vanzari\\Export"}, {"D'Arc"}},
         "'D''Arc',E'Vanzari\\\\Export'"},
        {"TfrmFiltruMagazii", "select count(*) from magazie", {{"M02"}}, "'M02'"},
        {"TfrmFiltruArticol", "select count(*) from articol", {{"Hartie A4"}, {"Birou lemn"}},
         "'Birou lemn','Hartie A4'"},
        {"TfrmFiltruComInt", "select count(*) from com_int where com_int_sup ilike 'cercetare'",
         {{"CERC-002"}, {"CERC-001"}}, "'CERC-001','CERC-002'"},
        {"TfrmFiltruComenziInt", "select count(*) from com_int", {{"REZ-001"}}, "'REZ-001'"},
    };
    ASSERT_EQ(kvo::masterdata::twoListRows().size(), static_cast<qsizetype>(cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog.toStdString());
        TwoListDialog* d = fresh(c.dialog);
        const auto& desc = d->descriptor();
        EXPECT_EQ(d->windowTitle(), c.dialog.mid(1));
        EXPECT_EQ(d->dsDisponibile.fieldNames(), desc.columns);
        EXPECT_EQ(d->dsSelectate.fieldNames(), desc.columns);
        const qint64 total = count(c.countSql);
        ASSERT_GT(total, 0);
        EXPECT_EQ(d->dsDisponibile.recordCount(), total);
        EXPECT_EQ(d->dsSelectate.recordCount(), 0);

        if (desc.multiSelect) {
            selectRows(d->availableGrid(), d->dsDisponibile, desc.keys, c.moves);
            d->addButton()->click();
        } else {
            for (const QStringList& key : c.moves) add(d, key);
        }
        EXPECT_EQ(d->dsDisponibile.recordCount(), total - c.moves.size());
        EXPECT_EQ(d->dsSelectate.recordCount(), c.moves.size());
        for (const QStringList& key : c.moves) {
            EXPECT_TRUE(keysOf(d->dsSelectate, desc.keys).contains(key.join('/')));
            EXPECT_FALSE(keysOf(d->dsDisponibile, desc.keys).contains(key.join('/')));
        }
        EXPECT_EQ(ok(d), c.expected);
        EXPECT_EQ(d->result(), c.expected);
        // The text pastes between "in (" and ")" and finds exactly the moved rows.
        const QString keyExpr = desc.keys.size() == 1 ? desc.keys.first() : "(" + desc.keys.join(',') + ")";
        EXPECT_EQ(count("select count(*) from " + desc.source + " where " + keyExpr + " in (" + c.expected + ")"),
                  c.moves.size());
    }
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(FilterDialogs, CaptionsSortAndSelectionModeFollowTheRow) {
    TwoListDialog* cont = fresh("TfrmFiltruCont");
    EXPECT_EQ(cont->availableLabel()->text(), " Conturi Contabile Disponibile ");
    EXPECT_EQ(cont->selectedLabel()->text(), " Conturi Contabile Selectate ");
    EXPECT_TRUE(cont->availableGrid()->isMultiSelect());
    ASSERT_GE(cont->dsDisponibile.recordCount(), 3);
    // sorted by the account: the ledger's capital accounts come first
    EXPECT_EQ(keysOf(cont->dsDisponibile, {"conts", "conta"}).mid(0, 2), QStringList({"1012/01", "117/01"}));
    // The filter row keeps the rows that start with the typed text, any case.
    TwoListDialog* part = fresh("TfrmFiltruPartener");
    EXPECT_TRUE(part->availableGrid()->isFilterRowVisible());
    part->availableGrid()->setFilterRowText("partener", "alfa");
    EXPECT_EQ(keysOf(part->dsDisponibile, {"partener"}), QStringList({"Alfa Distributie SRL", "Alfa Logistic SRL"}));
    part->availableGrid()->setFilterRowText("partener", "");
    TwoListDialog* mag = fresh("TfrmFiltruMagazii");
    EXPECT_EQ(mag->availableLabel()->text(), "Magazii Disponibile ");
    EXPECT_FALSE(mag->availableGrid()->isMultiSelect());
}

TEST_F(FilterDialogs, EmptySelectionCancelAndRequery) {
    TwoListDialog* d = fresh("TfrmFiltruPartener");
    add(d, {"Beta Construct SA"});
    EXPECT_EQ(ok(d), "'Beta Construct SA'");

    // Moved, then closed without "OK": the result stays, the row stays selected.
    d->openLists();
    add(d, {"Gamma Service SRL"});
    d->reject();
    EXPECT_EQ(d->result(), "'Beta Construct SA'");
    d->openLists();
    EXPECT_EQ(keysOf(d->dsSelectate, {"partener"}), QStringList({"Beta Construct SA", "Gamma Service SRL"}));

    // "Requery": every row available again, nothing selected, result untouched.
    d->requeryButton()->click();
    EXPECT_EQ(d->dsSelectate.recordCount(), 0);
    EXPECT_EQ(d->dsDisponibile.recordCount(), count("select count(*) from partener"));
    EXPECT_EQ(d->result(), "'Beta Construct SA'");

    // "OK" with nothing selected gives the empty text.
    EXPECT_EQ(ok(d), "");

    // "<" takes a row back.
    d->openLists();
    add(d, {"Alfa Logistic SRL"});
    ASSERT_TRUE(makeCurrent(d->dsSelectate, {"partener"}, {"Alfa Logistic SRL"}));
    d->removeButton()->click();
    EXPECT_EQ(d->dsSelectate.recordCount(), 0);
    EXPECT_EQ(ok(d), "");
}

TEST_F(FilterDialogs, MovesFromAnEmptyListOrWithoutSelectionDoNothing) {
    TwoListDialog* d = fresh("TfrmFiltruComInt");
    d->removeButton()->click();  // the selected list is empty
    while (d->dsDisponibile.recordCount() > 0) d->addButton()->click();
    d->addButton()->click();  // nothing left
    EXPECT_EQ(d->dsSelectate.recordCount(), count("select count(*) from com_int where com_int_sup ilike 'cercetare'"));

    TwoListDialog* cont = fresh("TfrmFiltruCont");
    cont->availableGrid()->view()->selectionModel()->clearSelection();
    cont->addButton()->click();
    EXPECT_EQ(cont->dsSelectate.recordCount(), 0);
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(FilterDialogs, ListsMovedInMemoryMatchTheTablesReadAgain) {
    for (const QString& name : {QStringLiteral("TfrmFiltruCont"), QStringLiteral("TfrmFiltruLoc")}) {
        SCOPED_TRACE(name.toStdString());
        TwoListDialog* d = fresh(name);
        const QStringList keys = d->descriptor().keys;
        const int total = d->dsDisponibile.recordCount();
        ASSERT_GE(total, 3);
        // Three rows over, one back, through the buttons.
        for (int i = 0; i < 3; ++i) {
            d->dsDisponibile.setRecNo(i + 1);
            if (d->descriptor().multiSelect) {
                d->availableGrid()->view()->selectionModel()->clearSelection();
                d->availableGrid()->view()->selectionModel()->select(
                    d->availableGrid()->view()->model()->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            d->addButton()->click();
        }
        d->dsSelectate.setRecNo(2);
        if (d->descriptor().multiSelect)
            d->selectedGrid()->view()->selectionModel()->select(d->selectedGrid()->view()->model()->index(1, 0),
                                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        d->removeButton()->click();
        const QStringList available = keysOf(d->dsDisponibile, keys), selected = keysOf(d->dsSelectate, keys);
        EXPECT_EQ(available.size(), total - 2);
        EXPECT_EQ(selected.size(), 2);
        d->openLists();  // read again from the tables
        const QStringList reread = keysOf(d->dsSelectate, keys);
        EXPECT_EQ(QSet<QString>(reread.begin(), reread.end()), QSet<QString>(selected.begin(), selected.end()));
        if (d->descriptor().sortByKey) {
            EXPECT_EQ(keysOf(d->dsDisponibile, keys), available);
            EXPECT_EQ(keysOf(d->dsSelectate, keys), selected);
        } else {
            EXPECT_EQ(keysOf(d->dsDisponibile, keys).size(), available.size());
        }
    }
    // A row taken out of the table beside the dialog: the move finds nothing
    // to move and both lists show the tables again.
    TwoListDialog* d = fresh("TfrmFiltruMoneda");
    dmKvo->pgConn.exec("delete from pg_temp.temp_moneda where moneda = 'EUR'");
    add(d, {"EUR"});
    d->finishMove();
    EXPECT_FALSE(keysOf(d->dsDisponibile, {"moneda"}).contains("EUR"));
    EXPECT_EQ(d->dsSelectate.recordCount(), 0);
    EXPECT_EQ(d->dsDisponibile.recordCount(), count("select count(*) from moneda") - 1);
    EXPECT_TRUE(services->messages.isEmpty());

    // A move the server refuses (the selected table dropped beside the
    // dialog): the error is shown and both lists stay as they were.
    d = fresh("TfrmFiltruMoneda");
    const QStringList all = keysOf(d->dsDisponibile, {"moneda"});
    ASSERT_GE(all.size(), 2);
    add(d, {all[0]});
    dmKvo->pgConn.exec("drop table pg_temp.temp_moneda_sel");
    add(d, {all[1]});
    d->finishMove();
    EXPECT_EQ(services->messages.size(), 1);
    EXPECT_EQ(keysOf(d->dsDisponibile, {"moneda"}), all.mid(1));
    EXPECT_EQ(keysOf(d->dsSelectate, {"moneda"}), QStringList{all[0]});
}

TEST_F(FilterDialogs, AMoveRefusedByTheServerRereadsBothListsWhenItsAnswerArrives) {
    TwoListDialog* d = fresh("TfrmFiltruMoneda");
    const QStringList all = keysOf(d->dsDisponibile, {"moneda"});
    ASSERT_GE(all.size(), 3);
    add(d, {all[0]});
    // Beside the dialog: one more row leaves the available table, and the
    // selected table refuses the next one.
    dmKvo->pgConn.exec("delete from pg_temp.temp_moneda where moneda = :m", {{"m", all[2]}});
    dmKvo->pgConn.exec("alter table pg_temp.temp_moneda_sel add constraint refuz_mutare check (moneda <> " +
                       kvo::db::Connection::quoteLiteral(all[1]) + ")");
    add(d, {all[1]});
    // The lists show the move at once; the refusal comes with the answer,
    // through the event loop (or at once, when the server has answered by
    // the time the lists have followed the move).
    if (services->messages.isEmpty()) {
        EXPECT_FALSE(keysOf(d->dsDisponibile, {"moneda"}).contains(all[1]));
        EXPECT_TRUE(keysOf(d->dsSelectate, {"moneda"}).contains(all[1]));
    }
    QTimer tick;  // wakes the wait below at least every 10 ms, for 5 s at most
    tick.start(10);
    for (int i = 0; i < 500 && services->messages.isEmpty(); ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages.first().kind, kvo::screens::MessageKind::Error);
    EXPECT_TRUE(services->messages.first().text.contains("refuz_mutare")) << services->messages.first().text.toStdString();
    // Both lists read again: the refused row back, the row taken beside the dialog gone.
    QStringList expected = all;
    expected.removeAt(2);
    expected.removeAt(0);
    EXPECT_EQ(keysOf(d->dsDisponibile, {"moneda"}), expected);
    EXPECT_EQ(keysOf(d->dsSelectate, {"moneda"}), QStringList{all[0]});

    // "OK" straight after a move (no event processed) sees it complete: the
    // refusal is shown and the text holds the rows the table holds.
    add(d, {all[1]});
    EXPECT_EQ(ok(d), kvo::db::Connection::quoteLiteral(all[0]));
    EXPECT_EQ(services->messages.size(), 2);
}

TEST_F(FilterDialogs, TheTwoOrderDialogsKeepTheirOwnRows) {
    TwoListDialog* all = fresh("TfrmFiltruComenziInt");
    add(all, {"CMD-2025-001"});
    TwoListDialog* research = fresh("TfrmFiltruComInt");  // made (and requeried) after the other
    add(research, {"CERC-001"});

    all->openLists();
    EXPECT_EQ(all->dsDisponibile.recordCount() + all->dsSelectate.recordCount(), count("select count(*) from com_int"));
    EXPECT_EQ(keysOf(all->dsSelectate, {"com_int"}), QStringList({"CMD-2025-001"}));
    EXPECT_EQ(ok(all), "'CMD-2025-001'");
    research->openLists();
    EXPECT_EQ(keysOf(research->dsDisponibile, {"com_int"}), QStringList({"CERC-002"}));
    EXPECT_EQ(ok(research), "'CERC-001'");
}

TEST_F(FilterDialogs, TheDocumentGroupRequeryRebuildsTheLists) {
    TwoListDialog* d = fresh("TfrmFiltruGrupeDocument");
    add(d, {"Vechi"});
    dmKvo->pgConn.exec("insert into gr_doc (gr_doc) values ('Nou')");
    d->requeryButton()->click();
    EXPECT_TRUE(keysOf(d->dsDisponibile, {"gr_doc"}).contains("Nou"));
    EXPECT_EQ(d->dsSelectate.recordCount(), 0);
    dmKvo->pgConn.exec("delete from gr_doc where gr_doc = 'Nou'");
}

TEST_F(FilterDialogs, ARegularTableOfTheSameNameIsNeverTouched) {
    kvo::db::Connection& conn = dmKvo->pgConn;
    conn.exec("create table public.temp_moneda (moneda varchar(3), discontinued boolean)");
    conn.exec("create table public.temp_moneda_sel (moneda varchar(3), discontinued boolean)");
    conn.exec("insert into public.temp_moneda values ('XXX', false)");
    conn.exec("insert into public.temp_moneda_sel values ('YYY', false)");

    TwoListDialog* d = fresh("TfrmFiltruMoneda");
    add(d, {"EUR"});
    // The session loses its temporary tables (as after a reconnect): showing
    // makes them again, "Requery" drops only its own.
    conn.exec("discard temp");
    d->openLists();
    EXPECT_EQ(d->dsDisponibile.recordCount(), count("select count(*) from moneda"));
    add(d, {"GBP"});
    d->requery();
    EXPECT_EQ(ok(d), "");

    EXPECT_EQ(count("select count(*) from public.temp_moneda where moneda = 'XXX'"), 1);
    EXPECT_EQ(count("select count(*) from public.temp_moneda"), 1);
    EXPECT_EQ(count("select count(*) from public.temp_moneda_sel where moneda = 'YYY'"), 1);
    EXPECT_EQ(count("select count(*) from public.temp_moneda_sel"), 1);
    conn.exec("drop table public.temp_moneda");
    conn.exec("drop table public.temp_moneda_sel");
}

TEST_F(FilterDialogs, ShownModallyItClosesWithOkAndTheText) {
    TwoListDialog* d = fresh("TfrmFiltruLoc");
    QTimer::singleShot(0, [d] {
        add(d, {"Productie"});
        d->okButton()->click();
    });
    EXPECT_EQ(d->execute(), QDialog::Accepted);
    EXPECT_EQ(d->result(), "'Productie'");
    QTimer::singleShot(0, [d] { d->reject(); });
    EXPECT_EQ(d->execute(), QDialog::Rejected);
    EXPECT_EQ(d->result(), "'Productie'");
}

TEST_F(FilterDialogs, ADialogDestroyedWithItsListsOpenGoesQuietly) {
    TwoListDialog* d = fresh("TfrmFiltruMoneda");
    add(d, {"EUR"});
    kvo::screens::destroy(QStringLiteral("frmFiltruMoneda"));
    // Made again: a new creation, every row available.
    d = kvo::masterdata::frmFiltruMoneda();
    d->openLists();
    EXPECT_EQ(d->dsSelectate.recordCount(), 0);
    EXPECT_EQ(d->dsDisponibile.recordCount(), count("select count(*) from moneda"));
}
