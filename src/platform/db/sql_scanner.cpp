/*
 * Cuts SQL text into consecutive segments, each either code or one quoted or commented part.
 * next() asks partEnd() whether a part opens at i_; if not, it runs forward as code to the next
 * opener. Either way i_ moves to the segment's end, which is where the following call starts.
 * partEnd() chooses the rule by the first character, and the helpers return the position just past
 * the part. The text is held as a view, so its characters must outlive the scanner.
 */
#include "platform/db/sql_scanner.h"

namespace kvo::db {

namespace {

inline bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
inline bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

}  // namespace

qsizetype SqlScanner::quotedEnd(qsizetype i, QChar quote, bool backslashEscapes) const {
    const qsizetype n = s_.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (backslashEscapes && s_[j] == QLatin1Char('\\')) {
            // Skips the escaped character too, so \' does not close the literal. A backslash at
            // the very end takes j past n, which ends the loop and returns n.
            j += 2;
            continue;
        }
        if (s_[j] == quote) {
            // In 'it''s' the pair is stepped over as one, and only the last quote closes.
            if (j + 1 < n && s_[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

qsizetype SqlScanner::blockCommentEnd(qsizetype i) const {
    const qsizetype n = s_.size();
    int depth = 0;
    qsizetype j = i;
    while (j < n) {
        if (s_[j] == QLatin1Char('/') && j + 1 < n && s_[j + 1] == QLatin1Char('*')) {
            ++depth;
            j += 2;
        } else if (s_[j] == QLatin1Char('*') && j + 1 < n && s_[j + 1] == QLatin1Char('/')) {
            j += 2;
            if (--depth == 0) return j;
        } else {
            ++j;
        }
    }
    return n;
}

int SqlScanner::dollarTagLength(qsizetype i) const {
    const qsizetype n = s_.size();
    if (i > 0 && isIdentChar(s_[i - 1])) return 0;
    qsizetype j = i + 1;
    if (j < n && s_[j] == QLatin1Char('$')) return 2;
    if (j >= n || !isIdentStart(s_[j])) return 0;
    while (j < n && (s_[j].isLetterOrNumber() || s_[j] == QLatin1Char('_'))) ++j;
    // The length counts both dollar signs: $tag$ at 0 has its second one at 4 and gives 5.
    if (j < n && s_[j] == QLatin1Char('$')) return static_cast<int>(j - i + 1);
    return 0;
}

qsizetype SqlScanner::partEnd(qsizetype i, Kind& kind) const {
    const qsizetype n = s_.size();
    const QChar c = s_[i];
    if (c == QLatin1Char('\'')) {
        kind = Kind::Literal;
        // The E must stand alone: in nameE'...' it ends a longer name and backslashes stay
        // ordinary. The E itself belongs to the code segment before the literal.
        const bool escapes = i > 0 && (s_[i - 1] == QLatin1Char('E') || s_[i - 1] == QLatin1Char('e')) &&
                             (i < 2 || !isIdentChar(s_[i - 2]));
        return quotedEnd(i, c, escapes);
    }
    if (c == QLatin1Char('"')) {
        kind = Kind::QuotedName;
        return quotedEnd(i, c, false);
    }
    if (c == QLatin1Char('-') && i + 1 < n && s_[i + 1] == QLatin1Char('-')) {
        kind = Kind::Comment;
        const qsizetype nl = s_.indexOf(QLatin1Char('\n'), i);
        return nl < 0 ? n : nl;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s_[i + 1] == QLatin1Char('*')) {
        kind = Kind::Comment;
        return blockCommentEnd(i);
    }
    if (c == QLatin1Char('$')) {
        const int len = dollarTagLength(i);
        if (len > 0) {
            kind = Kind::DollarQuoted;
            // Looks for the same tag, so $b$ inside $a$...$a$ is plain content.
            const qsizetype close = s_.indexOf(s_.mid(i, len), i + len);
            return close < 0 ? n : close + len;
        }
    }
    return -1;
}

bool SqlScanner::next(Segment& segment) {
    const qsizetype n = s_.size();
    if (i_ >= n) return false;
    segment.begin = i_;
    Kind kind = Kind::Code;
    const qsizetype end = partEnd(i_, kind);
    if (end >= 0) {
        segment.kind = kind;
        segment.end = i_ = end;
        return true;
    }
    // Code up to the next character that opens a quoted or commented part.
    qsizetype j = i_ + 1;
    // The character at i_ is known to open nothing, so the scan starts after it and the segment
    // has at least one character.
    while (j < n) {
        const QChar d = s_[j];
        if (d == QLatin1Char('\'') || d == QLatin1Char('"')) break;
        if ((d == QLatin1Char('-') || d == QLatin1Char('/')) && j + 1 < n &&
            s_[j + 1] == (d == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*')))
            break;
        if (d == QLatin1Char('$') && dollarTagLength(j) > 0) break;
        ++j;
    }
    segment.kind = Kind::Code;
    segment.end = i_ = j;
    return true;
}

}  // namespace kvo::db
