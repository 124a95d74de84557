/*
 * Holds the program's shared values, which other code reads and writes directly, without a lock.
 * The starting values stand twice, in the definitions and in resetGlobals(), so a change to one
 * must be made in the other too.
 */
#include "core/data/u_globals.h"

namespace kvo {

QString serverAddress;
QString databaseName;
QString operatorCode;
QString reportPassword;
QString serverPort;

bool mayAddPartner = false;
bool mayChangeWorkPoint = false;
QVariant workPoint;

QString reportServerAddress;
QString reportScheme = QStringLiteral("http");

QString operatorLanguage;
QDateTime workingPeriodStart;
QDateTime workingPeriodEnd;
QString vatPayerServiceUrl;
QString currentApplication;

TTraducere* formTranslator = nullptr;

QString filterMarker;
QString vConditieSelectie;

QString takeConditieSelectie() {
    // Copied before the clear, so a second call with no new selection in between returns an empty
    // string.
    QString condition = vConditieSelectie;
    vConditieSelectie.clear();
    return condition;
}

// A valid date-time, unlike the default QDateTime() of workingPeriodStart, so isValid() does not
// mark it as unset.
QDateTime zeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

QString operatorIp;
QDateTime versionDate = zeroDateTime();
QDateTime ledgerStartDate = zeroDateTime();
QDateTime postcalculMonth = zeroDateTime();

void resetGlobals() {
    serverAddress.clear();
    databaseName.clear();
    operatorCode.clear();
    reportPassword.clear();
    serverPort.clear();
    mayAddPartner = false;
    mayChangeWorkPoint = false;
    workPoint = QVariant();
    reportServerAddress.clear();
    // Set rather than cleared, because its starting value is not empty.
    reportScheme = QStringLiteral("http");
    operatorLanguage.clear();
    workingPeriodStart = QDateTime();
    workingPeriodEnd = QDateTime();
    vatPayerServiceUrl.clear();
    currentApplication.clear();
    filterMarker.clear();
    vConditieSelectie.clear();
    operatorIp.clear();
    versionDate = zeroDateTime();
    ledgerStartDate = zeroDateTime();
    postcalculMonth = zeroDateTime();
}

}  // namespace kvo
