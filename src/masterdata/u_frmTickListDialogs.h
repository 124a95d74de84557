#pragma once
// The tick-list dialogs: one descriptor row each (the table in the .cpp,
// added to the core's descriptor registry), one instance each kept by the
// screen registry under its form name (created on first use, kept until
// exit), and the selection-dialog service the report builders of the data
// module use (installed when the program starts).
#include "core/screens/u_selectionDialogs.h"
#include "masterdata/u_frmTickList.h"

namespace kvo::masterdata {

// The rows of the master data's tick-list dialogs.
const QList<TickListDescriptor>& tickListRows();

// The instance of the dialog with this descriptor name ("TfrmPartener_select"),
// created on first use; a name without a row raises kvo::db::DbError.
TickListDialog* tickListDialog(const QString& name);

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
