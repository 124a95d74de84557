#pragma once
// Fair baselines for what a screen shows: a plain Qt table model over a bare
// libpq result (or over rows held in memory) and a plain QTableView painted
// over it. A screen's figure that ends with its grid painted is measured
// against the same rows read bare and painted by these.
#include "common/bench_util.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QTableView>
#include <QVariant>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace kvo::bench {

// The rows of a libpq result as Qt values: integers, numbers, dates and
// Booleans by their type, the rest as text. Owns the result.
class PlainResultModel : public QAbstractTableModel {
public:
    explicit PlainResultModel(PGresult* r) : r_(r) {}
    ~PlainResultModel() override { PQclear(r_); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : PQntuples(r_); }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : PQnfields(r_);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || PQgetisnull(r_, index.row(), index.column())) return {};
        const char* v = PQgetvalue(r_, index.row(), index.column());
        switch (PQftype(r_, index.column())) {
        case 20: case 21: case 23: return QVariant(qlonglong(std::strtoll(v, nullptr, 10)));  // int8, int2, int4
        case 700: case 701: case 1700: return QVariant(std::strtod(v, nullptr));            // float, numeric
        case 16: return QVariant(v[0] == 't');                                                 // bool
        case 1082: return QVariant(QDate(std::atoi(v), std::atoi(v + 5), std::atoi(v + 8)));  // date
        default: return QVariant(QString::fromUtf8(v, PQgetlength(r_, index.row(), index.column())));
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return o == Qt::Horizontal ? QVariant(QString::fromUtf8(PQfname(r_, section))) : QVariant(section + 1);
    }

private:
    PGresult* r_;
};

// A plain model over the rows of a libpq result that a filter kept: the
// loop a plain Qt program would write over its loaded rows. Owns the result.
class KeptModel : public QAbstractTableModel {
public:
    explicit KeptModel(PGresult* r) : r_(r), all_(r) {
        kept_.resize(size_t(PQntuples(r)));
        for (int i = 0; i < int(kept_.size()); ++i) kept_[size_t(i)] = i;
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(kept_.size()); }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return all_.columnCount(parent); }
    QVariant data(const QModelIndex& index, int role) const override {
        return all_.data(all_.index(kept_[size_t(index.row())], index.column()), role);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override { return all_.headerData(section, o, role); }
    // Keeps the rows whose text in `column` passes `pass`.
    template <class Pass>
    void keep(int column, Pass pass) {
        beginResetModel();
        kept_.clear();
        for (int i = 0; i < PQntuples(r_); ++i)
            if (pass(QString::fromUtf8(PQgetvalue(r_, i, column), PQgetlength(r_, i, column)))) kept_.push_back(i);
        endResetModel();
    }

private:
    PGresult* r_;
    PlainResultModel all_;
    std::vector<int> kept_;
};

// A bare read of `sql` (with its bound values), kept for a plain model.
inline PGresult* bareResult(PGconn* c, const QString& sql, const kvo::db::Params& params = {}) {
    const kvo::db::RewrittenSql rw = kvo::db::rewriteNamedParams(sql);
    std::vector<QByteArray> values;
    std::vector<const char*> ptrs;
    for (const QString& n : rw.names) values.push_back(params.value(n).toPgText());
    for (int i = 0; i < int(values.size()); ++i)
        ptrs.push_back(params.value(rw.names[i]).isNull() ? nullptr : values[size_t(i)].constData());
    const QByteArray text = rw.sql.toUtf8();
    PGresult* r = PQexecParams(c, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    return r;
}

// Milliseconds of the fair baseline of a screen that reads rows into a grid
// and paints it: the bare read of the same statement, a plain model over it
// in a plain table view of `size`, shown and painted.
inline double bareReadPaintedMs(PGconn* c, const QString& sql, const kvo::db::Params& params = {},
                                QSize size = QSize(1000, 700), int* rows = nullptr) {
    const double t0 = nowMs();
    auto* model = new PlainResultModel(bareResult(c, sql, params));
    QTableView view;
    view.resize(size);
    view.setModel(model);
    view.show();
    QApplication::processEvents();
    view.viewport()->repaint();
    const double ms = nowMs() - t0;
    if (rows) *rows = model->rowCount();
    view.setModel(nullptr);
    delete model;
    return ms;
}

}  // namespace kvo::bench
