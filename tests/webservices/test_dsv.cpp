// DSV exchange against a real sshd on a loopback port: a throwaway password
// account (the tests run as root) chrooted into a folder that holds
// "/inbox", "/outbox" and "/outbox_archive".
#include "courier_fake.h"
#include "webservices/u_awb.h"
#include "webservices/u_dsv.h"
#include "webservices/u_frmProc.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using kvo::awb::CourierError;
using kvo::awb::DsvExchange;

namespace {

// Goes to two places that have to agree: the system account, through chpasswd, and the DSV row of
// firma_servicii_web, through SetUp.
const QString kPass = QStringLiteral("Parola-DSV-1");

// A free loopback port (bound and released), or connects to one (true when
// something listens).
int freePort() {
    // The address has port 0, which makes the kernel pick a free port; getsockname then reads
    // which one it was. Closing the socket frees it for sshd. The result stays 0 when either call
    // fails, and start() reports that as an error.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}
bool listening(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Runs a program to its end and is true only for a normal exit with code 0. It waits up to 10 s
// for the start and 30 s for the end, so a hanging tool makes the setup fail instead of blocking
// the tests.
bool run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) return false;
    if (!input.isEmpty()) p.write(input);
    // Signals the end of input. chpasswd reads lines until then and would otherwise wait for the
    // time-out.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Returns empty bytes for a file that cannot be opened. children() depends on this, because a
// process can vanish between listing /proc and reading its entry.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has to return void, as the fatal assertion is a plain return. It leaves this function alone: the
// test is marked as failed, but the caller goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// sshd with its own configuration, host keys and test account.
struct TestSshd {
    // A non-empty error marks the server as unusable, and SetUp skips the tests on it. base is the
    // folder under /run that gets removed at the end; root, inside it, is what the client sees as
    // "/".
    QString base, root, user, error;
    // Holds the key pairs, the configuration and the known-hosts files; it deletes itself with the
    // object.
    QTemporaryDir keys;
    QProcess sshd;
    int port = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    // Set once useradd has succeeded, so the destructor does not try to delete an account that was
    // never made.
    bool userMade = false;

    // Builds the server in the order its parts need each other: chroot, account, folders owned by
    // the account, keys, configuration, process. The first failure ends it with the reason in
    // error; what exists by then is removed by the destructor.
    bool start() {
        if (geteuid() != 0) return fail(QStringLiteral("needs root (throwaway password account)"));
        // The chroot and every folder above it must belong to root and be
        // writable by nobody else: under /run, not /tmp.
        base = QStringLiteral("/run/kvo_sftp_%1").arg(getpid());
        root = base + QStringLiteral("/root");
        QDir().mkpath(root);
        QDir().mkpath(QStringLiteral("/run/sshd"));
        QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // The name is made from the process id, so parallel runs rarely meet. The remainder keeps
        // it short: process 1234567 gives "kvodsv34567".
        user = QStringLiteral("kvodsv%1").arg(getpid() % 100000);
        // No home folder is created and the login shell is refused. File transfer still works,
        // because internal-sftp runs inside sshd and needs neither a shell nor any program within
        // the chroot.
        if (!run(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-d"), QStringLiteral("/"), QStringLiteral("-s"),
                                             QStringLiteral("/usr/sbin/nologin"), user}))
            return fail(QStringLiteral("useradd"));
        userMade = true;
        if (!run(QStringLiteral("chpasswd"), {}, (user + QLatin1Char(':') + kPass + QLatin1Char('\n')).toUtf8()))
            return fail(QStringLiteral("chpasswd"));
        // getpwnam returns a static record that a later call may overwrite, so both ids are copied
        // at once.
        const passwd* pw = getpwnam(user.toLocal8Bit().constData());
        if (!pw) return fail(QStringLiteral("getpwnam"));
        uid = pw->pw_uid;
        gid = pw->pw_gid;
        // The chroot itself stays with root, so these three folders are where the account can
        // create, move and delete files.
        for (const char* d : {"inbox", "outbox", "outbox_archive"}) {
            const QString path = root + QLatin1Char('/') + QLatin1String(d);
            QDir().mkpath(path);
            if (chown(path.toLocal8Bit().constData(), uid, gid) != 0) return fail(QStringLiteral("chown"));
        }
        // The server uses "host"; "other" is never given to it and plays the wrong key in the
        // tests. The empty passphrase lets ssh-keygen run, and sshd load the key, without a
        // prompt.
        for (const char* k : {"host", "other"})
            if (!run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                                    QStringLiteral("-N"), QString(), QStringLiteral("-f"),
                                                    keys.path() + QLatin1Char('/') + QLatin1String(k)}))
                return fail(QStringLiteral("ssh-keygen"));
        port = freePort();
        if (port <= 0) return fail(QStringLiteral("free port"));
        const QString config = keys.path() + QStringLiteral("/sshd_config");
        // The server accepts this one account by password, and both the forced command and the
        // subsystem limit it to SFTP. The port fills %1 first; the next arg call then fills %2, %3
        // and %4 together, with %2 used for the host key as well as the pid file.
        writeAll(config, QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host\nPidFile %2/sshd.pid\n"
                                        "UsePAM no\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                                        "PubkeyAuthentication no\nPermitRootLogin no\nAllowUsers %3\nStrictModes no\n"
                                        "Subsystem sftp internal-sftp\nForceCommand internal-sftp\nChrootDirectory %4\n"
                                        "AllowTcpForwarding no\nX11Forwarding no\n")
                             .arg(port)
                             .arg(keys.path(), user, root)
                             .toUtf8());
        // With -e sshd logs to standard error. Merging the channels lets readAll() below put that
        // log into the error text.
        sshd.setProcessChannelMode(QProcess::MergedChannels);
        // -D keeps sshd in the foreground, so the process id known to QProcess is the one that
        // accepts connections. children() counts by that id and would find nothing if sshd moved
        // to the background.
        sshd.start(QStringLiteral("/usr/sbin/sshd"), {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config});
        if (!sshd.waitForStarted(10000)) return fail(QStringLiteral("sshd did not start"));
        // Being started does not yet mean listening, so the port is probed up to 100 times, 50 ms
        // apart, about 5 s in all. An sshd that has already exited, for example over a bad
        // configuration, ends the wait early.
        for (int i = 0; i < 100; ++i) {
            if (listening(port)) return true;
            if (sshd.state() != QProcess::Running) return fail(QStringLiteral("sshd: ") + QString::fromUtf8(sshd.readAll()));
            QThread::msleep(50);
        }
        return fail(QStringLiteral("sshd does not listen"));
    }
    bool fail(const QString& what) {
        error = what;
        return false;
    }
    // A known-hosts file with the server's key (or another key).
    QString knownHosts(const char* key) {
        const QString path = keys.path() + QStringLiteral("/known_hosts_") + QLatin1String(key);
        const QByteArray pub = readAll(keys.path() + QLatin1Char('/') + QLatin1String(key) + QStringLiteral(".pub"));
        const QList<QByteArray> parts = pub.trimmed().split(' ');
        writeAll(path, QStringLiteral("[127.0.0.1]:%1 ").arg(port).toUtf8() + parts.value(0) + ' ' + parts.value(1) + '\n');
        return path;
    }
    // "<type> <base64>" of a key pair's public half.
    QByteArray publicKey(const char* key) {
        const QList<QByteArray> parts = readAll(keys.path() + QLatin1Char('/') + QLatin1String(key) + QStringLiteral(".pub")).trimmed().split(' ');
        return parts.value(0) + ' ' + parts.value(1);
    }
    // The key's SHA256 fingerprint as ssh-keygen prints it.
    QString fingerprint(const char* key) {
        QProcess p;
        p.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"), QStringLiteral("-f"),
                                               keys.path() + QLatin1Char('/') + QLatin1String(key) + QStringLiteral(".pub")});
        p.waitForFinished(30000);
        // ssh-keygen -l prints the key size, the fingerprint, the comment and the type, separated
        // by blanks; field 1, counted from 0, is the "SHA256:" text.
        return QString::fromUtf8(p.readAllStandardOutput()).section(QLatin1Char(' '), 1, 1);
    }
    // The sessions the server holds: its child processes (one per
    // connection), waited for until there are at most `expected` (10 s).
    int waitForSessions(int expected) {
        // A session ends a little after its client has gone, hence the polling. The last count is
        // returned even when the time is up, so a failing comparison shows how many remain.
        int n = 0;
        for (int i = 0; i < 200; ++i) {
            n = children();
            if (n <= expected) break;
            QThread::msleep(50);
        }
        return n;
    }
    // Scans /proc for processes whose parent is the listening sshd. Entries that are not numbers,
    // such as "meminfo", are no processes and are skipped.
    int children() const {
        const qint64 pid = sshd.processId();
        int n = 0;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool numeric = false;
            entry.toLongLong(&numeric);
            if (!numeric) continue;
            const QByteArray stat = readAll(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
            // pid (comm) state ppid ...: the comm may hold blanks, the fields after it do not.
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            // The cut text starts after ") ", so field 0 is the state and field 1 the parent: "42
            // (sshd) S 7 ..." becomes "S 7 ..." and gives 7. A process that ended in between reads
            // as empty, which splits into a single field, and the size check drops it.
            if (fields.size() > 1 && fields[1].toLongLong() == pid) ++n;
        }
        return n;
    }
    QString dir(const QString& name) const { return root + QLatin1Char('/') + name; }
    // Places a file as if the partner had left it there. The test writes as root, so the file is
    // handed to the account that collects it.
    void put(const QString& rel, const QByteArray& bytes) {
        const QString path = root + QLatin1Char('/') + rel;
        writeAll(path, bytes);
        [[maybe_unused]] const int rc = chown(path.toLocal8Bit().constData(), uid, gid);
    }
    // Empties the three folders but keeps them, since their ownership was set once in start().
    // Hidden entries are included, or a leftover dot file would show up in the next test's
    // files().
    void clearFolders() {
        for (const char* d : {"inbox", "outbox", "outbox_archive"}) {
            QDir dir(root + QLatin1Char('/') + QLatin1String(d));
            for (const QString& e : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                QDir sub(dir.filePath(e));
                if (QFileInfo(dir.filePath(e)).isDir())
                    sub.removeRecursively();
                else
                    QFile::remove(dir.filePath(e));
            }
        }
    }
    // Ends the server before deleting the account, because userdel refuses one that still has
    // running processes. terminate() gets 5 s before kill(). userdel runs without -r, as the home
    // of this account is "/".
    ~TestSshd() {
        if (sshd.state() != QProcess::NotRunning) {
            sshd.terminate();
            if (!sshd.waitForFinished(5000)) sshd.kill();
            sshd.waitForFinished(5000);
        }
        if (userMade) run(QStringLiteral("userdel"), {user});
        if (!base.isEmpty()) QDir(base).removeRecursively();
    }
};

TestSshd* gSshd = nullptr;

// Fixture for the DSV tests. One sshd serves the whole suite; SetUp gives each test empty folders,
// fresh settings and an account row that matches the server. Tests upload with send(), or place
// files in the outbox with put() and collect them through proc, then look at the folders directly
// on disk and at the tables.
class DsvTest : public kvo::test::CourierTest {
protected:
    static void SetUpTestSuite() {
        kvo::test::CourierTest::SetUpTestSuite();
        gSshd = new TestSshd;
        // A failed start is printed and the object is kept, because SetUp reads its error text to
        // skip the tests.
        if (!gSshd->start()) std::fprintf(stderr, "test sshd: %s\n", qPrintable(gSshd->error));
    }
    static void TearDownTestSuite() {
        delete gSshd;
        gSshd = nullptr;
        kvo::test::CourierTest::TearDownTestSuite();
    }
    void SetUp() override {
        CourierTest::SetUp();
        // Skipping returns from SetUp at once, so neither the lines below nor the test body run
        // without a working server.
        if (!gSshd->error.isEmpty()) GTEST_SKIP() << gSshd->error.toStdString();
        gSshd->clearFolders();
        // The port, the time-out and the known-hosts file are static settings of DsvExchange that
        // outlive a test. Several tests change them, so they are set again for each one.
        DsvExchange::setSshPort(gSshd->port);
        DsvExchange::setTimeoutSeconds(20);
        DsvExchange::setKnownHostsFile(gSshd->knownHosts("host"));
        db().exec(QStringLiteral("update firma_servicii_web set adresa_ip = '127.0.0.1', user_name = :u, user_pass = :p "
                                 "where firma = 'DSV'"),
                  {{QStringLiteral("u"), gSshd->user}, {QStringLiteral("p"), kPass}});
        // Both tables start empty, as the tests count their rows without a filter in several
        // places.
        db().exec(QStringLiteral("delete from mesaje_externe"));
        db().exec(QStringLiteral("delete from doc_stoc_extern"));
        proc = frmProc();
    }
    void send() { proc->trimite_XML_comanda_livrare_DSV(kDate, QStringLiteral("AvizCI"), QStringLiteral("2001")); }
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const CourierError& e) {
            return e.message();
        }
        return QStringLiteral("<fara eroare>");
    }
    // Lists folders and hidden files as well, so a leftover temporary file would make a count or
    // list comparison fail. Sorting by name keeps the expected lists stable.
    QStringList files(const QString& folder) {
        return QDir(gSshd->dir(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    QString docId() { return text("select doc_id from doc where tip_doc = 'AvizCI' and nr_doc = '2001'"); }

    const QDate kDate{2025, 3, 12};
    TfrmProc* proc = nullptr;
};

}  // namespace

// Sends the order and compares the uploaded file with what the database function returns for the
// same document, byte for byte. The partner name has letters outside ASCII, so a wrong encoding on
// the way would show.
TEST_F(DsvTest, OrderUploadedUnderItsNameByteForByte) {
    db().exec(QString::fromUtf8("update doc set partener = 'Ștefănescu Împex SRL' where tip_doc = 'AvizCI' and nr_doc = '2001'"));
    send();
    const QStringList inbox = files(QStringLiteral("inbox"));
    ASSERT_EQ(inbox.size(), 1) << inbox.join(QLatin1Char(' ')).toStdString();
    // The document id stands on both sides of a 14-digit time; for id 7 a name could be
    // "DSV_INSDES0100_7_20250312101530_7.xml". Both %1 marks are filled by the single arg.
    const QRegularExpression name(QStringLiteral("^DSV_INSDES0100_%1_\\d{14}_%1\\.xml$").arg(docId()));
    EXPECT_TRUE(name.match(inbox[0]).hasMatch()) << inbox[0].toStdString();
    const QByteArray expected =
        text("select aviz_xml_dsv from o_externalizare_aviz_dsv('2025-03-12', 'AvizCI', '2001')").toUtf8();
    const QByteArray sent = readAll(gSshd->dir(QStringLiteral("inbox/")) + inbox[0]);
    EXPECT_EQ(sent, expected);
    // These three bytes are the UTF-8 byte order mark, which must not stand before the XML.
    EXPECT_FALSE(sent.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(sent.contains(QString::fromUtf8("Ștefănescu Împex SRL").toUtf8()));
    EXPECT_TRUE(sent.contains("<Item>Monitor 24 inch</Item>"));
    // Sending records the document as handed to DSV while the delivery date stays null; a later
    // DESADV message fills it, as CollectionStoresArchivesAndProcesses shows.
    EXPECT_EQ(text("select concat_ws('|', firma_externalizare_stoc, data_comanda_livrare is null) from doc_stoc_extern "
                   "where tip_doc = 'AvizCI' and nr_doc = '2001'"),
              QStringLiteral("DSV|t"));
}

TEST_F(DsvTest, AnExistingOrderFileIsNeverOverwritten) {
    // The names of this second and the next few are taken already.
    const QDateTime now = QDateTime::currentDateTime();
    // The upload name contains the current second, which the test cannot know exactly. Taking the
    // names of this second and the next four makes the collision certain as long as send() builds
    // its name within that span.
    for (int s = 0; s < 5; ++s)
        gSshd->put(QStringLiteral("inbox/DSV_INSDES0100_%1_%2_%1.xml").arg(docId(), now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss"))),
                   "vechi");
    const QString e = errorOf([&] { send(); });
    EXPECT_TRUE(e.startsWith(QStringLiteral("Err SFTP:"))) << e.toStdString();
    EXPECT_TRUE(e.contains(QStringLiteral("exista deja"))) << e.toStdString();
    for (const QString& f : files(QStringLiteral("inbox"))) EXPECT_EQ(readAll(gSshd->dir(QStringLiteral("inbox/")) + f), "vechi") << f.toStdString();
    EXPECT_EQ(files(QStringLiteral("inbox")).size(), 5);
    // The failed upload must not leave the document marked as sent.
    EXPECT_EQ(count("select count(*) from doc_stoc_extern"), 0);
}

// Goes through the checks one by one, repairing the previous obstacle each time so that the next
// check is reached: unknown document, warehouse that is not configured, missing password, document
// without lines. The empty inbox at the end shows that none of the attempts uploaded a file.
TEST_F(DsvTest, OrderChecksBeforeConnecting) {
    EXPECT_EQ(errorOf([&] { proc->trimite_XML_comanda_livrare_DSV(kDate, QStringLiteral("AvizCI"), QStringLiteral("9999")); }),
              QStringLiteral("(TfrmProc.trimite_XML_comanda_livrare_DSV) Documentul nu a fost gasit!"));
    db().exec(QStringLiteral("update doc set magazie_sursa = 'M01' where tip_doc = 'AvizCI' and nr_doc = '2001'"));
    EXPECT_EQ(errorOf([&] { send(); }),
              QStringLiteral("La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti configurata magazia M01"));
    db().exec(QStringLiteral("update doc set magazie_sursa = 'M02' where tip_doc = 'AvizCI' and nr_doc = '2001'"));
    db().exec(QStringLiteral("update firma_servicii_web set user_pass = null where firma = 'DSV'"));
    const QString credentials = QStringLiteral(
        "Nu aveti completate credentialele de acces pentru partenerul caruia i s-a  externalizat stocul (tabela "
        "firma_servicii_web)");
    EXPECT_EQ(errorOf([&] { send(); }), credentials);
    EXPECT_EQ(errorOf([&] { proc->preluare_mesaje_DSV(); }), credentials);
    db().exec(QStringLiteral("update firma_servicii_web set user_pass = :p where firma = 'DSV'"), {{QStringLiteral("p"), kPass}});
    // Creates a header without positions. Its message comes with the "Eroare din procedura"
    // prefix, unlike the earlier checks.
    db().exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) values ('2025-03-12', 'AvizCI', '2002', 'M02') "
                             "on conflict do nothing"));
    EXPECT_EQ(errorOf([&] { proc->trimite_XML_comanda_livrare_DSV(kDate, QStringLiteral("AvizCI"), QStringLiteral("2002")); }),
              QStringLiteral("Eroare din procedura =Documentul AvizCI 2002 din 12.03.2025 nu are pozitii."));
    EXPECT_TRUE(files(QStringLiteral("inbox")).isEmpty());
}

// Follows one known-hosts file through its life: absent and declined, absent and accepted, used
// silently, then in conflict with the server. The steps build on each other, as the file written
// by one is the starting point of the next.
TEST_F(DsvTest, FirstContactShowsTheFingerprintAndStoresTheAcceptedKey) {
    const QString where = QStringLiteral("127.0.0.1:%1").arg(gSshd->port);
    const QString fingerprint = gSshd->fingerprint("host");
    ASSERT_TRUE(fingerprint.startsWith(QStringLiteral("SHA256:"))) << fingerprint.toStdString();
    const QString question = QStringLiteral(
                                 "Serverul SFTP %1 nu este cunoscut: cheia lui nu se afla printre cheile memorate.\n"
                                 "Amprenta cheii ssh-ed25519 este %2.\n"
                                 "Verificati amprenta cu furnizorul. Acceptati cheia si continuati conectarea?")
                                 .arg(where, fingerprint);
    // A known-hosts file (and its folder) that do not exist yet.
    const QString known = tmp() + QStringLiteral("ssh/known_hosts");
    DsvExchange::setKnownHostsFile(known);

    // Declined: refused, nothing stored, nothing sent.
    services.questionAnswers = {false};
    EXPECT_EQ(errorOf([&] { send(); }),
              QStringLiteral("Err SFTP:cheia serverului %1 (%2) nu a fost acceptata; conexiunea a fost refuzata").arg(where, fingerprint));
    ASSERT_EQ(services.questions.size(), 1);
    EXPECT_EQ(services.questions[0].text, question);
    EXPECT_FALSE(QFile::exists(known));
    EXPECT_TRUE(files(QStringLiteral("inbox")).isEmpty());
    EXPECT_EQ(count("select count(*) from doc_stoc_extern"), 0);

    // Accepted: the key is stored and the order goes.
    services.clear();
    services.questionAnswers = {true};
    send();
    ASSERT_EQ(services.questions.size(), 1);
    EXPECT_EQ(services.questions[0].text, question);
    EXPECT_EQ(files(QStringLiteral("inbox")).size(), 1);
    const QByteArray stored = readAll(known);
    const QList<QByteArray> serverKey = readAll(gSshd->keys.path() + QStringLiteral("/host.pub")).trimmed().split(' ');
    // Compares the whole file, so a second line or a stray comment would fail. The port is part of
    // the entry, because the server does not listen on 22.
    EXPECT_EQ(stored, QStringLiteral("[127.0.0.1]:%1 ").arg(gSshd->port).toUtf8() + serverKey.value(0) + ' ' + serverKey.value(1) + '\n');

    // Later connections use the stored key without asking.
    services.clear();
    gSshd->put(QStringLiteral("outbox/DSV_INVRPT_9.xml"), "<INVRPT/>");
    proc->preluare_mesaje_DSV();
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Mesaje Preluate!")});

    // A changed key is refused without a question, and the stored key stays.
    services.clear();
    // Replaces the stored key with one the server does not own, which to the client looks like a
    // server whose key has changed.
    writeAll(known, QStringLiteral("[127.0.0.1]:%1 ").arg(gSshd->port).toUtf8() + gSshd->publicKey("other") + '\n');
    const QByteArray otherLine = readAll(known);
    services.questionAnswers = {true};
    // The prepared answer is yes, so a client that asked would connect and fail this check. The
    // message quotes the fingerprint the server presents, not the one of the stored key.
    for (const auto& call : std::vector<std::function<void()>>{[&] { send(); }, [&] { proc->preluare_mesaje_DSV(); }})
        EXPECT_EQ(errorOf(call),
                  QStringLiteral("Err SFTP:cheia serverului %1 s-a schimbat (%2); conexiunea a fost refuzata").arg(where, fingerprint));
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(readAll(known), otherLine);
    // The one file is from the accepted order above; the refused call added none.
    EXPECT_EQ(files(QStringLiteral("inbox")).size(), 1);
}

// Makes the connection fail at different depths, at the host key and at the password, and then
// counts the server's child processes. A client that kept its socket open after an error would
// leave one behind.
TEST_F(DsvTest, FailedConnectsLeaveNoSessionOnTheServer) {
    ASSERT_EQ(gSshd->waitForSessions(0), 0);
    // Three refused keys, a declined first contact, two wrong passwords.
    DsvExchange::setKnownHostsFile(gSshd->knownHosts("other"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(errorOf([&] { send(); }).contains(QStringLiteral("s-a schimbat")));
    DsvExchange::setKnownHostsFile(tmp() + QStringLiteral("gol"));
    services.questionAnswers = {false};
    EXPECT_TRUE(errorOf([&] { proc->preluare_mesaje_DSV(); }).contains(QStringLiteral("nu a fost acceptata")));
    DsvExchange::setKnownHostsFile(gSshd->knownHosts("host"));
    // The right host key was restored just before, so the connection gets past the key check and
    // fails on the password.
    db().exec(QStringLiteral("update firma_servicii_web set user_pass = 'gresita' where firma = 'DSV'"));
    EXPECT_TRUE(errorOf([&] { send(); }).startsWith(QStringLiteral("Autentificarea SSH la 127.0.0.1 a esuat")));
    EXPECT_TRUE(errorOf([&] { proc->preluare_mesaje_DSV(); }).startsWith(QStringLiteral("Autentificarea SSH la 127.0.0.1 a esuat")));
    EXPECT_EQ(gSshd->waitForSessions(0), 0);
    EXPECT_TRUE(files(QStringLiteral("inbox")).isEmpty());
}

// The port now leads to a server that stays silent, with a time-out of 1 s. No question may
// appear, because no host key was ever received, and neither table may gain a row.
TEST_F(DsvTest, SilentServerEndsInTheTimeOutAndWritesNothing) {
    kvo::test::SilentServer silent;
    DsvExchange::setSshPort(silent.port());
    DsvExchange::setTimeoutSeconds(1);
    gSshd->put(QStringLiteral("outbox/DSV_DESADV_9.xml"), "<DESADV/>");
    for (const auto& call : std::vector<std::function<void()>>{[&] { send(); }, [&] { proc->preluare_mesaje_DSV(); }})
        EXPECT_EQ(errorOf(call), QStringLiteral("Conectarea SSH la 127.0.0.1:%1 a esuat: Timeout connecting to 127.0.0.1")
                                     .arg(silent.port()));
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_TRUE(services.texts().isEmpty());
    EXPECT_EQ(count("select count(*) from doc_stoc_extern"), 0);
    EXPECT_EQ(count("select count(*) from mesaje_externe"), 0);
}

// Collects three files that take different paths: a valid delivery notice, a DESADV that is no
// XML, and an INVRPT, which is stored but not processed. Each is stored and moved to the archive
// whatever becomes of its content; the subfolder stays in place.
TEST_F(DsvTest, CollectionStoresArchivesAndProcesses) {
    const QByteArray good = "<?xml version=\"1.0\"?><DESADV><DocId>" + docId().toUtf8() +
                            "</DocId><DeliveryDate>2025-03-14T10:30:00</DeliveryDate><Note>Livrat la Brașov</Note></DESADV>";
    gSshd->put(QStringLiteral("outbox/DSV_DESADV_1.xml"), good);
    gSshd->put(QStringLiteral("outbox/DSV_DESADV_2.xml"), "nu este xml <");
    gSshd->put(QStringLiteral("outbox/DSV_INVRPT_1.xml"), "<INVRPT/>");
    QDir().mkpath(gSshd->dir(QStringLiteral("outbox/subfolder")));
    proc->preluare_mesaje_DSV();
    ASSERT_EQ(services.texts().size(), 1);
    const QString msg = services.texts()[0];
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Mesaje Preluate!\nNu au putut fi prelucrate 1 mesaje"))) << msg.toStdString();
    EXPECT_EQ(files(QStringLiteral("outbox")), QStringList{QStringLiteral("subfolder")});
    EXPECT_EQ(files(QStringLiteral("outbox_archive")),
              (QStringList{"DSV_DESADV_1.xml", "DSV_DESADV_2.xml", "DSV_INVRPT_1.xml"}));
    EXPECT_EQ(count("select count(*) from mesaje_externe where de_la_cine = 'DSV'"), 3);
    // The stored text is compared in UTF-8 with the original bytes, including the ș in the note.
    EXPECT_EQ(text("select continut_fisier from mesaje_externe where nume_fisier = 'DSV_DESADV_1.xml'").toUtf8(), good);
    EXPECT_EQ(text("select concat_ws('|', data_preluare_in_kvo is not null, info) from mesaje_externe where nume_fisier = 'DSV_DESADV_1.xml'"),
              QStringLiteral("t|Confirmare livrare pentru AvizCI 2001 din 12.03.2025"));
    // The first 16 characters reach to the minute; the rest of the timestamp's text is left out of
    // the comparison.
    EXPECT_EQ(text("select data_comanda_livrare from doc_stoc_extern where nr_doc = '2001'").left(16), QStringLiteral("2025-03-14 10:30"));
    // The failed one stays eligible, the other file is never processed.
    EXPECT_EQ(count("select count(*) from mesaje_externe where data_preluare_in_kvo is null"), 2);
    // concat_ws of two nulls is an empty string, so this says that neither an error nor an
    // information text was written for the file.
    EXPECT_EQ(text("select concat_ws('|', err_msg, info) from mesaje_externe where nume_fisier = 'DSV_INVRPT_1.xml'"), QString());

    // Nothing new: no row, the message alone (the failed one fails again).
    services.clear();
    // Removes the broken message, which would be tried again on the next run and bring its failure
    // text back. That leaves 2 of the 3 rows, and the second run must not change the number.
    db().exec(QStringLiteral("delete from mesaje_externe where nume_fisier = 'DSV_DESADV_2.xml'"));
    proc->preluare_mesaje_DSV();
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Mesaje Preluate!")});
    EXPECT_EQ(count("select count(*) from mesaje_externe"), 2);
}

// An unknown DocId is not counted as a failed message: the user sees the plain success text, and
// the reason is kept in err_msg. The row stays without a processing date.
TEST_F(DsvTest, UnknownDocumentMarksTheMessage) {
    gSshd->put(QStringLiteral("outbox/DESADV_x.xml"), "<DESADV><DocId>987654</DocId></DESADV>");
    proc->preluare_mesaje_DSV();
    EXPECT_EQ(services.texts(), QStringList{QStringLiteral("Mesaje Preluate!")});
    EXPECT_EQ(text("select concat_ws('|', data_preluare_in_kvo is null, err_msg) from mesaje_externe"),
              QStringLiteral("t|Documentul cu DocId=987654 nu exista."));
}

TEST_F(DsvTest, CollectionWithoutAccount) {
    db().exec(QStringLiteral("update firma_servicii_web set firma = 'DSV-vechi' where firma = 'DSV'"));
    EXPECT_EQ(errorOf([&] { proc->preluare_mesaje_DSV(); }),
              QStringLiteral("La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti firma DSV."));
    // Renames the row back for the tests that follow: the update in SetUp looks for firma = 'DSV'
    // and would otherwise match nothing.
    db().exec(QStringLiteral("update firma_servicii_web set firma = 'DSV' where firma = 'DSV-vechi'"));
}
