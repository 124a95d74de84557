#pragma once
// DSV logistics exchange over SFTP (libssh).
//
// Connection: host adresa_ip of the account row, port 10023 (sshPort()),
// password authentication with user_name and user_pass; connect and every
// blocking read or write wait at most timeoutSeconds(). The server's key
// must be in the known-hosts file knownHostsFile() (set once by the
// program; default ~/.ssh/known_hosts): an unknown or changed key refuses
// the connection with "Err SFTP:" naming the host and the key's SHA256
// fingerprint. Server layout: "/inbox" receives orders, "/outbox" holds
// DSV's answer files, "/outbox_archive" receives them once collected.
//
// sendOrder (trimite_XML_comanda_livrare_DSV): the document (doc), the
// account of its source warehouse, the order XML of o_externalizare_aviz_dsv;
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
