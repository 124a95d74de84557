/*
 * Turns the cells of a result into footer and group figures and those figures into text.
 * computeSummaries gives each usable request its own SummaryAccumulator, walks the rows once and
 * feeds every accumulator from the same row, then puts the results back in request order. An
 * accumulator sums integer and decimal columns exactly, falling to double once the decimal
 * overflows, and sums other types in double. Its result can be read after any number of add calls.
 * formatSummaryValue then picks the text by the type of the value, not by the kind of summary.
 */
#include "platform/grid/summaries.h"

#include "platform/db/query.h"
#include "platform/grid/display_format.h"

#include <stdexcept>

namespace kvo::grid {

using kvo::db::Decimal;
using kvo::db::RawCell;
using kvo::db::Type;
using kvo::db::Value;
namespace pgtext = kvo::db::pgtext;

// These texts are also what summaryKindFromText compares with, so a new kind needs a case here and
// a place in that function's list to be read back.
QString summaryKindText(SummaryKind kind) {
    switch (kind) {
    case SummaryKind::Sum: return QStringLiteral("sum");
    case SummaryKind::Count: return QStringLiteral("count");
    case SummaryKind::Min: return QStringLiteral("min");
    case SummaryKind::Max: return QStringLiteral("max");
    case SummaryKind::Average: return QStringLiteral("avg");
    }
    return QString();
}

// Tries the text of each kind in turn, with case counting: "sum" is found, "Sum" is not. On
// failure *kind keeps what the caller put there.
bool summaryKindFromText(const QString& text, SummaryKind* kind) {
    for (SummaryKind k : {SummaryKind::Sum, SummaryKind::Count, SummaryKind::Min, SummaryKind::Max, SummaryKind::Average}) {
        if (summaryKindText(k) == text) {
            *kind = k;
            return true;
        }
    }
    return false;
}

SummaryAccumulator::SummaryAccumulator(SummaryKind kind, Type type) : kind_(kind), type_(type) {}

namespace {

bool isExactNumber(Type t) { return t == Type::Int32 || t == Type::Int64 || t == Type::Decimal; }

Value parseCell(Type t, const RawCell& c) { return Value::fromPgText(t, c.data, c.length); }

// The type of a decides for both sides, so both must come from the same column. Integers are
// compared as decimals, and types without a case of their own as text without regard to case.
bool lessThan(const Value& a, const Value& b) {
    switch (a.type()) {
    case Type::Decimal:
    case Type::Int32:
    case Type::Int64: return a.toDecimal() < b.toDecimal();
    case Type::Double: return a.toDouble() < b.toDouble();
    case Type::Date: return a.toDate() < b.toDate();
    case Type::DateTime: return a.toDateTime() < b.toDateTime();
    case Type::Time: return a.toTime() < b.toTime();
    case Type::Bool: return int(a.toBool()) < int(b.toBool());
    default: return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
    }
}

}  // namespace

void SummaryAccumulator::add(const RawCell& cell) {
    // Null cells are left out before counting, so an average divides by the values present: 10,
    // null and 20 give 15, not 10.
    if (cell.isNull) return;
    ++count_;
    switch (kind_) {
    case SummaryKind::Count: return;
    case SummaryKind::Sum:
    case SummaryKind::Average:
        if (isExactNumber(type_) && !overflow_) {
            if (type_ == Type::Decimal) {
                const Decimal d = Decimal::fromUtf8(cell.data, cell.length);
                try {
                    dec_ += d;
                } catch (const std::overflow_error&) {
                    // From here on dec_ is no longer used: dbl_ starts from it plus the cell that
                    // did not fit, and later cells go straight to the double branch below.
                    overflow_ = true;
                    dbl_ = dec_.toDouble() + d.toDouble();
                }
            } else {
                try {
                    dec_ += Decimal(static_cast<long long>(pgtext::parseInt64(cell.data, cell.length)));
                } catch (const std::overflow_error&) {
                    overflow_ = true;
                    dbl_ = dec_.toDouble() + pgtext::parseDouble(cell.data, cell.length);
                }
            }
        } else {
            dbl_ += pgtext::parseDouble(cell.data, cell.length);
        }
        return;
    case SummaryKind::Min:
    case SummaryKind::Max: {
        const Value v = parseCell(type_, cell);
        // The comparison is strict, so among equal values the first one met stays.
        if (extreme_.isNull() || (kind_ == SummaryKind::Min ? lessThan(v, extreme_) : lessThan(extreme_, v))) extreme_ = v;
        return;
    }
    }
}

Value SummaryAccumulator::result() const {
    switch (kind_) {
    case SummaryKind::Count: return Value(static_cast<long long>(count_));
    case SummaryKind::Min:
    case SummaryKind::Max: return extreme_;
    case SummaryKind::Sum:
        if (count_ == 0) return Value();
        if (isExactNumber(type_) && !overflow_) return Value(dec_);
        return Value(dbl_);
    case SummaryKind::Average:
        if (count_ == 0) return Value();
        // The quotient gets four more decimals than the column, counting at least two: scale 0 or
        // 2 gives 6 decimals, scale 5 gives 9.
        if (isExactNumber(type_) && !overflow_)
            return Value(dec_.divided(Decimal(static_cast<long long>(count_)), std::max(dec_.scale(), 2) + 4));
        return Value(dbl_ / static_cast<double>(count_));
    }
    return Value();
}

std::vector<Value> computeSummaries(const kvo::db::Query& q, const std::vector<SummaryRequest>& requests,
                                    int fromPosition, int toPosition) {
    // A negative end means up to the last row, and an end past it is cut back. A range with no
    // rows leaves the accumulators untouched, which gives 0 for a count and null otherwise.
    if (toPosition < 0 || toPosition > q.recordCount()) toPosition = q.recordCount();
    struct Column {
        // Requests for unknown columns get no Column, so the place in this list can differ from
        // the place in requests; this index leads back to it.
        size_t request;
        int column;
        SummaryAccumulator acc;
    };
    std::vector<Column> columns;
    for (size_t i = 0; i < requests.size(); ++i) {
        const int c = requests[i].column;
        if (c >= 0 && c < q.fieldCount()) columns.push_back({i, c, SummaryAccumulator(requests[i].kind, q.fieldType(c))});
    }
    // row by row: each row's cells are near each other, a column's are not
    if (!columns.empty())
        for (int pos = fromPosition; pos < toPosition; ++pos) {
            // Positions follow the visible order, while raw cells are addressed by physical row.
            const int phys = q.physicalRow(pos);
            for (Column& c : columns) c.acc.add(q.rawValue(phys, c.column));
        }
    // Starts as all nulls, which is what a skipped request returns.
    std::vector<Value> out(requests.size());
    for (const Column& c : columns) out[c.request] = c.acc.result();
    return out;
}

// The format applies to numbers only; dates have fixed patterns, and the remaining types use their
// own text.
QString formatSummaryValue(const Value& value, const QString& format) {
    switch (value.type()) {
    case Type::Null: return QString();
    case Type::Decimal: return formatNumber(format, *value.getIf<Decimal>());
    case Type::Double: return formatNumber(format, value.toDouble());
    case Type::Int32:
    case Type::Int64: return formatNumber(format, value.toInt64());
    case Type::Date: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case Type::DateTime: return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default: return value.toString();
    }
}

}  // namespace kvo::grid
