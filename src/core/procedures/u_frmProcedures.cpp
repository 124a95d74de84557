/*
 * Prints reports by asking the report service for a document, saving it and passing the file to
 * the shell, and logs SOAP exchanges with Tina addresses in the database. A print method fills a
 * message, fetches the bytes through HTTPRIO1 or HTTPRIOPrintDoc and ends in saveAndOpen. The
 * returned text is the shell's error, empty on success, while service and file failures arrive as
 * exceptions. The proxies are shared state: a time-out set by one print stays in force for later
 * ones on the same proxy. Their hooks see the raw messages and log them only when the address
 * matches.
 */
#include "core/procedures/u_frmProcedures.h"

#include "core/procedures/u_KvoWebReport.h"
#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/os/encoding.h"
#include "platform/os/folders.h"
#include "platform/os/shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <stdexcept>

using namespace KvoWebReportService;

KVO_REGISTER_OBJECT(TfrmProcedures, frmProcedures);

namespace {

const QString kDuplexParams = QStringLiteral("27 &l1S");
// Starting values in milliseconds: 30 seconds to connect, 60 seconds to send, 10 minutes to
// receive. Some print methods set others on HTTPRIO1 later.
constexpr int kInitialConnectMs = 30000;
constexpr int kInitialSendMs = 60000;
constexpr int kInitialReceiveMs = 600000;

// An unset date becomes 30 December 1899, day zero of the Delphi and OLE Automation calendar, so
// the message still holds a valid date.
QDate orZeroDate(const QDate& d) { return d.isValid() ? d : QDate(1899, 12, 30); }

// The day at 12:00 UTC, so that the service reads the same calendar day in
// any time zone.
QDateTime noonUtc(const QDate& d) { return QDateTime(orZeroDate(d), QTime(12, 0), QTimeZone::utc()); }

// The day at local midnight (with its offset on the wire).
QDateTime localMidnight(const QDate& d) { return QDateTime(orZeroDate(d), QTime(0, 0), Qt::LocalTime); }

// Reads the globals on each call, so a change of operator, password or database counts from the
// next print.
accessClass makeAccess(const QString& reportName) {
    accessClass a;
    a.user = kvo::operatorCode;
    a.password = kvo::reportPassword;
    a.dataBase = kvo::databaseName;
    // Must agree with the ".pdf" ending given to the saved files, because the shell chooses the
    // program by that ending.
    a.fileType = QStringLiteral("pdf");
    a.reportName = reportName;
    return a;
}

// Assigns all four fields, so all four are written, even an empty text or a false flag.
parametersClass makeDocParams(const QDateTime& dataDoc, const QString& tipDoc, const QString& nrDoc, bool marcheaza) {
    parametersClass p;
    p.dataDoc = dataDoc;
    p.tipDoc = tipDoc;
    p.nrDoc = nrDoc;
    p.marcheazaListare = marcheaza;
    return p;
}

// No separator is added, so the directory text must already end with one. The same name gives the
// same path, and a later print replaces the earlier file.
QString tempFile(const QString& name) { return kvo::os::tempDirectory() + name + QStringLiteral(".pdf"); }

// The report service through `proxy`, pointed at the service's address.
KvoWebReport reportService(kvo::net::SoapClient& proxy) {
    // Set for every request, which replaces any other address the shared proxy was last given. The
    // object returned refers to the proxy and does not own it.
    proxy.setAddress(endpointAddress());
    return KvoWebReport(proxy);
}

// printDoc of the service: one named document.
QByteArray fetchDoc(kvo::net::SoapClient& proxy, const QDateTime& dataDoc, const QString& tipDoc, const QString& nrDoc,
                    bool marcheaza, const QString& rptNume) {
    return reportService(proxy).printDoc(makeAccess(rptNume), makeDocParams(dataDoc, tipDoc, nrDoc, marcheaza));
}

// An operation whose message holds only the document's date (at noon) and number.
using DatedOperation = QByteArray (KvoWebReport::*)(const accessClass&, const parametersClass&);
// The operation comes as a pointer to a KvoWebReport member, so printFoaieParcurs and
// printDocFaraTip share one way of filling the message.
QByteArray fetchDated(kvo::net::SoapClient& proxy, DatedOperation operation, const QDate& dataDoc,
                      const QString& nrDoc, const QString& rptNume) {
    // The document type and the listing flag stay unassigned here and are therefore absent from
    // the request, which is different from sending them empty.
    parametersClass params;
    // For 5 March the service gets 12:00 UTC on 5 March, which at UTC+2 reads as 14:00 on the same
    // day.
    params.dataDoc = noonUtc(dataDoc);
    params.nrDoc = nrDoc;
    KvoWebReport service = reportService(proxy);
    return (service.*operation)(makeAccess(rptNume), params);
}

// Applies the verb `copies` times; the text of the last failure.
QString openFile(const QString& file, const QString& verb, const QString& params, int copies) {
    // A later success does not clear an earlier error: if only the second of three copies fails,
    // its text is returned. With a count of zero or less nothing is opened and the text is empty.
    QString result;
    for (int i = 0; i < copies; ++i) {
        const int code = kvo::os::shellOpen(file, verb, params);
        // The shell call follows the ShellExecute convention: a value above 32 means success, 32
        // or less is an error code.
        if (code <= 32) result = TfrmProcedures::shellErrorText(code);
    }
    return result;
}

// Writes the document, then opens it; a write error is raised and nothing is
// opened. An answer without a document is raised as well: no empty file is
// written or handed to the shell.
QString saveAndOpen(const QByteArray& pdf, const QString& file, const QString& verb, int copies,
                    const QString& params = {}) {
    if (pdf.isEmpty()) throw std::runtime_error(TfrmProcedures::kMsgNoDocument.toStdString());
    // Flushes and closes the file before the shell gets its path, so the program that opens it
    // finds the whole document.
    TfrmProcedures::SaveBytesToFile(pdf, file);
    return openFile(file, verb, params, copies);
}

}  // namespace

// Gives both report proxies the same binding, time-outs and hooks. Each hook captures its own
// proxy and passes it on as sender, so the handlers judge the address of the proxy that fired. The
// hooks also hold this object's pointer, so it must be alive while a call runs.
TfrmProcedures::TfrmProcedures(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("frmProcedures"));
    for (kvo::net::SoapClient* proxy : {&HTTPRIO1, &HTTPRIOPrintDoc}) {
        proxy->setBinding(binding());
        proxy->setConnectTimeout(kInitialConnectMs);
        proxy->setSendTimeout(kInitialSendMs);
        proxy->setReceiveTimeout(kInitialReceiveMs);
        proxy->onBeforeExecute = [this, proxy](const QString& op, const QByteArray& text) {
            HTTPRIO1BeforeExecute(op, text, proxy);
        };
        proxy->onAfterExecute = [this, proxy](const QString& op, const QByteArray& text) {
            HTTPRIO1AfterExecute(op, text, proxy);
        };
    }
    // This proxy gets only the hook for the answer here, with no binding or time-outs.
    HttprioStima.onAfterExecute = [this](const QString& op, const QByteArray& text) { HttprioStimaAfterExecute(op, text); };
}

TfrmProcedures::~TfrmProcedures() = default;

// ---- helpers ---------------------------------------------------------------------

QString TfrmProcedures::shellErrorText(int code) {
    switch (code) {
    case 0: return QStringLiteral("Insuficienta memorie sau insuficiente resurse pentru executarea operatiei");
    case 2: return QStringLiteral("Fisierul solicitat nu a fost transmis sau nu a fost salvat pe hard sau");
    case 3: return QStringLiteral("Calea specificata pentru a gasi fisierul nu exista");
    case 5: return QStringLiteral("Accesul la fisier nu este permis");
    case 8: return QStringLiteral("Memorie insuficienta pentru completarea operatiei solicitate");
    case 11: return QStringLiteral("Executabilul asociat tipului de raport solicitat nu exista");
    case 26: return QStringLiteral("Fisierul nu este partajabil intre aplicatii sau utilizatori");
    case 27: return QStringLiteral("Asocierea intre fisier si utilitarul ce il deschide este eronata sau incompleta");
    case 28: return QStringLiteral("Tranzactia DDE esuata pentru ca timpul in care trebuia sa se desfasoare a expirat");
    case 29: return QStringLiteral("Tranzactia DDE a esuat.");
    case 30: return QStringLiteral("Tranzactia DDE nu poate fi completata sau este in curs de desfasurare o alta tranzactie");
    case 31:
        return QStringLiteral("Nu exista nici o aplicatie asociata acestui tip de fisier") + QLatin1Char('\r') +
               QStringLiteral("Aceasta eroare poate aparea si daca incercati sa tipariti un fisier ce nu este tiparibil");
    case 32: return QStringLiteral("DLL-ul asociat utilitarului nu exista");
    default: break;
    }
    // Empty text is the sign of success, so this test must precede the general message: 33 gives
    // an empty text, while an unlisted 6 gives the message with code 6.
    if (code > 32) return {};
    // Any other failure code is still a failure: say so rather than report success.
    return QStringLiteral("Fisierul nu a putut fi deschis (cod de eroare %1)").arg(code);
}

// Drops the characters Windows forbids in file names, so "FV/12:3" becomes "FV123". Slashes and
// the drive colon go too, so pass a bare name and add the folder afterwards. Names that differ
// only in these characters end up the same.
QString TfrmProcedures::cleanFileName(const QString& name) {
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*]"));
    QString s = name;
    s.remove(forbidden);
    return s;
}

// Opening truncates the file, so its former content is gone even when the write then fails. Each
// failing step raises a runtime_error with the file's name and the system's text.
void TfrmProcedures::SaveBytesToFile(const QByteArray& bytes, const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Fisierul %1 nu poate fi creat: %2").arg(fileName, f.errorString()).toStdString());
    // A short write counts as a failure as well, not only the -1 that write() returns on error.
    if (f.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(fileName, f.errorString()).toStdString());
    // write() may only fill the buffer, so a full disk can first show up here. It is tested before
    // close(), which returns no result.
    if (!f.flush())
        throw std::runtime_error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(fileName, f.errorString()).toStdString());
    f.close();
}

// ---- print methods -----------------------------------------------------------------

QString TfrmProcedures::printRaportDataList(const QDate& pDataIncep, const QDate& pDataSf, const QDate& pDataIncepFin,
                                            const QDate& pDataSfFin, const QDate& pDataIncepBal, const QDate& pDataSfBal,
                                            const QString& pMonedaRaportare, double pCursRaportare,
                                            const QString& pTitluRaport, const QString& pWhere, const QString& pRptNume,
                                            const QString& pFileName, const QString& pPrintOpen, int pNrExemplare) {
    paramDataList params;
    params.dataIncep = noonUtc(pDataIncep);
    params.dataSf = noonUtc(pDataSf);
    params.dataIncepFin = noonUtc(pDataIncepFin);
    params.dataSfFin = noonUtc(pDataSfFin);
    params.dataIncepBal = noonUtc(pDataIncepBal);
    params.dataSfBal = noonUtc(pDataSfBal);
    params.monedaRaportare = pMonedaRaportare;
    params.cursRaportare = pCursRaportare;
    params.titluRaport = pTitluRaport;
    params.whereClause = pWhere;
    // Sets ten minutes again, since printRaportDoiParam may have left twenty on the shared proxy.
    HTTPRIO1.setReceiveTimeout(600000);
    // The service reads the period row through its own connection: the row
    // holds these dates, and no other operator changes it, until it answers.
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Modulul de date nu este creat."));
    QByteArray pdf;
    // The request runs inside the callback, so the guard covers the whole time the service is
    // working. The bytes are kept in a variable outside it, and saving and opening follow after
    // the guard has returned, so a slow viewer does not hold up other operators. PeriodDates is
    // filled by position, so the order of the six dates matters.
    dmKvo->periodGuard().writeForService(
        dmKvo->conKvo,
        kvo::PeriodDates{pDataIncep, pDataSf, pDataIncepFin, pDataSfFin, pDataIncepBal, pDataSfBal},
        [&] { pdf = reportService(HTTPRIO1).printRaportDataList(makeAccess(pRptNume), params); });
    return saveAndOpen(pdf, tempFile(pFileName), pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printRaportDoiParam(const QString& pTitluRaport, const QString& pWhere, const QString& pRptNume,
                                            const QString& pFileName, const QString& pPrintOpen, int pNrExemplare) {
    // Twenty minutes each way, in place of the one minute for sending and ten for receiving set at
    // construction.
    HTTPRIO1.setSendTimeout(1200000);
    HTTPRIO1.setReceiveTimeout(1200000);
    const QByteArray pdf = reportService(HTTPRIO1).printRaportDoiParam(makeAccess(pRptNume), pTitluRaport, pWhere);
    return saveAndOpen(pdf, tempFile(pFileName), pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printRaportUnParam(const QString& pNrDoc, const QString& pRptNume, const QString& pFileName,
                                           const QString& pPrintOpen, int pNrExemplare) {
    // Only the number is assigned, so it is the only field of this message on the wire. No
    // time-out is set either; the call runs with those HTTPRIO1 has at the moment.
    parametersClass params;
    params.nrDoc = pNrDoc;
    const QByteArray pdf = reportService(HTTPRIO1).printRaportUnParam(makeAccess(pRptNume), params);
    return saveAndOpen(pdf, tempFile(pFileName), pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printConfInstPlata(const QDate& pData, const QString& pNumeLista, const QString& pPartener,
                                           const QString& /*pWhere*/, const QString& pRptNume, const QString& pFileName,
                                           const QString& pPrintOpen, int pNrExemplare) {
    parametersClassListaDocCuData params;
    // Sent as local midnight with its offset, not as noon UTC: at UTC+3, 5 July goes out as 00:00
    // on 5 July, +03:00.
    params.dataList = localMidnight(pData);
    params.numeLista = pNumeLista;
    params.partener = pPartener;
    HTTPRIO1.setReceiveTimeout(600000);
    const QByteArray pdf = reportService(HTTPRIO1).printConfInstPlata(makeAccess(pRptNume), params);
    return saveAndOpen(pdf, tempFile(pFileName), pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printDocNume(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                     bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                                     const QString& pPrintOpen, int pNrExemplare) {
    // Goes through HTTPRIOPrintDoc, so the time-outs that report methods set on HTTPRIO1 have no
    // effect here. The file name is cleaned because a name built from a document number may hold a
    // slash.
    const QByteArray pdf =
        fetchDoc(HTTPRIOPrintDoc, noonUtc(pDataDoc), pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume);
    return saveAndOpen(pdf, tempFile(cleanFileName(pFileName)), pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printDocNumeDuplex(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                           bool pDaNuMarcheazaListarea, const QString& pRptNume,
                                           const QString& pFileName, const QString& pPrintOpen, int pNrExemplare) {
    // Differs from printDocNume in two points: the date is local midnight, and kDuplexParams goes
    // to the shell with the file.
    const QByteArray pdf =
        fetchDoc(HTTPRIOPrintDoc, localMidnight(pDataDoc), pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume);
    return saveAndOpen(pdf, tempFile(cleanFileName(pFileName)), pPrintOpen, pNrExemplare, kDuplexParams);
}

QString TfrmProcedures::printDocNumeSlv(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                        bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                                        const QString& pPrintOpen, int pNrExemplare) {
    const QByteArray pdf =
        fetchDoc(HTTPRIOPrintDoc, localMidnight(pDataDoc), pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume);
    // Saves to a fixed export folder instead of the temporary one, with the Windows path mapped
    // for the running system. SaveBytesToFile creates no folders, so a missing one ends in an
    // exception.
    const QString file =
        kvo::os::mapWindowsPath(QStringLiteral("C:\\ExpFacturi\\")) + cleanFileName(pFileName) + QStringLiteral(".pdf");
    return saveAndOpen(pdf, file, pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printDoc(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                 bool pDaNuMarcheazaListarea, const QString& pRptNume) {
    // The file name "rpt" is shared with the next two methods, so each of them replaces the last
    // one's document. If another program holds that file locked, saving raises and nothing is
    // opened.
    const QByteArray pdf = fetchDoc(HTTPRIO1, localMidnight(pDataDoc), pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume);
    return saveAndOpen(pdf, tempFile(QStringLiteral("rpt")), QStringLiteral("open"), 1);
}

QString TfrmProcedures::printFoaieParcurs(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume) {
    const QByteArray pdf = fetchDated(HTTPRIO1, &KvoWebReport::printFoaieParcurs, pDataDoc, pNrDoc, pRptNume);
    return saveAndOpen(pdf, tempFile(QStringLiteral("rpt")), QStringLiteral("open"), 1);
}

QString TfrmProcedures::printDocFaraTip(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume) {
    const QByteArray pdf = fetchDated(HTTPRIO1, &KvoWebReport::printDocFaraTip, pDataDoc, pNrDoc, pRptNume);
    return saveAndOpen(pdf, tempFile(QStringLiteral("rpt")), QStringLiteral("open"), 1);
}

// ---- exchange log ------------------------------------------------------------------

QString TfrmProcedures::maskAuthPasswords(const QString& text) {
    // Finds an auth element with or without a namespace prefix. The back reference makes the
    // closing tag repeat the opening name, so s:auth ends at a closing s:auth. The look-behind
    // passes over a self-closing tag, which has no content, and the option lets the content run
    // over several lines.
    static const QRegularExpression auth(
        QStringLiteral("<((?:[\\w.-]+:)?auth)\\b[^>]*(?<!/)>.*?</\\1\\s*>"),
        QRegularExpression::DotMatchesEverythingOption);
    // Group 1 is the opening tag, 2 its name, 3 the value and 4 the closing tag. The replacement
    // keeps 1 and 4 and puts five asterisks between them, whatever the length of the value.
    static const QRegularExpression password(
        QStringLiteral("(<((?:[\\w.-]+:)?password)\\b[^>]*(?<!/)>)(.*?)(</\\2\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption);
    // Builds a new text from the stretches between auth elements, copied as they stand, and the
    // rewritten elements. The variable last marks where the previous element ended in the source.
    QString out;
    qsizetype last = 0;
    auto it = auth.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        QString element = m.captured(0);
        element.replace(password, QStringLiteral("\\1*****\\4"));
        out += element;
        last = m.capturedEnd();
    }
    // Adds what follows the last element; without a match last is still 0 and the whole text is
    // copied.
    out += text.mid(last);
    return out;
}

QString TfrmProcedures::exchangeLogText(const QByteArray& message) {
    const QString text = kvo::os::decodeText(message);
    // The pair stands first among the alternatives so that CR LF counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A text ending with a line break has no further (empty) line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // Ends every line with CR LF, so "a\nb" and "a\r\nb\r\n" give the same text, and an empty
    // message stays empty. Masking comes after joining, so an element spread over several lines is
    // seen whole.
    QString joined;
    for (const QString& line : lines) joined += line + QStringLiteral("\r\n");
    return maskAuthPasswords(joined);
}

// The hooks receive only the message, so the document is taken from lclDataDoc, lclTipDoc and
// lclNrDoc, which must be set before the exchange starts.
void TfrmProcedures::logTinaExchange(const QString& kind, const QByteArray& message) {
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Modulul de date nu este creat."));
    kvo::db::Params p;
    // An unset date is stored as null here, not as the 1899 date the report messages use.
    p.set(QStringLiteral("pdata_doc"), lclDataDoc.isValid() ? kvo::db::Value(lclDataDoc) : kvo::db::Value::null());
    p.set(QStringLiteral("ptip_doc"), lclTipDoc);
    p.set(QStringLiteral("pnr_doc"), lclNrDoc);
    p.set(QStringLiteral("ptip_cerere"), kind);
    p.set(QStringLiteral("pcerere"), exchangeLogText(message));
    // The database function is run for its effect; its result is not read.
    dmKvo->pgConn.exec(
        QStringLiteral("SELECT o_genereaza_log_tina(:pdata_doc, :ptip_doc, :pnr_doc, :ptip_cerere, :pcerere)"), p);
}

// Only the proxy that fired counts: a print through HTTPRIOPrintDoc is not a
// Tina exchange, whatever address HTTPRIO1 was last given.
void TfrmProcedures::HTTPRIO1BeforeExecute(const QString& /*MethodName*/, const QByteArray& SOAPRequest,
                                           const kvo::net::SoapClient* sender) {
    // Without a sender the address of HTTPRIO1 decides. The letter C marks a request in the log,
    // and R in the next handler an answer.
    if (!(sender ? sender : &HTTPRIO1)->address().contains(QLatin1String("tina/plugins"))) return;
    logTinaExchange(QStringLiteral("C"), SOAPRequest);
}

void TfrmProcedures::HTTPRIO1AfterExecute(const QString& /*MethodName*/, const QByteArray& SOAPResponse,
                                          const kvo::net::SoapClient* sender) {
    // The pattern differs from the one for requests: an address with "/tina/" but without
    // "plugins" after it has only its answers logged.
    if (!(sender ? sender : &HTTPRIO1)->address().contains(QLatin1String("/tina/"))) return;
    logTinaExchange(QStringLiteral("R"), SOAPResponse);
}
