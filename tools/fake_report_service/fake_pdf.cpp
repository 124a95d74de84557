/*
 * Builds a one-page PDF in memory by turning the lines into a content stream, joining five
 * numbered objects and listing their byte offsets in the cross-reference table that closes the
 * document.
 */
#include "fake_pdf.h"

#include <QList>

namespace kvo::fake {

namespace {

// Escapes what has a meaning inside a PDF literal string: "a(b" becomes "a\(b", so the bracket is
// not counted as a nested one.
QByteArray pdfString(const QString& text) {
    QByteArray out;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        char c = (u >= 32 && u < 127) ? static_cast<char>(u) : '?';
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

QByteArray makeSimplePdf(const QStringList& lines) {
    QByteArray content = "BT /F1 14 Tf 72 770 Td 18 TL\n";
    for (const QString& line : lines) content += "(" + pdfString(line) + ") Tj T*\n";
    content += "ET\n";

    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };

    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the table must point at its first byte.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n";
    pdf += "0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes long, including the space before the newline, because
    // readers find entries by position.
    for (qsizetype off : offsets) pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace kvo::fake
