/*
 * Lets the user narrow, switch and pick from the asset list that the asset card owns. On each
 * showing the window opens the card's query if needed, binds its grid to it and applies the text
 * filter; on hiding it drops the filter again. The selection buttons replace the SQL of that same
 * query, so the card and its details change along with the grid. Because the cursor is shared,
 * callers read the picked asset from the card's dsTaVur and not from this window.
 */
#include "fixedassets/u_frmTaVur_Cauta.h"

#include "ui_u_frmTaVur_Cauta.h"

#include "fixedassets/u_frmFisaTaVur.h"

#include "core/procedures/u_frmProcedures.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using kvo::grid::DbGrid;
using kvo::grid::GridColumn;

// ---- SQL texts (set verbatim into the card's asset query)
const QString TfrmTaVur_Cauta::kSqlActive = QStringLiteral(
    "select tavur.*,null::float8 as val_inventar,null::float8 as val_inventar_mon,null::float8 as rest_amortiz "
    "from tavur where  data_doc_ies is null order by nr_inv");
// The three typed nulls keep val_inventar, val_inventar_mon and rest_amortiz in the result, so a
// field lookup by those names still finds a float8 column, only without a value. The three texts
// differ just in the condition on data_doc_ies.
const QString TfrmTaVur_Cauta::kSqlIesite = QStringLiteral(
    "select tavur.*,null::float8 as val_inventar,null::float8 as val_inventar_mon,null::float8 as rest_amortiz "
    "from tavur where data_doc_ies is not null order by nr_inv");
const QString TfrmTaVur_Cauta::kSqlToate = QStringLiteral(
    "select tavur.*,null::float8 as val_inventar,null::float8 as val_inventar_mon,null::float8 as rest_amortiz "
    "from tavur order by nr_inv");

namespace {

const QString kReportCodBare = QStringLiteral("rTaVurCodBare");

using kvo::screens::WaitCursor;

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

}  // namespace

KVO_REGISTER_SCREEN(TfrmTaVur_Cauta, frmTaVur_Cauta, kvo::screens::Mode::Modeless);

TfrmTaVur_Cauta::TfrmTaVur_Cauta(QWidget* parent) : QDialog(parent), ui_(new Ui::TfrmTaVur_Cauta) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmTaVur_Cauta"));
    edFiltru_ = ui_->edFiltru;
    cbFiltru_ = ui_->cbFiltru;
    // The button ids are the index that selectie() and rbSelectie() take, so they must stay in
    // step with the choice of SQL there.
    rgSelectie_ = new QButtonGroup(this);
    rgSelectie_->addButton(ui_->rb_active, 0);
    rgSelectie_->addButton(ui_->rb_iesite, 1);
    rgSelectie_->addButton(ui_->rb_toate, 2);
    grid_ = ui_->cxGrid1;
    btnPrint_ = ui_->btnPrintCodBare;
    btnOk_ = ui_->btnOk;
    btnCancel_ = ui_->btnCancel;

    QList<GridColumn> cols;
    for (const char* f : {"data_doc_intr", "nr_inv", "den_tav", "activitate", "val_initiala", "respons_tav", "tip_tavur",
                          "data_doc_ies", "moneda", "cod_locm", "gr_tav", "loc_chelt_postcalc", "eu_punct_lucru", "obs",
                          "cod_bare"}) {
        // The field name doubles as the caption, except for respons_tav, which is shown as
        // "responsabil".
        const QString field = QString::fromLatin1(f);
        cols << GridColumn(field, field == QLatin1String("respons_tav") ? QStringLiteral("responsabil") : field);
    }
    grid_->setColumns(cols);
    grid_->setReadOnly(true);
    grid_->setNavigatorVisible(false);

    connect(edFiltru_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(cbFiltru_, &QComboBox::currentIndexChanged, this, [this](int) { applyFilter(); });
    // idClicked comes from a click and not from setChecked(), so code that checks a button does
    // not re-run the query.
    connect(rgSelectie_, &QButtonGroup::idClicked, this, [this](int id) { selectie(id); });
    connect(btnPrint_, &QPushButton::clicked, this, &TfrmTaVur_Cauta::printCodBare);
    // In the modeless use the two modal buttons close nothing.
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        if (isModal()) accept();
    });
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        if (isModal()) reject();
    });

    kvo::screens::translateOnActivate(this);
}

TfrmTaVur_Cauta::~TfrmTaVur_Cauta() {
    // The dataset belongs to the card, so the grid gives up its binding before this window goes.
    grid_->setDataset(nullptr);
    delete ui_;
}

QRadioButton* TfrmTaVur_Cauta::rbSelectie(int index) const {
    return qobject_cast<QRadioButton*>(rgSelectie_->button(index));
}

void TfrmTaVur_Cauta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for example on restoring a minimized
    // window; rebinding then would be needless and would move the focus.
    if (e->spontaneous()) return;
    TfrmFisaTaVur* card = frmFisaTaVur();
    try {
        WaitCursor wait;
        // A query that is already open is left alone, which keeps the card's current asset
        // selected when the window appears.
        if (!card->dsTaVur.isActive()) {
            card->dsTaVur.open();
            card->openDetails();
        }
    } catch (const kvo::db::DbError& ex) {
        showDbError(ex);
    }
    grid_->setDataset(&card->dsTaVur);
    // The filter boxes keep their contents while the window is hidden, but hideEvent() cleared the
    // grid's filter, so it has to be set again.
    applyFilter();
    edFiltru_->setFocus();
}

void TfrmTaVur_Cauta::hideEvent(QHideEvent* e) {
    // The card browses every loaded row again; its current asset stays.
    if (grid_->dataset()) grid_->clearFilters();
    QDialog::hideEvent(e);
}

void TfrmTaVur_Cauta::applyFilter() {
    if (!grid_->dataset()) return;
    try {
        // Only the typed text is trimmed: " 10 " searches for "10".
        grid_->setOnlyQuickFilter(cbFiltru_->currentText(), edFiltru_->text().trimmed());
    } catch (const std::exception&) {
        // A condition that cannot be built leaves the grid unfiltered.
        try {
            grid_->clearFilters();
        } catch (const std::exception&) {
        }
    }
}

bool TfrmTaVur_Cauta::selectie(int index) {
    TfrmFisaTaVur* card = frmFisaTaVur();
    // Checked before anything is touched, since closing the query would lose the row being edited
    // on the card.
    if (card->anyEditing()) {
        kvo::screens::showMessage(TfrmFisaTaVur::kMsgTerminati, kvo::screens::MessageKind::Warning);
        return false;
    }
    // Index 1 gives the exited assets and 2 all of them; 0, like any other value, gives the active
    // ones.
    const QString sql = index == 1 ? kSqlIesite : index == 2 ? kSqlToate : kSqlActive;
    kvo::db::Query& ds = card->dsTaVur;
    ds.close();
    ds.setSql(sql);
    WaitCursor wait;
    // Bound controls are held still while the rows and the details are replaced. The error path
    // switches them on again before its message box opens, so the screen behind it is live.
    ds.disableControls();
    try {
        if (ds.isActive())
            ds.refresh();
        else
            ds.open();
        card->openDetails();
    } catch (const kvo::db::DbError& e) {
        ds.enableControls();
        showDbError(e);
        return false;
    }
    ds.enableControls();
    // The reopened query brings new rows, so the text filter is applied to them afresh.
    applyFilter();
    return true;
}

void TfrmTaVur_Cauta::printCodBare() {
    TfrmFisaTaVur* card = frmFisaTaVur();
    kvo::db::Query& ds = card->dsTaVur;
    if (!ds.isActive() || ds.isEmpty()) return;
    // The number goes into the condition as unquoted decimal text: asset 1024 gives " where nr_inv
    // = 1024 ".
    const QString nr = ds.field(QStringLiteral("nr_inv")).asDecimal().toString();
    QString result;
    try {
        WaitCursor wait;
        result = frmProcedures()->printRaportDoiParam(QString(), QStringLiteral(" where nr_inv = ") + nr + QStringLiteral(" "),
                                                      kReportCodBare, kReportCodBare, QStringLiteral("Open"), 1);
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return;
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
        return;
    }
    if (!result.isEmpty()) kvo::screens::showMessage(result);
}
