#pragma once
// FieldEdits: line edits bound to fields of the current row of a query (the
// header boxes of the small editors). Each box shows its field's text and
// follows the row; typing puts the row into edit (append on an empty query)
// and writes the typed text (an empty box writes null). Nothing is posted:
// the editor's navigator posts or cancels.
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

class QLineEdit;

namespace kvo::db {
class Query;
}

namespace kvo {

class FieldEdits : public QObject {
    Q_OBJECT
public:
    FieldEdits(kvo::db::Query& query, QObject* parent = nullptr);

    // Binds a box to a field (read-only boxes only show it).
    void bind(QLineEdit* edit, const QString& field);
    // Shows the current row again.
    void refresh();

private:
    void typed(const QString& field, const QString& text);
    kvo::db::Query& query_;
    QHash<QString, QLineEdit*> edits_;
    QString typing_;
};

// True while the query holds an unposted row (edit or insert).
bool isEditing(const kvo::db::Query& query);

// A date as the operator types it in a date box: "dd.MM.yyyy", without the
// leading zeros ("3.3.2025"), with "/" or "-" between day, month and year,
// or as "yyyy-MM-dd"; surrounding blanks are ignored. Invalid for an empty
// text and for anything else.
QDate dateFromTypedText(const QString& text);

}  // namespace kvo
