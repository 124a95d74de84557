#pragma once
// DSV logistics exchange over SFTP (libssh).
//
// Connection: host adresa_ip of the account row, port 10023 (sshPort()),
// password authentication with user_name and user_pass; connect and every
// blocking read or write wait at most timeoutSeconds(). The SSH session is
// owned by an object whose destructor disconnects and frees it, so a failed
// connect, a refused key or a wrong password leaves no session open.
//
// Server keys live in the known-hosts file knownHostsFile() (set once by
// the program; default ~/.ssh/known_hosts), as with ssh:
//   - a key the file holds for "[host]:port" is accepted;
//   - a changed key (the file holds another) is refused: "Err SFTP:cheia
//     serverului <host:port> s-a schimbat (<SHA256 fingerprint>); ...";
//   - a server met for the first time is shown to the operator (a yes/no
//     question with the key's type and SHA256 fingerprint); "Yes" stores the
//     key in the file (created with its folder when missing) and goes on,
//     "No" refuses: "Err SFTP:cheia serverului <host:port> (<fingerprint>)
//     nu a fost acceptata; conexiunea a fost refuzata".
// Server layout: "/inbox" receives orders, "/outbox" holds DSV's answer
// files, "/outbox_archive" receives them once collected.
//
// Accounts: a row without host (adresa_ip), user_name or user_pass (null or
// empty) fails with the credentials message before connecting.
//
// sendOrder (trimite_XML_comanda_livrare_DSV): the document (doc), the
// account of its source warehouse (the data module's shared warehouse
// lookup dsFirmaServiciiWebExternalizare), the order XML of o_externalizare_aviz_dsv;
// the UTF-8 bytes (no byte-order mark) are uploaded under a temporary name
// DSV does not pick up (".<name>.part") and renamed to
// "/inbox/DSV_INSDES0100_<doc_id>_<yyyyMMddHHmmss>_<doc_id>.xml", never over
// an existing file; then doc_stoc_extern is upserted (firma "DSV"). Errors
// before connecting carry their own texts, a failed connection its own,
// anything after it "Err SFTP:" + text; when only the bookkeeping failed the
// message says the order was delivered and names the file.
//
// collectMessages (preluare_mesaje_DSV): the first DSV account (by
// client_den); every regular file of "/outbox" (subfolders and links are
// left alone) is stored as a mesaje_externe row and moved to
// "/outbox_archive"; then every DSV message not processed yet whose name
// contains "DESADV" goes through o_dsv_preluare_xml_conf_livrare, each in its
// own transaction. Shows "Mesaje Preluate!", with the number of failed
// messages and the first error when some failed (they stay eligible).
#include <QDate>
#include <QString>

namespace kvo::awb {

inline const QString kDsv = QStringLiteral("DSV");

class DsvExchange {
public:
    void sendOrder(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    void collectMessages();

    // Library settings (shared by every exchange).
    static void setKnownHostsFile(const QString& path);
    static QString knownHostsFile();
    static void setSshPort(int port);
    static int sshPort();
    static void setTimeoutSeconds(int seconds);
    static int timeoutSeconds();
};

}  // namespace kvo::awb
