#pragma once
// ReportParameterScreen: the base of the list screens that take a period and
// up to two selection lists, then print a page of a report project or write
// the report's rows to an .xlsx workbook (the fixed-asset lists, the
// accounting lists).
//
// The skeleton of OK (runOk):
//   1. hourglass cursor; the working folder is remembered;
//   2. okAction() of the screen: it writes the period through the data
//      module's period guard, reads its datasets in the guard's transaction,
//      then prints or exports;
//   3. a database, report or export error is shown with its own message;
//   4. the cursor and the working folder are restored on every path and the
//      modal screen closes (each OK produces one report or workbook).
//
// Selection lists: listFragment() turns the selected values of a list into
// the WHERE fragment of the report ("(" + " a.col='v1'" + " or a.col='v2'" +
// " ) ", or " true " with nothing selected), each value an SQL literal.
//
// AccountSelectionCaller / showAccountSelector: how a list screen hands its
// dataset, its "Export Excel" box and its print step to an account selector
// of the master data (the selectors filter the caller's rows and print or
// export them), through the screen registry.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

namespace kvo::db {
class Connection;
class Query;
}  // namespace kvo::db

namespace kvo {

class ReportParameterScreen : public QDialog {
    Q_OBJECT
public:
    explicit ReportParameterScreen(QWidget* parent = nullptr);
    ~ReportParameterScreen() override;

    // --- controls
    QLabel* Label1 = nullptr;          // "Data Inceput"
    QDateEdit* cxDateEdit1 = nullptr;  // start of the period
    QLabel* Label2 = nullptr;          // "Data Sfarsit"
    QDateEdit* cxDateEdit2 = nullptr;  // end of the period
    QLabel* Label3 = nullptr;          // caption of list 1
    QListWidget* lstFiltru = nullptr;  // selection list 1 (multi-select)
    QLabel* Label4 = nullptr;          // caption of list 2
    QListWidget* LstFiltru2 = nullptr; // selection list 2 (multi-select)
    QCheckBox* chbxls = nullptr;       // "Export Excel"
    QCheckBox* chcont = nullptr;       // "Selectie Cont"
    QLabel* lblExport = nullptr;       // "Asteptati, se exporta datele ..."
    QPushButton* BitBtn1 = nullptr;    // OK
    QPushButton* BitBtn2 = nullptr;    // Cancel

    // The period of the two date editors (an editor at its minimum, the zero
    // date, reads as an invalid date: null in data_list).
    QDate startDate() const;
    QDate endDate() const;
    void setPeriod(const QDate& start, const QDate& end);
    // A date editor of these screens (dd.MM.yyyy, the zero date as its
    // empty value), and its date read and set the same way.
    static QDateEdit* newDateEditor(QWidget* parent, const char* name);
    static QDate dateOf(const QDateEdit* editor);
    static void setDateOf(QDateEdit* editor, const QDate& date);

    // The chooser presets the default period before it shows the screen;
    // each screen knows where its default comes from.
    virtual void presetDefaultPeriod() {}

    // WHERE fragment of a list: " true " when nothing is selected, else
    // "(" + " a.<column>=<v1>" + " or a.<column>=<v2>" ... + " ) ", each value
    // an SQL string literal (quotes doubled).
    static QString listFragment(const QString& column, const QStringList& selected);
    // The selected items of a list, in list order.
    static QStringList selectedItems(const QListWidget* list);
    // Refills a list from column "filtru" of `sql` on `conn`, in query order
    // (hourglass meanwhile; null values as empty items).
    static void fillList(QListWidget* list, kvo::db::Connection& conn, const QString& sql);

    // The OK skeleton (see above).
    void runOk();
    // Steps 1 to 3 of the skeleton, without closing (the modeless screens
    // that stay open for another report).
    void runOkAction();

    // The Excel path of the screen on an open dataset: save dialog, the
    // workbook, "Exportat in <name>"; the dataset is closed afterwards.
    // Returns the workbook's name (empty when cancelled or failed).
    QString exportToExcel(kvo::db::Query& dataset);

protected:
    // The screen's report for the current code (step 2 of runOk).
    virtual void okAction() = 0;

private:
    void buildLayout();
};

// What a list screen hands to an account selector it shows.
struct AccountSelectionCaller {
    // Datasets of the caller that the selector filters with its condition
    // (the last one is the one exported).
    QList<kvo::db::Query*> datasets;
    // The caller's "Export Excel" box.
    std::function<bool()> exportChecked;
    // Runs a page of the caller's report project.
    std::function<void(const QString& page)> print;
    // Exports a dataset by the caller's Excel path.
    std::function<void(kvo::db::Query& dataset)> exportDataset;
};

// A selector that works for a caller (implemented by the account selectors
// of the master data).
class IAccountSelector {
public:
    virtual ~IAccountSelector() = default;
    virtual void setCaller(const AccountSelectionCaller& caller) = 0;
    virtual void clearCaller() = 0;
};

// Shows the selector registered under `key` modally for `caller` (created
// on first use). False when no such selector is registered.
bool showAccountSelector(const QString& key, const AccountSelectionCaller& caller);

}  // namespace kvo
