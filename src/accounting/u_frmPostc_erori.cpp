/*
 * Shows the rows of view_postc_erori in a read-only grid with sums, and exports, opens or prints
 * them. Each show event reads the view again, so the constructor only prepares the query and the
 * grid. The file label links two buttons: export writes the file name there and the open button
 * reads it back.
 */
#include "accounting/u_frmPostc_erori.h"

#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_column.h"
#include "ui_u_frmPostc_erori.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

KVO_REGISTER_SCREEN(TfrmPostc_erori, frmPostc_erori, kvo::screens::Mode::Modeless);

namespace {

using kvo::grid::DbGrid;
using kvo::grid::DbNavigator;
using kvo::grid::GridColumn;
using kvo::grid::SummaryKind;

const QString kSqlErori = QStringLiteral("select * from view_postc_erori");
const QString kSumFormat = QStringLiteral(",0.00;-,0.00");
const char* const kEroriColumns[] = {
    "chelt_ven", "data_doc", "tip_doc", "nr_doc", "com_int", "loc", "gr_chelt_ven_postc", "scv", "valoare_lei",
    "data_inchid_comanda", "eroare1", "eroare2", "eroare3", "eroare4", "eroare5", "da_nu_regie",
    "da_nu_chelt_postc", "valoare_lei_totala"};

// N is deduced from the array, so a column is added or removed by editing the name list alone.
// Each name is passed as both arguments of the column.
template <size_t N>
QList<GridColumn> columnsOf(const char* const (&names)[N]) {
    QList<GridColumn> out;
    for (const char* n : names) out << GridColumn(QString::fromLatin1(n), QString::fromLatin1(n));
    return out;
}

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

}  // namespace

// ---------------------------------------------------------------- error list

TfrmPostc_erori::TfrmPostc_erori(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmPostc_erori) {
    // Without the data module the query gets no connection, and the form can still be built.
    dsview_postc_erori.setConnection(dmKvo ? &dmKvo->pgConn : nullptr);
    dsview_postc_erori.setSql(kSqlErori);
    dsview_postc_erori.setReadOnly(true);

    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmPostc_erori"));
    cxGrid1 = ui_->cxGrid1;
    lblFisier = ui_->lblFisier;
    cxGrid1->setColumns(columnsOf(kEroriColumns));
    cxGrid1->setDataset(&dsview_postc_erori);
    cxGrid1->setReadOnly(true);
    cxGrid1->setNavigatorVisible(true);
    cxGrid1->navigator()->setVisibleButtons(DbNavigator::Navigation);
    cxGrid1->setIncrementalSearch(true);
    cxGrid1->setFooterVisible(true);
    for (const char* f : {"valoare", "valoare_coresp", "valoare_lei"}) {
        cxGrid1->addFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, kSumFormat);
        cxGrid1->addGroupSummary(QString::fromLatin1(f), SummaryKind::Sum, kSumFormat);
    }
    cxGrid1->setSortFields({{QStringLiteral("eroare4"), false}});

    QPushButton* btnDeschide = ui_->btnDeschide;
    QPushButton* btnExport = ui_->btnExportGrid;
    QPushButton* btnPrint = ui_->btnPrint;
    connect(btnDeschide, &QPushButton::clicked, this, [this] { kvo::Deschide(lblFisier->text()); });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        const QString file = Tfrm_Export_Grid::run(cxGrid1);
        // An empty name means there is no new file, so the label keeps the previous one for the
        // open button.
        if (!file.isEmpty()) lblFisier->setText(file);
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { cxGrid1->printWithDialog(objectName()); });
    kvo::screens::translateOnActivate(this);
}

TfrmPostc_erori::~TfrmPostc_erori() {
    // The grid is a child widget and is destroyed by the QWidget base, after the query member is
    // gone. Detaching it first keeps it from pointing at a destroyed dataset.
    cxGrid1->setDataset(nullptr);
    dsview_postc_erori.close();
    delete ui_;
}

void TfrmPostc_erori::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    try {
        // Closing first makes open() run the select again instead of keeping rows read at an
        // earlier show.
        dsview_postc_erori.close();
        dsview_postc_erori.open();
    } catch (const kvo::db::DbError& err) {
        // The error ends here in a message, since an exception must not leave a Qt event handler.
        showDbError(err);
    }
}
