// The small report launchers of the master data: the supplier-order listing
// by loading week (print read back from the PDF, export read back from the
// workbook, cancel and show again), the guarantees due for release (date
// memory, rows by due date, the period written through the guard), the
// producer pick list and the "documents not listed" question.
#include "masterdata/u_frmComF_select.h"
#include "masterdata/u_frmDaNuListare.h"
#include "masterdata/u_frmGarBlocate.h"
#include "masterdata/u_frmSelect_Producator.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/xlsx_reader.h"
#include "platform/report/report.h"

#include "kvo_dm_fixture.h"
#include "pdf_readback.h"
#include "report_suite_test.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Runs `body` once the modal dialog is up, then returns exec()'s result.
template <class D>
int execWith(D* dialog, std::function<void()> body) {
    // The zero timer is queued before exec() and fires once exec() starts its own event loop, so
    // the body runs with the dialog already modal. The body must end by closing the dialog, as the
    // button clicks below do; otherwise exec() does not return and the test hangs.
    QTimer::singleShot(0, dialog, [body] { body(); });
    return dialog->exec();
}

}  // namespace

// A test sets `pdf` before running a launcher when it wants to read the print back; with an empty
// path the report is not rendered, but the run and its parameter can still be checked. Each test
// starts with an empty path.
class SmallLaunchers : public kvo::test::ReportSuiteTest {
protected:
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        pdf.clear();
        rows = -1;
        // The hook reads `pdf` at the time of the run, so a test can switch rendering on between
        // two runs. The parameter is taken on every run, with or without a PDF.
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            if (!pdf.isEmpty()) p.renderToPdf(page, pdf);
            reportParam = p.param(QStringLiteral("data_sf"));
        };
    }
    // The hook captures this fixture object, which gtest destroys after each test, while
    // `services` is shared; leaving it set would let a later report run call into a dead object.
    void TearDown() override { services->onReportRun = nullptr; }

    // Ticks the weeks shown in the dialog's grid, as clicks do.
    static void tickWeeks(TfrmComF_select* d, const QStringList& weeks) {
        // Two numberings meet here: the week is read from the dataset by physical row, while the
        // grid model is indexed by visible position. The loop walks visible positions and converts
        // only for the read. Every row of a named week is ticked, and a week that is not listed is
        // passed over silently.
        kvo::db::Query& ds = d->dsList;
        QAbstractItemModel* m = d->grid()->model();
        const int tickCol = d->grid()->logicalColumn(QStringLiteral("da_nu_listare"));
        for (int pos = 0; pos < ds.recordCount(); ++pos) {
            const QString week = ds.valueAt(ds.physicalRow(pos), ds.fieldIndex(QStringLiteral("week"))).toString();
            if (weeks.contains(week)) m->setData(m->index(pos, tickCol), Qt::Checked, Qt::CheckStateRole);
        }
    }
    // Shows the listing, ticks the weeks, sets "Export Excel" and presses "Accepta".
    int runComF(const QStringList& weeks, bool excel) {
        TfrmComF_select* d = frmComF_select();
        // Pressing the button comes last because it ends the modal loop; ticks and the export box
        // must be in place by then. The weeks are captured by value, so the queued body does not
        // depend on the caller's argument.
        return execWith(d, [d, weeks, excel] {
            tickWeeks(d, weeks);
            d->chbxls->setChecked(excel);
            d->acceptButton()->click();
        });
    }
    static bool workTableExists() {
        // The lookup is limited to the temporary schema of this session, so a regular table of the
        // same name is not counted. It has to run on conKvo, because another session has a
        // temporary schema of its own.
        return dmKvo->conKvo.scalar("select count(*) from pg_class where relnamespace = pg_my_temp_schema() "
                                    "and relname = 'temp_comf_listare'")
                   .toInt64() > 0;
    }

    QString pdf;
    QString reportParam;
    int rows = -1;
};

TEST_F(SmallLaunchers, SupplierOrdersOfTheTickedWeeksArePrinted) {
    QTemporaryDir dir;
    pdf = dir.filePath("cmdf.pdf");
    // Remembered so that the check after the run can tell whether the launcher left the process in
    // another working folder.
    const QString folder = QDir::currentPath();
    // The second week holds one real backslash (the doubled one is C++ escaping), so the run also
    // shows that such a week name survives the way from the tick to the query and the print.
    EXPECT_EQ(runComF({"S10-2025", "S12\\Grupaj"}, false), QDialog::Accepted);
    ASSERT_EQ(services->reportRuns.size(), 1);
    EXPECT_EQ(services->reportRuns[0].page, "Report1");
    EXPECT_TRUE(services->reportRuns[0].projectFile.endsWith("RvListare_CmdF.rav"));
    const QString text = kvo::test::pdfText(pdf);
    EXPECT_TRUE(text.contains("KVO Demo SRL"));
    EXPECT_TRUE(text.contains("Saptamana S10-2025"));
    EXPECT_TRUE(text.contains("Saptamana S12\\Grupaj"));
    EXPECT_FALSE(text.contains("Expres"));
    EXPECT_TRUE(text.contains("CF001") && text.contains("CF002") && text.contains("CF004"));
    EXPECT_FALSE(text.contains("CF003"));
    EXPECT_TRUE(text.contains("Laptop Dell Latitude") && text.contains("Scaun ergonomic"));
    EXPECT_TRUE(text.contains("192.00"));  // 10 + 20 + 150 + 12 ordered
    EXPECT_FALSE(workTableExists());
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();

    // Nothing ticked: an empty list, and the dialog shows again.
    EXPECT_EQ(runComF({}, false), QDialog::Accepted);
    // The second run writes to the same path as the first, so this reads the new print: no order
    // number is left in it, although the earlier one had three.
    EXPECT_FALSE(kvo::test::pdfText(pdf).contains("CF00"));
    EXPECT_TRUE(services->messages.isEmpty());
}

TEST_F(SmallLaunchers, SupplierOrdersExportReplacesTheWorkbookAndACancelLeavesNothingBehind) {
    QTemporaryDir dir;
    const QString name = dir.filePath("comenzi");
    {
        // A file that is no workbook is placed under the target name, so an export that tried to
        // open and extend it would fail. The inner scope closes the file, and so flushes it,
        // before the export starts.
        QFile old(name + ".xlsx");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a workbook");
    }
    // The answer carries no extension; the expected message and the file read back both end in
    // .xlsx, so the launcher has to add it.
    services->fileAnswers << name;
    EXPECT_EQ(runComF({"S11 'Expres'"}, true), QDialog::Accepted);
    ASSERT_EQ(services->fileDialogs.size(), 1);
    EXPECT_EQ(services->fileDialogs[0].filter, "*.xlsx");
    EXPECT_TRUE(services->reportRuns.isEmpty());
    EXPECT_EQ(services->texts(), QStringList({"Exportat in " + name + ".xlsx"}));
    const kvo::grid::SheetData sheet = kvo::grid::readXlsxActiveSheet(name + ".xlsx");
    ASSERT_EQ(sheet.rows.size(), 2);  // heading + the one line of week S11
    const QStringList head = sheet.rows[0].cells;
    const QStringList line = sheet.rows[1].cells;
    // Cells are looked up by heading, not by a fixed position. A missing heading gives index -1,
    // for which value() returns an empty string, so the comparison fails cleanly instead of
    // reading out of range.
    EXPECT_EQ(line.value(head.indexOf("nr_doc")), "CF003");
    EXPECT_EQ(line.value(head.indexOf("week")), "S11 'Expres'");
    EXPECT_EQ(line.value(head.indexOf("articol")), "Birou lemn");
    EXPECT_EQ(line.value(head.indexOf("furnizor")), "Beta Construct SA");
    EXPECT_FALSE(workTableExists());

    // The save dialog cancelled: nothing written, the work table gone, and
    // the next show works.
    services->clear();
    // No file answer is queued for this run, which stands for the cancel. The selection dialog
    // still ends as Accepted, so its result does not tell whether a workbook was written.
    EXPECT_EQ(runComF({"S10-2025"}, true), QDialog::Accepted);
    EXPECT_TRUE(services->messages.isEmpty());
    EXPECT_FALSE(workTableExists());
    services->fileAnswers << name;
    EXPECT_EQ(runComF({"S10-2025"}, true), QDialog::Accepted);
    EXPECT_EQ(kvo::grid::readXlsxActiveSheet(name + ".xlsx").rows.size(), 4);  // heading + 3 lines
}

TEST_F(SmallLaunchers, ARegularTableNamedLikeTheWorkTableSurvives) {
    kvo::db::Connection& conn = dmKvo->conKvo;
    // PostgreSQL searches the session's temporary schema before public, so an unqualified drop
    // issued while no temporary table exists would hit this regular table. The row in it shows
    // that the table was neither dropped and recreated nor emptied.
    conn.exec("create table public.temp_comf_listare (week varchar(30))");
    conn.exec("insert into public.temp_comf_listare values ('pastrat')");
    EXPECT_EQ(runComF({"S10-2025"}, false), QDialog::Accepted);
    EXPECT_EQ(services->reportRuns.size(), 1);
    EXPECT_EQ(conn.scalar("select count(*) from public.temp_comf_listare").toInt64(), 1);
    // The table is permanent and would outlive the test; a second create under the same name would
    // then fail.
    conn.exec("drop table public.temp_comf_listare");
}

TEST_F(SmallLaunchers, GuaranteesProposeTheOpenMonthThenTheLastChoiceAndListByDueDate) {
    kvo::db::Connection& conn = dmKvo->conKvo;
    // Two more guarantees kept in account: one due later than the chosen
    // date, one already released.
    conn.exec("insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, val_mon_gar, "
              "data_scadenta_gar, conts_gar, conta_gar, da_nu_garantie_in_cont) values "
              "('2025-01-10','FactCI','G1','Beta Construct SA','Lei',1,500,'2025-02-10',50,'2025-06-30','4118','4118.01',true),"
              "('2025-01-11','FactCI','G2','Beta Construct SA','Lei',1,300,'2025-02-10',30,'2027-06-30','4118','4118.01',true),"
              "('2025-01-12','FactCI','G3','Beta Construct SA','Lei',1,200,'2025-02-10',20,'2025-05-31','4118','4118.01',false)");

    TfrmGarBlocate* d = frmGarBlocate();
    QDate shown;
    EXPECT_EQ(execWith(d, [d, &shown] {
                  // The proposed date must be read before it is overwritten, and the click comes
                  // last because it closes the dialog. Capturing `shown` by reference works since
                  // execWith returns only after the body has run.
                  shown = d->cxDateEdit1->date();
                  d->cxDateEdit1->setDate(QDate(2026, 1, 31));
                  d->btnOK->click();
              }),
              QDialog::Accepted);
    EXPECT_EQ(shown, kvo::workingPeriodStart.date());
    // Pins the actual value as well, so the check above cannot pass merely because both dates are
    // invalid.
    EXPECT_EQ(shown, QDate(2025, 3, 1));
    ASSERT_EQ(services->reportRuns.size(), 1);
    EXPECT_EQ(services->reportRuns[0].page, "CLGarDeDeblocat");
    EXPECT_TRUE(services->reportRuns[0].projectFile.endsWith("RvGarBlocate.rav"));
    EXPECT_EQ(reportParam, "31.01.2026 00:00:00");
    // The chosen date reaches the report as a parameter, while data_list is expected to hold the
    // current date in both columns, not 2026-01-31.
    EXPECT_EQ(conn.scalar("select data_sf = current_date and data_sf_f = current_date from data_list").toString(), "true");

    // The next showing proposes the chosen date; the print lists the due
    // guarantees by partner and due date.
    QTemporaryDir dir;
    // Rendering starts only with this second run; the first one was checked through its recorded
    // page, project and parameter.
    pdf = dir.filePath("gar.pdf");
    EXPECT_EQ(execWith(d, [d, &shown] {
                  // The same dialog instance is shown again and its date is left untouched, so
                  // both the proposal and the print depend on the date remembered from the first
                  // showing.
                  shown = d->cxDateEdit1->date();
                  d->btnOK->click();
              }),
              QDialog::Accepted);
    EXPECT_EQ(shown, QDate(2026, 1, 31));
    const QString text = kvo::test::pdfText(pdf);
    EXPECT_TRUE(text.contains("Garantii de deblocat"));
    const qsizetype g1 = text.indexOf("G1"), r001 = text.indexOf("R001");
    EXPECT_GT(g1, 0);
    EXPECT_GT(r001, 0);
    EXPECT_LT(text.indexOf("Alfa Distributie SRL"), text.indexOf("Beta Construct SA"));
    EXPECT_FALSE(text.contains("G2"));  // due after the date
    EXPECT_FALSE(text.contains("G3"));  // not kept in account
    EXPECT_TRUE(text.contains("150.00"));  // 100.00 + 50.00
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join("|").toStdString();
    // The added rows are removed because they sit in the permanent doc table and would change the
    // guarantees that later tests see.
    conn.exec("delete from doc where tip_doc = 'FactCI' and nr_doc in ('G1','G2','G3')");
}

TEST_F(SmallLaunchers, ProducerPickListFiltersByPrefixWithItsCase) {
    TfrmSelect_Producator* d = frmSelect_Producator();
    // The list is opened without exec(), so the filter can be tried case by case with no modal
    // loop running.
    d->openList();
    const auto shown = [d] {
        QStringList out;
        kvo::db::Query& ds = d->dsproducator_select;
        for (int pos = 0; pos < ds.recordCount(); ++pos)
            out << ds.valueAt(ds.physicalRow(pos), 0).toString();
        return out;
    };
    const QStringList all = shown();
    EXPECT_TRUE(all.contains("Dell") && all.contains("Samsung") && all.contains("D'Arcy Mobila"));
    struct Case {
        QString typed;
        QStringList expected;
    };
    // The match is on the start of the name and respects case: "de" finds "delta Papetarie" but
    // not "Dell", "De" the reverse, and "DEL" nothing. "D'" checks that an apostrophe in the typed
    // text is taken as a plain character. Empty text brings back the whole list recorded before
    // filtering.
    const std::vector<Case> cases = {{"de", {"delta Papetarie"}},
                                     {"De", {"Dell"}},
                                     {"DEL", {}},
                                     {"D'", {"D'Arcy Mobila"}},
                                     {"d'", {}},
                                     {"x", {}},
                                     {"", all}};
    for (const Case& c : cases) {
        d->searchBox()->setText(c.typed);
        QStringList got = shown();
        QStringList want = c.expected;
        // Both lists are sorted the same way, so these cases check which producers are shown, not
        // their order.
        got.sort(Qt::CaseInsensitive);
        want.sort(Qt::CaseInsensitive);
        EXPECT_EQ(got, want) << c.typed.toStdString();
    }
    // OK hands back the current row's producer, by the list and by property.
    EXPECT_EQ(execWith(d, [d] {
                  d->searchBox()->setText("Sam");
                  d->okButton()->click();
              }),
              QDialog::Accepted);
    EXPECT_EQ(d->producator(), "Samsung");
    EXPECT_EQ(d->property("producator").toString(), "Samsung");
    // The screen registry must return this very object under the form name; a caller that knows
    // only the name then reads the same choice through the property.
    EXPECT_EQ(kvo::screens::instance<QDialog>("frmSelect_Producator"), d);
}

TEST_F(SmallLaunchers, DocumentsNotListedAsksToContinue) {
    TfrmDaNuListare* d = frmDaNuListare();
    EXPECT_EQ(d->label()->text(), "Exista Documente Nelistate... Continuati?");
    // One instance is shown twice, so the second showing must replace the first result and not
    // keep Accepted.
    EXPECT_EQ(execWith(d, [d] { d->okButton()->click(); }), QDialog::Accepted);
    EXPECT_EQ(execWith(d, [d] { d->cancelButton()->click(); }), QDialog::Rejected);
}

