/*
 * Turns a page definition and its bound queries into printed pages, painted through a QPainter or
 * written straight into a PdfDocument. Rows become a stream of events (print a band, reset totals,
 * add a row) that the layout consumes until the next band no longer fits, so all progress through
 * a report sits in one copyable state. prepare() runs that stream without drawing and keeps the
 * state at the start of each page; paintPage() resumes from such a copy, while paintAll() and
 * writeDirect() go through the stream from the beginning. Fields must be resolved to query columns
 * before any of this, which the constructor does.
 */
#include "platform/report/renderer.h"

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/report/pdf_document.h"
#include "platform/report/report_error.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <deque>
#include <map>

namespace kvo::report {

using kvo::db::Query;
using kvo::db::Value;

namespace {

// One step of the band stream.
struct Event {
    // Reset and Accumulate print nothing. They wait in the queue between the bands and change the
    // totals when they reach its front, so a footer queued ahead of a Reset still shows the totals
    // of the group it closes.
    enum Type { PrintBand, Reset, Accumulate } type = PrintBand;
    const Band* band = nullptr;
    int pos = -1;    // row position the band shows (-1: none)
    int level = 0;   // Reset: first group level that restarts
    bool startsDocument = false;  // the header of a document group
};

// The stream's whole state: copied at every page start.
struct StreamState {
    // First row not yet turned into events. Rows before it may still have bands waiting in the
    // queue.
    int nextPos = 0;
    bool titleDone = false;
    bool finished = false;
    // Events produced but not yet consumed. A band that did not fit stays at the front and opens
    // the next page.
    std::deque<Event> queue;
    // Group keys of the last row read, compared with those of the next row to find which groups
    // change.
    std::vector<Value> keys;
    // Runs parallel to page->aggregates: the same index means the same aggregate.
    std::vector<AggState> aggs;
    int document = 0;  // documents started so far (document groups)
};

// One bound connection; a field expression refers to it by its index in `bound`. The query pointer
// is not owned, so the query has to outlive the drawing.
struct Slot {
    QString name;
    Query* query = nullptr;
    int fixedRow = -1;  // physical row read by fields of other connections (-1: none)
};

// A character's glyph in a font's primary face: its index and advance
// (device pixels); index 0 when the character needs Qt's text layout.
struct Glyph {
    quint32 index = 0;
    double advance = 0;
    // Set after the first lookup, even a failed one: known with index 0 means the font was asked
    // and the character has to go through Qt.
    bool known = false;
};

struct FontEntry {
    QFont font;
    QFontMetricsF metrics{QFont()};
    // The face the painter draws this font with on a PDF device; its
    // glyphs, looked up once per character, print one-line texts without a
    // text layout per cell (the same glyphs and positions the layout gives).
    QRawFont raw;
    // Left empty when the font may not print glyph by glyph (underlined, no valid raw face, or not
    // a PDF device); layGlyphs() then refuses any text.
    std::vector<Glyph> glyphs;  // by UTF-16 code unit, below kGlyphTableSize
    int pdfFont = -1;  // the font's resource in a directly written PDF (-1: none)
};

// Thrown while writing a PDF directly when an element needs Qt's engine
// (a text layout, an image, a translucent colour): the file is written again
// through QPainter.
struct NeedsPainter {};

// Characters that print glyph for glyph: Latin (with the Romanian letters
// in both forms), and the common punctuation. Controls, combining marks,
// spaces other than the plain one, soft hyphens and anything needing bidi
// or shaping go through Qt's text layout.
constexpr char16_t kGlyphTableSize = 0x2030;
bool plainGlyphChar(char16_t c) {
    if (c >= 0x20 && c < 0x7f) return true;
    if (c >= 0xa1 && c < 0x250) return c != 0xad;
    // The ellipsis is needed for shortened texts too: elidedText() puts one at the end, and the
    // result is laid out as glyphs again.
    return (c >= 0x2010 && c <= 0x2022) || c == 0x2026;
}

}  // namespace

// Acts as the EvalContext of the expressions it evaluates. The current row, aggSource and lineKey
// are ambient state set just before an evaluation, so one instance cannot draw two things at the
// same time.
struct Renderer::Impl : public EvalContext {
    std::shared_ptr<const ProjectDef> project;
    Page* page = nullptr;
    QString projectName;
    std::vector<Slot> bound;
    // Index in `bound` of the page's own connection, the one whose rows drive the report. At -1
    // the row count is 0 and no detail prints.
    int mainSlot = -1;
    QHash<QString, QString> params;
    int rows = 0;

    // evaluation position
    int pos = -1;
    // Row index as the main query's valueAt() takes it, derived from `pos` by setRow(); at -1 the
    // main fields evaluate to an empty value.
    int phys = -1;
    // Totals that aggregates read. draw() sets it for one band and clears it afterwards; while it
    // is null, aggregate() gives an empty value, as when group keys are evaluated.
    const StreamState* aggSource = nullptr;

    // Element i is the stream state at the start of page i, as left by prepare().
    std::vector<StreamState> checkpoints;
    int pages = 0;
    // page numbers as printed: within the page's document (document groups)
    std::vector<int> shownPageNo, shownPages;
    const Value* lineKey = nullptr;  // the currency of the strip being drawn

    // drawing
    QPainter* painter = nullptr;
    // At most one of `painter` and `direct` is set. With both null, layoutPage() only measures.
    PdfDocument* direct = nullptr;  // writing a PDF directly instead of painting
    const QPaintDevice* device = nullptr;
    double dpm = 1;  // device dots per millimetre
    std::map<QString, FontEntry> fonts;  // node-based: entries keep their address
    // Shortcut from the address of an element's FontSpec to its entry, which saves building the
    // text key for each cell. It relies on the page's elements staying where they are while it is
    // filled.
    QHash<const FontSpec*, FontEntry*> fontBySpec;
    int pageNo = 0;
    QColor penColor;
    double penWidth = -1;
    const FontEntry* currentFont = nullptr;
    bool glyphRuns = false;  // one-line texts print as glyph runs (PDF devices)
    // Result of the latest successful layGlyphs() call, shared by all callers: use it before
    // laying out another text.
    QList<quint32> runGlyphs;
    QList<QPointF> runPositions;
    // The glyphs of the band being drawn that print as one run (one face,
    // one colour): one text object per band row instead of one per cell.
    const FontEntry* pendingFont = nullptr;
    QColor pendingColor;
    QList<quint32> pendingGlyphs;
    QList<QPointF> pendingPositions;

    // --- EvalContext
    Value fieldValue(const Expr& f) const override {
        if (f.slot < 0) return Value();
        const Slot& s = bound[f.slot];
        // Fields of the main connection follow the row of the band being evaluated; fields of
        // other connections keep the row their query stood on when it was bound.
        const int row = f.slot == mainSlot ? phys : s.fixedRow;
        if (row < 0) return Value();
        return s.query->valueAt(row, f.column);
    }
    // Only the requested name is lowered, so the keys of the params hash must already be lower
    // case. An unknown name gives an empty string.
    QString param(const QString& name) const override { return params.value(name.toLower()); }
    Value aggregate(int index) const override {
        if (!aggSource || index < 0 || index >= static_cast<int>(aggSource->aggs.size())) return Value();
        const Expr* a = page->aggregates[index];
        const AggState& st = aggSource->aggs[index];
        // Inside a currency strip the aggregate narrows to the strip's own currency, so the
        // mixed-currency check below does not apply to it.
        if (lineKey && a->currency) return st.resultFor(a->func, *lineKey);
        // a sum of amounts of several currencies printed on one line: never
        if (a->currency && st.byKey.size() > 1 && (a->func == AggFunc::Sum || a->func == AggFunc::Avg)) {
            QStringList met;
            for (const auto& kv : st.byKey) met << kv.first.toString().trimmed();
            QString what = a->label;
            if (what.isEmpty() && !a->args.empty() && a->args[0]->kind == Expr::Kind::Field) what = a->args[0]->name;
            throw ReportError(QStringLiteral("Pagina \"%1\" a proiectului de raport \"%2\" ar aduna pe un rand sume in monede "
                                             "diferite (%3): %4; tipariti totalul pe monede (atributul \"currency\" al benzii).")
                                  .arg(page->name, projectName, what, met.join(QStringLiteral(", "))));
        }
        // Functions other than Sum and Avg get here even with several currencies, since they add
        // no amounts together.
        return st.result(a->func);
    }
    Value currentKey() const override { return lineKey ? *lineKey : Value(); }

    // `p` is a position from 0 to rows - 1, or -1 for no row. Every evaluation that reads fields
    // depends on the latest call, so set the row right before evaluating.
    void setRow(int p) {
        pos = p;
        phys = (p >= 0 && mainSlot >= 0) ? bound[mainSlot].query->physicalRow(p) : -1;
    }

    // --- binding
    void bind(const QHash<QString, Query*>& connections) {
        // Slots follow the order of page->connections. The lookup lowers the name, so the keys of
        // the connections hash must be lower case.
        for (const QString& name : page->connections) {
            Query* q = connections.value(name.toLower());
            if (!q) {
                throw ReportError(QStringLiteral("Pagina \"%1\" a proiectului de raport \"%2\" foloseste conexiunea de date \"%3\", care nu este legata la niciun set de date.")
                                      .arg(page->name, projectName, name));
            }
            if (!q->isActive()) {
                try {
                    q->open();
                } catch (const kvo::db::DbError& e) {
                    throw ReportError(QStringLiteral("Setul de date al conexiunii \"%1\" nu poate fi deschis: %2").arg(name, e.message()));
                }
            }
            Slot s;
            s.name = name;
            s.query = q;
            // Freezes the query's current row for the fields of secondary connections; moving the
            // query later does not change what they print. A query without a current row leaves
            // them empty.
            const int cur = q->currentPosition();
            s.fixedRow = cur >= 0 ? q->physicalRow(cur) : -1;
            bound.push_back(s);
            if (name.compare(page->connection, Qt::CaseInsensitive) == 0) mainSlot = static_cast<int>(bound.size()) - 1;
        }
        // The row count is taken once, and refill() reads positions up to it, so the main query
        // must keep its rows until the last page is drawn.
        rows = mainSlot >= 0 ? bound[mainSlot].query->recordCount() : 0;
        // Writes the slot and column into the page's own expression nodes, so binding modifies the
        // page. A field without an explicit connection belongs to the page's main one.
        const auto resolve = [&](Expr& e) {
            if (e.kind != Expr::Kind::Field) return;
            const QString conn = e.connection.isEmpty() ? page->connection : e.connection;
            for (size_t i = 0; i < bound.size(); ++i) {
                if (bound[i].name.compare(conn, Qt::CaseInsensitive) == 0) {
                    e.slot = static_cast<int>(i);
                    e.column = bound[i].query->fieldIndex(e.name);
                    if (e.column < 0) {
                        throw ReportError(QStringLiteral("Campul \"%1\" nu exista in setul de date legat la conexiunea \"%2\" (pagina \"%3\" a proiectului de raport \"%4\").")
                                              .arg(e.name, conn, page->name, projectName));
                    }
                    return;
                }
            }
        };
        // Bands that are not present are resolved as well, so an unknown field in one of them
        // still stops the binding.
        for (Band* b : allBands()) {
            for (Element& el : b->elements)
                if (el.value) walkExpression(*el.value, resolve);
            if (b->currency) walkExpression(*b->currency, resolve);
        }
        for (Group& g : page->groups) walkExpression(*g.key, resolve);
        for (Expr* a : page->aggregates)
            if (a->currency) walkExpression(*a->currency, resolve);
        checkCurrencies();
    }

    // A page never adds amounts of different currencies: every total of an
    // amount says its currency (the column, table or band names the
    // currency column of the rows, or a fixed 'Lei'; the page declares the
    // currency of the rest), or adds up within a group of one currency.
    void checkCurrencies() const {
        const QStringList unknown = amountsWithoutCurrency(*page);
        if (unknown.isEmpty()) return;
        throw ReportError(QStringLiteral("Pagina \"%1\" a proiectului de raport \"%2\" totalizeaza coloana %3 fara sa spuna in ce "
                                         "moneda este: numiti coloana monedei randurilor (atributul \"currency\" al coloanei, "
                                         "tabelului sau benzii) sau declarati sumele in lei (currency=\"'Lei'\").")
                              .arg(page->name, projectName, unknown.join(QStringLiteral(", "))));
    }

    // The currencies a per-currency band prints, in the order they were met.
    std::vector<Value> bandKeys(const Band& b, const StreamState& s) const {
        std::vector<Value> out;
        // Forms the union over the band's aggregates: if the first holds Lei and EUR and the
        // second EUR and USD, the result is Lei, EUR, USD, with one strip for each.
        for (int k : b.keyAggregates) {
            if (k < 0 || k >= static_cast<int>(s.aggs.size())) continue;
            for (const auto& kv : s.aggs[k].byKey) {
                bool met = false;
                for (const Value& v : out) met = met || sameKey(v, kv.first);
                if (!met) out.push_back(kv.first);
            }
        }
        return out;
    }

    double bandHeight(const Band& b, const StreamState& s) const {
        if (!b.currency) return b.height;
        const size_t n = bandKeys(b, s).size();
        // The band's height already contains one strip, so only the further ones add to it: height
        // 10, repeatHeight 4 and three currencies give 10 + 2 * 4 = 18. draw() shifts the elements
        // below the strips by the same amount; the two must agree.
        return b.height + (n > 1 ? static_cast<double>(n - 1) * b.repeatHeight : 0.0);
    }

    std::vector<Band*> allBands() {
        std::vector<Band*> r{&page->title, &page->pageHeader, &page->columnHeader, &page->detail, &page->summary, &page->pageFooter};
        for (Group& g : page->groups) {
            r.push_back(&g.header);
            r.push_back(&g.footer);
        }
        return r;
    }

    // --- stream
    StreamState initialState() const {
        // The totals must be sized here, because aggregate() and apply() index them by the
        // position in page->aggregates.
        StreamState s;
        s.aggs.resize(page->aggregates.size());
        return s;
    }

    // Appends the next events; false when the stream has ended.
    bool refill(StreamState& s) {
        // One call produces one step: the title, one row with the group changes before it, or the
        // closing bands. True does not promise that anything was queued: an absent title or
        // summary leaves the queue as it was, so callers have to loop.
        const int G = static_cast<int>(page->groups.size());
        if (!s.titleDone) {
            s.titleDone = true;
            if (page->title.present) s.queue.push_back({Event::PrintBand, &page->title, rows > 0 ? 0 : -1, 0});
            return true;
        }
        if (s.nextPos < rows) {
            const int p = s.nextPos++;
            setRow(p);
            std::vector<Value> keys;
            keys.reserve(G);
            for (const Group& g : page->groups) keys.push_back(evaluate(*g.key, *this));
            // k is the outermost group level that changes; G means none. With two groups, going
            // from keys (A, 1) to (A, 2) gives k = 1, to (B, 1) gives k = 0, and equal keys give k
            // = 2. The first row keeps k = 0 and opens all groups with nothing to close.
            int k = 0;
            if (p > 0) {
                k = G;
                for (int i = 0; i < G; ++i) {
                    if (!(keys[i] == s.keys[i])) {
                        k = i;
                        break;
                    }
                }
                // Footers close from the innermost level outwards. They show row p - 1, the last
                // one of the ending group, and stand ahead of the Reset so that its totals are
                // still there.
                for (int i = G - 1; i >= k; --i)
                    if (page->groups[i].footer.present) s.queue.push_back({Event::PrintBand, &page->groups[i].footer, p - 1, i});
            }
            if (k < G) s.queue.push_back({Event::Reset, nullptr, p, k});
            // Headers open from the outermost level inwards. A header that is not present is still
            // queued when it asks for a new page, so that layoutPage() can break there.
            for (int i = k; i < G; ++i)
                if (page->groups[i].header.present || page->groups[i].header.newPage)
                    s.queue.push_back({Event::PrintBand, &page->groups[i].header, p, i, page->groups[i].document});
            // Accumulate comes after the headers and before the detail: a running total in the
            // detail band includes its own row, while a group header is queued before the row is
            // added.
            s.queue.push_back({Event::Accumulate, nullptr, p, 0});
            if (page->detail.present) s.queue.push_back({Event::PrintBand, &page->detail, p, 0});
            s.keys = std::move(keys);
            return true;
        }
        if (!s.finished) {
            s.finished = true;
            const int last = rows - 1;
            // Without rows no group was ever opened, so there is no footer to print; the summary
            // then prints without a row.
            if (rows > 0) {
                for (int i = G - 1; i >= 0; --i)
                    if (page->groups[i].footer.present) s.queue.push_back({Event::PrintBand, &page->groups[i].footer, last, i});
            }
            // No Reset is queued at the end, so the summary sees the totals as the last row left
            // them.
            if (page->summary.present) s.queue.push_back({Event::PrintBand, &page->summary, last, 0});
            return true;
        }
        return false;
    }

    void apply(StreamState& s, const Event& e) {
        if (e.type == Event::Reset) {
            // A changed level restarts the aggregates of that scope and of deeper ones: with level
            // 1, scopes 1 and 2 start over while scope 0 goes on.
            for (size_t i = 0; i < s.aggs.size(); ++i)
                if (page->aggregates[i]->scope >= e.level) s.aggs[i].reset();
        } else if (e.type == Event::Accumulate) {
            // The row has to be set again: refill() may have read further rows, or a band may have
            // been drawn for another one, since this event was queued.
            setRow(e.pos);
            for (size_t i = 0; i < s.aggs.size(); ++i) {
                const Expr* a = page->aggregates[i];
                // An aggregate without an argument adds 1 per row, which counts the rows.
                const Value v = a->args.empty() ? Value(1) : evaluate(*a->args[0], *this);
                // The currency is evaluated on the same row as the amount, and currencyKey() makes
                // the key under which the amount is added.
                if (a->currency) s.aggs[i].add(a->func, v, currencyKey(evaluate(*a->currency, *this)));
                else s.aggs[i].add(a->func, v);
            }
        }
    }

    // The next event that prints a band, applying nothing; null at the end.
    const Event* peekBand(StreamState& s) {
        // May read further rows into the queue but removes nothing, so the stream continues as if
        // nobody had looked. `i` survives a refill, so the search goes on with the new events. The
        // returned pointer is good until its event is popped.
        size_t i = 0;
        for (;;) {
            while (i < s.queue.size()) {
                if (s.queue[i].type == Event::PrintBand) return &s.queue[i];
                ++i;
            }
            if (!refill(s)) return nullptr;
        }
    }

    // Lays out (and draws when `painter` is set) one page from `s`.
    // Returns false when the stream ended on this page.
    bool layoutPage(StreamState& s) {
        // Measuring and drawing share this routine, and the heights are the definition's
        // millimetres rather than font metrics, so a page breaks at the same place in a dry run
        // and on a device.
        const Page& pg = *page;
        double y = pg.marginTop;
        // Lower limit of the body: a page 297 high with a bottom margin of 10 and a footer of 8
        // gives 279.
        const double footerTop = pg.sizeMm.height() - pg.marginBottom - (pg.pageFooter.present ? pg.pageFooter.height : 0);
        bool columnHeaderDone = false;
        int placed = 0;
        bool bodyOnPage = false;  // a detail, group footer or summary stands on this page
        int lastPos = -1;
        {
            // The page header shows the row of the first band that will print here, which may need
            // reading ahead. When no band is left it falls back to the last row.
            const Event* first = peekBand(s);
            const int headerPos = first ? first->pos : (rows > 0 ? rows - 1 : -1);
            if (pg.pageHeader.present) {
                draw(pg.pageHeader, y, headerPos, s);
                y += pg.pageHeader.height;
            }
            lastPos = headerPos;
        }
        bool more = true;
        for (;;) {
            if (s.queue.empty() && !refill(s)) {
                more = false;
                break;
            }
            // The refill succeeded without queuing anything (no title or no summary); ask for the
            // next step.
            if (s.queue.empty()) continue;
            // A copy, because its position is still read after the event has been popped.
            const Event ev = s.queue.front();
            if (ev.type != Event::PrintBand) {
                apply(s, ev);
                s.queue.pop_front();
                continue;
            }
            const Band& b = *ev.band;
            // the header of a document (a letter) opens it like a title: the
            // column header follows it
            const bool documentHeader = b.kind == BandKind::GroupHeader && b.level == 0 && pg.groups[0].document;
            // The title, the summary and a document's header print without a column header above
            // them.
            const bool rowBand = b.kind != BandKind::Title && b.kind != BandKind::Summary && !documentHeader;
            const bool needColumnHeader = pg.columnHeader.present && !columnHeaderDone && rowBand;
            const double bh = bandHeight(b, s);
            // The column header is measured together with the first band that needs it, so it
            // cannot be left alone at the bottom of a page.
            const double h = bh + (needColumnHeader ? pg.columnHeader.height : 0);
            // The first band is placed even when it is taller than the page; without `placed > 0`
            // the same band would fail on page after page for ever. With footerTop 279 and y 270,
            // a height of 10 breaks and 9 fits. The small tolerance absorbs rounding in the sum.
            // The event stays queued and untouched for the next page.
            if (placed > 0 && (y + h > footerTop + 1e-6 || (b.newPage && bodyOnPage))) break;
            // Counted only once the header is sure to stand on this page, so the page before it
            // still reports the previous document to prepare().
            if (ev.startsDocument) ++s.document;
            if (needColumnHeader) {
                draw(pg.columnHeader, y, ev.pos, s);
                y += pg.columnHeader.height;
                columnHeaderDone = true;
            }
            // An absent header takes no room: it was queued just for its page break.
            if (b.present) {
                draw(b, y, ev.pos, s);
                y += bh;
            }
            s.queue.pop_front();
            ++placed;
            lastPos = ev.pos;
            // Titles and headers do not count as body, so an inner header that wants a new page
            // stays with the title or outer header just printed instead of leaving them alone.
            if (b.kind != BandKind::Title && b.kind != BandKind::GroupHeader) bodyOnPage = true;
        }
        if (pg.pageFooter.present) draw(pg.pageFooter, footerTop, lastPos, s);
        return more;
    }

    // --- drawing
    FontEntry& font(const FontSpec& f) {
        // Two caches: first by the address of the spec, then by its description, so elements with
        // equal fonts share one entry and one glyph table.
        if (FontEntry* known = fontBySpec.value(&f)) return *known;
        const QString key = QStringLiteral("%1|%2|%3%4%5").arg(f.family).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            FontEntry e;
            e.font = QFont(f.family);
            e.font.setPointSizeF(f.size > 0 ? f.size : 9);
            e.font.setBold(f.bold);
            e.font.setItalic(f.italic);
            e.font.setUnderline(f.underline);
            // no ligatures: the PDF's text stays searchable and copyable as written
            e.font.setStyleStrategy(QFont::PreferNoShaping);
            e.metrics = QFontMetricsF(e.font, device);
            if (glyphRuns) {
                e.raw = QRawFont::fromFont(QFont(e.font, device));
                if (e.raw.isValid() && !e.font.underline()) e.glyphs.resize(kGlyphTableSize);
                // a face drawn as it is (not emboldened or slanted by Qt) embeds as it is
                const bool synthesized = (f.bold && e.raw.weight() < QFont::DemiBold) ||
                                         (f.italic && e.raw.style() == QFont::StyleNormal);
                // When the face cannot be embedded, pdfFont stays -1, and the first text in this
                // font sends the whole file back to QPainter.
                if (direct && !e.glyphs.empty() && !synthesized && PdfDocument::canEmbed(e.raw))
                    e.pdfFont = direct->addFont(e.raw);
            }
            it = fonts.emplace(key, e).first;
        }
        fontBySpec.insert(&f, &it->second);
        return it->second;
    }

    QRectF px(const QRectF& mm) const {
        return QRectF(mm.x() * dpm, mm.y() * dpm, mm.width() * dpm, mm.height() * dpm);
    }

    void draw(const Band& b, double yMm, int rowPos, const StreamState& s) {
        // In a dry run no element is evaluated, so an error in an element's expression, such as a
        // sum over mixed currencies, appears when the page is drawn and not in prepare().
        if (!painter && !direct) return;
        setRow(rowPos);
        aggSource = &s;
        const QPointF origin(page->marginLeft, yMm);
        if (!b.currency) {
            for (const Element& e : b.elements) drawElement(e, e.rect.translated(origin));
        } else {
            // what stands above the strip once, the strip once per currency,
            // the rest below the last strip
            const std::vector<Value> keys = bandKeys(b, s);
            // With no currency met, the strip still prints once, without a line key.
            const size_t n = std::max<size_t>(1, keys.size());
            for (const Element& e : b.elements)
                if (e.rect.top() < b.repeatTop - 1e-9) drawElement(e, e.rect.translated(origin));
            for (size_t i = 0; i < n; ++i) {
                // Points into the local `keys`, which is why it is cleared right after the loop.
                lineKey = i < keys.size() ? &keys[i] : nullptr;
                const QPointF at = origin + QPointF(0, static_cast<double>(i) * b.repeatHeight);
                for (const Element& e : b.elements)
                    if (b.inStrip(e)) drawElement(e, e.rect.translated(at));
            }
            lineKey = nullptr;
            // With three currencies and a repeatHeight of 4, the strips start 0, 4 and 8 lower,
            // and what stands below them moves down by 8.
            const QPointF below = origin + QPointF(0, static_cast<double>(n - 1) * b.repeatHeight);
            for (const Element& e : b.elements)
                if (e.rect.top() >= b.repeatTop + b.repeatHeight - 1e-9) drawElement(e, e.rect.translated(below));
        }
        // Collected glyphs do not outlive their band: later bands may draw shapes over them, and
        // the page may end here.
        flushGlyphs();
        aggSource = nullptr;
    }

    void flushGlyphs() {
        // The direct PDF collects nothing, as its texts are written at once.
        if (!pendingFont || !painter) return;
        usePen(pendingColor, penWidth);
        QGlyphRun run;
        run.setRawFont(pendingFont->raw);
        run.setGlyphIndexes(pendingGlyphs);
        run.setPositions(pendingPositions);
        painter->drawGlyphRun(QPointF(0, 0), run);
        // Drops the run's shared copies of the two lists, so that clear() can keep their memory
        // for the next run instead of detaching.
        run = QGlyphRun();
        pendingGlyphs.clear();
        pendingPositions.clear();
        pendingFont = nullptr;
    }

    // An invalid colour passes; an alpha of 128, for example, does not.
    static void needOpaque(const QColor& c) {
        if (c.isValid() && c.alpha() != 255) throw NeedsPainter{};
    }

    // The direct PDF's counterpart of drawElement() for lines, boxes and
    // images; true when `e` was one of them.
    bool drawShapeDirect(const Element& e, const QRectF& mm) {
        switch (e.kind) {
        case Element::Kind::Line:
            needOpaque(e.color);
            direct->line(QPointF(mm.left() * dpm, mm.top() * dpm), QPointF(mm.right() * dpm, mm.bottom() * dpm), e.color,
                         std::max(0.0, e.lineWidth * dpm));
            return true;
        case Element::Kind::Box: {
            const QRectF r = px(mm);
            if (e.fill.isValid()) {
                needOpaque(e.fill);
                direct->fillRect(r, e.fill);
            }
            if (e.lineWidth > 0) {
                needOpaque(e.color);
                direct->strokeRect(r, e.color, e.lineWidth * dpm);
            }
            return true;
        }
        // A single image is enough to have the whole file written again through QPainter.
        case Element::Kind::Image: throw NeedsPainter{};
        default: return false;
        }
    }

    void drawElement(const Element& e, const QRectF& mm) {
        // In direct mode `painter` is null, so the shape cases below must not be reached: lines
        // and boxes return here and images throw.
        if (direct && drawShapeDirect(e, mm)) return;
        QPainter* pp = painter;
        switch (e.kind) {
        case Element::Kind::Line: {
            usePen(e.color, std::max(0.0, e.lineWidth * dpm));
            pp->drawLine(QPointF(mm.left() * dpm, mm.top() * dpm), QPointF(mm.right() * dpm, mm.bottom() * dpm));
            return;
        }
        case Element::Kind::Box: {
            const QRectF r = px(mm);
            if (e.fill.isValid()) {
                flushGlyphs();  // the fill covers what was drawn before it
                pp->fillRect(r, e.fill);
            }
            if (e.lineWidth > 0) {
                usePen(e.color, e.lineWidth * dpm);
                pp->drawRect(r);
            }
            return;
        }
        case Element::Kind::Image: {
            QRectF r = px(mm);
            // Fits the image into the box and centres it: 200 x 100 pixels in a square box of side
            // 40 becomes 40 x 20, with 10 free above and below.
            if (e.keepAspect && !e.image.isNull()) {
                QSizeF sz = QSizeF(e.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                r = QRectF(r.center() - QPointF(sz.width() / 2, sz.height() / 2), sz);
            }
            flushGlyphs();
            pp->drawImage(r, e.image);
            return;
        }
        default: break;
        }
        const QRectF r = px(mm);
        if (direct) {
            if (e.fill.isValid()) {
                needOpaque(e.fill);
                direct->fillRect(r, e.fill);
            }
            if (e.frame) direct->strokeRect(r, Qt::black, e.lineWidth * dpm);
        } else {
            if (e.fill.isValid()) {
                flushGlyphs();
                pp->fillRect(r, e.fill);
            }
            if (e.frame) {
                usePen(Qt::black, e.lineWidth * dpm);
                pp->drawRect(r);
            }
        }
        QString text;
        bool numeric = false;
        if (e.kind == Element::Kind::Text) {
            text = e.text;
        } else if (e.kind == Element::Kind::PageNumber) {
            text = e.text;
            // pageNo counts from 1, the vectors from 0. They are filled only for document groups;
            // otherwise the number and the count of the whole report print.
            const int shown = pageNo - 1;
            const bool byDocument = shown >= 0 && shown < static_cast<int>(shownPageNo.size());
            text.replace(QLatin1String("{page}"), QString::number(byDocument ? shownPageNo[shown] : pageNo));
            text.replace(QLatin1String("{pages}"), QString::number(byDocument ? shownPages[shown] : pages));
        } else {
            const Value v = evaluate(*e.value, *this);
            numeric = isNumeric(v);
            text = e.format.format(v, project->separators);
        }
        if (text.isEmpty()) return;
        HAlign ha = e.align;
        if (ha == HAlign::Auto) ha = numeric ? HAlign::Right : HAlign::Left;
        FontEntry& fe = font(e.font);
        const double pad = e.padding * dpm;
        const QRectF in = r.adjusted(pad, 0, -pad, 0);
        const bool oneLine = !e.wrap && !text.contains(QLatin1Char('\n'));
        const QFontMetricsF& fm = fe.metrics;
        double w = 0;
        bool run = oneLine && layGlyphs(fe, text, w);
        // Numbers are not shortened, since a cut one would read as another value; they run over
        // the edge of the box instead.
        if (run && w > in.width() && !numeric) {
            text = fm.elidedText(text, Qt::ElideRight, in.width());
            // Laid out again because the shared glyph buffers still hold the full text. If the
            // ellipsis has no glyph here, the shortened text goes on to Qt.
            run = layGlyphs(fe, text, w);
        }
        if (run) {
            double x = in.left();
            if (ha == HAlign::Right) x = in.right() - w;
            else if (ha == HAlign::Center) x = in.left() + (in.width() - w) / 2;
            if (direct) {
                if (fe.pdfFont < 0) throw NeedsPainter{};
                needOpaque(e.color);
                // Only the start point and the glyphs are passed; the advances reached the
                // document through addGlyph() in layGlyphs().
                direct->text(fe.pdfFont, e.color, QPointF(x, baseline(e, in, fm)), runGlyphs.constData(), runGlyphs.size());
                return;
            }
            // A run has one face and one colour, so a change of either closes it.
            if (pendingFont && (pendingFont != &fe || pendingColor != e.color)) flushGlyphs();
            pendingFont = &fe;
            pendingColor = e.color;
            const QPointF at(x, baseline(e, in, fm));
            for (qsizetype i = 0; i < runGlyphs.size(); ++i) {
                pendingGlyphs.append(runGlyphs[i]);
                // Positions become absolute on the page, because flushGlyphs() draws the run from
                // the origin (0, 0).
                pendingPositions.append(runPositions[i] + at);
            }
            return;
        }
        if (direct) {
            // A one-line text gets here only when its glyphs could not be laid out. Text of
            // several lines still has a direct way.
            if (oneLine) throw NeedsPainter{};
            drawTextBlockDirect(e, fe, text, in, ha);
            return;
        }
        QPainter& p = *pp;
        // Draws the waiting glyphs first, so texts keep their order on the page.
        flushGlyphs();
        if (penColor != e.color) usePen(e.color, penWidth);  // the width does not matter to text
        if (currentFont != &fe) {
            p.setFont(fe.font);
            currentFont = &fe;
        }
        if (!oneLine) {
            int flags = ha == HAlign::Right ? Qt::AlignRight : (ha == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft);
            flags |= e.valign == VAlign::Top ? Qt::AlignTop : (e.valign == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter);
            if (e.wrap) flags |= Qt::TextWordWrap;
            p.drawText(in, flags, text);
            return;
        }
        // layGlyphs() gave no usable width on this path, so Qt's metrics measure the text and it
        // is shortened by the same rule.
        w = fm.horizontalAdvance(text);
        if (w > in.width() && !numeric) {
            text = fm.elidedText(text, Qt::ElideRight, in.width());
            w = fm.horizontalAdvance(text);
        }
        double x = in.left();
        if (ha == HAlign::Right) x = in.right() - w;
        else if (ha == HAlign::Center) x = in.left() + (in.width() - w) / 2;
        p.drawText(QPointF(x, baseline(e, in, fm)), text);
    }

    // Several lines (line breaks, word wrap) in the direct PDF, placed as
    // Qt's drawText() with a rectangle places them: lines of ascent plus
    // descent, the font's leading between them, each line aligned on its
    // own, the block aligned vertically, clipped to the box when it does not
    // fit. Wrapping breaks only at spaces (a text that would break
    // elsewhere needs Qt).
    void drawTextBlockDirect(const Element& e, FontEntry& fe, const QString& text, const QRectF& in, HAlign ha) {
        if (fe.pdfFont < 0) throw NeedsPainter{};
        needOpaque(e.color);
        const QFontMetricsF& fm = fe.metrics;
        struct Line {
            QString text;
            double width;
        };
        std::vector<Line> lines;
        double w = 0;
        // Leaves the glyph buffers holding the text measured last, so the lines have to be laid
        // out again when they are written.
        const auto measure = [&](const QString& t) {
            qsizetype n = t.size();
            while (n > 0 && t.at(n - 1) == QLatin1Char(' ')) --n;  // trailing spaces take no width
            double width = 0;
            if (n > 0 && !layGlyphs(fe, t.left(n), width)) throw NeedsPainter{};
            return width;
        };
        for (const QString& para : text.split(QLatin1Char('\n'))) {
            w = measure(para);
            // An empty paragraph has width 0 and becomes an empty line, so blank lines keep their
            // height.
            if (!e.wrap || w <= in.width()) {
                lines.push_back({para, w});
                continue;
            }
            // Applies only to a paragraph that has to wrap. Qt may break at characters such as a
            // hyphen or a slash, and this loop would not, so such a text goes to Qt.
            for (QChar c : para)
                if (!c.isLetterOrNumber() && c != QLatin1Char(' ') && c != QLatin1Char('.') && c != QLatin1Char(',') &&
                    c != QLatin1Char(':') && c != QLatin1Char(';'))
                    throw NeedsPainter{};
            // greedy: a word goes on the line while the line still fits
            QString line;
            double lineWidth = 0;
            qsizetype at = 0;
            while (at < para.size()) {
                // One piece is a word with the spaces before it: "aa bb cc" gives "aa", " bb" and
                // " cc". If "aa bb" still fits and "aa bb cc" does not, the lines are "aa bb" and
                // "cc".
                qsizetype end = at;
                while (end < para.size() && para.at(end) == QLatin1Char(' ')) ++end;
                while (end < para.size() && para.at(end) != QLatin1Char(' ')) ++end;
                const QString candidate = line + para.mid(at, end - at);
                const double cw = measure(candidate);
                // An empty line takes any word, so the loop moves on even when a single word is
                // wider than the box; that line is clipped later.
                if (!line.isEmpty() && cw > in.width()) {
                    lines.push_back({line, lineWidth});
                    line = para.mid(at, end - at).trimmed();
                    lineWidth = measure(line);
                } else {
                    line = candidate;
                    lineWidth = cw;
                }
                at = end;
            }
            lines.push_back({line, lineWidth});
        }
        const double lineHeight = fm.ascent() + fm.descent();
        // Leading counts between lines only: three lines with ascent 8, descent 2 and leading 1
        // take 3 * 10 + 2 * 1 = 32. split() returns at least one paragraph, so size() - 1 cannot
        // wrap below zero.
        const double height = static_cast<double>(lines.size()) * lineHeight + static_cast<double>(lines.size() - 1) * fm.leading();
        bool clip = height > in.height() + 1e-6;
        for (const Line& l : lines) clip = clip || l.width > in.width() + 1e-6;
        if (clip) direct->beginClip(in);
        // A block taller than its box starts above it when aligned to the bottom or the middle;
        // the clip cuts off what sticks out.
        double top = in.top();
        if (e.valign == VAlign::Bottom) top = in.bottom() - height;
        else if (e.valign != VAlign::Top) top = in.top() + (in.height() - height) / 2;
        for (const Line& l : lines) {
            qsizetype n = l.text.size();
            while (n > 0 && l.text.at(n - 1) == QLatin1Char(' ')) --n;
            if (n > 0) {
                double width = 0;
                // Refills the shared buffers for this line. The same text without its trailing
                // spaces was already measured, so its glyphs are known to exist.
                layGlyphs(fe, l.text.left(n), width);
                double x = in.left();
                if (ha == HAlign::Right) x = in.right() - l.width;
                else if (ha == HAlign::Center) x = in.left() + (in.width() - l.width) / 2;
                direct->text(fe.pdfFont, e.color, QPointF(x, top + fm.ascent()), runGlyphs.constData(), runGlyphs.size());
            }
            top += lineHeight + fm.leading();
        }
        if (clip) direct->endClip();
    }

    // Distance of the baseline by alignment. In the middle, a box at 100 of height 30 with a font
    // of height 20 and ascent 16 gives 100 + 5 + 16 = 121.
    static double baseline(const Element& e, const QRectF& in, const QFontMetricsF& fm) {
        if (e.valign == VAlign::Top) return in.top() + fm.ascent();
        if (e.valign == VAlign::Bottom) return in.bottom() - fm.descent();
        return in.top() + (in.height() - fm.height()) / 2 + fm.ascent();
    }

    // The glyphs of a one-line text in the font's primary face, with their
    // positions from the start and the text's width (`width`). False when
    // the font or a character needs Qt's text layout (a glyph from another
    // face, a mark, bidi, underline).
    bool layGlyphs(FontEntry& fe, const QString& text, double& width) {
        if (fe.glyphs.empty()) return false;
        const qsizetype n = text.size();
        runGlyphs.resize(n);
        runPositions.resize(n);
        double x = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text.at(i).unicode();
            // The table limit is tested first, as `c` indexes the table next. After a false return
            // the buffers are half filled and must not be used.
            if (c >= kGlyphTableSize || !plainGlyphChar(c)) return false;
            Glyph& g = fe.glyphs[c];
            if (!g.known) {
                g.known = true;
                const QList<quint32> idx = fe.raw.glyphIndexesForString(QString(QChar(c)));
                // Glyph 0 is the font's missing-glyph sign, so the character is left to Qt, which
                // can take it from another font.
                if (idx.size() == 1 && idx[0] != 0) {
                    g.index = idx[0];
                    g.advance = fe.raw.advancesForGlyphIndexes(idx).value(0).x();
                    // Registers the glyph in the PDF at its first use with this font, before the
                    // text that shows it is written. The known flag must therefore not outlive the
                    // document, and beginDirect() clears the fonts for that reason.
                    if (fe.pdfFont >= 0) direct->addGlyph(fe.pdfFont, g.index, g.advance, c);
                }
            }
            if (g.index == 0) return false;
            runGlyphs[i] = g.index;
            runPositions[i] = QPointF(x, 0);
            x += g.advance;
        }
        width = x;
        return true;
    }

    // The painter's pen and font change only when they differ: every change
    // costs a state change in the PDF stream.
    void usePen(const QColor& color, double width) {
        if (color == penColor && width == penWidth) return;
        painter->setPen(QPen(color, width));
        penColor = color;
        penWidth = width;
    }

    void begin(QPainter& p) {
        painter = &p;
        direct = nullptr;
        device = p.device();
        painter->setBrush(Qt::NoBrush);
        // The cached pen and font describe the previous painter. These values force the first real
        // pen and font to be set on the new one.
        penColor = QColor();
        penWidth = -1;
        currentFont = nullptr;
        // Dots per inch over 25.4 millimetres: 1200 dpi gives about 47.24 dots per millimetre.
        dpm = device->logicalDpiX() / 25.4;
        // On other devices the fonts get no glyph table, so all text goes through drawText().
        glyphRuns = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf;
        // Font metrics and raw faces belong to one device, so nothing may be carried over from the
        // last one.
        fonts.clear();
        fontBySpec.clear();
    }

    // Nothing is painted on `metrics`; it supplies the resolution and the device for which fonts
    // are measured.
    void beginDirect(PdfDocument& pdf, const QPaintDevice& metrics) {
        painter = nullptr;
        direct = &pdf;
        device = &metrics;
        dpm = device->logicalDpiX() / 25.4;
        glyphRuns = true;
        fonts.clear();
        fontBySpec.clear();
    }
};

// Impl works on the page through a raw pointer while page_ keeps it alive. `page` has been moved
// from by the time the body runs, hence page_.get(). The name and page must be set before bind(),
// which uses them in its messages and throws ReportError when a connection is missing, cannot be
// opened or lacks a field.
Renderer::Renderer(std::shared_ptr<const ProjectDef> project, std::shared_ptr<Page> page,
                   const QHash<QString, Query*>& connections, const QHash<QString, QString>& params,
                   const QString& projectName)
    : d(std::make_unique<Impl>()), page_(std::move(page)) {
    d->project = std::move(project);
    d->page = page_.get();
    d->projectName = projectName;
    d->params = params;
    d->bind(connections);
}

Renderer::~Renderer() = default;

// No margins here, because layoutPage() applies the page's own; margins in the layout as well
// would shift the content twice.
QPageLayout Renderer::pageLayout() const {
    return QPageLayout(page_->pageSize, page_->orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

int Renderer::rowCount() const { return d->rows; }

void Renderer::prepare() {
    d->painter = nullptr;
    d->checkpoints.clear();
    d->shownPageNo.clear();
    d->shownPages.clear();
    StreamState s = d->initialState();
    std::vector<int> documentOfPage;
    for (;;) {
        // Saved before the layout: what page i leaves behind is where page i + 1 begins. Even a
        // report without rows yields one page.
        d->checkpoints.push_back(s);
        const bool more = d->layoutPage(s);
        documentOfPage.push_back(s.document);
        if (!more) break;
    }
    d->pages = static_cast<int>(d->checkpoints.size());
    if (!page_->groups.empty() && page_->groups[0].document) {
        // each document numbers its own pages (a document starts on a page of its own)
        for (size_t i = 0; i < documentOfPage.size(); ++i) {
            const bool first = i == 0 || documentOfPage[i] != documentOfPage[i - 1];
            d->shownPageNo.push_back(first ? 1 : d->shownPageNo.back() + 1);
        }
        d->shownPages.resize(documentOfPage.size());
        // Runs backwards, so the last page of a document hands its number to the pages before it:
        // the same five pages get the counts 3, 3, 3, 2, 2.
        for (size_t i = documentOfPage.size(); i-- > 0;) {
            const bool last = i + 1 == documentOfPage.size() || documentOfPage[i] != documentOfPage[i + 1];
            d->shownPages[i] = last ? d->shownPageNo[i] : d->shownPages[i + 1];
        }
    }
    prepared_ = true;
}

// Stays 0 until prepare() or a complete paintAll() or writeDirect() has counted the pages.
int Renderer::pageCount() const { return d->pages; }

void Renderer::paintPage(int index, QPainter& painter) {
    if (!prepared_) prepare();
    if (index < 0 || index >= d->pages) return;
    // Works on a copy, so the checkpoint stays intact and pages can be painted in any order and
    // more than once.
    StreamState s = d->checkpoints[index];
    d->begin(painter);
    d->pageNo = index + 1;
    d->layoutPage(s);
    d->painter = nullptr;
}

int Renderer::writeDirect(PdfDocument& pdf, const QPaintDevice& metrics) {
    // The page counts and document numbers are needed before the first page is written. This has
    // to come before beginDirect(): the dry run draws nothing only while `direct` is null.
    if ((page_->usesPageCount || (!page_->groups.empty() && page_->groups[0].document)) && !prepared_) prepare();
    StreamState s = d->initialState();
    d->beginDirect(pdf, metrics);
    // Clears the direct state on every way out, including a ReportError from an expression.
    // Otherwise `direct` would still point to the caller's document, and a later prepare() would
    // write into it.
    struct Reset {
        Impl* d;
        ~Reset() {
            d->direct = nullptr;
            d->device = nullptr;
            d->fonts.clear();
            d->fontBySpec.clear();
        }
    } reset{d.get()};
    int n = 0;
    try {
        for (;;) {
            pdf.beginPage();
            d->pageNo = n + 1;
            ++n;
            const bool more = d->layoutPage(s);
            pdf.endPage();
            if (!more) break;
        }
    } catch (const NeedsPainter&) {
        // The document then holds a begun page without its end, so the caller has to discard it
        // and use QPainter.
        return -1;
    }
    // The count is now known, but prepared_ stays false because no checkpoints were saved;
    // paintPage() will still run prepare().
    if (!prepared_) d->pages = n;
    return n;
}

int Renderer::paintAll(QPainter& painter, const std::function<void()>& newPage) {
    if ((page_->usesPageCount || (!page_->groups.empty() && page_->groups[0].document)) && !prepared_) prepare();
    StreamState s = d->initialState();
    d->begin(painter);
    int n = 0;
    for (;;) {
        // The first page is expected to be open already, so n pages make n - 1 calls.
        if (n > 0) {
            newPage();
        }
        d->pageNo = n + 1;
        ++n;
        if (!d->layoutPage(s)) break;
    }
    d->painter = nullptr;
    if (!prepared_) d->pages = n;
    return n;
}

}  // namespace kvo::report
