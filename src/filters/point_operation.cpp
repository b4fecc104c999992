#include "filters/point_operation.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core/saturate.hpp>

namespace {

constexpr double kLimit = 1 << 20;

} // namespace

PointOperation PointOperation::channelAffine(double scale, double offset)
{
    PointOperation op(Kind::Affine);
    op.scale_ = float(std::clamp(scale, -kLimit, kLimit));
    op.offset_ = float(std::clamp(offset, -kLimit, kLimit));
    return op;
}

PointOperation PointOperation::colourMatrix(const cv::Matx33f &bgr)
{
    PointOperation op(Kind::Matrix);
    op.matrix_ = bgr;
    return op;
}

// The float operations of the pipeline's vector code, in the same order.
std::uint8_t PointOperation::apply(std::uint8_t v) const
{
    if (kind_ == Kind::Table)
        return table_[v];
    const float x = float(v) * scale_ + offset_;
    return std::uint8_t(cvRound(std::min(std::max(x, 0.0f), 255.0f)));
}

PointOperation PointOperation::followedBy(const PointOperation &next) const
{
    Table composed;
    for (int v = 0; v < 256; ++v)
        composed[v] = next.apply(apply(std::uint8_t(v)));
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
