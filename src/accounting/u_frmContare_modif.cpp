/*
 * Edits one document's accounting data through three queries: the header row, its lines and its
 * posting rows, all selected by the same three-part document key. The constructor wires edit boxes
 * and check boxes to header fields by object name and binds the two grids to the other queries.
 * Values flow from the header query to the widgets in showHeader, and back through boxEdited and
 * the check box handler, which put the row in edit mode. The flag showing_ keeps these two
 * directions from triggering each other. Pickers write straight into a query, and its
 * field-changed callback then repaints the header. setDocument has to supply the key before rows
 * can be found.
 */
#include "accounting/u_frmContare_modif.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_nomenclature.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_view.h"

#include "ui_u_frmContare_modif.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

KVO_REGISTER_SCREEN(TfrmContare_modif, frmContare_modif, kvo::screens::Mode::Modeless);

using kvo::grid::ColumnKind;
using kvo::grid::GridColumn;
using kvo::masterdata::PickCopy;

namespace {

// ---------------------------------------------------------------- SQL texts

const QString kDocSql = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, conts_doc, conta_doc, da_nu_contare, partener, com_int, reprezentind, loc,"
    " gr_chelt_ven_postc, conts_doc_tva, conta_doc_tva, conts_gar, conta_gar, conts_direct_coresp,"
    " conta_direct_coresp, da_nu_direct, conts_gar_tva, conta_gar_tva, emitent, conts_avans, conta_avans, moneda,"
    " activitate, tip_tratare_tva, nr_nir_client"
    " from doc where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc");
// The last two columns are aliased, so the grid columns and any code reading the rows must use
// data_tina and decont_tina, not the table's own names. Ordering by scv keeps the lines in a
// stable order across a requery.
const QString kDocPozSql = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts, conta, conts_venit, conta_venit, proc_tva,"
    " com_int, loc, gr_chelt_ven_postc, da_nu_repartizabil_marfa, tip_tratare_tva, activitate, lot, detaliu_articol,"
    " data_confirmare, data_sf, da_nu_avans, cod_rezervare_furn, val_furn_previz, furnizor, val_mon,"
    " data_expirare as data_tina, locatie_magazie as decont_tina"
    " from doc_poz where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv");
// All columns are fetched although the grid lists its own selection. Key fields and columns that
// have no grid column are therefore still present in the row.
const QString kDocContareSql = QStringLiteral(
    "select * from doc_contare where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv");

// The "..." buttons of the header: the picker and what it fills.
struct HeaderPick {
    // Doubles as the argument of pickHeader and, after the prefix "btn", as the object name of the
    // push button: "Cont_doc" belongs to btnCont_doc.
    const char* button;
    const char* picker;
    // Each pair goes from a field of the picker's row to a field of the header row. The account
    // pickers carry two pairs, because an account is stored as conts plus conta and both have to
    // change together.
    QList<PickCopy> copies;
};

PickCopy copy(const char* from, const char* to) { return PickCopy{QLatin1String(from), QLatin1String(to)}; }

// The table is built on the first call and kept for the life of the program. Its order is also the
// order returned by headerButtons.
const QList<HeaderPick>& headerPicks() {
    static const QList<HeaderPick> t{
        {"Cont_doc", "frmConta", {copy("conts", "conts_doc"), copy("conta", "conta_doc")}},
        {"Cont_tva", "frmConta", {copy("conts", "conts_doc_tva"), copy("conta", "conta_doc_tva")}},
        {"Cont_gar", "frmConta", {copy("conts", "conts_gar"), copy("conta", "conta_gar")}},
        {"Cont_tva_gar", "frmConta", {copy("conts", "conts_gar_tva"), copy("conta", "conta_gar_tva")}},
        {"Cont_coresp", "frmConta", {copy("conts", "conts_direct_coresp"), copy("conta", "conta_direct_coresp")}},
        {"Cont_av", "frmConta", {copy("conts", "conts_avans"), copy("conta", "conta_avans")}},
        {"Comanda", "frmCom_int", {copy("com_int", "com_int")}},
        {"Loc", "frmLoc", {copy("loc", "loc")}},
        {"GrChelt", "frmGr_Chelt_Ven_Postc", {copy("gr_chelt_ven_postc", "gr_chelt_ven_postc")}},
        {"Activitate", "frmActivitate", {copy("activitate", "activitate")}},
        {"Tip_tva", "frmTip_tratare_tva", {copy("tip_tratare_tva", "tip_tratare_tva")}},
    };
    return t;
}

// The cells of the lines with a picker.
bool linePick(const QString& field, QString* picker, QList<PickCopy>* copies) {
    // The outputs are written only when the field matches; otherwise they keep what the caller put
    // in. For example, "conts_venit" gives the picker frmConta and copies conts to conts_venit and
    // conta to conta_venit.
    if (field == QLatin1String("conts")) {
        *picker = QStringLiteral("frmConta");
        *copies = {copy("conts", "conts"), copy("conta", "conta")};
    } else if (field == QLatin1String("conts_venit")) {
        *picker = QStringLiteral("frmConta");
        *copies = {copy("conts", "conts_venit"), copy("conta", "conta_venit")};
    } else if (field == QLatin1String("tip_tratare_tva")) {
        *picker = QStringLiteral("frmTip_tratare_tva");
        *copies = {copy("tip_tratare_tva", "tip_tratare_tva")};
    } else if (field == QLatin1String("com_int")) {
        *picker = QStringLiteral("frmCom_int");
        *copies = {copy("com_int", "com_int")};
    } else if (field == QLatin1String("loc")) {
        *picker = QStringLiteral("frmLoc");
        *copies = {copy("loc", "loc")};
    } else if (field == QLatin1String("gr_chelt_ven_postc")) {
        *picker = QStringLiteral("frmGr_Chelt_Ven_Postc");
        *copies = {copy("gr_chelt_ven_postc", "gr_chelt_ven_postc")};
    } else {
        return false;
    }
    return true;
}

// Header fields the editor shows but does not change.
const QStringList kShownOnly{"data_doc", "tip_doc", "nr_doc", "partener", "reprezentind", "emitent", "moneda"};

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

}  // namespace

// Wires everything but opens no query: rows are read by setDocument, or by reopen when the dialog
// is shown. setupUi has to run first, because the header widgets and buttons are looked up among
// the children it creates.
TfrmContare_modif::TfrmContare_modif(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmContare_modif) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmContare_modif"));
    gridPoz = ui->gridPoz;
    gridContare = ui->gridContare;

    for (kvo::db::Query* q : {&dsdoc, &dsdoc_poz, &dsDoc_contare}) q->setConnection(&dmKvo->conKvo);
    dsdoc.setSql(kDocSql);
    dsdoc.setUpdateTable(QStringLiteral("doc"));
    // The header is identified by date, type and number alone; the lines and posting rows below
    // add scv, since many of them share one document key.
    dsdoc.setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    dsdoc_poz.setSql(kDocPozSql);
    dsdoc_poz.setUpdateTable(QStringLiteral("doc_poz"));
    dsdoc_poz.setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("scv")});
    dsDoc_contare.setSql(kDocContareSql);
    dsDoc_contare.setUpdateTable(QStringLiteral("doc_contare"));
    dsDoc_contare.setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("scv")});

    // the header: the key, partner, text, issuer and currency are shown only
    navDoc = ui->navDoc;
    navDoc->setVisibleButtons(kvo::grid::DbNavigator::Navigation | kvo::grid::DbNavigator::Edit |
                              kvo::grid::DbNavigator::Post | kvo::grid::DbNavigator::Cancel |
                              kvo::grid::DbNavigator::Refresh);
    navDoc->setDataset(&dsdoc);
    // The search also returns line edits that do not belong to a header field, so the "ed_" prefix
    // decides which ones are bound. What follows the prefix must be a column of the header select,
    // because showHeader looks it up by that name: "ed_conts_doc" binds to conts_doc.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (!e->objectName().startsWith(QLatin1String("ed_"))) continue;
        const QString field = e->objectName().mid(3);
        boxes_.insert(field, e);
        e->setReadOnly(kShownOnly.contains(field));
        // The field name is captured by value, since the loop variable is gone by the time the
        // signal fires.
        connect(e, &QLineEdit::editingFinished, this, [this, field] { boxEdited(field); });
    }
    for (QCheckBox* c : findChildren<QCheckBox*>()) {
        if (!c->objectName().startsWith(QLatin1String("chk_"))) continue;
        // The prefix "chk_" has four characters, so a box named "chk_da_nu_contare" would be bound
        // to da_nu_contare.
        const QString field = c->objectName().mid(4);
        checks_.insert(field, c);
        connect(c, &QCheckBox::toggled, this, [this, field](bool on) {
            // setChecked in showHeader also emits toggled. Without the showing_ test, merely
            // displaying a row could write to the dataset.
            if (showing_ || !dsdoc.isActive() || dsdoc.isEmpty()) return;
            // Leaves the row out of edit mode when the box already agrees with the stored value.
            if (dsdoc.field(field).asBool() == on) return;
            dsdoc.edit();
            dsdoc.field(field).setValue(on);
        });
    }
    // Four events repaint the header. The field-changed one matters for pickers: they write into
    // the query without touching the widgets, so the boxes would otherwise keep the old text.
    dsdoc.onAfterOpen = [this](kvo::db::Query&) { showHeader(); };
    dsdoc.onAfterScroll = [this](kvo::db::Query&) { showHeader(); };
    dsdoc.onFieldChanged = [this](kvo::db::Query&, const kvo::db::Field&) { showHeader(); };
    dsdoc.onAfterPost = [this](kvo::db::Query&) { showHeader(); };

    QList<GridColumn> pozCols;
    for (const char* f : {"scv", "articol", "cant", "pret", "val_mon", "conts", "conta", "conts_venit", "conta_venit",
                          "proc_tva", "com_int", "loc", "gr_chelt_ven_postc", "da_nu_repartizabil_marfa",
                          "tip_tratare_tva", "activitate", "lot", "detaliu_articol", "data_confirmare", "data_sf",
                          "da_nu_avans", "cod_rezervare_furn", "val_furn_previz", "furnizor", "data_tina", "decont_tina"}) {
        GridColumn c{QLatin1String(f)};
        QString picker;
        QList<PickCopy> copies;
        // Asks the same function as the click handler below, so a column is marked as a lookup
        // exactly when a picker exists for it. A new picker only needs a branch in linePick.
        if (linePick(c.field, &picker, &copies)) c.kind = ColumnKind::Lookup;
        if (c.field == QLatin1String("data_sf")) {
            c.caption = QStringLiteral("data_sf_bilet");
            c.visible = false;
        }
        pozCols << c;
    }
    gridPoz->setColumns(pozCols);
    gridPoz->setAppendAllowed(true);
    gridPoz->setFooterVisible(true);
    gridPoz->addFooterSummary(QStringLiteral("val_mon"), kvo::grid::SummaryKind::Sum, QStringLiteral("##,###.##"));
    gridPoz->setDataset(&dsdoc_poz);

    QList<GridColumn> contCols;
    for (const char* f : {"scv", "explicatie", "valoare_lei", "conts_db", "conta_db", "moneda_db", "valoare_db", "conts_cr",
                          "conta_cr", "moneda_cr", "valoare_cr", "jurnal", "aplicatie", "curs_db", "curs_cr", "proc_tva",
                          "com_int", "loc", "activitate", "gr_chelt_ven_postc", "partener"})
        contCols << GridColumn(QLatin1String(f));
    gridContare->setColumns(contCols);
    gridContare->setAppendAllowed(true);
    gridContare->setDataset(&dsDoc_contare);

    // Only the field name arrives with the signal, so the picker and its copies are worked out
    // again here. A field without a picker, or a closed query, ends the request silently.
    connect(gridPoz, &kvo::grid::DbGrid::lookupRequested, this, [this](const QString& field) {
        QString picker;
        QList<PickCopy> copies;
        if (!linePick(field, &picker, &copies) || !dsdoc_poz.isActive()) return;
        try {
            kvo::masterdata::runPickList(picker, dsdoc_poz, copies);
        } catch (const kvo::db::DbError& e) {
            showDbError(e);
        }
    });
    for (const HeaderPick& h : headerPicks()) {
        // A table entry whose button is not on the form is skipped, so the table may hold more
        // entries than the form has buttons.
        auto* b = findChild<QPushButton*>(QStringLiteral("btn") + QLatin1String(h.button));
        if (b) connect(b, &QPushButton::clicked, this, [this, name = QString::fromLatin1(h.button)] { pickHeader(name); });
    }
    kvo::screens::translateOnActivate(this);
}

// The queries are members and are destroyed before the child widgets, which the QWidget base
// destructor deletes later. Callbacks, navigator and grids are therefore detached first, so none
// of them reaches a query that is gone. Deleting ui frees only the struct of pointers, not the
// widgets.
TfrmContare_modif::~TfrmContare_modif() {
    dsdoc.onAfterOpen = nullptr;
    dsdoc.onAfterScroll = nullptr;
    dsdoc.onFieldChanged = nullptr;
    dsdoc.onAfterPost = nullptr;
    navDoc->setDataset(nullptr);
    for (kvo::grid::DbGrid* g : {gridPoz, gridContare}) g->setDataset(nullptr);
    delete ui;
}

QStringList TfrmContare_modif::headerButtons() {
    QStringList out;
    for (const HeaderPick& h : headerPicks()) out << QLatin1String(h.button);
    return out;
}

// The key is set on each query before that query is read, and a closed query is opened here. The
// date is bound as midnight of the given day. A database error is not caught here, so it reaches
// the caller, possibly after the first queries have already moved to the new document.
void TfrmContare_modif::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    for (kvo::db::Query* q : {&dsdoc, &dsdoc_poz, &dsDoc_contare}) {
        q->setParam(QStringLiteral("data_doc"), kvo::db::Value(QDateTime(dataDoc, QTime(0, 0))));
        q->setParam(QStringLiteral("tip_doc"), tipDoc);
        q->setParam(QStringLiteral("nr_doc"), nrDoc);
        if (q->isActive()) q->refresh();
        else q->open();
    }
}

// Keeps the parameters as they are, so it rereads the document chosen by the last setDocument.
void TfrmContare_modif::reopen() {
    for (kvo::db::Query* q : {&dsdoc, &dsdoc_poz, &dsDoc_contare}) {
        if (q->isActive()) q->refresh();
        else q->open();
    }
}

void TfrmContare_modif::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them avoids a requery while the user is in the middle of editing.
    if (event->spontaneous()) return;
    try {
        reopen();
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

// Returns null for a field that has no bound edit box.
QLineEdit* TfrmContare_modif::box(const QString& field) const { return boxes_.value(field); }

// With no row, all boxes are emptied and all check boxes cleared, so nothing of the previous
// document stays visible. showing_ is raised around the whole pass to mute the widgets' own
// handlers.
void TfrmContare_modif::showHeader() {
    showing_ = true;
    const bool row = dsdoc.isActive() && !dsdoc.isEmpty();
    for (auto it = boxes_.constBegin(); it != boxes_.constEnd(); ++it) {
        QString text;
        if (row) {
            const kvo::db::Field f = dsdoc.field(it.key());
            text = f.type() == kvo::db::Type::Date && !f.isNull() ? f.asDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                                  : f.asString();
        }
        // Writing only changed text matters because setText moves the cursor and clears the undo
        // history, and this method runs after each field change.
        if (it.value()->text() != text) it.value()->setText(text);
    }
    for (auto it = checks_.constBegin(); it != checks_.constEnd(); ++it)
        it.value()->setChecked(row && dsdoc.field(it.key()).asBool());
    showing_ = false;
}

void TfrmContare_modif::boxEdited(const QString& field) {
    // Shown-only fields are refused here as well, because their read-only boxes are connected to
    // the same signal.
    if (showing_ || kShownOnly.contains(field) || !dsdoc.isActive() || dsdoc.isEmpty()) return;
    const QString text = boxes_.value(field)->text();
    // editingFinished can fire on a plain focus change, so unchanged text must not start an edit
    // of the row.
    if (text == dsdoc.field(field).asString()) return;
    try {
        dsdoc.edit();
        // An emptied box stores null rather than an empty string. The change stays in the edited
        // row until it is posted.
        dsdoc.field(field).setValue(text.isEmpty() ? kvo::db::Value::null() : kvo::db::Value(text));
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

// Returns false for an unknown button name, when there is no header row, and after a database
// error that has been shown. Otherwise the result is that of the pick list.
bool TfrmContare_modif::pickHeader(const QString& button) {
    for (const HeaderPick& h : headerPicks()) {
        if (button != QLatin1String(h.button)) continue;
        if (!dsdoc.isActive() || dsdoc.isEmpty()) return false;
        try {
            return kvo::masterdata::runPickList(QLatin1String(h.picker), dsdoc, h.copies);
        } catch (const kvo::db::DbError& e) {
            showDbError(e);
            return false;
        }
    }
    return false;
}
