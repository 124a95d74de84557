#pragma once
// LikeMatcher: the program's one SQL LIKE: '%' any run of characters, '_'
// one character, no escape character. The grids compare without regard to
// case (the default); the client filter of Query follows its own setting.
//
// Meant for scanning a column of a big result: the pattern is prepared once
// and matched against the raw UTF-8 cells without building strings. A pattern
// of plain ASCII (the usual case) is matched byte-wise (with ASCII case
// folding when case is ignored); other patterns are matched on characters
// (case-folded with Unicode rules when case is ignored).
#include <QString>
#include <QStringView>
#include <string>

namespace kvo::db {

class LikeMatcher {
public:
    // Matches everything.
    LikeMatcher() = default;
    explicit LikeMatcher(const QString& pattern, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

    const QString& pattern() const { return pattern_; }
    Qt::CaseSensitivity caseSensitivity() const { return cs_; }
    bool matches(const char* utf8, int length) const;
    bool matches(QStringView text) const;
    // True when every text matches (the pattern is made of '%' only).
    bool matchesEverything() const { return shape_ == Shape::Everything; }

private:
    QString pattern_;
    Qt::CaseSensitivity cs_ = Qt::CaseInsensitive;
    QString folded_;      // pattern as compared (Unicode path)
    std::string ascii_;   // pattern as compared (byte path)
    bool asciiOnly_ = true;
    // Shapes matched without the general algorithm.
    enum class Shape { General, Everything, Prefix, Exact, Contains };
    Shape shape_ = Shape::Everything;
    std::string literal_;  // Prefix / Exact / Contains literal (ASCII path)
};

}  // namespace kvo::db
