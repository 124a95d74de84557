#pragma once
// The hourglass: one guard for every screen.
//
//   {
//       kvo::screens::WaitCursor wait;   // hourglass on
//       ...long query, export, print...
//   }                                     // back on every way out
//
// Guards nest: the hourglass stays until the last one goes.
//
// The hourglass never stays over something the operator has to act on.
// While a guard lives, every window that is shown (a screen opened modally
// or modeless, a dialog, a message box, a file dialog, a print preview)
// takes it away; when that window is hidden again and work goes on, the
// hourglass comes back. The program's questions to the operator (message
// boxes, yes/no questions, file dialogs, report preview, tick lists) hold a
// CursorPause for as long as they wait, so the same holds when no real
// window appears (the recording services of the tests).
//
// A guard made while such a window is up (the OK of a list screen that the
// chooser opened under its own hourglass) shows the hourglass again: the
// newest of the guards and pauses alive decides.
//
// Nothing else in the program sets or restores the override cursor.
namespace kvo::screens {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    unsigned long long id_;
};

// No hourglass while it lives (the operator is being asked something); the
// hourglass of the guards around it comes back afterwards.
class CursorPause {
public:
    CursorPause();
    ~CursorPause();
    CursorPause(const CursorPause&) = delete;
    CursorPause& operator=(const CursorPause&) = delete;

private:
    unsigned long long id_;
};

// True while the hourglass is shown by a guard.
bool hourglassShown();

}  // namespace kvo::screens
