// The guard of the shared report-period row data_list: operators who list
// at the same time each read their own period and never wait for each other,
// the views and functions of the database read the period through one place,
// a print through the report service (which reads the row through its own
// connection) keeps the row until the service answers while local reports
// run beside it, and a writer that waits for such a print keeps the windows
// painting, gives up at the bound or when the operator cancels.
#include "core/procedures/u_KvoWebReport.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_filter_procedures.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_periodWaitDialog.h"
#include "core/screens/u_waitCursor.h"

#include "fake_report_service.h"
#include "kvo_dm_fixture.h"
#include "modal_answerer.h"
#include "test_connection.h"
#include "test_db.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/shell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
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

// Report views over the period, as the suite's views read it: the period
// row itself, one row per day of the period, and the period read after a
// pause (a report that takes a while).
const char* kViewSql = R"SQL(
create view view_perioada_raport as
select data_incep, data_sf, data_incep_f, data_sf_f, data_incep_bal, data_sf_bal, moneda_raportare, curs_raportare
  from data_list_curent;
create view view_zile_perioada as
select d::date as zi from data_list_curent l, generate_series(l.data_incep, l.data_sf, interval '1 day') d;
create view view_perioada_lenta as
select p.data_incep, p.data_sf from (select pg_sleep(1.5)) s, view_perioada_raport p;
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
const QString kDemoRow = QStringLiteral("2025-03-01,2025-03-31,2025-03-01,2025-03-31,2025-01-01,2025-03-31,RON,1");

QString datesText(const PeriodDates& d) {
    QStringList parts;
    for (const QDate& date : {d.data_incep, d.data_sf, d.data_incep_f, d.data_sf_f, d.data_incep_bal, d.data_sf_bal})
        parts << date.toString(Qt::ISODate);
    return parts.join(QLatin1Char(','));
}
// The row after the demo row got these dates (currency and rate unchanged).
QString rowWith(const PeriodDates& d) { return datesText(d) + QStringLiteral(",RON,1"); }

// What the other sessions of the database hold on the guard's key.
int advisoryLocks(const std::string& database, const std::function<std::string(const std::string&)>& scalar) {
    return std::stoi(scalar("select count(*) from pg_locks join pg_database d on d.oid = pg_locks.database "
                            "where locktype = 'advisory' and d.datname = '" + database + "'"));
}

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
    static QStringList days(Connection& c) {
        QStringList out;
        const kvo::db::Result r = c.select(QStringLiteral("select zi from view_zile_perioada order by zi"));
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toDate().toString(Qt::ISODate);
        return out;
    }
    static int locks() {
        return advisoryLocks(dbs->company(), [](const std::string& sql) { return dbs->scalar(dbs->company(), sql); });
    }

    // Tries to write the shared row as another operator (own session)
    // waiting at most `waitMs`: the refusal's message, or empty when it wrote.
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

TEST_F(PeriodGuardTest, AReportReadsThePeriodItSetNotTheSharedRow) {
    // What the views read inside writeAndRead, on a shared row that holds
    // the demo period: the columns the report sets, the shared row's for
    // the others; outside the report the shared row again.
    PeriodRow currency;
    currency.moneda_raportare = QStringLiteral("EUR");
    currency.curs_raportare = 4.9752;
    PeriodRow nulls;
    nulls.data_sf_bal = QDate();
    nulls.moneda_raportare = QString();
    PeriodRow quoted;
    quoted.moneda_raportare = QStringLiteral("O'N");
    quoted.curs_raportare = 0.1 + 0.2;  // a rate with every digit
    const struct {
        const char* what;
        PeriodRow row;
        QString read;
    } cases[] = {
        {"six dates", kJanuary, rowWith(kJanuary)},
        {"currency and rate only", currency,
         "2025-03-01,2025-03-31,2025-03-01,2025-03-31,2025-01-01,2025-03-31,EUR,4.9752"},
        {"a null date and an empty currency", nulls,
         "2025-03-01,2025-03-31,2025-03-01,2025-03-31,2025-01-01,,,1"},
        {"a quote and a long rate", quoted,
         "2025-03-01,2025-03-31,2025-03-01,2025-03-31,2025-01-01,2025-03-31,O'N,0.30000000000000004"},
        {"nothing", PeriodRow(), kDemoRow},
    };
    auto c = connect();
    auto other = connect();
    PeriodGuard guard;
    // another operator's service print holds the row: nothing below writes it
    other->exec(QStringLiteral("select pg_advisory_lock(:k)"), {{QStringLiteral("k"), PeriodGuard::kLockKey}});
    for (const auto& k : cases) {
        QString seen;
        guard.writeAndRead(*c, k.row, [&] { seen = viewRow(*c); });
        EXPECT_EQ(seen, k.read) << k.what;
        EXPECT_EQ(viewRow(*c), kDemoRow) << k.what;
        EXPECT_EQ(committedRow(), kDemoRow) << k.what;
    }
    // Two writes in one transaction: the second adds to the first.
    c->begin();
    guard.write(*c, kJanuary);
    guard.write(*c, currency);
    EXPECT_EQ(viewRow(*c), datesText(kJanuary) + QStringLiteral(",EUR,4.9752"));
    c->rollback();
    EXPECT_EQ(viewRow(*c), kDemoRow);
    other->exec(QStringLiteral("select pg_advisory_unlock_all()"));
}

TEST_F(PeriodGuardTest, ReportsWithDifferentPeriodsRunSideBySide) {
    // A reads January through a slow view; B starts February while A is in
    // the middle of that statement and finishes before it: nobody waits, and
    // each reads its own period and its own rows.
    auto a = connect();
    auto b = connect();
    PeriodGuard guardA, guardB;  // two operators, two programs
    std::latch aReading(1);
    std::atomic<bool> bDone{false};
    QString bRow, bError;
    QStringList bDays;
    qint64 bMs = -1;
    std::thread operatorB([&] {
        aReading.wait();
        QThread::msleep(200);  // A's slow statement is running now
        QElapsedTimer t;
        t.start();
        try {
            guardB.writeAndRead(*b, kFebruary, [&] {
                bRow = viewRow(*b);
                bDays = days(*b);
            });
        } catch (const std::exception& e) {
            bError = QString::fromUtf8(e.what());
        }
        bMs = t.elapsed();
        bDone = true;
    });
    QString aSlow, aRow;
    QStringList aDays;
    bool bFinishedWhileAWasReading = false;
    guardA.writeAndRead(*a, kJanuary, [&] {
        aReading.count_down();
        const kvo::db::Result slow = a->select(QStringLiteral("select data_incep, data_sf from view_perioada_lenta"));
        bFinishedWhileAWasReading = bDone;
        aSlow = slow.value(0, 0).toDate().toString(Qt::ISODate) + QLatin1Char(',') +
                slow.value(0, 1).toDate().toString(Qt::ISODate);
        aRow = viewRow(*a);  // after B wrote the shared row
        aDays = days(*a);
    });
    operatorB.join();
    EXPECT_EQ(bError, QString());
    EXPECT_TRUE(bFinishedWhileAWasReading) << "B took " << bMs << " ms";
    EXPECT_EQ(aSlow, QStringLiteral("2025-01-01,2025-01-31"));
    EXPECT_EQ(aRow, rowWith(kJanuary));
    EXPECT_EQ(bRow, rowWith(kFebruary));
    ASSERT_EQ(aDays.size(), 31);
    EXPECT_EQ(aDays.first(), QStringLiteral("2025-01-01"));
    ASSERT_EQ(bDays.size(), 28);
    EXPECT_EQ(bDays.last(), QStringLiteral("2025-02-28"));
    // the shared row holds the period of the last report read, and nothing is held
    EXPECT_EQ(committedRow(), rowWith(kJanuary));
    EXPECT_EQ(locks(), 0);
}

TEST_F(PeriodGuardTest, AServicePrintKeepsTheRowWhileLocalReportsRunBeside) {
    auto s = connect();
    PeriodGuard service;
    QString localSaw, localError, refusal, readerSaw, rowDuringPrint;
    qint64 localMs = -1, waited = 0, readerMs = -1;
    service.writeForService(*s, kMay, [&] {
        // while the service renders: another operator lists on his own ...
        std::thread local([&] {
            auto c = connect();
            PeriodGuard guard;
            QElapsedTimer t;
            t.start();
            try {
                guard.writeAndRead(*c, kJanuary, [&] { localSaw = viewRow(*c); });
            } catch (const std::exception& e) {
                localError = QString::fromUtf8(e.what());
            }
            localMs = t.elapsed();
        });
        local.join();
        // ... a third one would change the shared row: he waits, and is refused at the bound ...
        std::thread third([&] { refusal = otherOperatorWrites(kFebruary, 300, &waited); });
        third.join();
        // ... and a reader of the shared row (the suite's other programs) is not blocked
        std::thread reader([&] {
            auto r = connect();
            QElapsedTimer t;
            t.start();
            readerSaw = r->scalar(rowSql(QStringLiteral("data_list"))).toString();
            readerMs = t.elapsed();
        });
        reader.join();
        rowDuringPrint = committedRow();
    });
    EXPECT_EQ(localError, QString());
    EXPECT_EQ(localSaw, rowWith(kJanuary));
    EXPECT_LT(localMs, 1000);
    EXPECT_EQ(refusal, PeriodBusyError::text());
    EXPECT_GE(waited, 300);
    EXPECT_EQ(readerSaw, rowWith(kMay));
    EXPECT_LT(readerMs, 250);
    EXPECT_EQ(rowDuringPrint, rowWith(kMay));
    EXPECT_EQ(committedRow(), rowWith(kMay));
    // Once the service has answered, the next operator writes at once.
    EXPECT_EQ(locks(), 0);
    EXPECT_EQ(otherOperatorWrites(kFebruary, 0), QString());
    EXPECT_EQ(committedRow(), rowWith(kFebruary));
}

TEST_F(PeriodGuardTest, AWriteInTheCallersTransactionHoldsForThatTransactionOnly) {
    auto c = connect();
    PeriodGuard guard;
    c->begin();
    guard.write(*c, kJanuary);
    EXPECT_TRUE(c->inTransaction());
    EXPECT_EQ(viewRow(*c), rowWith(kJanuary));
    EXPECT_EQ(committedRow(), kDemoRow);
    // nothing is held: another operator writes the shared row meanwhile
    EXPECT_EQ(otherOperatorWrites(kMay, 0), QString());
    EXPECT_EQ(viewRow(*c), rowWith(kJanuary));
    c->commit();
    EXPECT_EQ(viewRow(*c), rowWith(kMay));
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
    EXPECT_EQ(locks(), 0);
    EXPECT_EQ(otherOperatorWrites(kMay, 0), QString());
}

TEST_F(PeriodGuardTest, AFailedReadLeavesTheRowAndHoldsNothing) {
    auto c = connect();
    PeriodGuard guard;
    EXPECT_THROW(guard.writeAndRead(*c, kJanuary, [] { throw kvo::db::DbError(QStringLiteral("raport gresit")); }),
                 kvo::db::DbError);
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(committedRow(), kDemoRow);
    EXPECT_EQ(viewRow(*c), kDemoRow);
    EXPECT_EQ(locks(), 0);
}

TEST_F(PeriodGuardTest, NoViewOrFunctionReadsTheSharedRowDirectly) {
    // The views that depend on the table, and the functions whose text
    // names it, other than the one place: none.
    const std::string sql =
        "select string_agg(name, ', ' order by name) from ("
        " select distinct c.relname::text as name from pg_depend d"
        "  join pg_rewrite r on r.oid = d.objid join pg_class c on c.oid = r.ev_class"
        "  where d.classid = 'pg_rewrite'::regclass and d.refobjid = 'public.data_list'::regclass"
        "    and c.relname <> 'data_list_curent' and c.oid <> 'public.data_list'::regclass"
        " union"
        " select p.proname::text from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        "  where n.nspname = 'public' and p.prosrc ~* '\\mdata_list\\M') x";
    EXPECT_EQ(dbs->scalar(dbs->company(), sql), "");
    // The check finds a view and a function that read the table.
    dbs->exec(dbs->company(),
              "create view view_citire_directa as select data_sf from data_list;"
              "create function o_citire_directa() returns date language sql as $$ select data_sf from data_list $$;");
    EXPECT_EQ(dbs->scalar(dbs->company(), sql), "o_citire_directa, view_citire_directa");
    dbs->exec(dbs->company(), "drop view view_citire_directa; drop function o_citire_directa();");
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
    // Another operator's write of the shared row (own session, own guard):
    // the refusal's message, or empty when it wrote.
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
    static int locks() {
        return advisoryLocks(dbs->company(), [](const std::string& sql) { return dbs->scalar(dbs->company(), sql); });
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

// A window of the operator that counts its paintings.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

TEST_F(PeriodWriters, WritersOfTheSharedRowWaitForAServicePrintReportsDoNot) {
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
        {"a print through the report service", [&] { printJanuary(); }},
    };
    // The other operator prints through the report service: his call holds the row.
    Connection other(kvo::test::settingsFor(dbs->company()));
    PeriodGuard otherGuard;
    otherGuard.writeForService(other, kFebruary, [&] {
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
        // a report builder reads its own period beside the print
        EXPECT_TRUE(dmKvo->CreateSqlComisionar("", false, "", "select data_incep, data_sf from data_list_curent", "",
                                               "", report, QDate(2030, 5, 1), QDate(2030, 5, 31), {}, {}, {}, {}));
    });
    ASSERT_TRUE(report.isActive());
    EXPECT_EQ(report.field(QStringLiteral("data_incep")).asDate(), QDate(2030, 5, 1));
    EXPECT_EQ(report.field(QStringLiteral("data_sf")).asDate(), QDate(2030, 5, 31));
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(shellCalls.isEmpty());
    EXPECT_EQ(committedRow(), rowWith(kFebruary));
}

TEST_F(PeriodWriters, APrintKeepsItsPeriodWhileALocalReportRunsBeside) {
    QString localSaw, localError;
    qint64 localMs = -1;
    service.setRequestHook([&](const kvo::fake::RecordedRequest&) {
        // While the service is rendering: another operator lists February.
        Connection c(kvo::test::settingsFor(dbs->company()));
        PeriodGuard guard;
        QElapsedTimer t;
        t.start();
        try {
            guard.writeAndRead(c, kFebruary, [&] { localSaw = c.scalar(rowSql(QStringLiteral("data_list_curent"))).toString(); });
        } catch (const std::exception& e) {
            localError = QString::fromUtf8(e.what());
        }
        localMs = t.elapsed();
    });
    EXPECT_EQ(printJanuary(), QString());
    ASSERT_EQ(service.requests().size(), 1);
    // the service read January after the local report had run
    EXPECT_EQ(service.requests().at(0).periodRow, rowWith(kJanuary));
    EXPECT_EQ(localError, QString());
    EXPECT_EQ(localSaw, rowWith(kFebruary));
    EXPECT_LT(localMs, 1000);
    EXPECT_EQ(shellCalls.size(), 1);
    // The service has answered: the row is free again.
    EXPECT_EQ(locks(), 0);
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
        EXPECT_EQ(locks(), 0) << f.what;
        EXPECT_EQ(otherOperatorWrites(kFebruary, 0), QString()) << f.what;
        EXPECT_EQ(committedRow(), rowWith(kFebruary)) << f.what;
    }
    EXPECT_TRUE(shellCalls.isEmpty());
}

TEST_F(PeriodWriters, ASecondServicePrintWaitsWithTheWindowPainting) {
    // Another operator's print holds the row (February); this operator's
    // print waits in the dialog while his window keeps painting, then ...
    enum class End { Released, Bound, Cancelled };
    const struct {
        const char* what;
        End end;
        QString error;         // what the print raised
        QString serviceSaw;    // the row the service read, empty: no call
    } cases[] = {
        {"... the other print ends: it proceeds", End::Released, QString(), rowWith(kJanuary)},
        {"... the bound runs out: the message", End::Bound, PeriodBusyError::text(), QString()},
        {"... the operator cancels", End::Cancelled, kvo::PeriodWaitCancelled::text(), QString()},
    };
    for (const auto& k : cases) {
        service.clearRequests();
        dbs->exec(dbs->company(), "update data_list set data_incep = '2025-02-01', data_sf = '2025-02-28', "
                                  "data_incep_f = '2024-02-01', data_sf_f = '2024-02-29', data_incep_bal = "
                                  "'2025-01-01', data_sf_bal = '2025-02-28'");
        Connection other(kvo::test::settingsFor(dbs->company()));
        other.exec(QStringLiteral("select pg_advisory_lock(:k)"), {{QStringLiteral("k"), PeriodGuard::kLockKey}});
        dmKvo->periodGuard().setWaitMs(k.end == End::Bound ? 600 : 20000);

        PaintCounter window;
        window.resize(200, 100);
        window.show();
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, &window, [&] { window.update(); });
        repaint.start(20);
        int paintsBefore = -1;
        bool barShown = false;
        bool hourglassOverDialog = true;
        QElapsedTimer waited;
        kvo::test::ModalAnswerer answer([&](QWidget& w) {
            paintsBefore = window.paints;
            auto* dialog = qobject_cast<kvo::PeriodWaitDialog*>(&w);
            if (!dialog) return;
            QTimer::singleShot(300, dialog, [&, dialog] {
                const QCursor* shown = QApplication::overrideCursor();
                hourglassOverDialog = shown && shown->shape() == Qt::WaitCursor;
                const QWidget* bar = dialog->Panel1->findChild<QWidget*>(QStringLiteral("busyBar"));
                barShown = bar && bar->isVisible();
                if (k.end == End::Released) other.exec(QStringLiteral("select pg_advisory_unlock_all()"));
                if (k.end == End::Cancelled) dialog->btnRenunta->click();
            });
        });
        waited.start();
        QString error;
        bool hourglassBack = false;
        {
            // the print runs under the hourglass, as from the screens
            kvo::screens::WaitCursor busy;
            try {
                printJanuary();
            } catch (const kvo::db::DbError& e) {
                error = e.message();
            }
            const QCursor* shown = QApplication::overrideCursor();
            hourglassBack = shown && shown->shape() == Qt::WaitCursor;
        }
        const qint64 ms = waited.elapsed();
        repaint.stop();
        EXPECT_EQ(answer.shown, QStringList{QStringLiteral("frmAsteptarePerioada")}) << k.what;
        EXPECT_TRUE(barShown) << k.what;
        EXPECT_FALSE(hourglassOverDialog) << k.what << ": the operator needs the arrow to reach \"Renunta\"";
        EXPECT_TRUE(hourglassBack) << k.what << ": the work goes on under the hourglass";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << k.what;
        EXPECT_GE(window.paints - paintsBefore, 5) << k.what << ": the window did not paint while waiting";
        EXPECT_EQ(error, k.error) << k.what;
        if (k.end == End::Bound) {
            EXPECT_GE(ms, 600) << k.what;
        }
        if (k.serviceSaw.isEmpty()) {
            EXPECT_TRUE(service.requests().isEmpty()) << k.what;
        } else {
            ASSERT_EQ(service.requests().size(), 1) << k.what;
            EXPECT_EQ(service.requests().at(0).periodRow, k.serviceSaw) << k.what;
        }
        EXPECT_FALSE(dmKvo->conKvo.inTransaction()) << k.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << k.what;
        other.close();
        EXPECT_EQ(locks(), 0) << k.what;
    }
}
