#include "filters/contrast_filter.h"

// Runs on the processing thread.
PointOperation ContrastFilter::operation() const
{
    const double contrast = frozenValue();
    return PointOperation::channelTable(
        [contrast](double c) { return (c - 127.5) * contrast + 127.5; });
}
