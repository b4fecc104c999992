#pragma once

#include "filters/point_filter.h"
#include "filters/single_value_filter.h"

// Contrast about mid-grey: each colour channel c (0..255) becomes (c − 127.5) · contrast + 127.5.
class ContrastFilter : public SingleValueFilter<PointFilter> {
public:
    ContrastFilter() : SingleValueFilter(1.0) {}

    // 0.0 (flat grey) to 4.0; 1.0 is neutral.
    void setContrast(double contrast) { setValue(contrast); }
    double contrast() const { return value(); }

protected:
    PointOperation operation() const override;
};
