/*
 * Shows, as a read-only warning, the 'FactCI' documents of a period whose VAT-on-collection flag
 * is off; openFor binds the two dates, reruns the query and tells the caller whether there is
 * anything to show.
 */
#include "lists/suppliers_stock/u_frmDoc_TVA_la_incasare.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/grid/db_grid.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// A document with a null da_nu_tva_la_incasare is left out, because "not null" is null in SQL. A
// null tip_tratare_tva on the header is kept, because coalesce turns it into '' before the "not
// in" test. Both ends of the period count.
const QString kSql = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, partener, da_nu_tva_la_incasare from doc d where d.tip_doc = 'FactCI' and "
    "d.data_anulare is null and not d.da_nu_tva_la_incasare and d.data_doc between :data_incep and :data_sf and not "
    "exists (select 1 from doc_poz p where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc "
    "and p.tip_tratare_tva in ('TVAInclus', 'SDD')) and coalesce(d.tip_tratare_tva, '') not in ('Autofacturare', "
    "'Taxare Inversa', 'TVA Inclus', 'TVA Neimpozabil') order by data_doc, nr_doc");
}  // namespace

TfrmDoc_TVA_la_incasare::TfrmDoc_TVA_la_incasare(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("frmDoc_TVA_la_incasare"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Atentie! Aceste facturi nu au TVA la incasare si ar trebui sa aiba!"), this));
    grid = new kvo::grid::DbGrid(this);
    if (dmKvo) dsdocTVA_la_incasare.setConnection(&dmKvo->pgConn);
    dsdocTVA_la_incasare.setSql(kSql);
    dsdocTVA_la_incasare.setReadOnly(true);
    grid->setDataset(&dsdocTVA_la_incasare);
    grid->setColumns({{QStringLiteral("data_doc"), QStringLiteral("Data")},
                      {QStringLiteral("tip_doc"), QStringLiteral("Tip")},
                      {QStringLiteral("nr_doc"), QStringLiteral("Nr. doc.")},
                      {QStringLiteral("partener"), QStringLiteral("Partener")},
                      {QStringLiteral("da_nu_tva_la_incasare"), QStringLiteral("TVA la incasare")}});
    grid->setReadOnly(true);
    grid->setNavigatorVisible(true);
    v->addWidget(grid);
    resize(640, 360);
}

// Members are destroyed before the QWidget base deletes its children, so the grid is deleted by
// hand here while the query it shows still exists.
TfrmDoc_TVA_la_incasare::~TfrmDoc_TVA_la_incasare() {
    delete grid;
    grid = nullptr;
}

// Can be called again for another period: the close comes first, so that open runs the query with
// the new dates.
bool TfrmDoc_TVA_la_incasare::openFor(const QDate& start, const QDate& end) {
    dsdocTVA_la_incasare.close();
    dsdocTVA_la_incasare.setParam(QStringLiteral("data_incep"), start);
    dsdocTVA_la_incasare.setParam(QStringLiteral("data_sf"), end);
    dsdocTVA_la_incasare.open();
    return !dsdocTVA_la_incasare.isEmpty();
}

KVO_REGISTER_SCREEN(TfrmDoc_TVA_la_incasare, frmDoc_TVA_la_incasare, kvo::screens::Mode::Modal);
