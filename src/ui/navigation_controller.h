#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

#include "ui/screen.h"

// The app's stack of screens, the root at the bottom. Screens are made by identifier from the
// registry, pushed, popped and inserted here only; the interface (a QML StackView) follows the
// signals, animates, and says when a transition has ended. Without an interface attached, and for
// every transition that is not animated, the transition ends at once, so controllers can be
// driven without rendering.
//
// Life cycle of a push: the new screen is on the stack when it loads (so it may put a screen
// below itself then), the screen below hears viewWillDisappear, the new one viewWillAppear, the
// interface is told; when the transition ends, viewDidDisappear below and viewDidAppear on top.
// A pop mirrors it. A screen put below the top only loads: it does not appear.
//
// The stack owns its screens: a popped screen is deleted once its transition has ended.
// Main thread only.
class NavigationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen controllers")
    // Screens on the stack.
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    // The screen on top; null while the stack is empty.
    Q_PROPERTY(Screen *topScreen READ topScreen NOTIFY stackChanged)
    // An interface shows the stack and reports the end of its transitions.
    Q_PROPERTY(bool interfaceAttached READ isInterfaceAttached WRITE setInterfaceAttached NOTIFY
                   interfaceAttachedChanged)

public:
    using Factory = std::function<Screen *()>;

    explicit NavigationController(QObject *parent = nullptr);
    ~NavigationController() override;

    // Makes screens of `identifier` with `make`, shown with the QML file `interfaceFile`.
    void registerScreen(const QString &identifier, Factory make, const QUrl &interfaceFile);
    bool isRegistered(const QString &identifier) const;
    // A new screen of `identifier`, not yet on the stack (owned by the stack); null, with a log
    // line, when no screen is registered under it.
    Screen *instantiate(const QString &identifier);
    // The interface file of `screen` (its identifier's, or the root's).
    Q_INVOKABLE QUrl interfaceFile(Screen *screen) const;

    // Puts `root` at the bottom of an empty stack and shows it, shown with `interfaceFile`.
    void setRoot(Screen *root, const QUrl &interfaceFile);
    // Shows `screen` over the top screen. Nothing for null or a screen already on the stack.
    void push(Screen *screen, bool animated = true);
    // Leaves the top screen for the one below it; nothing when only the root is left.
    void pop(bool animated = true);
    // Puts `screen` directly below the top screen, without a transition. False, and the stack
    // unchanged, when the top screen is the root (nothing goes below the root) or `screen` is
    // null or already on the stack.
    bool insertBelowTop(Screen *screen);

    int depth() const { return int(screens_.size()); }
    Screen *topScreen() const { return screens_.empty() ? nullptr : screens_.back(); }
    const std::vector<Screen *> &screens() const { return screens_; }
    // The screen at `index` from the bottom; null outside the stack. For an interface that
    // attaches to a stack already holding screens.
    Q_INVOKABLE Screen *screenAt(int index) const;
    // The identifiers from the bottom up, the root as "root": for logs and tests.
    QStringList identifiers() const;
    // A transition has begun and not yet ended.
    bool isTransitioning() const { return bool(pendingEnd_); }

    bool isInterfaceAttached() const { return interfaceAttached_; }
    void setInterfaceAttached(bool attached);
    // The interface's word that the running transition has ended.
    Q_INVOKABLE void transitionFinished();

signals:
    void stackChanged();
    void interfaceAttachedChanged();
    // For the interface: show `screen` (with its interface file) over the top one.
    void pushed(Screen *screen, const QUrl &interfaceFile, bool animated);
    // For the interface: leave the top screen.
    void popped(bool animated);
    // For the interface: `screen` now sits at `index` from the bottom.
    void inserted(Screen *screen, const QUrl &interfaceFile, int index);

private:
    // Takes `screen` into the stack's care.
    void adopt(Screen *screen);
    bool contains(const Screen *screen) const;
    // Ends the transition now when no interface will report its end: none is attached, or the
    // transition is not animated (the interface shows it at once and reports nothing).
    void beginTransition(bool animated, std::function<void()> end);

    struct Registration {
        Factory make;
        QUrl interfaceFile;
    };
    QHash<QString, Registration> registry_;
    QUrl rootInterfaceFile_;
    std::vector<Screen *> screens_;
    std::function<void()> pendingEnd_;
    bool interfaceAttached_ = false;
};
