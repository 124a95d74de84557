#pragma once
// SQL quoting with the server's rules, for the few places that must build
// SQL as text (everything else binds parameters). Our connections always
// run with standard_conforming_strings on, so backslashes in literals are
// ordinary characters and a quote is doubled.
#include "platform/db/value.h"

#include <QString>

namespace kvo::db {

// 'text' with quotes doubled: quoteLiteral("O'Neil") == "'O''Neil'".
// A NUL character cannot be stored by PostgreSQL and is dropped.
QString quoteLiteral(const QString& text);
// Like the server's quote_nullable: NULL for a null value, else a literal
// of the value's type: numbers bare, booleans true/false, dates
// '2025-03-01'::date, date-times '...'::timestamp, bytea '\x..'::bytea,
// text quoted.
QString quoteValue(const Value& value);
// Like the server's quote_ident: unchanged when it is a plain lower-case
// name that is not a reserved word, else in double quotes with inner
// double quotes doubled.
QString quoteIdent(const QString& name);
// quoteIdent on each dot-separated part: "public.Tbl" -> public."Tbl".
QString quoteQualifiedIdent(const QString& name);

}  // namespace kvo::db
