/*
 * Runs the small screens around a partner record: work points, contacts, bank accounts, ledger
 * accounts, insolvency notes, turnover history and a few code lists. A static table of descriptors
 * gives each grid screen its SQL, keys, columns, pickers and closing rule, and a shared base class
 * turns that data into behaviour. For a partner-bound screen the partner must be set before the
 * show, because the pre-open step compares it with the query parameter and reopens only on a
 * difference. Screens with special needs add dataset hooks on top. The last two dialogs have no
 * dataset of their own and edit the partner card's current row through a binder.
 */
#include "masterdata/u_partnerSubScreens.h"

#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_globals.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmPartenerForma.h"
#include "masterdata/u_recordBinder.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_view.h"
#include "platform/os/shell.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using kvo::db::DatasetState;
using kvo::db::Value;
using kvo::masterdata::NomenclatureDescriptor;
using kvo::masterdata::NomenclatureScreen;
using kvo::masterdata::NomGuard;
using kvo::masterdata::NomLookup;
using kvo::masterdata::PartnerSubDescriptor;
using kvo::masterdata::PartnerSubScreen;

namespace {

using namespace kvo::masterdata::nomcols;

// ---------------------------------------------------------------- SQL

const QString kSqlPunctLucruPartener =
    QStringLiteral("select * from partener_punct_lucru where partener = :partener order by partener_punct_lucru");
const QString kSqlPunctLucru = QStringLiteral("select * from partener_punct_lucru order by partener, partener_punct_lucru");
const QString kSqlContact = QStringLiteral("select * from partener_contact where partener = :partener order by scv");
// Coalesce turns the null maximum of a partner without contacts into 0, so the first contact gets
// number 1.
const QString kSqlContactNextScv =
    QStringLiteral("select coalesce(max(scv), 0) + 1 from partener_contact where partener = :partener");
// The parameter is spelled :pPartener here, unlike in the other queries, so the descriptor for
// this screen must pass that same spelling.
const QString kSqlBanca = QStringLiteral("select * from partener_banca where partener = :pPartener order by partener");
const QString kSqlVerifIban = QStringLiteral("SELECT o_verif_iban(:piban)");
const QString kSqlEuBanca = QStringLiteral("select * from partener_eu_banca where partener = :partener order by partener");
const QString kSqlConta = QStringLiteral("select * from part_mon_conta where partener = :partener");
const QString kSqlNesolvabili = QStringLiteral("select * from clienti_nesolvabili where partener = :partener");
const QString kSqlCifraAfaceri =
    QStringLiteral("select * from partener_cifra_afaceri where partener = :partener order by data_schimbare_plafon");
const QString kSqlCifraInsert = QStringLiteral(
    "insert into partener_cifra_afaceri (partener, data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) "
    "values (:partener, :data_schimbare_plafon, :da_nu_tva_la_incasare, :cifra_afaceri)");
// The date is both part of the row's key and an editable value, so the new date is bound as
// :data_schimbare_plafon and the stored one as :old_data. Binding the new date in the where clause
// would miss the row whenever the date was changed.
const QString kSqlCifraUpdate = QStringLiteral(
    "update partener_cifra_afaceri set data_schimbare_plafon = :data_schimbare_plafon, "
    "da_nu_tva_la_incasare = :da_nu_tva_la_incasare, cifra_afaceri = :cifra_afaceri "
    "where partener = :partener and data_schimbare_plafon = :old_data");
const QString kSqlCifraDelete =
    QStringLiteral("delete from partener_cifra_afaceri where partener = :partener and data_schimbare_plafon = :old_data");
const QString kSqlFtpUser = QStringLiteral("select * from partener_ftp_user where partener = :partener order by user_name");
const QString kSqlPoliticaPret = QStringLiteral("select * from politica_pret order by politica_pret");
const QString kSqlComisVolum = QStringLiteral("select * from comis_volum_vinz_client order by comis_volum_vinz_client");
// Accounts in 'Lei' match whatever currency is asked for. With a null :moneda the first comparison
// is never true in SQL, so only the 'Lei' accounts come back.
const QString kSqlContaPart = QStringLiteral(
    "select * from conta where conts like :conts and (moneda = :moneda or moneda = 'Lei') order by conts, conta");
const QString kSqlComisNrZileInt = QStringLiteral("select * from comis_nr_zile_int order by nr_zile_int");

const QString kMsgIbanIncorect = QStringLiteral("IBAN-ul introdus este incorect!");
// Raised when an update or delete of the turnover history touches no row, meaning the key read
// earlier no longer exists in the table.
const QString kMsgRandDisparut = QStringLiteral("Randul a fost modificat sau sters de alt utilizator.");

// ---------------------------------------------------------------- descriptors


PartnerSubDescriptor base(const QString& className, const QString& table, const QString& sql, const QStringList& keys,
                          const QString& param = QStringLiteral("partener")) {
    // Fills the settings shared by the descriptors, and the callers then override what differs.
    // The caption is the class name without its first letter, so TfrmPartenerContact gives
    // frmPartenerContact. An empty param marks a screen that is not bound to a partner: it gets no
    // filter value before opening and no partner in new rows.
    PartnerSubDescriptor d;
    d.nom.className = className;
    d.nom.caption = className.mid(1);
    d.nom.table = table;
    d.nom.sql = sql;
    d.nom.keyFields = keys;
    d.nom.inactiveFilter = false;
    d.nom.guard = NomGuard::None;
    d.nom.translated = false;
    d.partnerParam = param;
    return d;
}

// Each pair is the picker's column first and the work point's column second, so one chosen
// locality fills four cells together and keeps name, county and country consistent.
const QList<QPair<QString, QString>> kLocalitateJudetTara = {{"localitate", "adr_pl_localitate"},
                                                             {"cod_iso_tara", "adr_pl_cod_iso_tara"},
                                                             {"cod_judet", "adr_pl_cod_iso_judet"},
                                                             {"judet", "adr_pl_judet"}};

// The account picker's parameters: the synthetic prefix and the row's currency.
NomLookup contaPick(const QStringList& cells, const QString& conts) {
    // The order of cells matters: the first receives the synthetic account and the second the
    // analytic one. Both come from the same picked row, so the pair always exists together in the
    // account list.
    NomLookup l = lookup(cells, QStringLiteral("frmConta_part"),
                         {{QStringLiteral("conts"), cells.at(0)}, {QStringLiteral("conta"), cells.at(1)}});
    l.prepare = [conts](NomenclatureScreen& self, QDialog& picker) {
        auto* p = dynamic_cast<NomenclatureScreen*>(&picker);
        if (!p) return;
        // The picker is closed before its parameters change, so that its next opening reads with
        // the new prefix and currency instead of showing the rows of the previous pick.
        p->ds.close();
        p->ds.setParam(QStringLiteral("conts"), Value(conts));
        // The currency comes from the row being edited. The Insert test covers a first row being
        // typed into an otherwise empty dataset. Without a usable row the currency is null, which
        // leaves only the 'Lei' accounts to choose from.
        p->ds.setParam(QStringLiteral("moneda"), self.ds.isActive() && (!self.ds.isEmpty() || self.ds.state() == DatasetState::Insert)
                                                     ? self.ds.field(QStringLiteral("moneda")).value()
                                                     : Value::null());
    };
    return l;
}

// The work point's agent: the operators who are sales agents, and the
// operators' full list again afterwards (also on cancel).
NomLookup comisionarPick() {
    NomLookup l = lookup({"comisionar"}, "frmEmitenti", {{"emitent", "comisionar"}});
    l.prepare = [](NomenclatureScreen&, QDialog& picker) {
        if (auto* p = dynamic_cast<NomenclatureScreen*>(&picker)) {
            // The statement is swapped on a closed dataset, so the filtered list is read when the
            // picker opens.
            p->ds.close();
            p->ds.setSql(QStringLiteral("select * from emitent where este_comisionar"));
        }
    };
    l.after = [](QDialog& picker) {
        if (auto* p = dynamic_cast<NomenclatureScreen*>(&picker)) {
            p->ds.close();
            // The full statement is taken back from the picker's own descriptor, not from a copy
            // here, so a change to that descriptor needs no change in this function.
            p->ds.setSql(p->descriptor().sql);
        }
    };
    return l;
}

// Builds the descriptor of each grid screen. The className must equal the C++ class name letter
// for letter, since the constructors look their descriptor up by that text. Key fields must
// identify one row of the query, because they are also used to find a row again after a refresh.
QList<PartnerSubDescriptor> buildDescriptors() {
    QList<PartnerSubDescriptor> list;
    {
        auto d = base("TfrmPartener_Punct_Lucru_Partener", "partener_punct_lucru", kSqlPunctLucruPartener,
                      {"partener", "partener_punct_lucru"});
        d.nom.columns = {txt("partener_punct_lucru", 50, "PartenerPunctLucru"),
                         look("localit_punct_lucru", 30, "LocalitPunctLucru"),
                         txt("strada_pl", 50, "StradaPunctLucru"),
                         txt("nr_strada_pl", 10, "NrStradaPunctLucru"),
                         txt("adresa_punct_lucru", 100, "AdresaPunctLucru"),
                         txt("cod_postal_adresa_pl", 6, "CodPostalPunctLucru"),
                         txt("cod_fiscal_partener_punct_lucru", 15, "CUI PartenerPunctLucru"),
                         txt("gln_pl", 13, "GLN PunctLucru"),
                         txt("telefon_pl", 50, "TelefonPunctLucru"),
                         txt("email_adr_pl", 50, "EmailPunctLucru"),
                         look("magazie_pl", 5, "MagaziePunctLucru"),
                         look("comisionar", 100, "Comisionar"),
                         look("adr_pl_localitate", 0, "Adr PL Localitate"),
                         txt("adr_pl_judet", 0, "Adr PL Judet"),
                         txt("adr_pl_cod_iso_tara", 0, "Adr PL CodIsoTara"),
                         txt("adr_pl_cod_iso_judet", 0, "Adr PL CodIsoJudet"),
                         txt("adr_pl_strada", 0, "Adr PL Strada"),
                         txt("adr_pl_nr_strada", 0, "Adr PL NrStrada"),
                         txt("adr_pl_adresa", 0, "Adr PL Adresa"),
                         look("gr_partener_pl", 0, "GrPartenerPL"),
                         col("discontinued", "Inactiv")};
        d.nom.lookups = {lookup({"localit_punct_lucru"}, "frmLocalitate", {{"localit", "localit_punct_lucru"}}),
                         lookup({"adr_pl_localitate"}, "frmlocalitate_judet_tara", kLocalitateJudetTara),
                         lookup({"magazie_pl"}, "frmMagazie", {{"magazie", "magazie_pl"}}),
                         lookup({"gr_partener_pl"}, "frmGr_Partener", {{"gr_partener", "gr_partener_pl"}}),
                         comisionarPick()};
        d.nom.inactiveFilter = true;
        d.nom.guard = NomGuard::Msg;
        d.nom.translated = true;
        // Makes the constructor install a hook that re-reads the rows after a post and returns to
        // the posted one by its two key fields.
        d.refreshAfterPost = true;
        d.exportButtons = true;
        list << d;
    }
    {
        // Same table as the previous descriptor but across all partners. The empty parameter name
        // switches the partner filter off, so the partner appears as a column with its own picker
        // instead of being filled in automatically.
        auto d = base("TfrmPartener_punct_lucru", "partener_punct_lucru", kSqlPunctLucru, {"partener", "partener_punct_lucru"},
                      QString());
        d.nom.columns = {look("partener", 100), txt("partener_punct_lucru", 50), txt("gln_pl", 13), look("magazie_pl", 5),
                         look("localit_punct_lucru", 30), txt("strada_pl", 50), txt("adresa_punct_lucru", 100),
                         txt("telefon_pl", 50), txt("email_adr_pl", 50), txt("cod_fiscal_partener_punct_lucru", 15),
                         col("discontinued", "inactiv"), txt("nr_strada_pl", 10), txt("bloc_pl", 10), txt("scara_pl", 5),
                         txt("etaj_pl", 5), txt("apt_pl", 5), txt("sector_pl", 1), txt("cod_postal_adresa_pl", 6),
                         col("data_export"), col("data_import"), look("adr_pl_localitate"), txt("adr_pl_judet"),
                         txt("adr_pl_cod_iso_judet"), txt("adr_pl_cod_iso_tara"), txt("adr_pl_strada"),
                         txt("adr_pl_nr_strada"), txt("adr_pl_adresa"), txt("orar_receptie_marfa"), txt("comisionar", 100),
                         look("gr_partener_pl")};
        d.nom.lookups = {lookup({"partener"}, "frmPartener", {{"partener", "partener"}}),
                         lookup({"localit_punct_lucru"}, "frmLocalitate", {{"localit", "localit_punct_lucru"}}),
                         lookup({"adr_pl_localitate"}, "frmlocalitate_judet_tara", kLocalitateJudetTara),
                         lookup({"magazie_pl"}, "frmMagazie", {{"magazie", "magazie_pl"}}),
                         lookup({"gr_partener_pl"}, "frmGr_Partener", {{"gr_partener", "gr_partener_pl"}})};
        d.nom.inactiveFilter = true;
        d.nom.guard = NomGuard::Msg;
        d.nom.translated = true;
        d.exportButtons = true;
        list << d;
    }
    {
        // The partner is part of the key but not a visible column, so a new contact depends on
        // newRecord to fill it in.
        auto d = base("TfrmPartenerContact", "partener_contact", kSqlContact, {"partener", "scv"});
        d.nom.columns = {col("scv"), txt("persoana_contact", 100), txt("functie", 20), txt("telefon", 50),
                         txt("email_adr", 50), look("partener_punct_lucru", 50), col("data_ins"),
                         col("discontinued", "inactiv")};
        d.nom.lookups = {lookup({"partener_punct_lucru"}, "frmPartener_punct_lucru")};
        d.nom.inactiveFilter = true;
        list << d;
    }
    {
        // Only the query parameter is called pPartener. The table column is still partener, and
        // newRecord looks for it under that name.
        auto d = base("TfrmPartener_Banca", "partener_banca", kSqlBanca, {"partener", "banca", "cont_banca"},
                      QStringLiteral("pPartener"));
        d.nom.caption = QStringLiteral("FrmPartener_Banca");
        d.nom.columns = {look("banca", 100, "Banca"), txt("cont_banca", 28, "ContBanca"), look("moneda", 3, "Moneda"),
                         col("da_nu_implicit", "Implicit"), col("discontinued", "Inactiv")};
        d.nom.lookups = {lookup({"banca"}, "frmBanca"), lookup({"moneda"}, "frmMoneda")};
        d.nom.inactiveFilter = true;
        d.nom.guard = NomGuard::Shared;
        d.nom.translated = true;
        list << d;
    }
    {
        auto d = base("TfrmPartener_Eu_Banca", "partener_eu_banca", kSqlEuBanca, {"partener", "banca", "cont_banca"});
        d.nom.columns = {look("banca", 100), look("cont_banca", 28)};
        // One pick fills both cells, so the bank and the account number come from the same
        // frmEu_Banca row and cannot be mixed.
        d.nom.lookups = {lookup({"banca", "cont_banca"}, "frmEu_Banca", {{"banca", "banca"}, {"cont_banca", "cont_banca"}})};
        d.nom.guard = NomGuard::Msg;
        d.nom.translated = true;
        d.okButton = false;
        list << d;
    }
    {
        // Keyed by partner and currency, so a partner has one set of ledger accounts for each
        // currency. The currency should be chosen before the accounts, because the account pickers
        // filter by it.
        auto d = base("TfrmPartenerConta", "part_mon_conta", kSqlConta, {"partener", "moneda"});
        d.nom.columns = {look("moneda", 3), look("conts_client", 7), look("conta_client", 25), look("conts_furn", 7),
                         look("conta_furn", 25), look("conts_avzf", 7), look("conta_avzf", 25)};
        // The prefixes are SQL LIKE patterns: "411%" accepts any synthetic account starting with
        // 411, while the supplier and avzf pairs share the wider "40%".
        d.nom.lookups = {lookup({"moneda"}, "frmMoneda"), contaPick({"conts_client", "conta_client"}, "411%"),
                         contaPick({"conts_furn", "conta_furn"}, "40%"), contaPick({"conts_avzf", "conta_avzf"}, "40%")};
        d.okButton = false;
        list << d;
    }
    {
        // The key is id, which is not shown as a column. The emitent and data_ins columns are
        // overwritten by the screen's own hook at each post.
        auto d = base("TfrmClienti_Nesolvabili", "clienti_nesolvabili", kSqlNesolvabili, {"id"});
        d.nom.columns = {txt("obs", 100, "Observatii"), txt("emitent", 100, "Emitent"), col("data_ins", "DataInserarii")};
        d.nom.translated = true;
        list << d;
    }
    {
        // Changes to this table are written by the screen class with its own statements and an
        // audit row, so a column added here must also be added to those insert and update
        // statements and their parameters.
        auto d = base("TfrmPartenerCifraAfaceri", "partener_cifra_afaceri", kSqlCifraAfaceri,
                      {"partener", "data_schimbare_plafon"});
        d.nom.columns = {col("data_schimbare_plafon"), col("da_nu_tva_la_incasare"), col("cifra_afaceri")};
        d.okButton = false;
        list << d;
    }
    {
        auto d = base("TfrmPartenerFtpUser", "partener_ftp_user", kSqlFtpUser, {"partener", "user_name"});
        d.nom.columns = {txt("user_name"), txt("user_pass")};
        list << d;
    }
    {
        auto d = base("TfrmPolitica_Pret", "politica_pret", kSqlPoliticaPret, {"politica_pret"}, QString());
        d.nom.columns = {txt("politica_pret", 10, "PoliticaPret"), txt("politica_pret_den", 200, "DenumirePoliticaPret"),
                         col("discontinued", "Inactiv")};
        d.nom.inactiveFilter = true;
        // Together with the guard text below, this lets the screen close on a row that is in edit
        // state but unchanged, and stops it only when there are real changes.
        d.nom.guard = NomGuard::Unposted;
        d.nom.translated = true;
        d.guardText = QStringLiteral("Tastati Commit sau RollBack...");
        // The rows can be edited but not added or removed: the constructor blocks appending in the
        // grid and leaves the insert and delete buttons out of the navigator.
        d.noInsertDelete = true;
        list << d;
    }
    {
        auto d = base("TfrmComis_volum_vinz_client", "comis_volum_vinz_client", kSqlComisVolum, {"comis_volum_vinz_client"},
                      QString());
        d.nom.columns = {txt("comis_volum_vinz_client", 25, "ComisVolumVinzClient"), col("proc_comis", "%Comis"),
                         col("discontinued", "Inactiv")};
        d.nom.inactiveFilter = true;
        // Stricter than the Unposted guard: because a guard text is set below, any row in edit or
        // insert state blocks closing, even one where nothing was typed.
        d.nom.guard = NomGuard::Msg;
        d.nom.translated = true;
        d.nom.newRowActive = true;
        d.guardText = QStringLiteral("Tastati Comit sau RollBack..");
        list << d;
    }
    {
        // A read-only list with no table to write to. Its query needs :conts and :moneda, and the
        // empty partner parameter means the shared pre-open step sets neither, so they have to be
        // supplied beforehand, as contaPick does.
        auto d = base("TfrmConta_part", QString(), kSqlContaPart, {"conts", "conta"}, QString());
        d.nom.columns = {txt("conts", 7, "Cont Sintetic"), txt("conta", 25, "Cont Analitic"), txt("moneda", 3, "Moneda"),
                         txt("den_conta", 100, "Denumire Cont Analitic"), col("discontinued", "Inactiv")};
        d.nom.readOnly = true;
        d.nom.translated = true;
        list << d;
    }
    {
        auto d = base("TfrmComisNrZileInt", "comis_nr_zile_int", kSqlComisNrZileInt, {"nr_zile_int"}, QString());
        d.nom.columns = {col("nr_zile_int"), col("proc_comis"), col("discontinued")};
        d.nom.required = {"nr_zile_int", "discontinued"};
        d.okButton = false;
        list << d;
    }
    return list;
}

const QList<PartnerSubDescriptor>& descriptors() {
    // Built on the first call and kept for the rest of the program. The list is const and never
    // rebuilt, so pointers and references to its elements stay valid.
    static const QList<PartnerSubDescriptor> list = buildDescriptors();
    return list;
}

const PartnerSubDescriptor& descriptorOf(const char* className) {
    // The name has to match a descriptor exactly, upper and lower case included; a class added
    // without its descriptor stops at the assertion in debug builds.
    const PartnerSubDescriptor* d = kvo::masterdata::partnerSubDescriptor(QString::fromLatin1(className));
    Q_ASSERT(d);
    return *d;
}

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

// A closed dataset counts as not editing, so callers can ask without checking isActive first.
bool editing(const kvo::db::Query& q) {
    return q.isActive() && (q.state() == DatasetState::Edit || q.state() == DatasetState::Insert);
}

// The card's current partner ("" without a card or a row).
QString cardPartner() {
    // Asks for a card that already exists, and the null test covers the case where there is none.
    // Callers must treat an empty result as "no card partner" and not as a partner code.
    auto* card = kvo::screens::existing<TfrmPartenerForma>(QStringLiteral("frmPartenerForma"));
    return card ? card->currentPartner() : QString(QLatin1String(""));
}

}  // namespace

namespace kvo::masterdata {

// Linear, case-sensitive search, with null for an unknown name. The pointer refers to the static
// list, so the caller must not delete it.
const PartnerSubDescriptor* partnerSubDescriptor(const QString& className) {
    for (const PartnerSubDescriptor& d : descriptors())
        if (d.nom.className == className) return &d;
    return nullptr;
}

// Applies the descriptor's switches to the widgets the base class has already created, then
// installs the optional refresh hook. With the options left at their defaults the screen stays a
// plain nomenclature grid.
PartnerSubScreen::PartnerSubScreen(const PartnerSubDescriptor& d, QWidget* parent)
    : NomenclatureScreen(d.nom, parent), sub_(d) {
    if (!sub_.okButton) okButton()->hide();
    if (sub_.noInsertDelete) {
        grid()->setAppendAllowed(false);
        if (grid()->navigator())
            grid()->navigator()->setVisibleButtons(kvo::grid::DbNavigator::Navigation | kvo::grid::DbNavigator::Edit |
                                                   kvo::grid::DbNavigator::Post | kvo::grid::DbNavigator::Cancel |
                                                   kvo::grid::DbNavigator::Refresh);
    }
    if (sub_.exportButtons) {
        auto* exp = new QPushButton(QStringLiteral("E&xportGrid"), this);
        exp->setObjectName(QStringLiteral("btnExportGrid"));
        exp->setAutoDefault(false);
        auto* des = new QPushButton(QStringLiteral("&Deschide"), this);
        des->setObjectName(QStringLiteral("btnDeschide"));
        des->setAutoDefault(false);
        // Fixed positions 0 to 3 put the label, file name and two buttons in front of whatever the
        // row already holds, in that reading order.
        buttonRow()->insertWidget(0, new QLabel(QStringLiteral("Ultimul fisier exportat:"), this));
        lblFisier = new QLabel(QString(), this);
        lblFisier->setObjectName(QStringLiteral("lblFisier"));
        buttonRow()->insertWidget(1, lblFisier);
        buttonRow()->insertWidget(2, exp);
        buttonRow()->insertWidget(3, des);
        connect(exp, &QPushButton::clicked, this, [this] {
            const QString file = Tfrm_Export_Grid::run(grid());
            // An empty result leaves the label alone, so it keeps naming the last file that was
            // really exported.
            if (!file.isEmpty()) lblFisier->setText(file);
        });
        // The label's text is the only store of the file path, so reformatting or shortening it
        // for display would break the opening of the file.
        connect(des, &QPushButton::clicked, this, [this] { kvo::Deschide(lblFisier->text()); });
    }
    if (sub_.refreshAfterPost)
        ds.onAfterPost = [](kvo::db::Query& q) {
            // The key values are copied before the refresh, because the refresh re-reads the rows
            // and the current position cannot be relied on afterwards. The locate call then moves
            // back to the row just posted, wherever the sort order has put it.
            const QStringList keys = q.keyFields();
            QList<Value> values;
            for (const QString& k : keys) values << q.field(k).value();
            q.refresh();
            q.locate(keys, values);
        };
}

// The dataset belongs to the base class and is destroyed after this part of the object, so the
// hook is removed first and cannot run during the rest of the teardown.
PartnerSubScreen::~PartnerSubScreen() { ds.onAfterPost = nullptr; }

// Must be called before the screen opens its data. A different partner discards an unposted edit
// and closes the dataset, since the rows and the edit belong to the old partner. The same partner
// with an open dataset changes nothing, so a running edit survives.
void PartnerSubScreen::setPartner(const QString& partener) {
    if (partener != partner_ || !ds.isActive()) {
        if (editing(ds)) ds.cancelEdit();
        ds.close();
    }
    partner_ = partener;
}

// Binds the partner before the dataset opens. If the parameter already holds the same partner the
// dataset is left as it is, which avoids a needless re-read and keeps the current row. Otherwise
// it is closed first, so that the next opening uses the new value.
void PartnerSubScreen::beforeShowOpen() {
    if (sub_.partnerParam.isEmpty()) return;
    const Value v(partner_);
    if (ds.params().isAssigned(sub_.partnerParam) && ds.params().value(sub_.partnerParam) == v) return;
    ds.close();
    ds.setParam(sub_.partnerParam, v);
}

// The base defaults go in first and the partner last, so the partner wins. Most partner-bound
// grids do not show this column, so without this step the user could not supply it. The field test
// allows for a query without a partener column.
void PartnerSubScreen::newRecord(kvo::db::Query& q) {
    NomenclatureScreen::newRecord(q);
    if (!sub_.partnerParam.isEmpty() && q.findField(QStringLiteral("partener")).isValid())
        q.field(QStringLiteral("partener")).setValue(Value(partner_));
}

bool PartnerSubScreen::closeQuery() {
    if (sub_.guardText.isEmpty()) return NomenclatureScreen::closeQuery();
    // Text still sitting in an open cell editor is pushed into the row first; otherwise the test
    // below could take a changed row for an unchanged one and the typed text would be lost on
    // closing.
    grid()->view()->commitEditor();
    // Take a row opened for editing but not changed: under the Unposted guard pending is false and
    // the screen may close, while under the other guards pending is true and the warning appears.
    const bool pending = sub_.nom.guard == NomGuard::Unposted ? editing(ds) && ds.isModified() : editing(ds);
    if (pending) {
        kvo::screens::showMessage(sub_.guardText, kvo::screens::MessageKind::Warning);
        return false;
    }
    // Reached with an open edit only under the Unposted guard and only when nothing was modified,
    // so cancelling here loses no input.
    if (editing(ds)) ds.cancelEdit();
    return true;
}

}  // namespace kvo::masterdata

// ---------------------------------------------------------------- plain members

#define KVO_PARTNER_SUB_DEFINE(Class, accessor)                                                   \
    Class::Class(QWidget* parent) : kvo::masterdata::PartnerSubScreen(descriptorOf(#Class), parent) {} \
    KVO_REGISTER_SCREEN(Class, accessor, kvo::screens::Mode::Modal)

// The macro passes the class name as text to descriptorOf, so renaming one of these classes means
// renaming its descriptor too. It also registers the screens as modal.
KVO_PARTNER_SUB_DEFINE(TfrmPartener_Punct_Lucru_Partener, frmPartener_Punct_Lucru_Partener);
KVO_PARTNER_SUB_DEFINE(TfrmPartener_punct_lucru, frmPartener_punct_lucru);
KVO_PARTNER_SUB_DEFINE(TfrmPartener_Eu_Banca, frmPartener_Eu_Banca);
KVO_PARTNER_SUB_DEFINE(TfrmPartenerConta, frmPartenerConta);
KVO_PARTNER_SUB_DEFINE(TfrmPartenerFtpUser, frmPartenerFtpUser);
KVO_PARTNER_SUB_DEFINE(TfrmPolitica_Pret, frmPolitica_Pret);
KVO_PARTNER_SUB_DEFINE(TfrmComis_volum_vinz_client, frmComis_volum_vinz_client);
KVO_PARTNER_SUB_DEFINE(TfrmConta_part, frmConta_part);

// Written out by hand because the macro registers modal screens and this one is modeless.
TfrmComisNrZileInt::TfrmComisNrZileInt(QWidget* parent)
    : kvo::masterdata::PartnerSubScreen(descriptorOf("TfrmComisNrZileInt"), parent) {}
KVO_REGISTER_SCREEN(TfrmComisNrZileInt, frmComisNrZileInt, kvo::screens::Mode::Modeless);

// Insolvency notes: who wrote them and when.
TfrmClienti_Nesolvabili::TfrmClienti_Nesolvabili(QWidget* parent)
    : kvo::masterdata::PartnerSubScreen(descriptorOf("TfrmClienti_Nesolvabili"), parent) {
    // Set at each post and not when the row is created, so editing an old note replaces its author
    // and date with the current operator and today, whatever was typed in those cells.
    ds.onBeforePost = [](kvo::db::Query& q) {
        q.field(QStringLiteral("emitent")).setValue(Value(kvo::operatorCode));
        q.field(QStringLiteral("data_ins")).setValue(Value(QDate::currentDate()));
    };
}
KVO_REGISTER_SCREEN(TfrmClienti_Nesolvabili, frmClienti_Nesolvabili, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- contacts

TfrmPartenerContact::TfrmPartenerContact(QWidget* parent)
    : PartnerSubScreen(descriptorOf("TfrmPartenerContact"), parent) {
    btnMail = new QPushButton(QStringLiteral("@"), this);
    btnMail->setObjectName(QStringLiteral("btnMail"));
    btnMail->setAutoDefault(false);
    buttonRow()->insertWidget(0, btnMail);
    connect(btnMail, &QPushButton::clicked, this, [this] {
        // With no row there is no address to read, so the click does nothing. Otherwise the
        // address is handed to the system as a mailto link, which opens the default mail program.
        if (ds.isActive() && !ds.isEmpty())
            kvo::os::shellOpen(QStringLiteral("Mailto:") + ds.field(QStringLiteral("email_adr")).asString(),
                               QStringLiteral("open"));
    });
}

// Asks the database, not the loaded rows, for the highest number of the screen's partner. With
// stored numbers 1, 2 and 5 the result is 6; with no contacts it is 1.
int TfrmPartenerContact::nextScv() {
    kvo::db::Params p;
    p.set(QStringLiteral("partener"), Value(partner()));
    return dmKvo->pgConn.scalar(kSqlContactNextScv, p).toInt();
}

void TfrmPartenerContact::newRecord(kvo::db::Query& q) {
    PartnerSubScreen::newRecord(q);
    // The highest stored number + 1: a deleted contact leaves a gap, never a collision.
    int scv = nextScv();
    // Rows held in the dataset count as well as stored ones. If the database gives 5 but a held
    // row already has number 6, the result becomes 7. A query without the scv column leaves the
    // database's number unchanged.
    for (int pos = 0; pos < q.physicalRowCount(); ++pos) {
        const int col = q.fieldIndex(QStringLiteral("scv"));
        if (col >= 0) scv = std::max(scv, q.valueAt(pos, col).toInt() + 1);
    }
    q.field(QStringLiteral("scv")).setValue(Value(scv));
    // An open partner card takes precedence over the partner set by the base class; without one,
    // the base value stays.
    const QString card = cardPartner();
    if (!card.isEmpty()) q.field(QStringLiteral("partener")).setValue(Value(card));
    q.field(QStringLiteral("data_ins")).setValue(Value(QDateTime::currentDateTime()));
}

KVO_REGISTER_SCREEN(TfrmPartenerContact, frmPartenerContact, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- bank accounts

TfrmPartener_Banca::TfrmPartener_Banca(QWidget* parent) : PartnerSubScreen(descriptorOf("TfrmPartener_Banca"), parent) {
    // Calls newRecord itself and then writes its own values, so the order matters: vPartener and
    // the two false flags must come after the general defaults. New accounts therefore start as
    // active and not implicit.
    ds.onNewRecord = [this](kvo::db::Query& q) {
        newRecord(q);
        q.field(QStringLiteral("partener")).setValue(Value(vPartener));
        q.field(QStringLiteral("discontinued")).setValue(Value(false));
        q.field(QStringLiteral("da_nu_implicit")).setValue(Value(false));
    };
    // A rejected account number only warns: the value stays.
    ds.onFieldChanged = [](kvo::db::Query&, const kvo::db::Field& f) {
        // The check costs a database call, so it runs only for the account number and only when
        // there is one; clearing the cell gives no warning.
        if (f.name() != QLatin1String("cont_banca") || f.isNull()) return;
        try {
            kvo::db::Params p;
            p.set(QStringLiteral("piban"), f.value());
            if (!dmKvo->pgConn.scalar(kSqlVerifIban, p).toBool())
                kvo::screens::showMessage(kMsgIbanIncorect, kvo::screens::MessageKind::Warning);
        } catch (const kvo::db::DbError& e) {
            // A failed check is reported like any other database error and goes no further, so the
            // user can carry on editing the row.
            showDbError(e);
        }
    };
}

void TfrmPartener_Banca::beforeShowOpen() {
    // Copies vPartener into the base class first, because the base step compares that partner with
    // the query parameter. In the reverse order the screen would open with the previous partner's
    // accounts.
    setPartner(vPartener);
    PartnerSubScreen::beforeShowOpen();
}

KVO_REGISTER_SCREEN(TfrmPartener_Banca, frmPartener_Banca, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- turnover history

TfrmPartenerCifraAfaceri::TfrmPartenerCifraAfaceri(QWidget* parent)
    : PartnerSubScreen(descriptorOf("TfrmPartenerCifraAfaceri"), parent) {
    edPartener = new QLineEdit(this);
    edPartener->setObjectName(QStringLiteral("edPartener"));
    edPartener->setReadOnly(true);
    mainLayout()->insertWidget(0, edPartener);
    // These hooks run before the dataset's own post and delete, which lets the screen write the
    // change together with its audit row.
    ds.onBeforePost = [this](kvo::db::Query& q) { saveWithAudit(q); };
    ds.onBeforeDelete = [this](kvo::db::Query& q) { deleteWithAudit(q); };
}

// Both hooks capture this object, while the dataset lives on in the base class a little longer, so
// they are cleared before the members they use disappear.
TfrmPartenerCifraAfaceri::~TfrmPartenerCifraAfaceri() {
    ds.onBeforePost = nullptr;
    ds.onBeforeDelete = nullptr;
}

void TfrmPartenerCifraAfaceri::beforeShowOpen() {
    // The partner is taken from the card only when the opener is the card. For any other value of
    // frm the partner set earlier stays in force, and so does the text in the read-only box.
    if (frm == QLatin1String("frmPartenerForma")) {
        setPartner(cardPartner());
        edPartener->setText(partner());
    }
    PartnerSubScreen::beforeShowOpen();
    ds.close();  // re-read on every show: the card's check may have added a row
}

namespace {

// Joins the row into one audit text: partner, date, True or False, and amount, separated by
// spaces, such as "X <date> True 1200". The date follows the program's default locale, so its form
// can differ between machines, while the amount has no digit grouping.
void insertAudit(const QString& actiune, const QString& partener, const QDate& day, bool tva, qint64 cifra) {
    kvo::masterdata::writeAuditRow(actiune, partener + QLatin1Char(' ') + QLocale().toString(day, QLocale::ShortFormat) +
                                                QLatin1Char(' ') + (tva ? QStringLiteral("True") : QStringLiteral("False")) +
                                                QLatin1Char(' ') + QString::number(cifra));
}

}  // namespace

// The row and its audit are written together (one transaction).
void TfrmPartenerCifraAfaceri::saveWithAudit(kvo::db::Query& q) {
    // The state is read before anything else because cancelEdit further down ends the insert or
    // edit, and the choice between the two statements depends on it.
    const bool inserting = q.state() == DatasetState::Insert;
    const kvo::db::Field fData = q.field(QStringLiteral("data_schimbare_plafon"));
    const QDate day = fData.asDate();
    const bool tva = q.field(QStringLiteral("da_nu_tva_la_incasare")).asBool();
    const kvo::db::Field fCifra = q.field(QStringLiteral("cifra_afaceri"));
    const QString partener = q.field(QStringLiteral("partener")).asString();
    kvo::db::Connection& conn = dmKvo->pgConn;
    {
        // The transaction covers the row and its audit. An exception from any statement leaves the
        // block before commit, so neither is kept without the other.
        kvo::db::Transaction tx(conn);
        kvo::db::Params p;
        p.set(QStringLiteral("partener"), Value(partener));
        p.set(QStringLiteral("data_schimbare_plafon"), fData.value());
        p.set(QStringLiteral("da_nu_tva_la_incasare"), Value(tva));
        p.set(QStringLiteral("cifra_afaceri"), fCifra.value());
        if (inserting) {
            conn.exec(kSqlCifraInsert, p);
        } else {
            // The old value finds the row even when its date was edited. Changing 1 March to 1
            // April searches for 1 March and writes 1 April.
            p.set(QStringLiteral("old_data"), fData.oldValue());
            // Zero updated rows means the stored key is gone. The exception comes before the audit
            // insert and before the dataset is touched, so the typed values are still in the row.
            if (conn.exec(kSqlCifraUpdate, p) == 0) throw kvo::db::DbError(kMsgRandDisparut);
        }
        // Inserts and updates are both logged under kActiuneModificare, with the new date. An
        // empty turnover is logged as 0 but stored as null.
        insertAudit(kActiuneModificare, partener, day, tva, fCifra.isNull() ? 0 : fCifra.asInt64());
        tx.commit();
    }
    // The row is already in the database, so the buffered edit is dropped before the refresh reads
    // the stored version back. The date alone is enough to find it again, since all rows shown
    // belong to one partner.
    q.cancelEdit();
    q.refresh();
    q.locate(QStringLiteral("data_schimbare_plafon"), Value(day));
}

void TfrmPartenerCifraAfaceri::deleteWithAudit(kvo::db::Query& q) {
    // The values for the audit are copied first, while the row is still current; after the delete
    // and the refresh they can no longer be read.
    const QDate day = q.field(QStringLiteral("data_schimbare_plafon")).asDate();
    const bool tva = q.field(QStringLiteral("da_nu_tva_la_incasare")).asBool();
    const qint64 cifra = q.field(QStringLiteral("cifra_afaceri")).asInt64();
    const QString partener = q.field(QStringLiteral("partener")).asString();
    kvo::db::Connection& conn = dmKvo->pgConn;
    {
        kvo::db::Transaction tx(conn);
        insertAudit(kActiuneStergere, partener, day, tva, cifra);
        kvo::db::Params p;
        p.set(QStringLiteral("partener"), Value(partener));
        p.set(QStringLiteral("old_data"), Value(day));
        // When nothing was deleted the exception skips the commit, so the audit line written just
        // before does not remain for a deletion that never happened.
        if (conn.exec(kSqlCifraDelete, p) == 0) throw kvo::db::DbError(kMsgRandDisparut);
        tx.commit();
    }
    q.refresh();
    // The row is already gone, so the exception leaves the hook and keeps the dataset from running
    // its own delete. The refresh has to come before it, as nothing after a throw is executed.
    throw kvo::db::Abort();
}

KVO_REGISTER_SCREEN(TfrmPartenerCifraAfaceri, frmPartenerCifraAfaceri, kvo::screens::Mode::Modeless);

// ---------------------------------------------------------------- field panels

namespace {

// Adds one captioned editor and names it ed_ plus the field, so the field name must match the
// column of the card's dataset. With a lookup pointer it also creates a "..." button named btn_
// plus the field and hands it back; connecting it is left to the caller.
QLineEdit* panelEdit(QWidget* parent, QFormLayout* form, const QString& caption, const QString& field,
                     QToolButton** lookup = nullptr) {
    auto* ed = new QLineEdit(parent);
    ed->setObjectName(QStringLiteral("ed_") + field);
    if (!lookup) {
        form->addRow(caption, ed);
        return ed;
    }
    auto* row = new QHBoxLayout();
    row->addWidget(ed, 1);
    *lookup = new QToolButton(parent);
    (*lookup)->setObjectName(QStringLiteral("btn_") + field);
    (*lookup)->setText(QStringLiteral("..."));
    row->addWidget(*lookup);
    // Adding the row to the form gives the parentless layout an owner, so it is not deleted by
    // hand.
    form->addRow(caption, row);
    return ed;
}

}  // namespace

Tfrmpartener_AlteInformatii::Tfrmpartener_AlteInformatii(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmpartener_AlteInformatii"));
    setWindowTitle(QStringLiteral("frmpartener_AlteInformatii"));
    auto* form = new QFormLayout(this);
    panelEdit(this, form, QStringLiteral("Data  Nastere"), QStringLiteral("data_nastere_autor"));
    panelEdit(this, form, QStringLiteral("Data  Deces"), QStringLiteral("data_moarte_autor"));
    panelEdit(this, form, QStringLiteral("Cod non cash"), QStringLiteral("cod_incasare_non_cash"));
    const QList<QPair<QString, QString>> lookups = {{"Tip benef taxe", "tip_benef_taxe"},
                                                    {"Gr_art_contare_cl", "gr_art_contare_client_default"},
                                                    {"Gr_art_contare_furn", "gr_art_contare_furnizor_default"}};
    for (const auto& l : lookups) {
        QToolButton* b = nullptr;
        panelEdit(this, form, l.first, l.second, &b);
        // The field name is copied into the lambda, because the loop variable no longer exists
        // when the button is clicked.
        connect(b, &QToolButton::clicked, this, [this, field = l.second] { runLookup(field); });
    }
    panelEdit(this, form, QStringLiteral("Partener Corect"), QStringLiteral("partener_corect"));
    // Created after the editors, and tied to the card's dataset, so what is typed here belongs to
    // the card's current partner and not to a separate record.
    binder = new kvo::masterdata::RecordBinder(&frmPartenerForma()->ds, this, this);
}

// Two of the three buttons share the frmGr_art_contare list and differ only in the target: for
// gr_art_contare_furnizor_default the picked gr_art_contare goes into that column of the card.
// Another lookup field needs its own branch, or it falls into this shared list.
void Tfrmpartener_AlteInformatii::runLookup(const QString& field) {
    try {
        kvo::db::Query& card = frmPartenerForma()->ds;
        if (field == QLatin1String("tip_benef_taxe"))
            kvo::masterdata::runPickList(QStringLiteral("frmTip_Benef_taxe"), card, {{"tip_benef_taxe", field}});
        else
            kvo::masterdata::runPickList(QStringLiteral("frmGr_art_contare"), card, {{"gr_art_contare", field}});
    } catch (const kvo::db::DbError& e) {
        // Errors are shown here because Qt does not support exceptions escaping from a slot.
        showDbError(e);
    }
}

KVO_REGISTER_SCREEN(Tfrmpartener_AlteInformatii, frmpartener_AlteInformatii, kvo::screens::Mode::Modeless);

TfrmPartenerRaportare::TfrmPartenerRaportare(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPartenerRaportare"));
    setWindowTitle(QStringLiteral("frmPartenerRaportare"));
    auto* form = new QFormLayout(this);
    // Edits the same partener_corect column as the previous dialog, under a different caption, so
    // both panels work on one value.
    panelEdit(this, form, QStringLiteral("PartenerRaportare"), QStringLiteral("partener_corect"));
    binder = new kvo::masterdata::RecordBinder(&frmPartenerForma()->ds, this, this);
}

KVO_REGISTER_SCREEN(TfrmPartenerRaportare, frmPartenerRaportare, kvo::screens::Mode::Modeless);
