#pragma once
// Exports of a grid: the visible columns (in their order, with their
// captions) and the shown rows (the grid's filters and sort order), with
// group rows and summaries when the grid has them.
//
//   Xlsx  .xlsx workbook through XlsxWriter (constant memory), typed cells
//         with the columns' display formats
//   Html  one HTML table
//   Text  tab between columns, values as shown
//   Xml   <grid><columns>...</columns><rows><row><cell field="...">...</cell></row>...</rows></grid>
//   Csv   tab between columns, every value in double quotes (quotes doubled)
//
// `expand`: every group expanded; otherwise the groups as the grid shows them.
// The file is written under exactly the name given, complete or not at all:
// a failure throws ExportError and leaves no partial file (an existing file
// of that name stays as it was).
#include <QString>
#include <functional>
#include <stdexcept>

namespace kvo::grid {

class DbGrid;

enum class ExportFormat { Xlsx, Html, Text, Xml, Csv };

class ExportError : public std::runtime_error {
public:
    ExportError(const QString& message, const QString& className = QStringLiteral("ExportError"));
    QString message() const { return message_; }
    // The kind of failure, shown in the export dialog's message.
    QString className() const { return className_; }

private:
    QString message_;
    QString className_;
};

// `progress` (optional) is called every few hundred rows, so that a caller
// on the GUI thread can let a busy bar paint.
void exportGrid(const DbGrid& grid, ExportFormat format, const QString& fileName, bool expand = true,
                const std::function<void()>& progress = {});

// `text` escaped for XML element content or a double-quoted attribute:
// & < > " ' as entities, line breaks as character references, characters
// XML 1.0 cannot carry (other control characters, lone surrogates) dropped.
QString xmlEscape(const QString& text);

}  // namespace kvo::grid
