/*
 * Edits one fixed asset at a time, with its detail rows in grids, and offers lookups, copy, print
 * and search. dsTaVur is the master: moving in it makes the detail queries follow by nr_inv, while
 * its signals redraw the boxes. Typed text goes from editTyped into the record, and
 * assetFieldChanged then derives the end dates of depreciation. showEvent opens the data through
 * prepareShow, master before details, and closeEvent closes it only when no row is still being
 * edited. The small copy dialog at the end only collects the new inventory number.
 */
#include "fixedassets/u_frmFisaTaVur.h"

#include "ui_u_frmFisaTaVur.h"

#include "fixedassets/u_frmTaVur_Cauta.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_fieldEdits.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"

#include "masterdata/u_nomenclature.h"

#include "platform/db/errors.h"
#include "platform/db/number_format.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_view.h"
#include "platform/os/shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using kvo::db::DatasetState;
using kvo::db::Query;
using kvo::db::Value;
using kvo::grid::ColumnKind;
using kvo::grid::DbGrid;
using kvo::grid::GridColumn;
using kvo::masterdata::PickCopy;

namespace {

// ---- SQL texts
// The asset's depreciation so far comes from its running totals
// (tav_amo_total), not from summing its whole depreciation history.
const QStringList kSqlTaVur = {
    QStringLiteral("select tavur.*,"),
    QStringLiteral("       val_initiala + coalesce(a.val_adaug,0) as val_inventar,"),
    QStringLiteral("       val_initiala_mon + coalesce(a.val_adaug_mon,0) as val_inventar_mon,"),
    QStringLiteral("       val_initiala + coalesce(a.val_adaug,0)- coalesce(b.val_amortiz,0) as rest_amortiz"),
    QStringLiteral("  from tavur"),
    QStringLiteral("  left join (select nr_inv, sum(val_adaug) as val_adaug, sum(val_adaug_mon) as val_adaug_mon"),
    QStringLiteral("               from valad group by nr_inv) a on a.nr_inv = tavur.nr_inv"),
    QStringLiteral("  left join tav_amo_total b on b.nr_inv = tavur.nr_inv"),
    QStringLiteral(" where tavur.data_doc_ies is null"),
    QStringLiteral(" order by tavur.nr_inv"),
};
// The parameter names in the detail queries are those of the master fields linked by setMaster in
// configureDatasets, so both must change together.
const QString kSqlValad = QStringLiteral("select * from valad where nr_inv = :nr_inv order by data_adaug");
const QString kSqlValadReevAmo = QStringLiteral(
    "select * from valad_reev_amo where nr_inv = :nr_inv and data_adaug = :data_adaug order by data_incep");
const QString kSqlTavAmo = QStringLiteral("select * from tav_amo where nr_inv = :nr_inv order by data_incep");
const QString kSqlTavauto = QStringLiteral("select * from tavauto where nr_inv = :nr_inv");
const QString kSqlTavreparatie =
    QStringLiteral("select * from tavreparatie where nr_inv = :nr_inv order by data_reparatie");
const QString kSqlTavPostc = QStringLiteral("select * from tav_postc where nr_inv = :nr_inv");
const QString kSqlTavdet = QStringLiteral("select * from tavdet where nr_inv = :nr_inv order by nr_crt");
const QString kSqlTavautoDocPl = QStringLiteral("select * from tavauto_doc_pl where nr_inv = :nr_inv");
// The asset's notes in the order that moves it: the note's day, then the
// order the notes were entered (docs/transfers.md).
const QString kSqlDocBtTav = QStringLiteral(
    "select b.* from doc_bt_tav b"
    " join doc d on d.data_doc = b.data_doc and d.tip_doc = b.tip_doc and d.nr_doc = b.nr_doc"
    " where b.nr_inv = :nr_inv order by b.data_doc, d.doc_id");
const QString kSqlDataAmo = QStringLiteral("select * from data_amo");
// On an empty table max gives null, and null + 1 stays null; nextInventoryNumber handles that
// case.
const QString kSqlNrInvUrmator = QStringLiteral("select max(nr_inv) + 1 as nr_inv_urmator from tavur");
// Both inventory numbers travel as text and are cast on the server, so 19 digits need not pass
// through a narrower number type on the way.
const QString kSqlCopiere = QStringLiteral(
    "select o_gen_copiere_tavur(cast(:nr_inv as numeric(19)), :emitent ,:operator, cast(:nr_inv_sursa as numeric(19)))");

const QString kHelpUrl = QStringLiteral("https://www.kvo.ro/help/mijloace-fixe/fisa-mijlocului-fix");
const QString kReportFisa = QStringLiteral("rTaVurFisaTaVur");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// These are aliases of the asset query, not columns of tavur, so they are shown but never typed
// in. With an initial value of 1000, additions of 200 and depreciation of 300, val_inventar is
// 1200 and rest_amortiz is 900; an asset without additions or totals counts 0 for them.
const QStringList kComputed = {"val_inventar", "val_inventar_mon", "rest_amortiz"};

// The boxes of the asset record (ed_<field> in the form) and the pick list
// of each "..." button (btn_<field>; "" none).
struct FieldBox {
    const char* field;
    const char* picker;
};
// This table drives both buildUi and lookupField. Each name must match a field of dsTaVur and a
// line edit ed_<field> in the form, and each non-empty picker also needs a button btn_<field>;
// buildUi asserts both.
const FieldBox kBoxes[] = {
    {"nr_inv", ""},
    {"den_tav", ""},
    {"cod_clas", "frmCod_Clas"},
    {"gr_tav", "frmGr_tav"},
    {"tip_tavur", "frmTip_tavur"},
    {"data_punere_funct", ""},
    {"dn_in_luni", ""},
    {"dn_fiscala_in_luni", ""},
    {"tip_amo", "frmTip_amo"},
    {"tip_amo_fiscala", "frmTip_amo"},
    {"data_sf_amortizare", ""},
    {"data_sf_amortizare_fiscala", ""},
    {"val_initiala", ""},
    {"moneda", "frmMoneda"},
    {"val_initiala_mon", ""},
    {"val_amortizare_lunara_deductibila", ""},
    {"val_inventar", ""},
    {"val_inventar_mon", ""},
    {"rest_amortiz", ""},
    {"data_doc_intr", ""},
    {"tip_doc_intr", ""},
    {"nr_doc_intr", ""},
    {"data_pvr", ""},
    {"nr_doc_pvr", ""},
    {"emitent_pvr", "frmEmitenti"},
    {"stare_tav", "frmStare_tav"},
    {"sursa_tav", "frmSursa_tav"},
    {"tara", "frmTara"},
    {"producator", "frmProducator"},
    {"cod_locm", "frmLocm"},
    {"respons_tav", "frmRespons_tav"},
    {"activitate", "frmActivitate"},
    {"cod_catalog", "frmCod_catalog"},
    {"cod_bare", ""},
    {"data_ob_inv", ""},
    {"loc_chelt_postcalc", "frmLoc"},
    {"gr_chelt_ven_postc", "frmGr_Chelt_Ven_Postc"},
    {"com_int", "frmCom_int"},
    {"eu_punct_lucru", "frmEu_punct_lucru"},
    {"sursa_finantare", "frmSursaFinantare"},
    {"capitol_bugetar", "frmbuget_lookup"},
    {"conts_db_tav", "frmConta"},
    {"conta_db_tav", ""},
    {"conts_db_amo", "frmConta"},
    {"conta_db_amo", ""},
    {"conts_cr_amo", "frmConta"},
    {"conta_cr_amo", ""},
    {"tip_ies_tav", "frmTip_ies_tav"},
    {"data_doc_ies", ""},
    {"tip_doc_ies", ""},
    {"nr_doc_ies", ""},
    {"obs", ""},
    {"operator", ""},
};

// What each lookup button copies (picker column -> asset field).
QList<PickCopy> copiesOf(const QString& field) {
    // Choosing a class also brings its duration in months into the asset.
    if (field == QLatin1String("cod_clas")) return {{"cod_clas", "cod_clas"}, {"dn_in_luni", "dn_in_luni"}};
    // Both methods use the same picker column, so the target is whichever field's button was
    // clicked.
    if (field == QLatin1String("tip_amo") || field == QLatin1String("tip_amo_fiscala")) return {{"tip_amo", field}};
    if (field == QLatin1String("emitent_pvr")) return {{"emitent", "emitent_pvr"}};
    if (field == QLatin1String("loc_chelt_postcalc")) return {{"loc", "loc_chelt_postcalc"}};
    if (field == QLatin1String("capitol_bugetar"))
        return {{"sursa_finantare", "sursa_finantare"}, {"capitol_bugetar", "capitol_bugetar"}};
    // An account is a pair of fields filled together. For conts_db_amo the six characters of
    // "conts_" are cut, leaving db_amo, so the picker's conta goes into conta_db_amo.
    if (field.startsWith(QLatin1String("conts_"))) {
        const QString pair = field.mid(6);
        return {{"conts", field}, {"conta", "conta_" + pair}};
    }
    // The remaining fields have the same name in the picker and in the asset.
    return {{field, field}};
}

// A depreciation row (and a revalued addition's share) belongs to a month:
// it is dated on the month's first day, whatever day was typed.
void firstOfMonth(const kvo::db::Field& f) {
    // data_incep is part of the key of both tables that use this handler, so dates typed as
    // 05.03.2024 and 20.03.2024 both become 01.03.2024 and mean the same row. A date already on
    // day 1 is not set again, so a repeated change event stops here.
    if (f.name() != QLatin1String("data_incep") || f.isNull()) return;
    const QDate d = f.asDate();
    if (d.isValid() && d.day() != 1) f.setValue(QDate(d.year(), d.month(), 1));
}

// A closed query counts as not editing, whatever state it reports.
bool isEditing(const Query& q) {
    return q.isActive() && (q.state() == DatasetState::Edit || q.state() == DatasetState::Insert);
}

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

using kvo::screens::WaitCursor;

// The limit of 19 matches the numeric(19) casts in the copy statement and the validator of the
// copy dialog. Empty text is refused too.
bool isDigits(const QString& s) {
    if (s.isEmpty() || s.size() > 19) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

DbGrid* setupGrid(DbGrid* g, Query* ds, const QList<GridColumn>& columns, bool navigator) {
    g->setColumns(columns);
    g->setDataset(ds);
    g->setNavigatorVisible(navigator);
    return g;
}

// An empty caption falls back to the field name, which is how columns that need only another kind
// are declared.
GridColumn gc(const QString& field, const QString& caption = QString(), ColumnKind kind = ColumnKind::Auto) {
    return GridColumn(field, caption.isEmpty() ? field : caption, kind);
}

}  // namespace

KVO_REGISTER_SCREEN(TfrmFisaTaVur, frmFisaTaVur, kvo::screens::Mode::Modeless, {"Fisa Mijlocului Fix"});
KVO_REGISTER_SCREEN(TfrmTavur_copiere, frmTavur_copiere, kvo::screens::Mode::Modal);

QString TfrmFisaTaVur::designedSql() { return kSqlTaVur.join(QLatin1Char('\n')); }

// An invalid start gives an invalid date, which assetFieldChanged turns into null. One month after
// 31.01.2024 is 29.02.2024.
QDate TfrmFisaTaVur::addMonths(const QDate& start, int months) {
    if (!start.isValid()) return QDate();
    return start.addMonths(months);  // a missing day becomes the month's last day
}

// With no assets the proposal is 0. A database error is not caught here but passes to the caller.
QString TfrmFisaTaVur::nextInventoryNumber() {
    const Value v = dmKvo->pgConn.scalar(kSqlNrInvUrmator);
    if (v.isNull()) return QStringLiteral("0");
    return v.toDecimal().toString();
}

// The queries are configured before buildUi hands them to the navigator and the grids, and the
// date is set last because dataFisa_ is only assigned in buildUi.
TfrmFisaTaVur::TfrmFisaTaVur(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmFisaTaVur) {
    configureDatasets();
    buildUi();
    setObjectName(QStringLiteral("frmFisaTaVur"));
    dataFisa_->setDate(QDate::currentDate());  // set once, at creation
}

// The grids are child widgets and are destroyed by the base class after the queries, so they must
// let go of their datasets first. The handlers are cleared before closing because they capture
// this screen and must not run during its teardown.
TfrmFisaTaVur::~TfrmFisaTaVur() {
    for (DbGrid* g : {gridAmo_, gridValad_, gridReev_, gridRep_, gridPostc_, gridDet_, gridBt_}) g->setDataset(nullptr);
    dsTaVur.onNewRecord = nullptr;
    dsTaVur.onFieldChanged = nullptr;
    dsTav_amo.onNewRecord = nullptr;
    dsTav_amo.onFieldChanged = nullptr;
    dsValad_reev_amo.onFieldChanged = nullptr;
    for (Query* q : {&dsValad_reev_amo, &dsValad, &dsTav_amo, &dsTavauto, &dsTavreparatie, &dsTav_postc, &dsTavdet,
                     &dsTavauto_doc_pl, &dsDoc_bt_tav, &dsTaVur})
        q->close();
    // This frees only the struct of pointers; the widgets belong to the screen.
    delete ui_;
}

// Sets up a tree of queries: dsTaVur at the top, the details below it by nr_inv, and
// dsValad_reev_amo one level further down, below dsValad. Nothing is opened here; prepareShow does
// that.
void TfrmFisaTaVur::configureDatasets() {
    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConn : nullptr;
    dsTaVur.setConnection(conn);
    dsTaVur.setSql(kSqlTaVur);
    dsTaVur.setUpdateTable(QStringLiteral("tavur"));
    dsTaVur.setKeyFields({QStringLiteral("nr_inv")});
    for (const QString& f : kComputed) dsTaVur.setFieldReadOnly(f, true);
    dsTaVur.onNewRecord = [this](Query& q) { newAsset(q); };
    dsTaVur.onFieldChanged = [this](Query&, const kvo::db::Field& f) { assetFieldChanged(f); };

    struct Detail {
        Query* q;
        QString sql;
        QString table;
        QStringList keys;
    };
    const QList<Detail> details = {
        {&dsValad, kSqlValad, "valad", {"nr_inv", "data_adaug"}},
        {&dsTav_amo, kSqlTavAmo, "tav_amo", {"nr_inv", "data_incep"}},
        {&dsTavauto, kSqlTavauto, "tavauto", {"nr_inv"}},
        {&dsTavreparatie, kSqlTavreparatie, "tavreparatie", {"nr_inv", "data_prog_reparatie", "tip_reparatie"}},
        {&dsTav_postc, kSqlTavPostc, "tav_postc", {"nr_inv", "data_aplicare", "loc", "gr_chelt_ven_postc", "com_int"}},
        {&dsTavdet, kSqlTavdet, "tavdet", {"nr_inv", "nr_crt"}},
        {&dsTavauto_doc_pl, kSqlTavautoDocPl, "tavauto_doc_pl", {"nr_inv", "tip_doc_pl_auto", "data_doc", "nr_doc"}},
        {&dsDoc_bt_tav, kSqlDocBtTav, QString(), {}},
    };
    // An empty table name marks a query that is only displayed, as with the transfer notes, which
    // come from a join and get neither an update table nor keys.
    for (const Detail& d : details) {
        d.q->setConnection(conn);
        d.q->setSql(d.sql);
        if (d.table.isEmpty()) {
            d.q->setReadOnly(true);
        } else {
            d.q->setUpdateTable(d.table);
            d.q->setKeyFields(d.keys);
        }
        d.q->setMaster(&dsTaVur, {{QStringLiteral("nr_inv"), QStringLiteral("nr_inv")}});
    }
    dsValad_reev_amo.setConnection(conn);
    dsValad_reev_amo.setSql(kSqlValadReevAmo);
    dsValad_reev_amo.setUpdateTable(QStringLiteral("valad_reev_amo"));
    dsValad_reev_amo.setKeyFields({"nr_inv", "data_adaug", "data_incep"});
    // A share belongs to one addition of one asset, so this link needs two fields and hangs on
    // dsValad. With nr_inv alone, the shares of all the asset's additions would be mixed.
    dsValad_reev_amo.setMaster(&dsValad, {{QStringLiteral("nr_inv"), QStringLiteral("nr_inv")},
                                          {QStringLiteral("data_adaug"), QStringLiteral("data_adaug")}});
    dsTav_amo.onFieldChanged = [](Query&, const kvo::db::Field& f) { firstOfMonth(f); };
    dsValad_reev_amo.onFieldChanged = [](Query&, const kvo::db::Field& f) { firstOfMonth(f); };
    // No lock is held while a depreciation row is being typed: its save
    // checks that nobody changed the row since it was read, and a second
    // operator's save is refused rather than overwriting the first one's.
    dsTav_amo.setCheckRowUnchanged(true);
    // A new depreciation row takes the asset's method.
    dsTav_amo.onNewRecord = [this](Query& q) {
        // Without a current asset there is no method to take, so the field is left alone.
        if (dsTaVur.isActive() && !dsTaVur.isEmpty())
            q.field(QStringLiteral("tip_amo")).setValue(dsTaVur.field(QStringLiteral("tip_amo")).value());
    };
}

// Binds the form's widgets to the queries. It must run after configureDatasets and before anything
// that uses dataFisa_, tabs_, edits_ or the grid pointers, which are assigned here.
void TfrmFisaTaVur::buildUi() {
    ui_->setupUi(this);
    ui_->navTaVur->setDataset(&dsTaVur);
    connect(ui_->btnCopiere, &QPushButton::clicked, this, &TfrmFisaTaVur::copiereClick);
    connect(ui_->lblCautare, &QPushButton::clicked, this, &TfrmFisaTaVur::cautareClick);
    connect(ui_->lblHelp, &QPushButton::clicked, this, &TfrmFisaTaVur::helpClick);
    connect(ui_->btnPrint, &QPushButton::clicked, this, &TfrmFisaTaVur::printClick);
    dataFisa_ = ui_->dtFisa;
    lblTipContabilitate_ = ui_->lblTipContabilitate;
    chkInvestitie_ = ui_->chkInvestitie;
    tabs_ = ui_->pcDetalii;

    // The record's boxes and their "..." buttons.
    for (const FieldBox& b : kBoxes) {
        const QString field = QString::fromLatin1(b.field);
        auto* ed = findChild<QLineEdit*>(QStringLiteral("ed_") + field);
        Q_ASSERT(ed);
        edits_.insert(field, ed);
        // textEdited fires for the user's typing only and not for setText, so refreshEdit can fill
        // a box without starting an edit. Boxes that are read-only in the form are not connected
        // at all.
        if (!ed->isReadOnly())
            connect(ed, &QLineEdit::textEdited, this, [this, field](const QString& t) { editTyped(field, t); });
        if (*b.picker) {
            auto* btn = findChild<QPushButton*>(QStringLiteral("btn_") + field);
            Q_ASSERT(btn);
            lookupButtons_.insert(field, btn);
            connect(btn, &QPushButton::clicked, this, [this, field] { lookupField(field); });
        }
    }
    // clicked is used because it fires for the user's action and not for setChecked, so redrawing
    // the record never writes back into it. With no asset in the list, the click starts a new one.
    connect(chkInvestitie_, &QCheckBox::clicked, this, [this](bool on) {
        try {
            if (!dsTaVur.isActive()) return;
            if (!isEditing(dsTaVur)) {
                if (dsTaVur.isEmpty())
                    dsTaVur.append();
                else
                    dsTaVur.edit();
            }
            dsTaVur.field(QStringLiteral("da_nu_investitie")).setValue(on);
        } catch (const kvo::db::DbError& e) {
            showDbError(e);
        }
    });

    // The detail grids.
    gridAmo_ = setupGrid(ui_->gridAmortizari, &dsTav_amo,
                         {gc("data_incep"), gc("val_amortiz"), gc("val_amortiz_fiscala", "amortiz_fiscala"),
                          gc("val_amortiz_liniara", "amortiz_liniara"), gc("tip_amo"), gc("conts_db"), gc("conta_db"),
                          gc("conts_cr"), gc("conta_cr")},
                         true);
    // The method is filled in from the asset when a row is added (see configureDatasets) and is
    // not typed in the grid.
    gridAmo_->setColumnReadOnly(QStringLiteral("tip_amo"), true);
    gridValad_ = setupGrid(ui_->gridAdaugari, &dsValad,
                           {gc("data_adaug", "DataAdaug"), gc("val_adaug", "ValAdaug"), gc("val_adaug_mon", "ValAdMon"),
                            gc("da_nu_reevaluare", "Reev"), gc("da_nu_calcul_amortizare", "CalcAmo"), gc("obs", "Obs")},
                           false);
    // This grid is set up without a navigator, so adding rows is enabled on the grid itself; the
    // same holds for the revaluation and cost grids below.
    gridValad_->setAppendAllowed(true);
    gridReev_ = setupGrid(ui_->gridReevAmo, &dsValad_reev_amo,
                          {gc("data_incep", "DataIncep"), gc("val_amortiz", "ValAmortiz"),
                           gc("val_amortiz_fiscala", "ValAmortizFisc")},
                          false);
    gridReev_->setAppendAllowed(true);
    gridRep_ = setupGrid(ui_->gridReparatii, &dsTavreparatie,
                         {gc("data_prog_reparatie"), gc("tip_reparatie", QString(), ColumnKind::Lookup),
                          gc("data_reparatie"), gc("val_reparatie"), gc("val_prog_reparatie")},
                         true);
    // The "..." of a lookup column only reports its field; lookupDetail finds the picker from the
    // grid and that field.
    connect(gridRep_, &DbGrid::lookupRequested, this, [this](const QString& f) { lookupDetail(gridRep_, f); });
    gridPostc_ = setupGrid(ui_->gridPostcalcul, &dsTav_postc,
                           {gc("data_aplicare"), gc("scv"), gc("proc_cota_amortizare"),
                            gc("activitate", QString(), ColumnKind::Lookup), gc("com_int", QString(), ColumnKind::Lookup),
                            gc("gr_chelt_ven_postc", QString(), ColumnKind::Lookup),
                            gc("loc", QString(), ColumnKind::Lookup)},
                           false);
    gridPostc_->setAppendAllowed(true);
    connect(gridPostc_, &DbGrid::lookupRequested, this, [this](const QString& f) { lookupDetail(gridPostc_, f); });
    gridDet_ = setupGrid(ui_->gridDetaliu, &dsTavdet,
                         {gc("nr_crt"), gc("component"), gc("serie_component"), gc("valoare_component"),
                          gc("data_component")},
                         true);
    gridBt_ = setupGrid(ui_->gridTransferuri, &dsDoc_bt_tav,
                        {gc("data_doc"), gc("nr_doc"), gc("cod_locm_sursa", "locm_sursa"),
                         gc("cod_locm_dest", "locm_dest"), gc("respons_tav_sursa", "respons_sursa"),
                         gc("respons_tav_dest", "respons_dest"), gc("com_int_sursa"), gc("com_int_dest"),
                         gc("loc_chelt_postcalc_sursa", "loc_postcalc_sursa"),
                         gc("loc_chelt_postcalc_dest", "loc_postcalc_dest"), gc("eu_punct_lucru_sursa"),
                         gc("eu_punct_lucru_dest")},
                        false);
    // The query is read-only as well; this keeps the grid from offering an edit.
    gridBt_->setReadOnly(true);

    // Moving, opening, closing, reloading, a change of state and a change of the row all end in
    // the same full redraw, so the boxes need no other upkeep. The redraw also comes while the
    // user types, which is why refreshEdit skips the box named in typing_.
    connect(&dsTaVur, &Query::currentChanged, this, [this](int) { refreshEdits(); });
    connect(&dsTaVur, &Query::reset, this, [this] { refreshEdits(); });
    connect(&dsTaVur, &Query::opened, this, [this] { refreshEdits(); });
    connect(&dsTaVur, &Query::closed, this, [this] { refreshEdits(); });
    connect(&dsTaVur, &Query::stateChanged, this, [this](DatasetState) { refreshEdits(); });
    connect(&dsTaVur, &Query::rowChanged, this, [this](int) { refreshEdits(); });
}

// ---------------------------------------------------------------- the record's boxes

void TfrmFisaTaVur::refreshEdit(const QString& field) {
    QLineEdit* ed = edits_.value(field);
    // A name without a box gives a null pointer from edits_ and is ignored. The box being typed in
    // is left alone, since setText would replace half-typed text and move the cursor.
    if (!ed || field == typing_) return;
    QString text;
    // With no record, no such field or a null value the text stays empty, which clears what the
    // previous asset left in the box.
    if (dsTaVur.isActive() && !dsTaVur.isEmpty()) {
        const kvo::db::Field f = dsTaVur.findField(field);
        if (f.isValid() && !f.isNull()) {
            switch (f.type()) {
            case kvo::db::Type::Date:
                text = f.asDate().toString(kDateFormat);
                break;
            case kvo::db::Type::Decimal:
            case kvo::db::Type::Double:
                // The computed amounts are shortened for display, as nobody edits them. Stored
                // numbers keep their full text, so editing starts from the real value.
                text = kComputed.contains(field) ? kvo::db::NumberFormat(QStringLiteral("#0.##")).format(f.asDecimal())
                                                 : f.asDecimal().toString();
                break;
            default:
                text = f.asString();
            }
        }
    }
    ed->setText(text);
    // Long texts then show their beginning and not their end.
    ed->setCursorPosition(0);
}

void TfrmFisaTaVur::refreshEdits() {
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it) refreshEdit(it.key());
    const bool has = dsTaVur.isActive() && !dsTaVur.isEmpty();
    // Signals are blocked while the box is set from the record, so that listeners do not take it
    // for a change by the user.
    const QSignalBlocker b(chkInvestitie_);
    chkInvestitie_->setChecked(has && dsTaVur.field(QStringLiteral("da_nu_investitie")).asBool());
}

void TfrmFisaTaVur::editTyped(const QString& field, const QString& text) {
    // The box being typed in keeps its text and cursor while the record goes
    // into edit (the other boxes are shown again).
    typing_ = field;
    // The destructor clears typing_ on every way out, including the early returns below and an
    // exception. If it stayed set, refreshEdit would go on skipping that box after a move to
    // another asset.
    struct Done {
        QString& typing;
        ~Done() { typing.clear(); }
    } done{typing_};
    try {
        if (!dsTaVur.isActive()) return;
        // The first keystroke opens the record for editing. With an empty list it appends a row
        // instead, which fills in the defaults from newAsset.
        if (!isEditing(dsTaVur)) {
            if (dsTaVur.isEmpty())
                dsTaVur.append();
            else
                dsTaVur.edit();
        }
        const kvo::db::Field f = dsTaVur.field(field);
        const QString t = text.trimmed();
        // A box with nothing but blanks leaves this value null, so clearing a box clears the
        // field.
        Value v;
        if (!t.isEmpty()) {
            switch (f.type()) {
            case kvo::db::Type::Date: {
                const QDate d = kvo::dateFromTypedText(t);
                // The field keeps the last date that could be read, while the box keeps the text
                // as typed.
                if (!d.isValid()) return;  // still being typed
                v = d;
                break;
            }
            case kvo::db::Type::Int32:
            case kvo::db::Type::Int64: {
                bool ok = false;
                const qint64 n = t.toLongLong(&ok);
                // Typing 12 stores 12; going on to 12a changes nothing, so the field still holds
                // 12.
                if (!ok) return;
                v = n;
                break;
            }
            case kvo::db::Type::Decimal:
            case kvo::db::Type::Double: {
                bool ok = false;
                // A decimal comma is accepted: 12,5 is read as 12.5. Text that is not a number
                // leaves the field as it was.
                const kvo::db::Decimal d = kvo::db::Decimal::fromString(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
                if (!ok) return;
                v = d;
                break;
            }
            default:
                // Text fields store what was typed, with its outer blanks; the trimmed copy only
                // decides whether the box is empty.
                v = text;
            }
        }
        f.setValue(v);
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

// ---------------------------------------------------------------- record events

void TfrmFisaTaVur::newAsset(Query& q) {
    // Runs for every appended asset, whether it came from the navigator, a typed box or the
    // checkbox. The work point is filled in only when the session has one; otherwise the field
    // keeps its initial value.
    q.field(QStringLiteral("operator")).setValue(kvo::operatorCode);
    if (kvo::workPoint.isValid() && !kvo::workPoint.isNull())
        q.field(QStringLiteral("eu_punct_lucru")).setValue(kvo::workPoint.toString());
    // The proposal is not reserved; the operator may overwrite it.
    q.field(QStringLiteral("nr_inv")).setValue(kvo::db::Decimal::fromString(nextInventoryNumber()));
}

// Shows the changed field and, when the start date or a duration changed, sets the end dates that
// depend on it. A start of 15.01.2024 with dn_in_luni 36 gives data_sf_amortizare 15.01.2027, the
// same day of the month and not the day before.
void TfrmFisaTaVur::assetFieldChanged(const kvo::db::Field& f) {
    const QString name = f.name();
    refreshEdit(name);
    // Setting an end date raises this event again. The nested call has already redrawn its box
    // above and stops here, so the order of these two lines matters.
    if (computing_) return;
    const bool start = name == QLatin1String("data_punere_funct");
    const bool life = name == QLatin1String("dn_in_luni");
    const bool fiscal = name == QLatin1String("dn_fiscala_in_luni");
    if (!start && !life && !fiscal) return;
    computing_ = true;
    try {
        const QDate from = dsTaVur.field(QStringLiteral("data_punere_funct")).asDate();
        auto endOf = [&](const char* lifeField) -> Value {
            const QDate d = addMonths(from, dsTaVur.field(QString::fromLatin1(lifeField)).asInt());
            // Without a valid start date the end date becomes null rather than keeping an outdated
            // one.
            return d.isValid() ? Value(d) : Value();
        };
        // A new start date moves both end dates, while a new duration moves only its own. An end
        // date typed by hand therefore stays until one of its two sources changes.
        if (start || life) dsTaVur.field(QStringLiteral("data_sf_amortizare")).setValue(endOf("dn_in_luni"));
        if (start || fiscal)
            dsTaVur.field(QStringLiteral("data_sf_amortizare_fiscala")).setValue(endOf("dn_fiscala_in_luni"));
    } catch (...) {
        // The flag must also be cleared when a field refuses its value, or the end dates would no
        // longer follow later changes. The error goes on to the caller, such as editTyped, which
        // shows it.
        computing_ = false;
        throw;
    }
    computing_ = false;
}

// ---------------------------------------------------------------- showing

void TfrmFisaTaVur::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored, and must not reload the data or jump back to the first tab.
    if (e->spontaneous()) return;
    // The hiding is queued so that the current show event finishes first.
    if (!prepareShow()) QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

// Returns false only when the company row or its accounting type is missing, and the screen then
// hides itself. After a database error it returns true: the message is shown and the screen stays,
// with whatever could be opened.
bool TfrmFisaTaVur::prepareShow() {
    try {
        // 1. The depreciation rows can be typed in only once the calendar
        // has a month. (No lock is held while the operator types: a row is
        // written by its key when it is posted.)
        const bool calendarEmpty = dmKvo->pgConn.select(kSqlDataAmo).rowCount() == 0;
        // This is decided anew at each show, so the grid becomes editable at the next show after
        // the calendar gets its first month.
        gridAmo_->setReadOnly(calendarEmpty);

        // 2. The company row and its accounting type.
        Query& eu = dmKvo->dsEuPg;
        // The company query belongs to the data module, so it is reopened to get the current row
        // and closed again once the type has been read.
        eu.close();
        eu.open();
        if (eu.isEmpty()) {
            kvo::screens::showMessage(kMsgFaraEu, kvo::screens::MessageKind::Warning);
            eu.close();
            return false;
        }
        const QString tip = eu.field(QStringLiteral("tip_contabilitate")).asString();
        if (tip.trimmed().isEmpty()) {
            kvo::screens::showMessage(kMsgFaraTipContabilitate, kvo::screens::MessageKind::Warning);
            eu.close();
            return false;
        }
        lblTipContabilitate_->setText(tip);
        eu.close();

        // 3. The asset query keeps a text the search may have set.
        if (!dsTaVur.isActive()) dsTaVur.open();
        openDetails();
        // The notes are not edited on this screen, so they are read again at each show, even when
        // openDetails found them open.
        dsDoc_bt_tav.close();
        dsDoc_bt_tav.open();
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    refreshEdits();
    tabs_->setCurrentIndex(0);
    return true;
}

void TfrmFisaTaVur::openDetails() {
    // dsValad comes before dsValad_reev_amo, which takes its parameters from the current addition.
    // Queries that are already open are not touched.
    for (Query* q : {&dsValad, &dsValad_reev_amo, &dsTav_amo, &dsTavauto, &dsTavreparatie, &dsTav_postc, &dsTavdet,
                     &dsTavauto_doc_pl, &dsDoc_bt_tav})
        if (!q->isActive()) q->open();
}

// The transfer notes are left out because their query is read-only and cannot be in an edit state.
bool TfrmFisaTaVur::anyEditing() const {
    for (const Query* q : {&dsTaVur, &dsValad, &dsValad_reev_amo, &dsTav_amo, &dsTavauto, &dsTavreparatie,
                           &dsTav_postc, &dsTavdet, &dsTavauto_doc_pl})
        if (isEditing(*q)) return true;
    return false;
}

// Text still in a cell editor is handed to its dataset first. Otherwise the dataset could look
// idle and the window would close over a value that was typed but not stored.
bool TfrmFisaTaVur::closeQuery() {
    for (DbGrid* g : {gridAmo_, gridValad_, gridReev_, gridRep_, gridPostc_, gridDet_}) g->view()->commitEditor();
    if (anyEditing()) {
        kvo::screens::showMessage(kMsgTerminati, kvo::screens::MessageKind::Warning);
        return false;
    }
    return true;
}

void TfrmFisaTaVur::closeEvent(QCloseEvent* e) {
    if (!closeQuery()) {
        e->ignore();
        return;
    }
    closeDatasets();
    QWidget::closeEvent(e);
}

// The order runs from the bottom of the tree upwards: the shares of an addition before the
// additions, and the asset query after its details.
void TfrmFisaTaVur::closeDatasets() {
    // The details first; the asset query keeps its text for the next show.
    for (Query* q : {&dsValad_reev_amo, &dsValad, &dsTav_amo, &dsTavauto, &dsTavreparatie, &dsTav_postc, &dsTavdet,
                     &dsTavauto_doc_pl})
        q->close();
    dsTaVur.close();
}

// ---------------------------------------------------------------- lookups

bool TfrmFisaTaVur::lookupField(const QString& field) {
    QString picker;
    for (const FieldBox& b : kBoxes)
        if (field == QLatin1String(b.field)) picker = QString::fromLatin1(b.picker);
    // Fields without a picker, unknown names and a closed asset query all end here with false and
    // no message.
    if (picker.isEmpty() || !dsTaVur.isActive()) return false;
    try {
        // The picker writes straight into the asset record through the copy list; true is passed
        // on from runPickList.
        return kvo::masterdata::runPickList(picker, dsTaVur, copiesOf(field));
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

// Serves the repairs and cost grids; a call for another grid or for a field without a picker
// returns false without a message.
bool TfrmFisaTaVur::lookupDetail(DbGrid* grid, const QString& field) {
    QString picker;
    QList<PickCopy> copies;
    if (grid == gridRep_) {
        // Only from the selected column of the repairs grid.
        const int cur = grid->view()->currentIndex().column();
        if (field != QLatin1String("tip_reparatie") || grid->fieldAt(cur) != field) return false;
        picker = QStringLiteral("frmTip_reparatie");
        copies = {{"tip_reparatie", "tip_reparatie"}};
    } else if (grid == gridPostc_) {
        if (field == QLatin1String("activitate")) picker = QStringLiteral("frmActivitate");
        else if (field == QLatin1String("com_int")) picker = QStringLiteral("frmCom_int");
        else if (field == QLatin1String("gr_chelt_ven_postc")) picker = QStringLiteral("frmGr_Chelt_Ven_Postc");
        else if (field == QLatin1String("loc")) picker = QStringLiteral("frmLoc");
        else return false;
        copies = {{field, field}};
    } else {
        return false;
    }
    Query* ds = grid->dataset();
    if (!ds || !ds->isActive()) return false;
    // An open cell editor is finished first, so its text reaches the dataset before the pick list
    // writes the field and not after it.
    grid->view()->commitEditor();
    try {
        return kvo::masterdata::runPickList(picker, *ds, copies);
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

// ---------------------------------------------------------------- copy

void TfrmFisaTaVur::copiereClick() {
    // The dialog is modal, and Cancel leaves everything as it was. Its box is read after it
    // closes, which works because the text is cleared only when the dialog is next shown.
    TfrmTavur_copiere* dlg = frmTavur_copiere();
    if (dlg->exec() != QDialog::Accepted) return;
    copyTo(dlg->edNrInv()->text());
}

// Has the server copy the current asset under the given number, then moves to the copy. Blank or
// non-numeric input is refused before anything is sent. The result is true once the server has
// copied, even if reading the list again fails afterwards.
bool TfrmFisaTaVur::copyTo(const QString& number) {
    const QString nr = number.trimmed();
    if (nr.isEmpty()) {
        kvo::screens::showMessage(kMsgCopieFaraNumar, kvo::screens::MessageKind::Warning);
        return false;
    }
    if (!isDigits(nr)) {
        kvo::screens::showMessage(QStringLiteral("Numar de inventar invalid pentru copie !!!"),
                                  kvo::screens::MessageKind::Warning);
        return false;
    }
    // With no current asset the source number, issuer and operator are sent as null, and the
    // server decides what that means.
    const bool has = dsTaVur.isActive() && !dsTaVur.isEmpty();
    kvo::db::Params p;
    p.set(QStringLiteral("nr_inv"), Value(nr));
    p.set(QStringLiteral("emitent"), has ? dsTaVur.field(QStringLiteral("emitent_pvr")).value() : Value());
    p.set(QStringLiteral("operator"), has ? dsTaVur.field(QStringLiteral("operator")).value() : Value());
    // The source number goes as text, like the new number, to fit the casts in the statement.
    p.set(QStringLiteral("nr_inv_sursa"),
          has && !dsTaVur.field(QStringLiteral("nr_inv")).isNull()
              ? Value(dsTaVur.field(QStringLiteral("nr_inv")).asDecimal().toString())
              : Value());
    try {
        dmKvo->pgConn.select(kSqlCopiere, p);
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return false;
    }
    // The typed text is passed through a decimal, so the message and the search below use the
    // number's plain form.
    const QString plain = kvo::db::Decimal::fromString(nr).toString();
    kvo::screens::showMessage(QStringLiteral("S-a copiat in ") + plain);
    // This has its own handler because the copy already exists: an error here concerns only the
    // display and must not be reported as a failed copy.
    try {
        if (dsTaVur.isActive()) {
            // The new row is not in the loaded list until it is read again, so refresh has to come
            // before locate.
            dsTaVur.refresh();
            dsTaVur.locate(QStringLiteral("nr_inv"), Value(kvo::db::Decimal::fromString(plain)));
        }
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return true;
}

// ---------------------------------------------------------------- print

void TfrmFisaTaVur::printClick() {
    if (!dsTaVur.isActive() || dsTaVur.isEmpty()) return;
    const QDate d = dataFisa_->date();
    kvo::PeriodRow row;
    // The period runs from the first of the month to the chosen day: 17.05.2024 gives 01.05.2024
    // to 17.05.2024.
    row.data_incep = QDate(d.year(), d.month(), 1);
    row.data_sf = d;
    // The number comes from the record's numeric field and not from the text of the box, because
    // it is joined into the where clause below.
    const QString nr = dsTaVur.field(QStringLiteral("nr_inv")).asDecimal().toString();
    QString result;
    try {
        // Being inside the try block, the hourglass ends before a handler opens its message box,
        // and also before the result is shown at the end.
        WaitCursor wait;
        TfrmProcedures* proc = frmProcedures();
        // The service reads data_list on its own connection: the period stays
        // ours until it has answered.
        dmKvo->periodGuard().writeForService(dmKvo->pgConn, row, [&] {
            result = proc->printRaportDoiParam(QString(), QStringLiteral(" where nr_inv = ") + nr + QStringLiteral(" "),
                                               kReportFisa, kReportFisa, QStringLiteral("Open"), 1);
        });
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return;
    } catch (const std::exception& e) {
        // This catches failures other than database errors. It has to stay below the DbError
        // handler, because the first matching handler wins.
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
        return;
    }
    // An empty answer means there is nothing to tell the operator.
    if (!result.isEmpty()) kvo::screens::showMessage(result);
}

// ---------------------------------------------------------------- search, help

void TfrmFisaTaVur::cautareClick() {
    // The search stays open beside this sheet. It may change the asset query's text, which
    // prepareShow and closeDatasets leave in place.
    TfrmTaVur_Cauta* s = frmTaVur_Cauta();
    s->setModal(false);
    s->show();
    s->raise();
}

void TfrmFisaTaVur::helpClick() { kvo::os::shellOpen(kHelpUrl, QStringLiteral("open")); }

// ---------------------------------------------------------------- copy dialog

TfrmTavur_copiere::TfrmTavur_copiere(QWidget* parent) : QDialog(parent) {
    // The dialog checks little itself: OK accepts an empty box as well, and copyTo then refuses it
    // with a message.
    setObjectName(QStringLiteral("frmTavur_copiere"));
    setWindowTitle(QStringLiteral("Copiere Mijloc Fix"));
    auto* l = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Numar de inventar"), this));
    edNrInv_ = new QLineEdit(this);
    edNrInv_->setObjectName(QStringLiteral("edNrInv"));
    // Up to 19 digits can be typed, the width of the inventory number in the copy statement. The
    // line edit owns the validator.
    edNrInv_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,19}")), edNrInv_));
    row->addWidget(edNrInv_, 1);
    l->addLayout(row);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(box);
}

void TfrmTavur_copiere::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Restoring the dialog from the window system keeps the number already typed; only a real show
    // clears it.
    if (!e->spontaneous()) {
        edNrInv_->clear();  // a new, empty number each time
        edNrInv_->setFocus();
    }
}
