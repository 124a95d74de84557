#pragma once
// The tick-list selection dialogs as the core sees them.
//
// The dialogs themselves are screens of the master data (TickListDialog);
// the report builders of the data module reach them through this interface,
// held by the services object (u_services.h): start-up installs the
// production services with the master data's dialogs, tests give the
// FakeServices fixture a scripted selection instead. A request names the dialog, the database session in
// which its work table must live (the session of the dataset that will read
// the ticks) and, optionally, the create statement and the list query to use
// instead of the dialog's own.
#include "core/u_reportSql.h"

#include <QString>

namespace kvo::db {
class Connection;
}

namespace kvo {

using reportsql::TickDialog;

struct TickListRequest {
    TickDialog dialog = TickDialog::Partener;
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

// The steps every tick-list dialog shares (the real dialogs and the scripted
// selection of the tests use the same ones).
namespace ticklist {
// Drops a work table left behind and runs the create statement (or the
// dialog's own when `createSql` is empty) on `conn`.
void createWorkTable(kvo::db::Connection& conn, TickDialog dialog, const QString& createSql);
// The quoted comma list of the ticked keys, computed by the server
// (quote_literal); empty when nothing is ticked or the dialog hands back no list.
QString readLiteralList(kvo::db::Connection& conn, TickDialog dialog);
// "drop table if exists ..." on `conn`; failures are ignored (the table
// vanishes with its session anyway and the next create drops it first).
void dropWorkTable(kvo::db::Connection& conn, TickDialog dialog) noexcept;
}  // namespace ticklist

}  // namespace kvo
