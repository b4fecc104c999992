#pragma once

#include <opencv2/core/mat.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <linux/videodev2.h>

// How a V4L2 stream states its frames: the time between two frames, and the rows of a packed
// 8-bit B-G-R (V4L2_PIX_FMT_BGR24) buffer.

// Frames per second of a frame interval (seconds per frame, as a fraction); 0 when it states none.
inline double framesPerSecond(const v4l2_fract &interval)
{
    if (interval.numerator == 0 || interval.denominator == 0)
        return 0.0;
    return double(interval.denominator) / double(interval.numerator);
}

// The frame interval of `rate` (> 0) frames per second, to a thousandth of a frame per second,
// so that 29.97 stays 29.97.
inline v4l2_fract frameInterval(double rate)
{
    const double thousandths = std::clamp(rate * 1000.0, 1.0, 4.0e9);
    return v4l2_fract{1000, std::uint32_t(std::lround(thousandths))};
}

// The `size` picture of a BGR24 buffer of `bytesUsed` bytes whose rows start `bytesPerLine` bytes
// apart (when that is less than a row's pixels, rows follow each other without padding), as a
// matrix over the buffer itself. Empty when the buffer is too short for it (a cut-off frame).
inline cv::Mat bgr24View(std::uint8_t *data, std::size_t bytesUsed, cv::Size size,
                         std::size_t bytesPerLine)
{
    if (!data || size.width <= 0 || size.height <= 0)
        return {};
    const std::size_t row = std::size_t(size.width) * 3;
    const std::size_t step = std::max(bytesPerLine, row);
    if (bytesUsed < step * std::size_t(size.height - 1) + row)
        return {};
    return cv::Mat(size, CV_8UC3, data, step);
}
