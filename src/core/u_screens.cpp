/*
 * Keeps the process-wide lists of screens and menu actions and one event filter on the
 * application. translateOnActivate marks a screen with a property and installs the filter, which
 * calls translateScreen whenever a marked window is activated. Translation, messages and questions
 * are passed on to the services object.
 */
#include "core/u_screens.h"

#include "core/u_globals.h"

#include <QApplication>
#include <QEvent>
#include <QHash>

namespace kvo::screens {

namespace {

const char* const kTranslateProperty = "kvoTranslateOnActivate";

// A QPointer turns null when its widget is destroyed; such entries stay in the list, and
// registeredScreens skips them.
QList<QPointer<QWidget>>& screens() {
    static QList<QPointer<QWidget>> list;
    return list;
}

QHash<QString, MenuAction>& menuActions() {
    static QHash<QString, MenuAction> actions;
    return actions;
}

// Translates the marked screens each time they become active.
class ActivationTranslator : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->property(kTranslateProperty).toBool()) translateScreen(w);
        }
        // The event is only observed; returning true would keep the activation from reaching the
        // window.
        return false;
    }
};

}  // namespace

void registerScreen(QWidget* screen) {
    if (!screen) return;
    for (const auto& p : screens())
        if (p == screen) return;
    screens().append(screen);
}

QList<QWidget*> registeredScreens() {
    QList<QWidget*> out;
    for (const auto& p : screens())
        if (p) out.append(p.data());
    return out;
}

// Screens closed before a refusal stay closed; nothing reopens them.
bool closeOpenScreens(QWidget* except) {
    // Walks a separate list, so a screen registered while another is closing does not disturb the
    // loop.
    for (QWidget* w : registeredScreens()) {
        if (w == except || !w->isVisible()) continue;
        if (auto* guard = dynamic_cast<CommitGuard*>(w)) {
            if (!guard->closeQuery()) return false;
            // Hidden rather than closed, since a closeEvent that calls closeQuery would ask the
            // operator a second time.
            w->hide();
        } else if (!w->close()) {
            return false;  // the screen's own close handler refused
        }
    }
    return true;
}

// An empty action removes the key, so menuAction then returns an empty function for it.
void setMenuAction(const QString& nodeKey, MenuAction action) {
    if (action)
        menuActions().insert(nodeKey, std::move(action));
    else
        menuActions().remove(nodeKey);
}

MenuAction menuAction(const QString& nodeKey) { return menuActions().value(nodeKey); }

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
    // Without an application object the flag stays false, so a later call can still install the
    // filter.
    if (installed || !qApp) return;
    installed = true;
    // The application is also the filter's parent and deletes it at the end.
    qApp->installEventFilter(new ActivationTranslator(qApp));
}

void showMessage(const QString& text, MessageKind kind) { kvo::services().message(text, kind, nullptr); }

bool askQuestion(const QString& text) { return kvo::services().question(text, nullptr); }

}  // namespace kvo::screens
