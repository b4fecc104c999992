#pragma once

#include "filters/point_filter.h"
#include "filters/single_value_filter.h"

// Saturation: each colour channel c becomes Y + saturation · (c − Y), Y = 0.2125 R + 0.7154 G +
// 0.0721 B (Rec. 709 luminance), so grey keeps its luminance.
class SaturationFilter : public SingleValueFilter<PointFilter> {
public:
    SaturationFilter() : SingleValueFilter(1.0) {}

    // 0.0 (grey) to 2.0 and beyond; 1.0 is neutral.
    void setSaturation(double saturation) { setValue(saturation); }
    double saturation() const { return value(); }

protected:
    PointOperation operation() const override;
};
