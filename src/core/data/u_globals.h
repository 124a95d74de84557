#pragma once
// Application globals: values that start-up, the menu window and the report
// builders store once and that screens of every part of the program read.
// One instance each; only the GUI thread touches them.
#include <QDateTime>
#include <QString>
#include <QVariant>

class TTraducere;

namespace kvo {

// Command line (or the compiled defaults).
extern QString serverAddress;   // 1: database server host or address
extern QString databaseName;    // 2: company database name ("kvo1")
extern QString operatorCode;    // 3: key of table emitent ("KVO")
extern QString reportPassword;  // 4: password sent to the report web service
extern QString serverPort;      // 5: database port as text ("5432")

// Operator row, read at start-up.
extern bool mayAddPartner;       // emitent.da_nu_adaugare_partener
extern bool mayChangeWorkPoint;  // emitent.da_nu_schimbare_pl
extern QVariant workPoint;       // emitent.eu_punct_lucru, null QVariant when null

// Report web service.
extern QString reportServerAddress;  // eu.jas_ip or eu.jas_ip_ext
extern QString reportScheme;         // always "http"

// Set by the menu window.
extern QString operatorLanguage;  // empty: no caption translation
extern QDateTime workingPeriodStart;
extern QDateTime workingPeriodEnd;
extern QString vatPayerServiceUrl;
extern QString currentApplication;  // "Mijloace Fixe"

extern TTraducere* formTranslator;  // created by the first screen that becomes active

// Report builders and selectors.
extern QString filterMarker;       // "(F)" after a selection dialog restricted the last report
extern QString vConditieSelectie;  // OR-condition of the last account / work-point selection

// The reader of vConditieSelectie (the trial balance) takes it: the stored
// condition is returned and cleared, so it filters only the run whose
// selector was confirmed, never a later run.
QString takeConditieSelectie();

// Nothing in this program assigns these; the screens that read them rely on
// their initial values.
extern QString operatorIp;          // empty
extern QDateTime versionDate;       // zero date-time
extern QDateTime ledgerStartDate;   // zero date-time
extern QDateTime postcalculMonth;   // zero date-time

// The zero date-time value of the suite (30 December 1899, 00:00).
QDateTime zeroDateTime();

// Puts every global back to its initial value (tests run several start-ups
// in one process). The caption translator is not deleted.
void resetGlobals();

}  // namespace kvo
