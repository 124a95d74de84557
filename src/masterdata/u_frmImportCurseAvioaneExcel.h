#pragma once
// Flight-schedule import: reads the active sheet of an .xlsx workbook (or a
// .csv file) into the work table acurse_avion, then asks the server
// function o_velmaro_import_curse_avion to make internal orders of it.
//
// acurse_avion is a temporary table of the company connection that loads
// and calls (dropped, created and filled in one transaction), so operators
// importing at the same time keep their own rows. The first row is the
// header: its width sets how many columns are read (at most six; a wider
// header is refused before the table is touched); shorter rows are padded
// with nulls and empty rows are skipped. The sheet itself is shown as read
// before the load, so a refused file can be looked at.
#include <QDialog>
#include <QString>

#include "platform/db/query.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace kvo::grid {
class DbGrid;
struct SheetData;
}

class TfrmImportCurseAvioaneExcel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportCurseAvioaneExcel(QWidget* parent = nullptr);
    ~TfrmImportCurseAvioaneExcel() override;

    static const QString kModelUrl;
    static const QString kMsgFaraFisier;
    static const QString kMsgImportat;
    static const QString kMsgInserate;
    static const QString kMsgNeinserate;
    static const QString kMsgPreaMulteColoane;
    static constexpr int kMaxColumns = 6;

    QLabel* lblModelFisier = nullptr;
    QLabel* lblProgres = nullptr;
    QPushButton* btnImporta = nullptr;
    QPushButton* btnInsereaza = nullptr;
    QTableWidget* sheetView = nullptr;  // the chosen file's sheet as read, header row included
    kvo::grid::DbGrid* grid = nullptr;  // the loaded schedule
    kvo::db::Query ds;
    int columnCount = 0;  // header width of the loaded file

    // Loads a chosen file (what the button does after its dialog); false
    // when it failed (the message has been shown).
    bool importFile(const QString& fileName);
    // Shows the read sheet in the sheet view (before anything is loaded).
    void showSheet(const kvo::grid::SheetData& sheet);
    // The load step alone: drop, create and COPY the read sheet in one
    // transaction, then show the table (errors propagate).
    void loadSheet(const kvo::grid::SheetData& sheet);

public slots:
    void btnImportaClick();
    void btnInsereazaClick();
};

TfrmImportCurseAvioaneExcel* frmImportCurseAvioaneExcel();
