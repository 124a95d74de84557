/*
 * Answers SOAP report requests over HTTP with replies that the caller can steer. Each post goes
 * through handle(), which reads the operation and report name from the XML, runs the hook, reads
 * the period row, records and logs the request, waits if told to, and then replies with a version
 * text, a nil result, a base64 PDF or a fault. Settings and recorded requests share one mutex,
 * because setters may run while the server's threads are answering. handle() copies what it needs
 * under the lock and does the slow work without it.
 */
#include "fake_report_service.h"

#include "fake_pdf.h"
#include "platform/net/json.h"
#include "platform/net/xml.h"

#include <httplib.h>
#include <libpq-fe.h>

#include <QDateTime>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace kvo::fake {

namespace {

const char* kPath = "/JavaReportService/KvoWebReportService";
const QString kEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

const QStringList kByteOperations = {
    QStringLiteral("printDocFaraTip"),    QStringLiteral("printConfInstPlata"),     QStringLiteral("printDoc"),
    QStringLiteral("printFoaieParcurs"),  QStringLiteral("printRaportUnParam"),     QStringLiteral("printRaportDoiParam"),
    QStringLiteral("printRaportDataList"), QStringLiteral("printRaportDataListOLD"), QStringLiteral("printSalRaportFaraParam"),
};

// Escapes quotes as well as <, > and &, so the result fits both element text and the double-quoted
// xmlns attribute.
QString esc(const QString& s) { return s.toHtmlEscaped(); }

QByteArray envelope(const QString& inner) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>") +
            inner + QStringLiteral("</S:Body></S:Envelope>"))
        .toUtf8();
}

// An empty faultString means that the message is also used as the faultstring.
QByteArray faultEnvelope(const QString& ns, const QString& message, const QString& faultString, bool withDetail) {
    QString inner = QStringLiteral("<S:Fault><faultcode>S:Server</faultcode><faultstring>%1</faultstring>")
                        .arg(esc(faultString.isEmpty() ? message : faultString));
    // Both values go in through one arg() call, so a "%2" inside the namespace is not mistaken for
    // the place of the message.
    if (withDetail)
        inner += QStringLiteral("<detail><ns2:Exception xmlns:ns2=\"%1\"><message>%2</message></ns2:Exception></detail>")
                     .arg(esc(ns), esc(message));
    inner += QStringLiteral("</S:Fault>");
    return envelope(inner);
}

// The period row as a service reads it: its own short-lived connection.
QString readPeriodRow(const std::string& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    QString text;
    if (PQstatus(conn) != CONNECTION_OK) {
        text = QStringLiteral("error: ") + QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    } else {
        // concat_ws skips nulls, so each column is coalesced to '' to keep its position: a null
        // second column gives "a,,c" and not "a,c".
        PGresult* res = PQexec(conn,
                               "select concat_ws(',', coalesce(data_incep::text, ''), coalesce(data_sf::text, ''), "
                               "coalesce(data_incep_f::text, ''), coalesce(data_sf_f::text, ''), "
                               "coalesce(data_incep_bal::text, ''), coalesce(data_sf_bal::text, ''), "
                               "coalesce(moneda_raportare, ''), coalesce(curs_raportare::text, '')) from data_list");
        // Exactly one row is expected. With none or several the query itself has succeeded, so the
        // text is "error: " with no message after it.
        if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1)
            text = QString::fromUtf8(PQgetvalue(res, 0, 0));
        else
            text = QStringLiteral("error: ") + QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        PQclear(res);
    }
    // libpq needs PQfinish even after a failed connection, so both branches end here.
    PQfinish(conn);
    return text;
}

}  // namespace

struct FakeReportService::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    QString host;

    // Guards the fields below it. The ones above belong to start() and stop() and are used without
    // the lock.
    mutable std::mutex mutex;
    QList<RecordedRequest> requests;
    bool fault = false;
    QString faultMessage, faultString;
    bool faultDetail = true;
    bool nil = false;
    int delayMs = 0;
    QByteArray pdf;
    std::FILE* log = nullptr;
    std::string periodSource;
    std::function<void(const RecordedRequest&)> hook;

    void handle(const httplib::Request& req, httplib::Response& res);
};

void FakeReportService::Impl::handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = QString::fromStdString(req.method);
    r.target = QString::fromStdString(req.target);
    r.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
    r.hasSoapAction = req.has_header("SOAPAction");
    r.soapAction = QByteArray::fromStdString(req.get_header_value("SOAPAction"));
    r.body = QByteArray::fromStdString(req.body);

    QString parseError;
    try {
        const auto doc = kvo::net::XmlDocument::parse(r.body);
        const auto body = doc.root().firstChildElementNS(kEnv, QStringLiteral("Body"));
        const auto op = body.firstChildElement();
        r.operation = op.localName();
        r.operationNamespace = op.namespaceUri();
        r.reportName = op.firstChildElement(QStringLiteral("accessPoint")).firstChildElement(QStringLiteral("reportName")).text();
    } catch (const std::exception& e) {
        // The error is kept rather than answered at once, so that a malformed request is still
        // recorded and logged.
        parseError = QString::fromUtf8(e.what());
    }

    std::string periodConninfo;
    std::function<void(const RecordedRequest&)> requestHook;
    {
        // The hook is copied and then called after the lock is released; if it ran under the lock,
        // a hook that calls a setter or requests() would deadlock.
        std::lock_guard lock(mutex);
        periodConninfo = periodSource;
        requestHook = hook;
    }
    // The hook comes before the period read, so the recorded row can show what the hook changed in
    // the database.
    if (requestHook) requestHook(r);
    if (!periodConninfo.empty()) r.periodRow = readPeriodRow(periodConninfo);

    bool answerFault, answerNil;
    QString fMessage, fString;
    bool fDetail;
    QByteArray pdfBytes;
    int delay;
    std::FILE* logStream;
    {
        // The settings are copied only after the hook has run, so a setFault() made in the hook
        // already applies to this request. Recording comes before the delay, so a client that
        // times out still leaves its request in the list.
        std::lock_guard lock(mutex);
        requests.append(r);
        answerFault = fault;
        fMessage = faultMessage;
        fString = faultString;
        fDetail = faultDetail;
        answerNil = nil;
        pdfBytes = pdf;
        delay = delayMs;
        logStream = log;
    }
    if (logStream) {
        kvo::net::Json line;
        line["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        line["method"] = r.method.toStdString();
        line["target"] = r.target.toStdString();
        line["contentType"] = r.contentType.toStdString();
        line["soapAction"] = r.soapAction.toStdString();
        line["operation"] = r.operation.toStdString();
        line["reportName"] = r.reportName.toStdString();
        line["body"] = QString::fromUtf8(r.body).toStdString();
        const QByteArray text = kvo::net::toJsonBytes(line) + "\n";
        // Locked again so that lines of parallel requests do not mix; the flush lets a reader see
        // each line at once.
        std::lock_guard lock(mutex);
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), logStream);
        std::fflush(logStream);
    }
    // Sleeps without the lock, so setters and other requests are not held up.
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));

    const QString ns = r.operationNamespace;
    // Checked first, as a request that could not be parsed gives no operation or namespace to
    // answer with; hence no detail element.
    if (!parseError.isEmpty()) {
        res.status = 500;
        res.set_content(faultEnvelope(ns, QStringLiteral("Cerere SOAP nevalida: ") + parseError, {}, false).toStdString(),
                        "text/xml; charset=utf-8");
        return;
    }
    // The prefix is six characters long: "FAULT:no data" answers with the message "no data", in
    // place of any message given to setFault().
    if (r.reportName.startsWith(QLatin1String("FAULT:"))) {
        answerFault = true;
        fMessage = r.reportName.mid(6);
        fString.clear();
        fDetail = true;
    }
    if (r.reportName == QLatin1String("NIL")) answerNil = true;
    const bool isVersion = r.operation == QLatin1String("version");
    // Comes last, so an unknown operation replaces the message of any fault chosen above.
    if (!isVersion && !kByteOperations.contains(r.operation)) {
        answerFault = true;
        fMessage = QStringLiteral("Operatie necunoscuta: ") + r.operation;
        fString.clear();
        fDetail = true;
    }
    // Tested before the nil result, so a fault wins when both are set. SOAP 1.1 over HTTP requires
    // status 500 for faults.
    if (answerFault) {
        res.status = 500;
        res.set_content(faultEnvelope(ns, fMessage, fString, fDetail).toStdString(), "text/xml; charset=utf-8");
        return;
    }
    // The operation needs no escaping here: it is either version or a name from the fixed list.
    QString inner = QStringLiteral("<ns2:%1Response xmlns:ns2=\"%2\">").arg(r.operation, esc(ns));
    // version answers its text even when a nil result is set.
    if (isVersion) {
        inner += QStringLiteral("<return>fake-report-service 1</return>");
    } else if (answerNil) {
        inner += QStringLiteral("<return xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>");
    } else {
        if (pdfBytes.isEmpty()) pdfBytes = pdfFor(r.operation, r.reportName);
        inner += QStringLiteral("<return>") + QString::fromLatin1(pdfBytes.toBase64()) + QStringLiteral("</return>");
    }
    inner += QStringLiteral("</ns2:%1Response>").arg(r.operation);
    res.status = 200;
    res.set_content(envelope(inner).toStdString(), "text/xml; charset=utf-8");
}

FakeReportService::FakeReportService() : d(std::make_unique<Impl>()) {
    d->server.Post(kPath, [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res); });
}

// The thread must be joined before Impl goes, because destroying a joinable std::thread ends the
// program.
FakeReportService::~FakeReportService() { stop(); }

int FakeReportService::start(int port, const QString& host) {
    // Makes a second start() a restart; assigning to a thread that is still joinable would end the
    // program.
    stop();
    const std::string h = host.toStdString();
    int bound = 0;
    if (port == 0) {
        bound = d->server.bind_to_any_port(h);
    } else {
        // The bool is turned into a port or -1, so one check below covers both ways of binding.
        bound = d->server.bind_to_port(h, port) ? port : -1;
    }
    if (bound <= 0)
        throw std::runtime_error("fake report service: cannot listen on " + h + ":" + std::to_string(port));
    d->port = bound;
    d->host = host;
    // The port is bound before the thread starts, so a failure reaches the caller as an exception
    // and no thread is left behind.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // Waits at most 500 times 2 ms, about one second, for the server to run, then returns in
    // either case.
    for (int i = 0; i < 500 && !d->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return bound;
}

void FakeReportService::stop() {
    // Does nothing before start() or on a repeated call. The server is stopped first, since join()
    // waits for its listening loop to end.
    if (d->thread.joinable()) {
        d->server.stop();
        d->thread.join();
    }
}

int FakeReportService::port() const { return d->port; }

QString FakeReportService::hostAndPort() const { return QStringLiteral("%1:%2").arg(d->host).arg(d->port); }

void FakeReportService::setFault(const QString& message, const QString& faultString, bool withDetail) {
    std::lock_guard lock(d->mutex);
    d->fault = true;
    d->faultMessage = message;
    d->faultString = faultString;
    d->faultDetail = withDetail;
}

// The old texts stay stored but have no effect while the flag is off.
void FakeReportService::clearFault() {
    std::lock_guard lock(d->mutex);
    d->fault = false;
}

void FakeReportService::setNilResult(bool nil) {
    std::lock_guard lock(d->mutex);
    d->nil = nil;
}

void FakeReportService::setDelayMs(int ms) {
    std::lock_guard lock(d->mutex);
    d->delayMs = ms;
}

void FakeReportService::setPdf(const QByteArray& bytes) {
    std::lock_guard lock(d->mutex);
    d->pdf = bytes;
}

// The output depends only on the two names, so a test can call this to get the very bytes that
// handle() encodes by default.
QByteArray FakeReportService::pdfFor(const QString& operation, const QString& reportName) {
    return makeSimplePdf({QStringLiteral("Fake report service"), QStringLiteral("Operation: ") + operation,
                          QStringLiteral("Report: ") + reportName});
}

void FakeReportService::setPeriodSource(const std::string& conninfo) {
    std::lock_guard lock(d->mutex);
    d->periodSource = conninfo;
}

void FakeReportService::setRequestHook(std::function<void(const RecordedRequest&)> hook) {
    std::lock_guard lock(d->mutex);
    d->hook = std::move(hook);
}

// Returns a snapshot; requests that arrive later do not show up in it.
QList<RecordedRequest> FakeReportService::requests() const {
    std::lock_guard lock(d->mutex);
    return d->requests;
}

void FakeReportService::clearRequests() {
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

// A request that has already copied the old stream still writes to it, so call stop() before
// closing the stream.
void FakeReportService::setLogStream(std::FILE* stream) {
    std::lock_guard lock(d->mutex);
    d->log = stream;
}

}  // namespace kvo::fake
