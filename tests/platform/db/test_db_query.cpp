// Datasets against the real server: fields, navigation, locate and
// bookmarks, updates by key and by ctid, events, master-detail, the client
// filter and the item model.
#include "db_test_util.h"
#include "platform/db/dataset_model.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kvo::db;
using kvo::dbtest::settingsFor;

// Runs datasets on a live PostgreSQL connection and checks what they write by reading the tables
// back through dbs, not through the dataset under test. The tables are made once for the suite,
// while SetUp refills t_part and t_det and opens a new Connection before each test, so a test may
// change rows freely and still count on fixed starting data. The Query objects are locals holding
// the raw pointer from conn, so they are destroyed before the fixture releases the connection. The
// seeded rows, in key order A1, A2, B1, C1, are the row numbers 1 to 4 that the expectations use.
class QueryTest : public kvo::test::DbSuiteTest {
protected:
    // Being static, this hides the base function of the same name, so the base must be called by
    // hand, and first, because the next statement already uses dbs.
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        // t_part has a two-column key plus two columns the server fills by itself (activ by its
        // default, nr by its sequence), which gives the insert tests something to read back.
        dbs->exec(dbs->company(),
                  "create table t_part(cod varchar(10) not null, sub varchar(10) not null, den varchar(20) not null,"
                  " suma numeric(18,2), activ boolean default true, nr serial, data date,"
                  " primary key (cod, sub));"
                  "create table t_det(id serial primary key, cod varchar(10) not null, txt varchar(30));"
                  "create table t_m(id int primary key, nume varchar(50));"
                  "create table t_l(id int, lang varchar(15), nume varchar(50));");
    }
    static void TearDownTestSuite() {
        DbSuiteTest::TearDownTestSuite();
    }
    // "restart identity" sets the sequences back, so the four parts get nr 1 to 4 and the next
    // insert takes 5, while t_det gets ids 1 (a1), 2 (a2) and 3 (b1). Tests depend on these
    // numbers. The rows also carry a null sum, a null date, a null Boolean and a quote inside a
    // text.
    void SetUp() override {
        dbs->exec(dbs->company(),
                  "truncate t_part, t_det restart identity;"
                  "insert into t_part(cod, sub, den, suma, activ, data) values"
                  " ('A', '1', 'Alfa', 10.50, true, '2025-01-15'),"
                  " ('A', '2', 'Alfa doi', null, false, null),"
                  " ('B', '1', 'Beta O''Neil', 200.00, true, '2025-02-01'),"
                  " ('C', '1', 'gama', -3.25, null, '2024-12-31');"
                  "insert into t_det(cod, txt) values ('A', 'a1'), ('A', 'a2'), ('B', 'b1');");
        conn = std::make_unique<Connection>(settingsFor(dbs->company()));
    }
    std::string company() const { return dbs->company(); }
    std::unique_ptr<Connection> conn;
};

TEST_F(QueryTest, FieldsNavigationAndNulls) {
    Query q(conn.get(), QStringList{"select cod, sub, den, suma, activ, data,", " cod as id, sub as id, den as id", "from t_part order by cod, sub"});
    q.open();
    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(q.recordCount(), 4);
    // Three columns are all called id: the first keeps the name and the repeats get _1 and _2.
    // id_2 is therefore "den as id", which the next line reads as "Alfa" under another letter
    // case.
    EXPECT_EQ(q.fieldNames(), QStringList({"cod", "sub", "den", "suma", "activ", "data", "id", "id_1", "id_2"}));
    EXPECT_EQ(q.field("ID_2").asString(), "Alfa");
    EXPECT_EQ(q.fieldByIndex(2).name(), "den");
    // The two lookups differ on an unknown name: findField returns an invalid field to test, field
    // throws with the name in the message.
    EXPECT_FALSE(q.findField("nu_exista").isValid());
    try {
        q.field("nu_exista");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Campul 'nu_exista' nu a fost gasit.");
    }
    // The limit comes from the varchar(20) of the table column.
    EXPECT_EQ(q.field("den").maxLength(), 20);
    QStringList seen;
    int scrolls = 0;
    q.onAfterScroll = [&](Query&) { ++scrolls; };
    q.first();
    EXPECT_TRUE(q.bof());
    while (!q.eof()) {
        seen << q.field("cod").asString() + q.field("sub").asString();
        q.next();
    }
    EXPECT_EQ(seen, QStringList({"A1", "A2", "B1", "C1"}));
    EXPECT_EQ(scrolls, 4);  // first + three moves
    // The last next() found no row to go to: it turned eof on but left the cursor on row 4 and
    // raised no scroll event.
    EXPECT_EQ(q.recNo(), 4);
    q.setRecNo(2);
    // A null has a fixed reading in each type: empty text, zero, an invalid date, false. isNull is
    // what tells it from a real value: A2's activ below is a stored false, while C1's, after
    // last(), is null and reads the same.
    EXPECT_TRUE(q.field("suma").isNull());
    EXPECT_EQ(q.field("suma").asString(), "");
    EXPECT_EQ(q.field("suma").asDecimal(), Decimal(0));
    EXPECT_FALSE(q.field("data").asDate().isValid());
    EXPECT_FALSE(q.field("activ").asBool());
    q.last();
    // last() turns eof on at once, although the cursor stands on a readable row.
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.field("activ").isNull());
    EXPECT_FALSE(q.field("activ").asBool());
    EXPECT_EQ(q.field("suma").asDecimal().toString(), "-3.25");
    q.prior();
    EXPECT_EQ(q.field("den").asString(), "Beta O'Neil");
    EXPECT_EQ(q.field("data").asDate(), QDate(2025, 2, 1));
    EXPECT_EQ(q.field("suma").asDouble(), 200.0);
    // The return value is the distance really moved: from row 3 only two steps back are possible,
    // so -10 gives -2 and bof is set.
    EXPECT_EQ(q.moveBy(-10), -2);
    EXPECT_TRUE(q.bof());
    q.close();
    EXPECT_FALSE(q.isActive());
    // A closed dataset reports eof, so a "while not eof" loop ends at once, but asking it for a
    // field throws.
    EXPECT_TRUE(q.eof());
    EXPECT_THROW(q.field("cod"), DbError);

    // Swapping the text and reopening; parameters keep their last value.
    q.setSql("select den from t_part where cod = :cod order by sub");
    q.params().set("cod", "A");
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    q.close();
    // No parameter is set between close and open, so the two rows show that cod is still "A".
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    Query empty(conn.get(), "select * from t_part where false");
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    // An open dataset without rows still knows its fields and they read as null, unlike a closed
    // one, which throws.
    EXPECT_TRUE(empty.field("den").isNull());
}

// Typed reads of every row against the values the server means, on the
// short forms and on the ones that take the long way (19 digits, years past
// 9999 or before Christ, non-ASCII and long texts, nulls).
TEST_F(QueryTest, TypedReadsGiveTheServerValuesAndHeldTextsKeepTheirOwn) {
    // The smallest int8 is written as a quoted text with a cast because the minus sign is applied
    // after the cast, and the bare positive number would not fit. The numerics have no declared
    // scale, so each keeps its own digits: 1000 stays "1000" and 0.00 stays "0.00".
    Query q(conn.get(),
            "select i, n, d, t, b from (values"
            " (1, '-9223372036854775808'::int8, -0.05::numeric, date '1969-12-31', 'abc', true),"
            " (2, -42, 12345678901234567890.123456, date '12345-06-07', 'de', false),"
            " (3, 123456789012345678, 1000, date '0044-03-15 BC', '', null),"
            " (4, null, null, null, null, null),"
            " (5, 0, -7.10, date '2000-02-29', 'un text mai lung de opt litere', true),"
            " (6, 7, 0.00, date '0001-01-01', 'Ţară', false)) v(k, i, n, d, t, b) order by k");
    q.open();
    // isNull speaks for column i only. The third row has a null Boolean with isNull false, and its
    // expected b is simply the false that a null reads as.
    struct Row {
        qint64 i;
        const char* n;
        QDate d;
        QString t;
        bool b;
        bool isNull;
    };
    // QDate has no year zero and counts years before Christ as negative, so 44 BC is year -44. The
    // all-null row expects the default of each type.
    const Row rows[] = {
        {std::numeric_limits<qint64>::min(), "-0.05", QDate(1969, 12, 31), "abc", true, false},
        {-42, "12345678901234567890.123456", QDate(12345, 6, 7), "de", false, false},
        {123456789012345678, "1000", QDate(-44, 3, 15), "", false, false},
        {0, "0", QDate(), "", false, true},
        {0, "-7.10", QDate(2000, 2, 29), "un text mai lung de opt litere", true, false},
        {7, "0.00", QDate(1, 1, 1), QString::fromUtf8("Ţară"), false, false},
    };
    // The fields are fetched once and then read on every row, in both passes: a Field follows the
    // dataset's cursor and is not tied to the row on which it was taken.
    const Field fi = q.field("i"), fn = q.field("n"), fd = q.field("d"), ft = q.field("t"), fb = q.field("b");
    // The rows as read, then through a client view that keeps them all (read
    // the long way): the same values.
    for (const bool viewed : {false, true}) {
        if (viewed) {
            q.setFilterPredicate([](const Query&, int) { return true; });
            q.setFiltered(true);
        }
        QStringList held;
        int k = 0;
        for (q.first(); !q.eof(); q.next(), ++k) {
            const Row& r = rows[k];
            EXPECT_EQ(fi.isNull(), r.isNull) << k << viewed;
            EXPECT_EQ(fi.asInt64(), r.i) << k << viewed;
            EXPECT_EQ(fi.asDecimal(), Decimal(static_cast<long long>(r.i))) << k << viewed;
            EXPECT_EQ(fn.asDecimal().toString(), r.n) << k << viewed;
            EXPECT_EQ(fd.asDate(), r.d) << k << viewed;
            EXPECT_EQ(fb.asBool(), r.b) << k << viewed;
            EXPECT_EQ(ft.asString(), r.t) << k << viewed;  // dropped at once: the next one may reuse its buffer
            held << ft.asString();                         // kept: later rows must not write into it
        }
        // Without this count a dataset that yielded no rows would pass, since the checks sit
        // inside the loop.
        ASSERT_EQ(k, 6);
        // Compared only after the cursor has gone over all the rows, so a text overwritten by a
        // later read would show here.
        for (int j = 0; j < k; ++j) EXPECT_EQ(held[j], rows[j].t) << j << viewed;
    }
}

TEST_F(QueryTest, LocateBookmarksAndRefresh) {
    Query q(conn.get(), "select * from t_part order by cod, sub");
    q.setKeyFields({"cod", "sub"});
    q.open();
    EXPECT_TRUE(q.locate({"cod", "sub"}, {"B", "1"}));
    EXPECT_EQ(q.recNo(), 3);
    // Without options the match is exact in letter case, so "alfa" does not find "Alfa".
    EXPECT_FALSE(q.locate("den", "alfa"));
    EXPECT_EQ(q.recNo(), 3);  // stays on a miss
    // The first option ignores letter case. The second, set in the next search, also accepts the
    // start of a value, so "BETA" finds "Beta O'Neil".
    EXPECT_TRUE(q.locate("den", "alfa", {true, false}));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_TRUE(q.locate("den", "BETA", {true, true}));
    EXPECT_EQ(q.recNo(), 3);
    // Numbers match by value, not by text: 10.5 finds the stored 10.50.
    EXPECT_TRUE(q.locate("suma", Decimal::fromString(u"10.5")));
    EXPECT_EQ(q.recNo(), 1);
    // A null value finds the row whose field is null, which an SQL equality would not do.
    EXPECT_TRUE(q.locate("suma", Value()));
    EXPECT_EQ(q.recNo(), 2);
    // A text is accepted for a date column and matched against the date.
    EXPECT_TRUE(q.locate("data", "2024-12-31"));
    EXPECT_EQ(q.recNo(), 4);

    q.setRecNo(3);
    const Bookmark b = q.bookmark();
    q.first();
    EXPECT_TRUE(q.gotoBookmark(b));
    EXPECT_EQ(q.field("cod").asString(), "B");

    // Refresh finds the current row again by its key, although it moved.
    dbs->exec(company(), "insert into t_part(cod, sub, den) values ('0', '0', 'primul'); update t_part set den = 'Beta nou' where cod = 'B'");
    // The new row 0/0 sorts ahead of A1, so B1 goes from row 3 to row 4. The key fields set before
    // opening are what lets the dataset find it there instead of staying on a row number.
    q.refresh();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.field("cod").asString(), "B");
    EXPECT_EQ(q.field("den").asString(), "Beta nou");
    EXPECT_EQ(q.recNo(), 4);
}

TEST_F(QueryTest, UpdatesByCompositeAndEditedKey) {
    Query q(conn.get(), "select p.*, 'calculat' as extra from t_part p order by cod, sub");
    // The query also returns "extra", which t_part does not have. Posting must work all the same,
    // and the computed value must still be there afterwards.
    q.setUpdateTable("t_part");
    q.setKeyFields({"cod", "sub"});
    q.open();
    ASSERT_TRUE(q.locate({"cod", "sub"}, {"A", "2"}));
    // Edit the key itself: the UPDATE matches the original key values.
    q.edit();
    EXPECT_EQ(q.state(), DatasetState::Edit);
    q.field("sub").setValue("9");
    q.field("den").setValue("Alfa noua");
    q.field("suma").setValue("12.345");
    // While the row is being edited the old value stays "2" beside the new "9". A statement
    // looking for the new key would find no row to update.
    EXPECT_EQ(q.field("sub").oldValue().toString(), "2");
    q.post();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    // The column is numeric(18,2), so the server stores 12.345 as 12.35.
    EXPECT_EQ(dbs->scalar(company(), "select den || '|' || suma from t_part where cod = 'A' and sub = '9'"), "Alfa noua|12.35");
    // Together with the read above this shows that the row was renamed and not copied under the
    // new key.
    EXPECT_EQ(dbs->scalar(company(), "select count(*) from t_part where cod = 'A' and sub = '2'"), "0");
    // The row was read back (the server rounded the numeric).
    EXPECT_EQ(q.field("suma").asString(), "12.35");
    EXPECT_EQ(q.field("extra").asString(), "calculat");
    // A second edit matches the new key.
    q.edit();
    q.field("den").setValue("a treia");
    q.post();
    EXPECT_EQ(dbs->scalar(company(), "select den from t_part where cod = 'A' and sub = '9'"), "a treia");

    // Insert reads defaults back with RETURNING.
    q.append();
    EXPECT_EQ(q.state(), DatasetState::Insert);
    // The new row counts as soon as it is appended, before anything reaches the server: four rows
    // exist, so it is number 5.
    EXPECT_EQ(q.recNo(), 5);
    q.field("cod").setValue("D");
    q.field("sub").setValue("1");
    q.field("den").setValue("Delta");
    q.post();
    EXPECT_EQ(q.recordCount(), 5);
    // Neither activ nor nr was given a value here: true is the column default and 5 is the next
    // number of the sequence after the four seeded rows.
    EXPECT_TRUE(q.field("activ").asBool());
    EXPECT_EQ(q.field("nr").asInt(), 5);
    EXPECT_EQ(dbs->scalar(company(), "select nr from t_part where cod = 'D'"), "5");

    // Delete by the original key.
    ASSERT_TRUE(q.locate("cod", "C"));
    q.remove();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(dbs->scalar(company(), "select count(*) from t_part where cod = 'C'"), "0");

    // A row changed by someone else meanwhile is reported, not overwritten.
    ASSERT_TRUE(q.locate("cod", "B"));
    dbs->exec(company(), "update t_part set sub = 'X' where cod = 'B'");
    // The key in memory is still B/1 but the server row is now B/X, so the statement matches no
    // row. post throws and stays in Edit with the typed values kept. After the cancel, remove
    // fails for the same reason and the row stays in the dataset.
    q.edit();
    q.field("den").setValue("pierdut");
    EXPECT_THROW(q.post(), DbError);
    EXPECT_EQ(q.state(), DatasetState::Edit);
    q.cancelEdit();
    EXPECT_EQ(q.field("den").asString(), "Beta O'Neil");
    EXPECT_THROW(q.remove(), DbError);

    // Required and maximum-length checks name the column.
    q.append();
    q.field("cod").setValue("E");
    q.field("sub").setValue("1");
    // den is not null and has no default. The failed post leaves the new row open, so the next
    // step can fill den in and try again without a second append.
    try {
        q.post();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Campul 'den' trebuie sa aiba o valoare.");
    }
    q.field("den").setValue("un text mult prea lung pentru coloana");
    // The text has 37 characters against a limit of 20.
    try {
        q.post();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Valoarea campului 'den' depaseste lungimea maxima de 20 caractere.");
    }
    // A text that is no number is refused when it is assigned, without waiting for post.
    EXPECT_THROW(q.field("suma").setValue("nu e numar"), DbError);
    q.cancelEdit();
    // Cancelling an append takes the unposted row away again, so the count is back at 4.
    EXPECT_EQ(q.recordCount(), 4);

    // A dataset without update table or keys refuses edits.
    Query ro(conn.get(), "select * from t_part");
    ro.open();
    // The refusal comes from edit itself, before any value could be typed in.
    EXPECT_THROW(ro.edit(), DbError);
}

TEST_F(QueryTest, CheckRowUnchangedRefusesAnEditOfARowChangedSinceItWasRead) {
    // Two sessions read the same rows; each edits by key with the check on.
    Connection other(settingsFor(dbs->company()));
    // Builds the same keyed, checking dataset for either connection. All the options are set
    // before open.
    auto dataset = [](Connection* c) {
        auto q = std::make_unique<Query>(c, "select * from t_part order by cod, sub");
        q->setUpdateTable("t_part");
        q->setKeyFields({"cod", "sub"});
        q->setCheckRowUnchanged(true);
        q->open();
        return q;
    };
    auto first = dataset(conn.get());
    auto second = dataset(&other);
    // Both datasets stand on A1 and each holds its own copy of it, with suma 10.50.
    for (Query* q : {first.get(), second.get()}) ASSERT_TRUE(q->locate({"cod", "sub"}, {"A", "1"}));

    // The first save wins; the second, on the row as it read it, is refused
    // and writes nothing, whichever column it changed.
    first->edit();
    first->field("suma").setValue("11.00");
    first->post();
    // The second session still has suma 10.50 in its copy while the server has 11.00. It changes
    // only den, so the refusal shows that columns it did not touch are compared too.
    second->edit();
    second->field("den").setValue("al doilea");
    try {
        second->post();
        FAIL() << "the second save overwrote the first";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("modificata de alt utilizator")) << e.message().toStdString();
    }
    EXPECT_EQ(second->state(), DatasetState::Edit);
    EXPECT_EQ(dbs->scalar(company(), "select den || '|' || suma from t_part where cod = 'A' and sub = '1'"),
              "Alfa|11.00");
    // Read again, the second session saves over the first one's values.
    second->cancelEdit();
    // refresh brings the 11.00 into the second copy. The next save then passes the check and
    // leaves that value in place.
    second->refresh();
    second->edit();
    second->field("den").setValue("al doilea");
    second->post();
    EXPECT_EQ(dbs->scalar(company(), "select den || '|' || suma from t_part where cod = 'A' and sub = '1'"),
              "al doilea|11.00");
    // The row as posted is the reference of the next save, nulls included.
    ASSERT_TRUE(second->locate({"cod", "sub"}, {"A", "2"}));
    // A2 has a null suma and a null date, and an SQL "=" on a null is never true, so a plain
    // comparison would refuse this unchanged row. The second post follows without a refresh and
    // passes only if the first one replaced the values to compare with.
    second->edit();
    second->field("den").setValue("doi");
    second->post();
    second->edit();
    second->field("den").setValue("doi bis");
    second->post();
    EXPECT_EQ(dbs->scalar(company(), "select den from t_part where cod = 'A' and sub = '2'"), "doi bis");

    // A delete of a changed row is refused too; a deleted row is told apart.
    ASSERT_TRUE(first->locate({"cod", "sub"}, {"B", "1"}));
    // Only data changes and the key B/1 still matches, so it is the row check, not a missing key,
    // that stops the delete.
    dbs->exec(company(), "update t_part set data = '2025-02-02' where cod = 'B'");
    EXPECT_THROW(first->remove(), DbError);
    EXPECT_EQ(dbs->scalar(company(), "select count(*) from t_part where cod = 'B'"), "1");
    ASSERT_TRUE(first->locate({"cod", "sub"}, {"C", "1"}));
    dbs->exec(company(), "delete from t_part where cod = 'C'");
    first->edit();
    first->field("den").setValue("gama noua");
    try {
        first->post();
        FAIL();
    } catch (const DbError& e) {
        // Here no row with the key is left, and the message says deleted, where the earlier
        // refusal said modified.
        EXPECT_TRUE(e.message().contains("stearsa de alt utilizator")) << e.message().toStdString();
    }
    EXPECT_EQ(dbs->scalar(company(), "select count(*) from t_part where cod = 'C'"), "0");
}

TEST_F(QueryTest, CtidModeOnKeylessOneRowTable) {
    Query q(conn.get(), "select * from data_list limit 1");
    q.setUpdateTable("data_list");
    // The table has no key to name the row by, so the row's physical address, its ctid, is used.
    // The query text does not select it and the mode is set before open.
    q.setCtidMode(true);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    q.edit();
    q.field("data_incep").setValue(QDate(2025, 3, 1));
    q.field("data_sf").setValue(QDate(2025, 3, 31));
    q.post();
    // The windowed count(*) adds the number of rows to the text: the final 1 shows that the row
    // was updated and no second one inserted.
    EXPECT_EQ(dbs->scalar(company(), "select data_incep || ' ' || data_sf || ' ' || count(*) over () from data_list"),
              "2025-03-01 2025-03-31 1");
    // In PostgreSQL an update writes a new version of the row at a new ctid, so this second edit
    // succeeds only if the dataset took over the new address after the first post.
    q.edit();
    q.field("curs_raportare").setValue(4.9752);
    q.post();
    EXPECT_EQ(dbs->scalar(company(), "select curs_raportare || ' ' || data_incep from data_list"), "4.9752 2025-03-01");
}

TEST_F(QueryTest, EventsRefuseOrAbort) {
    Query q(conn.get(), "select * from t_part order by cod, sub");
    q.setUpdateTable("t_part");
    q.setKeyFields({"cod", "sub"});
    int afterPost = 0, changed = 0;
    // Runs while the new row is being made, so its defaults are already visible right after
    // insert() and can still be overwritten before post.
    q.onNewRecord = [](Query& ds) {
        ds.field("sub").setValue("1");
        ds.field("den").setValue("implicit");
    };
    // A handler stops the post by throwing. Both DbError and Abort come out of post() to the
    // caller as they are, and the row stays in Insert with its values, ready for another try.
    q.onBeforePost = [](Query& ds) {
        if (ds.field("cod").asString() == "X") throw DbError("Codul X nu este permis.");
        if (ds.field("cod").asString() == "Y") throw Abort();
    };
    q.onAfterPost = [&](Query&) { ++afterPost; };
    q.onBeforeDelete = [](Query& ds) {
        if (ds.field("cod").asString() == "A") throw Abort();
    };
    // Counts changes of cod only, so the sub and den values set by onNewRecord are left out: X, Y
    // and Z make 3.
    q.onFieldChanged = [&](Query&, const Field& f) {
        if (f.name() == "cod") ++changed;
    };
    q.open();
    q.insert();
    // insert() puts the new row before the current one, here the first, where append() puts it
    // last.
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.field("den").asString(), "implicit");
    q.field("cod").setValue("X");
    EXPECT_THROW(q.post(), DbError);
    q.field("cod").setValue("Y");
    EXPECT_THROW(q.post(), Abort);
    EXPECT_EQ(q.state(), DatasetState::Insert);
    q.field("cod").setValue("Z");
    q.post();
    // The two refused posts did not reach onAfterPost; only Z did.
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(dbs->scalar(company(), "select den from t_part where cod = 'Z'"), "implicit");
    ASSERT_TRUE(q.locate("cod", "A"));
    EXPECT_THROW(q.remove(), Abort);
    // The abort came before the delete was sent: A1 and A2 are both still on the server.
    EXPECT_EQ(dbs->scalar(company(), "select count(*) from t_part where cod = 'A'"), "2");
    // Moving while editing posts the edit.
    q.edit();
    q.field("den").setValue("mutat");
    q.next();
    // The move went through the ordinary post, events included, so the counter rises from 1 to 2.
    EXPECT_EQ(afterPost, 2);
    EXPECT_EQ(dbs->scalar(company(), "select den from t_part where cod = 'A' and sub = '1'"), "mutat");
}

TEST_F(QueryTest, MasterDetail) {
    Query m(conn.get(), "select distinct cod from t_part order by cod");
    Query det(conn.get(), "select * from t_det where cod = :cod order by id");
    det.setUpdateTable("t_det");
    det.setKeyFields({"id"});
    // Links the detail to the master's current row, which from then on supplies :cod. Nobody sets
    // the parameter by hand, and the master is opened first so that there is a row to take it
    // from.
    det.setMaster(&m, {{"cod", "cod"}});
    m.open();
    det.open();
    EXPECT_EQ(det.recordCount(), 2);
    m.next();
    EXPECT_EQ(det.recordCount(), 1);
    EXPECT_EQ(det.field("txt").asString(), "b1");
    m.next();
    EXPECT_EQ(det.recordCount(), 0);
    // Insert in the detail defaults the link field.
    det.append();
    // The master stands on C, which has no details yet. The value comes from the link, and without
    // it the new row would belong to no master.
    EXPECT_EQ(det.field("cod").asString(), "C");
    det.field("txt").setValue("c1");
    det.post();
    EXPECT_EQ(dbs->scalar(company(), "select cod from t_det where txt = 'c1'"), "C");
    // While the master's controls are disabled, the detail follows only at the end.
    m.disableControls();
    m.first();
    // The master is already on A, but the detail still shows C's only row. enableControls then
    // reads it once for the final position and gives A's two rows.
    EXPECT_EQ(det.field("txt").asString(), "c1");
    m.enableControls();
    EXPECT_EQ(det.recordCount(), 2);
    m.close();
    EXPECT_FALSE(det.isActive());
}

TEST_F(QueryTest, MasterDetailEmptiesEveryDetailFirstAndAFailedReadShowsNothing) {
    Query m(conn.get(), "select distinct cod from t_part order by cod");
    // The first detail cannot be read for master row B (division by zero).
    Query failing(conn.get(), "select t_det.*, 1 / (case when :cod = 'B' then 0 else 1 end) as x from t_det"
                              " where cod = :cod order by id");
    Query det(conn.get(), "select * from t_det where cod = :cod order by id");
    Query sub(conn.get(), "select * from t_det where id = :id");  // a detail of the detail
    failing.setMaster(&m, {{"cod", "cod"}});
    det.setMaster(&m, {{"cod", "cod"}});
    sub.setMaster(&det, {{"id", "id"}});
    m.open();
    for (Query* q : {&failing, &det, &sub}) q->open();
    // Reads by position without moving the cursor, because moving det would make sub read again. A
    // closed dataset gives an empty list, just like an open one without rows.
    auto texts = [](Query& q) {
        QStringList out;
        if (!q.isActive()) return out;
        for (int pos = 0; pos < q.recordCount(); ++pos) out << q.valueAt(q.physicalRow(pos), q.fieldIndex("txt")).toString();
        return out;
    };
    EXPECT_EQ(texts(failing), (QStringList{"a1", "a2"}));
    EXPECT_EQ(texts(det), (QStringList{"a1", "a2"}));
    EXPECT_EQ(texts(sub), QStringList{"a1"});

    // To B: the failing read is raised, it shows nothing (never A's rows),
    // and the other detail (and its own detail) shows B's rows all the same.
    EXPECT_THROW(m.next(), DbError);
    // The error does not take the master back: it stays on B, and the details that could be read
    // already match it.
    EXPECT_EQ(m.field("cod").asString(), "B");
    EXPECT_TRUE(texts(failing).isEmpty());
    EXPECT_EQ(texts(det), QStringList{"b1"});
    EXPECT_EQ(texts(sub), QStringList{"b1"});

    // To C: the detail that failed follows its master again.
    m.next();
    // C has no details, so the text list would be empty either way. isActive is what tells a
    // successful empty read from the failed one.
    EXPECT_TRUE(failing.isActive());
    EXPECT_EQ(failing.recordCount(), 0);
    EXPECT_TRUE(det.isActive());
    m.first();
    EXPECT_EQ(texts(failing), (QStringList{"a1", "a2"}));
    EXPECT_EQ(texts(sub), QStringList{"a1"});

    // Closed by its owner, a detail stays closed when the master moves.
    failing.close();
    // The master goes from A to B, the row for which this query fails. That no error comes out
    // shows that the query was not run at all.
    m.next();
    EXPECT_FALSE(failing.isActive());
}

// One filter text and the rows it should leave, joined by blanks in dataset order.
struct FilterCase {
    const char* expr;
    const char* expected;  // codes+subs of the visible rows
};

TEST_F(QueryTest, ClientFilter) {
    Query q(conn.get(), "select * from t_part order by cod, sub");
    q.open();
    // The filter differs from SQL in places: "suma = null" finds the null row, and the number in
    // "sub = 1" matches a varchar. Null dates still fail a comparison, so A2 is missing from both
    // date cases.
    const FilterCase cases[] = {
        {"cod = 'A'", "A1 A2"},
        {"cod <> 'A'", "B1 C1"},
        {"suma > 10", "A1 B1"},
        {"suma >= 10.5 and suma < 200", "A1"},
        {"suma <= 0 or suma is null", "A2 C1"},
        {"suma is not null", "A1 B1 C1"},
        {"den like 'Alfa%'", "A1 A2"},
        {"den like '%a'", "A1 C1"},
        {"den like '_eta%'", "B1"},
        {"den not like 'Alfa%'", "B1 C1"},
        {"den = 'Beta O''Neil'", "B1"},
        {"activ", "A1 B1"},
        {"not activ", "A2 C1"},  // a null Boolean reads false
        {"activ = false or activ is null", "A2 C1"},
        {"not (cod = 'A' or cod = 'B')", "C1"},
        {"(cod = 'A' or cod = 'B') and not activ", "A2"},
        {"data >= '2025-01-01'", "A1 B1"},
        {"data < '2025-01-01'", "C1"},
        {"suma = null", "A2"},
        {"sub = 1", "A1 B1 C1"},
    };
    // Walks the dataset the way a user would, so it checks navigation under a filter and leaves
    // the cursor on the last visible row.
    auto visible = [&] {
        QStringList out;
        q.first();
        while (!q.eof()) {
            out << q.field("cod").asString() + q.field("sub").asString();
            q.next();
        }
        return out.join(' ');
    };
    q.setFiltered(true);
    for (const auto& c : cases) {
        q.setFilter(QString::fromUtf8(c.expr));
        EXPECT_EQ(visible(), QString::fromUtf8(c.expected)) << c.expr;
        // recordCount counts the visible rows only. SkipEmptyParts makes an empty expectation
        // count as 0 instead of 1.
        EXPECT_EQ(q.recordCount(), QString::fromUtf8(c.expected).split(' ', Qt::SkipEmptyParts).size()) << c.expr;
    }
    q.setFilter("den like 'alfa%'");
    EXPECT_EQ(visible(), "");
    // Takes effect on the filter already set, without setting its text again.
    q.setFilterCaseInsensitive(true);
    EXPECT_EQ(visible(), "A1 A2");
    q.setFiltered(false);
    EXPECT_EQ(q.recordCount(), 4);
    // Filtering is off at this point, so the text is checked when it is set: an unfinished
    // expression, an open bracket and an unknown field are all refused.
    EXPECT_THROW(q.setFilter("cod = "), DbError);
    EXPECT_THROW(q.setFilter("(cod = 'A'"), DbError);
    EXPECT_THROW(q.setFilter("necunoscut = 1"), DbError);
    // Sorting on the client.
    q.setSortOrder({{q.fieldIndex("suma"), true}});
    EXPECT_EQ(visible(), "B1 A1 C1 A2");
    // Rows already in order by the first key and out of it by the second
    // (or only by the direction) are sorted all the same.
    q.setSortOrder({});
    q.setSortOrder({{q.fieldIndex("cod"), false}, {q.fieldIndex("sub"), true}});
    EXPECT_EQ(visible(), "A2 A1 B1 C1");
    q.setSortOrder({});
    // A1 stays ahead of A2 although cod runs backwards: rows with equal keys keep the order in
    // which they were read.
    q.setSortOrder({{q.fieldIndex("cod"), true}});
    EXPECT_EQ(visible(), "C1 B1 A1 A2");
    q.setSortOrder({{q.fieldIndex("cod"), false}, {q.fieldIndex("sub"), false}});
    EXPECT_EQ(visible(), "A1 A2 B1 C1");
    q.setSortOrder({});
    EXPECT_EQ(visible(), "A1 A2 B1 C1");
}

TEST_F(QueryTest, RowsMovedOnTheClientFollowFilterSortAndCurrentRow) {
    Query left(conn.get(), "select cod, sub, den, suma from t_part order by cod, sub");
    // The query returns no rows but still describes its columns, which is what rows from another
    // dataset are later fitted into.
    Query right(conn.get(), "select den, cod, sub, suma, 1 as extra from t_part where false");
    left.open();
    right.open();
    auto keys = [](Query& q) {
        QStringList out;
        for (int p = 0; p < q.recordCount(); ++p)
            out << q.valueAt(q.physicalRow(p), q.fieldIndex("cod")).toString() +
                       q.valueAt(q.physicalRow(p), q.fieldIndex("sub")).toString();
        return out.join(' ');
    };
    DatasetModel leftModel(&left), rightModel(&right);
    int resets = 0;
    QObject::connect(&leftModel, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&rightModel, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // A2 and C1 move over (columns by name, in another order; "extra" is null).
    left.setRecNo(4);  // C1, current
    // Positions count from 0 while recNo counts from 1, so 1 and 3 are A2 and C1. The physical
    // numbers are taken before anything moves, and the rows are added to the right before they
    // leave the left, since addRows reads them from there.
    const QList<int> moved{left.physicalRow(1), left.physicalRow(3)};
    right.addRows(left, moved);
    left.removeRows(moved);
    EXPECT_EQ(resets, 2);  // one per list
    EXPECT_EQ(keys(left), "A1 B1");
    EXPECT_EQ(keys(right), "A2 C1");
    EXPECT_EQ(leftModel.rowCount(), 2);
    EXPECT_EQ(rightModel.rowCount(), 2);
    EXPECT_EQ(left.recNo(), 2);  // the current row went: the last row now
    EXPECT_EQ(right.recNo(), 1);  // was empty: the first row
    right.setRecNo(2);
    EXPECT_EQ(right.field("den").asString(), "gama");
    EXPECT_EQ(right.field("suma").asDecimal().toString(), "-3.25");
    EXPECT_TRUE(right.field("extra").isNull());
    EXPECT_EQ(rightModel.data(rightModel.index(0, 0)).toString(), "Alfa doi");
    EXPECT_FALSE(rightModel.data(rightModel.index(0, 3)).isValid());  // A2's null sum

    // The sort order and the filter apply to rows added later; the current row stays.
    right.setSortOrder({{right.fieldIndex("den"), true}});
    EXPECT_EQ(keys(right), "C1 A2");
    EXPECT_EQ(right.field("den").asString(), "gama");
    right.setFilter("cod <> 'B'");
    right.setFiltered(true);
    right.addRows(left, {left.physicalRow(0), left.physicalRow(1)});
    // Both numbers are worked out before the call, so the rows go together. Removing them one at a
    // time by position would go wrong, since the second row moves up to position 0.
    left.removeRows({left.physicalRow(0), left.physicalRow(1)});
    EXPECT_EQ(keys(right), "C1 A2 A1");  // B1 is there but filtered out
    EXPECT_EQ(right.field("den").asString(), "gama");
    right.setFiltered(false);
    // B1 was kept although hidden, and it appears in its sorted place: gama, Beta O'Neil, Alfa
    // doi, Alfa.
    EXPECT_EQ(keys(right), "C1 B1 A2 A1");
    EXPECT_EQ(left.recordCount(), 0);
    EXPECT_EQ(left.recNo(), 0);
    EXPECT_TRUE(left.eof());

    // Back again: rows added on the client move like the others; a removed
    // row's number is ignored later; refresh reads the server's rows.
    const int a1 = right.physicalRow(3);
    // The right side has a column "extra" that the left lacks; the row is taken over without it.
    left.addRows(right, {a1});
    right.removeRows({a1});
    right.removeRows({a1, -1, 999});
    EXPECT_EQ(keys(left), "A1");
    EXPECT_EQ(left.field("den").asString(), "Alfa");
    EXPECT_EQ(keys(right), "C1 B1 A2");
    left.refresh();
    // Moving rows between datasets sent nothing to the server, so a refresh of the left finds all
    // four again.
    EXPECT_EQ(keys(left), "A1 A2 B1 C1");
    right.refresh();
    EXPECT_EQ(right.recordCount(), 0);
}

TEST_F(QueryTest, ModelReadsCellsAndEditsThroughDataset) {
    Query q(conn.get(), "select cod, sub, den, suma, activ, data from t_part order by cod, sub");
    q.setUpdateTable("t_part");
    q.setKeyFields({"cod", "sub"});
    // The model is attached before the dataset is opened. It starts with no rows and fills through
    // a single reset when open() runs.
    DatasetModel model(&q);
    EXPECT_EQ(model.rowCount(), 0);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    q.open();
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "den");
    model.setCaption("den", "Denumire");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Denumire");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "Alfa");
    // The cell holds a Decimal, not a double, so the scale survives and the text is "10.50" with
    // its final zero.
    EXPECT_EQ(model.data(model.index(0, 3)).value<Decimal>().toString(), "10.50");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "10.50");
    EXPECT_FALSE(model.data(model.index(1, 3)).isValid());
    EXPECT_EQ(model.data(model.index(0, 5)).toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(model.data(model.index(0, 4), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 4), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(2, 0), DatasetModel::RawTextRole).toString(), "B");
    // A Boolean column shows a check box and no text; its edit value, and its
    // shown value without check boxes, is the Boolean.
    EXPECT_FALSE(model.data(model.index(0, 4)).isValid());
    EXPECT_EQ(model.data(model.index(0, 4), Qt::EditRole), QVariant(true));
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::CheckStateRole).isValid());
    model.setBoolAsCheckState(false);
    EXPECT_EQ(model.data(model.index(1, 4)), QVariant(false));
    EXPECT_FALSE(model.data(model.index(1, 4), Qt::CheckStateRole).isValid());
    model.setBoolAsCheckState(true);

    // The row being edited shows its pending values.
    q.first();
    q.edit();
    q.field("den").setValue("in lucru");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "in lucru");
    q.cancelEdit();
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "Alfa");

    q.setFilter("cod = 'B'");
    q.setFiltered(true);
    ASSERT_EQ(model.rowCount(), 1);
    // Model rows are positions in the filtered view: row 0 is now B1, not the first row read.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "Beta O'Neil");
    q.setFiltered(false);

    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    model.setEditable(true);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    // One setData call edits, assigns and posts: the server already has the new text, though
    // neither edit() nor post() is called here.
    EXPECT_TRUE(model.setData(model.index(3, 2), QString("Gama noua")));
    EXPECT_EQ(dbs->scalar(company(), "select den from t_part where cod = 'C'"), "Gama noua");
    EXPECT_TRUE(model.setData(model.index(1, 4), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(dbs->scalar(company(), "select activ from t_part where cod = 'A' and sub = '2'"), "t");
    // Where the dataset would throw, the model returns false and keeps the message in lastError.
    // The next call edits the same row again, so the refused text does not block it.
    EXPECT_FALSE(model.setData(model.index(0, 2), QString("un text mult prea lung pentru coloana")));
    EXPECT_EQ(model.lastError(), "Valoarea campului 'den' depaseste lungimea maxima de 20 caractere.");
    EXPECT_TRUE(model.setData(model.index(0, 3), QString()));  // an emptied number cell is null
    EXPECT_EQ(dbs->scalar(company(), "select coalesce(suma::text, 'null') from t_part where cod = 'A' and sub = '1'"), "null");
    EXPECT_EQ(q.state(), DatasetState::Browse);

    int inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    q.append();
    // An append is announced as one inserted row, not as a reset.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(model.rowCount(), 5);
    q.cancelEdit();
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(QueryTest, ConvertedCellsFollowEveryChangeOfTheRows) {
    Query q(conn.get(), "select cod, sub, den, suma from t_part order by cod, sub");
    q.setUpdateTable("t_part");
    q.setKeyFields({"cod", "sub"});
    q.open();
    DatasetModel first(&q), second(&q);
    auto den = [](DatasetModel& m, int row) { return m.data(m.index(row, 2)).toString(); };
    EXPECT_EQ(den(first, 0), "Alfa");
    EXPECT_EQ(den(second, 0), "Alfa");  // converted once, read by both
    // variantAt takes a physical row and a column index. A null, a row out of range and, at the
    // end, a closed dataset all give an invalid value instead of an error.
    EXPECT_EQ(q.variantAt(0, 3).value<Decimal>().toString(), "10.50");
    EXPECT_FALSE(q.variantAt(1, 3).isValid());  // null
    EXPECT_FALSE(q.variantAt(99, 0).isValid());

    // A posted edit, a refresh after a change on the server, a cancelled new
    // row and a new row in its place: each shows its own values.
    q.first();
    q.edit();
    q.field("den").setValue("Alfa nou");
    q.post();
    EXPECT_EQ(den(first, 0), "Alfa nou");
    EXPECT_EQ(den(second, 0), "Alfa nou");
    dbs->exec(company(), "update t_part set den = 'Beta schimbat' where cod = 'B'");
    // The server already has the new text, but the dataset shows what it read until refresh() is
    // called.
    EXPECT_EQ(den(first, 2), "Beta O'Neil");
    q.refresh();
    EXPECT_EQ(den(first, 2), "Beta schimbat");
    q.append();
    q.field("cod").setValue("Z");
    q.field("sub").setValue("1");
    q.field("den").setValue("anulat");
    q.cancelEdit();
    // The second new row takes the place of the cancelled one, at position 4, and must show "Zeta"
    // both before and after the post, never a value left from "anulat".
    q.append();
    q.field("cod").setValue("Z");
    q.field("sub").setValue("1");
    q.field("den").setValue("Zeta");
    EXPECT_EQ(den(first, 4), "Zeta");  // pending
    q.post();
    EXPECT_EQ(den(first, 4), "Zeta");
    EXPECT_EQ(q.variantAt(q.physicalRow(4), 2).toString(), "Zeta");
    q.close();
    EXPECT_FALSE(q.variantAt(0, 2).isValid());
}

TEST_F(QueryTest, OpenAsync) {
    Query q(conn.get(), "select g, pg_sleep(0) from generate_series(1, 1000) g");
    // Nothing waits explicitly between this call and the count, yet all 1000 rows must be there
    // when they are asked for.
    q.openAsync();
    EXPECT_EQ(q.recordCount(), 1000);
    q.last();
    EXPECT_EQ(q.field("g").asInt(), 1000);
}
