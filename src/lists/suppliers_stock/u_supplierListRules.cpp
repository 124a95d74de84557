/*
 * Presets the two period edits of a list screen with the month of the working period, and leaves
 * both as they are when no valid working period is set.
 */
#include "lists/suppliers_stock/u_supplierListRules.h"

#include "core/data/u_globals.h"

namespace kvo::lists {

std::pair<QDate, QDate> workingMonth(const QDate& workingStart) {
    // A start of 1 April gives 30 April: 1 May less one day.
    return {workingStart, workingStart.addMonths(1).addDays(-1)};
}

ShowRule workingMonthRule() {
    return ShowRule{{}, [](ListReportScreen& s, const QString&) {
                        if (!kvo::workingPeriodStart.isValid()) return;
                        const auto [start, end] = workingMonth(kvo::workingPeriodStart.date());
                        s.cxDateEdit1->setDate(start);
                        s.cxDateEdit2->setDate(end);
                    }};
}

}  // namespace kvo::lists
