#pragma once
// Reads a printed page back for tests: the text of a PDF file laid out as on
// the page (pdftotext -layout), or "<pdftotext failed>".
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kvo::test {

// Pages first..last only when `first` > 0.
inline QString pdfText(const QString& pdfPath, int first = 0, int last = 0) {
    QStringList args{QStringLiteral("-layout")};
    if (first > 0) args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    args << pdfPath << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace kvo::test
