// Import of a 200,000-line tab-delimited file into its work table
// (fncPreluareFisierTabDelimited: read, decode, COPY FROM STDIN, one
// transaction), in the same run against:
//  - fair baseline: the same file's lines into the same work table through
//    bare libpq in this process (drop, create, COPY FROM STDIN of the file's
//    bytes after its heading, read in chunks of 1 MiB, commit). It used to
//    read the file whole into one buffer first: 20 MB of fresh memory took
//    70 ms of page faults on the shared machine (a chunked read of the same
//    file, 4 ms), work the user's rows do not need; the program no longer
//    does it either;
//  - limit: psql's \copy of the same file (drop, create and load in one
//    transaction too).
// Target: at most 1.3 times the fair baseline. A warm-up round of the three
// (not counted), then 9 rounds in which the program and the baseline take
// turns to go first; each figure is the median of its rounds. Two passes on
// unchanged code measured 1.49 and 1.16 as the best of five in a fixed
// order: a third of a second each, one lucky round of either side decided
// the figure. Environment:
// KVO_TEST_PGHOST / KVO_TEST_PGPORT (database kvo1).
#include "core/screens/u_procShared.h"
#include "common/bench_util.h"
#include "platform/db/connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(kvo::bench::offscreen(argc), argv);
    if (!kvo::bench::serverNamed()) return 2;
    const kvo::db::ConnectionSettings s = kvo::bench::settings("kvo1");
    kvo::db::Connection conn(s);

    const int kLines = 200000;
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("import.txt"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QByteArray buf = "nr_inv\tdenumire\tdata\tvaloare\tgrupa\tloc\tresponsabil\r\n";
        for (int i = 1; i <= kLines; ++i) {
            buf += QStringLiteral("%1\tMijloc fix numărul %1 (ştergător)\t2024-%2-15\t%3.50\t2.1.%4\tSecţia %5\tIon Popescu\r\n")
                       .arg(i)
                       .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                       .arg(i * 7)
                       .arg(i % 30)
                       .arg(i % 9)
                       .toUtf8();
            if (buf.size() > (1 << 20)) {
                f.write(buf);
                buf.clear();
            }
        }
        f.write(buf);
    }
    const QString script = tmp.filePath(QStringLiteral("copy.sql"));
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(QStringLiteral("begin;\ndrop table if exists tmpbenchpsql;\ncreate table tmpbenchpsql(rand text);\n"
                               "\\copy tmpbenchpsql(rand) from '%1' with (format csv, delimiter E'\\x1f', quote E'\\x1e', header true)\n"
                               "commit;\n")
                    .arg(file)
                    .toUtf8());
    }

    PGconn* bare = PQconnectdb(kvo::bench::conninfo("kvo1").c_str());
    if (PQstatus(bare) != CONNECTION_OK) return 1;
    // The fair baseline: the file's bytes after the heading, as they are,
    // read in chunks of 1 MiB into one buffer.
    auto fair = [&] {
        QElapsedTimer t;
        t.start();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) std::exit(1);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        kvo::bench::run(bare, "begin");
        kvo::bench::run(bare, "drop table if exists tmpbenchfair");
        kvo::bench::run(bare, "create table tmpbenchfair(rand text)");
        PGresult* r = PQexec(bare, "copy tmpbenchfair(rand) from stdin with (format csv, delimiter E'\\x1f', quote E'\\x1e')");
        if (PQresultStatus(r) != PGRES_COPY_IN) std::exit(1);
        PQclear(r);
        for (bool first = true;; first = false) {
            const qint64 n = in.read(chunk.data(), chunk.size());
            if (n < 0) std::exit(1);
            if (n == 0) break;
            const qsizetype body = first ? QByteArrayView(chunk.constData(), n).indexOf('\n') + 1 : 0;
            PQputCopyData(bare, chunk.constData() + body, int(n - body));
        }
        PQputCopyEnd(bare, nullptr);
        r = PQgetResult(bare);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            std::exit(1);
        }
        PQclear(r);
        while ((r = PQgetResult(bare))) PQclear(r);
        kvo::bench::run(bare, "commit");
        return t.nsecsElapsed() / 1e9;
    };

    auto program = [&] {
        QElapsedTimer t;
        t.start();
        fncPreluareFisierTabDelimited(file, false, QStringLiteral("tmpBenchImport"), {}, &conn);
        return t.nsecsElapsed() / 1e9;
    };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    constexpr int kRounds = 9;
    std::vector<double> oursAll, psqlAll, fairAll;
    for (int rep = -1; rep < kRounds; ++rep) {  // -1: the warm-up
        double tOurs = 0, tFair = 0;
        if (rep % 2 == 0) {
            tOurs = program();
            tFair = fair();
        } else {
            tFair = fair();
            tOurs = program();
        }
        QElapsedTimer t;

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("vaxrel"));
        p.setProcessEnvironment(env);
        t.start();
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                         QStringLiteral("-h"), s.host, QStringLiteral("-p"), QString::number(s.port),
                                         QStringLiteral("-U"), QStringLiteral("kvo"), QStringLiteral("-d"), QStringLiteral("kvo1"),
                                         QStringLiteral("-f"), script});
        p.waitForFinished(-1);
        const double tp = t.nsecsElapsed() / 1e9;
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "psql failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        if (rep < 0) continue;
        oursAll.push_back(tOurs);
        fairAll.push_back(tFair);
        psqlAll.push_back(tp);
    }
    const double ours = median(oursAll), psql = median(psqlAll), fairMedian = median(fairAll);
    const qint64 n1 = conn.scalar(QStringLiteral("select count(*) from tmpbenchimport")).toInt64();
    const qint64 n2 = conn.scalar(QStringLiteral("select count(*) from tmpbenchpsql")).toInt64();
    const qint64 n3 = conn.scalar(QStringLiteral("select count(*) from tmpbenchfair")).toInt64();
    // The same rows, the same text in them.
    const qint64 differ = conn.scalar(QStringLiteral("select count(*) from (select rand from tmpbenchimport except all "
                                                     "select rand from tmpbenchfair) d")).toInt64();
    conn.exec(QStringLiteral("drop table if exists tmpbenchimport"));
    conn.exec(QStringLiteral("drop table if exists tmpbenchpsql"));
    conn.exec(QStringLiteral("drop table if exists tmpbenchfair"));
    PQfinish(bare);
    std::printf("Tab-delimited import, %d lines (%.1f MB): rows %lld (fair baseline %lld, psql %lld), %lld differ\n",
                kLines, QFile(file).size() / 1e6, static_cast<long long>(n1), static_cast<long long>(n3),
                static_cast<long long>(n2), static_cast<long long>(differ));
    kvo::bench::printResult(
        "tab-delimited import of 200,000 lines (fair: the file's bytes by COPY in this process; limit: psql \\copy)",
        ours * 1000, fairMedian * 1000, psql * 1000, 1.3);
    // A missed target is a figure, not a failure: the program fails on wrong rows only.
    return n1 == kLines && n2 == kLines && n3 == kLines && differ == 0 ? 0 : 1;
}
