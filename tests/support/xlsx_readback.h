#pragma once
// Reads parts of an .xlsx file back for tests (unzip -p of one member), or
// its active sheet as a table of text cells.
#include "platform/db/decimal.h"
#include "platform/grid/xlsx_reader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

namespace kvo::test {

inline QString unzipMember(const QString& zipPath, const QString& member) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zipPath, member});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString sheetXml(const QString& xlsxPath) {
    return unzipMember(xlsxPath, QStringLiteral("xl/worksheets/sheet1.xml"));
}

// The <c> element of one cell ("B2"), or an empty string.
inline QString cellXml(const QString& sheet, const QString& ref) {
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
    const auto m = re.match(sheet);
    return m.hasMatch() ? m.captured(0) : QString();
}

// The text of an inline-string cell, the <v> of any other cell.
inline QString cellValue(const QString& sheet, const QString& ref) {
    const QString c = cellXml(sheet, ref);
    static const QRegularExpression t(QStringLiteral("<t[^>]*>(.*?)</t>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression v(QStringLiteral("<v>(.*?)</v>"));
    auto m = t.match(c);
    if (m.hasMatch()) return m.captured(1);
    m = v.match(c);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A workbook's active sheet as a table: the first row names the columns.
struct SheetTable {
    QStringList header;
    QList<QStringList> rows;

    int column(const QString& name) const { return header.indexOf(name); }
    // The cell of row `r` (0: the first row under the header) in column
    // `name`, empty when absent.
    QString cell(int r, const QString& name) const {
        const int c = column(name);
        return c >= 0 && r < rows.size() && c < rows[r].size() ? rows[r][c] : QString();
    }
    // The column summed to the cent over the rows `keep` accepts (all by
    // default): "39000.00".
    QString sum(const QString& name, const std::function<bool(int)>& keep = nullptr) const {
        kvo::db::Decimal total;
        for (int r = 0; r < rows.size(); ++r) {
            if (keep && !keep(r)) continue;
            const QString v = cell(r, name);
            if (!v.isEmpty()) total = total + kvo::db::Decimal::fromString(v);
        }
        return total.toString(2);
    }
};

inline SheetTable readSheetTable(const QString& xlsxPath) {
    SheetTable t;
    const kvo::grid::SheetData d = kvo::grid::readXlsxActiveSheet(xlsxPath);
    for (const kvo::grid::SheetRow& r : d.rows) {
        if (t.header.isEmpty()) t.header = r.cells;
        else t.rows << r.cells;
    }
    return t;
}

}  // namespace kvo::test
