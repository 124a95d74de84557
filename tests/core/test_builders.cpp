// The report builders against the test database: every flag combination
// opens its report (so the SQL parses and runs), a cancel at each dialog
// leaves nothing behind, quotes in partner names, empty selections, the
// group codes, the period row and the work tables' session.
#include "core/data/u_dmKvo.h"
#include "core/screens/u_filter_procedures.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/data/u_reportSql.h"
#include "core/screens/u_selectionDialogs.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "test_db.h"

#include "platform/db/errors.h"
#include "platform/db/query.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>

// Runs the report builders on a real database while a script stands in for the operator. The
// create... helpers bind flags and fixed dates into a Builder; a test queues the dialog answers,
// runs the Builder on vds and compares the line numbers it opened. ScriptedDialogs executes real
// SQL on the connection it is handed, so the ticks do restrict the report. SetUp puts recognizable
// old values into the period row, the filter marker and the query, which shows afterwards what a
// builder wrote or left alone. Tests with several runs call SetUp again between them.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }


namespace {

// The report view of these tests: six document lines that read the period
// from data_list like the real report views (in place of the sales view of
// the company database).
const char* kViewSql = R"SQL(
drop view if exists view_doc_poz_cl;
create view view_doc_poz_cl as
select d.nr, d.partener, d.articol, d.comisionar, d.loc, d.tip_doc_factura, d.suma,
       data_list.data_incep, data_list.data_sf
  from (values
    (1, 'Alfa Distributie SRL', 'Laptop Dell Latitude', 'Ionescu Ion',   'Administratie', null::varchar, 100),
    (2, 'Alfa Logistic SRL',    'Monitor 24 inch',      'Popescu Maria', 'Productie',     'FACT',        200),
    (3, 'O''Neil SRL',          'Birou lemn',           'Ionescu Ion',   'Vanzari',       null,          300),
    (4, 'Beta Construct SA',    'Scaun ergonomic',      'Popescu Maria', 'Administratie', null,          400),
    (5, 'Gamma Service SRL',    'Hartie A4',            'Ionescu Ion',   'Productie',     'FACT',        500),
    (6, 'Euro Import GmbH',     'Laptop Dell Latitude', 'Popescu Maria', 'Vanzari',       null,          600)
  ) as d (nr, partener, articol, comisionar, loc, tip_doc_factura, suma)
  join data_list on true;
)SQL";

const QString kSql = QStringLiteral("select * from view_doc_poz_cl");
// Fixes the row order, since the tests compare lists of line numbers element by element.
const QString kOrder = QStringLiteral("order by nr");
// Three pairs: D1 and D2 go to data_incep and data_sf, D3 and D4 to the _f columns, D5 and D6 to
// the _bal columns. All six differ, so two swapped arguments show up in period().
const QDate D1(2025, 3, 1), D2(2025, 3, 31), D3(2025, 2, 1), D4(2025, 2, 28), D5(2025, 1, 1), D6(2025, 12, 31);

// The dialogs the builders show, by their descriptor names (rows of the
// master data).
namespace D {
const QString Partener = QStringLiteral("TfrmPartener_select");
const QString GrupePartener = QStringLiteral("TfrmGrupe_partener_select");
const QString Loc = QStringLiteral("TfrmLoc_select");
// CreateSqlArticolPg shows this dialog and GrupeArticolPg; the dmKvo builders show Articol and
// GrupeArticol instead. The names are close but not interchangeable.
const QString ArticolSelect = QStringLiteral("TfrmArticolSelect");
const QString Articol = QStringLiteral("TfrmArticol_Select");
const QString GrupeArticol = QStringLiteral("TfrmGrupe_articol_select");
const QString GrupeArticolPg = QStringLiteral("TfrmGrupe_articolselect");
const QString Comisionar = QStringLiteral("TfrmComisionar_Select");
}  // namespace D

// One answer of the operator: which dialog is expected, whether it is
// accepted and which keys are ticked.
struct Step {
    QString dialog;
    bool accept = true;
    // Not used when accept is false. Accepting with no ticks is a case of its own: the report
    // opens empty, not unrestricted.
    QStringList ticks;
};

// The selection dialogs answered by a script instead of clicks. Each call
// does what a dialog does (work table on the request's session, the list
// query, the ticks, the result list) and records what it was given.
class ScriptedDialogs : public kvo::ISelectionDialogs {
public:
    // Used up from the front, one step for each dialog shown. A step left over fails in TearDown,
    // and a dialog beyond the script fails in showTickList.
    std::deque<Step> script;
    struct Seen {
        kvo::TickListRequest request;
        QStringList listed;  // keys the list query showed
    };
    std::vector<Seen> seen;

    kvo::TickListOutcome showTickList(const kvo::TickListRequest& request) override {
        EXPECT_FALSE(script.empty()) << "unexpected dialog";
        // EXPECT records the failure but carries on, so this return keeps front() from being
        // called on an empty deque.
        if (script.empty()) return {};
        // A copy, because pop_front destroys the element.
        const Step step = script.front();
        script.pop_front();
        EXPECT_EQ(step.dialog, request.dialog);
        EXPECT_NE(request.connection, nullptr);
        kvo::db::Connection& conn = *request.connection;
        const kvo::TickListDescriptor& dialog = kvo::ticklist::descriptor(request.dialog);
        // Made before the answer is looked at, so a cancelled dialog also leaves a table that the
        // builder has to clear away.
        kvo::ticklist::createWorkTable(conn, dialog, request.createSql);
        Seen s{request, {}};
        // A builder can replace the dialog's own list query, for example to offer only the
        // partners of the ticked groups.
        const QString list = request.listSql.isEmpty() ? dialog.listSql : request.listSql;
        const kvo::db::Result rows = conn.select(list);
        const QString key = dialog.keyColumn;
        for (int r = 0; r < rows.rowCount(); ++r) s.listed << rows.value(r, key).toString();
        // Recorded before the answer is applied, so the tests can also check what a cancelled
        // dialog listed.
        seen.push_back(s);
        kvo::TickListOutcome out;
        // Returns without dropping the work table: that is left to the builder, and leftTables()
        // checks it.
        if (!step.accept) return out;
        // The table and column names come from the descriptor and are joined into the text, as
        // identifiers cannot be bound. The key is bound, so a quote in a partner name needs no
        // escaping.
        for (const QString& k : step.ticks)
            conn.exec(QStringLiteral("update ") + dialog.workTable +
                          QStringLiteral(" set da_nu_listare = true where ") + key + QStringLiteral(" = :k"),
                      {{QStringLiteral("k"), k}});
        out.accepted = true;
        // Read back from the work table after the updates, so the list reflects what the database
        // holds and not the script.
        out.literalList = kvo::ticklist::readLiteralList(conn, dialog);
        return out;
    }
};

using Builder = std::function<bool(kvo::db::Query&)>;

}  // namespace

class Builders : public kvo::test::DbSuiteTest {
protected:
    static void SetUpTestSuite() {
        DbSuiteTest::SetUpTestSuite();
        // Needs the dbs that the base class has just prepared.
        dbs->exec(dbs->company(), kViewSql);
        fixture = new kvo::test::KvoDmFixture(*dbs);
    }
    static void TearDownTestSuite() {
        // The fixture was built on *dbs, so it goes before the base class ends the suite.
        delete fixture;
        fixture = nullptr;
        DbSuiteTest::TearDownTestSuite();
    }
    // Also called by hand between runs inside one test. It leaves dialogs.script, dialogs.seen and
    // chooser.code as they are, so such a test has to reset those itself.
    void SetUp() override {
        services.selection = &dialogs;
        kvo::setReportContext(&chooser);
        // A period that no builder writes, to see whether one was written.
        dmKvo->conKvo.exec(QStringLiteral("update data_list set data_incep = '2000-01-01', data_sf = '2000-01-01', "
                                          "data_incep_f = '2000-01-01', data_sf_f = '2000-01-01', data_incep_bal = "
                                          "'2000-01-01', data_sf_bal = '2000-01-01'"));
        // Neither value a builder leaves behind: "(F)" after an accepted selection, empty
        // otherwise. A builder that forgets to set the marker is noticed.
        kvo::filterMarker = QStringLiteral("stale");
        vds = std::make_unique<kvo::db::Query>(&dmKvo->conKvo, QStringLiteral("select 1 as previous"));
    }
    void TearDown() override {
        vds.reset();
        // The chooser is a member of this fixture, so the global context must not keep pointing at
        // it after the test.
        kvo::setReportContext(nullptr);
        EXPECT_TRUE(dialogs.script.empty()) << "dialogs not shown";
    }

    QList<int> rows() {
        QList<int> nrs;
        // Starts from first(), so it does not matter where the cursor stood before.
        for (vds->first(); !vds->eof(); vds->next()) nrs << vds->field(QStringLiteral("nr")).asInt();
        return nrs;
    }
    // The connection is a parameter because CreateSqlArticolPg and scrie_data_listPg are checked
    // through pgConn, the others through conKvo. concat_ws leaves out nulls, so a date that was
    // not written would shorten the text.
    static QString period(kvo::db::Connection& conn) {
        return conn
            .scalar(QStringLiteral("select concat_ws(',', data_incep, data_sf, data_incep_f, data_sf_f, "
                                   "data_incep_bal, data_sf_bal) from data_list"))
            .toString();
    }
    static QString writtenPeriod() {
        // D1 to D6 in order: March, then February for the _f columns, then the whole year for the
        // _bal columns.
        return QStringLiteral("2025-03-01,2025-03-31,2025-02-01,2025-02-28,2025-01-01,2025-12-31");
    }
    static QString untouchedPeriod() {
        return QStringLiteral("2000-01-01,2000-01-01,2000-01-01,2000-01-01,2000-01-01,2000-01-01");
    }
    // Work tables the session can still see (temporary or not).
    static QStringList leftTables(kvo::db::Connection& conn) {
        QStringList left;
        // to_regclass gives null for a name it cannot find instead of raising an error, so absent
        // tables do not disturb the session.
        for (const char* t : {"temp_partener_listare", "temp_grupe_partener_listare", "temp_loc_listare",
                              "temp_articol_listare", "temp_grupe_articol_listare", "temp_comisionar_listare",
                              "temp_mag_listare"})
            if (!conn.scalar(QStringLiteral("select to_regclass(:t)::text"), {{QStringLiteral("t"), t}}).isNull())
                left << QString::fromLatin1(t);
        return left;
    }

    static Builder createSql(QString filtru, bool chp, bool chgrp, QString view = "view_doc_poz_cl",
                             QString where = {}) {
        // Captures by value, because the Builder runs after this function's arguments are gone.
        return [=](kvo::db::Query& q) {
            return dmKvo->CreateSql(filtru, chp, chgrp, view, kSql, where, kOrder, q, D1, D2, D3, D4, D5, D6);
        };
    }
    static Builder createSql1(bool chp, bool chgrp, bool chloc, QString view = "view_doc_poz_cl") {
        return [=](kvo::db::Query& q) {
            return dmKvo->CreateSql1("true", chp, chgrp, chloc, view, kSql, "where nr = 1", kOrder, q, D1, D2, D3,
                                     D4, D5, D6);
        };
    }
    static Builder createSqlArticol(bool cha, bool chgra, QString where = {}) {
        return [=](kvo::db::Query& q) {
            // The view name has blanks around it, so the cases run through this helper also show
            // that padding does no harm.
            return dmKvo->CreateSqlArticol("true", cha, chgra, " view_doc_poz_cl ", kSql, where, kOrder, q, D1, D2,
                                           D3, D4, D5, D6);
        };
    }
    static Builder createSqlPartenerArticol(bool cha, bool chp, QString where = {}) {
        return [=](kvo::db::Query& q) {
            return dmKvo->CreateSqlPartenerArticol("true", cha, chp, "view_doc_poz_cl", kSql, where, kOrder, q, D1,
                                                   D2, D3, D4, D5, D6);
        };
    }
    static Builder createSqlComisionar(bool chc, QString where = {}) {
        return [=](kvo::db::Query& q) {
            // The filter argument is no usable condition. The agent runs still list and open
            // normally, which shows that this builder does not apply it.
            return dmKvo->CreateSqlComisionar("ignored", chc, "", kSql, where, kOrder, q, D1, D2, D3, D4, D5, D6);
        };
    }

    static kvo::test::KvoDmFixture* fixture;
    ScriptedDialogs dialogs;
    kvo::test::FakeChooser chooser;
    kvo::test::FakeServices services;
    std::unique_ptr<kvo::db::Query> vds;
};

kvo::test::KvoDmFixture* Builders::fixture = nullptr;

TEST_F(Builders, AcceptedSelectionsOpenTheRestrictedReport) {
    struct Case {
        const char* name;
        QString code;
        Builder run;
        std::vector<Step> script;
        QList<int> expected;
        // "(F)" as soon as a selection was accepted, even with nothing ticked; empty when no
        // dialog was asked for.
        QString marker;
    };
    const std::vector<Case> cases = {
        {"CreateSql, nothing asked", "", createSql("true", false, false), {}, {1, 2, 3, 4, 5, 6}, ""},
        {"CreateSql, own where", "", createSql("true", false, false, "", "where suma > 350"), {}, {4, 5, 6}, ""},
        {"CreateSql, partners with a quote", "",
         createSql("da_nu_client", true, false, "view_doc_poz_cl", "where suma < 250 or suma > 250"),
         {{D::Partener, true, {"O'Neil SRL", "Alfa Distributie SRL"}}}, {1, 3}, "(F)"},
        {"CreateSql, partners, nothing ticked", "", createSql("true", true, false), {{D::Partener, true, {}}}, {}, "(F)"},
        {"CreateSql, groups", "", createSql("true", false, true, " view_doc_poz_cl "),
         {{D::GrupePartener, true, {"CLIENTI"}}}, {1, 2, 3}, "(F)"},
        {"CreateSql, groups, nothing ticked", "", createSql("true", false, true, "", "where suma > 0"),
         {{D::GrupePartener, true, {}}}, {}, "(F)"},
        {"CreateSql, groups of the conversion table", "CLFNeincGrup", createSql("true", false, true),
         {{D::GrupePartener, true, {"Grup Alfa", "O'Neil Holding"}}}, {1, 2, 3}, "(F)"},
        {"CreateSql, groups then partners", "", createSql("true", true, true),
         {{D::GrupePartener, true, {"FURNIZORI"}}, {D::Partener, true, {"Beta Construct SA", "Gamma Service SRL"}}},
         {4, 5}, "(F)"},
        {"CreateSql1, nothing asked ignores the where", "", createSql1(false, false, false), {}, {1, 2, 3, 4, 5, 6}, ""},
        {"CreateSql1, partners", "", createSql1(true, false, false, ""),
         {{D::Partener, true, {"O'Neil SRL", "Euro Import GmbH"}}}, {3, 6}, "(F)"},
        {"CreateSql1, groups", "", createSql1(false, true, false), {{D::GrupePartener, true, {"EXPORT"}}}, {6}, "(F)"},
        {"CreateSql1, groups, partners, cost places", "", createSql1(true, true, true),
         {{D::GrupePartener, true, {"CLIENTI"}},
          {D::Partener, true, {"Alfa Logistic SRL", "O'Neil SRL"}},
          {D::Loc, true, {"Vanzari", "Productie"}}},
         {2, 3}, "(F)"},
        {"CreateSql1, cost places, uninvoiced", "CLAvExpNefacturate", createSql1(false, false, true),
         {{D::Loc, true, {"Administratie", "Productie"}}}, {1, 4}, "(F)"},
        {"CreateSql1, partners, uninvoiced", "CLAvExpNefacturate", createSql1(true, false, false, "  "),
         {{D::Partener, true, {"Alfa Logistic SRL", "O'Neil SRL"}}}, {3}, "(F)"},
        {"CreateSqlArticol, articles", "", createSqlArticol(true, false, "where suma >= 100 or nr = 6"),
         {{D::Articol, true, {"Laptop Dell Latitude"}}}, {1, 6}, "(F)"},
        {"CreateSqlArticol, groups", "", createSqlArticol(false, true),
         {{D::GrupeArticol, true, {"IT", "IT_PERIFERICE"}}}, {1, 2, 6}, "(F)"},
        {"CreateSqlArticol, groups then articles", "", createSqlArticol(true, true),
         {{D::GrupeArticol, true, {"MOBILIER"}}, {D::Articol, true, {"Birou lemn", "Hartie A4"}}}, {3, 5}, "(F)"},
        {"CreateSqlPartenerArticol, articles", "", createSqlPartenerArticol(true, false),
         {{D::Articol, true, {"Hartie A4"}}}, {5}, "(F)"},
        {"CreateSqlPartenerArticol, partners", "", createSqlPartenerArticol(false, true, "where nr > 1"),
         {{D::Partener, true, {"Alfa Distributie SRL", "Euro Import GmbH"}}}, {6}, "(F)"},
        {"CreateSqlPartenerArticol, partners and articles", "", createSqlPartenerArticol(true, true),
         {{D::Partener, true, {"Alfa Distributie SRL", "Euro Import GmbH"}}, {D::Articol, true, {"Laptop Dell Latitude"}}},
         {1, 6}, "(F)"},
        {"CreateSqlPartenerArticol, both, own where", "", createSqlPartenerArticol(true, true, "where nr = 6 or nr = 1"),
         {{D::Partener, true, {"Euro Import GmbH"}}, {D::Articol, true, {"Laptop Dell Latitude"}}}, {6}, "(F)"},
        {"CreateSqlComisionar, agents", "", createSqlComisionar(true), {{D::Comisionar, true, {"Ionescu Ion"}}},
         {1, 3, 5}, "(F)"},
        {"CreateSqlComisionar, nothing asked", "", createSqlComisionar(false, "where nr = 2"), {}, {2}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh query, marker and period, so that it cannot pass on what the
        // case before it wrote.
        SetUp();
        // Set for each case, even when empty, because SetUp would keep the code of the previous
        // one.
        chooser.code = c.code;
        dialogs.script.assign(c.script.begin(), c.script.end());
        ASSERT_TRUE(c.run(*vds));
        EXPECT_TRUE(vds->isActive());
        EXPECT_EQ(rows(), c.expected);
        EXPECT_EQ(kvo::filterMarker, c.marker);
        EXPECT_EQ(period(dmKvo->conKvo), writtenPeriod());
        // The tables must be gone while the report is still open, so the open report cannot depend
        // on them.
        EXPECT_EQ(leftTables(dmKvo->conKvo), QStringList());
        EXPECT_TRUE(dialogs.script.empty());
        // The work tables were made in the report's own session.
        for (const auto& s : dialogs.seen) EXPECT_EQ(s.request.connection, &dmKvo->conKvo);
        // SetUp does not empty this list, and the connection check above should look at one case
        // at a time.
        dialogs.seen.clear();
    }
}

TEST_F(Builders, ListsOfferTheRightCandidates) {
    // Partners of the ticked groups plus those without a group, customers only.
    dialogs.script = {{D::GrupePartener, true, {"CLIENTI"}}, {D::Partener, true, {}}};
    // The second dialog is accepted with no ticks, which is enough for the builder to finish; this
    // test is about the lists, not the rows.
    ASSERT_TRUE(createSql("da_nu_client", true, true)(*vds));
    ASSERT_EQ(dialogs.seen.size(), 2u);
    EXPECT_EQ(dialogs.seen[0].listed, QStringList({"EXPORT", "CLIENTI", "FURNIZORI"}));  // by their names
    EXPECT_EQ(dialogs.seen[1].listed,
              QStringList({"Alfa Distributie SRL", "Alfa Logistic SRL", "Corect CUI SRL", "Gamma Service SRL",
                           "Gresit CUI SRL", "O'Neil SRL", "Popescu Ion PF", "Prefix Mic SRL"}));

    // The group codes take their groups from the conversion table.
    dialogs.seen.clear();
    chooser.code = QStringLiteral("CLBalDGrup");
    dialogs.script = {{D::GrupePartener, false, {}}};
    // A cancel is enough here and below, since the list is recorded before the answer is applied.
    EXPECT_FALSE(createSql("true", false, true)(*vds));
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(dialogs.seen[0].listed, QStringList({"Grup Alfa", "O'Neil Holding"}));

    // Active cost places; articles of the ticked groups plus those without one.
    dialogs.seen.clear();
    dialogs.script = {{D::Loc, false, {}}};
    EXPECT_FALSE(createSql1(false, false, true)(*vds));
    EXPECT_EQ(dialogs.seen[0].listed, QStringList({"Administratie", "Productie", "Vanzari"}));
    dialogs.seen.clear();
    dialogs.script = {{D::GrupeArticol, true, {"IT"}}, {D::Articol, false, {}}};
    EXPECT_FALSE(createSqlArticol(true, true)(*vds));
    EXPECT_EQ(dialogs.seen[1].listed,
              QStringList({"Bormasina", "Discount furnizor", "Hartie A4", "Laptop", "Laptop Dell Latitude",
                           "Rulment 6204", "Scaun birou", "TRANSPORT INTERNATIONAL"}));
    dialogs.seen.clear();
    dialogs.script = {{D::Comisionar, false, {}}};
    EXPECT_FALSE(createSqlComisionar(true)(*vds));
    EXPECT_EQ(dialogs.seen[0].listed, QStringList({"Ionescu Ion", "Popescu Maria"}));
}

TEST_F(Builders, CancelAtAnyDialogOpensNothingAndLeavesNothing) {
    struct Case {
        const char* name;
        Builder run;
        std::vector<QString> dialogs;  // in the order they are shown
    };
    const std::vector<Case> cases = {
        {"CreateSql partners", createSql("true", true, false), {D::Partener}},
        {"CreateSql groups", createSql("true", false, true), {D::GrupePartener}},
        {"CreateSql groups, partners", createSql("true", true, true), {D::GrupePartener, D::Partener}},
        {"CreateSql1 all", createSql1(true, true, true), {D::GrupePartener, D::Partener, D::Loc}},
        {"CreateSqlArticol both", createSqlArticol(true, true), {D::GrupeArticol, D::Articol}},
        {"CreateSqlPartenerArticol both", createSqlPartenerArticol(true, true), {D::Partener, D::Articol}},
        {"CreateSqlComisionar", createSqlComisionar(true), {D::Comisionar}},
    };
    for (const Case& c : cases) {
        // Cancels each case once at every dialog it shows, so the clean-up is checked with one,
        // two or three work tables made.
        for (size_t cancelAt = 0; cancelAt < c.dialogs.size(); ++cancelAt) {
            SCOPED_TRACE(std::string(c.name) + ", cancel at dialog " + std::to_string(cancelAt + 1));
            SetUp();
            // Accepts the dialogs before cancelAt and refuses that one. With three dialogs and
            // cancelAt 1, the script is accept, refuse, and nothing for the third, so showing the
            // third would fail as unexpected.
            for (size_t i = 0; i <= cancelAt; ++i) dialogs.script.push_back({c.dialogs[i], i < cancelAt, {}});
            EXPECT_FALSE(c.run(*vds));
            EXPECT_TRUE(dialogs.script.empty());
            EXPECT_FALSE(vds->isActive());
            // The query must keep its old text too, not merely stay closed.
            EXPECT_EQ(vds->sql(), QStringLiteral("select 1 as previous"));
            // A cancel still has to clear the marker, which SetUp had set to "stale".
            EXPECT_EQ(kvo::filterMarker, QString());
            // The period may be written only after the last dialog has been accepted.
            EXPECT_EQ(period(dmKvo->conKvo), untouchedPeriod());
            EXPECT_EQ(leftTables(dmKvo->conKvo), QStringList());
            dialogs.seen.clear();
        }
    }
}

TEST_F(Builders, AFailingReportDropsTheWorkTablesAndKeepsThePeriod) {
    dialogs.script = {{D::GrupePartener, true, {"CLIENTI"}}, {D::Partener, true, {"O'Neil SRL"}}};
    // Both dialogs succeed and the report's own query then fails, so the error comes at the latest
    // point, when both work tables exist.
    EXPECT_THROW(dmKvo->CreateSql("true", true, true, "", "select * from no_such_view", "", "", *vds, D1, D2, D3, D4,
                                  D5, D6),
                 kvo::db::DbError);
    // Two accepted selections would give "(F)"; after a failure the marker must not claim a
    // filter.
    EXPECT_EQ(kvo::filterMarker, QString());
    EXPECT_EQ(leftTables(dmKvo->conKvo), QStringList());
    // The period write and the report's open are one transaction.
    EXPECT_EQ(period(dmKvo->conKvo), untouchedPeriod());
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
    // one left open would block the next report on this connection.
    EXPECT_FALSE(dmKvo->conKvo.inTransaction());

    // A dialog whose create fails (an unknown column in the caller's
    // condition) leaves nothing either, and the next run works.
    SetUp();
    // showTickList takes the step off the script before it creates the table, so the step is used
    // up even though the create fails.
    dialogs.script = {{D::Articol, true, {}}};
    EXPECT_THROW(dmKvo->CreateSqlArticol("no_such_column", true, false, "", kSql, "", kOrder, *vds, D1, D2, D3, D4,
                                         D5, D6),
                 kvo::db::DbError);
    EXPECT_EQ(leftTables(dmKvo->conKvo), QStringList());
    dialogs.script = {{D::Articol, true, {"Birou lemn"}}};
    // Runs on the same connection as the failed one, so a leftover work table or a broken
    // transaction would surface here.
    EXPECT_TRUE(createSqlArticol(true, false)(*vds));
    EXPECT_EQ(rows(), QList<int>({3}));
}

TEST_F(Builders, WithoutSelectionDialogsARestrictedReportIsRefused) {
    services.selection = nullptr;
    // The builder must raise an error instead of quietly opening the report without the
    // restriction that was asked for.
    EXPECT_THROW(createSql("true", true, false)(*vds), kvo::db::DbError);
    EXPECT_FALSE(vds->isActive());
    EXPECT_EQ(period(dmKvo->conKvo), untouchedPeriod());
    // Without the chooser the builders still work (no group code).
    kvo::setReportContext(nullptr);
    EXPECT_TRUE(createSql("true", false, false)(*vds));
}

TEST_F(Builders, PeriodWriters) {
    dmKvo->scrie_data_list(D1, D2, D3, D4, D5, D6);
    EXPECT_EQ(period(dmKvo->conKvo), writtenPeriod());
    EXPECT_EQ(dmKvo->conKvo.scalar("select moneda_raportare from data_list").toString(), QStringLiteral("RON"));
    // Puts the old period back, so the second check cannot pass on the dates written by the first
    // writer.
    SetUp();
    scrie_data_listPg(D1, D2, D3, D4, D5, D6);
    EXPECT_EQ(period(dmKvo->pgConn), writtenPeriod());
}

TEST_F(Builders, NativeArticleBuilder) {
    // The test has its own query because this builder works on pgConn, while vds belongs to
    // conKvo.
    kvo::db::Query q(&dmKvo->pgConn, QStringLiteral("select 1"));
    auto run = [&](bool cha, bool chgra) {
        // The sixth argument lies over the alias v used in the select, where the dmKvo builders
        // get a view name.
        return CreateSqlArticolPg("not discontinued", cha, chgra, "v", "select * from view_doc_poz_cl v",
                                  "where suma > 100", kOrder, q, D1, D2, D3, D4, D5, D6);
    };
    EXPECT_TRUE(run(false, false));
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(kvo::filterMarker, QString());
    EXPECT_EQ(period(dmKvo->pgConn), writtenPeriod());

    dialogs.script = {{D::GrupeArticolPg, true, {"IT"}}, {D::ArticolSelect, true, {"Laptop Dell Latitude"}}};
    EXPECT_TRUE(run(true, true));
    EXPECT_EQ(q.recordCount(), 1);  // suma > 100 keeps only line 6
    EXPECT_EQ(kvo::filterMarker, QStringLiteral("(F)"));
    // Temporary tables can be seen only by the session that made them, so the dialogs must be
    // given the connection the report uses.
    EXPECT_EQ(dialogs.seen[1].request.connection, &dmKvo->pgConn);
    EXPECT_EQ(dialogs.seen[1].listed,
              QStringList({"Bormasina", "Discount furnizor", "Hartie A4", "Laptop", "Laptop Dell Latitude",
                           "Rulment 6204", "Scaun birou", "TRANSPORT INTERNATIONAL"}));
    EXPECT_EQ(leftTables(dmKvo->pgConn), QStringList());

    for (int cancelAt : {0, 1}) {
        SetUp();
        // SetUp replaces vds but not q, so q is closed by hand; otherwise the report of the
        // previous run would still be active below.
        q.close();
        // With cancelAt 0 this step is the refusal and its tick is not used. With 1 it is
        // accepted, and the article dialog queued next is refused.
        dialogs.script = {{D::GrupeArticolPg, cancelAt != 0, {"IT"}}};
        if (cancelAt == 1) dialogs.script.push_back({D::ArticolSelect, false, {}});
        EXPECT_FALSE(run(true, true));
        EXPECT_FALSE(q.isActive());
        EXPECT_EQ(leftTables(dmKvo->pgConn), QStringList());
        // SetUp resets the row through conKvo and it is read here through pgConn, so the check
        // relies on both connections seeing the same data_list row.
        EXPECT_EQ(period(dmKvo->pgConn), untouchedPeriod());
    }
}
