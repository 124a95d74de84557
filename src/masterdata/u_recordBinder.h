#pragma once
// RecordBinder: edit boxes of a screen bound to the current row of a query,
// for cards and field panels that show one row (the partner card, its
// "Alte Informatii" panel).
//
// The boxes are found by object name under a root widget:
//   "ed_<field>"  QLineEdit (dates as dd.MM.yyyy; numbers with "." or ",")
//   "chk_<field>" QCheckBox
//   "mem_<field>" QPlainTextEdit
// A box of a field the query does not have is left alone. The boxes show the
// current row (empty without one) and follow every move, reload and change
// of it. What the operator types puts the row into edit (a new row when the
// query is empty) and sets the field; a date or number still being typed
// that does not read yet sets nothing. A read-only query refuses: the
// refusal is shown and the box shows the row again.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kvo::db {
class Query;
}

namespace kvo::masterdata {

class RecordBinder : public QObject {
    Q_OBJECT
public:
    RecordBinder(kvo::db::Query* query, QWidget* root, QObject* parent = nullptr);

    // Shows the current row in every box again.
    void refresh();
    QWidget* box(const QString& field) const { return boxes_.value(field); }
    QStringList fields() const { return boxes_.keys(); }

private:
    void write(const QString& field, const QVariant& v);
    void refreshBox(const QString& field, QWidget* w);

    kvo::db::Query* q_;
    QHash<QString, QPointer<QWidget>> boxes_;
    QString typing_;
};

}  // namespace kvo::masterdata
