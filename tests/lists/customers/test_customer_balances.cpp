// The customer balances screen over the demo data: every code prints its
// page and the Excel codes write their workbooks, the balance dates and the
// Sold codes' start, the base WHERE by class, the advance threshold, the
// account selection, hidden Excel ticks under both block shapes, a
// cancelled tick list, the lei marker and the restriction display.
#include "lists/customers/u_frmList_Clienti_Balante.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmAccountSelectors.h"

#include "list_screen_fixture.h"
#include "xlsx_readback.h"

#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
const QString kBalanta = QStringLiteral("Balanta clienti");
const QString kAvansuri = QStringLiteral("Avansuri");
}  // namespace

class CustomerBalances : public kvo::test::ListScreenSuite {
protected:
    static void TearDownTestSuite() {
        for (const char* k : {"frmList_Clienti_Balante", "frmContsConta_Select"})
            kvo::screens::destroy(QString::fromLatin1(k));
        ListScreenSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ListScreenSuite::SetUp();
        connection = QStringLiteral("RvCon_dsview_partener_bal");
        f = frmList_Clienti_Balante();
        for (QCheckBox* c : {f->chp, f->chgrp, f->chc, f->chbLei, f->chbxls}) c->setChecked(false);
        f->cxDateEdit1->setDate(QDate(2025, 3, 1));
        f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    }
    void run(const QString& code, const QString& cls = kBalanta) { ListScreenSuite::run(f, code, cls); }
    static QString classOf(const QString& code) {
        return code.contains(QLatin1String("Avans")) ? kAvansuri : kBalanta;
    }
    // Ticks the accounts of temp_cont_listare when the account dialog shows.
    void tickAccountsWhenShown(const QStringList& conta) {
        QTimer::singleShot(0, [conta] {
            auto* d = qobject_cast<TfrmContsConta_Select*>(QApplication::activeModalWidget());
            if (!d) return;
            for (const QString& c : conta)
                dmKvo->conKvo.exec(QStringLiteral("update temp_cont_listare set da_nu_listare = true where conta = :c"),
                                   {{QStringLiteral("c"), c}});
            d->dsTemp_cont_list.refresh();
            d->btnAccepta->click();
        });
    }

    TfrmList_Clienti_Balante* f = nullptr;
};

TEST_F(CustomerBalances, EveryCodePrintsItsPageAndTheExcelCodesTheirWorkbooks) {
    const QStringList codes = f->codes();
    ASSERT_EQ(codes.size(), 18);
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        run(code, classOf(code));
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].page, code);
        EXPECT_GT(printed[0].rows, 0);
        if (f->chbxls->isHidden()) continue;
        // the Excel codes: the workbook and its message, no page
        f->chbxls->setChecked(true);
        services->clear();
        printed.clear();
        const QString name = tmp.filePath(code);
        services->fileAnswers = {name};
        run(code, classOf(code));
        f->chbxls->setChecked(false);
        expectWorkbookOnly(name);
    }
    // every code has its "Clienti" catalogue row
    EXPECT_EQ(scalar("select count(distinct raport) from raport where aplicatie = 'Clienti' and raport in ('" +
                     codes.join("','") + "')"),
              QString::number(codes.size()));
}

TEST_F(CustomerBalances, LedgerAmountsToTheCent) {
    fields = {"nr_doc", "sold_initial", "val_mon", "incasare", "sold_final"};
    run(QStringLiteral("CLBalD31R2"));
    ASSERT_EQ(printed.size(), 1);
    const QStringList v = printed[0].values;
    // an invoice of the period, partly settled by an earlier advance
    EXPECT_TRUE(v.contains("B001|0.00|1500.00|600.00|900.00")) << v.join(' ').toStdString();
    // a February invoice collected in March
    EXPECT_TRUE(v.contains("B003|400.00|0.00|400.00|0.00")) << v.join(' ').toStdString();
    // every row: opening + invoiced - collected = closing
    EXPECT_EQ(scalar("select count(*) from view_partener_bal where urm_incasare and "
                     "sold_initial + val_mon - incasare <> sold_final"),
              QStringLiteral("0"));
    // in lei at the document's rate, and the marker
    f->chbLei->setChecked(true);
    fields = {"nr_doc", "sold_final"};
    printed.clear();
    run(QStringLiteral("CLBalD31R2"));
    f->chbLei->setChecked(false);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].values.contains("R006|2984.46")) << printed[0].values.join(' ').toStdString();
    EXPECT_EQ(printed[0].params["ConversieLei"], QStringLiteral("-Conversie Lei-"));
    // a code without a lei query: the amounts stay in currency, no marker
    connection = QStringLiteral("RvCon_dsview_partener_bal_cont");
    f->chbLei->setChecked(true);
    printed.clear();
    run(QStringLiteral("CLBalSocCont31R5"));
    f->chbLei->setChecked(false);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].params["ConversieLei"], QString());
}

TEST_F(CustomerBalances, BalanceDatesAndTheSoldStart) {
    struct Case {
        QString code;
        QDate start, end;
        QString row;  // data_sf data_sf_f data_incep_bal data_sf_bal
        QDate startAfter;
    };
    const QDate today = QDate::currentDate();
    for (const Case& c : {Case{"CLSoldAvansD", {2024, 1, 1}, {2024, 3, 20}, "2024-02-29 2024-02-29 2024-03-01 2024-03-20", {2024, 3, 1}},
                          Case{"CLBalD31R2", {2025, 3, 1}, {2025, 3, 31}, "2025-02-28 2025-02-28 2025-03-01 2025-03-31", {2025, 3, 1}}}) {
        SCOPED_TRACE(c.code.toStdString());
        f->cxDateEdit1->setDate(c.start);
        f->cxDateEdit2->setDate(c.end);
        run(c.code, classOf(c.code));
        EXPECT_EQ(scalar("select data_sf || ' ' || data_sf_f || ' ' || data_incep_bal || ' ' || data_sf_bal from data_list"), c.row);
        EXPECT_EQ(scalar("select data_incep || ' ' || data_incep_f from data_list"),
                  today.toString(Qt::ISODate) + " " + today.toString(Qt::ISODate));
        EXPECT_EQ(f->cxDateEdit1->date(), c.startAfter);  // the picker keeps it
    }
    // the Sold codes show the balance date alone
    chooser.code = QStringLiteral("CLSoldAvansC");
    f->formShow();
    EXPECT_TRUE(f->cxDateEdit1->isHidden());
    EXPECT_EQ(f->Label3->text(), QStringLiteral("Data Sold :"));
}

TEST_F(CustomerBalances, BaseWhereByClassAndCode) {
    using S = TfrmList_Clienti_Balante;
    const QString urm = "where case when urm_incasare then true end";
    const QString av = "where clientfurnizor='Clienti' and abs(coalesce(sold_final,0)) >0.001 ";
    struct Case {
        QString cls, code, where;
    };
    for (const Case& c : {Case{kBalanta, "CLBalD31R2", urm}, Case{kAvansuri, "CLBalD31R2", av},
                          Case{kBalanta, "CLBalAvansC", av}, Case{kAvansuri, "CLBalCCont31R7", urm},
                          Case{"Alta clasa", "CLBalDContPL", urm}, Case{"Alta clasa", "CLBalDContGrup", urm},
                          Case{"Alta clasa", "CLBalGrFactD", urm}})
        EXPECT_EQ(S::baseWhere(c.cls, c.code), c.where) << (c.cls + " " + c.code).toStdString();
    // CLBalDContPL under another class: customer rows only, the zero rows left out
    connection = QStringLiteral("RvCon_dsview_partener_bal_cont");
    fields = {"partener", "sold_initial", "val_mon", "incasare"};
    run(QStringLiteral("CLBalDContPL"), QStringLiteral("Alta clasa"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
    EXPECT_GT(printed[0].values.size(), 0);
    for (const QString& v : printed[0].values) {
        EXPECT_FALSE(v.startsWith("Beta Construct SA|")) << v.toStdString();  // a supplier
        EXPECT_FALSE(v.endsWith("|0.00|0.00|0.00")) << v.toStdString();
    }
}

TEST_F(CustomerBalances, AdvanceThresholdInTheWorkbook) {
    // per partner: Gamma keeps 400.00 of its advance, O'Neil's is used up
    f->chbxls->setChecked(true);
    const QString name = tmp.filePath(QStringLiteral("avans"));
    services->fileAnswers = {name};
    run(QStringLiteral("CLBalAvansC"), kAvansuri);
    f->chbxls->setChecked(false);
    const QString sheet = kvo::test::sheetXml(name + QStringLiteral(".xlsx"));
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains(QStringLiteral("Gamma Service SRL")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("O&apos;Neil SRL")) || sheet.contains(QStringLiteral("O'Neil SRL")));
    // the page, detail: the advance and its allocation in March
    connection = QStringLiteral("RvCon_dsview_balanta_avans");
    fields = {"nr_doc", "sold_initial", "avans_perioada", "repartizare_avans_perioada", "sold_final"};
    run(QStringLiteral("CLBalAvansD"), kAvansuri);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].values.contains("AV1|1000.00|0.00|600.00|400.00")) << printed[0].values.join(' ').toStdString();
    for (const QString& v : printed[0].values) EXPECT_FALSE(v.startsWith("AV2|")) << v.toStdString();
}

TEST_F(CustomerBalances, AccountSelection) {
    connection = QStringLiteral("RvCon_dsview_partener_bal_cont");
    fields = {"conta_doc"};
    f->chc->setChecked(true);
    tickAccountsWhenShown({QStringLiteral("4111.02")});
    run(QStringLiteral("CLBalCCont31R7"));
    ASSERT_EQ(printed.size(), 1);
    QStringList accounts = printed[0].values;
    accounts.removeDuplicates();
    EXPECT_EQ(accounts, QStringList{QStringLiteral("4111.02")});
    EXPECT_TRUE(f->dataset(QStringLiteral("dsview_partener_bal_cont"))
                    .sql()
                    .contains(" and ((conts_doc,conta_doc) in (select conts,conta from temp_cont_listare where da_nu_listare)) "));
    // the advance accounts
    connection = QStringLiteral("RvCon_dsview_balanta_avans");
    fields = {"conta_avans"};
    printed.clear();
    tickAccountsWhenShown({QStringLiteral("419.01")});
    run(QStringLiteral("CLBalAvansD"), kAvansuri);
    ASSERT_EQ(printed.size(), 1);
    accounts = printed[0].values;
    accounts.removeDuplicates();
    EXPECT_EQ(accounts, QStringList{QStringLiteral("419.01")});
    // CLBalAvansCont shows the box but no dialog: a dialog would wait here
    printed.clear();
    run(QStringLiteral("CLBalAvansCont"), kAvansuri);
    f->chc->setChecked(false);
    EXPECT_EQ(printed.size(), 1);
}

TEST_F(CustomerBalances, HiddenExcelTickUnderBothShapesAndACancelledTickList) {
    // ticked on an Excel code, then a report-first code that hides the box
    f->chbxls->setChecked(true);
    for (const QString& code : {QStringLiteral("CLBalGrFactD"), QStringLiteral("CLBalDContGrup")}) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        const QString name = tmp.filePath(code);
        services->fileAnswers = {name};
        run(code);
        EXPECT_TRUE(f->chbxls->isHidden());
        expectWorkbookOnly(name);
    }
    f->chbxls->setChecked(false);
    // a cancelled partner list: no page, no workbook, no message
    f->chp->setChecked(true);
    for (const bool excel : {false, true}) {
        services->clear();
        printed.clear();
        f->chbxls->setChecked(excel);
        dialogs.script = {{false, {}}};
        services->fileAnswers = {tmp.filePath(QStringLiteral("cancel"))};
        run(QStringLiteral("CLBalD31R2"));
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("cancel.xlsx"))));
    }
    f->chbxls->setChecked(false);
    // accepted with one partner: the marker and that partner's rows only
    fields = {"partener"};
    dialogs.script = {{true, {QStringLiteral("Gamma Service SRL")}}};
    run(QStringLiteral("CLBalCCli31R3"));
    f->chp->setChecked(false);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].params["Rpt_filtrat"], QStringLiteral("(F)"));
    QStringList partners = printed[0].values;
    partners.removeDuplicates();
    EXPECT_EQ(partners, QStringList{QStringLiteral("Gamma Service SRL")});
}

TEST_F(CustomerBalances, PageErrorsAreReportedAndTheSoldLeiRunOrdersPlainly) {
    // an error while the page runs is shown, and the folder comes back
    const QString folder = QDir::currentPath();
    services->onReportRun = [&](kvo::report::ReportProject&, const QString&, kvo::report::Destination) {
        QDir::setCurrent(tmp.path());
        throw kvo::report::ReportError(QStringLiteral("Pagina lipseste"));
    };
    for (const QString& code : {QStringLiteral("CLBalCCli31R3"), QStringLiteral("CLBalSocCli31R4")}) {
        services->clear();
        run(code);
        EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Pagina lipseste")}) << code.toStdString();
        EXPECT_EQ(QDir::currentPath(), folder);
    }
    SetUp();
    connection = QStringLiteral("RvCon_dsview_balanta_avans");
    // the partner totals in lei: the plain order (the grouped query has no work point)
    f->chbLei->setChecked(true);
    run(QStringLiteral("CLSoldAvansC"), kAvansuri);
    f->chbLei->setChecked(false);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].params["ConversieLei"], QStringLiteral("-Conversie Lei-"));
    EXPECT_TRUE(f->dataset(QStringLiteral("dsview_balanta_avans")).sql().endsWith(" order by moneda,conts_avans,conta_avans,partener"));
}

TEST_F(CustomerBalances, RestrictionDisplay) {
    f->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Alfa Distributie SRL"), QStringLiteral("Gamma Service SRL")}}};
    chooser.code = QStringLiteral("CLBalCCont31R7");
    f->formShow();
    f->cxButton1->click();
    f->chp->setChecked(false);
    EXPECT_EQ(services->texts(),
              QStringList{QStringLiteral("vwhere= view_partener_bal_cont.partener in (select partener from partener where "
                                         "partener.partener in ('Alfa Distributie SRL','Gamma Service SRL')) ")});
    // the partner list lived in this session only
    EXPECT_EQ(scalar("select count(*) from pg_tables where tablename = 'temp_partener_listare'"), QStringLiteral("0"));
    // any other code: nothing
    services->clear();
    chooser.code = QStringLiteral("CLBalD31R2");
    f->cxButton1->click();
    EXPECT_TRUE(services->messages.isEmpty());
}

// The ledger takes most documents' settled amounts from their kept totals and
// sums the settlements only of a document settled across one of the period's
// days (the opening's end, the day before the movements, the closing day) or
// by a cancelled document: every such case, under periods whose days lie
// apart, overlap or are missing, matches a plain sum over the settlements (a
// settlement counting from the later of its date and the invoice's, a
// cancelled collection counting nowhere).
TEST_F(CustomerBalances, SettlementsAcrossThePeriodDaysMatchAPlainSum) {
    auto& c = dmKvo->conKvo;
    c.exec(QStringLiteral("begin"));
    // LIM1 settled before every day; LIM2 across the opening's end and the
    // closing day; LIM3 partly by an advance before it was issued; LIM4 after
    // the closing day; LIM5 partly by a cancelled collection; LIM6 never
    c.exec(QStringLiteral(
        "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon)"
        " select v.d::date, 'FactCI', v.nr, 'Alfa Logistic SRL', 'Lei', 1000"
        "   from (values ('2025-01-10', 'LIM1'), ('2025-01-15', 'LIM2'), ('2025-03-05', 'LIM3'), ('2025-03-20', 'LIM4'),"
        "                ('2025-02-01', 'LIM5'), ('2025-02-03', 'LIM6')) v(d, nr)"));
    c.exec(QStringLiteral(
        "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, data_anulare)"
        " select v.d::date, 'B_Banca', 'LIMB' || v.d, 'Alfa Logistic SRL', 'Lei', 0,"
        "        CASE WHEN v.d = '2025-02-10' THEN now() END"
        "   from (values ('2025-01-20'), ('2025-01-25'), ('2025-02-10'), ('2025-02-20'), ('2025-03-10'), ('2025-03-15'),"
        "                ('2025-03-25'), ('2025-04-10'), ('2025-05-05')) v(d)"));
    c.exec(QStringLiteral(
        "insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com)"
        " select v.f::date, 'B_Banca', 'LIMB' || v.f, d.data_doc, 'FactCI', d.nr_doc, v.val"
        "   from (values ('2025-01-20', 'LIM1', 200), ('2025-01-25', 'LIM2', 100), ('2025-03-10', 'LIM2', 150),"
        "                ('2025-05-05', 'LIM2', 300), ('2025-02-20', 'LIM3', 400), ('2025-03-25', 'LIM3', 100),"
        "                ('2025-04-10', 'LIM4', 500), ('2025-02-10', 'LIM5', 100), ('2025-03-15', 'LIM5', 200)) v(f, nr, val)"
        "   join doc d on d.tip_doc = 'FactCI' and d.nr_doc = v.nr"));
    const QString plain = QStringLiteral(
        "with p as (select data_sf as sf, data_incep_bal as ib, data_sf_bal as sfb from data_list_curent),"
        " r as (select d.nr_doc,"
        "   CASE WHEN d.data_doc <= p.sf THEN d.val_mon - coalesce(sum(f.val_com) FILTER ("
        "        WHERE greatest(f.data_doc_fin, d.data_doc) <= p.sf), 0) ELSE 0 END AS sold_initial,"
        "   CASE WHEN d.data_doc BETWEEN p.ib AND p.sfb THEN d.val_mon ELSE 0 END AS val_mon,"
        "   coalesce(sum(f.val_com) FILTER (WHERE greatest(f.data_doc_fin, d.data_doc) >= p.ib), 0) AS incasare,"
        "   d.val_mon - coalesce(sum(f.val_com), 0) AS sold_final"
        "  from doc d cross join p"
        "  left join doc_fin f on f.data_doc_com = d.data_doc and f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc"
        "        and greatest(f.data_doc_fin, d.data_doc) <= p.sfb"
        "        and not exists (select 1 from doc x where x.data_anulare is not null and x.data_doc = f.data_doc_fin"
        "                           and x.tip_doc = f.tip_doc_fin and x.nr_doc = f.nr_doc_fin)"
        "  where d.tip_doc = 'FactCI' and d.nr_doc like 'LIM%' and d.data_doc <= p.sfb"
        "  group by d.nr_doc, d.data_doc, d.val_mon, p.sf, p.ib, p.sfb)"
        " select string_agg(concat_ws('|', nr_doc, sold_initial::numeric(18, 2), val_mon::numeric(18, 2),"
        "                             incasare::numeric(18, 2), sold_final::numeric(18, 2)), ' ' order by nr_doc) from r");
    const QString ledger = QStringLiteral(
        "select string_agg(concat_ws('|', nr_doc, sold_initial::numeric(18, 2), val_mon::numeric(18, 2),"
        "                            incasare::numeric(18, 2), sold_final::numeric(18, 2)), ' ' order by nr_doc)"
        "  from view_partener_bal_cont where tip_doc = 'FactCI' and nr_doc like 'LIM%'");
    // (opening's end, first day of the movements, closing day)
    const char* periods[][3] = {{"2025-02-28", "2025-03-01", "2025-03-31"}, {"2025-01-31", "2025-03-01", "2025-04-30"},
                                {"2025-03-31", "2025-02-01", "2025-02-28"}, {nullptr, nullptr, "2025-03-31"},
                                {"2025-02-28", "2025-04-01", "2025-03-31"}};
    QStringList got, want;
    for (const auto& p : periods) {
        const auto json = [](const char* d) { return d ? QStringLiteral("\"%1\"").arg(QLatin1String(d)) : QStringLiteral("null"); };
        c.select(QStringLiteral("select set_config('kvo.data_list', :v, true)"),
                 {{QStringLiteral("v"), QStringLiteral("{\"data_sf\": %1, \"data_incep_bal\": %2, \"data_sf_bal\": %3}")
                                            .arg(json(p[0]), json(p[1]), json(p[2]))}});
        got << c.select(ledger).value(0, 0).toString();
        want << c.select(plain).value(0, 0).toString();
    }
    c.exec(QStringLiteral("rollback"));
    EXPECT_EQ(got, want);
    // the standard month, as an accountant reads it
    EXPECT_EQ(want[0], QStringLiteral("LIM1|800.00|0.00|0.00|800.00 LIM2|900.00|0.00|150.00|750.00 "
                                      "LIM3|0.00|1000.00|500.00|500.00 LIM4|0.00|1000.00|0.00|1000.00 "
                                      "LIM5|1000.00|0.00|200.00|800.00 LIM6|1000.00|0.00|0.00|1000.00"));
}
