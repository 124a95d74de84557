#pragma once
// TwoListDialog: the two-list filter dialogs of the new report launcher
// (partners, accounts, partner groups, currencies, cost places, document
// groups, warehouses, articles, research orders, all internal orders).
//
// The operator moves rows of one master table between the available list
// (left, temporary table temp_<x>) and the selected list (right,
// temp_<x>_sel), both in the session of the data module's pgConn. "OK"
// hands back the selected keys as one text of SQL literals made by the
// server (string_agg(quote_literal(key), ',') in key order; accounts as
// ('conts','conta') pairs), which the caller pastes between "in (" and ")".
// An empty selection gives the empty text.
//
// The creation script (drop both tables when present, copy the source rows,
// make the empty selected table) runs when the dialog is made and on
// "Requery"; between showings, and after a cancelled showing, the two tables
// keep the selection. Only pg_temp names are ever dropped or written, so a
// regular table of the same name is never touched. A move is one statement
// (delete ... returning feeding the insert): a row is never in both lists or
// in none. The lists follow in memory at once (the moved rows leave one
// dataset and are added to the other, Query::addRows/removeRows) instead of
// both being read again, while the server runs the statement; its answer is
// collected when it arrives (or, at the latest, before the dialog's next
// action: a move, "OK", "Requery", showing or closing). When the statement
// failed, or moved another number of rows than the lists show (the tables
// changed beside the dialog), both lists are read again (a list whose table
// cannot be read goes back to its rows before the move) and the error, if
// any, is shown. A move from an empty list, or with nothing selected, does
// nothing.
//
// The members differ only by their descriptor row (u_frmFiltruDialogs.cpp).
#include "platform/db/query.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class TwoListDialog;
}

namespace kvo::grid {
class DbGrid;
}

namespace kvo::masterdata {

struct TwoListDescriptor {
    QString name{};          // class name: "TfrmFiltruPartener" (window title and key: without the T)
    QString table{};         // available rows: "temp_partener"; the selected ones: table + "_sel"
    QStringList keys{};      // "partener"; accounts "conts", "conta"
    QStringList columns{};   // columns of both tables, in order (keys first, then e.g. den_conta, discontinued)
    QString source{};        // source table: "partener"
    QString where{};         // condition on the source rows (empty: every row)
    QString resultField{};   // the caller's name for the result: "vParteneriSelectati"
    QString resultColumn{};  // column of the result query: "part_sel"
    QString leftCaption{};   // " Parteneri Disponibili "
    QString rightCaption{};  // " Parteneri Selectati "
    bool sortByKey = false;    // both grids sort by the key columns
    bool multiSelect = false;  // several rows move at once (accounts)
    bool requery = true;       // "Requery" rebuilds the tables

    QString formName() const { return name.mid(1); }
    QString selectedTable() const { return table + QStringLiteral("_sel"); }
    // The four statements run as one script.
    QString createScript() const;
    // One statement: "select string_agg(...) as <resultColumn> from (... order by keys) as a".
    QString resultSql() const;
    // One statement moving the rows whose keys are in :keys (a JSON array of
    // arrays of key texts) from one table to the other.
    QString moveSql(bool toSelected) const;
    QString availableListSql() const { return QStringLiteral("select *\nfrom ") + table; }
    QString selectedListSql() const { return QStringLiteral("select *\nfrom ") + selectedTable(); }
};

class TwoListDialog : public QDialog {
    Q_OBJECT
public:
    // Runs the creation script on the data module's pgConn (errors propagate).
    explicit TwoListDialog(const TwoListDescriptor& descriptor, QWidget* parent = nullptr);
    ~TwoListDialog() override;

    const TwoListDescriptor& descriptor() const { return d_; }

    // The last text computed by "OK" ("" before the first one and for an
    // empty selection). A showing closed otherwise leaves it as it was.
    const QString& result() const { return result_; }

    // Opens both lists (and rebuilds the tables when the session lost them)
    // and runs the modal loop; QDialog::Accepted after "OK".
    int execute();
    // Opens both lists, as showing does.
    void openLists();

    // ">" and "<": the current row (accounts: every selected row) of one
    // list goes to the other. Nothing happens without a row to move.
    void moveToSelected();
    void moveToAvailable();
    // Collects the answer of a move still under way (waiting for it): a
    // failed move re-reads both lists and shows its error. Every action of
    // the dialog does this first.
    void finishMove();
    // "OK": computes the result and closes with OK.
    void ok();
    // "Requery": rebuilds both tables from the source and reopens the lists.
    void requery();

    kvo::db::Query dsDisponibile;
    kvo::db::Query dsSelectate;

    kvo::grid::DbGrid* availableGrid() const;
    kvo::grid::DbGrid* selectedGrid() const;
    QPushButton* requeryButton() const;
    QPushButton* addButton() const;
    QPushButton* removeButton() const;
    QPushButton* okButton() const;
    QLabel* availableLabel() const;
    QLabel* selectedLabel() const;

    void done(int r) override;

private:
    void runCreation();
    void move(kvo::db::Query& from, kvo::grid::DbGrid* fromGrid, bool toSelected);
    void guarded(void (TwoListDialog::*action)());
    void onMoveAnswered();

    struct PendingMove;

    TwoListDescriptor d_;
    Ui::TwoListDialog* ui_;
    QString result_{};
    std::unique_ptr<PendingMove> pendingMove_;
};

}  // namespace kvo::masterdata
