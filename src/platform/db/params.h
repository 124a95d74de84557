#pragma once
// Named parameters.
//
// SQL texts use ":name" placeholders (letters, digits, '_', starting with a
// letter or '_'); before sending, the text is rewritten to PostgreSQL's $n
// placeholders. Every distinct name (case-insensitive) gets one $n, so a name
// used twice is one parameter. The rewriter leaves alone: "::" casts (also
// ":: character varying" with a blank), string literals ('..', E'..' with
// backslash escapes), quoted identifiers, dollar-quoted text ($$..$$,
// $tag$..$tag$), -- and /* */ comments (nested), and array slices [1:2].
//
// Params holds the values by name; a value keeps its last assignment until
// changed or clear()ed. A statement naming a parameter that was never
// assigned is refused before it is sent (DbError "Parametrul 'x' nu are
// valoare."); an explicit Value::null() counts as assigned.
//
// Types sent: Bool as boolean, whole numbers as integer (bigint beyond the
// 32-bit range), Double and Decimal as numeric, Date as date, Bytes as
// bytea; text, date-times and times go untyped, so the server reads them as
// it would read a quoted literal in their place (text into varchar or char
// columns, a date-time into a date or timestamp argument of a function).
#include "platform/db/value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kvo::db {

class Params {
public:
    Params() = default;
    // Params{{"emitent", "KVO"}, {"data", QDate(2025, 3, 1)}}
    Params(std::initializer_list<std::pair<QString, Value>> values);

    // Assigns (or re-assigns) a value; names are case-insensitive. Returns *this for chaining.
    Params& set(const QString& name, const Value& value);
    // The value (null when unassigned).
    Value value(const QString& name) const;
    bool isAssigned(const QString& name) const;
    void remove(const QString& name);
    void clear();
    bool isEmpty() const { return items_.empty(); }
    int size() const { return static_cast<int>(items_.size()); }
    // Names in the order of their first assignment (as first written).
    QStringList names() const;
    // Copies every value of `other` into this (overwriting same names).
    void merge(const Params& other);

private:
    int find(const QString& name) const;
    std::vector<std::pair<QString, Value>> items_;
};

// Result of rewriting a text with :name placeholders.
struct RewrittenSql {
    QString sql;        // text with $1, $2 ...
    QStringList names;  // names[i] is the parameter bound to $(i+1), lower case
};

// Rewrites :name placeholders to $n (see above; quoted and commented parts
// are those of SqlScanner). Pure text operation.
RewrittenSql rewriteNamedParams(const QString& sql);

// Names of the parameters a text uses (in order of first use, lower case).
QStringList paramNames(const QString& sql);

}  // namespace kvo::db
