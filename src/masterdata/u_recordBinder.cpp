/*
 * Ties widgets and one query row together in both directions. The constructor finds the boxes and
 * connects them: operator input goes through write() and readText() into the field, while the
 * query's signals go through refresh() and refreshBox() back to the screen. Because a write itself
 * makes the query signal, typing_ names the box being written so that refresh() passes over it.
 * Showing a value must not count as typing, so refreshBox() blocks the box's signals.
 */
#include "masterdata/u_recordBinder.h"

#include "core/screens/u_fieldEdits.h"
#include "core/screens/u_screens.h"

#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace kvo::masterdata {

using kvo::db::DatasetState;
using kvo::db::Query;
using kvo::db::Type;
using kvo::db::Value;

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

bool hasRow(const Query& q) { return q.isActive() && !q.isEmpty(); }

// A typed text as a value of the field's type; false while it does not read.
bool readText(const kvo::db::Field& f, const QString& typed, Value* out) {
    const QString t = typed.trimmed();
    // Blank input is NULL for every type, text included: "   " stores NULL, not three spaces.
    if (t.isEmpty()) {
        *out = Value::null();
        return true;
    }
    switch (f.type()) {
    case Type::Date: {
        const QDate d = kvo::dateFromTypedText(t);
        if (!d.isValid()) return false;
        *out = Value(d);
        return true;
    }
    case Type::Int32:
    case Type::Int64: {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok) *out = Value(n);
        return ok;
    }
    case Type::Decimal:
    case Type::Double: {
        bool ok = false;
        // A decimal comma is accepted by turning it into a point: "12,5" is read as "12.5".
        const kvo::db::Decimal d = kvo::db::Decimal::fromString(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (ok) *out = Value(d);
        return ok;
    }
    // Other types take the text as typed, not the trimmed copy, so outer spaces survive.
    default:
        *out = Value(typed);
        return true;
    }
}

// NULL shows as an empty box, which readText() turns back into NULL.
QString shownText(const kvo::db::Field& f) {
    if (f.isNull()) return QString();
    switch (f.type()) {
    case Type::Date: return f.asDate().toString(kDateFormat);
    case Type::DateTime: return f.asDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case Type::Decimal:
    case Type::Double: return f.asDecimal().toString();
    default: return f.asString();
    }
}

}  // namespace

RecordBinder::RecordBinder(Query* query, QWidget* root, QObject* parent) : QObject(parent), q_(query) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        QString field;
        if (name.startsWith(QLatin1String("ed_")) && qobject_cast<QLineEdit*>(w)) field = name.mid(3);
        else if (name.startsWith(QLatin1String("chk_")) && qobject_cast<QCheckBox*>(w)) field = name.mid(4);
        else if (name.startsWith(QLatin1String("mem_")) && qobject_cast<QPlainTextEdit*>(w)) field = name.mid(4);
        // Stays empty when the prefix is unknown or does not fit the widget's class, so such
        // widgets are never bound.
        if (field.isEmpty()) continue;
        boxes_.insert(field, w);
        if (auto* ed = qobject_cast<QLineEdit*>(w)) {
            connect(ed, &QLineEdit::textEdited, this, [this, field](const QString& t) { write(field, t); });
            // Leaving the box replaces the typed text with the stored value in its display form;
            // text that did not read gives way to the field's value.
            connect(ed, &QLineEdit::editingFinished, this, [this, field, ed] {
                if (typing_.isEmpty()) refreshBox(field, ed);
            });
        } else if (auto* chk = qobject_cast<QCheckBox*>(w)) {
            connect(chk, &QCheckBox::clicked, this, [this, field](bool on) { write(field, on); });
        } else if (auto* mem = qobject_cast<QPlainTextEdit*>(w)) {
            // Unlike textEdited and clicked above, textChanged also fires when the program sets
            // the text, so refreshBox() must block it or showing a row would write to it.
            connect(mem, &QPlainTextEdit::textChanged, this, [this, field, mem] {
                if (mem->signalsBlocked()) return;
                write(field, mem->toPlainText());
            });
        }
    }
    auto all = [this] { refresh(); };
    connect(q_, &Query::opened, this, all);
    connect(q_, &Query::closed, this, all);
    connect(q_, &Query::reset, this, all);
    connect(q_, &Query::currentChanged, this, all);
    connect(q_, &Query::rowChanged, this, all);
    connect(q_, &Query::stateChanged, this, all);
    refresh();
}

void RecordBinder::refresh() {
    for (auto it = boxes_.constBegin(); it != boxes_.constEnd(); ++it)
        if (it.value() && it.key() != typing_) refreshBox(it.key(), it.value());
}

void RecordBinder::refreshBox(const QString& field, QWidget* w) {
    kvo::db::Field f;
    if (q_->isActive()) f = q_->findField(field);
    // A row being inserted counts even if the query still reports itself empty.
    const bool row = hasRow(*q_) || (q_->isActive() && q_->state() == DatasetState::Insert);
    if (auto* ed = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker b(ed);
        ed->setText(row && f.isValid() ? shownText(f) : QString());
        ed->setCursorPosition(0);
    } else if (auto* chk = qobject_cast<QCheckBox*>(w)) {
        const QSignalBlocker b(chk);
        chk->setChecked(row && f.isValid() && f.asBool());
    } else if (auto* mem = qobject_cast<QPlainTextEdit*>(w)) {
        const QString text = row && f.isValid() ? f.asString() : QString();
        // Setting equal text again would lose the cursor and the undo history.
        if (mem->toPlainText() != text) {
            const QSignalBlocker b(mem);
            mem->setPlainText(text);
        }
    }
}

void RecordBinder::write(const QString& field, const QVariant& v) {
    // The box being typed in keeps its text and cursor while the row goes into edit.
    typing_ = field;
    // Clears typing_ on every way out, early returns included; a name left behind would keep that
    // box from following the row.
    struct Done {
        QString& typing;
        ~Done() { typing.clear(); }
    } done{typing_};
    try {
        if (!q_->isActive()) return;
        const kvo::db::Field probe = q_->findField(field);
        if (!probe.isValid()) return;
        // This comes before the text is read, so a lone "-" in an integer box already opens the
        // edit while the value stays as it was.
        if (q_->state() != DatasetState::Edit && q_->state() != DatasetState::Insert) {
            if (q_->isEmpty())
                q_->append();
            else
                q_->edit();
        }
        const kvo::db::Field f = q_->field(field);
        Value value;
        if (v.typeId() == QMetaType::Bool)
            value = Value(v.toBool());
        else if (!readText(f, v.toString(), &value))
            return;  // still being typed
        f.setValue(value);
    } catch (const kvo::db::DbError& e) {
        // The guard has not run yet here; clearing now lets refreshes during the message reach
        // this box too.
        typing_.clear();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        if (QWidget* w = boxes_.value(field)) refreshBox(field, w);
    }
}

}  // namespace kvo::masterdata
