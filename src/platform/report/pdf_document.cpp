/*
 * Writes a PDF 1.4 document straight through to a device, without seeking back. Drawing calls add
 * operators to the content of the current page, which endPage() compresses and sends out; fonts,
 * resources, page tree and catalog follow in finish(), because only then is it known which glyphs
 * were used. Pages can refer to these later objects since the constructor reserves their numbers
 * first. A font comes from addFont() before addGlyph() or text() use its index, drawing stands
 * between beginPage() and endPage(), and finish() comes last, once. Write and compression errors
 * are gathered in one flag that finish() reports.
 */
#include "platform/report/pdf_document.h"

#include <QDateTime>
#include <QIODevice>
#include <algorithm>
#include <initializer_list>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <zlib.h>

namespace kvo::report {

namespace {

// Big-endian reads and writes in font tables.
quint16 u16(const QByteArray& t, qsizetype at) {
    // A read past the end gives 0, so a missing or short table reads as zeros and the callers need
    // no length check of their own.
    if (at + 2 > t.size()) return 0;
    return static_cast<quint16>((static_cast<uchar>(t[at]) << 8) | static_cast<uchar>(t[at + 1]));
}
qint16 s16(const QByteArray& t, qsizetype at) { return static_cast<qint16>(u16(t, at)); }
quint32 u32(const QByteArray& t, qsizetype at) {
    return (static_cast<quint32>(u16(t, at)) << 16) | u16(t, at + 2);
}
void put16(QByteArray& t, qsizetype at, quint16 v) {
    t[at] = static_cast<char>(v >> 8);
    t[at + 1] = static_cast<char>(v & 0xff);
}
void put32(QByteArray& t, qsizetype at, quint32 v) {
    put16(t, at, static_cast<quint16>(v >> 16));
    put16(t, at + 2, static_cast<quint16>(v & 0xffff));
}
void append16(QByteArray& t, quint16 v) {
    t.append(static_cast<char>(v >> 8));
    t.append(static_cast<char>(v & 0xff));
}
void append32(QByteArray& t, quint32 v) {
    append16(t, static_cast<quint16>(v >> 16));
    append16(t, static_cast<quint16>(v & 0xffff));
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow. A last partial word counts
// as if filled with zero bytes, so the sum of the unpadded data equals that of the padded table in
// the file.
quint32 tableChecksum(const QByteArray& t) {
    quint32 sum = 0;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; i += 4) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | (i + k < n ? static_cast<uchar>(t[i + k]) : 0u);
        sum += v;
    }
    return sum;
}

// The first letter lands in the highest byte, so comparing two tags as numbers orders them as
// their bytes do.
quint32 tagOf(const char* tag) {
    return (static_cast<quint32>(static_cast<uchar>(tag[0])) << 24) | (static_cast<quint32>(static_cast<uchar>(tag[1])) << 16) |
           (static_cast<quint32>(static_cast<uchar>(tag[2])) << 8) | static_cast<uchar>(tag[3]);
}

// A number as PDF writes it: fixed point, at most `decimals` decimals (up to
// 6), no trailing zeros.
void appendNumber(std::string& out, double v, int decimals = 2) {
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const long long scale = kScale[std::clamp(decimals, 0, 6)];
    // Rounding to a scaled integer first keeps the rest exact: 12.5 with 2 decimals becomes 1250,
    // that is 12 and a fraction of 50, which is cut to 5 with one digit and gives "12.5". A value
    // such as -0.004 rounds to 0 here and so gets no minus sign.
    long long n = std::llround(v * static_cast<double>(scale));
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, n / scale);
    out.append(buf, r.ptr);
    long long frac = n % scale;
    if (frac == 0) return;
    int digits = decimals;
    while (frac % 10 == 0) {
        frac /= 10;
        --digits;
    }
    out += '.';
    char f[8];
    // Filled from the right over the remaining digits, which keeps leading zeros: 1.05 has the
    // fraction 5 with two digits and gives "05".
    for (int i = digits - 1; i >= 0; --i, frac /= 10) f[i] = static_cast<char>('0' + frac % 10);
    out.append(f, static_cast<size_t>(digits));
}

// Numbers separated by single spaces (coordinates, sizes, colour parts).
void appendNumbers(std::string& out, std::initializer_list<double> values, int decimals = 2) {
    bool first = true;
    for (const double v : values) {
        if (!first) out += ' ';
        appendNumber(out, v, decimals);
        first = false;
    }
}

void appendInt(std::string& out, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Writes the low 16 bits only, always as four digits.
void appendHex4(std::string& out, unsigned v) {
    static const char hex[] = "0123456789ABCDEF";
    const char b[4] = {hex[(v >> 12) & 15], hex[(v >> 8) & 15], hex[(v >> 4) & 15], hex[v & 15]};
    out.append(b, 4);
}

// A text string of the document information: UTF-16BE with its byte order mark.
std::string pdfTextString(const QString& s) {
    std::string out = "<FEFF";
    for (QChar c : s) appendHex4(out, c.unicode());
    out += '>';
    return out;
}

// A PDF name made of the letters and digits of `s`.
std::string pdfName(const QString& s) {
    // Spaces, punctuation and letters outside ASCII are dropped, so the name needs no escaping:
    // "DejaVu Sans" becomes "DejaVuSans". An empty result is replaced because a font must have a
    // name.
    std::string out;
    for (QChar c : s)
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-'))) out += static_cast<char>(c.unicode());
    return out.empty() ? std::string("Font") : out;
}

// Compresses in a single call: deflateBound gives room for the worst case, so Z_FINISH can end the
// stream at once, and the output is then cut to the bytes produced. The result has the zlib header
// that FlateDecode expects.
bool deflateInto(const std::string& in, std::string& out, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

// One typeface, embedded once however many sizes of it are in use. unicodeOf has a place for each
// glyph of the font and decides both which outlines are embedded and which character a glyph is
// copied or searched as.
struct Face {
    QRawFont raw;
    std::vector<char16_t> unicodeOf;  // by glyph id; 0: glyph not used
};

// One font at one pixel size, named /F and its index in the page content. It points to its Face by
// index, as the vector of faces may move when it grows. The map keeps glyphs in ascending order
// for the width array.
struct FontRes {
    int face = 0;
    double pixelSize = 0;
    std::map<quint32, double> widths;  // glyph -> width in 1/1000 of the font size
};

}  // namespace

struct PdfDocument::Impl {
    QIODevice* device = nullptr;
    bool failed = false;
    std::string buffer;  // bytes not yet written to the device
    // Counts bytes as they enter the buffer, so it is the position in the document whether or not
    // they were flushed; the cross-reference table is built from it.
    qint64 written = 0;  // bytes sent to `buffer` so far
    std::vector<qint64> offsets{0};  // by object number (0: the free entry)
    std::vector<int> pageObjects;
    QSizeF pagePoints;
    double scale = 1;  // points per device pixel
    QString title, creator;

    std::vector<Face> faces;
    std::vector<FontRes> fonts;

    // the page being written
    std::string content;
    // Output of the last compression, kept as a member so that its memory is reused from stream to
    // stream.
    std::string packed;
    bool inText = false;
    int textFont = -1;
    // Colours and line width last written to the content, kept to leave out repeated operators.
    // They must match what a PDF reader holds at this point, so whatever restores the graphics
    // state has to clear them.
    QRgb fill = 0;
    bool fillSet = false;
    QRgb stroke = 0;
    bool strokeSet = false;
    double strokeWidth = -1;

    // These numbers hold only because the constructor reserves three objects before anything else;
    // the texts "1 0 R", "2 0 R" and "3 0 R" below rely on them too.
    static constexpr int kCatalog = 1, kPages = 2, kResources = 3;

    int reserve() {
        // Gives out a number before the object is written, so that others can refer to it; the
        // offset stays -1 until beginObject() fills it in.
        offsets.push_back(-1);
        return static_cast<int>(offsets.size()) - 1;
    }
    void write(const char* s, size_t n) {
        buffer.append(s, n);
        written += static_cast<qint64>(n);
        // Passes data on about every megabyte, so that memory does not grow with the whole
        // document.
        if (buffer.size() >= (1u << 20)) flush();
    }
    void write(const std::string& s) { write(s.data(), s.size()); }
    void write(const char* s) { write(s, std::strlen(s)); }
    void flush() {
        if (buffer.empty()) return;
        // A short write counts as a failure too. The buffer is dropped all the same and writing
        // goes on, so the caller learns of it from finish().
        if (device->write(buffer.data(), static_cast<qint64>(buffer.size())) != static_cast<qint64>(buffer.size())) failed = true;
        buffer.clear();
    }
    void beginObject(int num) {
        offsets[num] = written;
        std::string h;
        appendInt(h, num);
        h += " 0 obj\n";
        write(h);
    }
    void endObject() { write("endobj\n"); }
    void object(int num, const std::string& body) {
        beginObject(num);
        write(body);
        write("\n");
        endObject();
    }
    // The data must already be compressed, since the filter is always declared and Length is the
    // compressed size. The line break before endstream is not part of that length. Entries in
    // extra go into the dictionary as they are and must begin with a space.
    void stream(int num, const std::string& data, const std::string& extra = std::string()) {
        beginObject(num);
        std::string h = "<< /Length ";
        appendInt(h, static_cast<long long>(data.size()));
        h += " /Filter /FlateDecode";
        h += extra;
        h += " >>\nstream\n";
        write(h);
        write(data);
        write("\nendstream\n");
        endObject();
    }
    void deflated(int num, const std::string& data, int level, const std::string& extra = std::string()) {
        if (!deflateInto(data, packed, level)) failed = true;
        stream(num, packed, extra);
    }

    // Paths and the q and Q operators may not stand between BT and ET, so each drawing call other
    // than text, and the end of the page, closes an open text object first.
    void endText() {
        if (!inText) return;
        content += "ET\n";
        inText = false;
    }
    void appendColor(QRgb c) {
        appendNumbers(content, {qRed(c) / 255.0, qGreen(c) / 255.0, qBlue(c) / 255.0}, 4);
    }
    void useFill(const QColor& c) {
        // rgb() leaves out the alpha value, so a translucent colour is drawn opaque.
        const QRgb rgb = c.rgb();
        if (fillSet && rgb == fill) return;
        appendColor(rgb);
        content += " rg\n";
        fill = rgb;
        fillSet = true;
    }
    void useStroke(const QColor& c, double width) {
        const QRgb rgb = c.rgb();
        if (!strokeSet || rgb != stroke) {
            appendColor(rgb);
            content += " RG\n";
            stroke = rgb;
            strokeSet = true;
        }
        // beginPage() and endClip() set strokeWidth to -1, which no real width equals, so the next
        // stroke writes its width.
        if (width != strokeWidth) {
            appendNumber(content, width);
            content += " w\n";
            strokeWidth = width;
        }
    }
    // Only adds the rectangle to the path; the caller must follow with the operator that strokes,
    // fills or clips it.
    void appendRect(const QRectF& r) {
        appendNumbers(content, {r.x(), r.y(), r.width(), r.height()});
        content += " re ";
    }

    QByteArray subset(const Face& f) const;
    void writeFonts(std::vector<int>& fontObjects);
};

// The face's TrueType tables with the outlines of the used glyphs only (glyph
// ids unchanged, so the PDF maps its codes to glyphs one to one).
QByteArray PdfDocument::Impl::subset(const Face& f) const {
    const QRawFont& raw = f.raw;
    QByteArray head = raw.fontTable("head");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    const int numGlyphs = u16(maxp, 4);
    const bool longLoca = s16(head, 50) != 0;
    const auto glyphRange = [&](int g, quint32& start, quint32& end) {
        // The long form of loca stores byte offsets in 4 bytes; the short form stores half the
        // offset in 2, hence the doubling: a stored 150 means byte 300.
        if (longLoca) {
            start = u32(loca, g * 4);
            end = u32(loca, (g + 1) * 4);
        } else {
            start = u16(loca, g * 2) * 2u;
            end = u16(loca, (g + 1) * 2) * 2u;
        }
        // Offsets beyond the table are cut back to its end and a reversed range becomes empty, so
        // the later copy stays inside glyf.
        end = std::min<quint32>(end, static_cast<quint32>(glyf.size()));
        if (start > end) start = end;
    };
    std::vector<char> used(static_cast<size_t>(numGlyphs), 0);
    // Glyph 0, drawn for missing characters, is kept in any case because a TrueType font needs it.
    std::vector<int> todo{0};
    for (size_t g = 0; g < f.unicodeOf.size() && g < used.size(); ++g)
        if (f.unicodeOf[g]) todo.push_back(static_cast<int>(g));
    while (!todo.empty()) {
        const int g = todo.back();
        todo.pop_back();
        // Skipping glyphs already marked ends the loop even when composites share parts or refer
        // to each other in a circle.
        if (g < 0 || g >= numGlyphs || used[g]) continue;
        used[g] = 1;
        quint32 start, end;
        glyphRange(g, start, end);
        // The outline header takes 10 bytes and starts with the number of contours; a negative
        // number marks a composite glyph.
        if (end - start < 10 || s16(glyf, start) >= 0) continue;
        // a composite glyph: its parts are glyphs too
        qsizetype at = start + 10;
        for (;;) {
            if (at + 4 > static_cast<qsizetype>(end)) break;
            // Each part has 4 bytes of flags and glyph id, then its offsets (4 bytes with flag
            // 0x1, else 2), then a scale of 2, 4 or 8 bytes or none. Flag 0x20 says that another
            // part follows. With flags 0x21 the next part thus starts 8 bytes on.
            const quint16 flags = u16(glyf, at);
            todo.push_back(u16(glyf, at + 2));
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8) at += 2;
            else if (flags & 0x40) at += 4;
            else if (flags & 0x80) at += 8;
            if (!(flags & 0x20)) break;
        }
    }
    QByteArray newGlyf, newLoca;
    newLoca.reserve((numGlyphs + 1) * 4);
    for (int g = 0; g < numGlyphs; ++g) {
        // An unused glyph adds no data, so its offset equals the next one's, which means an empty
        // outline. This is how glyph ids stay unchanged while the file shrinks.
        append32(newLoca, static_cast<quint32>(newGlyf.size()));
        if (!used[g]) continue;
        quint32 start, end;
        glyphRange(g, start, end);
        newGlyf.append(glyf.constData() + start, end - start);
        while (newGlyf.size() % 4) newGlyf.append('\0');
    }
    // loca has one entry more than there are glyphs; the last gives the end of the last outline.
    append32(newLoca, static_cast<quint32>(newGlyf.size()));
    // newLoca is always in the long form, so head must say so even if the source font used short
    // offsets.
    put16(head, 50, 1);  // long offsets
    put32(head, 8, 0);   // checksum adjustment, set below

    struct Table {
        quint32 tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    // Tables not listed here are left out, as the PDF itself maps codes to glyphs and glyphs to
    // characters. A listed table that the font does not have is skipped.
    for (const char* tag : {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        QByteArray data;
        if (!std::strcmp(tag, "glyf")) data = newGlyf;
        else if (!std::strcmp(tag, "loca")) data = newLoca;
        else if (!std::strcmp(tag, "head")) data = head;
        else data = raw.fontTable(tag);
        if (!data.isEmpty()) tables.push_back({tagOf(tag), data});
    }
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const int n = static_cast<int>(tables.size());
    int entrySelector = 0;
    while ((2 << entrySelector) <= n) ++entrySelector;
    // The directory's search fields derive from the largest power of two not above n: 10 tables
    // give entrySelector 3, searchRange 128 and a remainder of 160 - 128 = 32.
    const int searchRange = 16 << entrySelector;
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, static_cast<quint16>(n));
    append16(out, static_cast<quint16>(searchRange));
    append16(out, static_cast<quint16>(entrySelector));
    append16(out, static_cast<quint16>(n * 16 - searchRange));
    // Data starts after the 12-byte header and 16 bytes per directory entry, at 172 for 10 tables.
    quint32 offset = 12 + 16 * n;
    qsizetype headAt = -1;
    for (const Table& t : tables) {
        append32(out, t.tag);
        append32(out, tableChecksum(t.data));
        append32(out, offset);
        append32(out, static_cast<quint32>(t.data.size()));
        // Must advance just as the padding below does: a table of 54 bytes takes up 56, while the
        // directory keeps the length 54.
        offset += (static_cast<quint32>(t.data.size()) + 3) & ~3u;
    }
    for (const Table& t : tables) {
        if (t.tag == tagOf("head")) headAt = out.size();
        out.append(t.data);
        while (out.size() % 4) out.append('\0');
    }
    // The adjustment makes the whole font add up to the fixed number. It needs the finished file
    // with this field still 0, so it is the last change made.
    if (headAt >= 0) put32(out, headAt + 8, 0xB1B0AFBAu - tableChecksum(out));
    return out;
}

// Writes for each face the font file, its descriptor and its character map, then for each size a
// CIDFont and the Type0 font around it. Numbers are added to fontObjects in the order of fonts, so
// that place i there is the font text() calls /Fi.
void PdfDocument::Impl::writeFonts(std::vector<int>& fontObjects) {
    std::vector<int> descriptorOf(faces.size()), toUnicodeOf(faces.size());
    std::vector<std::string> nameOf(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face& f = faces[i];
        const QRawFont& raw = f.raw;
        // a subset is named with a tag of six capitals
        std::string tag = "KVOAA";
        // The last letter follows the face's index: the first face gets KVOAAA, the second KVOAAB.
        tag += static_cast<char>('A' + i % 26);
        QString style = raw.styleName();
        const bool plainStyle = style.isEmpty() || style == QLatin1String("Book") || style == QLatin1String("Regular");
        nameOf[i] = tag + "+" + pdfName(raw.familyName()) + (plainStyle ? std::string() : "-" + pdfName(style));

        const QByteArray file = subset(f);
        const int fileObj = reserve();
        std::string extra = " /Length1 ";
        // Length1 is the size of the font file before compression, unlike Length.
        appendInt(extra, file.size());
        deflated(fileObj, std::string(file.constData(), static_cast<size_t>(file.size())), 6, extra);

        const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"), os2 = raw.fontTable("OS/2"),
                         post = raw.fontTable("post");
        // Font tables measure in units of the em square, PDF in thousandths of it: with 2048
        // units, an ascent of 1901 becomes 928. The fallback avoids a division by zero.
        const double em = u16(head, 18) > 0 ? u16(head, 18) : 1000;
        const auto units = [&](int v) { return static_cast<long long>(std::lround(v * 1000.0 / em)); };
        const bool italic = raw.style() != QFont::StyleNormal;
        // A signed 16.16 fixed-point number: 0xFFF40000 is -12 degrees. Without the cast to a
        // signed type it would come out as a large positive angle.
        const double italicAngle = post.size() >= 8 ? static_cast<qint32>(u32(post, 4)) / 65536.0 : 0.0;
        const int ascent = s16(hhea, 4), descent = s16(hhea, 6);
        // The capital height exists in OS/2 tables from version 2 on; for others the ascent stands
        // in for it.
        const int capHeight = (os2.size() >= 90 && u16(os2, 0) >= 2) ? s16(os2, 88) : ascent;
        // 32 marks a nonsymbolic font, and 96 adds the italic flag 64.
        std::string d = "<< /Type /FontDescriptor /FontName /" + nameOf[i] + " /Flags " + (italic ? "96" : "32") +
                        " /FontBBox [";
        appendInt(d, units(s16(head, 36)));
        d += ' ';
        appendInt(d, units(s16(head, 38)));
        d += ' ';
        appendInt(d, units(s16(head, 40)));
        d += ' ';
        appendInt(d, units(s16(head, 42)));
        d += "] /ItalicAngle ";
        appendNumber(d, italicAngle);
        d += " /Ascent ";
        appendInt(d, units(ascent));
        d += " /Descent ";
        appendInt(d, units(descent));
        d += " /CapHeight ";
        appendInt(d, units(capHeight));
        d += " /StemV ";
        // The stem width is only estimated from the weight, as the TrueType tables read here do
        // not give it.
        d += raw.weight() >= QFont::Bold ? "120" : "80";
        d += " /FontFile2 ";
        appendInt(d, fileObj);
        d += " 0 R >>";
        descriptorOf[i] = reserve();
        object(descriptorOf[i], d);

        std::string cmap =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<std::pair<unsigned, char16_t>> map;
        for (size_t g = 0; g < f.unicodeOf.size(); ++g)
            if (f.unicodeOf[g]) map.emplace_back(static_cast<unsigned>(g), f.unicodeOf[g]);
        // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100,
        // 100 and 50.
        for (size_t at = 0; at < map.size(); at += 100) {
            const size_t end = std::min(map.size(), at + 100);
            appendInt(cmap, static_cast<long long>(end - at));
            cmap += " beginbfchar\n";
            for (size_t k = at; k < end; ++k) {
                cmap += '<';
                appendHex4(cmap, map[k].first);
                cmap += "> <";
                appendHex4(cmap, map[k].second);
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        toUnicodeOf[i] = reserve();
        deflated(toUnicodeOf[i], cmap, 6);
    }
    for (const FontRes& r : fonts) {
        std::string w;
        // Each glyph gets an entry of its own, such as "36 [600]". With /DW 0, a glyph that was
        // never passed to addGlyph() has the width 0.
        for (const auto& [glyph, width] : r.widths) {
            appendInt(w, glyph);
            w += " [";
            appendNumber(w, width, 3);
            w += "] ";
        }
        const int cid = reserve();
        // The identity map from codes to glyphs is right only because subset() leaves the glyph
        // ids unchanged.
        object(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + nameOf[r.face] +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                        std::to_string(descriptorOf[r.face]) + " 0 R /CIDToGIDMap /Identity /DW 0 /W [" + w + "] >>");
        const int type0 = reserve();
        object(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + nameOf[r.face] +
                          " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid) + " 0 R] /ToUnicode " +
                          std::to_string(toUnicodeOf[r.face]) + " 0 R >>");
        fontObjects.push_back(type0);
    }
}

PdfDocument::PdfDocument(QIODevice* out, const QSizeF& pagePoints, double dpi, const QString& title, const QString& creator)
    : d(std::make_unique<Impl>()) {
    d->device = out;
    d->pagePoints = pagePoints;
    // A point is 1/72 inch, so at 600 dpi a pixel is 0.12 points.
    d->scale = 72.0 / dpi;
    d->title = title;
    d->creator = creator;
    d->reserve();  // catalog
    d->reserve();  // page tree
    d->reserve();  // resources
    // The comment line of bytes above 127 tells programs that the file is binary.
    d->write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

PdfDocument::~PdfDocument() = default;

// Accepts only fonts with the tables subset() and writeFonts() build on, which rules out those
// without TrueType outlines.
bool PdfDocument::canEmbed(const QRawFont& raw) {
    if (!raw.isValid()) return false;
    const QByteArray head = raw.fontTable("head"), maxp = raw.fontTable("maxp");
    if (head.size() < 54 || maxp.size() < 6 || raw.fontTable("loca").isEmpty() || raw.fontTable("hhea").isEmpty() ||
        raw.fontTable("hmtx").isEmpty() || raw.fontTable("glyf").isEmpty())
        return false;
    const QByteArray os2 = raw.fontTable("OS/2");
    // Without an OS/2 table this reads as 0, no restriction, and the font counts as embeddable.
    const quint16 fsType = u16(os2, 8);
    return !(fsType & 0x0002) && !(fsType & 0x0200);  // restricted licence, bitmaps only
}

// Faces are matched by family, style name, weight and slant but not by size, so 10 and 12 pixels
// of one face share an embedded file. The font entry itself is new on each call, even for the same
// font, so the caller should keep the index.
int PdfDocument::addFont(const QRawFont& raw) {
    int face = -1;
    for (size_t i = 0; i < d->faces.size(); ++i) {
        const QRawFont& f = d->faces[i].raw;
        if (f.familyName() == raw.familyName() && f.styleName() == raw.styleName() && f.weight() == raw.weight() &&
            f.style() == raw.style()) {
            face = static_cast<int>(i);
            break;
        }
    }
    if (face < 0) {
        Face f;
        f.raw = raw;
        f.unicodeOf.resize(u16(raw.fontTable("maxp"), 4));
        d->faces.push_back(std::move(f));
        face = static_cast<int>(d->faces.size()) - 1;
    }
    FontRes r;
    r.face = face;
    r.pixelSize = raw.pixelSize();
    d->fonts.push_back(std::move(r));
    return static_cast<int>(d->fonts.size()) - 1;
}

// Must be called before finish() for each glyph drawn, as text() does not record glyphs itself;
// one left out would have neither width nor, as a rule, an outline. The width is relative to the
// size: an advance of 6 at 12 pixels is 500.
void PdfDocument::addGlyph(int font, quint32 glyph, double advance, char16_t unicode) {
    FontRes& r = d->fonts[font];
    r.widths[glyph] = r.pixelSize > 0 ? advance * 1000.0 / r.pixelSize : 0;
    Face& f = d->faces[r.face];
    // When several characters share a glyph the smallest code wins, so a glyph used for both
    // U+0020 and U+00A0 is copied as an ordinary space.
    if (glyph < f.unicodeOf.size() && (!f.unicodeOf[glyph] || unicode < f.unicodeOf[glyph])) f.unicodeOf[glyph] = unicode;
}

// Each page's content starts from the PDF's default graphics state, so what was remembered from
// the page before is forgotten.
void PdfDocument::beginPage() {
    d->content.clear();
    d->inText = false;
    d->textFont = -1;
    d->fillSet = d->strokeSet = false;
    d->strokeWidth = -1;
    // device pixels, y downwards; square caps and bevelled joins as Qt's pens
    d->content += "q ";
    // The matrix turns pixels into points and flips the y axis: pixel (0, 0) lands at the top left
    // corner, and at 600 dpi y = 600 lies 72 points below it. Six decimals are used because an
    // error in the scale is multiplied by the coordinate.
    appendNumber(d->content, d->scale, 6);
    d->content += " 0 0 ";
    appendNumber(d->content, -d->scale, 6);
    d->content += " 0 ";
    appendNumber(d->content, d->pagePoints.height(), 4);
    d->content += " cm\n2 J 2 j\n";
}

void PdfDocument::endPage() {
    d->endText();
    // Closes the q of beginPage(), so each beginClip() must have had its endClip() by now.
    d->content += "Q\n";
    const int contents = d->reserve();
    // A lower level than for the fonts, trading some size for speed on what is written for each
    // page.
    d->deflated(contents, d->content, 3);
    const int pageObj = d->reserve();
    std::string p = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    appendNumber(p, d->pagePoints.width(), 4);
    p += ' ';
    appendNumber(p, d->pagePoints.height(), 4);
    p += "] /Resources 3 0 R /Contents ";
    appendInt(p, contents);
    p += " 0 R >>";
    d->object(pageObj, p);
    d->pageObjects.push_back(pageObj);
}

// The fonts go first, since the resources need their object numbers. Call it once, after the last
// endPage(), as the trailer it writes ends the document.
bool PdfDocument::finish() {
    std::vector<int> fontObjects;
    d->writeFonts(fontObjects);
    std::string res = "<< /ProcSet [/PDF /Text] /Font <<";
    for (size_t i = 0; i < fontObjects.size(); ++i) {
        res += " /F";
        appendInt(res, static_cast<long long>(i));
        res += ' ';
        appendInt(res, fontObjects[i]);
        res += " 0 R";
    }
    res += " >> >>";
    d->object(Impl::kResources, res);
    std::string pages = "<< /Type /Pages /Kids [";
    for (int p : d->pageObjects) {
        appendInt(pages, p);
        pages += " 0 R ";
    }
    pages += "] /Count ";
    appendInt(pages, static_cast<long long>(d->pageObjects.size()));
    pages += " >>";
    d->object(Impl::kPages, pages);
    d->object(Impl::kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
    const int info = d->reserve();
    // Taken in UTC to agree with the Z written after it.
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    d->object(info, "<< /Title " + pdfTextString(d->title) + " /Creator " + pdfTextString(d->creator) +
                        " /CreationDate (D:" + now.toStdString() + "Z) >>");
    // Must be read before the table is written, as startxref points to its first byte.
    const qint64 xref = d->written;
    std::string x = "xref\n0 ";
    appendInt(x, static_cast<long long>(d->offsets.size()));
    x += "\n0000000000 65535 f \n";
    for (size_t i = 1; i < d->offsets.size(); ++i) {
        // Each entry must be exactly 20 bytes, since readers compute its place; the array's 21st
        // byte is only the terminating zero. Digits are filled in from the right, so 1234 becomes
        // 0000001234.
        char line[21] = "0000000000 00000 n \n";
        long long v = std::max<qint64>(0, d->offsets[i]);
        for (int k = 9; k >= 0 && v > 0; --k, v /= 10) line[k] = static_cast<char>('0' + v % 10);
        x.append(line, 20);
    }
    x += "trailer\n<< /Size ";
    appendInt(x, static_cast<long long>(d->offsets.size()));
    x += " /Root 1 0 R /Info ";
    appendInt(x, info);
    x += " 0 R >>\nstartxref\n";
    appendInt(x, xref);
    x += "\n%%EOF\n";
    d->write(x);
    d->flush();
    return !d->failed;
}

// The position is the start of the baseline in pixels, and the codes are glyph ids, not
// characters. Successive calls share one text object, which stays open until another kind of
// drawing ends it.
void PdfDocument::text(int font, const QColor& color, const QPointF& at, const quint32* glyphs, qsizetype count) {
    std::string& c = d->content;
    if (!d->inText) {
        c += "BT\n";
        d->inText = true;
        // Makes the font be written again in each new text object. This also covers endClip(),
        // whose Q brings back an earlier font without clearing textFont there.
        d->textFont = -1;
    }
    d->useFill(color);
    if (d->textFont != font) {
        c += "/F";
        appendInt(c, font);
        c += ' ';
        // The size is in pixels, as the page matrix already scales to points.
        appendNumber(c, d->fonts[font].pixelSize, 4);
        c += " Tf\n";
        d->textFont = font;
    }
    // The -1 flips the glyphs upright again, as the page's y axis points down. The matrix is
    // absolute, so a text's place does not depend on the one before.
    c += "1 0 0 -1 ";
    appendNumbers(c, {at.x(), at.y()});
    // the two-byte codes as a literal string: bytes as they are, but for
    // those a literal string reads otherwise (parentheses, backslash, CR)
    c += " Tm (";
    for (qsizetype i = 0; i < count; ++i) {
        // High byte first, and bits above the low 16 are dropped. Glyph 0x0128 gives the bytes 01
        // and 28; the second is an opening parenthesis and gets a backslash.
        for (const unsigned byte : {(glyphs[i] >> 8) & 0xffu, glyphs[i] & 0xffu}) {
            if (byte == '(' || byte == ')' || byte == '\\') {
                c += '\\';
                c += static_cast<char>(byte);
            } else if (byte == '\r') {
                c += "\\r";
            } else {
                c += static_cast<char>(byte);
            }
        }
    }
    c += ") Tj\n";
}

void PdfDocument::line(const QPointF& a, const QPointF& b, const QColor& color, double width) {
    d->endText();
    d->useStroke(color, width);
    std::string& c = d->content;
    appendNumbers(c, {a.x(), a.y()});
    c += " m ";
    appendNumbers(c, {b.x(), b.y()});
    c += " l S\n";
}

void PdfDocument::strokeRect(const QRectF& r, const QColor& color, double width) {
    d->endText();
    d->useStroke(color, width);
    d->appendRect(r);
    d->content += "S\n";
}

void PdfDocument::fillRect(const QRectF& r, const QColor& color) {
    // The text object must end before the path begins. The fill colour is shared with text(), so a
    // rectangle in the last text's colour writes no new one.
    d->endText();
    d->useFill(color);
    d->appendRect(r);
    d->content += "f\n";
}

// Saves the graphics state and narrows the clip area without painting. Calls may be nested, each
// inner area cutting the outer one further, but each needs its endClip() on the same page.
void PdfDocument::beginClip(const QRectF& r) {
    d->endText();
    d->content += "q ";
    d->appendRect(r);
    d->content += "W n\n";
}

void PdfDocument::endClip() {
    d->endText();
    d->content += "Q\n";
    // the state before the clip is back: set colours and width again when used
    d->fillSet = d->strokeSet = false;
    d->strokeWidth = -1;
}

}  // namespace kvo::report
