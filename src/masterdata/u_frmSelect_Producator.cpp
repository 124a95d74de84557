/*
 * Lets the operator pick one producer from the distinct values found in articol. Showing the
 * dialog opens the list once, and typing then narrows it through the dataset's own filter, without
 * another query. Closing goes through done(), which leaves the chosen value in the "producator"
 * property for the caller.
 */
#include "masterdata/u_frmSelect_Producator.h"

#include "ui_u_frmSelect_Producator.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/db/quoting.h"
#include "platform/grid/db_grid.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kSqlProducatori = QStringLiteral("select distinct producator from articol order by producator");

}  // namespace

TfrmSelect_Producator::TfrmSelect_Producator(QWidget* parent)
    : QDialog(parent), ui_(new Ui::TfrmSelect_Producator) {
    ui_->setupUi(this);
    setModal(true);
    // The parent and object name let callers find this member as a child dataset; the destructor
    // undoes the parenting.
    dsproducator_select.setParent(this);
    dsproducator_select.setObjectName(QStringLiteral("dsproducator_select"));
    dsproducator_select.setSql(kSqlProducatori);
    dsproducator_select.setReadOnly(true);
    // the prefix matches letter for letter ("Dell" is found by "De", not by "de")
    dsproducator_select.setFilterCaseInsensitive(false);
    kvo::grid::GridColumn c(QStringLiteral("producator"));
    c.readOnly = true;
    ui_->cxGrid1->setColumns({c});
    ui_->cxGrid1->setReadOnly(true);
    ui_->cxGrid1->setNavigatorVisible(false);
    ui_->cxGrid1->setDataset(&dsproducator_select);
    connect(ui_->edCautare, &QLineEdit::textChanged, this, [this](const QString& text) { applySearch(text); });
    connect(ui_->btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmSelect_Producator::~TfrmSelect_Producator() {
    ui_->cxGrid1->setDataset(nullptr);  // before the list goes
    dsproducator_select.close();
    dsproducator_select.setParent(nullptr);  // a member, not a child to delete
    delete ui_;
}

QLineEdit* TfrmSelect_Producator::searchBox() const { return ui_->edCautare; }
kvo::grid::DbGrid* TfrmSelect_Producator::grid() const { return ui_->cxGrid1; }
QPushButton* TfrmSelect_Producator::okButton() const { return ui_->btnOk; }

// An active list is not read again, so it keeps its rows between showings. The filter is reapplied
// after opening because the box may still hold earlier text.
void TfrmSelect_Producator::openList() {
    if (dsproducator_select.isActive()) return;
    dsproducator_select.setConnection(&dmKvo->conKvo);
    dsproducator_select.open();
    applySearch(ui_->edCautare->text());
}

// The old filter goes off first, so an empty box shows the whole list. Typing De builds producator
// like 'De%'; quoteLiteral() keeps an apostrophe in the text from ending the literal.
void TfrmSelect_Producator::applySearch(const QString& text) {
    dsproducator_select.setFiltered(false);
    if (text.isEmpty()) return;
    dsproducator_select.setFilter(QStringLiteral("producator like ") + kvo::db::quoteLiteral(text + QLatin1Char('%')));
    dsproducator_select.setFiltered(true);
}

QString TfrmSelect_Producator::producator() const {
    auto& ds = const_cast<kvo::db::Query&>(dsproducator_select);
    if (!ds.isActive() || ds.recNo() == 0) return {};
    return ds.field(QStringLiteral("producator")).asString();
}

void TfrmSelect_Producator::showEvent(QShowEvent* event) {
    try {
        openList();
    } catch (const kvo::db::DbError& e) {
        // The dialog still appears after a failed opening, and producator() then returns an empty
        // string.
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
    QDialog::showEvent(event);
    ui_->edCautare->setFocus();
}

void TfrmSelect_Producator::done(int r) {
    // Set before QDialog::done() so the value is ready when exec() returns. Any result but
    // Accepted empties it, so an earlier pick cannot be taken for a new one.
    setProperty("producator", r == QDialog::Accepted ? producator() : QString());
    QDialog::done(r);
}

KVO_REGISTER_SCREEN(TfrmSelect_Producator, frmSelect_Producator, kvo::screens::Mode::Modal);
