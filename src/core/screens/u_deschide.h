#pragma once
// The "Deschide" button of the grid screens: opens the last exported file
// (the text of the screen's last-file label) with the program the desktop
// associates with it, through the shell verb "Open".
//
// An empty text does nothing; a placeholder the screen starts with ("--")
// is handed to the shell like a name. A failure code of the shell becomes a
// message (error box):
//   0 "Insuficienta memorie sau resurse system!"   2 "Fisier Inexistent!"
//   3 "Director Inexistent!"                       5 "Nu aveti acces asupra fisierului!"
//   8 "Insuficienta memorie!"                     26 "Sharing violation!"
//  27 "Aplicatie asocitata in mod eronat!"
//  31 "Nu exista nici o alplicatie asociata acestui tip de fisier!"
// Other codes, success (> 32) among them, say nothing.
#include <QString>

namespace kvo {

struct DeschideOptions {
    QString verb = QStringLiteral("Open");  // a few screens pass "open"
    // The consumption export screen spells the last text "aplicatie".
    bool correctedNoProgramText = false;
};

// The message of a shell result code (empty when the code is not an error of the table).
QString shellErrorText(int code, bool correctedNoProgramText = false);

// True for a label text that names no file (empty, blanks, dashes only).
bool isPlaceholderFileName(const QString& text);

// Opens `fileName` as above; returns the shell's code (-1 when nothing was
// asked of it). The error message, if any, is shown before returning.
int Deschide(const QString& fileName, const DeschideOptions& options = DeschideOptions());

}  // namespace kvo
