/*
 * Keeps line edits and the current row of a query in step in both directions. Signals of the query
 * lead to refresh(), which copies field texts into the boxes; a keystroke leads to typed(), which
 * puts the row into edit and writes the field. The two meet in typing_, which makes refresh() pass
 * over the box being typed in.
 */
#include "core/screens/u_fieldEdits.h"

#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

#include <QLineEdit>

namespace kvo {

QDate dateFromTypedText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    static const char* const kForms[] = {"dd.MM.yyyy", "d.M.yyyy", "dd/MM/yyyy", "d/M/yyyy",
                                         "dd-MM-yyyy", "d-M-yyyy", "yyyy-MM-dd"};
    // The first form that gives a valid date wins, day before month: "03.04.2025" is 3 April.
    // "31.02.2025" fits no form and ends as an invalid date.
    for (const char* form : kForms) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(form));
        if (d.isValid()) return d;
    }
    return {};
}

bool isEditing(const kvo::db::Query& query) {
    const auto s = query.state();
    return s == kvo::db::DatasetState::Edit || s == kvo::db::DatasetState::Insert;
}

FieldEdits::FieldEdits(kvo::db::Query& query, QObject* parent) : QObject(parent), query_(query) {
    using kvo::db::Query;
    connect(&query_, &Query::currentChanged, this, [this](int) { refresh(); });
    connect(&query_, &Query::reset, this, [this] { refresh(); });
    connect(&query_, &Query::opened, this, [this] { refresh(); });
    connect(&query_, &Query::closed, this, [this] { refresh(); });
    connect(&query_, &Query::stateChanged, this, [this](kvo::db::DatasetState) { refresh(); });
    connect(&query_, &Query::rowChanged, this, [this](int) { refresh(); });
}

void FieldEdits::bind(QLineEdit* edit, const QString& field) {
    // A field has one entry, so binding it again makes refresh() serve the newer box only.
    edits_.insert(field, edit);
    // Read-only is looked at once, here. textEdited is not emitted by setText(), so refresh()
    // cannot trigger typed().
    if (!edit->isReadOnly())
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& t) { typed(field, t); });
    refresh();
}

void FieldEdits::refresh() {
    const bool has = query_.isActive() && !query_.isEmpty();
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it) {
        if (it.key() == typing_) continue;
        QString text;
        if (has) {
            const kvo::db::Field f = query_.findField(it.key());
            if (f.isValid()) text = f.asString();
        }
        // Writing only changed text spares the cursor position and selection.
        if (it.value()->text() != text) it.value()->setText(text);
    }
}

void FieldEdits::typed(const QString& field, const QString& text) {
    // The box being typed in keeps its text and cursor while the row goes into edit.
    typing_ = field;
    try {
        if (!query_.isActive()) {
            typing_.clear();
            return;
        }
        if (!isEditing(query_)) {
            if (query_.isEmpty())
                query_.append();
            else
                query_.edit();
        }
        const QString t = text.trimmed();
        // Blanks alone count as empty and write null.
        query_.field(field).setValue(t.isEmpty() ? kvo::db::Value::null() : kvo::db::Value(t));
        typing_.clear();
    } catch (const kvo::db::DbError& e) {
        typing_.clear();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

}  // namespace kvo
