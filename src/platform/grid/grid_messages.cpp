#include "platform/grid/grid_messages.h"

#include <QMessageBox>

namespace kvo::grid {

namespace {
GridMessageHandler& handlerRef() {
    static GridMessageHandler h;
    return h;
}
}  // namespace

bool showGridMessage(QWidget* parent, GridMessage kind, const QString& text) {
    if (handlerRef()) return handlerRef()(parent, kind, text);
    if (kind == GridMessage::Question)
        return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    QMessageBox::critical(parent, QString(), text);
    return false;
}

GridMessageHandler setGridMessageHandler(GridMessageHandler handler) {
    GridMessageHandler old = std::move(handlerRef());
    handlerRef() = std::move(handler);
    return old;
}

}  // namespace kvo::grid
