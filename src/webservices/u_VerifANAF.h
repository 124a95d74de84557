#pragma once
// VAT-payer check at the tax authority's web service.
//
// proc_VerifANAF(errMsg, response, cui) asks the service at
// kvo::vatPayerServiceUrl about one fiscal code and hands back its answer
// unchanged (the database function o_anaf_json_orm reads it):
//   - both outputs are cleared first;
//   - every non-digit of `cui` is removed; more than 10 digits set errMsg
//     "(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre.", fewer than 2
//     "(proc_VerifANAF) - Nu exista CIF pentru verificare."; nothing is sent then;
//   - otherwise one POST with Content-Type "application/json" and the UTF-8
//     body [{"cui":<number>, "data":"<yyyy-mm-dd of today>" }] (the number
//     written without leading zeros, so the body is valid JSON);
//   - an answer whose media type is application/json (any parameters, such
//     as a charset, and any letter case) is returned as text in `response`;
//     any other answer raises KvoWebReportService::Exception with
//     "EROARE - Raspuns ANAF = " followed by the answer text;
//   - transport errors (no address, unreachable, certificate, time-out) are
//     raised by the HTTP layer as kvo::net::HttpError.
// The request has its own time-outs (verifAnafTimeouts(): connect 10 s,
// send and receive 30 s), so a service that accepts and then stays silent
// ends in an HttpError instead of keeping the operator waiting.
#include "platform/net/http.h"

#include <QByteArray>
#include <QDate>
#include <QString>

kvo::net::Timeouts& verifAnafTimeouts();

void proc_VerifANAF(QString& errMsg, QString& response, const QString& cui);

// The request body for a code's digits on a date (exposed for tests).
QByteArray verifAnafRequestBody(const QString& digits, const QDate& date);
