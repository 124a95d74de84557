// The two-list filter dialogs for the callers in other parts of the program
// (the new report launcher): installed once as the core's filter-dialog
// runner, by registry key ("frmFiltruPartener").
#include "core/screens/u_filterDialogs.h"
#include "masterdata/u_frmFiltruDialogs.h"

namespace {

std::optional<QString> runTwoList(const QString& key) {
    const QString name = QStringLiteral("T") + key;
    if (!kvo::masterdata::findTwoList(name)) return std::nullopt;
    kvo::masterdata::TwoListDialog* dialog = kvo::masterdata::twoListDialog(name);
    if (!dialog || dialog->execute() != QDialog::Accepted) return std::nullopt;
    return dialog->result();
}

[[maybe_unused]] const bool kRunnerInstalled = [] {
    kvo::setFilterDialogRunner(runTwoList);
    return true;
}();

}  // namespace
