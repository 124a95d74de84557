// R38/R39 download of TfrmProcedures.
#include "core/procedures/u_TWLD_WS.h"
#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"

#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// Key of the row in web_service that holds this service's address. The error text for a missing
// row spells it out again, so both have to change together.
const QString kStimaService = QStringLiteral("StimaSoft R38R39");
constexpr int kStimaReceiveMs = 600000;

// Elements of a report row, in the order of the work table's columns after
// the account, its name and the source.
const char* const kAmounts[] = {"intrari_lei_pf", "intrari_usd_pf", "intrari_euro_pf", "intrari_lei_pj",
                                "intrari_usd_pj", "intrari_euro_pj", "iesiri_lei_pf",   "iesiri_usd_pf",
                                "iesiri_euro_pf", "iesiri_lei_pj",  "iesiri_usd_pj",   "iesiri_euro_pj"};

// The insert in TWLD_Stima_UmplereTabelaTemp has no column list and relies on this order: three
// texts, twelve amounts in the order of kAmounts, then the date. Names play no part: the element
// intrari_euro_pf lands in the column intrari_eur_pf by position alone.
QString createTableSql(const QString& name) {
    return QStringLiteral("create table ") + name + QStringLiteral(" (") +
           QStringLiteral("stima_cont character varying(20), ") +
           QStringLiteral("stima_cont_nume character varying(500), ") +
           QStringLiteral("stima_sursa character varying(100), ") +
           QStringLiteral("intrari_lei_pf double precision, ") + QStringLiteral("intrari_usd_pf double precision, ") +
           QStringLiteral("intrari_eur_pf double precision, ") + QStringLiteral("intrari_lei_pj double precision, ") +
           QStringLiteral("intrari_usd_pj double precision, ") + QStringLiteral("intrari_eur_pj double precision, ") +
           QStringLiteral("iesiri_lei_pf double precision, ") + QStringLiteral("iesiri_usd_pf double precision, ") +
           QStringLiteral("iesiri_eur_pf double precision, ") + QStringLiteral("iesiri_lei_pj double precision, ") +
           QStringLiteral("iesiri_usd_pj double precision, ") + QStringLiteral("iesiri_eur_pj double precision, ") +
           QStringLiteral("data_end date);");
}

// Leading and trailing blanks and control characters removed.
QString trimControl(const QString& s) {
    // The range from b to e shrinks at both ends: "  12 " starts as 0 to 5, ends as 2 to 4 and
    // yields "12". In a text of blanks only, b reaches e and the result is empty.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20) ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

// The text of the row's child element of that name (empty when absent).
QString childText(const kvo::net::XmlNode& row, const QString& name) {
    const kvo::net::XmlNode e = row.firstChildElement(name);
    return e.isNull() ? QString() : e.text();
}

// The n-th element child (0-based), null when missing.
kvo::net::XmlNode nthChild(const kvo::net::XmlNode& parent, int n) {
    // With n = 1 the loop steps once, to the second element child; it stops early at a null node
    // when there are fewer.
    kvo::net::XmlNode c = parent.firstChildElement();
    for (int i = 0; i < n && !c.isNull(); ++i) c = c.nextSiblingElement();
    return c;
}

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

}  // namespace

// Downloads both reports first and then rebuilds the work table from them. The results of Get_R38
// and Get_R39 are not used here: the answers are read from XMLDocStimaR38 and XMLDocStimaR39,
// which HttprioStimaAfterExecute fills. False means that a message was shown; true comes only
// after the commit.
bool TfrmProcedures::StimaGetR38R39(const QDate& pDataEnd, const QString& pNumeTabelaTemp) {
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Modulul de date nu este creat."));
    // The name goes into the statements: only a plain (optionally
    // schema-qualified) identifier is accepted.
    static const QRegularExpression plainName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}(\\.[A-Za-z_][A-Za-z0-9_]{0,62})?$"));
    // A table name can't be a bound parameter, so it is checked before it is joined into the SQL.
    // Each part may have 1 + 62 = 63 characters, PostgreSQL's identifier limit. "lucru.stima_1"
    // passes, "stima-1" does not.
    if (!plainName.match(pNumeTabelaTemp).hasMatch()) {
        kvo::screens::showMessage(
            QStringLiteral("Numele tabelei de lucru \"%1\" nu este valid (litere, cifre si _, eventual schema.tabela).")
                .arg(pNumeTabelaTemp),
            kvo::screens::MessageKind::Error);
        return false;
    }

    const QDateTime dataEnd1(pDataEnd, QTime(0, 0));
    const QDateTime dataEnd2(pDataEnd, QTime(0, 0));
    HttprioStima.setReceiveTimeout(kStimaReceiveMs);

    kvo::db::Params ws;
    ws.set(QStringLiteral("web_service"), kStimaService);
    const kvo::db::Result row =
        dmKvo->pgConn.select(QStringLiteral("select * from web_service where web_service = :web_service"), ws);
    // Raised ahead of the try block, so a missing configuration reaches the caller as an
    // exception, not as a message and false.
    if (row.rowCount() == 0)
        fail(QStringLiteral("In tabela web_service nu este configurat serviciul \"StimaSoft R38R39\"."));
    HttprioStima.setAddress(row.value(0, QStringLiteral("wsdl_address")).toString());

    try {
        // Answers of an earlier run are dropped first. Should a call store no answer, the fill
        // step finds a null document and fails instead of loading old rows.
        XMLDocStimaR38 = kvo::net::XmlDocument();
        XMLDocStimaR39 = kvo::net::XmlDocument();
        TWLD_WS::TWLD_WSSoap service(HttprioStima);
        // Both calls end before the transaction begins, so the possibly long waits hold no lock on
        // the work table.
        service.Get_R38(dataEnd1);
        service.Get_R39(dataEnd2);

        // Drop, create and fill in one transaction: a failure leaves the
        // previous table as it was.
        kvo::db::Transaction tx(dmKvo->pgConn);
        dmKvo->pgConn.exec(QStringLiteral("drop table if exists ") + pNumeTabelaTemp + QStringLiteral(";"));
        dmKvo->pgConn.exec(createTableSql(pNumeTabelaTemp));
        TWLD_Stima_UmplereTabelaTemp(XMLDocStimaR38, pNumeTabelaTemp, pDataEnd);
        TWLD_Stima_UmplereTabelaTemp(XMLDocStimaR39, pNumeTabelaTemp, pDataEnd);
        tx.commit();
        XMLDocStimaR38 = kvo::net::XmlDocument();
        XMLDocStimaR39 = kvo::net::XmlDocument();
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromStdString(e.what()), kvo::screens::MessageKind::Error);
        return false;
    }
    return true;
}

// Keeps each answer as a parsed document for the fill step. The names are compared exactly, and
// the answer of another method is ignored.
void TfrmProcedures::HttprioStimaAfterExecute(const QString& MethodName, const QByteArray& SOAPResponse) {
    if (MethodName == QLatin1String("Get_R38"))
        XMLDocStimaR38 = kvo::net::XmlDocument::parse(SOAPResponse);
    else if (MethodName == QLatin1String("Get_R39"))
        XMLDocStimaR39 = kvo::net::XmlDocument::parse(SOAPResponse);
}

// Steps down one level at a time: root, its first child, that one's first child, the result, the
// result's second child, and the data set whose children are the rows. Between root and data set,
// a missing node is reported by the name of its parent. Rows are inserted one by one without a
// transaction of their own, so the caller has to hold one.
void TfrmProcedures::TWLD_Stima_UmplereTabelaTemp(const kvo::net::XmlDocument& pXmlDoc, const QString& pNumeTabelaTemp,
                                                  const QDate& pDataEnd) {
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Modulul de date nu este creat."));
    const kvo::net::XmlNode root = pXmlDoc.isNull() ? kvo::net::XmlNode() : pXmlDoc.root();
    if (root.isNull()) fail(QStringLiteral("nu exista noduri"));
    const kvo::net::XmlNode body = root.firstChildElement();
    if (body.isNull()) fail(root.qualifiedName());
    const kvo::net::XmlNode answer = body.firstChildElement();
    if (answer.isNull()) fail(body.qualifiedName());
    // The plain return lets the caller carry on and commit what the other report holds.
    if (answer.localName() == QLatin1String("Fault") &&
        (answer.namespaceUri() == kvo::net::kSoap11EnvelopeNs || answer.namespaceUri() == kvo::net::kSoap12EnvelopeNs))
        return;  // a fault answer: no row
    const kvo::net::XmlNode result = answer.firstChildElement();
    if (result.isNull()) fail(answer.qualifiedName());
    const kvo::net::XmlNode data = nthChild(result, 1);
    if (data.isNull()) fail(result.qualifiedName());
    const kvo::net::XmlNode dataSet = data.firstChildElement();
    if (dataSet.isNull()) fail(QStringLiteral("NewDataSet"));

    // Sixteen placeholders, three texts, :v0 to :v11 and the date, one for each column of
    // createTableSql.
    QString sql = QStringLiteral("insert into ") + pNumeTabelaTemp +
                  QStringLiteral(" values(:cont, :cont_nume, :sursa");
    for (int i = 0; i < 12; ++i) sql += QStringLiteral(", :v%1").arg(i);
    sql += QStringLiteral(", :data_end)");

    int n = 0;
    for (const kvo::net::XmlNode& r : dataSet.childElements()) {
        ++n;
        kvo::db::Params p;
        p.set(QStringLiteral("cont"), trimControl(childText(r, QStringLiteral("cont"))));
        p.set(QStringLiteral("cont_nume"), childText(r, QStringLiteral("cont_nume")));
        p.set(QStringLiteral("sursa"), trimControl(childText(r, QStringLiteral("sursa_nume"))));
        for (int i = 0; i < 12; ++i) {
            const QString name = QString::fromLatin1(kAmounts[i]);
            const QString t = childText(r, name).trimmed();
            bool ok = false;
            const double v = t.isEmpty() ? 0.0 : QLocale::c().toDouble(t, &ok);
            // The three texts go through one arg() call, so a "%1" inside the received text is
            // left alone.
            if (!ok)
                fail(QStringLiteral("Randul %1 din %2: elementul %3 nu are o valoare numerica (\"%4\").")
                         .arg(n)
                         .arg(result.localName(), name, t.left(50)));
            p.set(QStringLiteral("v%1").arg(i), v);
        }
        p.set(QStringLiteral("data_end"), pDataEnd);
        dmKvo->pgConn.exec(sql, p);
    }
}
