/*
 * Picks one row of raport_tipizate for a given type and currency flag, asking the operator only
 * when several match. alegeTipizat runs the query and decides by the record count; the dialog's
 * grid moves the dataset's current record along with its selected row. The answer is therefore
 * read from the dataset after the dialog is accepted, before the query is closed.
 */
#include "core/u_frmAlegeTipizat.h"

#include "core/u_dmKvo.h"
#include "core/u_screens.h"
#include "ui_u_frmAlegeTipizat.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>

KVO_REGISTER_SCREEN(TfrmAlegeTipizat, frmAlegeTipizat, kvo::screens::Mode::Modal);

namespace {

// Both parameters are set by alegeTipizat before opening. Discontinued rows are left out here, so
// they do not count when it tests for none or one.
const QStringList kSqlTipizat{
    QStringLiteral("select * "),
    QStringLiteral("from raport_tipizate "),
    QStringLiteral("where tipizat = :pTipizat "),
    QStringLiteral("  and da_nu_valuta = :pMoneda"),
    QStringLiteral("  and not discontinued "),
    QStringLiteral("order by den_raport"),
    QStringLiteral(";")};

// Grid columns: field and caption.
const struct {
    const char* field;
    const char* caption;
} kColumns[] = {{"den_raport", "DenumireRaport"}, {"raport", "Raport"},     {"tipizat", "Tipizat"},
                {"da_nu_valuta", "Valuta"},       {"da_nu_email", "Email"}, {"discontinued", "Inactiv"}};

}  // namespace

TfrmAlegeTipizat::TfrmAlegeTipizat(QWidget* parent)
    : QDialog(parent), dsTipizat(&dmKvo->pgConn, kSqlTipizat), ui(new Ui::TfrmAlegeTipizat), model_(&dsTipizat) {
    ui->setupUi(this);
    for (const auto& c : kColumns) model_.setCaption(QString::fromLatin1(c.field), QString::fromLatin1(c.caption));
    // Must come before the connect on selectionModel(), because setting a model gives the view a
    // new selection model.
    ui->cxGrid1->setModel(&model_);
    ui->cxGrid1->verticalHeader()->hide();
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // the grid's current row is the dataset's current row
    connect(ui->cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        // Rows count from 0 and records from 1, so row 0 selects record 1.
        if (cur.isValid() && dsTipizat.isActive()) dsTipizat.setRecNo(cur.row() + 1);
    });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        // only the listed columns, in the listed order
        QHeaderView* h = ui->cxGrid1->horizontalHeader();
        // Hides everything first, so that fields of "select *" outside kColumns stay out of sight.
        for (int c = 0; c < model_.columnCount(); ++c) ui->cxGrid1->setColumnHidden(c, true);
        int visual = 0;
        for (const auto& col : kColumns) {
            const int idx = dsTipizat.fieldIndex(QString::fromLatin1(col.field));
            // A missing field takes no visual place, so the columns after it close up.
            if (idx < 0) continue;
            ui->cxGrid1->setColumnHidden(idx, false);
            // moveSection works on visual positions, hence the lookup. With den_raport at position
            // 3 and raport at 0, den_raport moves to 0 and pushes raport to 1, where its own turn
            // leaves it.
            h->moveSection(h->visualIndex(idx), visual++);
        }
        // the report's name is what the operator chooses by: show it whole
        const int den = dsTipizat.fieldIndex(QStringLiteral("den_raport"));
        if (den >= 0) ui->cxGrid1->setColumnWidth(den, 300);
        for (const char* flag : {"da_nu_valuta", "da_nu_email", "discontinued"}) {
            const int idx = dsTipizat.fieldIndex(QString::fromLatin1(flag));
            if (idx >= 0) ui->cxGrid1->setColumnWidth(idx, 60);
        }
    });
}

TfrmAlegeTipizat::~TfrmAlegeTipizat() { delete ui; }

void TfrmAlegeTipizat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Record 1 gives row 0; the lower bound keeps a record number of 0 from giving row -1.
    const int row = dsTipizat.isActive() ? std::max(0, dsTipizat.recNo() - 1) : 0;
    if (model_.rowCount() > 0) ui->cxGrid1->setCurrentIndex(model_.index(row, dsTipizat.fieldIndex(QStringLiteral("den_raport"))));
    ui->cxGrid1->setFocus();
}

// Only a dialog that is not accepted gives nullopt; no match gives defaultRaport, so callers can
// tell a cancel from a missing form.
std::optional<QString> alegeTipizat(const QString& pTipizat, bool pMoneda, const QString& defaultRaport) {
    TfrmAlegeTipizat* f = frmAlegeTipizat();
    f->dsTipizat.close();
    f->dsTipizat.setParam(QStringLiteral("pTipizat"), pTipizat);
    f->dsTipizat.setParam(QStringLiteral("pMoneda"), pMoneda);
    f->dsTipizat.open();
    // Closes the query on each return and on an exception. The returned text is built before this
    // destructor runs, so reading a field in the return statement works.
    struct CloseAfter {
        kvo::db::Query& q;
        ~CloseAfter() { q.close(); }
    } closeAfter{f->dsTipizat};
    const int n = f->dsTipizat.recordCount();
    if (n == 0) return defaultRaport;
    if (n == 1) return f->dsTipizat.field(QStringLiteral("raport")).asString();
    if (f->exec() != QDialog::Accepted) return std::nullopt;
    return f->dsTipizat.field(QStringLiteral("raport")).asString();
}
