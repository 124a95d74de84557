/*
 * Puts up the grid's error and question boxes, reading the hook afresh from one function-local
 * static for each message, so a newly set hook counts from the next message on.
 */
#include "platform/grid/grid_messages.h"

#include <QMessageBox>

namespace kvo::grid {

namespace {
GridMessageHandler& hookRef() {
    static GridMessageHandler h;
    return h;
}
}  // namespace

bool showGridMessage(QWidget* parent, GridMessage kind, const QString& text) {
    if (hookRef()) return hookRef()(parent, kind, text);
    // Only Yes gives true; No and a closed box both give false.
    if (kind == GridMessage::Question)
        return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    QMessageBox::critical(parent, QString(), text);
    return false;
}

GridMessageHandler setGridMessageHook(GridMessageHandler hook) {
    GridMessageHandler old = std::move(hookRef());
    hookRef() = std::move(hook);
    return old;
}

}  // namespace kvo::grid
