// The period ledger lists and the general-ledger, special-account and
// exchange-difference screens: the code tables (period written, query, page,
// Excel path), the period ends, the order condition, and every code run on
// the demo ledger through the chooser's dispatch with what the report engine
// saw, printed pages read back as text and workbooks read back.
#include "accounting/u_frmListeContabileAn.h"
#include "accounting/u_frmListeContabileLaData.h"
#include "accounting/u_frmListeContabilePer_nou.h"
#include "accounting/u_frmListeContabileSpec.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmAccountSelectors.h"
#include "reports/u_raportDispatch.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "pdf_readback.h"
#include "report_suite_test.h"
#include "test_db.h"
#include "xlsx_readback.h"

#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/project.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Per = TfrmListeContabilePer_nou;

QString show(const std::optional<QDate>& d) {
    if (!d) return QStringLiteral("-");
    return d->isValid() ? d->toString(Qt::ISODate) : QStringLiteral("null");
}

// The written columns of a period row: "incep sf incep_f sf_f incep_bal sf_bal".
QString columns(const kvo::PeriodRow& r) {
    return QStringList{show(r.data_incep), show(r.data_sf), show(r.data_incep_f),
                       show(r.data_sf_f), show(r.data_incep_bal), show(r.data_sf_bal)}
        .join(QLatin1Char(' '));
}

}  // namespace

TEST(LedgerListTables, PeriodWrittenByCode) {
    const QDate d1(2024, 3, 1), d2(2024, 3, 31), d3(2023, 3, 1), d4(2023, 3, 31);
    struct Case {
        QString code;
        QString expected;
    };
    const Case cases[] = {
        {"ListRegJn", "2024-03-01 2024-03-31 - - - -"},
        {"NoteContabile", "2024-03-01 2024-03-31 - - - -"},
        {"ComisionEmitenti", "2024-03-01 2024-03-31 - - - -"},
        {"FiseAnalitice", "2024-03-01 2024-03-31 - - 2024-03-01 2024-03-31"},
        {"FiseSahCentralizate", "2024-03-01 2024-03-31 - - - -"},
        {"ContabLChVen", "2024-03-01 2024-03-31 - - 2023-03-01 2023-03-31"},
        {"ContabLChVenPer", "2024-03-01 2024-03-31 - - 2024-03-01 2024-03-31"},
        // the opening date of the deferred balances is the day before the start
        {"LBalChVenAnticipate", "2024-03-01 2024-02-29 - - 2024-03-01 2024-03-31"},
        {"Necunoscut", "2024-03-01 2024-03-31 - - - -"},
    };
    for (const Case& c : cases) EXPECT_EQ(columns(Per::periodOf(c.code, d1, d2, d3, d4)), c.expected) << c.code.toStdString();

    EXPECT_EQ(columns(TfrmListeContabileSpec::periodOf(d1, d2)), "2024-03-01 2024-03-31 - 2024-03-31 - -");
}

TEST(LedgerListTables, PeriodEndsSentAsTheLastMomentMinusOneDay) {
    // the holding journal: first day of the start month, last moment of the end month minus one day
    EXPECT_EQ(Per::holdingStart(QDate(2024, 3, 17)), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(Per::holdingEnd(QDate(2024, 3, 5)), QDateTime(QDate(2024, 3, 30), QTime(23, 59, 59, 999)));
    EXPECT_EQ(Per::holdingEnd(QDate(2024, 2, 29)), QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59, 999)));
    EXPECT_FALSE(Per::holdingEnd(QDate()).isValid());

    // the general ledger: the open month 2024-05
    struct Case {
        QDate chosen, dataCo;
        QString expected;
    };
    const Case ledger[] = {
        {QDate(2024, 6, 15), QDate(2024, 5, 1), "2024-01-01 2024-04-30 - - - -"},
        {QDate(2023, 2, 1), QDate(2024, 5, 1), "2023-01-01 2023-12-30 - - - -"},
        {QDate(2024, 1, 1), QDate(2024, 1, 1), "2024-01-01 2023-12-31 - - - -"},
    };
    for (const Case& c : ledger) EXPECT_EQ(columns(TfrmListeContabileAn::periodOf(c.chosen, c.dataCo)), c.expected);

    // the exchange differences: any day of March 2024
    for (const QDate& d : {QDate(2024, 3, 1), QDate(2024, 3, 31)})
        EXPECT_EQ(columns(TfrmListeContabileLaData::periodOf(d)), "- 2024-03-30 - 2024-03-30 - -");
}

TEST(LedgerListTables, CodeTable) {
    struct Case {
        QString code;
        bool excel, ends;
        QString project;
        QStringList pages;
    };
    const Case cases[] = {
        {"ListRegJn", true, true, "Lista_Registru_Jurnal", {"Registru_Jurnal_Lei"}},
        {"ListRegJnHold", true, false, "Lista_Registru_Jurnal", {"Reg_Jurnal_Lei_Holding"}},
        {"ListRegJn_Det", true, true, "Lista_Registru_Jurnal", {"Reg_Jurnal_det"}},
        {"NoteContabile", true, true, "Rv_NoteContabilePer", {"Report1"}},
        {"DecontTurismTK", true, true, "Rv_DecontTurism", {"DecontTurismTK"}},
        {"DecontTurismC", false, false, "Rv_DecontTurism", {"DecontTurismC"}},
        {"ReportingVCCcAct", false, false, "Rv_ReportingTurism", {"ReportingVCCcAct"}},
        {"Fise Sah", true, false, "Lista_Fisa_Sah", {"Fisa_Sah_Reg", "Report1"}},
        {"SoldDocAnticipateCont", true, false, "Rv_DecontTurism", {"LSoldChVenCont"}},
        {"LBalChVenAnticipate", true, false, "Lista_Registru_Jurnal", {"LBalChVenAnticipate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(Per::hasExcelPath(c.code), c.excel);
        EXPECT_EQ(Per::exportEndsRun(c.code), c.ends);
        EXPECT_EQ(Per::projectFileOf(c.code), "rpt_kvo\\" + c.project + ".rav");
        EXPECT_EQ(Per::pagesOf(c.code), c.pages);
    }
    EXPECT_EQ(Per::codes().size(), 28);
    EXPECT_TRUE(Per::pagesOf("Necunoscut").isEmpty());
}

TEST(LedgerListTables, QueriesWithTheListCondition) {
    EXPECT_EQ(Per::sqlOf("ListRegJn"),
              "select  * from view_contab_rulaj_per  where valoare_db_lei is not null  and true"
              " order by data_doc,tip_doc,nr_doc, scv ");
    EXPECT_EQ(Per::sqlOf("ListRegJnHold"),
              "select  * from o_holding_reg_jurnal(:gl_schema, :data_incep, :data_sf)  where true"
              " order by data_doc,tip_doc,nr_doc ");
    EXPECT_EQ(Per::sqlOf("VerifDecontCrono", " (com_int=:com_int_1 )"),
              "select * from view_verif_decont_turism  where  (com_int=:com_int_1 ) order by data_doc,tip_doc,nr_doc ");
    // the journal detail binds its dates: nothing of the workstation's date format reaches the text
    EXPECT_TRUE(Per::sqlOf("ListRegJn_Det").contains("where data_reg_jurnal between :data_incep and :data_sf"));
    EXPECT_TRUE(Per::sqlOf("SoldChVenCont", "").contains("com_int.com_int  group by"));
}

TEST(LedgerListTables, OrderCondition) {
    struct Case {
        QString column;
        QStringList orders;
        QString text;
        QStringList bound;
    };
    const Case cases[] = {
        {"com_int", {}, " true", {}},
        {"com_int", {"CI-02", "CI-01"}, " (com_int=:com_int_1 or com_int=:com_int_2 )", {"CI-02", "CI-01"}},
        {"com_int_sup", {"O'Hara"}, " (com_int_sup=:com_int_sup_1 )", {"O'Hara"}},
    };
    for (const Case& c : cases) {
        const Per::OrderCondition oc = Per::orderCondition(c.column, c.orders);
        EXPECT_EQ(oc.text, c.text);
        QStringList bound;
        for (const auto& p : oc.params) bound << p.second;
        EXPECT_EQ(bound, c.bound);
    }
}

// ---------------------------------------------------------------- on the demo databases

namespace {


// One page the report engine ran: the project, the page, the rows of its
// data connection and the page's text (rendered to PDF and read back).
struct Printed {
    QString project, page;
    int rows = -1;
    QString text;
};

using kvo::test::pdfText;

}  // namespace

class LedgerLists : public kvo::test::ReportSuiteTest {
protected:
    static void SetUpTestSuite() {
        ReportSuiteTest::SetUpTestSuite();
        kvo::setReportContext(&chooser);
    }
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        printed.clear();
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            Printed r;
            r.project = p.projectFile();
            r.page = page;
            auto def = kvo::report::loadProject(p.resolvedPath())->page(page);
            if (def)
                if (kvo::db::Query* q = p.dataConnection(def->connection)) r.rows = q->isActive() ? q->recordCount() : -2;
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("p.pdf"));
            p.renderToPdf(page, file);
            r.text = pdfText(file);
            printed << r;
        };
        per()->chbxls->setChecked(false);
        per()->chcont->setChecked(false);
        per()->ChbIntern->setChecked(false);
    }
    void TearDown() override { services->onReportRun = nullptr; }

    static TfrmListeContabilePer_nou* per() { return frmListeContabilePer_nou(); }

    // The period screen for `code` as the chooser shows it, then OK with the dates.
    void runPer(const QString& code, const QDate& d1, const QDate& d2, const QDate& d3 = QDate(),
                const QDate& d4 = QDate()) {
        chooser.code = code;
        ASSERT_TRUE(per()->formShow());
        per()->setPeriod(d1, d2);
        if (d3.isValid()) per()->cxDateEdit3->setDate(d3);
        if (d4.isValid()) per()->cxDateEdit4->setDate(d4);
        per()->runOk();
    }
    QString scalar(const std::string& sql) { return QString::fromStdString(dbs->scalar(dbs->company(), sql)); }
    QStringList errors() const {
        QStringList out;
        for (const auto& m : services->messages)
            if (m.kind == kvo::screens::MessageKind::Error) out << m.text;
        return out;
    }

    inline static kvo::test::FakeChooser chooser{QStringLiteral("Contabilitate")};
    QList<Printed> printed;
};

// Every code of the period screen prints its page on the demo figures.
TEST_F(LedgerLists, EveryPeriodCodePrintsTheDemoFigures) {
    const QDate m1(2025, 3, 1), m31(2025, 3, 31), a1(2025, 4, 1), a30(2025, 4, 30);
    struct Case {
        QString code;
        QDate d1, d2;
        QString page;
        int rows;
        QString text;  // a figure of the page
    };
    const Case cases[] = {
        {"ListRegJn", m1, m31, "Registru_Jurnal_Lei", 7, "10,053.33"},
        {"ListRegJnHold", m1, m31, "Reg_Jurnal_Lei_Holding", 8, "10,653.33"},
        {"ListRegJn_Det", a1, a30, "Reg_Jurnal_det", 2, "5,950.00"},
        {"NoteContabile", m1, m31, "Report1", 5, "Nota contabila nr. NC-5"},
        {"FiseAnalitice", m1, m31, "FisaContDet", -1, "sold final D 17850.00"},
        {"FiseSahCentralizate", m1, m31, "Fisa_sah", 14, "Taxe postale"},
        {"ContabLChVenPer", m1, m31, "CheltVenPer", 4, "3,583.33"},
        {"ListaCheltuieliD", QDate(2025, 1, 1), m31, "ListaCheltuieliD", -1, "Administratie"},
        {"ListaCheltuieliC", QDate(2025, 1, 1), m31, "ListaCheltuieliC", -1, "Productie"},
        {"DecontTurismDet", a1, a30, "DecontTurismDet", 9, "Sejur Rodos"},
        {"DecontTurismSup", a1, a30, "DecontTurismSup", 9, "Circuit vara 2025"},
        {"VerifDecontTurism", a1, a30, "VerifDecontTurism", 12, "TUR-INT"},
        {"VerifDecontCrono", a1, a30, "VerifDecontCrono", 12, "FH-501"},
        {"DecontTurismVC", a1, a30, "DecontTurismVC", 4, "12,922.00"},
        {"DecontTurismTK", a1, a30, "DecontTurismTK", 1, "TK-0001"},
        {"DecontTurismRegulaSpec", a1, a30, "DecontTurismRegulaSpec", 3, "23,555.00"},
        {"DecontTurismC", a1, a30, "DecontTurismC", 9, "Grecia"},  // a row per group and currency
        {"ChVenTurismPer", a1, a30, "ChVenTurismPer", 6, "Venituri in Avans"},
        {"ReportingVCCcAct", QDate(2025, 1, 1), QDate(2025, 12, 31), "ReportingVCCcAct", 6, "Anul 2025"},
        {"ComisionEmitenti", a1, a30, "ComisionEmitenti", 5, "168.00"},
        {"SoldChVen", a1, a30, "LSoldChVen", 6, "26,565.00"},
        {"SoldChVenCentralizat", a1, a30, "LSoldChVenC", 3, "TUR-INT"},
        {"SoldChVenCont", a1, a30, "LSoldChVenCont", 6, "471.01"},
        {"SoldDocAnticipateCont", a1, a30, "LSoldChVenCont", 3, "NR-801"},
        {"LBalChVenAnticipate", QDate(2025, 5, 1), QDate(2025, 5, 31), "LBalChVenAnticipate", 6, "3,000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        services->clear();
        printed.clear();
        runPer(c.code, c.d1, c.d2);
        EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].project, TfrmListeContabilePer_nou::projectFileOf(c.code));
        EXPECT_EQ(printed[0].page, c.page);
        if (c.rows >= 0) {
            EXPECT_EQ(printed[0].rows, c.rows);
        } else {
            EXPECT_GT(printed[0].rows, 0);
        }
        EXPECT_TRUE(printed[0].text.contains(c.text)) << c.text.toStdString() << printed[0].text.toStdString();
    }
    // "Fise Sah" prints its two pages
    printed.clear();
    runPer("Fise Sah", m1, m31);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0].page, "Fisa_Sah_Reg");
    EXPECT_EQ(printed[1].page, "Report1");
    EXPECT_TRUE(printed[1].text.contains("88,900.00")) << printed[1].text.toStdString();  // bank on 28 February
}

// The Excel path: a workbook of the code's rows; the codes whose export ends
// the run print nothing; a cancelled dialog produces nothing; the codes
// without an Excel path print with the box ticked.
TEST_F(LedgerLists, ExportStepByCode) {
    QTemporaryDir dir;
    struct Case {
        QString code;
        QDate d1, d2;
        QString cell;  // a value the workbook holds
    };
    const Case cases[] = {
        {"ListRegJn", QDate(2025, 3, 1), QDate(2025, 3, 31), "Taxe postale"},
        {"ListRegJnHold", QDate(2025, 3, 1), QDate(2025, 3, 31), "KVO Servicii SRL"},
        // the page of the tickets prints dsdecontTurismTK: the workbook holds the same rows
        {"DecontTurismTK", QDate(2025, 4, 1), QDate(2025, 4, 30), "TK-0001"},
        {"ListaCheltuieliC", QDate(2025, 1, 1), QDate(2025, 3, 31), "Productie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        services->clear();
        printed.clear();
        const QString name = dir.filePath(QString(c.code).remove(' '));
        services->fileAnswers = {name};
        per()->chbxls->setChecked(true);
        runPer(c.code, c.d1, c.d2);
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(services->texts(), QStringList{"Exportat in " + name + ".xlsx"});
        const QString sheet = kvo::test::unzipMember(name + ".xlsx", "xl/sharedStrings.xml") +
                              kvo::test::sheetXml(name + ".xlsx");
        EXPECT_TRUE(sheet.contains(c.cell)) << sheet.left(400).toStdString();
        if (c.code == "DecontTurismTK") {
            EXPECT_FALSE(sheet.contains("FH-501"));
        }
    }
    // cancelled: no file, no message, no page (the export ends the run)
    services->clear();
    printed.clear();
    services->fileAnswers.clear();
    runPer("ListRegJn", QDate(2025, 3, 1), QDate(2025, 3, 31));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());
    // no Excel path: the page prints, no dialog
    services->clear();
    runPer("DecontTurismC", QDate(2025, 4, 1), QDate(2025, 4, 30));
    EXPECT_EQ(printed.size(), 1);
    EXPECT_TRUE(services->fileDialogs.isEmpty());
}

// The commission of the agents: 'TVAInclus' 119.00 gives 84.00 at 19 %,
// 'SDD' 100.00 gives 84.00 at 0 %; cancelled and unprinted invoices are left
// out; the page gets the dates as report parameters.
TEST_F(LedgerLists, CommissionOfTheAgents) {
    kvo::db::Query rows(&dmKvo->conKvo, TfrmListeContabilePer_nou::commissionSql());
    rows.setParam("pdata_incep", QDate(2025, 4, 1));
    rows.setParam("pdata_sf", QDate(2025, 4, 30));
    rows.open();
    QStringList got;
    for (rows.first(); !rows.eof(); rows.next()) {
        if (rows.field("nr_bilet_cod").asString().startsWith("TK"))
            got << rows.field("nr_bilet_cod").asString() + " " + rows.field("tip_tratare_tva").asString() + " " +
                       rows.field("comisoin_brut").asString() + " " + rows.field("tva_la_comision").asString() + " " +
                       rows.field("comision_net").asString();
    }
    EXPECT_EQ(got, (QStringList{"TK-0001 TVAInclus 119.00 19 84.00", "TK-0002 SDD 100.00 0 84.00"}));

    // the screen opens on the last 30 days
    chooser.code = "ComisionEmitenti";
    ASSERT_TRUE(per()->formShow());
    EXPECT_EQ(per()->endDate(), QDate::currentDate());
    EXPECT_EQ(per()->startDate(), QDate::currentDate().addDays(-30));
}

// The show rules by code.
TEST_F(LedgerLists, ShowRules) {
    struct Case {
        QString code;
        bool account, intern, grid, fourDates, start;
    };
    const Case cases[] = {
        {"ListRegJn", false, false, false, false, true},
        {"FiseAnalitice", true, false, false, false, true},
        {"SoldChVenCont", true, false, false, false, false},
        {"SoldChVen", false, false, false, false, false},
        {"DecontTurismVC", false, true, true, false, true},
        {"DecontTurismSup", false, false, true, false, true},
        {"ContabLChVen", false, false, false, true, true},
    };
    per()->show();  // visibilities are read on a shown screen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        chooser.code = c.code;
        ASSERT_TRUE(per()->formShow());
        EXPECT_EQ(per()->chcont->isVisible(), c.account);
        EXPECT_EQ(per()->ChbIntern->isVisible(), c.intern);
        EXPECT_EQ(per()->cxGrid1->isVisible(), c.grid);
        EXPECT_EQ(per()->cxDateEdit3->isVisible(), c.fourDates);
        EXPECT_EQ(per()->cxDateEdit1->isVisible(), c.start);
    }
    // the superior orders for "DecontTurismSup"
    chooser.code = "DecontTurismSup";
    ASSERT_TRUE(per()->formShow());
    EXPECT_EQ(per()->cxGrid1->dataset(), &per()->dscom_int_sup);
    // TUR-CIRC by the end of each of its orders, and the superior orders of
    // the research and post-calculation demo orders
    EXPECT_EQ(per()->dscom_int_sup.recordCount(), 6);
    chooser.code = "ReportingVCCcAct";
    ASSERT_TRUE(per()->formShow());
    EXPECT_EQ(per()->startDate(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(per()->endDate(), QDate(QDate::currentDate().year(), 12, 31));
    per()->hide();

    // none declared: the screen does not open
    dbs->exec(dbs->company(), "create table com_int_sup_keep as select com_int, com_int_sup from com_int;"
                              " update com_int set com_int_sup = null");
    services->clear();
    chooser.code = "DecontTurismSup";
    EXPECT_FALSE(per()->formShow());
    EXPECT_EQ(services->texts(), QStringList{"Nu aveti declarate comenzi superioare!"});
    dbs->exec(dbs->company(), "update com_int set com_int_sup = k.com_int_sup from com_int_sup_keep k"
                              " where k.com_int = com_int.com_int; drop table com_int_sup_keep");
}

// The orders selected in the grid restrict the tourism codes; the values are
// bound (an order with a quote in its key is an order like any other).
TEST_F(LedgerLists, OrderConditionOfTheTourismCodes) {
    dbs->exec(dbs->company(),
              "insert into com_int (com_int, den_comanda, data_incep, data_sf, gr_com_int) values"
              " ('TUR''Q', 'Sejur O''Hara', '2025-08-01', '2025-08-05', 'Grecia');"
              " insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon) values"
              " ('2025-04-28', 'FactFI', 'FH-599', 'Beta Construct SA', 'Lei', 1, 100);"
              " insert into doc_poz (data_doc, tip_doc, nr_doc, scv, val_mon, conts, conta, com_int) values"
              " ('2025-04-28', 'FactFI', 'FH-599', 1, 100, '471', '471.01', 'TUR''Q')");
    struct Case {
        QStringList orders;
        int rows;
    };
    const Case cases[] = {
        {{}, 10},
        {{"TUR-101", "TUR'Q"}, 4},
        {{"TUR'Q"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orders.join(",").toStdString());
        printed.clear();
        chooser.code = "DecontTurismDet";
        ASSERT_TRUE(per()->formShow());
        auto* view = per()->cxGrid1->view();
        view->selectionModel()->clearSelection();
        for (const QString& o : c.orders) {
            ASSERT_TRUE(per()->dscom_int.locate("com_int", kvo::db::Value(o)));
            view->selectionModel()->select(view->model()->index(per()->dscom_int.currentPosition(), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        per()->cxGrid1->setVisible(true);
        EXPECT_EQ(per()->selectedOrders(), c.orders);
        per()->setPeriod(QDate(2025, 4, 1), QDate(2025, 4, 30));
        per()->runOk();
        EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].rows, c.rows);
    }
    per()->cxGrid1->view()->selectionModel()->clearSelection();
    dbs->exec(dbs->company(), "delete from doc where nr_doc = 'FH-599'; delete from com_int where com_int = 'TUR''Q'");

    // the internal trips of "DecontTurismVC"
    printed.clear();
    chooser.code = "DecontTurismVC";
    ASSERT_TRUE(per()->formShow());
    per()->ChbIntern->setChecked(true);
    per()->setPeriod(QDate(2025, 4, 1), QDate(2025, 4, 30));
    per()->runOk();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].rows, 2);
    EXPECT_TRUE(printed[0].text.contains("TUR-INT"));
}

// The journal detail of a register month (its dates bound as dates).
TEST_F(LedgerLists, JournalDetailByRegisterMonth) {
    runPer("ListRegJn_Det", QDate(2025, 4, 1), QDate(2025, 4, 30));
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    ASSERT_EQ(printed.size(), 1);
    // the invoice of 31 March registered in April: its register date
    EXPECT_EQ(printed[0].rows, 2);
    EXPECT_TRUE(printed[0].text.contains("01.04.2025")) << printed[0].text.toStdString();
}

// A selector's filter of an earlier run never restricts a plain print or
// export.
TEST_F(LedgerLists, PlainRunAfterASelection) {
    // the analytic account selector on the sheets: 411.01 only
    chooser.code = "FiseAnalitice";
    ASSERT_TRUE(per()->formShow());
    per()->chcont->setChecked(true);
    per()->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TfrmConta_select*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto* view = d->grid->view();
        view->selectionModel()->clearSelection();
        ASSERT_TRUE(d->dsSelect.locate(QStringList{"conts", "conta"}, {QString("411"), QString("411.01")}));
        view->selectionModel()->select(view->model()->index(d->dsSelect.currentPosition(), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        d->btnOk->click();
        d->close();
    });
    per()->runOk();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, "FisaContPortret");
    EXPECT_EQ(printed[0].rows, 3);  // the opening row and two postings

    // the chess-board sheets with a filter left on their datasets
    const QString all = scalar("select count(*) from view_contab_miscari where data_doc between '2025-03-01' and '2025-03-31'");
    for (kvo::db::Query* q : {&per()->dssah_incep, &per()->dssahrulaj}) {
        q->setFilter("conts = '411'");
        q->setFiltered(true);
    }
    printed.clear();
    per()->chcont->setChecked(false);
    runPer("FiseSahCentralizate", QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(QString::number(printed[0].rows), all);

    QTemporaryDir dir;
    for (kvo::db::Query* q : {&per()->dssah_incep, &per()->dssahrulaj}) {
        q->setFilter("conts = '411'");
        q->setFiltered(true);
    }
    services->clear();
    services->fileAnswers = {dir.filePath("sah")};
    per()->chbxls->setChecked(true);
    runPer("FiseSahCentralizate", QDate(2025, 3, 1), QDate(2025, 3, 31));
    const QString sheet = kvo::test::sheetXml(dir.filePath("sah.xlsx"));
    EXPECT_EQ(QString::number(sheet.count("<row ") - 1), all);
}

// The balances by account: the tick list cancelled lists every account,
// accepted with one account ticked lists that account only; the 408/418
// balances offer their own accounts.
TEST_F(LedgerLists, BalancesByAccountWithTheTickList) {
    struct Case {
        QString code;
        bool accept;
        QString ticked;
        int rows;
    };
    const Case cases[] = {
        {"SoldChVenCont", false, "", 6},
        {"SoldChVenCont", true, "471", 3},
        {"SoldDocAnticipateCont", true, "408", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.code + " " + c.ticked).toStdString());
        printed.clear();
        chooser.code = c.code;
        ASSERT_TRUE(per()->formShow());
        per()->chcont->setChecked(true);
        per()->setPeriod(QDate(2025, 4, 1), QDate(2025, 4, 30));
        const bool accept = c.accept;
        const QString ticked = c.ticked;
        QTimer::singleShot(0, [accept, ticked] {
            auto* d = qobject_cast<TfrmContsConta_Select*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (!accept) {
                d->reject();
                return;
            }
            // the list offers the accounts of the balance it restricts
            EXPECT_EQ(d->dsTemp_cont_list.recordCount(), 2);
            dmKvo->conKvo.exec("update temp_cont_listare set da_nu_listare = true where conts = :c", {{"c", ticked}});
            d->acceptaClick();
        });
        per()->runOk();
        EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].rows, c.rows);
    }
}

// The period rows the screens write, and the months that cover their last day.
TEST_F(LedgerLists, PeriodWrittenAndMonthEnds) {
    const auto period = [this] {
        return scalar("select concat_ws(' ', data_incep, data_sf, data_sf_f, data_incep_bal, data_sf_bal) from data_list");
    };
    runPer("LBalChVenAnticipate", QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(period().split(' ').mid(0, 2), (QStringList{"2024-03-01", "2024-02-29"}));
    EXPECT_EQ(period().split(' ').last(), "2024-03-31");

    // the expense/revenue statement against a comparison period
    printed.clear();
    runPer("ContabLChVen", QDate(2025, 3, 1), QDate(2025, 3, 31), QDate(2025, 2, 1), QDate(2025, 2, 28));
    EXPECT_EQ(period().split(' ').mid(0, 2), (QStringList{"2025-03-01", "2025-03-31"}));
    EXPECT_EQ(period().split(' ').mid(3, 2), (QStringList{"2025-02-01", "2025-02-28"}));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, "CheltVen");
    // salaries in February only; 704 5,000.00 in March, 4,977.00 in February
    EXPECT_TRUE(printed[0].text.contains("8,000.00")) << printed[0].text.toStdString();
    EXPECT_TRUE(printed[0].text.contains("4,977.00"));

    // the group's journal of March holds the postings of 31 March of both members
    printed.clear();
    runPer("ListRegJnHold", QDate(2025, 3, 10), QDate(2025, 3, 15));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].text.contains("CT-103"));
}

// ---------------------------------------------------------------- general ledger, special accounts, exchange differences

namespace {

// Presses OK on the modal screen the chooser shows, after `setup`.
void pressOkWhenShown(const std::function<void(kvo::ReportParameterScreen*)>& setup = nullptr) {
    QTimer::singleShot(0, [setup] {
        auto* s = qobject_cast<kvo::ReportParameterScreen*>(QApplication::activeModalWidget());
        ASSERT_NE(s, nullptr);
        if (setup) setup(s);
        s->BitBtn1->click();
    });
}

}  // namespace

class LedgerChooser : public LedgerLists {
protected:
    // The code through the chooser's "Contabilitate" dispatch.
    void throughChooser(const QString& code, const std::function<void(kvo::ReportParameterScreen*)>& setup = nullptr) {
        chooser.code = code;
        pressOkWhenShown(setup);
        kvo::dispatch::runDispatch(kvo::dispatch::dispatchSteps("Contabilitate", QString(), code));
    }
    QString period() {
        return scalar("select concat_ws(' ', data_incep, data_sf, data_sf_f) from data_list");
    }
    static double sumOf(kvo::db::Query* q, const QString& field) {
        double s = 0;
        for (q->first(); !q->eof(); q->next()) s += q->field(field).asDouble();
        return s;
    }
};

// The general ledger of the months before the open one (March 2025): its
// totals agree with the trial balance of January and February, and with the
// journal register of the same months.
TEST_F(LedgerChooser, GeneralLedgerAgreesWithTheTrialBalance) {
    double ledgerDb = -1, ledgerCr = -1, journal = -1;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
        Printed r;
        r.page = page;
        if (page == "Carte_Mare") {
            kvo::db::Query* q = p.dataConnection("CarteMare_RVDSCview_contab_carte_mare");
            ledgerDb = sumOf(q, "rulaj_db_lei");
            ledgerCr = sumOf(q, "rulaj_cr_lei");
            QTemporaryDir dir;
            p.renderToPdf(page, dir.filePath("cm.pdf"));
            r.text = pdfText(dir.filePath("cm.pdf"));
        } else {
            journal = sumOf(p.dataConnection("RDSView_contab_rulaj_per"), "valoare_db_lei");
        }
        printed << r;
    };
    throughChooser("ListCM");
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    EXPECT_EQ(period().section(' ', 0, 1), "2025-01-01 2025-02-28");
    ASSERT_EQ(printed.size(), 1);
    const QString balance = scalar("select sum(total_rulaj_db_lei) || ' ' || sum(total_rulaj_cr_lei)"
                                   " from o_contab_bal_a('2025-01-01', '2025-02-28')");
    EXPECT_EQ(QString::asprintf("%.2f %.2f", ledgerDb, ledgerCr), balance);
    EXPECT_TRUE(printed[0].text.contains("Cont 411 - Clienti")) << printed[0].text.toStdString();

    runPer("ListRegJn", QDate(2025, 1, 1), QDate(2025, 2, 28));
    EXPECT_EQ(QString::asprintf("%.2f", journal), balance.section(' ', 0, 0));

    // the synthetic-account selector: 411 only, then a plain run lists every account again
    const QString all = QString::asprintf("%.2f", ledgerDb);
    printed.clear();
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<TfrmConts_select*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            auto* view = d->grid->view();
            view->selectionModel()->clearSelection();
            ASSERT_TRUE(d->dsSelect.locate("conts", kvo::db::Value("411")));
            view->selectionModel()->select(view->model()->index(d->dsSelect.currentPosition(), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            d->btnOk->click();
            d->close();
        });
    });
    throughChooser("ListCM", [](kvo::ReportParameterScreen* s) { s->chcont->setChecked(true); });
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(QString::asprintf("%.2f", ledgerDb),
              scalar("select sum(rulaj_db_lei) from o_contab_bal_a('2025-01-01', '2025-02-28') where conts = '411'"));
    printed.clear();
    throughChooser("ListCM", [](kvo::ReportParameterScreen* s) { s->chcont->setChecked(false); });
    EXPECT_EQ(QString::asprintf("%.2f", ledgerDb), all);

    // a closed year: up to 30 December, and the ledger still covers 31 December
    printed.clear();
    throughChooser("ListCM", [](kvo::ReportParameterScreen* s) { s->cxDateEdit1->setDate(QDate(2024, 6, 1)); });
    const double before = ledgerDb;  // the demo postings of 2024
    dbs->exec(dbs->company(), "insert into doc (data_doc, tip_doc, nr_doc) values ('2024-12-31', 'NotaC', 'Y-31');"
                              " insert into doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, conts_db, conta_db,"
                              " valoare_db, conts_cr, conta_cr, valoare_cr, jurnal) values"
                              " ('2024-12-31', 'NotaC', 'Y-31', 1, 12.34, '626', '01', 12.34, '5121', '5121.01', 12.34, 'DIVERSE')");
    printed.clear();
    throughChooser("ListCM", [](kvo::ReportParameterScreen* s) { s->cxDateEdit1->setDate(QDate(2024, 6, 1)); });
    dbs->exec(dbs->company(), "delete from doc where nr_doc = 'Y-31'");
    EXPECT_EQ(period().section(' ', 0, 1), "2024-01-01 2024-12-30");
    EXPECT_EQ(QString::asprintf("%.2f", ledgerDb - before), "12.34");
}

// Every row of the general ledger against the postings summed side by side
// straight from the base tables: the demo year and a period over 1 January
// (the same month in two years apart), a pair booked both ways in one month
// and an account against itself (one row with both sides), postings on the
// months' last and first days, and a period begun mid-month (the postings of
// its first month before it go to the opening balance, not the turnover).
TEST_F(LedgerLists, GeneralLedgerRowsAgreeWithThePostings) {
    dbs->exec(dbs->company(),
              "insert into doc (data_doc, tip_doc, nr_doc) values"
              " ('2025-11-30', 'NotaC', 'CM-1'), ('2025-12-14', 'NotaC', 'CM-2'), ('2025-12-31', 'NotaC', 'CM-3'),"
              " ('2026-01-01', 'NotaC', 'CM-4'), ('2026-01-31', 'NotaC', 'CM-5'), ('2026-02-01', 'NotaC', 'CM-6');"
              " insert into doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, conts_db, conta_db, valoare_db,"
              " conts_cr, conta_cr, valoare_cr, jurnal) values"
              " ('2025-11-30', 'NotaC', 'CM-1', 1, 11.11, '411', '411.01', 11.11, '704', '704', 11.11, 'DIVERSE'),"
              " ('2025-12-14', 'NotaC', 'CM-2', 1, 22.22, '5121', '5121.01', 22.22, '411', '411.01', 22.22, 'DIVERSE'),"
              " ('2025-12-31', 'NotaC', 'CM-3', 1, 100.00, '411', '411.01', 100.00, '704', '704', 100.00, 'DIVERSE'),"
              " ('2025-12-31', 'NotaC', 'CM-3', 2, 30.00, '704', '704', 30.00, '411', '411.02', 30.00, 'DIVERSE'),"
              " ('2026-01-01', 'NotaC', 'CM-4', 1, 7.00, '411', '411.01', 7.00, '704', '704', 7.00, 'DIVERSE'),"
              " ('2026-01-31', 'NotaC', 'CM-5', 1, 50.00, '5121', '5121.01', 50.00, '5121', '5121.02', 50.00, 'DIVERSE'),"
              " ('2026-01-31', 'NotaC', 'CM-5', 2, 0.05, '5121', '5121.02', 0.05, '5121', '5121.01', 0.05, 'DIVERSE'),"
              " ('2026-02-01', 'NotaC', 'CM-6', 1, 9.99, '411', '411.01', 9.99, '704', '704', 9.99, 'DIVERSE')");
    struct Cleanup {
        ~Cleanup() { dbs->exec(dbs->company(), "delete from doc where tip_doc = 'NotaC' and nr_doc like 'CM-_'"); }
    } cleanup;
    const std::string row = "concat_ws('|', conts, den_conts, an, luna, conts_coresp, rulaj_db_lei, rulaj_cr_lei,"
                            " sold_init_db_lei, sold_init_cr_lei)";
    const auto ledger = [&](const std::string& a, const std::string& b) {
        return scalar("select string_agg(" + row + ", E'\\n' order by conts, an, luna, conts_coresp)"
                      " from o_contab_carte_mare('" + a + "', '" + b + "')");
    };
    // each posting on its debit side and on its credit side, grouped by
    // account, year, month and correspondent; the opening balance is the
    // year's stored one and the year's postings before the period
    const auto fromPostings = [&](const std::string& a, const std::string& b) {
        return scalar(
            "with p as (select date '" + a + "' as a, date '" + b + "' as b),"
            " s as (select c.conts_db as conts, c.conts_cr as coresp, c.data_doc, c.valoare_lei as db, 0 as cr"
            "         from doc_contare c, p where c.data_doc between p.a and p.b"
            "       union all select c.conts_cr, c.conts_db, c.data_doc, 0, c.valoare_lei"
            "         from doc_contare c, p where c.data_doc between p.a and p.b),"
            " t as (select conts, coresp as conts_coresp, extract(year from data_doc)::int as an,"
            "              extract(month from data_doc)::int as luna, sum(db)::numeric(18, 2) as rulaj_db_lei,"
            "              sum(cr)::numeric(18, 2) as rulaj_cr_lei from s group by 1, 2, 3, 4),"
            " o as (select x.conts, sum(x.v) as net from ("
            "         select conts, sold_db_lei - sold_cr_lei as v from conta_sold, p"
            "          where data_sold = date_trunc('year', p.a)::date - 1"
            "         union all select conts_db, valoare_lei from doc_contare, p"
            "          where data_doc >= date_trunc('year', p.a) and data_doc < p.a"
            "         union all select conts_cr, -valoare_lei from doc_contare, p"
            "          where data_doc >= date_trunc('year', p.a) and data_doc < p.a) x group by 1),"
            " r as (select t.*, k.den_conts, greatest(coalesce(o.net, 0), 0)::numeric(18, 2) as sold_init_db_lei,"
            "              greatest(-coalesce(o.net, 0), 0)::numeric(18, 2) as sold_init_cr_lei"
            "         from t left join o on o.conts = t.conts left join conts k on k.conts = t.conts)"
            " select string_agg(" + row + ", E'\\n' order by conts, an, luna, conts_coresp) from r");
    };
    struct Case {
        std::string a, b;
        QStringList rows;  // rows the page must show, among the others
    };
    const Case cases[] = {
        {"2025-01-01", "2025-12-31", {"5311|Casa in lei|2025|2|542|", "542|Avansuri de trezorerie|2025|2|5311|"}},
        {"2025-01-01", "2026-01-31",
         {"411|Clienti|2025|1|704|", "411|Clienti|2025|12|704|100.00|30.00|", "411|Clienti|2026|1|704|7.00|0.00|",
          "5121|Conturi la banci in lei|2026|1|5121|50.05|50.05|"}},
        {"2025-12-15", "2026-01-31", {"704|Venituri din servicii prestate|2025|12|411|30.00|100.00|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " .. " + c.b);
        const QString printed = ledger(c.a, c.b);
        EXPECT_EQ(printed, fromPostings(c.a, c.b));
        for (const QString& r : c.rows) EXPECT_TRUE(printed.contains(r)) << r.toStdString();
    }
    // the period begun mid-month: 14 December is in the opening balance only
    EXPECT_FALSE(ledger("2025-12-15", "2026-01-31").contains("|2025|12|5121|")) << "22.22 on 14 December";
}

// The special accounts of March 2025 (the screen's default period) and the
// sales realisation.
TEST_F(LedgerChooser, SpecialAccounts) {
    struct Case {
        QString code, page;
        int rows;
        QString text;
    };
    const Case cases[] = {
        {"ListRegJnSpec", "Report2", 3, "Garantie restituita partial"},
        {"ListBalantaParteneri", "Balanta_conta_spec", 3, "Beta Construct SA"},
        {"ListBalSpec", "Report1", 2, "5,500.00"},
        {"ListBalSpecMoneda", "Report3", 2, "Moneda: EUR"},
        {"ListFisaContSpec", "Fisa_cont", 4, "Sold initial"},
        {"RealizPSTC", "RealizPSTC", -1, "Realizari vanzari pe agenti"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        services->clear();
        printed.clear();
        throughChooser(c.code);
        EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].page, c.page);
        if (c.rows >= 0) {
            EXPECT_EQ(printed[0].rows, c.rows);
        } else {
            EXPECT_GT(printed[0].rows, 0);
        }
        EXPECT_TRUE(printed[0].text.contains(c.text)) << printed[0].text.toStdString();
    }
    EXPECT_EQ(period(), "2025-03-01 2025-03-31 2025-03-31");

    // the box ticked: the journal and the realisation still print, the balances export
    QTemporaryDir dir;
    const auto tick = [](kvo::ReportParameterScreen* s) { s->chbxls->setChecked(true); };
    for (const char* code : {"ListRegJnSpec", "RealizPSTC"}) {
        printed.clear();
        throughChooser(code, tick);
        EXPECT_EQ(printed.size(), 1) << code;
    }
    printed.clear();
    services->clear();
    services->fileAnswers = {dir.filePath("bal")};
    throughChooser("ListBalSpec", tick);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("bal") + ".xlsx"});
    EXPECT_TRUE(kvo::test::sheetXml(dir.filePath("bal.xlsx")).contains("5500"));
    frmListeContabileSpec()->chbxls->setChecked(false);
}

// Sales realisation per agent: the penalty of a remainder past due and the
// previous period, which ends the day before the period starts.
TEST_F(LedgerChooser, SalesRealisation) {
    dbs->exec(dbs->company(),
              "insert into curs (data_curs, moneda, curs_bnr) values (current_date - 3, 'EUR', 5.0)"
              " on conflict (data_curs, moneda) do update set curs_bnr = 5.0;"
              " insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, emitent) values"
              " ('2024-03-05', 'FactCI', 'P-1', 'Gamma Service SRL', 'EUR', 4.9, 1000, '2024-01-18', 'Agent Test'),"
              " ('2024-03-01', 'FactCI', 'P-2', 'Gamma Service SRL', 'Lei', 1, 100, '2024-04-30', 'Agent Test'),"
              " ('2024-02-29', 'FactCI', 'P-3', 'Gamma Service SRL', 'Lei', 1, 40, '2024-04-30', 'Agent Test'),"
              " ('2024-01-29', 'FactCI', 'P-4', 'Gamma Service SRL', 'Lei', 1, 7, '2024-04-30', 'Agent Test')");
    QStringList got;
    services->onReportRun = [&](kvo::report::ReportProject& p, const QString&, kvo::report::Destination) {
        kvo::db::Query* q = p.dataConnection("RDSCrealiz_pstc");
        for (q->first(); !q->eof(); q->next())
            if (q->field("emitent").asString() == "Agent Test")
                for (const char* f : {"nr_facturi_emise", "val_facturi_per_lei", "val_penalitati_lei",
                                      "val_restinc_factperant_lei", "interval", "data_incep_perant", "data_sf_perant"})
                    got << q->field(f).asString();
    };
    throughChooser("RealizPSTC", [](kvo::ReportParameterScreen* s) { s->setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31)); });
    dbs->exec(dbs->company(), "delete from doc where nr_doc in ('P-1', 'P-2', 'P-3', 'P-4')");
    // 1000 EUR 73 days past due at 5.0, the rate published last (none on the day itself): 1000 x 73 x 12 / 36500 x 5.0 = 120 (the invoice not yet due: none);
    // 1 March counts in March only, 29 February in the previous period, 29 January in neither
    EXPECT_EQ(got, (QStringList{"2", "5000.00", "120", "40.00", "30", "2024-01-30", "2024-02-29"}));
}

// The exchange differences at the end of March 2025: the period row holds the
// day before the month's last day.
TEST_F(LedgerChooser, ExchangeDifferences) {
    throughChooser("LDifCurs");
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    EXPECT_EQ(scalar("select data_sf || ' ' || data_sf_f from data_list"), "2025-03-30 2025-03-30");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, "LDifCurs");
    EXPECT_EQ(printed[0].rows, 3);
    EXPECT_TRUE(printed[0].text.contains("Clienti")) << printed[0].text.toStdString();
    EXPECT_TRUE(printed[0].text.contains("Gamma Service SRL"));

    QTemporaryDir dir;
    printed.clear();
    services->clear();
    services->fileAnswers = {dir.filePath("dif")};
    throughChooser("LDifCurs", [](kvo::ReportParameterScreen* s) { s->chbxls->setChecked(true); });
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("dif") + ".xlsx"});
}

// The period lists through the chooser's dispatch: the journal of March prints,
// the account sheets export.
TEST_F(LedgerChooser, PeriodListsThroughTheChooser) {
    const auto march = [](kvo::ReportParameterScreen* s) {
        s->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
        s->chbxls->setChecked(false);
    };
    throughChooser("ListRegJn", march);
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].page, "Registru_Jurnal_Lei");
    EXPECT_TRUE(printed[0].text.contains("10,053.33"));

    QTemporaryDir dir;
    printed.clear();
    services->clear();
    services->fileAnswers = {dir.filePath("fise")};
    throughChooser("FiseAnalitice", [&](kvo::ReportParameterScreen* s) {
        march(s);
        s->chbxls->setChecked(true);
    });
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(services->texts(), QStringList{"Exportat in " + dir.filePath("fise") + ".xlsx"});
    // the workbook's sheet: the opening rows and the postings of March, with the final balance of 411.01
    const QString sheet = kvo::test::sheetXml(dir.filePath("fise.xlsx")) +
                          kvo::test::unzipMember(dir.filePath("fise.xlsx"), "xl/sharedStrings.xml");
    EXPECT_TRUE(sheet.contains("17850")) << sheet.left(300).toStdString();
    EXPECT_TRUE(sheet.contains("Servicii martie"));
    frmListeContabilePer_nou()->chbxls->setChecked(false);
}
