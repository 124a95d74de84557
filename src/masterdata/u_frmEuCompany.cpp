/*
 * Builds the company's own master-data screens: work points, bank accounts, their type lists,
 * turnover thresholds and a read-only list of operators. Each screen passes a descriptor with its
 * statement, keys, columns and lookups to NomenclatureScreen and overrides only what differs. The
 * work-point screen adds a detail grid of periods that follows the current row, and the bank
 * screen filters its rows by operator and checks account numbers. The threshold screen writes its
 * rows with its own statements, so that each change and its audit row share one transaction.
 * Operator code, work point and rights come from the shared kvo globals.
 */
#include "masterdata/u_frmEuCompany.h"

#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using kvo::grid::ColumnKind;
using kvo::masterdata::NomColumn;
using kvo::masterdata::NomenclatureDescriptor;
using kvo::masterdata::NomGuard;
using kvo::masterdata::NomLookup;

namespace {

using namespace kvo::masterdata::nomcols;

// ---------------------------------------------------------------- SQL

const QString kSqlEuPunctLucru = QStringLiteral("select * from eu_punct_lucru order by eu_punct_lucru");
// The parameter takes its value from the current work point through the master link. id_perioada
// settles the order of periods that start on the same day.
const QString kSqlPerioade = QStringLiteral(
    "select * from eu_punct_lucru_perioade_covid where eu_punct_lucru = :eu_punct_lucru "
    "order by data_incep_covid, id_perioada");
const QString kSqlEuPunctLucruLookup = QStringLiteral("select * from eu_punct_lucru");
const QString kSqlTipPunctLucru = QStringLiteral("select * from tip_punct_lucru order by tip_punct_lucru");
const QString kSqlTipContBanca = QStringLiteral("select * from tip_cont_banca");
// Leaves out the bank and account pairs barred for the operator in :puser, so that parameter must
// be set before the query opens.
const QStringList kSqlEuBanca = {
    QStringLiteral("select * from eu_banca"),
    QStringLiteral("where (banca,cont_banca) not in (select banca,cont_banca from emitent_eu_banca_interzis where emitent=:puser) "),
    QStringLiteral("order by banca")};
const QString kSqlVerifIban = QStringLiteral("SELECT o_verif_iban(:piban)");
const QString kSqlCifraAfaceri = QStringLiteral("select * from eu_cifra_afaceri order by data_schimbare_plafon");
const QString kSqlCifraInsert = QStringLiteral(
    "insert into eu_cifra_afaceri (data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) "
    "values (:data_schimbare_plafon, :da_nu_tva_la_incasare, :cifra_afaceri)");
// The date is the key and can itself be edited, so the row is found by its old date. Moving a
// threshold from 1 March to 1 April sets April where the date is still March.
const QString kSqlCifraUpdate = QStringLiteral(
    "update eu_cifra_afaceri set data_schimbare_plafon = :data_schimbare_plafon, "
    "da_nu_tva_la_incasare = :da_nu_tva_la_incasare, cifra_afaceri = :cifra_afaceri "
    "where data_schimbare_plafon = :old_data");
const QString kSqlCifraDelete = QStringLiteral("delete from eu_cifra_afaceri where data_schimbare_plafon = :old_data");
const QString kSqlEmitent = QStringLiteral("select * from emitent order by emitent");

const QString kActiuneModificare = QStringLiteral("adaugare/modificare in eu_cifra_afaceri");
const QString kActiuneStergere = QStringLiteral("stergere in eu_cifra_afaceri");
// Raised when an update or delete hits no row, which means the date read earlier is no longer in
// the table.
const QString kMsgRandDisparut = QStringLiteral("Randul a fost modificat sau sters de alt utilizator.");

// ---------------------------------------------------------------- columns



NomenclatureDescriptor base(const QString& className, const QString& caption, const QString& table, const QString& sql,
                            const QStringList& keys) {
    // Sets only the parts common to the descriptors below. Guard, connection, lookups and filters
    // keep their defaults unless the caller changes them afterwards.
    NomenclatureDescriptor d;
    d.className = className;
    d.caption = caption;
    d.table = table;
    d.sql = sql;
    d.keyFields = keys;
    return d;
}

NomenclatureDescriptor euPunctLucruDescriptor() {
    // The key is the name of the work point itself, which is also the field that the period rows
    // are linked by.
    auto d = base("TfrmEu_punct_lucru", "frmEuPunctLucru", "eu_punct_lucru", kSqlEuPunctLucru, {"eu_punct_lucru"});
    d.columns = {txt("eu_punct_lucru", 50, "EuPunctLucru"),
                 look("localit", 30),
                 col("da_nu_pret_pe_punct_lucru", "PretPePunctLucru"),
                 txt("cod_fiscal_punct_lucru", 15, "CUI PunctLucru"),
                 txt("gln_pl", 13, "GlnPunctLucru"),
                 txt("adresa_punct_lucru", 50),
                 txt("nr_strada", 10),
                 txt("strada", 50),
                 txt("cod_postal", 6),
                 txt("bloc", 10),
                 txt("scara", 5),
                 txt("etaj", 3),
                 txt("apartament", 5, "Apt"),
                 txt("sector", 1),
                 look("tip_punct_lucru", 15),
                 look("banca_pl", 100),
                 txt("cont_banca_pl", 28),
                 look("conts_decontari", 7),
                 look("conta_decontari", 25),
                 look("eu_punct_lucru_procesare", 50),
                 col("ora_modificare_pret_punct_lucru", "OraModificarePretPunctLucru"),
                 inactiv()};
    // In each pair the first name is the field of the chosen row and the second the field filled
    // here. Choosing an own account fills banca_pl and cont_banca_pl together, so the two stay a
    // matching pair. Where the names are equal, as for localit, no pair is given.
    d.lookups = {lookup({"localit"}, "frmLocalitate"),
                 lookup({"tip_punct_lucru"}, "frmTip_punct_lucru"),
                 lookup({"banca_pl"}, "frmEu_Banca", {{"banca", "banca_pl"}, {"cont_banca", "cont_banca_pl"}}),
                 lookup({"conts_decontari", "conta_decontari"}, "frmConta",
                    {{"conts", "conts_decontari"}, {"conta", "conta_decontari"}}),
                 lookup({"eu_punct_lucru_procesare"}, "frmEu_punct_lucru_lookup",
                    {{"eu_punct_lucru", "eu_punct_lucru_procesare"}})};
    return d;
}

NomenclatureDescriptor euPunctLucruLookupDescriptor() {
    auto d = base("TfrmEu_punct_lucru_lookup", "frmEu_punct_lucru_lookup", "eu_punct_lucru", kSqlEuPunctLucruLookup,
                  {"eu_punct_lucru"});
    d.connection = kvo::masterdata::NomConnection::Ado;
    // No designed columns: the grid shows every column of the table, in the
    // table's order, whatever columns it has.
    d.columns = {};
    d.guard = NomGuard::None;
    d.translated = false;
    d.inactiveFilter = false;
    return d;
}

NomenclatureDescriptor tipPunctLucruDescriptor() {
    auto d = base("TfrmTip_punct_lucru", "frmTip_punct_lucru", "tip_punct_lucru", kSqlTipPunctLucru, {"tip_punct_lucru"});
    d.columns = {txt("tip_punct_lucru", 15), inactiv()};
    d.guard = NomGuard::None;
    return d;
}

NomenclatureDescriptor tipContBancaDescriptor() {
    auto d = base("TfrmTip_cont_banca", "frmTip_cont_banca", "tip_cont_banca", kSqlTipContBanca, {"tip_cont_banca"});
    d.columns = {txt("tip_cont_banca", 10), inactiv()};
    d.guard = NomGuard::None;
    return d;
}

NomenclatureDescriptor euBancaDescriptor() {
    // The key needs both fields, because one bank can hold several accounts.
    auto d = base("TfrmEu_Banca", "frmEu_Banca", "eu_banca", kSqlEuBanca.join(QLatin1Char('\n')), {"banca", "cont_banca"});
    d.columns = {look("banca", 100),
                 txt("cont_banca", 28, "ContBanca"),
                 look("moneda", 3),
                 look("eu_punct_lucru", 50),
                 look("conts", 7),
                 look("conta", 25),
                 look("jurnal", 10),
                 col("da_nu_implicit", "Implicit"),
                 col("da_nu_implicit_pos", "ImplicitPOS"),
                 col("nr_zile_medie_an_default"),
                 col("zile_decalaj_dobinda_finala"),
                 look("tip_cont_banca", 10),
                 look("partener_dividende", 100),
                 inactiv()};
    d.quickFilter = {"banca", "cont_banca"};
    // The work-point cell is the screen's own (the operator's right decides).
    d.lookups = {lookup({"banca"}, "frmBanca"),
                 lookup({"moneda"}, "frmMoneda"),
                 lookup({"conts", "conta"}, "frmConta", {{"conts", "conts"}, {"conta", "conta"}}),
                 lookup({"jurnal"}, "frmJurnal"),
                 lookup({"tip_cont_banca"}, "frmTip_cont_banca"),
                 lookup({"partener_dividende"}, "frmPartener", {{"partener", "partener_dividende"}})};
    return d;
}

NomenclatureDescriptor cifraAfaceriDescriptor() {
    // The key date is an ordinary editable column, which is why saveWithAudit() has to work with
    // its old value.
    auto d = base("TfrmEuCifraAfaceri", "frmEuCifraAfaceri", "eu_cifra_afaceri", kSqlCifraAfaceri,
                  {"data_schimbare_plafon"});
    d.columns = {col("data_schimbare_plafon"), col("da_nu_tva_la_incasare"), col("cifra_afaceri")};
    d.guard = NomGuard::None;
    d.translated = false;
    d.inactiveFilter = false;
    return d;
}

NomenclatureDescriptor emitentiDescriptor() {
    auto d = base("TfrmEmitenti", "frmEmitenti", QString(), kSqlEmitent, {"emitent"});
    d.columns = {txt("emitent", 100),
                 col("eu_punct_lucru", "EuPunctLucru"),
                 col("proc_comisionar", "%Comisionar"),
                 col("banca_eu_default"),
                 col("cont_banca_eu_default"),
                 col("casa"),
                 col("moneda"),
                 col("magazie_sursa_default"),
                 col("magazie_dest_default"),
                 col("com_int", "ComInt"),
                 col("loc"),
                 col("ci_nume", "CI Nume"),
                 col("ci_serie", "CI Serie"),
                 col("ci_nr", "CI Nr"),
                 col("ci_data_elib", "CI DataEliberarii"),
                 col("ci_elib", "CI Eliberat"),
                 col("cnp"),
                 inactiv(),
                 col("functie"),
                 col("da_nu_generare_op")};
    // This list is for viewing and picking; it defines no lookups, as no cell is edited here.
    d.readOnly = true;
    d.filterRow = true;
    d.guard = NomGuard::None;
    return d;
}

// The export row shared by the work-point and bank-account screens.
void addExportRow(kvo::masterdata::NomenclatureScreen* s, const QString& exportText, const QString& openText,
                  const QString& initialFile, QPushButton*& exportButton, QPushButton*& openButton, QLabel*& fileLabel) {
    // The new widgets go back through the reference parameters so that the calling screen can
    // connect and update them. The screen is their parent and deletes them.
    exportButton = new QPushButton(exportText, s);
    exportButton->setObjectName(QStringLiteral("btnExportGrid"));
    // In a dialog Qt lets Enter press an auto-default button; switching it off keeps Enter in the
    // grid from starting an export.
    exportButton->setAutoDefault(false);
    openButton = new QPushButton(openText, s);
    openButton->setObjectName(QStringLiteral("btnDeschide"));
    openButton->setAutoDefault(false);
    auto* caption = new QLabel(QStringLiteral("Ultimul fisier exportat:"), s);
    caption->setObjectName(QStringLiteral("lblUltimulFisier"));
    fileLabel = new QLabel(initialFile, s);
    fileLabel->setObjectName(QStringLiteral("lblFisier"));
    // Positions 0 to 3 put the export widgets in front of the buttons already in the row, in this
    // order.
    s->buttonRow()->insertWidget(0, exportButton);
    s->buttonRow()->insertWidget(1, openButton);
    s->buttonRow()->insertWidget(2, caption);
    s->buttonRow()->insertWidget(3, fileLabel);
}

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

}  // namespace

// ---------------------------------------------------------------- work points

TfrmEu_punct_lucru::TfrmEu_punct_lucru(QWidget* parent) : NomenclatureScreen(euPunctLucruDescriptor(), parent) {
    // The flag is shown for information and cannot be changed from this grid.
    grid()->setColumnReadOnly(QStringLiteral("da_nu_pret_pe_punct_lucru"), true);

    // The periods are a second, editable dataset tied to ds: moving to another work point changes
    // the rows listed. Changes are written to the named table and matched by id_perioada. No
    // connection is set here, because the one to use is taken from ds in afterShowOpen().
    dsPerioade.setSql(kSqlPerioade);
    dsPerioade.setUpdateTable(QStringLiteral("eu_punct_lucru_perioade_covid"));
    dsPerioade.setKeyFields({QStringLiteral("id_perioada")});
    dsPerioade.setMaster(&ds, {kvo::db::MasterLink(QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru"))});
    // The code is read when a row is added, not when the screen is built, so it belongs to the
    // operator working at that moment.
    dsPerioade.onNewRecord = [](kvo::db::Query& q) { q.field(QStringLiteral("emitent")).setValue(kvo::operatorCode); };

    gridPerioade = new kvo::grid::DbGrid(this);
    gridPerioade->setObjectName(QStringLiteral("cxGridPerioade"));
    // The link field is kept as a column but hidden, since it repeats the work point selected in
    // the grid above.
    kvo::grid::GridColumn link(QStringLiteral("eu_punct_lucru"));
    link.visible = false;
    gridPerioade->setColumns({link, kvo::grid::GridColumn(QStringLiteral("data_incep_covid")),
                              kvo::grid::GridColumn(QStringLiteral("data_sf_covid")),
                              kvo::grid::GridColumn(QStringLiteral("emitent"))});
    gridPerioade->setDataset(&dsPerioade);
    gridPerioade->setAppendAllowed(true);
    gridPerioade->setMaximumHeight(180);
    // The position is worked out from the main grid, so the periods stay directly below it
    // whatever else the layout holds.
    mainLayout()->insertWidget(mainLayout()->indexOf(grid()) + 1, gridPerioade);

    addExportRow(this, QStringLiteral("E&xportGrid"), QStringLiteral("&Deschide"), QStringLiteral("--"), btnExportGrid,
                 btnDeschide, lblFisier);
    connect(btnExportGrid, &QPushButton::clicked, this, &TfrmEu_punct_lucru::btnExportGridClick);
    connect(btnDeschide, &QPushButton::clicked, this, &TfrmEu_punct_lucru::btnDeschideClick);
}

TfrmEu_punct_lucru::~TfrmEu_punct_lucru() {
    // The grid is a child widget and is destroyed after this class's members, so it must let go of
    // dsPerioade first. The handler is cleared before closing so that it cannot run during
    // teardown.
    gridPerioade->setDataset(nullptr);
    dsPerioade.onNewRecord = nullptr;
    dsPerioade.close();
}

void TfrmEu_punct_lucru::afterShowOpen() {
    // The periods must be read on the same connection as their master. The dataset is closed
    // before the switch, since rows opened on the old connection do not belong to the new one.
    if (dsPerioade.connection() != ds.connection()) {
        dsPerioade.close();
        dsPerioade.setConnection(ds.connection());
    }
    // On the first showing the periods are opened; on later ones they are already active and only
    // read again.
    if (dsPerioade.isActive())
        dsPerioade.refresh();
    else
        dsPerioade.open();
}

void TfrmEu_punct_lucru::btnExportGridClick() {
    const QString file = Tfrm_Export_Grid::run(grid());
    // An empty name means that no file was produced. The label then keeps the previous file, which
    // btnDeschideClick() reads as the file to open.
    if (!file.isEmpty()) lblFisier->setText(file);
}

void TfrmEu_punct_lucru::btnDeschideClick() { kvo::Deschide(lblFisier->text()); }

KVO_REGISTER_SCREEN(TfrmEu_punct_lucru, frmEu_punct_lucru, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- plain pick list of work points

TfrmEu_punct_lucru_lookup::TfrmEu_punct_lucru_lookup(QWidget* parent)
    : NomenclatureScreen(euPunctLucruLookupDescriptor(), parent) {
    // This screen only serves to choose a row. Cancel ends it as rejected, so a caller that tests
    // for Accepted takes nothing from it.
    okButton()->setText(QStringLiteral("OK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttonRow()->addWidget(btnCancel);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

KVO_REGISTER_SCREEN(TfrmEu_punct_lucru_lookup, frmEu_punct_lucru_lookup, kvo::screens::Mode::Modal);

TfrmTip_punct_lucru::TfrmTip_punct_lucru(QWidget* parent) : NomenclatureScreen(tipPunctLucruDescriptor(), parent) {}
KVO_REGISTER_SCREEN(TfrmTip_punct_lucru, frmTip_punct_lucru, kvo::screens::Mode::Modal);

TfrmTip_cont_banca::TfrmTip_cont_banca(QWidget* parent) : NomenclatureScreen(tipContBancaDescriptor(), parent) {}
KVO_REGISTER_SCREEN(TfrmTip_cont_banca, frmTip_cont_banca, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- own bank accounts

const QString TfrmEu_Banca::kMsgIban = QStringLiteral("IBAN-ul introdus este incorect!");
const QString TfrmEu_Banca::kMsgFaraDrept = QStringLiteral("Sunteti utilizator fara drept schimbare punct de lucru!");

TfrmEu_Banca::TfrmEu_Banca(QWidget* parent) : NomenclatureScreen(euBancaDescriptor(), parent) {
    // column() is read into a local copy, so the change takes effect only when setColumn() puts it
    // back. The user then chooses between the two listed values.
    kvo::grid::GridColumn zile = grid()->column(QStringLiteral("nr_zile_medie_an_default"));
    zile.kind = ColumnKind::PickList;
    zile.pickItems = {QStringLiteral("360"), QStringLiteral("365")};
    grid()->setColumn(zile);
    kvo::grid::GridColumn decalaj = grid()->column(QStringLiteral("zile_decalaj_dobinda_finala"));
    decalaj.kind = ColumnKind::PickList;
    // The offset may be negative, so -1 is offered beside 0 and 1.
    decalaj.pickItems = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("-1")};
    grid()->setColumn(decalaj);

    kvo::grid::GridColumn workPoint = grid()->column(QStringLiteral("eu_punct_lucru"));
    // The cell has its own picker instead of a descriptor lookup, so that pickWorkPoint() can
    // check the operator's right between the choice and the write.
    workPoint.picker = [this](const kvo::db::Value&) { return pickWorkPoint(); };
    grid()->setColumn(workPoint);

    // Set here so that the first opening has a value; refreshOnShow() sets it again, because the
    // operator may have changed by then.
    ds.setParam(QStringLiteral("puser"), kvo::db::Value(kvo::operatorCode));
    // Called for changes of any field but acts only on cont_banca. The database function judges
    // the number, and a null answer counts as not valid. If the check itself fails, the database
    // message is shown and the IBAN warning is skipped, because nothing is known about the number.
    ds.onFieldChanged = [](kvo::db::Query&, const kvo::db::Field& f) {
        if (f.name() != QStringLiteral("cont_banca")) return;
        bool valid = false;
        try {
            kvo::db::Params p;
            p.set(QStringLiteral("piban"), kvo::db::Value(f.asString()));
            const kvo::db::Value v = dmKvo->pgConn.scalar(kSqlVerifIban, p);
            valid = !v.isNull() && v.toBool();
        } catch (const kvo::db::DbError& e) {
            showDbError(e);
            return;
        }
        // Only a warning: the value stays.
        if (!valid) kvo::screens::showMessage(kMsgIban, kvo::screens::MessageKind::Warning);
    };

    addExportRow(this, QStringLiteral("ExportGrid"), QStringLiteral("Deschide"), QString(), btnExportGrid, btnDeschide,
                 lblFisier);
    connect(btnExportGrid, &QPushButton::clicked, this, &TfrmEu_Banca::btnExportGridClick);
    connect(btnDeschide, &QPushButton::clicked, this, &TfrmEu_Banca::btnDeschideClick);
}

void TfrmEu_Banca::refreshOnShow() {
    // Re-read with the operator's code every time (also as a pick list).
    if (ds.isActive() && (ds.state() == kvo::db::DatasetState::Edit || ds.state() == kvo::db::DatasetState::Insert)) {
        // A row is being edited or added: closing the dataset would lose it, so the list keeps the
        // operator code it was opened with.
        NomenclatureScreen::refreshOnShow();
        return;
    }
    // A new :puser only counts when the query is opened again, so the dataset is closed first and
    // the base class is left to open it.
    ds.close();
    ds.setParam(QStringLiteral("puser"), kvo::db::Value(kvo::operatorCode));
    NomenclatureScreen::refreshOnShow();
}

void TfrmEu_Banca::newRecord(kvo::db::Query& q) {
    // The base class fills its defaults first, so the session's work point is the value that
    // remains. With no work point set, the field stays as the base left it.
    NomenclatureScreen::newRecord(q);
    if (kvo::workPoint.isValid() && !kvo::workPoint.isNull())
        q.field(QStringLiteral("eu_punct_lucru")).setValue(kvo::db::Value(kvo::workPoint.toString()));
}

bool TfrmEu_Banca::runLookup(const QString& cell) {
    // Work points have no lookup in the descriptor, so this cell is sent to the grid's picker. The
    // name is compared without regard to case, and other cells use the base class.
    if (cell.compare(QStringLiteral("eu_punct_lucru"), Qt::CaseInsensitive) != 0) return NomenclatureScreen::runLookup(cell);
    return grid()->runPicker(QStringLiteral("eu_punct_lucru"));
}

// The work-point cell: the pick list first, then the operator's right.
std::optional<kvo::grid::PickedValues> TfrmEu_Banca::pickWorkPoint() {
    // An empty result means there is no value to write: the list is not available, the user
    // cancelled, or the right is missing.
    QDialog* picker = kvo::masterdata::pickListScreen(QStringLiteral("frmEu_punct_lucru"));
    if (!picker) return std::nullopt;
    if (picker->exec() != QDialog::Accepted) return std::nullopt;
    // Checked after the choice, so an operator without the right can still open the list and look
    // at it.
    if (!kvo::mayChangeWorkPoint) {
        kvo::screens::showMessage(kMsgFaraDrept, kvo::screens::MessageKind::Warning);
        return std::nullopt;
    }
    // The picker is known here only as a dialog; the chosen row comes from its second interface.
    // If the dialog lacks that interface, pickedText() receives a null row.
    auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(picker);
    return kvo::grid::PickedValues(
        kvo::db::Value(kvo::masterdata::pickedText(source ? source->pickedRow() : nullptr, QStringLiteral("eu_punct_lucru"))));
}

void TfrmEu_Banca::btnExportGridClick() {
    const QString file = Tfrm_Export_Grid::run(grid());
    if (!file.isEmpty()) lblFisier->setText(file);
}

void TfrmEu_Banca::btnDeschideClick() { kvo::Deschide(lblFisier->text()); }

KVO_REGISTER_SCREEN(TfrmEu_Banca, frmEu_Banca, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- turnover thresholds

TfrmEuCifraAfaceri::TfrmEuCifraAfaceri(QWidget* parent) : NomenclatureScreen(cifraAfaceriDescriptor(), parent) {
    // Nothing is picked from this screen, so the button that accepts a row is hidden.
    okButton()->hide();
    // Both handlers do the writing themselves, before the dataset would. saveWithAudit() leaves
    // the edit once the row is stored, and deleteWithAudit() ends with Abort.
    ds.onBeforePost = [this](kvo::db::Query& q) { saveWithAudit(q); };
    ds.onBeforeDelete = [this](kvo::db::Query& q) { deleteWithAudit(q); };
}

TfrmEuCifraAfaceri::~TfrmEuCifraAfaceri() { ds.onBeforeDelete = nullptr; }

namespace {

QString auditNote(const QDate& day, bool tva, qint64 cifra) {
    // For a day with VAT on collection and a turnover of 250000 the note is the short date
    // followed by " True 250000". The form of the date follows the application's default locale.
    return QLocale().toString(day, QLocale::ShortFormat) + QLatin1Char(' ') +
           (tva ? QStringLiteral("True") : QStringLiteral("False")) + QLatin1Char(' ') + QString::number(cifra);
}


}  // namespace

// The row and its audit are written together: when the audit fails, the
// threshold is not changed either (the row stays in edit with the message).
void TfrmEuCifraAfaceri::saveWithAudit(kvo::db::Query& q) {
    // The state chooses the statement below and must be read before cancelEdit() ends the edit.
    const bool inserting = q.state() == kvo::db::DatasetState::Insert;
    const kvo::db::Field fData = q.field(QStringLiteral("data_schimbare_plafon"));
    const QDate day = fData.asDate();
    const bool tva = q.field(QStringLiteral("da_nu_tva_la_incasare")).asBool();
    const kvo::db::Field fCifra = q.field(QStringLiteral("cifra_afaceri"));
    const kvo::db::Value cifra = fCifra.value();
    kvo::db::Connection& conn = dmKvo->pgConn;
    {
        // The block bounds the transaction: a throw from any statement leaves it without a commit,
        // so the changes roll back. The edit is not cancelled on that path, and what the user
        // typed is kept.
        kvo::db::Transaction tx(conn);
        kvo::db::Params p;
        p.set(QStringLiteral("data_schimbare_plafon"), fData.value());
        p.set(QStringLiteral("da_nu_tva_la_incasare"), kvo::db::Value(tva));
        p.set(QStringLiteral("cifra_afaceri"), cifra);
        if (inserting) {
            conn.exec(kSqlCifraInsert, p);
        } else {
            // The old date finds the stored row even when the user has changed the date in this
            // edit.
            p.set(QStringLiteral("old_data"), fData.oldValue());
            // Zero rows updated means the old date is gone from the table. The throw comes before
            // the audit, so no change is logged that did not happen.
            if (conn.exec(kSqlCifraUpdate, p) == 0) throw kvo::db::DbError(kMsgRandDisparut);
        }
        // An empty turnover is stored as null but appears as 0 in the audit note.
        kvo::masterdata::writeAuditRow(kActiuneModificare, auditNote(day, tva, cifra.isNull() ? 0 : fCifra.asInt64()));
        tx.commit();
    }
    // Stored: leave the edit and read the rows back on the stored row.
    q.cancelEdit();
    // Refreshing brings the rows back in date order, so a changed date may have moved the row. It
    // is found again by the new date, not by its former position.
    q.refresh();
    q.locate(QStringLiteral("data_schimbare_plafon"), kvo::db::Value(day));
}

void TfrmEuCifraAfaceri::deleteWithAudit(kvo::db::Query& q) {
    // The values for the audit note are copied first, while the row to be deleted is still the
    // current one.
    const kvo::db::Field fData = q.field(QStringLiteral("data_schimbare_plafon"));
    const QDate day = fData.asDate();
    const bool tva = q.field(QStringLiteral("da_nu_tva_la_incasare")).asBool();
    const qint64 cifra = q.field(QStringLiteral("cifra_afaceri")).asInt64();
    kvo::db::Connection& conn = dmKvo->pgConn;
    {
        kvo::db::Transaction tx(conn);
        // The audit row comes first here. If the delete then finds no row, the throw skips the
        // commit, so the transaction is not kept.
        kvo::masterdata::writeAuditRow(kActiuneStergere, auditNote(day, tva, cifra));
        kvo::db::Params p;
        p.set(QStringLiteral("old_data"), kvo::db::Value(day));
        if (conn.exec(kSqlCifraDelete, p) == 0) throw kvo::db::DbError(kMsgRandDisparut);
        tx.commit();
    }
    // Deleted here, with its audit: the dataset only re-reads.
    q.refresh();
    // Stops the dataset's own delete. The row is already gone, and after the refresh another row
    // may be current, which going on could remove.
    throw kvo::db::Abort();
}

KVO_REGISTER_SCREEN(TfrmEuCifraAfaceri, frmEuCifraAfaceri, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- operators

TfrmEmitenti::TfrmEmitenti(QWidget* parent) : NomenclatureScreen(emitentiDescriptor(), parent) {}

// The columns are fitted in this hook and not in the constructor, where no rows have been loaded
// yet.
void TfrmEmitenti::afterShowOpen() { grid()->fitColumns(); }

KVO_REGISTER_SCREEN(TfrmEmitenti, frmEmitenti, kvo::screens::Mode::Modal);
