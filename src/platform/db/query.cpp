#include "platform/db/query.h"

#include "platform/db/errors.h"
#include "platform/db/filter_expr.h"
#include "platform/db/quoting.h"

#include <QHash>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <libpq-fe.h>
#include <unordered_map>

namespace kvo::db {

namespace {

// A row kept on the client in the server's text form: an edited row of the
// result, or a row added by insert/append.
struct TextRow {
    std::vector<QByteArray> cells;
    std::vector<char> nulls;
    explicit TextRow(size_t n = 0) : cells(n), nulls(n, 1) {}
};

struct FieldSetting {
    bool requiredSet = false;
    bool required = false;
    int maxLength = -1;  // -1: from the column type
    QString label;
    bool readOnly = false;
};

struct TableAtt {
    QString name;
    bool notNull = false;
    bool hasDefault = false;
    bool generated = false;
    unsigned typeOid = 0;
};

const ColumnInfo& emptyColumn() {
    static const ColumnInfo c;
    return c;
}

QString msgNotActive() { return QStringLiteral("Setul de date nu este deschis."); }

}  // namespace

struct Query::Private {
    Query* q = nullptr;
    QPointer<Connection> conn;
    QString sql;
    Params params;

    // result
    bool active = false;
    Result res;
    const PGresult* pg = nullptr;
    int baseRows = 0;
    std::vector<ColumnInfo> cols;
    QHash<QString, int> colIndex;  // lower-case name -> column
    std::vector<TextRow> extra;    // physical rows baseRows + i
    std::unordered_map<int, TextRow> overlay;

    // row order: identity (0..baseRows-1) until something changes it
    bool identity = true;
    std::vector<int> order;  // live rows in unfiltered order (when !identity)
    bool hasView = false;
    std::vector<int> view;   // filtered/sorted rows (when hasView)

    int pos = -1;
    bool eof = true, bof = true;
    DatasetState state = DatasetState::Inactive;

    // edit buffer
    std::vector<Value> buf;
    std::vector<char> modified;
    int editPhys = -1;
    int prevPos = -1;

    // updates
    QString updTable;
    QStringList keys;
    bool ctid = false;
    bool readOnly = false;
    bool metaLoaded = false;
    QString qualifiedTable;
    QHash<int, TableAtt> atts;       // attnum -> attribute
    QHash<QString, TableAtt> attByName;
    unsigned tableOid = 0;
    std::vector<QString> colAtt;     // per column: table column written, or empty

    QHash<QString, FieldSetting> settings;

    // views
    int disableCount = 0;
    bool suppressed = false;
    bool detailsPending = false;

    // master-detail
    QPointer<Query> master;
    QList<MasterLink> links;
    std::vector<QPointer<Query>> details;

    // filter and sort
    QString filterText;
    std::shared_ptr<detail::FilterExpr> filterExpr;
    bool filtered = false;
    bool filterCI = false;
    std::function<bool(const Query&, int)> predicate;
    QList<SortKey> sort;

    // ----------------------------------------------------------- helpers
    int count() const {
        if (!active) return 0;
        if (hasView) return static_cast<int>(view.size());
        if (!identity) return static_cast<int>(order.size());
        return baseRows;
    }
    int physAt(int p) const {
        if (p < 0 || p >= count()) return -1;
        if (hasView) return view[static_cast<size_t>(p)];
        if (!identity) return order[static_cast<size_t>(p)];
        return p;
    }
    int curPhys() const { return physAt(pos); }
    int physCount() const { return baseRows + static_cast<int>(extra.size()); }
    bool editing() const { return state == DatasetState::Edit || state == DatasetState::Insert; }

    void materialize() {
        if (!identity) return;
        order.resize(static_cast<size_t>(baseRows));
        for (int i = 0; i < baseRows; ++i) order[static_cast<size_t>(i)] = i;
        identity = false;
    }

    static RawCell fromText(const TextRow& r, int col) {
        RawCell c;
        if (col < 0 || static_cast<size_t>(col) >= r.cells.size() || r.nulls[static_cast<size_t>(col)]) return c;
        const QByteArray& b = r.cells[static_cast<size_t>(col)];
        c.data = b.constData();
        c.length = static_cast<int>(b.size());
        c.isNull = false;
        return c;
    }

    RawCell cell(int phys, int col) const {
        if (phys < 0 || col < 0 || col >= static_cast<int>(cols.size())) return RawCell();
        if (phys < baseRows) {
            if (!overlay.empty()) {
                auto it = overlay.find(phys);
                if (it != overlay.end()) return fromText(it->second, col);
            }
            // Text-format values are NUL-terminated without inner NULs; a
            // null reads as "" too, so only empty values ask for the flag.
            const char* v = PQgetvalue(pg, phys, col);
            if (!v || (*v == 0 && PQgetisnull(pg, phys, col))) return RawCell();
            RawCell c;
            c.data = v;
            c.length = static_cast<int>(std::strlen(v));
            c.isNull = false;
            return c;
        }
        const size_t e = static_cast<size_t>(phys - baseRows);
        if (e >= extra.size()) return RawCell();
        return fromText(extra[e], col);
    }

    Value cellValue(int phys, int col) const {
        const RawCell c = cell(phys, col);
        if (c.isNull) return Value();
        return Value::fromPgText(cols[static_cast<size_t>(col)].type, c.data, c.length);
    }

    // Value of a field of the current row as seen by readers.
    bool readBuffer(int col) const { return editing() && col >= 0 && static_cast<size_t>(col) < buf.size(); }

    void checkActive() const {
        if (!active) throw DbError(msgNotActive());
    }
    void checkColumn(int col) const {
        checkActive();
        if (col < 0 || col >= static_cast<int>(cols.size())) throw DbError(QStringLiteral("Camp inexistent (indexul %1).").arg(col));
    }

    const FieldSetting* setting(int col) const {
        auto it = settings.constFind(cols[static_cast<size_t>(col)].name.toLower());
        return it == settings.constEnd() ? nullptr : &it.value();
    }

    QString label(int col) const {
        const FieldSetting* s = setting(col);
        return s && !s->label.isEmpty() ? s->label : cols[static_cast<size_t>(col)].name;
    }

    // --- signals (quiet while controls are disabled)
    bool quiet() const { return disableCount > 0; }
    template <class F>
    void notify(F&& f) {
        if (quiet())
            suppressed = true;
        else
            f();
    }

    // View notifications: the Qt signal and the observers.
    std::vector<QueryObserver*> observers;
    void sReset() {
        emit q->reset();
        for (auto* o : observers) o->queryReset();
    }
    // Emits a row signal and tells the observers the same.
    template <class Signal, class Method>
    void notifyRow(Signal signal, Method method, int p) {
        emit (q->*signal)(p);
        for (auto* o : observers) (o->*method)(p);
    }
    void sRowAboutToBeInserted(int p) {
        notifyRow(&Query::rowAboutToBeInserted, &QueryObserver::queryRowAboutToBeInserted, p);
    }
    void sRowInserted(int p) { notifyRow(&Query::rowInserted, &QueryObserver::queryRowInserted, p); }
    void sRowAboutToBeRemoved(int p) {
        notifyRow(&Query::rowAboutToBeRemoved, &QueryObserver::queryRowAboutToBeRemoved, p);
    }
    void sRowRemoved(int p) { notifyRow(&Query::rowRemoved, &QueryObserver::queryRowRemoved, p); }
    void sRowChanged(int p) { notifyRow(&Query::rowChanged, &QueryObserver::queryRowChanged, p); }

    // defined below
    void openWith(const Result& r);
    void applyMasterParams();
    void rebuildView();
    void scrolled();
    void notifyDetails();
    void masterMoved();
    void checkBrowse();
    void loadMeta();
    void checkCanModify() const;
    void startEdit();
    void finishInsertRemoval(bool dropRow);
    QString keyWhere(int phys, Params& p, int& n) const;
    void storeRow(int phys, const Result* returned);
    int findRow(const QStringList& fields, const QList<Value>& values, LocateOptions options) const;
    void applyViewChange();
    bool tableRequired(int col) const;
    void insertRow(bool atEnd);
};

// ====================================================================== Field

QString Field::name() const { return info().name; }
Type Field::type() const { return info().type; }

const ColumnInfo& Field::info() const {
    if (!q_ || col_ < 0 || col_ >= static_cast<int>(q_->d->cols.size())) return emptyColumn();
    return q_->d->cols[static_cast<size_t>(col_)];
}

bool Field::isNull() const {
    const auto* d = q_->d.get();
    d->checkColumn(col_);
    if (d->readBuffer(col_)) return d->buf[static_cast<size_t>(col_)].isNull();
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
    if (d->readBuffer(col)) return conv(d->buf[static_cast<size_t>(col)]);
    const RawCell c = d->cell(d->curPhys(), col);
    if (c.isNull) return nullValue;
    const Type t = d->cols[static_cast<size_t>(col)].type;
    if (fast(t)) return parse(c);
    return conv(Value::fromPgText(t, c.data, c.length));
}

bool isWhole(Type t) { return t == Type::Int32 || t == Type::Int64; }

}  // namespace

QString Field::asString() const {
    return readField(
        q_->d.get(), col_, QString(), [](const Value& v) { return v.toString(); },
        [](Type t) {
            return t == Type::String || isWhole(t) || t == Type::Decimal || t == Type::Double || t == Type::Date;
        },
        [](const RawCell& c) { return QString::fromUtf8(c.data, c.length); });
}

qint64 Field::asInt64() const {
    return readField(
        q_->d.get(), col_, qint64(0), [](const Value& v) { return v.toInt64(); }, isWhole,
        [](const RawCell& c) { return pgtext::parseInt64(c.data, c.length); });
}

int Field::asInt() const { return static_cast<int>(asInt64()); }

double Field::asDouble() const {
    return readField(
        q_->d.get(), col_, 0.0, [](const Value& v) { return v.toDouble(); },
        [](Type t) { return t == Type::Double || t == Type::Decimal || isWhole(t); },
        [](const RawCell& c) { return pgtext::parseDouble(c.data, c.length); });
}

Decimal Field::asDecimal() const {
    return readField(
        q_->d.get(), col_, Decimal(), [](const Value& v) { return v.toDecimal(); },
        [](Type t) { return t == Type::Decimal || isWhole(t); },
        [](const RawCell& c) { return Decimal::fromUtf8(c.data, c.length); });
}

bool Field::asBool() const {
    return readField(
        q_->d.get(), col_, false, [](const Value& v) { return v.toBool(); }, [](Type t) { return t == Type::Bool; },
        [](const RawCell& c) { return c.length > 0 && c.data[0] == 't'; });
}

QDate Field::asDate() const {
    return readField(
        q_->d.get(), col_, QDate(), [](const Value& v) { return v.toDate(); }, [](Type t) { return t == Type::Date; },
        [](const RawCell& c) { return pgtext::parseDate(c.data, c.length); });
}

QDateTime Field::asDateTime() const { return value().toDateTime(); }
QTime Field::asTime() const { return value().toTime(); }
QByteArray Field::asBytes() const { return value().toBytes(); }

namespace {

// Converts an assigned value to the field's type; text that is not a valid
// value of the type is refused.
Value coerceAssigned(const Value& v, Type t, const QString& label) {
    if (v.isNull() || v.type() == t) return v;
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
            if (l == QLatin1String("true") || l == QLatin1String("t") || l == QLatin1String("1") || l == QLatin1String("da")) return Value(true);
            if (l == QLatin1String("false") || l == QLatin1String("f") || l == QLatin1String("0") || l == QLatin1String("nu")) return Value(false);
            throw bad();
        }
        return Value(v.toBool());
    case Type::Int32:
    case Type::Int64: {
        if (fromText || v.type() == Type::Decimal || v.type() == Type::Double) {
            bool ok = false;
            const Decimal dec = fromText ? Decimal::fromString(s, &ok) : v.toDecimal();
            if (fromText && !ok) throw bad();
            if (dec != dec.rounded(0)) throw bad();
            const qint64 i = dec.toInt64();
            if (t == Type::Int32 && (i < std::numeric_limits<qint32>::min() || i > std::numeric_limits<qint32>::max())) throw bad();
            return t == Type::Int32 ? Value(static_cast<int>(i)) : Value(static_cast<long long>(i));
        }
        return t == Type::Int32 ? Value(v.toInt()) : Value(static_cast<long long>(v.toInt64()));
    }
    case Type::Double:
        if (fromText) {
            bool ok = false;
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

}  // namespace

void Field::setValue(const Value& v) const {
    auto* d = q_->d.get();
    d->checkColumn(col_);
    if (!d->editing()) throw DbError(QStringLiteral("Setul de date nu este in modul de editare sau inserare."));
    const FieldSetting* s = d->setting(col_);
    if (s && s->readOnly) throw DbError(QStringLiteral("Campul '%1' nu poate fi modificat.").arg(d->label(col_)));
    d->buf[static_cast<size_t>(col_)] = coerceAssigned(v, d->cols[static_cast<size_t>(col_)].type, d->label(col_));
    d->modified[static_cast<size_t>(col_)] = 1;
    const int p = d->pos;
    d->notify([&] { d->sRowChanged(p); });
    if (q_->onFieldChanged) q_->onFieldChanged(*q_, *this);
}

bool Field::isModified() const {
    const auto* d = q_->d.get();
    return d->editing() && col_ >= 0 && static_cast<size_t>(col_) < d->modified.size() && d->modified[static_cast<size_t>(col_)];
}

int Field::maxLength() const {
    const auto* d = q_->d.get();
    d->checkColumn(col_);
    const FieldSetting* s = d->setting(col_);
    if (s && s->maxLength >= 0) return s->maxLength;
    return d->cols[static_cast<size_t>(col_)].maxLength;
}

bool Field::isRequired() const {
    auto* d = q_->d.get();
    d->checkColumn(col_);
    const FieldSetting* s = d->setting(col_);
    if (s && s->requiredSet) return s->required;
    return d->tableRequired(col_);
}

QString Field::displayLabel() const {
    q_->d->checkColumn(col_);
    return q_->d->label(col_);
}

bool Field::isReadOnly() const {
    q_->d->checkColumn(col_);
    const FieldSetting* s = q_->d->setting(col_);
    return s && s->readOnly;
}

void Field::setRequired(bool on) const { q_->setFieldRequired(name(), on); }
void Field::setMaxLength(int chars) const { q_->setFieldMaxLength(name(), chars); }
void Field::setDisplayLabel(const QString& label) const { q_->setFieldDisplayLabel(name(), label); }
void Field::setReadOnly(bool on) const { q_->setFieldReadOnly(name(), on); }

// ===================================================== Query::Private helpers

bool Query::Private::tableRequired(int col) const {
    if (!metaLoaded || static_cast<size_t>(col) >= colAtt.size() || colAtt[static_cast<size_t>(col)].isEmpty()) return false;
    auto it = attByName.constFind(colAtt[static_cast<size_t>(col)]);
    return it != attByName.constEnd() && it->notNull && !it->hasDefault && !it->generated;
}

void Query::Private::applyMasterParams() {
    if (!master) return;
    for (const MasterLink& l : links) {
        Value v;
        if (master->isActive() && !master->isEmpty()) v = master->field(l.masterField).value();
        params.set(l.param, v);
    }
}

void Query::Private::rebuildView() {
    const bool useFilter = filtered && filterExpr;
    if (!useFilter && !predicate && sort.isEmpty()) {
        hasView = false;
        view.clear();
        return;
    }
    if (useFilter) filterExpr->bind(*q);
    for (const SortKey& k : sort)
        if (k.column < 0 || k.column >= static_cast<int>(cols.size()))
            throw DbError(QStringLiteral("Coloana de sortare %1 nu exista.").arg(k.column));
    const int n = identity ? baseRows : static_cast<int>(order.size());
    std::vector<int> v;
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int phys = identity ? i : order[static_cast<size_t>(i)];
        if (useFilter && !filterExpr->eval(*q, phys, filterCI)) continue;
        if (predicate && !predicate(*q, phys)) continue;
        v.push_back(phys);
    }
    if (!sort.isEmpty()) {
        const size_t m = v.size();
        std::vector<std::vector<Value>> keysVals(static_cast<size_t>(sort.size()));
        for (int k = 0; k < sort.size(); ++k) {
            auto& kv = keysVals[static_cast<size_t>(k)];
            kv.reserve(m);
            for (size_t i = 0; i < m; ++i) kv.push_back(cellValue(v[i], sort[k].column));
        }
        std::vector<int> idx(m);
        for (size_t i = 0; i < m; ++i) idx[i] = static_cast<int>(i);
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            for (int k = 0; k < sort.size(); ++k) {
                const Value& x = keysVals[static_cast<size_t>(k)][static_cast<size_t>(a)];
                const Value& y = keysVals[static_cast<size_t>(k)][static_cast<size_t>(b)];
                int c;
                if (x.isNull() || y.isNull())
                    c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
                else
                    c = detail::compareValues(x, y, true).value_or(0);
                if (c != 0) return sort[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<int> sorted(m);
        for (size_t i = 0; i < m; ++i) sorted[i] = v[static_cast<size_t>(idx[i])];
        v.swap(sorted);
    }
    view.swap(v);
    hasView = true;
}

void Query::Private::applyViewChange() {
    if (!active) return;
    checkBrowse();
    const int keep = curPhys();
    rebuildView();
    pos = -1;
    const int n = count();
    if (keep >= 0)
        for (int p = 0; p < n; ++p)
            if (physAt(p) == keep) {
                pos = p;
                break;
            }
    if (pos < 0 && n > 0) pos = 0;
    bof = pos <= 0;
    eof = n == 0;
    notify([&] { sReset(); });
    scrolled();
}

void Query::Private::scrolled() {
    notify([&] { emit q->currentChanged(pos); });
    if (quiet())
        detailsPending = true;
    else
        notifyDetails();
    if (q->onAfterScroll) q->onAfterScroll(*q);
}

void Query::Private::notifyDetails() {
    detailsPending = false;
    const auto copy = details;
    for (const auto& det : copy)
        if (det) det->d->masterMoved();
}

void Query::Private::masterMoved() {
    if (!active || !master) return;
    if (!master->isActive()) {
        q->close();
        return;
    }
    bool changed = false;
    for (const MasterLink& l : links) {
        Value v;
        if (!master->isEmpty()) v = master->field(l.masterField).value();
        if (!params.isAssigned(l.param) || params.value(l.param) != v) changed = true;
    }
    if (!changed) return;
    checkBrowse();
    q->close();
    q->open();
}

void Query::Private::checkBrowse() {
    if (editing()) q->post();
}

void Query::Private::checkCanModify() const {
    checkActive();
    if (readOnly) throw DbError(QStringLiteral("Setul de date este doar pentru citire."));
    if (updTable.isEmpty()) throw DbError(QStringLiteral("Setul de date nu poate fi modificat: nu are o tabela de actualizare."));
    if (keys.isEmpty() && !ctid) throw DbError(QStringLiteral("Setul de date nu poate fi modificat: nu are campuri cheie."));
    if (!conn) throw DbError(QStringLiteral("Setul de date nu are o conexiune."));
}

void Query::Private::loadMeta() {
    if (metaLoaded) return;
    const Result r = conn->select(QStringLiteral(
        "select c.oid::int8, quote_ident(n.nspname) || '.' || quote_ident(c.relname), a.attnum, a.attname,\n"
        "       a.attnotnull, a.atthasdef or a.attidentity <> '', a.attgenerated <> '', a.atttypid::int8\n"
        "from pg_class c\n"
        "join pg_namespace n on n.oid = c.relnamespace\n"
        "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped\n"
        "where c.oid = :t::regclass\n"
        "order by a.attnum"),
        Params{{QStringLiteral("t"), updTable}});
    if (r.rowCount() == 0) throw DbError(QStringLiteral("Tabela '%1' nu are coloane.").arg(updTable));
    atts.clear();
    attByName.clear();
    tableOid = static_cast<unsigned>(r.value(0, 0).toInt64());
    qualifiedTable = r.value(0, 1).toString();
    for (int i = 0; i < r.rowCount(); ++i) {
        TableAtt a;
        a.name = r.value(i, 3).toString();
        a.notNull = r.value(i, 4).toBool();
        a.hasDefault = r.value(i, 5).toBool();
        a.generated = r.value(i, 6).toBool();
        a.typeOid = static_cast<unsigned>(r.value(i, 7).toInt64());
        atts.insert(r.value(i, 2).toInt(), a);
        attByName.insert(a.name, a);
    }
    bool anyFromTable = false;
    for (const ColumnInfo& c : cols)
        if (c.tableOid == tableOid) anyFromTable = true;
    colAtt.assign(cols.size(), QString());
    for (size_t i = 0; i < cols.size(); ++i) {
        const ColumnInfo& c = cols[i];
        const TableAtt* a = nullptr;
        if (anyFromTable) {
            if (c.tableOid == tableOid) {
                auto it = atts.constFind(c.tableColumn);
                if (it != atts.constEnd()) a = &it.value();
            }
        } else {
            // A view or function result: columns match the table by name.
            auto it = attByName.constFind(c.serverName);
            if (it != attByName.constEnd()) a = &it.value();
        }
        if (a && !a->generated) colAtt[i] = a->name;
    }
    metaLoaded = true;
}

QString Query::Private::keyWhere(int phys, Params& p, int& n) const {
    // Original values as the server sent them: the server reads them back
    // into the column's type exactly (untyped parameters).
    auto cond = [&](const QString& att, int col, bool asText) {
        const RawCell c = cell(phys, col);
        if (c.isNull) return quoteIdent(att) + QStringLiteral(" IS NULL");
        const QString ph = QStringLiteral("k%1").arg(++n);
        p.set(ph, Value(QString::fromUtf8(c.data, c.length)));
        return quoteIdent(att) + (asText ? QStringLiteral("::text = :") : QStringLiteral(" = :")) + ph;
    };
    QStringList parts;
    if (!keys.isEmpty()) {
        for (const QString& k : keys) {
            const int col = q->fieldIndex(k);
            if (col < 0) throw DbError(QStringLiteral("Campul cheie '%1' nu exista.").arg(k));
            const QString& att = colAtt[static_cast<size_t>(col)];
            if (att.isEmpty()) throw DbError(QStringLiteral("Campul cheie '%1' nu apartine tabelei %2.").arg(k, updTable));
            parts << cond(att, col, false);
        }
        return parts.join(QStringLiteral(" AND "));
    }
    // ctid mode
    const int cc = q->fieldIndex(QStringLiteral("ctid"));
    if (cc >= 0 && !cell(phys, cc).isNull) {
        const RawCell c = cell(phys, cc);
        const QString ph = QStringLiteral("k%1").arg(++n);
        p.set(ph, Value(QString::fromUtf8(c.data, c.length)));
        return QStringLiteral("ctid = :") + ph + QStringLiteral("::tid");
    }
    for (size_t i = 0; i < cols.size(); ++i) {
        if (colAtt[i].isEmpty()) continue;
        const auto t = attByName.value(colAtt[i]).typeOid;
        const bool asText = t == 114 || t == 142 || t == 600 || t == 601 || t == 602 || t == 603 || t == 604 || t == 718;
        parts << cond(colAtt[i], static_cast<int>(i), asText);
    }
    if (parts.isEmpty()) throw DbError(QStringLiteral("Randul nu poate fi identificat in tabela %1.").arg(updTable));
    return QStringLiteral("ctid = (SELECT ctid FROM ") + qualifiedTable + QStringLiteral(" WHERE ") +
           parts.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1)");
}

void Query::Private::storeRow(int phys, const Result* returned) {
    TextRow row(cols.size());
    const bool isInsert = state == DatasetState::Insert;
    for (size_t i = 0; i < cols.size(); ++i) {
        int rc = -1;
        if (returned) {
            if (i < colAtt.size() && !colAtt[i].isEmpty())
                rc = returned->columnIndex(colAtt[i]);
            else if (ctid && cols[i].serverName == QLatin1String("ctid"))
                rc = returned->columnIndex(QStringLiteral("ctid"));
        }
        if (rc >= 0) {
            const RawCell c = returned->raw(0, rc);
            row.nulls[i] = c.isNull;
            if (!c.isNull) row.cells[i] = QByteArray(c.data, c.length);
        } else if (!isInsert && !modified[i]) {
            const RawCell c = cell(phys, static_cast<int>(i));
            row.nulls[i] = c.isNull;
            if (!c.isNull) row.cells[i] = QByteArray(c.data, c.length);
        } else {
            const Value& v = buf[i];
            row.nulls[i] = v.isNull();
            if (!v.isNull()) row.cells[i] = v.toPgText();
        }
    }
    if (phys < baseRows)
        overlay[phys] = std::move(row);
    else
        extra[static_cast<size_t>(phys - baseRows)] = std::move(row);
}

int Query::Private::findRow(const QStringList& fields, const QList<Value>& values, LocateOptions o) const {
    if (fields.size() != values.size())
        throw DbError(QStringLiteral("Numarul de valori nu corespunde numarului de campuri."));
    struct Key {
        int col;
        Type type;
        Value target;
        QByteArray bytes;
        QString text;
        bool fastBytes;
    };
    std::vector<Key> ks;
    for (int i = 0; i < fields.size(); ++i) {
        const int col = q->fieldIndex(fields[i]);
        if (col < 0) throw DbError(QStringLiteral("Campul '%1' nu a fost gasit.").arg(fields[i]));
        Key k;
        k.col = col;
        k.type = cols[static_cast<size_t>(col)].type;
        k.target = detail::coerceForCompare(values[i], k.type);
        k.text = k.target.toString();
        k.fastBytes = k.type == Type::String && !o.caseInsensitive && !o.partialKey && !k.target.isNull();
        if (k.fastBytes) k.bytes = k.text.toUtf8();
        ks.push_back(std::move(k));
    }
    const int n = count();
    for (int p = 0; p < n; ++p) {
        const int phys = physAt(p);
        bool all = true;
        for (const Key& k : ks) {
            const RawCell c = cell(phys, k.col);
            bool m;
            if (k.target.isNull()) {
                m = c.isNull;
            } else if (c.isNull) {
                m = false;
            } else if (k.fastBytes) {
                m = c.length == k.bytes.size() && std::memcmp(c.data, k.bytes.constData(), static_cast<size_t>(c.length)) == 0;
            } else if (k.type == Type::String) {
                const QString v = QString::fromUtf8(c.data, c.length);
                const auto cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                m = o.partialKey ? v.startsWith(k.text, cs) : v.compare(k.text, cs) == 0;
            } else {
                const Value v = Value::fromPgText(k.type, c.data, c.length);
                m = detail::compareValues(v, k.target, o.caseInsensitive).value_or(1) == 0;
            }
            if (!m) {
                all = false;
                break;
            }
        }
        if (all) return p;
    }
    return -1;
}

void Query::Private::openWith(const Result& r) {
    res = r;
    pg = r.handle();
    baseRows = r.rowCount();
    cols.clear();
    for (int i = 0; i < r.columnCount(); ++i) cols.push_back(r.column(i));
    colIndex.clear();
    for (size_t i = 0; i < cols.size(); ++i) colIndex.insert(cols[i].name.toLower(), static_cast<int>(i));
    extra.clear();
    overlay.clear();
    identity = true;
    order.clear();
    hasView = false;
    view.clear();
    metaLoaded = false;
    colAtt.clear();
    buf.clear();
    modified.clear();
    editPhys = -1;
    state = DatasetState::Browse;
    active = true;
    try {
        rebuildView();
    } catch (...) {
        active = false;
        state = DatasetState::Inactive;
        res = Result();
        pg = nullptr;
        baseRows = 0;
        cols.clear();
        colIndex.clear();
        throw;
    }
    pos = count() > 0 ? 0 : -1;
    bof = true;
    eof = count() == 0;
}

void Query::Private::insertRow(bool atEnd) {
    checkActive();
    checkBrowse();
    checkCanModify();
    loadMeta();
    extra.emplace_back(cols.size());
    const int phys = physCount() - 1;
    materialize();
    const int n = count();
    const int p = (atEnd || n == 0 || pos < 0) ? n : pos;
    notify([&] { sRowAboutToBeInserted(p); });
    if (hasView) {
        size_t ord = order.size();
        if (p < n) ord = static_cast<size_t>(std::find(order.begin(), order.end(), view[static_cast<size_t>(p)]) - order.begin());
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(ord), phys);
        view.insert(view.begin() + p, phys);
    } else {
        order.insert(order.begin() + p, phys);
    }
    prevPos = pos;
    pos = p;
    bof = eof = false;
    buf.assign(cols.size(), Value());
    modified.assign(cols.size(), 0);
    editPhys = phys;
    state = DatasetState::Insert;
    notify([&] {
        sRowInserted(p);
        emit q->stateChanged(state);
    });
    if (master && master->isActive() && !master->isEmpty()) {
        for (const MasterLink& l : links) {
            const int dc = q->fieldIndex(l.detailField.isEmpty() ? l.param : l.detailField);
            if (dc < 0) continue;
            try {
                buf[static_cast<size_t>(dc)] = coerceAssigned(master->field(l.masterField).value(), cols[static_cast<size_t>(dc)].type, label(dc));
                modified[static_cast<size_t>(dc)] = 1;
            } catch (const DbError&) {
                // A link value that does not fit the field is left for the user.
            }
        }
    }
    try {
        if (q->onNewRecord) q->onNewRecord(*q);
    } catch (...) {
        q->cancelEdit();
        throw;
    }
    scrolled();
}

// ====================================================================== Query

Query::Query(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) { d->q = this; }

Query::Query(Connection* conn, const QString& sql, QObject* parent) : Query(parent) {
    d->conn = conn;
    d->sql = sql;
}

Query::Query(Connection* conn, const QStringList& sqlLines, QObject* parent) : Query(parent) {
    d->conn = conn;
    d->sql = sqlLines.join(QLatin1Char('\n'));
}

Query::~Query() {
    const auto observers = d->observers;
    for (auto* o : observers) o->queryDestroyed();
    if (d->master) {
        auto& v = d->master->d->details;
        v.erase(std::remove_if(v.begin(), v.end(), [this](const QPointer<Query>& p) { return p.isNull() || p.data() == this; }), v.end());
    }
    for (auto& det : d->details)
        if (det) det->d->master = nullptr;
}

void Query::setConnection(Connection* conn) {
    if (d->conn == conn) return;
    close();
    d->conn = conn;
    d->metaLoaded = false;
}

Connection* Query::connection() const { return d->conn; }

void Query::setSql(const QString& sql) {
    close();
    d->sql = sql;
}

void Query::setSql(const QStringList& lines) { setSql(lines.join(QLatin1Char('\n'))); }

const QString& Query::sql() const { return d->sql; }
Params& Query::params() { return d->params; }
const Params& Query::params() const { return d->params; }

Query& Query::setParam(const QString& name, const Value& value) {
    d->params.set(name, value);
    return *this;
}

void Query::open() {
    if (d->active) return;
    if (!d->conn) throw DbError(QStringLiteral("Setul de date nu are o conexiune."));
    d->applyMasterParams();
    d->openWith(d->conn->select(d->sql, d->params));
    d->notify([&] {
        emit opened();
        d->sReset();
        emit stateChanged(d->state);
    });
    if (onAfterOpen) onAfterOpen(*this);
    d->scrolled();
}

void Query::openAsync() {
    if (d->active) return;
    if (!d->conn) throw DbError(QStringLiteral("Setul de date nu are o conexiune."));
    d->applyMasterParams();
    QPointer<Query> self(this);
    Result r = d->conn->selectAsync(d->sql, d->params);
    if (!self) return;  // destroyed by an event handled while waiting
    d->openWith(r);
    d->notify([&] {
        emit opened();
        d->sReset();
        emit stateChanged(d->state);
    });
    if (onAfterOpen) onAfterOpen(*this);
    d->scrolled();
}

void Query::cancel() {
    if (d->conn) d->conn->cancel();
}

void Query::close() {
    if (!d->active) return;
    if (onBeforeClose) onBeforeClose(*this);
    d->active = false;
    d->state = DatasetState::Inactive;
    d->res = Result();
    d->pg = nullptr;
    d->baseRows = 0;
    d->cols.clear();
    d->colIndex.clear();
    d->extra.clear();
    d->overlay.clear();
    d->identity = true;
    d->order.clear();
    d->hasView = false;
    d->view.clear();
    d->buf.clear();
    d->modified.clear();
    d->editPhys = -1;
    d->colAtt.clear();
    d->metaLoaded = false;
    d->pos = -1;
    d->eof = d->bof = true;
    d->notify([&] {
        emit closed();
        d->sReset();
        emit stateChanged(d->state);
    });
    const auto copy = d->details;
    for (const auto& det : copy)
        if (det) det->close();
}

void Query::refresh() {
    d->checkActive();
    d->checkBrowse();
    std::vector<Value> kv;
    const QStringList keys = d->keys;
    if (!keys.isEmpty() && d->count() > 0)
        for (const QString& k : keys) kv.push_back(field(k).value());
    const int oldPos = d->pos;
    d->applyMasterParams();
    Result r = d->conn->select(d->sql, d->params);
    d->openWith(r);
    int p = -1;
    if (!kv.empty()) p = d->findRow(keys, QList<Value>(kv.begin(), kv.end()), {});
    if (p < 0 && d->count() > 0) p = std::min(std::max(oldPos, 0), d->count() - 1);
    d->pos = p;
    d->bof = p <= 0;
    d->eof = d->count() == 0;
    d->notify([&] { d->sReset(); });
    d->scrolled();
}

qint64 Query::execSql() {
    if (!d->conn) throw DbError(QStringLiteral("Setul de date nu are o conexiune."));
    d->applyMasterParams();
    return d->conn->exec(d->sql, d->params);
}

bool Query::isActive() const { return d->active; }
DatasetState Query::state() const { return d->state; }
bool Query::isEmpty() const { return d->count() == 0; }

// --------------------------------------------------------------- navigation

void Query::first() {
    d->checkActive();
    d->checkBrowse();
    d->pos = d->count() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->count() == 0;
    d->scrolled();
}

void Query::last() {
    d->checkActive();
    d->checkBrowse();
    d->pos = d->count() - 1;
    d->eof = true;
    d->bof = d->count() == 0;
    d->scrolled();
}

void Query::next() {
    d->checkActive();
    d->checkBrowse();
    if (d->pos < d->count() - 1) {
        ++d->pos;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->eof = true;
    }
}

void Query::prior() {
    d->checkActive();
    d->checkBrowse();
    if (d->pos > 0) {
        --d->pos;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->bof = true;
    }
}

int Query::moveBy(int delta) {
    d->checkActive();
    d->checkBrowse();
    const int n = d->count();
    if (n == 0) {
        d->eof = d->bof = true;
        return 0;
    }
    const int target = std::clamp(d->pos + delta, 0, n - 1);
    const int moved = target - d->pos;
    d->bof = delta < 0 && d->pos + delta < 0;
    d->eof = delta > 0 && d->pos + delta > n - 1;
    if (moved != 0) {
        d->pos = target;
        d->scrolled();
    }
    return moved;
}

bool Query::eof() const { return !d->active || d->eof; }
bool Query::bof() const { return !d->active || d->bof; }
int Query::recordCount() const { return d->count(); }
int Query::recNo() const { return d->active && d->count() > 0 ? d->pos + 1 : 0; }

void Query::setRecNo(int recNo) {
    d->checkActive();
    d->checkBrowse();
    const int n = d->count();
    if (n == 0) return;
    d->pos = std::clamp(recNo - 1, 0, n - 1);
    d->bof = d->eof = false;
    d->scrolled();
}

// ------------------------------------------------------------------- fields

int Query::fieldCount() const { return static_cast<int>(d->cols.size()); }

QStringList Query::fieldNames() const {
    QStringList out;
    for (const auto& c : d->cols) out << c.name;
    return out;
}

Field Query::field(const QString& name) {
    d->checkActive();
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(QStringLiteral("Campul '%1' nu a fost gasit.").arg(name));
    return Field(this, i);
}

Field Query::findField(const QString& name) {
    const int i = fieldIndex(name);
    return i < 0 ? Field() : Field(this, i);
}

Field Query::fieldByIndex(int index) {
    d->checkColumn(index);
    return Field(this, index);
}

int Query::fieldIndex(const QString& name) const { return d->colIndex.value(name.toLower(), -1); }

const ColumnInfo& Query::columnInfo(int column) const {
    if (column < 0 || column >= static_cast<int>(d->cols.size())) return emptyColumn();
    return d->cols[static_cast<size_t>(column)];
}

void Query::setFieldRequired(const QString& name, bool on) {
    auto& s = d->settings[name.toLower()];
    s.requiredSet = true;
    s.required = on;
}

void Query::setFieldMaxLength(const QString& name, int chars) { d->settings[name.toLower()].maxLength = chars; }
void Query::setFieldDisplayLabel(const QString& name, const QString& label) { d->settings[name.toLower()].label = label; }
void Query::setFieldReadOnly(const QString& name, bool on) { d->settings[name.toLower()].readOnly = on; }

// ------------------------------------------------------- locate, bookmarks

bool Query::locate(const QStringList& fields, const QList<Value>& values, LocateOptions options) {
    d->checkActive();
    d->checkBrowse();
    const int p = d->findRow(fields, values, options);
    if (p < 0) return false;
    d->pos = p;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

bool Query::locate(const QString& field, const Value& value, LocateOptions options) {
    return locate(QStringList{field}, QList<Value>{value}, options);
}

Bookmark Query::bookmark() const { return d->active ? d->curPhys() : -1; }

namespace {
int positionOf(const Query& q, Bookmark b) {
    if (b < 0) return -1;
    const int n = q.recordCount();
    for (int p = 0; p < n; ++p)
        if (q.physicalRow(p) == b) return p;
    return -1;
}
}  // namespace

bool Query::bookmarkValid(Bookmark b) const { return d->active && positionOf(*this, b) >= 0; }

bool Query::gotoBookmark(Bookmark b) {
    d->checkActive();
    d->checkBrowse();
    const int p = positionOf(*this, b);
    if (p < 0) return false;
    d->pos = p;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

// -------------------------------------------------------------------- views

void Query::disableControls() { ++d->disableCount; }

void Query::enableControls() {
    if (d->disableCount == 0) return;
    if (--d->disableCount > 0) return;
    if (d->suppressed) {
        d->suppressed = false;
        d->sReset();
    }
    emit currentChanged(d->pos);
    if (d->detailsPending) d->notifyDetails();
}

bool Query::controlsDisabled() const { return d->disableCount > 0; }

// ------------------------------------------------------------------ updates

void Query::setUpdateTable(const QString& table) {
    d->updTable = table;
    d->metaLoaded = false;
}
const QString& Query::updateTable() const { return d->updTable; }
void Query::setKeyFields(const QStringList& fields) { d->keys = fields; }
const QStringList& Query::keyFields() const { return d->keys; }
void Query::setCtidMode(bool on) { d->ctid = on; }
bool Query::ctidMode() const { return d->ctid; }
void Query::setReadOnly(bool on) { d->readOnly = on; }
bool Query::isReadOnly() const { return d->readOnly; }

bool Query::canModify() const {
    return !d->readOnly && !d->updTable.isEmpty() && (!d->keys.isEmpty() || d->ctid) && d->conn;
}

void Query::edit() {
    d->checkActive();
    if (d->editing()) return;
    if (d->count() == 0) {
        insert();
        return;
    }
    d->checkCanModify();
    d->loadMeta();
    const int phys = d->curPhys();
    d->buf.resize(d->cols.size());
    for (size_t i = 0; i < d->cols.size(); ++i) d->buf[i] = d->cellValue(phys, static_cast<int>(i));
    d->modified.assign(d->cols.size(), 0);
    d->editPhys = phys;
    d->state = DatasetState::Edit;
    d->notify([&] { emit stateChanged(d->state); });
}

void Query::insert() { d->insertRow(false); }
void Query::append() { d->insertRow(true); }

void Query::post() {
    if (!d->active || !d->editing()) return;
    if (onBeforePost) onBeforePost(*this);
    if (!d->editing()) return;  // the handler cancelled
    const size_t n = d->cols.size();
    for (size_t i = 0; i < n; ++i) {
        const Field f(this, static_cast<int>(i));
        const Value& v = d->buf[i];
        if (v.isNull() && f.isRequired())
            throw DbError(QStringLiteral("Campul '%1' trebuie sa aiba o valoare.").arg(d->label(static_cast<int>(i))));
        const int max = f.maxLength();
        if (max > 0 && v.type() == Type::String && v.toString().size() > max)
            throw DbError(QStringLiteral("Valoarea campului '%1' depaseste lungimea maxima de %2 caractere.")
                              .arg(d->label(static_cast<int>(i)))
                              .arg(max));
    }
    std::optional<Result> returned;
    const QString ret = d->ctid ? QStringLiteral(" RETURNING *, ctid") : QStringLiteral(" RETURNING *");
    Params p;
    int k = 0;
    if (d->state == DatasetState::Edit) {
        QStringList sets;
        for (size_t i = 0; i < n; ++i) {
            if (!d->modified[i] || d->colAtt[i].isEmpty()) continue;
            const QString ph = QStringLiteral("v%1").arg(++k);
            sets << quoteIdent(d->colAtt[i]) + QStringLiteral(" = :") + ph;
            p.set(ph, d->buf[i]);
        }
        if (!sets.isEmpty()) {
            const QString where = d->keyWhere(d->editPhys, p, k);
            const Result r = d->conn->select(QStringLiteral("UPDATE ") + d->qualifiedTable + QStringLiteral(" SET ") +
                                                 sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where + ret,
                                             p);
            if (r.rowCount() == 0)
                throw DbError(QStringLiteral("Inregistrarea nu mai exista sau a fost modificata de alt utilizator."));
            returned = r;
        }
    } else {
        QStringList names, values;
        for (size_t i = 0; i < n; ++i) {
            if (!d->modified[i] || d->colAtt[i].isEmpty()) continue;
            const QString ph = QStringLiteral("v%1").arg(++k);
            names << quoteIdent(d->colAtt[i]);
            values << QStringLiteral(":") + ph;
            p.set(ph, d->buf[i]);
        }
        QString sql = QStringLiteral("INSERT INTO ") + d->qualifiedTable;
        if (names.isEmpty())
            sql += QStringLiteral(" DEFAULT VALUES");
        else
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   values.join(QStringLiteral(", ")) + QLatin1Char(')');
        returned = d->conn->select(sql + ret, p);
    }
    d->storeRow(d->editPhys, returned ? &*returned : nullptr);
    d->state = DatasetState::Browse;
    d->editPhys = -1;
    d->buf.clear();
    d->modified.clear();
    const int pos = d->pos;
    d->notify([&] {
        d->sRowChanged(pos);
        emit stateChanged(d->state);
    });
    if (onAfterPost) onAfterPost(*this);
    if (d->quiet())
        d->detailsPending = true;
    else
        d->notifyDetails();
}

void Query::cancelEdit() {
    if (!d->active) return;
    if (d->state == DatasetState::Edit) {
        d->state = DatasetState::Browse;
        d->buf.clear();
        d->modified.clear();
        d->editPhys = -1;
        const int pos = d->pos;
        d->notify([&] {
            d->sRowChanged(pos);
            emit stateChanged(d->state);
        });
        return;
    }
    if (d->state != DatasetState::Insert) return;
    const int phys = d->editPhys;
    const int at = d->pos;
    d->notify([&] { d->sRowAboutToBeRemoved(at); });
    d->order.erase(std::remove(d->order.begin(), d->order.end(), phys), d->order.end());
    if (d->hasView) d->view.erase(std::remove(d->view.begin(), d->view.end(), phys), d->view.end());
    if (phys == d->physCount() - 1) d->extra.pop_back();
    d->state = DatasetState::Browse;
    d->buf.clear();
    d->modified.clear();
    d->editPhys = -1;
    const int n = d->count();
    d->pos = n == 0 ? -1 : std::clamp(d->prevPos, 0, n - 1);
    d->bof = d->pos <= 0;
    d->eof = n == 0;
    d->notify([&] {
        d->sRowRemoved(at);
        emit stateChanged(d->state);
    });
    d->scrolled();
}

void Query::remove() {
    d->checkActive();
    if (d->state == DatasetState::Insert) {
        cancelEdit();
        return;
    }
    if (d->count() == 0) throw DbError(QStringLiteral("Operatia nu se poate efectua pe un set de date gol."));
    d->checkCanModify();
    d->loadMeta();
    if (onBeforeDelete) onBeforeDelete(*this);
    if (d->state == DatasetState::Edit) {
        d->state = DatasetState::Browse;
        d->buf.clear();
        d->modified.clear();
        d->editPhys = -1;
    }
    const int phys = d->curPhys();
    Params p;
    int k = 0;
    const QString where = d->keyWhere(phys, p, k);
    const qint64 affected = d->conn->exec(QStringLiteral("DELETE FROM ") + d->qualifiedTable + QStringLiteral(" WHERE ") + where, p);
    if (affected == 0) throw DbError(QStringLiteral("Inregistrarea nu mai exista sau a fost modificata de alt utilizator."));
    const int at = d->pos;
    d->notify([&] { d->sRowAboutToBeRemoved(at); });
    d->materialize();
    d->order.erase(std::remove(d->order.begin(), d->order.end(), phys), d->order.end());
    if (d->hasView) d->view.erase(d->view.begin() + at);
    d->overlay.erase(phys);
    const int n = d->count();
    if (d->pos >= n) d->pos = n - 1;
    d->bof = d->pos <= 0;
    d->eof = n == 0;
    d->notify([&] {
        d->sRowRemoved(at);
        emit stateChanged(d->state);
    });
    if (onAfterDelete) onAfterDelete(*this);
    d->scrolled();
}

bool Query::isModified() const {
    if (!d->editing()) return false;
    return std::any_of(d->modified.begin(), d->modified.end(), [](char c) { return c != 0; });
}

// ------------------------------------------------------------ master-detail

void Query::setMaster(Query* master, const QList<MasterLink>& links) {
    if (master == this) throw DbError(QStringLiteral("Un set de date nu poate fi propriul master."));
    for (Query* m = master; m; m = m->d->master)
        if (m == this) throw DbError(QStringLiteral("Legatura master-detaliu ar forma un ciclu."));
    if (d->master) {
        auto& v = d->master->d->details;
        v.erase(std::remove_if(v.begin(), v.end(), [this](const QPointer<Query>& p) { return p.isNull() || p.data() == this; }), v.end());
    }
    d->master = master;
    d->links = links;
    if (master) master->d->details.push_back(this);
}

Query* Query::master() const { return d->master; }

// ------------------------------------------------------------ filter, sort

void Query::setFilter(const QString& expression) {
    std::shared_ptr<detail::FilterExpr> e;
    if (!expression.trimmed().isEmpty()) e = detail::FilterExpr::parse(expression);
    if (e && d->active) e->bind(*this);
    d->filterExpr = e;
    d->filterText = expression;
    if (d->filtered) d->applyViewChange();
}

const QString& Query::filter() const { return d->filterText; }

void Query::setFiltered(bool on) {
    if (d->filtered == on) return;
    d->filtered = on;
    d->applyViewChange();
}

bool Query::isFiltered() const { return d->filtered; }

void Query::setFilterCaseInsensitive(bool on) {
    if (d->filterCI == on) return;
    d->filterCI = on;
    if (d->filtered) d->applyViewChange();
}

void Query::setFilterPredicate(std::function<bool(const Query&, int)> predicate) {
    d->predicate = std::move(predicate);
    d->applyViewChange();
}

void Query::setSortOrder(const QList<SortKey>& keys) {
    d->sort = keys;
    d->applyViewChange();
}

const QList<SortKey>& Query::sortOrder() const { return d->sort; }

// ---------------------------------------------------------------- raw access

int Query::physicalRowCount() const { return d->active ? d->physCount() : 0; }
int Query::physicalRow(int position) const { return d->physAt(position); }
int Query::currentPosition() const { return d->active && d->count() > 0 ? d->pos : -1; }
RawCell Query::rawValue(int physicalRow, int column) const { return d->cell(physicalRow, column); }
RawCell Query::rawValueAt(int position, int column) const {
    if (d->editing() && position == d->pos) {
        RawCell c;
        c.pending = true;
        return c;
    }
    return d->cell(d->physAt(position), column);
}
bool Query::isEditingPosition(int position) const { return d->editing() && position == d->pos; }
bool Query::isNullAt(int physicalRow, int column) const {
    if (d->editing() && physicalRow == d->editPhys && column >= 0 && static_cast<size_t>(column) < d->buf.size())
        return d->buf[static_cast<size_t>(column)].isNull();
    return d->cell(physicalRow, column).isNull;
}

Value Query::valueAt(int physicalRow, int column) const {
    if (d->editing() && physicalRow == d->editPhys && column >= 0 && static_cast<size_t>(column) < d->buf.size())
        return d->buf[static_cast<size_t>(column)];
    if (column < 0 || column >= static_cast<int>(d->cols.size())) return Value();
    return d->cellValue(physicalRow, column);
}

Type Query::fieldType(int column) const {
    if (column < 0 || column >= static_cast<int>(d->cols.size())) return Type::Null;
    return d->cols[static_cast<size_t>(column)].type;
}

const Result& Query::result() const { return d->res; }

bool Query::isUnmodifiedResult() const {
    return d->active && d->identity && !d->hasView && d->overlay.empty() && d->extra.empty() &&
           d->state == DatasetState::Browse;
}

void Query::addObserver(QueryObserver* observer) {
    if (observer && std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void Query::removeObserver(QueryObserver* observer) {
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer), d->observers.end());
}

}  // namespace kvo::db
