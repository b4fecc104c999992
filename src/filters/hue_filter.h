#pragma once

#include "filters/point_filter.h"
#include "filters/single_value_filter.h"

// Hue rotation: the chroma (I, Q) of each pixel in YIQ turns by −degrees about the grey axis
// while the luma Y stays, so positive angles move red towards yellow and green, as a hue wheel.
class HueFilter : public SingleValueFilter<PointFilter> {
public:
    HueFilter() : SingleValueFilter(0.0) {}

    // Degrees, −180.0 to 180.0 (any angle works; whole turns are neutral); 0.0 is neutral.
    void setHue(double degrees) { setValue(degrees); }
    double hue() const { return value(); }

protected:
    bool isNeutralValue(double degrees) const override;
    PointOperation operation() const override;
};
