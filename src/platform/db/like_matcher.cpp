/*
 * Prepares a SQL LIKE pattern once and matches it against many texts. The constructor chooses the
 * path: a pattern of ASCII characters gets a byte form in ascii_ and, when its outline is simple,
 * a shape_ with a literal_; a pattern with other characters stays General and is compared as
 * UTF-16 in folded_. Each matches() overload handles one of the two kinds and hands the other to
 * its sibling after converting the text. They do so on opposite values of asciiOnly_, which keeps
 * them from calling each other endlessly.
 */
#include "platform/db/like_matcher.h"

#include <cstring>

namespace kvo::db {

namespace {

inline unsigned char lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Only the text byte is folded here; the pattern side must already be lower case, which the
// constructor sees to.
template <bool Fold>
inline unsigned char cmpByte(unsigned char c) {
    if constexpr (Fold)
        return lowerAscii(c);
    else
        return c;
}

// Length of the UTF-8 sequence starting with byte c (1 for stray bytes).
inline int utf8Len(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

// Iterative LIKE with backtracking to the last '%'. '_' takes one UTF-8
// character of the text.
template <bool Fold>
bool likeBytes(const char* p, int plen, const unsigned char* s, int slen) {
    int pi = 0, si = 0;
    // starP is the pattern index just after the last '%' met, or -1 while there was none; starS is
    // the text index where that '%' currently stops.
    int starP = -1, starS = 0;
    while (si < slen) {
        if (pi < plen && p[pi] == '%') {
            starP = ++pi;
            starS = si;
            continue;
        }
        if (pi < plen && p[pi] == '_') {
            si += utf8Len(s[si]);
            ++pi;
            continue;
        }
        if (pi < plen && static_cast<unsigned char>(p[pi]) == cmpByte<Fold>(s[si])) {
            ++pi;
            ++si;
            continue;
        }
        // On a mismatch the last '%' swallows one more character and matching resumes after it.
        // With "a%bc" on "abbc", 'c' fails against the second 'b', so starS goes from 1 to 2 and
        // "bc" then fits. Without a '%' to fall back on, the mismatch is final.
        if (starP < 0) return false;
        pi = starP;
        // Steps over a whole character, so that a '_' after the '%' starts on a lead byte and not
        // in the middle of a character.
        starS += utf8Len(s[starS]);
        si = starS;
    }
    while (pi < plen && p[pi] == '%') ++pi;
    // The whole pattern must be used up; a '_' or literal left over means the text was too short.
    return pi == plen;
}

// UTF-16 units of the character at i (2 for a surrogate pair).
inline qsizetype charLen(QStringView s, qsizetype i) {
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

// The algorithm of likeBytes on UTF-16 units. Units are compared for equality, so the caller must
// have folded both sides when case is ignored.
bool likeChars(QStringView p, QStringView s) {
    qsizetype pi = 0, si = 0;
    qsizetype starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            starP = ++pi;
            starS = si;
            continue;
        }
        if (pi < p.size() && p[pi] == QLatin1Char('_')) {
            si += charLen(s, si);
            ++pi;
            continue;
        }
        if (pi < p.size() && p[pi] == s[si]) {
            ++pi;
            ++si;
            continue;
        }
        if (starP < 0) return false;
        pi = starP;
        starS += charLen(s, starS);
        si = starS;
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%')) ++pi;
    return pi == p.size();
}

template <bool Fold>
bool startsWith(const unsigned char* s, int slen, const std::string& lit) {
    if (static_cast<size_t>(slen) < lit.size()) return false;
    for (size_t i = 0; i < lit.size(); ++i)
        if (cmpByte<Fold>(s[i]) != static_cast<unsigned char>(lit[i])) return false;
    return true;
}

// The case numbers are the values of LikeMatcher::Shape in its declared order (General is 0), so
// the two must change together. General runs likeBytes on the whole pattern.
template <bool Fold>
bool matchAscii(int shape, const std::string& literal, const std::string& pattern, const unsigned char* s, int length) {
    switch (shape) {
    case 1:  // Everything
        return true;
    case 2:  // Prefix
        return startsWith<Fold>(s, length, literal);
    case 3:  // Exact
        return static_cast<size_t>(length) == literal.size() && startsWith<Fold>(s, length, literal);
    case 4: {  // Contains
        const int n = static_cast<int>(literal.size());
        // The last start tried is length - n: a literal of 3 bytes in a text of 5 is tried at 0, 1
        // and 2. A literal longer than the text gets no start at all.
        for (int i = 0; i + n <= length; ++i)
            if (startsWith<Fold>(s + i, length - i, literal)) return true;
        return false;
    }
    default: break;
    }
    return likeBytes<Fold>(pattern.data(), static_cast<int>(pattern.size()), s, length);
}

}  // namespace

LikeMatcher::LikeMatcher(const QString& pattern, Qt::CaseSensitivity cs) : pattern_(pattern), cs_(cs) {
    const bool fold = cs == Qt::CaseInsensitive;
    folded_ = fold ? pattern.toCaseFolded() : pattern;
    asciiOnly_ = true;
    for (const QChar c : pattern) {
        if (c.unicode() >= 0x80) {
            asciiOnly_ = false;
            break;
        }
    }
    if (asciiOnly_) {
        ascii_ = (fold ? pattern.toLower() : pattern).toStdString();
        // Recognise the frequent shapes: "abc%", "%", "abc", "%abc%".
        const bool hasUnderscore = ascii_.find('_') != std::string::npos;
        const size_t firstPct = ascii_.find('%');
        // A run of '%' counts as one, so "%%" is Everything too. The empty pattern is kept out,
        // since it matches empty text only.
        if (ascii_.find_first_not_of('%') == std::string::npos && !ascii_.empty()) {
            shape_ = Shape::Everything;
        } else if (hasUnderscore) {
            shape_ = Shape::General;
        } else if (firstPct == std::string::npos) {
            shape_ = Shape::Exact;
            literal_ = ascii_;
        } else if (firstPct > 0 && ascii_.find_first_not_of('%', firstPct) == std::string::npos) {
            // More '%' at the end change nothing: "abc%%" has its first '%' at 3 and no other
            // character after it, so the literal is "abc".
            shape_ = Shape::Prefix;
            literal_ = ascii_.substr(0, firstPct);
        } else if (firstPct == 0 && ascii_.size() > 2 && ascii_.back() == '%' &&
                   ascii_.find('%', 1) == ascii_.size() - 1) {
            // The second '%' has to be the last character: "%ab%" gives the literal "ab", while
            // "%a%b%" has its second one at index 2 of 4 and stays General.
            shape_ = Shape::Contains;
            literal_ = ascii_.substr(1, ascii_.size() - 2);
        } else {
            shape_ = Shape::General;
        }
        if (ascii_.empty()) {
            shape_ = Shape::Exact;
            literal_.clear();
        }
    } else {
        shape_ = Shape::General;
    }
}

bool LikeMatcher::matches(const char* utf8, int length) const {
    if (!utf8) utf8 = "";
    // A negative length means the text ends at its zero byte.
    if (length < 0) length = static_cast<int>(std::strlen(utf8));
    if (!asciiOnly_) return matches(QString::fromUtf8(utf8, length));
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    const int shape = static_cast<int>(shape_);
    if (cs_ == Qt::CaseInsensitive) return matchAscii<true>(shape, literal_, ascii_, s, length);
    return matchAscii<false>(shape, literal_, ascii_, s, length);
}

bool LikeMatcher::matches(QStringView text) const {
    if (asciiOnly_) {
        // Answered before the conversion to UTF-8, on which the result does not depend.
        if (shape_ == Shape::Everything) return true;
        const QByteArray u = text.toUtf8();
        return matches(u.constData(), static_cast<int>(u.size()));
    }
    if (cs_ == Qt::CaseSensitive) return likeChars(folded_, text);
    // The pattern was folded once in the constructor, the text is folded on each call; both need
    // the same folding to compare equal.
    return likeChars(folded_, text.toString().toCaseFolded());
}

}  // namespace kvo::db
