/*
 * Works out the period and the query of the yearly balance letter and runs it, either as an Excel
 * export or as printed pages. yearLetterRun checks the two dates, derives the period with
 * yearLetterDates, and then takes one of two paths. The export writes the period and opens the
 * dataset with its own SQL, while printing goes through the screen's builder, the page chooser and
 * the report project. Both paths share the same row filter and the same dataset.
 */
#include "core/screens/u_yearLetter.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmAlegeTipizat.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QCheckBox>

namespace kvo::lists {

namespace {

const QString kView = QStringLiteral("view_partener_bal");
const QString kDataset = QStringLiteral("dsview_partener_bal");
// In lei: the view's own lei figures of each row (rounded per row, so the
// letter's totals are the sums of its printed rows), each column named once.
const QString kSelLei = QStringLiteral(
    "select partener,moneda,curs,tip_doc,nr_doc,data_doc,data_sortare,nr_sortare,urm_incasare,urm_plata,data_sf,"
    "data_incep_bal,data_sf_bal,gr_doc,partener_nou,conts_doc,conta_doc,partener_punct_lucru,eu_punct_lucru,"
    "sold_initial_lei as sold_initial,val_mon_lei as val_mon,incasare_lei as incasare,plata_lei as plata,"
    "sold_final_lei as sold_final,round(val_fin_initial*curs,2) as val_fin_initial from view_partener_bal");
const QString kOrder = QStringLiteral("order by partener,moneda,data_sortare,nr_sortare,data_doc,tip_doc,nr_doc");
const QString kSelExcel = QStringLiteral(
    "select moneda,partener,sum(sold_initial) as sold_initial,sum(val_mon) as val_mon,sum(incasare) as incasare,"
    "sum(plata) as plata,sum(sold_final) as sold_final from view_partener_bal");
const QString kGroupExcel = QStringLiteral("group by moneda,partener order by moneda,partener");

// The side is inserted as a yes/no column, not as a quoted value. A null flag falls to the else
// branch, so such a row is left out.
QString where(const YearLetter& l) { return QStringLiteral("where case when %1 then true else false end").arg(l.side); }

}  // namespace

// For 10 February 2024 the opening dates are 31 December 2023 and the movements run from 1 January
// to 29 February 2024. The day chosen within the month makes no difference.
kvo::PeriodDates yearLetterDates(const QDate& chosen, const QDate& today) {
    const QDate start(chosen.year(), 1, 1);
    const QDate end(chosen.year(), chosen.month(), chosen.daysInMonth());
    return kvo::PeriodDates{today, start.addDays(-1), today, start.addDays(-1), start, end};
}

// Only the select part depends on the currency choice; the lei columns are renamed to the plain
// names, such as sold_final_lei to sold_final.
ReportQuery yearLetterQuery(const YearLetter& l, bool lei) {
    return ReportQuery{kView, lei ? kSelLei : QStringLiteral("select * from view_partener_bal"), where(l), kOrder, kDataset};
}

void yearLetterRun(ListReportScreen& s, const ListCode& r, const YearLetter& l) {
    if (s.cxDateEdit1->date() != s.cxDateEdit2->date()) {
        kvo::screens::showMessage(
            QStringLiteral("Data Sfarsit Document trebuie sa fie egala cu Data Sfarsit Document Financiar "));
        return;
    }
    const kvo::PeriodDates p = yearLetterDates(s.cxDateEdit1->date(), QDate::currentDate());
    const bool lei = s.chbLei->isChecked();
    kvo::db::Query& ds = s.dataset(kDataset);
    // In lei the workbook gets the single rows; otherwise it gets one summed row per currency and
    // partner.
    if (s.chbxls->isChecked()) {
        // no tick list here: the query at the letter's period
        const QString sql = lei ? kSelLei + QStringLiteral(" ") + where(l) + QStringLiteral(" ") + kOrder
                                : kSelExcel + QStringLiteral(" ") + where(l) + QStringLiteral(" ") + kGroupExcel;
        s.exportExcel(ds, [&] {
            ds.close();
            ds.setSql(sql);
            s.writePeriodAndRead(kvo::PeriodRow(p), [&] { ds.open(); });
            return true;
        });
        return;
    }
    // Closes the dataset on every way out below: a builder that returns false, a chooser left
    // without a page, an exception or a finished print.
    struct Close {
        kvo::db::Query& ds;
        ~Close() { ds.close(); }
    } close{ds};
    if (!s.callBuilder(r, yearLetterQuery(l, lei), p)) return;
    const std::optional<QString> page = alegeTipizat(l.tipizat, false, lei ? l.pageLei : l.page);
    if (!page) return;  // the chooser closed without OK: nothing printed
    // the letter pages read the letter's dataset as "RvCon_scrisoare"
    s.project(l.project).setDataConnection(QStringLiteral("RvCon_scrisoare"), &ds);
    s.printPage(l.project, *page, lei, r);  // a run in lei says so ("-Conversie Lei-")
}

}  // namespace kvo::lists
