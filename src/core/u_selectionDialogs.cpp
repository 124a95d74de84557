/*
 * Hands out the installed dialogs and takes a tick list's work table through its life on one
 * connection: create, read the ticked keys, drop.
 */
#include "core/u_selectionDialogs.h"

#include "core/u_services.h"
#include "platform/db/connection.h"

namespace kvo {

ISelectionDialogs* selectionDialogs() { return services().selectionDialogs(); }

namespace ticklist {

void createWorkTable(kvo::db::Connection& conn, TickDialog dialog, const QString& createSql) {
    // Text of blanks alone counts as empty, so "  " also falls back to the dialog's own statement.
    const QString create = createSql.trimmed().isEmpty() ? reportsql::defaultCreateSql(dialog) : createSql;
    conn.exec(reportsql::dropStatement(dialog));
    if (!create.trimmed().isEmpty()) conn.execScript(create);
}

QString readLiteralList(kvo::db::Connection& conn, TickDialog dialog) {
    const QString sql = reportsql::resultListSql(dialog);
    if (sql.isEmpty()) return {};
    return conn.scalar(sql).toString();
}

void dropWorkTable(kvo::db::Connection& conn, TickDialog dialog) noexcept {
    try {
        conn.exec(reportsql::dropStatement(dialog));
    } catch (...) {
    }
}

}  // namespace ticklist
}  // namespace kvo
