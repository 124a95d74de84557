#pragma once
// TfrmProcedures: the invisible procedure library of the suite (never shown).
//
// Printing through the report web service (KvoWebReport): each print method
// asks the service to render one report, writes the returned PDF into a file
// and applies a shell verb to it (pPrintOpen, usually "Open", pNrExemplare
// times; "print" prints through the system's print command). The methods
// return the text of the last failing shell call (see shellErrorText()), or
// an empty text; callers show a non-empty result to the operator. A service
// fault, a transport failure, an answer without a document (kMsgNoDocument)
// or a file that cannot be written is raised to the caller; then nothing is
// opened.
//
// printRaportDataList writes its six dates into data_list through the period
// guard of the data module (on conKvo) and holds the guard's lock until the
// service has answered, since the service reads that row; another operator's
// service print meanwhile waits (busy bar, "Renunta") or is refused, while
// reports read by the program go on beside it.
//
// Dates: the methods that the service reads as calendar days send them as
// that day at 12:00 UTC (printRaportDataList: all six; printDocNume,
// printFoaieParcurs, printDocFaraTip: dataDoc); the others send the day at
// local midnight. An invalid QDate is the suite's zero date (1899-12-30).
//
// Output files: the temporary folder + pFileName + ".pdf"; printDocNume and
// printDocNumeDuplex clean the name first (cleanFileName); printDocNumeSlv
// writes into "C:\ExpFacturi\" (a folder of that name in the home folder on
// POSIX), which it does not create; printDoc, printFoaieParcurs and
// printDocFaraTip always write "rpt.pdf" in the temporary folder.
//
// Proxies: HTTPRIO1 (seven methods) and HTTPRIOPrintDoc (printDocNume,
// printDocNumeDuplex, printDocNumeSlv). Each call points the proxy at the
// report service. Time-outs stay set on a proxy once a method set them:
// printRaportDataList and printConfInstPlata set receive to 600,000 ms,
// printRaportDoiParam send and receive to 1,200,000 ms. Until then a proxy
// uses its initial time-outs: connect 30,000 ms, send 60,000 ms, receive
// 600,000 ms.
//
// Exchange log: both proxies call HTTPRIO1BeforeExecute / HTTPRIO1AfterExecute
// around every call. They look at the address of the proxy that fired and
// store the exchange of the Tina service with
// o_genereaza_log_tina on dmKvo->pgConn, under the document key
// lclDataDoc / lclTipDoc / lclNrDoc: requests when the address contains
// "tina/plugins", responses when it contains "/tina/". Password values of
// the message's auth element are masked before the text is stored. An error
// of the logging call aborts the SOAP call.
#include "core/procedures/u_cuiLookups.h"
#include "core/screens/u_procShared.h"
#include "platform/db/result.h"
#include "platform/net/soap.h"
#include "platform/net/xml.h"

#include <QDate>
#include <QObject>
#include <QString>

class TfrmProcedures : public QObject {
    Q_OBJECT
public:
    explicit TfrmProcedures(QObject* parent = nullptr);
    ~TfrmProcedures() override;

    kvo::net::SoapClient HTTPRIO1;
    kvo::net::SoapClient HTTPRIOPrintDoc;

    // Key of the document whose exchange with Tina is being logged.
    QDate lclDataDoc;
    QString lclTipDoc;
    QString lclNrDoc;

    // ---- printing through the report web service
    QString printRaportDataList(const QDate& pDataIncep, const QDate& pDataSf, const QDate& pDataIncepFin,
                                const QDate& pDataSfFin, const QDate& pDataIncepBal, const QDate& pDataSfBal,
                                const QString& pMonedaRaportare, double pCursRaportare, const QString& pTitluRaport,
                                const QString& pWhere, const QString& pRptNume, const QString& pFileName,
                                const QString& pPrintOpen, int pNrExemplare);
    QString printRaportDoiParam(const QString& pTitluRaport, const QString& pWhere, const QString& pRptNume,
                                const QString& pFileName, const QString& pPrintOpen, int pNrExemplare);
    QString printRaportUnParam(const QString& pNrDoc, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    // pWhere is accepted and not sent.
    QString printConfInstPlata(const QDate& pData, const QString& pNumeLista, const QString& pPartener,
                               const QString& pWhere, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    QString printDocNume(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                         bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                         const QString& pPrintOpen, int pNrExemplare);
    // As printDocNume; the shell gets the parameter string "27 &l1S" (duplex
    // when the verb prints).
    QString printDocNumeDuplex(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                               bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    QString printDocNumeSlv(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                            bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                            const QString& pPrintOpen, int pNrExemplare);
    QString printDoc(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                     bool pDaNuMarcheazaListarea, const QString& pRptNume);
    QString printFoaieParcurs(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume);
    QString printDocFaraTip(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume);

    // Shared screen procedures, reachable through this form as elsewhere in
    // the suite (see core/screens/u_procShared.h).
    bool VerificareDs(kvo::db::Query& dsD) { return ::VerificareDs(dsD); }
    QString fncGetTempDirectory() { return ::fncGetTempDirectory(); }
    bool umpleComboBoxTipizate(QComboBox* pComboBox, const QString& pTipizat, bool pDaNuTipizatStrict, bool pDaNuValuta) {
        return ::umpleComboBoxTipizate(pComboBox, pTipizat, pDaNuTipizatStrict, pDaNuValuta);
    }
    bool fncPreluareFisierTabDelimited(const QString& pNumeFisier, bool pDaNuDialog, const QString& pNumeTabelaTmp,
                                       const ImportStep& pServerStep = {}, kvo::db::Connection* conn = nullptr) {
        return ::fncPreluareFisierTabDelimited(pNumeFisier, pDaNuDialog, pNumeTabelaTmp, pServerStep, conn);
    }

    // ---- Ministry of Finance fiscal-code page (u_frmProcedures_mfin.cpp, see u_cuiMfin.h)
    void CuiMfin(const QString& pCui, MfinResult& out);
    // The result page asked for directly (host + "/infocodfiscal.html?captcha=null&cod=" + code).
    void CuiMfinNew(const QString& pCui, MfinResult& out);

    // ---- Tina export (u_frmProcedures_tina.cpp)
    // Reports the collection or payment `data_doc`/`tip_doc`/`nr_doc` to Tina
    // when it settles invoices that came from Tina. Empty: exported, or
    // nothing to export (no "TinaImportDocFin" row, a document made in Tina,
    // only invoices of ours, "DI_Casa"/"DP_Casa"); otherwise the error text
    // (of the first failing call when two messages go). Every call is logged
    // in doc_web_service. Database errors are raised.
    QString docFinUpdInsTina(const QDate& data_doc, const QString& tip_doc, const QString& nr_doc);
    // The collection-side and payment-side steps (on the document opened by
    // docFinUpdInsTina).
    QString fncIncasare();
    QString fncPlati();
    // Sign of the last export: "pozitiv" or "negativ".
    const QString& semnExport() const { return sw_semn; }

    // ---- R38/R39 download (u_frmProcedures_stima.cpp)
    // Fetches the R38 and R39 reports for pDataEnd and stores their rows in
    // the work table pNumeTabelaTemp (dropped and created again), R38's
    // first. Raises when the "StimaSoft R38R39" row is missing. A name that
    // is not a plain, optionally schema-qualified identifier, a failing call,
    // an answer without the expected structure or an amount that is not a
    // number is shown to the operator and returns false; the table is then
    // as it was before (one transaction).
    bool StimaGetR38R39(const QDate& pDataEnd, const QString& pNumeTabelaTemp);
    // Inserts the rows of one raw answer into the work table (on
    // dmKvo->pgConn); raises on an unexpected structure or a bad amount.
    void TWLD_Stima_UmplereTabelaTemp(const kvo::net::XmlDocument& pXmlDoc, const QString& pNumeTabelaTemp,
                                      const QDate& pDataEnd);
    void HttprioStimaAfterExecute(const QString& MethodName, const QByteArray& SOAPResponse);
    kvo::net::SoapClient HttprioStima;
    kvo::net::XmlDocument XMLDocStimaR38;
    kvo::net::XmlDocument XMLDocStimaR39;

    // ---- short balance-sheet file (u_frmProcedures_bilant.cpp)
    // Asks the accounting-forms service for the short balance sheet of year
    // pAn and period pPerioada and writes its bytes, unchanged, to
    // pNumeFisier (through a temporary file beside it, renamed over it, so a
    // failure leaves an earlier file whole). True when written; a fault, a
    // nil answer or a file error is raised.
    bool fisierBilantScurt(int pAn, const QString& pPerioada, const QString& pNumeFisier);

    // ---- exchange-log hooks of both proxies
    // `sender`: the proxy that fired (HTTPRIO1 when null).
    void HTTPRIO1BeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest,
                               const kvo::net::SoapClient* sender = nullptr);
    void HTTPRIO1AfterExecute(const QString& MethodName, const QByteArray& SOAPResponse,
                              const kvo::net::SoapClient* sender = nullptr);

    // ---- helpers
    // Raised (std::runtime_error) by every print method when the service
    // answers without a document: nothing is written and nothing is opened.
    static inline const QString kMsgNoDocument =
        QStringLiteral("Serviciul de rapoarte nu a returnat niciun document. Nu s-a deschis nimic.");
    // The message for a shell result code up to 32 (empty above 32).
    static QString shellErrorText(int code);
    // The name without the characters < > : " / \ | ? *
    static QString cleanFileName(const QString& name);
    // Creates or truncates the file and writes the bytes unchanged; raises
    // std::runtime_error when the file cannot be written.
    static void SaveBytesToFile(const QByteArray& bytes, const QString& fileName);
    // The message text as stored in the exchange log: lines joined with CR LF
    // after each, auth passwords masked.
    static QString exchangeLogText(const QByteArray& message);
    static QString maskAuthPasswords(const QString& text);

private:
    void logTinaExchange(const QString& kind, const QByteArray& message);

    // Tina export state: the sign and the queries of the document being exported.
    QString sw_semn;
    QString tinaExportStep(bool collection);
    kvo::db::Result dsWebService;
    kvo::db::Result dsDoc, dsDocFin, dsDocFin1, dsDocFinPozitiv, dsDocFinNegativ, dsValPozitiv, dsValNegativ;
};

// The library instance, created on first use (owned by the application
// object; registry key "frmProcedures").
TfrmProcedures* frmProcedures();
