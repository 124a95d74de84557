/*
 * Keeps named layouts of one grid as rows of table grid_style and puts a chosen one back on that
 * grid. showFor hands over the grid and its key, and showEvent then loads that key's rows into
 * ds_style, which the dialog's own grid shows and edits. Saving takes the calling grid's layout
 * through writeTempFile into storeLayout. Restoring sends the stored bytes through the same
 * temporary file and on to the grid. The ownership rule sits in the dataset's event handlers, so
 * it applies to posts and deletes from the navigator as well as to those from the buttons.
 */
#include "core/screens/u_frmGridStyle.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_view.h"
#include "platform/os/folders.h"
#include "ui_u_frmGridStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

KVO_REGISTER_SCREEN(TfrmGridStyle, frmGridStyle, kvo::screens::Mode::Modeless);

namespace {

// Needs pGrid set before each open, which showEvent does. Active and inactive styles are both
// read; the radio buttons narrow them later in the grid, without a new query.
const QStringList kSqlStyle = {
    "select grid_name,", "style_name,", "data_creare,", "emitent,", "grid_style_string,", "discontinued,",
    "grid_style_bytea,", "grid_Style_lo", "from grid_style ", "where grid_name = :pGrid ", "order by style_name", ";",
};

const char* const kMsgNotOwnerPost = "Nu puteti modifica o inregistare creata de alt emitent!";
const char* const kMsgNotOwnerDelete = "Nu puteti sterge o inregistare creata de alt emitent!";
const char* const kMsgStyleInvalid = "Style invalid!";
const QString kFilterSlot = QStringLiteral("filtru");

void showError(const QString& text) { kvo::screens::showMessage(text, kvo::screens::MessageKind::Error); }

}  // namespace

TfrmGridStyle::TfrmGridStyle(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmGridStyle) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    ds_style.setConnection(&dmKvo->pgConn);
    ds_style.setSql(kSqlStyle);
    ds_style.setUpdateTable(QStringLiteral("grid_style"));
    // A row is found by grid and style name together, so two grids can each have a style of the
    // same name.
    ds_style.setKeyFields({QStringLiteral("grid_name"), QStringLiteral("style_name")});
    // Reads v_grid_name when the row is inserted, not now, so after showFor points the dialog at
    // another grid new rows get that grid's key. Filling emitent here is also what lets a new row
    // pass the check in onBeforePost.
    ds_style.onNewRecord = [this](kvo::db::Query& q) {
        q.field(QStringLiteral("grid_name")).setValue(v_grid_name);
        q.field(QStringLiteral("data_creare")).setValue(QDate::currentDate());
        q.field(QStringLiteral("emitent")).setValue(kvo::operatorCode);
    };
    // Throwing is what refuses the post. When the post comes from storeLayout, the error is caught
    // there and its text shown to the operator.
    ds_style.onBeforePost = [](kvo::db::Query& q) {
        if (q.field(QStringLiteral("emitent")).asString() != kvo::operatorCode)
            throw kvo::db::DbError(QString::fromUtf8(kMsgNotOwnerPost));
    };
    ds_style.onBeforeDelete = [](kvo::db::Query& q) {
        if (q.field(QStringLiteral("emitent")).asString() != kvo::operatorCode)
            throw kvo::db::DbError(QString::fromUtf8(kMsgNotOwnerDelete));
    };

    kvo::grid::DbGrid* g = ui->gridStyle;
    g->setDataset(&ds_style);
    kvo::grid::GridColumn dataCreare(QStringLiteral("data_creare"));
    // Both read-only columns are filled by onNewRecord. emitent decides who may change the row, so
    // it must not be typed over.
    dataCreare.readOnly = true;
    kvo::grid::GridColumn emitent(QStringLiteral("emitent"));
    emitent.readOnly = true;
    kvo::grid::GridColumn styleName(QStringLiteral("style_name"));
    styleName.width = 240;  // names the operator types, up to 50 characters
    g->setColumns({styleName, dataCreare, emitent,
                   kvo::grid::GridColumn(QStringLiteral("discontinued"), QStringLiteral("inactiv"))});
    g->setNavigatorVisible(true);
    g->navigator()->setVisibleButtons(kvo::grid::DbNavigator::Insert | kvo::grid::DbNavigator::Delete |
                                      kvo::grid::DbNavigator::Edit | kvo::grid::DbNavigator::Cancel);

    connect(ui->btnSalveaza, &QPushButton::clicked, this, &TfrmGridStyle::btnSalveazaClick);
    connect(ui->btnRestaureaza, &QPushButton::clicked, this, &TfrmGridStyle::btnRestaureazaClick);
    // Choosing another button toggles two of them, one off and one on. Reacting only to the one
    // going on applies the filter once per choice.
    for (QRadioButton* rb : {ui->rbActive, ui->rbInactive, ui->rbToate})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on) filtruChanged();
        });
    kvo::screens::translateOnActivate(this);
}

TfrmGridStyle::~TfrmGridStyle() {
    // The grid widget is a child of the dialog and is destroyed by the base class, after the
    // member ds_style is gone. Without this line it would still point to a destroyed dataset in
    // between.
    ui->gridStyle->setDataset(nullptr);
    delete ui;
}

TfrmGridStyle* TfrmGridStyle::showFor(kvo::grid::DbGrid* grid, const QString& gridName) {
    TfrmGridStyle* f = frmGridStyle();
    // Both fields are set before the dialog is shown, because showEvent reads v_grid_name for the
    // query. v_grid is a plain pointer that is not owned here, so the grid has to exist for as
    // long as the two buttons may use it.
    f->v_grid_name = gridName;
    f->v_grid = grid;
    if (f->isVisible()) {
        // Already shown for another grid: reload its rows.
        QShowEvent e;
        // Qt sends no show event to a window that is already visible, so the handler is called
        // directly.
        f->showEvent(&e);
    }
    kvo::screens::showOwned(f, grid);  // usable also from a modal screen
    return f;
}

// Sets tempFileName, which both buttons need, then closes, sets the key and reopens in that order
// so that the rows belong to the current grid. If the open fails, the message is shown and the
// dialog still appears, with no active dataset; the save button then does nothing.
void TfrmGridStyle::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    tempFileName = kvo::os::documentsDirectory() + QStringLiteral("/temp.ini");
    try {
        ds_style.close();
        ds_style.setParam(QStringLiteral("pGrid"), v_grid_name);
        ds_style.open();
    } catch (const kvo::db::DbError& err) {
        showError(err.message());
    }
    ui->lblGridName->setText(v_grid_name);
}

void TfrmGridStyle::closeEvent(QCloseEvent* e) {
    ui->gridStyle->view()->commitEditor();
    QDialog::closeEvent(e);
    // A refused close keeps the dialog in use, so its rows must stay open.
    if (e->isAccepted()) ds_style.close();
}

// Writes the bytes to tempFileName and reads them back. Callers go on with what was read from the
// file, not with what they passed in. On failure the message has already been shown here, false is
// returned and *written is unchanged.
bool TfrmGridStyle::writeTempFile(const QByteArray& bytes, QByteArray* written) {
    QDir().mkpath(QFileInfo(tempFileName).absolutePath());
    QFile f(tempFileName);
    // A short write counts as a failure too: 900 of 1000 bytes written gives the message and
    // false.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        showError(QStringLiteral("Nu se poate scrie fisierul %1: %2").arg(tempFileName, f.errorString()));
        return false;
    }
    f.close();
    if (!f.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("Nu se poate citi fisierul %1: %2").arg(tempFileName, f.errorString()));
        return false;
    }
    *written = f.readAll();
    return true;
}

// Edits the current row (an insert in progress stays one) and posts the
// layout; a refused post leaves the row as it was.
void TfrmGridStyle::storeLayout(const QByteArray& bytes) {
    // True only when the edit is started here. An insert or edit the operator already had open is
    // not cancelled when the post is refused, so a typed style name is kept.
    const bool startedEdit = ds_style.state() == kvo::db::DatasetState::Browse;
    try {
        if (startedEdit) ds_style.edit();
        ds_style.field(QStringLiteral("grid_style_string")).setValue(QStringLiteral(" "));
        ds_style.field(QStringLiteral("discontinued")).setValue(false);
        ds_style.field(QStringLiteral("grid_style_bytea")).setValue(kvo::db::Value::bytes(bytes));
        ds_style.post();
    } catch (const kvo::db::Abort&) {
        // An Abort undoes the edit in the same way as a DbError but shows no message.
        if (startedEdit && ds_style.state() != kvo::db::DatasetState::Browse) ds_style.cancelEdit();
    } catch (const kvo::db::DbError& err) {
        if (startedEdit && ds_style.state() != kvo::db::DatasetState::Browse) ds_style.cancelEdit();
        showError(err.message());
    }
}

void TfrmGridStyle::btnSalveazaClick() {
    ui->gridStyle->view()->commitEditor();  // a name being typed goes into the row first
    // An empty dataset is accepted while an insert is in progress: the first style of a grid is
    // saved from exactly that state. Empty and browsing means there is no row to store into.
    if (!ds_style.isActive() || (ds_style.isEmpty() && ds_style.state() == kvo::db::DatasetState::Browse)) return;
    kvo::screens::WaitCursor wait;
    QByteArray bytes;
    if (writeTempFile(v_grid ? v_grid->saveLayout() : QByteArray(), &bytes)) storeLayout(bytes);
}

// Tries the bytes first and the text column only when the bytes are null. With no row, or with
// both null, the style is reported as invalid. The temporary file is removed on every one of these
// paths.
void TfrmGridStyle::btnRestaureazaClick() {
    ui->gridStyle->view()->commitEditor();
    const bool hasRow = ds_style.isActive() && !ds_style.isEmpty();
    // Without a row the fields are empty placeholders; hasRow is tested before either of them is
    // read.
    const kvo::db::Field bytea = hasRow ? ds_style.field(QStringLiteral("grid_style_bytea")) : kvo::db::Field();
    const kvo::db::Field text = hasRow ? ds_style.field(QStringLiteral("grid_style_string")) : kvo::db::Field();
    QByteArray layout;
    if (hasRow && !bytea.isNull()) {
        if (writeTempFile(bytea.asBytes(), &layout)) {
            if (v_grid && v_grid->restoreLayout(layout))
                v_grid->setGroupFootersVisible(true);
            else
                showError(QString::fromUtf8(kMsgStyleInvalid));
        }
    } else if (hasRow && !text.isNull()) {
        // A layout in the old text storage: applied, then stored as bytes.
        kvo::screens::WaitCursor wait;
        if (writeTempFile(text.asString().toUtf8(), &layout)) {
            if (v_grid && v_grid->restoreLayout(layout)) {
                v_grid->setGroupFootersVisible(true);
                // From now on the row has bytes, so the next restore takes the first branch and
                // the " " that storeLayout leaves in the text column is not tried as a layout. The
                // layout is already on the grid at this point, even if the post is refused because
                // the row belongs to another operator.
                storeLayout(layout);
            } else {
                showError(QString::fromUtf8(kMsgStyleInvalid));
            }
        }
    } else {
        showError(QString::fromUtf8(kMsgStyleInvalid));
    }
    QFile::remove(tempFileName);  // errors ignored
}

// All three choices work on the one slot kFilterSlot, so showing all rows removes just the
// condition that the other two set.
void TfrmGridStyle::filtruChanged() {
    kvo::grid::DbGrid* g = ui->gridStyle;
    if (ui->rbActive->isChecked())
        g->setFilterSlot(kFilterSlot, {{QStringLiteral("discontinued"), kvo::grid::FilterOp::Equal, kvo::db::Value(false)}});
    else if (ui->rbInactive->isChecked())
        g->setFilterSlot(kFilterSlot, {{QStringLiteral("discontinued"), kvo::grid::FilterOp::Equal, kvo::db::Value(true)}});
    else
        g->removeFilterSlot(kFilterSlot);
}
