#include "lists/suppliers_stock/u_stockLists.h"

#include "platform/db/connection.h"
#include "platform/db/quoting.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>

namespace kvo::lists {

namespace {
const QString kHint = QStringLiteral("Pt selectare multipla tineti apasat tasta CTRL");

// " col='A'" + " or col='B'" ...
QString alternatives(const QString& column, const QStringList& items) {
    QString out;
    for (int i = 0; i < items.size(); ++i)
        out += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" or ")) + column + QLatin1Char('=') +
               kvo::db::quoteLiteral(items[i]);
    return out;
}
}  // namespace

SelectionList::SelectionList(QWidget* parent, QBoxLayout* layout, const QString& listName, const QString& labelName,
                             const QString& caption, const QString& sql, const QString& column)
    : sql_(sql), column_(column) {
    label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    list = new QListWidget(parent);
    list->setObjectName(listName);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setToolTip(kHint);
    list->setMaximumHeight(110);
    layout->addWidget(label);
    layout->addWidget(list);
}

void SelectionList::fill(kvo::db::Connection& conn) {
    list->clear();
    const kvo::db::Result r = conn.select(sql_);
    const int c = r.columnIndex(column_);
    for (int i = 0; i < r.rowCount(); ++i) list->addItem(r.value(i, c < 0 ? 0 : c).toString());
}

QStringList SelectionList::selected() const {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
}

void SelectionList::setShown(bool shown) {
    label->setVisible(shown);
    list->setVisible(shown);
    list->setEnabled(shown);
}

bool SelectionList::isShown() const { return !list->isHidden(); }

QString periodListFilter(const FilterGroup& lead, const QList<FilterGroup>& further) {
    QString text;
    if (!lead.items.isEmpty())
        text = QStringLiteral("where (") + alternatives(lead.column, lead.items).mid(1) + QStringLiteral(" )");
    for (const FilterGroup& g : further) {
        if (g.items.isEmpty()) continue;
        text += text.isEmpty() ? QStringLiteral("where ( ") : QStringLiteral(" and (");
        text += alternatives(g.column, g.items) + QStringLiteral(" )");
    }
    return text.isEmpty() ? QStringLiteral("where true  ") : text;
}

QString stockDateCondition(const QStringList& warehouses, const QStringList& workPoints) {
    QString text;
    if (!warehouses.isEmpty())
        text = QStringLiteral(" (case when") + alternatives(QStringLiteral("magazie_sursa"), warehouses) +
               QStringLiteral(" then true else false end )");
    if (!workPoints.isEmpty()) {
        text += text.isEmpty() ? QStringLiteral(" ( ") : QStringLiteral(" and (");
        text += alternatives(QStringLiteral("eu_punct_lucru"), workPoints) + QStringLiteral(" )");
    }
    return text.isEmpty() ? QStringLiteral(" true") : text;
}

}  // namespace kvo::lists
