/*
 * Cuts an expression text into tokens, one per call of next(), according to the rules its language
 * passed in. The only state that moves is the offset i_, which a branch changes once its token is
 * complete. The order of the branches matters: numbers, texts and names are tried before the
 * operator list.
 */
#include "platform/db/expr_lexer.h"

#include <algorithm>

namespace kvo::db {

namespace {

bool nameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool nameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

ExprLexer::ExprLexer(const QString& text, LexRules rules) : s_(text), rules_(std::move(rules)) {
    // The longest operator first, so "<=" wins over "<".
    std::stable_sort(rules_.operators.begin(), rules_.operators.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

LexToken ExprLexer::next() {
    while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    LexToken t;
    // Taken after the blanks, so it points at the first character of the token; at the end of the
    // text it equals the length.
    t.pos = i_;
    if (i_ >= s_.size()) return t;
    const qsizetype n = s_.size();
    auto fault = [&](LexError e, const QString& text = QString()) {
        t.kind = LexToken::Error;
        t.error = e;
        t.text = text;
        return t;  // i_ stays at the fault
    };
    const QChar c = s_[i_];
    const auto digitAt = [&](qsizetype k) { return k < n && s_[k].isDigit(); };
    // The sign is taken without a look at the token before it: with signedNumbers, "a-3" gives the
    // name a and the number -3.
    const bool number = c.isDigit() || (c == QLatin1Char('.') && digitAt(i_ + 1)) ||
                        (rules_.signedNumbers && c == QLatin1Char('-') &&
                         (digitAt(i_ + 1) || (i_ + 1 < n && s_[i_ + 1] == QLatin1Char('.'))));
    if (number) {
        // Dots are not counted here: "1.2.3" comes out as one Number, and the caller's conversion
        // has to refuse it.
        qsizetype j = i_ + 1;
        while (j < n && (s_[j].isDigit() || s_[j] == QLatin1Char('.'))) ++j;
        t.kind = LexToken::Number;
        t.text = s_.mid(i_, j - i_);
        i_ = j;
        return t;
    }
    if (c == QLatin1Char('\'')) {
        QString out;
        qsizetype j = i_ + 1;
        for (;;) {
            if (j >= n) return fault(LexError::UnterminatedText);
            if (s_[j] == QLatin1Char('\'')) {
                // A doubled quote stands for one quote and the text goes on; a single one closes
                // it, so '' alone is an empty text.
                if (j + 1 < n && s_[j + 1] == QLatin1Char('\'')) {
                    out += QLatin1Char('\'');
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            out += s_[j++];
        }
        t.kind = LexToken::Text;
        t.text = out;
        i_ = j;
        return t;
    }
    if (rules_.quotedNames && (c == QLatin1Char('"') || c == QLatin1Char('['))) {
        const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
        // The first closing delimiter ends the name, with no doubling as in texts.
        const qsizetype j = s_.indexOf(close, i_ + 1);
        if (j < 0) return fault(LexError::UnterminatedName);
        t.kind = LexToken::QuotedName;
        t.text = s_.mid(i_ + 1, j - i_ - 1);
        i_ = j + 1;
        return t;
    }
    if (rules_.parameters && c == QLatin1Char('@')) {
        qsizetype j = i_ + 1;
        while (j < n && nameChar(s_[j])) ++j;
        if (j == i_ + 1) return fault(LexError::MissingParamName);
        t.kind = LexToken::Param;
        t.text = s_.mid(i_ + 1, j - i_ - 1);
        i_ = j;
        return t;
    }
    if (nameStart(c)) {
        qsizetype j = i_ + 1;
        while (j < n && (nameChar(s_[j]) || (rules_.dottedNames && s_[j] == QLatin1Char('.')))) ++j;
        t.kind = LexToken::Name;
        t.text = s_.mid(i_, j - i_);
        i_ = j;
        return t;
    }
    for (const QString& op : rules_.operators) {
        // An empty operator would match everywhere without moving i_, so it is skipped.
        if (!op.isEmpty() && QStringView(s_).mid(i_).startsWith(op)) {
            t.kind = LexToken::Op;
            t.text = op;
            i_ += op.size();
            return t;
        }
    }
    return fault(LexError::UnexpectedChar, QString(c));
}

}  // namespace kvo::db
