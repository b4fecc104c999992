/*
 * Both setters store first and signal afterwards, and ignore an equal value, so a listener that
 * writes the same value back starts no loop.
 */
#include "ui/layout_constraint.h"

LayoutConstraint::LayoutConstraint(QObject *parent) : QObject(parent) {}

LayoutConstraint::LayoutConstraint(double constant, bool active, QObject *parent)
    : QObject(parent), constant_(constant), active_(active)
{
}

void LayoutConstraint::setConstant(double constant)
{
    if (constant_ == constant)
        return;
    constant_ = constant;
    emit constantChanged();
}

void LayoutConstraint::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    emit activeChanged();
}
