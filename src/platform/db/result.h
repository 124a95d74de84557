#pragma once
// Result: the rows of one statement, kept in libpq's PGresult (shared,
// immutable, cells read on demand without copying).
//
// Column types come from the column's type OID: bool -> Bool; int2, int4
// -> Int32; int8, oid -> Int64; float4, float8 -> Double; numeric ->
// Decimal (Double on a connection with numericAsDecimal off); date -> Date;
// timestamp, timestamptz -> DateTime; time -> Time; bytea -> Bytes; text,
// varchar, bpchar, name and everything else -> String (the server's text).
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <memory>

typedef struct pg_result PGresult;

namespace kvo::db {

struct ColumnInfo {
    QString name;          // unique name (duplicates renamed name_1, name_2 ...)
    QString serverName;    // name as the server sent it
    unsigned typeOid = 0;
    Type type = Type::String;
    int maxLength = 0;     // characters of varchar(n) / char(n), 0 = unlimited
    unsigned tableOid = 0; // table the column comes from (0 = computed)
    int tableColumn = 0;   // its attribute number in that table
};

// Column metadata of a PGresult (names made unique as described above).
std::vector<ColumnInfo> describeColumns(const PGresult* res, bool numericAsDecimal);
Type typeFromOid(unsigned oid, bool numericAsDecimal);

// A raw cell: pointer into the PGresult (or an edited row's text), its
// length, and whether it is null. data is NUL-terminated.
struct RawCell {
    const char* data = "";
    int length = 0;
    bool isNull = true;
    // Set by Query::rawValueAt() for the row being edited or inserted: its
    // pending value is read with Query::valueAt() instead.
    bool pending = false;
};

class Result {
public:
    Result() = default;
    // Takes ownership of res (PQclear'ed when the last copy goes).
    Result(PGresult* res, bool numericAsDecimal);

    bool isValid() const { return res_ != nullptr; }
    int rowCount() const;
    int columnCount() const { return static_cast<int>(columns_->size()); }
    const ColumnInfo& column(int c) const { return (*columns_)[c]; }
    QStringList columnNames() const;
    // Index of a column by name (case-insensitive), -1 when absent.
    int columnIndex(const QString& name) const;
    // Rows affected by INSERT/UPDATE/DELETE/COPY ... (0 when not reported).
    qint64 rowsAffected() const;

    bool isNull(int row, int col) const;
    RawCell raw(int row, int col) const;
    Value value(int row, int col) const;
    // By column name; throws DbError when the column does not exist.
    Value value(int row, const QString& column) const;

    PGresult* handle() const { return res_.get(); }

private:
    std::shared_ptr<PGresult> res_;
    std::shared_ptr<std::vector<ColumnInfo>> columns_ = std::make_shared<std::vector<ColumnInfo>>();
};

}  // namespace kvo::db
