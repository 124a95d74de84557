/*
 * Edits the cost dimensions of one document through four linked datasets: the header, its lines,
 * its posting rows and the details of the current line. The caller sets the key with setDocument
 * before running the dialog; the show event then reads the data and moves to the requested line.
 * Picks from the header buttons and from the grid cells end in the same pick() method, which only
 * changes the current row. Posting or cancelling is left to the navigators, and every way of
 * closing goes through closeQuery.
 */
#include "accounting/u_frmPostc_modif.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_fieldEdits.h"
#include "masterdata/u_nomenclature.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_view.h"
#include "ui_u_frmPostc_modif.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

KVO_REGISTER_SCREEN(TfrmPostc_modif, frmPostc_modif, kvo::screens::Mode::Modal);

namespace {

using kvo::db::Query;
using kvo::grid::ColumnKind;
using kvo::grid::DbGrid;
using kvo::grid::DbNavigator;
using kvo::grid::GridColumn;

const QString kSqlDoc = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, partener, com_int, reprezentind, loc, gr_chelt_ven_postc, emitent, nr_obiect"
    " from doc where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc");
const QString kSqlDocPoz = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, scv, articol, cant, pret, com_int, loc, nr_obiect, gr_chelt_ven_postc"
    " from doc_poz where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc order by scv");
const QString kSqlDocContare = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, com_int, loc, gr_chelt_ven_postc, nr_obiect"
    " from doc_contare where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc order by scv");
// The details need scv besides the document key, because they belong to one line and not to the
// whole document.
const QString kSqlDocPozDet = QStringLiteral(
    "select * from doc_poz_det_postc where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc and scv=:scv"
    " order by scv_det");

const QString kMsgCommit = QStringLiteral("Apasati Commit sau RollBack..");

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

// The pick list of a dimension field and what it copies.
struct DimensionPick {
    QString picker;
    QList<kvo::masterdata::PickCopy> copies;
};
// Decides what counts as a dimension field. An empty picker means the field has no pick list; the
// grid setup uses this to choose the column kind and pick() uses it to refuse. For example,
// com_int opens frmCom_int and copies both com_int and loc, while articol returns an empty result.
DimensionPick dimensionPick(const QString& field) {
    if (field == QLatin1String("com_int"))
        return {QStringLiteral("frmCom_int"), {{"com_int", "com_int"}, {"loc", "loc"}}};
    if (field == QLatin1String("loc")) return {QStringLiteral("frmLoc"), {{"loc", "loc"}}};
    if (field == QLatin1String("gr_chelt_ven_postc"))
        return {QStringLiteral("frmGr_Chelt_Ven_Postc"), {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}};
    if (field == QLatin1String("nr_obiect")) return {QStringLiteral("frmObiect_urm_chelt"), {{"nr_obiect", "nr_obiect"}}};
    return {};
}

}  // namespace

// ---------------------------------------------------------------- document editor

TfrmPostc_modif::TfrmPostc_modif(QWidget* parent) : QDialog(parent), ui_(new Ui::TfrmPostc_modif) {
    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConnGrid : nullptr;
    // Each query is tied to the table it updates and to the columns that identify one row there.
    // The key grows with the level: three columns for the document, scv for a line or posting row,
    // and scv_det for a detail.
    struct Ds {
        Query* q;
        QString sql, table;
        QStringList keys;
    };
    const Ds all[] = {
        {&dsdoc, kSqlDoc, "doc", {"data_doc", "tip_doc", "nr_doc"}},
        {&dsdoc_poz, kSqlDocPoz, "doc_poz", {"data_doc", "tip_doc", "nr_doc", "scv"}},
        {&dsdoc_contare, kSqlDocContare, "doc_contare", {"data_doc", "tip_doc", "nr_doc", "scv"}},
        {&dsdoc_poz_det_postc, kSqlDocPozDet, "doc_poz_det_postc", {"data_doc", "tip_doc", "nr_doc", "scv", "scv_det"}},
    };
    for (const Ds& d : all) {
        d.q->setConnection(conn);
        d.q->setSql(d.sql);
        d.q->setUpdateTable(d.table);
        d.q->setKeyFields(d.keys);
    }
    const QList<kvo::db::MasterLink> docKey = {{"data_doc", "data_doc"}, {"tip_doc", "tip_doc"}, {"nr_doc", "nr_doc"}};
    // Lines and posting rows follow the header, and details follow the current line through four
    // pairs, the document key plus scv. Moving in the line grid therefore changes the details
    // shown.
    dsdoc_poz.setMaster(&dsdoc, docKey);
    dsdoc_contare.setMaster(&dsdoc, docKey);
    dsdoc_poz_det_postc.setMaster(&dsdoc_poz, docKey + QList<kvo::db::MasterLink>{{"scv", "scv"}});

    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmPostc_modif"));
    DataDoc = ui_->DataDoc;
    TipDoc = ui_->TipDoc;
    NrDoc = ui_->NrDoc;
    Partener = ui_->Partener;
    Explicatie = ui_->Explicatie;
    ComInt = ui_->ComInt;
    Loc = ui_->Loc;
    GrChelt = ui_->GrChelt;
    NrObiect = ui_->NrObiect;
    navDoc = ui_->navDoc;
    auto* edits = new kvo::FieldEdits(dsdoc, this);
    const QList<QPair<QLineEdit*, const char*>> bound = {
        {DataDoc, "data_doc"}, {TipDoc, "tip_doc"}, {NrDoc, "nr_doc"}, {Partener, "partener"},
        {Explicatie, "reprezentind"}, {ComInt, "com_int"}, {Loc, "loc"}, {GrChelt, "gr_chelt_ven_postc"},
        {NrObiect, "nr_obiect"}};
    for (const auto& [e, f] : bound) edits->bind(e, QString::fromLatin1(f));

    // Buttons are found by name: the edit ComInt is served by btnComInt. An edit without such a
    // button is skipped, so a renamed widget loses its pick without a compile error.
    for (const auto& [e, f] : bound) {
        const QString field = QString::fromLatin1(f);
        if (auto* b = findChild<QPushButton*>(QStringLiteral("btn") + e->objectName()))
            connect(b, &QPushButton::clicked, this, [this, field] { pick(dsdoc, field); });
    }
    navDoc->setDataset(&dsdoc);
    // The navigator offers neither insert nor delete, so the header row can only be changed.
    navDoc->setVisibleButtons(DbNavigator::Post | DbNavigator::Cancel | DbNavigator::Refresh);

    auto grid = [this](DbGrid* g, Query* q, const QStringList& fields) {
        QList<GridColumn> cols;
        for (const QString& f : fields)
            cols << GridColumn(f, f, dimensionPick(f).picker.isEmpty() ? ColumnKind::Auto : ColumnKind::Lookup);
        g->setColumns(cols);
        g->setDataset(q);
        g->setNavigatorVisible(true);
        g->navigator()->setVisibleButtons(DbNavigator::Post | DbNavigator::Cancel);
        // The handler outlives this setup function, so it keeps its own copy of the grid pointer.
        connect(g, &DbGrid::lookupRequested, this, [this, g](const QString& f) {
            // Text still being typed in a cell is handed over first, so that the pick works on the
            // row as the user sees it.
            g->view()->commitEditor();
            if (g->dataset()) pick(*g->dataset(), f);
        });
        return g;
    };
    gridPoz = grid(ui_->gridPoz, &dsdoc_poz,
                   {"scv", "articol", "cant", "pret", "com_int", "loc", "gr_chelt_ven_postc", "nr_obiect"});
    gridContare = grid(ui_->gridContare, &dsdoc_contare,
                       {"scv", "explicatie", "valoare_lei", "com_int", "loc", "gr_chelt_ven_postc", "nr_obiect"});
    gridDet = grid(ui_->gridDet, &dsdoc_poz_det_postc,
                   {"scv_det", "val_mon", "com_int", "loc", "gr_chelt_ven_postc", "nr_obiect", "proc"});
    // What identifies or values a line is locked in these two grids, leaving the dimension columns
    // to edit. The detail grid is not in the loop, so val_mon and proc are not locked there.
    for (DbGrid* g : {gridPoz, gridContare})
        for (const char* f : {"scv", "articol", "cant", "pret", "explicatie", "valoare_lei"})
            g->setColumnReadOnly(QString::fromLatin1(f), true);

    kvo::screens::translateOnActivate(this);
}

TfrmPostc_modif::~TfrmPostc_modif() {
    // Grids and navigator let go of the datasets before these are closed and destroyed, since the
    // widgets live longer than the query members. The closing order below runs from details to
    // header.
    for (DbGrid* g : {gridPoz, gridContare, gridDet}) g->setDataset(nullptr);
    navDoc->setDataset(nullptr);
    for (Query* q : {&dsdoc_poz_det_postc, &dsdoc_poz, &dsdoc_contare, &dsdoc}) q->close();
    delete ui_;
}

// Only stores the key; nothing is read until the dialog is shown. The line number goes to the
// detail query and is also kept for reopen().
void TfrmPostc_modif::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv) {
    for (Query* q : {&dsdoc, &dsdoc_poz, &dsdoc_contare, &dsdoc_poz_det_postc}) {
        q->setParam(QStringLiteral("data_doc"), dataDoc);
        q->setParam(QStringLiteral("tip_doc"), tipDoc);
        q->setParam(QStringLiteral("nr_doc"), nrDoc);
    }
    dsdoc_poz_det_postc.setParam(QStringLiteral("scv"), scv);
    scv_ = scv;
}

// The same dialog can be shown for one document after another, so a query that is still open is
// refreshed with its new parameters. Moving to the stored line comes last, as it needs the lines
// loaded, and the details follow through their master link.
void TfrmPostc_modif::reopen() {
    for (Query* q : {&dsdoc, &dsdoc_contare, &dsdoc_poz, &dsdoc_poz_det_postc}) {
        if (q->isActive())
            q->refresh();
        else
            q->open();
    }
    // the line of the clicked row, whose details show
    dsdoc_poz.locate(QStringLiteral("scv"), kvo::db::Value(scv_));
}

void TfrmPostc_modif::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    try {
        reopen();
    } catch (const kvo::db::DbError& err) {
        showDbError(err);
    }
}

// Returns false for a field without a pick list, for a closed dataset and after a database error,
// which has then been shown already. A successful pick leaves the row unposted, so closeQuery will
// ask for it to be posted or cancelled.
bool TfrmPostc_modif::pick(Query& target, const QString& field) {
    const DimensionPick p = dimensionPick(field);
    if (p.picker.isEmpty() || !target.isActive()) return false;
    try {
        return kvo::masterdata::runPickList(p.picker, target, p.copies);
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

bool TfrmPostc_modif::closeQuery() {
    // An open cell editor may hold text the dataset has not seen. Committing it first lets the
    // test below count that text as an unsaved edit.
    for (DbGrid* g : {gridPoz, gridContare, gridDet}) g->view()->commitEditor();
    for (const Query* q : {&dsdoc, &dsdoc_poz, &dsdoc_contare, &dsdoc_poz_det_postc}) {
        if (kvo::isEditing(*q)) {
            kvo::screens::showMessage(kMsgCommit, kvo::screens::MessageKind::Warning);
            return false;
        }
    }
    return true;
}

void TfrmPostc_modif::closeEvent(QCloseEvent* e) {
    if (!closeQuery()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape reaches reject() without a close event, so the same test is needed here as in closeEvent.
void TfrmPostc_modif::reject() {
    if (closeQuery()) QDialog::reject();
}

