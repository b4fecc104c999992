#pragma once

#include <vector>

#include <opencv2/core/mat.hpp>

#include "filters/point_operation.h"

// Runs several per-pixel operations over a picture in one pass: each pixel goes through every
// operation in turn while it is in the core's registers and cache. Every operation rounds to
// bytes exactly as it does on its own, so the pass gives the same bytes as the operations run
// one by one; a run of per-channel operations becomes one table, which is exact too.
class PointPipeline {
public:
    explicit PointPipeline(const std::vector<PointOperation> &operations);

    bool isEmpty() const { return steps_.empty(); }

    // Runs on the processing thread. `dst` (reallocated to the size of `src` when needed) gets
    // the operations applied to `src` (CV_8UC4); rows are split over OpenCV's threads. `dst` may
    // be `src` itself.
    void run(const cv::Mat &src, cv::Mat &dst) const;

private:
    void runRow(const unsigned char *src, unsigned char *dst, int width) const;

    std::vector<PointOperation> steps_;
};
