/*
 * Keeps the table of screens by key and creates, shows, closes and translates them. Registration
 * lines fill it through add(); a menu key resolves to a screen key, and open() takes the object
 * from instance(), runs its before-show step and shows it. Screens are held by QPointer, so one
 * deleted elsewhere reads as null and is made again on its next use. Action points sit in the same
 * Registry, while messages, questions and translations are passed on to kvo::services().
 */
#include "core/screens/u_screens.h"

#include "core/data/u_globals.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QEvent>
#include <QHash>

namespace kvo::screens {

namespace {

// Set by translateOnActivate() and read by the event filter; as a property of the widget, the mark
// disappears with it.
const char* const kTranslateProperty = "kvoTranslateOnActivate";

struct Entry {
    Registration registration;
    QPointer<QObject> object;
    // True only while the factory runs; instance() uses it to detect a nested request for the same
    // key.
    bool creating = false;
};

// The registrations by key, the menu keys, the instances in creation order
// and the action points. Built on first use: registration lines run while
// the program's static objects are made, in no fixed order.
struct Registry {
    QHash<QString, Entry> entries;
    QHash<QString, QString> screenOfMenuKey;
    // QHash keeps no insertion order, so the registration order of the menu keys is recorded
    // separately.
    QStringList menuKeyOrder;
    QList<QPointer<QObject>> created;
    QHash<QString, Action> actions;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Runs a nested event loop until a modal widget that is not a dialog is
// hidden or deleted.
void waitUntilHidden(QWidget* w) {
    class HideWatcher : public QObject {
    public:
        explicit HideWatcher(QEventLoop* loop) : loop_(loop) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) loop_->quit();
            // Only observes: the widget still receives the event.
            return false;
        }

    private:
        QEventLoop* loop_;
    };
    QEventLoop loop;
    HideWatcher watcher(&loop);
    QPointer<QWidget> guard(w);
    w->installEventFilter(&watcher);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    // If the widget is already hidden again, its Hide event has passed and the loop would have
    // nothing to end it. The guard below covers a widget deleted during the wait.
    if (w->isVisible()) loop.exec();
    if (guard) guard->removeEventFilter(&watcher);
}

// Translates the marked screens each time they become active.
class ActivationTranslator : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, so it sees the events of all objects; the cheap type test
    // comes first, and false lets each event travel on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->property(kTranslateProperty).toBool()) translateScreen(w);
        }
        return false;
    }
};

}  // namespace

bool add(Registration r) {
    Registry& reg = registry();
    if (r.key.isEmpty() || !r.factory) {
        qWarning("kvo::screens: a registration without key or factory is ignored");
        return false;
    }
    if (reg.entries.contains(r.key)) {
        qWarning("kvo::screens: the key %s is registered twice", qUtf8Printable(r.key));
        return false;
    }
    // All menu keys are checked before the first one is inserted, so a refused registration leaves
    // no partial entries behind.
    for (const QString& menuKey : r.menuKeys)
        if (reg.screenOfMenuKey.contains(menuKey)) {
            qWarning("kvo::screens: the menu key %s already opens %s", qUtf8Printable(menuKey),
                     qUtf8Printable(reg.screenOfMenuKey.value(menuKey)));
            return false;
        }
    for (const QString& menuKey : r.menuKeys) {
        reg.screenOfMenuKey.insert(menuKey, r.key);
        reg.menuKeyOrder.append(menuKey);
    }
    // Copied first because r is moved from in the same call that needs the key.
    const QString key = r.key;
    reg.entries.insert(key, Entry{std::move(r), {}, false});
    return true;
}

bool isRegistered(const QString& key) { return registry().entries.contains(key); }

QObject* existingInstance(const QString& key) {
    const auto it = registry().entries.constFind(key);
    return it == registry().entries.constEnd() ? nullptr : it->object.data();
}

QObject* instance(const QString& key) {
    Registry& reg = registry();
    auto it = reg.entries.find(key);
    if (it == reg.entries.end()) return nullptr;
    if (it->object) return it->object.data();
    if (it->creating) return nullptr;  // asked again from its own constructor
    // Without this flag, a constructor that calls its own accessor would start the factory again
    // without end; now it gets nullptr and must cope with that.
    it->creating = true;
    const auto factory = it->registration.factory;  // the table may grow while the screen is made
    QObject* made = nullptr;
    try {
        made = factory();
    } catch (...) {
        // Looked up by key again, since a registration added during the factory may have
        // invalidated the iterator. Resetting the flag lets a later call try once more.
        reg.entries[key].creating = false;
        throw;
    }
    Entry& entry = reg.entries[key];
    entry.creating = false;
    entry.object = made;
    // Drops deleted screens so the list does not grow with each re-creation. After creating A and
    // B, destroying A and asking for A again, the order is B, A.
    reg.created.removeIf([](const QPointer<QObject>& p) { return p.isNull(); });
    reg.created.append(made);
    return made;
}

// Deleting null does nothing, and the QPointers clear themselves, so the registration stays usable
// without further updates.
void destroy(const QString& key) { delete existingInstance(key); }

QList<QObject*> instances() {
    QList<QObject*> out;
    for (const auto& p : registry().created)
        if (p) out.append(p.data());
    return out;
}

bool open(const QString& key) {
    const auto it = registry().entries.constFind(key);
    if (it == registry().entries.constEnd() || !it->registration.window) return false;
    const Mode mode = it->registration.mode;
    // Mode and step are copied before instance() runs, because creating the screen may add entries
    // and invalidate the iterator.
    const auto beforeShow = it->registration.beforeShow;
    QPointer<QObject> object = instance(key);
    if (!object) return false;
    if (beforeShow) beforeShow(*object);
    auto* w = qobject_cast<QWidget*>(object.data());
    // Also reached when the before-show step deleted the object, which is why it is held by
    // QPointer; nothing is shown, yet the result is true.
    if (!w) return true;
    if (mode == Mode::Modal) {
        CursorPause pause;  // the operator works in it: no hourglass of the opener
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->exec();
        } else {
            // Must precede show(), since Qt does not apply a changed modality to a window that is
            // already visible.
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            waitUntilHidden(w);
        }
        return true;
    }
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

void showOwned(QWidget* window, QWidget* opener) {
    if (!window) return;
    QWidget* owner = opener ? opener->window() : nullptr;
    // Re-parents only under a modal owner, skips a window that already belongs to it, and refuses
    // to make a window the child of its own descendant. Qt::Window keeps it a separate window
    // instead of embedding it, and since setParent() hides the widget, show() has to come
    // afterwards.
    if (owner && owner != window && owner->windowModality() != Qt::NonModal && window->parentWidget() != owner &&
        !window->isAncestorOf(owner))
        window->setParent(owner, window->windowFlags() | Qt::Window);
    window->show();
    window->raise();
    window->activateWindow();
}

QString screenForMenuKey(const QString& nodeKey) { return registry().screenOfMenuKey.value(nodeKey); }

QStringList menuKeys() { return registry().menuKeyOrder; }

bool openMenuNode(const QString& nodeKey) {
    const QString key = screenForMenuKey(nodeKey);
    return !key.isEmpty() && open(key);
}

bool addAction(const QString& point, Action action) {
    if (!action) return false;
    if (registry().actions.contains(point)) {
        qWarning("kvo::screens: the action point %s has an action already", qUtf8Printable(point));
        return false;
    }
    registry().actions.insert(point, std::move(action));
    return true;
}

bool runAction(const QString& point, QObject& from) {
    // A copy, so the running function stays alive even if the action changes the table.
    const Action action = registry().actions.value(point);
    if (!action) return false;
    action(from);
    return true;
}

bool hasAction(const QString& point) { return registry().actions.contains(point); }

bool closeOpenScreens(QWidget* except) {
    // Walks a copy of the list, so screens created meanwhile are not asked. After a refusal, those
    // already closed stay closed.
    for (QObject* o : instances()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == except || !w->isVisible()) continue;
        if (auto* guard = dynamic_cast<CommitGuard*>(w)) {
            if (!guard->closeQuery()) return false;
            // Hidden rather than closed: close() would trigger closeEvent, where a screen may call
            // closeQuery() and ask the operator a second time.
            w->hide();
        } else if (!w->close()) {
            return false;  // the screen's own close handler refused
        }
    }
    return true;
}

void translateOnActivate(QWidget* screen) {
    if (!screen) return;
    screen->setProperty(kTranslateProperty, true);
    installActivationTranslation();
}

void translateScreen(QWidget* screen) {
    if (!screen || kvo::operatorLanguage.isEmpty()) return;
    kvo::services().translate(screen);
}

void installActivationTranslation() {
    static bool installed = false;
    // Without an application object the flag stays unset, so a later call can still install the
    // hook.
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new ActivationTranslator(qApp));
}

void showMessage(const QString& text, MessageKind kind) {
    // Messages may arrive under a WaitCursor, as from runOkAction(); the pause lasts until
    // message() returns.
    CursorPause pause;
    kvo::services().message(text, kind, nullptr);
}

bool askQuestion(const QString& text) {
    CursorPause pause;
    return kvo::services().question(text, nullptr);
}

}  // namespace kvo::screens
