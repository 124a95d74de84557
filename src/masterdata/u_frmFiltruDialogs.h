#pragma once
// The two-list filter dialogs: one descriptor row each (the table in the
// .cpp) and one instance each, kept by the screen registry under its form
// name ("frmFiltruPartener"), created on first use and kept until exit.
//
//   auto* d = kvo::masterdata::frmFiltruPartener();
//   if (d->execute() == QDialog::Accepted) text = d->result();   // 'A','B'
#include "masterdata/u_frmTwoList.h"

#include <QList>

namespace kvo::masterdata {

// The ten rows, in the launcher's order.
const QList<TwoListDescriptor>& twoListRows();
// The row of this class name ("TfrmFiltruCont"); nullptr when there is none.
const TwoListDescriptor* findTwoList(const QString& name);
// The instance of the dialog with this class name, created on first use; a
// name without a row raises kvo::db::DbError.
TwoListDialog* twoListDialog(const QString& name);

TwoListDialog* frmFiltruPartener();
TwoListDialog* frmFiltruCont();
TwoListDialog* frmFiltruGrupeParteneri();
TwoListDialog* frmFiltruMoneda();
TwoListDialog* frmFiltruLoc();
TwoListDialog* frmFiltruGrupeDocument();
TwoListDialog* frmFiltruMagazii();
TwoListDialog* frmFiltruArticol();
TwoListDialog* frmFiltruComInt();
TwoListDialog* frmFiltruComenziInt();

}  // namespace kvo::masterdata
