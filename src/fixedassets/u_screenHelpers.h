#pragma once
// Small helpers of the fixed-asset screens: the hourglass for a scope, the
// editing test of a dataset, a database error shown to the operator, and a
// date editor that can stay empty.
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>

namespace kvo::fixedassets {

// The hourglass for the length of a scope (core/screens/u_waitCursor.h).
using kvo::screens::WaitCursor;

inline bool isEditing(const kvo::db::Query& q) {
    return q.isActive() && (q.state() == kvo::db::DatasetState::Edit || q.state() == kvo::db::DatasetState::Insert);
}

// Puts the current row into edit, or a new row when there is none; nothing
// while it is already being edited.
inline void ensureEditing(kvo::db::Query& q) {
    if (isEditing(q)) return;
    if (q.isEmpty())
        q.append();
    else
        q.edit();
}

inline void showDbError(const kvo::db::DbError& e) {
    kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
}

// A date editor ("dd.MM.yyyy", calendar pop-up) that shows nothing at its
// minimum, kEmptyDate: that is its empty state.
inline const QDate kEmptyDate(1899, 12, 30);

inline QDateEdit* setupEmptyableDateEdit(QDateEdit* d) {
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    d->setMinimumDate(kEmptyDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kEmptyDate);
    return d;
}

inline QDateEdit* emptyableDateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    return setupEmptyableDateEdit(d);
}

// The editor's date; invalid while it is empty.
inline QDate dateOf(const QDateEdit* d) { return d && d->date() > kEmptyDate ? d->date() : QDate(); }

}  // namespace kvo::fixedassets
