/*
 * Holds a view's hidden flag and signals only real changes.
 */
#include "ui/view.h"

View::View(QObject *parent) : QObject(parent) {}

void View::setHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    emit hiddenChanged();
}
