#pragma once

#include <opencv2/core/types.hpp>

#include <algorithm>
#include <cmath>

// The largest rectangle with the shape (width to height) of `shape` that fits in `outer`,
// centred in it.
inline cv::Rect centredFit(cv::Size outer, cv::Size shape)
{
    const double scale =
        std::min(double(outer.width) / shape.width, double(outer.height) / shape.height);
    const int width = std::clamp(int(std::lround(shape.width * scale)), 1, outer.width);
    const int height = std::clamp(int(std::lround(shape.height * scale)), 1, outer.height);
    return {(outer.width - width) / 2, (outer.height - height) / 2, width, height};
}
