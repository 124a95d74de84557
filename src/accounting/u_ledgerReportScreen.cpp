/*
 * Runs the report codes of the ledger screens. A code's rows are read inside the guarded write of
 * its period, and only after that do they go to a callback, the workbook or the report page. The
 * period and company rows are reread in the same step, so a page shows them as they stood with its
 * own rows. The three base queries get their connection and text in the constructor but are opened
 * later, on demand.
 */
#include "accounting/u_ledgerReportScreen.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

namespace kvo::accounting {

LedgerReportScreen::LedgerReportScreen(QWidget* parent) : kvo::ReportParameterScreen(parent) {
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(lstFiltru), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(LstFiltru2)})
        w->hide();
    chcont->setText(QStringLiteral("Selectie cont"));
    for (kvo::db::Query* q : {&dsaplicatie, &dsdata_list, &dseu}) q->setConnection(&dmKvo->conKvo);
    dsaplicatie.setSql(QStringLiteral("select *  from aplicatie where aplicatie='Contabilitate'"));
    dsdata_list.setSql(QStringLiteral("select *  from data_list_curent"));
    dseu.setSql(QStringLiteral("select * from eu"));
}

LedgerReportScreen::~LedgerReportScreen() = default;

// Refreshes an already open query, so a change of the open month is seen on the next call. Without
// a module row the result is an invalid date, which callers must test for.
QDate LedgerReportScreen::dataCo() {
    if (dsaplicatie.isActive()) dsaplicatie.refresh();
    else dsaplicatie.open();
    if (dsaplicatie.isEmpty()) return QDate();
    return dsaplicatie.field(QStringLiteral("data_co")).asDate();
}

void LedgerReportScreen::showEvent(QShowEvent* event) {
    kvo::ReportParameterScreen::showEvent(event);
    try {
        formShow();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

// The result points into the caller's list, so it holds only while that list lives unchanged; an
// unknown code gives nullptr.
const LedgerReportScreen::Code* LedgerReportScreen::findCode(const QList<Code>& codes, const QString& code) const {
    for (const Code& c : codes)
        if (c.code == code) return &c;
    return nullptr;
}

void LedgerReportScreen::closeAll(const QList<Code>& codes) {
    for (const Code& c : codes)
        if (c.dataset) c.dataset->close();
    dsdata_list.close();
    dseu.close();
}

void LedgerReportScreen::produce(const kvo::PeriodRow& period, const Code& code, const std::function<void()>& output) {
    dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, period, [&] {
        dsdata_list.close();
        dsdata_list.open();
        dseu.close();
        dseu.open();
        // A code without a dataset still gets its period written and the period and company rows
        // reread.
        if (!code.dataset) return;
        code.dataset->close();
        // An empty text keeps the SQL that the dataset already carries.
        if (!code.sql.isEmpty()) code.dataset->setSql(code.sql);
        code.dataset->open();
    });
    if (output) {
        // The callback wins even when the export box is ticked. A ticked box counts only while
        // visible, so a hidden one falls through to the page.
        output();
    } else if (code.excel && chbxls->isVisible() && chbxls->isChecked()) {
        exportToExcel(*code.dataset);
    } else if (code.project) {
        code.project->executeReport(code.page);
    }
}

kvo::AccountSelectionCaller selectorCaller(kvo::ReportParameterScreen* screen, const QList<kvo::db::Query*>& datasets,
                                           const std::function<void(const QString& page)>& print) {
    // The lambdas keep the bare screen pointer, so the screen must outlive the returned caller.
    kvo::AccountSelectionCaller caller;
    caller.datasets = datasets;
    caller.exportChecked = [screen] { return screen->chbxls->isChecked(); };
    caller.print = print;
    caller.exportDataset = [screen](kvo::db::Query& d) {
        kvo::ExcelExportOptions o;
        o.parent = screen;
        o.waitLabel = screen->lblExport;
        o.closeDataset = false;
        kvo::exportDatasetToExcel(d, o);
    };
    return caller;
}

}  // namespace kvo::accounting
