#pragma once
// Renderer: one run of a page over the bound datasets.
//
// The page's rows stream through a small state machine that yields the
// bands in print order (title, group headers, detail, group footers,
// summary) together with the points where group sums reset and rows add to
// them. Pagination places these bands top-down, starting a page when a band
// does not fit above the page footer; the page header opens every page and
// the column header comes before the first row band of each page.
//
// prepare() runs the pagination once without drawing (linear in the rows)
// and keeps, per page, the machine's state at the page's start (a few
// values: row position, pending bands, running sums). A page can then be
// drawn on its own from that state (preview, printing a page range) and the
// page count is known before the first page is drawn.
//
// On a PDF device a one-line text in Latin letters prints as a glyph run:
// the glyphs of the font's face are looked up once per character, and the
// texts of a band that share face and colour go out as one run (one text
// object per band row). Other texts (wrapped, several lines, letters the
// face lacks, marks, underlined fonts) and other devices use Qt's text layout.
//
// writeDirect() writes the pages into a PdfDocument without a painter: the
// same glyphs at the same places, one string per text, lines and boxes as
// PDF paths, several-line texts broken at spaces as Qt's layout breaks them.
// An element it cannot write that way (an image, a text needing Qt's layout,
// a translucent colour, a face Qt would embolden or slant) ends the attempt
// and the caller paints the page instead.
#include "platform/report/project.h"

#include <QHash>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

namespace kvo::db {
class Query;
}

namespace kvo::report {

class PdfDocument;

class Renderer {
public:
    // `connections`: data connection name (lower case) -> dataset;
    // `params`: parameter name (lower case) -> text. Throws ReportError when
    // the page names a connection that is not bound or a field its dataset
    // lacks. A bound dataset that is closed is opened.
    Renderer(std::shared_ptr<const ProjectDef> project, std::shared_ptr<Page> page,
             const QHash<QString, kvo::db::Query*>& connections, const QHash<QString, QString>& params,
             const QString& projectName);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const Page& page() const { return *page_; }
    // Page size and orientation for the output device (margins 0: the page
    // draws its own margins).
    QPageLayout pageLayout() const;

    // Paginates without drawing; afterwards pageCount() is known and any
    // page can be drawn.
    void prepare();
    bool isPrepared() const { return prepared_; }
    int pageCount() const;
    // Rows of the page's data connection.
    int rowCount() const;

    // Draws page `index` (0-based) with `painter` on its device. Needs prepare().
    void paintPage(int index, QPainter& painter);
    // Draws every page in order; `newPage` is called between pages (the
    // device's newPage()). Runs prepare() first only when a page shows the
    // page count. Returns the pages drawn.
    int paintAll(QPainter& painter, const std::function<void()>& newPage);
    // Writes every page into `pdf` without a painter (fonts measured on
    // `metrics`, a device of the PDF's resolution). Returns the pages
    // written, or -1 when an element needs Qt's engine (a text layout, an
    // image, a translucent colour, a face that cannot be embedded as it is):
    // `pdf` is then unfinished and the page is to be painted instead.
    int writeDirect(PdfDocument& pdf, const QPaintDevice& metrics);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::shared_ptr<Page> page_;
    bool prepared_ = false;
};

}  // namespace kvo::report
