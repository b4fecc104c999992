#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A view the way a screen controller sees it: what the interface file shows, not how. Screens
// own their views as outlets and change them; the QML interface binds to their properties.
// Main thread only, like every view model of this folder.
class View : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen controllers")
    // Whether the view is hidden: the interface shows nothing of it (nor of what it holds).
    Q_PROPERTY(bool hidden READ isHidden WRITE setHidden NOTIFY hiddenChanged)

public:
    explicit View(QObject *parent = nullptr);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

signals:
    void hiddenChanged();

private:
    bool hidden_ = false;
};
