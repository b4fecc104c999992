/*
 * Turns the frozen exponent into a channel table; at gamma 2.0, 128 becomes about 64.
 */
#include "filters/gamma_filter.h"

#include <cmath>

// Runs on the processing thread.
PointOperation GammaFilter::operation() const
{
    const double gamma = frozenValue();
    return PointOperation::channelTable(
        [gamma](double c) { return 255.0 * std::pow(c / 255.0, gamma); });
}
