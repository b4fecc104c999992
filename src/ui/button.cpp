/*
 * Each setter returns early on an unchanged value and stores before it emits, so a handler reading
 * the getter sees the new state and a two-way binding settles.
 */
#include "ui/button.h"

Button::Button(QObject *parent) : View(parent) {}

// Fills the fields directly, so the initial tag and title raise no change signals.
Button::Button(int tag, QString title, QObject *parent)
    : View(parent), tag_(tag), title_(std::move(title))
{
}

void Button::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    emit selectedChanged();
}

void Button::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    emit enabledChanged();
}

void Button::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    emit highlightedChanged();
}

void Button::setTag(int tag)
{
    if (tag_ == tag)
        return;
    tag_ = tag;
    emit tagChanged();
}

void Button::setTitle(const QString &title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit titleChanged();
}
