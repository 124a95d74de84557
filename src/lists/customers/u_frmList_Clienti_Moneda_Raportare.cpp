/*
 * Reports the markup of stock articles in lei and in a chosen currency, at historical rates or at
 * those of one imposed day. Both codes share one ListCode and one query. Its hook adds the
 * currency to the period run, puts the rate date into data_sf_bal, calls the builder and prints
 * one of two pages. The edits feed the hook, and each show of the screen resets them.
 */
#include "lists/customers/u_frmList_Clienti_Moneda_Raportare.h"
#include "lists/customers/u_customerLists.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_nomenclature.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace kvo::lists;

namespace {

// Passed when no rate date is imposed. rateDate and the show rule share this value, so a change
// here must also suit whatever reads data_sf_bal.
const QDate kNoDate(1900, 1, 1);

// One row per article and group, in lei and in the reporting currency. The
// markup is the view's, line by line: an article sold without an input
// price has its whole sale as markup, as on the lei pages (the difference of
// the two sums would be empty for it and drop out of the totals).
const QString kSelect = QStringLiteral(
    "select articol,grupa_articol,grupa_articol_sup,grupa_articol_sup1,grupa_articol_sup2,grupa_articol_sup3,"
    "den_grupa_articol,cod_art,cod_bare,data_incep_list,data_sf_list,proc_impozitare_adaos,da_nu_stocabil,"
    "data_curs_impus,moneda_raportare,cast(sum(val_stoc_pret_vinzare_lei) as numeric(18,2)) as val_stoc_pret_vinzare_lei,"
    "cast(sum(val_proc_impozitare_adaos) as numeric(18,2)) as val_proc_impozitare_adaos,"
    "cast(sum(val_stoc_pret_vinzare_mon) as numeric(18,2)) as val_stoc_pret_vinzare_mon,"
    "cast(sum(val_stoc_pret_intrare_lei) as numeric(18,2)) as val_stoc_pret_intrare_lei,"
    "cast(sum(val_stoc_pret_intrare_mon) as numeric(18,2)) as val_stoc_pret_intrare_mon,"
    "cast(sum(val_adaos_lei) as numeric(18,2)) as val_adaos_lei,"
    "cast(sum(val_adaos_mon) as numeric(18,2)) as val_adaos_mon,"
    "cast((sum(val_stoc_pret_vinzare_mon)-sum(val_stoc_pret_intrare_mon)) / "
    "nullif(sum(coalesce(val_stoc_pret_intrare_mon,1)),0) as numeric(18,2)) as proc_adaos_stoc_mon,"
    "cast((sum(val_stoc_pret_vinzare_lei)-sum(val_stoc_pret_intrare_lei)) / "
    "nullif(sum(coalesce(val_stoc_pret_intrare_lei,1)),0) as numeric(18,2)) as proc_adaos_stoc_lei,"
    "cast((sum(val_stoc_pret_vinzare_mon)-sum(val_stoc_pret_intrare_mon)) / "
    "nullif(sum(coalesce(val_stoc_pret_vinzare_mon,1)),0) as numeric(18,2)) as proc_adaos_vinz_mon,"
    "cast((sum(val_stoc_pret_vinzare_lei)-sum(val_stoc_pret_intrare_lei)) / "
    "nullif(sum(coalesce(val_stoc_pret_vinzare_lei,1)),0) as numeric(18,2)) as proc_adaos_vinz_lei,"
    "sum(coalesce(cant_stoc, view_adaos.cant)) as cant from view_adaos");
// Every plain column of kSelect has to appear in this group by, so a column added there without a
// sum must be added here too. The ratios of kSelect are fractions: sales of 150 on an input of 100
// give 0.50 over input and 0.33 over sales. Its nullif turns a zero divisor into null instead of a
// division error, and a line without a price counts as 1 in the divisor.
const QString kGroup = QStringLiteral(
    " group by articol,grupa_articol,grupa_articol_sup,grupa_articol_sup1,grupa_articol_sup2,grupa_articol_sup3, "
    "den_grupa_articol, cod_art,cod_bare,proc_impozitare_adaos, da_nu_stocabil,data_incep_list,data_sf_list,"
    "data_curs_impus,moneda_raportare order by moneda_raportare,grupa_articol_sup3,grupa_articol_sup2,"
    "grupa_articol_sup1,grupa_articol_sup,grupa_articol,articol ");

}  // namespace

TfrmList_Clienti_Moneda_Raportare::TfrmList_Clienti_Moneda_Raportare(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Adaos comercial in moneda de raportare"));
    Label2->setText(QStringLiteral("Data Inceput Document Comercial"));
    cxDateEdit1->setObjectName(QStringLiteral("DateTimePicker1"));
    Label3->setText(QStringLiteral("Data Sfarsit Document Comercial"));
    cxDateEdit2->setObjectName(QStringLiteral("DateTimePicker2"));
    // The Excel box goes too: the code below has no Excel block, and its hook goes straight to the
    // page.
    for (QWidget* w : {static_cast<QWidget*>(ChCont), static_cast<QWidget*>(chbLei), static_cast<QWidget*>(chbxls)})
        w->hide();
    auto* currency = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Moneda de Raportare"), this);
    label->setObjectName(QStringLiteral("Label1"));
    DBEdit33 = new QLineEdit(this);
    DBEdit33->setObjectName(QStringLiteral("DBEdit33"));
    // The limit holds for typing and for setText alike, so a longer value from the database or the
    // pick list is cut to three characters.
    DBEdit33->setMaxLength(3);
    SpeedButton5 = new QPushButton(QStringLiteral("..."), this);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    currency->addWidget(label);
    currency->addWidget(DBEdit33);
    currency->addWidget(SpeedButton5);
    // Radio buttons with the same parent exclude each other by default in Qt, so checking one of
    // these two clears the other without further code.
    rbIstoric = new QRadioButton(QStringLiteral(" curs istoric"), this);
    rbImpus = new QRadioButton(QStringLiteral(" curs impus la data"), this);
    DateTimePicker3 = new DateBox(this);
    DateTimePicker3->setObjectName(QStringLiteral("DateTimePicker3"));
    // The new controls go in just above chp, whose index moves down with each insert. With chp at
    // 5, the currency row takes 5, the two radio buttons 6 and 7, the date box 8, and chp ends at
    // 9.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        int at = box->indexOf(chp);
        box->insertLayout(at++, currency);
        box->insertWidget(at++, rbIstoric);
        box->insertWidget(at++, rbImpus);
        box->insertWidget(at, DateTimePicker3);
    }
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { speedButton5Click(); });
    connect(rbImpus, &QRadioButton::toggled, this, [this](bool on) {
        // the imposed date: today, shown; back to the historical rates: hidden
        if (on) DateTimePicker3->setDate(QDate::currentDate());
        // Hiding the box leaves its date in place, which does no harm because rateDate looks at
        // rbImpus first.
        DateTimePicker3->setVisible(on);
    });

    ListCode c;
    c.codes = QStringList{QStringLiteral("CLAdaosGrProdusMon"), QStringLiteral("CLAdaosGrupeCMon")};
    c.partnerKind = QStringLiteral("da_nu_client");
    // The condition is the bare boolean column, so articles where it is false or null drop out.
    // The group by travels in the order field, behind the where.
    c.report = ReportQuery{QStringLiteral("view_adaos"), kSelect, QStringLiteral(" where da_nu_stocabil "), kGroup,
                           QStringLiteral("dsview_adaos_articol")};
    c.family = DateFamily::DocPeriod;
    c.project = QStringLiteral("Rv_Clienti_Moneda_Raportare.rav");
    // The hook captures nothing and gets its screen as an argument; the cast down holds because
    // this ListCode is given only to this class. It serves both codes, which is why it needs the
    // code to pick the page.
    c.hook = [](ListReportScreen& screen, const ListCode& r, const QString& code) {
        auto& s = static_cast<TfrmList_Clienti_Moneda_Raportare&>(screen);
        // the reporting currency goes with the period and the rate date, in
        // the report's own transaction: no other operator's currency between
        kvo::PeriodRow currencyRow;
        currencyRow.moneda_raportare = s.DBEdit33->text().trimmed();
        // This has to stand before callBuilder, so that the currency is part of the run when the
        // query reads it. Without a period run nothing is added and the report goes on.
        if (kvo::PeriodRun* run = s.periodRun()) run->alsoWrite(currencyRow);
        kvo::PeriodDates dates = s.datesFor(r);
        // datesFor supplies the period; only the balance date is replaced, since this report uses
        // that field to carry the rate date.
        dates.data_sf_bal = s.rateDate();
        kvo::db::Query& ds = s.dataset(r.report.dataset);
        // Declared before the builder call, the guard covers the early return as well as the
        // normal end, and the dataset stays available while the page prints.
        CloseOnExit close{ds};
        if (!s.callBuilder(r, r.report, dates)) return;
        // Set before printPage, so the page can show which rates were used.
        s.project(r.project).setParam(QStringLiteral("tip_curs_raportare"), s.rateKindText());
        s.printPage(r.project,
                    code == QLatin1String("CLAdaosGrupeCMon") ? QStringLiteral("CLAdaosGrProdusC1")
                                                              : QStringLiteral("CLAdaosGrProdus"),
                    false, r);
    };
    setCodes({c});
    setShowRules({
        accountingMonthRule(),
        // every show: the historical rates, the rate date 1900-01-01 hidden,
        // the reporting currency as data_list holds it
        {{}, [](ListReportScreen& screen, const QString&) {
             auto& s = static_cast<TfrmList_Clienti_Moneda_Raportare&>(screen);
             s.rbIstoric->setChecked(true);
             // Set by hand because checking rbIstoric emits nothing from rbImpus when that was
             // already off, as on the first show; the toggled handler alone would leave the box
             // visible.
             s.DateTimePicker3->setDate(kNoDate);
             s.DateTimePicker3->hide();
             // Without the data module the edit keeps its previous text.
             if (dmKvo)
                 s.DBEdit33->setText(
                     dmKvo->conKvo.select(QStringLiteral("select moneda_raportare from data_list_curent")).value(0, 0).toString());
         }},
    });
}

void TfrmList_Clienti_Moneda_Raportare::speedButton5Click() {
    if (!kvo::screens::isRegistered(QStringLiteral("frmMoneda"))) return;
    auto* list = kvo::screens::instance<QDialog>(QStringLiteral("frmMoneda"));
    if (!list || list->exec() != QDialog::Accepted) return;  // closed without OK: unchanged
    // PickListSource is not a base of QDialog, so only a dynamic_cast can tell whether this dialog
    // offers it. The edit changes only if the picked query is open and has a row.
    if (auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(list))
        if (kvo::db::Query* row = source->pickedRow(); row && row->isActive() && !row->isEmpty())
            DBEdit33->setText(row->field(QStringLiteral("moneda")).asString());
}

// An imposed rate with an invalid date in the box falls back to the historical marker, so the
// result is always a valid date.
QDate TfrmList_Clienti_Moneda_Raportare::rateDate() const {
    return rbImpus->isChecked() && DateTimePicker3->date().isValid() ? DateTimePicker3->date() : kNoDate;
}

QString TfrmList_Clienti_Moneda_Raportare::rateKindText() const {
    return rbImpus->isChecked() ? QStringLiteral("-la curs impus ") + rateDate().toString(QStringLiteral("dd.MM.yyyy"))
                                : QStringLiteral("-la curs istoric");
}

KVO_REGISTER_SCREEN(TfrmList_Clienti_Moneda_Raportare, frmList_Clienti_Moneda_Raportare, kvo::screens::Mode::Modal);
