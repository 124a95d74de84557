// The asset imports through their screen on the real database: the
// cancelled dialog, a transfer file (notes made, assets moved), entries to
// the cent, a file without data lines, a bad line (all or nothing, its
// number and reason), exits with and without a message, and two operators
// importing at the same time.
#include "fixedassets/u_frmImport_Tavur.h"

#include "core/app/u_frmMenuTavur.h"
#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "pg_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using Kind = TfrmImport_Tavur::Kind;
using kvo::test::PgSession;

class AssetImports : public kvo::test::DmSuiteTest {
protected:
    static void TearDownTestSuite() {
        kvo::screens::destroy("frmImport_Tavur");
        DmSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        services->clear();
        services->fileAnswers.clear();
        db = std::make_unique<PgSession>(dbs->conninfo(dbs->company()));
    }
    void TearDown() override { db.reset(); }

    // A file with a heading and `lines` (tab-separated fields).
    QString file(const QStringList& lines) {
        const QString path = dir.filePath(QStringLiteral("import%1.txt").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringList{QStringLiteral("antet\tcoloane")} + lines).join(QStringLiteral("\r\n")).toUtf8());
        f.write("\r\n");
        return path;
    }
    bool run(Kind k, const QString& path) {
        services->clear();
        if (!path.isEmpty()) services->fileAnswers << path;
        return frmImport_Tavur()->importa(k);
    }
    std::string count(const std::string& sql) { return db->value(sql); }

    std::unique_ptr<PgSession> db;
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(AssetImports, CancelledDialogCallsNothing) {
    const std::string before = count("SELECT count(*) FROM tavur");
    EXPECT_FALSE(run(Kind::Intrari, QString()));
    EXPECT_EQ(services->fileDialogs.size(), 1);
    EXPECT_TRUE(services->messages.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM tavur"), before);
}

TEST_F(AssetImports, TransfersMakeNotesAndMoveTheAssets) {
    // After the demo note BT1 of 10.03.2025, asset 2 sits in B1 with
    // Georgescu Dan, asset 5 in C1 with Popescu Maria at the Cluj work point.
    const QString f = file({"12.04.2025\tBTI-1\t2\tC1\tPopescu Maria\t\t\t\tMutare la Cluj",
                            "2025-04-12\tBTI-1\t5\t\t\t\t\tSediu Bucuresti"});
    EXPECT_TRUE(run(Kind::Transferuri, f));
    EXPECT_EQ(services->texts(), QStringList{TfrmImport_Tavur::kMsgSaFacut});
    EXPECT_EQ(count("SELECT eu_punct_lucru || '|' || obs_txt || '|' || emitent || '|' || operator FROM doc"
                    " WHERE tip_doc = 'BT_Tav' AND nr_doc = 'BTI-1' AND data_doc = '2025-04-12'"),
              "Sediu Bucuresti|Mutare la Cluj|KVO|KVO");
    const auto lines = db->query("SELECT nr_inv, cod_locm_sursa, cod_locm_dest, respons_tav_sursa, respons_tav_dest,"
                                 " eu_punct_lucru_dest FROM doc_bt_tav WHERE nr_doc = 'BTI-1' ORDER BY nr_inv");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"2", "B1", "C1", "Georgescu Dan", "Popescu Maria", "Sediu Bucuresti"}));
    EXPECT_EQ(lines[1], (std::vector<std::string>{"5", "C1", "C1", "Popescu Maria", "Popescu Maria", "Sediu Bucuresti"}));
    EXPECT_EQ(count("SELECT cod_locm || '|' || respons_tav FROM tavur WHERE nr_inv = 2"), "C1|Popescu Maria");
    EXPECT_EQ(count("SELECT eu_punct_lucru FROM tavur WHERE nr_inv = 5"), "Sediu Bucuresti");
    // Nothing stays behind on the connection.
    EXPECT_TRUE(dmKvo->pgConn.select(QStringLiteral("select to_regclass('pg_temp.tmpimporttransfer')")).value(0, 0).isNull());

    // The same note again: refused with its line, nothing changed.
    EXPECT_FALSE(run(Kind::Transferuri, file({"12.04.2025\tBTI-1\t3\tA1"})));
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_TRUE(services->messages[0].text.startsWith(TfrmImport_Tavur::kMsgNuSaFacut + "Linia 2: bonul de transfer BTI-1"))
        << services->messages[0].text.toStdString();
    EXPECT_EQ(count("SELECT cod_locm FROM tavur WHERE nr_inv = 3"), "B1");
}

TEST_F(AssetImports, ANoteOfAnOperatorWithoutAWorkPointTakesItsFirstLinesPlaceAndFirstRemark) {
    // An operator with no work point of his own: each note takes the work
    // point of the asset on its first line in the file and the first remark
    // given on its lines, whichever line that is; notes interleaved.
    const std::string p5 = count("SELECT eu_punct_lucru FROM tavur WHERE nr_inv = 5");
    const std::string p2 = count("SELECT eu_punct_lucru FROM tavur WHERE nr_inv = 2");
    ASSERT_NE(p5, p2);
    db->exec("BEGIN");
    db->exec("CREATE TEMP TABLE tmpimporttransfer (rand text) ON COMMIT DROP");
    for (const char* l : {"12.04.2025\tBTI-7\t5\tA1", "12.04.2025\tBTI-8\t2\tC1\t\t\t\t\tR-8",
                          "12.04.2025\tBTI-7\t3\tA1\t\t\t\t\tR-7a", "12.04.2025\tBTI-8\t1\tC1\t\t\t\t\tR-8b"})
        db->exec("INSERT INTO tmpimporttransfer VALUES ($1)", {l});
    EXPECT_EQ(count("SELECT o_import_transfer_tavur('Operator fara punct')"), "t");
    EXPECT_EQ(count("SELECT string_agg(nr_doc || '|' || eu_punct_lucru || '|' || obs_txt || '|' || emitent, ' / '"
                    " ORDER BY nr_doc) FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc IN ('BTI-7', 'BTI-8')"),
              "BTI-7|" + p5 + "|R-7a|Operator fara punct / BTI-8|" + p2 + "|R-8|Operator fara punct");
    db->exec("ROLLBACK");

    // Lines are compared by their number, not by its text: blank lines
    // (counted, left out) put the first remark on line 9, the next on line 10.
    db->exec("BEGIN");
    db->exec("CREATE TEMP TABLE tmpimporttransfer (rand text) ON COMMIT DROP");
    for (const char* l : {"12.04.2025\tBTI-6\t5\tA1", "", "", "", "", "", "", "12.04.2025\tBTI-6\t3\tA1\t\t\t\t\tR-9",
                          "12.04.2025\tBTI-6\t1\tA1\t\t\t\t\tR-10"})
        db->exec("INSERT INTO tmpimporttransfer VALUES ($1)", {l});
    EXPECT_EQ(count("SELECT o_import_transfer_tavur('Operator fara punct')"), "t");
    EXPECT_EQ(count("SELECT eu_punct_lucru || '|' || obs_txt FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = 'BTI-6'"),
              p5 + "|R-9");
    db->exec("ROLLBACK");
}

TEST_F(AssetImports, ABadTransferFileNamesItsFirstBadLineAndReason) {
    // The work table as the screen loads it (no heading), then the import
    // function: the earliest bad line, and of its faults the first in the
    // order of the checks. Demo data: asset 4 is out of the register, note
    // BT1 of 10.03.2025 exists.
    struct Case {
        std::vector<std::string> lines;
        std::string error;
    };
    const std::string x201(201, 'x');
    const std::vector<Case> cases = {
        {{"12.04.2025\tBTI-9\t2\tC1", "31.04.2025\tBTI-9\t3\tC1"},
         "Linia 3: data documentului \"31.04.2025\" nu este o data (zz.ll.aaaa)"},
        {{"ieri\t\tx"}, "Linia 2: data documentului \"ieri\" nu este o data (zz.ll.aaaa)"},
        {{"12.04.2025\t\t2\tC1"}, "Linia 2: numarul documentului lipseste sau are peste 15 caractere"},
        {{"12.04.2025\tBTI-0123456789AB\t2\tC1"}, "Linia 2: numarul documentului lipseste sau are peste 15 caractere"},
        {{"12.04.2025\tBTI-9\t2a\tC1"}, "Linia 2: numarul de inventar \"2a\" nu este un numar"},
        {{"12.04.2025\tBTI-9\t\tC1"}, "Linia 2: numarul de inventar lipseste"},
        {{"12.04.2025\tBTI-9\t2.0\tC1"}, "Linia 2: numarul de inventar \"2.0\" nu este un numar intreg"},
        {{"12.04.2025\tBTI-9\t+2\tC1"}, "Linia 2: numarul de inventar \"+2\" nu este un numar"},
        {{"12.04.2025\tBTI-9\t12345678901234567890\tC1"},
         "Linia 2: numarul de inventar \"12345678901234567890\" depaseste 9999999999999999999"},
        // leading zeros and a padded day are taken: the second line repeats
        // the first one's asset
        {{" 12.04.2025 \tBTI-9\t00000000000000000000002\tC1", "12.04.2025\tBTI-9\t2\tC1"},
         "Linia 3: mijlocul fix 2 apare de doua ori in fisier"},
        {{"12.04.2025\tBTI-9\t2\tC1234567890"}, "Linia 2: locul de munca are peste 10 caractere"},
        {{"12.04.2025\tBTI-9\t99999\tZZ"}, "Linia 2: mijlocul fix 99999 nu exista"},
        {{"12.04.2025\tBTI-9\t4"}, "Linia 2: mijlocul fix 4 a iesit din evidenta"},
        {{"12.04.2025\tBTI-9\t2\t \t\t\t\t\tfara destinatie"}, "Linia 2: nu este completata nicio destinatie"},
        {{"12.04.2025\tBTI-9\t2\tZZ\tNimeni"}, "Linia 2: locul de munca \"ZZ\" nu exista"},
        {{"12.04.2025\tBTI-9\t2\t\tNimeni\tCMD-X"}, "Linia 2: responsabilul \"Nimeni\" nu exista"},
        {{"12.04.2025\tBTI-9\t2\t\t\tCMD-X"}, "Linia 2: comanda interna \"CMD-X\" nu exista"},
        {{"12.04.2025\tBTI-9\t2\t\t\t\tNicaieri"}, "Linia 2: locul de cheltuiala \"Nicaieri\" nu exista"},
        {{"12.04.2025\tBTI-9\t2\t\t\t\t\tPunct X"}, "Linia 2: punctul de lucru \"Punct X\" nu exista"},
        {{"12.04.2025\tBTI-9\t2\tC1", "12.04.2025\tBTI-9\t3\tC1", "13.04.2025\tBTI-8\t2\tA1"},
         "Linia 4: mijlocul fix 2 apare de doua ori in fisier"},
        {{"12.04.2025\tBTI-9\t2\tC1", "2025-03-10\tBT1\t3\tC1"}, "Linia 3: bonul de transfer BT1 din 10.03.2025 exista deja"},
        {{"12.04.2025\tBTI-9\t2\tC1\t\t\t\t\t" + x201, "ieri\tBTI-9\t3\tC1"},
         "Linia 2: observatiile au peste 200 de caractere"},
        // several faults of one line, of every kind: the first field's
        {{"12.04.2025\t\t2a\tC1234567890\tNimeni\t\t\t\t" + x201},
         "Linia 2: numarul documentului lipseste sau are peste 15 caractere"},
        {{"12.04.2025\tBTI-9\t99999\tZZ\t\t\t\t\t" + x201}, "Linia 2: mijlocul fix 99999 nu exista"},
        // a value not found on a line before a malformed one
        {{"12.04.2025\tBTI-9\t2\tZZ", "\tBTI-9\t3\tC1"}, "Linia 2: locul de munca \"ZZ\" nu exista"},
    };
    for (const Case& c : cases) {
        db->exec("BEGIN");
        db->exec("CREATE TEMP TABLE tmpimporttransfer (rand text) ON COMMIT DROP");
        for (const std::string& l : c.lines) db->exec("INSERT INTO tmpimporttransfer VALUES ($1)", {l});
        EXPECT_EQ(db->error("SELECT o_import_transfer_tavur('KVO')"), c.error) << c.lines[0];
        db->exec("ROLLBACK");
    }
    EXPECT_EQ(count("SELECT count(*) FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc IN ('BTI-8', 'BTI-9')"), "0");
}

TEST_F(AssetImports, AFigureIsTakenAsWrittenOrRefusedWithItsLineAndField) {
    // Every number of the entry and exit files: a third decimal may be a
    // thousands separator, so it is refused, never rounded; a value below
    // zero where none can be is refused. The first line is good, a blank
    // line is left out but counted.
    const std::string good = "7001\tMasa\t3.1.1\t3\t01.03.2025\t\t2400.50\t\t\t\tActiv\tAchizitie\tRO";
    auto entry = [](const std::string& nr, const std::string& dn, const std::string& val) {
        return nr + "\tScaun\t3.1.1\t3\t01.03.2025\t" + dn + "\t" + val + "\t\t\t\tActiv\tAchizitie\tRO";
    };
    struct Case {
        std::string table, call, line, error;
    };
    const std::string in = "tmpimportintrari", inCall = "SELECT o_import_intrari_tavur('KVO')";
    const std::string out = "tmpimporttavies", outCall = "SELECT o_import_tavur_iesiri('KVO')";
    const std::string dec = " are mai mult de 2 zecimale (suma se scrie fara separator de mii)";
    const std::vector<Case> cases = {
        {in, inCall, entry("7002", "", "1.234"), "Linia 4: valoarea initiala \"1.234\"" + dec},
        {in, inCall, entry("7002", "", "12,500"), "Linia 4: valoarea initiala \"12,500\"" + dec},
        {in, inCall, entry("7002", "", "100,005"), "Linia 4: valoarea initiala \"100,005\"" + dec},
        {in, inCall, entry("7002", "", "-250"), "Linia 4: valoarea initiala \"-250\" este sub zero"},
        {in, inCall, entry("7002", "", "1.234,50"), "Linia 4: valoarea initiala \"1.234,50\" nu este un numar"},
        {in, inCall, entry("7002", "", "12 500"), "Linia 4: valoarea initiala \"12 500\" nu este un numar"},
        {in, inCall, entry("7002", "", "12345678901234567"),
         "Linia 4: valoarea initiala \"12345678901234567\" depaseste 9999999999999999.99"},
        {in, inCall, entry("7002", "24,5", "150"), "Linia 4: durata normala in luni \"24,5\" nu este un numar intreg"},
        {in, inCall, entry("7002", "-24", "150"), "Linia 4: durata normala in luni \"-24\" este sub zero"},
        {in, inCall, entry("7002", "10000", "150"), "Linia 4: durata normala in luni \"10000\" depaseste 9999"},
        {in, inCall, entry("7002.5", "", "150"), "Linia 4: numarul de inventar \"7002.5\" nu este un numar intreg"},
        {in, inCall, entry("7002", "1e3", "150"), "Linia 4: durata normala in luni \"1e3\" nu este un numar"},
        // each day is read from its own field, trimmed
        {in, inCall, "7002\tScaun\t3.1.1\t3\t 01.03.2025\r\t\t150\t31.02.2025 \t\t\tActiv\tAchizitie\tRO",
         "Linia 4: data intrarii \"31.02.2025\" nu este o data (zz.ll.aaaa)"},
        {in, inCall, entry("7001", "", "150"), "Linia 4: mijlocul fix 7001 apare de doua ori in fisier"},
        {in, inCall, "7002\tScaun\t3.1.1\t3\t01.03.2025\t\t150\t\tTIPLUNG1\t\tActiv\tAchizitie\tRO",
         "Linia 4: tipul documentului de intrare are peste 7 caractere"},
        {out, outCall, "-3\t20.03.2025", "Linia 4: numarul de inventar \"-3\" este sub zero"},
        {out, outCall, "3\t\tPVC", "Linia 4: data iesirii lipseste"},
        {out, outCall, "3\t20.03.2025\tPVC\tC-0123456789ABCD", "Linia 4: numarul documentului de iesire are peste 15 caractere"},
    };
    for (const Case& c : cases) {
        db->exec("BEGIN");
        db->exec("CREATE TEMP TABLE " + c.table + " (rand text) ON COMMIT DROP");
        db->exec("INSERT INTO " + c.table + " VALUES ($1), (''), ($2)",
                 {c.table == in ? good : std::string("5\t20.03.2025"), c.line});
        EXPECT_EQ(db->error(c.call), c.error) << c.line;
        db->exec("ROLLBACK");
    }
    EXPECT_EQ(count("SELECT count(*) FROM tavur WHERE nr_inv IN (7001, 7002) OR data_doc_ies = '2025-03-20'"), "0");

    // Through the screen: the operator reads the line and the field.
    EXPECT_FALSE(run(Kind::Intrari, file({QString::fromStdString(good), QString::fromStdString(entry("7002", "", "12,500"))})));
    EXPECT_EQ(services->texts(),
              QStringList{QString(TfrmImport_Tavur::kMsgNuSaFacut + "Linia 3: valoarea initiala \"12,500\"" +
                                  QString::fromStdString(dec))});
    EXPECT_EQ(count("SELECT count(*) FROM tavur WHERE nr_inv IN (7001, 7002)"), "0");
}

TEST_F(AssetImports, AnEntryValueNotFoundIsNamedWithItsLineHoweverLargeItsList) {
    // Every field of the entry file looked up in a list: the earliest bad
    // line and, of its faults, the first in the order of the fields. The
    // same messages when the list is a large one (looked up otherwise).
    auto entry = [](const std::string& den, const std::string& clas, const std::string& gr, const std::string& tail) {
        return "7002\t" + den + "\t" + clas + "\t" + gr + "\t01.03.2025\t\t150\t\t\t\t" + tail;
    };
    const std::string ok = "Activ\tAchizitie\tRO";
    struct Case {
        std::vector<std::string> lines;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{entry("Scaun", "9.9.9", "3", ok)}, "Linia 2: codul de clasificare \"9.9.9\" nu exista"},
        {{entry("Scaun", "3.1.1", "9", ok)}, "Linia 2: grupa \"9\" nu exista"},
        {{entry("Scaun", "3.1.1", "3", "Pierdut\tAchizitie\tRO")}, "Linia 2: starea \"Pierdut\" nu exista"},
        {{entry("Scaun", "3.1.1", "3", "Activ\tFurt\tRO")}, "Linia 2: sursa \"Furt\" nu exista"},
        {{entry("Scaun", "3.1.1", "3", ok + "\tZZ")}, "Linia 2: locul de munca \"ZZ\" nu exista"},
        {{entry("Scaun", "3.1.1", "3", ok + "\t\tNimeni")}, "Linia 2: responsabilul \"Nimeni\" nu exista"},
        {{entry("Scaun", "3.1.1", "3", ok + "\t\t\tPunct X")}, "Linia 2: punctul de lucru \"Punct X\" nu exista"},
        {{entry("Scaun", "3.1.1", "3", ok + "\t\t\t\tProgresiva")},
         "Linia 2: metoda de amortizare \"Progresiva\" nu exista"},
        // one line, several faults: the first field's
        {{entry("Scaun", "9.9.9", "333", ok + "\tZZ")}, "Linia 2: codul de clasificare \"9.9.9\" nu exista"},
        {{entry("", "9.9.9", "3", ok)}, "Linia 2: denumirea lipseste sau are peste 140 de caractere"},
        // a value not found on a line before a malformed one, and after one
        {{entry("Scaun", "3.1.1", "3", ok + "\tZZ"), entry("", "3.1.1", "3", ok)},
         "Linia 2: locul de munca \"ZZ\" nu exista"},
        {{entry("", "3.1.1", "3", ok), entry("Scaun", "3.1.1", "3", ok + "\tZZ")},
         "Linia 2: denumirea lipseste sau are peste 140 de caractere"},
    };
    for (const bool large : {false, true}) {
        for (const Case& c : cases) {
            db->exec("BEGIN");
            if (large) {  // lists of some hundred pages
                db->exec("INSERT INTO locm (cod_locm, den_locm) SELECT 'Q' || g, repeat('x', 60)"
                         " FROM generate_series(1, 20000) g");
                db->exec("INSERT INTO respons_tav (respons_tav) SELECT 'Persoana ' || g || repeat('x', 60)"
                         " FROM generate_series(1, 20000) g");
            }
            db->exec("CREATE TEMP TABLE tmpimportintrari (rand text) ON COMMIT DROP");
            for (const std::string& l : c.lines) db->exec("INSERT INTO tmpimportintrari VALUES ($1)", {l});
            EXPECT_EQ(db->error("SELECT o_import_intrari_tavur('KVO')"), c.error) << c.lines[0] << (large ? " (large)" : "");
            db->exec("ROLLBACK");
        }
    }
    EXPECT_EQ(count("SELECT count(*) FROM tavur WHERE nr_inv = 7002"), "0");
}

TEST_F(AssetImports, EntriesAddAssetsAllOrNothing) {
    const std::string before = count("SELECT count(*) FROM tavur");
    // A bad third line: nothing of the file is kept.
    EXPECT_FALSE(run(Kind::Intrari, file({"7001\tMasa sedinte\t3.1.1\t3\t01.03.2025\t\t2400,50\t\tFACT\tF71\tActiv"
                                          "\tAchizitie\tRO\tB1\tGeorgescu Dan\tSediu Bucuresti\tLiniara\tSala mare",
                                          "7002\tScaun\t3.1.1\t3\t31.02.2025\t\t150\t\t\t\tActiv\tAchizitie\tRO"})));
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages[0].text,
              TfrmImport_Tavur::kMsgNuSaFacut + "Linia 3: data punerii in functiune \"31.02.2025\" nu este o data (zz.ll.aaaa)");
    EXPECT_EQ(count("SELECT count(*) FROM tavur"), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Heading only: the loader's message, no call.
    EXPECT_FALSE(run(Kind::Intrari, file({})));
    EXPECT_EQ(services->texts(), QStringList{"Fisierul nu contine date sau este intr-un format eronat."});

    // Two good lines.
    EXPECT_TRUE(run(Kind::Intrari, file({"7001\tMasa sedinte\t3.1.1\t3\t01.03.2025\t\t2400,50\t\tFACT\tF71\tActiv"
                                         "\tAchizitie\tRO\tB1\tGeorgescu Dan\tSediu Bucuresti\tLiniara\tSala mare",
                                         "7002\tScaun\t3.1.1\t3\t2025-03-01\t24\t150\t\t\t\tActiv\tAchizitie\tRO"})));
    EXPECT_EQ(services->texts(), QStringList{TfrmImport_Tavur::kMsgSaFacut});
    EXPECT_EQ(count("SELECT count(*) FROM tavur"), std::to_string(std::stoi(before) + 2));
    const auto r = db->query("SELECT val_initiala, dn_in_luni, data_sf_amortizare, data_doc_intr, conts_cr_amo,"
                             " respons_tav, operator FROM tavur WHERE nr_inv IN (7001, 7002) ORDER BY nr_inv");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (std::vector<std::string>{"2400.50", "108", "2034-03-01", "2025-03-01", "2814", "Georgescu Dan", "KVO"}));
    EXPECT_EQ(r[1], (std::vector<std::string>{"150.00", "24", "2027-03-01", "2025-03-01", "2814", "", "KVO"}));
}

TEST_F(AssetImports, ExitsShowTheirMessageOnlyWhenThereIsOne) {
    const QString f = file({"3000000000\t20.03.2025\tPVC\tC-9\tCasare"});
    EXPECT_TRUE(run(Kind::Iesiri, f));
    EXPECT_EQ(services->texts(), QStringList{"S-au scos din evidenta 1 mijloace fixe."});
    EXPECT_EQ(count("SELECT data_doc_ies || '|' || nr_doc_ies || '|' || tip_ies_tav FROM tavur WHERE nr_inv = 3000000000"),
              "2025-03-20|C-9|Casare");
    // The same file again: nothing to take out, mesaj null, no message.
    EXPECT_TRUE(run(Kind::Iesiri, f));
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
}

TEST_F(AssetImports, AnExitBeforeComputedMonthsStopsTheWholeFile) {
    // The demo calendar is computed through February 2025; asset 1 has its
    // rows. February lies in the period closed for postings (to 28.02.2025),
    // where its cancellation is refused: the message sends the operator to
    // reopen the period first.
    const QString f = file({"5\t20.02.2025\tPVC\tC-10\tCasare", "1\t15.01.2025\tPVC\tC-11\tCasare"});
    EXPECT_FALSE(run(Kind::Iesiri, f));
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages[0].text,
              TfrmImport_Tavur::kMsgNuSaFacut +
                  "Linia 3: Mijlocul fix 1 nu poate iesi din evidenta la 15.01.2025: are amortizare calculata dupa luna"
                  " iesirii (din luna 02.2025), iar ultima luna calculata este 02.2025. Calculul amortizarii trebuie"
                  " anulat pana la luna 02.2025 inclusiv, dar luna 02.2025 este in perioada blocata pentru inregistrari"
                  " contabile (blocata pana la 28.02.2025), unde nu se poate anula: redeschideti intii perioada (mutati"
                  " data de blocare a aplicatiei Contabilitate inainte de 01.02.2025), apoi anulati calculul"
                  " amortizarii pana la luna 02.2025 inclusiv si inregistrati iesirea.");
    EXPECT_EQ(count("SELECT count(*) FROM tavur WHERE nr_inv IN (1, 5) AND data_doc_ies IS NOT NULL"), "0");
}

TEST_F(AssetImports, TwoOperatorsEachImportTheirOwnLines) {
    // Another operator has loaded their file and not finished yet.
    PgSession other(dbs->conninfo(dbs->company()));
    other.exec("BEGIN");
    other.exec("CREATE TEMP TABLE tmpimportintrari (rand text)");
    other.exec("INSERT INTO tmpimportintrari VALUES ($1)",
               {std::string("7101\tBiblioteca\t3.1.1\t3\t01.03.2025\t\t900\t\t\t\tActiv\tAchizitie\tRO")});
    // This operator imports meanwhile, without waiting and without their line.
    EXPECT_TRUE(run(Kind::Intrari, file({"7102\tDulap\t3.1.1\t3\t01.03.2025\t\t700\t\t\t\tActiv\tAchizitie\tRO"})));
    EXPECT_EQ(count("SELECT string_agg(nr_inv::text, ',' ORDER BY nr_inv) FROM tavur WHERE nr_inv IN (7101, 7102)"),
              "7102");
    EXPECT_EQ(other.value("SELECT o_import_intrari_tavur('KVOEN')::text"), "true");
    other.exec("COMMIT");
    EXPECT_EQ(count("SELECT string_agg(nr_inv || ':' || operator, ',' ORDER BY nr_inv) FROM tavur"
                    " WHERE nr_inv IN (7101, 7102)"),
              "7101:KVOEN,7102:KVO");
}

TEST_F(AssetImports, TheMenuNodeOpensTheScreen) {
    ASSERT_EQ(kvo::screens::screenForMenuKey("Importuri"), QStringLiteral("frmImport_Tavur"));
    TfrmMenuTavur menu;
    menu.openNode(QStringLiteral("Importuri"));
    EXPECT_TRUE(frmImport_Tavur()->isVisible());
    EXPECT_EQ(frmImport_Tavur()->btnIesiri()->text(), QStringLiteral("Iesiri"));
    frmImport_Tavur()->hide();
}

TEST_F(AssetImports, AFalseResultIsSilent) {
    // An import function that declines on its own says nothing here.
    const std::string original = db->value("SELECT pg_get_functiondef('o_import_transfer_tavur(text)'::regprocedure)");
    db->exec("CREATE OR REPLACE FUNCTION o_import_transfer_tavur(pemitent text) RETURNS boolean"
             " LANGUAGE plpgsql AS $$ BEGIN RETURN (SELECT count(*) > 5 FROM tmpimporttransfer); END $$");
    EXPECT_FALSE(run(Kind::Transferuri, file({"12.04.2025\tBTI-9\t3\tA1"})));
    EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join(" | ").toStdString();
    db->exec(original);
}
