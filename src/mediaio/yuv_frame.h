#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>

#include "mediaio/yuv_weights.h"

// One picture as a video decoder gives it: 8-bit Y, U and V planes, the colour planes at half
// the width and height (4:2:0, rounded up), upright. A view: the planes belong to the decoder
// and are valid only while the handler that got the frame runs.
struct YuvFrame {
    const std::uint8_t *y = nullptr;
    const std::uint8_t *u = nullptr;
    const std::uint8_t *v = nullptr;
    int yStride = 0; // bytes from one row of a plane to the next
    int uStride = 0;
    int vStride = 0;
    cv::Size size;
    YuvWeights weights;
    // The decoder's own conversion of this picture into B, G, R, A (CV_8UC4), for consumers that
    // need the pixels; the same as a B, G, R, A read of the source would give.
    std::function<void(cv::Mat &bgra)> toBgra;
};
