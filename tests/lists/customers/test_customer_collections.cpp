// The collections screen over the demo data: every code prints its page
// and writes its workbook, the period of the collecting documents, the
// collections made before their invoice, the receipts, the commission of
// the agents, the subcontracting payments and rests, and the export with a
// cancelled tick list.
#include "lists/customers/u_frmList_Clienti_Incasari.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "list_screen_fixture.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Runs the screen's codes against the demo data and compares the captured pages, connection
// values, workbooks and SQL with fixed expected figures. The tests share one screen, so SetUp puts
// its options and period back to a known state before each test. A test then sets dates and ticks,
// queues the answers for the partner list and the file prompt, runs a code and reads what was
// captured. The printer here lets a failed comparison show a QString as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class CustomerCollections : public kvo::test::ListScreenSuite {
protected:
    // The screen outlives the single tests and is destroyed by name once, before the base suite is
    // taken down.
    static void TearDownTestSuite() {
        kvo::screens::destroy(QStringLiteral("frmList_Clienti_Incasari"));
        ListScreenSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ListScreenSuite::SetUp();
        f = frmList_Clienti_Incasari();
        // A test that stops early can leave a box ticked, which would turn the next test's print
        // into an export or open the partner list.
        for (QCheckBox* c : {f->chp, f->chgrp, f->chbxls}) c->setChecked(false);
        f->cxDateEdit1->setDate(QDate(2025, 3, 1));
        f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    }
    // Declaring run here hides the base overload, so the call has to be qualified.
    void run(const QString& code) { ListScreenSuite::run(f, code); }
    // Runs the code too, so no separate run() is needed; each row comes back as its named values
    // joined by '|', in the order of names.
    QStringList rowsOf(const QString& code, const QString& conn, const QStringList& names) {
        return valuesOf(f, code, conn, names);
    }
    QStringList pages() const {
        QStringList out;
        for (const kvo::test::PrintedPage& p : printed) out << p.page;
        return out;
    }

    TfrmList_Clienti_Incasari* f = nullptr;
};

TEST_F(CustomerCollections, EveryCodePrintsItsPageAndWritesItsWorkbook) {
    const QStringList codes = f->codes();
    // Adding or removing a code on the screen means changing this count.
    ASSERT_EQ(codes.size(), 19);
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        run(code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        // Comparing the whole list also catches a code that prints twice.
        EXPECT_EQ(pages(), QStringList{code});
        f->chbxls->setChecked(true);
        services->clear();
        printed.clear();
        const QString name = tmp.filePath(code);
        services->fileAnswers = {name};
        run(code);
        // Unticked before the check, so that the next code's first run prints again.
        f->chbxls->setChecked(false);
        expectWorkbookOnly(name);
    }
    // the export with the partner list cancelled: no workbook, no page, no message
    const QString folder = QDir::currentPath();
    f->chbxls->setChecked(true);
    f->chp->setChecked(true);
    dialogs.script = {{false, {}}};
    services->clear();
    // A file name is still queued, so a missing workbook comes from the cancelled list and not
    // from an unanswered file prompt.
    services->fileAnswers = {tmp.filePath(QStringLiteral("cancel"))};
    run(QStringLiteral("CLIncasCliD"));
    f->chbxls->setChecked(false);
    f->chp->setChecked(false);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("cancel.xlsx"))));
    EXPECT_EQ(QDir::currentPath(), folder);
}

TEST_F(CustomerCollections, PeriodOfTheCollectingDocuments) {
    // A month outside the SetUp period, so the default dates cannot pass for these.
    f->cxDateEdit1->setDate(QDate(2024, 1, 1));
    f->cxDateEdit2->setDate(QDate(2024, 1, 31));
    run(QStringLiteral("CLIncasCliC"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The period lands in the two _f columns while the other four hold today. A null in one of the
    // six makes the whole concatenation null and fails the comparison.
    EXPECT_EQ(dmKvo->conKvo.select(QStringLiteral(
                                       "select data_incep_f || ' ' || data_sf_f || ' ' || data_incep || ' ' || data_sf || ' ' "
                                       "|| data_incep_bal || ' ' || data_sf_bal from data_list"))
                  .value(0, 0)
                  .toString(),
              "2024-01-01 2024-01-31 " + today + " " + today + " " + today + " " + today);
}

TEST_F(CustomerCollections, AdvanceCollectionsReceiptsCommissionAndSubcontracts) {
    // February: the advance AV1 settles the March invoice B001
    f->cxDateEdit1->setDate(QDate(2025, 2, 1));
    f->cxDateEdit2->setDate(QDate(2025, 2, 28));
    EXPECT_EQ(rowsOf(QStringLiteral("CLIncasAntR"), QStringLiteral("RvCon_dsview_inc_pl_per"),
                     {"nr_doc_fin", "nr_doc_com", "val_com"}),
              (QStringList{"AV1|B001|600.00", "AV2|B002|200.00"}));
    f->cxDateEdit1->setDate(QDate(2025, 3, 1));
    f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    // the receipts, with a partner restriction on the view's partner
    f->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Alfa Distributie SRL")}}};
    const QStringList receipts =
        rowsOf(QStringLiteral("CLIncasChitD"), QStringLiteral("RvCon_dsview_inc_pl_per"), {"nr_doc_fin", "partener", "val_com"});
    // Also proves the list is not empty, without which the loop below would pass on nothing.
    EXPECT_TRUE(receipts.contains("CH0007|Alfa Distributie SRL|100.00")) << receipts.join(' ').toStdString();
    for (const QString& r : receipts) EXPECT_TRUE(r.contains("|Alfa Distributie SRL|")) << r.toStdString();
    f->chp->setChecked(false);
    EXPECT_TRUE(f->dataset(QStringLiteral("dsview_inc_pl_per")).sql().contains(QStringLiteral("view_inc_pl_per.partener")));
    // the commission: 5 % of the goods part (100 of 172.70 with 148.00 goods)
    const QStringList comis = rowsOf(QStringLiteral("CLIncasCsZileIntCliD"), QStringLiteral("RvCon_dsView_inc_pl_per_comis"),
                                     {"nr_doc_fin", "val_mon_marfa", "comision"});
    // 100 * 148.00 / 172.70 = 85.6978, rounded to 85.70; 5 % of that is 4.285, shown as 4.29.
    // Taken from the unrounded part it would be 4.2849, or 4.28.
    EXPECT_TRUE(comis.contains("CH0007|85.70|4.29")) << comis.join(' ').toStdString();
    // subcontracting: the payment of the period, the rest after it
    EXPECT_EQ(rowsOf(QStringLiteral("CLIncasSubc"), QStringLiteral("RvCon_dsview_plati_subc"), {"nr_doc_com", "nr_doc_fin", "val"}),
              QStringList{"S001|RB6|500.00"});
    EXPECT_EQ(rowsOf(QStringLiteral("CLIncasFaraSubc"), QStringLiteral("RvCon_dsview_subcontractari_rest_plata"),
                     {"nr_doc", "rest_plata", "nr_doc_fin"}),
              QStringList{"S001|690.00|RB6"});
    // two partners ticked: the restriction opens the clause itself
    f->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Gamma Service SRL"), QStringLiteral("Alfa Distributie SRL")}}};
    // Run for the SQL and the page it leaves behind; the returned rows are not needed.
    rowsOf(QStringLiteral("CLIncasSubc"), QStringLiteral("RvCon_dsview_plati_subc"), {"nr_doc_com"});
    f->chp->setChecked(false);
    EXPECT_TRUE(f->dataset(QStringLiteral("dsview_plati_subc"))
                    .sql()
                    .startsWith(QStringLiteral("select * from view_subcontractari_plati where ")))
        << f->dataset(QStringLiteral("dsview_plati_subc")).sql().toStdString();
    // With nothing printed, value(0) gives an empty page, so the check fails instead of reading
    // out of range.
    EXPECT_EQ(printed.value(0).values, QStringList{"S001"});
}
