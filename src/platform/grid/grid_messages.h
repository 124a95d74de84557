#pragma once
// Message boxes of the grid layer (navigator errors, delete confirmation,
// edit errors).
//
// The program routes them through its services object: the services
// installation sets the one hook below, so a grid message reaches the same
// message boxes (and, in tests, the same recorder) as every other message.
// Without a hook the grid shows the boxes itself.
#include <QString>
#include <functional>

class QWidget;

namespace kvo::grid {

enum class GridMessage { Error, Question };

// Returns true for "Yes" on a question (ignored for errors).
using GridMessageHandler = std::function<bool(QWidget* parent, GridMessage kind, const QString& text)>;

bool showGridMessage(QWidget* parent, GridMessage kind, const QString& text);
// The hook showGridMessage() calls instead of its own boxes (empty: the
// boxes). Set by the services installation; this module's own tests set it
// to see the messages. Returns the previous hook.
GridMessageHandler setGridMessageHook(GridMessageHandler hook);

}  // namespace kvo::grid
