#pragma once
// Reads a printed page back for tests: the text of a PDF file laid out as on
// the page (pdftotext -layout), or "<pdftotext failed>".
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kvo::test {

inline QString pdfText(const QString& pdfPath) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace kvo::test
