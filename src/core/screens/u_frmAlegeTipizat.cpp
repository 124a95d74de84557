/*
 * Decides which page to print from the rows of raport_tipizate. alegeTipizat() reopens dsTipizat
 * on the shared dialog with new parameters and lets the row count decide whether the dialog is
 * shown. The grid moves the dataset's current row, so the answer is read from the dataset and not
 * from a widget. dmKvo must exist before the first use, because the constructor takes its
 * connection.
 */
#include "core/screens/u_frmAlegeTipizat.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "ui_u_frmAlegeTipizat.h"

#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"

#include <QPushButton>

KVO_REGISTER_SCREEN(TfrmAlegeTipizat, frmAlegeTipizat, kvo::screens::Mode::Modal);

namespace {

const QStringList kSqlTipizat{
    QStringLiteral("select * "),
    QStringLiteral("from raport_tipizate "),
    QStringLiteral("where tipizat = :pTipizat "),
    QStringLiteral("  and da_nu_valuta = :pMoneda"),
    QStringLiteral("  and not discontinued "),
    QStringLiteral("order by den_raport"),
    QStringLiteral(";")};

// Grid columns: field, caption and width (0: the default). The report's
// name is what the operator chooses by: shown whole.
const struct {
    const char* field;
    const char* caption;
    int width;
} kColumns[] = {{"den_raport", "DenumireRaport", 300}, {"raport", "Raport", 0},     {"tipizat", "Tipizat", 0},
                {"da_nu_valuta", "Valuta", 60},        {"da_nu_email", "Email", 60}, {"discontinued", "Inactiv", 60}};

}  // namespace

TfrmAlegeTipizat::TfrmAlegeTipizat(QWidget* parent)
    : QDialog(parent), dsTipizat(&dmKvo->pgConn, kSqlTipizat), ui(new Ui::TfrmAlegeTipizat) {
    ui->setupUi(this);
    // Only the listed columns, in the listed order.
    QList<kvo::grid::GridColumn> columns;
    for (const auto& c : kColumns)
        columns << kvo::grid::GridColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption)).withWidth(c.width);
    ui->cxGrid1->setColumns(columns);
    ui->cxGrid1->setReadOnly(true);
    ui->cxGrid1->setDataset(&dsTipizat);  // the grid's current row is the dataset's current row
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmAlegeTipizat::~TfrmAlegeTipizat() {
    // The grid is a child widget and is destroyed by the base class after the member dsTipizat, so
    // it must let go of the dataset here.
    ui->cxGrid1->setDataset(nullptr);
    delete ui;
}

void TfrmAlegeTipizat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->cxGrid1->view()->setFocus();
}

std::optional<QString> alegeTipizat(const QString& pTipizat, bool pMoneda, const QString& defaultRaport) {
    TfrmAlegeTipizat* f = frmAlegeTipizat();
    // The instance is reused, so the query is closed before it gets new parameters.
    f->dsTipizat.close();
    f->dsTipizat.setParam(QStringLiteral("pTipizat"), pTipizat);
    f->dsTipizat.setParam(QStringLiteral("pMoneda"), pMoneda);
    f->dsTipizat.open();
    // Closes the query on every way out, exceptions included. A returned text is built before this
    // destructor runs, so reading the field in the return statement is still in time.
    struct CloseAfter {
        kvo::db::Query& q;
        ~CloseAfter() { q.close(); }
    } closeAfter{f->dsTipizat};
    const int n = f->dsTipizat.recordCount();
    if (n == 0) return defaultRaport;
    // The only row is the current one after opening, so no choice is needed.
    if (n == 1) return f->dsTipizat.field(QStringLiteral("raport")).asString();
    // nullopt keeps a refusal apart from defaultRaport, which means that no variant was found.
    if (f->exec() != QDialog::Accepted) return std::nullopt;
    return f->dsTipizat.field(QStringLiteral("raport")).asString();
}
