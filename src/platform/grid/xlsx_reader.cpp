/*
 * Reads a spreadsheet file into rows of plain text cells, from either an .xlsx package or a CSV
 * file, chosen by readSheetFile from the extension. For .xlsx, ZipReader unpacks parts by name and
 * Xml streams through them: the package relationships lead to the workbook, the workbook to its
 * active sheet, and the workbook's own relationships to the sheet part, shared strings and styles.
 * Strings and styles must be loaded before the sheet is read, since its cells hold only indexes
 * into them. Numbers come out as plain decimals, or as ISO-like dates and times when the cell's
 * format says so. Failures are reported as SheetReadError.
 */
#include "platform/grid/xlsx_reader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTime>
#include <cmath>
#include <libxml/xmlreader.h>
#include <zlib.h>

namespace kvo::grid {

// A row without cells counts as empty too. readCsv uses this to drop lines made only of
// separators.
bool SheetRow::isEmpty() const {
    for (const QString& c : cells)
        if (!c.isEmpty()) return false;
    return true;
}

namespace {

const QString kMsgNotXlsx = QStringLiteral("Fisierul nu este un registru Excel (.xlsx) valid: %1");

// ---------------------------------------------------------------- zip

quint32 le32(const QByteArray& b, qsizetype at) {
    // Offsets come from the file itself, so they are checked before a byte is touched; a cut-off
    // archive ends in SheetReadError instead of a read past the buffer.
    if (at < 0 || at + 4 > b.size()) throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("arhiva trunchiata")));
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    // Built byte by byte, so neither the host's byte order nor the alignment matters: the bytes 50
    // 4B 05 06 give 0x06054b50.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
quint16 le16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("arhiva trunchiata")));
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// Holds the whole archive in memory and indexes it by entry name. The constructor reads only the
// central directory; an entry is located and unpacked anew at each call of file().
class ZipReader {
public:
    explicit ZipReader(QByteArray bytes) : data_(std::move(bytes)) {
        // End of central directory: the last signature within the comment range.
        qsizetype eocd = -1;
        // The record is 22 bytes long without its comment, and the comment has at most 65535
        // bytes, which bounds the search. Data shorter than 22 bytes skips the loop and is refused
        // below.
        for (qsizetype i = data_.size() - 22; i >= 0 && i >= data_.size() - 22 - 65535; --i) {
            if (le32(data_, i) == 0x06054b50) {
                eocd = i;
                break;
            }
        }
        if (eocd < 0) throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("nu este o arhiva zip")));
        const int count = le16(data_, eocd + 10);
        // Offset of the first directory header. The signature test in the loop catches an offset
        // or a step that does not land on a header.
        qsizetype at = le32(data_, eocd + 16);
        for (int i = 0; i < count; ++i) {
            if (le32(data_, at) != 0x02014b50) throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("director zip invalid")));
            Entry e;
            e.method = le16(data_, at + 10);
            e.compressed = le32(data_, at + 20);
            e.size = le32(data_, at + 24);
            const int nameLen = le16(data_, at + 28);
            const int extraLen = le16(data_, at + 30);
            const int commentLen = le16(data_, at + 32);
            e.local = le32(data_, at + 42);
            const QString name = QString::fromUtf8(data_.mid(at + 46, nameLen));
            // When a name occurs twice, the later directory entry replaces the earlier one.
            entries_.insert(name, e);
            // A directory header has 46 fixed bytes followed by name, extra field and comment. For
            // "xl/workbook.xml" with neither of the last two, the step is 46 + 15 = 61 bytes.
            at += 46 + nameLen + extraLen + commentLen;
        }
    }

    bool contains(const QString& name) const { return entries_.contains(name); }

    // Returns the unpacked bytes of one entry. A missing name throws, so callers ask contains()
    // first for parts they can do without.
    QByteArray file(const QString& name) const {
        auto it = entries_.constFind(name);
        if (it == entries_.constEnd())
            throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("lipseste ") + name));
        const Entry& e = *it;
        if (le32(data_, e.local) != 0x04034b50) throw SheetReadError(kMsgNotXlsx.arg(name));
        // The name and extra lengths are read again from the local header, whose extra field may
        // differ in length from the one in the directory; using the directory's lengths could
        // start the data at the wrong byte.
        const qsizetype start = e.local + 30 + le16(data_, e.local + 26) + le16(data_, e.local + 28);
        if (start + qsizetype(e.compressed) > data_.size()) throw SheetReadError(kMsgNotXlsx.arg(name));
        // Method 0 is stored data, copied as it is; method 8 is deflate, and other methods are
        // refused.
        if (e.method == 0) return data_.mid(start, e.compressed);
        if (e.method != 8) throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("compresie necunoscuta")));
        QByteArray out;
        out.resize(qsizetype(e.size));
        z_stream z{};
        // Negative window bits select raw deflate, because zip entries carry no zlib header or
        // checksum around their data.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw SheetReadError(kMsgNotXlsx.arg(name));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data_.constData() + start));
        z.avail_in = e.compressed;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = e.size;
        // The whole input and an output buffer of the full size are given at once, so a single
        // call with Z_FINISH has to reach the end of the stream.
        const int rc = inflate(&z, Z_FINISH);
        // Released before the result is checked, so that the throw below does not leak the inflate
        // state.
        inflateEnd(&z);
        // Data that ends early, or unpacks to another length than the directory states, is refused
        // rather than returned in part.
        if (rc != Z_STREAM_END || z.total_out != e.size) throw SheetReadError(kMsgNotXlsx.arg(name));
        return out;
    }

private:
    // Sizes are taken from the central directory, since a local header may leave them zero when
    // they follow the data. local is the offset of the entry's local header.
    struct Entry {
        int method = 0;
        quint32 compressed = 0;
        quint32 size = 0;
        quint32 local = 0;
    };
    QByteArray data_;
    QHash<QString, Entry> entries_;
};

// ---------------------------------------------------------------- XML stream

class Xml {
public:
    // NONET keeps the parser from fetching anything over the network, and HUGE lifts libxml2's
    // built-in size limits, which large sheets could reach.
    explicit Xml(const QByteArray& bytes)
        : bytes_(bytes),
          r_(xmlReaderForMemory(bytes_.constData(), int(bytes_.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_HUGE)) {
        if (!r_) throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("XML")));
    }
    ~Xml() { xmlFreeTextReader(r_); }
    Xml(const Xml&) = delete;
    Xml& operator=(const Xml&) = delete;

    // Moves to the next node: true while there is one, false at the end of the document, and
    // SheetReadError on malformed XML, so loops over next() need no error check of their own.
    bool next() {
        const int rc = xmlTextReaderRead(r_);
        if (rc < 0) throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("XML invalid")));
        return rc == 1;
    }
    int type() const { return xmlTextReaderNodeType(r_); }
    bool isStart() const { return type() == XML_READER_TYPE_ELEMENT; }
    bool isEnd() const { return type() == XML_READER_TYPE_END_ELEMENT; }
    // A self-closing element gets no end node from the reader. The loops below therefore ask this
    // at the start node, or their state flags would stay set.
    bool isEmptyElement() const { return xmlTextReaderIsEmptyElement(r_) == 1; }
    bool isText() const {
        const int t = type();
        return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
               t == XML_READER_TYPE_WHITESPACE || t == XML_READER_TYPE_CDATA;
    }
    QString localName() const {
        const xmlChar* n = xmlTextReaderConstLocalName(r_);
        return n ? QString::fromUtf8(reinterpret_cast<const char*>(n)) : QString();
    }
    // Looks up the name as written, prefix included. A missing attribute gives a null string,
    // which toInt() turns into 0.
    QString attr(const char* name) const {
        xmlChar* v = xmlTextReaderGetAttribute(r_, reinterpret_cast<const xmlChar*>(name));
        if (!v) return QString();
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
        // The reader hands out a copy here, unlike the Const calls, and the caller must free it.
        xmlFree(v);
        return s;
    }
    // An attribute by local name whatever its prefix ("r:id").
    QString attrLocal(const QString& local) const {
        QString found;
        if (xmlTextReaderMoveToFirstAttribute(r_) == 1) {
            do {
                const xmlChar* n = xmlTextReaderConstLocalName(r_);
                if (n && QString::fromUtf8(reinterpret_cast<const char*>(n)) == local) {
                    const xmlChar* v = xmlTextReaderConstValue(r_);
                    found = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
                    break;
                }
            } while (xmlTextReaderMoveToNextAttribute(r_) == 1);
            // The search moves the reader onto attributes; without going back to the element, the
            // next calls would see the attribute's name and type.
            xmlTextReaderMoveToElement(r_);
        }
        return found;
    }
    QString value() const {
        const xmlChar* v = xmlTextReaderConstValue(r_);
        return v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    }
    int depth() const { return xmlTextReaderDepth(r_); }

private:
    // Kept as a member because the reader works on this buffer while it streams, and declared
    // before r_ because members are initialised in that order.
    QByteArray bytes_;
    xmlTextReaderPtr r_;
};

// Turns a relationship target into an entry name without a leading slash. With base "xl",
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "../a.xml" gives "a.xml" and
// "/xl/styles.xml" gives "xl/styles.xml". A ".." above the root is ignored.
QString resolveTarget(const QString& base, const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QStringList parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QStringLiteral("..")) {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (p != QStringLiteral(".")) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// Every <si> of the shared strings: the text of its <t> elements, rich runs
// joined, phonetic runs left out.
QStringList readSharedStrings(const QByteArray& bytes) {
    QStringList out;
    Xml x(bytes);
    QString current;
    bool inSi = false, inT = false;
    int phonetic = 0;
    while (x.next()) {
        const QString n = x.localName();
        if (x.isStart()) {
            if (n == QStringLiteral("si")) {
                inSi = true;
                current.clear();
                if (x.isEmptyElement()) {
                    // Cells refer to strings by position, so an empty entry must take its place
                    // too; dropping it would shift the strings after it.
                    out << QString();
                    inSi = false;
                }
            } else if (n == QStringLiteral("rPh")) {
                if (!x.isEmptyElement()) ++phonetic;
            } else if (n == QStringLiteral("t") && inSi && !phonetic) {
                inT = !x.isEmptyElement();
            }
        } else if (x.isEnd()) {
            if (n == QStringLiteral("si")) {
                out << current;
                inSi = false;
            } else if (n == QStringLiteral("rPh")) {
                --phonetic;
            } else if (n == QStringLiteral("t")) {
                inT = false;
            }
        } else if (inT && x.isText()) {
            // Appended, not assigned: one entry can hold several <t> elements, and one text can
            // arrive as several nodes.
            current += x.value();
        }
    }
    return out;
}

// What is needed to get from a cell's style index to its number format: xfNumFmt by position, then
// customFmt by id. An id without an entry in customFmt has no code and is judged by its number
// alone.
struct Styles {
    QList<int> xfNumFmt;           // cellXfs index -> numFmtId
    QHash<int, QString> customFmt;  // numFmtId -> code
};

Styles readStyles(const QByteArray& bytes) {
    Styles s;
    Xml x(bytes);
    bool inCellXfs = false;
    while (x.next()) {
        const QString n = x.localName();
        if (x.isStart()) {
            if (n == QStringLiteral("numFmt")) {
                s.customFmt.insert(x.attr("numFmtId").toInt(), x.attr("formatCode"));
            } else if (n == QStringLiteral("cellXfs")) {
                // <xf> elements also occur in other lists of the styles part. Only those inside
                // cellXfs count, since a cell's style index points into that list.
                inCellXfs = !x.isEmptyElement();
            } else if (n == QStringLiteral("xf") && inCellXfs) {
                s.xfNumFmt << x.attr("numFmtId").toInt();
            }
        } else if (x.isEnd() && n == QStringLiteral("cellXfs")) {
            inCellXfs = false;
        }
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------- helpers

int columnIndexOfReference(const QString& reference) {
    // For "AB12", A gives 1 and B gives 1 * 26 + 2 = 28, so the result is 27. No leading letters,
    // or a column past the 16384th (XFD), gives -1.
    int col = 0;
    int letters = 0;
    for (const QChar ch : reference) {
        const char16_t c = ch.toUpper().unicode();
        if (c >= u'A' && c <= u'Z') {
            col = col * 26 + (c - u'A' + 1);
            ++letters;
            if (col > 16384) return -1;
        } else {
            break;
        }
    }
    return letters == 0 ? -1 : col - 1;
}

// Rewrites a number as digits with at most one point by moving the point within the text, so no
// digit is lost to a double. Text that is not such a number comes back trimmed but otherwise
// unchanged.
QString plainDecimal(const QString& numberText) {
    QString s = numberText.trimmed();
    if (s.isEmpty()) return s;
    QString sign;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        if (s.startsWith(QLatin1Char('-'))) sign = QStringLiteral("-");
        s.remove(0, 1);
    }
    int exp = 0;
    const qsizetype e = s.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        bool ok = false;
        exp = s.mid(e + 1).toInt(&ok);
        if (!ok) return numberText.trimmed();
        s = s.left(e);
    }
    qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString digits = s;
    int intLen = int(s.size());
    if (dot >= 0) {
        // The digits without the point, with intLen telling how many stand before it; the exponent
        // then only moves intLen.
        digits = s.left(dot) + s.mid(dot + 1);
        intLen = int(dot);
    }
    for (const QChar c : digits)
        if (!c.isDigit()) return numberText.trimmed();
    intLen += exp;
    // Zeros fill the gap when the point lands outside the digits. "1.5E-3" has digits "15" and
    // intLen 1 - 3 = -2, giving "0015" and then "0.0015"; "1.2E3" has "12" and intLen 4, giving
    // "1200".
    if (intLen <= 0) {
        digits = QString(-intLen, QLatin1Char('0')) + digits;
        intLen = 0;
    } else if (intLen > digits.size()) {
        digits += QString(intLen - digits.size(), QLatin1Char('0'));
    }
    QString intPart = digits.left(intLen);
    QString frac = digits.mid(intLen);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
    if (intPart.isEmpty()) intPart = QStringLiteral("0");
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    QString out = intPart;
    if (!frac.isEmpty()) out += QLatin1Char('.') + frac;
    // Returned without the sign, so "-0.00" becomes "0" and not "-0".
    if (out == QStringLiteral("0")) return out;
    return sign + out;
}

// Decides from the format id, or else from the letters of the format code, whether a number is
// shown as a date, a time or both. Either output pointer may be null.
bool isDateTimeFormat(int id, const QString& code, bool* hasDate, bool* hasTime) {
    bool d = false, t = false;
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58)) d = true;
    if (id == 22) d = t = true;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) t = true;
    // The code is looked at only when the id has not settled the question.
    if (!d && !t && !code.isEmpty()) {
        // Keep the format's letters: drop quoted text, escaped characters,
        // bracketed parts other than elapsed time, and the text section.
        QString f;
        bool quoted = false;
        for (qsizetype i = 0; i < code.size(); ++i) {
            const QChar c = code.at(i);
            if (quoted) {
                if (c == QLatin1Char('"')) quoted = false;
                continue;
            }
            if (c == QLatin1Char('"')) {
                quoted = true;
            } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
                // These three characters take the next one as a literal, a width or a fill
                // character, so that one is skipped as well.
                ++i;
            } else if (c == QLatin1Char('[')) {
                const qsizetype close = code.indexOf(QLatin1Char(']'), i);
                if (close < 0) break;
                // Other bracketed parts must go because their letters would mislead: the "d" of
                // "[Red]0.00" would make a number a date. "[h]:mm" keeps its h and counts as a
                // time.
                const QString inner = code.mid(i + 1, close - i - 1).toLower();
                if (inner == QStringLiteral("h") || inner == QStringLiteral("hh") || inner == QStringLiteral("m") ||
                    inner == QStringLiteral("mm") || inner == QStringLiteral("s") || inner == QStringLiteral("ss"))
                    f += inner;
                i = close;
            } else if (c == QLatin1Char(';')) {
                break;  // the first section decides
            } else {
                f += c.toLower();
            }
        }
        const bool anyH = f.contains(QLatin1Char('h')), anyS = f.contains(QLatin1Char('s'));
        // An "m" may mean month or minute. It counts as a month only without hours, seconds or
        // digit places: "mmm" is a date, "mm:ss" a time only.
        d = f.contains(QLatin1Char('d')) || f.contains(QLatin1Char('y')) ||
            (f.contains(QLatin1Char('m')) && !anyH && !anyS && !f.contains(QLatin1Char('0')) &&
             !f.contains(QLatin1Char('#')));
        t = anyH || anyS;
        if (f.contains(QStringLiteral("am/pm")) || f.contains(QStringLiteral("a/p"))) t = true;
    }
    if (hasDate) *hasDate = d;
    if (hasTime) *hasTime = t;
    return d || t;
}

// Whole days of the serial give the date and the fraction gives the time. With both flags set,
// 44927.75 becomes "2023-01-01 18:00".
QString serialToIso(double serial, bool hasDate, bool hasTime, bool date1904) {
    double days = std::floor(serial);
    double fraction = serial - days;
    qint64 seconds = std::llround(fraction * 86400.0);
    // Rounding can reach a full day: 0.999999 of a day is 86399.9 seconds, rounded to 86400. It is
    // carried into the date, as QTime would wrap to 00:00 of the same day.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    QString out;
    if (hasDate) {
        QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        // 1900 system: serials before 1 March 1900 count the nonexistent 29 February.
        if (!date1904 && days < 61) base = QDate(1899, 12, 31);
        out = base.addDays(qint64(days)).toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (hasTime) {
        const QTime t = QTime(0, 0).addSecs(int(seconds));
        // Without a date, whole days go into the hours, so an elapsed time of 1.5 reads "36:00".
        // Seconds are not put out.
        const QString hm = hasDate ? t.toString(QStringLiteral("HH:mm"))
                                   : QStringLiteral("%1:%2")
                                         .arg(qint64(days) * 24 + t.hour(), 2, 10, QLatin1Char('0'))
                                         .arg(t.minute(), 2, 10, QLatin1Char('0'));
        out = out.isEmpty() ? hm : out + QLatin1Char(' ') + hm;
    }
    return out;
}

// ---------------------------------------------------------------- workbook

SheetData readXlsxActiveSheet(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetReadError(QStringLiteral("Fisierul %1 nu poate fi deschis: %2").arg(fileName, f.errorString()));
    // The archive is read whole into memory, so the file can be closed before any part is
    // unpacked.
    ZipReader zip(f.readAll());
    f.close();

    // The workbook part, from the package relationships.
    QString workbookPath = QStringLiteral("xl/workbook.xml");
    if (zip.contains(QStringLiteral("_rels/.rels"))) {
        Xml x(zip.file(QStringLiteral("_rels/.rels")));
        while (x.next())
            if (x.isStart() && x.localName() == QStringLiteral("Relationship") &&
                x.attr("Type").endsWith(QStringLiteral("/officeDocument")))
                workbookPath = resolveTarget(QString(), x.attr("Target"));
    }
    const QString workbookDir = workbookPath.contains(QLatin1Char('/')) ? workbookPath.left(workbookPath.lastIndexOf(QLatin1Char('/'))) : QString();
    // A part's relationships lie in a "_rels" folder beside it: "xl/workbook.xml" leads to
    // "xl/_rels/workbook.xml.rels".
    const QString relsPath = (workbookDir.isEmpty() ? QString() : workbookDir + QLatin1Char('/')) + QStringLiteral("_rels/") +
                             workbookPath.mid(workbookPath.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(".rels");

    struct SheetRef {
        QString name, rid;
    };
    QList<SheetRef> sheets;
    int activeTab = 0;
    bool date1904 = false;
    {
        Xml x(zip.file(workbookPath));
        while (x.next()) {
            if (!x.isStart()) continue;
            const QString n = x.localName();
            if (n == QStringLiteral("sheet")) {
                // Kept in document order, because activeTab is an index into this list. The
                // relationship id is found by local name, since its namespace prefix can vary;
                // "sheetId" does not match.
                sheets << SheetRef{x.attr("name"), x.attrLocal(QStringLiteral("id"))};
            } else if (n == QStringLiteral("workbookView")) {
                const QString a = x.attr("activeTab");
                if (!a.isEmpty()) activeTab = a.toInt();
            } else if (n == QStringLiteral("workbookPr")) {
                const QString v = x.attr("date1904").toLower();
                date1904 = v == QStringLiteral("1") || v == QStringLiteral("true");
            }
        }
    }
    if (sheets.isEmpty()) throw SheetReadError(kMsgNotXlsx.arg(QStringLiteral("nu are foi")));
    // An active tab that does not exist falls back to the first sheet.
    if (activeTab < 0 || activeTab >= sheets.size()) activeTab = 0;

    QHash<QString, QString> targets;
    QString sharedPath, stylesPath;
    if (zip.contains(relsPath)) {
        Xml x(zip.file(relsPath));
        while (x.next()) {
            if (!x.isStart() || x.localName() != QStringLiteral("Relationship")) continue;
            const QString target = resolveTarget(workbookDir, x.attr("Target"));
            const QString type = x.attr("Type");
            targets.insert(x.attr("Id"), target);
            if (type.endsWith(QStringLiteral("/sharedStrings"))) sharedPath = target;
            if (type.endsWith(QStringLiteral("/styles"))) stylesPath = target;
        }
    }
    const SheetRef& active = sheets.at(activeTab);
    QString sheetPath = targets.value(active.rid);
    // Without a relationship for the sheet, the name is guessed from its position; if there is no
    // such entry either, zip.file throws.
    if (sheetPath.isEmpty()) sheetPath = QStringLiteral("xl/worksheets/sheet%1.xml").arg(activeTab + 1);

    // Shared strings and styles are optional parts. Without them, shared-string cells stay blank
    // and numbers are not taken for dates.
    const QStringList shared = sharedPath.isEmpty() || !zip.contains(sharedPath) ? QStringList()
                                                                                 : readSharedStrings(zip.file(sharedPath));
    const Styles styles = stylesPath.isEmpty() || !zip.contains(stylesPath) ? Styles() : readStyles(zip.file(stylesPath));

    SheetData out;
    out.sheetName = active.name;
    Xml x(zip.file(sheetPath));
    SheetRow row;
    bool inRow = false, inCell = false, inV = false, inIs = false, inT = false;
    // nextRow and nextCol stand in when a row or cell carries no reference of its own: it then
    // follows the one before.
    int nextRow = 1, nextCol = 0, col = 0, style = 0;
    QString cellType, v, inlineText;
    // Turns the gathered cellType, style, v and inlineText into text and stores it in column col
    // of the current row. It runs at the cell's end node, when its text is complete.
    auto finishCell = [&] {
        QString text;
        if (cellType == QStringLiteral("s")) {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            // An index outside the list leaves the text empty, so the cell is treated as blank.
            if (ok && i >= 0 && i < shared.size()) text = shared.at(i);
        } else if (cellType == QStringLiteral("inlineStr")) {
            text = inlineText;
        } else if (cellType == QStringLiteral("str") || cellType == QStringLiteral("e") || cellType == QStringLiteral("d")) {
            text = v;
        } else if (cellType == QStringLiteral("b")) {
            text = v.trimmed().isEmpty() ? QString() : (v.trimmed() == QStringLiteral("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else if (!v.trimmed().isEmpty()) {
            const int fmtId = style >= 0 && style < styles.xfNumFmt.size() ? styles.xfNumFmt.at(style) : 0;
            bool hasDate = false, hasTime = false;
            bool ok = false;
            const double number = v.trimmed().toDouble(&ok);
            // A negative number in a date format has no date to show and is written as a plain
            // number instead.
            if (ok && isDateTimeFormat(fmtId, styles.customFmt.value(fmtId), &hasDate, &hasTime) && number >= 0)
                text = serialToIso(number, hasDate, hasTime, date1904);
            else
                text = plainDecimal(v);
        }
        // Blank cells are not stored, so a row ends at its last cell with text. Gaps before such a
        // cell are filled with empty strings: text only in column C gives "", "" and that text.
        if (text.isEmpty()) return;
        while (row.cells.size() <= col) row.cells << QString();
        row.cells[col] = text;
    };
    while (x.next()) {
        const QString n = x.localName();
        if (x.isStart()) {
            if (n == QStringLiteral("row")) {
                row = SheetRow();
                const QString r = x.attr("r");
                row.row = r.isEmpty() ? nextRow : r.toInt();
                nextRow = row.row + 1;
                nextCol = 0;
                inRow = !x.isEmptyElement();
                if (!inRow && !row.cells.isEmpty()) out.rows << row;
            } else if (n == QStringLiteral("c") && inRow) {
                const QString r = x.attr("r");
                col = r.isEmpty() ? nextCol : columnIndexOfReference(r);
                if (col < 0) col = nextCol;
                nextCol = col + 1;
                cellType = x.attr("t");
                // A cell without a style index gets 0, the first entry of cellXfs.
                style = x.attr("s").toInt();
                v.clear();
                inlineText.clear();
                // A self-closing cell has only a style and no end node, so finishCell is not
                // called for it.
                inCell = !x.isEmptyElement();
            } else if (inCell && n == QStringLiteral("v")) {
                inV = !x.isEmptyElement();
            } else if (inCell && n == QStringLiteral("is")) {
                inIs = !x.isEmptyElement();
            } else if (inIs && n == QStringLiteral("t")) {
                inT = !x.isEmptyElement();
            }
        } else if (x.isEnd()) {
            if (n == QStringLiteral("row")) {
                inRow = false;
                // Rows without text are left out, so the numbers in out.rows can have gaps;
                // row.row tells the place in the sheet.
                if (!row.cells.isEmpty()) out.rows << row;
            } else if (n == QStringLiteral("c") && inCell) {
                inCell = false;
                finishCell();
            } else if (n == QStringLiteral("v")) {
                inV = false;
            } else if (n == QStringLiteral("is")) {
                inIs = false;
            } else if (n == QStringLiteral("t")) {
                inT = false;
            }
        } else if (x.isText()) {
            // The flags limit this to text inside <v> or an inline <t>; formulas and the white
            // space between elements are passed over.
            if (inV) v += x.value();
            else if (inT) inlineText += x.value();
        }
    }
    return out;
}

// ---------------------------------------------------------------- csv

SheetData readCsv(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetReadError(QStringLiteral("Fisierul %1 nu poate fi deschis: %2").arg(fileName, f.errorString()));
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    // Without a line feed, indexOf gives -1, for which left() returns the whole text.
    const QString firstLine = text.left(text.indexOf(QLatin1Char('\n')));
    QChar sep = QLatin1Char(';');
    // The semicolon wins ties, since another separator must occur strictly more often in the first
    // line: "a;b,c" is split at the semicolon. Characters inside quotes are counted too.
    qsizetype best = firstLine.count(QLatin1Char(';'));
    for (const QChar c : {QLatin1Char(','), QLatin1Char('\t')})
        if (firstLine.count(c) > best) {
            best = firstLine.count(c);
            sep = c;
        }
    SheetData out;
    out.sheetName = QFileInfo(fileName).completeBaseName();
    SheetRow row;
    row.row = 1;
    QString field;
    // quoted is true between the quotes. wasQuoted remembers that the field already had its
    // quotes, so a later quote in it is taken as a plain character.
    bool quoted = false, wasQuoted = false;
    auto endField = [&] {
        row.cells << (field.isEmpty() ? QString() : field);
        field.clear();
        wasQuoted = false;
    };
    // Closes the last field, trims empty cells from the end and keeps the row only if some text is
    // left.
    auto endRow = [&] {
        endField();
        if (!row.isEmpty()) {
            while (!row.cells.isEmpty() && row.cells.last().isEmpty()) row.cells.removeLast();
            out.rows << row;
        }
        row = SheetRow();
        // The number follows the rows kept so far, so a dropped blank line takes none.
        row.row = int(out.rows.size()) + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one: "a;b""c";d gives the fields a;b"c
                // and d. Separators and line breaks inside quotes are plain text.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == sep) {
            endField();
        } else if (c == QLatin1Char('\r')) {
            // The CR of a CR LF pair is skipped and the LF ends the row, so the pair does not end
            // it twice. A CR alone ends the row itself.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) continue;
            endRow();
        } else if (c == QLatin1Char('\n')) {
            endRow();
        } else {
            field += c;
        }
    }
    // The last line may lack a line break; when the text did end with one, nothing is pending and
    // no row is added.
    if (!field.isEmpty() || !row.cells.isEmpty()) endRow();
    return out;
}

SheetData readSheetFile(const QString& fileName) {
    // Only the extension counts, in any case. Other files are read as .xlsx, and one that is no
    // zip archive fails there with SheetReadError.
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) return readCsv(fileName);
    return readXlsxActiveSheet(fileName);
}

}  // namespace kvo::grid
