#pragma once
// PdfDocument: a PDF file written directly, for pages made only of one-line
// texts in embedded TrueType faces, lines and plain rectangles (the table
// pages of the report engine). Each text is one string of glyph ids placed
// once; its glyphs advance by the widths the engine laid it out with (the
// font's width table is written from those advances), so glyphs stand where
// Qt's engine puts them while a page's content is a few bytes per glyph
// instead of a positioning step per glyph.
//
// Coordinates are device pixels at `dpi`, y growing downwards, as on a
// QPdfWriter of that resolution. Fonts are embedded as subsets of their
// face (the glyphs used, composite parts included) with a ToUnicode map,
// so the text reads back as written.
#include <QColor>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QIODevice;

namespace kvo::report {

class PdfDocument {
public:
    // `pagePoints`: page size in points (1/72 inch).
    PdfDocument(QIODevice* out, const QSizeF& pagePoints, double dpi, const QString& title, const QString& creator);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Whether `raw` can be embedded (a TrueType face whose licence allows
    // embedding its outlines).
    static bool canEmbed(const QRawFont& raw);
    // A font resource for `raw` at its pixel size; returns its number.
    int addFont(const QRawFont& raw);
    // Declares glyph `glyph` of font `font`: its advance in device pixels and
    // the character it shows. Once per glyph, before it is drawn.
    void addGlyph(int font, quint32 glyph, double advance, char16_t unicode);

    void beginPage();
    void endPage();
    // Writes fonts, page tree and cross-reference table. False on a write error.
    bool finish();

    // Drawing on the current page.
    void text(int font, const QColor& color, const QPointF& baselineStart, const quint32* glyphs, qsizetype count);
    void line(const QPointF& a, const QPointF& b, const QColor& color, double width);
    void strokeRect(const QRectF& r, const QColor& color, double width);
    void fillRect(const QRectF& r, const QColor& color);
    // What is drawn between these shows only inside `r`.
    void beginClip(const QRectF& r);
    void endClip();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvo::report
