#pragma once
// Well-known folders and Windows-style paths.
//
// The program's texts name Windows places ("C:\ExportDate", the "Temp"
// folder, the Documents folder). On POSIX they map to:
//   tempDirectory()      the system temporary folder ($TMPDIR or /tmp)
//   documentsDirectory() the XDG documents folder (xdg-user-dirs, else ~/Documents)
//   mapWindowsPath()     a drive path "C:\X\y" becomes <home>/X/y
// On Windows every function returns the Windows place itself.
#include <QString>

namespace kvo::os {

// The temporary folder with a trailing separator ("/tmp/", "C:\...\Temp\").
QString tempDirectory();

// The user's documents folder, without a trailing separator. Not created.
QString documentsDirectory();

// Folder of the running executable, without a trailing separator.
QString applicationDirectory();

// POSIX: "C:\ExportDate" -> "<home>/ExportDate", "C:\ExpFacturi\" ->
// "<home>/ExpFacturi/" (a trailing separator is kept), "D:\a\b.pdf" ->
// "<home>/a/b.pdf", "C:" -> "<home>"; in any other path backslashes become
// '/' ("rpt_kvo\Rv.rav" -> "rpt_kvo/Rv.rav"). Folders are not created here:
// callers create them when they need them. Windows: the path unchanged.
QString mapWindowsPath(const QString& path);

}  // namespace kvo::os
