#pragma once
// FormShow rules shared by the supplier list screens.
#include "core/screens/u_listReportScreen.h"

#include <utility>

namespace kvo::lists {

// The open accounting month of a working-period start: its first and last day.
std::pair<QDate, QDate> workingMonth(const QDate& workingStart);
// At every showing the two period edits take the open accounting month
// (workingPeriodStart), whatever the operator chose before.
ShowRule workingMonthRule();

}  // namespace kvo::lists
