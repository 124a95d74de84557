/*
 * Turns a list of column conditions into one row test and holds cell texts between passes for
 * LIKE. compileFilter() returns a closure over a shared Compiled; its first call for a result
 * resolves the conditions into Items, with each value converted to the column's type. Every row
 * then runs through test() item by item until one fails. When a LikeTexts is passed in, resolving
 * first drops the columns no longer matched by LIKE, then asks which to read from memory, and
 * test() falls back to the raw cell whenever no kept text is available. The conversions to and
 * from text serve display and saved layouts.
 */
#include "platform/grid/grid_filter.h"

#include "platform/db/heap_growth.h"
#include "platform/db/like_matcher.h"
#include "platform/db/query.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kvo::grid {

using kvo::db::Decimal;
using kvo::db::LikeMatcher;
using kvo::db::Query;
using kvo::db::Type;
using kvo::db::Value;
namespace pgtext = kvo::db::pgtext;

// These spellings are also what saveLayout() writes as "op" and filterOpFromText() reads back, so
// changing one makes layouts saved with the old spelling unreadable.
QString filterOpText(FilterOp op) {
    switch (op) {
    case FilterOp::Equal: return QStringLiteral("=");
    case FilterOp::NotEqual: return QStringLiteral("<>");
    case FilterOp::Less: return QStringLiteral("<");
    case FilterOp::LessOrEqual: return QStringLiteral("<=");
    case FilterOp::Greater: return QStringLiteral(">");
    case FilterOp::GreaterOrEqual: return QStringLiteral(">=");
    case FilterOp::Like: return QStringLiteral("like");
    case FilterOp::NotLike: return QStringLiteral("not like");
    case FilterOp::IsNull: return QStringLiteral("is null");
    case FilterOp::IsNotNull: return QStringLiteral("is not null");
    }
    return QString();
}

// Searches by comparing with filterOpText(), so both directions share one set of spellings. Case
// and outer spaces are ignored: " LIKE " gives Like. On failure *op is left untouched. A new
// operator must be added to this list as well, or its text cannot be read back.
bool filterOpFromText(const QString& text, FilterOp* op) {
    static const FilterOp all[] = {FilterOp::Equal, FilterOp::NotEqual, FilterOp::Less, FilterOp::LessOrEqual,
                                   FilterOp::Greater, FilterOp::GreaterOrEqual, FilterOp::Like, FilterOp::NotLike,
                                   FilterOp::IsNull, FilterOp::IsNotNull};
    for (FilterOp o : all) {
        if (filterOpText(o) == text.trimmed().toLower()) {
            *op = o;
            return true;
        }
    }
    return false;
}

// The null tests take no value, so they end after the operator. Equal with a null value reads
// "field = null" instead.
QString FilterCondition::text() const {
    if (op == FilterOp::IsNull || op == FilterOp::IsNotNull) return field + QLatin1Char(' ') + filterOpText(op);
    QString v;
    switch (value.type()) {
    case Type::Null: v = QStringLiteral("null"); break;
    case Type::Bool: v = value.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case Type::Int32:
    case Type::Int64:
    case Type::Double:
    case Type::Decimal: v = value.toString(); break;
    // Whatever is not null, Boolean or a number is quoted, dates and times included. Inner quotes
    // are doubled: d'or becomes 'd''or'.
    default: {
        QString s = value.toString();
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        v = QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
    return field + QLatin1Char(' ') + filterOpText(op) + QLatin1Char(' ') + v;
}

// Disabled slots give their text too; a slot without conditions gives an empty string.
QString FilterSlot::text() const {
    QStringList parts;
    for (const FilterCondition& c : conditions) parts << c.text();
    return parts.join(QStringLiteral(" and "));
}

// ------------------------------------------------------------------ kept texts

struct LikeTexts::Column {
    int column = -1;
    std::string bytes;            // the texts of every physical row, one after the other (UTF-8)
    std::vector<quint32> ends;    // where each row's text ends in `bytes` (a column of more is not kept)

    // A row's text starts where the previous row's ends. With the texts "ab", "" and "cde",
    // `bytes` is "abcde" and `ends` is 2, 2, 5, so row 1 has length 0 and row 2 starts at 2 with
    // length 3. The pointer is into `bytes` and carries no terminator of its own.
    bool text(int row, const char** data, int* length) const {
        // Also the way out for a column that was too large to keep: its `ends` is empty, so every
        // row answers false and test() reads the cell itself.
        if (row < 0 || static_cast<size_t>(row) >= ends.size()) return false;
        const size_t begin = row == 0 ? 0 : ends[static_cast<size_t>(row) - 1];
        *data = bytes.data() + begin;
        *length = static_cast<int>(ends[static_cast<size_t>(row)] - begin);
        return true;
    }

    // Adds only the bytes; the caller must push the new end afterwards, once per row.
    void append(const QString& s) {
        // Grid texts are mostly ASCII: those are copied without a conversion.
        const qsizetype n = s.size();
        const QChar* c = s.constData();
        qsizetype i = 0;
        while (i < n && c[i].unicode() < 0x80) ++i;
        // True for an empty text as well, which then adds nothing. An ASCII character has the same
        // single byte in UTF-8, so narrowing each unit is exact.
        if (i == n) {
            const size_t at = bytes.size();
            bytes.resize(at + static_cast<size_t>(n));
            for (qsizetype k = 0; k < n; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<char>(c[k].unicode());
        } else {
            const QByteArray u = s.toUtf8();
            bytes.append(u.constData(), static_cast<size_t>(u.size()));
        }
    }
};

namespace {

// One condition bound to a column index. The value is converted once here, so a row costs only the
// parsing of its own cell. Only the members that fit the column's type are filled; the rest keep
// their defaults.
struct Item {
    int col = -1;
    Type type = Type::String;
    FilterOp op = FilterOp::Equal;
    bool valueNull = true;
    Value value;
    Decimal dec;
    double dbl = 0;
    // Meaningful only while `integral` is true; otherwise integer columns compare through `dec`.
    qint64 i64 = 0;
    bool integral = false;
    bool b = false;
    QDate date;
    QDateTime dateTime;
    QTime time;
    QString text;
    LikeMatcher like;
    bool kept = false;  // LIKE reads the kept texts in this pass
};

// The state behind one compiled filter. Copies of the returned function share it, so resolving
// through one copy serves them all.
struct Compiled {
    QList<FilterCondition> conditions;
    CellTextFunction cellText;
    std::shared_ptr<LikeTexts> texts;
    bool resolved = false;
    const void* resolvedFor = nullptr;  // the result the columns were resolved against
    std::vector<Item> items;

    void resolve(const Query& q) {
        // Kept only to be compared with the current handle, which is how a reopened dataset
        // triggers a new resolve.
        resolvedFor = q.result().handle();
        items.clear();
        for (const FilterCondition& c : conditions) {
            const int col = q.fieldIndex(c.field);
            if (col < 0) continue;  // the dataset has no such column: ignored
            Item it;
            it.col = col;
            it.type = q.fieldType(col);
            it.op = c.op;
            it.value = c.value;
            it.valueNull = c.value.isNull();
            // LIKE needs the pattern alone, whatever the column's type, so the typed conversions
            // below are skipped.
            if (c.op == FilterOp::Like || c.op == FilterOp::NotLike) {
                it.like = LikeMatcher(c.value.toString());
            } else if (!it.valueNull) {
                switch (it.type) {
                case Type::Bool: it.b = c.value.toBool(); break;
                case Type::Int32:
                case Type::Int64:
                case Type::Decimal: {
                    it.dec = c.value.toDecimal();
                    const Decimal n = it.dec.normalized();
                    it.integral = n.scale() == 0;
                    // Lets integer columns compare as plain 64-bit numbers. A value such as 2.5
                    // has a fraction, so it stays a Decimal and "> 2.5" still accepts 3 and
                    // refuses 2. A whole number outside the 64-bit range throws in toInt64() and
                    // takes the Decimal path too.
                    if (it.integral) {
                        try {
                            it.i64 = n.toInt64();
                        } catch (...) {
                            it.integral = false;
                        }
                    }
                    break;
                }
                case Type::Double: it.dbl = c.value.toDouble(); break;
                case Type::Date: it.date = c.value.toDate(); break;
                case Type::DateTime: it.dateTime = c.value.toDateTime(); break;
                case Type::Time: it.time = c.value.toTime(); break;
                default: it.text = c.value.toString(); break;
                }
            }
            items.push_back(std::move(it));
        }
        resolved = true;
        // Runs after all items exist because retain() needs the full list of LIKE columns. A
        // pattern that matches everything never reads a cell, so it asks for no kept texts.
        if (texts) {
            std::vector<int> likeColumns;
            for (const Item& it : items)
                if (it.op == FilterOp::Like || it.op == FilterOp::NotLike) likeColumns.push_back(it.col);
            texts->retain(likeColumns);
            for (Item& it : items)
                if ((it.op == FilterOp::Like || it.op == FilterOp::NotLike) && !it.like.matchesEverything())
                    it.kept = texts->keepForPass(q, it.col);
        }
    }
};

// Needs only == and < from the type; the other comparisons are derived from these. LIKE and the
// null tests end in the default branch, but test() has answered them before it gets here.
template <class T>
bool compareWith(FilterOp op, const T& a, const T& b) {
    switch (op) {
    case FilterOp::Equal: return a == b;
    case FilterOp::NotEqual: return !(a == b);
    case FilterOp::Less: return a < b;
    case FilterOp::LessOrEqual: return !(b < a);
    case FilterOp::Greater: return b < a;
    case FilterOp::GreaterOrEqual: return !(a < b);
    default: return false;
    }
}

// The text LIKE matches in a cell: a text column's stored text, another
// column's text as the grid shows it; a null cell reads as "".
QString likeCellText(const Query& q, int row, int col, const CellTextFunction& cellText) {
    return cellText ? cellText(q, row, col) : q.valueAt(row, col).toString();
}

bool test(const Item& it, const Query& q, int row, const CellTextFunction& cellText, LikeTexts* texts) {
    // A bare "%" takes every row without reading it (a cell that is not text
    // would be formatted for the match).
    if ((it.op == FilterOp::Like || it.op == FilterOp::NotLike) && it.like.matchesEverything())
        return it.op == FilterOp::Like;
    // A null pointer or a false from text() is not an error: the row simply falls through to the
    // in-place match below. Text columns go through textColumn(), which has a cheaper check for
    // the call made on every row.
    if (it.kept && texts) {
        if (const LikeTexts::Column* kept = it.type == Type::String ? texts->textColumn(q, it.col, cellText)
                                                                    : texts->column(q, it.col, cellText)) {
            const char* data = nullptr;
            int length = 0;
            if (kept->text(row, &data, &length)) {
                const bool m = it.like.matches(data, length);
                return it.op == FilterOp::Like ? m : !m;
            }
        }
    }
    const kvo::db::RawCell cell = q.rawValue(row, it.col);
    switch (it.op) {
    case FilterOp::IsNull: return cell.isNull;
    case FilterOp::IsNotNull: return !cell.isNull;
    case FilterOp::Like:
    case FilterOp::NotLike: {
        bool m;
        // Stored text is matched directly as UTF-8, without building a QString. A null cell counts
        // as empty, so "not like 'ab%'" accepts it.
        if (it.type == Type::String) {
            m = it.like.matches(cell.isNull ? "" : cell.data, cell.isNull ? 0 : cell.length);
        } else if (cell.isNull) {
            m = it.like.matches(QStringView());
        } else {
            m = it.like.matches(likeCellText(q, row, it.col, cellText));
        }
        return it.op == FilterOp::Like ? m : !m;
    }
    default: break;
    }
    // Against a null value only equality has a meaning; the ordering operators refuse every row.
    if (it.valueNull) {
        if (it.op == FilterOp::Equal) return cell.isNull;
        if (it.op == FilterOp::NotEqual) return !cell.isNull;
        return false;
    }
    // Must come before the null check below, because a null Boolean counts as false: "= false" and
    // "<> true" both accept it.
    if (it.type == Type::Bool) {
        const bool v = !cell.isNull && pgtext::parseBool(cell.data, cell.length);
        return compareWith(it.op, int(v), int(it.b));
    }
    // Holds for NotEqual too, so "<> 5" leaves out rows whose cell is null.
    if (cell.isNull) return false;
    switch (it.type) {
    case Type::Int32:
    case Type::Int64:
        if (it.integral) return compareWith(it.op, pgtext::parseInt64(cell.data, cell.length), it.i64);
        return compareWith(it.op, Decimal::fromUtf8(cell.data, cell.length), it.dec);
    case Type::Decimal:
        return compareWith(it.op, Decimal::fromUtf8(cell.data, cell.length), it.dec);
    case Type::Double:
        return compareWith(it.op, pgtext::parseDouble(cell.data, cell.length), it.dbl);
    case Type::Date:
        return compareWith(it.op, pgtext::parseDate(cell.data, cell.length), it.date);
    case Type::DateTime:
        return compareWith(it.op, pgtext::parseDateTime(cell.data, cell.length), it.dateTime);
    case Type::Time:
        return compareWith(it.op, pgtext::parseTime(cell.data, cell.length), it.time);
    default: {
        // The sign of the comparison is tested against 0 with the same operator. Cell "Abc"
        // against "abd" gives a negative number, so Less is true and Equal is false.
        const int c = QString::fromUtf8(cell.data, cell.length).compare(it.text, Qt::CaseInsensitive);
        return compareWith(it.op, c, 0);
    }
    }
}

}  // namespace

LikeTexts::LikeTexts(VersionFunction version) : version_(std::move(version)) {}

LikeTexts::~LikeTexts() = default;

void LikeTexts::clear() {
    // `lastText_` points into `columns_`, so it must be reset wherever columns are removed.
    lastText_ = nullptr;
    columns_.clear();
    matchedInPlace_.clear();
    dataset_ = nullptr;
}

// Also forgets the in-place marks of unlisted columns: a text column that leaves the LIKE
// conditions and returns later starts again with an in-place pass.
void LikeTexts::retain(const std::vector<int>& columns) {
    lastText_ = nullptr;
    std::erase_if(columns_, [&](const std::unique_ptr<Column>& c) {
        return std::find(columns.begin(), columns.end(), c->column) == columns.end();
    });
    std::erase_if(matchedInPlace_,
                  [&](int c) { return std::find(columns.begin(), columns.end(), c) == columns.end(); });
}

bool LikeTexts::refresh(const Query& q) {
    if (!version_ || q.state() != kvo::db::DatasetState::Browse) return false;
    const std::optional<quint64> v = version_(q);
    if (!v) return false;
    // The kept texts belong to one dataset, one state of its rows and one version of its formats.
    // If any of the three differs, everything goes, including the in-place marks, so text columns
    // count as unread again.
    if (dataset_ != &q || rowsVersion_ != q.rowsVersion() || textsVersion_ != *v) {
        lastText_ = nullptr;
        columns_.clear();
        matchedInPlace_.clear();
        dataset_ = &q;
        rowsVersion_ = q.rowsVersion();
        textsVersion_ = *v;
    }
    return true;
}

bool LikeTexts::keepForPass(const Query& q, int col) {
    // Answered without refresh(), since column() makes that check itself and returns null if
    // nothing may be kept.
    if (q.fieldType(col) != Type::String) return true;
    if (!refresh(q)) return false;
    for (const auto& c : columns_)
        if (c->column == col) return true;
    if (std::find(matchedInPlace_.begin(), matchedInPlace_.end(), col) != matchedInPlace_.end()) return true;
    // Notes this pass, so that the next one over the same rows gets true and builds the copy.
    matchedInPlace_.push_back(col);
    return false;
}

const LikeTexts::Column* LikeTexts::column(const Query& q, int col, const CellTextFunction& cellText) {
    if (!refresh(q)) return nullptr;
    for (const auto& c : columns_)
        if (c->column == col) return c.get();

    auto made = std::make_unique<Column>();
    made->column = col;
    // Physical rows, not shown ones: the row test is called with physical indexes, and they index
    // `ends` directly.
    const int rows = q.physicalRowCount();
    made->ends.reserve(static_cast<size_t>(rows));
    kvo::db::detail::adviseHugePages(made->ends.data(), made->ends.capacity() * sizeof(quint32));
    const bool text = q.fieldType(col) == Type::String;
    if (text && rows > 0) {
        // One block for the whole column, sized from rows spread over the
        // result: growing it step by step copied it several times over.
        const int samples = std::min(rows, 256);
        size_t sampled = 0;
        for (int k = 0; k < samples; ++k) {
            // Spreads the samples evenly: with 1000 rows, k = 1 reads row 3 and k = 255 reads row
            // 996. The product is taken in 64 bits because k times a large row count can exceed an
            // int.
            const kvo::db::RawCell cell = q.rawValue(static_cast<int>(static_cast<qint64>(k) * rows / samples), col);
            if (!cell.isNull) sampled += static_cast<size_t>(cell.length);
        }
        const size_t estimate = sampled * static_cast<size_t>(rows) / static_cast<size_t>(samples);
        // An eighth and 64 bytes are added to the estimate. If 256 samples hold 2560 bytes, 1000
        // rows are estimated at 10000 and 11314 are reserved.
        made->bytes.reserve(estimate + estimate / 8 + 64);
        kvo::db::detail::adviseHugePages(made->bytes.data(), made->bytes.capacity());
    }
    for (int row = 0; row < rows; ++row) {
        const kvo::db::RawCell cell = q.rawValue(row, col);
        // A null adds no bytes but still gets its end below; skipping it would shift every later
        // row.
        if (cell.isNull) {
        } else if (text) {
            made->bytes.append(cell.data, static_cast<size_t>(cell.length));
        } else {
            made->append(likeCellText(q, row, col, cellText));
        }
        if (made->bytes.size() > std::numeric_limits<quint32>::max()) {
            // Too much to keep: the column keeps no row, every pass reads it in place.
            made->bytes = std::string();
            made->ends = std::vector<quint32>();
            break;
        }
        made->ends.push_back(static_cast<quint32>(made->bytes.size()));
    }
    // A block much larger than its texts gives the rest back (a copy).
    if (made->bytes.capacity() - made->bytes.size() > made->bytes.size() / 4 + 4096) made->bytes.shrink_to_fit();
    // A column that gave up is stored too, so later calls find it instead of reading the rows
    // again. The heap allocation keeps returned pointers valid while `columns_` grows.
    columns_.push_back(std::move(made));
    return columns_.back().get();
}

const LikeTexts::Column* LikeTexts::textColumn(const Query& q, int col, const CellTextFunction& cellText) {
    // Repeats the row checks of refresh() without calling the version function, which would
    // otherwise run for every row.
    if (lastText_ && lastText_->column == col && dataset_ == &q && rowsVersion_ == q.rowsVersion() &&
        q.state() == kvo::db::DatasetState::Browse)
        return lastText_;
    lastText_ = column(q, col, cellText);
    return lastText_;
}

std::function<bool(const Query&, int)> compileFilter(const QList<FilterCondition>& conditions, CellTextFunction cellText,
                                                     std::shared_ptr<LikeTexts> texts) {
    auto compiled = std::make_shared<Compiled>();
    compiled->conditions = conditions;
    compiled->cellText = std::move(cellText);
    compiled->texts = std::move(texts);
    return [compiled](const Query& q, int row) {
        // Resolving happens inside the first row's test, so one compiled filter can be used before
        // and after a reopen. With no items left, every row passes.
        if (!compiled->resolved || compiled->resolvedFor != q.result().handle()) compiled->resolve(q);
        for (const Item& it : compiled->items)
            if (!test(it, q, row, compiled->cellText, compiled->texts.get())) return false;
        return true;
    };
}

}  // namespace kvo::grid
