#pragma once
// ListReportScreen: the base of every customer, supplier and stock list
// screen (the "report parameter screen"). It sits between the classic report
// chooser and one family of list reports: the operator sets the dates and
// options and presses OK; the screen turns the current report code, the
// dates and the options into one query over a database view, writes the
// report period (through a report-SQL builder of the data module, which goes
// through the period guard) and prints a page of a report project or writes
// the rows to an .xlsx workbook.
//
// A screen is a subclass with a descriptor table:
//   - its controls (the base owns every control a list screen may have; the
//     subclass shows the ones it uses and names the date captions);
//   - FormShow rules: ordered (code list -> visibility / date changes); the
//     later rule wins where two touch the same control;
//   - one ListCode row per report code (or per group of codes): builder with
//     partner kind and options, view qualifier, report / lei / Excel /
//     Excel-lei queries (SELECT, WHERE, ORDER, dataset), date family,
//     project, page, lei page, the report parameters, and an optional hook
//     for a special path (a dialog after the query, a variant choice, a fixed
//     query ...), which replaces the common run.
//
// The run (runOk):
//   1. every visible date edit must hold a date: an empty one refuses the run
//      with a message naming it (nothing is written, nothing runs);
//   2. hourglass; filterMarker cleared; the working folder remembered; the
//      company row dseu requeried or opened; a PeriodRun of the data module's
//      guard opened for the run: the period row the pages read
//      ("RvCon_data_list") and dseu are read again in the transaction of
//      every report the run reads, so each heading shows its own run's period;
//   3. the code's row runs: with "Export Excel" the save dialog, then the
//      builder with the Excel query, the workbook, "Exportat in <name>.xlsx"
//      (only after a completed export; a cancelled dialog or tick list gives
//      nothing and no message); otherwise the builder with the report (or
//      lei) query and, when it opened the dataset, the page;
//   4. whatever happened (an error is shown with its own message), the
//      dataset is closed, the working folder, the cursor and the export label
//      are restored and dseu is closed; the dialog then closes.
// Every page parameter ("Rpt_filtrat", "ConversieLei", "Versiunea") is set
// on every run, so nothing stays from an earlier run. Hidden check boxes keep
// their ticks and are read. Report projects resolve under the program
// folder's rpt_kvo (kvo::report::reportBaseDirectory()).
//
// Date families (which data_list fields a run writes; unused dates today):
//   AtDate        data_sf := edit 1, data_sf_f := edit 2
//   DocPeriod     data_incep := edit 1, data_sf := edit 2
//   PaymentPeriod data_incep_f := edit 1, data_sf_f := edit 2
//   Balance       data_sf = data_sf_f := edit 1 - 1 day, data_incep_bal :=
//                 edit 1, data_sf_bal := edit 2
//   UpToDate      data_incep := today, data_sf := edit 1 (stock at a date)
//
// The article builders (stock screens) read cha / chgra (and chp for the
// partner-and-article builder); CreateSqlArticolPg runs on the dataset's own
// connection (a dataset the screen pointed at pgConn). A screen whose list
// boxes make its WHERE gives it through runWhere(); a modeless screen that
// stays open after OK clears closeAfterRun.
#include "core/data/u_periodGuard.h"
#include "platform/db/query.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kvo::report {
class ReportProject;
}

namespace kvo::lists {

// A date edit that may be empty (dd.MM.yyyy).
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    QDate date() const;  // invalid when empty or not a date
    void setDate(const QDate& d);
    bool isEmpty() const { return text().trimmed().isEmpty(); }
};

enum class Builder {
    None,
    CreateSql,
    CreateSql1,
    CreateSqlComisionar,
    CreateSqlArticol,
    CreateSqlPartenerArticol,
    CreateSqlArticolPg
};
enum class DateFamily { AtDate, DocPeriod, PaymentPeriod, Balance, UpToDate };

// One query of a code: view qualifier, SELECT ... FROM, WHERE, ORDER (a
// GROUP BY goes with the ORDER part) and the dataset it opens.
struct ReportQuery {
    QString view;
    QString select;
    QString where;
    QString order;
    QString dataset;
};

class ListReportScreen;

struct ListCode {
    QStringList codes;
    Builder builder = Builder::CreateSql;
    QString partnerKind = QStringLiteral("true");
    ReportQuery report;
    std::optional<ReportQuery> reportLei;  // with chbLei ticked
    std::optional<ReportQuery> excel;      // default: the report query
    std::optional<ReportQuery> excelLei;   // with chbLei ticked; none: the Excel query
    DateFamily family = DateFamily::AtDate;
    bool balFromEdit2 = false;           // data_sf_bal := edit 2 (advance codes)
    QString project;                     // file under rpt_kvo, such as "Rv_FNeincCliD.rav"
    QString page;
    QString projectLei;                  // lei run: other project / page when set
    QString pageLei;
    bool leiParam = false;               // sets "ConversieLei" (lei marker or empty)
    bool rptFiltrat = true;
    // false: the code has no workbook; with "Export Excel" ticked it prints.
    bool excelVariant = true;
    // A special path: replaces the common run for this row.
    std::function<void(ListReportScreen&, const ListCode&, const QString& code)> hook;
};

// A FormShow rule: for these codes (empty: every code), run `apply`.
struct ShowRule {
    QStringList codes;  // empty: every code
    std::function<void(ListReportScreen&, const QString& code)> apply;
};

class ListReportScreen : public QDialog {
    Q_OBJECT
public:
    explicit ListReportScreen(QWidget* parent = nullptr);
    ~ListReportScreen() override;

    // --- controls
    QLabel* Label2 = nullptr;
    DateBox* cxDateEdit1 = nullptr;
    QLabel* Label3 = nullptr;
    DateBox* cxDateEdit2 = nullptr;
    QLabel* Label4 = nullptr;
    DateBox* cxDateEdit3 = nullptr;
    QLabel* Label5 = nullptr;
    DateBox* cxDateEdit4 = nullptr;
    QCheckBox* chp = nullptr;      // "Selectie parteneri"
    QCheckBox* chgrp = nullptr;    // "Selectie grupe parteneri"
    QCheckBox* chloc = nullptr;    // "Selectie loc"
    QCheckBox* chc = nullptr;      // "Selectie Comisionari"
    QCheckBox* ChCont = nullptr;   // "Selectie cont contabil"
    QCheckBox* chbLei = nullptr;   // "Convesie la lei "
    QCheckBox* chbxls = nullptr;   // "Export Excel"
    QCheckBox* cha = nullptr;      // "Filtru articol" (hidden unless a screen shows it)
    QCheckBox* chgra = nullptr;    // "Filtru grupe articol" (hidden unless a screen shows it)
    QLabel* lblExport = nullptr;   // "Asteptati, se exporta datele ..."
    QPushButton* BitBtn2 = nullptr;  // OK
    QPushButton* BitBtn3 = nullptr;  // Cancel

    // --- datasets: on the data module's conKvo, created on first use
    kvo::db::Query& dataset(const QString& name);
    kvo::db::Query dseu_;
    // The report project of a file under rpt_kvo (one object per file; the
    // screen's datasets bound as "RvCon_<dataset>", dseu as "RvCon_eu",
    // the report row as "RvCon_data_list").
    kvo::report::ReportProject& project(const QString& file);

    // --- descriptor
    void setCodes(QList<ListCode> codes);
    void setShowRules(QList<ShowRule> rules);
    const ListCode* codeRow(const QString& code) const;
    // Codes the table serves, in table order.
    QStringList codes() const;

    // The code that runs now (the chooser's current row; tests may pin one).
    QString currentCode() const;
    void setCodeOverride(const QString& code) { codeOverride_ = code; }

    // FormShow (also run by showEvent).
    void formShow();
    // The OK run (also bound to BitBtn2).
    void runOk();

    // --- helpers for the rows and hooks
    // The six dates of a row's family from the edits (today for the others).
    kvo::PeriodDates datesFor(const ListCode& row) const;
    // Calls the row's builder on `q` with `ds`; false when a tick list was
    // cancelled.
    bool callBuilder(const ListCode& row, const ReportQuery& q, const kvo::PeriodDates& dates);
    // The common run of a row (report or Excel branch).
    void commonRun(const ListCode& row, const QString& code);
    // Report branch after an opened dataset: parameters and the page.
    void printPage(const QString& projectFile, const QString& page, bool lei, const ListCode& row);
    // Excel branch: save dialog, `prepare` (opens the dataset), workbook,
    // message. Returns the workbook's name (empty when nothing was written).
    QString exportExcel(kvo::db::Query& ds, const std::function<bool()>& prepare);
    // A dataset without a builder: with "Export Excel" the workbook of what
    // `open` opens, else `open` and `print`; the dataset is closed after.
    void printOrExport(kvo::db::Query& ds, const std::function<void()>& open, const std::function<void()>& print);
    // Writes a period row and reads `read` in the same transaction (period
    // guard) on conKvo.
    void writePeriodAndRead(const kvo::PeriodRow& row, const std::function<void()>& read);
    // The run of the OK in progress (nullptr outside one): columns a hook
    // adds to every period the run writes (PeriodRun::alsoWrite), such as a
    // reporting currency chosen apart from the dates.
    kvo::PeriodRun* periodRun() const { return run_; }
    // The period row the pages print ("RvCon_data_list"): read again in the
    // transaction of every report of a run.
    kvo::db::Query& dataListDataset() { return *dataList_; }
    // false: OK leaves the screen open (modeless screens that stay up).
    bool closeAfterRun = true;
    // The text of a date-edit caption for the refusal message.
    static QString emptyDateMessage(const QString& caption);
    // The "Versiunea" value: empty while versionDate is the zero date.
    static QString versionText();

protected:
    void showEvent(QShowEvent* event) override;
    // Which date edits a code needs at OK (default: the visible ones).
    virtual QList<DateBox*> requiredDates() const;
    // The run of a code that the table lacks (default: nothing).
    virtual void runUnlisted(const QString& code) { Q_UNUSED(code); }
    // Runs before the code's row, after the company row was read (datasets
    // that every page of the screen reads).
    virtual void beforeRun(const QString& code) { Q_UNUSED(code); }
    // The WHERE a query of a row runs with (default: the query's own).
    virtual QString runWhere(const ListCode& row, const ReportQuery& q, const QString& code) const {
        Q_UNUSED(row);
        Q_UNUSED(code);
        return q.where;
    }

private:
    QList<ListCode> codes_;
    QList<ShowRule> rules_;
    std::map<QString, std::unique_ptr<kvo::db::Query>> datasets_;
    std::map<QString, std::unique_ptr<kvo::report::ReportProject>> projects_;
    std::unique_ptr<kvo::db::Query> dataList_;
    kvo::PeriodRun* run_ = nullptr;
    QString codeOverride_;
};

// "where case when urm_incasare then true end" and the 0.5 threshold.
inline const QString kCommonWhere = QStringLiteral("where case when urm_incasare then true end");
inline const QString kT05 = QStringLiteral("abs(cast(rest_mon_com as numeric(18,2))) >0.5");

}  // namespace kvo::lists
