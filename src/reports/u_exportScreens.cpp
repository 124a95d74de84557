// The Excel-export screens of the new launcher: one descriptor row each.
// The SQL texts come first, then the table, then the registration of every
// row under its key (the launcher opens them by that key).
#include "reports/u_exportScreen.h"

#include "core/screens/u_screens.h"

namespace kvo::reports {

namespace {

using kvo::grid::GridColumn;
using kvo::grid::SummaryItem;

// ---------------------------------------------------------------- SQL texts

// The company row as one joined table.
const QString kEu = QStringLiteral(" cross join (select eu, adresa, cod_cci from eu limit 1) eu ");

// Reads the supplier half of view_balanta_avans; kSqlBalCuAvDet reads the 'Clienti' half of the
// same view. The text names no date, so the rows depend on the period that the screen writes
// before the read.
const QStringList kSqlFurnBalAvans = {
    QStringLiteral("select v.* from view_balanta_avans v"),
    QStringLiteral("where clientfurnizor='Furnizori'"),
    QStringLiteral("order by moneda, conts_avans, conta_avans, partener, data_doc, tip_doc, nr_doc,"),
    QStringLiteral(" data_doc_com, tip_doc_com, nr_doc_com"),
};

// Built from the inside out: k lists the accounts, s adds names and opening balances, y joins the
// postings and repeats the account's totals on each posting row, x nets them, and the outer select
// splits the closing balance by sign. With sold_db 100, sold_cr null, rulaj_db 30 and rulaj_cr
// 150, sold_i is 100, rulaj is -120 and sold_f is -20, so sold_db_f is 0 and sold_cr_f is 20. An
// account without postings keeps one row with empty document fields. Adding up the repeated totals
// in the grid would count them once per posting.
const QStringList kSqlContaSoldPerIncep = {
    QStringLiteral("select x.*, x.sold_i + x.rulaj as sold_f, x.sold_lei_i + x.rulaj_lei as sold_lei_f,"),
    QStringLiteral(" case when x.sold_i + x.rulaj >= 0 then x.sold_i + x.rulaj else 0 end as sold_db_f,"),
    QStringLiteral(" case when x.sold_i + x.rulaj >= 0 then 0 else -(x.sold_i + x.rulaj) end as sold_cr_f,"),
    QStringLiteral(" case when x.sold_lei_i + x.rulaj_lei >= 0 then x.sold_lei_i + x.rulaj_lei else 0 end as sold_db_lei_f,"),
    QStringLiteral(" case when x.sold_lei_i + x.rulaj_lei >= 0 then 0 else -(x.sold_lei_i + x.rulaj_lei) end as sold_cr_lei_f"),
    QStringLiteral("from (select y.*, y.rulaj_db - y.rulaj_cr as rulaj, y.rulaj_db_lei - y.rulaj_cr_lei as rulaj_lei,"),
    QStringLiteral("  coalesce(y.sold_db,0) - coalesce(y.sold_cr,0) as sold_i,"),
    QStringLiteral("  coalesce(y.sold_db_lei,0) - coalesce(y.sold_cr_lei,0) as sold_lei_i"),
    QStringLiteral(" from (select s.conts, s.conta, s.den_conta, s.moneda, s.sold_db, s.sold_cr, s.sold_db_lei, s.sold_cr_lei,"),
    QStringLiteral("   r.data_reg_jurnal, r.data_doc, r.tip_doc, r.nr_doc, r.scv, r.explicatie, r.conts_coresp, r.conta_coresp,"),
    QStringLiteral("   r.rulaj_db as valoare_db, r.rulaj_cr as valoare_cr, r.rulaj_db_lei as valoare_db_lei,"),
    QStringLiteral("   r.rulaj_cr_lei as valoare_cr_lei, d.partener, p.da_nu_holding,"),
    QStringLiteral("   sum(coalesce(r.rulaj_db,0)) over (partition by s.conts, s.conta) as rulaj_db,"),
    QStringLiteral("   sum(coalesce(r.rulaj_cr,0)) over (partition by s.conts, s.conta) as rulaj_cr,"),
    QStringLiteral("   sum(coalesce(r.rulaj_db_lei,0)) over (partition by s.conts, s.conta) as rulaj_db_lei,"),
    QStringLiteral("   sum(coalesce(r.rulaj_cr_lei,0)) over (partition by s.conts, s.conta) as rulaj_cr_lei,"),
    QStringLiteral("   sum(coalesce(r.rulaj_db,0)) over (partition by s.conts, s.conta, r.data_reg_jurnal) as rulaj_db_luna,"),
    QStringLiteral("   sum(coalesce(r.rulaj_cr,0)) over (partition by s.conts, s.conta, r.data_reg_jurnal) as rulaj_cr_luna,"),
    QStringLiteral("   sum(coalesce(r.rulaj_db_lei,0)) over (partition by s.conts, s.conta, r.data_reg_jurnal) as rulaj_db_luna_lei,"),
    QStringLiteral("   sum(coalesce(r.rulaj_cr_lei,0)) over (partition by s.conts, s.conta, r.data_reg_jurnal) as rulaj_cr_luna_lei"),
    // every account with an opening balance or a posting in the period
    QStringLiteral("  from (select k.conts, k.conta, coalesce(o.den_conta, a.den_conta) as den_conta,"),
    QStringLiteral("    coalesce(o.moneda, a.moneda, 'Lei') as moneda, o.sold_db, o.sold_cr, o.sold_db_lei, o.sold_cr_lei"),
    QStringLiteral("   from (select conts, conta from view_conta_sold_per_incep"),
    QStringLiteral("         union select conts, conta from view_conta_rulaj_per) k"),
    QStringLiteral("   left join view_conta_sold_per_incep o on o.conts = k.conts and o.conta = k.conta"),
    QStringLiteral("   left join conta a on a.conts = k.conts and a.conta = k.conta"),
    QStringLiteral("   where k.conts ilike :pContS) s"),
    QStringLiteral("  left join view_contab_rulaj_reg_per r on r.conts = s.conts and r.conta = s.conta"),
    QStringLiteral("  left join doc d on d.data_doc = r.data_doc and d.tip_doc = r.tip_doc and d.nr_doc = r.nr_doc"),
    QStringLiteral("  left join partener p on p.partener = d.partener) y) x"),
    QStringLiteral("order by conts, conta, moneda, data_reg_jurnal, data_doc, tip_doc, nr_doc"),
};

// The subtotals come ready from the view here, while cumulatGrupSql has to compute them again over
// its groups. A text that names :pContS needs accountPrefix set in its descriptor, because that
// box supplies the value; comparing with a null parameter would match no row.
const QStringList kSqlBalAnTotaluri = {
    QStringLiteral("select * from view_contab_balanta_analitica_totaluri_s_c_t"),
    QStringLiteral("where conts ilike :pContS"),
    QStringLiteral("order by conts, conta"),
};

// The amount columns of the analytic balance, summed per group account,
// with the balance's subtotal columns computed again over the group
// accounts: per synthetic account (_s), per class (_c) and in all (_t).
QStringList cumulatGrupSql() {
    // These ten amounts become the summed columns of the inner select. They keep the view's own
    // names as aliases, so the subtotals can refer to them through g. A subtotal based on an
    // amount that is absent from this list would make the statement fail.
    const QStringList amounts = {
        QStringLiteral("sold_db_init_lei"),  QStringLiteral("sold_cr_init_lei"),   QStringLiteral("rulaj_db_lei"),
        QStringLiteral("rulaj_cr_lei"),      QStringLiteral("total_rulaj_db_lei"), QStringLiteral("total_rulaj_cr_lei"),
        QStringLiteral("total_sume_db_lei"), QStringLiteral("total_sume_cr_lei"),  QStringLiteral("sold_db_lei_recalc"),
        QStringLiteral("sold_cr_lei_recalc"),
    };
    QStringList sums;
    // One argument fills both %1 marks: rulaj_db_lei gives sum(coalesce(v.rulaj_db_lei,0)) as
    // rulaj_db_lei. The coalesce makes a group whose amounts are all null show 0 instead of null.
    for (const QString& a : amounts) sums << QStringLiteral(" sum(coalesce(v.%1,0)) as %1").arg(a);
    // the subtotal columns of the balance and the amount each one sums
    const QList<QPair<QString, QString>> subtotals = {
        {QStringLiteral("sold_db_init_lei"), QStringLiteral("sold_db_init_lei")},
        {QStringLiteral("sold_cr_init_lei"), QStringLiteral("sold_cr_init_lei")},
        {QStringLiteral("rulaj_db_lei"), QStringLiteral("rulaj_db_lei")},
        {QStringLiteral("rulaj_cr_lei"), QStringLiteral("rulaj_cr_lei")},
        {QStringLiteral("total_sume_db_lei"), QStringLiteral("total_sume_db_lei")},
        {QStringLiteral("total_sume_cr_lei"), QStringLiteral("total_sume_cr_lei")},
        {QStringLiteral("sold_db_lei"), QStringLiteral("sold_db_lei_recalc")},
        {QStringLiteral("sold_cr_lei"), QStringLiteral("sold_cr_lei_recalc")},
    };
    QStringList totals;
    // The eight pairs give 24 window columns, three for each pair. The pair sold_db_lei and
    // sold_db_lei_recalc yields sums of g.sold_db_lei_recalc named sold_db_lei_s, sold_db_lei_c
    // and sold_db_lei_t. The class is the first character of the account, so 401 and 411 both
    // count in class 4. The sums run over rows that are already grouped, so they total the group
    // accounts and not their members.
    for (const auto& [name, amount] : subtotals)
        totals << QStringLiteral(" sum(g.%2) over (partition by g.conts) as %1_s,"
                                 " sum(g.%2) over (partition by substr(g.conts, 1, 1)) as %1_c,"
                                 " sum(g.%2) over () as %1_t")
                      .arg(name, amount);
    // The alias g has two meanings: inside the subquery it is the conta row of the group account,
    // outside it is the whole grouped result. An account without a group falls back through
    // coalesce to its own code and name and stays as it is. The prefix is tested on v.conts, the
    // member's code, before grouping. A new plain column in the inner select must also go into its
    // group by, or the statement fails.
    return {
        QStringLiteral("select g.*,") + totals.join(QLatin1Char(',')) + QStringLiteral(" from ("),
        QStringLiteral("select coalesce(conta.conts_grup, v.conts) as conts, coalesce(conta.conta_grup, v.conta) as conta,"),
        QStringLiteral(" v.clasa, v.data_incep_bal, coalesce(g.den_conta, v.den_conta) as den_conta, v.den_conts,"),
        QStringLiteral(" v.cod_cci, v.eu, v.adresa, v.reg_comert_jud, v.reg_comert_nr, v.reg_comert_data,"),
        sums.join(QLatin1Char(',')),
        QStringLiteral("from view_contab_balanta_analitica_totaluri_s_c_t v"),
        QStringLiteral("left join conta on conta.conts = v.conts and conta.conta = v.conta"),
        QStringLiteral("left join conta g on g.conts = conta.conts_grup and g.conta = conta.conta_grup"),
        QStringLiteral("where v.conts ilike :pContS"),
        QStringLiteral("group by coalesce(conta.conts_grup, v.conts), coalesce(conta.conta_grup, v.conta), v.clasa,"),
        QStringLiteral(" v.data_incep_bal, coalesce(g.den_conta, v.den_conta), v.den_conts, v.cod_cci, v.eu, v.adresa,"),
        QStringLiteral(" v.reg_comert_jud, v.reg_comert_nr, v.reg_comert_data) g"),
        QStringLiteral("order by g.conts, g.conta"),
    };
}

// The case yields true or null, so a false or null urm_incasare drops the row. The remainder is
// rounded to two decimals before the test: 0.50 is left out, 0.51 stays, and so does -3.00,
// because abs keeps overpaid documents too. The Centr screens read the same view without this
// limit on the remainder.
const QStringList kSqlDocComRest = {
    QStringLiteral("select moneda, conts_doc, conta_doc, nr_doc, data_doc, partener, val_mon, rest_mon_com,"),
    QStringLiteral(" nr_zile_scadenta_intirz, data_sf, data_sf_f, data_scadenta, com_int"),
    QStringLiteral("from view_doc_com_rest"),
    QStringLiteral("where case when urm_incasare then true end and abs(cast(rest_mon_com as numeric(18,2))) >0.5"),
    QStringLiteral("order by moneda, conts_doc, conta_doc, partener, data_doc, nr_doc"),
};

// kEu adds columns but no extra rows, since its subquery is limited to one row; if the table eu
// were empty, the cross join would leave the result empty too. Its text begins and ends with a
// space, so it can be appended directly to the from line. This journal takes the rows where
// da_nu_tva_la_incasare is true and the other purchase journals take those where it is false; a
// null value appears in neither.
const QStringList kSqlJurnalCumpPlati = {
    QStringLiteral("select v.*, eu.eu, eu.adresa as adresa_eu, eu.cod_cci as cod_cci_eu,"),
    QStringLiteral(" row_number() over (order by v.tip_jurnal_c, v.tip_deductibilitate, v.data_doc, v.nr_doc) as nr_crt"),
    QStringLiteral("from view_jurnal_cump_plati v") + kEu,
    QStringLiteral("where da_nu_tva_la_incasare"),
    QStringLiteral("order by v.tip_jurnal_c, coalesce(v.gr_proc_tva,0), v.tip_deductibilitate, v.data_doc, v.nr_doc,"),
    QStringLiteral(" v.nr_doc_fin desc"),
};

// Each entry serves both as the column read from the view and as the tail of the total's alias.
// Every view passed through journalTotals must therefore have all these columns, and adding a name
// here changes the three journals that use it.
const QStringList kJournalAmounts = {
    QStringLiteral("val_doc"),
    QStringLiteral("val_baza_mare"),
    QStringLiteral("val_tva_mare"),
    QStringLiteral("val_baza_mica"),
    QStringLiteral("val_tva_mica"),
    QStringLiteral("val_baza_mai_mica"),
    QStringLiteral("val_tva_mai_mica"),
    QStringLiteral("val_neimp_tara_import"),
    QStringLiteral("neimpozabile"),
    QStringLiteral("val_baza_intracomunitara"),
    QStringLiteral("val_tva_intracomunitara"),
    QStringLiteral("val_neimp_intracomunitara"),
    QStringLiteral("val_baza_intracomunitara_servicii"),
    QStringLiteral("val_tva_intracomunitara_servicii"),
    QStringLiteral("val_baza_taxa_inversa"),
    QStringLiteral("val_tva_taxa_inversa"),
};

// The journal totals of the sixteen amounts: per work point (when
// `perWorkPoint`) and per work point and journal type `typeColumn`.
QString journalTotals(const QString& typeColumn, bool perWorkPoint, const QString& valDocSuffix = QString()) {
    // Returns the window sums as one piece of a select list. With perWorkPoint there are two sums
    // per amount, 32 in all, without it 16. They are window sums and not a group by, so the
    // journal keeps its document rows and repeats the totals on each of them.
    QStringList out;
    for (const QString& a : kJournalAmounts) {
        // The suffix touches val_doc alone, and only in the alias. With "_int" the total is named
        // sum_pl_val_doc_int, which leaves the name sum_pl_val_doc free for the outer select of
        // jurnalCumpPLCercSql.
        const QString name = a == QLatin1String("val_doc") ? a + valDocSuffix : a;
        if (perWorkPoint)
            out << QStringLiteral(" sum(v.%1) over (partition by v.eu_punct_lucru) as sum_pl_%2").arg(a, name);
        // The four arguments are replaced in one pass, so text inserted for one mark is not
        // searched for the others. For val_tva_mare and tip_jurnal_c with work points, this gives
        // sum(v.val_tva_mare) over (partition by v.eu_punct_lucru, v.tip_jurnal_c) as
        // sum_tip_val_tva_mare. Without work points the partition is v.tip_jurnal_c alone.
        out << QStringLiteral(" sum(v.%1) over (partition by %3v.%4) as sum_tip_%2")
                   .arg(a, name, perWorkPoint ? QStringLiteral("v.eu_punct_lucru, ") : QString(), typeColumn);
    }
    // There is no comma after the last column, so the line before this piece has to end in one and
    // "from" can follow directly. A column added after it in a caller needs its own leading comma.
    return out.join(QLatin1Char(','));
}

// nr_crt counts through the whole result and does not restart at a new work point or journal type.
// Its window uses the same three columns as the final order by, and the two should be changed
// together so that the numbers follow the rows. Documents that tie on all three have no fixed
// order among themselves.
QStringList jurnalCumpPLSql() {
    return {
        QStringLiteral("select v.*, eu.eu,"),
        QStringLiteral(" row_number() over (order by v.eu_punct_lucru, v.tip_jurnal_c, v.data_doc) as nr_crt,"),
        journalTotals(QStringLiteral("tip_jurnal_c"), true),
        QStringLiteral("from view_jurnal_cump2007 v") + kEu,
        QStringLiteral("where not v.da_nu_tva_la_incasare"),
        QStringLiteral("order by v.eu_punct_lucru, v.tip_jurnal_c, v.data_doc"),
    };
}

// Here the numbering restarts at 1 for each tip_jurnal_c, because the window is partitioned by it.
// The work points are merged, so journalTotals is called without them and the sum_pl columns do
// not exist in this result.
QStringList jurnalCumpCumulatSql() {
    return {
        QStringLiteral("select v.*, eu.eu,"),
        QStringLiteral(" row_number() over (partition by v.tip_jurnal_c order by v.data_doc, v.nr_doc) as nr_crt,"),
        journalTotals(QStringLiteral("tip_jurnal_c"), false),
        QStringLiteral("from view_jurnal_cump2007 v") + kEu,
        QStringLiteral("where not v.da_nu_tva_la_incasare"),
        QStringLiteral("order by v.tip_jurnal_c, v.data_doc"),
    };
}

// Needs two levels, because a select cannot use its own window aliases in another expression. The
// inner query t computes the totals and the outer one adds the tva_taxa_inversa amount to the
// document value: a val_doc of 1000 with val_tva_taxa_inversa 190 gives a val_doc_calc of 1190,
// and a missing amount counts as 0 there. Grouping and numbering follow tip_jurnal_ovelt instead
// of tip_jurnal_c.
QStringList jurnalCumpPLCercSql() {
    return {
        QStringLiteral("select t.*, cast(t.sum_pl_val_doc_int + t.sum_pl_val_tva_taxa_inversa as double precision) as sum_pl_val_doc,"),
        QStringLiteral(" cast(t.sum_tip_val_doc_int + t.sum_tip_val_tva_taxa_inversa as double precision) as sum_tip_val_doc,"),
        QStringLiteral(" cast(t.val_doc + coalesce(t.val_tva_taxa_inversa::double precision,0) as double precision) as val_doc_calc"),
        QStringLiteral("from (select v.*, eu.eu,"),
        QStringLiteral(" row_number() over (order by v.eu_punct_lucru, v.tip_jurnal_ovelt, v.data_doc) as nr_crt,"),
        journalTotals(QStringLiteral("tip_jurnal_ovelt"), true, QStringLiteral("_int")),
        QStringLiteral(" from view_jurnal_cump_plati_cercetare v") + kEu,
        QStringLiteral(" where not v.da_nu_tva_la_incasare) t"),
        QStringLiteral("order by t.eu_punct_lucru, t.tip_jurnal_ovelt, t.data_doc, t.nr_doc"),
    };
}

// Lists the AVZ_C notes that have no invoice type, one row per note with its valoarecutva added
// up. The join to doc is only a check on tip_doc_fel: the coalesce lets a note pass when it has no
// doc row or no tip_doc_fel, where a bare not in would give null and drop it.
const QStringList kSqlAvize = {
    QStringLiteral("select v.loc, v.data_doc, v.tip_doc, v.nr_doc, v.partener, v.data_incep, v.data_sf,"),
    QStringLiteral(" sum(v.valoarecutva) as valoare, eu.eu"),
    QStringLiteral("from view_avize v") + kEu,
    QStringLiteral("left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc"),
    QStringLiteral("where case when v.tip_doc_factura is null then true else false end and v.tip_doc = 'AVZ_C'"),
    QStringLiteral(" and coalesce(d.tip_doc_fel, '') not in ('Fara factura')"),
    QStringLiteral("group by v.loc, v.data_doc, v.tip_doc, v.nr_doc, v.partener, v.data_incep, v.data_sf, eu.eu"),
    QStringLiteral("order by v.loc, v.data_doc, v.tip_doc, v.nr_doc, v.partener"),
};

// The text has no filter of its own, so it returns what the view gives for the period set by the
// search. The order goes from warehouse to account to age band, which is the reading order of the
// screen's title.
const QStringList kSqlStocCurent = {
    QStringLiteral("select v.*, eu.eu"),
    QStringLiteral("from view_stoc_la_data_per_vechime_mag_cont v") + kEu,
    QStringLiteral("order by v.magazie_sursa, v.conts_db, v.conta_db, v.per_vechime, v.articol"),
};

// The com_int_sup='CERCETARE' filter is the same one as in fisaCercetareSql, so the balance and
// the two detail lists cover the same orders. Change it in both places together.
const QStringList kSqlBalCercetare = {
    QStringLiteral("select a.*, eu.eu, eu.adresa, eu.cod_cci"),
    QStringLiteral("from abalanta_cercetare_final a") + kEu,
    QStringLiteral("where conts ilike :pContS and com_int_sup='CERCETARE'"),
    QStringLiteral("order by conts, conta"),
};

// One text serves two screens. With regJurnal false it lists postings account by account; with
// true it becomes a register in date order that also carries the company columns and leaves out
// rows with a null reprezentind.
QStringList fisaCercetareSql(bool regJurnal) {
    // Both currency columns are the constant 'Lei', while the document's own currency and rate
    // come separately as moneda_doc and curs_doc. val_moneda_doc is quantity times price, so 4 at
    // 2.50 gives 10, and it is null when either factor is null. The company row is joined in both
    // variants, but its columns are selected only for the register.
    QStringList sql = {
        QStringLiteral("select a.data_incep_luna as data_reg_jurnal, a.com_int, a.com_int_sup, a.data_doc, a.tip_doc,"),
        QStringLiteral(" a.nr_doc, a.scv, a.conts_db, a.conta_db, a.val_db, a.conts_cr, a.conta_cr, a.val_cr,"),
        QStringLiteral(" 'Lei'::varchar(3) as moneda_db, 'Lei'::varchar(3) as moneda_cr, a.partener, a.moneda as moneda_doc,"),
        QStringLiteral(" a.curs as curs_doc, a.articol, a.detaliu_articol, a.cant, a.pret, a.cant * a.pret as val_moneda_doc,"),
        QStringLiteral(" a.proc_tva, a.tip_tratare_tva, a.detaliu_text, a.reprezentind") +
            (regJurnal ? QStringLiteral(", eu.eu, eu.adresa, eu.cod_cci") : QString()),
        QStringLiteral("from abal_cercetare_det a") + kEu,
        QStringLiteral("where conts_db ilike :pContS and com_int_sup='CERCETARE'"),
    };
    // The extra condition starts with "and", so it must come right after the where line, and the
    // order by has to stay the last part of the statement. The account columns lead the sort in
    // the ledger variant and are absent from it in the register.
    if (regJurnal)
        sql << QStringLiteral(" and reprezentind is not null")
            << QStringLiteral("order by data_incep_luna, com_int, com_int_sup, data_doc, tip_doc, nr_doc, scv");
    else
        sql << QStringLiteral("order by conts_db, conta_db, data_incep_luna, com_int, com_int_sup, data_doc, tip_doc,")
            << QStringLiteral(" nr_doc, scv");
    return sql;
}

// luna is the first day of the document's month: a document of 17.03 gets 01.03, which lets the
// grid group by month. The text has no parameter and its descriptor writes no period, so the rows
// follow the period that the reopening puts in force. The left join keeps consumption without a
// known order, with den_comanda empty.
const QStringList kSqlConsumMateriale = {
    QStringLiteral("select eu.eu, date_trunc('month', v.data_doc) as luna, v.magazie_sursa, v.den_magazie, v.data_doc,"),
    QStringLiteral(" v.tip_doc, v.nr_doc, v.articol, v.cod_art, v.um, v.pret, v.cant, v.valoare_stoc, v.ie,"),
    QStringLiteral(" v.eu_punct_lucru, v.partener, v.com_int, v.loc, v.scv, v.conts_db, v.conta_db, v.conts_cr,"),
    QStringLiteral(" v.conta_cr, v.gr_chelt_ven_postc, v.data_incep, v.data_sf, c.den_comanda"),
    QStringLiteral("from view_stoc_misc v") + kEu,
    QStringLiteral("left join com_int c on c.com_int = v.com_int"),
    QStringLiteral("order by v.loc, v.com_int, v.tip_doc, v.data_doc, v.nr_doc, v.conts_cr, v.conta_cr"),
};

// chelt_ven is part of the group by, so a row holds one side only. A 'Venituri' row of 500 shows
// cheltuieli 0, venituri 500 and profit 500; a 'Cheltuieli' row of 200 shows 200, 0 and -200, and
// adding the profit column gives 300. The cast comes after the sum, so rounding to two decimals
// happens once per row and not per posting.
const QStringList kSqlCheltVenPeLoc = {
    QStringLiteral("select v.loc, v.conts, v.conta, c.den_conta, v.chelt_ven, v.data_incep, v.data_sf, eu.eu,"),
    QStringLiteral(" l.loc_detalii,"),
    QStringLiteral(" cast(sum(case when v.chelt_ven = 'Cheltuieli' then v.valoare_lei else 0 end) as numeric(18,2)) as cheltuieli,"),
    QStringLiteral(" cast(sum(case when v.chelt_ven = 'Venituri' then v.valoare_lei else 0 end) as numeric(18,2)) as venituri,"),
    QStringLiteral(" cast(sum(case when v.chelt_ven = 'Venituri' then v.valoare_lei else -v.valoare_lei end)"),
    QStringLiteral("      as numeric(18,2)) as profit"),
    QStringLiteral("from view_postc_rulaj_det v") + kEu,
    QStringLiteral("left join conta c on c.conts = v.conts and c.conta = v.conta"),
    QStringLiteral("left join loc l on l.loc = v.loc"),
    QStringLiteral("group by v.loc, v.conts, v.conta, c.den_conta, v.chelt_ven, v.data_incep, v.data_sf, eu.eu, l.loc_detalii"),
    QStringLiteral("order by v.loc, v.conts, v.conta, v.chelt_ven"),
};

// Adds the documents of a partner together, one row per currency, account and partner. The
// condition is pasted into the text as it stands, so it has to be a complete SQL condition written
// in this code. The customer screen passes the urm_incasare test and the supplier screen tip_doc =
// 'FactFI'.
QStringList centrDocComRestSql(const QString& condition) {
    return {
        QStringLiteral("select moneda, conts_doc, conta_doc, partener, sum(val_mon) as val_mon,"),
        QStringLiteral(" sum(rest_mon_com) as rest_mon_com, data_sf, data_sf_f"),
        QStringLiteral("from view_doc_com_rest"),
        QStringLiteral("where ") + condition,
        QStringLiteral("group by moneda, conts_doc, conta_doc, partener, data_sf, data_sf_f"),
        QStringLiteral("order by moneda, conts_doc, conta_doc, partener"),
    };
}

// Three scopes of totals sit beside each document: wp is one partner within an advance account, wc
// the whole account, and the empty over () the entire result. If a partner has three documents
// with sold_final 100, 50 and -30, each of the three rows shows 120 in sum_sold_final_partener.
// These columns are for display beside the row; summing them in a footer would multiply them.
const QStringList kSqlBalCuAvDet = {
    QStringLiteral("select v.*, d.obs_txt, eu.eu,"),
    QStringLiteral(" sum(v.sold_initial) over wp as sum_sold_initial_partener, sum(v.avans_perioada) over wp as sum_avans_partener,"),
    QStringLiteral(" sum(v.repartizare_avans_perioada) over wp as sum_repartizare_partener,"),
    QStringLiteral(" sum(v.sold_final) over wp as sum_sold_final_partener,"),
    QStringLiteral(" sum(v.sold_initial) over wc as sum_sold_initial_cont, sum(v.avans_perioada) over wc as sum_avans_cont,"),
    QStringLiteral(" sum(v.repartizare_avans_perioada) over wc as sum_repartizare_cont, sum(v.sold_final) over wc as sum_sold_final_cont,"),
    QStringLiteral(" sum(v.sold_initial) over () as sum_sold_initial, sum(v.avans_perioada) over () as sum_avans,"),
    QStringLiteral(" sum(v.repartizare_avans_perioada) over () as sum_repartizare,"),
    QStringLiteral(" cast(sum(v.sold_final) over () as numeric(18,2)) as sum_sold_final"),
    QStringLiteral("from view_balanta_avans v") + kEu,
    QStringLiteral("left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc"),
    QStringLiteral("where v.clientfurnizor='Clienti'"),
    QStringLiteral("window wp as (partition by v.conts_avans, v.conta_avans, v.partener),"),
    QStringLiteral(" wc as (partition by v.conts_avans, v.conta_avans)"),
    QStringLiteral("order by v.eu_punct_lucru, v.moneda, v.conts_avans, v.conta_avans, v.partener"),
};

// perioada is cross joined and so has to hold exactly one row: with none the balance would be
// empty, and with two each account would appear twice. clasa is taken from the first character of
// the account, so 401 gives 4. The fields listed in the descriptor's footer sums must stay in this
// select.
const QStringList kSqlBalA = {
    // The period read once for the statement: the view named in the lookup
    // below would read the transaction's period setting again for every row.
    QStringLiteral("with perioada as materialized (select data_incep_bal from data_list_curent)"),
    QStringLiteral("select v.data_incep_bal, substr(v.conts, 1, 1) as clasa, v.conts, v.conta, v.den_conta,"),
    QStringLiteral(" v.sold_db_init_lei, v.sold_cr_init_lei, v.rulaj_db_lei, v.rulaj_cr_lei, v.total_rulaj_db_lei,"),
    QStringLiteral(" v.total_rulaj_cr_lei, v.total_sume_db_lei, v.total_sume_cr_lei, v.sold_db_lei_recalc, v.sold_cr_lei_recalc"),
    QStringLiteral("from view_contab_bal_balanta_a_prez_sold v"),
    QStringLiteral("cross join perioada"),
    // the balances stored on the day before, at most one row per account
    // (rows stored per work point or per debtor never multiply the account)
    QStringLiteral("left join lateral (select s.data_sold from conta_sold s where s.data_sold = perioada.data_incep_bal - 1"),
    QStringLiteral("  and s.conts = v.conts and s.conta = v.conta and s.moneda = v.moneda limit 1) conta_sold on true"),
    QStringLiteral("where v.conts ilike :pContS"),
    QStringLiteral("order by v.conts, v.conta"),
};

// The account in :pCont is 471 or 472, from the button pressed. The first lateral join aggregates
// without a group by, so it returns exactly one row and a document with several positions is not
// repeated; its articles appear as one comma-separated list. The second takes the latest rate up
// to the document date: with rates of 10.03 and 12.03, a document of 11.03 uses the one of 10.03.
// With no earlier rate, curs_bnr is null.
const QStringList kSqlCheltVenAvans = {
    QStringLiteral("select v.com_int, v.data_doc, v.tip_doc, v.nr_doc, v.partener, a.articol, v.val_furn_previz_lei,"),
    QStringLiteral(" d.curs, v.conts, v.conta, v.valoare471, v.valoare472, v.profit, v.gr_com_int, a.lot,"),
    QStringLiteral(" v.data_incep_comanda, v.data_sf_comanda, v.data_sf, d.moneda, c.curs_bnr, v.valoare471_lei,"),
    QStringLiteral(" v.valoare472_lei, ''::varchar(25) as com_int_sup"),
    QStringLiteral("from view_sold_471_472 v"),
    QStringLiteral("left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc"),
    QStringLiteral("left join lateral (select string_agg(distinct p.articol, ', ') as articol,"),
    QStringLiteral("   string_agg(distinct p.lot, ', ') as lot from doc_poz p"),
    QStringLiteral("  where p.data_doc = v.data_doc and p.tip_doc = v.tip_doc and p.nr_doc = v.nr_doc) a on true"),
    QStringLiteral("left join lateral (select k.curs_bnr from curs k where k.moneda = d.moneda and k.data_curs <= v.data_doc"),
    QStringLiteral("  order by k.data_curs desc limit 1) c on true"),
    QStringLiteral("where conts =:pCont"),
    QStringLiteral("order by v.com_int, v.data_doc, v.tip_doc, v.nr_doc"),
};

// No date appears in the text: the period reaches the view through the period row that the search
// writes first. Both launcher codes of this screen show these same rows.
const QStringList kSqlJurnalVanz = {
    QStringLiteral("select v.*, eu.eu"),
    QStringLiteral("from view_jurnal_vinz2007 v") + kEu,
    QStringLiteral("order by v.data_doc, v.nr_doc"),
};

// The case form gives null instead of false, so rows with a false or null urm_incasare are both
// dropped. The join to partener only adds gr_partener, and a partner without a row there stays in
// the list with that field empty.
const QStringList kSqlBalFaraAvDet = {
    QStringLiteral("select v.conts_doc, v.conta_doc, v.moneda, v.partener, v.data_doc, v.tip_doc, v.nr_doc, v.sold_initial,"),
    QStringLiteral(" v.val_mon, v.incasare, v.nr_doc_com, v.data_doc_com, v.sold_final, v.sold_final_reevaluat,"),
    QStringLiteral(" v.data_incep_bal, v.data_sf_bal, v.data_sortare, v.nr_sortare, p.gr_partener"),
    QStringLiteral("from view_partener_bal_cont v"),
    QStringLiteral("left join partener p on p.partener = v.partener"),
    QStringLiteral("where case when v.urm_incasare then true end"),
    QStringLiteral("order by v.conts_doc, v.conta_doc, v.moneda, v.partener, v.data_sortare, v.nr_sortare"),
};

// Worked line: 10 pieces at 5 with curs 4.9 and pret_stoc 19.6 give sales of 245 lei or 50 in
// currency, and stock of 196 or 40. proc_adaos is 10 / 50 * 100 = 20, measured on sales, while
// total_proc_adaos divides by stock, 49 / 196 * 100 = 25. The order by in window wd makes its sums
// run up to the current partner within a tip_dealer. Without a stock price the margin shows 0 and
// the percentage null; nullif turns a zero rate into null instead of a division error.
const QStringList kSqlAdaosComPer = {
    QStringLiteral("select t.*,"),
    QStringLiteral(" coalesce(t.val_vanz_fara_tva_lei - t.val_stoc_lei, 0) as val_adaos_lei,"),
    QStringLiteral(" coalesce(t.val_vanz_fara_tva_mon - t.val_stoc_mon, 0) as val_adaos_mon,"),
    QStringLiteral(" case when t.val_vanz_fara_tva_mon <> 0 then"),
    QStringLiteral("   (t.val_vanz_fara_tva_mon - t.val_stoc_mon) / t.val_vanz_fara_tva_mon * 100 end as proc_adaos,"),
    QStringLiteral(" sum(t.val_vanz_fara_tva_lei) over () as total_vanzari,"),
    QStringLiteral(" sum(t.val_stoc_lei) over () as total_valoare_stoc,"),
    QStringLiteral(" case when sum(t.val_stoc_lei) over () <> 0 then (sum(t.val_vanz_fara_tva_lei) over ()"),
    QStringLiteral("   - sum(t.val_stoc_lei) over ()) / sum(t.val_stoc_lei) over () * 100 end as total_proc_adaos,"),
    QStringLiteral(" case when sum(t.val_stoc_lei) over wd <> 0 then (sum(t.val_vanz_fara_tva_lei) over wd"),
    QStringLiteral("   - sum(t.val_stoc_lei) over wd) / sum(t.val_stoc_lei) over wd * 100 end as total_dealer_proc_adaos"),
    QStringLiteral("from (select d.data_doc, d.tip_doc, d.nr_doc, p.scv, d.partener, d.moneda, d.curs, d.eu_punct_lucru,"),
    QStringLiteral("   d.partener_punct_lucru, d.com_int, d.loc, d.magazie_sursa, d.comisionar, eu.eu,"),
    QStringLiteral("   p.articol, a.cod_art, a.um, a.grupa_articol, g.grupa_articol as den_grupa_articol, g.grupa_articol_sup,"),
    QStringLiteral("   a.um_coresp, case when coalesce(a.coef_um_coresp,0) <> 0 then p.cant / a.coef_um_coresp end as cant_um_coresp,"),
    QStringLiteral("   case when coalesce(a.coef_um_coresp2,0) <> 0 then p.cant / a.coef_um_coresp2 end as cant_um_coresp2,"),
    QStringLiteral("   m.grupa as cod_atc, m.cod_cim, a.culoare as den_culoare,"),
    QStringLiteral("   pa.gr_partener, pa.tip_dealer, pa.cod_cci, pa.atribut_fiscal,"),
    QStringLiteral("   pa.localit as localit_partener, lp.judet as judet_partener, jp.zona as zona_partener,"),
    QStringLiteral("   pl.localit as localit_pl, lpl.judet as judet_pl, jpl.zona as zona_pl,"),
    QStringLiteral("   ep.localit as localit_eu_pl, lep.judet as judet_eu_pl, jep.zona as zona_eu_pl,"),
    QStringLiteral("   coalesce(pl.localit, pa.localit) as localit_vanzare, coalesce(lpl.judet, lp.judet) as judet_vanzare,"),
    QStringLiteral("   coalesce(jpl.zona, jp.zona) as zona_vanzare,"),
    QStringLiteral("   p.cant as cant_vanz, p.pret * d.curs as pret_vanz_fara_tva_lei,"),
    QStringLiteral("   p.cant * p.pret * d.curs as val_vanz_fara_tva_lei, p.pret as pret_vanz_fara_tva_mon,"),
    QStringLiteral("   p.cant * p.pret as val_vanz_fara_tva_mon, s.pret_stoc,"),
    QStringLiteral("   cast(p.cant * s.pret_stoc as numeric(23,5)) as val_stoc_lei,"),
    QStringLiteral("   p.cant * s.pret_stoc / nullif(d.curs, 0) as val_stoc_mon,"),
    QStringLiteral("   l.moneda_raportare, l.data_incep, l.data_sf, l.data_sf_bal as data_curs_impus"),
    QStringLiteral("  from doc d"),
    QStringLiteral("  join data_list_curent l on d.data_doc between l.data_incep and l.data_sf"),
    QStringLiteral("  cross join (select eu from eu limit 1) eu"),
    QStringLiteral("  join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc"),
    QStringLiteral("  left join view_vanz_scad_stoc_articol s on s.data_doc = p.data_doc and s.tip_doc = p.tip_doc"),
    QStringLiteral("   and s.nr_doc = p.nr_doc and s.articol = p.articol"),
    QStringLiteral("  left join articol a on a.articol = p.articol"),
    QStringLiteral("  left join grupa_articol g on g.grupa_articol = a.grupa_articol"),
    QStringLiteral("  left join cana_medicamente m on m.articol = p.articol"),
    QStringLiteral("  left join partener pa on pa.partener = d.partener"),
    QStringLiteral("  left join localit lp on lp.localit = pa.localit"),
    QStringLiteral("  left join judet jp on jp.judet = lp.judet"),
    QStringLiteral("  left join partener_punct_lucru pl on pl.partener = d.partener and pl.partener_punct_lucru = d.partener_punct_lucru"),
    QStringLiteral("  left join localit lpl on lpl.localit = pl.localit"),
    QStringLiteral("  left join judet jpl on jpl.judet = lpl.judet"),
    QStringLiteral("  left join eu_punct_lucru ep on ep.eu_punct_lucru = d.eu_punct_lucru"),
    QStringLiteral("  left join localit lep on lep.localit = ep.localit"),
    QStringLiteral("  left join judet jep on jep.judet = lep.judet"),
    QStringLiteral("  where d.tip_doc in ('FactCI', 'B_Casa') and d.data_anulare is null) t"),
    QStringLiteral("window wd as (partition by t.tip_dealer order by t.tip_dealer, t.partener)"),
    QStringLiteral("order by t.partener, t.data_doc, t.tip_doc, t.nr_doc, t.scv"),
};

// Each dif_ column is the recorded depreciation minus the straight-line one, at the start, in the
// period, for assets that left and at the end. With 1200 recorded and 1000 straight-line the
// difference is 200; a null on either side leaves it null. The prefix is matched against the
// asset's debit account, conts_db_tav.
const QStringList kSqlBalTaVurCont = {
    QStringLiteral("select eu.eu, v.*,"),
    QStringLiteral(" cast(sum_val_amortiz_inc_per-sum_val_amortiz_liniara_inc_per as numeric(18,2)) as dif_sold_initial,"),
    QStringLiteral(" cast(v.sum_val_amortiz_per - v.sum_val_amortiz_liniara_per as numeric(18,2)) as dif_val_amortiz,"),
    QStringLiteral(" cast(v.val_amo_ies_in_per - v.val_amo_liniara_ies_in_per as numeric(18,2)) as dif_val_amortiz_ies,"),
    QStringLiteral(" cast(v.val_amo_sf_per - v.val_amo_liniara_sf_per as numeric(18,2)) as dif_val_amo_sf_per"),
    QStringLiteral("from view_tavur_amo_bal v cross join (select eu from eu limit 1) eu"),
    QStringLiteral("where conts_db_tav ilike :pContS"),
    QStringLiteral("order by v.gr_tav, v.nr_inv"),
};

// The months depreciated and left are kept within 0 and the asset's life:
// an asset in use for a fortnight or less at the period end would otherwise
// show -1 months done and one month more than its life left.
const QStringList kSqlInventarTaVurLM = {
    QStringLiteral("select v.*, eu.eu, eu.adresa, c.den_cod_clas,"),
    QStringLiteral(" case when data_sf_amortizare>data_sf then greatest(0, least(v.dn_in_luni,"),
    QStringLiteral("   cast((v.data_sf - v.data_punere_funct)/30.5 -1 as numeric(18,0))))"),
    QStringLiteral("  else v.dn_in_luni end as luni_amo,"),
    QStringLiteral(" case when data_sf_amortizare>data_sf then greatest(0, least(v.dn_in_luni,"),
    QStringLiteral("   cast(v.dn_in_luni - (v.data_sf - v.data_punere_funct)/30.5 + 1  as numeric(18,0))))"),
    QStringLiteral("  else 0 end as luni_amo_ramase,"),
    QStringLiteral(" coalesce(v.data_sf_amortizare, v.data_doc_ies) as data_finalizare"),
    QStringLiteral("from view_tavur_amo v cross join (select eu, adresa from eu limit 1) eu"),
    QStringLiteral("left join cod_clas c on c.cod_clas = v.cod_clas"),
    QStringLiteral("where v.data_doc_intr between v.data_incep and v.data_sf"),
    QStringLiteral("order by v.cod_locm, v.an_intr, v.luna_intr, v.gr_tav, v.nr_inv"),
};

// This is the one text that takes its dates as parameters, so its descriptor pairs it with
// PeriodPattern::None and SearchForm::BoundMonth. Both ends of the between are included, so a
// search for March has to bind 01.03 and 31.03.
const QStringList kSqlDeclaratieIntrastat = {
    QStringLiteral("select view_declaratie_intrastat.*"),
    QStringLiteral("from view_declaratie_intrastat"),
    QStringLiteral("where data_doc between :pDataIncep and :pDataSf"),
    QStringLiteral("order by import desc, tara, poz_tarifara, cod_nc, articol"),
};

// ---------------------------------------------------------------- the table

QList<SummaryItem> sums(const QStringList& fields, const QString& format) {
    QList<SummaryItem> out;
    // The items come out in the order of the fields, and the Intrastat descriptor relies on that
    // when it changes the second one by index.
    for (const QString& f : fields) out << SummaryItem{f, kvo::grid::SummaryKind::Sum, format};
    return out;
}

// The fields are exactly the eight columns of centrDocComRestSql, and both screens built on that
// text use this list. A column renamed there needs its pair renamed here, or it loses its caption.
QList<QPair<QString, QString>> restCaptions() {
    return {{QStringLiteral("moneda"), QStringLiteral("Moneda")},
            {QStringLiteral("conts_doc"), QStringLiteral("ContS")},
            {QStringLiteral("conta_doc"), QStringLiteral("ContA")},
            {QStringLiteral("partener"), QStringLiteral("Partener")},
            {QStringLiteral("val_mon"), QStringLiteral("ValoareFacturata")},
            {QStringLiteral("rest_mon_com"), QStringLiteral("RestDePlata")},
            {QStringLiteral("data_sf"), QStringLiteral("DataSf")},
            {QStringLiteral("data_sf_f"), QStringLiteral("DataSf_f")}};
}

// A non-empty column list replaces the default of showing every field of the query. A field added
// to the Intrastat view therefore stays out of the grid until it is named here, and the order of
// the names is the order of the columns.
QList<GridColumn> intrastatColumns() {
    QList<GridColumn> out;
    for (const char* f : {"import", "tara", "articol", "um", "cant", "val_eur", "val_lei", "val_cu_transport_lei",
                          "cod_nc", "cod_art", "greutate_neta", "eu", "cod_cci", "reg_comert_jud", "reg_comert_nr",
                          "reg_comert_data", "adresa", "versiune_kvo", "data_doc", "tip_doc", "nr_doc", "scv",
                          "partener", "tara_origine", "pret_unitar", "mod_transport", "transport",
                          "natura_tranzactie"})
        out << GridColumn(QString::fromLatin1(f));
    // Index 8 is cod_nc, counting from import at 0. Inserting or moving a name among the first
    // nine shifts this caption to another column, so the index has to be adjusted with it.
    out[8].caption = QStringLiteral("cod_nc(cod_vamal)");
    return out;
}

// Builds the table row by row: add fills the parts that differ on every screen, and the block
// around it changes the defaults where needed. Keys have to be unique, because exportDescriptor
// returns the first match and the registration uses the same key.
QList<ExportDescriptor> makeDescriptors() {
    QList<ExportDescriptor> t;
    // Returns a reference to the row inside the list. The next append may move the list's storage,
    // so the reference is good only until the following add; that is why each one lives in its own
    // block or loop pass.
    auto add = [&](const QString& key, const QStringList& codes, const QStringList& sql, QueryConnection conn,
                   PeriodPattern pattern, ShowVariant show) -> ExportDescriptor& {
        ExportDescriptor d;
        d.key = key;
        // Derives the class name from the key, so frmExportExcelBalA gives TfrmExportExcelBalA.
        // The key is thus used as the caption, the registry name and the base of this name, and
        // renaming it changes all three.
        d.className = QStringLiteral("T") + key;
        d.codes = codes;
        d.sql = sql;
        d.connection = conn;
        d.pattern = pattern;
        d.show = show;
        // The list stores a copy of d. Later settings must go through the returned t.last(), since
        // a change to the local d would be lost.
        t << d;
        return t.last();
    };
    using C = QueryConnection;
    using P = PeriodPattern;
    using S = ShowVariant;
    const QString money = QStringLiteral("#,##0.00");

    {  // 1
        // Two launcher codes lead to this one row, so both open the same kept window with its last
        // dates and rows.
        auto& d = add(QStringLiteral("frmExportExcelFurnViewBalAvans"),
                      {QStringLiteral("rFZSolduriAvansuriFurnDet_ContFurn"), QStringLiteral("rFZBalAvDet_ContFurnizor")},
                      kSqlFurnBalAvans, C::Main, P::Advances, S::Copy);
        d.close = CloseRule::OnExit;
        d.sums = sums({QStringLiteral("sold_initial"), QStringLiteral("avans_perioada"),
                       QStringLiteral("repartizare_avans_perioada"), QStringLiteral("sold_final")},
                      money);
        d.groupSums = true;
    }
    {  // 2
        auto& d = add(QStringLiteral("frmExportExcelViewContaSoldPerIncep"), {QStringLiteral("rCOFisaContDet")},
                      kSqlContaSoldPerIncep, C::Grid, P::Pair, S::Copy);
        // Goes together with the :pContS in kSqlContaSoldPerIncep: the flag creates the box whose
        // text is bound there. The other descriptors that set it also use a text with that
        // parameter, and one without the other would leave the parameter unbound or the box
        // without effect.
        d.accountPrefix = true;
        d.filterRow = false;
        // every row is read at once: the grid's sorting, filter and footer
        // work on the whole result, and the grid layer shows a million rows
        d.captions = {{QStringLiteral("da_nu_holding"), QStringLiteral("holding")}};
    }
    {  // 3
        auto& d = add(QStringLiteral("frmExportExcelViewContabBalAnTotaluriSCT"), {QStringLiteral("rCoBal_Analitica")},
                      kSqlBalAnTotaluri, C::Main, P::ThreePairs, S::CopyAndOpen);
        d.accountPrefix = true;
        d.close = CloseRule::OnCreate;
        d.filterRow = false;
        d.footer = false;
    }
    {  // 4
        // cumulatGrupSql runs once, while the table is built, and the finished text is stored in
        // the row. Like the plain analytic balance above, this screen runs its query on show, so
        // the launcher's dates have to be set before it becomes visible.
        auto& d = add(QStringLiteral("frmExportExcelViewContabBalAnCumulatGrup"),
                      {QStringLiteral("rCoBal_Analitica_Cumumulata_Grup")}, cumulatGrupSql(), C::Main, P::ThreePairs,
                      S::CopyAndOpen);
        d.accountPrefix = true;
        d.searchButton = QStringLiteral("cxButton1");
        d.close = CloseRule::OnExit;
        d.filterRow = false;
        d.footer = false;
    }
    // No reference is kept, because the struct defaults fit: plain search, filter row and footer
    // on, no sums, and close rule Keep. The other bare add calls below rely on the same defaults,
    // so changing one in ExportDescriptor changes those screens too.
    add(QStringLiteral("frmExportExcelViewDocComRest"), {QStringLiteral("rCLRestIncFaraAvDet_MonedaContPart")},
        kSqlDocComRest, C::Grid, P::Pair, S::Copy);  // 5
    {  // 6
        auto& d = add(QStringLiteral("frmExportExcelJurnalCumpCuTVADeductibil"),
                      {QStringLiteral("rFZJurnalCumpCuTVADeductibil")}, kSqlJurnalCumpPlati, C::Grid, P::Journal,
                      S::Copy);
        d.readOnly = true;
        // The Journal pattern computes the day before the start date, which has no meaning for an
        // empty date. This search form refuses empty dates first, and emptyDateCheck is left at
        // its default of true.
        d.search = SearchForm::Journal;
        d.layoutName = QStringLiteral("JurnCumpTVADed");
        d.title = QStringLiteral("Jurnal de cumparari cu TVA deductibil - export excel");
    }
    {  // 7
        auto& d = add(QStringLiteral("frmExportExcelJurnalCumpPL"), {QStringLiteral("rFZJurnalCumpPL")},
                      jurnalCumpPLSql(), C::Grid, P::Journal, S::Copy);
        d.readOnly = true;
        d.search = SearchForm::Journal;
        d.layoutName = QStringLiteral("JurnalCump");
        d.title = QStringLiteral("Jurnal de cumparari pe Punct Lucru - export excel");
    }
    {  // 8
        // This screen starts on the current calendar month and ignores the launcher's dates,
        // unlike the two journals before it, which copy them.
        auto& d = add(QStringLiteral("frmExportExcelJurnalCumpCumulat"), {QStringLiteral("rFZJurnalCumpCumulat")},
                      jurnalCumpCumulatSql(), C::Grid, P::Journal, S::CurrentMonth);
        d.readOnly = true;
        d.search = SearchForm::Journal;
        d.title = QStringLiteral("Jurnal de cumparari cumulat - export excel");
    }
    add(QStringLiteral("frmExportExcelViewAvize"), {QStringLiteral("rCLAvizeNefacturateInPerioada_Loc")}, kSqlAvize,
        C::Grid, P::Pair, S::Copy);  // 9
    {  // 10
        auto& d = add(QStringLiteral("frmExportExcelStocCurent"), {QStringLiteral("rStocStocuriCurentePeMagContVechArt")},
                      kSqlStocCurent, C::Grid, P::Journal, S::Copy);
        d.readOnly = true;
        d.search = SearchForm::Journal;
        d.title = QStringLiteral("Stocuri Curente pe magazii, conturi, perioada vechime");
    }
    {  // 11
        auto& d = add(QStringLiteral("frmExportExcelJurnalCumpPLCerc"), {QStringLiteral("rFZJurnalCumpPLCercetare")},
                      jurnalCumpPLCercSql(), C::Grid, P::Journal, S::CurrentMonth);
        d.readOnly = true;
        d.search = SearchForm::Journal;
        d.title = QStringLiteral("Jurnal de cumparari pe Punct Lucru CERCETARE- export excel");
    }
    const QList<QPair<QString, QStringList>> research = {
        {QStringLiteral("frmExportExcelBalCO_Cercetare"), kSqlBalCercetare},               // 12
        {QStringLiteral("frmExportExcelFisaCO_Cercetare"), fisaCercetareSql(false)},       // 13
        {QStringLiteral("frmExportExcelRegJurnal_Cercetare"), fisaCercetareSql(true)},     // 14
    };
    // Matched to research by position: the first code opens the balance, the second the ledger and
    // the third the register. Both lists must keep the same length and order, since the loop
    // indexes them together and a shorter code list would be read past its end.
    const QStringList researchCodes = {QStringLiteral("rCoBal_Cercetare"), QStringLiteral("rCOFisaCont_Cercetare"),
                                       QStringLiteral("rCoRegJurnal_Cercetare")};
    for (int i = 0; i < research.size(); ++i) {
        auto& d = add(research[i].first, {researchCodes[i]}, research[i].second, C::Main, P::ThreePairs, S::CopyAndOpen);
        d.accountPrefix = true;
        d.filterRow = false;
        d.footer = false;
    }
    {  // 15
        // The query has no dates of its own to edit: Reopen reads it again for the launcher's
        // period at each show. That is why the pattern is None and the search form is None, and no
        // period is written to the shared row.
        auto& d = add(QStringLiteral("frmExportExcelConsumMateriale"),
                      {QStringLiteral("rStocConsumMaterialePeDestinatii_Centralizat"),
                       QStringLiteral("rStocConsumDeMaterialePeDestinatii")},
                      kSqlConsumMateriale, C::Main, P::None, S::Reopen);
        d.readOnly = true;
        d.search = SearchForm::None;
        d.close = CloseRule::OnExit;
        d.exportCaption = QStringLiteral("E&xport");
        d.initialFileLabel = QStringLiteral("--");
        d.gridHint = QStringLiteral("Apasati click dreapta capul de coloana pentru meniu");
        // Written out by hand because the two sums need different formats, while sums() gives one
        // format to all its fields. Quantities show whole numbers and prices up to two decimals.
        d.sums = {SummaryItem{QStringLiteral("cant"), kvo::grid::SummaryKind::Sum, QStringLiteral("###,###")},
                  SummaryItem{QStringLiteral("pret"), kvo::grid::SummaryKind::Sum, QStringLiteral("###,###.##")}};
        d.correctedShellText = true;
    }
    {  // 16
        auto& d = add(QStringLiteral("frmExportExcelCheltVenPeLoc"), {QStringLiteral("rCOCheltVenPeLoc")},
                      kSqlCheltVenPeLoc, C::Main, P::Pair, S::Copy);
        d.filterRow = false;
        d.footer = false;
    }
    {  // 17
        // PairSecondEnd also sets data_sf_f to the end date, a field that this query selects and
        // groups by. CopyWithDefaults fills empty launcher dates with 01.01.2018 and today, so the
        // period is complete even when the launcher has none.
        auto& d = add(QStringLiteral("frmExportExcelCentrViewDocComRest"),
                      {QStringLiteral("rCLRestIncFaraAvCentr_MonedaContPart")},
                      centrDocComRestSql(QStringLiteral("case when urm_incasare then true end")), C::Grid,
                      P::PairSecondEnd, S::CopyWithDefaults);
        d.captions = restCaptions();
    }
    {  // 18
        auto& d = add(QStringLiteral("frmExportExcelCentrViewDocComRestFZ"),
                      {QStringLiteral("rFZRestPlataCentr_MonedaContPart")},
                      centrDocComRestSql(QStringLiteral("tip_doc = 'FactFI'")), C::Grid, P::PairSecondEnd,
                      S::CopyWithDefaults);
        d.captions = restCaptions();
    }
    add(QStringLiteral("frmExportExcelBalCuAvDet"), {QStringLiteral("rCLBalCuAvDet_ContPart")}, kSqlBalCuAvDet,
        C::Grid, P::Pair, S::Copy);  // 19
    {  // 20
        auto& d = add(QStringLiteral("frmExportExcelBalA"), {QStringLiteral("rCoBalanta_A")}, kSqlBalA, C::Grid,
                      P::ThreePairs, S::CopyAndOpen);
        d.accountPrefix = true;
        d.filterRow = false;
        // All ten amounts of kSqlBalA are summed, in the footer and again per group. The names
        // must match the query's columns; the order here only sets the order of the items.
        d.sums = sums({QStringLiteral("rulaj_db_lei"), QStringLiteral("rulaj_cr_lei"), QStringLiteral("sold_db_init_lei"),
                       QStringLiteral("sold_cr_init_lei"), QStringLiteral("sold_db_lei_recalc"),
                       QStringLiteral("sold_cr_lei_recalc"), QStringLiteral("total_rulaj_db_lei"),
                       QStringLiteral("total_rulaj_cr_lei"), QStringLiteral("total_sume_db_lei"),
                       QStringLiteral("total_sume_cr_lei")},
                      money);
        d.groupSums = true;
    }
    {  // 21
        // Uses one date, the end date, and two account buttons in place of "Cauta". Their value
        // goes into the conts =:pCont condition, so the query has to be read through
        // searchAccount, which knows the account.
        auto& d = add(QStringLiteral("frmExpExcelCheltVenAvans"), {QStringLiteral("rCOCheltVenInAvansPer")},
                      kSqlCheltVenAvans, C::Grid, P::EndOnly, S::EndOnly);
        d.search = SearchForm::Accounts;
    }
    add(QStringLiteral("frmExportJurnalVanzTVAinclus"),
        {QStringLiteral("rCLJurnalVanzariCuTVAInclus"), QStringLiteral("rCLJurnalVanzariCuTVAInclus_UENEU")},
        kSqlJurnalVanz, C::Grid, P::Pair, S::Copy);  // 22
    add(QStringLiteral("frmExportExcelBalFaraAvDet"), {QStringLiteral("rCLBalFaraAvDet_ContPart")}, kSqlBalFaraAvDet,
        C::Grid, P::Pair, S::Copy);  // 23
    add(QStringLiteral("frmExportAdaosComPer"), {QStringLiteral("rCLAdaosComInPerCentr")}, kSqlAdaosComPer, C::Grid,
        P::Pair, S::Copy);  // 24

    // the fixed-asset grids
    {
        auto& d = add(QStringLiteral("frmExportBalTaVur_Cont"),
                      {QStringLiteral("rTaVurBalTaVur_Cont"), QStringLiteral("rTaVurBalTaVurCont_Det")},
                      kSqlBalTaVurCont, C::Main, P::ThreePairs, S::CopyAndOpen);
        d.accountPrefix = true;
        d.filterRow = false;
        d.footer = false;
        d.close = CloseRule::OnCreate;
    }
    {
        // Unlike the asset balance above it, this query has no :pContS, so accountPrefix stays
        // false and no prefix box is made.
        auto& d = add(QStringLiteral("frmExportInventarTaVur_LM"), {QStringLiteral("rTaVurInventarPerPeLM_Det")},
                      kSqlInventarTaVurLM, C::Main, P::ThreePairs, S::CopyAndOpen);
        d.filterRow = false;
        d.footer = false;
        d.close = CloseRule::OnExit;
    }
    // the Intrastat declaration
    {
        // The opener sets the dates before the show, and the search widens them to the month of
        // the start date: a start of 15.03 becomes 01.03 to 31.03. They are bound to the query
        // directly, so the shared period row stays untouched and other operators' periods are not
        // affected.
        auto& d = add(QStringLiteral("frmExportExcelViewDeclaratieIntrastat"), {QStringLiteral("rDeclaratieIntrastat")},
                      kSqlDeclaratieIntrastat, C::Grid, P::None, S::Preset);
        d.search = SearchForm::BoundMonth;
        d.title = QStringLiteral("Declaratie Intrastat - export in Excel");
        d.columns = intrastatColumns();
        d.sums = sums({QStringLiteral("val_lei"), QStringLiteral("cant")}, money);
        // Item 1 is cant, a quantity, so the money format given to both sums is removed again.
        // val_lei, item 0, keeps it. Reordering the fields in the line above would clear the wrong
        // one.
        d.sums[1].format.clear();
        d.close = CloseRule::OnExit;
        d.detailButton = true;
    }
    return t;
}

}  // namespace

// The table is built on the first call and then kept, so references and pointers into it stay
// valid while the program runs. That first call must come after the SQL constants of this file are
// initialised. The registration at the end of the file meets this by standing below them; a call
// from a static initialiser in another file might run earlier and store empty texts for good.
const QList<ExportDescriptor>& exportDescriptors() {
    static const QList<ExportDescriptor> table = makeDescriptors();
    return table;
}

// Compares the keys one after the other, case-sensitively. The pointer leads into the static
// table, so the caller must not delete it, and an unknown key has to be handled as nullptr.
const ExportDescriptor* exportDescriptor(const QString& key) {
    for (const ExportDescriptor& d : exportDescriptors())
        if (d.key == key) return &d;
    return nullptr;
}

namespace {

// Every row under its key, modeless; the launcher opens them.
const bool registered = [] {
    // Runs while the program's static objects are being set up, before a QApplication can be
    // expected to exist. No widget may be created here for that reason; only the factory is
    // stored, and the screen is built when the launcher asks for it.
    for (const ExportDescriptor& d : exportDescriptors()) {
        kvo::screens::Registration r;
        r.key = d.key;
        r.mode = kvo::screens::Mode::Modeless;
        const QString key = d.key;
        // The lambda holds its own copy of the key, so it does not depend on the loop variables.
        // The lookup can be dereferenced without a null test because the key was read from the
        // same table, which does not change afterwards. The screen is made without a parent, so
        // its lifetime is up to the code that calls the factory.
        r.factory = [key] { return static_cast<QObject*>(new ExportScreen(*exportDescriptor(key))); };
        kvo::screens::add(std::move(r));
    }
    // The value itself carries no information; it gives the constant something to hold so that the
    // lambda runs once at start-up.
    return true;
}();

}  // namespace

}  // namespace kvo::reports
