// The issued documents screen over the demo data of March 2025: every code
// prints its page (some under another name) and the Excel blocks write their
// workbooks, a cancelled save dialog falls through to the page, the invoices
// with their collection and rest lines, the philatelic prices around their
// application date, the markup of a line at zero or unknown cost, the
// delivery notes by cost place and not invoiced, the subcontracting account
// choice, and the interest notification through the report service.
#include "lists/customers/u_frmList_Clienti_Emise.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmAccountSelectors.h"

#include "list_screen_fixture.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class IssuedDocuments : public kvo::test::ListScreenSuite {
protected:
    static void SetUpTestSuite() {
        ListScreenSuite::SetUpTestSuite();
        // the stock lots that an exit consumed, where the stock tables are
        // not part of this database yet: an empty table of this session
        if (dmKvo->conKvo.select(QStringLiteral("select to_regclass('doc_poz_stoc') is null")).value(0, 0).toBool())
            dmKvo->conKvo.exec(QStringLiteral(
                "create temp table doc_poz_stoc (data_doc_i date, tip_doc_i varchar(7), nr_doc_i varchar(15), scv_i "
                "integer, data_doc_e date, tip_doc_e varchar(7), nr_doc_e varchar(15), scv_e integer, cant numeric(18,5))"));
    }
    static void TearDownTestSuite() {
        for (const char* k : {"frmList_Clienti_Emise", "frmSelect_Conta"}) kvo::screens::destroy(QString::fromLatin1(k));
        ListScreenSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ListScreenSuite::SetUp();
        f = frmList_Clienti_Emise();
        for (QCheckBox* c : {f->chp, f->chgrp, f->chloc, f->chmag, f->ChCont, f->chbxls}) c->setChecked(false);
        f->cxDateEdit1->setDate(QDate(2025, 3, 1));
        f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    }
    void run(const QString& code) { ListScreenSuite::run(f, code); }

    TfrmList_Clienti_Emise* f = nullptr;
};

TEST_F(IssuedDocuments, EveryCodePrintsItsPageAndTheExcelBlocksTheirWorkbooks) {
    const QStringList codes = f->codes();
    ASSERT_EQ(codes.size(), 38);
    const QMap<QString, QString> otherPages{{"CLAvExpNefacturate", "CLAvExp"},
                                            {"CLAvExpPctLucruCli", "CLAvExpClientPctLucruC"},
                                            {"CLAvExpPctLucruCliD", "CLAvExpClientPctLucruD"},
                                            {"CLAdaosGrPartGrProdC", "CLAdaosGrPartenerGrProdusC"},
                                            {"CLSahMonContTVA", "CLSahMonContTva"}};
    const QStringList noExcel{"CLAvExpCritProdusC", "CLImpAdComGD28R10", "CLImpfAdComD28R9", "CLImpAdComC28R11",
                              "CLFEmMAnLunaGrfR3", "CLFEmComandaGrcCR7"};
    services->reportAnswer = [](const kvo::test::FakeServices::ReportCall&) { return QByteArray("%PDF-1.4 notificare"); };
    chooser.javaServiceText = QStringLiteral("rNotificareDobandaDC");
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        run(code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        if (code == QLatin1String("Notificare Dobanda DC")) {
            ASSERT_EQ(services->reportCalls.size(), 1);
            EXPECT_EQ(services->reportCalls[0].operation, QStringLiteral("printRaportDataList"));
            EXPECT_TRUE(services->reportCalls[0].request.contains("rNotificareDobandaDC"));
            EXPECT_TRUE(printed.isEmpty());
            continue;
        }
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].page, otherPages.value(code, code));
        EXPECT_GT(printed[0].rows, 0);
        // "Export Excel": the workbook where the code has an Excel block, the page otherwise
        f->chbxls->setChecked(true);
        services->clear();
        printed.clear();
        const QString name = tmp.filePath(code);
        services->fileAnswers = {name};
        run(code);
        f->chbxls->setChecked(false);
        if (noExcel.contains(code)) {
            EXPECT_TRUE(services->fileDialogs.isEmpty());
            EXPECT_EQ(printed.size(), 1);
            services->fileAnswers.clear();
            continue;
        }
        expectWorkbookOnly(name);
    }
    // a cancelled save dialog: the page instead
    f->chbxls->setChecked(true);
    printed.clear();
    services->clear();
    run(QStringLiteral("CLFEmCliC"));
    f->chbxls->setChecked(false);
    EXPECT_EQ(services->fileDialogs.size(), 1);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, QStringLiteral("CLFEmCliC"));
}

TEST_F(IssuedDocuments, InvoicesWithTheirCollectionsAndRest) {
    connection = QStringLiteral("RvCon_dsview_doc_com_doc_fin");
    fields = {"nr_doc", "val_fact", "val_mon", "rest_mon_com", "nr_doc_fin"};
    run(QStringLiteral("CLFEmIncas"));
    ASSERT_EQ(printed.size(), 1);
    QStringList e;
    for (const QString& v : printed[0].values)
        if (v.startsWith(QLatin1String("E001|")) || v.startsWith(QLatin1String("E002|"))) e << v;
    e.sort();
    // 100 collected 60: the collection without a rest, then the rest of 40;
    // 119 not collected: one line with its rest, no rest line; each invoice's
    // value on one line only (its first), so that it is added once
    EXPECT_EQ(e, (QStringList{"E001|0.00|40.00|40.00|", "E001|100.00|60.00||RB5", "E002|119.00|119.00|119.00|"}));
}

TEST_F(IssuedDocuments, PhilatelicPricesAroundTheApplicationDate) {
    connection = QStringLiteral("RvCon_dsavize_pret_cost");
    fields = {"nr_doc", "articol", "pret_filatelic", "val_filatelica"};
    run(QStringLiteral("CLAvExpMagCost"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].params["Rpt_filtrat"], QString());
    const QStringList v = printed[0].values;
    for (const QString& row : {QStringLiteral("A002|Scaun ergonomic|6.00|60.00"),   // before 15.03: the year's price
                               QStringLiteral("A003|Scaun ergonomic|7.00|70.00"),   // on it: the new price
                               QStringLiteral("A004|Scaun ergonomic|7.00|14.00"),   // after it
                               QStringLiteral("A002|Imprimanta veche|2.00|10.00")})           // no row: the retail price
        EXPECT_TRUE(v.contains(row)) << row.toStdString() << " in " << v.join(' ').toStdString();
    for (const QString& row : v) EXPECT_FALSE(row.startsWith(QLatin1String("A005"))) << "a cancelled note";
    // the warehouses: M01 only
    f->chmag->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("M01")}}};
    fields = {"nr_doc"};
    printed.clear();
    run(QStringLiteral("CLAvExpMagCost"));
    f->chmag->setChecked(false);
    ASSERT_EQ(printed.size(), 1);
    QStringList notes = printed[0].values;
    notes.removeDuplicates();
    notes.sort();
    EXPECT_EQ(notes, (QStringList{"A002", "A003"}));
}

TEST_F(IssuedDocuments, MarkupOfLinesAtZeroOrUnknownCost) {
    connection = QStringLiteral("RvCon_dsview_adaos_sum_art");
    fields = {"nr_doc", "articol", "val_adaos_lei", "proc_adaos"};
    // A: no percentage without a cost value
    run(QStringLiteral("CLAdaosGestD"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].values.contains("E001|Laptop Dell Latitude|24.03|40.05")) << printed[0].values.join(' ').toStdString();
    EXPECT_TRUE(printed[0].values.contains("E002|Monitor 24 inch|100.00|"));
    EXPECT_TRUE(printed[0].values.contains("R013|Monitor 24 inch|500.00|"));
    // B: an unknown cost counts as 1, a zero cost still gives none
    printed.clear();
    run(QStringLiteral("CLAdaosGrProdusC"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].values.contains("E002|Monitor 24 inch|100.00|"));
    EXPECT_TRUE(printed[0].values.contains("R013|Monitor 24 inch|500.00|50000.00"));
}

TEST_F(IssuedDocuments, DeliveryNotesByCostPlaceAndNotInvoiced) {
    connection = QStringLiteral("RvCon_dsview_avize");
    fields = {"nr_doc"};
    auto notes = [&](const QString& code) {
        printed.clear();
        run(code);
        QStringList out = printed.value(0).values;
        out.removeDuplicates();
        out.sort();
        return out;
    };
    EXPECT_EQ(notes(QStringLiteral("CLAvExpClientProdusD")), (QStringList{"A001", "A002", "A003", "A004"}));
    EXPECT_EQ(notes(QStringLiteral("CLAvExpNefacturate")), (QStringList{"A002", "A003", "A004"}));
    // a cost place ticked: those places only
    f->chloc->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Administratie")}}};
    EXPECT_EQ(notes(QStringLiteral("CLAvExpClientProdusD")), (QStringList{"A001", "A004"}));
    dialogs.script = {{true, {QStringLiteral("Administratie")}}};
    EXPECT_EQ(notes(QStringLiteral("CLAvExpNefacturate")), QStringList{"A004"});
    f->chloc->setChecked(false);
    EXPECT_EQ(printed.value(0).params["Rpt_filtrat"], QStringLiteral("(F)"));
}

TEST_F(IssuedDocuments, SubcontractingOnTheChosenAccount) {
    connection = QStringLiteral("RvCon_dsdocSubc");
    fields = {"nr_doc", "conta_doc"};
    chooser.code = QStringLiteral("CLFEmSubc");
    f->formShow();
    EXPECT_FALSE(f->ChCont->isHidden());
    f->ChCont->setChecked(true);
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TfrmSelect_Conta*>(QApplication::activeModalWidget());
        if (!d) return;
        d->dsconta_select.locate({"conts", "conta"}, {QString("4111"), QString("4111.01")});
        d->btnOk->click();
    });
    run(QStringLiteral("CLFEmSubc"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].values.isEmpty()) << printed[0].values.join(' ').toStdString();  // S001 is on 4111.02
    // not ticked: every account, and the next run is unfiltered
    f->ChCont->setChecked(false);
    printed.clear();
    run(QStringLiteral("CLFEmSubc"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].values, QStringList{"S001|4111.02"});
    EXPECT_FALSE(f->dataset(QStringLiteral("dsdocSubc")).isFiltered());
}

TEST_F(IssuedDocuments, InterestNotificationShowsWhatTheServiceAnswered) {
    services->reportAnswer = [](const kvo::test::FakeServices::ReportCall&) { return QByteArray("%PDF-1.4 notificare"); };
    chooser.javaServiceText = QStringLiteral("rNotificareDobandaDC");
    // the viewer could not open the file: its text is shown
    services->shellCodes = {2};
    run(QStringLiteral("Notificare Dobanda DC"));
    ASSERT_EQ(services->reportCalls.size(), 1);
    EXPECT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(printed.isEmpty());
    // the period of the edits reached the service's row
    EXPECT_TRUE(services->reportCalls[0].request.contains("2025-03-01"));
    EXPECT_TRUE(services->reportCalls[0].request.contains("2025-03-31"));
}
