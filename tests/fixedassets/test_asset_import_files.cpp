// The asset imports' files as the screen reads them: a file clean in no
// encoding is refused at the line of its first bad byte with nothing
// written; UTF-16 without a byte-order mark and blank lines at the end are
// read as the operator meant them.
#include "fixedassets/u_frmImport_Tavur.h"

#include "core/screens/u_screens.h"

#include "kvo_dm_fixture.h"
#include "pg_session.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>

using Kind = TfrmImport_Tavur::Kind;
using kvo::test::PgSession;

namespace {

const QString kHeading = QStringLiteral("nr_inv\tden_tav\tcod_clas\tgr_tav\tdata_punere_funct\tdn\tval\tdata_intr\ttip\tnr\t"
                                        "stare\tsursa\ttara\r\n");

QString entry(int nrInv, const QString& name) {
    return QStringLiteral("%1\t%2\t3.1.1\t3\t01.03.2025\t\t2400,50\t\tFACT\tF71\tActiv\tAchizitie\tRO\r\n").arg(nrInv).arg(name);
}

class AssetImportFiles : public kvo::test::DmSuiteTest {
protected:
    static void TearDownTestSuite() {
        kvo::screens::destroy("frmImport_Tavur");
        DmSuiteTest::TearDownTestSuite();
    }
    void SetUp() override { db = std::make_unique<PgSession>(dbs->conninfo(dbs->company())); }
    void TearDown() override { db.reset(); }

    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("import%1.txt").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    bool run(Kind k, const QString& path) {
        services->clear();
        services->fileAnswers << path;
        return frmImport_Tavur()->importa(k);
    }
    std::string value(const std::string& sql) { return db->value(sql); }

    std::unique_ptr<PgSession> db;
    QTemporaryDir dir;
    int files = 0;
};

}  // namespace

// "Mașină" in UTF-8 beside one Windows-1250 byte on line 3: refused there,
// never read whole as Windows-1250 ("MaČ™inÄ") with a success message.
TEST_F(AssetImportFiles, OneStrayByteRefusesTheFileAtItsLine) {
    const std::string before = value("SELECT count(*) FROM tavur");
    const QByteArray bytes =
        (kHeading + entry(7101, QStringLiteral("Mașină de găurit"))).toUtf8() + entry(7102, QStringLiteral("Bra#ov")).toUtf8().replace('#', '\xBA');
    EXPECT_FALSE(run(Kind::Intrari, write(bytes)));
    EXPECT_EQ(services->texts(),
              QStringList{TfrmImport_Tavur::kMsgNuSaFacut +
                          QStringLiteral("Linia 3: octetul 0xBA nu este UTF-8, dar restul fisierului este scris in UTF-8; "
                                         "fisierul amesteca doua codificari. Salvati fisierul intreg ca UTF-8.")});
    EXPECT_EQ(value("SELECT count(*) FROM tavur"), before);

    // The same file saved whole as UTF-8, with blank lines an editor left at
    // its end: imported, the names as written.
    const QByteArray clean = (kHeading + entry(7101, QStringLiteral("Mașină de găurit")) +
                              entry(7102, QStringLiteral("Brașov")) + QStringLiteral("\r\n\t\t\r\n  \r\n"))
                                 .toUtf8();
    EXPECT_TRUE(run(Kind::Intrari, write(clean)));
    EXPECT_EQ(services->texts(), QStringList{TfrmImport_Tavur::kMsgSaFacut});
    EXPECT_EQ(value("SELECT string_agg(den_tav, '|' ORDER BY nr_inv) FROM tavur WHERE nr_inv IN (7101, 7102)"),
              "Mașină de găurit|Brașov");
}

// A file saved as "Unicode text" without its byte-order mark: read as
// UTF-16, not refused at a line that does not exist.
TEST_F(AssetImportFiles, Utf16WithoutMarkIsRead) {
    const QString text = kHeading + entry(7201, QStringLiteral("Țeavă inox"));
    QByteArray bytes;
    for (QChar c : text) bytes.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    EXPECT_TRUE(run(Kind::Intrari, write(bytes)));
    EXPECT_EQ(services->texts(), QStringList{TfrmImport_Tavur::kMsgSaFacut});
    EXPECT_EQ(value("SELECT den_tav FROM tavur WHERE nr_inv = 7201"), "Țeavă inox");
}
