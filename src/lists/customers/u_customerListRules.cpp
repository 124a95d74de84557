/*
 * Builds the opening rule that fills empty period edits from the report context's accounting
 * month; dates already entered are kept.
 */
#include "lists/customers/u_customerListRules.h"

#include "core/u_reportContext.h"

namespace kvo::lists {

ShowRule accountingMonthRule(std::function<void(ListReportScreen&)> onDefault) {
    return ShowRule{{}, [onDefault](ListReportScreen& s, const QString&) {
                        kvo::IReportContext* ctx = kvo::reportContext();
                        // Without a context, or with both edits filled, nothing changes and
                        // onDefault does not run.
                        if (!ctx || (!s.cxDateEdit1->isEmpty() && !s.cxDateEdit2->isEmpty())) return;
                        const kvo::ReportPeriod p = ctx->period();
                        if (s.cxDateEdit1->isEmpty()) s.cxDateEdit1->setDate(p.dataCo);
                        if (s.cxDateEdit2->isEmpty()) s.cxDateEdit2->setDate(p.dataEnd);
                        if (onDefault) onDefault(s);
                    }};
}

}  // namespace kvo::lists
