#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/view.h"

// A line of text.
class Label : public View {
    Q_OBJECT
    // In QML LabelModel: "Label" names Qt Quick Controls' Label.
    QML_NAMED_ELEMENT(LabelModel)
    QML_UNCREATABLE("made by the screen controllers")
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
