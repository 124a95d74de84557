/*
 * Serves a query's visible rows and fields to Qt views as a table, without storing cell values
 * itself. The counts and field types are cached, and the query's observer calls update them
 * between the begin and end signals Qt requires. Reads enter at data(), which answers shown values
 * directly while plain_ is set and hands the rest to anyData(). Writes enter at setData(), which
 * edits and posts through the query; views hear of a change when the query calls back into
 * queryRowChanged().
 */
#include "platform/db/dataset_model.h"

#include "platform/db/errors.h"


namespace kvo::db {

DatasetModel::DatasetModel(Query* query, QObject* parent) : QAbstractTableModel(parent), query_(query) {
    registerDecimalMetaType();
    // A model without a query is allowed: the counts stay 0 and the other methods test query_
    // before using it.
    if (!query_) return;
    query_->addObserver(this);
    rows_ = query_->recordCount();
    cols_ = query_->fieldCount();
    types_.resize(static_cast<size_t>(cols_));
    for (int c = 0; c < cols_; ++c) types_[static_cast<size_t>(c)] = query_->fieldType(c);
    updateFastPath();
}

// Every change of the query's rows reaches the model as an observer call;
// each one re-decides whether cells can be read from the result directly.
// (An edit that has not assigned anything yet shows the same values.)
void DatasetModel::updateFastPath() {
    // plain_ serves as a flag: it is only tested for null, and cells are still read through
    // query_->variantAt().
    plain_ = query_ && query_->isUnmodifiedResult() ? query_->result().handle() : nullptr;
}

DatasetModel::~DatasetModel() {
    // queryDestroyed() nulls query_, so a query that went first is not called here.
    if (query_) query_->removeObserver(this);
}

void DatasetModel::queryReset() { resync(); }
void DatasetModel::queryRowAboutToBeInserted(int p) {
    // From here until the matching end call, row and physical row may differ, so reads must take
    // the slower path through anyData().
    plain_ = nullptr;
    beginInsertRows(QModelIndex(), p, p);
}
void DatasetModel::queryRowInserted(int) {
    // The count must change before endInsertRows(), because views ask for rowCount() as soon as
    // that signal arrives.
    ++rows_;
    updateFastPath();
    endInsertRows();
}
void DatasetModel::queryRowAboutToBeRemoved(int p) {
    plain_ = nullptr;
    beginRemoveRows(QModelIndex(), p, p);
}
void DatasetModel::queryRowRemoved(int) {
    --rows_;
    updateFastPath();
    endRemoveRows();
}
void DatasetModel::queryRowChanged(int p) {
    // This comes before dataChanged, since a view may read the cells again while the signal is
    // being delivered.
    updateFastPath();
    if (p >= 0 && p < rows_ && cols_ > 0) emit dataChanged(index(p, 0), index(p, cols_ - 1));
}
void DatasetModel::queryDestroyed() {
    beginResetModel();
    query_ = nullptr;
    plain_ = nullptr;
    rows_ = cols_ = 0;
    types_.clear();
    endResetModel();
}

// Reloads the counts and types inside a model reset, which makes views drop their indexes. Both
// queryReset() and setBoolAsCheckState() rely on it.
void DatasetModel::resync() {
    if (!query_) return;
    beginResetModel();
    rows_ = query_->recordCount();
    cols_ = query_->fieldCount();
    types_.resize(static_cast<size_t>(cols_));
    for (int c = 0; c < cols_; ++c) types_[static_cast<size_t>(c)] = query_->fieldType(c);
    updateFastPath();
    endResetModel();
}

void DatasetModel::setCaption(const QString& field, const QString& caption) {
    // Keys are lower case, so lookup ignores case. The caption is kept even when the field does
    // not exist yet and applies once a query has it.
    captions_.insert(field.toLower(), caption);
    if (!query_) return;
    const int c = query_->fieldIndex(field);
    if (c >= 0 && c < cols_) emit headerDataChanged(Qt::Horizontal, c, c);
}

QString DatasetModel::caption(int column) const {
    if (!query_ || column < 0 || column >= query_->fieldCount()) return QString();
    const QString name = query_->columnInfo(column).name;
    auto it = captions_.constFind(name.toLower());
    if (it != captions_.constEnd()) return *it;
    return query_->fieldByIndex(column).displayLabel();
}

void DatasetModel::setEditable(bool on) { editable_ = on; }

void DatasetModel::setBoolAsCheckState(bool on) {
    if (boolAsCheck_ == on) return;
    boolAsCheck_ = on;
    // The switch alters display text, check states and flags of whole columns, so views are made
    // to read everything again.
    resync();
}

int DatasetModel::physicalRow(int row) const {
    // Both counts are tested because rows_ is updated only when the query's notification arrives
    // and can differ from recordCount() for a moment.
    if (!query_ || row < 0 || row >= rows_ || row >= query_->recordCount()) return -1;
    return query_->physicalRow(row);
}

// Qt asks for children of cells too; a table has none, so a valid parent gives 0.
int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

namespace {

bool isNumber(Type t) { return t == Type::Int32 || t == Type::Int64 || t == Type::Double || t == Type::Decimal; }

}  // namespace

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    // What views ask for most, a shown value of the result's rows as read
    // (row = physical row, no pending edit), goes straight to the query.
    const int row = index.row(), col = index.column();
    // The bounds test comes before types_ is indexed. A Bool shown as a check box is left to
    // anyData(), which gives it no display text; its EditRole value is still answered here.
    if (plain_ && (role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid() && row < rows_ && col < cols_ &&
        (role == Qt::EditRole || !boolAsCheck_ || types_[static_cast<size_t>(col)] != Type::Bool))
        return query_->variantAt(row, col);
    return anyData(index, role);
}

QVariant DatasetModel::anyData(const QModelIndex& index, int role) const {
    // Cells are read straight from the query's rows; rows_ / cols_ follow the
    // query's signals, and a row that is gone reads as null.
    const int row = index.row(), col = index.column();
    if (!index.isValid() || row >= rows_ || col >= cols_ || !query_) return QVariant();
    const Type t = types_[static_cast<size_t>(col)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (t == Type::Bool && boolAsCheck_ && role == Qt::DisplayRole) return QVariant();
        // The result's rows as read: row = physical row, no pending edit.
        if (plain_) return query_->variantAt(row, col);
        const int phys = query_->physicalRow(row);
        // The row being edited is read with valueAt(), so that the view shows values assigned but
        // not yet posted.
        if (query_->isEditingPosition(row)) return query_->valueAt(phys, col).toVariant();
        return query_->variantAt(phys, col);
    }
    case Qt::CheckStateRole: {
        if (t != Type::Bool || !boolAsCheck_) return QVariant();
        const int phys = query_->physicalRow(row);
        // A check box has two states here, so a null variant, which converts to false, shows as
        // unchecked.
        const bool on = query_->isEditingPosition(row) ? query_->valueAt(phys, col).toBool()
                                                       : query_->variantAt(phys, col).toBool();
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        if (isNumber(t)) return QVariant(static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    case RawTextRole: {
        const RawCell c = query_->rawValueAt(row, col);
        return c.isNull ? QVariant() : QVariant(QString::fromUtf8(c.data, c.length));
    }
    case PhysicalRowRole: return query_->physicalRow(row);
    default: return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) return caption(section);
    // Row headers count from 1: section 0 shows 1, the same numbering setData() passes to
    // setRecNo().
    return section + 1;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_ && query_ && query_->canModify() && index.column() < query_->fieldCount() &&
        !query_->fieldByIndex(index.column()).isReadOnly()) {
        // A Bool shown as a check box is toggled in place and gets no text editor; other writable
        // columns get the editor.
        if (query_->fieldType(index.column()) == Type::Bool && boolAsCheck_)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!editable_ || !query_ || !index.isValid() || index.row() >= rows_) return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    try {
        // Record numbers start at 1, so row 4 is record 5. The move is skipped when the query is
        // already on this row in a state other than Browse, so an edit under way there is
        // continued.
        if (query_->state() == DatasetState::Browse || query_->currentPosition() != index.row()) query_->setRecNo(index.row() + 1);
        query_->edit();
        // Only Checked gives true; a partially checked state is stored as false.
        Value v = role == Qt::CheckStateRole ? Value(value.toInt() == Qt::Checked) : Value::fromVariant(value);
        // An emptied cell of a non-text column is null.
        if (v.type() == Type::String && v.toString().isEmpty() && query_->fieldType(index.column()) != Type::String) v = Value();
        query_->fieldByIndex(index.column()).setValue(v);
        query_->post();
        lastError_.clear();
        return true;
    } catch (const Abort&) {
        // An Abort leaves no message, so a false return with an empty lastError() means the change
        // was stopped without an error to show.
        lastError_.clear();
    } catch (const DbError& e) {
        lastError_ = e.message();
    } catch (const std::exception& e) {
        lastError_ = QString::fromUtf8(e.what());
    }
    // A failed assignment or post must not leave the row in edit state. Errors from the cancel
    // itself are swallowed, so the view just gets false and lastError_ keeps the first cause.
    try {
        query_->cancelEdit();
    } catch (...) {
    }
    return false;
}

}  // namespace kvo::db
