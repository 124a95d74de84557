// Ministry of Finance fiscal-code page of TfrmProcedures (see u_cuiMfin.h).
#include "core/procedures/u_cuiLookups.h"
#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"

#include "platform/db/errors.h"
#include "platform/net/http.h"
#include "platform/net/xml.h"

#include <QEventLoop>
#include <functional>
#include <optional>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace kvo::mfin {

int pauseFormMs = 2500;
int pauseResultMs = 3000;

bool parseDate(const QString& cell, QDate* out) {
    const QString t = cell.trimmed();
    *out = QDate();
    if (t.isEmpty() || t.compare(QLatin1String("NU"), Qt::CaseInsensitive) == 0) return true;
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4})$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) return false;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return false;
    *out = d;
    return true;
}

}  // namespace kvo::mfin

bool MfinResult::fromCells(const QStringList& cells) {
    auto text = [&](int row) { return row < cells.size() ? cells.at(row) : QString(); };
    QString* texts[] = {&partener, &adresa, &judetul, &nrRegCom, &actAutorizatie, &codPostal, &telefon, &fax,
                        &stareSocietate, &observatiiPrivindSocietateaComerciala};
    for (int i = 0; i < 10; ++i) *texts[i] = text(i);
    QDate* dates[] = {&dataInregistrariiUltimeiDeclaratii,
                      &dataUltimeiPrelucrari,
                      &impozitPeProfit,
                      &impozitPeVeniturileMicrointreprinderilor,
                      &accize,
                      &taxaPeValoareaAdaugata,
                      &contributiaDeAsigurariSociale,
                      &contributiaDeAsigurarePentruAccidenteDeMuncaSiBoliProfesionale,
                      &contributiaDeAsigurariPentruSomaj,
                      &contributiaAngajatorilorPentruFondulDeGarantarePentruPlataCreantelorSociale,
                      &contributiaPentruAsigurariDeSanatate,
                      &contributiiPentruConcediiSiIndemnizatiiDeLaPersoaneJuridiceSauFizice,
                      &taxaJocuriDeNoroc,
                      &impozitPeVeniturileDinSalariiSiAsimilateSalariilor,
                      &impozitPeConstructii,
                      &impozitLaTiteiulSiLaGazeleNaturaleDinProductiaInterna,
                      &redeventeMiniereVenituriDinConcesiuniSiInchirieri,
                      &redeventePetroliere};
    for (int i = 0; i < 18; ++i) {
        if (!kvo::mfin::parseDate(text(10 + i), dates[i])) {
            errMsg = QStringLiteral("Data necunoscuta pe pagina Ministerului de Finante (randul %1): %2")
                         .arg(10 + i)
                         .arg(text(10 + i));
            return false;
        }
    }
    return true;
}

namespace {

using kvo::net::XmlDocument;
using kvo::net::XmlNode;

const QString kSqlHost =
    QStringLiteral("select base_url_serviciu_web from servicii_web_anaf where serviciu_web = :serviciu_web");
const QString kPagePath = QStringLiteral("/infocodfiscal.html");
const int kRezultatRanduri = 28;

QString hostSetting() {
    if (!dmKvo) return QString();
    kvo::db::Params p;
    p.set(QStringLiteral("serviciu_web"), kvo::db::Value(kvo::mfin::kServiciu));
    QString url = dmKvo->pgConKvoGen.scalar(kSqlHost, p).toString().trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

// Waits in a local event loop: the interface stays live meanwhile.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Page {
    XmlDocument doc;
    QString url;  // the address of the answer (after redirects)
};

Page fetch(const kvo::net::HttpRequest& req) {
    const kvo::net::HttpResponse r = kvo::net::send(req);
    if (!r.isSuccess())
        throw kvo::net::HttpError(QStringLiteral("HTTP %1").arg(r.status));
    return {XmlDocument::parseHtml(r.body, r.charset()), r.effectiveUrl.isEmpty() ? req.url : r.effectiveUrl};
}

Page fetchUrl(const QString& url) {
    kvo::net::HttpRequest req;
    req.url = url;
    req.timeouts = kvo::net::Timeouts::interactive();
    return fetch(req);
}

// The first INPUT whose attribute (name or type) is `wanted`, any letter case.
XmlNode findInput(const XmlDocument& doc, const QString& attribute, const QString& wanted) {
    for (const XmlNode& n : doc.select(QStringLiteral("//*")))
        if (n.localName().toUpper() == QLatin1String("INPUT") &&
            n.attribute(attribute).toUpper() == wanted)
            return n;
    return XmlNode();
}

// The request a browser sends when the form of `cod` is submitted with `submit`.
kvo::net::HttpRequest submission(const Page& page, const XmlNode& cod, const XmlNode& submit, const QString& code) {
    const QList<XmlNode> forms = page.doc.select(QStringLiteral("ancestor::form[1]"), {}, cod);
    const XmlNode form = forms.isEmpty() ? XmlNode() : forms.first();
    QList<QPair<QString, QString>> fields;
    if (!form.isNull()) {
        for (const XmlNode& n : page.doc.select(QStringLiteral(".//input | .//textarea | .//select"), {}, form)) {
            const QString name = n.attribute(QStringLiteral("name"));
            if (name.isEmpty()) continue;
            const QString tag = n.localName().toLower();
            if (tag == QLatin1String("textarea")) {
                fields.append({name, n.text()});
                continue;
            }
            if (tag == QLatin1String("select")) {
                const QList<XmlNode> options = page.doc.select(QStringLiteral(".//option"), {}, n);
                XmlNode chosen = options.isEmpty() ? XmlNode() : options.first();
                for (const XmlNode& o : options)
                    if (o.hasAttribute(QStringLiteral("selected"))) chosen = o;
                if (!chosen.isNull())
                    fields.append({name, chosen.hasAttribute(QStringLiteral("value")) ? chosen.attribute(QStringLiteral("value"))
                                                                                      : chosen.text().trimmed()});
                continue;
            }
            const QString type = n.attribute(QStringLiteral("type")).toLower();
            if (type == QLatin1String("submit") || type == QLatin1String("button") || type == QLatin1String("image") ||
                type == QLatin1String("reset") || type == QLatin1String("file"))
                continue;
            if ((type == QLatin1String("checkbox") || type == QLatin1String("radio")) &&
                !n.hasAttribute(QStringLiteral("checked")))
                continue;
            if (name.toUpper() == QLatin1String("COD"))
                fields.append({name, code});
            else
                fields.append({name, n.hasAttribute(QStringLiteral("value")) || type == QLatin1String("checkbox") ||
                                             type == QLatin1String("radio")
                                         ? (n.hasAttribute(QStringLiteral("value")) ? n.attribute(QStringLiteral("value"))
                                                                                    : QStringLiteral("on"))
                                         : QString()});
        }
    } else {
        fields.append({cod.attribute(QStringLiteral("name")), code});
    }
    const QString submitName = submit.attribute(QStringLiteral("name"));
    if (!submitName.isEmpty()) fields.append({submitName, submit.attribute(QStringLiteral("value"))});

    const QString action = form.isNull() ? QString() : form.attribute(QStringLiteral("action")).trimmed();
    QUrl target = QUrl(page.url).resolved(QUrl(action));
    target.setFragment(QString());
    kvo::net::HttpRequest req;
    req.timeouts = kvo::net::Timeouts::interactive();
    const bool post = !form.isNull() && form.attribute(QStringLiteral("method")).trimmed().toLower() == QLatin1String("post");
    if (post) {
        req.method = "POST";
        req.url = target.toString();
        req.form = fields;
    } else {
        target.setQuery(kvo::net::buildQuery(fields), QUrl::StrictMode);
        req.url = target.toString(QUrl::FullyEncoded);
    }
    return req;
}

// The rows of the fifth table of the document, each as its cells' texts
// (blanks collapsed and trimmed). Null (no list) when there is no fifth table.
std::optional<QList<QStringList>> fifthTable(const XmlDocument& doc) {
    const QList<XmlNode> tables = doc.select(QStringLiteral("//table"));
    if (tables.size() < 5) return std::nullopt;
    const XmlNode table = tables.at(4);
    QList<QStringList> rows;
    for (const XmlNode& tr : doc.select(QStringLiteral("./tr | ./thead/tr | ./tbody/tr | ./tfoot/tr"), {}, table)) {
        QStringList cells;
        for (const XmlNode& td : doc.select(QStringLiteral("./td | ./th"), {}, tr)) cells << td.text().simplified();
        rows << cells;
    }
    return rows;
}

// Reads a result table into `out` (rows 0 to 27, the value in cell 1).
void readResult(const QList<QStringList>& rows, MfinResult& out) {
    if (rows.size() < kRezultatRanduri) {
        out.esteOk = false;
        out.errMsg = QStringLiteral("Pagina Ministerului de Finante are un rezultat incomplet (%1 randuri).").arg(rows.size());
        return;
    }
    QStringList cells;
    for (int i = 0; i < kRezultatRanduri; ++i) cells << (rows.at(i).size() > 1 ? rows.at(i).at(1) : QString());
    out.esteOk = out.fromCells(cells);
}

// Reads the result: a single row gets one second chance (`again`, after
// `pauseMs`), then means not found; no fifth table is an error.
void readWithSecondChance(const std::function<std::optional<QList<QStringList>>()>& again, int pauseMs,
                          std::optional<QList<QStringList>> rows, const QString& pCui, MfinResult& out) {
    if (rows && rows->size() == 1) {
        if (pauseMs > 0) pause(pauseMs);
        rows = again();
        if (rows && rows->size() == 1) {
            out.esteOk = false;
            out.errMsg = QStringLiteral("CUI ") + pCui + QStringLiteral(" negasit!");
            return;
        }
    }
    if (!rows) {
        out.esteOk = false;
        out.errMsg = QStringLiteral("Pagina Ministerului de Finante nu contine tabelul rezultatului.");
        return;
    }
    readResult(*rows, out);
}

// The frame of both lookups: outputs cleared, the host read (without it a
// message and nothing sent), transport failures as the connection message.
void lookup(MfinResult& out, const std::function<void(const QString& host)>& body) {
    out.clear();
    const QString host = hostSetting();
    if (host.isEmpty()) {
        out.errMsg = QStringLiteral("Adresa paginii Ministerului de Finante nu este configurata.");
        return;
    }
    try {
        body(host);
    } catch (const kvo::net::NetError& e) {
        out.esteOk = false;
        out.errMsg = kvo::mfin::kMsgConectare + QLatin1Char(' ') + e.message();
    }
}

}  // namespace

void TfrmProcedures::CuiMfin(const QString& pCui, MfinResult& out) {
    lookup(out, [&](const QString& host) {
        Page page = fetchUrl(host + kPagePath);
        XmlNode cod = findInput(page.doc, QStringLiteral("name"), QStringLiteral("COD"));
        if (cod.isNull()) {
            pause(kvo::mfin::pauseFormMs);
            page = fetchUrl(host + kPagePath);
            cod = findInput(page.doc, QStringLiteral("name"), QStringLiteral("COD"));
            if (cod.isNull()) {
                out.errMsg = kvo::mfin::kMsgConectare;
                return;
            }
        }
        XmlNode submit = findInput(page.doc, QStringLiteral("type"), QStringLiteral("SUBMIT"));
        if (submit.isNull()) {
            pause(kvo::mfin::pauseFormMs);
            submit = findInput(page.doc, QStringLiteral("type"), QStringLiteral("SUBMIT"));
            if (submit.isNull()) {
                out.errMsg = kvo::mfin::kMsgConectare;
                return;
            }
        }
        const kvo::net::HttpRequest req = submission(page, cod, submit, pCui);
        auto get = [&req] { return fifthTable(fetch(req).doc); };
        readWithSecondChance(get, kvo::mfin::pauseResultMs, get(), pCui, out);
    });
}

void TfrmProcedures::CuiMfinNew(const QString& pCui, MfinResult& out) {
    lookup(out, [&](const QString& host) {
        const QString url = host + kPagePath + QStringLiteral("?captcha=null&cod=") + kvo::net::percentEncode(pCui);
        auto get = [&url] { return fifthTable(fetchUrl(url).doc); };
        readWithSecondChance(get, 0, get(), pCui, out);
    });
}
