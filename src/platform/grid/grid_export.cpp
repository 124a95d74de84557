/*
 * Writes the rows of a grid to an Xlsx, Html, Xml, Csv or tab-separated text file. exportGrid()
 * gathers the visible columns into a Context, picks a Sink for the format and drives it in a set
 * order: begin, rows and group lines, the footer if there is one, finish. The text formats share a
 * buffered QSaveFile, while the Xlsx sink hands typed values to an XlsxWriter. Raw values come
 * from the dataset by physical row, display texts from the model and footer texts from the grid.
 * The output is complete only once finish() has returned.
 */
#include "platform/grid/grid_export.h"

#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/display_format.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/summaries.h"
#include "platform/grid/xlsx_writer.h"

#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <vector>

namespace kvo::grid {

using kvo::db::Query;
using kvo::db::RawCell;
using kvo::db::Type;
using kvo::db::Value;
namespace pgtext = kvo::db::pgtext;

// The base class takes a std::string, so what() gives the message in UTF-8 while message_ keeps
// the QString. className_ can name the underlying error type, such as XlsxError.
ExportError::ExportError(const QString& message, const QString& className)
    : std::runtime_error(message.toStdString()), message_(message), className_(className) {}

// Escapes each UTF-16 unit as it is copied, so the & of an entity just written is not escaped
// again. Characters that XML cannot hold are dropped, not replaced.
QString xmlEscape(const QString& text) {
    QString r;
    r.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        switch (u) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '"': r += QLatin1String("&quot;"); break;
        case '\'': r += QLatin1String("&apos;"); break;
        // Written as references because an XML parser turns a raw CR into LF, and a raw LF inside
        // an attribute into a space.
        case '\r': r += QLatin1String("&#13;"); break;
        case '\n': r += QLatin1String("&#10;"); break;
        default:
            if (u < 0x20 && u != '\t') break;        // not allowed in XML
            if (u == 0xFFFE || u == 0xFFFF) break;  // not allowed in XML
            // A valid pair is copied whole and ++i steps over its second half; otherwise the next
            // turn would take that half for a lone one and drop it.
            if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
                r += c;
                r += text[++i];
                break;
            }
            if (c.isSurrogate()) break;  // a lone half of a pair
            r += c;
        }
    }
    return r;
}

namespace {

// The two column numbers can differ: logical is for the model and the grid, source for the Query.
// Mixing them up would export another column's values.
struct Column {
    int logical = 0;  // the grid's column (texts, formats)
    int source = 0;   // the dataset's column (raw values)
    QString field;
    QString caption;
    Type type = Type::String;
    ColumnKind kind = ColumnKind::Text;
    QString format;
    int width = 0;
};

// Refers to the grid, model and dataset without owning them. The position in columns is also the
// column position in the output.
struct Context {
    const DbGrid& grid;
    GridModel* model;
    const Query* query;
    std::vector<Column> columns;
};

// What each format does with the rows.
class Sink {
public:
    // exportGrid() deletes the sink through a Sink pointer, so the destructor must be virtual for
    // the derived sink to release its file.
    virtual ~Sink() = default;
    virtual void begin(const Context& ctx) = 0;
    virtual void dataRow(const Context& ctx, int physicalRow) = 0;
    virtual void groupHeader(const Context& ctx, int level, const QString& text) = 0;
    virtual void groupFooter(const Context& ctx, const GridModel::Group& group) = 0;
    virtual void footer(const Context& ctx) = 0;
    virtual void finish() = 0;
};

// The summary values of a group or of the footer, per column.
struct SummaryCell {
    Value value;
    QString text;
};

// g.sums runs parallel to groupSummaries(), so index i picks both a value and its format. A field
// with a sum and a count gives two cells, a column without summaries none. Items for which the
// group holds no value are skipped.
std::vector<SummaryCell> groupSummaryCells(const Context& ctx, const GridModel::Group& g, const Column& c) {
    std::vector<SummaryCell> out;
    const QList<SummaryItem>& items = ctx.model->groupSummaries();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].field.compare(c.field, Qt::CaseInsensitive) != 0 || static_cast<size_t>(i) >= g.sums.size()) continue;
        const Value& v = g.sums[static_cast<size_t>(i)];
        out.push_back({v, formatSummaryValue(v, items[i].format)});
    }
    return out;
}

// ------------------------------------------------------------------ text formats

class TextFileSink : public Sink {
public:
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so an export
    // that throws midway leaves an existing file as it was.
    explicit TextFileSink(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly))
            throw ExportError(QStringLiteral("Nu se poate crea fisierul %1: %2").arg(path, file_.errorString()));
        buf_.reserve(1 << 20);
    }
    void finish() override {
        // The rest of the buffer must reach the file before commit(), or the end of the export
        // would be missing.
        flush();
        if (!file_.commit())
            throw ExportError(QStringLiteral("Nu se poate scrie fisierul %1: %2").arg(file_.fileName(), file_.errorString()));
    }

protected:
    // Text gathers until the buffer passes 1 MiB (1 << 20 bytes), so that small pieces do not each
    // cost a file write. A write error therefore shows up in a later put() or in finish(), not at
    // the cell concerned.
    void put(const QString& s) { buf_ += s.toUtf8(); if (buf_.size() > (1 << 20)) flush(); }
    // len must be the exact byte count of data. The bytes are not converted, so they must already
    // be UTF-8 like those from put().
    void putRaw(const char* data, int len) { buf_.append(data, len); if (buf_.size() > (1 << 20)) flush(); }
    void flush() {
        if (buf_.isEmpty()) return;
        // A short write counts as a failure, as does the -1 of an error.
        if (file_.write(buf_) != buf_.size())
            throw ExportError(QStringLiteral("Nu se poate scrie fisierul %1: %2").arg(file_.fileName(), file_.errorString()));
        buf_.clear();
    }
    QSaveFile file_;
    QByteArray buf_;
};

// Text and Csv: tab-separated; Csv quotes every value.
class DelimitedSink : public TextFileSink {
public:
    DelimitedSink(const QString& path, bool quoted) : TextFileSink(path), quoted_(quoted) {}
    void begin(const Context& ctx) override {
        std::vector<QString> caps;
        for (const Column& c : ctx.columns) caps.push_back(c.caption);
        line(caps);
    }
    void dataRow(const Context& ctx, int phys) override {
        bool first = true;
        for (const Column& c : ctx.columns) {
            if (!first) putRaw("\t", 1);
            first = false;
            const RawCell cell = ctx.query->rawValue(phys, c.source);
            // Bytes can go straight out only when nothing needs changing: a string that is not
            // null, no quoting, no tab or line break. Other cells pass through value() with the
            // model's display text; a null becomes an empty field, in Csv a pair of quotes.
            if (c.type == Type::String && !cell.isNull && !quoted_ && !needsCleaning(cell)) {
                putRaw(cell.data, cell.length);  // as is, no conversion
            } else {
                value(cell.isNull ? QString() : ctx.model->cellText(phys, c.logical));
            }
        }
        putRaw("\n", 1);
    }
    void groupHeader(const Context& ctx, int, const QString& text) override {
        // The text goes in the first field and the others stay empty, so the line has as many
        // fields as a data row.
        std::vector<QString> v(ctx.columns.size());
        if (!v.empty()) v[0] = text;
        line(v);
    }
    void groupFooter(const Context& ctx, const GridModel::Group& g) override {
        std::vector<QString> v;
        for (const Column& c : ctx.columns) {
            QStringList parts;
            for (const SummaryCell& s : groupSummaryCells(ctx, g, c)) parts << s.text;
            v.push_back(parts.join(QLatin1Char(' ')));
        }
        line(v);
    }
    void footer(const Context& ctx) override {
        std::vector<QString> v;
        for (const Column& c : ctx.columns) v.push_back(ctx.grid.footerTextAt(c.logical));
        line(v);
    }

private:
    // Testing bytes is enough, because in UTF-8 these three values do not occur inside a longer
    // character.
    static bool needsCleaning(const RawCell& c) {
        for (int i = 0; i < c.length; ++i) {
            const char ch = c.data[i];
            if (ch == '\t' || ch == '\n' || ch == '\r') return true;
        }
        return false;
    }
    // Quoted text has its inner quotes doubled, so 5" becomes "5""", and keeps its tabs and line
    // breaks.
    void value(QString s) {
        if (quoted_) {
            s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            put(QLatin1Char('"') + s + QLatin1Char('"'));
        } else {
            // One line per row, one tab between columns.
            s.replace(QLatin1Char('\t'), QLatin1Char(' '));
            // The pair goes first so that CR LF becomes one space; replacing the single characters
            // first would give two.
            s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            s.replace(QLatin1Char('\n'), QLatin1Char(' '));
            s.replace(QLatin1Char('\r'), QLatin1Char(' '));
            put(s);
        }
    }
    void line(const std::vector<QString>& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) putRaw("\t", 1);
            value(values[i]);
        }
        putRaw("\n", 1);
    }
    bool quoted_;
};

QString htmlEscape(const QString& s) { return s.toHtmlEscaped(); }

class HtmlSink : public TextFileSink {
public:
    HtmlSink(const QString& path, const QString& title) : TextFileSink(path), title_(title) {}
    void begin(const Context& ctx) override {
        put(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + htmlEscape(title_) +
            QStringLiteral("</title>\n<style>table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 4px}"
                           ".n{text-align:right}.g{font-weight:bold;background:#eee}.f{font-weight:bold;text-align:right}"
                           "</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>"));
        for (const Column& c : ctx.columns) put(QStringLiteral("<th>") + htmlEscape(c.caption) + QStringLiteral("</th>"));
        put(QStringLiteral("</tr>\n</thead>\n<tbody>\n"));
    }
    void dataRow(const Context& ctx, int phys) override {
        putRaw("<tr>", 4);
        for (const Column& c : ctx.columns) {
            // The lengths 14 and 4 are those of the two literals, so change text and number
            // together.
            putRaw(c.kind == ColumnKind::Number ? "<td class=\"n\">" : "<td>", c.kind == ColumnKind::Number ? 14 : 4);
            const RawCell cell = ctx.query->rawValue(phys, c.source);
            // A null leaves the cell empty, but the td is still written so that later cells stay
            // under their captions.
            if (!cell.isNull) put(htmlEscape(ctx.model->cellText(phys, c.logical)));
            putRaw("</td>", 5);
        }
        putRaw("</tr>\n", 6);
    }
    void groupHeader(const Context& ctx, int level, const QString& text) override {
        // Only the numbers go through arg(); the text is appended afterwards, so a %1 in it is not
        // taken for a placeholder. Level 2 is indented by 4 + 2 * 16 = 36 px.
        put(QStringLiteral("<tr class=\"g\"><td colspan=\"%1\" style=\"padding-left:%2px\">")
                .arg(ctx.columns.size())
                .arg(4 + level * 16) +
            htmlEscape(text) + QStringLiteral("</td></tr>\n"));
    }
    void groupFooter(const Context& ctx, const GridModel::Group& g) override {
        put(QStringLiteral("<tr class=\"f\">"));
        for (const Column& c : ctx.columns) {
            QStringList parts;
            for (const SummaryCell& s : groupSummaryCells(ctx, g, c)) parts << s.text;
            put(QStringLiteral("<td>") + htmlEscape(parts.join(QLatin1Char(' '))) + QStringLiteral("</td>"));
        }
        put(QStringLiteral("</tr>\n"));
    }
    void footer(const Context& ctx) override {
        // tfoot must stand outside tbody, so tbody is closed here and footerWritten_ keeps
        // finish() from closing it again.
        put(QStringLiteral("</tbody>\n<tfoot>\n<tr class=\"f\">"));
        for (const Column& c : ctx.columns)
            put(QStringLiteral("<td>") + htmlEscape(ctx.grid.footerTextAt(c.logical)) + QStringLiteral("</td>"));
        put(QStringLiteral("</tr>\n</tfoot>\n"));
        footerWritten_ = true;
    }
    void finish() override {
        if (!footerWritten_) put(QStringLiteral("</tbody>\n"));
        put(QStringLiteral("</table>\n</body>\n</html>\n"));
        // The base class commits the file, so this must follow the closing tags.
        TextFileSink::finish();
    }

private:
    QString title_;
    bool footerWritten_ = false;
};

class XmlSink : public TextFileSink {
public:
    using TextFileSink::TextFileSink;
    void begin(const Context& ctx) override {
        put(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<grid>\n<columns>\n"));
        // One arg() call fills both places at once; in a chain, a %2 inside the field name would
        // be replaced by the caption.
        for (const Column& c : ctx.columns)
            put(QStringLiteral("<column field=\"%1\" caption=\"%2\"/>\n").arg(xmlEscape(c.field), xmlEscape(c.caption)));
        put(QStringLiteral("</columns>\n<rows>\n"));
    }
    void dataRow(const Context& ctx, int phys) override {
        putRaw("<row>", 5);
        for (const Column& c : ctx.columns) cell(c.field, ctx.query->isNullAt(phys, c.source), ctx.model->cellText(phys, c.logical));
        putRaw("</row>\n", 7);
    }
    void groupHeader(const Context&, int level, const QString& text) override {
        put(QStringLiteral("<group level=\"%1\">").arg(level) + xmlEscape(text) + QStringLiteral("</group>\n"));
    }
    void groupFooter(const Context& ctx, const GridModel::Group& g) override {
        put(QStringLiteral("<groupfooter level=\"%1\">").arg(g.level));
        for (const Column& c : ctx.columns) {
            QStringList parts;
            for (const SummaryCell& s : groupSummaryCells(ctx, g, c)) parts << s.text;
            // Columns without a summary are left out, so a reader must go by the field attribute,
            // not by position.
            if (!parts.isEmpty()) cell(c.field, false, parts.join(QLatin1Char(' ')));
        }
        put(QStringLiteral("</groupfooter>\n"));
    }
    void footer(const Context& ctx) override {
        // Kept in footer_ because the rows element is still open; finish() closes it and then
        // writes the footer. Without a call to footer() the string stays empty and no footer
        // element appears.
        footer_ = QStringLiteral("<footer>");
        for (const Column& c : ctx.columns) {
            const QString t = ctx.grid.footerTextAt(c.logical);
            if (!t.isEmpty())
                footer_ += QStringLiteral("<cell field=\"%1\">").arg(xmlEscape(c.field)) + xmlEscape(t) + QStringLiteral("</cell>");
        }
        footer_ += QStringLiteral("</footer>\n");
    }
    void finish() override {
        put(QStringLiteral("</rows>\n") + footer_ + QStringLiteral("</grid>\n"));
        TextFileSink::finish();
    }

private:
    void cell(const QString& field, bool isNull, const QString& text) {
        if (isNull) {
            put(QStringLiteral("<cell field=\"%1\" null=\"true\"/>").arg(xmlEscape(field)));
            return;
        }
        put(QStringLiteral("<cell field=\"%1\">").arg(xmlEscape(field)) + xmlEscape(text) + QStringLiteral("</cell>"));
    }
    QString footer_;
};

// ------------------------------------------------------------------ xlsx

class XlsxSink : public Sink {
public:
    explicit XlsxSink(const QString& path) {
        // Turned into ExportError so that callers have one type to catch, with the first type kept
        // as the class name. guard() does the same for later calls.
        try {
            w_.open(path);
        } catch (const XlsxError& e) {
            throw ExportError(e.message(), QStringLiteral("XlsxError"));
        }
    }
    void begin(const Context& ctx) override {
        QStringList caps;
        int i = 0;
        for (const Column& c : ctx.columns) {
            caps << c.caption;
            // Every column gets an entry, even an empty one, because writeCell() finds its format
            // by output column.
            formats_.push_back(excelFormat(c));
            // The width in pixels is divided by 7, with 4 as the least: 70 px gives 10, and 20 px
            // gives 4 rather than 2.86.
            if (c.width > 0) w_.setColumnWidth(i, std::max(4.0, c.width / 7.0));
            ++i;
        }
        guard([&] { w_.writeHeader(caps); });
        row_ = 1;
    }
    void dataRow(const Context& ctx, int phys) override {
        guard([&] {
            int col = 0;
            for (const Column& c : ctx.columns) {
                const RawCell cell = ctx.query->rawValue(phys, c.source);
                // A null writes nothing, but col still moves on, or the values after it would
                // shift left.
                if (!cell.isNull) writeCell(c, col, cell);
                ++col;
            }
        });
        ++row_;
    }
    void groupHeader(const Context& ctx, int, const QString& text) override {
        if (!ctx.columns.empty()) guard([&] { w_.writeText(row_, 0, text); });
        ++row_;
    }
    void groupFooter(const Context& ctx, const GridModel::Group& g) override {
        guard([&] {
            int col = 0;
            for (const Column& c : ctx.columns) {
                const std::vector<SummaryCell> cells = groupSummaryCells(ctx, g, c);
                // Only the column's first summary is written, as a typed value, where the text
                // formats join them all. groupFormat() searches the same list in the same order,
                // so the format belongs to that value.
                if (!cells.empty()) writeSummary(col, cells.front().value, groupFormat(ctx, c));
                ++col;
            }
        });
        // The row is used up even when no column has a summary.
        ++row_;
    }
    void footer(const Context& ctx) override {
        guard([&] {
            int col = 0;
            for (const Column& c : ctx.columns) {
                const QList<SummaryItem>& items = ctx.grid.footerSummaries();
                for (const SummaryItem& s : items) {
                    if (s.field.compare(c.field, Qt::CaseInsensitive) != 0) continue;
                    writeSummary(col, ctx.grid.footerValue(c.field), excelNumberFormat(s.format));
                    // One value per cell: the first summary of the field sets the format and later
                    // ones are passed over.
                    break;
                }
                ++col;
            }
        });
        ++row_;
    }
    void finish() override {
        guard([&] { w_.close(); });
    }

private:
    template <class F>
    void guard(F&& f) {
        try {
            f();
        } catch (const XlsxError& e) {
            throw ExportError(e.message(), QStringLiteral("XlsxError"));
        }
    }
    // An empty date format falls back to the default of its column kind; an empty number format
    // stays empty, which is Excel's General.
    static QString excelFormat(const Column& c) {
        switch (c.type) {
        case Type::Date: return excelDateFormat(c.format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : c.format);
        case Type::DateTime: return excelDateFormat(c.format.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : c.format);
        default: return excelNumberFormat(c.format);
        }
    }
    static QString groupFormat(const Context& ctx, const Column& c) {
        for (const SummaryItem& s : ctx.model->groupSummaries())
            if (s.field.compare(c.field, Qt::CaseInsensitive) == 0) return excelNumberFormat(s.format);
        return QString();
    }
    // Numeric results go out as numbers, so Excel can calculate with them. fmt is a number code
    // and is therefore not passed on for dates. A Null result writes no cell.
    void writeSummary(int col, const Value& v, const QString& fmt) {
        switch (v.type()) {
        case Type::Null: return;
        case Type::Int32:
        case Type::Int64:
        case Type::Double:
        case Type::Decimal: w_.writeNumber(row_, col, v.toDouble(), fmt); return;
        case Type::Date: w_.writeDate(row_, col, v.toDate()); return;
        case Type::DateTime: w_.writeDateTime(row_, col, v.toDateTime()); return;
        default: w_.writeText(row_, col, v.toString()); return;
        }
    }
    // Goes by the field's type and parses the database's own text, not the display text, so the
    // file gets real numbers and dates. The caller must have sorted out nulls, and Bytes fields
    // are left blank.
    void writeCell(const Column& c, int col, const RawCell& cell) {
        const QString& fmt = formats_[static_cast<size_t>(col)];
        switch (c.type) {
        case Type::Bool: w_.writeBool(row_, col, pgtext::parseBool(cell.data, cell.length)); return;
        case Type::Int32:
        case Type::Int64:
        case Type::Double:
        case Type::Decimal: w_.writeNumber(row_, col, pgtext::parseDouble(cell.data, cell.length), fmt); return;
        case Type::Date: w_.writeDate(row_, col, pgtext::parseDate(cell.data, cell.length), fmt); return;
        case Type::DateTime: w_.writeDateTime(row_, col, pgtext::parseDateTime(cell.data, cell.length), fmt); return;
        case Type::Bytes: return;
        case Type::String: w_.writeText(row_, col, cell.data, cell.length); return;
        default: w_.writeText(row_, col, cell.data, cell.length); return;
        }
    }
    XlsxWriter w_;
    std::vector<QString> formats_;
    int row_ = 0;
};

}  // namespace

// Both checks come before a sink exists, so a closed dataset or a blank file name throws without
// touching a file. expand matters only when the grid is grouped.
void exportGrid(const DbGrid& grid, ExportFormat format, const QString& fileName, bool expand,
                const std::function<void()>& progress) {
    GridModel* model = grid.model();
    const Query* q = grid.dataset();
    if (!model || !q || !q->isActive()) throw ExportError(QStringLiteral("Nu exista date de exportat."));
    if (fileName.trimmed().isEmpty()) throw ExportError(QStringLiteral("Numele fisierului lipseste."));

    Context ctx{grid, model, q, {}};
    QHeaderView* h = grid.view()->horizontalHeader();
    // v is the position on screen and l the model's column, so moved columns come out in the order
    // the operator sees. Hidden ones and those with no dataset column behind them are left out.
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (h->isSectionHidden(l)) continue;
        Column c;
        c.logical = l;
        c.source = model->sourceColumn(l);
        if (c.source < 0) continue;
        c.field = q->columnInfo(c.source).name;
        c.caption = model->headerData(l, Qt::Horizontal).toString();
        c.type = q->fieldType(c.source);
        c.kind = model->effectiveKind(l);
        c.format = model->displayFormat(l);
        c.width = h->sectionSize(l);
        ctx.columns.push_back(c);
    }

    std::unique_ptr<Sink> sink;
    switch (format) {
    case ExportFormat::Xlsx: sink = std::make_unique<XlsxSink>(fileName); break;
    case ExportFormat::Html: sink = std::make_unique<HtmlSink>(fileName, QFileInfo(fileName).completeBaseName()); break;
    case ExportFormat::Text: sink = std::make_unique<DelimitedSink>(fileName, false); break;
    case ExportFormat::Xml: sink = std::make_unique<XmlSink>(fileName); break;
    case ExportFormat::Csv: sink = std::make_unique<DelimitedSink>(fileName, true); break;
    }

    sink->begin(ctx);
    if (model->isGrouped()) {
        // With expand, all owns a map built for this export and map only refers to it, so all must
        // live as long. Otherwise map is the model's own, so progress must not change the rows or
        // the grouping.
        const GridModel::RowMap all = expand ? model->buildRowMap(true) : GridModel::RowMap{};
        const GridModel::RowMap& map = expand ? all : model->rowMap();
        int done = 0;
        for (const int e : map.rows) {
            // Called at entries 512, 1024 and so on, just before the entry is written; group lines
            // count too.
            if (progress && (++done & 511) == 0) progress();
            // An entry of 0 or more is a row position, which physicalRow() turns into the storage
            // row. A negative one stands for a group's header or footer.
            if (e >= 0) {
                sink->dataRow(ctx, q->physicalRow(e));
            } else {
                const GridModel::Group& g = map.groups[static_cast<size_t>(GridModel::groupOf(e))];
                if (GridModel::isGroupHeader(e))
                    sink->groupHeader(ctx, g.level, model->groupHeaderText(g));
                else
                    sink->groupFooter(ctx, g);
            }
        }
    } else {
        const int n = q->recordCount();
        for (int pos = 0; pos < n; ++pos) {
            // pos starts at 0, so 511 and 1023 are the 512th and 1024th rows, the same pace as in
            // the grouped loop.
            if (progress && (pos & 511) == 511) progress();
            sink->dataRow(ctx, q->physicalRow(pos));
        }
    }
    // The footer is optional, so a sink's finish() must give a complete file without it.
    if (grid.isFooterVisible() && !grid.footerSummaries().isEmpty()) sink->footer(ctx);
    sink->finish();
}

}  // namespace kvo::grid
