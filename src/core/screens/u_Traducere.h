#pragma once
// Caption translation: the screens are designed with Romanian captions; when
// the operator has a language (kvo::operatorLanguage), each screen, whenever
// it becomes active, has the captions of its buttons, labels, group boxes,
// check boxes, tab pages and grid columns replaced by their text in that
// language from table den_frm_lang (through dmKvo->dsTraducerePg, opened on
// first use and kept open: the table is read once per run).
//
// A caption c is looked up by (lang = operatorLanguage, den = lower(trim(c)));
// found, it becomes den_lang; not found, it stays. Radio buttons and radio
// groups, menus, tool tips and window titles are not translated. A radio
// group is a QGroupBox whose buttons are all radio buttons, or one carrying
// the property "kvoRadioGroup" = true.
//
// One instance for the run, kvo::formTranslator; the screens go through
// kvo::screens::translateOnActivate / translateScreen (core/screens/u_screens.h),
// which create it on first use and call Traducere only when
// operatorLanguage is not empty.
#include <QString>

class QWidget;

class TTraducere {
public:
    // Translates the captions of the form (nothing when it is null). A
    // database error while opening the translations is raised (DbError).
    void Traducere(QWidget* lclForma);

    // The translation of one caption in the operator's language (the caption
    // itself when there is none).
    QString translate(const QString& caption);
};

namespace kvo {

// True for a group box that acts as a radio group (not translated).
bool isRadioGroup(const QWidget* widget);

}  // namespace kvo
