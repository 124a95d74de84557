/*
 * Runs the period reports of the chooser's codes: journals, account sheets, expense and balance
 * lists, tourism settlements. A static code table gives the period rule, the export rule, the
 * report project and the pages, while sqlOf and datasetOf give the text and the dataset. Showing
 * the dialog sets its controls for the current code; OK clears the last run, builds the text,
 * writes the period through the period guard and opens the datasets inside its callback, then
 * prints or exports from them. A new code needs a table row plus its branches in sqlOf and
 * datasetOf.
 */
#include "accounting/u_frmListeContabilePer_nou.h"

#include "core/data/u_dmKvo.h"
#include "accounting/u_ledgerReportScreen.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmAccountSelectors.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

KVO_REGISTER_SCREEN(TfrmListeContabilePer_nou, frmListeContabilePer_nou, kvo::screens::Mode::Modal);

namespace {

// ---------------------------------------------------------------- SQL texts

const QString kDataListSql = QStringLiteral("select *  from data_list_curent");
const QString kEuSql = QStringLiteral("select * from eu");
const QString kComIntSql = QStringLiteral("select com_int,com_int_sup,data_incep,data_sf from com_int");
const QString kComIntSupSql = QStringLiteral(
    "select distinct com_int_sup, data_sf from com_int where com_int_sup is not null order by com_int_sup");
const QString kDocContarePer = QStringLiteral(
    "select * from doc_contare where tip_doc = 'NotaC' and (data_doc between :data_incep and :data_sf)"
    " order by data_doc,nr_doc,scv");

// The journal register kept by month: a row dated within the month of its
// register date keeps its own date, an earlier one is registered on the
// register date. The period is bound as dates.
const QString kRegJurnal = QStringLiteral(
    "select * from (select data_reg_jurnal, data_doc, tip_doc, nr_doc, conts_db, conta_db, conts_cr, conta_cr,"
    " moneda, valoare, valoare_lei, explicatie, com_int, eu_punct_lucru, eu_punct_lucru_coresp,"
    " case when date_trunc('month', data_doc) = date_trunc('month', data_reg_jurnal) then data_doc"
    " else data_reg_jurnal end as data_inregistrare"
    " from reg_jurnal) as a  where data_reg_jurnal between :data_incep and :data_sf"
    " order by data_inregistrare,data_doc,tip_doc,nr_doc ");

// The workbook keeps the rows with sortare '2' and those whose data_sold is the day before
// data_incep_bal; the printed text below takes every row of the view. sqlOf picks between the two
// by its excel argument.
const QString kFisaContExcel = QStringLiteral(
    " select conts,conta,conts_coresp,conta_coresp,moneda,den_conta,sold_db_lei,sold_cr_lei, data_doc,tip_doc,nr_doc,"
    "explicatie,valoare_db,valoare_db_lei,valoare_cr,valoare_cr_lei, sold_final_db_lei,sold_final_cr_lei ,data_sf_bal"
    " from  (select * from view_contab_fisa_cont where (sortare='2' or data_sold=data_incep_bal-1)"
    "  order by conts, conta, an, luna,sortare,data_doc,tip_doc,nr_doc) as view_contab_fisa_cont  ");
const QString kFisaCont =
    QStringLiteral("select * from view_contab_fisa_cont  order by conts, conta, an, luna,sortare,data_doc,tip_doc,nr_doc");

// The full outer join keeps an account found in just one of the two periods, and coalesce fills
// its keys from the side that exists. An account with 100 now and no earlier row shows valoare_per
// 100, a null valoare_per_ant and diferenta 100. The cross join puts the period dates on every
// row, so data_list_curent must give a single row: two would double the list and none would empty
// it.
const QString kChVen = QStringLiteral(
    "select coalesce(a.chelt_ven, b.chelt_ven) as chelt_ven, coalesce(a.conts, b.conts) as conts,"
    " coalesce(a.conta, b.conta) as conta, coalesce(a.den_conta, b.den_conta) as den_conta,"
    " a.valoare_lei as valoare_per, b.valoare_lei as valoare_per_ant,"
    " coalesce(a.valoare_lei, 0) - coalesce(b.valoare_lei, 0) as diferenta,"
    " d.data_incep, d.data_sf, d.data_incep_bal, d.data_sf_bal"
    " from view_ch_ven_per a full outer join view_ch_ven_per_ant b on a.conts = b.conts and a.conta = b.conta"
    " cross join data_list_curent d"
    " order by chelt_ven, conts, conta");

const QString kChelt = QStringLiteral(
    "select v.*, conta.den_conta from view_postc_rulaj_det v"
    " left join conta on conta.conts = v.conts and conta.conta = v.conta"
    " where chelt_ven='Cheltuieli' order by v.loc, v.conts, v.conta, v.data_doc, v.tip_doc, v.nr_doc, v.scv");
// Reads the same lines as kChelt and must keep its filter, or the sums would no longer match the
// detail that okAction opens beside them.
const QString kCheltSum = QStringLiteral(
    "select v.loc, v.conts, v.conta, conta.den_conta, sum(v.valoare_lei) as valoare_lei,"
    " min(v.data_incep) as data_incep, min(v.data_sf) as data_sf from view_postc_rulaj_det v"
    " left join conta on conta.conts = v.conts and conta.conta = v.conta"
    " where chelt_ven='Cheltuieli' group by v.loc, v.conts, v.conta, conta.den_conta order by v.loc, v.conts, v.conta");
const QString kChAnticipate = QStringLiteral(
    "select * from view_balanta_ch_ven_anticipate order by conts,conta,partener,data_doc,tip_doc,nr_doc");

const QString kSoldChVen =
    QStringLiteral("select * from view_sold_471_472 order by com_int, data_doc, tip_doc, nr_doc ");
const QString kSoldChVenC = QStringLiteral(
    "select com_int,mon_furn,data_sf,sum(valoare471) as valoare471,sum(valoare472) as valoare472, sum(profit) as profit"
    " from view_sold_471_472 group by com_int,mon_furn,data_sf order by com_int,mon_furn");
// {W} takes a whole where clause or nothing at all, unlike {P}, which takes a bare condition. Each
// amount is coalesced before the addition, because null + 50 is null in SQL and would be left out
// of the sum; here it counts as 50. The column named valoare471 thus holds 471 and 472 together.
const QString kSoldChVenCont = QStringLiteral(
    "select conts, conta, com_int_bilet, view_sold_471_472.com_int, view_sold_471_472.loc, com_int.com_int_sup,"
    " com_int.gr_com_int, data_doc, tip_doc, nr_doc, data_incep_comanda, data_sf_comanda, view_sold_471_472.partener,"
    " sum(coalesce(valoare471,0)+coalesce(valoare472,0)) as valoare471,"
    " sum(coalesce(valoare471_lei,0)+coalesce(valoare472_lei,0)) as valoare471_lei,"
    " sum(val_furn_previz_lei) as val_furn_previz_lei, mon_furn, view_sold_471_472.data_sf"
    " from view_sold_471_472 left join com_int on view_sold_471_472.com_int_bilet = com_int.com_int {W}"
    " group by conts, conta, com_int_bilet, view_sold_471_472.com_int, view_sold_471_472.loc, com_int.com_int_sup,"
    " com_int.gr_com_int, data_doc, tip_doc, nr_doc, data_incep_comanda, data_sf_comanda, view_sold_471_472.partener,"
    " mon_furn, view_sold_471_472.data_sf"
    " order by conts,conta,com_int_bilet, data_doc, tip_doc, nr_doc ");
// The sums of 408 and 418 go out under the names valoare471 and valoare471_lei, and moneda as
// mon_furn, because both balances by account print the page LSoldChVenCont from the same dataset.
// Renaming a column here would cut the page off from it.
const QString kSoldDocAnticipateCont = QStringLiteral(
    "select conts, conta, com_int_bilet, view_sold_408_418.loc, com_int.com_int_sup, data_doc, tip_doc, nr_doc,"
    " data_incep_comanda, data_sf_comanda, view_sold_408_418.partener,"
    " sum(coalesce(valoare408,0)+coalesce(valoare418,0)) as valoare471,"
    " sum(coalesce(valoare408_lei,0)+coalesce(valoare418_lei,0)) as valoare471_lei, view_sold_408_418.data_sf,"
    " view_sold_408_418.moneda as mon_furn"
    " from view_sold_408_418 left join com_int on view_sold_408_418.com_int_bilet = com_int.com_int {W}"
    " group by conts, conta, com_int_bilet, view_sold_408_418.loc, com_int.com_int_sup, data_doc, tip_doc, nr_doc,"
    " data_incep_comanda, data_sf_comanda, view_sold_408_418.partener, view_sold_408_418.data_sf,"
    " view_sold_408_418.moneda"
    " order by conts,conta,com_int_bilet, data_doc, tip_doc, nr_doc ");
// The account tick list of the two balances by account, over the rows the
// balance lists (the 408/418 list offers its own accounts).
const QString kTickList471 = QStringLiteral(
    "create temp table temp_cont_listare as select distinct conts,conta,cast(null as varchar(5)) as moneda,"
    "cast(false as  bool) as da_nu_listare from view_sold_471_472 where conts is not null order by conts,conta");
// Accounts start unticked. The table and column names are the ones kTickedAccounts reads back, so
// the two tick lists and that condition change together.
const QString kTickList408 = QStringLiteral(
    "create temp table temp_cont_listare as select distinct conts,conta,cast(null as varchar(5)) as moneda,"
    "cast(false as  bool) as da_nu_listare from view_sold_408_418 where conts is not null order by conts,conta");
// The pair is compared as a whole, so the same conta under another conts does not match. When the
// list is accepted with nothing ticked, the subquery is empty and the balance has no rows. A
// temporary table is seen by its own session alone, so the balance must run on the connection that
// created it.
const QString kTickedAccounts =
    QStringLiteral("((conts,conta) in (select conts,conta from temp_cont_listare where da_nu_listare)) ");

// Tourism.
const QString kDecontTurismDet = QStringLiteral(
    "select * from (select * from view_decont_turism where conts not in ('408','418') ) as a where {P}"
    " order by com_int,data_doc,tip_doc,nr_doc ");
// com_int is joined twice: first to find the superior of the row's order, then to fetch the name
// of that superior. The outer select lets {P} name com_int_sup without a table prefix, which would
// be ambiguous between the two joined copies.
const QString kDecontTurismSup = QStringLiteral(
    "select * from (select view_decont_turism.*,com_int.com_int_sup, com_int1.den_comanda as den_comanda_sup"
    " from view_decont_turism  left join com_int on view_decont_turism.com_int = com_int.com_int "
    " left join com_int as com_int1 on com_int.com_int_sup = com_int1.com_int) as a "
    " where conts not in ('408','418') and {P} order by com_int_sup,com_int,data_doc,tip_doc,nr_doc ");
const QString kVerifDecontTurism = QStringLiteral(
    "select * from view_verif_decont_turism  where {P} order by grup_tip_tva,com_int,data_doc,tip_doc,nr_doc ");
const QString kVerifDecontCrono =
    QStringLiteral("select * from view_verif_decont_turism  where {P} order by data_doc,tip_doc,nr_doc ");
// A null activitate counts as not TK through the coalesce; without it the comparison would be null
// and the row would drop out.
const QString kDecontTurismVCIntern = QStringLiteral(
    "select * from (select * from view_decont_turism where coalesce(activitate,'')<>'TK' and gr_com_int='intern'"
    " and (conts='471' or conts='472')) as a where {P}"
    " order by gr_com_int,com_int,chelt_ven desc,data_doc,tip_doc,nr_doc ");
// The counterpart for orders outside the group 'intern'. A row whose gr_com_int is null passes
// neither test, as a comparison with null is not true.
const QString kDecontTurismVC = QStringLiteral(
    "select * from (select * from view_decont_turism where coalesce(activitate,'')<>'TK' and gr_com_int<>'intern'"
    " and (conts='471' or conts='472')) as a where {P}"
    " order by gr_com_int,com_int,chelt_ven desc,data_doc,tip_doc,nr_doc ");
// The upper bound is the start of the day after data_sf, so a confirmation with a time of day on
// the last day still counts: for data_sf 31 March, 31 March 15:40 is in and 1 April 00:00 is out.
// The period dates are grouped just to carry them onto the rows.
const QString kDecontTurismTK = QStringLiteral(
    "select activitate, lot, com_int, data_doc, tip_doc, nr_doc, partener, data_confirmare_decont,"
    " sum(valoare_vanzare_lei) as valoare_vanzare_lei, sum(valoare_cost_lei) as valoare_cost_lei,"
    " sum(comision_lei) as comision_lei, d.data_incep, d.data_sf"
    " from view_decont_tk cross join data_list_curent d"
    " where data_confirmare_decont >= d.data_incep and data_confirmare_decont < d.data_sf + 1 and {P}"
    " group by activitate, lot, com_int, data_doc, tip_doc, nr_doc, partener, data_confirmare_decont,"
    " d.data_incep, d.data_sf"
    " order by activitate desc, lot, data_doc, tip_doc, nr_doc");
const QString kDecontTurismRegulaSpec = QStringLiteral(
    "select * from (select * from view_decont_turism_TVA_inclus ) as a  where {P}"
    " order by tip_decont, com_int,tip_doc,data_doc,nr_doc ");
const QString kDecontTurismC = QStringLiteral(
    "select grup_tip_tva, grup_detaliu, moneda, data_incep, data_sf, sum(cheltuieli_doc) as cheltuieli_doc,"
    " sum(venituri_doc) as venituri_doc, sum(cheltuieli_doc_mon) as cheltuieli_doc_mon,"
    " sum(venituri_doc_mon) as venituri_doc_mon, sum(profit_doc) as profit_doc"
    " from view_decont_turism group by grup_tip_tva, grup_detaliu, moneda, data_incep, data_sf"
    " order by grup_tip_tva, grup_detaliu, moneda");
const QString kChVenTurism = QStringLiteral(
    "select v.com_int, v.conts, v.conta, v.data_doc, v.tip_doc, v.nr_doc, v.partener, cont_fix.functionalitate_conts,"
    " sum(v.cheltuieli_doc) as cheltuieli_doc, sum(v.venituri_doc) as venituri_doc, d.data_incep, d.data_sf"
    " from view_decont_turism1 v join cont_fix on cont_fix.conts = v.conts cross join data_list_curent d"
    " where v.data_doc between d.data_incep and d.data_sf"
    " and cont_fix.functionalitate_conts in ('Cheltuieli in Avans', 'Venituri in Avans')"
    " group by v.com_int, v.conts, v.conta, v.data_doc, v.tip_doc, v.nr_doc, v.partener,"
    " cont_fix.functionalitate_conts, d.data_incep, d.data_sf"
    " order by v.com_int, v.conts, v.conta, v.data_doc, v.tip_doc, v.nr_doc");
const QString kReportingVC =
    QStringLiteral("select * from  view_reporting_turism_ani_grupe_activitati order by an,scv");

// The commission of the issuing agents on the lines of the printed, not
// cancelled customer invoices: VAT rate and net commission by the line's VAT
// treatment.
const QString kComisionEmitenti = QStringLiteral(
    "select doc.emitent, doc.data_doc, doc.tip_doc, doc.nr_doc, doc.partener, doc_poz.scv, doc_poz.articol,"
    " cast(coalesce(doc_poz.lot, doc_poz.com_int) as varchar(25)) as nr_bilet_cod,"
    " doc_poz.tip_tratare_tva, doc_poz.proc_tva,"
    " cast(doc_poz.comision_furnizor as numeric(18,2)) as comisoin_brut,"
    " case when doc_poz.tip_tratare_tva in ('SDD','SFDD') then 0"
    "      when doc_poz.tip_tratare_tva = 'TVAInclus' then 19"
    "      when doc_poz.tip_tratare_tva is null and doc_poz.proc_tva is not null then doc_poz.proc_tva"
    "      else null end as tva_la_comision,"
    " cast(case when doc_poz.tip_tratare_tva in ('SDD','SFDD') then coalesce(doc_poz.comision_furnizor,0) * 0.84"
    "      when doc_poz.tip_tratare_tva = 'TVAInclus' then coalesce(doc_poz.comision_furnizor,0) / 1.19 * 0.84"
    "      when doc_poz.tip_tratare_tva is null and doc_poz.proc_tva is not null"
    "        then coalesce(doc_poz.comision_furnizor,0) / ((100 + doc_poz.proc_tva) / 100) * 0.84"
    "      else null end as numeric(18,2)) as comision_net"
    " from doc join doc_poz on doc_poz.data_doc = doc.data_doc and doc_poz.tip_doc = doc.tip_doc"
    "  and doc_poz.nr_doc = doc.nr_doc"
    " where doc.tip_doc = 'FactCI' and doc.data_listare is not null and doc.data_anulare is null"
    "  and doc.data_doc between :pdata_incep and :pdata_sf"
    " order by doc.emitent, doc.data_doc, doc.nr_doc, doc_poz.scv");

// ---------------------------------------------------------------- the code table

enum class Per { Dl, Fise, ChVen4, ChVenPer, Anticipate };
// No prints whatever the Excel box says, Yes exports and then closes the datasets, YesEnds returns
// right after the export and leaves the closing to the next run. The account sheet codes take a
// branch of their own in okAction that does not look at this value.
enum class Exp { No, Yes, YesEnds };
// Each value stands for one .rav file in projectFile and one report member in projectOf; a new
// value needs a case in both and its project set up in the constructor.
enum class Proj { RegJurnal, NoteC, Fise, Sah, Turism, Reporting };

struct CodeRow {
    QString code;
    Per per;
    Exp exp;
    Proj proj;
    QStringList pages;
};

// Built once, on the first call, and constant afterwards, which is why findCode can hand out
// pointers into it. Codes are matched exactly, including the space in "Fise Sah".
// SoldDocAnticipateCont shares its page with SoldChVenCont.
const QList<CodeRow>& codeTable() {
    static const QList<CodeRow> t{
        {"ListRegJn", Per::Dl, Exp::YesEnds, Proj::RegJurnal, {"Registru_Jurnal_Lei"}},
        {"ListRegJnHold", Per::Dl, Exp::Yes, Proj::RegJurnal, {"Reg_Jurnal_Lei_Holding"}},
        {"ListRegJn_Det", Per::Dl, Exp::YesEnds, Proj::RegJurnal, {"Reg_Jurnal_det"}},
        {"NoteContabile", Per::Dl, Exp::YesEnds, Proj::NoteC, {"Report1"}},
        {"DecontTurismDet", Per::Dl, Exp::YesEnds, Proj::Turism, {"DecontTurismDet"}},
        {"DecontTurismSup", Per::Dl, Exp::YesEnds, Proj::Turism, {"DecontTurismSup"}},
        {"VerifDecontTurism", Per::Dl, Exp::YesEnds, Proj::Turism, {"VerifDecontTurism"}},
        {"VerifDecontCrono", Per::Dl, Exp::YesEnds, Proj::Turism, {"VerifDecontCrono"}},
        {"DecontTurismVC", Per::Dl, Exp::YesEnds, Proj::Turism, {"DecontTurismVC"}},
        {"DecontTurismTK", Per::Dl, Exp::YesEnds, Proj::Turism, {"DecontTurismTK"}},
        {"DecontTurismRegulaSpec", Per::Dl, Exp::YesEnds, Proj::Turism, {"DecontTurismRegulaSpec"}},
        {"DecontTurismC", Per::Dl, Exp::No, Proj::Turism, {"DecontTurismC"}},
        {"ChVenTurismPer", Per::Dl, Exp::No, Proj::Turism, {"ChVenTurismPer"}},
        {"ReportingVCCcAct", Per::Dl, Exp::No, Proj::Reporting, {"ReportingVCCcAct"}},
        {"ComisionEmitenti", Per::Dl, Exp::YesEnds, Proj::Turism, {"ComisionEmitenti"}},
        {"FiseAnalitice", Per::Fise, Exp::Yes, Proj::Fise, {"FisaContDet"}},
        {"FiseAnaliticeFSPg", Per::Fise, Exp::Yes, Proj::Fise, {"FisaContFSPg"}},
        {"FiseSahCentralizate", Per::Dl, Exp::Yes, Proj::Sah, {"Fisa_sah"}},
        {"Fise Sah", Per::Dl, Exp::Yes, Proj::Sah, {"Fisa_Sah_Reg", "Report1"}},
        {"ContabLChVen", Per::ChVen4, Exp::Yes, Proj::RegJurnal, {"CheltVen"}},
        {"ContabLChVenPer", Per::ChVenPer, Exp::Yes, Proj::RegJurnal, {"CheltVenPer"}},
        {"SoldChVen", Per::Dl, Exp::Yes, Proj::Turism, {"LSoldChVen"}},
        {"SoldChVenCentralizat", Per::Dl, Exp::Yes, Proj::Turism, {"LSoldChVenC"}},
        {"SoldChVenCont", Per::Dl, Exp::Yes, Proj::Turism, {"LSoldChVenCont"}},
        {"SoldDocAnticipateCont", Per::Dl, Exp::Yes, Proj::Turism, {"LSoldChVenCont"}},
        {"ListaCheltuieliD", Per::Dl, Exp::Yes, Proj::RegJurnal, {"ListaCheltuieliD"}},
        {"ListaCheltuieliC", Per::Dl, Exp::Yes, Proj::RegJurnal, {"ListaCheltuieliC"}},
        {"LBalChVenAnticipate", Per::Anticipate, Exp::Yes, Proj::RegJurnal, {"LBalChVenAnticipate"}},
    };
    return t;
}

// A linear search by exact text. Null means the code is not in the table, and the callers test for
// it before they use the row.
const CodeRow* findCode(const QString& code) {
    for (const CodeRow& r : codeTable())
        if (r.code == code) return &r;
    return nullptr;
}

QString projectFile(Proj p) {
    switch (p) {
    case Proj::RegJurnal: return QStringLiteral("rpt_kvo\\Lista_Registru_Jurnal.rav");
    case Proj::NoteC: return QStringLiteral("rpt_kvo\\Rv_NoteContabilePer.rav");
    case Proj::Fise: return QStringLiteral("rpt_kvo\\Lista_Fise_Analitice.rav");
    case Proj::Sah: return QStringLiteral("rpt_kvo\\Lista_Fisa_Sah.rav");
    case Proj::Turism: return QStringLiteral("rpt_kvo\\Rv_DecontTurism.rav");
    case Proj::Reporting: return QStringLiteral("rpt_kvo\\Rv_ReportingTurism.rav");
    }
    return QString();
}

bool is(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == QLatin1String(c)) return true;
    return false;
}

// The codes whose rows the order grid restricts, and the column.
bool usesOrderCondition(const QString& code) {
    // For VerifDecontTurism, VerifDecontCrono and DecontTurismTK formShow hides the grid, so they
    // get an empty selection and the condition " true", which still has to fill their {P}.
    return is(code, {"DecontTurismDet", "VerifDecontTurism", "VerifDecontCrono", "DecontTurismVC", "DecontTurismTK",
                     "DecontTurismSup"});
}

// {P} of a template replaced in one pass (the condition never becomes part of
// the template).
QString withCondition(const QString& tpl, const QString& p, const QString& key = QStringLiteral("{P}")) {
    // Just the first occurrence of the key is filled, so a template must hold it once. One without
    // the key comes back unchanged.
    const int at = tpl.indexOf(key);
    if (at < 0) return tpl;
    return tpl.left(at) + p + tpl.mid(at + key.size());
}

QDate dayOf(const QDateTime& dt) { return dt.isValid() ? dt.date() : QDate(); }

// An empty date field is bound as null, and a between with a null bound selects no rows.
kvo::db::Value orNull(const QDate& d) { return d.isValid() ? kvo::db::Value(d) : kvo::db::Value::null(); }
kvo::db::Value orNull(const QDateTime& d) { return d.isValid() ? kvo::db::Value(d) : kvo::db::Value::null(); }

}  // namespace

// ---------------------------------------------------------------- screen

TfrmListeContabilePer_nou::TfrmListeContabilePer_nou(QWidget* parent) : kvo::ReportParameterScreen(parent) {
    setObjectName(QStringLiteral("frmListeContabilePer_nou"));
    setWindowTitle(QStringLiteral("Liste contabile pe perioada"));
    Label1->setText(QStringLiteral("Data Incep  "));
    Label2->setText(QStringLiteral("Data Sf   "));
    chcont->setText(QStringLiteral("Selectie cont"));
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(lstFiltru), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(LstFiltru2)})
        w->hide();

    Label5 = new QLabel(QStringLiteral("Data Incep Ant "), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    cxDateEdit3 = newDateEditor(this, "cxDateEdit3");
    Label6 = new QLabel(QStringLiteral("Data Sf Ant   "), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    cxDateEdit4 = newDateEditor(this, "cxDateEdit4");
    lblComanda = new QLabel(QStringLiteral("Selectati comanda"), this);
    lblComanda->setObjectName(QStringLiteral("lblComanda"));
    cxGrid1 = new kvo::grid::DbGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    cxGrid1->setMultiSelect(true);
    cxGrid1->setFilterRowVisible(true);
    cxGrid1->setNavigatorVisible(false);
    ChbIntern = new QCheckBox(QStringLiteral("interne"), this);
    ChbIntern->setObjectName(QStringLiteral("ChbIntern"));
    chComInt = new QCheckBox(QStringLiteral("Selectie comanda"), this);
    chComInt->setObjectName(QStringLiteral("chComInt"));
    chComInt->hide();

    auto* extra = new QGridLayout;
    extra->addWidget(Label5, 0, 0);
    extra->addWidget(cxDateEdit3, 0, 1);
    extra->addWidget(Label6, 1, 0);
    extra->addWidget(cxDateEdit4, 1, 1);
    extra->addWidget(ChbIntern, 2, 0);
    extra->addWidget(lblComanda, 3, 0, 1, 2);
    extra->addWidget(cxGrid1, 4, 0, 1, 2);
    if (auto* main = qobject_cast<QVBoxLayout*>(layout())) main->insertLayout(1, extra);

    // The data module must exist before the screen is built, as its connections are taken here.
    // The datasets in this list share conKvo, the connection okAction hands to the period guard,
    // and okAction opens their rows inside the guard's callback.
    kvo::db::Connection* c = &dmKvo->conKvo;
    for (kvo::db::Query* q :
         {&dsdata_list, &dseu, &dsView_contab_rulaj_per, &dsreg_jurnal, &dsdoc_contareper, &dsview_contab_fisa_cont,
          &dssah_incep, &dssahrulaj, &dsview_contab_rulaj_reg_per, &dsChVen, &dsSoldChVen, &dschelt, &dschelt_sum,
          &dscheltanticipate, &dsDecontTurism, &dsDecontTurismVerif, &dsDecontTurismSum, &dsdecontTurismTK,
          &dsDecontTurismRegulaSpec, &dsChVenTurism, &dsReportingVC, &dsComisionEmitenti})
        q->setConnection(c);
    dscom_int.setConnection(&dmKvo->pgConn);
    dscom_int_sup.setConnection(&dmKvo->pgConn);
    // The group journal runs on the management connection and does not take its dates from the
    // period row written on conKvo; okAction binds them as parameters.
    dsRegJurnalHolding.setConnection(&dmKvo->conKvo_mgm);
    dsdata_list.setSql(kDataListSql);
    dseu.setSql(kEuSql);
    dscom_int.setSql(kComIntSql);
    dscom_int.setReadOnly(true);
    dscom_int_sup.setSql(kComIntSupSql);
    dscom_int_sup.setReadOnly(true);
    dsdoc_contareper.setSql(kDocContarePer);
    dsChVen.setSql(kChVen);
    dscheltanticipate.setSql(kChAnticipate);
    dsComisionEmitenti.setSql(kComisionEmitenti);

    Rv_Registru_Jurnal.setProjectFile(projectFile(Proj::RegJurnal));
    Rv_NoteContabilePer.setProjectFile(projectFile(Proj::NoteC));
    Rv_Fise_Analitice.setProjectFile(projectFile(Proj::Fise));
    Rv_Fisa_Sah.setProjectFile(projectFile(Proj::Sah));
    Rv_DecontTurism.setProjectFile(projectFile(Proj::Turism));
    Rv_ReportingTurism.setProjectFile(projectFile(Proj::Reporting));
    const QList<QPair<QString, kvo::db::Query*>> connections{
        {"RvDSCData_list", &dsdata_list},
        {"RDSCEu", &dseu},
        {"RDSView_contab_rulaj_per", &dsView_contab_rulaj_per},
        {"RDSRegJurnalHolding", &dsRegJurnalHolding},
        {"RDSreg_jurnal", &dsreg_jurnal},
        {"RDSdoc_contareper", &dsdoc_contareper},
        {"RDSview_contab_fisa_cont", &dsview_contab_fisa_cont},
        {"RDSsah_incep", &dssah_incep},
        {"RDSsahrulaj", &dssahrulaj},
        {"RDSview_contab_rulaj_reg_per", &dsview_contab_rulaj_reg_per},
        {"RDSChVen", &dsChVen},
        {"RDSSoldChVen", &dsSoldChVen},
        {"RDSchelt", &dschelt},
        {"RDSchelt_sum", &dschelt_sum},
        {"RDScheltanticipate", &dscheltanticipate},
        {"RDSDecontTurism", &dsDecontTurism},
        {"RDSDecontTurismVerif", &dsDecontTurismVerif},
        {"RDSDecontTurismSum", &dsDecontTurismSum},
        {"RDSdecontTurismTK", &dsdecontTurismTK},
        {"RDSDecontTurismRegulaSpec", &dsDecontTurismRegulaSpec},
        {"RDSChVenTurism", &dsChVenTurism},
        {"RDSReportingVC", &dsReportingVC},
        {"RvDSComisionEmitenti", &dsComisionEmitenti},
    };
    for (kvo::report::ReportProject* p : {&Rv_Registru_Jurnal, &Rv_NoteContabilePer, &Rv_Fise_Analitice, &Rv_Fisa_Sah,
                                          &Rv_DecontTurism, &Rv_ReportingTurism})
        for (const auto& [name, ds] : connections) p->setDataConnection(name, ds);
}

TfrmListeContabilePer_nou::~TfrmListeContabilePer_nou() {
    cxGrid1->setDataset(nullptr);  // the grid goes after the dataset it shows
}

QStringList TfrmListeContabilePer_nou::codes() {
    QStringList out;
    for (const CodeRow& r : codeTable()) out << r.code;
    return out;
}

bool TfrmListeContabilePer_nou::hasExcelPath(const QString& code) {
    const CodeRow* r = findCode(code);
    return r && r->exp != Exp::No;
}

bool TfrmListeContabilePer_nou::exportEndsRun(const QString& code) {
    const CodeRow* r = findCode(code);
    return r && r->exp == Exp::YesEnds;
}

QStringList TfrmListeContabilePer_nou::pagesOf(const QString& code) {
    const CodeRow* r = findCode(code);
    return r ? r->pages : QStringList();
}

QString TfrmListeContabilePer_nou::projectFileOf(const QString& code) {
    const CodeRow* r = findCode(code);
    return r ? projectFile(r->proj) : QString();
}

// For ContabLChVen with 1 to 31 March and 1 to 29 February, the balance fields take the February
// dates, so one row carries both periods. Fise and ChVenPer repeat the main dates there, and Dl
// leaves the balance fields of the row as constructed.
kvo::PeriodRow TfrmListeContabilePer_nou::periodOf(const QString& code, const QDate& d1, const QDate& d2,
                                                   const QDate& d3, const QDate& d4) {
    kvo::PeriodRow row;
    row.data_incep = d1;
    row.data_sf = d2;
    const CodeRow* r = findCode(code);
    if (!r) return row;
    switch (r->per) {
    case Per::Dl: break;
    case Per::Fise:
    case Per::ChVenPer:
        row.data_incep_bal = d1;
        row.data_sf_bal = d2;
        break;
    case Per::ChVen4:
        row.data_incep_bal = d3;
        row.data_sf_bal = d4;
        break;
    case Per::Anticipate:
        // the opening balance is the day before the period
        row.data_incep_bal = d1;
        row.data_sf_bal = d2;
        // With 1 to 31 March 2024 entered, data_sf becomes 29 February 2024 while the balance
        // fields keep March. Without a start date there is no day before it, and data_sf stays
        // invalid.
        row.data_sf = d1.isValid() ? d1.addDays(-1) : QDate();
        break;
    }
    return row;
}

// Gives the text of a code with p placed in it. p is SQL, not a value, so picked values must go
// through parameters, as orderCondition does. For SoldChVenCont and SoldDocAnticipateCont p is a
// whole where clause or empty, elsewhere a bare condition; texts without a place for it ignore it.
// "DecontTurismVC intern" and "Fise Sah sold" are not in the code table and serve okAction as
// extra texts.
QString TfrmListeContabilePer_nou::sqlOf(const QString& code, const QString& p, bool excel) {
    // p must not be empty here, since it stands right after "and"; okAction passes "true" when
    // there is nothing to restrict.
    if (code == QLatin1String("ListRegJn"))
        return QStringLiteral("select  * from view_contab_rulaj_per  where valoare_db_lei is not null  and ") + p +
               QStringLiteral(" order by data_doc,tip_doc,nr_doc, scv ");
    if (code == QLatin1String("ListRegJnHold"))
        return QStringLiteral("select  * from o_holding_reg_jurnal(:gl_schema, :data_incep, :data_sf)  where ") + p +
               QStringLiteral(" order by data_doc,tip_doc,nr_doc ");
    if (code == QLatin1String("ListRegJn_Det")) return kRegJurnal;
    if (code == QLatin1String("NoteContabile")) return kDocContarePer;
    if (code == QLatin1String("DecontTurismDet")) return withCondition(kDecontTurismDet, p);
    if (code == QLatin1String("DecontTurismSup")) return withCondition(kDecontTurismSup, p);
    if (code == QLatin1String("VerifDecontTurism")) return withCondition(kVerifDecontTurism, p);
    if (code == QLatin1String("VerifDecontCrono")) return withCondition(kVerifDecontCrono, p);
    if (code == QLatin1String("DecontTurismVC")) return withCondition(kDecontTurismVC, p);
    if (code == QLatin1String("DecontTurismVC intern")) return withCondition(kDecontTurismVCIntern, p);
    if (code == QLatin1String("DecontTurismTK")) return withCondition(kDecontTurismTK, p);
    if (code == QLatin1String("DecontTurismRegulaSpec")) return withCondition(kDecontTurismRegulaSpec, p);
    if (code == QLatin1String("DecontTurismC")) return kDecontTurismC;
    if (code == QLatin1String("ChVenTurismPer")) return kChVenTurism;
    if (code == QLatin1String("ReportingVCCcAct")) return kReportingVC;
    if (code == QLatin1String("ComisionEmitenti")) return kComisionEmitenti;
    if (code == QLatin1String("FiseAnalitice") || code == QLatin1String("FiseAnaliticeFSPg"))
        return excel ? kFisaContExcel : kFisaCont;
    if (code == QLatin1String("Fise Sah sold"))
        return QStringLiteral("select * from view_conta_sold_per_incep  where ") + p +
               QStringLiteral(" order by conts, conta,moneda ");
    if (code == QLatin1String("FiseSahCentralizate"))
        return QStringLiteral("select * from view_conta_rulaj_per  where ") + p +
               QStringLiteral(" order by conts,conta,moneda,conts_coresp,conta_coresp,data_doc,tip_doc,nr_doc,scv  ");
    if (code == QLatin1String("Fise Sah"))
        return QStringLiteral("select * from view_contab_rulaj_reg_per where ") + p +
               QStringLiteral(" order by conts,conta,moneda,conts_coresp,conta_coresp,data_doc,tip_doc,nr_doc  ");
    if (code == QLatin1String("ContabLChVen") || code == QLatin1String("ContabLChVenPer")) return kChVen;
    if (code == QLatin1String("SoldChVen")) return kSoldChVen;
    if (code == QLatin1String("SoldChVenCentralizat")) return kSoldChVenC;
    if (code == QLatin1String("SoldChVenCont")) return withCondition(kSoldChVenCont, p, QStringLiteral("{W}"));
    if (code == QLatin1String("SoldDocAnticipateCont"))
        return withCondition(kSoldDocAnticipateCont, p, QStringLiteral("{W}"));
    if (code == QLatin1String("ListaCheltuieliD")) return kChelt;
    if (code == QLatin1String("ListaCheltuieliC")) return kCheltSum;
    if (code == QLatin1String("LBalChVenAnticipate")) return kChAnticipate;
    return QString();
}

// A commission of 119 with TVAInclus gives 119 / 1.19 * 0.84 = 84.00 net at rate 19; with SDD or
// SFDD a commission of 100 gives 84.00 at rate 0. A line with no treatment uses its own proc_tva.
// Any other treatment, or neither value, leaves rate and net null, while a missing commission
// under a known treatment counts as 0.
QString TfrmListeContabilePer_nou::commissionSql() { return kComisionEmitenti; }

// Widens any day to the start of its month: 10 March 2024 gives 1 March 2024 00:00. An invalid
// date stays invalid and is bound as null by orNull.
QDateTime TfrmListeContabilePer_nou::holdingStart(const QDate& d1) {
    if (!d1.isValid()) return QDateTime();
    return QDate(d1.year(), d1.month(), 1).startOfDay();
}

// 20 March 2024 gives 30 March 2024 23:59:59.999: the last moment of 31 March, less one day.
// Stepping back from the first of the next month takes care of month lengths and leap years.
QDateTime TfrmListeContabilePer_nou::holdingEnd(const QDate& d2) {
    if (!d2.isValid()) return QDateTime();
    // the last moment of the month, minus one day
    const QDateTime lastMoment = QDate(d2.year(), d2.month(), 1).addMonths(1).startOfDay().addMSecs(-1);
    return lastMoment.addDays(-1);
}

// For com_int with the orders A and B the text is " (com_int=:com_int_1 or com_int=:com_int_2 )",
// with the pairs com_int_1 = A and com_int_2 = B to bind. The column goes into the text as it is,
// so it must be a fixed name; the order values stay out of the text.
TfrmListeContabilePer_nou::OrderCondition TfrmListeContabilePer_nou::orderCondition(const QString& column,
                                                                                      const QStringList& orders) {
    OrderCondition c;
    if (orders.isEmpty()) {
        // No order picked means no restriction, not an empty report.
        c.text = QStringLiteral(" true");
        return c;
    }
    c.text = QStringLiteral(" (");
    for (int i = 0; i < orders.size(); ++i) {
        const QString name = column + QLatin1Char('_') + QString::number(i + 1);
        c.text += (i == 0 ? QString() : QStringLiteral(" or ")) + column + QStringLiteral("=:") + name;
        c.params << qMakePair(name, orders[i]);
    }
    // The brackets keep the "or" list together where a template puts "and" before {P}.
    c.text += QStringLiteral(" )");
    return c;
}

QStringList TfrmListeContabilePer_nou::selectedOrders() const {
    QStringList out;
    kvo::db::Query* ds = cxGrid1->dataset();
    // The grid keeps its dataset from an earlier code, so a hidden grid must count as no
    // selection. isHidden looks at the grid's own flag, whereas isVisible would also be false
    // while the dialog itself is not shown.
    if (!ds || !ds->isActive() || cxGrid1->isHidden()) return out;
    const int col = ds->fieldIndex(ds == &dscom_int_sup ? QStringLiteral("com_int_sup") : QStringLiteral("com_int"));
    if (col < 0) return out;
    for (int phys : cxGrid1->selectedPhysicalRows()) out << ds->valueAt(phys, col).toString();
    return out;
}

// Sets the dialog up for the current code and answers whether it may stay open; showEvent closes
// it on false. It runs at each showing, so what one code hides or presets must be put back for the
// next.
bool TfrmListeContabilePer_nou::formShow() {
    const QString code = kvo::currentReportCode();
    setDateOf(cxDateEdit1, dayOf(kvo::ledgerStartDate));
    setDateOf(cxDateEdit2, dayOf(kvo::workingPeriodEnd));
    // Presets the last 30 days in place of the ledger dates: on 31 March this gives 1 March to 31
    // March.
    if (code == QLatin1String("ComisionEmitenti")) {
        const QDate today = QDate::currentDate();
        setDateOf(cxDateEdit2, today);
        setDateOf(cxDateEdit1, today.addDays(-30));
    }
    ChbIntern->setVisible(code == QLatin1String("DecontTurismVC"));
    chbxls->setVisible(true);
    // The list names the codes without the account box, so a code left out of it shows the box,
    // and so would a new one.
    chcont->setVisible(!is(code, {"ListRegJn", "ListRegJn_Det", "NoteContabile", "DecontTurismC", "DecontTurismDet",
                                  "DecontTurismSup", "VerifDecontTurism", "DecontTurismVC", "DecontTurismTK",
                                  "ComisionEmitenti", "VerifDecontCrono", "ContabLChVen", "ContabLChVenPer",
                                  "SoldChVen", "SoldChVenCentralizat", "ListaCheltuieliD", "ListaCheltuieliC",
                                  "ChVenTurismPer", "LBalChVenAnticipate"}));

    const bool orders = is(code, {"DecontTurismDet", "DecontTurismVC", "DecontTurismSup"});
    cxGrid1->setVisible(orders);
    lblComanda->setVisible(orders);
    if (orders) {
        // DecontTurismSup picks superior orders, so its list and later its condition column are
        // com_int_sup; selectedOrders tells the two lists apart by the dataset's address.
        kvo::db::Query& ds = code == QLatin1String("DecontTurismSup") ? dscom_int_sup : dscom_int;
        // The grid lets go of its dataset before the list is closed and takes it again once the
        // list is open. Reopening rereads the orders, and detaching also drops the list of the
        // previous code.
        cxGrid1->setDataset(nullptr);
        ds.close();
        ds.open();
        cxGrid1->setDataset(&ds);
        if (&ds == &dscom_int_sup && ds.isEmpty()) {
            kvo::screens::showMessage(QStringLiteral("Nu aveti declarate comenzi superioare!"));
            return false;
        }
    }

    const bool four = code == QLatin1String("ContabLChVen");
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(cxDateEdit3),
                       static_cast<QWidget*>(Label6), static_cast<QWidget*>(cxDateEdit4)})
        w->setVisible(four);
    // Shown again here because an earlier showing for one of the balances below may have hidden
    // the start date.
    Label1->setVisible(true);
    cxDateEdit1->setVisible(true);
    Label2->setVisible(true);
    cxDateEdit2->setVisible(true);
    if (four) {
        setDateOf(cxDateEdit3, dayOf(kvo::ledgerStartDate));
        setDateOf(cxDateEdit4, dayOf(kvo::workingPeriodEnd));
    }
    if (is(code, {"SoldChVen", "SoldChVenCont", "SoldChVenCentralizat"})) {
        Label1->setVisible(false);
        cxDateEdit1->setVisible(false);
    }
    if (code == QLatin1String("ReportingVCCcAct")) {
        const int year = QDate::currentDate().year();
        setDateOf(cxDateEdit1, QDate(year, 1, 1));
        setDateOf(cxDateEdit2, QDate(year, 12, 31));
    }
    return true;
}

void TfrmListeContabilePer_nou::showEvent(QShowEvent* event) {
    kvo::ReportParameterScreen::showEvent(event);
    // Stays false when formShow throws, so a database error closes the dialog after its message
    // just as a false answer does.
    bool ok = false;
    try {
        ok = formShow();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
    // A zero timer leaves the closing to the event loop, after this show event has finished;
    // rejecting inside the event would hide the dialog while it is still being shown.
    if (!ok) QTimer::singleShot(0, this, &QDialog::reject);
}

void TfrmListeContabilePer_nou::done(int result) {
    dsview_contab_fisa_cont.close();
    dseu.close();
    kvo::ReportParameterScreen::done(result);
}

kvo::report::ReportProject* TfrmListeContabilePer_nou::projectOf(const QString& code) {
    const CodeRow* r = findCode(code);
    if (!r) return nullptr;
    switch (r->proj) {
    case Proj::RegJurnal: return &Rv_Registru_Jurnal;
    case Proj::NoteC: return &Rv_NoteContabilePer;
    case Proj::Fise: return &Rv_Fise_Analitice;
    case Proj::Sah: return &Rv_Fisa_Sah;
    case Proj::Turism: return &Rv_DecontTurism;
    case Proj::Reporting: return &Rv_ReportingTurism;
    }
    return nullptr;
}

// Must name the dataset that the page of the code reads, because okAction puts the text on it and
// exports from it. Several codes share one, such as the four that use dsSoldChVen, so the text is
// set anew at each run.
kvo::db::Query* TfrmListeContabilePer_nou::datasetOf(const QString& code) {
    if (code == QLatin1String("ListRegJn")) return &dsView_contab_rulaj_per;
    if (code == QLatin1String("ListRegJnHold")) return &dsRegJurnalHolding;
    if (code == QLatin1String("ListRegJn_Det")) return &dsreg_jurnal;
    if (code == QLatin1String("NoteContabile")) return &dsdoc_contareper;
    if (code == QLatin1String("VerifDecontTurism")) return &dsDecontTurismVerif;
    // the page of "DecontTurismTK" prints dsdecontTurismTK: that is what it exports too
    if (code == QLatin1String("DecontTurismTK")) return &dsdecontTurismTK;
    if (is(code, {"DecontTurismDet", "DecontTurismSup", "VerifDecontCrono", "DecontTurismVC"})) return &dsDecontTurism;
    if (code == QLatin1String("DecontTurismRegulaSpec")) return &dsDecontTurismRegulaSpec;
    if (code == QLatin1String("DecontTurismC")) return &dsDecontTurismSum;
    if (code == QLatin1String("ChVenTurismPer")) return &dsChVenTurism;
    if (code == QLatin1String("ReportingVCCcAct")) return &dsReportingVC;
    if (code == QLatin1String("ComisionEmitenti")) return &dsComisionEmitenti;
    if (is(code, {"FiseAnalitice", "FiseAnaliticeFSPg"})) return &dsview_contab_fisa_cont;
    if (code == QLatin1String("FiseSahCentralizate")) return &dssahrulaj;
    if (code == QLatin1String("Fise Sah")) return &dsview_contab_rulaj_reg_per;
    if (is(code, {"ContabLChVen", "ContabLChVenPer"})) return &dsChVen;
    if (is(code, {"SoldChVen", "SoldChVenCentralizat", "SoldChVenCont", "SoldDocAnticipateCont"})) return &dsSoldChVen;
    if (code == QLatin1String("ListaCheltuieliD")) return &dschelt;
    if (code == QLatin1String("ListaCheltuieliC")) return &dschelt_sum;
    if (code == QLatin1String("LBalChVenAnticipate")) return &dscheltanticipate;
    return nullptr;
}

void TfrmListeContabilePer_nou::filtersOff() {
    // These are the datasets accountSheets hands to the selector, hence the ones that can carry a
    // filter over from an earlier run.
    for (kvo::db::Query* q : {&dsview_contab_fisa_cont, &dssah_incep, &dssahrulaj, &dsview_contab_rulaj_reg_per}) {
        q->setFiltered(false);
        q->setFilter(QString());
    }
}

// Covers what okAction opens, the company and period rows included. dscom_int and dscom_int_sup
// are not in the list, because the grid still shows them after a run.
void TfrmListeContabilePer_nou::closeDatasets() {
    for (kvo::db::Query* q :
         {&dsView_contab_rulaj_per, &dsRegJurnalHolding, &dsreg_jurnal, &dsdoc_contareper, &dsview_contab_fisa_cont,
          &dssah_incep, &dssahrulaj, &dsview_contab_rulaj_reg_per, &dsChVen, &dsSoldChVen, &dschelt, &dschelt_sum,
          &dscheltanticipate, &dsDecontTurism, &dsDecontTurismVerif, &dsDecontTurismSum, &dsdecontTurismTK,
          &dsDecontTurismRegulaSpec, &dsChVenTurism, &dsReportingVC, &dsComisionEmitenti, &dseu, &dsdata_list})
        q->close();
}

// The WHERE text of the balances by account: "where true ", and the ticked
// accounts when the tick list was offered and accepted.
QString TfrmListeContabilePer_nou::soldChVenWhere(const QString& code) {
    // Three results: empty when the account box is off, so {W} vanishes; "where true " when the
    // tick list is cancelled, which keeps all accounts; and that plus the ticked accounts when it
    // is accepted.
    QString w;
    if (!chcont->isChecked()) return w;
    w = QStringLiteral("where true ");
    TfrmContsConta_Select* tick = frmContsConta_Select();
    tick->prepare(code == QLatin1String("SoldDocAnticipateCont") ? kTickList408 : kTickList471);
    int result = QDialog::Rejected;
    {
        kvo::screens::CursorPause pause;  // the operator ticks: not under the report's hourglass
        // Runs before okAction enters the period guard, so the guarded write and read do not wait
        // on the operator.
        result = tick->exec();
    }
    if (result == QDialog::Accepted) w += QStringLiteral(" ") + QStringLiteral("and ") + kTickedAccounts;
    return w;
}

void TfrmListeContabilePer_nou::accountSheets(const QString& code) {
    // The code must be one of the four sheet codes: the last branch takes whatever is left as
    // "Fise Sah", and projectOf must have a project for it.
    kvo::report::ReportProject& project = *projectOf(code);
    QList<kvo::db::Query*> datasets;
    if (is(code, {"FiseAnalitice", "FiseAnaliticeFSPg"})) datasets = {&dsview_contab_fisa_cont};
    else if (code == QLatin1String("FiseSahCentralizate")) datasets = {&dssah_incep, &dssahrulaj};
    else datasets = {&dssah_incep, &dsview_contab_rulaj_reg_per};
    // The Sah codes pass the opening balances together with the movements, so that a chosen
    // account can narrow both alike. The datasets are already open at this point; the page to
    // print comes from the selector through the callback.
    kvo::showAccountSelector(QStringLiteral("frmConta_select"),
                             kvo::accounting::selectorCaller(this, datasets, [&project](const QString& page) {
                                 project.executeReport(page);
                             }));
}

void TfrmListeContabilePer_nou::okAction() {
    const QString code = kvo::currentReportCode();
    const CodeRow* row = findCode(code);

    // a selection of an earlier run never restricts this one
    closeDatasets();
    filtersOff();

    // A neutral condition, so that the texts with "where" or "and" before it stay valid for codes
    // without an order choice.
    QString p = QStringLiteral("true");
    OrderCondition orders;
    if (usesOrderCondition(code)) {
        orders = orderCondition(code == QLatin1String("DecontTurismSup") ? QStringLiteral("com_int_sup")
                                                                          : QStringLiteral("com_int"),
                                selectedOrders());
        p = orders.text;
    }
    QString sql = sqlOf(code, p, chbxls->isChecked());
    if (code == QLatin1String("DecontTurismVC") && ChbIntern->isChecked())
        sql = sqlOf(QStringLiteral("DecontTurismVC intern"), p);
    // The text made above holds "true" where {W} needs a clause or nothing, so for these two codes
    // it must be replaced before the run. This call may open the tick list.
    if (is(code, {"SoldChVenCont", "SoldDocAnticipateCont"})) sql = sqlOf(code, soldChVenWhere(code));

    const QDate d1 = startDate();
    const QDate d2 = endDate();
    const kvo::PeriodRow period = periodOf(code, d1, d2, dateOf(cxDateEdit3), dateOf(cxDateEdit4));
    kvo::db::Query* ds = row ? datasetOf(code) : nullptr;
    const bool sheets = is(code, {"FiseAnalitice", "FiseAnaliticeFSPg", "FiseSahCentralizate", "Fise Sah"});

    // The rows are opened inside the callback so that the views see the period just written; a
    // dataset opened before it could hold the rows of another period.
    dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, period, [&] {
        dsdata_list.open();
        dseu.open();
        if (!ds) return;
        ds->setSql(sql);
        for (const auto& [name, value] : orders.params) ds->setParam(name, value);
        if (code == QLatin1String("ListRegJnHold")) {
            ds->setParam(QStringLiteral("gl_schema"), kvo::databaseName);
            // The group journal takes whole months: 10 to 20 March is sent as 1 March 00:00 to 30
            // March 23:59:59.999. The codes below bind the exact days entered.
            ds->setParam(QStringLiteral("data_incep"), orNull(holdingStart(d1)));
            ds->setParam(QStringLiteral("data_sf"), orNull(holdingEnd(d2)));
        } else if (is(code, {"ListRegJn_Det", "NoteContabile"})) {
            ds->setParam(QStringLiteral("data_incep"), orNull(d1));
            ds->setParam(QStringLiteral("data_sf"), orNull(d2));
        } else if (code == QLatin1String("ComisionEmitenti")) {
            ds->setParam(QStringLiteral("pdata_incep"), orNull(d1));
            ds->setParam(QStringLiteral("pdata_sf"), orNull(d2));
        }
        // The Sah pages need the opening balances besides the movements; both are opened in the
        // same guarded read so that they belong to one period.
        if (is(code, {"FiseSahCentralizate", "Fise Sah"})) {
            dssah_incep.setSql(sqlOf(QStringLiteral("Fise Sah sold"), p));
            dssah_incep.open();
        }
        ds->open();
        // The summary also opens its detail lines, which the report projects know as RDSchelt. An
        // export still takes the sums alone, as ds is dschelt_sum.
        if (code == QLatin1String("ListaCheltuieliC")) {
            dschelt.setSql(kChelt);
            dschelt.open();
        }
    });
    if (!row) return;
    kvo::report::ReportProject& project = *projectOf(code);

    if (sheets) {
        // The account box wins over the Excel box: with both ticked the selector opens and the
        // direct export below is passed over.
        if (chcont->isChecked()) {
            accountSheets(code);
        } else if (chbxls->isChecked()) {
            // For the Sah codes the workbook holds the movements; the opening balances in
            // dssah_incep are not exported.
            exportToExcel(*ds);
        } else {
            filtersOff();
            // "Fise Sah" prints two pages here, Fisa_Sah_Reg and then Report1; the other sheet
            // codes print one.
            for (const QString& page : row->pages) project.executeReport(page);
        }
        closeDatasets();
        return;
    }

    if (code == QLatin1String("ComisionEmitenti")) {
        // the suite's short date
        project.setParam(QStringLiteral("pdata_incep"), d1.toString(QStringLiteral("dd.MM.yyyy")));
        // These are report parameters for the page, apart from the query parameters of the same
        // names bound above. An invalid date gives an empty text.
        project.setParam(QStringLiteral("pdata_sf"), d2.toString(QStringLiteral("dd.MM.yyyy")));
    }
    if (row->exp != Exp::No && chbxls->isChecked()) {
        exportToExcel(*ds);
        if (row->exp == Exp::YesEnds) return;  // the run ends with the export
    } else {
        for (const QString& page : row->pages) project.executeReport(page);
    }
    closeDatasets();
}
