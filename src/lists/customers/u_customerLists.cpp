/*
 * Holds steps shared by the customer list screens: the opening rule for the dates, a code row, an
 * export bound to a period, and a scope guard. A hook opens its dataset, may narrow it by account
 * and prints; the guard then drops the filter and closes it.
 */
#include "lists/customers/u_customerLists.h"

#include "core/screens/u_reportContext.h"
#include "core/screens/u_reportParameterScreen.h"

#include "platform/db/query.h"

namespace kvo::lists {

ShowRule accountingMonthRule(std::function<void(ListReportScreen&)> onDefault) {
    return ShowRule{{}, [onDefault](ListReportScreen& s, const QString&) {
                        kvo::IReportContext* ctx = kvo::reportContext();
                        if (!ctx || (!s.cxDateEdit1->isEmpty() && !s.cxDateEdit2->isEmpty())) return;
                        const kvo::ReportPeriod p = ctx->period();
                        if (s.cxDateEdit1->isEmpty()) s.cxDateEdit1->setDate(p.dataCo);
                        if (s.cxDateEdit2->isEmpty()) s.cxDateEdit2->setDate(p.dataEnd);
                        if (onDefault) onDefault(s);
                    }};
}

ListCode customerRow(const QString& code, Builder builder, ReportQuery report, DateFamily family,
                     const QString& project, const QString& page, decltype(ListCode::hook) hook) {
    ListCode c;
    c.codes = QStringList{code};
    c.builder = builder;
    c.partnerKind = QStringLiteral("da_nu_client");
    c.report = std::move(report);
    c.family = family;
    c.project = project;
    c.page = page;
    c.hook = std::move(hook);
    return c;
}

QString exportAtPeriod(ListReportScreen& s, kvo::db::Query& ds, const QString& sql, const kvo::PeriodRow& period) {
    return s.exportExcel(ds, [&] {
        ds.close();
        ds.setSql(sql);
        // Opening happens inside the callback, after the SQL is set, so that the rows are read for
        // the period passed in.
        s.writePeriodAndRead(period, [&] { ds.open(); });
        return true;
    });
}

void narrowToChosenAccount(kvo::db::Query& ds) {
    kvo::AccountSelectionCaller caller;
    caller.datasets = {&ds};
    kvo::showAccountSelector(QStringLiteral("frmSelect_Conta"), caller);
}

CloseOnExit::~CloseOnExit() {
    // The filter goes first, so that an account restriction does not stay on the dataset for its
    // next use.
    ds_.setFiltered(false);
    ds_.close();
}

}  // namespace kvo::lists
