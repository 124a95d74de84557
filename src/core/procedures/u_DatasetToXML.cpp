/*
 * Exports the rows of an open query as XML text. DatasetToXML first checks its arguments, then
 * takes the root element from the query's SQL through rootName and the field elements from the
 * column names through elementName. Rows collect in a byte buffer that is passed to a QSaveFile in
 * portions, and the target file is put in place only by the final commit. Unusable arguments come
 * back as a message, while file errors are thrown.
 */
#include "core/procedures/u_DatasetToXML.h"

#include "platform/db/query.h"
#include "platform/grid/grid_export.h"

#include <QDir>
#include <QStringList>
#include <QSaveFile>
#include <climits>
#include <stdexcept>
#include <vector>

namespace kvo::xmlexport {

namespace {

// Characters that may continue a name. Digits and $ cannot start one, which the callers check
// themselves.
bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

}  // namespace

// Scans the SQL once and keeps the FROM at the lowest parenthesis depth. In "select extract(year
// from d) from t" the FROM at depth 1 gives way to the one at depth 0, so the result is "t".
QString rootName(const QString& sql) {
    const QString fallback = QStringLiteral("Tabela");
    const qsizetype n = sql.size();
    int depth = 0;
    int bestDepth = INT_MAX;
    qsizetype bestAfter = -1;  // position after the chosen FROM
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {  // text literal, '' inside
            ++i;
            while (i < n) {
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps past the closing quote; an unclosed literal takes i beyond the end, which
            // simply ends the scan.
            ++i;
        } else if (c == QLatin1Char('"')) {  // quoted name
            i = sql.indexOf(QLatin1Char('"'), i + 1);
            i = i < 0 ? n : i + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            i = sql.indexOf(QLatin1Char('\n'), i);
            if (i < 0) i = n;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // The search starts after the opening pair, so its star cannot also serve as the
            // closing one.
            i = sql.indexOf(QLatin1String("*/"), i + 2);
            i = i < 0 ? n : i + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype b = i;
            while (i < n && identChar(sql[i])) ++i;
            // The whole word has been read by now, so from_date is not taken for the keyword. The
            // strict comparison keeps the earlier FROM at equal depth: a UNION is named after its
            // first part.
            if (i - b == 4 && QStringView(sql).mid(b, 4).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0 &&
                depth < bestDepth) {
                bestDepth = depth;
                bestAfter = i;
            }
        } else {
            ++i;
        }
    }
    if (bestAfter < 0) return fallback;
    // the relation name after FROM: [schema.]name, names plain or quoted
    i = bestAfter;
    if (i >= n || !sql[i].isSpace()) return fallback;
    while (i < n && sql[i].isSpace()) ++i;
    QString last;
    // Each part replaces the one before, so "public.jurnal j" gives "jurnal" and the alias is not
    // reached.
    for (;;) {
        if (i < n && sql[i] == QLatin1Char('"')) {
            const qsizetype e = sql.indexOf(QLatin1Char('"'), i + 1);
            if (e < 0) return fallback;
            last = sql.mid(i + 1, e - i - 1);
            i = e + 1;
        } else if (i < n && (sql[i].isLetter() || sql[i] == QLatin1Char('_'))) {
            const qsizetype b = i;
            while (i < n && identChar(sql[i])) ++i;
            last = sql.mid(b, i - b);
        } else {
            return fallback;
        }
        if (i < n && sql[i] == QLatin1Char('.')) {
            ++i;
            continue;
        }
        break;
    }
    return last.isEmpty() ? fallback : elementName(last);
}

QString elementName(const QString& name) {
    QString r;
    r.reserve(name.size() + 1);
    for (QChar c : name) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
        r += ok && !c.isSurrogate() ? c : QLatin1Char('_');
    }
    // "2007" becomes "_2007", and a leading "-" or "." gets the same prefix. Different names may
    // end up equal: "a b" and "a_b" both give "a_b".
    if (r.isEmpty() || !(r[0].isLetter() || r[0] == QLatin1Char('_')) || r.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        r.prepend(QLatin1Char('_'));
    return r;
}

QString escapeText(const QString& text) { return kvo::grid::xmlEscape(text); }

}  // namespace kvo::xmlexport

QString DatasetToXML(kvo::db::Query* query, const QString& fileName) {
    using kvo::db::DatasetState;
    using namespace kvo::xmlexport;
    if (!query) return QStringLiteral("Lipseste tabela.");
    if (query->state() != DatasetState::Browse) return QStringLiteral("Tabela nu este deschisa sau in vizualizare.");
    if (fileName.isEmpty()) return QStringLiteral("Lipseste numele fisierului de export.");

    // QSaveFile writes to a temporary file until commit, so a throw before that leaves an existing
    // target unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Fisierul \"%1\" nu poate fi scris: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                     .toStdString());

    const QString root = rootName(query->sql());
    const int cols = query->fieldCount();
    const QStringList names = query->fieldNames();
    // Tags depend only on the column, so they are encoded once here rather than for every row.
    std::vector<QByteArray> open(cols), close(cols);
    for (int c = 0; c < cols; ++c) {
        const QString el = elementName(names.at(c));
        open[c] = (QStringLiteral("     <") + el + QLatin1Char('>')).toUtf8();
        close[c] = (QStringLiteral("</") + el + QStringLiteral(">\r")).toUtf8();
    }
    QByteArray out;
    out.reserve(1 << 16);
    out += "<?xml version=\"1.0\"?>\r";
    out += (QLatin1Char('<') + root + QStringLiteral(">\r")).toUtf8();
    const int rows = query->recordCount();
    for (int pos = 0; pos < rows; ++pos) {
        // The cell readers below take this row number, not pos, which is only the place in the
        // dataset's order.
        const int phys = query->physicalRow(pos);
        out += "  <Row>\r";
        for (int c = 0; c < cols; ++c) {
            out += open[c];
            // A null cell is written as an empty element, the same as an empty string.
            if (!query->isNullAt(phys, c)) {
                QString text;
                if (query->fieldType(c) == kvo::db::Type::String) {
                    const kvo::db::RawCell cell = query->rawValue(phys, c);
                    text = QString::fromUtf8(cell.data, cell.length);
                } else {
                    text = query->valueAt(phys, c).toString();
                }
                out += escapeText(text).toUtf8();
            }
            out += close[c];
        }
        out += "  </Row>\r";
        // Hands over the buffer after the row that takes it past 1 MiB (1 << 20 bytes), so a large
        // table is not held in memory as one text.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    out += (QStringLiteral("</") + root + QStringLiteral(">\r")).toUtf8();
    file.write(out);
    // This check also covers the writes above: QSaveFile remembers a failed one, and commit then
    // returns false.
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Fisierul \"%1\" nu poate fi scris: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                     .toStdString());
    return QStringLiteral("Tabela convertita XML.");
}
