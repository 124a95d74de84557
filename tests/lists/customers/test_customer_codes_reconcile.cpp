// Every code of every customer list screen printed on the adversarial
// fixture (figures_fixture.h: adversarialSql, alone in its database), and
// every amount of its grand total lines read back from the PDF and matched,
// to the cent, to an independent sum over the base tables (doc, doc_poz,
// doc_fin, tip_doc, curs, articol) for that currency.
//
// The codes fall into families of one meaning; each measure of a family is
// one SQL over the base tables, written from what the page says it shows
// (never from the view the page reads). The table below maps each code to
// its measures in the order of the amounts on its total lines. A code that
// prints no grand total is listed with the reason; a code in neither list
// fails the test, so a new code has to say what it totals.
//
// The codes that offer "Conversie Lei" (and those with a lei variant that
// a tick left from another code reaches) are printed in lei too: one
// "Total Lei" of every currency at the month-end rate. A planted wrong
// total (a cent off, two currencies added, a line missing) fails the check.
// To the shared fixture this suite adds customer delivery notes in both
// currencies (one cancelled), a discounted line and a price off the
// correct one, and an agent with a commission.
//
// The dates of a run follow the code's date family: a list "at a date"
// reads 12.02.2026 (the 121.00 lei invoice open for its last odd part of
// 50.10, overdue since 05.02; the two EUR invoices open, not yet due); a
// period of documents or collections reads 01.01-28.02.2026 (over the month
// boundary, with the cancelled invoice and collections); a balance reads
// 20.01-28.02.2026 (an opening balance, the lei collection over two
// invoices, the EUR one over two, a closing balance of nothing).
#include "lists/customers/u_frmListAbateri.h"
#include "lists/customers/u_frmListClientiSmall.h"
#include "lists/customers/u_frmListClienti_FNeinc.h"
#include "lists/customers/u_frmListParteneri.h"
#include "lists/customers/u_frmList_Clienti_Balante.h"
#include "lists/customers/u_frmList_Clienti_Emise.h"
#include "lists/customers/u_frmList_Clienti_Incasari.h"
#include "lists/customers/u_frmList_Clienti_Moneda_Raportare.h"
#include "lists/customers/u_frmList_Clienti_Vinzari.h"

#include "core/data/u_dmKvo.h"

#include "figures_test.h"
#include "qstring_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace fx = kvo::test::figures;
using kvo::lists::DateFamily;

namespace {

const QDate kAtDate(2026, 2, 12);
const QDate kBalanceStart(2026, 1, 20);

// The dates a run reads and its measures are computed at: d1 / d2 as the
// screen's two edits; d3 / d4 a due-date window.
struct Period {
    QDate d1, d2, d3, d4;
};

Period periodOf(DateFamily f) {
    switch (f) {
    case DateFamily::AtDate:
    case DateFamily::UpToDate: return {kAtDate, kAtDate, {}, {}};
    case DateFamily::Balance: return {kBalanceStart, fx::kFeb28, {}, {}};
    case DateFamily::DocPeriod:
    case DateFamily::PaymentPeriod: break;
    }
    return {fx::kJan1, fx::kFeb28, {}, {}};
}

// The measures. "Open" documents: customer documents (tip_doc.urm_incasare)
// issued up to d1 less what active collections settled on them up to d2,
// those with something left; nothing cancelled on either side.
enum class M {
    OpenVal,          // their value
    AllVal,           // the value of every customer document issued up to d1, settled or not
    OpenRest,         // what is left to collect
    Gar,              // the guarantees held on them (the fixture holds none)
    OpenRestNoGar,    // what is left, guarantees apart
    OverdueVal,       // value of those due before d2
    OverdueRest,      // left on those due before d2
    NotDueRest,       // left on those not due at d2
    Late1to30,        // left, by days late at d2
    Late31to60,
    Late61to90,
    LateOver90,
    OverpaidVal,      // value of those collected above their value
    OverpaidRest,     // (negative remainders)
    DueInWindowVal,   // value of those due between d3 and d4
    DueInWindowRest,  // left on them
    CurrentVal,       // open today (current state)
    CurrentRest,
    RevalRest,        // left, in lei at the rate of d2 (every currency)
    RevalUnder50,     //   of documents issued under 50 days before d2
    Reval50to90,
    RevalOver90,
    SupplierAllVal,   // the same for supplier documents (tip_doc.urm_plata)
    SupplierOpenVal,
    SupplierOpenRest,
    BalStart,         // balance over d1..d2: left at d1 - 1 day
    BalInvoiced,      //   issued d1..d2
    BalCollected,     //   collected d1..d2
    BalEnd,           //   left at d2
    InvoicedBefore,   //   issued before d1
    Issued,           // customer documents issued d1..d2
    IssuedCollected,  //   collected on them up to d2
    IssuedRest,       //   left on them at d2
    Collected,        // collections d1..d2 on customer documents
    CollectedEarly,   //   those dated before their invoice
    CollectedByReceipt,  // those made by receipt (Ch_INC)
    CollectedGar,     //   the guarantees among them (the fixture has none)
    CollectedGoods,   //   their share that pays the goods (net of VAT), the last part of an invoice taking the remainder
    Commission,       //   the agent's commission on that share
    Advance,          // advances received from customers (none)
    Subcontract,      // subcontracting documents d1..d2 (none)
    SubcontractCollected,
    Qty,              // sales lines d1..d2 (customer documents): quantity
    SaleLei,          //   value in lei at the document's rate
    SaleLeiWithVat,   //   the same with VAT
    VatLei,           //   VAT in lei
    ListPriceLei,     //   value at the correct (list) price in lei
    DiscountLei,      //   list value less value
    CostLei,          //   input value in lei
    MarkupLei,        //   value less input value
    MarkupTax,        //   tax on the markup at the article's rate
    NoteVal,          // customer delivery notes (AVZ_C) d1..d2: value in their currency
    NoteValVat,       //   the same with VAT
    NoteValLei,       //   value in lei
    NoteRetailLei,    //   at the article's retail price
    NoteStockCost,    //   the cost of the stock they took out
};

QString iso(const QDate& d) { return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\''); }

// What active collections settled on document d up to `upTo`.
QString settled(const QString& upTo) {
    return QStringLiteral(
               "coalesce((select sum(f.val_com) from doc_fin f join doc x on x.data_doc = f.data_doc_fin and x.tip_doc = "
               "f.tip_doc_fin and x.nr_doc = f.nr_doc_fin and x.data_anulare is null where f.data_doc_com = d.data_doc and "
               "f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc and f.data_doc_fin <= %1), 0)")
        .arg(upTo);
}

// The open documents of `kind` at (docsUpTo, paidUpTo) as a subquery "o"
// with their columns and "rest".
QString openDocs(const QString& kind, const QString& docsUpTo, const QString& paidUpTo, const QString& cond) {
    return QStringLiteral(
               "(select d.*, d.val_mon - %1 as rest from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.%2 where "
               "d.data_anulare is null and d.data_doc <= %3 %4) o")
        .arg(settled(paidUpTo), kind, docsUpTo, cond);
}

// Collections (doc_fin of active documents on active customer documents).
QString collections(const QString& cond) {
    return QStringLiteral(
               "from doc_fin f join doc x on x.data_doc = f.data_doc_fin and x.tip_doc = f.tip_doc_fin and x.nr_doc = "
               "f.nr_doc_fin and x.data_anulare is null join doc d on d.data_doc = f.data_doc_com and d.tip_doc = "
               "f.tip_doc_com and d.nr_doc = f.nr_doc_com and d.data_anulare is null join tip_doc t on t.tip_doc = "
               "d.tip_doc and t.urm_incasare where true %1")
        .arg(cond);
}

// Sales lines of active customer documents d1..d2.
QString salesLines(const Period& p, const QString& cond) {
    return QStringLiteral(
               "from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_incasare join doc_poz p on p.data_doc = "
               "d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc left join articol a on a.articol = p.articol "
               "where d.data_anulare is null and d.data_doc between %1 and %2 %3")
        .arg(iso(p.d1), iso(p.d2), cond);
}

// The rate of o's currency at `at` (1 for lei).
QString rateAt(const QString& at) {
    return QStringLiteral(
               "(case when o.moneda = 'Lei' then 1 else (select c.curs_bnr from curs c where c.moneda = o.moneda and "
               "c.data_curs <= %1 order by c.data_curs desc limit 1) end)::numeric")
        .arg(at);
}

// One measure as SQL: currency `cur` ("EUR", "Lei"; empty: every currency,
// for the lei measures), one partner when `partner` is set, `lines` an extra
// condition on sales lines (p, a).
QString measureSql(M m, const QString& cur, const Period& p, const QString& partner, const QString& lines) {
    QString cond;
    if (!cur.isEmpty()) cond += QStringLiteral(" and d.moneda = '%1'").arg(cur);
    if (!partner.isEmpty()) cond += QStringLiteral(" and d.partener = '%1'").arg(partner);
    const QString d1 = iso(p.d1), d2 = iso(p.d2);
    const QString before = iso(p.d1.addDays(-1));
    const QString open = QStringLiteral("from ") + openDocs(QStringLiteral("urm_incasare"), d1, d2, cond);
    const QString supplierOpen = QStringLiteral("from ") + openDocs(QStringLiteral("urm_plata"), d1, d2, cond);
    const QString today = iso(QDate::currentDate());
    const QString current = QStringLiteral("from ") + openDocs(QStringLiteral("urm_incasare"), today, today, cond);
    const QString late = QStringLiteral("(%1 - o.data_scadenta)").arg(d2 + QStringLiteral("::date"));
    const QString age = QStringLiteral("(%1 - o.data_doc)").arg(d2 + QStringLiteral("::date"));
    const QString reval = QStringLiteral("o.rest * ") + rateAt(d2);
    const QString issued = QStringLiteral(
                               "from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_incasare where d.data_anulare is "
                               "null and d.data_doc between %1 and %2 %3")
                               .arg(d1, d2, cond);
    const QString inPeriod = QStringLiteral(" and f.data_doc_fin between %1 and %2").arg(d1, d2) + cond;
    const QString sales = salesLines(p, cond + lines);
    const QString value = QStringLiteral("round(p.cant * p.pret * d.curs::numeric, 2)");
    const QString cost = QStringLiteral("round(p.cant * coalesce(p.pret_intrare, 0), 2)");
    switch (m) {
    case M::OpenVal: return "select sum(o.val_mon) " + open + " where o.rest <> 0";
    case M::AllVal: return "select sum(o.val_mon) " + open;
    case M::SupplierAllVal: return "select sum(o.val_mon) " + supplierOpen;
    case M::OpenRest: return "select sum(o.rest) " + open + " where o.rest <> 0";
    case M::Gar: return "select sum(coalesce(o.val_mon_gar, 0)) " + open + " where o.rest <> 0";
    case M::OpenRestNoGar: return "select sum(o.rest - coalesce(o.val_mon_gar, 0)) " + open + " where o.rest <> 0";
    case M::OverdueVal: return "select sum(o.val_mon) " + open + " where o.rest <> 0 and " + late + " > 0";
    case M::OverdueRest: return "select sum(o.rest) " + open + " where o.rest <> 0 and " + late + " > 0";
    case M::NotDueRest: return "select sum(o.rest) " + open + " where o.rest <> 0 and " + late + " <= 0";
    case M::Late1to30: return "select sum(o.rest) " + open + " where o.rest <> 0 and " + late + " between 1 and 30";
    case M::Late31to60: return "select sum(o.rest) " + open + " where o.rest <> 0 and " + late + " between 31 and 60";
    case M::Late61to90: return "select sum(o.rest) " + open + " where o.rest <> 0 and " + late + " between 61 and 90";
    case M::LateOver90: return "select sum(o.rest) " + open + " where o.rest <> 0 and " + late + " > 90";
    case M::OverpaidVal: return "select sum(o.val_mon) " + open + " where o.val_mon > 0 and o.rest < 0";
    case M::OverpaidRest: return "select sum(o.rest) " + open + " where o.val_mon > 0 and o.rest < 0";
    case M::DueInWindowVal:
        return "select sum(o.val_mon) " + open + QStringLiteral(" where o.rest > 0 and o.data_scadenta between %1 and %2")
                                                      .arg(iso(p.d3), iso(p.d4));
    case M::DueInWindowRest:
        return "select sum(o.rest) " + open + QStringLiteral(" where o.rest > 0 and o.data_scadenta between %1 and %2")
                                                   .arg(iso(p.d3), iso(p.d4));
    case M::CurrentVal: return "select sum(o.val_mon) " + current + " where o.rest <> 0";
    case M::CurrentRest: return "select sum(o.rest) " + current + " where o.rest <> 0";
    case M::RevalRest: return "select sum(round(" + reval + ", 2)) " + open + " where o.rest <> 0";
    case M::RevalUnder50: return "select sum(round(" + reval + ", 2)) " + open + " where o.rest <> 0 and " + age + " < 50";
    case M::Reval50to90:
        return "select sum(round(" + reval + ", 2)) " + open + " where o.rest <> 0 and " + age + " between 50 and 90";
    case M::RevalOver90: return "select sum(round(" + reval + ", 2)) " + open + " where o.rest <> 0 and " + age + " > 90";
    case M::SupplierOpenVal: return "select sum(o.val_mon) " + supplierOpen + " where o.rest <> 0";
    case M::SupplierOpenRest: return "select sum(o.rest) " + supplierOpen + " where o.rest <> 0";
    case M::BalStart: return "select sum(o.rest) from " + openDocs(QStringLiteral("urm_incasare"), before, before, cond);
    case M::BalInvoiced:
    case M::Issued: return "select sum(d.val_mon) " + issued;
    case M::BalCollected:
    case M::Collected: return "select sum(f.val_com) " + collections(inPeriod);
    case M::BalEnd: return "select sum(o.rest) from " + openDocs(QStringLiteral("urm_incasare"), d2, d2, cond);
    case M::InvoicedBefore:
        return QStringLiteral(
                   "select sum(d.val_mon) from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.urm_incasare where "
                   "d.data_anulare is null and d.data_doc < %1 %2")
            .arg(d1, cond);
    case M::IssuedCollected: return "select sum(" + settled(d2) + ") " + issued;
    case M::IssuedRest: return "select sum(d.val_mon - " + settled(d2) + ") " + issued;
    case M::CollectedEarly: return "select sum(f.val_com) " + collections(inPeriod + " and f.data_doc_fin < d.data_doc");
    case M::CollectedGar: return "select sum(coalesce(f.val_com_gar, 0)) " + collections(inPeriod);
    case M::CollectedByReceipt: return "select sum(f.val_com) " + collections(inPeriod + " and x.tip_doc = 'Ch_INC'");
    case M::CollectedGoods:
    case M::Commission:
        // per invoice: the goods share of all it collected up to d2 less
        // that of what it collected before d1, each rounded once; the
        // commission at the agent's rate on it
        return QStringLiteral(
                   "select sum((round(c2 * base / d.val_mon, 2) - round(c1 * base / d.val_mon, 2)) * %4) from (select "
                   "d.*, %1 as "
                   "c2, %2 as c1, (select sum(p.cant * p.pret) from doc_poz p where p.data_doc = d.data_doc and p.tip_doc = "
                   "d.tip_doc and p.nr_doc = d.nr_doc) as base from doc d join tip_doc t on t.tip_doc = d.tip_doc and "
                   "t.urm_incasare where d.data_anulare is null %3) d left join emitent e on e.emitent = d.comisionar "
                   "where d.val_mon <> 0")
            .arg(settled(d2), settled(before), cond,
                 m == M::Commission ? QStringLiteral("coalesce(e.proc_comisionar, 0) / 100") : QStringLiteral("1"));
    case M::Advance:
        // collections recorded as advances (none on the fixture)
        return QStringLiteral(
                   "select sum(d.val_mon) from doc d join partener pa on pa.partener = d.partener and pa.da_nu_client "
                   "where d.data_anulare is null and d.conts_avans is not null and d.data_doc <= %1 %2")
            .arg(d2, cond);
    case M::Subcontract:
        return QStringLiteral(
                   "select sum(d.val_mon) from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.da_nu_subcontractare "
                   "where d.data_anulare is null and d.data_doc <= %1 %2")
            .arg(d2, cond);
    case M::SubcontractCollected:
        return "select sum(f.val_com) " + collections(inPeriod + " and t.da_nu_subcontractare");
    case M::Qty: return "select sum(p.cant) " + sales;
    case M::SaleLei: return "select sum(" + value + ") " + sales;
    case M::SaleLeiWithVat: return "select sum(round(p.cant * p.pret * d.curs::numeric * (1 + p.proc_tva / 100), 2)) " + sales;
    case M::ListPriceLei: return "select sum(round(p.cant * coalesce(p.pret_corect, p.pret) * d.curs::numeric, 2)) " + sales;
    case M::DiscountLei:
        return "select sum(round(p.cant * coalesce(p.pret_corect, p.pret) * d.curs::numeric, 2) - " + value + ") " + sales;
    case M::VatLei: return "select sum(round(p.cant * p.pret * d.curs::numeric * p.proc_tva / 100, 2)) " + sales;
    case M::CostLei: return "select sum(" + cost + ") " + sales;
    case M::MarkupLei: return "select sum(" + value + " - " + cost + ") " + sales;
    case M::NoteVal:
    case M::NoteValVat:
    case M::NoteValLei:
    case M::NoteRetailLei:
    case M::NoteStockCost: {
        const QString expr =
            m == M::NoteVal      ? QStringLiteral("round(p.cant * p.pret, 2)")
            : m == M::NoteValVat ? QStringLiteral("round(p.cant * p.pret * (1 + p.proc_tva / 100), 2)")
            : m == M::NoteValLei ? value
            : m == M::NoteRetailLei
                ? QStringLiteral("p.cant * coalesce(a.pret_amanunt, 0)")
                : QStringLiteral("coalesce((select sum(s.cant * i.pret) from doc_poz_stoc s join doc_poz i on i.data_doc = "
                                 "s.data_doc_i and i.tip_doc = s.tip_doc_i and i.nr_doc = s.nr_doc_i and i.scv = s.scv_i "
                                 "where s.data_doc_e = p.data_doc and s.tip_doc_e = p.tip_doc and s.nr_doc_e = p.nr_doc and "
                                 "s.scv_e = p.scv), 0)");
        return QStringLiteral(
                   "select sum(%1) from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and "
                   "p.nr_doc = d.nr_doc left join articol a on a.articol = p.articol where d.tip_doc = 'AVZ_C' and "
                   "d.data_anulare is null and d.data_doc between %2 and %3 %4")
            .arg(expr, d1, d2, cond);
    }
    case M::MarkupTax:
        return "select sum(round((" + value + " - " + cost + ") * coalesce(a.proc_impozitare_adaos, 0) / 100, 2)) " + sales;
    }
    return {};
}

// A total line of a page: its label ("%1": the currency; "%2": the
// partner of a letter) and its measures in order.
struct Line {
    QString label;
    std::vector<M> measures;
};

// How a code is reconciled.
struct Rule {
    std::vector<Line> lines;
    bool lei = false;         // one total in lei over every currency ("Total Lei")
    bool perPartner = false;  // a letter per customer: its totals, no grand total
    bool yearToDate = false;  // measures from 1 January to the end of d2's month
    QString salesLines;       // extra condition on the sales lines
    std::vector<M> leiRun;    // the measures of a run in lei, where they differ
};

Rule withLines(std::vector<Line> lines) {
    Rule r;
    r.lines = std::move(lines);
    return r;
}
Rule total(std::vector<M> ms) { return withLines({Line{QStringLiteral("Total %1"), std::move(ms)}}); }
Rule leiTotal(std::vector<M> ms, const QString& lines = {}) {
    Rule r = total(std::move(ms));
    r.lei = true;
    r.salesLines = lines;
    return r;
}
Rule letter(std::vector<M> ms) {
    Rule r = withLines({Line{QStringLiteral("Total %2 %1"), std::move(ms)}});
    r.perPartner = true;
    return r;
}

const QString kFilatelic = QStringLiteral(" and a.cod_art like '%*'");
const QString kWithSupplier = QStringLiteral(" and a.furnizor is not null");
const QString kDiscounted = QStringLiteral(" and coalesce(p.proc_discount_aplicat, 0) <> 0");
const QString kDeviation =
    QStringLiteral(" and (coalesce(p.proc_discount_aplicat, 0) <> 0 or p.pret_corect <> p.pret)");
const QString kNotSubsidised = QStringLiteral(" and not coalesce(p.da_nu_subventie, false)");

// code -> its measures, by family.
std::map<QString, Rule> rules() {
    std::map<QString, Rule> t;
    const auto add = [&](std::initializer_list<const char*> codes, const Rule& r) {
        for (const char* c : codes) t[QString::fromLatin1(c)] = r;
    };
    // ---- open remainder of customer documents at a date: value, left
    add({"CLFNeinc30CliD", "CLFNeinc30DataEmD", "CLFNeincCliPLD", "CLFNeincCliD", "CLFNeincNrZileScD",
         "CLFNeincJudLocCliD", "CLFNeincJudLocCliC", "CLFNeincLunD", "CLFNeincGrup", "CLFNeincGestD", "CLFNeincLocD",
         "CLFNeincCliDestComD", "CLFNeincComCliD", "CLFNeincDestGrClComD", "CLFNeincGrFactCliD", "CLFNeincGrFactCliC", "CLFNeincCliDAvans",
         "CLFNeincGrCliCliCAvans", "CLFNeincCliDCont", "CLFNeincCliCCont", "CLFNeincCsDataFactD", "CLFNeincCsCliD",
         "CLFNeincCdCsCliD", "CLFNeincCsCliC"},
        total({M::OpenVal, M::OpenRest}));
    add({"CLFNeinc30CliC", "CLFNeinc30CliCS", "CLFNeincCsGrFactCliC"}, total({M::OpenRest}));
    {
        Rule r = total({M::OpenVal, M::OpenRest});
        r.leiRun = {M::OpenRest};  // in lei: what is left only
        add({"CLFNeincGrCliCliD", "CLFNeincGrCliCliC"}, r);
    }
    add({"CLFNeinc30Orizontal"},
        total({M::NotDueRest, M::Late1to30, M::Late31to60, M::Late61to90, M::LateOver90, M::OpenRest}));
    add({"CLFNeincFaraGar30C", "CLFNeincFaraGar30D"}, total({M::OpenVal, M::OpenRestNoGar}));
    add({"CLFNeincDestComD", "CLFNeincFaraGarLunD"}, total({M::OpenVal, M::OpenRest, M::OpenRestNoGar}));
    add({"CLFNeincGar", "CLFNeincFaraGar"}, total({M::OpenVal, M::OpenRest, M::Gar, M::OpenRestNoGar}));
    add({"CLFNeincGrFactC"}, total({M::OpenRest, M::Gar}));
    add({"CLFNeincGrFactCliDScadente", "CLFNeincScadente"}, total({M::OverdueVal, M::OverdueRest}));
    add({"CLFNeincSupraincasD"}, total({M::OverpaidVal, M::OverpaidRest}));
    // guarantees still to collect (the fixture holds none)
    add({"CLGarNeinc30CliC", "CLGarNeinc30CliD", "CLGarNeincTermenSc"}, total({M::Gar, M::Gar}));
    add({"CLFNeincGarDestComD"}, total({M::Gar, M::Gar, M::Gar}));
    add({"CLGarNeinc"}, total({M::Gar, M::Gar, M::Gar, M::Gar}));
    add({"CLFNeincValCliC"}, total({M::CurrentVal, M::CurrentRest}));
    // value, collected, left with the forecasts, left (the current state: all settled)
    add({"CLFNeincCliEfecteC", "CLFNeincCliEfecteD"},
        total({M::CurrentVal, M::CurrentRest, M::CurrentRest, M::CurrentRest}));
    add({"CLFNeincPerSc"}, total({M::DueInWindowVal, M::DueInWindowRest}));
    add({"CLCreanteBanci"}, leiTotal({M::RevalRest, M::RevalUnder50, M::Reval50to90, M::RevalOver90}));
    add({"CLNotificareSold", "CLExtrConfirmSold", "ExtrConfirmSold"}, letter({M::OpenVal, M::OpenRest}));
    // what is left, and left without the forecast collections (the fixture has none)
    add({"CLExtrConfirmSoldC"}, letter({M::OpenRest, M::OpenRest}));
    {
        Rule r = letter({M::BalStart, M::BalInvoiced, M::BalCollected, M::BalEnd});
        r.yearToDate = true;
        add({"CLExtrConfirmSoldC_R"}, r);
    }
    // customers' and suppliers' documents open at a date, each side apart
    add({"CLVanzCsC25R17@FNeincV"},
        withLines({Line{QStringLiteral("Total Clienti %1"), {M::AllVal, M::OpenRest}},
                   Line{QStringLiteral("Total Furnizori %1"), {M::SupplierAllVal, M::SupplierOpenRest}}}));
    // ---- balances over a period: opening, invoiced, collected, closing
    add({"CLBalCCont31R7", "CLBalCContGrup", "CLBalDContGrup", "CLBalSocCont31R5", "CLBalDCont31R6", "CLBalDContPL",
         "CLBalCCli31R3", "CLBalD31R2", "CLBalGrFactD", "CLBalGrFactC", "CLBalDGrup"},
        total({M::BalStart, M::BalInvoiced, M::BalCollected, M::BalEnd}));
    add({"CLBalSocCli31R4"}, total({M::BalStart, M::BalEnd}));
    add({"CLBalCIncas"}, total({M::BalStart, M::BalInvoiced, M::BalCollected, M::BalEnd, M::InvoicedBefore}));
    add({"CLSoldAvansD"}, total({M::Advance}));
    add({"CLSoldAvansC"}, total({M::Advance, M::Advance}));
    add({"CLBalAvansC", "CLBalAvansD", "CLBalAvansCont"}, total({M::Advance, M::Advance, M::Advance, M::Advance}));
    // ---- invoiced in a period
    add({"CLFEmGrcCliD7R7", "CLFEmGrfCliC", "CLFEmDJMCDD7R2", "CLFEmContCliD11R12", "CLFEmCliD11R11", "CLFEmCliC",
         "CLFEmGrfCliD7R8", "CLFEmMAnLunaGrfR3", "CLFEmComandaGrcCR7"},
        total({M::Issued}));
    add({"CLFEmIncas"}, total({M::Issued, M::IssuedCollected, M::IssuedRest}));
    add({"CLFEmSubc", "CLFEmSubcC"}, total({M::Subcontract, M::Subcontract, M::Subcontract, M::Subcontract}));
    // ---- collected in a period
    add({"CLIncasGestCliD", "CLIncasComC", "CLIncasCliComD", "CLIncasDatEmCliD", "CLIncasContZileD", "CLIncasCliC",
         "CLIncasCliD", "CLIncasContCliD", "CLIncasContCliC", "CLIncasModPlCliD", "CLIncasModPlC"},
        total({M::Collected}));
    add({"CLIncasAntR"}, total({M::CollectedEarly}));
    add({"CLIncasChitD"}, total({M::CollectedByReceipt}));
    add({"CLIncasSubc"}, total({M::SubcontractCollected, M::SubcontractCollected}));
    add({"CLIncasFaraSubc"}, total({M::Subcontract}));
    add({"CLIncasCsZileIntCliD"}, total({M::Collected, M::CollectedGoods, M::Commission}));
    add({"CLIncasGarCliD", "CLIncasGarDestCliD", "CLIncasGarModPlCliD"}, total({M::CollectedGar, M::Collected}));
    // ---- sales lines of a period, in lei
    add({"CLVanzSubventii", "CLVanzProdC25R3", "CLVanzCliProdD25R9", "CLVanzCliC25R8", "CLVanzCliProdD25R10",
         "CLVanzProdCliD", "CLVanzCsGpD25R16", "CLVanzCsProdC25R12", "CLVanzCsCliC25R13", "CLVanzCsCliProd",
         "CLVanzCsProdD25R11", "CLVanzCsProdD25R14", "CLVanzGrcC25R14", "CLVanzGrcCli24R12", "CLVanzPJMijTRCD24R8",
         "CLVanzCsC25R17", "CLVanzProodGrcD25R1", "CLVanzJudLocCliC", "CLVanzGrpC25R7", "CLVanzFurnPretAC30R3",
         "CLVanzCsCodD"},
        leiTotal({M::Qty, M::SaleLei, M::SaleLeiWithVat}));
    add({"CLVanzFilatelice", "CLVanzFilateliceDet"}, leiTotal({M::Qty, M::SaleLei, M::SaleLeiWithVat}, kFilatelic));
    add({"CLVanzProdSubventii"}, leiTotal({M::Qty, M::SaleLei, M::SaleLeiWithVat}, kNotSubsidised));
    add({"CLVanzTopCsProC30R10", "CLVanzTopCsProCl", "CLVanzTopCliC30R5", "CLVanzTopProd30R9", "CLVanzTopMagC30R8"},
        leiTotal({M::Qty, M::SaleLei}));
    add({"CLVanzTopFurnAdC30R7", "CLVanzTopFurnC30R6"}, leiTotal({M::CostLei, M::MarkupLei, M::SaleLei}, kWithSupplier));
    add({"CLVanzRabat", "CLVanzRabatC"}, leiTotal({M::Qty, M::ListPriceLei, M::DiscountLei, M::SaleLei}, kDiscounted));
    add({"CLAbateriPreturi"}, leiTotal({M::SaleLei}, kDeviation));
    add({"CLVanzCsGrpC25R15", "CLVanzAdaosC28R12", "CLVanzFurnProdC30R2", "CLVanzFurnCodC30R3"},
        leiTotal({M::Qty, M::SaleLei, M::CostLei, M::MarkupLei}));
    add({"CLAdaosGestD", "CLAdaosProdusDDen", "CLAdaosProdusC", "CLAdaosClientC", "CLAdaosGrProdusC",
         "CLAdaosGrPartGrProdC", "CLAdaosGrCumPrC"},
        leiTotal({M::SaleLei, M::CostLei, M::MarkupLei}));
    // in the reporting currency (lei here): the same markup, an unknown input
    // price counting as 0 as on the lei pages (one article with its input
    // price, one without)
    add({"CLAdaosGrProdusMon", "CLAdaosGrupeCMon"}, leiTotal({M::SaleLei, M::CostLei, M::MarkupLei}));
    // ---- customer delivery notes of a period
    add({"CLAvExpClientProdusD", "CLAvExpClientProdusC", "CLAvExpPctLucruCli", "CLAvExpPctLucruCliD",
         "CLAvExpProdusClientD", "CLAvExpProdusClientC", "CLAvExpCritProdusC", "CLAvExp", "AvFaraFacturare",
         "CLAvExpNefacturate"},
        total({M::NoteVal, M::NoteValVat}));
    add({"CLAvExpMagCost"}, leiTotal({M::NoteValLei, M::NoteRetailLei, M::NoteStockCost}));
    add({"CLImpAdComGD28R10", "CLImpfAdComD28R9", "CLImpAdComC28R11"},
        leiTotal({M::SaleLei, M::CostLei, M::MarkupLei, M::MarkupTax}));
    add({"CLSahMonContCliD7R3", "CLSahMonContC7R4", "CLSahMonContTVA", "CLSahContC7R5"},
        leiTotal({M::SaleLei, M::VatLei}));
    return t;
}

// Codes that print no grand total, and why.
const std::map<QString, QString>& noTotal() {
    static const std::map<QString, QString> t{
        {"CLFNeincCliDProd", "asks for a producer in a dialog of its own"},
        {"CLFNeincCliCProd", "asks for a producer in a dialog of its own"},
        {"Notificare Dobanda DC", "printed by the outside report service"},
        {"Clienti", "a list of customers, no amounts"},
        {"ClientiContacte", "a list of customers and their contacts, no amounts"},
        {"ClientiContacteKvo", "a list of customers and their contracts, no amounts"},
    };
    return t;
}

const QStringList kCustomers{fx::kAdvCustomer, fx::kAdvCustomer2};

}  // namespace

class EveryCustomerCodeReconciles : public kvo::test::FiguresTest {
protected:
    static void SetUpTestSuite() {
        kvo::test::ReportSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(), fx::adversarialSql().toStdString());
        // customer delivery notes, not invoiced: 10,000.00 EUR, 10.11 lei
        // (12.23 with VAT) and a cancelled one; a discount and a price off
        // the correct one; an agent with a commission
        dbs->exec(dbs->company(), R"sql(
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_anulare, magazie_sursa, operator) VALUES
('2026-01-14', 'AVZ_C', 'AVX-1', 'Adv Client SRL', 'EUR', 5.5, 0, NULL, 'AV', 'KVO'),
('2026-01-15', 'AVZ_C', 'AVX-2', 'Adv Client Doi SA', 'Lei', 1, 0, NULL, 'AV', 'KVO'),
('2026-01-16', 'AVZ_C', 'AVX-3', 'Adv Client SRL', 'Lei', 1, 0, '2026-01-17', 'AV', 'KVO');
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) VALUES
('2026-01-14', 'AVZ_C', 'AVX-1', 1, 'Adv Articol', 2, 5000, 0),
('2026-01-15', 'AVZ_C', 'AVX-2', 1, 'Adv Articol', 3, 3.37, 21),
('2026-01-16', 'AVZ_C', 'AVX-3', 1, 'Adv Articol', 1, 24.20, 0);
-- a lei line sold at 10% off its list price of 55.56, an EUR line below its correct price
UPDATE doc_poz SET proc_discount_aplicat = 10, pret_corect = 55.56 WHERE tip_doc = 'FactCI' AND nr_doc = 'AVC-3';
UPDATE doc_poz SET pret_corect = 12000 WHERE tip_doc = 'FactCI' AND nr_doc = 'AVC-7';
-- an agent at 3% on the lei invoice paid in three parts and on an EUR one
INSERT INTO emitent (emitent, proc_comisionar) VALUES ('Adv Agent', 3) ON CONFLICT (emitent) DO UPDATE SET proc_comisionar = 3;
UPDATE doc SET comisionar = 'Adv Agent' WHERE tip_doc = 'FactCI' AND nr_doc IN ('AVC-1', 'AVC-2');
)sql");
        // the markup with and without an input price: a product of its own
        // with one, sold on the lei invoice of 60.50; every other line
        // without
        dbs->exec(dbs->company(), R"sql(
INSERT INTO articol (articol, um, cod_art) VALUES ('Adv Produs', 'buc', 'AV03') ON CONFLICT DO NOTHING;
UPDATE doc_poz SET articol = 'Adv Produs', pret_intrare = 31.17 WHERE tip_doc = 'FactCI' AND nr_doc = 'AVC-3';
)sql");
    }
    QStringList errors() const {
        QStringList out;
        for (const auto& m : services->messages)
            if (m.kind == kvo::screens::MessageKind::Error) out << m.text;
        return out;
    }
    // The independent sums of a rule's total lines: label, amounts and
    // whether they are all zero. `lei`: a run with "Conversie Lei", one
    // "Total Lei" line of every currency brought to lei at the rate of the
    // end of d1's month.
    struct Want {
        QString label;
        QStringList amounts;
        bool zero;
    };
    std::vector<Want> expected(const Rule& rule, Period p, bool lei) {
        if (rule.yearToDate) {
            p.d1 = QDate(p.d2.year(), 1, 1);
            p.d2 = QDate(p.d2.year(), p.d2.month(), p.d2.daysInMonth());
        }
        std::vector<Want> want;
        const auto add = [&](const QString& label, const QStringList& amounts) {
            const bool zero = std::all_of(amounts.begin(), amounts.end(), [](const QString& a) { return a == "0.00"; });
            if (rule.perPartner && zero) return;  // no letter for it
            want.push_back({label, amounts, zero});
        };
        const QStringList partners = rule.perPartner ? kCustomers : QStringList{QString()};
        for (const Line& l : rule.lines)
            for (const QString& partner : partners) {
                const auto label = [&](const QString& cur) {
                    return QString(l.label).replace(QLatin1String("%1"), cur).replace(QLatin1String("%2"), partner);
                };
                if (rule.lei || lei) {
                    const QString eom = iso(QDate(p.d1.year(), p.d1.month(), p.d1.daysInMonth()));
                    QStringList amounts;
                    const std::vector<M>& ms = lei && !rule.leiRun.empty() ? rule.leiRun : l.measures;
                    for (M m : ms)
                        amounts << sql(rule.lei ? measureSql(m, {}, p, partner, rule.salesLines)
                                                : QStringLiteral("select coalesce((%1), 0) * (select c.curs_bnr from curs c "
                                                                 "where c.moneda = 'EUR' and c.data_curs <= %2 order by "
                                                                 "c.data_curs desc limit 1)::numeric + coalesce((%3), 0)")
                                                      .arg(measureSql(m, QStringLiteral("EUR"), p, partner, {}), eom,
                                                           measureSql(m, QStringLiteral("Lei"), p, partner, {})));
                    add(label(QStringLiteral("Lei")), amounts);
                    continue;
                }
                for (const QString& cur : {QStringLiteral("EUR"), QStringLiteral("Lei")}) {
                    QStringList amounts;
                    for (M m : l.measures) amounts << sql(measureSql(m, cur, p, partner, rule.salesLines));
                    add(label(cur), amounts);
                }
            }
        return want;
    }
    // The page's total lines against the independent sums of `rule`; the
    // mismatches as text.
    QStringList reconcile(const QString& text, const Rule& rule, const Period& p, bool lei = false) {
        QStringList out;
        const std::vector<Want> want = expected(rule, p, lei);
        const bool allZero = std::all_of(want.begin(), want.end(), [](const Want& w) { return w.zero; });
        bool anyLine = false;
        for (const auto& [label, amounts, zero] : want) {
            const QStringList got = kvo::test::lastAmountsOnLine(text, label);
            anyLine = anyLine || !got.isEmpty();
            if (got.isEmpty() && zero) continue;  // nothing in that currency: no line for it
            if (got != amounts)
                out << QStringLiteral("\"%1\": printed [%2], base tables [%3]").arg(label, got.join(' '), amounts.join(' '));
        }
        // a page with nothing to total prints one "Total" line of zeros
        if (allZero && !anyLine) {
            const QStringList got = kvo::test::lastAmountsOnLine(text, QStringLiteral("Total"));
            const std::size_t n = rule.lines.front().measures.size();
            if (got.size() != qsizetype(n) ||
                !std::all_of(got.begin(), got.end(), [](const QString& a) { return a == "0.00"; }))
                out << QStringLiteral("\"Total\": printed [%1], base tables: %2 x 0.00").arg(got.join(' ')).arg(n);
        }
        return out;
    }

    struct Screen {
        const char* name;
        std::function<kvo::lists::ListReportScreen*()> make;
        const char* suffix = "";  // a code another screen prints too
    };
    static std::vector<Screen> screens() {
        return {
            {"frmListClienti_FNeinc", [] { return frmListClienti_FNeinc(); }},
            {"frmList_Clienti_Balante", [] { return frmList_Clienti_Balante(); }},
            {"frmList_Clienti_Emise", [] { return frmList_Clienti_Emise(); }},
            {"frmList_Clienti_Incasari", [] { return frmList_Clienti_Incasari(); }},
            {"frmList_Clienti_Moneda_Raportare", [] { return frmList_Clienti_Moneda_Raportare(); }},
            {"frmList_Clienti_Vinzari", [] { return frmList_Clienti_Vinzari(); }},
            {"frmListAbateri", [] { return frmListAbateri(); }},
            {"frmListParteneri", [] { return frmListParteneri(); }},
            {"frmListClienti_FNeincV", [] { return frmListClienti_FNeincV(); }, "@FNeincV"},
            {"frmListClienti_FNeinc_PerScad", [] { return frmListClienti_FNeinc_PerScad(); }},
            {"frmListRestIncasatEfecte", [] { return frmListRestIncasatEfecte(); }},
        };
    }
    // The codes of a screen (the classic chooser's for the one that has no
    // table of its own).
    static QStringList codesOf(kvo::lists::ListReportScreen* s) {
        if (qobject_cast<TfrmListRestIncasatEfecte*>(s))
            return {QStringLiteral("CLFNeincCliEfecteC"), QStringLiteral("CLFNeincCliEfecteD")};
        return s->codes();
    }
    // Prints `code` at the dates of its family (returned); `lei` ticks
    // "Conversie Lei", and prints nothing where the code does not offer it.
    std::optional<Period> print(kvo::lists::ListReportScreen* s, const QString& code, bool lei) {
        services->clear();
        printed.clear();
        const auto* row = s->codeRow(code);
        Period p = periodOf(row ? row->family : DateFamily::AtDate);
        if (auto* efecte = qobject_cast<TfrmListRestIncasatEfecte*>(s)) {
            if (lei) return std::nullopt;
            efecte->chooserPrint(code);  // the current state, no dates
            QApplication::processEvents();
            return p;
        }
        if (code == QLatin1String("CLFNeincPerSc")) {
            // due between 01.02 and 10.02: the lei invoice's last part
            p.d3 = fx::kFeb1;
            p.d4 = QDate(2026, 2, 10);
        }
        chooser.code = code;
        s->formShow();
        // in lei: the codes that offer the tick, and those with a lei
        // variant that a tick left from another code reaches
        if (lei && !s->chbLei->isVisibleTo(s) && !(row && (row->reportLei || row->leiParam || !row->projectLei.isEmpty())))
            return std::nullopt;
        s->chbxls->setChecked(false);
        s->chbLei->setChecked(lei);
        s->chp->setChecked(false);
        s->cxDateEdit1->setDate(p.d1);
        s->cxDateEdit2->setDate(p.d2);
        if (p.d3.isValid()) s->cxDateEdit3->setDate(p.d3);
        if (p.d4.isValid()) s->cxDateEdit4->setDate(p.d4);
        s->runOk();
        QApplication::processEvents();
        s->chbLei->setChecked(false);
        return p;
    }
    // Every code of every screen printed (in lei where `inLei`), its total
    // lines reconciled; the failures.
    QStringList sweep(bool inLei) {
        // a dialog of a code's own (a producer, a printed form) is
        // cancelled, the printed-form chooser accepted
        const kvo::test::DialogAnswerer answer;
        const auto table = rules();
        int codes = 0, reconciled = 0, amounts = 0;
        QStringList failures, listed;
        for (const Screen& sc : screens()) {
            kvo::lists::ListReportScreen* s = sc.make();
            for (const QString& code : codesOf(s)) {
                const QString where = QString::fromLatin1(sc.name) + QLatin1Char(' ') + code;
                const QString key = code + QString::fromLatin1(sc.suffix);
                const auto r = table.find(key);
                const auto why = noTotal().find(key);
                if (r == table.end()) {
                    if (!inLei) ++codes;
                    if (why == noTotal().end()) failures << where + QStringLiteral(": neither reconciled nor listed without a total");
                    else if (!inLei) listed << where + QStringLiteral(": ") + why->second;
                    continue;
                }
                const std::optional<Period> p = print(s, code, inLei);
                if (!p) continue;
                ++codes;
                for (const QString& e : errors()) failures << where + QStringLiteral(": ") + e;
                if (printed.size() != 1) {
                    failures << where + QStringLiteral(": %1 pages printed").arg(printed.size());
                    continue;
                }
                // a code without a page in lei prints its currencies apart
                const bool saysLei = !lei.isEmpty() && lei.back() == QStringLiteral("-Conversie Lei-");
                if (inLei && !saysLei && s->codeRow(code) && s->codeRow(code)->reportLei)
                    failures << where + QStringLiteral(": a run in lei that does not say so");
                QStringList bad = reconcile(text(), r->second, *p, inLei && saysLei);
                // the national currency under one name on every total line
                static const QRegularExpression otherLei(QStringLiteral("^Total\\b.*\\b(RON|LEI|lei|Leu|LEU)\\b"));
                for (const QString& l : text().split(QLatin1Char('\n')))
                    if (otherLei.match(l).hasMatch()) bad << QStringLiteral("\"%1\": the national currency spelled apart").arg(l);
                for (const QString& b : bad) failures << QStringLiteral("%1 (%2): %3").arg(where, printed.back().page, b);
                if (bad.isEmpty()) ++reconciled;
                if (inLei) std::cout << "[ in lei   ] " << where.toStdString() << (saysLei ? "" : " (no page in lei)") << "\n";
                for (const QString& l : text().split(QLatin1Char('\n')))
                    if (l.startsWith(QStringLiteral("Total"))) amounts += kvo::test::amountsIn(l).size();
            }
        }
        std::cout << "[ printed  ] " << codes << " codes" << (inLei ? " in lei, " : ", ") << reconciled
                  << " reconciled to the base tables, " << amounts << " amounts on their total lines\n";
        for (const QString& l : listed) std::cout << "[ no total ] " << l.toStdString() << "\n";
        return failures;
    }
};

TEST_F(EveryCustomerCodeReconciles, EveryPrintedTotalMatchesTheBaseTables) {
    const QStringList failures = sweep(false);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

// The codes that offer "Conversie Lei", printed in lei: one "Total Lei" of
// every currency at the month-end rate.
TEST_F(EveryCustomerCodeReconciles, EveryTotalInLeiMatchesTheBaseTables) {
    const QStringList failures = sweep(true);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

// The check itself: the right figures pass, a figure off by a cent, a total
// of two currencies and a missing total line fail.
TEST_F(EveryCustomerCodeReconciles, APlantedWrongTotalFails) {
    const Rule rule = rules().at(QStringLiteral("CLFNeincCliD"));
    const Period p = periodOf(DateFamily::AtDate);
    const auto w = expected(rule, p, false);
    ASSERT_EQ(w.size(), 2u);
    ASSERT_EQ(w[0].label, QStringLiteral("Total EUR"));
    ASSERT_FALSE(w[0].zero);
    ASSERT_FALSE(w[1].zero);
    const auto line = [](const QString& label, const QStringList& a) { return label + QLatin1Char(' ') + a.join(' '); };
    const QString good = line(w[0].label, w[0].amounts) + QLatin1Char('\n') + line(w[1].label, w[1].amounts);
    EXPECT_TRUE(reconcile(good, rule, p).isEmpty()) << reconcile(good, rule, p).join('\n').toStdString();
    QStringList cent = w[1].amounts;
    cent[1] = QString::number(cent[1].toDouble() + 0.01, 'f', 2);
    EXPECT_EQ(reconcile(line(w[0].label, w[0].amounts) + "\n" + line(w[1].label, cent), rule, p).size(), 1);
    QStringList mixed = w[0].amounts;
    mixed[1] = QString::number(w[0].amounts[1].toDouble() + w[1].amounts[1].toDouble(), 'f', 2);
    EXPECT_EQ(reconcile(line(w[0].label, mixed) + "\n" + line(w[1].label, w[1].amounts), rule, p).size(), 1);
    EXPECT_EQ(reconcile(line(w[1].label, w[1].amounts), rule, p).size(), 1);
    EXPECT_EQ(reconcile(QStringLiteral("Total 0.00 0.00"), rule, p).size(), 2);
}

// The markup in a reporting currency other than lei (EUR at the rate of
// each document's day): the sale, the input value and the markup converted
// line by line, a line without an input price counting an input value of 0,
// so that an article sold without one keeps its whole sale as markup.
TEST_F(EveryCustomerCodeReconciles, MarkupInEurCountsAnUnknownInputValueAsZero) {
    auto* s = frmList_Clienti_Moneda_Raportare();
    const QString before =
        dmKvo->conKvo.select(QStringLiteral("select moneda_raportare from data_list_curent")).value(0, 0).toString();
    const QString eur = QStringLiteral(
        "round(%1 / (select c.curs_bnr::numeric from curs c where c.moneda = 'EUR' and c.data_curs <= d.data_doc order by "
        "c.data_curs desc limit 1), 2)");
    const QString sale = eur.arg(QStringLiteral("round(p.cant * p.pret * d.curs::numeric, 2)"));
    const QString cost = eur.arg(QStringLiteral("round(p.cant * p.pret_intrare, 2)"));
    const Period p{fx::kJan1, fx::kFeb28, {}, {}};
    const QString lines = salesLines(p, QStringLiteral(" and a.da_nu_stocabil"));
    const QStringList want{sql("select sum(" + sale + ") " + lines), sql("select sum(" + cost + ") " + lines),
                           sql("select sum(" + sale + " - coalesce(" + cost + ", 0)) " + lines)};
    ASSERT_NE(want[1], want[2]);  // an article without an input price is in the sums
    for (const char* code : {"CLAdaosGrProdusMon", "CLAdaosGrupeCMon"}) {
        SCOPED_TRACE(code);
        services->clear();
        printed.clear();
        chooser.code = QString::fromLatin1(code);
        s->formShow();
        s->chp->setChecked(false);
        s->cxDateEdit1->setDate(p.d1);
        s->cxDateEdit2->setDate(p.d2);
        s->DBEdit33->setText(QStringLiteral("EUR"));
        s->runOk();
        QApplication::processEvents();
        ASSERT_EQ(printed.size(), 1u) << services->texts().join('|').toStdString();
        EXPECT_EQ(kvo::test::lastAmountsOnLine(text(), QStringLiteral("Total EUR")), want) << text().toStdString();
    }
    // the reporting currency as it was, for the codes printed after
    chooser.code = QStringLiteral("CLAdaosGrProdusMon");
    s->formShow();
    s->DBEdit33->setText(before);
    s->runOk();
    QApplication::processEvents();
}
