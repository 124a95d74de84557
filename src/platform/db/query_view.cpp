/*
 * Decides which physical rows of a query are visible and in what order, and keeps the cursor on
 * its row when that changes. Rows live in two layers: order_ holds the live rows, or is left empty
 * while they are still in server order, and view_ holds the filtered and sorted selection from
 * them. Inserts and deletes change both layers, while rebuild() derives view_ again from the live
 * rows. The Query setters store a setting and go through applyViewChange(), which rebuilds and
 * then repositions.
 */
#include "platform/db/query_view.h"

#include "platform/db/errors.h"
#include "platform/db/query_private.h"

#include <algorithm>

namespace kvo::db::detail {

// The filter, predicate and sort settings are kept, but they have no effect on the new rows until
// rebuild() runs.
void RowView::reset(int baseRows) {
    baseRows_ = baseRows;
    identity_ = true;
    order_.clear();
    hasView_ = false;
    view_.clear();
}

// Must run before order_ is edited, since order_ is empty while identity_ holds. With baseRows_ 3
// it becomes 0, 1, 2, so the visible rows stay the same.
void RowView::materialize() {
    if (!identity_) return;
    order_.resize(static_cast<size_t>(baseRows_));
    for (int i = 0; i < baseRows_; ++i) order_[static_cast<size_t>(i)] = i;
    identity_ = false;
}

// Searches the visible rows one by one, so the cost grows with their number.
int RowView::positionOf(int physicalRow) const {
    if (physicalRow < 0) return -1;
    const int n = count();
    for (int p = 0; p < n; ++p)
        if (physAt(p) == physicalRow) return p;
    return -1;
}

void RowView::insert(int position, int physicalRow) {
    materialize();
    if (hasView_) {
        size_t ord = order_.size();
        // The position counts visible rows, so the place in order_ is found through the row now
        // shown there. With order_ 0,1,2,3 and view_ 3,1, inserting row 4 at position 1 gives
        // order_ 0,4,1,2,3 and view_ 3,4,1. At the end of the view the row goes to the end of
        // order_.
        if (position < static_cast<int>(view_.size()))
            ord = static_cast<size_t>(std::find(order_.begin(), order_.end(), view_[static_cast<size_t>(position)]) -
                                      order_.begin());
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(ord), physicalRow);
        view_.insert(view_.begin() + position, physicalRow);
    } else {
        order_.insert(order_.begin() + position, physicalRow);
    }
}

// The other rows keep their physical numbers; nothing is renumbered. A row that is not listed
// changes nothing.
void RowView::erase(int physicalRow) {
    materialize();
    order_.erase(std::remove(order_.begin(), order_.end(), physicalRow), order_.end());
    if (hasView_) view_.erase(std::remove(view_.begin(), view_.end(), physicalRow), view_.end());
}

void RowView::append(const std::vector<int>& physicalRows) {
    materialize();
    // view_ is left as it is, so new rows stay hidden behind an existing view until rebuild().
    // Without a view they show at once.
    order_.insert(order_.end(), physicalRows.begin(), physicalRows.end());
}

void RowView::eraseMarked(const std::vector<char>& gone) {
    materialize();
    const auto marked = [&gone](int phys) {
        // A row number beyond the end of gone counts as not marked, so the vector may be shorter
        // than the number of physical rows.
        return phys >= 0 && static_cast<size_t>(phys) < gone.size() && gone[static_cast<size_t>(phys)] != 0;
    };
    order_.erase(std::remove_if(order_.begin(), order_.end(), marked), order_.end());
    if (hasView_) view_.erase(std::remove_if(view_.begin(), view_.end(), marked), view_.end());
}

void RowView::rebuild(const Query& q) {
    const bool useFilter = filtered && filterExpr;
    // With nothing to apply, the view is dropped and the live order shows through again. Filtering
    // switched on without an expression counts as no filter.
    if (!useFilter && !predicate && sort.isEmpty()) {
        hasView_ = false;
        view_.clear();
        return;
    }
    if (useFilter) filterExpr->bind(q);
    const int columns = q.fieldCount();
    // Checked before any row is read, so a bad sort column is refused even when the result is
    // empty, and the current view stays in place.
    for (const SortKey& k : sort)
        if (k.column < 0 || k.column >= columns)
            throw DbError(QStringLiteral("Coloana de sortare %1 nu exista.").arg(k.column));
    const int n = identity_ ? baseRows_ : static_cast<int>(order_.size());
    std::vector<int> v;
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int phys = identity_ ? i : order_[static_cast<size_t>(i)];
        if (useFilter && !filterExpr->eval(q, phys, filterCaseInsensitive)) continue;
        // The predicate sees just the rows that passed the filter expression.
        if (predicate && !predicate(q, phys)) continue;
        v.push_back(phys);
    }
    if (!sort.isEmpty()) {
        const size_t m = v.size();
        const auto compareKey = [&](const Value& x, const Value& y, int k) {
            int c;
            // Null ranks below every value: first when ascending, last when descending, the
            // reverse of PostgreSQL's default. Values that cannot be compared count as equal,
            // which leaves the decision to the next key.
            if (x.isNull() || y.isNull())
                c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
            else
                c = compareValues(x, y, true).value_or(0);
            return sort[k].descending ? -c : c;
        };
        // Rows that already come in the order (the server's "order by", rows
        // added in order after them) are left as they are. That is told by
        // reading each row's keys next to the row before: nothing is kept
        // per row until a row is found out of order.
        bool inOrder = true;
        {
            std::vector<Value> prev(static_cast<size_t>(sort.size())), cur(static_cast<size_t>(sort.size()));
            for (size_t i = 0; i < m && inOrder; ++i) {
                int c = 0;
                for (int k = 0; k < sort.size(); ++k) {
                    // Each key is read even when an earlier one has already decided, because cur
                    // becomes prev for the next row and must be complete.
                    cur[static_cast<size_t>(k)] = q.valueAt(v[i], sort[k].column);
                    if (i > 0 && c == 0) c = compareKey(cur[static_cast<size_t>(k)], prev[static_cast<size_t>(k)], k);
                }
                // Equal neighbours are in order. Ascending keys 1, 2, 2, 5 pass; 1, 3, 2 stops at
                // the third row.
                if (c < 0) inOrder = false;
                prev.swap(cur);
            }
        }
        if (!inOrder) {
            // Key values are read once per row here, not again in each comparison of the sort.
            std::vector<std::vector<Value>> keysVals(static_cast<size_t>(sort.size()));
            for (int k = 0; k < sort.size(); ++k) {
                auto& kv = keysVals[static_cast<size_t>(k)];
                kv.reserve(m);
                for (size_t i = 0; i < m; ++i) kv.push_back(q.valueAt(v[i], sort[k].column));
            }
            // Sorts positions in v rather than physical rows, because keysVals is indexed by
            // position.
            std::vector<int> idx(m);
            for (size_t i = 0; i < m; ++i) idx[i] = static_cast<int>(i);
            const auto less = [&](int a, int b) {
                for (int k = 0; k < sort.size(); ++k) {
                    const int c = compareKey(keysVals[static_cast<size_t>(k)][static_cast<size_t>(a)],
                                             keysVals[static_cast<size_t>(k)][static_cast<size_t>(b)], k);
                    if (c != 0) return c < 0;
                }
                return false;
            };
            // A stable sort leaves rows with equal keys in their live order.
            std::stable_sort(idx.begin(), idx.end(), less);
            std::vector<int> sorted(m);
            // Turns positions back into physical rows: with v 4,7,9 and keys c,a,b, idx becomes
            // 1,2,0 and the result is 7,9,4.
            for (size_t i = 0; i < m; ++i) sorted[i] = v[static_cast<size_t>(idx[i])];
            v.swap(sorted);
        }
    }
    view_.swap(v);
    hasView_ = true;
}

}  // namespace kvo::db::detail

namespace kvo::db {

// ---------------------------------------------------- the Query's row view

void Query::Private::applyViewChange() {
    if (!active) return;
    // Comes before rebuild(), which reads row values and needs browse state.
    checkBrowse();
    // The physical row is remembered because its visible position may change.
    const int keep = curPhys();
    rows.rebuild(*q);
    pos = rows.positionOf(keep);
    const int n = count();
    // The current row is no longer visible, so the cursor goes to the first one. In an empty view
    // pos stays -1, and both bof and eof become true.
    if (pos < 0 && n > 0) pos = 0;
    bof = pos <= 0;
    eof = n == 0;
    notify([&] { sReset(); });
    scrolled();
}

// ------------------------------------------------------------ filter, sort

void Query::setFilter(const QString& expression) {
    std::shared_ptr<detail::FilterExpr> e;
    if (!expression.trimmed().isEmpty()) e = detail::FilterExpr::parse(expression);
    // Parsed and bound before anything is stored, so an error from either leaves the previous
    // filter in force.
    if (e && d->active) e->bind(*this);
    d->rows.filterExpr = e;
    d->rows.filterText = expression;
    // While filtering is off, the expression is just kept for later.
    if (d->rows.filtered) d->applyViewChange();
}

const QString& Query::filter() const { return d->rows.filterText; }

void Query::setFiltered(bool on) {
    if (d->rows.filtered == on) return;
    d->rows.filtered = on;
    d->applyViewChange();
}

bool Query::isFiltered() const { return d->rows.filtered; }

void Query::setFilterCaseInsensitive(bool on) {
    if (d->rows.filterCaseInsensitive == on) return;
    d->rows.filterCaseInsensitive = on;
    if (d->rows.filtered) d->applyViewChange();
}

void Query::setFilterPredicate(std::function<bool(const Query&, int)> predicate) {
    d->rows.predicate = std::move(predicate);
    // Runs on every call, since two functions cannot be compared for equality. The predicate
    // applies whether or not the filter is switched on.
    d->applyViewChange();
}

void Query::setSortOrder(const QList<SortKey>& keys) {
    // An empty list brings back the live order.
    d->rows.sort = keys;
    d->applyViewChange();
}

const QList<SortKey>& Query::sortOrder() const { return d->rows.sort; }

}  // namespace kvo::db
