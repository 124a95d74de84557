#pragma once
// Column and summary descriptors of a DbGrid.
//
// A column is described by data: the field it shows, its caption, width,
// kind, read-only flag, display format, and for pick cells their items or
// picker. The same field may be described twice: the second column on a
// field is named "<field>:2" (the third "<field>:3") wherever the grid names
// columns (widths, visibility, layouts); both edit the same value.
#include "platform/db/value.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kvo::db {
class Query;
}

namespace kvo::grid {

enum class ColumnKind {
    Auto,      // from the field's type
    Text,      // one line, maximum length from the column or the field
    Number,    // right-aligned, displayFormat ("#,##0.00")
    Date,      // displayFormat in Qt's notation, default "dd.MM.yyyy"
    DateTime,  // default "dd.MM.yyyy hh:mm:ss"
    Boolean,   // check box
    Memo,      // multi-line text editor
    Combo,     // editable drop-down of pickItems or of a dataset column
    PickList,  // drop-down of the fixed pickItems only; over a Boolean field
               // the items stand for true and false ("True" / "False",
               // "Da" / "Nu") and the cell shows the item of its value
    Lookup     // text with a "..." button: runs the column's picker, or
               // without one the grid emits lookupRequested(field)
};

// What a picker hands back when the operator confirms: the key for the
// column's own field and, when the pick fills more than one cell, the values
// of further fields of the same row (an account pair: conts and conta).
struct PickedValues {
    kvo::db::Value key;
    QList<QPair<QString, kvo::db::Value>> others;

    PickedValues() = default;
    PickedValues(const kvo::db::Value& k, QList<QPair<QString, kvo::db::Value>> o = {}) : key(k), others(std::move(o)) {}
};

// Opens a pick list for a Lookup cell (modally) and returns what the
// operator chose, or std::nullopt when the pick was cancelled. It receives
// the cell's current value.
using Picker = std::function<std::optional<PickedValues>(const kvo::db::Value& current)>;

struct GridColumn {
    QString field;
    QString caption;            // empty: the field's display label
    ColumnKind kind = ColumnKind::Auto;
    QString displayFormat;
    int maxLength = 0;          // 0: the field's own (varchar(n))
    bool visible = true;
    bool readOnly = false;
    int width = 0;              // pixels, 0: default
    QStringList pickItems;      // Combo and PickList: the items offered
    kvo::db::Query* comboSource = nullptr;  // Combo over a dataset column
    QString comboField;
    Picker picker;              // Lookup: opens the pick list of the "..." button

    GridColumn() = default;
    GridColumn(const QString& f, const QString& c = QString(), ColumnKind k = ColumnKind::Auto)
        : field(f), caption(c), kind(k) {}

    // Fluent setters, for column lists written as data.
    GridColumn& withWidth(int w) { width = w; return *this; }
    GridColumn& withFormat(const QString& f) { displayFormat = f; return *this; }
    GridColumn& asReadOnly(bool on = true) { readOnly = on; return *this; }
    GridColumn& withPickItems(const QStringList& items) { pickItems = items; return *this; }
    GridColumn& withPicker(Picker p) { picker = std::move(p); return *this; }
};

// The text a Boolean value shows in a PickList column: the first item that
// stands for it ("True", "Da", "1", "x" for true; "False", "Nu", "0" for
// false, in any letter case), else "True" / "False".
QString pickItemForBool(const QStringList& items, bool value);
// The Boolean an item stands for; false in *ok when it stands for neither.
bool boolFromPickItem(const QString& item, bool* ok);

enum class SummaryKind { Sum, Count, Min, Max, Average };

// "sum", "count", "min", "max", "avg".
QString summaryKindText(SummaryKind kind);
bool summaryKindFromText(const QString& text, SummaryKind* kind);

struct SummaryItem {
    QString field;
    SummaryKind kind = SummaryKind::Sum;
    QString format;  // display format of the result ("#,##0.00")

    bool operator==(const SummaryItem& o) const { return field == o.field && kind == o.kind && format == o.format; }
};

}  // namespace kvo::grid
