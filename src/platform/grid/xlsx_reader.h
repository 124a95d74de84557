#pragma once
// Reading a spreadsheet into rows of text: the active sheet of an .xlsx
// workbook (zip over zlib, the XML parts read with libxml2's stream
// reader), or a .csv file.
//
// Cells are placed by their reference ("C7"); a cell that is absent or
// empty reads as a null QString. Values come as text, never in the
// workstation's formats:
//  - shared, inline (also rich) and formula strings as written;
//  - numbers in plain decimal notation ("12", "1234.5", "12345678901",
//    never an exponent);
//  - numbers under a date or time format (built-in or custom) as ISO
//    "yyyy-MM-dd", "HH:MM", or "yyyy-MM-dd HH:MM" when the format has both;
//  - booleans as "TRUE" / "FALSE", errors as their text ("#N/A").
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kvo::grid {

class SheetReadError : public std::runtime_error {
public:
    explicit SheetReadError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

struct SheetRow {
    int row = 0;        // 1-based row number in the sheet
    QStringList cells;  // by column from A; a null QString for an empty cell
    bool isEmpty() const;
};

struct SheetData {
    QString sheetName;
    QList<SheetRow> rows;  // rows that have at least one cell, in order
};

// The active sheet (the workbook's active tab; the first sheet when none is
// marked) of an .xlsx file. Throws SheetReadError.
SheetData readXlsxActiveSheet(const QString& fileName);
// A .csv file: separator ';', ',' or tab (whichever the first line holds
// most), fields in double quotes may hold separators, quotes ("") and line
// breaks. Throws SheetReadError.
SheetData readCsv(const QString& fileName);
// By extension: .csv reads as text, anything else as a workbook.
SheetData readSheetFile(const QString& fileName);

// Helpers, exposed for their tests.
QString plainDecimal(const QString& numberText);
bool isDateTimeFormat(int numFmtId, const QString& formatCode, bool* hasDate, bool* hasTime);
QString serialToIso(double serial, bool hasDate, bool hasTime, bool date1904);
int columnIndexOfReference(const QString& reference);  // "C7" -> 2, -1 when malformed

}  // namespace kvo::grid
