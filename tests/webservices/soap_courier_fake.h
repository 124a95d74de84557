/*
 * Lets a test script a SOAP service and then check what the client sent. The test stores an
 * envelope per operation with reply(), usually built by answer() or fault(), and points the client
 * at hostPort(). The handler picks the stored envelope by operation name and keeps the request,
 * which the test reads back through requests() as SoapSeen values. Replies and recorded requests
 * are shared between the server's threads and the test, so one mutex guards both.
 */
#pragma once
// A fake SOAP 1.2 service on 127.0.0.1 for the courier tests: answers by
// operation (the action of the content type, its last path segment) and
// records every raw request (content type and body) in order.
#include "courier_fake.h"
#include "platform/net/xml.h"

#include <QStringList>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvo::test {

struct SoapSeen {
    std::string contentType, body;
    // Empty when the content type has no quoted action parameter. The 8 added to the index is the
    // length of action=" including the quote, so the result is the text between the two quotes.
    QString action() const {
        const QString ct = QString::fromStdString(contentType);
        const int i = ct.indexOf(QStringLiteral("action=\""));
        if (i < 0) return {};
        const int start = i + 8;
        return ct.mid(start, ct.indexOf(QLatin1Char('"'), start) - start);
    }
    // The Body's first element (the operation's wrapper).
    kvo::net::XmlNode wrapper() const {
        // Parses the recorded body again on each call; nothing is cached.
        const kvo::net::XmlDocument doc = kvo::net::XmlDocument::parse(QByteArray::fromStdString(body));
        return doc.root().firstChildElement(QStringLiteral("Body")).firstChildElement();
    }
};

class SoapFake {
public:
    SoapFake() {
        local.server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            SoapSeen s{req.get_header_value("Content-Type"), req.body};
            // Recorded before the reply is looked up, so a request for an unknown operation also
            // shows up in requests().
            seen_.push_back(s);
            const QString op = s.action().section(QLatin1Char('/'), -1);
            const auto it = replies_.find(op.toStdString());
            // An operation without a stored reply gets status 500 and a fault naming it, so a
            // forgotten reply() can be told from a scripted failure.
            if (it == replies_.end()) {
                res.status = 500;
                res.set_content(fault("operatie necunoscuta " + op.toStdString()), "application/soap+xml");
                return;
            }
            res.status = it->second.status;
            res.set_content(it->second.body, "application/soap+xml; charset=utf-8");
        });
        // Started after the route is registered, so the first request already finds its handler.
        local.start();
    }

    // The answer envelope of `op` whose response element holds `inner` (in `ns`).
    static std::string answer(const std::string& op, const std::string& inner, const std::string& ns) {
        // The text of inner goes in unescaped and must be well-formed XML. Its unprefixed elements
        // inherit ns from the response element.
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/"
               "soap-envelope\"><soap:Body><" +
               op + "Response xmlns=\"" + ns + "\">" + inner + "</" + op + "Response></soap:Body></soap:Envelope>";
    }
    static std::string fault(const std::string& reason) {
        return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
               "<soap:Text xml:lang=\"en\">" +
               reason + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
    }

    void reply(const std::string& op, const std::string& body, int status = 200) {
        std::lock_guard lock(mutex_);
        // Replaces an earlier reply for the same operation; the stored one then answers each
        // further request until it is replaced.
        replies_[op] = {body, "", status};
    }
    std::vector<SoapSeen> requests() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Forgets the requests but keeps the replies, so a test can check a second step alone.
    void clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(local.port()); }

    kvo::fake::LocalServer<> local;

private:
    std::mutex mutex_;
    std::map<std::string, FakeReply> replies_;
    std::vector<SoapSeen> seen_;
};

// Local names of an element's children, in order.
inline QStringList childNames(const kvo::net::XmlNode& e) {
    QStringList out;
    // Direct children only, with namespace prefixes left out.
    for (const kvo::net::XmlNode& c : e.childElements()) out << c.localName();
    return out;
}

}  // namespace kvo::test
