/*
 * Drives the whole launcher from one value, the r_java_service code of the current catalogue row,
 * which selects the layout, the print plan, the Excel targets and the XML journal. Showing the
 * window loads the rows for paramAplicatie, and each scroll of that dataset clears and rebuilds
 * the period edits and filter boxes. The action buttons later read those same widgets, so layout
 * and actions share no other record of what the operator chose. Print works on conKvo and the
 * report service, while the research run of ExportExcel and the journals of ExportXML use pgConn,
 * all under the data module's period guard.
 */
#include "reports/u_frmRaportNou.h"

#include "ui_u_frmRaportNou.h"

#include "core/procedures/u_DatasetToXML.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_filterDialogs.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_reportParameterScreen.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/net/errors.h"
#include "platform/os/folders.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <stdexcept>

using namespace kvo::raportnou;

namespace {

// ---- SQL texts
const QStringList kSqlRaport_jr = {
    QStringLiteral("select *"),
    QStringLiteral("from raport_jr "),
    QStringLiteral("where aplicatie = :paramAplicatie "),
    QStringLiteral("order by den_raport"),
};
// Both parameters are bound by runResearch, and either can be null when its edit is empty.
const QString kSqlResearch = QStringLiteral("SELECT o_ovelt_balanta_cercetare(:pdataincep, :pdatasf)");

// ExportXML takes only this exact text from DatasetToXML as success. A different wording there
// would turn a finished export into a warning.
const QString kXmlDone = QStringLiteral("Tabela convertita XML.");

using kvo::screens::WaitCursor;

// An empty edit holds the program's one empty date (that of every report
// parameter screen, which the export screens read too) as its minimum,
// shown as a blank.
void setEditDate(QDateEdit* e, const QDate& d) { kvo::ReportParameterScreen::setDateOf(e, d); }

QDate editDate(const QDateEdit* e) { return kvo::ReportParameterScreen::dateOf(e); }

void prepareDateEdit(QDateEdit* e) {
    // The empty date goes in first and is then read back as the minimum, because Qt shows the
    // special text only while the date equals the minimum.
    setEditDate(e, QDate());
    e->setMinimumDate(e->date());
    // A single space is needed: Qt treats an empty special text as none at all and would show the
    // minimum date itself.
    e->setSpecialValueText(QStringLiteral(" "));
}

// Requeries an open dataset, opens a closed one.
void refreshOrOpen(kvo::db::Query& q) {
    if (q.isActive())
        q.refresh();
    else
        q.open();
}

// An empty edit arrives as an invalid QDate and is sent as SQL null, so the placeholder date never
// reaches the database.
kvo::db::Value dateValue(const QDate& d) { return d.isValid() ? kvo::db::Value(d) : kvo::db::Value::null(); }

}  // namespace

// "Liste Noi": the launcher lists the rows of "Mijloace Fixe", the menu goes
// to the back.
static void openFromMenu(TfrmRaportNou& f) {
    // loadCatalogue binds this value as the query parameter during the show, so it has to be set
    // before that.
    f.paramAplicatie = QStringLiteral("Mijloace Fixe");
    if (auto* menu = kvo::screens::existing<QWidget>(QStringLiteral("frmMenuTavur"))) menu->lower();
}

KVO_REGISTER_SCREEN(TfrmRaportNou, frmRaportNou, kvo::screens::Mode::Modeless, {"Liste Noi"}, openFromMenu);

// Nothing is opened here: the rows are loaded at the first show. That is why the scroll handler
// can be installed before the edits and choosers it works on exist.
TfrmRaportNou::TfrmRaportNou(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmRaportNou) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmRaportNou"));

    // Without a data module the window is still built, with a null connection, and Print and
    // ExportXML then return early. The destroyed handler below has no receiver object, so it can
    // outlive this window; the QPointer is null by then and the delete does nothing.
    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConn : nullptr;
    // The launcher lives as long as the data module whose connection its
    // datasets use: a later start-up in the same process makes a new one.
    if (dmKvo)
        connect(dmKvo, &QObject::destroyed, [self = QPointer<TfrmRaportNou>(this)] { delete self.data(); });
    dsRaport_jr.setConnection(conn);
    dsRaport_jr.setSql(kSqlRaport_jr);
    // the operator may correct a caption, class or retirement in place
    dsRaport_jr.setUpdateTable(QStringLiteral("raport_jr"));
    // The pair identifies the row that an in-place edit is written to. Both columns are hidden and
    // read-only in the grid, so the key cannot be changed there.
    dsRaport_jr.setKeyFields({QStringLiteral("raport"), QStringLiteral("aplicatie")});
    dsRaport_jr.onAfterScroll = [this](kvo::db::Query&) { applyLayout(); };
    for (const XmlJournal* j : {xmlJournalFor(QStringLiteral("rFZJurnalCumpPL")),
                                xmlJournalFor(QStringLiteral("rFZJurnalCumpPLCercetare"))}) {
        // Both codes must be in the journal table, since j is dereferenced at once. ExportXML
        // picks its dataset with the same test, so the two choices have to stay in step.
        kvo::db::Query& q = j->code == QLatin1String("rFZJurnalCumpPL") ? dsExport_view_jurnal_cump2007
                                                                         : dsExport_view_jurnal_cump_plati_cercetare;
        q.setConnection(conn);
        q.setSql(j->sql);
    }

    using kvo::grid::GridColumn;
    kvo::grid::DbGrid* grid = ui_->cxGrid1;
    GridColumn aplicatie("aplicatie"), raport("raport");
    aplicatie.visible = false;
    raport.visible = false;
    // Caption, class and discontinued stay editable. r_java_service is read-only because a changed
    // code would select another layout and another report.
    grid->setColumns({
        GridColumn("den_raport").withWidth(380),
        GridColumn("clasa"),
        GridColumn("discontinued"),
        GridColumn("r_java_service").withWidth(300).asReadOnly(),
        aplicatie.asReadOnly(),
        raport.asReadOnly(),
    });
    grid->setReadOnly(false);
    grid->setDataset(&dsRaport_jr);
    grid->setFilterRowVisible(true);
    using B = kvo::grid::DbNavigator;
    grid->navigator()->setVisibleButtons(B::Navigation | B::Refresh);
    grid->setNavigatorVisible(true);

    cxDateEdit1 = ui_->cxDateEdit1;
    cxDateEdit2 = ui_->cxDateEdit2;
    prepareDateEdit(cxDateEdit1);
    prepareDateEdit(cxDateEdit2);

    // The pairs are appended in the order of choosers(), and the lookups below match entry i of
    // one list with entry i of the other. Adding or sorting widgets elsewhere would break that
    // match.
    for (const ChooserDef& def : choosers()) {
        ChooserWidgets w;
        w.button = new QPushButton(def.buttonCaption, ui_->GroupBox2);
        w.button->setObjectName(def.buttonObject);
        // All choosers start on top of each other in row 1; they are hidden until puneButon moves
        // the needed ones to their rows.
        w.button->setGeometry(chooserButtonLeft(), chooserButtonTop(1), 120, 23);
        w.box = new QLineEdit(ui_->GroupBox2);
        w.box->setObjectName(def.boxObject);
        w.box->setToolTip(def.hint);
        w.box->setPlaceholderText(def.hint);
        w.box->setGeometry(chooserBoxLeft(), chooserBoxTop(1), 250, 21);
        // The id is captured by value, because the loop's locals are gone when the button is
        // clicked.
        const Chooser id = def.id;
        connect(w.button, &QPushButton::clicked, this, [this, id] { chooseFilter(id); });
        chooserWidgets_.append(w);
    }

    connect(ui_->btnLunaCurenta, &QPushButton::clicked, this, [this] { lunaCurenta(); });
    connect(ui_->btnLunaAnterioara, &QPushButton::clicked, this, [this] { lunaAnterioara(); });
    connect(ui_->btnDouaLuni, &QPushButton::clicked, this, [this] { douaLuniInUrma(); });
    connect(ui_->btnPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(ui_->btnExportExcel, &QPushButton::clicked, this, [this] { ExportExcel(); });
    connect(ui_->btnExportXML, &QPushButton::clicked, this, [this] { ExportXML(); });

    // Has to follow the creation of the edits and choosers, since it clears and hides them all.
    resetLayout();
    kvo::screens::translateOnActivate(this);
}

TfrmRaportNou::~TfrmRaportNou() {
    // Cleared first, so that no scroll during the teardown can run applyLayout on a half-destroyed
    // window.
    dsRaport_jr.onAfterScroll = nullptr;
    // The dataset members are destroyed before the QWidget base deletes its child widgets, so the
    // grid outlives them. Detaching it here keeps it from holding a pointer to a dead dataset.
    ui_->cxGrid1->setDataset(nullptr);
    dsRaport_jr.close();
    dsExport_view_jurnal_cump2007.close();
    dsExport_view_jurnal_cump_plati_cercetare.close();
    delete ui_;
}

kvo::grid::DbGrid* TfrmRaportNou::grid() const { return ui_->cxGrid1; }
QString TfrmRaportNou::labelText() const { return ui_->Label1->text(); }

// ---------------------------------------------------------------- show

void TfrmRaportNou::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the dates and filters already entered.
    if (!event->spontaneous()) loadCatalogue();
}

void TfrmRaportNou::loadCatalogue() {
    ui_->Label1->setText(QStringLiteral("  ") + paramAplicatie + QStringLiteral("  "));
    dsRaport_jr.setParam(QStringLiteral("paramAplicatie"), paramAplicatie);
    try {
        refreshOrOpen(dsRaport_jr);
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    }
    // Also runs after a failed query, so the controls match whatever row is current; a closed
    // dataset gives an empty code.
    applyLayout();
}

QString TfrmRaportNou::currentCode() const {
    auto& q = const_cast<kvo::db::Query&>(dsRaport_jr);
    if (!q.isActive() || q.isEmpty()) return {};
    return q.field(QStringLiteral("r_java_service")).asString();
}

// ---------------------------------------------------------------- period

QDate TfrmRaportNou::startDate() const { return editDate(cxDateEdit1); }
QDate TfrmRaportNou::endDate() const { return editDate(cxDateEdit2); }
void TfrmRaportNou::setStartDate(const QDate& d) { setEditDate(cxDateEdit1, d); }
void TfrmRaportNou::setEndDate(const QDate& d) { setEditDate(cxDateEdit2, d); }
// isHidden reads the widget's own flag, so the answer is right even while the launcher itself is
// not on screen; isVisible would be false then.
bool TfrmRaportNou::startShown() const { return !cxDateEdit1->isHidden(); }
bool TfrmRaportNou::endShown() const { return !cxDateEdit2->isHidden(); }
bool TfrmRaportNou::periodButtonsShown() const { return !ui_->btnLunaCurenta->isHidden(); }

void TfrmRaportNou::setMonth(const QDate& anyDay) {
    // Going to the first of the next month and back one day gives the right month end: 15 February
    // 2024 gives 1 February, then 1 March, then 29 February.
    const QDate first(anyDay.year(), anyDay.month(), 1);
    setStartDate(first);
    setEndDate(first.addMonths(1).addDays(-1));
}

void TfrmRaportNou::lunaCurenta(const QDate& today) { setMonth(today); }
// addMonths cuts the day to the length of the target month, so 31 March still lands in February
// and not back in March.
void TfrmRaportNou::lunaAnterioara(const QDate& today) { setMonth(today.addMonths(-1)); }
void TfrmRaportNou::douaLuniInUrma(const QDate& today) { setMonth(today.addMonths(-2)); }

// ---------------------------------------------------------------- layout

void TfrmRaportNou::resetLayout() {
    setStartDate(QDate());
    setEndDate(QDate());
    for (QWidget* w : {static_cast<QWidget*>(cxDateEdit1), static_cast<QWidget*>(cxDateEdit2),
                       static_cast<QWidget*>(ui_->lblDataInceput), static_cast<QWidget*>(ui_->lblDataSfarsit)})
        w->setHidden(true);
    for (const ChooserWidgets& w : chooserWidgets_) {
        w.button->setHidden(true);
        // Print collects the text of every box, hidden ones too, so an old filter has to be
        // removed here and not just hidden.
        w.box->clear();
        w.box->setHidden(true);
    }
    for (QPushButton* b : {ui_->btnLunaCurenta, ui_->btnLunaAnterioara, ui_->btnDouaLuni}) b->setHidden(false);
}

void TfrmRaportNou::applyLayout() {
    resetLayout();
    const auto layout = layoutFor(currentCode());
    // A code without a layout keeps the reset state: no edits, no choosers, period buttons shown.
    if (!layout) return;
    // Both shows the two edits, None shows neither, and any other value shows the end date alone.
    const bool start = layout->period == PeriodEdits::Both;
    const bool end = layout->period != PeriodEdits::None;
    cxDateEdit1->setHidden(!start);
    ui_->lblDataInceput->setHidden(!start);
    cxDateEdit2->setHidden(!end);
    ui_->lblDataSfarsit->setHidden(!end);
    // Must come after the reset, which empties both edits.
    if (layout->presetToday) {
        setStartDate(QDate::currentDate());
        setEndDate(QDate::currentDate());
    }
    for (QPushButton* b : {ui_->btnLunaCurenta, ui_->btnLunaAnterioara, ui_->btnDouaLuni})
        b->setHidden(!layout->periodButtons);
    for (const Placement& p : layout->choosers) puneButon(chooser(p.chooser).name, p.row);
}

bool TfrmRaportNou::puneButon(const QString& numeButon, int carePozitie) {
    for (qsizetype i = 0; i < chooserWidgets_.size(); ++i) {
        // A name that matches no chooser moves and shows nothing.
        if (choosers().at(i).name != numeButon) continue;
        const ChooserWidgets& w = chooserWidgets_.at(i);
        w.button->move(chooserButtonLeft(), chooserButtonTop(carePozitie));
        w.box->move(chooserBoxLeft(), chooserBoxTop(carePozitie));
        w.button->setHidden(false);
        w.box->setHidden(false);
    }
    return false;
}

// Returns null for an id without widgets. Print and chooseFilter use the box lookup unchecked,
// which holds because the constructor builds a pair for every entry of choosers().
QPushButton* TfrmRaportNou::chooserButton(Chooser id) const {
    for (qsizetype i = 0; i < chooserWidgets_.size(); ++i)
        if (choosers().at(i).id == id) return chooserWidgets_.at(i).button;
    return nullptr;
}

QLineEdit* TfrmRaportNou::chooserBox(Chooser id) const {
    for (qsizetype i = 0; i < chooserWidgets_.size(); ++i)
        if (choosers().at(i).id == id) return chooserWidgets_.at(i).box;
    return nullptr;
}

void TfrmRaportNou::chooseFilter(Chooser id) {
    const ChooserDef& def = chooser(id);
    // The optional separates a cancelled dialog from an accepted empty list: the first leaves the
    // box alone, the second clears it.
    std::optional<QString> result;
    try {
        result = kvo::runFilterDialog(def.dialogKey);
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
        return;
    }
    // Only "OK" hands a list back; any other close leaves the box as it was.
    if (result) chooserBox(id)->setText(*result);
}

// ---------------------------------------------------------------- Print

void TfrmRaportNou::runResearch(kvo::db::Connection& conn, const QDate& start, const QDate& end) {
    // The returned value is ignored; the call is made for its effect on the research tables. A
    // database error passes to the caller, which shows it.
    conn.scalar(kSqlResearch, kvo::db::Params{{QStringLiteral("pdataincep"), dateValue(start)},
                                              {QStringLiteral("pdatasf"), dateValue(end)}});
}

void TfrmRaportNou::Print() {
    TfrmProcedures* proc = frmProcedures();
    PrintInput in;
    in.code = currentCode();
    in.start = startDate();
    in.end = endDate();
    in.startVisible = startShown();
    in.endVisible = endShown();
    in.today = QDate::currentDate();
    for (const ChooserDef& def : choosers()) in.boxes.insert(def.id, chooserBox(def.id)->text());
    // The plan is made before any database work, so a refused print leaves the shared period row
    // untouched.
    const PrintPlan plan = planPrint(in);
    if (plan.kind == PrintPlan::Kind::Message) {
        kvo::screens::showMessage(plan.message, kvo::MessageKind::Warning);
        return;
    }
    if (plan.kind == PrintPlan::Kind::Nothing || !dmKvo || !proc) return;

    const QString code = in.code;
    QString result;
    try {
        WaitCursor wait;
        // The service reads data_list (and the research tables) through its
        // own connection: what we write stays ours until it has answered.
        // The period-data call writes its six dates under the same lock of
        // the same session.
        kvo::db::Connection& conn = dmKvo->conKvo;
        // The lambda fills result by reference, and the guard keeps the period in place until the
        // service call inside has returned.
        dmKvo->periodGuard().writeForService(conn, plan.periodRow, [&] {
            // Has to precede the service call, which reads the tables this fills.
            if (plan.research) runResearch(conn, in.start, in.end);
            if (plan.call == CallKind::PeriodData) {
                const auto& d = plan.dates;
                result = proc->printRaportDataList(d[0], d[1], d[2], d[3], d[4], d[5], QStringLiteral("Lei"), 1.0,
                                                   QString(), plan.where, code, code, QStringLiteral("Open"), 1);
            } else {
                result = proc->printRaportDoiParam(plan.title, plan.where, code, code, QStringLiteral("Open"), 1);
            }
        });
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
        return;
    } catch (const kvo::net::NetError& e) {
        showError(e.message());
        return;
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // An empty answer ends without a message; any other text from the service is shown as a
    // warning.
    if (!result.isEmpty()) kvo::screens::showMessage(result, kvo::MessageKind::Warning);
}

// ---------------------------------------------------------------- ExportExcel

void TfrmRaportNou::ExportExcel() {
    const QString code = currentCode();
    for (const ExportTarget& target : exportTargets()) {
        // The loop does not stop at the first match: a code listed in several targets opens each
        // of them in table order, until a database error ends the run.
        if (!target.codes.contains(code)) continue;
        try {
            // Screens of later parts of the program: nothing until they are registered.
            if (kvo::screens::isRegistered(target.screenKey)) {
                QObject* screen = kvo::screens::instance(target.screenKey);
                // The dates are copied before the screen is opened, so it starts with the
                // launcher's period. An edit the screen does not have is skipped.
                if (target.extra == ExportExtra::IntrastatDatesBefore && screen) {
                    // an empty launcher date empties the screen's edit (its
                    // previous month never stays behind to be searched)
                    if (auto* e = screen->findChild<QDateEdit*>(QStringLiteral("cxDateEdit1")))
                        setEditDate(e, startDate());
                    if (auto* e = screen->findChild<QDateEdit*>(QStringLiteral("cxDateEdit2")))
                        setEditDate(e, endDate());
                }
                kvo::screens::open(target.screenKey);
            }
            // Does not depend on the screen being registered, and starts only after the open call
            // above has returned.
            if (target.extra == ExportExtra::ResearchAfter && dmKvo) {
                WaitCursor wait;
                // One research run at a time: the tables are shared.
                dmKvo->periodGuard().writeAndRead(dmKvo->pgConn, kvo::PeriodRow(),
                                                  [&] { runResearch(dmKvo->pgConn, startDate(), endDate()); });
            }
        } catch (const kvo::db::DbError& e) {
            showError(e.message());
            return;
        }
    }
}

// ---------------------------------------------------------------- ExportXML

void TfrmRaportNou::ExportXML() {
    const XmlJournal* journal = xmlJournalFor(currentCode());
    // Codes without an XML journal end here silently.
    if (!journal || !dmKvo) return;
    kvo::db::Query& ds = journal->code == QLatin1String("rFZJurnalCumpPL") ? dsExport_view_jurnal_cump2007
                                                                          : dsExport_view_jurnal_cump_plati_cercetare;
    kvo::PeriodRow row;
    row.data_incep = startDate();
    row.data_sf = endDate();
    try {
        WaitCursor wait;
        // The journal is read with the period just written, before anyone else writes another.
        dmKvo->periodGuard().writeAndRead(dmKvo->pgConn, row, [&] { refreshOrOpen(ds); });
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
        return;
    }

    // The file dialog comes after the guard has been released, so an operator who leaves it open
    // does not block the shared period row.
    const QString folder = kvo::os::mapWindowsPath(QDir::currentPath() + QLatin1Char('\\') + journal->folder);
    QString file = kvo::proc::saveFileName(this, QString(), QDir(folder).filePath(journal->fileName),
                                                 QStringLiteral("xml (*.xml)"));
    // Cancelling leaves the dataset open; the next export then refreshes it with the new period.
    if (file.isEmpty()) return;
    // Only a name without any suffix is extended: "jurnal" becomes "jurnal.xml", while
    // "jurnal.txt" stays as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xml");  // the default extension
    QString status;
    try {
        status = DatasetToXML(&ds, file);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    if (status != kXmlDone) {
        kvo::screens::showMessage(status, kvo::MessageKind::Warning);
        return;
    }
    // Reached only after a successful write, so the next export opens the journal afresh.
    ds.close();
    kvo::screens::showMessage(QStringLiteral("Fisierul se gaseste in ") + file);
}

void TfrmRaportNou::showError(const QString& text) { kvo::screens::showMessage(text, kvo::MessageKind::Error); }
