#include "filters/exposure_filter.h"

#include <cmath>

// Runs on the processing thread.
PointOperation ExposureFilter::operation() const
{
    const double gain = std::exp2(frozenValue());
    return PointOperation::channelTable([gain](double c) { return c * gain; });
}
