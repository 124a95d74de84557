#pragma once
// Readable Qt values in test failure messages.
#include "qstring_print.h"

#include <QByteArray>
#include <ostream>

inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
