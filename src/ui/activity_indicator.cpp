/*
 * Start and stop share one setter that signals only on a real change, so repeated calls stay
 * silent.
 */
#include "ui/activity_indicator.h"

ActivityIndicator::ActivityIndicator(QObject *parent) : View(parent) {}

void ActivityIndicator::startAnimating() { setAnimating(true); }

void ActivityIndicator::stopAnimating() { setAnimating(false); }

void ActivityIndicator::setAnimating(bool animating)
{
    if (animating_ == animating)
        return;
    animating_ = animating;
    emit animatingChanged();
}
