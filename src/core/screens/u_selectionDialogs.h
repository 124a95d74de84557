#pragma once
// The tick-list selection dialogs as the core sees them.
//
// Each dialog is one descriptor row (TickListDescriptor): its name, work
// table, key column, create, list and result statements and what its window
// shows. The rows live with the dialogs in the master data, which adds its
// table to the descriptor registry below; the core reaches a dialog only by
// its name ("TfrmPartener_select"), so a new dialog is one row there.
//
// The report builders of the data module show the dialogs through
// ISelectionDialogs, held by the services object (u_services.h): start-up
// installs the production services with the master data's dialogs, tests
// give the FakeServices fixture a scripted selection instead. A request names the dialog, the database
// session in which its work table must live (the session of the dataset that
// will read the ticks) and, optionally, the create statement and the list
// query to use instead of the dialog's own.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kvo::db {
class Connection;
}

namespace kvo {

struct TickListDescriptor {
    QString name{};       // "TfrmPartener_select"; the window is named without the leading T
    QString workTable{};  // temp_<x>_listare, with the yes/no column da_nu_listare
    QString keyColumn{};  // the key of a row (what a report is restricted to)
    QString createSql{};  // its own create statement ("create temp table ..."); empty: only what the caller gives
    QString listSql{};    // its own list query
    QString resultSql{};  // single value: the ticked keys as a quoted comma list; empty: none
    bool nativeConnection = false;  // session when none is given: pgConn (true) or conKvo
    QStringList columns{};          // shown, in this order
    // Quick filter under the grid: chooser caption -> filtered column; empty: no box.
    QList<QPair<QString, QString>> filterChoices{};
    bool showChooser = false;        // the filter's chooser is visible
    bool multipleSelection = false;  // "Selectie multipla"
    bool focusFilter = false;        // focus in the filter box when shown
    bool translate = false;          // captions translated on activation

    // Window title and object name: the name without its leading "T".
    QString formName() const;
    // "drop table if exists pg_temp.<work table>" (a work table named with
    // its "pg_temp." already keeps it once): only the session's own
    // work table, never a regular table of that name (the suite's partner
    // dialogs keep regular tables named like ours).
    QString dropSql() const;
};

struct TickListRequest {
    QString dialog;                             // descriptor name
    kvo::db::Connection* connection = nullptr;  // session of the work table
    QString createSql;                          // empty: the dialog's own statement
    QString listSql;                            // empty: the dialog's own list query
};

struct TickListOutcome {
    bool accepted = false;  // "Accepta" (OK); any other way out is a cancel
    // The ticked keys as a quoted comma list (vPartener, vGrPartener), empty
    // when nothing is ticked and for the dialogs that hand back no list.
    QString literalList;
};

class ISelectionDialogs {
public:
    virtual ~ISelectionDialogs() = default;
    // Shows the dialog modally. It creates its work table on the request's
    // connection, lets the operator tick rows and returns how it was closed.
    // Database errors propagate.
    virtual TickListOutcome showTickList(const TickListRequest& request) = 0;
};

// The dialogs of the installed services (not owned); nullptr when they have none.
ISelectionDialogs* selectionDialogs();

namespace ticklist {

// ---- the descriptor registry
// A table of descriptor rows, built on its first call.
using DescriptorTable = const QList<TickListDescriptor>& (*)();
// Adds a table (a registration line of the part that brings the dialogs).
bool addDescriptors(DescriptorTable table);
// The row of a dialog; nullptr for a name no table has.
const TickListDescriptor* find(const QString& name);
// The row of a dialog; a name no table has raises kvo::db::DbError.
const TickListDescriptor& descriptor(const QString& name);
// Every registered name, table by table.
QStringList names();

// ---- statements
// The result query of a dialog that hands back its ticked keys: their
// quote_literal list, comma-separated, in key order (NULL when none).
QString literalListSql(const QString& workTable, const QString& keyColumn);

// ---- the steps every dialog shares (the real dialogs and the scripted
// selection of the tests use the same ones)
// Drops a work table left behind and runs the create statement (or the
// dialog's own when `createSql` is empty) on `conn`.
void createWorkTable(kvo::db::Connection& conn, const TickListDescriptor& dialog, const QString& createSql);
// The quoted comma list of the ticked keys, computed by the server
// (quote_literal); empty when nothing is ticked or the dialog hands back no list.
QString readLiteralList(kvo::db::Connection& conn, const TickListDescriptor& dialog);
// The dialog's drop statement on `conn`; failures are ignored (the table
// vanishes with its session anyway and the next create drops it first).
void dropWorkTable(kvo::db::Connection& conn, const TickListDescriptor& dialog) noexcept;

}  // namespace ticklist

}  // namespace kvo
