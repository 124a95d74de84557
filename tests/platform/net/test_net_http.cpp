// HTTP client against local servers: methods, bodies, headers, redirects,
// time-outs, TLS verification.
#include "local_server.h"
#include "platform/net/http.h"

#include "qt_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using kvo::fake::LocalServer;
using namespace kvo::net;

namespace {

// Echo: answers the method, the body and some headers as text lines.
void addEcho(httplib::Server& s) {
    // One key=value line per fact, with the body last and no line feed after it. A header that
    // wasn't sent shows as an empty value; Expect is asked for by presence instead, to tell absent
    // from empty.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        std::string out = "method=" + req.method + "\n";
        out += "target=" + req.target + "\n";
        out += "content-type=" + req.get_header_value("Content-Type") + "\n";
        out += "authorization=" + req.get_header_value("Authorization") + "\n";
        out += "x-test=" + req.get_header_value("X-Test") + "\n";
        out += "has-expect=" + std::string(req.has_header("Expect") ? "yes" : "no") + "\n";
        out += "body=" + req.body;
        res.set_content(out, "text/plain; charset=utf-8");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Delete("/echo", echo);
}

// Returns what follows the first "=" on the first line that starts with the key, so
// "target=/echo?a=1" gives "/echo?a=1". The fallback text sets a line that isn't there apart from
// an empty value. A body with line feeds would come back only up to the first.
QString line(const HttpResponse& r, const QString& key) {
    for (const QString& l : r.text().split(QLatin1Char('\n')))
        if (l.startsWith(key + QLatin1Char('='))) return l.mid(key.size() + 1);
    return QStringLiteral("<missing>");
}

}  // namespace

TEST(HttpClient, MethodsBodiesAndHeaders) {
    LocalServer<> s;
    addEcho(s.server);
    s.start();

    {
        const HttpResponse r = get(s.url(QStringLiteral("/echo?a=1")));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, QByteArray("text/plain; charset=utf-8"));
        EXPECT_EQ(r.mediaType(), QStringLiteral("text/plain"));
        EXPECT_EQ(r.charset(), QStringLiteral("utf-8"));
        EXPECT_EQ(line(r, QStringLiteral("method")), QStringLiteral("GET"));
        EXPECT_EQ(line(r, QStringLiteral("target")), QStringLiteral("/echo?a=1"));
    }
    {
        // Letters outside ASCII show that the body travels as the given bytes; the comparison
        // below is made on bytes too.
        const QByteArray body = QStringLiteral("{\"x\":\"ăîșț\"}").toUtf8();
        const HttpResponse r = post(s.url(QStringLiteral("/echo")), body, "application/json");
        EXPECT_EQ(line(r, QStringLiteral("method")), QStringLiteral("POST"));
        EXPECT_EQ(line(r, QStringLiteral("content-type")), QStringLiteral("application/json"));
        EXPECT_EQ(line(r, QStringLiteral("body")).toUtf8(), body);
        EXPECT_EQ(line(r, QStringLiteral("has-expect")), QStringLiteral("no"));
    }
    {
        // A large body is sent at once, without waiting for "100 Continue".
        const QByteArray big(300000, 'z');
        const HttpResponse r = post(s.url(QStringLiteral("/echo")), big, "application/octet-stream");
        // The body has no line feed, so line() returns it whole and its size is enough to compare.
        EXPECT_EQ(line(r, QStringLiteral("body")).size(), big.size());
    }
    {
        const HttpResponse r = deleteResource(s.url(QStringLiteral("/echo")));
        EXPECT_EQ(line(r, QStringLiteral("method")), QStringLiteral("DELETE"));
        EXPECT_EQ(line(r, QStringLiteral("body")), QString());
    }
    {
        HttpRequest req;
        // deleteResource above sends no body; through send() the same method can carry one, with
        // its own content type.
        req.method = "DELETE";
        req.url = s.url(QStringLiteral("/echo"));
        req.body = "payload";
        req.contentType = "text/plain";
        req.bearerToken = QStringLiteral("tok123");
        req.setHeader("X-Test", "one");
        req.setHeader("x-test", "two");  // replaces, whatever the case
        const HttpResponse r = send(req);
        EXPECT_EQ(line(r, QStringLiteral("body")), QStringLiteral("payload"));
        EXPECT_EQ(line(r, QStringLiteral("authorization")), QStringLiteral("Bearer tok123"));
        EXPECT_EQ(line(r, QStringLiteral("x-test")), QStringLiteral("two"));
    }
    {
        HttpRequest req;
        req.url = s.url(QStringLiteral("/echo"));
        req.basicAuth = true;
        req.basicUser = QStringLiteral("user");
        // The colon is deliberate: Basic credentials are split at the first colon, so a password
        // may contain more of them and must go through unchanged.
        req.basicPassword = QStringLiteral("p:ss");
        const HttpResponse r = send(req);
        EXPECT_EQ(line(r, QStringLiteral("authorization")),
                  QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("user:p:ss").toBase64()));
    }
    {
        HttpRequest req;
        req.method = "POST";
        req.url = s.url(QStringLiteral("/echo"));
        // No content type is given: the form brings its own. Names and values are percent-encoded
        // from UTF-8, with a space as %20 rather than a plus, and ș as its two bytes C8 99.
        req.form = {{QStringLiteral("nume"), QStringLiteral("A & B")}, {QStringLiteral("oras"), QStringLiteral("Brașov")}};
        const HttpResponse r = send(req);
        EXPECT_EQ(line(r, QStringLiteral("content-type")), QStringLiteral("application/x-www-form-urlencoded"));
        EXPECT_EQ(line(r, QStringLiteral("body")), QStringLiteral("nume=A%20%26%20B&oras=Bra%C8%99ov"));
    }
    {
        // An error status is an answer, not an exception.
        const HttpResponse r = get(s.url(QStringLiteral("/missing")));
        EXPECT_EQ(r.status, 404);
        EXPECT_FALSE(r.isSuccess());
    }
}

// Accepts one connection and keeps the raw request (the multipart parser of
// the test server would lose the order of the parts).
class RawCapture {
public:
    // The socket is bound and listening before the thread starts, so once the constructor returns,
    // url() is usable and a client can connect even if accept() hasn't run yet.
    RawCapture() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The address was bound with port 0, which lets the system pick a free one; getsockname()
        // then tells which.
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 1);
        thread_ = std::thread([this] { serve(); });
    }
    // The shutdown wakes a thread still blocked in accept(), which then returns through the
    // negative descriptor. Without it, the join could wait for a client that isn't coming.
    ~RawCapture() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/up").arg(port_); }
    // Filled on the server thread. Read it after send() has returned: the reply goes out after the
    // last append.
    std::string request;

private:
    // Serves a single connection: reads up to the end of the body, answers 200 and closes. A
    // second request to the same object gets no answer.
    void serve() {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buf[65536];
        // npos means the full length isn't known yet.
        size_t need = std::string::npos;
        while (true) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
            const auto end = request.find("\r\n\r\n");
            // Computed once, when the blank line after the headers has arrived. With that line at
            // offset 180 and a Content-Length of 40, need is 180 + 4 + 40 = 224 bytes.
            if (end != std::string::npos && need == std::string::npos) {
                // "Content-Length: " is 16 characters long, hence the + 16 below. Without that
                // header the request is taken to end with its headers.
                const auto cl = request.find("Content-Length: ");
                need = end + 4 + (cl == std::string::npos ? 0 : std::stoul(request.substr(cl + 16)));
            }
            // One recv() may bring just a part of the request, so reading goes on until headers
            // and body are complete; answering sooner could cut the capture short.
            if (need != std::string::npos && request.size() >= need) break;
        }
        // The announced length of 2 covers "ok"; the array's terminating zero is left out of the
        // send.
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        ::send(c, reply, sizeof reply - 1, 0);
        ::close(c);
    }
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(HttpClient, MultipartKeepsPartOrderAndStreamsFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("awb.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-file-contents");
    // Closing flushes the contents to disk before the client opens the file by its path.
    f.close();

    RawCapture server;
    HttpRequest req;
    req.method = "POST";
    req.url = server.url();
    // The names run in reverse alphabetical order, so a client that sorted its parts would be
    // noticed. The file part gets no name of its own and must take awb.pdf from the path.
    req.multipart = {MultipartPart::field(QStringLiteral("zeta"), QStringLiteral("1")),
                     MultipartPart::file(QStringLiteral("document"), path, {}, "application/pdf"),
                     MultipartPart::fileData(QStringLiteral("alpha"), "in-memory", QStringLiteral("a.txt"), "text/plain")};
    const HttpResponse r = send(req);
    ASSERT_EQ(r.status, 200);
    const std::string& raw = server.request;
    EXPECT_NE(raw.find("Content-Type: multipart/form-data; boundary="), std::string::npos);
    const auto zeta = raw.find("name=\"zeta\"");
    const auto doc = raw.find("name=\"document\"; filename=\"awb.pdf\"");
    const auto alpha = raw.find("name=\"alpha\"; filename=\"a.txt\"");
    // These must stop the test: npos is the largest value, so a missing alpha would still satisfy
    // the order check below.
    ASSERT_NE(zeta, std::string::npos);
    ASSERT_NE(doc, std::string::npos);
    ASSERT_NE(alpha, std::string::npos);
    EXPECT_LT(zeta, doc);
    EXPECT_LT(doc, alpha);
    EXPECT_NE(raw.find("%PDF-file-contents"), std::string::npos);
    EXPECT_NE(raw.find("Content-Type: application/pdf"), std::string::npos);

    // Building a part for a file that doesn't exist must succeed; the error is expected from
    // send(), since the part is created outside EXPECT_THROW.
    req.multipart = {MultipartPart::file(QStringLiteral("document"), dir.filePath(QStringLiteral("none.pdf")))};
    EXPECT_THROW(send(req), HttpError);
}

TEST(HttpClient, FollowsRedirectsUnlessTold) {
    LocalServer<> s;
    s.server.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
    s.server.Get("/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("moved", "text/plain"); });
    s.start();

    const HttpResponse r = get(s.url(QStringLiteral("/old")));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("moved"));
    // The reported address is that of the last answer, not the one asked for.
    EXPECT_EQ(r.effectiveUrl, s.url(QStringLiteral("/new")));

    HttpRequest req;
    req.url = s.url(QStringLiteral("/old"));
    req.followRedirects = false;
    const HttpResponse r2 = send(req);
    EXPECT_EQ(r2.status, 302);
    // The lookup ignores case, and the target is given as the server sent it, still relative.
    EXPECT_EQ(r2.header("location"), QByteArray("/new"));
}

TEST(HttpClient, ReceiveTimeoutEndsASilentWait) {
    LocalServer<> s;
    s.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // The handler stays silent for 4 s, beyond both the 1 s receive limit and the 3.5 s bound
        // checked at the end. Passing that bound means the client gave up by itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        res.set_content("late", "text/plain");
    });
    s.start();

    HttpRequest req;
    req.url = s.url(QStringLiteral("/slow"));
    req.timeouts.receiveMs = 1000;
    QElapsedTimer t;
    t.start();
    try {
        send(req);
        FAIL() << "no time-out";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.isTimeout());
        EXPECT_EQ(e.timeoutKind(), TimeoutKind::Receive);
        // The text has to name the phase that ran out, here the receiving of the answer.
        EXPECT_TRUE(e.message().contains(QStringLiteral("primirea raspunsului"))) << e.what();
    }
    EXPECT_LT(t.elapsed(), 3500);
}

// An answer that trickles in, one byte a second, never pauses long enough
// for the receive limit: the call's total limit ends it, with its own text.
TEST(HttpClient, TotalTimeoutEndsATricklingAnswer) {
    LocalServer<> s;
    std::atomic<bool> stop{false};
    s.server.Get("/trickle", [&stop](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&stop](size_t, httplib::DataSink& sink) {
            // A byte every 500 ms keeps the pauses well below the 1500 ms receive limit, while 30
            // of them last about 15 s, far beyond the total limit of 2500 ms.
            for (int i = 0; i < 30 && !stop; ++i) {
                // A failed write means that the client has gone, so the provider gives up at once.
                if (!sink.write("x", 1)) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            sink.done();
            return true;
        });
    });
    s.start();

    HttpRequest req;
    req.url = s.url(QStringLiteral("/trickle"));
    req.timeouts.connectMs = 1000;
    req.timeouts.sendMs = 1000;
    req.timeouts.receiveMs = 1500;
    // Chosen below the sum of the other three (3500 ms), so that it is the one to expire.
    req.timeouts.totalMs = 2500;
    QElapsedTimer t;
    t.start();
    try {
        send(req);
        // Not FAIL(), which would leave the test before stop is set and keep the handler trickling
        // to its end.
        ADD_FAILURE() << "no time-out";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.isTimeout());
        EXPECT_EQ(e.timeoutKind(), TimeoutKind::Total);
        EXPECT_EQ(e.message(), QStringLiteral("Timpul total al cererii a expirat (2500 ms) la %1: raspunsul nu s-a "
                                              "incheiat in acest timp.")
                                   .arg(req.url));
    }
    EXPECT_LT(t.elapsed(), 4500);
    // The handler sees this at its next turn, so the server needn't sit through the remaining
    // bytes.
    stop = true;

    // Without a total limit of its own a call gets its three limits back to back.
    const Timeouts e = req.timeouts.effective();
    // A total limit that is set stays as it is, even though the three others add up to more.
    EXPECT_EQ(e.totalMs, 2500);
    req.timeouts.totalMs = 0;
    EXPECT_EQ(req.timeouts.effective().totalMs, 1000 + 1000 + 1500);
    EXPECT_EQ(Timeouts::interactive().effective().totalMs, 10000 + 30000 + 30000);
}

// An answer over the size cap is dropped with its own text, whether its
// length is announced or found while reading; one within it arrives whole.
TEST(HttpClient, SizeCapDropsALongAnswer) {
    LocalServer<> s;
    // 307200 bytes: three times the first cap below and exactly the second.
    const std::string big(300 * 1024, 'b');
    s.server.Get("/announced", [&big](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/plain"); });
    // A chunked answer has no Content-Length, so the client can find out that it is too long only
    // by counting what it reads.
    s.server.Get("/chunked", [&big](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&big](size_t offset, httplib::DataSink& sink) {
            // The offset is what has been sent so far. Pieces are 16384 bytes; after 18 of them
            // 12288 bytes remain, which is why the size below goes through min.
            if (offset >= big.size()) {
                sink.done();
                return true;
            }
            return sink.write(big.data() + offset, std::min<size_t>(16 * 1024, big.size() - offset));
        });
    });
    s.start();

    for (const char* path : {"/announced", "/chunked"}) {
        HttpRequest req;
        req.url = s.url(QString::fromLatin1(path));
        // 102400 bytes, the figure that the message must quote.
        req.maxResponseBytes = 100 * 1024;
        try {
            send(req);
            ADD_FAILURE() << path << ": read whole";
        } catch (const HttpError& e) {
            EXPECT_TRUE(e.isTooLarge()) << path;
            // A caller must be able to tell an oversized answer from a slow one, so the two flags
            // exclude each other here.
            EXPECT_FALSE(e.isTimeout()) << path;
            EXPECT_EQ(e.message(), QStringLiteral("Raspunsul de la %1 depaseste 102400 octeti, cat se primeste la aceasta "
                                                  "cerere, si nu a fost citit.")
                                       .arg(req.url))
                << path;
        }
        // The cap is inclusive.
        req.maxResponseBytes = 300 * 1024;  // exactly its size: whole
        EXPECT_EQ(send(req).body.size(), qsizetype(big.size())) << path;
    }
    EXPECT_EQ(HttpRequest().maxResponseBytes, kDefaultMaxResponseBytes);
}

TEST(HttpClient, TimeoutsAreNeverInfinite) {
    // Zero and negative limits must not mean "wait for ever": effective() puts the defaults in
    // their place.
    Timeouts t;
    t.connectMs = 0;
    t.sendMs = -1;
    t.receiveMs = 0;
    const Timeouts e = t.effective();
    EXPECT_EQ(e.connectMs, kDefaultConnectTimeoutMs);
    EXPECT_EQ(e.sendMs, kDefaultSendTimeoutMs);
    EXPECT_EQ(e.receiveMs, kDefaultReceiveTimeoutMs);
}

TEST(HttpClient, RefusesBadRequestsBeforeSending) {
    // An empty address and schemes other than http and https are refused, even those libcurl
    // itself could serve, such as file.
    EXPECT_THROW(get(QString()), HttpError);
    EXPECT_THROW(get(QStringLiteral("file:///etc/passwd")), HttpError);
    EXPECT_THROW(get(QStringLiteral("ftp://127.0.0.1/x")), HttpError);
    HttpRequest req;
    req.url = QStringLiteral("http://127.0.0.1:1/");
    // The line break would end this header and start another one. setHeader() takes the value as
    // it is; the refusal comes from send().
    req.setHeader("X-Injected", "a\r\nEvil: 1");
    EXPECT_THROW(send(req), HttpError);

    // Nothing listens on a closed port: a transport error, not a time-out.
    LocalServer<> s;
    // Started and stopped just to obtain a port that was free a moment ago and on which nobody
    // listens now.
    s.start();
    const QString url = s.url(QStringLiteral("/"));
    s.stop();
    try {
        get(url);
        FAIL();
    } catch (const HttpError& e) {
        EXPECT_FALSE(e.isTimeout());
        // The code comes from libcurl, so a non-zero value shows that the transfer was tried and
        // failed there.
        EXPECT_NE(e.curlCode(), 0);
    }
}

TEST(HttpHelpers, PercentEncodingAndContentTypes) {
    // Unreserved characters pass unchanged, everything else becomes one %XX per UTF-8 byte: ș
    // gives %C8%99. A percent sign is encoded as well, so encoding twice isn't harmless. Empty
    // stays empty.
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("abcXYZ019-._~"), QStringLiteral("abcXYZ019-._~")},
        {QStringLiteral("a b&c=d"), QStringLiteral("a%20b%26c%3Dd")},
        {QStringLiteral("ș/?#+%"), QStringLiteral("%C8%99%2F%3F%23%2B%25")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncode(c.in), c.out) << c.in.toStdString();
    // Names and values are encoded separately, so the & inside "x&y" can't be taken for the one
    // that joins the pairs.
    EXPECT_EQ(buildQuery({{QStringLiteral("user"), QStringLiteral("a b")}, {QStringLiteral("p"), QStringLiteral("x&y")}}),
              QStringLiteral("user=a%20b&p=x%26y"));

    // The media type is lower-cased and trimmed and its parameters are dropped. A parameter's
    // value, below, loses its quotes but keeps its case.
    EXPECT_EQ(mediaTypeOf("Application/JSON ; charset=UTF-8"), QStringLiteral("application/json"));
    EXPECT_EQ(mediaTypeOf(""), QString());
    EXPECT_EQ(contentTypeParameter("text/xml; charset=\"ISO-8859-1\"", "charset"), QStringLiteral("ISO-8859-1"));
    // With no charset named, the three bytes are read as UTF-8 and give one character.
    EXPECT_EQ(decodeCharset("\xe2\x82\xac", QString()), QString(QChar(0x20AC)));
    EXPECT_EQ(decodeCharset("\xe9", QStringLiteral("ISO-8859-1")), QString(QChar(0xE9)));
    // The same byte is a different character in ISO-8859-1, so this fails if the named charset is
    // ignored.
    EXPECT_EQ(decodeCharset("\xba", QStringLiteral("windows-1250")), QString(QChar(0x015F)));
}

// ---- TLS -------------------------------------------------------------------------

namespace {

// Runs openssl inside dir, so the callers can pass bare file names. False covers a program that
// can't be started, one still running after 60 s, a crash and a non-zero exit code; for the last
// the error output is printed.
bool run(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000)) return false;
    if (p.exitCode() != 0) qWarning("%s", p.readAllStandardError().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A throw-away certificate authority and a server certificate it signed for 127.0.0.1.
bool makeCertificates(const QString& dir, const QString& prefix) {
    // The prefix keeps several sets of files apart in one folder.
    const QString ca = prefix + QStringLiteral("ca");
    QFile ext(dir + QStringLiteral("/") + prefix + QStringLiteral("ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly)) return false;
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    ext.close();
    // Three steps, each using files of the one before: a self-signed authority, the server's key
    // with its signing request, then the certificate signed by that authority. The && stops at the
    // first failure. Keys are written without a password, so nothing prompts for one.
    return run(dir, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                     QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                     QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"), ca + QStringLiteral(".pem"),
                     QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=kvo test CA ") + prefix,
                     QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                     QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) &&
           run(dir, {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                     QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                     prefix + QStringLiteral("server.key"), QStringLiteral("-out"), prefix + QStringLiteral("server.csr"),
                     QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
           run(dir, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), prefix + QStringLiteral("server.csr"),
                     QStringLiteral("-CA"), ca + QStringLiteral(".pem"), QStringLiteral("-CAkey"), ca + QStringLiteral(".key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), prefix + QStringLiteral("server.pem"),
                     QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), prefix + QStringLiteral("ext.cnf")});
}

// libcurl's CURLE_PEER_FAILED_VERIFICATION: the certificate (or its host name) was refused.
int tlsFailure(const QString& url) {
    // Returns libcurl's code for a failed request and 0 for one that was answered, whatever its
    // status.
    try {
        get(url);
    } catch (const HttpError& e) {
        return e.curlCode();
    }
    return 0;
}

// The bundle is set apart from any request and outlives the call, so it must be put back for the
// tests that follow. Doing it in a destructor covers an early return from a failed ASSERT too.
struct CaBundleReset {
    ~CaBundleReset() { setCaBundle(QString()); }
};

}  // namespace

TEST(HttpClient, TlsVerifiesTheCertificateAlways) {
    QTemporaryDir dir;
    ASSERT_TRUE(makeCertificates(dir.path(), QStringLiteral("a-")));
    // The second set supplies an authority that is valid in itself but didn't sign the server's
    // certificate.
    ASSERT_TRUE(makeCertificates(dir.path(), QStringLiteral("b-")));
    const std::string cert = (dir.path() + QStringLiteral("/a-server.pem")).toStdString();
    const std::string key = (dir.path() + QStringLiteral("/a-server.key")).toStdString();
    LocalServer<httplib::SSLServer> s(cert.c_str(), key.c_str());
    s.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    s.start();
    CaBundleReset reset;

    const QString url = s.url(QStringLiteral("/hello"), QStringLiteral("https"));
    // Not signed by an authority the system trusts.
    EXPECT_EQ(tlsFailure(url), 60);

    // Another test authority does not vouch for it either.
    setCaBundle(dir.path() + QStringLiteral("/b-ca.pem"));
    EXPECT_EQ(tlsFailure(url), 60);

    // Its own authority does.
    setCaBundle(dir.path() + QStringLiteral("/a-ca.pem"));
    // Same server and address as in the refused calls: the bundle is all that changed.
    const HttpResponse r = get(url);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("secure"));

    // The host name is checked too: the certificate names 127.0.0.1, not localhost.
    EXPECT_EQ(tlsFailure(s.url(QStringLiteral("/hello"), QStringLiteral("https"), QStringLiteral("localhost"))), 60);
}

// A secure request never continues in clear text; a plain one may move to
// TLS; the chain of redirects is short whatever the caller asks.
TEST(HttpClient, RedirectsKeepTlsAndStayShort) {
    QTemporaryDir dir;
    ASSERT_TRUE(makeCertificates(dir.path(), QStringLiteral("r-")));
    const std::string cert = (dir.path() + QStringLiteral("/r-server.pem")).toStdString();
    const std::string key = (dir.path() + QStringLiteral("/r-server.key")).toStdString();
    // Created before the bundle is set, so any exit from here on restores it.
    CaBundleReset reset;
    setCaBundle(dir.path() + QStringLiteral("/r-ca.pem"));

    LocalServer<> plain;
    // Counted on the server's thread and read on the test's, hence atomic.
    std::atomic<int> plainHits{0};
    plain.server.Get("/open", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("clear text", "text/plain");
    });
    // /hop/n takes n redirects to arrive: /hop/2 leads to /hop/1, then to /hop/0, which answers.
    plain.server.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int n = std::stoi(req.matches[1]);
        if (n == 0) res.set_content("arrived", "text/plain");
        else res.set_redirect("/hop/" + std::to_string(n - 1));
    });
    plain.start();

    LocalServer<httplib::SSLServer> secure(cert.c_str(), key.c_str());
    // A full address, so the redirect changes both server and scheme; the relative "/hello" of
    // /to-secure stays on https.
    const std::string plainOpen = plain.url(QStringLiteral("/open")).toStdString();
    secure.server.Get("/to-plain", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(plainOpen); });
    secure.server.Get("/to-secure", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    secure.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    secure.start();
    const std::string secureHello = secure.url(QStringLiteral("/hello"), QStringLiteral("https")).toStdString();
    // Added last because it needs the address of the secure server, which in turn needed that of
    // the plain one.
    plain.server.Get("/up", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(secureHello); });

    // https -> https: followed.
    HttpResponse r = get(secure.url(QStringLiteral("/to-secure"), QStringLiteral("https")));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("secure"));

    // https -> http: refused before anything is asked of the plain server.
    try {
        get(secure.url(QStringLiteral("/to-plain"), QStringLiteral("https")));
        // Not fatal, so the hit counter below is still checked.
        ADD_FAILURE() << "the redirect to http was followed";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Redirectionare refuzata"))) << e.message().toStdString();
    }
    // The error alone could also come after the plain server had answered; a count of zero shows
    // that it wasn't asked.
    EXPECT_EQ(plainHits.load(), 0);

    // http -> https: followed.
    r = get(plain.url(QStringLiteral("/up")));
    EXPECT_EQ(r.status, 200);
    // The scheme with its separator is 8 characters long.
    EXPECT_EQ(r.effectiveUrl.left(8), QStringLiteral("https://"));

    // Five hops are followed, six are not, even when the caller asks for more.
    EXPECT_EQ(get(plain.url(QStringLiteral("/hop/5"))).body, QByteArray("arrived"));
    HttpRequest req;
    req.url = plain.url(QStringLiteral("/hop/6"));
    // A higher wish doesn't lift the limit of five, so the sixth redirect must end in an error
    // rather than in the last 302 answer.
    req.maxRedirects = 50;
    try {
        send(req);
        ADD_FAILURE() << "six redirects were followed";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Prea multe redirectionari"))) << e.message().toStdString();
    }
}
