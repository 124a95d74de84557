/*
 * Writes a single-sheet .xlsx file cell by cell through libxlsxwriter. open() creates a temporary
 * file beside the target and a workbook bound to it, the write methods send cells to the library,
 * and close() assembles the workbook and renames it over the target. Rows must arrive in
 * non-decreasing order, which checkPosition() enforces through lastRow_. Failures surface as
 * XlsxError, and cleanup() is the common way back to the closed state, so an abandoned export
 * leaves the target as it was.
 */
#include "platform/grid/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace kvo::grid {

XlsxError::XlsxError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

// The status is passed as a plain int and cast back to the library's enum here to fetch its
// message.
QString libraryError(int status) {
    return QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(status)));
}

// Excel refuses []:*?/\ in sheet names, a leading or trailing apostrophe and
// names longer than 31 characters.
QString sanitizeSheetName(const QString& name) {
    QString s = name.trimmed();
    if (s.isEmpty()) return QStringLiteral("Sheet1");
    for (QChar& c : s) {
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
    }
    while (s.startsWith(QLatin1Char('\''))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\''))) s.chop(1);
    s = s.left(LXW_SHEETNAME_MAX);
    // A name made only of apostrophes is emptied by the loops above, so the default is needed a
    // second time.
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

// Index of the byte where the UTF-8 text reaches `maxChars` characters.
int utf8CutAt(const char* s, int len, int maxChars) {
    int chars = 0;
    for (int i = 0; i < len; ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut falls on the first byte of a
        // character. For "aéb" (61 C3 A9 62) and maxChars 2 the result is 3: "é" stays whole and
        // "b" is dropped.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars) return i;
            ++chars;
        }
    }
    return len;
}

}  // namespace

// When open() throws from here the destructor does not run, so open() itself has to release the
// workbook and the temporary file before reporting a failure.
XlsxWriter::XlsxWriter(const QString& path, const QString& sheetName) { open(path, sheetName); }

XlsxWriter::~XlsxWriter() { cleanup(); }

void XlsxWriter::open(const QString& path, const QString& sheetName) {
    // Reopening abandons a workbook that was not closed, along with its temporary file.
    cleanup();
    if (path.trimmed().isEmpty()) throw XlsxError(QStringLiteral("Numele fisierului Excel lipseste."));
    const QFileInfo target(path);
    path_ = target.absoluteFilePath();
    if (target.isDir()) throw XlsxError(QStringLiteral("Nu se poate scrie fisierul %1: este un director.").arg(path_));
    const QDir dir = target.absoluteDir();
    if (!dir.exists()) throw XlsxError(QStringLiteral("Nu se poate scrie fisierul %1: directorul nu exista.").arg(path_));

    // The workbook is assembled under a temporary name beside the target and
    // renamed at close. Creating it now tells at once whether the folder can
    // be written.
    for (int attempt = 0;; ++attempt) {
        // For "report.xlsx" this gives a name like ".report.xlsx.0000beef.tmp". Keeping it in the
        // target's directory lets close() finish with a plain rename on one file system.
        tempPath_ = dir.filePath(QStringLiteral(".%1.%2.tmp")
                                     .arg(target.fileName())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile probe(tempPath_);
        // NewOnly fails on an existing file, so another export's temporary file is never
        // overwritten. The empty file stays as a reservation of the name.
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
        // Only a name collision is worth another random name; after six attempts in all, or on a
        // different error, the export fails.
        if (probe.error() == QFileDevice::OpenError && QFile::exists(tempPath_) && attempt < 5) continue;
        const QString reason = probe.errorString();
        // The file of this name is not ours, so the name is forgotten before cleanup() could
        // delete it.
        tempPath_.clear();
        throw XlsxError(QStringLiteral("Nu se poate scrie fisierul %1: %2").arg(path_, reason));
    }
    tempPathUtf8_ = QFile::encodeName(tempPath_);

    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and flushes it when a later
    // row starts. Large exports stay small in memory, but a flushed row can no longer be changed.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = nullptr;
    options.use_zip64 = LXW_TRUE;
    wb_ = workbook_new_opt(tempPathUtf8_.constData(), &options);
    if (!wb_) {
        cleanup();
        throw XlsxError(QStringLiteral("Nu se poate crea registrul Excel %1.").arg(path_));
    }
    const QByteArray sheet = sanitizeSheetName(sheetName).toUtf8();
    ws_ = workbook_add_worksheet(wb_, sheet.constData());
    if (!ws_) {
        cleanup();
        throw XlsxError(QStringLiteral("Nu se poate crea foaia de calcul in %1.").arg(path_));
    }
    bold_ = workbook_add_format(wb_);
    format_set_bold(bold_);
    lastRow_ = -1;
}

// Returns one shared format per distinct code, so a column of many cells adds a single format to
// the workbook. An empty code gives null, the default cell format. The pointers belong to the
// workbook, so formats_ must be cleared whenever it is freed.
lxw_format* XlsxWriter::format(const QString& numberFormat) {
    if (numberFormat.isEmpty()) return nullptr;
    auto it = formats_.constFind(numberFormat);
    if (it != formats_.constEnd()) return it.value();
    lxw_format* f = workbook_add_format(wb_);
    const QByteArray code = numberFormat.toUtf8();
    format_set_num_format(f, code.constData());
    formats_.insert(numberFormat, f);
    return f;
}

void XlsxWriter::checkPosition(int row, int col) {
    if (!wb_) throw XlsxError(QStringLiteral("Registrul Excel nu este deschis."));
    if (row < 0 || row >= kMaxRows)
        throw XlsxError(QStringLiteral("Prea multe randuri pentru o foaie Excel (maxim %1) in %2.").arg(kMaxRows).arg(path_));
    if (col < 0 || col >= kMaxColumns)
        throw XlsxError(QStringLiteral("Prea multe coloane pentru o foaie Excel (maxim %1) in %2.").arg(kMaxColumns).arg(path_));
    // The same row may be visited again, an earlier one may not: after row 5, row 5 passes and row
    // 4 throws. The -1 set by open() admits row 0 first.
    if (row < lastRow_)
        throw XlsxError(QStringLiteral("Randul %1 a fost deja scris in %2.").arg(row + 1).arg(path_));
    lastRow_ = row;
}

// Turns a library status into an exception. Positions are zero-based in the code and one-based in
// the message, so row 0, column 2 is reported as (1, 3).
void XlsxWriter::check(int status, int row, int col) {
    if (status == LXW_NO_ERROR) return;
    throw XlsxError(QStringLiteral("Eroare la scrierea celulei (%1, %2) in %3: %4")
                        .arg(row + 1)
                        .arg(col + 1)
                        .arg(path_, libraryError(status)));
}

void XlsxWriter::setColumnWidth(int col, double width) {
    if (!wb_) throw XlsxError(QStringLiteral("Registrul Excel nu este deschis."));
    if (col < 0 || col >= kMaxColumns) return;
    worksheet_set_column(ws_, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr);
}

// Captions go to row 0, so this has to run before any later row is written.
void XlsxWriter::writeHeader(const QStringList& captions) {
    for (int c = 0; c < captions.size(); ++c) {
        checkPosition(0, c);
        const QByteArray text = captions[c].toUtf8();
        check(worksheet_write_string(ws_, 0, static_cast<lxw_col_t>(c), text.constData(), bold_), 0, c);
    }
}

void XlsxWriter::writeText(int row, int col, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    writeText(row, col, utf8.constData(), static_cast<int>(utf8.size()));
}

void XlsxWriter::writeText(int row, int col, const char* utf8, int length) {
    checkPosition(row, col);
    if (!utf8) utf8 = "";
    // A negative length means the text is NUL-terminated.
    if (length < 0) length = static_cast<int>(std::strlen(utf8));
    if (length == 0) {
        check(worksheet_write_blank(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), nullptr), row, col);
        return;
    }
    const char* s = utf8;
    // Long texts are cut to Excel's limit (the library would refuse the cell).
    if (length > kMaxTextLength) {
        // The limit counts characters while length counts bytes, so a text with many multi-byte
        // characters may pass the byte test and still need no cut.
        const int cut = utf8CutAt(utf8, length, kMaxTextLength);
        if (cut < length) {
            scratch_ = QByteArray(utf8, cut);
            s = scratch_.constData();
        }
    } else if (utf8[length] != '\0') {
        // The library expects a terminated string, so a slice of a larger buffer is copied first:
        // "abcdef" with length 3 becomes "abc". scratch_ is a member, which keeps the bytes alive
        // until the write below.
        scratch_ = QByteArray(utf8, length);
        s = scratch_.constData();
    }
    check(worksheet_write_string(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), s, nullptr), row, col);
}

void XlsxWriter::writeNumber(int row, int col, double value, const QString& numberFormat) {
    checkPosition(row, col);
    // A worksheet number cannot hold NaN or infinity; such values leave the cell empty.
    if (!std::isfinite(value)) {
        check(worksheet_write_blank(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), nullptr), row, col);
        return;
    }
    check(worksheet_write_number(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value, format(numberFormat)),
          row, col);
}

void XlsxWriter::writeDate(int row, int col, const QDate& date, const QString& numberFormat) {
    if (!date.isValid()) {
        writeBlank(row, col);
        return;
    }
    // Excel has no dates before 1900: such a date is written as text.
    if (date.year() < 1900 || date.year() > 9999) {
        writeText(row, col, date.toString(QStringLiteral("dd.MM.yyyy")));
        return;
    }
    checkPosition(row, col);
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
    // Excel stores a date as a serial number (1 January 2024 is 45292), so with an empty
    // numberFormat the cell shows that number.
    check(worksheet_write_datetime(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &dt, format(numberFormat)),
          row, col);
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime& dateTime, const QString& numberFormat) {
    if (!dateTime.isValid()) {
        writeBlank(row, col);
        return;
    }
    const QDate d = dateTime.date();
    if (d.year() < 1900 || d.year() > 9999) {
        writeText(row, col, dateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        return;
    }
    checkPosition(row, col);
    const QTime t = dateTime.time();
    // Milliseconds travel as a fraction: 30 s and 250 ms become 30.25. The clock time is taken as
    // dateTime holds it, without time zone conversion.
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &dt, format(numberFormat)),
          row, col);
}

void XlsxWriter::writeBool(int row, int col, bool value) {
    checkPosition(row, col);
    check(worksheet_write_boolean(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value ? 1 : 0, nullptr), row,
          col);
}

void XlsxWriter::writeBlank(int row, int col) {
    checkPosition(row, col);
    // A blank without a format is not stored by the library; it is still a
    // valid position for the row order check above.
    check(worksheet_write_blank(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), nullptr), row, col);
}

void XlsxWriter::close() {
    if (!wb_) throw XlsxError(QStringLiteral("Registrul Excel nu este deschis."));
    lxw_workbook* wb = wb_;
    // The members are dropped before workbook_close() frees what they point to; otherwise
    // cleanup() would free the workbook a second time.
    wb_ = nullptr;
    ws_ = nullptr;
    bold_ = nullptr;
    formats_.clear();
    const lxw_error status = workbook_close(wb);  // frees the workbook in every case
    if (status != LXW_NO_ERROR) {
        const QString reason = status == LXW_ERROR_CREATING_XLSX_FILE || status == LXW_ERROR_ZIP_FILE_OPERATION
                                   ? QString::fromLocal8Bit(std::strerror(errno))
                                   : libraryError(status);
        cleanup();
        throw XlsxError(QStringLiteral("Nu se poate scrie fisierul %1: %2").arg(path_, reason));
    }
    // rename() replaces an existing file of that name atomically.
    if (std::rename(tempPathUtf8_.constData(), QFile::encodeName(path_).constData()) != 0) {
        // The error text is taken before cleanup(), whose file removal may change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        cleanup();
        throw XlsxError(QStringLiteral("Nu se poate scrie fisierul %1: %2").arg(path_, reason));
    }
    // The temporary file is now the target, so there is nothing left for the destructor to delete.
    tempPath_.clear();
    tempPathUtf8_.clear();
    lastRow_ = -1;
}

void XlsxWriter::discard() { cleanup(); }

// Can be called in any state and repeatedly: each resource is released only if held and then
// marked as gone.
void XlsxWriter::cleanup() {
    if (wb_) {
        // Freed without assembling anything.
        lxw_workbook_free(wb_);
        wb_ = nullptr;
    }
    ws_ = nullptr;
    bold_ = nullptr;
    formats_.clear();
    if (!tempPath_.isEmpty()) {
        QFile::remove(tempPath_);
        tempPath_.clear();
        tempPathUtf8_.clear();
    }
    lastRow_ = -1;
}

}  // namespace kvo::grid
