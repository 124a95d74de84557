#pragma once
// The row view of a Query (internal to the layer): which rows are visible
// and in what order. Rows are physical rows (the result's rows, then rows
// added on the client); positions are indexes into the visible rows.
//
// Until something changes the order (an insert, a delete) the rows are the
// result's rows in server order and no index is kept ("identity"). A client
// filter, a filter predicate or a sort order keeps an index vector of the
// visible rows over that order (the rows themselves are never copied).
#include "platform/db/filter_expr.h"
#include "platform/db/query.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kvo::db::detail {

class RowView {
public:
    // --- filter and sort settings (applied by rebuild())
    QString filterText;
    std::shared_ptr<FilterExpr> filterExpr;
    bool filtered = false;
    bool filterCaseInsensitive = false;
    std::function<bool(const Query&, int)> predicate;
    QList<SortKey> sort;

    // The rows of a freshly opened result (0..baseRows-1), no index; 0 when closed.
    void reset(int baseRows);
    // Recomputes the visible rows from the live rows with the filter, the
    // predicate and the sort order; reads values through q.valueAt() (call
    // it in browse state). Throws DbError for a sort column that does not exist.
    void rebuild(const Query& q);

    int count() const {
        if (hasView_) return static_cast<int>(view_.size());
        if (!identity_) return static_cast<int>(order_.size());
        return baseRows_;
    }
    // Physical row at a visible position; -1 outside.
    int physAt(int position) const {
        if (position < 0 || position >= count()) return -1;
        if (hasView_) return view_[static_cast<size_t>(position)];
        if (!identity_) return order_[static_cast<size_t>(position)];
        return position;
    }
    // Visible position of a physical row; -1 when it is not visible.
    int positionOf(int physicalRow) const;
    // True while the visible rows are the result's rows in server order.
    bool isIdentity() const { return identity_ && !hasView_; }

    // A new physical row shown at `position` (0..count()).
    void insert(int position, int physicalRow);
    // Takes a physical row out of the live and the visible rows.
    void erase(int physicalRow);
    // New physical rows after the live rows (shown after the next rebuild()).
    void append(const std::vector<int>& physicalRows);
    // Takes the physical rows marked in `gone` (indexed by physical row) out
    // of the live and the visible rows in one pass; the others keep their order.
    void eraseMarked(const std::vector<char>& gone);

private:
    void materialize();

    int baseRows_ = 0;
    bool identity_ = true;
    std::vector<int> order_;  // live rows in unfiltered order (when !identity_)
    bool hasView_ = false;
    std::vector<int> view_;   // filtered/sorted rows (when hasView_)
};

}  // namespace kvo::db::detail
