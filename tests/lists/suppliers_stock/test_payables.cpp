// The payables screens over the demo data: every code prints its page or
// writes its workbook, the account filter, the guarantee split to the cent,
// the lei variant read from a hidden box, the 0.5 threshold of the overdue
// list and its workbook, the letters' dates and variants, the supplier lists;
// the supplier payments of a period; the notes on 408 and the leasing
// remainders at a date; the supplier balances, advances and notes not
// invoiced over a period.
#include "lists/suppliers_stock/u_frmListeFurnLaData.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_Balante.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerFin.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_RestComFin.h"
#include "lists/suppliers_stock/u_supplierListRules.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmAlegeTipizat.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "report_suite_test.h"
#include "list_screen_doubles.h"
#include "qstring_print.h"
#include "test_db.h"

#include "platform/db/query.h"
#include "platform/grid/xlsx_reader.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

namespace {

const QDate kDate(2025, 3, 31);

struct Printed {
    QString page, filtrat, lei;
    int rows = -1;
    std::map<QString, QStringList> rowsByDoc;  // nr_doc -> the columns asked for
};

}  // namespace

class Payables : public kvo::test::ReportSuiteTest {
protected:
    void SetUp() override {
        services->clear();
        services->selection = &dialogs;
        kvo::setReportContext(&chooser);
        chooser.cls = QStringLiteral("Facturi neplatite");
        printed.clear();
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            Printed out;
            out.page = page;
            out.filtrat = p.param(QStringLiteral("Rpt_filtrat"));
            out.lei = p.param(QStringLiteral("ConversieLei"));
            for (const auto& [conn, cols] : watch) {
                kvo::db::Query* q = p.dataConnection(conn);
                if (!q) continue;
                q->first();
                while (!q->eof()) {
                    QStringList v;
                    for (const QString& c : cols) v << q->field(c).asString();
                    out.rowsByDoc[q->field(QStringLiteral("nr_doc")).asString() + "/" +
                                  q->field(QStringLiteral("conta_doc")).asString()] = v;
                    q->next();
                }
            }
            // the page renders: every connection and field it names exists
            out.rows = p.renderToPdf(page, tmp.filePath(QStringLiteral("page.pdf"))).rows;
            printed.push_back(out);
        };
        f = frmListeFurnizori_RestComFin();
        for (QCheckBox* c : {f->chp, f->chgrp, f->chbLei, f->chbxls}) c->setChecked(false);
        f->cxDateEdit1->setDate(kDate);
        f->cxDateEdit2->setDate(kDate);
        watch.clear();
    }
    void TearDown() override {
        kvo::setReportContext(nullptr);
        services->selection = nullptr;
        services->onReportRun = {};
    }
    void run(const QString& code, kvo::lists::ListReportScreen* screen = nullptr) {
        chooser.code = code;
        auto* s = screen ? screen : static_cast<kvo::lists::ListReportScreen*>(f);
        s->formShow();
        s->runOk();
        QApplication::processEvents();
    }
    void acceptVariantWhenShown() {
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<TfrmAlegeTipizat*>(QApplication::activeModalWidget())) d->accept();
        });
    }
    QStringList dataList() {
        const kvo::db::Result r = dmKvo->conKvo.select(QStringLiteral(
            "select data_sf::text, data_sf_f::text, data_incep_bal::text, data_sf_bal::text from data_list"));
        return {r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString(), r.value(0, 3).toString()};
    }

    kvo::test::FakeChooser chooser;
    kvo::test::ScriptedDialogs dialogs;
    std::vector<Printed> printed;
    std::map<QString, QStringList> watch;  // connection -> columns to keep per row
    QTemporaryDir tmp;
    TfrmListeFurnizori_RestComFin* f = nullptr;
};

TEST_F(Payables, EveryCodePrintsItsPage) {
    const QStringList codes = f->codes();
    ASSERT_EQ(codes.size(), 26);
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        acceptVariantWhenShown();
        run(code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_GT(printed[0].rows, 0);
    }
}

TEST_F(Payables, WorkbooksAndTheCodesThatOnlyPrint) {
    const QStringList printOnly{"FZFNeplGarD", "FZFNeplFurnFaraGarD", "FZFNeplGrFactD", "FZFNeplGrFactC",
                                "FZFNeplFurnComD"};
    f->chbxls->setChecked(true);
    for (const QString& code : f->codes()) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        const QString name = tmp.filePath(code);
        services->fileAnswers = {name};
        run(code);
        if (printOnly.contains(code)) {
            EXPECT_EQ(printed.size(), 1u);
            EXPECT_FALSE(QFileInfo::exists(name + ".xlsx"));
            EXPECT_TRUE(services->messages.isEmpty());
            continue;
        }
        EXPECT_TRUE(printed.empty());
        EXPECT_TRUE(QFileInfo::exists(name + ".xlsx"));
        EXPECT_EQ(services->texts(), QStringList{"Exportat in " + name + ".xlsx"});
    }
}

TEST_F(Payables, AccountFilterText) {
    using F = TfrmListeFurnizori_RestComFin;
    EXPECT_EQ(F::accountFilter({}, {}), QString());
    EXPECT_EQ(F::accountFilter({}, {"401.01"}), QStringLiteral(" and (  conta_doc='401.01' )"));
    EXPECT_EQ(F::accountFilter({"401", "167"}, {}), QStringLiteral(" and  (conts_doc='401' or conts_doc='167' )"));
    EXPECT_EQ(F::accountFilter({"401"}, {"401.01", "401.5"}),
              QStringLiteral(" and  (conts_doc='401' ) and ( conta_doc='401.01' or conta_doc='401.5' )"));
    // an account with a quote stays one literal
    EXPECT_EQ(F::accountFilter({"4'01"}, {}), QStringLiteral(" and  (conts_doc='4''01' )"));
}

TEST_F(Payables, GuaranteeOnItsOwnAccountAndTheListsFilter) {
    watch = {{"RvCon_dsview_doc_com_rest", {"rest_mon_com", "data_scadenta"}}};
    run(QStringLiteral("FZFNeplContFurnD"));
    ASSERT_EQ(printed.size(), 1u);
    // F101: 5000 - 2000 paid = 3000, of which 500 guarantee on 167.01 with its own due date
    EXPECT_EQ(printed[0].rowsByDoc["F101/401.01"], (QStringList{"2500.00", "2025-02-15"}));
    EXPECT_EQ(printed[0].rowsByDoc["F101/167.01"], (QStringList{"500.00", "2025-12-31"}));
    EXPECT_EQ(printed[0].rowsByDoc.count("F105/401.01"), 0u);  // paid in full
    // the lists are shown and filled for the account codes only
    ASSERT_FALSE(f->lstconts->isHidden());
    QStringList conts;
    for (int i = 0; i < f->lstconts->count(); ++i) conts << f->lstconts->item(i)->text();
    EXPECT_TRUE(conts.contains("401") && conts.contains("167")) << conts.join(',').toStdString();
    // selecting 167 keeps the guarantee rows only
    for (int i = 0; i < f->lstconts->count(); ++i) f->lstconts->item(i)->setSelected(f->lstconts->item(i)->text() == "167");
    printed.clear();
    f->runOk();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].rowsByDoc.size(), 2u);
    EXPECT_EQ(printed[0].rowsByDoc.count("F101/167.01"), 1u);
    EXPECT_EQ(printed[0].rowsByDoc.count("F102/167.02"), 1u);
    // another code hides the lists and is not filtered by them
    printed.clear();
    run(QStringLiteral("FZFNeplFurnD"));
    EXPECT_TRUE(f->lstconts->isHidden());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].rowsByDoc.count("F103/401.01"), 1u);
}

TEST_F(Payables, LeiVariantFromAHiddenBox) {
    watch = {{"RvCon_dsview_doc_com_rest", {"rest_mon_com", "rest_mon_com_gar"}}};
    chooser.code = QStringLiteral("FZFNepl30FurnD");
    f->formShow();
    EXPECT_FALSE(f->chbLei->isHidden());
    f->chbLei->setChecked(true);
    // the next code hides the box; its tick still selects the lei list
    run(QStringLiteral("FZFNeplGarD"));
    f->chbLei->setChecked(false);
    EXPECT_TRUE(f->chbLei->isHidden());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].lei, QStringLiteral("-Conversie Lei-"));
    // F102: 1000 EUR - 400 paid = 600 EUR, 100 EUR of it guarantee, at 4.9741
    EXPECT_EQ(printed[0].rowsByDoc["F102/401.5"], (QStringList{"2984.46000000", "497.41000000"}));
    // a plain run after it: no marker, the currency amounts
    printed.clear();
    run(QStringLiteral("FZFNeplGarD"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].lei, QString());
    EXPECT_EQ(printed[0].rowsByDoc["F102/401.5"], (QStringList{"600.00", "100.00"}));
}

TEST_F(Payables, OverdueListThresholdAndItsWorkbook) {
    watch = {{"RvCon_dsview_doc_com_rest", {"rest_mon_com"}}};
    run(QStringLiteral("FZFNeplNrZileScD"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].page, QStringLiteral("FZNeplNrZileScD"));
    EXPECT_EQ(printed[0].rowsByDoc.count("F104/401.01"), 0u);  // 0.50 left
    EXPECT_EQ(printed[0].rowsByDoc.count("F101/401.01"), 1u);
    // the workbook leaves out the 0.50 and the paid documents too
    f->chbxls->setChecked(true);
    const QString name = tmp.filePath(QStringLiteral("zile"));
    services->fileAnswers = {name};
    run(QStringLiteral("FZFNeplNrZileScD"));
    const kvo::grid::SheetData sheet = kvo::grid::readXlsxActiveSheet(name + ".xlsx");
    ASSERT_FALSE(sheet.rows.isEmpty());
    const int nrCol = sheet.rows[0].cells.indexOf(QStringLiteral("nr_doc"));
    ASSERT_GE(nrCol, 0);
    QStringList docs;
    for (int i = 1; i < sheet.rows.size(); ++i) docs << sheet.rows[i].cells.value(nrCol);
    EXPECT_TRUE(docs.contains("F101"));
    EXPECT_FALSE(docs.contains("F104"));
    EXPECT_FALSE(docs.contains("F105"));
}

TEST_F(Payables, LettersDatesAndVariants) {
    struct Case {
        QString code, page;
    };
    // Extr_CS_F has one variant (printed without the chooser), Extr_CSC_F two
    // (the chooser, first row), Extr_CSC_F_R none (the default page)
    for (const Case& c : {Case{"FZExtrConfirmSold", "FExtrConfirmSold_A"}, Case{"FZExtrConfirmSoldC", "FZExtrConfirmSoldC_A"},
                          Case{"FZExtrConfirmSoldC_R", "FZExtrConfSoldC_Rulaje"}}) {
        printed.clear();
        acceptVariantWhenShown();
        run(c.code);
        ASSERT_EQ(printed.size(), 1u) << c.code.toStdString();
        EXPECT_EQ(printed[0].page, c.page);
    }
    // the letters' opening balance counts the payments up to the payment date
    EXPECT_EQ(dataList()[3], QStringLiteral("2025-03-31"));
    // different dates: the year letter refuses
    printed.clear();
    f->cxDateEdit2->setDate(kDate.addDays(-1));
    run(QStringLiteral("FZExtrConfirmSoldC_R"));
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(services->texts(),
              QStringList{QStringLiteral("Data Sfarsit Document trebuie sa fie egala cu Data Sfarsit Document Financiar ")});
    // on 15 May: the opening at the previous year's end, the movements to the end of May
    f->cxDateEdit1->setDate(QDate(2024, 5, 15));
    f->cxDateEdit2->setDate(QDate(2024, 5, 15));
    f->chbxls->setChecked(true);
    services->fileAnswers = {tmp.filePath(QStringLiteral("rulaje"))};
    run(QStringLiteral("FZExtrConfirmSoldC_R"));
    EXPECT_EQ(dataList(), (QStringList{"2023-12-31", "2023-12-31", "2024-01-01", "2024-05-31"}));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("rulaje.xlsx"))));
}

TEST_F(Payables, SupplierListsAndPartnerSelection) {
    // the contact list's workbook on a first run
    f->chbxls->setChecked(true);
    const QString name = tmp.filePath(QStringLiteral("contacte"));
    services->fileAnswers = {name};
    run(QStringLiteral("FurnKvo"));
    const kvo::grid::SheetData sheet = kvo::grid::readXlsxActiveSheet(name + ".xlsx");
    QStringList contacts;
    const int col = sheet.rows.value(0).cells.indexOf(QStringLiteral("persoana_contact"));
    ASSERT_GE(col, 0);
    for (int i = 1; i < sheet.rows.size(); ++i) contacts << sheet.rows[i].cells.value(col);
    EXPECT_TRUE(contacts.contains("Marin Elena") && contacts.contains("Șerban Tudor")) << contacts.join(',').toStdString();
    // the supplier list with a partner restriction, then its workbook of every supplier with documents
    f->chbxls->setChecked(false);
    f->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Beta Construct SA")}}};
    run(QStringLiteral("FurnF"));
    f->chp->setChecked(false);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].rows, 1);
    EXPECT_EQ(printed[0].filtrat, QStringLiteral("(F)"));
    f->chbxls->setChecked(true);
    const QString all = tmp.filePath(QStringLiteral("furnizori"));
    services->fileAnswers = {all};
    run(QStringLiteral("FurnF"));
    EXPECT_GE(kvo::grid::readXlsxActiveSheet(all + ".xlsx").rows.size(), 4);  // heading + three suppliers
    // the contact list never shows the marker of an earlier restriction
    f->chbxls->setChecked(false);
    printed.clear();
    run(QStringLiteral("FurnKvo"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].filtrat, QString());
}

TEST_F(Payables, SupplierPaymentsOfTheOpenMonth) {
    TfrmListeFurnizori_PerFin* p = frmListeFurnizori_PerFin();
    kvo::workingPeriodStart = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    // every showing puts the open accounting month back
    p->cxDateEdit1->setDate(QDate(2020, 1, 1));
    chooser.code = QStringLiteral("FZPlatiFurnD");
    p->formShow();
    EXPECT_EQ(p->cxDateEdit1->date(), QDate(2025, 3, 1));
    EXPECT_EQ(p->cxDateEdit2->date(), QDate(2025, 3, 31));
    EXPECT_EQ(kvo::lists::workingMonth(QDate(2024, 2, 1)).second, QDate(2024, 2, 29));
    for (const QString& code : p->codes()) {
        SCOPED_TRACE(code.toStdString());
        printed.clear();
        services->clear();
        run(code, p);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].page, code);
        EXPECT_GT(printed[0].rows, 0);
    }
    // the payment period went to data_incep_f .. data_sf_f
    const kvo::db::Result dl = dmKvo->conKvo.select(QStringLiteral("select data_incep_f::text, data_sf_f::text from data_list"));
    EXPECT_EQ(dl.value(0, 0).toString(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(dl.value(0, 1).toString(), QStringLiteral("2025-03-31"));
    // totals per currency and supplier, the largest first over the whole result
    QStringList totals;
    services->onReportRun = [&](kvo::report::ReportProject& rv, const QString&, kvo::report::Destination) {
        kvo::db::Query* q = rv.dataConnection(QStringLiteral("RvCon_dsView_inc_pl_per"));
        for (q->first(); !q->eof(); q->next())
            totals << q->field(QStringLiteral("partener")).asString() + "=" + q->field(QStringLiteral("sum")).asString();
    };
    run(QStringLiteral("FZPlatiFurnCafC"), p);
    ASSERT_FALSE(totals.isEmpty());
    EXPECT_EQ(totals[0], QStringLiteral("Beta Construct SA=2200.00"));  // 2000 + 200 lei in March
    EXPECT_TRUE(totals.contains(QStringLiteral("Euro Import GmbH=400.00")));
    for (int i = 1; i < totals.size(); ++i)
        EXPECT_GE(totals[i - 1].section('=', 1).toDouble(), totals[i].section('=', 1).toDouble());
    // a partner restriction offers suppliers and marks the page
    p->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Euro Import GmbH")}}};
    totals.clear();
    run(QStringLiteral("FZPlatiFurnCafC"), p);
    p->chp->setChecked(false);
    EXPECT_EQ(totals, QStringList{"Euro Import GmbH=400.00"});
}

TEST_F(Payables, ListsAtADate) {
    TfrmListeFurnLaData* l = frmListeFurnLaData();
    // today at every showing; the partner box only for the notes
    l->cxDateEdit1->setDate(QDate(2020, 1, 1));
    chooser.code = QStringLiteral("ContRestLeasingC");
    l->formShow();
    EXPECT_EQ(l->cxDateEdit1->date(), QDate::currentDate());
    EXPECT_TRUE(l->chp->isHidden());
    // a partner tick left from the notes never restricts the leasing lists
    l->chp->setChecked(true);
    QStringList rows;
    services->onReportRun = [&](kvo::report::ReportProject& rv, const QString& page, kvo::report::Destination) {
        rv.renderToPdf(page, tmp.filePath(QStringLiteral("ladata.pdf")));
        rows.clear();
        kvo::db::Query* q = rv.dataConnection(page == QLatin1String("FurnSold408")
                                                  ? QStringLiteral("RvCon_dsview_turism_sold_408_418")
                                                  : QStringLiteral("RvCon_dsview_rest_contracte_leasing"));
        for (q->first(); !q->eof(); q->next())
            rows << q->field(QStringLiteral("nr_doc")).asString() + "/" + q->field(QStringLiteral("conta")).asString();
    };
    chooser.code = QStringLiteral("FurnRestLeasingC");
    l->formShow();
    l->cxDateEdit1->setDate(QDate(2025, 3, 31));
    l->runOk();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // LS-1: 18 instalments from 15 January, 15 left after 31 March; LS-2: 6 from 1 February, 4 left
    EXPECT_EQ(rows.count(QStringLiteral("LS-1/167.10")), 15);
    EXPECT_EQ(rows.count(QStringLiteral("LS-2/167.11")), 4);
    const kvo::db::Result r = dmKvo->conKvo.select(QStringLiteral(
        "select sum(rest_termen_scurt)::text, sum(rest_termen_lung)::text, data_sf::text from view_rest_contracte_leasing "
        "where nr_doc = 'LS-1' group by data_sf"));
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("6000.00"));  // April 2025 .. March 2026
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("1500.00"));  // April .. June 2026
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("2025-03-31"));
    // by account: the same rows in account order
    chooser.code = QStringLiteral("ContRestLeasingC");
    l->formShow();
    l->cxDateEdit1->setDate(QDate(2025, 3, 31));
    l->runOk();
    EXPECT_EQ(rows.size(), 19);
    EXPECT_EQ(rows.first(), QStringLiteral("LS-1/167.10"));
    EXPECT_EQ(rows.last(), QStringLiteral("LS-2/167.11"));
    // the notes: AVZ_F rows only, the partner tick list offered
    l->chp->setChecked(false);
    chooser.code = QStringLiteral("FurnSold408");
    l->formShow();
    l->cxDateEdit1->setDate(QDate(2025, 3, 31));
    l->runOk();
    EXPECT_EQ(rows, QStringList{QStringLiteral("AV01/408.01")});
    // the workbook of the leasing list; the date is written first
    l->chbxls->setChecked(true);
    const QString name = tmp.filePath(QStringLiteral("leasing"));
    services->clear();
    services->fileAnswers = {name};
    chooser.code = QStringLiteral("FurnRestLeasingC");
    l->formShow();
    l->cxDateEdit1->setDate(QDate(2025, 6, 30));
    l->runOk();
    l->chbxls->setChecked(false);
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + name + ".xlsx"});
    // LS-1: July 2025 .. June 2026, LS-2: July 2025
    EXPECT_EQ(kvo::grid::readXlsxActiveSheet(name + ".xlsx").rows.size(), 1 + 12 + 1);
}

TEST_F(Payables, SupplierBalancesOfAMonth) {
    TfrmListeFurnizori_Balante* b = frmListeFurnizori_Balante();
    kvo::workingPeriodStart = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    const QStringList advances{"FurnBalAvansD", "FurnBalAvansC", "FurnBalAvansCont", "FurnSoldAvansC", "FurnSoldAvansD"};
    const QStringList printOnly{"FurnBalGrFactD", "FurnBalGrFactC"};
    auto runCode = [&](const QString& code) {
        chooser.cls = advances.contains(code) ? QStringLiteral("Avansuri") : QStringLiteral("Balanta Furnizori");
        run(code, b);
    };
    for (const bool excel : {false, true}) {
        b->chbxls->setChecked(excel);
        for (const QString& code : b->codes()) {
            SCOPED_TRACE(code.toStdString() + (excel ? " xlsx" : ""));
            services->clear();
            printed.clear();
            const QString name = tmp.filePath(code);
            services->fileAnswers = {name};
            runCode(code);
            EXPECT_EQ(b->cxDateEdit2->date(), QDate(2025, 3, 31));
            if (!excel || printOnly.contains(code)) {
                EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
                ASSERT_EQ(printed.size(), 1u);
                EXPECT_GT(printed[0].rows, 0);
            } else {
                EXPECT_TRUE(printed.empty());
                EXPECT_EQ(services->texts(), QStringList{"Exportat in " + name + ".xlsx"});
            }
        }
    }
    b->chbxls->setChecked(false);
    // opening + invoiced - paid = closing, to the cent, for every supplier document of March
    const kvo::db::Result bad = dmKvo->conKvo.select(QStringLiteral(
        "select count(*) from view_partener_bal where urm_plata and sold_initial + val_mon - plata <> sold_final"));
    EXPECT_EQ(bad.value(0, 0).toInt(), 0);
    const kvo::db::Result f101 = dmKvo->conKvo.select(QStringLiteral(
        "select sold_initial::text, val_mon::text, plata::text, sold_final::text from view_partener_bal where nr_doc = 'F101'"));
    EXPECT_EQ((QStringList{f101.value(0, 0).toString(), f101.value(0, 1).toString(), f101.value(0, 2).toString(),
                           f101.value(0, 3).toString()}),
              (QStringList{"5000.00", "0", "2000.00", "3000.00"}));
    // the notes on 408: February's invoiced in March, March's still open
    const kvo::db::Result n = dmKvo->conKvo.select(QStringLiteral(
        "select nr_doc, sold_initial::text, rulajcr::text, rulajdb::text, sold_final::text, coalesce(nr_doc_furn,'') "
        "from view_balanta_408 order by nr_doc"));
    ASSERT_EQ(n.rowCount(), 2);
    EXPECT_EQ(n.value(0, 0).toString() + "|" + n.value(0, 1).toString() + "|" + n.value(0, 2).toString() + "|" +
                  n.value(0, 3).toString() + "|" + n.value(0, 4).toString() + "|" + n.value(0, 5).toString(),
              QStringLiteral("AV01|0|250.00|0|250.00|"));
    EXPECT_EQ(n.value(1, 0).toString() + "|" + n.value(1, 1).toString() + "|" + n.value(1, 3).toString() + "|" +
                  n.value(1, 4).toString() + "|" + n.value(1, 5).toString(),
              QStringLiteral("AV02|400.00|400.00|0.00|F106"));
    // the advance paid to Șoim Transport in March, on its own account
    const kvo::db::Result a = dmKvo->conKvo.select(QStringLiteral(
        "select avans_perioada::text, sold_final::text, conts_avans from view_balanta_avans where nr_doc = 'FP5'"));
    EXPECT_EQ(a.value(0, 0).toString() + "|" + a.value(0, 1).toString() + "|" + a.value(0, 2).toString(),
              QStringLiteral("150.00|150.00|409"));
}

TEST_F(Payables, SupplierBalanceDatesAndBaseWhere) {
    TfrmListeFurnizori_Balante* b = frmListeFurnizori_Balante();
    kvo::workingPeriodStart = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    auto dl = [&] {
        const kvo::db::Result r = dmKvo->conKvo.select(QStringLiteral(
            "select data_sf::text, data_sf_f::text, data_incep_bal::text, data_sf_bal::text from data_list"));
        return QStringList{r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString(),
                           r.value(0, 3).toString()};
    };
    chooser.cls = QStringLiteral("Avansuri");
    // the Sold codes print from the first day of the end date's month
    chooser.code = QStringLiteral("FurnSoldAvansC");
    b->formShow();
    EXPECT_TRUE(b->cxDateEdit1->isHidden());
    b->cxDateEdit2->setDate(QDate(2024, 5, 17));
    b->runOk();
    EXPECT_EQ(b->cxDateEdit1->date(), QDate(2024, 5, 1));
    EXPECT_EQ(dl(), (QStringList{"2024-04-30", "2024-04-30", "2024-05-01", "2024-05-17"}));
    // their workbook keeps the start as entered
    b->cxDateEdit1->setDate(QDate(2024, 1, 1));
    b->chbxls->setChecked(true);
    services->fileAnswers = {tmp.filePath(QStringLiteral("sold"))};
    b->runOk();
    b->chbxls->setChecked(false);
    EXPECT_EQ(dl()[0], QStringLiteral("2023-12-31"));
    // a new showing puts the working month back
    b->formShow();
    EXPECT_EQ(b->cxDateEdit1->date(), QDate(2025, 3, 1));
    EXPECT_EQ(b->cxDateEdit2->date(), QDate(2025, 3, 31));
    // the base WHERE by class, always one the code's view has
    using B = TfrmListeFurnizori_Balante;
    EXPECT_EQ(B::baseWhere("Balanta Furnizori", "FurnBalContDPL"),
              QStringLiteral("where (case when urm_plata then true else false end) "));
    EXPECT_EQ(B::baseWhere("Avansuri", "FurnBalAvansC"), QStringLiteral("where clientFurnizor='Furnizori'"));
    // any other class: still suppliers only
    EXPECT_EQ(B::baseWhere("Altceva", "FurnBalAvansC"), QStringLiteral("where clientFurnizor='Furnizori'"));
    EXPECT_EQ(B::baseWhere("Balante", "FurnBalFD6R2"), QStringLiteral("where (case when urm_plata then true else false end) "));
}
