#pragma once
// ExportScreen: the Excel-export grid screens of the new report launcher.
//
// Each screen shows one query over a database view for a period, lets the
// operator filter and sort the rows in the grid, writes the grid to a file
// through the grid export dialog ("Export Grid") and opens that file
// ("&Deschide"). The screens differ only by data, one ExportDescriptor row
// each (u_exportScreens.cpp): codes, SQL, connection, the period fields its
// search writes, how it fills its dates when shown, its search form, the
// "ContSintetic" prefix, filter row, footer and sums, captions and titles.
//
// The launcher opens them by registry key (kvo::raportnou::exportTargets());
// each is made once and kept, so a second opening shows the same window with
// its last dates, prefix and rows.
//
// The period row data_list is shared by every operator: every search sets
// its period and reads its rows in one transaction on the query's own
// connection through the data module's period guard (writeAndRead); a
// failure rolls it back and shows the error's own message.
#include "platform/db/query.h"
#include "platform/grid/grid_column.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvo::grid {
class DbGrid;
}
namespace kvo::db {
class Connection;
}
namespace kvo {
struct PeriodRow;
}

namespace kvo::reports {

// Which data_list fields a search writes (start and end are the two edits).
enum class PeriodPattern {
    None,           // nothing written
    Pair,           // data_incep, data_sf
    PairSecondEnd,  // data_incep, data_sf, data_sf_f := end
    ThreePairs,     // the three pairs := start, end
    Journal,        // start, end, start, start - 1 day, start, end
    Advances,       // today, start - 1 day, today, start - 1 day, start, end
    EndOnly,        // data_sf
};

// How a screen fills its dates when it becomes visible.
enum class ShowVariant {
    Copy,              // the launcher's two dates
    CopyAndOpen,       // the launcher's dates, then the query (see ExportScreen::applyShow)
    CurrentMonth,      // the current calendar month
    CopyWithDefaults,  // empty launcher dates become 01.01.2018 and today
    EndOnly,           // the launcher's end date into the one edit
    Reopen,            // no dates: the query is read again for the launcher's period
    Preset,            // the opener sets the dates before the show (Intrastat)
};

enum class SearchForm {
    Plain,         // "Cauta"
    Journal,       // "Cauta" refusing empty dates
    Accounts,      // "471" and "472" (parameter pCont), no "Cauta"
    None,          // no search at all
    BoundMonth,    // "Cauta" widens to the start date's month, binds the dates, writes no period
};

enum class CloseRule { Keep, OnExit, OnCreate };
enum class QueryConnection { Grid, Main };

struct ExportDescriptor {
    QString key;        // registry key and window caption: "frmExportExcelBalA"
    QString className;  // TfrmExportExcelBalA
    QStringList codes;  // the launcher codes that open it
    QStringList sql;
    QueryConnection connection = QueryConnection::Grid;
    bool readOnly = false;
    PeriodPattern pattern = PeriodPattern::Pair;
    ShowVariant show = ShowVariant::Copy;
    SearchForm search = SearchForm::Plain;
    bool emptyDateCheck = true;   // journal form only
    bool accountPrefix = false;   // the "ContSintetic" box bound as pContS
    bool filterRow = true;
    bool footer = true;
    QList<kvo::grid::SummaryItem> sums;  // footer sums
    bool groupSums = false;              // the same sums in group footers
    QString layoutName;                  // "Salvare/Restaurare Mod Prezentare Grid" when set
    QString title;                       // caption label above the period
    QList<kvo::grid::GridColumn> columns;       // designed columns (empty: every field)
    QList<QPair<QString, QString>> captions;    // field -> caption
    CloseRule close = CloseRule::Keep;
    bool correctedShellText = false;
    QString initialFileLabel;     // the last-file label before any export
    QString exportCaption = QStringLiteral("Export Grid");
    QString searchButton = QStringLiteral("cxButton2");
    QString gridHint;
    bool detailButton = false;    // "Detalii intrastat la curs NIR"
};

// Every descriptor (u_exportScreens.cpp), and one by key (nullptr when unknown).
const QList<ExportDescriptor>& exportDescriptors();
const ExportDescriptor* exportDescriptor(const QString& key);

// The fields a pattern writes for the two dates (today for the advances).
kvo::PeriodRow periodRowFor(PeriodPattern pattern, const QDate& start, const QDate& end,
                            const QDate& today = QDate::currentDate());

class ExportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExportScreen(const ExportDescriptor& descriptor, QWidget* parent = nullptr);
    ~ExportScreen() override;

    const ExportDescriptor& descriptor() const { return d_; }

    // --- controls (names as in the forms)
    QDateEdit* cxDateEdit1 = nullptr;      // "DataInceput" (absent in end-only and reopen screens)
    QDateEdit* cxDateEdit2 = nullptr;      // "DataSfarsit" / "PanaLa"
    QLineEdit* edContSintetic = nullptr;   // "ContSintetic", when the screen has the prefix
    QPushButton* btnCauta = nullptr;       // "Cauta"
    QPushButton* btn471 = nullptr;         // member with its own buttons
    QPushButton* btn472 = nullptr;
    QPushButton* btnLayout = nullptr;      // "Salvare/Restaurare Mod Prezentare Grid"
    QPushButton* btnExport = nullptr;      // "Export Grid" / "E&xport"
    QPushButton* btnDeschide = nullptr;    // "&Deschide"
    QPushButton* btnDetalii = nullptr;     // "Detalii intrastat la curs NIR"
    QLabel* lblTitle = nullptr;
    QLabel* lblExportString = nullptr;     // the last file written
    kvo::grid::DbGrid* cxGrid1 = nullptr;
    kvo::db::Query dsView;

    QDate startDate() const;
    QDate endDate() const;
    void setPeriod(const QDate& start, const QDate& end);

    // --- actions (the buttons)
    // "Cauta"; false when nothing was read (a message says why).
    bool search();
    // "471" / "472": the rows of one account at the end date.
    bool searchAccount(const QString& account);
    void exportGrid();
    void deschide();
    void layout();
    void detalii();

    // The fill on show (run by showEvent).
    void applyShow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    kvo::db::Connection* connection() const;
    // Writes `row` and runs `read` in one transaction of the query's
    // connection; the error is shown and false returned on failure.
    bool readWithPeriod(const kvo::PeriodRow& row, const std::function<void()>& read);
    // Reads the query with `row` set for this read's transaction only; the
    // shared row is not written.
    bool readInOwnTransaction(const kvo::PeriodRow& row);
    void bindPrefix(bool assigned);

    ExportDescriptor d_;
};

}  // namespace kvo::reports
