/*
 * Runs four small receivable and payable listings on the shared list screen. Two screens load a
 * fixed query in a hook, write their dates as the period and print; the supplier screen goes
 * through the base's builder with today's date throughout. Two screens also offer chooserPrint(),
 * which needs no dialog: it calls printCurrentState(), which reads without writing dates and
 * prints the page named after the code. In all these paths the dataset is closed again when the
 * block ends, printed or not.
 */
#include "lists/customers/u_frmListClientiSmall.h"
#include "lists/customers/u_customerLists.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QLabel>

#include <array>

using namespace kvo::lists;

namespace {

// The chooser's print of a screen's current state, without showing it: no
// period is written. The screen's dataset, the company row and the period
// row the heading prints are read together in one transaction of a period
// run of their own (so a later print shows its own period, never an
// earlier one's) and closed again on every way out.
void printCurrentState(ListReportScreen& s, const QString& datasetName, const QString& sql,
                       const QString& project, const QString& page) {
    kvo::db::Query& ds = s.dataset(datasetName);
    kvo::db::Query& period = s.dataListDataset();
    // The guard keeps the addresses of the three queries and closes them in its destructor, so an
    // exception from an open or from the print leaves none of them open.
    struct Close {
        std::array<kvo::db::Query*, 3> all;
        ~Close() {
            for (kvo::db::Query* q : all) q->close();
        }
    } close{{&ds, &s.dseu_, &period}};
    // Closed before the run starts, so that none of the three enters it still holding rows of an
    // earlier read.
    for (kvo::db::Query* q : close.all) q->close();
    kvo::PeriodRun run(dmKvo->periodGuard());
    // The heading's two datasets are registered before the main query is opened below; registered
    // afterwards they would come too late for that read.
    run.alsoRead(period);
    run.alsoRead(s.dseu_);
    ds.setSql(sql);
    s.writePeriodAndRead(kvo::PeriodRow(), [&] { ds.open(); });
    ListCode r;
    r.rptFiltrat = false;
    s.printPage(project, page, false, r);
}
// Every document of the receivables view, by commission agent, what
// customers owe apart from what is owed to suppliers (each side its own
// totals).
const QString kFNeincVSql = QStringLiteral(
    "select *, case when urm_incasare then 'Clienti' else 'Furnizori' end::varchar(10) as parte "
    "from view_doc_com_rest order by parte, comisionar");
// The open customer documents falling due in the period of the two
// parameters.
const QString kPerScadSql = QStringLiteral(
    "select * from view_doc_com_rest where urm_incasare and rest_mon_com > 0 and data_scadenta between "
    ":data_incep_sc and :data_sf_sc order by tip_doc,moneda,partener,data_doc");
// Two remainders per document. With rest_mon_com 100, a forecast payment of 30 and no forecast
// collection, restpl is 100 + 30 - 0 = 130, while restplpreviz stays 100. Missing forecasts count
// as 0.
const QString kRestPlSelect = QStringLiteral(
    "select data_doc,tip_doc,nr_doc,val_mon,val_mon_inc,val_mon_pl,val_mon_inc_previz,val_mon_pl_previz,partener,"
    "gr_partener,moneda,cast(rest_mon_com+ coalesce(val_mon_pl_previz,0)-coalesce(val_mon_inc_previz,0) as "
    "numeric(18,2)) as restpl,rest_mon_com as restplpreviz from view_doc_com_rest_curent_cu_previz ");
// Repeats the restpl expression, because a where clause cannot use a select alias. Rounding comes
// before the comparison, so a remainder of 0.004 becomes 0.00 and drops out, while a negative one
// stays.
const QString kRestPlWhere = QStringLiteral(
    " where urm_plata and abs(cast(rest_mon_com+coalesce(val_mon_pl_previz,0)-coalesce(val_mon_inc_previz,0) as "
    "numeric(18,2)))<>0  ");
const QString kRestPlOrder = QStringLiteral(" order by moneda,gr_partener,partener,data_doc ");

// Hiding does not clear a tick. Constructors call this first and then show again what their screen
// offers, so the order of the two steps matters.
void hideOptions(ListReportScreen& s) {
    for (QCheckBox* c : {s.chp, s.chgrp, s.chloc, s.chc, s.ChCont, s.chbLei, s.chbxls}) c->hide();
}

// The accounting month's last day, for pickers that are still empty.
QDate periodEnd() {
    // Without a context the result is an invalid date, which the caller has to test before filling
    // an edit.
    kvo::IReportContext* ctx = kvo::reportContext();
    return ctx ? ctx->period().dataEnd : QDate();
}
}  // namespace

// The customer side uses the opposite signs: with rest_mon_com 100 and a forecast collection of
// 40, restinc is 140 and restincpreviz 100. Documents of type B_Casa are left out.
const QString TfrmListRestIncasatEfecte::kRestIncasatSql = QStringLiteral(
    "select data_doc,tip_doc,nr_doc,val_mon,val_mon_inc,val_mon_pl,val_mon_inc_previz,val_mon_pl_previz,partener,"
    "gr_partener,moneda,cast(rest_mon_com+coalesce(val_mon_inc_previz,0)-coalesce(val_mon_pl_previz,0) as "
    "numeric(18,2)) as restinc,rest_mon_com as restincpreviz from view_doc_com_rest_curent_cu_previz where "
    "urm_incasare and cast(rest_mon_com+coalesce(val_mon_inc_previz,0)-coalesce(val_mon_pl_previz,0) as "
    "numeric(18,2))<>0 and tip_doc<>'B_Casa' order by moneda,gr_partener,partener");
// Joined when the program starts, from constants of this same source file. These are initialised
// from top to bottom, so the three pieces must stay above this line.
const QString TfrmListRestPlEfecte::kRestPlataSql = kRestPlSelect + kRestPlWhere + kRestPlOrder;

// ---------------------------------------------------------------- FNeincV
TfrmListClienti_FNeincV::TfrmListClienti_FNeincV(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Facturi neincasate pe comisionari"));
    hideOptions(*this);
    ListCode r;
    r.codes = {QStringLiteral("CLVanzCsC25R17")};
    // No builder is involved: the hook sets the complete SQL itself and opens it under the period.
    r.builder = Builder::None;
    r.report = ReportQuery{{}, kFNeincVSql, {}, {}, QStringLiteral("dsview_doc_com_rest")};
    r.project = QStringLiteral("Rv_CLVanzCs.rav");
    r.page = QStringLiteral("CLVanzCsC25R17");
    r.rptFiltrat = false;
    r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
        kvo::PeriodRow period;  // the two dates only; the others stay
        period.data_sf = s.cxDateEdit1->date();
        period.data_sf_f = s.cxDateEdit2->date();
        kvo::db::Query& ds = s.dataset(r.report.dataset);
        CloseOnExit close{ds};
        ds.close();
        ds.setSql(r.report.select);
        s.writePeriodAndRead(period, [&] { ds.open(); });
        s.printPage(r.project, r.page, false, r);
    };
    setCodes({r});
    setShowRules({{{}, [](ListReportScreen& s, const QString&) {
                       // Dates the operator has entered survive a reopening; an empty edit takes
                       // the month's last day, provided the context gives a valid one.
                       if (!s.cxDateEdit1->isEmpty() && !s.cxDateEdit2->isEmpty()) return;
                       const QDate end = periodEnd();
                       if (!end.isValid()) return;
                       if (s.cxDateEdit1->isEmpty()) s.cxDateEdit1->setDate(end);
                       if (s.cxDateEdit2->isEmpty()) s.cxDateEdit2->setDate(end);
                   }}});
}

// ---------------------------------------------------------------- PerScad
TfrmListClienti_FNeinc_PerScad::TfrmListClienti_FNeinc_PerScad(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Facturi neincasate cu scadenta in perioada"));
    hideOptions(*this);
    Label2->setText(QStringLiteral("Data Sfarsit Document Comercial"));
    // The third and fourth edits carry the range of due dates, next to the two document dates
    // above them.
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(cxDateEdit3),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(cxDateEdit4)})
        w->show();
    ListCode r;
    r.codes = {QStringLiteral("CLFNeincPerSc")};
    r.builder = Builder::None;
    r.report = ReportQuery{{}, kPerScadSql, {}, {}, QStringLiteral("dsview_doc_com_rest")};
    r.project = QStringLiteral("Rv_FNeincPerSc.rav");
    r.page = QStringLiteral("FNeincPerSc");
    r.rptFiltrat = false;
    r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
        kvo::PeriodRow period;
        period.data_sf = s.cxDateEdit1->date();
        period.data_sf_f = s.cxDateEdit2->date();
        // The due range is needed twice: here in the period row, and below as the parameters that
        // select the documents.
        period.data_incep_bal = s.cxDateEdit3->date();
        period.data_sf_bal = s.cxDateEdit4->date();
        kvo::db::Query& ds = s.dataset(r.report.dataset);
        CloseOnExit close{ds};
        ds.close();
        ds.setSql(r.report.select);
        // Bound after setSql(), since the parameters belong to that text. The SQL uses between, so
        // documents due on either end date are included.
        ds.setParam(QStringLiteral("data_incep_sc"), s.cxDateEdit3->date());
        ds.setParam(QStringLiteral("data_sf_sc"), s.cxDateEdit4->date());
        s.writePeriodAndRead(period, [&] { ds.open(); });
        s.printPage(r.project, r.page, false, r);
    };
    setCodes({r});
    // every opening: today, today, today .. today + 7 days
    setShowRules({{{}, [](ListReportScreen& s, const QString&) {
                       // Overwrites whatever the edits held. Opened on 28 March, the due range
                       // runs from 28 March to 4 April, both included.
                       const QDate today = QDate::currentDate();
                       s.cxDateEdit1->setDate(today);
                       s.cxDateEdit2->setDate(today);
                       s.cxDateEdit3->setDate(today);
                       s.cxDateEdit4->setDate(today.addDays(7));
                   }}});
}

// ---------------------------------------------------------------- RestIncasatEfecte
TfrmListRestIncasatEfecte::TfrmListRestIncasatEfecte(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("frmListRestIncasat+Efecte"));
    hideOptions(*this);
}

void TfrmListRestIncasatEfecte::chooserPrint(const QString& code) {
    // The code doubles as the page name, so a code without a page here is ignored instead of being
    // printed.
    if (code != QLatin1String("CLFNeincCliEfecteC") && code != QLatin1String("CLFNeincCliEfecteD")) return;
    printCurrentState(*this, QStringLiteral("dsRestIncasat"), TfrmListRestIncasatEfecte::kRestIncasatSql,
                      QStringLiteral("Rv_ListRestIncasatEfecte.rav"), code);
}

// ---------------------------------------------------------------- RestPlEfecte
TfrmListRestPlEfecte::TfrmListRestPlEfecte(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Rest de plata furnizori cu plati previzionate"));
    hideOptions(*this);
    chp->show();
    // The dates are hidden because the hook does not read them: it passes today for all six.
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(cxDateEdit1),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(cxDateEdit2)})
        w->hide();
    ListCode r;
    r.codes = {QStringLiteral("FZFNeplFurnEfecteD")};
    r.partnerKind = QStringLiteral("da_nu_furnizor");
    r.report = ReportQuery{{}, kRestPlSelect, kRestPlWhere, kRestPlOrder, QStringLiteral("dsRestPlata")};
    r.project = QStringLiteral("Rv_ListRestPlataEfecte.rav");
    r.page = QStringLiteral("FZFNeplFurnEfecteD");
    // all six dates today; no group option
    r.family = DateFamily::AtDate;
    r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
        const QDate today = QDate::currentDate();
        const kvo::PeriodDates p{today, today, today, today, today, today};
        kvo::db::Query& ds = s.dataset(r.report.dataset);
        CloseOnExit close{ds};
        // The group tick is switched off while the query is built and put back before the result
        // is tested, so a refused build restores it too.
        const bool group = s.chgrp->isChecked();
        s.chgrp->setChecked(false);
        const bool opened = s.callBuilder(r, r.report, p);
        s.chgrp->setChecked(group);
        if (!opened) return;
        s.printPage(r.project, r.page, false, r);
    };
    setCodes({r});
    // Unticked at each opening, so a partner restriction from an earlier run is not carried over
    // by accident.
    setShowRules({{{}, [](ListReportScreen& s, const QString&) { s.chp->setChecked(false); }}});
}


void TfrmListRestPlEfecte::chooserPrint(const QString& code) {
    // The C page is printed from here; the D page belongs to the code row and its hook in the
    // constructor.
    if (code != QLatin1String("FZFNeplFurnEfecteC")) return;
    printCurrentState(*this, QStringLiteral("dsRestPlata"), TfrmListRestPlEfecte::kRestPlataSql,
                      QStringLiteral("Rv_ListRestPlataEfecte.rav"), code);
}

KVO_REGISTER_SCREEN(TfrmListClienti_FNeincV, frmListClienti_FNeincV, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmListClienti_FNeinc_PerScad, frmListClienti_FNeinc_PerScad, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmListRestIncasatEfecte, frmListRestIncasatEfecte, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmListRestPlEfecte, frmListRestPlEfecte, kvo::screens::Mode::Modal);

// The chooser's prints without showing the forms.
KVO_REGISTER_ACTION(TfrmListRestIncasatEfecte, "frmListRestIncasatEfecte.chooserPrint",
                    [](TfrmListRestIncasatEfecte& f) {
                        // There is no dialog on this path to report a failure, so the exception
                        // becomes a message here and does not leave the action.
                        try {
                            f.chooserPrint(kvo::currentReportCode());
                        } catch (const std::exception& e) {
                            kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::MessageKind::Error);
                        }
                    });
KVO_REGISTER_ACTION(TfrmListRestPlEfecte, "frmListRestPlEfecte.chooserPrint", [](TfrmListRestPlEfecte& f) {
    try {
        f.chooserPrint(kvo::currentReportCode());
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::MessageKind::Error);
    }
});
