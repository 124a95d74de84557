// Every code of the supplier, stock, VAT-journal and accounting-period list
// screens printed on the adversarial fixture (figures_fixture.h:
// adversarialSql, with a few postings of its documents) for February 2026
// and for January to February 2026, and the grand totals of each page read
// back from the PDF and matched, to the cent, to an independent sum over the
// base tables (doc, doc_poz, doc_fin, doc_poz_stoc, tip_doc, curs, articol,
// doc_contare, reg_jurnal) for the currency of the line. Codes that share
// one meaning share one family: the figures of a family are written once
// here, from what the pages say they show, never from the views the pages
// read. A code is in the table of reconciled codes (with the order of the
// amounts on its total lines), in the list of codes that print no grand
// total, or in the list of codes not reconciled yet, each with its reason;
// a code in none fails the test.
#include "accounting/u_frmListeContabilePer_nou.h"
#include "lists/customers/u_frmListClientiSmall.h"
#include "lists/suppliers_stock/u_frmListStoc_Miscari.h"
#include "lists/suppliers_stock/u_frmListStoc_Miscari_PI_PA.h"
#include "lists/suppliers_stock/u_frmListStoc_StocCrt.h"
#include "lists/suppliers_stock/u_frmList_Jurnale_Vanzari.h"
#include "lists/suppliers_stock/u_frmListeFurnLaData.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_Balante.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerCom.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerFin.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_RestComFin.h"

#include "core/data/u_dmKvo.h"

#include "figures_test.h"
#include "list_screens.h"
#include "qstring_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>

namespace fx = kvo::test::figures;
using kvo::test::amountsIn;

namespace {

// ---------------------------------------------------------------- families
// Each family answers, for one measure (a letter), one currency and the two
// dates of the run (:d1, :d2), one SQL sum. The lei measures (converted at
// the document's rate) ignore the currency.

// What a non-cancelled payment settled on a document up to a date.
QString settled(const QString& upTo) {
    return QStringLiteral(
               "coalesce((select sum(f.val_com) from doc_fin f join doc x on x.data_doc = f.data_doc_fin and x.tip_doc = "
               "f.tip_doc_fin and x.nr_doc = f.nr_doc_fin and x.data_anulare is null where f.data_doc_com = d.data_doc and "
               "f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc and f.data_doc_fin <= %1), 0)")
        .arg(upTo);
}
// The supplier documents (the types followed for payment), none cancelled.
const QString kSupplierDocs = QStringLiteral(
    "doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_plata where d.data_anulare is null");

// "Open remainder of the supplier documents": the documents issued up to
// :d1 less what was paid on them up to :d2 ("Documente pana la <d1>, plati
// pana la <d2>"), the open ones only.
QString openSql(QChar m) {
    const QString rows = QStringLiteral("select d.val_mon, coalesce(d.val_mon_gar, 0) as gar, d.moneda, d.data_scadenta, ") +
                         QStringLiteral("d.val_mon - ") + settled(QStringLiteral(":d2")) + QStringLiteral(" as rest from ") +
                         kSupplierDocs + QStringLiteral(" and d.data_doc <= :d1");
    const QString cur = QStringLiteral(" and moneda = :cur");
    const QString from = QStringLiteral(" from (") + rows + QStringLiteral(") o where rest <> 0");
    // a payment not allocated to a document issued up to :d1 is an advance
    const QString advance = QStringLiteral(
        "(select coalesce(sum(p.val_mon - coalesce((select sum(f.val_com) from doc_fin f where f.data_doc_fin = "
        "p.data_doc and f.tip_doc_fin = p.tip_doc and f.nr_doc_fin = p.nr_doc and f.data_doc_com <= :d1), 0)), 0) from "
        "doc p join tip_doc t on t.tip_doc = p.tip_doc and t.plata_b and not t.efect where p.data_anulare is null and "
        "p.data_doc <= :d1 and p.moneda = :cur)");
    const QString overdue = QStringLiteral(" and data_scadenta < :d2 and (:d2 - data_scadenta) ");
    switch (m.toLatin1()) {
    case 'V': return QStringLiteral("select sum(val_mon)") + from + cur;
    case 'R': return QStringLiteral("select sum(rest)") + from + cur;
    case 'G': return QStringLiteral("select sum(gar)") + from + cur;  // the guarantee (its remainder likewise)
    case 'F': return QStringLiteral("select sum(rest - gar)") + from + cur;
    case 'v': return QStringLiteral("select coalesce(sum(val_mon), 0) - ") + advance + from + cur;
    case 'r': return QStringLiteral("select coalesce(sum(rest), 0) - ") + advance + from + cur;
    // the remainder in other currencies in lei at the rate of :d2
    case 'X':
        return QStringLiteral("select sum(round(rest * (select c.curs_bnr::numeric from curs c where c.moneda = o.moneda and "
                              "c.data_curs <= :d2 order by c.data_curs desc limit 1), 2))") +
               from + QStringLiteral(" and moneda <> 'Lei'");
    case 'N': return QStringLiteral("select sum(rest)") + from + cur + QStringLiteral(" and (data_scadenta is null or data_scadenta >= :d2)");
    case '1': return QStringLiteral("select sum(rest)") + from + cur + overdue + QStringLiteral("between 1 and 30");
    case '2': return QStringLiteral("select sum(rest)") + from + cur + overdue + QStringLiteral("between 31 and 60");
    case '3': return QStringLiteral("select sum(rest)") + from + cur + overdue + QStringLiteral("between 61 and 90");
    case '4': return QStringLiteral("select sum(rest)") + from + cur + overdue + QStringLiteral("> 90");
    case 'o': return QStringLiteral("select sum(val_mon)") + from + cur + QStringLiteral(" and data_scadenta < :d2");
    case 'O': return QStringLiteral("select sum(rest)") + from + cur + QStringLiteral(" and data_scadenta < :d2");
    }
    return {};
}

// "Supplier balance of the period": the remainder before :d1, what was
// issued in the period, what was paid on it in the period, the remainder at
// :d2; `filter` narrows the documents (the notes not invoiced: account 408).
QString balanceSql(QChar m, const QString& filter) {
    const QString docs = kSupplierDocs + QStringLiteral(" and d.moneda = :cur") + filter;
    switch (m.toLatin1()) {
    case 'I':
        return QStringLiteral("select sum(d.val_mon - ") + settled(QStringLiteral(":d1 - 1")) + QStringLiteral(") from ") + docs +
               QStringLiteral(" and d.data_doc < :d1");
    case 'F': return QStringLiteral("select sum(d.val_mon) from ") + docs + QStringLiteral(" and d.data_doc between :d1 and :d2");
    case 'A':
        return QStringLiteral("select sum(") + settled(QStringLiteral(":d2")) + QStringLiteral(" - ") + settled(QStringLiteral(":d1 - 1")) +
               QStringLiteral(") from ") + docs + QStringLiteral(" and d.data_doc <= :d2");
    case 'S':
        return QStringLiteral("select sum(d.val_mon - ") + settled(QStringLiteral(":d2")) + QStringLiteral(") from ") + docs +
               QStringLiteral(" and d.data_doc <= :d2");
    }
    return {};
}

// "Paid in the period": what the payments of the period allocated to
// supplier documents (in the document's currency) and the payments
// themselves, each once (in the payment's currency).
QString paidSql(QChar m) {
    switch (m.toLatin1()) {
    case 'A':
        return QStringLiteral(
            "select sum(f.val_com) from doc_fin f join doc x on x.data_doc = f.data_doc_fin and x.tip_doc = f.tip_doc_fin "
            "and x.nr_doc = f.nr_doc_fin and x.data_anulare is null join doc d on d.data_doc = f.data_doc_com and d.tip_doc "
            "= f.tip_doc_com and d.nr_doc = f.nr_doc_com and d.data_anulare is null and d.moneda = :cur join tip_doc t on "
            "t.tip_doc = d.tip_doc and t.urm_plata where f.data_doc_fin between :d1 and :d2");
    case 'P':
        return QStringLiteral(
            "select sum(x.val_mon) from doc x where x.data_anulare is null and x.moneda = :cur and x.data_doc between :d1 "
            "and :d2 and exists (select 1 from doc_fin f join doc d on d.data_doc = f.data_doc_com and d.tip_doc = "
            "f.tip_doc_com and d.nr_doc = f.nr_doc_com and d.data_anulare is null join tip_doc t on t.tip_doc = d.tip_doc "
            "and t.urm_plata where f.data_doc_fin = x.data_doc and f.tip_doc_fin = x.tip_doc and f.nr_doc_fin = x.nr_doc)");
    }
    return {};
}

// "Invoiced in the period": the documents of the period as issued (their
// value in their currency, and what was paid on them up to :d2), and their
// lines in lei at the document's rate (value, VAT per line, both).
QString invoicedSql(QChar m) {
    const QString lines = QStringLiteral("from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) join tip_doc t on "
                                         "t.tip_doc = d.tip_doc and t.urm_plata where d.data_anulare is null and d.data_doc "
                                         "between :d1 and :d2");
    const QString base = QStringLiteral("round(p.cant * p.pret * d.curs::numeric, 2)");
    const QString vat = QStringLiteral("round(p.cant * p.pret * coalesce(p.proc_tva, 0) / 100 * d.curs::numeric, 2)");
    switch (m.toLatin1()) {
    case 'F': return balanceSql('F', QString());
    case 'a':
        return QStringLiteral("select sum(") + settled(QStringLiteral(":d2")) + QStringLiteral(") from ") + kSupplierDocs +
               QStringLiteral(" and d.moneda = :cur and d.data_doc between :d1 and :d2");
    case 'B': return QStringLiteral("select sum(") + base + QStringLiteral(") ") + lines;
    case 'T': return QStringLiteral("select sum(") + vat + QStringLiteral(") ") + lines;
    case 'W': return QStringLiteral("select sum(") + base + QStringLiteral(" + ") + vat + QStringLiteral(") ") + lines;
    // on the expense accounts (the entries per order)
    case 'b': return QStringLiteral("select sum(") + base + QStringLiteral(") ") + lines + QStringLiteral(" and p.conts like '6%'");
    case 't': return QStringLiteral("select sum(") + vat + QStringLiteral(") ") + lines + QStringLiteral(" and p.conts like '6%'");
    // the intra-community acquisitions: the invoices of foreign suppliers
    case 'C': return QStringLiteral("select sum(") + base + QStringLiteral(") ") + lines + QStringLiteral(" and d.tip_doc = 'FactFE'");
    // the goods and the VAT the document states
    case 'g':
        return QStringLiteral("select sum(coalesce(d.val_mon_marfa, 0)) from ") + kSupplierDocs +
               QStringLiteral(" and d.moneda = :cur and d.data_doc between :d1 and :d2");
    case 'v':
        return QStringLiteral("select sum(coalesce(d.val_mon_tva, 0)) from ") + kSupplierDocs +
               QStringLiteral(" and d.moneda = :cur and d.data_doc between :d1 and :d2");
    }
    return {};
}

// "Supplier notes not invoiced (408)" at :d1 ("La data de <d1>"; lower
// case: at :d2, "Perioada: <d2>"): their lines in the note's currency, and
// all of them in lei at the note's rate.
QString notesSql(QChar m) {
    const QString notes = QStringLiteral("from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) where p.conts = '408' and "
                                         "d.data_anulare is null and d.data_doc <= ") +
                          (m.isUpper() ? QStringLiteral(":d1") : QStringLiteral(":d2"));
    switch (m.toUpper().toLatin1()) {
    case 'E': return QStringLiteral("select sum(p.cant * p.pret) ") + notes + QStringLiteral(" and d.moneda = :cur");
    case 'L': return QStringLiteral("select sum(round(p.cant * p.pret * d.curs::numeric, 2)) ") + notes;
    }
    return {};
}

// "Stock value": what was received (each receipt line at its value) less
// what left (each exit at the price of the receipt it came from, rounded
// per exit), none of either cancelled; in lei.
QString stockSql(QChar m) {
    const auto in = [](const QString& cond) {
        return QStringLiteral("(select coalesce(sum(round(p.cant * p.pret, 2)), 0) from doc_poz p join doc d using (data_doc, "
                              "tip_doc, nr_doc) where p.conts_stoc is not null and d.data_anulare is null and ") +
               cond + QStringLiteral(")");
    };
    const auto out = [](const QString& cond) {
        return QStringLiteral("(select coalesce(sum(round(s.cant * p.pret, 2)), 0) from doc_poz_stoc s join doc_poz p on "
                              "p.data_doc = s.data_doc_i and p.tip_doc = s.tip_doc_i and p.nr_doc = s.nr_doc_i and p.scv = "
                              "s.scv_i join doc d on d.data_doc = s.data_doc_i and d.tip_doc = s.tip_doc_i and d.nr_doc = "
                              "s.nr_doc_i and d.data_anulare is null join doc e on e.data_doc = s.data_doc_e and e.tip_doc = "
                              "s.tip_doc_e and e.nr_doc = s.nr_doc_e and e.data_anulare is null where ") +
               cond + QStringLiteral(")");
    };
    switch (m.toLatin1()) {
    case 'I': return QStringLiteral("select ") + in("d.data_doc < :d1") + " - " + out("e.data_doc < :d1");
    case 'R': return QStringLiteral("select ") + in("d.data_doc between :d1 and :d2");
    case 'E': return QStringLiteral("select ") + out("e.data_doc between :d1 and :d2");
    case 'S': return QStringLiteral("select ") + in("d.data_doc <= :d2") + " - " + out("e.data_doc <= :d2");
    case 's': return QStringLiteral("select ") + in("d.data_doc <= :d1") + " - " + out("e.data_doc <= :d1");  // at the first date
    // what is left at :d1 at the article's sale and retail prices
    case 'q':
    case 'a':
        return QStringLiteral("select sum(round(left_ * coalesce(a.%1, 0), 2)) from (select p.articol, p.cant - coalesce((select "
                              "sum(s.cant) from doc_poz_stoc s join doc e on e.data_doc = s.data_doc_e and e.tip_doc = "
                              "s.tip_doc_e and e.nr_doc = s.nr_doc_e and e.data_anulare is null where s.data_doc_i = "
                              "p.data_doc and s.tip_doc_i = p.tip_doc and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv and "
                              "e.data_doc <= :d1), 0) as left_ from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) "
                              "where p.conts_stoc is not null and d.data_anulare is null and d.data_doc <= :d1) l join "
                              "articol a on a.articol = l.articol")
            .arg(m == QLatin1Char('q') ? QStringLiteral("pret_vanz_lei") : QStringLiteral("pret_amanunt"));
    // every movement of the period, entries and exits alike (the posting lists)
    case 'M': return QStringLiteral("select ") + in("d.data_doc between :d1 and :d2") + " + " + out("e.data_doc between :d1 and :d2");
    // the receipts (NIR, NP) and what left on a receipt document
    case 'n': return QStringLiteral("select ") + in("d.data_doc between :d1 and :d2 and d.tip_doc in ('NIR', 'NP')");
    case 'x': return QStringLiteral("select ") + out("e.data_doc between :d1 and :d2 and e.tip_doc in ('NIR', 'NP')");
    // the consumption vouchers
    case 'c': return QStringLiteral("select ") + out("e.data_doc between :d1 and :d2 and e.tip_doc = 'BC'");
    // the transfers: documents that take out of one warehouse into another
    case 'T':
        return QStringLiteral("select ") + in("d.data_doc between :d1 and :d2 and d.magazie_dest is not null") + " + " +
               out("e.data_doc between :d1 and :d2 and e.magazie_dest is not null");
    // what is held at :d2 of the articles that did not move in the period
    case 'N':
        return QStringLiteral("select sum(v) from (select p.articol, round(p.cant * p.pret, 2) - coalesce((select "
                              "sum(round(s.cant * p.pret, 2)) from doc_poz_stoc s join doc e on e.data_doc = s.data_doc_e "
                              "and e.tip_doc = s.tip_doc_e and e.nr_doc = s.nr_doc_e and e.data_anulare is null where "
                              "s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc and s.nr_doc_i = p.nr_doc and s.scv_i "
                              "= p.scv and e.data_doc <= :d2), 0) as v from doc_poz p join doc d using (data_doc, tip_doc, "
                              "nr_doc) where p.conts_stoc is not null and d.data_anulare is null and d.data_doc <= :d2) a "
                              "where not exists (select 1 from doc_poz q join doc y using (data_doc, tip_doc, nr_doc) where "
                              "q.articol = a.articol and y.data_anulare is null and y.data_doc between :d1 and :d2 and "
                              "(q.conts_stoc is not null or exists (select 1 from doc_poz_stoc s where s.data_doc_e = "
                              "q.data_doc and s.tip_doc_e = q.tip_doc and s.nr_doc_e = q.nr_doc and s.scv_e = q.scv)))");
    }
    return {};
}

// "VAT journal of the period" in lei: the invoices of the period of the
// journal's document types (every one; "Jurnal de cumparari" of
// FurnJurnalCump4R: those whose VAT is not on payment, which have their own
// journal), line by line: the base
// at the document's rate, the VAT of the rounded base; the total, the base
// and VAT per rate (standard 21, reduced 9 or 11, 5), the intra-community
// base taxed (purchases) or delivered (sales), the intra-community base
// not taxed (rate 0), the reverse charge base, the exempt base, the base
// not taxable (rate 0) and the imports not taxable (rate 0).
QString journalSql(QChar m, bool sales, bool withoutVatOnPayment = false, bool vatOnPayment = false) {
    const QString lines =
        QStringLiteral("from (select round(p.cant * p.pret * coalesce(d.curs, 1)::numeric, 2) as baza, p.proc_tva, "
                       "coalesce(p.tip_tratare_tva, 'NORMAL') as tt, t.%1 as jurnal from doc_poz p join doc d using "
                       "(data_doc, tip_doc, nr_doc) join tip_doc t on t.tip_doc = d.tip_doc and t.%1 is not null where "
                       "d.data_anulare is null and d.data_doc between :d1 and :d2%2) l")
            .arg(sales ? QStringLiteral("tip_jurnal_vanz") : QStringLiteral("tip_jurnal_cump"),
                 withoutVatOnPayment ? QStringLiteral(" and not d.da_nu_tva_la_incasare")
                 : vatOnPayment      ? QStringLiteral(" and d.da_nu_tva_la_incasare")
                                     : QString());
    const QString vat = QStringLiteral("round(baza * proc_tva / 100, 2)");
    const QString internal = QStringLiteral(" where jurnal in ('Intern', 'Import') and tt = 'NORMAL' and proc_tva ");
    switch (m.toLatin1()) {
    case 'W': return QStringLiteral("select sum(baza + case when tt = 'TAXINV' then 0 else ") + vat + QStringLiteral(" end) ") + lines;
    case 'S': return QStringLiteral("select sum(baza) ") + lines + internal + QStringLiteral("= 21");
    case 's': return QStringLiteral("select sum(") + vat + QStringLiteral(") ") + lines + internal + QStringLiteral("= 21");
    case 'M': return QStringLiteral("select sum(baza) ") + lines + internal + QStringLiteral("in (9, 11)");
    case 'm': return QStringLiteral("select sum(") + vat + QStringLiteral(") ") + lines + internal + QStringLiteral("in (9, 11)");
    case 'P': return QStringLiteral("select sum(baza) ") + lines + internal + QStringLiteral("= 5");
    case 'p': return QStringLiteral("select sum(") + vat + QStringLiteral(") ") + lines + internal + QStringLiteral("= 5");
    case 'U': return QStringLiteral("select sum(baza) ") + lines + QStringLiteral(" where jurnal = 'Intracomunitar' and proc_tva <> 0");
    case 'u': return QStringLiteral("select sum(") + vat + QStringLiteral(") ") + lines + QStringLiteral(" where jurnal = 'Intracomunitar' and proc_tva <> 0");
    case 'L': return QStringLiteral("select sum(baza) ") + lines + QStringLiteral(" where jurnal = 'Intracomunitar'");
    case 'O': return QStringLiteral("select sum(baza) ") + lines + QStringLiteral(" where jurnal = 'Intracomunitar' and proc_tva = 0");
    case 'I': return QStringLiteral("select sum(baza) ") + lines + QStringLiteral(" where jurnal in ('Intern', 'Import') and tt = 'TAXINV'");
    case 'X': return QStringLiteral("select sum(baza) ") + lines + QStringLiteral(" where jurnal = 'Intern' and tt = 'SCUTIT'");
    case 'Z': return QStringLiteral("select sum(baza) ") + lines + QStringLiteral(" where jurnal = 'Intern' and tt = 'NORMAL' and proc_tva = 0");
    case 'Y': return QStringLiteral("select sum(baza) ") + lines + QStringLiteral(" where jurnal = 'Import' and tt = 'NORMAL' and proc_tva = 0");
    }
    return {};
}

// "VAT on payment (collection)": the journal's columns of the period's
// invoices with VAT on payment (the journal of VAT on collection lists
// every sales invoice of the month, those without VAT on collection too),
// what was paid (collected) on them in the period per currency, the VAT
// that became deductible (due) by it in lei (on collection: with the whole
// VAT of the month's invoices without VAT on collection), and what is left
// not deductible at :d2. The VAT released up to a day is the invoice's VAT
// in the share paid up to that day, rounded once, all of it when paid in
// full: the parts of one invoice sum to its VAT.
QString vatOnPaymentSql(QChar m, bool sales) {
    const QString kind = sales ? QStringLiteral("tip_jurnal_vanz") : QStringLiteral("tip_jurnal_cump");
    const auto paid = [](const QString& upTo) {
        return QStringLiteral("(select coalesce(sum(f.val_com), 0) from doc_fin f join doc x on x.data_doc = f.data_doc_fin "
                              "and x.tip_doc = f.tip_doc_fin and x.nr_doc = f.nr_doc_fin and x.data_anulare is null where "
                              "f.data_doc_com = d.data_doc and f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc and "
                              "f.data_doc_fin <= %1)")
            .arg(upTo);
    };
    const QString docs = QStringLiteral(
                             "from (select d.val_mon, d.moneda, (select sum(round(round(p.cant * p.pret * coalesce(d.curs, "
                             "1)::numeric, 2) * p.proc_tva / 100, 2)) from doc_poz p where p.data_doc = d.data_doc and "
                             "p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc) as tva, ") +
                         paid(QStringLiteral(":d1 - 1")) + QStringLiteral(" as paid0, ") + paid(QStringLiteral(":d2")) +
                         QStringLiteral(" as paid1 from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.") + kind +
                         QStringLiteral(" is not null where d.da_nu_tva_la_incasare and d.data_anulare is null and d.data_doc <= "
                                        ":d2) a");
    const auto released = [](const QString& paidCol) {
        return QStringLiteral("case when %1 >= val_mon then tva else round(tva * %1 / val_mon, 2) end").arg(paidCol);
    };
    switch (m.toLatin1()) {
    case 'A': return QStringLiteral("select sum(paid1 - paid0) ") + docs + QStringLiteral(" where moneda = :cur");
    case 'D': {
        const QString d = QStringLiteral("select sum(") + released("paid1") + " - " + released("paid0") + QStringLiteral(") ") + docs;
        if (!sales) return d;
        QString due = QStringLiteral("select coalesce((") + d + QStringLiteral("), 0)");
        for (const char r : {'s', 'm', 'p'})
            due += QStringLiteral(" + coalesce((") + journalSql(QLatin1Char(r), true, true) + QStringLiteral("), 0)");
        return due;
    }
    case 'R': return QStringLiteral("select sum(tva - ") + released("paid1") + QStringLiteral(") ") + docs;
    }
    return journalSql(m, sales, false, !sales);
}

// "Supplier advances": what the payments (not instruments) paid beyond what
// they settled on documents issued up to a day: at the start, paid in the
// period, used in the period, at the end.
QString advanceSql(QChar m) {
    const auto open = [](const QString& t) {
        return QStringLiteral("(select coalesce(sum(p.val_mon - coalesce((select sum(f.val_com) from doc_fin f where "
                              "f.data_doc_fin = p.data_doc and f.tip_doc_fin = p.tip_doc and f.nr_doc_fin = p.nr_doc and "
                              "f.data_doc_com <= %1), 0)), 0) from doc p join tip_doc t on t.tip_doc = p.tip_doc and t.plata_b "
                              "and not t.efect where p.data_anulare is null and p.data_doc <= %1 and p.moneda = :cur)")
            .arg(t);
    };
    // what a payment of the period did not settle on a document issued by its day
    const QString paid = QStringLiteral(
        "(select coalesce(sum(p.val_mon - coalesce((select sum(f.val_com) from doc_fin f where f.data_doc_fin = p.data_doc "
        "and f.tip_doc_fin = p.tip_doc and f.nr_doc_fin = p.nr_doc and f.data_doc_com <= p.data_doc), 0)), 0) from doc p "
        "join tip_doc t on t.tip_doc = p.tip_doc and t.plata_b and not t.efect where p.data_anulare is null and p.data_doc "
        "between :d1 and :d2 and p.moneda = :cur)");
    switch (m.toLatin1()) {
    case 'I': return QStringLiteral("select ") + open(QStringLiteral(":d1 - 1"));
    case 'P': return QStringLiteral("select ") + paid;
    case 'U': return QStringLiteral("select ") + open(QStringLiteral(":d1 - 1")) + " + " + paid + " - " + open(QStringLiteral(":d2"));
    case 'S': return QStringLiteral("select ") + open(QStringLiteral(":d2"));
    }
    return {};
}

// "Ledger of the period" in lei, from the postings (doc_contare): the
// turnover of the period (each posting once: its debit is its credit), that
// of the accounting notes, the journal register as registered in the period
// (reg_jurnal), the expenses (class 6, debit less credit), and the opening
// balances of the analytic accounts at :d1, debit and credit apart. The
// revenues (class 7, credit less debit) of the period; the expenses and
// the revenues of the previous period (January 2026, the one the test sets
// on ContabLChVen) and the period's less the previous.
QString ledgerSql(QChar m) {
    const QString period = QStringLiteral(" from doc_contare where data_doc between :d1 and :d2");
    const auto side = [](const char* cls, bool revenue, const QString& from, const QString& to) {
        const QString db = QStringLiteral("case when conts_db like '%1%' then valoare_lei else 0 end").arg(QLatin1String(cls));
        const QString cr = QStringLiteral("case when conts_cr like '%1%' then valoare_lei else 0 end").arg(QLatin1String(cls));
        return QStringLiteral("(select coalesce(sum(%1 - %2), 0) from doc_contare where data_doc between %3 and %4)")
            .arg(revenue ? cr : db, revenue ? db : cr, from, to);
    };
    const QString jan1 = QStringLiteral("date '2026-01-01'"), jan31 = QStringLiteral("date '2026-01-31'");
    const QString opening = QStringLiteral(
        "from (select conts, conta, sum(v) as sold from (select conts_db as conts, conta_db as conta, valoare_lei as v from "
        "doc_contare where data_doc < :d1 union all select conts_cr, conta_cr, -valoare_lei from doc_contare where data_doc "
        "< :d1) x group by conts, conta) s");
    switch (m.toLatin1()) {
    case 'D': return QStringLiteral("select sum(valoare_lei)") + period;
    case 'N': return QStringLiteral("select sum(valoare_lei)") + period + QStringLiteral(" and tip_doc = 'NotaC'");
    case 'J': return QStringLiteral("select sum(valoare_lei) from reg_jurnal where data_reg_jurnal between :d1 and :d2");
    case 'X':
        return QStringLiteral("select sum(case when conts_db like '6%' then valoare_lei else 0 end - case when conts_cr like "
                              "'6%' then valoare_lei else 0 end)") +
               period;
    case 'R': return QStringLiteral("select ") + side("7", true, ":d1", ":d2");
    case 'e': return QStringLiteral("select ") + side("6", false, jan1, jan31);
    case 'r': return QStringLiteral("select ") + side("7", true, jan1, jan31);
    case 'f': return QStringLiteral("select ") + side("6", false, ":d1", ":d2") + " - " + side("6", false, jan1, jan31);
    case 'g': return QStringLiteral("select ") + side("7", true, ":d1", ":d2") + " - " + side("7", true, jan1, jan31);
    case 'b': return QStringLiteral("select sum(sold) ") + opening + QStringLiteral(" where sold > 0");
    case 'c': return QStringLiteral("select -sum(sold) ") + opening + QStringLiteral(" where sold < 0");
    }
    return {};
}

// "Tourism settlement of the period" in lei: the lines that name an
// internal order, of documents not cancelled, each at the document's rate:
// the costs (the lines of the documents followed for payment, on their
// account), the revenues (those of the documents followed for collection,
// on their revenue account) and the profit, revenues less costs; in the
// document's currency: the costs and revenues as issued.
// The settlement (Tourism) leaves out the goods not invoiced (408, 418) in
// upper case, lower case takes every line (the checks, the summary); the
// deferred (TourismDeferred) are the lines on the accounts of costs and
// revenues in advance (471, 472), those of the orders outside the internal
// group that are not tickets (TourismTrips) likewise; the tickets
// (TourismTickets) are the revenue lines of activity TK of the orders
// confirmed in the period, whatever the document's day: the sale, the
// supplier's forecast cost in lei, the commission.
QString tourismSql(QChar m, int kind) {
    const QString lines = QStringLiteral(
        "from (select case when t.urm_plata then p.conts else p.conts_venit end as cont, t.urm_plata as ch, "
        "t.urm_incasare as ven, d.moneda, d.data_doc, p.cant * p.pret as vm, round(p.cant * p.pret * coalesce(d.curs, "
        "1)::numeric, 2) as v, coalesce(p.activitate, '') as act, o.gr_com_int as grp, o.data_confirmare_decont as "
        "confirmed, round(coalesce(p.val_furn_previz, 0) * coalesce(d.curs, 1)::numeric, 2) as cost, "
        "coalesce(p.comision_furnizor, 0) as com, o.data_sf as ends from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) join "
        "tip_doc t on t.tip_doc = d.tip_doc left join com_int o on o.com_int = p.com_int where p.com_int is not null "
        "and d.data_anulare is null) l");
    const QString period = QStringLiteral(" where data_doc between :d1 and :d2");
    QString where;
    switch (kind) {
    case -1: break;
    case 0: where = period + (m.isUpper() ? QStringLiteral(" and cont not in ('408', '418')") : QString()); break;
    case 1: where = period + QStringLiteral(" and cont in ('471', '472')"); break;
    case 2: where = period + QStringLiteral(" and cont in ('471', '472') and act <> 'TK' and grp <> 'intern'"); break;
    case 3: where = QStringLiteral(" where ven and act = 'TK' and confirmed >= :d1 and confirmed < :d2 + 1"); break;
    }
    switch (m.toUpper().toLatin1()) {
    case 'C': return QStringLiteral("select coalesce(sum(case when ch then v else 0 end), 0) ") + lines + where;
    case 'V': return QStringLiteral("select coalesce(sum(case when ven then v else 0 end), 0) ") + lines + where;
    case 'P':
        return QStringLiteral("select coalesce(sum(case when ven then v else 0 end) - sum(case when ch then v else 0 end), 0) ") +
               lines + where;
    case 'X': return QStringLiteral("select coalesce(sum(case when ch then vm else 0 end), 0) ") + lines + where + QStringLiteral(" and moneda = :cur");
    case 'Y': return QStringLiteral("select coalesce(sum(case when ven then vm else 0 end), 0) ") + lines + where + QStringLiteral(" and moneda = :cur");
    case 'K': return QStringLiteral("select coalesce(sum(cost), 0) ") + lines + where;
    case 'M': return QStringLiteral("select coalesce(sum(com), 0) ") + lines + where;
    }
    return {};
}

// "Costs and revenues in advance (471, 472)" at a day: the order lines on
// 471 and 472 of documents issued by then whose order's service has not
// ended by then. At :d2: 471 and 472 in lei (D, E), the profit, 472 less
// 471 (F), 471 and 472 in the document's currency (d, e). The balance of
// the period, each account apart (a debit balance is never added to a
// credit balance): 471 at :d1 - 1, deferred in the period (its debit),
// released by the end of its order in it (its credit) (a, b, c); 472 at
// :d1 - 1, released (its debit), deferred (its credit) (A, B, C).
QString deferredSql(QChar m) {
    const QString lines = tourismSql(QLatin1Char('C'), -1).mid(QStringLiteral("select coalesce(sum(case when ch then v else 0 end), 0) ").size()) +
                          QStringLiteral(" where cont in ('471', '472')");
    const auto at = [](const QString& day) {
        return QStringLiteral(" and data_doc <= %1 and (ends is null or ends > %1)").arg(day);
    };
    const QString released = QStringLiteral(" and ends between :d1 and :d2 and data_doc <= ends and data_doc < :d1");
    const QString sum471 = QStringLiteral("coalesce(sum(case when cont = '471' then %1 else 0 end), 0)");
    const QString sum472 = QStringLiteral("coalesce(sum(case when cont = '472' then %1 else 0 end), 0)");
    switch (m.toLatin1()) {
    case 'D': return QStringLiteral("select ") + sum471.arg("v") + " " + lines + at(":d2");
    case 'E': return QStringLiteral("select ") + sum472.arg("v") + " " + lines + at(":d2");
    case 'F': return QStringLiteral("select ") + sum472.arg("v") + " - " + sum471.arg("v") + " " + lines + at(":d2");
    case 'a': return QStringLiteral("select ") + sum471.arg("v") + " " + lines + at(":d1 - 1");
    case 'b': return QStringLiteral("select ") + sum471.arg("v") + " " + lines + QStringLiteral(" and data_doc between :d1 and :d2");
    case 'c': return QStringLiteral("select ") + sum471.arg("v") + " " + lines + released;
    case 'A': return QStringLiteral("select ") + sum472.arg("v") + " " + lines + at(":d1 - 1");
    case 'B': return QStringLiteral("select ") + sum472.arg("v") + " " + lines + released;
    case 'C': return QStringLiteral("select ") + sum472.arg("v") + " " + lines + QStringLiteral(" and data_doc between :d1 and :d2");
    case 'd': return QStringLiteral("select ") + sum471.arg("vm") + " " + lines + at(":d2") + QStringLiteral(" and moneda = :cur");
    case 'e': return QStringLiteral("select ") + sum472.arg("vm") + " " + lines + at(":d2") + QStringLiteral(" and moneda = :cur");
    }
    return {};
}

// ------------------------------------------------ retail prices and leasing
// "Stock at retail price" in lei: the stock of each warehouse, stock
// account, article and lot price (a row of the balance) valued at the
// article's retail price, each row rounded to the cent: at the start of the
// period (I), received (R) and issued (E) in it, at its end (S); beside it
// the stock at its registered price at the end (V). Receipts and exits of
// cancelled documents move nothing.
QString retailSql(QChar m) {
    const QString moves = QStringLiteral(
        "select p.articol, p.pret, p.conts_stoc, p.conta_stoc, d.magazie_sursa as mag, d.data_doc as dt, p.cant as q from "
        "doc_poz p join doc d using (data_doc, tip_doc, nr_doc) where p.conts_stoc is not null and d.data_anulare is null "
        "union all select p.articol, p.pret, p.conts_stoc, p.conta_stoc, d.magazie_sursa, e.data_doc, -s.cant from "
        "doc_poz_stoc s join doc_poz p on p.data_doc = s.data_doc_i and p.tip_doc = s.tip_doc_i and p.nr_doc = s.nr_doc_i "
        "and p.scv = s.scv_i join doc d on d.data_doc = s.data_doc_i and d.tip_doc = s.tip_doc_i and d.nr_doc = "
        "s.nr_doc_i and d.data_anulare is null join doc e on e.data_doc = s.data_doc_e and e.tip_doc = s.tip_doc_e and "
        "e.nr_doc = s.nr_doc_e and e.data_anulare is null");
    const auto rows = [&](const QString& qty, const QString& cond) {
        return QStringLiteral("select coalesce(sum(round(g.q * coalesce(a.pret_amanunt, 0), 2)), 0) from (select articol, "
                              "pret, conts_stoc, conta_stoc, mag, sum(%1) as q from (%2) mv where %3 group by articol, pret, "
                              "conts_stoc, conta_stoc, mag) g join articol a on a.articol = g.articol")
            .arg(qty, moves, cond);
    };
    switch (m.toLatin1()) {
    case 'I': return rows(QStringLiteral("q"), QStringLiteral("dt < :d1"));
    case 'R': return rows(QStringLiteral("q"), QStringLiteral("q > 0 and dt between :d1 and :d2"));
    case 'E': return rows(QStringLiteral("-q"), QStringLiteral("q < 0 and dt between :d1 and :d2"));
    case 'S': return rows(QStringLiteral("q"), QStringLiteral("dt <= :d2"));
    case 'V': return stockSql(QLatin1Char('S'));
    }
    return {};
}

// "Markup on the receipts at retail price" of the period in lei: the lines
// of the receipts priced at retail ('Adaos Comercial'), none cancelled: the
// purchase value (a), the retail value with VAT (r), the VAT it holds at the
// line's rate (t) and the markup, retail less VAT less purchase (m), each
// line rounded to the cent.
QString receiptMarkupSql(QChar m) {
    const QString lines = QStringLiteral(
        "from (select round(p.cant * p.pret, 2) as ach, round(p.cant * coalesce(p.pret_amanunt, 0), 2) as am, p.proc_tva "
        "from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'NIR' and d.tip_doc_fel = 'Adaos "
        "Comercial' and d.data_anulare is null and d.data_doc between :d1 and :d2) l");
    const QString vat = QStringLiteral("round(am * proc_tva / (100 + proc_tva), 2)");
    switch (m.toLatin1()) {
    case 'a': return QStringLiteral("select sum(ach) ") + lines;
    case 'r': return QStringLiteral("select sum(am) ") + lines;
    case 't': return QStringLiteral("select sum(") + vat + QStringLiteral(") ") + lines;
    case 'm': return QStringLiteral("select sum(am - ") + vat + QStringLiteral(" - ach) ") + lines;
    }
    return {};
}

// ------------------------------------------- instalments, journals' summary,
// the special scheme of travel agencies and the agents' commissions

// What a non-cancelled payment settled on a document's guarantee up to a day.
QString settledGuarantee(const QString& upTo) {
    return QString(settled(upTo)).replace(QStringLiteral("sum(f.val_com)"), QStringLiteral("sum(f.val_com_gar)"));
}

// "Open remainder with its guarantee": the supplier documents issued up to
// :d1 with what is left of them at :d2 (as openSql), the guarantee (G), the
// guarantee still open (g: what is left of it, never more than the
// remainder), the remainder less the guarantee (F), and the two
// instalments: the remainder less the open guarantee (1), due on the
// document's day, and the open guarantee (2), due on the guarantee's day.
// `filter` narrows the documents: overdue at :d2 by more than half a unit
// (the due-date reminder list), or with an open guarantee.
QString guaranteeSql(QChar m, const QString& filter) {
    const QString rows = QStringLiteral("select d.val_mon, coalesce(d.val_mon_gar, 0) as gar, d.val_mon_gar is not null as "
                                        "has_gar, d.moneda, d.data_scadenta, d.val_mon - ") +
                         settled(QStringLiteral(":d2")) + QStringLiteral(" as rest, coalesce(d.val_mon_gar, 0) - ") +
                         settledGuarantee(QStringLiteral(":d2")) + QStringLiteral(" as gar_left from ") + kSupplierDocs +
                         QStringLiteral(" and d.data_doc <= :d1");
    const QString from = QStringLiteral(" from (select o.*, case when has_gar then least(gar_left, rest) else 0 end as rest_gar "
                                        "from (") +
                         rows + QStringLiteral(") o) g where moneda = :cur") + filter;
    switch (m.toLatin1()) {
    case 'V': return QStringLiteral("select sum(val_mon)") + from;
    case 'G': return QStringLiteral("select sum(gar)") + from;
    case 'R': return QStringLiteral("select sum(rest)") + from;
    case 'g': return QStringLiteral("select sum(rest_gar)") + from;
    case 'F': return QStringLiteral("select sum(rest - gar)") + from;
    case '1': return QStringLiteral("select sum(rest - rest_gar)") + from;
    case '2': return QStringLiteral("select sum(rest_gar)") + from;
    }
    return {};
}
const QString kOverdue = QStringLiteral(" and data_scadenta < :d2 and abs(rest) > 0.5");
const QString kOpenGuarantee = QStringLiteral(" and abs(rest_gar) > 0.1");

// "Summary of the purchase journals" of a month, in lei: every purchase
// document of the month line by line (a treatment other than reverse
// charge, special scheme or exempt counts as normal): the documents' total
// (base, and VAT where the journal is internal or import and the line not
// reverse charge), the base and VAT per rate (21, 9 or 11, 5), the
// intra-community base taxed and its VAT (goods at a rate, services all),
// the intra-community base not taxed, the reverse charge base and VAT, the
// imports and the internal purchases not taxed; what became deductible in
// the month per rate, base and VAT: all of it for the documents of the
// month without VAT on payment, and for those with VAT on payment (of any
// date) the share of the month's payments (the part paid up to the end of
// the month less the part paid before it, the whole once paid in full);
// what was paid on them in the month per currency.
QString purchaseSummarySql(QChar m) {
    const QString tt = QStringLiteral(
        "case when p.tip_tratare_tva in ('TAXINV', 'REGSPEC', 'SCUTIT') then p.tip_tratare_tva else 'NORMAL' end");
    const QString lines = QStringLiteral(
                              "from (select round(p.cant * p.pret * coalesce(d.curs, 1)::numeric, 2) as baza, p.proc_tva, %1 "
                              "as tt, t.tip_jurnal_cump as jurnal, d.da_nu_tva_la_incasare as lp from doc_poz p join doc d "
                              "using (data_doc, tip_doc, nr_doc) join tip_doc t on t.tip_doc = d.tip_doc and t.tip_jurnal_cump "
                              "is not null where d.data_anulare is null and d.data_doc between :d1 and :d2) l")
                              .arg(tt);
    const QString vat = QStringLiteral("round(baza * proc_tva / 100, 2)");
    const QString ii = QStringLiteral("jurnal in ('Intern', 'Import')");
    const auto rate = [](QChar r) {
        return r == QLatin1Char('1') ? QStringLiteral("proc_tva = 21")
               : r == QLatin1Char('2') ? QStringLiteral("proc_tva in (9, 11)")
                                       : QStringLiteral("proc_tva = 5");
    };
    const auto sumOf = [&](bool ofVat, const QString& where) {
        return QStringLiteral("select coalesce(sum(%1), 0) ").arg(ofVat ? vat : QStringLiteral("baza")) + lines +
               QStringLiteral(" where ") + where;
    };
    // the share of one rate's base or VAT the month's payments made deductible
    const auto released = [&](bool ofVat, QChar r) {
        const QString x = QStringLiteral("(select coalesce(sum(%1), 0) from doc_poz p where p.data_doc = d.data_doc and "
                                         "p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc and %2 = 'NORMAL' and p.%3)")
                              .arg(ofVat ? QStringLiteral("round(round(p.cant * p.pret * coalesce(d.curs, 1)::numeric, 2) * "
                                                          "p.proc_tva / 100, 2)")
                                         : QStringLiteral("round(p.cant * p.pret * coalesce(d.curs, 1)::numeric, 2)"),
                                   tt, rate(r));
        const QString paid = QStringLiteral(
            "(select coalesce(sum(f.val_com), 0) from doc_fin f join doc x on x.data_doc = f.data_doc_fin and x.tip_doc = "
            "f.tip_doc_fin and x.nr_doc = f.nr_doc_fin and x.data_anulare is null where f.data_doc_com = d.data_doc and "
            "f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc and f.data_doc_fin <= %1)");
        const QString part = QStringLiteral("case when %1 >= val_mon then x else round(x * %1 / val_mon, 2) end");
        return QStringLiteral("(select coalesce(sum(") + part.arg(QStringLiteral("paid1")) + " - " + part.arg(QStringLiteral("paid0")) +
               QStringLiteral("), 0) from (select d.val_mon, ") + x + QStringLiteral(" as x, case when d.data_doc >= :d1 then 0 else ") +
               paid.arg(QStringLiteral(":d1 - 1")) + QStringLiteral(" end as paid0, ") + paid.arg(QStringLiteral(":d2")) +
               QStringLiteral(" as paid1 from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.tip_jurnal_cump in ('Intern', "
                              "'Import') where d.da_nu_tva_la_incasare and d.data_anulare is null and d.data_doc <= :d2) a)");
    };
    const auto deductible = [&](bool ofVat, QChar r) {
        return QStringLiteral("select (") + sumOf(ofVat, ii + QStringLiteral(" and tt = 'NORMAL' and not lp and ") + rate(r)) +
               QStringLiteral(") + ") + released(ofVat, r);
    };
    const QString intra = QStringLiteral("((jurnal = 'Intracomunitar' and tt <> 'SCUTIT' and proc_tva <> 0) or jurnal = "
                                         "'IntracomunitarServicii')");
    switch (m.toLatin1()) {
    case 'W':
        return QStringLiteral("select sum(baza + case when ") + ii + QStringLiteral(" and tt <> 'TAXINV' then ") + vat +
               QStringLiteral(" else 0 end) ") + lines;
    case 'S': return sumOf(false, ii + QStringLiteral(" and tt = 'NORMAL' and ") + rate('1'));
    case 's': return sumOf(true, ii + QStringLiteral(" and tt = 'NORMAL' and ") + rate('1'));
    case 'M': return sumOf(false, ii + QStringLiteral(" and tt = 'NORMAL' and ") + rate('2'));
    case 'm': return sumOf(true, ii + QStringLiteral(" and tt = 'NORMAL' and ") + rate('2'));
    case 'P': return sumOf(false, ii + QStringLiteral(" and tt = 'NORMAL' and ") + rate('3'));
    case 'p': return sumOf(true, ii + QStringLiteral(" and tt = 'NORMAL' and ") + rate('3'));
    case 'E': return sumOf(false, intra);
    case 'e': return sumOf(true, intra);
    // not taxed: intra-community (exempt or at rate 0), imports and internal (exempt or at rate 0)
    case 'O': return sumOf(false, QStringLiteral("jurnal = 'Intracomunitar' and (tt = 'SCUTIT' or proc_tva = 0)"));
    case 'Y': return sumOf(false, QStringLiteral("jurnal = 'Import' and (tt = 'SCUTIT' or (tt = 'NORMAL' and proc_tva = 0))"));
    case 'Z': return sumOf(false, QStringLiteral("jurnal = 'Intern' and (tt = 'SCUTIT' or (tt = 'NORMAL' and proc_tva = 0))"));
    case 'I': return sumOf(false, ii + QStringLiteral(" and tt = 'TAXINV'"));
    case 'i': return sumOf(true, ii + QStringLiteral(" and tt = 'TAXINV'"));
    case 'B': return deductible(false, QLatin1Char('1'));
    case 'b': return deductible(true, QLatin1Char('1'));
    case 'K': return deductible(false, QLatin1Char('2'));
    case 'k': return deductible(true, QLatin1Char('2'));
    case 'Q': return deductible(false, QLatin1Char('3'));
    case 'q': return deductible(true, QLatin1Char('3'));
    case 'A': return vatOnPaymentSql(QLatin1Char('A'), false);
    }
    return {};
}

// "What is left to pay on the leasing contracts" at :d1 ("La data de"):
// the instalments of the contracts signed by then, none cancelled, falling
// due after that day: the capital (C) and the interest (D) in the
// contract's currency, the capital due within twelve months (S) and later
// (L), and the capital in lei at the rate of that day, every currency (X).
QString leasingSql(QChar m) {
    const QString rows = QStringLiteral(
        "from contract_leasing_rata r join doc d using (data_doc, tip_doc, nr_doc) where d.data_anulare is null and "
        "d.data_doc <= :d1 and r.data_scadenta > :d1");
    const QString cur = QStringLiteral(" and d.moneda = :cur");
    const QString within = QStringLiteral(" and r.data_scadenta <= (:d1 + interval '12 months')::date");
    const QString later = QStringLiteral(" and r.data_scadenta > (:d1 + interval '12 months')::date");
    switch (m.toLatin1()) {
    case 'C': return QStringLiteral("select sum(r.val_capital) ") + rows + cur;
    case 'D': return QStringLiteral("select sum(r.val_dobanda) ") + rows + cur;
    case 'S': return QStringLiteral("select sum(r.val_capital) ") + rows + cur + within;
    case 'L': return QStringLiteral("select sum(r.val_capital) ") + rows + cur + later;
    case 'X':
        return QStringLiteral("select sum(round(r.val_capital * case when d.moneda = 'Lei' then 1 else (select c.curs_bnr::numeric "
                              "from curs c where c.moneda = d.moneda and c.data_curs <= :d1 order by c.data_curs desc limit "
                              "1) end, 2)) ") +
               rows;
    }
    return {};
}

// "Special scheme of travel agencies" of the period, in lei: the order
// lines whose VAT is included (of documents not cancelled, each at the
// document's rate): revenues, costs, the margin (revenues less costs), and
// the VAT the margin holds, 21/121 of it (the standard rate of 2026), due
// on each order's margin and rounded once per order.
QString specialSchemeSql(QChar m) {
    const QString lines = QStringLiteral(
        "from (select p.com_int, t.urm_plata as ch, t.urm_incasare as ven, round(p.cant * p.pret * coalesce(d.curs, "
        "1)::numeric, 2) as v from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) join tip_doc t on t.tip_doc = "
        "d.tip_doc and (t.urm_plata or t.urm_incasare) where p.com_int is not null and p.tip_tratare_tva = 'TVAInclus' and "
        "d.data_anulare is null and d.data_doc between :d1 and :d2) l");
    switch (m.toLatin1()) {
    case 'V': return QStringLiteral("select coalesce(sum(case when ven then v else 0 end), 0) ") + lines;
    case 'C': return QStringLiteral("select coalesce(sum(case when ch then v else 0 end), 0) ") + lines;
    case 'M': return QStringLiteral("select coalesce(sum(case when ven then v else -v end), 0) ") + lines;
    case 'T':
        return QStringLiteral("select coalesce(sum(round(marja * 21 / 121, 2)), 0) from (select com_int, sum(case when ven then "
                              "v else -v end) as marja ") +
               lines + QStringLiteral(" group by com_int) o");
    }
    return {};
}

// "Commissions of the issuing agents" of the period, in lei: the lines of
// the customer invoices ('FactCI') printed and not cancelled: the gross
// commission, and the net one: the gross without the VAT it holds at the
// commission's rate (none for the exempt treatments 'SDD' and 'SFDD', 19
// for 'TVAInclus', the line's rate for a line without a treatment), less
// 16%, rounded per line.
QString commissionSql(QChar m) {
    const QString lines = QStringLiteral(
        "from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'FactCI' and d.data_listare is not "
        "null and d.data_anulare is null and d.data_doc between :d1 and :d2");
    const QString rate = QStringLiteral(
        "case when p.tip_tratare_tva in ('SDD', 'SFDD') then 0 when p.tip_tratare_tva = 'TVAInclus' then 19 when "
        "p.tip_tratare_tva is null then p.proc_tva end");
    switch (m.toLatin1()) {
    case 'B': return QStringLiteral("select sum(p.comision_furnizor) ") + lines;
    case 'N':
        return QStringLiteral("select sum(round(coalesce(p.comision_furnizor, 0) * 100 / (100 + %1) * 84 / 100, 2)) ").arg(rate) +
               lines;
    }
    return {};
}

enum class Family {
    Open, Balance, Balance408, Paid, Invoiced, Notes, Stock, Purchases, PurchasesVatOnInvoice, Sales,
    PurchasesVatOnPayment, SalesVatOnCollection, Advances, Ledger, Tourism, TourismDeferred, TourismTrips, TourismTickets, Deferred,
    Retail, ReceiptMarkup, Leasing,
    Overdue, Guarantee, PurchaseSummary, SpecialScheme, Commissions
};

QString familySql(Family f, QChar m) {
    switch (f) {
    case Family::Open: return openSql(m);
    case Family::Balance: return balanceSql(m, QString());
    case Family::Balance408: return balanceSql(m, QStringLiteral(" and d.conts_doc = '408'"));
    case Family::Paid: return paidSql(m);
    case Family::Invoiced: return invoicedSql(m);
    case Family::Notes: return notesSql(m);
    case Family::Stock: return stockSql(m);
    case Family::Purchases: return journalSql(m, false);
    case Family::PurchasesVatOnInvoice: return journalSql(m, false, true);
    case Family::Sales: return journalSql(m, true);
    case Family::PurchasesVatOnPayment: return vatOnPaymentSql(m, false);
    case Family::SalesVatOnCollection: return vatOnPaymentSql(m, true);
    case Family::Advances: return advanceSql(m);
    case Family::Ledger: return ledgerSql(m);
    case Family::Tourism: return tourismSql(m, 0);
    case Family::TourismDeferred: return tourismSql(m, 1);
    case Family::TourismTrips: return tourismSql(m, 2);
    case Family::TourismTickets: return tourismSql(m, 3);
    case Family::Deferred: return deferredSql(m);
    case Family::Retail: return retailSql(m);
    case Family::ReceiptMarkup: return receiptMarkupSql(m);
    case Family::Leasing: return leasingSql(m);
    case Family::Overdue: return guaranteeSql(m, kOverdue);
    case Family::Guarantee: return guaranteeSql(m, kOpenGuarantee);
    case Family::PurchaseSummary: return purchaseSummarySql(m);
    case Family::SpecialScheme: return specialSchemeSql(m);
    case Family::Commissions: return commissionSql(m);
    }
    return {};
}

// One grand-total line: its caption without the amounts ("Total EUR"; a
// caption naming no currency may be any of the page's "Total" lines), the
// currency of its amounts, and their measures left to right.
struct TotalLine {
    const char* caption;
    const char* currency;
    const char* measures;
    const char* page = nullptr;  // a code printing several pages: the one to read
};
struct Reconciled {
    const char* code;
    Family family;
    std::vector<TotalLine> lines;
    bool today = false;  // the current state: documents and payments up to today, whatever the period
    bool month = false;  // prints a whole month only (a longer period is refused)
    const char* without = nullptr;  // a total caption the page must not print: a sum no one files
};

// both currencies on lines that name them / on lines that do not
std::vector<TotalLine> perCurrency(const char* measures) {
    return {{"Total EUR", "EUR", measures}, {"Total Lei", "Lei", measures}};
}
std::vector<TotalLine> unnamed(const char* measures) {
    return {{"Total", "EUR", measures}, {"Total", "Lei", measures}};
}
std::vector<TotalLine> lei(const char* caption, const char* measures) { return {{caption, "Lei", measures}}; }

const std::vector<Reconciled>& reconciledCodes() {
    using F = Family;
    static const std::vector<Reconciled> t{
        // open remainder of the supplier documents
        {"FZFNeplFurnGarD", F::Open, perCurrency("VGRGF")},
        {"FZFNeplGarD", F::Guarantee, perCurrency("VGRgF")},  // the documents with a guarantee still open
        {"FZFNeplFurnFaraGarD", F::Open, perCurrency("VGRGF")},
        {"FZFNeplGrFactD", F::Open, perCurrency("VRF")},
        {"FZFNeplGrFactC", F::Open, unnamed("VRF")},
        {"FZFNeplContFurnD", F::Open, {{"Total EUR", "EUR", "VR"}, {"Total Lei", "Lei", "VRX"}}},
        {"FZFNeplContFurnC", F::Open, unnamed("VR")},
        {"FZFNepl30Orizontal", F::Open, perCurrency("N1234R")},
        {"FZFNeplFurnD", F::Open, perCurrency("VR")},
        {"FZFNeplFurnDAvans", F::Open, perCurrency("vr")},
        {"FZFNeplFurnCAvans", F::Open, unnamed("vr")},
        {"FZFNeplFurnComD", F::Open, perCurrency("VR")},
        {"FZFNeplNrZileScD", F::Open, perCurrency("VR")},
        {"FZFNeplValFurnC", F::Open, unnamed("VR")},
        {"FZFNeplLunD", F::Open, perCurrency("VR")},
        {"FZFNepl30DataEmD", F::Open, perCurrency("R")},
        {"FZFNepl30FurnD", F::Open, perCurrency("R")},
        {"FZFNepl30FurnC", F::Open, unnamed("R")},
        {"FZFNepl30FurnCS", F::Open, perCurrency("R")},
        {"FurnRestPlMScadFD2R4", F::Open, perCurrency("VR")},
        // today's remainder with the planned payments (none in the fixture)
        {"FZFNeplFurnEfecteD", F::Open, perCurrency("VRR"), true},
        // supplier balance of the period
        {"FurnBalContFD6R1", F::Balance, perCurrency("IFAS")},
        {"FurnBalContDPL", F::Balance, perCurrency("IFAS")},
        {"FurnBalSocR3", F::Balance, unnamed("IFAS")},
        {"FurnBalFD6R2", F::Balance, perCurrency("IFAS")},
        {"FurnBalFC6R4", F::Balance, unnamed("IFAS")},
        {"FurnBalGrFactD", F::Balance, perCurrency("IFAS")},
        {"FurnBalGrFactC", F::Balance, unnamed("IFAS")},
        {"FurnBal408D", F::Balance408, perCurrency("IFAS")},
        {"FurnBal408C", F::Balance408, unnamed("IFAS")},
        // paid in the period
        {"FZPlatiContZileD", F::Paid, perCurrency("AP")},
        {"FZPlatiContFurnD", F::Paid, perCurrency("AP")},
        {"FZPlatiContFurnC", F::Paid, perCurrency("AP")},
        {"FZPlatiFurnD", F::Paid, perCurrency("AP")},
        {"FZPlatiComFurnD", F::Paid, perCurrency("AP")},
        {"FZPlatiContModPlC", F::Paid, perCurrency("AP")},
        {"FZPlatiFurnCafC", F::Paid, perCurrency("P")},
        // invoiced in the period
        {"FurnFactPlati", F::Invoiced, perCurrency("~Fa")},
        {"FurnIntrCPD10R1", F::Invoiced, lei("Total Lei", "BT")},
        {"FurnIntrFPD10R2", F::Invoiced, lei("Total Lei", "BT")},
        {"FurnIntrCD10R3", F::Invoiced, lei("Total Lei", "BT")},
        {"FurnIntrCC10R4", F::Invoiced, lei("Total Lei", "BT")},
        {"FurnIntrComD", F::Invoiced, lei("Total Lei", "bt")},
        {"FurnIntrComC", F::Invoiced, lei("Total Lei", "bt")},
        {"FurnIntrZile", F::Invoiced, lei("Total", "BTW")},
        {"FurnIntrDet", F::Invoiced, lei("Total", "BTW")},
        {"FurnSahD10R5", F::Invoiced, lei("Total Lei", "BT")},
        {"FurnSahGD10R5", F::Invoiced, lei("Total Lei", "BT")},
        {"FurnSahContFC10R7", F::Invoiced, lei("Total Lei", "BTW")},
        {"FurnSahContC10R8", F::Invoiced, lei("Total Lei", "BTW")},
        {"AIC-LIC", F::Invoiced, lei("Total", "C")},
        {"FurnTopCumpC", F::Invoiced, lei("Total", "B")},
        // supplier notes not invoiced
        {"FurnSold408", F::Notes, {{"Total EUR", "EUR", "E"}, {"Total Lei", "Lei", "EL"}}},
        // (per account: its page never adds 408 to 418)
        {"SoldDocAnticipateCont", F::Notes, {{"Total 408 EUR", "EUR", "e"}, {"Total 408 Lei", "Lei", "el"}}, false, false,
         "Total Lei"},
        // stock value: at the start, received, issued, at the end of the period
        {"LBalV", F::Stock, lei("Total", "IRES")},
        {"LBalV_SUMCANT", F::Stock, lei("Total", "IRES")},
        {"LBalContMagC", F::Stock, lei("Total", "IRES")},
        {"LBalMagContC", F::Stock, lei("Total", "IRES")},
        {"LBalMagCodPID", F::Stock, lei("Total", "IRES")},
        {"LCentrCont", F::Stock, lei("Total", "IRES")},
        {"LFisaMg", F::Stock, lei("Total", "IRES")},
        {"LBalV_Data_Ies", F::Stock, lei("Total", "S")},
        // VAT journals of the period
        {"FurnJurnalCump4R1", F::Purchases, lei("Total", "WSsMmPpUuOIYZ")},
        {"FurnJurnalCumpConsignatie", F::Purchases, lei("Total", "WSsMmPpUuOIYZ")},
        {"FurnJurnalCump4R", F::PurchasesVatOnInvoice, lei("Total", "WSsMmPpUuOIYZ")},
        {"FurnJurnalCump4R1Loc", F::Purchases, lei("Total", "WSsMmPpUuOIYZ")},
        {"CLJurnVNrDoc11R2", F::Sales, lei("Total Lei", "WSsMmPpLXZ")},
        {"CLJurnVNrDoc11R2Loc", F::Sales, lei("Total Lei", "WSsMmPpLXZ")},
        {"CLJurnVMag", F::Sales, lei("Total Lei", "WSsMmPpLXZ")},
        {"CLJurnVData", F::Sales, lei("Total Lei", "WSsMmPpLXZ")},
        {"CLJurnVTurism", F::Sales, lei("Total Lei", "WSsMmPpLXZ")},
        {"CLJurnVConsignatie", F::Sales, lei("Total Lei", "WSsMmPpLXZ")},
        {"CLJurnVDataLoc", F::Sales, lei("Total Lei", "WSsMmPpLXZ")},
        {"FurnJurnalCumpTVALaPlata", F::PurchasesVatOnPayment,
         {{"Total EUR", "EUR", "A"}, {"Total Lei", "Lei", "WSsMmPpAD~R"}}, false, true},
        {"CLJurnVTVALaIncasare", F::SalesVatOnCollection, lei("Total Lei", "WSsMmPpD"), false, true},
        // supplier advances
        {"FurnBalAvansD", F::Advances, perCurrency("IPUS")},
        {"FurnSoldAvansD", F::Advances, perCurrency("IPUS")},
        {"FurnBalAvansC", F::Advances, unnamed("IPUS")},
        {"FurnSoldAvansC", F::Advances, unnamed("IPUS")},
        {"FurnBalAvansCont", F::Advances, unnamed("IPUS")},
        // the goods, VAT and value the supplier documents of the period state
        {"FurnFactPerD", F::Invoiced, perCurrency("gvF")},
        {"FurnFactPerC", F::Invoiced, perCurrency("gvF")},
        // stock movements of the period
        {"Lcontr", F::Stock, lei("Total", "M")},
        {"Lcontrt", F::Stock, lei("Total", "M")},
        {"LContContrC", F::Stock, lei("Total", "M")},
        {"LMagContrC", F::Stock, lei("Total", "M")},
        {"LContrC", F::Stock, lei("Total", "M")},
        {"LMiscR", F::Stock, lei("Total", "M")},
        {"LMiscR9", F::Stock, lei("Total", "M")},
        {"LConsMatDestCom", F::Stock, lei("Total", "M")},
        {"LTransferuriD", F::Stock, lei("Total", "T")},
        {"LTransferuriC", F::Stock, lei("Total", "T")},
        {"LBCDest", F::Stock, lei("Total", "c")},
        {"LCentrConsMatDest", F::Stock, lei("Total", "c")},
        {"LMiscR2", F::Stock, lei("Total", "RE")},
        {"LMiscR3", F::Stock, lei("Total", "RE")},
        {"LMiscR1", F::Stock, lei("Total", "RE")},
        {"LMiscR10", F::Stock, lei("Total", "RE")},
        {"LMiscR11", F::Stock, lei("Total", "RE")},
        {"LMiscR5", F::Stock, lei("Total", "RE")},
        {"LMiscR6", F::Stock, lei("Total", "RE")},
        {"LMiscR13", F::Stock, lei("Total", "nx")},
        {"LMiscR14", F::Stock, lei("Total", "n")},
        {"LNeMisc", F::Stock, lei("Total", "N")},
        {"LStCrtMagPretVanz", F::Stock, lei("Total", "qa")},
        {"LStocCrt_MagContArtP", F::Stock, lei("Total", "sa")},
        // the ledger of the period
        {"ListRegJn", F::Ledger, lei("Total Lei", "DD")},
        {"ListRegJn_Det", F::Ledger, lei("Total", "J")},
        {"NoteContabile", F::Ledger, lei("Total", "N")},
        {"Fise Sah", F::Ledger, {{"Total Lei", "Lei", "DD", "Fisa_Sah_Reg"}, {"Total Lei", "Lei", "bc", "Report1"}}},
        {"ListaCheltuieliD", F::Ledger, lei("Total Lei", "X")},
        {"ListaCheltuieliC", F::Ledger, lei("Total Lei", "X")},
        // expenses and revenues each totalled apart, never added together
        {"ContabLChVen", F::Ledger, {{"Total Cheltuieli Lei", "Lei", "Xef"}, {"Total Venituri Lei", "Lei", "Rrg"}}, false, false,
         "Total Lei"},
        {"ContabLChVenPer", F::Ledger, {{"Total Cheltuieli Lei", "Lei", "X"}, {"Total Venituri Lei", "Lei", "R"}}, false, false,
         "Total Lei"},
        // tourism settlement of the period
        {"DecontTurismDet", F::Tourism, lei("Total Lei", "CVP")},
        {"DecontTurismSup", F::Tourism, lei("Total Lei", "CVP")},
        {"VerifDecontTurism", F::Tourism, lei("Total Lei", "cv")},
        {"VerifDecontCrono", F::Tourism, lei("Total Lei", "cv")},
        {"DecontTurismC", F::Tourism, {{"Total Lei", "Lei", "cvxyp"}, {"Total EUR", "EUR", "xy"}}},
        {"ChVenTurismPer", F::TourismDeferred, lei("Total Lei", "CV")},
        {"DecontTurismVC", F::TourismTrips, lei("Total Lei", "CVP")},
        {"DecontTurismTK", F::TourismTickets, lei("Total Lei", "VKM")},
        // (its orders, each counted once: ReportingCountsEachOrderOnce)
        {"ReportingVCCcAct", F::Tourism, lei("Total Lei", "vcp")},
        // costs and revenues in advance
        {"SoldChVen", F::Deferred, lei("Total Lei", "DEF")},
        {"SoldChVenCentralizat", F::Deferred, {{"Total EUR", "EUR", "de"}, {"Total Lei", "Lei", "deF"}}},
        // per account: the debit balance of 471 never added to the credit balance of 472
        {"SoldChVenCont", F::Deferred,
         {{"Total 471 EUR", "EUR", "d"}, {"Total 471 Lei", "Lei", "dD"}, {"Total 472 EUR", "EUR", "e"}, {"Total 472 Lei", "Lei", "eE"}},
         false, false, "Total Lei"},
        {"LBalChVenAnticipate", F::Deferred, {{"Total 471 Lei", "Lei", "abcD"}, {"Total 472 Lei", "Lei", "ABCE"}}, false, false,
         "Total Lei"},
        // stock value at the date of the list
        {"LStocCrtMag", F::Stock, lei("Total", "s")},
        {"LStCrtCantGestFurn", F::Stock, lei("Total", "s")},
        {"LStCrtContArtPA", F::Stock, lei("Total", "s")},
        {"LStCrtPAF", F::Stock, lei("Total", "s")},
        {"LStCrtValoric", F::Stock, lei("Total", "s")},
        {"LStocCrtValoricGest", F::Stock, lei("Total", "s")},
        {"LStocCrtValoricFurn", F::Stock, lei("Total", "s")},
        {"LStocCrt_MagCont", F::Stock, lei("Total", "s")},
        {"LStocVechime", F::Stock, lei("Total", "s")},
        {"LStocVechimeMagCont", F::Stock, lei("Total", "s")},
        {"LStocVechimeQN", F::Stock, lei("Total", "s")},
        // ---- stock at retail price, the markup on receipts, leasing
        // the stock at the article's retail price (and at its registered price)
        {"LBalMagCodPVD", F::Retail, lei("Total", "IRES")},
        {"LBalMagPI_PA", F::Retail, lei("Total", "IRES")},
        {"LBalContMagPI_PA", F::Retail, lei("Total", "VIRES")},
        {"LNirAdMag", F::ReceiptMarkup, lei("Total", "artm")},
        // what is left on the leasing contracts: the capital in lei beside
        // the contract's currency, never on its "Total EUR" line
        {"FurnRestLeasingC", F::Leasing, {{"Total EUR", "EUR", "CDSL"}, {"Total Lei", "Lei", "~C~D~S~LX"}}},
        {"ContRestLeasingC", F::Leasing, {{"Total EUR", "EUR", "CDSL"}, {"Total Lei", "Lei", "~C~D~S~LX"}}},
        // ---- instalments, journals' summary, special scheme, commissions
        // overdue documents with their two instalments (the guarantee apart)
        {"FZFNeplScadente", F::Overdue, perCurrency("VR1~2")},
        // the month's purchase journals summed up: the documents, what became
        // deductible, what was paid per currency
        {"CentralizatorJurnalCump", F::PurchaseSummary,
         {{"Total general", "Lei", "WSsMmPpEeOIiYZ"},
          {"din care deductibil", "Lei", "BbKkQq"},
          {"platit Lei", "Lei", "A"},
          {"platit EUR", "EUR", "A"}},
         false, true},
        {"DecontTurismRegulaSpec", F::SpecialScheme, lei("Total Lei", "VCMT")},
        {"ComisionEmitenti", F::Commissions, lei("Total Lei", "BN")},
    };
    return t;
}

// The codes that print no grand total, with the reason.
const QHash<QString, QString>& withoutGrandTotal() {
    static const QHash<QString, QString> t{
        {QStringLiteral("FZExtrConfirmSold"), QStringLiteral("one letter per supplier: totals per supplier only")},
        {QStringLiteral("FZExtrConfirmSoldC"), QStringLiteral("one letter per supplier: totals per supplier only")},
        {QStringLiteral("FZExtrConfirmSoldC_R"), QStringLiteral("opens its own dialog (the year's letter)")},
        {QStringLiteral("FurnF"), QStringLiteral("a list of suppliers: no amounts")},
        {QStringLiteral("FurnKvo"), QStringLiteral("a list of contacts: no amounts")},
        {QStringLiteral("FurnBalContCPL"), QStringLiteral("totals per account only (FurnBalContDPL prints the grand total)")},
        {QStringLiteral("FurnBalContFC6R3"), QStringLiteral("totals per account only (FurnBalContFD6R1 prints the grand total)")},
        {QStringLiteral("FurnBalC6R5"), QStringLiteral("totals per account only (FurnBalFC6R4 prints the grand total)")},
        {QStringLiteral("LOferta"), QStringLiteral("a price offer: no total")},
        {QStringLiteral("FiseAnalitice"), QStringLiteral("one sheet per account: totals per account only")},
        {QStringLiteral("FiseAnaliticeFSPg"), QStringLiteral("one sheet per account: totals per account only")},
        {QStringLiteral("FiseSahCentralizate"), QStringLiteral("one sheet per account: totals per account only")},
        {QStringLiteral("ListRegJnHold"), QStringLiteral("the group's register: reads the group's companies, not this one")},
        {QStringLiteral("FurnJurnCump_Holding"), QStringLiteral("the group's journal: reads the group's companies, not this one")},
        {QStringLiteral("CLJurnV2007_Holding"), QStringLiteral("the group's journal: reads the group's companies, not this one")},
        {QStringLiteral("LFisaCantArt"), QStringLiteral("quantities only, no amount")},
        {QStringLiteral("LStCrtFurn_cant"), QStringLiteral("quantities only, no amount")},
        {QStringLiteral("LTrasabilitate"), QStringLiteral("quantities only, no amount")},
        {QStringLiteral("CLJurnVClient"), QStringLiteral("needs a selection (the customer)")},
        {QStringLiteral("CLJurnVMag11R10"), QStringLiteral("needs a selection (the warehouse)")},
    };
    return t;
}

// The codes not reconciled yet, with the reason: their pages print a grand
// total this test does not yet match to an independent sum (the run still
// reads them; a code in none of the three lists fails).
const QHash<QString, QString>& notReconciledYet() {
    static const QHash<QString, QString> t{
    };
    return t;
}

// The text of a line without its trailing amounts ("Total 408.01 EUR
// 10,000.00" -> "Total 408.01 EUR"), and those amounts.
std::pair<QString, QStringList> splitTotal(const QString& line) {
    QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList amounts;
    static const QRegularExpression quantity(QStringLiteral("^-?[\\d,]*\\d\\.\\d{3}$"));  // "7.000": no amount
    while (!words.isEmpty()) {
        if (quantity.match(words.last()).hasMatch()) {
            words.removeLast();
            continue;
        }
        if (amountsIn(words.last()).size() != 1) break;
        amounts.prepend(amountsIn(words.takeLast()).first());
    }
    return {words.join(QLatin1Char(' ')), amounts};
}

}  // namespace

class EveryCodeReconciles : public kvo::test::FiguresTest {
protected:
    static void SetUpTestSuite() {
        kvo::test::ReportSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(), fx::adversarialSql().toStdString());
        // the postings of a few of its documents, in lei and in EUR, on both
        // sides of the month boundary
        dbs->exec(dbs->company(), R"sql(
INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, conts_db, conta_db, moneda_db, valoare_db,
                         conts_cr, conta_cr, moneda_cr, valoare_cr, jurnal) VALUES
('2026-01-05', 'FactFI', 'AV-1', 1, 'Factura AV-1', 100.00, '628', '628.01', 'Lei', 100.00, '401', '401.01', 'Lei', 100.00, 'Cumparari'),
('2026-01-05', 'FactFI', 'AV-1', 2, 'TVA AV-1', 21.00, '4428', '4428', 'Lei', 21.00, '401', '401.01', 'Lei', 21.00, 'Cumparari'),
('2026-01-25', 'P_Banca', 'AVP-2', 1, 'Plata AV-1', 40.79, '401', '401.01', 'Lei', 40.79, '5121', '5121.01', 'Lei', 40.79, 'Banca'),
('2026-02-12', 'P_Banca', 'AVP-3', 1, 'Plata AV-1', 50.10, '401', '401.01', 'Lei', 50.10, '5121', '5121.01', 'Lei', 50.10, 'Banca'),
('2026-02-20', 'P_Banca', 'AVP-4', 1, 'Plata AV-2', 110000.00, '401', '401.02', 'EUR', 20000.00, '5124', '5124.01', 'EUR', 20000.00, 'Banca'),
('2026-01-20', 'FactCI', 'AVC-3', 1, 'Factura AVC-3', 50.00, '4111', '4111.01', 'Lei', 50.00, '704', '704.01', 'Lei', 50.00, 'Vanzari'),
('2026-02-13', 'B_Banca', 'AVI-3', 2, 'Dobanda', 7.31, '5121', '5121.01', 'Lei', 7.31, '766', '766', 'Lei', 7.31, 'Banca');
)sql");
        // a tourism order: a cost in EUR and one in lei, a revenue in EUR
        // and one in lei, a cost of a cancelled invoice, and the supplier
        // notes of the fixture not invoiced (408) already on the order
        dbs->exec(dbs->company(), R"sql(
UPDATE doc_poz SET com_int = 'ADV-C1' WHERE (tip_doc, nr_doc) IN (('FactFE', 'AV-2'), ('FactFI', 'AV-6'), ('FactFI', 'AV-5'));
UPDATE doc_poz SET com_int = 'ADV-C1', conts_venit = '704', conta_venit = '704.01'
 WHERE (tip_doc, nr_doc) IN (('FactCI', 'AVC-7'), ('FactCI', 'AVC-3'));
-- a trip of the external group whose service ends after the period: a
-- cost and a revenue deferred (471, 472), a ticket confirmed in February
INSERT INTO gr_com_int (gr_com_int) VALUES ('Externe') ON CONFLICT DO NOTHING;
INSERT INTO com_int (com_int, den_comanda, data_incep, data_sf, gr_com_int, data_confirmare_decont)
VALUES ('ADV-T2', 'Circuit adversar', '2026-01-15', '2026-03-31', 'Externe', '2026-02-10 10:30');
UPDATE doc_poz SET com_int = 'ADV-T2', conts = '471', conta = '471.01' WHERE (tip_doc, nr_doc) = ('FactFI', 'AV-3');
UPDATE doc_poz SET com_int = 'ADV-T2', conts_venit = '472', conta_venit = '472.01' WHERE (tip_doc, nr_doc) = ('FactCI', 'AVC-2');
UPDATE doc_poz SET com_int = 'ADV-T2', conts_venit = '472', conta_venit = '472.01', activitate = 'TK', val_furn_previz = 27.50,
       comision_furnizor = 5.55 WHERE (tip_doc, nr_doc) = ('FactCI', 'AVC-6');
)sql");
        // ---- retail prices and leasing: the receipts priced at retail (the
        // one of January, one of February with an exit of its own, one
        // cancelled), the articles' retail prices, the warehouse kept at two
        // work points, and leasing contracts in EUR and in lei (one
        // cancelled) whose instalments fall on both sides of the month
        // boundary, on the day of the list and beyond twelve months
        dbs->exec(dbs->company(), R"sql(
INSERT INTO articol (articol, um, cod_art, pret_amanunt) VALUES ('Adv Marfa', 'buc', 'AV02', 15.49) ON CONFLICT DO NOTHING;
UPDATE articol SET pret_amanunt = 19.99 WHERE articol = 'Adv Articol';
UPDATE doc SET tip_doc_fel = 'Adaos Comercial' WHERE (tip_doc, nr_doc) = ('NIR', 'AVN-1');
UPDATE doc_poz SET pret_amanunt = 18.17 WHERE (tip_doc, nr_doc) = ('NIR', 'AVN-1');
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_anulare, magazie_sursa, tip_doc_fel, operator) VALUES
('2026-02-03', 'NIR', 'AVN-3', 'Adv Furnizor SRL', 'Lei', 1, 82.21, NULL, 'AV', 'Adaos Comercial', 'KVO'),
('2026-01-30', 'NIR', 'AVN-4', 'Adv Furnizor SRL', 'Lei', 1, 47.60, '2026-01-31', 'AV', 'Adaos Comercial', 'KVO'),
('2026-02-10', 'AVZ', 'AVA-3', 'Adv Client SRL', 'Lei', 1, 0, NULL, 'AV', NULL, 'KVO');
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts_stoc, conta_stoc, conts_coresp,
                     conta_coresp, pret_amanunt) VALUES
('2026-02-03', 'NIR', 'AVN-3', 1, 'Adv Marfa', 7, 9.87, 19, '371', '371.01', '401', '401.01', 15.49),
('2026-01-30', 'NIR', 'AVN-4', 1, 'Adv Marfa', 5, 8, 19, '371', '371.01', '401', '401.01', 12),
('2026-02-10', 'AVZ', 'AVA-3', 1, 'Adv Marfa', 2, 0, 19, NULL, NULL, '607', '607.01', NULL);
INSERT INTO doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i, data_doc_e, tip_doc_e, nr_doc_e, scv_e, cant) VALUES
('2026-02-03', 'NIR', 'AVN-3', 1, '2026-02-10', 'AVZ', 'AVA-3', 1, 2);
INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, magazie_pl) VALUES
('Adv Client SRL', 'Consignatie AV', 'AV'), ('Adv Client Doi SA', 'Depozit AV', 'AV') ON CONFLICT DO NOTHING;
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, conts_doc, conta_doc, data_anulare, operator) VALUES
('2025-12-15', 'CtrLeas', 'AVL-1', 'Adv Furnizor SRL', 'EUR', 5.5, 40000.00, '167', '167.02', NULL, 'KVO'),
('2026-01-20', 'CtrLeas', 'AVL-2', 'Adv Furnizor Doi SA', 'Lei', 1, 1234.56, '167', '167.01', NULL, 'KVO'),
('2026-01-10', 'CtrLeas', 'AVL-3', 'Adv Furnizor SRL', 'Lei', 1, 555.55, '167', '167.01', '2026-01-12', 'KVO');
INSERT INTO contract_leasing_rata (data_doc, tip_doc, nr_doc, scv, data_scadenta, val_capital, val_dobanda) VALUES
('2025-12-15', 'CtrLeas', 'AVL-1', 1, '2026-01-15', 10000.00, 10000.00),
('2025-12-15', 'CtrLeas', 'AVL-1', 2, '2026-02-01', 10000.00, 0),
('2025-12-15', 'CtrLeas', 'AVL-1', 3, '2026-12-20', 10000.00, 0),
('2025-12-15', 'CtrLeas', 'AVL-1', 4, '2027-01-20', 10000.00, 10000.00),
('2026-01-20', 'CtrLeas', 'AVL-2', 1, '2026-02-20', 300.17, 12.34),
('2026-01-20', 'CtrLeas', 'AVL-2', 2, '2026-03-20', 300.19, 11.11),
('2026-01-20', 'CtrLeas', 'AVL-2', 3, '2027-02-15', 634.20, 5.05),
('2026-01-10', 'CtrLeas', 'AVL-3', 1, '2026-03-10', 555.55, 7.07);
)sql");
        // ---- instalments, journals' summary, special scheme, commissions:
        // - two invoices with a guarantee, overdue at the end of February (one
        //   due on 31 January), their guarantees due in the summer, one of
        //   them partly paid: the remainder in two instalments;
        // - an import in lei with a line at rate 0 (not taxable);
        // - orders with lines whose VAT is included: in EUR a revenue and a
        //   cost on ADV-T2, in lei three revenues on ADV-C1 (one invoice not
        //   printed, another cancelled): the VAT of each order's margin;
        // - agents' commissions on printed customer invoices (VAT included,
        //   exempt, at the line's rate, none), on one not printed and on a
        //   cancelled one; the invoice of the first agent also sells a line
        //   with VAT (due on the invoice: no VAT on collection).
        dbs->exec(dbs->company(), R"sql(
INSERT INTO tip_doc (tip_doc, den_tip_doc, tip_jurnal_cump) VALUES ('FactIM', 'Factura import', 'Import')
ON CONFLICT (tip_doc) DO NOTHING;
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 da_nu_tva_la_incasare, data_anulare, operator, val_mon_gar, data_scadenta_gar, data_listare, emitent) VALUES
('2026-01-09', 'FactFI', 'AV-G1', 'Adv Furnizor Doi SA', 'Lei', 1, 36.30, '2026-01-31', '401', '401.01', false, NULL, 'KVO',
 3.63, '2026-07-31', NULL, NULL),
('2026-01-14', 'FactFE', 'AV-G2', 'Adv Furnizor SRL', 'EUR', 5.5, 20000.00, '2026-02-10', '401', '401.02', false, NULL, 'KVO',
 10000.00, '2026-08-31', NULL, NULL),
('2026-02-10', 'P_Banca', 'AVP-G1', 'Adv Furnizor Doi SA', 'Lei', 1, 10.00, NULL, '5121', '5121.01', false, NULL, 'KVO',
 NULL, NULL, NULL, NULL),
('2026-02-03', 'FactIM', 'AV-IM1', 'Adv Furnizor Doi SA', 'Lei', 1, 56.17, '2026-03-05', '401', '401.01', false, NULL, 'KVO',
 NULL, NULL, NULL, NULL),
('2026-02-16', 'FactCI', 'AVC-R1', 'Adv Client SRL', 'EUR', 5.5, 20000.00, '2026-03-18', '4111', '4111.02', false, NULL, 'KVO',
 NULL, NULL, '2026-02-16 09:00', 'Agent Doi'),
('2026-02-17', 'FactFE', 'AV-R2', 'Adv Furnizor SRL', 'EUR', 5.5, 10000.00, '2026-03-19', '401', '401.02', false, NULL, 'KVO',
 NULL, NULL, NULL, NULL),
('2026-02-19', 'FactCI', 'AVC-R2', 'Adv Client Doi SA', 'Lei', 1, 42.10, '2026-03-21', '4111', '4111.01', false, NULL, 'KVO',
 NULL, NULL, '2026-02-19 10:00', 'Agent Unu'),
('2026-02-20', 'FactCI', 'AVC-R3', 'Adv Client Doi SA', 'Lei', 1, 12.00, '2026-03-22', '4111', '4111.01', false, NULL, 'KVO',
 NULL, NULL, NULL, 'Agent Unu'),
('2026-02-21', 'FactCI', 'AVC-R9', 'Adv Client Doi SA', 'Lei', 1, 24.20, '2026-03-23', '4111', '4111.01', false, '2026-02-22',
 'KVO', NULL, NULL, '2026-02-21 11:00', 'Agent Unu');
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts, conta, conts_venit, conta_venit,
                     com_int, tip_tratare_tva, comision_furnizor) VALUES
('2026-01-09', 'FactFI', 'AV-G1', 1, 'Adv Articol', 1, 30, 21, '628', '628.01', NULL, NULL, NULL, NULL, NULL),
('2026-01-14', 'FactFE', 'AV-G2', 1, 'Adv Articol', 1, 20000, 0, '628', '628.01', NULL, NULL, NULL, NULL, NULL),
('2026-02-03', 'FactIM', 'AV-IM1', 1, 'Adv Articol', 1, 40, 21, '628', '628.01', NULL, NULL, NULL, NULL, NULL),
('2026-02-03', 'FactIM', 'AV-IM1', 2, 'Adv Articol', 1, 7.77, 0, '628', '628.01', NULL, NULL, NULL, NULL, NULL),
('2026-02-16', 'FactCI', 'AVC-R1', 1, 'Adv Articol', 1, 20000, 0, NULL, NULL, '704', '704.01', 'ADV-T2', 'TVAInclus', 119.00),
('2026-02-17', 'FactFE', 'AV-R2', 1, 'Adv Articol', 1, 10000, 0, '628', '628.01', NULL, NULL, 'ADV-T2', 'TVAInclus', NULL),
('2026-02-19', 'FactCI', 'AVC-R2', 1, 'Adv Articol', 1, 10, 0, NULL, NULL, '704', '704.01', 'ADV-C1', 'TVAInclus', 11.90),
('2026-02-19', 'FactCI', 'AVC-R2', 2, 'Adv Articol', 1, 10, 0, NULL, NULL, '704', '704.01', 'ADV-C1', 'TVAInclus', NULL),
('2026-02-19', 'FactCI', 'AVC-R2', 3, 'Adv Articol', 1, 10, 0, NULL, NULL, '704', '704.01', NULL, 'SDD', 100.00),
('2026-02-19', 'FactCI', 'AVC-R2', 4, 'Adv Articol', 1, 10, 21, NULL, NULL, '704', '704.01', NULL, NULL, NULL),
('2026-02-20', 'FactCI', 'AVC-R3', 1, 'Adv Articol', 1, 12, 0, NULL, NULL, '704', '704.01', 'ADV-C1', 'TVAInclus', 2.42),
('2026-02-21', 'FactCI', 'AVC-R9', 1, 'Adv Articol', 1, 24.20, 0, NULL, NULL, '704', '704.01', 'ADV-C1', 'TVAInclus', 6.05);
INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
('2026-02-10', 'P_Banca', 'AVP-G1', '2026-01-09', 'FactFI', 'AV-G1', 10.00);
-- the ticket of ADV-T2 was printed by the first agent
UPDATE doc SET data_listare = '2026-01-21 12:00', emitent = 'Agent Unu' WHERE (tip_doc, nr_doc) = ('FactCI', 'AVC-6');
)sql");
    }
    QStringList errors() const {
        QStringList out;
        for (const auto& m : services->messages)
            if (m.kind == kvo::screens::MessageKind::Error) out << m.text;
        return out;
    }
    QString expected(Family f, QChar m, const QString& cur, const QDate& d1, const QDate& d2) {
        QString q = familySql(f, m);
        q.replace(QStringLiteral(":d1"), QStringLiteral("date '%1'").arg(d1.toString(Qt::ISODate)));
        q.replace(QStringLiteral(":d2"), QStringLiteral("date '%1'").arg(d2.toString(Qt::ISODate)));
        q.replace(QStringLiteral(":cur"), QStringLiteral("'%1'").arg(cur));
        return sql(q);
    }
    // The mismatches of one printed page against its families' sums.
    QStringList reconcile(const Reconciled& r, const QDate& d1, const QDate& d2) {
        QStringList out;
        for (const TotalLine& tl : r.lines) {
            QList<std::pair<QString, QStringList>> totals;
            for (const auto& p : printed) {
                if (tl.page && p.page != QLatin1String(tl.page)) continue;
                for (const QString& l : p.text.split(QLatin1Char('\n'))) {
                    auto t = splitTotal(l);
                    if (!t.second.isEmpty()) totals << t;
                }
            }
            const QString caption = QString::fromLatin1(tl.caption);
            const QString cur = QString::fromLatin1(tl.currency);
            QStringList want;
            for (const char* m = tl.measures; *m; ++m) {
                // "~x": a column that prints a zero as a blank
                const bool blankZero = *m == '~';
                if (blankZero) ++m;
                const QString v = expected(r.family, QLatin1Char(*m), cur, d1, d2);
                if (!(blankZero && v == QLatin1String("0.00"))) want << v;
            }
            QList<QStringList> seen;
            for (const auto& t : totals)
                if (t.first == caption) seen << t.second;
            // a caption naming its currency: the last such line; one naming
            // none: any "Total" line of the page
            const bool named = caption.contains(QRegularExpression(QStringLiteral("\\b(EUR|Lei)\\b")));
            // (a page without rows prints one "Total" line naming no
            // currency, or none)
            const bool zero = std::all_of(want.begin(), want.end(), [](const QString& v) { return v == QLatin1String("0.00"); });
            const bool ok = seen.isEmpty() ? zero : named ? seen.last() == want : seen.contains(want);
            if (!ok) {
                QStringList got;
                for (const auto& s : seen) got << s.join(QLatin1Char(' '));
                out << QStringLiteral("%1 [%2, %3 %4]: expected %5, printed %6")
                           .arg(QString::fromLatin1(r.code), caption, cur, QString::fromLatin1(tl.measures),
                                want.join(QLatin1Char(' ')), got.join(QStringLiteral(" | ")));
            }
        }
        if (r.without)
            for (const auto& p : printed)
                for (const QString& l : p.text.split(QLatin1Char('\n')))
                    if (splitTotal(l).first == QLatin1String(r.without) && !splitTotal(l).second.isEmpty())
                        out << QStringLiteral("%1: prints \"%2\"").arg(QString::fromLatin1(r.code), l.simplified());
        return out;
    }
};

// Every code of the screens: the grand totals of its page(s) match the
// independent sums, or the code is listed as printing none.
TEST_F(EveryCodeReconciles, EveryGrandTotalMatchesTheBaseTables) {
    std::vector<kvo::test::ListScreen> screens = kvo::test::supplierStockScreens();
    screens.insert(screens.end(), {
        {"frmListRestPlEfecte", [] { return frmListRestPlEfecte(); }},
    });
    QHash<QString, const Reconciled*> table;
    for (const Reconciled& r : reconciledCodes()) table.insert(QString::fromLatin1(r.code), &r);
    // a code that asks for more than the chooser is answered: the chooser
    // accepted, anything else cancelled
    const kvo::test::DialogAnswerer answer;
    int reconciled = 0, lines = 0;
    QStringList failures, unlisted;
    QSet<QString> pending;
    QDate d1, d2;
    const auto check = [&](const QString& where, const QString& code) {
        for (const QString& e : errors()) failures << where + QStringLiteral(": ") + e;
        const Reconciled* r = table.value(code);
        if (!r) {
            if (notReconciledYet().contains(code)) pending.insert(code);
            else if (!withoutGrandTotal().contains(code)) unlisted << where;
            return;
        }
        if (r->month && (d1.month() != d2.month() || d1.year() != d2.year())) return;
        if (printed.empty()) {
            failures << where + QStringLiteral(": nothing printed");
            return;
        }
        const QDate today = QDate::currentDate();
        const QStringList bad = r->today ? reconcile(*r, today, today) : reconcile(*r, d1, d2);
        if (bad.isEmpty()) ++reconciled;
        lines += int(r->lines.size());
        for (const QString& b : bad) failures << where + QStringLiteral(": ") + b;
    };
    // February (the EUR payment over two invoices, the last odd part of the
    // lei invoice), then January to February (every document of the
    // fixture issued in the period)
    for (const auto& [from, to] : {std::pair{fx::kFeb1, fx::kFeb28}, std::pair{fx::kJan1, fx::kFeb28}}) {
    d1 = from;
    d2 = to;
    const QString period = QStringLiteral(" (%1 - %2)").arg(d1.toString(QStringLiteral("dd.MM")), d2.toString(QStringLiteral("dd.MM")));
    for (const kvo::test::ListScreen& sc : screens) {
        kvo::lists::ListReportScreen* s = sc.make();
        for (const QString& code : s->codes()) {
            services->clear();
            printed.clear();
            s->chbxls->setChecked(false);
            s->chbLei->setChecked(false);
            run(s, code, d1, d2);
            check(QString::fromLatin1(sc.name) + QLatin1Char(' ') + code + period, code);
        }
    }
    auto* per = frmListeContabilePer_nou();
    for (const QString& code : TfrmListeContabilePer_nou::codes()) {
        services->clear();
        printed.clear();
        chooser.code = code;
        if (!per->formShow()) continue;
        per->chbxls->setChecked(false);
        per->setPeriod(d1, d2);
        if (code == QLatin1String("ContabLChVen")) {
            // the previous period to compare with: January 2026
            per->setDateOf(per->cxDateEdit3, QDate(2026, 1, 1));
            per->setDateOf(per->cxDateEdit4, QDate(2026, 1, 31));
        }
        per->runOk();
        QApplication::processEvents();
        check(QStringLiteral("frmListeContabilePer_nou ") + code + period, code);
    }
    }
    std::cout << "[ reconciled ] " << reconciled << " code runs, " << lines << " total lines\n";
    for (const QString& c : pending) std::cout << "[ pending    ] " << c.toStdString() << ": " << notReconciledYet().value(c).toStdString() << "\n";
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_TRUE(unlisted.isEmpty()) << "neither reconciled nor listed:\n" << unlisted.join('\n').toStdString();
}

// The supplier remainders with the planned payments say what they read:
// documents and payments (not collections) up to the day of the print.
TEST_F(EveryCodeReconciles, PlannedPaymentListsNameThePayments) {
    auto* s = frmListRestPlEfecte();
    for (const QString& code : s->codes()) {
        SCOPED_TRACE(code.toStdString());
        printed.clear();
        run(s, code, fx::kFeb1, fx::kFeb28);
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        EXPECT_TRUE(text().contains(QStringLiteral(", plati pana la "))) << text().toStdString();
        EXPECT_FALSE(text().contains(QStringLiteral("incasari"))) << text().toStdString();
    }
}

// The purchase journals print every amount their Total holds: on each
// total line (the journal's and its groups') the Total is the sum of the
// printed columns, the intra-community acquisition at rate 0 included.
TEST_F(EveryCodeReconciles, PurchaseJournalColumnsAddUpToTheirTotal) {
    const auto cents = [](const QString& a) { return std::llround(QString(a).remove(QLatin1Char(',')).toDouble() * 100); };
    auto* s = frmListeFurnizori_PerCom();
    for (const char* code : {"FurnJurnalCump4R1", "FurnJurnalCump4R", "FurnJurnalCumpConsignatie", "FurnJurnalCump4R1Loc"}) {
        SCOPED_TRACE(code);
        services->clear();
        printed.clear();
        s->chbxls->setChecked(false);
        s->chbLei->setChecked(false);
        run(s, QString::fromLatin1(code), fx::kJan1, fx::kFeb28);
        ASSERT_FALSE(printed.empty()) << services->texts().join('|').toStdString();
        int totals = 0;
        for (const auto& p : printed)
            for (const QString& l : p.text.split(QLatin1Char('\n'))) {
                const auto [caption, amounts] = splitTotal(l);
                if (!caption.startsWith(QLatin1String("Total")) || amounts.size() < 2) continue;
                long long columns = 0;
                for (qsizetype i = 1; i < amounts.size(); ++i) columns += cents(amounts[i]);
                EXPECT_EQ(cents(amounts.first()), columns) << l.simplified().toStdString();
                ++totals;
            }
        EXPECT_GT(totals, 0) << text().toStdString();
    }
}

// The tourism report per group and activity counts the orders of the year
// and of the period each once, though an order of two activities is on two
// rows: the count of distinct orders on the order lines of the period.
TEST_F(EveryCodeReconciles, ReportingCountsEachOrderOnce) {
    const QString orders = QString::number(sql(QStringLiteral(
        "select count(distinct p.com_int) from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) where p.com_int is "
        "not null and d.data_anulare is null and d.data_doc between '%1' and '%2'")
                                                   .arg(fx::kJan1.toString(Qt::ISODate), fx::kFeb28.toString(Qt::ISODate)))
                                                   .toDouble());
    ASSERT_EQ(orders, QStringLiteral("2"));  // ADV-C1 (costs and revenues), ADV-T2 (two activities)
    auto* per = frmListeContabilePer_nou();
    services->clear();
    printed.clear();
    chooser.code = QStringLiteral("ReportingVCCcAct");
    ASSERT_TRUE(per->formShow());
    per->chbxls->setChecked(false);
    per->setPeriod(fx::kJan1, fx::kFeb28);
    per->runOk();
    QApplication::processEvents();
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    // more rows than orders: the count by row would say more
    EXPECT_GT(printed[0].rows, 2) << text().toStdString();
    EXPECT_TRUE(text().contains(QStringLiteral("Comenzi in anul 2026: ") + orders)) << text().toStdString();
    EXPECT_TRUE(text().contains(QStringLiteral("Comenzi in perioada: ") + orders)) << text().toStdString();
}

// The purchase journals' summary of February closes with account 4428 (VAT
// not yet deductible) of the invoices with VAT on payment: what was left
// before the month, the VAT of the month's invoices, what the month's
// payments made deductible, what is left at its end; each from the invoices
// and their payments, the part paid rounded once per invoice.
TEST_F(EveryCodeReconciles, PurchaseSummaryAccount4428FollowsThePayments) {
    const QString docs = QStringLiteral(
        "from (select d.data_doc, d.val_mon, (select sum(round(round(p.cant * p.pret * coalesce(d.curs, 1)::numeric, 2) * "
        "p.proc_tva / 100, 2)) from doc_poz p where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = "
        "d.nr_doc) as tva, (select coalesce(sum(f.val_com), 0) from doc_fin f join doc x on x.data_doc = f.data_doc_fin "
        "and x.tip_doc = f.tip_doc_fin and x.nr_doc = f.nr_doc_fin and x.data_anulare is null where f.data_doc_com = "
        "d.data_doc and f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc and f.data_doc_fin < '2026-02-01') as "
        "paid0 from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.tip_jurnal_cump is not null where "
        "d.da_nu_tva_la_incasare and d.data_anulare is null and d.data_doc <= '2026-02-28') a");
    const QString left0 = QStringLiteral("tva - case when paid0 >= val_mon then tva else round(tva * paid0 / val_mon, 2) end");
    const auto feb = [this](QString q) {
        return sql(q.replace(QStringLiteral(":d1"), QStringLiteral("date '2026-02-01'"))
                       .replace(QStringLiteral(":d2"), QStringLiteral("date '2026-02-28'"))
                       .replace(QStringLiteral(":cur"), QStringLiteral("'Lei'")));
    };
    const QStringList want{
        sql(QStringLiteral("select sum(") + left0 + QStringLiteral(") ") + docs + QStringLiteral(" where data_doc < '2026-02-01'")),
        sql(QStringLiteral("select sum(tva) ") + docs + QStringLiteral(" where data_doc >= '2026-02-01'")),
        feb(vatOnPaymentSql(QLatin1Char('D'), false)), feb(vatOnPaymentSql(QLatin1Char('R'), false))};
    // (the payment of February releases part of January's VAT: the figures differ)
    ASSERT_NE(want[2], QStringLiteral("0.00"));
    auto* s = frmListeFurnizori_PerCom();
    services->clear();
    printed.clear();
    s->chbxls->setChecked(false);
    s->chbLei->setChecked(false);
    run(s, QStringLiteral("CentralizatorJurnalCump"), fx::kFeb1, fx::kFeb28);
    ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
    EXPECT_EQ(kvo::test::lastAmountsOnLine(text(), QStringLiteral("Sold initial")), want) << text().toStdString();
}
