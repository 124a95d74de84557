#pragma once
// Value: one typed database value (a parameter, a field, a cell).
//
// Types: Null, Bool, Int32, Int64, Double, Decimal, Date, DateTime (with
// milliseconds), Time, String (QString, UTF-8 on the wire) and Bytes (bytea).
// A QByteArray given to a Value is binary data (bytea), never text: pass
// text as QString or const char* (UTF-8).
//
// Conversions (toX) are lenient like field getters: null gives "" / 0 /
// false / invalid date; text is parsed; numbers convert between each other.
//
// QVariant: toVariant() gives bool, int, qlonglong, double, QDate,
// QDateTime, QTime, QString, QByteArray or kvo::db::Decimal (registered
// metatype, converts to QString/double); Null gives an invalid QVariant.
// fromVariant() accepts the same types (and other numbers/strings Qt knows).
#include "platform/db/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <variant>

namespace kvo::db {

enum class Type { Null, Bool, Int32, Int64, Double, Decimal, Date, DateTime, Time, String, Bytes };

// "null", "bool", "int32" ... (for messages and tests).
const char* typeName(Type t);

class Value {
public:
    Value() = default;  // null
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(int v) : v_(static_cast<qint32>(v)) {}
    Value(long v) : v_(static_cast<qint64>(v)) {}
    Value(long long v) : v_(static_cast<qint64>(v)) {}
    Value(unsigned v) : v_(static_cast<qint64>(v)) {}
    Value(unsigned long v) : v_(static_cast<qint64>(v)) {}
    Value(unsigned long long v) : v_(static_cast<qint64>(v)) {}
    Value(float v) : v_(static_cast<double>(v)) {}
    Value(double v) : v_(v) {}
    Value(const Decimal& v) : v_(v) {}
    Value(const QDate& v) : v_(v) {}
    Value(const QDateTime& v) : v_(v) {}
    Value(const QTime& v) : v_(v) {}
    Value(const QString& v) : v_(v) {}
    Value(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
    Value(const QByteArray& bytes) : v_(bytes) {}  // bytea

    static Value null() { return Value(); }
    static Value bytes(const QByteArray& b) { return Value(b); }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    QString toString() const;     // null -> ""; dates ISO; bool "true"/"false"
    int toInt() const;            // null/unparsable -> 0
    qint64 toInt64() const;
    double toDouble() const;
    Decimal toDecimal() const;
    bool toBool() const;          // null -> false; text "t", "true", "1", "y", "yes", "on" -> true
    QDate toDate() const;         // a DateTime gives its date
    QDateTime toDateTime() const; // a Date gives midnight
    QTime toTime() const;
    QByteArray toBytes() const;   // String gives its UTF-8

    QVariant toVariant() const;
    static Value fromVariant(const QVariant& v);

    // The value as PostgreSQL's text format ("t", "2024-05-01",
    // "2024-05-01 10:20:30.123", "\\x00ff" for bytea); null gives a null QByteArray.
    QByteArray toPgText() const;
    // Parses PostgreSQL's text output of a column of type `t` (numeric gives
    // Decimal or, for Double, a double). len < 0: NUL-terminated.
    static Value fromPgText(Type t, const char* data, int len = -1);

    // Same type and value (Decimal by value; Null == Null).
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    template <class T>
    const T* getIf() const { return std::get_if<T>(&v_); }

private:
    std::variant<std::monostate, bool, qint32, qint64, double, Decimal, QDate, QDateTime, QTime, QString, QByteArray> v_;
};

// Fast parsers of PostgreSQL's text output, shared by fields and the grid
// layer. parseInt64 and parseDate also take len < 0: the text ends at its NUL.
namespace pgtext {
bool parseBool(const char* s, int len);
qint64 parseInt64(const char* s, int len, bool* ok = nullptr);
double parseDouble(const char* s, int len, bool* ok = nullptr);
QDate parseDate(const char* s, int len);          // "YYYY-MM-DD" (ISO DateStyle)
QDateTime parseDateTime(const char* s, int len);  // "YYYY-MM-DD HH:MM:SS[.ffffff][+hh[:mm]]"; with an offset -> UTC-based, else local time
QTime parseTime(const char* s, int len);          // "HH:MM:SS[.ffffff]"
QByteArray parseBytea(const char* s, int len);    // "\x..." hex format
}  // namespace pgtext

}  // namespace kvo::db
