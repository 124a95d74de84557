#pragma once
// Benchmarks of screens: a fresh copy of the demo company database and the
// data module on it (as the program's start-up makes it).
#include "common/bench_util.h"

#include "core/data/u_dmKvo.h"
#include "core/app/u_frmMenuTavur.h"
#include "core/data/u_globals.h"
#include "core/app/u_startup.h"

#include <QString>
#include <string>

namespace kvo::bench {

// The global dmKvo on the company database `db` of the bench server, with
// nothing read yet.
inline void companyDataModule(const char* db) {
    dmKvo = new TdmKvo();
    dmKvo->setCompanyServer(QString::fromStdString(env("KVO_TEST_PGHOST", "127.0.0.1")),
                            std::atoi(env("KVO_TEST_PGPORT", "5432").c_str()), QString::fromLatin1(db));
}

// The global dmKvo on `db` for operator KVO, with the company and the
// operator read.
inline void operatorDataModule(const std::string& db) {
    kvo::startup::applyCommandLine({QString::fromStdString(env("KVO_TEST_PGHOST", "127.0.0.1")), QString::fromStdString(db),
                                    QStringLiteral("KVO"), QStringLiteral("wyd"),
                                    QString::fromStdString(env("KVO_TEST_PGPORT", "5432"))});
    dmKvo = new TdmKvo();
    kvo::startup::configureConnections(*dmKvo);
    kvo::startup::readOperatorAndCompany(*dmKvo);
}

// The same, with the working period read as well.
inline void startDataModule(const char* db) {
    operatorDataModule(db);
    kvo::menu::readWorkingPeriod(*dmKvo);
}

}  // namespace kvo::bench
