#pragma once
// What the customer list screens share beyond the base: the FormShow date
// rule, the ListCode row of a customer code, the workbook of a fixed query at
// a period, the account dialog over an open dataset and the close of a
// report dataset on every way out.
#include "core/screens/u_listReportScreen.h"

#include <functional>

namespace kvo::lists {

// Empty period edits (1 and 2) take the chooser's accounting month: start
// := its first day, end := its last; `onDefault` runs when they were filled.
ShowRule accountingMonthRule(std::function<void(ListReportScreen&)> onDefault = {});

// A row of one customer code (partner kind "da_nu_client") run by `hook`.
ListCode customerRow(const QString& code, Builder builder, ReportQuery report, DateFamily family,
                     const QString& project, const QString& page, decltype(ListCode::hook) hook);

// The workbook of `sql` as it stands (no tick lists), read at `period`:
// the save dialog, the query under the period guard, the export, the message.
QString exportAtPeriod(ListReportScreen& s, kvo::db::Query& ds, const QString& sql, const kvo::PeriodRow& period);

// The account dialog (TfrmSelect_Conta) over an open report dataset: its Ok
// narrows the dataset to the chosen account.
void narrowToChosenAccount(kvo::db::Query& ds);

// Closes a report dataset (its filter off) on every way out of a block.
class CloseOnExit {
public:
    explicit CloseOnExit(kvo::db::Query& ds) : ds_(ds) {}
    ~CloseOnExit();
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    kvo::db::Query& ds_;
};

}  // namespace kvo::lists
