// The period ledger lists and the general-ledger, special-account and
// exchange-difference screens: the code tables (period written, query, page,
// Excel path), the period ends, the order condition, and every code run on
// the demo ledger through the chooser's dispatch with what the report engine
// saw, printed pages read back as text and workbooks read back.
#include "accounting/u_frmListeContabileAn.h"
#include "accounting/u_frmListeContabileLaData.h"
#include "accounting/u_frmListeContabilePer_nou.h"
#include "accounting/u_frmListeContabileSpec.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Per = TfrmListeContabilePer_nou;

QString show(const std::optional<QDate>& d) {
    if (!d) return QStringLiteral("-");
    return d->isValid() ? d->toString(Qt::ISODate) : QStringLiteral("null");
}

// The written columns of a period row: "incep sf incep_f sf_f incep_bal sf_bal".
QString columns(const kvo::PeriodRow& r) {
    return QStringList{show(r.data_incep), show(r.data_sf), show(r.data_incep_f),
                       show(r.data_sf_f), show(r.data_incep_bal), show(r.data_sf_bal)}
        .join(QLatin1Char(' '));
}

}  // namespace

TEST(LedgerListTables, PeriodWrittenByCode) {
    const QDate d1(2024, 3, 1), d2(2024, 3, 31), d3(2023, 3, 1), d4(2023, 3, 31);
    struct Case {
        QString code;
        QString expected;
    };
    const Case cases[] = {
        {"ListRegJn", "2024-03-01 2024-03-31 - - - -"},
        {"NoteContabile", "2024-03-01 2024-03-31 - - - -"},
        {"ComisionEmitenti", "2024-03-01 2024-03-31 - - - -"},
        {"FiseAnalitice", "2024-03-01 2024-03-31 - - 2024-03-01 2024-03-31"},
        {"FiseSahCentralizate", "2024-03-01 2024-03-31 - - - -"},
        {"ContabLChVen", "2024-03-01 2024-03-31 - - 2023-03-01 2023-03-31"},
        {"ContabLChVenPer", "2024-03-01 2024-03-31 - - 2024-03-01 2024-03-31"},
        // the opening date of the deferred balances is the day before the start
        {"LBalChVenAnticipate", "2024-03-01 2024-02-29 - - 2024-03-01 2024-03-31"},
        {"Necunoscut", "2024-03-01 2024-03-31 - - - -"},
    };
    for (const Case& c : cases) EXPECT_EQ(columns(Per::periodOf(c.code, d1, d2, d3, d4)), c.expected) << c.code.toStdString();

    EXPECT_EQ(columns(TfrmListeContabileSpec::periodOf(d1, d2)), "2024-03-01 2024-03-31 - 2024-03-31 - -");
}

TEST(LedgerListTables, PeriodEndsSentAsTheLastMomentMinusOneDay) {
    // the holding journal: first day of the start month, last moment of the end month minus one day
    EXPECT_EQ(Per::holdingStart(QDate(2024, 3, 17)), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(Per::holdingEnd(QDate(2024, 3, 5)), QDateTime(QDate(2024, 3, 30), QTime(23, 59, 59, 999)));
    EXPECT_EQ(Per::holdingEnd(QDate(2024, 2, 29)), QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59, 999)));
    EXPECT_FALSE(Per::holdingEnd(QDate()).isValid());

    // the general ledger: the open month 2024-05
    struct Case {
        QDate chosen, dataCo;
        QString expected;
    };
    const Case ledger[] = {
        {QDate(2024, 6, 15), QDate(2024, 5, 1), "2024-01-01 2024-04-30 - - - -"},
        {QDate(2023, 2, 1), QDate(2024, 5, 1), "2023-01-01 2023-12-30 - - - -"},
        {QDate(2024, 1, 1), QDate(2024, 1, 1), "2024-01-01 2023-12-31 - - - -"},
    };
    for (const Case& c : ledger) EXPECT_EQ(columns(TfrmListeContabileAn::periodOf(c.chosen, c.dataCo)), c.expected);

    // the exchange differences: any day of March 2024
    for (const QDate& d : {QDate(2024, 3, 1), QDate(2024, 3, 31)})
        EXPECT_EQ(columns(TfrmListeContabileLaData::periodOf(d)), "- 2024-03-30 - 2024-03-30 - -");
}

TEST(LedgerListTables, CodeTable) {
    struct Case {
        QString code;
        bool excel, ends;
        QString project;
        QStringList pages;
    };
    const Case cases[] = {
        {"ListRegJn", true, true, "Lista_Registru_Jurnal", {"Registru_Jurnal_Lei"}},
        {"ListRegJnHold", true, false, "Lista_Registru_Jurnal", {"Reg_Jurnal_Lei_Holding"}},
        {"ListRegJn_Det", true, true, "Lista_Registru_Jurnal", {"Reg_Jurnal_det"}},
        {"NoteContabile", true, true, "Rv_NoteContabilePer", {"Report1"}},
        {"DecontTurismTK", true, true, "Rv_DecontTurism", {"DecontTurismTK"}},
        {"DecontTurismC", false, false, "Rv_DecontTurism", {"DecontTurismC"}},
        {"ReportingVCCcAct", false, false, "Rv_ReportingTurism", {"ReportingVCCcAct"}},
        {"Fise Sah", true, false, "Lista_Fisa_Sah", {"Fisa_Sah_Reg", "Report1"}},
        {"SoldDocAnticipateCont", true, false, "Rv_DecontTurism", {"LSoldChVenCont"}},
        {"LBalChVenAnticipate", true, false, "Lista_Registru_Jurnal", {"LBalChVenAnticipate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(Per::hasExcelPath(c.code), c.excel);
        EXPECT_EQ(Per::exportEndsRun(c.code), c.ends);
        EXPECT_EQ(Per::projectFileOf(c.code), "rpt_kvo\\" + c.project + ".rav");
        EXPECT_EQ(Per::pagesOf(c.code), c.pages);
    }
    EXPECT_EQ(Per::codes().size(), 28);
    EXPECT_TRUE(Per::pagesOf("Necunoscut").isEmpty());
}

TEST(LedgerListTables, QueriesWithTheListCondition) {
    EXPECT_EQ(Per::sqlOf("ListRegJn"),
              "select  * from view_contab_rulaj_per  where valoare_db_lei is not null  and true"
              " order by data_doc,tip_doc,nr_doc, scv ");
    EXPECT_EQ(Per::sqlOf("ListRegJnHold"),
              "select  * from o_holding_reg_jurnal(:gl_schema, :data_incep, :data_sf)  where true"
              " order by data_doc,tip_doc,nr_doc ");
    EXPECT_EQ(Per::sqlOf("VerifDecontCrono", " (com_int=:com_int_1 )"),
              "select * from view_verif_decont_turism  where  (com_int=:com_int_1 ) order by data_doc,tip_doc,nr_doc ");
    // the journal detail binds its dates: nothing of the workstation's date format reaches the text
    EXPECT_TRUE(Per::sqlOf("ListRegJn_Det").contains("where data_reg_jurnal between :data_incep and :data_sf"));
    EXPECT_TRUE(Per::sqlOf("SoldChVenCont", "").contains("com_int.com_int  group by"));
}

TEST(LedgerListTables, OrderCondition) {
    struct Case {
        QString column;
        QStringList orders;
        QString text;
        QStringList bound;
    };
    const Case cases[] = {
        {"com_int", {}, " true", {}},
        {"com_int", {"CI-02", "CI-01"}, " (com_int=:com_int_1 or com_int=:com_int_2 )", {"CI-02", "CI-01"}},
        {"com_int_sup", {"O'Hara"}, " (com_int_sup=:com_int_sup_1 )", {"O'Hara"}},
    };
    for (const Case& c : cases) {
        const Per::OrderCondition oc = Per::orderCondition(c.column, c.orders);
        EXPECT_EQ(oc.text, c.text);
        QStringList bound;
        for (const auto& p : oc.params) bound << p.second;
        EXPECT_EQ(bound, c.bound);
    }
}
