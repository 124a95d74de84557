/*
 * Turns the text of a report expression into a tree, computes that tree against a context, and
 * gathers the totals that aggregates need. parseExpression() builds the nodes, walkExpression()
 * lets a caller visit or prepare them, and evaluate() computes a value from the root down. An
 * aggregate node is not summed during evaluation: its result is fetched from the context by
 * aggIndex, which the parser does not set, so it has to be assigned first. The totals come from
 * AggValue and AggState, which are fed value by value. Numbers are calculated as Decimal.
 */
#include "platform/report/expression.h"

#include "platform/db/expr_lexer.h"

namespace kvo::report {

using kvo::db::Decimal;
using kvo::db::Type;
using kvo::db::Value;

namespace {

using kvo::db::ExprLexer;
using kvo::db::LexError;
using kvo::db::LexRules;
using kvo::db::LexToken;

// Built once and shared by all parsers. The lexer knows only the operators listed here, so a new
// one must be added both to this list and to the parse method of its precedence level.
const LexRules& expressionRules() {
    static const LexRules rules = [] {
        LexRules r;
        for (const char* op : {"+", "-", "*", "/", "(", ")", ",", "."}) r.operators << QLatin1String(op);
        r.parameters = true;
        return r;
    }();
    return rules;
}

// Recursive descent with one token of lookahead, from loosest to tightest: sum, term, unary,
// primary. Each parse method starts with its first token already in tok_ and leaves tok_ on the
// first token it did not use. "2+3*4" thus becomes 2+(3*4), because parseSum() gets its right side
// from parseTerm().
class Parser {
public:
    explicit Parser(const QString& s) : s_(s), lex_(s, expressionRules()) {}

    // Failures anywhere below are thrown as a QString and end here, giving a null result and, when
    // error is not null, a message. The position is that of the token being looked at when parsing
    // failed: for an unknown function it is the "(" after the name. Unfinished nodes are freed by
    // their unique_ptr as the exception passes.
    ExprPtr parse(QString* error) {
        try {
            advance();
            auto e = parseSum();
            // Without this check "1 2" would be accepted as 1 and the rest lost.
            if (tok_.kind != LexToken::End) fail(QStringLiteral("text neasteptat \"%1\"").arg(tok_.text));
            return ExprPtr(e.release());
        } catch (const QString& msg) {
            if (error) *error = QStringLiteral("Expresie eronata \"%1\": %2 (pozitia %3).").arg(s_, msg).arg(tok_.pos + 1);
            return nullptr;
        }
    }

private:
    [[noreturn]] void fail(const QString& msg) { throw msg; }

    // Lexer errors are thrown as soon as the token is read, so the parse methods do not meet an
    // Error token. The cases need no break because fail() does not return.
    void advance() {
        tok_ = lex_.next();
        if (tok_.kind != LexToken::Error) return;
        switch (tok_.error) {
        case LexError::UnterminatedText: fail(QStringLiteral("text neinchis"));
        case LexError::MissingParamName: fail(QStringLiteral("lipseste numele parametrului dupa @"));
        default: fail(QStringLiteral("caracter nepermis \"%1\"").arg(tok_.text));
        }
    }

    bool isOp(const char* op) const { return tok_.isOp(QLatin1String(op)); }
    void expectOp(const char* op) {
        if (!isOp(op)) fail(QStringLiteral("se astepta \"%1\"").arg(QLatin1String(op)));
        advance();
    }

    std::unique_ptr<Expr> binary(QChar op, std::unique_ptr<Expr> a, std::unique_ptr<Expr> b) {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Kind::Binary;
        e->op = op;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // The loop makes the tree grow to the left: "10-4-3" is (10-4)-3 = 3, where recursion on the
    // right side would give 9.
    std::unique_ptr<Expr> parseSum() {
        auto e = parseTerm();
        while (isOp("+") || isOp("-")) {
            const QChar op = tok_.text[0];
            advance();
            e = binary(op, std::move(e), parseTerm());
        }
        return e;
    }

    std::unique_ptr<Expr> parseTerm() {
        auto e = parseUnary();
        while (isOp("*") || isOp("/")) {
            const QChar op = tok_.text[0];
            advance();
            e = binary(op, std::move(e), parseUnary());
        }
        return e;
    }

    // Minus binds tighter than "*", so "-2*3" is (-2)*3. Calling itself allows "--5", and as
    // parseTerm() takes both its operands from here, "2*-3" works too.
    std::unique_ptr<Expr> parseUnary() {
        if (isOp("-")) {
            advance();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Negate;
            e->args.push_back(parseUnary());
            return e;
        }
        return parsePrimary();
    }

    // Number and text nodes leave kind as Expr creates it, so they depend on that default being
    // Literal.
    std::unique_ptr<Expr> parsePrimary() {
        auto e = std::make_unique<Expr>();
        switch (tok_.kind) {
        case LexToken::Number: {
            bool ok = false;
            const Decimal d = Decimal::fromString(tok_.text, &ok);
            if (!ok) fail(QStringLiteral("numar eronat \"%1\"").arg(tok_.text));
            e->literal = Value(d);
            advance();
            return e;
        }
        case LexToken::Text:
            e->literal = Value(tok_.text);
            advance();
            return e;
        case LexToken::Param:
            e->kind = Expr::Kind::Param;
            e->name = tok_.text;
            advance();
            return e;
        case LexToken::Name: {
            const QString name = tok_.text;
            advance();
            // A name is a function only when "(" follows; a field called "iif", "sum" or
            // "currency" can still be used by its bare name.
            if (isOp("(") && name.compare(QLatin1String("iif"), Qt::CaseInsensitive) == 0) {
                e->kind = Expr::Kind::Iif;
                advance();
                // evaluate() relies on this order: condition, value when true, value when false.
                e->args.push_back(parseSum());
                expectOp(",");
                e->args.push_back(parseSum());
                expectOp(",");
                e->args.push_back(parseSum());
                expectOp(")");
                return e;
            }
            if (isOp("(") && name.compare(QLatin1String("currency"), Qt::CaseInsensitive) == 0) {
                e->kind = Expr::Kind::CurrencyKey;
                advance();
                // currency(x): the line's currency unless it is x's (then empty)
                if (!isOp(")")) e->args.push_back(parseSum());
                expectOp(")");
                return e;
            }
            if (isOp("(")) {
                static const struct { const char* n; AggFunc f; } funcs[] = {
                    {"sum", AggFunc::Sum}, {"count", AggFunc::Count}, {"avg", AggFunc::Avg},
                    {"min", AggFunc::Min}, {"max", AggFunc::Max}};
                bool found = false;
                for (const auto& f : funcs) {
                    if (name.compare(QLatin1String(f.n), Qt::CaseInsensitive) == 0) {
                        e->func = f.f;
                        found = true;
                    }
                }
                if (!found) fail(QStringLiteral("functie necunoscuta \"%1\"").arg(name));
                e->kind = Expr::Kind::Aggregate;
                advance();
                if (!isOp(")")) e->args.push_back(parseSum());
                expectOp(")");
                // count() may stand without an argument; the other functions need a value to work
                // on.
                if (e->args.empty() && e->func != AggFunc::Count)
                    fail(QStringLiteral("functia \"%1\" cere un argument").arg(name));
                return e;
            }
            e->kind = Expr::Kind::Field;
            // "a.b" stores "a" as the connection and "b" as the field; a name alone leaves the
            // connection unset.
            if (isOp(".")) {
                advance();
                if (tok_.kind != LexToken::Name) fail(QStringLiteral("lipseste numele campului dupa \"%1.\"").arg(name));
                e->connection = name;
                e->name = tok_.text;
                advance();
            } else {
                e->name = name;
            }
            return e;
        }
        case LexToken::Op:
            if (isOp("(")) {
                advance();
                // Parentheses get no node of their own, since the shape of the tree already holds
                // the grouping.
                auto inner = parseSum();
                expectOp(")");
                return inner;
            }
            fail(QStringLiteral("operator neasteptat \"%1\"").arg(tok_.text));
        case LexToken::End: fail(QStringLiteral("expresia se termina prea devreme"));
        case LexToken::QuotedName:
        case LexToken::Error: break;  // not produced by these rules
        }
        fail(QStringLiteral("expresie eronata"));
    }

    const QString s_;
    ExprLexer lex_;
    LexToken tok_;
};

// Returns a negative, zero or positive number, as Min and Max need. Two numbers compare by value,
// so an Int32 and a Decimal can be mixed; otherwise a date on the left makes both sides dates, and
// the rest compares as text, where "10" comes before "9".
int compareValues(const Value& a, const Value& b) {
    if (isNumeric(a) && isNumeric(b)) return toNumber(a).compare(toNumber(b));
    if (a.type() == Type::Date || a.type() == Type::DateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

}  // namespace

// Goes by the stored type alone: the text "12" and a Bool are not numeric here, although
// toNumber() converts both.
bool isNumeric(const Value& v) {
    switch (v.type()) {
    case Type::Int32:
    case Type::Int64:
    case Type::Double:
    case Type::Decimal: return true;
    default: return false;
    }
}

// Does not report failure: null and text that is no number both give Decimal(). A caller that must
// tell them from a real number has to check the type first.
Decimal toNumber(const Value& v) {
    switch (v.type()) {
    case Type::Null: return Decimal();
    case Type::Decimal: return *v.getIf<Decimal>();
    case Type::Double: return Decimal::fromDouble(v.toDouble());
    case Type::Int32:
    case Type::Int64: return Decimal(static_cast<long long>(v.toInt64()));
    case Type::Bool: return Decimal(v.toBool() ? 1 : 0);
    default: {
        bool ok = false;
        const Decimal d = Decimal::fromString(v.toString(), &ok);
        return ok ? d : Decimal();
    }
    }
}

ExprPtr parseExpression(const QString& text, QString* error) {
    Parser p(text);
    return p.parse(error);
}

// Visits a node before its arguments and reads args only after f returns, so arguments that f
// changes are the ones visited.
void walkExpression(Expr& e, const std::function<void(Expr&)>& f) {
    f(e);
    for (auto& a : e.args) walkExpression(*a, f);
}

QString joinedText(const Value& v) {
    // dates as the rows print them (a heading "pana la 31.03.2025" above rows of dd.mm.yyyy)
    if (v.type() == Type::Date) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.type() == Type::DateTime) return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    return v.toString();
}

// Null stands for "no value": it comes back from a division by zero, an overflow or an operation
// on two nulls, so a bad row does not stop the report with an exception from the arithmetic.
Value evaluate(const Expr& e, const EvalContext& ctx) {
    switch (e.kind) {
    case Expr::Kind::Literal: return e.literal;
    case Expr::Kind::Field: return ctx.fieldValue(e);
    case Expr::Kind::Param: return Value(ctx.param(e.name));
    case Expr::Kind::Aggregate: return ctx.aggregate(e.aggIndex);
    case Expr::Kind::CurrencyKey: {
        const Value key = ctx.currentKey();
        // With the current key "RON", currency(x) gives an empty text when x is "lei", because
        // sameKey() treats both as one currency, and gives the key when x is "EUR".
        if (!e.args.empty() && sameKey(key, evaluate(*e.args[0], ctx))) return Value(QString());
        return key;
    }
    // Only the chosen branch is evaluated.
    case Expr::Kind::Iif: return evaluate(*e.args[isTrue(evaluate(*e.args[0], ctx)) ? 1 : 2], ctx);
    case Expr::Kind::Negate: {
        const Value v = evaluate(*e.args[0], ctx);
        if (v.isNull()) return v;
        return Value(-toNumber(v));
    }
    case Expr::Kind::Binary: {
        const Value a = evaluate(*e.args[0], ctx);
        const Value b = evaluate(*e.args[1], ctx);
        const auto isText = [](const Value& v) { return v.type() == Type::String; };
        // One text operand is enough to turn "+" into joining. As sums group to the left, 1+2+"x"
        // adds first and gives "3x", while "x"+1+2 gives "x12". This must come before the null
        // test, so that a text joined with a null keeps the text.
        if (e.op == QLatin1Char('+') && (isText(a) || isText(b))) return Value(joinedText(a) + joinedText(b));
        // Only two nulls give null; a single null goes on as the number toNumber() makes of it.
        if (a.isNull() && b.isNull()) return Value();
        const Decimal x = toNumber(a), y = toNumber(b);
        try {
            if (e.op == QLatin1Char('+')) return Value(x + y);
            if (e.op == QLatin1Char('-')) return Value(x - y);
            if (e.op == QLatin1Char('*')) return Value(x * y);
            if (y.isZero()) return Value();
            // The quotient gets at least 10 decimals, or more when an operand has more: scales 2
            // and 12 give 12.
            return Value(x.divided(y, std::max(10, std::max(x.scale(), y.scale()))).normalized());
        } catch (const std::exception&) {
            return Value();  // overflow
        }
    }
    }
    return Value();
}

// Decides the condition of iif. Text is true unless blank, so the text "0" is true while the
// number 0 is false; a date is true.
bool isTrue(const Value& v) {
    switch (v.type()) {
    case Type::Null: return false;
    case Type::Bool: return v.toBool();
    case Type::String: return !v.toString().trimmed().isEmpty();
    default: return isNumeric(v) ? !toNumber(v).isZero() : true;
    }
}

// The national currency is one currency however a row spells it ("Lei",
// "lei", "RON", "LEU", empty or null), as the views' o_moneda reads it, and
// its line is named "Lei".
Value currencyKey(const Value& key) {
    if (key.isNull()) return Value(QStringLiteral("Lei"));
    // Keys that are not text pass through unchanged, so grouping by a number or a date is not
    // touched by the currency rule.
    if (key.type() != Type::String) return key;
    const QString t = key.toString().trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("lei"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("ron"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("leu"), Qt::CaseInsensitive) == 0)
        return Value(QStringLiteral("Lei"));
    // Other names lose their outer blanks but keep their case: " EUR " becomes "EUR", while "eur"
    // stays a key of its own.
    return Value(t);
}

// Null matches only null here and is tested before any spelling is folded; to have it count as
// "Lei", pass the key through currencyKey() first.
bool sameKey(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return currencyKey(a).toString() == currencyKey(b).toString();
}

// Feeds each value twice, into the overall total and into the total of its key. Keys "Lei", "RON"
// and "EUR" leave two entries, since the second matches the first. Entries keep the order of first
// appearance and the first spelling met, and the search is linear, which suits a handful of
// currencies.
void AggState::add(AggFunc func, const Value& v, const Value& key) {
    AggValue::add(func, v);
    for (auto& [k, value] : byKey) {
        if (sameKey(k, key)) {
            value.add(func, v);
            return;
        }
    }
    byKey.emplace_back(key, AggValue());
    byKey.back().second.add(func, v);
}

// Null when no row had this key, for Count as well, so a missing currency differs from one whose
// sum is zero.
Value AggState::resultFor(AggFunc func, const Value& key) const {
    for (const auto& [k, value] : byKey)
        if (sameKey(k, key)) return value.result(func);
    return Value();
}

// Nulls are left out for each function, so an average divides by the number of values present, not
// by the number of rows. One AggValue should be fed for one function only, as count is shared by
// all of them.
void AggValue::add(AggFunc func, const Value& v) {
    if (func == AggFunc::Count) {
        if (!v.isNull()) ++count;
        return;
    }
    if (v.isNull()) return;
    ++count;
    switch (func) {
    case AggFunc::Sum:
    case AggFunc::Avg:
        try {
            sum += toNumber(v);
        } catch (const std::exception&) {
        }
        break;
    case AggFunc::Min:
        // A null min means that no value has come yet, so the first one is taken without a
        // comparison; max works the same way.
        if (min.isNull() || compareValues(v, min) < 0) min = v;
        break;
    case AggFunc::Max:
        if (max.isNull() || compareValues(v, max) > 0) max = v;
        break;
    case AggFunc::Count: break;
    }
}

Value AggValue::result(AggFunc func) const {
    switch (func) {
    case AggFunc::Sum: return Value(sum);
    case AggFunc::Count: return Value(static_cast<long long>(count));
    case AggFunc::Avg:
        // Without values there is no average, and the division by a zero count is avoided.
        if (count == 0) return Value();
        // At least 6 decimals, or those of the sum when it has more: 10.00 over 3 values gives
        // 3.333333.
        return Value(sum.divided(Decimal(static_cast<long long>(count)), std::max(6, sum.scale())));
    case AggFunc::Min: return min;
    case AggFunc::Max: return max;
    }
    return Value();
}

}  // namespace kvo::report
