/*
 * Sends delivery orders to the DSV server and collects its answer files over SFTP, with the
 * database as source and record. sendOrder reads the document and its XML, connects, uploads,
 * renames and only then writes doc_stoc_extern; collectMessages stores and archives each file,
 * closes the session, then processes the waiting messages. Both work through Sftp: its constructor
 * connects, checks the host key and logs in, and init() must follow before any file call. Failures
 * inside the exchange travel as SftpFailure until the public methods turn them into CourierError.
 * Port, timeout and key file are shared by all exchanges.
 */
#include "webservices/u_dsv.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "webservices/u_awb.h"

#include <QDateTime>
#include <QDir>
#include <libssh/libssh.h>
#include <libssh/sftp.h>
#include <fcntl.h>
#include <memory>
#include <vector>

namespace kvo::awb {

namespace {

// While this is empty, knownHostsFile() falls back to the file in the home folder.
QString gKnownHosts;
// Port and timeout are copied into the session when an Sftp is constructed, so a change reaches
// the next connection, not an open one.
int gPort = 10023;
int gTimeout = 60;

const QString kCredentials = QStringLiteral(
    "Nu aveti completate credentialele de acces pentru partenerul caruia i s-a  externalizat stocul (tabela "
    "firma_servicii_web)");

// Both public methods call this first, so a closed data module fails before any network traffic.
// The reference points into dmKvo and is good only while that module exists.
kvo::db::Connection& conn() {
    if (!dmKvo) throw CourierError(QStringLiteral("Modulul de date nu este deschis."));
    return dmKvo->pgConn;
}

// Host, user and password are all needed before anything is sent.
bool hasCredentials(const CourierAccount& a) {
    // A host made of blanks counts as missing, matching the trim in the Sftp constructor. User and
    // password are taken as they are, so a password of one space counts as given.
    return !a.adresaIp.trimmed().isEmpty() && !a.userName.isEmpty() && !a.userPass.isEmpty();
}

// An error of the SFTP exchange (raised with the "Err SFTP:" prefix).
struct SftpFailure {
    // Holds the text without the prefix, which sftpError() adds. The type does not derive from
    // std::exception, so the std::exception handlers below let it pass to the outer catch.
    QString text;
};

QString hostKeyQuestion(const QString& where, const QString& keyType, const QString& fingerprint) {
    return QStringLiteral("Serverul SFTP %1 nu este cunoscut: cheia lui nu se afla printre cheile memorate.\n"
                          "Amprenta cheii %2 este %3.\n"
                          "Verificati amprenta cu furnizorul. Acceptati cheia si continuati conectarea?")
        .arg(where, keyType, fingerprint);
}

// Owns an SSH session: disconnects and frees it when it goes, on every path
// (also when connecting, the host key or the password failed half-way).
struct SessionOwner {
    // May be null when the library cannot create a session; the destructor allows for that and the
    // Sftp constructor turns it into an error.
    ssh_session s = ssh_new();
    SessionOwner() = default;
    // A copy would disconnect and free the same session twice.
    SessionOwner(const SessionOwner&) = delete;
    SessionOwner& operator=(const SessionOwner&) = delete;
    ~SessionOwner() {
        if (!s) return;
        ssh_disconnect(s);
        ssh_free(s);
    }
};

struct SftpFree {
    void operator()(sftp_session p) const { sftp_free(p); }
};

// One SSH session with its SFTP channel. The members own them, so whatever
// the constructor throws, the session is closed and freed.
class Sftp {
public:
    // Connects and authenticates; a failed connection raises CourierError
    // with the library's text, a refused host key "Err SFTP:" + the reason.
    explicit Sftp(const CourierAccount& acc) {
        // A throw from this constructor skips ~Sftp, but session_ is already built and its own
        // destructor still closes the session.
        if (!session_.s) throw CourierError(QStringLiteral("Sesiunea SSH nu a putut fi creata."));
        ssh_session s = session_.s;
        const QString host = acc.adresaIp.trimmed();
        const QByteArray hostBytes = host.toUtf8();
        const QByteArray user = acc.userName.toUtf8();
        // The library reads these two through pointers, as unsigned int for the port and long for
        // the timeout, so the variable types must stay exactly these.
        const unsigned int port = unsigned(gPort);
        const long timeout = gTimeout;
        ssh_options_set(s, SSH_OPTIONS_HOST, hostBytes.constData());
        ssh_options_set(s, SSH_OPTIONS_PORT, &port);
        ssh_options_set(s, SSH_OPTIONS_USER, user.constData());
        ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
        // Keeps the library from reading the user's and the system's ssh configuration files,
        // which could otherwise change the options set here.
        const int no = 0;
        ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &no);
        const QByteArray known = DsvExchange::knownHostsFile().toUtf8();
        ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, known.constData());
        // The system-wide list is pointed at the same file, so only keys stored there can make a
        // server known.
        ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, known.constData());
        if (ssh_connect(s) != SSH_OK)
            throw CourierError(QStringLiteral("Conectarea SSH la %1:%2 a esuat: %3")
                                   .arg(host)
                                   .arg(gPort)
                                   .arg(QString::fromUtf8(ssh_get_error(s))));
        // Must stay ahead of the login: the password goes out only after the server's key has been
        // accepted.
        checkHostKey(host);
        // The null user name makes the library use the one set in the options. Any result but full
        // success, a partial login included, ends the connection.
        if (ssh_userauth_password(s, nullptr, acc.userPass.toUtf8().constData()) != SSH_AUTH_SUCCESS)
            throw CourierError(QStringLiteral("Autentificarea SSH la %1 a esuat: %2")
                                   .arg(host, QString::fromUtf8(ssh_get_error(s))));
    }
    Sftp(const Sftp&) = delete;
    Sftp& operator=(const Sftp&) = delete;

    // Kept apart from the constructor because its failures are SftpFailure and need the caller's
    // try block. Until it has run sftp_ is null, and the file methods hand that pointer straight
    // to the library.
    void init() {
        sftpOwner_.reset(sftp_new(session_.s));
        sftp_ = sftpOwner_.get();
        if (!sftp_) fail(QStringLiteral("canalul SFTP nu a putut fi deschis"));
        if (sftp_init(sftp_) != SSH_OK) fail(QStringLiteral("canalul SFTP nu a putut fi initializat"));
    }

    // Answers true only when the server returned attributes; they belong to the caller and are
    // freed at once.
    bool exists(const QString& path) {
        sftp_attributes a = sftp_stat(sftp_, path.toUtf8().constData());
        if (!a) return false;
        sftp_attributes_free(a);
        return true;
    }

    void upload(const QString& path, const QByteArray& bytes) {
        // O_EXCL makes the open fail when the name already exists, which is why sendOrder first
        // removes a leftover temporary file.
        sftp_file f = sftp_open(sftp_, path.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (!f) fail(QStringLiteral("fisierul %1 nu a putut fi creat").arg(path));
        qsizetype done = 0;
        while (done < bytes.size()) {
            // Sends at most 32768 bytes a time and advances by what was really written: 70000
            // bytes go as 32768, 32768 and 4464 when each write is taken whole. A result of 0
            // counts as failure, otherwise the loop could spin forever.
            const ssize_t n = sftp_write(f, bytes.constData() + done, size_t(std::min<qsizetype>(bytes.size() - done, 32768)));
            if (n <= 0) {
                // fail() throws and nothing else owns the handle, so it has to be closed first.
                sftp_close(f);
                fail(QStringLiteral("fisierul %1 nu a putut fi scris").arg(path));
            }
            done += n;
        }
        // The close is checked as well, so that the rename never follows an upload the server did
        // not confirm.
        if (sftp_close(f) != SSH_OK) fail(QStringLiteral("fisierul %1 nu a putut fi inchis").arg(path));
    }

    QByteArray download(const QString& path) {
        sftp_file f = sftp_open(sftp_, path.toUtf8().constData(), O_RDONLY, 0);
        if (!f) fail(QStringLiteral("fisierul %1 nu a putut fi deschis").arg(path));
        QByteArray out;
        char buf[32768];
        for (;;) {
            // A negative count is an error and discards what was read so far; zero is the normal
            // end of the file.
            const ssize_t n = sftp_read(f, buf, sizeof buf);
            if (n < 0) {
                sftp_close(f);
                fail(QStringLiteral("fisierul %1 nu a putut fi citit").arg(path));
            }
            if (n == 0) break;
            out.append(buf, n);
        }
        sftp_close(f);
        return out;
    }

    void rename(const QString& from, const QString& to) {
        if (sftp_rename(sftp_, from.toUtf8().constData(), to.toUtf8().constData()) != SSH_OK)
            fail(QStringLiteral("fisierul %1 nu a putut fi mutat in %2").arg(from, to));
    }

    // The result is ignored on purpose: this only clears temporary files, which may not be there.
    void remove(const QString& path) { sftp_unlink(sftp_, path.toUtf8().constData()); }

    // The regular files of a folder, in listing order.
    QStringList regularFiles(const QString& dir) {
        sftp_dir d = sftp_opendir(sftp_, dir.toUtf8().constData());
        if (!d) fail(QStringLiteral("folderul %1 nu a putut fi deschis").arg(dir));
        QStringList names;
        // A null entry means either the end of the folder or a read error; sftp_dir_eof below
        // tells them apart.
        while (sftp_attributes a = sftp_readdir(sftp_, d)) {
            // Name and type are copied out before the attributes are freed, since a->name dies
            // with them.
            const QString name = a->name ? QString::fromUtf8(a->name) : QString();
            const bool regular = a->type == SSH_FILEXFER_TYPE_REGULAR;
            sftp_attributes_free(a);
            if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !regular) continue;
            names << name;
        }
        // Has to be asked before sftp_closedir, which frees the handle. An incomplete listing is
        // refused instead of being returned as if it were whole.
        const bool complete = sftp_dir_eof(d);
        sftp_closedir(d);
        if (!complete) fail(QStringLiteral("folderul %1 nu a putut fi citit").arg(dir));
        return names;
    }

    // Appends the reason in brackets: the SFTP code once the channel exists, then the library's
    // text if there is any. Before that, as when sftp_new fails, only the text is given.
    [[noreturn]] void fail(const QString& what) {
        QString detail = QString::fromUtf8(ssh_get_error(session_.s));
        if (sftp_) detail = QStringLiteral("cod SFTP %1").arg(sftp_get_error(sftp_)) + (detail.isEmpty() ? QString() : QStringLiteral(", ") + detail);
        throw SftpFailure{what + QStringLiteral(" (") + detail + QLatin1Char(')')};
    }

private:
    // A key the known-hosts file holds goes through; a changed key is
    // refused; a server met for the first time is shown to the operator with
    // its key's fingerprint and, once accepted, its key is stored.
    void checkHostKey(const QString& host) {
        ssh_session s = session_.s;
        const QString where = QStringLiteral("%1:%2").arg(host).arg(gPort);
        ssh_key key = nullptr;
        if (ssh_get_server_publickey(s, &key) != SSH_OK)
            throw CourierError(QStringLiteral("Err SFTP:cheia serverului %1 lipseste").arg(where));
        unsigned char* hash = nullptr;
        size_t len = 0;
        QString fingerprint;
        if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &len) == SSH_OK) {
            char* fp = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, len);
            fingerprint = QString::fromUtf8(fp);
            ssh_string_free_char(fp);
            ssh_clean_pubkey_hash(&hash);
        }
        // Copied into a QString before the key is freed; freeing it here means that none of the
        // throws below has a key to release.
        const QString keyType = QString::fromUtf8(ssh_key_type_to_char(ssh_key_type(key)));
        ssh_key_free(key);
        // Only an unknown server or a key file that does not exist yet leads on to the question. A
        // different key, or one of another type, is refused without asking, and so is any result
        // not listed.
        switch (ssh_session_is_known_server(s)) {
        case SSH_KNOWN_HOSTS_OK:
            return;
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            throw CourierError(QStringLiteral("Err SFTP:cheia serverului %1 s-a schimbat (%2); conexiunea a fost refuzata")
                                   .arg(where, fingerprint));
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
            break;
        case SSH_KNOWN_HOSTS_ERROR:
        default:
            throw CourierError(QStringLiteral("Err SFTP:cheile cunoscute din %1 nu au putut fi citite: %2")
                                   .arg(DsvExchange::knownHostsFile(), QString::fromUtf8(ssh_get_error(s))));
        }
        // The operator answers while the connection is open but before the password is sent, so a
        // "No" gives nothing away.
        if (!kvo::screens::askQuestion(hostKeyQuestion(where, keyType, fingerprint)))
            throw CourierError(QStringLiteral("Err SFTP:cheia serverului %1 (%2) nu a fost acceptata; conexiunea a fost refuzata")
                                   .arg(where, fingerprint));
        // Accepting is not enough: when the key cannot be stored the connection is given up too.
        if (ssh_session_update_known_hosts(s) != SSH_OK)
            throw CourierError(QStringLiteral("Err SFTP:cheia serverului %1 nu a putut fi memorata in %2: %3")
                                   .arg(where, DsvExchange::knownHostsFile(), QString::fromUtf8(ssh_get_error(s))));
    }

    // Members are destroyed in reverse order, so the SFTP channel is freed before the session it
    // runs on. Keep session_ first.
    SessionOwner session_;
    std::unique_ptr<sftp_session_struct, SftpFree> sftpOwner_;
    // Plain copy of the pointer sftpOwner_ holds, never freed through this name; null also tells
    // fail() that there is no SFTP code to ask for.
    sftp_session sftp_ = nullptr;
};

[[noreturn]] void sftpError(const QString& text) { throw CourierError(QStringLiteral("Err SFTP:") + text); }

// Takes the text from message() for the two known error types and falls back to what() for the
// others.
QString errorText(const std::exception& e) {
    if (const auto* c = dynamic_cast<const CourierError*>(&e)) return c->message();
    if (const auto* d = dynamic_cast<const kvo::db::DbError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

void DsvExchange::setKnownHostsFile(const QString& path) { gKnownHosts = path; }
QString DsvExchange::knownHostsFile() {
    return gKnownHosts.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh/known_hosts") : gKnownHosts;
}
void DsvExchange::setSshPort(int port) { gPort = port; }
int DsvExchange::sshPort() { return gPort; }
// Zero or a negative number gives the default, so -5 sets 60 seconds.
void DsvExchange::setTimeoutSeconds(int seconds) { gTimeout = seconds > 0 ? seconds : 60; }
int DsvExchange::timeoutSeconds() { return gTimeout; }

// Every database read and check comes before the connection, so a missing document, account or
// credential leaves nothing on the server.
void DsvExchange::sendOrder(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    kvo::db::Connection& c = conn();
    const kvo::db::Params key{{QStringLiteral("data_doc"), dataDoc}, {QStringLiteral("tip_doc"), tipDoc}, {QStringLiteral("nr_doc"), nrDoc}};
    const kvo::db::Result doc = c.select(QStringLiteral("select magazie_sursa, doc_id from doc where data_doc = :data_doc "
                                                        "and tip_doc = :tip_doc and nr_doc = :nr_doc"),
                                         key);
    if (doc.rowCount() == 0)
        throw CourierError(QStringLiteral("(TfrmProc.trimite_XML_comanda_livrare_DSV) Documentul nu a fost gasit!"));
    const QString magazie = doc.value(0, 0).toString();
    const QString docId = doc.value(0, 1).toString();
    const std::optional<CourierAccount> acc = findWarehouseAccount(magazie);
    if (!acc)
        throw CourierError(QStringLiteral("La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti configurata magazia ") +
                           magazie);
    if (!hasCredentials(*acc)) throw CourierError(kCredentials);
    // A non-null perr is the database function's refusal of the document, and its text goes to the
    // operator.
    const kvo::db::Result xml = c.select(QStringLiteral("SELECT * FROM o_externalizare_aviz_dsv(:data_doc, :tip_doc, :nr_doc)"), key);
    if (xml.rowCount() > 0 && !xml.value(0, QStringLiteral("perr")).isNull())
        throw CourierError(QStringLiteral("Eroare din procedura =") + xml.value(0, QStringLiteral("perr")).toString());
    const QByteArray bytes = xml.rowCount() > 0 ? xml.value(0, QStringLiteral("aviz_xml_dsv")).toString().toUtf8() : QByteArray();

    // Stands outside the try block because what the constructor throws is already a CourierError
    // with its final text.
    Sftp sftp(*acc);
    // The time is local and goes down to the second. Two sends of one document within the same
    // second would share a name, which the exists() checks catch; a later one gets a new name.
    const QString name = QStringLiteral("DSV_INSDES0100_") + docId + QLatin1Char('_') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + docId +
                         QStringLiteral(".xml");
    const QString remote = QStringLiteral("/inbox/") + name;
    // Same folder as the final name, so putting the file in place is only a rename.
    const QString temp = QStringLiteral("/inbox/.") + name + QStringLiteral(".part");
    try {
        sftp.init();
        if (sftp.exists(remote))
            throw SftpFailure{QStringLiteral("fisierul %1 exista deja pe server; comanda nu a fost trimisa din nou").arg(remote)};
        // Clears what an interrupted upload may have left under this name, as upload() refuses an
        // existing file.
        sftp.remove(temp);
        sftp.upload(temp, bytes);
        // Asked again because the name may have been taken during the upload. The temporary file
        // is removed before refusing, so it does not stay in the inbox.
        if (sftp.exists(remote)) {
            sftp.remove(temp);
            throw SftpFailure{QStringLiteral("fisierul %1 exista deja pe server; comanda nu a fost trimisa din nou").arg(remote)};
        }
        try {
            sftp.rename(temp, remote);
        } catch (const SftpFailure&) {
            // The failure already carries its text, so this cleanup cannot alter the error that is
            // thrown on.
            sftp.remove(temp);
            throw;
        }
    } catch (const SftpFailure& f) {
        sftpError(f.text);
    }
    // From here the order is with DSV and cannot be taken back, so a database error must not read
    // like a failed send. Sending a document again updates its row instead of breaking on the key.
    try {
        c.exec(QStringLiteral("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc) "
                              "values (:data_doc, :tip_doc, :nr_doc, 'DSV') on conflict (data_doc, tip_doc, nr_doc) "
                              "do update set firma_externalizare_stoc = excluded.firma_externalizare_stoc"),
               key);
    } catch (const std::exception& e) {
        sftpError(QStringLiteral("Comanda a fost trimisa la DSV (fisierul %1), dar nu a putut fi inregistrata in "
                                 "doc_stoc_extern: %2")
                      .arg(remote, errorText(e)));
    }
}

// Works in two stages, collecting and then processing. An error in the first stops at that file
// and skips the second; errors in the second are counted and the loop goes on.
void DsvExchange::collectMessages() {
    kvo::db::Connection& c = conn();
    const std::optional<CourierAccount> acc = findFirstAccount(kDsv);
    if (!acc) throw CourierError(QStringLiteral("La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti firma DSV."));
    if (!hasCredentials(*acc)) throw CourierError(kCredentials);
    {
        // The block ends the SSH session before processing starts, so the database work holds no
        // connection open.
        Sftp sftp(*acc);
        try {
            sftp.init();
            // The listing is complete before the first file is moved, so the renames do not
            // disturb the reading of the folder.
            for (const QString& name : sftp.regularFiles(QStringLiteral("/outbox"))) {
                const QByteArray bytes = sftp.download(QStringLiteral("/outbox/") + name);
                try {
                    // The row is written before the file is moved: if the insert fails, the file
                    // stays in /outbox for the next run.
                    c.exec(QStringLiteral("insert into mesaje_externe (nume_fisier, continut_fisier, de_la_cine) "
                                          "values (:n, :t, :d)"),
                           {{QStringLiteral("n"), name}, {QStringLiteral("t"), QString::fromUtf8(bytes)}, {QStringLiteral("d"), kDsv}});
                } catch (const std::exception& e) {
                    // Rewrapped so that the outer catch adds the prefix, with the file name in the
                    // text.
                    throw SftpFailure{QStringLiteral("fisierul %1 nu a putut fi inregistrat: %2").arg(name, errorText(e))};
                }
                sftp.rename(QStringLiteral("/outbox/") + name, QStringLiteral("/outbox_archive/") + name);
            }
        } catch (const SftpFailure& f) {
            sftpError(f.text);
        }
    }
    // Picks up every unprocessed message, not just those fetched now, so earlier failures are
    // tried again. ilike ignores case: "x_desadv_1.xml" matches too.
    const kvo::db::Result todo = c.select(QStringLiteral(
        "select data_preluare_fisier from mesaje_externe where de_la_cine ='DSV' and data_preluare_in_kvo is null "
        "and nume_fisier ilike '%DESADV%' order by data_preluare_fisier"));
    int failed = 0;
    QString firstError;
    for (int i = 0; i < todo.rowCount(); ++i) {
        const QString keyValue = todo.value(i, 0).toString();
        try {
            // One transaction per message: commit is reached only when the function returned
            // without error, so one bad message does not hold back the others.
            kvo::db::Transaction tx(c);
            c.select(QStringLiteral("SELECT * FROM o_dsv_preluare_xml_conf_livrare(:pdatapreluarefisier)"),
                     {{QStringLiteral("pdatapreluarefisier"), keyValue}});
            tx.commit();
        } catch (const std::exception& e) {
            // The old value is compared, so only the first failure stores its text while each one
            // is counted: three failures give 3 and the first error.
            if (failed++ == 0) firstError = errorText(e);
        }
    }
    QString message = QStringLiteral("Mesaje Preluate!");
    // The count is filled in first and the error text last, so a percent mark inside that text is
    // not taken for a placeholder.
    if (failed > 0)
        message += QStringLiteral("\nNu au putut fi prelucrate %1 mesaje (raman de prelucrat); prima eroare: %2").arg(failed).arg(firstError);
    kvo::screens::showMessage(message);
}

}  // namespace kvo::awb
