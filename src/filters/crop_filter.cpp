/*
 * Turns a crop setting, fractional or square, into a pixel rectangle for a picture's size. Setters
 * change the live copy in `region_`, while the size, mapping and copying calls read the frozen
 * one, so the parameters must be frozen before each picture. All of them derive the cut from the
 * same `in()`, which keeps output size and offset in agreement.
 */
#include "filters/crop_filter.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>

namespace {

const cv::Rect2d kWhole(0.0, 0.0, 1.0, 1.0);

// Pixel edge of fraction `f` of `size` pixels, inside the picture.
int edge(double f, int size)
{
    return int(std::lround(std::clamp(f, 0.0, 1.0) * size));
}

} // namespace

cv::Rect CropFilter::Region::in(cv::Size size) const
{
    return square ? squareRegion(size) : pixelRegion(fractions, size);
}

bool CropFilter::Region::isWhole() const
{
    // Square mode never counts as whole, even for a square picture: the size is not known here.
    return !square && fractions == kWhole;
}

CropFilter::CropFilter() : region_(Region{kWhole})
{
}

void CropFilter::setCropRegion(const cv::Rect2d &region)
{
    // NaN compares false with everything, so the area test below could not be relied on to reject
    // it.
    if (!std::isfinite(region.x) || !std::isfinite(region.y) || !std::isfinite(region.width) ||
        !std::isfinite(region.height))
        return;
    // Intersection, not shifting: (0.5, 0, 1, 1) becomes (0.5, 0, 0.5, 1).
    const cv::Rect2d inside = region & kWhole;
    if (inside.width <= 0.0 || inside.height <= 0.0)
        return;
    region_.update([&](Region &r) { r.fractions = inside; });
}

void CropFilter::setSquare(bool square)
{
    region_.update([&](Region &r) { r.square = square; });
}

cv::Rect CropFilter::pixelRegion(const cv::Rect2d &region, cv::Size size)
{
    // Leaves room for one pixel: x = 0.999 of width 100 rounds to 100, is held at 99, and x1
    // becomes 100.
    int x0 = std::min(edge(region.x, size.width), size.width - 1);
    int y0 = std::min(edge(region.y, size.height), size.height - 1);
    int x1 = std::max(edge(region.x + region.width, size.width), x0 + 1);
    int y1 = std::max(edge(region.y + region.height, size.height), y0 + 1);
    return cv::Rect(cv::Point(x0, y0), cv::Point(x1, y1));
}

cv::Rect CropFilter::squareRegion(cv::Size size)
{
    const int side = std::max(1, std::min(size.width, size.height));
    return {0, 0, side, side};
}

bool CropFilter::isNeutral() const
{
    return region_.get().isWhole();
}

// Runs on the processing thread.
bool CropFilter::isFrozenNeutral() const
{
    return region_.frozen().isWhole();
}

// Runs on the processing thread.
cv::Size CropFilter::outputSize(cv::Size inputSize) const
{
    return region_.frozen().in(inputSize).size();
}

// Runs on the processing thread.
cv::Rect CropFilter::inputRegion(const cv::Rect &outputRegion, cv::Size inputSize) const
{
    return outputRegion + region_.frozen().in(inputSize).tl();
}

// Runs on the processing thread.
void CropFilter::processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                               const cv::Rect &outputRegion, cv::Mat &dst)
{
    // `src` holds only `srcRegion`, so whole-input coordinates are made relative to its corner:
    // input x 100 with `srcRegion` starting at 80 reads column 20.
    src(inputRegion(outputRegion, inputSize) - srcRegion.tl()).copyTo(dst);
}
