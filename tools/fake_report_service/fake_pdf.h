#pragma once
// A small, valid one-page PDF (Helvetica text lines), built in memory.
#include <QByteArray>
#include <QStringList>

namespace kvo::fake {

// Lines are written top-down; characters outside printable ASCII become '?'.
QByteArray makeSimplePdf(const QStringList& lines);

}  // namespace kvo::fake
