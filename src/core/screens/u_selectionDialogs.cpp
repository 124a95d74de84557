/*
 * Keeps a registry of tick-list descriptor tables and runs the SQL steps a dialog takes on its
 * work table. Tables are added through addDescriptors, and every lookup by name walks them in the
 * order they were added. For one dialog the steps are createWorkTable, then readLiteralList while
 * the ticks are still in the table, then dropWorkTable, all on the same connection because the
 * table is temporary to its session.
 */
#include "core/screens/u_selectionDialogs.h"

#include "core/data/u_services.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <vector>

namespace kvo {

namespace {
// Filled while the program's static objects are made: a plain function-local
// list, the rows themselves are built on first use.
std::vector<ticklist::DescriptorTable>& tables() {
    static std::vector<ticklist::DescriptorTable> list;
    return list;
}
}  // namespace

// Only one leading capital T is cut: "TfrmPartener_select" gives "frmPartener_select", and a name
// without it comes back whole.
QString TickListDescriptor::formName() const { return name.startsWith(QLatin1Char('T')) ? name.mid(1) : name; }

QString TickListDescriptor::dropSql() const {
    const QLatin1String temp("pg_temp.");
    return QStringLiteral("drop table if exists ") + (workTable.startsWith(temp) ? workTable : temp + workTable);
}

ISelectionDialogs* selectionDialogs() { return services().selectionDialogs(); }

namespace ticklist {

// True means the table is registered, also when it was there before; only a null pointer gives
// false.
bool addDescriptors(DescriptorTable table) {
    if (!table) return false;
    for (DescriptorTable t : tables())
        if (t == table) return true;
    tables().push_back(table);
    return true;
}

// The first match wins, so a name present in two tables resolves to the table added earlier. The
// pointer refers to a row inside that table's own list.
const TickListDescriptor* find(const QString& name) {
    for (DescriptorTable t : tables())
        for (const TickListDescriptor& d : t())
            if (d.name == name) return &d;
    return nullptr;
}

const TickListDescriptor& descriptor(const QString& name) {
    if (const TickListDescriptor* d = find(name)) return *d;
    throw kvo::db::DbError(QStringLiteral("Dialogul de selectie %1 nu este disponibil.").arg(name));
}

QStringList names() {
    QStringList out;
    for (DescriptorTable t : tables())
        for (const TickListDescriptor& d : t()) out << d.name;
    return out;
}

// For temp_x_listare and key cod, ticked rows A and B give 'A','B', quotes included, ready for an
// SQL in (...) list.
QString literalListSql(const QString& workTable, const QString& keyColumn) {
    return QStringLiteral("select string_agg(quote_literal(%2), ',') from (select %2 from %1 where da_nu_listare "
                          "order by %2) as %1")
        .arg(workTable, keyColumn);
}

void createWorkTable(kvo::db::Connection& conn, const TickListDescriptor& dialog, const QString& createSql) {
    // A statement of blanks counts as empty here, so the dialog's own is used.
    const QString create = createSql.trimmed().isEmpty() ? dialog.createSql : createSql;
    conn.exec(dialog.dropSql());
    if (!create.trimmed().isEmpty()) conn.execScript(create);
}

QString readLiteralList(kvo::db::Connection& conn, const TickListDescriptor& dialog) {
    if (dialog.resultSql.trimmed().isEmpty()) return {};
    return conn.scalar(dialog.resultSql).toString();
}

void dropWorkTable(kvo::db::Connection& conn, const TickListDescriptor& dialog) noexcept {
    try {
        conn.exec(dialog.dropSql());
    } catch (...) {
    }
}

}  // namespace ticklist
}  // namespace kvo
