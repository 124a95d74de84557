#pragma once
// DbGrid: the data grid of the screens, over one dataset (kvo::db::Query).
//
//   auto* grid = new kvo::grid::DbGrid(this);
//   grid->setDataset(&dsJudet);
//   GridColumn zona("zona", "Zona", ColumnKind::Lookup);
//   zona.picker = [](const Value& current) -> std::optional<PickedValues> { ... };  // the pick list, modal
//   grid->setColumns({{"judet", "Judet"}, zona, {"discontinued", "Inactiv"}});
//   grid->setInactiveFilter();                      // discontinued = false, switchable off in the filter bar
//   grid->setNavigatorVisible(true);
//   grid->navigator()->setRecordLabelFormat("Inreg.%1  din %2");
//
// Columns are named by their field; a field described twice shows in two
// columns, the second named "<field>:2". Every method below that takes a
// column name takes either.
//
// What it offers:
//  - columns: typed display and editors (GridColumn), hidden and read-only
//    columns, order, widths, captions, the same field in two columns,
//    pick-list cells (fixed items) and lookup cells whose "..." runs a
//    picker; fitColumns() sizes them from the header and a sample of rows
//    (never from every row);
//  - a navigator (button mask, record label) and editing through the
//    dataset: a changed row is posted when the grid leaves it, moving below
//    the last row appends a new one (setAppendAllowed);
//  - filters: named slots combined with AND (FilterSlot), shown in a filter
//    bar where each can be switched off; the inactive slot, the quick-filter
//    slot and the filter row (a text box per column under the captions,
//    case-insensitive prefix match, applied as the operator types). Filters
//    run on the dataset's raw result (its filter predicate): linear in the
//    rows, nothing copied;
//  - sorting by clicking the captions, grouping by fields with group
//    footers, footer and group summaries with display formats;
//  - incremental search (typing in the grid finds the next row whose cell in
//    the current column starts with the typed text);
//  - multi-row selection that remembers the order rows were selected in;
//  - right-click menus on the captions (sort, group, columns, widths,
//    filter row, footer) and on the footer (the column's summary);
//  - layouts saved as bytes and restored (grid_layout.cpp), exports
//    (grid_export.h) and printing with a title (grid_printer.h).
#include "platform/db/query.h"
#include "platform/db/value.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_filter.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QMenu;
class QPrinter;
class QHBoxLayout;

namespace kvo::db {
class DatasetModel;
}


namespace kvo::grid {

class GridModel;
class GridView;
class GridHeader;
class GridFooter;
class GridDelegate;
class DbNavigator;

struct SortField {
    QString field;
    bool descending = false;
    bool operator==(const SortField& o) const { return field == o.field && descending == o.descending; }
};

struct ColumnState {
    QString field;
    int visualIndex = 0;
    int width = 0;
    bool visible = true;
};

class DbGrid : public QWidget {
    Q_OBJECT
public:
    static inline const QString kInactiveSlot = QStringLiteral("discontinued");
    static inline const QString kQuickSlot = QStringLiteral("quick");
    static inline const QString kFilterRowSlot = QStringLiteral("filterRow");

    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataset(kvo::db::Query* query);
    kvo::db::Query* dataset() const { return query_; }
    GridModel* model() const { return model_; }
    GridView* view() const { return view_; }
    GridHeader* header() const;
    DbNavigator* navigator() const { return navigator_; }
    void setNavigatorVisible(bool on);

    // --- columns
    // The designed columns, in this order; fields of the dataset that are
    // not listed are hidden. Without designed columns every field shows.
    // A field listed twice shows in two columns (the second: "<field>:2").
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return designed_; }
    // The descriptor of a column (an Auto one when it was not designed).
    GridColumn column(const QString& name) const;
    // Adds or replaces one descriptor (a new one goes after the others): the
    // column `name` (default: the first column of column.field).
    void setColumn(const GridColumn& column, const QString& name = QString());
    // Caption, read-only and format apply to designed and undesigned fields
    // alike, without changing which columns show.
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setColumnCaption(const QString& field, const QString& caption);
    QString columnCaption(const QString& field) const;
    void setColumnWidth(const QString& field, int width);
    int columnWidth(const QString& field) const;
    void setColumnReadOnly(const QString& field, bool readOnly);
    void setColumnFormat(const QString& field, const QString& displayFormat);
    void moveColumn(const QString& field, int visualIndex);
    int logicalColumn(const QString& name) const;  // -1 when the dataset has no such column
    QString fieldAt(int logicalColumn) const;      // the field the column shows
    QString columnName(int logicalColumn) const;   // "field", or "field:2" for a second column
    QStringList columnNames() const;               // every column, logical order
    QStringList visibleFields() const;  // names of the shown columns, in visual order
    QList<ColumnState> columnStates() const;
    // Applies states by field name; fields not named keep their place after them.
    void applyColumnStates(const QList<ColumnState>& states);
    void fitColumns(int sampleRows = 200);
    void fitColumn(const QString& field, int sampleRows = 200);

    // --- editing
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    void setAppendAllowed(bool on) { appendAllowed_ = on; }
    bool isAppendAllowed() const { return appendAllowed_; }
    // Commits an open cell editor and posts a row in edit/insert; false (with
    // the message shown) when the dataset refused.
    bool postPending();
    // Runs the picker of a Lookup column for the current row, as its "..."
    // button does: on a pick the row goes into edit and takes the picked
    // values (not posted: that happens when the grid leaves the row); a
    // cancelled pick changes nothing. False when cancelled or refused.
    bool runPicker(const QString& name);

    // --- filters
    void setFilterSlot(const QString& name, const QList<FilterCondition>& conditions, bool enabled = true);
    void removeFilterSlot(const QString& name);
    bool hasFilterSlot(const QString& name) const;
    FilterSlot filterSlot(const QString& name) const;
    QList<FilterSlot> filterSlots() const { return slots_; }
    void setFilterSlots(const QList<FilterSlot>& list);
    void setFilterSlotEnabled(const QString& name, bool enabled);
    bool isFilterSlotEnabled(const QString& name) const;
    // Removes every slot and empties the filter row.
    void clearFilters();
    // The slot "discontinued = false" (retired rows hidden until switched off).
    void setInactiveFilter(bool on = true);
    // The quick-filter slot: field LIKE text + "%" (case-insensitive).
    void setQuickFilter(const QString& field, const QString& text);
    // The quick-filter slot alone: the other slots and the filter row are
    // emptied and the rows filtered once (clearFilters() followed by
    // setQuickFilter() filters them twice).
    void setOnlyQuickFilter(const QString& field, const QString& text);
    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const;
    void setFilterRowText(const QString& field, const QString& text);  // applied at once
    QString filterRowText(const QString& field) const;
    QHash<QString, QString> filterRowTexts() const;
    // Applies filter-row typing that is still waiting for its short pause.
    void applyPendingFilter();
    // The text shown in the filter bar ("" when nothing filters).
    QString filterText() const;

    // --- sorting and grouping
    void setSortFields(const QList<SortField>& fields);
    const QList<SortField>& sortFields() const { return sort_; }
    void setGroupFields(const QStringList& fields);
    const QStringList& groupFields() const { return groups_; }
    void setGroupSummaries(const QList<SummaryItem>& items);
    const QList<SummaryItem>& groupSummaries() const { return groupSummaries_; }
    void addGroupSummary(const QString& field, SummaryKind kind = SummaryKind::Sum, const QString& format = QString());
    void setGroupFootersVisible(bool on);
    bool groupFootersVisible() const { return groupFooters_; }

    // --- footer
    void setFooterVisible(bool on);
    bool isFooterVisible() const { return footerVisible_; }
    void setFooterSummaries(const QList<SummaryItem>& items);
    const QList<SummaryItem>& footerSummaries() const { return footerSummaries_; }
    void addFooterSummary(const QString& field, SummaryKind kind = SummaryKind::Sum, const QString& format = QString());
    // The first footer summary of the field over the visible rows.
    kvo::db::Value footerValue(const QString& field) const;
    QString footerText(const QString& field) const;

    // --- selection and search
    void setMultiSelect(bool on);
    bool isMultiSelect() const { return multiSelect_; }
    // Physical rows of the selected data rows, in the order they were selected.
    QList<int> selectedPhysicalRows() const { return selectionOrder_; }
    QList<kvo::db::Value> selectedValues(const QString& field) const;
    void setIncrementalSearch(bool on) { incrementalSearch_ = on; }
    bool isIncrementalSearch() const { return incrementalSearch_; }
    // Moves to the next row (from the current one, wrapping) whose cell of
    // `field` starts with `text` (case-insensitive); false when none does.
    bool searchNext(const QString& field, const QString& text, bool includeCurrent = true);
    // Moves the grid (and the dataset) to a dataset position.
    void setCurrentPosition(int position);
    int currentPosition() const;

    // --- layout (bytes of our own format; see grid_layout.cpp)
    QByteArray saveLayout() const;
    // False ("Style invalid!") when the bytes are not a layout; nothing changes then.
    bool restoreLayout(const QByteArray& bytes);

    // --- printing (grid_printer.cpp)
    // False when the printer cannot be started.
    bool print(QPrinter* printer, const QString& title) const;
    // Writes a PDF; false when the file cannot be written.
    bool printToPdf(const QString& path, const QString& title) const;
    // The print dialog, then the printer; false when cancelled.
    bool printWithDialog(const QString& title);

    // Texts of the summaries for the footer line.
    QString footerTextAt(int logicalColumn) const;

    // The right-click menus of the column captions (sorting, grouping,
    // columns shown, widths, filter row, footer) and of the footer (the
    // column's summary). The caller owns the menu.
    QMenu* headerMenu(int logicalColumn);
    QMenu* footerMenu(int logicalColumn);

signals:
    // The "..." button of a lookup cell without a picker was pressed; the
    // grid's current row is the row of that cell.
    void lookupRequested(const QString& field);
    void filterChanged();
    void currentRowChanged(int position);

private:
    friend class GridDelegate;
    friend class GridView;

    bool isDesigned(const QString& name) const;
    int designedIndex(const QString& name) const;  // -1 when not designed
    bool runPickerAt(int logicalColumn);
    void fitColumnsImpl(int onlyLogical, int sampleRows);
    void updateDescriptor(const GridColumn& column, const QString& name);
    void applyFilter();
    // Gives the dataset the row test of the enabled conditions (a dataset
    // that is open shows its rows again).
    void installRowTest();
    QList<FilterCondition> enabledConditions() const;
    void rebuildFilterBar();
    void applySortAndGroups();
    void syncColumnsAfterReset();
    void applyDesignedColumns();
    void onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onQueryCurrentChanged(int position);
    void onSelectionChanged();
    void onHeaderClicked(int logical);
    void onFilterRowEdited(int logical, const QString& text);
    void rebuildFilterRowSlot();
    void invalidateSummaries();
    void computeSummaries() const;
    void updateSelectionMode();
    int firstVisibleLogical() const;
    QString filterCellText(const kvo::db::Query& q, int physicalRow, int column) const;

    QPointer<kvo::db::Query> query_;
    kvo::db::DatasetModel* datasetModel_ = nullptr;
    GridModel* model_ = nullptr;
    GridView* view_ = nullptr;
    GridFooter* footer_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    DbNavigator* navigator_ = nullptr;
    QWidget* filterBar_ = nullptr;
    QHBoxLayout* filterBarLayout_ = nullptr;
    QStringList filterBarSlots_;  // the slots the bar's boxes show (name, text, on)
    bool filterApplied_ = false;  // the dataset's row test is appliedConditions_
    bool resetBatch_ = false;     // a reset of the model is a batch of section changes
    QList<FilterCondition> appliedConditions_;
    QList<QMetaObject::Connection> queryConnections_;

    QList<GridColumn> designed_;
    QList<GridColumn> extra_;  // settings of fields shown without a designed column
    QStringList appliedFields_;  // column names the header was last arranged for
    QList<ColumnState> lastStates_;
    bool readOnly_ = false;
    bool appendAllowed_ = false;

    QList<FilterSlot> slots_;
    std::shared_ptr<LikeTexts> likeTexts_;  // what LIKE filters match, kept between passes
    QHash<QString, QString> filterRowTexts_;  // lower-case field -> text
    QTimer filterRowTimer_;

    QList<SortField> sort_;
    QStringList groups_;
    QList<SummaryItem> groupSummaries_;
    bool groupFooters_ = true;

    bool footerVisible_ = false;
    QList<SummaryItem> footerSummaries_;
    mutable bool summariesDirty_ = true;
    mutable QList<kvo::db::Value> summaryValues_;

    bool multiSelect_ = false;
    QList<int> selectionOrder_;
    QSet<int> selectedSet_;
    bool incrementalSearch_ = true;
    bool syncing_ = false;
    bool removingRow_ = false;  // the dataset is taking a row out (cancel, delete)
};

}  // namespace kvo::grid
