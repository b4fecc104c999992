#include "filters/point_operation.h"

#include <cmath>

#include <opencv2/core/saturate.hpp>

PointOperation PointOperation::followedBy(const PointOperation &next) const
{
    Table composed;
    for (int v = 0; v < 256; ++v)
        composed[v] = next.table_[table_[v]];
    return PointOperation(composed);
}

std::uint8_t PointOperation::roundToByte(double value)
{
    // Clamped before rounding: huge values (a high exposure) would overflow the integer rounding.
    if (std::isnan(value) || value <= 0.0)
        return 0;
    if (value >= 255.0)
        return 255;
    return cv::saturate_cast<std::uint8_t>(value);
}
