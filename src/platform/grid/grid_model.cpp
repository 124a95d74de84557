/*
 * Presents a dataset model to grid views as a flat table, adding configured columns, formatted
 * cell texts, grouping with header and footer rows, and cell editing. Signals of the source open
 * and close matching changes here; while rows are grouped they become full resets around a rebuild
 * of the row map. A read goes from view row to dataset position to physical row, and from view
 * column to source field, before the query is asked. Edits take the same route back into the
 * dataset's current record. Column descriptors are cached as pointers into the entry list, so
 * resyncColumns() must follow each change of that list.
 */
#include "platform/grid/grid_model.h"

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/grid/display_format.h"
#include "platform/grid/summaries.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <atomic>

namespace kvo::grid {

using kvo::db::Query;
using kvo::db::RawCell;
using kvo::db::Type;
using kvo::db::Value;
namespace pgtext = kvo::db::pgtext;

namespace {

// The counter is shared by the models and only grows, so two models, or one model before and after
// a change, get different numbers. The first number handed out is 1.
quint64 nextTextsVersion() {
    static std::atomic<quint64> last{0};
    return ++last;
}

}  // namespace

// Both caches, columns and row map, are renewed between the begin and end calls, because views ask
// for counts and cells again as soon as the end call emits its signal. The source must exist
// already: the connections use it at once.
GridModel::GridModel(kvo::db::DatasetModel* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source), textsVersion_(nextTextsVersion()) {
    connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source_, &QAbstractItemModel::modelReset, this, [this] {
        resyncColumns();
        rebuild();
        endResetModel();
        emit contentChanged();
    });
    connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
        // One new record can bring a header and a footer with it, so a grouped change has no
        // single row range and becomes a reset. isGrouped() must answer the same here and in the
        // rowsInserted handler, or the begin call would be paired with the wrong end call.
        if (isGrouped())
            beginResetModel();
        else
            beginInsertRows(QModelIndex(), first, last);
    });
    connect(source_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (isGrouped()) {
            rebuild();
            endResetModel();
        } else {
            endInsertRows();
        }
        emit contentChanged();
    });
    connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (isGrouped())
            beginResetModel();
        else
            beginRemoveRows(QModelIndex(), first, last);
    });
    connect(source_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (isGrouped()) {
            rebuild();
            endResetModel();
        } else {
            endRemoveRows();
        }
        emit contentChanged();
    });
    // Extra columns sit behind the dataset's fields, so a change in the number of fields shifts
    // them too. A reset covers both.
    connect(source_, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { beginResetModel(); });
    connect(source_, &QAbstractItemModel::columnsInserted, this, [this] {
        resyncColumns();
        rebuild();
        endResetModel();
    });
    connect(source_, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { beginResetModel(); });
    connect(source_, &QAbstractItemModel::columnsRemoved, this, [this] {
        resyncColumns();
        rebuild();
        endResetModel();
    });
    // A reordering is passed on as a reset, since persistent indexes are not remapped here. Views
    // therefore drop their selection and current index when the source changes its layout.
    connect(source_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    connect(source_, &QAbstractItemModel::layoutChanged, this, [this] {
        rebuild();
        endResetModel();
        emit contentChanged();
    });
    connect(source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        // A new value can move the record into another group or change a sum, so the row map is
        // built again as a whole.
        if (isGrouped()) {
            beginResetModel();
            rebuild();
            endResetModel();
        } else {
            // A field shown twice changes in both columns.
            const bool extra = !extraSource_.empty();
            emit dataChanged(index(tl.row(), extra ? 0 : tl.column()),
                             index(br.row(), extra ? columnCount() - 1 : br.column()));
        }
        emit contentChanged();
    });
    connect(source_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    resyncColumns();
}

// --- columns

bool boolFromPickItem(const QString& item, bool* ok) {
    // Case and outer spaces do not count. An unreadable item returns false just like a real "no",
    // so callers must look at ok: " Nu " gives false with ok set, "Poate" gives false with ok
    // cleared. The pointer is written without a check and must not be null.
    const QString t = item.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("da") || t == QLatin1String("1") || t == QLatin1String("x"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("nu") || t == QLatin1String("0")) return false;
    *ok = false;
    return false;
}

// Returns the first item that stands for the value, in the list's own spelling, or True/False when
// the list has none. The test of ok matters for false: with the items "Poate" and "Nu", "Poate"
// also reads as false but is passed over, and "Nu" is returned.
QString pickItemForBool(const QStringList& items, bool value) {
    for (const QString& item : items) {
        bool ok = false;
        if (boolFromPickItem(item, &ok) == value && ok) return item;
    }
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Gives each entry a name of its own, so that a field shown twice can be addressed twice. The
// count ignores case: the fields qty, price, QTY give the names qty, price, QTY:2.
QStringList GridModel::entryNames(const QList<GridColumn>& columns) {
    QStringList out;
    QHash<QString, int> seen;
    for (const GridColumn& c : columns) {
        const int n = ++seen[c.field.toLower()];
        out << (n == 1 ? c.field : c.field + QLatin1Char(':') + QString::number(n));
    }
    return out;
}

int GridModel::indexOfName(const QStringList& names, const QString& name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void GridModel::setColumns(const QList<GridColumn>& columns) {
    // The pointers in byColumn_ may dangle from here until resyncColumns() replaces them, so keep
    // these steps together.
    entries_ = columns;
    entryNames_ = entryNames(entries_);
    textsVersion_ = nextTextsVersion();
    resyncColumns(true);
    emitAllChanged();
}

// Replaces the entry with the given name, or adds the column at the end if there is none. An empty
// name stands for the field itself, which is the first entry of that field; a second one needs its
// numbered name, such as qty:2.
void GridModel::updateColumn(const GridColumn& column, const QString& name) {
    const QString key = name.isEmpty() ? column.field : name;
    const qsizetype i = indexOfName(entryNames_, key);
    if (i >= 0) {
        entries_[i] = column;
    } else {
        entries_.append(column);
        entryNames_ = entryNames(entries_);
    }
    // An entry replaced in place can keep its address, and then resyncColumns() sees no
    // difference. The version is raised here so that a new caption, format or pick list still
    // counts as a change.
    textsVersion_ = nextTextsVersion();
    resyncColumns(true);
    emitAllChanged();
}

void GridModel::emitAllChanged() {
    const int cols = columnCount();
    // Without columns the range would run from 0 to -1, so nothing is emitted; the same goes for
    // the rows below.
    if (cols <= 0) return;
    emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, cols - 1));
}

// Changes when either the columns or the default format settings change, so one comparison tells
// whether texts made earlier are out of date. The settings version goes into the top 16 bits, away
// from the model's own counter in the low ones.
quint64 GridModel::textsVersion() const { return textsVersion_ ^ (defaultFormatSettingsVersion() << 48); }

// Matches the entries to the fields of the open query. The first entry of a field describes the
// field's own column; each further one becomes an extra column behind the fields. With 5 fields
// and field 2 configured twice, the second entry is column 5. An entry whose field is not in the
// query gets no column. Without notify the columns change silently, which suits a caller already
// inside a reset.
void GridModel::resyncColumns(bool notify) {
    Query* q = query();
    // No query: the dataset was destroyed under the grid (its screen closing).
    const int n = q && q->isActive() ? q->fieldCount() : 0;
    std::vector<const GridColumn*> by(static_cast<size_t>(n), nullptr);
    std::vector<int> extraSource, extraEntry;
    for (int i = 0; i < entries_.size(); ++i) {
        const int src = n > 0 ? q->fieldIndex(entries_[i].field) : -1;
        if (src < 0) continue;
        if (!by[static_cast<size_t>(src)]) {
            by[static_cast<size_t>(src)] = &entries_[i];
        } else {
            extraSource.push_back(src);
            extraEntry.push_back(i);
        }
    }
    // Descriptors of extra columns follow those of the fields, so byColumn_ can be indexed by view
    // column directly; a field without an entry keeps its null.
    for (int e : extraEntry) by.push_back(&entries_[e]);
    const int oldExtra = static_cast<int>(extraSource_.size());
    const int newExtra = static_cast<int>(extraSource.size());
    if (by != byColumn_ || extraSource != extraSource_ || n != fieldCount_) textsVersion_ = nextTextsVersion();
    // The new state is held back in a lambda because the begin calls below must go out while
    // columnCount() still gives the old number.
    const auto assign = [&] {
        byColumn_ = std::move(by);
        extraSource_ = std::move(extraSource);
        extraEntry_ = std::move(extraEntry);
        fieldCount_ = n;
    };
    if (!notify || n != fieldCount_ || newExtra == oldExtra) {
        assign();
    } else if (newExtra > oldExtra) {
        // Only the number of extra columns at the end is announced. With 5 fields and a growth
        // from 1 to 3 extras, columns 6 to 7 are inserted.
        beginInsertColumns(QModelIndex(), n + oldExtra, n + newExtra - 1);
        assign();
        endInsertColumns();
    } else {
        // The reverse case: with 5 fields and a drop from 3 extras to 1, columns 6 to 7 are
        // removed.
        beginRemoveColumns(QModelIndex(), n + newExtra, n + oldExtra - 1);
        assign();
        endRemoveColumns();
    }
}

QString GridModel::columnName(int column) const {
    if (column < 0) return QString();
    if (column < fieldCount_) return query()->columnInfo(column).name;
    const size_t extra = static_cast<size_t>(column - fieldCount_);
    return extra < extraEntry_.size() ? entryNames_.value(extraEntry_[extra]) : QString();
}

// A field of the dataset is found first, then the extra columns by their numbered names. The check
// of fieldCount_ comes before query() is used, since there may be no query when no fields are
// known.
int GridModel::columnOfName(const QString& name) const {
    if (fieldCount_ == 0) return -1;
    const int c = query()->fieldIndex(name);
    if (c >= 0) return c;
    for (size_t e = 0; e < extraEntry_.size(); ++e)
        if (entryNames_.value(extraEntry_[e]).compare(name, Qt::CaseInsensitive) == 0)
            return fieldCount_ + static_cast<int>(e);
    return -1;
}

const GridColumn* GridModel::columnDescriptor(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= byColumn_.size()) return nullptr;
    return byColumn_[static_cast<size_t>(column)];
}

// Searches the entries and not the visible columns, so it also finds one whose field the query
// lacks. The pointer leads into entries_ and is good only until the columns are next changed.
const GridColumn* GridModel::columnDescriptor(const QString& name) const {
    const qsizetype i = indexOfName(entryNames_, name);
    return i < 0 ? nullptr : &entries_[i];
}

// A kind set in the descriptor wins over the field's type; Auto or a missing descriptor leaves the
// choice to the type. Types not listed, such as Time and Bytes, count as text.
ColumnKind GridModel::effectiveKind(int column) const {
    const GridColumn* desc = columnDescriptor(column);
    if (desc && desc->kind != ColumnKind::Auto) return desc->kind;
    switch (query()->fieldType(sourceColumn(column))) {
    case Type::Bool: return ColumnKind::Boolean;
    case Type::Int32:
    case Type::Int64:
    case Type::Double:
    case Type::Decimal: return ColumnKind::Number;
    case Type::Date: return ColumnKind::Date;
    case Type::DateTime: return ColumnKind::DateTime;
    default: return ColumnKind::Text;
    }
}

QString GridModel::displayFormat(int column) const {
    const GridColumn* desc = columnDescriptor(column);
    return desc ? desc->displayFormat : QString();
}

QString GridModel::boolText(bool value, int column) const {
    const GridColumn* desc = columnDescriptor(column);
    if (desc && desc->kind == ColumnKind::PickList) return pickItemForBool(desc->pickItems, value);
    return value ? QStringLiteral("Da") : QStringLiteral("Nu");
}

// The flags depend on editable_, and dataChanged makes the views look at the cells again.
void GridModel::setEditable(bool on) {
    if (editable_ == on) return;
    editable_ = on;
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// --- cell texts

bool GridModel::isEditedRow(int physicalRow) const {
    // Tells whether the row is the record now being edited or inserted. Callers then read it with
    // valueAt() instead of rawValue(), so that values set but not yet posted are shown.
    const Query* q = query();
    const kvo::db::DatasetState st = q->state();
    return (st == kvo::db::DatasetState::Edit || st == kvo::db::DatasetState::Insert) &&
           q->currentPosition() >= 0 && q->physicalRow(q->currentPosition()) == physicalRow;
}

// Formats a typed value; cellText() uses it for the record being edited. Its default formats must
// agree with those in cellText(), or a cell would change its look as soon as editing starts.
QString GridModel::valueText(const Value& v, int column) const {
    if (v.isNull()) return QString();
    const QString fmt = displayFormat(column);
    switch (v.type()) {
    case Type::Bool: return boolText(v.toBool(), column);
    case Type::Int32:
    case Type::Int64: return formatNumber(fmt, v.toInt64());
    case Type::Decimal: return formatNumber(fmt, v.toDecimal());
    case Type::Double: return formatNumber(fmt, v.toDouble());
    case Type::Date: return v.toDate().toString(fmt.isEmpty() ? QStringLiteral("dd.MM.yyyy") : fmt);
    case Type::DateTime: return v.toDateTime().toString(fmt.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : fmt);
    case Type::Time: return v.toTime().toString(fmt.isEmpty() ? QStringLiteral("hh:mm:ss") : fmt);
    case Type::Bytes: return QStringLiteral("(binar)");
    default: return v.toString();
    }
}

// Formats straight from the raw text of the cell, without building a Value, except for the record
// being edited. Null gives an empty text.
QString GridModel::cellText(int physicalRow, int column) const {
    const Query* q = query();
    const int src = sourceColumn(column);
    if (src < 0) return QString();
    if (isEditedRow(physicalRow)) return valueText(q->valueAt(physicalRow, src), column);
    const RawCell c = q->rawValue(physicalRow, src);
    if (c.isNull) return QString();
    const Type t = q->fieldType(src);
    const QString fmt = displayFormat(column);
    switch (t) {
    case Type::Bool: return boolText(pgtext::parseBool(c.data, c.length), column);
    case Type::Int32:
    case Type::Int64:
        // Without a format the digits are shown as they came, so nothing is parsed.
        if (fmt.isEmpty()) return QString::fromLatin1(c.data, c.length);
        return formatNumber(fmt, pgtext::parseInt64(c.data, c.length));
    case Type::Decimal:
        if (fmt.isEmpty()) return formatNumber(QString(), kvo::db::Decimal::fromUtf8(c.data, c.length));
        return formatNumber(fmt, kvo::db::Decimal::fromUtf8(c.data, c.length));
    case Type::Double:
        if (fmt.isEmpty()) {
            QString s = QString::fromLatin1(c.data, c.length);
            // The raw text has a point as decimal separator; with a comma in the settings, 1234.5
            // is shown as 1234,5.
            if (defaultFormatSettings().decimalSeparator != QLatin1Char('.'))
                s.replace(QLatin1Char('.'), defaultFormatSettings().decimalSeparator);
            return s;
        }
        return formatNumber(fmt, pgtext::parseDouble(c.data, c.length));
    case Type::Date:
        return pgtext::parseDate(c.data, c.length).toString(fmt.isEmpty() ? QStringLiteral("dd.MM.yyyy") : fmt);
    case Type::DateTime:
        return pgtext::parseDateTime(c.data, c.length)
            .toString(fmt.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : fmt);
    case Type::Time: return pgtext::parseTime(c.data, c.length).toString(fmt.isEmpty() ? QStringLiteral("hh:mm:ss") : fmt);
    case Type::Bytes: return QStringLiteral("(binar)");
    default: return QString::fromUtf8(c.data, c.length);
    }
}

// The records of a group share its key, so the first one can supply the value, and cellText()
// gives it the same format as in the column.
QString GridModel::groupHeaderText(const Group& g) const {
    Query* q = query();
    if (g.level < 0 || g.level >= groupFields_.size()) return QString();
    const int col = q->fieldIndex(groupFields_[g.level]);
    if (col < 0) return QString();
    return headerData(col, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral(" : ") +
           cellText(g.keyPhysicalRow, col);
}

// Joins the results of all summaries on this column's field, in the order they were configured.
// The match goes by field name, so a field shown twice has the same footer in both columns.
QString GridModel::groupFooterText(const Group& g, int column) const {
    const int src = sourceColumn(column);
    if (src < 0) return QString();
    const QString field = query()->columnInfo(src).name;
    QStringList parts;
    for (int i = 0; i < groupSummaries_.size(); ++i) {
        const SummaryItem& s = groupSummaries_[i];
        if (s.field.compare(field, Qt::CaseInsensitive) != 0 || static_cast<size_t>(i) >= g.sums.size()) continue;
        parts << formatSummaryValue(g.sums[static_cast<size_t>(i)], s.format);
    }
    return parts.join(QLatin1Char(' '));
}

// --- grouping

void GridModel::setGrouping(const QStringList& fields, const QList<SummaryItem>& groupSummaries, bool groupFooters) {
    // The same grouping: the rows are already laid out by it (every change of
    // the dataset's rows reaches this model), so the views keep theirs.
    if (fields == groupFields_ && groupSummaries == groupSummaries_ && groupFooters == groupFooters_) return;
    beginResetModel();
    groupFields_ = fields;
    groupSummaries_ = groupSummaries;
    groupFooters_ = groupFooters;
    rebuild();
    endResetModel();
    emit contentChanged();
}

// Lays out the grouped view in one pass over the records. An entry of 0 or more in rows is a
// dataset position; group g has the header -(2g+1) and the footer -(2g+2), so group 3 gives -7 and
// -8. Groups form from neighbouring records only: a key that returns after another key opens a
// second group, so the dataset should be sorted by the group fields. The map stays empty when
// there is no open query or none of the fields is found.
GridModel::RowMap GridModel::buildRowMap(bool expandAll) const {
    RowMap m;
    Query* q = query();
    if (groupFields_.isEmpty() || !q || !q->isActive()) return m;
    std::vector<int> cols;
    for (const QString& f : groupFields_) {
        const int c = q->fieldIndex(f);
        if (c >= 0) cols.push_back(c);
    }
    if (cols.empty()) return m;
    struct ItemCol {
        int col;
        SummaryKind kind;
        Type type;
    };
    std::vector<ItemCol> items;
    for (const SummaryItem& s : groupSummaries_) {
        const int c = q->fieldIndex(s.field);
        // A summary on an unknown field keeps its place with column -1, because groupFooterText()
        // matches sums to summaries by index.
        items.push_back({c, s.kind, c >= 0 ? q->fieldType(c) : Type::Null});
    }
    // The group now open at one level. The key is a copy, to be compared with the raw text of
    // later records.
    struct Open {
        int group = -1;
        std::vector<SummaryAccumulator> acc;
        QByteArray key;
        bool isNull = false;
    };
    const int levels = static_cast<int>(cols.size());
    std::vector<Open> open(static_cast<size_t>(levels));
    int depth = 0;
    const int n = q->recordCount();
    m.rows.reserve(static_cast<size_t>(n) + 16);

    // Checks the levels outside upTo, not upTo itself. So a collapsed group keeps its own header
    // and footer, and only what lies inside it disappears.
    auto hidden = [&](int upTo) {
        for (int l = 0; l < upTo; ++l)
            if (m.groups[static_cast<size_t>(open[static_cast<size_t>(l)].group)].collapsed) return true;
        return false;
    };
    // Closes the open groups from the innermost out to the given level, so inner footers come
    // before outer ones. pos is the first position after the group: opened at 4 and closed at 9,
    // it has 5 records. Counts and sums are filled in for hidden groups too.
    auto closeFrom = [&](int level, int pos) {
        for (int k = depth - 1; k >= level; --k) {
            Open& o = open[static_cast<size_t>(k)];
            Group& g = m.groups[static_cast<size_t>(o.group)];
            g.count = pos - g.firstPosition;
            g.sums.clear();
            for (const SummaryAccumulator& a : o.acc) g.sums.push_back(a.result());
            if (groupFooters_ && !hidden(k)) m.rows.push_back(-(2 * o.group + 2));
        }
        depth = std::min(depth, level);
    };

    // With two levels, footers and nothing collapsed, the records (A,1), (A,2), (B,1) give the
    // rows -1 -3 0 -4 -5 1 -6 -2 -7 -9 2 -10 -8.
    for (int pos = 0; pos < n; ++pos) {
        const int phys = q->physicalRow(pos);
        // The outermost level whose key differs from the last record. For the first record depth
        // is 0, so every level opens; later the value stays at levels unless a difference is
        // found.
        int change = depth < levels ? depth : levels;
        for (int l = 0; l < depth; ++l) {
            const RawCell c = q->rawValue(phys, cols[static_cast<size_t>(l)]);
            const Open& o = open[static_cast<size_t>(l)];
            // Null and empty text are different keys, hence the flag is compared before the bytes.
            if (c.isNull != o.isNull || (!c.isNull && QByteArrayView(c.data, c.length) != QByteArrayView(o.key))) {
                change = l;
                break;
            }
        }
        if (change < levels) {
            closeFrom(change, pos);
            // A change at one level also opens new groups at all levels inside it, even if their
            // own keys are the same as before.
            for (int l = change; l < levels; ++l) {
                const RawCell c = q->rawValue(phys, cols[static_cast<size_t>(l)]);
                Group g;
                g.level = l;
                g.firstPosition = pos;
                g.keyPhysicalRow = phys;
                // The outer level is already open here, either kept from the last record or opened
                // by the previous turn of this loop.
                const QString parent = l > 0 ? m.groups[static_cast<size_t>(open[static_cast<size_t>(l - 1)].group)].path : QString();
                // The path joins the keys from the outermost level inwards, so the value 1 under A
                // and the value 1 under B can be collapsed separately. Null has a marker of its
                // own, which keeps it apart from empty text.
                g.path = parent + QChar(0x1f) + (c.isNull ? QStringLiteral("\x01null") : QString::fromUtf8(c.data, c.length));
                // The collapsed state is looked up by path and not by group number, since the
                // numbers are given anew on each rebuild.
                g.collapsed = !expandAll && collapsed_.contains(g.path);
                const int gi = static_cast<int>(m.groups.size());
                m.groups.push_back(std::move(g));
                Open& o = open[static_cast<size_t>(l)];
                o.group = gi;
                o.isNull = c.isNull;
                o.key = c.isNull ? QByteArray() : QByteArray(c.data, c.length);
                o.acc.clear();
                for (const ItemCol& it : items) o.acc.emplace_back(it.kind, it.type);
                if (!hidden(l)) m.rows.push_back(-(2 * gi + 1));
            }
            depth = levels;
        }
        if (!items.empty()) {
            // Each record is added at every level, so an outer sum does not depend on the inner
            // ones. This happens before the check for hidden rows, which keeps the sums of
            // collapsed groups complete.
            for (int l = 0; l < levels; ++l) {
                Open& o = open[static_cast<size_t>(l)];
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i].col >= 0) o.acc[i].add(q->rawValue(phys, items[i].col));
            }
        }
        if (!hidden(levels)) m.rows.push_back(pos);
    }
    // No further record follows to close the last groups, so they get their counts, sums and
    // footers here. With no records nothing is open and nothing happens.
    closeFrom(0, n);
    return m;
}

// Must run between a begin and an end call, as it changes the number of rows. rowOfPos_ belongs to
// the old map and is dropped; rowOfPosition() fills it again when asked. collapsed_ is kept, so
// groups stay closed when the data is refreshed.
void GridModel::rebuild() {
    rowOfPos_.clear();
    map_ = buildRowMap(false);
}

void GridModel::setGroupCollapsed(int row, bool collapsed) {
    if (!isGrouped() || row < 0 || static_cast<size_t>(row) >= map_.rows.size()) return;
    const int e = map_.rows[static_cast<size_t>(row)];
    if (!isGroupHeader(e)) return;
    // The path is copied because rebuild() replaces the groups it comes from.
    const QString path = map_.groups[static_cast<size_t>(groupOf(e))].path;
    if (collapsed == collapsed_.contains(path)) return;
    beginResetModel();
    if (collapsed)
        collapsed_.insert(path);
    else
        collapsed_.remove(path);
    rebuild();
    endResetModel();
}

// Collapsing stores the path of each group at every level. If the user then opens an outer group,
// the groups inside it are still closed. A key that first appears later is not in the set and
// starts out open.
void GridModel::setAllGroupsCollapsed(bool collapsed) {
    beginResetModel();
    collapsed_.clear();
    if (collapsed) {
        const RowMap all = buildRowMap(true);
        for (const Group& g : all.groups) collapsed_.insert(g.path);
    }
    rebuild();
    endResetModel();
}

// --- rows

const GridModel::Group* GridModel::groupAtRow(int row) const {
    // Gives null for a data row or a row out of range. The pointer leads into the row map and is
    // good only until the next rebuild.
    if (!isGrouped() || row < 0 || static_cast<size_t>(row) >= map_.rows.size()) return nullptr;
    const int e = map_.rows[static_cast<size_t>(row)];
    return e < 0 ? &map_.groups[static_cast<size_t>(groupOf(e))] : nullptr;
}

// Rows out of range count as data rows, so the answer does not prove that a record exists;
// positionOfRow() tells that with -1.
RowKind GridModel::rowKind(int row) const {
    if (!isGrouped() || row < 0 || static_cast<size_t>(row) >= map_.rows.size()) return RowKind::Data;
    const int e = map_.rows[static_cast<size_t>(row)];
    if (e >= 0) return RowKind::Data;
    return isGroupHeader(e) ? RowKind::GroupHeader : RowKind::GroupFooter;
}

int GridModel::positionOfRow(int row) const {
    if (!isGrouped()) return row >= 0 && row < source_->rowCount() ? row : -1;
    if (row < 0 || static_cast<size_t>(row) >= map_.rows.size()) return -1;
    const int e = map_.rows[static_cast<size_t>(row)];
    return e >= 0 ? e : -1;
}

// The reverse of positionOfRow(). A record inside a collapsed group has no row and gives -1.
int GridModel::rowOfPosition(int position) const {
    if (!isGrouped()) return position >= 0 && position < source_->rowCount() ? position : -1;
    // The table is built on the first call after a rebuild, in one pass over the rows; later calls
    // are plain lookups. It starts out filled with -1, and only visible records overwrite that.
    if (rowOfPos_.empty() && !map_.rows.empty()) {
        rowOfPos_.assign(static_cast<size_t>(query()->recordCount()), -1);
        for (size_t r = 0; r < map_.rows.size(); ++r) {
            const int e = map_.rows[r];
            if (e >= 0 && static_cast<size_t>(e) < rowOfPos_.size()) rowOfPos_[static_cast<size_t>(e)] = static_cast<int>(r);
        }
    }
    if (position < 0 || static_cast<size_t>(position) >= rowOfPos_.size()) return -1;
    return rowOfPos_[static_cast<size_t>(position)];
}

// A position counts records in the order the dataset presents them, while a physical row is what
// valueAt() and rawValue() take. Group rows give -1.
int GridModel::physicalRowOfRow(int row) const {
    const int pos = positionOfRow(row);
    return pos < 0 ? -1 : query()->physicalRow(pos);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A cell has no children: the groups are ordinary rows of a flat table and not parents in a
    // tree.
    if (parent.isValid()) return 0;
    return isGrouped() ? static_cast<int>(map_.rows.size()) : source_->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return fieldCount_ + static_cast<int>(extraSource_.size());
}

// Group rows are answered first and return early, because they have no record to read. Below that
// point the row has a position that can be turned into a physical row.
QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int row = index.row();
    const int col = index.column();
    const RowKind kind = rowKind(row);
    if (role == RowKindRole) return static_cast<int>(kind);
    if (kind != RowKind::Data) {
        const Group& g = map_.groups[static_cast<size_t>(groupOf(map_.rows[static_cast<size_t>(row)]))];
        switch (role) {
        case GroupLevelRole: return g.level;
        case GroupTextRole: return kind == RowKind::GroupHeader ? groupHeaderText(g) : QVariant();
        case Qt::DisplayRole: return kind == RowKind::GroupFooter ? groupFooterText(g, col) : QVariant();
        case Qt::TextAlignmentRole:
            return kind == RowKind::GroupFooter ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        case Qt::FontRole:
            if (kind == RowKind::GroupFooter) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return QVariant();
        default: return QVariant();
        }
    }
    const int pos = positionOfRow(row);
    const int src = sourceColumn(col);
    if (pos < 0 || src < 0) return QVariant();
    Query* q = query();
    const int phys = q->physicalRow(pos);
    const ColumnKind ck = effectiveKind(col);
    switch (role) {
    case Qt::DisplayRole:
        // A Boolean cell is drawn as a check box through CheckStateRole, so it has no text beside
        // it.
        if (ck == ColumnKind::Boolean) return QVariant();
        return cellText(phys, col);
    case Qt::EditRole: {
        const Value v = q->valueAt(phys, src);
        if (v.type() == Type::Decimal) return v.toString();
        // The editor gets the item of the list that stands for the value, which setData() turns
        // back with boolFromPickItem().
        if (v.type() == Type::Bool && ck == ColumnKind::PickList) return boolText(v.toBool(), col);
        return v.toVariant();
    }
    case Qt::CheckStateRole:
        if (ck != ColumnKind::Boolean) return QVariant();
        if (isEditedRow(phys)) return q->valueAt(phys, src).toBool() ? Qt::Checked : Qt::Unchecked;
        {
            const RawCell c = q->rawValue(phys, src);
            // Null is shown unchecked, the same as false.
            return (!c.isNull && pgtext::parseBool(c.data, c.length)) ? Qt::Checked : Qt::Unchecked;
        }
    case Qt::TextAlignmentRole:
        if (ck == ColumnKind::Number) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (ck == ColumnKind::Boolean) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case PhysicalRowRole: return phys;
    case LookupRole: return ck == ColumnKind::Lookup;
    default: return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // An empty text replaces the row numbers that Qt would show by default.
        if (role == Qt::DisplayRole) return QString();
        return QVariant();
    }
    // The configured caption comes first, then the label of the field. An extra column can thus
    // have a caption of its own although it shares its field.
    if (role == Qt::DisplayRole) {
        const GridColumn* desc = columnDescriptor(section);
        if (desc && !desc->caption.isEmpty()) return desc->caption;
        Query* q = query();
        const int src = sourceColumn(section);
        if (src >= 0 && src < q->fieldCount()) return q->fieldByIndex(src).displayLabel();
        return source_->headerData(section, orientation, role);
    }
    const int src = sourceColumn(section);
    return src >= 0 ? source_->headerData(src, orientation, role) : QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Group rows are enabled but cannot be selected or edited.
    if (rowKind(index.row()) != RowKind::Data) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Query* q = query();
    const int src = sourceColumn(index.column());
    if (src < 0) return f;
    const GridColumn* desc = columnDescriptor(index.column());
    // Four things must all allow a change: the grid, the query, the column and the field.
    const bool writable = editable_ && !q->isReadOnly() && !(desc && desc->readOnly) &&
                          !q->fieldByIndex(src).isReadOnly();
    if (!writable) return f;
    // A Boolean cell is changed by its check box alone, so it gets no editor.
    if (effectiveKind(index.column()) == ColumnKind::Boolean) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// Converts the input to a Value, brings the dataset to the record and sets the field. The value is
// not posted here: the record stays in its edit state until something else saves it. Conversion
// comes first, so refused input neither moves the dataset nor starts an edit.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const int pos = positionOfRow(index.row());
    if (pos < 0) return false;
    Query* q = query();
    const int col = sourceColumn(index.column());
    const Type t = q->fieldType(col);
    const GridColumn* desc = columnDescriptor(index.column());
    const bool pickList = desc && desc->kind == ColumnKind::PickList;
    // An empty list accepts any text, otherwise case is ignored. It reads desc without a check, so
    // call it only when pickList is true.
    const auto isPickItem = [desc](const QString& text) {
        return desc->pickItems.isEmpty() || desc->pickItems.contains(text, Qt::CaseInsensitive);
    };
    Value v;
    if (role == Qt::CheckStateRole) {
        v = Value(value.toInt() == Qt::Checked);
    } else if (role == Qt::EditRole) {
        if (!value.isValid() || value.isNull()) {
            v = Value();
        } else if (value.typeId() == QMetaType::QString && pickList && !value.toString().isEmpty() &&
                   (t == Type::Bool || !isPickItem(value.toString()))) {
            // Only the items of the list are taken; over a Boolean field an
            // item stands for true or false.
            const QString s = value.toString();
            // For a field that is not Boolean this is false, as the branch is then entered only
            // with a text outside the list. For a Boolean field the item must also be readable as
            // true or false.
            bool ok = isPickItem(s);
            if (ok) v = Value(boolFromPickItem(s, &ok));
            if (!ok) {
                lastError_ = QStringLiteral("Valoarea '%1' nu este in lista.").arg(s);
                emit editError(lastError_);
                return false;
            }
        } else if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString();
            if (t == Type::String) {
                // An emptied text cell holds no value, so that a required
                // column refuses it when the row is saved.
                v = s.isEmpty() ? Value() : Value(s);
            } else if (s.trimmed().isEmpty()) {
                v = Value();
            } else if (t == Type::Decimal || t == Type::Int32 || t == Type::Int64 || t == Type::Double) {
                QString n = s.trimmed();
                const FormatSettings& fs = defaultFormatSettings();
                // Thousand separators go first, since they may be the very point that the decimal
                // separator is turned into. With a point for thousands and a decimal comma,
                // 1.234,5 becomes 1234.5.
                n.remove(fs.thousandSeparator);
                if (fs.decimalSeparator != QLatin1Char('.')) n.replace(fs.decimalSeparator, QLatin1Char('.'));
                bool ok = false;
                const kvo::db::Decimal d = kvo::db::Decimal::fromString(n, &ok);
                if (!ok) {
                    lastError_ = QStringLiteral("'%1' nu este un numar valid.").arg(s);
                    emit editError(lastError_);
                    return false;
                }
                // Integer fields receive a Decimal as well; only Double is converted here.
                v = t == Type::Double ? Value(d.toDouble()) : Value(d);
            } else {
                v = Value(s);
            }
        } else {
            v = Value::fromVariant(value);
        }
    } else {
        return false;
    }
    try {
        // Changes pending on another record are posted before the move. Record numbers start at 1,
        // so position 0 is record 1.
        if (q->currentPosition() != pos) {
            if (q->state() == kvo::db::DatasetState::Edit || q->state() == kvo::db::DatasetState::Insert) q->post();
            q->setRecNo(pos + 1);
        }
        // A record already in Edit or Insert state just goes on, which lets several cells be
        // changed before one post.
        if (q->state() == kvo::db::DatasetState::Browse) q->edit();
        q->fieldByIndex(col).setValue(v);
    } catch (const kvo::db::Abort&) {
        // An Abort ends the edit silently, without editError or a new lastError_.
        return false;
    } catch (const kvo::db::DbError& e) {
        lastError_ = e.message();
        emit editError(lastError_);
        return false;
    }
    // The row is looked up again, as signals of the dataset during the calls above can rebuild the
    // row map. It is -1 if the record now lies in a collapsed group.
    const int row = rowOfPosition(pos);
    // The whole row is refreshed, not just the cell, so an extra column showing the same field is
    // included.
    if (row >= 0) emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    emit contentChanged();
    return true;
}

}  // namespace kvo::grid
