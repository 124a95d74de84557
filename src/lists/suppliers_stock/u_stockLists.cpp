/*
 * Builds the SQL text of the stock balance lists and turns what the user picks in multi-select
 * lists into conditions for it. A SelectionList is constructed empty; fill loads it from its
 * query, and selected returns the picked texts, which can go to periodListFilter or
 * stockDateCondition. The balance SELECT functions stop before WHERE, so a filter and then a GROUP
 * / ORDER text can follow. Apart from fill, nothing here runs a query.
 */
#include "lists/suppliers_stock/u_stockLists.h"

#include "core/data/u_globals.h"
#include "core/screens/u_listReportScreen.h"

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
    // The result starts with a space. No items give an empty text, so callers test for that first:
    // empty brackets would not be valid SQL.
    QString out;
    for (int i = 0; i < items.size(); ++i)
        out += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" or ")) + column + QLatin1Char('=') +
               kvo::db::quoteLiteral(items[i]);
    return out;
}
}  // namespace

void setWorkingPeriodMonth(DateBox* start, DateBox* end) {
    const QDate first = kvo::workingPeriodStart.date();
    start->setDate(first);
    // One month on, then one day back: 1 February 2024 gives 29 February. An invalid start passes
    // on as a null end date.
    end->setDate(first.isValid() ? first.addMonths(1).addDays(-1) : QDate());
}

QString activeWorkPointsSql() {
    return QStringLiteral("select eu_punct_lucru from eu_punct_lucru where not discontinued order by eu_punct_lucru");
}

// The extra columns follow m.den_magazie directly, so they must begin with a comma. The inner join
// drops balance rows whose warehouse is not in magazie. Values are rounded after multiplying:
// 2.004 pieces at 100 give 200.40, although init1 shows 2.00.
QString retailBalanceSelect(const QString& qualifier, const QString& extraColumns, const QString& extraJoins) {
    return QStringLiteral("select ") + qualifier +
           QStringLiteral("*, cast(pret as numeric(18,6)) as pret1, "
                          "cast(cant_sold_init as numeric(18,2)) as init1, cast(cant_i as numeric(18,2)) as i1, "
                          "cast(cant_e as numeric(18,2)) as e1, cast(cant_sold_final as numeric(18,2)) as final1, "
                          "cast(cant_sold_init*pret_amanunt as numeric(18,2)) as val_init_amanunt, "
                          "cast(cant_i*pret_amanunt as numeric(18,2)) as val_i_amanunt, "
                          "cast(cant_e*pret_amanunt as numeric(18,2)) as val_e_amanunt, "
                          "cast(cant_sold_final*pret_amanunt as numeric(18,2)) as val_final_amanunt, "
                          "coalesce(cod_art, view_stoc_la_data_balanta_ampuc.articol) as cod, m.den_magazie") +
           extraColumns +
           QStringLiteral(" from view_stoc_la_data_balanta_ampuc join (select magazie, den_magazie from magazie) as m "
                          "on magazie_sursa = m.magazie ") +
           extraJoins;
}

QString balanceTotalsSelect() {
    return QStringLiteral(
        "select conts_stoc, conta_stoc, magazie_sursa, sum(valoare_sold_init) as val_sold_init, sum(valoare_stoc_i) as "
        "val_intr, sum(valoare_stoc_e) as val_ies, sum(valoare_stoc_final) as val_sold_fin from "
        "view_stoc_la_data_balanta_ampuc ");
}

// Both GROUP / ORDER texts group by the same three columns, so the sums agree and just the row
// order differs.
QString balanceTotalsByAccount() {
    return QStringLiteral("group by conts_stoc, conta_stoc, magazie_sursa order by conts_stoc, conta_stoc,magazie_sursa ");
}

QString balanceTotalsByWarehouse() {
    return QStringLiteral(
        "group by magazie_sursa, conts_stoc, conta_stoc order by magazie_sursa, conts_stoc, conta_stoc ");
}

SelectionList::SelectionList(QWidget* parent, QBoxLayout* layout, const QString& listName, const QString& labelName,
                             const QString& caption, const QString& sql, const QString& column)
    : sql_(sql), column_(column) {
    // Both widgets are children of parent, which deletes them; SelectionList has no destructor of
    // its own for them.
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
    // When the result has no column of that name, the first column supplies the texts.
    const int c = r.columnIndex(column_);
    for (int i = 0; i < r.rowCount(); ++i) list->addItem(r.value(i, c < 0 ? 0 : c).toString());
}

QStringList SelectionList::selected() const {
    QStringList out;
    // Going by row gives list order whatever the order of clicks. Hiding the list does not clear
    // its selection, so hidden picks are still returned.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
}

void SelectionList::setShown(bool shown) {
    label->setVisible(shown);
    list->setVisible(shown);
    list->setEnabled(shown);
}

// isHidden reflects the explicit setting, so this is already right before the parent window
// appears, when isVisible would still be false.
bool SelectionList::isShown() const { return !list->isHidden(); }

QString periodListFilter(const FilterGroup& lead, const QList<FilterGroup>& further) {
    QString text;
    if (!lead.items.isEmpty())
        text = QStringLiteral("where (") + alternatives(lead.column, lead.items).mid(1) + QStringLiteral(" )");
    // An empty text means that no "where" has been written yet. The brackets keep each group's
    // "or" from mixing with the "and" between groups.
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
    // The result is never empty, so it can stand directly after a "where".
    return text.isEmpty() ? QStringLiteral(" true") : text;
}

}  // namespace kvo::lists
