#pragma once
// Fake courier and lookup services for the courier-library tests (test
// programs that include it link kvo_fake_report_service for cpp-httplib).
//
// CourierFake<Server> answers every GET, POST and DELETE on 127.0.0.1 from
// a table of replies by path (unknown paths: 404 "nu exista") and records
// each request: method, path, raw target (query as sent), decoded query
// parameters in order, headers, the body, and multipart parts in the order
// they arrived. Server is httplib::Server or httplib::SSLServer (see
// TestCertificates).
//
// CourierTest is the common fixture: a fresh data module on the suite's
// database copies and the recording services (DmTest: `services` keeps the
// messages and shell calls), TMPDIR pointed at a temporary folder, and
// pointAccount() to aim an account row of firma_servicii_web at a fake.
#include "kvo_dm_fixture.h"
#include "local_server.h"
#include "platform/net/http.h"
#include "webservices/u_awb.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvo::test {

struct SeenRequest {
    std::string method, path, target, body;
    std::vector<std::pair<std::string, std::string>> params;  // decoded, in order
    std::multimap<std::string, std::string> headers;
    std::vector<std::pair<std::string, std::string>> parts;  // multipart name, content
    std::vector<std::string> partFileNames;

    std::string header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
        return {};
    }
    std::string param(const std::string& name) const {
        for (const auto& [k, v] : params)
            if (k == name) return v;
        return {};
    }
    std::string part(const std::string& name) const {
        for (const auto& [k, v] : parts)
            if (k == name) return v;
        return {};
    }
    std::vector<std::string> partNames() const {
        std::vector<std::string> out;
        for (const auto& p : parts) out.push_back(p.first);
        return out;
    }
};

struct FakeReply {
    std::string body;
    std::string contentType = "application/json";
    int status = 200;
};

template <class Server = httplib::Server>
class CourierFake {
public:
    template <class... Args>
    explicit CourierFake(Args&&... args) : local(std::forward<Args>(args)...) {
        auto& s = local.server;
        s.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, {}, {}, {}); });
        s.Delete(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, req.body, {}, {}); });
        s.Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
            std::string body;
            std::vector<std::pair<std::string, std::string>> parts;
            std::vector<std::string> fileNames;
            if (req.is_multipart_form_data()) {
                reader(
                    [&](const httplib::MultipartFormData& f) {
                        parts.push_back({f.name, std::string()});
                        fileNames.push_back(f.filename);
                        return true;
                    },
                    [&](const char* data, size_t n) {
                        parts.back().second.append(data, n);
                        return true;
                    });
            } else {
                reader([&](const char* data, size_t n) {
                    body.append(data, n);
                    return true;
                });
            }
            handle(req, res, body, parts, fileNames);
        });
        local.start();
    }

    kvo::fake::LocalServer<Server> local;

    void reply(const std::string& path, FakeReply r) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(r);
    }
    std::vector<SeenRequest> requests() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }
    // "127.0.0.1:<port>" (what adresa_ip holds).
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(local.port()); }

private:
    void handle(const httplib::Request& req, httplib::Response& res, const std::string& body,
                const std::vector<std::pair<std::string, std::string>>& parts, const std::vector<std::string>& fileNames) {
        std::lock_guard lock(mutex_);
        SeenRequest s;
        s.method = req.method;
        s.path = req.path;
        s.target = req.target;
        s.body = body;
        // The query in the order sent (req.params is sorted by name).
        const auto q = req.target.find('?');
        if (q != std::string::npos) {
            std::string query = req.target.substr(q + 1);
            size_t start = 0;
            while (start <= query.size()) {
                size_t end = query.find('&', start);
                if (end == std::string::npos) end = query.size();
                const std::string item = query.substr(start, end - start);
                if (!item.empty()) {
                    const auto eq = item.find('=');
                    s.params.push_back({httplib::detail::decode_url(item.substr(0, eq), true),
                                        eq == std::string::npos ? std::string()
                                                                : httplib::detail::decode_url(item.substr(eq + 1), true)});
                }
                start = end + 1;
            }
        }
        for (const auto& [k, v] : req.headers) s.headers.insert({k, v});
        s.parts = parts;
        s.partFileNames = fileNames;
        seen_.push_back(s);
        const auto it = replies_.find(req.path);
        if (it == replies_.end()) {
            res.status = 404;
            res.set_content("nu exista", "text/plain");
            return;
        }
        res.status = it->second.status;
        res.set_content(it->second.body, it->second.contentType.c_str());
    }

    std::mutex mutex_;
    std::map<std::string, FakeReply> replies_;
    std::vector<SeenRequest> seen_;
};

// A courier that never answers: a loopback port whose connections the
// kernel completes and nobody ever reads or answers (listening, never
// accepting). HTTP, SOAP and SSH clients alike wait there until their
// time-out.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 64) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return port_; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Short courier time-outs for one test (kvo::awb::courierTimeouts(), put
// back when it goes): an answer is awaited `receiveMs`.
struct ShortCourierTimeouts {
    explicit ShortCourierTimeouts(int receiveMs = 300) : saved(kvo::awb::courierTimeouts()) {
        kvo::awb::courierTimeouts() = {5000, 5000, receiveMs};
    }
    ~ShortCourierTimeouts() { kvo::awb::courierTimeouts() = saved; }
    kvo::net::Timeouts saved;
};

// The message of a courier whose answer did not come within `ms`.
inline QString timeoutMessage(int ms, const QString& url) {
    return QStringLiteral("Timpul de asteptare a expirat (primirea raspunsului, %1 ms) la %2").arg(ms).arg(url);
}

// A call against a silent courier and the address its time-out must name.
struct SilentCall {
    const char* what;
    std::function<void()> call;
    QString url;
};

// Runs each call: it must raise the network layer's time-out after `ms`,
// naming its address.
inline void expectTimeOuts(const std::vector<SilentCall>& calls, int ms) {
    for (const SilentCall& c : calls) {
        SCOPED_TRACE(c.what);
        QString message = QStringLiteral("<fara eroare>");
        try {
            c.call();
        } catch (const kvo::net::HttpError& e) {
            message = e.message();
            EXPECT_TRUE(e.isTimeout());
        }
        EXPECT_EQ(message, timeoutMessage(ms, c.url));
    }
}

// The parameters of a decoded query in order, as (name, value) pairs.
using Params = std::vector<std::pair<std::string, std::string>>;

// A throw-away certificate authority and a server certificate it signed
// for 127.0.0.1, made with openssl in `dir`: <prefix>ca.pem, <prefix>server.pem,
// <prefix>server.key.
inline bool runOpenssl(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000)) return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool makeTestCertificates(const QString& dir, const QString& prefix) {
    const QString ca = prefix + QStringLiteral("ca");
    QFile ext(dir + QStringLiteral("/") + prefix + QStringLiteral("ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly)) return false;
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    ext.close();
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    return runOpenssl(dir, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                               QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
                                           ca + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                           QStringLiteral("-subj"), QStringLiteral("/CN=kvo courier test CA ") + prefix,
                                           QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                           QStringLiteral("-addext"),
                                           QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) &&
           runOpenssl(dir, QStringList{QStringLiteral("req")} + ec +
                               QStringList{QStringLiteral("-keyout"), prefix + QStringLiteral("server.key"),
                                           QStringLiteral("-out"), prefix + QStringLiteral("server.csr"),
                                           QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
           runOpenssl(dir, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                            prefix + QStringLiteral("server.csr"), QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                            QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                            QStringLiteral("-out"), prefix + QStringLiteral("server.pem"), QStringLiteral("-days"),
                            QStringLiteral("2"), QStringLiteral("-extfile"), prefix + QStringLiteral("ext.cnf")});
}

// Certificates for the whole test program (made once).
struct TestCertificates {
    QTemporaryDir dir;
    bool ok = false;
    TestCertificates() { ok = makeTestCertificates(dir.path(), QStringLiteral("a-")) && makeTestCertificates(dir.path(), QStringLiteral("b-")); }
    std::string serverCert(const char* prefix = "a-") const { return (dir.path() + "/" + prefix + "server.pem").toStdString(); }
    std::string serverKey(const char* prefix = "a-") const { return (dir.path() + "/" + prefix + "server.key").toStdString(); }
    QString caFile(const char* prefix = "a-") const { return dir.path() + "/" + prefix + "ca.pem"; }
};

class CourierTest : public DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        ASSERT_TRUE(tempDir.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tempDir.path().toLocal8Bit());
    }
    void TearDown() override {
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
        DmTest::TearDown();
    }

    kvo::db::Connection& db() { return dm->dm().pgConn; }
    QString tmp() const { return QDir(tempDir.path()).absolutePath() + QLatin1Char('/'); }

    // Aims the account (firma, client_den) at host `hostPort` over `scheme`.
    void pointAccount(const QString& firma, const QString& hostPort, const QString& scheme = QStringLiteral("http"),
                      const QString& clientDen = QStringLiteral("Sediu")) {
        db().exec(QStringLiteral("update firma_servicii_web set adresa_ip = :h, protocol_transmisie = :p "
                                 "where firma = :f and client_den = :c"),
                  {{QStringLiteral("h"), hostPort}, {QStringLiteral("p"), scheme}, {QStringLiteral("f"), firma},
                   {QStringLiteral("c"), clientDen}});
    }
    qint64 count(const QString& sql) { return db().scalar(sql).toString().toLongLong(); }
    QString text(const QString& sql) { return db().scalar(sql).toString(); }

    QTemporaryDir tempDir;

private:
    QByteArray oldTmp;
};

}  // namespace kvo::test
