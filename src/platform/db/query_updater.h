#pragma once
// The updater of a Query (internal to the layer): what it knows of the
// update table (its columns, which of them are NOT NULL without a default,
// which result column writes which table column) and the statements that
// write a row back: UPDATE ... WHERE <key>, INSERT, DELETE ... WHERE <key>,
// each RETURNING the row as the server stored it.
//
// The key WHERE uses the key fields' original values (as the server sent
// them, bound as untyped parameters so that the server reads them back into
// the column's type exactly); in ctid mode the row's ctid column when the
// query selects one, else all its original column values, one physical row.
// With checkUnchanged the other written columns must still hold their
// original values too.
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/result.h"
#include "platform/db/value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvo::db {
class Connection;
class Query;
}  // namespace kvo::db

namespace kvo::db::detail {

class RowUpdater {
public:
    // --- settings
    QString table;
    QStringList keys;
    bool ctid = false;
    bool readOnly = false;
    // Also match every written column's original value (a row changed by
    // someone else since it was read is not found).
    bool checkUnchanged = false;

    // True when the settings allow writing (update table, keys or ctid mode, not read-only).
    bool allowsWrites() const { return !readOnly && !table.isEmpty() && (!keys.isEmpty() || ctid); }
    // Refuses with the reason why the dataset cannot be written.
    void checkCanModify(bool hasConnection) const;

    // --- metadata of the update table, read once per open
    // Read again before the next write (another table or connection).
    void invalidate() { loaded_ = false; }
    // Forgets the metadata and the column mapping (the result changed).
    void clear();
    void load(Connection& conn, const std::vector<ColumnInfo>& columns);
    // Table column written by a result column (empty: not written).
    QString tableColumn(int column) const;
    // True for a column of the update table that is NOT NULL without a default.
    bool isRequiredColumn(int column) const;

    // --- statements (values: the edit buffer; modified: the columns assigned)
    // UPDATE of the changed columns of physical row `row` of `q`; nullopt
    // when no written column changed. Throws DbError when no row matched.
    std::optional<Result> update(Connection& conn, const Query& q, int row, const std::vector<Value>& values,
                                 const std::vector<char>& modified) const;
    Result insert(Connection& conn, const std::vector<Value>& values, const std::vector<char>& modified) const;
    // DELETE of physical row `row`; throws DbError when no row matched.
    void remove(Connection& conn, const Query& q, int row) const;

private:
    struct TableAtt {
        QString name;
        bool notNull = false;
        bool hasDefault = false;
        bool generated = false;
        unsigned typeOid = 0;
    };
    QString keyWhere(const Query& q, int row, Params& p, int& n, bool keysOnly = false) const;
    // The error of an UPDATE or DELETE that found no row: changed or gone.
    DbError notFound(Connection& conn, const Query& q, int row) const;
    QString returning() const;

    bool loaded_ = false;
    QString qualifiedTable_;
    QHash<QString, TableAtt> attByName_;
    std::vector<QString> colAtt_;  // per result column: table column written, or empty
};

}  // namespace kvo::db::detail
