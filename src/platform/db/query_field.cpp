// Field: the proxy of a field of the current row of a Query (reads,
// assignments and field settings).
#include "platform/db/query_private.h"

#include <cstring>
#include <limits>

namespace kvo::db {

namespace detail {

// Reads and writes one column of a Query's current row, found through a query pointer and a column
// index. While the row is being edited or inserted, reads come from the edit buffer; otherwise
// they come from the stored row. The typed getters mostly go through readField or readText, which
// parse the server's text directly for suitable column types and build a Value for the rest.
// Assignments pass through coerceAssigned before they reach the buffer, and listeners are told
// afterwards. Settings such as the maximum length take precedence over what the column itself
// reports.
const ColumnInfo& emptyColumn() {
    // Static because info() hands out a reference, which must outlive the call.
    static const ColumnInfo c;
    return c;
}

// Converts an assigned value to the field's type; text that is not a valid
// value of the type is refused.
Value coerceAssigned(const Value& v, Type t, const QString& label) {
    // Null is accepted for every type, so a required field is not enforced here. A value already
    // of the right type is kept as it is, so its text is not trimmed.
    if (v.isNull() || v.type() == t) return v;
    // Builds the error and leaves the throw to the caller. The two-argument arg() substitutes in
    // one pass, so a "%2" inside the user's text is not replaced by the label.
    auto bad = [&]() -> DbError {
        return DbError(QStringLiteral("'%1' nu este o valoare valida pentru campul '%2'.").arg(v.toString(), label));
    };
    const bool fromText = v.type() == Type::String;
    const QString s = fromText ? v.toString().trimmed() : QString();
    switch (t) {
    case Type::String: return Value(v.toString());
    case Type::Bool:
        if (fromText) {
            const QString l = s.toLower();
            // Text outside the two lists, such as "yes", is refused rather than read as false.
            if (l == QLatin1String("true") || l == QLatin1String("t") || l == QLatin1String("1") || l == QLatin1String("da")) return Value(true);
            if (l == QLatin1String("false") || l == QLatin1String("f") || l == QLatin1String("0") || l == QLatin1String("nu")) return Value(false);
            throw bad();
        }
        return Value(v.toBool());
    case Type::Int32:
    case Type::Int64: {
        if (fromText || v.type() == Type::Decimal || v.type() == Type::Double) {
            bool ok = false;
            // Text, Double and Decimal all go through Decimal so that one test finds fractions:
            // 12.5 differs from its rounded value and is refused instead of being cut to 12.
            const Decimal dec = fromText ? Decimal::fromString(s, &ok) : v.toDecimal();
            if (fromText && !ok) throw bad();
            if (dec != dec.rounded(0)) throw bad();
            const qint64 i = dec.toInt64();
            // The range is checked on the 64-bit value, before the cast: 3000000000 is refused for
            // an Int32 field but fits an Int64 one.
            if (t == Type::Int32 && (i < std::numeric_limits<qint32>::min() || i > std::numeric_limits<qint32>::max())) throw bad();
            return t == Type::Int32 ? Value(static_cast<int>(i)) : Value(static_cast<long long>(i));
        }
        return t == Type::Int32 ? Value(v.toInt()) : Value(static_cast<long long>(v.toInt64()));
    }
    case Type::Double:
        if (fromText) {
            bool ok = false;
            // Named so that the bytes stay alive while parseDouble reads through constData().
            const QByteArray u = s.toUtf8();
            const double x = pgtext::parseDouble(u.constData(), static_cast<int>(u.size()), &ok);
            if (!ok) throw bad();
            return Value(x);
        }
        return Value(v.toDouble());
    case Type::Decimal:
        if (fromText) {
            bool ok = false;
            const Decimal x = Decimal::fromString(s, &ok);
            if (!ok) throw bad();
            return Value(x);
        }
        return Value(v.toDecimal());
    case Type::Date: {
        const QDate x = v.toDate();
        if (!x.isValid()) throw bad();
        return Value(x);
    }
    case Type::DateTime: {
        QDateTime x = v.toDateTime();
        // Text that holds just a date is accepted as midnight of that day when it does not convert
        // as a date and time.
        if (!x.isValid() && fromText) {
            const QDate dd = v.toDate();
            if (dd.isValid()) x = QDateTime(dd, QTime(0, 0));
        }
        if (!x.isValid()) throw bad();
        return Value(x);
    }
    case Type::Time: {
        const QTime x = v.toTime();
        if (!x.isValid()) throw bad();
        return Value(x);
    }
    case Type::Bytes: return Value(v.toBytes());
    case Type::Null: return v;
    }
    return v;
}

}  // namespace detail

using detail::coerceAssigned;
using detail::FieldSetting;

QString Field::name() const { return info().name; }
Type Field::type() const { return info().type; }

const ColumnInfo& Field::info() const {
    // An unbound field or a column out of range gets the empty description, so name() and type()
    // do not fail where value() would. The reference returned below points into cols and lasts
    // only until that vector changes.
    if (!q_ || col_ < 0 || col_ >= static_cast<int>(q_->d->cols.size())) return detail::emptyColumn();
    return q_->d->cols[static_cast<size_t>(col_)];
}

bool Field::isNull() const {
    const auto* d = q_->d.get();
    // Does not return for a closed dataset or a column out of range, so the indexing below relies
    // on it.
    d->checkColumn(col_);
    if (d->readBuffer(col_)) return d->buf[static_cast<size_t>(col_)].isNull();
    // A negative physical row gives a default cell, the same answer as for a null.
    return d->cell(d->curPhys(), col_).isNull;
}

Value Field::value() const {
    const auto* d = q_->d.get();
    d->checkColumn(col_);
    if (d->readBuffer(col_)) return d->buf[static_cast<size_t>(col_)];
    return d->cellValue(d->curPhys(), col_);
}

Value Field::oldValue() const {
    const auto* d = q_->d.get();
    d->checkColumn(col_);
    // A row being inserted has no earlier values. In Edit, assignments stay in the buffer, so the
    // stored cell read below still holds the value from before them.
    if (d->state == DatasetState::Insert) return Value();
    return d->cellValue(d->curPhys(), col_);
}

namespace {

// Reads a field of the current row: from the edit buffer while the row is
// being edited, else from the result's text. `fast(type)` says whether
// `parse` reads the text of that column type directly; other types go
// through a Value and `conv`.
template <class T, class D, class Conv, class Fast, class Parse>
T readField(const D* d, int col, T nullValue, Conv conv, Fast fast, Parse parse) {
    d->checkColumn(col);
    // The buffer comes first so that unposted assignments are seen. A null here goes to `conv`,
    // not to `nullValue`.
    if (d->readBuffer(col)) return conv(d->buf[static_cast<size_t>(col)]);
    const Type type = d->cols[static_cast<size_t>(col)].type;
    // In a plain result the position is also the result row: position 3 reads row 3 with no
    // mapping. Sorted, filtered or edited data gives -1 and takes the longer way below.
    if (const int row = d->plainCurrentRow(); row >= 0 && fast(type)) [[likely]] {
        const RawCell c = d->resultCell(row, col);
        return c.isNull ? nullValue : parse(c);
    }
    const RawCell c = d->cell(d->curPhys(), col);
    if (c.isNull) return nullValue;
    const Type t = d->cols[static_cast<size_t>(col)].type;
    if (fast(t)) return parse(c);
    return conv(Value::fromPgText(t, c.data, c.length));
}

// The same for parsers that read the text up to its NUL (`parse(text)`).
template <class T, class D, class Conv, class Fast, class Parse>
T readText(const D* d, int col, T nullValue, Conv conv, Fast fast, Parse parse) {
    d->checkColumn(col);
    if (d->readBuffer(col)) return conv(d->buf[static_cast<size_t>(col)]);
    const Type t = d->cols[static_cast<size_t>(col)].type;
    if (const int row = d->plainCurrentRow(); row >= 0 && fast(t)) [[likely]] {
        const char* text = PQgetvalue(d->pg, row, col);
        // Only an empty text can be a null, so the flag is asked for just then; an empty text that
        // is not null still goes to `parse`.
        return *text == 0 && PQgetisnull(d->pg, row, col) ? nullValue : parse(text);
    }
    if (fast(t)) {
        const char* text = d->cellText(d->curPhys(), col);
        return text ? parse(text) : nullValue;
    }
    // fromPgText() needs the length, which cellText() does not give.
    const RawCell c = d->cell(d->curPhys(), col);
    if (c.isNull) return nullValue;
    return conv(Value::fromPgText(t, c.data, c.length));
}

bool isWhole(Type t) { return t == Type::Int32 || t == Type::Int64; }

// True when the text is plain ASCII (checked eight bytes at a time).
bool isAscii(const char* s, int n) {
    quint64 high = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        // memcpy because the text need not be aligned for a 64-bit read.
        std::memcpy(&w, s + i, 8);
        high |= w;
    }
    // The remaining bytes fall in the lowest byte of `high`. With 11 bytes, one word and three
    // single bytes are gathered; a 0xC3 among them leaves bit 0x80 set and the test below fails.
    for (; i < n; ++i) high |= static_cast<unsigned char>(s[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

// Text of the server: plain ASCII (numbers, dates, most names) is copied
// as Latin-1, which needs no decoding; anything else is decoded as UTF-8.
// The ASCII copy goes into `kept` (the column's last text), whose buffer is
// reused when nobody else holds it and it has room.
QString serverText(const RawCell& c, QString& kept) {
    if (!isAscii(c.data, c.length)) return QString::fromUtf8(c.data, c.length);
    kept = QLatin1StringView(c.data, c.length);
    return kept;
}

}  // namespace

QString Field::asString() const {
    const auto* d = q_->d.get();
    return readField(
        d, col_, QString(), [](const Value& v) { return v.toString(); },
        [](Type t) {
            // Types left out, such as Bool, are formatted by Value: the server's text for true is
            // just "t".
            return t == Type::String || isWhole(t) || t == Type::Decimal || t == Type::Double || t == Type::Date;
        },
        [&](const RawCell& c) { return serverText(c, d->lastText[static_cast<size_t>(col_)]); });
}

qint64 Field::asInt64() const {
    // A null reads as 0, so isNull() is needed to tell the two apart.
    return readText(
        q_->d.get(), col_, qint64(0), [](const Value& v) { return v.toInt64(); }, isWhole,
        [](const char* text) { return pgtext::parseInt64(text, -1); });
}

int Field::asInt() const { return static_cast<int>(asInt64()); }

double Field::asDouble() const {
    return readField(
        q_->d.get(), col_, 0.0, [](const Value& v) { return v.toDouble(); },
        [](Type t) { return t == Type::Double || t == Type::Decimal || isWhole(t); },
        [](const RawCell& c) { return pgtext::parseDouble(c.data, c.length); });
}

Decimal Field::asDecimal() const {
    return readText(
        q_->d.get(), col_, Decimal(), [](const Value& v) { return v.toDecimal(); },
        [](Type t) { return t == Type::Decimal || isWhole(t); },
        [](const char* text) { return Decimal::fromUtf8(text, -1); });
}

bool Field::asBool() const {
    return readText(
        q_->d.get(), col_, false, [](const Value& v) { return v.toBool(); }, [](Type t) { return t == Type::Bool; },
        [](const char* text) { return text[0] == 't'; });
}

QDate Field::asDate() const {
    return readText(
        q_->d.get(), col_, QDate(), [](const Value& v) { return v.toDate(); }, [](Type t) { return t == Type::Date; },
        [](const char* text) { return pgtext::parseDate(text, -1); });
}

QDateTime Field::asDateTime() const { return value().toDateTime(); }
QTime Field::asTime() const { return value().toTime(); }
QByteArray Field::asBytes() const { return value().toBytes(); }

void Field::setValue(const Value& v) const {
    auto* d = q_->d.get();
    d->checkColumn(col_);
    if (!d->editing()) throw DbError(QStringLiteral("Setul de date nu este in modul de editare sau inserare."));
    // setting() indexes cols unchecked, which is why checkColumn() runs first.
    const FieldSetting* s = d->setting(col_);
    if (s && s->readOnly) throw DbError(QStringLiteral("Campul '%1' nu poate fi modificat.").arg(d->label(col_)));
    // A refused value throws before anything is stored, so the old value and its modified flag
    // stay.
    d->buf[static_cast<size_t>(col_)] = coerceAssigned(v, d->cols[static_cast<size_t>(col_)].type, d->label(col_));
    // Set even when the new value equals the old one.
    d->modified[static_cast<size_t>(col_)] = 1;
    const int p = d->pos;
    // While controls are disabled, this only records that a notification was held back.
    d->notify([&] { d->sRowChanged(p); });
    // Runs even while controls are disabled, and after the store, so the callback reads the new
    // value. An assignment made inside it enters setValue() again.
    if (q_->onFieldChanged) q_->onFieldChanged(*q_, *this);
}

bool Field::isModified() const {
    const auto* d = q_->d.get();
    // Answers false for a bad column instead of raising an error, and ignores the flags outside
    // editing.
    return d->editing() && col_ >= 0 && static_cast<size_t>(col_) < d->modified.size() && d->modified[static_cast<size_t>(col_)];
}

int Field::maxLength() const {
    const auto* d = q_->d.get();
    d->checkColumn(col_);
    const FieldSetting* s = d->setting(col_);
    // A setting of 0 counts as a limit; only a negative one falls back to the column's.
    if (s && s->maxLength >= 0) return s->maxLength;
    return d->cols[static_cast<size_t>(col_)].maxLength;
}

bool Field::isRequired() const {
    auto* d = q_->d.get();
    d->checkColumn(col_);
    const FieldSetting* s = d->setting(col_);
    // requiredSet tells an explicit "not required" from no setting at all, so false can override
    // the updater's answer.
    if (s && s->requiredSet) return s->required;
    return d->updater.isRequiredColumn(col_);
}

QString Field::displayLabel() const {
    q_->d->checkColumn(col_);
    return q_->d->label(col_);
}

bool Field::isReadOnly() const {
    q_->d->checkColumn(col_);
    const FieldSetting* s = q_->d->setting(col_);
    // Reflects the field setting alone; whether the dataset is in edit mode is checked separately
    // by setValue().
    return s && s->readOnly;
}

// The setters pass the column's name, and setting() also looks up by lower-cased name, so result
// columns sharing a name share their settings.
void Field::setRequired(bool on) const { q_->setFieldRequired(name(), on); }
void Field::setMaxLength(int chars) const { q_->setFieldMaxLength(name(), chars); }
void Field::setDisplayLabel(const QString& label) const { q_->setFieldDisplayLabel(name(), label); }
void Field::setReadOnly(bool on) const { q_->setFieldReadOnly(name(), on); }


}  // namespace kvo::db
