#include "filters/brightness_filter.h"

// Runs on the processing thread.
PointOperation BrightnessFilter::operation() const
{
    return PointOperation::channelAffine(1.0, 255.0 * frozenValue());
}
