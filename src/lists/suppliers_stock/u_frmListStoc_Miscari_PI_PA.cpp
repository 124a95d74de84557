/*
 * Runs one report, a stock balance by partner, work point, warehouse and article, either as a
 * printed page or as a workbook. The constructor adapts the base screen, creates two hidden lists
 * and registers a single code whose hook is run. On OK, run takes the period dates and the list
 * filter, then has one of two builders on dmKvo put the SQL into a shared dataset: one for the
 * page, another for the workbook. The show rule sets the dates to the working month and fills the
 * lists.
 */
#include "lists/suppliers_stock/u_frmListStoc_Miscari_PI_PA.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using kvo::lists::Builder;
using kvo::lists::DateFamily;
using kvo::lists::ListCode;
using kvo::lists::ReportQuery;

namespace {

// Discontinued partners are left out here, while the article list below takes every article.
const QString kSqlPartener =
    QStringLiteral("select partener from partener where not discontinued order by partener");
const QString kSqlArticol = QStringLiteral("select articol from articol order by articol");

// Serves both as the code of the list and as the page name inside the report project, so renaming
// one renames the other.
const QString kDataset = QStringLiteral("dsview_stoc_la_data_balanta_ampuc");
const QString kCode = QStringLiteral("LBalMagPI_PA");

// The balance at retail prices with the partner and work point that keep
// each warehouse (none for a warehouse that no work point keeps). A
// warehouse named by several work points is listed once, under the first
// active one (by partner and work point): its stock is counted once.
const QString kRetailPartners = kvo::lists::retailBalanceSelect(
    QStringLiteral("view_stoc_la_data_balanta_ampuc."), QStringLiteral(", pl.partener, pl.partener_punct_lucru"),
    QStringLiteral("left join (select distinct on (magazie_pl) partener, partener_punct_lucru, magazie_pl from "
                   "partener_punct_lucru where magazie_pl is not null order by magazie_pl, discontinued, partener, "
                   "partener_punct_lucru) as pl on magazie_sursa = pl.magazie_pl "));
// PostgreSQL puts nulls last in an ascending sort, so warehouses that no work point keeps come
// after those with a partner.
const QString kRetailOrder = QStringLiteral("order by partener, partener_punct_lucru, magazie_sursa, articol ");
const QString kTotals = kvo::lists::balanceTotalsSelect();
const QString kTotalsOrder = kvo::lists::balanceTotalsByAccount();

// The page through the partner builder; the workbook through the article
// builder, whose group option stays off ("Filtru partener" is no article
// group: the totals have no partner column).
void run(kvo::lists::ListReportScreen& s, const ListCode& r, const QString&) {
    // The cast holds because only this class's constructor installs run as a hook.
    auto& f = static_cast<TfrmListStoc_Miscari_PI_PA&>(s);
    const kvo::PeriodDates p = s.datesFor(r);
    const QString where = f.listFilter();
    kvo::db::Query& ds = s.dataset(kDataset);  // on conKvo: the partner tick table is in its session
    if (s.chbxls->isChecked()) {
        // The builder call is handed over as a function whose result tells exportExcel whether the
        // query could be built.
        s.exportExcel(ds, [&] {
            return dmKvo->CreateSqlArticol(QStringLiteral("true"), s.cha->isChecked(), false, QString(), kTotals, where,
                                           kTotalsOrder, ds, p.data_incep, p.data_sf, p.data_incep_f, p.data_sf_f,
                                           p.data_incep_bal, p.data_sf_bal);
        });
        return;
    }
    // Closes the dataset on both ways out from here: when the builder fails and after the page is
    // printed. It must stand before the builder call, or the early return would skip it.
    struct Close {
        kvo::db::Query& ds;
        ~Close() { ds.close(); }
    } close{ds};
    if (!dmKvo->CreateSqlPartenerArticol(QStringLiteral("true"), s.cha->isChecked(), s.chp->isChecked(), QString(),
                                         kRetailPartners, where, kRetailOrder, ds, p.data_incep, p.data_sf,
                                         p.data_incep_f, p.data_sf_f, p.data_incep_bal, p.data_sf_bal))
        return;
    // Prints while the rows are still open; the guard above closes them only when run returns.
    s.printPage(r.project, r.page, false, r);
}

}  // namespace

TfrmListStoc_Miscari_PI_PA::TfrmListStoc_Miscari_PI_PA(QWidget* parent) : kvo::lists::ListReportScreen(parent) {
    setObjectName(QStringLiteral("frmListStoc_Miscari_PI_PA"));
    setWindowTitle(QStringLiteral("Balanta stocurilor pe puncte de lucru ale partenerilor"));
    closeAfterRun = false;  // modeless: OK leaves it open
    Label2->setText(QStringLiteral("Data de Inceput"));
    Label3->setText(QStringLiteral("Data de Sfarsit"));
    chp->setText(QStringLiteral("Filtru partener"));
    for (QCheckBox* c : {chgrp, ChCont, chbLei}) c->hide();
    // run still passes the state of this box to both builders, so hiding it fixes that argument at
    // false.
    cha->hide();  // stays unticked
    // The base screen must have a QVBoxLayout, since the cast gives null for any other kind and
    // the next insert uses it.
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    auto* lists = new QVBoxLayout;
    v->insertLayout(1, lists);
    lstpartener = std::make_unique<kvo::lists::SelectionList>(this, lists, QStringLiteral("lstpartener"),
                                                              QStringLiteral("LabelPartener"), QString(), kSqlPartener,
                                                              QStringLiteral("partener"));
    lstArticol = std::make_unique<kvo::lists::SelectionList>(this, lists, QStringLiteral("lstArticol"),
                                                             QStringLiteral("LabelArticol"), QString(), kSqlArticol,
                                                             QStringLiteral("articol"));
    for (auto* l : {lstpartener.get(), lstArticol.get()}) {
        l->label->hide();
        l->list->hide();
    }

    ListCode r;
    r.codes = {kCode};
    r.builder = Builder::CreateSqlPartenerArticol;
    // The filter is left empty because run takes it from listFilter. Select, order and dataset are
    // the same constants that run passes, so both stay in step.
    r.report = ReportQuery{QString(), kRetailPartners, QString(), kRetailOrder, kDataset};
    r.family = DateFamily::DocPeriod;
    r.project = QStringLiteral("Rv_LStocBalVerPI_PA.rav");
    r.page = kCode;
    r.hook = run;
    setCodes({r});
    setShowRules({{{}, [](kvo::lists::ListReportScreen& s, const QString&) {
                       auto& f = static_cast<TfrmListStoc_Miscari_PI_PA&>(s);
                       // Lives to the end of this function and so covers both list fills below.
                       kvo::lists::WaitCursor wait;
                       f.chbxls->show();
                       f.chp->show();
                       f.lstpartener->list->setEnabled(true);
                       f.lstArticol->list->setEnabled(true);
                       kvo::lists::setWorkingPeriodMonth(f.cxDateEdit1, f.cxDateEdit2);
                       f.lstpartener->fill(dmKvo->conKvo);
                       f.lstArticol->fill(dmKvo->conKvo);
                   }}});
}

TfrmListStoc_Miscari_PI_PA::~TfrmListStoc_Miscari_PI_PA() = default;

QString TfrmListStoc_Miscari_PI_PA::listFilter() const {
    // Joins the partner and article selections into one where clause, which run gives to both the
    // page and the workbook builder.
    return kvo::lists::periodListFilter({QStringLiteral("partener"), lstpartener->selected()},
                                        {{QStringLiteral("articol"), lstArticol->selected()}});
}

KVO_REGISTER_SCREEN(TfrmListStoc_Miscari_PI_PA, frmListStoc_Miscari_PI_PA, kvo::screens::Mode::Modeless);
