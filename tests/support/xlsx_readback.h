#pragma once
// Reads parts of an .xlsx file back for tests (unzip -p of one member).
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

}  // namespace kvo::test
