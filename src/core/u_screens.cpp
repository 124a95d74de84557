#include "core/u_screens.h"

#include "core/u_globals.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMessageBox>

#include "core/u_Traducere.h"

namespace kvo::screens {

namespace {

const char* const kTranslateProperty = "kvoTranslateOnActivate";

QList<QPointer<QWidget>>& screens() {
    static QList<QPointer<QWidget>> list;
    return list;
}

QHash<QString, MenuAction>& menuActions() {
    static QHash<QString, MenuAction> actions;
    return actions;
}

std::function<void(QWidget*)>& translator() {
    static std::function<void(QWidget*)> t =
        [](QWidget* form) {
            if (!kvo::formTranslator) kvo::formTranslator = new TTraducere();
            kvo::formTranslator->Traducere(form);
        };
    return t;
}

MessageHandler& messageHandler() {
    static MessageHandler h;
    return h;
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

bool closeOpenScreens(QWidget* except) {
    for (QWidget* w : registeredScreens()) {
        if (w == except || !w->isVisible()) continue;
        if (auto* guard = dynamic_cast<CommitGuard*>(w)) {
            if (!guard->closeQuery()) return false;
            w->hide();
        } else if (!w->close()) {
            return false;  // the screen's own close handler refused
        }
    }
    return true;
}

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
    if (!screen || kvo::operatorLanguage.isEmpty() || !translator()) return;
    translator()(screen);
}

void setFormTranslator(std::function<void(QWidget*)> translate) { translator() = std::move(translate); }

void installActivationTranslation() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new ActivationTranslator(qApp));
}

void showMessage(const QString& text, MessageKind kind) {
    if (messageHandler()) {
        messageHandler()(text, kind);
        return;
    }
    QWidget* parent = QApplication::activeWindow();
    const QString title = QStringLiteral("Mijloace Fixe");
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent, title, text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent, title, text);
        break;
    }
}

MessageHandler setMessageHandler(MessageHandler handler) {
    MessageHandler old = std::move(messageHandler());
    messageHandler() = std::move(handler);
    return old;
}

}  // namespace kvo::screens
