/*
 * Prints or exports the sales journals of a period, after checks that can refuse the run. Every
 * code goes through the same hook, run, which reads the company's VAT-on-collection status, lets
 * collectionCheck judge the code and dates, and then looks for unprinted and mismatched invoices.
 * Only after that does it set the report parameters and write the period. The group journal has a
 * branch of its own; for the others journalFor turns code, start date and options into a dataset,
 * an SQL text and a page. An empty SQL text from it means that there is no such journal.
 */
#include "lists/suppliers_stock/u_frmList_Jurnale_Vanzari.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_waitCursor.h"
#include "lists/suppliers_stock/u_frmDoc_TVA_la_incasare.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerCom.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QRadioButton>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("Rv_Jurnale_Vinzari.rav");
const QString DS_2007 = QStringLiteral("dsview_jurnal_vinz2007");
const QString DS_OLD = QStringLiteral("dsview_jurnal_vinz");
const QString DS_INCAS = QStringLiteral("dsview_jurnal_vinz_incas");
const QString DS_HOLDING = QStringLiteral("dsview_jurnal_vinz2007_holding");

// Used for the journals from 2007 on, except the collection one, which reads its own view with all
// columns.
const QString kColumns = QStringLiteral(
    "select data_doc,tip_doc,nr_doc,partener,cod_cci,val_doc,val_baza1,val_tva1,val_baza2,val_tva2,val_baza3,val_tva3,"
    "val_baza_taxa_inversa,val_regim_special,val_baza_regim_special,val_tva_regim_special,val_coloana12, val_coloana13, "
    "val_coloana14, val_coloana15, val_coloana16,val_coloana17, neimpozabile, gr_proc_tva,data_incep_list,data_sf_list,"
    "eu_punct_lucru,partener_punct_lucru, magazie_sursa from view_jurnal_vinz2007 ");
const QString kSqlHolding = QStringLiteral(
    "select * from o_holding_view_jurnal_vinz2007(:gl_schema, :data_incep, :data_sf) order by eu_punct_lucru, "
    "gr_proc_tva, data_doc, nr_doc");
const QString kSqlStatus = QStringLiteral(
    "select da_nu_tva_la_incasare from eu_cifra_afaceri where (data_schimbare_plafon) in (select "
    "max(data_schimbare_plafon) as m from eu_cifra_afaceri where data_schimbare_plafon<=:data_sf)");
// Looks at all dates, so one row with the flag set is enough, even if the company has since left
// the scheme.
const QString kSqlStatusEver = QStringLiteral("select * from eu_cifra_afaceri where da_nu_tva_la_incasare limit 1");
// An invoice counts as not printed when da_nu_contare is set and data_listare is empty; cancelled
// ones are left out.
const QString kSqlNotPrinted = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, partener, da_nu_emis_calculator, emitent, data_emitere, da_nu_contare, "
    "data_listare, data_anulare from doc where (data_doc between :data_incep and :data_sf) and tip_doc = 'FactCI' and "
    "da_nu_contare and data_listare is null and data_anulare is null");
// Compares each foreign invoice, converted at its rate, with the document based on it, and returns
// those more than 1 apart. For 100 at a rate of 4.5 the expected value is 450: a counterpart of
// 449.50 passes, one of 448 is returned, and a missing one counts as 0 and is returned too. The
// test for a cancelled counterpart stands in the join, not in the where, so that an invoice whose
// counterpart was cancelled stays in the result as having none.
const QString kSqlForeign = QStringLiteral(
    "select doc.data_doc, doc.tip_doc, doc.nr_doc from doc left join doc as d on d.data_doc_baza = doc.data_doc and "
    "d.tip_doc_baza = doc.tip_doc and d.nr_doc_baza = doc.nr_doc and d.data_anulare is null where doc.tip_doc = "
    "'FactCE' and doc.data_anulare is null and doc.data_doc between :data_incep and :data_sf and abs "
    "(doc.val_mon*doc.curs-coalesce(d.val_mon,0))>1");
// The start date is compared with this day to choose between the older view and the newer ones;
// the next constant is the first day of VAT on collection.
const QDate k2007(2007, 1, 1);
const QDate k2013(2013, 1, 1);
const QString kIncas = QStringLiteral("CLJurnVTVALaIncasare");
const QString kHolding = QStringLiteral("CLJurnV2007_Holding");

// A code must be listed here to reach run, but being listed does not promise a journal for every
// period. CLJurnVClient, for example, has one only for a start before 2007; otherwise run answers
// with a message.
const QStringList kCodes{"CLJurnVNrDoc11R2", "CLJurnV2007_Holding", "CLJurnVNrDoc11R2Loc", "CLJurnVMag",
                         "CLJurnVData",      "CLJurnVTVALaIncasare", "CLJurnVTurism",     "CLJurnVConsignatie",
                         "CLJurnVDataLoc",   "CLJurnVClient",        "CLJurnVMag11R10"};

TfrmList_Jurnale_Vanzari& self(ListReportScreen& s) { return static_cast<TfrmList_Jurnale_Vanzari&>(s); }

// Declared early because the constructor's hook calls it, while its body follows at the end.
void run(ListReportScreen& s, const QString& code);

}  // namespace

// Returns the first refusal that applies, or an empty text when the journal may run. It reads no
// data itself: run passes in the status of the company, so the rules depend on the arguments
// alone. The order of the tests decides which message the operator sees when several apply.
QString TfrmList_Jurnale_Vanzari::collectionCheck(const QString& code, const QDate& start, const QDate& end,
                                                  bool companyApplies, bool everApplied) {
    if (code == kIncas && start < k2013)
        return QStringLiteral("Jurnalul de Vanzari cu TVA la Incasare se aplica dupa data de 1.1.2013");
    // Either end of the period reaching 2013 is enough, so 15.12.2012 to 15.1.2013 is refused as
    // well. The group journal is exempt, and so is the collection journal, which is the one to
    // choose here.
    if (code != kIncas && code != kHolding && companyApplies && (start >= k2013 || end >= k2013))
        return QStringLiteral("Firma aplica TVA la incasare! Selectati jurnalul corespunzator!");
    // The end must be one month after the start, less a day: a start of 1.2.2013 gives 1.3.2013
    // and then 28.2.2013.
    if (code == kIncas && end != start.addMonths(1).addDays(-1))
        return QStringLiteral("Jurnalul de Vanzari cu TVA la Incasare se aplica numai pe o luna intreaga!");
    // Asks whether the scheme ever applied, not whether it applies now, so a company that has left
    // it can still print this journal.
    if (code == kIncas && !everApplied)
        return QStringLiteral(
            "Nu sunteti si nu ati fost vreodata firma care  aplica TVA la incasare! Selectati jurnalul corespunzator!");
    return QString();
}

// Only the start date chooses between the two sets of journals; a period that begins in 2006 and
// ends in 2007 uses the older view throughout. The excel flag changes nothing but the sort order,
// and a4 matters only for CLJurnVClient.
TfrmList_Jurnale_Vanzari::Journal TfrmList_Jurnale_Vanzari::journalFor(const QString& code, const QDate& start,
                                                                      bool excel, bool a4, const QString& filter) {
    if (start >= k2007) {
        struct R {
            const char* code;
            const char* order;
            const char* page;
            const char* excelOrder;
        };
        // The page and the workbook can need different orders. CLJurnVData sorts the page by
        // gr_proc_tva within each work point but leaves that key out of the workbook, and
        // CLJurnVTurism sorts only the workbook. Rows may share a page: CLJurnVData and
        // CLJurnVNrDoc11R2 both print CLJurnV2007 and differ in order alone.
        static const R rows[] = {
            {"CLJurnVData", " order by eu_punct_lucru,gr_proc_tva,data_doc,nr_doc", "CLJurnV2007",
             " order by eu_punct_lucru,data_doc,nr_doc"},
            {"CLJurnVNrDoc11R2", " order by nr_doc", "CLJurnV2007", " order by nr_doc"},
            {"CLJurnVDataLoc", " order by eu_punct_lucru,data_doc,nr_doc", "CLJurnV2007Loc",
             " order by eu_punct_lucru,data_doc,nr_doc"},
            {"CLJurnVNrDoc11R2Loc", " order by eu_punct_lucru,nr_doc", "CLJurnV2007Loc", " order by eu_punct_lucru,nr_doc"},
            {"CLJurnVMag", " order by magazie_sursa,data_doc,nr_doc", "CLJurnVMag", " order by magazie_sursa,data_doc,nr_doc"},
            {"CLJurnVTurism", "", "CLJurnVTurism", " order by data_doc,nr_doc"},
            {"CLJurnVConsignatie", " order by eu_punct_lucru,data_doc,nr_doc", "CLJurnVConsignatie",
             " order by eu_punct_lucru,data_doc,nr_doc"},
            {"CLJurnVTVALaIncasare", " order by eu_punct_lucru,gr_proc_tva,data_doc,nr_doc,nr_doc_fin desc", "CLJurnVIncas",
             " order by eu_punct_lucru,data_doc,nr_doc,nr_doc_fin desc"},
        };
        for (const R& r : rows) {
            if (code != QLatin1String(r.code)) continue;
            const QString order = QString::fromLatin1(excel ? r.excelOrder : r.order);
            // from 2007 the work-point list restricts the journal too
            const QString where = QStringLiteral(" where ") + filter;
            if (code == kIncas) return {DS_INCAS, QStringLiteral("select * from view_jurnal_vinz_incas ") + where + order, r.page};
            return {DS_2007, kColumns + where + order, QString::fromLatin1(r.page)};
        }
        // A code without a row stops here and does not fall back to the older view.
        return {};
    }
    // The filter stands in the inner and the outer select, each time right after "where". It must
    // therefore be a complete condition and never empty, or the statement would not parse.
    const QString sql = QStringLiteral("select * from (select * from view_jurnal_vinz  where ") + filter +
                        QStringLiteral(") as a where ") + filter;
    if (code == QLatin1String("CLJurnVNrDoc11R2")) return {DS_OLD, sql + " order by nr_doc", "CLJurnVNrDoc11R2"};
    if (code == QLatin1String("CLJurnVData"))
        return {DS_OLD, sql + (excel ? " order by eu_punct_lucru,data_doc,nr_doc" : " order by eu_punct_lucru, data_doc, nr_doc"),
                "CLJurnVNrDoc11R2"};
    if (code == QLatin1String("CLJurnVClient"))
        return {DS_OLD, sql + " order by partener, data_doc,nr_doc", a4 ? "CLJurnVNrDocA4" : "CLJurnVNrDoc11R2"};
    return {};
}

TfrmList_Jurnale_Vanzari::TfrmList_Jurnale_Vanzari(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Jurnale de vanzari"));
    Label2->setText(QStringLiteral("Data Inceput Document Comercial "));
    Label3->setText(QStringLiteral("Data Sfarsit Document Comercial "));
    auto* box = new QGroupBox(QStringLiteral(" Setare imprimanta "), this);
    rbA4 = new QRadioButton(QStringLiteral("Imprimanta A4"), box);
    rbA3 = new QRadioButton(QStringLiteral("Imprimanta A3"), box);
    rbA4->setChecked(true);
    auto* bl = new QHBoxLayout(box);
    bl->addWidget(rbA4);
    bl->addWidget(rbA3);
    // Must come before the layout inserts below, which place both the list and its label.
    lstPunct_lucru = TfrmListeFurnizori_PerCom::newWorkPointList(this, lblPunctLucru);
    // The printer box goes in at position 0 and pushes the former first item to 1, so the label
    // and the list at 2 and 3 land just below that item.
    if (auto* v = qobject_cast<QBoxLayout*>(layout())) {
        v->insertWidget(0, box);
        v->insertWidget(2, lblPunctLucru);
        v->insertWidget(3, lstPunct_lucru);
    }
    // Needs dmKvo to exist already when the screen is created, unlike the other three datasets,
    // which are only requested by name.
    dataset(DS_HOLDING).setConnection(&dmKvo->conKvo_mgm);
    for (const QString& ds : {DS_2007, DS_OLD, DS_INCAS}) dataset(ds);  // bound to the project
    QList<ListCode> rows;
    for (const QString& code : kCodes) {
        ListCode r;
        r.codes = {code};
        // No builder is used because run puts together its own SQL; it also sets the Rpt_filtrat
        // parameter itself.
        r.builder = Builder::None;
        r.project = kProject;
        r.rptFiltrat = false;
        r.hook = [](ListReportScreen& s, const ListCode&, const QString& code) { run(s, code); };
        rows << r;
    }
    setCodes(rows);
    setShowRules({
        {{}, [](ListReportScreen& s, const QString&) {
             for (QWidget* w : {static_cast<QWidget*>(s.chp), static_cast<QWidget*>(s.chgrp),
                                static_cast<QWidget*>(s.chloc), static_cast<QWidget*>(s.chc),
                                static_cast<QWidget*>(s.ChCont), static_cast<QWidget*>(s.chbLei)})
                 w->hide();
             auto& f = self(s);
             // Stands before the date test because that test may return early, and the work points
             // have to be refilled in either case.
             TfrmListeFurnizori_PerCom::refillWorkPoints(f.lstPunct_lucru, true);
             // dates set earlier stay; empty ones take the accounting month
             if (!s.cxDateEdit1->isEmpty() && !s.cxDateEdit2->isEmpty()) return;
             kvo::IReportContext* ctx = kvo::reportContext();
             // Without a report context there is no accounting month to offer, so the dates stay
             // as they are.
             if (!ctx) return;
             const kvo::ReportPeriod p = ctx->period();
             s.cxDateEdit1->setDate(p.dataCo);
             s.cxDateEdit2->setDate(p.dataEnd);
         }},
    });
}

// A code outside kCodes does nothing and shows no message.
void TfrmList_Jurnale_Vanzari::runUnlisted(const QString& code) { Q_UNUSED(code); }

namespace {

// Documents of the period not printed yet: the suite's own dialog asks
// "Exista Documente Nelistate... Continuati?"; only its "Ok" goes on.
bool confirmNotPrinted() {
    const QString key = QStringLiteral("frmDaNuListare");
    // If the dialog is not registered or gives no instance, a plain question with the same meaning
    // takes its place, so the operator is asked in either case.
    auto* dialog = kvo::screens::isRegistered(key) ? kvo::screens::instance<QDialog>(key) : nullptr;
    if (!dialog) return kvo::screens::askQuestion(QStringLiteral("Exista Documente Nelistate... Continuati?"));
    kvo::screens::CursorPause pause;  // the operator answers
    return dialog->exec() == QDialog::Accepted;
}

// Goes through the checks from the cheapest refusal to the hard stop on the data, and each one
// returns before the period is written. Work that changes the period or the report parameters
// belongs after them.
void run(ListReportScreen& s, const QString& code) {
    auto& f = self(s);
    const QDate start = s.cxDateEdit1->date();
    const QDate end = s.cxDateEdit2->date();
    kvo::db::Connection& c = dmKvo->conKvo;
    const kvo::db::Result status = c.select(kSqlStatus, {{QStringLiteral("data_sf"), end}});
    // The row count is tested first so that no value is read from an empty result.
    const bool applies = status.rowCount() > 0 && status.value(0, 0).toBool();
    const bool ever = c.select(kSqlStatusEver).rowCount() > 0;
    const QString refusal = TfrmList_Jurnale_Vanzari::collectionCheck(code, start, end, applies, ever);
    if (!refusal.isEmpty()) {
        kvo::screens::showMessage(refusal);
        return;
    }
    const kvo::db::Params period{{QStringLiteral("data_incep"), start}, {QStringLiteral("data_sf"), end}};
    if (code == kIncas && applies) {
        // for information: the invoices of the period without VAT on collection
        TfrmDoc_TVA_la_incasare* w = frmDoc_TVA_la_incasare();
        // Shown for information only: how the dialog is left has no effect on the run. Its dataset
        // is closed afterwards even if openFor gave nothing to show.
        if (w->openFor(start, end)) w->exec();
        w->dsdocTVA_la_incasare.close();
    }
    // The question comes up only when such invoices exist, and a refusal ends the run. The next
    // check offers no choice: one mismatched foreign invoice stops the journal.
    if (c.select(kSqlNotPrinted, period).rowCount() > 0 && !confirmNotPrinted()) return;
    if (c.select(kSqlForeign, period).rowCount() > 0) {
        kvo::screens::showMessage(QStringLiteral(
            "Exista Facturi Clienti Externe fara Factura Corespondenta in Lei sau cu valori in lei modificate ! Jurnal "
            "de vinzari incorect! Nu se executa!"));
        return;
    }
    // Both branches below print from this project, so the parameters are set once before they
    // part.
    kvo::report::ReportProject& rv = s.project(kProject);
    rv.setParam(QStringLiteral("tvamare"), TfrmListeFurnizori_PerCom::tvaMareCaption(start));
    rv.setParam(QStringLiteral("Rpt_filtrat"), QString());
    kvo::PeriodRow row;
    row.data_incep = start;
    row.data_sf = end;
    // The earlier period ends the day before this one starts: for 1.3.2013 that is 28.2.2013.
    row.data_sf_f = start.addDays(-1);
    const bool excel = s.chbxls->isChecked();
    // For a start before 2007 the group code goes on to journalFor, which has no journal for it,
    // and ends with the message below.
    if (code == kHolding && start >= k2007) {
        kvo::db::Query& ds = s.dataset(DS_HOLDING);
        TfrmListeFurnizori_PerCom::prepareHolding(ds, kSqlHolding, start, end);
        // the group's rows come from the management database; the heading
        // reads the period in a transaction of its own
        s.printOrExport(ds, [&] {
            s.writePeriodAndRead(row, {});
            ds.open();
        }, [&] { rv.executeReport(QStringLiteral("CLJurnV2007_Holding")); });
        return;
    }
    const TfrmList_Jurnale_Vanzari::Journal j = TfrmList_Jurnale_Vanzari::journalFor(
        code, start, excel, f.rbA4->isChecked(), TfrmListeFurnizori_PerCom::selectedWorkPointFilter(f.lstPunct_lucru));
    if (j.sql.isEmpty()) {
        // a code or period without a journal: nothing is written
        kvo::screens::showMessage(QStringLiteral("Lista in curs de elaborare. Lista=") + code);
        return;
    }
    // Several codes share one dataset by name, so it may still be open from an earlier run; it is
    // closed before it gets the new SQL.
    kvo::db::Query& ds = s.dataset(j.dataset);
    ds.close();
    ds.setSql(j.sql);
    // Unlike in the group branch, the rows are opened inside writePeriodAndRead, so that the
    // written period and the data are read together. The second function prints the page chosen by
    // journalFor.
    s.printOrExport(ds, [&] { s.writePeriodAndRead(row, [&] { ds.open(); }); }, [&] { rv.executeReport(j.page); });
}

}  // namespace

KVO_REGISTER_SCREEN(TfrmList_Jurnale_Vanzari, frmList_Jurnale_Vanzari, kvo::screens::Mode::Modal);
