#pragma once
// Screen registry.
//
// Every screen is a single instance owned by the registry: created on first
// use as a top-level window and kept until the program ends. A screen is
// made known by ONE registration line in its own .cpp, which also defines
// the typed accessor declared in the screen's header:
//
//   // u_frmCalc_Amo.h
//   TfrmCalc_Amo* frmCalc_Amo();
//   // u_frmCalc_Amo.cpp
//   KVO_REGISTER_SCREEN(TfrmCalc_Amo, frmCalc_Amo, kvo::screens::Mode::Modeless, {"Calcul Amortizari"});
//
//   frmCalc_Amo()->show();                               // created on first use
//   kvo::screens::existing<TfrmCalc_Amo>("frmCalc_Amo"); // nullptr until then
//
// The arguments: the class, the accessor's name (the registry key), modal or
// modeless, the menu node keys that open it (optional) and a step run before
// it is shown from the menu (optional, e.g. to set the application of a
// report chooser). Non-visible library objects (TfrmProc, TfrmProcedures)
// use KVO_REGISTER_OBJECT: owned by the application object, never shown.
//
// The registry also carries:
//   - the menu: a menu node opens the screen registered for its key (a key
//     without a screen does nothing);
//   - the close guard of screens with unsaved edits (CommitGuard), asked by
//     the shutdown before the logout;
//   - named action points: a screen offers a point ("frmRaport.OK") and
//     another part of the program plugs in what runs there with one line
//     (KVO_REGISTER_ACTION), without touching the screen;
//   - caption translation on activation for the screens that ask for it;
//   - message boxes and questions (through the services object, u_services.h).
//
// The parts of the program are static libraries linked whole into the
// program and the tests, so that their registration lines are kept.
#include "core/data/u_services.h"
#include "core/screens/u_waitCursor.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace kvo::screens {

// ---------------------------------------------------------------- registry

enum class Mode {
    Modeless,  // shown, the caller goes on at once
    Modal,     // the caller waits until it closes (exec() for a dialog)
};

struct Registration {
    QString key;                               // the accessor's name: "frmRaport"
    Mode mode = Mode::Modeless;
    QStringList menuKeys;                      // menu node keys that open it
    std::function<QObject*()> factory;         // makes the instance on first use
    std::function<void(QObject&)> beforeShow;  // optional, run by open() before showing
    bool window = true;                        // false: a library object, never shown
};

// Adds a registration. Refused (false, with a warning) when the key is
// taken or one of its menu keys already opens another screen.
bool add(Registration registration);
bool isRegistered(const QString& key);

// The instance of a registered key, created on first use; nullptr for a key
// that is not registered. An error of the screen's constructor propagates
// and nothing is kept.
QObject* instance(const QString& key);
// The instance when it exists, without creating it.
QObject* existingInstance(const QString& key);

template <class T>
T* instance(const QString& key) {
    return dynamic_cast<T*>(instance(key));
}
template <class T>
T* existing(const QString& key) {
    return dynamic_cast<T*>(existingInstance(key));
}

// Deletes the instance when it exists; the next use creates a new one
// (start-up failure, tests).
void destroy(const QString& key);
// Every existing instance, in creation order.
QList<QObject*> instances();

// Opens a registered screen: creates it when needed, runs its before-show
// step, then shows it (modeless: brought to the front; modal: waits until it
// closes). False for a key that is not registered.
bool open(const QString& key);

// Shows `window` modeless from the screen `opener` (any widget of it) and
// brings it to the front. When the opener's window is modal (a pick list
// shown with exec(), a list screen the chooser waits on), `window` becomes
// that window's own (a separate window on top of it), so that it takes the
// mouse and the keyboard while the opener waits; a window owned this way
// goes with its owner.
void showOwned(QWidget* window, QWidget* opener);

// The key of the screen that a menu node opens (empty when none).
QString screenForMenuKey(const QString& nodeKey);
// Every menu node key that opens a registered screen.
QStringList menuKeys();
// Opens the screen of a menu node key; false (nothing done) when no screen
// is registered for it.
bool openMenuNode(const QString& nodeKey);

// Used by the registration macros.
template <class T>
bool registerScreen(const QString& key, Mode mode, QStringList menuKeys = {},
                    std::function<void(T&)> beforeShow = {}) {
    static_assert(std::is_base_of_v<QWidget, T>, "a screen is a QWidget");
    Registration r;
    r.key = key;
    r.mode = mode;
    r.menuKeys = std::move(menuKeys);
    r.factory = [] { return static_cast<QObject*>(new T(nullptr)); };
    if (beforeShow)
        r.beforeShow = [hook = std::move(beforeShow)](QObject& o) {
            if (auto* t = dynamic_cast<T*>(&o)) hook(*t);
        };
    return add(std::move(r));
}

template <class T>
bool registerObject(const QString& key) {
    static_assert(std::is_base_of_v<QObject, T>, "a library object is a QObject");
    Registration r;
    r.key = key;
    r.factory = [] { return static_cast<QObject*>(new T(QCoreApplication::instance())); };
    r.window = false;
    return add(std::move(r));
}

// ---------------------------------------------------------------- action points

// What runs at a named action point; `from` is the screen that offers it.
using Action = std::function<void(QObject& from)>;
// Plugs an action into a point (refused, with a warning, when the point
// already has one).
bool addAction(const QString& point, Action action);
// Runs the action of a point; false when nothing is plugged in.
bool runAction(const QString& point, QObject& from);
bool hasAction(const QString& point);

template <class T>
bool registerAction(const QString& point, std::function<void(T&)> action) {
    return addAction(point, [a = std::move(action)](QObject& from) {
        if (auto* t = dynamic_cast<T*>(&from)) a(*t);
    });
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

// Asks every visible screen of the registry except `except` to close, in
// creation order: a screen with a CommitGuard is asked first and may refuse;
// screens without one close at once. Returns false (and stops) at the first
// refusal.
bool closeOpenScreens(QWidget* except = nullptr);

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

// ---------------------------------------------------------------- hourglass

// WaitCursor and CursorPause: core/screens/u_waitCursor.h.

// ---------------------------------------------------------------- messages

// Message boxes and questions go through the services object; these are the
// short forms the screens use.
using MessageKind = kvo::MessageKind;
// Shows a message box (application name as title) over the active window.
void showMessage(const QString& text, MessageKind kind = MessageKind::Information);
// Asks a yes/no question over the active window; true for "Yes".
bool askQuestion(const QString& text);

}  // namespace kvo::screens

// KVO_REGISTER_SCREEN(Type, name, mode [, {menu keys} [, before-show step]]):
// registers the screen under "name" and defines its accessor `Type* name()`.
#define KVO_REGISTER_SCREEN(Type, name, mode, ...)                                                  \
    Type* name() { return ::kvo::screens::instance<Type>(QStringLiteral(#name)); }                 \
    [[maybe_unused]] static const bool kvoScreenRegistered_##name =                                \
        ::kvo::screens::registerScreen<Type>(QStringLiteral(#name), mode __VA_OPT__(, ) __VA_ARGS__)

// KVO_REGISTER_OBJECT(Type, name): a non-visible library object (owned by the
// application object) with its accessor `Type* name()`.
#define KVO_REGISTER_OBJECT(Type, name)                                                             \
    Type* name() { return ::kvo::screens::instance<Type>(QStringLiteral(#name)); }                 \
    [[maybe_unused]] static const bool kvoObjectRegistered_##name =                                \
        ::kvo::screens::registerObject<Type>(QStringLiteral(#name))

// KVO_REGISTER_ACTION(Type, point, function): plugs `function(Type&)` into the
// action point `point` offered by screens of class Type.
#define KVO_REGISTER_ACTION(Type, point, ...)                                                       \
    [[maybe_unused]] static const bool KVO_SCREENS_CONCAT(kvoActionRegistered_, __LINE__) =        \
        ::kvo::screens::registerAction<Type>(QStringLiteral(point), __VA_ARGS__)

#define KVO_SCREENS_CONCAT_(a, b) a##b
#define KVO_SCREENS_CONCAT(a, b) KVO_SCREENS_CONCAT_(a, b)
