#include "filters/exposure_filter.h"

#include <cmath>

// Runs on the processing thread.
PointOperation ExposureFilter::operation() const
{
    return PointOperation::channelAffine(std::exp2(frozenValue()), 0.0);
}
