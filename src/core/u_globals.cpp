/*
 * Defines the process-wide values of namespace kvo: the flags start false, the report scheme as
 * http and three of the dates at the zero date.
 */
#include "core/u_globals.h"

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

// Day zero of OLE automation dates, serving as the start value of dates not yet set.
QDateTime zeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

QString operatorIp;
QDateTime versionDate = zeroDateTime();
QDateTime ledgerStartDate = zeroDateTime();
QDateTime postcalculMonth = zeroDateTime();

}  // namespace kvo
