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
    // top strip of `repeatHeight` print once per currency met in their
    // aggregates' scope, one strip below the other; the elements below the
    // strip move down by the extra strips.
    ExprPtr currency;
    double repeatHeight = 0;
    int keyAggregate = -1;  // the aggregate whose keys the strips follow (-1: one strip)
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

// Loads and checks a project file. Throws ReportError (Romanian message
// naming the file, the line and the fault).
std::shared_ptr<ProjectDef> loadProject(const QString& path);
// Same from text (`path` names it in messages and anchors image files).
std::shared_ptr<ProjectDef> parseProject(const QByteArray& xml, const QString& path);

}  // namespace kvo::report
