#pragma once
// LedgerReportScreen: the small base of the general-ledger, special-account
// and exchange-difference screens. Each member screen has a table of codes
// (dataset, query, Excel path, project and page); the base carries what they
// share: the module row of "Contabilitate" (data_co), the period row and the
// company row, and the run of one code: the period written through the data
// module's period guard with the code's rows read in its transaction, then
// the workbook (when the code has an Excel path and "Export Excel" is
// ticked) or the page.
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportParameterScreen.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace kvo::accounting {

class LedgerReportScreen : public kvo::ReportParameterScreen {
    Q_OBJECT
public:
    explicit LedgerReportScreen(QWidget* parent = nullptr);
    ~LedgerReportScreen() override;

    kvo::db::Query dsaplicatie;  // "select *  from aplicatie where aplicatie='Contabilitate'"
    kvo::db::Query dsdata_list;  // "select *  from data_list_curent"
    kvo::db::Query dseu;         // "select * from eu"

    // One code of a member screen.
    struct Code {
        QString code;
        kvo::db::Query* dataset = nullptr;
        QString sql;                   // empty: the dataset's own text
        bool excel = false;            // has an Excel path
        kvo::report::ReportProject* project = nullptr;
        QString page;
    };

    // The first day of the open accounting month (invalid when null).
    QDate dataCo();

    // The show rules of the member (dates, visibilities), run on every showing.
    virtual void formShow() = 0;

    // The run of one code: `period` written and the rows read in one
    // transaction; `output` (when set) replaces the plain export-or-print.
    void produce(const kvo::PeriodRow& period, const Code& code,
                 const std::function<void()>& output = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    // The member's codes; the run of an unknown code writes the period only.
    const Code* findCode(const QList<Code>& codes, const QString& code) const;
    // Closes the codes' datasets, the period row and the company row.
    void closeAll(const QList<Code>& codes);
};

// What a report screen hands to an account selector: the datasets it
// filters, the screen's "Export Excel" box, the page run of `print` and the
// screen's Excel path keeping the rows (the selector stays open for another
// selection).
kvo::AccountSelectionCaller selectorCaller(kvo::ReportParameterScreen* screen, const QList<kvo::db::Query*>& datasets,
                                           const std::function<void(const QString& page)>& print);

}  // namespace kvo::accounting
