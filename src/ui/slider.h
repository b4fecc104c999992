#pragma once

#include <QtQml/qqmlregistration.h>

#include "ui/view.h"

// A slider: a value between a minimum and a maximum. Setting the value or the range keeps the
// value inside the range, as a slider control does; nothing here tells anyone of a user's move
// (the screen's action does that).
class Slider : public View {
    Q_OBJECT
    // In QML SliderModel: "Slider" names Qt Quick Controls' Slider.
    QML_NAMED_ELEMENT(SliderModel)
    QML_UNCREATABLE("made by the screen controllers")
    // Always within [minimumValue, maximumValue].
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double minimumValue READ minimumValue WRITE setMinimumValue NOTIFY rangeChanged)
    Q_PROPERTY(double maximumValue READ maximumValue WRITE setMaximumValue NOTIFY rangeChanged)

public:
    explicit Slider(QObject *parent = nullptr);
    Slider(double minimum, double maximum, double value, QObject *parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double minimum);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double maximum);

signals:
    void valueChanged();
    void rangeChanged();

private:
    double minimum_ = 0.0;
    double maximum_ = 1.0;
    double value_ = 0.0;
};
