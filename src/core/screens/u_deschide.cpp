/*
 * Hands a file name to the desktop's shell and tells the operator when that fails. Deschide turns
 * away blank names, calls the shell and shows the text shellErrorText finds for the code, if there
 * is one. isPlaceholderFileName is a separate test that Deschide does not apply.
 */
#include "core/screens/u_deschide.h"

#include "core/screens/u_screens.h"
#include "platform/os/shell.h"

namespace kvo {

// An empty result means there is nothing to report; Deschide shows any other text, so a further
// code needs only a case here.
QString shellErrorText(int code, bool correctedNoProgramText) {
    switch (code) {
    case 0: return QStringLiteral("Insuficienta memorie sau resurse system!");
    case 2: return QStringLiteral("Fisier Inexistent!");
    case 3: return QStringLiteral("Director Inexistent!");
    case 5: return QStringLiteral("Nu aveti acces asupra fisierului!");
    case 8: return QStringLiteral("Insuficienta memorie!");
    case 26: return QStringLiteral("Sharing violation!");
    case 27: return QStringLiteral("Aplicatie asocitata in mod eronat!");
    case 31:
        return correctedNoProgramText ? QStringLiteral("Nu exista nici o aplicatie asociata acestui tip de fisier!")
                                      : QStringLiteral("Nu exista nici o alplicatie asociata acestui tip de fisier!");
    default: return QString();
    }
}

bool isPlaceholderFileName(const QString& text) {
    const QString t = text.trimmed();
    // Empty text passes because the loop finds nothing to reject: "" and " -- " give true, "-a"
    // and "- -" false.
    for (const QChar c : t)
        if (c != QLatin1Char('-')) return false;
    return true;
}

int Deschide(const QString& fileName, const DeschideOptions& options) {
    // Nothing exported yet: an empty label does nothing; a placeholder a
    // screen starts with ("--") goes to the shell like a name, and its
    // failure is reported.
    if (fileName.trimmed().isEmpty()) return -1;
    // The name is passed on untrimmed; trimming served only the test for blanks.
    const int code = kvo::os::shellOpen(fileName, options.verb);
    const QString text = shellErrorText(code, options.correctedNoProgramText);
    if (!text.isEmpty()) kvo::screens::showMessage(text, kvo::screens::MessageKind::Error);
    return code;
}

}  // namespace kvo
