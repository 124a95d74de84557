// Baselines of the start-up benchmark: a bare Qt program that opens one
// libpq connection (one query) and one window, then prints "SHOWN".
// Arguments: host port database, or "--window" alone: the window without
// the connection (the floor of any Qt program's start).
#include <libpq-fe.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool windowOnly = argc == 2 && std::string(argv[1]) == "--window";
    if (argc < 4 && !windowOnly) return 2;
    if (!windowOnly) {
    const std::string conninfo = std::string("host=") + argv[1] + " port=" + argv[2] + " dbname=" + argv[3] +
                                 " user=kvo password=vaxrel sslmode=prefer";
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    PQclear(PQexec(conn, "select 1"));
    }
    QLabel window(QStringLiteral("Menu"));
    window.resize(420, 560);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("SHOWN\n");
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}
