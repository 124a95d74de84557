#pragma once
// DatasetModel: a Qt table model over a Query, reading cells on demand from
// the query's result (no per-cell copies; a million-row result costs little
// more than libpq's own memory). The cells of the rows last shown are kept
// converted by the query (Query::variantAt), so repaints, and every model over
// the same query, convert each cell once.
//
// Rows are the query's visible rows (client filter and sort respected),
// columns its fields, headers the field names unless a caption is set.
// DisplayRole / EditRole give typed QVariants (see Value::toVariant; numeric
// as kvo::db::Decimal); Boolean columns give Qt::CheckStateRole (and no
// display text) unless setBoolAsCheckState(false). RawTextRole gives the
// server's text, PhysicalRowRole the physical row.
//
// Read-only unless setEditable(true): then setData() moves the query to the
// row, edits, assigns and posts through the dataset (its checks and events
// apply; an error is returned as false and kept in lastError()). An empty
// text given for a non-text column stores null.
// The model follows the query's signals: reset on open/close/refresh/filter,
// row inserts/removals and changes.
#include "platform/db/query.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <vector>

namespace kvo::db {

class DatasetModel : public QAbstractTableModel, private QueryObserver {
    Q_OBJECT
public:
    enum Roles { RawTextRole = Qt::UserRole + 1, PhysicalRowRole };

    explicit DatasetModel(Query* query, QObject* parent = nullptr);
    ~DatasetModel() override;
    // The query (null once it was destroyed: the model is then empty).
    Query* query() const { return query_; }

    void setCaption(const QString& field, const QString& caption);
    QString caption(int column) const;
    void setEditable(bool on);
    bool isEditable() const { return editable_; }
    void setBoolAsCheckState(bool on);
    QString lastError() const { return lastError_; }
    // Physical row of a model row (-1 when out of range).
    int physicalRow(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void resync();
    void queryReset() override;
    void queryRowAboutToBeInserted(int position) override;
    void queryRowInserted(int position) override;
    void queryRowAboutToBeRemoved(int position) override;
    void queryRowRemoved(int position) override;
    void queryRowChanged(int position) override;
    void queryDestroyed() override;
    void updateFastPath();
    // data() for every role and row (data() answers the shown values of an
    // unchanged result itself).
    QVariant anyData(const QModelIndex& index, int role) const;
    Query* query_;
    const PGresult* plain_ = nullptr;  // the result, while rows are read from it unchanged
    std::vector<Type> types_;
    int rows_ = 0;
    int cols_ = 0;
    bool editable_ = false;
    bool boolAsCheck_ = true;
    QHash<QString, QString> captions_;
    QString lastError_;
};

}  // namespace kvo::db
