#pragma once
// Fake of the suite's report web service (KvoWebReport), for tests and the demo.
//
// Listens on a loopback address and answers SOAP 1.1 document/literal posts to
// "/JavaReportService/KvoWebReportService" (any query, "?WSDL" included):
//   - the nine byte-array operations (printDocFaraTip, printConfInstPlata,
//     printDoc, printFoaieParcurs, printRaportUnParam, printRaportDoiParam,
//     printRaportDataList, printRaportDataListOLD, printSalRaportFaraParam)
//     answer <return> with a small real PDF (base64) naming the operation and
//     the report;
//   - version answers "fake-report-service 1";
//   - anything else answers a fault.
// The answer uses the namespace of the request's operation element.
//
// On demand: setFault() makes every answer a fault (detail element
// Exception/message, and a faultstring), setNilResult() answers
// <return xsi:nil="true"/>, setDelayMs() waits before answering (time-out
// tests). Per request: a reportName beginning "FAULT:" answers a fault with
// the rest as message, and the reportName "NIL" a nil result (so the demo can
// ask for both without an API).
//
// Like the real service, it can read the report-period row data_list of the
// company database through a connection of its own: with setPeriodSource()
// each request records the row as the service saw it while answering
// (RecordedRequest::periodRow). setRequestHook() runs a function on the
// service's thread before that read and before the answer (tests act there
// "while the service is working").
//
// Every request is recorded (requests()) and, when a log sink is set, written
// to it as one JSON line.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace kvo::fake {

struct RecordedRequest {
    QString method;
    QString target;        // path and query as requested
    QByteArray contentType;
    QByteArray soapAction;
    bool hasSoapAction = false;
    QByteArray body;
    QString operation;     // local name of the Body's first element
    QString operationNamespace;
    QString reportName;    // accessPoint/reportName, when present
    // With a period source: data_incep, data_sf, data_incep_f, data_sf_f,
    // data_incep_bal, data_sf_bal, moneda_raportare, curs_raportare joined
    // with ',' (null as empty), or "error: <message>" when the read failed.
    QString periodRow;
};

class FakeReportService {
public:
    FakeReportService();
    ~FakeReportService();
    FakeReportService(const FakeReportService&) = delete;
    FakeReportService& operator=(const FakeReportService&) = delete;

    // Starts listening (port 0: a free port); returns the port. Throws
    // std::runtime_error when the address cannot be bound.
    int start(int port = 0, const QString& host = QStringLiteral("127.0.0.1"));
    void stop();
    int port() const;
    // "127.0.0.1:port": the form of the company's report-server address.
    QString hostAndPort() const;

    // Behaviour (thread-safe; takes effect for the next request).
    void setFault(const QString& message, const QString& faultString = {}, bool withDetail = true);
    void clearFault();
    void setNilResult(bool nil);
    void setDelayMs(int ms);
    // Answer bytes instead of the generated PDF (empty: the generated PDF).
    void setPdf(const QByteArray& bytes);
    // The PDF answered for an operation and report.
    static QByteArray pdfFor(const QString& operation, const QString& reportName);

    // libpq connection string of the company database whose data_list each
    // request reads (empty: none).
    void setPeriodSource(const std::string& conninfo);
    // Run on the service's thread for every request, before the period read
    // and the answer (empty: none).
    void setRequestHook(std::function<void(const RecordedRequest&)> hook);

    QList<RecordedRequest> requests() const;
    void clearRequests();
    // One JSON line per request (nullptr: none). The stream is not closed here.
    void setLogStream(std::FILE* stream);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvo::fake
