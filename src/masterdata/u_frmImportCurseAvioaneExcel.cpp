/*
 * Imports a flight schedule in two separate steps, one per button. A chosen file is parsed into a
 * SheetData, shown raw in sheetView, then copied row by row into the temporary table acurse_avion,
 * which ds reads back into the lower grid. The second button calls the server function with the
 * operator's code and takes no rows from the client. A temporary table is visible only to the
 * session that made it, so the load, the grid and the server call all have to use dmKvo->pgConn.
 */
#include "masterdata/u_frmImportCurseAvioaneExcel.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/xlsx_reader.h"
#include "platform/os/shell.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The pg_temp prefix limits the drop to this session's own table, so a permanent table of the same
// name is not touched. "if exists" lets the first import of a session pass.
const QString kSqlDrop = QStringLiteral("drop table if exists pg_temp.acurse_avion");
const QString kSqlCreate = QStringLiteral(
    "create temporary table acurse_avion (zi text, avion text,nrcursa text, ruta text, plecare text, sosire text)");
const QString kTable = QStringLiteral("pg_temp.acurse_avion");
// COPY fills these columns by position: the first cell of a row goes to zi, the sixth to sosire.
// The list has to keep the names of kSqlCreate and as many entries as kMaxColumns.
const QStringList kColumns = {QStringLiteral("zi"),    QStringLiteral("avion"),   QStringLiteral("nrcursa"),
                              QStringLiteral("ruta"),  QStringLiteral("plecare"), QStringLiteral("sosire")};
const QString kSqlShow = QStringLiteral("select * from pg_temp.acurse_avion");
const QString kSqlInsereaza = QStringLiteral("SELECT * FROM o_velmaro_import_curse_avion(:pemitent)");

using kvo::screens::WaitCursor;

}  // namespace

const QString TfrmImportCurseAvioaneExcel::kModelUrl =
    QStringLiteral("https://www.kvo.ro/help_kvo/ModelImportCurseAvioane.csv");
const QString TfrmImportCurseAvioaneExcel::kMsgFaraFisier = QStringLiteral("Nu s-a ales niciun fisier...");
const QString TfrmImportCurseAvioaneExcel::kMsgImportat = QStringLiteral("Fisierul a fost importat!");
const QString TfrmImportCurseAvioaneExcel::kMsgInserate = QStringLiteral("Comenzile au fost inserate!");
const QString TfrmImportCurseAvioaneExcel::kMsgNeinserate = QStringLiteral("Nu s-au inserat comenzile");
const QString TfrmImportCurseAvioaneExcel::kMsgPreaMulteColoane =
    QStringLiteral("Capul de tabel are %1 coloane; se pot importa cel mult 6 (zi, avion, nrcursa, ruta, plecare, "
                   "sosire). Fisierul nu a fost importat.");

TfrmImportCurseAvioaneExcel::TfrmImportCurseAvioaneExcel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImportCurseAvioaneExcel"));
    setWindowTitle(QStringLiteral("frmImportCurseAvioaneExcel"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    lblModelFisier = new QLabel(QStringLiteral("<a href=\"%1\">Model Fisier</a>").arg(kModelUrl), this);
    lblModelFisier->setObjectName(QStringLiteral("lblModelFisier"));
    lblModelFisier->setTextFormat(Qt::RichText);
    // QLabel does not open links by itself unless told to, it only emits linkActivated, so the
    // link is handed to the shell here.
    connect(lblModelFisier, &QLabel::linkActivated, this,
            [](const QString& link) { kvo::os::shellOpen(link, QStringLiteral("open")); });
    btnImporta = new QPushButton(QStringLiteral("Importa Fisier Excel"), this);
    btnImporta->setObjectName(QStringLiteral("btnImporta"));
    btnInsereaza = new QPushButton(QStringLiteral("Insereaza Comenzi"), this);
    btnInsereaza->setObjectName(QStringLiteral("btnInsereaza"));
    lblProgres = new QLabel(this);
    lblProgres->setObjectName(QStringLiteral("lblProgres"));
    row->addWidget(lblModelFisier);
    row->addWidget(btnImporta);
    row->addWidget(btnInsereaza);
    row->addWidget(lblProgres, 1);
    layout->addLayout(row);
    auto* split = new QSplitter(Qt::Vertical, this);
    sheetView = new QTableWidget(split);
    sheetView->setObjectName(QStringLiteral("grdFoaie"));
    sheetView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid = new kvo::grid::DbGrid(split);
    grid->setObjectName(QStringLiteral("grdFisier"));
    grid->setReadOnly(true);
    grid->setNavigatorVisible(false);
    grid->setDataset(&ds);
    split->addWidget(sheetView);
    split->addWidget(grid);
    layout->addWidget(split, 1);
    // Only the SQL is set here. The table does not exist before the first load, so loadSheet gives
    // ds its connection and opens it.
    ds.setSql(kSqlShow);
    ds.setReadOnly(true);
    connect(btnImporta, &QPushButton::clicked, this, &TfrmImportCurseAvioaneExcel::btnImportaClick);
    connect(btnInsereaza, &QPushButton::clicked, this, &TfrmImportCurseAvioaneExcel::btnInsereazaClick);
    resize(760, 480);
}

TfrmImportCurseAvioaneExcel::~TfrmImportCurseAvioaneExcel() {
    // The grid is a child widget and is deleted by the base class destructor, after the member ds
    // has gone, so it has to let go of ds first.
    grid->setDataset(nullptr);
    ds.close();
}

void TfrmImportCurseAvioaneExcel::btnImportaClick() {
    const QString file = kvo::proc::openFileName(this, QStringLiteral("Importa Fisier Excel"), QString(),
                                                 QStringLiteral("Fisiere Excel (*.xlsx *.xlsm);;Fisiere CSV (*.csv)"));
    if (file.isEmpty()) {
        kvo::screens::showMessage(kMsgFaraFisier, kvo::screens::MessageKind::Error);
        return;
    }
    importFile(file);
}

// The sheet is shown before it is loaded, so the user can still look at a file whose load fails.
// Both kinds of error end in a message and false. The messages are shown outside the try block,
// after the WaitCursor has gone out of scope.
bool TfrmImportCurseAvioaneExcel::importFile(const QString& fileName) {
    try {
        WaitCursor wait;
        const kvo::grid::SheetData sheet = kvo::grid::readSheetFile(fileName);
        showSheet(sheet);
        loadSheet(sheet);
    } catch (const kvo::grid::SheetReadError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return false;
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return false;
    }
    kvo::screens::showMessage(kMsgImportat);
    return true;
}

void TfrmImportCurseAvioaneExcel::showSheet(const kvo::grid::SheetData& sheet) {
    int columns = 0;
    // Rows may differ in length, so the widest one sets the number of columns shown.
    for (const kvo::grid::SheetRow& r : sheet.rows) columns = std::max(columns, int(r.cells.size()));
    const int rows = sheet.rows.isEmpty() ? 0 : sheet.rows.last().row;
    sheetView->clear();
    sheetView->setRowCount(rows);
    sheetView->setColumnCount(columns);
    QStringList letters;
    for (int c = 0; c < columns; ++c) {
        QString name;
        // Builds spreadsheet column names from the last letter to the first. There is no zero
        // digit, hence the n - 1. For c = 27, n starts at 28: 27 % 26 = 1 gives B, then n = 27 /
        // 26 = 1 gives A in front, so the name is AB.
        for (int n = c + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
        letters << name;
    }
    sheetView->setHorizontalHeaderLabels(letters);
    // as in the sheet: row numbers as the file has them, empty rows empty
    for (const kvo::grid::SheetRow& r : sheet.rows)
        for (int c = 0; c < r.cells.size(); ++c)
            if (!r.cells.at(c).isEmpty()) sheetView->setItem(r.row - 1, c, new QTableWidgetItem(r.cells.at(c)));
}

// Loads the data rows below the header and reopens the grid on them. Errors go to the caller, and
// the dataset is reopened only after the commit.
void TfrmImportCurseAvioaneExcel::loadSheet(const kvo::grid::SheetData& sheet) {
    // The header: the first row of the sheet.
    int width = 0;
    // Leading empty rows are passed over, so the header is the first row with content. If there is
    // none, width stays 0, the copy loop below has nothing to run over and the table ends up
    // empty.
    int first = 0;
    while (first < sheet.rows.size() && sheet.rows.at(first).isEmpty()) ++first;
    if (first < sheet.rows.size()) width = int(sheet.rows.at(first).cells.size());
    // Thrown before ds is closed and before any SQL runs, so a header of seven columns leaves the
    // previous load and its grid as they were.
    if (width > kMaxColumns) throw kvo::grid::SheetReadError(kMsgPreaMulteColoane.arg(width));

    // The grid's dataset reads the table that is about to be dropped, so it is closed first.
    ds.close();
    kvo::db::Connection& conn = dmKvo->pgConn;
    {
        // PostgreSQL can roll back drop and create like any other statement, so the new table and
        // its rows become final together at the commit.
        kvo::db::Transaction tx(conn);
        conn.exec(kSqlDrop);
        conn.exec(kSqlCreate);
        kvo::db::CopyIn copy = conn.beginCopy(kTable, kColumns);
        int n = 0;
        try {
            for (int r = first + 1; r < sheet.rows.size(); ++r) {
                const kvo::grid::SheetRow& row = sheet.rows.at(r);
                if (row.isEmpty()) continue;
                // the header's columns; an empty cell, or one past the header, is NULL
                copy.addTextRow(row.cells, width, kMaxColumns);
                // n counts copied rows only, not skipped ones. With 2500 rows the label shows
                // 1000, then 2000, and 2500 after the commit.
                if (++n % 1000 == 0) {
                    lblProgres->setText(QStringLiteral("Rand %1").arg(n));
                    // Lets the label repaint during a long load. User input is held back, so a
                    // click cannot start a second import or close the window while the COPY is
                    // running.
                    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                }
            }
            copy.finish();
        } catch (...) {
            // A connection in COPY mode accepts no other command until the COPY has ended, so it
            // is ended before the exception leaves the transaction's scope.
            copy.abort();
            throw;
        }
        tx.commit();
        // Set only after the commit, so a failed load keeps the width of the last good one.
        columnCount = width;
        lblProgres->setText(QStringLiteral("Rand %1").arg(n));
    }
    ds.setConnection(&conn);
    ds.open();
    ds.last();  // the last row has the focus
}

void TfrmImportCurseAvioaneExcel::btnInsereazaClick() {
    try {
        WaitCursor wait;
        kvo::db::Params p;
        p.set(QStringLiteral("pemitent"), kvo::db::Value(kvo::operatorCode));
        // Rows returned by the function are not looked at; success means that no DbError was
        // thrown. On failure the server's text is appended to the fixed message.
        dmKvo->pgConn.select(kSqlInsereaza, p);
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(kMsgNeinserate + e.message(), kvo::screens::MessageKind::Error);
        return;
    }
    kvo::screens::showMessage(kMsgInserate);
}

KVO_REGISTER_SCREEN(TfrmImportCurseAvioaneExcel, frmImportCurseAvioaneExcel, kvo::screens::Mode::Modeless);
