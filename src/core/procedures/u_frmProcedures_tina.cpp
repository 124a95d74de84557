// Tina export of TfrmProcedures: docFinUpdInsTina and its two sides.
#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/procedures/u_tinaImport.h"
#include "platform/db/errors.h"

#include <QStringList>

namespace {

const QString kTinaService = QStringLiteral("TinaImportDocFin");
// docFinUpdInsTina accepts a type when it is found in this text. A type added here that is to be
// sent also needs its entry in tinaDocType, or it goes out with an empty docType.
const QString kTinaTypes = QStringLiteral(
    "Ch_INC OP_INC CardINC BO_INC CEC_INC Ch_PL OP_PL CardPL BO_PL CEC_PL PVComp DI_Casa DP_Casa");

const QString kSqlWebService = QStringLiteral(
    "select * from web_service where web_service = :web_service");

// The exported document with its partner.
const QString kSqlDoc = QStringLiteral(R"(select doc.tip_doc as doc_type,
       cast(to_number(doc.nr_doc, '9999999999999999999') as bigint) as doc_number,
       null::text as doc_series,
       doc.data_doc as doc_date,
       doc.moneda as currency,
       doc.val_mon as value,
       doc.cont_banca_eu as bank_account_doc_info,
       doc.reprezentind as explanation,
       null::text as comments,
       case when partener.da_nu_persoana_juridica then 'legalEntity' else 'individual' end as client_type,
       null::text as first_name,
       case when partener.da_nu_persoana_juridica then null else replace(doc.partener, '&', '-') end as last_name,
       case when partener.da_nu_persoana_juridica then null else partener.cod_cci end as pnc,
       null::text as alias,
       case when partener.da_nu_persoana_juridica then replace(doc.partener, '&', '-') end as company,
       case when partener.da_nu_persoana_juridica then partener.adresa end as address,
       case when partener.da_nu_persoana_juridica then partener.cod_postal_adresa end as zip_code,
       case when partener.da_nu_persoana_juridica then partener.cod_cci end as fiscal_code,
       case when partener.da_nu_persoana_juridica then
           case when coalesce(partener.reg_comert_jud, '') = '' and coalesce(partener.reg_comert_nr, '') = ''
                     and partener.reg_comert_data is null then null
                else coalesce(partener.reg_comert_jud, '') || '/' || coalesce(partener.reg_comert_nr, '') || '/' ||
                     coalesce(partener.reg_comert_data::text, '') end
       end as reg_no,
       doc.cont_banca as bank_account_client_info,
       doc.doc_id_ext as tina_id,
       doc.operator as operator
  from doc
  left outer join partener on doc.partener = partener.partener
 where doc.data_doc = :data_doc
   and doc.tip_doc = :tip_doc
   and doc.nr_doc = :nr_doc)");

// The settled invoices: settlements of the document, then compensation lines.
// `settledOp`: how the invoice's operator compares with 'Tina' in the first
// half; `amount`: an extra condition on the settled amount.
// "Not from Tina" is `is distinct from 'Tina'`: a document without operator
// did not come from Tina either. With a plain `<>` such a collection of Tina
// invoices would find none and cancel itself at Tina, and a document that
// settles only invoices without operator would send cancels for nothing.
QString settledInvoices(const QString& settledOp, const QString& amount, bool withType = true) {
    // Both halves of the union take this column or neither, as their column lists have to match.
    const QString type = withType ? QStringLiteral(", doc.tip_doc as tip_doc_com") : QString();
    QString sql = QStringLiteral(
        "select doc.nr_doc as nr_doc_com, doc.data_doc as data_doc_com, doc.data_scadenta, doc_fin.val_com as val_mon, "
        "doc.moneda%1, doc.doc_id_ext "
        "from doc_fin "
        "join doc on doc.data_doc = doc_fin.data_doc_com and doc.tip_doc = doc_fin.tip_doc_com "
        "and doc.nr_doc = doc_fin.nr_doc_com "
        "join doc doc_c on doc_c.data_doc = doc_fin.data_doc_fin and doc_c.tip_doc = doc_fin.tip_doc_fin "
        "and doc_c.nr_doc = doc_fin.nr_doc_fin "
        "where doc_fin.data_doc_fin = :data_doc and doc_fin.tip_doc_fin = :tip_doc and doc_fin.nr_doc_fin = :nr_doc "
        "and doc.operator %2 and doc_c.operator is distinct from 'Tina'%3 "
        "union all "
        "select doc.nr_doc as nr_doc_com, doc.data_doc as data_doc_com, doc.data_scadenta, v.val_com as val_mon, "
        "doc.moneda%1, doc.doc_id_ext "
        "from view_doc_comp_as_doc_fin v "
        "join doc on doc.data_doc = v.data_doc_com and doc.tip_doc = v.tip_doc_com and doc.nr_doc = v.nr_doc_com "
        "where v.data_doc_fin = :data_doc and v.tip_doc_fin = :tip_doc and v.nr_doc_fin = :nr_doc "
        "and doc.operator = 'Tina'%4");
    // The condition names a bare column, which each half needs with its own alias: "val_com>=0"
    // becomes " and doc_fin.val_com>=0" in the first and " and v.val_com>=0" in the second.
    const QString first = amount.isEmpty() ? QString() : QStringLiteral(" and doc_fin.") + amount;
    const QString second = amount.isEmpty() ? QString() : QStringLiteral(" and v.") + amount;
    // %1 stands in both halves, %2 and %3 only in the first, %4 only in the second. The second
    // half keeps its operator = 'Tina' whatever settledOp asks for. Its union all keeps equal
    // rows, so two settlements of the same amount both count in the sums.
    return sql.arg(type, settledOp, first, second);
}

QString docDateText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// Only the exact spelling "Lei" maps to RON; another currency is just put in capitals, "Eur" to
// "EUR".
QString tinaCurrency(const QString& moneda) {
    return moneda == QLatin1String("Lei") ? QStringLiteral("RON") : moneda.toUpper();
}

// The XML 1.0 predefined entity references, "&" first.
QString escapeCompany(QString s) {
    // Were the ampersand replaced last, the "<" of "A<B" would first give "&lt;" and then
    // "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return s;
}

QString text(const kvo::db::Result& r, const char* column, int row = 0) {
    return r.value(row, QString::fromLatin1(column)).toString();
}

// docType of a document type on one side; a negative collection of OP_PL and
// a negative payment of OP_INC are payment orders as well.
QString tinaDocType(const QString& docType, bool collection, bool negativ) {
    // The two tables share no type: Ch_INC is known only on the collection side and Ch_PL only on
    // the payment side. A type without an entry on the side asked for gives an empty text, unless
    // the rule after the loop supplies one.
    static const QList<QPair<QString, QString>> incasare = {
        {QStringLiteral("Ch_INC"), QStringLiteral("receipt")},      {QStringLiteral("OP_INC"), QStringLiteral("paymentOrder")},
        {QStringLiteral("CardINC"), QStringLiteral("creditCard")},  {QStringLiteral("BO_INC"), QStringLiteral("promissoryNote")},
        {QStringLiteral("CEC_INC"), QStringLiteral("cheque")},      {QStringLiteral("PVComp"), QStringLiteral("tradeExchange")}};
    static const QList<QPair<QString, QString>> plata = {
        {QStringLiteral("Ch_PL"), QStringLiteral("receipt")},       {QStringLiteral("OP_PL"), QStringLiteral("paymentOrder")},
        {QStringLiteral("CardPL"), QStringLiteral("creditCard")},   {QStringLiteral("BO_PL"), QStringLiteral("promissoryNote")},
        {QStringLiteral("CEC_PL"), QStringLiteral("cheque")}};
    QString out;
    for (const auto& [type, name] : collection ? incasare : plata)
        if (type == docType) out = name;
    // With a negative sign the document is on the opposite side, so an OP_PL sent as a collection
    // is not found in incasare and gets its type here.
    if (negativ && docType == (collection ? QLatin1String("OP_PL") : QLatin1String("OP_INC")))
        out = QStringLiteral("paymentOrder");
    return out;
}

// One settled invoice as read from the queries.
struct SettledInvoice {
    qint64 tinaId = 0;
    QString number;
    QDate date;
    QDate dueDate;
    double value = 0;
    QString moneda;
};

QList<SettledInvoice> invoicesOf(const kvo::db::Result& r) {
    QList<SettledInvoice> out;
    for (int i = 0; i < r.rowCount(); ++i) {
        SettledInvoice inv;
        inv.tinaId = r.value(i, QStringLiteral("doc_id_ext")).toInt64();
        inv.number = r.value(i, QStringLiteral("nr_doc_com")).toString();
        inv.date = r.value(i, QStringLiteral("data_doc_com")).toDate();
        inv.dueDate = r.value(i, QStringLiteral("data_scadenta")).toDate();
        inv.value = r.value(i, QStringLiteral("val_mon")).toDouble();
        inv.moneda = r.value(i, QStringLiteral("moneda")).toString();
        out.append(inv);
    }
    return out;
}

// Invoice is Dcs3::clInvoice for a collection and Dcs3::fnInvoice for a payment; both need the
// members set below. In the negative case the amount changes sign together with the document's
// value: a settlement of -120 goes out as 120.
template <class Invoice>
QList<Invoice> tinaInvoices(const QList<SettledInvoice>& rows, bool negativ) {
    QList<Invoice> out;
    for (const SettledInvoice& r : rows) {
        Invoice inv;
        inv.tinaId = r.tinaId;
        inv.number = r.number;
        inv.date = r.date.isValid() ? r.date : QDate(1899, 12, 30);
        // An invoice without due date goes with the zero date.
        inv.dueDate = r.dueDate.isValid() ? r.dueDate : QDate(1899, 12, 30);
        inv.totalValue = negativ ? -r.value : r.value;
        inv.currency = tinaCurrency(r.moneda);
        out.append(inv);
    }
    return out;
}

// One planned message.
struct TinaMessage {
    // An empty list has a meaning: tinaExportStep turns it into a cancel. It also fills this
    // struct by position, so the order of the fields matters.
    QList<SettledInvoice> invoices;
    double value = 0;
    bool second = false;  // documentId + "0", number times ten
};

}  // namespace

// Returns an empty text both when the export succeeded and when there was nothing to send; another
// text is the error. The method decides whether and on which side the document goes, and leaves
// the service row, the document, the invoice sets, the key and sw_semn in members that
// tinaExportStep reads. They have to be filled before fncIncasare or fncPlati runs, and the next
// call overwrites them, so calls must not overlap on one object.
QString TfrmProcedures::docFinUpdInsTina(const QDate& data_doc, const QString& tip_doc, const QString& nr_doc) {
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Modulul de date nu este creat."));
    kvo::db::Params ws;
    ws.set(QStringLiteral("web_service"), kTinaService);
    dsWebService = dmKvo->pgConn.select(kSqlWebService, ws);
    // Without a configured service the export is off, which is not reported as an error.
    if (dsWebService.rowCount() == 0) return {};

    lclDataDoc = data_doc;
    lclTipDoc = tip_doc;
    lclNrDoc = nr_doc;
    const QString where = QStringLiteral("Web_Service err(KVO): data_doc=") + docDateText(data_doc) +
                          QStringLiteral(" tip_doc=") + tip_doc + QStringLiteral(" nr_doc=") + nr_doc;

    kvo::db::Params key;
    // An invalid date is bound as null, and data_doc = null is never true in SQL, so such a key
    // ends in the "inexistent in doc" answer.
    key.set(QStringLiteral("data_doc"), data_doc.isValid() ? kvo::db::Value(data_doc) : kvo::db::Value::null());
    key.set(QStringLiteral("tip_doc"), tip_doc);
    key.set(QStringLiteral("nr_doc"), nr_doc);
    kvo::db::Connection& con = dmKvo->conKvo;
    // The partner comes through a left join, so a document whose partner has no row is still
    // found; the null flag then takes the else branches and the client goes out as 'individual'
    // with the name from doc.
    dsDoc = con.select(kSqlDoc, key);
    if (dsDoc.rowCount() == 0) return where + QStringLiteral(" inexistent in doc");
    // A document that came from Tina is not sent back to it.
    if (text(dsDoc, "operator") == QLatin1String("Tina")) return {};

    dsDocFin = con.select(settledInvoices(QStringLiteral("= 'Tina'"), {}), key);
    dsDocFin1 = con.select(settledInvoices(QStringLiteral("is distinct from 'Tina'"), {}, false), key);
    // The second half of the union selects the same rows in both queries. With dsDocFin empty,
    // rows in dsDocFin1 can thus only be invoices not from Tina, which are no concern of the
    // service. With both empty the method goes on, and tinaExportStep sends cancels.
    if (dsDocFin.rowCount() == 0 && dsDocFin1.rowCount() > 0) return {};

    const QString docType = text(dsDoc, "doc_type");
    // An empty text is contained in any string, so it needs a test of its own.
    if (docType.isEmpty() || !kTinaTypes.contains(docType))
        return where + QStringLiteral(" nu se poate face conversia la tipul de document din serviciul WEB");

    // The settlements are split by sign, with 0 on the positive side: 500, 0 and -120 give 500 and
    // 0 in one set and -120 in the other.
    const QString pozitiv = settledInvoices(QStringLiteral("= 'Tina'"), QStringLiteral("val_com>=0"));
    const QString negativ = settledInvoices(QStringLiteral("= 'Tina'"), QStringLiteral("val_com<0"));
    dsDocFinPozitiv = con.select(pozitiv, key);
    dsDocFinNegativ = con.select(negativ, key);
    // A sum() without group by returns one row even over no invoices, so row 0 exists when
    // tinaExportStep reads it; its value is then null.
    dsValPozitiv = con.select(QStringLiteral("select sum(val_mon) as val_pozitiv from (") + pozitiv + QStringLiteral(") t"), key);
    dsValNegativ = con.select(QStringLiteral("select sum(val_mon) as val_negativ from (") + negativ + QStringLiteral(") t"), key);

    // The first invoice's type decides for the whole document. Without invoices the text stays
    // empty and both tests below take the negative way.
    const QString tipDocCom = dsDocFin.rowCount() > 0 ? text(dsDocFin, "tip_doc_com") : QString();
    // PVC catches PVComp, the one collection type without INC in its name. An OP_INC whose first
    // invoice is a FactCI goes out as a collection with its own signs; otherwise it is exported as
    // a payment with the signs turned. The PL types below mirror this with FactFI.
    if (docType.contains(QLatin1String("INC")) || docType.contains(QLatin1String("PVC"))) {
        if (tipDocCom == QLatin1String("FactCI")) {
            sw_semn = QStringLiteral("pozitiv");
            return fncIncasare();
        }
        sw_semn = QStringLiteral("negativ");
        return fncPlati();
    }
    if (docType.contains(QLatin1String("PL"))) {
        if (tipDocCom == QLatin1String("FactFI")) {
            sw_semn = QStringLiteral("pozitiv");
            return fncPlati();
        }
        sw_semn = QStringLiteral("negativ");
        return fncIncasare();
    }
    return {};  // DI_Casa, DP_Casa
}

QString TfrmProcedures::fncIncasare() { return tinaExportStep(true); }

QString TfrmProcedures::fncPlati() { return tinaExportStep(false); }

// One side of the export. The wire form of every call is the Tina port's
// own (rpc/encoded, UTF-8) whatever the proxy was used for before, and TLS
// certificates are always verified: the proxy keeps no option that an
// earlier call could have changed.
QString TfrmProcedures::tinaExportStep(bool collection) {
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Modulul de date nu este creat."));
    const QString endpoint = text(dsWebService, "wsdl_address");
    Dcs3::auth auth;
    auth.username = text(dsWebService, "user_name");
    auth.password = text(dsWebService, "passw");
    const bool negativ = sw_semn == QLatin1String("negativ");

    // The messages.
    QList<TinaMessage> messages;
    const bool hasP = dsDocFinPozitiv.rowCount() > 0;
    const bool hasN = dsDocFinNegativ.rowCount() > 0;
    // Invoices of a single sign make one message with all of them and the document's own value.
    // With both signs there are two, each with the sum of its half: 500 and -120 give a first
    // message of 500 and a second of -120. With no invoices both lists are empty, and both ids are
    // cancelled.
    if (hasP != hasN) {
        messages.append({invoicesOf(dsDocFin), dsDoc.value(0, QStringLiteral("value")).toDouble(), false});
    } else {
        messages.append({invoicesOf(dsDocFinPozitiv), dsValPozitiv.value(0, QStringLiteral("val_pozitiv")).toDouble(), false});
        messages.append({invoicesOf(dsDocFinNegativ), dsValNegativ.value(0, QStringLiteral("val_negativ")).toDouble(), true});
    }

    const QDate docDate = dsDoc.value(0, QStringLiteral("doc_date")).toDate();
    // A cancel has to repeat the id of the insert, so this format must stay stable. The month has
    // two digits but the day is not padded: 5 March 2024, OP_INC, number 17 gives
    // "2024-03-5OP_INC17".
    const QString baseId = QString::number(docDate.year()) + QLatin1Char('-') +
                           QStringLiteral("%1").arg(docDate.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-') +
                           QString::number(docDate.day()) + lclTipDoc + lclNrDoc;
    const qint64 baseNumber = dsDoc.value(0, QStringLiteral("doc_number")).toInt64();
    const QString docType = tinaDocType(text(dsDoc, "doc_type"), collection, negativ);
    const QString metoda = collection ? QStringLiteral("docIncasareInsert") : QStringLiteral("docPlataInsert");

    HTTPRIO1.setAddress(endpoint);
    Dcs3::KVO_TINA_ImportPortType port(HTTPRIO1);
    QString firstFailure;
    // A refusal or network failure of one message does not stop the next, and each gets its own
    // log row.
    for (const TinaMessage& m : messages) {
        const QString documentId = m.second ? baseId + QLatin1Char('0') : baseId;
        // On the opposite side the document counts with the opposite sign, so -120 is sent as 120;
        // tinaInvoices turns the invoice amounts the same way.
        const double value = negativ ? -m.value : m.value;
        Dcs3::response resp;
        try {
            // Nothing is settled in this message, so the document under that id is withdrawn
            // instead of sent.
            if (m.invoices.isEmpty()) {
                resp = collection ? port.docIncasareCancel(auth, documentId) : port.docPlataCancel(auth, documentId);
            } else if (collection) {
                Dcs3::incDocInfo d;
                d.documentId = documentId;
                d.docType = docType;
                // Number and id stay in step: 17 becomes 170 as the id gets its extra 0. The
                // payment side builds the same digits as text, because its docNumber is a string.
                d.docNumber = m.second ? baseNumber * 10 : baseNumber;
                d.docSeries = text(dsDoc, "doc_series");
                d.docDate = docDate;
                d.currency = tinaCurrency(text(dsDoc, "currency"));
                d.value = value;
                d.bankAccount = text(dsDoc, "bank_account_doc_info");
                d.explanations = text(dsDoc, "explanation");
                d.comments = QString();
                Dcs3::clientInfo c;
                c.clientType = text(dsDoc, "client_type");
                c.firstName = text(dsDoc, "first_name");
                c.lastName = text(dsDoc, "last_name");
                c.PNC = text(dsDoc, "pnc");
                c.alias = text(dsDoc, "alias");
                c.company = escapeCompany(text(dsDoc, "company"));
                c.address = text(dsDoc, "address");
                c.zipCode = text(dsDoc, "zip_code");
                c.fiscalCode = text(dsDoc, "fiscal_code");
                c.regNo = text(dsDoc, "reg_no");
                c.bankAccount = text(dsDoc, "bank_account_client_info");
                resp = port.docIncasareInsert(auth, d, c, tinaInvoices<Dcs3::clInvoice>(m.invoices, negativ));
            } else {
                Dcs3::plDocInfo d;
                d.documentId = documentId;
                d.docType = docType;
                d.docNumber = m.second ? QString::number(baseNumber) + QLatin1Char('0') : QString::number(baseNumber);
                d.docDate = docDate;
                d.currency = tinaCurrency(text(dsDoc, "currency"));
                d.value = value;
                d.bankAccount = text(dsDoc, "bank_account_doc_info");
                d.explanations = text(dsDoc, "explanation");
                d.comments = QString();
                Dcs3::supplierInfo s;
                s.alias = text(dsDoc, "alias");
                s.company = escapeCompany(text(dsDoc, "company"));
                s.address = text(dsDoc, "address");
                s.zipCode = text(dsDoc, "zip_code");
                s.fiscalCode = text(dsDoc, "fiscal_code");
                s.regNo = text(dsDoc, "reg_no");
                s.bankAccount = text(dsDoc, "bank_account_client_info");
                resp = port.docPlataInsert(auth, d, s, tinaInvoices<Dcs3::fnInvoice>(m.invoices, negativ));
            }
        } catch (const kvo::net::NetError& e) {
            // This code is set here, not by the service, so that a transport failure passes
            // through the same handling as a refusal. Only NetError is caught; another exception
            // ends the loop.
            resp.errorCode = QStringLiteral("99");
            resp.message_ = e.message();
        }
        QString error;
        // Only the exact text "0" is success, so an answer with an empty code counts as a refusal.
        if (resp.errorCode != QLatin1String("0")) {
            error = resp.message_;
            // A refusal without a text still is a refusal.
            if (error.trimmed().isEmpty())
                error = QStringLiteral("Tina a refuzat documentul (cod de eroare \"%1\").").arg(resp.errorCode);
            // The caller gets the first failure only; a later one is found in the log.
            if (firstFailure.isEmpty()) firstFailure = error;
        }

        kvo::db::Params log;
        log.set(QStringLiteral("data_doc"), lclDataDoc.isValid() ? kvo::db::Value(lclDataDoc) : kvo::db::Value::null());
        log.set(QStringLiteral("tip_doc"), lclTipDoc);
        log.set(QStringLiteral("nr_doc"), lclNrDoc);
        log.set(QStringLiteral("web_service"), QStringLiteral("Tina"));
        log.set(QStringLiteral("metoda"), metoda);
        // The logged text is cut to 255 characters, while the returned one stays whole. An
        // accepted message is logged too, with an empty error.
        log.set(QStringLiteral("web_service_err"), error.left(255));
        dmKvo->conKvo.exec(QStringLiteral("insert into doc_web_service (data_doc, tip_doc, nr_doc, web_service, metoda, "
                                          "web_service_err) values (:data_doc, :tip_doc, :nr_doc, :web_service, :metoda, "
                                          ":web_service_err)"),
                           log);
    }
    return firstFailure;
}
