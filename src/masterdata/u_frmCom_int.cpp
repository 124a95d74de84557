/*
 * Edits the orders of table com_int and what hangs on them: order groups, operation types,
 * destination corrections and the to-do items of an order. The order screens open empty and load
 * rows through ComIntSearchScreen, where searchSql() builds the statement, reopenWith() runs it
 * and afterSearch() lets the subclass follow up. The order screen opens the correction dialog and
 * the to-do list as separate windows. Corrections pass through a temporary table, so filling,
 * editing and applying it must all use the pgConn session, and prepare() must come before the
 * dialog is shown. Datasets that feed a grid are detached in the destructors.
 */
#include "masterdata/u_frmCom_int.h"

#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmGridStyle.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmImportCurseAvioaneExcel.h"
#include "masterdata/u_frmPartener.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_view.h"
#include "platform/os/shell.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using kvo::grid::ColumnKind;
using kvo::masterdata::NomColumn;
using kvo::masterdata::NomenclatureDescriptor;
using kvo::masterdata::NomGuard;
using kvo::masterdata::NomLookup;

namespace {

using namespace kvo::masterdata::nomcols;

// ---------------------------------------------------------------- SQL

// Nothing is loaded before the first search.
const QString kSqlComIntEmpty = QStringLiteral("select * from com_int where false order by com_int");
// searchSql() joins these pieces as plain text, so the spaces at their ends are part of the
// syntax.
const QString kSqlComIntSelect = QStringLiteral("select * from com_int");
// Keeps orders without an end date and those that end on or after the start of the working period.
// With a period starting on 1 March, an order ended on 29 February drops out and one ended on 1
// March stays. A null parameter makes the comparison null, which leaves just the orders without an
// end date.
const QString kSqlComIntDeschise = QStringLiteral(" and ((data_sf is null) or (data_sf >= :pdata_co)) ");
const QString kSqlComIntOrder = QStringLiteral("order by com_int");
// Discontinued transport modes are not offered for choice; an order that already holds one keeps
// its value.
const QString kSqlModTransport = QStringLiteral(
    "select to_do_list_mod_transport\nfrom to_do_list_mod_transport\nwhere not discontinued\n"
    "order by to_do_list_mod_transport");
const QString kSqlGrComInt = QStringLiteral("select * from gr_com_int order by gr_com_int");
const QString kSqlTipOp = QStringLiteral("select * from to_do_list_tip_op_rezervare order by scv");

// Lists each distinct combination of group, country and city once and numbers it in scv, the key
// for posting corrections. The drop comes first because the session may still hold the table of an
// earlier run. A combination needs a country or a city: if one is null and the other empty, the
// second test yields null and the row is dropped too, while a null country with a city stays.
const QStringList kSqlCordestMake = {
    QStringLiteral("drop table if exists pg_temp.temp_cordest"),
    QStringLiteral("create temporary table temp_cordest (scv integer, gr_com_int text, tara_destinatie text, "
                   "oras_destinatie text, gr_com_int_corectat text, tara_destinatie_corectat text, "
                   "oras_destinatie_corectat text, constraint temp_cordest_pkey primary key (scv))"),
    QStringLiteral("insert into pg_temp.temp_cordest (scv, gr_com_int, tara_destinatie, oras_destinatie) "
                   "select row_number() over (order by tara_destinatie, oras_destinatie) as scv, "
                   "gr_com_int, tara_destinatie, oras_destinatie "
                   "from (select distinct gr_com_int, tara_destinatie, oras_destinatie from com_int "
                   "where not (tara_destinatie is null and oras_destinatie is null) "
                   "and not (tara_destinatie = '' and oras_destinatie = '')) as t "
                   "order by tara_destinatie, oras_destinatie")};
const QString kSqlCordest = QStringLiteral("select * from pg_temp.temp_cordest order by scv");
// Rewrites the orders whose old group, country and city equal those of a work row. "is not
// distinct from" lets null match null, so orders without a country are reached as well; a plain =
// would skip them. Work rows with any corrected value missing change nothing. As the old
// combinations are distinct, an order matches at most one work row.
const QString kSqlCorecteaza = QStringLiteral(
    "update com_int set gr_com_int=c.gr_com_int_corectat, tara_destinatie=c.tara_destinatie_corectat, "
    "oras_destinatie=c.oras_destinatie_corectat "
    "from pg_temp.temp_cordest c "
    "where com_int.gr_com_int is not distinct from c.gr_com_int "
    "and com_int.tara_destinatie is not distinct from c.tara_destinatie "
    "and com_int.oras_destinatie is not distinct from c.oras_destinatie "
    "and coalesce(c.gr_com_int_corectat, '') <> '' and coalesce(c.tara_destinatie_corectat, '') <> '' "
    "and coalesce(c.oras_destinatie_corectat, '') <> ''");

// The outer joins keep an item in the list even if its operation type or its order is not found;
// the joined columns are then null. Those columns are for display, since posts go to
// to_do_list_ag_turism_rezervare alone.
const QStringList kSqlToDoList = {
    QStringLiteral("select to_do_list_ag_turism_rezervare.*, to_do_list_tip_op_rezervare.scv, "
                   "com_int.den_comanda, com_int.data_incep, com_int.data_sf"),
    QStringLiteral("from to_do_list_ag_turism_rezervare"),
    QStringLiteral("left outer join to_do_list_tip_op_rezervare on to_do_list_ag_turism_rezervare.operatie = "
                   "to_do_list_tip_op_rezervare.operatie"),
    QStringLiteral("left outer join com_int on to_do_list_ag_turism_rezervare.com_int = com_int.com_int"),
    QStringLiteral("where to_do_list_ag_turism_rezervare.com_int = :com_int"),
    QStringLiteral("order by to_do_list_ag_turism_rezervare.com_int, to_do_list_tip_op_rezervare.scv")};

const QString kGridName = QStringLiteral("ComInt");

// ---------------------------------------------------------------- columns


// The client of an order from the partner register, which is told where
// it was opened from.
NomLookup clientLookup() {
    NomLookup l = lookup({"partener"}, "frmPartener", {{"partener", "partener"}});
    l.prepare = [](kvo::masterdata::NomenclatureScreen&, QDialog& picker) {
        // A picker of another class is left as it is.
        if (auto* f = qobject_cast<TfrmPartener*>(&picker)) f->lblSourceForm->setText(QStringLiteral("client"));
    };
    return l;
}

// The columns made with look() need a matching picker in the lookups of comIntDescriptor(); add or
// remove both together. Some captions do not follow the field name:
// da_nu_returnare_piese_inlocuite shows as "Turism" and proc_regie_controlat as "Coef2". Trace a
// grid column by its field, not by its heading.
QList<NomColumn> comIntColumns() {
    return {txt("com_int", 25, "ComInt"),
            txt("den_comanda", 250, "DenumireComanda"),
            col("data_incep", "DataInceput"),
            col("data_sf", "DataSfarsit"),
            look("com_int_sup", 25, "ComIntSup"),
            look("gr_com_int", 0, "GrComInt"),
            txt("tip_com_int", 0, "TipComInt"),
            col("data_confirmare_decont", "DataConfirmareDecont"),
            look("partener", 100),
            col("da_nu_voucher", "Vou"),
            look("conts_gest", 7, "ContsGest"),
            look("conta_gest", 25, "ContaGest"),
            txt("tara_destinatie", 0, "TaraDestinatie"),
            txt("oras_destinatie", 0, "OrasDestinatie"),
            col("to_do_list_mod_transport", "ToDoListModTransport"),
            txt("aeroport_destinatie", 10, "AeroportDestinatie"),
            txt("ora_plecare", 5, "OraPlecare"),
            txt("ora_sosire", 5, "OraSosire"),
            txt("zi_din_saptamana", 10, "ZiDinSaptamana"),
            look("loc", 25),
            txt("tip_centru_cost", 10, "TipCentruCost"),
            col("da_nu_regie", "Regie"),
            look("moneda", 3),
            look("eu_punct_lucru", 50, "EuPunctLucru"),
            txt("tara_plecare", 0, "TaraPlecare"),
            txt("oras_plecare", 0, "OrasPlecare"),
            txt("aeroport_plecare", 10, "AeroportPlecare"),
            txt("nume_hotel", 0, "NumeHotel"),
            col("val_comanda", "ValComanda"),
            hidden("coef_pret", "coef1"),
            col("proc_regie_controlat", "Coef2"),
            hidden("fire_order", "coef3"),
            col("nr_ore_manopera", "NrOreManopera"),
            hidden("stare_aproviz"),
            txt("obs_aproviz", 1000, "Observatii"),
            hidden("data_export"),
            hidden("data_import"),
            col("cant_lans", "Cant"),
            col("da_nu_in_postcalcul", "Postcalcul"),
            hidden("id_auto"),
            hidden("km_bord"),
            col("da_nu_returnare_piese_inlocuite", "Turism"),
            col("data_sf_estimata", "DataSfarsitEstimata"),
            col("data_sf_initiala", "DataSfarsitInitiala"),
            col("data_emitere", "DataEmitere"),
            txt("emitent_com_int", 100, "Responsabil"),
            col("discontinued", "Inactiv")};
}

NomenclatureDescriptor comIntDescriptor() {
    NomenclatureDescriptor d;
    d.className = QStringLiteral("TfrmCom_int");
    d.caption = QStringLiteral("frmComInt");
    d.table = QStringLiteral("com_int");
    d.sql = kSqlComIntEmpty;
    d.keyFields = {QStringLiteral("com_int")};
    d.columns = comIntColumns();
    d.quickFilter = {"com_int", "den_comanda", "eu_punct_lucru"};
    // The pairs run from the picker's field to the order's field: the com_int picked in
    // frmCom_int_sup lands in com_int_sup. The account lookup fills conts_gest and conta_gest from
    // one picked row, which keeps the two in step.
    d.lookups = {lookup({"com_int_sup"}, "frmCom_int_sup", {{"com_int", "com_int_sup"}}),
                 lookup({"gr_com_int"}, "frmGr_com_int"),
                 clientLookup(),
                 lookup({"conts_gest", "conta_gest"}, "frmConta", {{"conts", "conts_gest"}, {"conta", "conta_gest"}}),
                 lookup({"loc"}, "frmLoc"),
                 lookup({"moneda"}, "frmMoneda"),
                 lookup({"eu_punct_lucru"}, "frmEu_punct_lucru")};
    return d;
}

// Starts from comIntDescriptor(), so a column added to the orders shows up here too. What differs
// is the missing quick filter, inactive filter and pickers.
NomenclatureDescriptor comIntSupDescriptor() {
    NomenclatureDescriptor d = comIntDescriptor();
    d.className = QStringLiteral("TfrmCom_int_sup");
    d.caption = QStringLiteral("frmCom_int_sup");
    d.quickFilter.clear();
    d.inactiveFilter = false;  // every order found shows, retired ones too
    d.lookups.clear();
    QList<NomColumn> cols;
    for (NomColumn c : d.columns) {
        // The lookups were cleared above, so a Lookup column would have no picker behind it; it
        // becomes plain text.
        if (c.kind == ColumnKind::Lookup) c.kind = ColumnKind::Text;
        cols << c;
    }
    d.columns = cols;
    return d;
}

NomenclatureDescriptor grComIntDescriptor() {
    NomenclatureDescriptor d;
    d.className = QStringLiteral("TfrmGr_com_int");
    d.caption = QStringLiteral("frmGr_com_int");
    d.table = QStringLiteral("gr_com_int");
    d.sql = kSqlGrComInt;
    d.keyFields = {QStringLiteral("gr_com_int")};
    d.columns = {txt("gr_com_int"), col("discontinued", "inactiv")};
    d.guard = NomGuard::None;
    d.translated = false;
    return d;
}

NomenclatureDescriptor tipOpDescriptor() {
    NomenclatureDescriptor d;
    d.className = QStringLiteral("TfrmToDoListTipOpRezervare");
    d.caption = QStringLiteral("frmToDoListTipOpRezervare");
    d.table = QStringLiteral("to_do_list_tip_op_rezervare");
    d.sql = kSqlTipOp;
    // The to-do items refer to an operation by this text, not by scv, which only gives the order
    // of the items.
    d.keyFields = {QStringLiteral("operatie")};
    d.columns = {col("scv"), txt("operatie", 100), col("da_nu_operatie_principala"), col("nr_zile_fata_de_referinta"),
                 col("da_nu_referinta_data_incep"), col("to_do_list_mod_transport")};
    d.required = {"operatie", "da_nu_operatie_principala"};
    d.guard = NomGuard::None;
    d.translated = false;
    d.inactiveFilter = false;
    return d;
}

using kvo::screens::WaitCursor;

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

// Gets a dataset ready on pgConn, whatever state it is in. A change of connection closes it first,
// so the test below then takes the open() branch; a dataset already active there is only
// refreshed. The SQL must be set beforehand, and a DbError goes on to the caller.
void openOrRefresh(kvo::db::Query& q) {
    if (q.connection() != &dmKvo->pgConn) {
        q.close();
        q.setConnection(&dmKvo->pgConn);
    }
    if (q.isActive())
        q.refresh();
    else
        q.open();
}

}  // namespace

// ---------------------------------------------------------------- search

ComIntSearchScreen::ComIntSearchScreen(const NomenclatureDescriptor& d, const QStringList& searchColumns,
                                       bool withOpenChoice, QWidget* parent)
    : NomenclatureScreen(d, parent), searchColumns_(searchColumns) {
    auto* group = new QGroupBox(QStringLiteral(" Comanda "), this);
    group->setObjectName(QStringLiteral("gbComanda"));
    auto* row = new QHBoxLayout(group);
    cbColoana = new QComboBox(group);
    cbColoana->setObjectName(QStringLiteral("cbColoana"));
    cbColoana->addItems(searchColumns_);
    cbPozitie = new QComboBox(group);
    cbPozitie->setObjectName(QStringLiteral("cbPozitie"));
    // The order of these entries is significant: searchSql() passes the index, not the text, to
    // positionPattern(). Index 0 is "Inceput", 1 "Mijloc" and 2 "Sfarsit".
    cbPozitie->addItems({QStringLiteral("Inceput"), QStringLiteral("Mijloc"), QStringLiteral("Sfarsit")});
    edCauta = new QLineEdit(group);
    edCauta->setObjectName(QStringLiteral("edCauta"));
    btnCauta = new QPushButton(QStringLiteral("Cauta"), group);
    btnCauta->setObjectName(QStringLiteral("btnCauta"));
    // Enter in edCauta already searches through returnPressed; an auto-default button could answer
    // the same key a second time.
    btnCauta->setAutoDefault(false);
    row->addWidget(cbColoana);
    row->addWidget(cbPozitie);
    row->addWidget(edCauta, 1);
    row->addWidget(btnCauta);
    // Without this choice there are no radio buttons, which is why the search methods test
    // rbDeschise for null before reading it. Such a screen searches all orders, open or not.
    if (withOpenChoice) {
        rbToate = new QRadioButton(QStringLiteral("Toate comenzile"), group);
        rbToate->setObjectName(QStringLiteral("rbToate"));
        rbDeschise = new QRadioButton(QStringLiteral("Comenzile deschise"), group);
        rbDeschise->setObjectName(QStringLiteral("rbDeschise"));
        rbDeschise->setChecked(true);
        row->addWidget(rbToate);
        row->addWidget(rbDeschise);
        // A click on either choice searches again.
        connect(rbToate, &QRadioButton::clicked, this, &ComIntSearchScreen::btnCautaClick);
        // The signal is clicked and not toggled because one change of choice toggles both buttons
        // and would search twice. It also stays silent when code sets the choice, as setChecked()
        // does above.
        connect(rbDeschise, &QRadioButton::clicked, this, &ComIntSearchScreen::btnCautaClick);
    }
    mainLayout()->insertWidget(0, group);
    connect(btnCauta, &QPushButton::clicked, this, &ComIntSearchScreen::btnCautaClick);
    connect(edCauta, &QLineEdit::returnPressed, this, &ComIntSearchScreen::btnCautaClick);
}

// Returns the statement and puts its values into params, which the caller must pass on with it.
// For column com_int with "Toate comenzile" the result is "select * from com_int where
// lower(com_int.com_int) ilike :pattern order by com_int". With "Comenzile deschise" the end-date
// condition stands before the order clause and pdata_co is set too.
QString ComIntSearchScreen::searchSql(kvo::db::Params* params) const {
    // The column only from the chooser's own list.
    QString column = cbColoana->currentText();
    // A column name cannot be bound as a parameter and goes into the text itself, so a name
    // outside the list is replaced by the first one. The list must therefore hold at least one
    // column. The text typed by the user is bound as :pattern.
    if (!searchColumns_.contains(column)) column = searchColumns_.first();
    params->set(QStringLiteral("pattern"),
                kvo::db::Value(kvo::masterdata::positionPattern(cbPozitie->currentIndex(), edCauta->text())));
    QString sql = kSqlComIntSelect + QStringLiteral(" where lower(com_int.") + column + QStringLiteral(") ilike :pattern");
    if (rbDeschise && rbDeschise->isChecked()) {
        sql += kSqlComIntDeschise;
        params->set(QStringLiteral("pdata_co"), kvo::workingPeriodStart.isValid()
                                                    ? kvo::db::Value(kvo::workingPeriodStart.date())
                                                    : kvo::db::Value::null());
    } else {
        // Keeps the parameter name apart from the order clause; without the space the text would
        // read ":patternorder by".
        sql += QStringLiteral(" ");
    }
    return sql + kSqlComIntOrder;
}

void ComIntSearchScreen::btnCautaClick() {
    // Open orders are told by the open accounting month: without it the
    // search would quietly keep only the orders without an end date.
    if (rbDeschise && rbDeschise->isChecked() && !kvo::workingPeriodStart.isValid()) {
        kvo::screens::showMessage(kMsgFaraLunaContabila, kvo::screens::MessageKind::Warning);
        return;
    }
    WaitCursor wait;
    // afterSearch() stands inside the try so that a database error while the subclass follows up
    // is reported like one of the search itself. It runs only after the rows were reopened. An
    // Abort ends the search without a message.
    try {
        kvo::db::Params p;
        const QString sql = searchSql(&p);
        reopenWith(sql, p);
        afterSearch();
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    // Handles the events that queued up during the query, so the grid can repaint before the
    // method returns.
    QApplication::processEvents();
}

void ComIntSearchScreen::refreshOnShow() {
    // Only the focus: the grid keeps the last search's rows (empty before).
    edCauta->setFocus();
}

// ---------------------------------------------------------------- orders

TfrmCom_int::TfrmCom_int(QWidget* parent) : ComIntSearchScreen(comIntDescriptor(), {"com_int"}, true, parent) {
    dsModTransport.setSql(kSqlModTransport);
    dsModTransport.setReadOnly(true);
    // column() hands over a copy, so the changes take effect only when setColumn() puts it back.
    // From then on the grid holds a pointer to dsModTransport, which the destructor has to clear.
    kvo::grid::GridColumn mod = grid()->column(QStringLiteral("to_do_list_mod_transport"));
    mod.kind = ColumnKind::Combo;
    mod.comboSource = &dsModTransport;
    mod.comboField = QStringLiteral("to_do_list_mod_transport");
    grid()->setColumn(mod);
    // The initial end date is shown for comparison with data_sf and data_sf_estimata but cannot be
    // typed over in the grid.
    grid()->setColumnReadOnly(QStringLiteral("data_sf_initiala"), true);

    auto add = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btnCorectiiDestinatii = add(QStringLiteral("btnCorectiiDestinatii"), QStringLiteral("Corectii Destinatii"));
    btnToDoList = add(QStringLiteral("btnToDoList"), QStringLiteral("ToDoList AgTurismRezervare"));
    btnExportGrid = add(QStringLiteral("btnExportGrid"), QStringLiteral("ExportGrid"));
    btnDeschide = add(QStringLiteral("btnDeschide"), QStringLiteral("Deschide"));
    btnGridStyle = add(QStringLiteral("btnGridStyle"), QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"));
    btnImportCurseAvioane = add(QStringLiteral("btnImportCurseAvioane"), QStringLiteral("ImportCurseAvioane"));
    auto* caption = new QLabel(QStringLiteral("Ultimul fisier exportat:"), this);
    caption->setObjectName(QStringLiteral("lblUltimulFisier"));
    // This label is also the only store for the path of the last export: btnExportGridClick()
    // writes it and btnDeschideClick() reads it back. Decorating or shortening its text would
    // break the opening of the file.
    lblFisier = new QLabel(QString(), this);
    lblFisier->setObjectName(QStringLiteral("lblFisier"));
    auto* top = new QHBoxLayout();
    for (QWidget* w : std::initializer_list<QWidget*>{btnCorectiiDestinatii, btnToDoList, btnGridStyle,
                                                      btnImportCurseAvioane, btnExportGrid, btnDeschide, caption,
                                                      lblFisier})
        top->addWidget(w);
    top->addStretch(1);
    // Goes in ahead of the last item of the main layout, so that item stays at the bottom.
    mainLayout()->insertLayout(mainLayout()->count() - 1, top);

    connect(btnCorectiiDestinatii, &QPushButton::clicked, this, &TfrmCom_int::btnCorectiiDestinatiiClick);
    connect(btnToDoList, &QPushButton::clicked, this, &TfrmCom_int::btnToDoListClick);
    connect(btnExportGrid, &QPushButton::clicked, this, &TfrmCom_int::btnExportGridClick);
    connect(btnDeschide, &QPushButton::clicked, this, &TfrmCom_int::btnDeschideClick);
    connect(btnGridStyle, &QPushButton::clicked, this, &TfrmCom_int::btnGridStyleClick);
    connect(btnImportCurseAvioane, &QPushButton::clicked, this, &TfrmCom_int::btnImportCurseAvioaneClick);
}

TfrmCom_int::~TfrmCom_int() {
    // Members are destroyed before the base class and its child widgets, so the grid would outlive
    // dsModTransport and keep a dangling pointer. The column is therefore cut loose first.
    kvo::grid::GridColumn mod = grid()->column(QStringLiteral("to_do_list_mod_transport"));
    mod.comboSource = nullptr;
    grid()->setColumn(mod);
    dsModTransport.close();
}

// Loads the transport modes with the first search and refreshes them with each later one. The
// combo has no rows to offer before that.
void TfrmCom_int::afterSearch() { openOrRefresh(dsModTransport); }

// The base fills in its defaults first, then the work point and operator are set on top. If no
// work point is set, the field becomes null and not an empty text.
void TfrmCom_int::newRecord(kvo::db::Query& q) {
    NomenclatureScreen::newRecord(q);
    q.field(QStringLiteral("eu_punct_lucru"))
        .setValue(kvo::workPoint.isValid() && !kvo::workPoint.isNull() ? kvo::db::Value(kvo::workPoint.toString())
                                                                       : kvo::db::Value::null());
    q.field(QStringLiteral("emitent_com_int")).setValue(kvo::db::Value(kvo::operatorCode));
}

// Each press drops and rebuilds the work table, so corrections typed earlier but not applied are
// lost. If that fails, the error is shown and the dialog does not open.
void TfrmCom_int::btnCorectiiDestinatiiClick() {
    TfrmCorectieDestinatie* f = frmCorectieDestinatie();
    try {
        f->prepare();
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return;
    }
    kvo::screens::showOwned(f, this);  // modeless; takes input while the pick list waits
}

void TfrmCom_int::btnToDoListClick() {
    QString key;
    // Reading the field needs an open dataset with a focused row. Before the first search, or
    // after one that found nothing, the key stays empty and the to-do window opens for that empty
    // key.
    if (ds.isActive() && !ds.isEmpty()) key = ds.field(QStringLiteral("com_int")).asString();
    frmToDoListAgTurismRezervare()->showFor(key, this);
}

void TfrmCom_int::btnExportGridClick() {
    const QString file = Tfrm_Export_Grid::run(grid());
    // An empty result leaves the label alone, so "Deschide" still points to the previous export.
    if (!file.isEmpty()) lblFisier->setText(file);
}

void TfrmCom_int::btnDeschideClick() { kvo::Deschide(lblFisier->text()); }

void TfrmCom_int::btnGridStyleClick() { TfrmGridStyle::showFor(grid(), kGridName); }

void TfrmCom_int::btnImportCurseAvioaneClick() {
    kvo::screens::showOwned(frmImportCurseAvioaneExcel(), this);
}

KVO_REGISTER_SCREEN(TfrmCom_int, frmCom_int, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- parent-order search

TfrmCom_int_sup::TfrmCom_int_sup(QWidget* parent)
    : ComIntSearchScreen(comIntSupDescriptor(), {"com_int", "den_comanda"}, false, parent) {}

// Switches the filter on inactive rows off after each search, once the rows are loaded, so that a
// retired order can still be picked as parent.
void TfrmCom_int_sup::afterSearch() { grid()->setFilterSlotEnabled(kvo::grid::DbGrid::kInactiveSlot, false); }

// The name registered here is the one that the com_int_sup lookup in comIntDescriptor() asks for;
// rename both or the picker is not found.
KVO_REGISTER_SCREEN(TfrmCom_int_sup, frmCom_int_sup, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- groups

TfrmGr_com_int::TfrmGr_com_int(QWidget* parent) : NomenclatureScreen(grComIntDescriptor(), parent) {}

KVO_REGISTER_SCREEN(TfrmGr_com_int, frmGr_com_int, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- operation types

const QString TfrmToDoListTipOpRezervare::kHelpUrl =
    QStringLiteral("https://www.kvo.ro/help_kvo/frmToDoListTipOpRezervare.htm");

TfrmToDoListTipOpRezervare::TfrmToDoListTipOpRezervare(QWidget* parent) : NomenclatureScreen(tipOpDescriptor(), parent) {
    dsModTransport.setSql(kSqlModTransport);
    dsModTransport.setReadOnly(true);
    // Same arrangement as in TfrmCom_int: the copy is changed and put back, and the grid then
    // points to the member dataset until the destructor clears it.
    kvo::grid::GridColumn mod = grid()->column(QStringLiteral("to_do_list_mod_transport"));
    mod.kind = ColumnKind::Combo;
    mod.comboSource = &dsModTransport;
    mod.comboField = QStringLiteral("to_do_list_mod_transport");
    grid()->setColumn(mod);
    lblHelp = new QLabel(QStringLiteral("<a href=\"%1\">help</a>").arg(kHelpUrl), this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setTextFormat(Qt::RichText);
    // QLabel does not open links by itself unless told to, so the click arrives here and goes to
    // the shell.
    connect(lblHelp, &QLabel::linkActivated, this,
            [](const QString& link) { kvo::os::shellOpen(link, QStringLiteral("open")); });
    buttonRow()->insertWidget(0, lblHelp);
}

TfrmToDoListTipOpRezervare::~TfrmToDoListTipOpRezervare() {
    // The grid lives longer than the member dataset, so its pointer is cleared before the dataset
    // goes.
    kvo::grid::GridColumn mod = grid()->column(QStringLiteral("to_do_list_mod_transport"));
    mod.comboSource = nullptr;
    grid()->setColumn(mod);
    dsModTransport.close();
}

// Runs before the rows are opened, so the combo has its values when they appear. The right to edit
// is read at each showing and applied to the dataset and the grid alike; without it rows can be
// neither changed nor appended.
void TfrmToDoListTipOpRezervare::beforeShowOpen() {
    openOrRefresh(dsModTransport);
    const bool editable = kvo::mayChangeWorkPoint;
    ds.setReadOnly(!editable);
    grid()->setReadOnly(!editable);
    grid()->setAppendAllowed(editable);
}

KVO_REGISTER_SCREEN(TfrmToDoListTipOpRezervare, frmToDoListTipOpRezervare, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- destination correction

const QString TfrmCorectieDestinatie::kMsgIncomplet =
    QStringLiteral("Trebuie sa corectati toate informatiile (DestinatieCorectata,TaraCorectata,OrasCorectat) !");

TfrmCorectieDestinatie::TfrmCorectieDestinatie(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCorectieDestinatie"));
    setWindowTitle(QStringLiteral("frmCorectieDestinatie"));
    auto* layout = new QVBoxLayout(this);
    grid = new kvo::grid::DbGrid(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    // The old values are read-only because kSqlCorecteaza finds the orders by them; a changed
    // value would no longer match the orders it came from.
    auto ro = [](const QString& f, const QString& c) {
        kvo::grid::GridColumn g(f, c, ColumnKind::Text);
        g.readOnly = true;
        return g;
    };
    kvo::grid::GridColumn scv(QStringLiteral("scv"));
    // scv serves as the row key for posting and tells the user nothing, so it stays in the grid
    // unseen.
    scv.visible = false;
    grid->setColumns({scv, ro(QStringLiteral("gr_com_int"), QStringLiteral("Destinatie")),
                      ro(QStringLiteral("tara_destinatie"), QStringLiteral("Tara")),
                      ro(QStringLiteral("oras_destinatie"), QStringLiteral("Oras")),
                      kvo::grid::GridColumn(QStringLiteral("gr_com_int_corectat"), QStringLiteral("DestinatieCorectata"),
                                            ColumnKind::Text),
                      kvo::grid::GridColumn(QStringLiteral("tara_destinatie_corectat"), QStringLiteral("TaraCorectata"),
                                            ColumnKind::Text),
                      kvo::grid::GridColumn(QStringLiteral("oras_destinatie_corectat"), QStringLiteral("OrasCorectat"),
                                            ColumnKind::Text)});
    grid->setDataset(&ds);
    // A row added by hand would stand for no destination found in the orders. The navigator offers
    // no insert or delete button for the same reason.
    grid->setAppendAllowed(false);
    if (grid->navigator())
        grid->navigator()->setVisibleButtons(kvo::grid::DbNavigator::Navigation | kvo::grid::DbNavigator::Refresh |
                                             kvo::grid::DbNavigator::Post | kvo::grid::DbNavigator::Cancel |
                                             kvo::grid::DbNavigator::Edit);
    layout->addWidget(grid, 1);
    btnCorecteaza = new QPushButton(QStringLiteral("Corecteaza"), this);
    btnCorecteaza->setObjectName(QStringLiteral("btnCorecteaza"));
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(btnCorecteaza);
    layout->addLayout(row);
    connect(btnCorecteaza, &QPushButton::clicked, this, &TfrmCorectieDestinatie::btnCorecteazaClick);

    // A row is posted only when all three corrected values are filled in; blanks alone count as
    // empty. With country and city given but the group missing, the message appears and Abort
    // stops the post, so the row stays in edit. Rows never touched do not pass here and are
    // skipped by the tests in kSqlCorecteaza.
    ds.onBeforePost = [](kvo::db::Query& q) {
        for (const char* f : {"gr_com_int_corectat", "tara_destinatie_corectat", "oras_destinatie_corectat"}) {
            if (q.field(QString::fromLatin1(f)).asString().trimmed().isEmpty()) {
                kvo::screens::showMessage(kMsgIncomplet, kvo::screens::MessageKind::Warning);
                throw kvo::db::Abort();
            }
        }
    };
    ds.onBeforeDelete = [](kvo::db::Query&) { throw kvo::db::Abort(); };  // rows are not deleted here
    resize(760, 420);
}

TfrmCorectieDestinatie::~TfrmCorectieDestinatie() {
    // The grid is a child widget and is destroyed after the member dataset, so it lets go of it
    // first. The handlers are removed before closing so that they cannot run during teardown.
    grid->setDataset(nullptr);
    ds.onBeforePost = nullptr;
    ds.onBeforeDelete = nullptr;
    ds.close();
}

void TfrmCorectieDestinatie::prepare() {
    // The open dataset reads the very table that is about to be dropped, so it is closed before
    // the rebuild.
    ds.close();
    kvo::db::Connection& conn = dmKvo->pgConn;
    {
        // Drop, make and fill the work table together.
        kvo::db::Transaction tx(conn);
        for (const QString& sql : kSqlCordestMake) conn.exec(sql);
        tx.commit();
    }
    ds.setConnection(&conn);
    ds.setSql(kSqlCordest);
    ds.setUpdateTable(QStringLiteral("pg_temp.temp_cordest"));  // the new table each time
    // scv is the primary key of the work table, so a post changes exactly one row. The three old
    // values would not do as a key because they may be null.
    ds.setKeyFields({QStringLiteral("scv")});
    ds.open();
}

// Saves the row being edited, then applies the whole work table to the orders with one statement.
// An incomplete row or a database error returns early and leaves the dialog open with its entries;
// only success closes it.
void TfrmCorectieDestinatie::btnCorecteazaClick() {
    try {
        // The value still in the cell editor must reach the dataset first. Otherwise the post
        // below would miss it, and the update reads the work table, not the grid.
        grid->view()->commitEditor();
        if (ds.isActive() && (ds.state() == kvo::db::DatasetState::Edit || ds.state() == kvo::db::DatasetState::Insert))
            ds.post();
        dmKvo->pgConn.exec(kSqlCorecteaza);
    } catch (const kvo::db::Abort&) {
        return;
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return;
    }
    close();
}

KVO_REGISTER_SCREEN(TfrmCorectieDestinatie, frmCorectieDestinatie, kvo::screens::Mode::Modeless);

// ---------------------------------------------------------------- to-do list of a booking

TfrmToDoListAgTurismRezervare::TfrmToDoListAgTurismRezervare(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmToDoListAgTurismRezervare"));
    setWindowTitle(QStringLiteral("frmToDoListAgTurismRezervare"));
    auto* layout = new QVBoxLayout(this);
    lblAgent = new QLabel(this);
    lblAgent->setObjectName(QStringLiteral("lblAgent"));
    layout->addWidget(lblAgent);
    grid = new kvo::grid::DbGrid(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    auto c = [](const QString& f, const QString& caption, ColumnKind k = ColumnKind::Auto, bool readOnly = false) {
        kvo::grid::GridColumn g(f, caption, k);
        g.readOnly = readOnly;
        return g;
    };
    kvo::grid::GridColumn key(QStringLiteral("com_int"));
    key.visible = false;
    // The read-only columns come from the joined tables and are not part of the table being
    // updated. The hidden com_int is filled by onNewRecord.
    grid->setColumns({key, c("scv", "scv", ColumnKind::Auto, true), c("operatie", "de rezolvat", ColumnKind::Lookup),
                      c("data_limita_rezolvare", "data limita rezolvare"), c("data_rezolvare", "rezolvat"),
                      c("agent_rezolvat", "cine a rezolvat"), c("obs", "observatii"),
                      c("den_comanda", "rezervare", ColumnKind::Auto, true), c("data_incep", "plecare", ColumnKind::Auto, true),
                      c("data_sf", "sosire", ColumnKind::Auto, true)});
    grid->setDataset(&ds);
    grid->setAppendAllowed(true);
    layout->addWidget(grid, 1);
    ds.setSql(kSqlToDoList);
    ds.setUpdateTable(QStringLiteral("to_do_list_ag_turism_rezervare"));
    // Order and operation together identify an item, so one operation can be told apart only once
    // per order.
    ds.setKeyFields({QStringLiteral("com_int"), QStringLiteral("operatie")});
    // A new item belongs to the order the list shows.
    ds.onNewRecord = [this](kvo::db::Query& q) { q.field(QStringLiteral("com_int")).setValue(kvo::db::Value(comInt_)); };
    connect(grid, &kvo::grid::DbGrid::lookupRequested, this, [this](const QString& field) {
        // The grid raises this signal for its lookup columns in general; only operatie has a
        // picker here.
        if (field != QStringLiteral("operatie")) return;
        try {
            // Copies the operation of the chosen row into the item being edited. An Abort leaves
            // the list as it was, without a message.
            kvo::masterdata::runPickList(QStringLiteral("frmToDoListTipOpRezervare"), ds,
                                         {{QStringLiteral("operatie"), QStringLiteral("operatie")}});
        } catch (const kvo::db::Abort&) {
        } catch (const kvo::db::DbError& e) {
            showDbError(e);
        }
    });
    resize(820, 420);
}

TfrmToDoListAgTurismRezervare::~TfrmToDoListAgTurismRezervare() {
    // Same order as in the correction dialog: the grid lets go of the dataset, the handler that
    // captures this is removed, then the dataset closes.
    grid->setDataset(nullptr);
    ds.onNewRecord = nullptr;
    ds.close();
}

// Can be called again for another order: the dataset is closed, given the new key and reopened.
// comInt_ is set along with the parameter because onNewRecord reads it whenever a row is added; if
// the two differed, new items would go to an order other than the one listed. After a database
// error the message is shown and the window still opens.
void TfrmToDoListAgTurismRezervare::showFor(const QString& comInt, QWidget* opener) {
    comInt_ = comInt;
    try {
        ds.close();
        ds.setConnection(&dmKvo->pgConn);
        ds.setParam(QStringLiteral("com_int"), kvo::db::Value(comInt));
        ds.open();
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    // Set at each showing, so the label follows a change of operator.
    lblAgent->setText(QStringLiteral("Agent ") + kvo::operatorCode);
    kvo::screens::showOwned(this, opener);
}

KVO_REGISTER_SCREEN(TfrmToDoListAgTurismRezervare, frmToDoListAgTurismRezervare, kvo::screens::Mode::Modeless);
