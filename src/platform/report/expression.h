#pragma once
// Expressions of report elements.
//
// Grammar (case-insensitive function names):
//   expr    := term (('+' | '-') term)*
//   term    := unary (('*' | '/') unary)*
//   unary   := '-' unary | primary
//   primary := number | 'text' (quote doubled inside) | field | '@'param
//            | agg '(' [expr] ')' | 'iif' '(' expr ',' expr ',' expr ')'
//            | 'currency' '(' [expr] ')' | '(' expr ')'
//   field   := name | connection '.' name
//   agg     := sum | count | avg | min | max
// A bare field name belongs to the page's data connection; "RDSCEu.den_eu"
// reads the current row of another connection. '+' joins texts when either
// side is a text; otherwise arithmetic is exact decimal (null counts as 0;
// division by zero gives null). iif(c, a, b) is a when c holds something
// (a number other than 0, a non-blank text, true, a date), else b.
// currency() is the currency of the line a per-currency band prints (see
// below), null elsewhere; currency(x) is that currency unless it is x's
// (then an empty text): 'Total ' + moneda + iif(currency(moneda), ...).
//
// Aggregates are running values over the rows of the page's data connection
// printed so far, within their scope: the group of the band they stand in
// (group header/footer), else the whole report; an element's "scope"
// attribute can name another ("report" or "group:<field>"). In a group
// footer a sum is the group's total, in the summary the report's.
//
// Currencies: an aggregate may carry a currency key (an expression of the
// row, such as the field moneda, or a fixed text such as 'Lei'); it then
// keeps one running value per key besides the plain one. A band printed per
// currency draws its repeated lines once per key met in the aggregate's
// scope, each line showing that key's value (the report never adds two
// currencies).
#include "platform/db/value.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kvo::report {

enum class AggFunc { Sum, Count, Avg, Min, Max };

struct Expr {
    enum class Kind { Literal, Field, Param, Negate, Binary, Aggregate, Iif, CurrencyKey };
    Kind kind = Kind::Literal;
    kvo::db::Value literal;
    QString connection;  // Field: empty = the page's data connection
    QString name;        // Field / Param name
    QChar op;            // Binary: + - * /
    std::vector<std::unique_ptr<Expr>> args;
    // Aggregate
    AggFunc func = AggFunc::Sum;
    int scope = -1;      // -1 report, else group level
    int aggIndex = -1;   // slot in the page's aggregate list
    std::shared_ptr<Expr> currency;  // the row's currency (null: one running value)
    QString label;       // the table column a total sums (its caption), for messages
    // Resolved for a run (Field): connection slot and column.
    mutable int slot = -1;
    mutable int column = -1;
};

using ExprPtr = std::shared_ptr<Expr>;

// Parses `text`; on a syntax error returns null and sets *error (Romanian).
ExprPtr parseExpression(const QString& text, QString* error);

// Calls `f` on every node (pre-order).
void walkExpression(Expr& e, const std::function<void(Expr&)>& f);

class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual kvo::db::Value fieldValue(const Expr& field) const = 0;
    virtual QString param(const QString& name) const = 0;
    virtual kvo::db::Value aggregate(int index) const = 0;
    // The currency of the line a per-currency band prints (null elsewhere).
    virtual kvo::db::Value currentKey() const { return kvo::db::Value(); }
};

kvo::db::Value evaluate(const Expr& e, const EvalContext& ctx);

// A value as a text joined with + writes it: plainly (1234.50), dates as
// dd.MM.yyyy and date-times as dd.MM.yyyy hh:mm:ss.
QString joinedText(const kvo::db::Value& v);

// Running state of one aggregate: the plain value and, for an aggregate with
// a currency key, one value per key in the order the keys were met (a key
// counts as met with its first row, whatever the row's value).
struct AggValue {
    kvo::db::Decimal sum;
    qint64 count = 0;
    kvo::db::Value min, max;

    void add(AggFunc func, const kvo::db::Value& v);
    kvo::db::Value result(AggFunc func) const;
};

struct AggState : AggValue {
    std::vector<std::pair<kvo::db::Value, AggValue>> byKey;

    void reset() { *this = AggState(); }
    void add(AggFunc func, const kvo::db::Value& v) { AggValue::add(func, v); }
    void add(AggFunc func, const kvo::db::Value& v, const kvo::db::Value& key);
    // The value of one key (null when the key was not met).
    kvo::db::Value result(AggFunc func) const { return AggValue::result(func); }
    kvo::db::Value resultFor(AggFunc func, const kvo::db::Value& key) const;
};

// Whether a value "holds something" (iif's condition).
bool isTrue(const kvo::db::Value& v);
// The key a currency's sums are kept under, trimmed (" EUR" and "EUR" are
// one currency); the national currency's spellings ("Lei", "lei", "RON",
// "LEU", empty or null) are one, named "Lei".
kvo::db::Value currencyKey(const kvo::db::Value& key);
// Whether two keys name one currency (two nulls are one).
bool sameKey(const kvo::db::Value& a, const kvo::db::Value& b);

// Numeric view of a value (null and unparsable text give zero).
kvo::db::Decimal toNumber(const kvo::db::Value& v);
bool isNumeric(const kvo::db::Value& v);

}  // namespace kvo::report
