/*
 * Prints or exports the supplier order lines of the loading weeks that the user ticks. exec()
 * binds the dialog to conKvo and has the base class build a temporary table of weeks, whose tick
 * column the user edits in the grid. accepta() posts the last tick and opens the order query,
 * which reads the ticked weeks back out of that table. Building, ticking and querying must
 * therefore share one database session. The table is dropped once the output is done, before the
 * dialog closes.
 */
#include "masterdata/u_frmComF_select.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/report/report_error.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The weeks start unticked, so accepting without a tick gives a listing without order lines. The
// distinct compares the loading date too: a week loaded on two dates gives two rows.
const QString kSqlCreate = QStringLiteral(
    "create temp table temp_comf_listare  as\n"
    "select distinct scr_gar::varchar(30) as week, cast(false as  bool) as da_nu_listare,\n"
    "cast (null as varchar(15)) as nr_doc, data_expediere as data_incarcare\n"
    "from doc\n"
    "where tip_doc='Cmd_F' and scr_gar is not null\n"
    "order by data_expediere desc");
const QString kSqlList = QStringLiteral("select * from  temp_comf_listare");
// The weeks are tested with "in", so a week that stands twice in the work table does not double
// its order lines. The inner join leaves out an order without positions.
const QString kSqlComF = QStringLiteral(
    "select doc.data_doc, doc.tip_doc, doc.nr_doc, doc.partener as furnizor, doc.cine_preda as proiectant,\n"
    "doc.titular_contract as referent, doc.transport_nr, doc.scr_gar as week, doc.titular_contract,\n"
    "doc.data_expediere as data_incarcare, doc.data_scutire as data_proforma,\n"
    "doc.nr_aprobare_scutire as nr_proforma, doc.data_sf as data_acceptare, doc.data_incep as data_modificare,\n"
    "doc.data_inchidere, doc.data_lichidare_dvi as data_livrare, doc_poz.scv, doc_poz.articol, doc_poz.cant,\n"
    "doc_poz.um\n"
    "from doc\n"
    "join doc_poz on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc\n"
    "where doc.tip_doc='Cmd_F'\n"
    "and (doc.scr_gar) in\n"
    "(select week from temp_comf_listare where da_nu_listare)\n"
    "order by week, furnizor, data_doc, tip_doc, nr_doc");
const QString kSqlEu = QStringLiteral("select  * from eu");

using kvo::screens::WaitCursor;

}  // namespace

const kvo::TickListDescriptor& TfrmComF_select::weeksDescriptor() {
    static const kvo::TickListDescriptor d{.name = "TfrmComF_select",
                                           .workTable = "pg_temp.temp_comf_listare",
                                           .keyColumn = "week",
                                           .createSql = kSqlCreate,
                                           .listSql = kSqlList,
                                           .columns = {"week", "data_incarcare", "da_nu_listare"},
                                           .translate = true};
    return d;
}

TfrmComF_select::TfrmComF_select(QWidget* parent) : TickListDialog(weeksDescriptor(), parent) {
    chbxls = new QCheckBox(QStringLiteral("Export Excel"), this);
    chbxls->setObjectName(QStringLiteral("chbxls"));
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(box->count() - 1, chbxls);
    acceptButton()->setDefault(true);
    // "Accepta" prints or exports before it closes.
    QObject::disconnect(acceptButton(), &QPushButton::clicked, this, nullptr);
    // The disconnect removed the base's clicked connections to this dialog, so accepta() has to
    // close it by calling accept() itself.
    connect(acceptButton(), &QPushButton::clicked, this, [this] { accepta(); });

    dsComF.setSql(kSqlComF);
    dsEu.setSql(kSqlEu);
    RvListare_CmdF.setProjectFile(QStringLiteral("rpt_kvo\\RvListare_CmdF.rav"));
    RvListare_CmdF.setDataConnection(QStringLiteral("RDSCComF"), &dsComF);
    RvListare_CmdF.setDataConnection(QStringLiteral("RDSCEu"), &dsEu);
}

TfrmComF_select::~TfrmComF_select() {
    grid()->setDataset(nullptr);  // before the base's list goes
    dsComF.close();
    dsEu.close();
}

int TfrmComF_select::exec() {
    // The work table: a table left by an earlier show is dropped first
    // (prepare), the weeks copied, the list opened.
    setConnection(&dmKvo->conKvo);
    prepare();
    return TickListDialog::exec();
}

void TfrmComF_select::dropWorkTable() {
    if (kvo::db::Connection* conn = connection()) conn->exec(weeksDescriptor().dropSql());
}

void TfrmComF_select::accepta() {
    // A refused post leaves the dialog open with its work table intact, so the user can correct
    // the tick and accept again.
    if (!grid()->postPending()) return;  // a tick still being edited counts
    {
        const QString folder = QDir::currentPath();
        // Runs when the inner block ends, after a catch handler has shown its message and before
        // accept(). The datasets close first because dsComF reads the table being dropped. DbError
        // is caught here because an exception that leaves a destructor ends the program.
        struct Finally {
            TfrmComF_select* s;
            QString folder;
            ~Finally() {
                s->dsComF.close();
                s->dsEu.close();
                try {
                    s->dropWorkTable();
                } catch (const kvo::db::DbError&) {
                    // the session is gone: so is its work table
                }
                QDir::setCurrent(folder);
            }
        } finally{this, folder};
        try {
            kvo::db::Connection* conn = connection();
            // Each dataset is closed before it gets its connection, then opened afresh, so the
            // query sees the ticks just posted.
            dsComF.close();
            dsComF.setConnection(conn);
            dsEu.close();
            dsEu.setConnection(conn);
            dsComF.open();
            dsEu.open();
            if (chbxls->isChecked()) {
                kvo::ExcelExportOptions o;
                o.parent = this;
                o.closeDataset = true;
                kvo::exportDatasetToExcel(dsComF, o);
            } else {
                WaitCursor wait;
                RvListare_CmdF.executeReport(QStringLiteral("Report1"));
            }
        } catch (const kvo::db::DbError& e) {
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        } catch (const kvo::report::ReportError& e) {
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        }
    }
    accept();
}

KVO_REGISTER_SCREEN(TfrmComF_select, frmComF_select, kvo::screens::Mode::Modal);
