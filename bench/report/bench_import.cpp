// Import of a 200,000-line tab-delimited file into its work table
// (fncPreluareFisierTabDelimited: read, decode, COPY FROM STDIN, one
// transaction) against psql's \copy of the same file in the same run
// (drop, create and load in one transaction too). Target: at most 2 times
// psql's time. Environment: KVO_TEST_PGHOST / KVO_TEST_PGPORT (database kvo1).
#include "core/screens/u_procShared.h"
#include "common/bench_util.h"
#include "platform/db/connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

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

    double ours = 1e100, psql = 1e100;
    for (int rep = 0; rep < 3; ++rep) {
        QElapsedTimer t;
        t.start();
        fncPreluareFisierTabDelimited(file, false, QStringLiteral("tmpBenchImport"), {}, &conn);
        ours = std::min(ours, t.nsecsElapsed() / 1e9);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("vaxrel"));
        p.setProcessEnvironment(env);
        t.restart();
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
        psql = std::min(psql, tp);
    }
    const qint64 n1 = conn.scalar(QStringLiteral("select count(*) from tmpbenchimport")).toInt64();
    const qint64 n2 = conn.scalar(QStringLiteral("select count(*) from tmpbenchpsql")).toInt64();
    conn.exec(QStringLiteral("drop table if exists tmpbenchimport"));
    conn.exec(QStringLiteral("drop table if exists tmpbenchpsql"));
    const double ratio = ours / psql;
    std::printf("Tab-delimited import, %d lines (%.1f MB)\n", kLines, QFile(file).size() / 1e6);
    std::printf("  fncPreluareFisierTabDelimited: %.3f s (%lld rows)\n", ours, static_cast<long long>(n1));
    std::printf("  psql \\copy:                    %.3f s (%lld rows)\n", psql, static_cast<long long>(n2));
    std::printf("  ratio: %.2f (target <= 2)\n", ratio);
    return ratio <= 2 && n1 == kLines && n2 == kLines ? 0 : 1;
}
