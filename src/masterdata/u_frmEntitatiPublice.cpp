/*
 * Compares a published list of fiscal codes with the company's partners and marks the partners
 * found in it. The list and the partners live in two databases, so publishedEntities() reads the
 * first one into JSON and the statements on dmKvo->pgConn unpack that text as a row set. Showing
 * the dialog and updating the partners both go through refresh(), which also sets the heading from
 * the first row.
 */
#include "masterdata/u_frmEntitatiPublice.h"

#include "ui_u_frmEntitatiPublice.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/os/shell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

namespace {

// On the shared general database.
const QString kSqlPublicate = QStringLiteral("select cif, data_publicare from anaf_entitati_publice");
// On the company database: the shared list arrives as :ep.
const QStringList kSqlEntitati = {
    "with ep as (select * from jsonb_to_recordset(cast(:ep as jsonb)) as t(cif text, data_publicare date))",
    "select ep.*, partener.partener, partener.da_nu_bugetar",
    "from ep left outer join partener on ep.cif = partener.cod_cci",
    "order by ep.cif"};
// Only sets the flag: a partner whose code is not in the list keeps the value it had. Codes are
// compared as exact text.
const QString kSqlActualizare = QStringLiteral(
    "update partener set da_nu_bugetar = true\n"
    "where cod_cci in (select t.cif from jsonb_to_recordset(cast(:ep as jsonb)) as t(cif text))");

}  // namespace

const QString TfrmEntitatiPublice::kPaginaAnaf =
    QStringLiteral("https://static.anaf.ro/static/10/Anaf/Informatii_R/entitati_publice.html");

TfrmEntitatiPublice::TfrmEntitatiPublice(QWidget* parent) : QDialog(parent), ui_(new Ui::TfrmEntitatiPublice) {
    ui_->setupUi(this);
    setModal(true);
    dsEntitati.setSql(kSqlEntitati);
    dsEntitati.setReadOnly(true);
    QList<kvo::grid::GridColumn> columns;
    for (const QString& f : {QStringLiteral("cif"), QStringLiteral("partener"), QStringLiteral("da_nu_bugetar")}) {
        kvo::grid::GridColumn c(f);
        c.readOnly = true;
        columns << c;
    }
    // Hidden in the grid because the heading shows the date.
    kvo::grid::GridColumn date(QStringLiteral("data_publicare"));
    date.visible = false;
    columns << date;
    ui_->cxGrid1->setColumns(columns);
    ui_->cxGrid1->setReadOnly(true);
    ui_->cxGrid1->setDataset(&dsEntitati);
    connect(ui_->btnActualizare, &QPushButton::clicked, this, [this] {
        // actualizare() lets database errors through, and an exception must not leave a Qt slot,
        // so it is caught here.
        try {
            actualizare();
        } catch (const kvo::db::DbError& e) {
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        }
    });
    connect(ui_->lblListaAnaf, &QPushButton::clicked, this, [this] { openAnafPage(); });
}

TfrmEntitatiPublice::~TfrmEntitatiPublice() {
    ui_->cxGrid1->setDataset(nullptr);  // before the list goes
    dsEntitati.close();
    delete ui_;
}

QLabel* TfrmEntitatiPublice::heading() const { return ui_->lblTitlu; }
QPushButton* TfrmEntitatiPublice::updateButton() const { return ui_->btnActualizare; }
kvo::grid::DbGrid* TfrmEntitatiPublice::grid() const { return ui_->cxGrid1; }

// Walks the shared list row by row and returns one compact array, for example
// [{"cif":"12","data_publicare":null}]. An empty list gives [], which the statements unpack to no
// rows.
QString TfrmEntitatiPublice::publishedEntities() {
    kvo::db::Query q(&dmKvo->pgConKvoGen, kSqlPublicate);
    q.open();
    QJsonArray rows;
    while (!q.eof()) {
        QJsonObject o;
        o.insert(QStringLiteral("cif"), q.field(QStringLiteral("cif")).asString());
        const kvo::db::Field d = q.field(QStringLiteral("data_publicare"));
        // A missing date is sent as JSON null and arrives as a null date, which refresh() tests
        // for. ISO text is read as the same date whatever date style the server uses.
        o.insert(QStringLiteral("data_publicare"),
                 d.isNull() ? QJsonValue() : QJsonValue(d.asDate().toString(Qt::ISODate)));
        rows << o;
        q.next();
    }
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

void TfrmEntitatiPublice::refresh() {
    dsEntitati.close();
    dsEntitati.setConnection(&dmKvo->pgConn);
    // The list must be bound before open(), because the statement takes its entity rows from :ep.
    dsEntitati.setParam(QStringLiteral("ep"), publishedEntities());
    dsEntitati.open();
    dsEntitati.first();
    // Only the first row is tested, the one with the lowest code. Emptiness comes first, since an
    // empty list has no field value to read.
    if (dsEntitati.isEmpty() || dsEntitati.field(QStringLiteral("data_publicare")).isNull()) {
        dsEntitati.close();
        ui_->lblTitlu->setText(QStringLiteral("Data publicare necompletata, contactati KVO."));
        return;
    }
    ui_->lblTitlu->setText(QStringLiteral("Entitati publice la data ") +
                           dsEntitati.field(QStringLiteral("data_publicare")).asDate().toString(QStringLiteral("dd.MM.yyyy")));
}

void TfrmEntitatiPublice::showEvent(QShowEvent* event) {
    // A failed read is reported and the dialog still appears.
    try {
        refresh();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
    QDialog::showEvent(event);
}

void TfrmEntitatiPublice::actualizare() {
    // The list is read here for the update and again in refresh(). An error in either step skips
    // the success message.
    dmKvo->pgConn.exec(kSqlActualizare, {{QStringLiteral("ep"), publishedEntities()}});
    refresh();
    kvo::screens::showMessage(QStringLiteral("Partenerii au fost actualizati."));
}

void TfrmEntitatiPublice::openAnafPage() { kvo::os::shellOpen(kPaginaAnaf, QStringLiteral("open")); }

KVO_REGISTER_SCREEN(TfrmEntitatiPublice, frmEntitatiPublice, kvo::screens::Mode::Modal);
