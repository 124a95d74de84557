/*
 * Prints or exports the movements of inventory objects for a period, filtered by two lists of
 * holders. Showing the screen sets the period and fills both lists through pgConn. OK builds the
 * query text from the selections and passes the period row and the reads to the period guard on
 * conKvo. Both outputs share one read step: the export calls it from its prepare hook, the report
 * runs it before the page.
 */
#include "fixedassets/u_frmListMiscOb.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "platform/db/quoting.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>

namespace {

const QString kSqlEu = QStringLiteral("select * from eu");
const QString kSqlDataList = QStringLiteral("select * from data_list_curent");
const QString kSqlEmitenti = QStringLiteral("select emitent as filtru from emitent where not discontinued order by emitent");

// w has to be a complete where clause, or empty, because the order by is appended straight after
// it.
QString miscSql(const QString& w) {
    return QStringLiteral("select data_doc, tip_doc, nr_doc, scv,articol, um, cant,cine_preda,cine_primeste,pret,"
                          "cant*pret as valoare, loc, eu_punct_lucru from view_ob_inventar ") +
           w + QStringLiteral(" order by eu_punct_lucru,loc,data_doc,tip_doc,nr_doc ");
}

// Column c with the values A and B gives " c='A' or c='B'". The values become part of the SQL text
// and are not bound, so each must go through quoteLiteral. An empty list gives an empty text,
// which would break the brackets around it, so the caller tests for that first.
QString orList(const QString& column, const QStringList& values) {
    QString out;
    for (int i = 0; i < values.size(); ++i)
        out += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" or ")) + column + QLatin1Char('=') +
               kvo::db::quoteLiteral(values[i]);
    return out;
}

}  // namespace

KVO_REGISTER_SCREEN(TfrmListMiscOb, frmListMiscOb, kvo::screens::Mode::Modeless);

TfrmListMiscOb::TfrmListMiscOb(QWidget* parent)
    : kvo::ReportParameterScreen(parent), RvMiscOb(QStringLiteral("rpt_kvo\\Rv_ListMiscOb.rav")) {
    setObjectName(QStringLiteral("frmListMiscOb"));
    setWindowTitle(QStringLiteral("frmListMiscOb"));
    setModal(false);
    Label1->setText(QStringLiteral("DataIncep"));
    Label2->setText(QStringLiteral("DataSfarsit"));
    Label3->setText(QStringLiteral("cine_preda"));
    Label4->setText(QStringLiteral("cine_primeste"));
    lstFiltru->setObjectName(QStringLiteral("lstCine_preda"));
    LstFiltru2->setObjectName(QStringLiteral("lstCine_primeste"));
    chcont->hide();
    kvo::db::Connection* conn = dmKvo ? &dmKvo->conKvo : nullptr;
    for (kvo::db::Query* q : {&dseu, &dsMiscOb, &dsdata_list}) q->setConnection(conn);
    dseu.setSql(kSqlEu);
    dsdata_list.setSql(kSqlDataList);
    // The project receives the addresses of member queries. It is declared after them in the class
    // and so destroyed before them, which keeps these addresses valid for as long as it lives.
    RvMiscOb.setDataConnection(QStringLiteral("RvdsMiscOb"), &dsMiscOb);
    RvMiscOb.setDataConnection(QStringLiteral("Rvdsdata_list"), &dsdata_list);
    RvMiscOb.setDataConnection(QStringLiteral("Rvdseu"), &dseu);
}

TfrmListMiscOb::~TfrmListMiscOb() {
    for (kvo::db::Query* q : {&dseu, &dsMiscOb, &dsdata_list}) q->close();
}

// Giver A with receivers B and C gives "where ( cine_preda='A' ) and ( cine_primeste='B' or
// cine_primeste='C' )". The brackets are needed because "and" binds tighter than "or": without
// them C would match whoever the giver was.
QString TfrmListMiscOb::whereFragment(const QStringList& givers, const QStringList& receivers) {
    QString w;
    if (!givers.isEmpty()) w = QStringLiteral("where (") + orList(QStringLiteral("cine_preda"), givers) + QStringLiteral(" )");
    if (!receivers.isEmpty())
        w += (w.isEmpty() ? QStringLiteral("where (") : QStringLiteral(" and (")) +
             orList(QStringLiteral("cine_primeste"), receivers) + QStringLiteral(" )");
    return w.isEmpty() ? QStringLiteral("where true  ") : w;
}

void TfrmListMiscOb::showEvent(QShowEvent* event) {
    ReportParameterScreen::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Leaving here keeps the dates and selections the user has made.
    if (event->spontaneous()) return;
    const QDate d = kvo::workingPeriodStart.date();
    const QDate start = d.isValid() ? d : QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // One month on and one day back gives the month's last day whatever its length: 01.02.2024
    // becomes 01.03.2024 and then 29.02.2024.
    setPeriod(start, start.addMonths(1).addDays(-1));
    lblExport->hide();
    try {
        if (dmKvo) {
            fillList(lstFiltru, dmKvo->pgConn, kSqlEmitenti);
            fillList(LstFiltru2, dmKvo->pgConn, kSqlEmitenti);
        }
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

void TfrmListMiscOb::okAction() {
    if (kvo::currentReportCode() != QLatin1String("LObMiscD") || !dmKvo) return;
    // the datasets are closed whatever happens
    struct CloseAfter {
        TfrmListMiscOb* s;
        ~CloseAfter() {
            s->dsMiscOb.close();
            s->dseu.close();
            s->dsdata_list.close();
        }
    } closeAfter{this};
    dsMiscOb.close();
    dsMiscOb.setSql(miscSql(whereFragment(selectedItems(lstFiltru), selectedItems(LstFiltru2))));
    kvo::PeriodRow row;
    row.data_incep = startDate();
    row.data_sf = endDate();
    kvo::db::Connection& conn = dmKvo->conKvo;
    // Both datasets are closed and opened inside the guard's callback, so they read under the
    // period row just written; a result still open from before would show the former period.
    const auto read = [&] {
        dmKvo->periodGuard().writeAndRead(conn, row, [&] {
            dsMiscOb.close();
            dsdata_list.close();
            dsMiscOb.open();
            dsdata_list.open();
        });
    };
    if (chbxls->isChecked()) {
        kvo::ExcelExportOptions o;
        o.parent = this;
        o.waitLabel = lblExport;
        o.closeDataset = true;
        // The hook captures locals of okAction by reference, so it may be called only while this
        // function is running.
        o.prepare = [&] {
            read();
            return true;
        };
        kvo::exportDatasetToExcel(dsMiscOb, o);
        return;
    }
    read();
    // Needed for the page alone, which is why it is read after the workbook branch has returned.
    dseu.close();
    dseu.open();
    RvMiscOb.executeReport(QStringLiteral("LObMiscD"));
}
