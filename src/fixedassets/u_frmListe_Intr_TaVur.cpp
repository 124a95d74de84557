/*
 * Prints or exports the fixed asset list that matches the report code current in the chooser. A
 * static table maps each code to a query, its SQL template, a report project, a page and an Excel
 * flag; configureForCode sets up the filter lists for the code when the screen is shown. On OK the
 * period is written and the report's rows are read in one guarded transaction, with the list
 * selections substituted into the template. The open datasets then feed either the report page or
 * the workbook, and they are closed when okAction ends. The filter columns set on show are used
 * again on OK, so configuration has to run before OK.
 */
#include "fixedassets/u_frmListe_Intr_TaVur.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "platform/db/quoting.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QListWidget>

KVO_REGISTER_SCREEN(TfrmListe_Intr_TaVur, frmListe_Intr_TaVur, kvo::screens::Mode::Modal);

namespace {

// ---------------------------------------------------------------- SQL texts

const QString kDataAmoSql = QStringLiteral(
    "select cast(date_trunc('month', max(data_amo)) as date) as data_incep,\n"
    "cast(cast(date_trunc('month', max(data_amo)) as date)  + interval '1 month'  as date) - 1 as data_sf\n"
    "from data_amo");
// Read inside the same guarded transaction as the report rows, so the period shown by a report
// belongs to the run that opened it.
const QString kDataListSql = QStringLiteral("select * from data_list_curent");
const QString kEuSql = QStringLiteral("select * from eu");
// The asset sheet's lines: per asset listed, its own line (its entry and
// its figures at the end of the period) and one line per value addition up
// to the end of the period ("Valoare intrare": the initial value, then each
// addition; together the inventory value). {A1}: the assets chosen, whose
// rows alone the register function reads (NULL: every asset), through the
// sheet's form of it, planned once per connection.
const QString kValadSql = QStringLiteral(
    "with a as (select * from o_tavur_amo_fisa({A1}) as a where {W1})"
    " select * from (select a.nr_inv, 0 as ordine, cast('Mijloc fix' as varchar(20)) as tip_rand,"
    " a.data_doc_intr as data_rand, cast(a.den_tav as varchar(200)) as explicatie, a.den_tav, a.gr_tav, a.cod_clas,"
    " a.data_punere_funct, a.dn_in_luni, a.val_initiala as val_intrare, a.val_inventar_sold,"
    " a.sum_val_amortiz_inc_per, a.sum_val_amortiz_per, a.val_amortizare_sold, a.rest_amortiz_sold"
    " from a"
    " union all"
    " select a.nr_inv, 1, cast(case when v.da_nu_reevaluare then 'Reevaluare' else 'Adaugare' end as varchar(20)),"
    " v.data_adaug, cast(v.obs as varchar(200)), a.den_tav, a.gr_tav, a.cod_clas, a.data_punere_funct, a.dn_in_luni,"
    " v.val_adaug, null, null, null, null, null"
    " from a join valad v on v.nr_inv = a.nr_inv and v.data_adaug <= a.data_sf) as fisa"
    " order by nr_inv, ordine, data_rand");
// The dif_ columns are the booked depreciation minus the straight-line one, rounded to two
// decimals: 1200.00 booked against 1000.00 linear gives 200.00, and a negative result means less
// was booked than the linear plan. The text has no markers, so it is set once in the constructor
// and okAction leaves it alone.
const QString kBalSql = QStringLiteral(
    "select view_tavur_amo_bal.*,"
    " cast(sum_val_amortiz_inc_per - sum_val_amortiz_liniara_inc_per as numeric(18,2)) as dif_sold_initial,"
    " cast(sum_val_amortiz_per - sum_val_amortiz_liniara_per as numeric(18,2)) as dif_val_amortiz,"
    " cast(val_amo_ies_in_per - val_amo_liniara_ies_in_per as numeric(18,2)) as dif_val_amortiz_ies,"
    " cast(val_amo_sf_per - val_amo_liniara_sf_per as numeric(18,2)) as dif_val_amo_sf_per"
    " from view_tavur_amo_bal order by gr_tav, nr_inv");

// Entries: the value additions and the assets entered in the period.
const QString kIntrUnion = QStringLiteral(
    "(select * from view_tav_valad_curent  where data_intrare between :data_incep and :data_sf "
    " union all  select * from view_tav_curent  where data_intrare between :data_incep1 and :data_sf1 )");
// Has no order by, because each row of the code table appends its own. It uses a single pair of
// dates, unlike the entries union, whose second half needs data_incep1 and data_sf1; okAction
// binds the extra pair only when the text contains it.
const QString kIes = QStringLiteral("select * from view_tav_curent where data_doc_ies between :data_incep and :data_sf");

// The asset months of "TaVurAmoCodClas" (the two last columns repeat the
// names of the first two, as the report reads them).
const QString kAmoCodClas = QStringLiteral(
    "select * from (select view_tavur_amo.*,"
    " case when view_tavur_amo.data_sf_amortizare > view_tavur_amo.data_sf"
    "  then cast((view_tavur_amo.data_sf - view_tavur_amo.data_punere_funct) / 30.5 - 1 as numeric(18,0))"
    "  else view_tavur_amo.dn_in_luni end as luni_amo,"
    " case when view_tavur_amo.data_sf_amortizare > view_tavur_amo.data_sf"
    "  then cast(view_tavur_amo.dn_in_luni - (view_tavur_amo.data_sf - view_tavur_amo.data_punere_funct) / 30.5 + 1"
    " as numeric(18,0))"
    "  else 0 end as luni_amo_ramase,"
    " coalesce(view_tavur_amo.data_doc_ies, view_tavur_amo.data_sf_amortizare) as data_finalizare,"
    " cod_clas.den_cod_clas,"
    " cast((view_tavur_amo.data_sf - view_tavur_amo.data_punere_funct) / 30.5 as numeric(18,0)) as luni_amo,"
    " cast(view_tavur_amo.dn_in_luni - (view_tavur_amo.data_sf - view_tavur_amo.data_punere_funct) / 30.5"
    " as numeric(18,0)) as luni_amo_ramase"
    " from view_tavur_amo left join cod_clas on cod_clas.cod_clas = view_tavur_amo.cod_clas) as a"
    " where {W1} order by gr_tav,cod_clas,nr_inv");

// The inventory list: active assets in use within the period, with their
// value additions.
const QString kInventar = QStringLiteral(
    "select * from (select t.nr_inv, t.den_tav, t.data_doc_intr, t.data_doc_ies, t.val_initiala, t.moneda,"
    " t.cod_locm, l.den_locm, t.respons_tav, sum(v.val_adaug) as valoare_adaugata,"
    " coalesce(t.val_initiala,0) + coalesce(sum(v.val_adaug),0) as val_inventar"
    " from tavur t left join valad v on v.nr_inv = t.nr_inv left join locm l on l.cod_locm = t.cod_locm"
    " cross join data_list_curent d"
    " where t.stare_tav = 'Activ' and t.data_doc_intr <= d.data_sf"
    " and (t.data_doc_ies is null or t.data_doc_ies > d.data_incep)"
    " group by t.nr_inv, t.den_tav, t.data_doc_intr, t.data_doc_ies, t.val_initiala, t.moneda, t.cod_locm,"
    " l.den_locm, t.respons_tav) as a"
    " where {W1} order by respons_tav,cod_locm,den_tav");

// 19 places: inventory numbers of 18 and 19 digits fit (17 turned them into "#").
const QString kNrInvValues = QStringLiteral(
    "select distinct to_char(nr_inv,'9999999999999999999') as filtru from tavur"
    " order by to_char(nr_inv,'9999999999999999999') ");

// ---------------------------------------------------------------- code table

enum class Ds { Amo, Bal, Curent, Inventar };
// Kept apart from Ds because the two choices are independent: Ds::Amo rows feed both the
// Amortizari and the TaVur projects, and TaVurInventar uses its own query with the TaVur project.
// A new value needs a case in both projectFile and projectOf.
enum class Proj { Intrari, Amortizari, Iesiri, TaVur, Bal };

// One report of the screen. The table is the single source for the query, project, page and export
// decision, so adding a report means adding a row here and, if it filters, an entry in list1Of or
// list2Of.
struct CodeRow {
    // Compared exactly, including case, with the chooser's current report code.
    QString code;
    Ds ds;
    // Empty for the Ds::Bal rows, whose query keeps the text given in the constructor.
    QString sql;   // {W1}, {W2}: the list fragments
    Proj proj;
    // Set where a code borrows another page: TaVurDNrInvD prints TaVurGNrInvD, with its rows
    // ordered by den_tav instead of gr_tav.
    QString page;  // empty: the code
    // When false, okAction prints the page whatever the export box says. TaVurContInvD is decided
    // in its own branch before this flag is read.
    bool excel;
};

// Built on the first call and constant afterwards, so the row pointers handed out by findCode stay
// valid for the life of the program.
const QList<CodeRow>& codeTable() {
    static const QList<CodeRow> rows = [] {
        // Prefix of the rows that list the whole view and differ only in sort order. They carry no
        // {W1}, so no list selection applies to them.
        const QString amo = QStringLiteral("select * from view_tavur_amo order by ");
        QList<CodeRow> t{
            {"TaVurIntrAniLuniGC", Ds::Curent, kIntrUnion + " order by an_intr, luna_intr, gr_tav, nr_inv ", Proj::Intrari, {}, true},
            {"TaVurIntrAniLuniGD", Ds::Curent, kIntrUnion + " order by an_intr, luna_intr, gr_tav, nr_inv ", Proj::Intrari, {}, true},
            {"TaVurIntrLD", Ds::Curent, kIntrUnion + " order by data_punere_funct, conts_db_tav, conta_db_tav ", Proj::Intrari, {}, false},
            {"TaVurAmoGD", Ds::Amo, "select * from view_tavur_amo  order by gr_tav,nr_inv", Proj::Amortizari, {}, true},
            {"TaVurAmoCodClas", Ds::Amo, kAmoCodClas, Proj::Amortizari, {}, true},
            {"TaVurAmoObiectD", Ds::Amo, amo + "tip_obiect_urm_chelt,nr_obiect", Proj::Amortizari, {}, true},
            {"TaVurAmoGC", Ds::Amo, amo + "gr_tav,nr_inv", Proj::Amortizari, {}, true},
            {"TaVurAmoRSGC", Ds::Amo, amo + "cod_locm, respons_tav, sursa_tav, gr_tav,nr_inv", Proj::Amortizari, {}, true},
            {"TaVurAmoLCodClsC", Ds::Amo, amo + "cod_locm, cod_clas,nr_inv", Proj::Amortizari, {}, true},
            {"TaVurAmoSGC", Ds::Amo, amo + "sursa_tav, gr_tav,nr_inv", Proj::Amortizari, {}, true},
            {"TaVurAmoCSGC", Ds::Amo, amo + "loc_chelt_postcalc, sursa_tav, gr_tav,nr_inv", Proj::Amortizari, {}, true},
            {"TaVurAmoLD", Ds::Amo, amo + "cod_locm, data_doc_intr", Proj::Amortizari, {}, true},
            {"TaVurAmoLC", Ds::Amo, amo + "cod_locm, data_doc_intr", Proj::Amortizari, {}, true},
            {"TaVurIesLD", Ds::Curent, kIes + " order by cod_locm, gr_tav,nr_inv", Proj::Iesiri, {}, false},
            {"TaVurIesAniLuniGC", Ds::Curent, kIes + " order by an_ies, luna_ies, gr_tav,nr_inv", Proj::Iesiri, {}, true},
            {"TaVurIesAniLuniGD", Ds::Curent, kIes + " order by an_ies, luna_ies, gr_tav,nr_inv ", Proj::Iesiri, {}, true},
            {"TaVurFisaMF", Ds::Amo, "select * from o_tavur_amo_fisa({A1}) as a where {W1} order by nr_inv ", Proj::TaVur, {}, true},
            {"TaVurDNrInvD", Ds::Amo, "select * from view_tavur_amo as a where {W1} order by da_nu_ob_inv,den_tav, nr_inv", Proj::TaVur, "TaVurGNrInvD", true},
            {"TaVurGNrInvD", Ds::Amo, "select * from view_tavur_amo  as a where {W1} order by da_nu_ob_inv,gr_tav, nr_inv", Proj::TaVur, {}, true},
            {"TaVurGNrInv1D", Ds::Amo, "select * from view_tavur_amo  as a where {W1} order by gr_tav, nr_inv", Proj::TaVur, {}, true},
            {"TaVurContInvD", Ds::Amo, "select view_tavur_amo.*,conts_db_tav as conts,conta_db_tav as conta from view_tavur_amo order by conts_db_tav,conta_db_tav, nr_inv", Proj::TaVur, {}, true},
            {"TaVurInvLD", Ds::Amo, "select * from view_tavur_amo as a where {W1} order by cod_locm, nr_inv", Proj::TaVur, {}, false},
            {"TaVurInvLpostc", Ds::Amo, "select * from (select view_tavur_amo.*,cast(sum_val_amortiz_per as float8) from view_tavur_amo) as a  where {W1} order by gr_tav,conts_db_tav,conta_db_tav, nr_inv", Proj::TaVur, {}, false},
            {"TaVurInvLRD", Ds::Amo, "select * from view_tavur_amo as a where {W1} and {W2} order by cod_locm, respons_tav, nr_inv", Proj::TaVur, {}, false},
            {"TaVurInvRLD", Ds::Amo, "select * from view_tavur_amo as a where {W1} and {W2} order by respons_tav, cod_locm, nr_inv", Proj::TaVur, {}, true},
            {"TaVurInvLGC", Ds::Amo, "select * from view_tavur_amo  order by cod_locm, gr_tav,nr_inv", Proj::TaVur, {}, false},
            {"TaVurInventar", Ds::Inventar, kInventar, Proj::TaVur, {}, true},
            {"TaVurNeaAmoLD", Ds::Amo, "select * from view_tavur_amo where rest_amortiz_sold <> 0 order by cod_locm, gr_tav,nr_inv", Proj::TaVur, {}, false},
            {"TaVurLGDD", Ds::Amo, "select * from view_tavur_amo  as a where{W1} order by den_tav, cod_locm, gr_tav,nr_inv", Proj::TaVur, {}, false},
            {"TaVurLGNrInvD", Ds::Amo, "select * from view_tavur_amo order by cod_locm, gr_tav, nr_inv", Proj::TaVur, {}, true},
            {"TaVurBalIEGC", Ds::Bal, {}, Proj::Bal, {}, false},
            {"TaVurBalIEGD", Ds::Bal, {}, Proj::Bal, {}, false},
            {"TaVurBalIEAGC", Ds::Bal, {}, Proj::Bal, {}, false},
            {"TaVurBalIEAGD", Ds::Bal, {}, Proj::Bal, {}, true},
            {"TaVurBalAmo", Ds::Bal, {}, Proj::Bal, {}, false},
            {"TaVurBalAmoDiferente", Ds::Bal, {}, Proj::Bal, {}, false},
            {"TaVurBalAmoDifDet", Ds::Bal, {}, Proj::Bal, "TaVurBalAmoDiferenteDet", false},
        };
        return t;
    }();
    return rows;
}

// Returns null for a code outside the table. Callers have to test for it, except where the code is
// already known to be listed.
const CodeRow* findCode(const QString& code) {
    for (const CodeRow& r : codeTable())
        if (r.code == code) return &r;
    return nullptr;
}

// List 1 of the codes that offer it: the values query, the column and the caption.
struct ListConfig {
    QString sql;
    // Becomes filterColumn1 or filterColumn2 in configureForCode and is the column that w1() or
    // w2() restricts. It must therefore exist in the rows that the report's {W1} or {W2} is
    // applied to.
    QString column;
    QString caption;
};

// Null means the code has no first list: configureForCode then hides the list and its label, and
// okAction puts a plain true in place of {W1}. A code returned here needs {W1} in its template,
// otherwise the selection would have no effect.
const ListConfig* list1Of(const QString& code) {
    static const ListConfig locm{QStringLiteral("select distinct cod_locm as filtru from tavur order by cod_locm "),
                                 QStringLiteral("cod_locm"), QStringLiteral("Filtru LocMunca")};
    static const ListConfig respons{
        QStringLiteral("select distinct respons_tav as filtru from tavur order by respons_tav "),
        QStringLiteral("respons_tav"), QStringLiteral("Filtru ResponsabilTavur")};
    // The one list whose column is nr_inv. okAction recognises it by that name and also passes the
    // selection to the register function as an array.
    static const ListConfig nrInv{kNrInvValues, QStringLiteral("nr_inv"), QStringLiteral("Filtru NumarInventar")};
    static const ListConfig grTav{QStringLiteral("select distinct gr_tav as filtru from tavur order by gr_tav "),
                                  QStringLiteral("gr_tav"), QStringLiteral("Filtru GrupaTavur")};
    static const ListConfig postc{
        QStringLiteral("select distinct loc_chelt_postcalc as filtru from tavur order by loc_chelt_postcalc"),
        QStringLiteral("loc_chelt_postcalc"), QStringLiteral("Filtru LocCheltPostcalc")};
    if (code == QLatin1String("TaVurInvLD")) return &locm;
    if (code == QLatin1String("TaVurInvRLD") || code == QLatin1String("TaVurInvLRD") ||
        code == QLatin1String("TaVurInventar"))
        return &respons;
    if (code == QLatin1String("TaVurFisaMF")) return &nrInv;
    if (code == QLatin1String("TaVurGNrInvD") || code == QLatin1String("TaVurGNrInv1D") ||
        code == QLatin1String("TaVurAmoCodClas") || code == QLatin1String("TaVurLGDD") ||
        code == QLatin1String("TaVurDNrInvD"))
        return &grTav;
    if (code == QLatin1String("TaVurInvLpostc")) return &postc;
    return nullptr;
}

// Only the two reports by place and responsible person filter on a second column, and theirs are
// the only templates with {W2}. The values come from the gr_tav table, while the first list's
// groups come from those in use in tavur.
const ListConfig* list2Of(const QString& code) {
    static const ListConfig grTav{QStringLiteral("select distinct gr_tav as filtru from gr_tav order by gr_tav "),
                                  QStringLiteral("gr_tav"), QStringLiteral("Filtru GrTav")};
    if (code == QLatin1String("TaVurInvRLD") || code == QLatin1String("TaVurInvLRD")) return &grTav;
    return nullptr;
}

// The assets' numbers chosen in a list as an SQL array of escaped literals,
// or NULL when none is chosen (every asset).
QString assetArray(const QStringList& selected) {
    // NULL and an empty array are different things in SQL. The function reads NULL as every asset,
    // so an empty selection must not turn into ARRAY[].
    if (selected.isEmpty()) return QStringLiteral("NULL");
    QStringList items;
    for (const QString& s : selected) items << kvo::db::quoteLiteral(s);
    // The items are text literals, so the cast turns the whole array into numbers. Numeric input
    // accepts the leading blanks that to_char pads the list values with. Choosing assets 101 and
    // 102 yields an array of those two numbers.
    return QStringLiteral("ARRAY[") + items.join(QLatin1Char(',')) + QStringLiteral("]::numeric[]");
}

// The template with {W1}, {W2} and {A1} replaced, in one pass over the
// template (a list value never becomes part of the template).
QString substitute(const QString& tpl, const QString& w1, const QString& w2, const QString& a1 = QStringLiteral("NULL")) {
    // Replaced text goes straight to the output and is not scanned again, so a list value that
    // happens to contain {W2} stays literal. Chained replace calls would expand it.
    QString out;
    int i = 0;
    while (i < tpl.size()) {
        // Near the end of the template mid returns fewer than four characters, which cannot equal
        // a marker, so no bounds check is needed. With both fragments " true ", "where {W1} and
        // {W2}" becomes "where  true  and  true ".
        if (tpl.mid(i, 4) == QLatin1String("{W1}")) {
            out += w1;
            i += 4;
        } else if (tpl.mid(i, 4) == QLatin1String("{A1}")) {
            out += a1;
            i += 4;
        } else if (tpl.mid(i, 4) == QLatin1String("{W2}")) {
            out += w2;
            i += 4;
        } else {
            // Anything that is not a marker is copied one character at a time, so a lone brace in
            // the SQL survives unchanged.
            out += tpl[i++];
        }
    }
    return out;
}

// The constructor loads the five projects from these paths, and projectFileOf reports the same
// path for a code, so both stay in step.
QString projectFile(Proj p) {
    switch (p) {
    case Proj::Intrari: return QStringLiteral("rpt_kvo\\Liste_Intrari_TaVur.rav");
    case Proj::Amortizari: return QStringLiteral("rpt_kvo\\Liste_Amortizari_TaVur.rav");
    case Proj::Iesiri: return QStringLiteral("rpt_kvo\\Liste_Iesiri_TaVur.rav");
    case Proj::TaVur: return QStringLiteral("rpt_kvo\\Liste_Evidenta_Tavur.rav");
    case Proj::Bal: return QStringLiteral("rpt_kvo\\TaVur_Balante.rav");
    }
    // Reached only by a value outside the enum. The switch has no default, which lets the compiler
    // warn when a new project lacks its case.
    return QString();
}

}  // namespace

// Connects the queries and gives four of them their fixed SQL. The other report queries get theirs
// in okAction, because it depends on the code and the selection, and the two list queries get
// theirs in configureForCode.
TfrmListe_Intr_TaVur::TfrmListe_Intr_TaVur(QWidget* parent) : kvo::ReportParameterScreen(parent) {
    setObjectName(QStringLiteral("frmListe_Intr_TaVur"));
    setWindowTitle(QStringLiteral("frmListe_TaVur"));
    kvo::db::Connection* c = &dmKvo->conKvo;
    for (kvo::db::Query* q : {&dsData_amo, &dsData_list, &dsEu, &dsView_TaVur_Amo, &dsView_TaVur_Amo_Bal,
                              &dsView_Tav_Curent, &dsValad, &dsTaVurInventar, &dsfiltru, &dsfiltru2})
        q->setConnection(c);
    dsData_amo.setSql(kDataAmoSql);
    dsData_list.setSql(kDataListSql);
    dsEu.setSql(kEuSql);
    dsView_TaVur_Amo_Bal.setSql(kBalSql);

    Rv_Intrari_Tavur.setProjectFile(projectFile(Proj::Intrari));
    Rv_Amortizari.setProjectFile(projectFile(Proj::Amortizari));
    Rv_Iesiri_TaVur.setProjectFile(projectFile(Proj::Iesiri));
    Rv_TaVur.setProjectFile(projectFile(Proj::TaVur));
    Rv_TaVur_Bal.setProjectFile(projectFile(Proj::Bal));
    // Every project gets the full set of connections, so a page can draw on the period, eu and
    // whichever report dataset okAction has opened.
    for (kvo::report::ReportProject* p : {&Rv_Intrari_Tavur, &Rv_Amortizari, &Rv_Iesiri_TaVur, &Rv_TaVur, &Rv_TaVur_Bal}) {
        p->setDataConnection(QStringLiteral("RDSCEu"), &dsEu);
        p->setDataConnection(QStringLiteral("RDSCData_list"), &dsData_list);
        p->setDataConnection(QStringLiteral("RDSCView_TaVur_Amo"), &dsView_TaVur_Amo);
        p->setDataConnection(QStringLiteral("RDSCView_TaVur_Amo_Bal"), &dsView_TaVur_Amo_Bal);
        p->setDataConnection(QStringLiteral("RDSCView_Tav_Curent"), &dsView_Tav_Curent);
        p->setDataConnection(QStringLiteral("RDSCValad"), &dsValad);
        p->setDataConnection(QStringLiteral("RvDSC_TaVurInventar"), &dsTaVurInventar);
    }
}

TfrmListe_Intr_TaVur::~TfrmListe_Intr_TaVur() = default;

// Keeps the order of the table.
QStringList TfrmListe_Intr_TaVur::codes() {
    QStringList out;
    for (const CodeRow& r : codeTable()) out << r.code;
    return out;
}

// Gives the code itself unless the row names another page: TaVurBalAmoDifDet gives
// TaVurBalAmoDiferenteDet. An unknown code gives an empty string.
QString TfrmListe_Intr_TaVur::pageOf(const QString& code) {
    const CodeRow* r = findCode(code);
    if (!r) return QString();
    return r->page.isEmpty() ? r->code : r->page;
}

QString TfrmListe_Intr_TaVur::projectFileOf(const QString& code) {
    const CodeRow* r = findCode(code);
    return r ? projectFile(r->proj) : QString();
}

// False for an unknown code as well as for a report that only prints.
bool TfrmListe_Intr_TaVur::hasExcelPath(const QString& code) {
    const CodeRow* r = findCode(code);
    return r && r->excel;
}

// Fills {A1} with NULL through substitute's default, so for TaVurFisaMF the text reads the
// register for every asset and only {W1} narrows it. Date parameters stay in the text as
// placeholders. The balance codes give an empty string; their SQL comes from balanceSql.
QString TfrmListe_Intr_TaVur::sqlOf(const QString& code, const QString& w1, const QString& w2) {
    const CodeRow* r = findCode(code);
    return r ? substitute(r->sql, w1, w2) : QString();
}

QString TfrmListe_Intr_TaVur::balanceSql() { return kBalSql; }

// Proposes the month of the latest data_amo: if that is 15 March 2024, the period is 1 March to 31
// March 2024, the end being the first of the next month minus one day. The query is closed first
// so that a repeated call reads the table again. An empty table still returns one row, with both
// dates null.
void TfrmListe_Intr_TaVur::presetDefaultPeriod() {
    dsData_amo.close();
    dsData_amo.open();
    // Both dates are taken out before the query is closed, since the fields belong to its current
    // row.
    const QDate start = dsData_amo.field(QStringLiteral("data_incep")).asDate();
    const QDate end = dsData_amo.field(QStringLiteral("data_sf")).asDate();
    dsData_amo.close();
    setPeriod(start, end);
}

// Sets the visibility of each optional control, not only those the code uses, because the same
// screen can be shown again for another code and must not keep the earlier layout.
void TfrmListe_Intr_TaVur::configureForCode(const QString& code) {
    chbxls->setVisible(true);
    chcont->setVisible(code == QLatin1String("TaVurContInvD"));
    const ListConfig* l1 = list1Of(code);
    const ListConfig* l2 = list2Of(code);
    // Cleared when the code has no list, so the column of an earlier report does not remain in the
    // fragment.
    filterColumn1 = l1 ? l1->column : QString();
    filterColumn2 = l2 ? l2->column : QString();
    lstFiltru->setVisible(l1 != nullptr);
    Label3->setVisible(l1 != nullptr);
    LstFiltru2->setVisible(l2 != nullptr);
    Label4->setVisible(l2 != nullptr);
    // Has to follow the general setVisible(true) at the top, which would otherwise bring the box
    // back.
    if (code == QLatin1String("TaVurInvLpostc")) chbxls->setVisible(false);
    if (l1) {
        Label3->setText(l1->caption);
        dsfiltru.setSql(l1->sql);
        fillList(lstFiltru, dmKvo->conKvo, l1->sql);
    }
    if (l2) {
        Label4->setText(l2->caption);
        dsfiltru2.setSql(l2->sql);
        fillList(LstFiltru2, dmKvo->conKvo, l2->sql);
    }
}

// Lists are filled on each show, so they follow the current code and the current table contents. A
// database error while filling them is reported as a message and does not leave the event handler;
// the visibility of the controls has been set by then.
void TfrmListe_Intr_TaVur::showEvent(QShowEvent* event) {
    kvo::ReportParameterScreen::showEvent(event);
    try {
        configureForCode(kvo::currentReportCode());
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

// Relies on the column stored by the last configureForCode call, so it matches a report only if
// the screen was configured for that code.
QString TfrmListe_Intr_TaVur::w1() const { return listFragment(filterColumn1, selectedItems(lstFiltru)); }

QString TfrmListe_Intr_TaVur::w2() const { return listFragment(filterColumn2, selectedItems(LstFiltru2)); }

// The code must be in the table, since the lookup result is used without a test. okAction returns
// on unknown codes before it gets here.
kvo::report::ReportProject& TfrmListe_Intr_TaVur::projectOf(const QString& code) {
    switch (findCode(code)->proj) {
    case Proj::Intrari: return Rv_Intrari_Tavur;
    case Proj::Amortizari: return Rv_Amortizari;
    case Proj::Iesiri: return Rv_Iesiri_TaVur;
    case Proj::TaVur: return Rv_TaVur;
    case Proj::Bal: return Rv_TaVur_Bal;
    }
    return Rv_TaVur;
}

void TfrmListe_Intr_TaVur::print(const QString& code, const QString& page) { projectOf(code).executeReport(page); }

// Covers every dataset a report page can read, whichever code ran, so okAction need not track
// which of them it opened.
void TfrmListe_Intr_TaVur::closeReportDatasets() {
    for (kvo::db::Query* q : {&dsView_TaVur_Amo, &dsView_TaVur_Amo_Bal, &dsView_Tav_Curent, &dsValad, &dsTaVurInventar,
                              &dsData_list, &dsEu})
        q->close();
}

// Runs in a fixed order: choose the dataset, write the period and read the rows inside the guard,
// then print or export from the open datasets. The code is read once at the start, so all steps
// work on the same report.
void TfrmListe_Intr_TaVur::okAction() {
    // Closes the datasets from its destructor, which covers the early returns and an exception
    // from the database or the report. It is declared before any query is opened so that it
    // outlives all of them.
    struct CloseAll {
        TfrmListe_Intr_TaVur* s;
        ~CloseAll() { s->closeReportDatasets(); }
    } closeAll{this};

    const QString code = kvo::currentReportCode();
    const CodeRow* row = findCode(code);

    // the account filter of an earlier run never carries over
    dsView_TaVur_Amo.close();
    dsView_TaVur_Amo.setFiltered(false);
    dsView_TaVur_Amo.setFilter(QString());

    const QDate start = startDate();
    const QDate end = endDate();
    kvo::PeriodRow period;
    period.data_incep = start;
    period.data_sf = end;

    // Stays null for an unknown code. The callback below returns before using it in that case.
    kvo::db::Query* ds = nullptr;
    if (row) {
        switch (row->ds) {
        case Ds::Amo: ds = &dsView_TaVur_Amo; break;
        case Ds::Bal: ds = &dsView_TaVur_Amo_Bal; break;
        case Ds::Curent: ds = &dsView_Tav_Curent; break;
        case Ds::Inventar: ds = &dsTaVurInventar; break;
        }
    }

    // the period and the report's rows in one transaction of the guard: the
    // rows are this operator's period even when another one writes next
    dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, period, [&] {
        // Reopened so that the report sees the period of this run and not rows left from an
        // earlier one.
        dsData_list.close();
        dsData_list.open();
        if (dsEu.isActive()) dsEu.refresh();
        else dsEu.open();
        if (!row) return;  // an unknown code writes the period only
        // A code without a list gets " true ", which keeps "where {W1} and {W2}" valid SQL. The
        // leading blank matters: the TaVurLGDD template has "where{W1}" with no space of its own.
        const QString w1 = list1Of(code) ? this->w1() : QStringLiteral(" true ");
        const QString w2 = list2Of(code) ? this->w2() : QStringLiteral(" true ");
        const ListConfig* l1 = list1Of(code);
        // Only TaVurFisaMF has nr_inv as its list column. The array limits what the register
        // function reads, and {W1} applies the same selection to its result.
        const QString a1 = l1 && l1->column == QLatin1String("nr_inv") ? assetArray(selectedItems(lstFiltru))
                                                                       : QStringLiteral("NULL");
        ds->close();
        // Skipped for the balances because their table rows hold no SQL; setting it would wipe the
        // text from the constructor.
        if (row->ds != Ds::Bal) ds->setSql(substitute(row->sql, w1, w2, a1));
        // Only the entry and exit lists have bound dates in their SQL. They are set after setSql,
        // since the parameters belong to the new text.
        if (row->ds == Ds::Curent) {
            // For March 2024 the bounds are midnight on the 1st and midnight on the 31st. An
            // invalid date is bound as null, and a between with a null bound matches no row.
            const QDateTime from = start.isValid() ? start.startOfDay() : QDateTime();
            const QDateTime to = end.isValid() ? end.startOfDay() : QDateTime();
            ds->setParam(QStringLiteral("data_incep"), from.isValid() ? kvo::db::Value(from) : kvo::db::Value::null());
            ds->setParam(QStringLiteral("data_sf"), to.isValid() ? kvo::db::Value(to) : kvo::db::Value::null());
            // The entries union names its dates separately in each half, and both pairs must hold
            // the same values or additions and new assets would cover different periods. The exits
            // query has no second pair, so it is left out there.
            if (ds->sql().contains(QLatin1String(":data_incep1"))) {
                ds->setParam(QStringLiteral("data_incep1"), from.isValid() ? kvo::db::Value(from) : kvo::db::Value::null());
                ds->setParam(QStringLiteral("data_sf1"), to.isValid() ? kvo::db::Value(to) : kvo::db::Value::null());
            }
        }
        ds->open();
        // The asset sheet needs a second dataset with its detail lines. It is opened inside the
        // same transaction and with the same fragments, so the lines match the assets and the
        // period of the main rows.
        if (code == QLatin1String("TaVurFisaMF")) {
            dsValad.close();
            dsValad.setSql(substitute(kValadSql, w1, w2, a1));
            dsValad.open();
        }
    });
    // The period has been written by now; with no table row there is no project or dataset to go
    // on with.
    if (!row) return;

    kvo::report::ReportProject& project = projectOf(code);
    // The one report that gets its period as text parameters: 1 March 2024 is passed as
    // 01.03.2024.
    if (code == QLatin1String("TaVurAmoGD")) {
        // the suite's short date
        project.setParam(QStringLiteral("data_incep"), start.toString(QStringLiteral("dd.MM.yyyy")));
        project.setParam(QStringLiteral("data_sf"), end.toString(QStringLiteral("dd.MM.yyyy")));
    }

    // Three outcomes: the account box opens the selector whether or not export is ticked, export
    // alone writes all rows to a workbook, and neither box prints the page. This branch returns,
    // so the general export test below does not see this code.
    if (code == QLatin1String("TaVurContInvD")) {
        if (chbxls->isChecked() && !chcont->isChecked()) {
            exportToExcel(dsView_TaVur_Amo);
        } else if (chcont->isChecked()) {
            kvo::AccountSelectionCaller caller;
            caller.datasets = {&dsView_TaVur_Amo};
            // Passed as a function so that the box is read when the selector asks, not when it is
            // opened.
            caller.exportChecked = [this] { return chbxls->isChecked(); };
            caller.print = [this](const QString& page) { Rv_TaVur.executeReport(page); };
            // Works on the dataset as the selector hands it over and bypasses the screen's own
            // exportToExcel, because the options below must keep that dataset open.
            caller.exportDataset = [this](kvo::db::Query& d) {
                // the selector stays open for another selection: the rows stay
                kvo::ExcelExportOptions o;
                o.parent = this;
                o.waitLabel = lblExport;
                o.closeDataset = false;
                kvo::exportDatasetToExcel(d, o);
            };
            kvo::showAccountSelector(QStringLiteral("frmConta_select"), caller);
        } else {
            dsView_TaVur_Amo.setFiltered(false);
            print(code, pageOf(code));
        }
        return;
    }

    // The dataset chosen at the top is exported with the rows already read in the guarded
    // transaction, so workbook and page show the same data for the same selection.
    if (row->excel && chbxls->isChecked()) {
        exportToExcel(*ds);
        return;
    }
    print(code, pageOf(code));
}
