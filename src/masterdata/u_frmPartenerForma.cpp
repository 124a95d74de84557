/*
 * Edits one partner row in a dialog: openOn loads it by name into ds, and the bound controls and
 * navigator work on that dataset. Scrolling, opening and leaving the fiscal code field rerun the
 * code check, which colours the field. Pick lists and lookup results write into the current row,
 * while the ANAF button lets a server function store the partner and then reloads the card.
 * Sub-screens open for the current partner or beside its row. A row in edit or insert state blocks
 * both reopening on another partner and closing, so pending changes must be posted or cancelled
 * first.
 */
#include "masterdata/u_frmPartenerForma.h"

#include "ui_u_frmPartenerForma.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "masterdata/u_frmPartener.h"
#include "masterdata/u_nomenclature.h"
#include "masterdata/u_partnerSubScreens.h"
#include "masterdata/u_recordBinder.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/grid/db_navigator.h"
#include "platform/os/shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>

using kvo::db::DatasetState;
using kvo::db::Value;
using kvo::masterdata::PickCopy;

namespace {

// ---------------------------------------------------------------- SQL

const QString kSqlPartener = QStringLiteral("select * from partener where partener= :ppartener");
const QString kSqlCuiAtributFiscal = QStringLiteral("SELECT * FROM o_cui_atribut_fiscal(:pcuiatributfiscal)");
const QString kSqlAplicTvaLaIncasare = QStringLiteral("SELECT * FROM o_partener_aplic_tva_la_incas_mf_kvo(:pcodcci)");
// Finds the code stored with or without the country prefix: for pCui 123 both '123' and 'RO123'
// count as existing. The parameter must therefore arrive without "RO", as splitFiscalCode's pCui
// is meant to supply it.
const QString kSqlVerifExistsPartener = QStringLiteral(
    "select exists(select * from partener where cod_cci = :pCui or cod_cci = 'RO'||:pCui) as exista_partener");
const QString kSqlAnafJsonOrm = QStringLiteral("select * from o_anaf_json_orm(:pRaspunsAnaf, :pInsUpdPartener)");
const QString kSqlTempAnafCui = QStringLiteral("select * from pg_temp.temp_anaf_cui order by cui");
const QString kSqlEuCifraAfaceri = QStringLiteral("select count(*) from eu_cifra_afaceri");
const QString kSqlPaginaWeb =
    QStringLiteral("select base_url_serviciu_web from servicii_web_anaf where serviciu_web = :serviciu_web");
const QString kSqlEmitentComisionar = QStringLiteral("select * from emitent where este_comisionar");
const QString kSqlEmitent = QStringLiteral("select * from emitent");

// Lookup buttons: the field beside them, the pick list and what it copies.
struct FieldLookup {
    // Names the card's column and also the button: "tara" is served by the tool button btn_tara.
    const char* field;
    const char* key;
    // Each pair is the pick list's column, then the card's column it fills; {"emitent",
    // "comisionar_default"} copies the picked emitent into comisionar_default.
    QList<PickCopy> copies;
};
// The entry with an empty key has no pick list; it is listed so that the constructor connects its
// button, and runFieldLookup must branch off to the action before it reaches the table.
const QList<FieldLookup>& fieldLookups() {
    static const QList<FieldLookup> list = {
        {"tara", "frmTara", {{"tara", "tara"}}},
        {"localit", "frmLocalitate", {{"localit", "localit"}}},
        {"adr_localitate", "frmlocalitate_judet_tara",
         {{"localitate", "adr_localitate"}, {"cod_iso_tara", "adr_cod_iso_tara"}, {"cod_judet", "adr_cod_iso_judet"},
          {"judet", "adr_judet"}}},
        {"adr_cod_iso_tara", "", {}},  // the ISO countries: action "frmPartenerForma.CodIsoTara"
        {"comisionar_default", "frmEmitenti", {{"emitent", "comisionar_default"}}},
        {"comis_volum_vinz_client", "frmComis_volum_vinz_client", {{"comis_volum_vinz_client", "comis_volum_vinz_client"}}},
        {"tip_dealer", "frmTip_Dealer", {{"tip_dealer", "tip_dealer"}}},
        {"politica_pret", "frmPolitica_Pret", {{"politica_pret", "politica_pret"}}},
        {"moneda_default", "frmMoneda", {{"moneda", "moneda_default"}}},
        {"gr_partener", "frmGr_Partener", {{"gr_partener", "gr_partener"}}},
        {"tip_transfer_marfa", "frmTip_transfer_marfa", {{"tip_transfer_marfa", "tip_transfer_marfa"}}},
        {"mod_livrare_marfa_default", "frmModLivrareMarfa", {{"mod_livrare_marfa", "mod_livrare_marfa_default"}}},
    };
    return list;
}

// Sub-screen buttons.
const QStringList kSubButtons = {"btnPuncteLucru", "btnPersoaneContact", "btnConturiBancare", "btnBancaMea",
                                 "btnConturiContabile", "btnBonitate", "btnAdreseFtp", "btnCifraAfaceri",
                                 "btnAlteInformatii", "btnPartenerRaportare", "btnEntitatiPublice"};

using kvo::screens::WaitCursor;

void showError(const QString& text) { kvo::screens::showMessage(text, kvo::screens::MessageKind::Error); }
void showInfo(const QString& text) { kvo::screens::showMessage(text, kvo::screens::MessageKind::Information); }

// Dereferences dmKvo without a test, so callers must know it is set; openOn and checkFiscalCode
// test it first.
kvo::db::Connection& conn() { return dmKvo->pgConn; }

}  // namespace

TfrmPartenerForma::TfrmPartenerForma(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmPartenerForma) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmPartenerForma"));
    ds.setSql(kSqlPartener);
    ds.setUpdateTable(QStringLiteral("partener"));
    ds.setKeyFields({QStringLiteral("partener")});
    ds.setFieldRequired(QStringLiteral("partener"), true);
    ds.setFieldRequired(QStringLiteral("data_ins"), true);
    ds.setFieldRequired(QStringLiteral("discontinued"), true);
    ds.onNewRecord = [this](kvo::db::Query& q) { newRecord(q); };
    // Both hooks end in a server query, so moving to or opening a row can raise a DbError from the
    // check as well as from the load.
    ds.onAfterScroll = [this](kvo::db::Query&) { checkFiscalCode(); };
    ds.onAfterOpen = [this](kvo::db::Query&) { checkFiscalCode(); };

    navigator = new kvo::grid::DbNavigator(ui->navHolder);
    navigator->setObjectName(QStringLiteral("navPartener"));
    navigator->setDataset(&ds);
    navigator->setVisibleButtons(kvo::grid::DbNavigator::AllButtons);
    ui->navLayout->addWidget(navigator);

    binder_ = new kvo::masterdata::RecordBinder(&ds, this, this);
    // The check queries the server, and an exception must not escape into Qt's event loop, so a
    // database error is shown here.
    connect(ui->ed_cod_cci, &QLineEdit::editingFinished, this, [this] {
        try {
            checkFiscalCode();
        } catch (const kvo::db::DbError& e) {
            showError(e.message());
        }
    });

    // Buttons are found by object name, so renaming one in the form silently disconnects its
    // lookup: a missing button is skipped without an error.
    for (const FieldLookup& l : fieldLookups()) {
        const QString field = QString::fromLatin1(l.field);
        if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_") + field))
            connect(b, &QToolButton::clicked, this, [this, field] { runFieldLookup(field); });
    }
    for (const QString& name : kSubButtons)
        if (auto* b = findChild<QPushButton*>(name))
            connect(b, &QPushButton::clicked, this, [this, name] { openSubScreen(name); });

    connect(ui->btnAnaf, &QPushButton::clicked, this, &TfrmPartenerForma::btnAnafClick);
    connect(ui->btnKvo, &QPushButton::clicked, this, &TfrmPartenerForma::btnKvoClick);
    connect(ui->btnOpenApi, &QPushButton::clicked, this, &TfrmPartenerForma::btnOpenApiClick);
    connect(ui->btnMFinanteVechi, &QPushButton::clicked, this, &TfrmPartenerForma::btnMFinanteVechiClick);
    connect(ui->btnMail, &QToolButton::clicked, this, [this] {
        if (hasRow()) kvo::os::shellOpen(QStringLiteral("Mailto:") + ds.field(QStringLiteral("email_adr")).asString(),
                                         QStringLiteral("open"));
    });
    // The second item is the serviciu_web key that openWebPage looks up, not an address. The
    // lambda copies the key because this list ends with the constructor.
    const QList<QPair<QPushButton*, QString>> pages = {{ui->btnMFinante, "pagina_mfinante"},
                                                       {ui->btnOnrc, "pagina_onrc"},
                                                       {ui->btnSplitAplica, "pagina_split_tva"},
                                                       {ui->btnSplitIban, "pagina_iban_tva"},
                                                       {ui->btnTvaIncasareAnaf, "pagina_tva_incasare"},
                                                       {ui->btnInactiviAnaf, "pagina_agenti_inactivi"}};
    for (const auto& p : pages) connect(p.first, &QPushButton::clicked, this, [this, key = p.second] { openWebPage(key); });

    kvo::screens::translateOnActivate(this);
}

// The hooks go first, so that closing the dataset cannot call back into a card being torn down.
// The navigator is a child widget, deleted by the QWidget base only after the members are gone, so
// it has to let go of ds here. The binder is deleted while both the dataset and the controls still
// exist.
TfrmPartenerForma::~TfrmPartenerForma() {
    ds.onNewRecord = nullptr;
    ds.onAfterScroll = nullptr;
    ds.onAfterOpen = nullptr;
    navigator->setDataset(nullptr);
    delete binder_;
    binder_ = nullptr;
    ds.close();
    delete ui;
}

// A new row not yet posted counts as a row even if the dataset still reports itself empty.
bool TfrmPartenerForma::hasRow() const { return ds.isActive() && (!ds.isEmpty() || ds.state() == DatasetState::Insert); }

bool TfrmPartenerForma::isEditing() const {
    return ds.isActive() && (ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert);
}

QString TfrmPartenerForma::currentPartner() {
    if (!hasRow()) return QString(QLatin1String(""));
    return ds.field(QStringLiteral("partener")).asString();
}

// Throws instead of discarding a pending edit, so callers must post or cancel first and be ready
// for a DbError. The read-only flag and the name parameter are set between close and open because
// they apply to the query about to run. A name that matches nothing leaves the card open without a
// row.
void TfrmPartenerForma::openOn(const QString& partener, bool readOnly) {
    if (isEditing()) throw kvo::db::DbError(kMsgGuard);
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Conexiunea la baza de date nu este configurata."));
    ds.close();
    ds.setConnection(&conn());
    ds.setReadOnly(readOnly);
    ds.setParam(QStringLiteral("ppartener"), Value(partener));
    ds.open();
}

void TfrmPartenerForma::newRecord(kvo::db::Query& q) {
    // Fills two of the three columns marked required in the constructor; the partner's name is
    // left to the operator.
    q.field(QStringLiteral("discontinued")).setValue(false);
    q.field(QStringLiteral("data_ins")).setValue(QDate::currentDate());
}

// ---------------------------------------------------------------- fiscal code

bool TfrmPartenerForma::checkFiscalCode() {
    // Stays true when there is no row, no data module or a foreign partner, so those cases show
    // the code in black.
    bool valid = true;
    if (hasRow() && dmKvo) {
        const QString code = ds.field(QStringLiteral("cod_cci")).asString();
        const kvo::db::Field tara = ds.field(QStringLiteral("tara"));
        QString sql;
        // The prefix wins over the country: "RO123" with tara "DE" is still checked as a company
        // code. Without the prefix, a tara other than "RO" skips the check, while an empty or "RO"
        // tara picks the company or personal-code check by da_nu_persoana_juridica. The prefix
        // comparison is case-sensitive.
        if (code.left(2) == QLatin1String("RO"))
            sql = TfrmPartener::kSqlCuiCorect;
        else if (!tara.isNull() && tara.asString() != QLatin1String("RO"))
            sql.clear();  // a foreign partner: no check
        else
            sql = ds.field(QStringLiteral("da_nu_persoana_juridica")).asBool() ? TfrmPartener::kSqlCuiCorect
                                                                               : TfrmPartener::kSqlCnpCorect;
        if (!sql.isEmpty()) {
            kvo::db::Params p;
            p.set(QStringLiteral("p_cui"), Value(code));
            valid = conn().scalar(sql, p).toBool();
        }
    }
    // The flag and the colour are set together on every call, so a valid code also clears the red
    // left by the previous row.
    cuiRed_ = !valid;
    QPalette pal = ui->ed_cod_cci->palette();
    pal.setColor(QPalette::Text, valid ? Qt::black : Qt::red);
    ui->ed_cod_cci->setPalette(pal);
    return valid;
}

// Reads the text in the edit box, not the dataset field, and upper-cases it before the server
// splits it. The two parts are kept in atributFiscal and pCui; if the function returns no row both
// become null strings, so nothing remains from an earlier code.
QString TfrmPartenerForma::splitFiscalCode() {
    kvo::db::Params p;
    p.set(QStringLiteral("pcuiatributfiscal"), Value(ui->ed_cod_cci->text().toUpper()));
    const kvo::db::Result r = conn().select(kSqlCuiAtributFiscal, p);
    atributFiscal = r.rowCount() ? r.value(0, QStringLiteral("patributfiscal")).toString() : QString();
    pCui = r.rowCount() ? r.value(0, QStringLiteral("pcui")).toString() : QString();
    return pCui;
}

// ---------------------------------------------------------------- "ANAF"

void TfrmPartenerForma::btnAnafClick() {
    // Only the Edit state is refused. A pending insert may go on, because the server stores the
    // partner itself and the unposted row is cancelled afterwards.
    if (ds.isActive() && ds.state() == DatasetState::Edit) {
        showInfo(kMsgGuard);
        return;
    }
    // The server function writes the partner: only for operators who may.
    if (!kvo::mayAddPartner || ds.isReadOnly()) {
        showError(kMsgFaraDrept);
        return;
    }
    WaitCursor wait;
    // An Abort ends the run without a message; database errors and other standard exceptions show
    // their text, including those thrown below to stop the run.
    try {
        if (!hasRow() || ds.field(QStringLiteral("cod_cci")).asString().trimmed().isEmpty()) {
            showInfo(kMsgCompletatiCui);
            return;
        }
        // Only a new partner is tested for duplicates; for a stored one the query would find its
        // own row.
        const bool inserting = ds.state() == DatasetState::Insert;
        const QString cui = splitFiscalCode();
        if (inserting) {
            kvo::db::Params p;
            p.set(QStringLiteral("pCui"), Value(cui));
            if (conn().scalar(kSqlVerifExistsPartener, p).toBool())
                throw kvo::db::DbError(QStringLiteral("Exista deja un partener/parteneri cu acest CUI = ") + cui);
        }
        // The action reads anafCui and answers through anafErrMsg and anafResponse. Both are
        // emptied first so that an earlier call's answer cannot be taken for this one. A false
        // return from runAction is treated as the check being unavailable, and a filled anafErrMsg
        // stops before anything is sent to the server function.
        anafCui = cui;
        anafErrMsg.clear();
        anafResponse.clear();
        if (!kvo::screens::runAction(QStringLiteral("frmPartenerForma.VerifANAF"), *this))
            throw kvo::db::DbError(QStringLiteral("Verificarea ANAF nu este disponibila."));
        if (!anafErrMsg.isEmpty()) throw kvo::db::DbError(anafErrMsg);

        kvo::db::Params p;
        p.set(QStringLiteral("pRaspunsAnaf"), Value(anafResponse));
        p.set(QStringLiteral("pInsUpdPartener"), Value(true));
        // The rows are read back from pg_temp, which belongs to one database session, so both
        // statements must run on the same connection.
        conn().select(kSqlAnafJsonOrm, p);
        const kvo::db::Result rows = conn().select(kSqlTempAnafCui);
        if (rows.rowCount() == 1) {
            // A pending new row is dropped: the card shows the stored partner.
            if (isEditing()) ds.cancelEdit();
            // With nr_ins equal to 1 the partner was inserted, and ds still holds the old name as
            // its parameter, so the card is reopened under the returned name. Otherwise the same
            // parameter still applies and a refresh is enough. The cancel above must come first,
            // since openOn throws while a row is being edited.
            if (rows.value(0, QStringLiteral("nr_ins")).toInt() == 1)
                openOn(rows.value(0, QStringLiteral("denumire_fara_diacritice")).toString(), ds.isReadOnly());
            else
                ds.refresh();
            showInfo(kMsgPreluate);
        } else if (rows.rowCount() == 0) {
            showInfo(QStringLiteral("Cui negasit.") + QLatin1Char('\r') + QStringLiteral("Raspuns ANAF = ") + anafResponse);
        }
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- "KVO"

void TfrmPartenerForma::btnKvoClick() {
    WaitCursor wait;
    try {
        // A missing row or code ends quietly, and so does an invalid code, whose only sign is the
        // red text set by checkFiscalCode.
        if (!hasRow() || ds.field(QStringLiteral("cod_cci")).isNull()) return;
        if (!checkFiscalCode()) return;
        if (conn().scalar(kSqlEuCifraAfaceri).toInt64() == 0) {
            showInfo(kMsgEuCifraAfaceri);
            return;
        }
        kvo::db::Params p;
        p.set(QStringLiteral("pcodcci"), ds.field(QStringLiteral("cod_cci")).value());
        conn().select(kSqlAplicTvaLaIncasare, p);
        TfrmPartenerCifraAfaceri* f = frmPartenerCifraAfaceri();
        // Set before showing, as in openSubScreen, so that the shared turnover screen has its
        // caller's name by the time it appears.
        f->frm = QStringLiteral("frmPartenerForma");
        if (f->isVisible()) f->hide();
        kvo::screens::showOwned(f, this);
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    }
}

// ---------------------------------------------------------------- the hidden lookups

void TfrmPartenerForma::btnOpenApiClick() {
    try {
        // The result is ignored, so when no such action is available the button does nothing,
        // unlike the ANAF check, which reports it.
        kvo::screens::runAction(QStringLiteral("frmPartenerForma.OpenApi"), *this);
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TfrmPartenerForma::btnMFinanteVechiClick() {
    try {
        kvo::screens::runAction(QStringLiteral("frmPartenerForma.MFinanteVechi"), *this);
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Copies a lookup's result into the card, each optional part only if its flag in c is set; mfin
// marks the source that follows slightly different rules. A row already in edit or insert is
// reused, otherwise one is started: append on an empty dataset, edit on a stored partner. Nothing
// is posted here, so the changes stay pending and the card cannot be closed until they are
// settled.
void TfrmPartenerForma::applyLookupChoice(const PartnerLookupChoice& c, bool mfin) {
    if (!isEditing()) {
        if (ds.isEmpty())
            ds.append();
        else
            ds.edit();
    }
    auto set = [this](const char* field, const Value& v) { ds.field(QString::fromLatin1(field)).setValue(v); };
    // The VAT flag decides the prefix: cui "123" is stored as "RO123" for a VAT payer and as "123"
    // otherwise, replacing the previous code in both cases.
    const bool tva = c.platitorTva;
    set("cod_cci", Value(tva ? QStringLiteral("RO") + c.cui : c.cui));
    set("da_nu_persoana_juridica", Value(true));
    set("da_nu_client", Value(true));
    set("da_nu_furnizor", Value(true));
    if (c.adresa) set("adresa", Value(c.adresaText));
    // The locality is not taken over when mfin is set, even if its flag is on.
    if (c.localitate && !mfin) set("localit", Value(c.localitateText));
    if (c.nume) set("partener", Value(c.numeText));
    if (c.telefon) set("telefon", Value(c.telefonText));
    if (c.nrInmatriculare) {
        set("reg_comert_jud", Value(c.jText));
        set("reg_comert_nr", Value(c.nrText));
        // With mfin the date always follows the choice, and an invalid date clears the column.
        // Without it, an empty jText leaves the stored date as it was.
        if (mfin || !c.jText.isEmpty()) set("reg_comert_data", c.data.isValid() ? Value(c.data) : Value::null());
    }
    if (c.nrAutorizatie) set("nr_autorizatie_alcool", Value(c.nrAutorizatieText));
    if (c.judet) set("judet_ro", Value(c.judetText));
    // With mfin the VAT column is written even when its flag is off; otherwise it changes only on
    // request, although the prefix above has already followed tva.
    if (c.platitoareTva || mfin) set("da_nu_platitor_tva", Value(tva));
    if (c.codPostal) set("cod_postal_adresa", Value(c.codPostalText));
}

void TfrmPartenerForma::setLookupButtonsEnabled(bool on) {
    for (QPushButton* b : {ui->btnAnaf, ui->btnKvo, ui->btnOpenApi, ui->btnMFinanteVechi}) b->setEnabled(on);
}

// ---------------------------------------------------------------- lookups and sub-screens

void TfrmPartenerForma::runFieldLookup(const QString& field) {
    try {
        if (field == QLatin1String("adr_cod_iso_tara")) {
            kvo::screens::runAction(QStringLiteral("frmPartenerForma.CodIsoTara"), *this);
            return;
        }
        for (const FieldLookup& l : fieldLookups()) {
            if (field != QLatin1String(l.field)) continue;
            const QString key = QString::fromLatin1(l.key);
            if (key == QLatin1String("frmEmitenti")) {
                // Only the sales agents, and the operators' full list afterwards.
                auto* f = qobject_cast<kvo::masterdata::NomenclatureScreen*>(kvo::masterdata::pickListScreen(key));
                if (!f) return;
                // The screen's dataset is used by other callers too, so its query must not stay
                // narrowed. The destructor also runs when runPickList throws or aborts, and it
                // closes the dataset before putting the full statement back.
                struct Restore {
                    kvo::masterdata::NomenclatureScreen* f;
                    ~Restore() {
                        f->ds.close();
                        f->ds.setSql(kSqlEmitent);
                    }
                } restore{f};
                f->ds.close();
                f->ds.setSql(kSqlEmitentComisionar);
                // Runs while the guard is alive, so the list opens on the narrowed statement.
                kvo::masterdata::runPickList(key, ds, l.copies);
                return;
            }
            kvo::masterdata::runPickList(key, ds, l.copies);
            return;
        }
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    }
}

void TfrmPartenerForma::openSubScreen(const QString& button) {
    try {
        const QString partner = currentPartner();
        // The partner is handed over before exec, which blocks until the sub-screen closes. The
        // name was read once at the start, and is empty when the card has no row.
        auto modal = [&](kvo::masterdata::PartnerSubScreen* f) {
            f->setPartner(partner);
            f->exec();
        };
        if (button == QLatin1String("btnPuncteLucru")) modal(frmPartener_Punct_Lucru_Partener());
        else if (button == QLatin1String("btnPersoaneContact")) modal(frmPartenerContact());
        else if (button == QLatin1String("btnConturiBancare")) {
            // This screen takes its partner through a field of its own instead of setPartner, so
            // it cannot go through the helper above.
            TfrmPartener_Banca* f = frmPartener_Banca();
            f->vPartener = partner;
            f->exec();
        } else if (button == QLatin1String("btnBancaMea")) modal(frmPartener_Eu_Banca());
        else if (button == QLatin1String("btnConturiContabile")) modal(frmPartenerConta());
        else if (button == QLatin1String("btnBonitate")) modal(frmClienti_Nesolvabili());
        else if (button == QLatin1String("btnAdreseFtp")) modal(frmPartenerFtpUser());
        else if (button == QLatin1String("btnCifraAfaceri")) {
            TfrmPartenerCifraAfaceri* f = frmPartenerCifraAfaceri();
            f->frm = QStringLiteral("frmPartenerForma");
            if (f->isVisible()) f->hide();  // shown again: re-read for this partner
            kvo::screens::showOwned(f, this);
        } else if (button == QLatin1String("btnAlteInformatii")) {
            // No partner is passed: this panel and the reporting one work on the card's own row,
            // which is why done closes them.
            kvo::screens::showOwned(frmpartener_AlteInformatii(), this);
        } else if (button == QLatin1String("btnPartenerRaportare")) {
            kvo::screens::showOwned(frmPartenerRaportare(), this);
        } else if (button == QLatin1String("btnEntitatiPublice")) {
            kvo::screens::runAction(QStringLiteral("frmPartenerForma.EntitatiPublice"), *this);
        }
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    }
}

void TfrmPartenerForma::openWebPage(const QString& key) {
    try {
        kvo::db::Params p;
        p.set(QStringLiteral("serviciu_web"), Value(key));
        // The address comes from the pgConKvoGen connection, not from the one that holds the
        // partners. An unknown key or a blank address opens nothing.
        const QString url = dmKvo->pgConKvoGen.scalar(kSqlPaginaWeb, p).toString().trimmed();
        if (!url.isEmpty()) kvo::os::shellOpen(url, QStringLiteral("open"));
    } catch (const std::exception&) {
        // The page is a convenience: a failure is ignored.
    }
}

// ---------------------------------------------------------------- closing

bool TfrmPartenerForma::closeQuery() {
    // Tells the operator why closing is refused, so each call during a pending edit shows the
    // message once.
    if (isEditing()) {
        showInfo(kMsgGuard);
        return false;
    }
    return true;
}

// QDialog sends accept, reject and the Escape key through here, so a pending edit keeps the dialog
// open whichever way it is dismissed. The panels are closed before the base call ends the dialog,
// and only if they already exist.
void TfrmPartenerForma::done(int r) {
    if (!closeQuery()) return;
    // The panels edit the card's row: they go with it.
    if (auto* f = kvo::screens::existing<TfrmPartenerRaportare>(QStringLiteral("frmPartenerRaportare"))) f->close();
    if (auto* f = kvo::screens::existing<Tfrmpartener_AlteInformatii>(QStringLiteral("frmpartener_AlteInformatii")))
        f->close();
    QDialog::done(r);
}

// Checked before the base class, whose closeEvent calls reject and so reaches done. Ignoring the
// event here keeps the window open and avoids showing the message a second time.
void TfrmPartenerForma::closeEvent(QCloseEvent* e) {
    if (!closeQuery()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

KVO_REGISTER_SCREEN(TfrmPartenerForma, frmPartenerForma, kvo::screens::Mode::Modal);
