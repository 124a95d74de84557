/*
 * Lists the payments to suppliers over a period of financial documents, each code being one order
 * of the same view and one page. The rows go through the common run; only the supplier ranking has
 * a hook, which first hands the typed dates to a second dataset holding the totals per currency
 * and supplier. All the rows share one main dataset, so it holds the result of a single list at a
 * time.
 */
#include "lists/suppliers_stock/u_frmListeFurnizori_PerFin.h"
#include "lists/suppliers_stock/u_supplierListRules.h"

#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QCheckBox>
#include <QLabel>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("ListeFurnizori_PerFin.rav");
const QString kDataset = QStringLiteral("dsView_inc_pl_per");
const QString kSelect = QStringLiteral("select * from view_inc_pl_per");
const QString kWhere = QStringLiteral("where case when urm_plata then true end ");
// The totals per currency and supplier, largest first (read with the edits'
// period; the pages read the builder's query).
const QString kSqlSum = QStringLiteral(
    "select  moneda_fin,partener,sum(val_fin_unic) ,data_incep, data_sf from view_inc_pl_per where urm_plata  and  ( "
    "data_doc_fin between :data_incep and :data_sf) group by moneda_fin,partener,data_incep,data_sf order by  "
    "sum(val_fin_unic) DESC");

// The page carries the name of the code, so a renamed code needs a page of that name in the report
// project. The workbook variant stays off, in line with the hidden "Export Excel" box.
ListCode row(const QString& code, const QString& select, const QString& where, const QString& order) {
    ListCode r;
    r.codes = {code};
    r.partnerKind = QStringLiteral("da_nu_furnizor");
    r.report = ReportQuery{QString(), select, where, order, kDataset};
    r.family = DateFamily::PaymentPeriod;
    r.project = kProject;
    r.page = code;
    r.excelVariant = false;
    return r;
}

QList<ListCode> paymentCodes() {
    QList<ListCode> t;
    t << row("FZPlatiContZileD", kSelect, kWhere,
             "order by moneda_fin,conts_doc_com,conta_doc_com,conts_doc,conta_doc,data_doc_fin");
    t << row("FZPlatiContFurnD", kSelect, kWhere, "order by moneda_fin,conts_doc,conta_doc,partener");
    // the totals of the account and supplier list, on their own page
    t << row("FZPlatiContFurnC", kSelect, kWhere, "order by moneda_fin,conts_doc,conta_doc,partener");
    t << row("FZPlatiFurnD", kSelect, kWhere, "order by moneda_fin,partener, data_doc_fin");
    t << row("FZPlatiComFurnD", kSelect, "where urm_plata", "order by moneda_fin,conts_doc,conta_doc,com_int,partener");
    t << row("FZPlatiContModPlC", kSelect, kWhere,
             "order by moneda_fin,conts_doc_com,conta_doc_com,conts_doc,conta_doc,tip_doc_fin,nr_doc_fin");
    {
        // The GROUP BY is placed in the order text so that it comes after the complete WHERE.
        // Grouping by currency first keeps amounts in different currencies from being added
        // together.
        ListCode r = row("FZPlatiFurnCafC", "select moneda_fin,partener,sum(val_fin_unic) from view_inc_pl_per", kWhere,
                         "group by moneda_fin,partener order by  sum(val_fin_unic) DESC ");
        r.hook = [](ListReportScreen& s, const ListCode& r, const QString& code) {
            kvo::db::Query& sum = s.dataset(QStringLiteral("dsSum_inc_pl_per"));
            // Closed so that totals of an earlier period are not shown again. The parameters are
            // set before commonRun, because the totals must have this run's dates by the time the
            // page is produced.
            sum.close();
            sum.setParam(QStringLiteral("data_incep"), s.cxDateEdit1->date());
            sum.setParam(QStringLiteral("data_sf"), s.cxDateEdit2->date());
            s.commonRun(r, code);
        };
        t << r;
    }
    return t;
}

}  // namespace

TfrmListeFurnizori_PerFin::TfrmListeFurnizori_PerFin(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Plati furnizori"));
    Label2->setText(QStringLiteral("Data Inceput DocumentFinanciar"));
    Label3->setText(QStringLiteral("Data Sfarsit DocumentFinanciar"));
    dataset(QStringLiteral("dsSum_inc_pl_per")).setSql(kSqlSum);
    setCodes(paymentCodes());
    // The first rule hides the controls that these lists do not use and shows the group and
    // partner ones; the second comes from the shared supplier rules.
    setShowRules({
        {{}, [](ListReportScreen& s, const QString&) {
             for (QWidget* w : {static_cast<QWidget*>(s.chc), static_cast<QWidget*>(s.chloc),
                                static_cast<QWidget*>(s.ChCont), static_cast<QWidget*>(s.chbLei),
                                static_cast<QWidget*>(s.chbxls)})
                 w->hide();
             s.chgrp->show();
             s.chp->show();
         }},
        workingMonthRule(),
    });
}

KVO_REGISTER_SCREEN(TfrmListeFurnizori_PerFin, frmListeFurnizori_PerFin, kvo::screens::Mode::Modal);
