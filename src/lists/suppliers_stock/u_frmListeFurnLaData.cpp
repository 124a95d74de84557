/*
 * Runs three supplier lists for a single date through the shared list screen. The constructor cuts
 * that screen down to one date box and gives it the rows of laDataCodes, where each row carries a
 * hook that does the actual run. The open delivery notes go through the builder, which can stop
 * the run, while the two leasing lists write the date into the period row and open a fixed query.
 * The printed pages come from the same report project.
 */
#include "lists/suppliers_stock/u_frmListeFurnLaData.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QCheckBox>
#include <QLabel>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("Rv_ListeFurnLadata.rav");
const QString kSel408 = QStringLiteral("select * from view_sold_408_418  ");
const QString kWhere408 = QStringLiteral(" where tip_doc = 'AVZ_F' ");
const QString kWhere408Excel = QStringLiteral(" where tip_doc='AVZ_F' ");
const QString kOrder408 = QStringLiteral(" order by partener,com_int_bilet ");
const QString kLeasingByPartner = QStringLiteral(
    "select * from view_rest_contracte_leasing order by moneda, partener,data_doc,tip_doc,nr_doc,scv ");
const QString kLeasingByAccount = QStringLiteral("select * from view_rest_contracte_leasing order by conts, conta ");
const QString kDsLeasing = QStringLiteral("dsview_rest_contracte_leasing");

// "FurnSold408": the supplier notes through the builder (partners only),
// at the date in data_sf and data_sf_f.
void notesRun(ListReportScreen& s, const ListCode& r) {
    const QDate date = s.cxDateEdit1->date();
    const QDate today = QDate::currentDate();
    // The entered date takes the second and fourth places and today fills the other four, since
    // this screen offers no start date.
    const kvo::PeriodDates dates{today, date, today, date, today, today};
    kvo::db::Query& ds = s.dataset(r.report.dataset);
    if (s.chbxls->isChecked()) {
        // The row is const and serves later runs too, so the workbook's WHERE goes into a copy.
        ReportQuery q = r.report;
        q.where = kWhere408Excel;
        s.exportExcel(ds, [&] { return s.callBuilder(r, q, dates); });
        return;
    }
    // Closes the dataset on both ways out below: when the builder returns false and after the page
    // is printed. It must stay open until printPage has read it.
    struct Close {
        kvo::db::Query& ds;
        ~Close() { ds.close(); }
    } close{ds};
    if (!s.callBuilder(r, r.report, dates)) return;
    s.printPage(kProject, r.page, false, r);
}

// The leasing lists: the date in data_sf, no builder, no partner restriction.
void leasingRun(ListReportScreen& s, const ListCode& r) {
    kvo::PeriodRow period;
    period.data_sf = s.cxDateEdit1->date();
    kvo::db::Query& ds = s.dataset(kDsLeasing);
    // Both leasing codes use this one dataset, so it is closed before it gets the text of the
    // other list.
    ds.close();
    ds.setSql(r.report.select);
    // The open is handed over as a callback to run with the period write; opened earlier, the
    // query would not belong to the date just entered.
    s.printOrExport(ds, [&] { s.writePeriodAndRead(period, [&] { ds.open(); }); },
                    [&] { s.printPage(kProject, r.page, false, r); });
}

QList<ListCode> laDataCodes() {
    QList<ListCode> t;
    {
        ListCode r;
        r.codes = {QStringLiteral("FurnSold408")};
        r.partnerKind = QStringLiteral("da_nu_furnizor");
        r.report = ReportQuery{QString(), kSel408, kWhere408, kOrder408, QStringLiteral("dsview_turism_sold_408_418")};
        r.project = kProject;
        r.page = r.codes[0];
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) { notesRun(s, r); };
        t << r;
    }
    // The two leasing lists read the same view and differ only in their sorting, by currency and
    // partner or by account.
    for (const auto& [code, sql] : {std::pair{QStringLiteral("FurnRestLeasingC"), kLeasingByPartner},
                                    std::pair{QStringLiteral("ContRestLeasingC"), kLeasingByAccount}}) {
        ListCode r;
        r.codes = {code};
        // The SQL text is already complete with its ORDER BY, so there is no builder and the WHERE
        // and order parts stay empty.
        r.builder = Builder::None;
        r.report = ReportQuery{QString(), sql, QString(), QString(), kDsLeasing};
        r.project = kProject;
        r.page = code;
        r.rptFiltrat = false;
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString&) { leasingRun(s, r); };
        t << r;
    }
    return t;
}

}  // namespace

TfrmListeFurnLaData::TfrmListeFurnLaData(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Liste furnizori la data"));
    Label2->setText(QStringLiteral("La Data :"));
    Label3->hide();
    cxDateEdit2->hide();
    setCodes(laDataCodes());
    setShowRules({
        {{}, [](ListReportScreen& s, const QString& code) {
             for (QWidget* w : {static_cast<QWidget*>(s.chc), static_cast<QWidget*>(s.chloc),
                                static_cast<QWidget*>(s.ChCont), static_cast<QWidget*>(s.chbLei),
                                static_cast<QWidget*>(s.chgrp)})
                 w->hide();
             // The partner tick box is shown only for the notes, because leasingRun applies no
             // partner restriction.
             s.chp->setVisible(code == QLatin1String("FurnSold408"));
             s.cxDateEdit1->setDate(QDate::currentDate());  // today at every showing
         }},
    });
}

KVO_REGISTER_SCREEN(TfrmListeFurnLaData, frmListeFurnLaData, kvo::screens::Mode::Modal);
