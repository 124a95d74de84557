/*
 * Turns the text of a client filter into a tree of nodes and evaluates that tree against single
 * rows of a Query. The order is parse, bind, eval: parsing leaves field operands without a column,
 * and binding looks the columns up and converts constants to the type of the field they meet.
 * Evaluation then walks the tree for each row and fetches field values from the query. It also
 * stores prepared LIKE patterns in the nodes, without a lock, so one expression must not be
 * evaluated on two threads at once.
 */
#include "platform/db/filter_expr.h"

#include "platform/db/errors.h"
#include "platform/db/expr_lexer.h"
#include "platform/db/like_matcher.h"
#include "platform/db/query.h"

#include <vector>

namespace kvo::db::detail {

namespace {
bool isNumeric(Type t) { return t == Type::Int32 || t == Type::Int64 || t == Type::Double || t == Type::Decimal; }
bool isTemporal(Type t) { return t == Type::Date || t == Type::DateTime; }
template <class T>
int cmp3(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
}  // namespace

// The cases run from the most specific to plain text, and a pair that fits none of them, or whose
// conversion fails, falls through to the text comparison at the end.
std::optional<int> compareValues(const Value& a, const Value& b, bool ci) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    const Type ta = a.type(), tb = b.type();
    if (isNumeric(ta) && isNumeric(tb)) {
        // One double makes the comparison a binary one; without a double it stays exact, in 64-bit
        // integers or in Decimal, where 2 equals 2.00.
        if (ta == Type::Double || tb == Type::Double) return cmp3(a.toDouble(), b.toDouble());
        if (ta != Type::Decimal && tb != Type::Decimal) return cmp3(a.toInt64(), b.toInt64());
        return a.toDecimal().compare(b.toDecimal());
    }
    if (isNumeric(ta) != isNumeric(tb) && (isNumeric(ta) || isNumeric(tb))) {
        // Number against text: compare as numbers when the text is one.
        const Value& text = isNumeric(ta) ? b : a;
        if (text.type() == Type::String) {
            bool ok = false;
            const Decimal d = Decimal::fromString(text.toString(), &ok);
            if (ok) {
                const int c = (isNumeric(ta) ? a : b).toDecimal().compare(d);
                // The comparison was made as number against text, so it is turned round when the
                // text came first: for "10" against 9, c is -1 and the result is 1.
                return isNumeric(ta) ? c : -c;
            }
        }
    }
    if (isTemporal(ta) || isTemporal(tb)) {
        if (ta == Type::Date && tb == Type::Date) return cmp3(a.toDate(), b.toDate());
        // A date against a date-time or a text is compared as date-times; if either side does not
        // convert, the later cases decide.
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (x.isValid() && y.isValid()) return cmp3(x, y);
    }
    if (ta == Type::Bool || tb == Type::Bool) return cmp3(a.toBool() ? 1 : 0, b.toBool() ? 1 : 0);
    if (ta == Type::Time && tb == Type::Time) return cmp3(a.toTime(), b.toTime());
    // The only case where ci has an effect. The result of compare() may be any integer, so it is
    // reduced to -1, 0 or 1.
    const int c = a.toString().compare(b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Value coerceForCompare(const Value& v, Type target) {
    // Only texts are converted; a constant that already has another type, or is null, passes
    // through.
    if (v.isNull() || v.type() != Type::String) return v;
    const QString s = v.toString();
    switch (target) {
    case Type::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? Value(d) : v;
    }
    case Type::DateTime: {
        QDateTime dt = v.toDateTime();
        // A text with a date alone counts as midnight of that day.
        if (!dt.isValid()) {
            const QDate d = v.toDate();
            if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
        }
        return dt.isValid() ? Value(dt) : v;
    }
    // Integer fields get a Decimal too, so '2.5' is not cut to 2: a field value of 2 stays below
    // it.
    case Type::Int32:
    case Type::Int64:
    case Type::Decimal:
    case Type::Double: {
        bool ok = false;
        const Decimal d = Decimal::fromString(s, &ok);
        return ok ? Value(d) : v;
    }
    case Type::Bool: {
        const QString t = s.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1")) return Value(true);
        if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0")) return Value(false);
        return v;
    }
    default: return v;
    }
}

// ------------------------------------------------------------------ AST

struct Operand {
    bool isField = false;
    QString name;
    int column = -1;
    Type fieldType = Type::String;
    Value constant;
};

// And and Or use a and b, Not uses a alone; Compare and Like use x and y, IsNull and BoolOperand
// only x. negate serves IsNull and Like.
struct FilterNode {
    enum Kind { And, Or, Not, Compare, Like, IsNull, BoolOperand } kind;
    std::unique_ptr<FilterNode> a, b;
    Operand x, y;
    QString op;     // comparison operator
    bool negate = false;
    // Filled by the first evaluation and cleared by bindNode, since binding may replace the
    // constant it was made from.
    mutable std::optional<LikeMatcher> like;  // Like with a constant pattern
};

namespace {

const LexRules& filterRules() {
    static const LexRules rules = [] {
        LexRules r;
        r.operators = {QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="), QStringLiteral(">="),
                       QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("("),
                       QStringLiteral(")")};
        r.dottedNames = true;
        r.quotedNames = true;
        // The grammar has no subtraction, so a minus can only be the sign of a number.
        r.signedNumbers = true;
        return r;
    }();
    return rules;
}

// Recursive descent with one token of lookahead: each parse method starts with tok_ on its first
// token and leaves it on the first token it did not use.
class Parser {
public:
    explicit Parser(const QString& s) : lex_(s, filterRules()) { advance(); }

    std::unique_ptr<FilterNode> parseAll() {
        auto n = parseOr();
        // parseOr stops at the first token it cannot use, so in "a = 1 b" the leftover b is
        // reported here instead of being ignored.
        if (tok_.kind != LexToken::End) fail(QStringLiteral("text neasteptat '%1'").arg(tok_.text));
        return n;
    }

private:
    // Reports the position of the current token, so it has to be called before advancing past the
    // faulty one.
    [[noreturn]] void fail(const QString& what) const {
        throw DbError(QStringLiteral("Filtru invalid (pozitia %1): %2").arg(tok_.pos + 1).arg(what));
    }

    bool isKeyword(const char* kw) const { return tok_.isKeyword(QLatin1String(kw)); }
    bool isOp(const char* op) const { return tok_.isOp(QLatin1String(op)); }
    // Every operator in filterRules() except the brackets counts as a comparison; one added there
    // also needs a case in evalNode, which otherwise answers false for it.
    bool isComparison() const { return tok_.kind == LexToken::Op && !isOp("(") && !isOp(")"); }

    void advance() {
        tok_ = lex_.next();
        if (tok_.kind != LexToken::Error) return;
        switch (tok_.error) {
        case LexError::UnterminatedText: fail(QStringLiteral("text neterminat"));
        case LexError::UnterminatedName: fail(QStringLiteral("nume de camp neterminat"));
        default: fail(QStringLiteral("caracter neasteptat '%1'").arg(tok_.text));
        }
    }

    std::unique_ptr<FilterNode> parseOr() {
        // Taking whole AND chains as operands makes AND bind tighter: "a or b and c" becomes Or(a,
        // And(b, c)). Repeated ORs group from the left.
        auto left = parseAnd();
        while (isKeyword("or")) {
            advance();
            auto n = std::make_unique<FilterNode>();
            n->kind = FilterNode::Or;
            n->a = std::move(left);
            n->b = parseAnd();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<FilterNode> parseAnd() {
        auto left = parseFactor();
        while (isKeyword("and")) {
            advance();
            auto n = std::make_unique<FilterNode>();
            n->kind = FilterNode::And;
            n->a = std::move(left);
            n->b = parseFactor();
            left = std::move(n);
        }
        return left;
    }

    Operand parseOperand() {
        Operand o;
        if (tok_.kind == LexToken::Text) {
            o.constant = Value(tok_.text);
        } else if (tok_.kind == LexToken::Number) {
            bool ok = false;
            const Decimal d = Decimal::fromString(tok_.text, &ok);
            if (!ok) fail(QStringLiteral("numar invalid '%1'").arg(tok_.text));
            // Kept as Decimal, so a number such as 0.1 is held exactly.
            o.constant = Value(d);
        } else if (isKeyword("null")) {
            o.constant = Value();
        } else if (isKeyword("true")) {
            o.constant = Value(true);
        } else if (isKeyword("false")) {
            o.constant = Value(false);
        } else if (tok_.kind == LexToken::QuotedName || (tok_.kind == LexToken::Name && !isReserved())) {
            o.isField = true;
            o.name = tok_.text;
        } else {
            fail(tok_.kind == LexToken::End ? QStringLiteral("expresie incompleta") : QStringLiteral("operand asteptat in loc de '%1'").arg(tok_.text));
        }
        advance();
        return o;
    }

    bool isReserved() const {
        return isKeyword("and") || isKeyword("or") || isKeyword("not") || isKeyword("like") || isKeyword("is");
    }

    std::unique_ptr<FilterNode> parseFactor() {
        if (isKeyword("not")) {
            advance();
            auto n = std::make_unique<FilterNode>();
            n->kind = FilterNode::Not;
            // NOT takes one factor only: "not a = 1 and b = 2" reads as (not a = 1) and b = 2.
            n->a = parseFactor();
            return n;
        }
        if (isOp("(")) {
            advance();
            auto n = parseOr();
            if (!isOp(")")) fail(QStringLiteral("lipseste ')'"));
            advance();
            return n;
        }
        auto n = std::make_unique<FilterNode>();
        n->x = parseOperand();
        if (isComparison()) {
            n->kind = FilterNode::Compare;
            n->op = tok_.text;
            advance();
            n->y = parseOperand();
            // An ordering against NULL, such as "a < NULL", stays a comparison and is false for
            // every row.
            if (!n->y.isField && n->y.constant.isNull() && n->x.isField) {
                if (n->op == QLatin1String("=")) {
                    n->kind = FilterNode::IsNull;
                } else if (n->op == QLatin1String("<>") || n->op == QLatin1String("!=")) {
                    n->kind = FilterNode::IsNull;
                    n->negate = true;
                }
            }
            return n;
        }
        bool neg = false;
        if (isKeyword("not")) {
            neg = true;
            advance();
            // After an operand NOT can only introduce LIKE, so "a not = 1" is refused.
            if (!isKeyword("like")) fail(QStringLiteral("LIKE asteptat"));
        }
        if (isKeyword("like")) {
            advance();
            n->kind = FilterNode::Like;
            n->negate = neg;
            n->y = parseOperand();
            return n;
        }
        if (isKeyword("is")) {
            advance();
            n->kind = FilterNode::IsNull;
            if (isKeyword("not")) {
                n->negate = true;
                advance();
            }
            if (!isKeyword("null")) fail(QStringLiteral("NULL asteptat"));
            advance();
            return n;
        }
        n->kind = FilterNode::BoolOperand;
        return n;
    }

    ExprLexer lex_;
    LexToken tok_;
};

void bindOperand(Operand& o, const Query& q) {
    if (!o.isField) return;
    o.column = q.fieldIndex(o.name);
    if (o.column < 0) throw DbError(QStringLiteral("Filtru invalid: campul '%1' nu exista.").arg(o.name));
    o.fieldType = q.fieldType(o.column);
}

// Inner nodes keep their default x and y, which are not fields, so the operand steps do nothing
// for them.
void bindNode(FilterNode* n, const Query& q) {
    if (!n) return;
    bindNode(n->a.get(), q);
    bindNode(n->b.get(), q);
    bindOperand(n->x, q);
    bindOperand(n->y, q);
    n->like.reset();
    // Constants compared with a field take the field's type once.
    if (n->x.isField && !n->y.isField) n->y.constant = coerceForCompare(n->y.constant, n->x.fieldType);
    // The same with the constant on the left, as in '5' < qty.
    if (n->y.isField && !n->x.isField) n->x.constant = coerceForCompare(n->x.constant, n->y.fieldType);
}

Value operandValue(const Operand& o, const Query& q, int row) {
    return o.isField ? q.valueAt(row, o.column) : o.constant;
}

// The logic has two values, unlike SQL: a comparison with a null field is plain false, so "not a =
// 1" keeps the rows where a is null.
bool evalNode(const FilterNode* n, const Query& q, int row, bool ci) {
    switch (n->kind) {
    case FilterNode::And: return evalNode(n->a.get(), q, row, ci) && evalNode(n->b.get(), q, row, ci);
    case FilterNode::Or: return evalNode(n->a.get(), q, row, ci) || evalNode(n->b.get(), q, row, ci);
    case FilterNode::Not: return !evalNode(n->a.get(), q, row, ci);
    case FilterNode::BoolOperand: return operandValue(n->x, q, row).toBool();
    case FilterNode::IsNull: {
        const bool isNull = n->x.isField ? q.isNullAt(row, n->x.column) : n->x.constant.isNull();
        return n->negate ? !isNull : isNull;
    }
    case FilterNode::Like: {
        const Value v = operandValue(n->x, q, row);
        const Value p = operandValue(n->y, q, row);
        // Tested before negate is applied, so "a not like 'x%'" drops rows where a is null, while
        // "not a like 'x%'" keeps them.
        if (v.isNull() || p.isNull()) return false;
        const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
        bool m;
        // A pattern taken from a field can differ from row to row, so its matcher is built for
        // each one.
        if (n->y.isField) {
            m = LikeMatcher(p.toString(), cs).matches(v.toString());
        } else {
            // A constant pattern is prepared once for all rows.
            if (!n->like || n->like->caseSensitivity() != cs) n->like.emplace(p.toString(), cs);
            m = n->like->matches(v.toString());
        }
        return n->negate ? !m : m;
    }
    case FilterNode::Compare: {
        const Value a = operandValue(n->x, q, row);
        const Value b = operandValue(n->y, q, row);
        const auto c = compareValues(a, b, ci);
        const QString& op = n->op;
        const bool ne = op == QLatin1String("<>") || op == QLatin1String("!=");
        // No order exists when a side is null. Only <> can hold then, and only if exactly one side
        // is null: null against 5 is true, null against null is false.
        if (!c) return ne && (a.isNull() != b.isNull());
        if (op == QLatin1String("=")) return *c == 0;
        if (ne) return *c != 0;
        if (op == QLatin1String("<")) return *c < 0;
        if (op == QLatin1String(">")) return *c > 0;
        if (op == QLatin1String("<=")) return *c <= 0;
        if (op == QLatin1String(">=")) return *c >= 0;
        return false;
    }
    }
    return false;
}

}  // namespace

std::shared_ptr<FilterExpr> FilterExpr::parse(const QString& text) {
    auto e = std::make_shared<FilterExpr>();
    Parser p(text);
    // A syntax error leaves here as DbError, and the nodes built so far are freed by their
    // unique_ptr owners.
    e->root_ = p.parseAll();
    return e;
}

// Defined here because deleting the root needs the complete FilterNode, which the header only
// declares.
FilterExpr::~FilterExpr() = default;

// Column numbers are stored in the tree, so the expression has to be bound again before it is used
// on a query with other columns.
void FilterExpr::bind(const Query& q) { bindNode(root_.get(), q); }

bool FilterExpr::eval(const Query& q, int row, bool ci) const { return evalNode(root_.get(), q, row, ci); }

}  // namespace kvo::db::detail
