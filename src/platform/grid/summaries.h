#pragma once
// Footer and group summaries computed on the raw result of a dataset: the
// cells are parsed in place (exact decimals for numeric and integer columns,
// doubles for floating-point ones), nothing is copied.
#include "platform/db/result.h"
#include "platform/db/value.h"
#include "platform/grid/grid_column.h"

#include <vector>

namespace kvo::db {
class Query;
}

namespace kvo::grid {

class SummaryAccumulator {
public:
    SummaryAccumulator() = default;
    SummaryAccumulator(SummaryKind kind, kvo::db::Type type);

    void add(const kvo::db::RawCell& cell);
    // Sum/average/min/max of no value is null; count of none is 0.
    kvo::db::Value result() const;
    qint64 count() const { return count_; }

private:
    SummaryKind kind_ = SummaryKind::Sum;
    kvo::db::Type type_ = kvo::db::Type::Decimal;
    qint64 count_ = 0;
    kvo::db::Decimal dec_;
    double dbl_ = 0;
    bool overflow_ = false;  // decimal sum left the exact range: continued in double
    kvo::db::Value extreme_;
};

struct SummaryRequest {
    int column = -1;  // the dataset's column
    SummaryKind kind = SummaryKind::Sum;
};

// The summaries over the visible rows [fromPosition, toPosition) of the
// dataset, one value per request (null for a column the dataset does not
// have). The rows are read once for all requests.
std::vector<kvo::db::Value> computeSummaries(const kvo::db::Query& q, const std::vector<SummaryRequest>& requests,
                                             int fromPosition = 0, int toPosition = -1);

// The result as text: numbers with `format` (empty: plain), dates as
// dd.MM.yyyy, null as "".
QString formatSummaryValue(const kvo::db::Value& value, const QString& format);

}  // namespace kvo::grid
