#pragma once
// SqlScanner: the one place that knows where an SQL text is code and where
// it is quoted or commented, with the server's rules:
//   'text' (a doubled quote inside; E'...' also with backslash escapes),
//   "quoted name" (a doubled double quote inside),
//   $$dollar-quoted$$ and $tag$...$tag$ (a '$' right after a name character
//   is part of the name, so $1 or a$b open nothing),
//   -- comments to the end of the line (the line break stays code),
//   /* block comments */ (nested).
// Whatever is not one of these is Code. An unterminated part runs to the end
// of the text. Everything that looks for something in SQL text (named
// parameters, statement keywords) walks the Code segments only.
#include <QStringView>

namespace kvo::db {

class SqlScanner {
public:
    enum class Kind { Code, Literal, QuotedName, DollarQuoted, Comment };
    struct Segment {
        Kind kind = Kind::Code;
        qsizetype begin = 0;  // first character
        qsizetype end = 0;    // one past the last
    };

    explicit SqlScanner(QStringView sql) : s_(sql) {}
    // The next segment in text order; false at the end. Segments cover the
    // whole text without gaps.
    bool next(Segment& segment);

private:
    qsizetype quotedEnd(qsizetype i, QChar quote, bool backslashEscapes) const;
    qsizetype blockCommentEnd(qsizetype i) const;
    int dollarTagLength(qsizetype i) const;
    // Where the part starting at i ends, or -1 when i starts Code.
    qsizetype partEnd(qsizetype i, Kind& kind) const;

    QStringView s_;
    qsizetype i_ = 0;
};

}  // namespace kvo::db
