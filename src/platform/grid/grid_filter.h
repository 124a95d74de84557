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
#include <optional>
#include <vector>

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

// The texts LIKE conditions match, kept between filter passes. A pass over a
// column that is not text formats every cell, and a pass over a text column
// reads cells spread over the whole result; the next pass over the same rows
// (the next keystroke of a search) reads the texts kept here, side by side.
// A column that is not text has its texts made for every physical row on its
// first pass; a text column is matched in place on its first pass over the
// rows (a filter typed once never pays for a copy) and kept from its second
// on. The texts are made again once the dataset's rows changed
// (Query::rowsVersion) or the version of the cell texts changed. Only the
// columns that the latest conditions match by LIKE are kept. A dataset in
// edit is read cell by cell.
class LikeTexts {
public:
    // The version of the texts a CellTextFunction gives for the stored rows
    // of a dataset: it changes whenever they would read otherwise (columns,
    // display formats). No value: nothing is kept for that dataset.
    using VersionFunction = std::function<std::optional<quint64>(const kvo::db::Query&)>;

    explicit LikeTexts(VersionFunction version);
    ~LikeTexts();
    LikeTexts(const LikeTexts&) = delete;
    LikeTexts& operator=(const LikeTexts&) = delete;

    void clear();

    struct Column;
    // The texts of a column (physical rows), made when missing or out of
    // date; null when the dataset is not to be read from kept texts.
    const Column* column(const kvo::db::Query& q, int column, const CellTextFunction& cellText);
    // column() for a text column, asked for every row of a pass: its kept
    // texts are its stored texts whatever the grid shows, so the last one
    // given serves while the dataset's rows are the same.
    const Column* textColumn(const kvo::db::Query& q, int column, const CellTextFunction& cellText);
    // Whether a filter pass over the dataset's rows is to read the column
    // from kept texts: always for a column that is not text; for a text
    // column once it was matched in place by an earlier pass over the same
    // rows (or is kept already). Asked once per pass.
    bool keepForPass(const kvo::db::Query& q, int column);
    // Forgets the columns not listed.
    void retain(const std::vector<int>& columns);

private:
    // Drops what was kept for other rows or texts; false when nothing is to
    // be kept for the dataset.
    bool refresh(const kvo::db::Query& q);

    VersionFunction version_;
    const void* dataset_ = nullptr;
    quint64 rowsVersion_ = 0;
    quint64 textsVersion_ = 0;
    std::vector<std::unique_ptr<Column>> columns_;
    std::vector<int> matchedInPlace_;  // text columns read in place by a pass over these rows
    const Column* lastText_ = nullptr;  // the last textColumn() given, while kept
};

// A row test over the raw result for the given conditions (AND). Column
// indexes are resolved on first use against the dataset it is called with,
// and again whenever the dataset holds another result (reopened). With
// `texts`, LIKE conditions read the texts kept there.
std::function<bool(const kvo::db::Query&, int)> compileFilter(const QList<FilterCondition>& conditions,
                                                               CellTextFunction cellText = {},
                                                               std::shared_ptr<LikeTexts> texts = {});

}  // namespace kvo::grid
