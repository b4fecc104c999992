#pragma once

#include "filters/point_filter.h"
#include "filters/single_value_filter.h"

// Gamma: each colour channel c (0..255) becomes 255 · (c / 255)^gamma.
class GammaFilter : public SingleValueFilter<PointFilter> {
public:
    GammaFilter() : SingleValueFilter(1.0) {}

    // Exponent: above 1.0 darkens the mid-tones, below 1.0 lightens them; 1.0 is neutral.
    void setGamma(double gamma) { setValue(gamma); }
    double gamma() const { return value(); }

protected:
    PointOperation operation() const override;
};
