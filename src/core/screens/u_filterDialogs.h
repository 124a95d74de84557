#pragma once
// The two-list filter dialogs as their callers see them (the report
// launchers live in another part of the program than the dialogs).
//
// A dialog is named by its registry key ("frmFiltruPartener"); running it
// shows it modally. After "OK" the caller gets the dialog's result, the
// chosen keys as one list of SQL literals ('A','B'; accounts
// ('401','401.01')), empty for an empty selection; any other way of closing
// gives nothing, and the caller keeps what it had.
//
// The master data installs the runner once (its dialogs); tests may put a
// double in its place and the previous one back.
#include <QString>
#include <functional>
#include <optional>

namespace kvo {

using FilterDialogRunner = std::function<std::optional<QString>(const QString& key)>;

// Installs `runner` and returns the one installed before (empty: none).
FilterDialogRunner setFilterDialogRunner(FilterDialogRunner runner);
// Runs the dialog of `key`: its result after OK, nullopt when it was closed
// otherwise or when no dialog of that key exists.
std::optional<QString> runFilterDialog(const QString& key);

}  // namespace kvo
