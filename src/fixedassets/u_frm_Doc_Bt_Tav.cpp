/*
 * Edits one asset transfer note, a header row in doc with its lines in doc_bt_tav, and prints it.
 * On showing, the key is taken from the current row of the search window, the header is opened by
 * it and the lines follow as its detail. Plain line edits mirror the header: typing writes to
 * dsDoc, and its signals write back to the boxes. Moving the focus out of a group posts that
 * group's record, so the header is normally saved before a line is entered. Both print paths
 * refuse unsaved edits, since they work from the saved note, and both stamp data_listare.
 */
#include "fixedassets/u_frm_Doc_Bt_Tav.h"

#include "ui_u_frm_Doc_Bt_Tav.h"

#include "core/screens/u_fieldEdits.h"
#include "fixedassets/u_screenHelpers.h"
#include "fixedassets/u_frmFisaTaVur.h"
#include "fixedassets/u_frmTaVur_Cauta.h"
#include "fixedassets/u_frm_Doc_Bt_Tav_cauta.h"

#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"

#include "masterdata/u_nomenclature.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

using kvo::db::DatasetState;
using kvo::db::Query;
using kvo::db::Value;
using kvo::grid::ColumnKind;
using kvo::grid::DbNavigator;
using kvo::grid::GridColumn;

using namespace kvo::fixedassets;

namespace {

// ---- SQL texts
const QStringList kSqlDoc = {
    QStringLiteral("select data_doc, tip_doc, nr_doc, eu_punct_lucru, obs_txt, data_listare, emitent, operator"),
    QStringLiteral("from doc"),
    QStringLiteral("where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc"),
};
// The parameters carry the names of the header's key columns and are filled through the master
// link set in the constructor.
const QStringList kSqlLinii = {
    QStringLiteral("select * from doc_bt_tav"),
    QStringLiteral("where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc"),
    QStringLiteral("order by nr_inv"),
};
const QString kSqlTavur1 = QStringLiteral("select nr_inv, den_tav from tavur where nr_inv = :nr_inv");
const QString kSqlLocm = QStringLiteral("select cod_locm, den_locm from locm order by cod_locm");
// Each amount is summed in its own subselect, because joining both tables would multiply rows: 3
// tav_amo and 2 valad rows would give 6 and inflate both sums. A missing sum counts as 0, so 1000
// initial, 200 added and 300 depreciated leaves 1000 + 200 - 300 = 900. The left joins keep a line
// whose asset or location row is missing, while the inner join to doc means that a note without
// lines yields no rows.
const QStringList kSqlPrint = {
    QStringLiteral("select doc.data_doc, doc.tip_doc, doc.nr_doc, doc.eu_punct_lucru, doc.data_listare, doc.obs_txt,"),
    QStringLiteral("       doc.emitent, doc.operator, c.nr_inv, c.den_tav, c.cod_locm_sursa, c.den_locm_sursa,"),
    QStringLiteral("       c.respons_tav_sursa, c.cod_locm_dest, c.den_locm_dest, c.respons_tav_dest,"),
    QStringLiteral("       c.val_initiala, c.val_amortiz, c.val_adaug,"),
    QStringLiteral("       cast((c.val_initiala + c.val_adaug - c.val_amortiz ) as numeric(18,2)) as rest_amortizat"),
    QStringLiteral("from doc"),
    QStringLiteral("join (select b.data_doc, b.tip_doc, b.nr_doc, b.nr_inv, t.den_tav, b.cod_locm_sursa,"),
    QStringLiteral("             ls.den_locm as den_locm_sursa, b.respons_tav_sursa, b.cod_locm_dest,"),
    QStringLiteral("             ld.den_locm as den_locm_dest, b.respons_tav_dest,"),
    QStringLiteral("             coalesce(t.val_initiala, 0) as val_initiala,"),
    QStringLiteral("             (select coalesce(sum(val_amortiz), 0) as val_amortiz from tav_amo a"),
    QStringLiteral("               where a.nr_inv = b.nr_inv) as val_amortiz,"),
    QStringLiteral("             (select coalesce(sum(val_adaug), 0) as val_adaug from valad v"),
    QStringLiteral("               where v.nr_inv = b.nr_inv) as val_adaug"),
    QStringLiteral("        from doc_bt_tav b"),
    QStringLiteral("        left join tavur t on t.nr_inv = b.nr_inv"),
    QStringLiteral("        left join locm ls on ls.cod_locm = b.cod_locm_sursa"),
    QStringLiteral("        left join locm ld on ld.cod_locm = b.cod_locm_dest) c"),
    QStringLiteral("  on c.data_doc = doc.data_doc and c.tip_doc = doc.tip_doc and c.nr_doc = doc.nr_doc"),
    QStringLiteral("where   doc.data_doc = :data_doc"),
    QStringLiteral("  and   doc.tip_doc = :tip_doc"),
    QStringLiteral("  and   doc.nr_doc = :nr_doc"),
    QStringLiteral("order by c.nr_inv"),
};
// Touches only data_listare, so printing cannot write back any other header value.
const QStringList kSqlStampila = {
    QStringLiteral("update doc set data_listare = :data_listare"),
    QStringLiteral("where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc"),
};

const QString kTipDoc = QStringLiteral("BT_Tav");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// The header's boxes (ed_<field> in the form): field, read-only.
struct HeaderBox {
    const char* field;
    bool readOnly;
};
// Each entry needs a line edit named ed_<field> in the form. The flag decides only whether typing
// is written to the dataset; the box's own read-only property is not set from here.
const HeaderBox kHeader[] = {
    {"data_doc", false}, {"tip_doc", true},      {"nr_doc", false},  {"eu_punct_lucru", true},
    {"obs_txt", false},  {"data_listare", true}, {"emitent", true},  {"operator", true},
};

// The line's pickers (btn_<field> in the form): field, picker key, picker column.
struct LinePicker {
    const char* field;
    const char* picker;
    const char* from;
};
// The same table wires the buttons, adds the grid's lookup columns and resolves a field in
// pickDestination(). A new entry therefore needs a btn_<field> button in the form and a doc_bt_tav
// column of that name.
const LinePicker kPickers[] = {
    {"cod_locm_dest", "frmLocm", "cod_locm"},
    {"respons_tav_dest", "frmRespons_tav", "respons_tav"},
    {"com_int_dest", "frmCom_int", "com_int"},
    {"loc_chelt_postcalc_dest", "frmLoc", "loc"},
    {"eu_punct_lucru_dest", "frmEu_punct_lucru", "eu_punct_lucru"},
};

// What "Nr. inventar" copies from the asset (asset column -> line field).
const QList<QPair<QString, QString>> kAssetCopies = {
    {"nr_inv", "nr_inv"},
    {"respons_tav", "respons_tav_sursa"},
    {"cod_locm", "cod_locm_sursa"},
    {"com_int", "com_int_sursa"},
    {"loc_chelt_postcalc", "loc_chelt_postcalc_sursa"},
    {"eu_punct_lucru", "eu_punct_lucru_sursa"},
};

// Copies the three key values of the current row, so the header must be open and not empty.
kvo::db::Params keyParams(Query& doc) {
    kvo::db::Params p;
    for (const char* f : {"data_doc", "tip_doc", "nr_doc"}) p.set(QString::fromLatin1(f), doc.field(QString::fromLatin1(f)).value());
    return p;
}

// The box itself has to be compared separately because isAncestorOf() does not count a widget as
// its own ancestor. A null pointer on either side gives false.
bool isInside(const QWidget* w, const QWidget* box) { return w && box && (w == box || box->isAncestorOf(w)); }

}  // namespace

KVO_REGISTER_SCREEN(Tfrm_Doc_Bt_Tav, frm_Doc_Bt_Tav, kvo::screens::Mode::Modeless);

// Returns null when the form has no push button of that name.
QPushButton* Tfrm_Doc_Bt_Tav::button(const QString& name) const { return findChild<QPushButton*>(name); }

QString Tfrm_Doc_Bt_Tav::printSql() { return kSqlPrint.join(QLatin1Char('\n')); }

Tfrm_Doc_Bt_Tav::Tfrm_Doc_Bt_Tav(QWidget* parent) : QWidget(parent), ui_(new Ui::Tfrm_Doc_Bt_Tav) {
    // The data module must exist before the note is created, as its connection is used without a
    // test.
    kvo::db::Connection* conn = &dmKvo->pgConn;
    dsDoc.setConnection(conn);
    dsDoc.setSql(kSqlDoc);
    dsDoc.setUpdateTable(QStringLiteral("doc"));
    dsDoc.setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    // The listing stamp, the remark and the issuer are left out, so these may stay empty.
    for (const char* f : {"data_doc", "tip_doc", "nr_doc", "eu_punct_lucru", "operator"})
        dsDoc.setFieldRequired(QString::fromLatin1(f), true);
    // Every way of starting a new header, the navigator included, gets its defaults through this
    // hook.
    dsDoc.onNewRecord = [this](Query& q) { newNote(q); };

    dsDoc_bt_tav.setConnection(conn);
    dsDoc_bt_tav.setSql(kSqlLinii);
    dsDoc_bt_tav.setUpdateTable(QStringLiteral("doc_bt_tav"));
    dsDoc_bt_tav.setKeyFields({"data_doc", "tip_doc", "nr_doc", "nr_inv"});
    dsDoc_bt_tav.setFieldRequired(QStringLiteral("nr_inv"), true);
    // Links the lines to the header by the full three-part key, so they belong to the note
    // currently open in dsDoc.
    dsDoc_bt_tav.setMaster(&dsDoc, {{"data_doc", "data_doc"}, {"tip_doc", "tip_doc"}, {"nr_doc", "nr_doc"}});
    dsDoc_bt_tav.onAfterScroll = [this](Query&) { showLineNames(); };

    dsTavur1.setConnection(conn);
    dsTavur1.setSql(kSqlTavur1);
    dsTavur1.setReadOnly(true);
    dsLocm.setConnection(conn);
    dsLocm.setSql(kSqlLocm);
    dsLocm.setReadOnly(true);
    dsPrint_Bt_Tav.setConnection(conn);
    dsPrint_Bt_Tav.setSql(kSqlPrint);
    dsPrint_Bt_Tav.setReadOnly(true);

    Rv_BT_Tav.setProjectFile(kProjectFile);
    // The connection names must match those the report project uses; the datasets behind them are
    // opened in printClick() just before the page is produced.
    Rv_BT_Tav.setDataConnection(QStringLiteral("RvDSCEu_tav"), &dmKvo->dsEuPg);
    Rv_BT_Tav.setDataConnection(QStringLiteral("RvDSCPrint_Bt_Tav"), &dsPrint_Bt_Tav);

    // Runs after the datasets are set up, because it binds the grid and the navigator to them.
    buildUi();
    setObjectName(QStringLiteral("frm_Doc_Bt_Tav"));
    // The signal belongs to the application and reports every focus change in the program, which
    // is why focusMoved() first filters for this window. With this object as the receiver, Qt
    // drops the connection when the note is destroyed.
    connect(qApp, &QApplication::focusChanged, this, &Tfrm_Doc_Bt_Tav::focusMoved);
}

Tfrm_Doc_Bt_Tav::~Tfrm_Doc_Bt_Tav() {
    // Controls and callbacks are detached before the queries close, so that closing cannot call
    // back into a note that is being taken apart. The lines are closed before their master, the
    // header.
    gridLinii_->setDataset(nullptr);
    navDoc_->setDataset(nullptr);
    dsDoc.onNewRecord = nullptr;
    dsDoc_bt_tav.onAfterScroll = nullptr;
    for (Query* q : {&dsPrint_Bt_Tav, &dsDoc_bt_tav, &dsDoc, &dsTavur1, &dsLocm}) q->close();
    delete ui_;
}

void Tfrm_Doc_Bt_Tav::buildUi() {
    ui_->setupUi(this);
    grpDetalii_ = ui_->grpDetalii;
    grpTransfer_ = ui_->grpTransfer;
    navDoc_ = ui_->navDoc;
    navDoc_->setDataset(&dsDoc);
    lblDenTav_ = ui_->lblDenTav;
    lblDenLocmSursa_ = ui_->lblDenLocmSursa;
    lblDenLocmDest_ = ui_->lblDenLocmDest;
    gridLinii_ = ui_->gridLinii;

    // The header's boxes.
    for (const HeaderBox& b : kHeader) {
        const QString field = QString::fromLatin1(b.field);
        auto* ed = findChild<QLineEdit*>(QStringLiteral("ed_") + field);
        Q_ASSERT(ed);
        edits_.insert(field, ed);
        // textEdited fires for the user's typing only. With textChanged, the setText() calls in
        // refreshHeader() would come back here as edits and put the header into edit state.
        if (!b.readOnly)
            connect(ed, &QLineEdit::textEdited, this, [this, field](const QString& t) { headerTyped(field, t); });
    }
    connect(ui_->btnPunctLucru, &QPushButton::clicked, this, [this] { pickHeaderWorkPoint(); });
    connect(ui_->btnCautare, &QPushButton::clicked, this, &Tfrm_Doc_Bt_Tav::cautareClick);
    connect(ui_->btnPrint, &QPushButton::clicked, this, &Tfrm_Doc_Bt_Tav::printClick);
    connect(ui_->btnPrintJava, &QPushButton::clicked, this, &Tfrm_Doc_Bt_Tav::printJavaClick);
    connect(ui_->btnStergeDataListare, &QPushButton::clicked, this, &Tfrm_Doc_Bt_Tav::stergeDataListareClick);

    // The line's pickers.
    connect(ui_->btn_nr_inv, &QPushButton::clicked, this, [this] { pickAsset(); });
    for (const LinePicker& p : kPickers) {
        const QString field = QString::fromLatin1(p.field);
        auto* b = findChild<QPushButton*>(QStringLiteral("btn_") + field);
        Q_ASSERT(b);
        connect(b, &QPushButton::clicked, this, [this, field] { pickDestination(field); });
    }

    QList<GridColumn> cols;
    cols << GridColumn(QStringLiteral("nr_inv"), QStringLiteral("Nr. inventar"), ColumnKind::Lookup);
    // The source columns are read-only because pickAsset() fills them from the asset; only the
    // asset number and the destination fields offer a picker.
    for (const char* s : {"cod_locm_sursa", "respons_tav_sursa", "com_int_sursa", "loc_chelt_postcalc_sursa",
                          "eu_punct_lucru_sursa"})
        cols << GridColumn(QString::fromLatin1(s)).asReadOnly();
    for (const LinePicker& p : kPickers) cols << GridColumn(QString::fromLatin1(p.field), QString(), ColumnKind::Lookup);
    gridLinii_->setColumns(cols);
    gridLinii_->setDataset(&dsDoc_bt_tav);
    gridLinii_->setNavigatorVisible(true);
    // The grid reports the column whose picker was asked for; everything except nr_inv is looked
    // up in kPickers.
    connect(gridLinii_, &kvo::grid::DbGrid::lookupRequested, this, [this](const QString& field) {
        if (field == QLatin1String("nr_inv"))
            pickAsset();
        else
            pickDestination(field);
    });
    // The navigator's delete removes the selected line by its key; the
    // lines are read again afterwards, whatever happened.
    connect(gridLinii_->navigator(), &DbNavigator::aboutToAct, this, [this](DbNavigator::Button b) {
        // The signal comes before the action, so a refresh at this point would be too early. The
        // zero-delay timer puts it off until the event loop runs again.
        if (b == DbNavigator::Delete)
            QTimer::singleShot(0, this, [this] {
                try {
                    // A line in edit is left alone, since reading the rows again would endanger
                    // its unsaved values.
                    if (dsDoc_bt_tav.isActive() && !isEditing(dsDoc_bt_tav)) dsDoc_bt_tav.refresh();
                } catch (const kvo::db::DbError& e) {
                    showDbError(e);
                }
            });
    });

    // The boxes are plain line edits without a data binding, so each kind of change in the header
    // has to trigger the copy explicitly: cursor moves, field changes, reopening, closing and
    // state changes.
    for (auto sig : {&Query::currentChanged, &Query::rowChanged})
        connect(&dsDoc, sig, this, [this](int) { refreshHeader(); });
    connect(&dsDoc, &Query::reset, this, [this] { refreshHeader(); });
    connect(&dsDoc, &Query::opened, this, [this] { refreshHeader(); });
    connect(&dsDoc, &Query::closed, this, [this] { refreshHeader(); });
    connect(&dsDoc, &Query::stateChanged, this, [this](DatasetState) { refreshHeader(); });
}

// ---------------------------------------------------------------- header boxes

void Tfrm_Doc_Bt_Tav::refreshHeader() {
    // Without a current row every box is emptied, so no values of an earlier note remain on
    // screen.
    const bool has = dsDoc.isActive() && !dsDoc.isEmpty();
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it) {
        // Rewriting the box in use would reformat a half-typed date and move the cursor, so it is
        // skipped while headerTyped() is at work.
        if (it.key() == typing_) continue;
        QString text;
        if (has) {
            const kvo::db::Field fld = dsDoc.field(it.key());
            if (!fld.isNull()) {
                if (fld.type() == kvo::db::Type::Date)
                    text = fld.asDate().toString(kDateFormat);
                else if (fld.type() == kvo::db::Type::DateTime)
                    text = fld.asDateTime().toString(kDateTimeFormat);
                else
                    text = fld.asString();
            }
        }
        it.value()->setText(text);
    }
}

void Tfrm_Doc_Bt_Tav::headerTyped(const QString& field, const QString& text) {
    // The box being typed in keeps its text and cursor while the header goes into edit.
    typing_ = field;
    // Clears the mark on every way out, including the early return for an unfinished date and an
    // exception. A mark left behind would stop that box from following the dataset.
    struct Done {
        QString& typing;
        ~Done() { typing.clear(); }
    } done{typing_};
    try {
        if (!dsDoc.isActive()) return;
        ensureEditing(dsDoc);
        // Text made up only of blanks leaves this default-constructed value to be written in place
        // of a string.
        Value v;
        const QString t = text.trimmed();
        if (!t.isEmpty()) {
            if (field == QLatin1String("data_doc")) {
                // Until the text reads as a date the field keeps its previous value, although the
                // header is already in edit.
                const QDate d = kvo::dateFromTypedText(t);
                if (!d.isValid()) return;  // still being typed
                v = d;
            } else {
                // The trimmed copy serves only for the blank test and the date; other fields get
                // the text exactly as typed, blanks included.
                v = text;
            }
        }
        dsDoc.field(field).setValue(v);
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

// ---------------------------------------------------------------- records

void Tfrm_Doc_Bt_Tav::newNote(Query& q) {
    // Taken once, so the note's date and the date used for numbering cannot differ when midnight
    // passes in between.
    const QDate today = QDate::currentDate();
    q.field(QStringLiteral("data_doc")).setValue(today);
    q.field(QStringLiteral("tip_doc")).setValue(kTipDoc);
    // Without a work point the field stays empty. It is marked as required, so it then has to be
    // chosen with the header's picker.
    if (kvo::workPoint.isValid() && !kvo::workPoint.isNull())
        q.field(QStringLiteral("eu_punct_lucru")).setValue(kvo::workPoint.toString());
    q.field(QStringLiteral("emitent")).setValue(kvo::operatorCode);
    q.field(QStringLiteral("operator")).setValue(kvo::operatorCode);
    // The number is proposed, not reserved: the key of doc refuses a second
    // note with the same number.
    Query& nr = dmKvo->dso_gen_calc_nr_doc;
    // This query belongs to the data module, so it may still hold an earlier call's state. It is
    // closed first and given all four parameters, with magazie explicitly null so that no older
    // value carries over.
    nr.close();
    nr.setParam(QStringLiteral("tip_doc"), kTipDoc);
    nr.setParam(QStringLiteral("emitent"), kvo::operatorCode);
    nr.setParam(QStringLiteral("magazie"), Value::null());
    nr.setParam(QStringLiteral("data_doc"), today.startOfDay());
    nr.open();
    // The number is read before the close, while the result row is still there.
    q.field(QStringLiteral("nr_doc")).setValue(nr.field(QStringLiteral("o_gen_calc_nr_doc")).value());
    nr.close();
}

void Tfrm_Doc_Bt_Tav::showLineNames() {
    try {
        // The location list is loaded once and searched in memory for both names, so moving
        // between lines does not query it again. openNote() closes it to have it read afresh.
        if (!dsLocm.isActive()) dsLocm.open();
        const bool has = dsDoc_bt_tav.isActive() && !dsDoc_bt_tav.isEmpty();
        // Returns an empty name for three cases: no line, no code in the line, or a code that the
        // location list does not contain.
        const auto nameOf = [&](const char* field) {
            if (!has) return QString();
            const QString code = dsDoc_bt_tav.field(QString::fromLatin1(field)).asString();
            if (code.isEmpty() || !dsLocm.locate(QStringLiteral("cod_locm"), Value(code), kvo::db::LocateOptions(true)))
                return QString();
            return dsLocm.field(QStringLiteral("den_locm")).asString();
        };
        lblDenLocmSursa_->setText(nameOf("cod_locm_sursa"));
        lblDenLocmDest_->setText(nameOf("cod_locm_dest"));
        dsTavur1.close();
        // Without a current line the parameter is null. An SQL comparison with null is never true,
        // so the query returns no row and the asset name is cleared.
        dsTavur1.setParam(QStringLiteral("nr_inv"), has ? dsDoc_bt_tav.field(QStringLiteral("nr_inv")).value() : Value::null());
        dsTavur1.open();
        lblDenTav_->setText(dsTavur1.isEmpty() ? QString() : dsTavur1.field(QStringLiteral("den_tav")).asString());
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

// ---------------------------------------------------------------- show, close

void Tfrm_Doc_Bt_Tav::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only a real showing loads the note. Restoring a minimized window also sends a show event,
    // and reopening then would throw away edits in progress.
    if (e->spontaneous()) return;
    openNote();
}

void Tfrm_Doc_Bt_Tav::openNote() {
    Query& s = frm_Doc_Bt_Tav_cauta()->dsCauta;
    // The search window's current row decides which note opens.
    const bool has = s.isActive() && !s.isEmpty();
    try {
        dsDoc.close();
        for (const char* f : {"data_doc", "tip_doc", "nr_doc"}) {
            const QString name = QString::fromLatin1(f);
            // Null keys match no row, so without a selection the header opens empty and is ready
            // for a new note.
            dsDoc.setParam(name, has ? s.field(name).value() : Value::null());
        }
        dsDoc.open();
        // The lines are reopened after the header, so that they are read for the key of the new
        // master row.
        dsDoc_bt_tav.close();
        dsDoc_bt_tav.open();
        dsLocm.close();
        showLineNames();
    } catch (const kvo::db::DbError& ex) {
        showDbError(ex);
    }
    // Stands outside the try block so that the boxes match the dataset even when opening failed
    // halfway.
    refreshHeader();
    if (QLineEdit* ed = edits_.value(QStringLiteral("data_doc"))) ed->setFocus();
}

bool Tfrm_Doc_Bt_Tav::anyEditing() const { return isEditing(dsDoc) || isEditing(dsDoc_bt_tav); }

bool Tfrm_Doc_Bt_Tav::closeQuery() {
    // An open cell editor may hold text the dataset does not know yet. It is handed over first so
    // that the check on the lines sees it.
    gridLinii_->view()->commitEditor();
    // The header is checked first and a refusal ends the matter there: the lines are not asked
    // about while the note they depend on is still unresolved.
    if (!VerificareDs(dsDoc)) return false;
    return VerificareDs(dsDoc_bt_tav);
}

void Tfrm_Doc_Bt_Tav::closeEvent(QCloseEvent* e) {
    if (!closeQuery()) {
        e->ignore();
        return;
    }
    // Detail before master, so closing the header does not act on lines that are still open.
    dsDoc_bt_tav.close();
    dsDoc.close();
    QWidget::closeEvent(e);
}

void Tfrm_Doc_Bt_Tav::cautareClick() {
    Tfrm_Doc_Bt_Tav_cauta* s = frm_Doc_Bt_Tav_cauta();
    s->show();
    s->raise();
    // This passes through closeEvent(), so a refused check leaves the note open next to the search
    // window.
    close();
}

// ---------------------------------------------------------------- posting on leaving a group

void Tfrm_Doc_Bt_Tav::focusMoved(QWidget* old, QWidget* now) {
    // Only a move inside the note counts: a picker opened from a group
    // takes the focus without leaving it.
    if (!now || now->window() != this) return;
    // Going from the header group to the lines posts the header, so the row the lines refer to is
    // saved first. A move within the same group posts nothing. A failed post is reported but does
    // not bring the focus back.
    if (isInside(old, grpDetalii_) && !isInside(now, grpDetalii_)) postHeader();
    if (isInside(old, grpTransfer_) && !isInside(now, grpTransfer_)) postLine();
}

// True means that nothing is left to save, which includes a header that was not in edit. An Abort
// ends the post without a message; a database error is shown. Both return false.
bool Tfrm_Doc_Bt_Tav::postHeader() {
    if (!isEditing(dsDoc)) return true;
    try {
        dsDoc.post();
        return true;
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

bool Tfrm_Doc_Bt_Tav::postLine() {
    // The cell editor is committed before the state test, since its text may be the only change in
    // the line.
    gridLinii_->view()->commitEditor();
    if (!isEditing(dsDoc_bt_tav)) return true;
    try {
        dsDoc_bt_tav.post();
        return true;
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

// ---------------------------------------------------------------- pickers

bool Tfrm_Doc_Bt_Tav::lineIntoEdit() {
    if (!dsDoc_bt_tav.isActive()) return false;
    // Callers can write fields after this whether or not the line was already in edit.
    ensureEditing(dsDoc_bt_tav);
    return true;
}

bool Tfrm_Doc_Bt_Tav::pickAsset() {
    if (!dsDoc_bt_tav.isActive()) return false;
    TfrmFisaTaVur* card = frmFisaTaVur();  // lends its asset list; not shown
    TfrmTaVur_Cauta* search = frmTaVur_Cauta();
    // The search window's "Ok" and "Cancel" act only when it is modal. It is one shared window, so
    // the flag is taken back right after exec(), before any return, or its next modeless use would
    // block the program.
    search->setModal(true);
    const int r = search->exec();
    search->setModal(false);
    if (r != QDialog::Accepted) return false;
    // The choice is the card's current row, because the search grid moves the cursor of that very
    // query.
    Query& a = card->dsTaVur;
    if (!a.isActive() || a.isEmpty()) return false;
    try {
        if (!lineIntoEdit()) return false;
        // Only the asset number and the source side are written; destinations already chosen in
        // the line stay as they are.
        for (const auto& c : kAssetCopies) dsDoc_bt_tav.field(c.second).setValue(a.field(c.first).value());
        // Taken from the asset row at hand. Writing fields does not move the line cursor, so
        // showLineNames() cannot be relied on to update the labels here.
        lblDenTav_->setText(a.field(QStringLiteral("den_tav")).asString());
        if (!dsLocm.isActive()) dsLocm.open();
        const QString code = dsDoc_bt_tav.field(QStringLiteral("cod_locm_sursa")).asString();
        lblDenLocmSursa_->setText(
            !code.isEmpty() && dsLocm.locate(QStringLiteral("cod_locm"), Value(code), kvo::db::LocateOptions(true))
                ? dsLocm.field(QStringLiteral("den_locm")).asString()
                : QString());
        return true;
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

bool Tfrm_Doc_Bt_Tav::pickDestination(const QString& field) {
    for (const LinePicker& p : kPickers) {
        // The field name selects the picker; a name that is not in the table falls through the
        // loop and returns false.
        if (field != QLatin1String(p.field)) continue;
        if (!dsDoc_bt_tav.isActive()) return false;
        try {
            // Text still in a cell editor goes to the dataset before the picker runs, so it cannot
            // be committed later over the picked value.
            gridLinii_->view()->commitEditor();
            const bool copied = kvo::masterdata::runPickList(QString::fromLatin1(p.picker), dsDoc_bt_tav,
                                                              {{QString::fromLatin1(p.from), field}});
            // Among the destinations, only the location has a name label beside the grid. The code
            // is read back from the line, so the label follows what was really stored.
            if (copied && field == QLatin1String("cod_locm_dest")) {
                if (!dsLocm.isActive()) dsLocm.open();
                const QString code = dsDoc_bt_tav.field(field).asString();
                lblDenLocmDest_->setText(
                    !code.isEmpty() && dsLocm.locate(QStringLiteral("cod_locm"), Value(code), kvo::db::LocateOptions(true))
                        ? dsLocm.field(QStringLiteral("den_locm")).asString()
                        : QString());
            }
            return copied;
        } catch (const kvo::db::Abort&) {
        } catch (const kvo::db::DbError& e) {
            showDbError(e);
        }
        return false;
    }
    return false;
}

bool Tfrm_Doc_Bt_Tav::pickHeaderWorkPoint() {
    // The right is tested before anything else. The work point box takes no typing, so this picker
    // is where the value set by newNote() can be changed.
    if (!kvo::mayChangeWorkPoint) {
        kvo::screens::showMessage(kMsgFaraDreptPunct, kvo::screens::MessageKind::Warning);
        return false;
    }
    if (!dsDoc.isActive()) return false;
    try {
        return kvo::masterdata::runPickList(QStringLiteral("frmEu_punct_lucru"), dsDoc,
                                            {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}});
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

// ---------------------------------------------------------------- lines

bool Tfrm_Doc_Bt_Tav::deleteLine() { return gridLinii_->navigator()->trigger(DbNavigator::Delete); }

// ---------------------------------------------------------------- printing

void Tfrm_Doc_Bt_Tav::printClick() {
    gridLinii_->view()->commitEditor();
    // The page is built from saved rows, so a pending edit would be missing on paper. The user has
    // to save or discard it first.
    if (anyEditing()) {
        kvo::screens::showMessage(kMsgExecutatiCommit, kvo::screens::MessageKind::Warning);
        return;
    }
    // Both levels must have rows: the print query joins the header to its lines and would return
    // nothing for a note without any.
    if (!dsDoc.isActive() || dsDoc.isEmpty() || !dsDoc_bt_tav.isActive() || dsDoc_bt_tav.isEmpty()) {
        kvo::screens::showMessage(kMsgNimicDeListat, kvo::screens::MessageKind::Warning);
        return;
    }
    kvo::db::Params key = keyParams(dsDoc);
    try {
        WaitCursor wait;
        // The stamp counts only when the page came out: one transaction for
        // the stamp, the print data and the page.
        kvo::db::Transaction tx(dmKvo->pgConn);
        // The stamp time goes into a copy, because the loop below passes every name in key to the
        // print query, which knows only the three key parameters.
        kvo::db::Params stamp = key;
        stamp.set(QStringLiteral("data_listare"), QDateTime::currentDateTime());
        // Stamped before the print query opens: that query selects doc.data_listare, and a
        // transaction sees its own changes, so the page carries the new time.
        dmKvo->pgConn.exec(kSqlStampila, stamp);
        dsPrint_Bt_Tav.close();
        for (const QString& n : key.names()) dsPrint_Bt_Tav.setParam(n, key.value(n));
        dsPrint_Bt_Tav.open();
        // Reopened so that the page shows the company row as it is now and not as it was last
        // loaded.
        dmKvo->dsEuPg.close();
        dmKvo->dsEuPg.open();
        Rv_BT_Tav.executeReport(kPage);
        dsPrint_Bt_Tav.close();
        tx.commit();
    } catch (const kvo::db::DbError& e) {
        // When a handler is entered, tx has already gone out of scope without its commit. The
        // print query is closed here because the exception skipped the regular close.
        dsPrint_Bt_Tav.close();
        showDbError(e);
    } catch (const std::exception& e) {
        dsPrint_Bt_Tav.close();
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
    }
    try {
        // The stamp was written by a direct update, which dsDoc knows nothing about. Reading the
        // row again brings data_listare into its box, or shows the old value after a failure.
        dsDoc.refresh();
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

void Tfrm_Doc_Bt_Tav::printJavaClick() {
    // The wait cursor lasts until the method returns, through the call for the document and the
    // stamp.
    WaitCursor wait;
    gridLinii_->view()->commitEditor();
    if (anyEditing()) {
        kvo::screens::showMessage(QStringLiteral("Tastati Commit sau RollBack.."), kvo::screens::MessageKind::Warning);
        return;
    }
    // Only the header is required here; unlike printClick(), this path does not test for lines.
    if (!dsDoc.isActive() || dsDoc.isEmpty()) return;
    QString result;
    try {
        result = frmProcedures()->printDocNume(dsDoc.field(QStringLiteral("data_doc")).asDate(),
                                               dsDoc.field(QStringLiteral("tip_doc")).asString(),
                                               dsDoc.field(QStringLiteral("nr_doc")).asString(), true, kReportJava,
                                               kReportJava, QStringLiteral("open"), 1);
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return;
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
        return;
    }
    // The service returned the document: the note counts as listed.
    try {
        // The stamp goes through the dataset, so the boxes follow by its signals and no refresh is
        // needed. It comes after the call, so a failed call, which returns earlier, leaves
        // data_listare unchanged.
        dsDoc.edit();
        dsDoc.field(QStringLiteral("data_listare")).setValue(QDateTime::currentDateTime());
        dsDoc.post();
    } catch (const kvo::db::DbError& e) {
        // A failed post would leave the header in edit and make the next print attempt refuse, so
        // the edit is dropped before the message appears.
        if (isEditing(dsDoc)) dsDoc.cancelEdit();
        showDbError(e);
    }
    if (!result.isEmpty()) kvo::screens::showMessage(result);
}

void Tfrm_Doc_Bt_Tav::stergeDataListareClick() {
    if (!kvo::screens::askQuestion(kMsgStergeDataListare)) return;
    if (!dsDoc.isActive() || dsDoc.isEmpty()) return;
    try {
        // A header already in edit is not restarted; its pending changes are posted together with
        // the cleared stamp.
        if (!isEditing(dsDoc)) dsDoc.edit();
        // Null is the same state a new note has before its first listing, since newNote() sets no
        // value for this field.
        dsDoc.field(QStringLiteral("data_listare")).setNull();
        dsDoc.post();
        dsDoc.refresh();
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}
