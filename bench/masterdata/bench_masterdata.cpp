// Internal orders and the flight-schedule import, on a copy of the demo
// company database (kvo_bench_md) on KVO_TEST_PGHOST / KVO_TEST_PGPORT:
//  1. 100,000 orders, a third of them open: "Cauta" of the orders screen
//     until the grid has shown the rows, against a bare libpq read of the
//     same bound statement (all rows fetched) shown in a plain QTableView
//     and painted (fair baseline) and against the bare read alone (limit),
//     same run; for an empty text with "Comenzile deschise", an empty text
//     with "Toate comenzile" and a selective "Mijloc". Each figure is the
//     median of KVO_BENCH_SEARCH_ROUNDS (default 9) rounds after one
//     warm-up round that is not counted, the program and the fair baseline
//     in turns (which goes first changes from round to round). The best of
//     five rounds, the program always right after the same statement read
//     through the data layer and the baseline after it, moved these figures
//     30-45% between two runs of unchanged code: the first read of a case
//     (its rows' pages, the process's heap growing to hold them) costs up to
//     three times a later one, and on a shared machine the best of one side
//     against the best of the other picks two different moments.
//     Target: at most 1.3 times the fair baseline.
//  2. 50,000 rows x 6 columns: the time and peak memory of reading the
//     .xlsx, and the load of the read sheet (drop, create, COPY, commit, the
//     rows read back for the grid); fair baseline: the same in this process
//     through bare libpq (the same rows, empty cells as NULL, read back);
//     limit: psql's \copy of the same rows from a TSV file into the same
//     table. Target: at most 1.3 times the fair baseline.
// KVO_BENCH_DETAIL=1 also prints, per round, the click (which lets the window
// paint) and the events left after it.
#include "common/bench_dm.h"
#include "common/bench_plain.h"

#include "core/data/u_dmKvo.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/app/u_startup.h"
#include "masterdata/u_frmCom_int.h"
#include "masterdata/u_frmImportCurseAvioaneExcel.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/xlsx_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>
#include <cstdio>
#include <libpq-fe.h>
#include <xlsxwriter.h>

namespace {

using kvo::bench::median;

constexpr const char* kDb = "kvo_bench_md";
const int kRounds = std::atoi(kvo::bench::env("KVO_BENCH_ROUNDS", "5").c_str());
const int kSearchRounds = std::max(1, std::atoi(kvo::bench::env("KVO_BENCH_SEARCH_ROUNDS", "9").c_str()));

using kvo::bench::nowMs;
using kvo::bench::run;

void benchSearch(PGconn* plainConn) {
    TfrmCom_int* f = frmCom_int();
    f->show();
    QApplication::processEvents();
    struct Case {
        const char* label;
        const char* position;
        const char* text;
        bool open;
    };
    const Case cases[] = {{"empty text, open orders", "Inceput", "", true},
                          {"empty text, every order", "Inceput", "", false},
                          {"selective Mijloc", "Mijloc", "4242", true}};
    for (const Case& c : cases) {
        f->cbPozitie->setCurrentText(QString::fromLatin1(c.position));
        f->edCauta->setText(QString::fromLatin1(c.text));
        (c.open ? f->rbDeschise : f->rbToate)->setChecked(true);
        kvo::db::Params params;
        const QString sql = f->searchSql(&params);
        std::vector<double> program, fair, bare, layer;
        int rows = 0;
        // round 0 warms up: its figures are not kept
        for (int i = 0; i <= kSearchRounds; ++i) {
            const double tl = nowMs();
            dmKvo->pgConn.select(sql, params);
            const double tLayer = nowMs() - tl;
            double tProgram = 0, tFair = 0;
            const auto click = [&] {
                const double t0 = nowMs();
                f->btnCautaClick();
                const double tc = nowMs();
                QApplication::processEvents();  // whatever the grid still has to paint
                if (getenv("KVO_BENCH_DETAIL")) std::printf("  click %.1f ms, then %.1f ms\n", tc - t0, nowMs() - tc);
                tProgram = nowMs() - t0;
                rows = f->ds.recordCount();
            };
            const auto plain = [&] { tFair = kvo::bench::bareReadPaintedMs(plainConn, sql, params, f->size()); };
            kvo::bench::inTurn(i, click, plain);
            const double tBare = kvo::bench::bareReadMs(plainConn, sql, params);
            if (i == 0) continue;
            program.push_back(tProgram);
            fair.push_back(tFair);
            bare.push_back(tBare);
            layer.push_back(tLayer);
        }
        std::printf("Cauta, %-26s %6d rows; the statement alone through the data layer %.1f ms\n", c.label, rows,
                    median(layer));
        const std::string name = std::string("internal orders \"Cauta\", ") + c.label +
                                 " (fair: bare read shown in a plain QTableView; limit: the bare read)";
        kvo::bench::printResult(name.c_str(), median(program), median(fair), median(bare), 1.3);
    }
    f->hide();
}

QString writeWorkbook(const QString& file, int rows) {
    lxw_workbook* wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Zboruri");
    const char* header[] = {"zi", "avion", "nrcursa", "ruta", "plecare", "sosire"};
    for (int c = 0; c < 6; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        const std::string day = "2025-" + std::to_string(1 + r % 12 < 10 ? 0 : 1) + std::to_string((1 + r % 12) % 10) +
                                "-" + std::to_string(10 + r % 18);
        worksheet_write_string(ws, lxw_row_t(r), 0, day.c_str(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, r % 2 ? "B737-800" : "A320neo", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 2, 1000 + r, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, ("OTP-" + std::to_string(r % 97)).c_str(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 4, "10:30", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 5, 12.5 + r, nullptr);
    }
    workbook_close(wb);
    return file;
}

void benchImport(const QTemporaryDir& dir) {
    constexpr int kRows = 50000;
    const QString xlsx = writeWorkbook(dir.filePath("zboruri.xlsx"), kRows);
    const long rssBefore = kvo::bench::maxRssKb();
    double bestRead = 1e18;
    kvo::grid::SheetData sheet;
    for (int i = 0; i < kRounds; ++i) {
        const double t0 = nowMs();
        sheet = kvo::grid::readXlsxActiveSheet(xlsx);
        bestRead = std::min(bestRead, nowMs() - t0);
    }
    std::printf("Reading the .xlsx (%d rows x 6): %.1f ms, peak memory %ld KiB (before reading %ld KiB)\n", kRows,
                bestRead, kvo::bench::maxRssKb(), rssBefore);

    // The same rows as a TSV for psql's \copy.
    const QString tsv = dir.filePath("zboruri.tsv");
    {
        QFile f(tsv);
        f.open(QIODevice::WriteOnly);
        for (int r = 1; r < sheet.rows.size(); ++r) {
            QStringList cells = sheet.rows[r].cells;
            while (cells.size() < 6) cells << QString();
            f.write(cells.join(QLatin1Char('\t')).toUtf8() + '\n');
        }
    }
    TfrmImportCurseAvioaneExcel* f = frmImportCurseAvioaneExcel();
    // The server's notices (the drop of a table that is not there) are not
    // sent: the program prints its result lines only.
    const std::string psql = "PGPASSWORD=vaxrel PGOPTIONS='-c client_min_messages=error' psql -q -X -h " + kvo::bench::env("KVO_TEST_PGHOST", "127.0.0.1") + " -p " +
                             kvo::bench::env("KVO_TEST_PGPORT", "5432") + " -U kvo -d " + kDb +
                             " -c 'drop table if exists pg_temp.acurse_avion' "
                             "-c 'create temporary table acurse_avion (zi text, avion text,nrcursa text, ruta text, plecare text, sosire text)' "
                             "-c \"\\copy acurse_avion from '" + tsv.toStdString() + "'\"";
    // The fair baseline: the same rows by COPY through bare libpq, read back.
    PGconn* fairConn = PQconnectdb(kvo::bench::conninfo(kDb).c_str());
    auto fair = [&] {
        const double t0 = nowMs();
        run(fairConn, "begin");
        run(fairConn, "drop table if exists pg_temp.acurse_avion");
        run(fairConn, "create temporary table acurse_avion (zi text, avion text,nrcursa text, ruta text, plecare text, "
                      "sosire text)");
        PGresult* r = PQexec(fairConn, "copy pg_temp.acurse_avion (zi, avion, nrcursa, ruta, plecare, sosire) from stdin");
        if (PQresultStatus(r) != PGRES_COPY_IN) std::exit(1);
        PQclear(r);
        QByteArray buf;
        for (int row = 1; row < sheet.rows.size(); ++row) {
            const QStringList& cells = sheet.rows[row].cells;
            for (int c = 0; c < 6; ++c) {
                if (c) buf += '\t';
                const QString cell = c < cells.size() ? cells[c] : QString();
                if (cell.isEmpty()) buf += "\\N";
                else buf += cell.toUtf8();  // the sheet's cells hold no tab, line break or backslash
            }
            buf += '\n';
            if (buf.size() > 256 * 1024) {
                PQputCopyData(fairConn, buf.constData(), int(buf.size()));
                buf.clear();
            }
        }
        PQputCopyData(fairConn, buf.constData(), int(buf.size()));
        PQputCopyEnd(fairConn, nullptr);
        while ((r = PQgetResult(fairConn))) {
            if (PQresultStatus(r) == PGRES_FATAL_ERROR) {
                std::fprintf(stderr, "%s", PQresultErrorMessage(r));
                std::exit(1);
            }
            PQclear(r);
        }
        run(fairConn, "commit");
        int rows = 0;
        kvo::bench::timedRows(fairConn, "select * from pg_temp.acurse_avion", &rows);
        return nowMs() - t0;
    };
    double best = 1e18, bestPsql = 1e18, bestFair = 1e18;
    for (int i = 0; i < kRounds; ++i) {
        const double t0 = nowMs();
        f->loadSheet(sheet);
        best = std::min(best, nowMs() - t0);
        bestFair = std::min(bestFair, fair());
        const double t1 = nowMs();
        if (std::system(psql.c_str()) != 0) {
            std::fprintf(stderr, "psql failed\n");
            std::exit(1);
        }
        bestPsql = std::min(bestPsql, nowMs() - t1);
    }
    PQfinish(fairConn);
    std::printf("Load of the read sheet: %d rows\n", int(f->ds.recordCount()));
    kvo::bench::printResult("flight-schedule sheet 50,000 x 6 loaded (fair: COPY through bare libpq, read back; limit: "
                            "psql \\copy)",
                            best, bestFair, bestPsql, 1.3);
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvo::bench::serverNamed()) return 1;
    QApplication app(kvo::bench::offscreen(argc), argv);
    PGconn* bare = kvo::bench::connectToCopy(kDb);
    // 100,000 orders: a third open (no end date), the rest ended in 2024.
    run(bare,
        "INSERT INTO com_int (com_int, den_comanda, data_incep, data_sf, tip_com_int, eu_punct_lucru, emitent_com_int) "
        "SELECT 'C' || lpad(g::text, 6, '0'), 'Comanda ' || g || ' ' || md5(g::text), date '2024-01-01' + (g % 300), "
        "       CASE WHEN g % 3 = 0 THEN NULL ELSE date '2024-06-01' + (g % 200) END, 'Proiect', 'Sediu Bucuresti', 'KVO' "
        "  FROM generate_series(1, 100000) g");
    run(bare, "ANALYZE com_int");

    kvo::bench::startDataModule(kDb);

    QTemporaryDir dir;
    benchImport(dir);  // first: its peak memory is not the search's
    benchSearch(bare);

    PQfinish(bare);
    return 0;
}
