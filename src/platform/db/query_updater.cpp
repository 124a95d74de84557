/*
 * Writes one edited row of a query result back to a PostgreSQL table as an UPDATE, INSERT or
 * DELETE. load() has to run before the statements: it reads the table's columns from the catalog
 * and fills colAtt_, the map from result column to table column that the statement builders
 * consult. update() and remove() take their WHERE from keyWhere(), which adds to the caller's
 * parameter list and counter, and ask notFound() for the error when no row matched. The Query
 * methods at the end pass settings through to the updater.
 */
#include "platform/db/query_updater.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/query_private.h"
#include "platform/db/quoting.h"

namespace kvo::db::detail {

namespace {

QString msgRowGone() { return QStringLiteral("Inregistrarea nu mai exista sau a fost modificata de alt utilizator."); }
QString msgRowChanged() {
    return QStringLiteral("Inregistrarea a fost modificata de alt utilizator dupa ce ati citit-o: modificarea nu s-a "
                          "salvat. Anulati modificarea, reincarcati datele (Refresh) si reluati-o.");
}
QString msgRowDeleted() {
    return QStringLiteral("Inregistrarea a fost stearsa de alt utilizator dupa ce ati citit-o: modificarea nu s-a "
                          "salvat.");
}

// Types without an equality operator: compared as text in a WHERE.
bool comparedAsText(unsigned typeOid) {
    // For box and circle the server's = compares areas, so two different shapes of equal size
    // would pass as unchanged; the text form tells them apart.
    switch (typeOid) {
    case 114:  // json
    case 142:  // xml
    case 600:  // point
    case 601:  // lseg
    case 602:  // path
    case 603:  // box
    case 604:  // polygon
    case 718:  // circle
        return true;
    default: return false;
    }
}

}  // namespace

// Tests the same settings as allowsWrites(), one at a time, so that the message names the first
// one that stands in the way. Ctid mode stands in for missing key fields.
void RowUpdater::checkCanModify(bool hasConnection) const {
    if (readOnly) throw DbError(QStringLiteral("Setul de date este doar pentru citire."));
    if (table.isEmpty()) throw DbError(QStringLiteral("Setul de date nu poate fi modificat: nu are o tabela de actualizare."));
    if (keys.isEmpty() && !ctid) throw DbError(QStringLiteral("Setul de date nu poate fi modificat: nu are campuri cheie."));
    if (!hasConnection) throw DbError(QStringLiteral("Setul de date nu are o conexiune."));
}

// An empty colAtt_ makes tableColumn() answer "not written" for every index until the next load().
// The table name and attributes stay behind, but load() replaces them before it sets loaded_
// again.
void RowUpdater::clear() {
    loaded_ = false;
    colAtt_.clear();
}

void RowUpdater::load(Connection& conn, const std::vector<ColumnInfo>& cols) {
    // Once loaded, neither a new table name nor other result columns are looked at; invalidate()
    // or clear() must come first.
    if (loaded_) return;
    // The regclass cast resolves the name as the server would, search_path included, and the
    // quoted schema.table read back is what the later statements use. Identity columns have no
    // entry in atthasdef, so attidentity is tested as well. System columns such as ctid have a
    // negative attnum and are left out.
    const Result r = conn.select(QStringLiteral(
        "select c.oid::int8, quote_ident(n.nspname) || '.' || quote_ident(c.relname), a.attnum, a.attname,\n"
        "       a.attnotnull, a.atthasdef or a.attidentity <> '', a.attgenerated <> '', a.atttypid::int8\n"
        "from pg_class c\n"
        "join pg_namespace n on n.oid = c.relnamespace\n"
        "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped\n"
        "where c.oid = :t::regclass\n"
        "order by a.attnum"),
        Params{{QStringLiteral("t"), table}});
    if (r.rowCount() == 0) throw DbError(QStringLiteral("Tabela '%1' nu are coloane.").arg(table));
    QHash<int, TableAtt> atts;  // attnum -> attribute
    attByName_.clear();
    // The table's OID and name are the same in each returned row, so row 0 is enough.
    const unsigned tableOid = static_cast<unsigned>(r.value(0, 0).toInt64());
    qualifiedTable_ = r.value(0, 1).toString();
    for (int i = 0; i < r.rowCount(); ++i) {
        TableAtt a;
        a.name = r.value(i, 3).toString();
        a.notNull = r.value(i, 4).toBool();
        a.hasDefault = r.value(i, 5).toBool();
        a.generated = r.value(i, 6).toBool();
        a.typeOid = static_cast<unsigned>(r.value(i, 7).toInt64());
        atts.insert(r.value(i, 2).toInt(), a);
        attByName_.insert(a.name, a);
    }
    // One column that carries the table's OID switches the whole result to matching by OID and
    // column number. With "select id, upper(name) as name", id matches by OID, so the computed
    // name stays unmapped and is not written over the real one.
    bool anyFromTable = false;
    for (const ColumnInfo& c : cols)
        if (c.tableOid == tableOid) anyFromTable = true;
    colAtt_.assign(cols.size(), QString());
    for (size_t i = 0; i < cols.size(); ++i) {
        const ColumnInfo& c = cols[i];
        const TableAtt* a = nullptr;
        if (anyFromTable) {
            if (c.tableOid == tableOid) {
                auto it = atts.constFind(c.tableColumn);
                if (it != atts.constEnd()) a = &it.value();
            }
        } else {
            // A view or function result: columns match the table by name.
            auto it = attByName_.constFind(c.serverName);
            if (it != attByName_.constEnd()) a = &it.value();
        }
        // A generated column keeps an empty entry, because the server refuses an assigned value
        // for it. This also keeps it out of the WHERE conditions.
        if (a && !a->generated) colAtt_[i] = a->name;
    }
    // Set last: if the catalog query or the column check throws, the next call reads everything
    // again.
    loaded_ = true;
}

QString RowUpdater::tableColumn(int column) const {
    // The range check lets callers pass -1 or ask before load(); both get an empty name.
    if (column < 0 || static_cast<size_t>(column) >= colAtt_.size()) return QString();
    return colAtt_[static_cast<size_t>(column)];
}

bool RowUpdater::isRequiredColumn(int column) const {
    if (!loaded_) return false;
    const QString att = tableColumn(column);
    if (att.isEmpty()) return false;
    auto it = attByName_.constFind(att);
    // An identity column, or one filled by a sequence default, counts as having a default, so it
    // is not required even though it is NOT NULL.
    return it != attByName_.constEnd() && it->notNull && !it->hasDefault && !it->generated;
}

// Builds the condition that finds the row, from the key fields if there are any, else by ctid. The
// counter n goes on from the caller's, so names do not repeat: after SET has used v1 and v2, the
// first key is k3. With keysOnly the unchanged checks are left out, which lets notFound() look for
// the key alone.
QString RowUpdater::keyWhere(const Query& q, int row, Params& p, int& n, bool keysOnly) const {
    // Original values as the server sent them: the server reads them back
    // into the column's type exactly (untyped parameters).
    auto cond = [&](const QString& att, int col, bool asText) {
        const RawCell c = q.rawValue(row, col);
        // In SQL "= NULL" is never true, so a null original value needs IS NULL. It takes no
        // parameter and leaves the counter alone.
        if (c.isNull) return quoteIdent(att) + QStringLiteral(" IS NULL");
        const QString ph = QStringLiteral("k%1").arg(++n);
        p.set(ph, Value(QString::fromUtf8(c.data, c.length)));
        return quoteIdent(att) + (asText ? QStringLiteral("::text = :") : QStringLiteral(" = :")) + ph;
    };
    QStringList parts;
    if (!keys.isEmpty()) {
        // Marks the key columns so that the unchanged check below does not compare them a second
        // time.
        std::vector<char> isKey(colAtt_.size(), 0);
        for (const QString& k : keys) {
            const int col = q.fieldIndex(k);
            if (col < 0) throw DbError(QStringLiteral("Campul cheie '%1' nu exista.").arg(k));
            const QString att = tableColumn(col);
            if (att.isEmpty()) throw DbError(QStringLiteral("Campul cheie '%1' nu apartine tabelei %2.").arg(k, table));
            // Keys are compared in their own type, not as text, so the server can use an index on
            // them.
            parts << cond(att, col, false);
            // A non-empty att shows that col lies inside colAtt_, so the index is in range.
            isKey[static_cast<size_t>(col)] = 1;
        }
        if (checkUnchanged && !keysOnly) {
            for (size_t i = 0; i < colAtt_.size(); ++i) {
                // Columns that do not map to the table, such as expressions, have nothing to be
                // compared with.
                if (colAtt_[i].isEmpty() || isKey[i]) continue;
                parts << cond(colAtt_[i], static_cast<int>(i), comparedAsText(attByName_.value(colAtt_[i]).typeOid));
            }
        }
        return parts.join(QStringLiteral(" AND "));
    }
    // ctid mode
    const int cc = q.fieldIndex(QStringLiteral("ctid"));
    // A selected ctid names the physical row directly. If the query has no such column or it is
    // null, the original values of the mapped columns identify the row instead.
    if (cc >= 0 && !q.rawValue(row, cc).isNull) {
        const RawCell c = q.rawValue(row, cc);
        const QString ph = QStringLiteral("k%1").arg(++n);
        p.set(ph, Value(QString::fromUtf8(c.data, c.length)));
        return QStringLiteral("ctid = :") + ph + QStringLiteral("::tid");
    }
    for (size_t i = 0; i < colAtt_.size(); ++i) {
        if (colAtt_[i].isEmpty()) continue;
        parts << cond(colAtt_[i], static_cast<int>(i), comparedAsText(attByName_.value(colAtt_[i]).typeOid));
    }
    if (parts.isEmpty()) throw DbError(QStringLiteral("Randul nu poate fi identificat in tabela %1.").arg(table));
    // Rows with equal values in the mapped columns cannot be told apart, so LIMIT 1 picks one.
    // With three identical rows, a delete removes one and leaves two.
    return QStringLiteral("ctid = (SELECT ctid FROM ") + qualifiedTable_ + QStringLiteral(" WHERE ") +
           parts.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1)");
}

QString RowUpdater::returning() const {
    // The star does not cover system columns, so ctid is named. An UPDATE gives the row a new
    // ctid, and the old value would no longer find it.
    return ctid ? QStringLiteral(" RETURNING *, ctid") : QStringLiteral(" RETURNING *");
}

std::optional<Result> RowUpdater::update(Connection& conn, const Query& q, int row, const std::vector<Value>& values,
                                         const std::vector<char>& modified) const {
    Params p;
    int k = 0;
    QStringList sets;
    for (size_t i = 0; i < values.size(); ++i) {
        // modified must have at least as many entries as values. A changed column that does not
        // map to the table is skipped without an error.
        if (!modified[i] || i >= colAtt_.size() || colAtt_[i].isEmpty()) continue;
        const QString ph = QStringLiteral("v%1").arg(++k);
        sets << quoteIdent(colAtt_[i]) + QStringLiteral(" = :") + ph;
        p.set(ph, values[i]);
    }
    // Nothing to write: no statement is sent, and the caller can tell this from a stored row.
    if (sets.isEmpty()) return std::nullopt;
    const QString where = keyWhere(q, row, p, k);
    // RETURNING makes the UPDATE produce rows, so it runs through select() and the row count tells
    // whether the WHERE matched.
    const Result r = conn.select(QStringLiteral("UPDATE ") + qualifiedTable_ + QStringLiteral(" SET ") +
                                     sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where + returning(),
                                 p);
    if (r.rowCount() == 0) throw notFound(conn, q, row);
    return r;
}

DbError RowUpdater::notFound(Connection& conn, const Query& q, int row) const {
    // Without the unchanged check the key was already the whole condition, and in ctid mode there
    // is no key to look for, so a second query could not tell changed from deleted.
    if (!checkUnchanged || keys.isEmpty()) return DbError(msgRowGone());
    Params p;
    int k = 0;
    // Looks again by key alone. If id 7 was read with price 10 and now has price 12, the full
    // condition fails but id = 7 still matches, so the row is reported as changed. A row whose key
    // was altered is reported as deleted.
    const QString where = keyWhere(q, row, p, k, true);
    const bool exists = conn.select(QStringLiteral("SELECT 1 FROM ") + qualifiedTable_ + QStringLiteral(" WHERE ") + where, p)
                            .rowCount() > 0;
    return DbError(exists ? msgRowChanged() : msgRowDeleted());
}

Result RowUpdater::insert(Connection& conn, const std::vector<Value>& values, const std::vector<char>& modified) const {
    Params p;
    int k = 0;
    QStringList names, placeholders;
    for (size_t i = 0; i < values.size(); ++i) {
        // Columns that were not assigned are left out so that the server fills in their defaults;
        // one assigned null is sent as an explicit NULL.
        if (!modified[i] || i >= colAtt_.size() || colAtt_[i].isEmpty()) continue;
        const QString ph = QStringLiteral("v%1").arg(++k);
        names << quoteIdent(colAtt_[i]);
        placeholders << QStringLiteral(":") + ph;
        p.set(ph, values[i]);
    }
    QString sql = QStringLiteral("INSERT INTO ") + qualifiedTable_;
    // PostgreSQL does not accept an empty column list, so a row with nothing assigned needs this
    // form.
    if (names.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    return conn.select(sql + returning(), p);
}

void RowUpdater::remove(Connection& conn, const Query& q, int row) const {
    Params p;
    int k = 0;
    const QString where = keyWhere(q, row, p, k);
    // There is no RETURNING here, so the affected count, not a row count, shows whether the row
    // was found.
    const qint64 affected = conn.exec(QStringLiteral("DELETE FROM ") + qualifiedTable_ + QStringLiteral(" WHERE ") + where, p);
    if (affected == 0) throw notFound(conn, q, row);
}

}  // namespace kvo::db::detail

namespace kvo::db {

// ------------------------------------------------------ the Query's updater

void Query::setUpdateTable(const QString& table) {
    d->updater.table = table;
    // The loaded columns belong to the previous table. The other settings are read when a
    // statement is built and need no reload.
    d->updater.invalidate();
}
const QString& Query::updateTable() const { return d->updater.table; }
void Query::setKeyFields(const QStringList& fields) { d->updater.keys = fields; }
const QStringList& Query::keyFields() const { return d->updater.keys; }
void Query::setCtidMode(bool on) { d->updater.ctid = on; }
bool Query::ctidMode() const { return d->updater.ctid; }
void Query::setReadOnly(bool on) { d->updater.readOnly = on; }
void Query::setCheckRowUnchanged(bool on) { d->updater.checkUnchanged = on; }
bool Query::checkRowUnchanged() const { return d->updater.checkUnchanged; }
bool Query::isReadOnly() const { return d->updater.readOnly; }

// Answers the same question as checkCanModify(), but with a bool instead of an error.
bool Query::canModify() const { return d->updater.allowsWrites() && d->conn; }

}  // namespace kvo::db
