#pragma once
// The tick-list dialogs: one descriptor each, one instance each held in its
// global variable (created on first use, kept until exit), and the
// selection-dialog service the report builders of the data module use.
#include "core/u_selectionDialogs.h"
#include "masterdata/u_frmTickList.h"

namespace kvo::masterdata {

extern TickListDialog* frmPartener_select;
extern TickListDialog* frmGrupe_partener_select;
extern TickListDialog* frmMag_select;
extern TickListDialog* frmLoc_select;
extern TickListDialog* frmArticolSelect;
extern TickListDialog* frmArticol_Select;
extern TickListDialog* frmGrupe_articol_select;
extern TickListDialog* frmGrupe_articolselect;
extern TickListDialog* frmComisionar_Select;

const TickListDescriptor& tickListDescriptor(kvo::reportsql::TickDialog dialog);
// The dialog's instance, created on first use.
TickListDialog* tickListDialog(kvo::reportsql::TickDialog dialog);

// The selection dialogs of the production services (kvo::selectionDialogs()):
// shows the requested dialog on the requested session with the requested
// statements.
class TickListDialogs : public kvo::ISelectionDialogs {
public:
    kvo::TickListOutcome showTickList(const kvo::TickListRequest& request) override;
};

// The program's one instance, handed to the production services at start-up.
TickListDialogs& tickListDialogs();

}  // namespace kvo::masterdata
