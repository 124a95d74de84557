/*
 * Keeps one process-wide runner, which setFilterDialogRunner() swaps and runFilterDialog() calls;
 * while none is installed the answer is nullopt.
 */
#include "core/screens/u_filterDialogs.h"

namespace kvo {

namespace {
FilterDialogRunner& installed() {
    // Constructed on first use, so installing is possible even during static initialisation.
    static FilterDialogRunner runner;
    return runner;
}
}  // namespace

FilterDialogRunner setFilterDialogRunner(FilterDialogRunner runner) {
    FilterDialogRunner previous = std::move(installed());
    installed() = std::move(runner);
    return previous;
}

std::optional<QString> runFilterDialog(const QString& key) {
    const FilterDialogRunner& runner = installed();
    if (!runner) return std::nullopt;
    return runner(key);
}

}  // namespace kvo
