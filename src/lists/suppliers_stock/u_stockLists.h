#pragma once
// Shared parts of the stock list screens: the multi-select lists they fill
// from master-data queries (warehouses, document types, work points, orders,
// stock accounts ...) and the WHERE texts they build from the selected items.
// Every item goes into the text as an SQL literal (quotes doubled), so a
// name with a quote selects its own rows; plain names read as they stand.
#include "core/screens/u_waitCursor.h"

#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QLabel;
class QListWidget;
class QWidget;

namespace kvo::db {
class Connection;
}

namespace kvo::lists {

class DateBox;

// The hourglass while the object lives (core/screens/u_waitCursor.h).
using kvo::screens::WaitCursor;

// The working period's month: its first day in `start`, its last in `end`.
void setWorkingPeriodMonth(DateBox* start, DateBox* end);

// The active work points of the company, by name.
QString activeWorkPointsSql();

// The stock balance at retail prices: every column of
// view_stoc_la_data_balanta_ampuc (prefixed by `qualifier`, such as
// "view_stoc_la_data_balanta_ampuc."), the price as numeric(18,6) (pret1),
// the four quantities at two decimals (init1, i1, e1, final1), their values at
// the retail price at two decimals (val_..._amanunt), the code or the article
// (cod) and the warehouse's name; then `extraColumns` and `extraJoins`. The
// warehouse table gives only its name, so a filter on the work point stays
// the view's.
QString retailBalanceSelect(const QString& qualifier, const QString& extraColumns = QString(),
                            const QString& extraJoins = QString());
// Value totals of the balance by stock account and warehouse (SELECT, and
// the GROUP / ORDER text by account first or by warehouse first).
QString balanceTotalsSelect();
QString balanceTotalsByAccount();
QString balanceTotalsByWarehouse();

// A caption and a multi-select list under it, filled from one column of a
// query ("Pt selectare multipla tineti apasat tasta CTRL").
class SelectionList {
public:
    SelectionList(QWidget* parent, QBoxLayout* layout, const QString& listName, const QString& labelName,
                  const QString& caption, const QString& sql, const QString& column);

    QLabel* label = nullptr;
    QListWidget* list = nullptr;

    // Cleared, then one item per row in the query's order.
    void fill(kvo::db::Connection& conn);
    // The selected items in list order.
    QStringList selected() const;
    // Shows (and enables) or hides (and disables) the caption and the list.
    void setShown(bool shown);
    bool isShown() const;

private:
    QString sql_;
    QString column_;
};

// One list's part of a WHERE: the column and the selected items.
struct FilterGroup {
    QString column;
    QStringList items;
};

// The period lists' WHERE: the lead group (warehouses; partners on the
// partner work-point screen) gives "where (magazie_sursa='A' or
// magazie_sursa='B' )"; every further group with a selection adds
// " and ( tip_doc='NIR' )", or starts "where (  tip_doc='NIR' )" when nothing
// came before it; no selection at all gives "where true  ".
QString periodListFilter(const FilterGroup& lead, const QList<FilterGroup>& further);

// The current-stock condition (no "where"): " (case when magazie_sursa='A'
// or magazie_sursa='B' then true else false end )", then the work points
// " and ( eu_punct_lucru='X' )" (" ( eu_punct_lucru='X' )" alone); nothing
// selected gives " true".
QString stockDateCondition(const QStringList& warehouses, const QStringList& workPoints);

}  // namespace kvo::lists
