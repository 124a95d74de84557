// A table page (grouped list with sums and the page count) over 10,000 and
// 100,000 rows rendered to PDF: time, pages per second, and
//  - fair baseline: the same pages drawn by hand with QPainter on a
//    QPdfWriter from a bare libpq result of the same rows (page and table
//    headings, group headings and sums, the six cells of every row formatted,
//    the totals, "Pagina x din y"); target at most 1.3 times, at 100,000 rows;
//  - the growth: 100,000 rows at most 11 times the 10,000-row time (linear).
// Environment: KVO_TEST_PGHOST / KVO_TEST_PGPORT (database kvo1),
// KVO_BENCH_KEEP=1 keeps the PDF files in the temporary folder.
#include "common/bench_util.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <libpq-fe.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// The names here are tied to main and kSql: page "Lista" is what renderToPdf asks for, RDSCLista
// and Rpt_filtrat are set on the project by name, and each column field is an alias in kSql. The
// column widths add up to 190 mm, the A4 width less two 10 mm margins. plainPdf repeats these
// heights and widths by hand, so a change here must be made there too, or the two sides no longer
// draw the same pages.
const char* kProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<report-project fontSize="8">
  <page name="Lista" size="A4" margins="10" connection="RDSCLista">
    <pageHeader height="8">
      <text x="0" y="0" w="120" h="5" bold="true">Situația mijloacelor fixe pe grupe</text>
      <param name="Rpt_filtrat" x="150" y="0" w="40" h="5" align="right"/>
    </pageHeader>
    <group field="grupa">
      <header height="6"><expr value="'Grupa ' + grupa" x="0" y="0.5" w="100" h="5" bold="true"/></header>
    </group>
    <table rowHeight="4.5" headerHeight="7" currency="'Lei'">
      <column field="nr_inv" caption="Nr. inv." width="18"/>
      <column field="denumire" caption="Denumire" width="62"/>
      <column field="data_intrare" caption="Data intrării" width="22" format="dd.MM.yyyy"/>
      <column field="valoare" caption="Valoare" width="30" format="#,##0.00" sum="true"/>
      <column field="amortizare" caption="Amortizare" width="28" format="#,##0.00" sum="true"/>
      <column value="valoare - amortizare" caption="Rămas" width="30" format="#,##0.00" sum="true"/>
    </table>
    <pageFooter height="6">
      <pageNumber x="0" y="1" w="190" h="5" align="right" format="Pagina {page} din {pages}"/>
    </pageFooter>
  </page>
</report-project>
)";

// The integer division puts 500 rows in a group: rows 1 to 500 get 0000, row 501 gets 0001, so
// 10,000 rows make 20 groups. The sort keeps each group's rows together, which plainPdf needs
// because it only compares neighbouring rows. It also reads the columns by position, so their
// order matters.
const char* kSql =
    "select 'Grupa ' || lpad(((i - 1) / 500)::text, 4, '0') as grupa, i as nr_inv, "
    "'Mijloc fix numărul ' || i as denumire, date '2020-01-01' + (i % 1500) as data_intrare, "
    "cast(i * 10.25 as numeric(18,2)) as valoare, cast(i * 3.5 as numeric(18,2)) as amortizare "
    "from generate_series(1, %1) as i order by 1, 2";

// The fair baseline: the same list drawn by hand (A4, 10 mm margins, 8 pt),
// laid out first for the page count. Returns the pages.
int plainPdf(PGresult* r, const QString& path) {
    // Millimetres from the top of the paper. Rows start at 10 + 8 + 7 = 25 and must end by 281, so
    // a page without group lines holds 56 rows (ending at 277); a 57th would end at 281.5.
    const double kTop = 10, kBottom = 297 - 10 - 6, kRow = 4.5, kHead = 7, kGroup = 6, kPageHead = 8;
    const double widths[6] = {18, 62, 22, 30, 28, 30};
    const char* captions[6] = {"Nr. inv.", "Denumire", "Data intrării", "Valoare", "Amortizare", "Rămas"};
    const int rows = PQntuples(r);
    // layout: the rows' y on their page, and the group breaks
    auto layout = [&](auto&& onPage, auto&& onHead, auto&& onGroup, auto&& onRow, auto&& onSums) {
        // Starting below the bottom edge makes the first call of room open page 1, headings
        // included, so the first page needs no case of its own.
        double y = kBottom + 1;
        int page = 0;
        // Makes sure h millimetres are free at y, otherwise starts a page and moves y below its
        // column headings. A block that ends exactly on kBottom still fits.
        auto room = [&](double h) {
            if (y + h > kBottom) {
                onPage(++page);
                y = kTop + kPageHead;
                onHead(y);
                y += kHead;
            }
        };
        QByteArray group;
        // Runs one step past the last row, so that the last group gets its sums from the same code
        // as the others. That extra step must not read the result, hence the empty label.
        for (int i = 0; i <= rows; ++i) {
            const bool end = i == rows;
            const QByteArray g = end ? QByteArray() : QByteArray(PQgetvalue(r, i, 0));
            // The sums of the finished group come before the next group's heading, whose callback
            // clears them. With no rows at all this is skipped and only the totals line is laid
            // out.
            if (i > 0 && (end || g != group)) {
                room(kRow);
                onSums(y, false);
                y += kRow;
            }
            if (end) break;
            if (g != group) {
                // Asks for room for the heading and one row together (10.5 mm), so a group heading
                // is never left alone at the foot of a page.
                room(kGroup + kRow);
                onGroup(y, i);
                y += kGroup;
                group = g;
            }
            room(kRow);
            onRow(y, i);
            y += kRow;
        }
        room(kRow);
        onSums(y, true);
        return page;
    };
    auto none = [](auto&&...) {};
    // A first pass that draws nothing, because "din y" on page 1 needs the final count. Both
    // passes agree since every page break is decided inside layout, never in a callback.
    const int pages = layout([](int) {}, none, none, none, none);

    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&pdf);
    // Device dots per millimetre, about 47.2 at 1200 dots per inch; after the scaling all
    // coordinates below are millimetres.
    const double scale = pdf.resolution() / 25.4;
    p.scale(scale, scale);
    QFont font = p.font();
    font.setPointSizeF(8 / scale);  // 8 points once the painter's millimetres are scaled
    QFont bold = font;
    bold.setBold(true);
    p.setFont(font);
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    auto money = [&](double v) { return ro.toString(v, 'f', 2); };
    double groupSum[3] = {0, 0, 0}, total[3] = {0, 0, 0};
    // Text at a point on the base line (no layout per cell); right-aligned
    // cells measured first (the metrics are in the painter's millimetres).
    const QFontMetricsF fmPlain(font, &pdf), fmBold(bold, &pdf);
    // Follows the painter's current font so that cell measures with the matching metrics. Change
    // the font through setBold only, or right-aligned text misses its edge.
    bool isBold = false;
    auto cell = [&](double y, int col, const QString& text, Qt::Alignment a = Qt::AlignLeft) {
        double x = 10;
        for (int c = 0; c < col; ++c) x += widths[c];
        const QFontMetricsF& fm = isBold ? fmBold : fmPlain;
        // Half a millimetre of padding on either side. For column 3, x is 10 + 18 + 62 + 22 = 112,
        // so its amounts end at 112 + 30 - 0.5 = 141.5.
        const double left = a & Qt::AlignRight ? x + widths[col] - 0.5 - fm.horizontalAdvance(text) : x + 0.5;
        p.drawText(QPointF(left, y + (kRow + fm.ascent() - fm.descent()) / 2), text);
    };
    auto setBold = [&](bool on) {
        isBold = on;
        p.setFont(on ? bold : font);
    };
    layout(
        [&](int page) {
            // The writer already has its first page open when painting begins; a newPage for page
            // 1 would leave a blank sheet in front.
            if (page > 1) pdf.newPage();
            setBold(true);
            p.drawText(QRectF(10, kTop, 120, 5), Qt::AlignLeft, QStringLiteral("Situația mijloacelor fixe pe grupe"));
            setBold(false);
            p.drawText(QRectF(160, kTop, 40, 5), Qt::AlignRight, QStringLiteral("(F)"));
            p.drawText(QRectF(10, kBottom + 1, 190, 5), Qt::AlignRight,
                       QStringLiteral("Pagina %1 din %2").arg(page).arg(pages));
        },
        [&](double y) {
            setBold(true);
            for (int c = 0; c < 6; ++c) cell(y, c, QString::fromUtf8(captions[c]), c >= 3 ? Qt::AlignRight : Qt::AlignLeft);
            setBold(false);
            p.drawLine(QPointF(10, y + kHead - 0.5), QPointF(200, y + kHead - 0.5));
        },
        [&](double y, int i) {
            setBold(true);
            p.drawText(QRectF(10, y + 0.5, 100, 5), Qt::AlignLeft, QString::fromUtf8(PQgetvalue(r, i, 0)));
            setBold(false);
            groupSum[0] = groupSum[1] = groupSum[2] = 0;
        },
        [&](double y, int i) {
            const double v = std::strtod(PQgetvalue(r, i, 4), nullptr), a = std::strtod(PQgetvalue(r, i, 5), nullptr);
            const char* d = PQgetvalue(r, i, 3);
            cell(y, 0, QString::fromLatin1(PQgetvalue(r, i, 1)));
            cell(y, 1, QString::fromUtf8(PQgetvalue(r, i, 2)));
            // Relies on dates arriving as yyyy-mm-dd: atoi stops at the dash, so 2020-03-15 read
            // at offsets 0, 5 and 8 gives 2020, 3 and 15.
            cell(y, 2, QDate(std::atoi(d), std::atoi(d + 5), std::atoi(d + 8)).toString(QStringLiteral("dd.MM.yyyy")));
            cell(y, 3, money(v), Qt::AlignRight);
            cell(y, 4, money(a), Qt::AlignRight);
            cell(y, 5, money(v - a), Qt::AlignRight);
            const double add[3] = {v, a, v - a};
            for (int k = 0; k < 3; ++k) groupSum[k] += add[k], total[k] += add[k];
        },
        [&](double y, bool grand) {
            setBold(true);
            const double* s = grand ? total : groupSum;
            for (int k = 0; k < 3; ++k) cell(y, 3 + k, money(s[k]), Qt::AlignRight);
            setBold(false);
        });
    p.end();
    return pages;
}

}  // namespace

// The exit code tells only whether the setup worked: 2 without a named server, 1 when the project
// file or the connection fails. A missed target still ends with 0.
int main(int argc, char** argv) {
    QApplication app(kvo::bench::offscreen(argc), argv);
    if (!kvo::bench::serverNamed()) return 2;
    kvo::db::Connection conn(kvo::bench::settings("kvo1"));

    QTemporaryDir tmp;
    // The presence of the variable decides, not its value, so setting it to 0 keeps the files as
    // well.
    tmp.setAutoRemove(!std::getenv("KVO_BENCH_KEEP"));
    const QString projectFile = tmp.filePath(QStringLiteral("Rv_Bench.rav"));
    {
        // The inner block closes the file, which flushes it to disk before ReportProject opens it
        // by path.
        QFile f(projectFile);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(kProject);
    }

    std::printf("Report engine: table page to PDF (A4, grouped, sums, page count)\n");
    PGconn* bare = PQconnectdb(kvo::bench::conninfo("kvo1").c_str());
    if (PQstatus(bare) != CONNECTION_OK) return 1;
    double times[2] = {0, 0}, plainTimes[2] = {0, 0};
    const int sizes[2] = {10000, 100000};
    for (int i = 0; i < 2; ++i) {
        const int n = sizes[i];
        // The query is opened, and the bare result fetched, before any clock starts, so the
        // timings compare the drawing and not the server's run of the statement. The project is
        // given the query's address, so q is declared first and outlives rv.
        kvo::db::Query q(&conn, QString::fromUtf8(kSql).arg(n));
        q.open();
        kvo::report::ReportProject rv(projectFile);
        rv.setDataConnection(QStringLiteral("RDSCLista"), &q);
        rv.setParam(QStringLiteral("Rpt_filtrat"), QStringLiteral("(F)"));
        const QString pdf = tmp.filePath(QStringLiteral("lista_%1.pdf").arg(n));
        PGresult* r = PQexec(bare, QString::fromUtf8(kSql).arg(n).toUtf8().constData());
        const QString plain = tmp.filePath(QStringLiteral("plain_%1.pdf").arg(n));
        // best of three, alternating
        double best = 1e100, bestPlain = 1e100;
        kvo::report::RenderInfo info;
        int plainPages = 0;
        for (int rep = 0; rep < 3; ++rep) {
            QElapsedTimer t;
            t.start();
            info = rv.renderToPdf(QStringLiteral("Lista"), pdf);
            best = std::min(best, t.nsecsElapsed() / 1e9);
            t.restart();
            plainPages = plainPdf(r, plain);
            bestPlain = std::min(bestPlain, t.nsecsElapsed() / 1e9);
        }
        PQclear(r);
        times[i] = best;
        plainTimes[i] = bestPlain;
        std::printf("  %6d rows: %5d pages in %7.3f s  (%6.0f pages/s, %7.0f rows/s, %.1f MB); drawn by hand %5d pages "
                    "in %7.3f s (%.1f MB)\n",
                    n, info.pages, best, info.pages / best, n / best, QFile(pdf).size() / 1e6, plainPages, bestPlain,
                    QFile(plain).size() / 1e6);
    }
    PQfinish(bare);
    // The times are kept in seconds and passed in milliseconds. The 0 takes the place of the
    // limit, as this comparison has none.
    kvo::bench::printResult("table page to PDF, 100,000 rows (fair: the same pages drawn by hand)",
                                      times[1] * 1000, plainTimes[1] * 1000, 0, 1.3);
    // The 10,000-row time goes in as the baseline. Ten times the rows in strictly linear time
    // gives a ratio of 10, so 11 leaves a tenth of slack: 0.5 s and 5.2 s would give 10.4 and
    // pass.
    kvo::bench::printResult("table page to PDF, growth 100,000 / 10,000 rows (fair: the 10,000-row time)",
                            times[1] * 1000, times[0] * 1000, 0, 11);
    if (!tmp.autoRemove()) std::printf("  files kept in %s\n", qPrintable(tmp.path()));
    return 0;
}
