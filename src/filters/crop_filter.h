#pragma once

#include <opencv2/core/types.hpp>

#include "filters/filter_parameters.h"
#include "filters/fusable_filter.h"

// Cuts the picture down to a region given in fractions of its size, origin at the top left;
// the output has the region's size in pixels (edges rounded to the nearest pixel). The whole
// picture, (0, 0, 1, 1), is neutral. In a running chain the cut is a view, never a copy.
class CropFilter : public FusableFilter {
public:
    CropFilter();

    // Clamped into the picture; a region without area, or with a non-finite value, is ignored.
    void setCropRegion(const cv::Rect2d &region);
    cv::Rect2d cropRegion() const { return region_.get(); }

    // The pixels `region` keeps of a picture of `size`: at least one.
    static cv::Rect pixelRegion(const cv::Rect2d &region, cv::Size size);

    bool isNeutral() const override;
    // Runs on the processing thread.
    void freezeParameters() override { region_.freeze(); }
    // Runs on the processing thread.
    bool isFrozenNeutral() const override;

    cv::Size outputSize(cv::Size inputSize) const override;
    cv::Rect inputRegion(const cv::Rect &outputRegion, cv::Size inputSize) const override;
    void processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                       const cv::Rect &outputRegion, cv::Mat &dst) override;
    bool selectsRegion() const override { return true; }

private:
    FilterParameters<cv::Rect2d> region_;
};
