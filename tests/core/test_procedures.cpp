// Printing through the report web service (TfrmProcedures) against the fake
// service, with the shell replaced by a recorder. The data module is there
// because the period report writes its period into data_list first.
#include "core/procedures/u_KvoWebReport.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "fake_report_service.h"
#include "kvo_dm_fixture.h"
#include "platform/os/folders.h"
#include "platform/os/shell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <utility>

using kvo::fake::FakeReportService;

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads sit in the global
// namespace, where the Qt types live. Inside the anonymous namespace below they would not be
// found, and a failed comparison would not print the text in quotes.
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Fixture that points the report globals at a local fake service and redirects TMPDIR and HOME
// into temporary folders. A print call then travels through real HTTP to the fake, writes its PDF
// under tmp or home, and ends in the recorded shell calls, so a test can check the request, the
// file and the open step together.
class ProceduresTest : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(home.isValid());
        // The old values are saved before the qputenv calls below replace them; TearDown writes
        // them back because the environment belongs to the whole process and outlives this test.
        oldTmp = qgetenv("TMPDIR");
        oldHome = qgetenv("HOME");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        qputenv("HOME", home.path().toLocal8Bit());
        service.start();
        kvo::reportScheme = QStringLiteral("http");
        // Read after service.start(), so the address belongs to a server that is already running.
        // The period report test expects exactly scheme + "://" + this value + the service path.
        kvo::reportServerAddress = service.hostAndPort();
        // These three values come back in the request's accessPoint block: operatorCode as user,
        // reportPassword as password and databaseName as dataBase.
        kvo::operatorCode = QStringLiteral("KVO");
        kvo::reportPassword = QStringLiteral("wyd");
        kvo::databaseName = QStringLiteral("kvo1");
    }
    // The environment is restored before the base fixture is taken down, so nothing after this
    // point resolves a path into the temporary folders, which are deleted with the fixture object.
    void TearDown() override {
        qputenv("TMPDIR", oldTmp);
        qputenv("HOME", oldHome);
        DmTest::TearDown();
    }

    // No separator is inserted, so tempDirectory() has to end with its own slash. The path is
    // worked out at call time, after SetUp has redirected TMPDIR.
    QString tempFile(const QString& name) const { return kvo::os::tempDirectory() + name; }
    // A file that cannot be opened reads as an empty array, the same as an empty file. Comparisons
    // with non-empty expected bytes therefore also fail when the file is missing.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Needs at least one received request, because constLast() has no valid result on an empty
    // list. It shows just the newest body, so a test must call it again after the next print.
    QString lastBody() const { return QString::fromUtf8(service.requests().constLast().body); }

    QTemporaryDir tmp, home;
    QByteArray oldTmp, oldHome;
    FakeReportService service;
    // The shell answers services.shellCodes (DmTest's recorder), in order (then success).
    QList<kvo::test::FakeServices::ShellCall>& calls = services.shellCalls;
    // As a member, the form is constructed before SetUp assigns the globals. The expected
    // addresses and credentials can match only if the form reads those globals when it prints, not
    // when it is built.
    TfrmProcedures frm;
};

}  // namespace

// Follows one report from the arguments to the shell: one HTTP request, one file on disk, and one
// shell call for each requested copy.
TEST_F(ProceduresTest, PeriodReportSendsNoonDatesWritesAndOpensThePdf) {
    // The six dates are three begin/end pairs. The first goes to dataIncep and dataSf, the second
    // (2024) to dataIncepFin and dataSfFin, the third to dataIncepBal and dataSfBal. The final 2
    // is the number of copies.
    const QString result = frm.printRaportDataList(
        QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2025, 1, 1), QDate(2025, 12, 31),
        QStringLiteral("Lei"), 1.0, QString(), QString(), QStringLiteral("rListaMF"), QStringLiteral("ListaMF"),
        QStringLiteral("Open"), 2);
    EXPECT_EQ(result, QString());

    // A fatal assertion, because at(0) below needs an element. It also shows that two copies cost
    // one request, not two.
    ASSERT_EQ(service.requests().size(), 1);
    const auto req = service.requests().at(0);
    EXPECT_EQ(req.operation, QStringLiteral("printRaportDataList"));
    // the call went through the services object, which recorded what it sent
    ASSERT_EQ(services.reportCalls.size(), 1);
    EXPECT_EQ(services.reportCalls[0].operation, QStringLiteral("printRaportDataList"));
    EXPECT_EQ(services.reportCalls[0].address, QStringLiteral("http://") + service.hostAndPort() +
                                                   QStringLiteral("/JavaReportService/KvoWebReportService?WSDL"));
    // What the services object recorded must equal, byte for byte, what the server received.
    EXPECT_EQ(services.reportCalls[0].request, req.body);
    EXPECT_EQ(req.target, QStringLiteral("/JavaReportService/KvoWebReportService?WSDL"));
    const QString body = lastBody();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<accessPoint><dataBase>kvo1</dataBase><fileType>pdf</fileType><password>wyd</password>"
        "<reportName>rListaMF</reportName><user>KVO</user></accessPoint>")))
        << body.toStdString();
    // The elements stand in alphabetical order, not in the order of the arguments. The rate 1.0 is
    // written as 1, and the two empty strings still appear as empty elements. The different years
    // and the end date 2025-12-31 would expose swapped pairs.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<paramDataList><cursRaportare>1</cursRaportare><dataIncep>2025-01-01T12:00:00Z</dataIncep>"
        "<dataIncepBal>2025-01-01T12:00:00Z</dataIncepBal><dataIncepFin>2024-01-01T12:00:00Z</dataIncepFin>"
        "<dataSf>2025-01-31T12:00:00Z</dataSf><dataSfBal>2025-12-31T12:00:00Z</dataSfBal>"
        "<dataSfFin>2024-01-31T12:00:00Z</dataSfFin><monedaRaportare>Lei</monedaRaportare>"
        "<titluRaport></titluRaport><whereClause></whereClause></paramDataList>")))
        << body.toStdString();

    const QString file = tempFile(QStringLiteral("ListaMF.pdf"));
    // The expected document is built from the operation and the report name, so a match ties the
    // saved file to this very call.
    EXPECT_EQ(read(file), FakeReportService::pdfFor(QStringLiteral("printRaportDataList"), QStringLiteral("rListaMF")));
    // Two copies mean two shell calls on the same file, with the caller's verb passed on unchanged
    // and no parameters.
    ASSERT_EQ(calls.size(), 2);
    for (const auto& c : calls) {
        EXPECT_EQ(c.file, file);
        EXPECT_EQ(c.verb, QStringLiteral("Open"));
        EXPECT_EQ(c.params, QString());
    }
}

TEST_F(ProceduresTest, ShellFailuresBecomeTheResultText) {
    // The last failing copy decides; a later success leaves the text.
    services.shellCodes = {31, 2, kvo::os::kShellSuccess};
    const QString r = frm.printRaportDoiParam(QStringLiteral("T"), QStringLiteral("w"), QStringLiteral("rFisa"),
                                              QStringLiteral("Fisa"), QStringLiteral("Open"), 3);
    EXPECT_EQ(r, TfrmProcedures::shellErrorText(2));
    EXPECT_EQ(calls.size(), 3);

    // Methods whose result the suite ignored report the failure as well.
    services.shellCodes = {5};
    EXPECT_EQ(frm.printRaportUnParam(QStringLiteral("1"), QStringLiteral("r1"), QStringLiteral("Unu"), QStringLiteral("Open"), 1),
              QStringLiteral("Accesul la fisier nu este permis"));

    // The table covers both sides of the limit: 32 still yields an error text, while 33 and 42
    // yield an empty string, which callers read as success. Code 0 is a failure too, not a
    // success.
    struct Case {
        int code;
        QString text;
    } cases[] = {
        {0, QStringLiteral("Insuficienta memorie sau insuficiente resurse pentru executarea operatiei")},
        {2, QStringLiteral("Fisierul solicitat nu a fost transmis sau nu a fost salvat pe hard sau")},
        {3, QStringLiteral("Calea specificata pentru a gasi fisierul nu exista")},
        {5, QStringLiteral("Accesul la fisier nu este permis")},
        {8, QStringLiteral("Memorie insuficienta pentru completarea operatiei solicitate")},
        {11, QStringLiteral("Executabilul asociat tipului de raport solicitat nu exista")},
        {26, QStringLiteral("Fisierul nu este partajabil intre aplicatii sau utilizatori")},
        {27, QStringLiteral("Asocierea intre fisier si utilitarul ce il deschide este eronata sau incompleta")},
        {28, QStringLiteral("Tranzactia DDE esuata pentru ca timpul in care trebuia sa se desfasoare a expirat")},
        {29, QStringLiteral("Tranzactia DDE a esuat.")},
        {30, QStringLiteral("Tranzactia DDE nu poate fi completata sau este in curs de desfasurare o alta tranzactie")},
        {31, QStringLiteral("Nu exista nici o aplicatie asociata acestui tip de fisier\rAceasta eroare poate aparea si daca "
                            "incercati sa tipariti un fisier ce nu este tiparibil")},
        {32, QStringLiteral("DLL-ul asociat utilitarului nu exista")},
        {33, QString()},
        {42, QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(TfrmProcedures::shellErrorText(c.code), c.text) << c.code;
    EXPECT_FALSE(TfrmProcedures::shellErrorText(1).isEmpty());  // an unlisted failure is not a success
}

TEST_F(ProceduresTest, FileNamesFoldersAndCopies) {
    // printDocNume cleans the name, printRaportDoiParam does not.
    frm.printDocNume(QDate(2025, 3, 5), QStringLiteral("BT"), QStringLiteral("12"), true, QStringLiteral("rBT"),
                     QStringLiteral("BT/12:2025"), QStringLiteral("Open"), 1);
    // Cleaning removes the slash and the colon, turning "BT/12:2025" into "BT122025" before the
    // extension is added. With the slash kept, the name would point into a subfolder.
    EXPECT_TRUE(QFile::exists(tempFile(QStringLiteral("BT122025.pdf"))));
    EXPECT_TRUE(lastBody().contains(QStringLiteral(
        "<paramsCall><dataDoc>2025-03-05T12:00:00Z</dataDoc><marcheazaListare>true</marcheazaListare>"
        "<nrDoc>12</nrDoc><tipDoc>BT</tipDoc></paramsCall>")));
    // Nine forbidden characters stand between ten letters; they are dropped, not replaced, so the
    // letters close up.
    EXPECT_EQ(TfrmProcedures::cleanFileName(QStringLiteral("a<b>c:d\"e/f\\g|h?i*j")), QStringLiteral("abcdefghij"));

    // The print above recorded a shell call of its own, so the list is emptied before checking
    // that the failing one adds none.
    calls.clear();
    EXPECT_THROW(frm.printRaportDoiParam(QStringLiteral("T"), QString(), QStringLiteral("r"), QStringLiteral("sub/x"),
                                         QStringLiteral("Open"), 1),
                 std::runtime_error);  // "sub" does not exist: the name is used unchanged
    EXPECT_TRUE(calls.isEmpty());

    // No copies: written, not opened.
    frm.printRaportUnParam(QStringLiteral("7"), QStringLiteral("r7"), QStringLiteral("Sapte"), QStringLiteral("Open"), 0);
    EXPECT_TRUE(QFile::exists(tempFile(QStringLiteral("Sapte.pdf"))));
    EXPECT_TRUE(lastBody().contains(QStringLiteral("<parametersClass><nrDoc>7</nrDoc></parametersClass>")));
    EXPECT_TRUE(calls.isEmpty());

    // printDoc, printFoaieParcurs and printDocFaraTip share rpt.pdf and open it once with "open".
    service.setPdf("%PDF-1.4 first");
    frm.printDoc(QDate(2025, 3, 5), QStringLiteral("FF"), QStringLiteral("1"), false, QStringLiteral("rFact"));
    service.setPdf("%PDF-1.4 second");
    frm.printFoaieParcurs(QDate(2025, 3, 6), QStringLiteral("2"), QStringLiteral("rFoaie"));
    // printFoaieParcurs sends its date at noon, and its block has no document type or listing
    // flag.
    EXPECT_TRUE(lastBody().contains(QStringLiteral(
        "<parametersClass><dataDoc>2025-03-06T12:00:00Z</dataDoc><nrDoc>2</nrDoc></parametersClass>")));
    // The file must be read before printDocFaraTip runs, since that call writes to the same name.
    // The second content shows that an existing rpt.pdf is overwritten.
    EXPECT_EQ(read(tempFile(QStringLiteral("rpt.pdf"))), QByteArray("%PDF-1.4 second"));
    frm.printDocFaraTip(QDate(2025, 3, 7), QStringLiteral("3"), QStringLiteral("rFara"));
    EXPECT_EQ(service.requests().constLast().operation, QStringLiteral("printDocFaraTip"));
    ASSERT_EQ(calls.size(), 3);
    for (const auto& c : calls) {
        EXPECT_EQ(c.file, tempFile(QStringLiteral("rpt.pdf")));
        // These methods take no verb from the caller; theirs is lower case, unlike the "Open"
        // passed elsewhere in this test.
        EXPECT_EQ(c.verb, QStringLiteral("open"));
    }
    service.setPdf({});

    // Duplex: the parameter string goes to the shell.
    calls.clear();
    frm.printDocNumeDuplex(QDate(2025, 3, 5), QStringLiteral("BT"), QStringLiteral("12"), false, QStringLiteral("rBT"),
                           QStringLiteral("dup"), QStringLiteral("print"), 1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].verb, QStringLiteral("print"));
    EXPECT_EQ(calls[0].params, QStringLiteral("27 &l1S"));

    // printDocNumeSlv needs "C:\ExpFacturi\" and does not create it.
    calls.clear();
    // The folder maps to ExpFacturi under HOME, which SetUp has pointed at an empty temporary
    // folder. The write therefore fails first, and the same call succeeds once the folder has been
    // made.
    EXPECT_THROW(frm.printDocNumeSlv(QDate(2025, 3, 5), QStringLiteral("FF"), QStringLiteral("9"), false, QStringLiteral("rF"),
                                     QStringLiteral("F?9"), QStringLiteral("Open"), 1),
                 std::runtime_error);
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("ExpFacturi")));
    frm.printDocNumeSlv(QDate(2025, 3, 5), QStringLiteral("FF"), QStringLiteral("9"), false, QStringLiteral("rF"),
                        QStringLiteral("F?9"), QStringLiteral("Open"), 1);
    ASSERT_EQ(calls.size(), 1);
    // The question mark is removed here as well, so "F?9" is saved as F9.pdf, in the export folder
    // instead of the temporary one.
    EXPECT_EQ(calls[0].file, home.path() + QStringLiteral("/ExpFacturi/F9.pdf"));
    EXPECT_TRUE(QFile::exists(calls[0].file));
}

TEST_F(ProceduresTest, FaultsReachTheCallerAndNothingIsOpened) {
    const QString file = tempFile(QStringLiteral("Eroare.pdf"));
    service.setFault(QStringLiteral("Utilizator sau parola gresita"));
    try {
        frm.printRaportDataList(QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2025, 1, 1), QDate(2025, 1, 31),
                                QDate(2025, 1, 1), QDate(2025, 1, 31), QStringLiteral("Lei"), 1.0, QString(), QString(),
                                QStringLiteral("r"), QStringLiteral("Eroare"), QStringLiteral("Open"), 1);
        FAIL() << "no exception";
    } catch (const KvoWebReportService::Exception& e) {
        // The service's fault string must arrive unchanged as the exception's message, since that
        // is the text a user can act on.
        EXPECT_EQ(e.message(), QStringLiteral("Utilizator sau parola gresita"));
    }
    // The fault has to surface before the file is created, so not even an empty PDF is left
    // behind.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ProceduresTest, AnAnswerWithoutADocumentIsSaidAndNothingIsWrittenOrOpened) {
    // Each print method, with a nil "return" and then an empty one.
    const QList<std::pair<QString, std::function<void()>>> methods = {
        {"Perioada",
         [this] {
             const QDate d(2025, 1, 1);
             frm.printRaportDataList(d, d, d, d, d, d, QStringLiteral("Lei"), 1.0, QString(), QString(),
                                     QStringLiteral("r"), QStringLiteral("Perioada"), QStringLiteral("Open"), 1);
         }},
        {"DoiParam",
         [this] {
             frm.printRaportDoiParam(QString(), QString(), QStringLiteral("r"), QStringLiteral("DoiParam"),
                                     QStringLiteral("Open"), 1);
         }},
        {"Bon",
         [this] {
             frm.printDocNume(QDate(2025, 3, 5), QStringLiteral("BT"), QStringLiteral("1"), true, QStringLiteral("rBT"),
                              QStringLiteral("Bon"), QStringLiteral("open"), 1);
         }},
        {"rpt", [this] { frm.printDoc(QDate(2025, 3, 5), QStringLiteral("FF"), QStringLiteral("1"), false, QStringLiteral("rF")); }},
    };
    // Two forms of a missing document are tried on four methods, eight runs in all. The first pass
    // makes the service send a nil result; the second has the recorder's answer hook supply empty
    // bytes.
    for (const bool nil : {true, false}) {
        service.setNilResult(nil);
        if (!nil) services.reportAnswer = [](const kvo::test::FakeServices::ReportCall&) { return QByteArray(); };
        // The first element of each pair is both the trace label and the base name of the file
        // that must not appear. For printDoc it is "rpt", the fixed name that method uses.
        for (const auto& [file, print] : methods) {
            SCOPED_TRACE((file + (nil ? " nil" : " gol")).toStdString());
            try {
                print();
                // ADD_FAILURE does not leave the test, so one method without an error does not
                // hide the results of the others.
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), TfrmProcedures::kMsgNoDocument);
            }
            EXPECT_FALSE(QFile::exists(tempFile(file + QStringLiteral(".pdf"))));
        }
        // The hook is cleared after the pass so that it cannot answer later calls in place of the
        // service.
        services.reportAnswer = nullptr;
    }
    service.setNilResult(false);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ProceduresTest, TimeoutsStayOnTheProxy) {
    EXPECT_GT(frm.HTTPRIO1.timeouts().receiveMs, 0);
    frm.printRaportDoiParam(QStringLiteral("T"), QString(), QStringLiteral("r"), QStringLiteral("a"), QStringLiteral("Open"), 1);
    // 1200000 ms is 20 minutes. The values are read after the call has returned, so they remain on
    // the proxy until something sets them again.
    EXPECT_EQ(frm.HTTPRIO1.timeouts().sendMs, 1200000);
    EXPECT_EQ(frm.HTTPRIO1.timeouts().receiveMs, 1200000);
    frm.printRaportDataList(QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2025, 1, 1),
                            QDate(2025, 1, 31), QStringLiteral("Lei"), 1.0, QString(), QString(), QStringLiteral("r"),
                            QStringLiteral("b"), QStringLiteral("Open"), 1);
    EXPECT_EQ(frm.HTTPRIO1.timeouts().sendMs, 1200000);
    // The period report brings the receive limit down to 10 minutes (600000 ms) on the same proxy,
    // while the send limit stays at 20.
    EXPECT_EQ(frm.HTTPRIO1.timeouts().receiveMs, 600000);
    // The other proxy was not touched.
    EXPECT_EQ(frm.HTTPRIOPrintDoc.timeouts().sendMs, 60000);
    EXPECT_EQ(frm.HTTPRIOPrintDoc.timeouts().receiveMs, 600000);
}

TEST_F(ProceduresTest, DatesOutsideTheNoonRuleAndTheListOfDocuments) {
    // printConfInstPlata: the list date as the day itself, pWhere not sent, receive time-out of 10 minutes.
    frm.printConfInstPlata(QDate(2025, 3, 5), QStringLiteral("Lista 1"), QStringLiteral("O'Neil SRL"),
                           QStringLiteral("where secret = 1"), QStringLiteral("rConf"), QStringLiteral("Conf"),
                           QStringLiteral("Open"), 1);
    EXPECT_EQ(service.requests().constLast().operation, QStringLiteral("printConfInstPlata"));
    QString body = lastBody();
    // The match stops after the seconds, so whatever follows them in the date is left unchecked.
    // Midnight here contrasts with the T12:00:00Z of the noon dates.
    EXPECT_TRUE(body.contains(QStringLiteral("<paramsCall><dataList>2025-03-05T00:00:00"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "</dataList><numeLista>Lista 1</numeLista><partener>O'Neil SRL</partener></paramsCall>")))
        << body.toStdString();
    // The filter text passed above contains this word just so that its absence from the body can
    // be checked.
    EXPECT_FALSE(body.contains(QStringLiteral("secret")));
    EXPECT_EQ(frm.HTTPRIO1.timeouts().receiveMs, 600000);
    EXPECT_TRUE(QFile::exists(tempFile(QStringLiteral("Conf.pdf"))));

    // printDoc sends the document's day as it is (only printDocNume moves it to noon).
    frm.printDoc(QDate(2025, 3, 5), QStringLiteral("FF"), QStringLiteral("1"), true, QStringLiteral("rFact"));
    // The body has to be fetched again, because the variable still holds the previous request.
    body = lastBody();
    EXPECT_TRUE(body.contains(QStringLiteral("<paramsCall><dataDoc>2025-03-05T00:00:00"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<marcheazaListare>true</marcheazaListare><nrDoc>1</nrDoc><tipDoc>FF</tipDoc>")));
}
