/*
 * Builds and runs a family of export screens from one ExportDescriptor: optional period editors,
 * search buttons, a grid over a single query, and buttons to export the grid and open the exported
 * file. The descriptor decides which widgets exist, how dates are filled on show and how the query
 * is read. Showing the screen runs applyShow(), which takes its dates from the launcher or the
 * calendar and may read at once; later searches take them from the editors. Most reads turn those
 * dates into a PeriodRow and pass it to dmKvo's period guard along with the read, while the
 * BoundMonth form binds dates as query parameters instead.
 */
#include "reports/u_exportScreen.h"

#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmGridStyle.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportParameterScreen.h"
#include "core/screens/u_screens.h"
#include "reports/u_frmRaportNou.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kvo::reports {

namespace {

const QString kStartEmpty = QStringLiteral("Data de inceput trebuie completata...");
const QString kEndEmpty = QStringLiteral("Data de sfarsit trebuie completata...");

using kvo::screens::WaitCursor;

// The parent owns the button, so callers keep a plain pointer and never delete it. The object name
// makes it reachable through findChild().
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// The launcher's two dates (invalid when empty, or when it was never opened).
QPair<QDate, QDate> launcherDates() {
    // Without a launcher the pair holds two default QDates, which are invalid, so callers need
    // just one isValid() test for both the missing launcher and the empty date.
    auto* launcher = kvo::screens::existing<TfrmRaportNou>(QStringLiteral("frmRaportNou"));
    if (!launcher) return {};
    return {launcher->startDate(), launcher->endDate()};
}

}  // namespace

// Maps the two screen dates onto the fields of the period row according to the pattern. A field
// the pattern does not mention keeps its PeriodRow default, and an invalid start or end is passed
// on unchecked, so a caller that needs both dates must test them first.
kvo::PeriodRow periodRowFor(PeriodPattern pattern, const QDate& start, const QDate& end, const QDate& today) {
    kvo::PeriodRow row;
    // The day before the start, crossing months as needed: a start of 2024-03-01 gives 2024-02-29.
    const QDate dayBefore = start.isValid() ? start.addDays(-1) : QDate();
    switch (pattern) {
    case PeriodPattern::None: break;
    case PeriodPattern::Pair:
        row.data_incep = start;
        row.data_sf = end;
        break;
    case PeriodPattern::PairSecondEnd:
        row.data_incep = start;
        row.data_sf = end;
        row.data_sf_f = end;
        break;
    case PeriodPattern::ThreePairs:
        row = kvo::PeriodRow(kvo::PeriodDates{start, end, start, end, start, end});
        break;
    case PeriodPattern::Journal:
        // The second pair ends one day before it starts. For 2024-03-01 to 2024-03-31 the pairs
        // are 03-01/03-31, 03-01/02-29 and 03-01/03-31.
        row = kvo::PeriodRow(kvo::PeriodDates{start, end, start, dayBefore, start, end});
        break;
    case PeriodPattern::Advances:
        // The chosen period goes into the third pair alone; the first two both run from today to
        // the day before the start.
        row = kvo::PeriodRow(kvo::PeriodDates{today, dayBefore, today, dayBefore, start, end});
        break;
    case PeriodPattern::EndOnly: row.data_sf = end; break;
    }
    return row;
}

// Creates just the widgets the descriptor asks for, so the date editors, prefix editor, title and
// optional buttons may stay unset and code using them has to allow for that. No rows are read
// here; reading starts from applyShow() or a button.
ExportScreen::ExportScreen(const ExportDescriptor& descriptor, QWidget* parent) : QWidget(parent), d_(descriptor) {
    setObjectName(d_.key);
    setWindowTitle(d_.key);
    resize(1000, 650);

    auto* outer = new QVBoxLayout(this);
    if (!d_.title.isEmpty()) {
        lblTitle = label(this, QStringLiteral("Label3"), d_.title);
        QFont f = lblTitle->font();
        f.setBold(true);
        lblTitle->setFont(f);
        outer->addWidget(lblTitle);
    }

    // period, prefix and search buttons
    const bool hasEnd = d_.pattern != PeriodPattern::None || d_.search == SearchForm::BoundMonth;
    // A start editor needs the period group and a show variant other than EndOnly. Without it the
    // end label changes from DataSfarsit to PanaLa.
    const bool hasStart = hasEnd && d_.show != ShowVariant::EndOnly;
    auto* top = new QHBoxLayout();
    if (hasEnd) {
        auto* group = new QGroupBox(QStringLiteral(" Perioada dorita "), this);
        group->setObjectName(QStringLiteral("GroupBox1"));
        auto* g = new QHBoxLayout(group);
        if (hasStart) {
            g->addWidget(label(group, QStringLiteral("Label1"), QStringLiteral("DataInceput")));
            cxDateEdit1 = kvo::ReportParameterScreen::newDateEditor(group, "cxDateEdit1");
            g->addWidget(cxDateEdit1);
        }
        g->addWidget(label(group, QStringLiteral("Label2"),
                           hasStart ? QStringLiteral("DataSfarsit") : QStringLiteral("PanaLa")));
        cxDateEdit2 = kvo::ReportParameterScreen::newDateEditor(group, "cxDateEdit2");
        g->addWidget(cxDateEdit2);
        // bindPrefix(true) reads this editor without a null test, so a descriptor with
        // accountPrefix must also produce the period group around it.
        if (d_.accountPrefix) {
            g->addWidget(label(group, QStringLiteral("Label4"), QStringLiteral("ContSintetic")));
            edContSintetic = new QLineEdit(group);
            edContSintetic->setObjectName(QStringLiteral("cxTextEdit1"));
            g->addWidget(edContSintetic);
        }
        switch (d_.search) {
        case SearchForm::Plain:
        case SearchForm::Journal:
        case SearchForm::BoundMonth:
            btnCauta = button(group, d_.searchButton, QStringLiteral("Cauta"));
            g->addWidget(btnCauta);
            connect(btnCauta, &QPushButton::clicked, this, [this] { search(); });
            break;
        case SearchForm::Accounts:
            btn471 = button(group, QStringLiteral("cxButton2"), QStringLiteral("471"));
            btn472 = button(group, QStringLiteral("cxButton1"), QStringLiteral("472"));
            g->addWidget(btn471);
            g->addWidget(btn472);
            connect(btn471, &QPushButton::clicked, this, [this] { searchAccount(QStringLiteral("471")); });
            connect(btn472, &QPushButton::clicked, this, [this] { searchAccount(QStringLiteral("472")); });
            break;
        case SearchForm::None: break;
        }
        top->addWidget(group);
    }
    if (!d_.layoutName.isEmpty()) {
        btnLayout = button(this, QStringLiteral("cxButton1"), QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"));
        connect(btnLayout, &QPushButton::clicked, this, [this] { layout(); });
        top->addWidget(btnLayout);
    }
    if (d_.detailButton) {
        btnDetalii = button(this, QStringLiteral("cxButton4"), QStringLiteral("Detalii intrastat la curs NIR"));
        connect(btnDetalii, &QPushButton::clicked, this, [this] { detalii(); });
        top->addWidget(btnDetalii);
    }
    top->addStretch();
    outer->addLayout(top);

    // the grid
    kvo::db::Connection* conn = nullptr;
    // Without the data module the query gets a null connection; the screen can still be built, and
    // the period reads return false before touching the database.
    if (dmKvo) conn = d_.connection == QueryConnection::Grid ? &dmKvo->pgConnGrid : &dmKvo->pgConn;
    dsView.setConnection(conn);
    dsView.setSql(d_.sql);
    dsView.setReadOnly(d_.readOnly);
    cxGrid1 = new kvo::grid::DbGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    if (!d_.columns.isEmpty()) cxGrid1->setColumns(d_.columns);
    cxGrid1->setDataset(&dsView);
    cxGrid1->setReadOnly(d_.readOnly);
    cxGrid1->setFilterRowVisible(d_.filterRow);
    cxGrid1->setFooterVisible(d_.footer);
    if (!d_.sums.isEmpty()) {
        cxGrid1->setFooterSummaries(d_.sums);
        // Group rows reuse the footer's list of sums, so groupSums has no effect when sums is
        // empty.
        if (d_.groupSums) cxGrid1->setGroupSummaries(d_.sums);
    }
    for (const auto& c : d_.captions) cxGrid1->setColumnCaption(c.first, c.second);
    if (!d_.gridHint.isEmpty()) cxGrid1->setToolTip(d_.gridHint);
    outer->addWidget(cxGrid1, 1);

    // export and open
    auto* bottom = new QHBoxLayout();
    btnExport = button(this, QStringLiteral("cxButton3"), d_.exportCaption);
    btnDeschide = button(this, QStringLiteral("cxButton5"), QStringLiteral("&Deschide"));
    connect(btnExport, &QPushButton::clicked, this, [this] { exportGrid(); });
    connect(btnDeschide, &QPushButton::clicked, this, [this] { deschide(); });
    bottom->addWidget(btnExport);
    bottom->addWidget(btnDeschide);
    bottom->addWidget(label(this, QStringLiteral("Label5"), QStringLiteral("Ultimul fisier exportat:")));
    lblExportString = label(this, QStringLiteral("lblExportString"), d_.initialFileLabel);
    bottom->addWidget(lblExportString, 1);
    outer->addLayout(bottom);

    if (d_.close == CloseRule::OnCreate) dsView.close();
    kvo::screens::translateOnActivate(this);
}

// The grid is a child widget, deleted by the QWidget base destructor after this class's own
// members are gone. Detaching it first keeps it from pointing at a destroyed dsView.
ExportScreen::~ExportScreen() {
    cxGrid1->setDataset(nullptr);
    dsView.close();
}

// Returns an invalid date when the screen has no start editor, which callers treat like an empty
// one.
QDate ExportScreen::startDate() const {
    return cxDateEdit1 ? kvo::ReportParameterScreen::dateOf(cxDateEdit1) : QDate();
}

QDate ExportScreen::endDate() const {
    return cxDateEdit2 ? kvo::ReportParameterScreen::dateOf(cxDateEdit2) : QDate();
}

// A date whose editor does not exist is dropped silently, so callers can pass both dates whatever
// the layout.
void ExportScreen::setPeriod(const QDate& start, const QDate& end) {
    if (cxDateEdit1) kvo::ReportParameterScreen::setDateOf(cxDateEdit1, start);
    if (cxDateEdit2) kvo::ReportParameterScreen::setDateOf(cxDateEdit2, end);
}

kvo::db::Connection* ExportScreen::connection() const { return dsView.connection(); }

void ExportScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the dates the user typed and avoids running the query again.
    if (!event->spontaneous()) applyShow();
}

void ExportScreen::closeEvent(QCloseEvent* event) {
    // Closing a window does not by itself destroy the widget, so this rule drops the rows at once;
    // under the other rules they stay until the destructor closes the query.
    if (d_.close == CloseRule::OnExit) dsView.close();
    QWidget::closeEvent(event);
}

void ExportScreen::applyShow() {
    const auto launcher = launcherDates();
    const QDate today = QDate::currentDate();
    switch (d_.show) {
    case ShowVariant::Copy: setPeriod(launcher.first, launcher.second); break;
    case ShowVariant::CurrentMonth: {
        const QDate first(today.year(), today.month(), 1);
        // Last day of the month by way of the next month's first: on 2024-02-10 this gives
        // 2024-02-01 to 2024-02-29.
        setPeriod(first, first.addMonths(1).addDays(-1));
        break;
    }
    case ShowVariant::CopyWithDefaults:
        // Each date falls back separately, so a launcher with just an end date gives 2018-01-01 up
        // to that end.
        setPeriod(launcher.first.isValid() ? launcher.first : QDate(2018, 1, 1),
                  launcher.second.isValid() ? launcher.second : today);
        break;
    case ShowVariant::EndOnly: setPeriod(QDate(), launcher.second); break;
    case ShowVariant::CopyAndOpen:
        setPeriod(launcher.first, launcher.second);
        if (d_.accountPrefix) {
            // No prefix yet: the parameter is null and selects nothing
            // until the first search; an open query keeps its rows.
            if (dsView.isActive()) return;
            bindPrefix(false);
            // The empty row carries no dates; they are not needed, as the null prefix selects
            // nothing for any period.
            readWithPeriod(kvo::PeriodRow(), [this] { dsView.open(); });
        } else {
            // The rows of the dates shown, not of whatever period the row
            // last held.
            search();
        }
        break;
    case ShowVariant::Reopen: {
        // The screen writes no period: data_list stays as it is. It reads
        // for the launcher's period (an empty launcher date leaves that
        // field as the row holds it), set for its own transaction only.
        kvo::PeriodRow row;
        if (launcher.first.isValid()) row.data_incep = launcher.first;
        if (launcher.second.isValid()) row.data_sf = launcher.second;
        readInOwnTransaction(row);
        break;
    }
    case ShowVariant::Preset: break;
    }
}

// Binds the typed text followed by a percent sign: "47" becomes "47%", and an empty editor becomes
// "%" rather than null. Null is bound only when assigned is false, which leaves the editor unread.
void ExportScreen::bindPrefix(bool assigned) {
    if (!d_.accountPrefix) return;
    dsView.setParam(QStringLiteral("pContS"),
                    assigned ? kvo::db::Value(edContSintetic->text() + QLatin1Char('%')) : kvo::db::Value::null());
}

// Hands the row and the read callback to the guard in one call, so the read belongs to the period
// just written. Returns false without a message when there is no connection; on a database error
// it closes the query, so no stale rows remain, and shows the error. Callers close the query or
// check that it is inactive beforehand, because the callbacks just open it.
bool ExportScreen::readWithPeriod(const kvo::PeriodRow& row, const std::function<void()>& read) {
    if (!dmKvo || !connection()) return false;
    WaitCursor wait;
    try {
        dmKvo->periodGuard().writeAndRead(*connection(), row, read);
    } catch (const kvo::db::DbError& e) {
        dsView.close();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return false;
    }
    return true;
}

bool ExportScreen::readInOwnTransaction(const kvo::PeriodRow& row) {
    kvo::db::Connection* conn = connection();
    if (!dmKvo || !conn) return false;
    WaitCursor wait;
    // If the caller already has a transaction open, this method joins it and leaves both commit
    // and rollback to that caller.
    const bool own = !conn->inTransaction();
    try {
        if (own) conn->begin();
        dmKvo->periodGuard().write(*conn, row);  // inside a transaction: for it alone
        // Closing first forces the query to run again under the row just written, and opening
        // before the commit keeps the read inside the same transaction.
        dsView.close();
        dsView.open();
        if (own) conn->commit();
    } catch (const kvo::db::DbError& e) {
        // The state is tested again because the error may have come from begin() itself, leaving
        // nothing to roll back.
        if (own && conn->inTransaction()) conn->rollback();
        dsView.close();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return false;
    }
    return true;
}

bool ExportScreen::search() {
    if (d_.search == SearchForm::BoundMonth) {
        const QDate start = startDate();
        if (!start.isValid()) {
            kvo::screens::showMessage(kStartEmpty);
            return false;
        }
        // The start date alone picks the month and the end editor is overwritten: 2024-02-15
        // searches 2024-02-01 to 2024-02-29. The dates reach the query as parameters, and no
        // period row is written on this path.
        const QDate first(start.year(), start.month(), 1);
        const QDate last = first.addMonths(1).addDays(-1);
        setPeriod(first, last);
        dsView.setParam(QStringLiteral("pDataIncep"), first);
        dsView.setParam(QStringLiteral("pDataSf"), last);
        WaitCursor wait;
        try {
            if (dsView.isActive())
                dsView.refresh();
            else
                dsView.open();
        } catch (const kvo::db::DbError& e) {
            dsView.close();
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
            return false;
        }
        return true;
    }
    // Empty dates are refused just for Journal descriptors that ask for the check; other forms
    // carry on with invalid dates.
    if (d_.search == SearchForm::Journal && d_.emptyDateCheck) {
        if (!startDate().isValid()) {
            kvo::screens::showMessage(kStartEmpty);
            return false;
        }
        if (!endDate().isValid()) {
            kvo::screens::showMessage(kEndEmpty);
            return false;
        }
    }
    const QDate start = startDate();
    const QDate end = endDate();
    // Closed before the new parameter and period are set, so the old rows are gone even if the
    // read then fails.
    dsView.close();
    bindPrefix(true);
    // the research members read the work tables the launcher filled for
    // its own dates: the search does not fill them again
    return readWithPeriod(periodRowFor(d_.pattern, start, end), [&] { dsView.open(); });
}

// Reads one account up to the end date. The start is passed as an invalid date because the EndOnly
// pattern ignores it.
bool ExportScreen::searchAccount(const QString& account) {
    dsView.close();
    dsView.setParam(QStringLiteral("pCont"), account);
    return readWithPeriod(periodRowFor(PeriodPattern::EndOnly, QDate(), endDate()), [this] { dsView.open(); });
}

void ExportScreen::exportGrid() {
    const QString written = Tfrm_Export_Grid::run(cxGrid1);
    // An empty result leaves the label on the previous file. The label's text is also what
    // deschide() opens, so nothing but a file name should be put there.
    if (!written.isEmpty()) lblExportString->setText(written);
}

void ExportScreen::deschide() {
    kvo::DeschideOptions options;
    options.correctedNoProgramText = d_.correctedShellText;
    kvo::Deschide(lblExportString->text(), options);
}

void ExportScreen::layout() {
    if (!d_.layoutName.isEmpty()) TfrmGridStyle::showFor(cxGrid1, d_.layoutName);
}

void ExportScreen::detalii() {
    if (!kvo::screens::isRegistered(QStringLiteral("frmDeclIntrastat"))) return;
    QObject* detail = kvo::screens::instance(QStringLiteral("frmDeclIntrastat"));
    if (!detail) return;
    // Editors are matched by object name on both screens, so renaming one stops its date from
    // being copied without any error. The copy is made before the detail screen is opened.
    for (const char* name : {"cxDateEdit1", "cxDateEdit2"}) {
        auto* mine = findChild<QDateEdit*>(QString::fromLatin1(name));
        auto* theirs = detail->findChild<QDateEdit*>(QString::fromLatin1(name));
        if (mine && theirs) theirs->setDate(mine->date());
    }
    kvo::screens::open(QStringLiteral("frmDeclIntrastat"));
}

}  // namespace kvo::reports
