#pragma once
// Opening and printing files through the desktop, with Windows ShellExecute's
// result codes, which the program's messages are keyed on:
//   > 32 success; 0 out of resources; 2 file not found; 3 path not found;
//   5 access denied; 31 no program associated with the file (or the file
//   cannot be printed).
//
// Verbs: "open" (any case, or empty) opens the file, folder, web address or
// "Mailto:" address in the user's default application; "print" prints the
// file (params: a non-empty string asks for duplex printing).
//
// Windows: ShellExecuteW itself. POSIX: local files are checked first (the
// codes 2, 3, 5), the default application is looked up with `xdg-mime
// query default` (none: 31) and the file is handed to `xdg-open`, detached;
// printing runs `lp` (missing, or failing: 31).
//
// The program reaches the shell through its services object: the services
// installation sets the one hook (setShellHook) that shellOpen() calls, so
// tests of the screens record the shell calls instead of opening anything.
// Tests of this module point the POSIX programs at small scripts with
// setShellPrograms().
#include <QString>
#include <functional>

namespace kvo::os {

constexpr int kShellSuccess = 42;  // what the POSIX implementation returns on success

using ShellHandler = std::function<int(const QString& file, const QString& verb, const QString& params)>;

// Applies `verb` to `file` (see above); returns the ShellExecute-like code.
int shellOpen(const QString& file, const QString& verb = QStringLiteral("open"), const QString& params = {});

// Prints a file: shellOpen(file, "print", duplexParam).
int printFile(const QString& file, const QString& duplexParam = {});

// The hook shellOpen() calls instead of the system (empty: the system).
// Set by the services installation only; returns the previous hook.
ShellHandler setShellHook(ShellHandler hook);

// The system's behaviour, whatever hook is set.
int systemShellOpen(const QString& file, const QString& verb, const QString& params);

// Programs used on POSIX (tests point them at small scripts).
struct ShellPrograms {
    QString open = QStringLiteral("xdg-open");
    QString mimeQuery = QStringLiteral("xdg-mime");  // empty: do not look up the associated program
    QString print = QStringLiteral("lp");
};
void setShellPrograms(const ShellPrograms& programs);
ShellPrograms shellPrograms();

// True when `text` is an address with a scheme ("http://...", "Mailto:x@y")
// rather than a file path ("C:\x" is a path).
bool isUrl(const QString& text);

}  // namespace kvo::os
