/*
 * Runs a modal dialog in which the operator ticks rows of a work table described by a
 * TickListDescriptor. execute() has prepare() rebuild the table and open the list, then shows the
 * dialog. Ticks are written to the table through dsList, accepta() reads the ticked rows into
 * literalList_, and done() closes the list on every way out.
 */
#include "masterdata/u_frmTickList.h"

#include "ui_u_frmTickList.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "core/screens/u_selectionDialogs.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QApplication>

namespace kvo::masterdata {

namespace {

const QString kSqlSelectieMultipla =
    QStringLiteral("update  temp_partener_listare set da_nu_listare=true where partener ilike :partener_select;");
const QString kSqlOnlyTicked = QStringLiteral("select * from  temp_partener_listare where da_nu_listare");
const QString kTick = QStringLiteral("da_nu_listare");

}  // namespace

TickListDialog::TickListDialog(const TickListDescriptor& descriptor, QWidget* parent)
    : QDialog(parent), d_(descriptor), ui_(new Ui::TickListDialog) {
    ui_->setupUi(this);
    setObjectName(d_.formName());
    setWindowTitle(d_.formName());
    setModal(true);

    QList<kvo::grid::GridColumn> columns;
    for (const QString& name : d_.columns) {
        kvo::grid::GridColumn c(name);
        // Only the tick column can be edited; the other columns just identify the row.
        c.readOnly = name != kTick;
        columns << c;
    }
    ui_->cxGrid1->setColumns(columns);
    ui_->cxGrid1->setNavigatorVisible(false);
    ui_->cxGrid1->setDataset(&dsList);

    const bool hasFilter = !d_.filterChoices.isEmpty();
    for (const auto& choice : d_.filterChoices) ui_->cbFiltru->addItem(choice.first, choice.second);
    ui_->cbFiltru->setVisible(hasFilter && d_.showChooser);
    ui_->edFiltru->setVisible(hasFilter);
    ui_->btnSelectieMultipla->setVisible(d_.multipleSelection);

    // Connected after the choices are added, because the first addItem() moves the index from -1
    // to 0 and would already run applyQuickFilter().
    connect(ui_->edFiltru, &QLineEdit::textChanged, this, [this](const QString& text) { applyQuickFilter(text); });
    connect(ui_->cbFiltru, &QComboBox::currentIndexChanged, this,
            [this](int) { applyQuickFilter(ui_->edFiltru->text()); });
    connect(ui_->btnAccepta, &QPushButton::clicked, this, [this] {
        try {
            accepta();
        } catch (const kvo::db::DbError& e) {
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        }
    });
    connect(ui_->btnSelectieMultipla, &QPushButton::clicked, this, [this] {
        try {
            selectieMultipla();
        } catch (const kvo::db::DbError& e) {
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        }
    });

    resetStatements();
    if (d_.translate) kvo::screens::translateOnActivate(this);
}

TickListDialog::~TickListDialog() {
    dsList.close();
    delete ui_;
}

kvo::grid::DbGrid* TickListDialog::grid() const { return ui_->cxGrid1; }
QLineEdit* TickListDialog::filterBox() const { return ui_->edFiltru; }
QComboBox* TickListDialog::filterChooser() const { return ui_->cbFiltru; }
QPushButton* TickListDialog::acceptButton() const { return ui_->btnAccepta; }
QPushButton* TickListDialog::multipleSelectionButton() const { return ui_->btnSelectieMultipla; }

void TickListDialog::setConnection(kvo::db::Connection* conn) { conn_ = conn; }

// A connection given by setConnection() wins over the descriptor's choice. It must not change
// between prepare() and accepta(), or the ticks would be read from a different connection than the
// one holding the work table.
kvo::db::Connection* TickListDialog::connection() const {
    if (conn_) return conn_;
    if (!dmKvo) return nullptr;
    return d_.nativeConnection ? &dmKvo->pgConn : &dmKvo->conKvo;
}

// Needed after selectieMultipla(), which leaves dsList on the ticked-only query; prepare() runs
// whatever statements are set.
void TickListDialog::resetStatements() {
    createStatement = d_.createSql;
    dsList.setSql(d_.listSql);
}

void TickListDialog::prepare() {
    kvo::db::Connection* conn = connection();
    if (!conn) throw kvo::db::DbError(QStringLiteral("Conexiunea la baza de date nu este configurata."));
    literalList_.clear();
    dsList.close();
    dsList.setConnection(conn);
    // A table left by an earlier run is dropped first, in every member.
    conn->exec(d_.dropSql());
    if (!createStatement.trimmed().isEmpty()) conn->execScript(createStatement);
    dsList.setUpdateTable(d_.workTable);
    dsList.setKeyFields({d_.keyColumn});
    ui_->cxGrid1->clearFilters();
    dsList.open();
    ui_->cxGrid1->fitColumns();  // whole names, not cut at the default width
    // The grid's filters are already cleared, so the signal is blocked to keep clear() from
    // running applyQuickFilter() again.
    ui_->edFiltru->blockSignals(true);
    ui_->edFiltru->clear();
    ui_->edFiltru->blockSignals(false);
    if (d_.focusFilter && ui_->edFiltru->isVisible()) ui_->edFiltru->setFocus();
}

int TickListDialog::execute() {
    prepare();
    // prepare() focuses the box only when it is visible, which it is not before the first exec();
    // Qt remembers this request until the window is shown.
    if (d_.focusFilter) ui_->edFiltru->setFocus();
    return exec();
}

QString TickListDialog::filterColumn() const {
    if (d_.filterChoices.isEmpty()) return {};
    // With no current choice the index is -1, and the first choice is used.
    const int i = qMax(0, ui_->cbFiltru->currentIndex());
    return d_.filterChoices.value(i).second;
}

void TickListDialog::applyQuickFilter(const QString& text) {
    const QString column = filterColumn();
    if (column.isEmpty()) return;
    ui_->cxGrid1->setQuickFilter(column, text.trimmed());
}

void TickListDialog::selectieMultipla() {
    kvo::db::Connection* conn = connection();
    if (!conn || !dsList.isActive()) return;
    // An open edit is posted before the update and the reload; if posting fails, nothing is
    // ticked.
    if (!ui_->cxGrid1->postPending()) return;
    // Typing al ticks both "Alfa" and "ALBA", and an empty box ticks each row that has a partener.
    // Earlier ticks stay, so repeated selections add up.
    conn->exec(kSqlSelectieMultipla, {{QStringLiteral("partener_select"), ui_->edFiltru->text() + QLatin1Char('%')}});
    dsList.close();
    dsList.setSql(kSqlOnlyTicked);
    dsList.open();
}

void TickListDialog::accepta() {
    // A tick still being edited is kept.
    if (!ui_->cxGrid1->postPending()) return;
    literalList_.clear();
    // Read before accept(), which leads to done() and closes the list. If reading throws, the
    // dialog stays open and the button's handler shows the error.
    if (kvo::db::Connection* conn = connection())
        literalList_ = kvo::ticklist::readLiteralList(*conn, d_);
    accept();
}

void TickListDialog::done(int r) {
    // Drops a row still in edit when the dialog is cancelled; accepta() has already posted its
    // own. The work table stays until the next prepare() drops it.
    if (dsList.state() == kvo::db::DatasetState::Edit || dsList.state() == kvo::db::DatasetState::Insert)
        dsList.cancelEdit();
    dsList.close();
    QDialog::done(r);
}

}  // namespace kvo::masterdata
