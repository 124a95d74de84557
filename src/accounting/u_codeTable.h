#pragma once
// The code tables of the accounting report screens: one row per report code
// (each row has a field `code`), looked up by the code (compared exactly).
#include <QList>
#include <QString>
#include <QStringList>

namespace kvo::accounting {

template <class Row>
const Row* findCodeRow(const QList<Row>& table, const QString& code) {
    for (const Row& r : table)
        if (r.code == code) return &r;
    return nullptr;
}

template <class Row>
QStringList codesOf(const QList<Row>& table) {
    QStringList out;
    for (const Row& r : table) out << r.code;
    return out;
}

}  // namespace kvo::accounting
