#pragma once
// ExprLexer: the one tokenizer of the program's small expression languages
// (the client filter of Query, the expressions of report elements). Each
// language states its rules; the lexer cuts the text into tokens:
//
//   Number  digits with '.' ("12", "1.50", ".5"; "-3" when signedNumbers)
//   Text    'text' with a doubled quote inside ('O''Neil' -> O'Neil)
//   Name    a letter or '_', then letters, digits, '_' (and '.' when
//           dottedNames: "t.col"); with quotedNames also "name" and [name]
//           (kind QuotedName, the text without the delimiters)
//   Param   @name (when parameters)
//   Op      one of the language's operators, the longest that matches
//   End     the end of the text
//   Error   a fault at `pos` (see LexError); the lexer stays there
//
// Blanks between tokens are skipped. Positions are 0-based offsets into the
// text; the parsers report them 1-based in their own messages.
#include <QString>
#include <QStringList>

namespace kvo::db {

struct LexRules {
    QStringList operators;     // e.g. {"<>", "<=", "=", "(", ")"}
    bool dottedNames = false;  // '.' continues a name
    bool quotedNames = false;  // "name" and [name]
    bool parameters = false;   // @name
    bool signedNumbers = false;  // '-' right before a digit or ".5" starts a number
};

enum class LexError {
    None,
    UnterminatedText,  // 'text without its closing quote
    UnterminatedName,  // "name or [name without its closing delimiter
    MissingParamName,  // '@' not followed by a name
    UnexpectedChar,    // a character that starts no token (Token::text holds it)
};

struct LexToken {
    enum Kind { End, Number, Text, Name, QuotedName, Param, Op, Error };
    Kind kind = End;
    QString text;
    qsizetype pos = 0;
    LexError error = LexError::None;

    bool isOp(QLatin1String op) const { return kind == Op && text == op; }
    // An unquoted name equal to the keyword, whatever its case.
    bool isKeyword(QLatin1String kw) const {
        return kind == Name && text.compare(kw, Qt::CaseInsensitive) == 0;
    }
};

class ExprLexer {
public:
    ExprLexer(const QString& text, LexRules rules);
    // The next token (End repeatedly at the end, Error repeatedly on a fault).
    LexToken next();

private:
    QString s_;
    LexRules rules_;
    qsizetype i_ = 0;
};

}  // namespace kvo::db
