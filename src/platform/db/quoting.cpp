/*
 * Turns values and names into SQL text that PostgreSQL reads back as the same value or name.
 * quoteLiteral() does the escaping for the types that quoteValue() writes in quotes, and
 * quoteIdent() does it for each part of a dotted name in quoteQualifiedIdent(). The functions keep
 * no state apart from a keyword set built on first use.
 */
#include "platform/db/quoting.h"

#include <QSet>
#include <QStringList>

namespace kvo::db {

namespace {

// Key words that the server's quote_ident quotes (every category but the
// unreserved one), as of PostgreSQL 15.
const QSet<QString>& quotedKeywords() {
    // Built once, on the first call. The words must be in lower case, because quoteIdent() looks
    // up only names that are already plain lower case.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {
            "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization",
            "between", "bigint", "binary", "bit", "boolean", "both", "case", "cast", "char", "character",
            "check", "coalesce", "collate", "collation", "column", "concurrently", "constraint", "create",
            "cross", "current_catalog", "current_date", "current_role", "current_schema", "current_time",
            "current_timestamp", "current_user", "dec", "decimal", "default", "deferrable", "desc",
            "distinct", "do", "else", "end", "except", "exists", "extract", "false", "fetch", "float", "for",
            "foreign", "freeze", "from", "full", "grant", "greatest", "group", "grouping", "having", "ilike",
            "in", "initially", "inner", "inout", "int", "integer", "intersect", "interval", "into", "is",
            "isnull", "join", "lateral", "leading", "least", "left", "like", "limit", "localtime",
            "localtimestamp", "national", "natural", "nchar", "none", "normalize", "not", "notnull", "null",
            "nullif", "numeric", "offset", "on", "only", "or", "order", "out", "outer", "overlaps", "overlay",
            "placing", "position", "precision", "primary", "real", "references", "returning", "right", "row",
            "select", "session_user", "setof", "similar", "smallint", "some", "substring", "symmetric",
            "table", "tablesample", "then", "time", "timestamp", "to", "trailing", "treat", "trim", "true",
            "union", "unique", "user", "using", "values", "varchar", "variadic", "verbose", "when", "where",
            "window", "with", "xmlattributes", "xmlconcat", "xmlelement", "xmlexists", "xmlforest",
            "xmlnamespaces", "xmlparse", "xmlpi", "xmlroot", "xmlserialize", "xmltable"})
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

}  // namespace

// Empty text gives a pair of quotes, not NULL; quoteValue() handles null before it gets here.
QString quoteLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
        if (c.unicode() == 0) continue;
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

// Types whose text form needs quotes get a cast, so that the server does not have to guess the
// type from the context. A string gets none and takes its type from where it is used.
QString quoteValue(const Value& v) {
    switch (v.type()) {
    case Type::Null: return QStringLiteral("NULL");
    case Type::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int32:
    case Type::Int64:
    case Type::Decimal: return v.toString();
    case Type::Double: {
        // The last character tells the two forms apart: 1.5 and 1e+20 end in a digit and stay
        // bare, while nan and inf end in a letter and need quotes and a cast.
        const QString t = v.toString();
        // NaN and infinities only exist as quoted float literals.
        if (!t.isEmpty() && !t[t.size() - 1].isDigit()) return quoteLiteral(t) + QStringLiteral("::double precision");
        return t;
    }
    case Type::Date: return quoteLiteral(v.toString()) + QStringLiteral("::date");
    case Type::DateTime: return quoteLiteral(QString::fromUtf8(v.toPgText())) + QStringLiteral("::timestamp");
    case Type::Time: return quoteLiteral(v.toString()) + QStringLiteral("::time");
    case Type::String: return quoteLiteral(v.toString());
    // The text form of bytea is plain ASCII, so reading it as Latin-1 loses nothing.
    case Type::Bytes: return quoteLiteral(QString::fromLatin1(v.toPgText())) + QStringLiteral("::bytea");
    }
    // Reached only if type() returns something outside the cases above.
    return QStringLiteral("NULL");
}

QString quoteIdent(const QString& name) {
    // The first character may not be a digit, though later ones may: t1 stays bare, 1t is quoted.
    // An empty name is not plain and comes out as two double quotes.
    bool plain = !name.isEmpty() && ((name[0] >= QLatin1Char('a') && name[0] <= QLatin1Char('z')) || name[0] == QLatin1Char('_'));
    for (QChar c : name) {
        // Upper case has to be quoted because the server folds bare names to lower case: Tbl
        // without quotes would look for tbl.
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'))) {
            plain = false;
            break;
        }
    }
    // A name can be plain and still be a keyword: order must become "order", or the statement
    // would not parse.
    if (plain && !quotedKeywords().contains(name)) return name;
    QString out = QStringLiteral("\"");
    for (QChar c : name) {
        // A double quote inside the name is doubled, so a"b becomes "a""b" and the quote does not
        // end the identifier.
        if (c == QLatin1Char('"')) out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString quoteQualifiedIdent(const QString& name) {
    // Splits at every dot, so a part that itself contains a dot cannot be passed this way. Parts
    // must come unquoted, since quotes already present would be taken as characters of the name
    // and doubled.
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString& p : parts) p = quoteIdent(p);
    return parts.join(QLatin1Char('.'));
}

}  // namespace kvo::db
