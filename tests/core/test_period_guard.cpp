// The guard of the shared report-period row data_list: operators who list
// at the same time each read their own period, a writer waiting past the
// bound is refused and writes nothing, the data module's writers go through
// the guard, and a print through the report service (which reads the row
// through its own connection) keeps the row until the service answers.
#include "core/u_KvoWebReport.h"
#include "core/u_dmKvo.h"
#include "core/u_filter_procedures.h"
#include "core/u_frmProcedures.h"
#include "core/u_globals.h"
#include "core/u_periodGuard.h"

#include "fake_report_service.h"
#include "kvo_dm_fixture.h"
#include "test_connection.h"
#include "test_db.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/shell.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <latch>
#include <memory>
#include <ostream>
#include <thread>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kvo::PeriodBusyError;
using kvo::PeriodDates;
using kvo::PeriodGuard;
using kvo::PeriodRow;
using kvo::db::Connection;

namespace {

// A report view over the period row, as the suite's views read it.
const char* kViewSql = R"SQL(
create view view_perioada_raport as
select data_list.data_incep, data_list.data_sf, data_list.data_incep_f, data_list.data_sf_f,
       data_list.data_incep_bal, data_list.data_sf_bal, data_list.moneda_raportare, data_list.curs_raportare
  from data_list
)SQL";

// The whole row as text, in the form the fake report service records it.
QString rowSql(const QString& from) {
    return QStringLiteral(
               "select concat_ws(',', coalesce(data_incep::text, ''), coalesce(data_sf::text, ''), "
               "coalesce(data_incep_f::text, ''), coalesce(data_sf_f::text, ''), coalesce(data_incep_bal::text, ''), "
               "coalesce(data_sf_bal::text, ''), coalesce(moneda_raportare, ''), coalesce(curs_raportare::text, '')) "
               "from ") +
           from;
}

const PeriodDates kJanuary{QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2024, 1, 1),
                           QDate(2024, 1, 31), QDate(2025, 1, 1), QDate(2025, 12, 31)};
const PeriodDates kFebruary{QDate(2025, 2, 1), QDate(2025, 2, 28), QDate(2024, 2, 1),
                            QDate(2024, 2, 29), QDate(2025, 1, 1), QDate(2025, 2, 28)};
const PeriodDates kMay{QDate(2030, 5, 1), QDate(2030, 5, 31), QDate(2030, 5, 1),
                       QDate(2030, 5, 31), QDate(2030, 1, 1), QDate(2030, 5, 31)};

QString datesText(const PeriodDates& d) {
    QStringList parts;
    for (const QDate& date : {d.data_incep, d.data_sf, d.data_incep_f, d.data_sf_f, d.data_incep_bal, d.data_sf_bal})
        parts << date.toString(Qt::ISODate);
    return parts.join(QLatin1Char(','));
}
// The row after the demo row got these dates (currency and rate unchanged).
QString rowWith(const PeriodDates& d) { return datesText(d) + QStringLiteral(",RON,1"); }

class PeriodGuardTest : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(), kViewSql);
    }
    void SetUp() override { restoreDemoRow(); }

    static void restoreDemoRow() {
        dbs->exec(dbs->company(),
                  "update data_list set data_incep = '2025-03-01', data_sf = '2025-03-31', data_incep_f = "
                  "'2025-03-01', data_sf_f = '2025-03-31', data_incep_bal = '2025-01-01', data_sf_bal = '2025-03-31', "
                  "moneda_raportare = 'RON', curs_raportare = 1");
    }
    static std::unique_ptr<Connection> connect() {
        auto c = std::make_unique<Connection>(kvo::test::settingsFor(dbs->company()));
        c->open();
        return c;
    }
    // The committed row, read by a session of its own.
    static QString committedRow() {
        return QString::fromStdString(dbs->scalar(dbs->company(), rowSql(QStringLiteral("data_list")).toStdString()));
    }
    static QString viewRow(Connection& c) { return c.scalar(rowSql(QStringLiteral("view_perioada_raport"))).toString(); }

    // Tries to write `row` as another operator (own session) waiting at most
    // `waitMs`: the refusal's message, or empty when it wrote.
    static QString otherOperatorWrites(const PeriodRow& row, int waitMs, qint64* waitedMs = nullptr) {
        auto c = connect();
        PeriodGuard guard;
        guard.setWaitMs(waitMs);
        QElapsedTimer timer;
        timer.start();
        QString message;
        try {
            guard.write(*c, row);
        } catch (const PeriodBusyError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
            EXPECT_FALSE(c->inTransaction());
            message = e.message();
        }
        if (waitedMs) *waitedMs = timer.elapsed();
        return message;
    }
};

}  // namespace

TEST_F(PeriodGuardTest, WritesTheFieldsItIsGivenAsBoundValues) {
    PeriodRow currency;
    currency.moneda_raportare = QStringLiteral("EUR");
    currency.curs_raportare = 4.9752;
    PeriodRow end;
    end.data_sf = QDate(2025, 4, 30);
    PeriodRow quoted;
    quoted.moneda_raportare = QStringLiteral("O'N");
    PeriodDates noBalanceEnd{QDate(2025, 3, 1), QDate(2025, 3, 31), QDate(2025, 2, 1),
                             QDate(2025, 2, 28), QDate(2025, 1, 1), QDate()};
    // Applied one after another on the demo row.
    const struct {
        const char* what;
        PeriodRow row;
        QString expected;
    } cases[] = {
        {"six dates, an invalid one as null", noBalanceEnd, "2025-03-01,2025-03-31,2025-02-01,2025-02-28,2025-01-01,,RON,1"},
        {"currency and rate only", currency, "2025-03-01,2025-03-31,2025-02-01,2025-02-28,2025-01-01,,EUR,4.9752"},
        {"one date only", end, "2025-03-01,2025-04-30,2025-02-01,2025-02-28,2025-01-01,,EUR,4.9752"},
        {"a quote in a value", quoted, "2025-03-01,2025-04-30,2025-02-01,2025-02-28,2025-01-01,,O'N,4.9752"},
        {"nothing", PeriodRow(), "2025-03-01,2025-04-30,2025-02-01,2025-02-28,2025-01-01,,O'N,4.9752"},
    };
    auto c = connect();
    PeriodGuard guard;
    for (const auto& k : cases) {
        guard.write(*c, k.row);
        EXPECT_FALSE(c->inTransaction()) << k.what;
        EXPECT_EQ(committedRow(), k.expected) << k.what;
    }
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) from data_list"), "1");
}

TEST_F(PeriodGuardTest, TwoOperatorsListingAtOnceEachReadTheirOwnPeriod) {
    std::latch start(2);
    struct Run {
        QString seen, error;
    } runs[2];
    auto listing = [&](const PeriodDates& period, Run* run) {
        try {
            auto c = connect();
            PeriodGuard guard;  // the default wait outlasts the other's read
            start.arrive_and_wait();
            guard.writeAndRead(*c, period, [&] {
                QThread::msleep(300);  // a report that takes a while to read
                run->seen = viewRow(*c);
            });
        } catch (const std::exception& e) {
            run->error = QString::fromUtf8(e.what());
        }
    };
    std::thread a(listing, kJanuary, &runs[0]);
    std::thread b(listing, kFebruary, &runs[1]);
    a.join();
    b.join();
    EXPECT_EQ(runs[0].error, QString());
    EXPECT_EQ(runs[1].error, QString());
    EXPECT_EQ(runs[0].seen, rowWith(kJanuary));
    EXPECT_EQ(runs[1].seen, rowWith(kFebruary));
    const QString last = committedRow();
    EXPECT_TRUE(last == rowWith(kJanuary) || last == rowWith(kFebruary)) << last.toStdString();
}

TEST_F(PeriodGuardTest, AWriterWaitingPastTheBoundIsRefusedAndWritesNothing) {
    auto c = connect();
    PeriodGuard guard;
    QString refusal, readerSaw;
    qint64 waited = 0, readerMs = -1;
    guard.writeAndRead(*c, kJanuary, [&] {
        // A third operator, on another thread, while this report reads.
        std::thread third([&] { refusal = otherOperatorWrites(kMay, 300, &waited); });
        third.join();
        // An operator who only reads is not blocked and sees the committed row.
        std::thread reader([&] {
            auto r = connect();
            QElapsedTimer timer;
            timer.start();
            readerSaw = viewRow(*r);
            readerMs = timer.elapsed();
        });
        reader.join();
        EXPECT_EQ(viewRow(*c), rowWith(kJanuary));
    });
    EXPECT_EQ(refusal, QStringLiteral("Alt operator scrie in acest moment perioada raportului. Incercati din nou."));
    EXPECT_GE(waited, 300);
    EXPECT_EQ(readerSaw, QStringLiteral("2025-03-01,2025-03-31,2025-03-01,2025-03-31,2025-01-01,2025-03-31,RON,1"));
    EXPECT_LT(readerMs, 250);
    EXPECT_EQ(committedRow(), rowWith(kJanuary));
    // Once the report is read, the next operator writes at once.
    EXPECT_EQ(otherOperatorWrites(kMay, 0), QString());
    EXPECT_EQ(committedRow(), rowWith(kMay));
}

TEST_F(PeriodGuardTest, AWriteInTheCallersTransactionKeepsTheRowUntilItEnds) {
    auto c = connect();
    PeriodGuard guard;
    c->begin();
    guard.write(*c, kJanuary);
    EXPECT_TRUE(c->inTransaction());
    EXPECT_EQ(viewRow(*c), rowWith(kJanuary));
    EXPECT_EQ(otherOperatorWrites(kMay, 100), PeriodBusyError::text());
    c->commit();
    EXPECT_EQ(committedRow(), rowWith(kJanuary));
    EXPECT_EQ(otherOperatorWrites(kMay, 0), QString());
}

TEST_F(PeriodGuardTest, AServicePrintNeedsACommittedRow) {
    // Inside an open transaction the service would not see the row: refused.
    auto c = connect();
    PeriodGuard guard;
    c->begin();
    bool called = false;
    EXPECT_THROW(guard.writeForService(*c, kJanuary, [&] { called = true; }), kvo::db::DbError);
    EXPECT_FALSE(called);
    EXPECT_TRUE(c->inTransaction());
    c->rollback();
    EXPECT_EQ(otherOperatorWrites(kMay, 0), QString());
}

TEST_F(PeriodGuardTest, AFailedReadLeavesTheRowAndFreesIt) {
    auto c = connect();
    PeriodGuard guard;
    EXPECT_THROW(guard.writeAndRead(*c, kJanuary, [] { throw kvo::db::DbError(QStringLiteral("raport gresit")); }),
                 kvo::db::DbError);
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(committedRow(), rowWith(PeriodDates{QDate(2025, 3, 1), QDate(2025, 3, 31), QDate(2025, 3, 1),
                                                  QDate(2025, 3, 31), QDate(2025, 1, 1), QDate(2025, 3, 31)}));
    EXPECT_EQ(otherOperatorWrites(kMay, 0), QString());
}

// ---------------------------------------------------------------- the data module's writers

namespace {

class PeriodWriters : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        dbs->exec(dbs->company(),
                  "update data_list set data_incep = '2025-03-01', data_sf = '2025-03-31', data_incep_f = "
                  "'2025-03-01', data_sf_f = '2025-03-31', data_incep_bal = '2025-01-01', data_sf_bal = '2025-03-31', "
                  "moneda_raportare = 'RON', curs_raportare = 1");
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        service.start();
        service.setPeriodSource(dbs->conninfo(dbs->company()));
        kvo::reportScheme = QStringLiteral("http");
        kvo::reportServerAddress = service.hostAndPort();
    }
    void TearDown() override {
        service.setRequestHook({});
        service.stop();
        qputenv("TMPDIR", oldTmp);
        DmTest::TearDown();
    }

    static QString committedRow() {
        return QString::fromStdString(dbs->scalar(dbs->company(), rowSql(QStringLiteral("data_list")).toStdString()));
    }
    // Another operator's write (own session, own guard): the refusal's
    // message, or empty when it wrote.
    static QString otherOperatorWrites(const PeriodRow& row, int waitMs) {
        Connection c(kvo::test::settingsFor(dbs->company()));
        PeriodGuard guard;
        guard.setWaitMs(waitMs);
        try {
            guard.write(c, row);
        } catch (const PeriodBusyError& e) {
            return e.message();
        }
        return {};
    }
    static int advisoryLocks() {
        return std::stoi(dbs->scalar(dbs->company(), "select count(*) from pg_locks join pg_database d on d.oid = pg_locks.database "
                                           "where locktype = 'advisory' and d.datname = current_database()"));
    }

    QString printJanuary(const QString& report = QStringLiteral("rListaMF")) {
        TfrmProcedures& frm = *frmProcedures();
        return frm.printRaportDataList(kJanuary.data_incep, kJanuary.data_sf, kJanuary.data_incep_f,
                                       kJanuary.data_sf_f, kJanuary.data_incep_bal, kJanuary.data_sf_bal,
                                       QStringLiteral("Lei"), 1.0, QString(), QString(), report, report,
                                       QStringLiteral("Open"), 1);
    }

    QTemporaryDir tmp;
    QByteArray oldTmp;
    kvo::fake::FakeReportService service;
    // The shell opens the PDFs in DmTest's recorder (services.shellCalls).
    QList<kvo::test::FakeServices::ShellCall>& shellCalls = services.shellCalls;
};

}  // namespace

TEST_F(PeriodWriters, EveryWriterIsRefusedWhileAnotherOperatorHoldsTheRow) {
    dmKvo->periodGuard().setWaitMs(200);
    kvo::db::Query report(&dmKvo->conKvo, QStringLiteral("select 1 as previous"));
    const struct {
        const char* what;
        std::function<void()> write;
    } writers[] = {
        {"scrie_data_list",
         [] { dmKvo->scrie_data_list(QDate(2030, 5, 1), QDate(2030, 5, 31), {}, {}, {}, {}); }},
        {"scrie_data_listPg",
         [] { scrie_data_listPg(QDate(2030, 5, 1), QDate(2030, 5, 31), {}, {}, {}, {}); }},
        {"a report builder",
         [&] {
             dmKvo->CreateSqlComisionar("", false, "", "select data_incep from data_list", "", "",
                                        report, QDate(2030, 5, 1), QDate(2030, 5, 31), {}, {}, {}, {});
         }},
        {"a print through the report service", [&] { printJanuary(); }},
    };
    // The other operator lists a long report: its transaction holds the row.
    Connection other(kvo::test::settingsFor(dbs->company()));
    PeriodGuard otherGuard;
    otherGuard.writeAndRead(other, kFebruary, [&] {
        for (const auto& w : writers) {
            try {
                w.write();
                ADD_FAILURE() << w.what << ": not refused";
            } catch (const kvo::db::DbError& e) {
                EXPECT_EQ(e.message(), PeriodBusyError::text()) << w.what;
            }
            EXPECT_FALSE(dmKvo->conKvo.inTransaction()) << w.what;
            EXPECT_FALSE(dmKvo->pgConn.inTransaction()) << w.what;
        }
    });
    EXPECT_FALSE(report.isActive());
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(shellCalls.isEmpty());
    EXPECT_EQ(committedRow(), rowWith(kFebruary));
}

TEST_F(PeriodWriters, APrintReadsItsPeriodWhileAnotherOperatorIsRefused) {
    QString refusal = QStringLiteral("not tried");
    service.setRequestHook([&](const kvo::fake::RecordedRequest&) {
        // While the service is rendering: another operator lists.
        refusal = otherOperatorWrites(kFebruary, 200);
    });
    EXPECT_EQ(printJanuary(), QString());
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().at(0).periodRow, rowWith(kJanuary));
    EXPECT_EQ(refusal, PeriodBusyError::text());
    EXPECT_EQ(shellCalls.size(), 1);
    // The service has answered: the row is free again.
    EXPECT_EQ(advisoryLocks(), 0);
    EXPECT_EQ(otherOperatorWrites(kFebruary, 0), QString());
    EXPECT_EQ(committedRow(), rowWith(kFebruary));
}

TEST_F(PeriodWriters, AnOperatorWhoWaitsWritesOnceTheServiceHasAnswered) {
    std::thread waiter;
    QString result = QStringLiteral("not tried");
    service.setRequestHook([&](const kvo::fake::RecordedRequest&) {
        waiter = std::thread([&] { result = otherOperatorWrites(kFebruary, 10000); });
        QThread::msleep(300);  // the other operator is waiting meanwhile
    });
    EXPECT_EQ(printJanuary(), QString());
    waiter.join();
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().at(0).periodRow, rowWith(kJanuary));
    EXPECT_EQ(result, QString());
    EXPECT_EQ(committedRow(), rowWith(kFebruary));
}

TEST_F(PeriodWriters, TheLockIsReleasedWhenTheServiceCallFails) {
    const struct {
        const char* what;
        std::function<void()> breakService;
    } failures[] = {
        {"a fault of the service", [&] { service.setFault(QStringLiteral("Raport inexistent")); }},
        {"no service listening", [&] { service.stop(); }},
    };
    for (const auto& f : failures) {
        f.breakService();
        EXPECT_ANY_THROW(printJanuary()) << f.what;
        EXPECT_FALSE(dmKvo->conKvo.inTransaction()) << f.what;
        EXPECT_EQ(advisoryLocks(), 0) << f.what;
        EXPECT_EQ(otherOperatorWrites(kFebruary, 0), QString()) << f.what;
        EXPECT_EQ(committedRow(), rowWith(kFebruary)) << f.what;
    }
    EXPECT_TRUE(shellCalls.isEmpty());
}
