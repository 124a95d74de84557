#pragma once
// Client-side filter expressions of Query (internal to the layer).
//
// Grammar (keywords case-insensitive):
//   expr    := term { OR term }
//   term    := factor { AND factor }
//   factor  := NOT factor | '(' expr ')' | operand [ cmp operand
//              | [NOT] LIKE operand | IS [NOT] NULL ]
//   cmp     := = | <> | != | < | > | <= | >=
//   operand := field | "field" | [field] | 'text' (quotes doubled) | number
//              | TRUE | FALSE | NULL
// An operand alone must be a Boolean field (or TRUE/FALSE); a null Boolean
// field reads false there (so NOT flag keeps the rows where flag is null).
// Nulls: = and the orderings are false against a null field, <> is true
// against a non-null constant; "= NULL" means IS NULL.
// Tokens are cut by ExprLexer, LIKE is LikeMatcher (case as the query says).
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kvo::db {
class Query;

namespace detail {

// Three-way comparison of two values of compatible kinds (numbers with
// numbers, dates with dates or date texts, Booleans, text); nullopt when
// either is null.
std::optional<int> compareValues(const Value& a, const Value& b, bool caseInsensitive);
// Converts a constant to a field type for comparisons (a date text to a
// date, a number text to a number ...); unconvertible values stay as given.
Value coerceForCompare(const Value& v, Type target);

struct FilterNode;

class FilterExpr {
public:
    // Parses; throws DbError with the position of the fault.
    static std::shared_ptr<FilterExpr> parse(const QString& text);
    // Resolves field names against the open query; throws DbError for an unknown field.
    void bind(const Query& q);
    bool eval(const Query& q, int physicalRow, bool caseInsensitive) const;
    ~FilterExpr();

private:
    std::unique_ptr<FilterNode> root_;
};

}  // namespace detail
}  // namespace kvo::db
