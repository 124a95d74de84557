/*
 * Checks one fiscal code with a single JSON POST and returns the answer text unparsed.
 * proc_VerifANAF() reduces the code to digits, rejects a bad length through errMsg before any
 * network use, and builds the request from verifAnafRequestBody() and verifAnafTimeouts(). Bad
 * input is reported in errMsg, while a reply of another media type is thrown.
 */
#include "webservices/u_VerifANAF.h"

#include "core/procedures/u_KvoWebReport.h"
#include "core/data/u_globals.h"
#include "platform/net/http.h"

#include <QRegularExpression>

// Expects digits only, since the number goes into the JSON unquoted. "00123" becomes 123, and
// "000" keeps its last zero.
QByteArray verifAnafRequestBody(const QString& digits, const QDate& date) {
    // The number as JSON allows it: no leading zeros (same value).
    QString number = digits;
    while (number.size() > 1 && number.startsWith(QLatin1Char('0'))) number.remove(0, 1);
    const QString body = QStringLiteral("[{\"cui\":") + number + QStringLiteral(", \"data\":\"") +
                         date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("\" }]");
    return body.toUtf8();
}

kvo::net::Timeouts& verifAnafTimeouts() {
    static kvo::net::Timeouts t = kvo::net::Timeouts::interactive();
    return t;
}

void proc_VerifANAF(QString& errMsg, QString& response, const QString& cui) {
    errMsg.clear();
    response.clear();
    const QDate today = QDate::currentDate();
    // Without Unicode properties "\D" is every character but 0-9.
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    QString digits = cui;
    digits.remove(nonDigit);
    // Leading zeros still count here, so eleven digits are refused even when their value is short.
    if (digits.size() > 10) {
        errMsg = QStringLiteral("(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre.");
        return;
    }
    if (digits.size() < 2) {
        errMsg = QStringLiteral("(proc_VerifANAF) - Nu exista CIF pentru verificare.");
        return;
    }

    kvo::net::HttpRequest req;
    req.method = "POST";
    req.url = kvo::vatPayerServiceUrl;
    req.contentType = "application/json";
    req.body = verifAnafRequestBody(digits, today);
    req.timeouts = verifAnafTimeouts();
    const kvo::net::HttpResponse reply = kvo::net::send(req);

    // The HTTP status is not consulted: an error reply in JSON is returned as well. On a throw,
    // response stays empty.
    if (reply.mediaType() != QLatin1String("application/json"))
        throw KvoWebReportService::Exception(QStringLiteral("EROARE - Raspuns ANAF = ") + reply.text());
    response = reply.text();
}
