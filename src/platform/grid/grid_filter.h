#pragma once
// Grid filters: conditions on columns, grouped in named slots that are
// combined with AND. A slot can be switched off without being removed (the
// filter bar's check boxes). The grid compiles the enabled slots into one row
// test that the dataset applies to its result (see Query::setFilterPredicate);
// rows are never copied.
//
// Comparisons follow the column's type (numbers as numbers, dates as dates,
// Booleans with null read as false); text compares without regard to case.
// LIKE ('%', '_') matches the cell's text as the grid shows it (a null cell
// shows as an empty text). A comparison with a null cell is false, except
// IsNull and Equal to a null value. A condition on a column the dataset does
// not have is ignored.
#include "platform/db/value.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace kvo::db {
class Query;
}

namespace kvo::grid {

enum class FilterOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, NotLike, IsNull, IsNotNull };

// "=", "<>", "<", "<=", ">", ">=", "like", "not like", "is null", "is not null".
QString filterOpText(FilterOp op);
bool filterOpFromText(const QString& text, FilterOp* op);

struct FilterCondition {
    QString field;
    FilterOp op = FilterOp::Equal;
    kvo::db::Value value;

    // "discontinued = false", "den_tav like 'ab%'" (for the filter bar).
    QString text() const;
    bool operator==(const FilterCondition& o) const { return field == o.field && op == o.op && value == o.value; }
};

struct FilterSlot {
    QString name;
    QList<FilterCondition> conditions;  // combined with AND
    bool enabled = true;

    QString text() const;  // conditions joined with " and "
};

// Formats a cell the way the grid shows it (for LIKE on non-text columns).
using CellTextFunction = std::function<QString(const kvo::db::Query&, int physicalRow, int column)>;

// A row test over the raw result for the given conditions (AND). Column
// indexes are resolved on first use against the dataset it is called with,
// and again whenever the dataset holds another result (reopened).
std::function<bool(const kvo::db::Query&, int)> compileFilter(const QList<FilterCondition>& conditions,
                                                               CellTextFunction cellText = {});

}  // namespace kvo::grid
