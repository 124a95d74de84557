#pragma once
// LikeMatcher: the grids' LIKE, '%' any run of characters, '_' one
// character, compared without regard to case (the grids never compare case).
//
// Meant for scanning a column of a big result: the pattern is prepared once
// and matched against the raw UTF-8 cells without building strings. A pattern
// of plain ASCII (the usual case) is matched byte-wise with ASCII case
// folding; other patterns fold the cell with Unicode rules.
#include <QString>
#include <QStringView>
#include <string>

namespace kvo::grid {

class LikeMatcher {
public:
    LikeMatcher() = default;
    explicit LikeMatcher(const QString& pattern);

    const QString& pattern() const { return pattern_; }
    bool matches(const char* utf8, int length) const;
    bool matches(QStringView text) const;

private:
    QString pattern_;
    QString folded_;      // case-folded pattern (Unicode path)
    std::string ascii_;   // lower-case ASCII pattern (byte path)
    bool asciiOnly_ = true;
    // Shapes matched without the general algorithm.
    enum class Shape { General, Everything, Prefix, Exact, Contains };
    Shape shape_ = Shape::Everything;
    std::string literal_;  // Prefix / Exact / Contains literal (ASCII path)
};

}  // namespace kvo::grid
