/*
 * Runs a family of post-calculation reports from one parameter screen. The current report code
 * selects a group in a fixed table, and the group decides which filters formShow displays, which
 * SQL sqlOf builds and whether the period is regenerated or merely stored. On OK, okAction turns
 * the list selections into bound conditions, opens the datasets inside the transaction callback
 * and sends the main one to Excel or to the report page. filterColumn_ and orderColumn_, set by
 * formShow, tell okAction which column the lists stand for, so the screen has to be shown for a
 * code before that code is run.
 */
#include "accounting/u_frmList_postcalcul_per.h"

#include "accounting/u_frmpostc_rulaj.h"
#include "core/data/u_dmKvo.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

KVO_REGISTER_SCREEN(TfrmList_postcalcul_per, frmList_postcalcul_per, kvo::screens::Mode::Modeless);

namespace {

using Group = TfrmList_postcalcul_per::Group;
using kvo::db::Query;

// ---------------------------------------------------------------- SQL texts

const QString kSqlDataList = QStringLiteral("select * from data_list_curent");
const QString kSqlEu = QStringLiteral("select * from eu");
// Adding 31 days to the first of a month lands in the next month; truncating and stepping back a
// day then gives the month end. For data_co 01.02.2024 the steps are 03.03.2024, 01.03.2024 and
// 29.02.2024. Without data_co, the day after data_sold_initial is the base for the end date, while
// the start stays null.
const QString kSqlPerioada = QStringLiteral(
    "select data_co, cast(date_trunc('month', coalesce(data_co, cast(data_sold_initial + interval '1 day' as date)) + 31)"
    " - interval '1 day' as date) as data_end from aplicatie where aplicatie = 'Postcalcul'");
// :current_date is a bound parameter, not the server's date: fillOrders gives it the end of the
// period. If it is null, the comparison matches nothing and only orders without a data_sf are
// listed.
const QString kSqlComInt = QStringLiteral(
    "select * from com_int where data_sf >= :current_date or data_sf is null order by com_int");
// The parent order is returned under the name com_int, so fillOrders can read either list with the
// same field name.
const QString kSqlComIntSup = QStringLiteral(
    "select distinct com_int_sup as com_int  from (select com_int,com_int_sup from com_int  where data_sf >= "
    ":current_date or data_sf is null) as a where com_int_sup is not null order by com_int_sup");
// Each filter-list text returns its single column as filtru, whatever table column it comes from.
const QString kSqlFiltruTip = QStringLiteral(
    "select distinct tip_obiect_urm_chelt as filtru from obiect_urm_chelt order by tip_obiect_urm_chelt ");
const QString kSqlFiltruPL =
    QStringLiteral("select distinct eu_punct_lucru as filtru from eu_punct_lucru order by eu_punct_lucru ");
const QString kSqlFiltruLoc = QStringLiteral("select distinct loc as filtru from loc order by loc ");
const QString kSqlFiltruNrObiect =
    QStringLiteral("select distinct nr_obiect as filtru from obiect_urm_chelt order by nr_obiect");
const QString kSqlErori = QStringLiteral("select * from view_postc_erori");

// Null amounts count as zero. With valoare706 1000, valoare708 200, cheltuieli 700 and
// valoare_regie 100, total_venituri is 1200, total_cheltuieli 800 and profit 400.
const QString kSqlVqm = QStringLiteral(
    "select data_incep, data_sf, com_int, gr_chelt_ven_postc, cheltuieli, valoare706, valoare708, valoare_regie,"
    " proc_regie, regie_totala, den_comanda, coalesce(cheltuieli,0)     + coalesce(valoare_regie,0) as total_cheltuieli,"
    " coalesce(valoare706,0) + coalesce(valoare708,0) as total_venituri,"
    " coalesce(valoare706,0) + coalesce(valoare708,0) - coalesce(cheltuieli,0) - coalesce(valoare_regie,0) as profit"
    " from view_postc_chelt_vqm order by com_int, gr_chelt_ven_postc");

// Ends in an open "where", which sqlOf completes. Columns ending in _sf add the matching _sold
// amounts to the period's own: val_venit 500 and val_venit_sold 300 give val_venit_sf 800. Each
// term has its own coalesce, because a single null would otherwise blank the whole sum for that
// row.
const QString kOrderSelect = QStringLiteral(
    "select eu_punct_lucru,com_int_sup,com_int,val_comanda,val_comanda_lei,den_comanda,moneda,data_sf_comanda,"
    "partener,nr_ore_manopera,nr_ore_efective,gr_chelt_ven_postc_sup,gr_chelt_ven_postc,"
    " sum(coalesce(val_marfa,0)) as val_marfa, sum(coalesce(val_neterminata,0)) as val_neterminata,"
    " sum(coalesce(val_chelt,0)) as val_chelt, sum(coalesce(val_chelt_regie_gen,0)) as val_chelt_regie_gen,"
    " sum(coalesce(val_chelt_regie,0)) as val_chelt_regie_simplu,"
    " sum(coalesce(val_chelt_regie,0)+coalesce(val_chelt_regie_gen,0)) as val_chelt_regie,"
    " sum(coalesce(val_chelt,0)+coalesce(val_chelt_regie,0)+coalesce(val_chelt_regie_gen,0)) as total_chelt,"
    " sum(coalesce(val_venit,0)) as val_venit,"
    " sum(coalesce(val_venit,0)-coalesce(val_chelt,0)-coalesce(val_chelt_regie,0)-coalesce(val_chelt_regie_gen,0))"
    " as profit,"
    " sum(coalesce(val_chelt,0)+coalesce(val_chelt_sold,0)) as chelt_dir_sf,"
    " sum(coalesce(val_chelt_regie,0)+coalesce(val_chelt_regie_sold,0)) as val_chelt_regie_simplu_sf,"
    " sum(coalesce(val_chelt_regie_gen,0)+coalesce(val_chelt_regie_gen_sold,0)) as val_chelt_regie_gen_sf,"
    " sum(coalesce(val_chelt_regie,0)+coalesce(val_chelt_regie_sold,0)+coalesce(val_chelt_regie_gen,0)"
    "+coalesce(val_chelt_regie_gen_sold,0)) as val_chelt_regie_sf,"
    " sum(coalesce(val_chelt,0)+coalesce(val_chelt_sold,0)+coalesce(val_chelt_regie,0)+coalesce(val_chelt_regie_sold,0)"
    "+coalesce(val_chelt_regie_gen,0)+coalesce(val_chelt_regie_gen_sold,0)) as total_chelt_sf,"
    " sum(coalesce(val_venit,0)+coalesce(val_venit_sold,0)) as val_venit_sf,"
    " sum(coalesce(val_venit,0)+coalesce(val_venit_sold,0)-coalesce(val_chelt,0)-coalesce(val_chelt_sold,0)"
    "-coalesce(val_chelt_regie,0)-coalesce(val_chelt_regie_sold,0)-coalesce(val_chelt_regie_gen,0)"
    "-coalesce(val_chelt_regie_gen_sold,0)) as profit_sf"
    " from view_postc as a ,data_list_curent where  ");
// Must list the same plain columns as kOrderSelect, or the server rejects the statement. There is
// no leading space, so the text relies on the order condition ending in a blank, as listCondition
// makes it do.
const QString kOrderGroup = QStringLiteral(
    "group by eu_punct_lucru,com_int_sup,com_int,val_comanda,val_comanda_lei,den_comanda,moneda,data_sf_comanda,"
    "partener,nr_ore_manopera,nr_ore_efective,gr_chelt_ven_postc_sup,gr_chelt_ven_postc "
    "order by eu_punct_lucru,com_int_sup,com_int,gr_chelt_ven_postc_sup,gr_chelt_ven_postc");

// Begins with the sum column, so it follows directly on a select list that ends in a comma. The
// left joins keep movements whose account or order is not found. The two period parameters are set
// only in the summary branch of okAction.
const QString kSumFrom = QStringLiteral(
    " sum(coalesce(a.valoare_lei,0)) as valoare_lei from postcalcul_rulaj as a"
    " left join conta as b on b.conta=a.conta and b.conts=a.conts left join com_int as c on c.com_int=a.com_int"
    " where a.data_incep=:pdata_incep and a.data_sf= :pdata_sf and ");
// The blank loc gives this text the same columns as kSumContComLoc, so the summary dataset has a
// loc field in both variants.
const QString kSumContCom = QStringLiteral(
    "select chelt_ven,a.conts,a.conta,b.den_conta,a.com_int,c.den_comanda,cast('' as varchar(25)) as loc,");
const QString kSumContComLoc =
    QStringLiteral("select chelt_ven,a.conts,a.conta,b.den_conta,a.com_int,c.den_comanda,a.loc,");
const QString kSumArticol = QStringLiteral(
    "select a.articol,a.detaliu_articol,a.data_sf,chelt_ven,a.gr_chelt_ven_postc,a.gr_chelt_ven_postc_sup,a.conts,"
    "a.conta,b.den_conta,a.com_int,c.den_comanda,");
// These columns come after the sum, which is why the article report cannot use kSumFrom whole;
// sqlOf cuts its first part off.
const QString kSumArticolTail = QStringLiteral(
    ",a.data_doc,a.tip_doc,a.nr_doc");

// Null dimensions get a readable label, and articol falls back to explicatie first. A cost of 120
// yields val_cheltuiala 120, val_venit 0 and val_profit -120; a revenue of 120 yields 0, 120 and
// 120. Adding up val_profit therefore gives the result directly. The text ends in an open "where".
const QString kDetSelect = QStringLiteral(
    "select coalesce(a.tip_obiect_urm_chelt,'-fara tip obiect urmarire ch/ven') as tip_obiect_urm_chelt,"
    " coalesce(a.nr_obiect,'-fara obiect urmarire ch/ven') as nr_obiect,"
    " coalesce(a.articol,a.explicatie,'-fara art/explic') as articol, coalesce(a.com_int,'-fara comanda') as com_int,"
    " coalesce(a.com_int_sup,'-fara comanda sup') as com_int_sup, coalesce(a.loc,'-fara locatie') as loc,"
    " coalesce(a.gr_chelt_ven_postc,'-fara gr_chelt_ven_postc') as gr_chelt_ven_postc,"
    " coalesce(a.eu_punct_lucru,'-fara eu_punct_lucru') as eu_punct_lucru,"
    " a.data_doc,a.tip_doc,a.nr_doc,coalesce(a.cant,0) as cant,a.conts,a.conta,a.chelt_ven,"
    " case when a.chelt_ven like '%Cheltuieli%' then a.valoare_lei else 0 end as val_cheltuiala,"
    " case when a.chelt_ven like '%Venituri%' then a.valoare_lei else 0 end as val_venit,"
    " case when a.chelt_ven like '%Cheltuieli%' then -a.valoare_lei else a.valoare_lei end as val_profit"
    " from view_postc_rulaj_det as a, data_list_curent  where  ");

const QString kEroare = QStringLiteral("-Postcalcul cu erori-");

// One report code with its group and the report page it prints. A code that is not in the table
// falls into Group::None.
struct CodeRow {
    const char* code;
    Group group;
    const char* page;  // nullptr: the code
};
// The order here is the order codes() returns. D and C variants of a name share one SQL text and
// differ by page. A new code also needs its branch in sqlOf, and in formShow if it filters by
// something else.
const CodeRow kCodes[] = {
    {"LPostPerVQM", Group::Vqm, nullptr},
    {"LPostPerD", Group::Order, nullptr},
    {"LPostPerC", Group::Order, nullptr},
    {"LPostPerCC", Group::Order, nullptr},
    {"LPostPerDC", Group::Order, nullptr},
    {"LPostPerCS", Group::Order, nullptr},
    {"LPostPerFecne", Group::Order, nullptr},
    {"LPostPerComSup", Group::Order, nullptr},
    {"LPostPerDS", Group::Order, nullptr},
    {"LPostPerDSup", Group::Order, nullptr},
    {"LPostPerCSup", Group::Order, nullptr},
    {"LPostContComD", Group::Summary, nullptr},
    {"LPostContComC", Group::Summary, nullptr},
    {"LPostComCont", Group::Summary, nullptr},
    {"LPostComLocContD", Group::Summary, nullptr},
    {"LPostComLocContC", Group::Summary, nullptr},
    {"LPostContComLoc", Group::Summary, nullptr},
    {"LPostD", Group::Summary, nullptr},
    {"LPostDGrupe", Group::Summary, nullptr},
    {"LPostChVObiectD", Group::Detail, nullptr},
    {"LPostChVObiectC", Group::Detail, nullptr},
    {"LPostChVPLD", Group::Detail, nullptr},
    {"LPostChVPLC", Group::Detail, nullptr},
    {"LPostChVD", Group::Detail, nullptr},
    {"LPostChVC", Group::Detail, nullptr},
    {"LPostChVContD", Group::Detail, nullptr},
    {"LPostChVContC", Group::Detail, nullptr},
    {"LPostChVContDSup", Group::Detail, nullptr},
    {"LPostChVContCSup", Group::Detail, nullptr},
    {"LPostChVLocComObD", Group::Detail, "LPostChVLocComObiectD"},
    {"LPostChVLocComObC", Group::Detail, "LPostChVLocComObiectC"},
};

// Exact, case-sensitive search; returns null for an unknown code, which both callers check.
const CodeRow* findCode(const QString& code) {
    for (const CodeRow& r : kCodes)
        if (code == QLatin1String(r.code)) return &r;
    return nullptr;
}

bool is(const QString& code, std::initializer_list<const char*> list) {
    for (const char* c : list)
        if (code == QLatin1String(c)) return true;
    return false;
}

// Codes filtered by parent order: formShow uses this to switch both the list's SQL and the column
// compared.
bool isSupCode(const QString& code) { return is(code, {"LPostPerComSup", "LPostPerDSup", "LPostPerCSup"}); }

// An invalid QDate is bound as SQL null, so an unset date never reaches the server as a made-up
// day.
kvo::db::Value orNull(const QDate& d) { return d.isValid() ? kvo::db::Value(d) : kvo::db::Value::null(); }

}  // namespace

// ---------------------------------------------------------------- the code table

TfrmList_postcalcul_per::Group TfrmList_postcalcul_per::groupOf(const QString& code) {
    const CodeRow* r = findCode(code);
    return r ? r->group : Group::None;
}

QStringList TfrmList_postcalcul_per::codes() {
    QStringList out;
    for (const CodeRow& r : kCodes) out << QString::fromLatin1(r.code);
    return out;
}

QString TfrmList_postcalcul_per::pageOf(const QString& code) {
    const CodeRow* r = findCode(code);
    if (!r) return {};
    // The page is the code itself unless the table names another: "LPostChVLocComObD" prints
    // LPostChVLocComObiectD.
    return QString::fromLatin1(r->page ? r->page : r->code);
}

// Builds an or-list with one parameter per item, numbered from 1. Column com_int, prefix
// p_comanda_ and two items give "( a.com_int=:p_comanda_1 or a.com_int=:p_comanda_2 ) ". The
// values are bound, but the column name goes into the text as it is, so it must be a name fixed in
// code. The query has to use the alias a. The parentheses keep the or-terms together when other
// conditions are joined with "and", and the trailing blank separates the next piece.
TfrmList_postcalcul_per::Condition TfrmList_postcalcul_per::listCondition(const QString& column,
                                                                           const QString& prefix,
                                                                           const QStringList& items) {
    Condition c;
    if (items.isEmpty()) {
        // No selection means no restriction. A true condition is returned rather than empty text,
        // because the statements already end in "where" or "and".
        c.text = QStringLiteral(" true ");
        return c;
    }
    c.text = QStringLiteral("(");
    for (int i = 0; i < items.size(); ++i) {
        const QString name = prefix + QString::number(i + 1);
        c.text += (i == 0 ? QStringLiteral(" a.") : QStringLiteral(" or a.")) + column + QStringLiteral("=:") + name;
        c.params.append({name, items[i]});
    }
    c.text += QStringLiteral(" ) ");
    return c;
}

// Starts with "and" because it is appended behind the filter condition. Its own prefix p_obiect_
// keeps its parameters apart from those of the filter list in the same statement.
TfrmList_postcalcul_per::Condition TfrmList_postcalcul_per::objectCondition(const QStringList& items) {
    Condition c;
    if (items.isEmpty()) {
        c.text = QStringLiteral("and true ");
        return c;
    }
    c.text = QStringLiteral("and (");
    for (int i = 0; i < items.size(); ++i) {
        const QString name = QStringLiteral("p_obiect_") + QString::number(i + 1);
        c.text += (i == 0 ? QStringLiteral("  a.nr_obiect  ") : QStringLiteral(" or a.nr_obiect  ")) +
                  QStringLiteral("=:") + name;
        c.params.append({name, items[i]});
    }
    c.text += QStringLiteral(" ) ");
    return c;
}

// Assembles the statement from the conditions' text; their values are bound separately by
// bindParams. The order condition serves the Order and Summary groups, the filter and object
// conditions the Detail group, and Vqm uses none. Group::None gives an empty string.
QString TfrmList_postcalcul_per::sqlOf(const QString& code, const QString& orderCond, const QString& filterCond,
                                       const QString& objectCond) {
    switch (groupOf(code)) {
    case Group::Vqm:
        return kSqlVqm;
    case Group::Order:
        // Orders not flagged da_nu_in_postcalcul are left out whatever the user selected.
        return kOrderSelect + (code == QLatin1String("LPostPerComSup") ? QStringLiteral(" ") : QString()) +
               QStringLiteral("da_nu_in_postcalcul and ") + orderCond + kOrderGroup;
    case Group::Summary:
        // The sort order follows the report's nesting, accounts first and then orders.
        // LPostComCont further down groups by the same columns but sorts by order first.
        if (is(code, {"LPostContComD", "LPostContComC"}))
            return kSumContCom + kSumFrom + orderCond +
                   QStringLiteral(" group by chelt_ven,a.conts,a.conta,b.den_conta,a.com_int,c.den_comanda"
                                  " order by chelt_ven,a.conts,a.conta,b.den_conta,a.com_int,c.den_comanda");
        // These codes and LPostContComLoc group identically and differ in sorting: here by order,
        // place and account, there by account, order and place.
        if (is(code, {"LPostComLocContD", "LPostComLocContC"}))
            return kSumContComLoc + kSumFrom + orderCond +
                   QStringLiteral(" group by chelt_ven,a.com_int,a.loc,a.conts,a.conta,c.den_comanda,b.den_conta "
                                  " order by chelt_ven,a.com_int,c.den_comanda,a.loc,a.conts,a.conta");
        if (code == QLatin1String("LPostContComLoc"))
            return kSumContComLoc + kSumFrom + orderCond +
                   QStringLiteral(" group by chelt_ven,a.com_int,a.loc,a.conts,a.conta,c.den_comanda,b.den_conta "
                                  " order by chelt_ven,a.conts,a.conta,a.com_int,c.den_comanda,a.loc");
        if (code == QLatin1String("LPostComCont"))
            return kSumContCom + kSumFrom + orderCond +
                   QStringLiteral(" group by chelt_ven,a.conts,a.conta,b.den_conta,a.com_int,c.den_comanda"
                                  " order by chelt_ven,a.com_int,c.den_comanda,a.conts,a.conta,b.den_conta ");
        // Reached by the two remaining summary codes, LPostD and LPostDGrupe, which list costs
        // only. kSumFrom is cut at its first " from " to drop its leading sum column, since the
        // sum is written here ahead of the document columns. Changing the start of kSumFrom
        // affects this cut.
        return kSumArticol + QStringLiteral(" sum(coalesce(a.valoare_lei,0)) as valoare_lei") + kSumArticolTail +
               kSumFrom.mid(kSumFrom.indexOf(QStringLiteral(" from "))) + orderCond +
               QStringLiteral(" and chelt_ven='Cheltuieli'"
                              " group by a.articol,a.detaliu_articol,a.data_sf,chelt_ven,a.gr_chelt_ven_postc,"
                              "a.gr_chelt_ven_postc_sup,a.conts,a.conta,b.den_conta,a.com_int,c.den_comanda,"
                              "a.data_doc,a.tip_doc,a.nr_doc"
                              " order by chelt_ven,a.com_int,a.data_sf,c.den_comanda,a.gr_chelt_ven_postc_sup,"
                              "a.gr_chelt_ven_postc,a.articol,a.conts,b.den_conta,a.data_doc,a.tip_doc,a.nr_doc");
    case Group::Detail: {
        QString sql = kDetSelect;
        // In the where clause nr_obiect means the table column, not the labelled output column, so
        // rows without an object really are removed. Only these two codes apply the object
        // selection.
        if (is(code, {"LPostChVObiectD", "LPostChVObiectC"}))
            sql += QStringLiteral("nr_obiect is not null and ") + filterCond + objectCond;
        else
            sql += filterCond;
        // A plain name in "order by" means the output column, so rows with a missing value sort
        // under their substitute label. The last branch serves the two codes by place, order and
        // object.
        if (is(code, {"LPostChVObiectD", "LPostChVObiectC"}))
            sql += QStringLiteral(" order by tip_obiect_urm_chelt,nr_obiect,articol,data_doc,tip_doc,nr_doc");
        else if (is(code, {"LPostChVPLD", "LPostChVPLC"}))
            sql += QStringLiteral(" order by eu_punct_lucru,loc,com_int,articol,data_doc,tip_doc,nr_doc");
        else if (is(code, {"LPostChVD", "LPostChVC"}))
            sql += QStringLiteral(" order by loc,com_int,articol,data_doc,tip_doc,nr_doc");
        else if (is(code, {"LPostChVContD", "LPostChVContC"}))
            sql += QStringLiteral(" order by loc,com_int,conts,conta,gr_chelt_ven_postc,data_doc,tip_doc,nr_doc");
        else if (is(code, {"LPostChVContDSup", "LPostChVContCSup"}))
            sql += QStringLiteral(
                " order by loc,com_int_sup,com_int,conts,conta,gr_chelt_ven_postc,data_doc,tip_doc,nr_doc");
        else
            sql += QStringLiteral(" order by loc,com_int,tip_obiect_urm_chelt,nr_obiect,data_doc,tip_doc,nr_doc");
        return sql;
    }
    case Group::None:
        break;
    }
    return {};
}

// ---------------------------------------------------------------- the screen

TfrmList_postcalcul_per::TfrmList_postcalcul_per(QWidget* parent) : kvo::ReportParameterScreen(parent) {
    // Reuses the controls of the base screen and adds the history year, the order list and the
    // error label. No query is opened here; that waits for the show event, when the report code is
    // read.
    setObjectName(QStringLiteral("frmList_postcalcul_per"));
    setWindowTitle(QStringLiteral("frmList_postcalcul_per"));
    setModal(false);
    Label1->setText(QStringLiteral("Data Inceput Document"));
    Label2->setText(QStringLiteral("Data Sfarsit Document"));
    Label3->setText(QStringLiteral("Filtru comanda"));
    Label4->setText(QStringLiteral("Filtru Obiect"));
    chbxls->setText(QStringLiteral("Export XLS"));
    chcont->hide();
    lstFiltruNrObiect = LstFiltru2;

    Label6 = new QLabel(QStringLiteral("Istorie din anul"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    DateTimePicker3 = new QDateEdit(this);
    DateTimePicker3->setObjectName(QStringLiteral("DateTimePicker3"));
    DateTimePicker3->setDisplayFormat(QStringLiteral("yyyy"));
    DateTimePicker3->setMinimumDate(QDate(1899, 12, 30));
    lstCom_Int = new QListWidget(this);
    lstCom_Int->setObjectName(QStringLiteral("lstCom_Int"));
    lstCom_Int->setSelectionMode(QAbstractItemView::MultiSelection);
    Label5 = new QLabel(QStringLiteral("Aveti erori  in rulaje postcalcul !"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    Label5->hide();
    // The positions count from the rows the base layout already has, and each insertion shifts the
    // later ones, so the order of these three calls matters.
    if (auto* main = qobject_cast<QVBoxLayout*>(layout())) {
        auto* hist = new QHBoxLayout;
        hist->addWidget(Label6);
        hist->addWidget(DateTimePicker3);
        hist->addStretch();
        main->insertLayout(1, hist);
        main->insertWidget(2, lstCom_Int);
        main->insertWidget(3, Label5);
    }

    // the base's OK closes the screen; this one stays open for most codes
    disconnect(BitBtn1, &QPushButton::clicked, this, nullptr);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmList_postcalcul_per::okClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // The order list depends on the end date, so changing it refills the list. fillOrders ignores
    // these signals as long as no list SQL has been chosen.
    connect(cxDateEdit2, &QDateEdit::dateChanged, this, [this] { fillOrders(); });
    connect(DateTimePicker3, &QDateEdit::dateChanged, this, [this] { fillOrders(); });

    kvo::db::Connection* conn = dmKvo ? &dmKvo->conKvo : nullptr;
    // Queries with an empty text get their SQL later: dscom_int and dsfiltru in formShow, the
    // report datasets in okAction. The list must name the same queries as closeAll.
    const QList<QPair<Query*, QString>> all = {
        {&dsData_List, kSqlDataList}, {&dseu, kSqlEu}, {&dsPerioada, kSqlPerioada}, {&dscom_int, QString()},
        {&dsfiltru, QString()}, {&dsfiltruNrObiect, kSqlFiltruNrObiect}, {&dsview_postc_erori, kSqlErori},
        {&dsview_postc_c, QString()}, {&dspostcalcul_rulaj, QString()}, {&dsview_postc_rulaj_det, QString()},
        {&dspostc_vqm, kSqlVqm}};
    for (const auto& [q, sql] : all) {
        q->setConnection(conn);
        q->setSql(sql);
        q->setReadOnly(true);
    }
    Rv_PostPer.setProjectFile(QStringLiteral("rpt_kvo\\Rv_PostPer.rav"));
    // The names on the left are how the report pages refer to their data, so they must match the
    // report project. The objects on the right are members that stay put while their SQL and rows
    // change.
    Rv_PostPer.setDataConnection(QStringLiteral("RvdsData_List"), &dsData_List);
    Rv_PostPer.setDataConnection(QStringLiteral("Rvdseu"), &dseu);
    Rv_PostPer.setDataConnection(QStringLiteral("Rvdsview_postc_c"), &dsview_postc_c);
    Rv_PostPer.setDataConnection(QStringLiteral("Rvdspostcalcul_rulaj"), &dspostcalcul_rulaj);
    Rv_PostPer.setDataConnection(QStringLiteral("Rvdsview_postc_rulaj_det"), &dsview_postc_rulaj_det);
    Rv_PostPer.setDataConnection(QStringLiteral("RvDsPostc_vqm"), &dspostc_vqm);
    kvo::screens::translateOnActivate(this);
}

TfrmList_postcalcul_per::~TfrmList_postcalcul_per() { closeAll(); }

void TfrmList_postcalcul_per::closeAll() {
    for (Query* q : {&dsData_List, &dseu, &dsPerioada, &dscom_int, &dsfiltru, &dsfiltruNrObiect, &dsview_postc_erori,
                     &dsview_postc_c, &dspostcalcul_rulaj, &dsview_postc_rulaj_det, &dspostc_vqm})
        q->close();
}

// formShow runs at each show, so the same screen object adapts when it is opened again under
// another report code.
void TfrmList_postcalcul_per::showEvent(QShowEvent* event) {
    kvo::ReportParameterScreen::showEvent(event);
    try {
        formShow();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

void TfrmList_postcalcul_per::applyDefaultPeriod(bool historyYear) {
    // only while a date is still unset: a later show keeps the operator's dates
    if (startDate().isValid() && endDate().isValid()) return;
    // Closed and reopened so that the dates come fresh from the table; closed again as soon as the
    // two values are copied.
    dsPerioada.close();
    dsPerioada.open();
    QDate start, end;
    if (!dsPerioada.isEmpty()) {
        start = dsPerioada.field(QStringLiteral("data_co")).asDate();
        end = dsPerioada.field(QStringLiteral("data_end")).asDate();
    }
    dsPerioada.close();
    setPeriod(start, end);
    // The history year starts as the year of the default period end. Setting it may emit
    // dateChanged and so refill the order list, which is why formShow picks the list SQL before
    // calling this method.
    if (historyYear && end.isValid()) DateTimePicker3->setDate(end);
}

// Sets visibility explicitly in each branch, because the widgets may still be arranged for the
// previous report code. The first two branches return early; what follows them serves the
// remaining codes, including those not in the table.
void TfrmList_postcalcul_per::formShow() {
    const QString code = kvo::currentReportCode();
    lstFiltruNrObiect->hide();
    Label4->hide();
    if (code == QLatin1String("LPostPerVQM")) {
        for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(DateTimePicker3),
                           static_cast<QWidget*>(lstCom_Int), static_cast<QWidget*>(lstFiltru),
                           static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label5)})
            w->hide();
        chbxls->show();
        applyDefaultPeriod(false);
        return;
    }
    if (groupOf(code) == Group::Detail) {
        QString sql;
        if (is(code, {"LPostChVObiectD", "LPostChVObiectC"})) {
            lstFiltruNrObiect->show();
            Label4->show();
            sql = kSqlFiltruTip;
            // Remembered for okAction, which compares this column with the items picked in the
            // list. It has to change together with the SQL that fills the list.
            filterColumn_ = QStringLiteral("tip_obiect_urm_chelt");
            Label3->setText(QStringLiteral("Filtru Tip Obiect"));
        } else if (is(code, {"LPostChVPLD", "LPostChVPLC"})) {
            sql = kSqlFiltruPL;
            filterColumn_ = QStringLiteral("eu_punct_lucru");
            Label3->setText(QStringLiteral("Filtru Punct Lucru"));
        } else {
            // the places, also for the four codes by parent order and by object
            sql = kSqlFiltruLoc;
            filterColumn_ = QStringLiteral("loc");
            Label3->setText(QStringLiteral("Filtru Loc"));
        }
        dsfiltru.setSql(sql);
        fillList(lstFiltru, dmKvo->conKvo, sql);
        fillList(lstFiltruNrObiect, dmKvo->conKvo, kSqlFiltruNrObiect);
        Label6->hide();
        DateTimePicker3->hide();
        lstCom_Int->hide();
        lstFiltru->show();
        Label3->show();
        Label5->hide();
        chbxls->show();
        applyDefaultPeriod(false);
        return;
    }
    Label6->show();
    DateTimePicker3->show();
    lstCom_Int->show();
    Label3->show();
    lstFiltru->hide();
    Label5->hide();
    chbxls->setVisible(code != QLatin1String("LContr"));
    // List SQL, comparison column and caption are switched together. If the column did not follow
    // the list, parent orders would be compared with com_int.
    if (isSupCode(code)) {
        dscom_int.setSql(kSqlComIntSup);
        orderColumn_ = QStringLiteral("com_int_sup");
        Label3->setText(QStringLiteral("Filtru Comanda Sup"));
    } else {
        dscom_int.setSql(kSqlComInt);
        orderColumn_ = QStringLiteral("com_int");
        Label3->setText(QStringLiteral("Filtru Comanda"));
    }
    applyDefaultPeriod(true);
    // Called explicitly because the date signals may not have fired: when both dates were already
    // set, applyDefaultPeriod changes nothing, yet the list may have to switch between orders and
    // parent orders.
    fillOrders();
}

void TfrmList_postcalcul_per::fillOrders() {
    if (dscom_int.sql().isEmpty()) return;
    kvo::screens::WaitCursor wait;
    try {
        dscom_int.close();
        // Only orders still open at the end of the chosen period are offered. For an end date of
        // 31.03.2024, an order with data_sf 15.03.2024 is left out and one ending on 31.03.2024 is
        // kept.
        dscom_int.setParam(QStringLiteral("current_date"), orNull(endDate()));
        dscom_int.open();
        // Clearing also drops the selection, so orders picked before a date change have to be
        // picked again; with none picked, the report covers them all.
        lstCom_Int->clear();
        for (dscom_int.first(); !dscom_int.eof(); dscom_int.next())
            lstCom_Int->addItem(dscom_int.field(QStringLiteral("com_int")).asString());
        dscom_int.close();
    } catch (const kvo::db::DbError& e) {
        dscom_int.close();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

// The names must be those listCondition and objectCondition wrote into the SQL, so the caller
// passes the same condition objects it built the text from.
void TfrmList_postcalcul_per::bindParams(Query& q, const QList<Condition>& conditions) {
    for (const Condition& c : conditions)
        for (const auto& [name, value] : c.params) q.setParam(name, value);
}

// Excel export and printing exclude each other. The export takes only the given dataset, while the
// report page reads through the connections made in the constructor, so the header datasets must
// be open as well.
void TfrmList_postcalcul_per::output(Query& ds, const QString& page) {
    if (chbxls->isChecked())
        exportToExcel(ds);
    else
        Rv_PostPer.executeReport(page);
}

void TfrmList_postcalcul_per::okClick() {
    // Decided before the run, so the closing below depends on the code under which OK was pressed.
    const bool detail = groupOf(kvo::currentReportCode()) == Group::Detail;
    runOkAction();
    // The datasets are left open by okAction on most paths, because the output reads from them;
    // they are released here once the run is over.
    closeAll();
    if (detail) close();
}

// Reads code and dates once, so the whole run works on one set of values. Database errors are not
// caught here and go up to the caller.
void TfrmList_postcalcul_per::okAction() {
    const QString code = kvo::currentReportCode();
    const Group group = groupOf(code);
    const QDate d1 = startDate();
    const QDate d2 = endDate();
    // Rows from an earlier run must not survive into this one, for example if the code has changed
    // since.
    closeAll();

    if (group == Group::Vqm) {
        kvo::PeriodRow p;
        p.data_incep = d1;
        p.data_sf = d2;
        // The callback opens the period, company and report rows after the regeneration, so the
        // three agree with each other.
        kvo::accounting::regeneratePostcalcul(dmKvo->conKvo, p, [&] {
            dsData_List.open();
            dseu.open();
            dspostc_vqm.open();
        });
        output(dspostc_vqm, pageOf(code));
        closeAll();
    }

    if (group == Group::Detail) {
        const Condition filter = listCondition(filterColumn_, QStringLiteral("p_filtru_"), selectedItems(lstFiltru));
        const Condition object = objectCondition(selectedItems(lstFiltruNrObiect));
        kvo::PeriodRow p;
        p.data_incep = d1;
        p.data_sf = d2;
        dsview_postc_rulaj_det.setSql(sqlOf(code, QStringLiteral(" true "), filter.text, object.text));
        bindParams(dsview_postc_rulaj_det, {filter, object});
        // Detail reports do not regenerate anything: only the period is written, and the existing
        // detail rows are read for it. The SQL and its values are set beforehand, since the
        // callback merely opens the queries.
        dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, p, [&] {
            dsData_List.open();
            dseu.open();
            dsview_postc_rulaj_det.open();
        });
        output(dsview_postc_rulaj_det, pageOf(code));
        return;
    }

    // regeneration of the period, the error check, then the code's rows, in one transaction
    const int histYear = DateTimePicker3->date().year();
    kvo::PeriodRow p;
    p.data_incep = d1;
    p.data_sf = d2;
    // The history start is 1 January of the chosen year, so a picker standing on 2022 gives
    // 01.01.2022. At the picker's minimum no year counts as chosen and the field stays an invalid
    // date.
    p.data_incep_bal = DateTimePicker3->date() > DateTimePicker3->minimumDate() ? QDate(histYear, 1, 1) : QDate();
    const Condition orders = listCondition(orderColumn_, QStringLiteral("p_comanda_"), selectedItems(lstCom_Int));
    // Stays null for groups other than Order and Summary; the block below then regenerates and
    // checks for errors without opening report rows.
    Query* ds = nullptr;
    if (group == Group::Order) ds = &dsview_postc_c;
    if (group == Group::Summary) ds = &dspostcalcul_rulaj;
    if (ds) {
        ds->setSql(sqlOf(code, orders.text));
        bindParams(*ds, {orders});
        // Only the summary texts contain these two parameters. The order texts join
        // data_list_curent instead.
        if (group == Group::Summary) {
            ds->setParam(QStringLiteral("pdata_incep"), orNull(d1));
            ds->setParam(QStringLiteral("pdata_sf"), orNull(d2));
        }
    }
    bool errors = false;
    kvo::accounting::regeneratePostcalcul(dmKvo->conKvo, p, [&] {
        dsview_postc_erori.open();
        // Only the presence of rows matters, so the view is closed straight away. The check comes
        // before the test of ds, so errors are detected for codes without a dataset too.
        errors = !dsview_postc_erori.isEmpty();
        dsview_postc_erori.close();
        if (!ds) return;
        dsData_List.open();
        dseu.open();
        ds->open();
    });
    // the run screen's rows follow the regeneration when it has them open
    if (auto* run = kvo::screens::existing<Tfrmpostc_rulaj>(QStringLiteral("frmpostc_rulaj"))) {
        // Refreshed only if it is already open; a closed query is left closed.
        if (run->dspostcalcul_rulaj.isActive()) run->dspostcalcul_rulaj.refresh();
    }
    Label5->setVisible(errors);
    // Set on each run, also when there are no errors, because the report object is a member and
    // would otherwise keep the text of an earlier faulty run. Errors do not stop the report: it is
    // still produced, with the warning passed along.
    Rv_PostPer.setParam(QStringLiteral("eroare"), errors ? kEroare : QString());
    if (!ds) return;
    // The summary pages also get the period as ready text, in the form 01.03.2024.
    if (group == Group::Summary) {
        Rv_PostPer.setParam(QStringLiteral("data_incep"), d1.toString(QStringLiteral("dd.MM.yyyy")));
        Rv_PostPer.setParam(QStringLiteral("data_sf"), d2.toString(QStringLiteral("dd.MM.yyyy")));
    }
    output(*ds, pageOf(code));
}
