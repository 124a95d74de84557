// fake_report_service: the fake report web service as a program (demo runs).
//
//   fake_report_service [--port 18090] [--host 127.0.0.1] [--log FILE] [--fault MESSAGE]
//
// Serves until SIGINT or SIGTERM. Every request is written as one JSON line to
// the log file (appended) or, without --log, to standard output. --fault makes
// every answer a SOAP fault with that message; a single request can ask for a
// fault with the report name "FAULT:<message>" and for a nil result with "NIL".
#include "fake_report_service.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: fake_report_service [--port N] [--host ADDR] [--log FILE] [--fault MESSAGE]\n"
                 "  --port   port to listen on (default 18090)\n"
                 "  --host   address to listen on (default 127.0.0.1)\n"
                 "  --log    append one JSON line per request to FILE (default: standard output)\n"
                 "  --fault  answer every request with a SOAP fault carrying MESSAGE\n");
}

}  // namespace

int main(int argc, char** argv) {
    int port = 18090;
    QString host = QStringLiteral("127.0.0.1");
    QString logFile, fault;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "missing value for %s\n", what);
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") {
            port = std::atoi(next("--port"));
        } else if (a == "--host") {
            host = QString::fromLocal8Bit(next("--host"));
        } else if (a == "--log") {
            logFile = QString::fromLocal8Bit(next("--log"));
        } else if (a == "--fault") {
            fault = QString::fromLocal8Bit(next("--fault"));
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }

    // Signals are taken by sigwait() below; server threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::FILE* log = stdout;
    if (!logFile.isEmpty()) {
        log = std::fopen(logFile.toLocal8Bit().constData(), "a");
        if (!log) {
            std::fprintf(stderr, "cannot open log file %s: %s\n", logFile.toLocal8Bit().constData(), std::strerror(errno));
            return 1;
        }
    }

    kvo::fake::FakeReportService service;
    service.setLogStream(log);
    if (!fault.isEmpty()) service.setFault(fault);
    try {
        service.start(port, host);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "fake report service listening on http://%s/JavaReportService/KvoWebReportService\n",
                 service.hostAndPort().toLocal8Bit().constData());

    int sig = 0;
    sigwait(&stopSignals, &sig);
    service.stop();
    service.setLogStream(nullptr);
    if (log != stdout) std::fclose(log);
    return 0;
}
