#pragma once
// Small services shared by screens of every part of the program: the commit
// guard, the temporary folder, the printed-form combo filler, the import of
// a tab-delimited text file into a work table, and the short forms of the
// file dialogs (which go through the services object, u_services.h).
#include <QString>
#include <QStringList>
#include <functional>

class QCloseEvent;
class QComboBox;
class QWidget;

namespace kvo::db {
class Connection;
class Query;
}  // namespace kvo::db

// ---------------------------------------------------------------- commit guard

// True when the screen may close. While `dsD` is being edited or inserted
// it shows "Tastati Commit sau RollBack.." and returns false: the screen
// stays open with its pending edit.
bool VerificareDs(kvo::db::Query& dsD);
// The same from a close handler: a refusal ignores the close event.
bool VerificareDs(kvo::db::Query& dsD, QCloseEvent* event);

// ---------------------------------------------------------------- folders

// The system's temporary folder with its trailing separator.
QString fncGetTempDirectory();

// ---------------------------------------------------------------- printed forms

// Fills `pComboBox` with the report-service names (r_java_service) of the
// active printed-form variants of raport_tipizate printed through the
// report service, ordered by caption: for the family `pTipizat` exactly when
// `pDaNuTipizatStrict`, else for every family whose name starts with
// `pTipizat` and is at least one character longer; `pDaNuValuta` chooses the
// foreign-currency variants. Selects the first item when there is one.
// Runs on dmKvo->pgConn. Always returns false.
bool umpleComboBoxTipizate(QComboBox* pComboBox, const QString& pTipizat, bool pDaNuTipizatStrict, bool pDaNuValuta);

// ---------------------------------------------------------------- text import

// The server-side step that parses the loaded work table; it runs on the
// import's connection inside the import's transaction.
using ImportStep = std::function<void(kvo::db::Connection& conn)>;

// Imports a tab-delimited text file into the work table `pNumeTabelaTmp`
// (one column `rand` of type text, one row per line after the heading line,
// each line whole with its tabs; a trailing carriage return is removed).
// The file's encoding: its byte-order mark, else UTF-16 told by its zero
// bytes, else UTF-8 when the bytes are valid UTF-8, else Windows-1250; a file
// that is clean in none of them (one stray code-page byte in a UTF-8 file)
// raises kvo::os::TextDecodeError "Linia N: ..." naming the line of the
// first bad byte, before the database is touched (kvo::os::decodeTextFile).
// Blank lines at the end of the file (nothing but blanks and tabs) are not
// lines of data. A UTF-8 file is checked, then read again and sent part by
// part (1 MiB at a time, whole lines), never held whole; a file in another
// encoding is read and decoded whole.
//
// With `pDaNuDialog` the file is chosen in an open-file dialog (cancelled:
// false, nothing else happens). A file without a line after the heading
// shows "Fisierul nu contine date sau este intr-un format eronat." and
// returns false, the database untouched. A missing or unreadable file
// raises std::runtime_error (a read failing part-way rolls back what was
// sent); database errors raise kvo::db::DbError.
//
// Everything runs in one transaction on `conn` (default dmKvo->pgConn):
// "drop table if exists", create, COPY FROM STDIN of the lines, then
// `pServerStep` (the caller's server-function call that reads the work
// table), then "drop table if exists" again, commit. The table name is
// shared by every operator; the DROP's lock makes a second import of the
// same table wait until the first one has committed, so two imports never
// mix their lines. Any failure rolls everything back. Without a server step
// the loaded table is committed and kept for the caller.
//
// The table name is an SQL name (letters, digits, '_', optionally with a
// schema); like an unquoted name in SQL it is folded to lower case.
bool fncPreluareFisierTabDelimited(QString pNumeFisier, bool pDaNuDialog, const QString& pNumeTabelaTmp,
                                   const ImportStep& pServerStep = {}, kvo::db::Connection* conn = nullptr);

// Lines of a tab-delimited file's bytes as the import stores them (heading
// included): decoded as described above, split at line feeds, a trailing
// carriage return removed, no blank line (blanks and tabs only) after the
// last line that holds something.
QStringList splitImportLines(const QByteArray& bytes);

// ---------------------------------------------------------------- file dialogs

namespace kvo::proc {

// The chosen file or folder, empty when the dialog is cancelled.
QString openFileName(QWidget* parent, const QString& caption, const QString& preset, const QString& filter);
QString saveFileName(QWidget* parent, const QString& caption, const QString& preset, const QString& filter);
QString folderName(QWidget* parent, const QString& caption, const QString& preset);

}  // namespace kvo::proc
