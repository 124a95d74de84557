/*
 * Runs list reports chosen by a code, from a dialog asking for dates and selections, and either
 * prints a page or exports the rows to Excel. runOk checks the dates, opens a period run and finds
 * the row for the code; that row's hook or commonRun does the work. commonRun turns the dates into
 * period bounds, has callBuilder fill the dataset and passes it to printPage. Datasets and report
 * projects are created on first use and kept, so runOk closes the datasets before each run. run_
 * is set only during a run and gives printPage the period already used.
 */
#include "core/screens/u_listReportScreen.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_fieldEdits.h"
#include "core/screens/u_filter_procedures.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <optional>
#include <QVBoxLayout>

namespace kvo::lists {

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The report datasets run without a command time-out (views over every open
// document of a company may take minutes): the session's statement_timeout
// is lifted for the run and put back afterwards.
class NoCommandTimeout {
public:
    // With a session value of "30s", the constructor keeps "30s" and sets 0, and the destructor
    // puts "30s" back. Guards may be nested: the inner one reads "0" and restores "0", and the
    // outer one restores the real value.
    explicit NoCommandTimeout(kvo::db::Connection& conn) : conn_(conn) {
        try {
            previous_ = conn_.select(QStringLiteral("show statement_timeout")).value(0, 0).toString();
            conn_.exec(QStringLiteral("set statement_timeout = 0"));
        } catch (const kvo::db::DbError&) {
            // An empty previous_ tells the destructor that there is nothing to put back.
            previous_.clear();
        }
    }
    ~NoCommandTimeout() {
        if (previous_.isEmpty()) return;
        try {
            // set_config takes the value as a bound parameter, which a plain SET does not. The
            // last argument, false, makes it hold for the session and not just for the
            // transaction. Errors are swallowed because an exception leaving a destructor would
            // end the program.
            conn_.exec(QStringLiteral("select set_config('statement_timeout', :t, false)"), {{QStringLiteral("t"), previous_}});
        } catch (const kvo::db::DbError&) {
        }
    }
    // A copy would restore the value a second time, possibly while the other guard still needs it
    // lifted.
    NoCommandTimeout(const NoCommandTimeout&) = delete;
    NoCommandTimeout& operator=(const NoCommandTimeout&) = delete;

private:
    kvo::db::Connection& conn_;
    QString previous_;
};
}  // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("zz.ll.aaaa"));
    setMaximumWidth(110);
}

// Text that is not a date is expected to show up as an invalid QDate, which runOk tests before
// anything is read.
QDate DateBox::date() const { return kvo::dateFromTypedText(text()); }

// An invalid date empties the box.
void DateBox::setDate(const QDate& d) { setText(d.isValid() ? d.toString(kDateFormat) : QString()); }

// Creates the controls for all reports at once and hides those that only some need; the show rules
// applied by formShow adjust them per code. Whether a date box is hidden matters beyond looks,
// since requiredDates demands a date from each box that is not.
ListReportScreen::ListReportScreen(QWidget* parent) : QDialog(parent) {
    auto* grid = new QGridLayout;
    // Label and edit are references to the member pointers, so the call itself assigns the
    // members.
    auto addDate = [&](int row, QLabel*& label, DateBox*& edit, const QString& caption) {
        label = new QLabel(caption, this);
        edit = new DateBox(this);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    addDate(0, Label2, cxDateEdit1, QStringLiteral("Data Sfarsit Document"));
    addDate(1, Label3, cxDateEdit2, QStringLiteral("Data Sfarsit Document Financiar"));
    addDate(2, Label4, cxDateEdit3, QStringLiteral("Data Inceput Scadenta"));
    addDate(3, Label5, cxDateEdit4, QStringLiteral("Data Sfarsit Scadenta"));
    Label4->hide();
    cxDateEdit3->hide();
    Label5->hide();
    cxDateEdit4->hide();
    auto box = [&](const QString& caption) { return new QCheckBox(caption, this); };
    chp = box(QStringLiteral("Selectie parteneri"));
    chgrp = box(QStringLiteral("Selectie grupe parteneri"));
    chloc = box(QStringLiteral("Selectie loc"));
    chc = box(QStringLiteral("Selectie Comisionari"));
    ChCont = box(QStringLiteral("Selectie cont contabil"));
    chbLei = box(QStringLiteral("Convesie la lei "));
    chbxls = box(QStringLiteral("Export Excel"));
    cha = box(QStringLiteral("Filtru articol"));
    chgra = box(QStringLiteral("Filtru grupe articol"));
    chloc->hide();
    chc->hide();
    cha->hide();
    chgra->hide();
    lblExport = new QLabel(QStringLiteral("Asteptati, se exporta datele ..."), this);
    lblExport->setStyleSheet(QStringLiteral("color: red"));
    lblExport->hide();
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn3 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setDefault(true);

    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    for (QCheckBox* c : {chp, chgrp, chloc, chc, ChCont, cha, chgra, chbLei, chbxls}) v->addWidget(c);
    v->addWidget(lblExport);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    v->addLayout(buttons);

    connect(BitBtn2, &QPushButton::clicked, this, [this] { runOk(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);

    // The screen can be built without the data module; its queries then have no connection.
    if (dmKvo) dseu_.setConnection(&dmKvo->conKvo);
    dseu_.setSql(QStringLiteral("select * from eu"));
    dataList_ = std::make_unique<kvo::db::Query>();
    if (dmKvo) dataList_->setConnection(&dmKvo->conKvo);
    dataList_->setSql(QStringLiteral("select *  from data_list_curent"));
    kvo::screens::translateOnActivate(this);
}

ListReportScreen::~ListReportScreen() = default;

// Creates the dataset on first request and returns the same one afterwards. Each sits behind its
// own pointer, so its address stays the same when more are added; projects hold that address as a
// data connection.
kvo::db::Query& ListReportScreen::dataset(const QString& name) {
    auto& slot = datasets_[name];
    if (!slot) {
        slot = std::make_unique<kvo::db::Query>();
        if (dmKvo) slot->setConnection(&dmKvo->conKvo);
    }
    return *slot;
}

// Loads a project once per file but registers the connections on every call, because datasets may
// have been added since. A dataset named "x" is known to the report as "RvCon_x". It must exist
// before this call to be seen, which is why commonRun asks for its dataset before printing.
kvo::report::ReportProject& ListReportScreen::project(const QString& file) {
    auto& slot = projects_[file];
    if (!slot) slot = std::make_unique<kvo::report::ReportProject>(QStringLiteral("rpt_kvo\\") + file);
    slot->setDataConnection(QStringLiteral("RvCon_eu"), &dseu_);
    slot->setDataConnection(QStringLiteral("RvCon_data_list"), dataList_.get());
    for (auto& [name, q] : datasets_) slot->setDataConnection(QStringLiteral("RvCon_") + name, q.get());
    return *slot;
}

void ListReportScreen::setCodes(QList<ListCode> codes) { codes_ = std::move(codes); }
void ListReportScreen::setShowRules(QList<ShowRule> rules) { rules_ = std::move(rules); }

// The first row that lists the code wins, so order matters if a code appears twice. The pointer
// leads into codes_ and is no longer valid once setCodes replaces the list.
const ListCode* ListReportScreen::codeRow(const QString& code) const {
    for (const ListCode& row : codes_)
        if (row.codes.contains(code)) return &row;  // case-sensitive
    return nullptr;
}

QStringList ListReportScreen::codes() const {
    QStringList out;
    for (const ListCode& row : codes_) out += row.codes;
    return out;
}

QString ListReportScreen::currentCode() const {
    return codeOverride_.isEmpty() ? kvo::currentReportCode() : codeOverride_;
}

void ListReportScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    formShow();
}

void ListReportScreen::formShow() {
    const QString code = currentCode();
    // A rule without codes applies to every report. Rules run in list order, so a later one can
    // override what an earlier one set.
    for (const ShowRule& rule : rules_)
        if (rule.codes.isEmpty() || rule.codes.contains(code)) rule.apply(*this, code);
}

QList<DateBox*> ListReportScreen::requiredDates() const {
    QList<DateBox*> out;
    // isHidden reflects an explicit hide, while isVisible would also be false as long as the
    // dialog itself is not shown.
    for (DateBox* d : {cxDateEdit1, cxDateEdit2, cxDateEdit3, cxDateEdit4})
        if (!d->isHidden()) out << d;
    return out;
}

QString ListReportScreen::emptyDateMessage(const QString& caption) {
    return QStringLiteral("Completati data: ") + caption.trimmed();
}

QString ListReportScreen::versionText() {
    // versionDate is never assigned: the zero date prints as nothing.
    if (!kvo::versionDate.isValid() || kvo::versionDate.date() <= QDate(1899, 12, 30)) return QString();
    return kvo::versionDate.date().toString(kDateFormat);
}

// Every bound starts as today and the row's family overwrites just those it uses, so a bound the
// report does not ask for is still a valid date.
kvo::PeriodDates ListReportScreen::datesFor(const ListCode& row) const {
    const QDate today = QDate::currentDate();
    kvo::PeriodDates p{today, today, today, today, today, today};
    const QDate d1 = cxDateEdit1->date(), d2 = cxDateEdit2->date();
    switch (row.family) {
    case DateFamily::AtDate:
        // With 31 March and 30 April typed, data_sf is 31 March and data_sf_f is 30 April.
        // data_sf_bal becomes 30 April with balFromEdit2 and otherwise stays today.
        p.data_sf = d1;
        p.data_sf_f = d2;
        if (row.balFromEdit2) p.data_sf_bal = d2;
        break;
    case DateFamily::DocPeriod:
        p.data_incep = d1;
        p.data_sf = d2;
        break;
    case DateFamily::PaymentPeriod:
        p.data_incep_f = d1;
        p.data_sf_f = d2;
        break;
    case DateFamily::Balance:
        // The ordinary bounds stop the day before the balance period starts, so no day falls in
        // both. Typing 1 May and 31 May gives 30 April for data_sf and data_sf_f, and 1 May to 31
        // May for the balance.
        p.data_sf = d1.addDays(-1);
        p.data_sf_f = d1.addDays(-1);
        p.data_incep_bal = d1;
        p.data_sf_bal = d2;
        break;
    case DateFamily::UpToDate: p.data_sf = d1; break;
    }
    return p;
}

// Fills the query's dataset through the builder the row names, passing the check boxes that
// builder takes. On false the caller prints nothing. It needs dmKvo, unlike the constructor.
bool ListReportScreen::callBuilder(const ListCode& row, const ReportQuery& q, const kvo::PeriodDates& p) {
    kvo::db::Query& ds = dataset(q.dataset);
    // Declared before the switch so that it covers the reading done inside whichever builder is
    // chosen.
    NoCommandTimeout noTimeout(dmKvo->conKvo);
    switch (row.builder) {
    case Builder::CreateSql:
        return dmKvo->CreateSql(row.partnerKind, chp->isChecked(), chgrp->isChecked(), q.view, q.select, q.where,
                                q.order, ds, p.data_incep, p.data_sf, p.data_incep_f, p.data_sf_f, p.data_incep_bal,
                                p.data_sf_bal);
    case Builder::CreateSql1:
        return dmKvo->CreateSql1(row.partnerKind, chp->isChecked(), chgrp->isChecked(), chloc->isChecked(), q.view,
                                 q.select, q.where, q.order, ds, p.data_incep, p.data_sf, p.data_incep_f, p.data_sf_f,
                                 p.data_incep_bal, p.data_sf_bal);
    case Builder::CreateSqlComisionar:
        return dmKvo->CreateSqlComisionar(row.partnerKind, chc->isChecked(), q.view, q.select, q.where, q.order, ds,
                                          p.data_incep, p.data_sf, p.data_incep_f, p.data_sf_f, p.data_incep_bal,
                                          p.data_sf_bal);
    case Builder::CreateSqlArticol:
        return dmKvo->CreateSqlArticol(row.partnerKind, cha->isChecked(), chgra->isChecked(), q.view, q.select,
                                       q.where, q.order, ds, p.data_incep, p.data_sf, p.data_incep_f, p.data_sf_f,
                                       p.data_incep_bal, p.data_sf_bal);
    case Builder::CreateSqlPartenerArticol:
        return dmKvo->CreateSqlPartenerArticol(row.partnerKind, cha->isChecked(), chp->isChecked(), q.view, q.select,
                                               q.where, q.order, ds, p.data_incep, p.data_sf, p.data_incep_f,
                                               p.data_sf_f, p.data_incep_bal, p.data_sf_bal);
    case Builder::CreateSqlArticolPg: {
        const bool opened = ::CreateSqlArticolPg(row.partnerKind, cha->isChecked(), chgra->isChecked(), q.view,
                                                 q.select, q.where, q.order, ds, p.data_incep, p.data_sf,
                                                 p.data_incep_f, p.data_sf_f, p.data_incep_bal, p.data_sf_bal);
        if (opened) QApplication::processEvents();  // the page comes after pending paints
        return opened;
    }
    case Builder::None: {
        ds.close();
        // The parts are joined with single spaces, so each must be complete in itself. The view
        // and the selection check boxes play no part in this case.
        ds.setSql(q.select + QStringLiteral(" ") + q.where + QStringLiteral(" ") + q.order);
        // The open is passed in as a callback so that the period row is written and the data read
        // as one step of the period guard.
        dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, kvo::PeriodRow(p), [&] { ds.open(); });
        return true;
    }
    }
    return false;
}

// For reads that bring their own period row instead of going through callBuilder; the time-out is
// lifted for the whole of read.
void ListReportScreen::writePeriodAndRead(const kvo::PeriodRow& row, const std::function<void()>& read) {
    NoCommandTimeout noTimeout(dmKvo->conKvo);
    dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, row, read);
}

void ListReportScreen::printPage(const QString& projectFile, const QString& page, bool lei, const ListCode& row) {
    kvo::report::ReportProject& rv = project(projectFile);
    // the page's own reads (below, and the engine's) run without a time-out,
    // as the report's rows were read
    std::optional<NoCommandTimeout> noTimeout;
    // Optional because the guard needs a connection, which is missing without dmKvo. Once set it
    // lasts to the end of the method and so covers executeReport.
    if (dmKvo) noTimeout.emplace(dmKvo->conKvo);
    // Every dataset the page reads and the run has not read yet is read now,
    // in a transaction with the run's period (the engine would open it later,
    // outside any, on the shared row).
    if (run_ && dmKvo && !run_->lastPeriod().isEmpty()) {
        QList<kvo::db::Query*> unread;
        // Datasets already open are left alone, since they hold the rows this run has read. Those
        // without SQL cannot be opened, and a query that serves two connection names is listed
        // once.
        for (const QString& name : rv.pageConnections(page))
            if (kvo::db::Query* q = rv.dataConnection(name);
                q && !q->isActive() && !q->sql().trimmed().isEmpty() && !unread.contains(q))
                unread << q;
        if (!unread.isEmpty()) {
            // One transaction covers one connection, so the joint read takes place only when all
            // unread queries share it. A single differing query sets conn to null and skips the
            // read.
            kvo::db::Connection* conn = unread.first()->connection();
            for (kvo::db::Query* q : unread)
                if (q->connection() != conn) conn = nullptr;  // several sessions: the engine opens them
            if (conn)
                dmKvo->periodGuard().writeAndRead(*conn, run_->lastPeriod(), [&] {
                    for (kvo::db::Query* q : unread) q->open();
                });
        }
    }
    // every parameter on every run: nothing stays from an earlier one
    rv.setParam(QStringLiteral("Rpt_filtrat"), row.rptFiltrat ? kvo::filterMarker : QString());
    rv.setParam(QStringLiteral("ConversieLei"), lei ? QStringLiteral("-Conversie Lei-") : QString());
    rv.setParam(QStringLiteral("Versiunea"), versionText());
    rv.executeReport(page);
}

// The rows are not read here: prepare is handed to the export, which calls it to open the dataset.
// runOk hides lblExport again after the run.
QString ListReportScreen::exportExcel(kvo::db::Query& ds, const std::function<bool()>& prepare) {
    kvo::ExcelExportOptions o;
    o.parent = this;
    o.waitLabel = lblExport;
    o.prepare = prepare;
    return kvo::exportDatasetToExcel(ds, o);
}

// The caller gives one way to open the data and one to print it. When exporting, open becomes the
// prepare step and print is not called.
void ListReportScreen::printOrExport(kvo::db::Query& ds, const std::function<void()>& open,
                                     const std::function<void()>& print) {
    if (chbxls->isChecked()) {
        exportExcel(ds, [&] {
            open();
            return true;
        });
        return;
    }
    // Closes the dataset on every way out, including an exception from open or print, so the next
    // run does not find it active.
    struct Close {
        kvo::db::Query& ds;
        ~Close() { ds.close(); }
    } close{ds};
    open();
    print();
}

void ListReportScreen::commonRun(const ListCode& row, const QString& code) {
    // The check box alone is not enough: a row without a lei query runs its ordinary one. This
    // test is also what allows *row.reportLei to be read below.
    const bool lei = chbLei->isChecked() && row.reportLei.has_value();
    const kvo::PeriodDates dates = datesFor(row);
    // A row without excelVariant is printed even when the Excel box is ticked.
    if (chbxls->isChecked() && row.excelVariant) {
        // the Excel lei query where the row has one, else the ordinary Excel query
        ReportQuery q = row.excel.value_or(row.report);
        // The choice for Excel goes from excelLei, if lei is ticked and the row has it, to excel
        // and then to report. It does not depend on reportLei, so a row may have a lei query for
        // Excel alone.
        if (chbLei->isChecked() && row.excelLei) q = *row.excelLei;
        q.where = runWhere(row, q, code);
        kvo::db::Query& ds = dataset(q.dataset);
        exportExcel(ds, [&] { return callBuilder(row, q, dates); });
        return;
    }
    ReportQuery q = lei ? *row.reportLei : row.report;
    q.where = runWhere(row, q, code);
    kvo::db::Query& ds = dataset(q.dataset);
    struct Close {
        kvo::db::Query& ds;
        ~Close() { ds.close(); }
    } close{ds};
    // The early return still closes the dataset through the guard above.
    if (!callBuilder(row, q, dates)) return;
    // File and page fall back separately: a row with a pageLei but no projectLei prints the lei
    // page from the ordinary project.
    const QString file = lei && !row.projectLei.isEmpty() ? row.projectLei : row.project;
    const QString page = lei && !row.pageLei.isEmpty() ? row.pageLei : row.page;
    printPage(file, page, row.leiParam && lei, row);
}

void ListReportScreen::runOk() {
    const QString code = currentCode();
    // Stops at the first date that is missing or not valid, so one message is shown at a time,
    // with the caption of that box. Nothing has been closed or read yet.
    for (DateBox* d : requiredDates()) {
        if (d->date().isValid()) continue;
        QString caption;
        if (d == cxDateEdit1) caption = Label2->text();
        else if (d == cxDateEdit2) caption = Label3->text();
        else if (d == cxDateEdit3) caption = Label4->text();
        else caption = Label5->text();
        kvo::screens::showMessage(emptyDateMessage(caption), kvo::MessageKind::Warning);
        return;  // the dialog stays open for the date
    }
    // Optional so that the wait cursor can be dropped before the dialog closes, not only when the
    // method ends.
    std::optional<kvo::screens::WaitCursor> wait;
    wait.emplace();
    // printPage prints this marker for rows with rptFiltrat; text from an earlier run must not
    // appear on this one.
    kvo::filterMarker.clear();
    // Restored after the run, failed or not. Project files are given by a relative path, so later
    // runs depend on the current folder being the same.
    const QString folder = QDir::currentPath();
    // Nothing an earlier run read stays open. The period row and the company
    // row that the pages print are read again in the transaction of each
    // report this run reads: a heading shows this run's period, never an
    // earlier run's nor another operator's.
    for (auto& [name, q] : datasets_) q->close();
    dataList_->close();
    std::optional<kvo::PeriodRun> run;
    if (dmKvo) {
        run.emplace(dmKvo->periodGuard());
        run->alsoRead(*dataList_);
        run->alsoRead(dseu_);
    }
    // Clears run_ however the method is left. It is declared after run and so destroyed before it,
    // which means run_ never points to a run that is gone.
    struct CurrentRun {
        kvo::PeriodRun*& slot;
        ~CurrentRun() { slot = nullptr; }
    } current{run_};
    run_ = run ? &*run : nullptr;
    try {
        // The company row is read for every run, by a refresh if it is already open, before
        // beforeRun and the report can use it.
        if (dseu_.isActive()) dseu_.refresh();
        else dseu_.open();
        beforeRun(code);
        if (const ListCode* row = codeRow(code)) {
            // A hook replaces commonRun completely, so it has to do its own reading and its own
            // printing or exporting.
            if (row->hook) row->hook(*this, *row, code);
            else commonRun(*row, code);
        } else {
            runUnlisted(code);
        }
    } catch (const kvo::report::ReportError& e) {
        // An error ends the report but not the method: the message is shown, then the cleanup
        // below runs as it does after a good run.
        kvo::screens::showMessage(e.message(), kvo::MessageKind::Error);
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::MessageKind::Error);
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::MessageKind::Error);
    }
    QDir::setCurrent(folder);
    lblExport->hide();
    wait.reset();
    dseu_.close();
    // Reached after a failed run as well; the date check above is the one path that returns
    // earlier and keeps the dialog open regardless of closeAfterRun.
    if (closeAfterRun) accept();
}

}  // namespace kvo::lists
