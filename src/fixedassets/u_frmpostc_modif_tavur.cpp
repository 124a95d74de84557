/*
 * Edits the cost assignment of one asset in tavur together with its dated rows in tav_postc. The
 * caller names the asset with setAsset() before showing the dialog; showEvent() then loads both
 * datasets through reopen(). Typed values reach them through the bound edits and the grid, picked
 * values through pickHeader() and pickRow(). Closing the window and reject() both pass
 * closeQuery(), which refuses while either dataset is still being edited.
 */
#include "fixedassets/u_frmpostc_modif_tavur.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_fieldEdits.h"
#include "masterdata/u_nomenclature.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_view.h"
#include "ui_u_frmpostc_modif_tavur.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

KVO_REGISTER_SCREEN(Tfrmpostc_modif_tavur, frmpostc_modif_tavur, kvo::screens::Mode::Modal);

namespace {

using kvo::db::Query;
using kvo::grid::ColumnKind;
using kvo::grid::DbGrid;
using kvo::grid::GridColumn;

// nr_inv must stay in the select list: it is the update key of dstavur and the field that links
// the tav_postc rows to it.
const QString kSqlTavur = QStringLiteral(
    "select nr_inv, den_tav, com_int, loc_chelt_postcalc, gr_chelt_ven_postc from tavur where nr_inv=:nr_inv");
const QString kSqlTavPostc = QStringLiteral("select * from tav_postc where nr_inv=:nr_inv");
const QString kMsgCommit = QStringLiteral("Apasati Commit sau RollBack..");

// The header picks: control -> (pick list, its column, the asset's field).
struct HeaderPick {
    const char* control;
    const char* picker;
    const char* from;
    const char* to;
};
// The control name also gives the button name, "btn" plus control. Source and target columns can
// differ: LocChelt copies loc of the pick list into loc_chelt_postcalc of the asset.
const HeaderPick kHeaderPicks[] = {
    {"ComINT", "frmCom_int", "com_int", "com_int"},
    {"LocChelt", "frmLoc", "loc", "loc_chelt_postcalc"},
    {"GrChelt", "frmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc", "gr_chelt_ven_postc"},
};

// Covers the three lookup columns of the grid; any other field gives an empty string, which
// pickRow() takes as nothing to pick.
QString pickerOfRowField(const QString& field) {
    if (field == QLatin1String("loc")) return QStringLiteral("frmLoc");
    if (field == QLatin1String("gr_chelt_ven_postc")) return QStringLiteral("frmGr_Chelt_Ven_Postc");
    if (field == QLatin1String("com_int")) return QStringLiteral("frmCom_int");
    return {};
}

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

}  // namespace

// Only prepares the datasets and controls; nothing is opened before the dialog is shown, since the
// asset number is not known yet.
Tfrmpostc_modif_tavur::Tfrmpostc_modif_tavur(QWidget* parent)
    : QDialog(parent), ui_(new Ui::Tfrmpostc_modif_tavur) {
    // The rows are written back by their keys: exact numbers (an inventory
    // number above 2^53, a percentage) need the decimal connection.
    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConn : nullptr;
    dstavur.setConnection(conn);
    dstavur.setSql(kSqlTavur);
    dstavur.setUpdateTable(QStringLiteral("tavur"));
    dstavur.setKeyFields({QStringLiteral("nr_inv")});
    dstav_postc.setConnection(conn);
    dstav_postc.setSql(kSqlTavPostc);
    dstav_postc.setUpdateTable(QStringLiteral("tav_postc"));
    // One asset can have several rows, so nr_inv alone does not identify one. Of the grid's
    // columns only proc_cota_amortizare lies outside this key; editing any of the others changes
    // the key itself.
    dstav_postc.setKeyFields({"nr_inv", "data_aplicare", "loc", "gr_chelt_ven_postc", "com_int"});
    dstav_postc.setMaster(&dstavur, {{QStringLiteral("nr_inv"), QStringLiteral("nr_inv")}});

    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmpostc_modif_tavur"));
    NrINV = ui_->NrINV;
    DenTAV = ui_->DenTAV;
    ComINT = ui_->ComINT;
    LocChelt = ui_->LocChelt;
    GrChelt = ui_->GrChelt;
    btnComINT = ui_->btnComINT;
    btnLocChelt = ui_->btnLocChelt;
    btnGrChelt = ui_->btnGrChelt;
    navTavur = ui_->navTavur;
    cxGrid1 = ui_->cxGrid1;

    auto* edits = new kvo::FieldEdits(dstavur, this);
    edits->bind(NrINV, QStringLiteral("nr_inv"));
    edits->bind(DenTAV, QStringLiteral("den_tav"));
    edits->bind(ComINT, QStringLiteral("com_int"));
    edits->bind(LocChelt, QStringLiteral("loc_chelt_postcalc"));
    edits->bind(GrChelt, QStringLiteral("gr_chelt_ven_postc"));
    for (const HeaderPick& p : kHeaderPicks) {
        // The button is found by its object name, so "ComINT" needs a button called btnComINT in
        // the form. Renaming one side alone leaves b null and the button unconnected.
        auto* b = findChild<QPushButton*>(QStringLiteral("btn") + QString::fromLatin1(p.control));
        const QString control = QString::fromLatin1(p.control);
        connect(b, &QPushButton::clicked, this, [this, control] { pickHeader(control); });
    }
    navTavur->setDataset(&dstavur);

    cxGrid1->setColumns({GridColumn(QStringLiteral("data_aplicare"), QStringLiteral("data_aplicare")),
                         GridColumn(QStringLiteral("loc"), QStringLiteral("loc"), ColumnKind::Lookup),
                         GridColumn(QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("gr_chelt_ven_postc"),
                                    ColumnKind::Lookup),
                         GridColumn(QStringLiteral("com_int"), QStringLiteral("com_int"), ColumnKind::Lookup),
                         GridColumn(QStringLiteral("proc_cota_amortizare"), QStringLiteral("proc_cota_amortizare"))});
    cxGrid1->setDataset(&dstav_postc);
    cxGrid1->setNavigatorVisible(true);
    cxGrid1->setAppendAllowed(true);
    connect(cxGrid1, &DbGrid::lookupRequested, this, [this](const QString& f) { pickRow(f); });
    kvo::screens::translateOnActivate(this);
}

// The views are detached before the datasets close, and the detail closes before its master. The
// widgets themselves outlive the dataset members, as they are destroyed by the base class.
Tfrmpostc_modif_tavur::~Tfrmpostc_modif_tavur() {
    cxGrid1->setDataset(nullptr);
    navTavur->setDataset(nullptr);
    dstav_postc.close();
    dstavur.close();
    delete ui_;
}

// Both SQL texts have their own :nr_inv, so both get the number. Nothing is reloaded here; the new
// asset appears at the next reopen().
void Tfrmpostc_modif_tavur::setAsset(const QString& nrInv) {
    dstavur.setParam(QStringLiteral("nr_inv"), nrInv);
    dstav_postc.setParam(QStringLiteral("nr_inv"), nrInv);
}

// The detail depends on the master's nr_inv, so it closes first and opens last. A DbError passes
// to the caller, and if the master fails to open, the detail is not attempted.
void Tfrmpostc_modif_tavur::reopen() {
    dstav_postc.close();
    dstavur.close();
    dstavur.open();
    dstav_postc.open();
}

// A load error is reported and the dialog stays up; the pick methods therefore test isActive()
// themselves.
void Tfrmpostc_modif_tavur::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    try {
        reopen();
    } catch (const kvo::db::DbError& err) {
        showDbError(err);
    }
}

// Returns false for an unknown control, for an asset that was not found (no row to receive the
// value) and after a database error; otherwise the pick list's own result. "GrChelt", for example,
// runs frmGr_Chelt_Ven_Postc and fills the field of the same name.
bool Tfrmpostc_modif_tavur::pickHeader(const QString& control) {
    for (const HeaderPick& p : kHeaderPicks) {
        if (control != QLatin1String(p.control)) continue;
        if (!dstavur.isActive() || dstavur.isEmpty()) return false;
        try {
            return kvo::masterdata::runPickList(QString::fromLatin1(p.picker), dstavur,
                                                {{QString::fromLatin1(p.from), QString::fromLatin1(p.to)}});
        } catch (const kvo::db::DbError& e) {
            showDbError(e);
        }
        return false;
    }
    return false;
}

// The pick list's column and the row's field share one name here, so the field is mapped onto
// itself.
bool Tfrmpostc_modif_tavur::pickRow(const QString& field) {
    const QString picker = pickerOfRowField(field);
    if (picker.isEmpty() || !dstav_postc.isActive()) return false;
    // Text still in an open cell editor goes to the dataset first, so it cannot be written over
    // the picked value afterwards.
    cxGrid1->view()->commitEditor();
    try {
        return kvo::masterdata::runPickList(picker, dstav_postc, {{field, field}});
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

// The open cell editor is committed first, because a value still being typed would otherwise not
// count as an edit. Nothing is saved or dropped here: the user has to finish the edit before the
// dialog closes.
bool Tfrmpostc_modif_tavur::closeQuery() {
    cxGrid1->view()->commitEditor();
    if (kvo::isEditing(dstavur) || kvo::isEditing(dstav_postc)) {
        kvo::screens::showMessage(kMsgCommit, kvo::screens::MessageKind::Warning);
        return false;
    }
    return true;
}

void Tfrmpostc_modif_tavur::closeEvent(QCloseEvent* e) {
    if (!closeQuery()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape reaches a QDialog through reject() without a close event, so the check is needed here
// too. QDialog::closeEvent() also calls reject() on a visible dialog, so closing the window runs
// the check twice; the second run finds nothing in edit and shows no second message.
void Tfrmpostc_modif_tavur::reject() {
    if (closeQuery()) QDialog::reject();
}
