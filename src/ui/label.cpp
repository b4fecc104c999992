/*
 * Stores the text and signals only when it differs.
 */
#include "ui/label.h"

Label::Label(QObject *parent) : View(parent) {}

void Label::setText(const QString &text)
{
    if (text_ == text)
        return;
    text_ = text;
    emit textChanged();
}
