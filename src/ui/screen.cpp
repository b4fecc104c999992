/*
 * Keeps a screen's size and its loaded flag, so that layout runs only on a loaded view, whichever
 * of the two comes first.
 */
#include "ui/screen.h"

#include "ui/navigation_controller.h"

Screen::Screen(QString identifier, QObject *parent)
    : QObject(parent), identifier_(std::move(identifier))
{
}

Screen::~Screen() = default;

NavigationController *Screen::navigationController() const { return navigationController_; }

void Screen::setViewSize(QSizeF size)
{
    if (viewSize_ == size)
        return;
    viewSize_ = size;
    emit viewSizeChanged();
    if (viewLoaded_)
        viewDidLayout();
}

void Screen::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    // Set before the hook runs, so a nested call from viewDidLoad() returns at once instead of
    // loading twice.
    viewLoaded_ = true;
    viewDidLoad();
    // A view is laid out after it has loaded, not before.
    if (!viewSize_.isEmpty())
        viewDidLayout();
}
