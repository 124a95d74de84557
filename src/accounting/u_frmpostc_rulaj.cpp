/*
 * Rebuilds the post-calculation table for one month and shows its rows. A run locks the table,
 * empties it, fills it again from view_postc_rulaj_det and reopens the datasets through a callback
 * inside the same guarded operation. The grid's query is opened by a run or by the error check,
 * not by showing the window. From a clicked row the user reaches the document editor or the asset
 * editor, and another button leads to the error list.
 */
#include "accounting/u_frmpostc_rulaj.h"

#include "core/screens/u_busyBar.h"
#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmGridStyle.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "accounting/u_frmPostc_erori.h"
#include "accounting/u_frmPostc_modif.h"
#include "core/data/u_globals.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_view.h"
#include "ui_u_frmpostc_rulaj.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QPushButton>

KVO_REGISTER_SCREEN(Tfrmpostc_rulaj, frmpostc_rulaj, kvo::screens::Mode::Modeless);

namespace {

using kvo::db::Query;
using kvo::grid::DbGrid;
using kvo::grid::GridColumn;
using kvo::grid::SummaryKind;

// ---------------------------------------------------------------- SQL texts

const QString kSqlDataList = QStringLiteral("select * from data_list_curent");
// chr(45) is the hyphen, so an nr_obiect of A-12 gives A and 12. Without a hyphen the second part
// is an empty string, and in A-12-3 the third part appears in neither column.
const QString kSqlRulaj = QStringLiteral(
    "select postcalcul_rulaj.*, split_part(postcalcul_rulaj.nr_obiect, chr(45), 1) as nr_obiect_1,"
    " split_part(postcalcul_rulaj.nr_obiect, chr(45), 2) as nr_obiect_2 from postcalcul_rulaj");
// Regenerations wait for each other; readers of the table are not blocked.
const QString kSqlLock = QStringLiteral("lock table postcalcul_rulaj in exclusive mode");
// There is no condition: the table holds one regeneration at a time, and each run replaces all of
// it.
const QString kSqlDelete = QStringLiteral("delete from postcalcul_rulaj");
// No column list is given, so values are matched by position. The view must return its columns in
// the order of the table, and a change to one needs the same change in the other.
const QString kSqlInsert = QStringLiteral("insert into postcalcul_rulaj (select * from view_postc_rulaj_det)");

const QString kMsgNegenerat = QStringLiteral("Postcalculul nu a fost generat!");
const QString kGridLayout = QStringLiteral("postcalcul");
const QString kSumFormat = QStringLiteral(",0.00;-,0.00");
// The number is the same colour with blue in the highest byte: 64 * 65536 + 128 * 256 + 255 =
// 4227327.
const QColor kBarColor(255, 128, 64);  // 4227327

// nr_obiect_1 and nr_obiect_2 are not table columns but the two parts computed in kSqlRulaj.
const char* const kRulajColumns[] = {
    "chelt_ven", "com_int", "loc", "gr_chelt_ven_postc", "tip_obiect_urm_chelt", "valoare_lei", "partener",
    "data_doc", "tip_doc", "nr_doc", "data_inchid_comanda", "scv", "conts", "conta", "conts_gest", "conta_gest",
    "emitent", "articol", "explicatie", "magazie_sursa", "da_nu_regie", "activitate", "da_nu_chelt_postc",
    "gr_chelt_ven_postc_sup", "eu_punct_lucru", "data_sf", "data_incep", "valoare_lei_totala", "scv_det",
    "coef_ore", "ore", "com_int_sup", "nr_inv", "detaliu_articol", "nr_obiect", "nr_obiect_1", "nr_obiect_2",
    "da_nu_in_postcalcul"};
template <size_t N>
QList<GridColumn> columnsOf(const char* const (&names)[N]) {
    QList<GridColumn> out;
    for (const char* n : names) out << GridColumn(QString::fromLatin1(n), QString::fromLatin1(n));
    return out;
}

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

}  // namespace

// ---------------------------------------------------------------- regeneration

namespace kvo::accounting {

// Widens a day to its whole month: 15 February 2024 gives 1 February, and 1 March less one day
// gives 29 February. Going through the next month avoids any table of month lengths. An invalid
// day gives two invalid dates.
kvo::PeriodRow postcalculMonth(const QDate& day) {
    kvo::PeriodRow r;
    if (!day.isValid()) {
        r.data_incep = QDate();
        r.data_sf = QDate();
        return r;
    }
    const QDate first(day.year(), day.month(), 1);
    r.data_incep = first;
    r.data_sf = first.addMonths(1).addDays(-1);
    return r;
}

// Needs dmKvo to exist, as its period guard runs the whole block. The order matters: lock, delete,
// insert, then the caller's read. Errors are not handled here but passed on to the caller.
void regeneratePostcalcul(kvo::db::Connection& conn, const kvo::PeriodRow& period,
                          const std::function<void()>& read) {
    dmKvo->periodGuard().writeAndRead(conn, period, [&] {
        // another operator's regeneration holds the table: waited for as
        // long as the guard waits, then refused (its rows are not ours to
        // replace half-way); the busy bar paints meanwhile
        const QString lockTimeout = conn.scalar(QStringLiteral("select current_setting('lock_timeout')")).toString();
        // The third argument, true, limits the setting to the current transaction. A lock_timeout
        // of 0 would mean waiting without end in PostgreSQL, hence the minimum of 1: a wait of
        // 5000 is sent as 5000ms and a wait of 0 as 1ms.
        conn.exec(QStringLiteral("select set_config('lock_timeout', :t, true)"),
                  {{QStringLiteral("t"), QString::number(qMax(1, dmKvo->periodGuard().waitMs())) + QStringLiteral("ms")}});
        try {
            conn.execAsync(kSqlLock);
        } catch (const kvo::db::DbError& e) {
            // 55P03 is PostgreSQL's code for a lock that could not be obtained, here because the
            // timeout ran out. It becomes the busy error, while other failures go on unchanged.
            if (e.sqlState() == QLatin1String("55P03")) throw kvo::PeriodBusyError();
            throw;
        }
        // The earlier limit returns once the lock is held, so the delete, the insert and the
        // caller's read do not run under the guard's wait time.
        conn.exec(QStringLiteral("select set_config('lock_timeout', :t, true)"), {{QStringLiteral("t"), lockTimeout}});
        // the long statements keep the event loop turning (the busy bar paints)
        conn.execAsync(kSqlDelete);
        conn.execAsync(kSqlInsert);
        // Runs before the block ends, so the caller reads the rows just inserted. An empty
        // function is allowed and skips the read.
        if (read) read();
    });
}

}  // namespace kvo::accounting

// ---------------------------------------------------------------- run screen

QString Tfrmpostc_rulaj::rulajSql() { return kSqlRulaj; }

Tfrmpostc_rulaj::Tfrmpostc_rulaj(QWidget* parent) : QWidget(parent), ui_(new Ui::Tfrmpostc_rulaj) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConnGrid : nullptr;
    dsdata_list.setConnection(conn);
    dsdata_list.setSql(kSqlDataList);
    dsdata_list.setReadOnly(true);
    dspostcalcul_rulaj.setConnection(conn);
    dspostcalcul_rulaj.setSql(kSqlRulaj);
    dspostcalcul_rulaj.setReadOnly(true);

    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmPostc_rulaj"));
    DateTimePicker2 = ui_->DateTimePicker2;
    DateTimePicker2->setMinimumDate(QDate(1899, 12, 30));
    Image2 = ui_->Image2;
    btnErori = ui_->btnErori;
    btnPrint = ui_->btnPrint;
    btnExportGrid = ui_->btnExportGrid;
    btnDeschide = ui_->btnDeschide;
    btnGridStyle = ui_->btnGridStyle;
    lblFisier = ui_->lblFisier;
    Panel2 = ui_->Panel2;
    Panel2->hide();
    cxGrid1 = ui_->cxGrid1;
    cxGrid1->setColumns(columnsOf(kRulajColumns));
    cxGrid1->setDataset(&dspostcalcul_rulaj);
    cxGrid1->setReadOnly(true);
    cxGrid1->setNavigatorVisible(true);
    cxGrid1->setIncrementalSearch(true);
    cxGrid1->setFooterVisible(true);
    cxGrid1->addFooterSummary(QStringLiteral("valoare_lei"), SummaryKind::Sum, kSumFormat);
    cxGrid1->addGroupSummary(QStringLiteral("valoare_lei"), SummaryKind::Sum, kSumFormat);
    // A single click on a row is enough to open its editor.
    connect(cxGrid1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex&) { openRowEditor(); });

    connect(Image2, &QPushButton::clicked, this, [this] { regenerate(); });
    connect(btnErori, &QPushButton::clicked, this, [this] { showErrors(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { cxGrid1->printWithDialog(objectName()); });
    connect(btnExportGrid, &QPushButton::clicked, this, [this] {
        const QString file = Tfrm_Export_Grid::run(cxGrid1);
        if (!file.isEmpty()) lblFisier->setText(file);
    });
    connect(btnDeschide, &QPushButton::clicked, this, [this] {
        kvo::DeschideOptions o;
        o.verb = QStringLiteral("open");
        kvo::Deschide(lblFisier->text(), o);
    });
    connect(btnGridStyle, &QPushButton::clicked, this, [this] { TfrmGridStyle::showFor(cxGrid1, kGridLayout); });
    kvo::screens::translateOnActivate(this);
}

Tfrmpostc_rulaj::~Tfrmpostc_rulaj() {
    // The grid is destroyed after the query members, so it has to let go of its dataset here.
    cxGrid1->setDataset(nullptr);
    dspostcalcul_rulaj.close();
    dsdata_list.close();
    delete ui_;
}

void Tfrmpostc_rulaj::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    try {
        dsdata_list.close();
        dsdata_list.open();
    } catch (const kvo::db::DbError& err) {
        showDbError(err);
    }
    // This is the date held in the kvo namespace, not the function of the same name in
    // kvo::accounting. It replaces whatever the user had picked before the window was shown again.
    DateTimePicker2->setDate(kvo::postcalculMonth.date());
}

// Returns true only when the regeneration and the reading of its rows both succeeded. A database
// error is shown here, and the bar and panel are then cleared on the same path as after a success.
bool Tfrmpostc_rulaj::regenerate() {
    kvo::screens::WaitCursor wait;
    Panel2->show();
    TAnimationThread* bar = TAnimationThread::start(Panel2, kvo::busyBarRect(Panel2),
                                                    Panel2->palette().window().color(), kBarColor, 25);
    bool ok = true;
    try {
        // The old rows are dropped before the table is emptied; the callback below opens the query
        // again on the new ones.
        dspostcalcul_rulaj.close();
        // the month regenerated, as the period row shows it, read in its transaction
        kvo::accounting::regeneratePostcalcul(dmKvo->pgConnGrid,
                                              kvo::accounting::postcalculMonth(DateTimePicker2->date()), [this] {
                                                  // Both datasets are read while the guarded operation
                                                  // is still running, so the rows and the period row
                                                  // shown with them belong together.
                                                  dspostcalcul_rulaj.open();
                                                  dsdata_list.close();
                                                  dsdata_list.open();
                                              });
    } catch (const kvo::db::DbError& e) {
        ok = false;
        showDbError(e);
        // The first error has already been shown, so a second one here is dropped and the grid
        // stays empty. The query is opened only if the callback had not done so before the
        // failure.
        try {
            // the rows of the last regeneration that went through
            if (!dspostcalcul_rulaj.isActive()) dspostcalcul_rulaj.open();
        } catch (const kvo::db::DbError&) {
        }
    }
    bar->Terminate();
    Panel2->hide();
    // Lets the hidden panel disappear from the screen before control returns to the caller.
    QApplication::processEvents();
    return ok;
}

// Reads the table again before deciding, so rows written since the last read count too. With an
// empty table the user gets a message and the error list is not opened.
bool Tfrmpostc_rulaj::showErrors() {
    try {
        dspostcalcul_rulaj.close();
        dspostcalcul_rulaj.open();
        if (dspostcalcul_rulaj.isEmpty()) {
            kvo::screens::showMessage(kMsgNegenerat);
            return false;
        }
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return false;
    }
    kvo::screens::WaitCursor wait;  // while the error list reads its rows
    frmPostc_erori()->show();
    frmPostc_erori()->raise();
    return true;
}

// The asset number decides which editor opens. A row without nr_inv is edited by its document key
// and line, and a row with one by its asset. Neither path reads the grid again: its table is
// filled by a regeneration, so edits show up after the next one.
void Tfrmpostc_rulaj::openRowEditor() {
    if (!dspostcalcul_rulaj.isActive() || dspostcalcul_rulaj.isEmpty()) return;
    const kvo::db::Field nrInv = dspostcalcul_rulaj.field(QStringLiteral("nr_inv"));
    if (nrInv.isNull()) {
        TfrmPostc_modif* m = frmPostc_modif();
        m->setDocument(dspostcalcul_rulaj.field(QStringLiteral("data_doc")).asDate(),
                       dspostcalcul_rulaj.field(QStringLiteral("tip_doc")).asString(),
                       dspostcalcul_rulaj.field(QStringLiteral("nr_doc")).asString(),
                       dspostcalcul_rulaj.field(QStringLiteral("scv")).asInt());
        m->exec();
    } else {
        // the asset editor of the fixed assets, by its registry key
        auto* t = qobject_cast<QDialog*>(kvo::screens::instance(QStringLiteral("frmpostc_modif_tavur")));
        // Nothing happens when the registry returns no screen, or one that is not a dialog.
        if (!t) return;
        // The method is called by name, so this file needs no header of that editor. In return the
        // compiler cannot check it: setAsset must stay callable through Qt's meta-object system
        // and take one QString.
        QMetaObject::invokeMethod(t, "setAsset", Q_ARG(QString, nrInv.asString()));
        t->exec();
    }
}

