#pragma once
// Benchmarks of screens: a fresh copy of the demo company database and the
// data module on it (as the program's start-up makes it).
#include "common/bench_util.h"

#include "core/u_dmKvo.h"
#include "core/u_frmMenuTavur.h"
#include "core/u_globals.h"
#include "core/u_startup.h"

#include <QString>

namespace kvo::bench {

// Drops and makes `db` as a copy of kvo1, and returns a bare libpq
// connection to it; exits on an error.
inline PGconn* connectToCopy(const char* db) {
    PGconn* admin = PQconnectdb(conninfo("postgres").c_str());
    if (PQstatus(admin) != CONNECTION_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(admin));
        std::exit(1);
    }
    run(admin, ("DROP DATABASE IF EXISTS " + std::string(db) + " WITH (FORCE)").c_str());
    run(admin, ("CREATE DATABASE " + std::string(db) + " TEMPLATE kvo1").c_str());
    PQfinish(admin);
    PGconn* bare = PQconnectdb(conninfo(db).c_str());
    if (PQstatus(bare) != CONNECTION_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(bare));
        std::exit(1);
    }
    return bare;
}

// The global dmKvo on `db` for operator KVO, with the company, the operator
// and the working period read.
inline void startDataModule(const char* db) {
    kvo::startup::applyCommandLine({QString::fromStdString(env("KVO_TEST_PGHOST", "127.0.0.1")), QString::fromLatin1(db),
                                    QStringLiteral("KVO"), QStringLiteral("wyd"),
                                    QString::fromStdString(env("KVO_TEST_PGPORT", "5432"))});
    dmKvo = new TdmKvo();
    kvo::startup::configureConnections(*dmKvo);
    kvo::startup::readOperatorAndCompany(*dmKvo);
    kvo::menu::readWorkingPeriod(*dmKvo);
}

}  // namespace kvo::bench
