#pragma once

#include "filters/point_filter.h"
#include "filters/single_value_filter.h"

// Brightness: each colour channel c (0..255) becomes c + 255 · brightness.
class BrightnessFilter : public SingleValueFilter<PointFilter> {
public:
    BrightnessFilter() : SingleValueFilter(0.0) {}

    // −1.0 (black) to 1.0 (white); 0.0 is neutral.
    void setBrightness(double brightness) { setValue(brightness); }
    double brightness() const { return value(); }

protected:
    PointOperation operation() const override;
};
