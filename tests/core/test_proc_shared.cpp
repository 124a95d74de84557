// Shared procedures: the commit guard, the temporary folder, the printed-form
// combo filler and the tab-delimited import (line cases read back from the
// work table, encodings, one transaction with the caller's server step).
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "kvo_dm_fixture.h"
#include "platform/db/errors.h"
#include "platform/os/encoding.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kvo::db::Connection;
using kvo::db::Query;

namespace {

const QString kNoData = QStringLiteral("Fisierul nu contine date sau este intr-un format eronat.");

class ProcShared : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        dbs->exec(dbs->company(), "drop table if exists tmpimporttest");
    }
    QString write(const char* name, const QByteArray& bytes) {
        const QString p = tmp.filePath(QString::fromLatin1(name));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    // Imports and returns the work table's rows as the server step saw them
    // (null for "no import").
    std::optional<QStringList> import(const QByteArray& bytes) {
        const QString file = write("in.txt", bytes);
        QStringList rows;
        const bool ok = fncPreluareFisierTabDelimited(file, false, QStringLiteral("tmpImportTest"), [&](Connection& c) {
            const kvo::db::Result r = c.select(QStringLiteral("select rand from tmpimporttest order by ctid"));
            for (int i = 0; i < r.rowCount(); ++i) rows << r.value(i, 0).toString();
        });
        if (!ok) return std::nullopt;
        return rows;
    }
    bool tableExists() { return dbs->scalar(dbs->company(), "select to_regclass('tmpimporttest') is not null") == "t"; }

    QTemporaryDir tmp;
};

}  // namespace

TEST_F(ProcShared, CommitGuardKeepsAnEditedScreenOpen) {
    Query q(&dm->dm().pgConn, QStringLiteral("select * from raport_tipizate order by raport"));
    q.setUpdateTable(QStringLiteral("raport_tipizate"));
    q.setKeyFields({QStringLiteral("raport")});
    q.open();
    QCloseEvent browse;
    EXPECT_TRUE(VerificareDs(q, &browse));
    EXPECT_TRUE(browse.isAccepted());
    EXPECT_TRUE(services.messages.isEmpty());
    q.edit();
    QCloseEvent editing;
    EXPECT_FALSE(VerificareDs(q, &editing));
    EXPECT_FALSE(editing.isAccepted());
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].text, QStringLiteral("Tastati Commit sau RollBack.."));
    EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Warning);
    EXPECT_EQ(q.state(), kvo::db::DatasetState::Edit);  // the pending edit stays
    q.cancelEdit();
    q.insert();
    EXPECT_FALSE(VerificareDs(q));
    q.cancelEdit();
    Query closed;
    EXPECT_TRUE(VerificareDs(closed));
    EXPECT_TRUE(fncGetTempDirectory().endsWith(QLatin1Char('/')));
}

TEST_F(ProcShared, ComboOfPrintedFormVariants) {
    QComboBox combo;
    combo.addItem(QStringLiteral("vechi"));
    EXPECT_FALSE(umpleComboBoxTipizate(&combo, QStringLiteral("ExtrasCLD"), true, false));
    ASSERT_EQ(combo.count(), 2);  // the discontinued variant and the currency one are left out
    EXPECT_EQ(combo.itemText(0), QStringLiteral("rExtrasCLD_A"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("rExtrasCLD_B"));
    EXPECT_EQ(combo.currentIndex(), 0);
    umpleComboBoxTipizate(&combo, QStringLiteral("ExtrasCLD"), true, true);
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("rExtrasCLD_Val"));
    // not strict: families that start with the name and are longer, not the name itself
    umpleComboBoxTipizate(&combo, QStringLiteral("FactCI"), false, false);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("rFactCI_Sp"));
    umpleComboBoxTipizate(&combo, QStringLiteral("FactCI"), true, false);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("rFactCI"));
    // LIKE wildcards in the name are plain characters
    umpleComboBoxTipizate(&combo, QStringLiteral("F%"), false, false);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(ProcShared, ImportLineCases) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QStringList> rows;
    };
    const QString tabBackslash = QStringLiteral("123\tC:\\dir\\f.txt\t\\N\t\\.");
    const Case cases[] = {
        {"empty file", QByteArray(), std::nullopt},
        {"heading only", QByteArray("nr\tden\r\n"), std::nullopt},
        {"heading only, no line break", QByteArray("nr\tden"), std::nullopt},
        {"CRLF, three lines", QByteArray("nr\tden\r\n1\tA\r\n2\tB\r\n3\tC\r\n"),
         QStringList{QStringLiteral("1\tA"), QStringLiteral("2\tB"), QStringLiteral("3\tC")}},
        {"LF, last line without a break", QByteArray("h\n1\tA\n2\tB"), QStringList{QStringLiteral("1\tA"), QStringLiteral("2\tB")}},
        {"empty line inside is kept", QByteArray("h\r\n1\r\n\r\n3\r\n"), QStringList{QStringLiteral("1"), QString(), QStringLiteral("3")}},
        {"tab and backslashes arrive whole", QByteArray("h\r\n") + tabBackslash.toUtf8() + "\r\n", QStringList{tabBackslash}},
        {"Windows-1250", QByteArray("h\r\n") + kvo::os::encodeWindows1250(QStringLiteral("Brașov\tțară ăîâ")) + "\r\n",
         QStringList{QStringLiteral("Braşov\tţară ăîâ")}},  // the code page has the cedilla forms
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBFnr\r\nȘtefan\tȚară\r\n"), QStringList{QStringLiteral("Ștefan\tȚară")}},
        {"UTF-8 without BOM", QByteArray("nr\nîncă\n"), QStringList{QStringLiteral("încă")}},
        {"blank lines at the end are no lines", QByteArray("h\r\n1\tA\r\n\r\n\t\t\r\n  \r\n"), QStringList{QStringLiteral("1\tA")}},
        {"only blank lines after the heading", QByteArray("h\r\n\r\n"), std::nullopt},
        {"UTF-16LE without BOM", QByteArray("h\0\r\0\n\0\x19\x02\t\0A\0\r\0\n\0", 16), QStringList{QStringLiteral("ș\tA")}},
    };
    for (const Case& c : cases) {
        services.clear();
        const auto rows = import(c.bytes);
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(services.texts(), c.rows ? QStringList() : QStringList{kNoData}) << c.name;
        EXPECT_FALSE(tableExists()) << c.name;  // dropped on every path
    }
}

// A file that is clean in no encoding is refused at the line of its first
// bad byte, before the database is touched: the earlier work table stays.
TEST_F(ProcShared, ImportRefusesAFileOfTwoEncodings) {
    dbs->exec(dbs->company(), "create table tmpimporttest(rand text); insert into tmpimporttest values ('pastrat')");
    const QString file = write("amestec.txt", QStringLiteral("nr\tden\r\n1\tMașină\r\n").toUtf8() + "2\tBra\xBA" "ov\r\n");
    bool stepRan = false;
    try {
        fncPreluareFisierTabDelimited(file, false, QStringLiteral("tmpImportTest"), [&](Connection&) { stepRan = true; });
        ADD_FAILURE() << "imported";
    } catch (const kvo::os::TextDecodeError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Linia 3: octetul 0xBA nu este UTF-8"))) << e.what();
    }
    EXPECT_FALSE(stepRan);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select string_agg(rand, ',') from tmpimporttest"), "pastrat");
}

TEST_F(ProcShared, ImportRunsInOneTransactionWithTheServerStep) {
    const QString file = write("t.txt", "h\r\nunu\r\ndoi\r\n");
    // without a server step the loaded table stays for the caller (name folded to lower case)
    EXPECT_TRUE(fncPreluareFisierTabDelimited(file, false, QStringLiteral("tmpImportTest")));
    EXPECT_EQ(dbs->scalar(dbs->company(), "select string_agg(rand, ',' order by ctid) from tmpimporttest"), "unu,doi");

    // a failing server step rolls everything back: the earlier table is as it was
    const QString other = write("o.txt", "h\r\nnou\r\n");
    EXPECT_THROW(fncPreluareFisierTabDelimited(other, false, QStringLiteral("tmpImportTest"),
                                               [](Connection& c) { c.exec(QStringLiteral("select 1/0")); }),
                 kvo::db::DbError);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select string_agg(rand, ',' order by ctid) from tmpimporttest"), "unu,doi");
    EXPECT_FALSE(dm->dm().pgConn.inTransaction());

    // while one import runs, another session cannot touch the work table:
    // its drop waits for the first import to commit
    Connection second;
    second.setSettings(dm->dm().pgConn.settings());
    QString blocked;
    EXPECT_TRUE(fncPreluareFisierTabDelimited(other, false, QStringLiteral("tmpImportTest"), [&](Connection&) {
        try {
            second.execScript(QStringLiteral("set lock_timeout = '200ms'; drop table if exists tmpimporttest; "
                                             "create table tmpimporttest(rand text);"));
        } catch (const kvo::db::DbError& e) {
            blocked = e.sqlState();
        }
    }));
    EXPECT_EQ(blocked, QStringLiteral("55P03"));  // lock_not_available
    EXPECT_FALSE(tableExists());

    // a missing file raises before the database is touched
    dbs->exec(dbs->company(), "create table tmpimporttest(rand text); insert into tmpimporttest values ('pastrat')");
    EXPECT_THROW(fncPreluareFisierTabDelimited(tmp.filePath(QStringLiteral("lipsa.txt")), false, QStringLiteral("tmpImportTest")),
                 std::runtime_error);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select rand from tmpimporttest"), "pastrat");
    // a table name that is not an SQL name is refused
    EXPECT_THROW(fncPreluareFisierTabDelimited(file, false, QStringLiteral("t; drop table eu")), std::invalid_argument);

    // the open-file dialog: cancelled does nothing, a chosen file is imported
    EXPECT_FALSE(fncPreluareFisierTabDelimited(QStringLiteral("propus.txt"), true, QStringLiteral("tmpImportTest")));
    EXPECT_EQ(dbs->scalar(dbs->company(), "select rand from tmpimporttest"), "pastrat");
    services.fileAnswers << file;
    EXPECT_TRUE(fncPreluareFisierTabDelimited(QString(), true, QStringLiteral("tmpImportTest")));
    EXPECT_EQ(dbs->scalar(dbs->company(), "select string_agg(rand, ',' order by ctid) from tmpimporttest"), "unu,doi");
    ASSERT_EQ(services.fileDialogs.size(), 2);
    for (const auto& d : services.fileDialogs) EXPECT_EQ(d.kind, kvo::FileDialogKind::Open);
    EXPECT_EQ(services.fileDialogs[0].preset, QStringLiteral("propus.txt"));  // the given name is proposed
    EXPECT_EQ(services.fileDialogs[0].answer, QString());
    EXPECT_EQ(services.fileDialogs[1].answer, file);
}

// Files of several MiB are read in parts, not whole: lines across the parts'
// ends, a line longer than a part, blank lines held back across a part's end
// and dropped at the file's end (Unicode blanks too), in each encoding. A
// code-page file whose first letter beyond ASCII comes after the first MiB
// is still decoded, and a stray byte there is refused at its line.
TEST_F(ProcShared, ImportOfFilesLargerThanAReadingPart) {
    const int kLines = 30000, kLong = 12000, kBlankAt = 20000, kBlanks = 12;
    QString text = QStringLiteral("nr\tden\r\n");
    for (int i = 1; i <= kLines; ++i) {
        // letters beyond ASCII only after the long line: past the first MiB
        text += i <= kLong ? QStringLiteral("%1\tStefan Tara aia %1\r\n").arg(i)
                           : QStringLiteral("%1\tŞtefan Ţară ăîâ %1\r\n").arg(i);
        if (i == kLong) text += QString(1500000, QLatin1Char('x')) + QStringLiteral("\tlung\r\n");
        if (i == kBlankAt)
            for (int b = 0; b < kBlanks; ++b) text += QString(100000, QLatin1Char(' ')) + QStringLiteral("\r\n");
    }
    text += QStringLiteral("\r\n\t\t\r\n") + QChar(0xA0) + QStringLiteral("\r\n") + QString(50, QLatin1Char(' '));
    QString lf = text;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"UTF-8 with BOM, CRLF", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
                 {"UTF-8, LF", lf.toUtf8()},
                 {"Windows-1250", kvo::os::encodeWindows1250(text)}};
    for (const auto& c : cases) {
        services.clear();
        const auto rows = import(c.bytes);
        ASSERT_TRUE(rows) << c.name;
        QStringList expected = splitImportLines(c.bytes);
        expected.removeFirst();  // the heading
        ASSERT_EQ(rows->size(), kLines + 1 + kBlanks) << c.name;
        ASSERT_EQ(expected.size(), rows->size()) << c.name;
        for (int i = 0; i < rows->size(); ++i)
            ASSERT_EQ((*rows)[i], expected[i]) << c.name << ", row " << i;
        EXPECT_EQ((*rows)[0], QStringLiteral("1\tStefan Tara aia 1")) << c.name;
        EXPECT_EQ((*rows)[kLong], QString(1500000, QLatin1Char('x')) + QStringLiteral("\tlung")) << c.name;
        EXPECT_EQ((*rows)[kBlankAt + 1], QString(100000, QLatin1Char(' '))) << c.name;
        EXPECT_EQ(rows->last(), QStringLiteral("%1\tŞtefan Ţară ăîâ %1").arg(kLines)) << c.name;
        EXPECT_TRUE(services.texts().isEmpty()) << c.name;
    }

    dbs->exec(dbs->company(), "create table tmpimporttest(rand text); insert into tmpimporttest values ('pastrat')");
    QByteArray stray = text.toUtf8();
    const qsizetype at = stray.indexOf("25000\t");
    stray.insert(at, "Bra\xBAov\r\n");
    const QString file = write("amestec.txt", stray);
    bool stepRan = false;
    try {
        fncPreluareFisierTabDelimited(file, false, QStringLiteral("tmpImportTest"), [&](Connection&) { stepRan = true; });
        ADD_FAILURE() << "imported";
    } catch (const kvo::os::TextDecodeError& e) {
        EXPECT_EQ(e.line(), int(QByteArrayView(stray).first(at).count('\n')) + 1);
    }
    EXPECT_FALSE(stepRan);
    EXPECT_EQ(dbs->scalar(dbs->company(), "select string_agg(rand, ',') from tmpimporttest"), "pastrat");
}
