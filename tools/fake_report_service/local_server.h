#pragma once
// A cpp-httplib server (plain or TLS) on a free loopback port, served from a
// thread of its own for the lifetime of the object. Tests put their own
// routes on `server` before start().
//
//   kvo::fake::LocalServer<> s;
//   s.server.Post("/x", [](const httplib::Request&, httplib::Response& res) { ... });
//   s.start();
//   kvo::net::post(s.url("/x"), ...);
#include <httplib.h>

#include <QString>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace kvo::fake {

template <class Server = httplib::Server>
class LocalServer {
public:
    template <class... Args>
    explicit LocalServer(Args&&... args) : server(std::forward<Args>(args)...) {}
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    Server server;

    int start(const char* host = "127.0.0.1") {
        if (!server.is_valid()) throw std::runtime_error("local server: invalid (certificate or key?)");
        port_ = server.bind_to_any_port(host);
        if (port_ <= 0) throw std::runtime_error("local server: cannot bind");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return port_;
    }

    void stop() {
        if (thread_.joinable()) {
            server.stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    QString url(const QString& path = {}, const QString& scheme = QStringLiteral("http"),
                const QString& host = QStringLiteral("127.0.0.1")) const {
        return QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(port_).arg(path);
    }

private:
    std::thread thread_;
    int port_ = 0;
};

}  // namespace kvo::fake
