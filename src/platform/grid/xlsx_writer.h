#pragma once
// XlsxWriter: writes one table to an .xlsx workbook in libxlsxwriter's
// constant-memory mode (each row goes to a temporary file as soon as the next
// row starts, so memory stays flat whatever the number of rows).
//
// Usage:
//   XlsxWriter w;
//   w.open("/tmp/x.xlsx");                 // or XlsxWriter w("/tmp/x.xlsx");
//   w.writeHeader({"nr_inv", "suma"});     // row 0, bold
//   w.writeText(1, 0, "A1");               // rows 1.. are data
//   w.writeNumber(1, 1, 12.5, "#,##0.00");
//   w.close();                             // the file exists only now
//
// Cells must be written row by row in ascending order (columns within a row in
// any order); a cell written to an earlier row than the last one is an error.
// Number formats are Excel format codes ("#,##0.00", "0", "dd.mm.yyyy").
//
// Failures (folder not writable, disk full, more rows than Excel allows ...)
// throw XlsxError with a Romanian message naming the file. The workbook is
// assembled in a temporary file beside the target and renamed over it only
// when complete, so a failed or abandoned export leaves no partial file (and
// an existing file of that name is left untouched). Destroying a writer that
// was not closed discards the work.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kvo::grid {

class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

class XlsxWriter {
public:
    // Excel's sheet limits.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxTextLength = 32767;

    XlsxWriter() = default;
    explicit XlsxWriter(const QString& path, const QString& sheetName = QString());
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts a workbook for `path` with one sheet (default name "Sheet1";
    // characters Excel refuses are replaced, the name is cut to 31 characters).
    // Throws XlsxError when the folder cannot be written.
    void open(const QString& path, const QString& sheetName = QString());
    bool isOpen() const { return wb_ != nullptr; }
    const QString& path() const { return path_; }

    // Column width in Excel character units.
    void setColumnWidth(int col, double width);

    // Writes the captions in bold into row 0.
    void writeHeader(const QStringList& captions);

    // Text longer than Excel's 32767 characters is cut; control characters
    // are escaped the way Excel stores them ("_x0001_").
    void writeText(int row, int col, const QString& text);
    // UTF-8 without conversion (raw database cells). With length < 0 the text
    // is NUL-terminated; with a length, the byte after it must be readable
    // (a NUL-terminated buffer is written in place, any other is copied).
    void writeText(int row, int col, const char* utf8, int length = -1);
    // NaN and infinities are written as blank cells.
    void writeNumber(int row, int col, double value, const QString& numberFormat = QString());
    void writeDate(int row, int col, const QDate& date, const QString& numberFormat = QStringLiteral("dd.mm.yyyy"));
    void writeDateTime(int row, int col, const QDateTime& dateTime,
                       const QString& numberFormat = QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    void writeBool(int row, int col, bool value);
    void writeBlank(int row, int col);

    // Assembles the workbook and moves it to `path` (replacing an existing
    // file). Throws XlsxError on failure; no partial file stays behind.
    void close();
    // Abandons the workbook; nothing is written.
    void discard();

private:
    lxw_format* format(const QString& numberFormat);
    void check(int status, int row, int col);
    void checkPosition(int row, int col);
    void cleanup();

    QString path_;
    QString tempPath_;
    QByteArray tempPathUtf8_;
    lxw_workbook* wb_ = nullptr;
    lxw_worksheet* ws_ = nullptr;
    lxw_format* bold_ = nullptr;
    QHash<QString, lxw_format*> formats_;
    int lastRow_ = -1;
    QByteArray scratch_;
};

}  // namespace kvo::grid
