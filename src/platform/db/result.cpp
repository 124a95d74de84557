/*
 * Turns a libpq result into typed columns and cells. The constructor takes over the PGresult and
 * derives the column metadata once; copies of a Result share both. A cell read goes from row and
 * column to a pointer into the PGresult and then, by the column's type, through Value::fromPgText.
 * Reading by column name finds the index first and takes the same path. A Result without a
 * PGresult answers as an empty one.
 */
#include "platform/db/result.h"

#include "platform/db/errors.h"

#include <QHash>
#include <QSet>
#include <libpq-fe.h>

namespace kvo::db {

namespace {
// Type OIDs of pg_type.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184,
              kNumeric = 1700;
}  // namespace

Type typeFromOid(unsigned oid, bool numericAsDecimal) {
    switch (oid) {
    case kBool: return Type::Bool;
    case kBytea: return Type::Bytes;
    case kInt2:
    case kInt4: return Type::Int32;
    case kInt8:
    case kOid: return Type::Int64;
    case kFloat4:
    case kFloat8: return Type::Double;
    case kNumeric: return numericAsDecimal ? Type::Decimal : Type::Double;
    case kDate: return Type::Date;
    case kTimestamp:
    case kTimestamptz: return Type::DateTime;
    case kTime: return Type::Time;
    default: return Type::String;
    }
}

std::vector<ColumnInfo> describeColumns(const PGresult* res, bool numericAsDecimal) {
    std::vector<ColumnInfo> cols;
    if (!res) return cols;
    const int n = PQnfields(res);
    cols.reserve(static_cast<size_t>(n));
    // All server names are gathered first, so that a generated name cannot take one that a later
    // column carries. With columns a, a, a_1 the second tries a_1, finds it in all and becomes
    // a_2; the third keeps a_1.
    QSet<QString> all;
    for (int i = 0; i < n; ++i) all.insert(QString::fromUtf8(PQfname(res, i)).toLower());
    QSet<QString> used;
    QHash<QString, int> counter;
    for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        c.serverName = QString::fromUtf8(PQfname(res, i));
        c.typeOid = PQftype(res, i);
        c.type = typeFromOid(c.typeOid, numericAsDecimal);
        const int mod = PQfmod(res, i);
        // The type modifier of these two types is the declared length plus 4, so varchar(20)
        // arrives as 24. Without a length it is -1 and maxLength stays 0.
        if ((c.typeOid == kVarchar || c.typeOid == kBpchar) && mod >= 4) c.maxLength = mod - 4;
        c.tableOid = PQftable(res, i);
        c.tableColumn = PQftablecol(res, i);
        const QString lower = c.serverName.toLower();
        QString name = c.serverName;
        if (used.contains(lower)) {
            // A reference into the hash: the count goes on from the last suffix tried when the
            // same name comes again.
            int& k = counter[lower];
            QString candidate;
            do {
                candidate = c.serverName + QLatin1Char('_') + QString::number(++k);
            } while (used.contains(candidate.toLower()) || all.contains(candidate.toLower()));
            name = candidate;
        }
        used.insert(name.toLower());
        c.name = name;
        cols.push_back(std::move(c));
    }
    return cols;
}

// A null res is accepted: PQclear ignores null and describeColumns returns no columns.
Result::Result(PGresult* res, bool numericAsDecimal)
    : res_(res, [](PGresult* r) { PQclear(r); }),
      columns_(std::make_shared<std::vector<ColumnInfo>>(describeColumns(res, numericAsDecimal))) {}

int Result::rowCount() const { return res_ ? PQntuples(res_.get()) : 0; }

QStringList Result::columnNames() const {
    QStringList out;
    for (const auto& c : *columns_) out << c.name;
    return out;
}

// Scans the columns on each call; a loop over many rows does less work with the index looked up
// once.
int Result::columnIndex(const QString& name) const {
    for (size_t i = 0; i < columns_->size(); ++i)
        if ((*columns_)[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

qint64 Result::rowsAffected() const {
    if (!res_) return 0;
    const char* t = PQcmdTuples(res_.get());
    // libpq gives an empty string for a command that reports no count.
    return t && *t ? QByteArray(t).toLongLong() : 0;
}

bool Result::isNull(int row, int col) const { return !res_ || PQgetisnull(res_.get(), row, col); }

// The pointer in the cell stays valid only while some copy of this Result is alive.
RawCell Result::raw(int row, int col) const {
    RawCell c;
    if (!res_ || PQgetisnull(res_.get(), row, col)) return c;
    c.data = PQgetvalue(res_.get(), row, col);
    c.length = PQgetlength(res_.get(), row, col);
    c.isNull = false;
    return c;
}

Value Result::value(int row, int col) const {
    // column() and libpq are given only indexes that passed this check; one out of range reads as
    // null.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return Value();
    const RawCell c = raw(row, col);
    if (c.isNull) return Value();
    return Value::fromPgText(column(col).type, c.data, c.length);
}

Value Result::value(int row, const QString& column) const {
    const int c = columnIndex(column);
    if (c < 0) throw DbError(QStringLiteral("Campul '%1' nu exista in rezultat.").arg(column));
    return value(row, c);
}

}  // namespace kvo::db
