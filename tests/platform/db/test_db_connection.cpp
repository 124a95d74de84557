// Connections against the real server: types, errors, sessions,
// transactions, COPY, asynchronous execution and cancel.
#include "db_test_util.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <QThread>
#include <arpa/inet.h>
#include <cstdint>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kvo::db;
using kvo::dbtest::settingsFor;

namespace {

// Whether part of the process heap is marked for transparent huge pages
// ("hg" among the VmFlags of a [heap] mapping in /proc/self/smaps).
bool heapMarkedForHugePages() {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    while (std::getline(smaps, line)) {
        if (line.rfind("VmFlags:", 0) == 0) {
            if (inHeap && (line + ' ').find(" hg ") != std::string::npos) return true;
        } else if (line.find('-') < line.find(' ') && line.find(':') > line.find(' ')) {
            inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
        }
    }
    return false;
}

}  // namespace

class ConnectionTest : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        dbs->exec(dbs->company(),
                  "create table t_types(id serial primary key, i int, b bigint, n numeric(20,6), m numeric(18,2), f float8, "
                  "d date, ts timestamp(3), tz timestamptz, t text, v varchar(10), c char(5), ok boolean, bin bytea);"
                  "create table t_copy(a int, b text, c numeric(18,2), d date);"
                  "create table t_lines(rand text);"
                  "create function o_test_calc(pa text, pb integer, out rezultat text, out dublu integer) as "
                  "$$ select pa || '-' || pb, pb * 2 $$ language sql;");
    }
    static void TearDownTestSuite() {
        DbSuiteTest::TearDownTestSuite();
    }
    ConnectionSettings settings() const { return settingsFor(dbs->company()); }
};

TEST_F(ConnectionTest, ConnectsLazilyWithSessionSettings) {
    Connection c(settings());
    EXPECT_FALSE(c.isConnected());
    EXPECT_EQ(c.scalar("show statement_timeout").toString(), "2min");
    EXPECT_TRUE(c.isConnected());
    EXPECT_EQ(c.scalar("show client_encoding").toString(), "UTF8");
    EXPECT_EQ(c.scalar("show standard_conforming_strings").toString(), "on");
    c.close();
    EXPECT_FALSE(c.isConnected());
    EXPECT_EQ(c.scalar("select 1").toInt(), 1);  // reconnects on the next statement
}

TEST_F(ConnectionTest, TypesRoundTripThroughParameters) {
    Connection c(settings());
    const Decimal n = Decimal::fromString(u"12345678901234.123456");
    const Decimal m = Decimal::fromString(u"-9999999999999999.99");
    const QDateTime ts(QDate(2025, 1, 31), QTime(23, 59, 59, 987));
    const QByteArray bin("\x00\x01\xfe\xff", 4);
    Params p{{"i", 42}, {"b", 9000000000LL}, {"n", n}, {"m", m}, {"f", 0.1}, {"d", QDate(2024, 2, 29)},
             {"ts", ts}, {"t", QString::fromUtf8("ăîșțâ ĂÎȘȚÂ 'x'")}, {"v", "abc"}, {"c", "ab"}, {"ok", true}, {"bin", Value::bytes(bin)}};
    EXPECT_EQ(c.exec("insert into t_types(i,b,n,m,f,d,ts,t,v,c,ok,bin) values(:i,:b,:n,:m,:f,:d,:ts,:t,:v,:c,:ok,:bin)", p), 1);
    c.exec("insert into t_types(i) values(null)");
    const Result r = c.select("select i,b,n,m,f,d,ts,t,v,c,ok,bin,tz from t_types order by id");
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.column(0).type, Type::Int32);
    EXPECT_EQ(r.column(1).type, Type::Int64);
    EXPECT_EQ(r.column(2).type, Type::Decimal);
    EXPECT_EQ(r.column(4).type, Type::Double);
    EXPECT_EQ(r.column(6).type, Type::DateTime);
    EXPECT_EQ(r.column(8).maxLength, 10);
    EXPECT_EQ(r.column(9).maxLength, 5);
    EXPECT_EQ(r.value(0, "i").toInt(), 42);
    EXPECT_EQ(r.value(0, "b").toInt64(), 9000000000LL);
    EXPECT_EQ(r.value(0, "n").toDecimal().toString(), "12345678901234.123456");
    EXPECT_EQ(r.value(0, "m").toDecimal().toString(), "-9999999999999999.99");
    EXPECT_EQ(r.value(0, "f").toDouble(), 0.1);
    EXPECT_EQ(r.value(0, "d").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(r.value(0, "ts").toDateTime(), ts);
    EXPECT_EQ(r.value(0, "t").toString(), QString::fromUtf8("ăîșțâ ĂÎȘȚÂ 'x'"));
    EXPECT_EQ(r.value(0, "c").toString(), "ab   ");
    EXPECT_TRUE(r.value(0, "ok").toBool());
    EXPECT_EQ(r.value(0, "bin").toBytes(), bin);
    // Nulls read as empty values.
    for (int col = 1; col < r.columnCount(); ++col) EXPECT_TRUE(r.isNull(1, col)) << col;
    EXPECT_FALSE(r.value(1, "ok").toBool());
    EXPECT_EQ(r.value(1, "t").toString(), "");
    // The sum of numeric(20,6) values is exact.
    c.exec("insert into t_types(n) select 0.000001 from generate_series(1, 1000)");
    EXPECT_EQ(c.scalar("select sum(n) from t_types").toDecimal().toString(), "12345678901234.124456");
    // Without the decimal option numeric comes as double.
    ConnectionSettings grid = settings();
    grid.numericAsDecimal = false;
    Connection g(grid);
    const Value dv = g.scalar("select 12.5::numeric(18,2)");
    EXPECT_EQ(dv.type(), Type::Double);
    EXPECT_EQ(dv.toDouble(), 12.5);
    // Untyped text parameters take the type of their context.
    EXPECT_EQ(c.scalar("select :d + 1", {{"d", QDate(2025, 2, 28)}}).toDate(), QDate(2025, 3, 1));
    EXPECT_EQ(c.scalar("select :t", {{"t", "abc"}}).toString(), "abc");
}

TEST_F(ConnectionTest, ErrorsCarryServerText) {
    Connection c(settings());
    try {
        c.select("select * from tabela_inexistenta");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "42P01");
        EXPECT_TRUE(e.message().contains("relation \"tabela_inexistenta\" does not exist")) << e.message().toStdString();
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
    }
    // The session survives a failed statement.
    EXPECT_EQ(c.scalar("select 2").toInt(), 2);

    // A parameter never assigned is refused before anything is sent.
    Connection fresh(settings());
    try {
        fresh.exec("insert into t_copy(a, b) values(:a, :b)", {{"a", 1}});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Parametrul 'b' nu are valoare.");
    }
    EXPECT_FALSE(fresh.isConnected());

    ConnectionSettings wrong = settings();
    wrong.password = "gresit";
    Connection w(wrong);
    try {
        w.open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionError());
        // one Romanian message, then the server's own text
        EXPECT_TRUE(e.message().startsWith(kvo::db::kConnectionRefused + "\n")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("password authentication failed")) << e.message().toStdString();
    }

    ConnectionSettings down = settings();
    down.port = 1;  // nothing listens there
    down.connectTimeoutSec = 2;
    Connection d(down);
    try {
        d.scalar("select 1");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "08001");
        EXPECT_TRUE(e.message().startsWith(kvo::db::kConnectionRefused + "\n")) << e.message().toStdString();
        EXPECT_GT(e.message().size(), kvo::db::kConnectionRefused.size() + 1);  // the library's reason follows
    }

    // A server that takes the connection and never answers: the connect
    // gives up after its time-out, also when it was begun in the background.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    ConnectionSettings silent = settings();
    silent.port = ntohs(a.sin_port);
    silent.connectTimeoutSec = 2;
    Connection s(silent);
    QElapsedTimer waited;
    waited.start();
    s.connectInBackground();
    try {
        s.open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "08001");
        EXPECT_TRUE(e.message().startsWith(kvo::db::kConnectionRefused + "\n")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("timeout expired")) << e.message().toStdString();
    }
    EXPECT_GE(waited.elapsed(), 1900);
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_FALSE(s.isConnected());
    ::close(listener);
}

TEST_F(ConnectionTest, EachConnectionIsItsOwnSession) {
    Connection a(settings()), b(settings());
    a.exec("create temp table t_sesiune(x int)");
    a.exec("insert into t_sesiune values (1)");
    EXPECT_EQ(a.scalar("select count(*) from t_sesiune").toInt(), 1);
    try {
        b.scalar("select count(*) from t_sesiune");
        FAIL() << "temporary table visible in another session";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "42P01");
    }
    EXPECT_NE(a.scalar("select pg_backend_pid()").toInt(), b.scalar("select pg_backend_pid()").toInt());
}

TEST_F(ConnectionTest, LostSessionIsReopenedOutsideTransactions) {
    Connection a(settings()), killer(settings());
    const int pid = a.scalar("select pg_backend_pid()").toInt();
    killer.exec("select pg_terminate_backend(:p)", {{"p", pid}});
    // The session is really gone (the server ended it, as it does when it
    // is stopped) before the next statement.
    for (int i = 0; i < 500 && killer.scalar("select count(*) from pg_stat_activity where pid = :p", {{"p", pid}}).toInt() > 0; ++i)
        QThread::msleep(10);
    // The first statement after the loss fails with one Romanian message
    // followed by what the server or the library said; the next one runs
    // on a new session.
    try {
        a.scalar("select 1");
        ADD_FAILURE() << "no error on the lost session";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionError()) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(kvo::db::kConnectionLost + "\n")) << e.message().toStdString();
        EXPECT_GT(e.message().size(), kvo::db::kConnectionLost.size() + 1);
    }
    EXPECT_EQ(a.scalar("select 1").toInt(), 1);
    EXPECT_NE(a.scalar("select pg_backend_pid()").toInt(), pid);
}

TEST_F(ConnectionTest, TransactionsAndGuard) {
    Connection c(settings()), other(settings());
    c.exec("delete from t_copy");
    c.begin();
    EXPECT_TRUE(c.inTransaction());
    EXPECT_THROW(c.begin(), DbError);
    c.exec("insert into t_copy(a) values (1)");
    EXPECT_EQ(other.scalar("select count(*) from t_copy").toInt(), 0);
    c.commit();
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(other.scalar("select count(*) from t_copy").toInt(), 1);

    c.begin();
    c.exec("insert into t_copy(a) values (2)");
    c.rollback();
    EXPECT_EQ(other.scalar("select count(*) from t_copy").toInt(), 1);

    // The guard rolls back when an exception leaves the scope.
    try {
        Transaction tx(c);
        c.exec("insert into t_copy(a) values (3)");
        c.exec("insert into t_copy(a) values ('nu e numar')");
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(other.scalar("select count(*) from t_copy").toInt(), 1);

    // Nested guards use savepoints: the inner rollback keeps the outer work.
    {
        Transaction outer(c);
        c.exec("insert into t_copy(a) values (4)");
        {
            Transaction inner(c);
            c.exec("insert into t_copy(a) values (5)");
        }
        outer.commit();
    }
    EXPECT_EQ(other.scalar("select string_agg(a::text, ',' order by a) from t_copy").toString(), "1,4");

    // A commit after a failed statement is reported, not silently rolled back.
    c.begin();
    c.exec("insert into t_copy(a) values (6)");
    EXPECT_THROW(c.exec("select 1/0"), DbError);
    try {
        c.commit();
        FAIL() << "commit of a failed transaction reported success";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "25P02");
    }
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(other.scalar("select count(*) from t_copy").toInt(), 2);

    // A script is all or nothing outside a transaction.
    EXPECT_THROW(c.execScript("insert into t_copy(a) values (7); insert into t_copy(a) values ('x');"), DbError);
    EXPECT_EQ(other.scalar("select count(*) from t_copy where a = 7").toInt(), 0);
    c.execScript("insert into t_copy(a) values (7);\ninsert into t_copy(a) values (8);");
    EXPECT_EQ(other.scalar("select count(*) from t_copy where a in (7, 8)").toInt(), 2);
}

TEST_F(ConnectionTest, CopyLoadsRowsAndWholeLines) {
    Connection c(settings());
    c.exec("delete from t_copy");
    std::vector<std::vector<Value>> rows;
    rows.push_back({1, "tab\there", Decimal::fromString(u"12.34"), QDate(2025, 3, 1)});
    rows.push_back({2, "back\\slash\nnew line", Value(), Value()});
    rows.push_back({Value(), QString::fromUtf8("diacritice ăș"), Decimal(0), QDate(1999, 12, 31)});
    EXPECT_EQ(c.copyIn("t_copy", {"a", "b", "c", "d"}, rows), 3);
    const Result r = c.select("select a, b, c, d from t_copy order by a nulls last");
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.value(0, "b").toString(), "tab\there");
    EXPECT_EQ(r.value(0, "c").toDecimal().toString(), "12.34");
    EXPECT_EQ(r.value(1, "b").toString(), "back\\slash\nnew line");
    EXPECT_TRUE(r.isNull(1, 2));
    EXPECT_TRUE(r.isNull(2, 0));
    EXPECT_EQ(r.value(2, "d").toDate(), QDate(1999, 12, 31));

    const QStringList lines = {"a\tb\tc", "x\\y", "\\N", "", "cr\r"};
    EXPECT_EQ(c.copyInLines("t_lines", "rand", lines), 5);
    const Result l = c.select("select rand from t_lines order by ctid");
    ASSERT_EQ(l.rowCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l.value(i, 0).toString(), lines[i]) << i;

    // A failing copy loads nothing and leaves the connection usable.
    EXPECT_THROW(c.copyIn("t_copy", {"a"}, {{Value("nu e numar")}}), DbError);
    EXPECT_EQ(c.scalar("select count(*) from t_copy").toInt(), 3);
    {
        CopyIn abandoned = c.beginCopy("t_copy", {"a"});
        abandoned.addRow({99});
    }
    EXPECT_EQ(c.scalar("select count(*) from t_copy where a = 99").toInt(), 0);
}

// Text rows sent without a Value per field load what the same rows load as
// Values: the COPY escapes, a dropped zero character, text beyond ASCII
// (a character outside the basic plane too), empty and missing fields as
// NULL, fields past `used` left out; and across the chunks a long load is
// sent in.
TEST_F(ConnectionTest, CopyTextRowsLoadWhatTheSameValuesLoad) {
    Connection c(settings());
    c.exec("create temporary table t_text_a (x text, y text, z text)");
    c.exec("create temporary table t_text_b (x text, y text, z text)");
    const QString nul = QStringLiteral("nul") + QChar(0) + QStringLiteral("inside");
    const QList<QStringList> rows = {
        {"tab\there", "back\\slash\nline\rcr", QString::fromUtf8("diacritice ăș \xF0\x9F\x98\x80")},
        {nul, "", "\\N"},
        {QString::fromUtf8("ă la inceput"), QString(), "x"},
        {"doar unul"},
        {"a", "b", "c", "peste coloane"},
    };
    const qsizetype used[] = {3, 3, 3, 1, 2};  // the last row: its third field is left out
    {
        CopyIn text = c.beginCopy("pg_temp.t_text_a", {"x", "y", "z"});
        for (int i = 0; i < rows.size(); ++i) text.addTextRow(rows[i], used[i], 3);
        for (int i = 0; i < 20000; ++i) text.addTextRow({QString::number(i), "rand\tlung", QString::fromUtf8("ţ")}, 3, 3);
        EXPECT_EQ(text.finish(), rows.size() + 20000);
    }
    {
        CopyIn values = c.beginCopy("pg_temp.t_text_b", {"x", "y", "z"});
        auto value = [](const QStringList& r, qsizetype n, int i) {
            return i < n && i < r.size() && !r[i].isEmpty() ? Value(r[i]) : Value::null();
        };
        for (int i = 0; i < rows.size(); ++i)
            values.addRow({value(rows[i], used[i], 0), value(rows[i], used[i], 1), value(rows[i], used[i], 2)});
        for (int i = 0; i < 20000; ++i) values.addRow({Value(QString::number(i)), Value("rand\tlung"), Value(QString::fromUtf8("ţ"))});
        values.finish();
    }
    const Result a = c.select("select x, y, z from pg_temp.t_text_a order by ctid");
    const Result b = c.select("select x, y, z from pg_temp.t_text_b order by ctid");
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (int r = 0; r < a.rowCount(); ++r)
        for (int f = 0; f < 3; ++f) {
            ASSERT_EQ(a.isNull(r, f), b.isNull(r, f)) << r << "," << f;
            ASSERT_EQ(a.value(r, f).toString(), b.value(r, f).toString()) << r << "," << f;
        }
    EXPECT_EQ(a.value(0, 1).toString(), "back\\slash\nline\rcr");
    EXPECT_EQ(a.value(0, 2).toString(), QString::fromUtf8("diacritice ăș \xF0\x9F\x98\x80"));
    EXPECT_EQ(a.value(1, 0).toString(), "nulinside");
    EXPECT_TRUE(a.isNull(1, 1));
    EXPECT_EQ(a.value(1, 2).toString(), "\\N");
    EXPECT_TRUE(a.isNull(2, 1));
    EXPECT_TRUE(a.isNull(3, 1) && a.isNull(3, 2));
    EXPECT_TRUE(a.isNull(4, 2));
}

// Answers of many megabytes (read into the heap as it grows ahead) come back
// whole, waited for or with the event loop turning; a COPY sent as a
// command is refused and leaves the session usable. Where glibc and the
// kernel's transparent huge pages are there, the heap they were read into
// is marked for huge pages.
TEST_F(ConnectionTest, LargeAnswersArriveWholeAndCopyCommandsAreRefused) {
    Connection c(settings());
    const QString sql = "select g, repeat('x', 40) || g as t, (g * 1.25)::numeric(18,2) as n "
                        "from generate_series(1, 100000) g";
    for (const bool async : {false, true}) {
        const Result r = async ? c.selectAsync(sql) : c.select(sql);
        ASSERT_EQ(r.rowCount(), 100000) << async;
        qint64 sum = 0;
        for (int i = 0; i < r.rowCount(); ++i) sum += r.value(i, 0).toInt64();
        EXPECT_EQ(sum, 100000LL * 100001 / 2) << async;
        EXPECT_EQ(r.value(0, "t").toString(), QString(40, 'x') + "1") << async;
        EXPECT_EQ(r.value(99999, "t").toString(), QString(40, 'x') + "100000") << async;
        EXPECT_EQ(r.value(99999, "n").toDecimal().toString(), "125000.00") << async;
    }
#if defined(__GLIBC__) && defined(__linux__)
    if (std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
        EXPECT_TRUE(heapMarkedForHugePages());
    }
#endif
    EXPECT_THROW(c.exec("copy t_lines from stdin"), DbError);
    EXPECT_EQ(c.scalar("select 7").toInt(), 7);
}

TEST_F(ConnectionTest, FunctionCallsAndCommands) {
    Connection c(settings());
    Params args;
    args.set("pa", "x").set("pb", 21);
    const Result r = c.callFunction("o_test_calc", args);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "rezultat").toString(), "x-21");
    EXPECT_EQ(r.value(0, "dublu").toInt(), 42);
    EXPECT_THROW(c.callFunction("o_x; drop table t_copy", {}), DbError);

    Command cmd(&c, QStringList{"insert into t_lines(rand)", " values(:r)", ";"});
    cmd.params().set("r", "prima");
    EXPECT_EQ(cmd.exec(), 1);
    EXPECT_EQ(cmd.exec(), 1);  // the value keeps its last assignment
    EXPECT_EQ(c.scalar("select count(*) from t_lines where rand = 'prima'").toInt(), 2);
}

TEST_F(ConnectionTest, SentStatementIsCollectedLaterWithItsRowsOrItsError) {
    Connection c(settings());
    c.send("insert into t_lines(rand) select 'trimis' from generate_series(1, :n)", Params().set("n", 3));
    EXPECT_TRUE(c.isBusy());
    EXPECT_THROW(c.scalar("select 1"), DbError);  // refused until collected
    EXPECT_EQ(c.finish(), 3);
    EXPECT_FALSE(c.isBusy());
    EXPECT_EQ(c.scalar("select count(*) from t_lines where rand = 'trimis'").toInt(), 3);
    // The server's error comes with finish(); the connection is usable again.
    c.send("insert into t_lines(rand) select 'x' from no_such_table");
    EXPECT_THROW(c.finish(), DbError);
    EXPECT_THROW(c.finish(), DbError);  // nothing sent any more
    EXPECT_EQ(c.scalar("select 2").toInt(), 2);
    // An unassigned parameter is refused before anything is sent.
    EXPECT_THROW(c.send("select :missing"), DbError);
    EXPECT_FALSE(c.isBusy());
}

TEST_F(ConnectionTest, AsyncKeepsEventLoopTurningAndCanBeCancelled) {
    Connection c(settings());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const Result r = c.selectAsync("select pg_sleep(0.3), 5 as x");
    EXPECT_EQ(r.value(0, "x").toInt(), 5);
    EXPECT_GE(ticks, 5);  // the GUI loop ran while waiting

    QElapsedTimer el;
    el.start();
    QTimer::singleShot(200, [&] {
        EXPECT_TRUE(c.isBusy());
        // Another statement on the same connection is refused meanwhile.
        EXPECT_THROW(c.scalar("select 1"), DbError);
        c.cancel();
    });
    try {
        c.selectAsync("select pg_sleep(20)");
        FAIL() << "not cancelled";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isCancelled()) << e.message().toStdString();
    }
    EXPECT_LT(el.elapsed(), 10000);
    EXPECT_FALSE(c.isBusy());
    EXPECT_EQ(c.scalar("select 3").toInt(), 3);

    // The command time-out stops a statement that runs too long.
    ConnectionSettings s = settings();
    s.commandTimeoutSec = 1;
    Connection t(s);
    try {
        t.exec("select pg_sleep(5)");
        FAIL() << "no time-out";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "57014");
    }
}

// Connecting on a worker thread: several sessions connect side by side, the
// first statement waits for its own; a failed connect is raised there, and
// close() or new settings drop a connect still under way.
TEST_F(ConnectionTest, ConnectsInTheBackgroundSideBySide) {
    Connection a(settings()), b(settings());
    a.connectInBackground();
    b.connectInBackground();
    a.connectInBackground();  // already connecting: nothing more
    EXPECT_FALSE(a.isConnected());
    int connectedSignals = 0;
    QObject::connect(&a, &Connection::connected, [&] { ++connectedSignals; });
    const auto pidA = a.scalar("select pg_backend_pid()").toInt();
    const auto pidB = b.scalar("select pg_backend_pid()").toInt();
    EXPECT_NE(pidA, pidB);
    EXPECT_TRUE(a.isConnected());
    EXPECT_EQ(connectedSignals, 1);  // on the caller's thread, when the session is taken over
    EXPECT_EQ(a.scalar("show standard_conforming_strings").toString(), "on");
    a.connectInBackground();  // connected: nothing happens
    EXPECT_EQ(a.scalar("select pg_backend_pid()").toInt(), pidA);
    a.setSettings(settings());  // the same settings keep the session
    EXPECT_EQ(a.scalar("select pg_backend_pid()").toInt(), pidA);
    Connection f(settings());
    f.connectInBackground();
    f.setSettings(settings());  // ... and a connect under way
    EXPECT_EQ(f.scalar("select 1").toInt(), 1);

    ConnectionSettings wrong = settings();
    wrong.password = QStringLiteral("gresit");
    Connection c(wrong);
    c.connectInBackground();
    try {
        c.scalar("select 1");
        ADD_FAILURE() << "a refused connect was not raised";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionError()) << e.message().toStdString();
        EXPECT_EQ(e.message().indexOf(QStringLiteral("gresit")), -1);
    }
    EXPECT_FALSE(c.isConnected());

    // Dropped by close() and by new settings; the next statement connects anew.
    c.connectInBackground();
    c.close();
    c.setSettings(settings());
    EXPECT_EQ(c.scalar("select 1").toInt(), 1);
    Connection d(wrong);
    d.connectInBackground();
    d.setSettings(settings());
    EXPECT_EQ(d.scalar("select 1").toInt(), 1);
    Connection e(settings());
    e.connectInBackground();  // destroyed while connecting: nothing leaks or crashes

    // Begun on the calling thread, then driven by the worker: the same.
    Connection g(settings()), h(wrong);
    g.connectInBackground(true);
    h.connectInBackground(true);
    EXPECT_EQ(g.scalar("select current_database()").toString(), settings().database);
    try {
        h.scalar("select 1");
        ADD_FAILURE() << "a refused connect begun here was not raised";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionError()) << e.message().toStdString();
    }
    Connection i(settings());
    i.connectInBackground(true);
}

// Statements sent together: their answers in order, each failing on its own
// or, as one transaction, all together; sent ahead of a connect still under
// way; the connection's next statement reads unread answers first.
// The error a batch's answer raises (a test failure when it raises none).
DbError answerError(Batch& batch, int statement) {
    try {
        batch.result(statement);
    } catch (const DbError& e) {
        return e;
    }
    ADD_FAILURE() << "statement " << statement << " raised no error";
    return DbError(QString());
}

TEST_F(ConnectionTest, BatchSendsTogetherAndAnswersInOrder) {
    Connection c(settings());
    c.exec("create temp table t_batch(k int primary key)");
    {
        Batch b(c);
        const int one = b.add("select :x::int + 1 as y", {{"x", 41}});
        const int bad = b.add("select * from tabel_lipsa");
        const int ins = b.add("insert into t_batch values (1)");
        b.send();
        EXPECT_EQ(b.result(one).value(0, "y").toInt(), 42);
        EXPECT_THROW(b.result(bad), DbError);
        EXPECT_EQ(b.result(ins).rowsAffected(), 1);  // not stopped by the failure before it
    }
    EXPECT_EQ(c.scalar("select count(*) from t_batch").toInt(), 1);
    EXPECT_FALSE(c.inTransaction());

    {
        Batch t(c, Batch::Mode::OneTransaction);
        t.add("insert into t_batch values (2)");
        const int dup = t.add("insert into t_batch values (1)");
        const int after = t.add("insert into t_batch values (3)");
        t.send();
        const DbError e = answerError(t, after);
        EXPECT_EQ(e.sqlState(), "23505") << e.message().toStdString();
        EXPECT_THROW(t.result(dup), DbError);
    }
    EXPECT_EQ(c.scalar("select string_agg(k::text, ',' order by k) from t_batch").toString(), "1");
    EXPECT_FALSE(c.inTransaction());
    {
        Batch t(c, Batch::Mode::OneTransaction);
        t.add("insert into t_batch values (2)");
        const int last = t.add("insert into t_batch values (3)");
        EXPECT_EQ(t.result(last).rowsAffected(), 1);  // sent by result() itself
    }
    EXPECT_EQ(c.scalar("select count(*) from t_batch").toInt(), 3);

    // Unread answers are read by the next statement; a missing parameter is
    // refused when the statement is added.
    Batch u(c);
    const int pid = u.add("select pg_backend_pid() as p");
    u.send();
    EXPECT_EQ(c.scalar("select 7").toInt(), 7);
    EXPECT_TRUE(u.answered());
    EXPECT_EQ(u.result(pid).value(0, "p").toInt(), c.scalar("select pg_backend_pid()").toInt());
    // Collected when the answer has arrived: answered() says so without
    // waiting, watching the session's socket meanwhile.
    Batch later(c);
    const int slept = later.add("select pg_sleep(0.3), 5 as n");
    later.send();
    ASSERT_GE(later.socket(), 0);
    EXPECT_FALSE(later.answered());
    QElapsedTimer waited;
    waited.start();
    while (!later.answered() && waited.elapsed() < 10000) {
        pollfd fd{later.socket(), POLLIN, 0};
        ::poll(&fd, 1, 100);
    }
    EXPECT_GE(waited.elapsed(), 200);
    EXPECT_EQ(later.result(slept).value(0, "n").toInt(), 5);
    Batch v(c);
    EXPECT_THROW(v.add("select :lipsa"), DbError);

    // Sent while connecting in the background, and to a connect that fails.
    Connection a(settings());
    a.connectInBackground();
    Batch early(a);
    const int db = early.add("select current_database() as d");
    early.send();
    EXPECT_EQ(early.result(db).value(0, "d").toString(), QString::fromStdString(dbs->company()));
    EXPECT_TRUE(a.isConnected());
    EXPECT_EQ(a.scalar("select 1").toInt(), 1);

    ConnectionSettings wrong = settings();
    wrong.password = QStringLiteral("gresit");
    Connection w(wrong);
    w.connectInBackground();
    Batch refused(w);
    const int r1 = refused.add("select 1");
    refused.send();
    const DbError e = answerError(refused, r1);
    EXPECT_TRUE(e.isConnectionError()) << e.message().toStdString();
    EXPECT_FALSE(w.isConnected());
}
