#include "platform/db/params.h"

namespace kvo::db {

Params::Params(std::initializer_list<std::pair<QString, Value>> values) {
    for (const auto& [n, v] : values) set(n, v);
}

int Params::find(const QString& name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].first.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

Params& Params::set(const QString& name, const Value& value) {
    const int i = find(name);
    if (i >= 0)
        items_[static_cast<size_t>(i)].second = value;
    else
        items_.emplace_back(name, value);
    return *this;
}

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
inline bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Length of a dollar-quote tag starting at i ("$$" or "$tag$"), 0 when none.
int dollarTag(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    if (j < n && s[j] == QLatin1Char('$')) return 2;
    if (j >= n || !isIdentStart(s[j])) return 0;
    while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_'))) ++j;
    if (j < n && s[j] == QLatin1Char('$')) return static_cast<int>(j - i + 1);
    return 0;
}

}  // namespace

RewrittenSql rewriteNamedParams(const QString& s) {
    RewrittenSql out;
    out.sql.reserve(s.size() + 16);
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto copyTo = [&](qsizetype end) {
        out.sql += QStringView(s).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            // E'...' allows backslash escapes.
            const bool escapes = i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
                                 (i < 2 || !isIdentChar(s[i - 2]));
            qsizetype j = i + 1;
            while (j < n) {
                if (escapes && s[j] == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyTo(std::min(j + 1, n));
        } else if (c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == QLatin1Char('"')) {
                    if (j + 1 < n && s[j + 1] == QLatin1Char('"')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyTo(std::min(j + 1, n));
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            qsizetype j = s.indexOf(QLatin1Char('\n'), i);
            copyTo(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int depth = 0;
            qsizetype j = i;
            while (j < n) {
                if (s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (s[j] == QLatin1Char('*') && j + 1 < n && s[j + 1] == QLatin1Char('/')) {
                    j += 2;
                    if (--depth == 0) break;
                } else {
                    ++j;
                }
            }
            copyTo(std::min(j, n));
        } else if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(s[i - 1])) && dollarTag(s, i) > 0) {
            const int len = dollarTag(s, i);
            const QString tag = s.mid(i, len);
            const qsizetype close = s.indexOf(tag, i + len);
            copyTo(close < 0 ? n : close + len);
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && s[i + 1] == QLatin1Char(':')) {
                copyTo(i + 2);  // a cast
            } else if (i + 1 < n && isIdentStart(s[i + 1]) && (i == 0 || s[i - 1] != QLatin1Char(':'))) {
                qsizetype j = i + 1;
                while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_'))) ++j;
                const QString name = s.mid(i + 1, j - i - 1).toLower();
                qsizetype k = out.names.indexOf(name);
                if (k < 0) {
                    out.names << name;
                    k = out.names.size() - 1;
                }
                out.sql += QLatin1Char('$') + QString::number(k + 1);
                i = j;
            } else {
                copyTo(i + 1);
            }
        } else {
            // Plain text up to the next special character.
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = s[j];
                if (d == QLatin1Char('\'') || d == QLatin1Char('"') || d == QLatin1Char('-') || d == QLatin1Char('/') ||
                    d == QLatin1Char('$') || d == QLatin1Char(':'))
                    break;
                ++j;
            }
            copyTo(j);
        }
    }
    return out;
}

QStringList paramNames(const QString& sql) { return rewriteNamedParams(sql).names; }

}  // namespace kvo::db
