/*
 * Searches the transfer notes of a period and passes the current row on to the note screen.
 * Showing the window and pressing the search button both end in cauta(), which binds the two dates
 * and reopens dsCauta; the grid is only a view of that dataset. editeaza() needs an active dataset
 * and makes the note screen load the row. Both screens depend on the current row of dsCauta, so
 * the search is hidden rather than closed and its rows stay behind the open note.
 */
#include "fixedassets/u_frm_Doc_Bt_Tav_cauta.h"

#include "ui_u_frm_Doc_Bt_Tav_cauta.h"

#include "fixedassets/u_screenHelpers.h"
#include "fixedassets/u_frm_Doc_Bt_Tav.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

using kvo::grid::GridColumn;

using namespace kvo::fixedassets;

namespace {

// ---- SQL texts
const QStringList kSqlCauta = {
    QStringLiteral("select doc.data_doc, doc.tip_doc, doc.nr_doc, doc_bt_tav.nr_inv, doc.data_listare, tavur.den_tav,"),
    QStringLiteral("       doc_bt_tav.cod_locm_sursa, ls.den_locm as den_locm_sursa, doc_bt_tav.com_int_sursa,"),
    QStringLiteral("       doc_bt_tav.loc_chelt_postcalc_sursa, doc_bt_tav.eu_punct_lucru_sursa,"),
    QStringLiteral("       doc_bt_tav.respons_tav_sursa, doc_bt_tav.cod_locm_dest, ld.den_locm as den_locm_dest,"),
    QStringLiteral("       doc_bt_tav.com_int_dest, doc_bt_tav.loc_chelt_postcalc_dest, doc_bt_tav.eu_punct_lucru_dest,"),
    QStringLiteral("       doc_bt_tav.respons_tav_dest, doc.obs_txt, doc.eu_punct_lucru, doc.emitent, doc.operator"),
    QStringLiteral("from doc left outer join doc_bt_tav on doc.data_doc = doc_bt_tav.data_doc"),
    QStringLiteral("                and doc.tip_doc = doc_bt_tav.tip_doc and doc.nr_doc = doc_bt_tav.nr_doc"),
    QStringLiteral("     left outer join tavur on doc_bt_tav.nr_inv = tavur.nr_inv"),
    QStringLiteral("     left outer join locm ls on doc_bt_tav.cod_locm_sursa = ls.cod_locm"),
    QStringLiteral("     left outer join locm ld on doc_bt_tav.cod_locm_dest = ld.cod_locm"),
    QStringLiteral("where doc.tip_doc = 'BT_Tav' and doc.data_doc between :data_incep and :data_sf"),
    QStringLiteral("order by doc.data_doc,  doc.tip_doc, doc.nr_doc, doc_bt_tav.nr_inv"),
};

// These names must match the result columns of kSqlCauta, aliases included: den_locm_sursa and
// den_locm_dest exist only as "as" names there, because locm is joined twice.
const char* const kColumns[] = {
    "data_doc",         "tip_doc",        "nr_doc",           "nr_inv",
    "data_listare",     "den_tav",        "cod_locm_sursa",   "den_locm_sursa",
    "com_int_sursa",    "loc_chelt_postcalc_sursa",           "eu_punct_lucru_sursa",
    "respons_tav_sursa", "cod_locm_dest", "den_locm_dest",    "com_int_dest",
    "loc_chelt_postcalc_dest",            "eu_punct_lucru_dest", "respons_tav_dest",
    "obs_txt",          "eu_punct_lucru", "emitent",          "operator",
};

}  // namespace

KVO_REGISTER_SCREEN(Tfrm_Doc_Bt_Tav_cauta, frm_Doc_Bt_Tav_cauta, kvo::screens::Mode::Modeless, {"Transferuri"});

Tfrm_Doc_Bt_Tav_cauta::Tfrm_Doc_Bt_Tav_cauta(QWidget* parent) : QWidget(parent), ui_(new Ui::Tfrm_Doc_Bt_Tav_cauta) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frm_Doc_Bt_Tav_cauta"));
    dsCauta.setConnection(&dmKvo->pgConn);
    dsCauta.setSql(kSqlCauta);
    // A row joins a note, one line and looked-up names, so it matches no single table it could be
    // written back to.
    dsCauta.setReadOnly(true);

    deIncep_ = setupEmptyableDateEdit(ui_->deDataIncep);
    deSf_ = setupEmptyableDateEdit(ui_->deDataSf);
    btnCauta_ = ui_->cauta;
    btnCauta_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnEditeaza_ = ui_->btnEditeaza;
    grid_ = ui_->cxGrid1;
    QList<GridColumn> cols;
    for (const char* f : kColumns) cols << GridColumn(QString::fromLatin1(f));
    grid_->setColumns(cols);
    grid_->setReadOnly(true);
    grid_->setNavigatorVisible(false);
    grid_->setDataset(&dsCauta);

    connect(btnCauta_, &QPushButton::clicked, this, &Tfrm_Doc_Bt_Tav_cauta::cauta);
    connect(btnEditeaza_, &QPushButton::clicked, this, [this] { editeaza(); });
}

// The grid lets go of dsCauta while both still exist. Deleting ui_ frees only the struct of
// pointers; the child widgets die later in the QWidget destructor, after the member dsCauta is
// gone.
Tfrm_Doc_Bt_Tav_cauta::~Tfrm_Doc_Bt_Tav_cauta() {
    grid_->setDataset(nullptr);
    delete ui_;
}

bool Tfrm_Doc_Bt_Tav_cauta::dataSfEmpty() const { return deSf_->date() <= kEmptyDate; }

void Tfrm_Doc_Bt_Tav_cauta::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and must not rerun the search or move the current row.
    if (e->spontaneous()) return;
    if (dataSfEmpty()) {
        deIncep_->setDate(QDate::currentDate());
        deSf_->setDate(QDate::currentDate());
    }
    cauta();
}

// An empty date is bound as null, and "between" with a null bound is never true. With no start and
// an end of 31 May the list is therefore empty, not open-ended.
void Tfrm_Doc_Bt_Tav_cauta::cauta() {
    const auto day = [](const QDateEdit* d) {
        return d->date() <= kEmptyDate ? kvo::db::Value::null() : kvo::db::Value(d->date());
    };
    try {
        // Declared inside the try block, so the object is destroyed before the handler shows its
        // message.
        WaitCursor wait;
        dsCauta.close();
        dsCauta.setParam(QStringLiteral("data_incep"), day(deIncep_));
        dsCauta.setParam(QStringLiteral("data_sf"), day(deSf_));
        dsCauta.open();
    } catch (const kvo::db::DbError& ex) {
        kvo::screens::showMessage(ex.message(), kvo::screens::MessageKind::Error);
    }
}

bool Tfrm_Doc_Bt_Tav_cauta::editeaza() {
    Tfrm_Doc_Bt_Tav* note = frm_Doc_Bt_Tav();
    if (!dsCauta.isActive()) {
        kvo::screens::showMessage(kMsgCautati);
        return false;
    }
    if (note->isVisible()) {
        // The note already shows another note: it is read again, unless it
        // holds unsaved changes.
        if (!note->closeQuery()) return false;
        // show() on a visible widget raises no new show event, so the note has to be told to load
        // the row.
        note->openNote();
    }
    note->show();
    note->raise();
    hide();
    return true;
}
