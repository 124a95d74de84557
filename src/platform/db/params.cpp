/*
 * Keeps parameter values by name and turns ":name" placeholders into PostgreSQL's numbered ones.
 * Values sit in a vector in the order of their first assignment, and lookups go through find(),
 * which ignores case. rewriteNamedParams() walks the segments of SqlScanner and changes only those
 * of kind Code. Index i of the names it returns belongs to $(i+1), so values have to be sent in
 * that order.
 */
#include "platform/db/params.h"

#include "platform/db/sql_scanner.h"

namespace kvo::db {

Params::Params(std::initializer_list<std::pair<QString, Value>> values) {
    for (const auto& [n, v] : values) set(n, v);
}

int Params::find(const QString& name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].first.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Assigning again changes only the value: the name keeps its first spelling and its place in
// names().
Params& Params::set(const QString& name, const Value& value) {
    const int i = find(name);
    if (i >= 0)
        items_[static_cast<size_t>(i)].second = value;
    else
        items_.emplace_back(name, value);
    return *this;
}

// An unassigned name and an assigned null both give a null Value; isAssigned() tells them apart.
Value Params::value(const QString& name) const {
    const int i = find(name);
    return i >= 0 ? items_[static_cast<size_t>(i)].second : Value();
}

bool Params::isAssigned(const QString& name) const { return find(name) >= 0; }

void Params::remove(const QString& name) {
    const int i = find(name);
    if (i >= 0) items_.erase(items_.begin() + i);
}

void Params::clear() { items_.clear(); }

QStringList Params::names() const {
    QStringList out;
    for (const auto& it : items_) out << it.first;
    return out;
}

void Params::merge(const Params& other) {
    for (const auto& [n, v] : other.items_) set(n, v);
}

namespace {

inline bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }

}  // namespace

RewrittenSql rewriteNamedParams(const QString& s) {
    RewrittenSql out;
    out.sql.reserve(s.size() + 16);
    const qsizetype n = s.size();
    SqlScanner scanner(s);
    SqlScanner::Segment seg;
    while (scanner.next(seg)) {
        if (seg.kind != SqlScanner::Kind::Code) {
            out.sql += QStringView(s).mid(seg.begin, seg.end - seg.begin);
            continue;
        }
        qsizetype i = seg.begin;
        while (i < seg.end) {
            qsizetype colon = s.indexOf(QLatin1Char(':'), i);
            if (colon < 0 || colon >= seg.end) colon = seg.end;
            out.sql += QStringView(s).mid(i, colon - i);
            i = colon;
            if (i >= seg.end) break;
            // Both colons are taken at once; otherwise the second one in "x::date" would be
            // examined on its own as a possible placeholder.
            if (i + 1 < n && s[i + 1] == QLatin1Char(':')) {
                out.sql += QLatin1String("::");  // a cast
                i += 2;
            } else if (i + 1 < n && isIdentStart(s[i + 1]) && (i == 0 || s[i - 1] != QLatin1Char(':'))) {
                qsizetype j = i + 1;
                while (j < seg.end && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_'))) ++j;
                const QString name = s.mid(i + 1, j - i - 1).toLower();
                // Names are compared in lower case, so "a = :Id or b = :ID or c = :x" becomes "a =
                // $1 or b = $1 or c = $2" with the names id and x.
                qsizetype k = out.names.indexOf(name);
                if (k < 0) {
                    out.names << name;
                    k = out.names.size() - 1;
                }
                out.sql += QLatin1Char('$') + QString::number(k + 1);
                i = j;
            } else {
                // A colon with no name after it, as in the slice [1:2], is copied; the step of one
                // keeps the loop from finding it again.
                out.sql += QLatin1Char(':');
                ++i;
            }
        }
    }
    return out;
}

QStringList paramNames(const QString& sql) { return rewriteNamedParams(sql).names; }

}  // namespace kvo::db
