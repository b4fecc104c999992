#include "filters/brightness_filter.h"

// Runs on the processing thread.
PointOperation BrightnessFilter::operation() const
{
    const double offset = 255.0 * frozenValue();
    return PointOperation::channelTable([offset](double c) { return c + offset; });
}
