#pragma once
// Column and summary descriptors of a DbGrid.
#include <QString>
#include <QStringList>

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
    Combo,     // drop-down of comboItems or of a dataset column
    Lookup     // text with a "..." button: the grid emits lookupRequested(field)
};

struct GridColumn {
    QString field;
    QString caption;            // empty: the field's display label
    ColumnKind kind = ColumnKind::Auto;
    QString displayFormat;
    int maxLength = 0;          // 0: the field's own (varchar(n))
    bool visible = true;
    bool readOnly = false;
    int width = 0;              // pixels, 0: default
    QStringList comboItems;     // Combo with fixed items
    kvo::db::Query* comboSource = nullptr;  // Combo over a dataset column
    QString comboField;

    GridColumn() = default;
    GridColumn(const QString& f, const QString& c = QString(), ColumnKind k = ColumnKind::Auto)
        : field(f), caption(c), kind(k) {}
};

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
