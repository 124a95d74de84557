#pragma once
// The definition of a report project as loaded from its XML file (format in
// docs/report-format.md): pages, bands, elements. Lengths are millimetres.
#include "platform/report/expression.h"
#include "platform/report/format.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kvo::report {

struct FontSpec {
    QString family;
    double size = 0;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class HAlign { Auto, Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct Element {
    enum class Kind { Text, Value, PageNumber, Line, Box, Image };
    Kind kind = Kind::Text;
    QRectF rect;         // x, y, w, h inside the band (Line: from (x,y) to (x+w,y+h))
    FontSpec font;
    HAlign align = HAlign::Auto;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
    bool frame = false;       // thin rectangle around the element
    double lineWidth = 0.2;   // Line, Box, frame
    QColor color = Qt::black;
    QColor fill;              // Box background (invalid: none)
    QString text;             // Text; PageNumber pattern with {page} / {pages}
    ExprPtr value;            // Value: field, parameter or expression
    DisplayFormat format;
    QImage image;
    bool keepAspect = true;
    double padding = 0.5;     // text inset inside the rectangle
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, GroupFooter, Detail, Summary, PageFooter };

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 0;
    bool present = false;
    bool newPage = false;  // GroupHeader: each group starts on a new page
    int level = -1;        // group level for group bands
    std::vector<Element> elements;
    // Per currency (group footers, summary): the elements standing in the
    // strip of `repeatHeight` from `repeatTop` print once per currency met in their
    // aggregates' scope, one strip below the other; the elements below the
    // strip move down by the extra strips.
    ExprPtr currency;
    double repeatHeight = 0;
    double repeatTop = 0;  // where the strip starts ("currencyFrom"); elements above print once, first
    bool inStrip(const Element& e) const {
        return e.rect.top() >= repeatTop - 1e-9 && e.rect.top() < repeatTop + repeatHeight - 1e-9;
    }
    // The aggregates whose currencies the strips follow: one strip per
    // currency met by any of them, in the order met (empty: one strip).
    std::vector<int> keyAggregates;
};

struct Group {
    QString name;     // the "field" attribute as written (names the scope "group:<name>")
    ExprPtr key;      // rows with equal keys form one group
    Band header, footer;
    // Each group is a document of its own (a letter): it starts on a new
    // page and the page numbers count within it.
    bool document = false;
};

struct Page {
    QString name;
    int line = 0;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF sizeMm;                  // after orientation
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString connection;             // the data connection the detail runs over (empty: none)
    Band title, pageHeader, columnHeader, detail, summary, pageFooter;
    std::vector<Group> groups;
    // Every aggregate node of the page's expressions (aggIndex indexes this).
    std::vector<Expr*> aggregates;
    // Every connection the page names.
    QStringList connections;
    bool usesPageCount = false;
    // The currency of every amount the page sums without naming one (a
    // fixed text such as 'Lei', attribute "currency"); null: none declared.
    ExprPtr currency;
    // Fields summed that are no amounts (quantities, days, rates), besides
    // those named cant... and nr_... (attribute "quantities").
    QStringList quantities;

    double contentWidth() const { return sizeMm.width() - marginLeft - marginRight; }
};

struct ProjectDef {
    QString path;
    FontSpec font;  // project default
    Separators separators;
    std::vector<std::shared_ptr<Page>> pages;
    std::shared_ptr<Page> page(const QString& name) const;  // case-insensitive, null when absent
    QStringList pageNames() const;
};

// The sums and averages of a page whose currency cannot be told: an amount
// that names no currency (column, table, band), is not summed inside a
// group of one currency and is not declared by the page's "currency"; one
// description per such total ("Valoare" (val_mon), sum(val_fin)...), empty
// when every total says its currency. Quantities (fields cant..., nr_... and
// the page's "quantities") are no amounts.
QStringList amountsWithoutCurrency(const Page& page);

// Loads and checks a project file. Throws ReportError (Romanian message
// naming the file, the line and the fault).
std::shared_ptr<ProjectDef> loadProject(const QString& path);
// Same from text (`path` names it in messages and anchors image files).
std::shared_ptr<ProjectDef> parseProject(const QByteArray& xml, const QString& path);

}  // namespace kvo::report
