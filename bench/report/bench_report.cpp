// A table page (grouped list with sums and the page count) over 10,000 and
// 100,000 rows rendered to PDF: time, pages per second and the growth ratio
// (linear: 100,000 rows at most 11 times the 10,000-row time).
// Environment: KVO_TEST_PGHOST / KVO_TEST_PGPORT (database kvo1),
// KVO_BENCH_KEEP=1 keeps the PDF files in the temporary folder.
#include "common/bench_util.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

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
    <table rowHeight="4.5" headerHeight="7">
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(kvo::bench::offscreen(argc), argv);
    if (!kvo::bench::serverNamed()) return 2;
    kvo::db::Connection conn(kvo::bench::settings("kvo1"));

    QTemporaryDir tmp;
    tmp.setAutoRemove(!std::getenv("KVO_BENCH_KEEP"));
    const QString projectFile = tmp.filePath(QStringLiteral("Rv_Bench.rav"));
    {
        QFile f(projectFile);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(kProject);
    }

    std::printf("Report engine: table page to PDF (A4, grouped, sums, page count)\n");
    double times[2] = {0, 0};
    const int sizes[2] = {10000, 100000};
    for (int i = 0; i < 2; ++i) {
        const int n = sizes[i];
        kvo::db::Query q(&conn, QStringLiteral(
            "select 'Grupa ' || lpad(((i - 1) / 500)::text, 4, '0') as grupa, i as nr_inv, "
            "'Mijloc fix numărul ' || i as denumire, date '2020-01-01' + (i % 1500) as data_intrare, "
            "cast(i * 10.25 as numeric(18,2)) as valoare, cast(i * 3.5 as numeric(18,2)) as amortizare "
            "from generate_series(1, %1) as i order by 1, 2").arg(n));
        q.open();
        kvo::report::ReportProject rv(projectFile);
        rv.setDataConnection(QStringLiteral("RDSCLista"), &q);
        rv.setParam(QStringLiteral("Rpt_filtrat"), QStringLiteral("(F)"));
        const QString pdf = tmp.filePath(QStringLiteral("lista_%1.pdf").arg(n));
        // best of three
        double best = 1e100;
        kvo::report::RenderInfo info;
        for (int rep = 0; rep < 3; ++rep) {
            QElapsedTimer t;
            t.start();
            info = rv.renderToPdf(QStringLiteral("Lista"), pdf);
            best = std::min(best, t.nsecsElapsed() / 1e9);
        }
        times[i] = best;
        std::printf("  %6d rows: %5d pages in %7.3f s  (%6.0f pages/s, %7.0f rows/s, %.1f MB)\n", n, info.pages, best,
                    info.pages / best, n / best, QFile(pdf).size() / 1e6);
    }
    const double ratio = times[1] / times[0];
    std::printf("  100,000 / 10,000 rows time ratio: %.2f (target <= 11)\n", ratio);
    if (!tmp.autoRemove()) std::printf("  files kept in %s\n", qPrintable(tmp.path()));
    return ratio <= 11 ? 0 : 1;
}
