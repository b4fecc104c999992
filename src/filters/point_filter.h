#pragma once

#include "filters/fusable_filter.h"

// A filter whose output pixel depends only on the input pixel at the same place (exposure,
// gamma, saturation, …). It describes its work as a PointOperation, which a FilterGroup runs in
// one pass with its per-pixel neighbours.
class PointFilter : public FusableFilter {
public:
    std::optional<PointOperation> pointOperation() const override { return operation(); }
    void processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                       const cv::Rect &outputRegion, cv::Mat &dst) override;

protected:
    // Runs on the processing thread: the work of the frozen parameters.
    virtual PointOperation operation() const = 0;
};
