#pragma once
// Screen registry.
//
// Every screen is a single instance held in its own global pointer
// (TfrmX* frmX), created on first use as a top-level window and kept until
// the program ends:
//
//   TfrmCalc_Amo* frmCalc_Amo = nullptr;
//   ...
//   kvo::screens::ensure(frmCalc_Amo)->show();        // modeless
//   kvo::screens::ensure(frmAlege)->exec();           // modal dialog
//
// The registry also carries what the menu window and the shutdown need to
// know about screens:
//   - menu actions: what a menu node key opens (later parts plug their
//     screens in with setMenuAction);
//   - the close guard of screens with unsaved edits (CommitGuard), asked by
//     the shutdown before the logout;
//   - caption translation on activation for the screens that ask for it;
//   - message boxes and questions (through the services object, u_services.h).
#include "core/u_services.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace kvo::screens {

// ---------------------------------------------------------------- instances

// Records a screen created through ensure() (or by hand).
void registerScreen(QWidget* screen);
// Every registered screen that still exists, in creation order.
QList<QWidget*> registeredScreens();

// Creates the screen on first use (no parent: a window of its own) and
// returns it. `T` needs a constructor callable with a null QWidget parent.
template <class T>
T* ensure(T*& global) {
    if (!global) {
        global = new T(nullptr);
        registerScreen(global);
    }
    return global;
}

// ---------------------------------------------------------------- close guard

// A screen that may hold unsaved edits implements this. closeQuery() asks
// the operator (or refuses with its own message) and returns false to keep
// the screen open. Screens usually call it from their closeEvent as well.
class CommitGuard {
public:
    virtual ~CommitGuard() = default;
    virtual bool closeQuery() = 0;
};

// Asks every visible registered screen except `except` to close: a screen
// with a CommitGuard is asked first and may refuse; screens without one
// close at once. Returns false (and stops) at the first refusal.
bool closeOpenScreens(QWidget* except = nullptr);

// ---------------------------------------------------------------- menu actions

using MenuAction = std::function<void()>;
// What the menu node with this key opens (replaces an earlier action).
void setMenuAction(const QString& nodeKey, MenuAction action);
// The action of a key, empty when none is registered.
MenuAction menuAction(const QString& nodeKey);

// ---------------------------------------------------------------- translation

// Marks a screen as translated each time it becomes active (the screens
// that translate their captions do this once, in their constructor; the
// application-wide hook is installed on first use).
void translateOnActivate(QWidget* screen);
// Translates a screen now when the operator has a language (through the
// services object). Does nothing when operatorLanguage is empty.
void translateScreen(QWidget* screen);
// Installs, once, the application-wide hook that calls translateScreen on
// activation of the marked screens.
void installActivationTranslation();

// ---------------------------------------------------------------- messages

// Message boxes and questions go through the services object; these are the
// short forms the screens use.
using MessageKind = kvo::MessageKind;
// Shows a message box (application name as title) over the active window.
void showMessage(const QString& text, MessageKind kind = MessageKind::Information);
// Asks a yes/no question over the active window; true for "Yes".
bool askQuestion(const QString& text);

}  // namespace kvo::screens
