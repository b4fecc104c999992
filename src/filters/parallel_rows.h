#pragma once

#include <algorithm>

#include <opencv2/core/utility.hpp>

// Runs `body(firstRow, endRow)` over rows 0..rows split into bands across OpenCV's threads
// (cv::setNumThreads), or in the calling thread when there is one thread or little work.
template <typename Body> void parallelRows(int rows, int pixelsPerRow, const Body &body)
{
    // Below this much work a band costs more to hand out than to compute.
    constexpr long kMinPixelsPerBand = 64 * 1024;
    const int threads = cv::getNumThreads();
    const long pixels = long(rows) * pixelsPerRow;
    if (threads <= 1 || rows < 2 || pixels < 2 * kMinPixelsPerBand) {
        body(0, rows);
        return;
    }
    // A few bands per thread even out the threads' speeds.
    const int bands = int(std::min<long>({rows, long(threads) * 4, pixels / kMinPixelsPerBand}));
    cv::parallel_for_(
        cv::Range(0, rows), [&](const cv::Range &range) { body(range.start, range.end); }, bands);
}
