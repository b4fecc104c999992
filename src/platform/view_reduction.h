#pragma once

#include <opencv2/core/mat.hpp>

#include <array>

// Live pictures made no larger than the interface shows them. A camera picture is halved, each
// halving the average of every 2 x 2 block of pixels, as many times as it still leaves at least
// one picture pixel for every device pixel of the area it is drawn in and its sides stay whole:
// the picture stays whole, every pixel counted. The renderer's linear filter does the rest,
// always less than a halving. Halvings are used because OpenCV's area reduction by two runs on
// vectors: a 1080p B-G-R-A halving takes 0.7 ms on one core, a reduction by 3 about 6 ms and one
// straight to the fitted size 25 ms (bench/engine/preview_reduction_bench.cpp).
namespace viewreduction {

// How a picture fills its area: fitted whole (bars where the shapes differ), or filling it
// (stretched, or cut at the edges); the factor differs only between these two.
enum class Fill { whole, covering };

// The reduction factor (1, 2, 4, 8 ...) for a picture of `picture` pixels drawn in an area of
// `area` device pixels: 1 when the area is empty (not known yet) or the picture is not at least
// twice as large as the area.
int factor(cv::Size picture, cv::Size area, Fill fill);

// The size of a picture of `picture` pixels reduced by `factor`.
cv::Size reducedSize(cv::Size picture, int factor);

// Buffers of the halvings before the last, reused from picture to picture.
using Scratch = std::array<cv::Mat, 2>;

// Any thread. `picture` (8-bit grey, R-G-B in memory order, or B-G-R-A) reduced by `factor` (a
// power of two that factor() gave for it) into `bgra` as B, G, R, A (grey and R-G-B with alpha
// 255; CV_8UC4, reallocated only when its size or type differs, so a matrix over memory of the
// right size is written in place). B-G-R-A is halved straight into `bgra`; grey and R-G-B are
// halved first and converted at the reduced size, the cheaper order. Factor 1 is one copy or
// conversion. Throws cv::Exception for another type.
void reduceToBgra(const cv::Mat &picture, int factor, cv::Mat &bgra, Scratch &scratch);

} // namespace viewreduction
