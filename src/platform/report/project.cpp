/*
 * Turns the XML text of a report project into a ProjectDef with its pages, bands, elements and
 * expressions, and rejects with a ReportError whatever it does not understand. The text first
 * becomes a tree of Node objects; Loader then walks that tree page by page, reading groups, then
 * bands, then the table, which it expands into ordinary band elements. Only after that does it
 * number the sums and collect the data connections, because the table adds expressions of its own.
 * A separate check works on a finished page and names the summed amounts that have no currency.
 */
#include "platform/report/project.h"

#include "platform/report/report_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace kvo::report {

namespace {

// A small element tree read from the project file.
struct Node {
    QString tag;
    QHash<QString, QString> attrs;
    QString text;
    // Line of the start tag, kept so that an error found long after parsing can still point into
    // the file.
    int line = 0;
    std::vector<std::unique_ptr<Node>> children;

    bool has(const char* a) const { return attrs.contains(QLatin1String(a)); }
    QString attr(const char* a, const QString& def = QString()) const { return attrs.value(QLatin1String(a), def); }
};

// Reads one project. The page being read is held in page_ and pageFont_, which the band, element
// and table readers use, so those may run only from inside readPage.
class Loader {
public:
    Loader(const QString& path) : path_(path), name_(QFileInfo(path).fileName()) {}

    std::shared_ptr<ProjectDef> load(const QByteArray& xml) {
        auto root = parseXml(xml);
        if (root->tag != QLatin1String("report-project"))
            fail(root.get(), QStringLiteral("elementul radacina trebuie sa fie <report-project>, nu <%1>").arg(root->tag));
        allow(root.get(), {"version", "font", "fontSize", "bold", "italic", "underline", "decimalPoint", "thousands"});
        def_ = std::make_shared<ProjectDef>();
        def_->path = path_;
        def_->font.family = QStringLiteral("DejaVu Sans");
        def_->font.size = 9;
        // Fonts are inherited downwards: project, page, band or table, element. Each level passes
        // its result as the default of the next, so an attribute left out keeps the outer value.
        def_->font = readFont(root.get(), def_->font);
        if (root->has("decimalPoint")) def_->separators.decimalPoint = oneChar(root.get(), "decimalPoint");
        if (root->has("thousands")) {
            const QString t = root->attr("thousands");
            // An empty attribute is allowed here and gives a null QChar, meaning no thousands
            // separator; oneChar would reject it.
            def_->separators.thousands = t.isEmpty() ? QChar() : oneChar(root.get(), "thousands");
        }
        for (auto& c : root->children) {
            if (c->tag != QLatin1String("page")) fail(c.get(), QStringLiteral("element necunoscut <%1> (se astepta <page>)").arg(c->tag));
            auto page = readPage(c.get());
            // The lookup ignores case, so \"Factura\" and \"factura\" count as the same page.
            if (def_->page(page->name))
                fail(c.get(), QStringLiteral("pagina \"%1\" apare de doua ori").arg(page->name));
            def_->pages.push_back(page);
        }
        return def_;
    }

private:
    [[noreturn]] void fail(const Node* n, const QString& what) const {
        throw ReportError(QStringLiteral("Proiectul de raport \"%1\" este eronat (linia %2): %3.")
                              .arg(name_).arg(n ? n->line : 0).arg(what));
    }

    // Builds the tree with a stack of the elements still open. The tree owns the nodes; the stack
    // holds plain pointers, which stay valid when a child list grows because each node is its own
    // heap object.
    std::unique_ptr<Node> parseXml(const QByteArray& xml) {
        QXmlStreamReader r(xml);
        std::unique_ptr<Node> root;
        std::vector<Node*> stack;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                auto n = std::make_unique<Node>();
                n->tag = r.name().toString();
                n->line = static_cast<int>(r.lineNumber());
                for (const auto& a : r.attributes()) n->attrs.insert(a.name().toString(), a.value().toString());
                Node* raw = n.get();
                if (stack.empty()) {
                    root = std::move(n);
                } else {
                    stack.back()->children.push_back(std::move(n));
                }
                // The new element becomes the parent of what follows until its end tag pops it.
                stack.push_back(raw);
            } else if (r.isEndElement()) {
                stack.pop_back();
            } else if (r.isCharacters() && !stack.empty()) {
                // Text is appended, since the reader may deliver it in several pieces when child
                // elements or comments stand between them.
                stack.back()->text += r.text();
            }
        }
        // The reader also reaches its end on malformed XML, so the error is checked only here, and
        // a half-built tree is thrown away.
        if (r.hasError() || !root) {
            throw ReportError(QStringLiteral("Proiectul de raport \"%1\" este eronat (linia %2): %3.")
                                  .arg(name_).arg(r.lineNumber()).arg(r.hasError() ? r.errorString() : QStringLiteral("fisier gol")));
        }
        return root;
    }

    // Fails on the first attribute outside the list, so a misspelt name is reported instead of
    // being silently ignored. Names are compared with their case.
    void allow(const Node* n, std::initializer_list<const char*> names) const {
        for (auto it = n->attrs.cbegin(); it != n->attrs.cend(); ++it) {
            bool ok = false;
            for (const char* a : names) ok = ok || it.key() == QLatin1String(a);
            if (!ok) fail(n, QStringLiteral("atributul \"%1\" nu este permis la <%2>").arg(it.key(), n->tag));
        }
    }

    QChar oneChar(const Node* n, const char* a) const {
        const QString v = n->attr(a);
        // The size counts UTF-16 units, so a character outside the basic plane has size 2 and is
        // refused.
        if (v.size() != 1) fail(n, QStringLiteral("atributul \"%1\" trebuie sa fie un singur caracter").arg(QLatin1String(a)));
        return v[0];
    }

    // A missing attribute gives the default, while an empty or unreadable one is an error. Zero
    // passes, so a caller that needs more than zero checks for it itself, as the column width
    // does.
    double number(const Node* n, const char* a, double def) const {
        if (!n->has(a)) return def;
        bool ok = false;
        const double v = n->attr(a).trimmed().toDouble(&ok);
        if (!ok || v < 0) fail(n, QStringLiteral("atributul \"%1\" trebuie sa fie un numar pozitiv, nu \"%2\"").arg(QLatin1String(a), n->attr(a)));
        return v;
    }

    // Like number, but negative values pass; it serves the height of a line, which may run
    // upwards, and the left edge of a table.
    double signedNumber(const Node* n, const char* a, double def) const {
        if (!n->has(a)) return def;
        bool ok = false;
        const double v = n->attr(a).trimmed().toDouble(&ok);
        if (!ok) fail(n, QStringLiteral("atributul \"%1\" trebuie sa fie un numar, nu \"%2\"").arg(QLatin1String(a), n->attr(a)));
        return v;
    }

    bool boolean(const Node* n, const char* a, bool def) const {
        if (!n->has(a)) return def;
        const QString v = n->attr(a).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1")) return true;
        if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("0")) return false;
        // Anything else, the empty text included, is an error rather than the default.
        fail(n, QStringLiteral("atributul \"%1\" trebuie sa fie true sau false, nu \"%2\"").arg(QLatin1String(a), n->attr(a)));
    }

    QColor color(const Node* n, const char* a, const QColor& def) const {
        if (!n->has(a)) return def;
        const QColor c = QColor::fromString(n->attr(a).trimmed());
        if (!c.isValid()) fail(n, QStringLiteral("culoare necunoscuta \"%1\"").arg(n->attr(a)));
        return c;
    }

    // Takes the inherited font by value and overrides only what the node names, so the caller's
    // font stays unchanged for the next sibling.
    FontSpec readFont(const Node* n, FontSpec f) const {
        if (n->has("font")) f.family = n->attr("font");
        f.size = number(n, "fontSize", f.size);
        f.bold = boolean(n, "bold", f.bold);
        f.italic = boolean(n, "italic", f.italic);
        f.underline = boolean(n, "underline", f.underline);
        return f;
    }

    // Reads a page in an order that matters: page attributes, groups, bands, the table, then the
    // passes over the finished expressions. Each step uses results of the earlier ones.
    std::shared_ptr<Page> readPage(const Node* n) {
        allow(n, {"name", "size", "orientation", "margins", "connection", "font", "fontSize", "bold", "italic", "underline",
                  "currency", "quantities"});
        auto p = std::make_shared<Page>();
        // Lets the nested readers reach the page's groups, connection and content width; cleared
        // again before returning.
        page_ = p.get();
        p->name = n->attr("name").trimmed();
        p->line = n->line;
        if (p->name.isEmpty()) fail(n, QStringLiteral("pagina fara nume"));
        pageFont_ = readFont(n, def_->font);

        const QString size = n->attr("size", QStringLiteral("A4")).trimmed();
        static const struct { const char* name; QPageSize::PageSizeId id; } sizes[] = {
            {"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5}, {"B5", QPageSize::B5},
            {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}};
        bool known = false;
        for (const auto& s : sizes) {
            if (size.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
                p->pageSize = QPageSize(s.id);
                known = true;
            }
        }
        // Not a named size, so it must be width and height in mm joined by a lower-case x, as in
        // 100x150. Each side has to be at least 20 mm.
        if (!known) {
            const QStringList wh = size.split(QLatin1Char('x'));
            bool ok1 = false, ok2 = false;
            const double w = wh.size() == 2 ? wh[0].toDouble(&ok1) : 0;
            const double h = wh.size() == 2 ? wh[1].toDouble(&ok2) : 0;
            if (!ok1 || !ok2 || w < 20 || h < 20)
                fail(n, QStringLiteral("dimensiune de pagina necunoscuta \"%1\" (A3, A4, A5, B5, Letter, Legal sau <latime>x<inaltime> in mm)").arg(size));
            // ExactMatch keeps the given measures; the default policy could replace them with a
            // standard size that is only close.
            p->pageSize = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        }
        const QString orient = n->attr("orientation", QStringLiteral("portrait")).trimmed().toLower();
        if (orient == QLatin1String("landscape")) p->orientation = QPageLayout::Landscape;
        else if (orient != QLatin1String("portrait")) fail(n, QStringLiteral("orientare necunoscuta \"%1\" (portrait sau landscape)").arg(orient));
        const QSizeF mm = p->pageSize.size(QPageSize::Millimeter);
        // The page size stays in portrait form and only sizeMm is turned: A4 in landscape is 297
        // by 210 mm.
        p->sizeMm = p->orientation == QPageLayout::Landscape ? QSizeF(mm.height(), mm.width()) : mm;
        if (n->has("margins")) {
            // Runs of blanks are collapsed first, because a double blank would otherwise yield an
            // empty part that fails as a number.
            const QStringList parts = n->attr("margins").simplified().split(QLatin1Char(' '));
            std::vector<double> v;
            for (const QString& s : parts) {
                bool ok = false;
                const double d = s.toDouble(&ok);
                if (!ok || d < 0) fail(n, QStringLiteral("margini eronate \"%1\"").arg(n->attr("margins")));
                v.push_back(d);
            }
            // One value serves all four sides. With four, \"10 15 10 20\" gives left 10, top 15,
            // right 10 and bottom 20; two or three values are an error.
            if (v.size() == 1) p->marginLeft = p->marginTop = p->marginRight = p->marginBottom = v[0];
            else if (v.size() == 4) {
                p->marginLeft = v[0];
                p->marginTop = v[1];
                p->marginRight = v[2];
                p->marginBottom = v[3];
            } else fail(n, QStringLiteral("margini eronate \"%1\" (una sau patru valori: stanga sus dreapta jos)").arg(n->attr("margins")));
        }
        // Checked after the landscape swap, since the margins apply to the page as it is turned.
        if (p->contentWidth() <= 0 || p->sizeMm.height() - p->marginTop - p->marginBottom <= 0)
            fail(n, QStringLiteral("marginile nu lasa loc continutului"));
        p->connection = n->attr("connection").trimmed();
        if (n->has("currency")) {
            // the page's own currency is a declaration: a fixed text
            p->currency = expression(n, n->attr("currency"));
            if (p->currency->kind != Expr::Kind::Literal || p->currency->literal.toString().trimmed().isEmpty())
                fail(n, QStringLiteral("moneda paginii (atributul \"currency\") este un text fix, de exemplu \"'Lei'\"; "
                                       "sumele in moneda documentului numesc coloana monedei pe tabel, coloana sau banda"));
        }
        // Blanks, commas and semicolons all separate names, and empty parts are dropped, so \"buc;
        // kg\" gives two fields.
        for (const QString& f : n->attr("quantities").split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts))
            p->quantities << f;

        // Groups first: the scopes of the other bands refer to them by name.
        for (auto& c : n->children) {
            if (c->tag == QLatin1String("group")) {
                allow(c.get(), {"field", "newPage", "document"});
                Group g;
                // The attribute text serves twice: as the name that scopes refer to and, parsed as
                // an expression, as the key of the group.
                g.name = c->attr("field").trimmed();
                if (g.name.isEmpty()) fail(c.get(), QStringLiteral("grupul nu are atributul \"field\""));
                g.key = expression(c.get(), g.name);
                g.document = boolean(c.get(), "document", false);
                // The list is still empty only for the first group, so a document group always has
                // level 0. expandTable relies on that when it looks at groups[0].
                if (g.document && !p->groups.empty())
                    fail(c.get(), QStringLiteral("numai primul grup al paginii poate fi un document (atributul \"document\")"));
                // A document group starts a new page even when newPage is absent or false.
                g.header.newPage = boolean(c.get(), "newPage", false) || g.document;
                p->groups.push_back(std::move(g));
            }
        }
        // Counts the group elements in the same order as the pass above, so groups[level] is the
        // entry made for this element. Level 0 is the outermost group.
        int level = 0;
        const Node* table = nullptr;
        for (auto& c : n->children) {
            const QString& t = c->tag;
            if (t == QLatin1String("title")) readBand(c.get(), p->title, BandKind::Title, -1);
            else if (t == QLatin1String("pageHeader")) readBand(c.get(), p->pageHeader, BandKind::PageHeader, -1);
            else if (t == QLatin1String("columnHeader")) readBand(c.get(), p->columnHeader, BandKind::ColumnHeader, -1);
            else if (t == QLatin1String("detail")) readBand(c.get(), p->detail, BandKind::Detail, -1);
            else if (t == QLatin1String("summary")) readBand(c.get(), p->summary, BandKind::Summary, -1);
            else if (t == QLatin1String("pageFooter")) readBand(c.get(), p->pageFooter, BandKind::PageFooter, -1);
            else if (t == QLatin1String("group")) {
                Group& g = p->groups[level];
                for (auto& gc : c->children) {
                    if (gc->tag == QLatin1String("header")) readBand(gc.get(), g.header, BandKind::GroupHeader, level);
                    else if (gc->tag == QLatin1String("footer")) readBand(gc.get(), g.footer, BandKind::GroupFooter, level);
                    else fail(gc.get(), QStringLiteral("element necunoscut <%1> in <group> (se astepta <header> sau <footer>)").arg(gc->tag));
                }
                // Set here as well as in readBand, because a group may lack a header or footer
                // element; the band then keeps its kind and level and a totals row can still be
                // put into the footer.
                g.header.kind = BandKind::GroupHeader;
                g.header.level = level;
                g.footer.kind = BandKind::GroupFooter;
                g.footer.level = level;
                ++level;
            } else if (t == QLatin1String("table")) {
                // The table is only remembered here and expanded after the loop, so its rows are
                // placed against complete bands wherever it stands among them.
                if (table) fail(c.get(), QStringLiteral("o pagina poate avea un singur tabel"));
                table = c.get();
            } else {
                fail(c.get(), QStringLiteral("element necunoscut <%1> in pagina").arg(t));
            }
        }
        if (table) expandTable(table);
        // These checks must follow expandTable, which marks the detail band present and may supply
        // the connection.
        if (p->detail.present && p->connection.isEmpty())
            fail(n, QStringLiteral("pagina \"%1\" are banda de detaliu fara conexiune de date (atributul \"connection\")").arg(p->name));
        if (!p->groups.empty() && !p->detail.present)
            fail(n, QStringLiteral("pagina \"%1\" are grupuri dar nu are banda de detaliu").arg(p->name));

        // Connections named by the page and the fields without a connection.
        if (!p->connection.isEmpty()) p->connections << p->connection;
        // Run on each expression of the finished page. A field adds its connection, or the page's
        // when it names none, to the list without repeats; a sum gets its number.
        const auto visit = [&](Expr& e) {
            if (e.kind == Expr::Kind::Field) {
                if (e.connection.isEmpty() && p->connection.isEmpty())
                    fail(n, QStringLiteral("campul \"%1\" nu numeste conexiunea de date, iar pagina \"%2\" nu are una (scrieti conexiune.camp)").arg(e.name, p->name));
                const QString c = e.connection.isEmpty() ? p->connection : e.connection;
                if (!p->connections.contains(c, Qt::CaseInsensitive)) p->connections << c;
            } else if (e.kind == Expr::Kind::Aggregate) {
                // The index is the position in aggregates. The list holds plain pointers into
                // expressions owned by the page's elements, so those expressions must not be
                // replaced afterwards.
                e.aggIndex = static_cast<int>(p->aggregates.size());
                p->aggregates.push_back(&e);
                if (p->connection.isEmpty())
                    fail(n, QStringLiteral("pagina \"%1\" foloseste sume sau numarari fara conexiune de date").arg(p->name));
            }
        };
        for (Band* b : bands(*p)) {
            for (Element& el : b->elements) {
                if (el.value) walkExpression(*el.value, visit);
                // Recorded because the total is known only once the whole report has been laid
                // out.
                if (el.kind == Element::Kind::PageNumber && el.text.contains(QLatin1String("{pages}"))) p->usesPageCount = true;
            }
        }
        // Group keys are visited too, so that a connection used only for grouping is listed.
        for (Group& g : p->groups) walkExpression(*g.key, visit);
        // the currency keys: fields of the rows, no sums
        const auto visitKey = [&](Expr& e) {
            if (e.kind == Expr::Kind::Aggregate)
                fail(n, QStringLiteral("moneda (atributul \"currency\") nu poate contine sume sau numarari"));
            visit(e);
        };
        // One key may be shared by several sums and so stand here more than once; that does no
        // harm, as a visit adds only connections not yet listed.
        std::vector<Expr*> keys;
        for (Expr* a : p->aggregates)
            if (a->currency) keys.push_back(a->currency.get());
        for (Band* b : bands(*p)) {
            if (!b->currency) continue;
            keys.push_back(b->currency.get());
            for (const Element& el : b->elements) {
                if (!el.value || !b->inStrip(el)) continue;
                walkExpression(*el.value, [b](Expr& e) {
                    // Needs the aggIndex set by the first pass over the bands. The band thus knows
                    // which sums with a currency stand in its repeated strip, and so which
                    // currencies call for a row.
                    if (e.kind == Expr::Kind::Aggregate && e.currency) b->keyAggregates.push_back(e.aggIndex);
                });
            }
        }
        for (Expr* k : keys) walkExpression(*k, visitKey);
        page_ = nullptr;
        return p;
    }

    // The order given here is also the order in which sums are numbered. The pointers lead into
    // the page and its group list, so they are valid only while no group is added.
    static std::vector<Band*> bands(Page& p) {
        std::vector<Band*> r{&p.title, &p.pageHeader, &p.columnHeader, &p.detail, &p.summary, &p.pageFooter};
        for (Group& g : p.groups) {
            r.push_back(&g.header);
            r.push_back(&g.footer);
        }
        return r;
    }

    // Never returns null: a parse error becomes a ReportError with the line of the node.
    ExprPtr expression(const Node* n, const QString& text) const {
        QString err;
        ExprPtr e = parseExpression(text, &err);
        if (!e) fail(n, err);
        return e;
    }

    // Turns a scope text into a group level, with -1 for the whole report. With the groups moneda
    // and client, \"group:client\" gives 1, and an empty scope gives the level of the band itself.
    // The names come from the groups read ahead of the bands.
    int scopeLevel(const Node* n, const QString& scope, int bandLevel) const {
        const QString s = scope.trimmed();
        if (s.isEmpty()) return bandLevel;
        if (s.compare(QLatin1String("report"), Qt::CaseInsensitive) == 0) return -1;
        if (s.startsWith(QLatin1String("group:"), Qt::CaseInsensitive)) {
            const QString name = s.mid(6).trimmed();
            for (size_t i = 0; i < page_->groups.size(); ++i)
                if (page_->groups[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
            fail(n, QStringLiteral("grupul \"%1\" din scope nu exista in pagina").arg(name));
        }
        fail(n, QStringLiteral("scope necunoscut \"%1\" (report sau group:<camp>)").arg(scope));
    }

    void setScope(Expr& e, int level) const {
        // Sums nested anywhere in the expression get the same scope, so one element cannot mix the
        // totals of two levels.
        walkExpression(e, [level](Expr& x) {
            if (x.kind == Expr::Kind::Aggregate) x.scope = level;
        });
    }

    // Fills one band from its element. The present flag doubles as the check for a band given
    // twice, so nothing may set it before the band's own element is read.
    void readBand(const Node* n, Band& band, BandKind kind, int level) {
        if (band.present) fail(n, QStringLiteral("banda <%1> apare de doua ori").arg(n->tag));
        // The currency attributes are accepted only on the bands that print totals: group footers
        // and the summary.
        if (kind == BandKind::Detail) allow(n, {"height", "connection", "font", "fontSize", "bold", "italic", "underline"});
        else if (kind == BandKind::GroupFooter || kind == BandKind::Summary)
            allow(n, {"height", "font", "fontSize", "bold", "italic", "underline", "currency", "currencyRows", "currencyFrom"});
        else allow(n, {"height", "font", "fontSize", "bold", "italic", "underline"});
        band.kind = kind;
        band.present = true;
        band.level = level;
        if (kind == BandKind::Detail && n->has("connection")) {
            const QString c = n->attr("connection").trimmed();
            // The detail band may supply the connection of a page that has none, but may not
            // contradict one already set, in a comparison that ignores case.
            if (!page_->connection.isEmpty() && page_->connection.compare(c, Qt::CaseInsensitive) != 0)
                fail(n, QStringLiteral("banda de detaliu foloseste conexiunea \"%1\", iar pagina \"%2\"").arg(c, page_->connection));
            page_->connection = c;
        }
        const FontSpec font = readFont(n, pageFont_);
        double bottom = 0;
        for (auto& c : n->children) {
            band.elements.push_back(readElement(c.get(), font, level));
            const Element& e = band.elements.back();
            // A line may have a negative height, which puts its top below its bottom: y 6 with h
            // -4 gives top 6 and bottom 2, and 6 is what counts.
            bottom = std::max(bottom, e.kind == Element::Kind::Line ? std::max(e.rect.top(), e.rect.bottom()) : e.rect.bottom());
        }
        // Without a height attribute the band ends at its lowest element; a given height wins even
        // when elements reach below it.
        band.height = number(n, "height", bottom);
        if (n->has("currency")) {
            band.currency = expression(n, n->attr("currency"));
            // The strip is the part of the band repeated for each currency. In a band 12 mm high,
            // currencyFrom 5 alone gives a strip of 7 mm, down to the bottom edge.
            band.repeatTop = number(n, "currencyFrom", 0);
            band.repeatHeight = number(n, "currencyRows", band.height - band.repeatTop);
            // The small tolerance lets decimals such as 0.1 + 0.2 against 0.3 pass, where the sum
            // comes out a trifle too large.
            if (band.repeatHeight <= 0 || band.repeatTop + band.repeatHeight > band.height + 1e-9)
                fail(n, QStringLiteral("atributele \"currencyFrom\" si \"currencyRows\" trebuie sa ramana in inaltimea benzii"));
            for (Element& e : band.elements) {
                if (!e.value || !band.inStrip(e)) continue;
                // Must follow readElement, which has already set the currency an element names for
                // itself; with replace false that one is kept.
                setCurrency(*e.value, band.currency, false);
            }
        } else if (n->has("currencyRows") || n->has("currencyFrom")) {
            fail(n, QStringLiteral("atributele \"currencyRows\" si \"currencyFrom\" cer atributul \"currency\""));
        }
    }

    // Names the currency of the sums in `e` (`replace` false: of those that
    // name none yet).
    static void setCurrency(Expr& e, const ExprPtr& key, bool replace = true) {
        // The sums share one key expression through the pointer and hold no copies of it.
        walkExpression(e, [&key, replace](Expr& x) {
            if (x.kind == Expr::Kind::Aggregate && (replace || !x.currency)) x.currency = key;
        });
    }

    // Reads what is special to the kind first, then the position, font and frame that the kinds
    // have in common. A line returns before the common part, as its rectangle is read differently.
    Element readElement(const Node* n, const FontSpec& bandFont, int bandLevel) {
        Element e;
        const QString& t = n->tag;
        const auto common = {"x", "y", "w", "h", "font", "fontSize", "bold", "italic", "underline", "align", "valign",
                             "wrap", "frame", "lineWidth", "color", "padding"};
        // Permits the common attributes plus those of the kind, so \"fill\" on a text is an error.
        auto allowWith = [&](std::initializer_list<const char*> extra) {
            QSet<QString> names;
            for (const char* a : common) names.insert(QLatin1String(a));
            for (const char* a : extra) names.insert(QLatin1String(a));
            for (auto it = n->attrs.cbegin(); it != n->attrs.cend(); ++it)
                if (!names.contains(it.key())) fail(n, QStringLiteral("atributul \"%1\" nu este permis la <%2>").arg(it.key(), t));
        };
        if (t == QLatin1String("text")) {
            allowWith({"text"});
            e.kind = Element::Kind::Text;
            // The attribute wins over the text between the tags, even when it is empty.
            e.text = n->has("text") ? n->attr("text") : n->text.trimmed();
        } else if (t == QLatin1String("field")) {
            allowWith({"name", "connection", "format"});
            const QString name = n->attr("name").trimmed();
            if (name.isEmpty()) fail(n, QStringLiteral("<field> fara atributul \"name\""));
            e.kind = Element::Kind::Value;
            // Built directly as a field node, without the expression parser, so the name is taken
            // as written.
            e.value = std::make_shared<Expr>();
            e.value->kind = Expr::Kind::Field;
            e.value->name = name;
            e.value->connection = n->attr("connection").trimmed();
        } else if (t == QLatin1String("param")) {
            allowWith({"name", "format"});
            const QString name = n->attr("name").trimmed();
            if (name.isEmpty()) fail(n, QStringLiteral("<param> fara atributul \"name\""));
            e.kind = Element::Kind::Value;
            e.value = std::make_shared<Expr>();
            e.value->kind = Expr::Kind::Param;
            e.value->name = name;
        } else if (t == QLatin1String("expr")) {
            allowWith({"value", "format", "scope", "currency"});
            const QString text = n->has("value") ? n->attr("value") : n->text.trimmed();
            if (text.trimmed().isEmpty()) fail(n, QStringLiteral("<expr> fara expresie (atributul \"value\")"));
            e.kind = Element::Kind::Value;
            e.value = expression(n, text);
            // Only expressions can hold sums, so this is the one kind with a scope; without the
            // attribute, sums in a group footer cover that group.
            setScope(*e.value, scopeLevel(n, n->attr("scope"), bandLevel));
            // the currency of this element's sums (beside the band's, which
            // names the currency of the others)
            if (n->has("currency")) setCurrency(*e.value, expression(n, n->attr("currency")));
        } else if (t == QLatin1String("pageNumber")) {
            allowWith({"format"});
            e.kind = Element::Kind::PageNumber;
            e.text = n->attr("format", QStringLiteral("{page}"));
        } else if (t == QLatin1String("line")) {
            allowWith({"x1", "y1", "x2", "y2"});
            e.kind = Element::Kind::Line;
            // Two notations: end points, or a corner with width and height. A missing x2 or y2
            // repeats the start, so x1 0, y1 2, x2 50 is a horizontal line of 50 mm.
            if (n->has("x1")) {
                const double x1 = number(n, "x1", 0), y1 = number(n, "y1", 0);
                // The rectangle holds the differences, so its width or height is negative when the
                // second point lies to the left or above.
                e.rect = QRectF(x1, y1, number(n, "x2", x1) - x1, number(n, "y2", y1) - y1);
            } else {
                e.rect = QRectF(number(n, "x", 0), number(n, "y", 0), number(n, "w", 0), signedNumber(n, "h", 0));
            }
            e.lineWidth = number(n, "lineWidth", 0.2);
            e.color = color(n, "color", Qt::black);
            return e;
        } else if (t == QLatin1String("box")) {
            allowWith({"fill"});
            e.kind = Element::Kind::Box;
            // Without the attribute the colour is an invalid QColor, which can be told apart from
            // any real fill.
            e.fill = color(n, "fill", QColor());
        } else if (t == QLatin1String("image")) {
            allowWith({"file", "keepAspect"});
            e.kind = Element::Kind::Image;
            const QString file = n->attr("file").trimmed();
            if (file.isEmpty()) fail(n, QStringLiteral("<image> fara atributul \"file\""));
            // A relative name counts from the folder of the project file, not from the working
            // directory; an absolute one stays as it is. Backslashes are turned so that both ways
            // of writing a path work.
            const QString full = QDir(QFileInfo(path_).absolutePath()).filePath(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
            // The picture is read while the project loads, so a missing file stops the load and
            // not a later print.
            if (!e.image.load(full)) fail(n, QStringLiteral("imaginea \"%1\" nu exista sau nu poate fi citita").arg(file));
            e.keepAspect = boolean(n, "keepAspect", true);
        } else {
            fail(n, QStringLiteral("element necunoscut <%1>").arg(t));
        }
        if (e.value && n->has("format")) e.format = DisplayFormat(n->attr("format"));
        // Without position or size an element covers the whole content width from the top left
        // corner of its band, 5 mm high.
        e.rect = QRectF(number(n, "x", 0), number(n, "y", 0), number(n, "w", page_->contentWidth()), number(n, "h", 5));
        e.font = readFont(n, bandFont);
        // Values default to Auto, since their type is not known here; the other kinds start at the
        // left.
        e.align = align(n, e.kind == Element::Kind::Value ? HAlign::Auto : HAlign::Left);
        e.valign = valign(n);
        e.wrap = boolean(n, "wrap", false);
        e.frame = boolean(n, "frame", false);
        e.lineWidth = number(n, "lineWidth", e.kind == Element::Kind::Box ? 0.2 : 0.1);
        e.color = color(n, "color", Qt::black);
        e.padding = number(n, "padding", 0.5);
        return e;
    }

    // The caller chooses the default, because it differs between values, fixed texts and table
    // columns.
    HAlign align(const Node* n, HAlign def) const {
        if (!n->has("align")) return def;
        const QString a = n->attr("align").trimmed().toLower();
        if (a == QLatin1String("left")) return HAlign::Left;
        if (a == QLatin1String("center")) return HAlign::Center;
        if (a == QLatin1String("right")) return HAlign::Right;
        fail(n, QStringLiteral("aliniere necunoscuta \"%1\" (left, center, right)").arg(a));
    }

    VAlign valign(const Node* n) const {
        if (!n->has("valign")) return VAlign::Middle;
        const QString a = n->attr("valign").trimmed().toLower();
        if (a == QLatin1String("top")) return VAlign::Top;
        if (a == QLatin1String("middle")) return VAlign::Middle;
        if (a == QLatin1String("bottom")) return VAlign::Bottom;
        fail(n, QStringLiteral("aliniere verticala necunoscuta \"%1\" (top, middle, bottom)").arg(a));
    }

    // <table>: column header row, detail row, group total rows and the
    // report total row, laid out from one column list.
    void expandTable(const Node* n) {
        // From here on the table becomes plain elements: a header row, a detail row and totals
        // rows, put into the bands of the page. No table object remains, so the later passes see
        // them as if they had been written by hand.
        allow(n, {"connection", "x", "rowHeight", "headerHeight", "font", "fontSize", "bold", "italic", "underline",
                  "headerBold", "headerFill", "frame", "totalCaption", "groupTotals", "totals", "padding", "currency"});
        Page& p = *page_;
        const QString conn = n->attr("connection").trimmed();
        if (!conn.isEmpty()) {
            // The connection follows the rule of the detail band: it may fill an empty one but not
            // contradict it.
            if (!p.connection.isEmpty() && p.connection.compare(conn, Qt::CaseInsensitive) != 0)
                fail(n, QStringLiteral("tabelul foloseste conexiunea \"%1\", iar pagina \"%2\"").arg(conn, p.connection));
            p.connection = conn;
        }
        if (p.connection.isEmpty()) fail(n, QStringLiteral("tabelul nu are conexiune de date (atributul \"connection\")"));
        // A detail band without elements is allowed beside the table; its height then serves as a
        // minimum for the detail row.
        if (p.detail.present && !p.detail.elements.empty())
            fail(n, QStringLiteral("pagina are si <table> si o banda <detail> cu elemente; folositi una dintre ele"));
        const double x0 = signedNumber(n, "x", 0);
        const double rowH = number(n, "rowHeight", 5);
        const double headH = number(n, "headerHeight", 7);
        const FontSpec font = readFont(n, pageFont_);
        FontSpec headFont = font;
        headFont.bold = boolean(n, "headerBold", true);
        // Totals are bold whatever the table font says.
        FontSpec totalFont = font;
        totalFont.bold = true;
        const QColor headFill = color(n, "headerFill", QColor(0xe8, 0xe8, 0xe8));
        const bool frame = boolean(n, "frame", true);
        const double padding = number(n, "padding", 0.8);
        const QString totalCaption = n->attr("totalCaption", QStringLiteral("Total"));
        const bool groupTotals = boolean(n, "groupTotals", true);
        // a document group (letters) has its own totals: none for the whole report
        const bool totals = boolean(n, "totals", true) && !(!p.groups.empty() && p.groups[0].document);
        // the currency of the summed amounts: the table's for every column,
        // a column's own where it differs (an amount in the document's
        // currency beside amounts in lei)
        const QString tableCurrencyText = n->attr("currency").trimmed();
        // Null without the attribute. Columns that name the same currency share this pointer.
        const ExprPtr tableCurrency = tableCurrencyText.isEmpty() ? nullptr : expression(n, tableCurrencyText);

        // One column as read from the file. currencyText is kept beside the parsed currency
        // because it is compared by text with the table's currency and with the group names.
        struct Col {
            double x, w;
            ExprPtr value;
            QString caption;
            DisplayFormat format;
            HAlign align;
            bool sum;
            bool wrap;
            QString currencyText;
            ExprPtr currency;
        };
        std::vector<Col> cols;
        // Each column starts where the previous one ends: widths 20, 50 and 30 from x 0 give 0, 20
        // and 70.
        double x = x0;
        for (auto& c : n->children) {
            if (c->tag != QLatin1String("column")) fail(c.get(), QStringLiteral("element necunoscut <%1> in <table> (se astepta <column>)").arg(c->tag));
            allow(c.get(), {"field", "value", "caption", "width", "format", "align", "sum", "wrap", "currency"});
            Col col;
            col.x = x;
            col.w = number(c.get(), "width", 0);
            if (col.w <= 0) fail(c.get(), QStringLiteral("coloana fara latime (atributul \"width\")"));
            // Equal means both are given or neither is; exactly one must be.
            if (c->has("field") == c->has("value")) fail(c.get(), QStringLiteral("coloana trebuie sa aiba fie \"field\", fie \"value\""));
            if (c->has("field")) {
                col.value = std::make_shared<Expr>();
                col.value->kind = Expr::Kind::Field;
                col.value->name = c->attr("field").trimmed();
                // A field column falls back on the field name as its caption; a column with
                // \"value\" has an empty caption unless one is given.
                col.caption = c->attr("caption", col.value->name);
            } else {
                col.value = expression(c.get(), c->attr("value"));
                col.caption = c->attr("caption");
            }
            col.format = DisplayFormat(c->attr("format"));
            col.align = align(c.get(), HAlign::Auto);
            col.sum = boolean(c.get(), "sum", false);
            col.wrap = boolean(c.get(), "wrap", false);
            col.currencyText = c->attr("currency").trimmed();
            // A column without a currency, or with the table's own, takes the table's expression.
            // For a table with none, both the text and the pointer stay empty.
            if (col.currencyText.isEmpty() || col.currencyText.compare(tableCurrencyText, Qt::CaseInsensitive) == 0) {
                col.currencyText = tableCurrencyText;
                col.currency = tableCurrency;
            } else {
                col.currency = expression(c.get(), col.currencyText);
            }
            cols.push_back(col);
            x += col.w;
        }
        if (cols.empty()) fail(n, QStringLiteral("tabelul nu are coloane"));

        // Gives the parts that header, detail and totals cells have in common; the callers then
        // set the content and override what differs.
        auto cell = [&](const Col& c, double y, double h, const FontSpec& f) {
            Element e;
            e.kind = Element::Kind::Value;
            e.rect = QRectF(c.x, y, c.w, h);
            e.font = f;
            e.align = c.align;
            e.frame = frame;
            e.padding = padding;
            e.format = c.format;
            e.wrap = c.wrap;
            return e;
        };

        // header row at the bottom of the column header band
        Band& ch = p.columnHeader;
        if (!ch.present) {
            ch.present = true;
            ch.kind = BandKind::ColumnHeader;
        }
        // The row goes below what the band already holds: in a band of 6 mm with a 7 mm header it
        // starts at 6, and the band grows to 13.
        const double hy = ch.height;
        for (const Col& c : cols) {
            Element e = cell(c, hy, headH, headFont);
            e.kind = Element::Kind::Text;
            e.text = c.caption;
            e.align = HAlign::Center;
            e.wrap = true;
            e.fill = headFill;
            ch.elements.push_back(e);
        }
        ch.height += headH;

        // detail row
        Band& d = p.detail;
        d.present = true;
        d.kind = BandKind::Detail;
        for (const Col& c : cols) {
            Element e = cell(c, 0, rowH, font);
            // The cell shares the column's expression; the totals rows take clones of it instead.
            e.value = c.value;
            d.elements.push_back(e);
        }
        // The row keeps its own height at the top of a taller band.
        d.height = std::max(d.height, rowH);

        bool anySum = false;
        for (const Col& c : cols) anySum = anySum || c.sum;
        // Besides saving work, this guarantees that the search for the first summed column in
        // totalRow ends.
        if (!anySum) return;

        // a totals row: the caption in the cells before the first sum column;
        // with a currency, one row per currency met in the scope by any of
        // its columns (each column's sum is that of its own rows of that
        // currency); `split` false: one row (a group of one currency)
        auto totalRow = [&](Band& band, int level, const ExprPtr& caption, bool split) {
            // A band is split by one key only, the currency of the first summed column that has
            // one. The other sums still carry their own currency.
            ExprPtr key;
            for (const Col& c : cols)
                if (c.sum && c.currency && !key) key = c.currency;
            if (!split) key = nullptr;
            // The band can hold just one key, so one written on the footer or summary element
            // cannot stand beside that of the table.
            if (key && band.currency)
                fail(n, QStringLiteral("banda de totaluri are deja atributul \"currency\"; numiti moneda o singura data"));
            std::vector<Element> row;
            size_t firstSum = 0;
            while (!cols[firstSum].sum) ++firstSum;
            // the caption ("Total", the group, the currency) stands in the
            // cells before the first sum: a table summing its first column
            // would print totals that say neither what nor in which currency
            if (firstSum == 0)
                fail(n, QStringLiteral("tabelul totalizeaza prima sa coloana (\"%1\"): randul de total nu ar avea unde spune "
                                       "\"%2\" si moneda; puneti intai o coloana fara suma")
                            .arg(cols[0].caption, totalCaption));
            {
                // One cell stretching over the columns before the first sum. With widths 20 and 50
                // before it, the cell is 70 wide.
                Col span = cols[0];
                span.w = cols[firstSum - 1].x + cols[firstSum - 1].w - cols[0].x;
                Element e = cell(span, 0, rowH, totalFont);
                // The caption must not take over the number format of the first column, whose
                // other settings it copies.
                e.format = DisplayFormat();
                e.align = HAlign::Left;
                e.value = caption;
                row.push_back(e);
            }
            // Columns after the first sum that are not summed get an empty text cell, so the frame
            // of the row has no gaps.
            for (size_t i = firstSum; i < cols.size(); ++i) {
                Element e = cell(cols[i], 0, rowH, totalFont);
                if (cols[i].sum) {
                    e.value = std::make_shared<Expr>();
                    e.value->kind = Expr::Kind::Aggregate;
                    e.value->func = AggFunc::Sum;
                    e.value->scope = level;
                    // A separate copy, so that the sum's argument and the detail cell do not share
                    // nodes; numbers and scopes are written into the nodes later.
                    e.value->args.push_back(cloneExpr(*cols[i].value));
                    // (in a group of one currency the sum keeps its currency
                    // and prints one row: the group's)
                    e.value->currency = cols[i].currency ? cols[i].currency : (split ? p.currency : nullptr);
                    // Lets amountsWithoutCurrency name the column by its caption instead of by its
                    // fields.
                    e.value->label = cols[i].caption;
                } else {
                    e.kind = Element::Kind::Text;
                }
                row.push_back(e);
            }
            // existing elements of the band move down below the totals row
            for (Element& e : band.elements) e.rect.translate(0, rowH);
            // The totals row takes the place at the top that the shift above has freed.
            band.elements.insert(band.elements.begin(), row.begin(), row.end());
            band.height += rowH;
            band.present = true;
            if (key) {
                band.currency = key;
                // Only the totals row repeats per currency; the elements moved below it are
                // outside the strip.
                band.repeatHeight = rowH;
            }
        };
        // The caption is placed inside a quoted literal of the expression language, where a quote
        // is written twice: d'or becomes d''or.
        const QString quotedCaption = QString(totalCaption).replace(QLatin1Char('\''), QStringLiteral("''"));
        bool anyCurrency = false;
        for (const Col& c : cols) anyCurrency = anyCurrency || (c.sum && c.currency);
        if (groupTotals) {
            for (size_t g = 0; g < p.groups.size(); ++g) {
                // a group of one currency (grouped by the currency of every
                // summed column) needs no split
                bool byCurrency = anyCurrency;
                // One summed column without a currency, or with a currency other than the group's
                // field, is enough to require the split. Grouped by moneda with each sum in
                // moneda, every group has a single currency and prints one row.
                for (const Col& c : cols)
                    if (c.sum && (!c.currency || p.groups[g].name.compare(c.currencyText, Qt::CaseInsensitive) != 0))
                        byCurrency = false;
                const bool split = anyCurrency && !byCurrency;
                QString err;
                // "Total Lei", "Total Lei EUR" (EUR amounts in a group of lei payments), "Total Ion EUR"
                const QString gv = QStringLiteral("(%1)").arg(p.groups[g].name);
                // For the group client this yields 'Total ' + (client), and with a split a further
                // part for the currency. The three texts are put in by one arg call, so a % sign
                // in the caption is not taken for a placeholder.
                ExprPtr cap = parseExpression(
                    QStringLiteral("'%1 ' + %2%3").arg(quotedCaption, gv,
                                                       split ? QStringLiteral(" + iif(currency(%1), ' ' + currency(), '')").arg(gv)
                                                             : QString()),
                    &err);
                if (!cap) fail(n, err);
                Band& f = p.groups[g].footer;
                f.kind = BandKind::GroupFooter;
                f.level = static_cast<int>(g);
                // Outer and inner groups each get their own row; the level becomes the scope of
                // its sums.
                totalRow(f, static_cast<int>(g), cap, split);
            }
        }
        if (totals) {
            ExprPtr cap;
            // With currencies the caption has to be an expression, because it differs from row to
            // row. Without them it is a plain value that skips the parser, and so uses the caption
            // without doubled quotes.
            if (anyCurrency) {
                QString err;
                cap = parseExpression(QStringLiteral("'%1 ' + currency()").arg(quotedCaption), &err);
                if (!cap) fail(n, err);
            } else {
                cap = std::make_shared<Expr>();
                cap->literal = kvo::db::Value(totalCaption);
            }
            p.summary.kind = BandKind::Summary;
            // Level -1 makes the sums run over the whole report.
            totalRow(p.summary, -1, cap, anyCurrency);
        }
    }

    // Copies the tree with its arguments. The currency key stays shared, and aggIndex is left out
    // because readPage numbers the sums afterwards. A new field of Expr has to be added here or
    // the totals lose it.
    static std::unique_ptr<Expr> cloneExpr(const Expr& e) {
        auto c = std::make_unique<Expr>();
        c->kind = e.kind;
        c->literal = e.literal;
        c->connection = e.connection;
        c->name = e.name;
        c->op = e.op;
        c->func = e.func;
        c->scope = e.scope;
        c->currency = e.currency;
        c->label = e.label;
        for (const auto& a : e.args) c->args.push_back(cloneExpr(*a));
        return c;
    }

    // The path resolves image names, while the bare file name appears in error messages.
    QString path_, name_;
    std::shared_ptr<ProjectDef> def_;
    Page* page_ = nullptr;
    FontSpec pageFont_;
};

}  // namespace

// Lists the sums and averages of amounts for which nothing on the page tells the currency. A sum
// passes when the page or the sum names one, or when a group around it holds a single currency.
// The texts are meant for display, and an empty list means there is nothing to report.
QStringList amountsWithoutCurrency(const Page& page) {
    QStringList out;
    if (page.currency) return out;  // every other amount of the page is in the declared currency
    // the fields that hold a currency on this page: those the page names as
    // one, and those named moneda...
    QStringList currencyFields;
    // Only plain fields are noted, once each; a computed key has no field name a group could
    // match.
    const auto note = [&](const Expr* k) {
        if (k && k->kind == Expr::Kind::Field && !currencyFields.contains(k->name, Qt::CaseInsensitive))
            currencyFields << k->name;
    };
    for (const Expr* a : page.aggregates) note(a->currency.get());
    const auto groupOfOneCurrency = [&](int level) {
        // Looks at the group of the sum and those enclosing it, since a currency fixed by an outer
        // group holds inside it as well. For a report total the level is -1, so the loop does not
        // run and the answer is false.
        for (int g = 0; g <= level && g < static_cast<int>(page.groups.size()); ++g) {
            const Expr& k = *page.groups[g].key;
            // Only a plain field without a connection of its own is recognised as a currency key.
            if (k.kind != Expr::Kind::Field || !k.connection.isEmpty()) continue;
            if (k.name.startsWith(QLatin1String("moneda"), Qt::CaseInsensitive) ||
                currencyFields.contains(k.name, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    for (const Expr* a : page.aggregates) {
        // Counts and the remaining functions do not add up money, so they need no currency.
        if (a->func != AggFunc::Sum && a->func != AggFunc::Avg) continue;
        if (a->currency || groupOfOneCurrency(a->scope)) continue;
        // quantities, days and counts are no amounts
        QStringList fields;
        bool amount = false;
        if (!a->args.empty()) {
            walkExpression(*a->args[0], [&](Expr& e) {
                if (e.kind != Expr::Kind::Field) return;
                fields << e.name;
                // One field that is not a quantity makes the whole sum an amount: cant * pret
                // counts because of pret, while cant alone does not. An expression without fields
                // is no amount either.
                if (!e.name.startsWith(QLatin1String("cant"), Qt::CaseInsensitive) &&
                    !e.name.startsWith(QLatin1String("nr_"), Qt::CaseInsensitive) &&
                    !page.quantities.contains(e.name, Qt::CaseInsensitive))
                    amount = true;
            });
        }
        if (!amount) continue;
        const QString what = a->label.isEmpty() ? QStringLiteral("sum(%1)").arg(fields.join(QStringLiteral(", ")))
                                                : QStringLiteral("\"%1\" (%2)").arg(a->label, fields.join(QStringLiteral(", ")));
        // The group totals and the report total of one column give the same text, which is listed
        // once.
        if (!out.contains(what)) out << what;
    }
    return out;
}

// Null when no page has the name. load relies on this to find repeated names, so at most one page
// can match.
std::shared_ptr<Page> ProjectDef::page(const QString& name) const {
    for (const auto& p : pages)
        if (p->name.compare(name, Qt::CaseInsensitive) == 0) return p;
    return nullptr;
}

QStringList ProjectDef::pageNames() const {
    QStringList r;
    for (const auto& p : pages) r << p->name;
    return r;
}

// Works on text already in memory and does not open the project file; the path is used for
// messages and for finding images. Errors arrive as ReportError.
std::shared_ptr<ProjectDef> parseProject(const QByteArray& xml, const QString& path) {
    Loader l(path);
    return l.load(xml);
}

std::shared_ptr<ProjectDef> loadProject(const QString& path) {
    QFile f(path);
    // Tested before opening, so that a missing file and an unreadable one give different messages.
    if (!f.exists())
        throw ReportError(QStringLiteral("Proiectul de raport \"%1\" nu exista.").arg(QDir::toNativeSeparators(path)));
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Proiectul de raport \"%1\" nu poate fi citit: %2.").arg(QDir::toNativeSeparators(path), f.errorString()));
    return parseProject(f.readAll(), path);
}

}  // namespace kvo::report
