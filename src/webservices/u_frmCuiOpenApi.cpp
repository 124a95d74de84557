/*
 * Looks up a company by its CUI over HTTP and shows company data in a dialog where ticks select
 * what is to be taken over. CuiResultDialog builds the boxes, and each time the program shows it,
 * it clears them and calls the fill() of the derived screen. The two screens only copy results
 * already held by the frmPartenerForma card, so openApi or mfin must be filled before the dialog
 * opens. CuiOpenAPI() does the request and readAnswer() the parsing, apart from any dialog;
 * choice() hands back ticks and texts together.
 */
#include "webservices/u_frmCuiOpenApi.h"

#include "core/screens/u_screens.h"
#include "webservices/u_publicLookups.h"
#include "webservices/u_awb.h"

#include "platform/db/errors.h"
#include "platform/net/xml.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

const QString kServiciuOpenApi = QStringLiteral("openapi_firme");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The boxes are disabled, so the operator cannot edit a value; what choice() returns is what
// fill() put there.
QLineEdit* valueBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(false);
    QFont f = e->font();
    f.setBold(true);
    e->setFont(f);
    return e;
}

QCheckBox* tick(QWidget* parent, const char* name, const QString& caption, bool on) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(on);
    return c;
}

}  // namespace

// ---------------------------------------------------------------- the result dialog

CuiResultDialog::CuiResultDialog(const QString& name, bool withLocality, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(name);
    auto* g = new QGridLayout(this);
    // Shared with the line() helper by reference: each entry uses the current row and then moves
    // it on, so the order of the calls is the order on screen.
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("CUI"), this), row, 0);
    g->addWidget(cxTextEdit1Cui = valueBox(this, "cxTextEdit1Cui"), row++, 1, 1, 3);
    auto line = [&](QCheckBox* c, QLineEdit* e) {
        g->addWidget(c, row, 0);
        g->addWidget(e, row++, 1, 1, 3);
    };
    line(cxCheckBox2Adresa = tick(this, "cxCheckBox2Adresa", QStringLiteral("Adresa"), true),
         cxTextEdit2Adresa = valueBox(this, "cxTextEdit2Adresa"));
    // Without locality neither widget is created, which is why choice() tests both pointers and a
    // fill() for such a dialog must not touch them.
    if (withLocality)
        line(cxCheckBox3Localitate = tick(this, "cxCheckBox3Localitate", QStringLiteral("Localitate"), false),
             cxTextEdit3Localitate = valueBox(this, "cxTextEdit3Localitate"));
    line(cxCheckBox4Nume = tick(this, "cxCheckBox4Nume", QStringLiteral("Nume"), true),
         cxTextEdit4Nume = valueBox(this, "cxTextEdit4Nume"));
    line(cxCheckBox5Telefon = tick(this, "cxCheckBox5Telefon", QStringLiteral("Telefon"), true),
         cxTextEdit5Telefon = valueBox(this, "cxTextEdit5Telefon"));
    line(cxCheckBox6NrInmatriculare = tick(this, "cxCheckBox6NrInmatriculare", QStringLiteral("NrInmatriculare"), true),
         cxTextEdit6NrInmatriculare = valueBox(this, "cxTextEdit6NrInmatriculare"));
    // The three parts of the registration number share one row and have no tick of their own.
    g->addWidget(cxTextEdit6_1J = valueBox(this, "cxTextEdit6_1J"), row, 1);
    g->addWidget(cxTextEdit6_2Nr = valueBox(this, "cxTextEdit6_2Nr"), row, 2);
    g->addWidget(cxDateEdit6_3Data = valueBox(this, "cxDateEdit6_3Data"), row++, 3);
    line(cxCheckBox7NrAutorizatie = tick(this, "cxCheckBox7NrAutorizatie", QStringLiteral("NrAutorizatie"), false),
         cxTextEdit7NrAutorizatie = valueBox(this, "cxTextEdit7NrAutorizatie"));
    line(cxCheckBox8Judet = tick(this, "cxCheckBox8Judet", QStringLiteral("Judet"), false),
         cxTextEdit8Judet = valueBox(this, "cxTextEdit8Judet"));
    g->addWidget(cxCheckBox9PlatitoareTVA = tick(this, "cxCheckBox9PlatitoareTVA", QStringLiteral("PlatitoareTVA"), true),
                 row, 0);
    // Shows the answer itself, whether the company pays VAT, and is disabled for that reason. The
    // tick to its left, with the same caption, only says whether to take that answer over.
    cxCheckBox9DaNuPlatitoareTVA = tick(this, "cxCheckBox9DaNuPlatitoareTVA", QStringLiteral("PlatitoareTVA"), false);
    cxCheckBox9DaNuPlatitoareTVA->setEnabled(false);
    g->addWidget(cxCheckBox9DaNuPlatitoareTVA, row++, 1);
    line(cxCheckBox10CodPostal = tick(this, "cxCheckBox10CodPostal", QStringLiteral("CodPostal"), true),
         cxTextEdit10CodPostal = valueBox(this, "cxTextEdit10CodPostal"));
    cxButton2 = new QPushButton(QStringLiteral("OK"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setDefault(true);
    g->addWidget(cxButton2, row, 3);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 360);
}

// Finds the boxes through the widget tree, so it fits dialogs with or without locality. The
// selecting ticks are left alone and keep the operator's choice when the same dialog is shown
// again.
void CuiResultDialog::clearBoxes() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
    // Clearing the text alone would leave the old date in date_, and choice() would still return
    // it.
    setDate(QDate());
    cxCheckBox9DaNuPlatitoareTVA->setChecked(false);
}

// Keeps the stored date and its text in step; set the date only through here. An invalid date
// shows as an empty box.
void CuiResultDialog::setDate(const QDate& d) {
    date_ = d;
    cxDateEdit6_3Data->setText(d.isValid() ? d.toString(kDateFormat) : QString());
}

void CuiResultDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window, and must not wipe and refill the boxes.
    if (e->spontaneous()) return;
    clearBoxes();
    // OK is enabled only after fill() returned true. On false or on a database error the dialog
    // stays open with OK disabled, so nothing can be accepted.
    cxButton2->setEnabled(false);
    try {
        if (fill()) cxButton2->setEnabled(true);
    } catch (const kvo::db::DbError& err) {
        kvo::screens::showMessage(err.message(), kvo::screens::MessageKind::Error);
    }
}

// Texts are returned whether ticked or not; the caller has to look at the flag beside each one.
PartnerLookupChoice CuiResultDialog::choice() const {
    PartnerLookupChoice c;
    c.cui = cxTextEdit1Cui->text();
    // Not to be confused with platitoareTva below: this is the company's VAT status, the other is
    // the tick to take it over.
    c.platitorTva = cxCheckBox9DaNuPlatitoareTVA->isChecked();
    c.adresa = cxCheckBox2Adresa->isChecked();
    c.adresaText = cxTextEdit2Adresa->text();
    c.localitate = cxCheckBox3Localitate && cxCheckBox3Localitate->isChecked();
    c.localitateText = cxTextEdit3Localitate ? cxTextEdit3Localitate->text() : QString();
    c.nume = cxCheckBox4Nume->isChecked();
    c.numeText = cxTextEdit4Nume->text();
    c.telefon = cxCheckBox5Telefon->isChecked();
    c.telefonText = cxTextEdit5Telefon->text();
    c.nrInmatriculare = cxCheckBox6NrInmatriculare->isChecked();
    c.jText = cxTextEdit6_1J->text();
    c.nrText = cxTextEdit6_2Nr->text();
    c.data = date_;
    c.dataText = cxDateEdit6_3Data->text();
    c.nrAutorizatie = cxCheckBox7NrAutorizatie->isChecked();
    c.nrAutorizatieText = cxTextEdit7NrAutorizatie->text();
    c.judet = cxCheckBox8Judet->isChecked();
    c.judetText = cxTextEdit8Judet->text();
    c.platitoareTva = cxCheckBox9PlatitoareTVA->isChecked();
    c.codPostal = cxCheckBox10CodPostal->isChecked();
    c.codPostalText = cxTextEdit10CodPostal->text();
    return c;
}

// Splits at the slashes: "J12/345/1998" gives j "J12", nr "345" and 1 January 1998 as the date.
// Missing parts keep their defaults, so "J12" alone sets only j, and anything after a third slash
// is ignored.
RegComParts splitRegCom(const QString& whole) {
    RegComParts r;
    const QStringList parts = whole.split(QLatin1Char('/'));
    if (!parts.value(0).isEmpty()) r.j = parts.value(0);
    if (!parts.value(1).isEmpty()) r.nr = parts.value(1);
    const QString year = parts.value(2);
    if (!year.isEmpty()) {
        bool ok = false;
        const int y = year.trimmed().toInt(&ok);
        // Only the year is known, so its first day stands for it. Text that is not a number, or a
        // year such as 0 that QDate rejects, throws instead of giving an empty date.
        const QDate d = ok ? QDate(y, 1, 1) : QDate();
        if (!d.isValid())
            throw kvo::db::DbError(QStringLiteral("'%1' nu este un an valid.").arg(year));
        r.data = d;
    }
    return r;
}

// Replaces Romanian letters by plain ones, so "Timiș" becomes "Timis"; other characters stay. S
// and T are listed with both comma and cedilla, since both forms occur in texts.
QString foldRomanian(const QString& text) {
    static const QString from = QString::fromUtf8("ĂăÂâÎîȘșȚțŞşŢţ");
    // Paired with the string above by position, 14 characters each; a letter added to one needs
    // its partner at the same place in the other.
    static const QString to = QStringLiteral("AaAaIiSsTtSsTt");
    QString out = text;
    for (int i = 0; i < from.size(); ++i) out.replace(from.at(i), to.at(i));
    return out;
}

// ---------------------------------------------------------------- company data

TfrmCuiOpenApi::TfrmCuiOpenApi(QWidget* parent) : CuiResultDialog(QStringLiteral("frmCuiOpenApi"), true, parent) {}

// Returns the one shared object by reference, so a change made by a caller holds for the later
// requests.
kvo::net::Timeouts& TfrmCuiOpenApi::timeouts() {
    static kvo::net::Timeouts t = kvo::net::Timeouts::interactive();
    return t;
}

void TfrmCuiOpenApi::readAnswer(const QByteArray& xml, CuiOpenApiResult& out) {
    const kvo::net::XmlDocument doc = kvo::net::XmlDocument::parse(xml);
    auto value = [&doc](const char* element) {
        // The XPath string() of an element that is not there is empty, so a missing field gives an
        // empty text and no error.
        return doc.evaluateString(QStringLiteral("string(//") + QString::fromLatin1(element) + QStringLiteral("[1])"));
    };
    out.raspunsCui = value("cif");
    out.raspunsAdresa = value("address");
    out.raspunsLocalitate = value("city");
    out.raspunsNume = value("name");
    out.raspunsTelefon = value("phone");
    out.raspunsNrInmatriculare = value("registration-id");
    // Split once here, so fill() can show the parts directly; a bad year leaves this method as a
    // DbError.
    const RegComParts parts = splitRegCom(out.raspunsNrInmatriculare);
    out.raspunsJ = parts.j;
    out.raspunsNr = parts.nr;
    out.raspunsData = parts.data;
    out.raspunsNrAutorizatie = value("authorization-number");
    out.raspunsJudet = value("state");
    // A missing or empty element leaves the flag as it was, which after clear() in CuiOpenAPI() is
    // its reset value. Otherwise true and false are accepted in any case, as are whole numbers:
    // "0" means no, "1" yes, while "da" throws.
    if (!doc.select(QStringLiteral("//vat[1]/node()")).isEmpty()) {
        const QString vat = value("vat").trimmed();
        bool isNumber = false;
        const qlonglong n = vat.toLongLong(&isNumber);
        if (vat.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            out.raspunsPlatitoareTVA = true;
        else if (vat.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            out.raspunsPlatitoareTVA = false;
        else if (isNumber)
            out.raspunsPlatitoareTVA = n != 0;
        else
            throw kvo::db::DbError(QStringLiteral("'%1' nu este o valoare logica valida.").arg(vat));
    }
    out.raspunsCodPostal = value("zip");
}

void TfrmCuiOpenApi::CuiOpenAPI(const QString& pCui, CuiOpenApiResult& out) {
    // Done before anything can fail, so the data of a company looked up earlier never remains
    // beside an error.
    out.clear();
    // Stores the text, shows it and always throws Abort, so no line after a call to it runs.
    auto fail = [&out](const QString& text) {
        out.raspunsMsgErr = text;
        kvo::screens::showMessage(text, kvo::screens::MessageKind::Error);
        throw kvo::db::Abort();
    };
    QString base;
    try {
        base = kvo::awb::serviceBaseUrl(kServiciuOpenApi);
    } catch (const kvo::awb::CourierError& e) {
        fail(e.message());
    }
    const QString negasit = QStringLiteral("CUI ") + pCui + QStringLiteral(" negasit!");
    kvo::net::HttpResponse reply;
    try {
        reply = kvo::net::get(base + QStringLiteral("/api/companies/") + kvo::net::percentEncode(pCui) +
                                  QStringLiteral(".xml"),
                              timeouts());
    } catch (const kvo::net::NetError& e) {
        fail(QStringLiteral("Serviciul de date ale firmelor nu raspunde: ") + e.message());
    }
    // Any answer with a non-success status is reported as CUI not found; only a request that got
    // no usable reply gives the service message above.
    if (!reply.isSuccess()) fail(negasit);
    try {
        readAnswer(reply.body, out);
    } catch (const kvo::net::XmlError&) {
        // Has to come before fail(), which writes raspunsMsgErr; the other way round the throw
        // would skip the clearing.
        out.clear();
        fail(negasit);
    }
}

bool TfrmCuiOpenApi::fill() {
    // Only the partner card supplies data; for any other value of frm OK stays disabled.
    if (frm != QLatin1String("frmPartenerForma")) return false;
    const CuiOpenApiResult& r = frmPartenerForma()->openApi;
    cxTextEdit1Cui->setText(r.raspunsCui);
    cxTextEdit2Adresa->setText(r.raspunsAdresa);
    // Used without a null test because this screen's constructor always asks for the locality
    // line.
    cxTextEdit3Localitate->setText(r.raspunsLocalitate);
    cxTextEdit4Nume->setText(r.raspunsNume);
    cxTextEdit5Telefon->setText(r.raspunsTelefon);
    cxTextEdit6NrInmatriculare->setText(r.raspunsNrInmatriculare);
    cxTextEdit6_1J->setText(r.raspunsJ);
    cxTextEdit6_2Nr->setText(r.raspunsNr);
    // The date is shown only beside a J part: "/345/1998" yields a date when split, but the box
    // stays empty.
    setDate(!r.raspunsJ.isEmpty() ? r.raspunsData : QDate());
    cxTextEdit7NrAutorizatie->setText(r.raspunsNrAutorizatie);
    cxTextEdit8Judet->setText(r.raspunsJudet);
    cxCheckBox9DaNuPlatitoareTVA->setChecked(r.raspunsPlatitoareTVA);
    cxTextEdit10CodPostal->setText(r.raspunsCodPostal);
    return true;
}

KVO_REGISTER_SCREEN(TfrmCuiOpenApi, frmCuiOpenApi, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- Ministry of Finance

TfrmCuiMinisterulFinantelorPublice::TfrmCuiMinisterulFinantelorPublice(QWidget* parent)
    : CuiResultDialog(QStringLiteral("frmCuiMinisterulFinantelorPublice"), false, parent) {}

bool TfrmCuiMinisterulFinantelorPublice::fill() {
    if (frm != QLatin1String("frmPartenerForma")) return false;
    TfrmPartenerForma* card = frmPartenerForma();
    const MfinResult& r = card->mfin;
    // The CUI comes from the card, not from the result like the other values.
    cxTextEdit1Cui->setText(card->pCui);
    cxTextEdit2Adresa->setText(r.adresa);
    cxTextEdit4Nume->setText(r.partener);
    cxTextEdit5Telefon->setText(r.telefon);
    cxTextEdit6NrInmatriculare->setText(r.nrRegCom);
    // Split only now, while the dialog is being shown. A bad year throws to showEvent(), which
    // displays the message; the boxes above are then filled already, but OK stays disabled.
    const RegComParts parts = splitRegCom(r.nrRegCom);
    cxTextEdit6_1J->setText(parts.j);
    cxTextEdit6_2Nr->setText(parts.nr);
    setDate(!parts.j.isEmpty() ? parts.data : QDate());
    cxTextEdit7NrAutorizatie->setText(r.actAutorizatie);
    cxTextEdit8Judet->setText(r.judetul);
    // The mere presence of a valid value counts as paying VAT; what the value is plays no part.
    cxCheckBox9DaNuPlatitoareTVA->setChecked(r.taxaPeValoareaAdaugata.isValid());
    cxTextEdit10CodPostal->setText(r.codPostal);
    return true;
}

KVO_REGISTER_SCREEN(TfrmCuiMinisterulFinantelorPublice, frmCuiMinisterulFinantelorPublice, kvo::screens::Mode::Modal);
