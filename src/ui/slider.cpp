/*
 * Keeps a slider's value inside its range by clamping on every change, and signals only real
 * changes.
 */
#include "ui/slider.h"

#include <algorithm>

Slider::Slider(QObject *parent) : View(parent) {}

// The minimum wins over a smaller maximum: 2, 1, 5 gives the range 2 to 2 and the value 2.
Slider::Slider(double minimum, double maximum, double value, QObject *parent)
    : View(parent), minimum_(minimum), maximum_(std::max(minimum, maximum)),
      value_(std::clamp(value, minimum_, maximum_))
{
}

void Slider::setValue(double value)
{
    value = std::clamp(value, minimum_, maximum_);
    if (value_ == value)
        return;
    value_ = value;
    emit valueChanged();
}

void Slider::setMinimumValue(double minimum)
{
    if (minimum_ == minimum)
        return;
    minimum_ = minimum;
    // A minimum above the maximum pushes it up: 0 to 1 with minimum 3 becomes 3 to 3, and
    // setValue() then brings the value to 3.
    maximum_ = std::max(maximum_, minimum);
    emit rangeChanged();
    setValue(value_);
}

void Slider::setMaximumValue(double maximum)
{
    if (maximum_ == maximum)
        return;
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum);
    emit rangeChanged();
    setValue(value_);
}
