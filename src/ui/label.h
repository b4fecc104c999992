/*
 * Adds one string to what View provides, with a change signal so that bound interface text can
 * follow it.
 */
#pragma once

#include <QString>

#include "ui/view.h"

// A line of text.
class Label : public View {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit Label(QObject *parent = nullptr);

    const QString &text() const { return text_; }
    void setText(const QString &text);

signals:
    void textChanged();

private:
    QString text_;
};
