#include "core/screens/u_waitCursor.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace kvo::screens {

namespace {

enum class Kind { Guard, Pause, Window };

struct Entry {
    unsigned long long id;
    Kind kind;
    QPointer<QWidget> window;  // Kind::Window: the window shown under a guard
};

// Takes the hourglass away from every window shown while a guard lives and
// gives it back when that window is hidden.
class WindowWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct State {
    unsigned long long nextId = 1;
    QList<Entry> entries;  // alive, oldest first
    int guards = 0;
    bool applied = false;  // our hourglass is on the override-cursor stack
    QPointer<WindowWatcher> watcher;  // goes with the application object
};

State& state() {
    static State s;
    return s;
}

// The hourglass is on when the newest entry alive is a guard.
void update() {
    State& s = state();
    if (!qApp) return;
    const bool want = !s.entries.isEmpty() && s.entries.last().kind == Kind::Guard;
    if (want && !s.applied) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        s.applied = true;
    } else if (!want && s.applied) {
        QApplication::restoreOverrideCursor();
        s.applied = false;
    }
}

unsigned long long push(Kind kind, QWidget* window = nullptr) {
    State& s = state();
    const unsigned long long id = s.nextId++;
    s.entries.append(Entry{id, kind, window});
    if (kind == Kind::Guard && ++s.guards == 1 && qApp && !s.watcher) {
        s.watcher = new WindowWatcher(qApp);
        qApp->installEventFilter(s.watcher);
    }
    update();
    return id;
}

void pop(unsigned long long id) {
    State& s = state();
    for (qsizetype i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].id != id) continue;
        const Kind kind = s.entries[i].kind;
        s.entries.removeAt(i);
        if (kind == Kind::Guard && --s.guards == 0) {
            // No work is waiting any more: the windows shown meanwhile are
            // forgotten, and nothing watches for new ones.
            s.entries.removeIf([](const Entry& e) { return e.kind == Kind::Window; });
            if (s.watcher) {
                if (qApp) qApp->removeEventFilter(s.watcher);
                s.watcher->deleteLater();
                s.watcher.clear();
            }
        }
        break;
    }
    update();
}

// A window the operator works in: not a menu, tooltip or drop-down.
bool isOperatorWindow(const QWidget* w) {
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow:
    case Qt::ForeignWindow:
    case Qt::CoverWindow: return false;
    default: return true;
    }
}

void windowHidden(QWidget* w) {
    State& s = state();
    const auto before = s.entries.size();
    s.entries.removeIf([w](const Entry& e) { return e.kind == Kind::Window && (e.window == w || e.window.isNull()); });
    if (s.entries.size() != before) update();
}

bool WindowWatcher::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if ((t != QEvent::Show && t != QEvent::Hide) || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!isOperatorWindow(w)) return false;
    if (t == QEvent::Show) {
        State& s = state();
        bool known = false;
        for (const Entry& e : s.entries) known = known || (e.kind == Kind::Window && e.window == w);
        if (!known && s.guards > 0) {
            push(Kind::Window, w);
            // A window deleted while shown sends no hide.
            QObject::connect(w, &QObject::destroyed, this, [] { windowHidden(nullptr); });
        }
    } else {
        windowHidden(w);
    }
    return false;
}

}  // namespace

WaitCursor::WaitCursor() : id_(push(Kind::Guard)) {}
WaitCursor::~WaitCursor() { pop(id_); }

CursorPause::CursorPause() : id_(push(Kind::Pause)) {}
CursorPause::~CursorPause() { pop(id_); }

bool hourglassShown() { return state().applied; }

}  // namespace kvo::screens
