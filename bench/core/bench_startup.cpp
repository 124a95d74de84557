// Start-up benchmark: from process start to the menu window shown, for the
// program's start-up (run here as a child process with the same code path
// as main()), alternating, in the same run. Fair baseline: a bare Qt program
// opening one window and one libpq connection with one query (less than the
// menu window and its reads, so a strict baseline); limit: the bare Qt
// window alone. Target: at most 1.3 times the fair baseline.
//
// Needs the demo databases on KVO_TEST_PGHOST / KVO_TEST_PGPORT (scripts/bench.sh).
#include "core/app/u_application.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/app/u_startup.h"
#include "common/bench_util.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kvo::bench::median;

// Child mode: what main() does, then "SHOWN" once the menu window is up.
int runProgram(int argc, char** argv) {
    QStringList early;
    for (int i = 2; i < argc; ++i) early << QString::fromLocal8Bit(argv[i]);
    const QString instance = QStringLiteral("Tavur_bench_%1").arg(QCoreApplication::applicationPid());
    kvo::startup::beginEarly(early, instance);
    KvoApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments().mid(2);
    if (!kvo::startup::start(args, instance)) return 1;
    QTimer::singleShot(0, [] {
        std::printf("SHOWN\n");
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}

// Milliseconds from starting the process to its "SHOWN" line.
double timeChild(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        std::exit(1);
    }
    QByteArray out;
    while (!out.contains("SHOWN")) {
        if (!p.waitForReadyRead(30000)) {
            std::fprintf(stderr, "%s did not show its window: %s\n", qPrintable(program), out.constData());
            std::exit(1);
        }
        out += p.readAllStandardOutput();
    }
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    p.waitForFinished(10000);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--program") return runProgram(argc, argv);

    QCoreApplication app(argc, argv);
    const QString host = qEnvironmentVariable("KVO_TEST_PGHOST");
    const QString port = qEnvironmentVariable("KVO_TEST_PGPORT");
    if (host.isEmpty() || port.isEmpty()) {
        std::fprintf(stderr, "KVO_TEST_PGHOST / KVO_TEST_PGPORT are not set: run through scripts/bench.sh\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString dir = QCoreApplication::applicationDirPath();
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = dir + QStringLiteral("/startup_bare_baseline");
    const int runs = qEnvironmentVariableIntValue("KVO_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("KVO_BENCH_RUNS") : 15;

    // One warm-up of each (page cache, server caches).
    timeChild(bare, {host, port, "kvo1"});
    timeChild(self, {"--program", host, "kvo1", "KVO", "wyd", port});
    std::vector<double> baseline, window, program;
    for (int i = 0; i < runs; ++i) {
        baseline.push_back(timeChild(bare, {host, port, "kvo1"}));
        window.push_back(timeChild(bare, {"--window"}));
        program.push_back(timeChild(self, {"--program", host, "kvo1", "KVO", "wyd", port}));
    }
    const double b = median(baseline), w = median(window), p = median(program);
    std::printf("start-up to menu shown (median of %d, offscreen platform)\n", runs);
    kvo::bench::printResult("start-up to menu shown (fair: bare Qt window + one libpq connection; limit: the window alone)",
                            p, b, w, 1.3);
    return 0;
}
