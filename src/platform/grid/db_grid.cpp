/*
 * Shows one database query as an editable table with sorting, grouping, filters and totals. Rows
 * flow from the query through a dataset model and a grid model into the view, and the user's
 * moves, edits, sorts and filters flow back to the query. Columns, sort fields, groups and filter
 * slots belong to the grid and outlive a dataset: they are applied again by name when one is set
 * or opened. Sorting and filtering are done by the query, from the keys and the row test built
 * here. The flags syncing_, removingRow_ and resetBatch_ keep signals that answer each other from
 * looping or from acting on half-changed state.
 */
#include "platform/grid/db_grid.h"

#include "platform/db/dataset_model.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/display_format.h"
#include "platform/grid/grid_messages.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/db/like_matcher.h"
#include "platform/grid/summaries.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace kvo::grid {

namespace {

// Many sections changed in a row: the filter row is laid out once, at the end.
class SectionBatch {
public:
    // Begin and end are tied to scope, so each return path closes the batch it opened. Batches
    // nest: applyColumnStates opens one while the reset batch from setDataset is still open.
    explicit SectionBatch(GridHeader* header) : header_(header) { header_->beginSectionBatch(); }
    ~SectionBatch() { header_->endSectionBatch(); }
    // A copy would end the batch a second time for a single begin, so copying is ruled out.
    SectionBatch(const SectionBatch&) = delete;
    SectionBatch& operator=(const SectionBatch&) = delete;

private:
    GridHeader* header_;
};

}  // namespace

using kvo::db::DatasetState;
using kvo::db::Query;
using kvo::db::Type;
using kvo::db::Value;

DbGrid::DbGrid(QWidget* parent) : QWidget(parent) {
    // The texts are kept for this grid's own dataset, formatted by its model.
    likeTexts_ = std::make_shared<LikeTexts>([self = QPointer<DbGrid>(this)](const Query& q) -> std::optional<quint64> {
        // The cache is shared with the compiled row test, which the query holds and which may
        // outlive the grid, hence the guarded pointer. Any other query, or a grid without a model,
        // gets no version, since this grid's model formats the texts of its own dataset only.
        if (!self || self->query_.data() != &q || !self->model_) return std::nullopt;
        return self->model_->textsVersion();
    });
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    filterBar_ = new QWidget(this);
    filterBar_->setObjectName(QStringLiteral("filterBar"));
    filterBarLayout_ = new QHBoxLayout(filterBar_);
    filterBarLayout_->setContentsMargins(4, 2, 4, 2);
    filterBar_->hide();

    view_ = new GridView(this);
    delegate_ = new GridDelegate(this);
    view_->setItemDelegate(delegate_);
    // The footer gets its texts through this callback, by logical column, so totals are computed
    // when a text is asked for and not each time the rows change.
    footer_ = new GridFooter(view_, [this](int l) { return footerTextAt(l); }, this);
    footer_->hide();
    navigator_ = new DbNavigator(this);
    navigator_->hide();

    lay->addWidget(view_, 1);
    lay->addWidget(footer_);
    lay->addWidget(filterBar_);
    lay->addWidget(navigator_);

    // Each keystroke in the filter row restarts the timer, so quick typing filters once. Keys at
    // 0, 100 and 200 ms lead to one rebuild at about 350 ms.
    filterRowTimer_.setSingleShot(true);
    filterRowTimer_.setInterval(150);
    connect(&filterRowTimer_, &QTimer::timeout, this, &DbGrid::rebuildFilterRowSlot);
    connect(view_->gridHeader(), &GridHeader::filterTextEdited, this, &DbGrid::onFilterRowEdited);
    connect(view_->gridHeader(), &QHeaderView::sectionClicked, this, &DbGrid::onHeaderClicked);
    view_->gridHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is a child of the grid, so without deleteLater each right click would leave one
    // more menu alive until the grid goes.
    connect(view_->gridHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu* m = headerMenu(view_->gridHeader()->logicalIndexAt(p));
        m->exec(view_->gridHeader()->mapToGlobal(p));
        m->deleteLater();
    });
    footer_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(footer_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The click is in footer coordinates, while the column lookup needs an x measured along
        // the columns, so the point is mapped to the view's viewport first.
        const QPoint inView = view_->viewport()->mapFrom(footer_, p);
        QMenu* m = footerMenu(view_->horizontalHeader()->logicalIndexAt(inView.x()));
        m->exec(footer_->mapToGlobal(p));
        m->deleteLater();
    });
    // What was typed in an open cell editor reaches the row before the navigator acts. Moving and
    // inserting also leave the row, so for those a pending change is posted; with the other
    // buttons it stays pending.
    connect(navigator_, &DbNavigator::aboutToAct, this, [this](DbNavigator::Button b) {
        view_->commitEditor();
        if (b & (DbNavigator::Navigation | DbNavigator::Insert)) postPending();
    });
    updateSelectionMode();
}

// The query can outlive the grid. QObject would cut these connections only in its own destructor,
// after the members the handlers use are already gone, so they are cut here.
DbGrid::~DbGrid() {
    for (const auto& c : queryConnections_) disconnect(c);
}

GridHeader* DbGrid::header() const { return view_->gridHeader(); }

void DbGrid::setNavigatorVisible(bool on) { navigator_->setVisible(on); }

// ------------------------------------------------------------------ dataset

void DbGrid::setDataset(Query* query) {
    // Teardown runs from the outside in: signals of the old query are cut, the view lets go of the
    // model, then model_ is deleted before the datasetModel_ it was built on. The same path runs
    // with a null query when the dataset is destroyed.
    for (const auto& c : queryConnections_) disconnect(c);
    queryConnections_.clear();
    if (resetBatch_) {  // a reset that never ended (its model goes now)
        resetBatch_ = false;
        header()->endSectionBatch();
    }
    view_->setModel(nullptr);
    delete model_;
    delete datasetModel_;
    model_ = nullptr;
    datasetModel_ = nullptr;
    query_ = query;
    likeTexts_->clear();
    // Only what was derived from the old dataset is forgotten here. Filter slots, filter-row
    // texts, sort fields, groups and column descriptions stay and are applied to the new one.
    // Clearing filterApplied_ records that the new query has no row test from this grid yet.
    filterApplied_ = false;
    appliedFields_.clear();
    lastStates_.clear();
    selectionOrder_.clear();
    selectedSet_.clear();
    navigator_->setDataset(query);
    if (!query) return;

    datasetModel_ = new kvo::db::DatasetModel(query, this);
    model_ = new GridModel(datasetModel_, this);
    model_->setColumns(designed_ + extra_);
    model_->setEditable(!readOnly_);
    view_->setModel(model_);

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DbGrid::onViewCurrentChanged);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // Deselected ranges are handled before selected ones. A move between two cells of
                // one row reports that row in both, and it must end up selected.
                for (const QItemSelectionRange& r : deselected)
                    for (int row = r.top(); row <= r.bottom(); ++row) selectedSet_.remove(model_->physicalRowOfRow(row));
                if (!deselected.isEmpty())
                    selectionOrder_.removeIf([this](int p) { return !selectedSet_.contains(p); });
                // The set answers whether a row is selected and the list keeps the order of
                // picking. Picking physical rows 7, 3 and 5 and then dropping 3 leaves 7, 5. A
                // view row with no physical row behind it (phys < 0) is skipped, and a row
                // reported by several ranges is added once.
                for (const QItemSelectionRange& r : selected) {
                    for (int row = r.top(); row <= r.bottom(); ++row) {
                        const int phys = model_->physicalRowOfRow(row);
                        if (phys < 0 || selectedSet_.contains(phys)) continue;
                        selectedSet_.insert(phys);
                        selectionOrder_.append(phys);
                    }
                }
            });
    // A reset (new rows, perhaps new columns) and the columns arranged after
    // it are one batch of section changes: the header is measured and the
    // filter row laid out once, for the final columns.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // A model without columns has nothing to remember. Skipping it keeps the last real
        // arrangement, so closing a dataset and opening it again can bring the user's columns
        // back.
        if (model_->columnCount() > 0) lastStates_ = columnStates();
        // The flag pairs one begin with one end even if a second reset is announced before the
        // first has finished.
        if (!resetBatch_) {
            header()->beginSectionBatch();
            resetBatch_ = true;
        }
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The selection model empties itself on a reset without emitting selectionChanged, so the
        // handler above is not called and the grid's own list and set must be emptied here.
        selectionOrder_.clear();
        selectedSet_.clear();
        // The columns are arranged while the batch is still open, so the header is laid out for
        // their final places. The current cell, which the reset cleared, is set last because it
        // needs a visible column.
        syncColumnsAfterReset();
        if (resetBatch_) {
            resetBatch_ = false;
            header()->endSectionBatch();
        }
        invalidateSummaries();
        if (query_ && query_->isActive()) onQueryCurrentChanged(query_->currentPosition());
    });
    connect(model_, &GridModel::contentChanged, this, &DbGrid::invalidateSummaries);
    connect(model_, &GridModel::editError, this,
            [this](const QString& message) { showGridMessage(this, GridMessage::Error, message); });

    queryConnections_ << connect(query, &Query::opened, this, [this] {
        // The dataset keeps its row test when it is opened again (the test
        // finds its columns in each new result) and has just applied it: it is
        // compiled and applied again only when the filter changed meanwhile.
        if (filterApplied_ && enabledConditions() == appliedConditions_) {
            // Only compiling and applying the test is spared. The rows are new, so the totals are
            // still marked stale and listeners are still told.
            rebuildFilterBar();
            invalidateSummaries();
            emit filterChanged();
        } else {
            applyFilter();
        }
        applySortAndGroups();
    });
    queryConnections_ << connect(query, &Query::currentChanged, this, &DbGrid::onQueryCurrentChanged);
    // While a row goes away (a cancelled new row, a delete) the view moves its
    // current cell; that move must not post or move the dataset.
    queryConnections_ << connect(query, &Query::rowAboutToBeRemoved, this, [this](int) { removingRow_ = true; });
    queryConnections_ << connect(query, &Query::rowRemoved, this, [this](int) { removingRow_ = false; });
    // A dataset destroyed before the grid (a screen's member query goes
    // before its child widgets): the grid lets go of it.
    queryConnections_ << connect(query, &QObject::destroyed, this, [this] { setDataset(nullptr); });

    // A dataset not open yet takes its row test now, when setting it shows
    // no rows: its first open then shows the rows once (one reset of the
    // model, not a second one for a row test given just after it).
    if (!query->isActive()) installRowTest();

    // A query that is already open will not emit opened for this result, so the same work is done
    // here. Columns come first, then the filter and the sort, and the current cell last, when the
    // rows are in their final order.
    if (query->isActive()) {
        syncColumnsAfterReset();
        applyFilter();
        applySortAndGroups();
        onQueryCurrentChanged(query->currentPosition());
    }
}

// ------------------------------------------------------------------ columns

int DbGrid::logicalColumn(const QString& name) const {
    // Three column numbers are in use: the logical one (model and header), the source one (the
    // field's index in the query, from sourceColumn) and the visual one (the place on screen, from
    // the header). This gives the logical one, or -1 while the dataset is closed, and callers test
    // for that before they touch the header.
    return query_ && query_->isActive() && model_ ? model_->columnOfName(name) : -1;
}

// Gives the query's field name, while columnName gives the name of the grid column. They can
// differ because one field may be shown in two columns: sorting, filtering and totals go by field,
// hiding and fitting by column name.
QString DbGrid::fieldAt(int logicalColumn) const {
    if (!query_ || !query_->isActive() || !model_) return QString();
    const int src = model_->sourceColumn(logicalColumn);
    if (src < 0 || src >= query_->fieldCount()) return QString();
    return query_->columnInfo(src).name;
}

QString DbGrid::columnName(int logicalColumn) const {
    if (!query_ || !query_->isActive() || !model_) return QString();
    return model_->columnName(logicalColumn);
}

QStringList DbGrid::columnNames() const {
    QStringList out;
    const int n = model_ && query_ && query_->isActive() ? model_->columnCount() : 0;
    for (int l = 0; l < n; ++l) out << model_->columnName(l);
    return out;
}

// Walks the header in screen order, so the result is the leftmost visible column even after
// columns were moved; -1 when none is visible.
int DbGrid::firstVisibleLogical() const {
    QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) return l;
    }
    return -1;
}

void DbGrid::setColumns(const QList<GridColumn>& columns) {
    designed_ = columns;
    // A field that is designed now drops its separate settings, so it is not described twice in
    // the list given to the model.
    extra_.removeIf([this](const GridColumn& e) { return isDesigned(e.field); });
    if (model_) {
        model_->setColumns(designed_ + extra_);
        if (model_->columnCount() > 0) {
            applyDesignedColumns();
            // Noting these names tells the next reset that the design was already laid out for
            // them. With the same fields it then restores the user's arrangement instead of laying
            // out the design again.
            appliedFields_ = columnNames();
        }
    }
}

int DbGrid::designedIndex(const QString& name) const {
    return GridModel::indexOfName(GridModel::entryNames(designed_), name);
}

// Returns a copy that starts from the designed entry, else from the separate settings, else from a
// blank column. Visibility and width are then overwritten with what the header shows: a column
// designed 80 wide and dragged to 120 comes back as 120, so changing its caption does not undo the
// drag.
GridColumn DbGrid::column(const QString& name) const {
    const int d = designedIndex(name);
    GridColumn out(name);
    if (d >= 0) {
        out = designed_[d];
    } else {
        for (const GridColumn& c : extra_)
            if (c.field.compare(name, Qt::CaseInsensitive) == 0) out = c;
    }
    const int l = logicalColumn(name);
    if (l >= 0) {
        out.visible = !view_->horizontalHeader()->isSectionHidden(l);
        out.width = view_->horizontalHeader()->sectionSize(l);
    }
    return out;
}

// Replaces the designed column called name, or appends a new one when there is none. With an empty
// name the column's own field is the key.
void DbGrid::setColumn(const GridColumn& column, const QString& name) {
    const QString key = name.isEmpty() ? column.field : name;
    const int d = designedIndex(key);
    const bool found = d >= 0;
    if (found) {
        designed_[d] = column;
    } else {
        designed_.append(column);
        // The field's settings made before it was designed are replaced.
        if (designedIndex(column.field) == designed_.size() - 1)
            extra_.removeIf([&](const GridColumn& e) { return e.field.compare(column.field, Qt::CaseInsensitive) == 0; });
    }
    if (!model_) return;
    // The appended entry is the last one, and its name is read back from entryNames because a
    // second column of the same field needs a name other than the field's.
    const QString newName = found ? key : GridModel::entryNames(designed_).constLast();
    model_->updateColumn(column, newName);
    const int l = logicalColumn(newName);
    if (l < 0) return;
    QHeaderView* h = view_->horizontalHeader();
    // Undesigned columns, though hidden, still take places in the header, so a new designed column
    // is moved behind them all to end up after the earlier designed ones.
    if (!found && designed_.size() > 1) h->moveSection(h->visualIndex(l), h->count() - 1);
    if (designed_.size() == 1 && !found) {
        // The first designed column: the other fields are no longer shown.
        applyDesignedColumns();
        return;
    }
    h->setSectionHidden(l, !column.visible);
    if (column.width > 0) h->resizeSection(l, column.width);
}

// With no designed columns only the header changes, and the column states carry that over a reset.
// As soon as some exist, an undesigned field is added to them here, because applyDesignedColumns
// hides each column the design does not name.
void DbGrid::setColumnVisible(const QString& field, bool visible) {
    const int d = designedIndex(field);
    if (d >= 0) {
        designed_[d].visible = visible;
    } else if (!designed_.isEmpty()) {
        GridColumn c(field);
        c.visible = visible;
        designed_.append(c);
        if (model_) model_->updateColumn(c);
    }
    const int l = logicalColumn(field);
    if (l >= 0) view_->horizontalHeader()->setSectionHidden(l, !visible);
    if (footer_) footer_->update();
}

bool DbGrid::isColumnVisible(const QString& field) const {
    const int l = logicalColumn(field);
    return l >= 0 && !view_->horizontalHeader()->isSectionHidden(l);
}

bool DbGrid::isDesigned(const QString& name) const { return designedIndex(name) >= 0; }

// Decides where changed settings are kept. Passing an undesigned field to setColumn would append
// it to designed_, and the first entry there hides the other fields; a new caption must not do
// that.
void DbGrid::updateDescriptor(const GridColumn& column, const QString& name) {
    if (isDesigned(name)) {
        setColumn(column, name);
        return;
    }
    // A field shown without a designed column: its settings do not change
    // which columns show.
    extra_.removeIf([&](const GridColumn& e) { return e.field.compare(column.field, Qt::CaseInsensitive) == 0; });
    extra_.append(column);
    if (model_) model_->updateColumn(column);
}

// Reads the whole description, changes one setting and writes it back, so the other settings of
// the column survive. The read-only flag and the display format below work the same way.
void DbGrid::setColumnCaption(const QString& field, const QString& caption) {
    GridColumn c = column(field);
    c.caption = caption;
    updateDescriptor(c, field);
}

// While the column is shown the model's header text is returned, so the caller gets what the user
// sees; otherwise only the stored caption is known.
QString DbGrid::columnCaption(const QString& field) const {
    const int l = logicalColumn(field);
    if (l >= 0 && model_) return model_->headerData(l, Qt::Horizontal).toString();
    return column(field).caption;
}

void DbGrid::setColumnWidth(const QString& field, int width) {
    const int d = designedIndex(field);
    if (d >= 0) designed_[d].width = width;
    const int l = logicalColumn(field);
    if (l >= 0) view_->horizontalHeader()->resizeSection(l, width);
}

int DbGrid::columnWidth(const QString& field) const {
    const int l = logicalColumn(field);
    return l >= 0 ? view_->horizontalHeader()->sectionSize(l) : 0;
}

void DbGrid::setColumnReadOnly(const QString& field, bool readOnly) {
    GridColumn c = column(field);
    c.readOnly = readOnly;
    updateDescriptor(c, field);
}

void DbGrid::setColumnFormat(const QString& field, const QString& displayFormat) {
    GridColumn c = column(field);
    c.displayFormat = displayFormat;
    updateDescriptor(c, field);
    invalidateSummaries();
}

void DbGrid::moveColumn(const QString& field, int visualIndex) {
    const int l = logicalColumn(field);
    if (l < 0) return;
    QHeaderView* h = view_->horizontalHeader();
    // Out-of-range places go to the nearest end: with five columns, 9 becomes 4 and -3 becomes 0.
    // A found column means the count is at least 1, so the clamp has a proper range.
    h->moveSection(h->visualIndex(l), std::clamp(visualIndex, 0, h->count() - 1));
}

QStringList DbGrid::visibleFields() const {
    QStringList out;
    QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) out << columnName(l);
    }
    return out;
}

// The result is in screen order, with hidden columns included. Their width is 0, because the
// header reports that size for a hidden section.
QList<ColumnState> DbGrid::columnStates() const {
    QList<ColumnState> out;
    QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        // While the dataset closes, its columns are still those last applied.
        const QString field = columnName(l).isEmpty() ? appliedFields_.value(l) : columnName(l);
        out.append({field, v, h->sectionSize(l), !h->isSectionHidden(l)});
    }
    return out;
}

void DbGrid::applyColumnStates(const QList<ColumnState>& states) {
    if (!model_ || model_->columnCount() == 0) return;
    QList<ColumnState> sorted = states;
    // Columns are placed from left to right, and each comes from its target place or further
    // right, so those already placed do not shift. Missing fields leave no gap: for states A, B, C
    // without B, A goes to 0 and C to 1. Columns without a state end up behind.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ColumnState& a, const ColumnState& b) { return a.visualIndex < b.visualIndex; });
    QHeaderView* h = view_->horizontalHeader();
    const QStringList designedNames = GridModel::entryNames(designed_);
    int visual = 0;
    const SectionBatch batch(header());
    for (const ColumnState& s : sorted) {
        const int l = logicalColumn(s.field);
        if (l < 0) continue;  // the dataset no longer has this field
        h->moveSection(h->visualIndex(l), visual++);
        h->setSectionHidden(l, !s.visible);
        // A hidden section was saved with width 0. Applying that would leave the column without
        // width once it is shown again, so only real widths are set.
        if (s.width > 0) h->resizeSection(l, s.width);
        const int d = GridModel::indexOfName(designedNames, s.field);
        // Visibility and width go back into the design, so later reads and layouts agree with the
        // screen. The order is not written back; it lives in the header alone.
        if (d >= 0) {
            designed_[d].visible = s.visible;
            designed_[d].width = s.width;
        }
    }
    footer_->update();
}

// Lays the header out from the design: designed columns first, in their order, and the rest
// hidden. An empty design means every column is shown. The model must exist, which the callers see
// to.
void DbGrid::applyDesignedColumns() {
    QHeaderView* h = view_->horizontalHeader();
    const int n = model_->columnCount();
    if (designed_.isEmpty()) {
        const SectionBatch batch(header());
        for (int l = 0; l < n; ++l) h->setSectionHidden(l, false);
        return;
    }
    QSet<int> placed;
    int visual = 0;
    const QStringList names = GridModel::entryNames(designed_);
    const SectionBatch batch(header());
    for (int i = 0; i < designed_.size(); ++i) {
        const GridColumn& c = designed_[i];
        const int l = logicalColumn(names[i]);
        // Two entries can lead to the same logical column. The first one places it; handling it
        // again would move it and use up a second place.
        if (l < 0 || placed.contains(l)) continue;
        placed.insert(l);
        h->moveSection(h->visualIndex(l), visual++);
        h->setSectionHidden(l, !c.visible);
        if (c.width > 0) h->resizeSection(l, c.width);
    }
    for (int l = 0; l < n; ++l)
        if (!placed.contains(l)) h->setSectionHidden(l, true);
}

// Chooses between the user's arrangement and the design. The same fields as last time, with a
// matching snapshot, bring back the user's order, widths and visibility; a changed field list gets
// the design. Reopening id, name keeps a dragged column in place, while reopening with id, name,
// price lays out the design. With the same fields but no matching snapshot nothing is moved.
void DbGrid::syncColumnsAfterReset() {
    if (!query_ || !query_->isActive() || model_->columnCount() == 0) return;
    const QStringList fields = columnNames();
    QStringList stateFields;
    for (const ColumnState& s : lastStates_) stateFields << s.field;
    // appliedFields_ and fields are both in logical order and compare as lists. The snapshot is in
    // screen order, so its names are compared as sets; otherwise a single moved column would count
    // as a different result.
    if (!lastStates_.isEmpty() && appliedFields_ == fields && QSet<QString>(stateFields.begin(), stateFields.end()) ==
                                                                 QSet<QString>(fields.begin(), fields.end())) {
        applyColumnStates(lastStates_);
    } else if (appliedFields_ != fields) {
        applyDesignedColumns();
        // Filter-row texts go back into their boxes (the columns may be new).
        for (auto it = filterRowTexts_.constBegin(); it != filterRowTexts_.constEnd(); ++it) {
            const int l = logicalColumn(it.key());
            if (l >= 0) header()->setFilterText(l, it.value());
        }
    }
    appliedFields_ = fields;
    header()->updateFilterEditors();
}

void DbGrid::fitColumns(int sampleRows) { fitColumnsImpl(-1, sampleRows); }

void DbGrid::fitColumn(const QString& field, int sampleRows) {
    const int l = logicalColumn(field);
    if (l >= 0) fitColumnsImpl(l, sampleRows);
}

// Fits column only, or each visible column when only is negative. Measuring every row would be
// slow on a large result, so a sample is used: the first sampleRows rows plus those on screen.
// With sampleRows 100 and rows 2000 to 2030 in view, rows 0 to 99 and 2000 to 2030 are measured.
void DbGrid::fitColumnsImpl(int only, int sampleRows) {
    if (!model_) return;
    QHeaderView* h = view_->horizontalHeader();
    const QFontMetrics fm(view_->font());
    const QFontMetrics hfm(h->font());
    const int rows = model_->rowCount();
    QList<int> sample;
    for (int r = 0; r < std::min(rows, sampleRows); ++r) sample << r;
    const int top = view_->rowAt(0);
    const int bottom = view_->rowAt(view_->viewport()->height() - 1);
    // rowAt gives -1 for the bottom edge when the rows end above it. The range then runs to the
    // last row, or to 50 rows below the top one if that comes first. Rows under sampleRows are
    // already in the sample.
    if (top >= 0)
        for (int r = top; r <= (bottom < 0 ? std::min(rows - 1, top + 50) : bottom); ++r)
            if (r >= sampleRows) sample << r;
    for (int l = 0; l < h->count(); ++l) {
        if (h->isSectionHidden(l) || (only >= 0 && l != only)) continue;
        // The header text gets 24 extra pixels and a cell text 12, and the widest wins, up to 600.
        // A header of 40 and a widest cell of 80 give max(64, 92) = 92.
        int w = hfm.horizontalAdvance(model_->headerData(l, Qt::Horizontal).toString()) + 24;
        const bool isBool = model_->effectiveKind(l) == ColumnKind::Boolean;
        for (int r : sample) {
            if (model_->rowKind(r) != RowKind::Data) continue;
            // A Boolean column needs no text measured: one data row is enough to ask for at least
            // 28 pixels, and the remaining rows are skipped.
            if (isBool) {
                w = std::max(w, 28);
                break;
            }
            w = std::max(w, fm.horizontalAdvance(model_->index(r, l).data().toString()) + 12);
        }
        h->resizeSection(l, std::min(w, 600));
    }
}

// ------------------------------------------------------------------ editing

void DbGrid::setReadOnly(bool on) {
    readOnly_ = on;
    if (model_) model_->setEditable(!on);
    updateSelectionMode();
}

// True means the row may be left: nothing was pending, or the post went through. False means the
// caller must stay on the row. The editor is committed before the state is read, so a value just
// typed is part of the post. An Abort stops without a message, a database error is shown.
bool DbGrid::postPending() {
    view_->commitEditor();
    if (!query_ || !query_->isActive()) return true;
    const DatasetState st = query_->state();
    if (st != DatasetState::Edit && st != DatasetState::Insert) return true;
    try {
        query_->post();
    } catch (const kvo::db::Abort&) {
        return false;
    } catch (const kvo::db::DbError& e) {
        showGridMessage(this, GridMessage::Error, e.message());
        return false;
    }
    return true;
}

bool DbGrid::runPicker(const QString& name) { return runPickerAt(logicalColumn(name)); }

bool DbGrid::runPickerAt(int logical) {
    if (!model_ || !query_ || !query_->isActive() || readOnly_) return false;
    const GridColumn* desc = model_->columnDescriptor(logical);
    const int src = model_->sourceColumn(logical);
    if (!desc || !desc->picker || desc->readOnly || src < 0 || query_->isReadOnly() || query_->isEmpty()) return false;
    if (query_->fieldByIndex(src).isReadOnly()) return false;
    // The open editor is committed first, so the picker starts from the value the user sees in the
    // cell.
    view_->commitEditor();
    const int pos = query_->currentPosition();
    if (pos < 0) return false;
    // The picker may show a window that changes the grid: keep a copy.
    const Picker picker = desc->picker;
    const std::optional<PickedValues> picked = picker(query_->valueAt(query_->physicalRow(pos), src));
    // The dataset may have been closed or replaced while the picker was open, so it is checked
    // again before anything is written.
    if (!picked || !query_ || !query_->isActive()) return false;
    try {
        // The picked values belong to the row the picker was opened on, so the dataset goes back
        // there if it moved meanwhile. Positions count from 0 and record numbers from 1: position
        // 4 is record 5. Only a browsing row is switched to edit, as an edit or insert is already
        // under way. The row is not posted here.
        if (query_->currentPosition() != pos) query_->setRecNo(pos + 1);
        if (query_->state() == DatasetState::Browse) query_->edit();
        query_->fieldByIndex(src).setValue(picked->key);
        for (const auto& other : picked->others) query_->field(other.first).setValue(other.second);
    } catch (const kvo::db::Abort&) {
        return false;
    } catch (const kvo::db::DbError& e) {
        showGridMessage(this, GridMessage::Error, e.message());
        return false;
    }
    invalidateSummaries();
    return true;
}

// ------------------------------------------------------------------ current row and selection

void DbGrid::onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Moves the dataset after the user moved in the view. With syncing_ set the move came from the
    // grid itself and must not be sent back.
    if (syncing_ || removingRow_ || !query_ || !query_->isActive() || !current.isValid()) return;
    // A view row that stands for no dataset row has a negative position; the dataset then stays
    // where it is. A move between cells of the same row ends here too.
    const int pos = model_->positionOfRow(current.row());
    if (pos < 0 || query_->currentPosition() == pos) return;
    const DatasetState st = query_->state();
    if (st == DatasetState::Edit || st == DatasetState::Insert) {
        // If the pending row cannot be posted the user must stay on it, so the view goes back to
        // the previous cell. syncing_ keeps that step back from being handled as a new move.
        if (!postPending()) {
            syncing_ = true;
            if (previous.isValid()) view_->selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
            syncing_ = false;
            return;
        }
    }
    // setRecNo makes the query report its new row. With syncing_ set, onQueryCurrentChanged
    // ignores that report, so currentRowChanged is emitted once, below. The error path has to
    // clear the flag as well, or the grid would stop following both sides.
    syncing_ = true;
    try {
        query_->setRecNo(pos + 1);
    } catch (const kvo::db::DbError& e) {
        syncing_ = false;
        showGridMessage(this, GridMessage::Error, e.message());
        return;
    }
    syncing_ = false;
    emit currentRowChanged(pos);
}

// The opposite direction: the view follows the dataset. The current column is kept, and when there
// is no current cell yet the leftmost visible column is taken. A cell already on the right row
// ends the call without a signal.
void DbGrid::onQueryCurrentChanged(int position) {
    if (syncing_ || !model_) return;
    const int row = model_->rowOfPosition(position);
    if (row < 0) return;
    const QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cur.row() == row) return;
    int col = cur.isValid() ? cur.column() : firstVisibleLogical();
    if (col < 0) return;
    syncing_ = true;
    const QModelIndex idx = model_->index(row, col);
    // With multiple selection the current cell moves without touching the selection, so a move of
    // the dataset does not drop the rows the user picked. Otherwise setting the current cell also
    // selects it.
    if (multiSelect_)
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    else
        view_->setCurrentIndex(idx);
    view_->scrollTo(idx);
    syncing_ = false;
    emit currentRowChanged(position);
}

void DbGrid::setCurrentPosition(int position) {
    if (!query_ || !query_->isActive() || position < 0 || position >= query_->recordCount()) return;
    if (query_->currentPosition() != position) {
        if (!postPending()) return;
        query_->setRecNo(position + 1);
    }
    // Called even when the dataset did not have to move, because the view may stand on another row
    // or on none. If the query's own signal has already moved the view, the row check there makes
    // this call do nothing.
    onQueryCurrentChanged(position);
}

int DbGrid::currentPosition() const { return query_ && query_->isActive() ? query_->currentPosition() : -1; }

void DbGrid::setMultiSelect(bool on) {
    multiSelect_ = on;
    updateSelectionMode();
}

void DbGrid::updateSelectionMode() {
    if (multiSelect_) {
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else if (readOnly_) {
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
    } else {
        view_->setSelectionBehavior(QAbstractItemView::SelectItems);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
    }
}

QList<Value> DbGrid::selectedValues(const QString& field) const {
    QList<Value> out;
    const int col = model_ ? model_->sourceColumn(logicalColumn(field)) : -1;
    if (col < 0) return out;
    // Values come in the order the rows were picked, not in screen order. Physical row numbers are
    // used because they do not depend on where a row is now shown.
    for (int phys : selectionOrder_) out << query_->valueAt(phys, col);
    return out;
}

bool DbGrid::searchNext(const QString& field, const QString& text, bool includeCurrent) {
    const int shown = logicalColumn(field);
    const int col = model_ ? model_->sourceColumn(shown) : -1;
    if (col < 0 || text.isEmpty()) return false;
    const int n = query_->recordCount();
    if (n == 0) return false;
    // The search runs once around the dataset. With 5 rows, position 3 current and includeCurrent
    // false, it tries 4, 0, 1, 2 and then 3, so the current row comes last. The modulo also takes
    // care of a start just past the last row.
    int start = std::max(0, query_->currentPosition());
    if (!includeCurrent) ++start;
    // Text fields are matched directly on the raw cell, without formatting each one. A % or _ in
    // the text would act as a wildcard there (a_b would also find axb), so such texts, like
    // numbers and dates, are compared with the start of the displayed text.
    const bool raw = query_->fieldType(col) == Type::String && !text.contains(QLatin1Char('%')) &&
                     !text.contains(QLatin1Char('_'));
    const kvo::db::LikeMatcher prefix(text + QLatin1Char('%'));
    for (int i = 0; i < n; ++i) {
        const int pos = (start + i) % n;
        const int phys = query_->physicalRow(pos);
        bool match;
        if (raw) {
            const kvo::db::RawCell c = query_->rawValue(phys, col);
            match = !c.isNull && prefix.matches(c.data, c.length);
        } else {
            match = model_->cellText(phys, shown).startsWith(text, Qt::CaseInsensitive);
        }
        if (match) {
            setCurrentPosition(pos);
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------ sorting and grouping

void DbGrid::onHeaderClicked(int logical) {
    // A click sorts by this column alone and flips the direction if it was already sorted; Shift
    // keeps the other fields. With a and b ascending, a click on b gives b descending, Shift and
    // click gives a ascending, b descending, and Shift and click on c appends c ascending.
    const QString field = fieldAt(logical);
    if (field.isEmpty()) return;
    QList<SortField> s = sort_;
    int at = -1;
    for (int i = 0; i < s.size(); ++i)
        if (s[i].field.compare(field, Qt::CaseInsensitive) == 0) at = i;
    const bool add = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (at >= 0) {
        s[at].descending = !s[at].descending;
        if (!add) s = {s[at]};
    } else if (add) {
        s.append({field, false});
    } else {
        s = {{field, false}};
    }
    setSortFields(s);
}

void DbGrid::setSortFields(const QList<SortField>& fields) {
    // Sorting can move the row being edited, so it is posted first. If that fails, the old sort
    // stays in force; setGroupFields follows the same rule.
    if (!postPending()) return;
    sort_ = fields;
    applySortAndGroups();
}

void DbGrid::setGroupFields(const QStringList& fields) {
    if (!postPending()) return;
    groups_ = fields;
    applySortAndGroups();
}

void DbGrid::setGroupSummaries(const QList<SummaryItem>& items) {
    groupSummaries_ = items;
    applySortAndGroups();
}

void DbGrid::addGroupSummary(const QString& field, SummaryKind kind, const QString& format) {
    groupSummaries_.append({field, kind, format});
    applySortAndGroups();
}

void DbGrid::setGroupFootersVisible(bool on) {
    groupFooters_ = on;
    applySortAndGroups();
}

void DbGrid::applySortAndGroups() {
    QHeaderView* h = view_->horizontalHeader();
    if (!query_ || !query_->isActive()) {
        // Without an open dataset there are no columns to turn into keys. The model still learns
        // the grouping, and the opened handler runs this method again to set the sort.
        if (model_) model_->setGrouping(groups_, groupSummaries_, groupFooters_);
        return;
    }
    QList<kvo::db::SortKey> keys;
    QSet<int> used;
    // Group fields become the leading sort keys, since the rows of a group must lie next to each
    // other. A group takes its direction from sort_ if it is listed there. Groups {city} with sort
    // {name ascending, city descending} give the keys city descending, name ascending. A column is
    // used once.
    for (const QString& g : groups_) {
        const int c = logicalColumn(g);
        if (c < 0 || used.contains(c)) continue;
        bool desc = false;
        for (const SortField& s : sort_)
            if (s.field.compare(g, Qt::CaseInsensitive) == 0) desc = s.descending;
        keys.append(kvo::db::SortKey{c, desc});
        used.insert(c);
    }
    for (const SortField& s : sort_) {
        const int c = logicalColumn(s.field);
        if (c < 0 || used.contains(c)) continue;
        keys.append(kvo::db::SortKey{c, s.descending});
        used.insert(c);
    }
    // The query is given an order only when it differs, so a change of group totals or group
    // footers alone does not sort the rows again.
    const QList<kvo::db::SortKey>& cur = query_->sortOrder();
    bool same = cur.size() == keys.size();
    for (int i = 0; same && i < keys.size(); ++i)
        same = cur[i].column == keys[i].column && cur[i].descending == keys[i].descending;
    if (!same) query_->setSortOrder(keys);
    model_->setGrouping(groups_, groupSummaries_, groupFooters_);
    // The header has one arrow, and it shows the first field the user sorted by, even when group
    // fields come before it in the keys.
    if (!sort_.isEmpty() && logicalColumn(sort_.first().field) >= 0) {
        h->setSortIndicatorShown(true);
        h->setSortIndicator(logicalColumn(sort_.first().field),
                            sort_.first().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        h->setSortIndicatorShown(false);
    }
}

// ------------------------------------------------------------------ filters

void DbGrid::setFilterSlot(const QString& name, const QList<FilterCondition>& conditions, bool enabled) {
    // Slots are known by name. A known one is replaced in place, so its box keeps its position in
    // the filter bar, and a new one goes to the end. A row has to meet the conditions of all
    // enabled slots.
    for (FilterSlot& s : slots_) {
        if (s.name == name) {
            s.conditions = conditions;
            s.enabled = enabled;
            applyFilter();
            return;
        }
    }
    slots_.append({name, conditions, enabled});
    applyFilter();
}

void DbGrid::setFilterSlots(const QList<FilterSlot>& list) {
    slots_ = list;
    applyFilter();
}

void DbGrid::removeFilterSlot(const QString& name) {
    // Nothing is filtered again when there was no such slot. rebuildFilterRowSlot relies on this,
    // as it calls here each time the filter row holds no usable text.
    const auto n = slots_.removeIf([&](const FilterSlot& s) { return s.name == name; });
    if (n > 0) applyFilter();
}

bool DbGrid::hasFilterSlot(const QString& name) const {
    for (const FilterSlot& s : slots_)
        if (s.name == name) return true;
    return false;
}

FilterSlot DbGrid::filterSlot(const QString& name) const {
    for (const FilterSlot& s : slots_)
        if (s.name == name) return s;
    return FilterSlot{};
}

void DbGrid::setFilterSlotEnabled(const QString& name, bool enabled) {
    for (FilterSlot& s : slots_) {
        // A slot already in the wanted state is left alone, which spares a new row test and a
        // rebuilt filter bar.
        if (s.name == name && s.enabled != enabled) {
            s.enabled = enabled;
            applyFilter();
            return;
        }
    }
}

bool DbGrid::isFilterSlotEnabled(const QString& name) const {
    for (const FilterSlot& s : slots_)
        if (s.name == name) return s.enabled;
    return false;
}

void DbGrid::clearFilters() {
    // A text still waiting for the timer would put the filter-row slot back a moment later, so the
    // timer is stopped before the texts are cleared.
    filterRowTimer_.stop();
    slots_.clear();
    filterRowTexts_.clear();
    header()->clearFilterTexts();
    applyFilter();
}

void DbGrid::setInactiveFilter(bool on) {
    if (on)
        setFilterSlot(kInactiveSlot, {{QStringLiteral("discontinued"), FilterOp::Equal, Value(false)}});
    else
        removeFilterSlot(kInactiveSlot);
}

void DbGrid::setQuickFilter(const QString& field, const QString& text) {
    setFilterSlot(kQuickSlot, {{field, FilterOp::Like, Value(text + QLatin1Char('%'))}});
}

void DbGrid::setOnlyQuickFilter(const QString& field, const QString& text) {
    // The slots are changed directly and applied once. Going through clearFilters and
    // setQuickFilter would run the rows through two tests and show the unfiltered rows in between.
    filterRowTimer_.stop();
    filterRowTexts_.clear();
    header()->clearFilterTexts();
    slots_.clear();
    slots_.append({kQuickSlot, {{field, FilterOp::Like, Value(text + QLatin1Char('%'))}}, true});
    applyFilter();
}

void DbGrid::setFilterRowVisible(bool on) { header()->setFilterRowVisible(on); }

bool DbGrid::isFilterRowVisible() const { return header()->isFilterRowVisible(); }

void DbGrid::onFilterRowEdited(int logical, const QString& text) {
    const QString field = fieldAt(logical);
    if (field.isEmpty()) return;
    // Texts are keyed by the lower-case field name, so lookups ignore case and two columns of one
    // field share a text. An emptied box leaves an empty entry, which the rebuild skips.
    filterRowTexts_.insert(field.toLower(), text);
    filterRowTimer_.start();
}

void DbGrid::setFilterRowText(const QString& field, const QString& text) {
    // The text is kept even when the dataset has no such column now; syncColumnsAfterReset writes
    // it into the box when the column appears. Unlike typing, this filters at once, without the
    // timer.
    filterRowTexts_.insert(field.toLower(), text);
    const int l = logicalColumn(field);
    if (l >= 0) header()->setFilterText(l, text);
    rebuildFilterRowSlot();
}

QString DbGrid::filterRowText(const QString& field) const { return filterRowTexts_.value(field.toLower()); }

QHash<QString, QString> DbGrid::filterRowTexts() const { return filterRowTexts_; }

void DbGrid::applyPendingFilter() {
    // Brings a waiting filter-row change forward, for callers that need the rows to match the
    // typed text now. With no timer running there is nothing to do.
    if (filterRowTimer_.isActive()) {
        filterRowTimer_.stop();
        rebuildFilterRowSlot();
    }
}

// Turns the typed texts into conditions suited to each column's kind and stores them as one slot.
// A text that does not parse as a number or a full date becomes a prefix test, so a half-typed
// value still narrows the rows.
void DbGrid::rebuildFilterRowSlot() {
    filterRowTimer_.stop();
    QList<FilterCondition> conds;
    for (auto it = filterRowTexts_.constBegin(); it != filterRowTexts_.constEnd(); ++it) {
        const QString text = it.value();
        if (text.isEmpty()) continue;
        const int col = logicalColumn(it.key());
        ColumnKind kind = col >= 0 && model_ ? model_->effectiveKind(col) : ColumnKind::Text;
        const QString field = col >= 0 ? fieldAt(col) : it.key();
        const FilterCondition like{field, FilterOp::Like, Value(text + QLatin1Char('%'))};
        switch (kind) {
        case ColumnKind::Number: {
            QString n = text.trimmed();
            const FormatSettings& fs = defaultFormatSettings();
            // Thousand separators go before the decimal one is replaced. With '.' for thousands
            // and ',' for decimals, 1.234,50 becomes 1234,50 and then 1234.50; the other way round
            // it would end as 123450.
            n.remove(fs.thousandSeparator);
            if (fs.decimalSeparator != QLatin1Char('.')) n.replace(fs.decimalSeparator, QLatin1Char('.'));
            bool ok = false;
            const kvo::db::Decimal d = kvo::db::Decimal::fromString(n, &ok);
            conds << (ok ? FilterCondition{field, FilterOp::Equal, Value(d)} : like);
            break;
        }
        case ColumnKind::Date:
        case ColumnKind::DateTime: {
            const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
            if (!d.isValid()) {
                conds << like;
            } else if (kind == ColumnKind::Date) {
                conds << FilterCondition{field, FilterOp::Equal, Value(d)};
            } else {
                // A day typed for a date-time column means the whole day, as a range without its
                // end: 01.05.2024 matches from 01.05.2024 00:00 up to but not including 02.05.2024
                // 00:00. Equality would find midnight only.
                conds << FilterCondition{field, FilterOp::GreaterOrEqual, Value(QDateTime(d, QTime(0, 0)))}
                      << FilterCondition{field, FilterOp::Less, Value(QDateTime(d.addDays(1), QTime(0, 0)))};
            }
            break;
        }
        case ColumnKind::Boolean: {
            // Any other text gives no condition at all, so after typing just the d of da the rows
            // stay as they were.
            const QString t = text.trimmed().toLower();
            if (t == QLatin1String("da") || t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("x"))
                conds << FilterCondition{field, FilterOp::Equal, Value(true)};
            else if (t == QLatin1String("nu") || t == QLatin1String("false") || t == QLatin1String("0"))
                conds << FilterCondition{field, FilterOp::Equal, Value(false)};
            break;
        }
        default: conds << like; break;
        }
    }
    if (conds.isEmpty())
        removeFilterSlot(kFilterRowSlot);
    else
        setFilterSlot(kFilterRowSlot, conds);
}

QString DbGrid::filterCellText(const Query&, int physicalRow, int column) const {
    // Gives the text the model shows for the cell, so the row test compares with what the user
    // reads, not with the stored form.
    return model_ ? model_->cellText(physicalRow, column) : QString();
}

QString DbGrid::filterText() const {
    QStringList parts;
    for (const FilterSlot& s : slots_)
        if (s.enabled && !s.conditions.isEmpty()) parts << s.text();
    return parts.join(QStringLiteral(" and "));
}

QList<FilterCondition> DbGrid::enabledConditions() const {
    QList<FilterCondition> all;
    for (const FilterSlot& s : slots_)
        if (s.enabled) all += s.conditions;
    return all;
}

void DbGrid::applyFilter() {
    // The bar is rebuilt even without a dataset, so slots set beforehand are already visible.
    // Their conditions reach the query when one is set.
    rebuildFilterBar();
    if (!query_) return;
    installRowTest();
    invalidateSummaries();
    emit filterChanged();
}

void DbGrid::installRowTest() {
    const QList<FilterCondition> all = enabledConditions();
    // Remembered together with the test, so the opened handler can tell whether the query's test
    // is still up to date. A row test set without this record would be taken for another filter.
    appliedConditions_ = all;
    filterApplied_ = true;
    if (all.isEmpty()) {
        likeTexts_->clear();
        query_->setFilterPredicate(nullptr);
    } else {
        // The query owns the row test and may run it after the grid is gone; the guarded pointer
        // then yields an empty text instead of a call into a dead object.
        QPointer<DbGrid> self(this);
        query_->setFilterPredicate(compileFilter(
            all, [self](const Query& q, int row, int col) { return self ? self->filterCellText(q, row, col) : QString(); },
            likeTexts_));
    }
}

void DbGrid::rebuildFilterBar() {
    // The boxes already show these slots (each search opens the dataset
    // again): they stay, so nothing is laid out or painted again.
    QStringList built;
    // Each slot is summed up as name, separator, text and on/off digit. Without the separator,
    // name ab with text c would look the same as name a with text bc.
    for (const FilterSlot& s : slots_)
        built << s.name + QLatin1Char('\x1f') + s.text() + QLatin1Char(s.enabled ? '1' : '0');
    // isHidden is used because isVisible is also false while the grid's own window is not shown
    // yet, and the bar would then be rebuilt each time.
    if (built == filterBarSlots_ && filterBar_->isHidden() == slots_.isEmpty()) return;
    filterBarSlots_ = built;
    while (QLayoutItem* item = filterBarLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // The call may come from the very box or button being removed: toggling a box runs
            // setFilterSlotEnabled, then applyFilter, then this. Deleting it inside its own signal
            // would crash, so it is hidden now and deleted later. The layout item itself belongs
            // to whoever took it out.
            w->deleteLater();
        }
        delete item;
    }
    if (slots_.isEmpty()) {
        filterBar_->hide();
        return;
    }
    for (const FilterSlot& s : slots_) {
        auto* box = new QCheckBox(s.text(), filterBar_);
        box->setObjectName(QStringLiteral("filterSlot_") + s.name);
        // The state is set before the signal is connected, so building a box does not count as the
        // user toggling it.
        box->setChecked(s.enabled);
        const QString name = s.name;
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) { setFilterSlotEnabled(name, on); });
        filterBarLayout_->addWidget(box);
    }
    filterBarLayout_->addStretch(1);
    auto* clear = new QToolButton(filterBar_);
    clear->setObjectName(QStringLiteral("filterClear"));
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Sterge filtrul"));
    connect(clear, &QToolButton::clicked, this, &DbGrid::clearFilters);
    filterBarLayout_->addWidget(clear);
    filterBar_->show();
}

// ------------------------------------------------------------------ footer

void DbGrid::setFooterVisible(bool on) {
    footerVisible_ = on;
    footer_->setVisible(on);
}

void DbGrid::setFooterSummaries(const QList<SummaryItem>& items) {
    footerSummaries_ = items;
    invalidateSummaries();
}

void DbGrid::addFooterSummary(const QString& field, SummaryKind kind, const QString& format) {
    footerSummaries_.append({field, kind, format});
    invalidateSummaries();
}

void DbGrid::invalidateSummaries() {
    // Only marks the totals as stale; they are computed when a footer text or value is next asked
    // for. Several changes in a row therefore cost one computation, and a hidden footer costs none
    // by itself.
    summariesDirty_ = true;
    if (footer_ && footer_->isVisible()) footer_->update();
}

void DbGrid::computeSummaries() const {
    if (!summariesDirty_) return;
    summaryValues_.clear();
    // Requests are built in the order of footerSummaries_, so value i belongs to summary i, and
    // the readers below depend on that. Without a dataset null values fill the list to the same
    // length. The call needs its namespace because this method hides the free function of the same
    // name.
    std::vector<SummaryRequest> requests;
    for (const SummaryItem& s : footerSummaries_)
        requests.push_back({model_ ? model_->sourceColumn(logicalColumn(s.field)) : -1, s.kind});
    if (query_)
        for (Value& v : kvo::grid::computeSummaries(*query_, requests)) summaryValues_ << std::move(v);
    else
        for (size_t i = 0; i < requests.size(); ++i) summaryValues_ << Value();
    summariesDirty_ = false;
}

Value DbGrid::footerValue(const QString& field) const {
    // A field with several summaries gives the value of the first one; a field with none gives
    // null.
    computeSummaries();
    for (int i = 0; i < footerSummaries_.size(); ++i)
        if (footerSummaries_[i].field.compare(field, Qt::CaseInsensitive) == 0) return summaryValues_.value(i);
    return Value();
}

QString DbGrid::footerText(const QString& field) const {
    const int l = logicalColumn(field);
    return l >= 0 ? footerTextAt(l) : QString();
}

QString DbGrid::footerTextAt(int logicalColumn) const {
    if (footerSummaries_.isEmpty() || !query_ || !query_->isActive()) return QString();
    computeSummaries();
    const QString field = fieldAt(logicalColumn);
    QStringList parts;
    // All summaries of the field are shown side by side, in the order they were added, separated
    // by a space.
    for (int i = 0; i < footerSummaries_.size(); ++i)
        if (footerSummaries_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            parts << formatSummaryValue(summaryValues_.value(i), footerSummaries_[i].format);
    return parts.join(QLatin1Char(' '));
}

}  // namespace kvo::grid

namespace kvo::grid {

// ------------------------------------------------------------------ popup menus

QMenu* DbGrid::headerMenu(int logical) {
    // The caller shows the menu and deletes it. Actions hold field and column names instead of the
    // column's index where they can, since a name still means the same column after a reset. A
    // click beside the columns leaves out the entries for a single column.
    auto* m = new QMenu(this);
    const QString field = fieldAt(logical);
    if (!field.isEmpty()) {
        m->addAction(QStringLiteral("Sortare crescatoare"), this, [this, field] { setSortFields({{field, false}}); });
        m->addAction(QStringLiteral("Sortare descrescatoare"), this, [this, field] { setSortFields({{field, true}}); });
        m->addAction(QStringLiteral("Fara sortare"), this, [this] { setSortFields({}); });
        m->addSeparator();
        if (groups_.contains(field, Qt::CaseInsensitive)) {
            m->addAction(QStringLiteral("Anuleaza gruparea dupa coloana"), this, [this, field] {
                QStringList g = groups_;
                g.removeIf([&](const QString& f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
                setGroupFields(g);
            });
        } else {
            m->addAction(QStringLiteral("Grupeaza dupa coloana"), this, [this, field] { setGroupFields(groups_ + QStringList{field}); });
        }
        if (!groups_.isEmpty()) {
            m->addAction(QStringLiteral("Anuleaza gruparea"), this, [this] { setGroupFields({}); });
            m->addAction(QStringLiteral("Extinde toate grupurile"), this, [this] { model_->setAllGroupsCollapsed(false); });
            m->addAction(QStringLiteral("Restrange toate grupurile"), this, [this] { model_->setAllGroupsCollapsed(true); });
        }
        m->addSeparator();
        const QString name = columnName(logical);  // a field's second column is hidden by itself
        m->addAction(QStringLiteral("Ascunde coloana"), this, [this, name] { setColumnVisible(name, false); });
    }
    QMenu* cols = m->addMenu(QStringLiteral("Coloane"));
    QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        const QString f = columnName(l);
        QAction* a = cols->addAction(model_ ? model_->headerData(l, Qt::Horizontal).toString() : f);
        a->setCheckable(true);
        // The check mark is set before the signal is connected, so filling the menu does not show
        // or hide anything. The two switches at the end are built the same way.
        a->setChecked(!h->isSectionHidden(l));
        connect(a, &QAction::toggled, this, [this, f](bool on) { setColumnVisible(f, on); });
    }
    if (logical >= 0)
        m->addAction(QStringLiteral("Latime optima"), this, [this, logical] { fitColumn(columnName(logical)); });
    m->addAction(QStringLiteral("Latime optima pentru toate coloanele"), this, [this] { fitColumns(); });
    m->addSeparator();
    QAction* fr = m->addAction(QStringLiteral("Rand de filtrare"));
    fr->setCheckable(true);
    fr->setChecked(isFilterRowVisible());
    connect(fr, &QAction::toggled, this, &DbGrid::setFilterRowVisible);
    QAction* ft = m->addAction(QStringLiteral("Subsol cu totaluri"));
    ft->setCheckable(true);
    ft->setChecked(isFooterVisible());
    connect(ft, &QAction::toggled, this, &DbGrid::setFooterVisible);
    return m;
}

QMenu* DbGrid::footerMenu(int logical) {
    auto* m = new QMenu(this);
    const QString field = fieldAt(logical);
    if (field.isEmpty()) return m;
    const QString format = column(field).displayFormat;
    // A choice replaces all summaries of the field: with a sum and a maximum shown, choosing the
    // minimum leaves the minimum alone, and no kind removes them all. Summaries of other fields
    // are untouched. A count does not take the column's display format, as it is a number of rows
    // and not a value of the column.
    const auto set = [this, field, format](std::optional<SummaryKind> kind) {
        QList<SummaryItem> items = footerSummaries_;
        items.removeIf([&](const SummaryItem& s) { return s.field.compare(field, Qt::CaseInsensitive) == 0; });
        if (kind) items.append({field, *kind, *kind == SummaryKind::Count ? QString() : format});
        setFooterSummaries(items);
        footer_->update();
    };
    m->addAction(QStringLiteral("Suma"), this, [set] { set(SummaryKind::Sum); });
    m->addAction(QStringLiteral("Numar"), this, [set] { set(SummaryKind::Count); });
    m->addAction(QStringLiteral("Minim"), this, [set] { set(SummaryKind::Min); });
    m->addAction(QStringLiteral("Maxim"), this, [set] { set(SummaryKind::Max); });
    m->addAction(QStringLiteral("Medie"), this, [set] { set(SummaryKind::Average); });
    m->addAction(QStringLiteral("Fara"), this, [set] { set(std::nullopt); });
    return m;
}

}  // namespace kvo::grid
