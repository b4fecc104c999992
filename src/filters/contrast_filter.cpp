#include "filters/contrast_filter.h"

// Runs on the processing thread.
PointOperation ContrastFilter::operation() const
{
    // (c − 127.5) · k + 127.5 as one multiply and one add.
    const double contrast = frozenValue();
    return PointOperation::channelAffine(contrast, 127.5 * (1.0 - contrast));
}
