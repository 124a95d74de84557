// The example project rpt_kvo/Rv_Exemplu.rav rendered from datasets of a
// test database, read back with pdftotext; parameters across pages; the
// engine's error messages; the preview window.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/preview_window.h"
#include "platform/report/renderer.h"
#include "platform/report/report.h"
#include "db_suite_test.h"
#include "test_connection.h"
#include "pdf_readback.h"
#include "test_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvo::report;
using kvo::db::Connection;
using kvo::db::Query;

namespace {

using kvo::test::pdfText;

// pdftotext ends each page with a form feed, so counting them counts the pages.
int pdfPages(const QString& pdf) { return static_cast<int>(pdfText(pdf).count(QLatin1Char('\f'))); }

// The list rows: `n` assets in groups of 40, valoare = i * 1000.5, amortizare = i * 100.
QString listSql(int n) {
    // The integer division puts i = 1..40 in G0, 41..80 in G1 and 81..100 in G2. Sorting by group
    // and then number keeps each group in one run of rows, which grouping relies on. The first
    // date is 02.01.2024, since i starts at 1, and n = 0 makes generate_series return no rows.
    return QStringLiteral(
               "select 'G' || ((i - 1) / 40) as grupa, i as nr_inv, 'Mijloc fix ' || i as denumire, "
               "date '2024-01-01' + i as data_intrare, cast(i * 1000.5 as numeric(18,2)) as valoare, "
               "cast(i * 100 as numeric(18,2)) as amortizare from generate_series(1, %1) as i order by 1, 2")
        .arg(n);
}

// Fixture shared by the rendering tests. The database connection and the report base directory
// last for the whole suite, while the temporary folder and the two open datasets are made anew for
// each test.
class ReportRender : public kvo::test::DbSuiteTest {
protected:
    // The base class must run first, because the settings of the connection come from its dbs.
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        conn = new Connection(kvo::test::settingsFor(dbs->company()));
        setReportBaseDirectory(QString::fromStdString(kvo::test::sourceDir()));
    }
    // Undoes the setup in reverse order, so the connection is closed before the base class tears
    // down its own part.
    static void TearDownTestSuite() {
        setReportBaseDirectory(QString());
        delete conn;
        DbSuiteTest::TearDownTestSuite();
    }

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        eu.setConnection(conn);
        eu.setSql(QStringLiteral("select 'Firma Ţărănească SRL'::text as den_eu"));
        eu.open();
        lista.setConnection(conn);
        lista.setSql(listSql(100));
        lista.open();
    }

    // Binds what the pages of the example project ask for: two datasets under their connection
    // names, and four parameters. The datasets are passed by address and stay owned by the
    // fixture.
    void bindAll(ReportProject& rv) {
        rv.setDataConnection(QStringLiteral("RDSCEu"), &eu);
        rv.setDataConnection(QStringLiteral("RDSCLista"), &lista);
        rv.setParam(QStringLiteral("Rpt_filtrat"), QStringLiteral("(F)"));
        rv.setParam(QStringLiteral("data_incep"), QStringLiteral("01.01.2024"));
        rv.setParam(QStringLiteral("data_sf"), QStringLiteral("31.12.2024"));
        rv.setParam(QStringLiteral("Intocmit"), QStringLiteral("Ion Popescu"));
    }

    QString file(const char* name) const { return tmp.filePath(QString::fromLatin1(name)); }

    // Returns the message of the ReportError that f throws, or an empty string when f succeeds.
    // Comparing it with an expected message therefore also fails when no error was raised. Other
    // exceptions pass through to GoogleTest.
    static QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const ReportError& e) {
            return e.message();
        }
        return QString();
    }

    // Static, because GoogleTest builds a new fixture object for each test while the connection is
    // opened once.
    static Connection* conn;
    QTemporaryDir tmp;
    Query eu, lista;
};

Connection* ReportRender::conn = nullptr;

}  // namespace

TEST_F(ReportRender, ListPageToPdfWithGroupsSumsAndPageCount) {
    // The project name uses a backslash, as on Windows, and must resolve on other platforms too.
    ReportProject rv(QStringLiteral("rpt_kvo\\Rv_Exemplu.rav"));
    bindAll(rv);
    const RenderInfo info = rv.renderToPdf(QStringLiteral("Lista"), file("lista.pdf"));
    EXPECT_EQ(info.rows, 100);
    const QString text = pdfText(file("lista.pdf"));
    EXPECT_EQ(pdfPages(file("lista.pdf")), info.pages);
    // Just a lower bound, as the exact number depends on the layout. Several pages are needed for
    // the checks on repeated headers and page breaks to mean anything.
    EXPECT_GE(info.pages, 3);
    // diacritics of static texts, fields and captions
    EXPECT_TRUE(text.contains(QStringLiteral("Situația mijloacelor fixe")));
    EXPECT_TRUE(text.contains(QStringLiteral("Firma Ţărănească SRL")));
    EXPECT_TRUE(text.contains(QStringLiteral("Valoare rămasă")));
    // parameters, fields with formats
    EXPECT_TRUE(text.contains(QStringLiteral("Perioada 01.01.2024 - 31.12.2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("(F)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ion Popescu")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mijloc fix 77")));
    EXPECT_TRUE(text.contains(QStringLiteral("02.01.2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("100,050.00")));  // row 100
    // group headers and totals: G0 holds rows 1..40 (sum of i = 820)
    EXPECT_TRUE(text.contains(QStringLiteral("Grupa: G2")));
    // The first 40 rows add up to 820 * 1000.5 = 820,410.00. Taking off the amortizare of 820 *
    // 100 = 82,000 leaves 738,410.00. The patterns allow any run of spaces, since the gap between
    // columns is up to pdftotext.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total G0\\s+820,410.00\\s+738,410.00"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total G2\\s+"))));
    // report totals (sum of i = 5050) and a count in the summary
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total\\s+5,052,525.00\\s+4,547,525.00"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Numar de mijloace fixe: 100")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 1 din %1").arg(info.pages)));
    // One arg() call fills both %1 marks, so this looks for the last page naming itself as the
    // last.
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1 din %1").arg(info.pages)));
    // the column header repeats on every page, the title only once
    EXPECT_EQ(text.count(QStringLiteral("Nr. inventar")), info.pages);
    EXPECT_EQ(text.count(QStringLiteral("Situația")), 1);
    // rows are never lost or doubled across page breaks
    for (int i : {1, 39, 40, 41, 80, 99, 100})
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Mijloc fix %1\\b").arg(i))), 1) << i;
}

TEST_F(ReportRender, AnyPageDrawnAloneMatchesTheWholeRun) {
    ReportProject rv(QStringLiteral("rpt_kvo/Rv_Exemplu.rav"));
    bindAll(rv);
    rv.renderToPdf(QStringLiteral("Lista"), file("all.pdf"));
    // A second renderer for the same page, driven by hand. It is prepared before its page count is
    // read.
    auto r = rv.createRenderer(QStringLiteral("Lista"));
    r->prepare();
    ASSERT_EQ(r->pageCount(), pdfPages(file("all.pdf")));
    for (int k = r->pageCount(); k >= 1; --k) {  // backwards: each page from its own saved state
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file("one.pdf"));
        // The printer takes its paper and margins from the renderer, so the single page has the
        // same layout as in the full run.
        printer.setPageLayout(r->pageLayout());
        // Limits printPages to page k. Page numbers count from 1 here, as they do in pdfText.
        printer.setFromTo(k, k);
        // The file is read back while the printer object still exists, so printPages must have
        // finished writing it by the time it returns. Each round overwrites one.pdf.
        printPages(*r, printer);
        // same words in the same order (spacing differs with the printer's resolution)
        EXPECT_EQ(pdfText(file("one.pdf")).simplified().toStdString(), pdfText(file("all.pdf"), k, k).simplified().toStdString())
            << "page " << k;
    }
}

TEST_F(ReportRender, ParametersStaySetForLaterPagesOfTheProject) {
    ReportProject rv(QStringLiteral("rpt_kvo\\Rv_Exemplu.rav"));
    bindAll(rv);
    // With the destination set to Pdf and an output file given, executeReport writes the file
    // without going through the preview.
    rv.setDestination(Destination::Pdf);
    rv.setOutputFile(file("lista.pdf"));
    rv.executeReport(QStringLiteral("Lista"));
    EXPECT_FALSE(rv.isOpen());  // the run closes the project
    // a later page of the same project, parameters not set again
    rv.setOutputFile(file("param.pdf"));
    // The project was closed by the previous run, so this call has to open it again by itself and
    // still find the parameters.
    rv.executeReport(QStringLiteral("Parametri"));
    QString text = pdfText(file("param.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Parametrii raportului")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Data început:\\s+01.01.2024"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Data sfârșit:\\s+31.12.2024"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Întocmit:\\s+Ion Popescu"))));
    // a new value replaces the old one; another project object starts empty
    rv.setParam(QStringLiteral("INTOCMIT"), QStringLiteral("Ana"));
    // The new value was set as "INTOCMIT" while bindAll used "Intocmit". Finding "Ana" in the
    // output shows that parameter names ignore case and that the second call replaced the first.
    rv.executeReport(QStringLiteral("Parametri"));
    text = pdfText(file("param.pdf"));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Întocmit:\\s+Ana"))));
    ReportProject other(QStringLiteral("rpt_kvo\\Rv_Exemplu.rav"));
    // Nothing was set or bound on this object, and the page still renders: a missing parameter is
    // not an error.
    other.renderToPdf(QStringLiteral("Parametri"), file("empty.pdf"));
    EXPECT_FALSE(pdfText(file("empty.pdf")).contains(QStringLiteral("Ion Popescu")));
}

TEST_F(ReportRender, ErrorsNameTheProjectPageAndConnection) {
    // Constructing a project for a missing file does not throw; the error comes when a report is
    // run. That message gives the full path in native notation, while the ones below quote the
    // project name as it was passed in.
    ReportProject missing(QStringLiteral("rpt_kvo\\Rv_NuExista.rav"));
    EXPECT_EQ(errorOf([&] { missing.executeReport(QStringLiteral("Lista")); }),
              QStringLiteral("Proiectul de raport \"%1\" nu exista.")
                  .arg(QDir::toNativeSeparators(QString::fromStdString(kvo::test::sourceDir()) + QStringLiteral("/rpt_kvo/Rv_NuExista.rav"))));

    ReportProject rv(QStringLiteral("rpt_kvo\\Rv_Exemplu.rav"));
    bindAll(rv);
    EXPECT_EQ(errorOf([&] { rv.renderToPdf(QStringLiteral("TaVurNimic"), file("x.pdf")); }),
              QStringLiteral("Proiectul de raport \"rpt_kvo\\Rv_Exemplu.rav\" nu contine pagina \"TaVurNimic\"."));

    // Taking away one binding makes the page unusable, although its other dataset is still there.
    rv.removeDataConnection(QStringLiteral("RDSCEu"));
    EXPECT_EQ(errorOf([&] { rv.renderToPdf(QStringLiteral("Lista"), file("x.pdf")); }),
              QStringLiteral("Pagina \"Lista\" a proiectului de raport \"rpt_kvo\\Rv_Exemplu.rav\" foloseste conexiunea de date "
                             "\"RDSCEu\", care nu este legata la niciun set de date."));
    // Neither failed run may leave a file behind, so the page and its connections have to be
    // checked before the output is created.
    EXPECT_FALSE(QFile::exists(file("x.pdf")));

    // This query has neither denumire nor the amount columns. It is not opened here, which the
    // isActive check below relies on.
    Query narrow(conn, QStringLiteral("select 1 as nr_inv, 'G' as grupa"));
    // Restores the binding removed above, so that the missing column is the one thing left to
    // complain about.
    rv.setDataConnection(QStringLiteral("RDSCEu"), &eu);
    rv.setDataConnection(QStringLiteral("RDSCLista"), &narrow);
    // The column names are known once the dataset is open, so the run opens it first and reports
    // the missing field afterwards.
    const QString msg = errorOf([&] { rv.renderToPdf(QStringLiteral("Lista"), file("x.pdf")); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Campul \"denumire\" nu exista in setul de date legat la conexiunea \"RDSCLista\""))) << msg.toStdString();
    EXPECT_TRUE(narrow.isActive());  // a closed dataset is opened by the run

    // the page is checked before the preview or print dialog would open
    bool called = false;
    // The hook is shared by the whole process and this lambda refers to a local variable, so the
    // previous hook is kept and put back before the test ends.
    auto old = setInteractiveHook([&](ReportProject&, const QString&, Destination) { called = true; });
    EXPECT_FALSE(errorOf([&] { rv.executeReport(QStringLiteral("Lipsa")); }).isEmpty());
    EXPECT_FALSE(called);
    setInteractiveHook(old);
}

TEST_F(ReportRender, ExecuteReportShowsThePreviewAndResolvesBesideTheProgram) {
    // a screen that moved the working folder does not break the relative name
    const QString cwd = QDir::currentPath();
    // The temporary folder has no rpt_kvo, so the run succeeds only if the name is resolved
    // against the base directory and not the current folder.
    QDir::setCurrent(tmp.path());
    ReportProject rv(QStringLiteral("rpt_kvo\\Rv_Exemplu.rav"));
    bindAll(rv);
    QString seenPage;
    Destination seenDest = Destination::Pdf;
    bool wasOpen = false;
    // Stands in for the preview window: it records what executeReport passes on, then renders the
    // page to a file so that its content can be checked without a user. No destination was set on
    // the project, so Preview is the default.
    auto old = setInteractiveHook([&](ReportProject& p, const QString& page, Destination d) {
        seenPage = page;
        seenDest = d;
        wasOpen = p.isOpen();
        p.renderToPdf(page, file("preview.pdf"));
    });
    rv.executeReport(QStringLiteral("Fise"));
    setInteractiveHook(old);
    // The current folder belongs to the process, so later tests would otherwise run inside a
    // temporary folder that has been deleted.
    QDir::setCurrent(cwd);
    EXPECT_EQ(seenPage, QStringLiteral("Fise"));
    EXPECT_EQ(seenDest, Destination::Preview);
    // The project is open while the hook runs, which lets the hook render from it, and closed
    // again once executeReport returns.
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(rv.isOpen());
    const QString text = pdfText(file("preview.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Fișa mijlocului fix")));
    // The value of the first row, 1 * 1000.5, with the unit that the format appends.
    EXPECT_TRUE(text.contains(QStringLiteral("1,000.50 lei")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mijloc fix 100")));
    QProcess images;  // the logo is in the PDF
    // pdfimages -list prints one line per picture with its type in a column, so " image " between
    // spaces counts the pictures.
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file("preview.pdf")});
    images.waitForFinished(60000);
    EXPECT_GE(QString::fromUtf8(images.readAllStandardOutput()).count(QStringLiteral(" image ")), 1);
    // without an override the base folder is the executable's
    setReportBaseDirectory(QString());
    // The backslash in the name becomes a slash, and the folder of the executable goes in front.
    EXPECT_EQ(resolveProjectPath(QStringLiteral("rpt_kvo\\X.rav")), QCoreApplication::applicationDirPath() + QStringLiteral("/rpt_kvo/X.rav"));
    // The base directory was set once for the suite, so it must be put back for the tests that
    // follow.
    setReportBaseDirectory(QString::fromStdString(kvo::test::sourceDir()));
}

TEST_F(ReportRender, EmptyDatasetGivesOnePageWithTitleAndSummary) {
    // SetUp opened this dataset with 100 rows. It is closed before its SQL is replaced and left
    // closed.
    lista.close();
    lista.setSql(listSql(0));
    ReportProject rv(QStringLiteral("rpt_kvo\\Rv_Exemplu.rav"));
    bindAll(rv);
    const RenderInfo info = rv.renderToPdf(QStringLiteral("Lista"), file("empty.pdf"));  // the run opens the dataset
    // No rows is not an error, and it does not give a document without pages.
    EXPECT_EQ(info.pages, 1);
    const QString text = pdfText(file("empty.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Situația mijloacelor fixe")));
    // A count over no rows prints 0, not an empty text.
    EXPECT_TRUE(text.contains(QStringLiteral("Numar de mijloace fixe: 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 1 din 1")));
}

TEST_F(ReportRender, GroupsOnNewPagesRunningTotalsAndScopes) {
    const QString project = file("Rv_Grupe.rav");
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The raw string needs its own delimiter, because the XML contains a closing bracket followed
    // by a quote, as in sum(valoare)", which would end a plain R"( string. The project sets its
    // own separators, which the formatted amounts below must follow.
    f.write(R"xml(<report-project decimalPoint="," thousands=".">
      <page name="Grupe" size="A5" connection="L" currency="'Lei'">
        <group field="grupa" newPage="true">
          <header height="6"><expr value="'Grupa ' + grupa + ' incepe'" w="100"/></header>
          <footer height="6"><expr value="'Grupa ' + grupa + ': ' + count() + ' randuri, max ' + max(nr_inv) + ', din total ' + sum(valoare)" scope="report" w="128"/></footer>
        </group>
        <detail height="4"><field name="nr_inv" w="20" h="4"/><field name="valoare" format="#,##0.00" x="30" w="40" h="4"/></detail>
        <summary height="6">
          <text w="20">Media</text>
          <expr value="avg(amortizare)" format="0.##" x="20" w="30" align="left"/>
          <expr value="min(nr_inv)" x="50" w="20" align="left"/>
        </summary>
        <pageFooter height="6"><text w="20">Report</text><expr value="sum(valoare)" format="#,##0.00" x="20" w="40" align="left"/></pageFooter>
      </page></report-project>)xml");
    f.close();
    ReportProject rv(project);  // an absolute name is used as it is
    rv.setDataConnection(QStringLiteral("L"), &lista);
    const RenderInfo info = rv.renderToPdf(QStringLiteral("Grupe"), file("grupe.pdf"));
    ASSERT_EQ(info.pages, 3);  // 100 rows in groups of 40, 40, 20: one page each
    // Reads each page by itself, so a text that landed on the wrong page is noticed.
    const QString p1 = pdfText(file("grupe.pdf"), 1, 1), p2 = pdfText(file("grupe.pdf"), 2, 2), p3 = pdfText(file("grupe.pdf"), 3, 3);
    EXPECT_TRUE(p1.contains(QStringLiteral("Grupa G0 incepe")));
    // newPage must break before the header of G1, not after it.
    EXPECT_FALSE(p1.contains(QStringLiteral("Grupa G1 incepe")));
    // count() in the footer is scoped to the report by the attribute: a running count
    EXPECT_TRUE(p1.contains(QStringLiteral("Grupa G0: 40 randuri, max 40, din total 820410.00")));
    // The count carries on from the first group: 40 + 40 = 80. Without scope="report" it would be
    // 40 again.
    EXPECT_TRUE(p2.contains(QStringLiteral("Grupa G1: 80 randuri, max 80")));
    // A number joined into a text keeps a plain decimal point and no grouping, unlike the
    // formatted page footer, which shows the same total as 5.052.525,00.
    EXPECT_TRUE(p3.contains(QStringLiteral("Grupa G2: 100 randuri, max 100, din total 5052525.00")));
    // page footer: running total up to the page, with the project's separators
    EXPECT_TRUE(p1.contains(QRegularExpression(QStringLiteral("Report\\s+820.410,00"))));
    EXPECT_TRUE(p3.contains(QRegularExpression(QStringLiteral("Report\\s+5.052.525,00"))));
    // Row 81, the first of G2: 81 * 1000.5 = 81,040.50, printed with the separators of the
    // project.
    EXPECT_TRUE(p3.contains(QStringLiteral("81.040,50")));
    // summary: average of i * 100 over 1..100 is 5050, min 1
    EXPECT_TRUE(p3.contains(QRegularExpression(QStringLiteral("Media\\s+5050\\s+1\\b")))) << p3.toStdString();
}

TEST_F(ReportRender, PreviewWindowPagesThrough) {
    ReportProject rv(QStringLiteral("rpt_kvo\\Rv_Exemplu.rav"));
    bindAll(rv);
    auto r = rv.createRenderer(QStringLiteral("Lista"));
    r->prepare();
    // The window gets the renderer by reference, so the renderer must outlive it; being declared
    // first, it is destroyed last. It is also prepared before the window is built.
    PreviewWindow w(*r, QStringLiteral("Lista"));
    w.show();
    // The window counts pages from 0, while the printer ranges count from 1.
    w.showPage(r->pageCount() - 1);
    EXPECT_EQ(w.currentPage(), r->pageCount() - 1);
    // A page number past the end stops at the last page.
    w.showPage(999);
    EXPECT_EQ(w.currentPage(), r->pageCount() - 1);
    // The scale is in pixels per millimetre: a page 210 mm wide at 4.0 gives 840 pixels.
    const QImage img = w.pageImage(w.currentPage(), 4.0);
    EXPECT_EQ(img.width(), 840);
    // Looks at every second pixel in both directions and counts the dark ones, to tell a drawn
    // page from a blank one. The limit is far below what a full page of text gives, so it does not
    // depend on the exact fonts.
    int dark = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (qGray(img.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 500);
    w.close();
}

// Texts of one line print glyph for glyph in the PDF; letters the plain
// path does not take (outside Latin, underlined fonts) go through Qt's text
// layout. Both read back as written, and numbers stay right-aligned.
TEST_F(ReportRender, LettersOfBothPathsReadBackAndNumbersAlign) {
    const QString project = file("Rv_Litere.rav");
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"xml(<report-project fontSize="8">
      <page name="Litere" size="A4" connection="L" currency="'Lei'">
        <detail height="6"><field name="text" w="120"/><field name="suma" format="#,##0.00" x="150" w="40"/></detail>
        <summary height="12">
          <text w="120" underline="true">Subliniat: ăâîșț ĂÂÎȘȚ</text>
          <text y="6" w="40">Un text mult prea lung pentru caseta sa</text>
          <expr value="sum(suma)" format="#,##0.00" x="150" y="6" w="40"/>
        </summary>
      </page></report-project>)xml");
    f.close();
    // The cast in the first row sets the type of the whole suma column. The four amounts add up to
    // 1234567.89 - 0.01 + 0.10 + 7 = 1,234,574.98, the total expected in the summary.
    Query rows;
    rows.setConnection(conn);
    rows.setSql(QStringLiteral(
        "select * from (values (1, 'Virgulă: ăâîșț ĂÂÎȘȚ', 1234567.89::numeric(18,2)), (2, 'Sedilă: şţ ŞŢ', -0.01), "
        "(3, 'Preț 12 € (Ω)', 0.10), (4, 'Ștampila „Țară”', 7)) as t(n, text, suma) order by n"));
    rows.open();
    ReportProject rv(project);
    rv.setDataConnection(QStringLiteral("L"), &rows);
    rv.renderToPdf(QStringLiteral("Litere"), file("litere.pdf"));
    const QString text = pdfText(file("litere.pdf"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Gives the first line of the extracted text that contains s, or an empty string, which the
    // assertion below reports together with the whole text.
    const auto lineWith = [&](const QString& s) {
        for (const QString& l : lines)
            if (l.contains(s)) return l;
        return QString();
    };
    struct Row {
        const char* text;
        const char* amount;
    };
    // Each amount must end the line that holds its text, so the two columns have to come out on
    // the same line. The last row is the summary, searched by the start of the text that gets cut.
    for (const Row& r : {Row{"Virgulă: ăâîșț ĂÂÎȘȚ", "1,234,567.89"}, Row{"Sedilă: şţ ŞŢ", "-0.01"},
                         Row{"Preț 12 € (Ω)", "0.10"}, Row{"Ștampila „Țară”", "7.00"}, Row{"Un text mult", "1,234,574.98"}}) {
        const QString line = lineWith(QString::fromUtf8(r.text)).trimmed();
        ASSERT_FALSE(line.isEmpty()) << r.text << "\n" << text.toStdString();
        EXPECT_TRUE(line.endsWith(QString::fromUtf8(r.amount))) << line.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Subliniat: ăâîșț ĂÂÎȘȚ")));
    // amounts end at the right edge of their box (margin 10 mm, padding 0.5 mm: 199.5 mm)
    QProcess p;
    // With -bbox pdftotext writes the words together with their boxes, in points; the final "-"
    // sends the result to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file("litere.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* amount : {"1,234,567.89", "-0.01", "0.10", "7.00", "1,234,574.98"}) {
        // The amount is escaped because its point would match any character, and it is held
        // between > and < so that it must be the whole word.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>%1<").arg(QRegularExpression::escape(QString::fromLatin1(amount)))).match(boxes);
        ASSERT_TRUE(m.hasMatch()) << amount;
        // The column starts at 150 mm and is 40 mm wide. With the 10 mm margin that ends at 200
        // mm, less 0.5 mm padding: 199.5 * 72 / 25.4 = about 565.51 points. The different lengths
        // of the amounts must not move this edge.
        EXPECT_NEAR(m.captured(1).toDouble(), 199.5 * 72 / 25.4, 0.05) << amount;
    }
    // a text too long for its box is cut with an ellipsis
    EXPECT_TRUE(text.contains(QStringLiteral("…")));
    // The end of the text must be missing, not merely followed by an ellipsis.
    EXPECT_FALSE(text.contains(QStringLiteral("caseta sa")));
}

// A table page is written to PDF without Qt's engine; its words stand where
// Qt's engine puts them (the same page printed to a PDF printer of the same
// resolution), wrapped and clipped captions and texts included, and its
// fonts are embedded with the map that reads them back as text.
TEST_F(ReportRender, DirectPdfPlacesWordsAsQtsEngineWithEmbeddedFonts) {
    const QString project = file("Rv_Direct.rav");
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"xml(<report-project fontSize="8">
      <page name="Tabel" size="A4" margins="10" connection="RDSCLista" currency="'Lei'">
        <title height="22">
          <text w="60" h="20" wrap="true" frame="true">Un text lung, pe mai multe rânduri: despărțit la spații</text>
          <text x="70" w="60" h="20" wrap="true" align="center" bold="true">Centrat pe rânduri în caseta sa</text>
        </title>
        <table rowHeight="4.5" headerHeight="12">
          <column field="nr_inv" caption="Nr. de inventar" width="14"/>
          <column field="denumire" caption="Denumire" width="50"/>
          <column field="valoare" caption="Valoare de intrare în lei" width="20" format="#,##0.00" sum="true"/>
        </table>
      </page></report-project>)xml");
    f.close();
    ReportProject rv(project);
    rv.setDataConnection(QStringLiteral("RDSCLista"), &lista);
    const RenderInfo info = rv.renderToPdf(QStringLiteral("Tabel"), file("direct.pdf"));
    auto r = rv.createRenderer(QStringLiteral("Tabel"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("qt.pdf"));
    // Both files must use the same resolution, as text positions are rounded to device units and
    // would otherwise drift apart.
    printer.setResolution(600);
    printer.setPageLayout(r->pageLayout());
    printPages(*r, printer);

    // Turns a PDF into one string per word: the text, then left, top, right and bottom in tenths
    // of a point. A word holds no spaces, so splitting the string at spaces later gives exactly
    // five parts.
    const auto words = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        QStringList out;
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
        auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // positions to a tenth of a point
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(m.captured(5))
                       .arg(qRound(m.captured(1).toDouble() * 10))
                       .arg(qRound(m.captured(2).toDouble() * 10))
                       .arg(qRound(m.captured(3).toDouble() * 10))
                       .arg(qRound(m.captured(4).toDouble() * 10));
        }
        return out;
    };
    // Reads the producer entry that pdfinfo shows, or an empty string when the file has none. This
    // tells the two ways of writing a PDF apart.
    const auto producer = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished(60000);
        return QRegularExpression(QStringLiteral("Producer:\\s*(.*)")).match(QString::fromUtf8(p.readAllStandardOutput())).captured(1);
    };
    // Makes sure the reference file did come from Qt's engine; otherwise the comparison could pass
    // by comparing like with like.
    ASSERT_TRUE(producer(file("qt.pdf")).startsWith(QStringLiteral("Qt")));
    EXPECT_TRUE(producer(file("direct.pdf")).isEmpty());  // not through Qt's engine
    const QStringList direct = words(file("direct.pdf")), qt = words(file("qt.pdf"));
    // The comparison should cover a page break and a repeated header as well.
    ASSERT_GE(info.pages, 2);
    // Comparing the files with each other would miss a word lost in both, so the last words of a
    // wrapped text and of a wrapped caption are looked for by name.
    EXPECT_TRUE(direct.join(QLatin1Char('\n')).contains(QStringLiteral("spații")));
    EXPECT_TRUE(direct.join(QLatin1Char('\n')).contains(QStringLiteral("lei")));
    // Stops here when the counts differ, because the loop indexes both lists with the same i.
    ASSERT_EQ(direct.size(), qt.size());
    for (qsizetype i = 0; i < direct.size(); ++i) {
        const QStringList a = direct[i].split(QLatin1Char(' ')), b = qt[i].split(QLatin1Char(' '));
        EXPECT_EQ(a[0], b[0]);
        // Allows a difference of one tenth, because two nearly equal positions can round to
        // different sides: 12.34 gives 123 and 12.36 gives 124.
        for (int k = 1; k <= 4; ++k) EXPECT_NEAR(a[k].toInt(), b[k].toInt(), 1) << direct[i].toStdString() << " / " << qt[i].toStdString();
    }

    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {file("direct.pdf")});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    // pdffonts starts with two heading lines, the column names and a row of dashes, which are
    // skipped.
    const QStringList rows = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(rows.size(), 2);  // regular and bold
    // The pattern follows the columns of pdffonts: type, encoding, embedded, subset and Unicode
    // map. The font must be embedded and have the map; whether it is a subset is left open.
    for (const QString& row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("CID TrueType\\s+Identity-H\\s+yes\\s+\\S+\\s+yes")))) << row.toStdString();
}
