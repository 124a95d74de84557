#pragma once
// Message boxes of the grid layer (navigator errors, delete confirmation,
// edit errors), replaceable so that tests and the application can route them.
#include <QString>
#include <functional>

class QWidget;

namespace kvo::grid {

enum class GridMessage { Error, Question };

// Returns true for "Yes" on a question (ignored for errors).
using GridMessageHandler = std::function<bool(QWidget* parent, GridMessage kind, const QString& text)>;

bool showGridMessage(QWidget* parent, GridMessage kind, const QString& text);
// An empty handler restores the message boxes; returns the previous handler.
GridMessageHandler setGridMessageHandler(GridMessageHandler handler);

}  // namespace kvo::grid
