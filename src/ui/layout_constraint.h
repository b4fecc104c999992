#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A layout constraint the screen adjusts: a distance in logical pixels (`constant`) and whether
// it takes part in the layout (`active`). The interface file says what it pins to what.
class LayoutConstraint : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen controllers")
    // Logical pixels.
    Q_PROPERTY(double constant READ constant WRITE setConstant NOTIFY constantChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit LayoutConstraint(QObject *parent = nullptr);
    LayoutConstraint(double constant, bool active, QObject *parent = nullptr);

    double constant() const { return constant_; }
    void setConstant(double constant);
    bool isActive() const { return active_; }
    void setActive(bool active);

signals:
    void constantChanged();
    void activeChanged();

private:
    double constant_ = 0.0;
    bool active_ = true;
};
