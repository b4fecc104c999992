/*
 * Keeps the mask of allowed orientations, signalling real changes only, and clears the global
 * delegate pointer when the installed delegate dies.
 */
#include "app/app_delegate.h"

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

AppDelegate::~AppDelegate()
{
    if (ApplicationDelegate::current() == this)
        ApplicationDelegate::install(nullptr);
}

void AppDelegate::setOrientation(int mask)
{
    mask &= kAll;
    if (orientation_ == mask)
        return;
    orientation_ = mask;
    emit orientationChanged();
}
