/*
 * Keeps a stack of owned screens and walks them through their appearance steps. push() and pop()
 * change the stack, call the "will" hooks, signal the interface and leave the "did" hooks in
 * pendingEnd_. Those run when transitionFinished() is called, or at once if the change is not
 * animated or no interface is attached. Only one end can be pending, so push() and pop() finish
 * the previous one first.
 */
#include "ui/navigation_controller.h"

#include <QDebug>

#include <algorithm>

NavigationController::NavigationController(QObject *parent) : QObject(parent) {}

NavigationController::~NavigationController()
{
    // Top first, as a stack unwinds.
    while (!screens_.empty()) {
        // Left to QObject, the children would go in the order they were added. A popped screen
        // still waiting for its transition is no longer listed here, but remains a child and is
        // deleted that way.
        delete screens_.back();
        screens_.pop_back();
    }
}

void NavigationController::registerScreen(const QString &identifier, Factory make,
                                          const QUrl &interfaceFile)
{
    // Registering an identifier again replaces its earlier entry.
    registry_.insert(identifier, Registration{std::move(make), interfaceFile});
}

bool NavigationController::isRegistered(const QString &identifier) const
{
    return registry_.contains(identifier);
}

Screen *NavigationController::instantiate(const QString &identifier)
{
    const auto it = registry_.constFind(identifier);
    if (it == registry_.cend()) {
        qInfo().noquote() << "cannot open screen " + identifier + ": it is not available";
        return nullptr;
    }
    Screen *screen = it->make();
    // Owned from here on, so a screen that is never pushed is still freed with the controller.
    if (screen)
        screen->setParent(this);
    return screen;
}

QUrl NavigationController::interfaceFile(Screen *screen) const
{
    if (!screen)
        return {};
    // The root is matched by pointer because its file came through setRoot(), not the registry. An
    // unregistered identifier yields an empty URL.
    if (!screens_.empty() && screen == screens_.front())
        return rootInterfaceFile_;
    return registry_.value(screen->identifier()).interfaceFile;
}

void NavigationController::setRoot(Screen *root, const QUrl &interfaceFile)
{
    Q_ASSERT(screens_.empty() && root);
    rootInterfaceFile_ = interfaceFile;
    adopt(root);
    screens_.push_back(root);
    root->loadViewIfNeeded();
    root->viewWillAppear();
    emit stackChanged();
    emit pushed(root, interfaceFile, false);
    // The guarded pointer covers a root deleted before the end runs.
    beginTransition(false, [root = QPointer<Screen>(root)] {
        if (root)
            root->viewDidAppear();
    });
}

void NavigationController::push(Screen *screen, bool animated)
{
    if (!screen || contains(screen))
        return;
    // A transition still running ends first, so every screen sees each step once, in order.
    if (pendingEnd_)
        transitionFinished();
    // Taken before the new screen goes on, so it remains the screen that was showing even if
    // loading inserts another in between.
    Screen *below = topScreen();
    adopt(screen);
    // On the stack before it loads: a screen that puts another below itself as it loads (the
    // preview its gallery) finds its own place on top.
    screens_.push_back(screen);
    screen->loadViewIfNeeded();
    if (below)
        below->viewWillDisappear();
    screen->viewWillAppear();
    emit stackChanged();
    emit pushed(screen, interfaceFile(screen), animated);
    beginTransition(animated, [below = QPointer<Screen>(below), screen = QPointer<Screen>(screen)] {
        if (below)
            below->viewDidDisappear();
        if (screen)
            screen->viewDidAppear();
    });
}

void NavigationController::pop(bool animated)
{
    if (screens_.size() < 2)
        return;
    if (pendingEnd_)
        transitionFinished();
    Screen *leaving = screens_.back();
    screens_.pop_back();
    Screen *below = screens_.back();
    leaving->viewWillDisappear();
    below->viewWillAppear();
    // Cleared after viewWillDisappear(), which can still reach the controller; viewDidDisappear()
    // no longer can.
    leaving->navigationController_ = nullptr;
    emit stackChanged();
    emit popped(animated);
    beginTransition(animated, [leaving = QPointer<Screen>(leaving),
                               below = QPointer<Screen>(below)] {
        if (leaving) {
            leaving->viewDidDisappear();
            // The screen stays alive until the transition ends, and then until control returns to
            // the event loop, so code of its own still on the call stack can finish.
            leaving->deleteLater();
        }
        if (below)
            below->viewDidAppear();
    });
}

bool NavigationController::insertBelowTop(Screen *screen)
{
    if (!screen || screens_.size() < 2 || contains(screen))
        return false;
    adopt(screen);
    // The place the screen will take: with 3 on the stack it gets index 2 and the top moves to 3.
    const auto index = int(screens_.size()) - 1;
    screens_.insert(screens_.end() - 1, screen);
    // Loaded but given no appearance hooks, since it is covered; pop() calls them when it is
    // uncovered.
    screen->loadViewIfNeeded();
    emit stackChanged();
    emit inserted(screen, interfaceFile(screen), index);
    return true;
}

Screen *NavigationController::screenAt(int index) const
{
    return index >= 0 && index < depth() ? screens_[std::size_t(index)] : nullptr;
}

QStringList NavigationController::identifiers() const
{
    QStringList out;
    for (const Screen *screen : screens_)
        out << (screen == screens_.front() ? QStringLiteral("root") : screen->identifier());
    return out;
}

void NavigationController::setInterfaceAttached(bool attached)
{
    if (interfaceAttached_ == attached)
        return;
    interfaceAttached_ = attached;
    emit interfaceAttachedChanged();
    // With the interface gone nobody would report the end, and a popped screen would linger.
    if (!attached && pendingEnd_)
        transitionFinished();
}

void NavigationController::transitionFinished()
{
    if (!pendingEnd_)
        return;
    // Moved out and cleared before the call, because a hook may push or pop and store a new end,
    // which clearing afterwards would wipe out.
    auto end = std::move(pendingEnd_);
    pendingEnd_ = nullptr;
    end();
}

void NavigationController::adopt(Screen *screen)
{
    screen->setParent(this);
    screen->navigationController_ = this;
}

bool NavigationController::contains(const Screen *screen) const
{
    return std::find(screens_.begin(), screens_.end(), screen) != screens_.end();
}

void NavigationController::beginTransition(bool animated, std::function<void()> end)
{
    pendingEnd_ = std::move(end);
    if (!interfaceAttached_ || !animated)
        transitionFinished();
}
