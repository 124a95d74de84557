#include "platform/grid/grid_filter.h"

#include "platform/db/query.h"
#include "platform/db/like_matcher.h"

#include <vector>

namespace kvo::grid {

using kvo::db::Decimal;
using kvo::db::LikeMatcher;
using kvo::db::Query;
using kvo::db::Type;
using kvo::db::Value;
namespace pgtext = kvo::db::pgtext;

QString filterOpText(FilterOp op) {
    switch (op) {
    case FilterOp::Equal: return QStringLiteral("=");
    case FilterOp::NotEqual: return QStringLiteral("<>");
    case FilterOp::Less: return QStringLiteral("<");
    case FilterOp::LessOrEqual: return QStringLiteral("<=");
    case FilterOp::Greater: return QStringLiteral(">");
    case FilterOp::GreaterOrEqual: return QStringLiteral(">=");
    case FilterOp::Like: return QStringLiteral("like");
    case FilterOp::NotLike: return QStringLiteral("not like");
    case FilterOp::IsNull: return QStringLiteral("is null");
    case FilterOp::IsNotNull: return QStringLiteral("is not null");
    }
    return QString();
}

bool filterOpFromText(const QString& text, FilterOp* op) {
    static const FilterOp all[] = {FilterOp::Equal, FilterOp::NotEqual, FilterOp::Less, FilterOp::LessOrEqual,
                                   FilterOp::Greater, FilterOp::GreaterOrEqual, FilterOp::Like, FilterOp::NotLike,
                                   FilterOp::IsNull, FilterOp::IsNotNull};
    for (FilterOp o : all) {
        if (filterOpText(o) == text.trimmed().toLower()) {
            *op = o;
            return true;
        }
    }
    return false;
}

QString FilterCondition::text() const {
    if (op == FilterOp::IsNull || op == FilterOp::IsNotNull) return field + QLatin1Char(' ') + filterOpText(op);
    QString v;
    switch (value.type()) {
    case Type::Null: v = QStringLiteral("null"); break;
    case Type::Bool: v = value.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case Type::Int32:
    case Type::Int64:
    case Type::Double:
    case Type::Decimal: v = value.toString(); break;
    default: {
        QString s = value.toString();
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        v = QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
    return field + QLatin1Char(' ') + filterOpText(op) + QLatin1Char(' ') + v;
}

QString FilterSlot::text() const {
    QStringList parts;
    for (const FilterCondition& c : conditions) parts << c.text();
    return parts.join(QStringLiteral(" and "));
}

namespace {

struct Item {
    int col = -1;
    Type type = Type::String;
    FilterOp op = FilterOp::Equal;
    bool valueNull = true;
    Value value;
    Decimal dec;
    double dbl = 0;
    qint64 i64 = 0;
    bool integral = false;
    bool b = false;
    QDate date;
    QDateTime dateTime;
    QTime time;
    QString text;
    LikeMatcher like;
};

struct Compiled {
    QList<FilterCondition> conditions;
    CellTextFunction cellText;
    bool resolved = false;
    const void* resolvedFor = nullptr;  // the result the columns were resolved against
    std::vector<Item> items;

    void resolve(const Query& q) {
        resolvedFor = q.result().handle();
        items.clear();
        for (const FilterCondition& c : conditions) {
            const int col = q.fieldIndex(c.field);
            if (col < 0) continue;  // the dataset has no such column: ignored
            Item it;
            it.col = col;
            it.type = q.fieldType(col);
            it.op = c.op;
            it.value = c.value;
            it.valueNull = c.value.isNull();
            if (c.op == FilterOp::Like || c.op == FilterOp::NotLike) {
                it.like = LikeMatcher(c.value.toString());
            } else if (!it.valueNull) {
                switch (it.type) {
                case Type::Bool: it.b = c.value.toBool(); break;
                case Type::Int32:
                case Type::Int64:
                case Type::Decimal: {
                    it.dec = c.value.toDecimal();
                    const Decimal n = it.dec.normalized();
                    it.integral = n.scale() == 0;
                    if (it.integral) {
                        try {
                            it.i64 = n.toInt64();
                        } catch (...) {
                            it.integral = false;
                        }
                    }
                    break;
                }
                case Type::Double: it.dbl = c.value.toDouble(); break;
                case Type::Date: it.date = c.value.toDate(); break;
                case Type::DateTime: it.dateTime = c.value.toDateTime(); break;
                case Type::Time: it.time = c.value.toTime(); break;
                default: it.text = c.value.toString(); break;
                }
            }
            items.push_back(std::move(it));
        }
        resolved = true;
    }
};

template <class T>
bool compareWith(FilterOp op, const T& a, const T& b) {
    switch (op) {
    case FilterOp::Equal: return a == b;
    case FilterOp::NotEqual: return !(a == b);
    case FilterOp::Less: return a < b;
    case FilterOp::LessOrEqual: return !(b < a);
    case FilterOp::Greater: return b < a;
    case FilterOp::GreaterOrEqual: return !(a < b);
    default: return false;
    }
}

bool test(const Item& it, const Query& q, int row, const CellTextFunction& cellText) {
    // A bare "%" takes every row without reading it (a cell that is not text
    // would be formatted for the match).
    if ((it.op == FilterOp::Like || it.op == FilterOp::NotLike) && it.like.matchesEverything())
        return it.op == FilterOp::Like;
    const kvo::db::RawCell cell = q.rawValue(row, it.col);
    switch (it.op) {
    case FilterOp::IsNull: return cell.isNull;
    case FilterOp::IsNotNull: return !cell.isNull;
    case FilterOp::Like:
    case FilterOp::NotLike: {
        bool m;
        if (it.type == Type::String) {
            m = it.like.matches(cell.isNull ? "" : cell.data, cell.isNull ? 0 : cell.length);
        } else if (cell.isNull) {
            m = it.like.matches(QStringView());
        } else {
            m = it.like.matches(cellText ? cellText(q, row, it.col) : q.valueAt(row, it.col).toString());
        }
        return it.op == FilterOp::Like ? m : !m;
    }
    default: break;
    }
    if (it.valueNull) {
        if (it.op == FilterOp::Equal) return cell.isNull;
        if (it.op == FilterOp::NotEqual) return !cell.isNull;
        return false;
    }
    if (it.type == Type::Bool) {
        const bool v = !cell.isNull && pgtext::parseBool(cell.data, cell.length);
        return compareWith(it.op, int(v), int(it.b));
    }
    if (cell.isNull) return false;
    switch (it.type) {
    case Type::Int32:
    case Type::Int64:
        if (it.integral) return compareWith(it.op, pgtext::parseInt64(cell.data, cell.length), it.i64);
        return compareWith(it.op, Decimal::fromUtf8(cell.data, cell.length), it.dec);
    case Type::Decimal:
        return compareWith(it.op, Decimal::fromUtf8(cell.data, cell.length), it.dec);
    case Type::Double:
        return compareWith(it.op, pgtext::parseDouble(cell.data, cell.length), it.dbl);
    case Type::Date:
        return compareWith(it.op, pgtext::parseDate(cell.data, cell.length), it.date);
    case Type::DateTime:
        return compareWith(it.op, pgtext::parseDateTime(cell.data, cell.length), it.dateTime);
    case Type::Time:
        return compareWith(it.op, pgtext::parseTime(cell.data, cell.length), it.time);
    default: {
        const int c = QString::fromUtf8(cell.data, cell.length).compare(it.text, Qt::CaseInsensitive);
        return compareWith(it.op, c, 0);
    }
    }
}

}  // namespace

std::function<bool(const Query&, int)> compileFilter(const QList<FilterCondition>& conditions, CellTextFunction cellText) {
    auto compiled = std::make_shared<Compiled>();
    compiled->conditions = conditions;
    compiled->cellText = std::move(cellText);
    return [compiled](const Query& q, int row) {
        if (!compiled->resolved || compiled->resolvedFor != q.result().handle()) compiled->resolve(q);
        for (const Item& it : compiled->items)
            if (!test(it, q, row, compiled->cellText)) return false;
        return true;
    };
}

}  // namespace kvo::grid
