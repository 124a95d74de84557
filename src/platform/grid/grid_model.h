#pragma once
// GridModel: what a DbGrid shows, over the dataset model of the database
// layer. One column per field of the dataset (hidden and moved in the view),
// in the dataset's order, then one more column for each further column
// described on a field that already has one (the same field shown twice:
// "<field>:2"). sourceColumn() maps a column to its dataset field. Rows are the dataset's visible rows (its filter and sort order), plus group
// header and group footer rows when the grid is grouped.
//
// Cells are formatted from the raw result on demand (display formats of the
// column descriptors); nothing is cached per row. Grouping keeps one int per
// shown row.
//
// Editing (when enabled): setData() moves the dataset to the row, puts it in
// edit (an insert in progress stays an insert) and assigns the field (an
// emptied cell is null, text cells included); the row
// is posted when the grid leaves it or through the navigator, as in a data
// grid. Errors are reported through editError() and leave the row in edit.
#include "platform/db/dataset_model.h"
#include "platform/grid/grid_column.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <vector>

namespace kvo::grid {

enum class RowKind { Data, GroupHeader, GroupFooter };

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        RowKindRole = Qt::UserRole + 100,  // int(RowKind)
        PhysicalRowRole,                   // data rows: physical row of the result
        GroupLevelRole,                    // group rows: nesting level (0 = outermost)
        GroupTextRole,                     // group header rows: "caption : value (count)"
        LookupRole                         // true for lookup cells
    };

    struct Group {
        int level = 0;
        int firstPosition = 0;
        int count = 0;
        QString path;  // keys of this group and its parents (collapse state)
        bool collapsed = false;
        int keyPhysicalRow = -1;
        std::vector<kvo::db::Value> sums;  // one per group summary item
    };
    // Shown rows: >= 0 a dataset position, < 0 a group row (see decode below).
    struct RowMap {
        std::vector<int> rows;
        std::vector<Group> groups;
    };
    static bool isGroupHeader(int entry) { return entry < 0 && ((-entry) & 1); }
    static int groupOf(int entry) { return (-entry - 1) / 2; }

    explicit GridModel(kvo::db::DatasetModel* source, QObject* parent = nullptr);

    kvo::db::DatasetModel* sourceModel() const { return source_; }
    kvo::db::Query* query() const { return source_->query(); }

    // Column descriptors (fields without one use Auto). A field described
    // more than once gets one more column for each further description.
    void setColumns(const QList<GridColumn>& columns);
    const GridColumn* columnDescriptor(int column) const;
    // The descriptor of a column by its name ("field" or "field:2").
    const GridColumn* columnDescriptor(const QString& name) const;
    // Replaces the descriptor of the column with the same name (see
    // columnName), or adds it.
    void updateColumn(const GridColumn& column, const QString& name = QString());
    ColumnKind effectiveKind(int column) const;
    QString displayFormat(int column) const;

    // The dataset column a grid column shows (the column itself for the
    // first column of each field); -1 when out of range.
    int sourceColumn(int column) const {
        if (column < 0) return -1;
        if (column < fieldCount_) return column;
        const size_t extra = static_cast<size_t>(column - fieldCount_);
        return extra < extraSource_.size() ? extraSource_[extra] : -1;
    }
    // "field" for the first column of a field, "field:2", "field:3" ... for
    // the further ones; the column of a name (-1 when none).
    QString columnName(int column) const;
    int columnOfName(const QString& name) const;
    // The name each entry of a column list gets (the list as setColumns takes it).
    static QStringList entryNames(const QList<GridColumn>& columns);
    // The index of a name in such a list, letter case aside; -1 when absent.
    static int indexOfName(const QStringList& names, const QString& name);

    void setEditable(bool on);
    bool isEditable() const { return editable_; }

    // Grouping (the dataset must be sorted by these fields first; DbGrid does it).
    void setGrouping(const QStringList& fields, const QList<SummaryItem>& groupSummaries, bool groupFooters);
    const QStringList& groupFields() const { return groupFields_; }
    const QList<SummaryItem>& groupSummaries() const { return groupSummaries_; }
    bool groupFootersVisible() const { return groupFooters_; }
    bool isGrouped() const { return !groupFields_.isEmpty(); }
    void setGroupCollapsed(int row, bool collapsed);
    void setAllGroupsCollapsed(bool collapsed);
    const RowMap& rowMap() const { return map_; }
    // The group of a group header/footer row (null for data rows).
    const Group* groupAtRow(int row) const;
    // The rows with every group expanded (exports), or the shown ones.
    RowMap buildRowMap(bool expandAll) const;

    // Row <-> dataset position (-1 for group rows / positions not shown).
    RowKind rowKind(int row) const;
    int positionOfRow(int row) const;
    int rowOfPosition(int position) const;
    int physicalRowOfRow(int row) const;

    // The text a data cell shows (also used by search, filters, exports).
    // (A row in edit shows its edited values.) `column` is a grid column.
    QString cellText(int physicalRow, int column) const;
    QString valueText(const kvo::db::Value& value, int column) const;
    bool isEditedRow(int physicalRow) const;
    // Changes whenever cellText() may read otherwise for the same stored rows
    // (the columns and their descriptors, the format settings); no two
    // models share a number.
    quint64 textsVersion() const;
    QString groupHeaderText(const Group& g) const;
    QString groupFooterText(const Group& g, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QString lastError() const { return lastError_; }

signals:
    // The shown values changed (rows, filter, edits): sums are to be recomputed.
    void contentChanged();
    void editError(const QString& message);

private:
    void rebuild();
    // Maps the descriptors onto the dataset's columns; with `notify`, the
    // further columns are inserted or removed as the views expect (outside
    // a reset).
    void resyncColumns(bool notify = false);
    void emitAllChanged();
    QString boolText(bool value, int column) const;

    kvo::db::DatasetModel* source_;
    QList<GridColumn> entries_;
    QStringList entryNames_;                   // lower-case names of entries_
    std::vector<const GridColumn*> byColumn_;  // per grid column
    std::vector<int> extraSource_;             // dataset column of each further column
    std::vector<int> extraEntry_;              // entry of each further column
    int fieldCount_ = 0;
    bool editable_ = false;
    QStringList groupFields_;
    QList<SummaryItem> groupSummaries_;
    bool groupFooters_ = true;
    QSet<QString> collapsed_;
    RowMap map_;
    mutable std::vector<int> rowOfPos_;  // inverse of map_ (built on demand)
    QString lastError_;
    quint64 textsVersion_ = 0;
};

}  // namespace kvo::grid
