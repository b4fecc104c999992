#pragma once

#include "filters/point_filter.h"
#include "filters/single_value_filter.h"

// Exposure in photographic stops: each colour channel c becomes c · 2^exposure.
class ExposureFilter : public SingleValueFilter<PointFilter> {
public:
    ExposureFilter() : SingleValueFilter(0.0) {}

    // Stops: +1 doubles the channel values, −1 halves them; 0.0 is neutral.
    void setExposure(double stops) { setValue(stops); }
    double exposure() const { return value(); }

protected:
    PointOperation operation() const override;
};
