#pragma once
// FormShow rules shared by the customer list screens.
#include "core/u_listReportScreen.h"

#include <functional>

namespace kvo::lists {

// Empty period edits (1 and 2) take the chooser's accounting month: start
// := its first day, end := its last; `onDefault` runs when they were filled.
ShowRule accountingMonthRule(std::function<void(ListReportScreen&)> onDefault = {});

}  // namespace kvo::lists
