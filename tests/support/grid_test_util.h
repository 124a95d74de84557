#pragma once
// Shared helpers of the grid tests and of the screens built on the grid.
#include "platform/db/connection.h"
#include "qstring_print.h"
#include "db_suite_test.h"
#include "test_connection.h"
#include "test_db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>

namespace kvo::gridtest {

using kvo::test::settingsFor;

// Splits a line of tab-separated, double-quoted values ("a""b" is a"b).
inline QStringList parseQuotedTabLine(const QString& line, bool* ok = nullptr) {
    QStringList out;
    int i = 0;
    bool good = true;
    while (i <= line.size()) {
        if (i == line.size()) break;
        if (line[i] != QLatin1Char('"')) {
            good = false;
            break;
        }
        QString v;
        ++i;
        for (;;) {
            if (i >= line.size()) {
                good = false;
                break;
            }
            if (line[i] == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    v += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            v += line[i++];
        }
        out << v;
        if (!good) break;
        if (i < line.size()) {
            if (line[i] != QLatin1Char('\t')) {
                good = false;
                break;
            }
            ++i;
        }
    }
    if (ok) *ok = good;
    return out;
}

// Processes events until `done` or the time-out (ms).
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace kvo::gridtest
